// The main client's start with a full configuration (16 recorders of 64
// channels), offscreen, each beside a bare counterpart in the same iteration:
//
// BM_TimeToStartupWindow: from the start of the load sequence (instance
// lock, database open and system defaults, language, monitors, snapshot
// storages) to the first paint of the start-up window; bare: the plain
// SQLCipher open of the same file with its key and a read of the system
// defaults, then a plain widget of the same size with the same two labels,
// shown until painted.
//
// BM_StartupSteps: each tick of the step machine with the real loaders, the
// real component host (made by step 1) and the stand-in windows (the
// placeholder main window opens in step 20); reported: each step's time (the
// largest over the iterations), the slowest step, the making of the component
// host alone (part of step 1) and the total, against the plain reads of the
// tables those steps load and the system-log row.
#include "bench/client/ClientBench.h"
#include "client/startup/ClientStart.h"
#include "client/startup/StandInWindows.h"
#include "common/host/Form_COM.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/StateReset.h"

#include <benchmark/benchmark.h>

#define SQLITE_HAS_CODEC 1
#include <sqlite3.h>

#include <QApplication>
#include <QLabel>
#include <QWidget>

#include <array>
#include <chrono>
#include <cstdlib>
#include <string>

namespace {

using namespace clientbench;

// The bare counterpart of the load sequence's database part.
void BareOpenAndReadDefaults() {
    sqlite3* db = nullptr;
    sqlite3_open_v2(Module_DB_Access::DatabaseFile().c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    const std::string key = Module_DB_Access::kShippedDatabasePassword;
    sqlite3_key(db, key.data(), static_cast<int>(key.size()));
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT * FROM BasicDefault", -1, &st, nullptr);
    int64_t sum = 0;
    while (sqlite3_step(st) == SQLITE_ROW) sum += sqlite3_column_bytes(st, 0);
    sqlite3_finalize(st);
    sqlite3_close(db);
    benchmark::DoNotOptimize(sum);
}

void BM_TimeToStartupWindow(benchmark::State& state) {
    Installation& installation = Installation::Shared();
    double ours = 0;
    double bare = 0;
    for (auto _ : state) {
        installation.Fresh();
        StandInWindows windows;
        const auto t0 = Clock::now();
        auto start = std::make_unique<ClientStart>(windows);
        PaintSeen painted;
        start->loading().installEventFilter(&painted);
        if (start->Begin().has_value()) {
            state.SkipWithError("the start-up ended in its load sequence");
            break;
        }
        start->loading().Timer100().stop();
        WaitPainted(painted);
        const auto t1 = Clock::now();
        start.reset();
        Module_DB_Access::ReleaseDBObject();

        const auto t2 = Clock::now();
        BareOpenAndReadDefaults();
        {
            QWidget plain(nullptr, Qt::Window | Qt::FramelessWindowHint);
            plain.setFixedSize(894, 240);
            QLabel slogan(QStringLiteral("Every recorder, every camera, one station"), &plain);
            QLabel text(&plain);
            PaintSeen plainPainted;
            plain.installEventFilter(&plainPainted);
            plain.show();
            WaitPainted(plainPainted);
        }
        const auto t3 = Clock::now();
        ours += Seconds(t0, t1);
        bare += Seconds(t2, t3);
        state.SetIterationTime(Seconds(t0, t1));
    }
    const double n = static_cast<double>(state.iterations());
    if (n > 0) {
        state.counters["bare_ms"] = bare / n * 1e3;
        state.counters["ratio"] = bare > 0 ? ours / bare : 0;
    }
}
BENCHMARK(BM_TimeToStartupWindow)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

// The plain reads of what the steps load, and the system-log row.
void BareStepReads() {
    sqlite3* db = Module_DB_Access::SharedConnection().Handle();
    int64_t sum = 0;
    for (const char* table :
         {"Zelm", "MDROI", "ObjectLossROI", "TripwireLine", "MaliciousAttackSettings", "ObjectLossSettings",
          "TripwireSettings", "UserData", "UserGroup", "EventTrigger", "EMapGroup", "EMapIcon",
          "ListenServer", "ScreenLayout", "FullScreen", "Pattern", "DefaultStart"}) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, (std::string("SELECT * FROM ") + table).c_str(), -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int i = 0; i < sqlite3_column_count(st); ++i) sum += sqlite3_column_bytes(st, i);
        }
        sqlite3_finalize(st);
    }
    sqlite3_exec(db, "INSERT INTO SystemLog (TimeStamp, \"User\", Description) VALUES (0, 'bench', 'Open')",
                 nullptr, nullptr, nullptr);
    benchmark::DoNotOptimize(sum);
}

void BM_StartupSteps(benchmark::State& state) {
    Installation& installation = Installation::Shared();
    std::array<double, 21> slowest{};
    double host = 0;
    double ours = 0;
    double bare = 0;
    for (auto _ : state) {
        installation.Fresh();
        StandInWindows windows;
        double total = 0;
        {
            ClientStart start(windows);
            if (start.Begin().has_value()) {
                state.SkipWithError("the start-up ended in its load sequence");
                break;
            }
            start.loading().Timer100().stop();
            LoadingLogic& logic = start.loading().logic();
            for (int tick = 0; tick < 100 && logic.step() != 0; ++tick) {
                const int16_t step = logic.step();
                const auto t0 = Clock::now();
                logic.Timer100_Timer();
                const double took = Seconds(t0, Clock::now());
                total += took;
                slowest[static_cast<size_t>(step)] = std::max(slowest[static_cast<size_t>(step)], took);
            }
            const auto b0 = Clock::now();
            BareStepReads();
            bare += Seconds(b0, Clock::now());
        }
        Form_COM::Unload();
        // The component host's share of step 1: made once more on its own.
        const auto h0 = Clock::now();
        Form_COM::Instance();
        host = std::max(host, Seconds(h0, Clock::now()));
        Form_COM::Unload();
        Module_DB_Access::ReleaseDBObject();
        ours += total;
        state.SetIterationTime(total);
    }
    double worst = 0;
    for (int16_t step = 1; step <= 20; ++step) {
        state.counters["step" + std::to_string(step) + "_ms"] = slowest[static_cast<size_t>(step)] * 1e3;
        worst = std::max(worst, slowest[static_cast<size_t>(step)]);
    }
    const double n = static_cast<double>(state.iterations());
    if (n > 0) {
        state.counters["slowest_step_ms"] = worst * 1e3;
        state.counters["host_ms"] = host * 1e3;
        state.counters["bare_ms"] = bare / n * 1e3;
        state.counters["ratio"] = bare > 0 ? ours / bare : 0;
    }
}
BENCHMARK(BM_StartupSteps)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace
