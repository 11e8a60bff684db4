// Buffer caches of both kinds: hand-out order, counted and uncounted
// readers, the writer's state, growth of data areas, the reclaim of blocks
// held by a reader that went away, and the shared kind across two handles.
#include "session/media/BFC.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/rt/Clock.h"

namespace {

std::string TestNamespace() {
    return "caddow-test-" + std::to_string(getpid()) + "-";
}
// Shared objects outlive their handles: a test removes its own.
void RemoveSharedObjects() {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator("/dev/shm", ec))
        if (e.path().filename().string().rfind(TestNamespace(), 0) == 0)
            std::filesystem::remove(e.path(), ec);
}

class BfcTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        rt::SetClock(&clock);
        BFC_SetNamespace(TestNamespace());
        name = std::string("Global\\BFC_TEST_") +
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        for (char& c : name)
            if (c == '/') c = '_';
        cache = BFC_CreateCache(GetParam(), name.c_str());
        ASSERT_NE(cache, nullptr);
    }
    void TearDown() override {
        EXPECT_EQ(BFC_DestroyCache(cache), 0);
        RemoveSharedObjects();
        rt::SetClock(nullptr);
    }
    // Writes one picture whose first byte is `tag`.
    void Write(BfcSession& w, uint8_t tag, uint32_t size = 64) {
        uint8_t* data = nullptr;
        uint32_t got = 0;
        ASSERT_EQ(BFC_GetBuffer(&w, size, 0, &data, &got), 0);
        ASSERT_GE(got, size);
        data[0] = tag;
        w.userData->width = tag;
        ASSERT_EQ(BFC_ReleaseBuffer(&w, 0), 0);
    }
    // The tag of the picture read in `mode`, -1 for none.
    int Read(BfcSession& r, int mode) {
        uint8_t* data = nullptr;
        uint32_t got = 0;
        if (BFC_GetBuffer(&r, 0, mode, &data, &got) != 0) return -1;
        const int tag = data[0];
        EXPECT_EQ(static_cast<int>(r.userData->width), tag);
        EXPECT_EQ(BFC_ReleaseBuffer(&r, 0), 0);
        return tag;
    }
    int WriterState(BfcSession& w) {
        int state = -1;
        EXPECT_EQ(BFC_GetWriterState(&w, &state), 0);
        return state;
    }

    rt::ManualClock clock;
    std::string name;
    BfcCache* cache = nullptr;
};

TEST_P(BfcTest, ReadersTakePicturesInOrderOrTheNewest) {
    BfcSession w, r;
    ASSERT_EQ(BFC_OpenSession(&w, cache, BFC_WRITER, 1), 0);
    ASSERT_EQ(BFC_OpenSession(&r, cache, BFC_READER, 1), 0);
    EXPECT_EQ(Read(r, BFC_READ_NEXT), -1);
    Write(w, 1);
    Write(w, 2);
    EXPECT_EQ(Read(r, BFC_READ_NEXT), 1);
    EXPECT_EQ(Read(r, BFC_READ_NEXT), 2);
    EXPECT_EQ(Read(r, BFC_READ_NEXT), -1);

    // A late reader waits for the next picture, but may take the newest.
    BfcSession late;
    ASSERT_EQ(BFC_OpenSession(&late, cache, BFC_READER, 1), 0);
    EXPECT_EQ(Read(late, BFC_READ_NEXT), -1);
    EXPECT_EQ(Read(late, BFC_READ_NEWEST), 2);

    // A discarded writer block keeps its previous picture.
    uint8_t* data = nullptr;
    uint32_t size = 0;
    ASSERT_EQ(BFC_GetBuffer(&w, 64, 0, &data, &size), 0);
    data[0] = 99;  // not committed
    ASSERT_EQ(BFC_ReleaseBuffer(&w, 1), 0);
    EXPECT_EQ(Read(late, BFC_READ_NEWEST), 2);
    EXPECT_EQ(BFC_ReleaseBuffer(&w, 0), -1);  // nothing held
    for (BfcSession* s : {&w, &r, &late}) EXPECT_EQ(BFC_CloseSession(s), 0);
}

