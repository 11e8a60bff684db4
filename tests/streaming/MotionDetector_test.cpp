#include "streaming/MotionDetector.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using dravik::MotionDetector;
using dravik::MotionEvent;
using dravik::MotionMask;

// A 176 × 144 source analysed at its own size: a grid of 11 × 9 cells of 16 pixels.
constexpr int kMdW = 176, kMdH = 144;

// A grey picture with a bright square of side 48 whose left edge is at `x`
// (none when x < 0); a sparse square lights every fourth column only.
std::vector<uint8_t> MdScene(int x, int y = 32, bool sparse = false) {
    std::vector<uint8_t> p(size_t(kMdW) * kMdH, uint8_t(60));
    if (x >= 0)
        for (int r = y; r < y + 48 && r < kMdH; ++r)
            for (int c = x; c < x + 48 && c < kMdW; ++c)
                if (!sparse || c % 4 == 0) p[size_t(r) * kMdW + c] = 220;
    return p;
}

struct MdCase {
    std::string name;
    bool maskLeft = true;  // the mask covers columns 0..5 (else 6..10)
    int sensitivity = 80;
    int armAtMs = 0;      // StartMotionDetect at this picture time
    int motionMs = 2000;  // the square moves from `fromMs` for this long
    int lowContrast = 0;  // the square's luma differs from the background by this little instead
    bool sparse = false;  // a quarter of each cell's pixels change
    int fromMs = 3000;
    // expected
    std::vector<int> starts;  // start times (s)
    int statistics = 0;
};

// Pictures every 200 ms for 30 s; the clock reads 1000 + picture seconds.
std::vector<MotionEvent> MdRun(const MdCase& c) {
    MotionDetector d;
    dravik::MotionSettings s;
    s.sensitivity = c.sensitivity;
    d.SetSettings(s);
    MotionMask mask;
    for (int r = 0; r < 25; ++r)
        for (int col = c.maskLeft ? 0 : 6; col < (c.maskLeft ? 6 : 11); ++col) mask.Set(r, col, true);
    d.SetMask(mask);
    std::vector<MotionEvent> out;
    for (int ms = 0; ms <= 30000; ms += 200) {
        const bool moving = ms >= c.fromMs && ms < c.fromMs + c.motionMs;
        // The square sweeps left and right within columns 0..5 (x 0..63).
        const int x = moving ? (ms / 200) % 2 * 32 : -1;
        std::vector<uint8_t> pic = MdScene(x, 32, c.sparse);
        if (c.lowContrast && moving)
            for (auto& v : pic) v = v == 220 ? uint8_t(60 + c.lowContrast) : v;
        const dravik::LumaView view{pic.data(), kMdW, kMdW, kMdH, kMdW, kMdH};
        const auto r = d.Feed(view, ms, 1000 + ms / 1000, ms >= c.armAtMs);
        out.insert(out.end(), r.events.begin(), r.events.end());
    }
    return out;
}

TEST(MotionDetector, IntervalsByMaskSensitivityArmingAndDuration) {
    const std::vector<MdCase> cases = {
        {"motion inside the mask", true, 80, 0, 2000, 0, false, 3000, {1003}, 1},
        {"motion outside the mask", false, 80, 0, 2000, 0, false, 3000, {}, 0},
        {"a quarter of the cells changes, sensitive", true, 80, 0, 2000, 0, true, 3000, {1003}, 1},
        {"a quarter of the cells changes, below the sensitivity", true, 0, 0, 2000, 0, true, 3000, {}, 0},
        {"below the pixel threshold", true, 80, 0, 2000, 15, false, 3000, {}, 0},
        {"before the start of detection", true, 80, 10000, 2000, 0, false, 3000, {}, 0},
        // The scene is learnt over the first 2 s: what was only in the first picture leaves no ghost.
        {"a square in the first picture only", true, 80, 0, 200, 0, false, 0, {}, 0},
        // 12 s of motion: the first interval ends at its 10 s, the next starts at once.
        {"twelve seconds of motion", true, 80, 0, 12000, 0, false, 3000, {1003, 1013}, 2},
    };
    for (const MdCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto events = MdRun(c);
        std::vector<int> starts;
        int statistics = 0;
        int lastStart = 0;
        for (const MotionEvent& e : events) {
            if (e.kind == MotionEvent::Start) {
                starts.push_back(e.time);
                lastStart = e.time;
            } else {
                ++statistics;
                EXPECT_EQ(e.startTime, lastStart) << "statistics name their interval's start";
                EXPECT_GT(e.alarmPictures, 0);
                EXPECT_GT(e.peakPercent, 0);
                EXPECT_GE(e.peakTime, e.startTime);
            }
        }
        EXPECT_EQ(starts, c.starts);
        EXPECT_EQ(statistics, c.statistics);
    }
}

