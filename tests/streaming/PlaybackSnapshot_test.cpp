// Playback of a group with its times, snapshot bursts and the picture
// encoder.
#include "tests/streaming/StreamingFixture.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <filesystem>

#include "core/BMP_WriteFile24.h"
#include "streaming/Jorvel.h"
#include "tools/testclips/ClipReference.h"

namespace streamtest {
namespace {

TEST_F(StreamingTest, PlaybackOfAGroupShowsPicturesWithTheirTimes) {
    Start();
    // The group has to be opened first: the play command below names the GroupID 1 that this reply
    // must contain.
    const std::string open =
        PostCommand(*recorder, R"(<CMD ID="20481"><UserData>1</UserData><Param></Param></CMD>)");
    ASSERT_NE(open.find("<GroupID>1</GroupID>"), std::string::npos) << open;
    // 100 s past the start of the recording, so a tile that simply played from the beginning would
    // fall outside the time bounds checked below.
    const int64_t chosen = kRecordingBegin + 100;
    const std::string play =
        PostCommand(*recorder,
                    "<CMD ID=\"20491\"><Param><GroupID>1</GroupID><Action>2</Action><Direction>1</Direction>"
                    "<Speed>1</Speed><Time>" +
                        std::to_string(chosen) + "</Time></Param></CMD>");
    ASSERT_NE(play.find(R"(RET="0")"), std::string::npos) << play;

    auto* tile = Tile();
    QSignalSpy status(tile, &pellion::CPellionCtrl::OnConnectionStatus);
    // A tile that is not playing has the time 0.
    EXPECT_EQ(dravik->PlaybackTime(tile), 0);
    ASSERT_EQ(Connect(tile, 2114, 1, 1, 1), 1);
    ASSERT_TRUE(Pump([&] { return tile->PicturesTaken() >= 3; }));
    EXPECT_EQ(Statuses(status), (std::vector<int>{3, 1}));
    const int first = dravik->PlaybackTime(tile);
    // The first reading may lie up to 2 s before the chosen time or 1 s after it, so readings from
    // kRecordingBegin + 98 to + 101 pass.
    EXPECT_GE(first, chosen - 2);
    EXPECT_LE(first, chosen + 1);
    // The time must also advance with the pictures, not just repeat the chosen value.
    ASSERT_TRUE(Pump([&] { return dravik->PlaybackTime(tile) >= first + 2; }, 100ms));
    // A paused recording sends nothing: no video loss in playback.
    QSignalSpy loss(tile, &pellion::CPellionCtrl::OnVideoLoss);
    // Stops the recorder's pictures for 7 s with the tile still connected, time in which a loss
    // report would reach the spy.
    recorder->SetVideoStopped(1, true);
    Run(7000ms, 200ms);
    EXPECT_EQ(loss.size(), 0);
    dravik->DisconnectVideo(tile);
    EXPECT_EQ(tile->lCurrentChannel(), -1);
}

TEST_F(StreamingTest, SnapshotBurstsWriteNumberedBitmapsAndReportEachInOrder) {
    Start(1, testclips::kClipH264Large);
    QTemporaryDir dir;
    auto* tile = Tile(100, 80);  // smaller than the source: snapshots still come at source size
    ASSERT_EQ(Connect(tile, 9), 1);
    // The tile needs a picture before the burst; one that shows nothing yields no files, as the
    // end of this test checks.
    ASSERT_TRUE(Pump([&] { return tile->PicturesTaken() >= 2; }));
    QSignalSpy shots(dravik.get(), &dravik::Dravik::OnGetSnapshot);
    QString base = "Snap";
    // The burst runs from index 1 to 3, giving Snap_1.bmp, Snap_2.bmp and Snap_3.bmp. The caller's
    // base name must come back without a number added.
    dravik->TakeSnapshot(9, tile, dir.path(), base, 1, 3, 10);
    EXPECT_EQ(base, "Snap");
    ASSERT_TRUE(Pump([&] { return shots.size() >= 3; }));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(shots.at(i).at(0).toInt(), 9);
        EXPECT_EQ(shots.at(i).at(1).toInt(), i + 1);
        const QString path = shots.at(i).at(2).toString();
        EXPECT_EQ(path, dir.filePath(QString("Snap_%1.bmp").arg(i + 1)));
        const QImage img(path);
        EXPECT_EQ(img.size(), QSize(320, 240)) << path.toStdString();
    }
    // Leaves time for a surplus fourth report to appear before the count is checked again.
    Run(500ms);
    EXPECT_EQ(shots.size(), 3);

