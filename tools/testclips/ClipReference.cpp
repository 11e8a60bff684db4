/*
 * Decodes a whole clip in software to BGR pictures and measures how far two byte buffers differ.
 * Each coded frame is sent as one packet, then whatever pictures are ready are converted and
 * appended, and a last empty packet brings out the rest. The picture count must match the frame
 * count in the end, because pictures get their times by position.
 */
#include "tools/testclips/ClipReference.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

#include <cstdlib>
#include <memory>

namespace testclips {

namespace {

// A value outside the enum gives the id for no codec, for which no decoder is found, so
// DecodeReference reports it as a missing decoder.
AVCodecID CodecId(Codec codec) {
    switch (codec) {
        case Codec::H264:
            return AV_CODEC_ID_H264;
        case Codec::Mpeg4:
            return AV_CODEC_ID_MPEG4;
        case Codec::Mjpeg:
            return AV_CODEC_ID_MJPEG;
    }
    return AV_CODEC_ID_NONE;
}

// The libav free functions want the address of a pointer, so these deleters pass that of their own
// by-value copy.
struct CtxFree {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameFree {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketFree {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};

std::vector<Picture> Fail(std::string* error, const char* why) {
    if (error) *error = why;
    return {};
}

}  // namespace

std::vector<Picture> DecodeReference(const Clip& clip, std::string* error) {
    // The full-range JPEG pixel format draws a warning from swscale on every
    // conversion; errors still show.
    av_log_set_level(AV_LOG_ERROR);
    const AVCodec* codec = avcodec_find_decoder(CodecId(clip.codec));
    if (!codec) return Fail(error, "no decoder for the clip's codec");
    std::unique_ptr<AVCodecContext, CtxFree> ctx(avcodec_alloc_context3(codec));
    // One picture out for each packet in: no frame threading, no delay.
    ctx->thread_count = 1;
    ctx->flags |= AV_CODEC_FLAG_LOW_DELAY;
    if (avcodec_open2(ctx.get(), codec, nullptr) < 0) return Fail(error, "cannot open the decoder");
    std::unique_ptr<AVFrame, FrameFree> frame(av_frame_alloc());
    std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
    SwsContext* sws = nullptr;

    std::vector<Picture> out;
    // Converts every picture the decoder has ready. Any non-zero receive result ends the loop with
    // true, so a picture that never came is noticed only by the count at the end.
    auto take = [&]() -> bool {
        while (avcodec_receive_frame(ctx.get(), frame.get()) == 0) {
            // Guards the index into clip.frames below against a decoder that gives more pictures
            // than frames.
            if (out.size() >= clip.frames.size()) return false;
            Picture pic;
            // Pictures come out in the order the frames went in (no B-frames).
            pic.timeMs = clip.frames[out.size()].timeMs;
            pic.width = frame->width;
            pic.height = frame->height;
            pic.bgr.resize(static_cast<std::size_t>(pic.width) * pic.height * 3);
            // Reuses the converter while size and format stay the same and replaces it otherwise,
            // so the result must be stored back into sws.
            sws = sws_getCachedContext(sws, frame->width, frame->height,
                                       static_cast<AVPixelFormat>(frame->format), pic.width, pic.height,
                                       AV_PIX_FMT_BGR24, SWS_BILINEAR, nullptr, nullptr, nullptr);
            if (!sws) return false;
            uint8_t* dst[4] = {pic.bgr.data(), nullptr, nullptr, nullptr};
            int dstStride[4] = {pic.width * 3, 0, 0, 0};
            sws_scale(sws, frame->data, frame->linesize, 0, frame->height, dst, dstStride);
            out.push_back(std::move(pic));
        }
        return true;
    };
    for (const Frame& f : clip.frames) {
        // The buffer comes with the zeroed padding that decoders may read past the data. A failed
        // allocation leaves the loop and shows up as a wrong picture count.
        if (av_new_packet(packet.get(), static_cast<int>(f.data.size())) < 0) break;
        std::copy(f.data.begin(), f.data.end(), packet->data);
        if (f.key) packet->flags |= AV_PKT_FLAG_KEY;
        const int sent = avcodec_send_packet(ctx.get(), packet.get());
        av_packet_unref(packet.get());
        if (sent < 0 || !take()) {
            sws_freeContext(sws);
            return Fail(error, "a frame failed to decode");
        }
    }
    // A null packet starts draining: pictures still held back come out in the last take().
    avcodec_send_packet(ctx.get(), nullptr);
    const bool ok = take();
    sws_freeContext(sws);
    if (!ok || out.size() != clip.frames.size())
        return Fail(error, "the decoder gave another number of pictures");
    return out;
}

// The sum is 64-bit so large pictures do not overflow it. {10, 20} against {13, 18} gives (3 + 2)
// / 2 = 2.5.
double MeanAbsDiff(const uint8_t* a, const uint8_t* b, std::size_t bytes) noexcept {
    if (bytes == 0) return 0.0;
    uint64_t sum = 0;
    for (std::size_t i = 0; i < bytes; ++i) sum += static_cast<uint64_t>(std::abs(int(a[i]) - int(b[i])));
    return static_cast<double>(sum) / static_cast<double>(bytes);
}

}  // namespace testclips
