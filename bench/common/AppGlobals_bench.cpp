// Resolving the installation folder runs once per program start; this keeps
// the wiring of the benchmark target exercised until heavier paths join.
#include "common/runtime/AppGlobals.h"

#include <benchmark/benchmark.h>

static void BM_ResolveAppPath(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(AppGlobals::ResolveAppPath());
}
BENCHMARK(BM_ResolveAppPath);
