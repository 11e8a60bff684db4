#include "session/transport/VTCMEM.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <list>
#include <memory>
#include <mutex>
#include <vector>

#include "core/LOG.h"
#include "core/MCT.h"
#include "core/MP.h"
#include "core/MPM.h"
#include "core/MPM_Frame.h"
#include "platform/rt/Clock.h"
#include "session/transport/VtcWire.h"

namespace vtc {

struct MemOpKey {
    enum Type : uint8_t { Receive = 0, Reject = 1, ChannelSend = 2 } type;
    MemConnection* connection;
    MemChannel* channel;
};

namespace {

using namespace std::chrono_literals;

// Channel states.
enum : uint8_t { ChFree = 0, ChRunning = 1, ChPaused = 2, ChClosing = 3 };
// Receive states of a connection.
enum : uint8_t { RxStopped = 0, RxHeader = 1, RxRecord = 2, RxData = 3, RxReject = 4 };
// Progress values of a channel.
enum : uint8_t {
    PIdle = 0,
    PReady = 1,
    PWaitCache = 5,
    PReceiving = 6,
    PAckSending = 7,
    PDataTimer = 11,
    PWaitFrame = 12,
    PWaitVideoBlock = 13,
    PWaitAudioBlock = 14,
    PWaitAudioRoom = 15,
    PDataHeader = 50,
    PDataBody = 51,
    PDataAck = 52,
    PAudioHeader = 66,
    PAudioBody = 67,
    PAudioAck = 68,
    PVideoHeader = 82,
    PVideoBody = 83,
    PVideoAck = 84,
};

// The media byte of a block that marks the last block of a received frame,
// and the one the audio record carries.
constexpr int kLastBlockByte = 3;
constexpr int kAudioMediaByte = 0;

constexpr int kAudioBurst = 16;
constexpr auto kDataStartDelay = 20ms;
constexpr auto kRetryDelay = 50ms;
constexpr auto kCatchUpTime = 500ms;
constexpr uint32_t kCatchUpFrames = 3;
constexpr std::size_t kDiscardChunk = 256;

}  // namespace

struct MemChannel {
    uint8_t state = ChFree;
    MemConnection* connection = nullptr;
    uint32_t handle = 0;  // index + 1 in the module's table
    uint16_t kind = 0;
    uint16_t ack = 0;
    uint16_t direction = 0;
    int cacheId = 0;
    int sessionId = -1;
    int orientation = 1;
    uint16_t channelId = 0;
    uint16_t seq = 0;
    void* userData = nullptr;
    uint32_t tag = 0;
    MemEventFn callback;
    MemOpKey sendKey{MemOpKey::ChannelSend, nullptr, nullptr};
    bool sendPending = false;
    bool closeAfterSend = false;  // closed while a unit was on its way out
    uint8_t sendBuf[128] = {};
    uint32_t sendLen = 0;
    uint8_t progress = PIdle;
    // receiving
    uint16_t unitSeq = 0;
    uint32_t dataLength = 0, received = 0;
    MemVideoRecord vrec{};
    MemAudioRecord arec{};
    uint32_t pieceWant = 0;  // bytes asked for the current block or node
    // sending
    bool audioWait = false, videoWait = false;
    bool videoTurn = true;
    int audioLeft = 0;
    bool keySeen = false;
    VideoFrameRecord* frame = nullptr;
    MediaBlock* block = nullptr;       // current video or audio block
    MediaBlock* audioFirst = nullptr;  // first block of the audio entry
    void* node = nullptr;
    uint32_t nodeLength = 0;
    uint32_t blocksLeft = 0;
    rt::IoLoop::TimerId timer = 0;
    uint64_t gen = 0;  // bumped on every reset: stale timers see it
    uint32_t catchUp = 0;
    std::chrono::microseconds catchUpStart{0};
};

struct MemConnection {
    uint8_t state = 0;
    uint16_t ack = 0;
    uint16_t side = 0;
    MemIoFn io;
    void* ioUserData = nullptr;
    MemOpKey rxKey{MemOpKey::Receive, nullptr, nullptr};
    uint8_t rxBuf[kDiscardChunk] = {};
    uint32_t rxWant = 0, rxGot = 0;
    MemChannel* current = nullptr;
    bool reject = false;
    bool rxPending = false;
    uint8_t rxState = RxStopped;
    uint32_t discardLeft = 0;
    MemOpKey rejectKey{MemOpKey::Reject, nullptr, nullptr};
    uint8_t rejectBuf[VTCMEM_HEADER_SIZE] = {};
    bool rejectPending = false;
    uint16_t hChannel = 0, hSeq = 0, hKind = 0;
    uint32_t hLength = 0;
    std::recursive_mutex lock;
    MemChannel channels[2];
    struct Deferred {
        MemEventFn fn;
        MemChannel* channel;
        void* userData;
        int event;
    };
    std::vector<Deferred> events;
};

namespace {

struct Module {
    std::mutex lock;
    rt::IoLoop* loop = nullptr;
    uint16_t notify = 0;
    std::vector<std::unique_ptr<MemConnection>> connections;
    std::vector<MemChannel*> channels;  // by handle - 1
    std::list<MemConnection*> free1, free2;
    std::shared_ptr<int> alive;
};

std::mutex g_startLock;
std::unique_ptr<Module> g_module;

Module* M() {
    return g_module.get();
}

using Lock = std::unique_lock<std::recursive_mutex>;

// Fires the events collected under the lock with the lock released.
void FireEvents(MemConnection* c, Lock& lk) {
    while (!c->events.empty()) {
        std::vector<MemConnection::Deferred> ev;
        ev.swap(c->events);
        lk.unlock();
        for (auto& e : ev)
            if (e.fn) e.fn(e.channel, e.userData, e.event);
        lk.lock();
    }
}

void Event(MemChannel* ch, int event) {
    ch->connection->events.push_back({ch->callback, ch, ch->userData, event});
}

bool Sending(const MemChannel* ch) {
    return ch->direction == VTCMEM_SIDE_SEND;
}

// ---------------------------------------------------------------- I/O

rt::Status Io(MemConnection* c, int op, MemOpKey* key, void* buffer, uint32_t length, uint32_t flags) {
    if (!c->io) return rt::kInvalidOperation;
    uint32_t len = length;
    MemIoArgs a{key, buffer, &len, flags};
    return c->io(op, c->ioUserData, a);
}

void FailConnection(MemConnection* c, const char* why) {
    LOG_SetLevel(3);
    LOG_Print("VTCMEM connection ends: %s\n", why);
    c->rxState = RxStopped;
    c->rxPending = false;
    if (c->io) {
        MemIoArgs a{};
        c->io(VTCMEM_IO_FAIL, c->ioUserData, a);
    }
}

void PostReceive(MemConnection* c, void* buffer, uint32_t want) {
    c->rxWant = want;
    c->rxPending = true;
    const rt::Status st = Io(c, VTCMEM_IO_RECEIVE, &c->rxKey, buffer, want, VTCMEM_IO_ASYNC);
    if (st != rt::kPending && st != rt::kSuccess) FailConnection(c, "receive could not be posted");
}

void ReceiveHeader(MemConnection* c) {
    c->rxState = RxHeader;
    c->rxGot = 0;
    c->current = nullptr;
    c->reject = false;
    PostReceive(c, c->rxBuf, VTCMEM_HEADER_SIZE);
}

rt::Status ChannelSend(MemChannel* ch, const void* data, uint32_t length) {
    ch->sendPending = true;
    const rt::Status st =
        Io(ch->connection, VTCMEM_IO_SEND, &ch->sendKey, const_cast<void*>(data), length, 0);
    if (st == rt::kPending || st == rt::kSuccess) return rt::kPending;
    ch->sendPending = false;
    return st;
}

// ---------------------------------------------------------------- records

void PutLE32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}
uint32_t GetLE32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

}  // namespace

