// The video decode manager on the committed clips: pictures in the link's
// buffer cache match the plain decoder's within a tolerance and carry the
// frame's time, size and channel; a stream that starts without a key frame
// shows nothing until one comes; a reader may ask for a smaller size.
#include "session/media/VDM.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <limits>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "core/MCT.h"
#include "core/MP.h"
#include "core/MPM.h"
#include "platform/rt/Clock.h"
#include "player/engine/COD.h"
#include "player/engine/VideoPictureSize.h"
#include "session/media/BFC.h"
#include "tests/session/media/ClipFrames.h"
#include "tests/session/media/MediaTestSupport.h"
#include "tools/testclips/ClipReference.h"

using namespace mediatest;

namespace {

constexpr uint32_t kBaseSeconds = 1'700'000'000;
constexpr uint16_t kChannel = 5;
constexpr std::array<uint8_t, 2> kSof0{0xFF, 0xC0};

// The blue, green and red bytes of 3- or 4-byte pixels; a 4-byte pixel's
// fourth byte must be 255 (counted in `badFourth`).
std::vector<uint8_t> BgrOf(const uint8_t* p, std::size_t pixels, int px, std::size_t* badFourth) {
    std::vector<uint8_t> bgr(pixels * 3);
    for (std::size_t i = 0; i < pixels; ++i) {
        std::memcpy(&bgr[i * 3], p + i * static_cast<std::size_t>(px), 3);
        if (px == 4 && p[i * 4 + 3] != 255) ++*badFourth;
    }
    return bgr;
}

struct Received {
    BfcUserData info;
    std::vector<uint8_t> bgr;
};

class VdmTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        MCT_Create();
        MP_SetTableSizes(MP_DEFAULT_CACHES, MP_DEFAULT_SESSIONS);
        MPM_SetTableSizes(MPM_DEFAULT_MEDIA_CACHES, MPM_DEFAULT_MEDIA_SESSIONS);
        ASSERT_EQ(MPM_InitMemPoolMedia(64, 1024, 256), 0);
        ASSERT_EQ(VDM_Init(4), 0);
        stream = MPM_Create_Media_Cache(8, 64);
        ASSERT_GT(stream, 0);
        writer = MPM_RegisterSessionEx(stream, 0, 1, 2, 2, 0);
        ASSERT_GT(writer, 0);
        cache = BFC_CreateCache(BFC_KIND_LOCAL, nullptr);
        ASSERT_EQ(BFC_OpenSession(&reader, cache, BFC_READER, 1), 0);
        std::string error;
        auto c = testclips::ReadClip(testclips::ClipPath(GetParam()), &error);
        ASSERT_TRUE(c) << error;
        clip = *c;
        reference = testclips::DecodeReference(clip, &error);
        ASSERT_EQ(reference.size(), clip.frames.size()) << error;
    }
    void TearDown() override {
        VDM_Stop(1);
        BFC_CloseSession(&reader);
        EXPECT_EQ(BFC_DestroyCache(cache), 0);
        VDM_Release();
        MPM_UnregisterSession(writer);
        mpm_DestroyCache(stream);
        MPM_ReleaseMemPoolMedia();
        MCT_Destroy();
    }
    void WriteFrames(std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i) {
            const auto& f = clip.frames[i];
            ASSERT_TRUE(WriteClipFrame(writer, f, kBaseSeconds + f.timeMs / 1000, f.timeMs % 1000, kChannel));
        }
    }
    // Reads pictures until `count` arrived or the wait ends; keyed by frame index.
    std::map<std::size_t, Received> ReadPictures(std::size_t count) {
        std::map<std::size_t, Received> got;
        Eventually([&] {
            uint8_t* data = nullptr;
            uint32_t size = 0;
            while (BFC_GetBuffer(&reader, 0, BFC_READ_NEXT, &data, &size) == 0) {
                Received r{*reader.userData, {}};
                r.bgr.assign(data, data + r.info.width * r.info.height * 3);
                BFC_ReleaseBuffer(&reader, 0);
                const uint32_t ms = (r.info.seconds - kBaseSeconds) * 1000 + r.info.milliseconds;
                got[ms * clip.fps / 1000] = std::move(r);
            }
            return got.size() >= count;
        });
        return got;
    }

    int stream = 0, writer = 0;
    BfcCache* cache = nullptr;
    BfcSession reader;
    testclips::Clip clip;
    std::vector<testclips::Picture> reference;
};

TEST_P(VdmTest, PicturesMatchTheClipWithTimeSizeAndChannel) {
    ASSERT_EQ(VDM_Start(1, stream, cache, 0, 0), 0);
    EXPECT_EQ(VDM_Start(1, stream, cache, 0, 0), -1);  // already started
    WriteFrames(0, clip.frames.size());
    const auto got = ReadPictures(clip.frames.size());
    ASSERT_EQ(got.size(), clip.frames.size());
    for (const auto& [index, r] : got) {
        ASSERT_LT(index, reference.size());
        EXPECT_EQ(r.info.width, clip.width);
        EXPECT_EQ(r.info.height, clip.height);
        EXPECT_EQ(r.info.channel, kChannel);
        EXPECT_LT(testclips::MeanAbsDiff(r.bgr.data(), reference[index].bgr.data(), r.bgr.size()), 2.0)
            << "frame " << index;
    }
    EXPECT_EQ(VDM_FailureCount(1), 0u);
}

TEST_P(VdmTest, AStreamStartingWithoutAKeyFrameShowsNothingUntilOne) {
    if (clip.keyInterval <= 1) GTEST_SKIP() << "every frame is a key frame";
    ASSERT_EQ(VDM_Start(1, stream, cache, 0, 0), 0);
    WriteFrames(1, clip.keyInterval);  // no key frame among them
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(VDM_PictureCount(1), 0u);
    WriteFrames(clip.keyInterval, clip.frames.size());
    const auto got = ReadPictures(clip.frames.size() - clip.keyInterval);
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.begin()->first, clip.keyInterval);
}

TEST_P(VdmTest, AReaderMayAskForASmallerPicture) {
    BFC_SetWantedSize(cache, 88, 72);
    ASSERT_EQ(VDM_Start(1, stream, cache, 0, 0), 0);
    WriteFrames(0, 2);
    const auto got = ReadPictures(1);
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.begin()->second.info.width, 88u);
    EXPECT_EQ(got.begin()->second.info.height, 72u);
}

