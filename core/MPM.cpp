#include "core/MPM.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <new>
#include <type_traits>

#include <sys/mman.h>
#include <unistd.h>

#include "core/FreshTable.h"
#include "core/MP_Cache.h"
#include "platform/rt/Clock.h"

namespace {

using mp_list::DList;

// A pool of units (blocks or frame records) linked through the units' own
// next/prev fields: taken from the head, returned to the tail so the unit
// returned longest ago is reused first. The table is made as it is first
// used, in table order, and only when no unit given back is free: the
// memory the pool goes through stays what its users hold at most, in the
// processor's cache and the process's resident set, where a list of every
// unit would walk the whole table (over 100 MB for the video blocks)
// before it reused one.

template <class T>
struct UnitPool {
    explicit UnitPool(uint32_t count)
        : units(count, 1), total(count), freeCount(count), lo(units.Begin()), hi(units.End()) {}

    core::FreshTable<T> units;
    uint32_t total;
    uint32_t freeCount;
    // The table's bounds, kept apart from it: a walk that stores into the
    // units' 32-bit fields would otherwise read them again for every unit.
    const T* lo;
    const T* hi;
    T* head = nullptr;  // units given back, oldest first
    T* tail = nullptr;
    // Blocks only: their data areas, `capacity` bytes each in table order.
    uint8_t* area = nullptr;
    uint32_t capacity = 0;

    void Append(T* t) {
        t->next = nullptr;
        t->prev = tail;
        if (tail)
            tail->next = t;
        else
            head = t;
        tail = t;
        ++freeCount;
    }
    T* Take(uint32_t state) {
        T* t = nullptr;
        return TakeMany(1, &t, state) == 1 ? t : nullptr;
    }
    // Takes up to `count` units into `out`, in the order of the free list,
    // then units never used; returns how many.
    uint32_t TakeMany(uint32_t count, T** out, uint32_t state) {
        return TakeUnits(
            count, state,
            [&](T* t, uint32_t n) {
                t->next = nullptr;
                t->prev = nullptr;
                out[n] = t;
            },
            [&](T* made, uint32_t n) { out[n] = made; });
    }
    // Takes up to `count` units as TakeMany does (the same ones, in the same
    // order), left linked to each other in that order: the free list links
    // them so already, so only its ends are cut (the first's link back is
    // null as the head's always is, the last's link on is cleared).
    // Returns how many, the first in `*first` and the last in `*last`.
    uint32_t TakeChain(uint32_t count, uint32_t state, T** first, T** last) {
        T* const start = head;  // the first one taken when the list has any
        T* end = nullptr;
        *first = nullptr;
        const uint32_t n = TakeUnits(
            count, state, [&](T* t, uint32_t) { end = t; },
            [&](T* made, uint32_t) {
                made->prev = end;
                (end ? end->next : *first) = made;
                end = made;
            });
        if (start && n) *first = start;
        if (end) end->next = nullptr;
        *last = end;
        return n;
    }
    bool Owns(const T* t) const { return t >= lo && t < hi; }

private:
    // Takes up to `count` units, in the order of the free list, then units
    // never used, each marked with `state`: `listed(unit, i)` for a unit off
    // the list (its links as the list left them), `made(unit, i)` for one
    // made now. The list's head is relinked once for all of them.
    template <class Listed, class Made>
    [[gnu::always_inline]] uint32_t TakeUnits(uint32_t count, uint32_t state, Listed listed, Made made) {
        uint32_t n = 0;
        T* t = head;
        // The list's end is looked for only where a link was followed: a
        // unit's neighbour is never null. The walk stops on the unit after
        // the last one taken, the list's new head (null at its end).
        if (t && count > 0)
            for (;;) {
                T* const next = t->next;
                t->state = state;
                listed(t, n);
                if (!mpm_Step(
                        t, next, [&](T*) { return ++n < count; }, [&](T* l) { return ++n < count && l; }))
                    break;
            }
        head = t;
        if (t)
            t->prev = nullptr;
        else
            tail = nullptr;
        for (; n < count; ++n) {
            T* u = units.MakeNext([this](T& v, uint32_t i) { SetUp(v, i); });
            if (!u) break;
            u->state = state;
            made(u, n);
        }
        freeCount -= n;
        return n;
    }
    void SetUp(T& u, uint32_t i) {
        if constexpr (std::is_same_v<T, MediaBlock>) {
            u.data = area + std::size_t(i) * capacity;
            u.dataStart = u.data;
            u.capacity = capacity;
        }
    }
};

// A data area of its own mapping, asked to be backed by huge pages: the
// pools hand out the block given back longest ago, so a frame's bytes lie
// in memory no processor cache still holds, and with small pages every few
// blocks would also cost a page-table walk (the kernel's copies into and
// out of the blocks pay those too).
struct AreaDeleter {
    std::size_t bytes = 0;
    void operator()(uint8_t* p) const {
        if (p) ::munmap(p, bytes);
    }
};
using Area = std::unique_ptr<uint8_t, AreaDeleter>;

Area MapArea(std::size_t wanted) {
    constexpr std::size_t kHuge = std::size_t(2) << 20;
    // Whole pages, so the mapping's tail can be given back exactly.
    const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    const std::size_t bytes = (wanted + page - 1) / page * page;
    // Over by a huge page so the area can start on a huge page's bound.
    const std::size_t mapped = bytes + kHuge;
    void* v = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (v == MAP_FAILED) throw std::bad_alloc();
    auto* base = static_cast<uint8_t*>(v);
    const std::size_t skip = (kHuge - reinterpret_cast<std::uintptr_t>(base) % kHuge) % kHuge;
    if (skip) ::munmap(base, skip);
    if (mapped - skip > bytes) ::munmap(base + skip + bytes, mapped - skip - bytes);
    // Only a hint: without huge pages the area works the same.
    ::madvise(base + skip, bytes, MADV_HUGEPAGE);
    return Area(base + skip, AreaDeleter{bytes});
}

struct MediaCache : mp_list::DLink<> {
    uint32_t id = 0;
    int16_t state = 0;  // 0 free, 16 in use
    int audioCache = 0;
    int videoCache = 0;
    uint32_t videoNodes = 0;
    // Counted by the commit hooks under their frame cache's lock (the audio
    // counts under the audio cache's, the video counts under the video
    // cache's) and cleared under the same locks while the caches are in use:
    // plain additions, where a locked one for each count cost every frame two
    // atomic instructions. Atomic only for the clears of a cache not in use.
    std::atomic<uint32_t> audioEntries{0}, videoFrames{0}, audioBytes{0}, videoBytes{0};
    rt::TimeOfDay writerStart{};
    int64_t writerStartCount = 0;
};

inline constexpr int16_t kCacheInUse = 16;
inline constexpr int16_t kSessionWriter = 32;
inline constexpr int16_t kSessionReader = 33;
inline constexpr int kHalfAudio = 1;
inline constexpr int kHalfVideo = 2;

// The lock orders registration and unregistration; the data operations
// take none of their own: they read the record as its registration
// published it (`serial`, non-zero while registered, stored last) and act
// on its halves only as long as those are still of that registration (the
// halves carry it as their owner, checked under their cache's lock). A data
// operation that races the session's unregistration so answers as one after
// it, as under a lock of the session, without a lock round of its own.
struct MediaSession : mp_list::DLink<> {
    uint32_t id = 0;
    std::unique_ptr<rt::Mutex> lock;  // "MPMmutexS" + id
    std::atomic<int16_t> state{0};
    std::atomic<int> audioSession{0};
    std::atomic<int> videoSession{0};
    std::atomic<MediaCache*> cache{nullptr};
    std::atomic<uint64_t> serial{0};
};

struct MpmModule {
    MpmModule(uint32_t audioCount, uint32_t videoCount, uint32_t frameCount, uint32_t cacheCount,
              uint32_t sessionCount)
        : cacheCount(cacheCount),
          sessionCount(sessionCount),
          caches(new MediaCache[cacheCount]),
          sessions(sessionCount),
          audio(audioCount),
          video(videoCount),
          frames(frameCount) {
        for (uint32_t i = 0; i < cacheCount; ++i) {
            caches[i].id = i + 1;
            freeCaches.PushBack(&caches[i]);
        }
        InitBlocks(audio, audioData, audioCount, MPM_AUDIO_BLOCK_BYTES);
        InitBlocks(video, videoData, videoCount, MPM_VIDEO_BLOCK_BYTES);
    }

