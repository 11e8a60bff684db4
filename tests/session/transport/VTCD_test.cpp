// The transport and its dispatcher as modules of the message framework:
// requests posted to the transport, events through the dispatcher's lists.
#include "session/transport/VTCD.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "core/MCT.h"
#include "session/transport/VTC.h"
#include "session/transport/VtcMessages.h"
#include "tests/session/transport/TestModule.h"
#include "tests/session/transport/VtcTestPeers.h"

using namespace vtc;
using namespace std::chrono_literals;

namespace {

using vtctest::As;
using vtctest::Module;

TEST(VTCD, StartsCountedAndKeepsItsLists) {
    // With no start outstanding, both shutdowns answer -1. This holds only if every test that ran
    // earlier in the process balanced its VTCD_Init with a VTCD_Shutdown.
    EXPECT_EQ(VTC_Shutdown(), -1);
    EXPECT_EQ(VTCD_Shutdown(), -1);
    ASSERT_TRUE(VTCD_Init(0, 4, 0));
    const uint16_t transport = VTC_ModuleId();
    EXPECT_NE(transport, 0);
    EXPECT_TRUE(VTCD_Init(3, 9, 1234));  // only counts
    EXPECT_EQ(VTC_ModuleId(), transport);
    EXPECT_EQ(VTC_ListeningPort(), 0);  // still no listening side
    EXPECT_EQ(VTCD_AddModule(5, 40), VTCD_REFUSED);
    // The same module id is added over and over: duplicates are not merged, each takes a place of
    // its own, and every accepted add returns the transport's module id.
    for (int i = 0; i < VTCD_LIST_SIZE; ++i) ASSERT_EQ(VTCD_AddModule(2, 40), transport);
    EXPECT_EQ(VTCD_AddModule(2, 41), VTCD_REFUSED);  // the 129th
    // Two starts need two shutdowns: the first leaves the transport's module id in place, the
    // second brings it to 0.
    EXPECT_EQ(VTCD_Shutdown(), 0);
    EXPECT_EQ(VTC_ModuleId(), transport);
    EXPECT_EQ(VTCD_Shutdown(), 0);
    EXPECT_EQ(VTC_ModuleId(), 0);
}

// The result is a mask with bit n set for list n. For some events the payload picks the list: a
// third word of 4 sends a command response to list 4, while 1 sends it to list 2. A fourth word of
// 3 sends an added channel to list 3; the three-word payload has no such word and goes to list 1.
TEST(VTCD, ForwardingTable) {
    const uint32_t fourth[3] = {0, 0, 4};
    const uint32_t other[3] = {0, 0, 1};
    const uint32_t added3[4] = {0, 0, 0, 3};
    EXPECT_EQ(VTCD_ListsFor(VTC_EVT_SEND_CMD_RESPONSE, fourth, sizeof fourth), 1u << 4);
    EXPECT_EQ(VTCD_ListsFor(VTC_EVT_SEND_CMD_RESPONSE, other, sizeof other), 1u << 2);
    EXPECT_EQ(VTCD_ListsFor(VTC_EVT_SERVER_CHANNEL_ADDED, added3, sizeof added3), 1u << 3);
    EXPECT_EQ(VTCD_ListsFor(VTC_EVT_SERVER_CHANNEL_ADDED, other, sizeof other), 1u << 1);
    // 0x1E is 2 + 4 + 8 + 16, that is lists 1 to 4.
    EXPECT_EQ(VTCD_ListsFor(VTC_EVT_SESSION_ERROR, nullptr, 0), 0x1Eu);
    EXPECT_EQ(VTCD_ListsFor(VTC_EVT_SERVER_SESSION_OPENED, nullptr, 0), (1u << 1) | (1u << 3));
    EXPECT_EQ(VTCD_ListsFor(VTC_EVT_SEND_CMD_RESPONSE_ALT, nullptr, 0), 0u);  // not a broadcast
    EXPECT_EQ(VTCD_ListsFor(MCT_MSG_QUIT, nullptr, 0), 0u);
}

TEST(VTCD, AClientOfTheTransportTalksToItsListeningSideThroughTheModules) {
    // The address and the account check are set before VTCD_Init, which brings up the listening
    // side in this test.
    VTC_SetListenAddress(vtctest::kHost);
    VTC_SetAccountCheck([](const std::string& u, const std::string& p, const std::string&) {
        return u == "operator" && p == "secret";
    });
    ASSERT_TRUE(VTCD_Init(2, 4, 0));
    const uint16_t port = VTC_ListeningPort();
    ASSERT_NE(port, 0);
    // The opener joins no list: what it receives comes to it as the module that made the requests.
    // The consumer in list 3 gets the listening side's events, since a session opening goes to
    // lists 1 and 3.
    Module opener, consumer, bystander;
    const uint16_t transport = VTCD_AddModule(3, consumer.id);
    ASSERT_EQ(transport, VTC_ModuleId());
    ASSERT_EQ(VTCD_AddModule(2, bystander.id), transport);

    RequestConnect connect{};
    CopyField(connect.host, sizeof connect.host, vtctest::kHost);
    CopyField(connect.user, sizeof connect.user, "operator");
    CopyField(connect.password, sizeof connect.password, "secret");
    connect.port = port;
    connect.ctrlAck = connect.dataAck = 1;
    connect.RHostUD = 21;
    opener.Post(transport, VTC_MSG_REQUEST_CONNECT, connect);
    std::vector<uint8_t> b;
    ASSERT_TRUE(opener.Wait(VTC_EVT_CONNECT_RESPONSE, &b));
    const auto c = As<ConnectResponse>(b);
    ASSERT_EQ(c.status, VTC_OK);
    ASSERT_TRUE(consumer.Wait(VTC_EVT_SERVER_SESSION_OPENED, &b));
    // The two ends name the connection differently: the opener uses the hostId from its connect
    // response, the consumer the sessionId from this event.
    const uint16_t sid = As<ServerSessionOpened>(b).sessionId;

    SendCmdRequest cmd{};
    cmd.contextA = 5;
    cmd.hostId = c.hostId;
    cmd.length = 3;
    std::memcpy(cmd.data, "abc", 3);
    opener.Post(transport, VTC_MSG_SEND_CMD_ALT, cmd);  // the second kind reaches the consumer too
    ASSERT_TRUE(consumer.Wait(VTC_EVT_SERVER_COMMAND_ALT, &b));
    const auto got = As<ServerCommand>(b);
    EXPECT_EQ(got.sessionId, sid);
    ServerReplyRequest reply{};
    // The key from the command ties the reply to it. The consumer never sends contextA, yet the
    // opener gets its 5 back with the response.
    reply.replyKey = got.replyKey;
    reply.length = 2;
    std::memcpy(reply.data, "ok", 2);
    consumer.Post(transport, VTC_MSG_SERVER_REPLY_ALT, reply);
    ASSERT_TRUE(opener.Wait(VTC_EVT_SEND_CMD_RESPONSE_ALT, &b));
    const auto r = As<SendCmdResponse>(b);
    EXPECT_EQ(r.contextA, 5u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.data), r.length), "ok");

    ServerNotifyRequest note{};
    // A notification answers no command, so it is addressed by session instead of by reply key.
    note.sessionId = sid;
    note.length = 1;
    note.data[0] = 'n';
    consumer.Post(transport, VTC_MSG_SERVER_NOTIFY, note);
    ASSERT_TRUE(opener.Wait(VTC_EVT_REMOTE_NOTIFY));

    // Post sends sizeof payload bytes, so the type of this variable fixes the message at four
    // bytes.
    const uint32_t host = c.hostId;
    opener.Post(transport, VTC_MSG_REQUEST_DISCONNECT, host);
    ASSERT_TRUE(opener.Wait(VTC_EVT_DISCONNECT_RESPONSE));
    ASSERT_TRUE(consumer.Wait(VTC_EVT_SERVER_SESSION_CLOSED));
    // The bystander's list (2) gets none of the listening side's events.
    EXPECT_EQ(MCT_QueuedCount(bystander.id), 0);

    // Taken off the list while the module still exists; the Module destructors run only at the end
    // of the scope, after the shutdown.
    VTCD_RemoveModule(consumer.id);
    EXPECT_EQ(VTCD_Shutdown(), 0);
    VTC_SetAccountCheck({});
    VTC_SetListenAddress("");
}

}  // namespace

