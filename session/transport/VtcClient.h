// The client side of the session transport: sessions that other modules open
// to recorders, their logins, keep-alives, commands, replies, notifications
// and closes; each open session's one media channel (carried on its data link
// by the memory-channel layer, VTCMEM.h) and the blocks its server announces.
//
// Every request and every completion runs on the transport's poll thread
// (the transport's message thread hands requests over with IoLoop::Post), so
// the session table needs no lock of its own. Events go to the opener through
// the PostFn that the transport supplies; an event that the opener's queue
// refuses is lost, except notifications and command replies, which are sent
// again every second.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/rt/IoLoop.h"
#include "session/transport/VTCMEM.h"
#include "session/transport/VtcChannelMachine.h"
#include "session/transport/VtcLink.h"
#include "session/transport/VtcMemSocket.h"
#include "session/transport/VtcMessages.h"
#include "session/transport/VtcWire.h"

namespace vtc {

struct VtcClientSession;

// Why reading of a session's control link waits: the packet at its head
// needs a record that is not free yet.
enum class WaitReason : uint8_t { None = 0, NotifyRecord = 1, ReplyRecord = 2, TransferRecord = 3 };

// What a packet on an open session's control link is.
enum class ClientPacket : uint8_t {
    KeepAlive,      // answer to a keep-alive
    Close,          // answer to the close
    Reply,          // a command's reply
    Drop,           // the reply of a command given up on
    LateAnswer,     // answer to an older close
    RequestAck,     // a command's acknowledgement
    Notify,         // a notification
    ChannelReply,   // class 6
    ChannelClosed,  // class 8
    Announce,       // class 9
    TransferData,   // class 11
    Bad,            // may not come here
};

enum VtcSessionState : uint8_t {
    VTC_SESSION_FREE = 0,
    VTC_SESSION_RESOLVING = 1,
    VTC_SESSION_OPENING = 2,
    VTC_SESSION_OPEN = 3,
    VTC_SESSION_CLOSING = 4,
};

// Host name look-up as the client side uses it. `start` begins a query for
// `name` and returns 0 with `*query` and `*token` set (query left null when
// `done` already ran), or nonzero when it could not start; `done` (status,
// first IPv4 address as dotted text) may run on any thread. `cancel` stops
// the query that (query, token) names, so that its `done` never runs
// afterwards; a query that already finished is left alone, even when its
// record now serves another look-up.
struct Resolver {
    using Done = std::function<void(int status, const std::string& address)>;
    std::function<int(const std::string& name, Done done, void** query, uintptr_t* token)> start;
    std::function<void(void* query, uintptr_t token)> cancel;
};

// The resolver of this component (the DNS module).
Resolver VtcDnsResolver();

struct ClientTiming {
    std::chrono::seconds open{5};    // from the start of the control link's connect to both logins
    std::chrono::seconds reply{60};  // a command's reply
    std::chrono::seconds close{5};   // the server's answer to a close
    std::chrono::seconds retry{1};   // a refused notification or reply is offered again
    uint16_t defaultKeepAlive = 20;  // used when a server announces a keep-alive of 0
};

class VtcClientSide {
public:
    VtcClientSide(rt::IoLoop& loop, uint16_t count, PostFn post, Resolver resolver, ClientTiming timing = {});
    // Closes every session without events.
    ~VtcClientSide();
    VtcClientSide(const VtcClientSide&) = delete;
    VtcClientSide& operator=(const VtcClientSide&) = delete;

    // Requests; `from` is the module that posted them.
    void RequestConnect(uint16_t from, const vtc::RequestConnect& request);
    void RequestDisconnect(uint16_t from, uint32_t hostIdWord);
    void SendCmd(uint16_t from, const SendCmdRequest& request, bool alt);
    // Media channels and block transfers (VtcClientChannels.cpp).
    void LinkMemory(uint16_t from, const LinkMemoryRequest& request);
    void TransferMemory(uint16_t from, uint32_t handle);
    void StopTransfer(uint16_t from, uint32_t handle);
    void DestroyMemory(uint16_t from, uint32_t handle);
    void TransferAnswer(uint16_t from, const vtc::TransferAnswer& answer);

