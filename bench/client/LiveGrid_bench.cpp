// The main viewer's live grid with its tiles (titles, state marks, tool
// icons, the 10 ms connect timer) showing the simulated recorder's
// channels, beside the bare work it stands for, by the paired method of
// bench/streaming/LiveTiles_bench.cpp. The main viewer is loaded offscreen
// over a first monitor of 1920 x 1080 (its skin laid out, its side panel and
// event box beside the grid), as the program shows it.
//
// The clips are made for the run by MakeTestClips (H.264, 25 pictures a
// second, a key frame a second, 2 s looped, x264 preset "veryfast"): 1080p
// and D1, Main and Baseline profiles.
//
//   BM_GridTiles/<tiles>/<size>/<profile>: 16 tiles of 1080p or 64 of D1
//     (size 0 D1, 1 1080p; profile 0 Baseline, 1 Main), each its own channel
//     of one recorder in its own process on 127.0.0.2, once every tile shows
//     video. Three pairs of 3 s spans (CADDOW_BENCH_LIVE_SECONDS), each the
//     paced bare work (benchdecode::PacedBare at the size each tile draws
//     the clip, the recorder paused meanwhile) and then the live grid:
//     ratio_to_paced is the median of the pairs' processor time per
//     picture handed to a tile over the paced work's per picture (goal:
//     at most 1.15). Then one 5 s span watched picture by picture:
//     shown_of_offered, the pictures painted over those the recorder
//     offered (tiles x 25 a second); late_over_80ms, the pictures shown
//     more than 80 ms after they were due counting from the tile's
//     previous picture (a gap over 40 + 80 ms); and the connect timer's
//     intervals: their mean, standard deviation, 99th percentile and
//     largest.
//   BM_GridMemory/<split change>: 16 tiles of D1 Main for
//     CADDOW_BENCH_MEMORY_SECONDS (default 60; 600 for the ten-minute run);
//     resident memory every 10 s (printed), and its growth after the first
//     minute; with a split change every 10 s (16, 9, 16, ...) the second
//     row also stops and reconnects the tiles each time.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/BareDecode.h"
#include "bench/LiveBench.h"
#include "bench/client/ClientBench.h"
#include "client/grid/FrameVideoMain.h"
#include "client/grid/LiveTiles.h"
#include "client/viewer/Form_MainViewer.h"
#include "client/viewer/ServiceShell.h"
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

using benchrec::LiveSpan;
using benchrec::ResidentKb;

void App() {
    benchrec::App("bench_client");
}

using benchdecode::ProcessCpuSeconds;
using Clock = std::chrono::steady_clock;

constexpr int kFps = 25;

int DecodeThreads() {
    return std::max(4, int(std::thread::hardware_concurrency()));
}

// The clip of a size and profile, made once per run.
std::string RunClip(bool fullHd, bool main) {
    const std::string size = fullHd ? "1080p" : "d1", profile = main ? "main" : "baseline";
    return benchrec::RunClip(size + "-" + profile, "--size " + size + " --profile " + profile +
                                                       " --fps 25 --frames 50 --key 25 --preset veryfast");
}

// A recorder with `count` channels of one clip, the streaming control and
// the main viewer showing `count` tiles.
struct GridRun {
    benchrec::RecorderProcess recorder;
    std::unique_ptr<dravik::Dravik> control;
    ServiceShell shell;
    std::unique_ptr<mainviewer::MainViewerModel> model;
    std::unique_ptr<Form_MainViewer> viewer;
    livegrid::LiveGrid* grid = nullptr;
    FrameVideoMain* widget = nullptr;
    int showing = 0;

    bool Start(const std::string& clip, int count) {
        App();
        if (clip.empty() || !recorder.Start(std::vector<std::string>(size_t(count), clip))) return false;
        ZelmInfo& z = clientbench::RecorderSlot(recorder, count);
        for (int c = 0; c < count; ++c) {
            z.sSub_CH_Name[size_t(c)] = "Camera " + std::to_string(c + 1);
            z.iSub_CH_Audio[size_t(c)] = 1;
            z.bSub_CH_MD_Enable[size_t(c)] = -1;
        }
        g_UserGroup.assign(1, UserGroupItem{});
        g_UserGroup[0].bAudiokEn = g_UserGroup[0].bPTZEn = -1;
        dravik::DravikServices services;
        services.linkSlots = 128;
        control = std::make_unique<dravik::Dravik>(services);
        g_MonitorInfo = {MonitorInfoItem{0, 0, 1080, 1920}};
        // The skin pictures beside the programs.
        g_AppPath = std::filesystem::path(benchrec::BuildProgram("SimRecorder", "CADDOW_SIMRECORDER"))
                        .parent_path()
                        .string();
        model = std::make_unique<mainviewer::MainViewerModel>(
            [](const std::string& source, const std::string& text) {
                std::fprintf(stderr, "%s: %s\n", source.c_str(), text.c_str());
            });
        viewer = std::make_unique<Form_MainViewer>(*model, *control, shell);
        viewer->Form_Load();
        viewer->show();
        grid = &model->Grid();
        widget = viewer->VideoMain();
        grid->ChangeSplitMode(0, true, 0, int16_t(count));
        return WaitShowing(count);
    }

