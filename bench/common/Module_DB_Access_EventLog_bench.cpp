// The event log at its long-term size: 10 million events (about three years
// of a busy installation; CADDOW_BENCH_EVENTS sets another count). Reports
// the insert rate of the bulk fill, the sustained rate of live events
// through SetEventLog, and the time of every query kind of the event-log
// queries. Each iteration runs our side and bare SQLCipher running the same
// statements on the same connection (the program's own settings: its page
// cache, write-ahead log and sync), each timed on the wall clock; the
// reported time is ours, "bare_us" the bare side's and "ratio" ours / bare.
// The opening of the database and the fill are outside the timings; the
// page cache is warm for both sides. A benchmark that changes rows puts
// them back after its run (outside the timing), so every repetition starts
// from the same state.
//
// The filled database is kept between runs in
// /tmp/caddow-bench-eventlog-<count> (CADDOW_BENCH_EVENTLOG_DIR names
// another folder): a run whose kept file holds the expected events under
// the template's structure uses it as it is; any other is filled anew
// (bare inserts in one transaction, the indexes made afterwards).
#include "bench/common/BenchInstallation.h"
#include "common/config/EventSnapshotItem.h"
#include "common/config/Module_DB_Access.h"
#include "common/config/Module_DB_Access_EventLog.h"
#include "common/config/Module_DB_Access_EventQuery.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/Module_PublicFunction_Checks.h"
#include "common/runtime/Module_PublicFunction_Storage.h"
#include "common/runtime/SnapshotStorage.h"
#include "common/runtime/modTimeZone.h"

#include <benchmark/benchmark.h>

#define SQLITE_HAS_CODEC 1
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace Module_DB_Access;

constexpr int32_t kStart = 1'600'000'000;  // the first event's time
constexpr int32_t kSpacing = 9;            // seconds between events

const char* const kKinds[] = {"MD",     "MD",          "MD",          "DI",     "DI",
                              "THREAT", "OBJECT_LOSS", "TRIPLE_WIRE", "MANUAL", "CUSTOM"};

int64_t EventCount() {
    const char* text = std::getenv("CADDOW_BENCH_EVENTS");
    return text != nullptr && std::atoll(text) > 0 ? std::atoll(text) : 10'000'000;
}

void Check(int rc, sqlite3* db) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "%s\n", sqlite3_errmsg(db));
        std::abort();
    }
}

std::filesystem::path KeptFolder() {
    const char* folder = std::getenv("CADDOW_BENCH_EVENTLOG_DIR");
    if (folder != nullptr && *folder != '\0') return folder;
    return "/tmp/caddow-bench-eventlog-" + std::to_string(EventCount());
}

void Exec(sqlite3* db, const std::string& sql) {
    Check(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), db);
}

int64_t Integer(sqlite3* db, const char* sql) {
    sqlite3_stmt* st = nullptr;
    Check(sqlite3_prepare_v2(db, sql, -1, &st, nullptr), db);
    const int64_t value = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
    sqlite3_finalize(st);
    return value;
}

// The first column of every row of `sql`, as texts.
std::vector<std::string> Texts(sqlite3* db, const std::string& sql) {
    sqlite3_stmt* st = nullptr;
    Check(sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr), db);
    std::vector<std::string> texts;
    while (sqlite3_step(st) == SQLITE_ROW)
        texts.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return texts;
}

const char* const kIndexes =
    "FROM sqlite_master WHERE type = 'index' AND tbl_name = 'EventLog' AND sql IS NOT NULL";

// The statements that make the event log's table and indexes.
std::vector<std::string> EventLogStructure(sqlite3* db) {
    return Texts(
        db, "SELECT sql FROM sqlite_master WHERE tbl_name = 'EventLog' AND sql IS NOT NULL ORDER BY name");
}

std::vector<std::string> TemplateStructure() {
    sqlite3* db = nullptr;
    Check(sqlite3_open_v2(bench::BenchInstallation::Template().c_str(), &db, SQLITE_OPEN_READONLY, nullptr),
          db);
    const std::string key = DatabasePassword();
    sqlite3_key(db, key.data(), static_cast<int>(key.size()));
    auto statements = EventLogStructure(db);
    sqlite3_close(db);
    return statements;
}

