// The AVI export reader: what the writer wrote reads back (frames, flags,
// stamps, fillers, audio, tag), a file whose writer was killed plays by
// walking its chunks, and damaged files play what is readable or are
// refused with a reason, never read out of bounds and never written to.
#include "player/engine/AviExportReader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "tests/player/engine/AviTestFiles.h"
#include "tests/support/TempAppPath.h"

namespace {

using namespace avitest;
namespace fs = std::filesystem;

struct Written {
    struct Frame {
        Bytes data;  // empty: a filler
        bool key = false;
        uint32_t seconds = 0, milliseconds = 0;
    };
    std::vector<Frame> video;
    std::vector<Bytes> audio;
};

// The H.264 clip (5 frames a second, so 5 fillers between frames at the
// nominal 30) with a mu-law chunk behind every frame and a 400 ms gap after
// frame 3.
Written WriteH264WithAudio(const fs::path& file, uint16_t zone = 12, uint16_t summer = 1) {
    static const testclips::Clip clip = LoadClip(testclips::kClipH264);
    AviExportOptions o = Options(file.parent_path(), file.stem().string());
    o.timeZone = zone;
    o.summerTime = summer;
    o.digest = true;
    AviExportFile writer(o);
    EXPECT_EQ(writer.Create(), AVI_WRITTEN);
    Written w;
    for (size_t i = 0; i < clip.frames.size(); ++i) {
        const testclips::Frame& f = clip.frames[i];
        const uint32_t ms = f.timeMs + (i > 3 ? 400 : 0);
        if (i > 0) {
            // The fillers the writer puts before this frame (nominal 30 a second).
            while ((w.video.size() + 1) * 1000 < ms * 30ull) w.video.push_back({});
        }
        EXPECT_EQ(writer.WriteVideo(f.data.data(), static_cast<uint32_t>(f.data.size()), f.key,
                                    MEDIA_CODEC_H264, kBaseSeconds + ms / 1000, ms % 1000),
                  AVI_WRITTEN);
        w.video.push_back({f.data, f.key, kBaseSeconds + ms / 1000, ms % 1000});
        Bytes audio(160 + i, static_cast<uint8_t>(i));  // odd and even lengths
        EXPECT_EQ(writer.WriteAudio(audio.data(), static_cast<uint32_t>(audio.size()), 129, 1, 8000, 8),
                  AVI_WRITTEN);
        w.audio.push_back(audio);
    }
    EXPECT_EQ(writer.Close(), AVI_WRITTEN);
    return w;
}

void ExpectReadsBack(AviExportReader& r, const Written& w, bool withFlags) {
    ASSERT_EQ(r.VideoIndex().size(), w.video.size());
    for (size_t i = 0; i < w.video.size(); ++i) {
        SCOPED_TRACE(i);
        Bytes data;
        uint32_t s = 0, ms = 0;
        ASSERT_TRUE(r.ReadVideo(i, data, &s, &ms));
        EXPECT_EQ(data, w.video[i].data);
        if (w.video[i].data.empty()) continue;
        EXPECT_EQ(s, w.video[i].seconds);
        EXPECT_EQ(ms, w.video[i].milliseconds);
        if (withFlags) {
            EXPECT_EQ((r.VideoIndex()[i].flags & AVI_KEY_FRAME_FLAG) != 0, w.video[i].key);
        }
    }
    ASSERT_EQ(r.AudioIndex().size(), w.audio.size());
    for (size_t i = 0; i < w.audio.size(); ++i) {
        Bytes data;
        ASSERT_TRUE(r.ReadAudio(i, data));
        EXPECT_EQ(data, w.audio[i]) << i;
    }
}

TEST(AviExportReader, ReadsBackWhatWasWritten) {
    testsupport::TempDir dir;
    const Written w = WriteH264WithAudio(dir.path() / "rec.avi");
    ASSERT_EQ(w.video.size(), 126u);

    AviExportReader r;
    std::string reason;
    ASSERT_TRUE(r.Open((dir.path() / "rec.avi").string(), &reason)) << reason;
    EXPECT_FALSE(r.Walked());
    EXPECT_EQ(r.VideoKind(), MEDIA_CODEC_H264);
    EXPECT_EQ(r.Width(), 176);
    EXPECT_EQ(r.Height(), 144);
    EXPECT_EQ(r.FrameRate(), 30u);
    EXPECT_EQ(r.DurationMs(), 126u * 1000 / 30);
    EXPECT_EQ(r.AudioCodec(), 129);
    EXPECT_EQ(r.Audio().formatTag, 7);
    EXPECT_EQ(r.Audio().sampleRate, 8000u);
    EXPECT_EQ(r.AudioChunkPeriod(), 126u * 1000 / 30 / 20);
    EXPECT_TRUE(r.Tagged());
    EXPECT_EQ(r.Tag().timeZone, 12);
    EXPECT_EQ(r.Tag().summerTime, 1);
    EXPECT_EQ(r.Tag().digestFlag, 1);
    ExpectReadsBack(r, w, true);
    Bytes none;
    EXPECT_FALSE(r.ReadVideo(w.video.size(), none));
}

TEST(AviExportReader, AFileWhoseWriterWasKilledPlaysByWalkingItsChunks) {
    testsupport::TempDir dir;
    const Written w = WriteH264WithAudio(dir.path() / "rec.avi");
    Bytes b = ReadBytes(dir.path() / "rec.avi");
    // What a killed writer leaves: no header, no index, a last chunk cut short.
    const size_t moviEnd = 366 + Get32(b, 362);
    b.resize(moviEnd);
    std::fill(b.begin(), b.begin() + 370, 0);
    b.insert(b.end(), {'0', '0', 'd', 'c', 0x40, 0, 0, 0, 1, 2, 3});
    WriteBytes(dir.path() / "killed.avi", b);

    AviExportReader r;
    std::string reason;
    ASSERT_TRUE(r.Open((dir.path() / "killed.avi").string(), &reason)) << reason;
    EXPECT_TRUE(r.Walked());
    EXPECT_FALSE(r.Tagged());
    EXPECT_EQ(r.VideoKind(), MEDIA_CODEC_H264);
    EXPECT_EQ(r.Width(), 176);
    EXPECT_EQ(r.AudioCodec(), 0);  // its format was in the header
    // Key frames are told by the picture size they carry.
    ExpectReadsBack(r, w, true);
}

// The checksum and modification time of a file, to show reading never writes.
struct FileState {
    Bytes bytes;
    int64_t mtime = 0;
    bool operator==(const FileState&) const = default;
};
FileState StateOf(const fs::path& p) {
    struct stat st {};
    ::stat(p.c_str(), &st);
    return {ReadBytes(p), static_cast<int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
}

TEST(AviExportReader, DamagedFilesPlayWhatIsReadableOrAreRefusedWithAReason) {
    testsupport::TempDir dir;
    const size_t all = WriteH264WithAudio(dir.path() / "rec.avi").video.size();
    const Bytes good = ReadBytes(dir.path() / "rec.avi");
    const size_t idx = 366 + Get32(good, 362);
    const size_t entries = idx + 8;
    size_t videoInFirstTen = 0;
    for (size_t i = 0; i < 10; ++i) videoInFirstTen += FourCc(good, entries + 16 * i) == "00dc";
    ASSERT_LT(videoInFirstTen, all) << "the first ten entries name only some of the frames";
    struct Case {
        const char* what;
        std::function<void(Bytes&)> damage;
        bool opens;
        size_t videoEntries;  // when it opens
    };
    const Case cases[] = {
        {"zero header", [](Bytes& b) { std::fill(b.begin(), b.begin() + 370, 0); }, true, all},
        {"frame rate 0", [](Bytes& b) { AviPut32(b.data() + 132, 0); }, true, all},
        {"idx1 missing", [&](Bytes& b) { b.resize(idx); }, true, all},
        {"idx1 renamed", [&](Bytes& b) { b[idx] = 'X'; }, true, all},
        // An index that names fewer frames than the file holds: the chunks
        // are walked, every frame plays.
        {"idx1 cut", [&](Bytes& b) { b.resize(entries + 16 * 10 + 5); }, true, all},
        {"idx1 of fewer entries than the frame count",
         [&](Bytes& b) { AviPut32(b.data() + idx + 4, 16 * 10); }, true, all},
        {"entry past the end", [&](Bytes& b) { AviPut32(b.data() + entries + 8, 0x7FFFFFF0); }, true,
         all - 1},
        {"entry size 0x7FFFFFFF", [&](Bytes& b) { AviPut32(b.data() + entries + 12, 0x7FFFFFFF); }, true,
         all - 1},
        {"idx1 size 0x7FFFFFFF", [&](Bytes& b) { AviPut32(b.data() + idx + 4, 0x7FFFFFFF); }, true, all},
        {"movi size 0x7FFFFFFF", [](Bytes& b) { AviPut32(b.data() + 362, 0x7FFFFFFF); }, true, all},
        {"JUNK size 30", [](Bytes& b) { AviPut32(b.data() + 318, 30); }, true, all},
        {"picture size too large", [](Bytes& b) { AviPut32(b.data() + 64, 0x7FFFFFFF); }, true, all},
        {"audio extra size huge", [](Bytes& b) { AviPut16(b.data() + 312, 0xFFFF); }, true, all},
        {"no video left", [](Bytes& b) { b.resize(376); }, false, 0},
        {"empty file", [](Bytes& b) { b.clear(); }, false, 0},
        {"garbage", [](Bytes& b) { std::fill(b.begin(), b.end(), 0xA5); }, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes b = good;
        c.damage(b);
        const fs::path path = dir.path() / "damaged.avi";
        WriteBytes(path, b);
        const FileState before = StateOf(path);
        AviExportReader r;
        std::string reason;
        ASSERT_EQ(r.Open(path.string(), &reason), c.opens) << reason;
        if (!c.opens) {
            EXPECT_FALSE(reason.empty());
            EXPECT_FALSE(r.IsOpen());
        } else {
            EXPECT_EQ(r.VideoIndex().size(), c.videoEntries);
            EXPECT_GT(r.FrameRate(), 0u);
            EXPECT_EQ(r.Width(), 176);
            // Every entry the reader kept reads, or is refused; none crashes.
            Bytes data;
            size_t read = 0;
            for (size_t i = 0; i < r.VideoIndex().size(); ++i) read += r.ReadVideo(i, data);
            EXPECT_EQ(read, r.VideoIndex().size());
            for (size_t i = 0; i < r.AudioIndex().size(); ++i) r.ReadAudio(i, data);
            r.DurationMs();
            r.AudioChunkPeriod();
        }
        r.Close();
        EXPECT_TRUE(StateOf(path) == before);
    }
}

}  // namespace
