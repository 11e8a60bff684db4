#include "core/MP.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <new>
#include <string>
#include <system_error>
#include <vector>

#include "core/FreshTable.h"
#include "core/MCT.h"
#include "core/MP_Cache.h"
#include "platform/rt/Clock.h"

namespace {

using mp_list::DList;

void SetUpRecord(FrameCache& c, uint32_t index) {
    c.id = index + 1;
    char label[32];
    std::snprintf(label, sizeof label, "MPmutexC%2u", c.id);
    c.lock = std::make_unique<rt::FastMutex>(label);
}

void SetUpRecord(FrameSession& s, uint32_t index) {
    s.id = index + 1;
}

// The records of a table and the free list they all start in, in id
// order. A record is made the first time the list hands it out or its id
// is looked up: the tables are sized for thousands of streams, a station
// uses a few dozen records, and made up front they held over a megabyte
// written at start. The list keeps the order of one list of every record:
// those put at its head, then the ones never handed out by id, then those
// put at its tail.
template <class T>
struct MadeOnUse {
    explicit MadeOnUse(uint32_t total) : table(total) {}

    // Any thread; nullptr outside the table.
    T* Get(uint32_t index) {
        if (T* t = table.Find(index)) return t;
        if (index >= table.Total()) return nullptr;
        std::lock_guard lk(makeLock);
        while (table.Made() <= index) table.MakeNext([](T& t, uint32_t i) { SetUpRecord(t, i); });
        return table.Find(index);
    }
    // Under the list's lock.
    T* PopFront() {
        if (T* t = head.PopFront()) return t;
        if (fresh < table.Total()) return Get(fresh++);
        return tail.PopFront();
    }
    void PushFront(T* t) { head.PushFront(t); }
    void PushBack(T* t) { tail.PushBack(t); }

    core::FreshTable<T> table;
    uint32_t fresh = 0;  // records below it were handed out
    DList<T> head, tail;
    std::mutex makeLock;
};

struct MpModule {
    MpModule(uint32_t cacheCount, uint32_t sessionCount)
        : cacheCount(cacheCount), sessionCount(sessionCount), caches(cacheCount), sessions(sessionCount) {}

