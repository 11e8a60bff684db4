// Writing and checking an AVI export beside the plain work on the same bytes.
//
//   BM_AviExportWrite: 1 GiB of 64 KiB key frames (a JPEG picture of the test
//     clip, padded behind its end marker) written as an export with the
//     digest on, in turns with a bare pass that fwrites the same payloads
//     with an 8-byte chunk header and an 8-byte stamp each to a plain file
//     and hashes them with one-shot MD5 per frame. Reported: MiB/s of each
//     side and ratio = export time ÷ bare time.
//   BM_AviExportCheck: the consistency check of that export (the digest over
//     the whole file in 1024-byte blocks) in turns with reading the same file
//     in 1 MiB blocks and hashing them with MD5. Both read from the page
//     cache after the first pass. Reported as above.
//
// CADDOW_BENCH_AVI_MIB sets the size (default 1024).
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "core/MediaWords.h"
#include "player/engine/AviExportFile.h"
#include "player/engine/FCC.h"
#include "tools/testclips/TestClip.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr size_t kFrameBytes = 64 * 1024;

size_t TotalBytes() {
    const char* mib = std::getenv("CADDOW_BENCH_AVI_MIB");
    return (mib ? std::strtoull(mib, nullptr, 10) : 1024) * 1024 * 1024;
}

fs::path Folder() {
    const fs::path folder = fs::temp_directory_path() / ("caddow-bench-avi-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    return folder;
}

std::vector<uint8_t> Frame() {
    auto clip = testclips::ReadClip(testclips::ClipPath(testclips::kClipMjpeg));
    std::vector<uint8_t> frame = clip ? clip->frames.at(0).data : std::vector<uint8_t>{};
    frame.resize(kFrameBytes, 0x5A);
    return frame;
}

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// Writes the export (digest on) into `folder`: its path.
fs::path WriteExport(const fs::path& folder, const std::vector<uint8_t>& frame, size_t total) {
    AviExportOptions o;
    o.folder = folder.string() + "/";
    o.name = "bench";
    o.digest = true;
    AviExportFile file(o);
    file.Create();
    uint64_t ms = 0;
    for (size_t written = 0; written < total; written += frame.size(), ms += 33)
        file.WriteVideo(frame.data(), static_cast<uint32_t>(frame.size()), true, MEDIA_CODEC_JPEG,
                        static_cast<uint32_t>(1'700'000'000 + ms / 1000), static_cast<uint32_t>(ms % 1000));
    file.Close();
    return folder / "bench.avi";
}

void BareWrite(const fs::path& path, const std::vector<uint8_t>& frame, size_t total) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    EVP_MD_CTX* md5 = EVP_MD_CTX_new();
    EVP_DigestInit_ex(md5, EVP_md5(), nullptr);
    const uint8_t head[8] = {'0', '0', 'd', 'c'};
    const uint8_t stamp[8] = {};
    for (size_t written = 0; written < total; written += frame.size()) {
        std::fwrite(head, 1, sizeof head, f);
        std::fwrite(frame.data(), 1, frame.size(), f);
        std::fwrite(stamp, 1, sizeof stamp, f);
        EVP_DigestUpdate(md5, head, sizeof head);
        EVP_DigestUpdate(md5, frame.data(), frame.size());
        EVP_DigestUpdate(md5, stamp, sizeof stamp);
    }
    uint8_t out[EVP_MAX_MD_SIZE];
    unsigned len = 0;
    EVP_DigestFinal_ex(md5, out, &len);
    EVP_MD_CTX_free(md5);
    std::fclose(f);
}

void BM_AviExportWrite(benchmark::State& state) {
    const fs::path folder = Folder();
    const std::vector<uint8_t> frame = Frame();
    const size_t total = TotalBytes();
    Clock::duration ours{}, bare{};
    for (auto _ : state) {
        const auto t0 = Clock::now();
        WriteExport(folder, frame, total);
        const auto t1 = Clock::now();
        BareWrite(folder / "bare.bin", frame, total);
        const auto t2 = Clock::now();
        ours += t1 - t0;
        bare += t2 - t1;
    }
    const double mib = double(total) * double(state.iterations()) / (1024.0 * 1024.0);
    state.counters["export_MiB_s"] = mib / Seconds(ours);
    state.counters["bare_MiB_s"] = mib / Seconds(bare);
    state.counters["ratio"] = Seconds(ours) / Seconds(bare);
    fs::remove_all(folder);
}
BENCHMARK(BM_AviExportWrite)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BareCheck(const fs::path& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    EVP_MD_CTX* md5 = EVP_MD_CTX_new();
    EVP_DigestInit_ex(md5, EVP_md5(), nullptr);
    std::vector<uint8_t> block(1 << 20);
    for (size_t n; (n = std::fread(block.data(), 1, block.size(), f)) > 0;)
        EVP_DigestUpdate(md5, block.data(), n);
    uint8_t out[EVP_MAX_MD_SIZE];
    unsigned len = 0;
    EVP_DigestFinal_ex(md5, out, &len);
    EVP_MD_CTX_free(md5);
    std::fclose(f);
}

void FccDone(int result, void* user) {
    *static_cast<int*>(user) = result;
}

void BM_AviExportCheck(benchmark::State& state) {
    const fs::path folder = Folder();
    const fs::path path = WriteExport(folder, Frame(), TotalBytes());
    BareCheck(path);  // into the page cache for both sides
    Clock::duration ours{}, bare{};
    int result = 1;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        FCC_Free(FCC_Start(path.c_str(), FccDone, &result));
        const auto t1 = Clock::now();
        BareCheck(path);
        const auto t2 = Clock::now();
        ours += t1 - t0;
        bare += t2 - t1;
    }
    if (result != FCC_AUTHENTIC) state.SkipWithError("the export did not check authentic");
    const double mib = double(fs::file_size(path)) * double(state.iterations()) / (1024.0 * 1024.0);
    state.counters["check_MiB_s"] = mib / Seconds(ours);
    state.counters["bare_MiB_s"] = mib / Seconds(bare);
    state.counters["ratio"] = Seconds(ours) / Seconds(bare);
    fs::remove_all(folder);
}
BENCHMARK(BM_AviExportCheck)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

}  // namespace
