#include "session/transport/VtcModulePump.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "core/MCT.h"
#include "core/MP.h"
#include "core/MPM.h"

using namespace std::chrono_literals;

namespace {

class ModulePumpTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(MCT_Create(), MCT_OK);
        module = MCT_RegisterModule(10, 0, 0);
        ASSERT_NE(module, MCT_NO_MODULE);
    }
    void TearDown() override {
        pump.reset();
        MCT_UnregisterModule(module);
        MCT_Destroy();
    }
    void Make(std::size_t buffer) {
        pump = std::make_unique<vtc::ModulePump>(loop, module, buffer,
                                                 [this](uint16_t id, uint16_t, std::span<const uint8_t> p) {
                                                     uint32_t v = 0;
                                                     std::memcpy(&v, p.data(), std::min(p.size(), sizeof v));
                                                     served.push_back({id, v});
                                                     threads.push_back(std::this_thread::get_id());
                                                 });
    }
    bool Send(uint16_t id, uint32_t value, std::size_t length = sizeof(uint32_t)) {
        std::vector<uint8_t> payload(length);
        std::memcpy(payload.data(), &value, std::min(length, sizeof value));
        return MCT_SendMessage(module, id, 0, module, 0, 0, payload.data(), static_cast<uint32_t>(length)) ==
               MCT_OK;
    }
    void PollUntil(std::size_t count) {
        for (int i = 0; i < 2000 && served.size() < count; ++i) loop.Poll(10ms);
    }

    rt::IoLoop loop;
    uint16_t module = 0;
    std::unique_ptr<vtc::ModulePump> pump;
    std::vector<std::pair<uint16_t, uint32_t>> served;
    std::vector<std::thread::id> threads;
};

// Messages queued before the start, and a full queue's worth after it, are
// served in order on the loop's thread; one too long for the buffer is
// dropped without holding up the ones behind it.
TEST_F(ModulePumpTest, ServesTheQueueInOrderOnTheLoopThreadAndDropsWhatDoesNotFit) {
    Make(8);
    ASSERT_TRUE(Send(0x100, 1));
    ASSERT_TRUE(Send(0x101, 99, 64));  // longer than the buffer
    ASSERT_TRUE(Send(0x102, 2));
    pump->Start();
    for (uint32_t v = 3; v < MCT_QUEUE_LENGTH; ++v) ASSERT_TRUE(Send(0x103, v));
    PollUntil(MCT_QUEUE_LENGTH - 1);
    ASSERT_EQ(served.size(), MCT_QUEUE_LENGTH - 1u);
    EXPECT_EQ(served[0], std::make_pair(uint16_t{0x100}, 1u));
    EXPECT_EQ(served[1], std::make_pair(uint16_t{0x102}, 2u));
    for (std::size_t i = 2; i < served.size(); ++i) EXPECT_EQ(served[i].second, i + 1);
    for (auto id : threads) EXPECT_EQ(id, std::this_thread::get_id());
}

// A sender on another thread while the loop waits: every message wakes the
// loop or joins a turn already posted, none is left in the queue.
TEST_F(ModulePumpTest, MessagesFromAnotherThreadAllArriveInOrder) {
    Make(8);
    pump->Start();
    constexpr uint32_t kCount = 2000;
    // A lost wake-up leaves the loop waiting with messages queued.
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    std::thread sender([&] {
        for (uint32_t v = 0; v < kCount && std::chrono::steady_clock::now() < deadline;)
            if (Send(0x100, v))
                ++v;
            else
                std::this_thread::yield();  // queue full: the loop is behind
    });
    while (served.size() < kCount && std::chrono::steady_clock::now() < deadline) loop.PollOne(100ms);
    sender.join();
    ASSERT_EQ(served.size(), kCount);
    for (uint32_t v = 0; v < kCount; ++v) ASSERT_EQ(served[v].second, v);
}

// While the loop's thread is busy elsewhere (its sockets), senders are never
// refused for a full module queue: each takes its message off the queue at
// once, and the loop serves them all, in order, when it comes back.
TEST_F(ModulePumpTest, ABusyLoopNeverLeavesSendersAFullQueue) {
    Make(8);
    pump->Start();
    constexpr uint32_t kCount = 10 * MCT_QUEUE_LENGTH;
    for (uint32_t v = 0; v < kCount; ++v) ASSERT_TRUE(Send(0x100, v)) << "refused at " << v;
    PollUntil(kCount);
    ASSERT_EQ(served.size(), kCount);
    for (uint32_t v = 0; v < kCount; ++v) ASSERT_EQ(served[v].second, v);
}

// After a stop nothing more is taken: the message stays queued.
TEST_F(ModulePumpTest, AStoppedPumpTakesNothing) {
    Make(8);
    pump->Start();
    pump->Stop();
    ASSERT_TRUE(Send(0x100, 7));
    loop.Poll(10ms);
    EXPECT_TRUE(served.empty());
    uint16_t length = 8, sender = 0;
    uint8_t buffer[8];
    EXPECT_EQ(MCT_ReceiveMessage(module, &length, &sender, buffer), 0x100);
}

