// The writer's files read by the plain libavformat and decoded by the plain
// libavcodec: every picture equals the clip's reference decode, and the
// audio (mu-law, G.726 re-packed from the low-first ids, AAC encoded here)
// comes back as written and decodes.
#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <cmath>
#include <map>

#include "tests/player/engine/AviTestFiles.h"
#include "tests/support/TempAppPath.h"
#include "tools/testclips/ClipReference.h"

namespace {

using namespace avitest;
namespace fs = std::filesystem;

// Starts with both pointers null, which avcodec_parameters_free accepts, so the destructor also
// works when demuxing stopped early. A copy of the struct would free the same parameters twice, so
// it is handed around by reference.
struct Demuxed {
    AVCodecParameters* video = nullptr;  // owned copies
    AVCodecParameters* audio = nullptr;
    std::vector<Bytes> videoPackets;  // empty ones (fillers) left out
    std::vector<Bytes> audioPackets;
    ~Demuxed() {
        avcodec_parameters_free(&video);
        avcodec_parameters_free(&audio);
    }
};

// Fills a reference because the ASSERT macros need a function that returns void.
void Demux(const fs::path& file, Demuxed& out) {
    AVFormatContext* fmt = nullptr;
    ASSERT_EQ(avformat_open_input(&fmt, file.c_str(), nullptr, nullptr), 0);
    // Reads ahead to complete the stream parameters; the packets it reads are buffered, and
    // av_read_frame still delivers them from the first one.
    ASSERT_GE(avformat_find_stream_info(fmt, nullptr), 0);
    std::map<int, bool> isVideo;
    for (unsigned i = 0; i < fmt->nb_streams; ++i) {
        AVCodecParameters* par = avcodec_parameters_alloc();
        avcodec_parameters_copy(par, fmt->streams[i]->codecpar);
        // Every stream that is not video lands in the audio slot; the exported files hold one of
        // each.
        const bool video = par->codec_type == AVMEDIA_TYPE_VIDEO;
        (video ? out.video : out.audio) = par;
        isVideo[static_cast<int>(i)] = video;
    }
    AVPacket* packet = av_packet_alloc();
    while (av_read_frame(fmt, packet) == 0) {
        // An empty packet would also tell a decoder that the stream has ended, so none may reach
        // Decode.
        if (packet->size > 0)
            (isVideo[packet->stream_index] ? out.videoPackets : out.audioPackets)
                .emplace_back(packet->data, packet->data + packet->size);
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    // This frees the streams with their codecpar, hence the copies taken above.
    avformat_close_input(&fmt);
}

// Decodes packets with the decoder the parameters name (or `decoder`).
struct Decoded {
    std::vector<testclips::Picture> pictures;
    std::vector<int16_t> samples;  // planar or packed 16-bit: first channel only
    // Counts samples per channel for every sample format, while `samples` stays empty for a
    // decoder that puts out floats, as the AAC one does.
    size_t sampleCount = 0;
    int failures = 0;
};

// Runs all packets through one context in the order given, since inter pictures and G.726 both
// build on the state left by earlier packets. `decoder` picks another decoder by name while `par`
// still supplies rate, channels, bits per code word and extradata.
Decoded Decode(const AVCodecParameters* par, const std::vector<Bytes>& packets,
               const char* decoder = nullptr) {
    Decoded out;
    const AVCodec* codec =
        decoder ? avcodec_find_decoder_by_name(decoder) : avcodec_find_decoder(par->codec_id);
    EXPECT_NE(codec, nullptr);
    if (!codec) return out;
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(ctx, par);
    // The call above set the id from `par`; avcodec_open2 refuses a codec whose id differs from
    // the context's, as with g726le on parameters that name plain G.726.
    ctx->codec_id = codec->id;  // another decoder of the same stream's parameters
    // One thread avoids the delay of frame threading, and the flag asks the decoder not to hold
    // pictures back. Both must be set before the context is opened.
    ctx->thread_count = 1;
    ctx->flags |= AV_CODEC_FLAG_LOW_DELAY;
    EXPECT_EQ(avcodec_open2(ctx, codec, nullptr), 0);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    SwsContext* sws = nullptr;
    // Receives until the decoder wants more input or has ended. It runs after each packet because
    // a decoder with unread output may refuse the next one, which would count as a failure.
    auto take = [&] {
        while (avcodec_receive_frame(ctx, frame) == 0) {
            if (ctx->codec_type == AVMEDIA_TYPE_VIDEO) {
                testclips::Picture pic;
                pic.width = frame->width;
                pic.height = frame->height;
                pic.bgr.resize(static_cast<size_t>(pic.width) * pic.height * 3);
                // Source and target sizes are equal, so only the pixel format changes. The context
                // is rebuilt only when size or format does. The test compares these BGR bytes with
                // no tolerance, so other settings here could break it with the decoding unchanged.
                sws = sws_getCachedContext(sws, frame->width, frame->height,
                                           static_cast<AVPixelFormat>(frame->format), pic.width, pic.height,
                                           AV_PIX_FMT_BGR24, SWS_BILINEAR, nullptr, nullptr, nullptr);
                uint8_t* dst[4] = {pic.bgr.data(), nullptr, nullptr, nullptr};
                int stride[4] = {pic.width * 3, 0, 0, 0};
                sws_scale(sws, frame->data, frame->linesize, 0, frame->height, dst, stride);
                out.pictures.push_back(std::move(pic));
            } else {
                out.sampleCount += static_cast<size_t>(frame->nb_samples);
                if (frame->format == AV_SAMPLE_FMT_S16 || frame->format == AV_SAMPLE_FMT_S16P) {
                    const auto* s = reinterpret_cast<const int16_t*>(frame->data[0]);
                    out.samples.insert(out.samples.end(), s, s + frame->nb_samples);
                }
            }
        }
    };
    for (const Bytes& p : packets) {
        // Allocates the zeroed padding that decoders may read past the end of the data; the
        // vector's own buffer has none.
        av_new_packet(packet, static_cast<int>(p.size()));
        std::copy(p.begin(), p.end(), packet->data);
        out.failures += avcodec_send_packet(ctx, packet) < 0;
        av_packet_unref(packet);
        take();
    }
    // A null packet starts draining: pictures still held inside the decoder come out in the last
    // take().
    avcodec_send_packet(ctx, nullptr);
    take();
    sws_freeContext(sws);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&ctx);
    return out;
}

// AAC frames of a tone, encoded here, and their audio specific configuration.
struct AacStream {
    std::vector<Bytes> frames;
    Bytes config;
};
// The encoder works with a delay, so the number of packets need not equal `frames`; the caller
// checks for a minimum.
AacStream EncodeAac(int frames) {
    AacStream out;
    const AVCodec* codec = avcodec_find_encoder_by_name("aac");
    EXPECT_NE(codec, nullptr);
    if (!codec) return out;
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    ctx->sample_rate = 16000;
    av_channel_layout_default(&ctx->ch_layout, 1);
    ctx->sample_fmt = AV_SAMPLE_FMT_FLTP;
    ctx->bit_rate = 32000;
    EXPECT_EQ(avcodec_open2(ctx, codec, nullptr), 0);
    // The first two bytes are the AAC-LC configuration; the encoder may add
    // an extension behind them, which the file does not carry.
    out.config.assign(ctx->extradata, ctx->extradata + std::min(ctx->extradata_size, 2));
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    auto drain = [&] {
        while (avcodec_receive_packet(ctx, packet) == 0) {
            out.frames.emplace_back(packet->data, packet->data + packet->size);
            av_packet_unref(packet);
        }
    };
    for (int f = 0; f < frames; ++f) {
        // The av_frame_unref at the end of each round clears these fields, and av_frame_get_buffer
        // needs them to size the buffer, so they are set anew every time.
        frame->nb_samples = ctx->frame_size;
        frame->format = ctx->sample_fmt;
        av_channel_layout_copy(&frame->ch_layout, &ctx->ch_layout);
        frame->sample_rate = ctx->sample_rate;
        av_frame_get_buffer(frame, 0);
        auto* s = reinterpret_cast<float*>(frame->data[0]);
        // The phase runs on across frames, giving one unbroken tone: 0.05 rad a sample at 16000 Hz
        // is about 127 Hz.
        for (int i = 0; i < frame->nb_samples; ++i)
            s[i] = 0.4f * std::sin(static_cast<float>(f * frame->nb_samples + i) * 0.05f);
        // Counted in samples: with 1024 a frame, frame 2 starts at 2048.
        frame->pts = static_cast<int64_t>(f) * frame->nb_samples;
        avcodec_send_frame(ctx, frame);
        av_frame_unref(frame);
        drain();
    }
    avcodec_send_frame(ctx, nullptr);
    drain();
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&ctx);
    return out;
}

