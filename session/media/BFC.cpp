#include "session/media/BFC.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <span>
#include <thread>

#include "platform/rt/Clock.h"
#include "platform/rt/Thread.h"

namespace {

using namespace std::chrono_literals;

constexpr uint32_t kReadyKind = BFC_KIND_SHARED;
constexpr int kAttachWaits = 50;  // 100 ms apart

// The header is packed, but it starts a page-aligned mapping and its kind
// lies at a multiple of four, so the field can be loaded and stored
// atomically through a plain aligned pointer.
static_assert(offsetof(BfcHeader, kind) % alignof(uint32_t) == 0);
uint32_t* KindOf(BfcHeader* header) {
    return reinterpret_cast<uint32_t*>(reinterpret_cast<unsigned char*>(header) + offsetof(BfcHeader, kind));
}

std::mutex g_nsLock;
std::string g_namespace;

std::string ObjectName(const std::string& name) {
    std::lock_guard lk(g_nsLock);
    std::string out = "/" + g_namespace;
    for (char c : name) out += (c == '\\' || c == '/') ? '_' : c;
    return out;
}

uint64_t BfcNow() {
    return static_cast<uint64_t>(rt::GetClock().Monotonic().count());
}
uint32_t ElapsedMs(uint64_t from, uint64_t to) {
    return to > from ? static_cast<uint32_t>((to - from) / 1000) : 0;
}

// The process-shared lock of every shared cache: a robust mutex in its own
// shared object. `ready` tells openers that the creator has initialised it.
struct SharedLock {
    pthread_mutex_t mutex;
    std::atomic<uint32_t> ready;
};

struct Mapping {
    void* view = nullptr;
    int fd = -1;
    uint32_t size = 0;
};

void Close(Mapping& m) {
    if (m.view) BFC_CloseMapping(m.view, m.size, m.fd);
    m = Mapping{};
}

int Map(const std::string& name, uint32_t size, Mapping& m) {
    int fd = -1;
    void* view = nullptr;
    const int r = BFC_CreateMapping(name.c_str(), size, &fd, &view);
    if (r) m = Mapping{view, fd, size};
    return r;
}

}  // namespace

struct BfcBlockDesc {
    BfcBlockControl* control = nullptr;
    BfcUserData* userData = nullptr;
    uint8_t* data = nullptr;
    Mapping controlMap, userMap, dataMap;
    uint16_t localGeneration = 0;
    // A local cache's large data area is mapped on its own (LocalArea) so
    // that its pages past a smaller picture can be given back: its length
    // (0: from the heap) and how much of it may be resident.
    std::size_t mappedBytes = 0;
    std::size_t touchedBytes = 0;
    // When a session last gave the block back (BfcCache::givenBack), under
    // the lock: the writer of a deep cache fills the block given back last.
    uint64_t givenBack = 0;
};

// Grouped by who writes what: the decode worker and the reader each take the
// lock for every picture, and a field on the lock's line or beside a
// counter the worker adds to every picture cost the other thread a line
// brought back from the worker's processor for a mere read.
struct BfcCache {
    // Set when the cache is made.
    int kind = BFC_KIND_LOCAL;
    int count = 2;  // blocks in use
    BfcHeader* header = nullptr;
    Mapping headerMap;
    Mapping lockMap;
    SharedLock* shared = nullptr;
    std::string name;
    BfcBlockDesc blocks[BFC_MAX_BLOCKS];
    // The local kind's lock: a binary semaphore, whose bounded wait runs on
    // the monotonic clock and whose hand-over the thread checker sees (its
    // count is an atomic). A timed mutex waits in pthread_mutex_clocklock,
    // which the thread checker does not see: it would report every cache's
    // lock as a race. Beside it what only its holder changes.
    alignas(64) rt::Semaphore local{1, 1};
    uint32_t writerSize = 0;           // of the writer's last block, under the lock
    uint64_t newestTaken = BFC_EMPTY;  // the newest picture a reader took, under the lock
    uint64_t givenBack = 0;            // blocks given back so far, under the lock
    // A local cache's blocks from this one on are empty and free, as if
    // never taken (under the lock).
    int everTaken = 0;
    // Set now and then by the program, read for every picture.
    alignas(64) std::atomic<int> writerLimit{BFC_MAX_BLOCKS};  // BFC_SetWriterBlocks
    std::atomic<uint32_t> wantedWidth{0}, wantedHeight{0}, wantedPixelSize{3};
    std::atomic<rt::Semaphore*> consumeSignal{nullptr};
    std::atomic<const BfcCommitHook*> commitHook{nullptr};
    std::atomic<const BfcCommitHook*> watchers[BFC_MAX_WATCHERS] = {};
    std::atomic<const BfcPictureTap*> pictureTap{nullptr};
    std::atomic<bool> picturesWanted{true};
    // What the writer notes of every picture.
    alignas(64) std::atomic<uint32_t> sourceWidth{0}, sourceHeight{0};
    std::atomic<uint64_t> codedBytes{0};
};

