// Decoding through the media pipeline (media cache → decode workers →
// buffer cache → a reader) beside the bare work: libavcodec decoding each
// frame plus one libswscale conversion to BGR24, in the same run. Both
// report processor time per picture (the whole process's, since the
// pipeline decodes on its worker threads); the pipeline's rows add the
// ratio to the bare row of the same clip. Then the pictures per second of
// 16 and 64 links decoding at once in one process.
#include <benchmark/benchmark.h>
#include <time.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libswscale/swscale.h>
}

#include "core/MCT.h"
#include "core/MP.h"
#include "core/MPM.h"
#include "session/media/BFC.h"
#include "session/media/VDM.h"
#include "tests/session/media/ClipFrames.h"
#include "tools/testclips/TestClip.h"

using namespace std::chrono_literals;

namespace {

std::map<std::string, double> g_bareCpuPerPicture;

double ProcessCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Processor time of the decode workers (threads "LDC_*"), from the
// scheduler's per-thread statistics, in seconds.
double WorkerCpuSeconds() {
    double total = 0;
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ec)) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        if (name.rfind("LDC_", 0) != 0) continue;
        std::ifstream stat(task.path() / "schedstat");
        double ns = 0;
        stat >> ns;
        total += ns * 1e-9;
    }
    return total;
}

const testclips::Clip& Clip(const char* name) {
    static std::map<std::string, testclips::Clip> clips;
    auto it = clips.find(name);
    if (it == clips.end()) it = clips.emplace(name, *testclips::ReadClip(testclips::ClipPath(name))).first;
    return it->second;
}

AVCodecID CodecId(testclips::Codec c) {
    switch (c) {
        case testclips::Codec::H264:
            return AV_CODEC_ID_H264;
        case testclips::Codec::Mpeg4:
            return AV_CODEC_ID_MPEG4;
        case testclips::Codec::Mjpeg:
            return AV_CODEC_ID_MJPEG;
    }
    return AV_CODEC_ID_NONE;
}

void BM_BareDecodeAndConvert(benchmark::State& state, const char* name) {
    const testclips::Clip& clip = Clip(name);
    const AVCodec* codec = avcodec_find_decoder(CodecId(clip.codec));
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    // As the pipeline's decoders of recorded (not live) streams: one
    // thread, no low-delay flag.
    ctx->thread_count = 1;
    avcodec_open2(ctx, codec, nullptr);
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    SwsContext* sws = nullptr;
    std::vector<uint8_t> out(static_cast<std::size_t>(clip.width) * clip.height * 3);
    std::vector<std::vector<uint8_t>> padded;
    for (const auto& f : clip.frames) {
        padded.emplace_back(f.data);
        padded.back().resize(f.data.size() + AV_INPUT_BUFFER_PADDING_SIZE, 0);
    }
    int64_t pictures = 0;
    double cpu = 0;
    for (auto _ : state) {
        const double start = ProcessCpuSeconds();
        avcodec_flush_buffers(ctx);
        for (std::size_t i = 0; i < clip.frames.size(); ++i) {
            packet->data = padded[i].data();
            packet->size = static_cast<int>(clip.frames[i].data.size());
            avcodec_send_packet(ctx, packet);
            while (avcodec_receive_frame(ctx, frame) == 0) {
                sws = sws_getCachedContext(sws, frame->width, frame->height,
                                           static_cast<AVPixelFormat>(frame->format), frame->width,
                                           frame->height, AV_PIX_FMT_BGR24, SWS_X, nullptr, nullptr, nullptr);
                uint8_t* planes[4] = {out.data(), nullptr, nullptr, nullptr};
                int strides[4] = {frame->width * 3, 0, 0, 0};
                sws_scale(sws, frame->data, frame->linesize, 0, frame->height, planes, strides);
                ++pictures;
            }
        }
        const double used = ProcessCpuSeconds() - start;
        cpu += used;
        state.SetIterationTime(used);
    }
    if (pictures > 0) {
        g_bareCpuPerPicture[name] = cpu / static_cast<double>(pictures);
        state.counters["cpu_us_per_picture"] = cpu / static_cast<double>(pictures) * 1e6;
    }
    sws_freeContext(sws);
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&ctx);
}

// One link: its media cache, the decode slot's buffer cache and a reader.
struct Link {
    int stream = 0, writer = 0;
    BfcCache* cache = nullptr;
    BfcSession reader;
};