    // The data areas stay untouched (and so cost no memory) until a block
    // is first filled; then a huge page at a time where the system gives them.
    static void InitBlocks(UnitPool<MediaBlock>& pool, Area& area, uint32_t count, uint32_t capacity) {
        if (count == 0) return;
        area = MapArea(std::size_t(count) * capacity);
        pool.area = area.get();
        pool.capacity = capacity;
    }

    // A free session record: the one given back longest ago when no record
    // is left that was never used, so records go out in id order first.
    // Under the base lock.
    MediaSession* TakeSession() {
        MediaSession* ms = sessions.MakeNext([](MediaSession& m, uint32_t i) {
            char label[32];
            std::snprintf(label, sizeof label, "MPMmutexS%4u", i + 1);
            m.id = i + 1;
            m.lock = std::make_unique<rt::Mutex>(label);
        });
        return ms ? ms : freeSessions.PopFront();
    }

    uint32_t cacheCount;
    uint32_t sessionCount;
    std::unique_ptr<MediaCache[]> caches;
    core::FreshTable<MediaSession> sessions;
    DList<MediaCache> freeCaches, usedCaches;
    DList<MediaSession> freeSessions;  // records given back
    UnitPool<MediaBlock> audio, video;
    UnitPool<VideoFrameRecord> frames;
    Area audioData, videoData;
    uint32_t reservedVideoNodes = 0;
    uint64_t lastSerial = 0;  // of the last registration (API lock)
    MessageQueue audioWaiters, videoWaiters;
    rt::Mutex baseLock{"MPM_BaseMutex"};
    rt::FastMutex mediaLock{"MPM_MediaMutex"};
    rt::Mutex apiLock{"MPM_APIMutex"};
};

std::mutex g_mpmStartLock;
std::atomic<int> g_mpmCount{0};
MpmModule* g_mpm = nullptr;
uint32_t g_mpmCfgCaches = MPM_DEFAULT_MEDIA_CACHES;
uint32_t g_mpmCfgSessions = MPM_DEFAULT_MEDIA_SESSIONS;

bool MpmStarted() {
    return g_mpmCount.load(std::memory_order_acquire) > 0;
}

// ---- unit pools (media lock) -------------------------------------------------------

MediaBlock* TakeBlock(UnitPool<MediaBlock>& pool, uint32_t state) {
    std::lock_guard lk(g_mpm->mediaLock);
    return pool.Take(state);
}

// What a block given back holds from its bytes used on: nothing but its
// capacity (the pool's). The fields lie side by side to the header's end, so
// a clear writes them as one piece.
struct ClearedTail {
    uint32_t used = 0;
    uint32_t capacity;
    uint32_t state = MPM_BLOCK_FREE;
    uint32_t mediaWord[4] = {};
    uint8_t mediaByte[4] = {};
};
static_assert(offsetof(MediaBlock, capacity) == offsetof(MediaBlock, used) + 4 &&
              offsetof(MediaBlock, state) == offsetof(MediaBlock, used) + 8 &&
              offsetof(MediaBlock, mediaWord) == offsetof(MediaBlock, used) + 12 &&
              offsetof(MediaBlock, mediaByte) == offsetof(MediaBlock, used) + 28 &&
              sizeof(ClearedTail) == sizeof(MediaBlock) - offsetof(MediaBlock, used));

// The cleared fields as two 16-byte pieces, made once for a walk: the
// pieces stay in registers while it stores them into every block.
struct ClearedLine {
    using Piece = uint64_t __attribute__((vector_size(16)));
    Piece front, back;
    explicit ClearedLine(const ClearedTail& tail) {
        static_assert(sizeof(ClearedTail) == 2 * sizeof(Piece));
        std::memcpy(&front, &tail, sizeof front);
        std::memcpy(&back, reinterpret_cast<const unsigned char*>(&tail) + sizeof front, sizeof back);
    }
};

// Clears every field of a block given back except its data area, and gives
// it its capacity back: a walk giving back a frame's blocks stores into
// their lines without reading them back first to keep fields. It sets the
// link to the unit before to `prev` and leaves the one to the next to its
// caller: a chain given back is linked on already.
[[gnu::always_inline]] inline void ClearBlockBut(MediaBlock* b, MediaBlock* prev, const ClearedLine& line) {
    b->dataStart = b->data;
    b->prev = prev;
    auto* at = reinterpret_cast<unsigned char*>(b) + offsetof(MediaBlock, used);
    std::memcpy(at, &line.front, sizeof line.front);
    std::memcpy(at + sizeof line.front, &line.back, sizeof line.back);
}

// Walks the chain of blocks from `first` while `keep(block)` holds, calling
// `fn(block)` on each after its link on was read; answers how many. A link
// is followed only into the pool's table (one unsigned comparison; a null
// link is outside). The walk guesses the neighbour as mpm_Following does,
// and a right guess needs no check of the table's bounds: a spare unit that
// is never handed out follows the table and reads as free (zeroed), so
// `keep` must answer false for a zeroed block, and a step past the table's
// last unit stops there.
template <class Keep, class Fn>
[[gnu::always_inline]] inline uint32_t WalkChain(const UnitPool<MediaBlock>& pool, MediaBlock* first,
                                                 Keep keep, Fn fn) {
    const std::uintptr_t lo = reinterpret_cast<std::uintptr_t>(pool.lo);
    const std::uintptr_t span = reinterpret_cast<std::uintptr_t>(pool.hi) - lo;
    auto inside = [&](const MediaBlock* b) { return reinterpret_cast<std::uintptr_t>(b) - lo < span; };
    uint32_t n = 0;
    MediaBlock* b = first;
    if (!inside(b) || !keep(b)) return 0;
    for (;;) {
        MediaBlock* const next = b->next;
        fn(b);
        ++n;
        if (!mpm_Step(b, next, keep, [&](const MediaBlock* l) { return inside(l) && keep(l); })) break;
    }
    return n;
}

// A unit in use by its pool: a state from `lowest` to `highest` (the states
// of a pool follow each other), in one unsigned comparison.
bool InUse(uint32_t state, uint32_t lowest, uint32_t highest) {
    return state - lowest <= highest - lowest;
}

// Gives a block back: only one that is in use by this pool, with every
// field cleared except its data area and capacity. -1 for anything else.
int ReturnBlockLocked(UnitPool<MediaBlock>& pool, MediaBlock* b, uint32_t lowest, uint32_t highest) {
    if (!b || !pool.Owns(b) || !InUse(b->state, lowest, highest)) return -1;
    ClearBlockBut(b, nullptr, ClearedLine(ClearedTail{.capacity = pool.capacity}));
    b->next = nullptr;
    pool.Append(b);
    return 0;
}

// Walks a chain of blocks; stops at a block that is not in use by `pool`
// and after as many blocks as the pool has, so a damaged chain ends.
template <class Fn>
uint32_t ForEachChained(const UnitPool<MediaBlock>& pool, MediaBlock* first, Fn fn) {
    const uint32_t total = pool.total;
    uint32_t n = 0;
    return WalkChain(
        pool, first, [&](const MediaBlock* b) { return n < total && b->state != MPM_BLOCK_FREE; },
        [&](MediaBlock* b) {
            fn(b);
            ++n;
        });
}

// Gives back the blocks of the chain from `first` as ReturnBlockLocked
// does, in chain order behind the blocks given back before, up to the first
// that is not in use by the pool (or lies outside it); answers how many.
// The chain is linked on already in the order its blocks go back (the walk
// follows those links), so each block gets only its link back and its
// cleared fields, and the pool's tail is joined to the chain once. A block
// given back is free, so a chain that loops back ends there.
uint32_t ReturnChainLocked(UnitPool<MediaBlock>& pool, MediaBlock* first, uint32_t lowest, uint32_t highest) {
    const ClearedLine cleared(ClearedTail{.capacity = pool.capacity});
    MediaBlock* const tail = pool.tail;
    MediaBlock* before = tail;
    const uint32_t back = WalkChain(
        pool, first, [&](const MediaBlock* b) { return InUse(b->state, lowest, highest); },
        [&](MediaBlock* b) {
            ClearBlockBut(b, before, cleared);
            before = b;
        });
    if (back == 0) return 0;
    (tail ? tail->next : pool.head) = first;
    before->next = nullptr;
    pool.tail = before;
    pool.freeCount += back;
    return back;
}

int ReturnAudioBlock(MediaBlock* b) {
    std::lock_guard lk(g_mpm->mediaLock);
    return ReturnBlockLocked(g_mpm->audio, b, MPM_AUDIO_TAKEN, MPM_AUDIO_COMMITTED);
}

int ReturnVideoBlock(MediaBlock* b) {
    std::lock_guard lk(g_mpm->mediaLock);
    return ReturnBlockLocked(g_mpm->video, b, MPM_VIDEO_TAKEN, MPM_VIDEO_COMMITTED);
}

int ReturnFrameLocked(VideoFrameRecord* f) {
    auto& pool = g_mpm->frames;
    if (!f || !pool.Owns(f) || (f->state != MPM_FRAME_TAKEN && f->state != MPM_FRAME_COMMITTED)) return -1;
    *f = VideoFrameRecord{};
    pool.Append(f);
    return 0;
}

int ReturnFrame(VideoFrameRecord* f) {
    std::lock_guard lk(g_mpm->mediaLock);
    return ReturnFrameLocked(f);
}

uint32_t FreeCount(const UnitPool<MediaBlock>& pool) {
    std::lock_guard lk(g_mpm->mediaLock);
    return pool.freeCount;
}

// A writer never marks more bytes used than its block holds from its data
// start, so readers never read past the block.
bool DataStartInside(const MediaBlock* b) {
    // One unsigned comparison: a start before the area is far beyond it.
    return reinterpret_cast<std::uintptr_t>(b->dataStart) - reinterpret_cast<std::uintptr_t>(b->data) <=
           b->capacity;
}

uint32_t UsableBytes(const MediaBlock* b) {
    const uint32_t room =
        DataStartInside(b) ? static_cast<uint32_t>(b->data + b->capacity - b->dataStart) : b->capacity;
    return b->used < room ? b->used : room;
}

// Out of line: writers almost never get here, and the walks that check
// every block stay short.
[[gnu::noinline, gnu::cold]] bool ClampOutside(MediaBlock* b) {
    const uint32_t usable = UsableBytes(b);
    if (!DataStartInside(b)) b->dataStart = b->data;
    if (b->used == usable) return false;
    b->used = usable;
    return true;
}

[[gnu::always_inline]] inline bool ClampUsed(MediaBlock* b) {
    // What writers do: bytes from inside the area that fit in it. The start's
    // offset and the bytes used end inside the area when their sum neither
    // carries (a start before the area is far beyond it) nor passes the
    // capacity: one addition and two branches a block.
    const std::uintptr_t offset =
        reinterpret_cast<std::uintptr_t>(b->dataStart) - reinterpret_cast<std::uintptr_t>(b->data);
    std::uintptr_t end = 0;
    if (!__builtin_add_overflow(offset, std::uintptr_t{b->used}, &end) && end <= b->capacity) [[likely]]
        return false;
    return ClampOutside(b);
}

// Adds to a count that only its frame cache's lock holder changes.
void AddCount(std::atomic<uint32_t>& count, uint32_t n) {
    count.store(count.load(std::memory_order_relaxed) + n, std::memory_order_relaxed);
}

MediaCache* MediaCacheOf(const FrameSession* s) {
    return static_cast<MediaCache*>(s->cache->hooks.user);
}

void SubtractCount(uint32_t& count, uint32_t n) {
    count = count > n ? count - n : 0;
}
void SubtractCount(uint16_t& count, uint32_t n) {
    count = count > n ? static_cast<uint16_t>(count - n) : 0;
}

// ---- hooks of the audio frame caches -----------------------------------------------

void* MediaFill(FrameNode* n, void* bufferIn, uint32_t length) {
    n->buffer = bufferIn;
    n->length = length;
    return bufferIn;
}

void AudioCommit(FrameSession* s, FrameNode* n) {
    uint32_t bytes = 0;
    uint32_t blocks = ForEachChained(g_mpm->audio, static_cast<MediaBlock*>(n->buffer), [&](MediaBlock* b) {
        ClampUsed(b);
        b->state = MPM_AUDIO_COMMITTED;
        bytes += b->used;
    });
    if (MediaCache* mc = MediaCacheOf(s)) {
        AddCount(mc->audioEntries, 1);
        AddCount(mc->audioBytes, bytes);
    }
    n->resCount = 1;
    n->subResCount = blocks;
    SubtractCount(s->resCount, 1);
    SubtractCount(s->subResCount, blocks);
}

void AudioRelease(FrameSession* s, FrameNode* n) {
    uint32_t blocks = ForEachChained(g_mpm->audio, static_cast<MediaBlock*>(n->buffer),
                                     [](MediaBlock* b) { ReturnAudioBlock(b); });
    n->buffer = nullptr;
    if (s) {
        SubtractCount(s->subResCount, blocks);
        SubtractCount(s->resCount, 1);
    }
}

void AudioReaderMessage(FrameSession* s, int) {
    s->pendingMsg = MPM_MSG_AUDIO_DATA;
}

void AudioWriterMessage(FrameCache* c, FrameSession* s, int type) {
    if (type == 2)
        mp_QueueWaiter(s, &g_mpm->audioWaiters, MPM_MSG_AUDIO_BLOCKS_FREE);
    else
        mp_QueueWaiter(s, &c->writerMsgQueue, MPM_MSG_AUDIO_ROOM);
}

int AudioSendWriterMessages(FrameCache* c) {
    return mp_PostPoolThenLastWaiter(
        &g_mpm->audioWaiters, [] { return FreeCount(g_mpm->audio); }, &c->writerMsgQueue);
}

// ---- hooks of the video frame caches -----------------------------------------------

VideoFrameRecord* FrameOf(FrameNode* n) {
    return static_cast<VideoFrameRecord*>(n->buffer);
}

bool IsKeyFrame(FrameNode* n) {
    VideoFrameRecord* f = FrameOf(n);
    return f && f->frameType == MPM_KEY_FRAME;
}

// Frees the ready nodes older than `until` (all of them for nullptr) that no
// reader holds; true when one was freed.
bool FreeReadyBefore(FrameCache* c, FrameNode* until) {
    bool freed = false;
    for (FrameNode* n = c->readyList.Front(); n && n != until;) {
        FrameNode* following = c->readyList.Next(n);
        if (n->readerCount == 0) {
            mp_FreeNode(c, n);
            freed = true;
        }
        n = following;
    }
    return freed;
}

void VideoCommit(FrameSession* s, FrameNode* n) {
    VideoFrameRecord* f = FrameOf(n);
    if (MediaCache* mc = MediaCacheOf(s); mc && f) {
        // The bytes the writer gave, as it committed them.
        AddCount(mc->videoFrames, 1);
        AddCount(mc->videoBytes, f->totalBytes);
    }
    // The frame's blocks, from its first while a writer holds them: each is
    // marked committed as it is passed, so a chain that loops back ends there
    // without a count of the pool's blocks to stop it.
    bool clamped = false;
    const uint32_t blocks = WalkChain(
        g_mpm->video, f ? f->firstBlock : nullptr,
        [](const MediaBlock* b) { return b->state == MPM_VIDEO_TAKEN; },
        [&](MediaBlock* b) {
            clamped |= ClampUsed(b);
            b->state = MPM_VIDEO_COMMITTED;
        });
    if (f) {
        f->state = MPM_FRAME_COMMITTED;
        // Almost never: the frame's bytes are counted again only when a
        // block's were cut to its area.
        if (clamped) {
            uint32_t bytes = 0;
            ForEachChained(g_mpm->video, f->firstBlock, [&](MediaBlock* b) { bytes += b->used; });
            f->totalBytes = bytes;
        }
    }
    n->resCount = 1;
    n->subResCount = blocks;
    SubtractCount(s->resCount, 1);
    SubtractCount(s->subResCount, blocks);
}

void VideoRelease(FrameSession* s, FrameNode* n) {
    VideoFrameRecord* f = FrameOf(n);
    uint32_t blocks = 0;
    if (f) {
        // One lock for the whole chain and its record: a frame holds dozens of blocks.
        std::lock_guard lk(g_mpm->mediaLock);
        blocks = ReturnChainLocked(g_mpm->video, f->firstBlock, MPM_VIDEO_TAKEN, MPM_VIDEO_COMMITTED);
        ReturnFrameLocked(f);
    }
    n->buffer = nullptr;
    if (s) {
        SubtractCount(s->subResCount, blocks);
        SubtractCount(s->resCount, 1);
    }
}

// A video reader starts only at a key frame.
void VideoPosition(FrameCache* c, FrameSession* s, uint8_t firstPosition) {
    FrameNode* start = nullptr;
    for (FrameNode* n = c->readyList.Front(); n; n = c->readyList.Next(n)) {
        if (!IsKeyFrame(n)) continue;
        start = n;
        if (firstPosition != MP_START_NEWEST) break;
    }
    const bool onlyReader = c->readers.Count() == 1;
    bool freed = false;
    if (onlyReader) freed = FreeReadyBefore(c, start);
    s->next = start;
    s->restart = start ? 0 : 1;
    if (freed) c->hooks.sendWriterMessages(c);
}

void VideoNotifyReaders(FrameNode* n, FrameCache* c) {
    const bool key = IsKeyFrame(n);
    c->readers.ForEach([&](FrameSession* r) {
        if (r->next) return;
        if (r->restart) {
            if (!key) return;
            if (c->readers.Count() == 1 && FreeReadyBefore(c, n)) c->hooks.sendWriterMessages(c);
            r->restart = 0;
        }
        r->next = n;
        c->hooks.sendReaderMessage(r);
    });
}

// A writer overwrites `reuse`: skipped readers move on to the next key
// frame, and the frames nobody can start from any more are freed.
void VideoRecycle(FrameNode* oldest, FrameNode* reuse, FrameCache* c) {
    mp_DropBefore(c, oldest, reuse);
    c->readers.ForEach([](FrameSession* r) {
        if (r->skip) r->next = nullptr;
    });
    FrameNode* key = nullptr;
    bool freeing = true;
    for (FrameNode* n = c->readyList.Next(reuse); n;) {
        FrameNode* following = c->readyList.Next(n);
        if (IsKeyFrame(n)) {
            key = n;
            break;
        }
        if (freeing && mp_NodeReferenced(c, n)) freeing = false;
        if (freeing) mp_FreeNode(c, n);
        n = following;
    }
    c->readers.ForEach([&](FrameSession* r) {
        if (!r->skip) return;
        r->skip = 0;
        ++r->skips;
        if (key)
            r->next = key;
        else
            r->restart = 1;
    });
}

void VideoReaderMessage(FrameSession* s, int) {
    s->pendingMsg = MPM_MSG_VIDEO_DATA;
}

void VideoWriterMessage(FrameCache* c, FrameSession* s, int type) {
    if (type == 2)
        mp_QueueWaiter(s, &g_mpm->videoWaiters, MPM_MSG_VIDEO_BLOCKS_FREE);
    else
        mp_QueueWaiter(s, &c->writerMsgQueue, MPM_MSG_VIDEO_ROOM);
}

int VideoSendWriterMessages(FrameCache* c) {
    return mp_PostPoolThenLastWaiter(
        &g_mpm->videoWaiters, [] { return FreeCount(g_mpm->video); }, &c->writerMsgQueue);
}

// Both caches post a reader's pending message the same way.
int mpm_SendAudioReaderMsg_CallBack(FrameSession* s) {
    return mp_PostPending(s);
}
constexpr auto mpm_SendVideoReaderMsg_CallBack = mpm_SendAudioReaderMsg_CallBack;

void InstallHooks(MediaCache* mc, int audioCacheId, int videoCacheId) {
    FrameCacheHooks audio = mp_DefaultHooks();
    audio.user = mc;
    audio.fill = MediaFill;
    audio.commit = AudioCommit;
    audio.release = AudioRelease;
    audio.readerMessage = AudioReaderMessage;
    audio.writerMessage = AudioWriterMessage;
    audio.sendReaderMessage = mpm_SendAudioReaderMsg_CallBack;
    audio.sendWriterMessages = AudioSendWriterMessages;
    FrameCacheHooks video = mp_DefaultHooks();
    video.user = mc;
    video.position = VideoPosition;
    video.fill = MediaFill;
    video.commit = VideoCommit;
    video.release = VideoRelease;
    video.notifyReaders = VideoNotifyReaders;
    video.recycle = VideoRecycle;
    video.readerMessage = VideoReaderMessage;
    video.writerMessage = VideoWriterMessage;
    video.sendReaderMessage = mpm_SendVideoReaderMsg_CallBack;
    video.sendWriterMessages = VideoSendWriterMessages;
    FrameCache* a = mp_GetCache(audioCacheId);
    FrameCache* v = mp_GetCache(videoCacheId);
    {
        auto lk = mp_CacheLock(a);
        a->hooks = audio;
    }
    auto lk = mp_CacheLock(v);
    v->hooks = video;
}

// ---- sessions --------------------------------------------------------------------

MediaCache* GetMediaCache(int id) {
    if (id < 1 || static_cast<uint32_t>(id) > g_mpm->cacheCount) return nullptr;
    return &g_mpm->caches[id - 1];
}

// A record never handed out has no lock yet and answers as a free one.
MediaSession* GetMediaSession(int id) {
    if (id < 1 || static_cast<uint32_t>(id) > g_mpm->sessionCount) return nullptr;
    return g_mpm->sessions.Find(static_cast<uint32_t>(id - 1));
}

void ClearStatistics(MediaCache* mc) {
    for (auto* count : {&mc->audioEntries, &mc->videoFrames, &mc->audioBytes, &mc->videoBytes})
        count->store(0, std::memory_order_relaxed);
    mc->writerStart = {};
    mc->writerStartCount = 0;
}

// The same for a cache in use: each half's counts under its cache's lock,
// so that no commit adds to a count read before the clear.
void ClearStatisticsInUse(MediaCache* mc) {
    auto clear = [](int cacheId, std::atomic<uint32_t>& units, std::atomic<uint32_t>& bytes) {
        std::unique_lock<rt::FastMutex> lk;  // a half without a cache has no commit to wait for
        if (FrameCache* c = mp_GetCache(cacheId)) lk = mp_CacheLock(c);
        units.store(0, std::memory_order_relaxed);
        bytes.store(0, std::memory_order_relaxed);
    };
    clear(mc->audioCache, mc->audioEntries, mc->audioBytes);
    clear(mc->videoCache, mc->videoFrames, mc->videoBytes);
    mc->writerStart = {};
    mc->writerStartCount = 0;
}

void FreeSessionRecord(MediaSession* ms) {
    ms->serial.store(0, std::memory_order_release);
    ms->state = 0;
    ms->audioSession = 0;
    ms->videoSession = 0;
    ms->cache = nullptr;
    std::lock_guard lk(g_mpm->baseLock);
    g_mpm->freeSessions.PushBack(ms);
}

int mpm_RegisterSession(int kind, int mediaCacheId, uint16_t notifyModule, int orientation, int firstPosition,
                        int rwKind, uint32_t userData) {
    if (!MpmStarted()) return -2;
    auto outside = [](int v) { return v < 1 || v > 2; };
    if (outside(orientation) || outside(firstPosition) || outside(rwKind)) return -1;
    std::lock_guard api(g_mpm->apiLock);
    MediaCache* mc = GetMediaCache(mediaCacheId);
    if (!mc) return -1;
    if (mc->state != kCacheInUse) return 0;
    MediaSession* ms;
    {
        std::lock_guard lk(g_mpm->baseLock);
        ms = g_mpm->TakeSession();
    }
    if (!ms) return -1;
    std::lock_guard lk(*ms->lock);
    ms->state = rwKind == MP_READER ? kSessionReader : kSessionWriter;
    if (kind & kHalfAudio) {
        int a =
            MP_RegisterSession(mc->audioCache, rwKind, orientation, firstPosition, notifyModule, userData);
        if (a <= 0) {
            FreeSessionRecord(ms);
            return kind == (kHalfAudio | kHalfVideo) ? -17 : -1;
        }
        ms->audioSession = a;
    }
    if (kind & kHalfVideo) {
        int v =
            MP_RegisterSession(mc->videoCache, rwKind, orientation, firstPosition, notifyModule, userData);
        if (v <= 0) {
            if (ms->audioSession) MP_UnRegisterSession(ms->audioSession);
            FreeSessionRecord(ms);
            return -18;
        }
        ms->videoSession = v;
    }
    ms->cache = mc;
    if (rwKind == MP_WRITER) {
        ClearStatisticsInUse(mc);
        mc->writerStart = rt::GetClock().Now();
        mc->writerStartCount = rt::GetClock().Monotonic().count();
    }
    const uint64_t serial = ++g_mpm->lastSerial;
    for (int half : {ms->audioSession.load(), ms->videoSession.load()})
        if (half) mp_SetOwner(half, serial);
    ms->serial.store(serial, std::memory_order_release);
    return static_cast<int>(ms->id);
}

int mpm_UnregisterSession(int kind, int mediaSessionId) {
    if (!MpmStarted()) return -2;
    std::lock_guard api(g_mpm->apiLock);
    MediaSession* ms = GetMediaSession(mediaSessionId);
    if (!ms) return -1;
    const mp_PostScope posts;  // readers' messages leave once the locks are let go
    std::lock_guard lk(*ms->lock);
    if (ms->state == 0) return -1;
    int result = 0;
    if ((kind & kHalfAudio) && ms->audioSession) {
        result = MP_UnRegisterSession(ms->audioSession);
        if (result == 0) ms->audioSession = 0;
    }
    if ((kind & kHalfVideo) && ms->videoSession) {
        result = MP_UnRegisterSession(ms->videoSession);
        if (result == 0) ms->videoSession = 0;
    }
    if (!ms->audioSession && !ms->videoSession) {
        if (MediaCache* mc = ms->cache) ClearStatisticsInUse(mc);
        FreeSessionRecord(ms);
    }
    return result;
}

// Runs `fn(session)` for the registration the media session holds, after
// the checks every data operation makes (see MediaSession): what `fn` does
// to the frame sessions acts only on those of that registration, and a
// session found gone on the way answers -1, as a free one does.
template <class Fn>
int WithMediaSession(int mediaSessionId, Fn fn) {
    if (!MpmStarted()) return -2;
    MediaSession* ms = GetMediaSession(mediaSessionId);
    if (!ms) return -1;
    const uint64_t serial = ms->serial.load(std::memory_order_acquire);
    if (!serial) return -1;
    const mp_PostScope posts;  // readers' messages leave once the locks are let go
    const mp_OwnerScope owner(serial);
    if (ms->state != kSessionReader && ms->state != kSessionWriter) return -1;
    const int r = fn(ms);
    return mp_OwnerScope::Lost() ? -1 : r;
}

// Changes a writer half's count of blocks it holds; false when the half is
// gone (see WithMediaSession).
bool AdjustHeldBlocks(int frameSessionId, int delta) {
    FrameSession* s = mp_GetSession(frameSessionId);
    if (!s) return false;
    const auto lk = mp_LockOwned(s);
    if (!lk.owns_lock()) return false;
    if (delta > 0)
        s->subResCount += static_cast<uint32_t>(delta);
    else
        SubtractCount(s->subResCount, static_cast<uint32_t>(-delta));
    return true;
}

void RunSendWriterMessages(int frameSessionId) {
    FrameSession* s = mp_GetSession(frameSessionId);
    if (!s) return;
    const auto lk = mp_LockOwned(s);
    if (lk.owns_lock()) s->cache->hooks.sendWriterMessages(s->cache);
}

// Blocks taken for a writer half found gone go back to their pool.
int GiveBackTaken(UnitPool<MediaBlock>& pool, uint32_t state, MediaBlock* const* blocks, uint32_t n) {
    std::lock_guard lk(g_mpm->mediaLock);
    for (uint32_t i = 0; i < n; ++i) ReturnBlockLocked(pool, blocks[i], state, state);
    return -1;
}

// A writer takes an empty block; with the pool empty it waits in the
// module-wide queue. The pool is looked at again once the writer waits, so
// a block returned meanwhile is not missed.
int WriterTakeBlock(UnitPool<MediaBlock>& pool, uint32_t state, int frameSessionId, MediaBlock** out) {
    MediaBlock* b = TakeBlock(pool, state);
    if (!b) {
        FrameSession* s = mp_GetSession(frameSessionId);
        {
            const auto lk = mp_LockOwned(s);
            if (!lk.owns_lock()) return -1;
            s->cache->hooks.writerMessage(s->cache, s, 2);
        }
        b = TakeBlock(pool, state);
        if (!b) return 1;
        mp_LeaveQueue(s);
    }
    if (!AdjustHeldBlocks(frameSessionId, 1)) return GiveBackTaken(pool, state, &b, 1);
    *out = b;
    return 0;
}

// Takes up to `count` blocks with one lock of the pool and of the cache;
// with none free the writer waits as for one block.
int WriterTakeBlocks(UnitPool<MediaBlock>& pool, uint32_t state, int frameSessionId, MediaBlock** out,
                     uint32_t count, uint32_t* taken) {
    uint32_t n = 0;
    {
        std::lock_guard lk(g_mpm->mediaLock);
        n = pool.TakeMany(count, out, state);
    }
    if (n == 0) {
        const int r = WriterTakeBlock(pool, state, frameSessionId, out);
        *taken = r == 0 ? 1 : 0;
        return r;
    }
    if (!AdjustHeldBlocks(frameSessionId, static_cast<int>(n))) return GiveBackTaken(pool, state, out, n);
    *taken = n;
    return 0;
}

// The blocks a writer takes with a frame record: listed into `list`
// (unchained), or, with no list, chained to the record in the order taken.
struct FrameBlocks {
    uint32_t count;
    MediaBlock** list;
    MediaBlock* first = nullptr;
    MediaBlock* last = nullptr;
    uint32_t n = 0;

