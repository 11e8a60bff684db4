// What the benchmarks of the live windows that cover monitors (the
// full-screen windows, the video walls) share, by the method of
// BM_CameraTiles (bench/streaming/LiveTiles_bench.cpp):
//
// - the screens are fixed when the application starts, so a row runs in a
//   child process of the benchmark program on N virtual screens of
//   1920 x 1080 side by side (the offscreen platform's screen file); the
//   parent only starts it and reads its counters back (ParentRow);
// - in the child, once every pane shows pictures, five pairs (Rounds), the
//   recorder paused during each bare side: the interleaved tight bare
//   (benchdecode::InterleavedBare: as many decoders as panes taking turns
//   on one thread, each picture converted once to the size its pane draws
//   it at in the panes' pixel format, BGRA), one span of three turns of
//   its tour (3.75 s) with the library's area average (SWS_AREA, the
//   filter the panes' own shrink matches) and one with its cheapest filter
//   (SWS_FAST_BILINEAR), before the first live span and after every one;
//   the paced bare (benchdecode::PacedBare), for reference; then the live
//   span (3 s, CADDOW_BENCH_LIVE_SECONDS). A pair is a live span and the
//   bare's spans on either side of it: ratio_to_tight, the median of the
//   pairs' processor time of this process per picture shown over the
//   bare's per picture (area average); ratio_to_tight_fast, the same over
//   the cheapest filter; ratio_to_paced, over the paced bare;
//   ratio_to_tight_min and _max, the pairs' extremes; tight_spread and
//   live_spread, how far each side's processor time per picture moved
//   between its spans ((largest - smallest) over the median), tell a bare
//   that moved from a client that did; tight_processors, how many
//   processors the bare's turns went round (InterleavedBare::Run).
//   shown_of_offered: pictures
//   handed to the panes over what the recorder offered in the live spans
//   (panes x the clip's rate); ui_us_per_picture and decode_us_per_picture:
//   the live spans' processor time of the UI thread and of the decode
//   workers per picture shown; paints_per_picture: the panes' paints
//   straight onto the window surface per picture they took, over the
//   rounds; load: the system's load average at the end.
//
// With CADDOW_BENCH_TOUR_CHECK=1 in the environment, a row's child also
// checks the tight bare's tour against the processors one by one once its
// rounds are done (CheckTour): the check_ counters.
#pragma once

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench/BareDecode.h"
#include "bench/LiveBench.h"
#include "bench/client/ClientBench.h"
#include "common/config/Module_DB_Access_Users.h"
#include "common/runtime/AppGlobals.h"
#include "common/ui/Module_GetMonitorInfo_Screens.h"
#include "display/PellionCtrl.h"
#include "streaming/Dravik.h"
#include "streaming/FramePump.h"
#include "tools/testclips/TestClip.h"

#include <QGuiApplication>

#include <functional>
#include <memory>

extern char** environ;

