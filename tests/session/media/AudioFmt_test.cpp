// Audio codec names, the talk-back codec mapping, per-codec defaults and
// the packet arithmetic; the encoders themselves are checked in the player
// engine's tests.
#include "session/media/AudioFmt.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Matching is exact: a change of case, a trailing space or a bare prefix such as "G726" gives -1,
// as the empty string and a null pointer do.
TEST(AudioFmt, NamesAreComparedExactly) {
    const std::pair<const char*, int> cases[] = {
        {"PCMU", 129},     {"PCMA", 130},      {"G726_40", 133},  {"G726_16", 136}, {"AAC", 138},
        {"ADPCM_40", 139}, {"IMA_ADPCM", 143}, {"MS_ADPCM", 144}, {"PCM", 145},     {"GSM", 150},
        {"pcmu", -1},      {"PCMU ", -1},      {"PCM_", -1},      {"", -1},         {"G726", -1}};
    for (auto [name, id] : cases) EXPECT_EQ(AudioFmt_FromName(name), id) << name;
    EXPECT_EQ(AudioFmt_FromName(nullptr), -1);
}

// The expected sizes follow from bits per sample. Codec 135 at 3 bits turns 60 bytes into 60 * 8 /
// 3 = 160 samples, so 320 bytes; codec 133 at 5 bits needs 100 bytes for the same 160 samples. The
// block codecs subtract their headers: 143 gives 2 * 256 - 14 = 498 and 144 gives 2 * 256 - 24 =
// 488. A block too short for its header gives 0 rather than a negative size, as 5 bytes of 143 do.
TEST(AudioFmt, PacketBytesToPcmBytes) {
    struct Case {
        int packet, codec, pcm;
    } cases[] = {{320, 129, 640}, {80, 140, 320}, {60, 135, 320},  {0, 129, 0},     {33, 150, 320},
                 {100, 133, 320}, {40, 142, 320}, {256, 143, 498}, {256, 144, 488}, {2048, 155, 8192},
                 {640, 145, 640}, {5, 143, 0},    {12, 144, 0},    {320, 131, 0},   {320, 147, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(AudioFmt_PcmBytes(c.packet, c.codec), c.pcm) << c.codec << " " << c.packet;
}

// Every row starts from rate 11025, packet 99 and 7 bits, so an expected 11025, 99 or 7 means the
// mapping left that field alone. Id 147 changes only the codec, 151 is the one row that also
// changes the rate, and 129 and 150 pass through untouched.
TEST(AudioFmt, MapCodecRewritesTheRecordersOwnIds) {
    struct Case {
        uint32_t in, codec, rate, packet, bits;
    } cases[] = {
        {147, 134, 11025, 99, 7},  {148, 144, 11025, 99, 7},   {149, 140, 11025, 80, 4},
        {152, 140, 11025, 80, 4},  {153, 140, 11025, 80, 4},   {154, 140, 11025, 80, 4},
        {151, 134, 8000, 1000, 4}, {156, 155, 11025, 2048, 4}, {157, 150, 11025, 33, 0},
        {129, 129, 11025, 99, 7},  {150, 150, 11025, 99, 7},
    };
    for (const Case& c : cases) {
        AudioFormat f{};
        f.codec = c.in;
        f.sampleRate = 11025;
        f.blockSize = 99;
        f.bitsPerSample = 7;
        AudioFmt_MapCodec(&f);
        EXPECT_EQ(f.codec, c.codec) << c.in;
        EXPECT_EQ(f.sampleRate, c.rate) << c.in;
        EXPECT_EQ(f.blockSize, c.packet) << c.in;
        EXPECT_EQ(f.bitsPerSample, c.bits) << c.in;
    }
}

// Success does not mean that each field was filled: 138 gets only its bits, and 128 is accepted
// with everything left at zero.
TEST(AudioFmt, FillDefaultsOnlyFillsZeroesAndRefusesForeignIds) {
    struct Case {
        uint32_t codec, channels, rate, bits;
    } cases[] = {{129, 1, 8000, 8}, {135, 1, 8000, 3},  {138, 0, 0, 1},    {146, 1, 16000, 2},
                 {150, 1, 8000, 0}, {155, 1, 16000, 4}, {157, 1, 8000, 8}, {128, 0, 0, 0}};
    for (const Case& c : cases) {
        AudioFormat f{};
        f.codec = c.codec;
        ASSERT_EQ(AudioFmt_FillDefaults(&f), 0) << c.codec;
        EXPECT_EQ(f.channels, c.channels) << c.codec;
        EXPECT_EQ(f.sampleRate, c.rate) << c.codec;
        EXPECT_EQ(f.bitsPerSample, c.bits) << c.codec;
    }
    // The rate and channels set here differ from the defaults of 129 (8000 and 1), so an overwrite
    // would show; only the zero bits field becomes 8.
    AudioFormat set{};
    set.codec = 129;
    set.sampleRate = 16000;
    set.channels = 2;
    EXPECT_EQ(AudioFmt_FillDefaults(&set), 0);
    EXPECT_EQ(set.sampleRate, 16000u);
    EXPECT_EQ(set.channels, 2u);
    EXPECT_EQ(set.bitsPerSample, 8u);
    // 127 and 158 lie just outside 128 and 157, which are accepted above. A refused id must leave
    // the format as it was.
    for (uint32_t id : {127u, 158u, 254u}) {
        AudioFormat f{};
        f.codec = id;
        EXPECT_EQ(AudioFmt_FillDefaults(&f), -1) << id;
        EXPECT_EQ(f.sampleRate, 0u);
    }
}

TEST(AudioFmt, EncodeAndDecodeSamplesRoundTripAndKeepChannelModes) {
    std::vector<int16_t> pcm(320);
    // A sawtooth from -8000 to 7600 that repeats every 40 samples, so both signs and many
    // amplitudes are coded.
    for (std::size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<int16_t>((i % 40) * 400 - 8000);
    const auto* bytes = reinterpret_cast<const uint8_t*>(pcm.data());

    SampleEncoderState enc;
    uint8_t packet[400];
    const uint8_t* at = bytes;
    int left = AudioFmt_PcmBytes(320, 129);
    // The encoder moves the input pointer and lowers the count of bytes left: 640 bytes of PCM go
    // in, 320 bytes come out and nothing is left.
    ASSERT_EQ(Audio_EncodeSamples(&enc, sizeof packet, packet, 129, &at, &left, 1), 320);
    EXPECT_EQ(left, 0);
    SampleDecoderState dec;
    std::vector<int16_t> back(320);
    at = packet;
    left = 320;
    ASSERT_EQ(Audio_DecodeSamples(640, &dec, reinterpret_cast<uint8_t*>(back.data()), 129, &at, &left, 1),
              640);
    // G.711 is lossy, so the samples are compared with a tolerance. At amplitudes near 8000 a
    // µ-law step is 256 wide.
    for (std::size_t i = 0; i < pcm.size(); ++i) EXPECT_NEAR(back[i], pcm[i], 256) << i;

    // 144 is decoded as MS ADPCM blocks, in channel mode 2 only.
    SampleEncoderState ms;
    at = bytes;
    // One 160-byte block holds 2 * 160 - 24 = 296 bytes of PCM, which is 148 samples; the decoded
    // output has room for that many in each of two channels.
    left = AudioFmt_PcmBytes(160, 144);
    ASSERT_EQ(Audio_EncodeSamples(&ms, 160, packet, 144, &at, &left, 2), 160);
    for (int mode : {1, 2}) {
        SampleDecoderState d;
        std::vector<int16_t> stereo(2 * 148);
        at = packet;
        left = 160;
        int written = 0, n = 0;
        // A call may return only part of the block, so the output offset and the remaining room
        // both follow the bytes written so far. Zero or a negative result ends the loop, which is
        // how mode 1 ends with nothing written.
        while ((n = Audio_DecodeSamples(int(stereo.size() * 2) - written, &d,
                                        reinterpret_cast<uint8_t*>(stereo.data()) + written, 144, &at, &left,
                                        mode)) > 0)
            written += n;
        EXPECT_EQ(written, mode == 2 ? 2 * 2 * 148 : 0) << mode;
    }
}

}  // namespace