struct Fixture {
    int64_t rows = EventCount();
    bench::BenchInstallation installation{KeptFolder()};
    double fillSeconds = 0;
    int32_t newest = 0;
    sqlite3* db = nullptr;

    Fixture() {
        db = SharedConnection().Handle();
        g_SnapshotStorage.assign(1, SnapshotStorageItem{"/", installation.folder.string(), 100, 0});
        for (int i = 0; i < kMaxZelm; ++i)
            g_ZelmInfo[static_cast<size_t>(i)].sZelm_DeviceType = i % 2 ? "CaddowVorn" : "Zelm";
        const auto fillTime = installation.folder / "fill-seconds";
        if (EventLogStructure(db) != TemplateStructure() ||
            Integer(db, "SELECT count(*) FROM EventLog") != rows) {
            installation.Renew();
            db = SharedConnection().Handle();
            Fill();
            std::ofstream(fillTime) << fillSeconds;
        } else {
            std::ifstream(fillTime) >> fillSeconds;
        }
        newest = static_cast<int32_t>(kStart + (rows - 1) * kSpacing);
    }

    // Events in time order on random recorder channels: a third imported,
    // the rest live; every event has its picture but the newest thousand and
    // one in a thousand; the newest imported events wait for their segment.
    // One transaction without the indexes, which are made at the end (far
    // quicker than keeping them up to date row by row); no log or sync
    // while the file is built.
    void Fill() {
        const auto begin = std::chrono::steady_clock::now();
        Exec(db, "PRAGMA journal_mode = DELETE");
        Exec(db, "PRAGMA synchronous = OFF");
        Exec(db, "PRAGMA cache_size = -1048576");
        const auto indexes = Texts(db, std::string("SELECT sql ") + kIndexes);
        Exec(db, "BEGIN");
        for (const std::string& name : Texts(db, std::string("SELECT name ") + kIndexes))
            Exec(db, "DROP INDEX \"" + name + "\"");
        sqlite3_stmt* st = nullptr;
        Check(sqlite3_prepare_v2(
                  db,
                  "INSERT INTO EventLog (Event_Mode, Zelm, CH, TimeStamp, Source_ID, lAlarmPeakValue, "
                  "lAlarmPeakTimeInSec, lAlarmCntInInterval, sPicPath, lTriggerID, lSegStime, "
                  "lSegEtime, bFinish, bReset) VALUES (?, ?, ?, ?, ?, 0, 0, 0, ?, 0, ?, ?, ?, -1)",
                  -1, &st, nullptr),
              db);
        uint64_t seed = 88172645463325252ull;
        auto next = [&seed] {
            seed ^= seed << 13;
            seed ^= seed >> 7;
            seed ^= seed << 17;
            return seed;
        };
        for (int64_t i = 0; i < rows; ++i) {
            const uint64_t r = next();
            const auto time = static_cast<int32_t>(kStart + i * kSpacing);
            const bool imported = r % 3 == 0;
            const bool picture = i < rows - 1000 && i % 1000 != 0;
            const std::string path = picture ? "/srv/pictures/GetImage/" + std::to_string(i) + ".jpg" : "";
            sqlite3_bind_text(st, 1, kKinds[(r >> 8) % 10], -1, SQLITE_STATIC);
            sqlite3_bind_int(st, 2, static_cast<int>(1 + (r >> 16) % 16));
            sqlite3_bind_int(st, 3, static_cast<int>(1 + (r >> 24) % 64));
            sqlite3_bind_int(st, 4, time);
            sqlite3_bind_int(st, 5, imported ? 0 : 1);
            sqlite3_bind_text(st, 6, path.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(st, 7, time - time % 3600);
            sqlite3_bind_int(st, 8, time - time % 3600 + 3599);
            sqlite3_bind_int(st, 9, imported && i >= rows - 5000 ? 0 : -1);
            Check(sqlite3_step(st), db);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        for (const std::string& index : indexes) Exec(db, index);
        Exec(db, "COMMIT");
        fillSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        // Back to the program's own settings.
        for (const std::string& setting : ConnectionSettings()) Exec(db, setting);
    }

    // Empties the write-ahead log into the file.
    void Checkpoint() {
        Check(sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr), db);
    }
};

Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

// A time range of one day in the middle of the log, and one of a month.
int32_t Middle() {
    return kStart + static_cast<int32_t>(Shared().rows / 2) * kSpacing;
}
constexpr int32_t kDay = 86'400;

// Runs a statement to its end on the bare connection, reading every column.
// The bare side at its quickest: each statement is prepared once and kept,
// as ours are.
void Bare(const char* sql, const std::vector<int64_t>& ints, const char* text = nullptr, int textAt = 0) {
    sqlite3* db = Shared().db;
    static std::map<std::string, sqlite3_stmt*> kept;
    sqlite3_stmt*& st = kept[sql];
    if (st == nullptr) Check(sqlite3_prepare_v2(db, sql, -1, &st, nullptr), db);
    int at = 1;
    for (int64_t v : ints) {
        if (at == textAt) sqlite3_bind_text(st, at++, text, -1, SQLITE_STATIC);
        sqlite3_bind_int64(st, at++, v);
    }
    if (at == textAt) sqlite3_bind_text(st, at, text, -1, SQLITE_STATIC);
    int64_t sum = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int i = 0; i < sqlite3_column_count(st); ++i) {
            sum += sqlite3_column_type(st, i) == SQLITE_TEXT ? sqlite3_column_bytes(st, i)
                                                             : sqlite3_column_int64(st, i);
        }
    }
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    benchmark::DoNotOptimize(sum);
}

