/*
 * Tests a frame cache in which one writer and several readers pass data through a fixed set of
 * nodes. A registered session locks to take a node: the writer fills the buffer and commits it by
 * unlocking, and a reader looks at the data in place and unlocks to let it go. Most tests drive
 * that cycle with the fixture's helpers, then compare result codes, list counts and the messages
 * that reached the inbox, and check that the node lists still agree. The pool has to be started
 * before a cache or session can be made, so the fixture starts and stops it around its tests,
 * while the module tests do so themselves.
 */
#include "core/MP.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <vector>

#include "core/MP_Cache.h"
#include "tests/core/FrameCacheCheck.h"
#include "tests/core/MessageInbox.h"

namespace {

using mptest::Message;

// Each test gets a pool of its own. Stopping it in TearDown also disposes of the caches and
// sessions that a test leaves registered, so many tests end without unregistering anything.
class FrameCacheTest : public ::testing::Test {
protected:
    // A fatal failure here makes gtest skip the test body, so no test goes on with a pool that did
    // not start.
    void SetUp() override { ASSERT_EQ(MP_InitMemPool(), 0); }
    void TearDown() override { MP_ReleaseMemPool(); }

    // A node holds 16 bytes by default, which is room enough for the 4-byte stamps of Write.
    // ASSERT needs a function returning void, so a failure is only recorded here and the bad id
    // still goes back to the caller.
    int MakeCache(uint16_t nodes, uint32_t size = 16) {
        int id = MP_CreateCache(size, nodes);
        EXPECT_GT(id, 0);
        return id;
    }

    // Takes a node as writer, stamps `value` into it and commits it.
    static int Write(int writer, uint32_t value) {
        // For a writer the length is an input, the number of bytes it wants. For a reader it is an
        // output.
        uint32_t len = sizeof value;
        void* buf = nullptr;
        int r = MP_TryLockMemory(writer, &len, &buf);
        // MP_OVERWRITTEN also hands over a node, one that held older data, so both codes must go
        // on to the commit or the writer would keep holding it. With any other result there is no
        // buffer to fill.
        if (r != MP_OK && r != MP_OVERWRITTEN) return r;
        std::memcpy(buf, &value, sizeof value);
        EXPECT_EQ(MP_UnLockMemory(writer, buf), MP_OK);
        // The result of the take is returned, not that of the commit, so a test can tell a free
        // node from an overwritten one.
        return r;
    }

    // Takes the next node as reader: its stamp, or -1 when nothing was there.
    static int64_t Take(int reader, void** held) {
        // The return type is 64 bits wide so that -1 differs from every 32-bit stamp. After a
        // successful take the node stays held and the caller must give back *held. Any failed take
        // gives -1, including one refused because the reader already holds its limit.
        uint32_t len = 0;
        if (MP_TryLockMemory(reader, &len, held) != MP_OK) return -1;
        uint32_t v;
        std::memcpy(&v, *held, sizeof v);
        return v;
    }

    // Takes the next node and lets it go at once, so repeated calls walk through the stamps in
    // commit order. A release can succeed with several codes, depending on who still needs the
    // node, so any non-negative one is accepted. After a failed take there is nothing to release.
    static int ReadOne(int reader) {
        void* held = nullptr;
        int64_t v = Take(reader, &held);
        if (v >= 0) {
            EXPECT_GE(MP_UnLockMemory(reader, held), 0);
        }
        return static_cast<int>(v);
    }

    // A cache of two nodes holding 1 and 2, its writer (told through the
    // inbox, user data 9) waiting for room, and a reader-priority reader.
    int FullCacheWithAWaitingWriter(int* writer, int* reader) {
        const int cache = MakeCache(2);
        *writer =
            MP_RegisterSession(cache, MP_WRITER, MP_READER_PRIORITY, MP_START_NEWEST, inbox_.module(), 9);
        *reader = MP_RegisterSessionByKind(cache, MP_READER, MP_READER_PRIORITY);
        Write(*writer, 1);
        Write(*writer, 2);
        // The reader has read neither node and has reader priority, so the writer finds no room.
        // This failed take is what makes it wait for a message. The 3 is not stored, so a test
        // that wants it must write it again.
        EXPECT_EQ(Write(*writer, 3), MP_NOTHING);
        return cache;
    }

