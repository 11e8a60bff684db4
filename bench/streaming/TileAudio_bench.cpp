// A live tile with its sound beside the same tile without, in the same run.
//
//   BM_TileAudio/<1080p>/<codec>: one live tile (480 x 270, offscreen) of a
//     camera-sized stream made for the run (D1 or 1080p H.264 Baseline, 25
//     pictures a second, a key frame a second) from the SimRecorder program
//     in a process of its own, its channel sending a tone beside the video
//     (codec 0: G.711 mu-law at 8 kHz in 60 ms units, 1: AAC at 16 kHz in
//     64 ms units), played through SDL's dummy sound driver (which wakes
//     its device thread once a device buffer, as a sound card does).
//     Five pairs of spans of 3 s of wall time (CADDOW_BENCH_LIVE_SECONDS),
//     the tile silent and the tile with its sound on, in turns (silent
//     first in one pair, sound first in the next, so a machine whose load
//     drifts favours neither side). Reported: ratio, the median of the
//     pairs' ratios of this process's processor time per second (goal: at
//     most 1.05); each side's processor milliseconds per second; the sound
//     threads' own share in the sound spans (the output thread
//     "Audio_Play_Main_Thread" and SDL's device thread) with their
//     wake-ups per second; threads_ratio, 1 plus the sound threads' time
//     over the silent side's (the other threads do the same work on both
//     sides, so this is the ratio without the shared machine's noise,
//     which moves the measured one by a few hundredths either way). CADDOW_BENCH_THREADS=1 prints every
//     thread's processor time and wake-ups per second on both sides.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "bench/BareDecode.h"
#include "bench/LiveBench.h"
#include "display/PellionCtrl.h"
#include "streaming/Dravik.h"

