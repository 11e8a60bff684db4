/*
 * Paints a camera's view into planar YUV buffers and packs them into a JPEG. Sky and ground are
 * filled first, then the compass ticks, then the dark band with the position text, so later layers
 * cover earlier ones. The text lines also decide the scale of ticks and lettering. Nothing is kept
 * between calls.
 */
#include "tools/simrec/SimPtzPicture.h"

#include "tools/testclips/StampFont.h"

#include <turbojpeg.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <memory>

namespace simrec {

namespace {

// The view's width at zoom 1, in degrees.
constexpr double kFieldOfView = 60;

// The shortest turn from `from` to `to`, in degrees (-180 to 180).
double Turn(double from, double to) {
    // The 540 is 180 plus a full turn, which keeps the sum positive for angles within -180 to 180.
    // From 170 to -170: -340 + 540 = 200, less 180 gives 20, the short way round.
    double d = std::fmod(to - from + 540, 360);
    if (d < 0) d += 360;
    return d - 180;
}

}  // namespace

std::vector<std::string> PtzPictureText(uint16_t channel, const PtzPosition& at) {
    char line[96];
    std::snprintf(line, sizeof line, "CH %02d PAN %+06.1f TILT %+05.1f ZOOM %.1fX", channel % 100, at.pan,
                  at.tilt, at.zoom);
    std::vector<std::string> lines{line};
    if (!at.preset.empty()) {
        std::string preset = "PRESET " + at.preset;
        for (char& c : preset) c = char(std::toupper(static_cast<unsigned char>(c)));
        lines.push_back(preset);
    }
    return lines;
}

std::vector<uint8_t> DrawPtzPicture(uint16_t channel, const PtzPosition& at, int width, int height) {
    // The 4:2:0 chroma planes have half the width and height, so odd sizes are turned away with an
    // empty result.
    if (width < 16 || height < 16 || width % 2 || height % 2) return {};
    const int cw = width / 2, ch = height / 2;
    std::vector<uint8_t> y(size_t(width) * size_t(height)), u(size_t(cw) * size_t(ch)), v(u.size());
    // At width 352 and zoom 2 a degree is 352 / 60 * 2, about 11.7 pixels, so a tilt of -10 puts
    // the horizon 117 rows above the middle.
    const double perDegree = width / kFieldOfView * at.zoom;
    // Looking up lowers the horizon.
    const int horizon = int(std::lround(height / 2.0 + at.tilt * perDegree));
    for (int row = 0; row < height; ++row) {
        const bool sky = row < horizon;
        std::fill_n(y.begin() + ptrdiff_t(row) * width, width, uint8_t(sky ? 170 : 90));
        if (row % 2 == 0) {
            std::fill_n(u.begin() + ptrdiff_t(row / 2) * cw, cw, uint8_t(sky ? 150 : 110));
            std::fill_n(v.begin() + ptrdiff_t(row / 2) * cw, cw, uint8_t(sky ? 115 : 112));
        }
    }
    // The text as large as the longest line fits the width.
    const std::vector<std::string> lines = PtzPictureText(channel, at);
    size_t longest = 1;
    for (const std::string& line : lines) longest = std::max(longest, line.size());
    // A 37-character position line takes 224 dots: 1280x720 gives min(6, 5) = 5, and 352x240 gives
    // 1.
    const int scale = std::max(1, std::min(height / 120, width / (int(longest) * 6 + 2)));
    // The compass scale along the horizon: a tick every 10 degrees, a long
    // one and its number every 30.
    for (int degrees = -180; degrees < 180; degrees += 10) {
        // Turn carries ticks over the seam: at pan 170 the tick for -180 lies 10 degrees right of
        // the middle.
        const int x = int(std::lround(width / 2.0 + Turn(at.pan, degrees) * perDegree));
        if (x < 0 || x >= width) continue;
        const bool major = degrees % 30 == 0;
        const int top = horizon - (major ? 12 : 6) * scale, bottom = horizon + (major ? 12 : 6) * scale;
        for (int row = std::max(0, top); row < std::min(height, bottom); ++row)
            for (int dx = 0; dx < scale; ++dx)
                if (x + dx < width) y[size_t(row) * size_t(width) + size_t(x + dx)] = 16;
        if (major)
            testclips::DrawStampText(y.data(), width, width, height, x - 9 * scale, bottom + 2 * scale, scale,
                                     std::to_string(degrees), 16);
    }
    // The position on a dark band at the top.
    const int band = std::min(height, int(lines.size()) * 9 * scale + scale);
    for (int row = 0; row < band; ++row) std::fill_n(y.begin() + ptrdiff_t(row) * width, width, uint8_t(16));
    // The extra chroma row covers an odd band: 19 luma rows need 10 chroma rows, and 19 / 2 gives
    // 9.
    for (int row = 0; row < band / 2 + 1 && row < ch; ++row) {
        std::fill_n(u.begin() + ptrdiff_t(row) * cw, cw, uint8_t(128));
        std::fill_n(v.begin() + ptrdiff_t(row) * cw, cw, uint8_t(128));
    }
    for (size_t k = 0; k < lines.size(); ++k)
        testclips::DrawStampText(y.data(), width, width, height, scale, scale + int(k) * 9 * scale, scale,
                                 lines[k], 235);

    const std::unique_ptr<void, int (*)(tjhandle)> coder(tjInitCompress(), tjDestroy);
    if (!coder) return {};
    const unsigned char* planes[3] = {y.data(), u.data(), v.data()};
    const int strides[3] = {width, cw, cw};
    // Left null, so the library allocates the buffer; it must go back through tjFree, after a
    // failure too.
    unsigned char* jpeg = nullptr;
    unsigned long size = 0;
    if (tjCompressFromYUVPlanes(coder.get(), planes, width, strides, height, TJSAMP_420, &jpeg, &size, 85,
                                0) != 0) {
        tjFree(jpeg);
        return {};
    }
    std::vector<uint8_t> out(jpeg, jpeg + size);
    tjFree(jpeg);
    return out;
}

}  // namespace simrec
