// The client side's media channel and block transfers: one channel per
// session, carried on the data link by the memory-channel layer and steered
// by class 7 requests on the control link; blocks announced by the server
// (class 9), accepted or refused (class 10) and read whole (class 11).
#include <cstring>

#include "session/transport/VtcClient.h"
#include "session/transport/VtcWire.h"

namespace vtc {

namespace {

constexpr uint32_t kChannelTag = 1u << 16;

uint32_t ChannelHandle(uint16_t hostId) {
    return kChannelTag | hostId;
}
uint32_t TransferHandle(uint16_t hostId, int index) {
    return (uint32_t(hostId) << 16) | uint32_t(index + 1);
}

}  // namespace

ChannelState VtcClientSide::ChannelStateOf(uint16_t hostId) const {
    return hostId < m_sessions.size() && m_sessions[hostId] ? m_sessions[hostId]->channel.m.state
                                                            : ChannelState::Idle;
}

// ---------------------------------------------------------------- the memory connection

bool VtcClientSide::AttachMemory(VtcClientSession& s) {
    if (s.data.io.Size() > 0) return false;  // nothing may come before a channel is open
    rt::TcpSocket* sock = s.data.io.Socket();
    VtcClientSession* sp = &s;
    const uint64_t gen = s.gen;
    s.memIo = std::make_unique<MemSocketIo>(m_loop, sock, [this, sp, gen] {
        // A malformed unit or a broken data link ends the session.
        if (sp->gen != gen || sp->state == VTC_SESSION_FREE) return;
        Fail(*sp);
    });
    const uint16_t side = s.mode == 1 ? VTCMEM_SIDE_SEND : VTCMEM_SIDE_RECEIVE;
    const rt::Status st = VTCMEM_CreateConnection(side, s.data.ack, s.memIo->Fn(), &s, &s.mem);
    if (st == rt::kSuccess) return true;
    s.mem = nullptr;
    s.memIo.reset();
    // Without the memory-channel layer (not started in this process) the
    // session carries commands only; LinkMemory then answers 25, and what
    // arrives on the data link is read and dropped as before.
    if (st != rt::kNotFound) return false;
    s.data.io.Pause(false);
    return true;
}

void VtcClientSide::ReleaseMemory(VtcClientSession& s) {
    if (s.mem) VTCMEM_ReleaseConnection(s.mem);
    s.mem = nullptr;
    if (s.memIo) s.memIo->Detach();
    s.memIo.reset();
}

// ---------------------------------------------------------------- channel requests

VtcClientSession* VtcClientSide::FindChannel(uint16_t from, uint32_t handle, uint16_t event, bool& reported) {
    reported = false;
    VtcClientSession* s = (handle >> 16) == 1 ? Find(static_cast<uint16_t>(handle & 0xFFFF)) : nullptr;
    if (!s || s->channel.m.state == ChannelState::Idle) {
        StatusPair e{VTC_CH_BAD_HANDLE, 0};
        Post(from, event, &e, sizeof e);
        reported = true;
        return nullptr;
    }
    if (s->state != VTC_SESSION_OPEN) {
        ChannelEvent(*s, event, VTC_CH_NOT_OPEN);
        reported = true;
        return nullptr;
    }
    return s;
}

void VtcClientSide::ChannelEvent(VtcClientSession& s, uint16_t id, uint32_t status) {
    StatusPair e{status, s.channel.userData};
    Post(s.opener, id, &e, sizeof e);
}

void VtcClientSide::SendChannelRequest(VtcClientSession& s, ChannelOp op, uint16_t* seq) {
    uint8_t packet[8];
    const uint16_t q = s.ctrl.seq++;
    if (seq) *seq = q;
    const std::size_t n = VtcComposeChannelRequest(packet, static_cast<uint8_t>(op), q, s.channel.memoryId);
    VtcClientSession* sp = &s;
    const uint64_t gen = s.gen;
    s.ctrl.io.Send(packet, n, [this, sp, gen](rt::Status st) {
        if (sp->gen != gen || st == rt::kSuccess) return;
        Event2(*sp, VTC_EVT_SESSION_ERROR, VTC_SE_WRITE_FAILED, sp->RHostUD);
        CloseSession(*sp);
    });
}

void VtcClientSide::RunChannel(VtcClientSession& s, const ChannelActions& actions) {
    Channel& c = s.channel;
    for (const ChannelAction& a : actions) {
        switch (a.kind) {
            case ChannelAction::SendRequest:
                SendChannelRequest(s, a.op, a.op == ChannelOp::Open ? &c.m.openSeq : &c.m.reqSeq);
                break;
            case ChannelAction::Answer:
                if (a.event == VTC_EVT_LINK_MEMORY_RESPONSE) {
                    LinkMemoryResponse r{a.status, c.userData,
                                         a.status == VTC_OK ? ChannelHandle(s.hostId) : 0};
                    Post(s.opener, VTC_EVT_LINK_MEMORY_RESPONSE, &r, sizeof r);
                } else {
                    ChannelEvent(s, a.event, a.status);
                }
                break;
            case ChannelAction::SessionError:
                Event2(s, VTC_EVT_SESSION_ERROR, a.status, s.RHostUD);
                break;
            case ChannelAction::StartMemory:
                VTCMEM_StartChannel(c.mem);
                break;
            case ChannelAction::PauseMemory:
                VTCMEM_PauseChannel(c.mem);
                break;
            case ChannelAction::CloseMemory:
                // Without a memory channel there is no close to wait for;
                // a memory channel already closing on its own frees the
                // record with its close event.
                if (!c.mem)
                    FreeChannel(s);
                else
                    VTCMEM_CloseChannel(c.mem);
                return;  // its close event may have freed the record
            case ChannelAction::Free:
                FreeChannel(s);
                return;
            default:
                break;
        }
    }
}

void VtcClientSide::LinkMemory(uint16_t from, const LinkMemoryRequest& request) {
    VtcClientSession* sp = Find(request.hostId);
    if (!sp) {
        LinkMemoryResponse r{VTC_CH_UNKNOWN_HOST, request.userData, 0};
        Post(from, VTC_EVT_LINK_MEMORY_RESPONSE, &r, sizeof r);
        return;
    }
    VtcClientSession& s = *sp;
    auto answer = [&](uint32_t status) {
        LinkMemoryResponse r{status, request.userData, 0};
        Post(s.opener, VTC_EVT_LINK_MEMORY_RESPONSE, &r, sizeof r);
    };
    if (s.state != VTC_SESSION_OPEN) return answer(VTC_CH_NOT_OPEN);
    Channel& c = s.channel;
    if (c.m.state != ChannelState::Idle) return answer(VTC_CH_IN_USE);
    c.m = ClientChannelMachine{};
    c.memoryId = request.memoryId;
    c.userData = request.userData;
    MemChannel* mem = nullptr;
    const uint64_t gen = c.gen;
    MemEventFn cb = [this, sp, gen](MemChannel*, void*, int event) {
        if (sp->channel.gen == gen) OnMemoryEvent(*sp, event);
    };
    if (!s.mem ||
        VTCMEM_OpenChannel(s.mem, request.kind, request.CacheID, static_cast<int>(request.parameter),
                           request.memoryId, sp, s.hostId, cb, &mem) != rt::kSuccess)
        return answer(VTC_CH_NO_MEMORY_CHANNEL);
    c.mem = mem;
    RunChannel(s, c.m.Opened());
}

void VtcClientSide::TransferMemory(uint16_t from, uint32_t handle) {
    bool reported = false;
    VtcClientSession* sp = FindChannel(from, handle, VTC_EVT_TRANSFER_MEMORY_RESPONSE, reported);
    if (sp) RunChannel(*sp, sp->channel.m.Start());
}

void VtcClientSide::StopTransfer(uint16_t from, uint32_t handle) {
    bool reported = false;
    VtcClientSession* sp = FindChannel(from, handle, VTC_EVT_STOP_TRANSFER_RESPONSE, reported);
    if (sp) RunChannel(*sp, sp->channel.m.Stop());
}

void VtcClientSide::DestroyMemory(uint16_t from, uint32_t handle) {
    bool reported = false;
    VtcClientSession* sp = FindChannel(from, handle, VTC_EVT_DESTROY_MEMORY_RESPONSE, reported);
    if (sp) RunChannel(*sp, sp->channel.m.Destroy());
}

void VtcClientSide::FreeChannel(VtcClientSession& s) {
    const uint64_t gen = s.channel.gen + 1;
    s.channel = Channel{};
    s.channel.gen = gen;
}

// ---------------------------------------------------------------- answers and events

void VtcClientSide::OnChannelReply(VtcClientSession& s, uint8_t status, uint16_t seq) {
    RunChannel(s, s.channel.m.OnReply(status, seq));
}

void VtcClientSide::OnMemoryEvent(VtcClientSession& s, int event) {
    Channel& c = s.channel;
    if (event == VTCMEM_EVENT_PAUSED) {
        RunChannel(s, c.m.OnMemory(MemoryEvent::Paused));
    } else if (event == VTCMEM_EVENT_CLOSED) {
        c.mem = nullptr;
        RunChannel(s, c.m.OnMemory(MemoryEvent::Closed));
    } else if (event < 0) {
        RunChannel(s, c.m.OnMemory(MemoryEvent::Error, event));
    }
}

void VtcClientSide::OnChannelClosedByServer(VtcClientSession& s, uint16_t memoryId) {
    if (s.channel.memoryId != memoryId) return;
    RunChannel(s, s.channel.m.OnServerClosed());
}

// ---------------------------------------------------------------- block transfers

bool VtcClientSide::OnAnnounce(VtcClientSession& s, uint16_t seq, uint16_t tag, uint32_t total) {
    int index = -1;
    for (int i = 0; i < kTransfers; ++i)
        if (!s.transfers[i].used) {
            index = i;
            break;
        }
    if (index < 0) {
        s.waiting = WaitReason::TransferRecord;
        s.ctrl.io.Pause(true);
        return false;
    }
    Transfer& t = s.transfers[index];
    t = Transfer{};
    t.used = true;
    t.id = static_cast<uint16_t>(s.transferBase + 100 + index);
    t.announceSeq = seq;
    t.total = total;
    TransferAnnounce e{total, s.RHostUD, tag, 0, TransferHandle(s.hostId, index)};
    Post(s.opener, VTC_EVT_TRANSFER_ANNOUNCE, &e, sizeof e);
    return true;
}

void VtcClientSide::TransferDone(VtcClientSession& s, uint32_t status, uint32_t value) {
    StatusPair e{status, value};
    Post(s.opener, VTC_EVT_TRANSFER_DONE, &e, sizeof e);
}

void VtcClientSide::TransferAnswer(uint16_t from, const vtc::TransferAnswer& answer) {
    VtcClientSession* sp = Find(static_cast<uint16_t>(answer.handle >> 16));
    const uint32_t index = (answer.handle & 0xFFFF) - 1;
    if (!sp || sp->state != VTC_SESSION_OPEN || index >= kTransfers || !sp->transfers[index].used ||
        sp->transfers[index].answered) {
        StatusPair e{VTC_TRANSFER_FAILED, answer.value};
        Post(from, VTC_EVT_TRANSFER_DONE, &e, sizeof e);
        return;
    }
    VtcClientSession& s = *sp;
    Transfer& t = s.transfers[index];
    t.answered = true;
    t.value = answer.value;
    t.refuse = answer.refuse != 0;
    if (!t.refuse) {
        if (answer.destination == 0 || answer.capacity < t.total) {
            // The block would not fit where the opener wants it: refused
            // before a byte is written, and the opener hears so.
            t.refuse = true;
            TransferDone(s, VTC_TRANSFER_FAILED, t.value);
        } else {
            t.destination = reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(answer.destination));
        }
    }
    uint8_t packet[8];
    const std::size_t n = VtcComposeTransferAnswer(packet, t.refuse ? 1 : 0, t.announceSeq, t.id);
    Transfer* tp = &t;
    const uint64_t gen = s.gen;
    s.ctrl.io.Send(packet, n, [this, sp, tp, gen](rt::Status st) {
        if (sp->gen != gen) return;
        if (st != rt::kSuccess) {
            if (!tp->refuse) TransferDone(*sp, VTC_TRANSFER_FAILED, tp->value);
            Event2(*sp, VTC_EVT_SESSION_ERROR, VTC_SE_WRITE_FAILED, sp->RHostUD);
            CloseSession(*sp);
            return;
        }
        if (tp->refuse) FreeTransfer(*sp, *tp);
    });
}

bool VtcClientSide::OnTransferData(VtcClientSession& s, uint16_t id) {
    for (auto& t : s.transfers) {
        if (!t.used || !t.answered || t.refuse || t.id != id) continue;
        s.incoming = &t;
        s.incomingLeft = t.total;
        return true;
    }
    return false;
}

// Copies what has arrived of the current block into the opener's buffer.
void VtcClientSide::ReadIncoming(VtcClientSession& s) {
    Transfer& t = *s.incoming;
    VtcLink& io = s.ctrl.io;
    const std::size_t n = std::min<std::size_t>(io.Size(), s.incomingLeft);
    if (n) {
        std::memcpy(t.destination + (t.total - s.incomingLeft), io.Data(), n);
        io.Consume(n);
        s.incomingLeft -= static_cast<uint32_t>(n);
    }
    if (s.incomingLeft > 0) return;
    s.incoming = nullptr;
    const uint32_t value = t.value;
    FreeTransfer(s, t);
    TransferDone(s, VTC_TRANSFER_DONE_OK, value);
}

void VtcClientSide::FreeTransfer(VtcClientSession& s, Transfer& t) {
    t = Transfer{};
    Resume(s);
}

}  // namespace vtc
