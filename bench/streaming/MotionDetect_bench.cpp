// Motion detection beside the work it rides on, in the same run.
//
//   BM_DetectorBesideDecode/<clip>/<analytics>: the plain libavcodec (one
//     thread, packets already in memory) decoding each picture of a clip,
//     and the detector's work on that picture (shrinking its luma plane to
//     the analysis size and one detection step): processor time of each per
//     picture and their ratio, detector_to_decode (goal: at most 0.10).
//     With analytics 1 the work includes the analytics after motion
//     detection (tamper, a region and a line, as a channel in mode 3 runs
//     them): goal at most 0.25. Clips: <clip> 0 D1 (704 × 576), 1 1080p,
//     H.264 Main at 25 pictures a second made for the run: a fixed camera's
//     view, detailed and a little noisy, with two objects crossing it.
//   BM_DetectorAlone/<width>/<vector code>: the detector's work alone on
//     pictures in memory, for each level of its vector code.
//   BM_ProcessWithDetection/<analytics>/<channels>/<1080p>: live tiles (240
//     wide) on 4 to 64 channels of the simulated recorder (its own process,
//     on 127.0.0.2) showing the camera-sized clip of the rows above (D1, or
//     1080p with 1), then the same with an analysis stream and motion
//     detection on every channel (analytics 1: mode 3, tamper, a region and a line on every
//     channel as well): processor time of this process over 3 s spans
//     (CADDOW_BENCH_LIVE_SECONDS), three pairs (CADDOW_BENCH_PAIRS)
//     alternating without and with; with_to_without is the median of the
//     pairs' ratios (goal: at most 1.05; 1.10 with analytics), meaningful
//     while both sides show what the streams offer (shown_of_offered_*: the
//     machine keeps pace). On a shared 8-core machine at load 10-15, 16 × D1
//     and 4 × 1080p keep pace; 32 × D1 shows 0.92 of the pictures, 64 × D1
//     fewer still (their ratios fall below 1: the tiles skip pictures), and
//     16 × 1080p a third. Rows: 16, 32 and 64 × D1, 4 × 1080p.
//   BM_AnalysisMemory: 64 analysis-only D1 channels for
//     CADDOW_BENCH_MEMORY_SECONDS of wall time (default 60; 600 for the
//     ten-minute run): resident memory after the warm-up and at the end,
//     and the largest channel's detector state (bound: 1 MiB).
#include <benchmark/benchmark.h>

#include <QWidget>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include "bench/BareDecode.h"
#include "bench/LiveBench.h"
#include "bench/RunClips.h"
#include "display/PellionCtrl.h"
#include "streaming/AnalyticsDetectors.h"
#include "streaming/Dravik.h"
#include "streaming/MotionDetector.h"
#include "tools/testclips/TestClip.h"

using namespace std::chrono_literals;

