// The codec glue's audio decoders and JPEG encoder: the slot table's limit,
// the sine through AAC, MPEG audio and GSM coming out whole at its level,
// corrupt data failing cleanly, a snapshot that decodes back, JPEG
// pictures converted by one converter set up once, and decoders of one
// size on threads of their own sharing their converters.
#include "player/engine/COD.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <thread>
#include <vector>

#include "tools/testclips/ClipReference.h"
#include "tools/testclips/TestAudio.h"
#include "tools/testclips/TestClip.h"

namespace {

class CodecGlue : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(COD_Init(10), 0); }
    void TearDown() override { COD_Shutdown(); }

    // A committed clip and its reference pictures, one a frame.
    static void LoadClip(const char* name, std::optional<testclips::Clip>& clip,
                         std::vector<testclips::Picture>& reference) {
        std::string error;
        clip = testclips::ReadClip(testclips::ClipPath(name), &error);
        ASSERT_TRUE(clip) << error;
        reference = testclips::DecodeReference(*clip, &error);
        ASSERT_EQ(reference.size(), clip->frames.size()) << error;
    }
};

TEST_F(CodecGlue, TheTableHoldsTenSlotsOfAnyKind) {
    std::vector<int16_t> taken;
    for (int i = 0; i < 10; ++i) {
        const int16_t s = i % 3 == 0   ? COD_OpenAudioDecoder(COD_AUDIO_MPA, nullptr, 0)
                          : i % 3 == 1 ? COD_OpenVideoDecoder(COD_VIDEO_H264)
                                       : COD_OpenJpegEncoder(COD_ENCODE_JPEG, 64, 48);
        ASSERT_EQ(s, i);
        taken.push_back(s);
    }
    EXPECT_EQ(COD_OpenAudioDecoder(COD_AUDIO_GSM, nullptr, 0), -1);
    EXPECT_EQ(COD_OpenVideoDecoder(COD_VIDEO_JPEG), -1);
    EXPECT_EQ(COD_ReleaseSlot(taken[4]), 0);
    EXPECT_EQ(COD_ReleaseSlot(taken[4]), -1);
    EXPECT_EQ(COD_OpenAudioDecoder(COD_AUDIO_AAC, nullptr, 0), 4);
    EXPECT_EQ(COD_OpenSlots(), 10);
    COD_CloseJpegEncoder(taken[2]);
    // Types the glue does not know.
    EXPECT_EQ(COD_OpenAudioDecoder(129, nullptr, 0), -1);
    EXPECT_EQ(COD_OpenJpegEncoder(257, 64, 48), -1);
    EXPECT_EQ(COD_OpenJpegEncoder(COD_ENCODE_JPEG, 0, 48), -1);
}

TEST_F(CodecGlue, SineComesOutWholeAtItsLevel) {
    struct Case {
        const char* encoder;
        uint16_t type;
        int rate, channels;
        std::size_t framesPerPayload;  // coded frames handed over at once
        bool config;                   // the decoder needs the encoder's configuration
    } cases[] = {{"aac", COD_AUDIO_AAC, 16000, 1, 1, true},
                 {"aac", COD_AUDIO_AAC, 44100, 2, 1, true},
                 {"mp2", COD_AUDIO_MPA, 16000, 1, 3, false},
                 {"libgsm", COD_AUDIO_GSM, 8000, 1, 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.encoder + std::to_string(c.channels));
        const auto pcm = testaudio::Sine(c.rate, c.channels, c.rate);
        const testaudio::Encoded e = testaudio::Encode(c.encoder, c.rate, c.channels, pcm, 64000);
        ASSERT_GT(e.packets.size(), 4u);
        const int16_t slot = COD_OpenAudioDecoder(c.type, c.config ? e.extradata.data() : nullptr,
                                                  c.config ? static_cast<int>(e.extradata.size()) : 0);
        ASSERT_GE(slot, 0);
        std::vector<int16_t> out;
        for (std::size_t i = 0; i < e.packets.size(); i += c.framesPerPayload) {
            std::vector<uint8_t> payload;
            for (std::size_t k = i; k < std::min(e.packets.size(), i + c.framesPerPayload); ++k)
                payload.insert(payload.end(), e.packets[k].begin(), e.packets[k].end());
            std::vector<uint8_t> pcmOut(64 * 1024);
            int bytes = static_cast<int>(pcmOut.size()), rate = 0, channels = 0;
            ASSERT_TRUE(COD_DecodeAudio(slot, payload.data(), static_cast<int>(payload.size()), pcmOut.data(),
                                        &bytes, &rate, &channels));
            EXPECT_EQ(rate, c.rate);
            EXPECT_EQ(channels, c.channels);
            const auto* samples = reinterpret_cast<const int16_t*>(pcmOut.data());
            out.insert(out.end(), samples, samples + bytes / 2);
        }
        // The encoders hold a frame or two back and pad the start: every
        // input sample came out, plus at most that delay.
        const std::size_t in = pcm.size();
        EXPECT_GE(out.size() + 2048 * std::size_t(c.channels), in);
        EXPECT_LE(out.size(), in + 2048 * std::size_t(c.channels));
        const double rms = testaudio::Rms(out.data(), out.size() - 2048 * c.channels, 2048 * c.channels);
        EXPECT_NEAR(rms, 16384 / std::sqrt(2.0), 16384 * 0.1);
        COD_CloseVideoDecoder(slot);
    }
}

