/*
 * Holds the memory channels' outward calls: module start and stop, the taking and giving back of
 * connections, channel control, and the entry points for completions and cache messages. Calls on
 * an open connection work under its lock and change a channel's state and progress, or the
 * connection's receive state. Received bytes go from VTCMEM_OnReceived through TakeRead to
 * DeliverBytes, which asks for the rest of a piece or passes a whole one on; PumpStage then goes
 * on with what was read ahead. Events gather under the lock and are fired by FireEvents with it
 * released. The module must be started first, then a connection created, then channels opened on
 * it.
 */
#include "session/transport/VTCMEM.h"

#include <algorithm>
#include <cstring>

#include "core/LOG.h"
#include "core/MCT.h"
#include "core/MP.h"
#include "core/MPM_Frame.h"
#include "platform/rt/Clock.h"
#include "session/transport/VTCMEM_Internal.h"
#include "session/transport/VtcWire.h"

namespace vtc {

using namespace memch;

// ---------------------------------------------------------------- module

rt::Status VTCMEM_Init(rt::IoLoop* loop, uint16_t side2Count, uint16_t side1Count, uint16_t notifyModule) {
    std::lock_guard lk(StartLock());
    if (ModuleState()) return rt::kAlreadyExists;
    if (!loop) return rt::kInvalidArgument;
    auto m = std::make_unique<Module>();
    m->loop = loop;
    m->notify = notifyModule;
    // Work posted to the loop keeps only a weak reference to this token. It goes away with the
    // module, so a task that runs after the shutdown finds it expired and leaves the freed
    // connection alone.
    m->alive = std::make_shared<int>(0);
    const int total = side2Count + side1Count;
    // The records are made as connections are first taken (TakeConnection):
    // a transport started for hundreds of sessions costs nothing until they
    // connect.
    m->connections.resize(static_cast<std::size_t>(total));
    m->channels = std::vector<std::atomic<MemChannel*>>(static_cast<std::size_t>(total) * 2);
    // The two sides share one table in separate ranges. With side2Count 3 and side1Count 2,
    // receiving connections use indexes 0 to 2, sending ones 3 and 4, and there are 10 channel
    // slots.
    m->side2 = {0, side2Count, {}};
    m->side1 = {side2Count, static_cast<uint16_t>(total), {}};
    ModuleState() = std::move(m);
    return rt::kSuccess;
}

rt::Status VTCMEM_Shutdown() {
    std::lock_guard lk(StartLock());
    if (!ModuleState()) return rt::kAlreadyExists;
    for (auto& c : ModuleState()->connections) {
        if (!c) continue;
        Lock cl(c->lock);
        // Open connections are reset while the module still exists, because resetting a channel
        // reaches the loop through M() to cancel its timer.
        if (c->state == 1) ResetConnection(c.get());
    }
    // This frees every connection and channel record. The other calls read the module pointer
    // without the start lock, so they must have ended before this point.
    ModuleState().reset();
    return rt::kSuccess;
}

namespace {

// A free connection of one side: the one given back longest ago, else one
// never used (in table order), so that records (and their read stages) are
// made only as far as connections are open at once, not once per reconnect.
// Under the module's lock.
MemConnection* TakeConnection(Module* m, uint16_t side) {
    FreeConnections& free = side == VTCMEM_SIDE_SEND ? m->side1 : m->side2;
    if (!free.returned.empty()) {
        MemConnection* c = free.returned.front();
        free.returned.pop_front();
        return c;
    }
    if (free.fresh < free.end) {
        const std::size_t i = free.fresh++;
        // Not value-initialised: that would write every page of the stage.
        auto c = std::make_unique_for_overwrite<MemConnection>();
        c->side = side;
        // The keys and channels point back into the record by address, so the record must never
        // move. It is held by pointer and, once used, is given back for reuse rather than
        // destroyed before the shutdown.
        c->rxKey.connection = c.get();
        c->rejectKey.connection = c.get();
        for (std::size_t k = 0; k < std::size(c->channels); ++k) {
            MemChannel& ch = c->channels[k];
            ch.connection = c.get();
            ch.sendKey = {MemOpKey::ChannelSend, c.get(), &ch};
            // Handles are slot numbers plus one, which keeps 0 free to mean none. The second
            // channel (k = 1) of connection 3 has slot 3 * 2 + 1 = 7 and handle 8. A channel's
            // reset keeps its handle, so the slot is filled only once.
            const std::size_t slot = i * std::size(c->channels) + k;
            ch.handle = static_cast<uint32_t>(slot + 1);
            // Pairs with the acquire load in VTCMEM_OnCacheMessage, which takes no module lock:
            // whoever finds the pointer also sees the channel's connection and handle set.
            m->channels[slot].store(&ch, std::memory_order_release);
        }
        m->connections[i] = std::move(c);
        return m->connections[i].get();
    }
    return nullptr;
}

// Appends at the end, so that the record that has rested longest is taken first. The caller holds
// the module's lock and gives a connection back once per taking, or two users would share one
// record.
void GiveBack(Module* m, uint16_t side, MemConnection* c) {
    (side == VTCMEM_SIDE_SEND ? m->side1 : m->side2).returned.push_back(c);
}

}  // namespace

rt::Status VTCMEM_CreateConnection(uint16_t side, uint16_t ackMode, MemIoFn io, void* ioUserData,
                                   MemConnection** out) {
    Module* m = M();
    if (!m) return rt::kNotFound;
    if (side != VTCMEM_SIDE_SEND && side != VTCMEM_SIDE_RECEIVE) return rt::kInvalidArgument;
    MemConnection* c = nullptr;
    {
        std::lock_guard lk(m->lock);
        c = TakeConnection(m, side);
        if (!c) return rt::kNotFound;
    }
    // Held until the state is 1: a completion of the first read that arrives on another thread
    // waits for this lock and then finds the connection open.
    Lock cl(c->lock);
    c->ack = ackMode ? 1 : 0;
    c->side = side;
    c->io = std::move(io);
    c->ioUserData = ioUserData;
    // The first header read is set up by hand rather than through ReceiveHeader, which would
    // report a failure to the transport as a broken link. Here the caller gets it as the result.
    c->rxState = RxHeader;
    c->rxGot = 0;
    c->rxWant = VTCMEM_HEADER_SIZE;
    c->rxRooms.assign(1, {c->rxBuf, VTCMEM_HEADER_SIZE});
    c->rxAsked = VTCMEM_HEADER_SIZE;
    c->rxArmed = true;
    const rt::Status st = StartRead(c);
    // Called without `now`, StartRead turns a plain success into kPending, so any other status
    // means that no read was posted and no completion will come.
    if (st != rt::kPending) {
        c->rxArmed = false;
        c->rxState = RxStopped;
        c->io = nullptr;
        // The module's lock is taken inside the connection's here, so no code may take a
        // connection's lock while it holds the module's.
        std::lock_guard lk(m->lock);
        GiveBack(m, side, c);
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
    // The record is listed as free only after its reset is complete, so that the next taker cannot
    // get one still in use.
    std::lock_guard lk(m->lock);
    GiveBack(m, side, c);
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
    // A media session is registered with the channel's handle, which the cache's messages bring
    // back to VTCMEM_OnCacheMessage. A data session has no such handle, and that function passes
    // data channels over.
    if (kind == VTCMEM_CHANNEL_MEDIA)
        session = MPM_RegisterSession(cacheId, orient, rw, ch->handle, m->notify);
    else
        session = MP_RegisterSessionByKind(cacheId, rw, orient);
    if (session <= 0) return rt::kInvalidOperation;
    // Without acknowledgements a sending media channel gathers the units
    // that are ready into one write, holding them until it is done.
    if (kind == VTCMEM_CHANNEL_MEDIA && rw == MP_READER && !c->ack &&
        MPM_SetReaderHolds(session, kBatchUnits) != 0) {
        // The channel record does not know the session yet, so no later reset would unregister it.
        // The record is still untouched and stays free.
        MPM_UnregisterSession(session);
        return rt::kInvalidOperation;
    }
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
    // Running does not yet set a sender going: its progress stays idle until VTCMEM_StartChannel.
    ch->state = ChRunning;
    // A receiving channel takes units from the moment it is open: its peer
    // may start sending before the start request has reached this end, and
    // a unit thrown away unanswered would stall an acknowledging sender.
    ch->progress = c->side == VTCMEM_SIDE_RECEIVE ? PReady : PIdle;
    if (out) *out = ch;
    return rt::kSuccess;
}

rt::Status VTCMEM_StartChannel(MemChannel* ch) {
    if (!ch || !M()) return rt::kInvalidArgument;
    MemConnection* c = ch->connection;
    Lock lk(c->lock);
    if (ch->state != ChRunning && ch->state != ChPaused) return rt::kInvalidOperation;
    // A close that waits for a piece in flight cannot be undone by a start.
    if (ch->closeAfterSend) return rt::kInvalidOperation;
    ch->state = ChRunning;
    if (!Sending(ch)) {
        if (ch->progress == PIdle) ch->progress = PReady;
        return rt::kSuccess;
    }
    if (ch->progress != PIdle) return rt::kSuccess;  // a unit is still on its way: it carries on
    ch->progress = PReady;
    // Cleared as the matching cache messages would clear them, so that the channel does not start
    // out as if it were still waiting for data.
    ch->audioWait = ch->videoWait = false;
    SchedulePump(ch, ch->kind == VTCMEM_CHANNEL_MEDIA ? std::chrono::microseconds(0) : kDataStartDelay);
    // Comes last because it lets go of the lock while the callbacks run: afterwards the channel
    // may already have been changed by another call.
    FireEvents(c, lk);
    return rt::kSuccess;
}

rt::Status VTCMEM_PauseChannel(MemChannel* ch) {
    if (!ch || !M()) return rt::kInvalidArgument;
    MemConnection* c = ch->connection;
    Lock lk(c->lock);
    if (ch->state != ChRunning) return rt::kInvalidOperation;
    // Only a sender stops. A receiver keeps its state and progress and goes on taking units, so it
    // can be paused again, while a second pause of a sender is refused.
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
    // Reported at once, even when the sender's current unit is still on its way out.
    Event(ch, VTCMEM_EVENT_PAUSED);
    FireEvents(c, lk);
    return rt::kSuccess;
}

rt::Status VTCMEM_CloseChannel(MemChannel* ch) {
    if (!ch || !M()) return rt::kInvalidArgument;
    MemConnection* c = ch->connection;
    Lock lk(c->lock);
    // A second close is refused while the first one waits, so the close is reported once.
    if (ch->state == ChFree || ch->closeAfterSend) return rt::kInvalidOperation;
    const uint8_t p = ch->progress;
    // In this state a pending read writes straight into the unit's cache memory, so the channel
    // cannot give that memory back yet.
    const bool receivingInto = c->current == ch && c->rxPending && c->rxState == RxData;
    if (ch->sendPending || receivingInto) {
        // A piece of a unit is in flight into or out of the unit's memory:
        // the close waits for it, so that the memory is not reused under it
        // and the stream stays whole.
        ch->state = ChClosing;
        // For a receiver, DeliverBytes carries out the close when the piece arrives.
        ch->closeAfterSend = true;
    } else if (c->current == ch && !Sending(ch) && !c->rxPending) {
        // The connection's receive was held for this channel (waiting for
        // cache room): the rest of its unit is read and thrown away. (With
        // its record still on the way, the unit is thrown away once the
        // record has come, as for any unit without a channel.)
        const uint32_t rest = p == PWaitAudioRoom ? 0 : UnitRest(ch, 0);
        // Empties the channel record, which is why the rest was counted before it. A channel
        // waiting for audio room already has all its bytes, so its rest is 0.
        CloseNow(ch, true);
        c->current = nullptr;
        c->discardLeft = rest;
        // The unit did have a channel when it came, so the peer is not told that the channel id is
        // unknown.
        c->reject = false;
        Discard(c);
    } else {
        // No piece is in flight for the channel, so it is reset on the spot and any unit it holds
        // goes back to the cache.
        CloseNow(ch, true);
    }
    FireEvents(c, lk);
    return rt::kSuccess;
}

rt::Status VTCMEM_OnReceived(MemOpKey* key, long bytes) {
    if (!key || !M()) return rt::kInvalidArgument;
    MemConnection* c = key->connection;
    Lock lk(c->lock);
    // A completion that arrives after the connection was released is turned away here.
    if (c->state != 1) return rt::kInvalidArgument;
    c->rxPending = false;
    if (bytes <= 0) {
        FailConnection(c, "the receive ended");
        FireEvents(c, lk);
        return rt::kSuccess;
    }
    // If a 12-byte header is awaited and 100 bytes come, TakeRead delivers 12 and leaves 88 in the
    // stage for PumpStage. It also leaves `pumping` set, which keeps new rooms from starting a
    // read of their own until PumpStage clears it.
    if (TakeRead(c, static_cast<uint32_t>(bytes))) PumpStage(c);
    FireEvents(c, lk);
    return rt::kSuccess;
}

// `n` bytes of the awaited piece arrived.
void memch::DeliverBytes(MemConnection* c, uint32_t n) {
    if (n > c->rxWant - c->rxGot) {
        Malformed(c, c->current, "more bytes than asked for");
        return;
    }
    switch (c->rxState) {
        case RxHeader:
            // If 5 of the 12 bytes come, the other 7 are asked for behind them, and PostReceive
            // sets rxWant to 5 + 7 = 12 again. The check above then allows at most 7 more.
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
            // Ends a close that waited for this piece. The unit is not committed, even if these
            // bytes complete it; what is still to come is thrown away, so that the next read
            // starts at a header.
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
                // These bytes belong to no channel, so each read may overwrite the last at the
                // start of the buffer. With 200 wanted and 150 here, discardLeft falls from 200 to
                // 50 and 50 more are asked for.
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
        // A reset clears sendPending, so a completion for a send that the reset gave up is
        // ignored.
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
    // Checked before the handle less one is used as an index. A slot within the table is still
    // null if its connection was never made.
    if (handle == 0 || handle > m->channels.size()) return;
    MemChannel* ch = m->channels[handle - 1].load(std::memory_order_acquire);
    if (!ch) return;
    MemConnection* c = ch->connection;
    Lock lk(c->lock);
    // A handle names a slot, not one opening of it, so a message may be left over from an earlier
    // channel. The state is therefore checked under the lock, and each case acts only if the
    // channel waits for just that message.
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
            // The wait flag is cleared even for a busy or paused channel, but only a running one
            // that waits for the cache is pumped from here.
            if (ch->progress == PWaitCache && ch->state == ChRunning) {
                ch->progress = PReady;
                // The turn goes to the medium that the message names, and the audio burst is
                // counted afresh.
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
