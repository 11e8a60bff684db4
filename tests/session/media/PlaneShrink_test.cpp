#include "player/engine/PlaneShrink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace {

// A plane of exactly `width` × `height` bytes (stride = width, no padding),
// so a read past its last row shows under the address sanitizer.
struct TestPlane {
    int width = 0, height = 0;
    std::vector<uint8_t> bytes;
    uint8_t at(int x, int y) const { return bytes[static_cast<std::size_t>(y * width + x)]; }
};

TestPlane Noise(int width, int height, uint32_t seed) {
    std::mt19937 random(seed);
    TestPlane p{width, height, std::vector<uint8_t>(static_cast<std::size_t>(width * height))};
    for (auto& b : p.bytes) b = static_cast<uint8_t>(random());
    return p;
}

// The mean of the source area output sample (x, y) covers, from its
// definition: output sample i covers [i, i + 1) x source / size of the
// source, each source sample counted by the share of it inside.
double Expected(const TestPlane& p, int width, int height, int x, int y) {
    auto cover = [](int i, int source, int size, int k) {
        const double from = double(i) * source / size, to = double(i + 1) * source / size;
        return std::max(0.0, std::min(to, k + 1.0) - std::max(from, double(k)));
    };
    double sum = 0, weight = 0;
    for (int sy = y * p.height / height; sy < p.height && sy <= (y + 1) * p.height / height; ++sy)
        for (int sx = x * p.width / width; sx < p.width && sx <= (x + 1) * p.width / width; ++sx) {
            const double w = cover(x, p.width, width, sx) * cover(y, p.height, height, sy);
            sum += w * p.at(sx, sy);
            weight += w;
        }
    return sum / weight;
}

TEST(PlaneShrink, SizesItTakesAndSizesItLeaves) {
    struct Case {
        int sw, sh, w, h;
        bool handled;
    } cases[] = {
        {320, 240, 240, 135, true},     // a 64-tile grid's tile
        {320, 240, 160, 120, true},     // exactly one half
        {320, 240, 320, 180, true},     // one side unchanged
        {321, 241, 161, 121, true},     // odd sizes, chroma 161 x 121 -> 81 x 61
        {320, 240, 320, 240, false},    // the same size: nothing to shrink
        {320, 240, 159, 120, true},     // below one half: halved first
        {1920, 1080, 480, 270, true},   // a 1080p camera in a 16-tile grid
        {704, 576, 164, 135, true},     // a D1 camera in a 64-tile grid: halved twice
        {704, 576, 480, 270, true},     // a D1 camera in a 16-tile grid: halved down only
        {1920, 1080, 1900, 270, true},  // one side kept, the other halved twice
        {320, 240, 480, 200, false},    // one side grows
        {320, 240, 0, 120, false},     {3, 3, 2, 2, true}, {1, 1, 1, 1, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cod::PlaneShrinker::Handles(c.sw, c.sh, c.w, c.h), c.handled)
            << c.sw << "x" << c.sh << " -> " << c.w << "x" << c.h;
}

// A plane halved by definition across, down or both: each sample the mean
// of its block, the last column or row taken twice where a halved side is odd.
TestPlane Halved(const TestPlane& p, bool across, bool down) {
    TestPlane h{across ? (p.width + 1) / 2 : p.width, down ? (p.height + 1) / 2 : p.height, {}};
    h.bytes.resize(static_cast<std::size_t>(h.width * h.height));
    for (int y = 0; y < h.height; ++y)
        for (int x = 0; x < h.width; ++x) {
            const int x0 = across ? 2 * x : x, y0 = down ? 2 * y : y;
            const int x1 = across ? std::min(2 * x + 1, p.width - 1) : x;
            const int y1 = down ? std::min(2 * y + 1, p.height - 1) : y;
            h.bytes[static_cast<std::size_t>(y * h.width + x)] = static_cast<uint8_t>(
                std::lround((p.at(x0, y0) + p.at(x1, y0) + p.at(x0, y1) + p.at(x1, y1)) / 4.0));
        }
    return h;
}

// Every plane of every size, against the definition: a side shrunk below
// one half is halved until what remains is at most one half, then filtered;
// a sample may be off by two (each halving rounds, the filter works in
// 128ths). Widths that are no multiple of the eight samples filtered at
// once, odd chroma sizes, one half exactly and one side kept all take the
// vector path where the processor has it. The halvings are made a few rows
// at a time: the shrinker keeps no halved plane whole.
class PlaneShrinkCode : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override { cod::PlaneShrinker::UseVectorCode(GetParam()); }
    void TearDown() override { cod::PlaneShrinker::UseVectorCode(true); }
};

