// The client side of one read of the media database manager (MDBM.h): asks
// it to start reading a channel from a time into a media cache, to stop that
// read, or whether data lies beyond a time, and follows its replies. The
// owner (the playback time control) sends from its module, hands every
// reply to the read session it names and serialises all calls on one
// session; nothing here blocks or keeps a thread.
//
// A request the message framework refuses (the manager's queue is full) is
// kept and sent again by CacheCtrl_Retry on the owner's later passes, at
// most ten more times 100 ms apart on the injected clock; then the session
// falls back to idle and the request is dropped.
#pragma once

#include <cstdint>

#include "player/engine/MDBM.h"

inline constexpr uint8_t CACHE_STATE_IDLE = 0;
inline constexpr uint8_t CACHE_STATE_READING = 1;  // or a check answered
inline constexpr uint8_t CACHE_STATE_START_SENT = 2;
inline constexpr uint8_t CACHE_STATE_STOP_SENT = 3;
inline constexpr uint8_t CACHE_STATE_CHECK_SENT = 4;

inline constexpr int CACHE_REQ_START = 1;
inline constexpr int CACHE_REQ_STOP = 2;
inline constexpr int CACHE_REQ_CHECK = 3;

inline constexpr int CACHE_REPLY_STARTED = 1;
inline constexpr int CACHE_REPLY_STOPPED = 2;
inline constexpr int CACHE_REPLY_CHECKED = 3;
inline constexpr int CACHE_REPLY_REFUSED = 4;

inline constexpr uint32_t CACHE_PARAM_CACHE = 1;
inline constexpr uint32_t CACHE_PARAM_CHANNEL = 2;
inline constexpr uint32_t CACHE_PARAM_MANAGER = 4;

inline constexpr uint32_t CACHE_READ_VIDEO = 1;  // request flags
inline constexpr uint32_t CACHE_READ_AUDIO = 2;

struct CacheReadSession {
    uint8_t state = CACHE_STATE_IDLE;
    uint32_t hasData = 0;
    uint16_t managerModule = 0;
    uint16_t ownModule = 0;
    uint32_t handle = 0;  // echoed as user data in every reply
    MDB_Time firstTime;
    MDB_Time checkTime;
    bool checkBackward = false;
    MdbReadRequest read;
    uint8_t checkSlot[8] = {};
    // A start or stop the framework refused, sent again later.
    uint16_t retryMessage = 0;
    int retriesLeft = 0;
    int64_t lastTryUs = 0;
};

struct CacheCtrlParams {
    uint32_t flags = 0;  // CACHE_PARAM_*
    int32_t cacheId = 0;
    uint16_t channelId = 0;
    uint16_t managerModule = 0;
};

CacheReadSession* CacheCtrl_Create(uint16_t ownModule);
void CacheCtrl_Destroy(CacheReadSession* s);
// 0; -1 a missing argument; -2 not idle.
int CacheCtrl_SetParams(CacheReadSession* s, const CacheCtrlParams* params);
// 0, or: -2 start when not idle, -3 stop when not reading, -4 any request
// unless idle or reading, -32 refused for good.
int CacheCtrl_Request(CacheReadSession* s, int kind, MDB_Time time, int16_t speed, uint32_t flags);
int CacheCtrl_StartRead(CacheReadSession* s, MDB_Time time, int16_t speed, uint32_t flags);
int CacheCtrl_StopRead(CacheReadSession* s);
// Checks from `time` on (backward: up to it); the flags' low byte is the media type.
int CacheCtrl_CheckData(CacheReadSession* s, MDB_Time time, int16_t speed, uint32_t flags);
// Sends a refused start or stop again when due; call on every pass.
void CacheCtrl_Retry(CacheReadSession* s);
// 0, or -5 when the reply does not fit the state (nothing changes).
int CacheCtrl_OnReply(CacheReadSession* s, int kind, int32_t value, MDB_Time time, uint32_t secondValue);
uint8_t CacheCtrl_GetState(const CacheReadSession* s);
// The first frame time; -4 unless idle or reading.
int CacheCtrl_GetFirstTime(const CacheReadSession* s, MDB_Time* time);
uint32_t CacheCtrl_HasData(const CacheReadSession* s);
// 0 when both equal the session's, else -1.
int CacheCtrl_MatchSession(const CacheReadSession* s, uint16_t channelId, int16_t session);
