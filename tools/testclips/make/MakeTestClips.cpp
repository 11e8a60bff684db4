// Makes test clips with libavcodec's H.264 (libx264), MPEG-4 part 2 and
// MJPEG encoders, written in our clip container.
//
//   MakeTestClips <output folder>
//       the committed clips (resources/clips/make-clips.sh runs this once;
//       the build and the tests never do, so no encoder is needed anywhere
//       else);
//   MakeTestClips --clip <file> [--codec h264|mpeg4|mjpeg] [--profile
//       baseline|main] [--size WxH | d1 | 1080p] [--fps N] [--frames N]
//       [--key N] [--picture moving|scene|solid:RRGGBB|stamp:<channel>]
//       [--crf N] [--preset <x264 preset>]
//       one clip made for a run (benchmarks, soak tests): a moving pattern,
//       a camera's view (a still, detailed scene with sensor noise and two
//       objects crossing it), one solid colour, or the moving pattern with
//       the channel number and the frame's time in the clip burned in
//       ("CH 07 00:01.24").
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/opt.h>
}

#include "tools/testclips/ClipReference.h"
#include "tools/testclips/StampFont.h"
#include "tools/testclips/TestClip.h"

namespace {

enum class Picture { Moving, Scene, Solid, Stamp };

struct ClipRecipe {
    std::string file;
    testclips::Codec codec = testclips::Codec::H264;
    const char* encoder = "libx264";
    int width = 176, height = 144, fps = 5, frames = 20, keyInterval = 10;
    Picture picture = Picture::Moving;
    uint8_t rgb[3] = {0, 0, 0};  // Solid
    int channel = 0;             // Stamp
    std::string profile = "baseline";
    std::string preset = "medium";
    int crf = 30;
};

ClipRecipe Moving(const char* file, testclips::Codec codec, const char* encoder, int w, int h, int frames,
                  int key) {
    ClipRecipe r;
    r.file = file;
    r.codec = codec;
    r.encoder = encoder;
    r.width = w;
    r.height = h;
    r.frames = frames;
    r.keyInterval = key;
    return r;
}

ClipRecipe Solid(int index, uint8_t red, uint8_t green, uint8_t blue) {
    ClipRecipe r;
    r.file = testclips::SolidClipName(index);
    r.width = 64;
    r.height = 48;
    r.frames = 10;
    r.keyInterval = 5;
    r.picture = Picture::Solid;
    r.rgb[0] = red;
    r.rgb[1] = green;
    r.rgb[2] = blue;
    return r;
}

// The committed clips: 4 s at 5 fps, two key-frame groups of 2 s each for
// the inter-coded kinds; and one small clip of one solid colour per channel
// of a 16-channel recorder (2 s, a key frame a second), whose colours
// testclips::SolidClipColour gives.
std::vector<ClipRecipe> CommittedClips() {
    std::vector<ClipRecipe> clips = {
        Moving(testclips::kClipH264, testclips::Codec::H264, "libx264", 176, 144, 20, 10),
        Moving(testclips::kClipH264Large, testclips::Codec::H264, "libx264", 320, 240, 20, 10),
        Moving(testclips::kClipMpeg4, testclips::Codec::Mpeg4, "mpeg4", 176, 144, 20, 10),
        Moving(testclips::kClipMjpeg, testclips::Codec::Mjpeg, "mjpeg", 176, 144, 10, 1),
    };
    for (int i = 0; i < testclips::kSolidClips; ++i) {
        const auto c = testclips::SolidClipColour(i);
        clips.push_back(Solid(i, c[0], c[1], c[2]));
    }
    // A camera-sized channel whose long recordings stay cheap to copy and
    // decode: one solid colour at D1, 25 fps, a key frame a second.
    ClipRecipe d1 = Solid(0, 0x30, 0x58, 0x78);
    d1.file = testclips::kClipH264D1;
    d1.width = 704, d1.height = 576, d1.fps = 25, d1.frames = 25, d1.keyInterval = 25;
    d1.preset = "veryfast";
    clips.push_back(d1);
    return clips;
}

// A smooth background that drifts, and a bright square that moves 8 pixels a
// frame, so every picture differs from its neighbours and compresses well.
void DrawMoving(AVFrame* f, int index) {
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

// A hash of a position (and a frame) to 0..255, for texture and noise.
uint8_t Hash8(uint32_t x, uint32_t y, uint32_t seed) {
    uint32_t h = x * 0x9E3779B1u ^ (y + 0x7F4A7C15u) * 0x85EBCA77u ^ seed * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return static_cast<uint8_t>(h >> 24);
}

// What a fixed camera sees: a still scene of smooth areas and fine detail
// (value noise over 32-pixel cells plus a static grain), a little sensor
// noise that changes every frame, and two objects crossing it, a bright
// upright one left to right across the middle and a dark wide one right to
// left lower down, each once over the clip's `frames`. The decoder works
// on every macroblock, as on a real camera's stream, while the motion
// detector sees motion only where the objects are.
void DrawScene(AVFrame* f, int index, int frames) {
    const int w = f->width, h = f->height;
    constexpr int kCell = 32;
    const auto cell = [](int cx, int cy) { return int(Hash8(uint32_t(cx), uint32_t(cy), 1) % 140) + 50; };
    for (int y = 0; y < h; ++y) {
        const int cy = y / kCell, fy = y % kCell;
        for (int x = 0; x < w; ++x) {
            const int cx = x / kCell, fx = x % kCell;
            const int top = cell(cx, cy) * (kCell - fx) + cell(cx + 1, cy) * fx;
            const int bottom = cell(cx, cy + 1) * (kCell - fx) + cell(cx + 1, cy + 1) * fx;
            int v = (top * (kCell - fy) + bottom * fy) / (kCell * kCell);
            v += Hash8(uint32_t(x), uint32_t(y), 2) % 17 - 8;                    // grain
            v += Hash8(uint32_t(x), uint32_t(y), uint32_t(index + 3)) % 13 - 6;  // sensor noise
            f->data[0][y * f->linesize[0] + x] = static_cast<uint8_t>(std::clamp(v, 16, 235));
        }
    }
    const int span = std::max(frames, 1);
    const auto box = [&](int left, int top, int bw, int bh, uint8_t luma) {
        for (int y = std::max(top, 0); y < std::min(top + bh, h); ++y)
            for (int x = std::max(left, 0); x < std::min(left + bw, w); ++x)
                f->data[0][y * f->linesize[0] + x] = luma;
    };
    const int aw = w / 12, ah = h / 4;
    box(-aw + (w + aw) * index / span, h / 2 - ah / 2, aw, ah, 215);
    const int bw = w / 6, bh = h / 9;
    box(w - (w + bw) * index / span, h * 3 / 4, bw, bh, 28);
    for (int y = 0; y < h / 2; ++y)
        for (int x = 0; x < w / 2; ++x) {
            f->data[1][y * f->linesize[1] + x] = static_cast<uint8_t>(118 + (x * 20) / (w / 2));
            f->data[2][y * f->linesize[2] + x] = static_cast<uint8_t>(138 - (y * 20) / (h / 2));
        }
}

// One colour, as limited-range BT.601 (what the decoders' conversion takes
// a picture of this size to be).
void DrawSolid(AVFrame* f, const uint8_t rgb[3]) {
    const double r = rgb[0], g = rgb[1], b = rgb[2];
    const auto clamp = [](double v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v + 0.5); };
    const uint8_t y = clamp(16 + 0.2568 * r + 0.5041 * g + 0.0979 * b);
    const uint8_t u = clamp(128 - 0.1482 * r - 0.2910 * g + 0.4392 * b);
    const uint8_t v = clamp(128 + 0.4392 * r - 0.3678 * g - 0.0714 * b);
    for (int row = 0; row < f->height; ++row)
        std::memset(f->data[0] + row * f->linesize[0], y, size_t(f->width));
    for (int row = 0; row < f->height / 2; ++row) {
        std::memset(f->data[1] + row * f->linesize[1], u, size_t(f->width / 2));
        std::memset(f->data[2] + row * f->linesize[2], v, size_t(f->width / 2));
    }
}

// White text on a black box at the top-left, each font pixel `scale` pixels.
void DrawText(AVFrame* f, const std::string& text) {
    const int scale = std::max(1, f->height / 90);
    const int cell = 6 * scale;
    const int boxW = std::min(f->width, int(text.size()) * cell + 2 * scale);
    const int boxH = std::min(f->height, 9 * scale);
    for (int y = 0; y < boxH; ++y) std::memset(f->data[0] + y * f->linesize[0], 16, size_t(boxW));
    testclips::DrawStampText(f->data[0], f->linesize[0], f->width, f->height, scale, scale, scale, text, 235);
}

std::string Stamp(int channel, int index, int fps) {
    const int ms = index * 1000 / fps;
    char text[32];
    std::snprintf(text, sizeof text, "CH %02d %02d:%02d.%02d", channel % 100, ms / 60000 % 100,
                  ms / 1000 % 60, index % fps);
    return text;
}

bool Make(const ClipRecipe& s, const std::string& path) {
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
    ctx->thread_count = s.width * s.height > 400 * 300 ? 0 : 1;
    ctx->pix_fmt = s.codec == testclips::Codec::Mjpeg ? AV_PIX_FMT_YUVJ420P : AV_PIX_FMT_YUV420P;
    if (s.codec == testclips::Codec::H264) {
        av_opt_set(ctx->priv_data, "preset", s.preset.c_str(), 0);
        av_opt_set(ctx->priv_data, "tune", "zerolatency", 0);
        av_opt_set(ctx->priv_data, "profile", s.profile.c_str(), 0);
        av_opt_set(ctx->priv_data, "crf", std::to_string(s.crf).c_str(), 0);
        // SPS and PPS before every key frame, so a stream can start at any of
        // them; one slice a picture whatever the threads.
        const std::string params =
            "repeat-headers=1:sliced-threads=0:scenecut=0:keyint-min=" + std::to_string(s.keyInterval);
        av_opt_set(ctx->priv_data, "x264-params", params.c_str(), 0);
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
        switch (s.picture) {
            case Picture::Moving:
                DrawMoving(frame, i);
                break;
            case Picture::Scene:
                DrawScene(frame, i, s.frames);
                break;
            case Picture::Solid:
                DrawSolid(frame, s.rgb);
                break;
            case Picture::Stamp:
                DrawMoving(frame, i);
                DrawText(frame, Stamp(s.channel, i, s.fps));
                break;
        }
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
        std::fprintf(stderr, "%s: frames or key frames not where they must be\n", path.c_str());
        return false;
    }
    // Each key frame must start a stream on its own: decode from the second group.
    std::string why;
    if (testclips::DecodeReference(clip, &why).size() != clip.frames.size()) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), why.c_str());
        return false;
    }
    if (clip.frames.size() > static_cast<std::size_t>(s.keyInterval)) {
        testclips::Clip tail = clip;
        tail.frames.erase(tail.frames.begin(), tail.frames.begin() + s.keyInterval);
        if (testclips::DecodeReference(tail, &why).size() != tail.frames.size()) {
            std::fprintf(stderr, "%s: the second key frame does not start a stream: %s\n", path.c_str(),
                         why.c_str());
            return false;
        }
    }
    const auto bytes = testclips::SerializeClip(clip);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    std::printf("%s: %zu frames, %zu bytes\n", path.c_str(), clip.frames.size(), bytes.size());
    return static_cast<bool>(out);
}