INSTANTIATE_TEST_SUITE_P(VectorAndSampleBySample, PlaneShrinkCode, ::testing::Bool());

TEST_P(PlaneShrinkCode, EverySampleIsTheMeanOfTheAreaItCovers) {
    const int sizes[][6] = {
        // source, wanted, halvings across and down
        {320, 240, 240, 135, 0, 0},    {320, 240, 160, 120, 0, 0}, {320, 240, 320, 180, 0, 0},
        {321, 241, 161, 121, 0, 0},    {37, 19, 29, 10, 0, 0},     {17, 9, 9, 5, 0, 0},
        {1920, 1080, 1280, 720, 0, 0}, {3, 3, 2, 2, 0, 0},         {64, 64, 33, 63, 0, 0},
        {1920, 1080, 480, 270, 1, 1},  {704, 576, 164, 135, 2, 2}, {704, 576, 240, 135, 1, 2},
        {704, 576, 480, 270, 0, 1},    {321, 241, 70, 50, 2, 2},   {75, 33, 9, 4, 3, 3}};
    uint32_t seed = 1;
    for (const auto& s : sizes) {
        const int sw = s[0], sh = s[1], w = s[2], h = s[3];
        const int cw = (sw + 1) / 2, ch = (sh + 1) / 2;
        const TestPlane source[3] = {Noise(sw, sh, seed++), Noise(cw, ch, seed++), Noise(cw, ch, seed++)};
        const uint8_t* planes[3] = {source[0].bytes.data(), source[1].bytes.data(), source[2].bytes.data()};
        const int strides[3] = {sw, cw, cw};
        cod::PlaneShrinker shrinker;
        ASSERT_TRUE(shrinker.Shrink(planes, strides, sw, sh, w, h)) << sw << "x" << sh;
        EXPECT_LE(shrinker.RowBytes(),
                  std::size_t(w + 32) * std::size_t(h) * 3 / 2 + std::size_t(sw + 32) * 16)
            << sw << "x" << sh << " -> " << w << "x" << h;
        for (int i = 0; i < 3; ++i) {
            TestPlane halved = source[i];
            for (int k = 0; k < std::max(s[4], s[5]); ++k) halved = Halved(halved, k < s[4], k < s[5]);
            const int pw = i ? (w + 1) / 2 : w, ph = i ? (h + 1) / 2 : h;
            int worst = 0;
            for (int y = 0; y < ph; ++y)
                for (int x = 0; x < pw; ++x) {
                    const int got = shrinker.Planes()[i][y * shrinker.Strides()[i] + x];
                    worst = std::max(
                        worst, static_cast<int>(std::lround(std::abs(got - Expected(halved, pw, ph, x, y)))));
                }
            EXPECT_LE(worst, 2) << "plane " << i << " of " << sw << "x" << sh << " -> " << w << "x" << h;
        }
    }
}

// The vector code (the widest the processor has, then narrower steps for
// what is left of a row) gives exactly the samples the sample-by-sample code
// does, at the sizes the tiles take and at widths that leave every step's
// remainder.
TEST(PlaneShrink, VectorCodeGivesTheSamplesOfTheSampleBySampleCode) {
    const int sizes[][4] = {{1920, 1080, 406, 204}, {704, 480, 406, 204}, {704, 480, 202, 93},
                            {1920, 1080, 203, 93},  {131, 67, 97, 40},    {255, 99, 64, 33}};
    uint32_t seed = 40;
    for (const auto& s : sizes) {
        const int sw = s[0], sh = s[1], cw = (sw + 1) / 2, ch = (sh + 1) / 2;
        const TestPlane source[3] = {Noise(sw, sh, seed++), Noise(cw, ch, seed++), Noise(cw, ch, seed++)};
        const uint8_t* planes[3] = {source[0].bytes.data(), source[1].bytes.data(), source[2].bytes.data()};
        const int strides[3] = {sw, cw, cw};
        cod::PlaneShrinker vector, single;
        ASSERT_TRUE(vector.Shrink(planes, strides, sw, sh, s[2], s[3]));
        cod::PlaneShrinker::UseVectorCode(false);
        const bool shrunk = single.Shrink(planes, strides, sw, sh, s[2], s[3]);
        cod::PlaneShrinker::UseVectorCode(true);
        ASSERT_TRUE(shrunk);
        for (int i = 0; i < 3; ++i) {
            const int pw = i ? (s[2] + 1) / 2 : s[2], ph = i ? (s[3] + 1) / 2 : s[3];
            int differing = 0;
            for (int y = 0; y < ph; ++y)
                for (int x = 0; x < pw; ++x)
                    differing += vector.Planes()[i][y * vector.Strides()[i] + x] !=
                                 single.Planes()[i][y * single.Strides()[i] + x];
            EXPECT_EQ(differing, 0) << "plane " << i << " of " << sw << "x" << sh << " -> " << s[2] << "x"
                                    << s[3];
        }
    }
}