namespace {

TEST(VTCD, OversizedMessagesAreDroppedAndTheModulesGoOn) {
    ASSERT_TRUE(VTCD_Init(0, 2, 0));
    Module opener, listener;
    const uint16_t transport = VTCD_AddModule(4, listener.id);
    std::vector<uint8_t> big(4000, 1);
    // The send itself succeeds: the size is no obstacle to queueing, and the message is dropped
    // only on the receiving side.
    ASSERT_EQ(MCT_SendMessage(opener.id, VTC_MSG_REQUEST_CONNECT, 0, transport, 0, 0, big.data(),
                              static_cast<uint32_t>(big.size())),
              MCT_OK);
    // The same bytes go to the dispatcher, which has a module and a thread of its own.
    ASSERT_EQ(MCT_SendMessage(opener.id, VTC_EVT_SESSION_ERROR, 0, VTCD_ModuleId(), 0, 0, big.data(),
                              static_cast<uint32_t>(big.size())),
              MCT_OK);
    // Both threads still serve their modules afterwards.
    const uint32_t unknownHost = 300;
    // Nothing was connected in this test, so the request can only fail; that an answer comes at
    // all shows that the transport still takes messages.
    opener.Post(transport, VTC_MSG_REQUEST_DISCONNECT, unknownHost);
    std::vector<uint8_t> b;
    ASSERT_TRUE(opener.Wait(VTC_EVT_DISCONNECT_RESPONSE, &b));
    EXPECT_EQ(As<StatusPair>(b).status, VTC_ERR_UNKNOWN_HOST);
    const StatusPair lost{VTC_SE_LOST, 1};
    // Posted straight to the dispatcher, which forwards a session error to lists 1 to 4 and so to
    // the listener in list 4. The status check below also tells this event from the oversized one,
    // whose bytes are all 1.
    opener.Post(VTCD_ModuleId(), VTC_EVT_SESSION_ERROR, lost);
    ASSERT_TRUE(listener.Wait(VTC_EVT_SESSION_ERROR, &b));
    EXPECT_EQ(As<StatusPair>(b).status, VTC_SE_LOST);
    VTCD_RemoveModule(listener.id);
    EXPECT_EQ(VTCD_Shutdown(), 0);
}

}  // namespace
