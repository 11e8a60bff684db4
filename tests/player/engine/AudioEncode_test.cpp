// The sample encoders: checked by the plain library's decoders on a tone
// made here (G.711 byte for byte against its encoders), and by round trips
// through our own decoders.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "player/engine/AudioSample.h"
#include "player/engine/COD.h"
#include "tools/testclips/TestAudio.h"

namespace {

using EncBytes = std::vector<uint8_t>;

EncBytes EncPcmBytes(const std::vector<int16_t>& pcm) {
    EncBytes b(pcm.size() * 2);
    std::memcpy(b.data(), pcm.data(), b.size());
    return b;
}

// Encodes `pcm` in packets of `pcmPerPacket` input bytes with one state,
// each into room `room`.
std::vector<EncBytes> EncPackets(int codec, const std::vector<int16_t>& pcm, int pcmPerPacket, int room,
                                 int channelMode = 1) {
    const EncBytes in = EncPcmBytes(pcm);
    SampleEncoderState state;
    std::vector<EncBytes> packets;
    for (std::size_t at = 0; at + std::size_t(pcmPerPacket) <= in.size(); at += std::size_t(pcmPerPacket)) {
        const uint8_t* p = in.data() + at;
        int left = pcmPerPacket;
        EncBytes out(static_cast<std::size_t>(room));
        const int n = AudioSampleEncode(out.data(), room, codec, &p, &left, channelMode, state);
        EXPECT_EQ(left, 0) << "codec " << codec;
        out.resize(static_cast<std::size_t>(n));
        packets.push_back(out);
    }
    return packets;
}

// Signal to noise of `got` against `want` in dB, after `skip` samples.
double EncSnr(const std::vector<int16_t>& want, const std::vector<int16_t>& got, std::size_t skip = 200) {
    double signal = 0, noise = 0;
    const std::size_t n = std::min(want.size(), got.size());
    for (std::size_t i = skip; i < n; ++i) {
        signal += double(want[i]) * want[i];
        noise += (double(want[i]) - got[i]) * (double(want[i]) - got[i]);
    }
    return 10 * std::log10(signal / std::max(noise, 1.0));
}

std::vector<int16_t> EncLibraryDecode(const char* decoder, int channels, int blockAlign, int bits,
                                      const std::vector<EncBytes>& packets) {
    testaudio::Encoded e;
    e.blockAlign = blockAlign;
    e.bitsPerCodedSample = bits;
    testaudio::Decoder lib(decoder, 8000, channels, e);
    EXPECT_TRUE(lib.Ok()) << decoder;
    std::vector<int16_t> out;
    if (lib.Ok())
        for (const EncBytes& p : packets) lib.Decode(p, out);
    return out;
}

const std::vector<int16_t> kEncTone = testaudio::Sine(8000, 1, 8000, 12000, 300);

TEST(AudioEncode, G711EqualsTheLibraryByteForByte) {
    // Every 16-bit value once, then the tone: the table's edges and a signal.
    std::vector<int16_t> pcm;
    for (int v = -32768; v <= 32767; ++v) pcm.push_back(static_cast<int16_t>(v));
    pcm.insert(pcm.end(), kEncTone.begin(), kEncTone.end());
    for (auto [codec, name] : {std::pair{AUDIO_CODEC_MULAW, "pcm_mulaw"}, {AUDIO_CODEC_ALAW, "pcm_alaw"}}) {
        const testaudio::Encoded lib = testaudio::Encode(name, 8000, 1, pcm);
        EncBytes theirs;
        for (const auto& p : lib.packets) theirs.insert(theirs.end(), p.begin(), p.end());
        ASSERT_FALSE(theirs.empty());
        EncBytes ours;
        for (const EncBytes& p : EncPackets(codec, pcm, 640, 320))
            ours.insert(ours.end(), p.begin(), p.end());
        // The library encodes whole frames only; compare what both have.
        ASSERT_GE(ours.size(), theirs.size() - 2048);
        for (std::size_t i = 0; i < std::min(ours.size(), theirs.size()); ++i)
            ASSERT_EQ(ours[i], theirs[i]) << name << " sample " << i << " value " << pcm[i];
    }
}

TEST(AudioEncode, G726AtEveryRateAndPackingDecodesToTheTone) {
    struct Case {
        int codec;
        const char* decoder;
        int bits;
        double minSnr;
    } cases[] = {{AUDIO_CODEC_G726_16, "g726le", 2, 5},  {AUDIO_CODEC_ADPCM_16, "g726", 2, 5},
                 {AUDIO_CODEC_G726_24, "g726le", 3, 12}, {AUDIO_CODEC_ADPCM_24, "g726", 3, 12},
                 {AUDIO_CODEC_G726_32, "g726le", 4, 18}, {AUDIO_CODEC_ADPCM_32, "g726", 4, 18},
                 {AUDIO_CODEC_G726_40, "g726le", 5, 24}, {AUDIO_CODEC_ADPCM_40, "g726", 5, 24}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codec);
        // 80 bytes a packet at 32 kbit/s and the same 160 samples at the others.
        const auto packets = EncPackets(c.codec, kEncTone, 320, 200);
        ASSERT_EQ(packets.front().size(), std::size_t(160 * c.bits / 8));
        const auto theirs = EncLibraryDecode(c.decoder, 1, 0, c.bits, packets);
        ASSERT_EQ(theirs.size(), kEncTone.size());
        EXPECT_GT(EncSnr(kEncTone, theirs), c.minSnr);

        // Our decoder, with its own state, hears exactly what the library does.
        EncBytes joined;
        for (const EncBytes& p : packets) joined.insert(joined.end(), p.begin(), p.end());
        SampleDecoderState ds;
        std::vector<int16_t> ours(kEncTone.size());
        const uint8_t* at = joined.data();
        int left = static_cast<int>(joined.size());
        const int n = AudioSampleDecode(reinterpret_cast<uint8_t*>(ours.data()), int(ours.size() * 2),
                                        c.codec, &at, &left, 1, ds);
        ASSERT_EQ(n, int(ours.size() * 2));
        EXPECT_EQ(ours, theirs);
    }
}