// A reader may ask for 4-byte pixels (a tile's window surface): the
// pictures say so, and hold the same colours with a fourth byte of 255.
TEST_P(VdmTest, AReaderMayAskForFourBytePixels) {
    BFC_SetWantedPixelSize(cache, 4);
    ASSERT_EQ(VDM_Start(1, stream, cache, 0, 0), 0);
    WriteFrames(0, 1);
    std::vector<uint8_t> got;
    BfcUserData info{};
    ASSERT_TRUE(Eventually([&] {
        uint8_t* data = nullptr;
        uint32_t size = 0;
        if (BFC_GetBuffer(&reader, 0, BFC_READ_NEXT, &data, &size) != 0) return false;
        info = *reader.userData;
        got.assign(data, data + std::min<std::size_t>(size, std::size_t(info.width) * info.height * 4));
        BFC_ReleaseBuffer(&reader, 0);
        return true;
    }));
    ASSERT_EQ(info.pixelSize, 4u);
    ASSERT_EQ(info.width, clip.width);
    ASSERT_EQ(got.size(), std::size_t(clip.width) * clip.height * 4);
    std::size_t notOpaque = 0;
    const auto bgr = BgrOf(got.data(), got.size() / 4, 4, &notOpaque);
    EXPECT_EQ(notOpaque, 0u);
    EXPECT_LT(testclips::MeanAbsDiff(bgr.data(), reference[0].bgr.data(), bgr.size()), 3.0);
}

TEST_P(VdmTest, ALateLiveStreamJumpsToItsNewestKeyFrame) {
    if (clip.keyInterval <= 1) GTEST_SKIP() << "every frame is a key frame";
    rt::ManualClock clock;
    rt::SetClock(&clock);
    // A counted reader that does not read yet holds both blocks after two
    // pictures, so the third frame waits in the decoder's buffer.
    BfcSession counted;
    ASSERT_EQ(BFC_OpenSession(&counted, cache, BFC_READER, 0), 0);
    ASSERT_EQ(VDM_Start(1, stream, cache, 1, 0), 0);
    const uint32_t now = static_cast<uint32_t>(clock.Now().sec);
    auto write = [&](std::size_t index, uint32_t seconds, uint32_t tag) {
        ASSERT_TRUE(WriteClipFrame(writer, clip.frames[index], seconds, tag, kChannel));
    };
    for (std::size_t i = 0; i < 3; ++i) write(i, now + 1, static_cast<uint32_t>(i));  // on time
    // Nobody has consumed the first picture: the next waits 900 ms.
    ASSERT_TRUE(Eventually([&] { return VDM_PictureCount(1) == 1; }));
    clock.Advance(std::chrono::seconds(1));
    ASSERT_TRUE(Eventually([&] { return VDM_PictureCount(1) == 2; }));
    // The rest arrives about a second late, with two key frames among it.
    for (std::size_t i = 3; i < clip.frames.size(); ++i) write(i, now - 1, static_cast<uint32_t>(i));
    write(0, now - 1, static_cast<uint32_t>(clip.frames.size()));
    std::vector<uint32_t> shown;
    Eventually([&] {
        uint8_t* data = nullptr;
        uint32_t size = 0;
        while (BFC_GetBuffer(&counted, 0, BFC_READ_NEXT, &data, &size) == 0) {
            shown.push_back(counted.userData->milliseconds);
            BFC_ReleaseBuffer(&counted, 0);
        }
        return shown.size() >= 4;
    });
    // 0, 1 and the waiting 2; then the newest key frame, not frame 3.
    ASSERT_GE(shown.size(), 4u);
    EXPECT_EQ(std::vector<uint32_t>(shown.begin(), shown.begin() + 4),
              std::vector<uint32_t>({0, 1, 2, static_cast<uint32_t>(clip.frames.size())}));
    BFC_CloseSession(&counted);
    VDM_Stop(1);
    rt::SetClock(nullptr);
}

// A key frame whose header claims a picture of 32768 x 32768 (a damaged or
// hostile frame header) fails alone: no block is made for that size, and
// the next key frames are shown as before (a block larger than an int
// counts would leave every later picture "too small", silently).
TEST_P(VdmTest, AFrameClaimingAHugePictureFailsAlone) {
    if (clip.codec != testclips::Codec::Mjpeg) GTEST_SKIP() << "the size is patched in a JPEG header";
    auto& frame = clip.frames[1].data;
    const auto sof = std::search(frame.begin(), frame.end(), kSof0.begin(), kSof0.end());
    ASSERT_NE(sof, frame.end());
    const auto at = static_cast<std::size_t>(sof - frame.begin()) + 5;  // marker, length, precision
    ASSERT_LE(at + 4, frame.size());
    for (std::size_t i = 0; i < 4; ++i) frame[at + i] = i % 2 == 0 ? 0x80 : 0x00;  // height, width
    int w = 0, h = 0;
    Video_GetPictureSize(frame.data(), static_cast<uint32_t>(frame.size()), MEDIA_CODEC_JPEG, &w, &h);
    ASSERT_EQ(w, 32768);
    ASSERT_EQ(h, 32768);
    EXPECT_FALSE(COD_PictureSizeAllowed(w, h));
    EXPECT_TRUE(COD_PictureSizeAllowed(7680, 4320));
    ASSERT_EQ(VDM_Start(1, stream, cache, 0, 0), 0);
    WriteFrames(0, clip.frames.size());
    const auto got = ReadPictures(clip.frames.size() - 1);
    ASSERT_EQ(got.size(), clip.frames.size() - 1);
    EXPECT_EQ(got.count(1), 0u);
    for (const auto& [index, r] : got) {
        EXPECT_EQ(r.info.width, clip.width);
        EXPECT_EQ(r.info.height, clip.height);
    }
    EXPECT_EQ(VDM_FailureCount(1), 1u);
}

