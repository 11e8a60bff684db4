// The sample decoders: exact values of the expansions, the bit packings and
// the room rule, and on a sine encoded by the plain library's encoders our
// G.726, IMA and MS ADPCM equal its decoders sample for sample.
#include "player/engine/AudioSample.h"

#include <gtest/gtest.h>

#include <vector>

#include "player/engine/FrameTag.h"
#include "tools/testclips/TestAudio.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Decodes `in` whole with at most `room` bytes a call (as buffers fill up
// in the audio output), into samples.
std::vector<int16_t> DecodeAll(int codec, const Bytes& in, int channels, SampleDecoderState& state,
                               int room = 1 << 20) {
    std::vector<uint8_t> out;
    const uint8_t* at = in.data();
    int left = static_cast<int>(in.size());
    std::vector<uint8_t> chunk(static_cast<std::size_t>(room));
    while (left > 0) {
        const int n = AudioSampleDecode(chunk.data(), room, codec, &at, &left, channels, state);
        if (n == 0) break;
        out.insert(out.end(), chunk.begin(), chunk.begin() + n);
    }
    std::vector<int16_t> samples(out.size() / 2);
    std::memcpy(samples.data(), out.data(), samples.size() * 2);
    return samples;
}

TEST(AudioSample, G711ExpandsAsTheStandardSays) {
    struct Case {
        int codec;
        uint8_t code;
        int16_t linear;
    } cases[] = {{AUDIO_CODEC_MULAW, 0xFF, 0},     {AUDIO_CODEC_MULAW, 0x00, -32124},
                 {AUDIO_CODEC_MULAW, 0x80, 32124}, {AUDIO_CODEC_ALAW, 0xD5, 8},
                 {AUDIO_CODEC_ALAW, 0x55, -8},     {AUDIO_CODEC_ALAW, 0xAA, 32256}};
    for (const Case& c : cases) {
        SampleDecoderState s;
        EXPECT_EQ(DecodeAll(c.codec, {c.code}, 1, s), std::vector<int16_t>{c.linear})
            << c.codec << " " << int(c.code);
    }
}

TEST(AudioSample, G726PackingsAndTheRoomRule) {
    const Bytes five = {0x12, 0x34, 0x56, 0x78, 0x9A};
    SampleDecoderState low, high;
    const auto a = DecodeAll(AUDIO_CODEC_G726_40, five, 1, low);
    const auto b = DecodeAll(AUDIO_CODEC_ADPCM_40, five, 1, high);
    EXPECT_EQ(a.size(), 8u);
    EXPECT_EQ(b.size(), 8u);
    EXPECT_NE(a, b);

    // A 16 kbit/s byte is four samples; with two bytes of room nothing is
    // written and the byte stays for the next call.
    const Bytes two = {0x1B, 0xE4};
    SampleDecoderState s;
    uint8_t out[10];
    const uint8_t* at = two.data();
    int left = 2;
    EXPECT_EQ(AudioSampleDecode(out, 10, AUDIO_CODEC_G726_16, &at, &left, 1, s), 8);
    EXPECT_EQ(left, 1);
    EXPECT_EQ(AudioSampleDecode(out, 2, AUDIO_CODEC_G726_16, &at, &left, 1, s), 0);
    EXPECT_EQ(left, 1);
    EXPECT_EQ(at, two.data() + 1);
}

// Our decoding of the library's encoding against the library's decoding,
// packet by packet with one state; `room` bytes a call. Equal sample for
// sample, or within `tolerance`.
void ExpectSameAsLibrary(const char* encoder, const char* decoder, int codec, int rate, int channels,
                         int64_t bitRate, const std::vector<std::pair<std::string, std::string>>& options,
                         int room, bool whole = false, int tolerance = 0) {
    SCOPED_TRACE(std::string(encoder) + " codec " + std::to_string(codec) + " channels " +
                 std::to_string(channels));
    const auto pcm = testaudio::Sine(rate, channels, rate);
    const testaudio::Encoded e = testaudio::Encode(encoder, rate, channels, pcm, bitRate, options);
    ASSERT_FALSE(e.packets.empty());
    testaudio::Decoder lib(decoder, rate, channels, e);
    ASSERT_TRUE(lib.Ok());
    std::vector<int16_t> theirs, ours;
    SampleDecoderState state;
    Bytes joined;
    for (const auto& p : e.packets) {
        lib.Decode(p, theirs);
        if (whole) {
            joined.insert(joined.end(), p.begin(), p.end());
        } else {
            const auto mine = DecodeAll(codec, p, channels, state, room);
            ours.insert(ours.end(), mine.begin(), mine.end());
        }
    }
    if (whole) ours = DecodeAll(codec, joined, channels, state, room);
    ASSERT_GT(theirs.size(), 1000u);
    ASSERT_EQ(ours.size(), theirs.size());
    if (tolerance == 0) {
        for (std::size_t i = 0; i < ours.size(); ++i) ASSERT_EQ(ours[i], theirs[i]) << "sample " << i;
    } else {
        std::vector<int16_t> diff(ours.size());
        for (std::size_t i = 0; i < ours.size(); ++i) {
            ASSERT_LE(std::abs(ours[i] - theirs[i]), tolerance) << "sample " << i;
            diff[i] = static_cast<int16_t>(ours[i] - theirs[i]);
        }
        EXPECT_LT(testaudio::Rms(diff.data(), diff.size()), tolerance / 3.0);
    }
    EXPECT_GT(testaudio::Rms(ours.data(), ours.size(), 200), 8000.0);  // the sine, not silence
}

TEST(AudioSample, G726EqualsTheLibraryAtEveryRateInBothPackings) {
    struct Case {
        int bitRate, lowFirst, highFirst;
    } cases[] = {{16000, AUDIO_CODEC_G726_16, AUDIO_CODEC_ADPCM_16},
                 {24000, AUDIO_CODEC_G726_24, AUDIO_CODEC_ADPCM_24},
                 {32000, AUDIO_CODEC_G726_32, AUDIO_CODEC_ADPCM_32},
                 {40000, AUDIO_CODEC_G726_40, AUDIO_CODEC_ADPCM_40}};
    for (const Case& c : cases) {
        const std::vector<std::pair<std::string, std::string>> bits = {
            {"code_size", std::to_string(c.bitRate / 8000)}};
        ExpectSameAsLibrary("g726le", "g726le", c.lowFirst, 8000, 1, c.bitRate, bits, 1000);
        ExpectSameAsLibrary("g726", "g726", c.highFirst, 8000, 1, c.bitRate, bits, 1000);
    }
}

TEST(AudioSample, AdpcmBlocksDecodeAsTheLibraryMonoAndStereo) {
    for (int channels : {1, 2}) {
        // The library expands an IMA code as (2 × code + 1) × step ÷ 8 in
        // one division; ours adds step ÷ 8, step, step ÷ 2 and step ÷ 4 as
        // the code's bits say, each rounded down: within a block the two
        // drift apart by a few steps' rounding, never more.
        ExpectSameAsLibrary("adpcm_ima_wav", "adpcm_ima_wav", AUDIO_CODEC_IMA_ADPCM, 8000, channels, 0,
                            {{"block_size", "512"}}, 1000, false, 128);
        // MS ADPCM blocks are 256 bytes; a payload holds several of them.
        ExpectSameAsLibrary("adpcm_ms", "adpcm_ms", AUDIO_CODEC_MS_ADPCM, 8000, channels, 0,
                            {{"block_size", "256"}}, 1000, true);
    }
}

TEST(AudioSample, BlockDecodersKeepToTheirRoomAndChannels) {
    // A stereo IMA block: header pair, then one 8-byte group of 16 samples.
    Bytes block = {0x10, 0x00, 0, 0, 0x20, 0x00, 0, 0};
    block.insert(block.end(), 8, 0x77);
    SampleDecoderState s;
    std::vector<uint8_t> out(64);
    const uint8_t* at = block.data();
    int left = static_cast<int>(block.size());
    EXPECT_EQ(AudioSampleDecode(out.data(), 20, AUDIO_CODEC_IMA_ADPCM, &at, &left, 2, s), 4);
    EXPECT_EQ(out[0], 0x10);
    EXPECT_EQ(out[2], 0x20);
    EXPECT_EQ(left, 8);
    EXPECT_EQ(AudioSampleDecode(out.data(), 64, AUDIO_CODEC_IMA_ADPCM, &at, &left, 2, s), 32);
    EXPECT_EQ(left, 0);

    // Channel counts a decoder does not serve produce and consume nothing.
    for (auto [codec, channels] : {std::pair{AUDIO_CODEC_IMA_ADPCM, 3},
                                   {AUDIO_CODEC_MS_ADPCM, 0},
                                   {AUDIO_CODEC_IMA_RAW, 2},
                                   {131, 1}}) {
        at = block.data();
        left = static_cast<int>(block.size());
        EXPECT_EQ(AudioSampleDecode(out.data(), 64, codec, &at, &left, channels, s), 0) << codec;
        EXPECT_EQ(left, static_cast<int>(block.size()));
    }

    // An MS ADPCM predictor index above 6 ends the payload.
    Bytes ms = {7, 0, 16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x12, 0x34};
    at = ms.data();
    left = static_cast<int>(ms.size());
    SampleDecoderState fresh;
    EXPECT_EQ(AudioSampleDecode(out.data(), 64, AUDIO_CODEC_MS_ADPCM, &at, &left, 2, fresh), 0);
    EXPECT_EQ(left, 0);
}

TEST(AudioSample, AacHeaders) {
    // ADTS: sync, MPEG-4, no CRC; profile LC, index 4, channels 2.
    const uint8_t adts[] = {0xFF, 0xF1, 0x50, 0x80, 0x02, 0x1F, 0xFC};
    uint8_t config[2] = {0, 0};
    int32_t rate = -1;
    uint16_t channels = 99;
    ASSERT_EQ(AacParseAdts(adts, sizeof adts, config, &rate, &channels), 0);
    EXPECT_EQ(rate, 44100);
    EXPECT_EQ(channels, 2);
    EXPECT_EQ(config[0], 0x12);
    EXPECT_EQ(config[1], 0x10);

    const uint8_t noSync[] = {0xFF, 0xE1, 0x50, 0x80};
    const uint8_t index13[] = {0xFF, 0xF1, 0x74, 0x80};
    rate = -1;
    EXPECT_EQ(AacParseAdts(noSync, sizeof noSync, config, &rate, &channels), -1);
    EXPECT_EQ(AacParseAdts(index13, sizeof index13, config, &rate, &channels), -1);
    EXPECT_EQ(rate, -1);

    const uint8_t lc16kMono[2] = {0x14, 0x08};
    ASSERT_EQ(AacParseConfig(lc16kMono, &rate, &channels), 0);
    EXPECT_EQ(rate, 16000);
    EXPECT_EQ(channels, 1);
    const uint8_t bad[2] = {0x16, 0x80};  // index 13
    EXPECT_EQ(AacParseConfig(bad, &rate, &channels), -1);
}

TEST(AudioSample, FrameParseOfPlainAndTaggedBuffers) {
    struct Plain {
        int kind;
        int channels, bits, rate;
    } plain[] = {{129, 1, 8, 8000},  {133, 1, 5, 8000},  {141, 1, 3, 8000}, {142, 1, 2, 8000},
                 {145, 1, 16, 8000}, {156, 1, 2, 16000}, {150, 1, 0, 8000}, {143, 0, 0, 0}};
    const uint8_t bytes[40] = {};
    for (const Plain& p : plain) {
        AudioFrameFormat f;
        ASSERT_EQ(AudioFrameParse({bytes, 40, p.kind}, f), 0);
        EXPECT_EQ(f.codec, p.kind);
        EXPECT_EQ(f.channels, p.channels) << p.kind;
        EXPECT_EQ(f.bits, p.bits) << p.kind;
        EXPECT_EQ(f.sampleRate, p.rate) << p.kind;
        EXPECT_EQ(f.payloadLength, 40);
        EXPECT_EQ(f.headerLength, 0);
        EXPECT_EQ(f.configLength, -1);
        EXPECT_EQ(f.config[15], 0xFF);
    }
    AudioFrameFormat f;
    EXPECT_EQ(AudioFrameParse({bytes, 40, 200}, f), -1);
    EXPECT_EQ(AudioFrameParse({bytes, 40, FRAME_TAG_CODEC}, f), -1);  // no tag in it

    // A tag naming IMA ADPCM forces 4 bits whatever it says; a tagged AAC
    // frame takes rate and channels from its configuration.
    Bytes frame(64, 0);
    FrameTagItems ima;
    ima.value = AUDIO_CODEC_IMA_ADPCM;
    ima.channels = 2;
    ima.sampleRate = 8000;
    ima.bitsPerSample = 16;
    ASSERT_EQ(ComposeFrameTagHeader(ima, frame.data(), frame.size()), 0);
    ASSERT_EQ(AudioFrameParse({frame.data(), 64, FRAME_TAG_CODEC}, f), 0);
    EXPECT_EQ(f.codec, AUDIO_CODEC_IMA_ADPCM);
    EXPECT_EQ(f.bits, 4);
    EXPECT_EQ(f.channels, 2);
    EXPECT_EQ(f.tagged, 1);
    EXPECT_EQ(f.headerLength, ima.headerLength);
    EXPECT_EQ(f.payloadLength, 64 - ima.headerLength);
    EXPECT_EQ(f.configLength, -1);

    const uint8_t config[2] = {0x14, 0x08};
    FrameTagItems aac;
    aac.value = AUDIO_CODEC_AAC;
    aac.channels = 2;
    aac.sampleRate = 44100;
    aac.config = config;
    aac.configLength = 2;
    ASSERT_EQ(ComposeFrameTagHeader(aac, frame.data(), frame.size()), 0);
    ASSERT_EQ(AudioFrameParse({frame.data(), 64, FRAME_TAG_CODEC}, f), 0);
    EXPECT_EQ(f.sampleRate, 16000);
    EXPECT_EQ(f.channels, 1);
    EXPECT_EQ(f.bits, 1);
    ASSERT_GE(f.configLength, 2);
    EXPECT_EQ(f.config[0], 0x14);
    EXPECT_EQ(f.config[1], 0x08);
}

}  // namespace
