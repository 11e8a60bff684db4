// The listening side against a bare client that writes packets by hand.
#include "session/transport/VtcServer.h"

#include <gtest/gtest.h>

#include "tests/session/transport/VtcTestPeers.h"

using namespace vtc;
using namespace vtctest;

namespace {

// Setup for the tests of the listening side. The server has two sessions, and the tests play the
// client through raw links on the same loop, so they can send packets that a proper client would
// not. Events meant for the server's consumer land in rec, and the server's answers collect in the
// rx buffer of each link.
class VtcServerTest : public ::testing::Test {
protected:
    // The manual clock is installed before the server exists, so the server does not start on
    // another time base. Port 0 lets the system pick a free port, which Dial asks the server for.
    void SetUp() override {
        rt::SetClock(&clock);
        server = std::make_unique<VtcServerSide>(
            loop, 2, kConsumer, rec.Fn(), [](const std::string& u, const std::string& p, const std::string&) {
                // The one accepted pair. A login with any other name or password is answered with
                // VTC_STATUS_BAD_CREDENTIALS.
                return u == "op" && p == "pw";
            });
        ASSERT_EQ(server->Listen(kHost, 0), rt::kSuccess);
    }
    void TearDown() override {
        links.clear();
        server.reset();
        rt::SetClock(nullptr);
    }
    // Returns once the connection is up and reading has started. The reference stays valid when
    // more links are dialled, because the vector holds pointers and growing it does not move the
    // links themselves.
    RawLink& Dial() {
        links.push_back(std::make_unique<RawLink>(loop));
        RawLink& l = *links.back();
        bool done = false;
        l.sock->Connect({kHost, server->Port()}, [&](rt::Status st, std::size_t) {
            EXPECT_EQ(st, rt::kSuccess);
            done = true;
        });
        EXPECT_TRUE(RunUntil(loop, [&] { return done; }));
        l.Read();
        return l;
    }
    // Waits for the login answer: (status, session id).
    std::pair<uint8_t, uint16_t> LoginReply(RawLink& l) {
        // Take fails until a whole login answer has arrived and then removes it from rx, so that
        // later checks on rx see only what came after the login.
        Packet p;
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(RunUntil(loop, [&] { return l.Take(VtcBody::ConnectReply, p, bytes); }));
        return {p.header.code, p.reply.sessionId};
    }
    // A control and a data link logged in; returns the session id.
    uint16_t OpenSession(RawLink*& ctrl, uint16_t seq = 0, uint8_t ack = 0) {
        // The control link has to log in first, because its answer carries the session id that the
        // data link's login must name. ctrl is handed back to the caller, while the data link just
        // stays open in links.
        ctrl = &Dial();
        ctrl->Send(Login(VTC_LINK_CONTROL, 0, seq, "op", "pw", ack));
        const auto [status, sid] = LoginReply(*ctrl);
        EXPECT_EQ(status, 0);
        RawLink& data = Dial();
        data.Send(Login(VTC_LINK_DATA, sid, 0, "op", "pw", ack));
        EXPECT_EQ(LoginReply(data).first, 0);
        return sid;
    }
    // Moves the clock in one step, then lets the loop handle what became due.
    void Advance(std::chrono::seconds s) {
        clock.Advance(s);
        Settle(loop);
    }

