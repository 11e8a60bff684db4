#include "core/BMP_WriteFile24.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "tests/support/TempAppPath.h"

namespace {

std::vector<uint8_t> ReadBytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

uint32_t U32(const std::vector<uint8_t>& d, size_t at) {
    return uint32_t(d[at]) | uint32_t(d[at + 1]) << 8 | uint32_t(d[at + 2]) << 16 | uint32_t(d[at + 3]) << 24;
}

TEST(BMPWriteFile24, RowsArePaddedSoEveryWidthGivesAValidTopDownFile) {
    testsupport::TempDir dir;
    const struct {
        int width, height;
        uint32_t stride;
    } cases[] = {{2, 2, 8}, {4, 1, 12}, {1, 3, 4}, {3, 2, 12}};
    for (const auto& c : cases) {
        std::vector<uint8_t> pixels(size_t(c.width) * c.height * 3);
        for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(i + 1);
        const auto path = dir.path() / ("p" + std::to_string(c.width) + ".bmp");
        ASSERT_EQ(BMP_WriteFile24(c.width, c.height, path, pixels.data()), 0);
        const auto d = ReadBytes(path);
        const uint32_t image = c.stride * uint32_t(c.height);
        ASSERT_EQ(d.size(), 54 + image) << c.width;
        EXPECT_EQ(d[0], 'B');
        EXPECT_EQ(d[1], 'M');
        EXPECT_EQ(U32(d, 2), 54 + image);
        EXPECT_EQ(U32(d, 10), 54u);
        EXPECT_EQ(U32(d, 14), 40u);
        EXPECT_EQ(int32_t(U32(d, 18)), c.width);
        EXPECT_EQ(int32_t(U32(d, 22)), -c.height);
        EXPECT_EQ(d[26] | d[27] << 8, 1);
        EXPECT_EQ(d[28] | d[29] << 8, 24);
        EXPECT_EQ(U32(d, 30), 0u);
        EXPECT_EQ(U32(d, 34), image);
        for (int y = 0; y < c.height; ++y) {
            const size_t row = 54 + size_t(y) * c.stride;
            for (int b = 0; b < c.width * 3; ++b) EXPECT_EQ(d[row + b], pixels[size_t(y) * c.width * 3 + b]);
            for (uint32_t b = uint32_t(c.width) * 3; b < c.stride; ++b) EXPECT_EQ(d[row + b], 0);
        }
    }
}

TEST(BMPWriteFile24, AFileThatCannotBeCreatedIsReported) {
    testsupport::TempDir dir;
    const auto path = dir.path() / "missing" / "x.bmp";
    uint8_t px[3] = {1, 2, 3};
    testing::internal::CaptureStdout();
    EXPECT_EQ(BMP_WriteFile24(1, 1, path, px), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[ITL] create file failed " + path.string() + "\n");
    EXPECT_EQ(BMP_WriteFile24(0, 1, dir.path() / "y.bmp", px), -1);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "y.bmp"));
}

}  // namespace
