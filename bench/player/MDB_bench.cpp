// The media database beside the plain file work it stands for, in the same
// run: one hour of one channel at 25 frames a second (90,000 frames of
// 1,000 bytes, a key frame every 25).
//
//   BM_MdbWriteHour   control: the engine writes the hour into a fresh
//                     store (data files, index trees, start index); bare:
//                     plain stdio appends of the same frames to one file.
//   BM_MdbSeekRead    control: 5,000 seeks to random times of the hour, each
//                     reading the frame found; bare: pread of the same
//                     frames' bytes from the bare file (places known).
//   BM_MdbReadHour    control: the hour read frame by frame forward; bare:
//                     pread of every frame in turn.
// Three pairs of passes each (bare, then control); reported: ratio_to_bare,
// the median of the pairs' wall-time ratios, and both sides' time per frame.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "player/engine/MDB.h"

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kFrames = 90'000;
constexpr uint32_t kBytes = 1'000;
constexpr uint32_t kStartSec = 1'700'000'000;
constexpr int kSeeks = 5'000;

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

std::vector<uint8_t> FrameBytes(uint32_t i) {
    std::vector<uint8_t> b(kBytes);
    for (uint32_t k = 0; k < kBytes; ++k) b[k] = static_cast<uint8_t>(i + k);
    return b;
}

uint64_t FrameMs(uint32_t i) {
    return uint64_t{kStartSec} * 1000 + uint64_t{i} * 40;
}

struct Folder {
    Folder() : dir(fs::temp_directory_path() / ("mdb-bench-" + std::to_string(::getpid()))) {
        fs::remove_all(dir);
        fs::create_directories(dir);
        MDB_Init(0);
    }
    ~Folder() {
        MDB_Release();
        fs::remove_all(dir);
    }
    fs::path dir;
};

// The engine writes the hour into `store` → seconds taken.
double EngineWrite(const fs::path& store, const std::vector<std::vector<uint8_t>>& frames) {
    fs::remove_all(store);
    const auto t0 = std::chrono::steady_clock::now();
    MDB* e = MDB_Create(1, 1, 1, true);
    MDB_AddStorePath(e, store.c_str());
    const int s = MDB_OpenWriteChannel(e, 1, MDB_MEDIA_VIDEO, 4);
    for (uint32_t i = 0; i < kFrames; ++i) {
        const uint64_t ms = FrameMs(i);
        MDB_WriteFrame(e, s, static_cast<uint32_t>(ms % 1000), static_cast<uint32_t>(ms / 1000),
                       i % 25 == 0 ? 1 : 17, frames[i].data(), kBytes);
    }
    MDB_CloseWriteChannel(e, s);
    MDB_Destroy(e);
    return Seconds(t0);
}

double BareWrite(const fs::path& file, const std::vector<std::vector<uint8_t>>& frames) {
    const auto t0 = std::chrono::steady_clock::now();
    std::FILE* f = std::fopen(file.c_str(), "wb");
    for (const auto& b : frames) std::fwrite(b.data(), 1, b.size(), f);
    std::fclose(f);
    return Seconds(t0);
}

struct Pairs {
    std::vector<double> ratios;
    double bare = 0, control = 0;
    void Add(double b, double c) {
        ratios.push_back(c / b);
        bare += b;
        control += c;
    }
    void Report(benchmark::State& state, double framesPerPass) {
        std::sort(ratios.begin(), ratios.end());
        state.counters["ratio_to_bare"] = ratios[ratios.size() / 2];
        state.counters["bare_us_per_frame"] = bare / ratios.size() / framesPerPass * 1e6;
        state.counters["control_us_per_frame"] = control / ratios.size() / framesPerPass * 1e6;
    }
};

std::vector<std::vector<uint8_t>> Hour() {
    std::vector<std::vector<uint8_t>> frames;
    frames.reserve(kFrames);
    for (uint32_t i = 0; i < kFrames; ++i) frames.push_back(FrameBytes(i));
    return frames;
}

void BM_MdbWriteHour(benchmark::State& state) {
    Folder folder;
    const auto frames = Hour();
    Pairs pairs;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        for (int pair = 0; pair < 3; ++pair) {
            const double b = BareWrite(folder.dir / "bare", frames);
            const double c = EngineWrite(folder.dir / "store", frames);
            pairs.Add(b, c);
        }
        state.SetIterationTime(Seconds(t0));
    }
    pairs.Report(state, kFrames);
}
BENCHMARK(BM_MdbWriteHour)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The hour written once by both sides, read by both.
struct ReadSetup {
    ReadSetup() {
        const auto frames = Hour();
        EngineWrite(folder.dir / "store", frames);
        BareWrite(folder.dir / "bare", frames);
        fd = ::open((folder.dir / "bare").c_str(), O_RDONLY);
        e = MDB_Create(0, 0, 1, false);
        MDB_AddStorePath(e, (folder.dir / "store").c_str());
        s = MDB_OpenReadChannel(e, 1, MDB_MEDIA_VIDEO, true);
    }
    ~ReadSetup() { ::close(fd); }
    Folder folder;
    int fd = -1;
    MDB* e = nullptr;
    int s = -1;
    std::vector<uint8_t> buf = std::vector<uint8_t>(kBytes);
};

void BM_MdbSeekRead(benchmark::State& state) {
    ReadSetup r;
    std::mt19937 random(7);
    std::vector<uint32_t> picks(kSeeks);
    for (auto& p : picks) p = random() % (kFrames / 25) * 25;  // key frames, as a seek lands on them
    Pairs pairs;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        for (int pair = 0; pair < 3; ++pair) {
            auto b0 = std::chrono::steady_clock::now();
            for (uint32_t i : picks)
                benchmark::DoNotOptimize(::pread(r.fd, r.buf.data(), kBytes, off_t{i} * kBytes));
            const double b = Seconds(b0);
            auto c0 = std::chrono::steady_clock::now();
            for (uint32_t i : picks) {
                const uint64_t ms = FrameMs(i);
                MDB_SeekReadChannel(r.e, r.s, static_cast<uint32_t>(ms % 1000),
                                    static_cast<uint32_t>(ms / 1000));
                uint32_t len = kBytes;
                benchmark::DoNotOptimize(MDB_ReadFrame(r.e, r.s, r.buf.data(), &len, 1));
            }
            pairs.Add(b, Seconds(c0));
        }
        state.SetIterationTime(Seconds(t0));
    }
    pairs.Report(state, kSeeks);
}
BENCHMARK(BM_MdbSeekRead)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_MdbReadHour(benchmark::State& state) {
    ReadSetup r;
    Pairs pairs;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        for (int pair = 0; pair < 3; ++pair) {
            auto b0 = std::chrono::steady_clock::now();
            for (uint32_t i = 0; i < kFrames; ++i)
                benchmark::DoNotOptimize(::pread(r.fd, r.buf.data(), kBytes, off_t{i} * kBytes));
            const double b = Seconds(b0);
            auto c0 = std::chrono::steady_clock::now();
            MDB_SeekReadChannel(r.e, r.s, 0, 0);
            uint32_t len = kBytes;
            while (MDB_ReadFrame(r.e, r.s, r.buf.data(), &len, 1) == MDB_RET_OK) len = kBytes;
            pairs.Add(b, Seconds(c0));
        }
        state.SetIterationTime(Seconds(t0));
    }
    pairs.Report(state, kFrames);
}
BENCHMARK(BM_MdbReadHour)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
