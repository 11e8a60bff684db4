// The counters of a benchmark that times ours beside the plain library in
// the same run: microseconds per iteration of each and their ratio.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>

template <typename Duration>
void ReportOursBeside(benchmark::State& state, Duration ours, Duration library) {
    const double n = double(state.iterations());
    const double o = std::chrono::duration<double, std::micro>(ours).count() / n;
    const double l = std::chrono::duration<double, std::micro>(library).count() / n;
    state.counters["ours_us"] = o;
    state.counters["library_us"] = l;
    state.counters["ratio"] = l > 0 ? o / l : 0;
}