TEST_P(BfcTest, ACountedReaderHoldsTheWriterUntilItConsumes) {
    BfcSession w, r;
    ASSERT_EQ(BFC_OpenSession(&w, cache, BFC_WRITER, 1), 0);
    ASSERT_EQ(BFC_OpenSession(&r, cache, BFC_READER, 0), 0);
    Write(w, 1);
    EXPECT_EQ(WriterState(w), 0);  // a free block, none consumed
    Write(w, 2);
    EXPECT_EQ(WriterState(w), 4);  // both wait for the reader
    uint8_t* data = nullptr;
    uint32_t size = 0;
    EXPECT_EQ(BFC_GetBuffer(&w, 64, 0, &data, &size), -1);
    EXPECT_EQ(Read(r, BFC_READ_NEXT), 1);
    EXPECT_EQ(WriterState(w), 1);  // consumed and free
    Write(w, 3);
    EXPECT_EQ(Read(r, BFC_READ_NEXT), 2);
    EXPECT_EQ(Read(r, BFC_READ_NEXT), 3);
    // Closing a counted reader releases what it still owed.
    Write(w, 4);
    Write(w, 5);
    EXPECT_EQ(BFC_CloseSession(&r), 0);
    EXPECT_EQ(WriterState(w), 0);
    EXPECT_EQ(BFC_CloseSession(&w), 0);
}

TEST_P(BfcTest, AreasGrowForLargerPicturesAndReadersFollow) {
    BfcSession w, r;
    ASSERT_EQ(BFC_OpenSession(&w, cache, BFC_WRITER, 1), 0);
    ASSERT_EQ(BFC_OpenSession(&r, cache, BFC_READER, 1), 0);
    Write(w, 1, 1000);
    Write(w, 2, 1000);
    uint8_t* data = nullptr;
    uint32_t size = 0;
    ASSERT_EQ(BFC_GetBuffer(&w, 10, 0, &data, &size), 0);
    EXPECT_EQ(size, 1000u);  // a smaller picture keeps the larger area
    ASSERT_EQ(BFC_ReleaseBuffer(&w, 1), 0);
    Write(w, 3, 5000);
    ASSERT_EQ(BFC_GetBuffer(&r, 0, BFC_READ_NEWEST, &data, &size), 0);
    EXPECT_EQ(size, 5000u);
    EXPECT_EQ(data[0], 3);
    // The cache cannot go while a block is held (a local cache says so).
    if (GetParam() == BFC_KIND_LOCAL) {
        EXPECT_EQ(BFC_DestroyCache(cache), -1);
    }
    ASSERT_EQ(BFC_ReleaseBuffer(&r, 0), 0);
    BFC_CloseSession(&w);
    BFC_CloseSession(&r);
}

INSTANTIATE_TEST_SUITE_P(Kinds, BfcTest, ::testing::Values(BFC_KIND_LOCAL, BFC_KIND_SHARED));

// Resident pages of [data, data + bytes), the first page included.
std::size_t ResidentPages(const uint8_t* data, std::size_t bytes) {
    const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<uintptr_t>(data) / page * page;
    const std::size_t pages = (reinterpret_cast<uintptr_t>(data) + bytes - start + page - 1) / page;
    std::vector<unsigned char> in(pages);
    if (::mincore(reinterpret_cast<void*>(start), pages * page, in.data()) != 0) return pages;
    std::size_t n = 0;
    for (unsigned char v : in) n += v & 1;
    return n;
}

