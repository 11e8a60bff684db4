// The main client's full-screen windows (FullScreenWindows: frameless
// windows of display tiles, their 10 ms connect timers) showing the
// simulated recorder's channels, beside the bare work they stand for, by
// the method of BM_CameraTiles (bench/client/ScreenBench.h):
//
//   BM_FullScreen/windows:<N>/panes:<P>: N windows (1, 2 or 3) on three
//     virtual screens of 1920 x 1080, each in split P (16, or 64 for one
//     window), every pane its own channel of one recorder in its own
//     process on 127.0.0.2, streaming the D1 H.264 Main clip made for the
//     run by MakeTestClips (704 x 576, 25 pictures a second, a key frame a
//     second). time_to_video_ms: from the opening of the windows until
//     every pane has shown a picture; then the rounds of ScreenBench.h
//     (goals: ratio_to_tight at most 1.25, shown_of_offered at least 0.995).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/client/ScreenBench.h"
#include "client/fullscreen/Form_FullScreen.h"
#include "client/fullscreen/FullScreenWindows.h"
#include "client/startup/StartupGlobals.h"
#include "common/config/Module_DB_Access_FullScreen.h"
#include "common/config/Module_DB_Access_ScreenLayout.h"
#include "display/PellionCtrl.h"

namespace {

constexpr const char* kChildVariable = "CADDOW_FULLSCREEN_BENCH_CHILD";
constexpr int kScreens = 3;

// `windowCount` full-screen windows of `panes` panes on the first
// screens, pane i of window w showing channel w * panes + i + 1.
void Measure(benchmark::State& state, int windowCount, int panes) {
    std::unique_ptr<fullscreen::FullScreenWindows> windows;
    const auto open = [&](dravik::Dravik& control) {
        g_ScreenFullScreen = {1, 2, 3};
        g_FullScreenTileState.assign(kScreens, FullScreenTileState{});
        g_FullScreenInfo.assign(kScreens, Module_DB_Access::DefaultFullScreen());
        StartupGlobals::SizeWindowState(kScreens);
        for (int w = 0; w < windowCount; ++w) {
            FullScreenInfo& cells = g_FullScreenInfo[size_t(w)];
            cells.iSplit = int16_t(panes);
            for (int i = 0; i < panes; ++i) cells.Channel[size_t(i)] = w * panes + i;
        }
        windows = std::make_unique<fullscreen::FullScreenWindows>([&control] { return &control; },
                                                                  fullscreen::FullScreenWindows::Hooks{});
        std::vector<pellion::CPellionCtrl*> tiles;
        for (int w = 0; w < windowCount; ++w) {
            if (!windows->Open(w)) return std::vector<pellion::CPellionCtrl*>{};
            for (int i = 0; i < panes; ++i) tiles.push_back(windows->Window(w)->Video(i));
        }
        return tiles;
    };
    screenbench::MeasureRow(state, kScreens, windowCount * panes, open, [&] { windows.reset(); });
}

void BM_FullScreen(benchmark::State& state) {
    const int windowCount = int(state.range(0)), panes = int(state.range(1));
    if (std::getenv(kChildVariable)) {
        Measure(state, windowCount, panes);
        return;
    }
    const std::string name = "BM_FullScreen/windows:" + std::to_string(windowCount) +
                             "/panes:" + std::to_string(panes) + "/iterations:1/manual_time";
    screenbench::ParentRow(state, name, kScreens, kChildVariable);
}

}  // namespace

BENCHMARK(BM_FullScreen)
    ->ArgNames({"windows", "panes"})
    ->Args({1, 16})
    ->Args({2, 16})
    ->Args({3, 16})
    ->Args({1, 64})
    ->UseManualTime()
    ->Iterations(1);
