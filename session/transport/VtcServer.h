// The listening side of the session transport: accepts control and data
// links, logs them in against the owner's account check, keeps the sessions,
// hands received commands to its consumer and sends the consumer's replies
// and notifications; carries the channels the consumer registers over the
// sessions' data links (VTCMEM.h) and the blocks it announces.
//
// A listening side without an account check refuses every login: which
// accounts exist is the owner's business, and a side that let anyone in
// would be an open door.
//
// Runs on the transport's poll thread only (requests are handed over with
// IoLoop::Post). Events go to the consumer module (the dispatcher) through
// the PostFn that the transport supplies.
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

// Approves a login: (user name, password, peer's dotted address) → true to let it in.
using AccountCheck =
    std::function<bool(const std::string& user, const std::string& password, const std::string& peer)>;

struct ServerTiming {
    std::chrono::seconds firstPacket{15};  // a new connection must log in within this
    std::chrono::seconds watchdog{20};     // a session without keep-alives ends after this
    std::chrono::seconds retry{1};         // a refused command is offered again
    uint16_t keepAlive = 20;               // the interval announced to clients
};

enum VtcServerSessionState : uint8_t {
    VTC_SERVER_FREE = 0,
    VTC_SERVER_WAITING_DATA = 2,
    VTC_SERVER_OPEN = 3,
    VTC_SERVER_CLOSING = 4,
};

class VtcServerSide {
public:
    VtcServerSide(rt::IoLoop& loop, uint16_t count, uint16_t consumer, PostFn post, AccountCheck check,
                  ServerTiming timing = {});
    // Closes the listening socket, every session and every link without events.
    ~VtcServerSide();
    VtcServerSide(const VtcServerSide&) = delete;
    VtcServerSide& operator=(const VtcServerSide&) = delete;

    // Listens on address:port (port 0 picks a free one; "" all interfaces)
    // and starts accepting. Call on the poll thread or before it runs.
    rt::Status Listen(const std::string& address, uint16_t port);
    uint16_t Port() const;

    void ServerReply(const ServerReplyRequest& request);
    // False when the notification was not sent (its SessionError is posted
    // as well): an owner on the poll thread can offer it again in order.
    bool ServerNotify(const ServerNotifyRequest& request);
    // Channels and block transfers (VtcServerChannels.cpp).
    void ServerAddChannel(const ServerAddChannelRequest& request);
    void ServerCloseChannel(const ServerCloseChannelRequest& request);
    void ServerAnnounce(const ServerAnnounceRequest& request);

    uint8_t SessionState(uint16_t sessionId) const;
    std::size_t FreeLinks() const { return m_freeLinks.size(); }
    std::size_t LinkCount() const { return m_links.size(); }

    static constexpr int kNotifyRecords = 3;
    // As many replies as a client can have commands outstanding.
    static constexpr int kReplyRecords = 3;
    static constexpr int kTransfers = 3;

private:
    struct Session;
    struct Link {
        explicit Link(rt::IoLoop& loop) : io(loop) {}
        VtcLink io;
        uint16_t index = 0;
        bool used = false;
        LinkRole role = LinkRole::None;
        Session* session = nullptr;
        uint16_t highest = 0;
        uint8_t ack = 0;
        rt::IoLoop::TimerId firstTimer = 0;
        uint64_t gen = 0;
    };
    struct Channel {
        bool used = false;  // registered by the consumer
        ServerChannelMachine m;
        uint16_t memoryId = 0;
        uint16_t CacheID = 0;
        uint16_t kind = 0;
        uint32_t parameter = 0;
        uint32_t userValue = 0;
        uint32_t listSelector = 0;
        Session* session = nullptr;
        MemChannel* mem = nullptr;
        uint32_t closeValue = 0;
        uint64_t gen = 0;
    };
    struct Transfer {
        bool used = false;
        uint16_t announceSeq = 0;
        uint32_t total = 0;
        const uint8_t* block = nullptr;
        uint32_t userValue = 0;
    };
    struct SendRecord {
        bool busy = false;
        uint16_t seq = 0;
    };
    struct Session {
        uint16_t id = 0;
        uint8_t state = VTC_SERVER_FREE;
        Link* ctrl = nullptr;
        Link* data = nullptr;
        std::string user, password, peer;
        uint16_t mode = 0;
        uint16_t seq = 0;
        rt::IoLoop::TimerId watchdog = 0, cmdRetry = 0;
        // the command record
        bool cmdBusy = false, cmdDelivered = false, cmdAlt = false;
        uint16_t cmdSeq = 0, cmdLength = 0;
        uint8_t cmdData[VTC_MAX_DATA] = {};
        // the reply and notification send records: busy from the write
        // until it is written (acknowledgements off) or acknowledged (on)
        SendRecord replies[kReplyRecords];
        SendRecord notes[kNotifyRecords];
        bool reported = false;  // ServerSessionOpened went out
        MemConnection* mem = nullptr;
        std::unique_ptr<MemSocketIo> memIo;
        Transfer transfers[kTransfers];
        uint64_t gen = 0;
    };

    void Accept();
    void OnAccepted(Link& link, rt::Status st);
    Link* TakeLink();
    void FreeLink(Link& link);
    void OnLinkData(Link& link);
    void OnLinkEnd(Link& link);
    bool OnLogin(Link& link);
    bool OnControlPacket(Link& link);
    void Answer(Link& link, uint8_t status, uint16_t seq, const VtcConnectReply& reply, bool closeAfter);
    void CloseSession(Session& s, bool notify);
    void StartWatchdog(Session& s);
    void DeliverCommand(Session& s);
    void FreeCommand(Session& s);
    void SendSessionError(uint32_t code, uint32_t value);
    // Writes a reply or notification packet from a free record of `records`;
    // false when every record is busy.
    template <std::size_t N>
    bool SendFromRecord(Session& s, SendRecord (&records)[N], const uint8_t* packet, std::size_t n,
                        uint16_t seq);
    // Channels and block transfers (VtcServerChannels.cpp).
    bool AttachMemory(Session& s, Link& link);
    void ReleaseMemory(Session& s);
    Channel* FindChannelRecord(uint16_t memoryId);
    void OnChannelRequest(Session& s, uint8_t op, uint16_t seq, uint16_t memoryId);
    void ChannelReply(Session& s, uint8_t status, uint16_t seq);
    void OnServerMemoryEvent(Channel& c, int event);
    // Carries out what the channel's machine asked for, in order.
    void RunChannel(Channel& c, const ChannelActions& actions);
    void SendChannelClosed(Channel& c);
    void FreeChannelRecord(Channel& c);
    void ReturnChannelRecord(Channel& c);
    void OnTransferAnswer(Session& s, uint8_t refuse, uint16_t seq, uint16_t id);
    void AnnounceResult(uint32_t status, uint32_t userValue);

    template <class Fn>
    void ArmSession(Session& s, rt::IoLoop::TimerId& id, std::chrono::seconds delay, Fn fn);

    rt::IoLoop& m_loop;
    uint16_t m_consumer;
    PostFn m_post;
    AccountCheck m_check;
    ServerTiming m_timing;
    std::unique_ptr<rt::TcpListener> m_listener;
    bool m_accepting = false;  // an accept is pending
    rt::IoLoop::TimerId m_acceptRetry = 0;
    std::vector<std::unique_ptr<Link>> m_links;
    std::deque<uint16_t> m_freeLinks;
    std::vector<std::unique_ptr<Session>> m_sessions;  // index = id - 1
    std::deque<uint16_t> m_freeSessions;
    std::vector<Channel> m_channels;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

}  // namespace vtc
