// The AVI export writer: the exact bytes of a small export against a file
// laid out apart from it, the header fields of every audio format, fillers,
// pad bytes and stamps, what is dropped before the first key frame, and
// the splits of an output.
#include "player/engine/AviExportFile.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>

#include <csignal>
#include <filesystem>

#include "tests/player/engine/AviTestFiles.h"
#include "tests/support/TempAppPath.h"

namespace {

using namespace avitest;
namespace fs = std::filesystem;

// The clip is loaded once, on the first call, and lives until the process ends, so the returned
// reference stays valid across tests. The checked at() throws for an index the clip doesn't have.
const testclips::Frame& MjpegFrame(int i) {
    static const testclips::Clip clip = LoadClip(testclips::kClipMjpeg);
    return clip.frames.at(static_cast<size_t>(i));
}

// The stamp is split into whole seconds and a remainder: 1010 ms becomes kBaseSeconds + 1 and 10
// ms. Callers that leave `key` out send a key frame, which can open a file or start the next one.
int WriteJpeg(AviExportFile& file, int frame, uint32_t ms, bool key = true) {
    const testclips::Frame& f = MjpegFrame(frame);
    return file.WriteVideo(f.data.data(), static_cast<uint32_t>(f.data.size()), key, MEDIA_CODEC_JPEG,
                           kBaseSeconds + ms / 1000, ms % 1000);
}

// The entries of "idx1" of a closed file.
struct IndexEntry {
    std::string id;
    // `offset` counts from the word "movi" at byte 366, not from the start of the file. The first
    // chunk has offset 4, which is byte 370. `size` is the payload alone, without pad byte or
    // stamp.
    uint32_t flags, offset, size;
};
std::vector<IndexEntry> IndexOf(const Bytes& b) {
    // A list's size counts everything behind the size field, so list start + 8 + size lands on the
    // chunk after it. This only works on a closed file whose list size is final.
    const size_t idx = AVI_MOVI_LIST_OFFSET + 8 + Get32(b, AVI_MOVI_LIST_OFFSET + 4);
    EXPECT_EQ(FourCc(b, idx), "idx1");
    std::vector<IndexEntry> out;
    for (size_t at = idx + 8; at + 16 <= b.size(); at += 16)
        out.push_back({FourCc(b, at), Get32(b, at + 4), Get32(b, at + 8), Get32(b, at + 12)});
    // The loop above reads entries up to the end of the file, so this also fails when bytes follow
    // the index or the last entry is cut short.
    EXPECT_EQ(out.size() * 16, Get32(b, idx + 4));
    return out;
}

TEST(AviExportFile, ThreeFramesEqualTheIndependentLayoutByteForByte) {
    testsupport::TempDir dir;
    AviExportOptions o = Options(dir.path(), "golden");
    // The last check compares whole files, so these options have to stay as the fixture has them.
    // Changing one means laying out the fixture anew.
    o.timeZone = 5;
    o.summerTime = 1;
    o.digest = true;
    AviExportFile file(o);
    ASSERT_EQ(file.Create(), AVI_WRITTEN);
    // The pictures come at 0, 100 and 200 ms. The filler test shows one filler for a 100 ms gap
    // from the first picture, and the total here is three, so the second gap takes two. Frame
    // periods are counted from the first picture, not afresh for each gap.
    for (int i = 0; i < 3; ++i) ASSERT_EQ(WriteJpeg(file, i, 100 * static_cast<uint32_t>(i)), AVI_WRITTEN);
    ASSERT_EQ(file.Close(), AVI_WRITTEN);
    ASSERT_EQ(file.Files(), std::vector<std::string>{(dir.path() / "golden.avi").string()});

    const Bytes written = ReadBytes(dir.path() / "golden.avi");
    const Bytes golden =
        ReadBytes(fs::path(CADDOW_SOURCE_DIR) / "tests/player/engine/fixtures/golden-mjpeg-3.avi");
    ASSERT_FALSE(golden.empty());
    // The layout's landmarks first, so a difference says where it is.
    EXPECT_EQ(Get32(written, 16), 192u);  // header list
    EXPECT_EQ(Get32(written, 56), 1u);    // streams
    EXPECT_EQ(FourCc(written, 212), "JUNK");
    // The filler chunk keeps the "movi" list at a fixed place: its data starts at 220 and 138
    // bytes lead to 358, where the list begins. With an audio stream the header list grows and
    // this chunk shrinks to match.
    EXPECT_EQ(Get32(written, 216), 138u);
    EXPECT_EQ(FourCc(written, 366), "movi");
    EXPECT_EQ(FourCc(written, 370), "00dc");
    EXPECT_EQ(Get32(written, 48), 6u);  // 3 frames and 3 fillers
    EXPECT_EQ(written, golden);
}

// Each case writes one picture and one audio frame, so each size in the header can be worked out
// by hand from the case's row. The audio bytes are a constant pattern, since only lengths and
// header fields are checked.
TEST(AviExportFile, AudioStreamFieldsOfEveryFormat) {
    struct Case {
        uint16_t codec, channels;
        uint32_t rate;
        uint16_t bits;
        uint32_t length;  // of the audio frame written; chunk payload M may differ
        uint16_t tag, extraBytes;
        // Scale and rate give the stream's time base. In the last row 1625 / 65 is 25 blocks a
        // second, and 25 blocks of the 320 samples in its extra field make the 8000 samples a
        // second of the format.
        uint32_t scale, streamRate, suggested, sampleSize, blockAlign, avg, payload;
        uint16_t extraValue;
    };
    // The rows where `length` and `payload` differ are codec 151, where 209 bytes become 200, and
    // codec 150, where 66 become 65. The 65 is also the one odd payload, so that row covers the
    // pad byte behind audio.
    const Case cases[] = {
        {129, 1, 8000, 8, 320, 7, 0, 1, 8000, 320, 1, 1, 8000, 320, 0},
        {130, 1, 8000, 8, 320, 6, 0, 1, 8000, 320, 1, 1, 8000, 320, 0},
        {142, 1, 8000, 2, 80, 0x45, 0, 1, 2000, 640, 1, 1, 2000, 80, 0},
        {141, 1, 8000, 3, 120, 0x45, 0, 3, 3000, 640, 3, 3, 3000, 120, 0},
        {134, 1, 8000, 4, 160, 0x45, 0, 1, 4000, 640, 1, 1, 4000, 160, 0},
        {139, 2, 8000, 5, 200, 0x45, 0, 10, 10000, 640, 10, 10, 10000, 200, 0},
        {143, 1, 8000, 4, 256, 0x11, 2, 256, 4000, 1024, 4, 256, 4000, 256, 498},
        {145, 1, 8000, 16, 640, 1, 0, 1, 8000, 640, 1, 2, 16000, 640, 0},
        {146, 1, 8000, 16, 144, 0x50, 0, 144, 16000, 1152, 8, 144, 16000, 144, 0},
        {138, 1, 16000, 16, 200, 0xFF, 2, 1024, 16000, 200, 1, 200, 32000, 200, 0x0814},
        {151, 1, 16000, 16, 209, 0xFF, 2, 1024, 16000, 200, 1, 200, 32000, 200, 0x0814},
        {144, 1, 8000, 4, 256, 2, 0, 256, 4000, 256, 1, 256, 4000, 256, 0},
        {150, 1, 8000, 16, 66, 0x31, 2, 65, 1625, 320, 65, 65, 1625, 65, 320},
    };
    // The same two bytes go to every codec, but only the rows for 138 and 151 expect them in the
    // file. Read back as a little-endian number they are 0x0814. The other rows with extra bytes
    // expect a value of their own there.
    const uint8_t config[] = {0x14, 0x08};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codec);
        testsupport::TempDir dir;
        AviExportFile file(Options(dir.path()));
        ASSERT_EQ(file.Create(), AVI_WRITTEN);
        ASSERT_EQ(WriteJpeg(file, 0, 0), AVI_WRITTEN);
        const Bytes audio(c.length, 0x5A);
        ASSERT_EQ(file.WriteAudio(audio.data(), c.length, c.codec, c.channels, c.rate, c.bits, config, 2),
                  AVI_WRITTEN);
        ASSERT_EQ(file.Close(), AVI_WRITTEN);
        const Bytes b = ReadBytes(dir.path() / "export.avi");