    // As a fixture member it is built before SetUp and destroyed after TearDown, so the inbox
    // outlives the pool whose sessions send to it.
    mptest::Inbox inbox_;
};

TEST_F(FrameCacheTest, AWriterFillsNodesAndAReaderReadsThemInOrderInPlace) {
    int cache = MakeCache(4);
    int w = MP_RegisterSession(cache, MP_WRITER, MP_READER_PRIORITY, MP_START_OLDEST, 0, 0);
    int r = MP_RegisterSession(cache, MP_READER, MP_READER_PRIORITY, MP_START_OLDEST, 0, 0);
    ASSERT_GT(w, 0);
    ASSERT_GT(r, 0);
    EXPECT_EQ(Write(w, 11), MP_OK);
    EXPECT_EQ(Write(w, 12), MP_OK);

    uint32_t len = 0;
    void* buf = nullptr;
    ASSERT_EQ(MP_TryLockMemory(r, &len, &buf), MP_OK);
    // The reader is told the 4 bytes the writer asked for, not the 16 the node can hold.
    EXPECT_EQ(len, 4u);
    EXPECT_EQ(*static_cast<uint32_t*>(buf), 11u);
    void* other = nullptr;
    EXPECT_EQ(MP_TryLockMemory(r, &len, &other), MP_ALREADY_HOLDING);
    // The reader does hold a node, only not this one, hence MP_NO_SUCH_NODE. Once it holds nothing
    // at all, the answer becomes MP_NOT_HOLDING, even for a buffer it held before.
    EXPECT_EQ(MP_UnLockMemory(r, other), MP_NO_SUCH_NODE);
    EXPECT_EQ(MP_UnLockMemory(r, buf), MP_FREED);
    EXPECT_EQ(MP_UnLockMemory(r, buf), MP_NOT_HOLDING);
    EXPECT_EQ(ReadOne(r), 12);
    EXPECT_EQ(ReadOne(r), -1);
    EXPECT_EQ(mptest::CheckNodeLists(cache), "");
}

TEST_F(FrameCacheTest, AWriterCannotAskForMoreThanANodeHoldsNorCommitAForeignBuffer) {
    int cache = MakeCache(2, 8);
    int w = MP_RegisterSessionByKind(cache, MP_WRITER, MP_WRITER_PRIORITY);
    // The nodes hold 8 bytes, so 9 is one too many and 8 is the largest request that passes.
    uint32_t len = 9;
    void* buf = nullptr;
    EXPECT_EQ(MP_TryLockMemory(w, &len, &buf), MP_TOO_LONG);
    len = 8;
    ASSERT_EQ(MP_TryLockMemory(w, &len, &buf), MP_OK);
    int stranger = 0;
    // Neither a stack address nor null is a buffer the writer took. Both are refused without
    // disturbing the node it does hold, which is still released below.
    EXPECT_EQ(MP_UnLockMemory(w, &stranger), MP_NO_SUCH_NODE);
    EXPECT_EQ(MP_UnLockMemory(w, nullptr), MP_NO_SUCH_NODE);
    // Putting back belongs to readers. A writer gives up a node it does not want to commit through
    // MP_ReleaseMemory.
    EXPECT_EQ(MP_PutBackMemory(w, buf), MP_ERR_BAD_ARG);
    // Given back uncommitted, the node is free again.
    EXPECT_EQ(MP_ReleaseMemory(w, buf), MP_OK);
    EXPECT_EQ(MP_ReleaseMemory(w, buf), MP_NO_SUCH_NODE);
    EXPECT_EQ(mp_GetCache(cache)->freeList.Count(), 2u);
    EXPECT_EQ(MP_UnRegisterSession(w), MP_OK);
}

TEST_F(FrameCacheTest, AReaderPriorityReaderMakesTheWriterWaitUntilItReleasesANode) {
    const uint16_t n = 4;
    int cache = MakeCache(n);
    int w =
        MP_RegisterSession(cache, MP_WRITER, MP_WRITER_PRIORITY, MP_START_NEWEST, inbox_.module(), 0xABCD);
    int r = MP_RegisterSessionByKind(cache, MP_READER, MP_READER_PRIORITY);
    for (uint32_t i = 0; i < n; ++i) EXPECT_EQ(Write(w, i), MP_OK);
    // The writer registered with writer priority, yet it has to wait: the unread nodes of a
    // reader-priority reader may not be overwritten, whatever the writer's own priority is.
    EXPECT_EQ(Write(w, 99), MP_NOTHING);
    EXPECT_TRUE(inbox_.Take().empty());
    // Reading 0 frees the first node, and that is the moment the waiting writer is told, with the
    // user data it registered.
    EXPECT_EQ(ReadOne(r), 0);
    EXPECT_EQ(inbox_.Take(), (std::vector<Message>{{MP_MSG_ROOM_AVAILABLE, 0xABCD}}));
    EXPECT_EQ(ReadOne(r), 1);
    EXPECT_TRUE(inbox_.Take().empty()) << "one message for one wait";
    // The refused 99 was never stored, so the stamps go on with 4, which fits in one of the two
    // nodes just freed.
    EXPECT_EQ(Write(w, 4), MP_OK);
    EXPECT_EQ(mptest::CheckNodeLists(cache), "");
}

TEST_F(FrameCacheTest, AReaderOnAnEmptyCacheIsToldWhenTheNextNodeIsCommitted) {
    int cache = MakeCache(4);
    int w = MP_RegisterSessionByKind(cache, MP_WRITER, MP_WRITER_PRIORITY);
    int r = MP_RegisterSession(cache, MP_READER, MP_WRITER_PRIORITY, MP_START_NEWEST, inbox_.module(), 77);
    // This empty take is what makes the reader wait. Without it the commits below would find
    // nobody to tell.
    EXPECT_EQ(ReadOne(r), -1);
    EXPECT_EQ(Write(w, 5), MP_OK);
    EXPECT_EQ(Write(w, 6), MP_OK);
    // Two commits give one message, because the first one ends the wait. The reader then starts at
    // 5, the node that woke it, and not at the newer 6, although it registered with
    // MP_START_NEWEST.
    EXPECT_EQ(inbox_.Take(), (std::vector<Message>{{MP_MSG_DATA_AVAILABLE, 77}}));
    EXPECT_EQ(ReadOne(r), 5);
}

// Readers' messages of a writer's commit leave once the outermost post
// scope ends (the caches' own calls open one around their lock), oldest
// first; a message that could not be posted then is pending again.
TEST_F(FrameCacheTest, ReadersMessagesWaitForTheEndOfTheOutermostPostScope) {
    int cache = MakeCache(4);
    int w = MP_RegisterSessionByKind(cache, MP_WRITER, MP_WRITER_PRIORITY);
    int r1 = MP_RegisterSession(cache, MP_READER, MP_WRITER_PRIORITY, MP_START_NEWEST, inbox_.module(), 77);
    int r2 = MP_RegisterSession(cache, MP_READER, MP_WRITER_PRIORITY, MP_START_NEWEST, inbox_.module(), 78);
    EXPECT_EQ(ReadOne(r1), -1);
    EXPECT_EQ(ReadOne(r2), -1);
    {
        // The scope that Write opens is nested inside this one, so its end posts nothing.
        const mp_PostScope outer;
        EXPECT_EQ(Write(w, 5), MP_OK);
        EXPECT_TRUE(inbox_.Take().empty());
    }
    EXPECT_EQ(inbox_.Take(),
              (std::vector<Message>{{MP_MSG_DATA_AVAILABLE, 77}, {MP_MSG_DATA_AVAILABLE, 78}}));
    EXPECT_EQ(ReadOne(r1), 5);
    // Reading past the last node makes r1 wait again. r2 has not read 5 yet and is not waiting, so
    // the next commit has a message for r1 alone.
    EXPECT_EQ(ReadOne(r1), -1);

    // Refused at the scope's end: r1's message is pending again.
    const uint16_t module = inbox_.module();
    {
        // The module goes away after the commit but before the scope closes. The message is
        // therefore already waiting to be posted when its target disappears, and it is the post at
        // the closing brace that fails.
        const mp_PostScope outer;
        EXPECT_EQ(Write(w, 6), MP_OK);
        ASSERT_EQ(MCT_UnregisterModule(module), MCT_OK);
    }
    // The new registration must get the same id, since r1's session still names that module as its
    // target.
    ASSERT_EQ(MCT_RegisterModule(1, 0, 0), module);
    auto* s = mp_GetSession(r1);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->pendingMsg, MP_MSG_DATA_AVAILABLE);
    // The lost message does not affect the data: a reader that simply tries again gets the node.
    EXPECT_EQ(ReadOne(r1), 6);
}

