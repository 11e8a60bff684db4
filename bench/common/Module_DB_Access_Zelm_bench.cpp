// Loading a full configuration (16 recorders x 64 channels, half of them of
// the Vorn family with every stream column set) with GetZelmEx, beside a
// bare SQLCipher read of the same rows, pass by pass in the same run:
//   BM_GetZelmEx           the load alone (the database open already)
//   BM_OpenAndGetZelmEx    the open (key derivation) and the load, beside a
//                          bare open with the same key and the same read;
//                          the opens are reported apart
// Each reports the medians of its passes (ms) and their ratio, on the
// process's processor time (a shared machine's load moves the wall clock
// far more; the open derives its key on two threads, both counted);
// wall_ms (and bare_wall_ms) are the median wall times.
#include "bench/common/BenchInstallation.h"
#include "bench/common/BenchTiming.h"
#include "common/config/Module_DB_Access.h"
#include "common/config/Module_DB_Access_Vorn.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/AppGlobals.h"

#include <benchmark/benchmark.h>

#define SQLITE_HAS_CODEC 1
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace Module_DB_Access;
using bench::Median;
using bench::Span;

struct Fixture {
    bench::BenchInstallation installation;
    Fixture() { installation.AddRecorders(kMaxZelm, kMaxChannel); }
};

Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

void ClearRecords() {
    for (auto& z : g_ZelmInfo) z = ZelmInfo{};
    for (auto& v : g_VornInfo) v = VornInfo{};
}

// The plain library reading every column of every row of the table.
void BareRead(sqlite3* db) {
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

// The plain library opening the file with the installation's key: the key
// derivation happens at the first read.
sqlite3* BareOpen() {
    sqlite3* db = nullptr;
    sqlite3_open_v2(DatabaseFile().c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr);
    const std::string key = DatabasePassword();
    sqlite3_key(db, key.data(), static_cast<int>(key.size()));
    sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    return db;
}

void BM_GetZelmEx(benchmark::State& state) {
    Shared();
    std::vector<double> ours, bare, wall;
    for (auto _ : state) {
        ClearRecords();
        Span span;
        GetZelmEx();
        ours.push_back(span.CpuMs());
        wall.push_back(span.WallMs());
        span = {};
        BareRead(SharedConnection().Handle());
        bare.push_back(span.CpuMs());
        state.SetIterationTime(wall.back() / 1000);
    }
    state.counters["load_ms"] = Median(ours);
    state.counters["bare_ms"] = Median(bare);
    state.counters["ratio"] = Median(ours) / Median(bare);
    state.counters["wall_ms"] = Median(wall);
    state.counters["rows"] = kMaxZelm * kMaxChannel;
}
BENCHMARK(BM_GetZelmEx)->Iterations(60)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_OpenAndGetZelmEx(benchmark::State& state) {
    Shared();
    std::vector<double> opens, totals, bareOpens, bareTotals, wall, bareWall;
    for (auto _ : state) {
        ReleaseDBObject();
        ClearRecords();
        Span span;
        InitialDB();
        opens.push_back(span.CpuMs());
        GetZelmEx();
        totals.push_back(span.CpuMs());
        wall.push_back(span.WallMs());

        span = {};
        sqlite3* db = BareOpen();
        bareOpens.push_back(span.CpuMs());
        BareRead(db);
        bareTotals.push_back(span.CpuMs());
        bareWall.push_back(span.WallMs());
        sqlite3_close_v2(db);
        state.SetIterationTime(wall.back() / 1000);
    }
    state.counters["total_ms"] = Median(totals);
    state.counters["bare_ms"] = Median(bareTotals);
    state.counters["ratio"] = Median(totals) / Median(bareTotals);
    state.counters["open_ms"] = Median(opens);
    state.counters["bare_open_ms"] = Median(bareOpens);
    state.counters["wall_ms"] = Median(wall);
    state.counters["bare_wall_ms"] = Median(bareWall);
}
BENCHMARK(BM_OpenAndGetZelmEx)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