    uint32_t cacheCount;
    uint32_t sessionCount;
    MadeOnUse<FrameCache> caches;  // also the free list of caches
    MadeOnUse<FrameSession> sessions;
    DList<FrameCache> usedCaches;
    rt::Mutex cacheListLock{"MP_BaseCacheMutex"};
    rt::Mutex sessionListLock{"MP_BaseCacheMutex"};
    rt::Mutex msgLock{"MP_MsgNodeMutex"};
    // Sessions in some message queue, changed under the message lock. A
    // party that gave units back reads it without that lock: with nobody
    // waiting anywhere there is nobody to post to, and most releases of a
    // running stream find it so. A waiter joins its queue before it looks
    // for units again under the lock that guards them (the cache's lock for
    // nodes, the media lock for blocks), and the releaser reads the count
    // after it gave its units back under that same lock, so either the
    // waiter finds the units or the releaser finds the waiter. On a line of
    // its own: beside the message lock, which a writer takes for every
    // frame's notice, each reader's release read it from the writer's
    // processor.
    alignas(64) std::atomic<uint32_t> waiting{0};
};

std::mutex g_startLock;
std::atomic<int> g_count{0};  // 0 stopped, -1 stopping, n started n times
MpModule* g_mod = nullptr;
uint32_t g_cfgCaches = MP_DEFAULT_CACHES;
uint32_t g_cfgSessions = MP_DEFAULT_SESSIONS;

bool Started() {
    return g_count.load(std::memory_order_acquire) > 0;
}

// ---- default hooks ----------------------------------------------------------

void DefPosition(FrameCache* c, FrameSession* s, uint8_t firstPosition) {
    if (c->readyList.Empty()) {
        s->next = nullptr;
        c->hooks.readerMessage(s, 1);
        return;
    }
    s->next = firstPosition == MP_START_NEWEST ? c->readyList.Back() : c->readyList.Front();
}

void* DefFill(FrameNode* n, void*, uint32_t length) {
    n->length = length;
    return n->buffer;
}

void DefCommit(FrameSession* s, FrameNode* n) {
    n->resCount = 1;
    n->subResCount = 0;
    if (s->resCount > 0) --s->resCount;
}

void DefRelease(FrameSession* s, FrameNode*) {
    if (s && s->resCount > 0) --s->resCount;
}

void DefNotifyReaders(FrameNode* n, FrameCache* c) {
    c->readers.ForEach([&](FrameSession* r) {
        if (r->next) return;
        r->next = n;
        r->restart = 0;
        c->hooks.sendReaderMessage(r);
    });
}

void DefRecycle(FrameNode* oldest, FrameNode* reuse, FrameCache* c) {
    mp_DropBefore(c, oldest, reuse);
    FrameNode* after = c->readyList.Next(reuse);
    c->readers.ForEach([&](FrameSession* r) {
        if (!r->skip) return;
        r->next = after;
        r->skip = 0;
    });
}

void DefReaderMessage(FrameSession* s, int) {
    s->pendingMsg = MP_MSG_DATA_AVAILABLE;
}

void DefWriterMessage(FrameCache* c, FrameSession* s, int) {
    mp_QueueWaiter(s, &c->writerMsgQueue, MP_MSG_ROOM_AVAILABLE);
}

int DefSendReaderMessage(FrameSession* s) {
    return mp_PostPending(s);
}

int DefSendWriterMessages(FrameCache* c) {
    return mp_PostLastWaiter(&c->writerMsgQueue);
}

const FrameCacheHooks kDefaultHooks = {
    DefPosition, DefFill,          DefCommit,        DefRelease,           DefNotifyReaders,
    DefRecycle,  DefReaderMessage, DefWriterMessage, DefSendReaderMessage, DefSendWriterMessages,
    nullptr,
};

// ---- helpers ----------------------------------------------------------------

void ReturnSessionRecord(FrameSession* s) {
    uint32_t id = s->id;
    s->~FrameSession();
    new (s) FrameSession();
    s->id = id;
    std::lock_guard lk(g_mod->sessionListLock);
    g_mod->sessions.PushBack(s);
}

void FreeAllReady(FrameCache* c) {
    while (FrameNode* n = c->readyList.Front()) mp_FreeNode(c, n);
}

int OwnerLost() {
    if (mp_scope::owner) mp_scope::ownerLost = true;
    return MP_ERR_SESSION_FREE;
}

// Runs `fn(cache, session)` with the session's cache locked, after the
// checks every node operation makes.
template <class Fn>
int WithSession(int sessionId, Fn fn) {
    if (!Started()) return MP_ERR_NOT_STARTED;
    FrameSession* s = mp_GetSession(sessionId);
    if (!s) return MP_ERR_BAD_ARG;
    if (s->state == MP_SESSION_FREE) return OwnerLost();
    FrameCache* c = s->cache;
    if (!c) return mp_scope::owner ? OwnerLost() : MP_NOTHING;
    const mp_PostScope posts;  // readers' messages leave once the lock is let go
    std::lock_guard lk(*c->lock);
    if (s->state == MP_SESSION_FREE || s->cache != c || (mp_scope::owner && s->owner != mp_scope::owner))
        return OwnerLost();
    return fn(c, s);
}

FrameNode* FindWriterNode(FrameCache* c, void* buffer) {
    if (!buffer) return nullptr;
    FrameNode* found = nullptr;
    c->writerList.ForEach([&](FrameNode* n) {
        if (!found && n->buffer == buffer) found = n;
    });
    return found;
}

void ClearSkipFlags(FrameCache* c) {
    c->readers.ForEach([](FrameSession* r) { r->skip = 0; });
}

// Looks at the readers that hold `n` (when asked) or will read it next:
// false when one of them has reader priority; the others get their skip flag.
bool MarkSkippers(FrameCache* c, FrameNode* n, bool holders) {
    bool ok = true;
    c->readers.ForEach([&](FrameSession* r) {
        if (!ok) return;
        if ((holders && mp_Holds(r, n)) || r->next == n) {
            if (r->orientation == MP_READER_PRIORITY)
                ok = false;
            else
                r->skip = 1;
        }
    });
    return ok;
}

void GiveToWriter(FrameCache* c, FrameSession* s, FrameNode* n, void* bufferIn, uint32_t length,
                  void** buffer) {
    mp_ClearNodeInfo(n);
    n->state = MP_NODE_WRITER;
    c->writerList.PushBack(n);
    void* b = c->hooks.fill(n, bufferIn, length);
    ++s->resCount;
    s->held = n;
    if (buffer) *buffer = b;
}

int WriterTake(FrameCache* c, FrameSession* s, uint32_t* length, void** buffer) {
    const uint32_t want = length ? *length : 0;
    if (want > c->bufferSize) return MP_TOO_LONG;
    void* bufferIn = buffer ? *buffer : nullptr;
    if (FrameNode* n = c->freeList.PopFront()) {
        GiveToWriter(c, s, n, bufferIn, want, buffer);
        return MP_OK;
    }
    if (c->readyList.Empty()) {
        c->hooks.writerMessage(c, s, 1);
        return MP_NOTHING;
    }
    FrameNode* oldest = c->readyList.Front();
    FrameNode* victim = nullptr;
    if (c->readers.Empty()) {
        if (s->orientation == MP_READER_PRIORITY) {
            c->hooks.writerMessage(c, s, 1);
            return MP_NOTHING;
        }
        victim = oldest;
    } else {
        bool ok = MarkSkippers(c, oldest, true);
        for (FrameNode* n = oldest; ok && n; n = c->readyList.Next(n)) {
            if (n->readerCount > 0) {
                ok = MarkSkippers(c, n, true);
                continue;
            }
            ok = MarkSkippers(c, n, false);
            if (ok) victim = n;
            break;
        }
        if (!victim) {
            // Something a reader-priority reader needs, or every ready node
            // is held: wait, and leave no reader marked for skipping.
            ClearSkipFlags(c);
            c->hooks.writerMessage(c, s, 1);
            return MP_NOTHING;
        }
        c->hooks.recycle(oldest, victim, c);
    }
    c->readyList.Remove(victim);
    c->hooks.release(nullptr, victim);
    GiveToWriter(c, s, victim, bufferIn, want, buffer);
    c->hooks.sendWriterMessages(c);
    return MP_OVERWRITTEN;
}

int WriterCommit(FrameCache* c, FrameSession* s, void* buffer) {
    FrameNode* n = FindWriterNode(c, buffer);
    if (!n) return MP_NO_SUCH_NODE;
    c->writerList.Remove(n);
    c->hooks.commit(s, n);
    n->state = MP_NODE_READY;
    const rt::TimeOfDay now = rt::GetClock().Now();
    n->commitSec = now.sec;
    n->commitMsec = now.msec;
    c->readyList.PushBack(n);
    c->hooks.notifyReaders(n, c);
    s->held = nullptr;
    return MP_OK;
}

uint32_t HeldCount(const FrameSession* s) {
    return (s->held ? 1u : 0u) + s->heldBeforeCount;
}

int ReaderTake(FrameCache* c, FrameSession* s, uint32_t* length, void** buffer) {
    // Beyond its first node a reader holds at most half the cache's, so that
    // a writer-priority writer always finds nodes to overwrite.
    const uint32_t held = HeldCount(s);
    if (held >= s->holdLimit || (held > 0 && held + 1 > c->nodeCount / 2u)) return MP_ALREADY_HOLDING;
    FrameNode* n = s->next;
    if (!n) {
        c->hooks.readerMessage(s, 1);
        return MP_NOTHING;
    }
    if (s->held) s->heldBefore[s->heldBeforeCount++] = s->held;
    s->held = n;
    ++n->readerCount;
    s->state = MP_SESSION_READER_HOLDING;
    if (length) *length = n->length;
    if (buffer) *buffer = n->buffer;
    s->resCount = n->resCount;
    s->subResCount = n->subResCount;
    s->next = n->state == MP_NODE_READY ? c->readyList.Next(n) : nullptr;
    return MP_OK;
}

// After a reader let go of `n`: keeps it while another reader needs it or
// an older node, else frees it.
int mp_ReaderSessionFreeNode(FrameCache* c, FrameSession* s, FrameNode* n) {
    if (n->readerCount > 0) return MP_OK;
    if (n->state == MP_NODE_READY) {
        for (FrameNode* m = c->readyList.Front(); m; m = c->readyList.Next(m)) {
            bool readerPriority = false;
            uint32_t writerPriority = 0;
            c->readers.ForEach([&](FrameSession* r) {
                if (r == s || (!mp_Holds(r, m) && r->next != m)) return;
                if (r->orientation == MP_READER_PRIORITY)
                    readerPriority = true;
                else
                    ++writerPriority;
            });
            if (readerPriority) return MP_OK;
            if (writerPriority > 0) {
                c->hooks.sendWriterMessages(c);
                return MP_KEPT_FOR_WRITER_PRIORITY;
            }
            if (m == n) break;
        }
    }
    mp_FreeNode(c, n);
    c->hooks.sendWriterMessages(c);
    return MP_FREED;
}

// Takes `n` off the reader's held nodes (the one taken before it becomes
// the last taken when `n` was); holding none, the reader is reading again.
void DropHold(FrameSession* s, FrameNode* n) {
    if (n->readerCount > 0) --n->readerCount;
    if (s->held == n) {
        s->held = s->heldBeforeCount > 0 ? s->heldBefore[--s->heldBeforeCount] : nullptr;
    } else {
        for (uint8_t i = 0; i < s->heldBeforeCount; ++i) {
            if (s->heldBefore[i] != n) continue;
            for (uint8_t k = i; k + 1 < s->heldBeforeCount; ++k) s->heldBefore[k] = s->heldBefore[k + 1];
            --s->heldBeforeCount;
            break;
        }
    }
    s->resCount = s->held ? s->held->resCount : 0;
    s->subResCount = s->held ? s->held->subResCount : 0;
    if (!s->held) s->state = MP_SESSION_READER;
}

FrameNode* FindHeld(const FrameSession* s, void* buffer) {
    if (s->held && s->held->buffer == buffer) return s->held;
    for (uint8_t i = 0; i < s->heldBeforeCount; ++i)
        if (s->heldBefore[i]->buffer == buffer) return s->heldBefore[i];
    return nullptr;
}

int ReaderRelease(FrameCache* c, FrameSession* s, void* buffer) {
    if (s->state != MP_SESSION_READER_HOLDING || !s->held) return MP_NOT_HOLDING;
    FrameNode* n = FindHeld(s, buffer);
    if (!n) return MP_NO_SUCH_NODE;
    DropHold(s, n);
    return mp_ReaderSessionFreeNode(c, s, n);
}

int Flush(int cacheId, bool forced) {
    if (!Started()) return MP_ERR_NOT_STARTED;
    FrameCache* c = mp_GetCache(cacheId);
    if (!c) return MP_ERR_BAD_ARG;
    std::lock_guard lk(*c->lock);
    if (c->kind != MP_CACHE_IN_USE) return MP_ERR_BAD_ARG;
    if (c->readers.Empty()) {
        FrameSession* w = c->writers.Front();
        if (forced || !w || w->orientation != MP_READER_PRIORITY) FreeAllReady(c);
        if (w) c->hooks.sendWriterMessages(c);
        return MP_OK;
    }
    if (forced) {
        c->readers.ForEach([](FrameSession* r) {
            r->next = nullptr;
            r->restart = 1;
        });
        while (FrameNode* n = c->readyList.Front()) {
            if (n->readerCount > 0)
                mp_DropNode(c, n);
            else
                mp_FreeNode(c, n);
        }
    } else {
        c->readers.ForEach([](FrameSession* r) {
            if (r->orientation != MP_WRITER_PRIORITY) return;
            r->next = nullptr;
            r->restart = 1;
        });
        while (FrameNode* n = c->readyList.Front()) {
            bool needed = false;
            c->readers.ForEach([&](FrameSession* r) {
                if (r->orientation == MP_READER_PRIORITY && (mp_Holds(r, n) || r->next == n)) needed = true;
            });
            if (needed) break;
            if (n->readerCount > 0)
                mp_DropNode(c, n);
            else
                mp_FreeNode(c, n);
        }
    }
    c->hooks.sendWriterMessages(c);
    return MP_OK;
}

}  // namespace