// So do a waiting writer's: the reader that frees a node tells it once its
// locks are let go. Refused then, the writer waits in its queue again, and
// the next node freed tells it.
TEST_F(FrameCacheTest, AWaitingWritersMessageWaitsForTheEndOfTheOutermostPostScope) {
    const uint16_t module = inbox_.module();
    int w = 0, r = 0;
    const int cache = FullCacheWithAWaitingWriter(&w, &r);
    {
        const mp_PostScope outer;
        EXPECT_EQ(ReadOne(r), 1);
        EXPECT_TRUE(inbox_.Take().empty());
    }
    EXPECT_EQ(inbox_.Take(), (std::vector<Message>{{MP_MSG_ROOM_AVAILABLE, 9}}));
    // The freed node takes the 3, so 2 and 3 now fill the cache and the next write makes the
    // writer wait once more.
    EXPECT_EQ(Write(w, 3), MP_OK);
    EXPECT_EQ(Write(w, 4), MP_NOTHING);

    {
        const mp_PostScope outer;
        EXPECT_EQ(ReadOne(r), 2);
        ASSERT_EQ(MCT_UnregisterModule(module), MCT_OK);
    }
    ASSERT_EQ(MCT_RegisterModule(1, 0, 0), module);
    // Registering the module again sends nothing by itself. The message comes only when another
    // node is freed.
    EXPECT_TRUE(inbox_.Take().empty());
    EXPECT_EQ(ReadOne(r), 3);
    EXPECT_EQ(inbox_.Take(), (std::vector<Message>{{MP_MSG_ROOM_AVAILABLE, 9}}));
    // Two nodes were freed during this wait, by reading 2 and 3, but the writer was told once. It
    // finds room at its first try.
    EXPECT_EQ(Write(w, 4), MP_OK);
    EXPECT_EQ(mptest::CheckNodeLists(cache), "");
}

TEST_F(FrameCacheTest, AMessageThatCouldNotBePostedIsSentWithTheNextOne) {
    const uint16_t module = inbox_.module();
    int w = 0, r = 0;
    FullCacheWithAWaitingWriter(&w, &r);
    // With no outer scope the post is attempted within ReadOne itself, so the module has to be
    // gone before the read. The read still returns its stamp although the message is refused.
    ASSERT_EQ(MCT_UnregisterModule(module), MCT_OK);
    EXPECT_EQ(ReadOne(r), 1);  // the room message is refused
    ASSERT_EQ(MCT_RegisterModule(1, 0, 0), module);
    EXPECT_TRUE(inbox_.Take().empty());
    EXPECT_EQ(ReadOne(r), 2);
    EXPECT_EQ(inbox_.Take(), (std::vector<Message>{{MP_MSG_ROOM_AVAILABLE, 9}}));
}

TEST_F(FrameCacheTest, AWriterPriorityReaderIsOverwrittenAndSkipsToTheNodeAfter) {
    const uint16_t n = 4;
    int cache = MakeCache(n);
    int w = MP_RegisterSessionByKind(cache, MP_WRITER, MP_WRITER_PRIORITY);
    int r = MP_RegisterSession(cache, MP_READER, MP_WRITER_PRIORITY, MP_START_OLDEST, 0, 0);
    for (uint32_t i = 0; i < n; ++i) EXPECT_EQ(Write(w, i), MP_OK);
    // Stamps 0 to 3 fill the four nodes, and 4 replaces the oldest. The reader has taken nothing
    // yet and was due to read 0, so it moves on to 1. Having writer priority, it cannot make the
    // writer wait.
    EXPECT_EQ(Write(w, 4), MP_OVERWRITTEN);
    EXPECT_EQ(ReadOne(r), 1);
    EXPECT_EQ(mptest::CheckNodeLists(cache), "");
}

TEST_F(FrameCacheTest, ANodeHeldWhileTheWriterOverwritesPastItIsDroppedAndFreedOnRelease) {
    int cache = MakeCache(3);
    int w = MP_RegisterSessionByKind(cache, MP_WRITER, MP_WRITER_PRIORITY);
    int r = MP_RegisterSession(cache, MP_READER, MP_WRITER_PRIORITY, MP_START_OLDEST, 0, 0);
    EXPECT_EQ(Write(w, 0), MP_OK);
    void* held = nullptr;
    ASSERT_EQ(Take(r, &held), 0);
    EXPECT_EQ(Write(w, 1), MP_OK);
    EXPECT_EQ(Write(w, 2), MP_OK);
    EXPECT_EQ(Write(w, 3), MP_OVERWRITTEN);  // reuses node 1, drops the held node 0
    FrameCache* c = mp_GetCache(cache);
    // The node left the ready list because the writer went past it, but it cannot be free while
    // the reader still looks at it. The dropped list keeps it until the release.
    EXPECT_EQ(c->droppedList.Count(), 1u);
    EXPECT_EQ(*static_cast<uint32_t*>(held), 0u) << "a held node is never overwritten";
    EXPECT_EQ(mptest::CheckNodeLists(cache), "");
    EXPECT_EQ(MP_UnLockMemory(r, held), MP_FREED);
    EXPECT_EQ(c->droppedList.Count(), 0u);
    // Stamp 1 was overwritten by 3 while the reader held 0, so 2 is the next one left.
    EXPECT_EQ(ReadOne(r), 2);
    EXPECT_EQ(ReadOne(r), 3);
    EXPECT_EQ(mptest::CheckNodeLists(cache), "");
}

