// The client side against the system's own listening side, over loopback.
#include <gtest/gtest.h>

#include "session/transport/VtcClient.h"
#include "session/transport/VtcServer.h"
#include "tests/session/transport/VtcTestPeers.h"

using namespace vtc;
using namespace vtctest;

namespace {

class VtcSessionTest : public ::testing::TestWithParam<uint8_t> {
protected:
    void SetUp() override {
        rt::SetClock(&clock);
        server = std::make_unique<VtcServerSide>(
            loop, 4, kConsumer, srv.Fn(),
            [this](const std::string& u, const std::string& p, const std::string&) {
                return u == "operator" && p == password;
            });
        ASSERT_EQ(server->Listen(kHost, 0), rt::kSuccess);
        client = std::make_unique<VtcClientSide>(loop, 4, cli.Fn(), Resolver{});
    }
    void TearDown() override {
        client.reset();
        server.reset();
        rt::SetClock(nullptr);
    }
    template <class Pred>
    bool Run(Pred p) {
        return RunUntil(loop, p);
    }
    void Advance(std::chrono::seconds s) {
        clock.Advance(s);
        Settle(loop);
    }
    ConnectResponse Connect(const std::string& pw, uint8_t ack) {
        RequestConnect r{};
        CopyField(r.host, sizeof r.host, kHost);
        CopyField(r.user, sizeof r.user, "operator");
        CopyField(r.password, sizeof r.password, pw);
        r.port = server->Port();
        r.ctrlAck = r.dataAck = ack;
        r.RHostUD = 0x55;
        const std::size_t before = cli.Count(VTC_EVT_CONNECT_RESPONSE);
        client->RequestConnect(kOpener, r);
        EXPECT_TRUE(Run([&] { return cli.Count(VTC_EVT_CONNECT_RESPONSE) > before; }));
        return cli.Last(VTC_EVT_CONNECT_RESPONSE)->As<ConnectResponse>();
    }
    static std::string Text(const uint8_t* data, uint16_t length) {
        return std::string(reinterpret_cast<const char*>(data), length);
    }