TEST(MotionDetector, FiveQuietSecondsEndTheIntervalAndTriggerIdsDiffer) {
    MotionDetector d;
    MotionMask mask;
    for (int r = 0; r < 9; ++r)
        for (int col = 0; col < 11; ++col) mask.Set(r, col, true);
    d.SetMask(mask);
    std::vector<std::pair<int64_t, MotionEvent>> events;
    // Two bursts of motion 8 s apart; the first ends 5 s after its last alarm picture.
    for (int64_t ms = 0; ms <= 22000; ms += 200) {
        const bool moving = (ms >= 3000 && ms < 4000) || (ms >= 12000 && ms < 13000);
        const auto pic = MdScene(moving ? int(ms / 200 % 2) * 64 : -1);
        const auto r = d.Feed({pic.data(), kMdW, kMdW, kMdH, kMdW, kMdH}, ms, int(ms / 1000), true);
        for (const auto& e : r.events) events.emplace_back(ms, e);
    }
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].second.kind, MotionEvent::Start);
    EXPECT_EQ(events[1].second.kind, MotionEvent::Statistics);
    // The last alarm picture came during 3.8 s (or a quiet picture after it); the end 5 s later.
    EXPECT_GE(events[1].first, 8800);
    EXPECT_LE(events[1].first, 9600);
    EXPECT_EQ(events[2].second.kind, MotionEvent::Start);
    EXPECT_NE(events[0].second.triggerId, events[2].second.triggerId);
}

TEST(MotionDetector, ActiveCellsAreTheMovingCellsInTheMask) {
    MotionDetector d;
    dravik::MotionSettings s;
    s.sensitivity = 80;
    d.SetSettings(s);
    MotionMask mask;
    for (int col = 0; col < 11; ++col) mask.Set(2, col, true);  // row 2 only (y 32..47)
    d.SetMask(mask);
    const auto still = MdScene(-1);
    d.Feed({still.data(), kMdW, kMdW, kMdH, kMdW, kMdH}, 0, 0, false);
    const auto moved = MdScene(64, 32);  // covers cells (2..4, 4..6)
    const auto r = d.Feed({moved.data(), kMdW, kMdW, kMdH, kMdW, kMdH}, 200, 0, false);
    EXPECT_EQ(r.grid.columns, 11);
    EXPECT_EQ(r.grid.rows, 9);
    EXPECT_EQ(r.active[2], 0b1110000u);
    EXPECT_EQ(r.active[3], 0u) << "outside the mask";
    EXPECT_TRUE(r.events.empty()) << "not armed";
}

TEST(MotionDetector, ShrinkingKeepsAnalysisPicturesSmall) {
    struct {
        int w, h, factor;
    } cases[] = {{176, 144, 1}, {352, 288, 1}, {704, 576, 2}, {1920, 1080, 6}, {353, 100, 2}};
    for (const auto& c : cases) {
        EXPECT_EQ(dravik::AnalysisShrink(c.w, c.h), c.factor) << c.w << "x" << c.h;
        std::vector<uint8_t> plane(size_t(c.w) * c.h, 0), out;
        for (int y = 0; y < c.h; ++y) plane[size_t(y) * c.w] = 255;  // column 0 bright
        dravik::ShrinkLuma(plane.data(), c.w, c.w, c.h, c.factor, out);
        const int w = c.w / c.factor;
        ASSERT_EQ(out.size(), size_t(w) * size_t(c.h / c.factor));
        EXPECT_LE(w, 352);
        EXPECT_EQ(out[0], uint8_t((255 + c.factor / 2) / c.factor)) << "box average of the first column";
    }
    // The 1 MiB bound of a channel's state, at the largest analysis picture.
    MotionDetector d;
    std::vector<uint8_t> pic(352 * 352, 50);
    d.Feed({pic.data(), 352, 352, 352, 704, 704}, 0, 0, true);
    EXPECT_LT(d.StateBytes() + 2 * pic.size(), size_t(1) << 20);
}

}  // namespace