namespace screenbench {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// The counters a row reports, in this order.
inline constexpr const char* kCounters[] = {"panes",
                                            "width",
                                            "time_to_video_ms",
                                            "cpu_us_per_picture",
                                            "tight_us_per_picture",
                                            "paced_us_per_picture",
                                            "tight_fast_us_per_picture",
                                            "ratio_to_tight",
                                            "ratio_to_tight_fast",
                                            "ratio_to_paced",
                                            "ratio_to_tight_min",
                                            "ratio_to_tight_max",
                                            "tight_spread",
                                            "tight_processors",
                                            "live_spread",
                                            "shown_of_offered",
                                            "ui_us_per_picture",
                                            "paints_per_picture",
                                            "decode_us_per_picture",
                                            "load",
                                            "check_tour_us_per_picture",
                                            "check_pinned_mean_us_per_picture",
                                            "check_pinned_pooled_us_per_picture",
                                            "check_pinned_min_us_per_picture",
                                            "check_pinned_max_us_per_picture",
                                            "check_tour_bias",
                                            "check_visit_bias",
                                            "check_quarter1_bias",
                                            "check_quarter2_bias",
                                            "check_quarter3_bias",
                                            "check_quarter4_bias"};

inline int DecodeThreads() {
    return std::max(4, int(std::thread::hardware_concurrency()));
}

inline double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// (largest - smallest) / median: how far the rounds of one side moved apart.
inline double Spread(const std::vector<double>& v) {
    if (v.empty() || Median(v) <= 0) return 0;
    const auto [low, high] = std::minmax_element(v.begin(), v.end());
    return (*high - *low) / Median(v);
}

// The offscreen platform's file for `count` screens of 1920 x 1080 side by side.
inline std::string ScreenFile(int count) {
    const auto file = std::filesystem::temp_directory_path() /
                      ("bench-screens-" + std::to_string(::getpid()) + "-" + std::to_string(count) + ".json");
    QJsonArray screens;
    for (int s = 0; s < count; ++s)
        screens.append(QJsonObject{{"name", QStringLiteral("Screen%1").arg(s + 1)},
                                   {"x", 1920 * s},
                                   {"y", 0},
                                   {"width", 1920},
                                   {"height", 1080},
                                   {"logicalDpi", 96},
                                   {"dpr", 1}});
    std::ofstream(file) << QJsonDocument(QJsonObject{{"screens", screens}}).toJson().toStdString();
    return file.string();
}

// Runs row `name` in a child of this program on `screens` screens, with
// `childVariable` set in its environment; its counters, or nothing when it
// failed.
inline std::optional<QJsonObject> RunInChild(const std::string& name, int screens,
                                             const char* childVariable) {
    const std::string screenFile = ScreenFile(screens);
    const std::string out = screenFile + ".out.json";
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string filter = "--benchmark_filter=^" + name + "$";
    std::string output = "--benchmark_out=" + out;
    std::string format = "--benchmark_out_format=json";
    char* argv[] = {self.data(), filter.data(), output.data(), format.data(), nullptr};
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("QT_QPA_PLATFORM=", 0) != 0) env.emplace_back(*e);
    env.push_back("QT_QPA_PLATFORM=offscreen:configfile=" + screenFile);
    env.push_back(std::string(childVariable) + "=1");
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    std::optional<QJsonObject> counters;
    // The child's own table would repeat the row; its results come back by the file.
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    const int spawned = posix_spawn(&pid, self.c_str(), &files, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&files);
    if (spawned == 0) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        QFile file(QString::fromStdString(out));
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && file.open(QIODevice::ReadOnly)) {
            const QJsonArray rows = QJsonDocument::fromJson(file.readAll()).object()["benchmarks"].toArray();
            if (!rows.isEmpty() && !rows[0].toObject().contains("error_occurred"))
                counters = rows[0].toObject();
            else if (!rows.isEmpty())
                std::fprintf(stderr, "%s: %s\n", name.c_str(),
                             rows[0].toObject()["error_message"].toString().toStdString().c_str());
        } else {
            std::fprintf(stderr, "%s: the child ended with status %d\n", name.c_str(), status);
        }
    }
    std::error_code ignored;
    std::filesystem::remove(screenFile, ignored);
    std::filesystem::remove(out, ignored);
    return counters;
}

// The parent's side of row `name` (its full name, "/iterations:1/manual_time"
// included): the child's counters as the row's.
inline void ParentRow(benchmark::State& state, const std::string& name, int screens,
                      const char* childVariable) {
    for (auto _ : state) {
        const auto start = Clock::now();
        const auto counters = RunInChild(name, screens, childVariable);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        if (!counters) {
            state.SkipWithError("the row's run on the virtual screens failed");
            break;
        }
        for (const char* key : kCounters)
            if (counters->contains(key)) state.counters[key] = (*counters)[key].toDouble();
    }
}

// One span of the tight bare with each filter, the recorder paused, its
// turns going round the processors the panes' threads may run on: the
// converters set up, and the first three quarters of a second on each
// processor not counted (the live side too measures only once its
// streams have settled).
struct TightSpan {
    benchdecode::PacedResult area, fast;
};
inline TightSpan MeasureTight(benchrec::RecorderProcess& recorder, benchdecode::InterleavedBare& tight,
                              std::chrono::milliseconds span) {
    recorder.Pause();
    benchrec::RunEvents(300ms);
    TightSpan t;
    tight.ConvertWith(AV_PIX_FMT_BGRA, SWS_AREA);
    t.area = tight.Run(span, true);
    tight.ConvertWith(AV_PIX_FMT_BGRA, SWS_FAST_BILINEAR);
    t.fast = tight.Run(span, true);
    return t;
}

inline double PerPicture(const benchdecode::PacedResult& a, const benchdecode::PacedResult& b) {
    const int64_t pictures = a.pictures + b.pictures;
    return pictures > 0 ? (a.cpuSeconds + b.cpuSeconds) / double(pictures) : 0;
}

