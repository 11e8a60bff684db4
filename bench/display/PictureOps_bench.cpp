// The tile's per-picture pixel work: ResizePicture from BGR24 decoder output
// (D1 and 1080p) into RGB32 tile pictures, beside the bare Qt counterpart on
// the same sizes (QImage::scaled with Qt::FastTransformation, then
// conversion to RGB32), and EqualizeHistogram per picture.
//
// Each iteration runs both and times each; the reported time is ours, the
// counters give both and their ratio. bench/display/callgrind_gate.sh
// compares the instructions of GateOurs and GateBare.
#include <benchmark/benchmark.h>

#include <QImage>

#include <chrono>
#include <tuple>
#include <vector>

#include "display/PictureOps.h"

namespace {

using Clock = std::chrono::steady_clock;

std::vector<uint8_t> Noise(size_t bytes) {
    std::vector<uint8_t> v(bytes);
    uint32_t x = 12345;
    for (auto& b : v) b = uint8_t((x = x * 1664525 + 1013904223) >> 24);
    return v;
}

__attribute__((noinline)) void GateOurs(std::vector<uint8_t>& dst, int dw, int dh,
                                        const std::vector<uint8_t>& src, int sw, int sh) {
    pellion::ResizePicture(dst.data(), dw, dh, 4, dw * 4, src.data(), sw, sh, 3, sw * 3);
    benchmark::DoNotOptimize(dst.data());
}

__attribute__((noinline)) void GateBare(const QImage& src, int dw, int dh) {
    QImage out = src.scaled(dw, dh, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                     .convertToFormat(QImage::Format_RGB32);
    benchmark::DoNotOptimize(out.constBits());
}

void BM_ResizePicture(benchmark::State& state) {
    const int sw = int(state.range(0)), sh = int(state.range(1)), dw = int(state.range(2)),
              dh = int(state.range(3));
    const std::vector<uint8_t> src = Noise(size_t(sw) * sh * 3);
    std::vector<uint8_t> dst(size_t(dw) * dh * 4);
    // Qt's own 24-bit format: its fastest scale and conversion to RGB32
    // (Format_BGR888, the decoder's byte order, takes a slower generic path,
    // so this is the stricter bare counterpart).
    const QImage image(src.data(), sw, sh, sw * 3, QImage::Format_RGB888);
    double ours = 0, bare = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        GateOurs(dst, dw, dh, src, sw, sh);
        const auto t1 = Clock::now();
        GateBare(image, dw, dh);
        const auto t2 = Clock::now();
        ours += std::chrono::duration<double>(t1 - t0).count();
        bare += std::chrono::duration<double>(t2 - t1).count();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    const double n = double(state.iterations());
    state.counters["ours_us"] = ours / n * 1e6;
    state.counters["bare_us"] = bare / n * 1e6;
    state.counters["ratio"] = bare > 0 ? ours / bare : 0;
}
void PictureSizes(benchmark::internal::Benchmark* b) {
    b->ArgNames({"sw", "sh", "dw", "dh"});
    for (const auto& [sw, sh] : {std::pair{704, 480}, std::pair{1920, 1080}})
        for (const auto& [dw, dh] : {std::pair{240, 135}, std::pair{480, 270}, std::pair{1920, 1080}})
            b->Args({sw, sh, dw, dh});
    // The live tiles' sizes: a small picture converted as it is, and enlarged.
    for (const auto& [sw, sh, dw, dh] : {std::tuple{240, 135, 240, 135}, std::tuple{320, 240, 480, 270}})
        b->Args({sw, sh, dw, dh});
}
BENCHMARK(BM_ResizePicture)->Apply(PictureSizes)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_EqualizeHistogram(benchmark::State& state) {
    const int w = int(state.range(0)), h = int(state.range(1));
    std::vector<uint8_t> src = Noise(size_t(w) * h * 4);
    std::vector<uint8_t> dst(src.size());
    for (auto _ : state) {
        pellion::EqualizeHistogram(src.data(), w, h, w * 4, 4, dst.data(), w * 4);
        benchmark::DoNotOptimize(dst.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EqualizeHistogram)
    ->ArgNames({"w", "h"})
    ->Args({240, 135})
    ->Args({480, 270})
    ->Args({704, 480})
    ->Args({1920, 1080})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