    // Every tile of the split shows video, then one pass of the clip more.
    bool WaitShowing(int count) {
        const auto end = Clock::now() + 60s;
        while (Clock::now() < end) {
            benchrec::RunEvents(50ms);
            showing = 0;
            for (int i = 0; i < count; ++i) showing += widget->Video(i)->PicturesTaken() > 0;
            if (showing == count) {
                benchrec::RunEvents(4s);
                return true;
            }
        }
        return false;
    }

    // The size tile 0 draws a picture of the clip at.
    dravik::PictureSize Shown(const testclips::Clip& clip) const {
        const auto drawn = widget->Video(0)->PictureRect(clip.width, clip.height);
        return drawn ? dravik::PictureSize{drawn->width, drawn->height}
                     : dravik::PictureSize{clip.width, clip.height};
    }

    ~GridRun() {
        if (viewer) viewer->Form_Unload();
        viewer.reset();
        model.reset();
        control.reset();
    }
};

// Paints of the tiles and ticks of the connect timer, watched for a span.
class Watch : public QObject {
public:
    Watch(GridRun& run, int count) : m_run(run), m_count(count), m_last(size_t(count)) {
        for (int i = 0; i < count; ++i) {
            m_run.widget->Video(i)->installEventFilter(this);
            m_last[size_t(i)] = {Clock::time_point{}, m_run.widget->Video(i)->PicturesTaken()};
            m_shownBefore += m_run.widget->Video(i)->PicturesShown();
        }
        m_tick = QObject::connect(&m_run.widget->Timer_ChkConnect(), &QTimer::timeout, this, [this] {
            const auto now = Clock::now();
            if (m_lastTick != Clock::time_point{})
                m_intervals.push_back(std::chrono::duration<double, std::milli>(now - m_lastTick).count());
            m_lastTick = now;
        });
    }
    ~Watch() override {
        QObject::disconnect(m_tick);
        for (int i = 0; i < m_count; ++i) m_run.widget->Video(i)->removeEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint) return false;
        for (int i = 0; i < m_count; ++i) {
            auto* tile = m_run.widget->Video(i);
            if (watched != tile) continue;
            auto& [when, taken] = m_last[size_t(i)];
            const long now = tile->PicturesTaken();
            if (now == taken) return false;
            const auto t = Clock::now();
            if (when != Clock::time_point{} && t - when > 1000ms / kFps + 80ms) ++m_late;
            ++m_watched;
            when = t;
            taken = now;
        }
        return false;
    }

    long Shown() const {
        long shown = 0;
        for (int i = 0; i < m_count; ++i) shown += m_run.widget->Video(i)->PicturesShown();
        return shown - m_shownBefore;
    }
    long Late() const { return m_late; }
    long Watched() const { return m_watched; }
    std::vector<double> Intervals() const { return m_intervals; }

private:
    GridRun& m_run;
    int m_count;
    std::vector<std::pair<Clock::time_point, long>> m_last;
    long m_shownBefore = 0;
    long m_late = 0;
    long m_watched = 0;
    QMetaObject::Connection m_tick;
    Clock::time_point m_lastTick;
    std::vector<double> m_intervals;
};