    // The channel record's state, for checks and tests.
    ChannelState ChannelStateOf(uint16_t hostId) const;

    // Inspection, for the transport's own checks and tests.
    uint8_t State(uint16_t hostId) const;
    std::size_t FreeSessions() const { return m_sessions.size() - m_fresh + m_free.size(); }
    uint16_t Count() const { return static_cast<uint16_t>(m_sessions.size()); }

    static constexpr int kTrackers = 3;
    static constexpr int kNotifyRecords = 3;
    static constexpr int kExpiredSeqs = 8;
    static constexpr int kTransfers = 3;

private:
    friend struct VtcClientSession;
    struct LinkState {
        explicit LinkState(rt::IoLoop& loop) : io(loop) {}
        VtcLink io;
        uint16_t seq = 0;     // next sequence number
        uint16_t outSeq = 0;  // the outstanding control request
        uint8_t outCode = 0;  // 0: none
        uint8_t ack = 0;
        uint8_t type = 0;  // VTC_LINK_CONTROL or VTC_LINK_DATA
        bool loggedIn = false;
    };
    struct Tracker {
        bool used = false;
        uint32_t contextA = 0, contextB = 0;
        uint16_t seq = 0;
        bool alt = false;
        rt::IoLoop::TimerId timer = 0;
    };
    struct Record {  // a received notification or command reply on its way to the opener
        bool used = false;
        bool ackPending = false;  // its acknowledgement is being written
        bool alt = false;
        uint32_t contextA = 0, contextB = 0;
        uint16_t seq = 0;
        uint16_t length = 0;
        uint8_t data[VTC_MAX_DATA] = {};
    };
    struct Channel {  // the session's one media channel
        ClientChannelMachine m;
        uint16_t memoryId = 0;
        uint32_t userData = 0;
        MemChannel* mem = nullptr;
        uint64_t gen = 0;  // bumped when the record is freed
    };
    struct Transfer {
        bool used = false;
        bool answered = false;
        bool refuse = false;
        uint16_t id = 0;
        uint16_t announceSeq = 0;
        uint32_t total = 0;
        uint8_t* destination = nullptr;
        uint32_t value = 0;
    };

    VtcClientSession* Find(uint16_t hostId);
    // A free session: one never used while any is left (in host id order),
    // else the one freed longest ago; nullptr when none is free.
    VtcClientSession* TakeSession();
    void Post(uint16_t to, uint16_t id, const void* payload, uint32_t length);
    void SendConnectResponse(VtcClientSession& s, uint32_t status);
    void Event2(VtcClientSession& s, uint16_t id, uint32_t a, uint32_t b);
    void CloseSession(VtcClientSession& s);
    void Fail(VtcClientSession& s);  // a link ended or failed: the event of the state, then close
    template <class Fn>
    void Arm(VtcClientSession& s, rt::IoLoop::TimerId& id, std::chrono::seconds delay, Fn fn);
    void Disarm(rt::IoLoop::TimerId& id);

    void OnResolved(VtcClientSession& s, int status, const std::string& address);
    void OpenLink(VtcClientSession& s, LinkState& link);
    void OnConnected(VtcClientSession& s, LinkState& link, rt::Status st);
    void OnLinkData(VtcClientSession& s, LinkState& link);
    bool OnLoginReply(VtcClientSession& s, LinkState& link);
    struct Classified {
        ClientPacket kind = ClientPacket::Bad;
        VtcBody body = VtcBody::Invalid;
        Tracker* tracker = nullptr;  // the command that a reply answers
    };
    Classified Classify(VtcClientSession& s, const VtcPacketHeader& h);
    void OnControlPacket(VtcClientSession& s);
    // Takes a command reply (tracker set) or a notification into a free
    // record and hands it on; without one, reading waits.
    void TakeRecord(VtcClientSession& s, const VtcPacketHeader& h, const Packet& p, int n, Tracker* tracker);
    void SendAck(VtcClientSession& s, uint8_t cls, uint16_t seq);
    void StartKeepAlive(VtcClientSession& s);
    void OnKeepAliveTimer(VtcClientSession& s);
    void SendControl(VtcClientSession& s, uint8_t code);
    void Deliver(VtcClientSession& s, Record& r, bool notify);
    void RetryRecords(VtcClientSession& s, bool notify);
    void FreeRecord(VtcClientSession& s, Record& r);
    void Resume(VtcClientSession& s);
    void OnReplyTimeout(VtcClientSession& s, Tracker& t);
    bool Expired(const VtcClientSession& s, uint16_t seq) const;

