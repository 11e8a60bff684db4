// The playback window's Search of four channels of a recorder over a month
// whose recording index holds a row per channel and hour (31 days x 24 hours
// x 4 channels), the window offscreen (its calendar redrawn, the day marks
// set, the event counts per day), the recorder answering at once and the
// streaming control only logging, beside the bare store queries the Search
// stands on: the recorded-day query of each day (GetRECfromDB) and the event
// count of each day (GetEventinTime).
//
//   BM_PlaybackSearch: per iteration one Search (its UI-thread time) and one
//     pass of the bare queries; ratio_to_bare is the median of the pairs'
//     ratio, search_ms and bare_ms their medians.
#include "bench/client/ClientBench.h"
#include "bench/client/PlaybackBench.h"
#include "bench/common/HourMaps.h"
#include "client/playback/Form_PlayBack.h"
#include "client/viewer/ViewerGlobals.h"
#include "common/command/SessionTable.h"
#include "common/config/Module_DB_Access.h"
#include "common/config/Module_DB_Access_EventQuery.h"
#include "common/config/Module_DB_Access_RecIndex.h"
#include "common/config/Module_DB_Access_ScreenLayout.h"
#include "common/config/Module_DB_Access_Users.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/Module_GetMonitorInfo.h"
#include "common/runtime/RecSyncArray.h"
#include "common/runtime/modTimeZone.h"
#include "streaming/FakeDravik.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using clientbench::Clock;

constexpr int kPbChannels = 4;
constexpr int kPbDays = 31;
constexpr int32_t kPbMonthBegin = 1262304000;  // 2010-01-01 00:00:00 UTC, the workstation on UTC

struct PbFixture {
    int app = (clientbench::App(), 0);
    bench::BenchInstallation installation;
    playback::PlaybackState state;
    dravik::FakeDravik dravik;
    clientbench::InstantPlaybackRequests requests;
    std::unique_ptr<Form_PlayBack> window;

    PbFixture() {
        modTimeZone::SetRuleSource([] { return std::string("UTC0"); });
        g_MonitorInfo = {MonitorInfoItem{0, 0, 768, 1024}};
        g_MonitorCount = 1;
        g_ScreenPlayBack = 1;
        g_UserGroup.assign(7, UserGroupItem{});
        g_LoginUser = "alice";
        ZelmInfo& z = g_ZelmInfo[0];
        z = {};
        z.iZelm_Num = z.iZelmId = 1;
        z.sZelm_Name = "Yard";
        z.sZelm_IP = "127.0.0.3";
        z.sZelm_DeviceType = "CaddowVorn";
        z.iZelm_Maxchannel = kPbChannels;
        g_ZelmAlive[0] = -1;
        Module_DB_Access::SharedConnection().ExecuteScript("BEGIN");
        RecSyncItem entry;
        entry.lZelmNum = 1;
        for (int c = 0; c < kPbChannels; ++c) {
            z.iSub_Channel[size_t(c)] = int16_t(c + 1);
            z.iSub_ChannelID[size_t(c)] = int16_t(c + 1);
            z.sSub_CH_Name[size_t(c)] = "CH" + std::to_string(c + 1);
            z.lFirstRecTime[size_t(c)] = kPbMonthBegin;
            z.lLastRecTime[size_t(c)] = kPbMonthBegin + kPbDays * 86400;
            for (int hour = 0; hour < kPbDays * 24; ++hour) {
                entry.lBeginTime = kPbMonthBegin + hour * 3600;
                entry.lEndTime = entry.lBeginTime + 3600;
                Module_DB_Access::SaveRecIndexToDB(entry, int16_t(c + 1), bench::MapOfHour(c + 1, hour));
            }
        }
        Module_DB_Access::SharedConnection().ExecuteScript("COMMIT");
        playback::PlayBackLogic::Seams seams;
        seams.requests = &requests;
        seams.log = [](const std::string&, const std::string&) {};
        seams.saveSystemLog = [](int32_t, const std::string&, const std::string&) {};
        seams.today = [] { return std::array<int, 2>{2010, 1}; };
        dravik.SetResult(1, 1);  // ConnectVideo accepts
        window = std::make_unique<Form_PlayBack>(state, dravik, std::move(seams));
        window->Form_Load();
        window->show();
        state.iYear = 2010;
        state.iMonth = 1;
        state.iDaysInMonth = kPbDays;
        state.iSelZelm = 0;
    }
    ~PbFixture() {
        window->Form_Unload();
        window.reset();
        modTimeZone::SetRuleSource({});
    }
};

double PbMs(Clock::time_point a, Clock::time_point b) {
    return clientbench::Seconds(a, b) * 1e3;
}

double PbMedian(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void BM_PlaybackSearch(benchmark::State& state) {
    PbFixture f;
    std::vector<double> search, bare, ratios;
    int64_t marked = 0;
    for (auto _ : state) {
        f.state.colPlayCH = {1, 2, 3, 4};
        f.state.bCHChanged = true;
        f.dravik.ClearCalls();
        const auto a = Clock::now();
        f.window->Cmd_PBSearch_Click();
        const auto b = Clock::now();
        marked = std::count(f.state.sMonthRecMap.begin(), f.state.sMonthRecMap.end(), '1');
        const auto c = Clock::now();
        for (int d = 0; d < kPbDays; ++d) {
            const int32_t from = kPbMonthBegin + d * 86400, to = from + 86399;
            benchmark::DoNotOptimize(Module_DB_Access::GetRECfromDB(0, 1, "1,2,3,4", from, to));
            benchmark::DoNotOptimize(Module_DB_Access::GetEventinTime(1, "1,2,3,4", from, to));
        }
        const auto e = Clock::now();
        search.push_back(PbMs(a, b));
        bare.push_back(PbMs(c, e));
        ratios.push_back(search.back() / bare.back());
        state.SetIterationTime(clientbench::Seconds(a, b));
    }
    state.counters["search_ms"] = PbMedian(search);
    state.counters["bare_ms"] = PbMedian(bare);
    state.counters["ratio_to_bare"] = PbMedian(ratios);
    state.counters["days_marked"] = double(marked);
}
BENCHMARK(BM_PlaybackSearch)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
