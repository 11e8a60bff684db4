/*
 * Runs the client side of the protocol against a scripted recorder, both on one event loop and
 * with time under the test's control. A test opens a session through the fixture, then pumps the
 * loop so that the client and the fake recorder take turns. What the client tells the module that
 * asked for the session lands in rec, and what it puts on the wire lands in fake. Both keep their
 * history within a test, so later checks compare with an earlier count or clear the events first.
 * Time-outs fire only once a test moves the clock.
 */
#include "session/transport/VtcClient.h"

#include <gtest/gtest.h>

#include "session/dns/DnsMessage.h"
#include "tests/session/transport/VtcTestPeers.h"

using namespace vtc;
using namespace vtctest;

namespace {

// Shared setup for the client tests. A test sets the fake's switches and the resolver's hooks as
// it needs them, calls Make, and then works through the helpers below.
class VtcClientTest : public ::testing::Test {
protected:
    void SetUp() override { rt::SetClock(&clock); }
    // The client goes first, while the manual clock is still installed. The clock is a member of
    // the fixture, so the global pointer to it has to be cleared before the fixture is destroyed.
    void TearDown() override {
        client.reset();
        rt::SetClock(nullptr);
    }
    // count is the number of session slots: after Make(1) a second open finds none free, and the
    // default leaves room for four.
    void Make(uint16_t count = 4) {
        client = std::make_unique<VtcClientSide>(loop, count, rec.Fn(), resolver);
    }

    // Tests the condition before each round, so one that already holds costs no poll, and once
    // more at the end, so one met in the last round still counts. Nothing here moves the clock, so
    // a time-out that is not yet due cannot be what satisfies the condition.
    template <class Pred>
    bool Pump(Pred done, int rounds = 3000) {
        for (int i = 0; i < rounds && !done(); ++i) {
            loop.Poll(1ms);
            fake.Pump();
        }
        return done();
    }
    // The condition never holds, so all 40 rounds run. This is for checks that something does not
    // happen, where there is no event to wait for.
    void Settle() {
        Pump([] { return false; }, 40);
    }
    // Jumps the clock in one step and then lets the due timers and their packets run. Timers that
    // should be seen at different times need separate calls, since everything run after one jump
    // reads the same time.
    void Advance(std::chrono::seconds s) {
        clock.Advance(s);
        Settle();
    }

    // Zeroes the request first, so fields not set here are 0. One ack value serves both links, and
    // rhost is the caller's own number, which comes back in the connect response and as the value
    // of a lost-session error.
    RequestConnect Request(const std::string& host, const std::string& user = "op", uint8_t ack = 0,
                           uint32_t rhost = 0xABC) {
        RequestConnect r{};
        CopyField(r.host, sizeof r.host, host);
        CopyField(r.user, sizeof r.user, user);
        CopyField(r.password, sizeof r.password, "pw");
        r.port = fake.Port();
        r.ctrlAck = ack;
        r.dataAck = ack;
        r.RHostUD = rhost;
        return r;
    }
    // Opens a session and returns its HostID.
    uint16_t Open(uint8_t ack = 0) {
        // Responses to earlier opens stay in rec, so the wait is for one more than before and not
        // for the first.
        const std::size_t before = rec.Count(VTC_EVT_CONNECT_RESPONSE);
        client->RequestConnect(kOpener, Request(kHost, "op", ack));
        // A non-fatal check, because gtest's ASSERT macros cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(Pump([&] { return rec.Count(VTC_EVT_CONNECT_RESPONSE) > before; }));
        const auto r = rec.Last(VTC_EVT_CONNECT_RESPONSE)->As<ConnectResponse>();
        EXPECT_EQ(r.status, VTC_OK);
        return r.hostId;
    }
    // Gives the two contexts different values, so that an answer or error carrying the wrong one
    // shows up. The text has to fit the data area of the request. With alt set, a command that
    // finds no tracker is reported as VTC_SE_NO_BUFFER_ALT instead of VTC_SE_NO_BUFFER.
    void Cmd(uint16_t hostId, uint32_t ctxA, const std::string& text, bool alt = false) {
        SendCmdRequest c{};
        c.contextA = ctxA;
        c.contextB = ctxA + 1;
        c.hostId = hostId;
        c.length = static_cast<uint16_t>(text.size());
        std::memcpy(c.data, text.data(), text.size());
        client->SendCmd(kOpener, c, alt);
    }
    // Looks at the newest error only, and gives 0 when there is none, so that a comparison with an
    // expected error fails instead of reading through a null pointer.
    uint32_t LastError() const {
        const Event* e = rec.Last(VTC_EVT_SESSION_ERROR);
        return e ? e->As<StatusPair>().status : 0;
    }

