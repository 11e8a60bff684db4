// Write sessions of the manager, fed through a real media cache on a
// stepped clock, their store read back by a player's engine: opening,
// updating and stopping, event periods and their switch back, thinning,
// clock correction, format changes and a failing disk.
#include <gtest/gtest.h>

#include "player/engine/MDBM_Internal.h"
#include "player/engine/MDBM_WriteInternal.h"
#include "tests/player/engine/MdbWriteRig.h"

namespace {

using namespace mdbwrite;
using mdbtest::Env;

// Each test opens write sessions by channel on a rig of its own, feeds frames stamped relative to
// kStartMs, and then checks the answers and notices or the frames read back from the store. The
// session number in an answer is the slot the channel was given, and later requests name the
// channel again, not the slot. The clock moves only when the rig steps it, so the tests reach
// limits of several seconds by setting the time. A request with a `switchBack` second starts an
// event period, which the times of the frames bring to an end, not a message.
TEST(MdbWriteSession, OpenUpdateAndStopByChannel) {
    Env env;
    WriteRig rig(env);
    ASSERT_NE(rig.manager, 0);
    const MdbWriteRequest a = rig.Open(1);
    EXPECT_EQ(a.result, 0);
    EXPECT_EQ(a.session, 0);
    // The first session tells the owner (its sender) the write path.
    const Message path = rig.Wait(MDB_Notify_WritePath);
    EXPECT_EQ(std::string(path.As<MdbPathNotice>().path), rig.path);
    // Slots are given from the lowest free one: channel 1 has 0, so channel 2 gets 1.
    EXPECT_EQ(rig.Open(2).session, 1);
    EXPECT_EQ(rig.Open(1).session, 0) << "a second open of a channel updates its session";
    MdbWriteRequest none = rig.Request(3);
    none.cacheId = -1;
    EXPECT_EQ(rig.Ask(MDB_Req_OpenWrite, none).As<MdbWriteRequest>().result, MDBM_RESULT_FAIL);
    EXPECT_EQ(rig.Open(3).result, MDBM_RESULT_FAIL) << "two sessions only";

    // Stopping a channel without a session is no error: it gets the usual answer with result 0,
    // and only session -1 tells that nothing was stopped.
    const Message unknown = rig.Stop(9);
    EXPECT_EQ(unknown.id, MDB_Ack_StopWrite);
    EXPECT_EQ(unknown.As<MdbWriteRequest>().session, -1);
    EXPECT_EQ(unknown.As<MdbWriteRequest>().result, 0);
    const Message stopped = rig.Stop(1);
    EXPECT_EQ(stopped.id, MDB_Ack_StopWrite);
    EXPECT_EQ(stopped.As<MdbWriteRequest>().session, 0);
    EXPECT_EQ(rig.Open(3).session, 0) << "the slot is free again";
}

TEST(MdbWriteSession, AnEventSessionRecordsToItsSwitchBackAndStops) {
    Env env;
    WriteRig rig(env);
    MdbWriteRequest q = rig.Request(1);
    // Whole seconds are compared: the frames at +2000 and +2500 ms both lie in second +2 and are
    // stored, the one at +3000 ends the period and is not. That leaves 6 of the 8.
    q.switchBack = static_cast<uint32_t>(kStartMs / 1000 + 2);
    ASSERT_EQ(rig.Ask(MDB_Req_OpenWrite, q).As<MdbWriteRequest>().result, 0);
    // Frames every 500 ms; the first later than second +2 ends the period.
    rig.Paced(kStartMs, 500, 8, MEDIA_CODEC_H264);
    const Message back = rig.Wait(MDB_Notify_SwitchBack);
    ASSERT_EQ(back.id, MDB_Notify_SwitchBack);
    // The notice carries the second of the frame that ended the period, not the second that was
    // asked for.
    EXPECT_EQ(back.As<MdbWriteRequest>().switchBack, kStartMs / 1000 + 3);
    EXPECT_EQ(back.As<MdbWriteRequest>().userValue, 77u);
    // Nobody asked for a stop: a session opened for an event ends with its period and tells so
    // with the usual stop answer.
    EXPECT_EQ(rig.Wait(MDB_Ack_StopWrite).As<MdbWriteRequest>().session, 0);
    EXPECT_EQ(WriteRig::Times(rig.Stored(1)), Every(kStartMs, 500, 6));
}

TEST(MdbWriteSession, AStopDuringAnEventPeriodWaitsForTheSwitchBack) {
    Env env;
    WriteRig rig(env);
    ASSERT_EQ(rig.Open(1).result, 0);
    rig.Paced(kStartMs, 500, 2, MEDIA_CODEC_H264);
    // The channel is already recording, so this turns its session 0 into an event session instead
    // of taking a second slot.
    MdbWriteRequest event = rig.Request(1);
    event.switchBack = static_cast<uint32_t>(kStartMs / 1000 + 2);
    ASSERT_EQ(rig.Ask(MDB_Req_OpenWrite, event).As<MdbWriteRequest>().session, 0);
    // The stop is only noted for now; the final answer follows the switch back.
    EXPECT_EQ(rig.Stop(1).id, MDB_Ack_StopWritePending);
    EXPECT_FALSE(rig.Has(MDB_Notify_SwitchBack));
    // These run from +1000 to +3000 ms. The last one is past second +2 and ends the period, so 2 +
    // 4 frames are stored.
    rig.Paced(kStartMs + 1000, 500, 5, MEDIA_CODEC_H264);
    EXPECT_EQ(rig.Wait(MDB_Notify_SwitchBack).id, MDB_Notify_SwitchBack);
    EXPECT_EQ(rig.Wait(MDB_Ack_StopWrite).id, MDB_Ack_StopWrite);
    const auto frames = WriteRig::Times(rig.Stored(1));
    EXPECT_EQ(frames, Every(kStartMs, 500, 6));
}

TEST(MdbWriteSession, MjpegIsThinnedToItsFrameRateAndOtherFormatsAreNot) {
    // At 25 fps the frames are 40 ms apart, and 5 fps asks for 200 ms. The first gap kept is 120
    // ms, each later one 200. H.264 keeps all 25 frames, since its frames between key frames need
    // the ones before them.
    const struct {
        const char* what;
        uint32_t codec;
        uint8_t format;
        uint16_t fps;
        std::vector<int64_t> offsets;  // of the stored frames, from the first
    } cases[] = {
        {"MJPEG 25 fps at 5", MEDIA_CODEC_JPEG, 1, 5, {0, 120, 320, 520, 720, 920}},
        {"H.264 at 5", MEDIA_CODEC_H264, 4, 5,
         [] {
             std::vector<int64_t> v;
             for (int i = 0; i < 25; ++i) v.push_back(40 * i);
             return v;
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Env env;
        WriteRig rig(env);
        MdbWriteRequest q = rig.Request(1, c.format);
        q.fps = c.fps;
        ASSERT_EQ(rig.Ask(MDB_Req_OpenWrite, q).As<MdbWriteRequest>().result, 0);
        rig.Paced(kStartMs, 40, 25, c.codec);
        std::vector<int64_t> got;
        for (int64_t t : WriteRig::Times(rig.Stored(1))) got.push_back(t - kStartMs);
        EXPECT_EQ(got, c.offsets);
    }
}

// The summary's write rate is the pass's average: about half the bytes a
// second of each 5.12 s interval, added to half the last average.
TEST(MdbWriteSession, TheSummaryCarriesTheAverageWriteRate) {
    Env env;
    WriteRig rig(env);
    ASSERT_EQ(rig.Open(1).result, 0);
    rig.Paced(kStartMs, 40, 150, MEDIA_CODEC_H264, 2000);  // 6 s at 50,000 bytes a second
    // One more interval, so the bytes fall in one of the two whichever pass
    // wrote them.
    rig.SetMs(kStartMs + 6000 + 5200);
    rig.Sync();
    const MdbGetInfoRecord info = rig.Ask(MDB_Req_GetInfo, MdbGetInfoRecord{}).As<MdbGetInfoRecord>();
    // The bounds are wide because the split between the intervals is open. All 300,000 bytes in
    // the first give 58,594 a second, halved to 29,297 and halved again to 14,648 by an empty
    // second one; all in the second give 29,297.
    EXPECT_GT(info.writeByteRate, 5'000u);
    EXPECT_LT(info.writeByteRate, 50'000u);
    EXPECT_EQ(info.readByteRate, 0u) << "nothing was read";
}

TEST(MdbWriteSession, FramesFarFromTheClockAreRestampedUnlessTimesAreKept) {
    // The clock stands at +250 ms; frames come 90 s and 30 s ahead of it
    // (in rising stored order).
    const struct {
        bool keep;
        std::vector<int64_t> sent, stored;
    } cases[] = {
        {false, {kStartMs + 90'000, kStartMs + 30'000}, {kStartMs + 250, kStartMs + 30'000}},
        {true, {kStartMs + 30'000, kStartMs + 90'000}, {kStartMs + 30'000, kStartMs + 90'000}},
    };
    // Without `keepTimes` the frame 90 s ahead gets the clock's time, +250 ms, while the one 30 s
    // ahead keeps its own; with it both stay as sent.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keep);
        Env env;
        WriteRig rig(env);
        MdbWriteRequest q = rig.Request(1);
        q.keepTimes = c.keep ? 1 : 0;
        ASSERT_EQ(rig.Ask(MDB_Req_OpenWrite, q).As<MdbWriteRequest>().result, 0);
        // Set off from kStartMs so that a frame stamped with the clock can be told from one
        // stamped with the start.
        rig.SetMs(kStartMs + 250);
        for (int64_t t : c.sent) rig.Video(t, true, MEDIA_CODEC_H264, std::vector<uint8_t>(100, 1));
        rig.Settle();
        EXPECT_EQ(WriteRig::Times(rig.Stored(1)), c.stored);
    }
}

TEST(MdbWriteSession, AFormatChangeReopensTheChannel) {
    Env env;
    WriteRig rig(env);
    ASSERT_EQ(rig.Open(1, 4).result, 0);
    rig.Paced(kStartMs, 100, 3, MEDIA_CODEC_H264);
    // No new request announces the change: the session finds it from the codec of the frames.
    rig.Paced(kStartMs + 300, 100, 3, MEDIA_CODEC_JPEG);
    uint8_t format = 0;
    const auto frames = rig.Stored(1, MDB_MEDIA_VIDEO, &format);
    EXPECT_EQ(WriteRig::Times(frames), Every(kStartMs, 100, 6));
    // Paced fills a frame with its index in the run, so 200 bytes of 2 are the third JPEG frame.
    EXPECT_EQ(frames.back().bytes, std::vector<uint8_t>(200, 2));
}

// Fails every frame write, as a disk that went bad.
uint8_t WriteFailing(MDB*, int, uint32_t, uint32_t, uint8_t, const MDB_BufferNode*) {
    return MDB_RET_WRITE_FAIL;
}

TEST(MdbWriteSession, TheFifthWriteErrorRemovesTheStore) {
    Env env;
    WriteRig rig(env);
    ASSERT_EQ(rig.Open(1).result, 0);
    // Takes the notice of the first path out of the way, so that the wait at the end can only get
    // the later, empty one.
    ASSERT_EQ(rig.Wait(MDB_Notify_WritePath).id, MDB_Notify_WritePath);
    MDBM_SetFrameWriter(MDBM_InstanceOf(rig.manager), WriteFailing);
    // Four failed writes must pass without a notice; the single frame after them is the fifth.
    rig.Paced(kStartMs, 100, 4, MEDIA_CODEC_H264);
    EXPECT_FALSE(rig.Has(MDB_Notify_WriteError));
    rig.Paced(kStartMs + 400, 100, 1, MEDIA_CODEC_H264);
    const Message error = rig.Wait(MDB_Notify_WriteError);
    ASSERT_EQ(error.id, MDB_Notify_WriteError);
    EXPECT_EQ(std::string(error.As<MdbPathNotice>().path), rig.path);
    // No store left: the owner hears of an empty write path.
    EXPECT_EQ(std::string(rig.Wait(MDB_Notify_WritePath).As<MdbPathNotice>().path), "");
}

TEST(MdbWriteSession, WritingIsAnnouncedAndIdleIsToldAfterTenSeconds) {
    Env env;
    WriteRig rig(env);
    ASSERT_EQ(rig.Open(5).result, 0);
    // The last frame is at +200 ms. At +5000 the channel has been quiet for 4.8 s, at +16000 for
    // 15.8 s, on either side of the ten seconds.
    rig.Paced(kStartMs, 100, 3, MEDIA_CODEC_H264);
    const Message started = rig.Wait(MDB_Notify_WriteStarted);
    EXPECT_EQ(started.As<MdbWriteNotice>().channelId, 5);
    EXPECT_EQ(started.As<MdbWriteNotice>().userValue, 77u);
    EXPECT_FALSE(rig.Has(MDB_Notify_WriteStarted)) << "once until idle";
    rig.SetMs(kStartMs + 5'000);
    EXPECT_FALSE(rig.Has(MDB_Notify_WriteIdle));
    rig.SetMs(kStartMs + 16'000);
    rig.Sync();
    EXPECT_EQ(rig.Wait(MDB_Notify_WriteIdle).As<MdbWriteNotice>().channelId, 5);
}

}  // namespace

namespace {

TEST(MdbWriteSession, ParametersChangeByChannel) {
    Env env;
    WriteRig rig(env);
    ASSERT_EQ(rig.Open(1).result, 0);
    rig.Paced(kStartMs, 100, 2, MEDIA_CODEC_H264, 200, 2);
    // The two refused requests come first and also ask for key frames only; the last one is the
    // one that takes effect. The session was opened without `switchBack`, so it has no event
    // period to take event values.
    const struct {
        const char* what;
        uint16_t channel;
        uint8_t eventValues;
        uint8_t result;
    } cases[] = {
        {"no session on the channel", 9, 0, MDBM_RESULT_FAIL},
        {"event values without an event period", 1, 1, MDBM_RESULT_FAIL},
        {"key frames only from now on", 1, 0, MDBM_RESULT_OK},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MdbWriteParamRecord r;
        r.channelId = c.channel;
        r.eventValues = c.eventValues;
        r.keyFramesOnly = 1;
        EXPECT_EQ(rig.Ask(MDB_Req_SetWriteParam, r).As<MdbWriteParamRecord>().result, c.result);
    }
    // Every second frame is a key frame, so of +200 to +500 only +200 and +400 are stored. The
    // frame at +100 stays, as it was fed before the change.
    rig.Paced(kStartMs + 200, 100, 4, MEDIA_CODEC_H264, 200, 2);
    EXPECT_EQ(WriteRig::Times(rig.Stored(1)),
              (std::vector<int64_t>{kStartMs, kStartMs + 100, kStartMs + 200, kStartMs + 400}));
}

}  // namespace