// Lets streams be compared without regard to where the demuxer cut its packets.
Bytes Join(const std::vector<Bytes>& parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

TEST(AviExportDecode, ThePlainLibrariesReadEveryClipAndItsAudio) {
    av_log_set_level(AV_LOG_ERROR);
    // Frames are later taken by picture number, so the clip paired with AAC must not have more
    // pictures than this yields.
    const AacStream aac = EncodeAac(24);
    ASSERT_GE(aac.frames.size(), 20u);
    ASSERT_EQ(aac.config.size(), 2u);
    // `audioCodec`, `bits` and `rate` go to the writer; `video` and `audio` are the ids
    // libavformat must report for the result.
    struct Case {
        const char* clip;
        AVCodecID video;
        uint16_t audioCodec;
        uint16_t bits;
        uint32_t rate;
        AVCodecID audio;
    };
    // Each row takes another audio path: bytes stored unchanged, code words re-packed, and frames
    // that need a configuration.
    const Case cases[] = {
        {testclips::kClipH264, AV_CODEC_ID_H264, 129, 8, 8000, AV_CODEC_ID_PCM_MULAW},
        {testclips::kClipMpeg4, AV_CODEC_ID_MPEG4, 134, 4, 8000, AV_CODEC_ID_ADPCM_G726},
        {testclips::kClipMjpeg, AV_CODEC_ID_MJPEG, 138, 16, 16000, AV_CODEC_ID_AAC},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clip);
        const testclips::Clip clip = LoadClip(c.clip);
        std::string error;
        const std::vector<testclips::Picture> reference = testclips::DecodeReference(clip, &error);
        ASSERT_EQ(reference.size(), clip.frames.size()) << error;

        testsupport::TempDir dir;
        AviExportOptions o = Options(dir.path());
        o.digest = true;
        AviExportFile writer(o);
        ASSERT_EQ(writer.Create(), AVI_WRITTEN);
        std::vector<Bytes> written;
        for (size_t i = 0; i < clip.frames.size(); ++i) {
            const testclips::Frame& f = clip.frames[i];
            // The time is split into seconds and milliseconds: 1240 ms becomes kBaseSeconds + 1
            // and 240.
            ASSERT_EQ(writer.WriteVideo(f.data.data(), static_cast<uint32_t>(f.data.size()), f.key,
                                        static_cast<uint16_t>(testclips::MediaCodecOf(f.codec)),
                                        kBaseSeconds + f.timeMs / 1000, f.timeMs % 1000),
                      AVI_WRITTEN);
            Bytes audio = c.audioCodec == 138 ? aac.frames[i] : Bytes(160, 0);
            // Since 7 is odd, the 160 values of a block all differ, and i * 31 shifts each block's
            // start, so moved or swapped bytes show. For i = 1, k = 40 the sum 311 is cut to 55.
            if (c.audioCodec != 138)
                for (size_t k = 0; k < audio.size(); ++k) audio[k] = static_cast<uint8_t>(k * 7 + i * 31);
            ASSERT_EQ(writer.WriteAudio(audio.data(), static_cast<uint32_t>(audio.size()), c.audioCodec, 1,
                                        c.rate, c.bits, aac.config.data(), 2),
                      AVI_WRITTEN);
            written.push_back(audio);
        }
        ASSERT_EQ(writer.Close(), AVI_WRITTEN);

        Demuxed d;
        Demux(dir.path() / "export.avi", d);
        // A failed ASSERT inside Demux returns only from Demux; these checks stop the test as
        // well.
        ASSERT_NE(d.video, nullptr);
        ASSERT_NE(d.audio, nullptr);
        EXPECT_EQ(d.video->codec_id, c.video);
        EXPECT_EQ(d.video->width, clip.width);
        EXPECT_EQ(d.video->height, clip.height);
        ASSERT_EQ(d.videoPackets.size(), clip.frames.size());
        const Decoded pictures = Decode(d.video, d.videoPackets);
        ASSERT_EQ(pictures.pictures.size(), reference.size());
        for (size_t i = 0; i < reference.size(); ++i) {
            // MeanAbsDiff gets a single length for both buffers, so they must be equally long.
            ASSERT_EQ(pictures.pictures[i].bgr.size(), reference[i].bgr.size());
            EXPECT_EQ(testclips::MeanAbsDiff(pictures.pictures[i].bgr.data(), reference[i].bgr.data(),
                                             reference[i].bgr.size()),
                      0.0)
                << i;
        }

        EXPECT_EQ(d.audio->codec_id, c.audio);
        EXPECT_EQ(d.audio->sample_rate, static_cast<int>(c.rate));
        if (c.audioCodec == 129) {
            EXPECT_EQ(Join(d.audioPackets), Join(written));
        } else if (c.audioCodec == 134) {
            // The stored code words decode as the low-first original does.
            EXPECT_EQ(d.audio->bits_per_coded_sample, 4);
            const Decoded stored = Decode(d.audio, d.audioPackets);
            // Uses the file's own parameters, so both decodes share rate and code width and differ
            // only in bit order.
            const Decoded original = Decode(d.audio, written, "g726le");
            ASSERT_EQ(stored.failures, 0);
            // Two empty results would compare equal and prove nothing.
            ASSERT_FALSE(original.samples.empty());
            EXPECT_EQ(stored.samples, original.samples);
        } else {
            EXPECT_EQ(Bytes(d.audio->extradata, d.audio->extradata + d.audio->extradata_size), aac.config);
            // Compared packet by packet, not joined, because each AAC frame must come back whole
            // as its own packet.
            EXPECT_EQ(d.audioPackets, written);
            const Decoded decoded = Decode(d.audio, d.audioPackets);
            EXPECT_EQ(decoded.failures, 0);
            // An AAC-LC frame decodes to 1024 samples, so 20 frames give 20480. Only the count is
            // checked, as the coding is lossy.
            EXPECT_EQ(decoded.sampleCount, written.size() * 1024);
        }
    }
}

}  // namespace