        const uint32_t e = c.extraBytes;
        const uint32_t picture = 176 * 144 * 3;
        // A picture takes its data, a pad byte if the size is odd, and 8 bytes of stamp. The
        // chunk's own 8-byte header is not in this sum and is added where it is needed. Audio
        // below has the pad byte but no stamp.
        const uint32_t videoBytes =
            static_cast<uint32_t>(MjpegFrame(0).data.size() + (MjpegFrame(0).data.size() & 1) + 8);
        const uint32_t audioBytes = c.payload + (c.payload & 1);
        EXPECT_EQ(Get32(b, 4), b.size() - 8);
        // Each of the two chunks costs 24 bytes besides its data: 8 of chunk header and 16 of
        // index entry. The 8 bytes of the "idx1" header cancel against the 8 bytes that the RIFF
        // size leaves out, so 370 is simply where the first chunk begins.
        EXPECT_EQ(Get32(b, 4), 370 + 24 * 2 + videoBytes + audioBytes);
        EXPECT_EQ(Get32(b, 16), 294 + e);
        // This term is bits times rate over 8, without regard to channels or compression. For
        // codec 150 it is 16 * 8000 / 8 = 16000, although the stream's own average in the same row
        // is 1625.
        const uint32_t byteBits = c.bits * c.rate / 8;
        EXPECT_EQ(Get32(b, 36), videoBytes * 1000000 / 33333 + byteBits);
        EXPECT_EQ(Get32(b, 56), 2u);
        // The buffer size is one uncompressed picture at 3 bytes a pixel plus four audio payloads.
        // With 320 bytes of audio that is 76032 + 1280 = 77312.
        EXPECT_EQ(Get32(b, 60), picture + 4 * c.payload);
        EXPECT_EQ(FourCc(b, 212), "LIST");
        EXPECT_EQ(Get32(b, 216), 94 + e);
        EXPECT_EQ(FourCc(b, 232), "auds");
        EXPECT_EQ(Get32(b, 248), 1u);
        EXPECT_EQ(Get32(b, 252), c.scale);
        EXPECT_EQ(Get32(b, 256), c.streamRate);
        EXPECT_EQ(Get32(b, 264), 1u);
        EXPECT_EQ(Get32(b, 268), c.suggested);
        EXPECT_EQ(Get32(b, 272), 0xFFFFFFFFu);
        EXPECT_EQ(Get32(b, 276), c.sampleSize);
        // The audio format is an 18-byte structure from 296 to 314, followed by the extra bytes.
        // Its last field, at 312, says how many of those there are, and everything behind 314
        // moves by that count.
        EXPECT_EQ(Get32(b, 292), 18 + e);
        EXPECT_EQ(Get16(b, 296), c.tag);
        EXPECT_EQ(Get16(b, 298), c.channels);
        EXPECT_EQ(Get32(b, 300), c.rate);
        EXPECT_EQ(Get32(b, 304), c.avg);
        EXPECT_EQ(Get16(b, 308), c.blockAlign);
        EXPECT_EQ(Get16(b, 310), c.bits);
        EXPECT_EQ(Get16(b, 312), e);
        if (e) {
            EXPECT_EQ(Get16(b, 314), c.extraValue);
        }
        EXPECT_EQ(FourCc(b, 314 + e), "JUNK");
        // What the extra bytes add, the filler gives up. Without them its data runs from 322 for
        // 36 bytes, with two of them from 324 for 34, and both end at 358.
        EXPECT_EQ(Get32(b, 318 + e), 36 - e);
        EXPECT_EQ(FourCc(b, 322 + e), "BRNT");
        EXPECT_EQ(FourCc(b, 358), "LIST");
        EXPECT_EQ(Get32(b, 362), 8 * 2 + videoBytes + audioBytes + 4);
        EXPECT_EQ(FourCc(b, 370), "00dc");
        const std::vector<IndexEntry> index = IndexOf(b);
        ASSERT_EQ(index.size(), 2u);
        EXPECT_EQ(index[1].id, "01wb");
        EXPECT_EQ(index[1].flags, 0u);
        // The audio chunk follows the word "movi" (4), the picture's chunk header (8) and its data
        // with pad and stamp. Leaving the stamp out of this sum would put every later entry 8
        // bytes too low.
        EXPECT_EQ(index[1].offset, 4 + 8 + videoBytes);
        EXPECT_EQ(index[1].size, c.payload);
    }
}

