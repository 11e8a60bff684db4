#include "core/MCT.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "platform/rt/Clock.h"
#include "platform/rt/Thread.h"

using namespace std::chrono_literals;

namespace {

std::array<uint32_t, 6> FreeCounts() {
    std::array<uint32_t, 6> c{};
    for (int j = 0; j < 6; ++j) c[j] = MCT_FreeBlockCount(j);
    return c;
}

std::vector<uint8_t> Pattern(std::size_t n, uint8_t seed) {
    std::vector<uint8_t> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(seed + i * 7 + (i >> 8));
    return v;
}

class Mct : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(MCT_Create(), MCT_OK);
        a = MCT_RegisterModule(1, 0, 0);
        b = MCT_RegisterModule(9, 0, 0);
        ASSERT_EQ(a, 1);
        ASSERT_EQ(b, 2);
    }
    void TearDown() override { MCT_Destroy(); }

    uint8_t Send(uint16_t id, const std::vector<uint8_t>& payload, uint16_t to = 0) {
        return MCT_SendMessage(a, id, 0, to ? to : b, 0, 0, payload.data(),
                               static_cast<uint32_t>(payload.size()));
    }

    uint16_t a = 0, b = 0;
};

TEST(MctLifecycle, StartsOnceAndStopsAtTheLastDestroy) {
    EXPECT_EQ(MCT_RegisterModule(1, 0, 0), MCT_NO_MODULE);  // not started
    EXPECT_EQ(MCT_Create(), MCT_OK);
    EXPECT_EQ(MCT_Create(), MCT_OK);
    EXPECT_EQ(MCT_UserCount(), 2);
    EXPECT_EQ(MCT_SetProfile(MctProfile::Compact), MCT_FAILED);  // running with the other layout
    EXPECT_EQ(MCT_Destroy(), MCT_OK);
    const uint16_t id = MCT_RegisterModule(1, 0, 0);
    EXPECT_EQ(id, 1);
    const auto left = Pattern(300, 3);
    ASSERT_EQ(MCT_SendMessage(id, 0x1901, 0, id, 0, 0, left.data(), 300), MCT_OK);  // never read
    EXPECT_EQ(MCT_Destroy(), MCT_OK);  // last user: unregisters everything
    EXPECT_EQ(MCT_UserCount(), 0);
    EXPECT_EQ(MCT_Destroy(), MCT_OK);
    EXPECT_EQ(MCT_UserCount(), 0);  // never below 0
    EXPECT_EQ(MCT_SendMessage(1, 0x1900, 0, id, 0, 0, nullptr, 0), MCT_FAILED);

    // A second start builds everything anew: nothing of the first run is
    // waiting or held.
    EXPECT_EQ(MCT_Create(), MCT_OK);
    EXPECT_EQ(MCT_RegisterModule(1, 0, 0), 1);
    EXPECT_EQ(FreeCounts(), (std::array<uint32_t, 6>{1024, 512, 256, 128, 64, 160}));
    EXPECT_EQ(MCT_QueuedCount(1), 0);
    uint16_t len = 0;
    EXPECT_EQ(MCT_ReceiveMessage(1, &len, nullptr, nullptr), 0);
    EXPECT_EQ(MCT_Destroy(), MCT_OK);
}

TEST_F(Mct, RegistrationHandsOutTheLowestFreeIdUpTo255) {
    EXPECT_EQ(MCT_RegisterModule(0, 0, 0), MCT_NO_MODULE);
    EXPECT_EQ(MCT_UnregisterModule(a), MCT_OK);
    EXPECT_EQ(MCT_UnregisterModule(a), MCT_NOT_REGISTERED);
    EXPECT_EQ(MCT_UnregisterModule(0), MCT_FAILED);
    EXPECT_EQ(MCT_UnregisterModule(256), MCT_FAILED);
    EXPECT_EQ(MCT_RegisterModule(90, 0, 0), a);
    for (uint16_t expected = 3; expected <= 255; ++expected)
        ASSERT_EQ(MCT_RegisterModule(90, 0, 0), expected);
    EXPECT_EQ(MCT_RegisterModule(90, 0, 0), MCT_NO_MODULE);
}