TEST_F(FrameCacheTest, ACacheTakesSixteenReadersAndOneWriter) {
    int cache = MakeCache(2);
    // The readers alternate between the two valid priorities, 1 and 2, which shows that the limit
    // counts both kinds together.
    for (uint32_t i = 0; i < MP_MAX_READERS; ++i)
        EXPECT_GT(MP_RegisterSessionByKind(cache, MP_READER, 1 + int(i % 2)), 0);
    EXPECT_EQ(MP_RegisterSessionByKind(cache, MP_READER, MP_WRITER_PRIORITY), MP_ERR_READERS_FULL);
    // The writer has a place of its own, so a cache full of readers still accepts one. A second
    // writer is refused even with the other priority.
    EXPECT_GT(MP_RegisterSessionByKind(cache, MP_WRITER, MP_WRITER_PRIORITY), 0);
    EXPECT_EQ(MP_RegisterSessionByKind(cache, MP_WRITER, MP_READER_PRIORITY), MP_ERR_WRITER_PRESENT);
    EXPECT_EQ(MP_Destroy_Cache(cache), MP_ERR_SESSIONS_REGISTERED);
}

TEST_F(FrameCacheTest, WhenTheLastReaderLeavesEveryReadyNodeIsFreed) {
    int cache = MakeCache(4);
    int w = MP_RegisterSessionByKind(cache, MP_WRITER, MP_READER_PRIORITY);
    int r1 = MP_RegisterSessionByKind(cache, MP_READER, MP_READER_PRIORITY);
    int r2 = MP_RegisterSessionByKind(cache, MP_READER, MP_WRITER_PRIORITY);
    for (uint32_t i = 0; i < 3; ++i) Write(w, i);
    FrameCache* c = mp_GetCache(cache);
    EXPECT_EQ(MP_UnRegisterSession(r1), MP_OK);
    // r2 has read none of the three nodes, so they stay ready after r1 has left.
    EXPECT_EQ(c->readyList.Count(), 3u);
    EXPECT_EQ(MP_UnRegisterSession(r2), MP_OK);
    EXPECT_EQ(c->readyList.Count(), 0u);
    // The three ready nodes join the one that was never used, which makes four, although the
    // writer is still registered and has reader priority.
    EXPECT_EQ(c->freeList.Count(), 4u);
    EXPECT_EQ(MP_UnRegisterSession(r2), MP_ERR_SESSION_FREE);
}

TEST_F(FrameCacheTest, SessionsThatStillHoldSomethingCannotLeave) {
    int cache = MakeCache(4);
    int w = MP_RegisterSessionByKind(cache, MP_WRITER, MP_WRITER_PRIORITY);
    int r = MP_RegisterSessionByKind(cache, MP_READER, MP_READER_PRIORITY);
    uint32_t len = 4;
    void* buf = nullptr;
    ASSERT_EQ(MP_TryLockMemory(w, &len, &buf), MP_OK);
    EXPECT_EQ(MP_UnRegisterSession(w), MP_ERR_WRITER_HOLDS);
    EXPECT_EQ(MP_UnLockMemory(w, buf), MP_OK);  // still registered: it can commit
    void* held = nullptr;
    // The writer committed without writing a stamp, so the value is not known. Any stamp is at
    // least 0, which means this checks only that the take succeeded.
    ASSERT_GE(Take(r, &held), 0);
    EXPECT_EQ(MP_UnRegisterSession(r), MP_ERR_BAD_ARG);
    EXPECT_EQ(MP_UnLockMemory(r, held), MP_FREED);
    EXPECT_EQ(MP_UnRegisterSession(r), MP_OK);
    EXPECT_EQ(MP_UnRegisterSession(w), MP_OK);
    // A cache can be destroyed only after its sessions have left, and those only after they hold
    // nothing, so the order is release, unregister, destroy.
    EXPECT_EQ(MP_Destroy_Cache(cache), MP_OK);
    EXPECT_EQ(MP_Destroy_Cache(cache), MP_ERR_CACHE_NOT_IN_USE);
}

// A module over the caches marks its halves with its registration; its
// calls inside an owner scope act only on those, so a session record that
// became another registration's (or went) is found gone, not acted on.
TEST_F(FrameCacheTest, CallsInAnOwnerScopeActOnlyOnSessionsOfThatRegistration) {
    const int cache = MakeCache(4);
    const int w = MP_RegisterSessionByKind(cache, MP_WRITER, MP_WRITER_PRIORITY),
              r = MP_RegisterSessionByKind(cache, MP_READER, MP_READER_PRIORITY);
    for (int half : {w, r}) mp_SetOwner(half, 7);
    uint32_t len = 4;
    void* buf = nullptr;
    {
        const mp_OwnerScope other(8);
        // The session is registered, but to owner 7. Within a scope for 8 it looks just like a
        // free one, and Lost tells the caller that this was the reason.
        EXPECT_EQ(MP_TryLockMemory(w, &len, &buf), MP_ERR_SESSION_FREE);
        EXPECT_TRUE(mp_OwnerScope::Lost());
        // For a session of another owner the returned lock is empty, so callers must test
        // owns_lock before they touch the session.
        EXPECT_FALSE(mp_LockOwned(mp_GetSession(r)).owns_lock());
    }
    EXPECT_EQ(ReadOne(r), -1);  // the refused take committed nothing
    {
        const mp_OwnerScope own(7);
        EXPECT_EQ(Write(w, 5), MP_OK);
        EXPECT_TRUE(mp_LockOwned(mp_GetSession(r)).owns_lock());
        // The new scope starts with Lost cleared, although the scope before it had set it.
        EXPECT_FALSE(mp_OwnerScope::Lost());
    }
    EXPECT_EQ(MP_UnRegisterSession(r), MP_OK);
    {
        const mp_OwnerScope own(7);  // the record went: gone, whoever has it next
        void* held = nullptr;
        EXPECT_EQ(MP_TryLockMemory(r, &len, &held), MP_ERR_SESSION_FREE);
        EXPECT_TRUE(mp_OwnerScope::Lost());
    }
    int again = MP_RegisterSessionByKind(cache, MP_READER, MP_READER_PRIORITY);
    ASSERT_GT(again, 0);
    // Whether or not this session got the record r had, its mark is now 9, so a caller still
    // working for owner 7 cannot reach it.
    mp_SetOwner(again, 9);
    {
        const mp_OwnerScope stale(7);
        void* held = nullptr;
        EXPECT_EQ(MP_TryLockMemory(again, &len, &held), MP_ERR_SESSION_FREE);
    }
    EXPECT_EQ(Write(w, 6), MP_OK);  // outside any scope nothing is checked
    {
        const mp_OwnerScope own(9);
        // Stamp 5 was freed when r, then the only reader, left. The first node the new reader can
        // see is therefore 6.
        EXPECT_EQ(ReadOne(again), 6);
    }
    EXPECT_EQ(MP_UnRegisterSession(again), MP_OK);
    EXPECT_EQ(MP_UnRegisterSession(w), MP_OK);
}