// The caches' "room again" through the pump: a writer that found its cache
// full waits, a reader on another thread frees a frame while the loop's
// thread sleeps in its poll (a socket is bound, as the transport's links
// are), and the message wakes that thread, where the writer then takes its
// frame.
TEST_F(ModulePumpTest, AWriterWaitingForRoomIsWokenOnTheLoopThread) {
    ASSERT_EQ(MPM_InitMemPoolMedia(4, 16, 8), 0);
    const int cache = MPM_Create_Media_Cache(2, 2);
    const int writer = MPM_RegisterSession(cache, MP_WRITER_PRIORITY, MP_WRITER, 7, module);
    const int reader = MPM_RegisterSessionEx(cache, 0, MP_READER_PRIORITY, MP_START_OLDEST, MP_READER, 0);
    auto write = [&] {
        VideoFrameRecord* f = nullptr;
        if (const int r = MPM_GetVideoFrame(writer, &f); r != 0) return r;
        VideoBlock* b = nullptr;
        if (MPM_GetVideoBuffer(writer, &b) != 0) return -1;
        b->used = 10;
        f->firstBlock = b;
        f->blockCount = 1;
        f->totalBytes = 10;
        f->frameType = MPM_KEY_FRAME;
        return MPM_RetVideoFrame(writer, f);
    };
    ASSERT_EQ(write(), 0);
    ASSERT_EQ(write(), 0);
    ASSERT_EQ(write(), 1) << "the cache is full: the writer waits for room";

    rt::UdpSocket socket(loop);
    ASSERT_EQ(socket.Bind("127.0.0.1", 0), rt::kSuccess);
    char datagram[8];
    socket.ReceiveFrom(datagram, sizeof datagram, [](rt::Status, std::size_t, const rt::Endpoint&) {});
    std::atomic<int> woken{0}, wrote{-1};
    std::atomic<bool> stop{false};
    pump = std::make_unique<vtc::ModulePump>(
        loop, module, 8, [&](uint16_t id, uint16_t, std::span<const uint8_t> p) {
            uint32_t user = 0;
            std::memcpy(&user, p.data(), std::min(p.size(), sizeof user));
            if (id == MPM_MSG_VIDEO_ROOM && user == 7) {
                ++woken;
                wrote = write();
            }
        });
    pump->Start();
    std::thread poller([&] {
        while (!stop) loop.PollOne(100ms);
    });
    std::this_thread::sleep_for(20ms);  // the loop's thread is in its wait
    std::thread freer([&] {
        VideoFrameRecord* f = nullptr;
        ASSERT_EQ(MPM_GetVideoFrame(reader, &f), 0);
        ASSERT_EQ(MPM_RetVideoFrame(reader, f), 0);
    });
    freer.join();
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (wrote == -1 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
    stop = true;
    loop.Wake();
    poller.join();
    EXPECT_EQ(woken, 1);
    EXPECT_EQ(wrote, 0) << "the writer took its frame once woken";
    socket.Close();
    pump.reset();
    MPM_UnregisterSession(reader);
    MPM_UnregisterSession(writer);
    MPM_FlushCache(cache);
    mpm_DestroyCache(cache);
    MPM_ReleaseMemPoolMedia();
}

// Several senders race a loop that keeps going back to sleep in its poll:
// every message arrives, each sender's in the order it sent them.
TEST_F(ModulePumpTest, ManySendersRacingALoopGoingToSleepLoseNothing) {
    constexpr uint32_t kSenders = 4, kEach = 3000;
    std::vector<uint32_t> next(kSenders, 0);
    std::size_t count = 0;
    bool inOrder = true;
    pump = std::make_unique<vtc::ModulePump>(loop, module, 8,
                                             [&](uint16_t, uint16_t, std::span<const uint8_t> p) {
                                                 uint32_t v = 0;
                                                 std::memcpy(&v, p.data(), std::min(p.size(), sizeof v));
                                                 const uint32_t who = v >> 24, seq = v & 0xFFFFFF;
                                                 if (who >= kSenders || seq != next[who]) inOrder = false;
                                                 if (who < kSenders) next[who] = seq + 1;
                                                 ++count;
                                             });
    rt::UdpSocket socket(loop);
    ASSERT_EQ(socket.Bind("127.0.0.1", 0), rt::kSuccess);
    char datagram[8];
    socket.ReceiveFrom(datagram, sizeof datagram, [](rt::Status, std::size_t, const rt::Endpoint&) {});
    pump->Start();
    std::vector<std::thread> senders;
    for (uint32_t who = 0; who < kSenders; ++who)
        senders.emplace_back([&, who] {
            for (uint32_t seq = 0; seq < kEach; ++seq) {
                Send(0x100, (who << 24) | seq);
                // Now and then a pause, so the loop runs dry and sleeps
                // between messages as well as during bursts.
                if (seq % 64 == who) std::this_thread::sleep_for(50us);
            }
        });
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (count < kSenders * kEach && std::chrono::steady_clock::now() < deadline) loop.PollOne(100ms);
    for (auto& t : senders) t.join();
    EXPECT_EQ(count, kSenders * kEach) << "a message was lost or its wake-up was";
    EXPECT_TRUE(inOrder);
    socket.Close();
}

}  // namespace
