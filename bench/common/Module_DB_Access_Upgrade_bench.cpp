// The full upgrade of an older database whose recording index holds 16
// recorders of 16 channels with a month of hour rows each (about 190 000
// rows, one in ten unfinished and moved to its partner table), in a fresh
// copy of the old file for every run.
#include "bench/common/BenchInstallation.h"
#include "common/config/Module_DB_Access.h"
#include "common/config/Module_DB_Access_Upgrade.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

using namespace Module_DB_Access;

constexpr int kRecorders = 16;
constexpr int kChannels = 16;
constexpr int kHours = 31 * 24;
constexpr int64_t kBegin = 1262304000;  // 2010-01-01 00:00:00 UTC

void BuildOldIndex() {
    auto& c = SharedConnection();
    c.ExecuteScript("BEGIN");
    c.Execute("UPDATE BasicDefault SET sDBVer = ?", {db::Value("1.0.0.31")});
    const std::string map(360, '1');
    for (int r = 1; r <= kRecorders; ++r) {
        char table[16];
        std::snprintf(table, sizeof table, "RecData%04d", r);
        c.ExecuteScript(std::string("DROP TABLE IF EXISTS RecDataNoFinished") + (table + 7));
        const std::string insert = std::string("INSERT OR REPLACE INTO ") + table +
                                   " (CH, lBeginTime, lEndTime, REC, bFinished) VALUES (?, ?, ?, ?, ?)";
        for (int h = 0; h < kHours; ++h) {
            for (int ch = 1; ch <= kChannels; ++ch) {
                const int64_t begin = kBegin + h * 3600;
                c.Execute(insert, {int64_t{ch}, begin, begin + 3600, map, int64_t{h % 10 == 0 ? 0 : -1}});
            }
        }
    }
    c.ExecuteScript("COMMIT");
    CloseDB();
}

void BM_FullUpgrade(benchmark::State& state) {
    bench::BenchInstallation installation;
    SetLogObserver([](const std::string& source, const std::string& text) {
        std::fprintf(stderr, "%s: %s\n", source.c_str(), text.c_str());
    });
    std::filesystem::copy_file(DatabaseFile(), TemplateFile());
    BuildOldIndex();
    const auto old = DatabaseFolder() / "old.mdb";
    std::filesystem::copy_file(DatabaseFile(), old);
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::copy_file(old, DatabaseFile(), std::filesystem::copy_options::overwrite_existing);
        InitialDB();
        state.ResumeTiming();
        if (UpdateDatabase(true) != 1) {
            state.SkipWithError("the upgrade failed");
            break;
        }
    }
    SetLogObserver({});
}
BENCHMARK(BM_FullUpgrade)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
