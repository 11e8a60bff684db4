// The client's media channel and block transfers against the system's own
// listening side, over one loopback session.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "core/MCT.h"
#include "core/MP.h"
#include "core/MPM.h"
#include "session/transport/VTCMEM.h"
#include "session/transport/VtcClient.h"
#include "session/transport/VtcServer.h"
#include "tests/session/transport/MediaUnits.h"
#include "tests/session/transport/VtcTestPeers.h"

using namespace vtc;
using namespace vtctest;
using namespace mediatest;

namespace {

// Both sides run on one loop in the test's own thread, so nothing moves unless Run polls. cli
// records the opener's events and srv the consumer's. The parameter is the acknowledgement mode
// handed to Connect.
class VtcChannelTest : public ::testing::TestWithParam<uint8_t> {
protected:
    void SetUp() override {
        rt::SetClock(&clock);
        MCT_Create();
        // The memory channels are given this module as the address for the caches' messages; Run
        // empties its queue and passes them on.
        notify = MCT_RegisterModule(1, 0, 0);
        // The component's table sizes, whatever an earlier test in this process set.
        MP_SetTableSizes(MP_DEFAULT_CACHES, MP_DEFAULT_SESSIONS);
        MPM_SetTableSizes(MPM_DEFAULT_MEDIA_CACHES, MPM_DEFAULT_MEDIA_SESSIONS);
        ASSERT_EQ(MPM_InitMemPoolMedia(64, 256, 128), 0);
        ASSERT_EQ(VTCMEM_Init(&loop, 4, 4, notify), rt::kSuccess);
        server = std::make_unique<VtcServerSide>(
            loop, 4, kConsumer, srv.Fn(),
            [](const std::string&, const std::string&, const std::string&) { return true; });
        // Port 0 lets the system pick a free one; Connect asks the server for it.
        ASSERT_EQ(server->Listen(kHost, 0), rt::kSuccess);
        client = std::make_unique<VtcClientSide>(loop, 4, cli.Fn(), Resolver{});
        // src feeds the listening side and dst is filled by the opener, so the test writes at one
        // end and reads at the other.
        src = MPM_Create_Media_Cache(32, 32);
        dst = MPM_Create_Media_Cache(32, 32);
        writer = MPM_RegisterSession(src, 1, MP_WRITER, 0, 0);
        reader = MPM_RegisterSession(dst, 1, MP_READER, 0, 0);
    }
    void TearDown() override {
        // The two sides go first, while the loop, the caches and the memory channels they use
        // still exist. The clock is reset last, since it is a member of this fixture and dies with
        // it.
        client.reset();
        server.reset();
        MPM_UnregisterSession(writer);
        MPM_UnregisterSession(reader);
        mpm_DestroyCache(src);
        mpm_DestroyCache(dst);
        VTCMEM_Shutdown();
        MPM_ReleaseMemPoolMedia();
        MCT_UnregisterModule(notify);
        MCT_Destroy();
        rt::SetClock(nullptr);
    }
    // Polls for at most 3000 rounds of up to 1 ms. The condition is tested before each poll, so
    // one that already holds returns without moving the loop, and once more after the last round.
    template <class Pred>
    bool Run(Pred p) {
        for (int i = 0; i < 3000; ++i) {
            if (p()) return true;
            loop.Poll(1ms);
            // Cache messages do not come through the loop, so they are drained by hand after each
            // poll. Without this a sending channel that waits for data would not be woken.
            for (;;) {
                uint32_t payload = 0;
                // The length goes in as the room available and is used afterwards as the size
                // received, so it has to be set afresh for each message.
                uint16_t length = sizeof payload, sender = 0;
                const uint16_t id = MCT_ReceiveMessage(notify, &length, &sender, &payload);
                if (id == 0) break;
                VTCMEM_OnCacheMessage(&payload, length, id);
            }
        }
        return p();
    }
    void Settle() {
        Run([] { return false; });
    }
    // Opens a session; returns its HostID.
    uint16_t Connect(uint8_t ack) {
        RequestConnect r{};
        CopyField(r.host, sizeof r.host, kHost);
        CopyField(r.user, sizeof r.user, "operator");
        CopyField(r.password, sizeof r.password, "pw");
        r.port = server->Port();
        // One argument sets both modes, so control and data are not tried in mixed modes.
        r.ctrlAck = r.dataAck = ack;
        // This value comes back in each transfer announcement, where the block test looks for it.
        r.RHostUD = 0x55;
        client->RequestConnect(kOpener, r);
        // Any recorded response satisfies this, also one from an earlier session. A test that
        // connects twice must clear cli.events in between.
        EXPECT_TRUE(Run([&] { return cli.Count(VTC_EVT_CONNECT_RESPONSE) > 0; }));
        const auto c = cli.Last(VTC_EVT_CONNECT_RESPONSE)->As<ConnectResponse>();
        EXPECT_EQ(c.status, VTC_OK);
        // The listening side has its own number for the session, separate from the HostID;
        // announcements and SessionState take this one.
        sessionId = srv.Last(VTC_EVT_SERVER_SESSION_OPENED)->As<ServerSessionOpened>().sessionId;
        return c.hostId;
    }
    // Registers the source cache with the listening side; returns its MemoryID.
    uint16_t AddChannel() {
        server->ServerAddChannel({static_cast<uint16_t>(src), VTCMEM_CHANNEL_MEDIA, 1, 0x77, 1});
        // Read without running the loop: the listening side reports the new channel from within
        // the call.
        const auto e = srv.Last(VTC_EVT_SERVER_CHANNEL_ADDED)->As<ServerChannelAdded>();
        EXPECT_EQ(e.status, VTC_OK);
        return e.memoryId;
    }
    // Waits until more than `before` events of this id are recorded. The count must be taken ahead
    // of the request, because a refusal can be recorded inside the call itself.
    template <class T>
    T Await(uint16_t id, std::size_t before) {
        EXPECT_TRUE(Run([&] { return cli.Count(id) > before; })) << std::hex << id;
        return cli.Last(id)->As<T>();
    }
    // LinkMemory; returns the channel handle (0 on failure).
    uint32_t Link(uint16_t host, uint16_t memoryId, uint32_t* status = nullptr) {
        const std::size_t before = cli.Count(VTC_EVT_LINK_MEMORY_RESPONSE);
        client->LinkMemory(kOpener,
                           {host, memoryId, static_cast<uint16_t>(dst), VTCMEM_CHANNEL_MEDIA, 1, 0x99});
        const auto r = Await<LinkMemoryResponse>(VTC_EVT_LINK_MEMORY_RESPONSE, before);
        if (status) *status = r.status;
        return r.handle;
    }
    // Transfer, stop and destroy share one signature and answer with a StatusPair, so one helper
    // serves all three. The event must be the one that belongs to the request, or the wait runs
    // out.
    uint32_t Request(void (VtcClientSide::*fn)(uint16_t, uint32_t), uint16_t event, uint32_t handle) {
        const std::size_t before = cli.Count(event);
        (client.get()->*fn)(kOpener, handle);
        return Await<StatusPair>(event, before).status;
    }

