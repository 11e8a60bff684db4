// The playback window's four panes playing D1 recordings of one recorder
// through the streaming control, beside the bare work they stand for, by
// the paired method of bench/client/LiveGrid_bench.cpp. The window is
// loaded offscreen at 1024 x 768 and its Search connects the four panes to
// a playback group (the recorder answering the window's commands at once);
// the simulated recorder, in its own process on 127.0.0.2, plays the group
// from the first recording at the row's speed.
//
// The clip is made for the run by MakeTestClips (H.264 Main, D1, 25
// pictures a second, a key frame a second, 2 s looped).
//
//   BM_PlaybackPanes/<speed>: 1 (normal play) or 8 (FF x 8: the recorder
//     sends every picture, their times 8 apart). Three pairs of 3 s spans
//     (CADDOW_BENCH_LIVE_SECONDS), each the paced bare work
//     (benchdecode::PacedBare: four streams decoded and scaled once to the
//     size a pane draws the clip, the recorder paused meanwhile) and then
//     the panes: ratio_to_paced is the median of the pairs' processor time
//     per picture handed to a pane over the paced work's per picture;
//     play_seconds_per_second, how far the panes' playback time moved in a
//     second of the last span.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/BareDecode.h"
#include "bench/LiveBench.h"
#include "bench/client/PlaybackBench.h"
#include "client/playback/Form_PlayBack.h"
#include "client/viewer/ViewerGlobals.h"
#include "common/command/SessionTable.h"
#include "common/config/Module_DB_Access_ScreenLayout.h"
#include "common/config/Module_DB_Access_Users.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/Module_GetMonitorInfo.h"
#include "display/PellionCtrl.h"
#include "streaming/Dravik.h"
#include "streaming/FramePump.h"
#include "tools/testclips/TestClip.h"

using namespace std::chrono_literals;

namespace {

using PpClock = std::chrono::steady_clock;

constexpr int kPpPanes = 4;
constexpr uint32_t kPpGroup = 1;
constexpr int64_t kPpRecordingBegin = 1765000000;

struct PanesRun {
    benchrec::RecorderProcess recorder;
    std::unique_ptr<dravik::Dravik> control;
    playback::PlaybackState state;
    clientbench::InstantPlaybackRequests requests;
    std::unique_ptr<Form_PlayBack> window;

    bool Start(const std::string& clip, int speed) {
        benchrec::App("bench_client");
        std::string extra;
        for (int c = 1; c <= kPpPanes; ++c)
            extra += "recording " + std::to_string(c) + " " + std::to_string(kPpRecordingBegin) + " " +
                     std::to_string(kPpRecordingBegin + 86400) + "\n";
        extra += "playback_group " + std::to_string(kPpGroup) + " " + std::to_string(speed) + "\n";
        if (clip.empty() || !recorder.Start(std::vector<std::string>(kPpPanes, clip), extra)) return false;
        ZelmInfo& z = g_ZelmInfo[0];
        z = ZelmInfo{};
        z.iZelm_Num = z.iZelmId = 1;
        z.sZelm_Name = "bench";
        z.sZelm_IP = "127.0.0.2";
        z.iZelm_HttpPort = 80;
        z.iZelm_VideoPort = recorder.Port();
        z.sZelm_UserName = benchrec::RecorderProcess::kUser;
        z.sZelm_Password = benchrec::RecorderProcess::kPassword;
        z.sZelm_DeviceType = "CaddowVorn";
        z.iZelm_Maxchannel = kPpPanes;
        for (int c = 0; c < kPpPanes; ++c) {
            z.iSub_Channel[size_t(c)] = z.iSub_ChannelID[size_t(c)] = int16_t(c + 1);
            z.sSub_CH_Name[size_t(c)] = "Camera " + std::to_string(c + 1);
        }
        g_ZelmAlive[0] = -1;
        g_UserGroup.assign(7, UserGroupItem{});
        g_LoginUser = "bench";
        // The skin pictures and the logs beside the programs, never in the
        // folder the run started in.
        g_AppPath = std::filesystem::path(benchrec::BuildProgram("SimRecorder", "CADDOW_SIMRECORDER"))
                        .parent_path()
                        .string();
        g_MonitorInfo = {MonitorInfoItem{0, 0, 768, 1024}};
        g_MonitorCount = 1;
        g_ScreenPlayBack = 1;
        dravik::DravikServices services;
        services.linkSlots = 16;
        control = std::make_unique<dravik::Dravik>(services);
        playback::PlayBackLogic::Seams seams;
        requests.group = int32_t(kPpGroup);
        seams.requests = &requests;
        seams.log = [](const std::string&, const std::string&) {};
        seams.saveSystemLog = [](int32_t, const std::string&, const std::string&) {};
        window = std::make_unique<Form_PlayBack>(state, *control, std::move(seams));
        window->Form_Load();
        window->show();
        state.colPlayCH = {1, 2, 3, 4};
        state.iSelZelm = 0;
        window->Cmd_PBSearch_Click();
        const auto end = PpClock::now() + 60s;
        while (PpClock::now() < end) {
            benchrec::RunEvents(50ms);
            int showing = 0;
            for (int i = 0; i < kPpPanes; ++i) showing += window->Video(i)->PicturesTaken() > 0;
            if (showing == kPpPanes) {
                benchrec::RunEvents(3s);
                return true;
            }
        }
        return false;
    }