void VtcMemPutHeader(uint8_t* out, uint16_t channelId, uint16_t seq, uint16_t kind, uint32_t length) {
    PutU16(out, VTCMEM_MAGIC);
    PutU16(out + 2, channelId);
    PutU16(out + 4, seq);
    PutU16(out + 6, kind);
    PutU32(out + 8, length);
}

// The six leading media words travel as they lie in memory on the machines
// that speak this protocol: little-endian, whatever this machine's order.
void VtcMemPutVideoRecord(uint8_t* out, const MemVideoRecord& r) {
    for (int i = 0; i < 6; ++i) PutLE32(out + 4 * i, r.words[i]);
    PutU32(out + 24, r.blockCount);
    PutU32(out + 28, r.totalBytes);
    PutU32(out + 32, r.laterWords[0]);
    PutU32(out + 36, r.laterWords[1]);
    PutU32(out + 40, r.firstBlockWord);
    out[44] = r.frameType;
    out[45] = r.lastRecord;
}

MemVideoRecord VtcMemGetVideoRecord(const uint8_t* in) {
    MemVideoRecord r{};
    for (int i = 0; i < 6; ++i) r.words[i] = GetLE32(in + 4 * i);
    r.blockCount = GetU32(in + 24);
    r.totalBytes = GetU32(in + 28);
    r.laterWords[0] = GetU32(in + 32);
    r.laterWords[1] = GetU32(in + 36);
    r.firstBlockWord = GetU32(in + 40);
    r.frameType = in[44];
    r.lastRecord = in[45];
    return r;
}

void VtcMemPutAudioRecord(uint8_t* out, const MemAudioRecord& r) {
    PutU32(out, r.totalBytes);
    for (int i = 0; i < 3; ++i) PutU32(out + 4 + 4 * i, r.words[i]);
    out[16] = r.mediaByte;
    out[17] = r.lastBlock;
}

MemAudioRecord VtcMemGetAudioRecord(const uint8_t* in) {
    MemAudioRecord r{};
    r.totalBytes = GetU32(in);
    for (int i = 0; i < 3; ++i) r.words[i] = GetU32(in + 4 + 4 * i);
    r.mediaByte = in[16];
    r.lastBlock = in[17];
    return r;
}

