// The manager instance as its thread sees it (MDBM.cpp, MDBM_Read.cpp).
#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "core/MPM.h"
#include "platform/rt/Thread.h"
#include "player/engine/MDBM.h"

// Where a medium of a read session reads from.
inline constexpr uint8_t MDBM_READ_DATABASE = 1;
inline constexpr uint8_t MDBM_READ_PREVIEW = 2;  // a write session's preview ring

// One medium of a read session.
struct MdbmReadMedia {
    int channel = -1;  // the engine's read channel
    int preview = -1;  // the preview ring's reader
    uint8_t source = MDBM_READ_DATABASE;
    bool wanted = false;
    uint8_t end = 0;  // 0 reading, 1 end of data going forward, 255 beginning going backward
    bool blocked = false;
    bool retrying = false;
    int64_t lastRetryUs = 0;
    // The frame read and not yet committed to the cache.
    bool pending = false;
    std::vector<MediaBlock*> chain;
    uint32_t bytes = 0;
    uint8_t frameType = 0;
    uint8_t format = 0;
    MDB_Time time;
    int budget = 1;  // video: frames per pass
    int counter = 0;
};

struct MdbmReadSession {
    uint16_t reader = 0;
    uint16_t channelId = 0;
    int32_t cacheId = -1;
    int cacheSession = -1;
    int16_t speed = 0;
    MdbmReadMedia video, audio;
    bool Free() const {
        return video.channel < 0 && audio.channel < 0 && video.preview < 0 && audio.preview < 0;
    }
};

struct MdbmWriteSide;  // MDBM_WriteInternal.h

struct MdbmInstance {
    uint16_t mainModule = 0;
    uint16_t owner = 0;
    MDB* engine = nullptr;
    uint32_t neededMiB = 0;
    uint32_t recycleMiB = 0;  // free space at or below which recycling starts; 0 off
    uint16_t recycleAmountMiB = MDBM_RECYCLE_AMOUNT_MAX;
    bool writeMode = false;     // a read-only instance never checks its storage
    bool storageCheck = false;  // enabled
    int32_t timeOffset = 0;

    // Storage check and recycling (MDBM_Storage.cpp).
    uint32_t fullMiB = 0;
    int64_t lastCheckUs = -1;  // -1: due at once
    bool storageFull = false;  // no store has room: frames are not written
    bool fullNotified = false;
    int writeErrors = 0;
    struct Recycle {
        uint32_t toFreeMiB = 0;
        MDB_Time before;  // 0: none
        uint16_t requester = 0;
        uint32_t user = 0;
        uint32_t freedMiB = 0;
        bool inProgress = false;
        bool started = false;  // the engine's pass was started
        bool reportDue = false;
        int64_t lastSliceUs = 0;
    } recycle;
    std::atomic<bool> recycleEvent{false};  // set by the engine's delete thread
    bool lastPassIdle = true;
    int64_t lastFlagResetUs = 0;
    std::atomic<bool> ended{false};  // the thread has finished
    // The direct calls of the player's thread read the engine too.
    std::mutex engineLock;
    rt::Semaphore wake{0, 16};
    std::unique_ptr<rt::Thread> thread;
    bool quit = false;

    std::vector<MdbmReadSession> reads;
    bool audioBuffersOut = false;  // the caches had no audio / video buffer
    bool videoBuffersOut = false;
    uint64_t bytesRead = 0;
    uint32_t readByteRate = 0;  // the average the pass keeps (0x1021)
    // Data checks: the running one first, the others in arrival order.
    struct Check {
        MdbCheckDataRequest record;
        uint16_t sender = 0;
        bool started = false;
        int channel = -1;
        uint16_t next = 0;  // segment
        bool none = false;  // a search found nothing: the rest is 0
        bool haveLast = false;
        MDB_Time last;
        int preview = -1;  // the preview store's reader of the channel, -1 none
    };
    std::deque<Check> checks;
    // Write sessions, the pre-record stores and the preview store.
    MdbmWriteSide* writeSide = nullptr;
};

