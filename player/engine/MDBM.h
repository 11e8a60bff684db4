// The media database manager: the one way into an opened media database.
// Each opened database is one manager instance with its engine (MDB.h) and
// one thread, "MDBM_Main_Thread", that alone works the engine. Other
// modules talk to it by messages of the message framework (core/MCT.h)
// addressed to the instance's module id: a request is answered with its id
// increased by 0x50 and the same record completed. Records are the structs
// below, copied through the framework; the pointers in them are the
// caller's, valid until the reply comes.
//
// The player reaches the manager layer through the direct calls at the end
// (MDB_PlayerInit ... MDB_CheckPassword). The backup engine opens and closes
// its databases through them from its own threads, beside any other user.
//
// The thread's waits, retries and slices, and the storage check's minute,
// run on the injected clock (platform/rt/Clock.h): a test steps it.
//
// It serves read sessions streaming into media caches (from the database or
// a recording's preview ring), one-off key frames, data checks, the database
// summary, time ranges and path information, the information text, mounting
// and unmounting paths, time offset, the storage check with its notices,
// recycling (automatic and asked by 0x1041) with its report, owner and the
// direct calls; write sessions (0x1011, 0x1012, 0x101A, MDBM_Write.h) record
// channels from media caches, with pre-record stores and the preview store.
#pragma once

#include <cstdint>

#include "core/MediaWords.h"
#include "player/engine/MDB.h"

inline constexpr uint16_t MDBM_MODULE_TYPE = 1;
inline constexpr uint16_t MDBM_REPLY = 0x50;  // reply id = request id + this

inline constexpr uint16_t MDB_Req_ReadData = 0x1001;  // record: MdbReadRequest
inline constexpr uint16_t MDB_Req_StopRead = 0x1002;  // record: MdbReadRequest
inline constexpr uint16_t MDB_Req_GetFrame = 0x1003;  // record: MdbGetFrameRecord
inline constexpr uint16_t MDB_Req_GetInfo = 0x1021;
inline constexpr uint16_t MDB_Req_CheckData = 0x1023;  // record: MdbCheckDataRequest
inline constexpr uint16_t MDB_Req_GetChannelTime = 0x1022;
inline constexpr uint16_t MDB_Req_GetPathInfo = 0x1024;
inline constexpr uint16_t MDB_Req_GetChannelTimes = 0x1025;
inline constexpr uint16_t MDB_Req_WriteInfo = 0x1026;  // record: MdbInfoRecord (MDBINFO.h)
inline constexpr uint16_t MDB_Req_ReadInfo = 0x1027;   // record: MdbInfoRecord
inline constexpr uint16_t MDB_Req_AddPath = 0x1031;
inline constexpr uint16_t MDB_Req_RemovePath = 0x1032;
inline constexpr uint16_t MDB_Req_SetTimeOffset = 0x1033;
inline constexpr uint16_t MDB_Req_SetStorage = 0x1034;  // record: MdbStorageRecord
inline constexpr uint16_t MDB_Req_SetRecycle = 0x1035;  // record: MdbRecycleRecord
inline constexpr uint16_t MDB_Req_SetOwner = 0x1036;
inline constexpr uint16_t MDB_Req_StartCheck = 0x1037;
inline constexpr uint16_t MDB_Req_Recycle = 0x1041;  // record: MdbRecycleRequest; answered by 0x1091
// The manager's answers: the request's id + MDBM_REPLY, with the request's record.
inline constexpr uint16_t MDB_Ack_ReadData = MDB_Req_ReadData + MDBM_REPLY;
inline constexpr uint16_t MDB_Ack_StopRead = MDB_Req_StopRead + MDBM_REPLY;
inline constexpr uint16_t MDB_Ack_GetFrame = MDB_Req_GetFrame + MDBM_REPLY;
inline constexpr uint16_t MDB_Ack_GetInfo = MDB_Req_GetInfo + MDBM_REPLY;
inline constexpr uint16_t MDB_Ack_GetChannelTime = MDB_Req_GetChannelTime + MDBM_REPLY;
inline constexpr uint16_t MDB_Ack_CheckData = MDB_Req_CheckData + MDBM_REPLY;
inline constexpr uint16_t MDB_Ack_GetPathInfo = MDB_Req_GetPathInfo + MDBM_REPLY;
inline constexpr uint16_t MDB_Ack_GetChannelTimes = MDB_Req_GetChannelTimes + MDBM_REPLY;
inline constexpr uint16_t MDB_Ack_WriteInfo = MDB_Req_WriteInfo + MDBM_REPLY;
inline constexpr uint16_t MDB_Ack_ReadInfo = MDB_Req_ReadInfo + MDBM_REPLY;
inline constexpr uint16_t MDB_Ack_AddPath = MDB_Req_AddPath + MDBM_REPLY;
inline constexpr uint16_t MDB_Ack_RemovePath = MDB_Req_RemovePath + MDBM_REPLY;
inline constexpr uint16_t MDB_Ack_SetTimeOffset = MDB_Req_SetTimeOffset + MDBM_REPLY;
inline constexpr uint16_t MDB_Ack_SetStorage = MDB_Req_SetStorage + MDBM_REPLY;
inline constexpr uint16_t MDB_Ack_SetRecycle = MDB_Req_SetRecycle + MDBM_REPLY;
inline constexpr uint16_t MDB_Ack_SetOwner = MDB_Req_SetOwner + MDBM_REPLY;
inline constexpr uint16_t MDB_Ack_StartCheck = MDB_Req_StartCheck + MDBM_REPLY;
inline constexpr uint16_t MDB_Notify_WritePath = 0x1067;    // record: 256 bytes, the write path ("" none)
inline constexpr uint16_t MDB_Notify_StorageFull = 0x106B;  // no record
inline constexpr uint16_t MDB_Notify_FullWarning = 0x106C;  // no record
inline constexpr uint16_t MDB_Notify_StoreRepaired = 0x106D;
inline constexpr uint16_t MDB_Notify_RecycleDone = 0x1091;   // record: MdbRecycleRequest
inline constexpr uint16_t MDB_Notify_RecycleStart = 0x1092;  // record: 256 bytes, the recycled store's path
inline constexpr uint16_t MDB_Notify_ReadError = 0x10A1;     // record: MdbReadNotice
inline constexpr uint16_t MDB_Notify_ReadEnd = 0x10A2;       // record: MdbReadNotice
inline constexpr uint16_t MDBM_QUIT = 0x9999;