namespace {

double ThreadCpu() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

dravik::MotionMask FullMask() {
    dravik::MotionMask mask;
    for (int r = 0; r < dravik::MotionMask::kRows; ++r)
        for (int c = 0; c < dravik::MotionMask::kColumns; ++c) mask.Set(r, c, true);
    return mask;
}

// Every channel's analytics: tamper, a region and a line (on a 704 × 576
// picture, scaled to each channel's analysis picture).
dravik::AnalyticsSetup BenchAnalytics() {
    dravik::AnalyticsSetup s;
    s.threat = s.objectLoss = s.tripwire = true;
    s.regions.push_back({704, 576, 100, 100, 300, 260});
    s.lines.push_back({704, 576, 352, 40, 352, 536, 0});
    return s;
}

struct BenchDetectionConfig : dravik::IDetectionConfig {
    bool Analytics(int, dravik::AnalyticsSetup& out) const override {
        out = BenchAnalytics();
        return true;
    }
};

// The camera-sized streams of these rows: H.264 Main, 25 pictures a second,
// a key frame a second, a fixed camera's view with two objects crossing it
// once in 4 s (MakeTestClips --picture scene), made for the run. At CRF 24
// the sensor noise is coded as a camera codes it, about 1 Mbit/s at D1 and
// 4.6 at 1080p (at x264's usual 30 it is smoothed away and 97 % of the
// macroblocks are skipped, which leaves the decoder little to do).
std::string SceneClip(bool fullHd) {
    return benchrec::H264CameraClip(fullHd, true, "scene", 100, 24);
}

void BM_DetectorBesideDecode(benchmark::State& state) {
    const bool fullHd = state.range(0) == 1;
    const bool withAnalytics = state.range(1) == 1;
    const std::string path = SceneClip(fullHd);
    const auto read = path.empty() ? std::nullopt : testclips::ReadClip(path);
    if (!read || read->frames.empty()) {
        state.SkipWithError("the clip could not be made");
        return;
    }
    const testclips::Clip& clip = *read;
    const AVCodec* codec = avcodec_find_decoder(benchdecode::CodecId(clip.codec));
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    ctx->thread_count = 1;
    ctx->flags |= AV_CODEC_FLAG_LOW_DELAY;
    if (!codec || avcodec_open2(ctx, codec, nullptr) < 0) {
        avcodec_free_context(&ctx);
        state.SkipWithError("no decoder");
        return;
    }
    std::vector<AVPacket*> packets;
    for (const auto& f : clip.frames) {
        AVPacket* p = av_packet_alloc();
        av_new_packet(p, int(f.data.size()));
        std::copy(f.data.begin(), f.data.end(), p->data);
        packets.push_back(p);
    }
    AVFrame* frame = av_frame_alloc();
    dravik::MotionDetector detector;
    detector.SetMask(FullMask());
    dravik::AnalyticsDetectors analytics;
    analytics.Configure(BenchAnalytics());
    std::vector<dravik::AnalyticsEvent> events;
    std::vector<uint8_t> small;
    double decodeCpu = 0, detectCpu = 0;
    int64_t pictures = 0, ms = 0;
    for (auto _ : state) {
        for (AVPacket* p : packets) {
            const double t0 = ThreadCpu();
            bool got = avcodec_send_packet(ctx, p) == 0 && avcodec_receive_frame(ctx, frame) == 0;
            const double t1 = ThreadCpu();
            decodeCpu += t1 - t0;
            if (!got) continue;
            const int factor = dravik::AnalysisShrink(frame->width, frame->height);
            dravik::ShrinkLuma(frame->data[0], frame->linesize[0], frame->width, frame->height, factor,
                               small);
            const dravik::LumaView view{small.data(),           frame->width / factor, frame->width / factor,
                                        frame->height / factor, frame->width,          frame->height};
            ms += 200;
            benchmark::DoNotOptimize(detector.Feed(view, ms, int(ms / 1000), true));
            if (withAnalytics) {
                events.clear();
                analytics.Feed(view, ms, events);
            }
            detectCpu += ThreadCpu() - t1;
            ++pictures;
        }
    }
    for (AVPacket* p : packets) av_packet_free(&p);
    av_frame_free(&frame);
    avcodec_free_context(&ctx);
    if (pictures == 0) return;
    state.counters["decode_us_per_picture"] = decodeCpu / double(pictures) * 1e6;
    state.counters["detector_us_per_picture"] = detectCpu / double(pictures) * 1e6;
    state.counters["detector_to_decode"] = detectCpu / decodeCpu;
    state.counters["width"] = clip.width;
    state.counters["vector_code"] = dravik::MotionVectorCode();
    state.counters["goal"] = withAnalytics ? 0.25 : 0.10;
}

// The detector alone on pictures already in memory (a square moving over
// grey), per picture, at each level of its vector code (0 none, 1 SSE2,
// 2 AVX2 where the processor has it).
void BM_DetectorAlone(benchmark::State& state) {
    const int w = int(state.range(0)), h = w * 3 / 4;
    dravik::SetMotionVectorCode(int(state.range(1)));
    std::vector<std::vector<uint8_t>> pictures;
    for (int i = 0; i < 10; ++i) {
        std::vector<uint8_t> p(size_t(w) * h, 70);
        for (int y = h / 3; y < h / 2; ++y)
            for (int x = i * w / 20; x < i * w / 20 + w / 6; ++x) p[size_t(y) * w + x] = 220;
        pictures.push_back(std::move(p));
    }
    dravik::MotionDetector detector;
    detector.SetMask(FullMask());
    std::vector<uint8_t> small;
    int64_t ms = 0;
    size_t i = 0;
    for (auto _ : state) {
        const auto& p = pictures[i++ % pictures.size()];
        const int factor = dravik::AnalysisShrink(w, h);
        dravik::ShrinkLuma(p.data(), w, w, h, factor, small);
        ms += 200;
        benchmark::DoNotOptimize(detector.Feed({small.data(), w / factor, w / factor, h / factor, w, h}, ms,
                                               int(ms / 1000), true));
    }
    state.counters["vector_code"] = dravik::MotionVectorCode();
    dravik::SetMotionVectorCode(2);
}

// The recorder process with `channels` channels of one clip and the control.
struct Station {
    int channels = 64;
    benchrec::RecorderProcess recorder;
    BenchDetectionConfig detection;
    std::unique_ptr<dravik::Dravik> control;
    std::unique_ptr<QWidget> window;
    std::vector<std::unique_ptr<pellion::CPellionCtrl>> tiles;