void BM_GridTiles(benchmark::State& state) {
    const int count = int(state.range(0));
    const bool fullHd = state.range(1) != 0, main = state.range(2) != 0;
    const std::string path = RunClip(fullHd, main);
    const auto clip = testclips::ReadClip(path);
    if (!clip) {
        state.SkipWithError("the clip could not be made");
        return;
    }
    GridRun run;
    if (!run.Start(path, count)) {
        const std::string why = "only " + std::to_string(run.showing) + " tiles showed video";
        state.SkipWithError(why.c_str());
        return;
    }
    const dravik::PictureSize shown = run.Shown(*clip);
    const auto pacedSpan = std::min<std::chrono::milliseconds>(LiveSpan(), 3s);
    std::vector<double> ratios;
    double liveCpu = 0, pacedCpu = 0;
    uint64_t livePictures = 0;
    int64_t pacedPictures = 0;
    for (auto _ : state) {
        const auto wallStart = Clock::now();
        for (int pair = 0; pair < 3; ++pair) {
            run.recorder.Pause();
            benchrec::RunEvents(300ms);
            const benchdecode::PacedResult p =
                benchdecode::PacedBare(*clip, count, DecodeThreads(), shown.width, shown.height, pacedSpan);
            run.recorder.Resume();
            benchrec::RunEvents(2500ms);
            const uint64_t before = run.control->PicturesDelivered();
            const double start = ProcessCpuSeconds();
            benchrec::RunEvents(LiveSpan());
            const double cpu = ProcessCpuSeconds() - start;
            const uint64_t pictures = run.control->PicturesDelivered() - before;
            liveCpu += cpu;
            livePictures += pictures;
            pacedCpu += p.cpuSeconds;
            pacedPictures += p.pictures;
            if (pictures > 0 && p.pictures > 0)
                ratios.push_back(cpu / double(pictures) / (p.cpuSeconds / double(p.pictures)));
        }
        // One span watched picture by picture, after the streams settled.
        benchrec::RunEvents(2500ms);
        Watch watch(run, count);
        constexpr auto kWatched = 5s;
        benchrec::RunEvents(kWatched);
        const double offered = double(count) * kFps * std::chrono::duration<double>(kWatched).count();
        state.counters["shown_of_offered"] = double(watch.Shown()) / offered;
        state.counters["late_over_80ms"] = double(watch.Late());
        state.counters["late_share"] = watch.Watched() ? double(watch.Late()) / double(watch.Watched()) : 0;
        std::vector<double> intervals = watch.Intervals();
        if (!intervals.empty()) {
            double sum = 0, squares = 0;
            for (double v : intervals) sum += v;
            const double mean = sum / double(intervals.size());
            for (double v : intervals) squares += (v - mean) * (v - mean);
            std::sort(intervals.begin(), intervals.end());
            state.counters["timer_mean_ms"] = mean;
            state.counters["timer_sd_ms"] = std::sqrt(squares / double(intervals.size()));
            state.counters["timer_p99_ms"] = intervals[intervals.size() * 99 / 100];
            state.counters["timer_max_ms"] = intervals.back();
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - wallStart).count());
    }
    if (ratios.empty()) return;
    std::sort(ratios.begin(), ratios.end());
    state.counters["ratio_to_paced"] = ratios[ratios.size() / 2];
    state.counters["ratio_to_paced_low"] = ratios.front();
    state.counters["ratio_to_paced_high"] = ratios.back();
    state.counters["cpu_us_per_picture"] = liveCpu / double(livePictures) * 1e6;
    state.counters["paced_us_per_picture"] = pacedCpu / double(pacedPictures) * 1e6;
    state.counters["pictures"] = double(livePictures);
    state.counters["tile_width"] = shown.width;
    state.counters["tile_height"] = shown.height;
}

void BM_GridMemory(benchmark::State& state) {
    const bool splitChanges = state.range(0) != 0;
    const char* env = std::getenv("CADDOW_BENCH_MEMORY_SECONDS");
    const int seconds = env ? std::max(70, std::atoi(env)) : 60;
    GridRun run;
    if (!run.Start(RunClip(false, true), 16)) {
        state.SkipWithError("the tiles did not all show video");
        return;
    }
    for (auto _ : state) {
        const auto wallStart = Clock::now();
        long atMinute = 0, peakAfter = 0, last = 0;
        for (int s = 10, k = 0; s <= seconds; s += 10, ++k) {
            if (splitChanges) run.grid->ImageSplit_Click(k % 2 == 0 ? 3 : 5);  // 9, then 16
            benchrec::RunEvents(10s);
            last = ResidentKb();
            if (s == 60) atMinute = last;
            if (s > 60) peakAfter = std::max(peakAfter, last);
            std::fprintf(stderr, "rss after %d s%s: %ld kB\n", s, splitChanges ? " (split changes)" : "",
                         last);
        }
        state.counters["rss_minute_one_kb"] = double(atMinute);
        state.counters["rss_end_kb"] = double(last);
        state.counters["growth_after_minute_one_kb"] = peakAfter > 0 ? double(peakAfter - atMinute) : 0;
        state.counters["pictures"] = double(run.control->PicturesDelivered());
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - wallStart).count());
    }
}

}  // namespace

BENCHMARK(BM_GridTiles)
    ->Args({16, 1, 1})
    ->Args({16, 1, 0})
    ->Args({64, 0, 1})
    ->Args({64, 0, 0})
    ->UseManualTime()
    ->Iterations(1);
BENCHMARK(BM_GridMemory)->Arg(0)->Arg(1)->UseManualTime()->Iterations(1);