    // Under the media lock.
    void Take(UnitPool<MediaBlock>& pool) {
        n = list ? pool.TakeMany(count, list, MPM_VIDEO_TAKEN)
                 : pool.TakeChain(count, MPM_VIDEO_TAKEN, &first, &last);
    }
    void GiveBack(UnitPool<MediaBlock>& pool) {
        if (list) {
            GiveBackTaken(pool, MPM_VIDEO_TAKEN, list, n);
            return;
        }
        std::lock_guard ml(g_mpm->mediaLock);
        ReturnChainLocked(pool, first, MPM_VIDEO_TAKEN, MPM_VIDEO_TAKEN);
    }
    void Chain(VideoFrameRecord* f) const {
        if (list) return;
        f->firstBlock = first;
        f->blockCount = n;
    }
};

// A writer takes a frame record and its node, and up to `count` blocks for
// it, with one lock round of its cache. With a free node the take cannot
// fail, so the record and the blocks come out of the pools in one round of
// the media lock; without one (the writer may overwrite a ready frame, or
// wait) the node is taken first and the blocks after it, so a refused take
// gives back only the record, as a take of a record alone did. The order the
// pools hand units out in is the same either way: the record, then the
// blocks, each from the head of its free list. With no block free the writer
// waits for blocks (none taken) as for MPM_GetVideoBuffers.
int WriterTakeFrame(int frameSessionId, VideoFrameRecord** frame, FrameBlocks& blocks) {
    FrameSession* s = mp_GetSession(frameSessionId);
    if (!s) return -1;
    const auto lk = mp_LockOwned(s);
    if (!lk.owns_lock()) return -1;
    FrameCache* const c = s->cache;
    const bool nodeFree = !c->freeList.Empty();
    auto& pool = g_mpm->video;
    const uint32_t count = blocks.count;
    VideoFrameRecord* f = nullptr;
    {
        std::lock_guard ml(g_mpm->mediaLock);
        f = g_mpm->frames.Take(MPM_FRAME_TAKEN);
        if (f && nodeFree && count > 0) blocks.Take(pool);
    }
    if (!f) {
        c->hooks.writerMessage(c, s, 1);
        return 1;
    }
    uint32_t length = 0;
    void* buffer = f;
    const int r = mp_WriterTakeLocked(s, &length, &buffer);
    if (r != MP_OK && r != MP_OVERWRITTEN) {
        // Without a free node no block was taken yet; with one the take
        // cannot fail, but blocks it took must never be lost if it does.
        if (blocks.n > 0) blocks.GiveBack(pool);
        ReturnFrame(f);
        return r < 0 ? r : 1;
    }
    if (!nodeFree && count > 0) {
        std::lock_guard ml(g_mpm->mediaLock);
        blocks.Take(pool);
    }
    if (blocks.n == 0 && count > 0) {
        // Waiting first, then looking again: a block given back meanwhile
        // is not missed.
        c->hooks.writerMessage(c, s, 2);
        {
            std::lock_guard ml(g_mpm->mediaLock);
            blocks.Take(pool);
        }
        if (blocks.n > 0) mp_LeaveQueue(s);
    }
    s->subResCount += blocks.n;
    blocks.Chain(f);
    *frame = f;
    return 0;
}

// At the last stop the frame caches may stay started for other users: what
// the media pools registered and created there goes, and a cache that cannot
// go (a session still holds a node) keeps only the default hooks, which never
// touch the pools' memory.
void ReleaseFrameCaches() {
    for (uint32_t i = 0; i < g_mpm->sessions.Made(); ++i) {
        MediaSession& ms = *g_mpm->sessions.Find(i);
        if (ms.state == 0) continue;
        if (ms.audioSession) MP_UnRegisterSession(ms.audioSession);
        if (ms.videoSession) MP_UnRegisterSession(ms.videoSession);
    }
    g_mpm->usedCaches.ForEach([](MediaCache* mc) {
        for (int id : {mc->audioCache, mc->videoCache}) {
            MP_ForceFlushMemory(id);
            if (MP_Destroy_Cache(id) == MP_OK) continue;
            FrameCache* c = mp_GetCache(id);
            auto lk = mp_CacheLock(c);
            c->hooks = mp_DefaultHooks();
        }
    });
}

bool ReaderReleaseOk(int r) {
    return r == MP_OK || r == MP_KEPT_FOR_WRITER_PRIORITY || r == MP_FREED;
}

}  // namespace

