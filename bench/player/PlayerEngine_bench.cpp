// The player's engine on one AVI export (the 320x240 H.264 clip repeated,
// 600 frames at 30 a second, a key frame every 10) beside the plain
// libraries on the same file, in turns in the same run.
//
//   BM_PlayerSeek: the position slider moved to a key frame until its
//     picture reaches the frame sink, beside av_seek_frame to that frame,
//     libavcodec decoding until its picture and one swscale conversion to
//     BGR24.
//   BM_PlayerDecode: every frame of the file, unpaced (the engine's clock is
//     moved past the file's end), decoded until the last picture reaches the
//     sink, beside reading every packet with libavformat, decoding it and
//     converting each picture to BGR24 once.
// Reported: microseconds per iteration of each side and ratio = ours ÷ bare.
#include <benchmark/benchmark.h>
#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <vector>

#include "bench/player/OursBeside.h"
#include "platform/rt/Clock.h"
#include "player/app/CPlayerApp.h"
#include "player/engine/AviExportFile.h"
#include "tools/testclips/TestClip.h"

namespace {

namespace fs = std::filesystem;
using SteadyClock = std::chrono::steady_clock;

constexpr int kFrames = 600;
constexpr uint32_t kRate = 30;

// The run's folder, removed when the run ends.
struct BenchFolder {
    BenchFolder() : path(fs::temp_directory_path() / ("caddow-bench-player-" + std::to_string(::getpid()))) {
        fs::create_directories(path);
    }
    ~BenchFolder() { fs::remove_all(path); }
    fs::path path;
};

const fs::path& ExportPath() {
    static const BenchFolder run;
    static const fs::path path = [] {
        const fs::path& folder = run.path;
        const auto clip = testclips::ReadClip(testclips::ClipPath(testclips::kClipH264Large));
        AviExportOptions o;
        o.folder = folder.string() + "/";
        o.name = "seek";
        AviExportFile file(o);
        file.Create();
        for (int i = 0; clip && i < kFrames; ++i) {
            const testclips::Frame& f = clip->frames[static_cast<std::size_t>(i) % clip->frames.size()];
            const uint32_t ms = static_cast<uint32_t>(i) * 1000 / kRate;
            file.WriteVideo(f.data.data(), static_cast<uint32_t>(f.data.size()), f.key,
                            static_cast<uint16_t>(testclips::MediaCodecOf(f.codec)),
                            1'700'000'000 + ms / 1000, ms % 1000);
        }
        file.Close();
        return folder / "seek.avi";
    }();
    return path;
}

// A sink that lets the benchmark wait for a frame.
class WaitingSink final : public FrameSink {
public:
    void ComposePicture(const PlayerPicture& p) override {
        std::lock_guard lock(m_m);
        m_frame = p.frame;
        m_cv.notify_all();
    }
    void PaintPicture() override {}
    void Reset() {
        std::lock_guard lock(m_m);
        m_frame = -1;
    }
    void WaitFor(int64_t frame) {
        std::unique_lock lock(m_m);
        m_cv.wait_for(lock, std::chrono::seconds(10), [&] { return m_frame == frame; });
    }

private:
    std::mutex m_m;
    std::condition_variable m_cv;
    int64_t m_frame = -1;
};

// The plain libraries' side: the file open in libavformat, its decoder and
// one conversion to BGR24.
struct Bare {
    Bare() {
        avformat_open_input(&format, ExportPath().c_str(), nullptr, nullptr);
        avformat_find_stream_info(format, nullptr);
        stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        const AVCodec* codec = avcodec_find_decoder(format->streams[stream]->codecpar->codec_id);
        context = avcodec_alloc_context3(codec);
        avcodec_parameters_to_context(context, format->streams[stream]->codecpar);
        context->thread_count = 1;
        avcodec_open2(context, codec, nullptr);
        packet = av_packet_alloc();
        frame = av_frame_alloc();
    }
    ~Bare() {
        sws_freeContext(scaler);
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&context);
        avformat_close_input(&format);
    }
    void Convert() {
        scaler = sws_getCachedContext(scaler, frame->width, frame->height,
                                      static_cast<AVPixelFormat>(frame->format), frame->width, frame->height,
                                      AV_PIX_FMT_BGR24, SWS_BILINEAR, nullptr, nullptr, nullptr);
        bgr.resize(static_cast<std::size_t>(frame->width) * frame->height * 3);
        uint8_t* planes[1] = {bgr.data()};
        const int strides[1] = {frame->width * 3};
        sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, strides);
    }
    // Decodes packets until a picture at or after `pts` came (any with -1);
    // false at the end of the file.
    bool DecodeUntil(int64_t pts) {
        while (av_read_frame(format, packet) >= 0) {
            const bool ours = packet->stream_index == stream;
            if (ours) avcodec_send_packet(context, packet);
            av_packet_unref(packet);
            while (ours && avcodec_receive_frame(context, frame) == 0) {
                const bool reached = pts < 0 || frame->best_effort_timestamp >= pts;
                Convert();
                if (reached) return true;
            }
        }
        return false;
    }
    // The pictures the decoder still holds at the end of the file.
    void Drain() {
        avcodec_send_packet(context, nullptr);
        while (avcodec_receive_frame(context, frame) == 0) Convert();
    }
    AVFormatContext* format = nullptr;
    AVCodecContext* context = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    SwsContext* scaler = nullptr;
    int stream = 0;
    std::vector<uint8_t> bgr;
};

