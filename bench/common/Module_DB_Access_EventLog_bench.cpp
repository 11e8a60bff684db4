// The event log at its long-term size: 10 million events (about three years
// of a busy installation; CADDOW_BENCH_EVENTS sets another count). Reports
// the insert rate of the bulk fill, of single live events through
// SetEventLog, and the time of every query kind of the event-log queries,
// each beside bare SQLCipher running the same statements on the same
// connection. The opening of the database and the fill are outside the
// query timings; the page cache is warm for both sides.
#include "bench/common/BenchInstallation.h"
#include "common/config/EventSnapshotJob.h"
#include "common/config/Module_DB_Access.h"
#include "common/config/Module_DB_Access_EventLog.h"
#include "common/config/Module_DB_Access_EventQuery.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/SnapshotStorage.h"
#include "common/runtime/modTimeZone.h"

#include <benchmark/benchmark.h>

#define SQLITE_HAS_CODEC 1
#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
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

struct Fixture {
    bench::BenchInstallation installation;
    int64_t rows = EventCount();
    double fillSeconds = 0;
    int32_t newest = 0;
    sqlite3* db = nullptr;

    Fixture() {
        db = SharedConnection().Handle();
        g_SnapshotStorage.assign(1, SnapshotStorageItem{"/", installation.folder.string(), 100, 0});
        for (int i = 0; i < kMaxZelm; ++i)
            g_ZelmInfo[static_cast<size_t>(i)].sZelm_DeviceType = i % 2 ? "CaddowVorn" : "Zelm";
        Fill();
    }

