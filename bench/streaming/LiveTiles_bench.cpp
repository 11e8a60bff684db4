// Live tiles from the simulated recorder beside the bare work they stand
// for, in the same run.
//
//   BM_BareDecodeAndScale/<tile width>: libavcodec alone (one thread, low
//     delay as for live streams, packets already in memory) decoding the
//     320 x 240 H.264 clip, plus one libswscale conversion of each picture
//     to the size the tile draws it at, enlarging included (480 x 270 for
//     the 480-wide tile, 240 x 135 for the 240-wide one): processor time
//     per picture. (These rows once scaled only down, to the size the
//     control decodes at; the control still never has the decoder enlarge,
//     as the library's enlarging conversion costs several times its
//     same-size one plus the tile's own enlarging.)
//   BM_LiveTiles/<tiles>/<tile width>: that many tiles (offscreen, shown in
//     one grid window, 4 or 8 columns, as the programs' video windows show
//     them) connected to as many channels of one simulated recorder on
//     127.0.0.2 (its streams' frames spread over each frame interval, as
//     independent cameras send them), once every tile shows video. Three
//     pairs of spans, each a paced bare span and then a live span of 3 s of
//     wall time (CADDOW_BENCH_LIVE_SECONDS):
//     - paced bare: the bare work at the pace of the live streams, while
//       the recorder is paused (SIGSTOP) so this process does nothing else:
//       as many decoders as tiles, each decoding one picture per frame
//       interval of the clip (5 per second) and scaling it to the size the
//       tile draws it at, shared out over as many threads as the control
//       has decode workers, which sleep until a stream's next frame is due
//       (the streams' frames spread evenly over one interval). This is the
//       same work the live tiles do, done by the plain library: a picture
//       decoded after a sleep costs about twice one decoded in a tight loop
//       (cold caches, the wake-up), whoever decodes it;
//     - live: processor time of this process per picture handed to a tile.
//     Reported: ratio_to_paced, the median of the pairs' ratios (goal: at
//     most 1.10), and each side's processor time per picture; ratio_to_bare,
//     against the tight-loop row of the same tile size (for reference: no
//     decoder of paced streams comes near a tight loop); each thread's
//     share. The recorder is the SimRecorder program in a process of its
//     own, so its sending is counted on neither side.
//   BM_CameraTiles/<tiles>/<1080p>/<kind>: the same at camera sizes, with
//     clips made for the run and an interleaved tight bare beside the paced
//     one (described where it is defined).
//   BM_LiveMemory: 16 tiles for CADDOW_BENCH_MEMORY_SECONDS (default 60;
//     600 for the ten-minute run) of wall time: resident memory after the
//     warm-up and at the end.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bench/BareDecode.h"
#include "bench/LiveBench.h"
#include "display/PellionCtrl.h"
#include "session/media/VDM.h"
#include "streaming/Dravik.h"
#include "streaming/FramePump.h"
#include "tools/testclips/TestClip.h"

using namespace std::chrono_literals;

namespace {

using benchrec::LiveSpan;
using benchrec::ResidentKb;

void App() {
    benchrec::App("bench_streaming");
}

using benchdecode::ProcessCpuSeconds;
using benchdecode::ThreadCpuSeconds;

std::map<int, double> g_bareCpuPerPicture;  // by tile width

int TileHeight(int width) {
    return width * 9 / 16;
}

// The size a tile of this width draws the clip at.
dravik::PictureSize ShownSize(const testclips::Clip& clip, int tileWidth) {
    App();
    pellion::CPellionCtrl tile;
    tile.resize(tileWidth, TileHeight(tileWidth));
    const auto drawn = tile.PictureRect(clip.width, clip.height);
    return drawn ? dravik::PictureSize{drawn->width, drawn->height}
                 : dravik::PictureSize{clip.width, clip.height};
}

void BM_BareDecodeAndScale(benchmark::State& state) {
    const int tw = int(state.range(0));
    const auto clip = testclips::ReadClip(testclips::ClipPath(testclips::kClipH264Large));
    if (!clip) {
        state.SkipWithError("no clip");
        return;
    }
    const dravik::PictureSize shown = ShownSize(*clip, tw);
    benchdecode::BareDecoder bare(*clip, shown.width, shown.height, true);
    if (!bare.Ok()) {
        state.SkipWithError("no decoder");
        return;
    }
    int64_t pictures = 0;
    double cpu = 0;
    for (auto _ : state) {
        const double start = ProcessCpuSeconds();
        pictures += bare.Pass();
        const double used = ProcessCpuSeconds() - start;
        cpu += used;
        state.SetIterationTime(used);
    }
    if (pictures > 0) {
        g_bareCpuPerPicture[tw] = cpu / double(pictures);
        state.counters["cpu_us_per_picture"] = cpu / double(pictures) * 1e6;
        state.counters["width"] = shown.width;
        state.counters["height"] = shown.height;
    }
}

// As many as the control's decode workers: one per processor, at least 4.
int DecodeThreads() {
    return std::max(4, int(std::thread::hardware_concurrency()));
}

using benchrec::RecorderProcess;

// A recorder with `count` channels of one clip (the 320 x 240 one unless
// told), the control and `count` shown tiles, each connected to its own
// channel.
struct Wall {
    RecorderProcess recorder;
    std::unique_ptr<dravik::Dravik> control;
    std::unique_ptr<QWidget> window;
    std::vector<std::unique_ptr<pellion::CPellionCtrl>> tiles;
    int shown = 0;