    // The order of these members matters: the loop takes the clock's address and the fake takes
    // the loop, and members are destroyed in reverse, so the client goes before all that it was
    // built on.
    rt::ManualClock clock;
    rt::IoLoop loop{&clock};
    Recorder rec;
    FakeRecorder fake{loop};
    Resolver resolver;
    std::unique_ptr<VtcClientSide> client;
};

// Each unanswered keep-alive shortens the wait for the next one: 10 s, then 5, 3 and 2 give sends
// at 10, 15, 18 and 20, and one more second without an answer ends the session at 21.
TEST_F(VtcClientTest, KeepAlivesGoOutAt10_15_18_20AndTheSessionIsLostAt21) {
    Make();
    fake.answerKeepAlive = false;
    const uint16_t id = Open();
    const auto opened = clock.Monotonic();
    // One second at a time, so each packet is stamped with the second it was due in. A single jump
    // of 21 s would give them all the same time.
    for (int s = 1; s <= 21; ++s) Advance(1s);
    std::vector<long> at;
    for (const auto& r : fake.received)
        if (r.h.code == VTC_CODE_KEEPALIVE)
            at.push_back(std::chrono::duration_cast<std::chrono::seconds>(r.at - opened).count());
    EXPECT_EQ(at, (std::vector<long>{10, 15, 18, 20}));
    EXPECT_EQ(LastError(), VTC_SE_LOST);
    // The error names the session by the opener's own number, here the default rhost of Request,
    // and not by its HostID.
    EXPECT_EQ(rec.Last(VTC_EVT_SESSION_ERROR)->As<StatusPair>().value, 0xABCu);
    EXPECT_EQ(client->State(id), VTC_SESSION_FREE);
}

TEST_F(VtcClientTest, AnsweredKeepAlivesKeepTheSessionAndAZeroIntervalDoesNotEndIt) {
    // The recorder announces 20 s in one round and 0 in the other. Both must give the same rhythm,
    // six keep-alives in 60 s, so a zero neither ends the session nor floods the link.
    for (uint16_t announced : {uint16_t(20), uint16_t(0)}) {
        Make();
        fake.keepAlive = announced;
        // The fake's counts run on across both rounds, so only the difference belongs to this one.
        const std::size_t before = fake.Count(VTC_CLASS_REQUEST, VTC_CODE_KEEPALIVE);
        const uint16_t id = Open();
        for (int s = 0; s < 60; ++s) {
            clock.Advance(1s);
            Pump([] { return false; }, 4);  // a keep-alive and its answer; later seconds poll on
        }
        EXPECT_EQ(client->State(id), VTC_SESSION_OPEN) << announced;
        EXPECT_EQ(rec.Count(VTC_EVT_SESSION_ERROR), 0u);
        EXPECT_EQ(fake.Count(VTC_CLASS_REQUEST, VTC_CODE_KEEPALIVE) - before, 6u) << announced;  // every 10 s
        // The old client is gone and its links have ended before the next round builds a new one
        // against the same fake.
        client.reset();
        Settle();
    }
}

TEST_F(VtcClientTest, OpenFailuresReachTheOpenerWithTheirStatus) {
    // With a single slot, each failed open has to give it back. If one did not, the next case
    // would end in VTC_ERR_NO_SESSION instead of its own status.
    Make(1);
    struct Case {
        std::string host, user;
        uint32_t status;
    };
    const Case cases[] = {
        {"10.1.2", "op", VTC_ERR_ADDRESS},                      // digits and dots, but no address
        {kHost, std::string(32, 'u'), VTC_ERR_FIELD_TOO_LONG},  // longer than the session's field
        {"", "op", VTC_ERR_FIELD_TOO_LONG},                     // host field full, no ending zero
        {"name.example", "op", VTC_ERR_LOGIN_REPLY},            // no resolver to start a query
    };
    for (const Case& c : cases) {
        auto r0 = Request(c.host, c.user, 0, 42);
        // The empty host in the table is only a marker. It is replaced by a field filled to its
        // last byte, which Request could not express as an ordinary string.
        if (c.host.empty()) std::memset(r0.host, '1', sizeof r0.host);
        client->RequestConnect(kOpener, r0);
        ASSERT_TRUE(Pump([&] { return rec.Count(VTC_EVT_CONNECT_RESPONSE) > 0; }));
        const auto r = rec.Last(VTC_EVT_CONNECT_RESPONSE)->As<ConnectResponse>();
        EXPECT_EQ(r.status, c.status) << c.host.substr(0, 20) << " " << c.user;
        // 42 differs from the default of Request, so the response must carry this request's number
        // even though no session came about.
        EXPECT_EQ(r.RHostUD, 42u);
        EXPECT_EQ(client->FreeSessions(), 1u);
        rec.events.clear();
    }
    fake.loginStatus = VTC_STATUS_REFUSED;  // the server's own refusal is passed on unchanged
    client->RequestConnect(kOpener, Request(kHost));
    ASSERT_TRUE(Pump([&] { return rec.Count(VTC_EVT_CONNECT_RESPONSE) > 0; }));
    EXPECT_EQ(rec.Last(VTC_EVT_CONNECT_RESPONSE)->As<ConnectResponse>().status, VTC_STATUS_REFUSED);
    fake.loginStatus = 0;
    rec.events.clear();

    // No free session.
    Open();
    // The only slot was taken by the open just before. The refusal is reported inside the call
    // itself, which is why no pump stands between this line and the check.
    client->RequestConnect(kOpener, Request(kHost));
    EXPECT_EQ(rec.Last(VTC_EVT_CONNECT_RESPONSE)->As<ConnectResponse>().status, VTC_ERR_NO_SESSION);
}

// An open that gets no answer and one that is refused end with the same status. They differ in
// time: the first needs the 5 s time-out, the second ends without the clock moving.
TEST_F(VtcClientTest, ConnectRefusedAndSilentServersEndTheOpen) {
    Make();
    rt::TcpListener silent(loop);  // accepts, never answers
    ASSERT_EQ(silent.Listen(kHost, 0), rt::kSuccess);
    rt::TcpSocket held(loop);
    // Holding the accepted socket keeps the connection up, so the client meets silence and not a
    // closed link.
    silent.Accept(held, [](rt::Status, std::size_t) {});
    auto r = Request(kHost);
    r.port = silent.Port();
    client->RequestConnect(kOpener, r);
    Settle();
    EXPECT_EQ(rec.Count(VTC_EVT_CONNECT_RESPONSE), 0u);
    Advance(5s);
    ASSERT_EQ(rec.Count(VTC_EVT_CONNECT_RESPONSE), 1u);
    EXPECT_EQ(rec.Last(VTC_EVT_CONNECT_RESPONSE)->As<ConnectResponse>().status, VTC_ERR_CONNECT);

    // The port is read while the listener is still open. After the close nothing listens there, so
    // the connect is refused.
    const uint16_t closedPort = silent.Port();
    silent.Close();
    r.port = closedPort;
    client->RequestConnect(kOpener, r);
    ASSERT_TRUE(Pump([&] { return rec.Count(VTC_EVT_CONNECT_RESPONSE) == 2; }));
    EXPECT_EQ(rec.Last(VTC_EVT_CONNECT_RESPONSE)->As<ConnectResponse>().status, VTC_ERR_CONNECT);
    // Both failed opens gave their slots back, so all four are free again.
    EXPECT_EQ(client->FreeSessions(), 4u);
}

TEST_F(VtcClientTest, HostNamesGoThroughTheResolverAndTheOpenTimeOutStartsAfterIt) {
    Resolver::Done pending;
    int cancels = 0;
    // Keeps the callback instead of calling it, so the test decides when the answer comes. The
    // return value 0 says that the query was started.
    resolver.start = [&](const std::string& name, Resolver::Done done, void** query, uintptr_t* token) {
        EXPECT_EQ(name, "recorder.site");
        pending = std::move(done);
        *query = &pending;
        *token = 1;
        return 0;
    };
    resolver.cancel = [&](void*, uintptr_t) { ++cancels; };
    Make();
    client->RequestConnect(kOpener, Request("recorder.site"));
    // Twice the 5 s after which an open against a silent server fails. The session is still
    // resolving, so that time-out does not run during the name query.
    Advance(10s);
    EXPECT_EQ(client->State(0), VTC_SESSION_RESOLVING);
    EXPECT_EQ(rec.Count(VTC_EVT_CONNECT_RESPONSE), 0u);
    pending(0, kHost);
    ASSERT_TRUE(Pump([&] { return rec.Count(VTC_EVT_CONNECT_RESPONSE) == 1; }));
    EXPECT_EQ(rec.Last(VTC_EVT_CONNECT_RESPONSE)->As<ConnectResponse>().status, VTC_OK);

    // A name that does not resolve, and a close while resolving.
    client->RequestConnect(kOpener, Request("recorder.site"));
    pending(dns::DNS_STATUS_RCODE_BASE + 3, "");
    ASSERT_TRUE(Pump([&] { return rec.Count(VTC_EVT_CONNECT_RESPONSE) == 2; }));
    EXPECT_EQ(rec.Last(VTC_EVT_CONNECT_RESPONSE)->As<ConnectResponse>().status, VTC_ERR_ADDRESS);
    client->RequestConnect(kOpener, Request("recorder.site"));
    // HostID 0 is still open and 1 was released when its name failed to resolve. The next open
    // gets 2 and not the slot just released.
    const uint16_t resolving = 2;
    EXPECT_EQ(client->State(resolving), VTC_SESSION_RESOLVING);
    // Nothing has been connected yet, so the close is complete when the call returns: the query is
    // cancelled, and the response is there without a pump.
    client->RequestDisconnect(kOpener, resolving);
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(rec.Last(VTC_EVT_DISCONNECT_RESPONSE)->As<StatusPair>().status, VTC_OK);
    pending(0, kHost);  // an answer after the cancel changes nothing
    Settle();
    EXPECT_EQ(client->State(resolving), VTC_SESSION_FREE);
}

// One slot, so the second session uses the fields of the first. Bytes left over from the
// 16-character name would show up behind "ab" in the login.
TEST_F(VtcClientTest, AReusedSlotLogsInWithTheShorterNameOnly) {
    Make(1);
    client->RequestConnect(kOpener, Request(kHost, "a-long-user-name"));
    ASSERT_TRUE(Pump([&] { return rec.Count(VTC_EVT_CONNECT_RESPONSE) == 1; }));
    client->RequestDisconnect(kOpener, 0);
    ASSERT_TRUE(Pump([&] { return rec.Count(VTC_EVT_DISCONNECT_RESPONSE) == 1; }));
    client->RequestConnect(kOpener, Request(kHost, "ab"));
    ASSERT_TRUE(Pump([&] { return rec.Count(VTC_EVT_CONNECT_RESPONSE) == 2; }));
    // Each session logs in twice, first its control link and then its data link. Entries 0 and 1
    // belong to the first session, and entry 2 is the second session's control login.
    ASSERT_EQ(fake.logins.size(), 4u);
    EXPECT_EQ(fake.logins[2].user, "ab");
    std::string pw;
    ASSERT_TRUE(VtcDecodeCredentials(fake.logins[2], pw));
    EXPECT_EQ(pw, "pw");
}

TEST_F(VtcClientTest, AReplyThatNeverComesTimesOutAndItsLateArrivalIsDropped) {
    Make();
    const uint16_t id = Open();
    Cmd(id, 100, "<CMD ID=\"1\"/>");
    ASSERT_TRUE(Pump([&] { return fake.Count(VTC_CLASS_REQUEST, VTC_CODE_CMD) == 1; }));
    // The pump stopped as soon as the command arrived, so the last packet is the command, and the
    // late reply can carry exactly its sequence number.
    const uint16_t seq = fake.received.back().h.seq;
    // 59 s without an error and then one second more pin the reply time-out to 60 s.
    Advance(59s);
    EXPECT_EQ(rec.Count(VTC_EVT_SESSION_ERROR), 0u);
    Advance(1s);
    ASSERT_EQ(LastError(), VTC_SE_REPLY_TIMEOUT);
    EXPECT_EQ(rec.Last(VTC_EVT_SESSION_ERROR)->As<StatusPair>().value, 100u);
    // The sequence number was valid once, but its tracker has been given up. The reply must
    // neither reach the opener nor count as a stray packet that ends the session.
    fake.Control()->Send(DataPacket(VTC_CLASS_REPLY, 0, seq, "late"));
    Settle();
    EXPECT_EQ(rec.Count(VTC_EVT_SEND_CMD_RESPONSE), 0u);
    EXPECT_EQ(client->State(id), VTC_SESSION_OPEN);
    // The tracker is free again: three more commands fit.
    for (uint32_t i = 0; i < 3; ++i) {
        Cmd(id, 200 + i, "x");
        Settle();
    }
    EXPECT_EQ(rec.Count(VTC_EVT_SESSION_ERROR), 1u);
}

TEST_F(VtcClientTest, CommandsBeyondTheThreeTrackersAreRefused) {
    Make();
    const uint16_t id = Open();
    // Replies never come in this test, so each command keeps its tracker, and the fourth finds all
    // three in use.
    for (uint32_t i = 0; i < 3; ++i) {
        Cmd(id, i, "c");
        Settle();
    }
    Cmd(id, 9, "c");
    EXPECT_EQ(LastError(), VTC_SE_NO_BUFFER);
    Cmd(id, 9, "c", true);
    EXPECT_EQ(LastError(), VTC_SE_NO_BUFFER_ALT);
    Cmd(77, 9, "c");  // unknown HostID: to the module that asked, with context A
    EXPECT_EQ(LastError(), VTC_SE_UNKNOWN_HOST);
    EXPECT_EQ(rec.Last(VTC_EVT_SESSION_ERROR)->As<StatusPair>().value, 9u);
    client->RequestDisconnect(kOpener, 77);
    // With no session to name, the response carries the HostID that was asked for, so the caller
    // can still match it.
    const auto d = rec.Last(VTC_EVT_DISCONNECT_RESPONSE)->As<StatusPair>();
    EXPECT_EQ(d.status, VTC_ERR_UNKNOWN_HOST);
    EXPECT_EQ(d.value, 77u);
}

// The slot stays in VTC_SESSION_CLOSING while the recorder's answer is outstanding. After 5 s
// without one, the session is freed and the opener still gets its disconnect response.
TEST_F(VtcClientTest, ACloseThatIsNeverAnsweredEnds) {
    Make();
    fake.answerClose = false;
    const uint16_t id = Open();
    client->RequestDisconnect(kOpener, id);
    ASSERT_TRUE(Pump([&] { return fake.Count(VTC_CLASS_REQUEST, VTC_CODE_CLOSE) == 1; }));
    EXPECT_EQ(client->State(id), VTC_SESSION_CLOSING);
    Advance(5s);
    ASSERT_EQ(rec.Count(VTC_EVT_DISCONNECT_RESPONSE), 1u);
    EXPECT_EQ(client->State(id), VTC_SESSION_FREE);
}

TEST_F(VtcClientTest, AnUnexpectedOrOversizedPacketEndsTheSessionAtOnce) {
    Make();
    for (int round = 0; round < 2; ++round) {
        const uint16_t id = Open();
        if (round == 0) {
            // A block for a transfer that was never announced.
            std::vector<uint8_t> p = Header(VTC_CLASS_TRANSFER_DATA, 0, 3);
            p.insert(p.end(), {0x01, 0x01});
            fake.Control()->Send(p);
        } else {
            std::vector<uint8_t> p = Header(VTC_CLASS_NOTIFY, 0, 0);
            // The length goes high byte first: 0x02 * 256 + 0x58 = 512 + 88 = 600, more than the
            // 512 bytes that a packet may carry.
            p.insert(p.end(), {0x02, 0x58});  // 600 bytes announced
            p.resize(p.size() + 600, 'x');
            fake.Control()->Send(p);
        }
        // The clock stands still here, so it is the packet that ends the session and not a
        // time-out.
        ASSERT_TRUE(Pump([&] { return client->State(id) == VTC_SESSION_FREE; }));
        EXPECT_EQ(LastError(), VTC_SE_LOST);
        // Without this the second round could pass on the error left by the first.
        rec.events.clear();
    }
}

TEST_F(VtcClientTest, ARefusedNotificationIsOfferedAgainAfterASecond) {
    Make();
    Open();
    // Makes the opener turn down the next event. A refused event is not recorded, so the count
    // covers accepted ones only.
    rec.refuse = 1;
    fake.Control()->Send(DataPacket(VTC_CLASS_NOTIFY, 0, 0, "first"));
    fake.Control()->Send(DataPacket(VTC_CLASS_NOTIFY, 0, 1, "second"));
    Settle();
    ASSERT_EQ(rec.Count(VTC_EVT_REMOTE_NOTIFY), 1u);  // reading went on with the other records
    EXPECT_EQ(
        FieldText(reinterpret_cast<const char*>(rec.Last(VTC_EVT_REMOTE_NOTIFY)->As<RemoteNotify>().data), 6),
        "second");
    // The refused notification waits for a retry after one second, so it arrives behind the later
    // one. Notifications on the client side may therefore be delivered out of order.
    Advance(1s);
    ASSERT_EQ(rec.Count(VTC_EVT_REMOTE_NOTIFY), 2u);
    EXPECT_EQ(
        FieldText(reinterpret_cast<const char*>(rec.Last(VTC_EVT_REMOTE_NOTIFY)->As<RemoteNotify>().data), 5),
        "first");
}

}  // namespace

