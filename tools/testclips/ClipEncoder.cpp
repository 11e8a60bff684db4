/*
 * Turns grey pictures into an in-memory MJPEG clip through one libavcodec encoder. A single frame
 * buffer is refilled for each picture, sent, and the packets that come back become the clip's
 * frames. A failure inside the loop sets a reason and falls through to the shared cleanup, so the
 * libav objects are freed on success and on failure.
 */
#include "tools/testclips/ClipEncoder.h"

#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace testclips {

std::optional<Clip> EncodeMjpegClip(int width, int height, int fps,
                                    const std::vector<std::vector<uint8_t>>& pictures, std::string* error) {
    auto fail = [&](const char* why) -> std::optional<Clip> {
        if (error) *error = why;
        return std::nullopt;
    };
    // Sizes must be even because the 4:2:0 chroma planes are half as wide and high; the rate must
    // fit the clip's 8-bit fps.
    if (width < 16 || height < 16 || width % 2 || height % 2 || fps < 1 || fps > 255)
        return fail("size or rate not encodable");
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MJPEG);
    if (!codec) return fail("no MJPEG encoder");
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    AVFrame* frame = av_frame_alloc();
    AVPacket* pkt = av_packet_alloc();
    std::optional<Clip> out;
    // Preset to the open failure, the reason reported when the block below is skipped.
    const char* why = "the encoder cannot be opened";
    ctx->width = width;
    ctx->height = height;
    ctx->time_base = {1, fps};
    ctx->framerate = {fps, 1};
    ctx->pix_fmt = AV_PIX_FMT_YUVJ420P;
    ctx->flags |= AV_CODEC_FLAG_QSCALE;
    ctx->global_quality = FF_QP2LAMBDA * 4;
    frame->width = width;
    frame->height = height;
    frame->format = ctx->pix_fmt;
    if (avcodec_open2(ctx, codec, nullptr) == 0 && av_frame_get_buffer(frame, 0) == 0) {
        Clip clip;
        clip.codec = Codec::Mjpeg;
        clip.width = uint16_t(width);
        clip.height = uint16_t(height);
        clip.fps = uint8_t(fps);
        clip.keyInterval = 1;
        why = nullptr;
        for (size_t i = 0; i < pictures.size() && !why; ++i) {
            if (pictures[i].size() != size_t(width) * size_t(height)) {
                why = "a picture of the wrong size";
                break;
            }
            // The encoder may still hold a reference to the last picture's buffer; this gives the
            // frame its own copy before it is overwritten.
            av_frame_make_writable(frame);
            for (int y = 0; y < height; ++y)
                std::memcpy(frame->data[0] + size_t(y) * frame->linesize[0],
                            pictures[i].data() + size_t(y) * width, size_t(width));
            for (int p = 1; p < 3; ++p)
                for (int y = 0; y < height / 2; ++y)
                    std::memset(frame->data[p] + size_t(y) * frame->linesize[p], 128, size_t(width / 2));
            frame->pts = int64_t(i);
            if (avcodec_send_frame(ctx, frame) < 0) why = "the encoder refused a picture";
            while (!why && avcodec_receive_packet(ctx, pkt) == 0) {
                Frame f;
                // pts counts pictures in units of 1/fps: at 25 fps picture 3 gets 3 * 1000 / 25 =
                // 120 ms.
                f.timeMs = uint32_t(pkt->pts * 1000 / fps);
                f.codec = Codec::Mjpeg;
                f.key = true;
                f.data.assign(pkt->data, pkt->data + pkt->size);
                clip.frames.push_back(std::move(f));
                av_packet_unref(pkt);
            }
        }
        // Moved out only without a reason, so a half-made clip is never returned.
        if (!why) out = std::move(clip);
    }
    av_packet_free(&pkt);
    av_frame_free(&frame);
    avcodec_free_context(&ctx);
    if (!out) return fail(why);
    return out;
}

}  // namespace testclips
