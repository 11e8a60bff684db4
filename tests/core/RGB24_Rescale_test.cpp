#include "core/RGB24_Rescale.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A picture whose pixel (x, y) is (x, y, 200) and whose padding bytes are 0xEE.
std::vector<uint8_t> Picture(int w, int h) {
    std::vector<uint8_t> p(size_t(RGB24_Stride(w)) * h, 0xEE);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* px = &p[size_t(y) * RGB24_Stride(w) + x * 3];
            px[0] = uint8_t(x);
            px[1] = uint8_t(y);
            px[2] = 200;
        }
    return p;
}

// The source pixel (x, y) that a destination pixel shows.
std::pair<int, int> At(const std::vector<uint8_t>& p, int w, int x, int y) {
    const uint8_t* px = &p[size_t(y) * RGB24_Stride(w) + x * 3];
    EXPECT_EQ(px[2], 200);
    return {px[0], px[1]};
}

TEST(RGB24Rescale, DoublingRepeatsEveryPixelAndEveryRow) {
    auto src = Picture(4, 2);
    std::vector<uint8_t> dst(size_t(RGB24_Stride(8)) * 4);
    ASSERT_EQ(RGB24_Rescale(2, 4, dst.data(), 8, 4, src.data()), 1);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(At(dst, 8, x, y), std::make_pair(x / 2, y / 2)) << x << "," << y;
}

TEST(RGB24Rescale, HalvingTakesEverySecondPixelOfEverySecondRow) {
    auto src = Picture(8, 4);
    std::vector<uint8_t> dst(size_t(RGB24_Stride(4)) * 2);
    ASSERT_EQ(RGB24_Rescale(4, 8, dst.data(), 4, 2, src.data()), 1);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(At(dst, 4, x, y), std::make_pair(2 * x, 2 * y));
}

TEST(RGB24Rescale, TheSameSizeIsCopiedWithItsPadding) {
    auto src = Picture(5, 3);  // 15 bytes a row, padded to 16
    std::vector<uint8_t> dst(src.size());
    ASSERT_EQ(RGB24_Rescale(3, 5, dst.data(), 5, 3, src.data()), 1);
    EXPECT_EQ(dst, src);
}

TEST(RGB24Rescale, UnevenStretchesFillTheWholeRowAndEveryRow) {
    auto src = Picture(3, 2);
    std::vector<uint8_t> dst(size_t(RGB24_Stride(5)) * 5);
    ASSERT_EQ(RGB24_Rescale(2, 3, dst.data(), 5, 5, src.data()), 1);
    const int expectX[5] = {0, 1, 1, 2, 2};
    const int expectY[5] = {0, 0, 1, 1, 1};
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(At(dst, 5, x, y), std::make_pair(expectX[x], expectY[y]));
}

TEST(RGB24Rescale, MissingPicturesOrSizesWriteNothing) {
    auto src = Picture(2, 2);
    std::vector<uint8_t> dst(64, 0x55);
    const struct {
        int sh, sw, dw, dh;
        bool withSource, withDest;
    } cases[] = {
        {0, 2, 2, 2, true, true},  {2, -1, 2, 2, true, true}, {2, 2, 0, 2, true, true},
        {2, 2, 2, -3, true, true}, {2, 2, 2, 2, false, true}, {2, 2, 2, 2, true, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RGB24_Rescale(c.sh, c.sw, c.withDest ? dst.data() : nullptr, c.dw, c.dh,
                                c.withSource ? src.data() : nullptr),
                  0);
    EXPECT_EQ(dst, std::vector<uint8_t>(64, 0x55));
}

}  // namespace