    // Events in time order on random recorder channels: a third imported,
    // the rest live; every event has its picture but the newest thousand and
    // one in a thousand; the newest imported events wait for their segment.
    void Fill() {
        Check(sqlite3_exec(db, "PRAGMA cache_size = -1000000", nullptr, nullptr, nullptr), db);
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
        const auto begin = std::chrono::steady_clock::now();
        for (int64_t i = 0; i < rows; ++i) {
            if (i % 200'000 == 0) Check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db);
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
            if (i % 200'000 == 199'999 || i == rows - 1)
                Check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
            newest = time;
        }
        sqlite3_finalize(st);
        fillSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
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
void Bare(const char* sql, const std::vector<int64_t>& ints, const char* text = nullptr, int textAt = 0) {
    sqlite3* db = Shared().db;
    sqlite3_stmt* st = nullptr;
    Check(sqlite3_prepare_v2(db, sql, -1, &st, nullptr), db);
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
    sqlite3_finalize(st);
    benchmark::DoNotOptimize(sum);
}

void Run(benchmark::State& state, const std::function<void()>& work) {
    Shared();
    for (auto _ : state) work();
    state.counters["events"] = static_cast<double>(Shared().rows);
}

// ------------------------------------------------------------- inserts

void BM_Fill_Bare(benchmark::State& state) {
    Shared();
    for (auto _ : state) state.SetIterationTime(Shared().fillSeconds);
    state.counters["rows_per_s"] = static_cast<double>(Shared().rows) / Shared().fillSeconds;
}
BENCHMARK(BM_Fill_Bare)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

void BM_SetEventLog_Live(benchmark::State& state) {
    Shared();
    int32_t time = Shared().newest;
    for (auto _ : state) SetEventLog("MD", 3, 7, ++time, 1, 0, 0, 0, "", 0, 0, 0, -1);
    Shared().newest = time;
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SetEventLog_Live)->Unit(benchmark::kMicrosecond);

void BM_SetEventLog_Live_Bare(benchmark::State& state) {
    Shared();
    int32_t time = Shared().newest;
    for (auto _ : state) {
        Bare(
            "INSERT INTO EventLog (Event_Mode, Zelm, CH, TimeStamp, Source_ID, lAlarmPeakValue, "
            "lAlarmPeakTimeInSec, "
            "lAlarmCntInInterval, sPicPath, lTriggerID, lSegStime, lSegEtime, bFinish) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, '', ?, ?, ?, ?)",
            {3, 7, ++time, 1, 0, 0, 0, 0, 0, 0, -1}, "MD", 1);
    }
    Shared().newest = time;
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SetEventLog_Live_Bare)->Unit(benchmark::kMicrosecond);

void BM_SetEventLog_Duplicate(benchmark::State& state) {
    Run(state, [] { SetEventLog("MD", 3, 7, Shared().newest, 1, 0, 0, 0, "", 0, 0, 0, -1); });
}
BENCHMARK(BM_SetEventLog_Duplicate)->Unit(benchmark::kMicrosecond);

// ------------------------------------------------------------- searches

const char* const kSearch =
    "SELECT Event_Mode, Source_ID, CH, Zelm, TimeStamp, lTriggerID, rowid FROM EventLog WHERE ";

void BM_GetEventData_All(benchmark::State& state) {
    Run(state, [] { GetEventData(-1, "ALL", Middle(), Middle() + 30 * kDay, 100, ""); });
}
void BM_GetEventData_All_Bare(benchmark::State& state) {
    const std::string sql =
        std::string(kSearch) + "TimeStamp >= ? AND TimeStamp <= ? ORDER BY TimeStamp, rowid LIMIT ?";
    Run(state, [&] { Bare(sql.c_str(), {Middle(), Middle() + 30 * kDay, 100}); });
}
void BM_GetEventData_Kind(benchmark::State& state) {
    Run(state, [] { GetEventData(-1, "MANUAL", Middle(), Middle() + 30 * kDay, 100, ""); });
}
void BM_GetEventData_Kind_Bare(benchmark::State& state) {
    const std::string sql =
        std::string(kSearch) +
        "TimeStamp >= ? AND TimeStamp <= ? AND Event_Mode = ? ORDER BY TimeStamp, rowid LIMIT ?";
    Run(state, [&] { Bare(sql.c_str(), {Middle(), Middle() + 30 * kDay, 100}, "MANUAL", 3); });
}
void BM_GetEventData_Recorder(benchmark::State& state) {
    Run(state, [] { GetEventData(5, "ALL", Middle(), Middle() + 30 * kDay, 100, ""); });
}
void BM_GetEventData_Recorder_Bare(benchmark::State& state) {
    const std::string sql =
        std::string(kSearch) +
        "Zelm = ? AND TimeStamp >= ? AND TimeStamp <= ? ORDER BY TimeStamp, rowid LIMIT ?";
    Run(state, [&] { Bare(sql.c_str(), {5, Middle(), Middle() + 30 * kDay, 100}); });
}
void BM_GetEventData_RecorderKind(benchmark::State& state) {
    Run(state, [] { GetEventData(5, "THREAT", Middle(), Middle() + 30 * kDay, 100, ""); });
}
void BM_GetEventData_RecorderKind_Bare(benchmark::State& state) {
    const std::string sql = std::string(kSearch) +
                            "Zelm = ? AND TimeStamp >= ? AND TimeStamp <= ? AND Event_Mode = ? "
                            "ORDER BY TimeStamp, rowid LIMIT ?";
    Run(state, [&] { Bare(sql.c_str(), {5, Middle(), Middle() + 30 * kDay, 100}, "THREAT", 4); });
}
// The setup program's export: four recorders, one day, every event.
void BM_GetEventData_ExportList(benchmark::State& state) {
    Run(state, [] { GetEventData(0, "ALL", Middle(), Middle() + kDay, -1, "1,4,9,16"); });
}
void BM_GetEventData_ExportList_Bare(benchmark::State& state) {
    const std::string sql =
        std::string(kSearch) +
        "Zelm = ? AND TimeStamp >= ? AND TimeStamp <= ? ORDER BY TimeStamp, rowid LIMIT ?";
    Run(state, [&] {
        for (int zelm : {1, 4, 9, 16})
            Bare(sql.c_str(), {zelm, Middle(), Middle() + kDay, kMaxEventListItems + 1});
    });
}
BENCHMARK(BM_GetEventData_All)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GetEventData_All_Bare)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GetEventData_Kind)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GetEventData_Kind_Bare)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GetEventData_Recorder)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GetEventData_Recorder_Bare)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GetEventData_RecorderKind)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GetEventData_RecorderKind_Bare)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GetEventData_ExportList)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GetEventData_ExportList_Bare)->Unit(benchmark::kMicrosecond);