void Run(benchmark::State& state, const std::function<void()>& work) {
    Shared();
    for (auto _ : state) work();
    state.counters["events"] = static_cast<double>(Shared().rows);
}

double Seconds(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

// Our side and the bare side once per iteration, each on the wall clock.
void Compare(benchmark::State& state, const std::function<void()>& ours, const std::function<void()>& bare) {
    Shared();
    double oursTotal = 0;
    double bareTotal = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        ours();
        const auto t1 = std::chrono::steady_clock::now();
        bare();
        const auto t2 = std::chrono::steady_clock::now();
        oursTotal += Seconds(t0, t1);
        bareTotal += Seconds(t1, t2);
        state.SetIterationTime(Seconds(t0, t1));
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["bare_us"] = n > 0 ? bareTotal / n * 1e6 : 0;
    state.counters["ratio"] = bareTotal > 0 ? oursTotal / bareTotal : 0;
    state.counters["events"] = static_cast<double>(Shared().rows);
}

// ------------------------------------------------------------- inserts

// The building of the kept file (bare inserts in one transaction, then the
// indexes), as measured when it was built.
void BM_Fill_Bare(benchmark::State& state) {
    Shared();
    for (auto _ : state) state.SetIterationTime(Shared().fillSeconds);
    state.counters["rows_per_s"] = static_cast<double>(Shared().rows) / Shared().fillSeconds;
}
BENCHMARK(BM_Fill_Bare)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

// Live events one by one as the program stores them, sustained over tens
// of thousands (write-ahead-log checkpoints included), beside the bare
// engine inserting the same rows with one statement prepared once. Wall
// rates: the disk decides them.
void BM_SetEventLog_Live(benchmark::State& state) {
    Fixture& fixture = Shared();
    const int32_t base = fixture.newest;
    int32_t time = base;
    sqlite3_stmt* st = nullptr;
    Check(sqlite3_prepare_v2(
              fixture.db,
              "INSERT INTO EventLog (Event_Mode, Zelm, CH, TimeStamp, Source_ID, lAlarmPeakValue, "
              "lAlarmPeakTimeInSec, lAlarmCntInInterval, sPicPath, lTriggerID, lSegStime, "
              "lSegEtime, bFinish) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
              -1, &st, nullptr),
          fixture.db);
    Compare(
        state, [&] { SetEventLog("MD", 3, 7, ++time, 1, 0, 0, 0, "", 0, 0, 0, -1); },
        [&] {
            sqlite3_bind_text(st, 1, "MD", -1, SQLITE_STATIC);
            sqlite3_bind_int(st, 2, 4);
            sqlite3_bind_int(st, 3, 7);
            sqlite3_bind_int(st, 4, ++time);
            for (int i = 5; i <= 8; ++i) sqlite3_bind_int(st, i, i == 5 ? 1 : 0);
            sqlite3_bind_text(st, 9, "", -1, SQLITE_STATIC);
            for (int i = 10; i <= 12; ++i) sqlite3_bind_int(st, i, 0);
            sqlite3_bind_int(st, 13, -1);
            Check(sqlite3_step(st), fixture.db);
            sqlite3_reset(st);
        });
    sqlite3_finalize(st);
    state.counters["events_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    // Back to the state the repetition began with.
    Check(sqlite3_exec(fixture.db, ("DELETE FROM EventLog WHERE TimeStamp > " + std::to_string(base)).c_str(),
                       nullptr, nullptr, nullptr),
          fixture.db);
    fixture.Checkpoint();
}
BENCHMARK(BM_SetEventLog_Live)
    ->UseManualTime()
    ->Iterations(30'000)
    ->Repetitions(3)
    ->Unit(benchmark::kMicrosecond);

// The event intake's way: the events of one tick (state.range(0) of them,
// in time order on random recorder channels) in one transaction, beside the
// bare engine doing the same with one prepared statement. Every event
// changes a leaf of each of the log's indexes; the longer the tick, the more
// events share a leaf and the fewer pages each commit writes.
void BM_SetEventLog_Tick(benchmark::State& state) {
    Fixture& fixture = Shared();
    const auto perTick = static_cast<int>(state.range(0));
    const int32_t base = fixture.newest;
    int32_t time = base;
    sqlite3_stmt* st = nullptr;
    Check(sqlite3_prepare_v2(
              fixture.db,
              "INSERT INTO EventLog (Event_Mode, Zelm, CH, TimeStamp, Source_ID, lAlarmPeakValue, "
              "lAlarmPeakTimeInSec, lAlarmCntInInterval, sPicPath, lTriggerID, lSegStime, "
              "lSegEtime, bFinish) VALUES (?, ?, ?, ?, ?, 0, 0, 0, '', 0, 0, 0, -1)",
              -1, &st, nullptr),
          fixture.db);
    uint64_t seed = 88172645463325252ull;
    Compare(
        state,
        [&] {
            EventLogTick tick;
            for (int n = 0; n < perTick; ++n) {
                seed = seed * 6364136223846793005ull + 1442695040888963407ull;
                SetEventLog(kKinds[(seed >> 33) % 10], static_cast<int16_t>(1 + (seed >> 40) % 16),
                            static_cast<int16_t>(1 + (seed >> 50) % 64), ++time, 1, 0, 0, 0, "", 0, 0, 0, -1);
            }
            if (tick.Commit() != 1) std::abort();
        },
        [&] {
            Check(sqlite3_exec(fixture.db, "BEGIN", nullptr, nullptr, nullptr), fixture.db);
            for (int n = 0; n < perTick; ++n) {
                seed = seed * 6364136223846793005ull + 1442695040888963407ull;
                sqlite3_bind_text(st, 1, kKinds[(seed >> 33) % 10], -1, SQLITE_STATIC);
                sqlite3_bind_int(st, 2, static_cast<int>(1 + (seed >> 40) % 16));
                sqlite3_bind_int(st, 3, static_cast<int>(1 + (seed >> 50) % 64));
                sqlite3_bind_int(st, 4, ++time);
                sqlite3_bind_int(st, 5, 1);
                Check(sqlite3_step(st), fixture.db);
                sqlite3_reset(st);
            }
            Check(sqlite3_exec(fixture.db, "COMMIT", nullptr, nullptr, nullptr), fixture.db);
        });
    sqlite3_finalize(st);
    state.counters["events_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * perTick, benchmark::Counter::kIsRate);
    Check(sqlite3_exec(fixture.db, ("DELETE FROM EventLog WHERE TimeStamp > " + std::to_string(base)).c_str(),
                       nullptr, nullptr, nullptr),
          fixture.db);
    fixture.Checkpoint();
}
// 30,000 events in ticks of 100, 1,000 and 10,000 (one second at the
// burst rate the log must take: 10,000 a second).
BENCHMARK(BM_SetEventLog_Tick)
    ->Arg(100)
    ->Iterations(300)
    ->Repetitions(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetEventLog_Tick)
    ->Arg(1000)
    ->Iterations(30)
    ->Repetitions(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetEventLog_Tick)
    ->Arg(10000)
    ->Iterations(3)
    ->Repetitions(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The newest event offered again: refused, nothing written (so the kept
// file keeps its count).
void BM_SetEventLog_Duplicate(benchmark::State& state) {
    sqlite3* db = Shared().db;
    sqlite3_stmt* st = nullptr;
    Check(sqlite3_prepare_v2(db,
                             "SELECT Event_Mode, Zelm, CH, Source_ID, lTriggerID FROM EventLog WHERE "
                             "TimeStamp = ? LIMIT 1",
                             -1, &st, nullptr),
          db);
    sqlite3_bind_int(st, 1, Shared().newest);
    if (sqlite3_step(st) != SQLITE_ROW) std::abort();
    const std::string mode = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    const auto zelm = static_cast<int16_t>(sqlite3_column_int(st, 1));
    const auto ch = static_cast<int16_t>(sqlite3_column_int(st, 2));
    const auto source = static_cast<int16_t>(sqlite3_column_int(st, 3));
    const int32_t trigger = sqlite3_column_int(st, 4);
    sqlite3_finalize(st);
    Run(state, [&] {
        if (SetEventLog(mode, zelm, ch, Shared().newest, source, 0, 0, 0, "", trigger, 0, 0, -1) !=
            kEventExists)
            std::abort();
    });
}
BENCHMARK(BM_SetEventLog_Duplicate)->Unit(benchmark::kMicrosecond);

// ------------------------------------------------------------- searches

const char* const kSearch =
    "SELECT Event_Mode, Source_ID, CH, Zelm, TimeStamp, lTriggerID, rowid FROM EventLog WHERE ";

void BM_GetEventData_All(benchmark::State& state) {
    const std::string sql =
        std::string(kSearch) + "TimeStamp >= ? AND TimeStamp <= ? ORDER BY TimeStamp, rowid LIMIT ?";
    Compare(
        state, [] { GetEventData(-1, "ALL", Middle(), Middle() + 30 * kDay, 100, ""); },
        [&] {
            Bare(sql.c_str(), {Middle(), Middle() + 30 * kDay, 100});
        });
}
void BM_GetEventData_Kind(benchmark::State& state) {
    const std::string sql =
        std::string(kSearch) +
        "TimeStamp >= ? AND TimeStamp <= ? AND Event_Mode = ? ORDER BY TimeStamp, rowid LIMIT ?";
    Compare(
        state, [] { GetEventData(-1, "MANUAL", Middle(), Middle() + 30 * kDay, 100, ""); },
        [&] {
            Bare(sql.c_str(), {Middle(), Middle() + 30 * kDay, 100}, "MANUAL", 3);
        });
}
void BM_GetEventData_Recorder(benchmark::State& state) {
    const std::string sql =
        std::string(kSearch) +
        "Zelm = ? AND TimeStamp >= ? AND TimeStamp <= ? ORDER BY TimeStamp, rowid LIMIT ?";
    Compare(
        state, [] { GetEventData(5, "ALL", Middle(), Middle() + 30 * kDay, 100, ""); },
        [&] {
            Bare(sql.c_str(), {5, Middle(), Middle() + 30 * kDay, 100});
        });
}
void BM_GetEventData_RecorderKind(benchmark::State& state) {
    const std::string sql = std::string(kSearch) +
                            "Zelm = ? AND TimeStamp >= ? AND TimeStamp <= ? AND Event_Mode = ? "
                            "ORDER BY TimeStamp, rowid LIMIT ?";
    Compare(
        state, [] { GetEventData(5, "THREAT", Middle(), Middle() + 30 * kDay, 100, ""); },
        [&] {
            Bare(sql.c_str(), {5, Middle(), Middle() + 30 * kDay, 100}, "THREAT", 4);
        });
}
// The setup program's export: four recorders, one day, every event.
void BM_GetEventData_ExportList(benchmark::State& state) {
    const std::string sql =
        std::string(kSearch) +
        "Zelm = ? AND TimeStamp >= ? AND TimeStamp <= ? ORDER BY TimeStamp, rowid LIMIT ?";
    Compare(
        state, [] { GetEventData(0, "ALL", Middle(), Middle() + kDay, -1, "1,4,9,16"); },
        [&] {
            for (int zelm : {1, 4, 9, 16})
                Bare(sql.c_str(), {zelm, Middle(), Middle() + kDay, kMaxEventListItems + 1});
        });
}
// The event monitor's next page: the search from the last event of the
// page before, (TimeStamp, row), beside the bare indexed page statement from
// the same second.
void BM_GetEventData_NextPage(benchmark::State& state) {
    const std::string sql =
        std::string(kSearch) + "TimeStamp >= ? AND TimeStamp <= ? ORDER BY TimeStamp, rowid LIMIT ?";
    const std::string first = "SELECT rowid FROM EventLog WHERE TimeStamp >= " + std::to_string(Middle()) +
                              " ORDER BY TimeStamp, rowid LIMIT 1";
    const int64_t row = Integer(Shared().db, first.c_str());
    Compare(
        state, [row] { GetEventData(-1, "ALL", Middle(), row, Middle() + 30 * kDay, 100, ""); },
        [&] {
            Bare(sql.c_str(), {Middle(), Middle() + 30 * kDay, 100});
        });
}
BENCHMARK(BM_GetEventData_All)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GetEventData_NextPage)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GetEventData_Kind)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GetEventData_Recorder)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GetEventData_RecorderKind)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GetEventData_ExportList)->UseManualTime()->Unit(benchmark::kMicrosecond);

// ------------------------------------------------------------- playback

// One recorder, four channels, one day: the page of up to 300 events and
// the day's count.
void BM_GetEventPlaybackData(benchmark::State& state) {
    Compare(
        state, [] { GetEventPlaybackData(6, "1,2,3,4", Middle(), Middle() + kDay, 300); },
        [] {
            Bare(
                "SELECT Event_Mode, Source_ID, CH, Zelm, TimeStamp, sPicPath, rowid FROM EventLog WHERE Zelm "
                "= ? "
                "AND TimeStamp >= ? AND TimeStamp <= ? AND +CH IN (?, ?, ?, ?) ORDER BY TimeStamp, CH, rowid "
                "LIMIT ?",
                {6, Middle(), Middle() + kDay, 1, 2, 3, 4, 300});
        });
}
void BM_GetEventinTime(benchmark::State& state) {
    Compare(
        state, [] { GetEventinTime(6, "1,2,3,4", Middle(), Middle() + kDay); },
        [] {
            Bare(
                "SELECT COUNT(*) AS n FROM EventLog WHERE Zelm = ? AND TimeStamp >= ? AND TimeStamp <= ? "
                "AND CH IN (?, ?, ?, ?)",
                {6, Middle(), Middle() + kDay, 1, 2, 3, 4});
        });
}
BENCHMARK(BM_GetEventPlaybackData)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GetEventinTime)->UseManualTime()->Unit(benchmark::kMicrosecond);

