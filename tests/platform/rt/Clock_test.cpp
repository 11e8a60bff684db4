/*
 * Checks that time and randomness can be replaced for the whole program and put back. Wall time
 * and monotonic time are separate in a ManualClock: Advance moves both, SetNow the wall time
 * alone. Passing nullptr restores the default source.
 */
#include "platform/rt/Clock.h"

#include <gtest/gtest.h>

#include <set>

using namespace std::chrono_literals;

namespace {

TEST(Clock, AManualClockMovesOnlyWhenToldAndCanBeInstalled) {
    rt::ManualClock clock({1'700'000'000, 999});
    const auto mono = clock.Monotonic();
    clock.Advance(1500us);
    EXPECT_EQ(clock.Monotonic() - mono, 1500us);
    EXPECT_EQ(clock.Now().sec, 1'700'000'001);
    EXPECT_EQ(clock.Now().msec, 0);  // 999 ms + 1.5 ms
    clock.SetNow({1'600'000'000, 5});
    EXPECT_EQ(clock.Monotonic() - mono, 1500us);  // the wall clock alone moved
    EXPECT_EQ(clock.Now().sec, 1'600'000'000);

    rt::SetClock(&clock);
    EXPECT_EQ(rt::GetClock().Now().sec, 1'600'000'000);
    // The installed clock is a local of this test, so it is taken out before it is destroyed.
    rt::SetClock(nullptr);
    EXPECT_GT(rt::GetClock().Now().sec, 1'700'000'000);  // the system clock again
    const auto a = rt::GetClock().Monotonic();
    EXPECT_GE(rt::GetClock().Monotonic(), a);
}

TEST(Random, ASourceCanBeInjectedAndTheDefaultVaries) {
    uint32_t next = 4096;
    rt::SetRandomSource([&] { return next++; });
    EXPECT_EQ(rt::RandomU32(), 4096u);
    EXPECT_EQ(rt::RandomU32(), 4097u);
    rt::SetRandomSource(nullptr);
    std::set<uint32_t> seen;
    for (int i = 0; i < 16; ++i) seen.insert(rt::RandomU32());
    // Sixteen 32-bit draws hardly ever repeat; asking for more than 8 distinct values keeps chance
    // from failing the test.
    EXPECT_GT(seen.size(), 8u);
}

}  // namespace