    // The loop uses the clock, and the server and links use the loop, so they are declared in that
    // order and destroyed in reverse.
    rt::ManualClock clock;
    rt::IoLoop loop{&clock};
    Recorder rec;
    std::unique_ptr<VtcServerSide> server;
    std::vector<std::unique_ptr<RawLink>> links;
};

TEST_F(VtcServerTest, ARepeatedCommandIsDeliveredOnceAcrossTheWrap) {
    RawLink* ctrl = nullptr;
    OpenSession(ctrl, 65534);  // the login took 65534: commands follow at 65535, 0, 1
    ctrl->Send(DataPacket(VTC_CLASS_REQUEST, VTC_CODE_CMD, 65535, "a"));
    ASSERT_TRUE(RunUntil(loop, [&] { return rec.Count(VTC_EVT_SERVER_COMMAND) == 1; }));
    ctrl->Send(DataPacket(VTC_CLASS_REQUEST, VTC_CODE_CMD, 0, "b"));
    ASSERT_TRUE(RunUntil(loop, [&] { return rec.Count(VTC_EVT_SERVER_COMMAND) == 2; }));
    // Sequence numbers are 16 bits wide and wrap, so 0 is one after 65535 and new, while 65535 is
    // one before 0 and old. A plain comparison of the values would get both wrong.
    ctrl->Send(DataPacket(VTC_CLASS_REQUEST, VTC_CODE_CMD, 0, "b"));      // repeated
    ctrl->Send(DataPacket(VTC_CLASS_REQUEST, VTC_CODE_CMD, 65535, "a"));  // older still
    // Sent last on the same link, so once "c" has been delivered the two repeats before it have
    // already been dealt with.
    ctrl->Send(DataPacket(VTC_CLASS_REQUEST, VTC_CODE_CMD, 1, "c"));
    ASSERT_TRUE(RunUntil(loop, [&] { return rec.Count(VTC_EVT_SERVER_COMMAND) == 3; }));
    Settle(loop);
    EXPECT_EQ(rec.Count(VTC_EVT_SERVER_COMMAND), 3u);
    const auto last = rec.Last(VTC_EVT_SERVER_COMMAND)->As<ServerCommand>();
    EXPECT_EQ(last.data[0], 'c');
    // The upper half of the reply key is the command's sequence number, here 1.
    EXPECT_EQ(last.replyKey >> 16, 1u);
}

TEST_F(VtcServerTest, LinksThatDoNotLogInAreClosed) {
    const std::size_t idle = server->FreeLinks();
    RawLink& silent = Dial();
    // Waits until the server has taken the link into use, so that the 15 s allowed for a login are
    // already running when the clock moves.
    ASSERT_TRUE(RunUntil(loop, [&] { return server->FreeLinks() == idle - 1; }));
    Advance(14s);
    EXPECT_FALSE(silent.ended);
    Advance(1s);
    ASSERT_TRUE(RunUntil(loop, [&] { return silent.ended; }));

    RawLink& stranger = Dial();  // a first packet that is not a login: closed at once, unanswered
    stranger.Send(Header(VTC_CLASS_REQUEST, VTC_CODE_KEEPALIVE, 0));
    ASSERT_TRUE(RunUntil(loop, [&] { return stranger.ended; }));
    EXPECT_TRUE(stranger.rx.empty());

    RawLink& big = Dial();  // a login body over 1024 bytes
    std::vector<uint8_t> p = Header(VTC_CLASS_REQUEST, VTC_CODE_OPEN, 0);
    // High byte first, 0x0401 is 1024 + 1 = 1025. No body follows, so the server has to close the
    // link on the announced length alone.
    p.insert(p.end(), {0x04, 0x01});
    big.Send(p);
    ASSERT_TRUE(RunUntil(loop, [&] { return big.ended; }));
    // All three links have gone back to the pool, whichever way they ended.
    ASSERT_TRUE(RunUntil(loop, [&] { return server->FreeLinks() == idle; }));
}

TEST_F(VtcServerTest, LoginRefusals) {
    RawLink* ctrl = nullptr;
    const uint16_t sid = OpenSession(ctrl);

    RawLink& second = Dial();  // a second control login gets a new session
    second.Send(Login(VTC_LINK_CONTROL, 0, 0, "op", "pw"));
    const auto [st2, sid2] = LoginReply(second);
    EXPECT_EQ(st2, 0);
    EXPECT_NE(sid2, sid);

    struct Case {
        std::vector<uint8_t> login;
        uint8_t status;
    };
    // Both sessions are in use by now, yet a wrong name or password is still answered with
    // VTC_STATUS_BAD_CREDENTIALS, so the lack of a free session does not hide it.
    const Case cases[] = {
        {Login(VTC_LINK_DATA, sid, 0, "op", "pw"), VTC_STATUS_REFUSED},   // data link already attached
        {Login(VTC_LINK_DATA, 9, 0, "op", "pw"), VTC_STATUS_REFUSED},     // unknown session
        {Login(VTC_LINK_CONTROL, 0, 0, "op", "pw"), VTC_STATUS_REFUSED},  // no free session (2 in use)
        {Login(VTC_LINK_CONTROL, 0, 0, "op", "bad"), VTC_STATUS_BAD_CREDENTIALS},
        {Login(VTC_LINK_CONTROL, 0, 0, "intruder", "pw"), VTC_STATUS_BAD_CREDENTIALS},
    };
    for (const Case& c : cases) {
        RawLink& l = Dial();
        l.Send(c.login);
        EXPECT_EQ(LoginReply(l).first, c.status);
        ASSERT_TRUE(RunUntil(loop, [&] { return l.ended; }));  // and the link is closed
    }
    // Only the first session has both of its links. The second one logged in on its control link
    // alone, so it is not reported.
    EXPECT_EQ(rec.Count(VTC_EVT_SERVER_SESSION_OPENED), 1u);
}

TEST_F(VtcServerTest, ASessionWithoutKeepAlivesEndsAfter20Seconds) {
    RawLink* ctrl = nullptr;
    const uint16_t sid = OpenSession(ctrl);
    // The keep-alive at 15 s starts the 20 s afresh: the session is still open 19 s later, 34 s
    // after the login, and ends one second after that.
    Advance(15s);
    ctrl->Send(Header(VTC_CLASS_REQUEST, VTC_CODE_KEEPALIVE, 1));
    // The answer to a keep-alive is a bare 4-byte header, which repeats the sequence number of the
    // request.
    ASSERT_TRUE(RunUntil(loop, [&] { return ctrl->rx.size() >= 4; }));
    EXPECT_EQ(ctrl->Peek().cls, VTC_CLASS_REPLY);
    EXPECT_EQ(ctrl->Peek().seq, 1);
    Advance(19s);
    EXPECT_EQ(server->SessionState(sid), VTC_SERVER_OPEN);
    Advance(1s);
    EXPECT_EQ(server->SessionState(sid), VTC_SERVER_FREE);
    ASSERT_TRUE(RunUntil(loop, [&] { return rec.Count(VTC_EVT_SERVER_SESSION_CLOSED) == 1; }));
    EXPECT_EQ(rec.Last(VTC_EVT_SERVER_SESSION_CLOSED)->As<ServerSessionClosed>().sessionId, sid);
}

// A request for a channel that the server does not have is answered with a status and the session
// lives on. A packet that only a server may send ends the session and closes its link.
TEST_F(VtcServerTest, ChannelRequestsForUnknownChannelsAndStrayPackets) {
    RawLink* ctrl = nullptr;
    const uint16_t sid = OpenSession(ctrl);
    std::vector<uint8_t> open(6);
    VtcComposeChannelRequest(open.data(), 0, 1, 1234);
    ctrl->Send(open);
    ASSERT_TRUE(RunUntil(loop, [&] { return ctrl->rx.size() >= 4; }));
    EXPECT_EQ(ctrl->Peek().cls, VTC_CLASS_CHANNEL_REPLY);
    EXPECT_EQ(ctrl->Peek().code, VTC_STATUS_UNKNOWN_CHANNEL);

    ctrl->Send(Header(VTC_CLASS_TRANSFER_ANNOUNCE, 0, 2));  // a server's packet, from a client
    ASSERT_TRUE(RunUntil(loop, [&] { return server->SessionState(sid) == VTC_SERVER_FREE; }));
    EXPECT_EQ(rec.Count(VTC_EVT_SERVER_SESSION_CLOSED), 1u);
    ASSERT_TRUE(RunUntil(loop, [&] { return ctrl->ended; }));
}

TEST_F(VtcServerTest, NotificationsNeedAKnownSessionAndAFreeRecord) {
    ServerNotifyRequest n{};
    n.sessionId = 1;
    n.length = 1;
    n.value = 77;
    // No session has been opened yet. The error comes back within the call and carries the
    // caller's value, 77, so that the caller can tell which notification failed.
    server->ServerNotify(n);
    ASSERT_NE(rec.Last(VTC_EVT_SESSION_ERROR), nullptr);
    EXPECT_EQ(rec.Last(VTC_EVT_SESSION_ERROR)->As<StatusPair>().status, VTC_SE_UNKNOWN_SESSION);
    EXPECT_EQ(rec.Last(VTC_EVT_SESSION_ERROR)->As<StatusPair>().value, 77u);

    RawLink* ctrl = nullptr;
    n.sessionId = OpenSession(ctrl, 0, 1);  // acknowledged link: records wait for class 5
    // A record is taken when the call is made and not when the packet leaves, so three calls
    // without polling use up all three.
    for (int i = 0; i < 3; ++i) server->ServerNotify(n);
    EXPECT_EQ(rec.Count(VTC_EVT_SESSION_ERROR), 1u);
    server->ServerNotify(n);
    EXPECT_EQ(rec.Last(VTC_EVT_SESSION_ERROR)->As<StatusPair>().status, VTC_SE_NO_NOTIFY_RECORD);
    // Notifications of a session are numbered from 0, so this acknowledges the first and frees one
    // record. The next call then succeeds, and the error count stays at 2.
    ctrl->Send(Header(VTC_CLASS_NOTIFY_ACK, 0, 0));
    Settle(loop);
    server->ServerNotify(n);
    EXPECT_EQ(rec.Count(VTC_EVT_SESSION_ERROR), 2u);
}

}  // namespace