// ---- shared helpers -----------------------------------------------------------

FrameCache* mp_GetCache(int cacheId) {
    MpModule* m = g_mod;
    if (!m || cacheId < 1 || static_cast<uint32_t>(cacheId) > m->cacheCount) return nullptr;
    return m->caches.Get(static_cast<uint32_t>(cacheId - 1));
}

FrameSession* mp_GetSession(int sessionId) {
    MpModule* m = g_mod;
    if (!m || sessionId < 1 || static_cast<uint32_t>(sessionId) > m->sessionCount) return nullptr;
    return m->sessions.Get(static_cast<uint32_t>(sessionId - 1));
}

std::unique_lock<rt::FastMutex> mp_CacheLock(FrameCache* c) {
    return std::unique_lock<rt::FastMutex>(*c->lock);
}

void mp_SetOwner(int sessionId, uint64_t owner) {
    FrameSession* s = mp_GetSession(sessionId);
    if (!s || !s->cache) return;
    std::lock_guard lk(*s->cache->lock);
    s->owner = owner;
}

int mp_WriterTakeLocked(FrameSession* s, uint32_t* length, void** buffer) {
    if (s->state != MP_SESSION_WRITER) return MP_ERR_BAD_ARG;
    return WriterTake(s->cache, s, length, buffer);
}