TEST(AudioEncode, Codec147PacksAs134AndIsReadHighNibbleFirst) {
    const auto a = EncPackets(147, kEncTone, 320, 100);
    const auto b = EncPackets(AUDIO_CODEC_G726_32, kEncTone, 320, 100);
    EXPECT_EQ(a, b);
    // 147's own decoder reads the other nibble first: not the tone.
    SampleDecoderState s147, s134;
    std::vector<int16_t> as147(160), as134(160);
    const uint8_t* at = a[0].data();
    int left = 80;
    AudioSampleDecode(reinterpret_cast<uint8_t*>(as147.data()), 320, 147, &at, &left, 1, s147);
    at = a[0].data();
    left = 80;
    AudioSampleDecode(reinterpret_cast<uint8_t*>(as134.data()), 320, AUDIO_CODEC_G726_32, &at, &left, 1,
                      s134);
    EXPECT_NE(as147, as134);
}

TEST(AudioEncode, AdpcmBlocksDecodeByTheLibraryInBothChannels) {
    struct Case {
        int codec;
        const char* decoder;
        int block;
        int samplesPerChannel;
        double minSnr;
    } cases[] = {{AUDIO_CODEC_IMA_ADPCM, "adpcm_ima_wav", 256, 256 - 7, 20},
                 {AUDIO_CODEC_IMA_ADPCM, "adpcm_ima_wav", 512, 512 - 7, 20},
                 {AUDIO_CODEC_MS_ADPCM_RAW, "adpcm_ms", 256, 256 - 12, 20},
                 {AUDIO_CODEC_MS_ADPCM_RAW, "adpcm_ms", 160, 160 - 12, 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.decoder) + " " + std::to_string(c.block));
        const auto packets = EncPackets(c.codec, kEncTone, 2 * c.samplesPerChannel, c.block, 2);
        ASSERT_EQ(packets.front().size(), std::size_t(c.block));
        const auto stereo = EncLibraryDecode(c.decoder, 2, c.block, 4, packets);
        ASSERT_EQ(stereo.size(), packets.size() * c.samplesPerChannel * 2);
        std::vector<int16_t> left, right;
        for (std::size_t i = 0; i < stereo.size(); i += 2) {
            left.push_back(stereo[i]);
            right.push_back(stereo[i + 1]);
        }
        EXPECT_EQ(left, right);
        EXPECT_GT(EncSnr(kEncTone, left), c.minSnr);

        // And through our own block decoders.
        std::vector<int16_t> ours;
        SampleDecoderState ds;
        for (const EncBytes& p : packets) {
            std::vector<int16_t> out(std::size_t(c.samplesPerChannel) * 2);
            const uint8_t* at = p.data();
            int rest = int(p.size());
            int written = 0;
            const int decodeAs = c.codec == AUDIO_CODEC_MS_ADPCM_RAW ? AUDIO_CODEC_MS_ADPCM : c.codec;
            while (rest > 0) {
                const int n = AudioSampleDecode(reinterpret_cast<uint8_t*>(out.data()) + written,
                                                int(out.size() * 2) - written, decodeAs, &at, &rest, 2, ds);
                if (n == 0) break;
                written += n;
            }
            ASSERT_EQ(written, int(out.size() * 2));
            ours.insert(ours.end(), out.begin(), out.end());
        }
        // The library rounds an IMA code's expansion in one division where
        // ours adds rounded parts (see the decoder's tests): a few steps apart.
        ASSERT_EQ(ours.size(), stereo.size());
        const int tolerance = c.codec == AUDIO_CODEC_IMA_ADPCM ? 128 : 0;
        for (std::size_t i = 0; i < ours.size(); ++i)
            ASSERT_LE(std::abs(ours[i] - stereo[i]), tolerance) << i;
    }
}

