// The media frame tunnel: blocks from a buffer cache reach the frame
// callback, silent channels are reported on their schedule, snapshots,
// views and servers.
#include "session/control/MediaFrameTunnel.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/MP.h"
#include "core/MPM.h"
#include "platform/rt/Clock.h"
#include "session/media/BFC.h"
#include "session/media/MEDR.h"
#include "session/media/MPR.h"
#include "tests/session/control/RecorderPeer.h"

using namespace std::chrono_literals;

namespace {

struct Delivery {
    uint32_t channel;
    int32_t viewKey;
    bool block;
    std::vector<uint8_t> data;
    uint16_t headerChannel;
};

std::mutex g_lock;
std::vector<Delivery> g_got;

void OnFrame(MediaFrameTunnelContext*, const BfcBlockHeader* header, int, uint32_t channel, int32_t viewKey,
             const uint8_t* data, const uint32_t* length) {
    std::lock_guard lk(g_lock);
    Delivery d{channel, viewKey, data != nullptr, {}, header ? header->channel : uint16_t(0)};
    if (data && length) d.data.assign(data, data + *length);
    g_got.push_back(std::move(d));
}

class TunnelTest : public ::testing::Test {
protected:
    void SetUp() override {
        rt::SetClock(&clock);
        g_got.clear();
        MCT_Create();
        MPM_SetTableSizes(MPM_DEFAULT_MEDIA_CACHES, MPM_DEFAULT_MEDIA_SESSIONS);
        // The media receiver reserves 4 audio and 4 video units for each of its caches.
        ASSERT_EQ(MPM_InitMemPoolMedia(2048, 2048, 512), 0);
        ASSERT_EQ(MediaFrameTunnel_Start(&ctx, {4, 384, OnFrame}, this), 0);
        ASSERT_EQ(vcc_TunnelSetServer(0, "Rec.Example", 9000, "u", "p", ctx), 0);
    }
    void TearDown() override {
        if (writer.cache) BFC_CloseSession(&writer);
        if (extraLink) MPR_UnlinkBuffer(extraLink);
        if (ctx) {
            EXPECT_EQ(MediaFrameTunnel_Stop(ctx), 0);
        }
        MPR_Shutdown();
        MEDR_Shutdown();
        MPM_ReleaseMemPoolMedia();
        MCT_Destroy();
        rt::SetClock(nullptr);
    }
    // Counts what arrived for (channel, view key); block or notice.
    std::size_t Count(uint32_t channel, int32_t key, bool block) {
        std::lock_guard lk(g_lock);
        std::size_t n = 0;
        for (const Delivery& d : g_got) n += d.channel == channel && d.viewKey == key && d.block == block;
        return n;
    }
    // Waits until the worker has run everything posted before (a snapshot
    // answer is the barrier).
    void Settle() {
        const std::size_t before = Count(kTunnelSnapshotAnswer, 99, false);
        ASSERT_EQ(vcc_TunnelSnapshot(3, 1, 99, ctx), 0);
        ASSERT_TRUE(peertest::WaitFor([&] { return Count(kTunnelSnapshotAnswer, 99, false) > before; }));
    }
    // A writer on the buffer cache that the tunnel's link of (slot 0, channel) reads.
    void Feed(uint32_t channel, int32_t key) {
        const int server = MEDR_FindServer("rec.EXAMPLE", 9000);
        ASSERT_GE(server, 0);
        extraLink = MPR_LinkBuffer(static_cast<uint32_t>(server), static_cast<uint16_t>(channel),
                                   static_cast<uint16_t>(channel), static_cast<uint32_t>(key));
        ASSERT_NE(extraLink, nullptr);
        ASSERT_EQ(BFC_OpenSession(&writer, extraLink, BFC_WRITER, 1), 0);
    }
    // A picture of `size` bytes, byte i = tag + i.
    void Write(uint8_t tag, uint32_t size) {
        uint8_t* data = nullptr;
        uint32_t got = 0;
        ASSERT_EQ(BFC_GetBuffer(&writer, size, 0, &data, &got), 0);
        for (uint32_t i = 0; i < size; ++i) data[i] = uint8_t(tag + i);
        writer.userData->channel = 3;
        ASSERT_EQ(BFC_ReleaseBuffer(&writer, 0), 0);
    }
    rt::ManualClock clock;
    MediaFrameTunnelContext* ctx = nullptr;
    BfcCache* extraLink = nullptr;
    BfcSession writer;
};

TEST_F(TunnelTest, BlocksReachTheCallbackAndSilentChannelsAreReportedEveryTenSeconds) {
    ASSERT_EQ(vcc_TunnelLink(0, 3, 0, ctx), 0);
    // Linked but silent: a notice at the first pass (its last delivery is 0).
    ASSERT_TRUE(peertest::WaitFor([&] { return Count(3, 0, false) == 1; }));
    Feed(3, 0);
    Write(10, 2000);
    ASSERT_TRUE(peertest::WaitFor([&] { return Count(3, 0, true) == 1; }));
    {
        std::lock_guard lk(g_lock);
        const Delivery& d = g_got.back();
        ASSERT_EQ(d.data.size(), 2000u);
        EXPECT_EQ(d.data[0], 10);
        EXPECT_EQ(d.data[1999], uint8_t(10 + 1999));
    }
    // The schedule runs on the clock: nothing at 9 s, a notice at 10 s and
    // again 10 s later.
    clock.Advance(9s);
    Settle();
    EXPECT_EQ(Count(3, 0, false), 1u);
    clock.Advance(1s);
    ASSERT_TRUE(peertest::WaitFor([&] { return Count(3, 0, false) == 2; }));
    clock.Advance(10s);
    ASSERT_TRUE(peertest::WaitFor([&] { return Count(3, 0, false) == 3; }));

    // A time-out of 0 for channel 0 silences the whole view.
    ASSERT_EQ(vcc_TunnelSetTimeout(0, 0, 0, 0, ctx), 0);
    Settle();
    clock.Advance(30s);
    Settle();
    EXPECT_EQ(Count(3, 0, false), 3u);

    // Snapshots: the newest block of a linked channel, nothing for another.
    Write(20, 100);
    ASSERT_TRUE(peertest::WaitFor([&] { return Count(3, 0, true) >= 2; }));
    Write(30, 50);
    ASSERT_EQ(vcc_TunnelSnapshot(0, 9, 0, ctx), 0);
    ASSERT_TRUE(peertest::WaitFor([&] { return Count(kTunnelSnapshotAnswer, 0, false) == 1; }));
    {
        std::lock_guard lk(g_lock);
        for (const Delivery& d : g_got) {
            if (d.channel == kTunnelSnapshotAnswer && d.viewKey == 0) {
                EXPECT_EQ(d.headerChannel, 9);
            }
        }
    }
}

// With nothing linked the worker sleeps until it is told: a request must
// still be run at once, a link must still start its channel's schedule, and
// the stop must still end the thread.
TEST_F(TunnelTest, AnIdleTunnelWakesForRequestsAndForItsStop) {
    std::this_thread::sleep_for(50ms);  // asleep with nothing linked
    Settle();
    ASSERT_EQ(vcc_TunnelLink(0, 3, 0, ctx), 0);
    ASSERT_TRUE(peertest::WaitFor([&] { return Count(3, 0, false) == 1; }, 5000ms));
    ASSERT_EQ(vcc_TunnelUnlink(0, 3, 0, ctx), 0);
    Settle();
    std::this_thread::sleep_for(50ms);  // asleep again
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(MediaFrameTunnel_Stop(ctx), 0);
    ctx = nullptr;
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}

// On the system clock a linked tunnel sleeps between its duties: a block a
// writer commits must wake it at once (the cache's bell), well within the
// 10 ms it once looked at; a silence notice still comes at its second; and
// the stop still ends a worker asleep with no notice to time.
TEST_F(TunnelTest, ALinkedTunnelWakesForBlocksItsSilencesAndItsStop) {
    rt::SetClock(nullptr);
    ASSERT_EQ(vcc_TunnelLink(0, 3, 0, ctx), 0);
    ASSERT_TRUE(peertest::WaitFor([&] { return Count(3, 0, false) == 1; }));  // the first round's notice
    Feed(3, 0);
    auto waitBlocks = [&](std::size_t n) {
        const auto start = std::chrono::steady_clock::now();
        while (Count(3, 0, true) < n && std::chrono::steady_clock::now() - start < 5s)
            std::this_thread::sleep_for(100us);
        return std::chrono::steady_clock::now() - start;
    };
    std::chrono::steady_clock::duration slowest{};
    for (int i = 0; i < 6; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20 + 7 * i));  // asleep: next notice 10 s away
        Write(uint8_t(i), 64);
        slowest = std::max(slowest, waitBlocks(static_cast<std::size_t>(i) + 1));
    }
    EXPECT_EQ(Count(3, 0, true), 6u);
    EXPECT_LT(slowest, 100ms);
    {
        std::lock_guard lk(g_lock);
        std::vector<int> order;  // the blocks' tags, in the order they came
        for (const Delivery& d : g_got)
            if (d.block) order.push_back(d.data[0]);
        EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    }

    // A one-second silence, counted in the clock's whole seconds: the notice
    // comes at the next turn of the second after the block, not later.
    ASSERT_EQ(vcc_TunnelSetTimeout(0, 3, 0, 1, ctx), 0);
    Write(9, 64);
    ASSERT_LT(waitBlocks(7), 100ms);
    const auto wrote = std::chrono::steady_clock::now();
    const std::size_t notices = Count(3, 0, false);
    ASSERT_TRUE(peertest::WaitFor([&] { return Count(3, 0, false) > notices; }, 3000ms));
    const auto after = std::chrono::steady_clock::now() - wrote;
    EXPECT_LT(after, 1300ms);

    // No silence to time: asleep until told, and the stop tells it.
    ASSERT_EQ(vcc_TunnelSetTimeout(0, 0, 0, 0, ctx), 0);
    Settle();
    std::this_thread::sleep_for(50ms);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(MediaFrameTunnel_Stop(ctx), 0);
    ctx = nullptr;
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
}

