// Motion detection end to end: a clip drawn here (a bright square crossing
// a grey 176 × 144 picture, then a still picture) streamed by the simulated
// recorder on 127.0.0.2 into the control's analysis stream and two live
// tiles of the same channel.
#include <QDir>
#include <QTemporaryDir>
#include <QThread>

#include "StreamingFixture.h"
#include "tools/testclips/ClipEncoder.h"

namespace streamtest {
namespace {

// The mask, the settings, the analysis stream and the live tiles are all keyed by this one number,
// which is how marks and events find their tiles. The tests add it to 1024 for the first argument
// of an event picture request, and OnGetSnapshot hands that sum back.
constexpr int kMdChannel = 5;  // the GlobalChannel the host gives the channel

// At 10 pictures a second: 3 s still (the detector learns the scene), 1.5 s
// of a 48 × 48 square crossing, then 6 s still.
std::string WriteMovingSquareClip(const QString& folder) {
    std::vector<std::vector<uint8_t>> pictures;
    // 105 pictures make 10.5 s: 0 to 29 are still, 30 to 44 carry the square, 45 to 104 are still
    // again. That last 6 s must stay longer than the 5 quiet seconds that end an interval, or no
    // statistics would follow.
    for (int i = 0; i < 105; ++i) {
        std::vector<uint8_t> p(176 * 144, 60);
        // The left edge moves 8 pixels a picture, from 0 at picture 30 to 112 at picture 44. The
        // right edge then stops at 160, inside the 176 columns, so the write needs no clipping.
        // Rows 48 to 95 are rows 3 to 5 of a grid of 16-pixel cells.
        if (i >= 30 && i < 45)
            for (int y = 48; y < 96; ++y)
                for (int x = (i - 30) * 8; x < (i - 30) * 8 + 48; ++x) p[size_t(y) * 176 + x] = 230;
        pictures.push_back(std::move(p));
    }
    std::string why;
    const auto clip = testclips::EncodeMjpegClip(176, 144, 10, pictures, &why);
    EXPECT_TRUE(clip) << why;
    // EXPECT_TRUE records the failure but does not leave the function, so the empty path tells the
    // caller to stop, which it does with its own ASSERT_FALSE.
    if (!clip) return {};
    const std::string path = QDir(folder).filePath("moving-square.clip").toStdString();
    const auto bytes = testclips::SerializeClip(*clip);
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return path;
}

// Paints the tile through OnDraw into an off-screen image of the tile's size and counts the nearly
// pure green pixels. The clip is grey, with red, green and blue close together, so its own pixels
// fail the test and only the motion outlines are counted.
int GreenPixels(pellion::CPellionCtrl& tile) {
    QImage shown(tile.size(), QImage::Format_RGB32);
    {
        // The inner block ends the painter before the image's pixels are read.
        QPainter p(&shown);
        tile.OnDraw(p, shown.rect());
    }
    int n = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const QRgb c = shown.pixel(x, y);
            n += qGreen(c) > 200 && qRed(c) < 60 && qBlue(c) < 60;
        }
    return n;
}

class MotionDetectionTest : public StreamingTest {
protected:
    // Holds the clip and the event pictures; Qt removes the directory with the fixture object.
    QTemporaryDir dir;
};

TEST_F(MotionDetectionTest, AMovingSquareStartsAndEndsAnIntervalWithItsPictureAndTileMarks) {
    ASSERT_TRUE(dir.isValid());
    const std::string clip = WriteMovingSquareClip(dir.path());
    ASSERT_FALSE(clip.empty());
    Start(std::vector<std::string>{clip});
    auto* outlined = Tile();
    auto* plain = Tile();
    auto* dropped = Tile();  // disconnected by the start's handler
    for (auto* t : {outlined, plain, dropped}) ASSERT_EQ(Connect(t, kMdChannel), 1);
    // Only this tile gets the overlay; the plain tile shows the same channel and serves as the
    // comparison.
    dravik->SetMotionDisplay(outlined, 1);
    EXPECT_EQ(dravik->MotionDisplay(outlined), 1);
    EXPECT_EQ(dravik->MotionDisplay(plain), 0);

    int gc = kMdChannel;
    // Fills the whole mask of 25 rows and 32 columns; -1 switches a cell on. The 176 × 144 picture
    // uses just the first 9 rows and 11 columns.
    for (int r = 0; r < 25; ++r)
        for (int c = 0; c < 32; ++c) dravik->SetMotionCell(gc, r, c, -1);
    // The fifth argument, 80, is the sensitivity.
    dravik->SetMotionDetect(kMdChannel, 0, 2, 20, 80, 5, 5, 10);
    dravik->StartMotionDetect(kMdChannel);
    int intelligentId = 0;
    QString password = "test-pass";
    ASSERT_EQ(
        dravik->OpenChannelStream(intelligentId, kMdChannel, QString::fromStdString(recorder->Address()), 80,
                                  recorder->VtcPort(), "admin", password, 1, 0, 0, 1),
        1);

    // This spy exists before the early request, so the later check for exactly one snapshot also
    // proves that the refused request reported nothing.
    QSignalSpy snapshots(dravik.get(), &dravik::Dravik::OnGetSnapshot);
    EXPECT_FALSE(dravik->RequestEventPicture(1024 + kMdChannel, kMdChannel, dir.path(), "early", 1, 1, 1))
        << "no start yet";

    // A spy sees only what is emitted after its creation, so these are in place before the event
    // loop is pumped and the motion arrives.
    QSignalSpy stats(dravik.get(), &dravik::Dravik::OnIMDetect);
    QSignalSpy tileStatus(outlined, &pellion::CPellionCtrl::OnConnectionStatus);
    QSignalSpy tileStart(outlined, &pellion::CPellionCtrl::OnIMDetectStart);
    QSignalSpy tileStats(outlined, &pellion::CPellionCtrl::OnIMDetect);
    QSignalSpy droppedStats(dropped, &pellion::CPellionCtrl::OnIMDetect);
    std::vector<std::array<int, 4>> starts;
    bool startOnUiThread = false, pictureAsked = false;
    // The picture is asked for inside the handler, at the moment the interval has just opened.
    // Disconnecting a tile here changes the channel's tiles while the start is still being
    // reported, which the control has to withstand.
    QObject::connect(dravik.get(), &dravik::Dravik::OnIMDetectStart, [&](int ch, int mode, int t, int id) {
        starts.push_back({ch, mode, t, id});
        startOnUiThread = QThread::currentThread() == qApp->thread();
        pictureAsked = dravik->RequestEventPicture(1024 + ch, ch, dir.path(), "event", 1, 1, 1);
        dravik->DisconnectVideo(dropped);
    });
    int outlinedGreen = 0, plainGreen = 0;
    ASSERT_TRUE(Pump(
        [&] {
            // Outlines exist only while cells move, so green is sampled between the start and the
            // statistics, and the maximum is kept because a single sample could fall on a quiet
            // picture.
            if (starts.size() == 1 && stats.empty()) {
                outlinedGreen = std::max(outlinedGreen, GreenPixels(*outlined));
                plainGreen = std::max(plainGreen, GreenPixels(*plain));
            }
            // Statistics and the event picture are reported by separate signals, so the wait needs
            // both. Motion begins after 3 s, lasts 1.5 s and needs 5 quiet seconds to close, so
            // nothing can complete before about 9.5 s.
            return !stats.empty() && !snapshots.empty();
        },
        40ms, 20000ms))
        << "starts " << starts.size() << " statistics " << stats.size() << " delivered "
        << dravik->PicturesDelivered() << " traces " << (traces.empty() ? "" : traces.back());

    // The crossing is one unbroken motion and must give a single interval.
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0][0], kMdChannel);
    EXPECT_EQ(starts[0][1], 1);
    EXPECT_GE(starts[0][3], 1);
    EXPECT_TRUE(startOnUiThread);
    const auto st = stats.front();
    EXPECT_EQ(st.at(0).toInt(), kMdChannel);
    EXPECT_EQ(st.at(5).toInt(), starts[0][2]) << "the statistics name the start's time";
    EXPECT_GT(st.at(4).toInt(), 0) << "alarm pictures";

    // The live tile of the channel: detection start record and status 2, then statistics and status 5.
    ASSERT_EQ(tileStart.size(), 1);
    EXPECT_EQ(tileStart.front().at(2).toInt(), starts[0][2]);
    ASSERT_EQ(tileStats.size(), 1);
    EXPECT_EQ(tileStats.front().at(5).toInt(), starts[0][2]);
    const auto statuses = Statuses(tileStatus);
    // Other statuses may surround the 2; what matters is that it occurs and that 5 comes last,
    // hence after it.
    const auto two = std::find(statuses.begin(), statuses.end(), 2);
    ASSERT_NE(two, statuses.end());
    EXPECT_EQ(statuses.back(), 5);
    EXPECT_EQ(droppedStats.size(), 0) << "a tile disconnected in the handler hears nothing more";

    // The event picture: the start's picture, with the square in it.
    ASSERT_TRUE(pictureAsked);
    // One request was accepted, so one report is expected.
    ASSERT_EQ(snapshots.size(), 1);
    EXPECT_EQ(snapshots.front().at(0).toInt(), 1024 + kMdChannel);
    EXPECT_EQ(snapshots.front().at(1).toInt(), 1);
    const QString path = snapshots.front().at(2).toString();
    EXPECT_TRUE(path.endsWith("event_1.bmp")) << path.toStdString();
    const QImage picture(path);
    ASSERT_EQ(picture.size(), QSize(176, 144));
    int bright = 0;
    for (int y = 0; y < 144; ++y)
        for (int x = 0; x < 176; ++x) bright += qGray(picture.pixel(x, y)) > 180;
    // The square has 48 × 48 = 2304 pixels, so the count must lie between 1152 and 4608. The slack
    // allows for JPEG loss at the edges, while a still picture would give about 0.
    EXPECT_GT(bright, 48 * 48 / 2) << "the square";
    EXPECT_LT(bright, 48 * 48 * 2);

    // Only the tile with the overlay on outlined the moving cells.
    EXPECT_GT(outlinedGreen, 0);
    EXPECT_EQ(plainGreen, 0);
    // Nothing is pumped between switching the overlay off and drawing, so the marks must be gone
    // from the very next paint.
    dravik->SetMotionDisplay(outlined, 0);
    EXPECT_EQ(dravik->MotionDisplay(outlined), 0);
    EXPECT_EQ(GreenPixels(*outlined), 0);
}

