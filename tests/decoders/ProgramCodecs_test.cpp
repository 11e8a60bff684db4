// Every codec the programs open, through the codec glue: the recorders'
// H.264, MPEG-4 and JPEG pictures, AAC, MPEG and GSM sound, JPEG snapshots
// and GSM talkback. CTest runs these twice: on Debian's FFmpeg libraries and
// on the ones scripts/build-decoders.sh builds with only these codecs, which
// the programs load; a codec left out of that build fails here. The sound
// is coded by the ffmpeg program (Debian's, in a process of its own, on
// Debian's libraries), as a build with decoders only cannot code it.
#include "player/engine/COD.h"
#include "tests/support/TempAppPath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/testclips/TestAudio.h"
#include "tools/testclips/TestClip.h"

namespace {

class ProgramCodecs : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(COD_Init(8), 0); }
    void TearDown() override { COD_Shutdown(); }
};

// One second of a 440 Hz sine at an eighth of full scale (the sine source's
// own level), coded by the ffmpeg program.
// In a folder of its own: this test runs twice at once (on each build of the
// codec libraries), and a shared file was emptied by the other run's coding.
std::vector<uint8_t> CodedSine(const std::string& codec, const std::string& format, int rate) {
    const testsupport::TempDir folder;
    const auto path = folder.path() / ("sine." + format);
    const std::string command =
        "env -u LD_LIBRARY_PATH ffmpeg -nostdin -loglevel error -y -f lavfi -i "
        "'sine=frequency=440:sample_rate=" +
        std::to_string(rate) + ":duration=1' -ac 1 -c:a " + codec + " -b:a 64k -f " + format + " '" +
        path.string() + "'";
    if (std::system(command.c_str()) != 0) return {};
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(ProgramCodecs, EveryKindOfRecorderPictureDecodes) {
    const struct {
        const char* clip;
        uint16_t type;
    } cases[] = {{"h264-704x576.clip", COD_VIDEO_H264},
                 {"mpeg4-176x144.clip", COD_VIDEO_MPEG4},
                 {"mjpeg-176x144.clip", COD_VIDEO_JPEG}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clip);
        std::string error;
        const auto clip = testclips::ReadClip(testclips::ClipPath(c.clip), &error);
        ASSERT_TRUE(clip) << error;
        const int16_t slot = COD_OpenVideoDecoder(c.type);
        ASSERT_GE(slot, 0);
        std::vector<uint8_t> picture(std::size_t(clip->width) * clip->height * 3);
        for (const testclips::Frame& f : clip->frames) {
            int size = static_cast<int>(picture.size()), w = 0, h = 0;
            ASSERT_EQ(COD_DecodeVideo(slot, f.data.data(), static_cast<int>(f.data.size()), picture.data(),
                                      &size, &w, &h, 0),
                      COD_DECODED);
            EXPECT_EQ(w, clip->width);
            EXPECT_EQ(h, clip->height);
        }
        EXPECT_EQ(COD_CloseVideoDecoder(slot), 0);
    }
}

TEST_F(ProgramCodecs, SoundOfEveryKindComesOutAtItsLevel) {
    struct Case {
        const char* name;
        uint16_t type;
        int rate;
        std::vector<uint8_t> coded;
    };
    std::vector<Case> cases = {{"aac", COD_AUDIO_AAC, 16000, CodedSine("aac", "adts", 16000)},
                               {"mp2", COD_AUDIO_MPA, 16000, CodedSine("mp2", "mp2", 16000)},
                               {"gsm", COD_AUDIO_GSM, 8000, {}}};
    // GSM through the glue's own encoder, as talkback codes it.
    const int16_t encoder = COD_OpenAudioEncoder(8000, 1);
    ASSERT_GE(encoder, 0);
    const int frameBytes = COD_AudioEncoderFrameBytes(encoder);
    ASSERT_GT(frameBytes, 0);
    const std::vector<int16_t> sine = testaudio::Sine(8000, 1, 8000, 4096, 440);
    for (std::size_t at = 0; at + frameBytes / 2 <= sine.size(); at += frameBytes / 2) {
        uint8_t out[256];
        int bytes = sizeof out;
        ASSERT_TRUE(COD_EncodeAudio(reinterpret_cast<const uint8_t*>(sine.data() + at), frameBytes, encoder,
                                    out, &bytes));
        cases[2].coded.insert(cases[2].coded.end(), out, out + bytes);
    }
    COD_CloseAudioEncoder(encoder);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_GT(c.coded.size(), 1000u);
        const int16_t slot = COD_OpenAudioDecoder(c.type, nullptr, 0);
        ASSERT_GE(slot, 0);
        std::vector<uint8_t> pcm(256 * 1024);
        int bytes = static_cast<int>(pcm.size()), rate = 0, channels = 0;
        ASSERT_TRUE(COD_DecodeAudio(slot, c.coded.data(), static_cast<int>(c.coded.size()), pcm.data(),
                                    &bytes, &rate, &channels));
        EXPECT_EQ(rate, c.rate);
        EXPECT_EQ(channels, 1);
        // Most of the second, its coders' delays aside, at the sine's level.
        const std::size_t samples = std::size_t(bytes) / 2;
        EXPECT_GT(samples, std::size_t(c.rate) * 8 / 10);
        const auto* s = reinterpret_cast<const int16_t*>(pcm.data());
        EXPECT_NEAR(testaudio::Rms(s, samples * 3 / 4, samples / 4), 4096 / std::sqrt(2.0), 4096 * 0.1);
        COD_CloseVideoDecoder(slot);
    }
}

TEST_F(ProgramCodecs, ASnapshotCodesAsJpegAndDecodesBack) {
    constexpr int w = 64, h = 48;
    std::vector<uint8_t> bgr(std::size_t(w) * h * 3);
    for (std::size_t i = 0; i < bgr.size(); i += 3) bgr[i] = 200, bgr[i + 1] = 120, bgr[i + 2] = 40;
    const int16_t encoder = COD_OpenJpegEncoder(COD_ENCODE_JPEG, w, h);
    ASSERT_GE(encoder, 0);
    std::vector<uint8_t> jpeg(64 * 1024);
    int length = static_cast<int>(jpeg.size());
    ASSERT_TRUE(
        COD_EncodeJpeg(encoder, bgr.data(), static_cast<int>(bgr.size()), w, h, jpeg.data(), &length));
    COD_CloseJpegEncoder(encoder);
    const int16_t decoder = COD_OpenVideoDecoder(COD_VIDEO_JPEG);
    ASSERT_GE(decoder, 0);
    std::vector<uint8_t> back(bgr.size());
    int size = static_cast<int>(back.size()), bw = 0, bh = 0;
    ASSERT_EQ(COD_DecodeVideo(decoder, jpeg.data(), length, back.data(), &size, &bw, &bh, 1), COD_DECODED);
    EXPECT_EQ(bw, w);
    EXPECT_EQ(bh, h);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(back[std::size_t(w) * 3 * (h / 2) + w / 2 * 3 + k], bgr[k], 6);
    COD_CloseVideoDecoder(decoder);
}

}  // namespace
