// The frame preview store: per channel and media type that the manager
// writes, a ring of the newest frames. The entries live in memory, the
// frame bytes in data files taken from the engine's file pool (MDB.h) and
// given back once every ring has passed them. Rings marked to be kept are
// saved beside a "prfmodule" descriptor when the write store changes or the
// manager ends, and loaded back (and deleted) at the next start.
//
// Reader slots (four per row) move over a ring much as read sessions move
// over the database, and are moved on when the entry under them is dropped.
//
// No lock: every call runs on the manager's thread.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "player/engine/MDB.h"

inline constexpr uint8_t PRF_RET_FULL = 21;        // the ring (or the file records) has no room
inline constexpr uint8_t PRF_RET_KEPT = 0x14;      // a kept row is not released
inline constexpr uint8_t PRF_RET_AT_NEWEST = 101;  // reader at the newest entry
inline constexpr uint8_t PRF_RET_AT_OLDEST = 102;  // reader at the oldest entry
inline constexpr uint32_t PRF_ENTRIES_PER_SECOND = 35;
inline constexpr int PRF_READERS_PER_ROW = 4;
inline constexpr int PRF_PATH_SLOTS = 8;
inline constexpr int PRF_FILE_RECORDS = 512;
inline constexpr uint32_t PRF_FILE_BYTES = 0x1000000;
// A saved ring larger than a day of entries is not believed.
inline constexpr uint32_t PRF_MAX_CAPACITY = 86400 * PRF_ENTRIES_PER_SECOND;

// One frame of a ring: 32 bytes, also the "FRAM" record of the prev files.
struct PrfEntry {
    uint8_t format = 0;
    uint8_t frameType = 0;  // 16 or less: a key frame
    uint8_t mark = 0;       // consume mark: 0 none, 1 kept, 0xFF discarded
    uint8_t zero = 0;
    int32_t pathKey = -1;
    int32_t marker = 0;
    uint32_t file = 0;
    uint32_t length = 0;
    uint32_t offset = 0;
    uint32_t msec = 0;
    uint32_t sec = 0;
    MDB_Time Time() const { return {msec, sec}; }
};
static_assert(sizeof(PrfEntry) == 32);

struct PrfRow {
    std::vector<PrfEntry> ring;  // capacity = size
    int32_t oldest = -1, newest = -1;
    int32_t savedOldest = -1, savedNewest = -1;
    uint8_t mediaType = 0;
    uint8_t keep = 0;
    uint16_t channelId = 0xFFFF;
    int32_t pendingCapacity = -1;
    int32_t heldMarker = 0;
    uint32_t Capacity() const { return static_cast<uint32_t>(ring.size()); }
    bool Empty() const { return oldest < 0; }
    uint32_t Count() const;
};

struct PrfReader {
    uint16_t row = 0xFFFF;  // free
    bool forwardEnd = false;
    bool backwardEnd = false;
    int32_t position = -1;
    // Sought past the newest entry: the entry that was newest then, so that
    // a forward step finds the frames written since.
    int32_t after = -1;
};

struct PrfPathSlot {
    char path[256] = {};
    int32_t key = -1;
};

struct PrfFileRecord {
    uint32_t file = 0;
    int32_t pathKey = -1;
    int32_t newestMsec = -1, newestSec = -1;
};

// The manager's services: its current write path ("" when none), the next
// data file from the engine's pool, and giving a data file back.
using PrfGetPath = void (*)(void* manager, char* path, std::size_t size);
using PrfGetFile = uint8_t (*)(void* manager, uint32_t* number);
using PrfReleaseFile = void (*)(void* manager, const char* path, uint32_t number);
// Told when a dropped entry had a reader on it: the reader and the time of
// the entry it moved to (0 when the ring ran empty).
using PrfDropCallback = void (*)(void* argument, int reader, MDB_Time to);

struct PrfStore {
    void* manager = nullptr;
    uint32_t minimumMs = 0;
    PrfGetPath getPath = nullptr;
    PrfGetFile getFile = nullptr;
    PrfReleaseFile releaseFile = nullptr;
    std::vector<PrfRow> rows;
    int rowsInUse = 0;
    std::vector<PrfReader> readers;  // PRF_READERS_PER_ROW per row
    PrfPathSlot paths[PRF_PATH_SLOTS];
    int32_t currentKey = -1;
    int32_t currentFile = -1;
    std::FILE* file = nullptr;
    uint32_t fileBytes = 0;
    bool flushNeeded = false;
    PrfFileRecord records[PRF_FILE_RECORDS];
    int16_t recordOldest = -1, recordNewest = -1;
};

PrfStore* prf_Create(int rowCount, void* manager, uint32_t minimumMs, PrfGetPath getPath, PrfGetFile getFile,
                     PrfReleaseFile releaseFile);