TEST_F(CodecGlue, CorruptOrOversizeAudioFailsAndTheSlotStaysUsable) {
    const auto pcm = testaudio::Sine(16000, 1, 16000);
    const testaudio::Encoded e = testaudio::Encode("mp2", 16000, 1, pcm, 64000);
    ASSERT_GT(e.packets.size(), 3u);
    const int16_t slot = COD_OpenAudioDecoder(COD_AUDIO_MPA, nullptr, 0);
    ASSERT_GE(slot, 0);
    std::vector<uint8_t> out(16384);
    int bytes = static_cast<int>(out.size()), rate = 0, channels = 0;
    std::vector<uint8_t> garbage(300);
    for (std::size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<uint8_t>(i * 37 + 11);
    garbage[0] = 0xFF;
    garbage[1] = 0xF4;  // a frame header's sync, then nonsense
    EXPECT_FALSE(COD_DecodeAudio(slot, garbage.data(), static_cast<int>(garbage.size()), out.data(), &bytes,
                                 &rate, &channels));
    bytes = 100;  // room for less than one frame
    EXPECT_FALSE(COD_DecodeAudio(slot, e.packets[1].data(), static_cast<int>(e.packets[1].size()), out.data(),
                                 &bytes, &rate, &channels));
    EXPECT_EQ(bytes, 0);
    bytes = static_cast<int>(out.size());
    EXPECT_TRUE(COD_DecodeAudio(slot, e.packets[2].data(), static_cast<int>(e.packets[2].size()), out.data(),
                                &bytes, &rate, &channels));
    EXPECT_EQ(bytes, 1152 * 2);
    // Audio calls on a video slot, and video calls on an audio slot, fail.
    const int16_t video = COD_OpenVideoDecoder(COD_VIDEO_H264);
    bytes = static_cast<int>(out.size());
    EXPECT_FALSE(COD_DecodeAudio(video, e.packets[2].data(), static_cast<int>(e.packets[2].size()),
                                 out.data(), &bytes, &rate, &channels));
    int size = static_cast<int>(out.size()), w = 0, h = 0;
    EXPECT_EQ(COD_DecodeVideo(slot, e.packets[2].data(), static_cast<int>(e.packets[2].size()), out.data(),
                              &size, &w, &h, 0),
              COD_DECODE_FAILED);
}

TEST_F(CodecGlue, JpegSnapshotDecodesBack) {
    constexpr int w = 96, h = 64;
    std::vector<uint8_t> bgr(w * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &bgr[(y * w + x) * 3];
            p[0] = static_cast<uint8_t>(x * 2);                 // blue rises to the right
            p[1] = static_cast<uint8_t>(y * 3);                 // green downwards
            p[2] = static_cast<uint8_t>(x < w / 2 ? 200 : 40);  // red: left half
        }
    const int16_t encoder = COD_OpenJpegEncoder(COD_ENCODE_JPEG, w, h);
    ASSERT_GE(encoder, 0);
    std::vector<uint8_t> jpeg(64 * 1024);
    int length = 16;  // too small
    EXPECT_FALSE(
        COD_EncodeJpeg(encoder, bgr.data(), static_cast<int>(bgr.size()), w, h, jpeg.data(), &length));
    EXPECT_EQ(length, 0);
    length = 100;
    EXPECT_FALSE(
        COD_EncodeJpeg(encoder, bgr.data(), static_cast<int>(bgr.size()), w, h + 2, jpeg.data(), &length));
    length = static_cast<int>(jpeg.size());
    ASSERT_TRUE(
        COD_EncodeJpeg(encoder, bgr.data(), static_cast<int>(bgr.size()), w, h, jpeg.data(), &length));
    ASSERT_GT(length, 100);
    EXPECT_EQ(jpeg[0], 0xFF);
    EXPECT_EQ(jpeg[1], 0xD8);

    const int16_t decoder = COD_OpenVideoDecoder(COD_VIDEO_JPEG);
    std::vector<uint8_t> back(w * h * 3 + 64);
    int size = static_cast<int>(back.size()), bw = 0, bh = 0;
    ASSERT_EQ(COD_DecodeVideo(decoder, jpeg.data(), length, back.data(), &size, &bw, &bh, 1), COD_DECODED);
    ASSERT_EQ(bw, w);
    ASSERT_EQ(bh, h);
    long total = 0;
    for (std::size_t i = 0; i < bgr.size(); ++i) total += std::abs(int(back[i]) - int(bgr[i]));
    EXPECT_LT(double(total) / double(bgr.size()), 6.0);
    EXPECT_EQ(COD_CloseJpegEncoder(encoder), 0);
    EXPECT_EQ(COD_CloseVideoDecoder(decoder), 0);
}

// A JPEG decoder gives full-range pictures, and the JPEG encoder takes them:
// formats the library's own cache of converters set up anew for every
// picture. Every picture of one size and format goes through one converter,
// at the source size and shrunk, and still comes out as the plain decoder's.
TEST_F(CodecGlue, JpegPicturesOfOneSizeShareOneConverter) {
    std::optional<testclips::Clip> clip;
    std::vector<testclips::Picture> reference;
    ASSERT_NO_FATAL_FAILURE(LoadClip(testclips::kClipMjpeg, clip, reference));
    const int16_t decoder = COD_OpenVideoDecoder(COD_VIDEO_JPEG);
    ASSERT_GE(decoder, 0);
    std::vector<uint8_t> out(std::size_t(clip->width) * clip->height * 3);
    struct Pass {
        int width, height;  // wanted; 0: the source size
    } passes[] = {{0, 0}, {clip->width * 3 / 4, clip->height * 3 / 4}};
    for (const Pass& p : passes) {
        SCOPED_TRACE(p.width);
        const uint64_t before = COD_ConverterSetUps(decoder);
        for (std::size_t i = 0; i < clip->frames.size(); ++i) {
            const auto& f = clip->frames[i].data;
            int size = static_cast<int>(out.size()), w = 0, h = 0, sw = 0, sh = 0;
            ASSERT_EQ(COD_DecodeVideoScaled(decoder, f.data(), static_cast<int>(f.size()), out.data(), &size,
                                            &w, &h, 0, p.width, p.height, &sw, &sh),
                      COD_DECODED)
                << i;
            if (p.width == 0) {
                EXPECT_LT(testclips::MeanAbsDiff(out.data(), reference[i].bgr.data(), out.size()), 2.0) << i;
            }
        }
        EXPECT_GE(COD_ConverterSetUps(decoder) - before, 1u);
        EXPECT_LE(COD_ConverterSetUps(decoder) - before, 2u);
    }
    EXPECT_EQ(COD_CloseVideoDecoder(decoder), 0);

    const int16_t encoder = COD_OpenJpegEncoder(COD_ENCODE_JPEG, clip->width, clip->height);
    ASSERT_GE(encoder, 0);
    std::vector<uint8_t> jpeg(256 * 1024);
    for (int i = 0; i < 3; ++i) {
        int length = static_cast<int>(jpeg.size());
        ASSERT_TRUE(COD_EncodeJpeg(encoder, reference[0].bgr.data(),
                                   static_cast<int>(reference[0].bgr.size()), clip->width, clip->height,
                                   jpeg.data(), &length));
    }
    EXPECT_EQ(COD_ConverterSetUps(encoder), 1u);
    EXPECT_EQ(COD_CloseJpegEncoder(encoder), 0);
}

}  // namespace