namespace {

TEST_F(VtcClientTest, AcknowledgementsAreSentOnlyOnAnAcknowledgedLink) {
    Make();
    for (uint8_t ack : {uint8_t(0), uint8_t(1)}) {
        const uint16_t id = Open(ack);
        const std::size_t sent = fake.Count(VTC_CLASS_REQUEST, VTC_CODE_CMD);
        Cmd(id, 1, "c");
        ASSERT_TRUE(Pump([&] { return fake.Count(VTC_CLASS_REQUEST, VTC_CODE_CMD) == sent + 1; }));
        RawLink& ctrl = *fake.Control();
        // On an acknowledged link the recorder confirms the command with a class 2 packet before
        // it sends the reply.
        if (ack) ctrl.Send(Header(VTC_CLASS_REQUEST_ACK, 0, fake.received.back().h.seq));
        ctrl.Send(DataPacket(VTC_CLASS_REPLY, 0, fake.received.back().h.seq, "r"));
        ctrl.Send(DataPacket(VTC_CLASS_NOTIFY, 0, 7, "n"));
        // rec keeps the events of both rounds, so the target is 1 in the first and 2 in the
        // second. The notification was sent after the reply on the same link, so once it has
        // arrived the reply has been handled too, and the next check needs no wait.
        ASSERT_TRUE(Pump([&] { return rec.Count(VTC_EVT_REMOTE_NOTIFY) == ack + 1u; }));
        ASSERT_EQ(rec.Count(VTC_EVT_SEND_CMD_RESPONSE), ack + 1u);
        Settle();
        // The unacknowledged round comes first and must add nothing, so a total of 1 after the
        // second round belongs to that round alone.
        EXPECT_EQ(fake.Count(VTC_CLASS_REPLY_ACK), ack ? 1u : 0u);
        EXPECT_EQ(fake.Count(VTC_CLASS_NOTIFY_ACK), ack ? 1u : 0u);
        if (ack) {
            EXPECT_EQ(fake.received.back().h.seq, 7);  // the notification's own seq
        }
        // With flag 1 the send buffer waited for the class 2: the next command goes out.
        Cmd(id, 2, "d");
        Settle();
        EXPECT_EQ(rec.Count(VTC_EVT_SESSION_ERROR), 0u);
    }
}

}  // namespace

