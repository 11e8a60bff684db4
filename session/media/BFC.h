// Buffer caches: a small exchange area of blocks (two, or up to eight in a
// local cache) through which one writer hands finished pictures to any
// number of readers.
//
//   kind 0  local: process memory, one process
//   kind 1  shared ("tunnel buffer"): POSIX shared memory, so that a writer
//           in one process and readers in others use the same blocks
//
// The shared kind is an interchange format: the header (480 bytes), the two
// block control records (32 bytes) and user-data records (20 bytes) lie in
// shared objects named after the cache, the picture of each block in a data
// object named after the block's generation, and one process-shared robust
// mutex ("G") guards every shared cache. Every object is created readable
// and writable by the owner only. Each wait on the mutex is bounded
// (BFC_LOCK_TIMEOUT); an operation that cannot get it fails with -1. A
// holder that died leaves the mutex to the next taker.
//
// Every operation except create and destroy runs under the cache's lock and
// never copies picture bytes under it: writer and readers touch a block's
// data only while they hold the block.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

inline constexpr int BFC_KIND_LOCAL = 0;
inline constexpr int BFC_KIND_SHARED = 1;
inline constexpr int BFC_WRITER = 1;
inline constexpr int BFC_READER = 2;
inline constexpr int BFC_READ_NEXT = 0;
inline constexpr int BFC_READ_NEWEST = 1;
inline constexpr uint64_t BFC_EMPTY = ~0ull;
// Modes of BFC_ReleaseBuffer.
inline constexpr int BFC_COMMIT = 0;
inline constexpr int BFC_DISCARD = 1;
// The writer commits without calling the commit hook yet; it calls
// BFC_TellReaders once it stops writing for a while.
inline constexpr int BFC_COMMIT_UNTOLD = 2;
// A local cache holds from 2 to BFC_MAX_BLOCKS blocks; a shared one always 2.
// The writer of a cache of more than two uses as many of them as hold
// pictures of its size within BFC_DEEP_BYTES (at least two), so a decoder
// may work several pictures ahead of its reader (large pictures keep to
// two). It reuses the block of a picture the readers took (or skipped: one
// older than a taken picture) before an empty one, the one given back last
// first, so the cache grows only as far as its readers lag, and an empty
// block counts as room (writer state 1) as a taken picture's does. A block a
// reader holds (a picture still shown from the cache) is not among these:
// the writer of a local cache of more than two blocks fills one more for
// each. A block the writer has not filled for a while (one opened while the
// readers lagged) gives its data area back and is empty again.
inline constexpr int BFC_MAX_BLOCKS = 32;
inline constexpr uint32_t BFC_DEEP_BYTES = 4u << 20;
inline constexpr std::chrono::milliseconds BFC_LOCK_TIMEOUT{2000};
inline constexpr uint32_t BFC_RECLAIM_MS = 15000;

#pragma pack(push, 1)
struct BfcHeader {
    uint16_t blockCount;
    uint16_t registeredReaders;
    uint32_t allocationMode;
    uint8_t creatorPrivate[464];
    uint32_t resetCounter;
    uint32_t kind;
};
static_assert(sizeof(BfcHeader) == 480);

struct BfcBlockControl {
    uint32_t dataSize;
    uint32_t reserved;
    uint64_t sequence;
    uint16_t pendingReaders;
    uint16_t holdingReaders;
    uint8_t writerHolds;
    uint8_t consumed;
    uint16_t generation;
    uint64_t timeStamp;
};
static_assert(sizeof(BfcBlockControl) == 32);

// What the video decode manager writes before each commit.
struct BfcUserData {
    uint32_t seconds;
    uint32_t milliseconds;
    uint32_t width;
    uint32_t height;
    uint16_t channel;
    uint16_t pixelSize;  // bytes a pixel: 4 BGRA, else (3, or 0 from a writer that says nothing) BGR24
};
static_assert(sizeof(BfcUserData) == 20);
#pragma pack(pop)

struct BfcCache;

