// Recorded pictures of events beside the bare work they stand for, in the
// same run.
//
//   BM_RecordedPictures/<in flight>: 100 recorded pictures in a row of
//     channel 1 of the SimRecorder program (a process of its own on
//     127.0.0.2, so its sending is counted on neither side), the 320 x 240
//     H.264 clip recorded, asked for at 100 times a second apart (the key
//     frames 0 and 10 of the clip by turns), each written as a bitmap.
//     Five pairs of passes, each a bare pass and then a control pass:
//     - bare: the plain libavcodec (one thread) decoding the same 100 key
//       frames, each alone (sent, drained with an empty packet, the decoder
//       reset: BareDecoder::Single), one libswscale conversion of each to
//       BGR24 at its size and a plain stdio write of the same top-down
//       24-bit bitmap;
//     - control: GetEventSnapshot for the 100 times, all at once (in flight
//       100: they run four at a time) or each after the result of the one
//       before (in flight 1, as the service window asks), until the 100th
//       result; processor time of this whole process.
//     Reported: ratio_to_bare, the median of the pairs' ratios of
//     processor time per picture (goal: at most 1.2), each side's time per
//     picture, and each thread's share of the control's passes.
//     CADDOW_BENCH_PICTURE_CLIP names another clip (a path, or a file of
//     the clip folder), for pictures of another size.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/BareDecode.h"
#include "bench/LiveBench.h"
#include "streaming/Dravik.h"
#include "tools/testclips/TestClip.h"

using namespace std::chrono_literals;

