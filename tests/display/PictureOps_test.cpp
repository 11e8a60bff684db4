#include "display/PictureOps.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace pellion {
namespace {

using Bytes = std::vector<uint8_t>;

TEST(EqualizeHistogram, RefusesPicturesTooSmallToSample) {
    Bytes p(7 * 100 * 3, 77);
    const Bytes before = p;
    EXPECT_FALSE(EqualizeHistogram(p.data(), 7, 100, nullptr));
    EXPECT_FALSE(EqualizeHistogram(p.data(), 100, 7, nullptr));
    EXPECT_FALSE(EqualizeHistogram(nullptr, 8, 8, nullptr));
    EXPECT_FALSE(EqualizeHistogram(p.data(), 0, 8, nullptr));
    EXPECT_EQ(p, before);
}

TEST(EqualizeHistogram, OneSampleSplitsEachChannelAtItsValue) {
    // 8 x 8 samples only the top-left pixel (N = 1, F = 255 x 2^32).
    Bytes p(8 * 8 * 3);
    for (size_t i = 0; i < p.size(); ++i) p[i] = uint8_t(i * 7);
    p[0] = 100, p[1] = 0, p[2] = 255;
    Bytes out(p.size());
    ASSERT_TRUE(EqualizeHistogram(p.data(), 8, 8, out.data()));
    for (size_t i = 3; i < p.size(); ++i) {
        const int pivot = i % 3 == 0 ? 100 : i % 3 == 1 ? 0 : 255;
        EXPECT_EQ(out[i], p[i] < pivot ? 0 : 255) << i;
    }
    EXPECT_EQ(p[3], 21);  // the source is left as it was
}

TEST(EqualizeHistogram, AUniformPictureMapsTo254AndHalfTheSamplesTo127) {
    Bytes grey(352 * 288 * 3, 90);
    ASSERT_TRUE(EqualizeHistogram(grey.data(), 352, 288, nullptr));
    EXPECT_EQ(grey, Bytes(grey.size(), 254));
    // Top half of the rows dark, bottom half bright: half of the 44 x 36 samples each.
    Bytes split(352 * 288 * 3, 200);
    std::fill(split.begin(), split.begin() + 144 * 352 * 3, 10);
    ASSERT_TRUE(EqualizeHistogram(split.data(), 352, 288, nullptr));
    EXPECT_EQ(split.front(), 127);
    EXPECT_EQ(split.back(), 254);
}

TEST(EqualizeHistogram, SamplingStepsFollowThePictureSize) {
    // Value 0 on the sampled pixels of the first sample row (channel 0) and
    // of the first sample column (channel 1), 200 elsewhere: value 0 then
    // maps to 255 / rows and 255 / columns of the grid.
    struct Case {
        int w, h, hs, vs;
    };
    for (const Case c : {Case{352, 288, 8, 8}, Case{640, 480, 16, 16}, Case{1920, 1080, 64, 32},
                         Case{1024, 768, 32, 32}, Case{3840, 2880, 128, 128}, Case{639, 479, 8, 8}}) {
        Bytes p(size_t(c.w) * c.h * 3, 200);
        const int columns = c.w / c.hs, rows = c.h / c.vs;
        for (int x = 0; x < columns; ++x) p[size_t(x) * c.hs * 3] = 0;
        for (int y = 0; y < rows; ++y) p[size_t(y) * c.vs * c.w * 3 + 1] = 0;
        ASSERT_TRUE(EqualizeHistogram(p.data(), c.w, c.h, nullptr));
        EXPECT_EQ(p[0], 255 / rows) << c.w << "x" << c.h;
        EXPECT_EQ(p[1], 255 / columns) << c.w << "x" << c.h;
    }
}

TEST(EqualizeHistogram, FourBytePixelsWithPaddedRowsKeepTheFourthByte) {
    // 10 x 8 pixels, rows of 48 bytes (8 of padding).
    Bytes p(48 * 8, 0xAB);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 10; ++x) p[y * 48 + x * 4 + 3] = uint8_t(x);
    Bytes out(48 * 8, 0x11);
    ASSERT_TRUE(EqualizeHistogram(p.data(), 10, 8, 48, 4, out.data(), 48));
    for (int x = 0; x < 10; ++x) {
        EXPECT_EQ(out[x * 4 + 0], 255);
        EXPECT_EQ(out[x * 4 + 3], x);
    }
    EXPECT_EQ(out[40], 0x11);  // padding untouched
}

// A picture whose pixel (x, y) is (x, y, 200[, 77]).
Bytes Picture(int w, int h, int px, int stride) {
    Bytes p(size_t(stride) * h, 0xEE);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* q = &p[size_t(y) * stride + x * px];
            q[0] = uint8_t(x), q[1] = uint8_t(y), q[2] = 200;
            if (px == 4) q[3] = 77;
        }
    return p;
}