    // Declared ahead of the loop, which takes its address when constructed and is therefore
    // destroyed before it.
    rt::ManualClock clock;
    rt::IoLoop loop{&clock};
    Recorder cli, srv;
    uint16_t notify = 0;
    std::unique_ptr<VtcServerSide> server;
    std::unique_ptr<VtcClientSide> client;
    int src = 0, dst = 0, writer = 0, reader = 0;
    uint16_t sessionId = 0;
};

// Runs once for each acknowledgement mode; what arrives must be the same in both.
TEST_P(VtcChannelTest, MediaFlowsFromTheListeningSideIntoTheOpenersCache) {
    const uint16_t host = Connect(GetParam());
    const uint16_t memoryId = AddChannel();
    uint32_t status = 1;
    const uint32_t handle = Link(host, memoryId, &status);
    ASSERT_EQ(status, VTC_OK);
    EXPECT_EQ(client->ChannelStateOf(host), ChannelState::Open);
    EXPECT_EQ(Request(&VtcClientSide::TransferMemory, VTC_EVT_TRANSFER_MEMORY_RESPONSE, handle), VTC_OK);

    // With no key frame yet a receiver could not decode this frame, so the channel skips it. That
    // is why two frames are expected from three written.
    WriteFrame(writer, 1, 900, false);  // before the first key frame: never sent
    WriteFrame(writer, 2, 4000, true);
    WriteAudio(writer, 3, 640);
    WriteFrame(writer, 4, 3300, false);
    std::vector<Frame> frames;
    Frame f;
    Bytes audio;
    uint32_t word = 0;
    bool gotAudio = false;
    // Frames and audio arrive over several rounds, so the condition collects them as it goes. Once
    // audio has been read, gotAudio short-circuits and keeps the sample from being overwritten.
    ASSERT_TRUE(Run([&] {
        while (ReadFrame(reader, f)) frames.push_back(f);
        gotAudio = gotAudio || ReadAudio(reader, audio, &word);
        return frames.size() >= 2 && gotAudio;
    }));
    ASSERT_EQ(frames.size(), 2u);
    // The first frame out is number 2, the key frame; FrameBytes rebuilds its content from the
    // same number and size.
    EXPECT_EQ(frames[0].bytes, FrameBytes(2, 4000));
    EXPECT_EQ(frames[0].type, MPM_KEY_FRAME);
    EXPECT_EQ(frames[1].bytes, FrameBytes(4, 3300));
    EXPECT_EQ(frames[1].blocks, 3u);
    EXPECT_EQ(audio.size(), 640u);

    // Stop, then close: the listening side hears of the client's close.
    EXPECT_EQ(Request(&VtcClientSide::StopTransfer, VTC_EVT_STOP_TRANSFER_RESPONSE, handle), VTC_OK);
    EXPECT_EQ(client->ChannelStateOf(host), ChannelState::Open);
    EXPECT_EQ(Request(&VtcClientSide::DestroyMemory, VTC_EVT_DESTROY_MEMORY_RESPONSE, handle), VTC_OK);
    EXPECT_EQ(client->ChannelStateOf(host), ChannelState::Idle);
    // The client's answer and the consumer's event are recorded by different sides, so the second
    // one is waited for and not assumed.
    EXPECT_TRUE(Run([&] { return srv.Count(VTC_EVT_SERVER_CHANNEL_CLOSED) == 1; }));
    EXPECT_EQ(cli.Count(VTC_EVT_SESSION_ERROR), 0u);
}

INSTANTIATE_TEST_SUITE_P(AckModes, VtcChannelTest, ::testing::Values(uint8_t(0), uint8_t(1)));

using VtcChannelRules = VtcChannelTest;

// TEST_F runs these once, without a parameter: they hand the mode to Connect themselves and must
// not call GetParam.
TEST_F(VtcChannelRules, RequestsOutOfTurnAreRefused) {
    const uint16_t host = Connect(0);
    uint32_t status = 0;
    EXPECT_EQ(Link(9, 1, &status), 0u);
    EXPECT_EQ(status, VTC_CH_UNKNOWN_HOST);
    EXPECT_EQ(Request(&VtcClientSide::TransferMemory, VTC_EVT_TRANSFER_MEMORY_RESPONSE, 12345),
              VTC_CH_BAD_HANDLE);

    // An unknown MemoryID: the server refuses the open.
    EXPECT_EQ(Link(host, 4, &status), 0u);
    EXPECT_EQ(status, VTC_CH_REFUSED);
    // The refusal is reported before the memory channel has finished closing, so the record
    // becomes Idle only some rounds later.
    EXPECT_TRUE(Run([&] { return client->ChannelStateOf(host) == ChannelState::Idle; }));

    // Still waiting for the open answer: a second LinkMemory finds the record
    // in use, TransferMemory finds the wrong state.
    const uint16_t memoryId = AddChannel();
    // Two link responses will follow: the refusal of the second request, then the answer to the
    // first. With 2 recorded so far, the refusal makes 3 and the wait for more than before + 1
    // ends at 4.
    const std::size_t before = cli.Count(VTC_EVT_LINK_MEMORY_RESPONSE);
    client->LinkMemory(kOpener, {host, memoryId, static_cast<uint16_t>(dst), VTCMEM_CHANNEL_MEDIA, 1, 0x99});
    EXPECT_EQ(client->ChannelStateOf(host), ChannelState::OpenRequested);
    // The handle has not been reported yet, so the test builds it with the HostID in the low 16
    // bits; for host 2 it would be 65538. It must be a handle the client knows, or the answer
    // would be VTC_CH_BAD_HANDLE.
    EXPECT_EQ(Request(&VtcClientSide::TransferMemory, VTC_EVT_TRANSFER_MEMORY_RESPONSE, (1u << 16) | host),
              VTC_CH_BAD_STATE);
    EXPECT_EQ(Link(host, memoryId, &status), 0u);
    EXPECT_EQ(status, VTC_CH_IN_USE);
    const auto opened = Await<LinkMemoryResponse>(VTC_EVT_LINK_MEMORY_RESPONSE, before + 1);
    EXPECT_EQ(opened.status, VTC_OK);
    // The opener's user data returns with the answer to the request that carried it.
    EXPECT_EQ(opened.userData, 0x99u);
}

TEST_F(VtcChannelRules, ServerCloseOfAStartedChannelIsASessionErrorWithoutDestroyResponse) {
    const uint16_t host = Connect(1);
    const uint16_t memoryId = AddChannel();
    const uint32_t handle = Link(host, memoryId);
    ASSERT_NE(handle, 0u);
    ASSERT_EQ(Request(&VtcClientSide::TransferMemory, VTC_EVT_TRANSFER_MEMORY_RESPONSE, handle), VTC_OK);
    // 0x1234 is the consumer's marker and comes back in the close result.
    server->ServerCloseChannel({memoryId, 0, 0x1234});
    // The session error is raised before the memory channel closes, so once the record is Idle the
    // error has been recorded.
    ASSERT_TRUE(Run([&] { return client->ChannelStateOf(host) == ChannelState::Idle; }));
    const auto err = cli.Last(VTC_EVT_SESSION_ERROR)->As<StatusPair>();
    EXPECT_EQ(err.status, VTC_CH_REFUSED);
    EXPECT_EQ(cli.Count(VTC_EVT_DESTROY_MEMORY_RESPONSE), 0u);
    ASSERT_TRUE(Run([&] { return srv.Count(VTC_EVT_SERVER_CLOSE_RESULT) == 1; }));
    EXPECT_EQ(srv.Last(VTC_EVT_SERVER_CLOSE_RESULT)->As<ServerCloseResult>().value, 0x1234u);
    // The record is free for the next channel.
    EXPECT_NE(Link(host, AddChannel()), 0u);
}

// Three announcements fill the listening side's records, and each is answered differently:
// accepted, refused, and accepted with too little room.
TEST_F(VtcChannelRules, BlocksAreAcceptedRefusedAndNeverWrittenPastTheBuffer) {
    Connect(0);
    std::vector<uint8_t> block(3000);
    // The pattern wraps at 256, so byte 37 is 259 - 256 = 3. Neighbouring bytes differ, which
    // shows up data written at a shifted offset.
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = uint8_t(i * 7);
    // The block is passed by address, so the vector must stay alive and keep its size until the
    // results are in.
    auto announce = [&](uint16_t tag, uint32_t total, uint32_t value) {
        server->ServerAnnounce({sessionId, tag, total, reinterpret_cast<uintptr_t>(block.data()), value, 0});
    };
    for (uint16_t i = 0; i < 3; ++i) announce(uint16_t(10 + i), 3000, 500u + i);
    ASSERT_TRUE(Run([&] { return cli.Count(VTC_EVT_TRANSFER_ANNOUNCE) == 3; }));
    announce(99, 10, 0);  // every record of the listening side is taken
    // This result is there without a poll, since the lack of a record is found inside the call.
    EXPECT_EQ(srv.Last(VTC_EVT_SERVER_ANNOUNCE_RESULT)->As<StatusPair>().status, VTC_ANNOUNCE_NO_RECORD);
    std::vector<TransferAnnounce> ann;
    for (const Event& e : cli.events)
        if (e.id == VTC_EVT_TRANSFER_ANNOUNCE) ann.push_back(e.As<TransferAnnounce>());
    EXPECT_EQ(ann[0].tag, 10);
    EXPECT_EQ(ann[0].total, 3000u);
    EXPECT_EQ(ann[0].RHostUD, 0x55u);

    // The fill of 0xEE makes any write into the small buffer visible, even one of zeros.
    std::vector<uint8_t> dest(3000, 0), small(100, 0xEE);
    // Accepted: the whole block arrives.
    client->TransferAnswer(kOpener, {0, ann[0].handle, reinterpret_cast<uintptr_t>(dest.data()), 3000, 1});
    // Refused by the opener: its record is freed and the waiting announcement proceeds.
    client->TransferAnswer(kOpener, {1, ann[1].handle, 0, 0, 2});
    // Accepted into a buffer too small: refused unwritten, and the opener hears so.
    client->TransferAnswer(kOpener, {0, ann[2].handle, reinterpret_cast<uintptr_t>(small.data()), 100, 3});
    // Two transfers end with a done event, while the opener's own refusal gives none. The four
    // results are the immediate one without a record, plus one for each of the three
    // announcements.
    ASSERT_TRUE(Run([&] {
        return cli.Count(VTC_EVT_TRANSFER_DONE) >= 2 && srv.Count(VTC_EVT_SERVER_ANNOUNCE_RESULT) >= 4;
    }));
    // The freed records take the next announcement.
    announce(13, 3000, 503);
    ASSERT_TRUE(Run([&] { return cli.Count(VTC_EVT_TRANSFER_ANNOUNCE) == 4; }));
    EXPECT_EQ(dest, block);
    EXPECT_EQ(small, std::vector<uint8_t>(100, 0xEE));
    std::vector<StatusPair> done;
    for (const Event& e : cli.events)
        if (e.id == VTC_EVT_TRANSFER_DONE) done.push_back(e.As<StatusPair>());
    ASSERT_EQ(done.size(), 2u);
    EXPECT_EQ(done[0].status, VTC_TRANSFER_FAILED);  // the small buffer, at once
    // The last field of TransferAnswer returns as the value: 3 marks the small buffer and 1 the
    // full block.
    EXPECT_EQ(done[0].value, 3u);
    EXPECT_EQ(done[1].status, VTC_TRANSFER_DONE_OK);
    EXPECT_EQ(done[1].value, 1u);
    EXPECT_EQ(cli.Last(VTC_EVT_TRANSFER_ANNOUNCE)->As<TransferAnnounce>().tag, 13);
    std::vector<uint32_t> results;
    for (const Event& e : srv.events)
        if (e.id == VTC_EVT_SERVER_ANNOUNCE_RESULT) results.push_back(e.As<StatusPair>().status);
    // The results can arrive in any order, so they are sorted, and the expected list has to stand
    // in ascending order of the constants' values.
    std::sort(results.begin(), results.end());
    EXPECT_EQ(results, (std::vector<uint32_t>{VTC_ANNOUNCE_SENT, VTC_ANNOUNCE_REFUSED, VTC_ANNOUNCE_REFUSED,
                                              VTC_ANNOUNCE_NO_RECORD}));
}

}  // namespace

