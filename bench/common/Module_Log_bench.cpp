// Every log line lists the log folder, tests the size and opens, appends and
// closes the file; this shows what a line costs with a busy day's folder.
#include "common/runtime/AppGlobals.h"
#include "common/runtime/Module_Log.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

static void BM_LogSaveLine(benchmark::State& state) {
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / ("caddow-bench-log-" + std::to_string(::getpid()));
    fs::create_directories(root / "log");
    for (int i = 0; i < state.range(0); ++i) {
        const std::string day = "LogUser-2000010" + std::to_string(i % 9 + 1);
        std::ofstream(root / "log" / (day + "_" + std::to_string(i) + ".txt"));
    }
    g_AppPath = root.string();
    for (auto _ : state) {
        Module_Log::LogSave(Module_Log::kAppTitle, Module_Log::kLogSys, "operator", "Bench - Line", "A line");
    }
    fs::remove_all(root);
}
BENCHMARK(BM_LogSaveLine)->Arg(0)->Arg(200);
