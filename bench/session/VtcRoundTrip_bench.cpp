// Command round trips per second over one session of the session transport,
// client side to listening side on loopback: SendCmd, ServerCommand,
// ServerReply, SendCmdResponse, one after the other.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/MCT.h"
#include "platform/rt/IoLoop.h"
#include "platform/rt/Thread.h"
#include "session/transport/VTC.h"
#include "session/transport/VTCD.h"
#include "session/transport/VtcClient.h"
#include "session/transport/VtcServer.h"

using namespace vtc;
using namespace std::chrono_literals;

namespace {

const char* const kHost = "127.0.0.2";

// Starts from a zeroed request, so fields not set here go out as zero. The one ack value switches
// control and data acknowledgement together.
RequestConnect Connect(uint16_t port, uint8_t ack) {
    RequestConnect r{};
    CopyField(r.host, sizeof r.host, kHost);
    CopyField(r.user, sizeof r.user, "bench");
    CopyField(r.password, sizeof r.password, "bench");
    r.port = port;
    r.ctrlAck = r.dataAck = ack;
    return r;
}

// Needs the host id from a successful connect response, so it can only be built once the session
// is open.
SendCmdRequest Command(uint16_t hostId) {
    SendCmdRequest c{};
    c.hostId = hostId;
    const std::string text = "<CMD ID=\"1001\"><UserData>bench</UserData></CMD>";
    // The length counts the text alone, here 47 bytes; no terminator is counted or copied, and the
    // rest of the zeroed data stays zero.
    c.length = static_cast<uint16_t>(text.size());
    std::memcpy(c.data, text.data(), text.size());
    return c;
}

// Both ends on one I/O loop, driven by the benchmark's thread: the cost of
// the transport itself and of loopback TCP.
void BM_RoundTripOneLoop(benchmark::State& state) {
    const uint8_t ack = static_cast<uint8_t>(state.range(0));
    rt::IoLoop loop;
    // The loop and the variables the callbacks capture by reference are declared before both ends,
    // so they are destroyed after them.
    uint32_t replyKey = 0;
    bool command = false, response = false, opened = false;
    uint16_t hostId = 0;
    std::unique_ptr<VtcServerSide> server;
    auto serverPost = [&](uint16_t, uint16_t id, const void* p, uint32_t) {
        if (id == VTC_EVT_SERVER_COMMAND) {
            // The event's payload begins with the four-byte key that the reply must carry back;
            // memcpy makes no demand on the alignment of p.
            std::memcpy(&replyKey, p, 4);
            command = true;
        }
        return true;
    };
    auto clientPost = [&](uint16_t, uint16_t id, const void* p, uint32_t) {
        if (id == VTC_EVT_CONNECT_RESPONSE) {
            ConnectResponse r;
            std::memcpy(&r, p, sizeof r);
            hostId = r.hostId;
            // A refused connect leaves this false, so the opening loop below runs out and the
            // benchmark is skipped.
            opened = r.status == 0;
        }
        if (id == VTC_EVT_SEND_CMD_RESPONSE) response = true;
        return true;
    };
    server = std::make_unique<VtcServerSide>(
        loop, 1, 1, serverPost,
        [](const std::string&, const std::string&, const std::string&) { return true; });
    // Port 0 lets the system choose a free port; the client learns it through Port().
    if (server->Listen(kHost, 0) != rt::kSuccess) {
        state.SkipWithError("cannot listen on loopback");
        return;
    }
    VtcClientSide client(loop, 1, clientPost, Resolver{});
    client.RequestConnect(1, Connect(server->Port(), ack));
    for (int i = 0; i < 5000 && !opened; ++i) loop.Poll(1ms);
    if (!opened) {
        state.SkipWithError("session did not open");
        return;
    }
    const SendCmdRequest cmd = Command(hostId);
    ServerReplyRequest reply{};
    reply.length = 40;
    std::memset(reply.data, 'r', reply.length);
    for (auto _ : state) {
        // Cleared before sending: a flag left true from the previous round would end its wait at
        // once.
        command = response = false;
        client.SendCmd(1, cmd, false);
        while (!command) loop.Poll(1ms);
        reply.replyKey = replyKey;
        server->ServerReply(reply);
        while (!response) loop.Poll(1ms);
        loop.Poll(0us);  // acknowledgements and write completions
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RoundTripOneLoop)->Arg(0)->Arg(1)->ArgNames({"ack"})->MinTime(1.0)->UseRealTime();

// The same through the modules: requests posted to the transport, events
// read from the framework's queues, the listening side's events through the
// dispatcher; the transport's own threads carry everything.
void BM_RoundTripThroughModules(benchmark::State& state) {
    VTC_SetListenAddress(kHost);
    VTC_SetAccountCheck([](const std::string&, const std::string&, const std::string&) { return true; });
    if (!VTCD_Init(1, 1, 0)) {
        state.SkipWithError("transport did not start");
        return;
    }
    MCT_Create();
    const uint16_t opener = MCT_RegisterModule(9, 0, 0);
    const uint16_t consumer = MCT_RegisterModule(9, 0, 0);
    rt::Semaphore openerEvent(0, 1), consumerEvent(0, 1);
    MCT_SetModuleEvent(opener, &openerEvent);
    MCT_SetModuleEvent(consumer, &consumerEvent);
    const uint16_t transport = VTCD_AddModule(3, consumer);
    std::vector<uint8_t> buf(2048);
    // Takes messages from the module's queue until the wanted one arrives, dropping others, and
    // sleeps only when the queue is empty. It gives up after 20000 passes, dropped messages
    // included.
    auto wait = [&](uint16_t module, rt::Semaphore& ev, uint16_t want) {
        for (int i = 0; i < 20000; ++i) {
            // Set anew on each pass, because the receive call gets a pointer to it and may change
            // it.
            uint16_t len = static_cast<uint16_t>(buf.size());
            const uint16_t id = MCT_ReceiveMessage(module, &len, nullptr, buf.data());
            if (id == want) return true;
            if (!id) ev.AcquireFor(1ms);
        }
        return false;
    };
    const RequestConnect c = Connect(VTC_ListeningPort(), static_cast<uint8_t>(state.range(0)));
    MCT_SendMessage(opener, VTC_MSG_REQUEST_CONNECT, 0, transport, 0, 0, &c, sizeof c);
    ConnectResponse r{};
    // The copy runs only if the response arrived; the comma expression then yields its status,
    // where nonzero means refused.
    if (!wait(opener, openerEvent, VTC_EVT_CONNECT_RESPONSE) ||
        (std::memcpy(&r, buf.data(), sizeof r), r.status)) {
        state.SkipWithError("session did not open");
    } else {
        const SendCmdRequest cmd = Command(r.hostId);
        ServerReplyRequest reply{};
        reply.length = 40;
        std::memset(reply.data, 'r', reply.length);
        for (auto _ : state) {
            MCT_SendMessage(opener, VTC_MSG_SEND_CMD, 0, transport, 0, 0, &cmd, sizeof cmd);
            if (!wait(consumer, consumerEvent, VTC_EVT_SERVER_COMMAND)) {
                state.SkipWithError("command lost");
                break;
            }
            // Copied out at once, since both modules' waits share buf and the next one overwrites
            // it.
            std::memcpy(&reply.replyKey, buf.data(), 4);
            MCT_SendMessage(consumer, VTC_MSG_SERVER_REPLY, 0, transport, 0, 0, &reply, sizeof reply);
            if (!wait(opener, openerEvent, VTC_EVT_SEND_CMD_RESPONSE)) {
                state.SkipWithError("reply lost");
                break;
            }
        }
        state.SetItemsProcessed(state.iterations());
    }
    // The semaphores are locals, so the modules must let go of them before this function returns.
    MCT_SetModuleEvent(opener, nullptr);
    MCT_SetModuleEvent(consumer, nullptr);
    MCT_UnregisterModule(opener);
    MCT_UnregisterModule(consumer);
    MCT_Destroy();
    VTCD_Shutdown();
    VTC_SetAccountCheck({});
}
// Timed by the wall clock, as the transport's threads do work that the benchmark thread's
// processor time would not show.
BENCHMARK(BM_RoundTripThroughModules)->Arg(0)->Arg(1)->ArgNames({"ack"})->MinTime(1.0)->UseRealTime();

}  // namespace