inline constexpr uint8_t MDBM_RESULT_OK = 0;
inline constexpr uint8_t MDBM_RESULT_FAIL = 255;

// 0x1021: the database summary. With `channels` and a capacity the channel
// ids fill the array (`found`: every id, also those beyond the capacity);
// the times span every video channel (result 255 when there is no video).
struct MdbGetInfoRecord {
    uint16_t* channels = nullptr;
    MDB_Time first, last;
    uint32_t writeByteRate = 0;
    uint32_t readByteRate = 0;
    uint16_t capacity = 0;
    uint16_t found = 0;
    uint8_t recycling = 0;
    uint8_t result = MDBM_RESULT_FAIL;
};

// 0x1022: the time range of one channel (media type 2 audio, else video);
// both times 0 when the database does not hold it.
struct MdbChannelTimeRecord {
    MDB_Time first, last;
    uint16_t channelId = 0;
    uint32_t mediaType = MDB_MEDIA_VIDEO;
};

// 0x1024: a path's times and disk sizes, mounted or not; nothing is written.
struct MdbPathInfoRecord {
    char path[256] = {};
    MDB_PathInfo info;
};

// 0x1025: 0x1022 for a list of channels.
struct MdbChannelTimesRecord {
    MDB_Time* firsts = nullptr;
    MDB_Time* lasts = nullptr;
    uint16_t count = 0;
    const uint16_t* channelIds = nullptr;
    uint32_t mediaType = MDB_MEDIA_VIDEO;
};

// 0x1031 mount and 0x1032 unmount a storage path.
struct MdbPathRecord {
    char path[256] = {};
    uint8_t result = MDBM_RESULT_FAIL;
};

// 0x1033: seconds taken from the clock's time before it is compared with
// frame times.
struct MdbTimeOffsetRecord {
    int32_t seconds = 0;
};

// 0x1001 opens (update 0) or updates (update 1, `session`) a read session
// of one channel streaming into media cache `cacheId`; 0x1002 stops
// `session`. Reply: `session` (-1 when the opening failed), the first video
// frame's time in `start`, the format bytes and `result`.
struct MdbReadRequest {
    MDB_Time start;
    int32_t cacheId = 0;
    uint32_t userData = 0;
    uint32_t videoFormat = 0;  // reply: format byte << 8
    uint32_t audioFormat = 0;  // reply: format byte
    int16_t session = -1;
    uint16_t channelId = 0;
    int16_t speed = 1;  // > 0 forward, < 0 backward; magnitude above 1: key frames only
    uint8_t videoWanted = 1;
    uint8_t audioWanted = 0;
    uint8_t update = 0;
    uint8_t result = MDBM_RESULT_FAIL;
};