namespace {

// Shrinking by the larger factors (1080p and bigger pictures) is the
// rounded box average at every level of vector code, on rows with padding
// and widths that leave tails for the scalar code.
TEST(MotionDetector, ShrinkingByLargerFactorsIsTheRoundedBoxAverage) {
    struct {
        int w, h, stride, factor;
    } cases[] = {{1920, 1080, 1984, 6}, {1410, 97, 1410, 3}, {1283, 40, 1300, 4},
                 {999, 55, 1024, 5},    {2000, 70, 2048, 7}, {3840, 66, 3840, 11}};
    uint32_t seed = 777;
    for (const auto& c : cases) {
        std::vector<uint8_t> plane(size_t(c.stride) * size_t(c.h));
        for (auto& v : plane) {
            seed = seed * 1103515245u + 12345u;
            v = uint8_t(seed >> 24);
        }
        const int w = c.w / c.factor, h = c.h / c.factor, area = c.factor * c.factor;
        std::vector<uint8_t> expected(size_t(w) * size_t(h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                int total = 0;
                for (int dy = 0; dy < c.factor; ++dy)
                    for (int dx = 0; dx < c.factor; ++dx)
                        total +=
                            plane[size_t(y * c.factor + dy) * size_t(c.stride) + size_t(x * c.factor + dx)];
                expected[size_t(y) * size_t(w) + size_t(x)] = uint8_t((total + area / 2) / area);
            }
        for (int level = 0; level <= 2; ++level) {
            dravik::SetMotionVectorCode(level);
            std::vector<uint8_t> out;
            dravik::ShrinkLuma(plane.data(), c.stride, c.w, c.h, c.factor, out);
            EXPECT_EQ(out, expected) << c.w << "x" << c.h << " by " << c.factor << " at level "
                                     << dravik::MotionVectorCode();
        }
    }
    dravik::SetMotionVectorCode(2);
}

// Every level of vector code shrinks and detects alike, on sizes that leave
// tails for the scalar code (700 × 500 analysed at 350 × 250).
TEST(MotionDetector, EveryVectorCodeGivesTheSameCellsAndPictures) {
    constexpr int kSw = 700, kSh = 500;
    uint32_t seed = 12345;
    auto noise = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return int(seed >> 24);
    };
    std::vector<std::vector<uint8_t>> sources;
    for (int i = 0; i < 12; ++i) {
        std::vector<uint8_t> p(size_t(kSw) * kSh);
        for (auto& v : p) v = uint8_t(80 + noise() % 24);
        for (int y = 100; y < 260; ++y)
            for (int x = i * 40; x < i * 40 + 120; ++x) p[size_t(y) * kSw + x] = uint8_t(200 + noise() % 40);
        sources.push_back(std::move(p));
    }
    struct Run {
        std::vector<std::vector<uint8_t>> shrunk;
        std::vector<std::array<uint32_t, MotionMask::kRows>> active;
        size_t events = 0;
    };
    auto runAt = [&](int level) {
        dravik::SetMotionVectorCode(level);
        Run r;
        MotionDetector d;
        MotionMask mask;
        for (int row = 0; row < 25; ++row)
            for (int col = 0; col < 32; ++col) mask.Set(row, col, true);
        d.SetMask(mask);
        for (size_t i = 0; i < sources.size(); ++i) {
            std::vector<uint8_t> small;
            dravik::ShrinkLuma(sources[i].data(), kSw, kSw, kSh, 2, small);
            const auto res =
                d.Feed({small.data(), kSw / 2, kSw / 2, kSh / 2, kSw, kSh}, int64_t(i) * 400, 0, true);
            r.shrunk.push_back(small);
            r.active.push_back(res.active);
            r.events += res.events.size();
        }
        return r;
    };
    const Run scalar = runAt(0);
    EXPECT_GT(scalar.events, 0u);
    for (int level = 1; level <= 2; ++level) {
        const Run vector = runAt(level);
        SCOPED_TRACE(dravik::MotionVectorCode());
        EXPECT_EQ(vector.shrunk, scalar.shrunk);
        EXPECT_EQ(vector.active, scalar.active);
        EXPECT_EQ(vector.events, scalar.events);
    }
    dravik::SetMotionVectorCode(2);
}

}  // namespace
