// The records of the frame caches and their hook table, for the modules
// that build on the caches (the media pools install their own hooks) and for
// tests that check the caches' lists.
//
// Hooks run with the cache's lock held; the message hooks take the message
// lock inside it. Code that walks a cache's lists takes its lock first
// (mp_CacheLock).
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

#include "core/MP.h"
#include "core/MP_List.h"
#include "platform/rt/Pool.h"
#include "platform/rt/Thread.h"

struct FrameCache;
struct FrameSession;

struct MsgQueueTag {};

// Node states.
inline constexpr int16_t MP_NODE_FREE = 0;
inline constexpr int16_t MP_NODE_WRITER = 1;
inline constexpr int16_t MP_NODE_READY = 2;
inline constexpr int16_t MP_NODE_DROPPED = 3;

// Session states.
inline constexpr int16_t MP_SESSION_FREE = 0;
inline constexpr int16_t MP_SESSION_WRITER = 256;
inline constexpr int16_t MP_SESSION_READER = 384;
inline constexpr int16_t MP_SESSION_READER_HOLDING = 392;

inline constexpr int16_t MP_CACHE_FREE = 0;
inline constexpr int16_t MP_CACHE_IN_USE = 16;

struct FrameNode : mp_list::DLink<> {
    void* buffer = nullptr;
    int64_t commitSec = 0;
    int32_t commitMsec = 0;
    int16_t state = MP_NODE_FREE;
    uint16_t readerCount = 0;
    uint16_t resCount = 0;
    uint32_t subResCount = 0;
    uint32_t length = 0;
};

using MessageQueue = mp_list::DList<FrameSession, MsgQueueTag>;

// Records of its own lines: a cache's writer and its readers are sessions
// made one after another, used on different threads, and a record sharing
// a line with its neighbour had each party's stores take the line the
// other reads on its every call (its owner, its cache).
struct alignas(64) FrameSession : mp_list::DLink<>, mp_list::DLink<MsgQueueTag> {
    uint32_t id = 0;
    int16_t state = MP_SESSION_FREE;
    uint8_t orientation = 0;
    uint8_t firstPosition = 0;
    uint16_t resCount = 0;
    uint32_t subResCount = 0;
    uint8_t skip = 0;
    uint8_t restart = 0;
    uint32_t skips = 0;  // times a writer moved this reader on past frames it had not read
    uint16_t notifyModule = 0;
    uint16_t pendingMsg = 0;
    uint32_t userData = 0;
    FrameNode* held = nullptr;  // a writer's node; the node a reader took last
    // A reader allowed several nodes at once (MP_SetReaderHolds) keeps the
    // ones it took before `held` here, oldest first.
    FrameNode* heldBefore[MP_MAX_READER_HOLDS - 1] = {};
    uint8_t heldBeforeCount = 0;
    uint8_t holdLimit = 1;
    FrameNode* next = nullptr;
    FrameCache* cache = nullptr;
    MessageQueue* msgQueue = nullptr;  // the message queue it waits in
    // The registration of the module built on the caches that this session
    // is a half of (0 for none): see mp_OwnerScope.
    uint64_t owner = 0;
};

struct FrameCacheHooks {
    void (*position)(FrameCache* c, FrameSession* s, uint8_t firstPosition);
    void* (*fill)(FrameNode* n, void* bufferIn, uint32_t length);
    void (*commit)(FrameSession* s, FrameNode* n);
    void (*release)(FrameSession* s, FrameNode* n);  // s may be null
    void (*notifyReaders)(FrameNode* n, FrameCache* c);
    void (*recycle)(FrameNode* oldest, FrameNode* reuse, FrameCache* c);
    void (*readerMessage)(FrameSession* s, int type);
    void (*writerMessage)(FrameCache* c, FrameSession* s, int type);
    int (*sendReaderMessage)(FrameSession* s);
    int (*sendWriterMessages)(FrameCache* c);
    // The installing module's own record of the cache, for its hooks (null
    // with the default hooks).
    void* user;
};

struct FrameCache : mp_list::DLink<> {
    uint32_t id = 0;
    FrameNode* nodes = nullptr;
    mp_list::DList<FrameNode> freeList, writerList, readyList, droppedList;
    mp_list::DList<FrameSession> readers, writers;
    std::unique_ptr<rt::Pool> pool;
    std::unique_ptr<rt::FastMutex> lock;  // "MPmutexC" + id
    int16_t kind = MP_CACHE_FREE;
    uint16_t nodeCount = 0;
    uint32_t bufferSize = 0;
    uint32_t total = 0;
    MessageQueue writerMsgQueue;
    FrameCacheHooks hooks{};
};

// The cache or session of an id, nullptr outside the table or while the
// module is stopped. The record may be free: check its kind or state.
FrameCache* mp_GetCache(int cacheId);
FrameSession* mp_GetSession(int sessionId);

// The cache's lock, for code outside the module that walks its lists.
std::unique_lock<rt::FastMutex> mp_CacheLock(FrameCache* c);

// The default hooks that cache creation installs.
const FrameCacheHooks& mp_DefaultHooks();

