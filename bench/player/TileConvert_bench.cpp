// A tile's picture after decoding: what the codec glue does with each
// decoded picture on its way into the tile's block (the plane shrink, the
// conversion into the tiles' 32-bit pixels, the copy into the block's
// packed rows) against the plain library's one scaled conversion of the
// same picture to the same size and pixels, SWS_FAST_BILINEAR and SWS_AREA,
// in the same run.
//
//   BM_TileConvert/1080p:0/warm:1  704 x 480 H.264 pictures to 406 x 204 (the
//                                  16-split's tiles on a 1920 x 1080 screen)
//   BM_TileConvert/1080p:1/warm:1  1920 x 1080 to the same
//   warm:0                         the same with each picture out of the
//                                  caches (one pass of the clip is more
//                                  than they hold), as a worker that
//                                  decodes many streams often finds it
//
// The clips are those of the whole client's benchmark, decoded once with
// plain libavcodec before the timing; each side then converts the same
// pictures in turn, a pass of the clip at a time taking turns, into one
// block as large as the tile's. Counters: ours_us, fast_us and area_us per
// picture (this thread's processor time), shrink_us the part of ours that
// shrinks the planes (timed on its own turn) and ours ÷ each; load_average.
#include <benchmark/benchmark.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include <time.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/RunClips.h"
#include "player/engine/PictureConvert.h"
#include "tools/testclips/TestClip.h"

namespace {

double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double Load() {
    double l = 0;
    if (FILE* f = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(f, "%lf", &l) != 1) l = 0;
        std::fclose(f);
    }
    return l;
}

// Every picture of the whole client's clip of that size, decoded.
std::vector<AVFrame*> DecodedPictures(bool fullHd) {
    const std::string size = fullHd ? "1080p" : "704x480";
    const std::string path =
        benchrec::RunClip(fullHd ? "tileconvert-1080p" : "tileconvert-d1",
                          "--codec h264 --profile main --size " + size +
                              " --fps 25 --frames 50 --key 25 --preset veryfast --crf 28 --picture stamp:1");
    std::vector<AVFrame*> pictures;
    const auto clip = path.empty() ? std::nullopt : testclips::ReadClip(path);
    if (!clip) return pictures;
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    AVCodecContext* c = avcodec_alloc_context3(codec);
    c->thread_count = 1;
    c->flags |= AV_CODEC_FLAG_LOW_DELAY;
    if (avcodec_open2(c, codec, nullptr) == 0) {
        AVPacket* packet = av_packet_alloc();
        for (const auto& frame : clip->frames) {
            std::vector<uint8_t> data(frame.data.size() + AV_INPUT_BUFFER_PADDING_SIZE, 0);
            std::copy(frame.data.begin(), frame.data.end(), data.begin());
            packet->data = data.data();
            packet->size = int(frame.data.size());
            if (avcodec_send_packet(c, packet) < 0) continue;
            for (AVFrame* f = av_frame_alloc(); avcodec_receive_frame(c, f) == 0; f = av_frame_alloc())
                pictures.push_back(f);
        }
        av_packet_free(&packet);
    }
    avcodec_free_context(&c);
    return pictures;
}