struct Pipeline {
    explicit Pipeline(int links) {
        MCT_Create();
        MP_SetTableSizes(MP_DEFAULT_CACHES, MP_DEFAULT_SESSIONS);
        MPM_SetTableSizes(MPM_DEFAULT_MEDIA_CACHES, MPM_DEFAULT_MEDIA_SESSIONS);
        MPM_InitMemPoolMedia(256, 8192, 4096);
        VDM_Init(static_cast<uint16_t>(links));
        for (int i = 0; i < links; ++i) {
            Link l;
            l.stream = MPM_Create_Media_Cache(8, 48);
            l.writer = MPM_RegisterSessionEx(l.stream, 0, 1, 2, 2, 0);
            l.cache = BFC_CreateCache(BFC_KIND_LOCAL, nullptr);
            BFC_OpenSession(&l.reader, l.cache, BFC_READER, 1);
            VDM_Start(i + 1, l.stream, l.cache, 0, 0);
            all.push_back(l);
        }
    }
    ~Pipeline() {
        for (std::size_t i = 0; i < all.size(); ++i) VDM_Stop(static_cast<int>(i + 1));
        VDM_Release();
        for (Link& l : all) {
            BFC_CloseSession(&l.reader);
            BFC_DestroyCache(l.cache);
            MPM_UnregisterSession(l.writer);
            mpm_DestroyCache(l.stream);
        }
        MPM_ReleaseMemPoolMedia();
        MCT_Destroy();
    }
    // Streams one pass of the clip into every link and reads every picture;
    // returns the pictures read.
    int64_t Pass(const testclips::Clip& clip) {
        for (Link& l : all)
            for (std::size_t i = 0; i < clip.frames.size(); ++i)
                mediatest::WriteClipFrame(l.writer, clip.frames[i], 1'700'000'000, static_cast<uint32_t>(i),
                                          1);
        const int64_t want = static_cast<int64_t>(clip.frames.size() * all.size());
        int64_t got = 0;
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (got < want && std::chrono::steady_clock::now() < deadline) {
            for (Link& l : all) {
                uint8_t* data = nullptr;
                uint32_t size = 0;
                while (BFC_GetBuffer(&l.reader, 0, BFC_READ_NEXT, &data, &size) == 0) {
                    BFC_ReleaseBuffer(&l.reader, 0);
                    ++got;
                }
            }
            std::this_thread::sleep_for(1ms);
        }
        return got;
    }
    std::vector<Link> all;
};

void BM_PipelineDecode(benchmark::State& state, const char* name) {
    const testclips::Clip& clip = Clip(name);
    Pipeline p(1);
    int64_t pictures = 0;
    double cpu = 0, workers = 0;
    for (auto _ : state) {
        // The workers' statistics are read from /proc outside the measured
        // span: reading them costs more than a small picture's decode.
        const double workersStart = WorkerCpuSeconds();
        const double start = ProcessCpuSeconds();
        pictures += p.Pass(clip);
        const double used = ProcessCpuSeconds() - start;
        workers += WorkerCpuSeconds() - workersStart;
        cpu += used;
        state.SetIterationTime(used);
    }
    if (pictures > 0) {
        // The whole process (decode workers, the test's reader and writer,
        // idle wake-ups), and the decode workers alone.
        const double perPicture = cpu / static_cast<double>(pictures);
        const double workersPerPicture = workers / static_cast<double>(pictures);
        state.counters["cpu_us_per_picture"] = perPicture * 1e6;
        state.counters["worker_us_per_picture"] = workersPerPicture * 1e6;
        const auto bare = g_bareCpuPerPicture.find(name);
        if (bare != g_bareCpuPerPicture.end() && bare->second > 0) {
            state.counters["ratio_to_bare"] = perPicture / bare->second;
            state.counters["worker_ratio_to_bare"] = workersPerPicture / bare->second;
        }
    }
}

void BM_Links(benchmark::State& state) {
    const testclips::Clip& clip = Clip(testclips::kClipH264);
    Pipeline p(static_cast<int>(state.range(0)));
    int64_t pictures = 0;
    double wall = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        pictures += p.Pass(clip);
        const double used = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        wall += used;
        state.SetIterationTime(used);
    }
    state.counters["pictures_per_s"] = wall > 0 ? static_cast<double>(pictures) / wall : 0;
}

}  // namespace

// The bare rows run first and leave their processor time per picture for
// the pipeline rows of the same clip.
BENCHMARK_CAPTURE(BM_BareDecodeAndConvert, h264, testclips::kClipH264)->UseManualTime()->Iterations(30);
BENCHMARK_CAPTURE(BM_BareDecodeAndConvert, mpeg4, testclips::kClipMpeg4)->UseManualTime()->Iterations(30);
BENCHMARK_CAPTURE(BM_BareDecodeAndConvert, mjpeg, testclips::kClipMjpeg)->UseManualTime()->Iterations(30);
BENCHMARK_CAPTURE(BM_PipelineDecode, h264, testclips::kClipH264)->UseManualTime()->Iterations(30);
BENCHMARK_CAPTURE(BM_PipelineDecode, mpeg4, testclips::kClipMpeg4)->UseManualTime()->Iterations(30);
BENCHMARK_CAPTURE(BM_PipelineDecode, mjpeg, testclips::kClipMjpeg)->UseManualTime()->Iterations(30);
BENCHMARK(BM_Links)->Arg(16)->Arg(64)->UseManualTime()->Iterations(3);