namespace {

// ---------------------------------------------------------------- channel reset

void CancelTimer(MemChannel* ch) {
    if (ch->timer && M() && M()->loop) M()->loop->Cancel(ch->timer);
    ch->timer = 0;
}

// Gives back whatever unit the channel holds.
void DropUnit(MemChannel* ch) {
    const int s = ch->sessionId;
    if (ch->kind == VTCMEM_CHANNEL_MEDIA) {
        if (ch->frame) {
            if (Sending(ch))
                MPM_RetVideoFrame(s, ch->frame);
            else
                MPM_FreeVideoFrameBuffers(s, ch->frame);
        }
        if (ch->audioFirst) {
            if (Sending(ch)) {
                MPM_RetAudioBuffer(s, ch->audioFirst);
            } else {
                for (MediaBlock* b = ch->audioFirst; b;) {
                    MediaBlock* next = b->next;
                    b->next = b->prev = nullptr;
                    MPM_RetAudioEmptyBuffer(s, b);
                    b = next;
                }
            }
        }
    } else if (ch->node) {
        if (Sending(ch))
            MP_UnLockMemory(s, ch->node);
        else
            MP_ReleaseMemory(s, ch->node);
    }
    ch->frame = nullptr;
    ch->block = nullptr;
    ch->audioFirst = nullptr;
    ch->node = nullptr;
}

void ResetChannel(MemChannel* ch, bool cancelSend) {
    MemConnection* c = ch->connection;
    if (ch->sendPending && cancelSend) Io(c, VTCMEM_IO_CANCEL, &ch->sendKey, nullptr, 0, 0);
    ch->sendPending = false;
    DropUnit(ch);
    CancelTimer(ch);
    if (ch->sessionId >= 0) {
        if (ch->kind == VTCMEM_CHANNEL_MEDIA)
            MPM_UnregisterSession(ch->sessionId);
        else
            MP_UnRegisterSession(ch->sessionId);
    }
    if (c->current == ch) c->current = nullptr;
    const uint32_t handle = ch->handle;
    const uint64_t gen = ch->gen + 1;
    *ch = MemChannel{};
    ch->connection = c;
    ch->handle = handle;
    ch->gen = gen;
    ch->sendKey = {MemOpKey::ChannelSend, c, ch};
}

// Resets the channel, frees it and reports its close.
void CloseNow(MemChannel* ch, bool cancelSend) {
    MemEventFn cb = ch->callback;
    void* ud = ch->userData;
    ResetChannel(ch, cancelSend);
    ch->connection->events.push_back({cb, ch, ud, VTCMEM_EVENT_CLOSED});
}

template <class Fn>
void Arm(MemChannel* ch, std::chrono::microseconds delay, Fn fn) {
    Module* m = M();
    if (!m || !m->loop) return;
    CancelTimer(ch);
    MemConnection* c = ch->connection;
    const uint64_t gen = ch->gen;
    ch->timer = m->loop->Schedule(delay, [c, ch, gen, fn, alive = std::weak_ptr<int>(m->alive)] {
        if (alive.expired()) return;
        Lock lk(c->lock);
        if (ch->gen != gen || ch->state == ChFree) return;
        ch->timer = 0;
        fn(ch);
        FireEvents(c, lk);
    });
}

// ---------------------------------------------------------------- sending

void MediaPump(MemChannel* ch);
void DataPump(MemChannel* ch);

// A send failed: the channel stops and its owner hears of it.
void SendFailed(MemChannel* ch) {
    ch->sendPending = false;
    DropUnit(ch);
    ch->progress = PIdle;
    Event(ch, VTCMEM_EVENT_SEND_FAILED);
}

// The end of a unit (sent and, where asked, acknowledged): a closed channel
// goes now, a paused one idles, a running one carries on.
bool AfterUnit(MemChannel* ch) {
    if (ch->closeAfterSend) {
        CloseNow(ch, false);
        return false;
    }
    if (ch->state != ChRunning) {
        ch->progress = PIdle;
        return false;
    }
    ch->progress = PReady;
    return true;
}

void SchedulePump(MemChannel* ch, std::chrono::microseconds delay) {
    Arm(ch, delay, [](MemChannel* x) {
        if (x->state == ChPaused) {
            Event(x, VTCMEM_EVENT_PAUSED);
            return;
        }
        if (x->progress == PDataTimer) x->progress = PReady;
        if (x->kind == VTCMEM_CHANNEL_MEDIA)
            MediaPump(x);
        else
            DataPump(x);
    });
}

void DataPump(MemChannel* ch) {
    if (ch->progress != PReady || ch->state != ChRunning) return;
    uint32_t length = 0;
    void* buffer = nullptr;
    const int r = MP_TryLockMemory(ch->sessionId, &length, &buffer);
    if (r != MP_OK) {
        ch->progress = PDataTimer;
        SchedulePump(ch, kRetryDelay);
        return;
    }
    ch->node = buffer;
    ch->nodeLength = length;
    VtcMemPutHeader(ch->sendBuf, ch->channelId, ch->seq, VTCMEM_KIND_DATA, length);
    ch->progress = PDataHeader;
    if (ChannelSend(ch, ch->sendBuf, VTCMEM_HEADER_SIZE) != rt::kPending) SendFailed(ch);
}

// Takes the next video frame worth sending and starts it; false when none.
bool StartVideo(MemChannel* ch) {
    const int s = ch->sessionId;
    for (;;) {
        VideoFrameRecord* f = nullptr;
        const int r = MPM_GetVideoFrame(s, &f);
        if (r != 0 || !f) {
            if (r == 1) ch->videoWait = true;
            return false;
        }
        const bool key = f->frameType == MPM_KEY_FRAME;
        bool skip = false;
        if (!ch->keySeen) {
            if (key)
                ch->keySeen = true;
            else
                skip = true;
        }
        if (!skip && ch->orientation == MP_WRITER_PRIORITY) {
            const auto now = rt::GetClock().Monotonic();
            if (MPM_CheckVideoKeyFrame(s) == MPM_KEY_FRAME_WAITING) {
                if (ch->catchUp++ == 0) ch->catchUpStart = now;
                if (ch->catchUp > kCatchUpFrames || now - ch->catchUpStart > kCatchUpTime) skip = true;
            } else if (key) {
                ch->catchUp = 0;
                ch->catchUpStart = {};
            }
        }
        if (skip || f->totalBytes == 0 || !f->firstBlock) {
            MPM_RetVideoFrame(s, f);
            continue;
        }
        ch->frame = f;
        ch->block = f->firstBlock;
        ch->blocksLeft = f->blockCount;
        MemVideoRecord rec{};
        for (int i = 0; i < 6; ++i) rec.words[i] = f->mediaWord[i];
        rec.blockCount = f->blockCount;
        rec.totalBytes = f->totalBytes;
        rec.laterWords[0] = f->mediaWord[6];
        rec.laterWords[1] = f->mediaWord[7];
        rec.firstBlockWord = f->firstBlock->mediaWord[0];
        rec.frameType = f->frameType;
        rec.lastRecord = f->next ? 0 : 1;
        VtcMemPutHeader(ch->sendBuf, ch->channelId, ch->seq, VTCMEM_KIND_VIDEO, VTCMEM_VIDEO_RECORD_SIZE);
        VtcMemPutVideoRecord(ch->sendBuf + VTCMEM_HEADER_SIZE, rec);
        ch->progress = PVideoHeader;
        if (ChannelSend(ch, ch->sendBuf, VTCMEM_HEADER_SIZE + VTCMEM_VIDEO_RECORD_SIZE) != rt::kPending)
            SendFailed(ch);
        return true;
    }
}

bool StartAudio(MemChannel* ch) {
    const int s = ch->sessionId;
    for (;;) {
        AudioBlock* first = nullptr;
        const int r = MPM_GetAudioBuffer(s, &first);
        if (r != 0 || !first) {
            if (r == 1) ch->audioWait = true;
            return false;
        }
        if (first->used == 0) {
            MPM_RetAudioBuffer(s, first);
            continue;
        }
        uint32_t total = 0;
        for (MediaBlock* b = first; b; b = b->next) total += b->used;
        ch->audioFirst = first;
        ch->block = first;
        MemAudioRecord rec{};
        rec.totalBytes = total;
        for (int i = 0; i < 3; ++i) rec.words[i] = first->mediaWord[i];
        rec.mediaByte = first->mediaByte[kAudioMediaByte];
        rec.lastBlock = first->next ? 0 : 1;
        VtcMemPutHeader(ch->sendBuf, ch->channelId, ch->seq, VTCMEM_KIND_AUDIO, VTCMEM_AUDIO_RECORD_SIZE);
        VtcMemPutAudioRecord(ch->sendBuf + VTCMEM_HEADER_SIZE, rec);
        ch->progress = PAudioHeader;
        if (ChannelSend(ch, ch->sendBuf, VTCMEM_HEADER_SIZE + VTCMEM_AUDIO_RECORD_SIZE) != rt::kPending)
            SendFailed(ch);
        return true;
    }
}

// One video frame, then a burst of up to 16 audio entries; after a burst the
// pump hands the poll thread to others and comes back.
void MediaPump(MemChannel* ch) {
    while (ch->progress == PReady && ch->state == ChRunning) {
        if (ch->videoTurn) {
            ch->videoTurn = false;
            ch->audioLeft = kAudioBurst;
            if (!ch->videoWait && StartVideo(ch)) return;
            continue;
        }
        if (ch->audioLeft > 0 && !ch->audioWait) {
            --ch->audioLeft;
            if (StartAudio(ch)) return;
        }
        if (ch->audioLeft > 0 && !ch->audioWait) continue;
        ch->videoTurn = true;
        if (ch->audioWait && ch->videoWait) {
            ch->progress = PWaitCache;
            return;
        }
        SchedulePump(ch, 0us);
        return;
    }
}

void Continue(MemChannel* ch) {
    if (ch->kind == VTCMEM_CHANNEL_MEDIA)
        MediaPump(ch);
    else
        SchedulePump(ch, 0us);  // yields between data units
}

// The unit went out whole.
void UnitSent(MemChannel* ch) {
    if (ch->ack) {
        ch->progress = ch->kind == VTCMEM_CHANNEL_DATA ? PDataAck : ch->frame ? PVideoAck : PAudioAck;
        if (ch->closeAfterSend) CloseNow(ch, false);
        return;
    }
    ++ch->seq;
    DropUnit(ch);
    if (AfterUnit(ch)) Continue(ch);
}

// Sends the next block of the current frame or entry; false when none is left.
bool SendNextBlock(MemChannel* ch) {
    while (ch->block) {
        MediaBlock* b = ch->block;
        if (ch->frame) {
            if (ch->blocksLeft == 0) return false;
            --ch->blocksLeft;
        }
        ch->block = b->next;
        if (b->used == 0 || !b->dataStart) continue;
        if (ChannelSend(ch, b->dataStart, b->used) != rt::kPending) {
            SendFailed(ch);
            return true;
        }
        return true;
    }
    return false;
}

void OnChannelSent(MemChannel* ch, rt::Status result) {
    ch->sendPending = false;
    if (result != rt::kSuccess) {
        if (ch->closeAfterSend) {
            CloseNow(ch, false);
            return;
        }
        SendFailed(ch);
        return;
    }
    switch (ch->progress) {
        case PAckSending:  // the acknowledgement of a received unit
            if (ch->closeAfterSend) {
                CloseNow(ch, false);
                return;
            }
            ch->progress = PReady;
            return;
        case PDataHeader:
            if (ch->nodeLength > 0) {
                ch->progress = PDataBody;
                if (ChannelSend(ch, ch->node, ch->nodeLength) != rt::kPending) SendFailed(ch);
                return;
            }
            UnitSent(ch);
            return;
        case PDataBody:
            UnitSent(ch);
            return;
        case PVideoHeader:
        case PVideoBody:
            ch->progress = PVideoBody;
            if (!SendNextBlock(ch)) UnitSent(ch);
            return;
        case PAudioHeader:
        case PAudioBody:
            ch->progress = PAudioBody;
            if (!SendNextBlock(ch)) UnitSent(ch);
            return;
        default:
            return;
    }
}

// ---------------------------------------------------------------- receiving

void SendAck(MemChannel* ch, uint16_t seq) {
    if (!ch->ack) {
        ch->progress = PReady;
        return;
    }
    VtcMemPutHeader(ch->sendBuf, ch->channelId, seq, VTCMEM_KIND_ACK, 0);
    ch->progress = PAckSending;
    if (ChannelSend(ch, ch->sendBuf, VTCMEM_HEADER_SIZE) != rt::kPending) SendFailed(ch);
}

// Gives back the partial unit and ends the connection.
void Malformed(MemConnection* c, MemChannel* ch, const char* why) {
    if (ch) {
        DropUnit(ch);
        ch->progress = PReady;
    }
    FailConnection(c, why);
}

void VideoTakeBlock(MemChannel* ch);

// Receives as much of the unit as fits into the new block `b`.
void ReceiveIntoBlock(MemChannel* ch, MediaBlock* b, uint32_t total) {
    ch->block = b;
    ch->progress = PReceiving;
    MemConnection* c = ch->connection;
    ch->pieceWant = std::min(b->capacity, total - ch->received);
    c->rxState = RxData;
    c->rxGot = 0;
    PostReceive(c, b->dataStart, ch->pieceWant);
}

void VideoTakeFrame(MemChannel* ch) {
    VideoFrameRecord* f = nullptr;
    const int r = MPM_GetVideoFrame(ch->sessionId, &f);
    if (r == 1) {
        ch->progress = PWaitFrame;
        return;
    }
    if (r != 0 || !f) {
        Malformed(ch->connection, ch, "no frame record");
        return;
    }
    for (int i = 0; i < 6; ++i) f->mediaWord[i] = ch->vrec.words[i];
    f->mediaWord[6] = ch->vrec.laterWords[0];
    f->mediaWord[7] = ch->vrec.laterWords[1];
    f->frameType = ch->vrec.frameType;
    f->totalBytes = ch->vrec.totalBytes;
    f->blockCount = 0;
    f->firstBlock = nullptr;
    ch->frame = f;
    ch->block = nullptr;
    ch->received = 0;
    ch->progress = PReceiving;
    VideoTakeBlock(ch);
}

void VideoTakeBlock(MemChannel* ch) {
    VideoBlock* b = nullptr;
    const int r = MPM_GetVideoBuffer(ch->sessionId, &b);
    if (r == 1) {
        ch->progress = PWaitVideoBlock;
        return;
    }
    if (r != 0 || !b) {
        Malformed(ch->connection, ch, "no video block");
        return;
    }
    b->dataStart = b->data;
    b->used = 0;
    b->next = b->prev = nullptr;
    b->mediaWord[0] = ch->vrec.firstBlockWord;
    b->mediaByte[kLastBlockByte] = 0;
    if (!ch->frame->firstBlock) {
        ch->frame->firstBlock = b;
    } else {
        ch->block->next = b;
        b->prev = ch->block;
    }
    ++ch->frame->blockCount;
    ReceiveIntoBlock(ch, b, ch->vrec.totalBytes);
}

void AudioTakeBlock(MemChannel* ch) {
    AudioBlock* b = nullptr;
    const int r = MPM_GetAudioBuffer(ch->sessionId, &b);
    if (r == 1) {
        ch->progress = PWaitAudioBlock;
        return;
    }
    if (r != 0 || !b) {
        Malformed(ch->connection, ch, "no audio block");
        return;
    }
    b->dataStart = b->data;
    b->used = 0;
    b->next = b->prev = nullptr;
    for (int i = 0; i < 3; ++i) b->mediaWord[i] = ch->arec.words[i];
    if (!ch->audioFirst) {
        ch->audioFirst = b;
    } else {
        ch->block->next = b;
        b->prev = ch->block;
    }
    ReceiveIntoBlock(ch, b, ch->arec.totalBytes);
}

void AudioCommit(MemChannel* ch) {
    const int r = MPM_RetAudioBuffer(ch->sessionId, ch->audioFirst);
    if (r == 1) {
        ch->progress = PWaitAudioRoom;
        return;
    }
    ch->audioFirst = nullptr;
    ch->block = nullptr;
    SendAck(ch, ch->unitSeq);
    ReceiveHeader(ch->connection);
}

void DataTakeNode(MemChannel* ch) {
    uint32_t length = ch->dataLength;
    void* buffer = nullptr;
    const int r = MP_TryLockMemory(ch->sessionId, &length, &buffer);
    if (r == MP_NOTHING) {
        ch->progress = PDataTimer;
        Arm(ch, kRetryDelay, [](MemChannel* x) {
            if (x->progress == PDataTimer) DataTakeNode(x);
        });
        return;
    }
    if ((r != MP_OK && r != MP_OVERWRITTEN) || !buffer) {
        Malformed(ch->connection, ch, "data unit does not fit the cache");
        return;
    }
    ch->node = buffer;
    ch->received = 0;
    ch->progress = PReceiving;
    MemConnection* c = ch->connection;
    if (ch->dataLength == 0) {
        MP_UnLockMemory(ch->sessionId, ch->node);
        ch->node = nullptr;
        SendAck(ch, ch->unitSeq);
        ReceiveHeader(c);
        return;
    }
    ch->pieceWant = ch->dataLength;
    c->rxState = RxData;
    c->rxGot = 0;
    PostReceive(c, buffer, ch->dataLength);
}

// Bytes of the current piece arrived for the channel's unit.
void UnitBytes(MemChannel* ch, uint32_t n) {
    MemConnection* c = ch->connection;
    c->rxGot += n;
    if (ch->kind == VTCMEM_CHANNEL_DATA) {
        if (c->rxGot < ch->pieceWant) {
            PostReceive(c, static_cast<uint8_t*>(ch->node) + c->rxGot, ch->pieceWant - c->rxGot);
            return;
        }
        MP_UnLockMemory(ch->sessionId, ch->node);
        ch->node = nullptr;
        SendAck(ch, ch->unitSeq);
        ReceiveHeader(c);
        return;
    }
    MediaBlock* b = ch->block;
    b->used += n;
    ch->received += n;
    const uint32_t total = ch->frame ? ch->vrec.totalBytes : ch->arec.totalBytes;
    if (b->used > b->capacity || ch->received > total) {
        Malformed(c, ch, "more bytes than the unit announced");
        return;
    }
    if (c->rxGot < ch->pieceWant) {
        PostReceive(c, b->dataStart + b->used, ch->pieceWant - c->rxGot);
        return;
    }
    if (ch->received < total) {
        if (ch->frame)
            VideoTakeBlock(ch);
        else
            AudioTakeBlock(ch);
        return;
    }
    if (ch->frame) {
        b->mediaByte[kLastBlockByte] = 1;
        VideoFrameRecord* f = ch->frame;
        ch->frame = nullptr;
        ch->block = nullptr;
        MPM_RetVideoFrame(ch->sessionId, f);
        SendAck(ch, ch->unitSeq);
        ReceiveHeader(c);
    } else {
        AudioCommit(ch);
    }
}

void Discard(MemConnection* c) {
    if (c->discardLeft == 0) {
        if (c->ack && c->reject) {
            VtcMemPutHeader(c->rejectBuf, c->hChannel, c->hSeq, VTCMEM_KIND_REJECT, 0);
            c->rxState = RxReject;
            c->rejectPending = true;
            const rt::Status st = Io(c, VTCMEM_IO_SEND, &c->rejectKey, c->rejectBuf, VTCMEM_HEADER_SIZE, 0);
            if (st != rt::kPending && st != rt::kSuccess) {
                c->rejectPending = false;
                FailConnection(c, "reject could not be sent");
            }
            return;
        }
        ReceiveHeader(c);
        return;
    }
    c->rxState = RxData;
    c->rxGot = 0;
    PostReceive(c, c->rxBuf, std::min<uint32_t>(c->discardLeft, kDiscardChunk));
}

void HandleAck(MemChannel* ch, uint16_t seq) {
    const uint8_t p = ch->progress;
    if ((p != PDataAck && p != PAudioAck && p != PVideoAck) || seq != ch->seq) return;
    ++ch->seq;
    const bool wasVideo = p == PVideoAck;
    DropUnit(ch);
    if (!AfterUnit(ch)) return;
    if (ch->kind == VTCMEM_CHANNEL_MEDIA) {
        // Audio follows a video frame, video an audio entry.
        ch->videoTurn = !wasVideo;
        if (wasVideo) ch->audioLeft = kAudioBurst;
        MediaPump(ch);
    } else {
        SchedulePump(ch, 0us);
    }
}

void HandleReject(MemChannel* ch, uint16_t seq) {
    const uint8_t p = ch->progress;
    if ((p != PDataAck && p != PAudioAck && p != PVideoAck) || seq != ch->seq) return;
    Event(ch, VTCMEM_EVENT_REJECTED);
    CloseNow(ch, true);
}

// Bytes of the channel's current received unit still to come, after `more`.
uint32_t UnitRest(const MemChannel* ch, uint32_t more) {
    const MemConnection* c = ch->connection;
    uint32_t total, done;
    if (ch->kind == VTCMEM_CHANNEL_DATA) {
        total = ch->dataLength;
        done = (c->rxState == RxData ? c->rxGot : 0) + more;
    } else {
        total = c->hKind == VTCMEM_KIND_VIDEO ? ch->vrec.totalBytes : ch->arec.totalBytes;
        done = ch->received + more;
    }
    return total > done ? total - done : 0;
}

MemChannel* FindChannel(MemConnection* c, uint16_t id) {
    for (auto& ch : c->channels)
        if (ch.state != ChFree && ch.channelId == id) return &ch;
    return nullptr;
}

void OnHeader(MemConnection* c) {
    const uint8_t* h = c->rxBuf;
    if (GetU16(h) != VTCMEM_MAGIC) {
        FailConnection(c, "bad magic");
        return;
    }
    c->hChannel = GetU16(h + 2);
    c->hSeq = GetU16(h + 4);
    c->hKind = GetU16(h + 6);
    c->hLength = GetU32(h + 8);
    MemChannel* found = FindChannel(c, c->hChannel);
    c->reject = found == nullptr;
    const uint16_t kind = c->hKind;
    if (kind == VTCMEM_KIND_ACK || kind == VTCMEM_KIND_REJECT) {
        if (c->hLength != 0) {
            FailConnection(c, "acknowledgement with a length");
            return;
        }
        if (found && (found->state == ChRunning || found->state == ChPaused || found->closeAfterSend)) {
            if (kind == VTCMEM_KIND_ACK)
                HandleAck(found, c->hSeq);
            else
                HandleReject(found, c->hSeq);
        }
        ReceiveHeader(c);
        return;
    }
    // Units of data go only to a running receiving channel of the right kind;
    // others are read and thrown away.
    MemChannel* ch = nullptr;
    if (found && found->state == ChRunning && !Sending(found) && found->progress == PReady) {
        const bool media = kind == VTCMEM_KIND_VIDEO || kind == VTCMEM_KIND_AUDIO;
        if ((media && found->kind == VTCMEM_CHANNEL_MEDIA) ||
            (kind == VTCMEM_KIND_DATA && found->kind == VTCMEM_CHANNEL_DATA))
            ch = found;
    }
    c->current = ch;
    switch (kind) {
        case VTCMEM_KIND_VIDEO:
        case VTCMEM_KIND_AUDIO: {
            const uint32_t size =
                kind == VTCMEM_KIND_VIDEO ? VTCMEM_VIDEO_RECORD_SIZE : VTCMEM_AUDIO_RECORD_SIZE;
            if (c->hLength != size) {
                FailConnection(c, "record of the wrong size");
                return;
            }
            c->rxState = RxRecord;
            c->rxGot = 0;
            PostReceive(c, c->rxBuf, size);
            return;
        }
        case VTCMEM_KIND_DATA:
            if (ch) {
                ch->unitSeq = c->hSeq;
                ch->dataLength = c->hLength;
                DataTakeNode(ch);
            } else {
                c->discardLeft = c->hLength;
                Discard(c);
            }
            return;
        default:
            FailConnection(c, "unknown unit kind");
            return;
    }
}

void OnRecord(MemConnection* c) {
    MemChannel* ch = c->current;
    if (c->hKind == VTCMEM_KIND_VIDEO) {
        const MemVideoRecord rec = VtcMemGetVideoRecord(c->rxBuf);
        if (!ch) {
            c->discardLeft = rec.totalBytes;
            Discard(c);
            return;
        }
        ch->vrec = rec;
        ch->unitSeq = c->hSeq;
        if (rec.totalBytes == 0) {
            ReceiveHeader(c);
            return;
        }
        VideoTakeFrame(ch);
        return;
    }
    const MemAudioRecord rec = VtcMemGetAudioRecord(c->rxBuf);
    if (!ch) {
        c->discardLeft = rec.totalBytes;
        Discard(c);
        return;
    }
    ch->arec = rec;
    ch->unitSeq = c->hSeq;
    if (rec.totalBytes == 0) {
        ReceiveHeader(c);
        return;
    }
    ch->audioFirst = nullptr;
    ch->block = nullptr;
    ch->received = 0;
    AudioTakeBlock(ch);
}

MemConnection* OpenConnection(MemConnection* c) {
    return c && c->state == 1 ? c : nullptr;
}

void ResetConnection(MemConnection* c) {
    for (auto& ch : c->channels)
        if (ch.state != ChFree) ResetChannel(&ch, true);
    if (c->rxPending) Io(c, VTCMEM_IO_CANCEL, &c->rxKey, nullptr, 0, 0);
    if (c->rejectPending) Io(c, VTCMEM_IO_CANCEL, &c->rejectKey, nullptr, 0, 0);
    c->state = 0;
    c->ack = 0;
    c->io = nullptr;
    c->ioUserData = nullptr;
    c->rxWant = c->rxGot = 0;
    c->current = nullptr;
    c->reject = c->rxPending = c->rejectPending = false;
    c->rxState = RxStopped;
    c->discardLeft = 0;
    c->events.clear();
}

}  // namespace

