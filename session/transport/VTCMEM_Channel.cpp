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

// Sends the unit whose header and record fill the first `head` bytes of the
// send area, then the bytes of its blocks from `first` on (at most
// `maxBlocks` of them, 0 for all), as one gathered write: a frame of many
// blocks costs one write, not one per block.
rt::Status ChannelSendUnit(MemChannel* ch, uint32_t head, MediaBlock* first, uint32_t maxBlocks) {
    ch->pieces.clear();
    ch->pieces.push_back({ch->sendBuf, head});
    uint32_t total = head;
    uint32_t counted = 0;
    for (MediaBlock* b = first; b && (maxBlocks == 0 || counted < maxBlocks); b = b->next, ++counted) {
        if (b->used == 0 || !b->dataStart) continue;
        ch->pieces.push_back({b->dataStart, b->used});
        total += b->used;
    }
    MemConnection* c = ch->connection;
    if (!c->io) return rt::kInvalidOperation;
    ch->sendPending = true;
    uint32_t len = total;
    const MemIoArgs a{
        &ch->sendKey, ch->sendBuf, &len, 0, ch->pieces.data(), static_cast<uint32_t>(ch->pieces.size())};
    const rt::Status st = c->io(VTCMEM_IO_SEND, c->ioUserData, a);
    if (st == rt::kPending || st == rt::kSuccess) return rt::kPending;
    ch->sendPending = false;
    return st;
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