TEST(PlaneShrink, AShrinkerServesPicturesOfChangingSizes) {
    cod::PlaneShrinker shrinker;
    const TestPlane big = Noise(64, 48, 7), small = Noise(32, 24, 8);
    const TestPlane bigChroma = Noise(32, 24, 9), smallChroma = Noise(16, 12, 10);
    const uint8_t* bigPlanes[3] = {big.bytes.data(), bigChroma.bytes.data(), bigChroma.bytes.data()};
    const uint8_t* smallPlanes[3] = {small.bytes.data(), smallChroma.bytes.data(), smallChroma.bytes.data()};
    const int bigStrides[3] = {64, 32, 32}, smallStrides[3] = {32, 16, 16};
    ASSERT_TRUE(shrinker.Shrink(bigPlanes, bigStrides, 64, 48, 48, 27));
    ASSERT_TRUE(shrinker.Shrink(smallPlanes, smallStrides, 32, 24, 24, 14));
    EXPECT_NEAR(shrinker.Planes()[0][0], Expected(small, 24, 14, 0, 0), 2.0);
    EXPECT_NEAR(shrinker.Planes()[0][13 * shrinker.Strides()[0] + 23], Expected(small, 24, 14, 23, 13), 2.0);
    EXPECT_FALSE(shrinker.Shrink(smallPlanes, smallStrides, 32, 24, 40, 8));  // one side grows: refused
}

// Shrunk a band at a time as a converter asks (bands of 32 rows in order,
// the last one starting early to end at the last even row, then an odd
// height's last row alone), every row comes out as the whole shrink gives
// it, and the shrinker keeps a band's rows, not the shrunk picture.
TEST(PlaneShrink, BandsInOrderGiveTheRowsOfTheWholeShrinkAndKeepABand) {
    const int sizes[][4] = {{1920, 1080, 406, 204}, {704, 480, 406, 204}, {704, 576, 240, 135},
                            {321, 241, 161, 121},   {352, 240, 240, 30},  {64, 48, 48, 27}};
    constexpr int kBand = 32;
    uint32_t seed = 40;
    for (const auto& s : sizes) {
        const int sw = s[0], sh = s[1], w = s[2], h = s[3];
        const int cw = (sw + 1) / 2, ch = (sh + 1) / 2;
        cod::PlaneShrinker banded;
        // Two pictures: the second one's bands must not take the first's rows.
        for (int picture = 0; picture < 2; ++picture) {
            const TestPlane source[3] = {Noise(sw, sh, seed++), Noise(cw, ch, seed++), Noise(cw, ch, seed++)};
            const uint8_t* planes[3] = {source[0].bytes.data(), source[1].bytes.data(),
                                        source[2].bytes.data()};
            const int strides[3] = {sw, cw, cw};
            cod::PlaneShrinker whole;
            ASSERT_TRUE(whole.Shrink(planes, strides, sw, sh, w, h));
            ASSERT_TRUE(banded.Begin(planes, strides, sw, sh, w, h));
            const int lead = h - h % 2, band = std::min(lead, kBand);
            std::vector<std::pair<int, int>> bands;
            for (int first = 0; first < lead; first += band)
                bands.emplace_back(std::min(first, lead - band), band);
            if (h % 2) bands.emplace_back(h - 1, 1);
            for (const auto& [at, count] : bands) {
                banded.Rows(at, count);
                for (int i = 0; i < 3; ++i) {
                    const int pw = i ? (w + 1) / 2 : w, ph = i ? (h + 1) / 2 : h;
                    const int lo = i ? at / 2 : at, hi = std::min(i ? (at + count + 1) / 2 : at + count, ph);
                    for (int y = lo; y < hi; ++y)
                        ASSERT_TRUE(std::equal(banded.Planes()[i] + (y - lo) * banded.Strides()[i],
                                               banded.Planes()[i] + (y - lo) * banded.Strides()[i] + pw,
                                               whole.Planes()[i] + y * whole.Strides()[i]))
                            << sw << "x" << sh << " -> " << w << "x" << h << ", plane " << i << ", row " << y
                            << " of the band from " << at;
                }
            }
        }
        EXPECT_LE(banded.RowBytes(),
                  std::size_t(w + 32) * std::size_t(std::min(h, kBand)) * 3 / 2 + std::size_t(sw + 32) * 16)
            << sw << "x" << sh << " -> " << w << "x" << h;
    }
}

}  // namespace