// ---------------------------------------------------------------- module

rt::Status VTCMEM_Init(rt::IoLoop* loop, uint16_t side2Count, uint16_t side1Count, uint16_t notifyModule) {
    std::lock_guard lk(g_startLock);
    if (g_module) return rt::kAlreadyExists;
    if (!loop) return rt::kInvalidArgument;
    auto m = std::make_unique<Module>();
    m->loop = loop;
    m->notify = notifyModule;
    m->alive = std::make_shared<int>(0);
    const int total = side2Count + side1Count;
    for (int i = 0; i < total; ++i) {
        auto c = std::make_unique<MemConnection>();
        c->side = i < side2Count ? VTCMEM_SIDE_RECEIVE : VTCMEM_SIDE_SEND;
        c->rxKey.connection = c.get();
        c->rejectKey.connection = c.get();
        for (auto& ch : c->channels) {
            ch.connection = c.get();
            ch.sendKey = {MemOpKey::ChannelSend, c.get(), &ch};
            m->channels.push_back(&ch);
            ch.handle = static_cast<uint32_t>(m->channels.size());
        }
        (i < side2Count ? m->free2 : m->free1).push_back(c.get());
        m->connections.push_back(std::move(c));
    }
    g_module = std::move(m);
    return rt::kSuccess;
}