TEST_F(FrameCacheTest, APutBackNodeIsReturnedAgainByTheNextTake) {
    int cache = MakeCache(4);
    int w = MP_RegisterSessionByKind(cache, MP_WRITER, MP_WRITER_PRIORITY);
    int r = MP_RegisterSessionByKind(cache, MP_READER, MP_READER_PRIORITY);
    Write(w, 5);
    Write(w, 6);
    void* held = nullptr;
    ASSERT_EQ(Take(r, &held), 5);
    EXPECT_EQ(MP_PutBackMemory(r, held), MP_OK);
    // Putting a node back ends the hold, so the same buffer cannot be given back twice.
    EXPECT_EQ(MP_PutBackMemory(r, held), MP_NOT_HOLDING);
    EXPECT_EQ(ReadOne(r), 5);
    EXPECT_EQ(ReadOne(r), 6);
}

// A reader allowed several nodes takes ahead while it holds the earlier
// ones (up to its limit), releases them in any order and can put back only
// the one it took last; the limit is its own and never below what it holds.
TEST_F(FrameCacheTest, AReaderAllowedSeveralNodesTakesAheadAndReleasesThemInAnyOrder) {
    // Six nodes let one reader hold three, half the cache. With fewer nodes the third take below
    // would fail before it reached the reader's own limit.
    int cache = MakeCache(6);
    int w = MP_RegisterSessionByKind(cache, MP_WRITER, MP_WRITER_PRIORITY);
    int r = MP_RegisterSessionByKind(cache, MP_READER, MP_READER_PRIORITY);
    for (uint32_t i = 0; i < 5; ++i) Write(w, i);
    void* held[4] = {};
    ASSERT_EQ(Take(r, &held[0]), 0);
    uint32_t len = 0;
    void* none = nullptr;
    EXPECT_EQ(MP_TryLockMemory(r, &len, &none), MP_ALREADY_HOLDING) << "one node when registered";
    // Valid limits run from 1 to MP_MAX_READER_HOLDS, and these are the values just outside. The
    // limit applies to readers only, so the writer is refused even with a good value.
    for (uint32_t bad : {0u, MP_MAX_READER_HOLDS + 1}) EXPECT_EQ(MP_SetReaderHolds(r, bad), MP_ERR_BAD_ARG);
    EXPECT_EQ(MP_SetReaderHolds(w, 3), MP_ERR_BAD_ARG);
    ASSERT_EQ(MP_SetReaderHolds(r, 3), MP_OK);
    ASSERT_EQ(Take(r, &held[1]), 1);
    ASSERT_EQ(Take(r, &held[2]), 2);
    EXPECT_EQ(MP_TryLockMemory(r, &len, &none), MP_ALREADY_HOLDING);
    EXPECT_EQ(MP_SetReaderHolds(r, 2), MP_ERR_BAD_ARG) << "below what it holds";
    EXPECT_EQ(*static_cast<uint32_t*>(held[0]), 0u);
    EXPECT_EQ(MP_PutBackMemory(r, held[1]), MP_NO_SUCH_NODE) << "only the last taken goes back";
    EXPECT_EQ(MP_PutBackMemory(r, held[2]), MP_OK);
    // The node put back comes out again as 2, which shows that the order survives. The reader is
    // at its limit of three once more.
    ASSERT_EQ(Take(r, &held[2]), 2);
    EXPECT_EQ(MP_UnLockMemory(r, held[1]), MP_FREED);
    EXPECT_EQ(mptest::CheckNodeLists(cache), "");
    EXPECT_EQ(MP_UnLockMemory(r, held[1]), MP_NO_SUCH_NODE);
    // Releasing the middle node left 0 and 2 held, one below the limit, so the reader may take 3
    // although it still has the older 0.
    ASSERT_EQ(Take(r, &held[3]), 3);
    for (int i : {0, 3, 2}) {
        EXPECT_EQ(MP_UnLockMemory(r, held[i]), MP_FREED) << i;
        EXPECT_EQ(mptest::CheckNodeLists(cache), "") << i;
    }
    // The same mistake gave MP_NO_SUCH_NODE above while other nodes were held. Now none is, so the
    // answer is MP_NOT_HOLDING.
    EXPECT_EQ(MP_UnLockMemory(r, held[2]), MP_NOT_HOLDING);
    EXPECT_EQ(ReadOne(r), 4);
    EXPECT_EQ(MP_UnRegisterSession(r), MP_OK);
}

