// Live video from the simulated recorder through the media player: a link
// logs in, decodes the clip into its buffer cache, and comes back after the
// recorder drops every session; a camera server's link does the same over
// a channel stream of the live stream manager.
#include <gtest/gtest.h>

#include <memory>

#include "core/MCT.h"
#include "core/MP.h"
#include "core/MPM.h"
#include "session/media/BFC.h"
#include "session/media/MEDR.h"
#include "session/media/MPR.h"
#include "session/media/VPM.h"
#include "tests/session/media/MediaTestSupport.h"
#include "tools/simrec/SimRecorder.h"
#include "tools/testclips/TestClip.h"

using namespace mediatest;

namespace {

// The message framework and the media pools, and a recorder whose channel
// `number` shows the H.264 clip.
class SimRecorderStream : public ::testing::Test {
protected:
    void SetUp() override {
        MCT_Create();
        MP_SetTableSizes(MP_DEFAULT_CACHES, MP_DEFAULT_SESSIONS);
        MPM_SetTableSizes(MPM_DEFAULT_MEDIA_CACHES, MPM_DEFAULT_MEDIA_SESSIONS);
        ASSERT_EQ(MPM_InitMemPoolMedia(512, 2048, 512), 0);
    }
    void TearDown() override {
        if (recorder) recorder->Stop();
        recorder.reset();
        MPM_ReleaseMemPoolMedia();
        MCT_Destroy();
    }
    void StartRecorder(uint16_t number) {
        simrec::RecorderSetup setup;
        setup.http = false;
        setup.accounts = {{"admin", "test-pass"}};
        simrec::ChannelSetup channel;
        channel.number = number;
        channel.clip = testclips::kClipH264;
        setup.channels = {channel};
        recorder = std::make_unique<simrec::SimRecorder>(setup);
        std::string error;
        ASSERT_EQ(recorder->Start(&error), rt::kSuccess) << error;
    }
    std::unique_ptr<simrec::SimRecorder> recorder;
};

TEST_F(SimRecorderStream, ALiveLinkShowsTheClipAndRecoversFromADrop) {
    ASSERT_NO_FATAL_FAILURE(StartRecorder(1));
    simrec::SimRecorder& rec = *recorder;
    ASSERT_EQ(MPR_Init(0, 4, 0), 1);
    const int server = MPR_SetServer(0, rec.Address().c_str(), rec.VtcPort(), "admin", "test-pass");
    ASSERT_GE(server, 0);
    BfcCache* cache = MPR_LinkBuffer(static_cast<uint32_t>(server), 1, 1, 0);
    ASSERT_NE(cache, nullptr);
    const int stream = MPR_StreamOf(cache);
    BfcSession reader;
    ASSERT_EQ(BFC_OpenSession(&reader, cache, BFC_READER, 1), 0);
    auto pictures = [&](int want) {
        int got = 0;
        Eventually(
            [&] {
                uint8_t* data = nullptr;
                uint32_t size = 0;
                while (BFC_GetBuffer(&reader, 0, BFC_READ_NEXT, &data, &size) == 0) {
                    got += reader.userData->width == 176 && reader.userData->height == 144 &&
                           reader.userData->channel == 1;
                    BFC_ReleaseBuffer(&reader, 0);
                }
                return got >= want;
            },
            8000ms);
        return got;
    };
    EXPECT_GE(pictures(3), 3);
    EXPECT_EQ(MEDR_GetState(stream), MEDR_STATE_RUNNING);

    // On a busy machine the link can drop and run again between two looks
    // at its state: a new run is what shows the recovery. A failure here
    // still shuts everything down, so the test ends instead of hanging.
    const uint32_t runs = MEDR_GetRunCount(stream);
    rec.DropSessions();
    EXPECT_TRUE(Eventually(
        [&] { return MEDR_GetRunCount(stream) > runs && MEDR_GetState(stream) == MEDR_STATE_RUNNING; },
        13000ms));
    EXPECT_GE(pictures(2), 2);

    BFC_CloseSession(&reader);
    EXPECT_TRUE(MPR_UnlinkBuffer(cache));
    EXPECT_EQ(MPR_Shutdown(), 1);
}

TEST_F(SimRecorderStream, ACameraServerLinkShowsTheClipThroughAChannelStream) {
    ASSERT_NO_FATAL_FAILURE(StartRecorder(2));
    simrec::SimRecorder& rec = *recorder;
    ASSERT_EQ(MPR_Init(0, 4, 0), 1);
    const int server =
        MPR_SetServer(MPR_SERVER_CAMERA, rec.Address().c_str(), rec.VtcPort(), "admin", "test-pass");
    ASSERT_GE(server, int(MPR_CAMERA_SERVER_BASE));
    EXPECT_EQ(MPR_LinkBuffer(uint32_t(server), 2, 2, 5), nullptr);  // live only
    BfcCache* cache = MPR_LinkBuffer(uint32_t(server), 2, 2, 0);
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(VPM_UserCount(), 1);
    BfcSession reader;
    ASSERT_EQ(BFC_OpenSession(&reader, cache, BFC_READER, 1), 0);
    int got = 0;
    EXPECT_TRUE(Eventually(
        [&] {
            uint8_t* data = nullptr;
            uint32_t size = 0;
            while (BFC_GetBuffer(&reader, 0, BFC_READ_NEXT, &data, &size) == 0) {
                got += reader.userData->width == 176 && reader.userData->height == 144 &&
                       reader.userData->channel == 2;
                BFC_ReleaseBuffer(&reader, 0);
            }
            return got >= 3;
        },
        8000ms));
    BFC_CloseSession(&reader);
    // Unlinked: the recorder's stream ends; the last stop ends the manager.
    EXPECT_TRUE(MPR_UnlinkBuffer(cache));
    EXPECT_TRUE(Eventually([&] { return rec.ActiveStreams() == 0; }));
    EXPECT_EQ(MPR_Shutdown(), 1);
    EXPECT_EQ(VPM_UserCount(), 0);
}

}  // namespace
