/*
 * Drives the pool of audio blocks, video blocks and frame records through the media caches that
 * sessions share. The usual path is to create a cache, register a writer and a reader, take a
 * record and blocks, chain and commit them, read the entry and give it back, then check that the
 * free counts equal the totals again. A result of 0 means done, 1 means nothing was available and
 * the session now waits for a message, and a negative value means the call was refused. Tests on
 * the fixture get a freshly started pool, while the tests at the end start and stop the pools
 * themselves. One test replays random operations and another runs real threads, to check
 * ownership, order and wake-ups over long runs.
 */
#include "core/MPM.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/MP.h"
#include "core/MPM_Frame.h"
#include "core/MP_Cache.h"
#include "tests/core/FrameCacheCheck.h"
#include "tests/core/MessageInbox.h"
#include "tests/support/Sanitizers.h"

namespace {

using mptest::Message;
using Messages = std::vector<Message>;

// Small enough for a test to drain a pool. Several tests lean on the exact sizes: the reservation
// test fills kFrames with 10 + 6 nodes, and the block state test uses indexes up to 25 next to the
// last three blocks, 29 to 31. Check those tests before changing a value.
constexpr int kAudioBlocks = 16;
constexpr int kVideoBlocks = 32;
constexpr int kFrames = 16;

// googletest builds a new object for each test, so no pool state passes from one test to the next.
// Starts are counted: a test that starts the pools again inside its body has to pair that with a
// stop of its own, as TearDown undoes just the start made in SetUp.
class MediaPoolTest : public ::testing::Test {
protected:
    // A fatal failure here makes googletest skip the test body, so no test goes on without its
    // pools.
    void SetUp() override { ASSERT_EQ(MPM_InitMemPoolMedia(kAudioBlocks, kVideoBlocks, kFrames), 0); }
    void TearDown() override { MPM_ReleaseMemPoolMedia(); }

    // Uses EXPECT and not ASSERT because ASSERT needs a function returning void. The struct starts
    // zeroed, so a failed call does not leave indeterminate values for the comparisons that
    // follow.
    static MPM_PoolCounts Counts() {
        MPM_PoolCounts c{};
        EXPECT_EQ(MPM_GetPoolCounts(&c), 0);
        return c;
    }

    // Compares free with total and not with the constants, so it holds for a pool of any size.
    // Entries still sitting in a cache count as taken, so a test has to read or flush them before
    // calling this.
    static void ExpectPoolsFull() {
        MPM_PoolCounts c = Counts();
        EXPECT_EQ(c.audioFree, c.audioTotal);
        EXPECT_EQ(c.videoFree, c.videoTotal);
        EXPECT_EQ(c.framesFree, c.framesTotal);
    }

    // Writes a frame of `blocks` blocks, each filled with `tag`; returns the
    // result of the step that stopped it, or 0 when committed.
    static int WriteFrame(int writer, bool key, uint8_t tag, int blocks = 2, uint32_t perBlock = 100) {
        VideoFrameRecord* f = nullptr;
        // An early return gives nothing back: the record and the blocks taken so far stay with the
        // writer. The callers therefore assert that the result is 0.
        if (int r = MPM_GetVideoFrame(writer, &f); r != 0) return r;
        VideoBlock* tail = nullptr;
        for (int i = 0; i < blocks; ++i) {
            VideoBlock* b = nullptr;
            if (int r = MPM_GetVideoBuffer(writer, &b); r != 0) return r;
            std::memset(b->data, tag, perBlock);
            b->used = perBlock;
            // Builds a chain linked both ways, with tail as the last block so far. For three
            // blocks the first goes into firstBlock and the other two are hung on tail->next. The
            // last block's next is not written, which relies on a block arriving with both links
            // null; a later test checks that for blocks that are handed out again.
            b->prev = tail;
            if (tail)
                tail->next = b;
            else
                f->firstBlock = b;
            tail = b;
        }
        // The writer fills in the frame's totals itself before the commit. Three blocks of 100
        // bytes give blockCount 3 and totalBytes 300.
        f->blockCount = static_cast<uint32_t>(blocks);
        f->totalBytes = perBlock * static_cast<uint32_t>(blocks);
        f->frameType = key ? MPM_KEY_FRAME : 0;
        return MPM_RetVideoFrame(writer, f);
    }

    // Reads the next frame: the tag of its bytes, or -1 when nothing came.
    static int ReadFrame(int reader) {
        VideoFrameRecord* f = nullptr;
        if (MPM_GetVideoFrame(reader, &f) != 0) return -1;
        // The value -2 keeps a frame without blocks apart from -1, no frame at all. The tag has to
        // be read before the frame is given back, since that return can free the blocks and clear
        // their headers.
        int tag = f->firstBlock ? f->firstBlock->dataStart[0] : -2;
        EXPECT_EQ(MPM_RetVideoFrame(reader, f), 0);
        return tag;
    }

    // A media cache is a pair of frame caches with ids of their own. Tests that look at node lists
    // need the video half's id, which is not the id that sessions register with.
    static int VideoCacheOf(int mediaCache) {
        int audio = 0, video = 0;
        EXPECT_EQ(mpm_GetFrameCacheIds(mediaCache, &audio, &video), 0);
        return video;
    }