namespace {

using namespace std::chrono_literals;

struct TileAudioSpan {
    double cpuPerSecond = 0;
    std::map<std::string, benchdecode::ThreadUse> threads;  // what each thread used in it
    double wall = 0;
};

TileAudioSpan TileAudioMeasure(std::chrono::milliseconds span) {
    const auto before = benchdecode::ThreadUseByName();
    const auto wall0 = std::chrono::steady_clock::now();
    const double cpu0 = benchdecode::ProcessCpuSeconds();
    benchrec::RunEvents(span);
    TileAudioSpan out;
    out.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    out.cpuPerSecond = (benchdecode::ProcessCpuSeconds() - cpu0) / out.wall;
    for (auto [name, use] : benchdecode::ThreadUseByName()) {
        if (const auto was = before.find(name); was != before.end()) {
            use.seconds -= was->second.seconds;
            use.sleeps -= was->second.sleeps;
        }
        out.threads[name] = use;
    }
    return out;
}

double TileAudioMedian(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

const char* const kTileAudioCodecs[] = {"mulaw", "aac"};

void BM_TileAudio(benchmark::State& state) {
    const bool fullHd = state.range(0) != 0;
    const char* codec = kTileAudioCodecs[state.range(1)];
    state.SetLabel(std::string(fullHd ? "1080p " : "D1 ") + codec);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    benchrec::App("bench_streaming");
    const std::string clip = benchrec::H264CameraClip(fullHd, false);
    if (clip.empty()) {
        state.SkipWithError("the clip could not be made");
        return;
    }
    benchrec::RecorderProcess recorder;
    if (!recorder.Start({clip}, std::string("audio 1 ") + codec + "\n")) {
        state.SkipWithError("no recorder");
        return;
    }
    constexpr int kPairs = 5;
    std::vector<double> ratios, threadRatios, silent, sound, outputMs, outputWakes, deviceMs, deviceWakes;
    std::map<std::string, benchdecode::ThreadUse> byThread[2];  // silent, sound
    double spanSeconds[2] = {0, 0};
    {
        dravik::DravikServices services;
        services.linkSlots = 8;
        dravik::Dravik control(services);
        pellion::CPellionCtrl tile;
        tile.resize(480, 270);
        tile.show();
        control.ConnectVideo(1, &tile, "127.0.0.2", 80, recorder.Port(), benchrec::RecorderProcess::kUser,
                             benchrec::RecorderProcess::kPassword, 1, 0, 0);
        const auto end = std::chrono::steady_clock::now() + 30s;
        while (tile.PicturesTaken() < 25 && std::chrono::steady_clock::now() < end) benchrec::RunEvents(50ms);
        if (tile.PicturesTaken() < 25) {
            state.SkipWithError("no video");
            return;
        }
        benchrec::RunEvents(2s);
        for (auto _ : state) {
            for (int pair = 0; pair < kPairs; ++pair) {
                double off = 0, on = 0;
                for (int side = 0; side < 2; ++side) {
                    const bool withSound = (side == 0) == (pair % 2 == 1);
                    control.PlayAudio(&tile, withSound);
                    benchrec::RunEvents(500ms);  // the device starts, or its thread ends
                    const TileAudioSpan s = TileAudioMeasure(benchrec::LiveSpan());
                    spanSeconds[withSound] += s.wall;
                    for (const auto& [name, u] : s.threads) {
                        byThread[withSound][name].seconds += u.seconds;
                        byThread[withSound][name].sleeps += u.sleeps;
                    }
                    if (!withSound) {
                        off = s.cpuPerSecond;
                        continue;
                    }
                    on = s.cpuPerSecond;
                    const auto use = [&](const char* prefix, bool wakes) {
                        double v = 0;
                        for (const auto& [name, u] : s.threads)
                            if (name.rfind(prefix, 0) == 0) v += wakes ? u.sleeps : u.seconds * 1000;
                        return v / s.wall;
                    };
                    outputMs.push_back(use("Audio_Play", false));
                    outputWakes.push_back(use("Audio_Play", true));
                    deviceMs.push_back(use("SDLAudio", false));
                    deviceWakes.push_back(use("SDLAudio", true));
                }
                if (off > 0) threadRatios.push_back(1 + (outputMs.back() + deviceMs.back()) / (off * 1000));
                silent.push_back(off * 1000);
                sound.push_back(on * 1000);
                ratios.push_back(off > 0 ? on / off : 0);
            }
            state.SetIterationTime(1);
        }
        control.PlayAudio(&tile, false);
    }
    state.counters["ratio"] = TileAudioMedian(ratios);
    state.counters["threads_ratio"] = TileAudioMedian(threadRatios);
    state.counters["silent_ms_per_s"] = TileAudioMedian(silent);
    state.counters["sound_ms_per_s"] = TileAudioMedian(sound);
    state.counters["output_ms_per_s"] = TileAudioMedian(outputMs);
    state.counters["output_wakes_per_s"] = TileAudioMedian(outputWakes);
    state.counters["device_ms_per_s"] = TileAudioMedian(deviceMs);
    state.counters["device_wakes_per_s"] = TileAudioMedian(deviceWakes);
    if (std::getenv("CADDOW_BENCH_THREADS") && spanSeconds[0] > 0 && spanSeconds[1] > 0) {
        std::fprintf(stderr, "  %-16s %24s %24s\n", "thread", "silent: ms/s, wakes/s",
                     "sound: ms/s, wakes/s");
        for (const auto& [name, use] : byThread[1]) {
            const benchdecode::ThreadUse off = byThread[0][name];
            std::fprintf(stderr, "  %-16s %12.2f %11.1f %12.2f %11.1f\n", name.c_str(),
                         off.seconds * 1000 / spanSeconds[0], off.sleeps / spanSeconds[0],
                         use.seconds * 1000 / spanSeconds[1], use.sleeps / spanSeconds[1]);
        }
    }
}
BENCHMARK(BM_TileAudio)->ArgsProduct({{0, 1}, {0, 1}})->UseManualTime()->Iterations(1);

}  // namespace