namespace {

// The blocks the cache uses.
std::span<BfcBlockDesc> Blocks(BfcCache* c) {
    return {c->blocks, static_cast<std::size_t>(c->count)};
}

// How many of the blocks a look at their state must walk (under the lock):
// in a local cache the ones its writers took, since every block past them
// is empty and free, one like the other, and the first of them stands
// for all (a link's cache has 32 blocks and a live stream's pictures go
// through two or three: each look walked all 32); in a shared cache every
// block, which other processes change.
int Walked(const BfcCache* c) {
    return c->kind == BFC_KIND_LOCAL ? c->everTaken : c->count;
}

// The writer's order of preference among the free blocks of a deep cache:
// a taken picture, or one older than a taken picture (readers go forward,
// so none takes it any more) (0); an empty block (1); a picture not taken
// yet (2). The newest taken picture is the cache's record, not a block's:
// once its block is written over, the pictures older than it are still
// passed (reading it off the blocks, they would count as not taken yet and
// the writer would open an empty block instead).
class WriterRank {
public:
    explicit WriterRank(const BfcCache* c) : m_newestTaken(c->newestTaken) {}
    int operator()(const BfcBlockControl* b) const {
        if (b->sequence == BFC_EMPTY) return 1;
        return b->consumed || (m_newestTaken != BFC_EMPTY && b->sequence < m_newestTaken) ? 0 : 2;
    }

private:
    uint64_t m_newestTaken = BFC_EMPTY;
};

// A block of a deep cache whose passed picture the writer has gone beyond by
// this many pictures gives its data area back. The writer fills the block a
// reader gave back last, so a reader that keeps up keeps two blocks in use
// (the one it shows and the one being filled); a third or fourth, filled
// while the reader lagged (the program stalled, or the writer asked for
// room while a tile's delivery held the next picture beside the shown one),
// would otherwise stay in the writer's turn and resident for the life of
// the stream. Two seconds of a live stream.
constexpr uint64_t kIdlePictures = 50;

// The blocks the writer fills with pictures of `size` bytes: a cache of more
// than two blocks uses as many as fit BFC_DEEP_BYTES, at least two, and one
// more for each block a reader holds (a picture kept while it is shown), as
// far as the cache has blocks: the writer keeps as much room as when every
// picture is given back once taken.
int WriterBlocks(const BfcCache* c, uint32_t size) {
    const int most = std::clamp(c->writerLimit.load(), 2, c->count);
    int blocks = most;
    if (most > 2 && size != 0)
        blocks =
            static_cast<int>(std::clamp<uint32_t>(BFC_DEEP_BYTES / size, 2, static_cast<uint32_t>(most)));
    for (int i = 0; i < Walked(c) && blocks < c->count; ++i)
        if (c->blocks[i].control->holdingReaders && !c->blocks[i].control->writerHolds) ++blocks;
    return blocks;
}

}  // namespace

void BFC_SetNamespace(const std::string& prefix) {
    std::lock_guard lk(g_nsLock);
    g_namespace = prefix;
}

int BFC_CreateMapping(const char* name, uint32_t size, int* handle, void** view) {
    if (handle) *handle = -1;
    if (view) *view = nullptr;
    if (!name || !*name || size == 0 || !handle || !view) return 0;
    int result = 1;
    int fd = shm_open(name, O_RDWR | O_CREAT | O_EXCL, S_IRUSR | S_IWUSR);
    if (fd < 0 && errno == EEXIST) {
        fd = shm_open(name, O_RDWR, 0);
        result = 2;
    }
    if (fd < 0) return 0;
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        close(fd);
        return 0;
    }
    // A new object, or one whose creator has not sized it yet, grows to the
    // size asked for; a larger one keeps its size.
    if (static_cast<uint64_t>(st.st_size) < size && ftruncate(fd, size) != 0) {
        close(fd);
        return 0;
    }
    void* v = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (v == MAP_FAILED) {
        close(fd);
        return 0;
    }
    *handle = fd;
    *view = v;
    return result;
}

void BFC_CloseMapping(void* view, uint32_t size, int handle) {
    if (view) munmap(view, size);
    if (handle >= 0) close(handle);
}

