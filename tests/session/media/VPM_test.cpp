// The live stream manager against the simulated recorder: a media stream
// carries talk-back audio and comes back after the recorder drops it, a
// refused one is notified and retried, a channel stream fills a media cache
// with video, and the stream table's limits and errors.
#include "session/media/VPM.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "core/MCT.h"
#include "core/MP.h"
#include "core/MPM.h"
#include "core/MediaWords.h"
#include "tests/session/media/MediaTestSupport.h"
#include "tools/simrec/SimRecorder.h"
#include "tools/testclips/TestClip.h"

using namespace mediatest;

namespace {

struct Notice {
    uint16_t id;
    uint32_t code, value, stream;
};

class VpmTest : public ::testing::Test {
protected:
    void SetUp() override {
        MCT_Create();
        MP_SetTableSizes(MP_DEFAULT_CACHES, MP_DEFAULT_SESSIONS);
        MPM_SetTableSizes(MPM_DEFAULT_MEDIA_CACHES, MPM_DEFAULT_MEDIA_SESSIONS);
        ASSERT_EQ(MPM_InitMemPoolMedia(512, 2048, 512), 0);
        simrec::RecorderSetup setup;
        setup.http = false;
        setup.accounts = {{"admin", "test-pass"}};
        simrec::ChannelSetup one, two;
        one.clip = two.clip = testclips::kClipH264;
        two.number = 2;
        setup.channels = {one, two};
        rec = std::make_unique<simrec::SimRecorder>(setup);
        std::string error;
        ASSERT_EQ(rec->Start(&error), rt::kSuccess) << error;
        ASSERT_EQ(VPM_Init(), 0);
        owner = MCT_RegisterModule(1, 0, 0);
        ASSERT_NE(owner, MCT_NO_MODULE);
    }
    void TearDown() override {
        VPM_Deinit();
        MCT_UnregisterModule(owner);
        rec.reset();
        for (int s : sessions) MPM_UnregisterSession(s);
        for (int s : audioSessions) MPM_UnregisterAudioSession(s);
        for (int c : caches) mpm_DestroyCache(c);
        MPM_ReleaseMemPoolMedia();
        MCT_Destroy();
    }

    int Open(bool media = true) {
        return media ? VPM_OpenStream(rec->Address(), rec->VtcPort(), "admin", "test-pass")
                     : VPM_OpenChannelStream(rec->Address(), rec->VtcPort(), "admin", "test-pass");
    }

    // Takes the notices that came so far.
    const std::vector<Notice>& Notices() {
        uint8_t p[64];
        uint16_t length = sizeof p, sender = 0;
        while (uint16_t id = MCT_ReceiveMessage(owner, &length, &sender, p)) {
            Notice n{id, 0, 0, 0};
            std::memcpy(&n.code, p, 4);
            std::memcpy(&n.value, p + 4, 4);
            std::memcpy(&n.stream, p + 8, 4);
            notices.push_back(n);
            length = sizeof p;
        }
        return notices;
    }
    bool Noticed(uint16_t id, uint32_t code = ~0u) {
        return Eventually([&] {
            for (const Notice& n : Notices())
                if (n.id == id && (code == ~0u || n.code == code)) return true;
            return false;
        });
    }
    bool StateBecomes(int stream, uint32_t state, std::chrono::milliseconds limit = 5000ms) {
        return Eventually([&] { return VPM_GetStreamState(stream) == state; }, limit);
    }

    // A media cache whose audio this test writes → its writer session.
    int TalkCache(int* cache) {
        *cache = MPM_Create_Media_Cache(48, 1);
        caches.push_back(*cache);
        const int w = MPM_RegisterAudioSession(*cache, 0, 2, 2, 2, 0);
        audioSessions.push_back(w);
        return w;
    }
    static void Say(int writer, uint8_t fill, uint32_t second) {
        AudioBlock* b = nullptr;
        ASSERT_EQ(MPM_GetAudioBuffer(writer, &b), 0);
        b->dataStart = b->data;
        std::memset(b->data, fill, 160);
        b->used = 160;
        b->mediaWord[MPM_BLOCK_WORD_CODEC] = 129;
        b->mediaWord[1] = second;
        b->mediaWord[2] = 0;
        ASSERT_EQ(MPM_RetAudioBuffer(writer, b), 0);
    }