// The source columns (or rows) that destination columns show, read back.
std::vector<int> Columns(const Bytes& d, int w, int px) {
    std::vector<int> c;
    for (int x = 0; x < w; ++x) c.push_back(d[x * px]);
    return c;
}
std::vector<int> Rows(const Bytes& d, int h, int stride) {
    std::vector<int> r;
    for (int y = 0; y < h; ++y) r.push_back(d[size_t(y) * stride + 1]);
    return r;
}

TEST(ResizePicture, NearestNeighbourTables) {
    struct Case {
        int sw, dw;
        std::vector<int> columns;
    };
    const Case cases[] = {
        {4, 2, {0, 2}},
        {2, 4, {0, 0, 1, 1}},
        // Step floor(10 x 65536 / 3): columns 0-2, 3-5, 6-8, and the last source
        // column also fills column 9.
        {3, 10, {0, 0, 0, 1, 1, 1, 2, 2, 2, 2}},
        {10, 3, {0, 3, 6}},
        {5, 5, {0, 1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        // Columns in one row, and the same table down the rows of a 1-column picture.
        const Bytes row = Picture(c.sw, 1, 3, PaddedStride(c.sw, 3));
        Bytes d(PaddedStride(c.dw, 3), 0);
        ASSERT_EQ(ResizePicture(d.data(), c.dw, 1, 3, row.data(), c.sw, 1, 3), 1);
        EXPECT_EQ(Columns(d, c.dw, 3), c.columns) << c.sw << " to " << c.dw;
        const Bytes column = Picture(1, c.sw, 3, 4);
        Bytes e(size_t(4) * c.dw, 0);
        ASSERT_EQ(ResizePicture(e.data(), 1, c.dw, 3, column.data(), 1, c.sw, 3), 1);
        EXPECT_EQ(Rows(e, c.dw, 4), c.columns) << c.sw << " to " << c.dw << " rows";
    }
}

// The source position that destination position k shows: with 16.16 steps
// when shrinking, and by the ranges each source position covers when
// enlarging (the last one to the end).
int SourceOf(int k, int src, int dst) {
    if (src >= dst) return int((uint64_t(k) * ((uint64_t(src) << 16) / dst)) >> 16);
    const uint64_t step = (uint64_t(dst) << 16) / src;
    int j = 0;
    while (j + 1 < src && ((uint64_t(j) + 1) * step >> 16) <= uint64_t(k)) ++j;
    return j;
}

TEST(ResizePicture, ConvertsBetweenThreeAndFourBytePixelsAtAnySize) {
    struct Case {
        int sw, sh, spx, dw, dh, dpx;
    };
    // Besides small odd cases: widths kept (16 and more pixels, odd, rows
    // repeated or dropped), enlarged (by 1.5 as a live tile does, by a
    // little, by much, with a remainder past the last eight columns) and
    // shrunk by a little, from both pixel sizes; 4-byte rows stretched a
    // little, as a tile shows a decoder's picture a few columns narrower.
    for (const Case c : {Case{704, 480, 3, 240, 135, 4}, Case{6, 5, 3, 6, 5, 4}, Case{6, 5, 4, 6, 5, 3},
                         Case{5, 3, 3, 13, 7, 4}, Case{7, 7, 4, 3, 3, 4}, Case{7, 7, 4, 3, 3, 3},
                         Case{240, 135, 3, 240, 135, 4}, Case{37, 5, 3, 37, 9, 4}, Case{53, 9, 3, 53, 4, 4},
                         Case{16, 2, 3, 16, 2, 4}, Case{18, 1, 3, 18, 1, 4}, Case{320, 24, 3, 480, 27, 4},
                         Case{33, 5, 3, 35, 5, 4}, Case{9, 4, 4, 100, 7, 4}, Case{8, 3, 3, 77, 3, 4},
                         Case{300, 6, 3, 290, 6, 4}, Case{41, 3, 4, 45, 5, 4}, Case{404, 4, 4, 406, 4, 4}}) {
        // Unpadded source rows: the last pixel of the buffer is its last byte.
        const int sstride = c.sw * c.spx;
        Bytes src = Picture(c.sw, c.sh, c.spx, sstride);
        const int dstride = PaddedStride(c.dw, c.dpx) + 4;
        Bytes dst(size_t(dstride) * c.dh, 0xCD);
        ASSERT_EQ(
            ResizePicture(dst.data(), c.dw, c.dh, c.dpx, dstride, src.data(), c.sw, c.sh, c.spx, sstride), 1);
        for (int y = 0; y < c.dh; ++y) {
            for (int x = 0; x < c.dw; ++x) {
                const uint8_t* q = &dst[size_t(y) * dstride + x * c.dpx];
                EXPECT_EQ(q[0], uint8_t(SourceOf(x, c.sw, c.dw))) << x;
                EXPECT_EQ(q[1], uint8_t(SourceOf(y, c.sh, c.dh))) << y;
                EXPECT_EQ(q[2], 200);
                if (c.dpx == 4) {
                    EXPECT_EQ(q[3], c.spx == 3 ? 255 : 77);
                }
            }
            EXPECT_EQ(dst[size_t(y) * dstride + c.dw * c.dpx], 0xCD);  // padding untouched
        }
    }
}

TEST(ResizePicture, RefusalsWriteNothing) {
    Bytes src(64, 1), dst(64, 9);
    struct Case {
        uint8_t* d;
        int dw, dh, dpx;
        const uint8_t* s;
        int sw, sh, spx;
    };
    const Case cases[] = {
        {nullptr, 2, 2, 3, src.data(), 2, 2, 3},    {dst.data(), 2, 2, 3, nullptr, 2, 2, 3},
        {dst.data(), 0, 2, 3, src.data(), 2, 2, 3}, {dst.data(), 2, -1, 3, src.data(), 2, 2, 3},
        {dst.data(), 2, 2, 3, src.data(), 2, 0, 3}, {dst.data(), 2, 2, 2, src.data(), 2, 2, 3},
        {dst.data(), 2, 2, 3, src.data(), 2, 2, 5},
    };
    for (const Case& c : cases) EXPECT_EQ(ResizePicture(c.d, c.dw, c.dh, c.dpx, c.s, c.sw, c.sh, c.spx), 0);
    EXPECT_EQ(ResizePicture(dst.data(), 4, 2, 3, 11, src.data(), 2, 2, 3, 8), 0);  // stride under 12
    EXPECT_EQ(dst, Bytes(64, 9));
}

// Rows copied into a surface land as a plain copy puts them, whatever the
// surface's alignment and the rows' length, and nothing past them changes.
TEST(CopyRowsToSurface, GivesThePlainCopyAtAnyAlignmentAndLength) {
    struct Case {
        size_t offset, rowBytes;
        int rows;
    } cases[] = {{0, 2560, 3}, {4, 2560, 3}, {1, 200, 2}, {15, 63, 4},
                 {20, 300, 2}, {31, 97, 3},  {8, 7, 2},   {0, 0, 2}};
    for (const Case& c : cases) {
        const int srcStride = int(c.rowBytes) + 5, dstStride = int(c.rowBytes) + 40;
        Bytes src(size_t(srcStride) * size_t(c.rows));
        for (size_t i = 0; i < src.size(); ++i) src[i] = uint8_t(i * 7 + 3);
        Bytes plain(c.offset + size_t(dstStride) * size_t(c.rows), 0xEE), streamed = plain;
        for (int y = 0; y < c.rows; ++y)
            std::memcpy(plain.data() + c.offset + size_t(y) * dstStride, src.data() + size_t(y) * srcStride,
                        c.rowBytes);
        CopyRowsToSurface(streamed.data() + c.offset, dstStride, src.data(), srcStride, c.rowBytes, c.rows);
        EXPECT_EQ(streamed, plain) << c.offset << " " << c.rowBytes;
    }
}

// A picture one column narrower than where it is shown lands as the
// nearest-neighbour resize puts it (its last column twice), at widths where
// the resize's steps round either way, and nothing past the rows changes.
TEST(CopyRowsToSurface, OneColumnWiderGivesTheResizedPicture) {
    struct Case {
        int pixels, rows;
        size_t offset;
    } cases[] = {{298, 3, 0}, {298, 2, 4}, {256, 2, 0}, {64, 3, 12}, {17, 2, 8}, {1, 2, 0}, {362, 2, 20}};
    for (const Case& c : cases) {
        const int srcStride = c.pixels * 4 + 12, dstStride = (c.pixels + 1) * 4 + 40;
        Bytes src(size_t(srcStride) * size_t(c.rows));
        for (size_t i = 0; i < src.size(); ++i) src[i] = uint8_t(i * 13 + 5);
        Bytes resized(c.offset + size_t(dstStride) * size_t(c.rows), 0xEE), copied = resized;
        ASSERT_EQ(ResizePicture(resized.data() + c.offset, c.pixels + 1, c.rows, 4, dstStride, src.data(),
                                c.pixels, c.rows, 4, srcStride),
                  1);
        CopyRowsWidenedToSurface(copied.data() + c.offset, dstStride, src.data(), srcStride, c.pixels,
                                 c.rows);
        EXPECT_EQ(copied, resized) << c.pixels << " at " << c.offset;
    }
}

}  // namespace
}  // namespace pellion
