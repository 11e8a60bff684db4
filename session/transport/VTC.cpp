#include "session/transport/VTC.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "core/LOG.h"
#include "core/MCT.h"
#include "platform/rt/IoLoop.h"
#include "platform/rt/Thread.h"
#include "session/dns/DNS.h"
#include "session/transport/VTCMEM.h"
#include "session/transport/VtcClient.h"
#include "session/transport/VtcMessages.h"
#include "session/transport/VtcModulePump.h"

namespace vtc {

namespace {

using namespace std::chrono_literals;

constexpr uint16_t kVtcModuleType = 10;
constexpr std::size_t kMessageBuffer = 2000;
// The longest the transport's threads sleep without a wake-up.
constexpr auto kIdleWait = 1s;

enum RunState { Stopped = 0, Running = 1, Stopping = 2 };

struct Transport {
    // A process that ends with the transport still started: its threads are
    // left to the exit rather than joined against modules already gone.
    ~Transport() {
        if (state == Stopped) return;
        state = Stopping;
        (void)pollThread.release();
        (void)requests.release();
        (void)client.release();
        (void)server.release();
        (void)loop.release();
    }
    std::mutex m;  // start and stop
    int count = 0;
    std::atomic<int> state{Stopped};
    uint16_t module = 0;
    uint16_t dispatcher = 0;
    uint16_t listeningPort = 0;
    std::string listenAddress;
    AccountCheck check;
    bool dnsStarted = false;
    bool memStarted = false;
    std::unique_ptr<rt::IoLoop> loop;
    std::unique_ptr<VtcClientSide> client;
    std::unique_ptr<VtcServerSide> server;
    std::unique_ptr<ModulePump> requests;
    std::unique_ptr<rt::Thread> pollThread;
};

Transport& T() {
    static Transport t;
    return t;
}

// Largest payload each request takes; a longer one is ignored.
std::size_t RequestLimit(uint16_t id) {
    switch (id) {
        case VTC_MSG_REQUEST_CONNECT:
        case VTC_MSG_SEND_CMD:
        case VTC_MSG_SEND_CMD_ALT:
            return 524;
        case VTC_MSG_REQUEST_DISCONNECT:
        case VTC_MSG_TRANSFER_MEMORY:
        case VTC_MSG_STOP_TRANSFER:
        case VTC_MSG_DESTROY_MEMORY:
            return 4;
        case VTC_MSG_LINK_MEMORY:
            return sizeof(LinkMemoryRequest);
        case VTC_MSG_SERVER_ADD_CHANNEL:
            return sizeof(ServerAddChannelRequest);
        case VTC_MSG_SERVER_CLOSE_CHANNEL:
            return sizeof(ServerCloseChannelRequest);
        case VTC_MSG_SERVER_ANNOUNCE:
            return sizeof(ServerAnnounceRequest);
        case VTC_MSG_TRANSFER_ANSWER:
            return sizeof(TransferAnswer);
        case VTC_MSG_SERVER_REPLY:
        case VTC_MSG_SERVER_REPLY_ALT:
        case VTC_MSG_SERVER_NOTIFY:
            return 520;
        default:
            return kMessageBuffer;
    }
}

template <class Rec>
Rec Payload(std::span<const uint8_t> bytes) {
    return PayloadAs<Rec>(bytes.data(), bytes.size());
}

// Runs on the poll thread.
void Serve(uint16_t id, uint16_t from, std::span<const uint8_t> bytes) {
    Transport& t = T();
    switch (id) {
        case VTC_MSG_REQUEST_CONNECT:
            if (t.client) t.client->RequestConnect(from, Payload<RequestConnect>(bytes));
            break;
        case VTC_MSG_REQUEST_DISCONNECT:
            if (t.client) t.client->RequestDisconnect(from, Payload<uint32_t>(bytes));
            break;
        case VTC_MSG_SEND_CMD:
        case VTC_MSG_SEND_CMD_ALT:
            if (t.client) t.client->SendCmd(from, Payload<SendCmdRequest>(bytes), id == VTC_MSG_SEND_CMD_ALT);
            break;
        case VTC_MSG_SERVER_REPLY:
        case VTC_MSG_SERVER_REPLY_ALT:
            if (t.server) t.server->ServerReply(Payload<ServerReplyRequest>(bytes));
            break;
        case VTC_MSG_SERVER_NOTIFY:
            if (t.server) t.server->ServerNotify(Payload<ServerNotifyRequest>(bytes));
            break;
        case VTC_MSG_LINK_MEMORY:
            if (t.client) t.client->LinkMemory(from, Payload<LinkMemoryRequest>(bytes));
            break;
        case VTC_MSG_TRANSFER_MEMORY:
            if (t.client) t.client->TransferMemory(from, Payload<uint32_t>(bytes));
            break;
        case VTC_MSG_STOP_TRANSFER:
            if (t.client) t.client->StopTransfer(from, Payload<uint32_t>(bytes));
            break;
        case VTC_MSG_DESTROY_MEMORY:
            if (t.client) t.client->DestroyMemory(from, Payload<uint32_t>(bytes));
            break;
        case VTC_MSG_TRANSFER_ANSWER:
            if (t.client) t.client->TransferAnswer(from, Payload<TransferAnswer>(bytes));
            break;
        case VTC_MSG_SERVER_ADD_CHANNEL:
            if (t.server) t.server->ServerAddChannel(Payload<ServerAddChannelRequest>(bytes));
            break;
        case VTC_MSG_SERVER_CLOSE_CHANNEL:
            if (t.server) t.server->ServerCloseChannel(Payload<ServerCloseChannelRequest>(bytes));
            break;
        case VTC_MSG_SERVER_ANNOUNCE:
            if (t.server) t.server->ServerAnnounce(Payload<ServerAnnounceRequest>(bytes));
            break;
        default:
            // The media caches' messages to the memory channels.
            VTCMEM_OnCacheMessage(bytes.data(), static_cast<uint32_t>(bytes.size()), id);
            break;
    }
}

// Waits until a socket completes, a request is posted or the next timer is
// due (timers scheduled meanwhile wake the loop), not in 10 ms turns: an
// idle transport would otherwise wake a hundred times a second.
void PollThread() {
    Transport& t = T();
    while (t.state == Running) t.loop->PollOne(kIdleWait);
}

// Takes everything down; start lock held.
void Teardown(Transport& t) {
    t.state = Stopping;
    if (t.loop) t.loop->Wake();
    t.pollThread.reset();
    if (t.module) {
        if (t.requests) t.requests->Stop();
        MCT_UnregisterModule(t.module);
    }
    t.requests.reset();
    t.client.reset();
    t.server.reset();
    if (t.memStarted) VTCMEM_Shutdown();
    t.memStarted = false;
    if (t.dnsStarted) dns::DNS_Shutdown();
    t.dnsStarted = false;
    t.loop.reset();
    t.module = 0;
    t.listeningPort = 0;
    t.state = Stopped;
    MCT_Destroy();
    PjlibRelease();
}

}  // namespace

rt::Status VTC_Init(uint16_t serverCount, uint16_t clientCount, uint16_t port, uint16_t dispatcherId,
                    uint16_t* moduleId) {
    Transport& t = T();
    std::lock_guard lk(t.m);
    if (t.count > 0) {
        ++t.count;
        return rt::kSuccess;
    }
    const rt::Status ref = PjlibAddRef();
    if (ref != rt::kSuccess) return ref;
    MCT_Create();
    t.module = MCT_RegisterModule(kVtcModuleType, 0, 0);
    if (t.module == MCT_NO_MODULE) {
        t.module = 0;
        Teardown(t);
        return rt::kTooMany;
    }
    t.dispatcher = dispatcherId;
    t.loop = std::make_unique<rt::IoLoop>();
    {
        const uint16_t links = static_cast<uint16_t>(serverCount + clientCount);
        const rt::Status st = VTCMEM_Init(t.loop.get(), links, links, t.module);
        if (st != rt::kSuccess) {
            Teardown(t);
            return st;
        }
        t.memStarted = true;
    }
    const uint16_t self = t.module;
    PostFn post = [self](uint16_t dest, uint16_t id, const void* p, uint32_t n) {
        return MCT_SendMessage(self, id, 0, dest, 0, 0, p, n) == MCT_OK;
    };
    if (clientCount) t.client = std::make_unique<VtcClientSide>(*t.loop, clientCount, post, VtcDnsResolver());
    if (serverCount) {
        t.server = std::make_unique<VtcServerSide>(*t.loop, serverCount, dispatcherId, post, t.check);
        const rt::Status st = t.server->Listen(t.listenAddress, port);
        if (st != rt::kSuccess) {
            Teardown(t);
            return st;
        }
        t.listeningPort = t.server->Port();
    }
    t.count = 1;
    t.state = Running;
    // The requests are served on the poll thread as they arrive.
    t.requests = std::make_unique<ModulePump>(*t.loop, t.module, kMessageBuffer,
                                              [](uint16_t id, uint16_t from, std::span<const uint8_t> bytes) {
                                                  if (id == VTC_MSG_WAKE || bytes.size() > RequestLimit(id))
                                                      return;
                                                  Serve(id, from, bytes);
                                              });
    t.requests->Start();
    t.pollThread = std::make_unique<rt::Thread>("VTCPollEvent", PollThread);
    // Without name servers host names do not resolve; addresses still work.
    t.dnsStarted = dns::DNS_Init() == 0;
    if (moduleId) *moduleId = t.module;
    return rt::kSuccess;
}

int VTC_Shutdown() {
    Transport& t = T();
    std::lock_guard lk(t.m);
    if (t.count == 0) return -1;
    if (--t.count > 0) return 0;
    Teardown(t);
    return 0;
}

uint16_t VTC_ModuleId() {
    Transport& t = T();
    std::lock_guard lk(t.m);
    return t.module;
}

void VTC_SetAccountCheck(AccountCheck check) {
    Transport& t = T();
    std::lock_guard lk(t.m);
    t.check = std::move(check);
}

void VTC_SetListenAddress(const std::string& address) {
    Transport& t = T();
    std::lock_guard lk(t.m);
    t.listenAddress = address;
}

uint16_t VTC_ListeningPort() {
    Transport& t = T();
    std::lock_guard lk(t.m);
    return t.listeningPort;
}

rt::IoLoop* VTC_Loop() {
    Transport& t = T();
    std::lock_guard lk(t.m);
    return t.state == Running ? t.loop.get() : nullptr;
}

}  // namespace vtc
