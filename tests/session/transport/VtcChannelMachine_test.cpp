// The channel machines driven without sockets: each input's new state and
// the actions that the side is asked to carry out.
#include "session/transport/VtcChannelMachine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "session/transport/VtcMessages.h"
#include "session/transport/VtcWire.h"

using namespace vtc;

namespace {

// Actions as short texts, so that a sequence reads at a glance.
std::string Text(const ChannelAction& a) {
    // Each kind prints only the fields that matter to it, so a test does not check the others: a
    // SendRequest shows its op but not, for instance, a status.
    switch (a.kind) {
        case ChannelAction::SendRequest:
            return "send" + std::to_string(static_cast<int>(a.op));
        case ChannelAction::Answer:
            // The id is printed in decimal after the base is taken off: event 0x190D with status 0
            // becomes "answer13=0".
            return "answer" + std::to_string(a.event - 0x1900) + "=" + std::to_string(a.status);
        case ChannelAction::SessionError:
            return "error=" + std::to_string(a.status);
        case ChannelAction::Reply:
            return "reply" + std::to_string(a.seq) + "=" + std::to_string(a.status);
        case ChannelAction::SendClosed:
            return "class8";
        case ChannelAction::ChannelClosed:
            return "channelClosed";
        case ChannelAction::CloseResult:
            return "closeResult";
        case ChannelAction::StartMemory:
            return "startMem";
        case ChannelAction::PauseMemory:
            return "pauseMem";
        case ChannelAction::CloseMemory:
            return "closeMem";
        case ChannelAction::Free:
            return "free";
    }
    // Reached only by a kind the switch does not list; the "?" matches no expected text, so the
    // comparison fails visibly.
    return "?";
}
// Order is kept, so comparing the result checks the sequence of the actions and not just their
// presence.
std::vector<std::string> Texts(const ChannelActions& actions) {
    std::vector<std::string> out;
    for (const ChannelAction& a : actions) out.push_back(Text(a));
    return out;
}
using V = std::vector<std::string>;

// Event ids relative to 0x1900, as Text writes them.
const std::string kLink = "answer13", kTransfer = "answer17", kStop = "answer18", kDestroy = "answer19";

// A client channel taken to Started (open answered with seq 1, start with seq 2).
ClientChannelMachine Started() {
    // The machine does not number its requests. Whoever sends them stores the number in openSeq or
    // reqSeq afterwards, and OnReply compares against it; here the test plays that part.
    ClientChannelMachine m;
    m.Opened();
    m.openSeq = 1;
    m.OnReply(VTC_STATUS_OK, 1);
    m.Start();
    m.reqSeq = 2;
    m.OnReply(VTC_STATUS_OK, 2);
    return m;
}

// The whole life of a channel in the opener's hands. Each step relies on the state the step before
// has left, so the calls cannot be reordered.
TEST(ClientChannelMachine, OpensStartsStopsAndCloses) {
    ClientChannelMachine m;
    EXPECT_EQ(Texts(m.Opened()), V{"send0"});
    EXPECT_EQ(m.state, ChannelState::OpenRequested);
    m.openSeq = 1;
    EXPECT_EQ(Texts(m.OnReply(VTC_STATUS_OK, 9)), V{});  // not the open's answer
    EXPECT_EQ(Texts(m.OnReply(VTC_STATUS_OK, 1)), V{kLink + "=0"});
    EXPECT_EQ(m.state, ChannelState::Open);

    // The memory channel is started ahead of the request, without waiting for the server's answer.
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(Texts(m.Start()), (V{"startMem", "send1"}));
    m.reqSeq = 2;
    EXPECT_EQ(Texts(m.OnReply(5, 2)), V{kTransfer + "=5"});  // the server's status is passed on
    // Even with status 5 the state becomes Started; the opener learns of the status from the
    // answer alone.
    EXPECT_EQ(m.state, ChannelState::Started);

    EXPECT_EQ(Texts(m.Stop()), V{"send2"});
    m.reqSeq = 3;
    EXPECT_EQ(Texts(m.OnReply(VTC_STATUS_OK, 3)), V{"pauseMem"});  // answered after the pause
    EXPECT_EQ(Texts(m.OnMemory(MemoryEvent::Paused)), V{kStop + "=0"});
    EXPECT_EQ(m.state, ChannelState::Open);

    EXPECT_EQ(Texts(m.Destroy()), V{"send3"});
    // The reason decides what happens at the end: only a close asked for by the opener gives a
    // destroy answer. The refused, server and error closes below end with a plain free.
    EXPECT_EQ(m.closeReason, CloseReason::Opener);
    m.reqSeq = 4;
    EXPECT_EQ(Texts(m.OnReply(VTC_STATUS_OK, 4)), V{"closeMem"});
    // The record is freed last, after both the server's reply and the memory channel's own report
    // have come.
    EXPECT_EQ(Texts(m.OnMemory(MemoryEvent::Closed)), (V{kDestroy + "=0", "free"}));
}

TEST(ClientChannelMachine, RequestsInTheWrongStateAreRefused) {
    // One row for each refusal: the state is set directly, the request is called through a member
    // pointer, and the answer must carry 21.
    struct Case {
        const char* name;
        ChannelState state;
        ChannelActions (ClientChannelMachine::*request)();
        std::string answer;
    };
    const Case cases[] = {
        {"start before the open is answered", ChannelState::OpenRequested, &ClientChannelMachine::Start,
         kTransfer + "=21"},
        {"start when started", ChannelState::Started, &ClientChannelMachine::Start, kTransfer + "=21"},
        {"stop when open", ChannelState::Open, &ClientChannelMachine::Stop, kStop + "=21"},
        {"destroy while a start waits", ChannelState::StartRequested, &ClientChannelMachine::Destroy,
         kDestroy + "=21"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClientChannelMachine m;
        m.state = c.state;
        EXPECT_EQ(Texts((m.*c.request)()), V{c.answer});
        // A refused request must leave no trace, or the request still outstanding would meet the
        // wrong state when its reply comes.
        EXPECT_EQ(m.state, c.state);
    }
    // A channel already closing for an error or the server's close: 20.
    ClientChannelMachine m;
    m.state = ChannelState::Closing;
    m.closeReason = CloseReason::Server;
    // 20 instead of 21 tells the opener that the channel is already on its way out, not that the
    // request came too early.
    EXPECT_EQ(Texts(m.Destroy()), V{kDestroy + "=20"});
}

TEST(ClientChannelMachine, ARefusedOpenClosesTheMemoryChannelWithoutADestroyAnswer) {
    ClientChannelMachine m;
    m.Opened();
    m.openSeq = 7;
    // The server's 3 is not passed on: a refused open is answered with 26, while a start's status
    // goes through unchanged. No close request is sent, only the memory channel is closed.
    EXPECT_EQ(Texts(m.OnReply(3, 7)), (V{kLink + "=26", "closeMem"}));
    EXPECT_EQ(m.closeReason, CloseReason::Refused);
    EXPECT_EQ(Texts(m.OnMemory(MemoryEvent::Closed)), V{"free"});
}

TEST(ClientChannelMachine, TheServersCloseOfAStartedChannel) {
    ClientChannelMachine m = Started();
    // No "send3" here: the server has closed its end already, so there is nothing to ask of it.
    EXPECT_EQ(Texts(m.OnServerClosed()), (V{"error=26", "closeMem"}));
    EXPECT_EQ(m.state, ChannelState::Closing);
    EXPECT_EQ(Texts(m.OnMemory(MemoryEvent::Closed)), V{"free"});  // no DestroyMemoryResponse

    // During a stop: the channel closes once the pause is reported.
    m = Started();
    m.Stop();
    m.reqSeq = 3;
    // While the stop is outstanding the server's close is only remembered. Closing at once would
    // overtake the pause that the stop is about to ask for.
    EXPECT_EQ(Texts(m.OnServerClosed()), V{});
    m.OnReply(VTC_STATUS_OK, 3);
    EXPECT_EQ(Texts(m.OnMemory(MemoryEvent::Paused)), V{"closeMem"});
    EXPECT_EQ(Texts(m.OnMemory(MemoryEvent::Closed)), V{"free"});
}

TEST(ClientChannelMachine, AMemoryErrorOvertakesTheOutstandingRequest) {
    ClientChannelMachine m = Started();
    m.Stop();
    // One memory error gives three actions in this order: the session error, the answer to the
    // waiting stop, and the close request to the server. Both reports carry 28, not the memory
    // channel's own code.
    EXPECT_EQ(Texts(m.OnMemory(MemoryEvent::Error, -6)), (V{"error=28", kStop + "=28", "send3"}));
    EXPECT_EQ(m.closeReason, CloseReason::Error);
    // The raw code is kept as unsigned, so -6 reads back as 4294967290.
    EXPECT_EQ(m.lastStatus, static_cast<uint32_t>(-6));
    m.reqSeq = 4;
    // A memory channel that closed before the server answered: freed at once.
    EXPECT_EQ(Texts(m.OnMemory(MemoryEvent::Closed)), V{});
    // Closing needs two events, the server's reply and the memory channel's end, and they can come
    // in either order. The flag records that the second came first, so the reply alone frees the
    // record.
    EXPECT_TRUE(m.memClosed);
    EXPECT_EQ(Texts(m.OnReply(VTC_STATUS_OK, 4)), V{"free"});
}

// The opener is owed an answer to its start even though the channel is closing: status 0 gives 27,
// and status 4 gives 26, not the 4 itself.
TEST(ClientChannelMachine, AStartAnsweredWhileClosing) {
    for (uint8_t status : {uint8_t(0), uint8_t(4)}) {
        ClientChannelMachine m;
        m.Opened();
        m.openSeq = 1;
        m.OnReply(VTC_STATUS_OK, 1);
        m.Start();
        m.reqSeq = 2;
        m.OnServerClosed();  // the start is still outstanding
        EXPECT_EQ(Texts(m.OnReply(status, 2)), V{kTransfer + (status ? "=26" : "=27")});
    }
}

// ---------------------------------------------------------------- listening side

ServerChannelMachine ServerStarted() {
    // On this side the sequence numbers come in with the requests, 1 for the open and 2 for the
    // start, and are echoed in the replies.
    ServerChannelMachine m;
    m.Opened(1);
    m.OnRequest(ChannelOp::Start, 2);
    return m;
}

TEST(ServerChannelMachine, StartStopAndTheClientsClose) {
    ServerChannelMachine m;
    EXPECT_EQ(Texts(m.Opened(1)), V{"reply1=0"});
    EXPECT_EQ(Texts(m.OnRequest(ChannelOp::Stop, 2)), V{});  // not started: no answer
    EXPECT_EQ(Texts(m.OnRequest(ChannelOp::Start, 3)), (V{"startMem", "reply3=0"}));
    // A stop is not answered at once. Its number 4 is held until the memory channel reports the
    // pause, so the client hears of the stop only when sending has ended.
    EXPECT_EQ(Texts(m.OnRequest(ChannelOp::Stop, 4)), V{"pauseMem"});
    EXPECT_EQ(Texts(m.OnMemory(MemoryEvent::Paused)), V{"reply4=0"});
    EXPECT_EQ(m.state, ChannelState::Open);
    EXPECT_EQ(Texts(m.OnRequest(ChannelOp::Close, 5)), V{"closeMem"});
    // The second close does not replace the held number: the reply below still carries 5, not 6.
    EXPECT_EQ(Texts(m.OnRequest(ChannelOp::Close, 6)), V{});  // answered once
    EXPECT_EQ(Texts(m.OnMemory(MemoryEvent::Closed)), (V{"reply5=0", "channelClosed", "free"}));
}

TEST(ServerChannelMachine, TheConsumersClose) {
    ServerChannelMachine m = ServerStarted();
    // The client is told first, then the memory channel is closed.
    EXPECT_EQ(Texts(m.ConsumerClose()), (V{"class8", "closeMem"}));
    // A start that crosses the close on its way still gets a reply, with 27, so the client's
    // request does not stay open.
    EXPECT_EQ(Texts(m.OnRequest(ChannelOp::Start, 9)), V{"reply9=27"});
    // The consumer asked for this close and gets a closeResult; channelClosed is for closes it did
    // not ask for.
    EXPECT_EQ(Texts(m.OnMemory(MemoryEvent::Closed)), (V{"closeResult", "free"}));

    // During a client's stop: after the stop's answer.
    m = ServerStarted();
    m.OnRequest(ChannelOp::Stop, 3);
    EXPECT_EQ(Texts(m.ConsumerClose()), V{});
    // The held stop is answered before the close goes out, so the client sees its own request
    // finished first.
    EXPECT_EQ(Texts(m.OnMemory(MemoryEvent::Paused)), (V{"reply3=0", "class8", "closeMem"}));
    EXPECT_EQ(Texts(m.OnMemory(MemoryEvent::Closed)), (V{"closeResult", "free"}));
}

TEST(ServerChannelMachine, MemoryFailures) {
    ServerChannelMachine m = ServerStarted();
    // A memory failure closes the channel without a request from either side, so the client gets
    // the close message and the consumer gets channelClosed.
    EXPECT_EQ(Texts(m.OnMemory(MemoryEvent::Error)), (V{"class8", "closeMem"}));
    EXPECT_EQ(Texts(m.OnMemory(MemoryEvent::Error)), V{});  // already closing
    EXPECT_EQ(Texts(m.OnMemory(MemoryEvent::Closed)), (V{"channelClosed", "free"}));

    m = ServerStarted();  // the client's reject closes the memory channel by itself
    // With the flag set there is no "closeMem", since the memory channel is closing already. The
    // record is still kept until Closed is reported.
    EXPECT_EQ(Texts(m.OnMemory(MemoryEvent::Error, true)), V{"class8"});
    EXPECT_EQ(Texts(m.OnMemory(MemoryEvent::Closed)), (V{"channelClosed", "free"}));
}

}  // namespace