// A taken picture as the session control's display links hand it on: its
// channel and time from the block's user data, and its length.
struct BfcBlockHeader {
    uint16_t channel;
    uint16_t frameType;
    uint32_t length;
    uint32_t time[2];  // seconds and milliseconds, as the writer marked them
    uint32_t width;    // of the picture, as the writer marked it
    uint32_t height;
};

namespace rt {
class Semaphore;
}  // namespace rt

// Caller-owned session record; zero it or leave it to BFC_OpenSession.
struct BfcSession {
    BfcCache* cache = nullptr;
    int block = -1;  // held block, -1 none
    BfcUserData* userData = nullptr;
    uint64_t position = BFC_EMPTY;
    int type = 0;
    int uncounted = 0;
    uint32_t resetCounter = 0;
    uint64_t timeStamp = 0;
};

// Shared objects are named "/<namespace><name>" with every "\" and "/" of
// the name turned into "_". The namespace is empty unless a test (or two
// installations on one machine) sets one before the first cache.
void BFC_SetNamespace(const std::string& prefix);

// `blocks`: how many pictures the cache holds (a local cache only; a shared
// cache always has two, the layout every process expects). nullptr for a
// count outside 2..BFC_MAX_BLOCKS or above 2 for a shared cache.
BfcCache* BFC_CreateCache(int kind, const char* name, int blocks = 2);
int BFC_BlockCount(const BfcCache* cache);
// The sequence number of the picture the session holds, and of the newest
// picture committed (BFC_EMPTY: none held, none committed).
uint64_t BFC_HeldSequence(const BfcSession* session);
uint64_t BFC_NewestSequence(BfcCache* cache);
// The most blocks the writer fills from now on (2 up to the cache's count;
// all of them unless set): a live stream's writer keeps to two, so a slow
// reader falls at most two pictures behind.
void BFC_SetWriterBlocks(BfcCache* cache, int blocks);
int BFC_DestroyCache(BfcCache* cache);
int BFC_OpenSession(BfcSession* session, BfcCache* cache, int type, int uncounted);
int BFC_CloseSession(BfcSession* session);
int BFC_GetBuffer(BfcSession* session, uint32_t size, int readMode, uint8_t** data, uint32_t* dataSize);
// `mode`: BFC_COMMIT (a writer's block becomes the newest picture, a
// reader's counts as consumed), BFC_DISCARD (given back unchanged) or, for
// the writer, BFC_COMMIT_UNTOLD.
int BFC_ReleaseBuffer(BfcSession* session, int mode);
int BFC_ResetCache(BfcCache* cache);
// 1 a free block whose picture was consumed; 0 free blocks, none consumed; 4 none free
// (among the blocks the writer fills at its last size).
int BFC_GetWriterState(BfcSession* writer, int* state);

// The header of the block the session holds (all zero when it holds none).
BfcBlockHeader BFC_SessionHeader(const BfcSession* session, uint32_t length);

// 1 created, 2 opened, 0 failed. `handle` is a file descriptor.
int BFC_CreateMapping(const char* name, uint32_t size, int* handle, void** view);
void BFC_CloseMapping(void* view, uint32_t size, int handle);
// false when the lock could not be had within BFC_LOCK_TIMEOUT.
bool BFC_Lock(BfcCache* cache);
void BFC_Unlock(BfcCache* cache);