    std::unique_ptr<simrec::SimRecorder> rec;
    uint16_t owner = 0;
    std::vector<Notice> notices;
    std::vector<int> caches, sessions, audioSessions;
};

TEST_F(VpmTest, AMediaStreamCarriesTalkbackAndComesBackAfterADrop) {
    const int s = Open();
    ASSERT_EQ(s, 1);
    ASSERT_EQ(VPM_SetStreamOption(s, owner, 7), 0);
    int cache = 0;
    const int writer = TalkCache(&cache);
    ASSERT_EQ(VPM_ConnectMediaStream(1, s, cache, 129), 0);
    ASSERT_TRUE(StateBecomes(s, VPM_RUNNING));
    for (uint16_t id : {VPM_NOTE_LOGIN, VPM_NOTE_MEDIA_STARTED, VPM_NOTE_RUNNING})
        EXPECT_TRUE(Noticed(id)) << id;
    for (const Notice& n : Notices()) {
        EXPECT_EQ(n.value, 7u);
        EXPECT_EQ(n.stream, uint32_t(s));
    }
    for (uint8_t i = 0; i < 5; ++i) Say(writer, i, 100 + i);
    ASSERT_TRUE(rec->WaitForTalkback(1, 5, 3000ms));
    const auto units = rec->TalkbackUnits(1);
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(units[i].codec, 129u);
        EXPECT_EQ(units[i].seconds, 100 + i);
        EXPECT_EQ(units[i].bytes, std::vector<uint8_t>(160, uint8_t(i)));
    }

    // The recorder drops the session: notified, logged in again and streaming.
    notices.clear();
    rec->DropSessions();
    EXPECT_TRUE(Noticed(VPM_NOTE_LOGIN_LOST));
    ASSERT_TRUE(Noticed(VPM_NOTE_RUNNING));
    ASSERT_TRUE(StateBecomes(s, VPM_RUNNING));
    Say(writer, 9, 200);
    ASSERT_TRUE(rec->WaitForTalkback(1, 6, 3000ms));

    // Disconnected: the stream ends on the recorder, the login stays.
    ASSERT_EQ(VPM_DisconnectMediaStream(s), 0);
    ASSERT_TRUE(StateBecomes(s, VPM_LOGGED_IN));
    EXPECT_TRUE(Eventually([&] { return rec->TalkbackStreams() == 0; }));
    // Closed: logged out and freed.
    notices.clear();
    ASSERT_EQ(VPM_CloseStream(s), 0);
    ASSERT_TRUE(StateBecomes(s, VPM_FREE));
    EXPECT_TRUE(Noticed(VPM_NOTE_LOGIN_LOST, 0));
}

TEST_F(VpmTest, RefusalsAreNotifiedAndRetriedAfterAPause) {
    rec->SetRefuseTalkback(true);
    const int s = Open();
    ASSERT_EQ(VPM_SetStreamOption(s, owner, 3), 0);
    int cache = 0;
    TalkCache(&cache);
    ASSERT_EQ(VPM_ConnectMediaStream(1, s, cache, 129), 0);
    ASSERT_TRUE(Noticed(VPM_NOTE_MEDIA_REFUSED));
    EXPECT_EQ(VPM_GetStreamState(s), VPM_LOGGED_IN);
    // The next start waits about two seconds.
    std::this_thread::sleep_for(500ms);
    auto starts = [&] {
        const auto log = rec->Requests();
        return std::count_if(log.begin(), log.end(), [](const simrec::LoggedRequest& r) {
            return r.kind == simrec::LoggedRequest::Talkback;
        });
    };
    EXPECT_EQ(starts(), 1);
    rec->SetRefuseTalkback(false);
    ASSERT_TRUE(StateBecomes(s, VPM_RUNNING, 6000ms));
    EXPECT_EQ(starts(), 2);

    // A refused login is notified with its status and retried.
    rec->SetRefuseLogins(true);
    const int t = Open();
    ASSERT_EQ(VPM_SetStreamOption(t, owner, 4), 0);
    EXPECT_TRUE(Eventually([&] {
        for (const Notice& n : Notices())
            if (n.id == VPM_NOTE_LOGIN_LOST && n.value == 4 && n.code != 0) return true;
        return false;
    }));
    EXPECT_EQ(VPM_GetStreamState(t), VPM_LOGGED_OUT);
}