// ------------------------------------------------------------- playback

// One recorder, four channels, one day: the page of up to 300 events and
// the day's count.
void BM_GetEventPlaybackData(benchmark::State& state) {
    Run(state, [] { GetEventPlaybackData(6, "1,2,3,4", Middle(), Middle() + kDay, 300); });
}
void BM_GetEventPlaybackData_Bare(benchmark::State& state) {
    Run(state, [] {
        for (int ch = 1; ch <= 4; ++ch) {
            Bare(
                "SELECT Event_Mode, Source_ID, CH, Zelm, TimeStamp, sPicPath, rowid FROM EventLog WHERE Zelm "
                "= ? "
                "AND CH = ? AND TimeStamp >= ? AND TimeStamp <= ? ORDER BY TimeStamp, rowid LIMIT ?",
                {6, ch, Middle(), Middle() + kDay, 300});
        }
    });
}
void BM_GetEventinTime(benchmark::State& state) {
    Run(state, [] { GetEventinTime(6, "1,2,3,4", Middle(), Middle() + kDay); });
}
void BM_GetEventinTime_Bare(benchmark::State& state) {
    Run(state, [] {
        Bare(
            "SELECT COUNT(*) AS n FROM EventLog WHERE Zelm = ? AND TimeStamp >= ? AND TimeStamp <= ? "
            "AND CH IN (?, ?, ?, ?)",
            {6, Middle(), Middle() + kDay, 1, 2, 3, 4});
    });
}
BENCHMARK(BM_GetEventPlaybackData)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GetEventPlaybackData_Bare)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GetEventinTime)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GetEventinTime_Bare)->Unit(benchmark::kMicrosecond);

// ------------------------------------------------------------- probes

void BM_DiffEventWithDB(benchmark::State& state) {
    Run(state, [] { DiffEventWithDB(0, "MD", 2, 9, Middle()); });
}
void BM_DiffEventWithDB_Bare(benchmark::State& state) {
    Run(state, [] {
        Bare("SELECT 1 FROM EventLog WHERE Zelm = ? AND CH = ? AND TimeStamp = ? AND +Event_Mode = ? LIMIT 1",
             {2, 9, Middle()}, "MD", 4);
    });
}
const char* const kNewestImported =
    "SELECT TimeStamp FROM EventLog WHERE Zelm = ? AND Source_ID = 0 AND lAlarmPeakValue = 0 AND "
    "lAlarmPeakTimeInSec = 0 AND lAlarmCntInInterval = 0 ORDER BY TimeStamp DESC LIMIT 1";