    bool Start(int count, int tileWidth, const std::string& clip = testclips::kClipH264Large) {
        App();
        // The streams' frames spread over each interval, as independent
        // cameras send them (and as the paced bare decodes them).
        if (!recorder.Start(std::vector<std::string>(size_t(count), clip), "frame_phases spread\n"))
            return false;
        dravik::DravikServices services;
        services.linkSlots = 128;
        control = std::make_unique<dravik::Dravik>(services);
        const int columns = count <= 16 ? 4 : 8;
        window = std::make_unique<QWidget>();
        window->resize(columns * tileWidth, (count + columns - 1) / columns * TileHeight(tileWidth));
        for (int c = 1; c <= count; ++c) {
            tiles.push_back(std::make_unique<pellion::CPellionCtrl>(window.get()));
            tiles.back()->setGeometry((c - 1) % columns * tileWidth,
                                      (c - 1) / columns * TileHeight(tileWidth), tileWidth,
                                      TileHeight(tileWidth));
            control->ConnectVideo(c - 1, tiles.back().get(), "127.0.0.2", 80, recorder.Port(),
                                  RecorderProcess::kUser, RecorderProcess::kPassword, c, 0, 0);
        }
        window->show();
        // Every tile shows video before anything is measured.
        const auto end = std::chrono::steady_clock::now() + 30s;
        while (std::chrono::steady_clock::now() < end) {
            Run(50ms);
            int showing = 0;
            for (auto& t : tiles) showing += t->PicturesTaken() > 0;
            if (showing == int(tiles.size())) {
                // One pass of the clip (4 s) more, so that every decoder's
                // picture pool is full before anything is measured.
                Run(4s);
                return true;
            }
            shown = showing;
        }
        return false;
    }

    // The UI thread's own event loop for `span`, as in the programs.
    static void Run(std::chrono::milliseconds span) { benchrec::RunEvents(span); }