// A writer that overwrites past nodes a reader holds leaves every held node
// as it was: they are dropped and freed as they are released. A reader holds
// at most half the cache's nodes, so the writer always finds some.
TEST_F(FrameCacheTest, NodesHeldTogetherAreNeverOverwrittenAndAreFreedOnRelease) {
    int cache = MakeCache(4);
    int w = MP_RegisterSessionByKind(cache, MP_WRITER, MP_WRITER_PRIORITY);
    int r = MP_RegisterSession(cache, MP_READER, MP_WRITER_PRIORITY, MP_START_OLDEST, 0, 0);
    ASSERT_EQ(MP_SetReaderHolds(r, 2), MP_OK);
    Write(w, 0);
    Write(w, 1);
    void* held[2] = {};
    ASSERT_EQ(Take(r, &held[0]), 0);
    ASSERT_EQ(Take(r, &held[1]), 1);
    EXPECT_EQ(Write(w, 2), MP_OK);
    EXPECT_EQ(Write(w, 3), MP_OK);
    // The limit of 3 is accepted, yet four nodes allow only 4 / 2 = 2 at once. The next take fails
    // although 2 and 3 are ready to read.
    ASSERT_EQ(MP_SetReaderHolds(r, 3), MP_OK);
    void* third = nullptr;
    EXPECT_EQ(Take(r, &third), -1) << "never more than half the cache's nodes";
    EXPECT_EQ(Write(w, 4), MP_OVERWRITTEN);
    FrameCache* c = mp_GetCache(cache);
    // Stamps 0 and 1 are held, so the write of 4 had to reuse the node with 2. Both held nodes are
    // older than that one and were dropped together.
    EXPECT_EQ(c->droppedList.Count(), 2u);
    for (uint32_t i = 0; i < 2; ++i) EXPECT_EQ(*static_cast<uint32_t*>(held[i]), i);
    EXPECT_EQ(mptest::CheckNodeLists(cache), "");
    // The later node is released first, as dropped nodes may also go in any order.
    EXPECT_EQ(MP_UnLockMemory(r, held[1]), MP_FREED);
    EXPECT_EQ(MP_UnLockMemory(r, held[0]), MP_FREED);
    EXPECT_EQ(c->droppedList.Count(), 0u);
    EXPECT_EQ(mptest::CheckNodeLists(cache), "");
    EXPECT_EQ(ReadOne(r), 3);
    EXPECT_EQ(ReadOne(r), 4);
}

TEST_F(FrameCacheTest, TwoReadersEachReadEveryNodeAndTheSlowerOneFreesIt) {
    int cache = MakeCache(4);
    int w = MP_RegisterSessionByKind(cache, MP_WRITER, MP_READER_PRIORITY);
    int fast = MP_RegisterSessionByKind(cache, MP_READER, MP_READER_PRIORITY);
    int slow = MP_RegisterSessionByKind(cache, MP_READER, MP_WRITER_PRIORITY);
    Write(w, 1);
    void* held = nullptr;
    ASSERT_EQ(Take(fast, &held), 1);
    // Only the slow reader still needs the node and it has writer priority, so the node stays
    // readable but does not hold up the writer. The code tells this apart from MP_OK, returned
    // below when a reader-priority reader is the one still to come.
    EXPECT_EQ(MP_UnLockMemory(fast, held), MP_KEPT_FOR_WRITER_PRIORITY);
    ASSERT_EQ(Take(slow, &held), 1);
    EXPECT_EQ(MP_UnLockMemory(slow, held), MP_FREED);
    Write(w, 2);
    ASSERT_EQ(Take(slow, &held), 2);
    EXPECT_EQ(MP_UnLockMemory(slow, held), MP_OK);  // the reader-priority one still needs it
    EXPECT_EQ(ReadOne(fast), 2);
    EXPECT_EQ(mp_GetCache(cache)->freeList.Count(), 4u);
}

TEST_F(FrameCacheTest, APlainFlushKeepsWhatAReaderPriorityReaderStillNeeds) {
    int cache = MakeCache(6);
    int w = MP_RegisterSessionByKind(cache, MP_WRITER, MP_WRITER_PRIORITY);
    int wp = MP_RegisterSession(cache, MP_READER, MP_WRITER_PRIORITY, MP_START_OLDEST, 0, 0);
    for (uint32_t i = 0; i < 2; ++i) Write(w, i);
    void* held = nullptr;
    ASSERT_EQ(Take(wp, &held), 0);
    int rp = MP_RegisterSession(cache, MP_READER, MP_READER_PRIORITY, MP_START_NEWEST, 0, 0);
    for (uint32_t i = 2; i < 4; ++i) Write(w, i);
    // Ready: 0 (held by wp), 1, 2, 3; rp starts at 1.
    EXPECT_EQ(MP_FlushMemory(cache), MP_OK);
    FrameCache* c = mp_GetCache(cache);
    // Stamp 0 is needed by nobody but its holder, so it is dropped and not freed. Stamps 1, 2 and
    // 3 are still due to rp and make up the ready count of three.
    EXPECT_EQ(c->droppedList.Count(), 1u);
    EXPECT_EQ(c->readyList.Count(), 3u);
    EXPECT_EQ(mptest::CheckNodeLists(cache), "");
    EXPECT_EQ(MP_UnLockMemory(wp, held), MP_FREED);
    EXPECT_EQ(ReadOne(wp), -1) << "the writer-priority reader restarts at the next commit";
    EXPECT_EQ(ReadOne(rp), 1);
    Write(w, 4);
    // wp passes over 1, 2 and 3, though they were ready for rp when it asked, because the flush
    // moved it on to the next commit.
    EXPECT_EQ(ReadOne(wp), 4);

    // Ready now are 2, 3 and 4, none of them read by rp. The forced flush takes them all the same,
    // reader priority or not.
    EXPECT_EQ(MP_ForceFlushMemory(cache), MP_OK);
    EXPECT_EQ(c->readyList.Count(), 0u);
    EXPECT_EQ(ReadOne(rp), -1);
    EXPECT_EQ(mptest::CheckNodeLists(cache), "");
}

TEST_F(FrameCacheTest, WithoutReadersAFlushKeepsNodesOnlyForAReaderPriorityWriter) {
    int cache = MakeCache(4);
    int w = MP_RegisterSessionByKind(cache, MP_WRITER, MP_READER_PRIORITY);
    Write(w, 1);
    Write(w, 2);
    FrameCache* c = mp_GetCache(cache);
    EXPECT_EQ(MP_FlushMemory(cache), MP_OK);
    // A reader that registers later could still want these nodes, and a writer with reader
    // priority keeps them through a plain flush. The forced one ignores that.
    EXPECT_EQ(c->readyList.Count(), 2u);
    EXPECT_EQ(MP_ForceFlushMemory(cache), MP_OK);
    EXPECT_EQ(c->readyList.Count(), 0u);
    EXPECT_EQ(MP_FlushMemory(9999), MP_ERR_BAD_ARG);
}