namespace {

using benchdecode::ProcessCpuSeconds;
void App() {
    benchrec::App("bench_streaming");
}

constexpr int kPictures = 100;
constexpr int64_t kRecordingBegin = 1'700'000'000;

// The clip frame a picture asked for at `offset` seconds into the
// recording is: the key frame at or before it, as the recorder picks it.
std::size_t KeyFrameAt(const testclips::Clip& clip, int offset) {
    std::size_t i = std::size_t(offset) * clip.fps % clip.frames.size();
    while (i > 0 && !clip.frames[i].key) --i;
    return i;
}

// A top-down 24-bit bitmap with plain stdio.
bool WriteBitmap(const std::string& path, int w, int h, const uint8_t* bgr) {
    const uint32_t row = uint32_t(w) * 3, stride = (row + 3) & ~3u, image = stride * uint32_t(h);
    uint8_t header[54] = {'B', 'M'};
    auto put32 = [&](int at, uint32_t v) {
        for (int i = 0; i < 4; ++i) header[at + i] = uint8_t(v >> (8 * i));
    };
    put32(2, image + 54);
    put32(10, 54);
    put32(14, 40);
    put32(18, uint32_t(w));
    put32(22, uint32_t(-h));
    header[26] = 1;
    header[28] = 24;
    put32(34, image);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(header, 1, sizeof header, f) == sizeof header;
    if (stride == row) {
        ok = ok && std::fwrite(bgr, 1, image, f) == image;
    } else {
        static const uint8_t pad[3] = {};
        for (int y = 0; ok && y < h; ++y)
            ok = std::fwrite(bgr + std::size_t(y) * row, 1, row, f) == row &&
                 std::fwrite(pad, 1, stride - row, f) == stride - row;
    }
    return std::fclose(f) == 0 && ok;
}

// One control pass: processor time, and the pictures written.
struct Pass {
    double cpu = 0;
    int written = 0;
    std::map<std::string, benchdecode::ThreadUse> byThread;
};

Pass ControlPass(dravik::Dravik& control, uint16_t port, const QString& folder, int inFlight) {
    Pass p;
    int results = 0, asked = 0;
    QEventLoop loop;
    auto ask = [&] {
        const int i = asked++;
        control.GetEventSnapshot(1, "127.0.0.2", port, benchrec::RecorderProcess::kUser,
                                 benchrec::RecorderProcess::kPassword, 1, int(kRecordingBegin + i), folder,
                                 QStringLiteral("pic_%1").arg(i), 0);
    };
    QMetaObject::Connection c = QObject::connect(&control, &dravik::Dravik::OnGetEventPictureResult,
                                                 [&](int, const QString&, int ok, int) {
                                                     ++results;
                                                     p.written += ok;
                                                     if (results == kPictures)
                                                         loop.quit();
                                                     else if (asked < kPictures)
                                                         ask();
                                                 });
    QTimer::singleShot(60s, &loop, &QEventLoop::quit);
    const auto threadsStart = benchdecode::ThreadUseByName();
    const double start = ProcessCpuSeconds();
    for (int i = 0; i < inFlight; ++i) ask();
    loop.exec();
    p.cpu = ProcessCpuSeconds() - start;
    for (const auto& [name, use] : benchdecode::ThreadUseByName()) {
        const auto was = threadsStart.find(name);
        const benchdecode::ThreadUse from =
            was == threadsStart.end() ? benchdecode::ThreadUse{} : was->second;
        p.byThread[name].seconds += use.seconds - from.seconds;
        p.byThread[name].sleeps += use.sleeps - from.sleeps;
    }
    QObject::disconnect(c);
    return p;
}

void Clear(const QString& folder) {
    QDir d(folder);
    for (const QString& f : d.entryList(QDir::Files)) d.remove(f);
}

void BM_RecordedPictures(benchmark::State& state) {
    const int inFlight = int(state.range(0));
    App();
    const char* given = std::getenv("CADDOW_BENCH_PICTURE_CLIP");
    const std::string clipName = given ? given : testclips::kClipH264Large;
    const auto clip = testclips::ReadClip(
        clipName.find('/') == std::string::npos ? testclips::ClipPath(clipName) : clipName);
    if (!clip) {
        state.SkipWithError("no clip");
        return;
    }
    benchrec::RecorderProcess recorder;
    if (!recorder.Start({clipName}, "recording 1 " + std::to_string(kRecordingBegin) + " " +
                                        std::to_string(kRecordingBegin + 3600) + "\n")) {
        state.SkipWithError("no recorder");
        return;
    }
    QTemporaryDir dir;
    // The bare side: one decoder (one thread, as the codec glue's) at the source size.
    benchdecode::BareDecoder bare(*clip, 0, 0, false);
    std::vector<std::string> barePaths;
    for (int i = 0; i < kPictures; ++i)
        barePaths.push_back(QDir(dir.path()).filePath(QStringLiteral("bare_%1.bmp").arg(i)).toStdString());
    if (!bare.Ok() || !dir.isValid()) {
        state.SkipWithError("no decoder or folder");
        return;
    }
    auto control = std::make_unique<dravik::Dravik>();
    // A first pass logs in and warms both sides up.
    ControlPass(*control, recorder.Port(), dir.path(), inFlight);
    Clear(dir.path());
    std::vector<double> ratios;
    std::map<std::string, benchdecode::ThreadUse> byThread;
    double bareCpu = 0, controlCpu = 0;
    int bareWritten = 0, controlWritten = 0;
    for (auto _ : state) {
        const auto wallStart = std::chrono::steady_clock::now();
        for (int pair = 0; pair < 5; ++pair) {
            const double start = ProcessCpuSeconds();
            int written = 0;
            for (int i = 0; i < kPictures; ++i)
                written +=
                    bare.Single(KeyFrameAt(*clip, i)) > 0 &&
                    WriteBitmap(barePaths[size_t(i)], bare.Width(), bare.Height(), bare.Picture().data());
            const double b = ProcessCpuSeconds() - start;
            Clear(dir.path());
            const Pass c = ControlPass(*control, recorder.Port(), dir.path(), inFlight);
            Clear(dir.path());
            bareCpu += b;
            controlCpu += c.cpu;
            bareWritten += written;
            controlWritten += c.written;
            if (written > 0 && c.written > 0) ratios.push_back((c.cpu / c.written) / (b / written));
            for (const auto& [name, use] : c.byThread) {
                byThread[name].seconds += use.seconds;
                byThread[name].sleeps += use.sleeps;
            }
        }
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count());
    }
    control.reset();
    if (ratios.empty() || bareWritten == 0 || controlWritten == 0) {
        state.SkipWithError("no pictures");
        return;
    }
    // Every thread's share of the control's passes, for finding where it goes.
    for (const auto& [name, use] : byThread)
        std::fprintf(stderr, "  %-20s %8.1f us and %5.2f sleeps per picture\n", name.c_str(),
                     use.seconds / controlWritten * 1e6, use.sleeps / controlWritten);
    std::sort(ratios.begin(), ratios.end());
    state.counters["ratio_to_bare"] = ratios[ratios.size() / 2];
    state.counters["ratio_low"] = ratios.front();
    state.counters["ratio_high"] = ratios.back();
    state.counters["bare_us_per_picture"] = bareCpu / bareWritten * 1e6;
    state.counters["control_us_per_picture"] = controlCpu / controlWritten * 1e6;
    state.counters["control_pictures"] = controlWritten;
}

}  // namespace

BENCHMARK(BM_RecordedPictures)->Arg(100)->Arg(1)->UseManualTime()->Iterations(1);