rt::Status VTCMEM_Shutdown() {
    std::lock_guard lk(g_startLock);
    if (!g_module) return rt::kAlreadyExists;
    for (auto& c : g_module->connections) {
        Lock cl(c->lock);
        if (c->state == 1) ResetConnection(c.get());
    }
    g_module.reset();
    return rt::kSuccess;
}

rt::Status VTCMEM_CreateConnection(uint16_t side, uint16_t ackMode, MemIoFn io, void* ioUserData,
                                   MemConnection** out) {
    Module* m = M();
    if (!m) return rt::kNotFound;
    if (side != VTCMEM_SIDE_SEND && side != VTCMEM_SIDE_RECEIVE) return rt::kInvalidArgument;
    MemConnection* c = nullptr;
    {
        std::lock_guard lk(m->lock);
        auto& list = side == VTCMEM_SIDE_SEND ? m->free1 : m->free2;
        if (list.empty()) return rt::kNotFound;
        c = list.front();
        list.pop_front();
    }
    Lock cl(c->lock);
    c->ack = ackMode ? 1 : 0;
    c->side = side;
    c->io = std::move(io);
    c->ioUserData = ioUserData;
    c->rxState = RxHeader;
    c->rxGot = 0;
    c->rxWant = VTCMEM_HEADER_SIZE;
    c->rxPending = true;
    const rt::Status st = Io(c, VTCMEM_IO_RECEIVE, &c->rxKey, c->rxBuf, VTCMEM_HEADER_SIZE, VTCMEM_IO_ASYNC);
    if (st != rt::kPending) {
        c->rxPending = false;
        c->rxState = RxStopped;
        c->io = nullptr;
        std::lock_guard lk(m->lock);
        (side == VTCMEM_SIDE_SEND ? m->free1 : m->free2).push_back(c);
        return rt::kInvalidOperation;
    }
    c->state = 1;
    if (out) *out = c;
    return rt::kSuccess;
}

