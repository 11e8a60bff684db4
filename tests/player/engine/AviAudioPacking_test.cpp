// Audio as the export file stores it: G.726 code words moved to the packing
// the format's decoders read, and GSM frame pairs in the 65-byte layout of
// format 0x31, each checked against the libraries that define them.
#include <gsm.h>
#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <cmath>
#include <vector>

#include "player/engine/AviLayout.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes PseudoRandomBytes(size_t n, uint32_t seed) {
    Bytes out(n);
    for (uint8_t& b : out) {
        seed = seed * 1664525u + 1013904223u;
        b = static_cast<uint8_t>(seed >> 24);
    }
    return out;
}

// Decodes G.726 of `bits` with the named libavcodec decoder into 16-bit PCM.
std::vector<int16_t> DecodeG726(const char* decoder, const Bytes& data, int bits) {
    const AVCodec* codec = avcodec_find_decoder_by_name(decoder);
    EXPECT_NE(codec, nullptr) << decoder;
    if (!codec) return {};
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    ctx->sample_rate = 8000;
    av_channel_layout_default(&ctx->ch_layout, 1);
    ctx->bits_per_coded_sample = bits;
    EXPECT_EQ(avcodec_open2(ctx, codec, nullptr), 0);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    av_new_packet(packet, static_cast<int>(data.size()));
    std::copy(data.begin(), data.end(), packet->data);
    std::vector<int16_t> pcm;
    EXPECT_EQ(avcodec_send_packet(ctx, packet), 0);
    while (avcodec_receive_frame(ctx, frame) == 0) {
        const auto* samples = reinterpret_cast<const int16_t*>(frame->data[0]);
        pcm.insert(pcm.end(), samples, samples + frame->nb_samples);
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&ctx);
    return pcm;
}

TEST(AviAudioPacking, G726RepackedDecodesAsTheLowFirstOriginal) {
    for (int bits = 2; bits <= 5; ++bits) {
        SCOPED_TRACE(bits);
        // 1003 bytes leave a short last group for every width.
        const Bytes original = PseudoRandomBytes(1003, static_cast<uint32_t>(bits));
        Bytes stored = original;
        AviRepackG726(stored.data(), stored.size(), bits);
        EXPECT_NE(stored, original);
        const std::vector<int16_t> expected = DecodeG726("g726le", original, bits);
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(DecodeG726("g726", stored, bits), expected);

        Bytes back = stored;
        AviUnpackG726(back.data(), back.size(), bits);
        const size_t whole = original.size() / static_cast<size_t>(bits) * static_cast<size_t>(bits);
        EXPECT_TRUE(std::equal(back.begin(), back.begin() + static_cast<long>(whole), original.begin()));
    }
    // Two bits: the four code words of a byte in the reverse order; four: nibbles swapped.
    Bytes two{0b11'10'01'00};
    AviRepackG726(two.data(), 1, 2);
    EXPECT_EQ(two[0], 0b00'01'10'11);
    Bytes four{0x12, 0xAB};
    AviRepackG726(four.data(), 2, 4);
    EXPECT_EQ(four, (Bytes{0x21, 0xBA}));
}

TEST(AviAudioPacking, GsmPairsTakeTheLayoutOfTheLibrarysWav49Option) {
    gsm plain = gsm_create();
    gsm wav49 = gsm_create();
    int on = 1;
    gsm_option(wav49, GSM_OPT_WAV49, &on);
    for (int pair = 0; pair < 4; ++pair) {
        SCOPED_TRACE(pair);
        gsm_signal pcm[320];
        for (int i = 0; i < 320; ++i)
            pcm[i] =
                static_cast<gsm_signal>(9000 * std::sin((pair * 320 + i) * 0.07) + 2500 * std::sin(i * 0.31));
        uint8_t frames[2 * AVI_GSM_FRAME_BYTES];
        gsm_encode(plain, pcm, frames);
        gsm_encode(plain, pcm + 160, frames + AVI_GSM_FRAME_BYTES);
        uint8_t expected[AVI_GSM_BLOCK_BYTES];
        gsm_encode(wav49, pcm, expected);             // 32 bytes and half of the 33rd
        gsm_encode(wav49, pcm + 160, expected + 32);  // the other 33

        uint8_t block[AVI_GSM_BLOCK_BYTES];
        AviGsmPackPair(frames, frames + AVI_GSM_FRAME_BYTES, block);
        EXPECT_TRUE(std::equal(block, block + AVI_GSM_BLOCK_BYTES, expected));

        uint8_t first[AVI_GSM_FRAME_BYTES], second[AVI_GSM_FRAME_BYTES];
        AviGsmSplitBlock(block, first, second);
        EXPECT_TRUE(std::equal(first, first + AVI_GSM_FRAME_BYTES, frames));
        EXPECT_TRUE(std::equal(second, second + AVI_GSM_FRAME_BYTES, frames + AVI_GSM_FRAME_BYTES));
    }
    gsm_destroy(plain);
    gsm_destroy(wav49);
}

}  // namespace