TEST_F(FrameCacheTest, WithoutReadersAWriterPriorityWriterOverwritesTheOldestNode) {
    int cache = MakeCache(2);
    int w = MP_RegisterSessionByKind(cache, MP_WRITER, MP_WRITER_PRIORITY);
    EXPECT_EQ(Write(w, 1), MP_OK);
    EXPECT_EQ(Write(w, 2), MP_OK);
    EXPECT_EQ(Write(w, 3), MP_OVERWRITTEN);
    // A reader may join after the commits: with MP_START_OLDEST it begins at the oldest node still
    // ready, which is 2 since 3 took the place of 1.
    int r = MP_RegisterSession(cache, MP_READER, MP_READER_PRIORITY, MP_START_OLDEST, 0, 0);
    EXPECT_EQ(ReadOne(r), 2);
    EXPECT_EQ(ReadOne(r), 3);
}

TEST_F(FrameCacheTest, BadIdsAndKindsAreRefused) {
    int cache = MakeCache(2);
    // The calls run in list order while the array is built, against one cache and no sessions. An
    // id outside the table gives MP_ERR_BAD_ARG, while one inside it whose record is unused, such
    // as cache + 1 or session 5, gets a code of its own.
    struct Case {
        int result, expected;
    } cases[] = {
        {MP_RegisterSession(0, MP_READER, 1, 1, 0, 0), MP_ERR_BAD_ARG},
        {MP_RegisterSession(int(MP_DEFAULT_CACHES) + 1, MP_READER, 1, 1, 0, 0), MP_ERR_BAD_ARG},
        {MP_RegisterSession(cache, 3, 1, 1, 0, 0), MP_ERR_BAD_ARG},
        {MP_RegisterSession(cache, MP_READER, 0, 1, 0, 0), MP_ERR_BAD_ARG},
        {MP_RegisterSession(cache + 1, MP_READER, 1, 1, 0, 0), MP_ERR_CACHE_NOT_IN_USE},
        {MP_UnRegisterSession(0), MP_ERR_BAD_ARG},
        {MP_UnRegisterSession(int(MP_DEFAULT_SESSIONS) + 1), MP_ERR_BAD_ARG},
        {MP_UnRegisterSession(5), MP_ERR_SESSION_FREE},
        {MP_TryLockMemory(5, nullptr, nullptr), MP_ERR_SESSION_FREE},
        {MP_UnLockMemory(0, nullptr), MP_ERR_BAD_ARG},
        {MP_Destroy_Cache(0), MP_ERR_BAD_ARG},
        {MP_Destroy_Cache(cache + 1), MP_ERR_CACHE_NOT_IN_USE},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(cases[i].result, cases[i].expected) << "case " << i;
}

// These tests use no fixture, because its SetUp would already have started the pool and the first
// calls here need it stopped.
TEST(FrameCacheModule, StartIsCountedAndOnlyTheLastStopDestroys) {
    EXPECT_EQ(MP_CreateCache(16, 2), MP_ERR_NOT_STARTED);
    EXPECT_EQ(MP_ReleaseMemPool(), MP_ERR_NOT_STARTED);
    ASSERT_EQ(MP_InitMemPool(), 0);
    ASSERT_EQ(MP_InitMemPool(), 0);
    int cache = MP_CreateCache(16, 2);
    EXPECT_EQ(cache, 1);
    EXPECT_EQ(MP_ReleaseMemPool(), 0);
    // The result is the id of the first session, 1, and not a status code.
    EXPECT_EQ(MP_RegisterSessionByKind(cache, MP_READER, 1), 1) << "still started after one of two stops";
    EXPECT_EQ(MP_ReleaseMemPool(), 0);
    EXPECT_EQ(MP_RegisterSessionByKind(cache, MP_READER, 1), MP_ERR_NOT_STARTED);
    // A new start builds everything anew.
    ASSERT_EQ(MP_InitMemPool(), 0);
    // Id 1 is given out again, so nothing is left of the earlier cache. A node size of 0 is
    // accepted.
    EXPECT_EQ(MP_CreateCache(0, 3), 1);
    EXPECT_EQ(MP_ReleaseMemPool(), 0);
}

TEST(FrameCacheModule, TheTablesCanBeSizedBeforeTheFirstStart) {
    MP_SetTableSizes(3, 4);
    ASSERT_EQ(MP_InitMemPool(), 0);
    for (int i = 0; i < 3; ++i) EXPECT_GT(MP_CreateCache(8, 1), 0);
    EXPECT_EQ(MP_CreateCache(8, 1), MP_ERR_NO_CACHE_RECORD);
    // The four readers go to caches 1, 2, 3 and 1. The fifth is refused although cache 3 has just
    // one reader, because the session table is shared by all the caches.
    for (int i = 0; i < 4; ++i) EXPECT_GT(MP_RegisterSessionByKind(1 + i % 3, MP_READER, 2), 0);
    EXPECT_EQ(MP_RegisterSessionByKind(3, MP_READER, 2), MP_ERR_NO_SESSION_RECORD);
    EXPECT_EQ(MP_ReleaseMemPool(), 0);
}

// Random sequences of every operation on one cache with one writer and three
// readers: after each step every node is in exactly one list, a reader never
// sees a node's content change while it holds it, and every reader sees the
// writer's stamps in increasing order.
TEST_F(FrameCacheTest, PropertyEveryNodeIsAlwaysInExactlyOneList) {
    std::map<int, int> seen;  // results met, so the run is known to cover them
    uint32_t maxDropped = 0;
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        // The seed is fixed for each round, so the seed and step in a failure message are enough
        // to find the sequence again.
        std::mt19937 rng(seed);
        auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<uint32_t>(n)); };
        const int cache = MP_CreateCache(8, static_cast<uint16_t>(3 + pick(5)));
        ASSERT_GT(cache, 0);
        const int writer = MP_RegisterSessionByKind(cache, MP_WRITER, 1 + pick(2));
        // What the test believes about one reader: the buffer it holds, the stamp that buffer must
        // keep, and the last stamp read. putBack is set when the last node was returned unread and
        // may come again.
        struct Reader {
            int id = 0;
            void* held = nullptr;
            uint32_t heldStamp = 0;
            int64_t last = -1;
            bool putBack = false;
        };
        std::vector<Reader> readers(3);
        // A rejoining reader starts from a blank record, so last is -1 again. It may begin at the
        // oldest node and meet stamps it read before it left. The lambda returns void, which
        // ASSERT requires.
        auto registerReader = [&](Reader& r) {
            r = Reader{};
            r.id = MP_RegisterSession(cache, MP_READER, 1 + pick(2), 1 + pick(2), 0, 0);
            ASSERT_GT(r.id, 0);
        };
        for (auto& r : readers) registerReader(r);
        std::vector<void*> writerHeld;
        uint32_t stamp = 0;

        for (int step = 0; step < 1500; ++step) {
            const int op = pick(10);
            Reader& rd = readers[static_cast<size_t>(pick(3))];
            if (op <= 2) {  // writer takes, commits, or gives back
                // The writer holds at most two buffers. With one or two in hand it gives one up
                // two times in three; otherwise it tries to take another if it has fewer than two.
                if (!writerHeld.empty() && pick(3) != 0) {
                    void* buf = writerHeld.back();
                    writerHeld.pop_back();
                    if (pick(6) == 0) {
                        ASSERT_EQ(MP_ReleaseMemory(writer, buf), MP_OK);
                    } else {
                        // The stamp is drawn at commit and not at the take, because the buffer
                        // taken last is committed first. Numbered at the take, two buffers could
                        // be committed as 2 and then 1, and the check for increasing stamps would
                        // fail without cause.
                        ++stamp;
                        std::memcpy(buf, &stamp, sizeof stamp);
                        ASSERT_EQ(MP_UnLockMemory(writer, buf), MP_OK);
                    }
                } else if (writerHeld.size() < 2) {
                    uint32_t len = 4;
                    void* buf = nullptr;
                    const int r = MP_TryLockMemory(writer, &len, &buf);
                    ASSERT_TRUE(r == MP_OK || r == MP_OVERWRITTEN || r == MP_NOTHING) << r;
                    ++seen[100 + r];
                    if (r != MP_NOTHING) {
                        // Stamps start at 1 and a round has 1500 steps, so no real stamp reaches
                        // this value. A reader that sees it was given a node the writer had not
                        // committed.
                        const uint32_t poison = 0xFFFFFFFF;
                        std::memcpy(buf, &poison, sizeof poison);
                        writerHeld.push_back(buf);
                    }
                }
            } else if (op <= 6) {  // a reader takes or releases
                if (rd.held) {
                    uint32_t now;
                    std::memcpy(&now, rd.held, sizeof now);
                    ASSERT_EQ(now, rd.heldStamp) << "seed " << seed << " step " << step;
                    const bool back = pick(5) == 0;
                    const int r = back ? MP_PutBackMemory(rd.id, rd.held) : MP_UnLockMemory(rd.id, rd.held);
                    ASSERT_TRUE(r == 0 || r == 16 || r == 32) << r;
                    ++seen[r];
                    rd.held = nullptr;
                    rd.putBack = back;
                } else {
                    uint32_t len = 0;
                    void* buf = nullptr;
                    const int r = MP_TryLockMemory(rd.id, &len, &buf);
                    ASSERT_TRUE(r == MP_OK || r == MP_NOTHING) << r;
                    if (r == MP_OK) {
                        std::memcpy(&rd.heldStamp, buf, sizeof rd.heldStamp);
                        ASSERT_NE(rd.heldStamp, 0xFFFFFFFFu) << "a reader got an uncommitted node";
                        // After a put-back the same stamp may return, so equality is allowed. A
                        // larger one is fine too, since the node may have been overwritten or
                        // flushed in between.
                        if (rd.putBack)
                            ASSERT_GE(int64_t(rd.heldStamp), rd.last);
                        else
                            ASSERT_GT(int64_t(rd.heldStamp), rd.last) << "seed " << seed << " step " << step;
                        rd.last = rd.heldStamp;
                        rd.held = buf;
                        rd.putBack = false;
                    }
                }
            } else if (op == 7) {  // a reader leaves and comes back
                // A reader that holds a node would be refused, so the step does nothing in that
                // case.
                if (!rd.held) {
                    ASSERT_EQ(MP_UnRegisterSession(rd.id), MP_OK);
                    registerReader(rd);
                }
            } else if (op == 8) {
                ASSERT_EQ(pick(2) ? MP_FlushMemory(cache) : MP_ForceFlushMemory(cache), MP_OK);
            }
            ASSERT_EQ(mptest::CheckNodeLists(cache), "")
                << "seed " << seed << " step " << step << " op " << op;
            // Remembered over all rounds, so that the end of the test can show that nodes really
            // were dropped while held.
            maxDropped = std::max(maxDropped, mp_GetCache(cache)->droppedList.Count());
        }
        for (auto& r : readers) {
            if (r.held) {
                ASSERT_GE(MP_UnLockMemory(r.id, r.held), 0);
            }
            ASSERT_EQ(MP_UnRegisterSession(r.id), MP_OK);
        }
        for (void* buf : writerHeld) ASSERT_EQ(MP_ReleaseMemory(writer, buf), MP_OK);
        ASSERT_EQ(MP_UnRegisterSession(writer), MP_OK);
        ASSERT_EQ(mptest::CheckNodeLists(cache), "");
        // The readers and the writer have given back what they held and the last reader's leaving
        // emptied the ready list, so a node missing from the free list here would be lost for
        // good.
        ASSERT_EQ(mp_GetCache(cache)->freeList.Count(), mp_GetCache(cache)->nodeCount);
        ASSERT_EQ(MP_Destroy_Cache(cache), MP_OK);
    }
    // Writer results are counted with 100 added, to keep a writer's MP_OK apart from a reader's 0
    // in the same map. A result that never came up would mean the random mix no longer reaches
    // that case.
    for (int result : {0, 16, 32, 100 + MP_OK, 100 + MP_OVERWRITTEN, 100 + MP_NOTHING})
        EXPECT_GT(seen[result], 0) << "never met result " << result;
    EXPECT_GT(maxDropped, 0u);
}

}  // namespace