TEST_F(Mct, OwnerIsSetOnceAndEventIsReplaceable) {
    EXPECT_EQ(MCT_SetModuleOwner(a, 0), MCT_FAILED);
    EXPECT_EQ(MCT_SetModuleOwner(a, 0x1234), MCT_OK);
    EXPECT_EQ(MCT_SetModuleOwner(a, 0x5678), MCT_FAILED);
    EXPECT_EQ(MCT_GetModuleOwner(a), 0x1234u);
    EXPECT_EQ(MCT_SetModuleOwner(77, 1), MCT_FAILED);  // not registered
    EXPECT_EQ(MCT_SetModuleOwner(300, 1), MCT_FAILED);

    rt::Semaphore first(0, 16), second(0, 16);
    EXPECT_EQ(MCT_SetModuleEvent(b, &first), MCT_OK);
    Send(0x1907, {});
    EXPECT_EQ(MCT_SetModuleEvent(b, &second), MCT_OK);
    Send(0x1907, {});
    Send(0x1907, {});
    EXPECT_EQ(first.Count(), 1u);
    EXPECT_EQ(second.Count(), 2u);
    EXPECT_EQ(MCT_SetModuleEvent(99, &first), MCT_FAILED);
}

TEST_F(Mct, MessagesTravelBothWaysInOrderWithSenderAndPayload) {
    const auto request = Pattern(40, 1);
    ASSERT_EQ(Send(0x1901, request), MCT_OK);
    ASSERT_EQ(MCT_SendMessage(a, 0x1902, 0, b, 0, 0, nullptr, 0), MCT_OK);
    EXPECT_EQ(MCT_QueuedCount(b), 2);

    uint8_t buf[256];
    uint16_t len = sizeof buf, sender = 0;
    ASSERT_EQ(MCT_ReceiveMessage(b, &len, &sender, buf), 0x1901);
    EXPECT_EQ(sender, a);
    ASSERT_EQ(len, request.size());
    EXPECT_EQ(std::memcmp(buf, request.data(), len), 0);
    len = sizeof buf;
    EXPECT_EQ(MCT_ReceiveMessage(b, &len, nullptr, buf), 0x1902);
    EXPECT_EQ(len, 0);  // no payload
    EXPECT_EQ(MCT_ReceiveMessage(b, &len, nullptr, buf), 0);

    const auto reply = Pattern(5, 9);
    ASSERT_EQ(MCT_SendMessage(b, 0x1907, 3, a, 0, 0, reply.data(), 5), MCT_OK);
    len = sizeof buf;
    ASSERT_EQ(MCT_ReceiveMessage(a, &len, &sender, buf), 0x1907);
    EXPECT_EQ(sender, b);
    EXPECT_EQ(std::memcmp(buf, reply.data(), 5), 0);
}

TEST_F(Mct, PayloadsTakeTheSmallestClassThatFitsOrAChain) {
    struct Case {
        uint32_t length;
        std::array<uint32_t, 6> used;
    };
    const Case cases[] = {
        {1, {1, 0, 0, 0, 0, 0}},      {64, {1, 0, 0, 0, 0, 0}},   {65, {0, 1, 0, 0, 0, 0}},
        {1024, {0, 0, 0, 0, 1, 0}},   {2048, {0, 0, 0, 0, 0, 1}}, {2049, {0, 0, 0, 0, 0, 2}},
        {65535, {0, 0, 0, 0, 0, 32}},
    };
    const auto before = FreeCounts();
    for (const auto& c : cases) {
        const auto payload = Pattern(c.length, static_cast<uint8_t>(c.length));
        ASSERT_EQ(Send(0x1903, payload), MCT_OK) << c.length;
        const auto now = FreeCounts();
        for (int j = 0; j < 6; ++j) EXPECT_EQ(before[j] - now[j], c.used[j]) << c.length << " class " << j;

        std::vector<uint8_t> out(c.length);
        uint16_t len = static_cast<uint16_t>(c.length);
        ASSERT_EQ(MCT_ReceiveMessage(b, &len, nullptr, out.data()), 0x1903);
        EXPECT_EQ(len, c.length & 0xFFFF);
        EXPECT_EQ(out, payload) << c.length;
        EXPECT_EQ(FreeCounts(), before) << c.length;
    }
}