    ~Wall() {
        tiles.clear();
        window.reset();
        control.reset();
    }
};

// Processor time and pictures of one live span.
struct LiveSpanUse {
    double cpu = 0, ui = 0, workers = 0, seconds = 0;
    uint64_t pictures = 0, decoded = 0;
    void Add(const LiveSpanUse& o) {
        cpu += o.cpu;
        ui += o.ui;
        workers += o.workers;
        seconds += o.seconds;
        pictures += o.pictures;
        decoded += o.decoded;
    }
};

// Pictures the decoders made, of every link slot.
uint64_t PicturesDecoded() {
    uint64_t n = 0;
    for (int slot = 1; slot <= 128; ++slot) n += VDM_PictureCount(slot);
    return n;
}

LiveSpanUse MeasureLive(Wall& wall, std::map<std::string, benchdecode::ThreadUse>& byThread) {
    LiveSpanUse u;
    const uint64_t before = wall.control->PicturesDelivered(), decodedBefore = PicturesDecoded();
    const double uiStart = ThreadCpuSeconds("", true), workersStart = ThreadCpuSeconds("LDC_");
    const auto threadsStart = benchdecode::ThreadUseByName();
    const double start = ProcessCpuSeconds();
    const auto wallStart = std::chrono::steady_clock::now();
    Wall::Run(LiveSpan());
    u.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    u.cpu = ProcessCpuSeconds() - start;
    u.ui = ThreadCpuSeconds("", true) - uiStart;
    u.workers = ThreadCpuSeconds("LDC_") - workersStart;
    for (const auto& [name, use] : benchdecode::ThreadUseByName()) {
        const auto was = threadsStart.find(name);
        const benchdecode::ThreadUse from =
            was == threadsStart.end() ? benchdecode::ThreadUse{} : was->second;
        byThread[name].seconds += use.seconds - from.seconds;
        byThread[name].sleeps += use.sleeps - from.sleeps;
    }
    u.pictures = wall.control->PicturesDelivered() - before;
    u.decoded = PicturesDecoded() - decodedBefore;
    return u;
}

void BM_LiveTiles(benchmark::State& state) {
    const int count = int(state.range(0)), tw = int(state.range(1));
    const auto clip = testclips::ReadClip(testclips::ClipPath(testclips::kClipH264Large));
    if (!clip) {
        state.SkipWithError("no clip");
        return;
    }
    const dravik::PictureSize shown = ShownSize(*clip, tw);
    Wall wall;
    if (!wall.Start(count, tw)) {
        const std::string why = "only " + std::to_string(wall.shown) + " tiles showed video";
        state.SkipWithError(why.c_str());
        return;
    }
    // The paced span stays under the control's video-loss time (5 s) with
    // its set-up, so the tiles come back as they were.
    const auto pacedSpan = std::min<std::chrono::milliseconds>(LiveSpan(), 3s);
    LiveSpanUse live;
    benchdecode::PacedResult paced;
    std::map<std::string, benchdecode::ThreadUse> byThread;
    std::vector<double> ratios;
    for (auto _ : state) {
        const auto wallStart = std::chrono::steady_clock::now();
        for (int pair = 0; pair < 3; ++pair) {
            wall.recorder.Pause();
            Wall::Run(300ms);  // the pictures on their way are shown
            const benchdecode::PacedResult p =
                benchdecode::PacedBare(*clip, count, DecodeThreads(), shown.width, shown.height, pacedSpan);
            wall.recorder.Resume();
            Wall::Run(2500ms);  // the streams back at their pace, past a key frame
            const LiveSpanUse l = MeasureLive(wall, byThread);
            live.Add(l);
            paced.Add(p);
            if (l.pictures > 0 && p.pictures > 0 && p.cpuSeconds > 0)
                ratios.push_back(l.cpu / double(l.pictures) / (p.cpuSeconds / double(p.pictures)));
        }
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count());
    }
    if (live.pictures == 0 || paced.pictures == 0 || ratios.empty()) return;
    const double n = double(live.pictures);
    const double perPicture = live.cpu / n, pacedPerPicture = paced.cpuSeconds / double(paced.pictures);
    state.counters["pictures"] = n;
    state.counters["cpu_us_per_picture"] = perPicture * 1e6;
    state.counters["paced_us_per_picture"] = pacedPerPicture * 1e6;
    // Where it goes: the UI thread (delivery, tile intake, painting) and
    // the decode workers; the rest is the transport and the receiver.
    state.counters["ui_us_per_picture"] = live.ui / n * 1e6;
    state.counters["decode_us_per_picture"] = live.workers / n * 1e6;
    std::sort(ratios.begin(), ratios.end());
    state.counters["ratio_to_paced"] = ratios[ratios.size() / 2];
    state.counters["ratio_to_paced_low"] = ratios.front();
    state.counters["ratio_to_paced_high"] = ratios.back();
    state.counters["decode_ratio_to_paced"] = live.workers / n / pacedPerPicture;
    // Every thread's share, for finding where the rest goes.
    for (const auto& [name, use] : byThread)
        std::fprintf(stderr, "  %-16s %8.1f us and %5.2f sleeps per picture\n", name.c_str(),
                     use.seconds / n * 1e6, use.sleeps / n);
    if (auto bare = g_bareCpuPerPicture.find(tw); bare != g_bareCpuPerPicture.end()) {
        state.counters["ratio_to_bare"] = perPicture / bare->second;
        state.counters["decode_ratio_to_bare"] = live.workers / n / bare->second;
    }
}