std::unique_lock<rt::FastMutex> mp_LockOwned(FrameSession* s) {
    FrameCache* c = s->state == MP_SESSION_FREE ? nullptr : s->cache;
    if (!c) {
        OwnerLost();
        return {};
    }
    std::unique_lock lk(*c->lock);
    if (s->state == MP_SESSION_FREE || s->cache != c || (mp_scope::owner && s->owner != mp_scope::owner)) {
        OwnerLost();
        return {};
    }
    return lk;
}

const FrameCacheHooks& mp_DefaultHooks() {
    return kDefaultHooks;
}

void mp_ClearNodeInfo(FrameNode* n) {
    n->commitSec = 0;
    n->commitMsec = 0;
    n->state = MP_NODE_FREE;
    n->readerCount = 0;
    n->resCount = 0;
    n->subResCount = 0;
    n->length = 0;
}

void mp_FreeNode(FrameCache* c, FrameNode* n) {
    switch (n->state) {
        case MP_NODE_READY: {
            // No reader may keep pointing at a node that is gone.
            FrameNode* following = c->readyList.Next(n);
            c->readers.ForEach([&](FrameSession* r) {
                if (r->next == n) r->next = following;
            });
            c->readyList.Remove(n);
            break;
        }
        case MP_NODE_DROPPED:
            c->droppedList.Remove(n);
            break;
        case MP_NODE_WRITER:
            c->writerList.Remove(n);
            break;
        default:
            return;  // already free
    }
    c->hooks.release(nullptr, n);
    mp_ClearNodeInfo(n);
    c->freeList.PushBack(n);
}

void mp_DropNode(FrameCache* c, FrameNode* n) {
    c->readyList.Remove(n);
    n->state = MP_NODE_DROPPED;
    c->droppedList.PushBack(n);
}

void mp_DropBefore(FrameCache* c, FrameNode* oldest, FrameNode* reuse) {
    for (FrameNode* n = oldest; n && n != reuse;) {
        FrameNode* following = c->readyList.Next(n);
        mp_DropNode(c, n);
        n = following;
    }
}

bool mp_NodeReferenced(FrameCache* c, FrameNode* n) {
    bool found = false;
    c->readers.ForEach([&](FrameSession* r) {
        if (mp_Holds(r, n) || r->next == n) found = true;
    });
    return found;
}

bool mp_Holds(const FrameSession* r, const FrameNode* n) {
    if (r->held == n) return true;
    for (uint8_t i = 0; i < r->heldBeforeCount; ++i)
        if (r->heldBefore[i] == n) return true;
    return false;
}

namespace {
// The session leaves the queue it waits in (message lock held).
void LeaveQueueLocked(FrameSession* s) {
    if (!s->msgQueue) return;
    s->msgQueue->Remove(s);
    s->msgQueue = nullptr;
    g_mod->waiting.fetch_sub(1, std::memory_order_relaxed);
}
}  // namespace

void mp_QueueWaiter(FrameSession* s, MessageQueue* q, uint16_t msgId) {
    std::lock_guard lk(g_mod->msgLock);
    if (s->msgQueue)
        s->msgQueue->Remove(s);
    else
        g_mod->waiting.fetch_add(1, std::memory_order_relaxed);
    s->pendingMsg = msgId;
    q->PushBack(s);
    s->msgQueue = q;
}

void mp_LeaveQueue(FrameSession* s) {
    std::lock_guard lk(g_mod->msgLock);
    LeaveQueueLocked(s);
    s->pendingMsg = 0;
}

// Posted under the cache's lock or the message lock, which the woken reader
// or writer takes first (the post wakes it and keeps the processor).
bool mp_PostMessage(uint16_t module, uint16_t msgId, uint32_t userData) {
    return MCT_SendMessage(module, msgId, 0, module, 0, 0, &userData, sizeof userData) == MCT_OK;
}

namespace {

struct DeferredPost {
    FrameSession* session;
    uint16_t module, msgId;
    uint32_t userData;
    // A waiting writer's message: the queue it left, which it joins again
    // when the message cannot be posted (a reader's: none).
    MessageQueue* queue;
};
// The posts put off, touched only when a post was put off (the depth and
// the count are what every scope looks at).
thread_local std::vector<DeferredPost> t_deferred;

}  // namespace

// The scopes' state of each thread (see MP_Cache.h), in the threads' static
// block: a plain load, where the default model calls into the loader.
__thread __attribute__((tls_model("initial-exec"))) int mp_scope::postDepth = 0;
__thread __attribute__((tls_model("initial-exec"))) uint32_t mp_scope::deferredCount = 0;
__thread __attribute__((tls_model("initial-exec"))) uint64_t mp_scope::owner = 0;
__thread __attribute__((tls_model("initial-exec"))) bool mp_scope::ownerLost = false;

int mp_PostPending(FrameSession* s) {
    // A session that asked for no messages never gets one (its notify
    // module is set at registration, under the cache's lock the caller holds).
    if (s->notifyModule == 0) return MP_OK;
    std::lock_guard lk(g_mod->msgLock);
    if (s->pendingMsg == 0 || s->notifyModule == 0) return MP_OK;
    if (mp_scope::postDepth > 0) {
        t_deferred.push_back({s, s->notifyModule, s->pendingMsg, s->userData, nullptr});
        ++mp_scope::deferredCount;
        s->pendingMsg = 0;
        return MP_OK;
    }
    if (!mp_PostMessage(s->notifyModule, s->pendingMsg, s->userData)) return MP_ERR_POST_FAILED;
    s->pendingMsg = 0;
    return MP_OK;
}

// Out of line: most scopes put nothing off, and their end is then a
// decrement and two tests.
void mp_scope::PostDeferred() {
    std::vector<DeferredPost> posts;
    posts.swap(t_deferred);
    mp_scope::deferredCount = 0;
    for (const DeferredPost& p : posts) {
        if (mp_PostMessage(p.module, p.msgId, p.userData)) continue;
        // Not taken: pending again, unless the session waits for another
        // message meanwhile or is another session now; a writer joins the
        // queue it left again, so the next unit freed tells it.
        if (!g_mod) continue;
        std::lock_guard lk(g_mod->msgLock);
        FrameSession* s = p.session;
        if (s->pendingMsg != 0 || s->notifyModule != p.module || s->userData != p.userData ||
            s->state == MP_SESSION_FREE)
            continue;
        s->pendingMsg = p.msgId;
        if (p.queue && !s->msgQueue) {
            p.queue->PushBack(s);
            s->msgQueue = p.queue;
            g_mod->waiting.fetch_add(1, std::memory_order_relaxed);
        }
    }
    posts.clear();
    if (t_deferred.empty()) t_deferred.swap(posts);  // keeps the capacity for the next scope
}