    // Being a fixture member, it is built before SetUp and destroyed after TearDown, so the module
    // that sessions send their messages to outlives the pools.
    mptest::Inbox inbox_;
};

// A second start with other counts succeeds but leaves the sizes as they were. It still counts as
// a start, so after one stop the pools keep running at 16 audio blocks, and the fixture's stop is
// the one that ends them.
TEST_F(MediaPoolTest, OnlyTheFirstStartsCountsTakeEffect) {
    EXPECT_EQ(MPM_InitMemPoolMedia(1, 2, 3), 0);
    MPM_PoolCounts c = Counts();
    EXPECT_EQ(c.audioTotal, uint32_t(kAudioBlocks));
    EXPECT_EQ(c.videoTotal, uint32_t(kVideoBlocks));
    EXPECT_EQ(c.framesTotal, uint32_t(kFrames));
    EXPECT_EQ(MPM_ReleaseMemPoolMedia(), 0);
    EXPECT_EQ(Counts().audioTotal, uint32_t(kAudioBlocks));
}

// Each video node of a cache reserves a frame record, so the sum over the caches may reach kFrames
// but not pass it. With 10 of 16 reserved, 7 more would make 17 and are refused with -20, while 6
// more make exactly 16. Destroying the first cache gives its 10 back and leaves 6, and destroying
// it again is refused. A size of 1025 is refused for either half.
TEST_F(MediaPoolTest, CacheSizesAreBoundedAndVideoNodesNeverExceedTheFrameRecords) {
    EXPECT_EQ(MPM_Create_Media_Cache(1025, 1), -1);
    EXPECT_EQ(MPM_Create_Media_Cache(1, 1025), -1);
    int a = MPM_Create_Media_Cache(4, 10);
    ASSERT_GT(a, 0);
    EXPECT_EQ(MPM_Create_Media_Cache(4, 7), -20);
    EXPECT_EQ(Counts().reservedVideoNodes, 10u);
    int b = MPM_Create_Media_Cache(4, 6);
    EXPECT_GT(b, 0);
    EXPECT_EQ(Counts().reservedVideoNodes, 16u);
    EXPECT_EQ(mpm_DestroyCache(a), 0);
    EXPECT_EQ(mpm_DestroyCache(a), -1);
    EXPECT_EQ(Counts().reservedVideoNodes, 6u);
}

TEST_F(MediaPoolTest, AudioEntriesGoFromWriterToReaderAndTheirBlocksComeBack) {
    int cache = MPM_Create_Media_Cache(4, 4);
    int w = MPM_RegisterSession(cache, MP_WRITER_PRIORITY, MP_WRITER, 0, 0);
    int r = MPM_RegisterSession(cache, MP_READER_PRIORITY, MP_READER, 21, inbox_.module());
    ASSERT_GT(w, 0);
    ASSERT_GT(r, 0);
    AudioBlock* got = nullptr;
    // Finding nothing puts the reader in a waiting state. The commit further down answers that
    // wait with one message, which carries the 21 passed at registration so that the receiver can
    // tell which session it is for.
    EXPECT_EQ(MPM_GetAudioBuffer(r, &got), 1);
    AudioBlock* first = nullptr;
    AudioBlock* second = nullptr;
    ASSERT_EQ(MPM_GetAudioBuffer(w, &first), 0);
    ASSERT_EQ(MPM_GetAudioBuffer(w, &second), 0);
    std::memcpy(first->dataStart, "abc", 3);
    first->used = 3;
    second->used = 7;
    // The two linked blocks travel as one cache entry: the writer commits the first, the reader
    // gets the first with the link intact, and giving back that one block returns both to the
    // pool.
    first->next = second;
    second->prev = first;
    first->mediaWord[0] = 128;
    EXPECT_EQ(Counts().audioFree, uint32_t(kAudioBlocks - 2));
    EXPECT_EQ(MPM_RetAudioBuffer(w, first), 0);
    EXPECT_EQ(inbox_.Take(), (Messages{{MPM_MSG_AUDIO_DATA, 21}}));

    ASSERT_EQ(MPM_GetAudioBuffer(r, &got), 0);
    EXPECT_EQ(got, first);
    EXPECT_EQ(std::memcmp(got->dataStart, "abc", 3), 0);
    EXPECT_EQ(got->mediaWord[0], 128u);
    EXPECT_EQ(got->next, second);
    EXPECT_EQ(MPM_RetAudioBuffer(r, got), 0);
    EXPECT_EQ(MPM_GetAudioBuffer(r, &got), 1);
    ExpectPoolsFull();

    // A writer's unused block goes straight back.
    ASSERT_EQ(MPM_GetAudioBuffer(w, &first), 0);
    // The return of an unused block checks who holds it. A reader is refused, and so is the
    // writer's second return of the same block, which keeps a block from entering the free list
    // twice. After that the writer holds nothing, and so it may unregister.
    EXPECT_EQ(MPM_RetAudioEmptyBuffer(r, first), -1);
    EXPECT_EQ(MPM_RetAudioEmptyBuffer(w, first), 0);
    EXPECT_EQ(MPM_RetAudioEmptyBuffer(w, first), -1);
    EXPECT_EQ(MPM_UnregisterSession(w), 0) << "every block the writer took is accounted for";
    EXPECT_EQ(MPM_UnregisterSession(r), 0);
    ExpectPoolsFull();
}

TEST_F(MediaPoolTest, VideoFramesGoFromWriterToReaderAndComeBackWhole) {
    int cache = MPM_Create_Media_Cache(4, 4);
    int w = MPM_RegisterSession(cache, MP_WRITER_PRIORITY, MP_WRITER, 0, 0);
    int r = MPM_RegisterSession(cache, MP_READER_PRIORITY, MP_READER, 0, 0);
    ASSERT_EQ(WriteFrame(w, true, 7, 3), 0);
    VideoFrameRecord* f = nullptr;
    ASSERT_EQ(MPM_GetVideoFrame(r, &f), 0);
    EXPECT_EQ(f->state, MPM_FRAME_COMMITTED);
    EXPECT_EQ(f->blockCount, 3u);
    int chained = 0;
    for (VideoBlock* b = f->firstBlock; b; b = b->next, ++chained) {
        EXPECT_EQ(b->state, MPM_VIDEO_COMMITTED);
        // Index 99 is the last byte WriteFrame filled in each 100-byte block, so the check covers
        // the far end of the data.
        EXPECT_EQ(b->dataStart[99], 7);
    }
    EXPECT_EQ(chained, 3);
    EXPECT_EQ(Counts().videoFree, uint32_t(kVideoBlocks - 3));
    // Putting a frame back does not count as having read it. The reader's next take gets the same
    // frame, with tag 7 again, and the real return at that point frees the record and its three
    // blocks.
    EXPECT_EQ(MPM_PutBackVideoFrame(r, f), 0);
    EXPECT_EQ(ReadFrame(r), 7);
    EXPECT_EQ(MPM_UnregisterSession(w), 0);
    EXPECT_EQ(MPM_UnregisterSession(r), 0);
    ExpectPoolsFull();
}

TEST_F(MediaPoolTest, AnUncommittedFrameGoesBackWithAllItsBlocks) {
    int cache = MPM_Create_Media_Cache(4, 4);
    int w = MPM_RegisterSession(cache, MP_WRITER_PRIORITY, MP_WRITER, 0, 0);
    VideoFrameRecord* f = nullptr;
    ASSERT_EQ(MPM_GetVideoFrame(w, &f), 0);
    VideoBlock* b = nullptr;
    ASSERT_EQ(MPM_GetVideoBuffer(w, &b), 0);
    // The record reaches its blocks through this link, so the later return of the uncommitted
    // frame gives the block back too. Until then the writer holds units, and unregistering it is
    // refused with MP_ERR_WRITER_HOLDS and leaves it registered.
    f->firstBlock = b;
    f->blockCount = 1;
    EXPECT_EQ(MPM_UnregisterSession(w), MP_ERR_WRITER_HOLDS);
    EXPECT_EQ(MPM_RetVideoEmptyFrame(w, f), 0);
    ExpectPoolsFull();
    EXPECT_EQ(MPM_UnregisterSession(w), 0);
}

TEST_F(MediaPoolTest, AWriterCannotMarkMoreBytesUsedThanItsBlockHolds) {
    int cache = MPM_Create_Media_Cache(4, 4);
    int w = MPM_RegisterSession(cache, MP_WRITER_PRIORITY, MP_WRITER, 0, 0);
    int r = MPM_RegisterSession(cache, MP_READER_PRIORITY, MP_READER, 0, 0);
    AudioBlock* a = nullptr;
    ASSERT_EQ(MPM_GetAudioBuffer(w, &a), 0);
    // Data that starts 12 bytes into the block leaves 12 bytes less room, so the limit for used is
    // the capacity minus that offset and not the whole capacity. The commit cuts 5000 down to this
    // limit, which keeps a reader that trusts used from running past the block.
    a->dataStart = a->data + 12;
    a->used = 5000;
    ASSERT_EQ(MPM_RetAudioBuffer(w, a), 0);
    ASSERT_EQ(MPM_GetAudioBuffer(r, &a), 0);
    EXPECT_EQ(a->used, MPM_AUDIO_BLOCK_BYTES - 12);
    EXPECT_EQ(MPM_RetAudioBuffer(r, a), 0);

    VideoFrameRecord* f = nullptr;
    ASSERT_EQ(MPM_GetVideoFrame(w, &f), 0);
    VideoBlock* b = nullptr;
    ASSERT_EQ(MPM_GetVideoBuffer(w, &b), 0);
    b->used = 9999;
    b->dataStart = nullptr;  // outside its area: back to the start
    f->firstBlock = b;
    f->blockCount = 1;
    // This total is false as well. The commit works it out again from the corrected blocks, so the
    // reader sees one full block's bytes here and not the 9999 written into the record.
    f->totalBytes = 9999;
    f->frameType = MPM_KEY_FRAME;
    ASSERT_EQ(MPM_RetVideoFrame(w, f), 0);
    ASSERT_EQ(MPM_GetVideoFrame(r, &f), 0);
    EXPECT_EQ(f->firstBlock->used, MPM_VIDEO_BLOCK_BYTES);
    EXPECT_EQ(f->firstBlock->dataStart, f->firstBlock->data);
    EXPECT_EQ(f->totalBytes, MPM_VIDEO_BLOCK_BYTES);
    EXPECT_EQ(MPM_RetVideoFrame(r, f), 0);
}

TEST_F(MediaPoolTest, AVideoReaderStartsOnlyAtAKeyFrame) {
    int cache = MPM_Create_Media_Cache(4, 8);
    int w = MPM_RegisterSession(cache, MP_WRITER_PRIORITY, MP_WRITER, 0, 0);
    // With no reader registered the three frames simply stay in the cache. When the reader
    // registers they are freed, because none of them is a key frame and it could not start from
    // any of them, so the records are all free again before its first read.
    for (uint8_t i = 1; i <= 3; ++i) ASSERT_EQ(WriteFrame(w, false, i), 0);
    int r = MPM_RegisterSession(cache, MP_READER_PRIORITY, MP_READER, 5, inbox_.module());
    EXPECT_EQ(mp_GetCache(VideoCacheOf(cache))->readyList.Count(), 0u) << "frames it can never start from";
    EXPECT_EQ(Counts().framesFree, uint32_t(kFrames));
    EXPECT_EQ(ReadFrame(r), -1);
    // The reader has just asked and is waiting, yet this commit sends it nothing. A message here
    // would wake it for a frame it cannot take; it arrives with key frame 5 instead.
    ASSERT_EQ(WriteFrame(w, false, 4), 0);
    EXPECT_TRUE(inbox_.Take().empty()) << "a frame that is not a key frame starts nobody";
    EXPECT_EQ(ReadFrame(r), -1);
    ASSERT_EQ(WriteFrame(w, true, 5), 0);
    EXPECT_EQ(inbox_.Take(), (Messages{{MPM_MSG_VIDEO_DATA, 5}}));
    // The check reports a waiting key frame without taking it, so the read that follows still gets
    // frame 5. It is a question for readers and refuses a writer. Once frame 5 is read the answer
    // is 0, and a following frame that is not a key frame leaves it at 0.
    EXPECT_EQ(MPM_CheckVideoKeyFrame(r), MPM_KEY_FRAME_WAITING);
    EXPECT_EQ(MPM_CheckVideoKeyFrame(w), -1);
    EXPECT_EQ(ReadFrame(r), 5);
    EXPECT_EQ(MPM_CheckVideoKeyFrame(r), 0);
    ASSERT_EQ(WriteFrame(w, false, 6), 0);
    EXPECT_EQ(MPM_CheckVideoKeyFrame(r), 0);
    EXPECT_EQ(ReadFrame(r), 6);
}

TEST_F(MediaPoolTest, AReaderStartsAtTheNewestOrOldestKeyFrameAsAsked) {
    int cache = MPM_Create_Media_Cache(4, 8);
    int w = MPM_RegisterSession(cache, MP_READER_PRIORITY, MP_WRITER, 0, 0);
    // The five frames have key frames at 2 and 4. A reader starting at the oldest begins at 2,
    // which makes frame 1 useless and leaves four ready. One starting at the newest begins at 4
    // without disturbing the first reader, which still gets 2 and then 3. A start value of 3 is no
    // known choice and is refused.
    ASSERT_EQ(WriteFrame(w, false, 1), 0);
    ASSERT_EQ(WriteFrame(w, true, 2), 0);
    ASSERT_EQ(WriteFrame(w, false, 3), 0);
    ASSERT_EQ(WriteFrame(w, true, 4), 0);
    ASSERT_EQ(WriteFrame(w, false, 5), 0);
    int oldest = MPM_RegisterSessionEx(cache, 0, MP_READER_PRIORITY, MP_START_OLDEST, MP_READER, 0);
    EXPECT_EQ(mp_GetCache(VideoCacheOf(cache))->readyList.Count(), 4u)
        << "the frame before the start is freed";
    int newest = MPM_RegisterSessionEx(cache, 0, MP_READER_PRIORITY, MP_START_NEWEST, MP_READER, 0);
    EXPECT_EQ(ReadFrame(newest), 4);
    EXPECT_EQ(ReadFrame(oldest), 2);
    EXPECT_EQ(ReadFrame(oldest), 3);
    EXPECT_EQ(MPM_RegisterSessionEx(cache, 0, MP_READER_PRIORITY, 3, MP_READER, 0), -1);
}

TEST_F(MediaPoolTest, AWriterPriorityReaderThatFallsBehindIsMovedToTheNextKeyFrame) {
    int cache = MPM_Create_Media_Cache(4, 4);
    int w = MPM_RegisterSession(cache, MP_WRITER_PRIORITY, MP_WRITER, 0, 0);
    int r = MPM_RegisterSessionEx(cache, 0, MP_WRITER_PRIORITY, MP_START_OLDEST, MP_READER, 0);
    // The cache has four video nodes, so the fifth commit has to overwrite the oldest frame, the
    // one the reader was about to take. Frames 2 and 3 build on what the reader missed, so it is
    // moved to key frame 4. What remains is frames 4 and 5 with two blocks each: 14 of 16 records
    // and 28 of 32 blocks are free.
    ASSERT_EQ(WriteFrame(w, true, 1), 0);
    ASSERT_EQ(WriteFrame(w, false, 2), 0);
    ASSERT_EQ(WriteFrame(w, false, 3), 0);
    ASSERT_EQ(WriteFrame(w, true, 4), 0);
    ASSERT_EQ(WriteFrame(w, false, 5), 0);  // overwrites frame 1
    const int video = VideoCacheOf(cache);
    EXPECT_EQ(mp_GetCache(video)->readyList.Count(), 2u) << "frames 2 and 3 are freed";
    EXPECT_EQ(Counts().framesFree, uint32_t(kFrames - 2));
    EXPECT_EQ(Counts().videoFree, uint32_t(kVideoBlocks - 4));
    EXPECT_EQ(mptest::CheckNodeLists(video), "");
    EXPECT_EQ(ReadFrame(r), 4);
    EXPECT_EQ(ReadFrame(r), 5);
}

TEST_F(MediaPoolTest, AFullCacheWithAReaderPriorityReaderLeavesTheBlockWithTheWriter) {
    int cache = MPM_Create_Media_Cache(2, 2);
    int w = MPM_RegisterSession(cache, MP_WRITER_PRIORITY, MP_WRITER, 3, inbox_.module());
    int r = MPM_RegisterSession(cache, MP_READER_PRIORITY, MP_READER, 0, 0);
    AudioBlock* b = nullptr;
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(MPM_GetAudioBuffer(w, &b), 0);
        ASSERT_EQ(MPM_RetAudioBuffer(w, b), 0);
    }
    ASSERT_EQ(MPM_GetAudioBuffer(w, &b), 0);
    // A commit into a full cache returns 1 and changes nothing for the writer: the block stays in
    // its hands, still marked taken, to be committed again later. The writer must not treat the
    // block as gone after this result.
    EXPECT_EQ(MPM_RetAudioBuffer(w, b), 1);
    EXPECT_EQ(b->state, MPM_AUDIO_TAKEN);
    AudioBlock* got = nullptr;
    ASSERT_EQ(MPM_GetAudioBuffer(r, &got), 0);
    // Taking an entry makes no room, since the reader still uses it. The room message comes when
    // the entry is given back, and only then does the writer's second try with the same block go
    // through.
    EXPECT_TRUE(inbox_.Take().empty());
    ASSERT_EQ(MPM_RetAudioBuffer(r, got), 0);
    EXPECT_EQ(inbox_.Take(), (Messages{{MPM_MSG_AUDIO_ROOM, 3}}));
    EXPECT_EQ(MPM_RetAudioBuffer(w, b), 0);
}