namespace {

TEST_F(VtcClientTest, ALateKeepAliveReplyRestartsTheCountdown) {
    Make();
    fake.answerKeepAlive = false;
    const uint16_t id = Open();
    for (int s = 0; s < 15; ++s) Advance(1s);  // keep-alives at 10 and 15 s, unanswered
    ASSERT_EQ(fake.Count(VTC_CLASS_REQUEST, VTC_CODE_KEEPALIVE), 2u);
    // The oldest packet is the keep-alive sent at 10 s. Answering this one and not the newest
    // shows that a reply to an earlier keep-alive counts as a sign of life.
    const uint16_t first = fake.received.front().h.seq;
    fake.Control()->Send(Header(VTC_CLASS_REPLY, 0, first));  // the answer to the older one
    Settle();
    // The reply came at 15 s, and nine more seconds stay short of a full 10 s interval from there.
    // Had the old countdown gone on, the session would have been lost at 21 s.
    for (int s = 0; s < 9; ++s) Advance(1s);  // 24 s: past the 21 s of an unanswered run
    EXPECT_EQ(client->State(id), VTC_SESSION_OPEN);
    EXPECT_EQ(rec.Count(VTC_EVT_SESSION_ERROR), 0u);
}

TEST_F(VtcClientTest, ACommandOver512BytesIsCutBeforeItIsFramed) {
    Make();
    const uint16_t id = Open();
    // Built by hand because Cmd copies as many bytes as the text has. Here the length field claims
    // 600 while the data area is filled only to its real size.
    SendCmdRequest c{};
    c.hostId = id;
    c.length = 600;  // more than the data area holds
    std::memset(c.data, 'x', sizeof c.data);
    client->SendCmd(kOpener, c, false);
    ASSERT_TRUE(Pump([&] { return fake.Count(VTC_CLASS_REQUEST, VTC_CODE_CMD) == 1; }));
    EXPECT_EQ(fake.received.back().data.size(), VTC_MAX_DATA);
}

}  // namespace

