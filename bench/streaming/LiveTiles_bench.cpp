// Live tiles from the simulated recorder beside the bare work they stand
// for, in the same run.
//
//   BM_BareDecodeAndScale/<tile width>: libavcodec alone (one thread,
//     packets already in memory) decoding the 320 x 240 H.264 clip, plus one
//     libswscale scale of each picture to the tile's size: processor time
//     per picture.
//   BM_LiveTiles/<tiles>/<tile width>: that many tiles (offscreen, shown)
//     connected to as many channels of one simulated recorder on 127.0.0.2,
//     for a few seconds of wall time once every tile shows video: processor
//     time of the whole process per picture handed to a tile, and its ratio
//     to the bare row of the same tile size (goal: at most 1.10). The
//     recorder runs in the same process, so its sending is counted on our
//     side.
//   BM_LiveMemory: 16 tiles for CADDOW_BENCH_MEMORY_SECONDS (default 60;
//     600 for the ten-minute run) of wall time: resident memory after the
//     warm-up and at the end.
#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libswscale/swscale.h>
}

#include "display/PellionCtrl.h"
#include "streaming/Dravik.h"
#include "tools/simrec/SimRecorder.h"
#include "tools/testclips/TestClip.h"

using namespace std::chrono_literals;

namespace {

std::map<int, double> g_bareCpuPerPicture;  // by tile width

void App() {
    static int argc = 1;
    static char name[] = "bench_streaming";
    static char* argv[] = {name, nullptr};
    if (QApplication::instance()) return;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    new QApplication(argc, argv);  // for the whole run
}

double ProcessCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// Processor time of this process's threads whose name starts with `prefix`
// ("" for all but the main thread), in seconds.
double ThreadCpuSeconds(const std::string& prefix, bool mainOnly = false) {
    double total = 0;
    std::error_code ec;
    const std::string self = std::to_string(::getpid());
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ec)) {
        const bool isMain = task.path().filename() == self;
        if (mainOnly != isMain) continue;
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        if (!mainOnly && name.rfind(prefix, 0) != 0) continue;
        std::ifstream stat(task.path() / "schedstat");
        double ns = 0;
        stat >> ns;
        total += ns * 1e-9;
    }
    return total;
}

long ResidentKb() {
    std::ifstream f("/proc/self/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return 0;
}

int TileHeight(int width) {
    return width * 9 / 16;
}

void BM_BareDecodeAndScale(benchmark::State& state) {
    const int tw = int(state.range(0)), th = TileHeight(tw);
    const auto clip = testclips::ReadClip(testclips::ClipPath(testclips::kClipH264Large));
    if (!clip) {
        state.SkipWithError("no clip");
        return;
    }
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    ctx->thread_count = 1;
    ctx->flags |= AV_CODEC_FLAG_LOW_DELAY;
    avcodec_open2(ctx, codec, nullptr);
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    SwsContext* sws = nullptr;
    std::vector<uint8_t> out(size_t(tw) * th * 3);
    std::vector<std::vector<uint8_t>> padded;
    for (const auto& f : clip->frames) {
        padded.emplace_back(f.data);
        padded.back().resize(f.data.size() + AV_INPUT_BUFFER_PADDING_SIZE, 0);
    }
    int64_t pictures = 0;
    double cpu = 0;
    for (auto _ : state) {
        const double start = ProcessCpuSeconds();
        avcodec_flush_buffers(ctx);
        for (size_t i = 0; i < clip->frames.size(); ++i) {
            packet->data = padded[i].data();
            packet->size = int(clip->frames[i].data.size());
            avcodec_send_packet(ctx, packet);
            while (avcodec_receive_frame(ctx, frame) == 0) {
                sws = sws_getCachedContext(sws, frame->width, frame->height, AVPixelFormat(frame->format), tw,
                                           th, AV_PIX_FMT_BGR24, SWS_BILINEAR, nullptr, nullptr, nullptr);
                uint8_t* planes[4] = {out.data(), nullptr, nullptr, nullptr};
                int strides[4] = {tw * 3, 0, 0, 0};
                sws_scale(sws, frame->data, frame->linesize, 0, frame->height, planes, strides);
                ++pictures;
            }
        }
        const double used = ProcessCpuSeconds() - start;
        cpu += used;
        state.SetIterationTime(used);
    }
    if (pictures > 0) {
        g_bareCpuPerPicture[tw] = cpu / double(pictures);
        state.counters["cpu_us_per_picture"] = cpu / double(pictures) * 1e6;
    }
    sws_freeContext(sws);
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&ctx);
}

