// Groups of the playback time control over the real manager and real media
// caches, on a clock the test steps: answers to requests, and channels
// delivered in step at the group's speed.
#include "player/engine/PlayTimeCtrl.h"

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
#include "tests/player/engine/MdbFixture.h"
#include "tests/player/engine/MdbTestSupport.h"

namespace {

using namespace std::chrono_literals;

// Channel 1: 10 key frames from 1000.0 s every 100 ms; channel 2 the same
// (or `second` frames) from 1000.5 s.
struct PtcRig {
    // Both recordings and the start index are on disk before the manager opens the store, and the
    // manual clock is installed before the player starts, so that paced playback runs on test time
    // from the beginning.
    explicit PtcRig(const mdbtest::Env& env, uint32_t second = 10) : store(env.Dir("a"), 3, 0, false) {
        store.WriteTree(1, MDB_MEDIA_VIDEO, 4, store.WriteData(mdbfix::Paced(10, 1000, 100, 1, 20)));
        store.WriteTree(2, MDB_MEDIA_VIDEO, 4, store.WriteData(mdbfix::Paced(second, 1000, 100, 1, 20, 500)));
        store.SaveStart();
        rt::SetClock(&clock);
        MDB_PlayerInit();
        MPM_SetTableSizes(16, 64);
        MPM_InitMemPoolMedia(64, 256, 64);
        const uint16_t two = 2;  // a read session per channel
        manager = MDB_Open(env.Path("a").c_str(), 0, false, nullptr, &two, nullptr);
        owner = MCT_RegisterModule(2, 0, 1);
        // The owner must be registered first, because it is the module that receives the notices;
        // 77 comes back in them as notifyValue.
        PlayTimeCtrl_Init(owner, 77);
        // The test reads from the output caches alone; the input caches are merely handed to the
        // control when a channel is registered.
        for (int i = 0; i < 2; ++i) {
            input[i] = MPM_Create_Media_Cache(8, 8);
            output[i] = MPM_Create_Media_Cache(8, 8);
            reader[i] = MPM_RegisterSession(output[i], MP_READER_PRIORITY, MP_READER, 0, 0);
        }
    }
    ~PtcRig() {
        // The control stops first because it works with the manager and the caches. Reader
        // sessions are closed before their caches go. The clock is uninstalled before the body
        // ends, since the member it points to is destroyed right after.
        PlayTimeCtrl_Exit();
        MDB_Close(manager);
        for (int i = 0; i < 2; ++i) {
            MPM_UnregisterSession(reader[i]);
            mpm_DestroyCache(input[i]);
            mpm_DestroyCache(output[i]);
        }
        MCT_UnregisterModule(owner);
        MPM_ReleaseMemPoolMedia();
        MDB_PlayerRelease();
        rt::SetClock(nullptr);
    }
    // The next notice of `id` (others are skipped); result 99 when none came.
    PtcNotice Notice(uint16_t id, uint16_t to = 0) {
        // The deadline uses real time, because the manual clock stands still while the test waits.
        const auto until = std::chrono::steady_clock::now() + 3s;
        while (std::chrono::steady_clock::now() < until) {
            // Polled: the framework's waits run on the test's clock.
            PtcNotice n;
            // Reset on each pass, since the receive call takes the length by pointer and may
            // change it.
            uint16_t sender = 0, length = sizeof n;
            const uint16_t got = MCT_ReceiveMessage(to ? to : owner, &length, &sender, &n);
            if (got == id) return n;
            // Sleeps just when the queue was empty; after a notice with another id the next one is
            // fetched at once.
            if (!got) std::this_thread::sleep_for(1ms);
        }
        PtcNotice none;
        // 99 differs from the 0 and the negative results these tests expect, so a missing notice
        // cannot pass for an answer.
        none.result = 99;
        return none;
    }
    // A group of channels 1 to `channels`, registered, playing at 1x from
    // 1000.0 s; -1 when an answer was not 0.
    int PlayingGroup(int channels) {
        const int group = PlayTimeCtrl_CreateGroup(1);
        for (int i = 0; i < channels; ++i) {
            PlayTimeCtrl_Register(group, manager, static_cast<uint16_t>(i + 1), input[i], output[i]);
            if (Notice(PTC_Ack_Register).result != 0) return -1;
        }
        PlayTimeCtrl_Goto(group, 0, 1000);
        PlayTimeCtrl_Play(group, 1, 1);
        return Notice(PTC_Ack_Play).result == 0 ? group : -1;
    }
    // Frame times (ms) taken from output cache `i` until `count` came or,
    // with count 0, after a short while.
    std::vector<int64_t> Out(int i, std::size_t count) {
        std::vector<int64_t> got;
        const auto until = std::chrono::steady_clock::now() + (count ? 2s : 150ms);
        while (std::chrono::steady_clock::now() < until && (count == 0 || got.size() < count)) {
            VideoFrameRecord* f = nullptr;
            if (MPM_GetVideoFrame(reader[i], &f) != 0 || !f) {
                std::this_thread::sleep_for(2ms);
                continue;
            }
            // The time is copied out before the frame goes back to the session below.
            got.push_back(int64_t{f->mediaWord[MPM_FRAME_WORD_SECONDS]} * 1000 +
                          f->mediaWord[MPM_FRAME_WORD_MILLIS]);
            MPM_RetVideoFrame(reader[i], f);
        }
        return got;
    }
    mdbfix::Store store;
    rt::ManualClock clock;
    uint16_t manager = 0, owner = 0;
    // Index 0 belongs to channel 1 and index 1 to channel 2.
    int input[2] = {}, output[2] = {}, reader[2] = {};
};

TEST(PlayTimeCtrl, AnswersOfAStoppedGroup) {
    mdbtest::Env env;
    PtcRig rig(env);
    const int group = PlayTimeCtrl_CreateGroup(1);
    ASSERT_GE(group, 1024) << "made at once";
    // The return value says that the request was accepted; whether it worked comes later in the
    // notice, here -7.
    EXPECT_EQ(PlayTimeCtrl_Play(group, 1, 1), 0);
    EXPECT_EQ(rig.Notice(PTC_Ack_Play).result, -7) << "no goto, no start time";
    PlayTimeCtrl_Pause(group);
    EXPECT_EQ(rig.Notice(PTC_Ack_Pause).result, -8);
    PlayTimeCtrl_Stop(group);
    EXPECT_EQ(rig.Notice(PTC_Ack_Stop).result, 0);
    // An unknown group is refused by the call itself with -3.
    EXPECT_EQ(PlayTimeCtrl_Play(group + 5000, 1, 1), -3);
    // The return value 0 is the index of the new session in its group, while the result in the
    // notice tells whether the registration worked.
    EXPECT_EQ(PlayTimeCtrl_Register(group, rig.manager, 1, rig.input[0], rig.output[0]), 0);
    const PtcNotice reg = rig.Notice(PTC_Ack_Register);
    EXPECT_EQ(reg.result, 0);
    EXPECT_EQ(reg.notifyValue, 77u);
    PlayTimeCtrl_ReleaseGroup(group);
    // Releasing the group also unregisters the session it still holds, and that answer comes
    // first. Had the order been reversed, this wait would have discarded the release notice.
    EXPECT_EQ(rig.Notice(PTC_Ack_Unregister).result, 0);
    EXPECT_EQ(rig.Notice(PTC_Ack_ReleaseGroup).result, 0);
    EXPECT_EQ(PlayTimeCtrl_CreateGroup(0), group) << "the released record is used again";
}

TEST(PlayTimeCtrl, QueuedPlaysReplaceEachOtherAndCancelPauseAndStop) {
    struct Case {
        const char* what;
        std::vector<uint32_t> before;  // types queued before the play
        std::vector<uint32_t> after;   // what is left, in take order
    };
    // A play cancels a pause or stop waiting directly before it. In the last case a goto stands
    // between, so the stop must survive; a seek while playing relies on that sequence.
    const Case cases[] = {
        {"two plays leave one", {}, {PTC_Request_Play}},
        {"a pause is cancelled", {PTC_Request_Pause}, {PTC_Request_Play}},
        {"a stop is cancelled", {PTC_Request_Stop}, {PTC_Request_Play}},
        {"a stop before a goto stays",
         {PTC_Request_Stop, PTC_Request_Goto},
         {PTC_Request_Stop, PTC_Request_Goto, PTC_Request_Play}},
    };
    for (const Case& c : cases) {
        PtcRequestQueue q;
        for (uint32_t t : c.before) ASSERT_TRUE(q.Queue(PtcRequest{t, {}}));
        // The two plays carry 1 and 2 as their first value, which shows below that the later one
        // replaced the earlier.
        ASSERT_TRUE(q.Queue(PtcRequest{PTC_Request_Play, {1}}));
        ASSERT_TRUE(q.Queue(PtcRequest{PTC_Request_Play, {2}}));
        std::vector<uint32_t> left;
        PtcRequest r;
        while (q.Take(&r)) {
            // Take can yield an entry of type 0, which is no request and is not counted as left.
            if (r.type) left.push_back(r.type);
            if (r.type == PTC_Request_Play) {
                EXPECT_EQ(r.value[0], 2u) << c.what << ": the later play wins";
            }
        }
        EXPECT_EQ(left, c.after) << c.what;
    }
    PtcRequestQueue full;
    // Equal stops are not merged, so they fill the queue to its limit, and a further request is
    // refused with false.
    for (int i = 0; i < PTC_QUEUE_SIZE; ++i) ASSERT_TRUE(full.Queue(PtcRequest{PTC_Request_Stop, {}}));
    EXPECT_FALSE(full.Queue(PtcRequest{PTC_Request_Pause, {}}));
}

TEST(PlayTimeCtrl, ChannelsPlayInStepOnTheGroupClock) {
    mdbtest::Env env;
    PtcRig rig(env);
    const int group = PlayTimeCtrl_CreateGroup(1);
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(PlayTimeCtrl_Register(group, rig.manager, static_cast<uint16_t>(i + 1), rig.input[i],
                                        rig.output[i]),
                  i);
        ASSERT_EQ(rig.Notice(PTC_Ack_Register).result, 0);
    }
    // Both speeds run on the same group and sessions, so a round must leave neither a running play
    // nor unread frames behind.
    for (uint8_t speed : {1, 2}) {
        SCOPED_TRACE(speed);
        PlayTimeCtrl_Goto(group, 0, 1000);
        EXPECT_EQ(rig.Notice(PTC_Ack_Goto).sec, 1000u);
        PlayTimeCtrl_Play(group, speed, 1);
        const PtcNotice play = rig.Notice(PTC_Ack_Play);
        ASSERT_EQ(play.result, 0);
        EXPECT_EQ(play.sec, 1000u);
        EXPECT_EQ(play.speed, speed);
        // Channel 2 begins 0.5 s of media later: 0.5 s / speed of wall time.
        const auto half = std::chrono::milliseconds(500 / speed);
        // Stops at 498 ms for speed 1 and 248 ms for speed 2. Channel 1 has then delivered its
        // frames up to 1000.4 s, while the frames at 1000.5 s are still held back.
        rig.clock.Advance(half - 1ms - 1ms);
        EXPECT_EQ(rig.Out(0, 5),
                  (std::vector<int64_t>{1'000'000, 1'000'100, 1'000'200, 1'000'300, 1'000'400}));
        EXPECT_TRUE(rig.Out(1, 0).empty()) << "not yet";
        // The clock now shows 499 ms, or 249 ms at double speed, and the frames due at 500 or 250
        // ms already come: delivery is expected one millisecond ahead, in both channels at once.
        rig.clock.Advance(1ms);
        EXPECT_EQ(rig.Out(1, 1), (std::vector<int64_t>{1'000'500}));
        EXPECT_EQ(rig.Out(0, 1), (std::vector<int64_t>{1'000'500}));
        PlayTimeCtrl_Stop(group);
        EXPECT_EQ(rig.Notice(PTC_Ack_Stop).result, 0);
        // Read until quiet after the stop, so that frames delivered late do not show up in the
        // next round.
        rig.Out(0, 0);
        rig.Out(1, 0);
    }
}

}  // namespace