// With room for the whole clip, frames that wait are decoded in one run:
// the reader is told once, at the run's end, and takes every picture in
// order. Stopping gives back the frame the decoder took ahead.
TEST_P(VdmTest, ADeepCacheTakesARunOfPicturesAndTellsItsReaderOnce) {
    BfcCache* deep = BFC_CreateCache(BFC_KIND_LOCAL, nullptr, BFC_MAX_BLOCKS);
    ASSERT_NE(deep, nullptr);
    ASSERT_GE(BFC_MAX_BLOCKS, static_cast<int>(clip.frames.size()));
    BfcSession deepReader;
    ASSERT_EQ(BFC_OpenSession(&deepReader, deep, BFC_READER, 1), 0);
    std::atomic<int> told{0};
    const BfcCommitHook hook{[](void* argument) { ++*static_cast<std::atomic<int>*>(argument); }, &told};
    BFC_SetCommitHook(deep, &hook);
    WriteFrames(0, clip.frames.size());
    ASSERT_EQ(VDM_Start(2, stream, deep, 0, 0), 0);
    ASSERT_TRUE(Eventually([&] { return told.load() > 0; }));
    EXPECT_EQ(VDM_PictureCount(2), clip.frames.size());
    EXPECT_EQ(told.load(), 1);
    std::vector<uint32_t> order;
    uint8_t* data = nullptr;
    uint32_t size = 0;
    while (BFC_GetBuffer(&deepReader, 0, BFC_READ_NEXT, &data, &size) == 0) {
        order.push_back(deepReader.userData->seconds * 1000 + deepReader.userData->milliseconds);
        BFC_ReleaseBuffer(&deepReader, 0);
    }
    ASSERT_EQ(order.size(), clip.frames.size());
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
    EXPECT_EQ(told.load(), 1);

    // A run cut short by a stop: the frame taken ahead goes back, and the
    // pool gets every frame and block back once the stream goes.
    WriteFrames(0, clip.frames.size());
    VDM_Stop(2);
    BFC_SetCommitHook(deep, nullptr);
    BFC_CloseSession(&deepReader);
    EXPECT_EQ(BFC_DestroyCache(deep), 0);
    MPM_UnregisterSession(writer);
    writer = -1;
    VDM_Stop(1);
    ASSERT_EQ(mpm_DestroyCache(stream), 0);
    stream = -1;
    MPM_PoolCounts counts{};
    ASSERT_EQ(MPM_GetPoolCounts(&counts), 0);
    EXPECT_EQ(counts.framesFree, counts.framesTotal);
    EXPECT_EQ(counts.videoFree, counts.videoTotal);
}

// What a picture tap saw, on the decode worker.
struct TappedPictures {
    std::mutex lock;
    std::vector<uint32_t> milliseconds;  // from the clip's start
    int lumaWidth = 0, lumaHeight = 0;
    int narrowestLuma = std::numeric_limits<int>::max();
    BfcKeptPicture first;  // converted once the decoder has gone on
    int firstWidth = 0, firstHeight = 0;
    static void Tap(void* argument, const BfcDecodedPicture& p) {
        auto* self = static_cast<TappedPictures*>(argument);
        std::lock_guard g(self->lock);
        if (self->milliseconds.empty()) {
            self->first = p.keep(p.context);
            self->firstWidth = p.width;
            self->firstHeight = p.height;
        }
        self->milliseconds.push_back((p.seconds - kBaseSeconds) * 1000 + p.milliseconds);
        self->lumaWidth = p.luma && p.lumaStride >= p.width ? p.width : 0;
        self->lumaHeight = p.luma ? p.height : 0;
        if (p.luma) self->narrowestLuma = std::min(self->narrowestLuma, p.width);
    }
    size_t Count() {
        std::lock_guard g(lock);
        return milliseconds.size();
    }
};

TEST_P(VdmTest, ATapSeesEveryDecodedPictureAndACacheNobodyReadsGetsNone) {
    TappedPictures tapped;
    const BfcPictureTap tap{TappedPictures::Tap, &tapped};
    BFC_SetPictureTap(cache, &tap);
    BFC_SetPicturesWanted(cache, false);
    ASSERT_EQ(VDM_Start(1, stream, cache, 0, 0), 0);
    WriteFrames(0, clip.frames.size());
    ASSERT_TRUE(Eventually([&] { return tapped.Count() == clip.frames.size(); })) << tapped.Count();
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(VDM_PictureCount(1), 0u) << "nothing converted, nothing committed";
    uint8_t* data = nullptr;
    uint32_t size = 0;
    EXPECT_NE(BFC_GetBuffer(&reader, 0, BFC_READ_NEXT, &data, &size), 0);
    uint32_t sw = 0, sh = 0;
    BFC_GetSource(cache, &sw, &sh, nullptr);
    EXPECT_EQ(sw, clip.width);
    EXPECT_EQ(sh, clip.height);
    {
        std::lock_guard g(tapped.lock);
        EXPECT_EQ(tapped.lumaWidth, clip.width);
        EXPECT_EQ(tapped.lumaHeight, clip.height);
        for (size_t i = 0; i < clip.frames.size(); ++i)
            EXPECT_EQ(tapped.milliseconds[i], clip.frames[i].timeMs);
        ASSERT_TRUE(tapped.first);
        std::vector<uint8_t> firstBgr(size_t(tapped.firstWidth) * size_t(tapped.firstHeight) * 3);
        ASSERT_EQ(firstBgr.size(), reference[0].bgr.size());
        ASSERT_TRUE(tapped.first(firstBgr.data()));
        EXPECT_LT(testclips::MeanAbsDiff(firstBgr.data(), reference[0].bgr.data(), firstBgr.size()), 2.0)
            << "the kept picture is the decoder's first, after it decoded the others";
    }
    // A reader again: pictures are converted and committed, and still tapped.
    BFC_SetPicturesWanted(cache, true);
    WriteFrames(0, 2);
    EXPECT_FALSE(ReadPictures(1).empty());
    EXPECT_TRUE(Eventually([&] { return tapped.Count() >= clip.frames.size() + 1; }));
    VDM_Stop(1);
    BFC_SetPictureTap(cache, nullptr);
}