namespace {
// A session that asked for no messages leaves the queue without one.
void DropSilentWaiters(MessageQueue* q, bool fromHead) {
    for (;;) {
        FrameSession* s = fromHead ? q->Front() : q->Back();
        if (!s || s->notifyModule != 0) return;
        LeaveQueueLocked(s);
        s->pendingMsg = 0;
    }
}

// A waiting writer's message leaves as a reader's does: inside a post scope
// once the outermost scope ends, so the writer it wakes does not find the
// cache's lock and the message lock still held by the thread that woke it
// (which then had to wake it a second time as it let them go).
bool PostAndLeave(MessageQueue* q, FrameSession* s) {
    if (mp_scope::postDepth > 0) {
        t_deferred.push_back({s, s->notifyModule, s->pendingMsg, s->userData, q});
        ++mp_scope::deferredCount;
    } else if (!mp_PostMessage(s->notifyModule, s->pendingMsg, s->userData)) {
        return false;
    }
    LeaveQueueLocked(s);
    s->pendingMsg = 0;
    return true;
}

uint32_t PostFromHeadLocked(MessageQueue* q, uint32_t limit) {
    uint32_t sent = 0;
    while (sent < limit) {
        DropSilentWaiters(q, true);
        FrameSession* s = q->Front();
        if (!s || !PostAndLeave(q, s)) break;
        ++sent;
    }
    return sent;
}

int PostLastLocked(MessageQueue* q) {
    DropSilentWaiters(q, false);
    FrameSession* s = q->Back();
    if (!s || !PostAndLeave(q, s)) return MP_ERR_POST_FAILED;
    return MP_OK;
}
}  // namespace

int mp_PostLastWaiter(MessageQueue* q) {
    if (g_mod->waiting.load(std::memory_order_relaxed) == 0) return MP_ERR_POST_FAILED;
    std::lock_guard lk(g_mod->msgLock);
    return PostLastLocked(q);
}

int mp_PostPoolThenLastWaiter(MessageQueue* pool, uint32_t (*freeUnits)(), MessageQueue* cache) {
    if (g_mod->waiting.load(std::memory_order_relaxed) == 0) return MP_ERR_POST_FAILED;
    std::lock_guard lk(g_mod->msgLock);
    if (!pool->Empty()) PostFromHeadLocked(pool, freeUnits());
    return PostLastLocked(cache);
}

// ---- start and stop -----------------------------------------------------------

void MP_SetTableSizes(uint32_t caches, uint32_t sessions) {
    std::lock_guard lk(g_startLock);
    if (g_count.load() != 0) return;
    if (caches) g_cfgCaches = caches;
    if (sessions) g_cfgSessions = sessions;
}

int MP_InitMemPool() {
    std::lock_guard lk(g_startLock);
    const int count = g_count.load();
    if (count < 0) return MP_ERR_STOPPING;
    if (count > 0) {
        g_count.store(count + 1);
        return MP_OK;
    }
    if (PjlibAddRef() != rt::kSuccess) return MP_ERR_NO_MEMORY;
    int failure = 0;
    try {
        g_mod = new MpModule(g_cfgCaches, g_cfgSessions);
    } catch (const std::bad_alloc&) {
        failure = MP_ERR_NO_MEMORY;
    } catch (const std::system_error&) {
        failure = MP_ERR_NO_LOCK;
    }
    if (failure != 0) {
        g_mod = nullptr;
        PjlibRelease();
        return failure;
    }
    g_count.store(1, std::memory_order_release);
    return MP_OK;
}

int MP_ReleaseMemPool() {
    std::lock_guard lk(g_startLock);
    const int count = g_count.load();
    if (count < 0) return MP_ERR_STOPPING;
    if (count == 0) return MP_ERR_NOT_STARTED;
    if (count > 1) {
        g_count.store(count - 1);
        return MP_OK;
    }
    g_count.store(-1, std::memory_order_release);
    delete g_mod;
    g_mod = nullptr;
    g_count.store(0, std::memory_order_release);
    PjlibRelease();
    return MP_OK;
}

// ---- caches -------------------------------------------------------------------

