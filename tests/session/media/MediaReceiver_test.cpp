// The media receiver and the media player against the system's own
// listening side on 127.0.0.2: login, stream command, link, transfer,
// pictures in the link's buffer cache, stop, the pause between refused
// logins on the test's clock, and recovery after the recorder drops the
// stream.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "core/MCT.h"
#include "core/MP.h"
#include "core/MPM.h"
#include "platform/rt/Clock.h"
#include "session/media/BFC.h"
#include "session/media/MEDR.h"
#include "session/media/MPR.h"
#include "session/media/VDM.h"
#include "tests/session/media/MediaTestSupport.h"
#include "tests/session/media/PipelineTest.h"
#include "tests/session/media/RecorderPeer.h"
#include "tools/testclips/ClipReference.h"

using namespace mediatest;

namespace {

class MediaReceiverTest : public PipelineTest {
protected:
    void SetUp() override {
        PipelineTest::SetUp();
        if (HasFatalFailure()) return;
        peer = std::make_unique<RecorderPeer>(clip);
        ASSERT_NE(peer->Port(), 0);
        ASSERT_EQ(MPR_Init(0, 8, 0), 1);
        server = MPR_SetServer(0, "127.0.0.2", peer->Port(), "Operator", "secret");
        ASSERT_GE(server, 0);
    }
    void TearDown() override {
        EXPECT_EQ(MPR_Shutdown(), 1);
        peer.reset();
        PipelineTest::TearDown();
    }
    // Steps the clock and lets the engine notice.
    void Step(std::chrono::milliseconds d) {
        clock.Advance(d);
        std::this_thread::sleep_for(150ms);
    }
    // Feeds frames until `count` pictures were read from `reader`.
    int Pictures(BfcSession& reader, int count, std::vector<BfcUserData>* infos = nullptr) {
        return ReadPictures(
            reader, count, [&] { peer->Feed(); },
            [&](const uint8_t* data, uint32_t size, const BfcUserData& info) {
                const std::size_t index = info.milliseconds;  // the peer stamps the frame's index
                if (index >= reference.size()) return false;
                EXPECT_LT(testclips::MeanAbsDiff(data, reference[index].bgr.data(), size), 2.0);
                if (infos) infos->push_back(info);
                return true;
            });
    }