void BM_PlayerSeek(benchmark::State& state) {
    rt::SetClock(nullptr);
    CPlayerApp app;
    WaitingSink sink;
    app.Engine().SetFrameSink(&sink);
    app.Engine().OpenAviFile(ExportPath().string());
    app.Engine().SetTransport(TransportState::Playing, 1);
    Bare bare;
    SteadyClock::duration ours{}, library{};
    int turn = 0;
    for (auto _ : state) {
        // Key frames that the slider's 10000 steps name exactly.
        const int64_t target = 30 * (1 + (turn++ * 7) % 19);
        const auto t0 = SteadyClock::now();
        app.Engine().RequestSeek(static_cast<int>(target * 10000 / kFrames));
        sink.WaitFor(target);
        const auto t1 = SteadyClock::now();
        av_seek_frame(bare.format, bare.stream, target, AVSEEK_FLAG_BACKWARD);
        avcodec_flush_buffers(bare.context);
        bare.DecodeUntil(target);
        const auto t2 = SteadyClock::now();
        ours += t1 - t0;
        library += t2 - t1;
    }
    app.Engine().SetFrameSink(nullptr);
    ReportOursBeside(state, ours, library);
}
BENCHMARK(BM_PlayerSeek)->Unit(benchmark::kMicrosecond);

void BM_PlayerDecode(benchmark::State& state) {
    rt::ManualClock clock;
    rt::SetClock(&clock);
    {
        CPlayerApp app;
        WaitingSink sink;
        app.Engine().SetFrameSink(&sink);
        SteadyClock::duration ours{}, library{};
        for (auto _ : state) {
            app.Engine().OpenAviFile(ExportPath().string());
            sink.Reset();
            Bare bare;
            const auto t0 = SteadyClock::now();
            app.Engine().SetTransport(TransportState::Playing, 1);
            clock.Advance(std::chrono::minutes(1));
            sink.WaitFor(kFrames - 1);
            const auto t1 = SteadyClock::now();
            while (bare.DecodeUntil(-1)) {
            }
            bare.Drain();
            const auto t2 = SteadyClock::now();
            ours += t1 - t0;
            library += t2 - t1;
            app.Engine().StopFilePlayback();
        }
        app.Engine().SetFrameSink(nullptr);
        ReportOursBeside(state, ours, library);
        state.counters["frames"] = kFrames;
    }
    rt::SetClock(nullptr);
}
BENCHMARK(BM_PlayerDecode)->Unit(benchmark::kMillisecond);

}  // namespace