    // Media channels and block transfers (VtcClientChannels.cpp).
    bool AttachMemory(VtcClientSession& s);
    void ReleaseMemory(VtcClientSession& s);
    VtcClientSession* FindChannel(uint16_t from, uint32_t handle, uint16_t event, bool& reported);
    void ChannelEvent(VtcClientSession& s, uint16_t id, uint32_t status);
    void SendChannelRequest(VtcClientSession& s, ChannelOp op, uint16_t* seq);
    // Carries out what the channel's machine asked for, in order.
    void RunChannel(VtcClientSession& s, const ChannelActions& actions);
    void FreeChannel(VtcClientSession& s);
    void OnMemoryEvent(VtcClientSession& s, int event);
    void OnChannelReply(VtcClientSession& s, uint8_t status, uint16_t seq);
    void OnChannelClosedByServer(VtcClientSession& s, uint16_t memoryId);
    bool OnAnnounce(VtcClientSession& s, uint16_t seq, uint16_t tag, uint32_t total);
    bool OnTransferData(VtcClientSession& s, uint16_t id);
    void ReadIncoming(VtcClientSession& s);
    void FreeTransfer(VtcClientSession& s, Transfer& t);
    void TransferDone(VtcClientSession& s, uint32_t status, uint32_t value);

    rt::IoLoop& m_loop;
    PostFn m_post;
    Resolver m_resolver;
    ClientTiming m_timing;
    // Made as they are first taken: hosts m_fresh.. were never used.
    std::vector<std::unique_ptr<VtcClientSession>> m_sessions;
    uint16_t m_fresh = 0;
    std::deque<uint16_t> m_free;  // freed ones, longest ago first
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

// One client session: its two links, timers, command trackers, received
// records, media channel and transfers. Owned by VtcClientSide.
struct VtcClientSession {
    using LinkState = VtcClientSide::LinkState;
    using Tracker = VtcClientSide::Tracker;
    using Record = VtcClientSide::Record;
    using Channel = VtcClientSide::Channel;
    using Transfer = VtcClientSide::Transfer;
    explicit VtcClientSession(rt::IoLoop& loop) : ctrl(loop), data(loop) {}
    uint16_t hostId = 0;
    uint8_t state = VTC_SESSION_FREE;
    uint8_t openStep = 0;
    uint16_t opener = 0;
    uint32_t RHostUD = 0;
    std::string address;
    uint16_t port = 0;
    std::string hostName;
    std::string user, password;
    uint16_t mode = 0;
    uint16_t sessionId = 0;
    uint8_t serverStatus = 0;
    uint16_t kaInterval = 0, kaCountdown = 0;
    LinkState ctrl, data;
    rt::IoLoop::TimerId openTimer = 0, kaTimer = 0, notifyTimer = 0, replyTimer = 0, closeTimer = 0;
    Tracker trackers[VtcClientSide::kTrackers];
    Record notes[VtcClientSide::kNotifyRecords];
    Record reply;
    uint16_t expired[VtcClientSide::kExpiredSeqs] = {};
    int expiredCount = 0, expiredNext = 0;
    WaitReason waiting = WaitReason::None;
    MemConnection* mem = nullptr;
    std::unique_ptr<MemSocketIo> memIo;
    Channel channel;
    Transfer transfers[VtcClientSide::kTransfers];
    uint16_t transferBase = 0;
    Transfer* incoming = nullptr;  // a class 11 block being read
    uint32_t incomingLeft = 0;
    void* query = nullptr;
    uintptr_t queryToken = 0;
    uint64_t gen = 0;  // bumped on every close: stale callbacks see it
};

}  // namespace vtc
