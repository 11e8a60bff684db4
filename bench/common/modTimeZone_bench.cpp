// The zone rules are read afresh on every conversion (a change of the
// workstation's zone applies at once); this shows what that costs.
#include "common/runtime/modTimeZone.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

static void BM_LocalToUTC_L(benchmark::State& state) {
    ::setenv("TZ", "Europe/Berlin", 1);
    const auto local = modTimeZone::MakeDateTime(2024, 10, 27, 2, 30, 0);
    for (auto _ : state) benchmark::DoNotOptimize(modTimeZone::LocalToUTC_L(local));
    ::unsetenv("TZ");
}
BENCHMARK(BM_LocalToUTC_L);
