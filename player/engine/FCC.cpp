#include "player/engine/FCC.h"

#include <openssl/evp.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>
#include <thread>

#include "platform/rt/Codec.h"
#include "platform/rt/InputFile.h"
#include "player/engine/AviLayout.h"

namespace {

constexpr size_t kFccBlock = 1024;
constexpr uint64_t kFccUnknownSize = 0x80000000ull;

bool FccReadAt(std::FILE* f, uint64_t at, void* out, size_t n) {
    return fseeko(f, static_cast<off_t>(at), SEEK_SET) == 0 && std::fread(out, 1, n, f) == n;
}

// The 8-byte stamp behind the video chunk at `chunk`.
bool FccStampOf(std::FILE* f, uint64_t chunk, uint8_t* stamp) {
    uint8_t size[4];
    if (!FccReadAt(f, chunk + 4, size, 4)) return false;
    const uint64_t k = AviGet32(size);
    return FccReadAt(f, chunk + 8 + k + (k & 1), stamp, AVI_STAMP_BYTES);
}

struct FccMd5Free {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};

}  // namespace

struct FCC_Job {
    std::FILE* file = nullptr;
    uint64_t size = kFccUnknownSize;
    std::atomic<bool> cancel{false};
    std::atomic<uint64_t> done{0};
    std::atomic<bool> running{true};
    FCC_Callback callback = nullptr;
    void* user = nullptr;
    std::thread thread;
};

long FindAviDigest(const uint8_t* bytes, size_t length) {
    if (!bytes) return -1;
    const long junk = AviFindTopChunk(bytes, length, AviFourCc("JUNK"));
    if (junk < 0) return -1;
    const size_t at = static_cast<size_t>(junk);
    if (at + AVI_TAG_DIGEST_FIELD + AVI_TAG_DIGEST_CHARS > length) return -1;
    if (AviGet32(bytes + at + 4) < AVI_TAG_MIN_DIGEST_PAYLOAD) return -1;
    if (AviGet32(bytes + at + 8) != AviFourCc("BRNT")) return -1;
    if (AviGet16(bytes + at + 16) == 0) return -1;
    return junk + static_cast<long>(AVI_TAG_DIGEST_FIELD);
}

long ComputeAviDigest(std::FILE* file, std::array<uint8_t, 16>& digest, const std::atomic<bool>& cancel,
                      std::atomic<uint64_t>& done) {
    digest.fill(0);
    if (!file) return -1;
    uint8_t head[kFccBlock];
    if (fseeko(file, 0, SEEK_SET) != 0) return -1;
    const size_t got = std::fread(head, 1, sizeof head, file);
    const long field = FindAviDigest(head, got);
    const long movi = AviFindTopChunk(head, got, AviFourCc("LIST"), AviFourCc("movi"));
    if (field < 0 || movi < 0 || static_cast<size_t>(movi) + 12 > got) return -1;
    const uint64_t moviCode = static_cast<uint64_t>(movi) + 8;
    const uint64_t moviSize = AviGet32(head + movi + 4);

    // "idx1" right behind the movi list: the first and the last video entry.
    uint8_t word[8];
    const uint64_t indexAt = moviCode + moviSize + (moviSize & 1);
    if (!FccReadAt(file, indexAt, word, 8) || AviGet32(word) != AviFourCc("idx1")) return -1;
    uint64_t entries = AviGet32(word + 4) / AVI_INDEX_ENTRY_BYTES;
    bool anyVideo = false;
    uint32_t firstVideo = 0, lastVideo = 0;
    uint8_t block[kFccBlock];
    for (uint64_t i = 0; i < entries;) {
        const size_t want =
            static_cast<size_t>(std::min<uint64_t>(entries - i, kFccBlock / AVI_INDEX_ENTRY_BYTES));
        const size_t n = std::fread(block, AVI_INDEX_ENTRY_BYTES, want, file);
        for (size_t k = 0; k < n; ++k) {
            const uint8_t* e = block + k * AVI_INDEX_ENTRY_BYTES;
            if (AviGet32(e) != AviFourCc("00dc")) continue;
            if (!anyVideo) firstVideo = AviGet32(e + 8);
            lastVideo = AviGet32(e + 8);
            anyVideo = true;
        }
        if (n < want) break;  // an index cut short by the end of the file
        i += n;
    }
    if (!anyVideo) return -1;

    std::unique_ptr<EVP_MD_CTX, FccMd5Free> md5(EVP_MD_CTX_new());
    EVP_DigestInit_ex(md5.get(), EVP_md5(), nullptr);
    if (fseeko(file, AVI_FIRST_CHUNK_OFFSET, SEEK_SET) != 0) return -1;
    for (;;) {
        if (cancel.load()) return -1;
        const size_t n = std::fread(block, 1, sizeof block, file);
        done.fetch_add(n);
        EVP_DigestUpdate(md5.get(), block, n);
        if (n < sizeof block) break;
    }
    if (std::ferror(file)) return -1;
    EVP_DigestUpdate(md5.get(), head, static_cast<size_t>(field));
    EVP_DigestUpdate(md5.get(), head + movi, 12);
    for (uint32_t offset : {firstVideo, lastVideo}) {
        uint8_t stamp[AVI_STAMP_BYTES];
        if (!FccStampOf(file, moviCode + offset, stamp)) return -1;
        EVP_DigestUpdate(md5.get(), stamp, sizeof stamp);
    }
    unsigned len = 0;
    uint8_t out[EVP_MAX_MD_SIZE];
    EVP_DigestFinal_ex(md5.get(), out, &len);
    std::memcpy(digest.data(), out, digest.size());
    return field;
}

