// Recording from a media cache beside plain appends of the same bytes, in
// the same run: 20,000 frames of 1,000 bytes (13 minutes of a channel at
// 25 frames a second, a key frame every 25).
//
//   BM_MdbmRecordFromCache  control: the frames are put into a media cache
//                           one by one and a write session of the manager
//                           records them (its thread takes them, writes data
//                           files and index), until the cache is empty and
//                           the session stopped; bare: stdio appends of the
//                           same frames to one file.
// Three pairs of passes (bare, then control); reported: ratio_to_bare, the
// median of the pairs' wall-time ratios, and both sides' frames per second.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "core/MCT.h"
#include "core/MP.h"
#include "core/MPM.h"
#include "core/MediaWords.h"
#include "player/engine/MDBM.h"
#include "player/engine/MDBM_Write.h"

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kRecFrames = 20'000;
constexpr uint32_t kRecBytes = 1'000;
constexpr uint64_t kRecStartMs = 1'700'000'000'000;

double RecSeconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

struct RecFrames {
    RecFrames() {
        frames.reserve(kRecFrames);
        for (uint32_t i = 0; i < kRecFrames; ++i) {
            std::vector<uint8_t> b(kRecBytes);
            for (uint32_t k = 0; k < kRecBytes; ++k) b[k] = static_cast<uint8_t>(i + k);
            frames.push_back(std::move(b));
        }
    }
    std::vector<std::vector<uint8_t>> frames;
};

double RecBare(const fs::path& file, const RecFrames& f) {
    const auto t0 = std::chrono::steady_clock::now();
    std::FILE* out = std::fopen(file.c_str(), "wb");
    for (const auto& b : f.frames) std::fwrite(b.data(), 1, b.size(), out);
    std::fclose(out);
    return RecSeconds(t0);
}

// Waits (3 s at most each) for a message of `id`, passing over the notices.
void RecAwait(uint16_t client, uint16_t id) {
    uint8_t buf[1024];
    for (;;) {
        uint16_t sender = 0, length = sizeof buf;
        const uint16_t got = MCT_WaitMessage(client, &sender, buf, &length, 3000);
        if (got == id || got == 0) return;
    }
}

bool RecCacheEmpty() {
    MPM_PoolCounts c{};
    MPM_GetPoolCounts(&c);
    return c.videoFree == c.videoTotal && c.framesFree == c.framesTotal;
}

void RecPut(int producer, uint32_t i, const std::vector<uint8_t>& bytes) {
    VideoFrameRecord* rec = nullptr;
    while (MPM_GetVideoFrame(producer, &rec) != 0 || !rec) std::this_thread::yield();
    rec->frameType = i % 25 == 0 ? MPM_KEY_FRAME : 0;
    rec->totalBytes = kRecBytes;
    std::fill(std::begin(rec->mediaWord), std::end(rec->mediaWord), 0u);
    const uint64_t ms = kRecStartMs + uint64_t{i} * 40;
    rec->mediaWord[MPM_FRAME_WORD_SECONDS] = static_cast<uint32_t>(ms / 1000);
    rec->mediaWord[MPM_FRAME_WORD_MILLIS] = static_cast<uint32_t>(ms % 1000);
    rec->mediaWord[MPM_FRAME_WORD_CODEC] = MEDIA_CODEC_H264;
    VideoBlock* b = nullptr;
    while (MPM_GetVideoBuffer(producer, &b) != 0 || !b) std::this_thread::yield();
    b->dataStart = b->data;
    b->used = kRecBytes;
    b->next = b->prev = nullptr;
    b->mediaWord[MPM_BLOCK_WORD_CODEC] = MEDIA_CODEC_H264;
    std::memcpy(b->dataStart, bytes.data(), kRecBytes);
    rec->firstBlock = b;
    rec->blockCount = 1;
    while (MPM_RetVideoFrame(producer, rec) != 0) std::this_thread::yield();
}

// A fresh store recorded by a write session → seconds from the first frame
// put to the stop's answer.
double RecControl(const fs::path& store, const RecFrames& f) {
    fs::remove_all(store);
    fs::create_directories(store);
    MdbWriteConfig w;
    w.writeSessions = 1;
    MdbEngineConfig e;
    e.maxChannels = 1;
    const uint16_t reads = 1;
    const uint16_t manager = MDB_Open(store.c_str(), 0, true, &w, &reads, &e);
    const uint16_t client = MCT_RegisterModule(2, 0, 1);
    const int cache = MPM_Create_Media_Cache(64, 64);
    const int producer = MPM_RegisterSession(cache, MP_READER_PRIORITY, MP_WRITER, 0, 0);
    MdbWriteRequest q;
    q.cacheId = cache;
    q.channelId = 1;
    q.videoFormat = 4u << 8;
    q.keepTimes = 1;
    MCT_SendMessage(client, MDB_Req_OpenWrite, 0, manager, 0, 0, &q, sizeof q);
    RecAwait(client, MDB_Ack_OpenWrite);

    const auto t0 = std::chrono::steady_clock::now();
    for (uint32_t i = 0; i < kRecFrames; ++i) RecPut(producer, i, f.frames[i]);
    while (!RecCacheEmpty()) std::this_thread::yield();
    MCT_SendMessage(client, MDB_Req_StopWrite, 0, manager, 0, 0, &q, sizeof q);
    RecAwait(client, MDB_Ack_StopWrite);
    const double seconds = RecSeconds(t0);

    MDB_Close(manager);
    MPM_UnregisterSession(producer);
    mpm_DestroyCache(cache);
    MCT_UnregisterModule(client);
    return seconds;
}

void BM_MdbmRecordFromCache(benchmark::State& state) {
    const fs::path dir = fs::temp_directory_path() / ("mdbm-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    MDB_PlayerInit();
    MPM_SetTableSizes(16, 64);
    MPM_InitMemPoolMedia(64, 1024, 128);
    const RecFrames frames;
    std::vector<double> ratios;
    double bare = 0, control = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        for (int pair = 0; pair < 3; ++pair) {
            const double b = RecBare(dir / "bare", frames);
            const double c = RecControl(dir / "store", frames);
            ratios.push_back(c / b);
            bare += b;
            control += c;
        }
        state.SetIterationTime(RecSeconds(t0));
    }
    std::sort(ratios.begin(), ratios.end());
    state.counters["ratio_to_bare"] = ratios[ratios.size() / 2];
    state.counters["bare_frames_per_s"] = kRecFrames * ratios.size() / bare;
    state.counters["control_frames_per_s"] = kRecFrames * ratios.size() / control;
    MPM_ReleaseMemPoolMedia();
    MDB_PlayerRelease();
    fs::remove_all(dir);
}
BENCHMARK(BM_MdbmRecordFromCache)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