rt::Status VTCMEM_ReleaseConnection(MemConnection* connection) {
    Module* m = M();
    if (!m || !OpenConnection(connection)) return rt::kInvalidArgument;
    MemConnection* c = connection;
    const uint16_t side = c->side;
    if (side != VTCMEM_SIDE_SEND && side != VTCMEM_SIDE_RECEIVE) return rt::kInvalidOperation;
    {
        Lock cl(c->lock);
        ResetConnection(c);
    }
    std::lock_guard lk(m->lock);
    (side == VTCMEM_SIDE_SEND ? m->free1 : m->free2).push_back(c);
    return rt::kSuccess;
}

rt::Status VTCMEM_OpenChannel(MemConnection* connection, uint16_t kind, int cacheId, int orientation,
                              uint16_t channelId, void* userData, uint32_t tag, MemEventFn callback,
                              MemChannel** out) {
    Module* m = M();
    MemConnection* c = OpenConnection(connection);
    if (!m || !c || (kind != VTCMEM_CHANNEL_MEDIA && kind != VTCMEM_CHANNEL_DATA))
        return rt::kInvalidArgument;
    Lock lk(c->lock);
    MemChannel* ch = nullptr;
    for (auto& x : c->channels)
        if (x.state == ChFree) {
            ch = &x;
            break;
        }
    if (!ch) return rt::kNoMemory;
    const int rw = c->side == VTCMEM_SIDE_SEND ? MP_READER : MP_WRITER;
    const int orient = orientation == MP_WRITER_PRIORITY ? MP_WRITER_PRIORITY : MP_READER_PRIORITY;
    int session;
    if (kind == VTCMEM_CHANNEL_MEDIA)
        session = MPM_RegisterSession(cacheId, orient, rw, ch->handle, m->notify);
    else
        session = MP_RegisterSessionByKind(cacheId, rw, orient);
    if (session <= 0) return rt::kInvalidOperation;
    ch->sessionId = session;
    ch->kind = kind;
    ch->ack = c->ack;
    ch->direction = c->side;
    ch->cacheId = cacheId;
    ch->orientation = orient;
    ch->channelId = channelId;
    ch->userData = userData;
    ch->tag = tag;
    ch->callback = std::move(callback);
    ch->seq = 0;
    ch->state = ChRunning;
    ch->progress = PIdle;
    if (out) *out = ch;
    return rt::kSuccess;
}

rt::Status VTCMEM_StartChannel(MemChannel* ch) {
    if (!ch || !M()) return rt::kInvalidArgument;
    MemConnection* c = ch->connection;
    Lock lk(c->lock);
    if (ch->state != ChRunning && ch->state != ChPaused) return rt::kInvalidOperation;
    if (ch->closeAfterSend) return rt::kInvalidOperation;
    ch->state = ChRunning;
    if (!Sending(ch)) {
        if (ch->progress == PIdle) ch->progress = PReady;
        return rt::kSuccess;
    }
    if (ch->progress != PIdle) return rt::kSuccess;  // a unit is still on its way: it carries on
    ch->progress = PReady;
    ch->audioWait = ch->videoWait = false;
    SchedulePump(ch, ch->kind == VTCMEM_CHANNEL_MEDIA ? std::chrono::microseconds(0) : kDataStartDelay);
    FireEvents(c, lk);
    return rt::kSuccess;
}

rt::Status VTCMEM_PauseChannel(MemChannel* ch) {
    if (!ch || !M()) return rt::kInvalidArgument;
    MemConnection* c = ch->connection;
    Lock lk(c->lock);
    if (ch->state != ChRunning) return rt::kInvalidOperation;
    if (Sending(ch)) {
        ch->state = ChPaused;
        // A unit on its way out is finished first (AfterUnit then idles);
        // otherwise the channel idles now.
        const uint8_t p = ch->progress;
        if (p == PReady || p == PWaitCache || p == PDataTimer) {
            ch->progress = PIdle;
            CancelTimer(ch);
        }
    }
    Event(ch, VTCMEM_EVENT_PAUSED);
    FireEvents(c, lk);
    return rt::kSuccess;
}

rt::Status VTCMEM_CloseChannel(MemChannel* ch) {
    if (!ch || !M()) return rt::kInvalidArgument;
    MemConnection* c = ch->connection;
    Lock lk(c->lock);
    if (ch->state == ChFree || ch->closeAfterSend) return rt::kInvalidOperation;
    const uint8_t p = ch->progress;
    const bool receivingInto = c->current == ch && c->rxPending && c->rxState == RxData;
    if (ch->sendPending || receivingInto) {
        // A piece of a unit is in flight into or out of the unit's memory:
        // the close waits for it, so that the memory is not reused under it
        // and the stream stays whole.
        ch->state = ChClosing;
        ch->closeAfterSend = true;
    } else if (c->current == ch && !Sending(ch) && !c->rxPending) {
        // The connection's receive was held for this channel (waiting for
        // cache room): the rest of its unit is read and thrown away. (With
        // its record still on the way, the unit is thrown away once the
        // record has come, as for any unit without a channel.)
        const uint32_t rest = p == PWaitAudioRoom ? 0 : UnitRest(ch, 0);
        CloseNow(ch, true);
        c->current = nullptr;
        c->discardLeft = rest;
        c->reject = false;
        Discard(c);
    } else {
        CloseNow(ch, true);
    }
    FireEvents(c, lk);
    return rt::kSuccess;
}

rt::Status VTCMEM_OnReceived(MemOpKey* key, long bytes) {
    if (!key || !M()) return rt::kInvalidArgument;
    MemConnection* c = key->connection;
    Lock lk(c->lock);
    if (c->state != 1) return rt::kInvalidArgument;
    c->rxPending = false;
    if (bytes <= 0) {
        FailConnection(c, "the receive ended");
        FireEvents(c, lk);
        return rt::kSuccess;
    }
    const uint32_t n = static_cast<uint32_t>(bytes);
    if (n > c->rxWant - c->rxGot) {
        Malformed(c, c->current, "more bytes than asked for");
        FireEvents(c, lk);
        return rt::kSuccess;
    }
    switch (c->rxState) {
        case RxHeader:
            c->rxGot += n;
            if (c->rxGot < VTCMEM_HEADER_SIZE)
                PostReceive(c, c->rxBuf + c->rxGot, VTCMEM_HEADER_SIZE - c->rxGot);
            else
                OnHeader(c);
            break;
        case RxRecord:
            c->rxGot += n;
            if (c->rxGot < c->rxWant)
                PostReceive(c, c->rxBuf + c->rxGot, c->rxWant - c->rxGot);
            else
                OnRecord(c);
            break;
        case RxData:
            if (c->current && c->current->closeAfterSend) {
                MemChannel* ch = c->current;
                const uint32_t rest = UnitRest(ch, n);
                CloseNow(ch, true);
                c->current = nullptr;
                c->discardLeft = rest;
                c->reject = false;
                Discard(c);
            } else if (c->current) {
                UnitBytes(c->current, n);
            } else {
                c->rxGot += n;
                c->discardLeft -= std::min(c->discardLeft, n);
                if (c->rxGot < c->rxWant)
                    PostReceive(c, c->rxBuf, c->rxWant - c->rxGot);
                else
                    Discard(c);
            }
            break;
        default:
            break;
    }
    FireEvents(c, lk);
    return rt::kSuccess;
}

rt::Status VTCMEM_OnSent(MemOpKey* key, rt::Status result) {
    if (!key || !M()) return rt::kInvalidArgument;
    MemConnection* c = key->connection;
    Lock lk(c->lock);
    if (c->state != 1) return rt::kInvalidArgument;
    if (key->type == MemOpKey::Reject) {
        c->rejectPending = false;
        if (result != rt::kSuccess)
            FailConnection(c, "reject could not be sent");
        else if (c->rxState == RxReject)
            ReceiveHeader(c);
    } else if (key->type == MemOpKey::ChannelSend && key->channel) {
        MemChannel* ch = key->channel;
        if (ch->state != ChFree && ch->sendPending) OnChannelSent(ch, result);
    } else {
        return rt::kInvalidArgument;
    }
    FireEvents(c, lk);
    return rt::kSuccess;
}

void VTCMEM_OnCacheMessage(const void* payload, uint32_t length, uint16_t messageId) {
    Module* m = M();
    if (!m || !payload || length != 4) return;
    uint32_t handle = 0;
    std::memcpy(&handle, payload, 4);
    if (handle == 0 || handle > m->channels.size()) return;
    MemChannel* ch = m->channels[handle - 1];
    MemConnection* c = ch->connection;
    Lock lk(c->lock);
    if (c->state != 1 || ch->state == ChFree || ch->kind != VTCMEM_CHANNEL_MEDIA) return;
    switch (messageId) {
        case MPM_MSG_AUDIO_BLOCKS_FREE:
            if (!Sending(ch) && ch->progress == PWaitAudioBlock) AudioTakeBlock(ch);
            break;
        case MPM_MSG_AUDIO_ROOM:
            if (!Sending(ch) && ch->progress == PWaitAudioRoom) AudioCommit(ch);
            break;
        case MPM_MSG_VIDEO_BLOCKS_FREE:
            if (!Sending(ch) && ch->progress == PWaitVideoBlock) VideoTakeBlock(ch);
            break;
        case MPM_MSG_VIDEO_ROOM:
            if (!Sending(ch) && ch->progress == PWaitFrame) VideoTakeFrame(ch);
            break;
        case MPM_MSG_AUDIO_DATA:
        case MPM_MSG_VIDEO_DATA:
            if (!Sending(ch)) break;
            (messageId == MPM_MSG_AUDIO_DATA ? ch->audioWait : ch->videoWait) = false;
            if (ch->progress == PWaitCache && ch->state == ChRunning) {
                ch->progress = PReady;
                ch->videoTurn = messageId == MPM_MSG_VIDEO_DATA;
                ch->audioLeft = kAudioBurst;
                MediaPump(ch);
            }
            break;
        default:
            break;
    }
    FireEvents(c, lk);
}

uint32_t VTCMEM_ChannelHandle(const MemChannel* channel) {
    return channel ? channel->handle : 0;
}
uint8_t VTCMEM_ChannelProgress(const MemChannel* channel) {
    return channel ? channel->progress : 0;
}
uint16_t VTCMEM_ChannelSequence(const MemChannel* channel) {
    return channel ? channel->seq : 0;
}

}  // namespace vtc