// Helpers the hooks share (cache lock held).
// Frees a ready or dropped node: release hook without session, info
// cleared, onto the free list.
void mp_FreeNode(FrameCache* c, FrameNode* n);
// Clears what a node carries (commit time, state, counts, length).
void mp_ClearNodeInfo(FrameNode* n);
// Moves a ready node to the dropped list (a reader still holds it).
void mp_DropNode(FrameCache* c, FrameNode* n);
// Drops every ready node from `oldest` up to, not including, `reuse`.
void mp_DropBefore(FrameCache* c, FrameNode* oldest, FrameNode* reuse);
// True when some reader of the cache holds `n` or will read it next.
bool mp_NodeReferenced(FrameCache* c, FrameNode* n);
// Whether reader `r` holds `n`.
bool mp_Holds(const FrameSession* r, const FrameNode* n);

// Message queues (each takes the message lock): the session leaves the
// queue it waits in and, with a queue given, joins its tail with `msgId`.
void mp_QueueWaiter(FrameSession* s, MessageQueue* q, uint16_t msgId);
void mp_LeaveQueue(FrameSession* s);
// Posts the session's pending message (notify module non-zero); clears it
// when posted. 0 posted, MP_ERR_POST_FAILED otherwise. Inside a post scope
// the message leaves when the outermost scope ends (see mp_PostScope).
int mp_PostPending(FrameSession* s);

// What the scopes below keep for each thread (MP.cpp), read and set inline:
// every data call of the media pools opens two scopes of each. The library is
// linked at start, never opened later, so these live in the threads' static
// block (a plain load).
namespace mp_scope {
#define MP_SCOPE_TLS __thread __attribute__((tls_model("initial-exec")))
extern MP_SCOPE_TLS int postDepth;           // post scopes open
extern MP_SCOPE_TLS uint32_t deferredCount;  // posts put off by them
extern MP_SCOPE_TLS uint64_t owner;          // of the owner scope open, 0 for none
extern MP_SCOPE_TLS bool ownerLost;          // a call inside it found its session gone
#undef MP_SCOPE_TLS
// Posts what the post scopes that just ended put off.
void PostDeferred();
}  // namespace mp_scope

// While one lives on a thread, the messages that thread posts (readers'
// and waiting writers') wait until the outermost scope ends. A scope is
// made before a cache's lock is taken, so the messages leave once the lock
// is let go: a party woken by its message takes that lock at once, and a
// post yields the processor, so a message posted under the lock sent the
// woken party back to sleep on it (two wake-ups per frame instead of one).
// A message that then cannot be posted is pending again, as if it had
// never left (a writer waits in its queue again).
class mp_PostScope {
public:
    mp_PostScope() noexcept { ++mp_scope::postDepth; }
    ~mp_PostScope() {
        if (--mp_scope::postDepth > 0 || mp_scope::deferredCount == 0) return;
        mp_scope::PostDeferred();
    }
    mp_PostScope(const mp_PostScope&) = delete;
    mp_PostScope& operator=(const mp_PostScope&) = delete;
};
// Posts the message of the last session of `q` and takes it out of the
// queue on success; MP_ERR_POST_FAILED when nothing was sent.
int mp_PostLastWaiter(MessageQueue* q);
// Both under one message lock: the sessions of `pool` from its head (each
// leaving the queue when its message went out), at most `freeUnits()` of them (asked only when one waits
// there), then the last session of `cache` as mp_PostLastWaiter, whose result it answers. `freeUnits` may
// take only an innermost lock.
int mp_PostPoolThenLastWaiter(MessageQueue* pool, uint32_t (*freeUnits)(), MessageQueue* cache);

// Marks session `sessionId` as a half of registration `owner` (under its
// cache's lock). A module that keeps records of its own over the caches'
// sessions (the media pools) then works on them without a lock of its own
// around the caches' calls: its calls made inside an owner scope act only on
// a session still of that registration, so a call that races the session's
// unregistration, and a record that is another registration's by then,
// find it gone instead of acting on the other one.
void mp_SetOwner(int sessionId, uint64_t owner);

// While one lives on a thread, the node calls (MP_TryLockMemory,
// MP_UnLockMemory, MP_PutBackMemory, MP_SetReaderHolds, MP_ReleaseMemory) and
// mp_LockOwned act only on a session whose owner is `owner`; a call that
// finds it otherwise answers MP_ERR_SESSION_FREE and Lost() turns true.
class mp_OwnerScope {
public:
    explicit mp_OwnerScope(uint64_t owner) noexcept {
        mp_scope::owner = owner;
        mp_scope::ownerLost = false;
    }
    ~mp_OwnerScope() { mp_scope::owner = 0; }
    mp_OwnerScope(const mp_OwnerScope&) = delete;
    mp_OwnerScope& operator=(const mp_OwnerScope&) = delete;
    // Whether a call inside the scope found its session gone.
    static bool Lost() noexcept { return mp_scope::ownerLost; }
};

// The lock of `s`'s cache, held when `s` is still the session of the owner
// scope's registration (or no scope lives); not held otherwise (Lost() is
// then true).
std::unique_lock<rt::FastMutex> mp_LockOwned(FrameSession* s);

// A writer's take of a node, as MP_TryLockMemory makes it, for code that
// holds the session's cache lock already (mp_LockOwned): a module that takes
// units of its own for the node does so in the same lock round.
int mp_WriterTakeLocked(FrameSession* s, uint32_t* length, void** buffer);

// Posts `msgId` with the 4-byte user data to `module` through the module
// message framework (sender and destination are both `module`). True when
// the framework queued it.
bool mp_PostMessage(uint16_t module, uint16_t msgId, uint32_t userData);
