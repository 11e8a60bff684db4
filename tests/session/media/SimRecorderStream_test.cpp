// Live video from the simulated recorder through the media player: a link
// logs in, decodes the clip into its buffer cache, and comes back after the
// recorder drops every session; a camera server's link does the same over
// a channel stream of the live stream manager. The format of a link's audio.
#include <gtest/gtest.h>

#include <memory>

#include "core/MCT.h"
#include "core/MP.h"
#include "core/MPM.h"
#include "player/engine/AudioSample.h"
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

TEST_F(SimRecorderStream, GetAudioFormatReadsTheNewestUnitOfALinksStream) {
    simrec::RecorderSetup setup;
    setup.http = false;
    setup.accounts = {{"admin", "test-pass"}};
    for (uint16_t c = 1; c <= 4; ++c) {
        simrec::ChannelSetup channel;
        channel.number = c;
        channel.clip = testclips::kClipH264;
        setup.channels.push_back(channel);
    }
    setup.audio[1] = simrec::ToneTrack("mulaw");
    setup.audio[2] = simrec::ToneTrack("g726");
    setup.audio[3] = simrec::ToneTrack("aac");  // units with a frame tag header
    recorder = std::make_unique<simrec::SimRecorder>(setup);
    std::string error;
    ASSERT_EQ(recorder->Start(&error), rt::kSuccess) << error;
    ASSERT_EQ(MPR_Init(0, 8, 0), 1);
    const int server =
        MPR_SetServer(0, recorder->Address().c_str(), recorder->VtcPort(), "admin", "test-pass");
    ASSERT_GE(server, 0);
    struct Case {
        const char* what;
        uint16_t channel;
        int result;
        int codec, rate, bits, payload;
        uint8_t tagged;
        int16_t configLength;
    } cases[] = {
        {"mu-law", 1, 1, 129, 8000, 8, 480, 0, -1},
        {"G.726-32", 2, 1, 134, 8000, 4, 240, 0, -1},
        {"AAC", 3, 1, 138, 16000, 1, -1, 1, 4},  // the tag carries four bytes of it
        {"no audio", 4, -1, 0, 0, 0, 0, 0, 0},
    };
    std::vector<BfcCache*> links;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        links.push_back(MPR_LinkBuffer(uint32_t(server), c.channel, c.channel, 0));
        ASSERT_NE(links.back(), nullptr);
        AudioFrameFormat f;
        ASSERT_EQ(MPR_GetAudioFormat(uint32_t(server), c.channel, 0, &f), c.result);
        if (c.result != 1) continue;
        EXPECT_EQ(f.codec, c.codec);
        EXPECT_EQ(f.sampleRate, c.rate);
        EXPECT_EQ(f.channels, 1);
        EXPECT_EQ(f.bits, c.bits);
        if (c.payload >= 0) {
            EXPECT_EQ(f.payloadLength, c.payload);
        }
        EXPECT_EQ(f.tagged, c.tagged);
        EXPECT_EQ(f.configLength, c.configLength);
    }
    // The AAC configuration begins with the encoder's: 16 kHz mono AAC-LC.
    AudioFrameFormat aac;
    ASSERT_EQ(MPR_GetAudioFormat(uint32_t(server), 3, 0, &aac), 1);
    EXPECT_EQ(aac.config[0], 0x14);
    EXPECT_EQ(aac.config[1], 0x08);
    // No link of that channel and group.
    EXPECT_EQ(MPR_GetAudioFormat(uint32_t(server), 1, 7, nullptr), 0);
    for (BfcCache* l : links) EXPECT_TRUE(MPR_UnlinkBuffer(l));
    EXPECT_EQ(MPR_Shutdown(), 1);
}

}  // namespace