TEST_F(VpmTest, AChannelStreamFillsAMediaCacheWithVideo) {
    const int s = Open(false);
    const int cache = MPM_Create_Media_Cache(16, 64);
    caches.push_back(cache);
    const int reader = MPM_RegisterSessionEx(cache, 0, 2, 1, 1, 0);
    sessions.push_back(reader);
    ASSERT_EQ(VPM_ConnectChannelStream(s, 2, cache), 0);
    ASSERT_TRUE(StateBecomes(s, VPM_RUNNING));
    int frames = 0;
    EXPECT_TRUE(Eventually([&] {
        VideoFrameRecord* f = nullptr;
        while (MPM_GetVideoFrame(reader, &f) == 0 && f) {
            frames += f->mediaWord[MPM_FRAME_WORD_CHANNEL] == 2;
            MPM_RetVideoFrame(reader, f);
            f = nullptr;
        }
        return frames >= 3;
    }));
    // Closing takes the stream down: the recorder's stream ends, the id is free.
    ASSERT_EQ(VPM_CloseStream(s), 0);
    ASSERT_TRUE(StateBecomes(s, VPM_FREE));
    EXPECT_TRUE(Eventually([&] { return rec->ActiveStreams() == 0; }));
}

// With no stream the manager's thread sleeps until it is told: an open must
// still start its login at once, and the stop must still end the thread.
TEST_F(VpmTest, AnIdleManagerWakesForAnOpenAndForItsStop) {
    std::this_thread::sleep_for(50ms);  // asleep with nothing to time
    const int s = Open();
    ASSERT_GT(s, 0);
    EXPECT_TRUE(StateBecomes(s, VPM_LOGGED_IN));
    ASSERT_EQ(VPM_CloseStream(s), 0);
    ASSERT_TRUE(StateBecomes(s, VPM_FREE));
    std::this_thread::sleep_for(50ms);  // asleep again
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(VPM_Deinit(), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}

TEST_F(VpmTest, TheTableHands64StreamsOutAndRefusesBadArguments) {
    struct Case {
        const char* what;
        int result;
    } cases[] = {
        {"channel 0", VPM_ConnectChannelStream(1, 0, 5)},
        {"stream 65", VPM_ConnectChannelStream(65, 1, 5)},
        {"stream not open", VPM_ConnectMediaStream(1, 1, 5, 129)},
        {"negative cache", VPM_ConnectMediaStream(1, 1, -1, 129)},
        {"mask 0", VPM_ConnectChannelStreamEx(1, 1, 0, 5)},
        {"close of a stream not open", VPM_CloseStream(1)},
        {"empty host", VPM_OpenStream("", 1, "a", "b")},
    };
    for (const Case& c : cases) EXPECT_EQ(c.result, -1) << c.what;
    EXPECT_EQ(VPM_GetStreamState(65), 0u);

    // Ids go out in order; a freed one comes back only after every other.
    ASSERT_EQ(Open(), 1);
    ASSERT_EQ(Open(), 2);
    ASSERT_EQ(Open(), 3);
    ASSERT_EQ(VPM_CloseStream(2), 0);
    ASSERT_TRUE(StateBecomes(2, VPM_FREE));
    EXPECT_EQ(Open(), 4);
    for (int id = 5; id <= 64; ++id) ASSERT_EQ(Open(), id);
    EXPECT_EQ(Open(), 2);
    EXPECT_EQ(Open(), -1);
    // Left logged in: the last stop logs them out and returns.
}

}  // namespace