    // A tile that shows nothing: exactly one event, the last index, no file.
    auto* idle = Tile();
    // A new spy, so the three reports of the burst above are not counted here.
    QSignalSpy none(dravik.get(), &dravik::Dravik::OnGetSnapshot);
    QString name = "Empty";
    dravik->TakeSnapshot(4, idle, dir.path(), name, 1, 2, 10);
    ASSERT_TRUE(Pump([&] { return none.size() >= 1; }));
    Run(300ms);
    ASSERT_EQ(none.size(), 1);
    EXPECT_EQ(none.at(0).at(1).toInt(), 2);
    // The report still carries a path, but no file may exist there.
    EXPECT_FALSE(std::filesystem::exists(none.at(0).at(2).toString().toStdString()));
}

// The picture encoder: bitmaps of odd widths, both row orders, 24 and 32
// bits, decode back from the JPEG within a tolerance; other files are refused.
TEST(Jorvel, ConvertsBitmapsToJpegsThatDecodeBackToThem) {
    QTemporaryDir dir;
    // An odd width makes row padding matter: 33 pixels of 3 bytes are 99 bytes, which a bitmap
    // file pads to 100. The reference buffer below has no padding and runs top-down.
    const int w = 33, h = 17;
    std::vector<uint8_t> bgr(size_t(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &bgr[(size_t(y) * w + x) * 3];
            // Blue reaches 224, green 240 and red stays within 112 to 160, so no value wraps and
            // the smooth ramps survive JPEG well. Blue follows x and green follows y, so a flipped
            // picture or swapped channels would show up.
            p[0] = uint8_t(x * 7), p[1] = uint8_t(y * 15), p[2] = uint8_t(128 + x - y);
        }
    const std::string top = dir.filePath("top.bmp").toStdString();
    ASSERT_EQ(BMP_WriteFile24(w, h, top, bgr.data()), 0);
    // The same picture bottom-up in 32 bits, written by Qt.
    QImage q(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = &bgr[(size_t(y) * w + x) * 3];
            // The buffer holds blue, green, red, while qRgb takes red first.
            q.setPixel(x, y, qRgb(p[2], p[1], p[0]));
        }
    const QString bottom = dir.filePath("bottom.bmp");
    ASSERT_TRUE(q.save(bottom, "BMP"));

    for (const QString& src : {QString::fromStdString(top), bottom}) {
        SCOPED_TRACE(src.toStdString());
        jorvel::BgrPicture read;
        ASSERT_TRUE(jorvel::ReadBitmap(src.toStdString(), read));
        // Reading a bitmap loses nothing, so both files must give exactly the same bytes despite
        // their different row order and depth; a tolerance is needed only after the JPEG step.
        EXPECT_EQ(read.bgr, bgr);
        jorvel::Jorvel j;
        // Drops the four characters of ".bmp", so top.bmp becomes top.jpg.
        const QString jpg = src.left(src.size() - 4) + ".jpg";
        ASSERT_TRUE(j.ConvertBMPToJPG(src, jpg)) << j.LastError();
        const QImage back = QImage(jpg).convertToFormat(QImage::Format_BGR888);
        ASSERT_EQ(back.size(), QSize(w, h));
        // Compares row by row because QImage pads its scan lines to 4 bytes and the reference has
        // none. The sum of the row means divided by h is the mean difference for each colour byte,
        // which must stay below 6 of 255 levels.
        double sum = 0;
        for (int y = 0; y < h; ++y)
            sum += testclips::MeanAbsDiff(back.constScanLine(y), &bgr[size_t(y) * w * 3], size_t(w) * 3);
        EXPECT_LT(sum / h, 6.0);
    }

    // Not a bitmap, missing, or 8-bit: refused, and an older JPEG stays as it was.
    const QString old = dir.filePath("old.jpg");
    {
        QFile f(old);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("older");
    }
    // An indexed image with a table of 256 colours is saved by Qt as an 8-bit bitmap: a valid
    // file, but of a depth the converter refuses.
    QImage gray(8, 8, QImage::Format_Indexed8);
    gray.setColorCount(256);
    gray.fill(3);
    const QString eight = dir.filePath("gray.bmp");
    ASSERT_TRUE(gray.save(eight, "BMP"));
    const QString text = dir.filePath("text.bmp");
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Starts with the BM signature but has only 22 bytes, fewer than the 54 of the usual two
        // headers, so checking the signature alone would not refuse it.
        f.write("BM not really a bitmap");
    }
    for (const QString& bad : {eight, text, dir.filePath("missing.bmp")}) {
        // A new converter for each file, so the error text must come from this failure and not
        // from an earlier one.
        jorvel::Jorvel j;
        EXPECT_FALSE(j.ConvertBMPToJPG(bad, old)) << bad.toStdString();
        EXPECT_FALSE(j.LastError().empty());
    }
    QFile f(old);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // All three failures were aimed at this file, so the converter must not truncate the target
    // before it has accepted the source.
    EXPECT_EQ(f.readAll(), QByteArray("older"));
}

TEST(DravikMembers, DispatchIdsAndMotionGrid) {
    const auto& ids = dravik::DravikIds();
    // Strictly ascending ids also rule out duplicates.
    for (size_t i = 1; i < ids.size(); ++i) EXPECT_LT(ids[i - 1].id, ids[i].id);
    EXPECT_STREQ(dravik::DravikMemberName(1), "ConnectVideo");
    EXPECT_STREQ(dravik::DravikMemberName(55), "IsBusy");
    EXPECT_STREQ(dravik::DravikMemberName(3), "");

    struct Case {
        int w, h, columns, rows;
    };
    // The expected grids fit square cells of 16, 32 or 64 pixels, the smallest that stay within 32
    // columns and 25 rows. 704 × 576 would need 44 columns at 16, so it takes 32 and gives 22 ×
    // 18; 1920 × 1080 takes 64, and 1080 / 64 = 16.9 counts as 17 rows. A width of 31 or 8193 is
    // refused with -1 for both values.
    const Case cases[] = {{704, 576, 22, 18}, {640, 480, 20, 15}, {1920, 1080, 30, 17},
                          {32, 32, 2, 2},     {31, 100, -1, -1},  {8193, 100, -1, -1}};
    dravik::DravikServices s;
    s.linkSlots = 4;
    // Built directly, without a recorder or a connected channel: the grid is worked out from the
    // picture size passed in.
    dravik::Dravik d(s);
    for (Case c : cases) {
        EXPECT_EQ(d.MotionColumns(c.w, c.h), c.columns) << c.w << "x" << c.h;
        EXPECT_EQ(d.MotionRows(c.w, c.h), c.rows) << c.w << "x" << c.h;
    }
}

}  // namespace
}  // namespace streamtest