// A reader asking for pictures at most half the source's size does not
// make a tapped stream's decoder reduce them: the analysed picture (and the
// event picture kept of it) stays the source's. Twice through the clip, so
// that a key frame comes after the first picture told the source size.
TEST_P(VdmTest, ATappedStreamIsDecodedAtItsSourceSizeWhateverItsReaderWants) {
    TappedPictures tapped;
    const BfcPictureTap tap{TappedPictures::Tap, &tapped};
    BFC_SetPictureTap(cache, &tap);
    const uint32_t w = clip.width / 2 - 8, h = clip.height / 2 - 8;
    BFC_SetWantedSize(cache, w, h);
    ASSERT_EQ(VDM_Start(1, stream, cache, 0, 0), 0);
    for (int pass = 0; pass < 2; ++pass) {
        WriteFrames(0, clip.frames.size());
        const auto got = ReadPictures(clip.frames.size());
        ASSERT_EQ(got.size(), clip.frames.size());
        EXPECT_EQ(got.begin()->second.info.width, w);
        EXPECT_EQ(got.begin()->second.info.height, h);
    }
    ASSERT_TRUE(Eventually([&] { return tapped.Count() == 2 * clip.frames.size(); })) << tapped.Count();
    {
        std::lock_guard g(tapped.lock);
        EXPECT_EQ(tapped.narrowestLuma, clip.width);
    }
    VDM_Stop(1);
    BFC_SetPictureTap(cache, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Clips, VdmTest,
                         ::testing::Values(testclips::kClipH264, testclips::kClipMpeg4,
                                           testclips::kClipMjpeg));

TEST(VideoPictureSize, KeyFramesOfEveryClipGiveTheirSize) {
    for (const char* name :
         {testclips::kClipH264, testclips::kClipH264Large, testclips::kClipMpeg4, testclips::kClipMjpeg}) {
        const auto clip = testclips::ReadClip(testclips::ClipPath(name));
        ASSERT_TRUE(clip) << name;
        const auto& key = clip->frames[0];
        int w = -1, h = -1;
        EXPECT_EQ(Video_GetPictureSize(key.data.data(), static_cast<uint32_t>(key.data.size()),
                                       MediaCodecOf(key.codec), &w, &h),
                  0);
        EXPECT_EQ(w, clip->width) << name;
        EXPECT_EQ(h, clip->height) << name;
    }
    // Non-key H.264 frames carry no parameter set: the caller's size stays.
    const auto h264 = testclips::ReadClip(testclips::ClipPath(testclips::kClipH264));
    int w = 7, h = 7;
    EXPECT_EQ(H264_GetPictureSize(static_cast<uint32_t>(h264->frames[1].data.size()),
                                  h264->frames[1].data.data(), &w, &h),
              1);
    EXPECT_EQ(w, 7);
    // Only baseline and progressive JPEG start-of-frame markers count.
    const uint8_t sof1[] = {0xFF, 0xD8, 0xFF, 0xC1, 0x00, 0x0B, 0x08, 0x00, 0x90, 0x00, 0xB0};
    EXPECT_EQ(Jpeg_GetPictureSize(sizeof sof1, sof1, &w, &h), 1);
    const uint8_t sof2[] = {0xFF, 0xD8, 0xFF, 0xC2, 0x00, 0x0B, 0x08, 0x00, 0x90, 0x00, 0xB0};
    EXPECT_EQ(Jpeg_GetPictureSize(sizeof sof2, sof2, &w, &h), 0);
    EXPECT_EQ(w, 176);
    EXPECT_EQ(h, 144);
    // An MPEG-4 frame without a video object layer gives 0 x 0; other codecs are refused.
    Mpeg4_GetPictureSize(h264->frames[1].data.data(), 16, &w, &h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(Video_GetPictureSize(sof1, sizeof sof1, 99, &w, &h), 1);
    for (const auto& truncated : {std::vector<uint8_t>{0xFF}, std::vector<uint8_t>(3, 0)}) {
        EXPECT_EQ(H264_GetPictureSize(static_cast<uint32_t>(truncated.size()), truncated.data(), &w, &h), 1);
        EXPECT_EQ(Jpeg_GetPictureSize(static_cast<uint32_t>(truncated.size()), truncated.data(), &w, &h), 1);
    }
}

// A baseline parameter set of the given size in macroblocks, escaped as an
// encoder sends it: a 03 after two zero bytes wherever the next byte would
// be 00-03. Large sizes code long runs of zero bits, so that escapes fall
// inside the fields the size is read from.
std::vector<uint8_t> EscapedSps(uint32_t mbsWide, uint32_t mbsHigh, int* escapes) {
    std::vector<uint8_t> rbsp;
    int bits = 0;
    auto put = [&](uint32_t v, int n) {
        for (int i = n - 1; i >= 0; --i) {
            if (bits % 8 == 0) rbsp.push_back(0);
            rbsp.back() |= static_cast<uint8_t>(((v >> i) & 1u) << (7 - bits % 8));
            ++bits;
        }
    };
    auto ue = [&](uint32_t v) {
        int zeros = 0;
        while ((uint64_t{v} + 1) >> (zeros + 1)) ++zeros;
        put(0, zeros);
        put(v + 1, zeros + 1);
    };
    put(66, 8), put(0, 8), put(30, 8);  // profile, constraints, level
    ue(0), ue(0), ue(0), ue(0), ue(1);  // id, frame_num bits, POC type 0 and its bits, references
    put(0, 1);                          // gaps
    ue(mbsWide - 1), ue(mbsHigh - 1);
    put(1, 1), put(1, 1), put(0, 1);  // frame MBs only, direct 8x8, no cropping
    put(1, 1);                        // stop bit
    std::vector<uint8_t> nal{0, 0, 0, 1, 0x67};
    int zeros = 0;
    for (const uint8_t b : rbsp) {
        if (zeros >= 2 && b <= 3) {
            nal.push_back(3);
            ++*escapes;
            zeros = 0;
        }
        nal.push_back(b);
        zeros = b == 0 ? zeros + 1 : 0;
    }
    for (const uint8_t b : {0, 0, 1, 0x68, 0xCE}) nal.push_back(b);
    return nal;
}

TEST(VideoPictureSize, AParameterSetIsReadPastItsEscapes) {
    int escapes = 0;
    for (const auto& [wide, high] : std::vector<std::pair<uint32_t, uint32_t>>{
             {44, 36}, {1u << 16, 36}, {44, 1u << 16}, {(1u << 20) - 1, 1u << 18}, {3u << 14, 1u << 17}}) {
        const auto nal = EscapedSps(wide, high, &escapes);
        int w = 0, h = 0;
        EXPECT_EQ(H264_GetPictureSize(static_cast<uint32_t>(nal.size()), nal.data(), &w, &h), 0) << wide;
        EXPECT_EQ(w, static_cast<int>(wide * 16)) << wide << "x" << high;
        EXPECT_EQ(h, static_cast<int>(high * 16)) << wide << "x" << high;
    }
    EXPECT_GT(escapes, 0);  // the table holds escaped sets
}

// The start codes are found wherever they sit: after near misses, after
// extra zeros, right at the end; a prefix without its code byte (or an H.264
// parameter set without a byte after its type) is not one.
TEST(VideoPictureSize, StartCodesAreFoundAtEveryPlaceAndNotPastTheEnd) {
    // The clips' key frames start with their layer (MPEG-4) or parameter set
    // (H.264), each up to the next start code.
    auto header = [](const char* name) {
        const auto clip = testclips::ReadClip(testclips::ClipPath(name));
        const auto& key = clip->frames[0].data;
        std::size_t from = 0;
        while (from + 3 < key.size() && !(key[from] == 0 && key[from + 1] == 0 && key[from + 2] == 1 &&
                                          ((key[from + 3] & 0xF0) == 0x20 || (key[from + 3] & 0x1F) == 7)))
            ++from;
        std::size_t to = from + 3;
        while (to + 2 < key.size() && !(key[to] == 0 && key[to + 1] == 0 && key[to + 2] == 1)) ++to;
        return std::vector<uint8_t>(key.begin() + static_cast<std::ptrdiff_t>(from),
                                    key.begin() + static_cast<std::ptrdiff_t>(std::min(to + 2, key.size())));
    };
    const std::vector<uint8_t> vol = header(testclips::kClipMpeg4), sps = header(testclips::kClipH264);
    ASSERT_GT(vol.size(), 8u);
    ASSERT_GT(sps.size(), 8u);
    using Bytes = std::vector<uint8_t>;
    const Bytes misses = {0x00, 0x01, 0x00, 0x00, 0x02, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00};
    auto join = [](std::initializer_list<Bytes> parts) {
        Bytes out;
        for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
        return out;
    };
    struct Case {
        const char* what;
        Bytes data;
        bool found;
    };
    const Case mpeg4[] = {
        {"at the start", vol, true},
        {"after near misses", join({misses, vol}), true},
        {"after another start code", join({{0x00, 0x00, 0x01, 0xB2, 0x07}, vol}), true},
        {"prefix without its code byte", join({misses, {0x00, 0x00, 0x01}}), false},
        {"code byte last", join({misses, Bytes(vol.begin(), vol.begin() + 4)}), false},
    };
    for (const Case& c : mpeg4) {
        int w = -1, h = -1;
        Mpeg4_GetPictureSize(c.data.data(), static_cast<uint32_t>(c.data.size()), &w, &h);
        EXPECT_EQ(w, c.found ? 176 : 0) << c.what;
        EXPECT_EQ(h, c.found ? 144 : 0) << c.what;
    }
    const Case h264[] = {
        {"at the start", sps, true},
        {"after near misses and a delimiter", join({misses, {0x00, 0x00, 0x01, 0x09, 0x10}, sps}), true},
        {"ended by a bare prefix", join({sps, {0x00, 0x00, 0x01}}), true},
        {"type byte last", join({misses, Bytes(sps.begin(), sps.begin() + 4)}), false},
    };
    for (const Case& c : h264) {
        int w = -1, h = -1;
        EXPECT_EQ(H264_GetPictureSize(static_cast<uint32_t>(c.data.size()), c.data.data(), &w, &h),
                  c.found ? 0 : 1)
            << c.what;
        if (c.found) {
            EXPECT_EQ(w, 176) << c.what;
            EXPECT_EQ(h, 144) << c.what;
        }
    }
}

// A High-profile parameter set whose first scaling list codes the largest
// delta the coding allows (2^31 - 1): the sum stays in range, and the size
// after the lists is read as before (176 x 144).
TEST(VideoPictureSize, AScalingListDeltaAtTheCodingsLimit) {
    const uint8_t sps[] = {0x00, 0x00, 0x00, 0x01, 0x67, 0x64, 0x00, 0x1E, 0xAD, 0x80, 0x00, 0x00,
                           0x03, 0x00, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFE, 0x03, 0xA0, 0xB1, 0x39};
    int w = -1, h = -1;
    EXPECT_EQ(H264_GetPictureSize(sizeof sps, sps, &w, &h), 0);
    EXPECT_EQ(w, 176);
    EXPECT_EQ(h, 144);
}

TEST(CodecGlue, ATooSmallOutputAsksForTheSizeAndACorruptFrameFailsWithoutHarm) {
    ASSERT_EQ(COD_Init(2), 0);
    const auto clip = testclips::ReadClip(testclips::ClipPath(testclips::kClipMpeg4));
    ASSERT_TRUE(clip);
    const int16_t a = COD_OpenVideoDecoder(COD_VIDEO_MPEG4);
    const int16_t b = COD_OpenVideoDecoder(COD_VIDEO_H264);
    EXPECT_GE(a, 0);
    EXPECT_GE(b, 0);
    EXPECT_EQ(COD_OpenVideoDecoder(COD_VIDEO_JPEG), -1);  // both slots taken
    EXPECT_EQ(COD_OpenVideoDecoder(0x999), -1);
    std::vector<uint8_t> out(16);
    int size = static_cast<int>(out.size()), w = 0, h = 0;
    const auto& key = clip->frames[0].data;
    // A single picture comes out although the decoder may hold it back.
    ASSERT_EQ(COD_DecodeVideo(a, key.data(), static_cast<int>(key.size()), out.data(), &size, &w, &h, 1),
              COD_OUTPUT_TOO_SMALL);
    EXPECT_EQ(size, 176 * 144 * 3);
    out.resize(static_cast<std::size_t>(size));
    EXPECT_EQ(COD_DecodeVideo(a, key.data(), static_cast<int>(key.size()), out.data(), &size, &w, &h, 1),
              COD_DECODED);
    EXPECT_EQ(w, 176);
    const std::vector<uint8_t> garbage(200, 0x5A);
    EXPECT_EQ(
        COD_DecodeVideo(b, garbage.data(), static_cast<int>(garbage.size()), out.data(), &size, &w, &h, 0),
        COD_DECODE_FAILED);
    EXPECT_EQ(COD_DecodeVideo(a, key.data(), static_cast<int>(key.size()), out.data(), &size, &w, &h, 1),
              COD_DECODED);
    EXPECT_EQ(COD_FlushDecoder(b), 1);
    EXPECT_EQ(COD_CloseVideoDecoder(a), 0);
    EXPECT_EQ(COD_CloseVideoDecoder(a), -1);
    EXPECT_EQ(COD_FlushDecoder(a), 0);
    EXPECT_EQ(COD_Shutdown(), 0);
    EXPECT_EQ(COD_OpenSlots(), 0);
}

// A picture let go of is the decoder's again: the next JPEG picture is
// decoded into its memory (held, the next would go to another picture's).
// A picture kept for a larger output is not let go of.
TEST(CodecGlue, APictureLetGoOfTakesTheNextAndAKeptOneStays) {
    ASSERT_EQ(COD_Init(1), 0);
    const auto clip = testclips::ReadClip(testclips::ClipPath(testclips::kClipMjpeg));
    ASSERT_TRUE(clip);
    ASSERT_GE(clip->frames.size(), 4u);
    const int16_t slot = COD_OpenVideoDecoder(COD_VIDEO_JPEG);
    ASSERT_GE(slot, 0);
    std::vector<uint8_t> out(std::size_t(clip->width) * clip->height * 3);
    auto decode = [&](std::size_t i, int capacity) {
        const auto& f = clip->frames[i].data;
        int size = capacity, w = 0, h = 0;
        return COD_DecodeVideo(slot, f.data(), static_cast<int>(f.size()), out.data(), &size, &w, &h, 0);
    };
    auto luma = [&] {
        const uint8_t* plane = nullptr;
        int stride = 0, w = 0, h = 0;
        return COD_PictureLuma(slot, &plane, &stride, &w, &h) ? plane : nullptr;
    };
    ASSERT_EQ(decode(0, static_cast<int>(out.size())), COD_DECODED);
    const uint8_t* first = luma();
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(decode(1, static_cast<int>(out.size())), COD_DECODED);
    const uint8_t* second = luma();
    EXPECT_NE(second, first) << "held, a picture keeps its memory";
    COD_ReleasePicture(slot);
    EXPECT_EQ(luma(), nullptr);
    ASSERT_EQ(decode(2, static_cast<int>(out.size())), COD_DECODED);
    EXPECT_EQ(luma(), second);

    ASSERT_EQ(decode(3, 16), COD_OUTPUT_TOO_SMALL);
    COD_ReleasePicture(slot);
    ASSERT_EQ(decode(0, static_cast<int>(out.size())), COD_DECODED);
    const auto reference = testclips::DecodeReference(*clip);
    ASSERT_EQ(reference.size(), clip->frames.size());
    EXPECT_LT(testclips::MeanAbsDiff(out.data(), reference[3].bgr.data(), out.size()), 2.0)
        << "the kept picture comes out";
    EXPECT_EQ(COD_CloseVideoDecoder(slot), 0);
    EXPECT_EQ(COD_Shutdown(), 0);
}

// The coded frame goes to the decoder in a reference-counted buffer that is
// reused once the decoder let go of it: a clip takes one or two allocations,
// not one a frame, and its pictures are those of the plain decoder.
TEST(CodecGlue, OneInputBufferServesAWholeClip) {
    ASSERT_EQ(COD_Init(3), 0);
    for (const char* name : {testclips::kClipH264, testclips::kClipMpeg4, testclips::kClipMjpeg}) {
        std::string error;
        const auto clip = testclips::ReadClip(testclips::ClipPath(name), &error);
        ASSERT_TRUE(clip) << error;
        const auto reference = testclips::DecodeReference(*clip, &error);
        ASSERT_EQ(reference.size(), clip->frames.size()) << error;
        const uint16_t type = clip->codec == testclips::Codec::H264    ? COD_VIDEO_H264
                              : clip->codec == testclips::Codec::Mpeg4 ? COD_VIDEO_MPEG4
                                                                       : COD_VIDEO_JPEG;
        const int16_t slot = COD_OpenVideoDecoder(type);
        ASSERT_GE(slot, 0);
        std::vector<uint8_t> out(std::size_t(clip->width) * clip->height * 3);
        for (std::size_t i = 0; i < clip->frames.size(); ++i) {
            const auto& f = clip->frames[i].data;
            int size = static_cast<int>(out.size()), w = 0, h = 0;
            ASSERT_EQ(
                COD_DecodeVideo(slot, f.data(), static_cast<int>(f.size()), out.data(), &size, &w, &h, 0),
                COD_DECODED)
                << name << " frame " << i;
            EXPECT_LT(testclips::MeanAbsDiff(out.data(), reference[i].bgr.data(), out.size()), 2.0)
                << name << i;
        }
        EXPECT_LE(COD_InputAllocations(slot), 2u) << name;
        EXPECT_EQ(COD_CloseVideoDecoder(slot), 0);
    }
    EXPECT_EQ(COD_Shutdown(), 0);
}

// A BGR24 picture shrunk by bilinear interpolation at each output pixel's
// centre, from its definition.
std::vector<uint8_t> ShrinkBgr(const std::vector<uint8_t>& bgr, int sw, int sh, int w, int h) {
    auto position = [](int i, int source, int size) {
        return std::clamp((i + 0.5) * source / size - 0.5, 0.0, static_cast<double>(source - 1));
    };
    std::vector<uint8_t> out(static_cast<std::size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double sx = position(x, sw, w), sy = position(y, sh, h);
            const int x0 = static_cast<int>(sx), y0 = static_cast<int>(sy);
            const int x1 = std::min(x0 + 1, sw - 1), y1 = std::min(y0 + 1, sh - 1);
            const double fx = sx - x0, fy = sy - y0;
            for (int c = 0; c < 3; ++c) {
                auto at = [&](int px, int py) {
                    return bgr[static_cast<std::size_t>((py * sw + px) * 3 + c)];
                };
                const double v = (at(x0, y0) * (1 - fx) + at(x1, y0) * fx) * (1 - fy) +
                                 (at(x0, y1) * (1 - fx) + at(x1, y1) * fx) * fy;
                out[static_cast<std::size_t>((y * w + x) * 3 + c)] = static_cast<uint8_t>(std::lround(v));
            }
        }
    return out;
}

// Pictures shrunk by the decoder are the plain decoder's pictures shrunk:
// every row and column of them, the last included, and nothing written
// past them, in 3- and in 4-byte pixels. The sizes take each way of
// converting: a 64-tile grid's 240 x 135 (odd height), odd width, widths
// that are no multiple of 16 with even and odd heights, one half exactly,
// one side kept, and the source's own size.
TEST(CodecGlue, ShrunkPicturesAreThePlainDecodersShrunk) {
    std::string error;
    const auto clip = testclips::ReadClip(testclips::ClipPath(testclips::kClipH264Large), &error);
    ASSERT_TRUE(clip) << error;
    const auto reference = testclips::DecodeReference(*clip, &error);
    ASSERT_EQ(reference.size(), clip->frames.size()) << error;
    ASSERT_EQ(COD_Init(1), 0);
    constexpr std::size_t kGuard = 64;
    for (const int px : {3, 4})
        for (const auto& [w, h] :
             {std::pair{240, 135}, std::pair{161, 121}, std::pair{250, 136}, std::pair{250, 137},
              std::pair{160, 120}, std::pair{320, 181}, std::pair{int(clip->width), int(clip->height)}}) {
            const int16_t slot = COD_OpenVideoDecoder(COD_VIDEO_H264, true);
            ASSERT_GE(slot, 0);
            COD_SetPixelSize(slot, px);
            const std::size_t pixels = static_cast<std::size_t>(w) * h, bytes = pixels * 3,
                              row = static_cast<std::size_t>(w) * 3,
                              written = pixels * static_cast<std::size_t>(px);
            std::size_t badFourth = 0;
            for (std::size_t i = 0; i < clip->frames.size(); ++i) {
                std::vector<uint8_t> got(written + kGuard, 0xEE);
                const auto& f = clip->frames[i].data;
                int size = static_cast<int>(written), gotW = 0, gotH = 0, sw = 0, sh = 0;
                ASSERT_EQ(COD_DecodeVideoScaled(slot, f.data(), static_cast<int>(f.size()), got.data(), &size,
                                                &gotW, &gotH, 0, w, h, &sw, &sh),
                          COD_DECODED);
                ASSERT_EQ(gotW, w);
                ASSERT_EQ(gotH, h);
                EXPECT_EQ(std::count(got.begin() + static_cast<std::ptrdiff_t>(written), got.end(), 0xEE),
                          kGuard)
                    << w << "x" << h << "x" << px << ": written past the picture";
                const auto out = BgrOf(got.data(), pixels, px, &badFourth);
                const auto want = ShrinkBgr(reference[i].bgr, sw, sh, w, h);
                EXPECT_LT(testclips::MeanAbsDiff(out.data(), want.data(), bytes), 3.0)
                    << w << "x" << h << " " << i;
                EXPECT_LT(testclips::MeanAbsDiff(out.data() + bytes - row, want.data() + bytes - row, row),
                          4.0)
                    << w << "x" << h << " " << i << ": last row";
                double lastColumn = 0;
                for (int y = 0; y < h; ++y)
                    lastColumn += testclips::MeanAbsDiff(out.data() + (y + 1) * row - 3,
                                                         want.data() + (y + 1) * row - 3, 3);
                EXPECT_LT(lastColumn / h, 4.0) << w << "x" << h << " " << i << ": last column";
            }
            EXPECT_EQ(badFourth, 0u) << w << "x" << h;
            EXPECT_EQ(COD_CloseVideoDecoder(slot), 0);
        }
    EXPECT_EQ(COD_Shutdown(), 0);
}

// JPEG and MPEG-4 pictures wanted at most half as large are decoded
// reduced from a frame decoding may begin at, and look like the full
// picture shrunk; the source size is reported throughout. Asked for the
// source size again, a reduced MPEG-4 decoder gives its reduced pictures
// until the next key frame (its references are reduced), then full ones;
// a slot told not to reduce (its pictures analysed) never does.
TEST(CodecGlue, HalfSizedPicturesAreDecodedReducedFromAKeyFrame) {
    ASSERT_EQ(COD_Init(1), 0);
    for (const auto& [name, type] : {std::pair{testclips::kClipMpeg4, COD_VIDEO_MPEG4},
                                     std::pair{testclips::kClipMjpeg, COD_VIDEO_JPEG}}) {
        SCOPED_TRACE(name);
        std::string error;
        const auto clip = testclips::ReadClip(testclips::ClipPath(name), &error);
        ASSERT_TRUE(clip) << error;
        const auto reference = testclips::DecodeReference(*clip, &error);
        ASSERT_EQ(reference.size(), clip->frames.size()) << error;
        const int sw = clip->width, sh = clip->height;
        for (const bool allowed : {true, false}) {
            const int16_t slot = COD_OpenVideoDecoder(type, true);
            ASSERT_GE(slot, 0);
            COD_SetReducedDecoding(slot, allowed);
            // The clip twice: its first half wanted small, the rest at the source size.
            const std::size_t n = clip->frames.size(), back = n / 2 + 1;  // not a key frame of MPEG-4
            bool reduced = false, sawReduced = false, sawFullAfterBack = false;
            for (std::size_t k = 0; k < 2 * n; ++k) {
                const std::size_t i = k % n;
                const bool small = k < back;
                const int w = small ? sw / 2 - 8 : 0, h = small ? sh / 2 - 8 : 0;
                const auto& f = clip->frames[i];
                if (k > 0 && (f.key || type == COD_VIDEO_JPEG)) reduced = allowed && small;
                std::vector<uint8_t> out(static_cast<std::size_t>(sw) * sh * 3);
                int size = static_cast<int>(out.size()), gotW = 0, gotH = 0, srcW = 0, srcH = 0;
                ASSERT_EQ(COD_DecodeVideoScaled(slot, f.data.data(), static_cast<int>(f.data.size()),
                                                out.data(), &size, &gotW, &gotH, 0, w, h, &srcW, &srcH),
                          COD_DECODED)
                    << i;
                EXPECT_EQ(srcW, sw) << i;
                EXPECT_EQ(srcH, sh) << i;
                const uint8_t* luma = nullptr;
                int stride = 0, lw = 0, lh = 0;
                ASSERT_TRUE(COD_PictureLuma(slot, &luma, &stride, &lw, &lh));
                EXPECT_EQ(lw, reduced ? sw / 2 : sw) << i;
                EXPECT_EQ(gotW, small ? w : lw) << i;
                EXPECT_EQ(gotH, small ? h : lh) << i;
                sawReduced |= lw < sw;
                sawFullAfterBack |= !small && lw == sw;
                const auto want = ShrinkBgr(reference[i].bgr, sw, sh, gotW, gotH);
                EXPECT_LT(testclips::MeanAbsDiff(out.data(), want.data(), want.size()), 6.0) << i;
            }
            EXPECT_EQ(sawReduced, allowed);
            EXPECT_TRUE(sawFullAfterBack);
            EXPECT_EQ(COD_CloseVideoDecoder(slot), 0);
        }
    }
    EXPECT_EQ(COD_Shutdown(), 0);
}

// A camera may send its MPEG-4 stream's headers only once: a decoder made
// afresh at a later intra picture would not know the picture's size, so such
// a stream is never switched to a reduced decoder.
TEST(CodecGlue, AnMpeg4StreamWithItsHeadersOnlyOnceStaysAtItsSourceSize) {
    std::string error;
    const auto clip = testclips::ReadClip(testclips::ClipPath(testclips::kClipMpeg4), &error);
    ASSERT_TRUE(clip) << error;
    const auto reference = testclips::DecodeReference(*clip, &error);
    ASSERT_EQ(reference.size(), clip->frames.size()) << error;
    const int sw = clip->width, sh = clip->height;
    ASSERT_EQ(COD_Init(1), 0);
    const int16_t slot = COD_OpenVideoDecoder(COD_VIDEO_MPEG4, true);
    ASSERT_GE(slot, 0);
    COD_SetReducedDecoding(slot, true);
    for (std::size_t i = 0; i < clip->frames.size(); ++i) {
        std::vector<uint8_t> data = clip->frames[i].data;
        if (i > 0) {
            // Everything before the picture's own start code goes.
            static const uint8_t kPicture[] = {0, 0, 1, 0xB6};
            const auto at = std::search(data.begin(), data.end(), std::begin(kPicture), std::end(kPicture));
            ASSERT_NE(at, data.end()) << i;
            data.erase(data.begin(), at);
        }
        std::vector<uint8_t> out(static_cast<std::size_t>(sw) * sh * 3);
        int size = static_cast<int>(out.size()), gotW = 0, gotH = 0, srcW = 0, srcH = 0;
        ASSERT_EQ(COD_DecodeVideoScaled(slot, data.data(), static_cast<int>(data.size()), out.data(), &size,
                                        &gotW, &gotH, 0, sw / 2 - 8, sh / 2 - 8, &srcW, &srcH),
                  COD_DECODED)
            << i;
        const uint8_t* luma = nullptr;
        int stride = 0, lw = 0, lh = 0;
        ASSERT_TRUE(COD_PictureLuma(slot, &luma, &stride, &lw, &lh));
        EXPECT_EQ(lw, sw) << i;
        const auto want = ShrinkBgr(reference[i].bgr, sw, sh, gotW, gotH);
        EXPECT_LT(testclips::MeanAbsDiff(out.data(), want.data(), want.size()), 6.0) << i;
    }
    EXPECT_EQ(COD_CloseVideoDecoder(slot), 0);
    EXPECT_EQ(COD_Shutdown(), 0);
}

// The library's converters write pixels in blocks: a picture narrower than
// a block (a tiny wanted size here; a damaged stream's picture likewise)
// must still be written within its exact-size buffer.
TEST(CodecGlue, NarrowPicturesStayWithinTheirBuffer) {
    std::string error;
    const auto clip = testclips::ReadClip(testclips::ClipPath(testclips::kClipH264), &error);
    ASSERT_TRUE(clip) << error;
    ASSERT_EQ(COD_Init(1), 0);
    constexpr std::size_t kGuard = 64;
    for (const int px : {3, 4})
        for (const auto& [w, h] : {std::pair{2, 7}, std::pair{2, 3}, std::pair{1, 1}, std::pair{4, 4},
                                   std::pair{6, 5}, std::pair{14, 9}, std::pair{15, 2}}) {
            const int16_t slot = COD_OpenVideoDecoder(COD_VIDEO_H264, true);
            ASSERT_GE(slot, 0);
            COD_SetPixelSize(slot, px);
            const std::size_t bytes = static_cast<std::size_t>(w) * h * static_cast<std::size_t>(px);
            for (const auto& frame : clip->frames) {
                std::vector<uint8_t> out(bytes + kGuard, 0xEE);
                int size = static_cast<int>(bytes), gotW = 0, gotH = 0, sw = 0, sh = 0;
                ASSERT_EQ(COD_DecodeVideoScaled(slot, frame.data.data(), static_cast<int>(frame.data.size()),
                                                out.data(), &size, &gotW, &gotH, 0, w, h, &sw, &sh),
                          COD_DECODED);
                EXPECT_EQ(gotW, w);
                EXPECT_EQ(gotH, h);
                EXPECT_EQ(std::count(out.begin() + static_cast<std::ptrdiff_t>(bytes), out.end(), 0xEE),
                          kGuard)
                    << w << "x" << h << ": written past the picture";
            }
            EXPECT_EQ(COD_CloseVideoDecoder(slot), 0);
        }
    EXPECT_EQ(COD_Shutdown(), 0);
}

TEST(MotionGrid, CellsArePowersOfTwo) {
    int c = 0, r = 0, cs = 0, rs = 0, wr = -1, hr = -1;
    ASSERT_TRUE(MotionGrid_Compute(704, 480, &c, &r, &cs, &rs, &wr, &hr));
    EXPECT_EQ(std::vector<int>({c, r, cs, rs, wr, hr}), std::vector<int>({22, 15, 5, 5, 0, 0}));
    ASSERT_TRUE(MotionGrid_Compute(350, 250, &c, &r, &cs, &rs, &wr, &hr));
    EXPECT_EQ(std::vector<int>({c, r, cs, rs, wr, hr}), std::vector<int>({21, 15, 4, 4, 14, 10}));
    EXPECT_FALSE(MotionGrid_Compute(31, 480, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
    EXPECT_FALSE(MotionGrid_Compute(64, 24, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
}

}  // namespace