// Camera-sized streams, made for the run: H.264 Baseline and Main (D1 and
// 1080p), MPEG-4 and MJPEG (D1), 25 pictures a second, a key frame a
// second, 2 s looped.
std::string CameraClip(bool fullHd, int kind) {
    if (kind <= 1) return benchrec::H264CameraClip(fullHd, kind == 1);
    const std::string size = fullHd ? "1080p" : "d1";
    const std::string recipe = "--size " + size + " --fps 25 --frames 50";
    if (kind == 2) return benchrec::RunClip(size + "-mpeg4", recipe + " --codec mpeg4 --key 25");
    return benchrec::RunClip(size + "-mjpeg", recipe + " --codec mjpeg");
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// BM_CameraTiles/<tiles>/<1080p>/<kind>: as BM_LiveTiles, for camera-sized
// clips (kind 0 H.264 Baseline, 1 Main, 2 MPEG-4, 3 MJPEG), with two bare
// sides in each of three rounds, the recorder paused during each:
// - the interleaved tight bare (benchdecode::InterleavedBare: as many
//   decoders as tiles taking turns on one thread, no waits, each picture
//   converted once to the tile's size in the tiles' pixel format, BGRA),
//   half the span with the library's area average (SWS_AREA, the filter
//   the tiles' own shrink matches: ratio_to_tight, goal 1.25) and half
//   with its cheapest filter (SWS_FAST_BILINEAR: ratio_to_tight_fast);
// - the paced bare (benchdecode::PacedBare): ratio_to_paced, goal 1.10;
// then the live span. Ratios are the medians of the rounds; *_total the
// sums' ratios. shown_of_offered: pictures handed to the tiles over what
// the recorder offered in the live spans (tiles x 25 a second over each
// span's measured length), goal 0.995.
// sleeps_per_picture: voluntary context switches of the whole process per
// picture in the live spans (its wake-ups).
void BM_CameraTiles(benchmark::State& state) {
    const int count = int(state.range(0));
    const bool fullHd = state.range(1) != 0;
    const int kind = int(state.range(2));
    const int tw = count <= 16 ? 480 : 240;
    const std::string path = CameraClip(fullHd, kind);
    const auto clip = path.empty() ? std::nullopt : testclips::ReadClip(path);
    if (!clip) {
        state.SkipWithError("the clip could not be made");
        return;
    }
    const dravik::PictureSize shown = ShownSize(*clip, tw);
    Wall wall;
    if (!wall.Start(count, tw, path)) {
        const std::string why = "only " + std::to_string(wall.shown) + " tiles showed video";
        state.SkipWithError(why.c_str());
        return;
    }
    wall.recorder.Pause();
    benchdecode::InterleavedBare tight(*clip, count, shown.width, shown.height);
    wall.recorder.Resume();
    Wall::Run(3s);
    const auto bareSpan = std::min<std::chrono::milliseconds>(LiveSpan(), 3s);
    LiveSpanUse live;
    benchdecode::PacedResult tightSum, tightFastSum, pacedSum;
    std::map<std::string, benchdecode::ThreadUse> byThread;
    std::vector<double> toTight, toTightFast, toPaced, shownShare;
    for (auto _ : state) {
        const auto wallStart = std::chrono::steady_clock::now();
        for (int round = 0; round < 3; ++round) {
            wall.recorder.Pause();
            Wall::Run(300ms);
            tight.ConvertWith(AV_PIX_FMT_BGRA, SWS_AREA);
            const benchdecode::PacedResult t = tight.Run(bareSpan / 2);
            tight.ConvertWith(AV_PIX_FMT_BGRA, SWS_FAST_BILINEAR);
            const benchdecode::PacedResult tf = tight.Run(bareSpan / 2);
            wall.recorder.Resume();
            Wall::Run(2500ms);
            wall.recorder.Pause();
            Wall::Run(300ms);
            const benchdecode::PacedResult p =
                benchdecode::PacedBare(*clip, count, DecodeThreads(), shown.width, shown.height, bareSpan);
            wall.recorder.Resume();
            Wall::Run(2500ms);
            const LiveSpanUse l = MeasureLive(wall, byThread);
            live.Add(l);
            tightSum.Add(t);
            tightFastSum.Add(tf);
            pacedSum.Add(p);
            if (l.pictures == 0) continue;
            const double perPicture = l.cpu / double(l.pictures);
            if (t.pictures > 0) toTight.push_back(perPicture / (t.cpuSeconds / double(t.pictures)));
            if (tf.pictures > 0) toTightFast.push_back(perPicture / (tf.cpuSeconds / double(tf.pictures)));
            if (p.pictures > 0) toPaced.push_back(perPicture / (p.cpuSeconds / double(p.pictures)));
            shownShare.push_back(double(l.pictures) / (count * double(clip->fps) * l.seconds));
        }
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count());
    }
    if (live.pictures == 0 || tightSum.pictures == 0 || pacedSum.pictures == 0) return;
    const double n = double(live.pictures);
    const double perPicture = live.cpu / n;
    const double tightPer = tightSum.cpuSeconds / double(tightSum.pictures);
    const double pacedPer = pacedSum.cpuSeconds / double(pacedSum.pictures);
    double sleeps = 0;
    for (const auto& [name, use] : byThread) sleeps += use.sleeps;
    state.counters["width"] = shown.width;
    state.counters["cpu_us_per_picture"] = perPicture * 1e6;
    state.counters["tight_us_per_picture"] = tightPer * 1e6;
    state.counters["paced_us_per_picture"] = pacedPer * 1e6;
    state.counters["ratio_to_tight"] = Median(toTight);
    state.counters["ratio_to_tight_total"] = perPicture / tightPer;
    if (tightFastSum.pictures > 0) {
        state.counters["tight_fast_us_per_picture"] =
            tightFastSum.cpuSeconds / double(tightFastSum.pictures) * 1e6;
        state.counters["ratio_to_tight_fast"] = Median(toTightFast);
    }
    state.counters["ratio_to_paced"] = Median(toPaced);
    state.counters["ratio_to_paced_total"] = perPicture / pacedPer;
    state.counters["decode_ratio_to_tight"] = live.workers / n / tightPer;
    state.counters["ui_us_per_picture"] = live.ui / n * 1e6;
    state.counters["shown_of_offered"] = Median(shownShare);
    state.counters["shown_of_decoded"] = double(live.pictures) / double(std::max<uint64_t>(1, live.decoded));
    state.counters["sleeps_per_picture"] = sleeps / n;
    state.counters["load"] = benchdecode::LoadAverage();
    for (const auto& [name, use] : byThread)
        std::fprintf(stderr, "  %-16s %8.1f us and %5.2f sleeps per picture\n", name.c_str(),
                     use.seconds / n * 1e6, use.sleeps / n);
}