TEST_F(MotionDetectionTest, AnAnalysisOnlyStreamOutlivesStopAllVideoAndSharesItsLoginWithATile) {
    ASSERT_TRUE(dir.isValid());
    const std::string clip = WriteMovingSquareClip(dir.path());
    ASSERT_FALSE(clip.empty());
    Start(std::vector<std::string>{clip});
    int gc = kMdChannel, intelligentId = 0;
    QString password = "test-pass";
    for (int c = 0; c < 32; ++c) dravik->SetMotionCell(gc, 3, c, -1);  // the square's rows 3..5
    // Rows 3 and 4 cover y 48 to 79, two thirds of the square's height, which is enough to raise
    // motion without row 5.
    for (int c = 0; c < 32; ++c) dravik->SetMotionCell(gc, 4, c, -1);
    dravik->StartMotionDetect(kMdChannel);  // default parameters
    ASSERT_EQ(
        dravik->OpenChannelStream(intelligentId, kMdChannel, QString::fromStdString(recorder->Address()), 80,
                                  recorder->VtcPort(), "admin", password, 1, 0, 0, 1),
        1);
    // This comes before the square appears, so if it ended the analysis stream too, no start would
    // arrive and the wait below would fail.
    dravik->StopAllVideo();  // ends tile streams only
    QSignalSpy starts(dravik.get(), &dravik::Dravik::OnIMDetectStart);
    QSignalSpy snapshots(dravik.get(), &dravik::Dravik::OnGetSnapshot);
    ASSERT_TRUE(Pump([&] { return !starts.empty(); }, 40ms, 20000ms));
    // Unlike in the test above, the request comes after the handler has returned, so the start's
    // picture must still be available then.
    EXPECT_TRUE(dravik->RequestEventPicture(1024 + gc, gc, dir.path(), "alone", 1, 1, 1));
    ASSERT_TRUE(Pump([&] { return !snapshots.empty(); }));
    EXPECT_EQ(QImage(snapshots.front().at(2).toString()).size(), QSize(176, 144))
        << "converted from a stream that converts nothing else";
    EXPECT_EQ(dravik->PicturesDelivered(), 0u);
    // Counted before the tile connects, so an equal count afterwards shows that no further login
    // was made.
    const size_t logins = Logins();
    auto* tile = Tile();
    ASSERT_EQ(Connect(tile, gc), 1);
    ASSERT_TRUE(Pump([&] { return dravik->PicturesDelivered() > 0; }));
    EXPECT_EQ(dravik->StreamCount(), 1);
    EXPECT_EQ(Logins(), logins) << "the tile joins the analysis stream";
}

