// The media database engine: recorded video and audio frames of many
// channels kept on up to 8 storage paths (recorder disks, or copies of them),
// read by time frame by frame in either direction, and written in the
// recorders' own layout.
//
// Threads: one thread uses an engine (all calls below); the engine's delete
// thread only deletes files whose numbers it was handed, and shares nothing
// else with it. The module count (MDB_Init / MDB_Release) is changed only by
// one thread.
//
// Read-only engines (no write channels, no maximum channel count, write-mode
// flag off: the player) open every file read-only and never make, save,
// rename or delete anything: a path without a start index is refused.
//
// Every operation returns one of the status codes below unless it says
// otherwise. Times are media times: milliseconds (0-999) first, then
// seconds; they compare by seconds, then milliseconds.
#pragma once

#include <cstddef>
#include <cstdint>

// Status codes shared by the whole engine.
inline constexpr uint8_t MDB_RET_OK = 0;
inline constexpr uint8_t MDB_RET_WAIT_KEY_FRAME = 1;       // a dependent frame before the first key frame
inline constexpr uint8_t MDB_RET_RECYCLE_STARTED = 10;     // recycling started
inline constexpr uint8_t MDB_RET_STORE_SWITCHED = 11;      // write store switched or removed, sessions moved
inline constexpr uint8_t MDB_RET_NO_WRITE_STORE = 12;      // no store could take the write sessions
inline constexpr uint8_t MDB_RET_MSG_FULL_THRESHOLD = 13;  // free space fell below the full threshold
inline constexpr uint8_t MDB_RET_END_FORWARD = 101;        // end of data going forward, or a close failed
inline constexpr uint8_t MDB_RET_END_BACKWARD = 102;       // end of data going backward
inline constexpr uint8_t MDB_RET_BAD_ENTRIES = 0xA4;       // start index had invalid entries
inline constexpr uint8_t MDB_RET_NEWER_VERSION = 0xA5;     // start index of a newer version
inline constexpr uint8_t MDB_RET_NO_BUFFER = 0xF1;         // buffer too short, or the provider gave none
inline constexpr uint8_t MDB_RET_WRITE_FAIL = 0xF2;
inline constexpr uint8_t MDB_RET_READ_FAIL = 0xF3;  // read or seek failed (also: a frame past its file)
inline constexpr uint8_t MDB_RET_OPEN_FAIL = 0xF4;
inline constexpr uint8_t MDB_RET_NO_STORE = 0xF5;  // no store, or a path too long
inline constexpr uint8_t MDB_RET_FAIL = 0xFF;      // not started, bad argument, not found, try later

inline constexpr uint16_t MDB_NO_ROW = 0xFFFF;
inline constexpr uint8_t MDB_MEDIA_VIDEO = 1;
inline constexpr uint8_t MDB_MEDIA_AUDIO = 2;

struct MDB;

struct MDB_Time {
    uint32_t msec = 0;
    uint32_t sec = 0;
};

inline bool MDB_TimeLess(MDB_Time a, MDB_Time b) {
    return a.sec != b.sec ? a.sec < b.sec : a.msec < b.msec;
}

// Current frame of a read session.
struct MDB_FrameInfo {
    MDB_Time time;
    uint32_t length = 0;
    uint8_t frameType = 0;  // 16 or less: a key frame
};

// A chain of frame pieces for MDB_WriteFrameChain.
struct MDB_BufferNode {
    const uint8_t* data = nullptr;
    uint32_t length = 0;
    const MDB_BufferNode* next = nullptr;
};

// Hands out the next piece of a frame being read: *length holds the bytes
// still to come and receives the piece's capacity (1 .. those bytes); the
// return is the piece, or nullptr when there is no buffer.
using MDB_BufferProvider = uint8_t* (*)(void* user, uint32_t* length, MDB_Time frameTime);

// Told (1, store row, store path) when loading a store dropped damaged channels, and
// (0, -1, store path) when the delete job that ends a recycling pass has been
// carried out (on the delete thread).
using MDB_Callback = void (*)(int what, int row, const char* path, void* user);

// Module start and end, counted. The first start keeps `baseSeconds`,
// subtracted from every written frame time and added back to every time
// read. The last release destroys every engine still made.
int MDB_Init(uint32_t baseSeconds);
int MDB_Release();

// → engine, or nullptr when the module is not started. A read-only engine
// has maxChannels == 0, writeChannels == 0 and writeMode false.
MDB* MDB_Create(int maxChannels, int writeChannels, int readChannels, bool writeMode);
void MDB_Destroy(MDB* engine);
void MDB_SetCallback(MDB* engine, MDB_Callback callback, void* user);

// Storage paths. A path is kept with a trailing "/" (added when missing).
uint8_t MDB_AddStorePath(MDB* engine, const char* path);
uint8_t MDB_RemoveStorePath(MDB* engine, const char* path, uint32_t neededMiB);
// Loads one start index into a free row → the row, or MDB_NO_ROW.
uint16_t mdb_LoadStartIndex(MDB* engine, const char* path, const char* name, bool create);
// Writes a row's start index: its ".bak" first (forced to disk), then the file.
uint8_t MDB_SaveIndexStart(MDB* engine, uint16_t row);
// Removes one row; the needed MiB is what a move of the write sessions must find.
uint8_t mdb_RemoveStoreID(MDB* engine, uint16_t row, uint32_t neededMiB);
// Current write store's path, or "" when there is none.
const char* MDB_GetWritePath(MDB* engine);