TEST_F(TunnelTest, ViewsServersAndTheWholeServerChannel) {
    // The whole server's slot gets no notices.
    ASSERT_EQ(vcc_TunnelLink(0, kTunnelWholeServer, 0, ctx), 0);
    ASSERT_EQ(vcc_TunnelLink(0, 4, 5, ctx), 0);
    ASSERT_EQ(vcc_TunnelLink(0, 6, 5, ctx), 0);
    Settle();
    TunnelEntry* view5 = ctx->slots[0].defaultEntry.next;
    ASSERT_NE(view5, nullptr);
    EXPECT_EQ(view5->viewKey, 5);
    EXPECT_EQ(view5->linked, 2);
    // A silent channel's first notice comes with the worker's first pass
    // over it, which a settled queue does not imply; the next one 10 s on.
    ASSERT_TRUE(peertest::WaitFor([&] { return Count(4, 5, false) >= 1; }));
    clock.Advance(20s);
    ASSERT_TRUE(peertest::WaitFor([&] { return Count(4, 5, false) >= 2; }));
    Settle();
    EXPECT_EQ(Count(kTunnelWholeServer, 0, false), 0u);

    // The last unlink of view 5 frees it; the default view stays.
    ASSERT_EQ(vcc_TunnelUnlink(0, 4, 5, ctx), 0);
    Settle();
    EXPECT_EQ(ctx->slots[0].defaultEntry.next, view5);
    ASSERT_EQ(vcc_TunnelUnlink(0, 6, 5, ctx), 0);
    ASSERT_EQ(vcc_TunnelUnlink(0, kTunnelWholeServer, 0, ctx), 0);
    Settle();
    EXPECT_EQ(ctx->slots[0].defaultEntry.next, nullptr);
    EXPECT_EQ(ctx->slots[0].defaultEntry.linked, 0);

    // A slot without a server links nothing; after the removal the
    // server id is -1 and links are ignored.
    EXPECT_EQ(ctx->slots[1].ServerId(), -1) << "a slot never given a server";
    ASSERT_EQ(vcc_TunnelLink(1, 2, 0, ctx), 0);
    ASSERT_EQ(vcc_TunnelRemoveServer(0, "REC.example", 9000, ctx), 0);
    ASSERT_EQ(vcc_TunnelLink(0, 2, 0, ctx), 0);
    Settle();
    EXPECT_EQ(ctx->slots[1].defaultEntry.link[1], nullptr);
    EXPECT_EQ(ctx->slots[0].ServerId(), -1);
    EXPECT_EQ(ctx->slots[0].defaultEntry.link[1], nullptr);
    EXPECT_EQ(MEDR_FindServer("rec.example", 9000), -1);
    EXPECT_EQ(vcc_TunnelLink(0, 1, 0, nullptr), -1);
}

}  // namespace

