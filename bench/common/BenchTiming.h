// The timings of the database benchmarks: a span's wall time and the
// process's processor time (every thread's: nothing else runs in the
// process meanwhile, and a shared machine's load moves the wall clock far
// more), and the median of the passes.
#pragma once

#include <time.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace bench {

struct CpuClock {
    static std::chrono::nanoseconds Now() {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
    }
};

// Wall and processor time since it was made.
struct Span {
    using Clock = std::chrono::steady_clock;
    Clock::time_point wall = Clock::now();
    std::chrono::nanoseconds cpu = CpuClock::Now();
    double WallMs() const { return std::chrono::duration<double, std::milli>(Clock::now() - wall).count(); }
    double CpuMs() const { return std::chrono::duration<double, std::milli>(CpuClock::Now() - cpu).count(); }
};

inline double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace bench