// Whether the tour (InterleavedBare::Run going round the processors)
// reads what the processors give when the bare stays on each: the
// recorder paused, a whole tour, a sweep of the processors pinned to each
// in order for two seconds (RunPinned, the first round
// after the move not counted), a whole tour again. The processors' own
// figures are those of the last three quarters. check_tour_us_per_picture:
// the tours' processor time per picture; check_pinned_mean_us_per_picture:
// the mean of the processors' figures (every processor counted alike, as
// threads spread over all of them), _pooled: their time over their
// pictures (a fast processor makes more of them, as in the tour), _min,
// _max: the fastest and the slowest processor; check_tour_bias: the tours
// over the processors' mean, less one; check_quarterK_bias: quarter K of a
// stay over the processor's figure, less one, the mean over the
// processors (what a turn reads K quarters after a move, with what the
// processors do from one second to the next left out); check_visit_bias:
// the same for the part of a stay a turn of the tour counts.
inline void CheckTour(benchmark::State& state, benchrec::RecorderProcess& recorder,
                      benchdecode::InterleavedBare& tight) {
    using Bare = benchdecode::InterleavedBare;
    constexpr auto kQuarter = 250ms;
    constexpr int kQuarters = 8, kSteady = 3;
    constexpr int kCountedFrom = int(Bare::kSettle / kQuarter), kCountedTo = int(Bare::kTurn / kQuarter);
    static_assert(kCountedTo <= kQuarters - kSteady);
    const std::vector<int> processors = Bare::AllowedProcessors();
    if (processors.empty()) return;
    recorder.Pause();
    benchrec::RunEvents(300ms);
    tight.ConvertWith(AV_PIX_FMT_BGRA, SWS_AREA);
    benchdecode::PacedResult tours, stays;
    std::vector<std::array<benchdecode::PacedResult, kQuarters>> quarters(processors.size());
    std::vector<benchdecode::PacedResult> steady(processors.size()), visits(processors.size());
    const auto tour = [&] { tours.Add(tight.Run(Bare::kTurn * int(processors.size()), true)); };
    tour();
    for (std::size_t c = 0; c < processors.size(); ++c)
        for (int q = 0; q < kQuarters; ++q) {
            const benchdecode::PacedResult r = tight.RunPinned(kQuarter, processors[c], 0ms);
            quarters[c][size_t(q)].Add(r);
            if (q >= kCountedFrom && q < kCountedTo) visits[c].Add(r);
            if (q < kQuarters - kSteady) continue;
            steady[c].Add(r);
            stays.Add(r);
        }
    tour();
    recorder.Resume();
    const auto mean = [](const std::vector<double>& v) {
        double sum = 0;
        for (const double x : v) sum += x;
        return v.empty() ? 0.0 : sum / double(v.size());
    };
    std::vector<double> perProcessor, visitBias;
    std::array<std::vector<double>, kQuarters> quarterBias;
    for (std::size_t c = 0; c < processors.size(); ++c) {
        if (steady[c].pictures == 0) continue;
        perProcessor.push_back(PerPicture(steady[c], {}));
        for (int q = 0; q < kQuarters - kSteady; ++q)
            if (quarters[c][size_t(q)].pictures > 0)
                quarterBias[size_t(q)].push_back(
                    PerPicture(quarters[c][size_t(q)], {}) / perProcessor.back() - 1);
        if (visits[c].pictures > 0) visitBias.push_back(PerPicture(visits[c], {}) / perProcessor.back() - 1);
    }
    if (perProcessor.empty() || tours.pictures == 0) return;
    for (int q = 0; q < kQuarters - kSteady; ++q)
        state.counters["check_quarter" + std::to_string(q + 1) + "_bias"] = mean(quarterBias[size_t(q)]);
    const double pinned = mean(perProcessor);
    const auto [fastest, slowest] = std::minmax_element(perProcessor.begin(), perProcessor.end());
    state.counters["check_tour_us_per_picture"] = PerPicture(tours, {}) * 1e6;
    state.counters["check_pinned_mean_us_per_picture"] = pinned * 1e6;
    state.counters["check_pinned_pooled_us_per_picture"] = PerPicture(stays, {}) * 1e6;
    state.counters["check_pinned_min_us_per_picture"] = *fastest * 1e6;
    state.counters["check_pinned_max_us_per_picture"] = *slowest * 1e6;
    state.counters["check_tour_bias"] = PerPicture(tours, {}) / pinned - 1;
    state.counters["check_visit_bias"] = mean(visitBias);
}