// Distinct channel ids over all stores (ids beyond `capacity` are counted,
// not stored).
int MDB_GetChannelList(MDB* engine, uint16_t* ids, int capacity);
// Earliest first and latest last time of a channel (0: every channel of the
// media type) over all stores; MDB_RET_FAIL when none holds it.
uint8_t MDB_GetChannelTimeRange(MDB* engine, uint16_t channelId, uint8_t mediaType, MDB_Time* first,
                                MDB_Time* last);

// The time span of a path, mounted or not (reading it never writes): its
// older generation's span first when one is being recycled, and the disk's
// size and free space in MiB (0 when unknown).
struct MDB_PathInfo {
    MDB_Time first1, last1, first2, last2;
    uint32_t totalMiB = 0;
    uint32_t freeMiB = 0;
};
uint8_t MDB_GetPathInfo(MDB* engine, const char* path, MDB_PathInfo* info);

// Information file: read from `path` (".bak" when the file is missing):
// *length in = capacity; out = bytes read, or the file's size with
// MDB_RET_FAIL when the capacity is smaller. Write: to every ranked store.
uint8_t MDB_ReadUserDataFile(const char* path, uint8_t* buffer, uint32_t* length);
uint8_t MDB_WriteUserDataFile(MDB* engine, const uint8_t* bytes, uint32_t length);

// Write channels → session number, or -1.
int MDB_OpenWriteChannel(MDB* engine, uint16_t channelId, uint8_t mediaType, uint8_t formatByte);
uint8_t MDB_WriteFrame(MDB* engine, int session, uint32_t msec, uint32_t sec, uint8_t frameType,
                       const uint8_t* bytes, uint32_t length);
uint8_t MDB_WriteFrameChain(MDB* engine, int session, uint32_t msec, uint32_t sec, uint8_t frameType,
                            const MDB_BufferNode* chain);
uint8_t MDB_CloseWriteChannel(MDB* engine, int session);

// Read channels → session number, or -1. With `newRow` a free row is taken,
// else the row already open for the pair (or a free one).
int MDB_OpenReadChannel(MDB* engine, uint16_t channelId, uint8_t mediaType, bool newRow);
uint8_t MDB_CloseReadChannel(MDB* engine, int session);
// First frame at or after the time (the last frame when none is), then on to
// the next key frame.
uint8_t MDB_SeekReadChannel(MDB* engine, int session, uint32_t msec, uint32_t sec);
// Moves by `step` frames; with `keyFrame`, or a step other than 1, on to the
// next key frame in the step's direction. 101 / 102 at the ends (the
// position stays; a later step may find new frames).
uint8_t MDB_StepReadChannel(MDB* engine, int session, int step, bool keyFrame);
uint8_t MDB_GetFrameInfo(MDB* engine, int session, MDB_FrameInfo* info);
// Reads the current frame into `buffer` (*length in = capacity, out = the
// frame's length; MDB_RET_NO_BUFFER and nothing read when it is short) and
// steps: +1/-1 one frame; a larger step moves the time by step × 32 ms-units
// and then on to a key frame. A frame that cannot be read (missing or short
// data file) gives MDB_RET_READ_FAIL and the position still moves on.
uint8_t MDB_ReadFrame(MDB* engine, int session, uint8_t* buffer, uint32_t* length, int step,
                      MDB_FrameInfo* info = nullptr);
uint8_t MDB_ReadFrameTo(MDB* engine, int session, MDB_BufferProvider provider, void* user, int step,
                        MDB_FrameInfo* info = nullptr);
// Whether the session's seeks, steps and reads passed over a damaged part of
// an index tree (a node that cannot be read, a loop, a block claiming more
// than it holds) since the last call; the frames there are lost, the walk
// goes on beyond them.
bool MDB_TakeReadDamage(MDB* engine, int session);
// The time of the first frame at or after `start` when it is not after
// `end`; {0, 0} otherwise. Moves the session there.
MDB_Time MDB_FindFrameInRange(MDB* engine, int session, MDB_Time start, MDB_Time end);
uint8_t MDB_GetChannelFormat(MDB* engine, int session, uint16_t* channelId, uint8_t* mediaType,
                             uint8_t* formatByte);

// Data files and preallocation.
uint8_t MDB_PreAlloc(MDB* engine, int count);
void MDB_FreePreAlloc(MDB* engine);
int MDB_GetPreAllocCount(MDB* engine);
uint8_t MDB_GetFile(MDB* engine, uint32_t* number);
void MDB_ReturnFile(MDB* engine, const char* path, uint32_t number);
void MDB_SetPreAllocUse(MDB* engine, int needed);

// Storage check and recycling (engines with a maximum channel count).
uint8_t MDB_CheckDBStorage(MDB* engine, uint32_t neededMiB, uint32_t recycleMiB, uint32_t fullMiB);
uint8_t MDB_StartRecycle(MDB* engine);
// → 16,777,216 (one data file freed) or -1.
int32_t MDB_RecycleStep(MDB* engine);
uint8_t MDB_EndRecycle(MDB* engine);
uint8_t MDB_GetRecycleTime(MDB* engine, MDB_Time* time);
bool MDB_IsRecycling(MDB* engine);
// The path of the store being recycled ("" when none).
const char* MDB_GetRecyclePath(MDB* engine);
// Arms the full warning afresh (its threshold changed).
void MDB_ArmFullWarning(MDB* engine);
void MDB_DeleteFast(MDB* engine);

// Password: the protected flag of the first mounted store, and the check of
// a password against that store's DIGEST file (0 accepted, 0xFF refused).
uint8_t MDB_IsProtected(MDB* engine);
// The 16-byte digest a DIGEST file holds for a password (its UTF-8 bytes).
void DIGEST(const char* password, uint8_t out[16]);
uint8_t MDB_CheckPassword(MDB* engine, const char* password);
