// Loading a full configuration (16 recorders x 64 channels, half of them of
// the Vorn family with every stream column set) with GetZelmEx, against a
// bare SQLCipher read of the same rows. Both include the read of the table;
// the opening of the database (key derivation) is outside the timing.
#include "bench/common/BenchInstallation.h"
#include "common/config/Module_DB_Access.h"
#include "common/config/Module_DB_Access_Vorn.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/AppGlobals.h"

#include <benchmark/benchmark.h>

#define SQLITE_HAS_CODEC 1
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>

namespace {

using namespace Module_DB_Access;

struct Fixture {
    bench::BenchInstallation installation;
    Fixture() { bench::BenchInstallation::AddFullRecorderTable(); }
};

Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

void BM_GetZelmEx(benchmark::State& state) {
    Shared();
    for (auto _ : state) {
        state.PauseTiming();
        for (auto& z : g_ZelmInfo) z = ZelmInfo{};
        for (auto& v : g_VornInfo) v = VornInfo{};
        state.ResumeTiming();
        GetZelmEx();
    }
    state.counters["rows"] = 16 * 64;
}
BENCHMARK(BM_GetZelmEx)->Unit(benchmark::kMillisecond);

void BM_BareSqlcipherRead(benchmark::State& state) {
    sqlite3* db = SharedConnection().Handle();
    for (auto _ : state) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT * FROM Zelm", -1, &st, nullptr);
        int64_t sum = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int i = 0; i < sqlite3_column_count(st); ++i) {
                if (sqlite3_column_type(st, i) == SQLITE_TEXT)
                    sum += sqlite3_column_bytes(st, i);
                else
                    sum += sqlite3_column_int64(st, i);
            }
        }
        sqlite3_finalize(st);
        benchmark::DoNotOptimize(sum);
    }
    state.counters["rows"] = 16 * 64;
}
BENCHMARK(BM_BareSqlcipherRead)->Unit(benchmark::kMillisecond);

}  // namespace