    rt::ManualClock clock;
    rt::IoLoop loop{&clock};
    Recorder cli, srv;
    std::string password = "secret";
    std::unique_ptr<VtcServerSide> server;
    std::unique_ptr<VtcClientSide> client;
};

TEST_P(VtcSessionTest, CommandsRepliesAndNotificationsFlowBothWays) {
    const uint8_t ack = GetParam();
    const auto c = Connect("secret", ack);
    ASSERT_EQ(c.status, VTC_OK);
    EXPECT_EQ(c.ctrlAck, ack);
    EXPECT_EQ(c.RHostUD, 0x55u);
    const auto opened = srv.Last(VTC_EVT_SERVER_SESSION_OPENED)->As<ServerSessionOpened>();
    EXPECT_EQ(FieldText(opened.user, sizeof opened.user), "operator");
    EXPECT_EQ(FieldText(opened.peer, sizeof opened.peer).rfind("127.", 0),
              0u);  // the client's loopback address
    EXPECT_EQ(server->SessionState(opened.sessionId), VTC_SERVER_OPEN);

    for (uint32_t i = 0; i < 5; ++i) {
        const bool alt = i % 2 == 1;
        SendCmdRequest cmd{};
        cmd.contextA = 1000 + i;
        cmd.contextB = 2000 + i;
        cmd.hostId = c.hostId;
        const std::string text = "<CMD ID=\"" + std::to_string(i) + "\"/>";
        cmd.length = static_cast<uint16_t>(text.size());
        std::memcpy(cmd.data, text.data(), text.size());
        client->SendCmd(kOpener, cmd, alt);
        const uint16_t evt = alt ? VTC_EVT_SERVER_COMMAND_ALT : VTC_EVT_SERVER_COMMAND;
        ASSERT_TRUE(Run([&] {
            return srv.Count(VTC_EVT_SERVER_COMMAND) + srv.Count(VTC_EVT_SERVER_COMMAND_ALT) == i + 1;
        }));
        const auto got = srv.Last(evt)->As<ServerCommand>();
        EXPECT_EQ(Text(got.data, got.length), text);
        EXPECT_EQ(got.sessionId, opened.sessionId);

        ServerReplyRequest reply{};
        reply.replyKey = got.replyKey;
        const std::string answer = "<RESPONSE ID=\"" + std::to_string(i) + "\"/>";
        reply.length = static_cast<uint32_t>(answer.size());
        std::memcpy(reply.data, answer.data(), answer.size());
        server->ServerReply(reply);
        const uint16_t rid = alt ? VTC_EVT_SEND_CMD_RESPONSE_ALT : VTC_EVT_SEND_CMD_RESPONSE;
        ASSERT_TRUE(Run([&] {
            return cli.Count(VTC_EVT_SEND_CMD_RESPONSE) + cli.Count(VTC_EVT_SEND_CMD_RESPONSE_ALT) == i + 1;
        }));
        const auto r = cli.Last(rid)->As<SendCmdResponse>();
        EXPECT_EQ(Text(r.data, r.length), answer);
        EXPECT_EQ(r.contextA, 1000 + i);
        EXPECT_EQ(r.contextB, 2000 + i);
        EXPECT_EQ(r.RHostUD, 0x55u);
        Settle(loop, 5);  // lets the acknowledgements (flag 1) free the send records
    }

    // Notifications: more than the three send records, so with flag 1 the
    // acknowledgements must come back for all of them to go out.
    for (int i = 0; i < 6; ++i) {
        ServerNotifyRequest n{};
        n.sessionId = opened.sessionId;
        const std::string text = "event " + std::to_string(i);
        n.length = static_cast<uint16_t>(text.size());
        std::memcpy(n.data, text.data(), text.size());
        server->ServerNotify(n);
        ASSERT_TRUE(Run([&] { return cli.Count(VTC_EVT_REMOTE_NOTIFY) == static_cast<std::size_t>(i + 1); }));
        const auto got = cli.Last(VTC_EVT_REMOTE_NOTIFY)->As<RemoteNotify>();
        EXPECT_EQ(Text(got.data, got.length), text);
        Settle(loop, 5);
    }
    EXPECT_EQ(srv.Count(VTC_EVT_SESSION_ERROR), 0u);
    EXPECT_EQ(cli.Count(VTC_EVT_SESSION_ERROR), 0u);

    // A clean close: both ends free their sessions.
    client->RequestDisconnect(kOpener, c.hostId);
    ASSERT_TRUE(Run([&] {
        return cli.Count(VTC_EVT_DISCONNECT_RESPONSE) == 1 && srv.Count(VTC_EVT_SERVER_SESSION_CLOSED) == 1;
    }));
    EXPECT_EQ(cli.Last(VTC_EVT_DISCONNECT_RESPONSE)->As<StatusPair>().status, VTC_OK);
    EXPECT_EQ(client->State(c.hostId), VTC_SESSION_FREE);
    EXPECT_EQ(server->SessionState(opened.sessionId), VTC_SERVER_FREE);
    ASSERT_TRUE(Run([&] { return server->FreeLinks() == server->LinkCount() - 1; }));  // one waits in accept
}

// Three commands sent in one turn, each answered as soon as the consumer
// sees it: every reply reaches the opener, in order.
TEST_P(VtcSessionTest, ThreeBackToBackCommandsAllGetTheirReplies) {
    const auto c = Connect("secret", GetParam());
    ASSERT_EQ(c.status, VTC_OK);
    srv.then = [this](const Event& e) {
        if (e.id != VTC_EVT_SERVER_COMMAND) return;
        const auto cmd = e.As<ServerCommand>();
        ServerReplyRequest reply{};
        reply.replyKey = cmd.replyKey;
        reply.length = cmd.length;
        std::memcpy(reply.data, cmd.data, cmd.length);
        // The consumer's reply comes back through the transport's queue: on
        // the next turn of the loop.
        loop.Post([this, reply] { server->ServerReply(reply); });
    };
    for (uint32_t i = 0; i < 3; ++i) {
        SendCmdRequest cmd{};
        cmd.contextA = 100 + i;
        cmd.hostId = c.hostId;
        cmd.length = 1;
        cmd.data[0] = static_cast<uint8_t>('a' + i);
        client->SendCmd(kOpener, cmd, false);
    }
    ASSERT_TRUE(Run([&] { return cli.Count(VTC_EVT_SEND_CMD_RESPONSE) == 3; }));
    std::string order;
    for (const Event& e : cli.events)
        if (e.id == VTC_EVT_SEND_CMD_RESPONSE) {
            const auto r = e.As<SendCmdResponse>();
            EXPECT_EQ(r.contextA, 100u + (r.data[0] - 'a'));
            order += static_cast<char>(r.data[0]);
        }
    EXPECT_EQ(order, "abc");
    EXPECT_EQ(cli.Count(VTC_EVT_SESSION_ERROR), 0u);
    EXPECT_EQ(srv.Count(VTC_EVT_SESSION_ERROR), 0u);
}

INSTANTIATE_TEST_SUITE_P(AckFlag, VtcSessionTest, ::testing::Values(uint8_t(0), uint8_t(1)));

TEST_P(VtcSessionTest, KeepAlivesHoldTheSessionAndALostPeerIsDetected) {
    const auto c = Connect("secret", GetParam());
    ASSERT_EQ(c.status, VTC_OK);
    for (int s = 0; s < 90; ++s) {  // the server's watchdog is 20 s
        clock.Advance(1s);
        Settle(loop, 3);  // a keep-alive and its answer; later seconds poll on
    }
    EXPECT_EQ(client->State(c.hostId), VTC_SESSION_OPEN);
    EXPECT_EQ(srv.Count(VTC_EVT_SERVER_SESSION_CLOSED), 0u);

    server.reset();  // the recorder goes away
    ASSERT_TRUE(Run([&] { return client->State(c.hostId) == VTC_SESSION_FREE; }));
    EXPECT_EQ(cli.Last(VTC_EVT_SESSION_ERROR)->As<StatusPair>().status, VTC_SE_LOST);
}

TEST_F(VtcSessionTest, TheAccountCheckDecidesEveryLogin) {
    EXPECT_EQ(Connect("wrong", 0).status, VTC_STATUS_BAD_CREDENTIALS);
    EXPECT_EQ(srv.Count(VTC_EVT_SERVER_SESSION_OPENED), 0u);
    EXPECT_EQ(client->FreeSessions(), 4u);

    // A listening side started without an account check lets nobody in.
    server = std::make_unique<VtcServerSide>(loop, 4, kConsumer, srv.Fn(), AccountCheck{});
    ASSERT_EQ(server->Listen(kHost, 0), rt::kSuccess);
    EXPECT_EQ(Connect("secret", 0).status, VTC_STATUS_BAD_CREDENTIALS);
}

TEST_F(VtcSessionTest, AClientThatVanishesEndsTheServerSession) {
    const auto c = Connect("secret", 0);
    ASSERT_EQ(c.status, VTC_OK);
    client.reset();
    ASSERT_TRUE(Run([&] { return srv.Count(VTC_EVT_SERVER_SESSION_CLOSED) == 1; }));
}

}  // namespace
