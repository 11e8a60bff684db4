// The recording index of one recorder holding a year of hour maps (360
// ten-second slots) for 64 channels, stored through the writers in one
// transaction (its time is printed once), then the queries the playback
// search and the synchronisation run on it.
#include "bench/common/BenchInstallation.h"
#include "bench/common/HourMaps.h"
#include "common/config/Module_DB_Access.h"
#include "common/config/Module_DB_Access_RecIndex.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/DeviceArray.h"
#include "common/runtime/modTimeZone.h"
#include "platform/rt/Clock.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

namespace {

using namespace Module_DB_Access;

constexpr int kChannels = 64;
constexpr int kHours = 365 * 24;
constexpr int32_t kYearBegin = 1262304000;  // 2010-01-01 00:00:00 UTC
constexpr int32_t kNow = kYearBegin + kHours * 3600;

struct Fixture {
    bench::BenchInstallation installation;
    rt::ManualClock clock{{kNow, 0}};
    ~Fixture() { rt::SetClock(nullptr); }
    Fixture() {
        modTimeZone::SetRuleSource([] { return std::string("UTC0"); });
        rt::SetClock(&clock);
        auto& recorder = g_ZelmInfo[0];
        recorder.sZelm_IP = "10.0.0.1";
        recorder.iZelm_Maxchannel = kChannels;
        for (int ch = 0; ch < kChannels; ++ch) {
            recorder.sSub_CH_IP[static_cast<size_t>(ch)] = "10.0.1.1";
            recorder.lFirstRecTime[static_cast<size_t>(ch)] = kYearBegin;
        }
        recorder.lFirstRecTime[63] = 0;  // a channel whose recorder holds nothing
        DeviceArray::GetDeviceArrayInfo(g_ZelmInfo);

        const auto start = std::chrono::steady_clock::now();
        SharedConnection().ExecuteScript("BEGIN");
        RecSyncItem entry;
        entry.lZelmNum = 1;
        entry.lReturnTime = kNow;
        for (int hour = 0; hour < kHours; ++hour) {
            entry.lBeginTime = kYearBegin + hour * 3600;
            entry.lEndTime = entry.lBeginTime + 3600;
            for (int16_t ch = 1; ch <= kChannels; ++ch)
                SaveRecIndexToDB(entry, ch, bench::MapOfHour(ch, hour));
        }
        // Some stretches waiting in the unfinished table.
        for (int16_t ch = 1; ch <= kChannels; ++ch) {
            entry.lBeginTime = kNow - 7200;
            entry.lEndTime = kNow + 3600;
            SaveRecIndexToDB(entry, ch, "1");
        }
        SharedConnection().ExecuteScript("COMMIT");
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf(
            "Stored %d hour rows (%d channels x %d hours) through SaveRecIndexToDB in %.1f s (%.1f us/row)\n",
            kChannels * kHours, kChannels, kHours, seconds, seconds * 1e6 / (kChannels * kHours));
    }
};

Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

const std::string kFourChannels = "1,2,3,4";

// The month calendar of the playback search: one mode-0 query per day.
void BM_GetRECfromDB_MonthOfDays(benchmark::State& state) {
    Shared();
    const int32_t monthBegin = kYearBegin + 180 * 86400;
    for (auto _ : state) {
        int days = 0;
        for (int d = 0; d < 30; ++d)
            days += GetRECfromDB(0, 1, kFourChannels, monthBegin + d * 86400, monthBegin + d * 86400 + 86399);
        benchmark::DoNotOptimize(days);
    }
}
BENCHMARK(BM_GetRECfromDB_MonthOfDays)->Unit(benchmark::kMillisecond);

void BM_GetRECfromDB_HourMapsOfADay(benchmark::State& state) {
    Shared();
    const int32_t day = kYearBegin + 200 * 86400;
    for (auto _ : state) benchmark::DoNotOptimize(GetRECfromDB(1, 1, kFourChannels, day, day + 86399));
}
BENCHMARK(BM_GetRECfromDB_HourMapsOfADay)->Unit(benchmark::kMillisecond);

void BM_FindRECfromDB(benchmark::State& state) {
    Shared();
    for (auto _ : state) benchmark::DoNotOptimize(FindRECfromDB(1, "1", kFourChannels));
}
BENCHMARK(BM_FindRECfromDB)->Unit(benchmark::kMillisecond);

void BM_CheckAnyRecSyncDataCountForZelm(benchmark::State& state) {
    Shared();
    for (auto _ : state) benchmark::DoNotOptimize(CheckAnyRecSyncDataCountForZelm(0));
}
BENCHMARK(BM_CheckAnyRecSyncDataCountForZelm)->Unit(benchmark::kMillisecond);

void BM_CheckAnyRecSyncDataCountForZelmAllCH(benchmark::State& state) {
    Shared();
    for (auto _ : state) benchmark::DoNotOptimize(CheckAnyRecSyncDataCountForZelmAllCH(0));
}
BENCHMARK(BM_CheckAnyRecSyncDataCountForZelmAllCH)->Unit(benchmark::kMillisecond);

void BM_GetDBNewestSegmentInCurrentTime(benchmark::State& state) {
    Shared();
    for (auto _ : state) {
        benchmark::DoNotOptimize(GetDBNewestSegmentInCurrentTime(0, kNow + 5 * 3600, 0, -1));
        benchmark::DoNotOptimize(GetDBNewestSegmentInCurrentTime(0, kNow + 5 * 3600, 0, 0));
    }
}
BENCHMARK(BM_GetDBNewestSegmentInCurrentTime)->Unit(benchmark::kMillisecond);

void BM_GetFrontTimeNoFinishItem(benchmark::State& state) {
    Shared();
    RecSyncItem entry;
    entry.lZelmNum = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(GetFrontTimeNoFinishItem(entry, 0));
        benchmark::DoNotOptimize(GetFrontTimeNoFinishItem(entry, 1));
    }
}
BENCHMARK(BM_GetFrontTimeNoFinishItem)->Unit(benchmark::kMillisecond);