// A stream's first picture comes at the source's size (8 MB at 1080p)
// before the tiles say theirs: the block keeps that size, but the pages
// past the tile-size pictures written into it afterwards stop being
// resident, while the picture in it reads back whole.
TEST(BfcLocal, ABlockGrownForALargePictureGivesBackWhatASmallerOneLeaves) {
    BfcCache* cache = BFC_CreateCache(BFC_KIND_LOCAL, nullptr);
    ASSERT_NE(cache, nullptr);
    BfcSession w, r;
    ASSERT_EQ(BFC_OpenSession(&w, cache, BFC_WRITER, 1), 0);
    ASSERT_EQ(BFC_OpenSession(&r, cache, BFC_READER, 1), 0);
    constexpr uint32_t kLarge = 1920 * 1080 * 4, kSmall = 406 * 204 * 4;
    const uint8_t* grown[2] = {nullptr, nullptr};
    for (int round = 0; round < 4; ++round) {
        const uint32_t size = round < 2 ? kLarge : kSmall;
        uint8_t* data = nullptr;
        uint32_t got = 0;
        ASSERT_EQ(BFC_GetBuffer(&w, size, 0, &data, &got), 0);
        EXPECT_EQ(got, kLarge) << "the area keeps its size (round " << round << ")";
        std::memset(data, 0x40 + round, size);
        if (round < 2) grown[round] = data;
        ASSERT_EQ(BFC_ReleaseBuffer(&w, 0), 0);
        ASSERT_EQ(BFC_GetBuffer(&r, 0, BFC_READ_NEWEST, &data, &got), 0);
        EXPECT_EQ(data[0], 0x40 + round);
        EXPECT_EQ(data[size - 1], 0x40 + round);
        ASSERT_EQ(BFC_ReleaseBuffer(&r, 0), 0);
    }
    const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    for (const uint8_t* area : grown) {
        ASSERT_NE(area, nullptr);
        EXPECT_LE(ResidentPages(area, kLarge), kSmall / page + 2)
            << "the tail past the small picture stays resident";
    }
    BFC_CloseSession(&w);
    BFC_CloseSession(&r);
    EXPECT_EQ(BFC_DestroyCache(cache), 0);
}

TEST(BfcShared, TwoHandlesShareBlocksAndAStuckReaderIsReclaimed) {
    rt::ManualClock clock;
    rt::SetClock(&clock);
    BFC_SetNamespace(TestNamespace());
    const char* name = "Global\\Brontal_Tarsel_TUNNEL_BUFFER_CTRL_G0_C7";
    BfcCache* writerSide = BFC_CreateCache(BFC_KIND_SHARED, name);
    BfcCache* readerSide = BFC_CreateCache(BFC_KIND_SHARED, name);
    ASSERT_NE(writerSide, nullptr);
    ASSERT_NE(readerSide, nullptr);
    EXPECT_EQ(BFC_Header(readerSide)->kind, 1u);

    BfcSession w, r;
    ASSERT_EQ(BFC_OpenSession(&w, writerSide, BFC_WRITER, 1), 0);
    ASSERT_EQ(BFC_OpenSession(&r, readerSide, BFC_READER, 0), 0);
    for (uint8_t tag = 1; tag <= 2; ++tag) {
        uint8_t* data = nullptr;
        uint32_t size = 0;
        ASSERT_EQ(BFC_GetBuffer(&w, 300, 0, &data, &size), 0);
        std::memset(data, tag, size);
        ASSERT_EQ(BFC_ReleaseBuffer(&w, 0), 0);
    }
    uint8_t* data = nullptr;
    uint32_t size = 0;
    ASSERT_EQ(BFC_GetBuffer(&r, 0, BFC_READ_NEXT, &data, &size), 0);
    EXPECT_EQ(data[299], 1);
    // The reader keeps the block and never consumes the other: the writer
    // has no block until 15 s after the last hand-out.
    EXPECT_EQ(BFC_GetBuffer(&w, 300, 0, &data, &size), -1);
    clock.Advance(std::chrono::milliseconds(14'000));
    EXPECT_EQ(BFC_GetBuffer(&w, 300, 0, &data, &size), -1);
    clock.Advance(std::chrono::milliseconds(1'000));
    ASSERT_EQ(BFC_GetBuffer(&w, 300, 0, &data, &size), 0);
    EXPECT_EQ(BFC_Header(writerSide)->resetCounter, 1u);
    EXPECT_EQ(BFC_Header(writerSide)->registeredReaders, 0u);
    ASSERT_EQ(BFC_ReleaseBuffer(&w, 0), 0);
    // The slow reader comes back: its release re-registers it.
    ASSERT_EQ(BFC_ReleaseBuffer(&r, 0), 0);
    EXPECT_EQ(BFC_Header(writerSide)->registeredReaders, 1u);
    BFC_CloseSession(&r);
    BFC_CloseSession(&w);
    EXPECT_EQ(BFC_DestroyCache(readerSide), 0);
    EXPECT_EQ(BFC_DestroyCache(writerSide), 0);
    RemoveSharedObjects();
    rt::SetClock(nullptr);
}

// A deep local cache: the writer works ahead of its reader as far as the
// pictures' size allows, reuses a taken picture's block before an empty one,
// and readers still get every picture in order.
class BfcDeep : public ::testing::Test {
protected:
    void SetUp() override {
        rt::SetClock(&clock);
        cache = BFC_CreateCache(BFC_KIND_LOCAL, nullptr, BFC_MAX_BLOCKS);
        ASSERT_NE(cache, nullptr);
        ASSERT_EQ(BFC_OpenSession(&w, cache, BFC_WRITER, 1), 0);
        ASSERT_EQ(BFC_OpenSession(&r, cache, BFC_READER, 1), 0);
    }
    void TearDown() override {
        BFC_CloseSession(&w);
        BFC_CloseSession(&r);
        EXPECT_EQ(BFC_DestroyCache(cache), 0);
        rt::SetClock(nullptr);
    }
    void Write(uint8_t tag, uint32_t size, int mode = BFC_COMMIT) {
        uint8_t* data = nullptr;
        uint32_t got = 0;
        ASSERT_EQ(BFC_GetBuffer(&w, size, 0, &data, &got), 0);
        data[0] = tag;
        ASSERT_EQ(BFC_ReleaseBuffer(&w, mode), 0);
    }
    int Read() {
        uint8_t* data = nullptr;
        uint32_t got = 0;
        if (BFC_GetBuffer(&r, 0, BFC_READ_NEXT, &data, &got) != 0) return -1;
        const int tag = data[0];
        EXPECT_EQ(BFC_ReleaseBuffer(&r, 0), 0);
        return tag;
    }
    int WriterState() {
        int state = -1;
        EXPECT_EQ(BFC_GetWriterState(&w, &state), 0);
        return state;
    }
    int BlocksWithData() {
        int n = 0;
        for (int i = 0; i < BFC_BlockCount(cache); ++i) n += BFC_Block(cache, i)->dataSize > 0;
        return n;
    }

    rt::ManualClock clock;
    BfcCache* cache = nullptr;
    BfcSession w, r;
};

TEST(BfcBlocks, OnlyALocalCacheMayHoldMoreThanTwo) {
    EXPECT_EQ(BFC_CreateCache(BFC_KIND_LOCAL, nullptr, 1), nullptr);
    EXPECT_EQ(BFC_CreateCache(BFC_KIND_LOCAL, nullptr, BFC_MAX_BLOCKS + 1), nullptr);
    EXPECT_EQ(BFC_CreateCache(BFC_KIND_SHARED, "Global\\BFC_TEST_deep", 3), nullptr);
    BfcCache* two = BFC_CreateCache(BFC_KIND_LOCAL, nullptr);
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(BFC_BlockCount(two), 2);
    EXPECT_EQ(BFC_DestroyCache(two), 0);
}

TEST_F(BfcDeep, TheWriterWorksAheadAsFarAsThePicturesSizeAllows) {
    // Small pictures: every block is room until all hold unread pictures.
    for (int i = 0; i < BFC_MAX_BLOCKS; ++i) {
        EXPECT_EQ(WriterState(), 1) << i;
        Write(static_cast<uint8_t>(i), 1000);
    }
    EXPECT_EQ(WriterState(), 0);  // free for this uncounted reader, but unread
    for (int i = 0; i < BFC_MAX_BLOCKS; ++i) EXPECT_EQ(Read(), i);
    EXPECT_EQ(Read(), -1);
    EXPECT_EQ(WriterState(), 1);
    // Pictures of more than half the budget keep to two blocks.
    const uint32_t large = BFC_DEEP_BYTES / 2 + 1;
    Write(100, large);
    EXPECT_EQ(WriterState(), 1);  // the other of the two was taken
    Write(101, large);
    EXPECT_EQ(WriterState(), 0);
    EXPECT_EQ(Read(), 100);
    EXPECT_EQ(Read(), 101);
    // A writer kept to two blocks (a live stream's) works two ahead at most.
    BFC_SetWriterBlocks(cache, 2);
    Write(110, 1000);
    Write(111, 1000);
    EXPECT_EQ(WriterState(), 0);
    EXPECT_EQ(Read(), 110);
    EXPECT_EQ(Read(), 111);
}

// Once the blocks a lag filled fall idle and give their areas back, the
// cache goes as deep again at the next lag, every picture read in order.
TEST_F(BfcDeep, ACacheThatFellBackToFewBlocksGoesDeepAgain) {
    for (int lag = 0; lag < 2; ++lag) {
        SCOPED_TRACE(lag);
        for (int i = 0; i < BFC_MAX_BLOCKS; ++i) {
            EXPECT_EQ(WriterState(), 1) << i;
            Write(static_cast<uint8_t>(i), 1000);
        }
        EXPECT_EQ(WriterState(), 0);
        for (int i = 0; i < BFC_MAX_BLOCKS; ++i) EXPECT_EQ(Read(), i);
        EXPECT_EQ(Read(), -1);
        for (int i = 0; i < 60; ++i) {
            Write(static_cast<uint8_t>(100 + i), 1000);
            EXPECT_EQ(Read(), 100 + i);
        }
        EXPECT_LE(BlocksWithData(), 2);
    }
}

// A session that holds a lent picture tells its sequence number; a new
// session placed there goes on with the next picture, and the newest one
// committed is told apart from the block the writer is filling.
TEST_F(BfcDeep, ASessionGoesOnFromTheSequenceOfAPictureHeldBefore) {
    EXPECT_EQ(BFC_NewestSequence(cache), BFC_EMPTY);
    for (uint8_t tag = 10; tag < 13; ++tag) Write(tag, 1000);
    BfcSession lent{};
    ASSERT_EQ(BFC_OpenSession(&lent, cache, BFC_READER, 1), 0);
    EXPECT_EQ(BFC_HeldSequence(&lent), BFC_EMPTY);
    uint8_t* data = nullptr;
    uint32_t got = 0;
    ASSERT_EQ(BFC_GetBuffer(&lent, 0, BFC_READ_NEWEST, &data, &got), 0);
    EXPECT_EQ(data[0], 12);
    const uint64_t newest = BFC_HeldSequence(&lent);
    EXPECT_EQ(BFC_NewestSequence(cache), newest);
    BfcSession next{};
    ASSERT_EQ(BFC_OpenSession(&next, cache, BFC_READER, 1), 0);
    next.position = newest - 2;
    ASSERT_EQ(BFC_GetBuffer(&next, 0, BFC_READ_NEXT, &data, &got), 0);
    EXPECT_EQ(data[0], 11);
    EXPECT_EQ(BFC_HeldSequence(&next), newest - 1);
    // A block the writer fills is no picture yet.
    ASSERT_EQ(BFC_GetBuffer(&w, 1000, 0, &data, &got), 0);
    EXPECT_EQ(BFC_NewestSequence(cache), newest);
    ASSERT_EQ(BFC_ReleaseBuffer(&w, BFC_COMMIT), 0);
    EXPECT_EQ(BFC_NewestSequence(cache), newest + 1);
    EXPECT_EQ(BFC_CloseSession(&next), 0);
    EXPECT_EQ(BFC_CloseSession(&lent), 0);
}

TEST_F(BfcDeep, AReaderThatKeepsUpLeavesTheCacheSmall) {
    for (int i = 0; i < 20; ++i) {
        Write(static_cast<uint8_t>(i), 1000);
        EXPECT_EQ(Read(), i);
    }
    EXPECT_EQ(BlocksWithData(), 1);
    // A reader that lags lets it grow only as far as it lags.
    Write(50, 1000);
    Write(51, 1000);
    Write(52, 1000);
    EXPECT_EQ(BlocksWithData(), 3);
    EXPECT_EQ(Read(), 50);
    EXPECT_EQ(Read(), 51);
    EXPECT_EQ(Read(), 52);
    // A reader of the newest skips pictures: those older than the one it
    // took are room again, as the taken one is.
    for (uint8_t tag = 60; tag < 63; ++tag) Write(tag, 1000);
    uint8_t* data = nullptr;
    uint32_t got = 0;
    ASSERT_EQ(BFC_GetBuffer(&r, 0, BFC_READ_NEWEST, &data, &got), 0);
    EXPECT_EQ(data[0], 62);
    ASSERT_EQ(BFC_ReleaseBuffer(&r, 0), 0);
    for (uint8_t tag = 70; tag < 73; ++tag) {
        EXPECT_EQ(WriterState(), 1);
        Write(tag, 1000);
    }
    EXPECT_EQ(BlocksWithData(), 3);
}

// A reader that keeps the picture it shows in its block (a tile painting
// from it) leaves a live writer, kept to two blocks, its two to fill: it
// works two pictures ahead, and never into the held block, as when every
// picture goes back once taken; given back, the block is room again.
TEST_F(BfcDeep, ABlockAReaderHoldsIsNotAmongTheWritersBlocks) {
    BFC_SetWriterBlocks(cache, 2);
    Write(1, 1000);
    EXPECT_EQ(Read(), 1);
    BfcSession shown;
    ASSERT_EQ(BFC_OpenSession(&shown, cache, BFC_READER, 1), 0);
    uint8_t* held = nullptr;
    uint32_t got = 0;
    ASSERT_EQ(BFC_GetBuffer(&shown, 0, BFC_READ_NEWEST, &held, &got), 0);
    ASSERT_EQ(held[0], 1);
    for (uint8_t tag = 2; tag <= 3; ++tag) {
        EXPECT_EQ(WriterState(), 1) << int(tag);
        Write(tag, 1000);
    }
    EXPECT_EQ(WriterState(), 0);  // two unread pictures, as without the hold
    EXPECT_EQ(held[0], 1) << "the held picture is never written over";
    EXPECT_EQ(Read(), 2);
    EXPECT_EQ(WriterState(), 1);
    Write(4, 1000);
    EXPECT_EQ(held[0], 1);
    EXPECT_EQ(BlocksWithData(), 3);
    ASSERT_EQ(BFC_ReleaseBuffer(&shown, BFC_COMMIT), 0);
    ASSERT_EQ(BFC_CloseSession(&shown), 0);
    EXPECT_EQ(Read(), 3);
    EXPECT_EQ(Read(), 4);
    for (uint8_t tag = 5; tag < 9; ++tag) {
        Write(tag, 1000);
        EXPECT_EQ(Read(), tag);
    }
    EXPECT_EQ(BlocksWithData(), 3) << "no block beyond those the writer used";
}

// A tile's delivery, as the streams' control makes it: the next picture is
// taken in a session of its own and the one shown before goes back only
// then. Blocks filled while such a reader lagged (the writer two pictures
// ahead of the lent one; a delivery holding two while one is unread) stay in
// use only while the lag lasts: once the reader keeps up again,
// the writer fills two blocks beside the lent one, and the others give their
// areas back within the idle span, whatever the lag had opened.
TEST_F(BfcDeep, BlocksFilledWhileTheReaderLaggedGiveTheirAreasBack) {
    struct Case {
        const char* lag;  // w: the writer commits; d: a delivery that keeps the shown picture lent
        int blocksDuringLag;
    };
    const Case cases[] = {{"ww", 3}, {"wwdw", 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lag);
        TearDown();
        SetUp();
        BFC_SetWriterBlocks(cache, 2);
        std::vector<std::unique_ptr<BfcSession>> lent;
        uint8_t tag = 0;
        auto deliver = [&](bool giveBackShown) {
            auto next = std::make_unique<BfcSession>();
            ASSERT_EQ(BFC_OpenSession(next.get(), cache, BFC_READER, 1), 0);
            uint8_t* data = nullptr;
            uint32_t got = 0;
            ASSERT_EQ(BFC_GetBuffer(next.get(), 0, BFC_READ_NEWEST, &data, &got), 0);
            EXPECT_EQ(data[0], tag);
            lent.push_back(std::move(next));
            while (giveBackShown && lent.size() > 1) {
                ASSERT_EQ(BFC_ReleaseBuffer(lent.front().get(), BFC_COMMIT), 0);
                ASSERT_EQ(BFC_CloseSession(lent.front().get()), 0);
                lent.erase(lent.begin());
            }
        };
        auto keepUp = [&](int pictures) {
            for (int i = 0; i < pictures; ++i) {
                Write(++tag, 1000);
                deliver(true);
            }
        };
        keepUp(10);
        EXPECT_EQ(BlocksWithData(), 2);
        for (const char* step = c.lag; *step; ++step)
            if (*step == 'w')
                Write(++tag, 1000);
            else
                deliver(false);
        EXPECT_EQ(BlocksWithData(), c.blocksDuringLag);
        deliver(true);
        keepUp(55);
        EXPECT_EQ(BlocksWithData(), 2) << "blocks of the lag still resident";
        // A block given back is filled again, as a new one, at the next lag.
        Write(++tag, 1000);
        Write(++tag, 1000);
        EXPECT_EQ(BlocksWithData(), 3);
        deliver(true);
        keepUp(3);
        while (!lent.empty()) {
            ASSERT_EQ(BFC_ReleaseBuffer(lent.front().get(), BFC_COMMIT), 0);
            ASSERT_EQ(BFC_CloseSession(lent.front().get()), 0);
            lent.erase(lent.begin());
        }
    }
}

TEST_F(BfcDeep, UntoldCommitsReachTheHookOnlyWhenTheWriterTellsThem) {
    int told = 0;
    const BfcCommitHook hook{[](void* argument) { ++*static_cast<int*>(argument); }, &told};
    BFC_SetCommitHook(cache, &hook);
    Write(1, 64);
    EXPECT_EQ(told, 1);
    Write(2, 64, BFC_COMMIT_UNTOLD);
    Write(3, 64, BFC_COMMIT_UNTOLD);
    EXPECT_EQ(told, 1);
    EXPECT_EQ(Read(), 1);  // untold pictures are there all the same
    EXPECT_EQ(Read(), 2);
    BFC_TellReaders(cache);
    EXPECT_EQ(told, 2);
    EXPECT_EQ(Read(), 3);
    BFC_SetCommitHook(cache, nullptr);
}

// Watchers are told as the commit hook is, beside it; a cache holds only so
// many (a reader refused one must poll), and a watcher added twice is told
// twice until it is removed twice.
TEST_F(BfcDeep, WatchersAreToldBesideTheCommitHookWhileTheyHavePlaces) {
    int told = 0, watched[2] = {0, 0};
    const BfcCommitHook hook{[](void* argument) { ++*static_cast<int*>(argument); }, &told};
    const BfcCommitHook first{[](void* argument) { ++*static_cast<int*>(argument); }, &watched[0]};
    const BfcCommitHook second{[](void* argument) { ++*static_cast<int*>(argument); }, &watched[1]};
    BFC_SetCommitHook(cache, &hook);
    ASSERT_TRUE(BFC_AddWatcher(cache, &first));
    ASSERT_TRUE(BFC_AddWatcher(cache, &first));
    for (int i = 2; i < BFC_MAX_WATCHERS; ++i) ASSERT_TRUE(BFC_AddWatcher(cache, &second));
    EXPECT_FALSE(BFC_AddWatcher(cache, &second));  // full
    Write(1, 64);
    EXPECT_EQ(told, 1);
    EXPECT_EQ(watched[0], 2);
    EXPECT_EQ(watched[1], BFC_MAX_WATCHERS - 2);
    Write(2, 64, BFC_COMMIT_UNTOLD);
    EXPECT_EQ(watched[0], 2);  // told with the hook, at the writer's word
    BFC_TellReaders(cache);
    EXPECT_EQ(watched[0], 4);
    EXPECT_TRUE(BFC_RemoveWatcher(cache, &first));
    Write(3, 64);
    EXPECT_EQ(watched[0], 5);
    EXPECT_TRUE(BFC_RemoveWatcher(cache, &first));
    EXPECT_FALSE(BFC_RemoveWatcher(cache, &first));  // none left
    EXPECT_TRUE(BFC_AddWatcher(cache, &first));      // its places are free again
    BFC_SetCommitHook(cache, nullptr);               // the hook's going leaves the watchers
    Write(4, 64);
    EXPECT_EQ(told, 3);
    EXPECT_EQ(watched[0], 6);
    EXPECT_TRUE(BFC_RemoveWatcher(cache, &first));
    for (int i = 2; i < BFC_MAX_WATCHERS; ++i) EXPECT_TRUE(BFC_RemoveWatcher(cache, &second));
}

}  // namespace