// At 30 periods a second a picture at 133 ms is in its fourth period, which leaves two empty ones
// between it and the first. At 66 ms it is still in the second, so nothing is empty.
TEST(AviExportFile, FillersMarkFramePeriodsWithoutAPicture) {
    struct Case {
        uint32_t secondMs;
        bool stopFill;
        uint32_t fillers;
    };
    const Case cases[] = {
        {66, false, 0}, {100, false, 1}, {133, false, 2}, {1010, false, 29}, {1010, true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.secondMs);
        testsupport::TempDir dir;
        AviExportFile file(Options(dir.path()));
        ASSERT_EQ(file.Create(), AVI_WRITTEN);
        ASSERT_EQ(WriteJpeg(file, 0, 0), AVI_WRITTEN);
        // Stopping the fill comes after the first picture, so the 1010 ms gap that would take 29
        // fillers gets none and the index holds just the two pictures.
        if (c.stopFill) file.StopFill();
        ASSERT_EQ(WriteJpeg(file, 1, c.secondMs, false), AVI_WRITTEN);
        ASSERT_EQ(file.Close(), AVI_WRITTEN);
        const Bytes b = ReadBytes(dir.path() / "export.avi");
        const std::vector<IndexEntry> index = IndexOf(b);
        // Fillers have index entries and count as frames in the header like pictures do, hence the
        // two pictures on top of the fillers in both numbers.
        ASSERT_EQ(index.size(), c.fillers + 2);
        EXPECT_EQ(Get32(b, 48), c.fillers + 2);
        EXPECT_EQ(index.front().flags, AVI_KEY_FRAME_FLAG);
        EXPECT_EQ(index.back().flags, 0u);
        for (uint32_t i = 1; i <= c.fillers; ++i) {
            EXPECT_EQ(index[i].id, "00dc");
            EXPECT_EQ(index[i].size, 0u);
            EXPECT_EQ(index[i].flags, 0u);
            // A filler is 8 bytes: no data and no stamp.
            EXPECT_EQ(FourCc(b, 366 + index[i].offset), "00dc");
            EXPECT_EQ(Get32(b, 366 + index[i].offset + 4), 0u);
            if (i > 1) {
                EXPECT_EQ(index[i].offset, index[i - 1].offset + 8);
            }
        }
    }
}