// The child's rounds over `panes` panes showing `clip` at `shown`, every
// pane showing pictures `toVideoMs` after the windows opened. The bare
// runs on one thread and its speed follows what else the machine runs
// from one second to the next, where the panes' work, spread over many
// threads, averages it out: so every live span is paired with the bare's
// spans right before and right after it (their pictures pooled), five
// such pairs, and the ratio is the median of the pairs' ratios.
inline void Rounds(benchmark::State& state, benchrec::RecorderProcess& recorder, dravik::Dravik& control,
                   const testclips::Clip& clip, int panes, dravik::PictureSize shown, double toVideoMs) {
    constexpr int kPairs = 5;
    recorder.Pause();
    benchdecode::InterleavedBare tight(clip, panes, shown.width, shown.height);
    recorder.Resume();
    benchrec::RunEvents(3s);
    const auto bareSpan = std::min<std::chrono::milliseconds>(benchrec::LiveSpan(), 3s);
    // Three turns of the bare's tour, each counted once settled.
    const auto tightSpan = 3 * benchdecode::InterleavedBare::kTurn;
    std::vector<double> toTight, toTightFast, toPaced, shownShare, tightPerPicture, livePerPicture;
    double liveCpu = 0, liveUi = 0, liveDecode = 0;
    uint64_t livePictures = 0;
    benchdecode::PacedResult tightSum, tightFastSum, pacedSum;
    for (auto _ : state) {
        const auto wallStart = Clock::now();
        TightSpan before = MeasureTight(recorder, tight, tightSpan);
        for (int pair = 0; pair < kPairs; ++pair) {
            const benchdecode::PacedResult p =
                benchdecode::PacedBare(clip, panes, DecodeThreads(), shown.width, shown.height, bareSpan);
            recorder.Resume();
            benchrec::RunEvents(2500ms);
            const uint64_t first = control.PicturesDelivered();
            const double uiStart = benchdecode::ThreadCpuSeconds("", true);
            const double decodeStart = benchdecode::ThreadCpuSeconds("LDC_");
            const double cpuStart = benchdecode::ProcessCpuSeconds();
            const auto spanStart = Clock::now();
            benchrec::RunEvents(benchrec::LiveSpan());
            const double seconds = std::chrono::duration<double>(Clock::now() - spanStart).count();
            const double cpu = benchdecode::ProcessCpuSeconds() - cpuStart;
            liveUi += benchdecode::ThreadCpuSeconds("", true) - uiStart;
            liveDecode += benchdecode::ThreadCpuSeconds("LDC_") - decodeStart;
            const uint64_t pictures = control.PicturesDelivered() - first;
            const TightSpan after = MeasureTight(recorder, tight, tightSpan);
            if (pair == 0) {
                tightSum.Add(before.area);
                tightFastSum.Add(before.fast);
                tightPerPicture.push_back(PerPicture(before.area, {}));
            }
            tightSum.Add(after.area);
            tightFastSum.Add(after.fast);
            tightPerPicture.push_back(PerPicture(after.area, {}));
            liveCpu += cpu;
            livePictures += pictures;
            pacedSum.Add(p);
            const double tightPair = PerPicture(before.area, after.area);
            const double tightFastPair = PerPicture(before.fast, after.fast);
            before = after;
            if (pictures == 0) continue;
            const double perPicture = cpu / double(pictures);
            livePerPicture.push_back(perPicture);
            if (tightPair > 0) toTight.push_back(perPicture / tightPair);
            if (tightFastPair > 0) toTightFast.push_back(perPicture / tightFastPair);
            if (p.pictures > 0) toPaced.push_back(perPicture / (p.cpuSeconds / double(p.pictures)));
            shownShare.push_back(double(pictures) / (panes * double(clip.fps) * seconds));
        }
        recorder.Resume();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - wallStart).count());
    }
    if (std::getenv("CADDOW_BENCH_TOUR_CHECK")) CheckTour(state, recorder, tight);
    if (livePictures == 0 || tightSum.pictures == 0 || pacedSum.pictures == 0) return;
    const double perPicture = liveCpu / double(livePictures);
    state.counters["panes"] = panes;
    state.counters["width"] = shown.width;
    state.counters["time_to_video_ms"] = toVideoMs;
    state.counters["cpu_us_per_picture"] = perPicture * 1e6;
    state.counters["tight_us_per_picture"] = tightSum.cpuSeconds / double(tightSum.pictures) * 1e6;
    state.counters["tight_processors"] = tightSum.processors;
    state.counters["paced_us_per_picture"] = pacedSum.cpuSeconds / double(pacedSum.pictures) * 1e6;
    state.counters["ratio_to_tight"] = Median(toTight);
    if (!toTight.empty()) {
        state.counters["ratio_to_tight_min"] = *std::min_element(toTight.begin(), toTight.end());
        state.counters["ratio_to_tight_max"] = *std::max_element(toTight.begin(), toTight.end());
    }
    state.counters["tight_spread"] = Spread(tightPerPicture);
    state.counters["live_spread"] = Spread(livePerPicture);
    if (tightFastSum.pictures > 0) {
        state.counters["tight_fast_us_per_picture"] =
            tightFastSum.cpuSeconds / double(tightFastSum.pictures) * 1e6;
        state.counters["ratio_to_tight_fast"] = Median(toTightFast);
    }
    state.counters["ratio_to_paced"] = Median(toPaced);
    state.counters["shown_of_offered"] = Median(shownShare);
    state.counters["ui_us_per_picture"] = liveUi / double(livePictures) * 1e6;
    state.counters["decode_us_per_picture"] = liveDecode / double(livePictures) * 1e6;
    state.counters["load"] = benchdecode::LoadAverage();
}

