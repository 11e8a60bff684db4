#include "session/transport/VtcClient.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstring>

#include "platform/rt/Clock.h"
#include "session/transport/VtcWire.h"

namespace vtc {

namespace {

bool IsDottedText(const std::string& host) {
    return std::all_of(host.begin(), host.end(), [](char c) { return (c >= '0' && c <= '9') || c == '.'; });
}

bool ValidIPv4(const std::string& text) {
    in_addr a{};
    return inet_pton(AF_INET, text.c_str(), &a) == 1;
}

}  // namespace

VtcClientSide::VtcClientSide(rt::IoLoop& loop, uint16_t count, PostFn post, Resolver resolver,
                             ClientTiming timing)
    : m_loop(loop), m_post(std::move(post)), m_resolver(std::move(resolver)), m_timing(timing) {
    m_sessions.resize(count);  // each made when first taken (TakeSession)
}

VtcClientSide::~VtcClientSide() {
    for (auto& s : m_sessions)
        if (s && s->state != VTC_SESSION_FREE) CloseSession(*s);
}

VtcClientSession* VtcClientSide::TakeSession() {
    if (m_fresh < m_sessions.size()) {
        const uint16_t i = m_fresh++;
        auto s = std::make_unique<VtcClientSession>(m_loop);
        s->hostId = i;
        s->transferBase = static_cast<uint16_t>(rt::RandomU32() % 1000);
        s->ctrl.type = VTC_LINK_CONTROL;
        s->data.type = VTC_LINK_DATA;
        VtcClientSession* sp = s.get();
        for (LinkState* link : {&sp->ctrl, &sp->data}) {
            link->io.SetHandlers([this, sp, link] { OnLinkData(*sp, *link); },
                                 [this, sp](rt::Status) { Fail(*sp); });
        }
        m_sessions[i] = std::move(s);
        return sp;
    }
    if (m_free.empty()) return nullptr;
    VtcClientSession* s = m_sessions[m_free.front()].get();
    m_free.pop_front();
    return s;
}

uint8_t VtcClientSide::State(uint16_t hostId) const {
    return hostId < m_sessions.size() && m_sessions[hostId] ? m_sessions[hostId]->state
                                                            : uint8_t(VTC_SESSION_FREE);
}

VtcClientSession* VtcClientSide::Find(uint16_t hostId) {
    if (hostId >= m_sessions.size()) return nullptr;
    VtcClientSession* s = m_sessions[hostId].get();
    return s && s->state != VTC_SESSION_FREE ? s : nullptr;
}

void VtcClientSide::Post(uint16_t to, uint16_t id, const void* payload, uint32_t length) {
    if (m_post) m_post(to, id, payload, length);
}

void VtcClientSide::SendConnectResponse(VtcClientSession& s, uint32_t status) {
    ConnectResponse r{};
    r.status = status;
    r.RHostUD = s.RHostUD;
    if (status == VTC_OK) {
        r.hostId = s.hostId;
        r.ctrlAck = s.ctrl.ack;
        r.dataAck = s.data.ack;
    }
    Post(s.opener, VTC_EVT_CONNECT_RESPONSE, &r, sizeof r);
}

void VtcClientSide::Event2(VtcClientSession& s, uint16_t id, uint32_t a, uint32_t b) {
    StatusPair p{a, b};
    Post(s.opener, id, &p, sizeof p);
}

template <class Fn>
void VtcClientSide::Arm(VtcClientSession& s, rt::IoLoop::TimerId& id, std::chrono::seconds delay, Fn fn) {
    Disarm(id);
    VtcClientSession* sp = &s;
    rt::IoLoop::TimerId* idp = &id;
    const uint64_t gen = s.gen;
    id = m_loop.Schedule(delay, [sp, idp, gen, fn, alive = std::weak_ptr<int>(m_alive)] {
        if (alive.expired() || sp->gen != gen) return;
        *idp = 0;
        fn(*sp);
    });
}

void VtcClientSide::Disarm(rt::IoLoop::TimerId& id) {
    if (id) m_loop.Cancel(id);
    id = 0;
}

// ---------------------------------------------------------------- closing

void VtcClientSide::CloseSession(VtcClientSession& s) {
    if (s.state == VTC_SESSION_FREE) return;
    ++s.gen;
    for (auto* t : {&s.openTimer, &s.kaTimer, &s.notifyTimer, &s.replyTimer, &s.closeTimer}) Disarm(*t);
    for (auto& t : s.trackers) {
        Disarm(t.timer);
        t = Tracker{};
    }
    if (s.query && m_resolver.cancel) m_resolver.cancel(s.query, s.queryToken);
    s.query = nullptr;
    // The memory channels let go of the data link before its socket goes;
    // the channel and the transfers end without events.
    ReleaseMemory(s);
    const uint64_t channelGen = s.channel.gen + 1;
    s.channel = Channel{};
    s.channel.gen = channelGen;
    for (auto& t : s.transfers) t = Transfer{};
    s.incoming = nullptr;
    s.incomingLeft = 0;
    for (LinkState* link : {&s.ctrl, &s.data}) {
        link->io.Reset();
        link->seq = link->outSeq = 0;
        link->outCode = 0;
        link->ack = 0;
        link->loggedIn = false;
    }
    for (auto& r : s.notes) r.used = r.ackPending = false;
    s.reply.used = s.reply.ackPending = false;
    s.expiredCount = s.expiredNext = 0;
    s.waiting = WaitReason::None;
    s.sessionId = 0;
    s.serverStatus = 0;
    s.kaInterval = s.kaCountdown = 0;
    s.openStep = 0;
    s.hostName.clear();
    s.address.clear();
    s.state = VTC_SESSION_FREE;
    m_free.push_back(s.hostId);
}

void VtcClientSide::Fail(VtcClientSession& s) {
    switch (s.state) {
        case VTC_SESSION_OPEN:
            Event2(s, VTC_EVT_SESSION_ERROR, VTC_SE_LOST, s.RHostUD);
            break;
        case VTC_SESSION_OPENING:
            SendConnectResponse(s, VTC_ERR_LOGIN_LINK);
            break;
        case VTC_SESSION_CLOSING:
            Event2(s, VTC_EVT_DISCONNECT_RESPONSE, VTC_OK, s.RHostUD);
            break;
        default:
            break;
    }
    CloseSession(s);
}

// ---------------------------------------------------------------- opening

void VtcClientSide::RequestConnect(uint16_t from, const vtc::RequestConnect& request) {
    const std::string host = FieldText(request.host, sizeof request.host);
    const std::string user = FieldText(request.user, sizeof request.user);
    const std::string password = FieldText(request.password, sizeof request.password);
    if (host.size() > VTC_MAX_HOST_TEXT || user.size() > VTC_MAX_CREDENTIAL_TEXT ||
        password.size() > VTC_MAX_CREDENTIAL_TEXT) {
        // The fields of a session cannot hold them: refuse before anything starts.
        ConnectResponse r{};
        r.status = VTC_ERR_FIELD_TOO_LONG;
        r.RHostUD = request.RHostUD;
        Post(from, VTC_EVT_CONNECT_RESPONSE, &r, sizeof r);
        return;
    }
    VtcClientSession* taken = TakeSession();
    if (!taken) {
        ConnectResponse r{};
        r.status = VTC_ERR_NO_SESSION;
        r.RHostUD = request.RHostUD;
        Post(from, VTC_EVT_CONNECT_RESPONSE, &r, sizeof r);
        return;
    }
    VtcClientSession& s = *taken;
    s.state = VTC_SESSION_OPENING;
    s.openStep = 0;
    s.opener = from;
    s.RHostUD = request.RHostUD;
    s.mode = request.mode == 1 ? 1 : 0;
    s.sessionId = 0;
    s.serverStatus = 0;
    s.user = user;
    s.password = password;
    s.ctrl.ack = request.ctrlAck ? 1 : 0;
    s.data.ack = request.dataAck ? 1 : 0;
    s.port = request.port;

    if (!IsDottedText(host)) {
        s.state = VTC_SESSION_RESOLVING;
        s.hostName = host;
        VtcClientSession* sp = &s;
        const uint64_t gen = s.gen;
        auto alive = std::weak_ptr<int>(m_alive);
        Resolver::Done done = [this, sp, gen, alive](int status, const std::string& address) {
            // Any thread: continue on the poll thread.
            m_loop.Post([this, sp, gen, alive, status, address] {
                if (alive.expired() || sp->gen != gen) return;
                sp->query = nullptr;
                OnResolved(*sp, status, address);
            });
        };
        void* query = nullptr;
        uintptr_t token = 0;
        if (!m_resolver.start || m_resolver.start(host, std::move(done), &query, &token) != 0) {
            SendConnectResponse(s, VTC_ERR_LOGIN_REPLY);
            CloseSession(s);
            return;
        }
        if (sp->gen == gen && s.state == VTC_SESSION_RESOLVING) {
            s.query = query;
            s.queryToken = token;
        }
        return;
    }
    if (!ValidIPv4(host)) {
        SendConnectResponse(s, VTC_ERR_ADDRESS);
        CloseSession(s);
        return;
    }
    s.address = host;
    OpenLink(s, s.ctrl);
    Arm(s, s.openTimer, m_timing.open, [this](VtcClientSession& x) {
        SendConnectResponse(x, VTC_ERR_CONNECT);
        CloseSession(x);
    });
}

void VtcClientSide::OnResolved(VtcClientSession& s, int status, const std::string& address) {
    if (s.state != VTC_SESSION_RESOLVING) return;
    if (status != 0 || !ValidIPv4(address)) {
        SendConnectResponse(s, VTC_ERR_ADDRESS);
        CloseSession(s);
        return;
    }
    s.address = address;
    s.state = VTC_SESSION_OPENING;
    OpenLink(s, s.ctrl);
    Arm(s, s.openTimer, m_timing.open, [this](VtcClientSession& x) {
        SendConnectResponse(x, VTC_ERR_CONNECT);
        CloseSession(x);
    });
}

void VtcClientSide::OpenLink(VtcClientSession& s, LinkState& link) {
    rt::TcpSocket& sock = link.io.NewSocket();
    VtcClientSession* sp = &s;
    LinkState* lp = &link;
    const uint64_t gen = s.gen;
    const uint64_t linkGen = link.io.Generation();
    sock.Connect({s.address, s.port}, [this, sp, lp, gen, linkGen](rt::Status st, std::size_t) {
        if (sp->gen != gen || lp->io.Generation() != linkGen) return;
        OnConnected(*sp, *lp, st);
    });
}

void VtcClientSide::OnConnected(VtcClientSession& s, LinkState& link, rt::Status st) {
    if (st != rt::kSuccess) {
        if (!link.loggedIn) {
            SendConnectResponse(s, VTC_ERR_CONNECT);
            CloseSession(s);
        }
        return;
    }
    link.io.Socket()->SetNoDelay(true);
    uint8_t packet[VTC_HEADER_SIZE + 256];
    const uint16_t seq = link.seq++;
    const int n =
        VtcComposeConnect(link.type, link.type == VTC_LINK_DATA ? s.sessionId : 0, link.ack, s.mode, s.user,
                          s.password, packet + VTC_HEADER_SIZE, sizeof packet - VTC_HEADER_SIZE);
    if (n < 0) {
        SendConnectResponse(s, VTC_ERR_LOGIN_REPLY);
        CloseSession(s);
        return;
    }
    VtcComposeHeader(packet, VTC_CLASS_REQUEST, VTC_CODE_OPEN, seq);
    link.outSeq = seq;
    link.outCode = VTC_CODE_OPEN;
    VtcClientSession* sp = &s;
    const uint64_t gen = s.gen;
    link.io.Send(packet, VTC_HEADER_SIZE + n, [this, sp, gen](rt::Status w) {
        if (sp->gen == gen && w != rt::kSuccess) Fail(*sp);
    });
    link.io.StartReading();
}

bool VtcClientSide::OnLoginReply(VtcClientSession& s, LinkState& link) {
    VtcLink& io = link.io;
    if (io.Size() < VTC_HEADER_SIZE) return false;
    const VtcPacketHeader h = VtcParseHeader(io.Data());
    if (h.cls != VTC_CLASS_REPLY || link.outCode != VTC_CODE_OPEN || h.seq != link.outSeq) {
        SendConnectResponse(s, VTC_ERR_LOGIN_REPLY);
        CloseSession(s);
        return false;
    }
    Packet p;
    const int n = VtcParsePacket(io.Data(), io.Size(), VtcBody::ConnectReply, p);
    if (n <= 0) return false;
    s.serverStatus = h.code;
    if (h.code != VTC_STATUS_OK) {
        // The server's refusal goes to the opener unchanged.
        SendConnectResponse(s, h.code);
        CloseSession(s);
        return false;
    }
    io.Consume(static_cast<std::size_t>(n));
    link.outCode = 0;
    link.ack = p.reply.ack ? 1 : 0;
    link.loggedIn = true;
    if (link.type == VTC_LINK_CONTROL) {
        s.kaInterval = p.reply.keepAlive;
        if (s.sessionId == 0) s.sessionId = p.reply.sessionId;
        s.openStep = 1;
        // Nothing on the control link is for the opener before the session
        // is open: it waits until the data link has logged in.
        io.Pause(true);
        OpenLink(s, s.data);
        return false;
    }
    s.openStep = 2;
    s.state = VTC_SESSION_OPEN;
    Disarm(s.openTimer);
    // The memory-channel layer takes the data link over here: it reads and
    // writes the socket itself.
    io.Pause(true);
    if (!AttachMemory(s)) {
        SendConnectResponse(s, VTC_ERR_LOGIN_REPLY);
        CloseSession(s);
        return false;
    }
    SendConnectResponse(s, VTC_OK);
    StartKeepAlive(s);
    const uint64_t gen = s.gen;
    s.ctrl.io.Pause(false);
    OnLinkData(s, s.ctrl);
    if (s.gen != gen) return false;
    s.ctrl.io.StartReading();
    return true;
}

// ---------------------------------------------------------------- reading

void VtcClientSide::OnLinkData(VtcClientSession& s, LinkState& link) {
    const uint64_t gen = s.gen;
    while (s.gen == gen && !link.io.Paused() && link.io.Size() > 0) {
        if (!link.loggedIn) {
            if (!OnLoginReply(s, link)) return;
            continue;
        }
        if (link.type == VTC_LINK_DATA) {
            link.io.Consume(link.io.Size());
            return;
        }
        if (s.incoming) {
            ReadIncoming(s);
            continue;
        }
        const std::size_t before = link.io.Size();
        OnControlPacket(s);
        if (s.gen != gen || link.io.Size() == before) return;
    }
}

bool VtcClientSide::Expired(const VtcClientSession& s, uint16_t seq) const {
    for (int i = 0; i < s.expiredCount; ++i)
        if (s.expired[i] == seq) return true;
    return false;
}

namespace {

// What a packet from the server is to an open session, and the body that
// follows its header.
struct ClassRule {
    uint8_t cls;
    ClientPacket kind;
    VtcBody body;
};
constexpr ClassRule kClassRules[] = {
    {VTC_CLASS_REQUEST_ACK, ClientPacket::RequestAck, VtcBody::None},
    {VTC_CLASS_NOTIFY, ClientPacket::Notify, VtcBody::Data},
    {VTC_CLASS_CHANNEL_REPLY, ClientPacket::ChannelReply, VtcBody::None},
    {VTC_CLASS_CHANNEL_CLOSED, ClientPacket::ChannelClosed, VtcBody::U16},
    {VTC_CLASS_TRANSFER_ANNOUNCE, ClientPacket::Announce, VtcBody::Announce},
    {VTC_CLASS_TRANSFER_DATA, ClientPacket::TransferData, VtcBody::U16},
};

}  // namespace

VtcClientSide::Classified VtcClientSide::Classify(VtcClientSession& s, const VtcPacketHeader& h) {
    if (h.cls != VTC_CLASS_REPLY) {
        for (const ClassRule& r : kClassRules)
            if (r.cls == h.cls) return {r.kind, r.body, nullptr};
        return {};
    }
    // Class 1 answers whatever it names: the keep-alive or close in flight, a
    // command, a command given up on, or an older keep-alive or close.
    const LinkState& ctrl = s.ctrl;
    if (ctrl.outCode && h.seq == ctrl.outSeq) {
        if (ctrl.outCode == VTC_CODE_KEEPALIVE) return {ClientPacket::KeepAlive, VtcBody::None, nullptr};
        if (ctrl.outCode == VTC_CODE_CLOSE) return {ClientPacket::Close, VtcBody::None, nullptr};
        return {ClientPacket::Bad, VtcBody::None, nullptr};
    }
    for (auto& t : s.trackers)
        if (t.used && t.seq == h.seq) return {ClientPacket::Reply, VtcBody::Data, &t};
    if (Expired(s, h.seq)) return {ClientPacket::Drop, VtcBody::Data, nullptr};  // its command timed out
    if (ctrl.outCode && SeqAfter(ctrl.outSeq, h.seq))
        return {ctrl.outCode == VTC_CODE_KEEPALIVE ? ClientPacket::KeepAlive : ClientPacket::LateAnswer,
                VtcBody::None, nullptr};
    return {};
}

void VtcClientSide::OnControlPacket(VtcClientSession& s) {
    VtcLink& io = s.ctrl.io;
    if (io.Size() < VTC_HEADER_SIZE) return;
    const VtcPacketHeader h = VtcParseHeader(io.Data());
    const Classified c = Classify(s, h);
    Packet p;
    const int n = c.kind == ClientPacket::Bad ? -1 : VtcParsePacket(io.Data(), io.Size(), c.body, p);
    if (n < 0) {
        Fail(s);  // a packet that may not come here: the session cannot stay in step
        return;
    }
    if (n == 0) return;
    switch (c.kind) {
        case ClientPacket::KeepAlive:
            io.Consume(n);
            StartKeepAlive(s);
            break;
        case ClientPacket::Close:
            Event2(s, VTC_EVT_DISCONNECT_RESPONSE, h.code, s.RHostUD);
            CloseSession(s);
            break;
        case ClientPacket::Drop:
            io.Consume(n);
            if (s.ctrl.ack) SendAck(s, VTC_CLASS_REPLY_ACK, h.seq);
            break;
        case ClientPacket::Reply:
        case ClientPacket::Notify:
            // Without a free record the packet stays where it is and reading
            // waits (Resume picks it up).
            TakeRecord(s, h, p, n, c.tracker);
            break;
        case ClientPacket::ChannelReply:
            io.Consume(n);
            OnChannelReply(s, h.code, h.seq);
            break;
        case ClientPacket::ChannelClosed:
            io.Consume(n);
            OnChannelClosedByServer(s, p.value);
            break;
        case ClientPacket::Announce:
            // Without a free transfer record OnAnnounce pauses the link.
            if (OnAnnounce(s, h.seq, p.value, p.total)) io.Consume(n);
            break;
        case ClientPacket::TransferData:
            if (!OnTransferData(s, p.value)) {
                Fail(s);  // a block for no accepted transfer: the stream cannot be followed
                return;
            }
            io.Consume(n);
            if (s.incoming && s.incomingLeft == 0) ReadIncoming(s);  // an empty block
            break;
        default:  // a late answer, or the acknowledgement of a command (the link copied it)
            io.Consume(n);
            break;
    }
}

void VtcClientSide::TakeRecord(VtcClientSession& s, const VtcPacketHeader& h, const Packet& p, int n,
                               Tracker* tracker) {
    const bool notify = tracker == nullptr;
    Record* r = nullptr;
    if (notify) {
        for (auto& x : s.notes)
            if (!x.used) {
                r = &x;
                break;
            }
    } else if (!s.reply.used) {
        r = &s.reply;
    }
    if (!r) {
        s.waiting = notify ? WaitReason::NotifyRecord : WaitReason::ReplyRecord;
        s.ctrl.io.Pause(true);
        return;
    }
    r->used = true;
    r->ackPending = false;
    r->seq = h.seq;
    r->length = p.length;
    std::memcpy(r->data, p.data, p.length);
    if (tracker) {
        r->alt = tracker->alt;
        r->contextA = tracker->contextA;
        r->contextB = tracker->contextB;
        Disarm(tracker->timer);
        *tracker = Tracker{};
    }
    s.ctrl.io.Consume(n);  // before delivery, which may close the session
    Deliver(s, *r, notify);
}

void VtcClientSide::SendAck(VtcClientSession& s, uint8_t cls, uint16_t seq) {
    uint8_t ack[VTC_HEADER_SIZE];
    VtcComposeHeader(ack, cls, 0, seq);
    s.ctrl.io.Send(ack, sizeof ack);
}

// ---------------------------------------------------------------- delivery

void VtcClientSide::Deliver(VtcClientSession& s, Record& r, bool notify) {
    bool taken;
    if (notify) {
        RemoteNotify e{};
        e.RHostUD = s.RHostUD;
        e.length = r.length;
        std::memcpy(e.data, r.data, r.length);
        taken = m_post ? m_post(s.opener, VTC_EVT_REMOTE_NOTIFY, &e, sizeof e) : true;
    } else {
        SendCmdResponse e{};
        e.RHostUD = s.RHostUD;
        e.contextA = r.contextA;
        e.contextB = r.contextB;
        e.length = r.length;
        std::memcpy(e.data, r.data, r.length);
        taken = m_post ? m_post(s.opener, r.alt ? VTC_EVT_SEND_CMD_RESPONSE_ALT : VTC_EVT_SEND_CMD_RESPONSE,
                                &e, sizeof e)
                       : true;
    }
    if (!taken) {
        rt::IoLoop::TimerId& timer = notify ? s.notifyTimer : s.replyTimer;
        if (!timer)
            Arm(s, timer, m_timing.retry, [this, notify](VtcClientSession& x) { RetryRecords(x, notify); });
        return;
    }
    if (!s.ctrl.ack) {
        FreeRecord(s, r);
        return;
    }
    r.ackPending = true;
    uint8_t ack[VTC_HEADER_SIZE];
    VtcComposeHeader(ack, notify ? VTC_CLASS_NOTIFY_ACK : VTC_CLASS_REPLY_ACK, 0, r.seq);
    VtcClientSession* sp = &s;
    Record* rp = &r;
    const uint64_t gen = s.gen;
    s.ctrl.io.Send(ack, sizeof ack, [this, sp, rp, gen](rt::Status st) {
        if (sp->gen != gen) return;
        if (st != rt::kSuccess) {
            Fail(*sp);
            return;
        }
        FreeRecord(*sp, *rp);
    });
}

void VtcClientSide::RetryRecords(VtcClientSession& s, bool notify) {
    const uint64_t gen = s.gen;
    auto retry = [&](Record& r) {
        if (!r.used || r.ackPending) return true;
        rt::IoLoop::TimerId& timer = notify ? s.notifyTimer : s.replyTimer;
        Deliver(s, r, notify);
        return s.gen == gen && !timer;  // Deliver armed the timer again: refused
    };
    if (notify) {
        for (auto& r : s.notes)
            if (!retry(r)) return;
    } else if (!retry(s.reply)) {
        return;
    }
}

void VtcClientSide::FreeRecord(VtcClientSession& s, Record& r) {
    r.used = false;
    r.ackPending = false;
    Resume(s);
}

void VtcClientSide::Resume(VtcClientSession& s) {
    if (s.waiting == WaitReason::None) return;
    bool free;
    if (s.waiting == WaitReason::NotifyRecord)
        free = std::any_of(std::begin(s.notes), std::end(s.notes), [](const Record& r) { return !r.used; });
    else if (s.waiting == WaitReason::ReplyRecord)
        free = !s.reply.used;
    else
        free = std::any_of(std::begin(s.transfers), std::end(s.transfers),
                           [](const Transfer& t) { return !t.used; });
    if (!free) return;
    s.waiting = WaitReason::None;
    VtcClientSession* sp = &s;
    const uint64_t gen = s.gen;
    // Reading picks up the waiting packet on the next turn of the loop, never
    // inside the call that freed the record.
    m_loop.Post([this, sp, gen, alive = std::weak_ptr<int>(m_alive)] {
        if (alive.expired() || sp->gen != gen) return;
        sp->ctrl.io.Pause(false);
        OnLinkData(*sp, sp->ctrl);
        if (sp->gen == gen) sp->ctrl.io.StartReading();
    });
}

// ---------------------------------------------------------------- keep-alive

void VtcClientSide::StartKeepAlive(VtcClientSession& s) {
    // A server that announces no interval would otherwise lose the session
    // at once; it gets the usual one.
    const uint16_t interval = s.kaInterval ? s.kaInterval : m_timing.defaultKeepAlive;
    s.kaCountdown = static_cast<uint16_t>(interval / 2);
    Arm(s, s.kaTimer, std::chrono::seconds(s.kaCountdown),
        [this](VtcClientSession& x) { OnKeepAliveTimer(x); });
}

void VtcClientSide::OnKeepAliveTimer(VtcClientSession& s) {
    const uint16_t c = s.kaCountdown;
    if (c <= 1) {
        Event2(s, VTC_EVT_SESSION_ERROR, VTC_SE_LOST, s.RHostUD);
        CloseSession(s);
        return;
    }
    s.kaCountdown = static_cast<uint16_t>(std::max(1, (c + 1) / 2));
    Arm(s, s.kaTimer, std::chrono::seconds(s.kaCountdown),
        [this](VtcClientSession& x) { OnKeepAliveTimer(x); });
    SendControl(s, VTC_CODE_KEEPALIVE);
}

void VtcClientSide::SendControl(VtcClientSession& s, uint8_t code) {
    uint8_t packet[VTC_HEADER_SIZE];
    const uint16_t seq = s.ctrl.seq++;
    VtcComposeHeader(packet, VTC_CLASS_REQUEST, code, seq);
    s.ctrl.outSeq = seq;
    s.ctrl.outCode = code;
    VtcClientSession* sp = &s;
    const uint64_t gen = s.gen;
    s.ctrl.io.Send(packet, sizeof packet, [this, sp, gen](rt::Status st) {
        if (sp->gen != gen || st == rt::kSuccess) return;
        if (sp->state == VTC_SESSION_OPEN) {
            Event2(*sp, VTC_EVT_SESSION_ERROR, VTC_SE_WRITE_FAILED, sp->RHostUD);
            CloseSession(*sp);
        } else {
            Fail(*sp);
        }
    });
}

// ---------------------------------------------------------------- commands

void VtcClientSide::SendCmd(uint16_t from, const SendCmdRequest& request, bool alt) {
    VtcClientSession* sp = Find(request.hostId);
    if (!sp) {
        StatusPair e{VTC_SE_UNKNOWN_HOST, request.contextA};
        Post(from, VTC_EVT_SESSION_ERROR, &e, sizeof e);
        return;
    }
    VtcClientSession& s = *sp;
    if (s.state != VTC_SESSION_OPEN) {
        Event2(s, VTC_EVT_SESSION_ERROR, VTC_SE_NOT_OPEN, request.contextA);
        return;
    }
    Tracker* t = nullptr;
    for (auto& x : s.trackers)
        if (!x.used) {
            t = &x;
            break;
        }
    if (!t) {
        Event2(s, VTC_EVT_SESSION_ERROR, alt ? VTC_SE_NO_BUFFER_ALT : VTC_SE_NO_BUFFER, s.RHostUD);
        return;
    }
    uint8_t packet[VTC_MAX_DATA_PACKET];
    const uint16_t seq = s.ctrl.seq++;
    const std::size_t length = std::min<std::size_t>(request.length, VTC_MAX_DATA);
    const std::size_t n = VtcComposeData(packet, VTC_CLASS_REQUEST, alt ? VTC_CODE_CMD_ALT : VTC_CODE_CMD,
                                         seq, request.data, length);
    t->used = true;
    t->alt = alt;
    t->seq = seq;
    t->contextA = request.contextA;
    t->contextB = request.contextB;
    Arm(s, t->timer, m_timing.reply, [this, t](VtcClientSession& x) { OnReplyTimeout(x, *t); });
    const uint64_t gen = s.gen;
    s.ctrl.io.Send(packet, n, [this, sp, gen](rt::Status st) {
        if (sp->gen != gen) return;
        if (st != rt::kSuccess) {
            Event2(*sp, VTC_EVT_SESSION_ERROR, VTC_SE_WRITE_FAILED, sp->RHostUD);
            CloseSession(*sp);
        }
    });
}

void VtcClientSide::OnReplyTimeout(VtcClientSession& s, Tracker& t) {
    if (!t.used) return;
    // Remember the seq so that a reply arriving after all is read and dropped
    // instead of being taken for a stray packet.
    s.expired[s.expiredNext] = t.seq;
    s.expiredNext = (s.expiredNext + 1) % kExpiredSeqs;
    s.expiredCount = std::min(s.expiredCount + 1, kExpiredSeqs);
    const uint32_t contextA = t.contextA;
    t = Tracker{};
    Event2(s, VTC_EVT_SESSION_ERROR, VTC_SE_REPLY_TIMEOUT, contextA);
}

// ---------------------------------------------------------------- closing on request

void VtcClientSide::RequestDisconnect(uint16_t from, uint32_t hostIdWord) {
    const uint16_t hostId = static_cast<uint16_t>(hostIdWord & 0xFFFF);
    VtcClientSession* sp = Find(hostId);
    if (!sp) {
        StatusPair e{VTC_ERR_UNKNOWN_HOST, hostId};
        Post(from, VTC_EVT_DISCONNECT_RESPONSE, &e, sizeof e);
        return;
    }
    VtcClientSession& s = *sp;
    switch (s.state) {
        case VTC_SESSION_OPEN:
            s.state = VTC_SESSION_CLOSING;
            Disarm(s.kaTimer);
            // A write in progress keeps its place: the link writes in order.
            SendControl(s, VTC_CODE_CLOSE);
            // A server that never answers the close must not keep the session.
            Arm(s, s.closeTimer, m_timing.close, [this](VtcClientSession& x) {
                Event2(x, VTC_EVT_DISCONNECT_RESPONSE, VTC_OK, x.RHostUD);
                CloseSession(x);
            });
            break;
        case VTC_SESSION_CLOSING:
            SendControl(s, VTC_CODE_CLOSE);
            break;
        default:  // opening or resolving
            Event2(s, VTC_EVT_DISCONNECT_RESPONSE, VTC_OK, s.RHostUD);
            CloseSession(s);
            break;
    }
}

}  // namespace vtc