namespace {

// A picture decoded at a tile's size comes out whole: a flat colour reaches
// its last column at every width (the library's fast conversion stops short
// of the last 2 to 6 columns of a packed row whose width lies 2 to 6 past a
// multiple of 16), in both pixel sizes; the bytes around it were marked, so
// a column left unconverted shows.
TEST_F(CodecGlue, ATileSizePictureOfOneColourHasItToItsLastColumn) {
    std::string error;
    const auto clip = testclips::ReadClip(testclips::ClipPath(testclips::SolidClipName(3)), &error);
    ASSERT_TRUE(clip) << error;
    const std::array<uint8_t, 3> rgb = testclips::SolidClipColour(3);
    const auto& key = clip->frames[0].data;
    for (int px : {3, 4})
        for (int w : {18, 19, 20, 22, 24, 31, 34, 36, 37, 38, 40, 44, 48, 50, 52, 54, 56, 60}) {
            SCOPED_TRACE(testing::Message() << w << " wide, " << px << "-byte pixels");
            const int16_t decoder = COD_OpenVideoDecoder(COD_VIDEO_H264);
            ASSERT_GE(decoder, 0);
            COD_SetPixelSize(decoder, px);
            const int h = w * 3 / 4;
            std::vector<uint8_t> out(std::size_t(w) * h * px, 0xAB);
            int size = static_cast<int>(out.size()), gw = 0, gh = 0;
            ASSERT_EQ(COD_DecodeVideoScaled(decoder, key.data(), static_cast<int>(key.size()), out.data(),
                                            &size, &gw, &gh, 1, w, h, nullptr, nullptr),
                      COD_DECODED);
            ASSERT_EQ(gw, w);
            ASSERT_EQ(gh, h);
            int wrong = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const uint8_t* p = out.data() + (std::size_t(y) * w + x) * px;  // blue, green, red
                    wrong += std::abs(p[2] - rgb[0]) + std::abs(p[1] - rgb[1]) + std::abs(p[0] - rgb[2]) > 24;
                }
            EXPECT_EQ(wrong, 0);
            EXPECT_EQ(COD_CloseVideoDecoder(decoder), 0);
        }
}

