// Live video from the simulated recorder into tiles: statuses, pictures
// that match the clip, video loss and return, sizes, sharing, and the end
// of a binding.
#include "tests/streaming/StreamingFixture.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QThread>

#include "streaming/FramePump.h"
#include "tools/testclips/ClipReference.h"

namespace streamtest {
namespace {

TEST_F(StreamingTest, ALiveTileShowsTheClipReportsRatesLossAndReturn) {
    Start();
    auto* tile = Tile(176, 144);
    tile->SetlCurrentChannel(7);  // the host's own value comes back at the end
    QSignalSpy status(tile, &pellion::CPellionCtrl::OnConnectionStatus);
    QSignalSpy rate(tile, &pellion::CPellionCtrl::OnFrameRate);
    QSignalSpy bits(tile, &pellion::CPellionCtrl::OnBitRate);
    QSignalSpy loss(tile, &pellion::CPellionCtrl::OnVideoLoss);
    QSignalSpy back(tile, &pellion::CPellionCtrl::OnVideoReturn);

    // Every tile event and every control event comes on the UI thread.
    int offThread = 0;
    auto onUi = [&] { offThread += QThread::currentThread() != qApp->thread(); };
    QObject::connect(tile, &pellion::CPellionCtrl::OnConnectionStatus, onUi);
    QObject::connect(tile, &pellion::CPellionCtrl::OnFrameRate, onUi);
    QObject::connect(tile, &pellion::CPellionCtrl::OnVideoLoss, onUi);
    QObject::connect(dravik.get(), &dravik::Dravik::OnGetSnapshot, onUi);

    ASSERT_EQ(Connect(tile, 12), 1);
    EXPECT_EQ(tile->lCurrentChannel(), 12);
    ASSERT_TRUE(Pump([&] { return tile->PicturesTaken() >= 3; }));
    EXPECT_EQ(Statuses(status), (std::vector<int>{3, 1}));
    EXPECT_EQ(status.at(0).at(0).toInt(), 12);  // the key is echoed as the channel
    EXPECT_EQ(dravik->VideoWidth(tile), 176);
    EXPECT_EQ(dravik->VideoHeight(tile), 144);
    EXPECT_EQ(tile->FrameSize(), QSize(176, 144));
    EXPECT_LT(DistanceToClip(*tile, testclips::kClipH264), 4.0);
    // The setup page's preview: the shown picture scaled into another target.
    QImage preview(88, 72, QImage::Format_RGB32);
    preview.fill(Qt::black);
    EXPECT_EQ(dravik->DrawVideoImage(tile, &preview, 88, 72), 1);
    int lit = 0;
    for (int y = 0; y < preview.height(); ++y)
        for (int x = 0; x < preview.width(); ++x) lit += preview.pixel(x, y) != qRgb(0, 0, 0);
    EXPECT_GT(lit, preview.width() * preview.height() / 2);
    auto* idle = Tile();
    EXPECT_EQ(dravik->DrawVideoImage(idle, &preview, 88, 72), 0);
    // Once a second (on the clock): frames and kbit/s of the last second.
    auto positive = [](const QSignalSpy& spy) {
        for (const auto& args : spy)
            if (args.at(1).toInt() > 0) return true;
        return false;
    };
    ASSERT_TRUE(Pump([&] { return positive(rate) && positive(bits); }));
    EXPECT_EQ(rate.last().at(0).toInt(), 12);
    for (const auto& args : rate)
        EXPECT_LE(args.at(1).toInt(), 15);  // a 5 fps clip, late frames of the second before included

    // No picture for 5 s: loss (event, then status 4); pictures again: return.
    recorder->SetVideoStopped(1, true);
    ASSERT_TRUE(Pump([&] { return loss.size() == 1; }, 200ms));
    EXPECT_EQ(Statuses(status).back(), 4);
    recorder->SetVideoStopped(1, false);
    ASSERT_TRUE(Pump([&] { return back.size() == 1; }));
    EXPECT_EQ(Statuses(status).back(), 5);
    EXPECT_EQ(loss.size(), 1);

    // After the disconnect no picture reaches the tile, queued ones included.
    EXPECT_EQ(offThread, 0);
    dravik->DisconnectVideo(tile);
    EXPECT_EQ(tile->lCurrentChannel(), 7);
    const long taken = tile->PicturesTaken();
    Run(1000ms);
    EXPECT_EQ(tile->PicturesTaken(), taken);
    EXPECT_EQ(dravik->VideoWidth(tile), 0);
}

// The tile as it draws itself.
QImage Shown(pellion::CPellionCtrl& tile) {
    QImage shown(tile.size(), QImage::Format_RGB32);
    QPainter p(&shown);
    tile.OnDraw(p, shown.rect());
    return shown;
}

// A tile shows a live picture from the cache block it came in, lent until
// the next picture replaces it (the decoder keeps its blocks to fill, so
// pictures keep coming); a tile that the stream no longer feeds (it was
// disconnected, or the recorder went away) shows on from a copy of its own,
// the stream's block given back.
TEST_F(StreamingTest, ATileShowsALivePictureFromItsBlockUntilTheStreamLetsItGo) {
    Start(2);
    pellion::CPellionCtrl* tiles[] = {Tile(), Tile()};
    for (int i = 0; i < 2; ++i) ASSERT_EQ(Connect(tiles[i], i, i + 1), 1);
    const auto lent = [](const pellion::CPellionCtrl* t) { return t->HeldLent() && t->HeldLent()->Lent(); };
    ASSERT_TRUE(Pump([&] {
        return std::all_of(std::begin(tiles), std::end(tiles),
                           [&](auto* t) { return t->PicturesTaken() >= 3 && lent(t); });
    }));
    EXPECT_LT(DistanceToClip(*tiles[0], testclips::kClipH264), 4.0);
    const long taken = tiles[0]->PicturesTaken();
    ASSERT_TRUE(Pump([&] { return tiles[0]->PicturesTaken() >= taken + 10; }));
    EXPECT_TRUE(lent(tiles[0]));

    const QImage disconnected = Shown(*tiles[0]);
    dravik->DisconnectVideo(tiles[0]);
    EXPECT_FALSE(lent(tiles[0]));
    EXPECT_EQ(Shown(*tiles[0]), disconnected);
    Run(3500ms, 100ms);  // past the linger its stream closes
    EXPECT_EQ(dravik->StreamCount(), 1);
    EXPECT_EQ(Shown(*tiles[0]), disconnected);

    recorder->SetSilent(true);
    recorder->DropSessions();
    ASSERT_TRUE(Pump(
        [&] {
            return std::any_of(traces.begin(), traces.end(), [](const std::string& line) {
                return line.find("stream of channel 2") != std::string::npos &&
                       (line.find(" lost") != std::string::npos ||
                        line.find("timed out") != std::string::npos);
            });
        },
        100ms, 15000ms));
    EXPECT_FALSE(lent(tiles[1]));
    EXPECT_TRUE(tiles[1]->HasPicture());
    EXPECT_LT(DistanceToClip(*tiles[1], testclips::kClipH264), 4.0);
}

// Every codec of the recorders' streams reaches its tile as the clip.
TEST_F(StreamingTest, EachCodecShowsItsClip) {
    const std::vector<std::string> clips = {testclips::kClipH264, testclips::kClipMpeg4,
                                            testclips::kClipMjpeg};
    Start(clips);
    std::vector<pellion::CPellionCtrl*> shown;
    for (int c = 1; c <= 3; ++c) {
        shown.push_back(Tile(176, 144));
        ASSERT_EQ(Connect(shown.back(), c, c), 1);
    }
    ASSERT_TRUE(Pump([&] {
        for (auto* t : shown)
            if (t->PicturesTaken() < 2) return false;
        return true;
    }));
    for (size_t i = 0; i < clips.size(); ++i) EXPECT_LT(DistanceToClip(*shown[i], clips[i]), 4.0) << clips[i];
}

// A recorder on this machine, by address or by name, streams over its video
// port like any other (the shared caches of a local recorder service are
// not the control's to read).
TEST_F(StreamingTest, ARecorderOnThisMachineStreamsOverItsVideoPort) {
    Start({testclips::kClipH264}, "127.0.0.1");
    auto* byAddress = Tile(176, 144);
    auto* byName = Tile(176, 144);
    QSignalSpy status(byAddress, &pellion::CPellionCtrl::OnConnectionStatus);
    ASSERT_EQ(Connect(byAddress, 1), 1);
    ASSERT_EQ(ConnectTo("LocalHost", byName, 2), 1);
    ASSERT_TRUE(Pump([&] { return byAddress->PicturesTaken() >= 2 && byName->PicturesTaken() >= 2; }));
    EXPECT_EQ(Statuses(status), (std::vector<int>{3, 1}));
    EXPECT_LT(DistanceToClip(*byAddress, testclips::kClipH264), 4.0);
    EXPECT_LT(DistanceToClip(*byName, testclips::kClipH264), 4.0);
    EXPECT_GE(Logins(), 1u);
}

TEST_F(StreamingTest, TilesDecodeAtTheirOwnSizeUnlessTheyNeedTheSource) {
    Start(2, testclips::kClipH264Large);  // 320 x 240
    auto* small = Tile(150, 100);
    auto* editing = Tile(150, 100);
    editing->SetlIMSettingType(8);
    ASSERT_EQ(Connect(small, 1, 1), 1);
    ASSERT_EQ(Connect(editing, 2, 2), 1);
    // The source size is known only from the first decoded picture, so the
    // first pictures may come at that size; the decoder then follows the tile.
    ASSERT_TRUE(Pump([&] {
        return small->PicturesTaken() >= 3 && editing->PicturesTaken() >= 3 &&
               small->FrameSize().width() <= 150;
    }));
    // At the size the tile draws it (an odd width one less): painted as a
    // plain copy.
    const auto drawn = small->PictureRect(320, 240);
    ASSERT_TRUE(drawn);
    EXPECT_EQ(small->FrameSize(), QSize(drawn->width & ~1, drawn->height));
    EXPECT_EQ(dravik->VideoWidth(small), 320);
    EXPECT_EQ(dravik->VideoHeight(small), 240);
    EXPECT_EQ(editing->FrameSize(), QSize(320, 240));
}

// The size each tile asks the decoder for.
TEST(TileTarget, TheDrawnSizeWhenSmallerThanTheSourceElseTheSource) {
    struct Case {
        int tileW, tileH;
        bool keepRatio;
        int imSetting;
        dravik::PictureSize want;  // 0 x 0: the source size
    } const cases[] = {
        {150, 100, false, 0, {150, 100}},  // shrunk: the drawn size, copied as it is
        {151, 99, false, 0, {150, 99}},    // an odd width one less (the fast conversion's)
        {240, 135, false, 0, {240, 135}},
        {480, 270, false, 0, {}},  // drawn larger: the tile enlarges at intake
        {480, 200, false, 0, {}},  // wider though lower: the source's detail is kept
        {480, 270, true, 0, {}},   // a kept ratio draws it at the source size
        {320, 240, false, 0, {}},  // the source size itself
        {150, 100, false, 8, {}},  // region editing needs the source
        {2, 2, false, 0, {}},      // too small to decode into
    };
    for (const Case& c : cases) {
        pellion::CPellionCtrl tile;
        tile.resize(c.tileW, c.tileH);
        tile.SetbImageKeepRatio(c.keepRatio);
        tile.SetlIMSettingType(c.imSetting);
        const dravik::PictureSize got = dravik::TileTarget(tile, 320, 240);
        EXPECT_EQ(got.width, c.want.width) << c.tileW << "x" << c.tileH;
        EXPECT_EQ(got.height, c.want.height) << c.tileW << "x" << c.tileH;
    }
    pellion::CPellionCtrl zoomed;
    zoomed.resize(150, 100);
    zoomed.SetbDigiPTZ_On(true);
    EXPECT_TRUE(dravik::TileTarget(zoomed, 320, 240).Source());
}

// A tile larger than the source takes source-size pictures (it enlarges
// them itself); a snapshot of it comes at the source size.
TEST_F(StreamingTest, ATileLargerThanTheSourceDrawsSourcePicturesAtItsSize) {
    Start(1, testclips::kClipH264Large);  // 320 x 240
    auto* large = Tile(480, 270);
    ASSERT_EQ(Connect(large, 3), 1);
    ASSERT_TRUE(Pump([&] { return large->PicturesTaken() >= 3; }));
    EXPECT_EQ(large->FrameSize(), QSize(320, 240));

    QTemporaryDir dir;
    QSignalSpy shots(dravik.get(), &dravik::Dravik::OnGetSnapshot);
    QString base = "Large";
    dravik->TakeSnapshot(3, large, dir.path(), base, 1, 1, 10);
    ASSERT_TRUE(Pump([&] { return shots.size() >= 1; }));
    EXPECT_EQ(QImage(shots.at(0).at(2).toString()).size(), QSize(320, 240));
}

TEST_F(StreamingTest, SixteenTilesOnOneRecorderAndTwoTilesOnOneChannelShareStreams) {
    Start(16);
    std::vector<pellion::CPellionCtrl*> grid;
    for (int c = 1; c <= 16; ++c) {
        grid.push_back(Tile(88, 72));
        ASSERT_EQ(Connect(grid.back(), c - 1, c), 1);
    }
    // A second tile on channel 1 (another window with the same channel) and
    // the same call twice on one tile open nothing new.
    auto* twin = Tile(176, 144);
    ASSERT_EQ(Connect(twin, 0, 1), 1);
    ASSERT_EQ(Connect(grid[0], 0, 1), 1);
    EXPECT_EQ(dravik->StreamCount(), 16);
    ASSERT_TRUE(Pump(
        [&] {
            for (auto* t : grid)
                if (t->PicturesTaken() < 2) return false;
            return twin->PicturesTaken() >= 2;
        },
        40ms, 15000ms));
    EXPECT_EQ(Logins(), 16u);
    EXPECT_EQ(recorder->ActiveStreams(), 16u);
    // The shared stream is decoded at the larger tile's size.
    EXPECT_EQ(twin->FrameSize(), QSize(176, 144));

    // Disconnect and connect again within the linger: the same stream.
    dravik->DisconnectVideo(grid[3]);
    dravik->DisconnectVideo(twin);
    Run(400ms);
    ASSERT_EQ(Connect(grid[3], 3, 4), 1);
    Run(400ms);
    EXPECT_EQ(Logins(), 16u);
    // Past the linger the last stream of channel 1 stays (grid[0] shows it);
    // a stream without tiles ends.
    dravik->DisconnectVideo(grid[5]);
    Run(3500ms, 100ms);
    EXPECT_EQ(dravik->StreamCount(), 15);
}

TEST_F(StreamingTest, StatusSequencesOfFailures) {
    Start();
    // A refused login: connecting, then failed (shown as -1).
    auto* refused = Tile();
    QSignalSpy refusedStatus(refused, &pellion::CPellionCtrl::OnConnectionStatus);
    ASSERT_EQ(Connect(refused, 1, 1, 0, 0, "wrong"), 1);
    ASSERT_TRUE(Pump([&] { return refusedStatus.size() >= 2; }));
    EXPECT_EQ(Statuses(refusedStatus)[0], 3);
    EXPECT_EQ(Statuses(refusedStatus)[1], -1);
    EXPECT_EQ(dravik->IsBusy(), 0);

    // A running stream dropped by the recorder: -1, then back (3, 5).
    auto* tile = Tile();
    QSignalSpy status(tile, &pellion::CPellionCtrl::OnConnectionStatus);
    ASSERT_EQ(Connect(tile, 2), 1);
    ASSERT_TRUE(Pump([&] { return Statuses(status) == std::vector<int>{3, 1}; }));
    recorder->DropSessions();
    // Reconnecting follows the media receiver's back-off, which doubles its
    // pause after each failed attempt: on a loaded machine the first may fail.
    // The clock keeps to real time here: run ahead of it, a busy machine's
    // slow handshakes would time out on the clock again and again.
    const auto until = std::chrono::steady_clock::now() + 30000ms;
    while (Statuses(status).size() < 5 && std::chrono::steady_clock::now() < until)
        Run(100ms, 20ms, Pace::RealTime);
    ASSERT_GE(Statuses(status).size(), 5u);
    EXPECT_EQ(Statuses(status), (std::vector<int>{3, 1, -1, 3, 5}));

    // A playback tile without a playback group: its attempt fails, once.
    auto* playback = Tile();
    QSignalSpy pbStatus(playback, &pellion::CPellionCtrl::OnConnectionStatus);
    ASSERT_EQ(Connect(playback, 2114, 1, 1, 0), 1);
    ASSERT_TRUE(Pump([&] { return Statuses(pbStatus).size() >= 2; }));
    Run(300ms);
    EXPECT_EQ(Statuses(pbStatus), (std::vector<int>{3, -1}));
}

// A recorder that goes silent ends its streams: the tiles that showed them
// show Video Loss within 5 s of their last picture and a frame rate of 0,
// and keep the loss through the attempts that follow.
TEST_F(StreamingTest, ATileWhoseRecorderWentAwayShowsVideoLossAndAFrameRateOfNought) {
    Start();
    auto* tile = Tile();
    QSignalSpy rate(tile, &pellion::CPellionCtrl::OnFrameRate);
    QSignalSpy loss(tile, &pellion::CPellionCtrl::OnVideoLoss);
    QSignalSpy status(tile, &pellion::CPellionCtrl::OnConnectionStatus);
    ASSERT_EQ(Connect(tile, 12), 1);
    ASSERT_TRUE(
        Pump([&] { return tile->PicturesTaken() >= 3 && !rate.isEmpty() && rate.last().at(1).toInt() > 0; }));
    ASSERT_TRUE(loss.isEmpty());

    recorder->SetSilent(true);
    recorder->DropSessions();
    const auto lastPicture = clock.Monotonic();
    ASSERT_TRUE(Pump([&] { return !loss.isEmpty(); }, 100ms, 10000ms));
    EXPECT_LE(clock.Monotonic() - lastPicture, 6s);
    Run(3000ms, 100ms);
    EXPECT_EQ(rate.last().at(1).toInt(), 0);
    EXPECT_EQ(tile->MediaChStatus(), 4) << "the tile holds its loss";
    EXPECT_NE(Statuses(status).back(), 5);
}

// Two minutes of faults (silent, then refusing every login): while the
// recorder is away the stream costs a connect every 5 s, not logins, and
// once the recorder answers again the tile has pictures within 5 s; a tile
// connected again after its picture was cleaned (the reconnect icon) tries
// at once.
TEST_F(StreamingTest, ARecorderThatAnswersAgainShowsPicturesWithinFiveSeconds) {
    Start();
    auto* tile = Tile();
    ASSERT_EQ(Connect(tile, 12), 1);
    ASSERT_TRUE(Pump([&] { return tile->PicturesTaken() >= 3; }));
    const auto attempts = [&] {
        size_t n = 0;
        for (const auto& r : recorder->Requests())
            n += r.kind == simrec::LoggedRequest::Login || r.kind == simrec::LoggedRequest::LoginRefused;
        return n;
    };

    recorder->SetSilent(true);
    recorder->DropSessions();
    Run(60000ms, 100ms);
    recorder->SetSilent(false);
    recorder->SetRefuseLogins(true);
    recorder->DropSessions();
    const size_t before = attempts();
    Run(60000ms, 100ms);
    EXPECT_LE(attempts() - before, 16u) << "a login at most every 5 s while logins are refused";

    // Back: the next probe finds it, and the login follows.
    recorder->SetRefuseLogins(false);
    const int taken = tile->PicturesTaken();
    const auto back = clock.Monotonic();
    ASSERT_TRUE(Pump([&] { return tile->PicturesTaken() > taken + 2; }, 20ms, 20000ms));
    EXPECT_LE(clock.Monotonic() - back, 6s);

    // Refused again, then back just after a probe: the reconnect icon's
    // clean and connect logs in at once rather than at the next probe.
    recorder->SetRefuseLogins(true);
    recorder->DropSessions();
    Run(12000ms, 100ms);
    recorder->SetRefuseLogins(false);
    const size_t asked = attempts();
    const int shown = tile->PicturesTaken();
    const auto clicked = clock.Monotonic();
    tile->CleanVideo();
    ASSERT_EQ(Connect(tile, 12), 1);
    ASSERT_TRUE(Pump([&] { return tile->PicturesTaken() > shown + 2; }, 10ms, 20000ms));
    EXPECT_GT(attempts(), asked);
    EXPECT_LE(clock.Monotonic() - clicked, 2s);
}

TEST_F(StreamingTest, ConnectRefusesOnlyLocalFaultsAndTheBindingFollowsTheTile) {
    Start();
    auto* tile = Tile();
    const QString address = QString::fromStdString(recorder->Address());
    const int port = recorder->VtcPort();
    struct Case {
        const char* what;
        pellion::CPellionCtrl* tile;
        QString address;
        int videoPort;
        int mode;
    };
    const Case cases[] = {
        {"no tile", nullptr, address, port, 0}, {"empty address", tile, "", port, 0},
        {"port 0", tile, address, 0, 0},        {"port 65536", tile, address, 65536, 0},
        {"mode 2", tile, address, port, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            dravik->ConnectVideo(1, c.tile, c.address, 80, c.videoPort, "admin", "test-pass", 1, c.mode, 0),
            -1)
            << c.what;
    EXPECT_EQ(tile->lCurrentChannel(), -1);
    EXPECT_EQ(dravik->StreamCount(), 0);

    // A tile deleted while it streams drops its binding; nothing else breaks.
    auto* other = Tile();
    ASSERT_EQ(Connect(tile, 1), 1);
    ASSERT_EQ(Connect(other, 2), 1);
    ASSERT_TRUE(Pump([&] { return tile->PicturesTaken() >= 2; }));
    tiles.erase(tiles.begin());
    Run(300ms);
    EXPECT_GT(other->PicturesTaken(), 0);
    // Disconnecting a tile never connected is harmless; after Shutdown every member refuses.
    auto* never = Tile();
    dravik->DisconnectVideo(never);
    EXPECT_EQ(never->lCurrentChannel(), -1);
    dravik->Shutdown();
    EXPECT_EQ(Connect(never, 5), -1);
    EXPECT_EQ(dravik->StreamCount(), 0);
}

}  // namespace
}  // namespace streamtest

namespace streamtest {
namespace {

// A recorder that never answers: the control is busy for one time-out, then
// reports the failure, and Shutdown still ends at once. The source size is
// known while the UI thread does not run at all.
TEST_F(StreamingTest, ASilentRecorderTimesOutAndSizesAreReadWhileTheUiSleeps) {
    Start();
    auto* sized = Tile();
    ASSERT_EQ(Connect(sized, 1), 1);
    const auto end = std::chrono::steady_clock::now() + 6s;
    while (dravik->VideoWidth(sized) == 0 && std::chrono::steady_clock::now() < end) {
        clock.Advance(40ms);
        std::this_thread::sleep_for(3ms);
    }
    EXPECT_EQ(dravik->VideoWidth(sized), 176);
    EXPECT_EQ(dravik->VideoHeight(sized), 144);
    dravik->DisconnectVideo(sized);

    recorder->SetSilent(true);
    auto* tile = Tile();
    QSignalSpy status(tile, &pellion::CPellionCtrl::OnConnectionStatus);
    ASSERT_EQ(Connect(tile, 2, 1, 0, 0, "other-login"), 1);
    Run(200ms);
    EXPECT_NE(dravik->IsBusy(), 0);
    ASSERT_TRUE(Pump([&] { return Statuses(status).size() >= 2; }, 100ms));
    EXPECT_EQ(Statuses(status), (std::vector<int>{3, -1}));
    EXPECT_EQ(dravik->IsBusy(), 0);

    rt::SetClock(nullptr);  // time runs on its own during the stop, as in the programs
    const auto before = std::chrono::steady_clock::now();
    dravik->Shutdown();
    EXPECT_LT(std::chrono::steady_clock::now() - before, 3s);  // a bound, not a speed goal
    EXPECT_EQ(tile->lCurrentChannel(), -1);
}

}  // namespace
}  // namespace streamtest
