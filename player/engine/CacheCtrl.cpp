#include "player/engine/CacheCtrl.h"

#include <atomic>

#include "core/LOG.h"
#include "core/MCT.h"
#include "platform/rt/Clock.h"

namespace {

constexpr int kCacheRetries = 10;
constexpr int64_t kCacheRetryUs = 100'000;

std::atomic<uint32_t> g_cacheHandles{0};

bool CacheSend(CacheReadSession* s, uint16_t id, const void* record, uint16_t length) {
    return MCT_SendMessage(s->ownModule, id, 0, s->managerModule, 0, 0, record, length) == MCT_OK;
}

bool CacheReadable(const CacheReadSession* s) {
    return s->state == CACHE_STATE_IDLE || s->state == CACHE_STATE_READING;
}

// Sends a start or stop; a refusal is kept for CacheCtrl_Retry.
void CacheSendOrKeep(CacheReadSession* s, uint16_t id) {
    s->retryMessage = 0;
    if (CacheSend(s, id, &s->read, sizeof s->read)) return;
    s->retryMessage = id;
    s->retriesLeft = kCacheRetries;
    s->lastTryUs = rt::GetClock().Monotonic().count();
}

}  // namespace

CacheReadSession* CacheCtrl_Create(uint16_t ownModule) {
    auto* s = new CacheReadSession;
    s->ownModule = ownModule;
    s->handle = ++g_cacheHandles;
    s->read.userData = s->handle;
    s->read.session = -1;
    return s;
}

void CacheCtrl_Destroy(CacheReadSession* s) {
    delete s;
}

int CacheCtrl_SetParams(CacheReadSession* s, const CacheCtrlParams* p) {
    if (!s || !p) return -1;
    if (s->state != CACHE_STATE_IDLE) return -2;
    if (p->flags & CACHE_PARAM_CACHE) s->read.cacheId = p->cacheId;
    if (p->flags & CACHE_PARAM_CHANNEL) s->read.channelId = p->channelId;
    if (p->flags & CACHE_PARAM_MANAGER) s->managerModule = p->managerModule;
    return 0;
}

int CacheCtrl_StartRead(CacheReadSession* s, MDB_Time time, int16_t speed, uint32_t flags) {
    if (s->state != CACHE_STATE_IDLE) return -2;
    MdbReadRequest& r = s->read;
    r.start = time;
    r.speed = speed;
    r.videoWanted = (flags & CACHE_READ_VIDEO) ? 1 : 0;
    r.audioWanted = (flags & CACHE_READ_AUDIO) ? 1 : 0;
    r.update = 0;
    r.audioFormat = 0;
    r.userData = s->handle;
    LOG_Print("CacheCtrl StartRead: MDB %uReadA %d, ReadV %d, PS %d, CacheID %d, ST %u:%u, ChannelID %d\n",
              s->managerModule, r.audioWanted, r.videoWanted, r.speed, r.cacheId, r.start.sec, r.start.msec,
              r.channelId);
    s->state = CACHE_STATE_START_SENT;
    CacheSendOrKeep(s, MDB_Req_ReadData);
    return 0;
}

int CacheCtrl_StopRead(CacheReadSession* s) {
    if (s->state != CACHE_STATE_READING) return -3;
    const MdbReadRequest& r = s->read;
    LOG_Print(
        "CacheCtrl StopRead: SessionID %d, ReadAudio %d, ReadVideo %d, PS %d, CacheID %d, ST %u:%u, "
        "ChannelID %d\n",
        r.session, r.audioWanted, r.videoWanted, r.speed, r.cacheId, r.start.sec, r.start.msec, r.channelId);
    s->state = CACHE_STATE_STOP_SENT;
    CacheSendOrKeep(s, MDB_Req_StopRead);
    return 0;
}