TEST_F(MediaPoolTest, AnEmptyBlockPoolMakesOnlyTheWriterWait) {
    int cache = MPM_Create_Media_Cache(4, 4);
    int w = MPM_RegisterSession(cache, MP_WRITER_PRIORITY, MP_WRITER, 8, inbox_.module());
    int r = MPM_RegisterSession(cache, MP_READER_PRIORITY, MP_READER, 0, 0);
    ASSERT_EQ(WriteFrame(w, true, 1, 1), 0);
    // One block already sits in the committed frame, so 31 takes drain the pool of 32. The reader
    // needs no block of its own, and by giving its frame back it supplies the block that the
    // waiting writer is told about.
    std::vector<VideoBlock*> taken(kVideoBlocks - 1);
    for (auto& b : taken) ASSERT_EQ(MPM_GetVideoBuffer(w, &b), 0);
    VideoBlock* none = nullptr;
    EXPECT_EQ(MPM_GetVideoBuffer(w, &none), 1);
    EXPECT_EQ(ReadFrame(r), 1) << "the reader keeps reading";
    EXPECT_EQ(inbox_.Take(), (Messages{{MPM_MSG_VIDEO_BLOCKS_FREE, 8}}));
    ASSERT_EQ(MPM_GetVideoBuffer(w, &none), 0);
    taken.push_back(none);
    // A message answers one wait. The writer has to find the pool empty again before the next
    // returned block brings a second message.
    EXPECT_EQ(MPM_GetVideoBuffer(w, &none), 1);
    EXPECT_EQ(MPM_RetVideoBuffer(w, taken.back()), 0);
    EXPECT_EQ(inbox_.Take(), (Messages{{MPM_MSG_VIDEO_BLOCKS_FREE, 8}}));
    EXPECT_EQ(MPM_RetVideoBuffer(w, taken.back()), -1);
    // The block was given back above, so its pointer must leave the list before the final loop,
    // which would otherwise return it twice. The take that follows puts a block the writer does
    // hold in its place.
    taken.pop_back();
    EXPECT_EQ(MPM_GetVideoBuffer(w, &none), 0);
    taken.push_back(none);
    for (auto* b : taken) ASSERT_EQ(MPM_RetVideoBuffer(w, b), 0);
    ExpectPoolsFull();
}

// Blocks taken in one call count as the single ones do: the pool's last
// blocks go, an empty pool makes the writer wait for its message, and a
// frame's blocks all come back when its reader lets go of it.
TEST_F(MediaPoolTest, BlocksTakenTogetherBehaveAsSingleOnes) {
    int cache = MPM_Create_Media_Cache(4, 4);
    int w = MPM_RegisterSession(cache, MP_WRITER_PRIORITY, MP_WRITER, 8, inbox_.module());
    int r = MPM_RegisterSession(cache, MP_READER_PRIORITY, MP_READER, 0, 0);
    // The eight spare slots give the later calls room for as many blocks as they ask for: 5 + 32 =
    // 37 and 32 + 3 = 35 both fit in 40.
    VideoBlock* got[kVideoBlocks + 8] = {};
    // Starts at a value no call would report, so the check shows that a refused call still sets
    // the count to 0.
    uint32_t n = 99;
    EXPECT_EQ(MPM_GetVideoBuffers(r, 4, got, &n), -1) << "readers take no blocks";
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(MPM_GetVideoBuffers(w, 0, got, &n), -1);
    ASSERT_EQ(MPM_GetVideoBuffers(w, 5, got, &n), 0);
    ASSERT_EQ(n, 5u);
    EXPECT_EQ(Counts().videoFree, uint32_t(kVideoBlocks - 5));
    uint32_t more = 0;
    // Asking for more than there are is no failure: the call returns 0 with the 27 that remain.
    // The result 1 comes only when there is nothing at all, so a caller has to go by the count and
    // not by what it asked for.
    ASSERT_EQ(MPM_GetVideoBuffers(w, kVideoBlocks, got + 5, &more), 0);
    EXPECT_EQ(more, uint32_t(kVideoBlocks - 5)) << "as many as there are";
    EXPECT_EQ(MPM_GetVideoBuffers(w, 3, got + kVideoBlocks, &more), 1);
    EXPECT_EQ(more, 0u);
    // The first five make a frame; the rest go back one by one.
    VideoFrameRecord* f = nullptr;
    ASSERT_EQ(MPM_GetVideoFrame(w, &f), 0);
    for (int i = 0; i < 5; ++i) {
        got[i]->used = 10;
        got[i]->next = i < 4 ? got[i + 1] : nullptr;
        got[i]->prev = i > 0 ? got[i - 1] : nullptr;
    }
    f->firstBlock = got[0];
    f->blockCount = 5;
    f->totalBytes = 50;
    f->frameType = MPM_KEY_FRAME;
    ASSERT_EQ(MPM_RetVideoFrame(w, f), 0);
    // Returning 27 blocks brings one message and not 27. The first return ends the wait that the
    // empty take began, and the writer is not waiting during the rest.
    for (int i = 5; i < kVideoBlocks; ++i) ASSERT_EQ(MPM_RetVideoBuffer(w, got[i]), 0);
    EXPECT_EQ(inbox_.Take(), (Messages{{MPM_MSG_VIDEO_BLOCKS_FREE, 8}}));
    VideoFrameRecord* read = nullptr;
    ASSERT_EQ(MPM_GetVideoFrame(r, &read), 0);
    EXPECT_EQ(read->blockCount, 5u);
    ASSERT_EQ(MPM_RetVideoFrame(r, read), 0);
    MPM_UnregisterSession(r);
    MPM_UnregisterSession(w);
    EXPECT_EQ(MPM_FlushCache(cache), 0);
    ExpectPoolsFull();
}

// A frame record taken with its blocks in one call gets the units the
// separate calls would (the record, then the blocks, each the one given back
// longest ago before one never used), as many blocks as the pool has, and
// with none the frame and a wait for the blocks' message.
TEST_F(MediaPoolTest, AFrameTakenWithItsBlocksGetsWhatTheSeparateCallsWould) {
    int cache = MPM_Create_Media_Cache(4, 4);
    int w = MPM_RegisterSession(cache, MP_WRITER_PRIORITY, MP_WRITER, 8, inbox_.module());
    int r = MPM_RegisterSession(cache, MP_READER_PRIORITY, MP_READER, 0, 0);
    VideoFrameRecord* f = nullptr;
    VideoBlock* blocks[kVideoBlocks + 4] = {};
    uint32_t n = 99;
    EXPECT_EQ(MPM_GetVideoFrameBuffers(r, &f, 2, blocks, &n), -1) << "readers take no blocks";
    EXPECT_EQ(n, 0u);
    VideoBlock* early[3] = {};
    ASSERT_EQ(MPM_GetVideoBuffers(w, 3, early, &n), 0);
    // Giving back early[2] before early[0] makes the return order differ from the table order, so
    // the take below can tell the two apart. The middle block stays out on purpose: it is the one
    // whose return later has to wake the writer.
    ASSERT_EQ(MPM_RetVideoBuffer(w, early[2]), 0);
    ASSERT_EQ(MPM_RetVideoBuffer(w, early[0]), 0);
    VideoFrameRecord* given = nullptr;
    ASSERT_EQ(MPM_GetVideoFrame(w, &given), 0);
    ASSERT_EQ(MPM_RetVideoEmptyFrame(w, given), 0);

    ASSERT_EQ(MPM_GetVideoFrameBuffers(w, &f, 3, blocks, &n), 0);
    EXPECT_EQ(f, given);
    ASSERT_EQ(n, 3u);
    EXPECT_EQ(blocks[0], early[2]);
    EXPECT_EQ(blocks[1], early[0]);
    // The two returned blocks run out after early[2] and early[0]. The third comes from the part
    // of the table not yet used, which begins right after the three blocks taken at the start.
    EXPECT_EQ(blocks[2], early[2] + 1) << "then one never used";
    for (uint32_t i = 0; i < n; ++i) EXPECT_EQ(blocks[i]->state, MPM_VIDEO_TAKEN);
    // Chained and committed as any frame: the reader gets it whole.
    for (uint32_t i = 0; i < n; ++i) {
        blocks[i]->used = 10;
        blocks[i]->next = i + 1 < n ? blocks[i + 1] : nullptr;
        blocks[i]->prev = i > 0 ? blocks[i - 1] : nullptr;
    }
    f->firstBlock = blocks[0];
    f->blockCount = n;
    f->totalBytes = 10 * n;
    f->frameType = MPM_KEY_FRAME;
    ASSERT_EQ(MPM_RetVideoFrame(w, f), 0);
    VideoFrameRecord* read = nullptr;
    ASSERT_EQ(MPM_GetVideoFrame(r, &read), 0);
    EXPECT_EQ(read, f);
    EXPECT_EQ(read->blockCount, 3u);
    ASSERT_EQ(MPM_RetVideoFrame(r, read), 0);

    // The pool runs short, then empty; early[1] is still out.
    VideoFrameRecord* second = nullptr;
    // All blocks but early[1] are in the pool again, since the reader has given its frame back, so
    // asking for 36 yields 31.
    ASSERT_EQ(MPM_GetVideoFrameBuffers(w, &second, kVideoBlocks + 4, blocks, &n), 0);
    EXPECT_EQ(n, uint32_t(kVideoBlocks - 1)) << "as many as there are";
    VideoFrameRecord* third = nullptr;
    uint32_t none = 99;
    // Unlike a take of blocks alone, which returns 1 on an empty pool, this returns 0 because the
    // frame record was obtained. The writer is waiting for blocks all the same, as the message
    // after the return of early[1] shows. A caller has to look at the count to know that.
    ASSERT_EQ(MPM_GetVideoFrameBuffers(w, &third, 2, blocks + n, &none), 0);
    EXPECT_NE(third, nullptr);
    EXPECT_EQ(none, 0u);
    EXPECT_TRUE(inbox_.Take().empty());
    ASSERT_EQ(MPM_RetVideoBuffer(w, early[1]), 0);
    EXPECT_EQ(inbox_.Take(), (Messages{{MPM_MSG_VIDEO_BLOCKS_FREE, 8}}));
    // The listed take does not link blocks to the record, and this test never linked these, so
    // they are given back one by one. The two empty frame returns below then have just their
    // records to free.
    for (uint32_t i = 0; i < n; ++i) ASSERT_EQ(MPM_RetVideoBuffer(w, blocks[i]), 0);
    ASSERT_EQ(MPM_RetVideoEmptyFrame(w, second), 0);
    ASSERT_EQ(MPM_RetVideoEmptyFrame(w, third), 0);
    EXPECT_EQ(MPM_UnregisterSession(w), 0) << "the writer holds nothing";
    EXPECT_EQ(MPM_UnregisterSession(r), 0);
    ExpectPoolsFull();
}

