#include "session/transport/VtcModulePump.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "core/MCT.h"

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

}  // namespace
