// The setup program's start on a full configuration (16 recorders of 64
// channels, half of the Vorn family), offscreen, pass by pass in one run:
//   BM_SetupStart   from the start's first step (SetupStart::Begin) to the
//                   window's first paint, on the real parts: the instance
//                   lock, the database opened, every table loaded, the
//                   working copies, the component host made anew each pass
//                   and the sessions started, the window captioned and its
//                   page tree drawn (goal: under 0.5 s on two cores);
//                   start_ms the median wall time, start_cpu_ms its
//                   processor time
//   BM_SetupLoads   the start's loads (system defaults, storages, the
//                   shared tables, the login user's layouts) beside the
//                   bare SQLCipher library reading every column of every
//                   row of the same tables; load_ms, bare_ms and their ratio
//                   (goal: at most 2) on the process's processor time
// Run it pinned as the goal is stated, e.g.
//   taskset -c 0,1 build/bench/bench_setup --benchmark_filter=Setup
#include "bench/LiveBench.h"
#include "bench/common/BenchInstallation.h"
#include "bench/common/BenchTiming.h"
#include "common/config/Module_DB_Access.h"
#include "common/config/Module_DB_Access_BasicDefault.h"
#include "common/host/Form_COM.h"
#include "common/runtime/AppGlobals.h"
#include "setup/shell/InitialLogic.h"
#include "setup/ui/SetupStart.h"

#include <benchmark/benchmark.h>

#define SQLITE_HAS_CODEC 1
#include <sqlite3.h>

#include <QCoreApplication>
#include <QEvent>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using bench::Median;
using bench::Span;

struct SetupFixture {
    bench::BenchInstallation installation;
    SetupFixture() {
        installation.AddRecorders(Module_DB_Access::kMaxZelm, Module_DB_Access::kMaxChannel);
        auto& c = Module_DB_Access::SharedConnection();
        c.ExecuteScript("UPDATE BasicDefault SET iLanguage = 1");
        // The window's picture, as an installation has it.
        const auto skin = installation.folder / "Images" / "Skin";
        std::filesystem::create_directories(skin);
        std::filesystem::copy_file(bench::BenchInstallation::Template().parent_path().parent_path() /
                                       "Images" / "Skin" / "Harlowe_Initial.gif",
                                   skin / "Harlowe_Initial.gif");
    }
};

SetupFixture& SetupShared() {
    static SetupFixture fixture;
    return fixture;
}

// Tells when the window it watches has painted.
struct FirstPaint final : QObject {
    bool painted = false;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) painted = true;
        return false;
    }
};

void BM_SetupStart(benchmark::State& state) {
    benchrec::App("bench_setup");
    SetupShared();
    std::vector<double> wall, cpu;
    for (auto _ : state) {
        Module_DB_Access::ReleaseDBObject();
        auto start = std::make_unique<SetupStart>();
        FirstPaint paint;
        start->window().installEventFilter(&paint);
        Span span;
        start->Begin();
        while (!paint.painted) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        wall.push_back(span.WallMs());
        cpu.push_back(span.CpuMs());
        state.SetIterationTime(wall.back() / 1000);
        if (start->window().logic().phase() != InitialLogic::Phase::Shown) std::abort();
        start->window().removeEventFilter(&paint);
        start.reset();
        Form_COM::Unload();
    }
    state.counters["start_ms"] = Median(wall);
    state.counters["start_cpu_ms"] = Median(cpu);
}
BENCHMARK(BM_SetupStart)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

// The tables the start reads, as the bare side reads them.
constexpr const char* kStartTables[] = {"BasicDefault",
                                        "EventSnapshotStoragePath",
                                        "Zelm",
                                        "MDROI",
                                        "UserData",
                                        "UserGroup",
                                        "EventTrigger",
                                        "EMapGroup",
                                        "EMapIcon",
                                        "ListenServer",
                                        "ScreenLayout",
                                        "ObjectLossROI",
                                        "TripwireLine",
                                        "MaliciousAttackSettings",
                                        "ObjectLossSettings",
                                        "TripwireSettings",
                                        "Pattern",
                                        "DefaultStart"};

[[gnu::noinline]] void BareReadTables(sqlite3* db) {
    int64_t sum = 0;
    for (const char* table : kStartTables) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, (std::string("SELECT * FROM ") + table).c_str(), -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int i = 0; i < sqlite3_column_count(st); ++i) {
                if (sqlite3_column_type(st, i) == SQLITE_TEXT)
                    sum += sqlite3_column_bytes(st, i);
                else
                    sum += sqlite3_column_int64(st, i);
            }
        }
        sqlite3_finalize(st);
    }
    benchmark::DoNotOptimize(sum);
}

[[gnu::noinline]] void StartLoads(const InitialLogic::Loaders& loaders) {
    Module_DB_Access::GetBasicDefault();
    loaders.GetEventSnapshotStorageData();
    for (const InitialLogic::Loaders::Table& table : loaders.tables) table.load();
    loaders.GetMyPattern(g_LoginUser);
    loaders.GetDefaultStart();
}

void BM_SetupLoads(benchmark::State& state) {
    SetupShared();
    if (Module_DB_Access::InitialDB() != 1) std::abort();
    g_LoginUser = Module_DB_Access::kAnonymousUser;
    const InitialLogic::Loaders loaders = InitialLogic::Loaders::Real();
    StartLoads(loaders);
    if (g_ZelmInfo[15].iZelm_Maxchannel != Module_DB_Access::kMaxChannel) std::abort();
    sqlite3* db = Module_DB_Access::SharedConnection().Handle();
    std::vector<double> ours, bare, wall;
    for (auto _ : state) {
        Span span;
        StartLoads(loaders);
        ours.push_back(span.CpuMs());
        wall.push_back(span.WallMs());
        span = {};
        BareReadTables(db);
        bare.push_back(span.CpuMs());
        state.SetIterationTime(wall.back() / 1000);
    }
    state.counters["load_ms"] = Median(ours);
    state.counters["bare_ms"] = Median(bare);
    state.counters["ratio"] = Median(ours) / Median(bare);
    state.counters["wall_ms"] = Median(wall);
}
BENCHMARK(BM_SetupLoads)->Iterations(30)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