// ---- start and stop -----------------------------------------------------------------

void MPM_SetTableSizes(uint32_t mediaCaches, uint32_t mediaSessions) {
    std::lock_guard lk(g_mpmStartLock);
    if (g_mpmCount.load() != 0) return;
    if (mediaCaches) g_mpmCfgCaches = mediaCaches;
    if (mediaSessions) g_mpmCfgSessions = mediaSessions;
}

int MPM_InitMemPoolMedia(int audioBlocks, int videoBlocks, int frameRecords) {
    std::lock_guard lk(g_mpmStartLock);
    const int count = g_mpmCount.load();
    if (count < 0) return -1;
    if (count > 0) {
        g_mpmCount.store(count + 1);
        return 0;
    }
    if (audioBlocks < 0 || videoBlocks < 0 || frameRecords < 0) return -1;
    if (MP_InitMemPool() != 0) return -1;
    try {
        g_mpm = new MpmModule(static_cast<uint32_t>(audioBlocks), static_cast<uint32_t>(videoBlocks),
                              static_cast<uint32_t>(frameRecords), g_mpmCfgCaches, g_mpmCfgSessions);
    } catch (const std::exception&) {
        g_mpm = nullptr;
        MP_ReleaseMemPool();
        return -1;
    }
    g_mpmCount.store(1, std::memory_order_release);
    return 0;
}

int MPM_ReleaseMemPoolMedia() {
    std::lock_guard lk(g_mpmStartLock);
    const int count = g_mpmCount.load();
    if (count <= 0) return -1;
    if (count > 1) {
        g_mpmCount.store(count - 1);
        return 0;
    }
    g_mpmCount.store(-1, std::memory_order_release);
    ReleaseFrameCaches();
    delete g_mpm;
    g_mpm = nullptr;
    MP_ReleaseMemPool();
    g_mpmCount.store(0, std::memory_order_release);
    return 0;
}

// ---- caches ---------------------------------------------------------------------------

int MPM_Create_Media_Cache(int audioNodes, int videoNodes) {
    if (!MpmStarted()) return -1;
    std::lock_guard api(g_mpm->apiLock);
    if (audioNodes < 0 || videoNodes < 0 || audioNodes > static_cast<int>(MPM_MAX_NODES) ||
        videoNodes > static_cast<int>(MPM_MAX_NODES))
        return -1;
    if (g_mpm->reservedVideoNodes + static_cast<uint32_t>(videoNodes) > g_mpm->frames.total) return -20;
    const int a = MP_CreateCache(0, static_cast<uint16_t>(audioNodes));
    if (a < 0) return -1;
    const int v = MP_CreateCache(0, static_cast<uint16_t>(videoNodes));
    if (v < 0) {
        MP_Destroy_Cache(a);
        return -1;
    }
    MediaCache* mc;
    {
        std::lock_guard lk(g_mpm->baseLock);
        mc = g_mpm->freeCaches.PopFront();
        if (mc) g_mpm->usedCaches.PushBack(mc);
    }
    if (!mc) {
        MP_Destroy_Cache(v);
        MP_Destroy_Cache(a);
        return -1;
    }
    mc->state = kCacheInUse;
    ClearStatistics(mc);
    mc->audioCache = a;
    mc->videoCache = v;
    mc->videoNodes = static_cast<uint32_t>(videoNodes);
    InstallHooks(mc, a, v);
    g_mpm->reservedVideoNodes += static_cast<uint32_t>(videoNodes);
    return static_cast<int>(mc->id);
}

