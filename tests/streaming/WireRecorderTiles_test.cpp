// Live and recorded video into tiles from a recorder written from the
// wire's byte layouts alone (tests/session/transport/LayoutRecorder.h), in
// both acknowledgement modes, and the same live tile from the simulated
// recorder.
#include "tests/session/transport/LayoutRecorder.h"
#include "tests/streaming/StreamingFixture.h"

namespace streamtest {
namespace {

// Both tests build their recorders here, so they differ only in the acknowledgement mode. The clip
// served is the one the tiles' pictures are later compared with.
layoutrec::Options LayoutOptions(uint8_t ack) {
    layoutrec::Options o;
    o.address = "127.0.0.5";
    o.ack = ack;
    o.clip = *testclips::ReadClip(testclips::ClipPath(testclips::kClipH264));
    return o;
}

TEST_F(StreamingTest, ALiveTileStreamsFromARecorderOfTheWireLayoutsAndFromTheSimulatedOne) {
    Start();  // the simulated recorder and the control
    auto wire0 = std::make_unique<layoutrec::LayoutRecorder>(LayoutOptions(0));
    auto wire1 = std::make_unique<layoutrec::LayoutRecorder>(LayoutOptions(1));
    struct Source {
        const char* name;
        QString address;
        uint16_t port;
    };
    // The two wire recorders share one address, so only the port tells them apart. The third row
    // reads the simulated recorder, which Start() must have set up by now.
    const Source sources[] = {
        {"wire layouts, no acknowledgements", "127.0.0.5", wire0->Port()},
        {"wire layouts, acknowledged", "127.0.0.5", wire1->Port()},
        {"simulated recorder", QString::fromStdString(recorder->Address()), recorder->VtcPort()}};
    int key = 20;
    for (const Source& s : sources) {
        SCOPED_TRACE(s.name);
        auto* tile = Tile(176, 144);
        // The spy is attached before ConnectVideo so that a status sent during the call is counted
        // too.
        QSignalSpy status(tile, &pellion::CPellionCtrl::OnConnectionStatus);
        // The key is raised before use, so the three sources connect under 21, 22 and 23.
        ASSERT_EQ(dravik->ConnectVideo(++key, tile, s.address, 80, s.port, "admin", "test-pass", 1, 0, 0), 1);
        ASSERT_TRUE(Pump([&] { return tile->PicturesTaken() >= 3; }));
        EXPECT_EQ(Statuses(status), (std::vector<int>{3, 1}));
        EXPECT_EQ(dravik->VideoWidth(tile), 176);
        EXPECT_LT(DistanceToClip(*tile, testclips::kClipH264), 4.0);
        dravik->DisconnectVideo(tile);
    }
    // Checked after every tile has disconnected, so one session is expected even though no tile is
    // connected any more.
    EXPECT_EQ(wire0->MostOpenSessions(), 1);
    EXPECT_EQ(wire1->MostOpenSessions(), 1);
}

TEST_F(StreamingTest, APlaybackTileStreamsFromARecorderOfTheWireLayouts) {
    StartControl();
    for (uint8_t ack : {uint8_t(0), uint8_t(1)}) {
        SCOPED_TRACE(int(ack));
        layoutrec::LayoutRecorder wire(LayoutOptions(ack));
        const int64_t begin = kRecordingBegin + 100;
        // The group opened here is the 3 that ConnectVideo passes last, and it has to exist before
        // the tile connects.
        wire.OpenGroup(3, begin);
        auto* tile = Tile();
        QSignalSpy status(tile, &pellion::CPellionCtrl::OnConnectionStatus);
        ASSERT_EQ(
            dravik->ConnectVideo(2114, tile, "127.0.0.5", 80, wire.Port(), "admin", "test-pass", 1, 1, 3), 1);
        ASSERT_TRUE(Pump([&] { return tile->PicturesTaken() >= 3; }));
        EXPECT_EQ(Statuses(status), (std::vector<int>{3, 1}));
        EXPECT_LT(DistanceToClip(*tile, testclips::kClipH264), 4.0);
        // Read once three pictures are in, so playback may already be up to two seconds past
        // begin.
        const int first = dravik->PlaybackTime(tile);
        EXPECT_GE(first, begin);
        EXPECT_LE(first, begin + 2);
        // The time must also advance: with first at begin + 1, this waits for begin + 3.
        ASSERT_TRUE(Pump([&] { return dravik->PlaybackTime(tile) >= first + 2; }, 100ms));
        dravik->DisconnectVideo(tile);
    }
}

}  // namespace
}  // namespace streamtest
