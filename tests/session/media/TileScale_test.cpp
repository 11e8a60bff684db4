// The scale a tile's pictures are shrunk with (the plane shrinker of the
// codec glue) against libswscale's cheapest filter (SWS_FAST_BILINEAR) and
// its area average (SWS_AREA), on a zone plate: concentric rings whose
// fineness grows from the centre to the corners up to one cycle in two
// pixels. Where the rings are finer than the tile can show, a right-looking
// shrink shows even grey and a wrong one false coarse rings (aliasing);
// where they are coarse, it follows them. Both are measured, not looked at:
//   aliasing  the RMS distance from mid-grey where the rings are finer than
//             one and a half times the tile's finest (its Nyquist
//             frequency), in the source, up to one cycle in 2.1 pixels;
//   detail    the RMS distance from the source's rings where they are at most
//             a quarter of the tile's finest.
// At the sizes the demo's tiles show the cameras at.
#include "player/engine/PlaneShrink.h"

extern "C" {
#include <libswscale/swscale.h>
}

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Plate {
    int width, height;
    double k;  // the phase is k r^2: the local frequency is k r / pi
    std::vector<uint8_t> luma;
};

Plate ZonePlate(int width, int height) {
    Plate p{width, height, kPi * 0.5 / (0.5 * std::hypot(width, height)), {}};
    p.luma.resize(std::size_t(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const double dx = x + 0.5 - width / 2.0, dy = y + 0.5 - height / 2.0;
            p.luma[std::size_t(y) * width + x] =
                uint8_t(std::lround(125.5 + 109.5 * std::cos(p.k * (dx * dx + dy * dy))));
        }
    return p;
}

struct Look {
    double aliasing = 0, detail = 0;
};

Look Measure(const Plate& p, const uint8_t* out, int stride, int width, int height) {
    const double sx = double(p.width) / width, sy = double(p.height) / height;
    const double nyquist = 0.5 / std::max(sx, sy);  // the tile's finest, in cycles a source pixel
    double alias = 0, detail = 0;
    int aliasCount = 0, detailCount = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const double cx = (x + 0.5) * sx - p.width / 2.0, cy = (y + 0.5) * sy - p.height / 2.0;
            const double r2 = cx * cx + cy * cy, f = p.k * std::sqrt(r2) / kPi;
            const double v = out[std::size_t(y) * stride + x];
            if (f > 1.5 * nyquist && f < 0.48) {
                alias += (v - 125.5) * (v - 125.5);
                ++aliasCount;
            } else if (f < 0.25 * nyquist) {
                const double ring = 125.5 + 109.5 * std::cos(p.k * r2);
                detail += (v - ring) * (v - ring);
                ++detailCount;
            }
        }
    return {aliasCount ? std::sqrt(alias / aliasCount) : 0,
            detailCount ? std::sqrt(detail / detailCount) : 0};
}

Look Library(const Plate& p, int width, int height, int flags) {
    SwsContext* sws = sws_getContext(p.width, p.height, AV_PIX_FMT_GRAY8, width, height, AV_PIX_FMT_GRAY8,
                                     flags, nullptr, nullptr, nullptr);
    EXPECT_NE(sws, nullptr);
    if (!sws) return {};
    std::vector<uint8_t> out(std::size_t(width) * height + 64);
    const uint8_t* from[4] = {p.luma.data(), nullptr, nullptr, nullptr};
    const int fromStrides[4] = {p.width, 0, 0, 0};
    uint8_t* to[4] = {out.data(), nullptr, nullptr, nullptr};
    const int toStrides[4] = {width, 0, 0, 0};
    sws_scale(sws, from, fromStrides, 0, p.height, to, toStrides);
    sws_freeContext(sws);
    return Measure(p, out.data(), width, width, height);
}

TEST(TileScale, ShrinksAsTheAreaAverageDoesWhereTheCheapestFilterShowsFalseRings) {
    struct Case {
        int sw, sh, w, h;
    } cases[] = {
        {704, 480, 406, 204},    // a D1 camera in a 16-tile grid
        {1920, 1080, 406, 204},  // a 1080p one there
        {704, 480, 203, 93},     // a D1 camera in a 64-tile grid
        {704, 576, 480, 270},    // a D1 camera in a 480 x 270 tile
        {1920, 1080, 361, 203},  // the same ratio kept
    };
    for (const Case& c : cases) {
        const Plate plate = ZonePlate(c.sw, c.sh);
        const int cw = (c.sw + 1) / 2, ch = (c.sh + 1) / 2;
        const std::vector<uint8_t> chroma(std::size_t(cw) * ch, 128);
        const uint8_t* planes[3] = {plate.luma.data(), chroma.data(), chroma.data()};
        const int strides[3] = {c.sw, cw, cw};
        cod::PlaneShrinker shrinker;
        ASSERT_TRUE(shrinker.Shrink(planes, strides, c.sw, c.sh, c.w, c.h));
        const Look ours = Measure(plate, shrinker.Planes()[0], shrinker.Strides()[0], c.w, c.h);
        const Look fast = Library(plate, c.w, c.h, SWS_FAST_BILINEAR);
        const Look area = Library(plate, c.w, c.h, SWS_AREA);
        const auto sizes = ::testing::Message()
                           << c.sw << "x" << c.sh << " -> " << c.w << "x" << c.h << ": ours " << ours.aliasing
                           << "/" << ours.detail << ", fast " << fast.aliasing << "/" << fast.detail
                           << ", area " << area.aliasing << "/" << area.detail;
        EXPECT_LE(ours.aliasing, area.aliasing * 1.1 + 1) << sizes;
        EXPECT_LT(ours.aliasing, fast.aliasing / 2) << sizes;
        EXPECT_LT(ours.detail, fast.detail) << sizes;
        EXPECT_LE(ours.detail, 4.0) << sizes;
    }
}

}  // namespace
