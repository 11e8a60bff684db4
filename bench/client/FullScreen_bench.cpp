// The main client's full-screen windows (FullScreenWindows: frameless
// windows of display tiles, their 10 ms connect timers) showing the
// simulated recorder's channels, beside the bare work they stand for, by
// the method of BM_CameraTiles (bench/streaming/LiveTiles_bench.cpp).
//
//   BM_FullScreen/windows:<N>/panes:<P>: N windows (1, 2 or 3) on N virtual
//     screens of 1920 x 1080 (the offscreen platform's screen file), each in
//     split P (16, or 64 for one window), every pane its own channel of one
//     recorder in its own process on 127.0.0.2, streaming the D1 H.264 Main
//     clip made for the run by MakeTestClips (704 x 576, 25 pictures a
//     second, a key frame a second). time_to_video_ms: from the opening of
//     the windows until every pane has shown a picture. Then three rounds,
//     the recorder paused during each bare side:
//     - the interleaved tight bare (benchdecode::InterleavedBare: as many
//       decoders as panes taking turns on one thread, each picture scaled
//       once to the size its pane draws it at): ratio_to_tight, the median
//       of the rounds' processor time of this process per picture shown
//       over the bare's per picture (goal: at most 1.25);
//     - the paced bare (benchdecode::PacedBare): ratio_to_paced, for
//       reference;
//     then the live span (3 s, CADDOW_BENCH_LIVE_SECONDS). shown_of_offered:
//     pictures handed to the panes over what the recorder offered in the
//     live spans (panes x 25 a second), goal at least 0.995.
//
// The screens are fixed when the application starts, so the row runs in a
// child process of this program on them (the parent only starts it and
// reads its results back); the other rows of the program keep their plain
// offscreen screen.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScreen>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench/BareDecode.h"
#include "bench/LiveBench.h"
#include "bench/client/ClientBench.h"
#include "client/fullscreen/Form_FullScreen.h"
#include "client/fullscreen/FullScreenWindows.h"
#include "client/startup/StartupGlobals.h"
#include "common/config/Module_DB_Access_FullScreen.h"
#include "common/config/Module_DB_Access_ScreenLayout.h"
#include "common/config/Module_DB_Access_Users.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/AppGlobals.h"
#include "common/ui/Module_GetMonitorInfo_Screens.h"
#include "display/PellionCtrl.h"
#include "streaming/Dravik.h"
#include "streaming/FramePump.h"
#include "tools/testclips/TestClip.h"

extern char** environ;

using namespace std::chrono_literals;

namespace {

using benchdecode::ProcessCpuSeconds;
using Clock = std::chrono::steady_clock;

constexpr const char* kChildVariable = "CADDOW_FULLSCREEN_BENCH_CHILD";
constexpr int kScreens = 3;

int DecodeThreads() {
    return std::max(4, int(std::thread::hardware_concurrency()));
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The offscreen platform's file for three screens of 1920 x 1080 side by side.
std::string ScreenFile() {
    const auto file = std::filesystem::temp_directory_path() /
                      ("bench-fullscreen-screens-" + std::to_string(::getpid()) + ".json");
    QJsonArray screens;
    for (int s = 0; s < kScreens; ++s)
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

// Runs row `name` in a child of this program on the three screens; its
// counters, or nothing when it failed.
std::optional<QJsonObject> RunInChild(const std::string& name) {
    const std::string screens = ScreenFile();
    const std::string out = screens + ".out.json";
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string filter = "--benchmark_filter=^" + name + "$";
    std::string output = "--benchmark_out=" + out;
    std::string format = "--benchmark_out_format=json";
    char* argv[] = {self.data(), filter.data(), output.data(), format.data(), nullptr};
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("QT_QPA_PLATFORM=", 0) != 0) env.emplace_back(*e);
    env.push_back("QT_QPA_PLATFORM=offscreen:configfile=" + screens);
    env.push_back(std::string(kChildVariable) + "=1");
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
        }
    }
    std::error_code ignored;
    std::filesystem::remove(screens, ignored);
    std::filesystem::remove(out, ignored);
    return counters;
}

