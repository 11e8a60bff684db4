// A copied media database played as the player plays it, without a window:
// opened read-only by the manager layer, its two channels (H.264 with G.711
// audio, MJPEG) registered in one group of the playback time control, and
// the frames taken from the group's output caches while the test steps the
// clock: in time order and on the clock at every speed either way, key
// frames only when fast, nothing while paused, one frame a step, the audio
// only at 1x forward, and the folder unchanged afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "core/MCT.h"
#include "core/MP.h"
#include "core/MPM.h"
#include "core/MediaWords.h"
#include "platform/rt/Clock.h"
#include "player/engine/MDBM.h"
#include "player/engine/PlayTimeCtrl.h"
#include "tests/player/engine/MdbFixture.h"
#include "tests/player/engine/MdbTestSupport.h"

namespace {

using namespace std::chrono_literals;

constexpr int64_t kPlayFrom = 2'000'000;  // ms: both channels begin here
constexpr int kPlayChannels = 2;

struct PlayFrame {
    int64_t ms;
    bool key;
};

// Channel 1: 8 s of H.264 at 25 frames a second, a key frame every 25, and
// G.711 (mu-law) audio in 40-ms blocks; channel 2: 8 s of MJPEG at 10.
struct PlaybackStore {
    explicit PlaybackStore(const mdbtest::Env& env) : store(env.Dir("db"), 3, 0, false) {
        store.WriteTree(1, MDB_MEDIA_VIDEO, 4, store.WriteData(mdbfix::Paced(200, 2000, 40, 25, 900)));
        store.WriteTree(1, MDB_MEDIA_AUDIO, 129, store.WriteData(mdbfix::Paced(200, 2000, 40, 1, 320)));
        store.WriteTree(2, MDB_MEDIA_VIDEO, 1, store.WriteData(mdbfix::Paced(80, 2000, 100, 1, 4000)));
        store.SaveStart("IDXSTART", true);
    }
    mdbfix::Store store;
};

struct PlaybackRig {
    explicit PlaybackRig(const mdbtest::Env& env) : stores(env), before(mdbfix::Take(env.Dir("db"))) {
        rt::SetClock(&clock);
        MDB_PlayerInit();
        MPM_SetTableSizes(16, 64);
        MPM_InitMemPoolMedia(256, 512, 128);
        const uint16_t reads = kPlayChannels;
        manager = MDB_Open(env.Path("db").c_str(), 0, false, nullptr, &reads, nullptr);
        owner = MCT_RegisterModule(2, 0, 1);
        PlayTimeCtrl_Init(owner, 0);
        group = PlayTimeCtrl_CreateGroup(1);
        for (int i = 0; i < kPlayChannels; ++i) {
            input[i] = MPM_Create_Media_Cache(16, 16);
            output[i] = MPM_Create_Media_Cache(16, 16);
            reader[i] = MPM_RegisterSession(output[i], MP_READER_PRIORITY, MP_READER, 0, 0);
            PlayTimeCtrl_Register(group, manager, static_cast<uint16_t>(i + 1), input[i], output[i]);
        }
    }
    ~PlaybackRig() {
        PlayTimeCtrl_Exit();
        MDB_Close(manager);
        for (int i = 0; i < kPlayChannels; ++i) {
            MPM_UnregisterSession(reader[i]);
            mpm_DestroyCache(input[i]);
            mpm_DestroyCache(output[i]);
        }
        MCT_UnregisterModule(owner);
        MPM_ReleaseMemPoolMedia();
        MDB_PlayerRelease();
        rt::SetClock(nullptr);
    }
    // The result of the next notice of `id` (99 when none came).
    int Notice(uint16_t id, PtcNotice* out = nullptr) {
        const auto until = std::chrono::steady_clock::now() + 3s;
        while (std::chrono::steady_clock::now() < until) {
            // Polled: the framework's waits run on the test's clock.
            PtcNotice n;
            uint16_t sender = 0, length = sizeof n;
            const uint16_t got = MCT_ReceiveMessage(owner, &length, &sender, &n);
            if (got == id) {
                if (out) *out = n;
                return n.result;
            }
            if (!got) std::this_thread::sleep_for(1ms);
        }
        return 99;
    }
    // Everything in the output caches now (after the group had a moment).
    void Take(std::vector<PlayFrame>* video, std::vector<int64_t>* audio) {
        std::this_thread::sleep_for(30ms);
        for (int i = 0; i < kPlayChannels; ++i) {
            VideoFrameRecord* f = nullptr;
            while (MPM_GetVideoFrame(reader[i], &f) == 0 && f) {
                video[i].push_back({int64_t{f->mediaWord[MPM_FRAME_WORD_SECONDS]} * 1000 +
                                        f->mediaWord[MPM_FRAME_WORD_MILLIS],
                                    f->frameType == MPM_KEY_FRAME});
                MPM_RetVideoFrame(reader[i], f);
            }
            AudioBlock* b = nullptr;
            while (MPM_GetAudioBuffer(reader[i], &b) == 0 && b) {
                audio[i].push_back(int64_t{b->mediaWord[MDBM_AUDIO_WORD_SECONDS]} * 1000 +
                                   b->mediaWord[MDBM_AUDIO_WORD_MILLIS]);
                MPM_RetAudioBuffer(reader[i], b);
            }
        }
    }
    // Steps the clock `steps` times by `step`, taking what comes out; every
    // frame must be due by the clock when it is there: at most (elapsed +
    // 1 ms) x speed of media from the group's first frame (the earliest
    // going forward, the latest going backward).
    void Run(int speed, int direction, int steps, std::chrono::milliseconds step,
             std::vector<PlayFrame>* video, std::vector<int64_t>* audio) {
        int64_t elapsed = 0, start = -1;
        std::vector<PlayFrame> got[kPlayChannels];
        Take(got, audio);  // what is due at once
        for (int n = 0; n <= steps; ++n) {
            if (n) {
                clock.Advance(step);
                elapsed += step.count();
                Take(got, audio);
            }
            for (int i = 0; i < kPlayChannels; ++i)
                for (const PlayFrame& f : got[i])
                    if (start < 0 || (direction > 0 ? f.ms < start : f.ms > start)) start = f.ms;
            for (int i = 0; i < kPlayChannels; ++i) {
                for (const PlayFrame& f : got[i]) {
                    const int64_t media = direction > 0 ? f.ms - start : start - f.ms;
                    EXPECT_LE(media, (elapsed + 1) * std::max(speed, 1)) << "ahead of the clock: " << f.ms;
                    video[i].push_back(f);
                }
                got[i].clear();
            }
        }
    }
    void Seek(int64_t at, uint8_t speed, int8_t direction) {
        PlayTimeCtrl_Stop(group);
        PlayTimeCtrl_Goto(group, static_cast<uint32_t>(at % 1000), static_cast<uint32_t>(at / 1000));
        PlayTimeCtrl_Play(group, speed, direction);
    }
    PlaybackStore stores;
    mdbfix::Snapshot before;
    rt::ManualClock clock;
    uint16_t manager = 0, owner = 0;
    int group = -1;
    int input[kPlayChannels] = {}, output[kPlayChannels] = {}, reader[kPlayChannels] = {};
};

bool InOrder(const std::vector<PlayFrame>& v, int direction) {
    return std::is_sorted(v.begin(), v.end(), [direction](const PlayFrame& a, const PlayFrame& b) {
        return direction > 0 ? a.ms < b.ms : a.ms > b.ms;
    });
}

TEST(MdbPlayback, ADatabasePlaysInStepAtEverySpeedEitherWay) {
    mdbtest::Env env;
    PlaybackRig rig(env);
    ASSERT_NE(rig.manager, 0);
    for (int i = 0; i < kPlayChannels; ++i) ASSERT_EQ(rig.Notice(PTC_Ack_Register), 0);
    EXPECT_EQ(MDB_IsProtected(rig.manager), 0);

    struct Case {
        const char* what;
        int64_t from;
        uint8_t speed;
        int8_t direction;
        int steps;
        std::chrono::milliseconds step;
        int64_t firstOne, lastOne;  // channel 1's first and last frame
        bool keysOnly, audio;
    };
    const Case cases[] = {
        {"1x forward", kPlayFrom, 1, 1, 25, 40ms, 2'000'000, 2'001'000, false, true},
        {"2x forward", kPlayFrom, 2, 1, 20, 100ms, 2'000'000, 2'004'000, true, false},
        {"8x forward", kPlayFrom, 8, 1, 10, 100ms, 2'000'000, 2'007'000, true, false},
        // Backward the engine goes from key frame to key frame, from the one
        // before the time; channel 2's 2003.9 is the latest first frame.
        {"1x backward", 2'004'000, 1, -1, 50, 40ms, 2'003'000, 2'002'000, true, false},
        {"after a goto", 2'006'000, 1, 1, 10, 40ms, 2'006'000, 2'006'400, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rig.Seek(c.from, c.speed, c.direction);
        PtcNotice play;
        ASSERT_EQ(rig.Notice(PTC_Ack_Play, &play), 0);
        std::vector<PlayFrame> video[kPlayChannels];
        std::vector<int64_t> audio[kPlayChannels];
        EXPECT_EQ(int64_t{play.sec} * 1000 + play.msec, c.from) << "the start time";
        rig.Run(c.speed, c.direction, c.steps, c.step, video, audio);
        for (int i = 0; i < kPlayChannels; ++i) {
            ASSERT_FALSE(video[i].empty()) << "channel " << i + 1;
            EXPECT_TRUE(InOrder(video[i], c.direction)) << "channel " << i + 1;
        }
        EXPECT_EQ(video[0].front().ms, c.firstOne);
        EXPECT_EQ(video[0].back().ms, c.lastOne);
        if (c.keysOnly)
            EXPECT_TRUE(
                std::all_of(video[0].begin(), video[0].end(), [](const PlayFrame& f) { return f.key; }));
        else
            EXPECT_GT(
                std::count_if(video[0].begin(), video[0].end(), [](const PlayFrame& f) { return !f.key; }),
                0);
        if (c.audio) {
            ASSERT_FALSE(audio[0].empty());
            EXPECT_TRUE(std::is_sorted(audio[0].begin(), audio[0].end()));
            EXPECT_GE(audio[0].front(), c.firstOne) << "nothing from before the start";
            EXPECT_LE(audio[0].back(), c.lastOne + 40) << "nothing ahead of the clock";
        } else {
            EXPECT_TRUE(audio[0].empty()) << "audio at 1x forward only";
        }
        EXPECT_TRUE(audio[1].empty()) << "channel 2 has none";
    }

    // Paused: nothing comes however the clock moves; a play goes on from
    // where it was, a step gives one frame a channel.
    PlayTimeCtrl_Pause(rig.group);
    ASSERT_EQ(rig.Notice(PTC_Ack_Pause), 0);
    std::vector<PlayFrame> video[kPlayChannels];
    std::vector<int64_t> audio[kPlayChannels];
    rig.clock.Advance(2s);
    rig.Take(video, audio);
    EXPECT_TRUE(video[0].empty() && video[1].empty()) << "paused";
    PlayTimeCtrl_Play(rig.group, 1, 1);
    ASSERT_EQ(rig.Notice(PTC_Ack_Play), 0);
    rig.clock.Advance(40ms);
    rig.Take(video, audio);
    ASSERT_FALSE(video[0].empty());
    EXPECT_EQ(video[0].front().ms, 2'006'440) << "on from the last frame";

    rig.Seek(2'007'000, 0, 1);
    ASSERT_EQ(rig.Notice(PTC_Ack_Play), 0);
    for (int step = 0; step < 2; ++step) {
        if (step) {
            PlayTimeCtrl_Play(rig.group, 0, 1);
            ASSERT_EQ(rig.Notice(PTC_Ack_Play), 0);
        }
        std::vector<PlayFrame> one[kPlayChannels];
        rig.clock.Advance(1s);
        rig.Take(one, audio);
        ASSERT_EQ(one[0].size(), 1u);
        ASSERT_EQ(one[1].size(), 1u);
        EXPECT_EQ(one[0][0].ms, 2'007'000 + 40 * step);
        EXPECT_EQ(one[1][0].ms, 2'007'000 + 100 * step);
    }
    PlayTimeCtrl_Stop(rig.group);
    ASSERT_EQ(rig.Notice(PTC_Ack_Stop), 0);
    PlayTimeCtrl_ReleaseGroup(rig.group);
    ASSERT_EQ(rig.Notice(PTC_Ack_ReleaseGroup), 0);
    MDB_Close(rig.manager);
    rig.manager = 0;
    EXPECT_TRUE(mdbfix::Take(env.Dir("db")) == rig.before) << "the folder is unchanged";
}

}  // namespace
