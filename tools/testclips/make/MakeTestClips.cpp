// Makes the committed test clips once: a moving pattern encoded with
// libavcodec's H.264 (libx264), MPEG-4 part 2 and MJPEG encoders, written in
// our clip container. Run by resources/clips/make-clips.sh; the build and the
// tests never run it, so no encoder is needed anywhere else.
//
//   MakeTestClips <output folder>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/opt.h>
}

#include "tools/testclips/ClipReference.h"
#include "tools/testclips/TestClip.h"

namespace {

struct ClipRecipe {
    const char* file;
    testclips::Codec codec;
    const char* encoder;
    int width, height, fps, frames, keyInterval;
};

// 4 s at 5 fps: two key-frame groups of 2 s each for the inter-coded kinds.
constexpr ClipRecipe kClips[] = {
    {testclips::kClipH264, testclips::Codec::H264, "libx264", 176, 144, 5, 20, 10},
    {testclips::kClipH264Large, testclips::Codec::H264, "libx264", 320, 240, 5, 20, 10},
    {testclips::kClipMpeg4, testclips::Codec::Mpeg4, "mpeg4", 176, 144, 5, 20, 10},
    {testclips::kClipMjpeg, testclips::Codec::Mjpeg, "mjpeg", 176, 144, 5, 10, 1},
};

// A smooth background that drifts, and a bright square that moves 8 pixels a
// frame, so every picture differs from its neighbours and compresses well.
void Draw(AVFrame* f, int index) {
    const int w = f->width, h = f->height;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            f->data[0][y * f->linesize[0] + x] = static_cast<uint8_t>(40 + (x + y + 2 * index) % 160);
    const int side = h / 6;
    const int sx = (index * 8) % (w - side), sy = h / 3;
    for (int y = sy; y < sy + side; ++y)
        for (int x = sx; x < sx + side; ++x) f->data[0][y * f->linesize[0] + x] = 235;
    for (int y = 0; y < h / 2; ++y)
        for (int x = 0; x < w / 2; ++x) {
            f->data[1][y * f->linesize[1] + x] = static_cast<uint8_t>(100 + (x * 60) / (w / 2));
            f->data[2][y * f->linesize[2] + x] = static_cast<uint8_t>(160 - (y * 60) / (h / 2));
        }
}

bool Make(const ClipRecipe& s, const std::string& dir) {
    const AVCodec* codec = avcodec_find_encoder_by_name(s.encoder);
    if (!codec) {
        std::fprintf(stderr, "no encoder %s\n", s.encoder);
        return false;
    }
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    ctx->width = s.width;
    ctx->height = s.height;
    ctx->time_base = {1, s.fps};
    ctx->framerate = {s.fps, 1};
    ctx->gop_size = s.keyInterval;
    ctx->max_b_frames = 0;
    ctx->thread_count = 1;
    ctx->pix_fmt = s.codec == testclips::Codec::Mjpeg ? AV_PIX_FMT_YUVJ420P : AV_PIX_FMT_YUV420P;
    if (s.codec == testclips::Codec::H264) {
        av_opt_set(ctx->priv_data, "preset", "medium", 0);
        av_opt_set(ctx->priv_data, "tune", "zerolatency", 0);
        av_opt_set(ctx->priv_data, "profile", "baseline", 0);
        av_opt_set(ctx->priv_data, "crf", "30", 0);
        // SPS and PPS before every key frame, so a stream can start at any of them.
        av_opt_set(ctx->priv_data, "x264-params", "repeat-headers=1:keyint-min=10:scenecut=0", 0);
    } else {
        ctx->flags |= AV_CODEC_FLAG_QSCALE;
        ctx->global_quality = FF_QP2LAMBDA * (s.codec == testclips::Codec::Mjpeg ? 12 : 8);
    }
    if (avcodec_open2(ctx, codec, nullptr) < 0) {
        std::fprintf(stderr, "cannot open %s\n", s.encoder);
        return false;
    }
    AVFrame* frame = av_frame_alloc();
    frame->width = s.width;
    frame->height = s.height;
    frame->format = ctx->pix_fmt;
    av_frame_get_buffer(frame, 0);
    AVPacket* pkt = av_packet_alloc();

    testclips::Clip clip;
    clip.codec = s.codec;
    clip.width = static_cast<uint16_t>(s.width);
    clip.height = static_cast<uint16_t>(s.height);
    clip.fps = static_cast<uint8_t>(s.fps);
    clip.keyInterval = static_cast<uint16_t>(s.keyInterval);
    auto drain = [&] {
        while (avcodec_receive_packet(ctx, pkt) == 0) {
            testclips::Frame f;
            f.timeMs = static_cast<uint32_t>(pkt->pts * 1000 / s.fps);
            f.codec = s.codec;
            f.key = (pkt->flags & AV_PKT_FLAG_KEY) != 0;
            f.data.assign(pkt->data, pkt->data + pkt->size);
            clip.frames.push_back(std::move(f));
            av_packet_unref(pkt);
        }
    };
    for (int i = 0; i < s.frames; ++i) {
        av_frame_make_writable(frame);
        Draw(frame, i);
        frame->pts = i;
        frame->pict_type = (i % s.keyInterval == 0) ? AV_PICTURE_TYPE_I : AV_PICTURE_TYPE_NONE;
        avcodec_send_frame(ctx, frame);
        drain();
    }
    avcodec_send_frame(ctx, nullptr);
    drain();
    av_packet_free(&pkt);
    av_frame_free(&frame);
    avcodec_free_context(&ctx);

    bool ok = static_cast<int>(clip.frames.size()) == s.frames;
    for (std::size_t i = 0; ok && i < clip.frames.size(); ++i)
        ok = clip.frames[i].key == (i % static_cast<std::size_t>(s.keyInterval) == 0);
    if (!ok) {
        std::fprintf(stderr, "%s: frames or key frames not where they must be\n", s.file);
        return false;
    }
    // Each key frame must start a stream on its own: decode from the second group.
    std::string why;
    if (testclips::DecodeReference(clip, &why).size() != clip.frames.size()) {
        std::fprintf(stderr, "%s: %s\n", s.file, why.c_str());
        return false;
    }
    if (clip.frames.size() > static_cast<std::size_t>(s.keyInterval)) {
        testclips::Clip tail = clip;
        tail.frames.erase(tail.frames.begin(), tail.frames.begin() + s.keyInterval);
        if (testclips::DecodeReference(tail, &why).size() != tail.frames.size()) {
            std::fprintf(stderr, "%s: the second key frame does not start a stream: %s\n", s.file,
                         why.c_str());
            return false;
        }
    }
    const auto bytes = testclips::SerializeClip(clip);
    std::ofstream out(dir + "/" + s.file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    std::printf("%s: %zu frames, %zu bytes\n", s.file, clip.frames.size(), bytes.size());
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: MakeTestClips <output folder>\n");
        return 2;
    }
    for (const ClipRecipe& s : kClips)
        if (!Make(s, argv[1])) return 1;
    return 0;
}
