// Frames per second through one frame cache: one writer and 1, 4 or 16
// readers. Every reader has reader priority, so every frame reaches every
// reader and the writer waits when the cache is full; a party that finds
// nothing yields and tries again.
//
//   BM_FrameCacheThreaded     writer and readers on their own threads
//   BM_FrameCacheInterleaved  one thread: commit a frame, then each reader
//                             takes and releases it (the cost of the
//                             operations alone, without contention)
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "core/MP.h"

namespace {

constexpr uint32_t kFrameBytes = 1600;
constexpr uint16_t kNodes = 64;

struct Cache {
    explicit Cache(int readers) {
        MP_InitMemPool();
        id = MP_CreateCache(kFrameBytes, kNodes);
        writer = MP_RegisterSessionByKind(id, MP_WRITER, MP_READER_PRIORITY);
        for (int i = 0; i < readers; ++i)
            this->readers.push_back(MP_RegisterSessionByKind(id, MP_READER, MP_READER_PRIORITY));
    }
    ~Cache() {
        for (int r : readers) MP_UnRegisterSession(r);
        MP_UnRegisterSession(writer);
        MP_Destroy_Cache(id);
        MP_ReleaseMemPool();
    }
    int id = 0;
    int writer = 0;
    std::vector<int> readers;
};

bool WriteFrame(int writer, uint32_t seq) {
    uint32_t len = kFrameBytes;
    void* buf = nullptr;
    const int r = MP_TryLockMemory(writer, &len, &buf);
    if (r != MP_OK && r != MP_OVERWRITTEN) return false;
    std::memcpy(buf, &seq, sizeof seq);
    MP_UnLockMemory(writer, buf);
    return true;
}

bool ReadFrame(int reader) {
    uint32_t len = 0;
    void* buf = nullptr;
    if (MP_TryLockMemory(reader, &len, &buf) != MP_OK) return false;
    benchmark::DoNotOptimize(*static_cast<volatile uint32_t*>(buf));
    MP_UnLockMemory(reader, buf);
    return true;
}

void BM_FrameCacheThreaded(benchmark::State& state) {
    const int readerCount = static_cast<int>(state.range(0));
    constexpr uint32_t kFramesPerRound = 20000;
    Cache cache(readerCount);
    int64_t frames = 0;
    for (auto _ : state) {
        std::vector<std::thread> threads;
        for (int r : cache.readers)
            threads.emplace_back([r] {
                for (uint32_t got = 0; got < kFramesPerRound;) {
                    if (ReadFrame(r))
                        ++got;
                    else
                        std::this_thread::yield();
                }
            });
        for (uint32_t seq = 0; seq < kFramesPerRound;) {
            if (WriteFrame(cache.writer, seq))
                ++seq;
            else
                std::this_thread::yield();
        }
        for (auto& t : threads) t.join();
        frames += kFramesPerRound;
    }
    state.SetItemsProcessed(frames);
    state.counters["frames_per_s"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FrameCacheThreaded)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FrameCacheInterleaved(benchmark::State& state) {
    Cache cache(static_cast<int>(state.range(0)));
    uint32_t seq = 0;
    for (auto _ : state) {
        WriteFrame(cache.writer, seq++);
        for (int r : cache.readers) ReadFrame(r);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["frames_per_s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FrameCacheInterleaved)->Arg(1)->Arg(4)->Arg(16);

}  // namespace