namespace {

TEST(PlayTimeCtrl, SingleStepsAndBackward) {
    mdbtest::Env env;
    PtcRig rig(env);
    const int group = PlayTimeCtrl_CreateGroup(1);
    for (int i = 0; i < 2; ++i) {
        PlayTimeCtrl_Register(group, rig.manager, static_cast<uint16_t>(i + 1), rig.input[i], rig.output[i]);
        ASSERT_EQ(rig.Notice(PTC_Ack_Register).result, 0);
    }
    PlayTimeCtrl_Goto(group, 0, 1000);
    for (int step = 0; step < 2; ++step) {
        // Speed 0 is a single step: the clock never moves, yet each play yields one frame per
        // channel. The first gives 1000.0 and 1000.5 s, the second 1000.1 and 1000.6 s, so every
        // channel steps through its own frames.
        PlayTimeCtrl_Play(group, 0, 1);
        ASSERT_EQ(rig.Notice(PTC_Ack_Play).result, 0);
        EXPECT_EQ(rig.Out(0, 0), (std::vector<int64_t>{1'000'000 + 100 * step})) << "one frame each";
        EXPECT_EQ(rig.Out(1, 0), (std::vector<int64_t>{1'000'500 + 100 * step}));
    }
    PlayTimeCtrl_Stop(group);
    ASSERT_EQ(rig.Notice(PTC_Ack_Stop).result, 0);

    // Backward: the latest frames first, channel by channel going back.
    PlayTimeCtrl_Goto(group, 0, 1001);
    // Direction -1 plays back from 1001.0 s. Channel 2 has frames around that time, while channel
    // 1 ends at 1000.9 s, so channel 2 must begin with the later frame.
    PlayTimeCtrl_Play(group, 1, -1);
    ASSERT_EQ(rig.Notice(PTC_Ack_Play).result, 0);
    rig.clock.Advance(std::chrono::milliseconds(400));
    const std::vector<int64_t> one = rig.Out(0, 0), two = rig.Out(1, 0);
    ASSERT_FALSE(one.empty());
    ASSERT_FALSE(two.empty());
    EXPECT_GT(two.front(), one.front()) << "the group starts at the latest first frame";
    // Sorted when read from the back means that the times never rise from front to back.
    for (const auto* v : {&one, &two}) EXPECT_TRUE(std::is_sorted(v->rbegin(), v->rend())) << "times go back";
    // At speed 1 the 400 ms on the clock can cover at most 400 ms of media.
    EXPECT_LE(two.front() - two.back(), 400) << "no faster than the clock";
}

TEST(PlayTimeCtrl, GroupRecordsAreReusedPastTheLiveLimit) {
    // Runs without the rig, as creating and releasing groups needs neither a store nor media
    // caches.
    PlayTimeCtrl_Init(0xFFFF, 0);
    int last = 0;
    for (int i = 0; i < PTC_MAX_GROUPS; ++i) last = PlayTimeCtrl_CreateGroup(0);
    // Numbers are given out in sequence from 1024, so the last one shows that no record was passed
    // over.
    EXPECT_EQ(last, 1024 + PTC_MAX_GROUPS - 1);
    EXPECT_EQ(PlayTimeCtrl_CreateGroup(0), -1) << "every record is live";
    ASSERT_EQ(PlayTimeCtrl_ReleaseGroup(1500), 0);
    int again = -1;
    // The release is accepted at once but carried out later, so the record is polled for, up to
    // 200 times 5 ms. With every other record live, the number that comes back has to be 1500.
    for (int tries = 0; tries < 200 && again < 0; ++tries) {
        std::this_thread::sleep_for(5ms);
        again = PlayTimeCtrl_CreateGroup(0);
    }
    EXPECT_EQ(again, 1500);
    EXPECT_EQ(PlayTimeCtrl_Init(0xFFFF, 0), -1) << "running already";
    PlayTimeCtrl_Exit();
    // A second exit must be harmless, and creating a group afterwards fails instead of starting
    // the control again.
    PlayTimeCtrl_Exit();
    EXPECT_EQ(PlayTimeCtrl_CreateGroup(0), -1) << "stopped";
}

}  // namespace

