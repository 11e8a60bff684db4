#include "session/transport/VtcServer.h"

#include <algorithm>
#include <cstring>

#include "platform/rt/Clock.h"
#include "session/transport/VtcWire.h"

namespace vtc {

VtcServerSide::VtcServerSide(rt::IoLoop& loop, uint16_t count, uint16_t consumer, PostFn post,
                             AccountCheck check, ServerTiming timing)
    : m_loop(loop),
      m_consumer(consumer),
      m_post(std::move(post)),
      m_check(std::move(check)),
      m_timing(timing) {
    const std::size_t links = 2u * count + 10u;
    for (std::size_t i = 0; i < links; ++i) {
        auto l = std::make_unique<Link>(loop);
        l->index = static_cast<uint16_t>(i);
        Link* lp = l.get();
        l->io.SetHandlers([this, lp] { OnLinkData(*lp); }, [this, lp](rt::Status) { OnLinkEnd(*lp); });
        m_links.push_back(std::move(l));
        m_freeLinks.push_back(static_cast<uint16_t>(i));
    }
    for (uint16_t i = 0; i < count; ++i) {
        auto s = std::make_unique<Session>();
        s->id = static_cast<uint16_t>(i + 1);
        m_sessions.push_back(std::move(s));
        m_freeSessions.push_back(static_cast<uint16_t>(i + 1));
    }
    // Channel numbers start at a random point, so that a number from an
    // earlier run of the listening side is unlikely to name a channel now.
    const uint16_t base = static_cast<uint16_t>(rt::RandomU32() % 5000);
    m_channels.resize(count);
    for (uint16_t i = 0; i < count; ++i) m_channels[i].memoryId = static_cast<uint16_t>(base + 1001 + i);
}

VtcServerSide::~VtcServerSide() {
    m_listener.reset();
    if (m_acceptRetry) m_loop.Cancel(m_acceptRetry);
    for (auto& s : m_sessions)
        if (s->state != VTC_SERVER_FREE) CloseSession(*s, false);
    for (auto& l : m_links) {
        if (l->firstTimer) m_loop.Cancel(l->firstTimer);
        l->firstTimer = 0;
    }
    // A link with an accept still pending keeps its socket until the loop
    // has dropped that accept; the others go now.
    m_links.clear();
}

rt::Status VtcServerSide::Listen(const std::string& address, uint16_t port) {
    m_listener = std::make_unique<rt::TcpListener>(m_loop);
    const rt::Status st = m_listener->Listen(address, port, 10);
    if (st != rt::kSuccess) {
        m_listener.reset();
        return st;
    }
    Accept();
    return rt::kSuccess;
}

uint16_t VtcServerSide::Port() const {
    return m_listener ? m_listener->Port() : 0;
}

uint8_t VtcServerSide::SessionState(uint16_t sessionId) const {
    if (sessionId == 0 || sessionId > m_sessions.size()) return VTC_SERVER_FREE;
    return m_sessions[sessionId - 1]->state;
}

// ---------------------------------------------------------------- links

VtcServerSide::Link* VtcServerSide::TakeLink() {
    if (m_freeLinks.empty()) return nullptr;
    Link* l = m_links[m_freeLinks.front()].get();
    m_freeLinks.pop_front();
    l->used = true;
    l->role = LinkRole::None;
    l->session = nullptr;
    l->highest = 0;
    l->ack = 0;
    return l;
}

void VtcServerSide::FreeLink(Link& link) {
    if (!link.used) return;
    ++link.gen;
    if (link.firstTimer) m_loop.Cancel(link.firstTimer);
    link.firstTimer = 0;
    link.io.Reset();
    link.used = false;
    link.session = nullptr;
    link.role = LinkRole::None;
    m_freeLinks.push_back(link.index);
    if (!m_accepting) Accept();  // accepting paused for want of a link record
}

void VtcServerSide::Accept() {
    if (!m_listener || m_accepting) return;
    Link* l = TakeLink();
    if (!l) return;  // resumes when a link record is freed
    m_accepting = true;
    rt::TcpSocket& sock = l->io.NewSocket();
    const uint64_t gen = l->gen;
    m_listener->Accept(sock, [this, l, gen](rt::Status st, std::size_t) {
        m_accepting = false;
        if (l->gen != gen) return;
        OnAccepted(*l, st);
    });
}

void VtcServerSide::OnAccepted(Link& link, rt::Status st) {
    if (st != rt::kSuccess) {
        FreeLink(link);  // FreeLink accepts again at once; a failing listener waits a second
        if (st != rt::kCancelled && m_listener && !m_acceptRetry) {
            m_accepting = true;  // hold accepting until the retry
            m_acceptRetry =
                m_loop.Schedule(std::chrono::seconds(1), [this, alive = std::weak_ptr<int>(m_alive)] {
                    if (alive.expired()) return;
                    m_acceptRetry = 0;
                    m_accepting = false;
                    Accept();
                });
        }
        return;
    }
    link.io.Socket()->SetNoDelay(true);
    Link* lp = &link;
    const uint64_t gen = link.gen;
    link.firstTimer =
        m_loop.Schedule(m_timing.firstPacket, [this, lp, gen, alive = std::weak_ptr<int>(m_alive)] {
            if (alive.expired() || lp->gen != gen) return;
            lp->firstTimer = 0;
            if (lp->role == LinkRole::None) FreeLink(*lp);
        });
    link.io.StartReading();
    Accept();
}

void VtcServerSide::OnLinkEnd(Link& link) {
    if (link.session) {
        Session& s = *link.session;
        CloseSession(s, s.state > VTC_SERVER_WAITING_DATA);
    } else {
        FreeLink(link);
    }
}

void VtcServerSide::OnLinkData(Link& link) {
    const uint64_t gen = link.gen;
    while (link.gen == gen && !link.io.Paused() && link.io.Size() > 0) {
        if (link.role == LinkRole::None) {
            if (!OnLogin(link)) return;
        } else if (link.role == LinkRole::Data) {
            // Media links belong to the memory-channel layer; nothing here reads them.
            link.io.Consume(link.io.Size());
            return;
        } else if (!OnControlPacket(link)) {
            return;
        }
    }
}

// ---------------------------------------------------------------- login

void VtcServerSide::Answer(Link& link, uint8_t status, uint16_t seq, const VtcConnectReply& reply,
                           bool closeAfter) {
    uint8_t packet[VTC_HEADER_SIZE + VTC_CONNECT_REPLY_SIZE];
    VtcComposeHeader(packet, VTC_CLASS_REPLY, status, seq);
    VtcComposeConnectReply(packet + VTC_HEADER_SIZE, reply);
    Link* lp = &link;
    const uint64_t gen = link.gen;
    link.io.Send(packet, sizeof packet, [this, lp, gen, closeAfter](rt::Status st) {
        if (lp->gen != gen) return;
        if (st != rt::kSuccess) {
            OnLinkEnd(*lp);
        } else if (closeAfter) {
            FreeLink(*lp);
        }
    });
    if (closeAfter) link.io.Pause(true);  // nothing more is read from a refused link
}

bool VtcServerSide::OnLogin(Link& link) {
    VtcLink& io = link.io;
    if (io.Size() < VTC_HEADER_SIZE) return false;
    const VtcPacketHeader h = VtcParseHeader(io.Data());
    if (h.cls != VTC_CLASS_REQUEST || h.code != VTC_CODE_OPEN) {
        // Not a login: no answer, and the connection is not kept waiting.
        FreeLink(link);
        return false;
    }
    Packet p;
    const int n = VtcParsePacket(io.Data(), io.Size(), VtcBody::Login, p);
    if (n < 0) {  // a login body under 6 or over 1024 bytes
        FreeLink(link);
        return false;
    }
    if (n == 0) return false;
    if (link.firstTimer) m_loop.Cancel(link.firstTimer);
    link.firstTimer = 0;
    VtcConnectRequest req;
    const bool parsed = VtcParseConnect(p.data, p.length, req) == 0;
    io.Consume(static_cast<std::size_t>(n));

    VtcConnectReply refused{};
    refused.linkType = req.linkType == VTC_LINK_DATA ? VTC_LINK_DATA : VTC_LINK_CONTROL;
    if (!parsed || req.linkType > VTC_LINK_DATA) {
        Answer(link, VTC_STATUS_REFUSED, h.seq, refused, true);
        return false;
    }
    std::string password;
    const std::string peer = io.Socket() ? io.Socket()->Remote().address : std::string();
    if (!VtcDecodeCredentials(req, password) || !m_check || !m_check(req.user, password, peer)) {
        Answer(link, VTC_STATUS_BAD_CREDENTIALS, h.seq, refused, true);
        return false;
    }

    if (req.linkType == VTC_LINK_CONTROL) {
        if (req.sessionId != 0 || m_freeSessions.empty()) {
            Answer(link, VTC_STATUS_REFUSED, h.seq, refused, true);
            return false;
        }
        Session& s = *m_sessions[m_freeSessions.front() - 1];
        m_freeSessions.pop_front();
        s.state = VTC_SERVER_WAITING_DATA;
        s.user = req.user;
        s.password = password;
        s.peer = peer;
        s.mode = req.mode == 1 ? 1 : 0;
        s.seq = 0;
        s.ctrl = &link;
        link.role = LinkRole::Control;
        link.session = &s;
        link.ack = req.ack ? 1 : 0;
        link.highest = h.seq;
        VtcConnectReply ok{VTC_LINK_CONTROL, s.id, link.ack, m_timing.keepAlive};
        Answer(link, VTC_STATUS_OK, h.seq, ok, false);
        StartWatchdog(s);
        return true;
    }

    // A data link joins the session that its control link opened, for the
    // same account.
    Session* s = nullptr;
    if (req.sessionId != 0 && req.sessionId <= m_sessions.size()) s = m_sessions[req.sessionId - 1].get();
    if (!s || s->state != VTC_SERVER_WAITING_DATA || s->data || s->user != req.user) {
        Answer(link, VTC_STATUS_REFUSED, h.seq, refused, true);
        return false;
    }
    ServerSessionOpened e{};
    e.sessionId = s->id;
    e.mode = s->mode;
    CopyField(e.user, sizeof e.user, s->user);
    CopyField(e.password, sizeof e.password, s->password);
    CopyField(e.peer, sizeof e.peer, s->peer);
    s->reported = m_post && m_post(m_consumer, VTC_EVT_SERVER_SESSION_OPENED, &e, sizeof e);
    s->data = &link;
    s->state = VTC_SERVER_OPEN;
    link.role = LinkRole::Data;
    link.session = s;
    link.ack = req.ack ? 1 : 0;
    // The memory-channel layer reads and writes the data link from now on.
    io.Pause(true);
    if (!AttachMemory(*s, link)) {
        Answer(link, VTC_STATUS_REFUSED, h.seq, refused, true);
        CloseSession(*s, true);
        return false;
    }
    StartWatchdog(*s);
    VtcConnectReply ok{VTC_LINK_DATA, s->id, link.ack, 0};
    Answer(link, VTC_STATUS_OK, h.seq, ok, false);
    return true;
}

// ---------------------------------------------------------------- sessions

template <class Fn>
void VtcServerSide::ArmSession(Session& s, rt::IoLoop::TimerId& id, std::chrono::seconds delay, Fn fn) {
    if (id) m_loop.Cancel(id);
    Session* sp = &s;
    rt::IoLoop::TimerId* idp = &id;
    const uint64_t gen = s.gen;
    id = m_loop.Schedule(delay, [sp, idp, gen, fn, alive = std::weak_ptr<int>(m_alive)] {
        if (alive.expired() || sp->gen != gen) return;
        *idp = 0;
        fn(*sp);
    });
}

void VtcServerSide::StartWatchdog(Session& s) {
    ArmSession(s, s.watchdog, m_timing.watchdog, [this](Session& x) { CloseSession(x, true); });
}

void VtcServerSide::CloseSession(Session& s, bool notify) {
    if (s.state == VTC_SERVER_FREE) return;
    ++s.gen;
    for (auto* t : {&s.watchdog, &s.cmdRetry}) {
        if (*t) m_loop.Cancel(*t);
        *t = 0;
    }
    ReleaseMemory(s);
    // Channels opened on this session go back to the registered ones, so
    // that the consumer's registration outlives the session.
    for (auto& c : m_channels)
        if (c.used && c.session == &s) ReturnChannelRecord(c);
    for (auto& t : s.transfers) t = Transfer{};
    Link* ctrl = s.ctrl;
    Link* data = s.data;
    s.ctrl = s.data = nullptr;
    if (ctrl) FreeLink(*ctrl);
    if (data) FreeLink(*data);
    s.cmdBusy = s.cmdDelivered = false;
    for (auto& r : s.replies) r = SendRecord{};
    for (auto& r : s.notes) r = SendRecord{};
    s.user.clear();
    s.password.clear();
    s.peer.clear();
    s.state = VTC_SERVER_FREE;
    m_freeSessions.push_back(s.id);
    // The consumer hears of a close only for a session it heard opened.
    const bool reported = s.reported;
    s.reported = false;
    if (notify && reported && m_post) {
        ServerSessionClosed e{s.id};
        m_post(m_consumer, VTC_EVT_SERVER_SESSION_CLOSED, &e, sizeof e);
    }
}

bool VtcServerSide::OnControlPacket(Link& link) {
    Session& s = *link.session;
    VtcLink& io = link.io;
    if (io.Size() < VTC_HEADER_SIZE) return false;
    const VtcPacketHeader h = VtcParseHeader(io.Data());
    const VtcBody body = VtcServerBody(h);
    Packet p;
    const int n = VtcParsePacket(io.Data(), io.Size(), body, p);
    if (n < 0) {
        // A packet that may not come here: the session cannot be trusted to
        // stay in step.
        CloseSession(s, true);
        return false;
    }
    if (n == 0) return false;
    const bool command = h.cls == VTC_CLASS_REQUEST && (h.code == VTC_CODE_CMD || h.code == VTC_CODE_CMD_ALT);
    if (command && s.cmdBusy) {
        io.Pause(true);  // resumes when the command record is free
        return false;
    }
    const bool raises =
        h.cls == VTC_CLASS_REQUEST || h.cls == VTC_CLASS_REPLY_ACK || h.cls == VTC_CLASS_CHANNEL_REQUEST;
    const bool fresh = SeqAfter(h.seq, link.highest);
    if (raises && fresh) link.highest = h.seq;

    if (h.cls == VTC_CLASS_REQUEST) {
        if (h.code == VTC_CODE_KEEPALIVE) {
            io.Consume(n);
            uint8_t r[VTC_HEADER_SIZE];
            VtcComposeHeader(r, VTC_CLASS_REPLY, VTC_STATUS_OK, h.seq);
            io.Send(r, sizeof r);
            StartWatchdog(s);
            return true;
        }
        if (h.code == VTC_CODE_CLOSE) {
            io.Consume(n);
            s.state = VTC_SERVER_CLOSING;
            uint8_t r[VTC_HEADER_SIZE];
            VtcComposeHeader(r, VTC_CLASS_REPLY, VTC_STATUS_OK, h.seq);
            Session* sp = &s;
            const uint64_t gen = s.gen;
            io.Send(r, sizeof r, [this, sp, gen](rt::Status) {
                if (sp->gen == gen) CloseSession(*sp, true);
            });
            io.Pause(true);
            return false;
        }
        // a command
        if (!fresh) {  // a repetition: already delivered once
            io.Consume(n);
            return true;
        }
        s.cmdBusy = true;
        s.cmdDelivered = false;
        s.cmdAlt = h.code == VTC_CODE_CMD_ALT;
        s.cmdSeq = h.seq;
        s.cmdLength = p.length;
        std::memcpy(s.cmdData, p.data, p.length);
        io.Consume(n);
        DeliverCommand(s);
        return true;
    }
    io.Consume(n);
    switch (h.cls) {
        case VTC_CLASS_REPLY_ACK:
        case VTC_CLASS_NOTIFY_ACK: {
            SendRecord* first = h.cls == VTC_CLASS_REPLY_ACK ? s.replies : s.notes;
            const int count = h.cls == VTC_CLASS_REPLY_ACK ? kReplyRecords : kNotifyRecords;
            for (SendRecord* r = first; r != first + count; ++r)
                if (r->busy && r->seq == h.seq) {
                    r->busy = false;
                    break;
                }
            break;
        }
        case VTC_CLASS_CHANNEL_REQUEST:
            OnChannelRequest(s, h.code, h.seq, p.value);
            break;
        case VTC_CLASS_TRANSFER_ANSWER:
            OnTransferAnswer(s, h.code, h.seq, p.value);
            break;
        default:
            break;
    }
    return true;
}

void VtcServerSide::DeliverCommand(Session& s) {
    ServerCommand e{};
    e.replyKey = (uint32_t(s.cmdSeq) << 16) | s.id;
    e.sessionId = s.id;
    e.length = s.cmdLength;
    std::memcpy(e.data, s.cmdData, s.cmdLength);
    const bool taken =
        !m_post ||
        m_post(m_consumer, s.cmdAlt ? VTC_EVT_SERVER_COMMAND_ALT : VTC_EVT_SERVER_COMMAND, &e, sizeof e);
    if (!taken) {
        ArmSession(s, s.cmdRetry, m_timing.retry, [this](Session& x) { DeliverCommand(x); });
        return;
    }
    s.cmdDelivered = true;
    Link& ctrl = *s.ctrl;
    if (!ctrl.ack) {
        FreeCommand(s);
        return;
    }
    uint8_t r[VTC_HEADER_SIZE];
    VtcComposeHeader(r, VTC_CLASS_REQUEST_ACK, 0, s.cmdSeq);
    Session* sp = &s;
    const uint64_t gen = s.gen;
    ctrl.io.Send(r, sizeof r, [this, sp, gen](rt::Status st) {
        if (sp->gen != gen) return;
        if (st != rt::kSuccess) {
            CloseSession(*sp, true);
            return;
        }
        FreeCommand(*sp);
    });
}

void VtcServerSide::FreeCommand(Session& s) {
    s.cmdBusy = false;
    if (!s.ctrl || !s.ctrl->io.Paused() || s.state != VTC_SERVER_OPEN) return;
    Link* lp = s.ctrl;
    const uint64_t gen = lp->gen;
    // A command that waited for the record is read on the next turn of the loop.
    m_loop.Post([this, lp, gen, alive = std::weak_ptr<int>(m_alive)] {
        if (alive.expired() || lp->gen != gen) return;
        lp->io.Pause(false);
        OnLinkData(*lp);
        if (lp->gen == gen) lp->io.StartReading();
    });
}

// ---------------------------------------------------------------- consumer requests

void VtcServerSide::SendSessionError(uint32_t code, uint32_t value) {
    StatusPair e{code, value};
    if (m_post) m_post(m_consumer, VTC_EVT_SESSION_ERROR, &e, sizeof e);
}

template <std::size_t N>
bool VtcServerSide::SendFromRecord(Session& s, SendRecord (&records)[N], const uint8_t* packet, std::size_t n,
                                   uint16_t seq) {
    SendRecord* r =
        std::find_if(std::begin(records), std::end(records), [](const SendRecord& x) { return !x.busy; });
    if (r == std::end(records)) return false;
    r->busy = true;
    r->seq = seq;
    Session* sp = &s;
    const uint64_t gen = s.gen;
    s.ctrl->io.Send(packet, n, [this, sp, gen, r](rt::Status st) {
        if (sp->gen != gen) return;
        if (st != rt::kSuccess) {
            CloseSession(*sp, true);
            return;
        }
        if (!sp->ctrl->ack) r->busy = false;
    });
    return true;
}

void VtcServerSide::ServerReply(const ServerReplyRequest& request) {
    const uint16_t id = static_cast<uint16_t>(request.replyKey & 0xFFFF);
    const uint16_t seq = static_cast<uint16_t>(request.replyKey >> 16);
    if (id == 0 || id > m_sessions.size()) return;
    Session& s = *m_sessions[id - 1];
    if (s.state != VTC_SERVER_OPEN) return;
    uint8_t packet[VTC_MAX_DATA_PACKET];
    const std::size_t n = VtcComposeData(packet, VTC_CLASS_REPLY, VTC_STATUS_OK, seq, request.data,
                                         std::min<std::size_t>(request.length, VTC_MAX_DATA));
    // More replies than a client can be waiting for: the consumer hears that
    // this one was not taken and may offer it again.
    if (!SendFromRecord(s, s.replies, packet, n, seq))
        SendSessionError(VTC_SE_NO_REPLY_RECORD, request.replyKey);
}

bool VtcServerSide::ServerNotify(const ServerNotifyRequest& request) {
    const uint16_t id = request.sessionId;
    if (id == 0 || id > m_sessions.size() || m_sessions[id - 1]->state == VTC_SERVER_FREE) {
        SendSessionError(VTC_SE_UNKNOWN_SESSION, request.value);
        return false;
    }
    Session& s = *m_sessions[id - 1];
    if (s.state != VTC_SERVER_OPEN) return false;
    uint8_t packet[VTC_MAX_DATA_PACKET];
    const std::size_t n = VtcComposeData(packet, VTC_CLASS_NOTIFY, 0, s.seq, request.data,
                                         std::min<std::size_t>(request.length, VTC_MAX_DATA));
    if (!SendFromRecord(s, s.notes, packet, n, s.seq)) {
        SendSessionError(VTC_SE_NO_NOTIFY_RECORD, request.value);
        return false;
    }
    ++s.seq;
    return true;
}

}  // namespace vtc