TEST(AviExportFile, AnOddPayloadIsPaddedBeforeItsStamp) {
    testsupport::TempDir dir;
    AviExportFile file(Options(dir.path()));
    ASSERT_EQ(file.Create(), AVI_WRITTEN);
    Bytes frame = MjpegFrame(0).data;
    // The test needs an odd size whatever the clip holds. One more byte makes an even picture odd
    // and leaves its size readable.
    if (frame.size() % 2 == 0) frame.push_back(0);  // behind the picture's end marker
    ASSERT_EQ(file.WriteVideo(frame.data(), static_cast<uint32_t>(frame.size()), true, MEDIA_CODEC_JPEG,
                              kBaseSeconds, 7),
              AVI_WRITTEN);
    ASSERT_EQ(WriteJpeg(file, 1, 33), AVI_WRITTEN);
    ASSERT_EQ(file.Close(), AVI_WRITTEN);
    const Bytes b = ReadBytes(dir.path() / "export.avi");
    const size_t k = frame.size();
    // The chunk size is the odd k itself. A reader that steps by size and pad byte alone would
    // land on the stamp, so it has to skip 8 bytes more to reach the next chunk at 378 + k + 9.
    EXPECT_EQ(Get32(b, 374), k);
    EXPECT_TRUE(std::equal(frame.begin(), frame.end(), b.begin() + 378));
    EXPECT_EQ(b[378 + k], 0);
    EXPECT_EQ(Get32(b, 378 + k + 1), kBaseSeconds);
    EXPECT_EQ(Get32(b, 378 + k + 5), 7u);
    EXPECT_EQ(FourCc(b, 378 + k + 9), "00dc");
    const std::vector<IndexEntry> index = IndexOf(b);
    ASSERT_EQ(index.size(), 2u);
    EXPECT_EQ(index[0].size, k);
    EXPECT_EQ(index[0].offset, 4u);
    // With k = 2401, for example, the second picture's offset would be 4 + 8 + 2401 + 1 + 8 =
    // 2422.
    EXPECT_EQ(index[1].offset, 4 + 8 + k + 1 + 8);
}

// Two results are told apart here. AVI_DROPPED means the output is fine but waits for a usable key
// frame, and AVI_REFUSED means the call itself cannot be taken.
TEST(AviExportFile, NothingBeforeTheFirstKeyFrameAndNothingEarlierThanTheFirst) {
    testsupport::TempDir dir;
    AviExportFile file(Options(dir.path()));
    const Bytes audio(160, 0x11);
    const Bytes junk(100, 0x42);
    EXPECT_EQ(WriteJpeg(file, 0, 0), AVI_REFUSED);  // not created yet
    ASSERT_EQ(file.Create(), AVI_WRITTEN);
    EXPECT_EQ(file.WriteAudio(audio.data(), 160, 129, 1, 8000, 8), AVI_DROPPED);
    EXPECT_EQ(WriteJpeg(file, 0, 0, false), AVI_DROPPED);
    // A key frame whose picture size cannot be read is dropped too.
    EXPECT_EQ(file.WriteVideo(junk.data(), 100, true, MEDIA_CODEC_JPEG, kBaseSeconds, 0), AVI_DROPPED);
    // This is the first picture kept, so its time is the earliest the output accepts. The picture
    // at 999 ms is refused even though it is a key frame.
    ASSERT_EQ(WriteJpeg(file, 1, 1000), AVI_WRITTEN);
    EXPECT_EQ(WriteJpeg(file, 2, 999), AVI_REFUSED);
    EXPECT_EQ(file.WriteAudio(audio.data(), 160, 129, 1, 8000, 8), AVI_WRITTEN);

    struct Refused {
        const char* what;
        int result;
    };
    // The calls run while this array is being filled, in the order written. They have to come
    // after the first picture, as the output would otherwise still be waiting for a key frame.
    const Refused refused[] = {
        {"no data", file.WriteVideo(nullptr, 10, true, MEDIA_CODEC_JPEG, kBaseSeconds + 2, 0)},
        {"empty frame", file.WriteVideo(junk.data(), 0, true, MEDIA_CODEC_JPEG, kBaseSeconds + 2, 0)},
        {"other video codec", file.WriteVideo(junk.data(), 100, true, 258, kBaseSeconds + 2, 0)},
        {"unknown audio", file.WriteAudio(audio.data(), 160, 137, 1, 8000, 8)},
        {"no channels", file.WriteAudio(audio.data(), 160, 129, 0, 8000, 8)},
        {"no rate", file.WriteAudio(audio.data(), 160, 129, 1, 0, 8)},
        {"G.726 of 6 bits", file.WriteAudio(audio.data(), 160, 139, 1, 8000, 6)},
        {"IMA of 3 bits", file.WriteAudio(audio.data(), 160, 143, 1, 8000, 3)},
        {"GSM not in frames", file.WriteAudio(audio.data(), 40, 150, 1, 8000, 16)},
    };
    for (const Refused& r : refused) EXPECT_EQ(r.result, AVI_REFUSED) << r.what;
    ASSERT_EQ(file.Close(), AVI_WRITTEN);
    EXPECT_EQ(file.Close(), AVI_REFUSED);

    const std::vector<IndexEntry> index = IndexOf(ReadBytes(dir.path() / "export.avi"));
    // Just one picture and one audio chunk are in the file, so the dropped and refused calls left
    // nothing behind and did not stop later writes or the close.
    ASSERT_EQ(index.size(), 2u);
    EXPECT_EQ(index[0].id, "00dc");
    EXPECT_EQ(index[0].flags, AVI_KEY_FRAME_FLAG);
    EXPECT_EQ(index[1].id, "01wb");
}