// 0x1003: the key frame of a channel's video at or after `time` into the
// caller's buffer (`length`: its capacity in, the frame's length out).
struct MdbGetFrameRecord {
    uint8_t* buffer = nullptr;
    MDB_Time time;  // reply: the frame's time
    uint32_t length = 0;
    uint32_t format = 0;  // reply: format byte << 8
    uint16_t channelId = 0;
    uint8_t result = MDBM_RESULT_FAIL;
};

// 0x1023: which of `segments` equal parts of [start, end] hold frames of a
// channel: one byte per segment into `map` (0 segments count as 1).
// Checks are answered one after another in arrival order.
struct MdbCheckDataRequest {
    uint8_t* map = nullptr;
    MDB_Time start, end;
    MDB_Time found;  // reply: first frame found, 0 when none
    uint32_t userData = 0;
    uint32_t mediaType = MDB_MEDIA_VIDEO;  // other values count as video
    uint16_t channelId = 0;
    uint16_t segments = 0;
};

// 0x10A1 / 0x10A2 to the reader of a session.
struct MdbReadNotice {
    int16_t session = -1;
    int16_t channelId = 0;
};

// Words the read sessions set besides those of core/MediaWords.h: the
// stored frame type of a video frame, the time of an audio block.
inline constexpr int MDBM_FRAME_WORD_TYPE = 6;
inline constexpr int MDBM_AUDIO_WORD_SECONDS = MPM_AUDIO_WORD_SECONDS;
inline constexpr int MDBM_AUDIO_WORD_MILLIS = MPM_AUDIO_WORD_MILLIS;

// 0x1035: automatic recycling on (non-zero) or off, and the MiB one
// recycling frees (at most 20,480; the reply carries the value kept).
struct MdbRecycleRecord {
    uint8_t on = 0;
    uint8_t result = 0;
    uint16_t amountMiB = 0;
};
inline constexpr uint16_t MDBM_RECYCLE_AMOUNT_MAX = 20480;

// 0x1034: the storage thresholds in MiB (recycle 0: automatic recycling
// off); the storage check is enabled and runs at once.
struct MdbStorageRecord {
    uint32_t recycleMiB = 0;
    uint32_t neededMiB = 0;
    uint32_t fullMiB = 0;
    uint8_t result = 0;
};

// 0x1041: free `mib` more MiB and/or every data file holding only frames
// before `before` (0: none). Answered when done by 0x1091 with the same
// layout: the MiB freed, the user value, and in `before` the database's
// first video time afterwards. 0 MiB without a time asks for nothing and
// is not answered.
struct MdbRecycleRequest {
    uint32_t mib = 0;
    uint32_t user = 0;
    MDB_Time before;
};

struct MdbmInstance;

// → the instance, or nullptr (framework not running, no module free). A
// path that cannot be mounted (disk size unknown or below the need, refused
// by the engine) still yields an instance without it.
MdbmInstance* MDBM_Init(const char* path, uint16_t maxChannels, uint16_t writeSessions, uint16_t readSessions,
                        uint16_t bufferMiB, bool writeMode, uint32_t neededMiB, uint32_t recycleMiB,
                        uint32_t fullMiB, int32_t timeOffset);
// Stops the thread (waits at most 5 s) and frees the instance.
void MDBM_Destroy(MdbmInstance* instance);
uint16_t MDBM_ModuleId(const MdbmInstance* instance);

// ---------------------------------------------------------------- the player's direct calls

struct MdbWriteConfig {
    uint16_t writeSessions = 0;
    uint16_t bufferMiB = 0;
    uint32_t neededMiB = 0;
    uint32_t fullWarningMiB = 0;
};
struct MdbEngineConfig {
    uint16_t maxChannels = 0;
    uint32_t recycleMiB = 0;
};

// Counted start and end of the manager layer (message framework, XML
// helpers, engine module); the last release destroys every instance. → 0.
int MDB_PlayerInit();
int MDB_PlayerRelease();
// Opens a database → its manager id, or 0 (layer not started, all three
// configurations missing, or the instance could not be made).
uint16_t MDB_Open(const char* path, int32_t timeOffset, bool writeMode, const MdbWriteConfig* write,
                  const uint16_t* readSessions, const MdbEngineConfig* engine);
// Destroys the instance of a manager id → 0, or -1 for an unknown id.
int MDB_Close(uint16_t managerId);
// The protected flag of the database; 0 for an unknown id.
uint8_t MDB_IsProtected(uint16_t managerId);
// 0 when the password is accepted; 255 when not, or for an unknown id.
uint8_t MDB_CheckPassword(uint16_t managerId, const char* password);