TEST_F(Mct, AFullClassSpillsIntoTheNextLarger) {
    const auto small = Pattern(10, 3);
    // Keep every 64-byte block busy: 8 queues of 128 messages.
    std::vector<uint16_t> holders;
    for (int i = 0; i < 8; ++i) holders.push_back(MCT_RegisterModule(90, 0, 0));
    for (uint16_t h : holders)
        for (int i = 0; i < 128; ++i)
            ASSERT_EQ(MCT_SendMessage(h, 0x1904, 0, h, 0, 0, small.data(), 10), MCT_OK);
    EXPECT_EQ(MCT_FreeBlockCount(0), 0u);
    const uint32_t free128 = MCT_FreeBlockCount(1);
    const uint16_t receiver = MCT_RegisterModule(1, 0, 0);
    ASSERT_EQ(MCT_SendMessage(receiver, 0x1905, 0, receiver, 0, 0, small.data(), 10), MCT_OK);
    EXPECT_EQ(MCT_FreeBlockCount(1), free128 - 1);
    uint8_t buf[16];
    uint16_t len = sizeof buf;
    ASSERT_EQ(MCT_ReceiveMessage(receiver, &len, nullptr, buf), 0x1905);
    EXPECT_EQ(std::memcmp(buf, small.data(), 10), 0);
}

TEST_F(Mct, TheQueueHolds128AndRefusesThe129th) {
    rt::Semaphore event(0, 16);
    MCT_SetModuleEvent(b, &event);
    const auto payload = Pattern(100, 5);
    const auto before = FreeCounts();
    for (int i = 0; i < 128; ++i) ASSERT_EQ(Send(static_cast<uint16_t>(0x1000 + i), payload), MCT_OK);
    event.Drain();
    EXPECT_EQ(Send(0x1999, payload), MCT_FAILED);
    EXPECT_EQ(event.Count(), 1u);                        // the receiver is woken all the same
    EXPECT_EQ(before[1] - MCT_FreeBlockCount(1), 128u);  // the refused payload went back
    EXPECT_EQ(MCT_QueuedCount(b), 128);

    uint16_t len = 0;
    EXPECT_EQ(MCT_ReceiveMessage(b, &len, nullptr, nullptr), 0x1000);  // no buffer: payload discarded
    EXPECT_EQ(Send(0x1999, payload), MCT_OK);
    for (int i = 1; i < 128; ++i) ASSERT_EQ(MCT_ReceiveMessage(b, nullptr, nullptr, nullptr), 0x1000 + i);
    EXPECT_EQ(MCT_ReceiveMessage(b, nullptr, nullptr, nullptr), 0x1999);
    EXPECT_EQ(FreeCounts(), before);
}