// A recorder with `count` channels of the 320 x 240 clip, the control and
// `count` shown tiles, each connected to its own channel.
struct Wall {
    std::unique_ptr<simrec::SimRecorder> recorder;
    std::unique_ptr<dravik::Dravik> control;
    std::vector<std::unique_ptr<pellion::CPellionCtrl>> tiles;
    int shown = 0;

    bool Start(int count, int tileWidth) {
        App();
        simrec::RecorderSetup setup;
        setup.http = false;
        setup.accounts = {{"admin", "bench-pass"}};
        for (int c = 1; c <= count; ++c) {
            simrec::ChannelSetup ch;
            ch.number = uint16_t(c);
            ch.clip = testclips::kClipH264Large;
            setup.channels.push_back(ch);
        }
        // The control first: its media pools (sized for the workstation) are
        // the ones the process keeps.
        dravik::DravikServices services;
        services.linkSlots = 128;
        control = std::make_unique<dravik::Dravik>(services);
        recorder = std::make_unique<simrec::SimRecorder>(setup);
        if (recorder->Start() != rt::kSuccess) return false;
        for (int c = 1; c <= count; ++c) {
            tiles.push_back(std::make_unique<pellion::CPellionCtrl>());
            tiles.back()->resize(tileWidth, TileHeight(tileWidth));
            tiles.back()->show();
            control->ConnectVideo(c - 1, tiles.back().get(), QString::fromStdString(recorder->Address()), 80,
                                  recorder->VtcPort(), "admin", "bench-pass", c, 0, 0);
        }
        // Every tile shows video before anything is measured.
        const auto end = std::chrono::steady_clock::now() + 30s;
        while (std::chrono::steady_clock::now() < end) {
            Run(50ms);
            int showing = 0;
            for (auto& t : tiles) showing += t->PicturesTaken() > 0;
            if (showing == int(tiles.size())) return true;
            shown = showing;
        }
        return false;
    }

    // The UI thread's own event loop for `span`, as in the programs.
    static void Run(std::chrono::milliseconds span) {
        QEventLoop loop;
        QTimer::singleShot(span, &loop, &QEventLoop::quit);
        loop.exec();
    }

    ~Wall() {
        tiles.clear();
        control.reset();
        recorder.reset();
    }
};

void BM_LiveTiles(benchmark::State& state) {
    const int count = int(state.range(0)), tw = int(state.range(1));
    Wall wall;
    if (!wall.Start(count, tw)) {
        const std::string why = "only " + std::to_string(wall.shown) + " tiles showed video";
        state.SkipWithError(why.c_str());
        return;
    }
    double cpu = 0, ui = 0, workers = 0;
    uint64_t pictures = 0;
    for (auto _ : state) {
        const uint64_t before = wall.control->PicturesDelivered();
        const double uiStart = ThreadCpuSeconds("", true), workersStart = ThreadCpuSeconds("LDC_");
        const double start = ProcessCpuSeconds();
        const auto wallStart = std::chrono::steady_clock::now();
        Wall::Run(3s);
        const double used = ProcessCpuSeconds() - start;
        cpu += used;
        ui += ThreadCpuSeconds("", true) - uiStart;
        workers += ThreadCpuSeconds("LDC_") - workersStart;
        pictures += wall.control->PicturesDelivered() - before;
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count());
    }
    if (pictures == 0) return;
    const double perPicture = cpu / double(pictures);
    state.counters["pictures"] = double(pictures);
    state.counters["cpu_us_per_picture"] = perPicture * 1e6;
    // Where it goes: the UI thread (delivery, tile intake, painting) and
    // the decode workers; the rest is the recorder, the transport and the
    // receiver.
    state.counters["ui_us_per_picture"] = ui / double(pictures) * 1e6;
    state.counters["decode_us_per_picture"] = workers / double(pictures) * 1e6;
    if (auto bare = g_bareCpuPerPicture.find(tw); bare != g_bareCpuPerPicture.end()) {
        state.counters["ratio_to_bare"] = perPicture / bare->second;
        state.counters["decode_ratio_to_bare"] = workers / double(pictures) / bare->second;
    }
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
BENCHMARK(BM_LiveMemory)->UseManualTime()->Iterations(1);