// ------------------------------------------------------------- probes

void BM_DiffEventWithDB(benchmark::State& state) {
    Compare(
        state, [] { DiffEventWithDB(0, "MD", 2, 9, Middle()); },
        [] {
            Bare(
                "SELECT 1 FROM EventLog WHERE Zelm = ? AND CH = ? AND TimeStamp = ? AND +Event_Mode = ? "
                "LIMIT 1",
                {2, 9, Middle()}, "MD", 4);
        });
}
const char* const kNewestImported =
    "SELECT TimeStamp FROM EventLog WHERE Zelm = ? AND Source_ID = 0 AND lAlarmPeakValue = 0 AND "
    "lAlarmPeakTimeInSec = 0 AND lAlarmCntInInterval = 0 ORDER BY TimeStamp DESC LIMIT 1";
void BM_FindEventfromDB_Mode0(benchmark::State& state) {
    Compare(
        state, [] { benchmark::DoNotOptimize(FindEventfromDB("7", 0, "")); },
        [] { Bare(kNewestImported, {7}); });
}
// Sixteen channels, each asked for "MD" and "DI".
void BM_FindEventfromDB_Mode1(benchmark::State& state) {
    Compare(
        state,
        [] { benchmark::DoNotOptimize(FindEventfromDB("7", 1, "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16")); },
        [] {
            for (const char* kind : {"MD", "DI"}) {
                for (int ch = 1; ch <= 16; ++ch) {
                    Bare(
                        "SELECT TimeStamp FROM EventLog WHERE Zelm = ? AND Source_ID = 0 AND lAlarmPeakValue "
                        "= 0 "
                        "AND "
                        "lAlarmPeakTimeInSec = 0 AND lAlarmCntInInterval = 0 AND CH = ? AND Event_Mode = ? "
                        "ORDER BY TimeStamp DESC LIMIT 1",
                        {7, ch}, kind, 3);
                }
            }
        });
}
void BM_FindEventfromDB_Mode2(benchmark::State& state) {
    Run(state, [] { benchmark::DoNotOptimize(FindEventfromDB("7", 2, "")); });
}
BENCHMARK(BM_DiffEventWithDB)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindEventfromDB_Mode0)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindEventfromDB_Mode1)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindEventfromDB_Mode2)->Unit(benchmark::kMicrosecond);