TEST_F(Mct, DiscardingDropsEveryWaitingMessageAndItsPayload) {
    const auto payload = Pattern(100, 6);
    const auto before = FreeCounts();
    EXPECT_EQ(MCT_DiscardMessages(b), 0);
    // Past the end of the ring first, so the queue wraps, then full.
    for (int i = 0; i < 100; ++i) ASSERT_EQ(Send(0x1100, payload), MCT_OK);
    EXPECT_EQ(MCT_DiscardMessages(b), 100);
    for (int i = 0; i < 128; ++i) ASSERT_EQ(Send(static_cast<uint16_t>(0x1200 + i), payload), MCT_OK);
    EXPECT_EQ(MCT_QueuedCount(b), 128);
    EXPECT_EQ(MCT_DiscardMessages(b), 128);
    EXPECT_EQ(MCT_QueuedCount(b), 0);
    EXPECT_EQ(MCT_ReceiveMessage(b, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(FreeCounts(), before);  // every payload went back
    // The queue goes on from where it was.
    ASSERT_EQ(Send(0x1300, payload), MCT_OK);
    EXPECT_EQ(MCT_ReceiveMessage(b, nullptr, nullptr, nullptr), 0x1300);
    EXPECT_EQ(MCT_DiscardMessages(0), 0);
    EXPECT_EQ(MCT_DiscardMessages(200), 0);  // not registered
}

TEST_F(Mct, AReceiveIntoASmallBufferKeepsTheMessage) {
    const auto big = Pattern(300, 4);
    ASSERT_EQ(Send(0x1906, big), MCT_OK);
    ASSERT_EQ(Send(0x1907, Pattern(8, 1)), MCT_OK);
    std::vector<uint8_t> buf(300);
    uint16_t len = 100, sender = 0;
    EXPECT_EQ(MCT_ReceiveMessage(b, &len, &sender, buf.data()), 0x1906);
    EXPECT_EQ(len, 300);  // the length needed; nothing copied
    EXPECT_EQ(buf[0], 0);
    EXPECT_EQ(MCT_QueuedCount(b), 2);
    EXPECT_EQ(MCT_ReceiveMessage(b, &len, &sender, buf.data()), 0x1906);
    EXPECT_EQ(buf, big);
    len = 300;
    EXPECT_EQ(MCT_ReceiveMessage(b, &len, &sender, buf.data()), 0x1907);
    EXPECT_EQ(len, 8);
}

TEST_F(Mct, SendsThatCannotBeDeliveredAreRefused) {
    const auto payload = Pattern(65536, 2);
    const auto before = FreeCounts();
    EXPECT_EQ(Send(0x1908, payload), MCT_FAILED);                          // beyond the 16-bit length word
    EXPECT_EQ(MCT_SendMessage(a, 0, 0, b, 0, 0, nullptr, 0), MCT_FAILED);  // id 0 is "none"
    EXPECT_EQ(MCT_SendMessage(a, 0x1908, 0, 77, 0, 0, payload.data(), 10), MCT_FAILED);   // not registered
    EXPECT_EQ(MCT_SendMessage(a, 0x1908, 0, 256, 0, 0, payload.data(), 10), MCT_FAILED);  // outside 1..255
    EXPECT_EQ(FreeCounts(), before);
    EXPECT_EQ(MCT_ReceiveMessage(0, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(MCT_ReceiveMessage(77, nullptr, nullptr, nullptr), 0);
}

TEST_F(Mct, UndirectedMessagesAreDiscardedByTheDispatcher) {
    const auto before = FreeCounts();
    ASSERT_EQ(MCT_SendMessage(a, 0x1930, 1, 0, 0, 0, Pattern(500, 1).data(), 500), MCT_OK);
    for (int i = 0; i < 5000 && FreeCounts() != before; ++i) std::this_thread::sleep_for(1ms);
    EXPECT_EQ(FreeCounts(), before);
    EXPECT_EQ(MCT_QueuedCount(a), 0);
    EXPECT_EQ(MCT_QueuedCount(b), 0);

    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(MCT_RegisterServiceMessage(1, static_cast<uint16_t>(0x1930 + i)), MCT_OK);
    EXPECT_EQ(MCT_RegisterServiceMessage(1, 0x2000), MCT_FAILED);
}

// A stepped clock that counts how often the monotonic time was read, so the
// test knows when the waiter has looked at it.
class CountingClock final : public rt::Clock {
public:
    std::chrono::microseconds Monotonic() const override {
        ++reads;
        return clock.Monotonic();
    }
    rt::TimeOfDay Now() const override { return clock.Now(); }
    void AwaitReads(int n) const {
        for (int i = 0; i < 500000 && reads.load() < n; ++i) std::this_thread::yield();
    }
    rt::ManualClock clock;
    mutable std::atomic<int> reads{0};
};

TEST_F(Mct, WaitMessageTimesOutOnTheRuntimeClock) {
    CountingClock clock;
    rt::SetClock(&clock);
    std::atomic<int> result{-1};
    rt::Thread waiter("waiter", [&] {
        uint16_t len = 0;
        result = MCT_WaitMessage(b, nullptr, nullptr, &len, 100);  // 100 x 1.024 ms
    });
    clock.AwaitReads(2);             // the start and the first check
    clock.clock.Advance(102'400us);  // exactly the time-out: not yet past it
    const int seen = clock.reads.load();
    clock.AwaitReads(seen + 2);
    EXPECT_EQ(result.load(), -1);
    clock.clock.Advance(1024us);
    waiter.Join();
    EXPECT_EQ(result.load(), 0);
    rt::SetClock(nullptr);
}

TEST_F(Mct, WaitMessageWakesForAMessageAndForUnregistration) {
    std::atomic<int> got{-1};
    uint16_t sender = 0;
    rt::Thread waiter("waiter", [&] {
        uint8_t buf[64];
        uint16_t len = sizeof buf;
        got = MCT_WaitMessage(b, &sender, buf, &len, 0);
    });
    ASSERT_EQ(Send(0x190A, Pattern(3, 1)), MCT_OK);
    waiter.Join();
    EXPECT_EQ(got.load(), 0x190A);
    EXPECT_EQ(sender, a);

    got = -1;
    rt::Thread stranded("stranded", [&] { got = MCT_WaitMessage(b, nullptr, nullptr, nullptr, 0); });
    std::this_thread::sleep_for(10ms);
    EXPECT_EQ(MCT_UnregisterModule(b), MCT_OK);
    stranded.Join();
    EXPECT_EQ(got.load(), 0);
}

// A stepped clock that holds the reader of its `holdAt`-th reading until
// released: the waiter is then parked at a known point of its loop.
class GatedClock final : public rt::Clock {
public:
    std::chrono::microseconds Monotonic() const override {
        if (++reads == holdAt)
            while (!released.load()) std::this_thread::yield();
        return clock.Monotonic();
    }
    rt::TimeOfDay Now() const override { return clock.Now(); }
    rt::ManualClock clock;
    int holdAt = 0;
    mutable std::atomic<int> reads{0};
    std::atomic<bool> released{false};
};

// A waiter whose module is unregistered ends, even when the id is handed
// out again at once: the new module's messages stay with the new module.
// On the system clock a waiter with a time-out sleeps until it is due: a
// send or the module's end must still wake it at once (a lost wake-up would
// hold it for the whole minute), and a short time-out must still run out.
TEST_F(Mct, ATimedWaitOnTheSystemClockWakesForASendAnUnregistrationAndItsTimeOut) {
    enum class Ending { Send, Unregister, TimeOut };
    for (const Ending ending : {Ending::Send, Ending::Unregister, Ending::TimeOut}) {
        SCOPED_TRACE(static_cast<int>(ending));
        const uint16_t to = MCT_RegisterModule(9, 0, 0);
        ASSERT_NE(to, MCT_NO_MODULE);
        const uint16_t timeout = ending == Ending::TimeOut ? 30 : 60000;  // x 1.024 ms
        std::atomic<int> got{-1};
        const auto start = std::chrono::steady_clock::now();
        rt::Thread waiter("waiter", [&] {
            uint8_t buf[64];
            uint16_t len = sizeof buf;
            got = MCT_WaitMessage(to, nullptr, buf, &len, timeout);
        });
        std::this_thread::sleep_for(50ms);  // the waiter is asleep by now
        if (ending == Ending::Send) {
            ASSERT_EQ(Send(0x190D, Pattern(3, 1), to), MCT_OK);
        }
        if (ending == Ending::Unregister) {
            ASSERT_EQ(MCT_UnregisterModule(to), MCT_OK);
        }
        waiter.Join();
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(got.load(), ending == Ending::Send ? 0x190D : 0);
        EXPECT_LT(took, 10s);
        if (ending == Ending::TimeOut) {
            EXPECT_GE(took, 31 * 1024us);
        }
        if (ending != Ending::Unregister) MCT_UnregisterModule(to);
    }
}

TEST_F(Mct, AWaiterOnAnUnregisteredModuleNeverTakesTheNextModulesMessages) {
    GatedClock clock;
    clock.holdAt = 2;  // the waiter's first check of the time, after its first look at the queue
    rt::SetClock(&clock);
    std::atomic<int> got{-1};
    rt::Thread waiter("waiter", [&] {
        uint8_t buf[64];
        uint16_t len = sizeof buf;
        got = MCT_WaitMessage(b, nullptr, buf, &len, 60000);
    });
    while (clock.reads.load() < 2) std::this_thread::yield();
    EXPECT_EQ(MCT_UnregisterModule(b), MCT_OK);  // (no early return: the waiter must be released)
    const uint16_t next = MCT_RegisterModule(5, 0, 0);
    EXPECT_EQ(next, b);
    EXPECT_EQ(Send(0x190C, Pattern(3, 1), next), MCT_OK);
    clock.released = true;
    waiter.Join();
    EXPECT_EQ(got.load(), 0);
    EXPECT_EQ(MCT_QueuedCount(next), 1);
    rt::SetClock(nullptr);
}

TEST_F(Mct, UnregisteringFreesQueuedPayloads) {
    const auto before = FreeCounts();
    for (int i = 0; i < 10; ++i) ASSERT_EQ(Send(0x190B, Pattern(3000, 1)), MCT_OK);
    EXPECT_EQ(before[5] - MCT_FreeBlockCount(5), 20u);
    EXPECT_EQ(MCT_UnregisterModule(b), MCT_OK);
    EXPECT_EQ(FreeCounts(), before);
}

// What a sink was handed, and on which thread.
struct Sunk {
    uint16_t id, sender;
    std::vector<uint8_t> payload;
    std::thread::id thread;
    bool operator==(const Sunk&) const = default;
};

bool RecordSunk(void* to, uint16_t id, uint16_t sender, const void* payload, uint32_t length) {
    if (id == 0x1977) return false;  // the one the sink refuses
    const auto* p = static_cast<const uint8_t*>(payload);
    static_cast<std::vector<Sunk>*>(to)->push_back(
        {id, sender, std::vector<uint8_t>(p, p + length), std::this_thread::get_id()});
    return true;
}

// While a sink is attached the module's messages go to it on the sender's
// thread, whole (a chained payload too) and without a payload block, and a
// refusal fails the send; what was queued before stays queued, and after
// the detach messages queue again.
TEST_F(Mct, ASinkTakesMessagesOnTheSendersThreadInsteadOfTheQueue) {
    ASSERT_EQ(Send(0x1901, Pattern(8, 1)), MCT_OK);
    std::vector<Sunk> sunk;
    ASSERT_EQ(MCT_SetModuleSink(b, RecordSunk, &sunk), MCT_OK);
    const auto blocks = FreeCounts();
    const auto small = Pattern(4, 2), chained = Pattern(5000, 3);
    EXPECT_EQ(Send(0x1902, small), MCT_OK);
    EXPECT_EQ(Send(0x1903, chained), MCT_OK);
    EXPECT_EQ(MCT_SendMessage(a, 0x1904, 0, b, 0, 0, nullptr, 0), MCT_OK);
    EXPECT_EQ(Send(0x1977, small), MCT_FAILED);
    EXPECT_EQ(FreeCounts(), blocks);
    const auto self = std::this_thread::get_id();
    EXPECT_EQ(sunk, (std::vector<Sunk>{
                        {0x1902, a, small, self}, {0x1903, a, chained, self}, {0x1904, a, {}, self}}));
    EXPECT_EQ(MCT_QueuedCount(b), 1);

    ASSERT_EQ(MCT_SetModuleSink(b, nullptr, nullptr), MCT_OK);
    EXPECT_EQ(Send(0x1905, small), MCT_OK);
    EXPECT_EQ(sunk.size(), 3u);
    uint8_t buf[16];
    uint16_t len = sizeof buf;
    EXPECT_EQ(MCT_ReceiveMessage(b, &len, nullptr, buf), 0x1901);
    len = sizeof buf;
    EXPECT_EQ(MCT_ReceiveMessage(b, &len, nullptr, buf), 0x1905);
    EXPECT_EQ(MCT_SetModuleSink(200, RecordSunk, &sunk), MCT_FAILED);  // not registered
}

// A detach of a hook or a sink returns only once a call of it under way on
// another thread has ended, so its owner may then go.
TEST_F(Mct, DetachingAHookOrASinkWaitsForACallUnderWay) {
    struct Gate {
        std::atomic<bool> inside{false}, open{false};
        void Pass() {
            inside = true;
            while (!open) std::this_thread::yield();
        }
    };
    for (const bool sink : {false, true}) {
        SCOPED_TRACE(sink ? "sink" : "hook");
        Gate gate;
        if (sink)
            ASSERT_EQ(MCT_SetModuleSink(
                          b,
                          [](void* g, uint16_t, uint16_t, const void*, uint32_t) {
                              static_cast<Gate*>(g)->Pass();
                              return true;
                          },
                          &gate),
                      MCT_OK);
        else
            ASSERT_EQ(MCT_SetModuleHook(
                          b, [](void* g) { static_cast<Gate*>(g)->Pass(); }, &gate),
                      MCT_OK);
        std::thread sender([&] { Send(0x1906, Pattern(4, 1)); });
        while (!gate.inside) std::this_thread::yield();
        std::atomic<bool> detached{false};
        std::thread detacher([&] {
            if (sink)
                MCT_SetModuleSink(b, nullptr, nullptr);
            else
                MCT_SetModuleHook(b, nullptr, nullptr);
            detached = true;
        });
        std::this_thread::sleep_for(50ms);
        EXPECT_FALSE(detached) << "returned with the call still under way";
        gate.open = true;
        detacher.join();
        sender.join();
        EXPECT_TRUE(detached);
        MCT_DiscardMessages(b);
    }
}

TEST(MctModuleThread, CallsBackWithIdValueSenderAndPayload) {
    ASSERT_EQ(MCT_SetProfile(MctProfile::Compact), MCT_OK);
    ASSERT_EQ(MCT_Create(), MCT_OK);
    EXPECT_EQ(MCT_FreeBlockCount(4), 256u);
    EXPECT_EQ(MCT_FreeBlockCount(5), 0u);

    struct Call {
        uint32_t idAndValue, senderAndDest;
        std::vector<uint8_t> payload;
        std::string thread;
    };
    std::mutex m;
    std::vector<Call> calls;
    const uint16_t sender = MCT_RegisterModule(1, 0, 0);
    const uint16_t engine = MCT_RegisterModule(
        1, 0, 0, [&](uint32_t iv, uint16_t module, uint32_t sd, const void* p, uint32_t n) {
            std::lock_guard lk(m);
            const auto* bytes = static_cast<const uint8_t*>(p);
            calls.push_back({iv, sd, std::vector<uint8_t>(bytes, bytes + n), rt::CurrentOsThreadName()});
        });
    ASSERT_NE(engine, MCT_NO_MODULE);
    const auto small = Pattern(20, 1), chained = Pattern(2500, 2);
    ASSERT_EQ(MCT_SendMessage(sender, 0x1801, 7, engine, 0, 0, small.data(), 20), MCT_OK);
    ASSERT_EQ(MCT_SendMessage(sender, 0x1804, 0, engine, 0, 0, chained.data(), 2500), MCT_OK);
    ASSERT_EQ(MCT_SendMessage(sender, 0x180A, 1, engine, 0, 0, nullptr, 0), MCT_OK);
    for (int i = 0; i < 5000; ++i) {
        {
            std::lock_guard lk(m);
            if (calls.size() == 3) break;
        }
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_EQ(MCT_UnregisterModule(engine), MCT_OK);  // stops the thread
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].idAndValue, 0x1801u | (7u << 16));
    EXPECT_EQ(calls[0].senderAndDest, uint32_t(sender) | (uint32_t(engine) << 16));
    EXPECT_EQ(calls[0].payload, small);
    EXPECT_EQ(calls[0].thread, "MCT_Module_" + std::to_string(engine));
    EXPECT_EQ(calls[1].payload, chained);
    EXPECT_TRUE(calls[2].payload.empty());
    EXPECT_EQ(MCT_FreeBlockCount(4), 256u);
    EXPECT_EQ(MCT_Destroy(), MCT_OK);
}

}  // namespace

// Several threads, many thousands of messages of every size class and of
// chains, both directions, payload memory and queues running full: nothing
// may be lost, duplicated, reordered or corrupted, and everything stops.
namespace {
namespace stress {

constexpr int kSenders = 4;
constexpr int kReceivers = 2;
constexpr uint32_t kPerSender = 10000;
constexpr uint32_t kLengths[] = {8, 64, 65, 700, 2048, 2049, 3000};
constexpr uint16_t kData = 0x1901;
constexpr uint16_t kAck = 0x1907;

struct Header {
    uint32_t sender;
    uint32_t seq;
};

uint8_t Fill(uint32_t sender, uint32_t seq, std::size_t i) {
    return static_cast<uint8_t>(sender * 31 + seq * 7 + i);
}

struct ReceiverResult {
    uint32_t received = 0;
    uint32_t errors = 0;
    int64_t lastSeq[kSenders];
};

struct ReceiverContext {
    MctWorkerContext base;
    ReceiverResult* result;
};

void Receive(MctWorkerContext* c) {
    ReceiverResult& r = *reinterpret_cast<ReceiverContext*>(c)->result;
    std::vector<uint8_t> buf(4096);
    for (;;) {
        uint16_t len = static_cast<uint16_t>(buf.size()), from = 0;
        const uint16_t id = MCT_WaitMessage(c->module, &from, buf.data(), &len, 0);
        if (id == MCT_MSG_QUIT || id == 0) return;
        Header h{};
        std::memcpy(&h, buf.data(), sizeof h);
        bool ok = id == kData && len >= sizeof h && h.sender < kSenders &&
                  int64_t(h.seq) > r.lastSeq[h.sender] && len == kLengths[h.seq % std::size(kLengths)];
        for (std::size_t i = sizeof h; ok && i < len; ++i) ok = buf[i] == Fill(h.sender, h.seq, i);
        if (!ok) {
            ++r.errors;
            continue;
        }
        r.lastSeq[h.sender] = h.seq;
        ++r.received;
        while (MCT_SendMessage(c->module, kAck, 0, from, 0, 0, &h.seq, sizeof h.seq) != MCT_OK) rt::Yield();
    }
}

TEST(MctStress, ManyThreadsLoseNothingAndShutDownCleanly) {
    ASSERT_EQ(MCT_Create(), MCT_OK);
    const auto pristine = FreeCounts();

    ReceiverResult results[kReceivers];
    MctWorkerContext* receivers[kReceivers] = {};
    for (int r = 0; r < kReceivers; ++r) {
        for (auto& s : results[r].lastSeq) s = -1;
        ASSERT_EQ(MCT_CreateModuleThread(&receivers[r], sizeof(ReceiverContext), Receive), 0);
        reinterpret_cast<ReceiverContext*>(receivers[r])->result = &results[r];
        receivers[r]->thread->Resume();
    }

    std::atomic<uint32_t> acks[kSenders] = {};
    std::atomic<uint32_t> refused{0};
    std::vector<std::unique_ptr<rt::Thread>> senders;
    for (uint32_t s = 0; s < kSenders; ++s) {
        senders.push_back(std::make_unique<rt::Thread>("sender " + std::to_string(s), [&, s] {
            const uint16_t me = MCT_RegisterModule(1, 0, 0);
            ASSERT_NE(me, MCT_NO_MODULE);
            auto drainAcks = [&] {
                while (MCT_ReceiveMessage(me, nullptr, nullptr, nullptr) == kAck) ++acks[s];
            };
            std::vector<uint8_t> payload(4096);
            for (uint32_t seq = 0; seq < kPerSender; ++seq) {
                const uint32_t len = kLengths[seq % std::size(kLengths)];
                const Header h{s, seq};
                std::memcpy(payload.data(), &h, sizeof h);
                for (std::size_t i = sizeof h; i < len; ++i) payload[i] = Fill(s, seq, i);
                const uint16_t to = receivers[(seq / 3) % kReceivers]->module;
                while (MCT_SendMessage(me, kData, 0, to, 0, 0, payload.data(), len) != MCT_OK) {
                    ++refused;
                    drainAcks();
                    rt::Yield();
                }
                drainAcks();
            }
            const auto until = std::chrono::steady_clock::now() + 60s;
            while (acks[s] < kPerSender && std::chrono::steady_clock::now() < until) {
                drainAcks();
                rt::Yield();
            }
            MCT_UnregisterModule(me);
        }));
    }
    for (auto& t : senders) t->Join();

    uint32_t total = 0;
    for (int r = 0; r < kReceivers; ++r) {
        ASSERT_EQ(MCT_DestroyModuleThread(receivers[r]), 0);
        EXPECT_EQ(results[r].errors, 0u) << r;
        total += results[r].received;
    }
    EXPECT_EQ(total, kSenders * kPerSender);
    for (int s = 0; s < kSenders; ++s) {
        EXPECT_EQ(acks[s].load(), kPerSender) << s;
        for (int r = 0; r < kReceivers; ++r) EXPECT_GT(results[r].lastSeq[s], int64_t(kPerSender) - 5);
    }
    EXPECT_EQ(FreeCounts(), pristine);  // every payload block came back
    EXPECT_EQ(MCT_Destroy(), MCT_OK);
    EXPECT_EQ(MCT_UserCount(), 0);
    std::printf("refused sends retried: %u\n", refused.load());
}

}  // namespace stress
}  // namespace