    bool Start(bool withTiles, const std::string& clip, int count) {
        benchrec::App("bench_streaming");
        channels = count;
        if (clip.empty() || !recorder.Start(std::vector<std::string>(size_t(channels), clip))) return false;
        dravik::DravikServices services;
        services.linkSlots = 160;
        services.detectionConfig = &detection;
        control = std::make_unique<dravik::Dravik>(services);
        if (!withTiles) return true;
        window = std::make_unique<QWidget>();
        window->resize(8 * 240, 8 * 135);
        for (int c = 1; c <= channels; ++c) {
            tiles.push_back(std::make_unique<pellion::CPellionCtrl>(window.get()));
            tiles.back()->setGeometry((c - 1) % 8 * 240, (c - 1) / 8 * 135, 240, 135);
            control->ConnectVideo(c - 1, tiles.back().get(), "127.0.0.2", 80, recorder.Port(),
                                  benchrec::RecorderProcess::kUser, benchrec::RecorderProcess::kPassword, c,
                                  0, 0);
        }
        window->show();
        const auto end = std::chrono::steady_clock::now() + 30s;
        while (std::chrono::steady_clock::now() < end) {
            benchrec::RunEvents(100ms);
            int showing = 0;
            for (auto& t : tiles) showing += t->PicturesTaken() > 0;
            if (showing == channels) {
                benchrec::RunEvents(4s);
                return true;
            }
        }
        return false;
    }

    // Mode 1 motion detection; 3 motion and the analytics.
    void Analyse(int mode = 1) {
        for (int c = 1; c <= channels; ++c) {
            int gc = c - 1, id = 0;
            for (int r = 0; r < 25; ++r)
                for (int col = 0; col < 32; ++col) control->SetMotionCell(gc, r, col, -1);
            control->SetMotionDetect(gc, 0, 2, 20, 50, 5, 5, 10);
            control->StartMotionDetect(gc);
            QString password = benchrec::RecorderProcess::kPassword;
            control->OpenChannelStream(id, gc, "127.0.0.2", 80, recorder.Port(),
                                       benchrec::RecorderProcess::kUser, password, c, 0, 0, mode);
        }
    }

