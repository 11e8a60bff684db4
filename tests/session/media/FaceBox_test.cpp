// Face boxes moved on to a frame's time.
#include "session/media/FaceBox.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* what;
    FaceBoxTrack track;
    uint32_t seconds, milliseconds;
    int result;
    int32_t left, top, right, bottom;
};

TEST(FaceBox, ExtrapolatesToTheFrameTime) {
    const Case cases[] = {
        // Centre 10.5 px: half-way goes to the larger pixel.
        {"at the update", {100, 200, 5, 10 * 1024 + 512, 20 * 1024, 0, 0}, 100, 200, 0, 6, 15, 16, 25},
        // 300 ms later at +2 px/s on x, -1 px/s on y (1/1024 px per ms).
        {"moving", {100, 900, 4, 50 * 1024, 50 * 1024, 2048, -1024}, 101, 200, 0, 646, -254, 654, -246},
        // A negative position rounds down, not towards 0.
        {"left of the picture", {7, 0, 1, -3 * 1024 - 600, 0, 0, 0}, 7, 0, 0, -5, -1, -3, 1},
        {"frame older than the face", {100, 500, 5, 0, 0, 0, 0}, 100, 499, -1, 0, 0, 0, 0},
        {"a second earlier", {100, 0, 5, 0, 0, 0, 0}, 99, 999, -1, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        int32_t l = 0, t = 0, r = 0, b = 0;
        EXPECT_EQ(FaceBox_Extrapolate(&c.track, c.seconds, c.milliseconds, &l, &t, &r, &b), c.result)
            << c.what;
        if (c.result != 0) continue;
        EXPECT_EQ(l, c.left) << c.what;
        EXPECT_EQ(t, c.top) << c.what;
        EXPECT_EQ(r, c.right) << c.what;
        EXPECT_EQ(b, c.bottom) << c.what;
    }
}

TEST(FaceBox, MissingArgumentsAndHugeValuesAreSafe) {
    FaceBoxTrack track{1, 0, 2, 0, 0, 0, 0};
    int32_t v = 0;
    EXPECT_EQ(FaceBox_Extrapolate(nullptr, 1, 0, &v, &v, &v, &v), -1);
    EXPECT_EQ(FaceBox_Extrapolate(&track, 1, 0, &v, nullptr, &v, &v), -1);
    // Velocities and ages that overflow 32 bits wrap instead of being
    // undefined (the sanitizer build checks this).
    FaceBoxTrack wild{0, 0, INT32_MAX, INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN};
    int32_t l, t, r, b;
    EXPECT_EQ(FaceBox_Extrapolate(&wild, 2'000'000, 999, &l, &t, &r, &b), 0);
}

}  // namespace