namespace {

// Another user of the media player (the streaming control) holds an entry of
// the same recorder and port before the slot registers it: removing the
// slot's server takes the slot's own entry and leaves the other alone.
TEST_F(TunnelTest, RemovingASlotsServerLeavesOtherUsersOfTheRecorderAlone) {
    const int other = MPR_SetServer(MPR_SERVER_RECORDER_NETWORK, "rec2.example", 9100, "u", "p");
    ASSERT_GE(other, 0);
    ASSERT_EQ(vcc_TunnelSetServer(1, "rec2.example", 9100, "u", "p", ctx), 0);
    Settle();
    const int own = ctx->slots[1].ServerId();
    ASSERT_GE(own, 0);
    ASSERT_NE(own, other);

    ASSERT_EQ(vcc_TunnelRemoveServer(1, "rec2.example", 9100, ctx), 0);
    Settle();
    EXPECT_EQ(ctx->slots[1].ServerId(), -1);
    EXPECT_EQ(MEDR_FindServer("rec2.example", 9100), other);
    // The slot's entry is free again: the next registration takes it.
    const int again = MPR_SetServer(MPR_SERVER_RECORDER_NETWORK, "rec3.example", 9200, "u", "p");
    EXPECT_EQ(again, own);
    MPR_RemoveServer(static_cast<uint32_t>(again));
    MPR_RemoveServer(static_cast<uint32_t>(other));
}

}  // namespace