    ~Station() {
        tiles.clear();
        window.reset();
        control.reset();
    }
};

void BM_ProcessWithDetection(benchmark::State& state) {
    const bool withAnalytics = state.range(0) == 1;
    const int channels = int(state.range(1));
    const std::string clip = SceneClip(state.range(2) == 1);
    const char* pairsEnv = std::getenv("CADDOW_BENCH_PAIRS");
    const int pairs = pairsEnv ? std::max(1, std::atoi(pairsEnv)) : 3;
    std::vector<double> ratios;
    double without = 0, with = 0, analysisCpu = 0, analysisSleeps = 0;
    uint64_t analysed = 0;
    // Pictures the tiles took, without and with, against those offered.
    double shown[2] = {0, 0}, offered = 0;
    for (auto _ : state) {
        const auto wallStart = std::chrono::steady_clock::now();
        for (int pair = 0; pair < pairs; ++pair) {
            double cpu[2] = {0, 0};
            for (int detect = 0; detect < 2; ++detect) {
                Station station;
                if (!station.Start(true, clip, channels)) {
                    state.SkipWithError("the tiles did not all show video");
                    return;
                }
                if (detect) {
                    station.Analyse(withAnalytics ? 3 : 1);
                    benchrec::RunEvents(3s);  // backgrounds learnt, workers running
                }
                const uint64_t before = station.control->AnalysedPictures();
                const double workersBefore = benchdecode::ThreadCpuSeconds("Analysis_");
                const double sleepsBefore = benchdecode::ThreadUseByName()["Analysis_"].sleeps;
                long taken = 0;
                for (auto& t : station.tiles) taken -= t->PicturesTaken();
                const double start = benchdecode::ProcessCpuSeconds();
                benchrec::RunEvents(benchrec::LiveSpan());
                cpu[detect] = benchdecode::ProcessCpuSeconds() - start;
                for (auto& t : station.tiles) taken += t->PicturesTaken();
                shown[detect] += double(taken);
                if (detect)
                    offered +=
                        double(channels) * 25 * std::chrono::duration<double>(benchrec::LiveSpan()).count();
                analysisCpu += benchdecode::ThreadCpuSeconds("Analysis_") - workersBefore;
                analysisSleeps += benchdecode::ThreadUseByName()["Analysis_"].sleeps - sleepsBefore;
                analysed += station.control->AnalysedPictures() - before;
            }
            without += cpu[0];
            with += cpu[1];
            if (cpu[0] > 0) ratios.push_back(cpu[1] / cpu[0]);
        }
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count());
    }
    if (ratios.empty()) return;
    std::sort(ratios.begin(), ratios.end());
    state.counters["with_to_without"] = ratios[ratios.size() / 2];
    state.counters["goal"] = withAnalytics ? 1.10 : 1.05;
    state.counters["with_to_without_low"] = ratios.front();
    state.counters["with_to_without_high"] = ratios.back();
    state.counters["cpu_s_without"] = without;
    state.counters["cpu_s_with"] = with;
    state.counters["analysed_pictures"] = double(analysed);
    // Both sides must keep pace with the streams for the ratio to mean anything.
    state.counters["shown_of_offered_without"] = shown[0] / std::max(offered, 1.0);
    state.counters["shown_of_offered_with"] = shown[1] / std::max(offered, 1.0);
    state.counters["load_1min"] = benchdecode::LoadAverage();
    // The analysis workers' own share: the detector and its hand-over.
    if (analysed) {
        state.counters["analysis_worker_us_per_picture"] = analysisCpu / double(analysed) * 1e6;
        // Wake-ups of the workers per analysed picture (1: one each).
        state.counters["analysis_sleeps_per_picture"] = analysisSleeps / double(analysed);
        // The workers' share of the process without detection.
        if (without > 0) state.counters["analysis_worker_share"] = analysisCpu / without;
    }
    state.counters["extra_cpu_us_per_analysed_picture"] =
        (with - without) / double(std::max<uint64_t>(analysed, 1)) * 1e6;
}

void BM_AnalysisMemory(benchmark::State& state) {
    const char* env = std::getenv("CADDOW_BENCH_MEMORY_SECONDS");
    const int seconds = env ? std::max(20, std::atoi(env)) : 60;
    Station station;
    if (!station.Start(false, SceneClip(false), 64)) {
        state.SkipWithError("no recorder");
        return;
    }
    station.Analyse();
    for (auto _ : state) {
        const auto wallStart = std::chrono::steady_clock::now();
        benchrec::RunEvents(10s);  // warm-up: streams linked, pools at their working size
        const long first = benchrec::ResidentKb();
        long half = first, peak = first;
        for (int s = 10; s < seconds; s += 10) {
            benchrec::RunEvents(10s);
            const long now = benchrec::ResidentKb();
            peak = std::max(peak, now);
            if (s <= seconds / 2) half = now;
            std::fprintf(stderr, "rss after %d s: %ld kB, %llu pictures analysed\n", s + 10, now,
                         static_cast<unsigned long long>(station.control->AnalysedPictures()));
        }
        const long last = benchrec::ResidentKb();
        state.counters["rss_after_warmup_kb"] = double(first);
        state.counters["rss_end_kb"] = double(last);
        state.counters["rss_peak_kb"] = double(peak);
        state.counters["growth_second_half_kb"] = double(last - half);
        state.counters["detector_state_kb"] = double(station.control->AnalysisStateBytes()) / 1024.0;
        state.counters["analysed_pictures"] = double(station.control->AnalysedPictures());
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count());
    }
}

}  // namespace

BENCHMARK(BM_DetectorBesideDecode)->ArgsProduct({{0, 1}, {0, 1}})->Iterations(20);
BENCHMARK(BM_DetectorAlone)->ArgsProduct({{320, 704}, {0, 1, 2}});
BENCHMARK(BM_ProcessWithDetection)
    ->ArgsProduct({{0, 1}, {16, 32, 64}, {0}})
    ->Args({0, 4, 1})
    ->Args({1, 4, 1})
    ->UseManualTime()
    ->Iterations(1);
BENCHMARK(BM_AnalysisMemory)->UseManualTime()->Iterations(1);