namespace {

// Three transfer records: a fourth announcement waits, unread, until one is free.
TEST_F(VtcClientTest, AnAnnouncementWaitsForAFreeTransferRecord) {
    Make();
    Open();
    // The tags run from 20 to 23, so each announcement can be told apart by its tag when it
    // reaches the opener.
    for (uint16_t i = 0; i < 4; ++i) {
        std::vector<uint8_t> p(10);
        VtcComposeAnnounce(p.data(), i, uint16_t(20 + i), 64);
        fake.Control()->Send(p);
    }
    ASSERT_TRUE(Pump([&] { return rec.Count(VTC_EVT_TRANSFER_ANNOUNCE) == 3; }));
    // Gives the fourth announcement time to appear wrongly before the count is checked again.
    Settle();
    EXPECT_EQ(rec.Count(VTC_EVT_TRANSFER_ANNOUNCE), 3u);
    const auto first = rec.events[rec.events.size() - 3].As<TransferAnnounce>();
    EXPECT_EQ(first.tag, 20);
    // The leading 1 refuses the transfer. That frees its record, and only then is the fourth
    // announcement read, which arrives with tag 20 + 3 = 23.
    client->TransferAnswer(kOpener, {1, first.handle, 0, 0, 0});  // refused
    ASSERT_TRUE(Pump([&] { return rec.Count(VTC_EVT_TRANSFER_ANNOUNCE) == 4; }));
    EXPECT_EQ(rec.Last(VTC_EVT_TRANSFER_ANNOUNCE)->As<TransferAnnounce>().tag, 23);
    // The refusal reached the recorder: class 10, flag 1, the first announcement's seq.
    ASSERT_TRUE(Pump([&] {
        fake.Pump();
        return fake.Count(VTC_CLASS_TRANSFER_ANSWER) == 1;
    }));
}

}  // namespace