void BM_LiveMemory(benchmark::State& state) {
    const char* env = std::getenv("CADDOW_BENCH_MEMORY_SECONDS");
    const int seconds = env ? std::max(10, std::atoi(env)) : 60;
    Wall wall;
    if (!wall.Start(16, 240)) {
        state.SkipWithError("the tiles did not all show video");
        return;
    }
    for (auto _ : state) {
        const auto wallStart = std::chrono::steady_clock::now();
        Wall::Run(10s);  // warm-up: pools and caches reach their working size
        const long first = ResidentKb();
        long peak = first, half = first;
        for (int s = 10; s < seconds; s += 10) {
            Wall::Run(10s);
            const long now = ResidentKb();
            peak = std::max(peak, now);
            if (s <= seconds / 2) half = now;
            std::fprintf(stderr, "rss after %d s: %ld kB\n", s + 10, now);
        }
        const long last = ResidentKb();
        // The pools are touched page by page as their blocks first cycle, so
        // the first half may grow up to their size; a leak keeps growing.
        state.counters["growth_second_half_kb"] = double(last - half);
        state.counters["rss_after_warmup_kb"] = double(first);
        state.counters["rss_end_kb"] = double(last);
        state.counters["rss_peak_kb"] = double(peak);
        state.counters["growth_kb"] = double(last - first);
        state.counters["pictures"] = double(wall.control->PicturesDelivered());
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count());
    }
}

}  // namespace

BENCHMARK(BM_BareDecodeAndScale)->Arg(240)->Arg(480)->UseManualTime()->Iterations(30);
BENCHMARK(BM_LiveTiles)->Args({16, 480})->Args({64, 240})->UseManualTime()->Iterations(1);
BENCHMARK(BM_CameraTiles)
    ->ArgNames({"tiles", "fullhd", "kind"})
    ->Args({16, 1, 1})
    ->Args({16, 1, 0})
    ->Args({16, 0, 1})
    ->Args({16, 0, 0})
    ->Args({16, 0, 2})
    ->Args({16, 0, 3})
    ->Args({64, 0, 1})
    ->Args({64, 0, 0})
    ->Args({64, 0, 2})
    ->Args({64, 0, 3})
    ->UseManualTime()
    ->Iterations(1);
BENCHMARK(BM_LiveMemory)->UseManualTime()->Iterations(1);