// A flushed H.264 decoder lets its library decoder and its pictures go (a
// stopped stream's slot holds no picture buffers) and decodes again from
// the next key frame as a fresh one does.
TEST_F(CodecGlue, AFlushedH264DecoderGivesItsPicturesBackAndGoesOnFromAKeyFrame) {
    std::optional<testclips::Clip> clip;
    std::vector<testclips::Picture> reference;
    ASSERT_NO_FATAL_FAILURE(LoadClip(testclips::kClipH264D1, clip, reference));
    ASSERT_GE(clip->frames.size(), 4u);
    const int16_t decoder = COD_OpenVideoDecoder(COD_VIDEO_H264);
    ASSERT_GE(decoder, 0);
    std::vector<uint8_t> out(std::size_t(clip->width) * clip->height * 3);
    auto decode = [&](std::size_t i) {
        const auto& f = clip->frames[i].data;
        int size = static_cast<int>(out.size()), w = 0, h = 0;
        ASSERT_EQ(
            COD_DecodeVideo(decoder, f.data(), static_cast<int>(f.size()), out.data(), &size, &w, &h, 0),
            COD_DECODED)
            << i;
        EXPECT_LT(testclips::MeanAbsDiff(out.data(), reference[i].bgr.data(), out.size()), 2.0) << i;
    };
    auto inUse = [] {
        const struct mallinfo2 m = mallinfo2();
        return m.uordblks + m.hblkhd;
    };
    for (std::size_t i = 0; i < 4; ++i) decode(i);
    const std::size_t before = inUse();
    EXPECT_EQ(COD_FlushDecoder(decoder), 1);
    // At least the two pictures a one-reference stream keeps: 4:2:0 planes.
    const std::size_t picture = std::size_t(clip->width) * clip->height * 3 / 2;
    // A sanitizer's own allocator leaves the heap's figures at zero: the
    // pictures given back are then not counted, the decoding after is.
    if (before > 0) {
        EXPECT_GE(before - std::min(before, inUse()), 2 * picture);
    }
    for (std::size_t i = 0; i < 4; ++i) decode(i);  // the clip's key frame, and on
    EXPECT_EQ(COD_CloseVideoDecoder(decoder), 0);
}

