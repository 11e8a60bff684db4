// The file consistency check: the verdicts on genuine, changed and
// digest-less files, a check that cannot open its file, cancelling within
// one block, and files left as they were.
#include "player/engine/FCC.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include "tests/player/engine/AviTestFiles.h"
#include "tests/support/TempAppPath.h"

namespace {

using namespace avitest;
namespace fs = std::filesystem;

struct FccOutcome {
    int calls = 0;
    int result = 1;
};

void FccRecord(int result, void* user) {
    auto* o = static_cast<FccOutcome*>(user);
    ++o->calls;
    o->result = result;
}

// Runs the check to its end: the callback's result.
int Check(const fs::path& path) {
    FccOutcome outcome;
    FCC_Job* job = FCC_Start(path.c_str(), FccRecord, &outcome, std::chrono::milliseconds(0));
    EXPECT_NE(job, nullptr);
    FCC_Free(job);
    EXPECT_EQ(outcome.calls, 1);
    return outcome.result;
}

int64_t MtimeNs(const fs::path& p) {
    struct stat st {};
    ::stat(p.c_str(), &st);
    return static_cast<int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
}

TEST(FCC, VerdictsOnGenuineChangedAndDigestlessFiles) {
    testsupport::TempDir dir;
    const fs::path genuine = MakeExport(dir.path(), testclips::kClipH264);
    const Bytes good = ReadBytes(genuine);
    const size_t idx = 366 + Get32(good, 362);
    const size_t firstStamp = 378 + Get32(good, 374) + (Get32(good, 374) & 1);
    // The last video frame's stamp: behind the chunk the last "00dc" entry names.
    size_t lastStamp = 0;
    for (size_t at = idx + 8; at + 16 <= good.size(); at += 16)
        if (FourCc(good, at) == "00dc" && Get32(good, at + 12)) {
            const size_t k = Get32(good, at + 12);
            lastStamp = 366 + Get32(good, at + 8) + 8 + k + (k & 1);
        }
    ASSERT_GT(lastStamp, firstStamp);

    struct Case {
        const char* what;
        std::function<void(Bytes&)> change;
        int result;
    };
    auto flip = [](size_t at) { return [at](Bytes& b) { b[at] ^= 0x01; }; };
    const Case cases[] = {
        {"unchanged, with audio", [](Bytes&) {}, FCC_AUTHENTIC},
        {"a byte in a frame", flip(400), FCC_MODIFIED},
        {"a byte in idx1", flip(idx + 8 + 4), FCC_MODIFIED},
        {"the width", flip(64), FCC_MODIFIED},
        {"the first stamp", flip(firstStamp + 4), FCC_MODIFIED},
        {"the last stamp", flip(lastStamp), FCC_MODIFIED},
        {"the movi size", flip(362), FCC_MODIFIED},
        {"the zone", flip(326), FCC_MODIFIED},
        {"the digest", [](Bytes& b) { b[332] = b[332] == 'A' ? 'B' : 'A'; }, FCC_MODIFIED},
        {"idx1 cut", [&](Bytes& b) { b.resize(b.size() - 5); }, FCC_MODIFIED},
        {"idx1 gone", [&](Bytes& b) { b.resize(idx); }, FCC_MODIFIED},
        {"bytes appended", [](Bytes& b) { b.push_back(0); }, FCC_MODIFIED},
        {"a payload byte behind the digest", flip(357), FCC_AUTHENTIC},
        {"another tag", [](Bytes& b) { b[325] = 'X'; }, FCC_NO_DIGEST},
        {"digest flag 0", [](Bytes& b) { AviPut16(b.data() + 330, 0); }, FCC_NO_DIGEST},
        {"a 30-byte payload", [](Bytes& b) { AviPut32(b.data() + 318, 30); }, FCC_NO_DIGEST},
        {"no JUNK", [](Bytes& b) { std::memcpy(b.data() + 314, "JUNQ", 4); }, FCC_NO_DIGEST},
        {"zero header", [](Bytes& b) { std::fill(b.begin(), b.begin() + 370, 0); }, FCC_NO_DIGEST},
        {"empty", [](Bytes& b) { b.clear(); }, FCC_NO_DIGEST},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes b = good;
        c.change(b);
        const fs::path path = dir.path() / "checked.avi";
        WriteBytes(path, b);
        const int64_t mtime = MtimeNs(path);
        EXPECT_EQ(Check(path), c.result);
        EXPECT_EQ(ReadBytes(path), b);
        EXPECT_EQ(MtimeNs(path), mtime);
    }

    // Without the digest, and a genuine export smaller than one block.
    EXPECT_EQ(Check(MakeExport(dir.path(), testclips::kClipH264, true, false, "plain")), FCC_NO_DIGEST);
    const testclips::Clip solid = LoadClip(testclips::SolidClipName(0).c_str());
    AviExportOptions o = Options(dir.path(), "small");
    o.digest = true;
    AviExportFile small(o);
    ASSERT_EQ(small.Create(), AVI_WRITTEN);
    for (size_t i = 5; i < 8; ++i) {  // the 67-byte key frame and two after it
        const testclips::Frame& f = solid.frames[i];
        ASSERT_EQ(small.WriteVideo(f.data.data(), static_cast<uint32_t>(f.data.size()), f.key,
                                   MEDIA_CODEC_H264, kBaseSeconds, f.timeMs % 1000),
                  AVI_WRITTEN);
    }
    ASSERT_EQ(small.Close(), AVI_WRITTEN);
    ASSERT_LT(fs::file_size(dir.path() / "small.avi"), 1000u);
    EXPECT_EQ(Check(dir.path() / "small.avi"), FCC_AUTHENTIC);

    // A file that cannot be opened starts no check.
    FccOutcome none;
    EXPECT_EQ(FCC_Start((dir.path() / "missing.avi").c_str(), FccRecord, &none, std::chrono::milliseconds(0)),
              nullptr);
    EXPECT_EQ(none.calls, 0);
    EXPECT_EQ(FCC_GetPercent(nullptr), 0);
    FCC_Free(nullptr);
}

TEST(FCC, ThePlayersStatusFollowsTheResult) {
    const std::pair<int, int> cases[] = {{FCC_MODIFIED, FCC_STATUS_MODIFIED},
                                         {FCC_NO_DIGEST, FCC_STATUS_BROKEN},
                                         {FCC_AUTHENTIC, FCC_STATUS_AUTHENTIC},
                                         {-3, FCC_STATUS_RUNNING}};
    for (const auto& [result, status] : cases) {
        std::atomic<int> s{FCC_STATUS_RUNNING};
        FCC_SetCheckStatus(result, &s);
        EXPECT_EQ(s.load(), status) << result;
    }
}

// A file in memory that sets `cancel` when a read crosses `mark` from below:
// only the bulk pass does (the first block lies before the mark, the index
// behind it).
struct CancellingFile {
    Bytes bytes;
    size_t mark = 0;
    std::atomic<bool>* cancel = nullptr;
    size_t at = 0;
};

std::FILE* OpenCancelling(CancellingFile& c) {
    cookie_io_functions_t io{};
    io.read = [](void* cookie, char* buf, size_t n) -> ssize_t {
        auto* f = static_cast<CancellingFile*>(cookie);
        const size_t take = std::min(n, f->bytes.size() - std::min(f->at, f->bytes.size()));
        std::memcpy(buf, f->bytes.data() + f->at, take);
        if (f->at <= f->mark && f->at + take > f->mark) f->cancel->store(true);
        f->at += take;
        return static_cast<ssize_t>(take);
    };
    io.seek = [](void* cookie, off64_t* offset, int whence) -> int {
        auto* f = static_cast<CancellingFile*>(cookie);
        const int64_t base = whence == SEEK_SET   ? 0
                             : whence == SEEK_CUR ? static_cast<int64_t>(f->at)
                                                  : static_cast<int64_t>(f->bytes.size());
        f->at = static_cast<size_t>(base + *offset);
        *offset = static_cast<off64_t>(f->at);
        return 0;
    };
    std::FILE* file = fopencookie(&c, "r", io);
    std::setvbuf(file, nullptr, _IONBF, 0);  // every block one read
    return file;
}

TEST(FCC, ACheckCancelledAt40PercentEndsWithinOneBlock) {
    testsupport::TempDir dir;
    const Bytes b = ReadBytes(MakeExport(dir.path(), testclips::kClipMpeg4));
    ASSERT_GT(b.size(), 16u * 1024);
    std::atomic<bool> cancel{false};
    std::atomic<uint64_t> done{0};
    CancellingFile c{b, b.size() * 40 / 100, &cancel};
    std::FILE* file = OpenCancelling(c);
    std::array<uint8_t, 16> digest{};
    digest.fill(7);
    EXPECT_EQ(ComputeAviDigest(file, digest, cancel, done), -1);
    std::fclose(file);
    EXPECT_TRUE(cancel.load());
    EXPECT_EQ(digest, (std::array<uint8_t, 16>{}));
    // The block that crossed the mark was the last one hashed.
    const uint64_t bulkAtMark = c.mark - AVI_FIRST_CHUNK_OFFSET;
    EXPECT_GT(done.load(), bulkAtMark);
    EXPECT_LE(done.load(), bulkAtMark + 1024);

    // Uncancelled, the same file gives the stored digest's field.
    std::atomic<bool> never{false};
    done = 0;
    CancellingFile whole{b, b.size(), &never};
    file = OpenCancelling(whole);
    EXPECT_EQ(ComputeAviDigest(file, digest, never, done),
              314 + AVI_TAG_DIGEST_FIELD);  // "JUNK" at 314 with mu-law
    std::fclose(file);
    EXPECT_EQ(done.load(), b.size() - AVI_FIRST_CHUNK_OFFSET);
}

}  // namespace