bool BFC_Lock(BfcCache* cache) {
    if (!cache) return false;
    // Uncontended (the usual case) without reading the clock for a deadline.
    if (cache->kind == BFC_KIND_LOCAL)
        return cache->local.TryAcquire() || cache->local.AcquireFor(BFC_LOCK_TIMEOUT);
    timespec until{};
    clock_gettime(CLOCK_REALTIME, &until);
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(BFC_LOCK_TIMEOUT).count();
    until.tv_sec += static_cast<time_t>(ns / 1'000'000'000);
    until.tv_nsec += static_cast<long>(ns % 1'000'000'000);
    if (until.tv_nsec >= 1'000'000'000) {
        until.tv_nsec -= 1'000'000'000;
        ++until.tv_sec;
    }
    const int r = pthread_mutex_timedlock(&cache->shared->mutex, &until);
    if (r == EOWNERDEAD) {
        // The holder died; its changes may be half done, but the counts
        // are repaired by the reclaim, so the cache goes on.
        pthread_mutex_consistent(&cache->shared->mutex);
        return true;
    }
    return r == 0;
}

void BFC_Unlock(BfcCache* cache) {
    if (!cache) return;
    if (cache->kind == BFC_KIND_LOCAL)
        cache->local.Release();
    else
        pthread_mutex_unlock(&cache->shared->mutex);
}

namespace {

// A local cache's data areas. An area keeps its size until a writer asks
// for more (allocation mode 0), so a stream's first picture, which comes at
// the source's size before its tiles have said the size they draw (a
// 1080p picture in 8 MB where the tile's takes a few hundred kB), would
// keep its whole area resident for the life of the stream. A large area is
// therefore mapped on its own, and when a writer takes it for a picture
// much smaller than what the area held, the pages past the picture are
// given back to the system (they read as zeros if written again); the
// area's size, which the writer and readers see, stays.
constexpr std::size_t kMappedArea = 256 * 1024;  // smaller areas come from the heap
constexpr std::size_t kGiveBackAtLeast = 256 * 1024;

std::size_t PageSize() {
    static const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    return page;
}

void FreeLocalArea(BfcBlockDesc& d) {
    if (d.mappedBytes)
        ::munmap(d.data, d.mappedBytes);
    else
        std::free(d.data);
    d.data = nullptr;
    d.mappedBytes = d.touchedBytes = 0;
}

bool NewLocalArea(BfcBlockDesc& d, uint32_t size) {
    FreeLocalArea(d);
    if (size < kMappedArea) {
        d.data = static_cast<uint8_t*>(std::malloc(size ? size : 1));
        return d.data != nullptr;
    }
    const std::size_t bytes = (std::size_t(size) + PageSize() - 1) / PageSize() * PageSize();
    void* area = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (area == MAP_FAILED) return false;
    d.data = static_cast<uint8_t*>(area);
    d.mappedBytes = bytes;
    d.touchedBytes = size;
    return true;
}

// A writer takes the area for `size` bytes.
void FitLocalArea(BfcBlockDesc& d, uint32_t size) {
    if (!d.mappedBytes) return;
    const std::size_t keep = (std::size_t(size) + PageSize() - 1) / PageSize() * PageSize();
    if (d.touchedBytes > keep + kGiveBackAtLeast && keep < d.mappedBytes) {
        ::madvise(d.data + keep, d.mappedBytes - keep, MADV_DONTNEED);
        d.touchedBytes = keep;
    }
    d.touchedBytes = std::max<std::size_t>(d.touchedBytes, size);
}

void FreeCache(BfcCache* c) {
    for (BfcBlockDesc& b : Blocks(c)) {
        if (c->kind == BFC_KIND_LOCAL) {
            FreeLocalArea(b);
            delete b.control;
            delete b.userData;
        } else {
            Close(b.dataMap);
            Close(b.controlMap);
            Close(b.userMap);
        }
    }
    if (c->kind == BFC_KIND_LOCAL)
        delete c->header;
    else {
        Close(c->headerMap);
        Close(c->lockMap);
    }
    delete c;
}

void InitControl(BfcBlockControl* b) {
    b->pendingReaders = 0;
    b->holdingReaders = 0;
    b->sequence = BFC_EMPTY;
    b->dataSize = 0;
    b->writerHolds = 0;
    b->generation = 0;
}

bool OpenSharedLock(BfcCache* c) {
    const int r = Map(ObjectName("G"), sizeof(SharedLock), c->lockMap);
    if (!r) return false;
    c->shared = static_cast<SharedLock*>(c->lockMap.view);
    if (r == 1) {
        pthread_mutexattr_t a;
        pthread_mutexattr_init(&a);
        pthread_mutexattr_setpshared(&a, PTHREAD_PROCESS_SHARED);
        pthread_mutexattr_setrobust(&a, PTHREAD_MUTEX_ROBUST);
        pthread_mutex_init(&c->shared->mutex, &a);
        pthread_mutexattr_destroy(&a);
        c->shared->ready.store(1, std::memory_order_release);
        return true;
    }
    for (int i = 0; i < kAttachWaits; ++i) {
        if (c->shared->ready.load(std::memory_order_acquire) == 1) return true;
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

std::string DataName(const BfcCache* c, int block, uint16_t generation) {
    char name[192];
    std::snprintf(name, sizeof name, "%s_BUFDATA%d_%d", c->name.c_str(), block, static_cast<int>(generation));
    return ObjectName(name);
}

}  // namespace

BfcCache* BFC_CreateCache(int kind, const char* name, int blocks) {
    if (kind != BFC_KIND_LOCAL && kind != BFC_KIND_SHARED) return nullptr;
    if (blocks < 2 || blocks > BFC_MAX_BLOCKS || (kind == BFC_KIND_SHARED && blocks != 2)) return nullptr;
    auto* c = new BfcCache;
    c->kind = kind;
    c->count = blocks;
    if (kind == BFC_KIND_LOCAL) {
        c->header = new BfcHeader{};
        for (BfcBlockDesc& b : Blocks(c)) {
            b.control = new BfcBlockControl{};
            b.userData = new BfcUserData{};
            InitControl(b.control);
        }
        c->header->blockCount = static_cast<uint16_t>(c->count);
        c->header->kind = BFC_KIND_LOCAL;
        return c;
    }
    if (!name || !*name || std::strlen(name) > 127) {
        delete c;
        return nullptr;
    }
    c->name = name;
    const int h = Map(ObjectName(c->name), sizeof(BfcHeader), c->headerMap);
    if (!h) {
        FreeCache(c);
        return nullptr;
    }
    c->header = static_cast<BfcHeader*>(c->headerMap.view);
    for (int i = 0; i < c->count; ++i) {
        BfcBlockDesc& b = c->blocks[i];
        char part[192];
        std::snprintf(part, sizeof part, "%s_BUF%d", c->name.c_str(), i);
        const bool a = Map(ObjectName(part), sizeof(BfcBlockControl), b.controlMap);
        std::snprintf(part, sizeof part, "%s_UD%d", c->name.c_str(), i);
        const bool u = Map(ObjectName(part), sizeof(BfcUserData), b.userMap);
        if (!a || !u) {
            FreeCache(c);
            return nullptr;
        }
        b.control = static_cast<BfcBlockControl*>(b.controlMap.view);
        b.userData = static_cast<BfcUserData*>(b.userMap.view);
        if (h == 1) InitControl(b.control);
    }
    if (!OpenSharedLock(c)) {
        FreeCache(c);
        return nullptr;
    }
    if (h == 1) {
        c->header->blockCount = 2;
        c->header->registeredReaders = 0;
        c->header->allocationMode = 0;
        // The mark that the header is ready.
        __atomic_store_n(KindOf(c->header), kReadyKind, __ATOMIC_RELEASE);
        return c;
    }
    for (int i = 0; i < kAttachWaits; ++i) {
        if (__atomic_load_n(KindOf(c->header), __ATOMIC_ACQUIRE) == kReadyKind) return c;
        std::this_thread::sleep_for(100ms);
    }
    FreeCache(c);
    return nullptr;
}

int BFC_DestroyCache(BfcCache* cache) {
    if (!cache) return -1;
    if (cache->kind == BFC_KIND_LOCAL) {
        if (!BFC_Lock(cache)) return -1;
        for (const BfcBlockDesc& b : Blocks(cache)) {
            if (b.control->writerHolds || b.control->holdingReaders) {
                BFC_Unlock(cache);
                return -1;
            }
        }
        BFC_Unlock(cache);
    }
    // Shared objects stay while any process keeps them mapped; their names
    // stay too, so that a writer or reader that comes later finds the cache.
    FreeCache(cache);
    return 0;
}

int BFC_OpenSession(BfcSession* s, BfcCache* cache, int type, int uncounted) {
    if (!s || !cache || (type != BFC_WRITER && type != BFC_READER)) return -1;
    if (!BFC_Lock(cache)) return -1;
    *s = BfcSession{};
    s->cache = cache;
    s->type = type;
    s->uncounted = uncounted;
    if (type == BFC_READER && !uncounted) ++cache->header->registeredReaders;
    uint64_t highest = BFC_EMPTY;
    const uint64_t now = BfcNow();
    for (BfcBlockDesc& b : Blocks(cache)) {
        if (b.control->sequence != BFC_EMPTY && (highest == BFC_EMPTY || b.control->sequence > highest))
            highest = b.control->sequence;
        b.control->timeStamp = now;
    }
    if (highest == BFC_EMPTY) {
        s->position = type == BFC_WRITER ? 0 : BFC_EMPTY;
        // The writer's sequence starts again: no picture of it was taken.
        if (type == BFC_WRITER) cache->newestTaken = BFC_EMPTY;
    } else {
        s->position = type == BFC_WRITER ? highest + 1 : highest;
    }
    s->resetCounter = cache->header->resetCounter;
    s->timeStamp = now;
    BFC_Unlock(cache);
    return 0;
}

int BFC_CloseSession(BfcSession* s) {
    if (!s || !s->cache) return -1;
    BfcCache* c = s->cache;
    if (!BFC_Lock(c)) return -1;
    if (s->block >= 0) {
        // A block still held is given back unchanged.
        BfcBlockControl* b = c->blocks[s->block].control;
        if (s->type == BFC_WRITER)
            b->writerHolds = 0;
        else if (b->holdingReaders)
            --b->holdingReaders;
        c->blocks[s->block].givenBack = ++c->givenBack;
        s->block = -1;
    }
    if (s->type == BFC_READER && !s->uncounted) {
        if (c->header->registeredReaders) --c->header->registeredReaders;
        for (BfcBlockDesc& d : Blocks(c)) {
            BfcBlockControl* b = d.control;
            if (b->sequence == BFC_EMPTY) continue;
            if ((s->position == BFC_EMPTY || b->sequence > s->position) && b->pendingReaders)
                --b->pendingReaders;
        }
    }
    BFC_Unlock(c);
    s->cache = nullptr;
    return 0;
}

namespace {

bool Free(const BfcBlockControl* b) {
    return !b->writerHolds && b->holdingReaders == 0 && b->pendingReaders == 0;
}

// The writer at `position` lets the blocks of passed pictures it has gone
// beyond by kIdlePictures give their data areas back (all but the block it
// is about to fill): they become empty blocks again.
void FreeIdleAreas(BfcCache* c, uint64_t position, int keep) {
    const WriterRank rank(c);
    for (int i = 0; i < Walked(c); ++i) {
        BfcBlockDesc& d = c->blocks[i];
        BfcBlockControl* b = d.control;
        if (i == keep || !d.data || b->sequence == BFC_EMPTY || !Free(b) || rank(b) != 0 ||
            position == BFC_EMPTY || b->sequence + kIdlePictures >= position)
            continue;
        FreeLocalArea(d);
        b->dataSize = 0;
        b->sequence = BFC_EMPTY;
        b->consumed = 0;
    }
    // Empty and free again at the top, a block is as if never taken: the
    // walks stop short of it again (the writer's one look past them finds
    // it, the first of its kind).
    while (c->everTaken > 0) {
        const BfcBlockControl* b = c->blocks[c->everTaken - 1].control;
        if (b->sequence != BFC_EMPTY || !Free(b) || b->consumed) break;
        --c->everTaken;
    }
}

// Gives the block a data area of `size` bytes; false when it cannot.
bool PrepareData(BfcCache* c, int index, bool writer, uint32_t size) {
    BfcBlockDesc& d = c->blocks[index];
    BfcBlockControl* b = d.control;
    bool recreate = false;
    if (writer) recreate = c->header->allocationMode == 0 ? size > b->dataSize : size != b->dataSize;
    if (c->kind == BFC_KIND_LOCAL) {
        if (!writer) return true;  // readers use the writer's area
        if (!recreate && d.data) {
            FitLocalArea(d, size);
            return true;
        }
        if (!NewLocalArea(d, size)) {
            b->dataSize = 0;
            return false;
        }
        b->dataSize = size;
        return true;
    }
    if (!recreate && d.localGeneration == b->generation && d.data) return true;
    Close(d.dataMap);
    d.data = nullptr;
    uint32_t mapSize = b->dataSize;
    if (writer && recreate) {
        // The old area goes from the name space; readers that mapped it keep
        // their mapping until they move to the new generation.
        shm_unlink(DataName(c, index, b->generation).c_str());
        ++b->generation;
        mapSize = size;
    }
    if (mapSize == 0 || !Map(DataName(c, index, b->generation), mapSize, d.dataMap)) {
        b->dataSize = 0;
        d.localGeneration = 0;
        return false;
    }
    d.data = static_cast<uint8_t*>(d.dataMap.view);
    b->dataSize = mapSize;
    d.localGeneration = b->generation;
    return true;
}

}  // namespace

int BFC_GetBuffer(BfcSession* s, uint32_t size, int readMode, uint8_t** data, uint32_t* dataSize) {
    if (data) *data = nullptr;
    if (dataSize) *dataSize = 0;
    if (!s || !s->cache || s->block >= 0) return -1;
    BfcCache* c = s->cache;
    if (!BFC_Lock(c)) return -1;
    // Time stamps serve the shared kind's reclaim only: a local cache's
    // picture costs no clock reading.
    const uint64_t now = c->kind == BFC_KIND_SHARED ? BfcNow() : 0;
    const bool writer = s->type == BFC_WRITER;
    int choice = -1;
    if (writer) c->writerSize = size;
    const int writable = writer ? WriterBlocks(c, size) : c->count;
    const WriterRank rank(c);
    bool reclaim = writer && c->kind == BFC_KIND_SHARED;
    bool judgedAny = false;
    // A writer looks at the first block past the walked ones too: an empty
    // one, the one it takes when it finds no better.
    const int end = std::min(c->count, writer ? Walked(c) + 1 : Walked(c));
    for (int i = 0; i < end; ++i) {
        BfcBlockDesc& d = c->blocks[i];
        BfcBlockControl* b = d.control;
        if (reclaim && d.data) {
            judgedAny = true;
            if (ElapsedMs(b->timeStamp, now) < BFC_RECLAIM_MS) reclaim = false;
        }
        if (reclaim && i == c->count - 1 && judgedAny) {
            uint16_t largest = 0;
            for (BfcBlockDesc& x : Blocks(c)) {
                largest = std::max(largest, x.control->pendingReaders);
                x.control->pendingReaders = 0;
                x.control->holdingReaders = 0;
            }
            c->header->registeredReaders =
                c->header->registeredReaders > largest ? c->header->registeredReaders - largest : 0;
            ++c->header->resetCounter;
        }
        if (writer) {
            if (i >= writable || !Free(b)) continue;
            if (writable > 2) {
                // A deep cache grows only as far as the reader lags: a taken
                // picture's block first (the one given back last, warm in
                // the processor's caches, so that the others fall idle),
                // then an empty one, else the oldest.
                const BfcBlockControl* best = choice < 0 ? nullptr : c->blocks[choice].control;
                const int r = rank(b), bestRank = best ? rank(best) : 0;
                if (!best || r < bestRank ||
                    (r == bestRank &&
                     (r == 0 ? d.givenBack > c->blocks[choice].givenBack : b->sequence < best->sequence)))
                    choice = i;
                continue;
            }
            // An empty block first, else the oldest picture: a written block
            // is never overwritten while an empty one waits.
            const uint64_t current = choice < 0 ? BFC_EMPTY : c->blocks[choice].control->sequence;
            if (choice < 0 || (current != BFC_EMPTY && (b->sequence == BFC_EMPTY || b->sequence < current)))
                choice = i;
        } else {
            if (b->writerHolds || b->sequence == BFC_EMPTY) continue;
            if (readMode == BFC_READ_NEXT) {
                if (s->position != BFC_EMPTY && b->sequence <= s->position) continue;
                const uint64_t current = choice < 0 ? BFC_EMPTY : c->blocks[choice].control->sequence;
                if (choice < 0 ||
                    (current != BFC_EMPTY && (b->sequence == BFC_EMPTY || b->sequence < current)))
                    choice = i;
            } else if (readMode == BFC_READ_NEWEST) {
                if (choice < 0 || b->sequence > c->blocks[choice].control->sequence) choice = i;
            }
        }
    }
    if (writer && writable > 2 && c->kind == BFC_KIND_LOCAL) FreeIdleAreas(c, s->position, choice);
    if (choice < 0 || !PrepareData(c, choice, writer, size)) {
        BFC_Unlock(c);
        return -1;
    }
    BfcBlockDesc& d = c->blocks[choice];
    if (writer) {
        d.control->writerHolds = 1;
        c->everTaken = std::max(c->everTaken, choice + 1);
    } else {
        ++d.control->holdingReaders;
        if (c->kind == BFC_KIND_SHARED) s->resetCounter = c->header->resetCounter;
    }
    if (c->kind == BFC_KIND_SHARED) {
        d.control->timeStamp = now;
        s->timeStamp = now;
    }
    s->block = choice;
    s->userData = d.userData;
    if (data) *data = d.data;
    if (dataSize) *dataSize = d.control->dataSize;
    BFC_Unlock(c);
    return 0;
}

int BFC_ReleaseBuffer(BfcSession* s, int mode) {
    if (!s || !s->cache || s->block < 0) return -1;
    BfcCache* c = s->cache;
    if (!BFC_Lock(c)) return -1;
    BfcBlockControl* b = c->blocks[s->block].control;
    const bool writer = s->type == BFC_WRITER;
    const bool discard = mode == BFC_DISCARD;
    if (!writer && c->kind == BFC_KIND_SHARED && s->resetCounter != c->header->resetCounter) {
        // Reclaimed while held: the counts were cleared already.
        s->resetCounter = c->header->resetCounter;
        if (!s->uncounted && ElapsedMs(s->timeStamp, BfcNow()) >= BFC_RECLAIM_MS)
            ++c->header->registeredReaders;
    } else if (writer && !discard) {
        b->sequence = s->position;
        s->position = s->position == BFC_EMPTY ? 0 : s->position + 1;
        b->pendingReaders = c->header->registeredReaders;
        b->writerHolds = 0;
        b->consumed = 0;
    } else if (writer) {
        b->writerHolds = 0;
    } else if (!discard) {
        s->position = b->sequence;
        if (!s->uncounted && b->pendingReaders) --b->pendingReaders;
        if (b->holdingReaders) --b->holdingReaders;
        b->consumed = 1;
        if (c->newestTaken == BFC_EMPTY || b->sequence > c->newestTaken) c->newestTaken = b->sequence;
    } else if (b->holdingReaders) {
        --b->holdingReaders;
    }
    c->blocks[s->block].givenBack = ++c->givenBack;
    s->block = -1;
    s->userData = nullptr;
    BFC_Unlock(c);
    if (!writer && !discard)
        if (rt::Semaphore* signal = c->consumeSignal.load()) signal->Release();
    if (writer && mode == BFC_COMMIT) BFC_TellReaders(c);
    return 0;
}

void BFC_TellReaders(BfcCache* cache) {
    if (!cache) return;
    if (const BfcCommitHook* hook = cache->commitHook.load()) hook->fn(hook->argument);
    for (auto& slot : cache->watchers)
        if (const BfcCommitHook* hook = slot.load()) hook->fn(hook->argument);
}

void BFC_SetWriterBlocks(BfcCache* cache, int blocks) {
    if (cache) cache->writerLimit = blocks;
}

int BFC_BlockCount(const BfcCache* cache) {
    return cache ? cache->count : 0;
}

uint64_t BFC_HeldSequence(const BfcSession* s) {
    if (!s || !s->cache || s->block < 0 || !BFC_Lock(s->cache)) return BFC_EMPTY;
    const uint64_t sequence = s->cache->blocks[s->block].control->sequence;
    BFC_Unlock(s->cache);
    return sequence;
}

uint64_t BFC_NewestSequence(BfcCache* c) {
    if (!c || !BFC_Lock(c)) return BFC_EMPTY;
    uint64_t newest = BFC_EMPTY;
    for (const BfcBlockDesc& b : Blocks(c))
        if (!b.control->writerHolds && b.control->sequence != BFC_EMPTY &&
            (newest == BFC_EMPTY || b.control->sequence > newest))
            newest = b.control->sequence;
    BFC_Unlock(c);
    return newest;
}

int BFC_ResetCache(BfcCache* c) {
    if (!c || !BFC_Lock(c)) return -1;
    for (int i = 0; i < c->count; ++i) {
        BfcBlockDesc& d = c->blocks[i];
        d.control->pendingReaders = 0;
        d.control->holdingReaders = 0;
        d.control->sequence = BFC_EMPTY;
        if (c->header->allocationMode == 1) {
            if (c->kind == BFC_KIND_LOCAL) {
                FreeLocalArea(d);
            } else {
                Close(d.dataMap);
                d.data = nullptr;
            }
            d.localGeneration = 0;
            d.control->dataSize = 0;
        }
    }
    c->newestTaken = BFC_EMPTY;
    if (c->kind == BFC_KIND_SHARED) ++c->header->resetCounter;
    BFC_Unlock(c);
    return 0;
}

int BFC_GetWriterState(BfcSession* s, int* state) {
    if (!s || !s->cache || s->type != BFC_WRITER || !state) return -1;
    BfcCache* c = s->cache;
    if (!BFC_Lock(c)) return -1;
    int result = 4;
    const auto blocks = Blocks(c).first(static_cast<std::size_t>(WriterBlocks(c, c->writerSize)));
    const WriterRank rank(c);
    // Past the walked blocks each is empty and free: the first says what all would.
    const std::size_t end = std::min(blocks.size(), static_cast<std::size_t>(Walked(c)) + 1);
    for (std::size_t i = 0; i < end; ++i) {
        const BfcBlockControl* b = blocks[i].control;
        if (!Free(b)) continue;
        // In a deep cache an empty block is room as much as a taken picture's.
        bool room = b->consumed;
        if (!room && blocks.size() > 2) {
            if (b->sequence == BFC_EMPTY) {
                room = true;
            } else {
                room = rank(b) <= 1;
            }
        }
        if (room) {
            result = 1;
            break;
        }
        result = 0;
    }
    BFC_Unlock(c);
    *state = result;
    return 0;
}

void BFC_SetWantedSize(BfcCache* cache, uint32_t width, uint32_t height) {
    if (!cache) return;
    cache->wantedWidth = width;
    cache->wantedHeight = height;
}

void BFC_GetWantedSize(BfcCache* cache, uint32_t* width, uint32_t* height) {
    if (width) *width = cache ? cache->wantedWidth.load() : 0;
    if (height) *height = cache ? cache->wantedHeight.load() : 0;
}

void BFC_SetWantedPixelSize(BfcCache* cache, uint32_t pixelSize) {
    if (cache && (pixelSize == 3 || pixelSize == 4)) cache->wantedPixelSize = pixelSize;
}

uint32_t BFC_GetWantedPixelSize(BfcCache* cache) {
    return cache ? cache->wantedPixelSize.load() : 3;
}

BfcBlockHeader BFC_SessionHeader(const BfcSession* s, uint32_t length) {
    BfcBlockHeader h{};
    if (!s || !s->userData) return h;
    h.channel = s->userData->channel;
    h.length = length;
    h.time[0] = s->userData->seconds;
    h.time[1] = s->userData->milliseconds;
    h.width = s->userData->width;
    h.height = s->userData->height;
    return h;
}

void BFC_SetConsumeSignal(BfcCache* cache, rt::Semaphore* signal) {
    if (cache) cache->consumeSignal = signal;
}

void BFC_SetCommitHook(BfcCache* cache, const BfcCommitHook* hook) {
    if (cache) cache->commitHook = hook;
}

namespace {
// The first watcher place holding `from` takes `to`; false when none holds it.
bool SwapWatcher(BfcCache* cache, const BfcCommitHook* from, const BfcCommitHook* to) {
    for (auto& slot : cache->watchers) {
        const BfcCommitHook* held = from;
        if (slot.compare_exchange_strong(held, to)) return true;
    }
    return false;
}
}  // namespace

bool BFC_AddWatcher(BfcCache* cache, const BfcCommitHook* hook) {
    return cache && hook && SwapWatcher(cache, nullptr, hook);
}

bool BFC_RemoveWatcher(BfcCache* cache, const BfcCommitHook* hook) {
    return cache && hook && SwapWatcher(cache, hook, nullptr);
}

void BFC_SetPictureTap(BfcCache* cache, const BfcPictureTap* tap) {
    if (cache) cache->pictureTap = tap;
}

const BfcPictureTap* BFC_GetPictureTap(const BfcCache* cache) {
    return cache ? cache->pictureTap.load() : nullptr;
}

void BFC_SetPicturesWanted(BfcCache* cache, bool wanted) {
    if (cache) cache->picturesWanted = wanted;
}

bool BFC_PicturesWanted(const BfcCache* cache) {
    return !cache || cache->picturesWanted.load();
}

void BFC_NoteSource(BfcCache* cache, uint32_t width, uint32_t height, uint32_t codedBytes) {
    if (!cache) return;
    cache->sourceWidth = width;
    cache->sourceHeight = height;
    cache->codedBytes += codedBytes;
}

void BFC_GetSource(const BfcCache* cache, uint32_t* width, uint32_t* height, uint64_t* codedBytes) {
    if (width) *width = cache ? cache->sourceWidth.load() : 0;
    if (height) *height = cache ? cache->sourceHeight.load() : 0;
    if (codedBytes) *codedBytes = cache ? cache->codedBytes.load() : 0;
}

int BFC_Kind(const BfcCache* cache) {
    return cache ? cache->kind : -1;
}

const BfcHeader* BFC_Header(const BfcCache* cache) {
    return cache ? cache->header : nullptr;
}

const BfcBlockControl* BFC_Block(const BfcCache* cache, int index) {
    return cache && index >= 0 && index < cache->count ? cache->blocks[index].control : nullptr;
}