int mpm_DestroyCache(int mediaCacheId) {
    if (!MpmStarted()) return -1;
    std::lock_guard api(g_mpm->apiLock);
    MediaCache* mc = GetMediaCache(mediaCacheId);
    if (!mc || mc->state != kCacheInUse) return -1;
    for (int id : {mc->audioCache, mc->videoCache}) {
        FrameCache* c = mp_GetCache(id);
        auto lk = mp_CacheLock(c);
        if (!c->readers.Empty() || !c->writers.Empty()) return -23;
    }
    // Nothing registered: whatever is still ready goes back to the pools.
    MP_ForceFlushMemory(mc->audioCache);
    MP_ForceFlushMemory(mc->videoCache);
    MP_Destroy_Cache(mc->audioCache);
    MP_Destroy_Cache(mc->videoCache);
    g_mpm->reservedVideoNodes -= mc->videoNodes;
    mc->state = 0;
    mc->audioCache = mc->videoCache = 0;
    mc->videoNodes = 0;
    ClearStatistics(mc);
    std::lock_guard lk(g_mpm->baseLock);
    g_mpm->usedCaches.Remove(mc);
    g_mpm->freeCaches.PushBack(mc);
    return 0;
}

int MPM_FlushCache(int mediaCacheId) {
    if (!MpmStarted()) return -2;
    int audio = 0, video = 0;
    {
        std::lock_guard api(g_mpm->apiLock);
        MediaCache* mc = GetMediaCache(mediaCacheId);
        if (!mc || mc->state != kCacheInUse) return -2;
        audio = mc->audioCache;
        video = mc->videoCache;
    }
    const int failures = (MP_ForceFlushMemory(audio) != 0) + (MP_ForceFlushMemory(video) != 0);
    return -failures;
}