void BM_proTransferZeroSegment(benchmark::State& state) {
    Shared();
    for (auto _ : state) {
        g_ZelmInfo[0].lLastZeroTransfer = 0;
        benchmark::DoNotOptimize(proTransferZeroSegment(1));
    }
}
BENCHMARK(BM_proTransferZeroSegment)->Unit(benchmark::kMillisecond);

// One reply line replacing an hour of the index (its own transaction).
void BM_SaveRECSynctoDB(benchmark::State& state) {
    Shared();
    g_ZelmRecSyncArray.assign(1, RecSyncItem{});
    auto& entry = g_ZelmRecSyncArray[0];
    entry.lZelmNum = 1;
    int hour = 0;
    for (auto _ : state) {
        entry.lBeginTime = kYearBegin + (hour % kHours) * 3600;
        entry.lEndTime = entry.lBeginTime + 3600;
        benchmark::DoNotOptimize(SaveRECSynctoDB(0, 5, bench::MapOfHour(5, hour)));
        ++hour;
    }
}
BENCHMARK(BM_SaveRECSynctoDB)->Unit(benchmark::kMillisecond);

// Retention moving on by one day per run: 63 channels' oldest day of
// finished rows and event-log rows.
void BM_DelZelm_AllDateByTime(benchmark::State& state) {
    Shared();
    SharedConnection().ExecuteScript(
        "CREATE TABLE IF NOT EXISTS EventLog (Event_Mode TEXT, Zelm SMALLINT, CH SMALLINT, TimeStamp "
        "INTEGER)");
    auto& recorder = g_ZelmInfo[0];
    int day = 0;
    for (auto _ : state) {
        ++day;
        for (int ch = 0; ch < kChannels - 1; ++ch)
            recorder.lFirstRecTime[static_cast<size_t>(ch)] = kYearBegin + day * 86400 + 1234;
        DelZelm_AllDateByTime("1");
    }
}
BENCHMARK(BM_DelZelm_AllDateByTime)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