// Key frames of another picture size: the first key frame of the other
// H.264 clip.
const testclips::Frame& LargeKeyFrame() {
    static const testclips::Clip clip = LoadClip(testclips::kClipH264Large);
    return clip.frames.at(0);
}

TEST(AviExportFile, SplitsBySizeFormatAndDurationIntoNumberedFiles) {
    const testclips::Clip small = LoadClip(testclips::kClipH264);  // key frames at 0 and 10
    const Bytes audio(160, 0x22);
    struct Case {
        const char* what;
        uint64_t sizeLimit;
        uint32_t durationLimit;
        unsigned endOn;
        int ending;    // what the write that meets the cause returns when it ends the output
        size_t cause;  // the frame that meets it
        size_t again;  // the frame that meets it in the second file
    };
    // The clip's 20 frames, 5 a second, key frames at 0 and 2 s: the size
    // limit is met at the second key frame, the 1 s limit at 1.2 s and again
    // at 3.2 s (a new file waits for its key frame; the third never gets one
    // and is not kept).
    const Case cases[] = {
        {"size", 1000, 0, AVI_END_ON_SIZE, AVI_SIZE_REACHED, 10, 20},
        {"duration", 0, 1, AVI_END_ON_DURATION, AVI_DURATION_REACHED, 6, 16},
    };
    auto writeAll = [&](AviExportFile& file) {
        std::vector<int> results;
        for (const testclips::Frame& f : small.frames)
            results.push_back(file.WriteVideo(f.data.data(), static_cast<uint32_t>(f.data.size()), f.key,
                                              MEDIA_CODEC_H264, kBaseSeconds + f.timeMs / 1000,
                                              f.timeMs % 1000));
        return results;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir dir;
        AviExportOptions o = Options(dir.path());
        o.sizeLimit = c.sizeLimit;
        o.durationLimit = c.durationLimit;
        AviExportFile file(o);
        ASSERT_EQ(file.Create(), AVI_WRITTEN);
        const std::vector<int> results = writeAll(file);
        // For the size case both ranges are empty, since the limit is met on a key frame that
        // opens the next file at once. For the duration case frames 6 to 9 and 16 to 19 are
        // dropped, as no key frame has come yet.
        for (size_t i = 0; i < results.size(); ++i)
            EXPECT_EQ(results[i], (i >= c.cause && i < 10) || i >= c.again ? AVI_DROPPED : AVI_WRITTEN) << i;
        ASSERT_EQ(file.Close(), AVI_WRITTEN);
        const std::vector<std::string> names = {(dir.path() / "export.avi").string(),
                                                (dir.path() / "export_1.avi").string()};
        ASSERT_EQ(file.Files(), names);
        for (const std::string& name : names) {
            const Bytes b = ReadBytes(name);
            EXPECT_EQ(FourCc(b, 0), "RIFF");
            EXPECT_EQ(Get32(b, 4), b.size() - 8);
            EXPECT_EQ(IndexOf(b).front().flags, AVI_KEY_FRAME_FLAG);
        }
        // The second file begins with the second key frame and its stamp.
        const Bytes second = ReadBytes(names[1]);
        const size_t k = small.frames[10].data.size();
        EXPECT_EQ(Get32(second, 374), k);
        EXPECT_EQ(Get32(second, 378 + k + (k & 1)), kBaseSeconds + 2);

        // Ending instead: the write at the cause reports it, later ones are refused.
        testsupport::TempDir dir2;
        // Assigning fresh options clears the limits as well, so they are set again before the
        // ending mode is added.
        o = Options(dir2.path());
        o.sizeLimit = c.sizeLimit;
        o.durationLimit = c.durationLimit;
        o.endOn = c.endOn;
        AviExportFile ending(o);
        ASSERT_EQ(ending.Create(), AVI_WRITTEN);
        const std::vector<int> ended = writeAll(ending);
        EXPECT_EQ(ended[c.cause], c.ending);
        EXPECT_EQ(ended[c.cause + 1], AVI_REFUSED);
        EXPECT_FALSE(ending.IsOpen());
        EXPECT_EQ(ending.Files().size(), 1u);
    }

    // A format change: another picture size, then another audio format.
    testsupport::TempDir dir;
    AviExportFile file(Options(dir.path()));
    ASSERT_EQ(file.Create(), AVI_WRITTEN);
    const testclips::Frame& key = small.frames[0];
    ASSERT_EQ(file.WriteVideo(key.data.data(), static_cast<uint32_t>(key.data.size()), true, MEDIA_CODEC_H264,
                              kBaseSeconds, 0),
              AVI_WRITTEN);
    ASSERT_EQ(file.WriteAudio(audio.data(), 160, 129, 1, 8000, 8), AVI_WRITTEN);
    // The picture with the new size is itself a key frame, so it goes straight into the second
    // file and nothing is lost.
    ASSERT_EQ(file.WriteVideo(LargeKeyFrame().data.data(), static_cast<uint32_t>(LargeKeyFrame().data.size()),
                              true, MEDIA_CODEC_H264, kBaseSeconds, 200),
              AVI_WRITTEN);
    ASSERT_EQ(file.WriteAudio(audio.data(), 160, 129, 1, 8000, 8), AVI_WRITTEN);
    // Same tag, other rate: a new file, which takes audio from its first key frame on.
    EXPECT_EQ(file.WriteAudio(audio.data(), 160, 153, 1, 16000, 8), AVI_DROPPED);
    ASSERT_EQ(file.WriteVideo(key.data.data(), static_cast<uint32_t>(key.data.size()), true, MEDIA_CODEC_H264,
                              kBaseSeconds, 400),
              AVI_WRITTEN);
    ASSERT_EQ(file.Close(), AVI_WRITTEN);
    ASSERT_EQ(file.Files().size(), 3u);
    EXPECT_EQ(file.Files()[2], (dir.path() / "export_2.avi").string());
    const Bytes b1 = ReadBytes(file.Files()[1]);
    EXPECT_EQ(Get32(b1, 64), 320u);
    EXPECT_EQ(Get32(b1, 68), 240u);
    EXPECT_EQ(Get32(ReadBytes(file.Files()[0]), 64), 176u);

    // Ending on a format change.
    testsupport::TempDir dir2;
    AviExportOptions o = Options(dir2.path());
    o.endOn = AVI_END_ON_FORMAT;
    AviExportFile ending(o);
    ASSERT_EQ(ending.Create(), AVI_WRITTEN);
    ASSERT_EQ(ending.WriteVideo(key.data.data(), static_cast<uint32_t>(key.data.size()), true,
                                MEDIA_CODEC_H264, kBaseSeconds, 0),
              AVI_WRITTEN);
    // When the output ends on a change, the picture that caused it belongs to no file: the call
    // reports the change in place of AVI_WRITTEN.
    EXPECT_EQ(
        ending.WriteVideo(LargeKeyFrame().data.data(), static_cast<uint32_t>(LargeKeyFrame().data.size()),
                          true, MEDIA_CODEC_H264, kBaseSeconds, 200),
        AVI_FORMAT_CHANGED);
    EXPECT_EQ(ending.Files().size(), 1u);
}

TEST(AviExportFile, AbortDeletesEveryFileAndAnEmptyFileIsNotKept) {
    const testclips::Clip small = LoadClip(testclips::kClipH264);
    testsupport::TempDir dir;
    AviExportOptions o = Options(dir.path());
    // The small limit splits the clip at its second key frame, so Abort has to delete a file that
    // was already finished as well as the last one.
    o.sizeLimit = 1000;
    AviExportFile file(o);
    ASSERT_EQ(file.Create(), AVI_WRITTEN);
    WriteClip(file, small);
    ASSERT_EQ(file.Files().size(), 2u);
    file.Abort();
    EXPECT_TRUE(fs::is_empty(dir.path()));

    AviExportFile empty(Options(dir.path(), "empty"));
    ASSERT_EQ(empty.Create(), AVI_WRITTEN);
    // Closing without a single picture still counts as success, but the file made by Create is
    // gone afterwards.
    EXPECT_EQ(empty.Close(), AVI_WRITTEN);
    EXPECT_TRUE(fs::is_empty(dir.path()));

    // A folder that cannot take the file: three attempts, then no output.
    int waits = 0;
    o = Options(dir.path() / "missing");
    // The hook takes the place of the real pause, so the test doesn't sleep. Waits fall only
    // between attempts, which is why three attempts make two.
    o.retryWait = [&](std::chrono::milliseconds d) {
        EXPECT_EQ(d.count(), 500);
        ++waits;
    };
    AviExportFile nowhere(o);
    EXPECT_EQ(nowhere.Create(), AVI_CANNOT_OPEN);
    EXPECT_EQ(waits, 2);
    EXPECT_FALSE(nowhere.IsOpen());
}

}  // namespace