// The recorder, the streaming control and `windows` full-screen windows of
// `panes` panes, pane i of window w showing channel w * panes + i + 1.
struct FullScreenRun {
    benchrec::RecorderProcess recorder;
    std::unique_ptr<dravik::Dravik> control;
    std::unique_ptr<fullscreen::FullScreenWindows> windows;
    std::filesystem::path home;
    int count = 0;
    int showing = 0;
    double toVideoMs = 0;

    bool Start(const std::string& clip, int windowCount, int panes) {
        clientbench::App();
        count = windowCount * panes;
        if (clip.empty() ||
            !recorder.Start(std::vector<std::string>(size_t(count), clip), "frame_phases spread\n"))
            return false;
        // The windows' log lines go to a folder of the run.
        home = std::filesystem::temp_directory_path() / ("bench-fullscreen-" + std::to_string(::getpid()));
        std::filesystem::create_directories(home);
        g_AppPath = home.string();
        clientbench::RecorderSlot(recorder, count);
        g_UserGroup.assign(1, UserGroupItem{});
        g_LoginUserGroup = 0;
        Module_GetMonitorInfo::LoadMonitorTable();
        g_ScreenFullScreen = {1, 2, 3};
        g_FullScreenTileState.assign(kScreens, FullScreenTileState{});
        g_FullScreenInfo.assign(kScreens, Module_DB_Access::DefaultFullScreen());
        StartupGlobals::SizeWindowState(kScreens);
        for (int w = 0; w < windowCount; ++w) {
            FullScreenInfo& cells = g_FullScreenInfo[size_t(w)];
            cells.iSplit = int16_t(panes);
            for (int i = 0; i < panes; ++i) cells.Channel[size_t(i)] = w * panes + i;
        }
        dravik::DravikServices services;
        services.linkSlots = 128;
        control = std::make_unique<dravik::Dravik>(services);
        windows = std::make_unique<fullscreen::FullScreenWindows>([this] { return control.get(); },
                                                                  fullscreen::FullScreenWindows::Hooks{});
        const auto opened = Clock::now();
        for (int w = 0; w < windowCount; ++w)
            if (!windows->Open(w)) return false;
        const auto end = opened + 60s;
        while (Clock::now() < end) {
            benchrec::RunEvents(10ms);
            showing = 0;
            for (int w = 0; w < windowCount; ++w)
                for (int i = 0; i < panes; ++i) showing += windows->Window(w)->Video(i)->PicturesTaken() > 0;
            if (showing == count) {
                toVideoMs = std::chrono::duration<double, std::milli>(Clock::now() - opened).count();
                // One pass of the clip more, so that every decoder's picture
                // pool is full before anything is measured.
                benchrec::RunEvents(4s);
                return true;
            }
        }
        return false;
    }

    dravik::PictureSize Shown(const testclips::Clip& clip) const {
        const auto drawn = windows->Window(0)->Video(0)->PictureRect(clip.width, clip.height);
        return drawn ? dravik::PictureSize{drawn->width, drawn->height}
                     : dravik::PictureSize{clip.width, clip.height};
    }

    ~FullScreenRun() {
        windows.reset();
        control.reset();
        std::error_code ignored;
        if (!home.empty()) std::filesystem::remove_all(home, ignored);
    }
};