namespace {

// A recorder's answer to the stream command, byte for byte as it goes on the
// wire, reaches the opener with its data from byte 16 of the 528-byte
// SendCmdResponse, whether the link acknowledges or not.
TEST_F(VtcClientTest, AStreamCommandReplyReachesTheOpenerWithItsDataFromByte16) {
    // The two byte orders differ: numbers in the reply's data go low byte first, so E9 03 is
    // 0x03E9 = 1001, while the sequence number and length of the packet go high byte first.
    Make();
    // u32 result 0, u32 group 9, u32 user data 0x00030021, u16 MemoryID 1001, u16 channel 3.
    const std::vector<uint8_t> reply = {0x00, 0x00, 0x00, 0x00, 0x09, 0x00, 0x00, 0x00,
                                        0x21, 0x00, 0x03, 0x00, 0xE9, 0x03, 0x03, 0x00};
    for (uint8_t ack : {uint8_t(0), uint8_t(1)}) {
        SCOPED_TRACE(int(ack));
        const uint16_t id = Open(ack);
        const std::size_t sent = fake.Count(VTC_CLASS_REQUEST, VTC_CODE_CMD);
        const std::size_t answers = rec.Count(VTC_EVT_SEND_CMD_RESPONSE);
        const char command[20] = {0x01, char(0xA0), 0, 0, 1, 0, 0, 0, 9, 0, 0, 0, 0x21, 0, 3, 0, 3, 0, 0, 0};
        // The length is given explicitly because the command contains zero bytes. As a plain C
        // string it would end after the first two.
        Cmd(id, 0x00030021, std::string(command, sizeof command));
        ASSERT_TRUE(Pump([&] { return fake.Count(VTC_CLASS_REQUEST, VTC_CODE_CMD) == sent + 1; }));
        const uint16_t seq = fake.received.back().h.seq;
        RawLink& ctrl = *fake.Control();
        if (ack) ctrl.Send({VTC_CLASS_REQUEST_ACK, 0, uint8_t(seq >> 8), uint8_t(seq)});
        // Header and length are written out here instead of using the helper: class, code,
        // sequence number, then 0x0010 = 16 bytes of data.
        std::vector<uint8_t> packet = {VTC_CLASS_REPLY, 0, uint8_t(seq >> 8), uint8_t(seq), 0x00, 0x10};
        packet.insert(packet.end(), reply.begin(), reply.end());
        ctrl.Send(packet);
        ASSERT_TRUE(Pump([&] { return rec.Count(VTC_EVT_SEND_CMD_RESPONSE) == answers + 1; }));
        const std::vector<uint8_t>& e = rec.Last(VTC_EVT_SEND_CMD_RESPONSE)->bytes;
        // 16 bytes of fields and the full 512-byte data area make 528. The size is the same
        // however short the reply is, so the length at byte 12 tells how much of the data counts.
        ASSERT_EQ(e.size(), 528u);
        uint32_t contextA = 0;
        std::memcpy(&contextA, e.data() + 4, 4);
        EXPECT_EQ(contextA, 0x00030021u);
        EXPECT_EQ(e[12] | (e[13] << 8), 16);
        EXPECT_EQ(std::vector<uint8_t>(e.begin() + 16, e.begin() + 32), reply);
        Settle();
        EXPECT_EQ(fake.Count(VTC_CLASS_REPLY_ACK), ack ? 1u : 0u);
    }
}

}  // namespace