namespace {

// A disk that takes bytes only below `limit` (a full disk or a file size
// limit), or that fails `failures` writes from the `failFrom`-th on.
struct FailingDisk {
    uint64_t limit = UINT64_MAX;
    int writes = 0;
    int failFrom = INT32_MAX;
    int failures = 0;

    std::function<long(int, const uint8_t*, size_t, uint64_t)> Sink() {
        // The function keeps a pointer to this object, so the disk must outlive the file that
        // writes through it, and a copy made later would not share its counter.
        return [this](int fd, const uint8_t* data, size_t n, uint64_t offset) -> long {
            // The counter goes up on every call, failing or not, and the first write is number 1.
            // With `failures` at its default of 0 this branch is never taken.
            if (++writes >= failFrom && failures > 0) {
                --failures;
                errno = EIO;
                return -1;
            }
            if (offset >= limit) {
                errno = ENOSPC;
                return -1;
            }
            // A write that crosses the limit is cut short, not failed. With a limit of 420, 1000
            // bytes at offset 0 return 420, and the next write at 420 gets ENOSPC, so the writer
            // has to cope with both.
            const size_t take = static_cast<size_t>(std::min<uint64_t>(n, limit - offset));
            return ::pwrite(fd, data, take, static_cast<off_t>(offset));
        };
    }
};

// 200 pictures of the MJPEG clip, 200 ms apart, with mu-law audio: about
// 0.5 MiB, so chunks reach the disk while the output is written.
struct LongOutput {
    int result = AVI_WRITTEN;  // the first write that did not succeed, else Close's
    size_t framesTaken = 0;
};
LongOutput WriteLongOutput(AviExportFile& file) {
    LongOutput out;
    const Bytes audio(160, 0x33);
    for (size_t i = 0; i < 200 && out.result == AVI_WRITTEN; ++i) {
        out.result = WriteJpeg(file, static_cast<int>(i % 10), static_cast<uint32_t>(200 * i));
        if (out.result == AVI_WRITTEN) {
            ++out.framesTaken;
            out.result = file.WriteAudio(audio.data(), 160, 129, 1, 8000, 8);
        }
    }
    // Close is called even after a failed write, but its result counts only if all went well
    // before. Otherwise it would hide the failure the tests look for.
    const int closed = file.Close();
    if (out.result == AVI_WRITTEN) out.result = closed;
    return out;
}

}  // namespace

#include "player/engine/AviExportReader.h"
#include "player/engine/FCC.h"