int CacheCtrl_CheckData(CacheReadSession* s, MDB_Time time, int16_t speed, uint32_t flags) {
    if (!CacheReadable(s)) return -4;
    s->hasData = 0;
    s->checkTime = time;
    s->checkBackward = speed < 0;
    MdbCheckDataRequest c;
    c.map = s->checkSlot;
    if (speed >= 0) {
        c.start = time;
        c.end = MDB_Time{0, 0xFFFFFFFFu};
    } else {
        c.end = time;
    }
    c.userData = s->handle;
    c.mediaType = flags & 0xFF;
    c.channelId = s->read.channelId;
    c.segments = 1;
    LOG_Print(
        "[CacheCtrl] MDB_Req_CheckData MDBModuleID %d, CH ID %d, ST %u:%u, ET %u:%u, ChType %d, SegCnt %d\n",
        s->managerModule, c.channelId, c.start.sec, c.start.msec, c.end.sec, c.end.msec,
        static_cast<int>(c.mediaType), c.segments);
    if (!CacheSend(s, MDB_Req_CheckData, &c, sizeof c)) return -32;
    s->state = CACHE_STATE_CHECK_SENT;
    return 0;
}

int CacheCtrl_Request(CacheReadSession* s, int kind, MDB_Time time, int16_t speed, uint32_t flags) {
    if (!s) return -1;
    if (!CacheReadable(s)) return -4;
    switch (kind) {
        case CACHE_REQ_START:
            return CacheCtrl_StartRead(s, time, speed, flags);
        case CACHE_REQ_STOP:
            return CacheCtrl_StopRead(s);
        case CACHE_REQ_CHECK:
            return CacheCtrl_CheckData(s, time, speed, flags);
        default:
            return -1;
    }
}

void CacheCtrl_Retry(CacheReadSession* s) {
    if (!s || !s->retryMessage) return;
    const int64_t now = rt::GetClock().Monotonic().count();
    if (now - s->lastTryUs < kCacheRetryUs) return;
    s->lastTryUs = now;
    if (CacheSend(s, s->retryMessage, &s->read, sizeof s->read)) {
        s->retryMessage = 0;
        return;
    }
    if (--s->retriesLeft > 0) return;
    if (s->retryMessage == MDB_Req_ReadData)
        LOG_Print("CacheCtrl StartRead Fail, CH %d\n", s->read.channelId);
    // No reply will come: the session is idle again, without a manager session.
    s->retryMessage = 0;
    s->read.session = -1;
    s->state = CACHE_STATE_IDLE;
}

int CacheCtrl_OnReply(CacheReadSession* s, int kind, int32_t value, MDB_Time time, uint32_t secondValue) {
    if (!s) return -1;
    switch (kind) {
        case CACHE_REPLY_STARTED:
            if (s->state != CACHE_STATE_START_SENT || s->retryMessage) return -5;
            s->read.session = static_cast<int16_t>(value);
            s->firstTime = time;
            s->read.videoFormat = secondValue;
            s->state = CACHE_STATE_READING;
            return 0;
        case CACHE_REPLY_REFUSED:
            if (s->state != CACHE_STATE_START_SENT || s->retryMessage) return -5;
            s->firstTime = MDB_Time{};
            s->read.session = -1;
            s->state = CACHE_STATE_IDLE;
            return 0;
        case CACHE_REPLY_STOPPED:
            if (s->state != CACHE_STATE_STOP_SENT || s->retryMessage) return -5;
            s->read.session = -1;
            s->state = CACHE_STATE_IDLE;
            return 0;
        case CACHE_REPLY_CHECKED:
            if (s->state != CACHE_STATE_CHECK_SENT) return -5;
            if (!s->checkBackward)
                s->hasData = MDB_TimeLess(time, s->checkTime) ? 0 : 1;
            else
                s->hasData = (time.sec != 0 && !MDB_TimeLess(s->checkTime, time)) ? 1 : 0;
            s->state = CACHE_STATE_READING;
            return 0;
        default:
            return 0;
    }
}

uint8_t CacheCtrl_GetState(const CacheReadSession* s) {
    return s ? s->state : CACHE_STATE_IDLE;
}

int CacheCtrl_GetFirstTime(const CacheReadSession* s, MDB_Time* time) {
    if (!s || !time) return -1;
    if (!CacheReadable(s)) return -4;
    *time = s->firstTime;
    return 0;
}

uint32_t CacheCtrl_HasData(const CacheReadSession* s) {
    return s ? s->hasData : 0;
}

int CacheCtrl_MatchSession(const CacheReadSession* s, uint16_t channelId, int16_t session) {
    return s && s->read.channelId == channelId && s->read.session == session ? 0 : -1;
}