// A frame taken with its blocks chained gets the very blocks, in the same
// order, that the listed take gets from the same pool (given back ones
// first, then ones never used; as many as there are; none and a wait when
// the pool is empty), linked first to last, each as clean as a listed one,
// and it goes through the cache and back to the pool as any frame.
TEST_F(MediaPoolTest, AFrameTakenChainedGetsTheBlocksOfAListedTakeLinkedInOrder) {
    // ask is the number of blocks requested and taken the number expected. In the short case 36
    // are requested from 32 with one kept out by the writer, which leaves 31.
    struct Case {
        const char* what;
        uint32_t ask;
        uint32_t taken;
    };
    for (const Case c :
         {Case{"given back, then never used", 3, 3},
          Case{"the pool runs short", kVideoBlocks + 4, kVideoBlocks - 1}, Case{"one block", 1, 1}}) {
        SCOPED_TRACE(c.what);
        // The same history in a fresh pool for each take: three blocks
        // taken, the last and the first given back, the middle one kept.
        auto take = [&](bool chained, std::vector<std::ptrdiff_t>& order) {
            // Stopping and starting again resets which blocks count as never used, something that
            // giving blocks back would not do. The pair leaves the number of starts unchanged, so
            // the fixture's stop still fits.
            MPM_ReleaseMemPoolMedia();
            ASSERT_EQ(MPM_InitMemPoolMedia(kAudioBlocks, kVideoBlocks, kFrames), 0);
            const int cache = MPM_Create_Media_Cache(4, 4);
            const int w = MPM_RegisterSession(cache, MP_WRITER_PRIORITY, MP_WRITER, 8, inbox_.module());
            const int r = MPM_RegisterSession(cache, MP_READER_PRIORITY, MP_READER, 0, 0);
            VideoBlock* early[3] = {};
            uint32_t n = 0;
            ASSERT_EQ(MPM_GetVideoBuffers(w, 3, early, &n), 0);
            ASSERT_EQ(MPM_RetVideoBuffer(w, early[2]), 0);
            ASSERT_EQ(MPM_RetVideoBuffer(w, early[0]), 0);
            VideoFrameRecord* f = nullptr;
            std::vector<VideoBlock*> got(c.ask + 1);
            if (!chained) {
                ASSERT_EQ(MPM_GetVideoFrameBuffers(w, &f, c.ask, got.data(), &n), 0);
                got.resize(n);
                for (VideoBlock* b : got) ASSERT_EQ(MPM_RetVideoBuffer(w, b), 0);
                ASSERT_EQ(MPM_RetVideoEmptyFrame(w, f), 0);
            } else {
                VideoBlock* last = nullptr;
                EXPECT_EQ(MPM_GetVideoFrameChain(r, &f, c.ask, &last), -1) << "readers take no blocks";
                // The place for the last block is required: a null pointer is refused, and the
                // valid call right after it still succeeds.
                EXPECT_EQ(MPM_GetVideoFrameChain(w, &f, c.ask, nullptr), -1);
                ASSERT_EQ(MPM_GetVideoFrameChain(w, &f, c.ask, &last), 0);
                got.clear();
                VideoBlock* before = nullptr;
                // The size limit ends the walk even if the chain runs in a circle. It can collect
                // one block more than was asked for, so a chain that is too long shows up in the
                // checks of the count.
                for (VideoBlock* b = f->firstBlock; b && got.size() <= c.ask; before = b, b = b->next) {
                    EXPECT_EQ(b->prev, before);
                    EXPECT_EQ(b->state, MPM_VIDEO_TAKEN);
                    EXPECT_EQ(b->dataStart, b->data);
                    EXPECT_EQ(b->used, 0u);
                    got.push_back(b);
                }
                EXPECT_EQ(f->blockCount, got.size());
                EXPECT_EQ(last, got.empty() ? nullptr : got.back());
                // Filled and committed, read whole, and given back with the frame.
                for (VideoBlock* b : got) b->used = 10;
                f->totalBytes = 10 * f->blockCount;
                f->frameType = MPM_KEY_FRAME;
                ASSERT_EQ(MPM_RetVideoFrame(w, f), 0);
                VideoFrameRecord* read = nullptr;
                ASSERT_EQ(MPM_GetVideoFrame(r, &read), 0);
                EXPECT_EQ(read, f);
                ASSERT_EQ(MPM_RetVideoFrame(r, read), 0);
            }
            order.clear();
            // Stores distances from the first block and not addresses, because the table may lie
            // elsewhere after the restart. For the three-block case the order is 2, 0, 3: the last
            // block given back first, then the first one, then the fourth block of the table.
            for (VideoBlock* b : got) order.push_back(b - early[0]);
            ASSERT_EQ(MPM_RetVideoBuffer(w, early[1]), 0);
            EXPECT_EQ(MPM_UnregisterSession(w), 0) << "the writer holds nothing";
            EXPECT_EQ(MPM_UnregisterSession(r), 0);
            EXPECT_EQ(mpm_DestroyCache(cache), 0);
            ExpectPoolsFull();
        };
        std::vector<std::ptrdiff_t> listed, chained;
        take(false, listed);
        take(true, chained);
        EXPECT_EQ(listed.size(), c.taken);
        EXPECT_EQ(chained, listed);
        inbox_.Take();
    }
}

// With the pool empty the chained take gets the frame and no block, and the
// writer waits for blocks as after a listed take that found none.
TEST_F(MediaPoolTest, AFrameTakenChainedFromAnEmptyPoolWaitsForBlocks) {
    const int cache = MPM_Create_Media_Cache(4, 4);
    const int w = MPM_RegisterSession(cache, MP_WRITER_PRIORITY, MP_WRITER, 8, inbox_.module());
    std::vector<VideoBlock*> all(kVideoBlocks);
    uint32_t n = 0;
    ASSERT_EQ(MPM_GetVideoBuffers(w, kVideoBlocks, all.data(), &n), 0);
    ASSERT_EQ(n, uint32_t(kVideoBlocks));
    VideoFrameRecord* f = nullptr;
    // Preset to a real block so the check below proves that the call itself sets it to null.
    VideoBlock* last = all[0];
    ASSERT_EQ(MPM_GetVideoFrameChain(w, &f, 2, &last), 0);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->firstBlock, nullptr);
    EXPECT_EQ(f->blockCount, 0u);
    EXPECT_EQ(last, nullptr);
    EXPECT_TRUE(inbox_.Take().empty());
    ASSERT_EQ(MPM_RetVideoBuffer(w, all[5]), 0);
    EXPECT_EQ(inbox_.Take(), (Messages{{MPM_MSG_VIDEO_BLOCKS_FREE, 8}}));
    for (VideoBlock* b : all) {
        if (b != all[5]) {
            ASSERT_EQ(MPM_RetVideoBuffer(w, b), 0);
        }
    }
    ASSERT_EQ(MPM_RetVideoEmptyFrame(w, f), 0);
    EXPECT_EQ(MPM_UnregisterSession(w), 0);
    EXPECT_EQ(mpm_DestroyCache(cache), 0);
    ExpectPoolsFull();
}

