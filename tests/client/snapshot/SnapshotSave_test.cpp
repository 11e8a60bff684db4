// Saving a burst as JPEG: where the on-screen text goes on roomy and small
// pictures, pictures without text keep their pixels, a missing page is
// skipped, and a page whose conversion fails keeps its bitmap untouched.
#include "client/snapshot/SnapshotSave.h"
#include "tests/support/FileBytes.h"

#include "streaming/Jorvel.h"
#include "tests/support/TempAppPath.h"

#include <gtest/gtest.h>

#include <QFontMetrics>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;
using namespace snapshot;

QImage Picture(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.setPixel(x, y, qRgb(20 + x % 40, 20 + y % 40, 60));
    return img;
}

QFont OsdFont() {
    QFont f(QStringLiteral("Verdana"));
    f.setPointSizeF(8.25);
    f.setBold(true);
    f.setUnderline(true);
    return f;
}

bool Green(QRgb p) {
    return qGreen(p) > 200 && qRed(p) < 80 && qBlue(p) < 100;
}

// For each text line of the picture (line spacing of the OSD font): whether
// any of its rows holds green text, top to bottom.
std::vector<bool> TextLines(const QImage& img, int lines) {
    const int spacing = QFontMetrics(OsdFont(), &img).lineSpacing();
    std::vector<bool> out;
    for (int line = 0; line < lines; ++line) {
        bool any = false;
        for (int y = line * spacing; y < (line + 1) * spacing && y < img.height(); ++y)
            for (int x = 0; x < img.width() && !any; ++x) any = Green(img.pixel(x, y));
        out.push_back(any);
    }
    return out;
}

Converter Jorvel() {
    return [](const std::string& bmp, const std::string& jpg) {
        jorvel::Jorvel encoder;
        return encoder.ConvertBMPToJPG(QString::fromStdString(bmp), QString::fromStdString(jpg));
    };
}

TEST(SnapshotOsd, RoomyPicturesTakeTwoLinesSmallOnesThree) {
    OsdText osd{true, true, "NVR :2 CH:5", "2026-03-04 05:06:07", OsdFont()};
    // Roomy: an empty line, the channel, an empty line, date and time.
    EXPECT_EQ(TextLines(ComposeOsd(Picture(352, 288), osd), 5),
              (std::vector<bool>{false, true, false, true, false}));
    EXPECT_EQ(TextLines(ComposeOsd(Picture(176, 144), osd), 5),
              (std::vector<bool>{false, true, false, true, false}));
    // Small: channel, date, time on three lines of their own.
    EXPECT_EQ(TextLines(ComposeOsd(Picture(175, 144), osd), 4), (std::vector<bool>{true, true, true, false}));
    // Time alone on a roomy picture starts at the top.
    osd.channel = false;
    EXPECT_EQ(TextLines(ComposeOsd(Picture(352, 288), osd), 2), (std::vector<bool>{true, false}));
    // Neither: the picture as it was.
    osd.time = false;
    const QImage plain = Picture(352, 288);
    EXPECT_EQ(ComposeOsd(plain, osd), plain);
}

class SnapshotSaveTest : public ::testing::Test {
protected:
    fs::path Page(int n) const { return dir.path() / ("1_1_20260304050607_" + std::to_string(n) + ".bmp"); }
    fs::path Jpeg(int n) const { return dir.path() / ("1_1_20260304050607_" + std::to_string(n) + ".jpg"); }
    SaveJob Job(int count) const {
        return {dir.path(), "1_1_20260304050607", count, OsdText{false, false, "", "", OsdFont()}};
    }
    testsupport::TempDir dir;
    std::vector<std::string> log;
    LogFn Log() {
        return [this](const std::string& m) { log.push_back(m); };
    }
};

TEST_F(SnapshotSaveTest, PagesWithoutTextKeepTheirPixelsAndAMissingPageIsSkipped) {
    const QImage original = Picture(96, 72);
    ASSERT_TRUE(original.save(QString::fromStdString(Page(1).string()), "BMP"));
    ASSERT_TRUE(original.save(QString::fromStdString(Page(3).string()), "BMP"));

    EXPECT_EQ(SaveBurst(Job(3), Jorvel(), Log()), 2);
    for (int n : {1, 3}) {
        EXPECT_FALSE(fs::exists(Page(n))) << n;
        const QImage back(QString::fromStdString(Jpeg(n).string()));
        ASSERT_FALSE(back.isNull()) << n;
        ASSERT_EQ(back.size(), original.size());
        int worst = 0;
        for (int y = 0; y < back.height(); ++y)
            for (int x = 0; x < back.width(); ++x) {
                const QRgb a = back.pixel(x, y), b = original.pixel(x, y);
                worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                  std::abs(qBlue(a) - qBlue(b))});
            }
        EXPECT_LE(worst, 24) << "JPEG tolerance, page " << n;
    }
    // Page 2 was never there: nothing is made up for it.
    EXPECT_FALSE(fs::exists(Jpeg(2)));
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("page 2"), std::string::npos);
    // Nothing is left beside the pages.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
}

TEST_F(SnapshotSaveTest, AFailedConversionKeepsThePageAsItWas) {
    ASSERT_TRUE(Picture(200, 150).save(QString::fromStdString(Page(1).string()), "BMP"));
    const std::string before = testsupport::FileBytes(Page(1));
    SaveJob job = Job(1);
    job.osd = {true, true, "NVR :1 CH:1", "2026-03-04 05:06:07", OsdFont()};

    const Converter refuses = [](const std::string&, const std::string&) { return false; };
    // A "JPEG" that is no picture does not count as written.
    const Converter garbles = [](const std::string&, const std::string& jpg) {
        std::ofstream(jpg, std::ios::binary) << "not a picture";
        return true;
    };
    for (const Converter& convert : {refuses, garbles}) {
        log.clear();
        EXPECT_EQ(SaveBurst(job, convert, Log()), 0);
        EXPECT_EQ(testsupport::FileBytes(Page(1)), before) << "no text burned into the bitmap that stays";
        EXPECT_FALSE(fs::exists(Jpeg(1)));
        EXPECT_EQ(log.size(), 1u);
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
    }
}

}  // namespace
