// One tick of the recording-index synchronisation (the UI thread's share:
// the settling of unrecorded stretches, both families' visits and their
// store queries, the requests handed to a control that takes them at once)
// with 16 recorders of 64 channels, each holding a week of hour maps and a
// few open stretches, beside the bare store calls that tick makes (the
// settling and the every-visit look for an ended open stretch, per
// recorder). The target is under 5 ms a tick.
#include "bench/common/BenchInstallation.h"
#include "bench/common/HourMaps.h"
#include "client/events/RecIndexSync.h"
#include "client/events/RecorderRequests.h"
#include "common/command/PendingCommands.h"
#include "common/command/SessionTable.h"
#include "common/config/Module_DB_Access.h"
#include "common/config/Module_DB_Access_RecIndex.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/DeviceArray.h"
#include "common/runtime/modTimeZone.h"
#include "platform/rt/Clock.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

namespace {

constexpr int kRecorders = 16;
constexpr int kChannels = 64;
constexpr int kHours = 7 * 24;
constexpr int32_t kWeekBegin = 1262304000;  // 2010-01-01 00:00:00 UTC
constexpr int32_t kNow = kWeekBegin + kHours * 3600 + 600;

// A control that takes every request at once (and never completes it).
struct TakingRequests : RecorderRequests {
    int32_t next = 0;
    int16_t GeneralCGI(int16_t, const std::string&, const std::string&, const std::string&,
                       int32_t) override {
        return -1;
    }
    int16_t TransmitCommand(int16_t, const std::string&, const std::string&) override { return -1; }
    int32_t SetGroupCgi(int16_t, int32_t, const std::vector<std::string>&) override { return next++ % 200; }
    int32_t GetCGITransmitCommand(int16_t, const std::string&) override { return next++ % 200; }
};

struct Fixture {
    bench::BenchInstallation installation;
    rt::ManualClock clock{{kNow, 0}};
    ~Fixture() { rt::SetClock(nullptr); }
    Fixture() {
        modTimeZone::SetRuleSource([] { return std::string("UTC0"); });
        rt::SetClock(&clock);
        const auto start = std::chrono::steady_clock::now();
        Module_DB_Access::SharedConnection().ExecuteScript("BEGIN");
        for (int r = 0; r < kRecorders; ++r) {
            ZelmInfo& z = g_ZelmInfo[static_cast<std::size_t>(r)];
            z.iZelm_Num = static_cast<int16_t>(r + 1);
            z.iZelmId = z.iZelm_Num;
            z.sZelm_IP = "10.0.0." + std::to_string(r + 1);
            z.iZelm_Maxchannel = kChannels;
            z.sZelm_DeviceType = r % 2 ? "Zelm740" : "Zelm";
            z.bRecIndexFound = -1;
            g_ZelmAlive[static_cast<std::size_t>(r)] = -1;
            for (int ch = 0; ch < kChannels; ++ch) {
                z.sSub_CH_IP[static_cast<std::size_t>(ch)] = "10.0.1.1";
                z.lFirstRecTime[static_cast<std::size_t>(ch)] = kWeekBegin;
            }
            RecSyncItem entry;
            entry.lZelmNum = r + 1;
            entry.lReturnTime = kNow - 3600;
            for (int hour = 0; hour < kHours; ++hour) {
                entry.lBeginTime = kWeekBegin + hour * 3600;
                entry.lEndTime = entry.lBeginTime + 3600;
                for (int16_t ch = 1; ch <= kChannels; ++ch)
                    Module_DB_Access::SaveRecIndexToDB(entry, ch, bench::MapOfHour(ch, hour));
            }
            // Open stretches: one ended, one reaching past now.
            for (int16_t ch = 1; ch <= 4; ++ch) {
                entry.lBeginTime = kNow - 600 - 7200;
                entry.lEndTime = kNow - 600 - 3600;
                Module_DB_Access::SaveRecIndexToDB(entry, ch, "1");
                entry.lBeginTime = kNow - 600;
                entry.lEndTime = kNow + 3000;
                Module_DB_Access::SaveRecIndexToDB(entry, ch, "1");
            }
        }
        Module_DB_Access::SharedConnection().ExecuteScript("COMMIT");
        DeviceArray::GetDeviceArrayInfo(g_ZelmInfo);
        std::printf("Stored %d hour rows (%d recorders x %d channels x %d hours) in %.1f s\n",
                    kRecorders * kChannels * kHours, kRecorders, kChannels, kHours,
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    // Every recorder idle again, no request pending, a second later.
    void NextTick() {
        for (DeviceArrayItem& d : g_DeviceArray) d.bSyncBusy = 0;
        g_ZelmRecSyncArray.clear();
        g_VornRecSyncArray.clear();
        clock.Advance(std::chrono::seconds(1));
    }
};

Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

void BM_RecIndexSyncTick(benchmark::State& state) {
    Fixture& f = Shared();
    TakingRequests requests;
    RecIndexSync sync(requests);
    for (auto _ : state) {
        state.PauseTiming();
        f.NextTick();
        state.ResumeTiming();
        benchmark::DoNotOptimize(sync.Timer_SynRec());
    }
}
BENCHMARK(BM_RecIndexSyncTick)->Unit(benchmark::kMillisecond);

// The bare side: the store calls of a tick without the synchronisation's
// choices around them.
void BM_RecIndexSyncTick_BareStoreCalls(benchmark::State& state) {
    Fixture& f = Shared();
    for (auto _ : state) {
        state.PauseTiming();
        f.NextTick();
        state.ResumeTiming();
        for (int16_t r = 0; r < kRecorders; ++r) {
            benchmark::DoNotOptimize(Module_DB_Access::proTransferZeroSegment(static_cast<int16_t>(r + 1)));
            RecSyncItem entry;
            entry.lZelmNum = r + 1;
            benchmark::DoNotOptimize(Module_DB_Access::GetFrontTimeNoFinishItem(entry, 0));
        }
    }
}
BENCHMARK(BM_RecIndexSyncTick_BareStoreCalls)->Unit(benchmark::kMillisecond);

}  // namespace