void prf_Destroy(PrfStore* store, bool save);
// Takes the path slots of a folder's "prfmodule" and deletes the file.
void prf_LoadStorage(PrfStore* store, const char* folder);
uint8_t prf_SaveStorage(PrfStore* store, const char* folder);
uint8_t MDBM_PRF_SwitchStorage(PrfStore* store, const char* path, bool save);
void prf_RemoveStorePath(PrfStore* store, const char* path);
int prf_GetChannelCount(const PrfStore* store);
void prf_CloseWriteFile(PrfStore* store);
int prf_RecycleFiles(PrfStore* store);

// Rows.
int prf_CreateWriteChannel(PrfStore* store, uint16_t channelId, uint32_t durationMs, uint8_t mediaType);
uint8_t prf_ReleaseWriteChannel(PrfStore* store, int row);
void prf_SetDuration(PrfStore* store, int row, uint32_t ms);
uint8_t prf_ApplyPendingCapacity(PrfStore* store, int row);
uint8_t prf_ResizeRing(PrfStore* store, int row, uint32_t capacity);
int prf_FindRow(const PrfStore* store, uint16_t channelId, uint8_t mediaType);

// A saved ring: capacity, newest and oldest index and the array; false when
// there is none (or it is damaged). The prev file is deleted after reading.
struct PrfSavedRing {
    uint32_t capacity = 0;
    int32_t newest = -1, oldest = -1;
    std::vector<PrfEntry> ring;
};
bool prf_LoadRing(PrfStore* store, uint16_t channelId, uint8_t mediaType, PrfSavedRing* out);

// Frames in. A piece of a frame's bytes: a chain in order.
struct PrfPiece {
    const uint8_t* data = nullptr;
    uint32_t length = 0;
    const PrfPiece* next = nullptr;
};
uint8_t MDBM_PRF_SaveFrame(PrfStore* store, int row, const PrfPiece* chain, uint8_t format, uint8_t frameType,
                           uint32_t length, uint32_t msec, uint32_t sec);
void prf_SetMarker(PrfStore* store, int row, int32_t value);

// Consuming from the oldest end.
struct PrfOldest {
    uint8_t frameType = 0;
    uint8_t format = 0;
    MDB_Time time;
    uint32_t length = 0;
    int32_t marker = 0;
};
uint8_t prf_GetOldest(const PrfStore* store, int row, PrfOldest* out);
// Reads the oldest frame's bytes through the provider (one piece at a time).
uint8_t prf_ReadOldestFrame(PrfStore* store, int row, MDB_BufferProvider provider, void* user);
uint8_t prf_GetOldestMark(const PrfStore* store, int row, bool* flag);
uint8_t prf_SetOldestMark(PrfStore* store, int row, bool flag);
uint8_t prf_DropOldest(PrfStore* store, int row, PrfDropCallback callback, void* argument);
int32_t prf_DropToKeyFrame(PrfStore* store, int row);
// Oldest and newest times of a row; 0 for an empty ring, 0xFF when no row.
uint8_t prf_GetChannelRange(const PrfStore* store, uint16_t channelId, uint8_t mediaType, MDB_Time* oldest,
                            MDB_Time* newest);
void prf_KeepRing(PrfStore* store, int row);
void prf_RestoreRing(PrfStore* store, int row);

// Readers. → the reader, PRF_NO_READER when no slot or no row; *seek gets the
// seek's result (0xFF when the ring is empty).
inline constexpr int PRF_NO_READER = 0xFFFF;
int prf_OpenReader(PrfStore* store, uint16_t channelId, uint8_t mediaType, uint32_t msec, uint32_t sec,
                   uint8_t* seek = nullptr);
uint8_t prf_SeekReader(PrfStore* store, int reader, uint32_t msec, uint32_t sec, bool keyFlag);
uint8_t prf_StepReader(PrfStore* store, int reader, int direction);
uint8_t prf_SeekKeyFrame(PrfStore* store, int reader, int direction);
struct PrfReaderFrame {
    MDB_Time time;
    uint8_t frameType = 0;
    uint8_t format = 0;
    uint32_t length = 0;
};
uint8_t prf_GetReaderFrame(const PrfStore* store, int reader, PrfReaderFrame* out);
bool prf_GetFirstTime(const PrfStore* store, int row, MDB_Time* out);
MDB_Time prf_FindInRange(PrfStore* store, int reader, MDB_Time start, MDB_Time end);
// Reads the reader's current entry: into `buffer` (at most *length bytes)
// or, without one, piece by piece from the provider. *length out: the
// entry's length.
uint8_t prf_ReadFrameData(PrfStore* store, int reader, MDB_BufferProvider provider, void* argument,
                          uint8_t* buffer, uint32_t* length);
uint8_t prf_MoveReader(PrfStore* store, int reader, int n, bool keyFlag);
void prf_CloseReader(PrfStore* store, int reader);
// The row a reader stands on (-1 for a free or bad reader).
int prf_ReaderRow(const PrfStore* store, int reader);