TEST_F(MotionDetectionTest, CellsReadBackAndBadInputChangesNothing) {
    StartControl();
    int gc = 3;
    dravik->SetMotionCell(gc, 0, 0, -1);
    // Row 24 and column 31 are the last valid ones; the cell is set and then cleared, so it must
    // read 0 while cell 0, 0 still reads -1.
    dravik->SetMotionCell(gc, 24, 31, -1);
    dravik->SetMotionCell(gc, 24, 31, 0);
    // Taken after the valid calls, so only the rejected ones below are counted.
    const size_t before = traces.size();
    dravik->SetMotionCell(gc, 25, 0, -1);
    dravik->SetMotionCell(gc, 0, 32, -1);
    dravik->SetMotionCell(gc, -1, 0, -1);
    EXPECT_EQ(traces.size(), before + 3) << "one trace line each";
    EXPECT_EQ(dravik->MotionCell(gc, 0, 0), -1);
    EXPECT_EQ(dravik->MotionCell(gc, 24, 31), 0);
    EXPECT_EQ(dravik->MotionCell(gc, 25, 0), 0);
    int other = 4;
    // Masks are kept for each channel: the cell set on channel 3 must not show on channel 4.
    EXPECT_EQ(dravik->MotionCell(other, 0, 0), 0);
    // 150 is above the sensitivity range. The clamp adds one trace line to the three from the bad
    // cells, which makes before + 4.
    dravik->SetMotionDetect(gc, 0, 2, 20, 150, 5, 5, 10);
    EXPECT_EQ(traces.size(), before + 4) << "sensitivity clamped, traced";
    int id = 0;
    QString pw;
    // An open that is refused returns -1, where a successful one returns 1.
    EXPECT_EQ(dravik->OpenChannelStream(id, gc, "", 80, 5000, "admin", pw, 1, 0, 0, 1), -1);
    EXPECT_EQ(dravik->OpenChannelStream(id, gc, "127.0.0.2", 80, 5000, "admin", pw, 1, 0, 0, 4), -1);
}

}  // namespace
}  // namespace streamtest