    dravik::PictureSize Shown(const testclips::Clip& clip) const {
        const auto drawn = window->Video(0)->PictureRect(clip.width, clip.height);
        return drawn ? dravik::PictureSize{drawn->width, drawn->height}
                     : dravik::PictureSize{clip.width, clip.height};
    }

    ~PanesRun() {
        if (window) window->Form_Unload();
        window.reset();
        control.reset();
    }
};

void BM_PlaybackPanes(benchmark::State& state) {
    const int speed = int(state.range(0));
    const std::string path = benchrec::RunClip(
        "d1-main", "--size d1 --profile main --fps 25 --frames 50 --key 25 --preset veryfast");
    const auto clip = testclips::ReadClip(path);
    if (!clip) {
        state.SkipWithError("the clip could not be made");
        return;
    }
    PanesRun run;
    if (!run.Start(path, speed)) {
        state.SkipWithError("the panes did not all show video");
        return;
    }
    const dravik::PictureSize shown = run.Shown(*clip);
    const auto span = std::min<std::chrono::milliseconds>(benchrec::LiveSpan(), 3s);
    const int threads = std::max(4, int(std::thread::hardware_concurrency()));
    std::vector<double> ratios;
    double cpu = 0, pacedCpu = 0, playSeconds = 0;
    uint64_t pictures = 0;
    int64_t pacedPictures = 0;
    for (auto _ : state) {
        const auto wallStart = PpClock::now();
        for (int pair = 0; pair < 3; ++pair) {
            run.recorder.Pause();
            benchrec::RunEvents(300ms);
            const benchdecode::PacedResult p =
                benchdecode::PacedBare(*clip, kPpPanes, threads, shown.width, shown.height, span);
            run.recorder.Resume();
            benchrec::RunEvents(2500ms);
            const uint64_t before = run.control->PicturesDelivered();
            const int played = run.control->PlaybackTime(run.window->Video(0));
            const double start = benchdecode::ProcessCpuSeconds();
            const auto at = PpClock::now();
            benchrec::RunEvents(benchrec::LiveSpan());
            const double used = benchdecode::ProcessCpuSeconds() - start;
            const uint64_t delivered = run.control->PicturesDelivered() - before;
            playSeconds = double(run.control->PlaybackTime(run.window->Video(0)) - played) /
                          std::chrono::duration<double>(PpClock::now() - at).count();
            cpu += used;
            pictures += delivered;
            pacedCpu += p.cpuSeconds;
            pacedPictures += p.pictures;
            if (delivered > 0 && p.pictures > 0)
                ratios.push_back(used / double(delivered) / (p.cpuSeconds / double(p.pictures)));
        }
        state.SetIterationTime(std::chrono::duration<double>(PpClock::now() - wallStart).count());
    }
    if (ratios.empty()) return;
    std::sort(ratios.begin(), ratios.end());
    state.counters["ratio_to_paced"] = ratios[ratios.size() / 2];
    state.counters["ratio_to_paced_low"] = ratios.front();
    state.counters["ratio_to_paced_high"] = ratios.back();
    state.counters["cpu_us_per_picture"] = cpu / double(pictures) * 1e6;
    state.counters["paced_us_per_picture"] = pacedCpu / double(pacedPictures) * 1e6;
    state.counters["pictures"] = double(pictures);
    state.counters["play_seconds_per_second"] = playSeconds;
    state.counters["pane_width"] = shown.width;
    state.counters["pane_height"] = shown.height;
}

}  // namespace

BENCHMARK(BM_PlaybackPanes)->Arg(1)->Arg(8)->UseManualTime()->Iterations(1);