namespace {

// The name refers to the listening side's registration: the client's record ends with the session,
// but the MemoryID can be linked again from a new one.
TEST_F(VtcChannelRules, AChannelOutlivesTheSessionThatOpenedIt) {
    uint16_t host = Connect(0);
    const uint16_t memoryId = AddChannel();
    const uint32_t handle = Link(host, memoryId);
    ASSERT_NE(handle, 0u);
    ASSERT_EQ(Request(&VtcClientSide::TransferMemory, VTC_EVT_TRANSFER_MEMORY_RESPONSE, handle), VTC_OK);
    client->RequestDisconnect(kOpener, host);
    // Both ends must have let go of the session before the next connect.
    ASSERT_TRUE(
        Run([&] { return client->State(host) == VTC_SESSION_FREE && server->SessionState(sessionId) == 0; }));
    EXPECT_EQ(cli.Count(VTC_EVT_DESTROY_MEMORY_RESPONSE),
              0u);  // the channel ended with its session, silently

    // Without this, Connect would find the first session's response and return its HostID at once.
    cli.events.clear();
    host = Connect(0);
    uint32_t status = 1;
    // The MemoryID is the one from before, with no second AddChannel.
    EXPECT_NE(Link(host, memoryId, &status), 0u);
    EXPECT_EQ(status, VTC_OK);
}

}  // namespace