void BM_FindEventfromDB_Mode0(benchmark::State& state) {
    Run(state, [] { benchmark::DoNotOptimize(FindEventfromDB("7", 0, "")); });
}
void BM_FindEventfromDB_Mode0_Bare(benchmark::State& state) {
    Run(state, [] { Bare(kNewestImported, {7}); });
}
// Sixteen channels, each asked for "MD" and "DI".
void BM_FindEventfromDB_Mode1(benchmark::State& state) {
    Run(state,
        [] { benchmark::DoNotOptimize(FindEventfromDB("7", 1, "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16")); });
}
void BM_FindEventfromDB_Mode1_Bare(benchmark::State& state) {
    Run(state, [] {
        for (const char* kind : {"MD", "DI"}) {
            for (int ch = 1; ch <= 16; ++ch) {
                Bare(
                    "SELECT TimeStamp FROM EventLog WHERE Zelm = ? AND Source_ID = 0 AND lAlarmPeakValue = 0 "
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
BENCHMARK(BM_DiffEventWithDB)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DiffEventWithDB_Bare)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindEventfromDB_Mode0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindEventfromDB_Mode0_Bare)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindEventfromDB_Mode1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindEventfromDB_Mode1_Bare)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindEventfromDB_Mode2)->Unit(benchmark::kMicrosecond);

// ------------------------------------------------------------- jobs

// The event-snapshot job's tick: the newest event without a picture, and
// its deferral (one change written per call).
void BM_GetLatestEventWithoutSnapshot(benchmark::State& state) {
    Run(state, [] {
        g_EventSnapshotJob[0] = EventSnapshotJob{};
        int32_t flag = -1;
        benchmark::DoNotOptimize(GetLatestEventWithoutSnapshot(flag, 0));
    });
}
void BM_GetLatestEventWithoutSnapshot_Bare(benchmark::State& state) {
    Run(state, [] {
        sqlite3* db = Shared().db;
        const auto now = static_cast<int64_t>(modTimeZone::LocalNow().Seconds);
        sqlite3_stmt* st = nullptr;
        Check(sqlite3_prepare_v2(
                  db,
                  "SELECT Zelm, CH, TimeStamp FROM EventLog WHERE (sPicPath IS NULL OR sPicPath = '') "
                  "AND lSendTime < ? ORDER BY TimeStamp DESC LIMIT 1",
                  -1, &st, nullptr),
              db);
        sqlite3_bind_int64(st, 1, now);
        if (sqlite3_step(st) == SQLITE_ROW) {
            const int64_t zelm = sqlite3_column_int64(st, 0), ch = sqlite3_column_int64(st, 1),
                          time = sqlite3_column_int64(st, 2);
            sqlite3_finalize(st);
            Bare(
                "UPDATE EventLog SET lSendTime = ? WHERE Zelm = ? AND CH = ? AND TimeStamp = ? "
                "AND (sPicPath IS NULL OR sPicPath = '')",
                {now + 60, zelm, ch, time});
        } else {
            sqlite3_finalize(st);
        }
    });
}
void BM_GetEarliestEvent(benchmark::State& state) {
    Run(state, [] { benchmark::DoNotOptimize(GetEarliestEvent(8)); });
}
void BM_GetEarliestEvent_Bare(benchmark::State& state) {
    Run(state, [] {
        Bare("SELECT TimeStamp FROM EventLog WHERE Zelm = ? AND bFinish = 0 ORDER BY TimeStamp DESC LIMIT 1",
             {8});
        Bare(
            "SELECT lSegStime, lSegEtime FROM EventLog WHERE Zelm = ? AND bFinish = 0 "
            "ORDER BY CH DESC, TimeStamp DESC, lSegStime DESC, lSegEtime DESC LIMIT 1",
            {8});
    });
}
void BM_GetLatestEventTime(benchmark::State& state) {
    Run(state, [] { benchmark::DoNotOptimize(GetLatestEventTime(10)); });
}
void BM_GetLatestEventTime_Bare(benchmark::State& state) {
    Run(state,
        [] { Bare("SELECT TimeStamp FROM EventLog WHERE Zelm = ? ORDER BY TimeStamp DESC LIMIT 1", {11}); });
}
void BM_InitEventSyncState(benchmark::State& state) {
    Run(state, [] { benchmark::DoNotOptimize(InitEventSyncState(10)); });
}
// Sixty calls: the job's ticks of one minute (each defers one more event,
// which the next calls pass over).
BENCHMARK(BM_GetLatestEventWithoutSnapshot)->Iterations(60)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GetLatestEventWithoutSnapshot_Bare)->Iterations(60)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GetEarliestEvent)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GetEarliestEvent_Bare)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GetLatestEventTime)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GetLatestEventTime_Bare)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_InitEventSyncState)->Unit(benchmark::kMicrosecond);

}  // namespace