// Into a full cache: with a reader-priority reader at the oldest frame the
// writer waits for room and takes no unit; with a writer-priority one the
// oldest frame is overwritten first, so its block is the first one taken.
TEST_F(MediaPoolTest, AFrameTakenWithItsBlocksIntoAFullCacheWaitsOrOverwritesFirst) {
    // The reader's priority decides the outcome. With reader priority the result is 1 and no block
    // is taken; with writer priority it is 0 with two blocks.
    struct Case {
        int readerOrientation;
        int result;
        uint32_t blocks;
    };
    for (const Case c : {Case{MP_READER_PRIORITY, 1, 0}, Case{MP_WRITER_PRIORITY, 0, 2}}) {
        SCOPED_TRACE(c.readerOrientation);
        int cache = MPM_Create_Media_Cache(2, 2);
        int w = MPM_RegisterSession(cache, MP_WRITER_PRIORITY, MP_WRITER, 4, inbox_.module());
        int r = MPM_RegisterSessionEx(cache, 0, c.readerOrientation, MP_START_OLDEST, MP_READER, 0);
        ASSERT_EQ(WriteFrame(w, true, 1, 1), 0);
        ASSERT_EQ(WriteFrame(w, true, 2, 1), 0);
        VideoFrameRecord* oldest = nullptr;
        // The frame is taken only to learn which block it carries, and is then put back. That
        // leaves the reader standing at the oldest frame without holding it, the position both
        // cases need.
        ASSERT_EQ(MPM_GetVideoFrame(r, &oldest), 0);
        VideoBlock* oldestBlock = oldest->firstBlock;
        ASSERT_EQ(MPM_PutBackVideoFrame(r, oldest), 0);
        const MPM_PoolCounts before = Counts();
        VideoFrameRecord* f = nullptr;
        VideoBlock* blocks[2] = {};
        uint32_t n = 99;
        ASSERT_EQ(MPM_GetVideoFrameBuffers(w, &f, 2, blocks, &n), c.result);
        EXPECT_EQ(n, c.blocks);
        if (c.result == 1) {
            // Waiting for room must not cost the pool anything. The counts stay as they were, and
            // the room message follows once the reader gives back the oldest frame.
            EXPECT_EQ(Counts().videoFree, before.videoFree);
            EXPECT_EQ(Counts().framesFree, before.framesFree);
            EXPECT_EQ(ReadFrame(r), 1);
            EXPECT_EQ(inbox_.Take(), (Messages{{MPM_MSG_VIDEO_ROOM, 4}}));
        } else {
            // The first case left two returned blocks, and this case's two frames took both again.
            // Overwriting the oldest frame therefore puts the only returned block in the pool, and
            // it goes out before the never used ones. If the call took blocks before overwriting,
            // a different block would come first.
            EXPECT_EQ(blocks[0], oldestBlock);
            for (VideoBlock* b : blocks) ASSERT_EQ(MPM_RetVideoBuffer(w, b), 0);
            ASSERT_EQ(MPM_RetVideoEmptyFrame(w, f), 0);
            EXPECT_EQ(ReadFrame(r), 2) << "moved on past the overwritten frame";
        }
        MPM_UnregisterSession(r);
        MPM_UnregisterSession(w);
        EXPECT_EQ(MPM_FlushCache(cache), 0);
        EXPECT_EQ(mpm_DestroyCache(cache), 0);
        ExpectPoolsFull();
    }
}

// A unit given back goes out again before one never used (so the memory a
// stream goes through stays what is held), those given back longest ago
// first; new units go out in table order. Session ids likewise; an id never
// handed out answers as a free one.
TEST_F(MediaPoolTest, UnitsGivenBackGoOutFirstLongestReturnedFirstThenNewOnesInTableOrder) {
    int cache = MPM_Create_Media_Cache(4, 4);
    int w = MPM_RegisterSession(cache, MP_WRITER_PRIORITY, MP_WRITER, 3, inbox_.module());
    ASSERT_EQ(w, 1);
    std::vector<AudioBlock*> out(kAudioBlocks);
    ASSERT_EQ(MPM_GetAudioBuffer(w, &out[0]), 0);
    ASSERT_EQ(MPM_RetAudioEmptyBuffer(w, out[0]), 0);
    AudioBlock* again = nullptr;
    ASSERT_EQ(MPM_GetAudioBuffer(w, &again), 0);
    EXPECT_EQ(again, out[0]) << "given back while unused ones remain";
    // Starts at 1 because out[0] is still held through again. The loop also shows that the data
    // areas follow each other at a fixed distance in the same order as the headers, and that a new
    // block has its full capacity and no used bytes.
    for (int i = 1; i < kAudioBlocks; ++i) {
        ASSERT_EQ(MPM_GetAudioBuffer(w, &out[i]), 0);
        EXPECT_EQ(out[i], out[0] + i);
        EXPECT_EQ(out[i]->data, out[0]->data + i * MPM_AUDIO_BLOCK_BYTES);
        EXPECT_EQ(out[i]->dataStart, out[i]->data);
        EXPECT_EQ(out[i]->capacity, MPM_AUDIO_BLOCK_BYTES);
        EXPECT_EQ(out[i]->used, 0u);
    }
    // Returned as 5 then 2, against table order, and handed out as 5 then 2. After these the
    // sixteen blocks are all out, so the next take gives 1.
    ASSERT_EQ(MPM_RetAudioEmptyBuffer(w, out[5]), 0);
    ASSERT_EQ(MPM_RetAudioEmptyBuffer(w, out[2]), 0);
    ASSERT_EQ(MPM_GetAudioBuffer(w, &again), 0);
    EXPECT_EQ(again, out[5]);
    ASSERT_EQ(MPM_GetAudioBuffer(w, &again), 0);
    EXPECT_EQ(again, out[2]);
    EXPECT_EQ(MPM_GetAudioBuffer(w, &again), 1);

    const int r = MPM_RegisterSession(cache, MP_READER_PRIORITY, MP_READER, 0, 0);
    EXPECT_EQ(r, 2);
    ASSERT_EQ(MPM_UnregisterSession(r), 0);
    // The id 2 just given up is not handed out again straight away: this registration gets 3. The
    // loop below then covers a given-up id, an id never handed out and one at the default session
    // limit, and the three are refused alike.
    EXPECT_EQ(MPM_RegisterSession(cache, MP_READER_PRIORITY, MP_READER, 0, 0), 3);
    VideoFrameRecord* f = nullptr;
    for (int id : {r, 4, int(MPM_DEFAULT_MEDIA_SESSIONS)}) {
        EXPECT_EQ(MPM_GetVideoFrame(id, &f), -1) << id;
        EXPECT_EQ(MPM_UnregisterSession(id), -1) << id;
    }
}

// A frame's blocks go back in the order of its chain, behind the blocks
// given back before it, however the chain runs through the table (blocks
// next to each other and not); blocks taken together then come in that
// order, cleared, before one never used. A chain that runs back into itself
// gives each block back once.
TEST_F(MediaPoolTest, AFrameGivesItsBlocksBackInChainOrderAndALoopingChainEachBlockOnce) {
    int cache = MPM_Create_Media_Cache(4, 4);
    int w = MPM_RegisterSession(cache, MP_WRITER_PRIORITY, MP_WRITER, 0, 0);
    int r = MPM_RegisterSession(cache, MP_READER_PRIORITY, MP_READER, 0, 0);
    VideoBlock* got[8] = {};
    uint32_t n = 0;
    ASSERT_EQ(MPM_GetVideoBuffers(w, 6, got, &n), 0);
    ASSERT_EQ(n, 6u);
    // The cases depend on each other: each ends with the writer holding the same blocks again, so
    // the indexes stay valid and the pool has no returned blocks left over. A new case has to keep
    // to that, and a block left in the pool would come ahead of the next case's blocks.
    struct Case {
        const char* name;
        std::vector<int> chain;     // indexes into got[], in chain order
        bool loops;                 // the last block links back to the first
        bool leaves;                // the last block links to a block outside the pool
        uint32_t capacity;          // what the writer left in each block's capacity (0: as it was)
        std::vector<int> expected;  // the blocks handed out next, in order
    };
    const Case cases[] = {
        {"through the table and back", {1, 2, 4, 3, 0}, false, false, 0, {5, 1, 2, 4, 3, 0}},
        {"looping", {3, 0}, true, false, 0, {3, 0}},
        {"leaving the pool", {2, 4}, false, true, 0, {2, 4}},
        {"its capacity changed", {1}, false, false, 8, {1}},
    };
    // A block of no pool, as a writer might link one: the walks end at it
    // and leave it as it was.
    VideoBlock outside{};
    // Given the state of a block in use, so that its header alone looks like one the pool handed
    // out. A walk has to recognise it by its address, and one that went by state would clear or
    // free it.
    outside.state = MPM_VIDEO_TAKEN;
    outside.used = 3;
    bool first = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (first) {
            // Returned alone ahead of the frame, so block 5 leads the expected order 5, 1, 2, 4,
            // 3, 0. It shows that the frame's blocks join behind those already waiting.
            ASSERT_EQ(MPM_RetVideoBuffer(w, got[5]), 0);
        }
        VideoFrameRecord* f = nullptr;
        ASSERT_EQ(MPM_GetVideoFrame(w, &f), 0);
        VideoBlock* prev = nullptr;
        for (int i : c.chain) {
            VideoBlock* b = got[i];
            b->used = 10;
            b->mediaWord[1] = 77;
            // The value 8 is less than the 10 bytes marked used. Whatever a writer leaves in the
            // header, the block has to come out of the pool with its full capacity again, which is
            // checked below.
            if (c.capacity) b->capacity = c.capacity;
            b->prev = prev;
            b->next = nullptr;
            (prev ? prev->next : f->firstBlock) = b;
            prev = b;
        }
        // After the loop prev is the last block of the chain. With the chain 3, 0 this links block
        // 0 back to block 3, and a walk without a stop would not end or would free block 3 twice.
        if (c.loops) prev->next = f->firstBlock;
        if (c.leaves) prev->next = &outside;
        f->blockCount = uint32_t(c.chain.size());
        f->totalBytes = 10 * f->blockCount;
        f->frameType = MPM_KEY_FRAME;
        ASSERT_EQ(MPM_RetVideoFrame(w, f), 0);
        ASSERT_EQ(MPM_GetVideoFrame(r, &f), 0);
        ASSERT_EQ(MPM_RetVideoFrame(r, f), 0);
        // For the first case every given block plus one never used; for the
        // loop, exactly the two blocks (the pool has only those back).
        const uint32_t want = uint32_t(c.expected.size()) + (first ? 1 : 0);
        VideoBlock* again[8] = {};
        ASSERT_EQ(MPM_GetVideoBuffers(w, want, again, &n), 0);
        ASSERT_EQ(n, want);
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_EQ(again[i], got[c.expected[i]]) << "at " << i;
            EXPECT_EQ(again[i]->state, MPM_VIDEO_TAKEN);
            EXPECT_EQ(again[i]->next, nullptr);
            EXPECT_EQ(again[i]->prev, nullptr);
            EXPECT_EQ(again[i]->used, 0u);
            EXPECT_EQ(again[i]->mediaWord[1], 0u);
            EXPECT_EQ(again[i]->dataStart, again[i]->data);
            EXPECT_EQ(again[i]->capacity, MPM_VIDEO_BLOCK_BYTES);
        }
        EXPECT_EQ(outside.state, MPM_VIDEO_TAKEN);
        EXPECT_EQ(outside.used, 3u);
        EXPECT_EQ(outside.next, nullptr);
        if (first) {
            EXPECT_EQ(std::count(got, got + 6, again[6]), 0) << "then one never used";
            // Kept so that the last loop can give it back. From here on the writer holds seven
            // blocks, which is why 32 - 7 = 25 have to be free after the last case.
            got[6] = again[6];
        }
        first = false;
    }
    EXPECT_EQ(Counts().videoFree, uint32_t(kVideoBlocks - 7)) << "each block handed out once";
    for (int i = 0; i < 7; ++i) ASSERT_EQ(MPM_RetVideoBuffer(w, got[i]), 0) << i;
    MPM_UnregisterSession(r);
    MPM_UnregisterSession(w);
    ExpectPoolsFull();
}