namespace {

TEST(PlayTimeCtrl, ASessionRegisteredWhilePlayingJoinsFromTheLastFrame) {
    mdbtest::Env env;
    PtcRig rig(env);
    const int group = rig.PlayingGroup(1);
    ASSERT_GE(group, 0);
    rig.clock.Advance(std::chrono::milliseconds(200));
    EXPECT_EQ(rig.Out(0, 3), (std::vector<int64_t>{1'000'000, 1'000'100, 1'000'200}));

    // The return value 1 is the second session of the group.
    EXPECT_EQ(PlayTimeCtrl_Register(group, rig.manager, 2, rig.input[1], rig.output[1]), 1);
    EXPECT_EQ(rig.Notice(PTC_Ack_Register).result, 0);
    // Nobody asked for this play: joining a playing group restarts it and sends a play notice of
    // its own. It starts at 1000.2 s, the last frame delivered, not at the original goto time.
    const PtcNotice play = rig.Notice(PTC_Ack_Play);
    EXPECT_EQ(play.result, 0);
    EXPECT_EQ(int64_t{play.sec} * 1000 + play.msec, 1'000'200) << "restarted where it was";
    EXPECT_EQ(play.speed, 1);
    // 300 ms from the restart at 1000.2 s reach 1000.5 s, where channel 2 has its first frame.
    rig.clock.Advance(std::chrono::milliseconds(300));
    EXPECT_EQ(rig.Out(1, 1), (std::vector<int64_t>{1'000'500}));
    const std::vector<int64_t> one = rig.Out(0, 0);
    ASSERT_FALSE(one.empty());
    // The restart delivers the frame at 1000.2 s a second time, although it was already taken
    // above.
    EXPECT_EQ(one.front(), 1'000'200);
    EXPECT_EQ(one.back(), 1'000'500);
}

}  // namespace