// ---- sessions ---------------------------------------------------------------------------

int MPM_RegisterSession(int mediaCacheId, int orientation, int rwKind, uint32_t userData,
                        uint16_t notifyModule) {
    const int first = orientation == MP_READER_PRIORITY ? MP_START_OLDEST : MP_START_NEWEST;
    return mpm_RegisterSession(kHalfAudio | kHalfVideo, mediaCacheId, notifyModule, orientation, first,
                               rwKind, userData);
}

int MPM_RegisterSessionEx(int mediaCacheId, uint16_t notifyModule, int orientation, int firstPosition,
                          int rwKind, uint32_t userData) {
    return mpm_RegisterSession(kHalfAudio | kHalfVideo, mediaCacheId, notifyModule, orientation,
                               firstPosition, rwKind, userData);
}

int MPM_RegisterAudioSession(int mediaCacheId, uint16_t notifyModule, int orientation, int firstPosition,
                             int rwKind, uint32_t userData) {
    return mpm_RegisterSession(kHalfAudio, mediaCacheId, notifyModule, orientation, firstPosition, rwKind,
                               userData);
}

int MPM_UnregisterSession(int mediaSessionId) {
    return mpm_UnregisterSession(kHalfAudio | kHalfVideo, mediaSessionId);
}

int MPM_UnregisterAudioSession(int mediaSessionId) {
    return mpm_UnregisterSession(kHalfAudio, mediaSessionId);
}

// ---- audio ------------------------------------------------------------------------------

int MPM_GetAudioBuffer(int mediaSessionId, AudioBlock** block) {
    return WithMediaSession(mediaSessionId, [&](MediaSession* ms) {
        if (!block || !ms->audioSession) return -1;
        if (ms->state == kSessionWriter)
            return WriterTakeBlock(g_mpm->audio, MPM_AUDIO_TAKEN, ms->audioSession, block);
        uint32_t length = 0;
        void* buffer = nullptr;
        const int r = MP_TryLockMemory(ms->audioSession, &length, &buffer);
        if (r == MP_OK) *block = static_cast<AudioBlock*>(buffer);
        return r;
    });
}

int MPM_RetAudioBuffer(int mediaSessionId, AudioBlock* block) {
    return WithMediaSession(mediaSessionId, [&](MediaSession* ms) {
        if (!block || !ms->audioSession) return -1;
        if (ms->state == kSessionReader) {
            const int r = MP_UnLockMemory(ms->audioSession, block);
            return ReaderReleaseOk(r) ? 0 : r;
        }
        {
            std::lock_guard lk(g_mpm->mediaLock);
            if (!g_mpm->audio.Owns(block) || block->state != MPM_AUDIO_TAKEN) return -1;
        }
        // The commit hook counts the entry and its bytes.
        uint32_t length = 0;
        void* buffer = block;
        const int r = MP_TryLockMemory(ms->audioSession, &length, &buffer);
        if (r != MP_OK && r != MP_OVERWRITTEN) return r;
        const int c = MP_UnLockMemory(ms->audioSession, block);
        return c == MP_OK ? 0 : c;
    });
}