// What a block's header shows through a frame's life, for frames of one
// block and of several, lying side by side in the table and scattered, and
// at the table's end (the pool's last block, and a link from it to the
// address just past the table, which no walk may take for a block): taken
// by a writer, part of the committed frame, free once the reader gave the
// frame back; and taken again, in chain order (listed or chained to a new
// frame), with the pool's list ending where the frame's blocks end.
TEST_F(MediaPoolTest, ABlockShowsItsStateThroughItsFramesTakeCommitAndRelease) {
    const int cache = MPM_Create_Media_Cache(4, 4);
    const int w = MPM_RegisterSession(cache, MP_WRITER_PRIORITY, MP_WRITER, 0, 0);
    const int r = MPM_RegisterSession(cache, MP_READER_PRIORITY, MP_READER, 0, 0);
    VideoBlock* got[kVideoBlocks] = {};
    uint32_t n = 0;
    // With the whole table held by the writer, the blocks in the pool during a case are exactly
    // those its frame gave back. One block too many or too few then shows in the counts and in the
    // next take.
    ASSERT_EQ(MPM_GetVideoBuffers(w, kVideoBlocks, got, &n), 0);
    ASSERT_EQ(n, uint32_t(kVideoBlocks));
    // The cases rely on this: index 31 has to be the table's last block, and neighbouring indexes
    // have to be neighbouring blocks, or the side by side cases would test something else.
    for (int i = 0; i < kVideoBlocks; ++i) ASSERT_EQ(got[i], got[0] + i) << "table order";
    constexpr int kLast = kVideoBlocks - 1;
    struct Case {
        const char* name;
        std::vector<int> chain;  // indexes into got[], in chain order
        bool pastTable;          // the last block links to the address after the table's last block
        bool chained;            // taken again chained to a frame (else listed)
    };
    const Case cases[] = {
        {"one block", {7}, false, false},
        {"one block, taken again chained", {9}, false, true},
        {"side by side", {3, 4, 5, 6}, false, false},
        {"side by side, taken again chained", {11, 12, 13}, false, true},
        {"scattered", {20, 2, 17, 8}, false, false},
        {"scattered, taken again chained", {15, 25, 14}, false, true},
        {"to the table's last block", {kLast - 2, kLast - 1, kLast}, false, true},
        {"the last block linked past the table", {kLast}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const uint32_t size = uint32_t(c.chain.size());
        VideoFrameRecord* f = nullptr;
        ASSERT_EQ(MPM_GetVideoFrame(w, &f), 0);
        EXPECT_EQ(f->state, MPM_FRAME_TAKEN);
        VideoBlock* prev = nullptr;
        for (int i : c.chain) {
            VideoBlock* b = got[i];
            EXPECT_EQ(b->state, MPM_VIDEO_TAKEN);
            b->used = 10;
            b->mediaWord[2] = 5;
            b->prev = prev;
            b->next = nullptr;
            (prev ? prev->next : f->firstBlock) = b;
            prev = b;
        }
        // The address one past the end may be formed but must not be read. A walk that tested the
        // upper bound with "up to and including" would follow this link out of the table.
        if (c.pastTable) prev->next = got[kLast] + 1;
        f->blockCount = size;
        f->totalBytes = 10 * size;
        f->frameType = MPM_KEY_FRAME;
        ASSERT_EQ(MPM_RetVideoFrame(w, f), 0);
        EXPECT_EQ(f->state, MPM_FRAME_COMMITTED);
        for (int i : c.chain) EXPECT_EQ(got[i]->state, MPM_VIDEO_COMMITTED) << i;
        const uint32_t freeBefore = Counts().videoFree;
        VideoFrameRecord* read = nullptr;
        ASSERT_EQ(MPM_GetVideoFrame(r, &read), 0);
        ASSERT_EQ(read, f);
        ASSERT_EQ(MPM_RetVideoFrame(r, read), 0);
        EXPECT_EQ(Counts().videoFree, freeBefore + size) << "the frame's blocks and no more";
        for (int i : c.chain) {
            // The header is already cleared on the way into the pool, before any new take, so used
            // and the media words do not keep the last frame's values while the block is free.
            EXPECT_EQ(got[i]->state, MPM_BLOCK_FREE) << i;
            EXPECT_EQ(got[i]->used, 0u) << i;
            EXPECT_EQ(got[i]->mediaWord[2], 0u) << i;
        }
        // One more than the list holds: the take ends where the list does.
        std::vector<VideoBlock*> again(size + 1);
        if (c.chained) {
            VideoBlock* last = nullptr;
            ASSERT_EQ(MPM_GetVideoFrameChain(w, &f, size + 1, &last), 0);
            ASSERT_EQ(f->blockCount, size);
            n = 0;
            for (VideoBlock* b = f->firstBlock; b && n <= size; b = b->next) again[n++] = b;
            EXPECT_EQ(last, again[size - 1]);
        } else {
            ASSERT_EQ(MPM_GetVideoBuffers(w, size + 1, again.data(), &n), 0);
        }
        ASSERT_EQ(n, size);
        for (uint32_t i = 0; i < size; ++i) {
            EXPECT_EQ(again[i], got[c.chain[i]]) << "at " << i;
            EXPECT_EQ(again[i]->state, MPM_VIDEO_TAKEN) << "at " << i;
        }
        if (c.chained) {
            // Returning the chained frame frees its blocks with it. They are then taken again as a
            // list, so this branch ends like the other one, with the writer holding the blocks and
            // no record, as the next case expects.
            ASSERT_EQ(MPM_RetVideoEmptyFrame(w, f), 0);
            for (uint32_t i = 0; i < size; ++i) EXPECT_EQ(again[i]->state, MPM_BLOCK_FREE) << "at " << i;
            ASSERT_EQ(MPM_GetVideoBuffers(w, size, again.data(), &n), 0);
            ASSERT_EQ(n, size);
        }
    }
    EXPECT_EQ(Counts().videoFree, 0u) << "each block handed out once";
    for (VideoBlock* b : got) ASSERT_EQ(MPM_RetVideoBuffer(w, b), 0);
    MPM_UnregisterSession(r);
    MPM_UnregisterSession(w);
    ExpectPoolsFull();
}

TEST_F(MediaPoolTest, WritersWaitingForBlocksAreServedInTheOrderTheyStartedWaiting) {
    int c1 = MPM_Create_Media_Cache(4, 4);
    int c2 = MPM_Create_Media_Cache(4, 4);
    int w1 = MPM_RegisterSession(c1, MP_WRITER_PRIORITY, MP_WRITER, 1, inbox_.module());
    int w2 = MPM_RegisterSession(c2, MP_WRITER_PRIORITY, MP_WRITER, 2, inbox_.module());
    std::vector<AudioBlock*> taken(kAudioBlocks);
    for (auto& b : taken) ASSERT_EQ(MPM_GetAudioBuffer(w1, &b), 0);
    AudioBlock* none = nullptr;
    // The second writer runs into the empty pool before the first, so the first returned block is
    // announced to it. It does not take that block, and the next return still goes to the other
    // writer: a waiter gets one message and then leaves the queue.
    EXPECT_EQ(MPM_GetAudioBuffer(w2, &none), 1);
    EXPECT_EQ(MPM_GetAudioBuffer(w1, &none), 1);
    ASSERT_EQ(MPM_RetAudioEmptyBuffer(w1, taken[0]), 0);
    EXPECT_EQ(inbox_.Take(), (Messages{{MPM_MSG_AUDIO_BLOCKS_FREE, 2}})) << "one free block, one message";
    ASSERT_EQ(MPM_RetAudioEmptyBuffer(w1, taken[1]), 0);
    EXPECT_EQ(inbox_.Take(), (Messages{{MPM_MSG_AUDIO_BLOCKS_FREE, 1}}));
}

TEST_F(MediaPoolTest, ACacheWithSessionsCannotBeDestroyed) {
    int cache = MPM_Create_Media_Cache(4, 4);
    int r = MPM_RegisterSession(cache, MP_READER_PRIORITY, MP_READER, 0, 0);
    // The refusal has to come before anything is taken apart. Registration put the reader into
    // both halves, and both still list it afterwards, so the session can be ended normally and the
    // cache destroyed then.
    EXPECT_EQ(mpm_DestroyCache(cache), -23);
    int audio = 0, video = 0;
    ASSERT_EQ(mpm_GetFrameCacheIds(cache, &audio, &video), 0);
    EXPECT_EQ(mp_GetCache(audio)->readers.Count(), 1u);
    EXPECT_EQ(mp_GetCache(video)->readers.Count(), 1u);
    EXPECT_EQ(MPM_UnregisterSession(r), 0);
    EXPECT_EQ(mpm_DestroyCache(cache), 0);
}

TEST_F(MediaPoolTest, RegistrationChecksItsValues) {
    int cache = MPM_Create_Media_Cache(4, 4);
    // The calls run while the array is being filled, in the order written, and the loop only
    // compares their results. The Ex form takes module, priority, start and type in that order
    // after the cache, so the first three rows spoil priority, start and type in turn. Note the
    // row for cache + 1: an unused cache id gives 0 and not a negative value, so callers have to
    // test for an id above 0.
    struct Case {
        int result, expected;
    } cases[] = {
        {MPM_RegisterSessionEx(cache, 0, 0, 1, 1, 0), -1},
        {MPM_RegisterSessionEx(cache, 0, 1, 0, 1, 0), -1},
        {MPM_RegisterSessionEx(cache, 0, 1, 1, 3, 0), -1},
        {MPM_RegisterSessionEx(0, 0, 1, 1, 1, 0), -1},
        {MPM_RegisterSessionEx(cache + 1, 0, 1, 1, 1, 0), 0},
        {MPM_GetAudioBuffer(0, nullptr), -1},
        {MPM_GetAudioBuffer(77, nullptr), -1},
        {MPM_UnregisterSession(77), -1},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(cases[i].result, cases[i].expected) << "case " << i;
    // An audio-only session has no video half.
    int a = MPM_RegisterAudioSession(cache, 0, MP_READER_PRIORITY, MP_START_OLDEST, MP_READER, 0);
    ASSERT_GT(a, 0);
    VideoFrameRecord* f = nullptr;
    EXPECT_EQ(MPM_GetVideoFrame(a, &f), -1);
    EXPECT_EQ(MPM_UnregisterAudioSession(a), 0);
}

TEST_F(MediaPoolTest, AForcedFlushEmptiesBothHalves) {
    int cache = MPM_Create_Media_Cache(4, 4);
    int w = MPM_RegisterSession(cache, MP_READER_PRIORITY, MP_WRITER, 0, 0);
    ASSERT_EQ(WriteFrame(w, true, 1), 0);
    AudioBlock* b = nullptr;
    ASSERT_EQ(MPM_GetAudioBuffer(w, &b), 0);
    ASSERT_EQ(MPM_RetAudioBuffer(w, b), 0);
    // The entries were committed with no reader present, so nobody would ever give them back. The
    // flush frees the video frame and the audio block while the writer stays registered.
    EXPECT_EQ(MPM_FlushCache(cache), 0);
    ExpectPoolsFull();
    EXPECT_EQ(MPM_FlushCache(cache + 1), -2);
}

// Random sequences of writer, reader and flush operations on a video cache:
// after every step each node is in exactly one list, every frame record and
// block is either free or carried by exactly one node, a reader sees frames
// in commit order, and a reader that starts or skips ahead starts at a key
// frame.
TEST_F(MediaPoolTest, PropertyVideoNodesFramesAndBlocksAreNeverLostAndReadersStartAtKeyFrames) {
    int skips = 0, waits = 0, dropped = 0;  // so the run is known to cover them
    for (uint32_t seed = 1; seed <= 25; ++seed) {
        std::mt19937 rng(seed);
        // Takes the remainder of the raw generator value, so n = 4 gives 0 to 3. Failure messages
        // name the seed and the step, which is what is needed to find the failing sequence again.
        auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<uint32_t>(n)); };
        const int cache = MPM_Create_Media_Cache(2, static_cast<uint16_t>(3 + pick(6)));
        ASSERT_GT(cache, 0);
        const int video = VideoCacheOf(cache);
        const int writer = MPM_RegisterSession(cache, 1 + pick(2), MP_WRITER, 0, 0);
        // held is the frame the reader has out, if any, and last the stamp of the frame it read
        // most recently. A last of -1 means it has read nothing since registering, so its next
        // frame has to be a key frame.
        struct Reader {
            int id = 0;
            VideoFrameRecord* held = nullptr;
            int64_t last = -1;
        };
        std::vector<Reader> readers(3);
        auto registerReader = [&](Reader& r) {
            r = Reader{};
            r.id = MPM_RegisterSessionEx(cache, 0, 1 + pick(2), 1 + pick(2), MP_READER, 0);
            ASSERT_GT(r.id, 0);
        };
        for (auto& r : readers) registerReader(r);
        VideoFrameRecord* building = nullptr;
        uint32_t stamp = 0;

        for (int step = 0; step < 800; ++step) {
            // Twelve values set the mix: 0 to 4 go to the writer, 5 to 8 to a reader, 9 registers
            // a reader anew, 10 asks about key frames, and 11 flushes one time in four, so that
            // flushes stay rare enough for the cache to fill.
            const int op = pick(12);
            Reader& rd = readers[static_cast<size_t>(pick(3))];
            if (op <= 4) {  // the writer builds, commits or abandons a frame
                if (!building) {
                    VideoFrameRecord* f = nullptr;
                    const int r = MPM_GetVideoFrame(writer, &f);
                    ASSERT_TRUE(r == 0 || r == 1) << r;
                    waits += r;
                    if (r == 0) building = f;
                } else if (op <= 1 && building->blockCount < 3) {
                    VideoBlock* b = nullptr;
                    const int r = MPM_GetVideoBuffer(writer, &b);
                    ASSERT_TRUE(r == 0 || r == 1) << r;
                    if (r == 0) {
                        // Puts the new block at the front of the chain. It is linked at once
                        // because the check after each step counts blocks by walking from the
                        // records, and a block taken but not linked would look lost.
                        b->next = building->firstBlock;
                        if (building->firstBlock) building->firstBlock->prev = b;
                        building->firstBlock = b;
                        ++building->blockCount;
                    }
                } else if (op == 4) {
                    ASSERT_EQ(MPM_FreeVideoFrameBuffers(writer, building), 0);
                    building = nullptr;
                } else if (building->firstBlock) {
                    // Stamps are given out at commit and not when the frame is begun, so abandoned
                    // frames leave no gap and a gap seen by a reader means it skipped frames. The
                    // stamp goes on the first block, and frames without blocks are not committed,
                    // so readers can rely on firstBlock.
                    building->firstBlock->mediaWord[0] = ++stamp;
                    building->frameType = pick(4) == 0 ? MPM_KEY_FRAME : 0;
                    ASSERT_EQ(MPM_RetVideoFrame(writer, building), 0);
                    building = nullptr;
                }
            } else if (op <= 8) {  // a reader takes, releases or puts back
                if (rd.held) {
                    const int r = pick(5) == 0 ? MPM_PutBackVideoFrame(rd.id, rd.held)
                                               : MPM_RetVideoFrame(rd.id, rd.held);
                    ASSERT_EQ(r, 0);
                    rd.held = nullptr;
                } else {
                    VideoFrameRecord* f = nullptr;
                    const int r = MPM_GetVideoFrame(rd.id, &f);
                    ASSERT_TRUE(r == 0 || r == 1) << r;
                    if (r == 0) {
                        const int64_t got = f->firstBlock->mediaWord[0];
                        // Equal is allowed because a frame that was put back comes out again with
                        // the same stamp.
                        ASSERT_GE(got, rd.last) << "seed " << seed << " step " << step;
                        // A reader at stamp 4 that next gets 7 has lost 5 and 6, through an
                        // overwrite or a flush, and 7 then has to be a key frame. Getting 5 needs
                        // no key frame, as it follows directly.
                        if (got > rd.last + 1 && rd.last >= 0) ++skips;
                        if (got > rd.last + 1 || rd.last < 0) {
                            ASSERT_EQ(f->frameType, MPM_KEY_FRAME) << "seed " << seed << " step " << step;
                        }
                        rd.last = got;
                        rd.held = f;
                    }
                }
            } else if (op == 9) {
                if (!rd.held) {
                    ASSERT_EQ(MPM_UnregisterSession(rd.id), 0);
                    registerReader(rd);
                }
            } else if (op == 10) {
                ASSERT_GE(MPM_CheckVideoKeyFrame(rd.id), 0);
            } else if (pick(4) == 0) {
                ASSERT_EQ(MPM_FlushCache(cache), 0);
            }

            ASSERT_EQ(mptest::CheckNodeLists(video), "") << "seed " << seed << " step " << step;
            FrameCache* c = mp_GetCache(video);
            dropped += c->droppedList.Count() > 0;
            uint32_t carried = 0, blocks = 0;
            // A node that is not free carries a record, including the one the writer is still
            // building, so free records plus such nodes have to make up the total. With 16 records
            // and 5 nodes in use, 11 have to be free. The blocks are counted the same way along
            // each record's chain.
            for (uint32_t i = 0; i < c->nodeCount; ++i) {
                const FrameNode& n = c->nodes[i];
                if (n.state == MP_NODE_FREE) continue;
                ++carried;
                for (auto* b = static_cast<VideoFrameRecord*>(n.buffer)->firstBlock; b; b = b->next) ++blocks;
            }
            const MPM_PoolCounts counts = Counts();
            ASSERT_EQ(counts.framesFree + carried, counts.framesTotal) << "seed " << seed << " step " << step;
            ASSERT_EQ(counts.videoFree + blocks, counts.videoTotal) << "seed " << seed << " step " << step;
        }
        for (auto& r : readers) {
            if (r.held) {
                ASSERT_EQ(MPM_RetVideoFrame(r.id, r.held), 0);
            }
            ASSERT_EQ(MPM_UnregisterSession(r.id), 0);
        }
        if (building) {
            ASSERT_EQ(MPM_FreeVideoFrameBuffers(writer, building), 0);
        }
        ASSERT_EQ(MPM_UnregisterSession(writer), 0);
        ASSERT_EQ(mpm_DestroyCache(cache), 0);
        ExpectPoolsFull();
    }
    // Guards the test itself: if the mix of operations stopped reaching skips, waits or dropped
    // nodes, the checks above would pass without having tested them.
    EXPECT_GT(skips, 0);
    EXPECT_GT(waits, 0);
    EXPECT_GT(dropped, 0);
}