namespace {

TEST_F(VtcServerTest, ARefusedCommandIsOfferedAgainAndTheNextOneWaitsForIt) {
    RawLink* ctrl = nullptr;
    OpenSession(ctrl, 0, 1);
    // Only one event is refused, yet no command is recorded before the retry. The second command
    // was therefore not even offered, which keeps commands in order, unlike notifications on the
    // client side.
    rec.refuse = 1;
    ctrl->Send(DataPacket(VTC_CLASS_REQUEST, VTC_CODE_CMD, 1, "first"));
    ctrl->Send(DataPacket(VTC_CLASS_REQUEST, VTC_CODE_CMD, 2, "second"));
    Settle(loop);
    EXPECT_EQ(rec.Count(VTC_EVT_SERVER_COMMAND), 0u);
    EXPECT_TRUE(ctrl->rx.empty());  // nothing acknowledged yet
    Advance(1s);
    ASSERT_TRUE(RunUntil(loop, [&] { return rec.Count(VTC_EVT_SERVER_COMMAND) == 2; }));
    // After the retry the two come in the order they were sent, "first" and then "second".
    EXPECT_EQ(rec.events[rec.events.size() - 2].As<ServerCommand>().data[0], 'f');
    EXPECT_EQ(rec.Last(VTC_EVT_SERVER_COMMAND)->As<ServerCommand>().data[0], 's');
    // Both were acknowledged with class 2, in order.
    ASSERT_TRUE(RunUntil(loop, [&] { return ctrl->rx.size() >= 8; }));
    // Eight bytes are two bare headers. Peek shows the older one, which acknowledges the first
    // command. An acknowledgement is held back until the consumer has accepted the command.
    EXPECT_EQ(ctrl->Peek().cls, VTC_CLASS_REQUEST_ACK);
    EXPECT_EQ(ctrl->Peek().seq, 1);
}

TEST_F(VtcServerTest, RepliesAreKeptForEveryOutstandingCommandAndARefusedOneCanBeOfferedAgain) {
    RawLink* ctrl = nullptr;
    const uint16_t sid = OpenSession(ctrl, 0, 1);  // acknowledged: a reply is held until class 3
    ServerReplyRequest reply{};
    reply.length = 1;
    // The client has sent no commands here. The server takes the session and the sequence number
    // from the key alone, so a reply with seq 2 for session 1 has the key 0x00020001.
    for (uint16_t seq = 1; seq <= 4; ++seq) {
        reply.replyKey = (uint32_t(seq) << 16) | sid;
        reply.data[0] = static_cast<uint8_t>('0' + seq);
        server->ServerReply(reply);
    }
    // Three go out in order; the fourth is refused with its key.
    std::string got;
    Packet p;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(RunUntil(loop, [&] {
        while (ctrl->Take(VtcBody::Data, p, bytes))
            got += static_cast<char>(bytes[6]);  // after header and length
        return got.size() == 3;
    }));
    EXPECT_EQ(got, "123");
    // The loop left the fourth reply in the variable, so the key reported must be that of seq 4.
    // It tells the caller which reply to offer again.
    ASSERT_NE(rec.Last(VTC_EVT_SESSION_ERROR), nullptr);
    EXPECT_EQ(rec.Last(VTC_EVT_SESSION_ERROR)->As<StatusPair>().status, VTC_SE_NO_REPLY_RECORD);
    EXPECT_EQ(rec.Last(VTC_EVT_SESSION_ERROR)->As<StatusPair>().value, reply.replyKey);

    // Acknowledges the middle reply while the first is still held, so records are released one by
    // one and not in the order they were sent.
    ctrl->Send(Header(VTC_CLASS_REPLY_ACK, 0, 2));  // frees the second reply's record
    Settle(loop);
    // The same reply as the one refused before. It now finds the free record and goes out with its
    // own sequence number, 4.
    server->ServerReply(reply);
    ASSERT_TRUE(RunUntil(loop, [&] { return ctrl->Take(VtcBody::Data, p, bytes); }));
    EXPECT_EQ(p.header.seq, 4);
    EXPECT_EQ(rec.Count(VTC_EVT_SESSION_ERROR), 1u);
}

TEST_F(VtcServerTest, ASessionNeverReportedOpenIsNeverReportedClosed) {
    // Control links only: the sessions wait for their data links when a
    // stray packet and then the watchdog end them.
    RawLink& a = Dial();
    a.Send(Login(VTC_LINK_CONTROL, 0, 0, "op", "pw"));
    const uint16_t sidA = LoginReply(a).second;
    // An announcement comes from servers only, so it ends the session at once. The data link is
    // still missing, so the consumer has not heard of this session and must not hear of its end.
    a.Send(Header(VTC_CLASS_TRANSFER_ANNOUNCE, 0, 1));
    ASSERT_TRUE(RunUntil(loop, [&] { return server->SessionState(sidA) == VTC_SERVER_FREE; }));

    RawLink& b = Dial();
    b.Send(Login(VTC_LINK_CONTROL, 0, 0, "op", "pw"));
    const uint16_t sidB = LoginReply(b).second;
    // The 20 s limit on silence also covers a session that is still waiting for its data link, so
    // a half-finished login does not hold a slot for good.
    Advance(20s);
    EXPECT_EQ(server->SessionState(sidB), VTC_SERVER_FREE);
    Settle(loop);
    EXPECT_EQ(rec.Count(VTC_EVT_SERVER_SESSION_OPENED), 0u);
    EXPECT_EQ(rec.Count(VTC_EVT_SERVER_SESSION_CLOSED), 0u);
}

}  // namespace