int MPM_RetAudioEmptyBuffer(int mediaSessionId, AudioBlock* block) {
    return WithMediaSession(mediaSessionId, [&](MediaSession* ms) {
        if (ms->state != kSessionWriter || !ms->audioSession) return -1;
        if (ReturnAudioBlock(block) != 0) return -1;
        AdjustHeldBlocks(ms->audioSession, -1);
        RunSendWriterMessages(ms->audioSession);
        return 0;
    });
}

// ---- video ------------------------------------------------------------------------------

int MPM_GetVideoBuffer(int mediaSessionId, VideoBlock** block) {
    return WithMediaSession(mediaSessionId, [&](MediaSession* ms) {
        if (!block || ms->state != kSessionWriter || !ms->videoSession) return -1;
        return WriterTakeBlock(g_mpm->video, MPM_VIDEO_TAKEN, ms->videoSession, block);
    });
}

int MPM_GetVideoBuffers(int mediaSessionId, uint32_t count, VideoBlock** blocks, uint32_t* taken) {
    if (taken) *taken = 0;
    return WithMediaSession(mediaSessionId, [&](MediaSession* ms) {
        if (!blocks || !taken || count == 0 || ms->state != kSessionWriter || !ms->videoSession) return -1;
        return WriterTakeBlocks(g_mpm->video, MPM_VIDEO_TAKEN, ms->videoSession, blocks, count, taken);
    });
}

int MPM_RetVideoBuffer(int mediaSessionId, VideoBlock* block) {
    return WithMediaSession(mediaSessionId, [&](MediaSession* ms) {
        if (ms->state != kSessionWriter || !ms->videoSession) return -1;
        if (ReturnVideoBlock(block) != 0) return -1;
        AdjustHeldBlocks(ms->videoSession, -1);
        RunSendWriterMessages(ms->videoSession);
        return 0;
    });
}

int MPM_GetVideoFrame(int mediaSessionId, VideoFrameRecord** frame) {
    return WithMediaSession(mediaSessionId, [&](MediaSession* ms) {
        if (!frame || !ms->videoSession) return -1;
        if (ms->state == kSessionReader) {
            uint32_t length = 0;
            void* buffer = nullptr;
            const int r = MP_TryLockMemory(ms->videoSession, &length, &buffer);
            if (r == MP_OK) *frame = static_cast<VideoFrameRecord*>(buffer);
            return r;
        }
        FrameBlocks none{0, nullptr};
        return WriterTakeFrame(ms->videoSession, frame, none);
    });
}

int MPM_GetVideoFrameBuffers(int mediaSessionId, VideoFrameRecord** frame, uint32_t count,
                             VideoBlock** blocks, uint32_t* taken) {
    if (taken) *taken = 0;
    return WithMediaSession(mediaSessionId, [&](MediaSession* ms) {
        if (!frame || !taken || (count > 0 && !blocks) || ms->state != kSessionWriter || !ms->videoSession)
            return -1;
        FrameBlocks listed{count, blocks};
        const int r = WriterTakeFrame(ms->videoSession, frame, listed);
        if (r == 0) *taken = listed.n;
        return r;
    });
}

int MPM_GetVideoFrameChain(int mediaSessionId, VideoFrameRecord** frame, uint32_t count, VideoBlock** last) {
    if (last) *last = nullptr;
    return WithMediaSession(mediaSessionId, [&](MediaSession* ms) {
        if (!frame || !last || ms->state != kSessionWriter || !ms->videoSession) return -1;
        FrameBlocks chained{count, nullptr};
        const int r = WriterTakeFrame(ms->videoSession, frame, chained);
        if (r == 0) *last = chained.last;
        return r;
    });
}

int MPM_RetVideoFrame(int mediaSessionId, VideoFrameRecord* frame) {
    return WithMediaSession(mediaSessionId, [&](MediaSession* ms) {
        if (!frame || !ms->videoSession) return -1;
        // A writer's commit: the commit hook counts the frame and its bytes.
        const int r = MP_UnLockMemory(ms->videoSession, frame);
        if (ms->state == kSessionReader) return ReaderReleaseOk(r) ? 0 : r;
        return r;
    });
}

int MPM_RetVideoEmptyFrame(int mediaSessionId, VideoFrameRecord* frame) {
    return WithMediaSession(mediaSessionId, [&](MediaSession* ms) {
        if (!frame || ms->state != kSessionWriter || !ms->videoSession) return -1;
        return MP_ReleaseMemory(ms->videoSession, frame) == MP_OK ? 0 : -1;
    });
}

int MPM_PutBackVideoFrame(int mediaSessionId, VideoFrameRecord* frame) {
    return WithMediaSession(mediaSessionId, [&](MediaSession* ms) {
        if (!frame || ms->state != kSessionReader || !ms->videoSession) return -1;
        const int r = MP_PutBackMemory(ms->videoSession, frame);
        return ReaderReleaseOk(r) ? 0 : r;
    });
}

int MPM_SetReaderHolds(int mediaSessionId, uint32_t count) {
    return WithMediaSession(mediaSessionId, [&](MediaSession* ms) {
        if (ms->state != kSessionReader) return -1;
        for (int half : {ms->videoSession.load(), ms->audioSession.load()})
            if (half && MP_SetReaderHolds(half, count) != MP_OK) return -1;
        return 0;
    });
}

int MPM_CheckVideoKeyFrame(int mediaSessionId) {
    return WithMediaSession(mediaSessionId, [&](MediaSession* ms) {
        if (ms->state != kSessionReader || !ms->videoSession) return -1;
        FrameSession* s = mp_GetSession(ms->videoSession);
        const auto lk = mp_LockOwned(s);
        if (!lk.owns_lock()) return -1;
        for (FrameNode* n = s->next; n && n->state == MP_NODE_READY; n = s->cache->readyList.Next(n))
            if (IsKeyFrame(n)) return MPM_KEY_FRAME_WAITING;
        return 0;
    });
}

// ---- inspection -------------------------------------------------------------------------

int MPM_GetVideoSkips(int mediaSessionId) {
    return WithMediaSession(mediaSessionId, [&](MediaSession* ms) {
        if (ms->state != kSessionReader || !ms->videoSession) return -1;
        FrameSession* s = mp_GetSession(ms->videoSession);
        const auto lk = mp_LockOwned(s);
        if (!lk.owns_lock()) return -1;
        return static_cast<int>(s->skips & 0x7FFFFFFF);
    });
}

int MPM_GetPoolCounts(MPM_PoolCounts* counts) {
    if (!MpmStarted() || !counts) return -1;
    std::lock_guard api(g_mpm->apiLock);
    std::lock_guard lk(g_mpm->mediaLock);
    counts->audioFree = g_mpm->audio.freeCount;
    counts->audioTotal = g_mpm->audio.total;
    counts->videoFree = g_mpm->video.freeCount;
    counts->videoTotal = g_mpm->video.total;
    counts->framesFree = g_mpm->frames.freeCount;
    counts->framesTotal = g_mpm->frames.total;
    counts->reservedVideoNodes = g_mpm->reservedVideoNodes;
    return 0;
}

int mpm_GetFrameCacheIds(int mediaCacheId, int* audioCacheId, int* videoCacheId) {
    if (!MpmStarted()) return -2;
    std::lock_guard api(g_mpm->apiLock);
    MediaCache* mc = GetMediaCache(mediaCacheId);
    if (!mc || mc->state != kCacheInUse) return -1;
    if (audioCacheId) *audioCacheId = mc->audioCache;
    if (videoCacheId) *videoCacheId = mc->videoCache;
    return 0;
}
