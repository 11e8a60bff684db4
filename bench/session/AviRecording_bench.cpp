// Four panes recorded into AVI export files beside libavformat's AVI muxer
// writing the same packets.
//
//   BM_AviRecording: one pass writes the H.264 clip's frames (1500 a pane, at
//     30 a second of stream time) into four media caches in turns; the AVI
//     maker reads them as each cache's second reader and writes four export
//     files (BM_AviRecording/1 with the digest, which hashes every byte;
//     /0 without). The bare pass feeds the same caches the same way,
//     and a plain reader thread takes the frames and hands them to four
//     libavformat AVI muxers writing into the same folder. Both report the
//     whole process's processor time per frame (the maker and the reader
//     work on threads of their own); ratio = maker ÷ muxer (goal ≤ 1.10).
#include <benchmark/benchmark.h>

extern "C" {
#include <libavformat/avformat.h>
}

#include <unistd.h>

#include <cstring>
#include <ctime>
#include <filesystem>
#include <thread>

#include "core/MCT.h"
#include "core/MP.h"
#include "core/MPM.h"
#include "platform/rt/Thread.h"
#include "session/media/AVIMaker.h"
#include "session/media/MediaStream.h"
#include "tests/session/media/ClipFrames.h"

namespace {

namespace fs = std::filesystem;
constexpr int kPanes = 4;
constexpr int kFramesPerPane = 1500;
constexpr uint32_t kBenchBase = 1'700'000'000;

double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

struct Caches {
    int cache[kPanes] = {};
    int writer[kPanes] = {};
    // The writers' room messages wake the feeder, as a stream's receiver is
    // woken: a feeder spinning on a full cache would charge either side
    // for how soon its reader wakes rather than for its work.
    rt::Semaphore room{0, 1};
    uint16_t module = MCT_RegisterModule(1, 0, 0);
    Caches() {
        MCT_SetModuleEvent(module, &room);
        for (int p = 0; p < kPanes; ++p) {
            cache[p] = MPM_Create_Media_Cache(8, 64);
            writer[p] = MPM_RegisterSessionEx(cache[p], module, 1, 2, 2, 0);
        }
    }
    ~Caches() {
        for (int p = 0; p < kPanes; ++p) {
            MPM_UnregisterSession(writer[p]);
            mpm_DestroyCache(cache[p]);
        }
        MCT_SetModuleEvent(module, nullptr);
        MCT_UnregisterModule(module);
    }
    // The frames in turns, waiting while a cache is full (its reader is behind).
    void Feed(const testclips::Clip& clip) {
        for (int i = 0; i < kFramesPerPane; ++i) {
            const testclips::Frame& f = clip.frames[size_t(i) % clip.frames.size()];
            const uint32_t ms = uint32_t(i) * 1000 / 30;
            for (int p = 0; p < kPanes; ++p)
                while (!mediatest::WriteClipFrame(writer[p], f, kBenchBase + ms / 1000, ms % 1000, 1)) {
                    MCT_DiscardMessages(module);
                    room.AcquireFor(std::chrono::milliseconds(2));
                }
        }
    }
};

// The bare side: a reader per cache, woken by the caches' messages as the
// maker is, its frames into a plain AVI muxer.
struct BareMuxers {
    AVFormatContext* out[kPanes] = {};
    int reader[kPanes] = {};
    std::vector<uint8_t> frame;
    rt::Semaphore wake{0, 1};
    uint16_t module = MCT_RegisterModule(16, 0, 0);

