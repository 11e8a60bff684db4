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
//   BM_MdbGotoFirstFrame  control: 50 seeks of a playing group (stop, goto,
//                     play) through the manager and the playback time
//                     control, timed from the requests to the first frame
//                     in the group's output cache; bare: the engine's own
//                     seek and read of the same frame.
//   BM_MdbPlay32x     control: the hour at 32x through the manager and the
//                     group (key frames only) on a clock set an hour ahead,
//                     so that no frame waits for its time: frames out per
//                     second; bare: the engine reading the same key frames.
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
#include <thread>
#include <vector>

#include "core/MCT.h"
#include "core/MP.h"
#include "core/MPM.h"
#include "core/MediaWords.h"
#include "platform/rt/Clock.h"
#include "player/engine/MDB.h"
#include "player/engine/MDBM.h"
#include "player/engine/PlayTimeCtrl.h"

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

constexpr int kGotos = 50;

// The hour's store opened by the manager layer, one group of one channel
// from an input to an output cache, and the engine's own read channel on
// the same store.
struct GroupSetup {
    GroupSetup() {
        EngineWrite(folder.dir / "store", Hour());
        const std::string path = (folder.dir / "store").string() + "/";
        MDB_PlayerInit();
        MPM_SetTableSizes(8, 16);
        MPM_InitMemPoolMedia(64, 256, 64);
        const uint16_t one = 1;
        manager = MDB_Open(path.c_str(), 0, false, nullptr, &one, nullptr);
        owner = MCT_RegisterModule(2, 0, 1);
        PlayTimeCtrl_Init(owner, 0);
        input = MPM_Create_Media_Cache(16, 16);
        output = MPM_Create_Media_Cache(16, 16);
        reader = MPM_RegisterSession(output, MP_READER_PRIORITY, MP_READER, 0, 0);
        group = PlayTimeCtrl_CreateGroup(1);
        PlayTimeCtrl_Register(group, manager, 1, input, output);
        Wait(PTC_Ack_Register);
        e = MDB_Create(0, 0, 1, false);
        MDB_AddStorePath(e, path.c_str());
        s = MDB_OpenReadChannel(e, 1, MDB_MEDIA_VIDEO, true);
    }
    ~GroupSetup() {
        MDB_Destroy(e);
        PlayTimeCtrl_Exit();
        MDB_Close(manager);
        MPM_UnregisterSession(reader);
        mpm_DestroyCache(input);
        mpm_DestroyCache(output);
        MCT_UnregisterModule(owner);
        MPM_ReleaseMemPoolMedia();
        MDB_PlayerRelease();
    }
    void Wait(uint16_t id) {
        // Polled: a wait of the framework runs on the installed clock.
        for (int i = 0; i < 5000; ++i) {
            PtcNotice n;
            uint16_t sender = 0, length = sizeof n;
            const uint16_t got = MCT_ReceiveMessage(owner, &length, &sender, &n);
            if (got == id) return;
            if (!got) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // Frames out of the output cache, given back at once.
    int Drain() {
        int n = 0;
        VideoFrameRecord* f = nullptr;
        while (MPM_GetVideoFrame(reader, &f) == 0 && f) {
            MPM_RetVideoFrame(reader, f);
            ++n;
        }
        return n;
    }
    void Seek(uint64_t ms, uint8_t speed) {
        PlayTimeCtrl_Stop(group);
        PlayTimeCtrl_Goto(group, static_cast<uint32_t>(ms % 1000), static_cast<uint32_t>(ms / 1000));
        PlayTimeCtrl_Play(group, speed, 1);
    }
    Folder folder;
    uint16_t manager = 0, owner = 0;
    int input = -1, output = -1, reader = -1, group = -1;
    MDB* e = nullptr;
    int s = -1;
    std::vector<uint8_t> buf = std::vector<uint8_t>(kBytes);
};

void BM_MdbGotoFirstFrame(benchmark::State& state) {
    GroupSetup g;
    std::mt19937 random(11);
    std::vector<uint32_t> picks(kGotos);
    for (auto& p : picks) p = random() % (kFrames / 25) * 25;
    Pairs pairs;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        for (int pair = 0; pair < 3; ++pair) {
            auto b0 = std::chrono::steady_clock::now();
            for (uint32_t i : picks) {
                const uint64_t ms = FrameMs(i);
                MDB_SeekReadChannel(g.e, g.s, static_cast<uint32_t>(ms % 1000),
                                    static_cast<uint32_t>(ms / 1000));
                uint32_t len = kBytes;
                benchmark::DoNotOptimize(MDB_ReadFrame(g.e, g.s, g.buf.data(), &len, 1));
            }
            const double b = Seconds(b0);
            double c = 0;
            for (uint32_t i : picks) {
                g.Drain();
                const auto c0 = std::chrono::steady_clock::now();
                g.Seek(FrameMs(i), 1);
                while (g.Drain() == 0 && Seconds(c0) < 5) std::this_thread::yield();
                c += Seconds(c0);
            }
            pairs.Add(b, c);
        }
        state.SetIterationTime(Seconds(t0));
    }
    pairs.Report(state, kGotos);
}
BENCHMARK(BM_MdbGotoFirstFrame)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_MdbPlay32x(benchmark::State& state) {
    GroupSetup g;
    rt::ManualClock clock;
    rt::SetClock(&clock);
    const int keys = static_cast<int>(kFrames / 25);
    Pairs pairs;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        for (int pair = 0; pair < 3; ++pair) {
            auto b0 = std::chrono::steady_clock::now();
            MDB_SeekReadChannel(g.e, g.s, 0, 0);
            uint32_t len = kBytes;
            while (MDB_ReadFrame(g.e, g.s, g.buf.data(), &len, 32) == MDB_RET_OK) len = kBytes;
            const double b = Seconds(b0);
            g.Drain();
            auto c0 = std::chrono::steady_clock::now();
            g.Seek(FrameMs(0), 32);
            g.Wait(PTC_Ack_Play);
            clock.Advance(std::chrono::hours(1));
            int out = 0;
            while (out < keys && Seconds(c0) < 60) {
                const int n = g.Drain();
                out += n;
                if (!n) std::this_thread::yield();
            }
            pairs.Add(b, Seconds(c0));
        }
        state.SetIterationTime(Seconds(t0));
    }
    pairs.Report(state, keys);
    state.counters["control_frames_per_s"] = 1e6 / state.counters["control_us_per_frame"];
    rt::SetClock(nullptr);
}
BENCHMARK(BM_MdbPlay32x)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