// The size a reader wants pictures at (0 × 0: the source size), which the
// local writer reads before it fills a block. Process-local.
void BFC_SetWantedSize(BfcCache* cache, uint32_t width, uint32_t height);
void BFC_GetWantedSize(BfcCache* cache, uint32_t* width, uint32_t* height);
// The bytes a pixel the reader wants: 3 (BGR24, the default) or 4 (BGRA).
// Process-local, read by the local writer as the wanted size is.
void BFC_SetWantedPixelSize(BfcCache* cache, uint32_t pixelSize);
uint32_t BFC_GetWantedPixelSize(BfcCache* cache);
// A semaphore released each time a reader of this process consumes a
// picture of the cache (the local writer waits on it); nullptr detaches.
void BFC_SetConsumeSignal(BfcCache* cache, rt::Semaphore* signal);
// Called on the local writer's thread, outside the lock, after each picture
// it commits (readers that are told instead of polling); after a run of
// untold commits, once at its end (BFC_TellReaders). The record must
// outlive every cache it was attached to; nullptr detaches. Process-local.
struct BfcCommitHook {
    void (*fn)(void* argument);
    void* argument;
};
void BFC_SetCommitHook(BfcCache* cache, const BfcCommitHook* hook);
// Where the records a cache's writer calls (commit hooks, watchers, picture
// taps) come from: a writer may call one just after it was detached, so they
// are never freed; one given back is handed out again. Thread-safe. Keep a
// pool in a static that is never destroyed either (`new`, no delete).
template <class Record>
class BfcRecordPool {
public:
    Record* Take() {
        std::lock_guard g(m_lock);
        if (m_free.empty()) {
            m_all.push_back(std::make_unique<Record>());
            return m_all.back().get();
        }
        Record* r = m_free.back();
        m_free.pop_back();
        return r;
    }
    void GiveBack(Record* r) {
        std::lock_guard g(m_lock);
        m_free.push_back(r);
    }

private:
    std::mutex m_lock;
    std::deque<std::unique_ptr<Record>> m_all;
    std::vector<Record*> m_free;
};
// Readers that watch a cache beside the one its commit hook tells (the
// session control's frame tunnel): each watcher is called as the commit hook
// is, after it. A hook may watch several caches, and one cache twice (it is
// then removed once per add). → false when the cache has no free watcher
// place (BFC_MAX_WATCHERS) or no such watcher; such a reader polls instead.
// The record must outlive every cache it watched.
inline constexpr int BFC_MAX_WATCHERS = 4;
bool BFC_AddWatcher(BfcCache* cache, const BfcCommitHook* hook);
bool BFC_RemoveWatcher(BfcCache* cache, const BfcCommitHook* hook);
// Calls the commit hook, as a commit does: after commits made with
// BFC_COMMIT_UNTOLD.
void BFC_TellReaders(BfcCache* cache);
// A decoded picture as its decoder holds it, handed to the cache's picture
// tap on the writer's thread right after decoding, valid only during the
// call: its 8-bit luma plane (nullptr when the picture's format has none),
// its size and time, and `keep`, which keeps the same picture past the call
// (its decoder's buffers shared) as its conversion to packed BGR24 at its
// own size (width × height × 3 bytes into `out`), to run later on any
// thread; an empty conversion when there is no picture to keep.
using BfcKeptPicture = std::function<bool(uint8_t* out)>;
struct BfcDecodedPicture {
    const uint8_t* luma;
    int lumaStride;
    int width;
    int height;
    uint32_t seconds;
    uint32_t milliseconds;
    BfcKeptPicture (*keep)(const void* context);
    const void* context;
};
// Called for every picture the local writer decodes, whether or not it
// commits it. The record must outlive every cache it was attached to;
// nullptr detaches. Process-local.
struct BfcPictureTap {
    void (*fn)(void* argument, const BfcDecodedPicture& picture);
    void* argument;
};
void BFC_SetPictureTap(BfcCache* cache, const BfcPictureTap* tap);
const BfcPictureTap* BFC_GetPictureTap(const BfcCache* cache);
// Whether a reader takes the writer's pictures (true unless set): a cache
// whose pictures are only tapped is decoded without converting them, and
// nothing is committed. Process-local.
void BFC_SetPicturesWanted(BfcCache* cache, bool wanted);
bool BFC_PicturesWanted(const BfcCache* cache);
// The writer's source: the size of the pictures it decodes (before any
// scaling to the wanted size) and the coded bytes it has read in all.
// Process-local, readable from any thread.
void BFC_NoteSource(BfcCache* cache, uint32_t width, uint32_t height, uint32_t codedBytes);
void BFC_GetSource(const BfcCache* cache, uint32_t* width, uint32_t* height, uint64_t* codedBytes);
int BFC_Kind(const BfcCache* cache);
const BfcHeader* BFC_Header(const BfcCache* cache);
const BfcBlockControl* BFC_Block(const BfcCache* cache, int index);