int MP_CreateCache(uint32_t bufferSize, uint16_t nodeCount) {
    if (!Started()) return MP_ERR_NOT_STARTED;
    FrameCache* c;
    {
        std::lock_guard lk(g_mod->cacheListLock);
        c = g_mod->caches.PopFront();
        if (!c) return MP_ERR_NO_CACHE_RECORD;
        if (c->pool) {
            g_mod->caches.PushBack(c);
            return MP_ERR_BAD_ARG;
        }
        c->kind = MP_CACHE_IN_USE;
        g_mod->usedCaches.PushFront(c);
    }
    int result = 0;
    {
        std::lock_guard lk(*c->lock);
        c->freeList.Clear();
        c->writerList.Clear();
        c->readyList.Clear();
        c->droppedList.Clear();
        c->readers.Clear();
        c->writers.Clear();
        c->writerMsgQueue.Clear();
        char name[32];
        std::snprintf(name, sizeof name, "MPPoolCache%3u", c->id);
        try {
            c->pool = std::make_unique<rt::Pool>(name, 512, 512);
        } catch (const std::exception&) {
            result = MP_ERR_NO_CACHE_POOL;
        }
        if (result == 0) {
            try {
                void* table = c->pool->Alloc(sizeof(FrameNode) * nodeCount);
                c->nodes = static_cast<FrameNode*>(table);
                for (uint32_t i = 0; i < nodeCount; ++i) new (&c->nodes[i]) FrameNode();
                if (bufferSize != 0 && nodeCount != 0) {
                    auto* area = static_cast<std::byte*>(c->pool->Alloc(std::size_t(bufferSize) * nodeCount));
                    for (uint32_t i = 0; i < nodeCount; ++i)
                        c->nodes[i].buffer = area + std::size_t(i) * bufferSize;
                }
                for (uint32_t i = 0; i < nodeCount; ++i) c->freeList.PushBack(&c->nodes[i]);
                c->nodeCount = nodeCount;
                c->bufferSize = bufferSize;
                c->total = static_cast<uint32_t>(std::size_t(bufferSize) * nodeCount);
                c->hooks = kDefaultHooks;
            } catch (const std::bad_alloc&) {
                result = MP_ERR_NO_MEMORY;
            }
        }
        if (result != 0) {
            c->freeList.Clear();
            c->nodes = nullptr;
            c->pool.reset();
            c->kind = MP_CACHE_FREE;
        }
    }
    if (result != 0) {
        std::lock_guard lk(g_mod->cacheListLock);
        g_mod->usedCaches.Remove(c);
        g_mod->caches.PushFront(c);
        return result;
    }
    return static_cast<int>(c->id);
}

int MP_Destroy_Cache(int cacheId) {
    if (!Started()) return MP_ERR_NOT_STARTED;
    FrameCache* c = mp_GetCache(cacheId);
    if (!c) return MP_ERR_BAD_ARG;
    {
        std::lock_guard lk(*c->lock);
        if (c->kind != MP_CACHE_IN_USE) return MP_ERR_CACHE_NOT_IN_USE;
        if (!c->readers.Empty() || !c->writers.Empty()) return MP_ERR_SESSIONS_REGISTERED;
        c->freeList.Clear();
        c->writerList.Clear();
        c->readyList.Clear();
        c->droppedList.Clear();
        c->writerMsgQueue.Clear();
        c->nodes = nullptr;
        c->pool.reset();
        c->nodeCount = 0;
        c->bufferSize = 0;
        c->total = 0;
        c->hooks = FrameCacheHooks{};
        c->kind = MP_CACHE_FREE;
    }
    std::lock_guard lk(g_mod->cacheListLock);
    g_mod->usedCaches.Remove(c);
    g_mod->caches.PushBack(c);
    return MP_OK;
}

// ---- sessions -----------------------------------------------------------------

namespace {
// Cache lock held: takes a session record and places it as reader or writer.
int mp_RegisterSession(FrameCache* c, int rwKind, int orientation, int firstPosition, uint16_t notifyModule,
                       uint32_t userData) {
    if (c->kind != MP_CACHE_IN_USE) return MP_ERR_CACHE_NOT_IN_USE;
    if (rwKind == MP_READER && c->readers.Count() >= MP_MAX_READERS) return MP_ERR_READERS_FULL;
    if (rwKind == MP_WRITER && !c->writers.Empty()) return MP_ERR_WRITER_PRESENT;
    FrameSession* s;
    {
        std::lock_guard sl(g_mod->sessionListLock);
        s = g_mod->sessions.PopFront();
    }
    if (!s) return MP_ERR_NO_SESSION_RECORD;
    s->orientation = static_cast<uint8_t>(orientation);
    s->firstPosition = static_cast<uint8_t>(firstPosition);
    s->notifyModule = notifyModule;
    s->userData = userData;
    s->pendingMsg = 0;
    s->msgQueue = nullptr;
    s->cache = c;
    s->skips = 0;
    if (rwKind == MP_READER) {
        s->state = MP_SESSION_READER;
        if (orientation == MP_READER_PRIORITY)
            c->readers.PushFront(s);
        else
            c->readers.PushBack(s);
        s->held = nullptr;
        s->next = nullptr;
        c->hooks.position(c, s, s->firstPosition);
    } else {
        s->state = MP_SESSION_WRITER;
        c->writers.PushBack(s);
    }
    return static_cast<int>(s->id);
}
}  // namespace