// The recorder in its own process on 127.0.0.2 with `channels` channels of
// one clip as recorder slot 0, the monitors of the virtual screens, the
// login group that sees every channel, the streaming control, and a home
// folder of the run for the windows' log lines.
struct Station {
    benchrec::RecorderProcess recorder;
    std::unique_ptr<dravik::Dravik> control;
    std::filesystem::path home;

    bool Start(const std::string& clip, int channels) {
        if (clip.empty() ||
            !recorder.Start(std::vector<std::string>(size_t(channels), clip), "frame_phases spread\n"))
            return false;
        home = std::filesystem::temp_directory_path() / ("bench-screens-home-" + std::to_string(::getpid()));
        std::filesystem::create_directories(home);
        g_AppPath = home.string();
        clientbench::RecorderSlot(recorder, channels);
        g_UserGroup.assign(1, UserGroupItem{});
        g_LoginUserGroup = 0;
        Module_GetMonitorInfo::LoadMonitorTable();
        dravik::DravikServices services;
        services.linkSlots = 128;
        control = std::make_unique<dravik::Dravik>(services);
        return true;
    }
    ~Station() {
        control.reset();
        std::error_code ignored;
        if (!home.empty()) std::filesystem::remove_all(home, ignored);
    }
};

// The child's side of a row on `screens` screens with `panes` panes:
// `open` opens the row's windows over the station's streaming control and
// gives their tiles in channel order (pane k shows channel k + 1), `close`
// lets them go before the control does. Once every tile has shown a
// picture (time_to_video_ms from the opening), and one pass of the clip
// more so that every decoder's picture pool is full, the rounds.
inline void MeasureRow(
    benchmark::State& state, int screens, int panes,
    const std::function<std::vector<pellion::CPellionCtrl*>(dravik::Dravik& control)>& open,
    const std::function<void()>& close) {
    const std::string path = benchrec::H264CameraClip(false, true);
    const auto clip = path.empty() ? std::nullopt : testclips::ReadClip(path);
    if (!clip) {
        state.SkipWithError("the clip could not be made");
        return;
    }
    clientbench::App();
    if (QGuiApplication::screens().size() != screens) {
        state.SkipWithError("the virtual screens did not come");
        return;
    }
    Station station;
    if (!station.Start(path, panes)) {
        state.SkipWithError("the recorder did not start");
        return;
    }
    const auto opened = Clock::now();
    const std::vector<pellion::CPellionCtrl*> tiles = open(*station.control);
    int showing = 0;
    double toVideoMs = -1;
    for (const auto end = opened + 60s; tiles.size() == size_t(panes) && Clock::now() < end;) {
        benchrec::RunEvents(10ms);
        showing = int(std::count_if(tiles.begin(), tiles.end(),
                                    [](const pellion::CPellionCtrl* t) { return t->PicturesTaken() > 0; }));
        if (showing != panes) continue;
        toVideoMs = std::chrono::duration<double, std::milli>(Clock::now() - opened).count();
        benchrec::RunEvents(4s);
        break;
    }
    if (toVideoMs < 0) {
        const std::string why =
            "only " + std::to_string(showing) + " of " + std::to_string(panes) + " panes showed video";
        state.SkipWithError(why.c_str());
        close();
        return;
    }
    const auto drawn = tiles.front()->PictureRect(clip->width, clip->height);
    const dravik::PictureSize shown = drawn ? dravik::PictureSize{drawn->width, drawn->height}
                                            : dravik::PictureSize{clip->width, clip->height};
    long taken = 0, painted = 0;
    for (const pellion::CPellionCtrl* t : tiles) taken -= t->PicturesTaken(), painted -= t->PaintedStraight();
    Rounds(state, station.recorder, *station.control, *clip, panes, shown, toVideoMs);
    for (const pellion::CPellionCtrl* t : tiles) taken += t->PicturesTaken(), painted += t->PaintedStraight();
    if (taken > 0) state.counters["paints_per_picture"] = double(painted) / double(taken);
    close();
}

}  // namespace screenbench