// One writer thread and four reader threads that wait for their messages
// whenever they find nothing: every reader gets every frame, in order, and no
// wake-up is lost (a lost one would leave a thread waiting past its bound).
TEST(MediaPoolThreads, EveryReaderGetsEveryFrameAndNoWakeUpIsLost) {
    mptest::Inbox keepFramework;  // keeps the framework running throughout
    ASSERT_EQ(MPM_InitMemPoolMedia(8, 24, 16), 0);
    const int cache = MPM_Create_Media_Cache(4, 6);
    constexpr uint32_t kCount = 3000;
    constexpr int kReaders = 4;
    constexpr uint16_t kWaitUnits = 5000;  // about five seconds
    std::atomic<int> lostWakeUps{0};

    // The message's content is ignored, as it only tells the thread to try its take again. A
    // result of 0 after the time limit is counted as a lost wake-up, and that count also ends the
    // loops of the other threads, so the test fails instead of hanging.
    auto waitFor = [&](uint16_t module) {
        uint32_t payload = 0;
        uint16_t length = sizeof payload, sender = 0;
        if (MCT_WaitMessage(module, &sender, &payload, &length, kWaitUnits) == 0) ++lostWakeUps;
    };

    std::vector<uint16_t> modules;
    std::vector<int> readers;
    for (int i = 0; i < kReaders; ++i) {
        modules.push_back(MCT_RegisterModule(1, 0, 0));
        // Reader priority makes the writer wait for slow readers instead of overwriting, without
        // which they could not all see each frame. The readers are registered before the writer
        // begins, so each of them can start at frame 0.
        readers.push_back(MPM_RegisterSessionEx(cache, modules.back(), MP_READER_PRIORITY, MP_START_OLDEST,
                                                MP_READER, uint32_t(i)));
        ASSERT_GT(readers.back(), 0);
    }
    const uint16_t writerModule = MCT_RegisterModule(1, 0, 0);
    const int writer = MPM_RegisterSession(cache, MP_WRITER_PRIORITY, MP_WRITER, 99, writerModule);

    // Sized before the threads start, so the outer vector does not move while they run. Each
    // thread appends to its own element, and the main thread reads them after the joins, so no
    // lock is needed.
    std::vector<std::vector<uint32_t>> seen(kReaders);
    std::vector<std::thread> threads;
    for (int i = 0; i < kReaders; ++i)
        threads.emplace_back([&, i] {
            while (seen[size_t(i)].size() < kCount && lostWakeUps == 0) {
                VideoFrameRecord* f = nullptr;
                const int r = MPM_GetVideoFrame(readers[size_t(i)], &f);
                if (r == 1) {
                    waitFor(modules[size_t(i)]);
                    continue;
                }
                ASSERT_EQ(r, 0);
                seen[size_t(i)].push_back(f->firstBlock->mediaWord[0]);
                ASSERT_EQ(MPM_RetVideoFrame(readers[size_t(i)], f), 0);
            }
        });
    // There is no step in the loop header: n moves on only after a commit, so a wait followed by
    // continue tries the same frame again. The inner loop over the blocks works the same way,
    // keeping the record and the blocks already linked while it waits.
    for (uint32_t n = 0; n < kCount && lostWakeUps == 0;) {
        VideoFrameRecord* f = nullptr;
        if (MPM_GetVideoFrame(writer, &f) == 1) {
            waitFor(writerModule);
            continue;
        }
        VideoBlock* tail = nullptr;
        for (uint32_t b = 0; b < 2 && lostWakeUps == 0;) {
            VideoBlock* block = nullptr;
            if (MPM_GetVideoBuffer(writer, &block) == 1) {
                waitFor(writerModule);
                continue;
            }
            block->used = 10;
            block->mediaWord[0] = n;
            block->prev = tail;
            (tail ? tail->next : f->firstBlock) = block;
            tail = block;
            ++b;
        }
        f->blockCount = 2;
        f->totalBytes = 20;
        // Frames 0, 10, 20 and so on are key frames. Frame 0 has to be one, since a reader cannot
        // start before a key frame and would otherwise miss the first frames.
        f->frameType = n % 10 == 0 ? MPM_KEY_FRAME : 0;
        ASSERT_EQ(MPM_RetVideoFrame(writer, f), 0);
        ++n;
    }
    for (auto& t : threads) t.join();
    ASSERT_EQ(lostWakeUps, 0);
    for (const auto& got : seen) {
        ASSERT_EQ(got.size(), kCount);
        for (uint32_t n = 0; n < kCount; ++n) ASSERT_EQ(got[n], n);
    }
    for (int r : readers) EXPECT_EQ(MPM_UnregisterSession(r), 0);
    EXPECT_EQ(MPM_UnregisterSession(writer), 0);
    MPM_PoolCounts c{};
    MPM_GetPoolCounts(&c);
    EXPECT_EQ(c.videoFree, c.videoTotal);
    EXPECT_EQ(c.framesFree, c.framesTotal);
    EXPECT_EQ(MPM_ReleaseMemPoolMedia(), 0);
}