// Answers a request: its id + MDBM_REPLY to `to` (0: nobody).
void mdbm_Reply(MdbmInstance* m, uint16_t request, uint16_t to, const void* record, uint32_t length);

// Copies a message's bytes into its record; false when the length differs.
template <class Record>
bool mdbm_Record(const void* buf, uint16_t length, Record* r) {
    if (length != sizeof(Record)) return false;
    std::memcpy(static_cast<void*>(r), buf, sizeof(Record));
    return true;
}

// Read sessions (MDBM_Read.cpp), all on the manager's thread with the
// engine lock held. Handle → true when the message was theirs.
bool mdbm_HandleReadMessage(MdbmInstance* m, uint16_t id, uint16_t sender, const void* record,
                            uint16_t length);
// One pass of delivery and data checks → how long the thread may sleep (ms).
int mdbm_ReadPass(MdbmInstance* m);
void mdbm_StopAllReadSessions(MdbmInstance* m);
int mdbm_SetReadChannel(const MdbReadRequest& request, MdbmInstance* m);
uint8_t mdbm_StopReadSession(int index, MdbmInstance* m);

// Storage check and recycling (MDBM_Storage.cpp), on the manager's thread
// with the engine lock held. Handle → true when the message was theirs.
bool mdbm_HandleStorageMessage(MdbmInstance* m, uint16_t id, uint16_t sender, const void* record,
                               uint16_t length);
// The storage check when due, a recycling slice and its report → true when
// the pass did work (the thread then does not sleep).
bool mdbm_StoragePass(MdbmInstance* m);
// At the thread's end: a recycling in progress, or asked for and not begun,
// is ended and reported (the engine's report waited for at most 5 s).
void mdbm_StorageQuit(MdbmInstance* m);
// After an unmount: no write store left (storage full) or another one
// taken, told to the owner.
void mdbm_PathRemoved(MdbmInstance* m, uint8_t result);
// Sends a notice from the manager to `to` (0: nobody).
void mdbm_Notify(MdbmInstance* m, uint16_t id, uint16_t to, const void* record, uint32_t length);
// Microseconds of the injected clock's monotonic counter.
int64_t mdbm_NowUs();
// Read sessions over the preview rings (MDBM_ReadPreview.cpp).
int mdbm_OpenPreviewReader(MdbmInstance* m, uint16_t channelId, uint8_t media, MDB_Time at);
void mdbm_ClosePreviewReader(MdbmInstance* m, MdbmReadMedia& md);
// The data check's search of the preview store: the time of the channel's
// first frame there at or after `start` and before `end` ({0, 0} none);
// `*reader` is opened on the first search (-1 when the store has none)
// and closed by mdbm_EndPreviewSearch.
MDB_Time mdbm_FindPreviewInRange(MdbmInstance* m, uint16_t channelId, uint8_t media, int* reader,
                                 MDB_Time start, MDB_Time end);
void mdbm_EndPreviewSearch(MdbmInstance* m, int* reader);
bool mdbm_PreviewHasFrame(MdbmInstance* m, int reader, MDB_Time* time);
// Reads the reader's frame through the provider and steps → as MDB_ReadFrameTo.
uint8_t mdbm_PreviewRead(MdbmInstance* m, MdbmReadMedia& md, int step, MDB_BufferProvider provider,
                         void* user, MDB_FrameInfo* info);
// The database's end going forward: on in the ring when it holds a frame.
bool mdbm_PreviewAtDatabaseEnd(MdbmInstance* m, uint16_t channelId, uint8_t media, MdbmReadMedia& md);
// The ring's oldest going backward: on in the database when it is open.
bool mdbm_DatabaseAtPreviewStart(MdbmInstance* m, MdbmReadMedia& md);
// A channel's time range with the frames its preview ring still holds: the
// ring's newest is the last (and its oldest the first when the database has none).
void mdbm_PreviewTimes(MdbmInstance* m, uint16_t channelId, uint32_t mediaType, MDB_Time* first,
                       MDB_Time* last);
// A frame under a reader went into the database: its session reads on there.
void mdbm_ReadPreviewGivenUp(MdbmInstance* m, int reader, MDB_Time to);