// A picture held past its decoder's next pictures, and past the decoder's
// close, converts to the very bytes its decoder gave for it in BGR24.
TEST_F(CodecGlue, AHeldPictureConvertsLaterToTheBytesItsDecoderGave) {
    const int16_t shown = COD_OpenVideoDecoder(COD_VIDEO_H264);
    const int16_t analysed = COD_OpenVideoDecoder(COD_VIDEO_H264);
    ASSERT_GE(shown, 0);
    ASSERT_GE(analysed, 0);
    EXPECT_EQ(COD_HoldPicture(analysed), nullptr) << "nothing decoded yet";
    std::optional<testclips::Clip> clip;
    std::vector<testclips::Picture> reference;
    ASSERT_NO_FATAL_FAILURE(LoadClip(testclips::kClipH264D1, clip, reference));
    ASSERT_GE(clip->frames.size(), 4u);
    const std::size_t bytes = std::size_t(clip->width) * clip->height * 3;
    std::vector<uint8_t> given(bytes);
    std::shared_ptr<const CodHeldPicture> held;
    for (std::size_t i = 0; i < 4; ++i) {
        const auto& f = clip->frames[i].data;
        int w = 0, h = 0;
        ASSERT_EQ(COD_DecodeVideoOnly(analysed, f.data(), static_cast<int>(f.size()), 0, &w, &h),
                  COD_DECODED);
        if (i != 1) continue;
        held = COD_HoldPicture(analysed);
        int size = static_cast<int>(given.size());
        ASSERT_EQ(
            COD_DecodeVideo(shown, clip->frames[0].data.data(), static_cast<int>(clip->frames[0].data.size()),
                            given.data(), &size, &w, &h, 0),
            COD_DECODED);
        ASSERT_EQ(
            COD_DecodeVideo(shown, f.data(), static_cast<int>(f.size()), given.data(), &size, &w, &h, 0),
            COD_DECODED);
    }
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(COD_CloseVideoDecoder(analysed), 0);
    std::vector<uint8_t> later(bytes);
    ASSERT_TRUE(COD_HeldPictureToBgr(*held, later.data()));
    EXPECT_EQ(later, given);
    EXPECT_EQ(COD_CloseVideoDecoder(shown), 0);
}

