// Pre-record stores: the memory buffer's ring on its own, and write
// sessions that hold frames back in it or in preview files until an event
// period, recording switched on, or a stop writes them out.
#include <gtest/gtest.h>

#include <mutex>

#include "player/engine/MDBM_Internal.h"
#include "player/engine/MDBM_WriteInternal.h"
#include "player/engine/PreRecordBuffer.h"
#include "tests/player/engine/MdbWriteRig.h"

namespace {

using namespace mdbwrite;
using mdbtest::Env;

bool PreAppendBytes(PreRecordBuffer& b, int row, uint32_t sec, uint32_t length,
                    std::vector<int32_t>* evicted) {
    std::vector<uint8_t> bytes(length, static_cast<uint8_t>(sec));
    const MDB_BufferNode node{bytes.data(), length, nullptr};
    return b.Append(row, 4, 1, {0, sec}, &node, length, [&](int32_t offset) {
        evicted->push_back(static_cast<int32_t>(b.Header(offset).sec));
        b.Consume(static_cast<int>(b.Header(offset).row));
    });
}

TEST(PreRecordRing, EntriesWrapAndTheOldestGoFirst) {
    PreRecordBuffer ring(1 << 20, 2);
    std::vector<int32_t> evicted;
    EXPECT_FALSE(PreAppendBytes(ring, 0, 1, 2 << 20, &evicted)) << "a frame larger than the ring";

    // Entries of 200 KiB + header: five fit; rows 0 and 2 (video and audio of session 0).
    PreRecordBuffer small(1 << 20, 2);
    for (uint32_t sec = 1; sec <= 5; ++sec)
        ASSERT_TRUE(PreAppendBytes(small, sec % 2 ? 0 : 2, sec, 200 << 10, &evicted));
    EXPECT_TRUE(evicted.empty());
    // The oldest goes (a drained one is passed over), then writing wraps to
    // the room before the new oldest.
    small.Consume(2);  // second 2
    ASSERT_TRUE(PreAppendBytes(small, 0, 6, 300 << 10, &evicted));
    EXPECT_EQ(evicted, (std::vector<int32_t>{1}));
    EXPECT_EQ(small.Header(small.RowFirst(0)).sec, 3u);
    EXPECT_EQ(small.Data(small.RowFirst(0))[0], 3);
    ASSERT_TRUE(PreAppendBytes(small, 0, 7, 300 << 10, &evicted));
    EXPECT_EQ(evicted, (std::vector<int32_t>{1, 3}));
    EXPECT_EQ(small.Header(small.RowFirst(0)).sec, 5u);

    // A mark set on an empty row rides on its next entry.
    small.SetMark(1, -42);
    ASSERT_TRUE(PreAppendBytes(small, 1, 7, 10, &evicted));
    EXPECT_EQ(small.Header(small.RowFirst(1)).mark, -42);
    EXPECT_EQ(small.HeldMark(1), 0);
}

// The session's state as the manager's thread has it.
template <class F>
auto Inside(WriteRig& rig, F f) {
    MdbmInstance* m = MDBM_InstanceOf(rig.manager);
    std::lock_guard lock(m->engineLock);
    return f(m->writeSide->sessions[0], *m->writeSide);
}

MdbWriteRequest PreRequest(WriteRig& rig, uint32_t preRecordMs, bool recordingOff) {
    MdbWriteRequest q = rig.Request(1);
    q.preRecordMs = preRecordMs;
    q.recordingOff = recordingOff ? 1 : 0;
    return q;
}

TEST(MdbPreRecord, AnEventPeriodWritesTheFramesStillHeldAtOnce) {
    Env env;
    WriteRig rig(env, {2, 4});
    ASSERT_EQ(rig.Ask(MDB_Req_OpenWrite, PreRequest(rig, 5000, true)).As<MdbWriteRequest>().result, 0);
    // One frame a second: those older than 5 s are dropped, recording being off.
    rig.Paced(kStartMs, 1000, 10, MEDIA_CODEC_H264);
    EXPECT_TRUE(
        Inside(rig, [](MdbmWriteSession& s, MdbmWriteSide&) { return s.videoMode == MDBM_STORE_BUFFER; }));
    MdbWriteRequest event = PreRequest(rig, 5000, true);
    event.switchBack = static_cast<uint32_t>(kStartMs / 1000 + 12);
    ASSERT_EQ(rig.Ask(MDB_Req_OpenWrite, event).As<MdbWriteRequest>().session, 0);
    rig.Paced(kStartMs + 10'000, 1000, 5, MEDIA_CODEC_H264);
    EXPECT_EQ(rig.Wait(MDB_Notify_SwitchBack).As<MdbWriteRequest>().switchBack, kStartMs / 1000 + 13);
    EXPECT_FALSE(rig.Has(MDB_Ack_StopWrite)) << "the session goes on with its own settings";
    EXPECT_EQ(WriteRig::Times(rig.Stored(1)), Every(kStartMs + 5000, 1000, 8));
}

TEST(MdbPreRecord, SwitchingOnWritesFromTheMarksSecondAndAStopDrainsFirst) {
    Env env;
    WriteRig rig(env, {2, 4});
    ASSERT_EQ(rig.Ask(MDB_Req_OpenWrite, PreRequest(rig, 5000, true)).As<MdbWriteRequest>().result, 0);
    rig.Paced(kStartMs, 1000, 10, MEDIA_CODEC_H264);
    ASSERT_EQ(rig.Ask(MDB_Req_OpenWrite, PreRequest(rig, 5000, false)).As<MdbWriteRequest>().session, 0);
    rig.Paced(kStartMs + 10'000, 1000, 6, MEDIA_CODEC_H264);
    // Seconds 9 .. 10 are due and written; 11 .. 15 still held.
    const Message stop = rig.Stop(1);
    EXPECT_EQ(stop.id, MDB_Ack_StopWritePending);
    EXPECT_EQ(rig.Wait(MDB_Ack_StopWrite).As<MdbWriteRequest>().channelId, 1);
    EXPECT_EQ(WriteRig::Times(rig.Stored(1)), Every(kStartMs + 9000, 1000, 7));
}

TEST(MdbPreRecord, ALongerTimeEmptiesTheBufferThenUsesPreviewFiles) {
    Env env;
    WriteRig rig(env, {2, 4});
    ASSERT_EQ(rig.Ask(MDB_Req_OpenWrite, PreRequest(rig, 5000, false)).As<MdbWriteRequest>().result, 0);
    rig.Paced(kStartMs, 1000, 3, MEDIA_CODEC_H264);
    ASSERT_EQ(rig.Ask(MDB_Req_OpenWrite, PreRequest(rig, 20000, false)).As<MdbWriteRequest>().session, 0);
    rig.Settle();
    // The buffer no longer matches the time: written out without waiting.
    rig.Paced(kStartMs + 3000, 1000, 3, MEDIA_CODEC_H264);
    EXPECT_TRUE(Inside(rig, [](MdbmWriteSession& s, MdbmWriteSide& w) {
        return s.videoMode == MDBM_STORE_PREVIEW && w.buffer->RowEmpty(0) &&
               w.prf->rows[static_cast<std::size_t>(s.prfVideo)].Count() == 3;
    }));
    // Closing keeps the preview frames of a recording session in prev files.
    EXPECT_EQ(WriteRig::Times(rig.Stored(1)), Every(kStartMs, 1000, 3));
    EXPECT_TRUE(std::filesystem::exists(rig.path + "prfmodule"));
    EXPECT_TRUE(std::filesystem::exists(rig.path + "prev_ 1_ 1"));
}

TEST(MdbPreRecord, PreviewFramesOfARecordingSessionAreWrittenWhenDue) {
    Env env;
    WriteRig rig(env, {2, 0});
    ASSERT_EQ(rig.Ask(MDB_Req_OpenWrite, PreRequest(rig, 12000, false)).As<MdbWriteRequest>().result, 0);
    rig.Paced(kStartMs, 1000, 16, MEDIA_CODEC_H264);
    // Due at +12 s: seconds 0 .. 3 are in the database, 4 .. 15 in the ring.
    EXPECT_EQ(Inside(rig,
                     [](MdbmWriteSession& s, MdbmWriteSide& w) {
                         return w.prf->rows[static_cast<std::size_t>(s.prfVideo)].Count();
                     }),
              12u);
    // What is recorded reaches into the ring.
    MdbChannelTimeRecord range;
    range.channelId = 1;
    range = rig.Ask(MDB_Req_GetChannelTime, range).As<MdbChannelTimeRecord>();
    EXPECT_EQ(range.first.sec, kStartMs / 1000);
    EXPECT_EQ(range.last.sec, kStartMs / 1000 + 15);
    const Message stop = rig.Stop(1);
    EXPECT_EQ(stop.id, MDB_Ack_StopWritePending);
    EXPECT_EQ(rig.Wait(MDB_Ack_StopWrite).id, MDB_Ack_StopWrite);
    EXPECT_EQ(WriteRig::Times(rig.Stored(1)), Every(kStartMs, 1000, 16));
}

}  // namespace

namespace {

// Video frame times (ms) a reader's cache holds now.
void PreFollow(int reader, std::vector<int64_t>* times) {
    std::vector<StoredFrame> frames;
    TakeFrames(reader, &frames, nullptr);
    for (const auto& f : frames) times->push_back(f.ms);
}

TEST(MdbPreRecord, AReaderFollowsARecordingBetweenItsPreviewRingAndTheDatabase) {
    // Frames stay 12 s in the ring. A reader opened at 2 s finds the ring
    // alone; one opened at 15 s reads seconds 0 .. 3 from the database,
    // then the ring.
    for (const int openAfter : {3, 16}) {
        SCOPED_TRACE(openAfter);
        Env env;
        WriteRig rig(env, {2, 0});
        ASSERT_EQ(rig.Ask(MDB_Req_OpenWrite, PreRequest(rig, 12000, false)).As<MdbWriteRequest>().result, 0);
        rig.Paced(kStartMs, 1000, openAfter, MEDIA_CODEC_H264);
        const int cache = MPM_Create_Media_Cache(32, 32);
        const int reader = MPM_RegisterSession(cache, MP_READER_PRIORITY, MP_READER, 0, 0);
        MdbReadRequest q = ReadFromStart(cache);
        const MdbReadRequest opened = rig.Ask(MDB_Req_ReadData, q).As<MdbReadRequest>();
        ASSERT_EQ(opened.result, 0);
        EXPECT_EQ(opened.start.sec, kStartMs / 1000);
        EXPECT_EQ(opened.videoFormat, 4u << 8);
        std::vector<int64_t> got;
        rig.whileSettling = [&] { PreFollow(reader, &got); };
        for (int i = openAfter; i < 30; ++i) {
            rig.Paced(kStartMs + i * 1000, 1000, 1, MEDIA_CODEC_H264);
            PreFollow(reader, &got);
        }
        // The stop writes the ring out; the reader ends in the database.
        EXPECT_EQ(rig.Stop(1).id, MDB_Ack_StopWritePending);
        EXPECT_EQ(rig.Wait(MDB_Ack_StopWrite).id, MDB_Ack_StopWrite);
        const auto until = std::chrono::steady_clock::now() + 5s;
        while (got.size() < 30 && std::chrono::steady_clock::now() < until) {
            rig.SetMs(rig.NowMs() + 200);
            rig.Sync();
            PreFollow(reader, &got);
        }
        EXPECT_EQ(got, Every(kStartMs, 1000, 30));
        rig.Close();
        MPM_UnregisterSession(reader);
        mpm_DestroyCache(cache);
    }
}

}  // namespace

namespace {

// The data check finds frames that are still in the preview ring, not only
// those already in the database: seconds 0 .. 3 are written, 4 .. 15 held.
TEST(MdbPreRecord, TheDataCheckFindsFramesStillInThePreviewRing) {
    Env env;
    WriteRig rig(env, {2, 0});
    ASSERT_EQ(rig.Ask(MDB_Req_OpenWrite, PreRequest(rig, 12000, false)).As<MdbWriteRequest>().result, 0);
    rig.Paced(kStartMs, 1000, 16, MEDIA_CODEC_H264);
    const uint32_t start = kStartMs / 1000;
    const struct {
        uint32_t from, to;
        uint16_t segments;
        uint32_t found;
    } cases[] = {{start, start + 16, 16, start},         // both stores
                 {start + 8, start + 16, 8, start + 8},  // the ring alone
                 {start + 20, start + 30, 5, 0}};        // neither
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from - start);
        std::vector<uint8_t> map(c.segments, 9);
        MdbCheckDataRequest q;
        q.map = map.data();
        q.start = {0, c.from};
        q.end = {0, c.to};
        q.channelId = 1;
        q.segments = c.segments;
        const MdbCheckDataRequest r = rig.Ask(MDB_Req_CheckData, q).As<MdbCheckDataRequest>();
        EXPECT_EQ(r.found.sec, c.found);
        EXPECT_EQ(map, std::vector<uint8_t>(c.segments, c.found ? 1 : 0));
    }
    rig.Stop(1);
    rig.Wait(MDB_Ack_StopWrite);
}

}  // namespace