bool ParseHex(const std::string& text, uint8_t rgb[3]) {
    if (text.size() != 6) return false;
    char* end = nullptr;
    const unsigned long v = std::strtoul(text.c_str(), &end, 16);
    if (*end) return false;
    rgb[0] = uint8_t(v >> 16);
    rgb[1] = uint8_t(v >> 8);
    rgb[2] = uint8_t(v);
    return true;
}

// The recipe of --clip and the options after it; false with a message on
// anything it does not know.
bool ParseOptions(int argc, char** argv, ClipRecipe& r) {
    for (int i = 1; i < argc; ++i) {
        const std::string opt = argv[i];
        if (i + 1 >= argc) {
            std::fprintf(stderr, "%s needs a value\n", opt.c_str());
            return false;
        }
        const std::string value = argv[++i];
        if (opt == "--clip") {
            r.file = value;
        } else if (opt == "--codec") {
            if (value == "h264") {
                r.codec = testclips::Codec::H264, r.encoder = "libx264";
            } else if (value == "mpeg4") {
                r.codec = testclips::Codec::Mpeg4, r.encoder = "mpeg4";
            } else if (value == "mjpeg") {
                r.codec = testclips::Codec::Mjpeg, r.encoder = "mjpeg", r.keyInterval = 1;
            } else {
                std::fprintf(stderr, "unknown codec %s\n", value.c_str());
                return false;
            }
        } else if (opt == "--profile") {
            r.profile = value;
        } else if (opt == "--preset") {
            r.preset = value;
        } else if (opt == "--size") {
            if (value == "d1") {
                r.width = 704, r.height = 576;
            } else if (value == "1080p") {
                r.width = 1920, r.height = 1080;
            } else if (std::sscanf(value.c_str(), "%dx%d", &r.width, &r.height) != 2 || r.width < 16 ||
                       r.height < 16 || r.width % 2 || r.height % 2) {
                std::fprintf(stderr, "a size is WxH of even numbers of 16 or more, d1 or 1080p\n");
                return false;
            }
        } else if (opt == "--fps" || opt == "--frames" || opt == "--key" || opt == "--crf") {
            const int n = std::atoi(value.c_str());
            if (n < 1 || (opt == "--fps" && n > 60)) {
                std::fprintf(stderr, "%s %s is out of range\n", opt.c_str(), value.c_str());
                return false;
            }
            (opt == "--fps"      ? r.fps
             : opt == "--frames" ? r.frames
             : opt == "--key"    ? r.keyInterval
                                 : r.crf) = n;
        } else if (opt == "--picture") {
            if (value == "moving") {
                r.picture = Picture::Moving;
            } else if (value == "scene") {
                r.picture = Picture::Scene;
            } else if (value.rfind("solid:", 0) == 0 && ParseHex(value.substr(6), r.rgb)) {
                r.picture = Picture::Solid;
            } else if (value.rfind("stamp:", 0) == 0) {
                r.picture = Picture::Stamp;
                r.channel = std::atoi(value.c_str() + 6);
            } else {
                std::fprintf(stderr, "a picture is moving, scene, solid:RRGGBB or stamp:<channel>\n");
                return false;
            }
        } else {
            std::fprintf(stderr, "unknown option %s\n", opt.c_str());
            return false;
        }
    }
    if (r.file.empty()) {
        std::fprintf(stderr, "--clip names the file to write\n");
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && argv[1][0] != '-') {
        for (const ClipRecipe& s : CommittedClips())
            if (!Make(s, std::string(argv[1]) + "/" + s.file)) return 1;
        return 0;
    }
    ClipRecipe recipe;
    if (argc < 3 || !ParseOptions(argc, argv, recipe)) {
        std::fprintf(
            stderr,
            "usage: MakeTestClips <output folder>\n"
            "       MakeTestClips --clip <file> [--codec h264|mpeg4|mjpeg] [--profile baseline|main]\n"
            "           [--size WxH|d1|1080p] [--fps N] [--frames N] [--key N] [--crf N]\n"
            "           [--preset P] [--picture moving|scene|solid:RRGGBB|stamp:<channel>]\n");
        return 2;
    }
    return Make(recipe, recipe.file) ? 0 : 1;
}
