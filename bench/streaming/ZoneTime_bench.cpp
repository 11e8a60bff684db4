// Recorder-local time beside the C library's local time.
//
//   BM_ZoneTime/<zone>: the instants of 2025 every 3,607 s (8,743 of them,
//     every hour of the day and both sides of each change), converted in
//     turns: a pass with the streaming control's two conversions (what
//     UTCToLocalTime and IsSummerTime run) for the recorder zone, then a
//     pass with glibc's localtime_r for the tz zone of the same place (TZ
//     set to it, as the workstation would be), which gives the local time
//     and the summer-time flag in one call. Zones 11 (New York), 20
//     (Amsterdam) and 43 (Sydney). Reported: ns per instant of each side,
//     of each member alone, and the ratio of both members to localtime_r
//     (goal: at most 1.0).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "streaming/ZoneTime.h"

namespace {

using Clock = std::chrono::steady_clock;

const char* TzOf(int zone) {
    switch (zone) {
        case 11:
            return "America/New_York";
        case 20:
            return "Europe/Amsterdam";
        default:
            return "Australia/Sydney";
    }
}

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

void BM_ZoneTime(benchmark::State& state) {
    const int zone = static_cast<int>(state.range(0));
    ::setenv("TZ", TzOf(zone), 1);
    ::tzset();
    std::vector<int> instants;
    for (int t = 1735689600; t < 1767225600; t += 3607) instants.push_back(t);
    const dravik::ZoneTime zones;

    Clock::duration ours{}, bare{}, local{}, summer{};
    for (auto _ : state) {
        auto t0 = Clock::now();
        for (int t : instants) {
            benchmark::DoNotOptimize(zones.UtcToLocal(t, zone, 1));
            benchmark::DoNotOptimize(zones.IsSummerTime(t, zone));
        }
        auto t1 = Clock::now();
        for (int t : instants) {
            const std::time_t tt = t;
            std::tm tm{};
            benchmark::DoNotOptimize(::localtime_r(&tt, &tm));
            benchmark::DoNotOptimize(tm.tm_isdst);
        }
        auto t2 = Clock::now();
        for (int t : instants) benchmark::DoNotOptimize(zones.UtcToLocal(t, zone, 1));
        auto t3 = Clock::now();
        for (int t : instants) benchmark::DoNotOptimize(zones.IsSummerTime(t, zone));
        auto t4 = Clock::now();
        ours += t1 - t0;
        bare += t2 - t1;
        local += t3 - t2;
        summer += t4 - t3;
    }
    const double n = double(state.iterations()) * double(instants.size());
    state.counters["members_ns"] = Seconds(ours) / n * 1e9;
    state.counters["localtime_r_ns"] = Seconds(bare) / n * 1e9;
    state.counters["UTCToLocalTime_ns"] = Seconds(local) / n * 1e9;
    state.counters["IsSummerTime_ns"] = Seconds(summer) / n * 1e9;
    state.counters["ratio"] = Seconds(ours) / Seconds(bare);
    state.SetItemsProcessed(static_cast<int64_t>(n));
    ::unsetenv("TZ");
    ::tzset();
}
BENCHMARK(BM_ZoneTime)->Arg(11)->Arg(20)->Arg(43);

}  // namespace
