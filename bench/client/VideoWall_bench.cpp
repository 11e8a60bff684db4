// The main client's video wall windows (WallWindows: frameless windows of
// nine display tiles, their 10 ms connect timers) showing the simulated
// recorder's channels, beside the bare work they stand for, by the method
// of BM_CameraTiles (bench/client/ScreenBench.h):
//
//   BM_VideoWall/screens:<N>: N virtual screens of 1920 x 1080 (2, 3 or 5),
//     a wall on each but the first: N - 1 walls in split 9, their 9 panes of
//     640 x 360 each showing its own channel of one recorder in its own
//     process on 127.0.0.2, streaming the D1 H.264 Main clip made for the
//     run by MakeTestClips (704 x 576, 25 pictures a second). The panes'
//     channels come from the walls' records as "Keep exit layout" keeps
//     them. time_to_video_ms: from the opening of the walls until every
//     pane has shown a picture; then the rounds of ScreenBench.h (goals:
//     ratio_to_tight at most 1.25, shown_of_offered at least 0.995).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/client/ScreenBench.h"
#include "client/startup/StartupGlobals.h"
#include "client/wall/Form_VideoWall.h"
#include "client/wall/WallWindows.h"
#include "common/config/Module_DB_Access_FullScreen.h"
#include "common/config/Module_DB_Access_ScreenLayout.h"
#include "display/PellionCtrl.h"

namespace {

constexpr const char* kWallChildVariable = "CADDOW_VIDEOWALL_BENCH_CHILD";

// A wall on every screen but the first, pane i of wall w showing channel
// 9w + i + 1.
void MeasureWalls(benchmark::State& state, int screens) {
    const int walls = screens - 1;
    std::unique_ptr<wall::WallWindows> windows;
    const auto open = [&](dravik::Dravik& control) {
        g_ScreenVideoWall.clear();
        g_VideoWallInfo.clear();
        for (int w = 0; w < walls; ++w) {
            g_ScreenVideoWall.push_back(int16_t(w + 2));
            VideoWallInfo rec = Module_DB_Access::DefaultVideoWall(int16_t(w));
            rec.iDS_FixDisplayMode = 2;
            for (int i = 0; i < wall::kPanes; ++i) rec.Channel[size_t(i)] = w * wall::kPanes + i;
            g_VideoWallInfo.push_back(rec);
        }
        g_VideoWallTileState.assign(size_t(walls), WallTileInfo{});
        StartupGlobals::SizeWindowState(int16_t(screens));
        windows =
            std::make_unique<wall::WallWindows>([&control] { return &control; }, wall::WallWindows::Hooks{});
        std::vector<pellion::CPellionCtrl*> tiles;
        for (int w = 0; w < walls; ++w) {
            if (!windows->Open(w)) return std::vector<pellion::CPellionCtrl*>{};
            for (int i = 0; i < wall::kPanes; ++i) tiles.push_back(windows->Window(w)->Video(i));
        }
        return tiles;
    };
    screenbench::MeasureRow(state, screens, walls * wall::kPanes, open, [&] { windows.reset(); });
}

void BM_VideoWall(benchmark::State& state) {
    const int screens = int(state.range(0));
    if (std::getenv(kWallChildVariable)) {
        MeasureWalls(state, screens);
        return;
    }
    const std::string name = "BM_VideoWall/screens:" + std::to_string(screens) + "/iterations:1/manual_time";
    screenbench::ParentRow(state, name, screens, kWallChildVariable);
}

}  // namespace

BENCHMARK(BM_VideoWall)->ArgNames({"screens"})->Arg(2)->Arg(3)->Arg(5)->UseManualTime()->Iterations(1);