namespace {

void FCC_MainThread(FCC_Job* job) {
    int result = FCC_NO_DIGEST;
    uint8_t head[kFccBlock];
    const size_t got = fseeko(job->file, 0, SEEK_SET) == 0 ? std::fread(head, 1, sizeof head, job->file) : 0;
    const long field = FindAviDigest(head, got);
    if (field >= 0) {
        std::array<uint8_t, 16> stored{};
        const std::string decoded = rt::Base64DecodePrefix(
            std::string_view(reinterpret_cast<const char*>(head + field), AVI_TAG_DIGEST_CHARS),
            stored.size());
        std::memcpy(stored.data(), decoded.data(), decoded.size());
        std::array<uint8_t, 16> computed{};
        const long ok = ComputeAviDigest(job->file, computed, job->cancel, job->done);
        // A computation that failed leaves the digest zero: "modified".
        if (stored == computed)
            result = ok < 0 ? FCC_NO_DIGEST : FCC_AUTHENTIC;
        else
            result = FCC_MODIFIED;
    }
    std::fclose(job->file);
    job->file = nullptr;
    job->done.store(job->size);
    if (job->callback) job->callback(result, job->user);
    job->running.store(false);
}

}  // namespace

FCC_Job* FCC_Start(const char* path, FCC_Callback callback, void* user, std::chrono::milliseconds retryWait) {
    if (!path) return nullptr;
    std::FILE* file = nullptr;
    for (int attempt = 0; attempt < 3 && !file; ++attempt) {
        if (attempt) std::this_thread::sleep_for(retryWait);
        file = rt::OpenInputStream(path);
    }
    if (!file) return nullptr;
    auto* job = new FCC_Job;
    job->file = file;
    struct stat st {};
    if (fstat(fileno(file), &st) == 0 && st.st_size > 0) job->size = static_cast<uint64_t>(st.st_size);
    job->callback = callback;
    job->user = user;
    job->thread = std::thread(FCC_MainThread, job);
    return job;
}

void FCC_Cancel(FCC_Job* job) {
    if (job) job->cancel.store(true);
}

int FCC_GetPercent(const FCC_Job* job) {
    if (!job || job->size == 0) return 0;
    const uint64_t percent = job->done.load() * 100 / job->size;
    return static_cast<int>(std::min<uint64_t>(percent, 100));
}

void FCC_Free(FCC_Job* job) {
    if (!job) return;
    if (job->thread.joinable()) job->thread.join();
    delete job;
}

void FCC_SetCheckStatus(int result, void* user) {
    auto* status = static_cast<std::atomic<int>*>(user);
    if (!status) return;
    switch (result) {
        case FCC_MODIFIED:
            status->store(FCC_STATUS_MODIFIED);
            break;
        case FCC_NO_DIGEST:
            status->store(FCC_STATUS_BROKEN);
            break;
        case FCC_AUTHENTIC:
            status->store(FCC_STATUS_AUTHENTIC);
            break;
        default:
            break;
    }
}
