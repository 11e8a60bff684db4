// The listening side's channels and block transfers: channel records that
// the consumer registers and a client opens by number (class 7), carried on
// the session's data link by the memory-channel layer; blocks announced to a
// client (class 9) and sent whole once it accepts (classes 10 and 11).
#include <cstring>

#include "session/transport/VtcServer.h"
#include "session/transport/VtcWire.h"

namespace vtc {

// ---------------------------------------------------------------- the memory connection

bool VtcServerSide::AttachMemory(Session& s, Link& link) {
    if (link.io.Size() > 0) return false;  // nothing may follow the login before a channel opens
    Session* sp = &s;
    const uint64_t gen = s.gen;
    s.memIo = std::make_unique<MemSocketIo>(m_loop, link.io.Socket(), [this, sp, gen] {
        if (sp->gen == gen) CloseSession(*sp, true);
    });
    const uint16_t side = s.mode == 1 ? VTCMEM_SIDE_RECEIVE : VTCMEM_SIDE_SEND;
    const rt::Status st = VTCMEM_CreateConnection(side, link.ack, s.memIo->Fn(), sp, &s.mem);
    if (st == rt::kSuccess) return true;
    s.mem = nullptr;
    s.memIo.reset();
    // Without the memory-channel layer in this process the session carries
    // commands only; a channel open is then refused with status 1, and what
    // arrives on the data link is read and dropped.
    if (st != rt::kNotFound) return false;
    link.io.Pause(false);
    return true;
}

void VtcServerSide::ReleaseMemory(Session& s) {
    if (s.mem) VTCMEM_ReleaseConnection(s.mem);
    s.mem = nullptr;
    if (s.memIo) s.memIo->Detach();
    s.memIo.reset();
}

// ---------------------------------------------------------------- channel records

VtcServerSide::Channel* VtcServerSide::FindChannelRecord(uint16_t memoryId) {
    for (auto& c : m_channels)
        if (c.used && c.memoryId == memoryId) return &c;
    return nullptr;
}

void VtcServerSide::FreeChannelRecord(Channel& c) {
    const uint16_t id = c.memoryId;
    const uint64_t gen = c.gen + 1;
    c = Channel{};
    c.memoryId = id;
    c.gen = gen;
}

void VtcServerSide::ReturnChannelRecord(Channel& c) {
    Channel kept = c;
    FreeChannelRecord(c);
    c.used = true;
    c.CacheID = kept.CacheID;
    c.kind = kept.kind;
    c.parameter = kept.parameter;
    c.userValue = kept.userValue;
    c.listSelector = kept.listSelector;
}

void VtcServerSide::ServerAddChannel(const ServerAddChannelRequest& request) {
    ServerChannelAdded e{VTC_CH_IN_USE, request.userValue, 0, 0, request.listSelector};
    for (auto& c : m_channels) {
        if (c.used) continue;
        c.used = true;
        c.m = ServerChannelMachine{};
        c.CacheID = request.CacheID;
        c.kind = request.kind;
        c.parameter = request.parameter;
        c.userValue = request.userValue;
        c.listSelector = request.listSelector;
        c.session = nullptr;
        e.status = VTC_OK;
        e.memoryId = c.memoryId;
        break;
    }
    if (m_post) m_post(m_consumer, VTC_EVT_SERVER_CHANNEL_ADDED, &e, sizeof e);
}

void VtcServerSide::ChannelReply(Session& s, uint8_t status, uint16_t seq) {
    if (!s.ctrl) return;
    uint8_t r[VTC_HEADER_SIZE];
    VtcComposeChannelReply(r, status, seq);
    s.ctrl->io.Send(r, sizeof r);
}

void VtcServerSide::OnChannelRequest(Session& s, uint8_t op, uint16_t seq, uint16_t memoryId) {
    Channel* cp = FindChannelRecord(memoryId);
    if (!cp || (cp->session && cp->session != &s)) {
        ChannelReply(s, VTC_STATUS_UNKNOWN_CHANNEL, seq);
        return;
    }
    Channel& c = *cp;
    switch (static_cast<ChannelOp>(op)) {
        case ChannelOp::Open: {     // open
            if (c.session) return;  // already open on this session: no answer
            MemChannel* mem = nullptr;
            const uint64_t gen = c.gen;
            Channel* ptr = &c;
            MemEventFn cb = [this, ptr, gen](MemChannel*, void*, int event) {
                if (ptr->gen == gen) OnServerMemoryEvent(*ptr, event);
            };
            if (!s.mem || VTCMEM_OpenChannel(s.mem, c.kind, c.CacheID, static_cast<int>(c.parameter),
                                             c.memoryId, &s, c.userValue, cb, &mem) != rt::kSuccess) {
                ChannelReply(s, VTC_STATUS_CHANNEL_FAILED, seq);
                ServerChannelClosed e{0, c.userValue};
                if (m_post) m_post(m_consumer, VTC_EVT_SERVER_CHANNEL_CLOSED, &e, sizeof e);
                FreeChannelRecord(c);
                return;
            }
            c.mem = mem;
            c.session = &s;
            RunChannel(c, c.m.Opened(seq));
            return;
        }
        case ChannelOp::Start:
        case ChannelOp::Stop:
        case ChannelOp::Close:
            RunChannel(c, c.m.OnRequest(static_cast<ChannelOp>(op), seq));
            return;
        default:
            return;
    }
}

// Class 8: the channel is gone at this end.
void VtcServerSide::SendChannelClosed(Channel& c) {
    Session* s = c.session;
    if (!s || !s->ctrl) return;
    uint8_t r[8];
    s->ctrl->io.Send(r, VtcComposeChannelClosed(r, s->seq++, c.memoryId));
}

void VtcServerSide::RunChannel(Channel& c, const ChannelActions& actions) {
    for (const ChannelAction& a : actions) {
        switch (a.kind) {
            case ChannelAction::Reply:
                if (c.session) ChannelReply(*c.session, static_cast<uint8_t>(a.status), a.seq);
                break;
            case ChannelAction::SendClosed:
                SendChannelClosed(c);
                break;
            case ChannelAction::ChannelClosed: {
                ServerChannelClosed e{0, c.userValue};
                if (m_post) m_post(m_consumer, VTC_EVT_SERVER_CHANNEL_CLOSED, &e, sizeof e);
                break;
            }
            case ChannelAction::CloseResult: {
                ServerCloseResult e{VTC_OK, c.userValue, c.closeValue};
                if (m_post) m_post(m_consumer, VTC_EVT_SERVER_CLOSE_RESULT, &e, sizeof e);
                break;
            }
            case ChannelAction::StartMemory:
                VTCMEM_StartChannel(c.mem);
                break;
            case ChannelAction::PauseMemory:
                VTCMEM_PauseChannel(c.mem);
                break;
            case ChannelAction::CloseMemory:
                // Without a memory channel, or with one already closing on
                // its own, the close is taken as done now.
                if (!c.mem || VTCMEM_CloseChannel(c.mem) != rt::kSuccess)
                    OnServerMemoryEvent(c, VTCMEM_EVENT_CLOSED);
                return;  // its close event may have freed the record
            case ChannelAction::Free:
                FreeChannelRecord(c);
                return;
            default:
                break;
        }
    }
}

void VtcServerSide::OnServerMemoryEvent(Channel& c, int event) {
    if (event == VTCMEM_EVENT_PAUSED) {
        RunChannel(c, c.m.OnMemory(MemoryEvent::Paused));
    } else if (event == VTCMEM_EVENT_CLOSED) {
        c.mem = nullptr;
        RunChannel(c, c.m.OnMemory(MemoryEvent::Closed));
    } else if (event < 0) {
        RunChannel(c, c.m.OnMemory(MemoryEvent::Error, event == VTCMEM_EVENT_REJECTED));
    }
}

void VtcServerSide::ServerCloseChannel(const ServerCloseChannelRequest& request) {
    Channel* cp = FindChannelRecord(request.memoryId);
    if (!cp) {
        ServerCloseResult e{1, 0, request.value};
        if (m_post) m_post(m_consumer, VTC_EVT_SERVER_CLOSE_RESULT, &e, sizeof e);
        return;
    }
    Channel& c = *cp;
    if (!c.session) {
        ServerCloseResult e{VTC_OK, c.userValue, request.value};
        FreeChannelRecord(c);
        if (m_post) m_post(m_consumer, VTC_EVT_SERVER_CLOSE_RESULT, &e, sizeof e);
        return;
    }
    c.closeValue = request.value;
    RunChannel(c, c.m.ConsumerClose());
}

// ---------------------------------------------------------------- block transfers

void VtcServerSide::AnnounceResult(uint32_t status, uint32_t userValue) {
    ServerAnnounceResult e{status, userValue};
    if (m_post) m_post(m_consumer, VTC_EVT_SERVER_ANNOUNCE_RESULT, &e, sizeof e);
}

void VtcServerSide::ServerAnnounce(const ServerAnnounceRequest& request) {
    Session* s = request.sessionId && request.sessionId <= m_sessions.size()
                     ? m_sessions[request.sessionId - 1].get()
                     : nullptr;
    if (!s || s->state != VTC_SERVER_OPEN || !s->ctrl)
        return AnnounceResult(VTC_ANNOUNCE_NOT_OPEN, request.userValue);
    Transfer* t = nullptr;
    for (auto& x : s->transfers)
        if (!x.used) {
            t = &x;
            break;
        }
    if (!t) return AnnounceResult(VTC_ANNOUNCE_NO_RECORD, request.userValue);
    t->used = true;
    t->block = reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(request.block));
    t->total = request.total;
    t->userValue = request.userValue;
    t->announceSeq = s->seq++;
    uint8_t r[16];
    s->ctrl->io.Send(r, VtcComposeAnnounce(r, t->announceSeq, request.tag, request.total));
}

void VtcServerSide::OnTransferAnswer(Session& s, uint8_t refuse, uint16_t seq, uint16_t id) {
    Transfer* t = nullptr;
    for (auto& x : s.transfers)
        if (x.used && x.announceSeq == seq) t = &x;
    if (!t) return;
    if (refuse) {
        const uint32_t value = t->userValue;
        *t = Transfer{};
        AnnounceResult(VTC_ANNOUNCE_REFUSED, value);
        return;
    }
    uint8_t h[8];
    s.ctrl->io.Send(h, VtcComposeTransferData(h, s.seq++, id));
    Session* sp = &s;
    const uint64_t gen = s.gen;
    Transfer* tp = t;
    s.ctrl->io.Send(t->block, t->total, [this, sp, tp, gen](rt::Status) {
        if (sp->gen != gen || !tp->used) return;
        const uint32_t value = tp->userValue;
        *tp = Transfer{};
        AnnounceResult(VTC_ANNOUNCE_SENT, value);
    });
}

}  // namespace vtc