    std::unique_ptr<RecorderPeer> peer;
    int server = -1;
};

TEST_F(MediaReceiverTest, ALinkLogsInStreamsDecodesAndStops) {
    BfcCache* cache = MPR_LinkBuffer(server, 1, 1, 0);
    ASSERT_NE(cache, nullptr);
    // A second link to the channel shares the cache and the receive cache.
    EXPECT_EQ(MPR_LinkBuffer(server, 1, 1, 0), cache);
    const int stream = MPR_StreamOf(cache);
    ASSERT_GT(stream, 0);
    ASSERT_TRUE(Eventually([&] { return MEDR_GetState(stream) == MEDR_STATE_RUNNING; }));
    EXPECT_EQ(peer->commands, 1);
    EXPECT_EQ(peer->commands, 1);
    EXPECT_EQ(MEDR_GetFailure(stream, nullptr), MedrFailure::None);

    BfcSession reader;
    ASSERT_EQ(BFC_OpenSession(&reader, cache, BFC_READER, 1), 0);
    std::vector<BfcUserData> infos;
    EXPECT_GE(Pictures(reader, 5, &infos), 5);
    ASSERT_FALSE(infos.empty());
    EXPECT_EQ(infos.front().channel, 1);
    EXPECT_EQ(infos.front().seconds, static_cast<uint32_t>(clock.Now().sec + 1));
    BFC_CloseSession(&reader);

    // The first unlink keeps the stream; the second stops it and the
    // receive cache is free again once the machine is back in idle.
    EXPECT_TRUE(MPR_UnlinkBuffer(cache));
    EXPECT_EQ(MEDR_GetState(stream), MEDR_STATE_RUNNING);
    EXPECT_TRUE(MPR_UnlinkBuffer(cache));
    EXPECT_FALSE(MPR_UnlinkBuffer(cache));
    ASSERT_TRUE(Eventually([] { return MEDR_EntriesInUse() == 0; }));
    EXPECT_EQ(peer->commands, 1);
}

TEST_F(MediaReceiverTest, RefusedLoginsWaitLongerEachTimeAndAStartedTransferResetsThePause) {
    peer->accept = false;
    BfcCache* cache = MPR_LinkBuffer(server, 2, 2, 0);
    ASSERT_NE(cache, nullptr);
    const int stream = MPR_StreamOf(cache);
    ASSERT_TRUE(
        Eventually([&] { return peer->accountChecks >= 1 && MEDR_GetState(stream) == MEDR_STATE_IDLE; }));
    uint32_t status = 0;
    ASSERT_TRUE(Eventually([&] { return MEDR_GetFailure(stream, &status) == MedrFailure::LoginRefused; }));
    EXPECT_NE(status, 0u);

    // One engine time unit (2^20 µs) after the first attempt, then two, then four.
    int expected = peer->accountChecks;
    for (const int units : {1, 2, 4}) {
        const auto unit = std::chrono::microseconds(1 << 20);
        Step(std::chrono::duration_cast<std::chrono::milliseconds>(unit * units) - 100ms);
        EXPECT_EQ(peer->accountChecks, expected) << "too early, pause " << units;
        Step(200ms);
        ASSERT_TRUE(Eventually([&] { return peer->accountChecks > expected; })) << "pause " << units;
        expected = peer->accountChecks;
        ASSERT_TRUE(Eventually([&] { return MEDR_GetState(stream) == MEDR_STATE_IDLE; }));
    }

    // The recorder lets it in after the next pause (eight units).
    peer->accept = true;
    Step(std::chrono::milliseconds(8 * 1049));
    ASSERT_TRUE(Eventually([&] { return MEDR_GetState(stream) == MEDR_STATE_RUNNING; }));
    EXPECT_EQ(MEDR_GetFailure(stream, nullptr), MedrFailure::None);
    EXPECT_TRUE(MPR_UnlinkBuffer(cache));
}

TEST_F(MediaReceiverTest, AStreamDroppedByTheRecorderComesBackByItself) {
    BfcCache* cache = MPR_LinkBuffer(server, 3, 3, 0);
    ASSERT_NE(cache, nullptr);
    const int stream = MPR_StreamOf(cache);
    ASSERT_TRUE(Eventually([&] { return MEDR_GetState(stream) == MEDR_STATE_RUNNING; }));
    BfcSession reader;
    ASSERT_EQ(BFC_OpenSession(&reader, cache, BFC_READER, 1), 0);
    EXPECT_GE(Pictures(reader, 2), 2);

    peer->DropStreams();
    ASSERT_TRUE(Eventually([&] { return peer->commands == 2; }));
    ASSERT_TRUE(Eventually([&] { return MEDR_GetState(stream) == MEDR_STATE_RUNNING; }));
    // A new start waits for a key frame again; the clip comes round to one.
    EXPECT_GE(Pictures(reader, 2), 2);
    BFC_CloseSession(&reader);
    EXPECT_TRUE(MPR_UnlinkBuffer(cache));
}

TEST_F(MediaReceiverTest, ARefusedStreamCommandIsReportedAndRetried) {
    peer->streamResult = 7;
    BfcCache* cache = MPR_LinkBuffer(server, 4, 4, 0);
    ASSERT_NE(cache, nullptr);
    const int stream = MPR_StreamOf(cache);
    uint32_t status = 0;
    ASSERT_TRUE(Eventually([&] { return MEDR_GetFailure(stream, &status) == MedrFailure::StreamRefused; }));
    EXPECT_EQ(status, 7u);
    ASSERT_TRUE(Eventually([&] { return MEDR_GetState(stream) == MEDR_STATE_IDLE; }));
    peer->streamResult = 0;
    Step(std::chrono::milliseconds(1100));
    ASSERT_TRUE(Eventually([&] { return MEDR_GetState(stream) == MEDR_STATE_RUNNING; }));
    EXPECT_TRUE(MPR_UnlinkBuffer(cache));
}

TEST(MediaReceiverTables, HostsAreNormalisedAndTablesHaveLimits) {
    MCT_Create();
    MPM_SetTableSizes(MPM_DEFAULT_MEDIA_CACHES, MPM_DEFAULT_MEDIA_SESSIONS);
    ASSERT_EQ(MPM_InitMemPoolMedia(64, 256, 128), 0);
    EXPECT_EQ(MEDR_SetServer("u", "h", 1, "p"), -1);  // not started
    ASSERT_EQ(MEDR_Init(1, 2), 1);
    const int local = MEDR_SetServer("U", "LocalHost", 80, "p");
    EXPECT_EQ(MEDR_IsLocalServer(local), 1u);
    EXPECT_EQ(MEDR_FindServer("", 1234), local);  // a local server matches any port
    const int remote = MEDR_SetServer(nullptr, "Cam.Example", 80, nullptr);
    EXPECT_EQ(MEDR_FindServer("cam.example", 80), remote);
    EXPECT_EQ(MEDR_FindServer("cam.example", 81), -1);
    EXPECT_EQ(MEDR_SetServer("u", "third", 80, "p"), -1);  // two servers only
    EXPECT_EQ(MEDR_RetrieveCache(remote, 1, 0, 0), -1);    // channel 0
    EXPECT_EQ(MEDR_RetrieveCache(5, 1, 1, 0), -1);         // no such server
    const int cache = MEDR_RetrieveCache(remote, 1, 1, 0);
    EXPECT_GT(cache, 0);
    EXPECT_EQ(MEDR_RetrieveCache(remote, 1, 2, 0), -1);  // one cache only
    EXPECT_EQ(MEDR_GetState(cache + 100), 0);
    EXPECT_EQ(MEDR_RemoveServer(remote), 1);  // stops its transfers whatever their links
    EXPECT_EQ(MEDR_RemoveServer(remote), 1);
    EXPECT_EQ(MEDR_RemoveServer(99), 0);
    EXPECT_EQ(MEDR_Shutdown(), 1);
    EXPECT_EQ(MEDR_Shutdown(), 0);
    MPM_ReleaseMemPoolMedia();
    MCT_Destroy();
}

// A recorder on this machine that is asked for over the network is an
// ordinary entry: not served through the shared caches, found by its port.
TEST(MediaReceiverTables, ALocalRecorderCanBeReachedOverItsPort) {
    MCT_Create();
    MPM_SetTableSizes(MPM_DEFAULT_MEDIA_CACHES, MPM_DEFAULT_MEDIA_SESSIONS);
    ASSERT_EQ(MPM_InitMemPoolMedia(64, 256, 128), 0);
    ASSERT_EQ(MEDR_Init(1, 2), 1);
    const int net = MEDR_SetServer("u", "LocalHost", 9000, "p", true);
    ASSERT_GE(net, 0);
    EXPECT_EQ(MEDR_IsLocalServer(net), 0u);
    EXPECT_EQ(MEDR_FindServer("127.0.0.1", 9001), -1);
    EXPECT_EQ(MEDR_FindServer("127.0.0.1", 9000), net);
    EXPECT_EQ(MEDR_Shutdown(), 1);
    MPM_ReleaseMemPoolMedia();
    MCT_Destroy();
}

// Other modules' threads ask the receiver while its last user stops it:
// each call finds it running or stopped, never its tables or its engine
// half taken down.
TEST(MediaReceiverTables, CallsDuringTheLastStopFindItRunningOrStopped) {
    MCT_Create();
    MPM_SetTableSizes(MPM_DEFAULT_MEDIA_CACHES, MPM_DEFAULT_MEDIA_SESSIONS);
    ASSERT_EQ(MPM_InitMemPoolMedia(64, 256, 128), 0);
    std::atomic<bool> done{false};
    std::atomic<int> found{0};
    std::thread caller([&] {
        while (!done) {
            const int server = MEDR_FindServer("cam.example", 80);
            if (server >= 0 && MEDR_IsLocalServer(server) == 0) ++found;
            MEDR_EntriesInUse();
            MEDR_GetState(1);
            MEDR_GetFailure(1, nullptr);
        }
    });
    for (int i = 0; i < 30; ++i) {
        if (MEDR_Init(1, 2) != 1) {
            ADD_FAILURE() << "start " << i;
            break;
        }
        EXPECT_EQ(MEDR_SetServer("u", "cam.example", 80, "p"), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        EXPECT_EQ(MEDR_Shutdown(), 1);
    }
    done = true;
    caller.join();
    EXPECT_GT(found.load(), 0);  // the calls did meet a running receiver
    EXPECT_EQ(MEDR_UserCount(), 0);
    MPM_ReleaseMemPoolMedia();
    MCT_Destroy();
}

}  // namespace
