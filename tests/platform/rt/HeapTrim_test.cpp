#include "platform/rt/HeapTrim.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Waits (at most 10 s) until `trimmer` has trimmed `count` times.
bool TrimmedBy(const rt::HeapTrimmer& trimmer, uint64_t count) {
    for (int i = 0; i < 1000 && trimmer.Trims() < count; ++i) std::this_thread::sleep_for(10ms);
    return trimmer.Trims() >= count;
}

TEST(HeapTrimmer, ABurstOfRequestsCostsOneTrimAfterItsQuietSpell) {
    std::atomic<int> trims{0};
    rt::HeapTrimmer trimmer(500ms, [&] { ++trims; });
    EXPECT_EQ(trimmer.Trims(), 0u);  // nothing asked: nothing trimmed
    // Requests from several threads, as decoders close on their workers.
    std::thread others[4];
    for (auto& t : others)
        t = std::thread([&] {
            for (int i = 0; i < 50; ++i) trimmer.Request();
        });
    for (auto& t : others) t.join();
    ASSERT_TRUE(TrimmedBy(trimmer, 1));
    std::this_thread::sleep_for(600ms);
    EXPECT_EQ(trims.load(), 1);
    // A later request is a new spell: one more trim.
    trimmer.Request();
    ASSERT_TRUE(TrimmedBy(trimmer, 2));
    EXPECT_EQ(trims.load(), 2);
}

TEST(HeapTrimmer, RequestsKeepPuttingTheTrimOffAndAPendingOneIsDroppedAtTheEnd) {
    std::atomic<int> trims{0};
    {
        rt::HeapTrimmer trimmer(1h, [&] { ++trims; });
        trimmer.Request();
        std::this_thread::sleep_for(50ms);
        trimmer.Request();
    }  // returns at once, without trimming
    EXPECT_EQ(trims.load(), 0);
}

TEST(HeapTrimmer, TheAllocatorsTrimRunsByDefault) {
    rt::HeapTrimmer trimmer(1ms);
    trimmer.Request();
    EXPECT_TRUE(TrimmedBy(trimmer, 1));
}

}  // namespace