namespace {

// The times of `count` frames 100 ms apart, matching the spacing of the recordings in the rig.
std::vector<int64_t> PtcPaced(int64_t from, int count) {
    std::vector<int64_t> v;
    for (int i = 0; i < count; ++i) v.push_back(from + 100 * i);
    return v;
}

TEST(PlayTimeCtrl, AGotoWhilePlayingWaitsForTheNextPlay) {
    mdbtest::Env env;
    PtcRig rig(env);
    const int group = rig.PlayingGroup(1);
    ASSERT_GE(group, 0);
    rig.clock.Advance(100ms);
    EXPECT_EQ(rig.Out(0, 2), PtcPaced(1'000'000, 2));

    // The goto is answered with the new time, 1000.7 s, but merely stored: the next frame is still
    // 1000.2 s.
    PlayTimeCtrl_Goto(group, 700, 1000);
    const PtcNotice go = rig.Notice(PTC_Ack_Goto);
    EXPECT_EQ(int64_t{go.sec} * 1000 + go.msec, 1'000'700);
    rig.clock.Advance(100ms);
    EXPECT_EQ(rig.Out(0, 1), PtcPaced(1'000'200, 1)) << "the play goes on where it was";

    // The player's seek: stop, goto, play; the stop stays queued.
    PlayTimeCtrl_Stop(group);
    PlayTimeCtrl_Goto(group, 700, 1000);
    PlayTimeCtrl_Play(group, 1, 1);
    // Waiting for the stop first also proves its place, since a play notice that came earlier
    // would be skipped here and missed below.
    EXPECT_EQ(rig.Notice(PTC_Ack_Stop).result, 0);
    const PtcNotice play = rig.Notice(PTC_Ack_Play);
    ASSERT_EQ(play.result, 0);
    EXPECT_EQ(int64_t{play.sec} * 1000 + play.msec, 1'000'700);
    rig.clock.Advance(100ms);
    // The restart delivers 1000.7 s at once, and 100 ms of clock add 1000.8 s.
    const std::vector<int64_t> after = rig.Out(0, 2);
    EXPECT_EQ(after, PtcPaced(1'000'700, 2));
}

TEST(PlayTimeCtrl, AChannelThatRanOutIsSkippedAfterASecondAndTheOthersGoOn) {
    mdbtest::Env env;
    PtcRig rig(env, 3);  // channel 2: 1000.5 to 1000.7
    ASSERT_GE(rig.PlayingGroup(2), 0);
    rig.clock.Advance(900ms);
    EXPECT_EQ(rig.Out(1, 3), PtcPaced(1'000'500, 3));
    // By the clock channel 1 could be at 1000.9 s, but channel 2 ended at 1000.7 s, so channel 1
    // is held at the same time: eight frames from 1000.0 s.
    EXPECT_EQ(rig.Out(0, 8), PtcPaced(1'000'000, 8));
    EXPECT_TRUE(rig.Out(0, 0).empty()) << "the group waits for its slowest channel";
    // 999 ms of waiting are not enough; the 2 ms that follow bring it to 1001 ms, and channel 2 is
    // left out. Both held frames are overdue by then and come together.
    rig.clock.Advance(999ms);
    EXPECT_TRUE(rig.Out(0, 0).empty()) << "for a second";
    rig.clock.Advance(2ms);
    EXPECT_EQ(rig.Out(0, 2), PtcPaced(1'000'800, 2)) << "then without it";
}

TEST(PlayTimeCtrl, AnUnpacedGroupDeliversAtOnceUpToItsStopTime) {
    mdbtest::Env env;
    PtcRig rig(env);
    const uint16_t backup = MCT_RegisterModule(2, 0, 1);
    const int group = PlayTimeCtrl_CreateGroup(1);
    // Set before the registration, so that its answer already goes to the other module, with 5 in
    // place of the 77 given at the start.
    EXPECT_EQ(PlayTimeCtrl_SetNotify(group, backup, 5), 0);
    EXPECT_EQ(PlayTimeCtrl_SetUnpaced(group + 5000), -3);
    PlayTimeCtrl_Register(group, rig.manager, 1, rig.input[0], rig.output[0]);
    EXPECT_EQ(rig.Notice(PTC_Ack_Register, backup).notifyValue, 5u);
    ASSERT_EQ(PlayTimeCtrl_SetUnpaced(group), 0);
    // The stop time itself is excluded: up to 1000.5 s there are five frames, 1000.0 to 1000.4 s.
    PlayTimeCtrl_SetStopTime(group, 500, 1000);
    PlayTimeCtrl_Goto(group, 0, 1000);
    PlayTimeCtrl_Play(group, 1, 1);
    EXPECT_EQ(rig.Notice(PTC_Ack_Play, backup).result, 0);
    EXPECT_EQ(rig.Out(0, 5), PtcPaced(1'000'000, 5)) << "the clock never moved";
    EXPECT_EQ(rig.Notice(PTC_Ack_ReachEnd, backup).result, 0);
    EXPECT_TRUE(rig.Out(0, 0).empty()) << "nothing at or past the stop time";
    uint32_t msec = 0, sec = 0;
    ASSERT_EQ(PlayTimeCtrl_GetPosition(group, &msec, &sec), 0);
    // The position stays on the last frame delivered, not on the stop time, and the group has gone
    // to the stopped state without a stop request.
    EXPECT_EQ(int64_t{sec} * 1000 + msec, 1'000'400);
    EXPECT_EQ(PlayTimeCtrl_GetState(group), PTC_GroupState_Stop);
    // The rig unregisters just its own owner, so this module is left to the test.
    MCT_UnregisterModule(backup);
}

}  // namespace
