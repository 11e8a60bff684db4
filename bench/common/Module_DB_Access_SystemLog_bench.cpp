// The setup program's log page on a system log of 1,000,000 rows (about a
// year of ten operators, a row every 31 s; CADDOW_BENCH_SYSTEMLOG sets
// another count), each query beside bare SQLCipher running the same
// statement on the same connection (prepared once, its three columns read),
// pass by pass in the same run:
//   BM_GetSystemLog/0        one user of ten over the last month (what the
//                            preview asks most): the newest 500 rows
//   BM_GetSystemLog/1        every user over the last month
//   BM_GetSystemLog/2        a user without rows, over the whole year
//   BM_GetSystemLogUser      the page's user list
// Each reports the medians of its passes (ms) on the process's processor
// time, bare_ms the bare side's, ratio ours / bare, and wall_ms.
#include "bench/common/BenchInstallation.h"
#include "bench/common/BenchTiming.h"
#include "common/config/Module_DB_Access.h"
#include "common/config/Module_DB_Access_SystemLog.h"

#include <benchmark/benchmark.h>

#define SQLITE_HAS_CODEC 1
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace Module_DB_Access;
using bench::Median;
using bench::Span;

constexpr int32_t kStart = 1'700'000'000;
constexpr int32_t kSpacing = 31;
constexpr int32_t kMonth = 30 * 24 * 3600;
constexpr int kUsers = 10;

int64_t RowCount() {
    const char* text = std::getenv("CADDOW_BENCH_SYSTEMLOG");
    return text != nullptr && std::atoll(text) > 0 ? std::atoll(text) : 1'000'000;
}

int32_t LastTime() {
    return kStart + static_cast<int32_t>((RowCount() - 1) * kSpacing);
}

void Check(int rc, sqlite3* db) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "%s\n", sqlite3_errmsg(db));
        std::abort();
    }
}

// Ten operators ("Operator 0" ... "Operator 9") in turn, one row every
// kSpacing seconds: bare inserts in one transaction, the template's index
// kept up as the program's inserts keep it.
struct Fixture {
    bench::BenchInstallation installation;
    Fixture() {
        sqlite3* db = SharedConnection().Handle();
        Check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db);
        sqlite3_stmt* st = nullptr;
        Check(sqlite3_prepare_v2(db,
                                 "INSERT INTO SystemLog (TimeStamp, \"User\", Description) VALUES (?, ?, ?)",
                                 -1, &st, nullptr),
              db);
        const char* const texts[] = {"Open Caddow Feltmark", "Close Caddow Feltmark", "Open Live Monitor",
                                     "Modify Setting of NVR"};
        std::string user;
        for (int64_t i = 0; i < RowCount(); ++i) {
            user = "Operator " + std::to_string(i % kUsers);
            sqlite3_bind_int(st, 1, kStart + static_cast<int32_t>(i * kSpacing));
            sqlite3_bind_text(st, 2, user.c_str(), static_cast<int>(user.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 3, texts[i % 4], -1, SQLITE_STATIC);
            Check(sqlite3_step(st), db);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        Check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
    }
};

Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

// The bare side of one query: a statement prepared once, bound and walked
// each pass, every column of every row read.
struct BareQuery {
    sqlite3_stmt* st = nullptr;
    explicit BareQuery(const char* sql) {
        sqlite3* db = SharedConnection().Handle();
        Check(sqlite3_prepare_v2(db, sql, -1, &st, nullptr), db);
    }
    ~BareQuery() { sqlite3_finalize(st); }
    int64_t Run() {
        int64_t sum = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int i = 0; i < sqlite3_column_count(st); ++i) {
                if (sqlite3_column_type(st, i) == SQLITE_TEXT)
                    sum += static_cast<int64_t>(*sqlite3_column_text(st, i)) + sqlite3_column_bytes(st, i);
                else
                    sum += sqlite3_column_int64(st, i);
            }
        }
        sqlite3_reset(st);
        return sum;
    }
};

// Each pass runs both sides, the one that goes first taking turns (the
// first of a pair finds the pages the other left in the cache).
template <typename Ours, typename Bare>
void Measure(benchmark::State& state, Ours ours, Bare bare) {
    std::vector<double> oursMs, bareMs, wall;
    bool oursFirst = true;
    for (auto _ : state) {
        const auto runOurs = [&] {
            Span span;
            ours();
            oursMs.push_back(span.CpuMs());
            wall.push_back(span.WallMs());
        };
        const auto runBare = [&] {
            Span span;
            benchmark::DoNotOptimize(bare());
            bareMs.push_back(span.CpuMs());
        };
        if (oursFirst) {
            runOurs();
            runBare();
        } else {
            runBare();
            runOurs();
        }
        oursFirst = !oursFirst;
        state.SetIterationTime(wall.back() / 1000);
    }
    state.counters["ours_ms"] = Median(oursMs);
    state.counters["bare_ms"] = Median(bareMs);
    state.counters["ratio"] = Median(oursMs) / Median(bareMs);
    state.counters["wall_ms"] = Median(wall);
}

void BM_GetSystemLog(benchmark::State& state) {
    Shared();
    const int kind = static_cast<int>(state.range(0));
    const std::string user = kind == 0 ? "OPERATOR 3" : kind == 1 ? "" : "Nobody";
    const int32_t to = LastTime();
    const int32_t from = kind == 2 ? kStart : to - kMonth;
    std::string sql =
        "SELECT TimeStamp, \"User\", Description FROM SystemLog WHERE TimeStamp >= ? AND TimeStamp <= ?";
    if (!user.empty()) sql += " AND \"User\" = ? COLLATE NOCASE";
    sql += " ORDER BY TimeStamp DESC, rowid DESC LIMIT 500";
    BareQuery bare(sql.c_str());
    int32_t oldest = 0;
    Measure(
        state, [&] { oldest = GetSystemLog(user, from, to); },
        [&] {
            sqlite3_bind_int(bare.st, 1, from);
            sqlite3_bind_int(bare.st, 2, to);
            if (!user.empty()) sqlite3_bind_text(bare.st, 3, user.c_str(), -1, SQLITE_STATIC);
            return bare.Run();
        });
    state.counters["rows"] = oldest == 0 ? 0 : static_cast<double>(g_SystemLogList.size());
}
BENCHMARK(BM_GetSystemLog)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Iterations(400)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_GetSystemLogUser(benchmark::State& state) {
    Shared();
    BareQuery bare(
        "WITH RECURSIVE Names(Name) AS ("
        " SELECT (SELECT \"User\" FROM SystemLog WHERE \"User\" IS NOT NULL"
        " ORDER BY \"User\" COLLATE NOCASE, TimeStamp, rowid LIMIT 1)"
        " UNION ALL"
        " SELECT (SELECT \"User\" FROM SystemLog WHERE \"User\" > Name COLLATE NOCASE"
        " ORDER BY \"User\" COLLATE NOCASE, TimeStamp, rowid LIMIT 1)"
        " FROM Names WHERE Name IS NOT NULL)"
        " SELECT Name FROM Names WHERE Name IS NOT NULL");
    Measure(
        state, [] { GetSystemLogUser(); }, [&] { return bare.Run(); });
    state.counters["names"] = static_cast<double>(g_SystemLogUserList.size());
}
BENCHMARK(BM_GetSystemLogUser)->Iterations(400)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