TEST(MediaPoolModule, TheLastStopTakesItsFrameCachesAlongWhenOthersKeepThemStarted) {
    // This extra start keeps the frame caches running after the media pools stop, so their state
    // can still be inspected below. The stop at the end of the test is its counterpart.
    ASSERT_EQ(MP_InitMemPool(), 0);  // another user of the frame caches
    ASSERT_EQ(MPM_InitMemPoolMedia(4, 4, 4), 0);
    const int idle = MPM_Create_Media_Cache(2, 2);
    const int busy = MPM_Create_Media_Cache(2, 2);
    int idleAudio = 0, idleVideo = 0, busyAudio = 0, busyVideo = 0;
    ASSERT_EQ(mpm_GetFrameCacheIds(idle, &idleAudio, &idleVideo), 0);
    ASSERT_EQ(mpm_GetFrameCacheIds(busy, &busyAudio, &busyVideo), 0);
    const int w = MPM_RegisterSession(idle, MP_WRITER_PRIORITY, MP_WRITER, 0, 0);
    AudioBlock* b = nullptr;
    ASSERT_EQ(MPM_GetAudioBuffer(w, &b), 0);
    ASSERT_EQ(MPM_RetAudioBuffer(w, b), 0);
    const int holder = MPM_RegisterSession(busy, MP_READER_PRIORITY, MP_READER, 0, 0);
    const int w2 = MPM_RegisterSession(busy, MP_WRITER_PRIORITY, MP_WRITER, 0, 0);
    ASSERT_EQ(MPM_GetAudioBuffer(w2, &b), 0);
    ASSERT_EQ(MPM_RetAudioBuffer(w2, b), 0);
    // This reader now holds an entry of the busy cache's audio half. The idle cache has a session
    // and a committed entry but nobody holding one, which is the difference the stop has to
    // respect.
    ASSERT_EQ(MPM_GetAudioBuffer(holder, &b), 0);

    ASSERT_EQ(MPM_ReleaseMemPoolMedia(), 0);
    EXPECT_EQ(mp_GetCache(idleAudio)->kind, MP_CACHE_FREE);
    EXPECT_EQ(mp_GetCache(idleVideo)->kind, MP_CACHE_FREE);
    EXPECT_EQ(mp_GetCache(busyVideo)->kind, MP_CACHE_FREE);
    FrameCache* kept = mp_GetCache(busyAudio);
    ASSERT_EQ(kept->kind, MP_CACHE_IN_USE) << "a reader still holds an entry there";
    // The kept cache outlives the media pools, so its release hook has to be the default one
    // again. A hook belonging to the media pools would act on blocks that are gone when the cache
    // later releases the entry.
    EXPECT_EQ(kept->hooks.release, mp_DefaultHooks().release);
    EXPECT_EQ(MP_ReleaseMemPool(), 0);
}

// The data areas are one mapping carved into blocks: every block of a pool
// larger than a few huge pages (and no multiple of one) starts empty and
// holds its whole capacity without touching another's, start after start.
TEST(MediaPoolModule, EveryBlockHasAWholeAreaOfItsOwnStartingEmpty) {
    constexpr uint32_t kBlocks = 3001;
    // The second round matters for the zero check: the first one filled each area with a nonzero
    // pattern, and a new start has to show none of it.
    for (int start = 0; start < 2; ++start) {
        ASSERT_EQ(MPM_InitMemPoolMedia(3, int(kBlocks), 4), 0);
        const int cache = MPM_Create_Media_Cache(2, 2);
        const int w = MPM_RegisterSession(cache, MP_WRITER_PRIORITY, MP_WRITER, 0, 0);
        std::vector<VideoBlock*> blocks(kBlocks);
        // A call may hand out fewer blocks than asked for, so the loop moves on by the number it
        // got. The result 1, for an empty pool, would fail the assertion.
        for (uint32_t n = 0, got = 0; n < kBlocks; n += got)
            ASSERT_EQ(MPM_GetVideoBuffers(w, kBlocks - n, blocks.data() + n, &got), 0);
        for (uint32_t i = 0; i < kBlocks; ++i) {
            VideoBlock* b = blocks[i];
            ASSERT_EQ(b->capacity, MPM_VIDEO_BLOCK_BYTES);
            ASSERT_EQ(std::count(b->data, b->data + b->capacity, 0), b->capacity) << "block " << i;
            // The pattern runs from 1 to 251, so it fits a byte and is never the zero of an
            // untouched area. Blocks 256 apart still differ, for example 1 for block 0 and 6 for
            // block 256.
            std::memset(b->data, int(i % 251) + 1, b->capacity);
        }
        // A separate pass after the last area is written: if two areas overlapped, the later write
        // would have changed the earlier block's bytes, which a check right after each write would
        // miss.
        for (uint32_t i = 0; i < kBlocks; ++i) {
            const VideoBlock* b = blocks[i];
            ASSERT_EQ(std::count(b->data, b->data + b->capacity, uint8_t(i % 251 + 1)), b->capacity)
                << "block " << i;
            ASSERT_EQ(MPM_RetVideoBuffer(w, blocks[i]), 0);
        }
        MPM_UnregisterSession(w);
        ASSERT_EQ(MPM_ReleaseMemPoolMedia(), 0);
    }
    // A stop gives the whole mapping back, whatever the areas' sizes (three
    // audio blocks are no whole number of pages): starts do not pile up.
    auto mappedKb = [] {
        std::ifstream status("/proc/self/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("VmSize:", 0) == 0) return std::stol(line.substr(7));
        return 0L;
    };
    // The address space can only be compared where freed memory really leaves the process.
    // Elsewhere the test ends here, with the block checks above already done.
    if (testsupport::kFreedMemoryIsHeldBack) return;
    const long before = mappedKb();
    for (int start = 0; start < 32; ++start) {
        ASSERT_EQ(MPM_InitMemPoolMedia(3, int(kBlocks), 4), 0);
        ASSERT_EQ(MPM_ReleaseMemPoolMedia(), 0);
    }
    // The limit is spread over 32 starts, 128 kB for each, which leaves room for small growth
    // elsewhere in the process while a mapping left behind at each stop would add up.
    EXPECT_LT(mappedKb() - before, 4096) << "kB of address space kept by 32 starts";
}

TEST(MediaPoolModule, CallsBeforeTheStartAreRefused) {
    // No fixture here, so this relies on earlier tests having stopped the pools as often as they
    // started them. Creating a cache or stopping gives -1, while the session calls give -2, so a
    // caller can tell a pool that is not running from a bad session id, which gives -1 once it
    // runs.
    EXPECT_EQ(MPM_Create_Media_Cache(1, 1), -1);
    EXPECT_EQ(MPM_RegisterSession(1, 1, 1, 0, 0), -2);
    AudioBlock* b = nullptr;
    EXPECT_EQ(MPM_GetAudioBuffer(1, &b), -2);
    EXPECT_EQ(MPM_ReleaseMemPoolMedia(), -1);
    // A negative count makes the start fail. The start has to undo whatever it had set up by then,
    // which is why the frame cache call below still reports that nothing is started.
    EXPECT_EQ(MPM_InitMemPoolMedia(-1, 0, 0), -1);
    EXPECT_EQ(MP_CreateCache(8, 1), MP_ERR_NOT_STARTED) << "a failed start leaves the frame caches stopped";
}

}  // namespace