TEST(AudioEncode, HeaderlessImaCarriesItsStateFromPacketToPacket) {
    // 2048-byte packets of 4096 samples; read back as one mono block whose
    // header starts where the encoder started (predictor 0, index 0).
    const auto tone16k = testaudio::Sine(16000, 1, 16384, 12000, 300);
    const auto packets = EncPackets(AUDIO_CODEC_IMA_HEADERLESS, tone16k, 8192, 2048);
    ASSERT_EQ(packets.size(), 4u);
    EncBytes block = {0, 0, 0, 0};
    for (const EncBytes& p : packets) {
        ASSERT_EQ(p.size(), 2048u);
        block.insert(block.end(), p.begin(), p.end());
    }
    std::vector<int16_t> out(tone16k.size() + 1);
    SampleDecoderState ds;
    const uint8_t* at = block.data();
    int left = int(block.size());
    ASSERT_EQ(AudioSampleDecode(reinterpret_cast<uint8_t*>(out.data()), int(out.size() * 2),
                                AUDIO_CODEC_IMA_ADPCM, &at, &left, 1, ds),
              int(out.size() * 2));
    out.erase(out.begin());  // the header's sample
    EXPECT_GT(EncSnr(tone16k, out), 20);
}

TEST(AudioEncode, GsmSlotsEncode320PcmBytesInto33ByteFrames) {
    ASSERT_EQ(COD_Init(8), 0);
    const int16_t slot = COD_OpenAudioEncoder(8000, 1);
    ASSERT_GE(slot, 0);
    EXPECT_EQ(COD_AudioEncoderFrameBytes(slot), 320);
    const EncBytes in = EncPcmBytes(kEncTone);
    std::vector<EncBytes> packets;
    for (std::size_t at = 0; at + 320 <= in.size(); at += 320) {
        EncBytes out(64);
        int bytes = 64;
        ASSERT_TRUE(COD_EncodeAudio(in.data() + at, 320, slot, out.data(), &bytes));
        ASSERT_EQ(bytes, 33);
        out.resize(33);
        packets.push_back(out);
    }
    // Short input and too little room are refused, nothing written.
    uint8_t small[32];
    int bytes = sizeof small;
    EXPECT_FALSE(COD_EncodeAudio(in.data(), 320, slot, small, &bytes));
    EXPECT_EQ(bytes, 0);
    bytes = 64;
    EncBytes room(64);
    EXPECT_FALSE(COD_EncodeAudio(in.data(), 318, slot, room.data(), &bytes));

    const auto theirs = EncLibraryDecode("gsm", 1, 0, 0, packets);
    ASSERT_EQ(theirs.size(), kEncTone.size());
    // GSM is a vocoder: the tone survives at a modest ratio (the library's
    // decoder lags the input by no sample).
    EXPECT_GT(EncSnr(kEncTone, theirs), 5);
    EXPECT_EQ(COD_CloseAudioEncoder(slot), 0);
    EXPECT_EQ(COD_CloseAudioEncoder(slot), -1);
    EXPECT_EQ(COD_CloseAudioEncoder(-1), -1);
    EXPECT_EQ(COD_OpenAudioEncoder(0, 1), -1);
    COD_Shutdown();
}

TEST(AudioEncode, RoomChannelModesAndUnservedCodecs) {
    const EncBytes in = EncPcmBytes(kEncTone);
    struct Case {
        int codec, mode, room, written, consumed;
    } cases[] = {
        {AUDIO_CODEC_MULAW, 1, 10, 10, 20},        // G.711: a byte a sample, up to the room
        {AUDIO_CODEC_G726_40, 1, 9, 5, 16},        // whole 5-byte groups only
        {AUDIO_CODEC_PCM, 1, 7, 6, 6},             // whole samples
        {AUDIO_CODEC_IMA_ADPCM, 1, 256, 0, 0},     // blocks only in channel mode 2
        {AUDIO_CODEC_MS_ADPCM_RAW, 1, 256, 0, 0},  //
        {AUDIO_CODEC_IMA_HEADERLESS, 2, 256, 0, 0},
        {AUDIO_CODEC_IMA_ADPCM, 2, 20, 16, 18},     // header + one group, 1 + 8 samples
        {AUDIO_CODEC_MS_ADPCM_RAW, 2, 20, 20, 16},  // header (2 samples) + 6 samples
        {131, 1, 256, 0, 0},
        {AUDIO_CODEC_GSM, 1, 256, 0, 0},
    };
    for (const Case& c : cases) {
        SampleEncoderState s;
        EncBytes out(300, 0xEE);
        const uint8_t* at = in.data();
        int left = 1000;
        EXPECT_EQ(AudioSampleEncode(out.data(), c.room, c.codec, &at, &left, c.mode, s), c.written)
            << c.codec;
        EXPECT_EQ(1000 - left, c.consumed) << c.codec;
        EXPECT_EQ(at, in.data() + c.consumed) << c.codec;
        EXPECT_EQ(out[std::size_t(c.room)], 0xEE) << c.codec;
    }
}

}  // namespace