    BareMuxers(const Caches& caches, const fs::path& folder, const testclips::Clip& clip) {
        for (int p = 0; p < kPanes; ++p) {
            const std::string path = (folder / ("bare" + std::to_string(p) + ".avi")).string();
            avformat_alloc_output_context2(&out[p], nullptr, "avi", path.c_str());
            AVStream* s = avformat_new_stream(out[p], nullptr);
            s->codecpar->codec_type = AVMEDIA_TYPE_VIDEO;
            s->codecpar->codec_id = AV_CODEC_ID_H264;
            s->codecpar->width = clip.width;
            s->codecpar->height = clip.height;
            s->time_base = AVRational{1, 30};
            avio_open(&out[p]->pb, path.c_str(), AVIO_FLAG_WRITE);
            if (avformat_write_header(out[p], nullptr) < 0) return;
            reader[p] = MPM_RegisterSessionEx(caches.cache[p], module, 1, 2, 1, uint32_t(p));
        }
        MCT_SetModuleEvent(module, &wake);
    }
    // Takes every frame of the caches until `count` were muxed.
    void Run(int count) {
        AVPacket* packet = av_packet_alloc();
        int64_t pts[kPanes] = {};
        for (int done = 0; done < count;) {
            bool any = false;
            for (int p = 0; p < kPanes; ++p) {
                VideoFrameRecord* f = nullptr;
                if (MPM_GetVideoFrame(reader[p], &f) != 0 || !f) continue;
                any = true;
                if (frame.size() < f->totalBytes) frame.resize(f->totalBytes);
                uint32_t used = 0;
                for (VideoBlock* b = f->firstBlock; b && used < f->totalBytes; b = b->next) {
                    const uint32_t n = std::min(b->used, f->totalBytes - used);
                    std::memcpy(frame.data() + used, b->dataStart, n);
                    used += n;
                }
                const bool key = f->frameType == MPM_KEY_FRAME;
                MPM_RetVideoFrame(reader[p], f);
                av_new_packet(packet, int(used));
                std::memcpy(packet->data, frame.data(), used);
                packet->pts = packet->dts = pts[p]++;
                packet->flags = key ? AV_PKT_FLAG_KEY : 0;
                packet->stream_index = 0;
                av_write_frame(out[p], packet);
                av_packet_unref(packet);
                ++done;
            }
            if (!any) {
                MCT_DiscardMessages(module);
                wake.AcquireFor(std::chrono::milliseconds(10));
            }
        }
        av_packet_free(&packet);
    }
    ~BareMuxers() {
        MCT_SetModuleEvent(module, nullptr);
        MCT_UnregisterModule(module);
        for (int p = 0; p < kPanes; ++p) {
            MPM_UnregisterSession(reader[p]);
            if (!out[p]) continue;
            av_write_trailer(out[p]);
            avio_closep(&out[p]->pb);
            avformat_free_context(out[p]);
        }
    }
};

void BM_AviRecording(benchmark::State& state) {
    av_log_set_level(AV_LOG_ERROR);
    MCT_Create();
    MP_SetTableSizes(MP_DEFAULT_CACHES, MP_DEFAULT_SESSIONS);
    MPM_SetTableSizes(MPM_DEFAULT_MEDIA_CACHES, MPM_DEFAULT_MEDIA_SESSIONS);
    MPM_InitMemPoolMedia(64, 4096, 512);
    AVIMaker_Init(kPanes);
    const uint16_t owner = MCT_RegisterModule(1, 0, 0);
    const auto clip = testclips::ReadClip(testclips::ClipPath(testclips::kClipH264));
    const fs::path folder = fs::temp_directory_path() / ("caddow-bench-rec-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    double ours = 0, bare = 0;
    for (auto _ : state) {
        {
            Caches caches;
            int slot[kPanes];
            AviFileInformation info;
            info.digest = state.range(0) != 0;
            const double t0 = CpuSeconds();
            for (int p = 0; p < kPanes; ++p) {
                slot[p] = AVIMaker_Open(caches.cache[p], owner, uint32_t(p));
                AVIMaker_SetInformation(slot[p], info);
                AVIMaker_SetOutput(slot[p], (folder.string() + "/").c_str(),
                                   ("pane" + std::to_string(p)).c_str(), 0);
            }
            caches.Feed(*clip);
            for (int p = 0; p < kPanes; ++p) {
                // The maker has taken every frame when its last time is the last frame's.
                const uint32_t lastMs = uint32_t(kFramesPerPane - 1) * 1000 / 30;
                for (;;) {
                    uint32_t s = 0, ms = 0;
                    AVIMaker_GetLastFrameTime(slot[p], &s, &ms);
                    if (s == kBenchBase + lastMs / 1000 && ms == lastMs % 1000) break;
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
                }
                AVIMaker_Finish(slot[p]);
            }
            for (int p = 0; p < kPanes; ++p) {
                uint16_t length = 4, sender = 0;
                uint32_t user = 0;
                MCT_WaitMessage(owner, &sender, &user, &length, 5000);
            }
            ours += CpuSeconds() - t0;
            for (int p = 0; p < kPanes; ++p) AVIMaker_Release(slot[p]);
        }
        {
            Caches caches;
            const double t0 = CpuSeconds();
            {
                BareMuxers muxers(caches, folder, *clip);
                std::thread reader([&] { muxers.Run(kPanes * kFramesPerPane); });
                caches.Feed(*clip);
                reader.join();
            }  // the trailers (index and header), as the maker's files are finished above
            bare += CpuSeconds() - t0;
        }
    }
    const double frames = double(state.iterations()) * kPanes * kFramesPerPane;
    state.counters["maker_us_per_frame"] = ours / frames * 1e6;
    state.counters["muxer_us_per_frame"] = bare / frames * 1e6;
    state.counters["ratio"] = ours / bare;
    fs::remove_all(folder);
    MCT_UnregisterModule(owner);
    AVIMaker_Shutdown();
    MPM_ReleaseMemPoolMedia();
    MCT_Destroy();
}
BENCHMARK(BM_AviRecording)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace
