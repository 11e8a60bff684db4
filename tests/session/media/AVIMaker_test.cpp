// The AVI maker over a real media cache: the frames a writer commits become
// an export file that plays, each output ends with exactly one notice, an
// MPEG-4 stream waits for a key frame that carries its size, a nearly full
// disk ends the output with its file kept, and a released slot deletes its
// files while a finished one keeps them.
#include "session/media/AVIMaker.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/MCT.h"
#include "core/MP.h"
#include "core/MPM.h"
#include "player/engine/AviExportReader.h"
#include "tests/session/media/ClipFrames.h"
#include "tests/session/media/MediaTestSupport.h"
#include "tests/support/TempAppPath.h"

namespace {

namespace fs = std::filesystem;
using namespace mediatest;

constexpr uint32_t kMakerBase = 1'700'000'000;
constexpr uint32_t kMakerUser = 0xC0FFEE;

class AviMakerTest : public ::testing::Test {
protected:
    void SetUp() override {
        MCT_Create();
        MP_SetTableSizes(MP_DEFAULT_CACHES, MP_DEFAULT_SESSIONS);
        MPM_SetTableSizes(MPM_DEFAULT_MEDIA_CACHES, MPM_DEFAULT_MEDIA_SESSIONS);
        ASSERT_EQ(MPM_InitMemPoolMedia(64, 2048, 256), 0);
        ASSERT_EQ(AVIMaker_Init(4), 0);
        cache = MPM_Create_Media_Cache(8, 128);
        ASSERT_GT(cache, 0);
        writer = MPM_RegisterSessionEx(cache, 0, 1, 2, 2, 0);
        ASSERT_GT(writer, 0);
        owner = MCT_RegisterModule(1, 0, 0);
        ASSERT_NE(owner, 0);
        folder = dir.path().string() + "/";
    }
    void TearDown() override {
        AVIMaker_SetFreeSpaceProbe(nullptr);
        AVIMaker_Shutdown();
        MPM_UnregisterSession(writer);
        mpm_DestroyCache(cache);
        MCT_UnregisterModule(owner);
        MPM_ReleaseMemPoolMedia();
        MCT_Destroy();
    }

    void Write(const testclips::Frame& f, uint32_t ms) {
        ASSERT_TRUE(mediatest::Eventually(
            [&] { return WriteClipFrame(writer, f, kMakerBase + ms / 1000, ms % 1000, 1); }));
    }
    void WriteClip(const testclips::Clip& clip, size_t from = 0, size_t to = SIZE_MAX) {
        for (size_t i = from; i < std::min(to, clip.frames.size()); ++i)
            Write(clip.frames[i], clip.frames[i].timeMs);
    }
    // The next end notice for the owner (0 when none came within `wait`
    // units of about 1 ms), with its payload checked.
    uint16_t Notice(uint16_t wait = 3000) {
        uint32_t user = 0;
        uint16_t length = sizeof user, sender = 0;
        const uint16_t id = MCT_WaitMessage(owner, &sender, &user, &length, wait);
        if (id) {
            EXPECT_EQ(user, kMakerUser);
        }
        return id;
    }
    // Finishes the slot once the maker took the frame at `lastMs`; its one notice.
    void FinishAfter(int slot, uint32_t lastMs) {
        ASSERT_TRUE(mediatest::Eventually([&] {
            uint32_t s = 0, ms = 0;
            AVIMaker_GetLastFrameTime(slot, &s, &ms);
            return (s - kMakerBase) * 1000 + ms == lastMs;
        }));
        ASSERT_EQ(AVIMaker_Finish(slot), 0);
        EXPECT_EQ(Notice(), AVIMAKER_ENDED);
    }
    int OpenSlot() {
        const int slot = AVIMaker_Open(cache, owner, kMakerUser);
        EXPECT_GE(slot, 0);
        return slot;
    }

    testsupport::TempDir dir;
    std::string folder;
    int cache = 0, writer = 0;
    uint16_t owner = 0;
};

testclips::Clip Clip(const char* name) {
    auto c = testclips::ReadClip(testclips::ClipPath(name));
    EXPECT_TRUE(c);
    return c ? *c : testclips::Clip{};
}

TEST_F(AviMakerTest, AnOutputEndsAtItsEndTimeWithAFileThatPlays) {
    const testclips::Clip clip = Clip(testclips::kClipH264);
    const int slot = OpenSlot();
    AviFileInformation info;
    info.timeZone = 20;
    info.summerTime = 1;
    info.digest = true;
    ASSERT_EQ(AVIMaker_SetInformation(slot, info), 0);
    // Frames at 0 to 3.8 s; the output ends after the frame at 3 s.
    ASSERT_EQ(AVIMaker_SetEndTime(slot, kMakerBase + 3, 0), 0);
    ASSERT_EQ(AVIMaker_SetOutput(slot, folder.c_str(), "ch1", 0), 0);
    WriteClip(clip);
    EXPECT_EQ(Notice(), AVIMAKER_ENDED);
    EXPECT_EQ(Notice(150), 0);  // exactly one
    uint32_t s = 0, ms = 0;
    ASSERT_EQ(AVIMaker_GetLastFrameTime(slot, &s, &ms), 0);
    EXPECT_EQ(s, kMakerBase + 3);

    AviExportReader r;
    std::string reason;
    ASSERT_TRUE(r.Open(folder + "ch1.avi", &reason)) << reason;
    EXPECT_EQ(r.Tag().timeZone, 20);
    EXPECT_EQ(r.Tag().digestFlag, 1);
    std::vector<uint8_t> data;
    size_t frames = 0;
    for (size_t i = 0; i < r.VideoIndex().size(); ++i) {
        uint32_t sec = 0, msec = 0;
        ASSERT_TRUE(r.ReadVideo(i, data, &sec, &msec));
        if (data.empty()) continue;
        EXPECT_EQ(data, clip.frames[frames].data) << i;
        EXPECT_EQ((sec - kMakerBase) * 1000 + msec, clip.frames[frames].timeMs);
        ++frames;
    }
    EXPECT_EQ(frames, 16u);  // 0 to 3 s at 5 a second
    EXPECT_EQ(AVIMaker_Release(slot), 0);
    EXPECT_TRUE(fs::exists(folder + "ch1.avi"));  // an ended output keeps its file
}

TEST_F(AviMakerTest, AnMpeg4StreamWaitsForAKeyFrameThatCarriesItsSize) {
    testclips::Clip clip = Clip(testclips::kClipMpeg4);
    // The first key frame without its video object layer header: from its
    // picture's start code on.
    std::vector<uint8_t>& key = clip.frames[0].data;
    const uint8_t vop[] = {0, 0, 1, 0xB6};
    const auto at = std::search(key.begin(), key.end(), std::begin(vop), std::end(vop));
    ASSERT_NE(at, key.end());
    key.erase(key.begin(), at);
    const int slot = OpenSlot();
    ASSERT_EQ(AVIMaker_SetOutput(slot, folder.c_str(), "mp4", 0), 0);
    WriteClip(clip);
    FinishAfter(slot, clip.frames.back().timeMs);
    AviExportReader r;
    ASSERT_TRUE(r.Open(folder + "mp4.avi"));
    std::vector<uint8_t> data;
    ASSERT_TRUE(r.ReadVideo(0, data));
    EXPECT_EQ(data, clip.frames[10].data);  // the second key frame, which has the header
    EXPECT_EQ(r.Width(), 176);
}

TEST_F(AviMakerTest, SoundGoesInBesideThePicturesUnlessTheFileCannotStoreIt) {
    const testclips::Clip clip = Clip(testclips::kClipH264);
    struct Case {
        const char* what;
        int codec;
        bool stored;
    } cases[] = {{"mu-law", 129, true}, {"G.722, which AVI files do not carry", 131, false}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = "sound" + std::to_string(n);
        const uint32_t base = 100'000 * static_cast<uint32_t>(++n);
        const int slot = OpenSlot();
        ASSERT_EQ(AVIMaker_SetOutput(slot, folder.c_str(), name.c_str(), 0), 0);
        std::vector<uint8_t> sent;
        for (size_t i = 0; i < clip.frames.size(); ++i) {
            Write(clip.frames[i], base + clip.frames[i].timeMs);
            std::vector<uint8_t> unit(160);
            for (size_t k = 0; k < unit.size(); ++k) unit[k] = uint8_t(i * 7 + k);
            AudioBlock* b = nullptr;
            ASSERT_TRUE(mediatest::Eventually([&] { return MPM_GetAudioBuffer(writer, &b) == 0 && b; }));
            b->dataStart = b->data;
            std::memcpy(b->dataStart, unit.data(), unit.size());
            b->used = uint32_t(unit.size());
            b->next = b->prev = nullptr;
            b->mediaWord[MPM_BLOCK_WORD_CODEC] = uint32_t(c.codec);
            // A full cache takes the buffer once the maker has read one.
            ASSERT_TRUE(mediatest::Eventually([&] { return MPM_RetAudioBuffer(writer, b) == 0; }));
            sent.insert(sent.end(), unit.begin(), unit.end());
        }
        FinishAfter(slot, base + clip.frames.back().timeMs);
        AviExportReader r;
        std::string reason;
        ASSERT_TRUE(r.Open(folder + name + ".avi", &reason)) << reason;
        size_t pictures = 0;
        std::vector<uint8_t> data, sound;
        for (size_t i = 0; i < r.VideoIndex().size(); ++i) pictures += r.ReadVideo(i, data) && !data.empty();
        EXPECT_EQ(pictures, clip.frames.size());
        for (size_t i = 0; i < r.AudioIndex().size(); ++i) {
            ASSERT_TRUE(r.ReadAudio(i, data));
            sound.insert(sound.end(), data.begin(), data.end());
        }
        EXPECT_EQ(r.AudioCodec(), c.stored ? c.codec : 0);
        EXPECT_EQ(sound, c.stored ? sent : std::vector<uint8_t>{});
        EXPECT_EQ(AVIMaker_Release(slot), 0);
    }
}

TEST_F(AviMakerTest, NotesForEveryWayAnOutputEnds) {
    const testclips::Clip clip = Clip(testclips::kClipH264);
    struct Case {
        const char* what;
        uint64_t freeBytes;
        size_t framesBeforeFinish;
        uint16_t notice;
        bool fileKept;
    };
    const Case cases[] = {
        {"finished while writing", UINT64_MAX, 12, AVIMAKER_ENDED, true},
        {"finished before a key frame", UINT64_MAX, 0, AVIMAKER_NO_FILE, false},
        {"10 MiB free", AVIMAKER_MIN_FREE_BYTES, 40, AVIMAKER_DISK_FULL, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::atomic<int> probes{0};
        AVIMaker_SetFreeSpaceProbe([&](const std::string&, uint64_t* free) {
            // A nearly full disk at first (read again once a quarter of the
            // 64 KiB above the margin is written), then as the case says.
            *free = ++probes > 1 ? c.freeBytes : AVIMAKER_MIN_FREE_BYTES + (64u << 10);
            return true;
        });
        const std::string name = "out" + std::to_string(n++);
        const int slot = OpenSlot();
        ASSERT_EQ(AVIMaker_SetOutput(slot, folder.c_str(), name.c_str(), 0), 0);
        const uint32_t base = 100'000 * static_cast<uint32_t>(n);
        // The clip over and over, each pass after the one before.
        const size_t count = clip.frames.size();
        auto msOf = [&](size_t i) {
            return base + static_cast<uint32_t>(i / count) * clip.DurationMs() +
                   clip.frames[i % count].timeMs;
        };
        for (size_t i = 0; i < c.framesBeforeFinish; ++i) Write(clip.frames[i % count], msOf(i));
        if (c.notice != AVIMAKER_DISK_FULL) {
            mediatest::Eventually([&] {
                uint32_t s = 0, ms = 0;
                AVIMaker_GetLastFrameTime(slot, &s, &ms);
                return c.framesBeforeFinish == 0 ||
                       (s - kMakerBase) * 1000 + ms == msOf(c.framesBeforeFinish - 1);
            });
            ASSERT_EQ(AVIMaker_Finish(slot), 0);
        }
        EXPECT_EQ(Notice(), c.notice);
        EXPECT_EQ(Notice(150), 0);
        const std::string path = folder + name + ".avi";
        EXPECT_EQ(fs::exists(path), c.fileKept);
        if (c.fileKept) {
            AviExportReader r;
            std::string reason;
            EXPECT_TRUE(r.Open(path, &reason)) << reason;
        }
        EXPECT_EQ(AVIMaker_Release(slot), 0);
        EXPECT_EQ(fs::exists(path), c.fileKept);
    }
}

TEST_F(AviMakerTest, ASizeLimitGivesSeveralWholeFiles) {
    const testclips::Clip clip = Clip(testclips::kClipH264);
    const int slot = OpenSlot();
    ASSERT_EQ(AVIMaker_SetOutput(slot, folder.c_str(), "split", 1000), 0);  // a new file at every key frame
    WriteClip(clip);
    FinishAfter(slot, clip.frames.back().timeMs);
    EXPECT_EQ(AVIMaker_Release(slot), 0);
    size_t frames = 0;
    for (const char* name : {"split.avi", "split_1.avi"}) {
        AviExportReader r;
        std::string reason;
        ASSERT_TRUE(r.Open(folder + name, &reason)) << name << ": " << reason;
        EXPECT_FALSE(r.Walked());
        EXPECT_EQ(r.VideoIndex().front().flags, 0x10u);
        for (const AviIndexEntry& e : r.VideoIndex()) frames += e.size > 0;
    }
    EXPECT_EQ(frames, clip.frames.size());
    EXPECT_FALSE(fs::exists(folder + "split_2.avi"));
}

TEST_F(AviMakerTest, ASlotReleasedWhileWritingDeletesItsFiles) {
    const testclips::Clip clip = Clip(testclips::kClipH264);
    const int slot = OpenSlot();
    ASSERT_EQ(AVIMaker_SetOutput(slot, folder.c_str(), "gone", 1000), 0);  // splits at every key frame
    WriteClip(clip);
    ASSERT_TRUE(mediatest::Eventually([&] { return fs::exists(folder + "gone_1.avi"); }));
    ASSERT_EQ(AVIMaker_Release(slot), 0);
    EXPECT_FALSE(fs::exists(folder + "gone.avi"));
    EXPECT_FALSE(fs::exists(folder + "gone_1.avi"));
    EXPECT_EQ(AVIMaker_Release(slot), -1);
    EXPECT_EQ(AVIMaker_SetOutput(slot, folder.c_str(), "x", 0), -1);
}

// The bytes of one fixed export, as the maker writes them today: pictures
// in one cache block and in many, odd sizes (pad bytes), a gap of fillers,
// sound between the pictures and the digest, past the writer's buffer
// several times. Everything is in the cache before the output starts, so
// the order the maker takes it in is fixed. Any change to how the maker and
// the writer move the bytes must leave the file as it is.
TEST_F(AviMakerTest, AFixedExportKeepsItsBytes) {
    const testclips::Clip clip = Clip(testclips::kClipH264Large);
    ASSERT_FALSE(clip.frames.empty());
    // A cache that holds the whole export in place of the fixture's.
    MPM_UnregisterSession(writer);
    mpm_DestroyCache(cache);
    cache = MPM_Create_Media_Cache(64, 200);
    ASSERT_GT(cache, 0);
    writer = MPM_RegisterSessionEx(cache, 0, 1, 2, 2, 0);
    ASSERT_GT(writer, 0);
    const int slot = OpenSlot();
    ASSERT_GE(slot, 0);
    AviFileInformation info;
    info.timeZone = 7;
    info.summerTime = 1;
    info.digest = true;
    ASSERT_EQ(AVIMaker_SetInformation(slot, info), 0);
    constexpr size_t kFrames = 180;
    uint32_t ms = 0;
    for (size_t i = 0; i < kFrames; ++i) {
        testclips::Frame f = clip.frames[i % clip.frames.size()];
        // Padding behind the picture: sizes from a few bytes over the
        // picture to several blocks, odd and even.
        for (size_t k = 0, pad = (i * 2654435761u) % 9001; k < pad; ++k)
            f.data.push_back(static_cast<uint8_t>(i + k * 13));
        ms = static_cast<uint32_t>(i * 40 + (i >= 90 ? 1500 : 0));  // 25 a second, a 1.5 s gap
        ASSERT_TRUE(WriteClipFrame(writer, f, kMakerBase + ms / 1000, ms % 1000, 1)) << i;
        if (i % 3 != 0 || i / 3 >= 60) continue;
        AudioBlock* b = nullptr;
        ASSERT_EQ(MPM_GetAudioBuffer(writer, &b), 0);
        ASSERT_NE(b, nullptr);
        b->dataStart = b->data;
        b->used = 160 + static_cast<uint32_t>(i % 2);
        for (uint32_t k = 0; k < b->used; ++k) b->dataStart[k] = static_cast<uint8_t>(i * 5 + k);
        b->next = b->prev = nullptr;
        b->mediaWord[MPM_BLOCK_WORD_CODEC] = 129;  // mu-law
        ASSERT_EQ(MPM_RetAudioBuffer(writer, b), 0);
    }
    ASSERT_EQ(AVIMaker_SetEndTime(slot, kMakerBase + ms / 1000, ms % 1000), 0);
    ASSERT_EQ(AVIMaker_SetOutput(slot, folder.c_str(), "fixed", 0), 0);
    EXPECT_EQ(Notice(), AVIMAKER_ENDED);
    EXPECT_EQ(AVIMaker_Release(slot), 0);

    std::ifstream file(folder + "fixed.avi", std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), {}};
    uint64_t hash = 14695981039346656037ull;  // FNV-1a
    for (uint8_t b : bytes) hash = (hash ^ b) * 1099511628211ull;
    EXPECT_EQ(bytes.size(), 983504u);
    EXPECT_EQ(hash, 13470083317821877720ull);
    // What the bytes hold: every picture, the sound and the gap's fillers.
    AviExportReader r;
    ASSERT_TRUE(r.Open(folder + "fixed.avi"));
    size_t pictures = 0, fillers = 0;
    for (const AviIndexEntry& e : r.VideoIndex()) (e.size ? pictures : fillers)++;
    EXPECT_EQ(pictures, kFrames);
    EXPECT_GT(fillers, 30u);
    EXPECT_EQ(r.AudioIndex().size(), 60u);
}

}  // namespace