int MP_RegisterSession(int cacheId, int rwKind, int orientation, int firstPosition, uint16_t notifyModule,
                       uint32_t userData) {
    if (!Started()) return MP_ERR_NOT_STARTED;
    FrameCache* c = mp_GetCache(cacheId);
    if (!c || rwKind < MP_READER || rwKind > MP_WRITER || orientation < MP_READER_PRIORITY ||
        orientation > MP_WRITER_PRIORITY)
        return MP_ERR_BAD_ARG;
    std::lock_guard lk(*c->lock);
    return mp_RegisterSession(c, rwKind, orientation, firstPosition, notifyModule, userData);
}

int MP_RegisterSessionByKind(int cacheId, int rwKind, int orientation) {
    const int first = orientation == MP_READER_PRIORITY ? MP_START_OLDEST : MP_START_NEWEST;
    return MP_RegisterSession(cacheId, rwKind, orientation, first, 0, 0);
}

namespace {
// With no reader left, every ready node is freed and a waiting writer hears
// that room is free.
void mp_FlushMemory_WriterMainly(FrameCache* c) {
    if (!c->readers.Empty()) return;
    FreeAllReady(c);
    if (!c->writers.Empty()) c->hooks.sendWriterMessages(c);
}

int mp_UnRegisterSession(FrameCache* c, FrameSession* s) {
    if (s->state == MP_SESSION_WRITER) {
        // Refused before anything changes, so the writer keeps its place in
        // the message queue it may be waiting in.
        if (s->resCount != 0 || s->subResCount != 0) return MP_ERR_WRITER_HOLDS;
        mp_LeaveQueue(s);
        c->writers.Remove(s);
    } else {
        if (s->state == MP_SESSION_READER_HOLDING || s->held) return MP_ERR_BAD_ARG;
        mp_LeaveQueue(s);
        c->readers.Remove(s);
    }
    ReturnSessionRecord(s);
    mp_FlushMemory_WriterMainly(c);
    return MP_OK;
}
}  // namespace

int MP_UnRegisterSession(int sessionId) {
    return WithSession(sessionId, [](FrameCache* c, FrameSession* s) { return mp_UnRegisterSession(c, s); });
}

// ---- nodes --------------------------------------------------------------------

int MP_TryLockMemory(int sessionId, uint32_t* length, void** buffer) {
    return WithSession(sessionId, [&](FrameCache* c, FrameSession* s) {
        if (s->state == MP_SESSION_WRITER) return WriterTake(c, s, length, buffer);
        if (s->state == MP_SESSION_READER || s->state == MP_SESSION_READER_HOLDING)
            return ReaderTake(c, s, length, buffer);
        return MP_ERR_BAD_ARG;
    });
}

int MP_UnLockMemory(int sessionId, void* buffer) {
    return WithSession(sessionId, [&](FrameCache* c, FrameSession* s) {
        if (s->state == MP_SESSION_WRITER) return WriterCommit(c, s, buffer);
        if (s->state == MP_SESSION_READER) return MP_NOT_HOLDING;
        if (s->state == MP_SESSION_READER_HOLDING) return ReaderRelease(c, s, buffer);
        return MP_ERR_BAD_ARG;
    });
}

int MP_PutBackMemory(int sessionId, void* buffer) {
    return WithSession(sessionId, [&](FrameCache* c, FrameSession* s) {
        if (s->state == MP_SESSION_READER) return MP_NOT_HOLDING;
        if (s->state != MP_SESSION_READER_HOLDING || !s->held) return MP_ERR_BAD_ARG;
        FrameNode* n = s->held;
        if (n->buffer != buffer) return MP_NO_SUCH_NODE;
        if (n->state != MP_NODE_READY) return ReaderRelease(c, s, buffer);
        s->next = n;
        DropHold(s, n);
        return MP_OK;
    });
}

int MP_SetReaderHolds(int sessionId, uint32_t count) {
    return WithSession(sessionId, [&](FrameCache*, FrameSession* s) {
        if (s->state != MP_SESSION_READER && s->state != MP_SESSION_READER_HOLDING) return MP_ERR_BAD_ARG;
        if (count < 1 || count > MP_MAX_READER_HOLDS || count < HeldCount(s)) return MP_ERR_BAD_ARG;
        s->holdLimit = static_cast<uint8_t>(count);
        return MP_OK;
    });
}

int MP_ReleaseMemory(int sessionId, void* buffer) {
    return WithSession(sessionId, [&](FrameCache* c, FrameSession* s) {
        if (s->state != MP_SESSION_WRITER) return MP_ERR_BAD_ARG;
        FrameNode* n = FindWriterNode(c, buffer);
        if (!n) return MP_NO_SUCH_NODE;
        c->writerList.Remove(n);
        c->hooks.release(s, n);
        mp_ClearNodeInfo(n);
        c->freeList.PushBack(n);
        if (s->held == n) s->held = nullptr;
        c->hooks.sendWriterMessages(c);
        return MP_OK;
    });
}

int MP_FlushMemory(int cacheId) {
    return Flush(cacheId, false);
}

int MP_ForceFlushMemory(int cacheId) {
    return Flush(cacheId, true);
}