// Decoders converting to one size share the converters of that size, lent
// to one conversion at a time: decoders doing so on threads of their own,
// one of them closed and opened again meanwhile, each give the very bytes
// one decoder gives alone (a converter two threads used at once would mix
// their rows), through the banded conversion of a shrunk tile and the
// library's scaled one of an enlarged tile.
TEST_F(CodecGlue, DecodersConvertingToOneSizeOnThreadsOfTheirOwnGiveWhatOneGivesAlone) {
    struct Case {
        const char* clip;
        uint16_t type;
        int width, height;
    } cases[] = {{testclips::kClipH264Large, COD_VIDEO_H264, 202, 150},
                 {testclips::kClipH264, COD_VIDEO_H264, 202, 150}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clip);
        std::string error;
        const auto clip = testclips::ReadClip(testclips::ClipPath(c.clip), &error);
        ASSERT_TRUE(clip) << error;
        const std::size_t bytes = std::size_t(c.width) * c.height * 4;
        // Every picture of the clip decoded from `slot`; false at a failure.
        const auto decodeAll = [&](int16_t slot, std::vector<std::vector<uint8_t>>& pictures) {
            COD_SetPixelSize(slot, 4);
            pictures.assign(clip->frames.size(), std::vector<uint8_t>(bytes));
            for (std::size_t i = 0; i < clip->frames.size(); ++i) {
                const auto& f = clip->frames[i].data;
                int size = static_cast<int>(bytes), w = 0, h = 0;
                if (COD_DecodeVideoScaled(slot, f.data(), static_cast<int>(f.size()), pictures[i].data(),
                                          &size, &w, &h, 0, c.width, c.height, nullptr,
                                          nullptr) != COD_DECODED ||
                    w != c.width || h != c.height)
                    return false;
            }
            return true;
        };
        std::vector<std::vector<uint8_t>> alone;
        const int16_t first = COD_OpenVideoDecoder(c.type, true);
        ASSERT_GE(first, 0);
        ASSERT_TRUE(decodeAll(first, alone));
        EXPECT_EQ(COD_CloseVideoDecoder(first), 0);

        constexpr int kThreads = 4;
        std::vector<int> same(kThreads, 0), passes(kThreads, 0);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                int16_t slot = COD_OpenVideoDecoder(c.type, true);
                for (int pass = 0; pass < 3 && slot >= 0; ++pass) {
                    if (t == 0 && pass > 0) {
                        COD_CloseVideoDecoder(slot);
                        slot = COD_OpenVideoDecoder(c.type, true);
                    }
                    std::vector<std::vector<uint8_t>> pictures;
                    if (!decodeAll(slot, pictures)) break;
                    ++passes[t];
                    for (std::size_t i = 0; i < pictures.size(); ++i) same[t] += pictures[i] == alone[i];
                }
                if (slot >= 0) COD_CloseVideoDecoder(slot);
            });
        for (std::thread& t : threads) t.join();
        for (int t = 0; t < kThreads; ++t) {
            EXPECT_EQ(passes[t], 3) << t;
            EXPECT_EQ(same[t], 3 * int(alone.size())) << t;
        }
        EXPECT_EQ(COD_OpenSlots(), 0);
    }
}

// A tile whose width is no multiple of 16 has its rows converted a band at
// a time: every row lands where it belongs, as in the picture shrunk whole,
// the last ones too, by the one converter of the bands.
TEST_F(CodecGlue, APictureShrunkToAWidthOffTheMultiplesOf16HasEveryRowInPlace) {
    std::optional<testclips::Clip> clip;
    std::vector<testclips::Picture> reference;
    ASSERT_NO_FATAL_FAILURE(LoadClip(testclips::kClipH264Large, clip, reference));
    const int sw = clip->width, sh = clip->height;
    for (const int w : {sw - 18, sw * 3 / 4 + 2}) {
        const int h = sh - (sw - w);
        SCOPED_TRACE(testing::Message() << w << "x" << h);
        ASSERT_NE(w % 16, 0);
        const int16_t decoder = COD_OpenVideoDecoder(COD_VIDEO_H264);
        ASSERT_GE(decoder, 0);
        std::vector<uint8_t> out(std::size_t(w) * h * 3);
        const auto& f = clip->frames[0].data;
        int size = static_cast<int>(out.size()), gw = 0, gh = 0;
        ASSERT_EQ(COD_DecodeVideoScaled(decoder, f.data(), static_cast<int>(f.size()), out.data(), &size, &gw,
                                        &gh, 1, w, h, nullptr, nullptr),
                  COD_DECODED);
        ASSERT_EQ(gw, w);
        ASSERT_EQ(gh, h);
        ASSERT_EQ(h % 2, 0);
        EXPECT_EQ(COD_ConverterSetUps(decoder), 1u);
        // Each row against the reference's nearest source row, shrunk across
        // by sampling: a row from another band differs far more.
        const std::vector<uint8_t>& bgr = reference[0].bgr;
        double worst = 0;
        for (int y = 0; y < h; ++y) {
            const int from = std::min(sh - 1, int((y + 0.5) * sh / h));
            long total = 0;
            for (int x = 0; x < w; ++x) {
                const int at = std::min(sw - 1, int((x + 0.5) * sw / w));
                for (int c = 0; c < 3; ++c)
                    total += std::abs(int(out[(std::size_t(y) * w + x) * 3 + c]) -
                                      int(bgr[(std::size_t(from) * sw + at) * 3 + c]));
            }
            worst = std::max(worst, double(total) / (w * 3));
        }
        EXPECT_LT(worst, 12.0);
        EXPECT_EQ(COD_CloseVideoDecoder(decoder), 0);
    }
}

}  // namespace