void Measure(benchmark::State& state, int windowCount, int panes) {
    const std::string path = benchrec::H264CameraClip(false, true);
    const auto clip = path.empty() ? std::nullopt : testclips::ReadClip(path);
    if (!clip) {
        state.SkipWithError("the clip could not be made");
        return;
    }
    clientbench::App();
    if (QGuiApplication::screens().size() != kScreens) {
        state.SkipWithError("the virtual screens did not come");
        return;
    }
    FullScreenRun run;
    if (!run.Start(path, windowCount, panes)) {
        const std::string why = "only " + std::to_string(run.showing) + " panes showed video";
        state.SkipWithError(why.c_str());
        return;
    }
    const dravik::PictureSize shown = run.Shown(*clip);
    run.recorder.Pause();
    benchdecode::InterleavedBare tight(*clip, run.count, shown.width, shown.height);
    run.recorder.Resume();
    benchrec::RunEvents(3s);
    const auto bareSpan = std::min<std::chrono::milliseconds>(benchrec::LiveSpan(), 3s);
    std::vector<double> toTight, toPaced, shownShare;
    double liveCpu = 0;
    uint64_t livePictures = 0;
    benchdecode::PacedResult tightSum, pacedSum;
    for (auto _ : state) {
        const auto wallStart = Clock::now();
        for (int round = 0; round < 3; ++round) {
            run.recorder.Pause();
            benchrec::RunEvents(300ms);
            const benchdecode::PacedResult t = tight.Run(bareSpan);
            run.recorder.Resume();
            benchrec::RunEvents(2500ms);
            run.recorder.Pause();
            benchrec::RunEvents(300ms);
            const benchdecode::PacedResult p = benchdecode::PacedBare(*clip, run.count, DecodeThreads(),
                                                                      shown.width, shown.height, bareSpan);
            run.recorder.Resume();
            benchrec::RunEvents(2500ms);
            const uint64_t before = run.control->PicturesDelivered();
            const double cpuStart = ProcessCpuSeconds();
            const auto spanStart = Clock::now();
            benchrec::RunEvents(benchrec::LiveSpan());
            const double seconds = std::chrono::duration<double>(Clock::now() - spanStart).count();
            const double cpu = ProcessCpuSeconds() - cpuStart;
            const uint64_t pictures = run.control->PicturesDelivered() - before;
            liveCpu += cpu;
            livePictures += pictures;
            tightSum.Add(t);
            pacedSum.Add(p);
            if (pictures == 0) continue;
            const double perPicture = cpu / double(pictures);
            if (t.pictures > 0) toTight.push_back(perPicture / (t.cpuSeconds / double(t.pictures)));
            if (p.pictures > 0) toPaced.push_back(perPicture / (p.cpuSeconds / double(p.pictures)));
            shownShare.push_back(double(pictures) / (run.count * double(clip->fps) * seconds));
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - wallStart).count());
    }
    if (livePictures == 0 || tightSum.pictures == 0 || pacedSum.pictures == 0) return;
    const double perPicture = liveCpu / double(livePictures);
    state.counters["panes"] = run.count;
    state.counters["width"] = shown.width;
    state.counters["time_to_video_ms"] = run.toVideoMs;
    state.counters["cpu_us_per_picture"] = perPicture * 1e6;
    state.counters["tight_us_per_picture"] = tightSum.cpuSeconds / double(tightSum.pictures) * 1e6;
    state.counters["paced_us_per_picture"] = pacedSum.cpuSeconds / double(pacedSum.pictures) * 1e6;
    state.counters["ratio_to_tight"] = Median(toTight);
    state.counters["ratio_to_paced"] = Median(toPaced);
    state.counters["shown_of_offered"] = Median(shownShare);
}

void BM_FullScreen(benchmark::State& state) {
    const int windowCount = int(state.range(0)), panes = int(state.range(1));
    if (std::getenv(kChildVariable)) {
        Measure(state, windowCount, panes);
        return;
    }
    const std::string name = "BM_FullScreen/windows:" + std::to_string(windowCount) +
                             "/panes:" + std::to_string(panes) + "/iterations:1/manual_time";
    for (auto _ : state) {
        const auto start = Clock::now();
        const auto counters = RunInChild(name);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        if (!counters) {
            state.SkipWithError("the row's run on the virtual screens failed");
            break;
        }
        for (const char* key :
             {"panes", "width", "time_to_video_ms", "cpu_us_per_picture", "tight_us_per_picture",
              "paced_us_per_picture", "ratio_to_tight", "ratio_to_paced", "shown_of_offered"})
            if (counters->contains(key)) state.counters[key] = (*counters)[key].toDouble();
    }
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
