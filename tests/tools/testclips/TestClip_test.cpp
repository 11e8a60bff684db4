/*
 * Holds the clip format to account from two sides. One test runs once for each listed clip,
 * reading the file, checking its header and frame table, and decoding it with a reference decoder.
 * The other needs no files for its round trip: it builds a tiny clip in memory, serialises and
 * parses it, then damages the bytes to see the parser refuse them.
 */
#include "tools/testclips/TestClip.h"

#include <gtest/gtest.h>

#include <cctype>

#include "tools/testclips/ClipReference.h"

namespace {

struct ClipCase {
    const char* file;
    testclips::Codec codec;
    int width, height;
};

// GoogleTest finds this by argument-dependent lookup, so a failure names the clip file instead of
// dumping the struct's bytes.
void PrintTo(const ClipCase& c, std::ostream* os) {
    *os << c.file;
}

class CommittedClip : public ::testing::TestWithParam<ClipCase> {};

// Every committed clip reads, has its key frames where the header says, and
// decodes with the plain libavcodec into one picture per frame.
TEST_P(CommittedClip, ReadsAndDecodes) {
    const ClipCase c = GetParam();
    std::string why;
    auto clip = testclips::ReadClip(testclips::ClipPath(c.file), &why);
    ASSERT_TRUE(clip) << why;
    EXPECT_EQ(clip->codec, c.codec);
    EXPECT_EQ(clip->width, c.width);
    EXPECT_EQ(clip->height, c.height);
    // An assertion, since the loop takes a remainder by this value and zero would crash the test
    // program.
    ASSERT_GT(clip->keyInterval, 0);
    for (std::size_t i = 0; i < clip->frames.size(); ++i) {
        EXPECT_EQ(clip->frames[i].key, i % clip->keyInterval == 0) << i;
        // Integer division rounds down: at 15 frames a second frame 1 would be due at 66 ms.
        EXPECT_EQ(clip->frames[i].timeMs, i * 1000 / clip->fps) << i;
        EXPECT_EQ(clip->frames[i].codec, c.codec);
    }
    const auto pictures = testclips::DecodeReference(*clip, &why);
    ASSERT_EQ(pictures.size(), clip->frames.size()) << why;
    EXPECT_EQ(pictures[0].width, c.width);
    // Three bytes a pixel with no row padding: 176 x 144 gives 76032 bytes.
    EXPECT_EQ(pictures[0].bgr.size(), std::size_t(c.width) * c.height * 3);
    // Neighbouring pictures differ (the pattern moves), so a test can tell them apart.
    EXPECT_GT(testclips::MeanAbsDiff(pictures[0].bgr.data(), pictures[1].bgr.data(), pictures[0].bgr.size()),
              1.0);
}

INSTANTIATE_TEST_SUITE_P(
    Clips, CommittedClip,
    ::testing::Values(ClipCase{testclips::kClipH264, testclips::Codec::H264, 176, 144},
                      ClipCase{testclips::kClipH264Large, testclips::Codec::H264, 320, 240},
                      ClipCase{testclips::kClipMpeg4, testclips::Codec::Mpeg4, 176, 144},
                      ClipCase{testclips::kClipMjpeg, testclips::Codec::Mjpeg, 176, 144}),
    [](const ::testing::TestParamInfo<ClipCase>& info) {
        // Test names may hold only letters, digits and underscores, so the dot of a file name has
        // to go.
        std::string name = info.param.file;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

TEST(TestClip, RoundTripsAndRejectsDamage) {
    testclips::Clip clip;
    clip.codec = testclips::Codec::Mjpeg;
    clip.width = 16;
    clip.height = 8;
    clip.fps = 4;
    clip.keyInterval = 1;
    clip.frames.push_back({0, testclips::Codec::Mjpeg, true, {1, 2, 3}});
    clip.frames.push_back({250, testclips::Codec::Mjpeg, true, {4, 5}});
    const auto bytes = testclips::SerializeClip(clip);
    auto back = testclips::ParseClip(bytes);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->frames.size(), 2u);
    EXPECT_EQ(back->frames[1].timeMs, 250u);
    EXPECT_EQ(back->frames[1].data, (std::vector<uint8_t>{4, 5}));
    // Two frames at 4 a second: the last starts at 250 ms and lasts another 250.
    EXPECT_EQ(back->DurationMs(), 500u);

    // Every truncation fails with a reason; so do a wrong magic and trailing bytes.
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        // Fresh in each round, so a reason left by a shorter cut cannot satisfy the check.
        std::string why;
        EXPECT_FALSE(testclips::ParseClip(std::span(bytes.data(), n), &why)) << n;
        EXPECT_FALSE(why.empty());
    }
    auto bad = bytes;
    bad[0] = 'X';
    EXPECT_FALSE(testclips::ParseClip(bad));
    bad = bytes;
    bad.push_back(0);
    EXPECT_FALSE(testclips::ParseClip(bad));
    bad = bytes;
    bad[24 + 4] = 9;  // unknown codec of the first frame
    EXPECT_FALSE(testclips::ParseClip(bad));
    EXPECT_FALSE(testclips::ReadClip("/nonexistent/x.clip"));
}

}  // namespace
