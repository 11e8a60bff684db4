// Service links against the system's own listening side on 127.0.0.2: the
// handshake of both halves, service data both ways, a drop and the reopen,
// and the stop's bound.
#include "session/control/ServiceLink.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>

#include "platform/rt/Clock.h"
#include "tests/session/control/RecorderPeer.h"
#include "tests/session/transport/TestModule.h"

using namespace peertest;
using namespace std::chrono_literals;

namespace {

constexpr uint16_t kConnected = 0x3302;
constexpr uint16_t kLost = 0x3303;

class ServiceLinkTest : public ::testing::Test {
protected:
    void SetUp() override { rt::SetClock(&clock); }
    void TearDown() override {
        if (ctx) {
            EXPECT_EQ(vcc_DestroyServiceLinks(&ctx), 0);
        }
        EXPECT_EQ(ctx, nullptr);
        vcc_SetStopPatience(334);
        rt::SetClock(nullptr);
    }
    void Open(uint16_t port, const char* password = "pw") {
        ASSERT_EQ(vcc_CreateServiceLinks(&ctx, kHost, port, "admin", password, owner.id), 0);
        ctx->paramP = 4;
        ctx->paramQ = 0;
        ctx->connectedId = kConnected;
        ctx->lostId = kLost;
        ctx->noticeValue = 5;
        ctx->stopping = false;
        ASSERT_EQ(vcc_OpenServiceLink(vcc_FirstNode(ctx), ctx, kHalfReceive), 0);
    }
    HalfState State(int half) {
        std::lock_guard lk(ctx->mutex);
        return vcc_FirstNode(ctx)->half[half].state;
    }
    // Steps the clock past the supervision's reopen whenever nothing is on
    // its way, and gives a handshake under way (which needs no clock) time
    // to finish.
    bool StepUntil(uint16_t want) {
        const auto end = std::chrono::steady_clock::now() + 60s;
        for (int round = 1; std::chrono::steady_clock::now() < end; ++round) {
            if (owner.Wait(want, nullptr, 200ms)) return true;
            bool idle;
            {
                std::lock_guard lk(ctx->mutex);
                idle = vcc_FirstNode(ctx)->half[kHalfReceive].state == HalfState::Closed;
            }
            if (idle || round % 15 == 0) clock.Advance(7s);  // or stuck for 3 s
        }
        return false;
    }
    rt::ManualClock clock;
    ListeningSide side;
    vtctest::Module owner;
    ServiceLinkContext* ctx = nullptr;
};

TEST_F(ServiceLinkTest, OpensBothHalvesCarriesDataBothWaysAndReopensAfterADrop) {
    RecorderPeer peer;
    Open(side.port);
    std::vector<uint8_t> notice;
    ASSERT_TRUE(owner.Wait(kConnected, &notice, 15s));
    EXPECT_EQ(vtctest::As<uint32_t>(notice), 5u);
    EXPECT_EQ(State(kHalfReceive), HalfState::Streaming);
    EXPECT_EQ(State(kHalfSend), HalfState::Streaming);
    EXPECT_EQ(vcc_FirstNode(ctx)->half[kHalfSend].connection, 0x41);

    // Control → recorder, over the send half; a long text spans blocks.
    const uint8_t header[kServiceHeaderSize] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    const std::string command = "<CMD ID=\"4107\">" + std::string(3000, 'x') + "</CMD>";
    ASSERT_EQ(vcc_SendServiceData(ctx, header, command.data(), static_cast<uint32_t>(command.size())), 0);
    std::string got;
    ASSERT_TRUE(WaitFor([&] { return peer.Read(got); }));
    EXPECT_EQ(got, command);

    // Recorder → control, over the receive half; a buffer one byte short
    // keeps the block for the next call.
    uint8_t h[kServiceHeaderSize];
    char buf[64];
    uint32_t n = sizeof buf;
    EXPECT_EQ(vcc_ReadServiceData(h, ctx, buf, &n), -1);
    EXPECT_EQ(n, 0u);
    ASSERT_TRUE(peer.Write("<RESPONSE/>", 0x77));
    ASSERT_TRUE(WaitFor([&] {
        n = 10;
        return vcc_ReadServiceData(h, ctx, buf, &n) == -3;
    }));
    EXPECT_EQ(n, 11u);
    n = 11;
    ASSERT_EQ(vcc_ReadServiceData(h, ctx, buf, &n), 0);
    EXPECT_EQ(std::string(buf, n), "<RESPONSE/>");
    uint32_t tag = 0;
    uint16_t connection = 0;
    std::memcpy(&tag, h, 4);
    std::memcpy(&connection, h + 8, 2);
    EXPECT_EQ(tag, 0x77u);
    EXPECT_EQ(connection, 0x41);

    // The recorder drops the service: lost, then reopened by the supervision.
    peer.DropNewest();
    ASSERT_TRUE(owner.Wait(kLost, &notice, 15s));
    EXPECT_EQ(vtctest::As<uint32_t>(notice), 5u);
    EXPECT_TRUE(WaitFor([&] { return vcc_SendServiceData(ctx, header, "x", 1) == -2; }));
    ASSERT_TRUE(StepUntil(kConnected))
        << int(State(0)) << int(State(1)) << " retry " << vcc_FirstNode(ctx)->half[0].retry << " opened "
        << peer.SessionsOpened() << " added " << peer.ChannelsAdded();
    ASSERT_EQ(vcc_SendServiceData(ctx, header, "again", 5), 0);
    ASSERT_TRUE(WaitFor([&] { return peer.Read(got); }));
    EXPECT_EQ(got, "again");

    // The stop closes both halves through the transport, without waiting out
    // its patience.
    vcc_SetStopPatience(100);
    EXPECT_EQ(vcc_StopServiceLinks(ctx), 0);
    EXPECT_EQ(State(kHalfReceive), HalfState::Closed);
    EXPECT_EQ(State(kHalfSend), HalfState::Closed);
}

// A handshake that stops halfway brings no event: the context's thread must
// go on timing it (not sleep as it does while both halves stream), tear it
// down after its 5 s and open it again.
TEST_F(ServiceLinkTest, AHandshakeStuckHalfwayIsTornDownAndReopened) {
    RecorderPeer peer;
    peer.StallSendHalves(true);
    Open(side.port);
    ASSERT_TRUE(WaitFor([&] {
        return State(kHalfReceive) == HalfState::Streaming && State(kHalfSend) == HalfState::SessionOpen;
    }));
    std::this_thread::sleep_for(200ms);  // every event taken: only the clock moves now
    peer.StallSendHalves(false);
    ASSERT_TRUE(StepUntil(kConnected));
    EXPECT_EQ(State(kHalfSend), HalfState::Streaming);
}

TEST_F(ServiceLinkTest, AnUnreachableRecorderIsRetriedAndTheStopKeepsItsBound) {
    // Refused logins: the receive half fails and is opened again 6 s later.
    Open(side.port, "wrong");
    ASSERT_TRUE(WaitFor([&] {
        std::lock_guard lk(ctx->mutex);
        return vcc_FirstNode(ctx)->half[kHalfReceive].retry;
    }));
    const auto firstOpen = vcc_FirstNode(ctx)->half[kHalfReceive].openTime;
    // A message too long for the thread's buffer is taken off its queue, so
    // that the answer to the next open still comes through.
    std::vector<uint8_t> big(3000, 1);
    ASSERT_EQ(MCT_SendMessage(owner.id, 0x1234, 0, ctx->module, 0, 0, big.data(), 3000), MCT_OK);
    clock.Advance(7s);
    ASSERT_TRUE(WaitFor([&] {
        std::lock_guard lk(ctx->mutex);
        const ServiceLinkHalf& rx = vcc_FirstNode(ctx)->half[kHalfReceive];
        return rx.openTime > firstOpen && rx.retry;
    }));

    // A half the transport never closes: the stop gives up after its
    // patience and releases it anyway.
    {
        std::lock_guard lk(ctx->mutex);
        ctx->stopping = true;
        vcc_FirstNode(ctx)->half[kHalfSend].state = HalfState::SessionOpen;
        vcc_FirstNode(ctx)->half[kHalfSend].hostId = 999;
    }
    vcc_SetStopPatience(3);
    EXPECT_EQ(vcc_StopServiceLinks(ctx), 0);
    EXPECT_EQ(State(kHalfSend), HalfState::Closed);
    EXPECT_EQ(vcc_StopServiceLinks(nullptr), -1);
    EXPECT_EQ(vcc_OpenServiceLink(nullptr, ctx, kHalfReceive), -1);
}

}  // namespace
