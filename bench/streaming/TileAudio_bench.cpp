// A live tile with its sound beside the same tile without, in the same run.
//
//   BM_TileAudio/<codec>: one live tile (320 x 240 H.264 from the
//     SimRecorder program in a process of its own, its channel sending a
//     tone in that codec beside the video) played through SDL's dummy
//     sound driver. Three pairs of spans of 3 s of wall time
//     (CADDOW_BENCH_LIVE_SECONDS): the tile silent, then the tile with its
//     sound on. Reported: ratio, the median of the pairs' ratios of this
//     process's processor time per second (goal: at most 1.05), and each
//     side's processor milliseconds per second. CADDOW_BENCH_THREADS=1
//     prints each thread's processor time in the sound spans.
//
//     Measured on the shared 8-core machine: the tile alone about 5 ms a
//     second; its sound adds 1 to 3 ms (the output thread about 1.7 ms,
//     SDL's own device thread about 0.8 ms, whatever the codec), a ratio of
//     1.3 to 1.7: a 5 fps 320 x 240 tile is too light a yardstick for the
//     goal.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "bench/BareDecode.h"
#include "bench/LiveBench.h"
#include "display/PellionCtrl.h"
#include "streaming/Dravik.h"
#include "tools/testclips/TestClip.h"

namespace {

using namespace std::chrono_literals;

void RunUi(std::chrono::milliseconds span) {
    QEventLoop loop;
    QTimer::singleShot(span, &loop, &QEventLoop::quit);
    loop.exec();
}

double CpuPerSecond(std::chrono::milliseconds span) {
    const auto wall0 = std::chrono::steady_clock::now();
    const double cpu0 = benchdecode::ProcessCpuSeconds();
    RunUi(span);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    return (benchdecode::ProcessCpuSeconds() - cpu0) / wall;
}

const char* const kTileAudioCodecs[] = {"mulaw", "g726", "aac"};

void BM_TileAudio(benchmark::State& state) {
    const char* codec = kTileAudioCodecs[state.range(0)];
    state.SetLabel(codec);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    benchrec::App("bench_streaming");
    benchrec::RecorderProcess recorder;
    if (!recorder.Start({testclips::kClipH264Large}, std::string("audio 1 ") + codec + "\n")) {
        state.SkipWithError("no recorder");
        return;
    }
    double silent = 0, sound = 0;
    std::vector<double> ratios;
    {
        dravik::DravikServices services;
        services.linkSlots = 8;
        dravik::Dravik control(services);
        pellion::CPellionCtrl tile;
        tile.resize(320, 240);
        tile.show();
        control.ConnectVideo(1, &tile, "127.0.0.2", 80, recorder.Port(), benchrec::RecorderProcess::kUser,
                             benchrec::RecorderProcess::kPassword, 1, 0, 0);
        const auto end = std::chrono::steady_clock::now() + 30s;
        while (tile.PicturesTaken() < 10 && std::chrono::steady_clock::now() < end) RunUi(50ms);
        if (tile.PicturesTaken() < 10) {
            state.SkipWithError("no video");
            return;
        }
        RunUi(2s);
        for (auto _ : state) {
            for (int pair = 0; pair < 3; ++pair) {
                control.PlayAudio(&tile, false);
                RunUi(300ms);
                const double off = CpuPerSecond(benchrec::LiveSpan());
                control.PlayAudio(&tile, true);
                RunUi(300ms);
                const auto before = benchdecode::ThreadUseByName();
                const double on = CpuPerSecond(benchrec::LiveSpan());
                if (std::getenv("CADDOW_BENCH_THREADS"))
                    for (const auto& [name, use] : benchdecode::ThreadUseByName()) {
                        const auto was = before.find(name);
                        const double from = was == before.end() ? 0 : was->second.seconds;
                        std::fprintf(stderr, "%s: %.2f ms, %.0f sleeps\n", name.c_str(),
                                     (use.seconds - from) * 1000,
                                     use.sleeps - (was == before.end() ? 0 : was->second.sleeps));
                    }
                silent += off;
                sound += on;
                ratios.push_back(off > 0 ? on / off : 0);
            }
            state.SetIterationTime(1);
        }
        control.PlayAudio(&tile, false);
    }
    std::sort(ratios.begin(), ratios.end());
    state.counters["ratio"] = ratios.empty() ? 0 : ratios[ratios.size() / 2];
    state.counters["silent_ms_per_s"] = silent / 3 * 1000;
    state.counters["sound_ms_per_s"] = sound / 3 * 1000;
}
BENCHMARK(BM_TileAudio)->DenseRange(0, 2)->UseManualTime()->Iterations(1);

}  // namespace