// ------------------------------------------------------------- jobs

// The event-snapshot job's tick: the newest event without a picture, and
// its deferral (one change written per call). Besides its two statements the
// tick picks the picture storage and makes the recorder's picture folder;
// the bare side does the same file-system work with the same helpers, so the
// ratio is that of the database work.
void BM_GetLatestEventWithoutSnapshot(benchmark::State& state) {
    Compare(
        state,
        [] {
            g_EventSnapshotItem[0] = EventSnapshotItem{};
            int32_t flag = -1;
            benchmark::DoNotOptimize(GetLatestEventWithoutSnapshot(flag, 0));
        },
        [] {
            sqlite3* db = Shared().db;
            const auto now = static_cast<int64_t>(modTimeZone::LocalNow().Seconds);
            static sqlite3_stmt* st = nullptr;
            if (st == nullptr)
                Check(
                    sqlite3_prepare_v2(
                        db,
                        "SELECT Zelm, CH, TimeStamp FROM EventLog WHERE (sPicPath IS NULL OR sPicPath = '') "
                        "AND lSendTime < ? ORDER BY TimeStamp DESC LIMIT 1",
                        -1, &st, nullptr),
                    db);
            sqlite3_bind_int64(st, 1, now);
            const bool found = sqlite3_step(st) == SQLITE_ROW;
            const int64_t zelm = found ? sqlite3_column_int64(st, 0) : 0,
                          ch = found ? sqlite3_column_int64(st, 1) : 0,
                          time = found ? sqlite3_column_int64(st, 2) : 0;
            sqlite3_reset(st);
            if (!found) return;
            const std::string storage = Module_PublicFunction::GetStoragePath();
            if (!storage.empty()) {
                char sub[16];
                std::snprintf(sub, sizeof sub, "Zelm%03d", static_cast<int>(zelm));
                Module_PublicFunction::CheckDir((std::filesystem::path(storage) / "GetImage" / sub).string());
            }
            Bare(
                "UPDATE EventLog SET lSendTime = ? WHERE Zelm = ? AND CH = ? AND TimeStamp = ? "
                "AND (sPicPath IS NULL OR sPicPath = '')",
                {now + 60, zelm, ch, time});
        });
    // The deferred events wait no more: the next repetition starts alike.
    Check(sqlite3_exec(Shared().db,
                       "UPDATE EventLog SET lSendTime = 0 WHERE (sPicPath IS NULL OR sPicPath = '') AND "
                       "lSendTime > 0",
                       nullptr, nullptr, nullptr),
          Shared().db);
}
void BM_GetEarliestEvent(benchmark::State& state) {
    Compare(
        state, [] { benchmark::DoNotOptimize(GetEarliestEvent(8)); },
        [] {
            Bare(
                "SELECT TimeStamp FROM EventLog WHERE Zelm = ? AND bFinish = 0 ORDER BY TimeStamp DESC LIMIT "
                "1",
                {8});
            Bare(
                "SELECT lSegStime, lSegEtime FROM EventLog WHERE Zelm = ? AND bFinish = 0 "
                "ORDER BY CH DESC, TimeStamp DESC, lSegStime DESC, lSegEtime DESC LIMIT 1",
                {8});
        });
}
void BM_GetLatestEventTime(benchmark::State& state) {
    Compare(
        state, [] { benchmark::DoNotOptimize(GetLatestEventTime(10)); },
        [] { Bare("SELECT TimeStamp FROM EventLog WHERE Zelm = ? ORDER BY TimeStamp DESC LIMIT 1", {11}); });
}
void BM_InitEventSyncState(benchmark::State& state) {
    Run(state, [] { benchmark::DoNotOptimize(InitEventSyncState(10)); });
}
// Sixty calls: the job's ticks of one minute (each defers one more event,
// which the next calls pass over).
BENCHMARK(BM_GetLatestEventWithoutSnapshot)->Iterations(60)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GetEarliestEvent)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GetLatestEventTime)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_InitEventSyncState)->Unit(benchmark::kMicrosecond);

}  // namespace