void BM_TileConvert(benchmark::State& state) {
    const bool fullHd = state.range(0) != 0;
    const bool warmFirst = state.range(1) != 0;
    constexpr int w = 406, h = 204;
    std::vector<AVFrame*> pictures = DecodedPictures(fullHd);
    if (pictures.empty()) {
        state.SkipWithError("the clip could not be made or decoded");
        return;
    }
    const AVFrame& first = *pictures.front();
    const auto format = static_cast<AVPixelFormat>(first.format);
    SwsContext* fast = sws_getContext(first.width, first.height, format, w, h, AV_PIX_FMT_BGRA,
                                      SWS_FAST_BILINEAR, nullptr, nullptr, nullptr);
    SwsContext* area = sws_getContext(first.width, first.height, format, w, h, AV_PIX_FMT_BGRA, SWS_AREA,
                                      nullptr, nullptr, nullptr);
    // The block: the tile's packed rows and the slack the library's
    // converters write past the last one when they write straight into it.
    std::vector<uint8_t> block(std::size_t(w) * h * 4 + cod::kConverterSlack);
    cod::PictureConverter ours;
    uint8_t* planes[4] = {block.data(), nullptr, nullptr, nullptr};
    const int strides[4] = {w * 4, 0, 0, 0};
    const auto library = [&](SwsContext* s, const AVFrame& f) {
        sws_scale(s, f.data, f.linesize, 0, f.height, planes, strides);
    };
    // One pass of each first: converters set up, buffers grown.
    for (const AVFrame* f : pictures) {
        ours.ToPacked(*f, block.data(), w, h, 4);
        library(fast, *f);
        library(area, *f);
    }
    // Each side's turn at a picture starts with the picture read through,
    // as it is in the caches when the decoder has just written it (a D1
    // picture fits a processor's own cache, a 1080p one the shared one).
    uint64_t sink = 0;
    const auto warm = [&](const AVFrame& f) {
        if (!warmFirst) return;
        for (int i = 0; i < 3; ++i) {
            const int rows = i ? (f.height + 1) / 2 : f.height;
            for (int y = 0; y < rows; y += 1)
                for (int x = 0; x < f.linesize[i]; x += 64)
                    sink += f.data[i][std::size_t(y) * f.linesize[i] + x];
        }
    };
    double oursSeconds = 0, shrinkSeconds = 0, fastSeconds = 0, areaSeconds = 0;
    int64_t passes = 0;
    const std::size_t count = pictures.size();
    for (auto _ : state) {
        for (std::size_t i = 0; i < count; ++i) {
            // Out of the caches, each side takes a picture the others have
            // not touched for a third of the clip.
            const AVFrame* f = pictures[i];
            warm(*f);
            double t = ThreadSeconds();
            ours.ToPacked(*f, block.data(), w, h, 4);
            oursSeconds += ThreadSeconds() - t;
            f = pictures[warmFirst ? i : (i + count / 4) % count];
            warm(*f);
            t = ThreadSeconds();
            ours.shrinker.Shrink(f->data, f->linesize, f->width, f->height, w, h);
            shrinkSeconds += ThreadSeconds() - t;
            f = pictures[warmFirst ? i : (i + count / 2) % count];
            warm(*f);
            t = ThreadSeconds();
            library(fast, *f);
            fastSeconds += ThreadSeconds() - t;
            f = pictures[warmFirst ? i : (i + 3 * count / 4) % count];
            warm(*f);
            t = ThreadSeconds();
            library(area, *f);
            areaSeconds += ThreadSeconds() - t;
        }
        benchmark::DoNotOptimize(block.data());
        ++passes;
    }
    benchmark::DoNotOptimize(sink);
    const double n = double(passes) * double(pictures.size());
    state.counters["ours_us"] = oursSeconds * 1e6 / n;
    state.counters["shrink_us"] = shrinkSeconds * 1e6 / n;
    state.counters["fast_us"] = fastSeconds * 1e6 / n;
    state.counters["area_us"] = areaSeconds * 1e6 / n;
    state.counters["ours_per_fast"] = fastSeconds > 0 ? oursSeconds / fastSeconds : 0;
    state.counters["ours_per_area"] = areaSeconds > 0 ? oursSeconds / areaSeconds : 0;
    state.counters["load_average"] = Load();
    ours.Free();
    sws_freeContext(fast);
    sws_freeContext(area);
    for (AVFrame*& f : pictures) av_frame_free(&f);
}

}  // namespace

BENCHMARK(BM_TileConvert)
    ->ArgNames({"1080p", "warm"})
    ->ArgsProduct({{0, 1}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);
