// The memory-channel layer: the module state, a connection's I/O and a channel's reset.
#include "session/transport/VTCMEM_Internal.h"

#include <algorithm>
#include <cstring>

#include "core/LOG.h"
#include "core/MCT.h"
#include "core/MP.h"
#include "core/MPM_Frame.h"
#include "platform/rt/Clock.h"
#include "session/transport/VtcWire.h"

namespace vtc::memch {

using namespace std::chrono_literals;

std::mutex& StartLock() {
    static std::mutex lock;
    return lock;
}
std::unique_ptr<Module>& ModuleState() {
    static std::unique_ptr<Module> module;
    return module;
}
Module* M() {
    return ModuleState().get();
}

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

// Receives up to `want` more bytes of the current piece, after the `rxGot`
// already there: `rxWant` is the whole piece, so a piece that TCP hands
// over in several reads is checked against what is still missing.
void PostReceive(MemConnection* c, void* buffer, uint32_t want) {
    c->rxWant = c->rxGot + want;
    c->rxRooms.clear();
    c->rxRooms.push_back({static_cast<uint8_t*>(buffer), want});
    AwaitRooms(c);
}

// The rooms of the next piece are set: bytes already staged go in first
// (on a later turn of the loop, unless the stage is being handed over now,
// so that no caller sees its piece filled under it); with the stage empty
// the socket is read.
void AwaitRooms(MemConnection* c) {
    c->rxAsked = 0;
    for (const MemIoPiece& r : c->rxRooms) c->rxAsked += r.length;
    c->rxArmed = true;
    if (c->pumping) return;
    if (c->stageEnd > c->stageAt) {
        Module* m = M();
        if (c->pumpPosted || !m || !m->loop) return;
        c->pumpPosted = true;
        const uint64_t gen = c->rxGen;
        m->loop->Post([c, gen, alive = std::weak_ptr<int>(m->alive)] {
            if (alive.expired()) return;
            Lock lk(c->lock);
            if (c->rxGen != gen) return;
            c->pumpPosted = false;
            if (c->state != 1) return;
            PumpStage(c);
            FireEvents(c, lk);
        });
        return;
    }
    if (StartRead(c) != rt::kPending) FailConnection(c, "receive could not be posted");
}

// Reads into the awaited rooms and the (empty) stage behind them. With
// `now`, bytes that have arrived are read within the call: kSuccess and
// `*now` the bytes (0 when the read was posted).
rt::Status StartRead(MemConnection* c, uint32_t* now) {
    if (!c->io || c->rxRooms.empty()) return rt::kInvalidOperation;
    c->stageAt = c->stageEnd = 0;
    c->ioRooms = c->rxRooms;
    c->stageAsked = c->unitBytes >= kBigUnitBytes ? kUnitHeadBytes : kStageBytes;
    c->ioRooms.push_back({c->stage, c->stageAsked});
    uint32_t len = c->rxAsked + c->stageAsked;
    c->rxPending = true;
    const MemIoArgs a{&c->rxKey,
                      c->ioRooms.front().data,
                      &len,
                      VTCMEM_IO_ASYNC | (now ? VTCMEM_IO_NOW : 0u),
                      c->ioRooms.data(),
                      static_cast<uint32_t>(c->ioRooms.size())};
    const rt::Status st = c->io(VTCMEM_IO_RECEIVE, c->ioUserData, a);
    if (now && st == rt::kSuccess && len > 0) {
        c->rxPending = false;
        *now = len;
        return rt::kSuccess;
    }
    if (st == rt::kPending || st == rt::kSuccess) return rt::kPending;
    c->rxPending = false;
    return st;
}

bool TakeRead(MemConnection* c, uint32_t n) {
    // The bytes fill the awaited rooms first; the rest went into the stage.
    if (n > c->rxAsked + c->stageAsked || !c->rxArmed) {
        Malformed(c, c->current, "more bytes than asked for");
        return false;
    }
    const uint32_t piece = std::min(n, c->rxAsked);
    c->stageAt = 0;
    c->stageEnd = n - piece;
    c->rxArmed = false;
    c->pumping = true;
    DeliverBytes(c, piece);
    return true;
}

// Hands staged bytes to the awaited pieces until the stage is empty or no
// piece waits; then reads the socket for a piece still waiting. What has
// arrived already is read and handed over at once, up to kReadsNow reads
// (a unit or more each), rather than a read and a turn of the loop per unit.
// A read at once that brought less than it had room for emptied the socket:
// the next read is posted straight away, since one at once would find
// nothing and the posted read tries the socket itself before it waits (one
// system call where there were two).
void PumpStage(MemConnection* c) {
    bool drained = false;
    for (uint32_t readsNow = 0;;) {
        c->pumping = true;
        while (c->rxArmed && c->stageEnd > c->stageAt && c->state == 1 && c->rxState != RxStopped) {
            const uint32_t avail = c->stageEnd - c->stageAt;
            uint32_t n = 0;
            for (const MemIoPiece& r : c->rxRooms) {
                const uint32_t k = std::min(r.length, avail - n);
                std::memcpy(r.data, c->stage + c->stageAt + n, k);
                n += k;
                if (n == avail) break;
            }
            c->stageAt += n;
            c->rxArmed = false;
            DeliverBytes(c, n);
        }
        c->pumping = false;
        if (c->stageAt == c->stageEnd) c->stageAt = c->stageEnd = 0;
        if (!c->rxArmed || c->stageEnd != 0 || c->state != 1 || c->rxState == RxStopped || c->rxPending)
            return;
        uint32_t got = 0;
        const rt::Status st = StartRead(c, readsNow < kReadsNow && !drained ? &got : nullptr);
        if (st != rt::kPending && st != rt::kSuccess) {
            FailConnection(c, "receive could not be posted");
            return;
        }
        if (got == 0) return;  // the completion goes on
        drained = got < c->rxAsked + c->stageAsked;
        ++readsNow;
        if (!TakeRead(c, got)) return;
    }
}

void ReceiveHeader(MemConnection* c) {
    c->rxState = RxHeader;
    c->rxGot = 0;
    c->current = nullptr;
    c->reject = false;
    PostReceive(c, c->rxBuf, VTCMEM_HEADER_SIZE);
}

// Sends the unit whose header and record fill the first `head` bytes of the
// send area, then the bytes of its blocks from `first` on (at most
// `maxBlocks` of them, 0 for all), as one gathered write: a frame of many
// blocks costs one write, not one per block. Without acknowledgements the
// unit joins the batch instead (its sequence counted now, progress back to
// ready) and leaves with the units after it (FlushBatch).
rt::Status ChannelSendUnit(MemChannel* ch, uint32_t head, MediaBlock* first, uint32_t maxBlocks) {
    const bool batch = !ch->ack && head <= kUnitHeadBytes;
    if (batch && ch->batchUnits >= kBatchUnits) return rt::kInvalidOperation;  // flushed before: never
    if (!batch || ch->batchUnits == 0) {
        ch->pieces.clear();
        ch->batchBytes = 0;
    }
    const uint8_t* headBytes = ch->sendBuf;
    if (batch) {
        std::memcpy(ch->batchHeads[ch->batchUnits], ch->sendBuf, head);
        headBytes = ch->batchHeads[ch->batchUnits];
    }
    ch->pieces.push_back({const_cast<uint8_t*>(headBytes), head});
    // The blocks' bytes go in as runs of blocks that lie back to back (a
    // frame's blocks mostly make one): a block that starts where the run
    // ends only moves its end, and a run is added once it ends.
    uint32_t total = head;
    uint8_t* runStart = nullptr;
    uint8_t* runEnd = nullptr;
    auto addRun = [&] {
        for (uint8_t* at = runStart; at < runEnd;) {
            const uint32_t length = static_cast<uint32_t>(std::min<std::size_t>(runEnd - at, UINT32_MAX));
            AppendPiece(ch->pieces, at, length);
            total += length;
            at += length;
        }
    };
    const uint32_t most = maxBlocks ? maxBlocks : UINT32_MAX;
    uint32_t counted = 0;
    for (MediaBlock* b = first; b && most > counted; b = mpm_Following(b), ++counted) {
        uint8_t* const start = b->dataStart;
        if (start == runEnd && start) {
            runEnd += b->used;
            continue;
        }
        if (b->used == 0 || !start) continue;
        addRun();
        runStart = start;
        runEnd = start + b->used;
    }
    addRun();
    ch->batchBytes += total;
    if (batch) {
        ch->batchFrames[ch->batchUnits] = ch->frame;
        ch->batchAudio[ch->batchUnits] = ch->frame ? nullptr : ch->audioFirst;
        ch->frame = nullptr;
        ch->audioFirst = nullptr;
        ++ch->batchUnits;
        ++ch->seq;
        ch->progress = PReady;
        return rt::kPending;
    }
    // With acknowledgements the unit then waits for its answer: a send the
    // link takes whole at once goes straight to that wait.
    MemConnection* c = ch->connection;
    if (!c->io) return rt::kInvalidOperation;
    ch->sendPending = true;
    uint32_t len = ch->batchBytes;
    const MemIoArgs a{&ch->sendKey,
                      ch->pieces.front().data,
                      &len,
                      ch->ack ? VTCMEM_IO_NOW : 0u,
                      ch->pieces.data(),
                      static_cast<uint32_t>(ch->pieces.size())};
    const rt::Status st = c->io(VTCMEM_IO_SEND, c->ioUserData, a);
    if (st == rt::kSuccess && ch->ack) {
        ch->sendPending = false;
        UnitSent(ch);
        return rt::kPending;
    }
    if (st == rt::kPending || st == rt::kSuccess) return rt::kPending;
    ch->sendPending = false;
    return st;
}

bool BatchFull(const MemChannel* ch) {
    return ch->batchUnits >= kBatchUnits || ch->batchBytes >= kBatchBytes ||
           ch->pieces.size() >= kBatchPieces;
}

// Sends the gathered units in one write; true when they went at once: the
// units are given back and the channel may go on (see AfterUnit).
bool FlushBatch(MemChannel* ch) {
    if (ch->batchUnits == 0 || ch->sendPending) return false;
    MemConnection* c = ch->connection;
    ch->progress = PVideoHeader;
    ch->sendPending = true;
    uint32_t len = ch->batchBytes;
    const MemIoArgs a{&ch->sendKey,  ch->pieces.front().data, &len,
                      VTCMEM_IO_NOW, ch->pieces.data(),       static_cast<uint32_t>(ch->pieces.size())};
    const rt::Status st = c->io ? c->io(VTCMEM_IO_SEND, c->ioUserData, a) : rt::kInvalidOperation;
    if (st == rt::kSuccess) {
        ch->sendPending = false;
        DropUnit(ch);
        return AfterUnit(ch);
    }
    if (st != rt::kPending) SendFailed(ch);
    return false;
}

rt::Status ChannelSend(MemChannel* ch, const void* data, uint32_t length) {
    ch->sendPending = true;
    const rt::Status st =
        Io(ch->connection, VTCMEM_IO_SEND, &ch->sendKey, const_cast<void*>(data), length, 0);
    if (st == rt::kPending || st == rt::kSuccess) return rt::kPending;
    ch->sendPending = false;
    return st;
}

// ---------------------------------------------------------------- channel reset

void CancelTimer(MemChannel* ch) {
    if (ch->timer && M() && M()->loop) M()->loop->Cancel(ch->timer);
    ch->timer = 0;
}

// Gives back whatever unit the channel holds.
void DropUnit(MemChannel* ch) {
    const int s = ch->sessionId;
    if (ch->kind == VTCMEM_CHANNEL_MEDIA) {
        for (uint32_t i = 0; i < ch->batchUnits; ++i) {
            if (ch->batchFrames[i]) MPM_RetVideoFrame(s, ch->batchFrames[i]);
            if (ch->batchAudio[i]) MPM_RetAudioBuffer(s, ch->batchAudio[i]);
            ch->batchFrames[i] = nullptr;
            ch->batchAudio[i] = nullptr;
        }
        ch->batchUnits = 0;
        ch->batchBytes = 0;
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

}  // namespace vtc::memch