namespace {

int CheckDigest(const fs::path& path) {
    int result = 1;
    // The callback writes into a local variable that is read right after this statement, so it has
    // to be finished by the time FCC_Free returns. Nothing else here waits for it.
    FCC_Free(FCC_Start(
        path.c_str(), [](int r, void* u) { *static_cast<int*>(u) = r; }, &result,
        std::chrono::milliseconds(0)));
    return result;
}

TEST(AviExportFile, AWriteThatFailsLeavesAClosedPlayableFile) {
    testsupport::TempDir full;
    {
        // The undisturbed export comes first because the limits below are fractions of its size.
        // It uses the same options as the failing ones, the digest included, so that the sizes
        // match.
        AviExportOptions o = Options(full.path());
        o.digest = true;
        AviExportFile file(o);
        ASSERT_EQ(file.Create(), AVI_WRITTEN);
        ASSERT_EQ(WriteLongOutput(file).result, AVI_WRITTEN);
    }
    const uint64_t fullSize = fs::file_size(full.path() / "export.avi");
    ASSERT_GT(fullSize, 400u * 1024);

    struct Case {
        const char* what;
        FailingDisk disk;
        bool playable;
        bool header;  // closed with index and header (else read by walking)
    };
    // A limit of 420 leaves room for the 370 bytes up to the first chunk, its 8-byte header and 42
    // bytes of picture, so there is no whole picture to play. In the other rows at least one
    // picture survives.
    const Case cases[] = {
        {"full in the first chunk", {.limit = 420}, false, true},
        {"full mid-file", {.limit = fullSize / 2}, true, true},
        {"full in the index", {.limit = fullSize - 20}, true, true},
        {"the header write fails once", {.failFrom = 3, .failures = 1}, true, true},
        {"every write fails from the index on", {.failFrom = 2, .failures = 1000}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir dir;
        // The case is const and the disk counts its writes, so each run works on its own copy. It
        // is declared before the file, and so destroyed after it.
        FailingDisk disk = c.disk;
        AviExportOptions o = Options(dir.path());
        o.digest = true;
        o.write = disk.Sink();
        AviExportFile file(o);
        ASSERT_EQ(file.Create(), AVI_WRITTEN);
        const LongOutput out = WriteLongOutput(file);
        const fs::path path = dir.path() / "export.avi";
        // The failure is reported even where a later write makes up for it, as in the case whose
        // header write fails once.
        EXPECT_EQ(out.result, AVI_WRITE_FAILED);
        EXPECT_FALSE(file.IsOpen());
        ASSERT_TRUE(fs::exists(path));  // never deleted
        EXPECT_EQ(file.Files(), std::vector<std::string>{path.string()});

        AviExportReader r;
        std::string reason;
        ASSERT_EQ(r.Open(path.string(), &reason), c.playable) << reason;
        if (!c.playable) continue;
        EXPECT_EQ(r.Walked(), !c.header);
        EXPECT_GT(r.VideoIndex().size(), 0u);
        Bytes data;
        // Reading every entry proves that the index names no picture that was cut off by the
        // failure.
        for (size_t i = 0; i < r.VideoIndex().size(); ++i) EXPECT_TRUE(r.ReadVideo(i, data)) << i;
        if (c.header) {
            EXPECT_EQ(CheckDigest(path), FCC_AUTHENTIC);
        }
    }
}

TEST(AviExportFile, AFileSizeLimitOfTheProcessLeavesAPlayableFile) {
    testsupport::TempDir dir;
    // The size limit applies to a whole process and can't be raised again without privilege, so it
    // is set in a child and the test process stays as it was. With the signal ignored, a write
    // beyond the limit returns an error and does not kill the child.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{200 * 1024, 200 * 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        AviExportOptions o = Options(dir.path());
        o.digest = true;
        AviExportFile file(o);
        int result = file.Create();
        // The child leaves through _exit, which runs no destructors, so its copy of the temporary
        // folder object does not delete the file that the parent reads next. The outcome travels
        // in the exit code: 0 means the write failed as expected.
        if (result == AVI_WRITTEN) result = WriteLongOutput(file).result;
        ::_exit(result == AVI_WRITE_FAILED ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const fs::path path = dir.path() / "export.avi";
    EXPECT_LE(fs::file_size(path), 200u * 1024);
    AviExportReader r;
    std::string reason;
    ASSERT_TRUE(r.Open(path.string(), &reason)) << reason;
    EXPECT_FALSE(r.Walked());
    EXPECT_GT(r.VideoIndex().size(), 100u);
    EXPECT_EQ(CheckDigest(path), FCC_AUTHENTIC);
}

}  // namespace

namespace {

TEST(AviExportFile, AFollowedStreamStartsANewFileAtASeekOrAGap) {
    struct Case {
        const char* what;
        bool follow;
        // The first picture is at 20 s, so a step of -500 ms gives 19,500 and the conversion to an
        // unsigned time stays valid.
        int64_t secondMs;  // the second key frame's stamp from the first's
        int firstResult;
        size_t files;
    };
    // The pair of 9.9 s and 10.5 s brackets the gap at which a followed stream splits. Both
    // pictures are key frames, so a new file can take the second one at once.
    const Case cases[] = {
        {"seek backwards", true, -500, AVI_WRITTEN, 2},
        {"gap of 10.5 s", true, 10'500, AVI_WRITTEN, 2},
        {"pause of 9.9 s", true, 9'900, AVI_WRITTEN, 1},
        {"an export refuses an earlier frame", false, -500, AVI_REFUSED, 1},
        {"an export fills a gap", false, 10'500, AVI_WRITTEN, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempDir dir;
        AviExportOptions o = Options(dir.path());
        o.splitOnTimeJump = c.follow;
        AviExportFile file(o);
        ASSERT_EQ(file.Create(), AVI_WRITTEN);
        ASSERT_EQ(WriteJpeg(file, 0, 20'000), AVI_WRITTEN);
        EXPECT_EQ(WriteJpeg(file, 1, static_cast<uint32_t>(20'000 + c.secondMs)), c.firstResult);
        ASSERT_EQ(file.Close(), AVI_WRITTEN);
        EXPECT_EQ(file.Files().size(), c.files);
    }
}

TEST(AviExportFile, AnIndexOfHalfAMillionEntriesStartsTheNextFile) {
    testsupport::TempDir dir;
    AviExportFile file(Options(dir.path()));
    ASSERT_EQ(file.Create(), AVI_WRITTEN);
    ASSERT_EQ(WriteJpeg(file, 0, 0), AVI_WRITTEN);
    // Five hours without a picture: more fillers than one file may index.
    const uint32_t later = 5 * 3600 * 1000;
    // This one call writes all the fillers, and the limit does not break it up. The picture is no
    // key frame, so it still goes into the first file, and only the key frame 33 ms later starts
    // the second.
    ASSERT_EQ(WriteJpeg(file, 1, later, false), AVI_WRITTEN);
    ASSERT_EQ(WriteJpeg(file, 2, later + 33), AVI_WRITTEN);
    ASSERT_EQ(file.Close(), AVI_WRITTEN);
    ASSERT_EQ(file.Files().size(), 2u);
    const Bytes first = ReadBytes(file.Files()[0]);
    EXPECT_EQ(Get32(first, 48), 5u * 3600 * 30);  // every frame period of the five hours
    EXPECT_GE(Get32(first, 48), AVI_MAX_INDEX_ENTRIES);
}

}  // namespace
