/*
 * Feeds synthetic luma pictures, one every 200 ms of simulated time, into the tamper, object-loss
 * and trip-wire detectors and compares the events with exact expected times. The picture builders
 * draw a scene for a given time, AnRun plays a scene into a detector and collects what fires, and
 * a small factory per detector switches on just that one. No real clock is involved, so an
 * expected time is the first changed picture plus the hold time. A detector learns its reference
 * from the first pictures it gets and keeps it between runs, so cases use a fresh detector and a
 * reset test continues with the same one. The last tests cover the checking of a setup and the
 * memory the detectors use.
 */
#include "streaming/AnalyticsDetectors.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using dravik::AnalyticsDetectors;
using dravik::AnalyticsEvent;
using dravik::AnalyticsSetup;

// Analysis pictures of 176 × 144 from a 352 × 288 source; regions and lines
// are given on the source's size, so they are halved on the way.
constexpr int kAnW = 176, kAnH = 144;
using AnPicture = std::vector<uint8_t>;

// A scene of 8 × 8 blocks of six luma levels 40..200 (mean about 120); the
// view shows the scene's columns from `offset`.
uint8_t AnBlockLevel(int bx, int by) {
    // The level comes from a hash of the block's position alone, so the same scene block looks the
    // same at any offset and in every run. The arithmetic is unsigned so that the multiplications
    // wrap in a defined way.
    uint32_t h = uint32_t(bx) * 73856093u ^ uint32_t(by) * 19349663u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return uint8_t(40 + 32 * int(h % 6));
}

// With `add` between -40 and 40 the levels run from 0..160 to 80..240, so the clamp never flattens
// the pattern and a light change keeps its detail. An offset slides the view along the scene; one
// that is not a multiple of 8 also moves the block edges.
AnPicture AnTexture(int offset = 0, int add = 0) {
    AnPicture p(size_t(kAnW) * kAnH);
    for (int y = 0; y < kAnH; ++y)
        for (int x = 0; x < kAnW; ++x)
            p[size_t(y) * kAnW + x] =
                uint8_t(std::clamp(AnBlockLevel((x + offset) / 8, y / 8) + add, 0, 255));
    return p;
}

AnPicture AnFlat(int v) {
    return AnPicture(size_t(kAnW) * kAnH, uint8_t(v));
}

// Coordinates are clamped at the border, so every pixel averages (2r + 1)² samples and the edges
// do not darken. At r = 4 that is 81 samples over 9 × 9 pixels, wider than one 8 × 8 block, which
// smears the block edges while the mean light stays about the same.
AnPicture AnBoxBlur(const AnPicture& in, int r) {
    AnPicture out(in.size());
    for (int y = 0; y < kAnH; ++y)
        for (int x = 0; x < kAnW; ++x) {
            int s = 0, n = 0;
            for (int dy = -r; dy <= r; ++dy)
                for (int dx = -r; dx <= r; ++dx) {
                    const int yy = std::clamp(y + dy, 0, kAnH - 1), xx = std::clamp(x + dx, 0, kAnW - 1);
                    s += in[size_t(yy) * kAnW + xx];
                    ++n;
                }
            out[size_t(y) * kAnW + x] = uint8_t(s / n);
        }
    return out;
}

// The loops are cut to the picture, so a square may lie partly or wholly outside it; only the
// visible part is drawn.
void AnSquare(AnPicture& p, int x0, int y0, int side, int v) {
    for (int y = std::max(0, y0); y < std::min(kAnH, y0 + side); ++y)
        for (int x = std::max(0, x0); x < std::min(kAnW, x0 + side); ++x)
            p[size_t(y) * kAnW + x] = uint8_t(v);
}

// The defaulted comparison lets a test compare a whole run, times included, with one expected
// vector.
struct AnFired {
    int64_t ms;
    int mode;
    int item;
    bool operator==(const AnFired&) const = default;
};

// Pictures every 200 ms from `fromMs` to `endMs`; `scene` draws the picture of a time.
std::vector<AnFired> AnRun(AnalyticsDetectors& d, int64_t fromMs, int64_t endMs,
                           const std::function<AnPicture(int64_t)>& scene) {
    // Both ends are included: a run to 15000 feeds that picture, so a following run on the same
    // detector starts at 15200 to keep the 200 ms rhythm.
    std::vector<AnFired> out;
    for (int64_t ms = fromMs; ms <= endMs; ms += 200) {
        const AnPicture p = scene(ms);
        std::vector<AnalyticsEvent> events;
        // The source size is passed as twice the picture's, which is what makes regions and lines
        // given on 352 × 288 land at half their coordinates. The picture lives until the end of
        // this pass, after Feed has returned.
        d.Feed({p.data(), kAnW, kAnW, kAnH, 2 * kAnW, 2 * kAnH}, ms, events);
        for (const auto& e : events) out.push_back({ms, e.mode, e.item});
    }
    return out;
}

std::string AnDescribe(const std::vector<AnFired>& f) {
    std::string s;
    for (const auto& e : f)
        s += "(" + std::to_string(e.ms) + " ms, mode " + std::to_string(e.mode) + ", item " +
             std::to_string(e.item) + ") ";
    return s;
}

// ---------------------------------------------------------------- tamper

AnalyticsDetectors AnTamper(int sensitivity = 50) {
    // Only the tamper detector is on, so any event in these tests is a threat or its recovery.
    AnalyticsDetectors d;
    AnalyticsSetup s;
    s.threat = true;
    s.threatSensitivity = sensitivity;
    d.Configure(s);
    return d;
}

// The first tampered picture is at 10000 and the event at 13000; the first normal one is at 20000
// and the recovery at 25000. Each case has to trip the detector in its own way: 4 lies below the
// dark limit of 16, 250 above the bright limit of 240, the blur takes away detail, and the shift
// of 176 * 6 / 10 = 105 columns keeps light and detail but changes the view.
TEST(AnalyticsThreat, EachTamperStartsAfterThreeSecondsAndRecoversAfterFive) {
    const AnPicture normal = AnTexture();
    const struct {
        std::string name;
        AnPicture tampered;
    } cases[] = {
        {"covered (black)", AnFlat(4)},
        {"defocused (box blur)", AnBoxBlur(normal, 4)},
        {"blinded (whiteout)", AnFlat(250)},
        {"turned away (60 % shift)", AnTexture(kAnW * 6 / 10)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AnalyticsDetectors d = AnTamper();
        // Tampered from 10 s to 20 s.
        const auto fired =
            AnRun(d, 0, 40000, [&](int64_t ms) { return ms >= 10000 && ms < 20000 ? c.tampered : normal; });
        // Item -1 goes with tamper events, which concern the whole picture and not a region or
        // line.
        EXPECT_EQ(fired, (std::vector<AnFired>{{13000, dravik::kModeThreat, -1},
                                               {25000, dravik::kModeThreatReset, -1}}))
            << AnDescribe(fired);
    }
}

// Near misses for the same detector. The slow change adds -40 at 0 s, 0 at 30 s and 40 at 60 s,
// one level every 750 ms, so the reference has to follow it. The brief cover is seen in the
// pictures from 10000 to 12600 and is gone at 12800, before the 3 s are up. The switched light
// lifts every level by 30 at once but leaves the pattern intact.
TEST(AnalyticsThreat, SlowLightBriefCoversAndSwitchedLightsFireNothing) {
    const struct {
        std::string name;
        std::function<AnPicture(int64_t)> scene;
    } cases[] = {
        // Darker by 40, then brighter by 40, over a minute.
        {"slow light change", [](int64_t ms) { return AnTexture(0, int(-40 + ms * 80 / 60000)); }},
        {"covered for 2.8 s", [](int64_t ms) { return ms >= 10000 && ms < 12800 ? AnFlat(4) : AnTexture(); }},
        {"a light switched on", [](int64_t ms) { return AnTexture(0, ms >= 10000 ? 30 : 0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AnalyticsDetectors d = AnTamper();
        const auto fired = AnRun(d, 0, 60000, c.scene);
        EXPECT_TRUE(fired.empty()) << AnDescribe(fired);
    }
}

TEST(AnalyticsThreat, HigherSensitivityTightensEveryThreshold) {
    // Tightening means a different direction per limit: the dark and detail limits rise with
    // sensitivity, the bright and changed limits fall. The exact values are pinned at 50 only, the
    // setting the other tamper tests run at.
    const auto t30 = dravik::TamperThresholdsFor(30), t50 = dravik::TamperThresholdsFor(50),
               t80 = dravik::TamperThresholdsFor(80);
    EXPECT_LT(t30.darkBelow, t50.darkBelow);
    EXPECT_LT(t50.darkBelow, t80.darkBelow);
    EXPECT_GT(t30.brightAbove, t50.brightAbove);
    EXPECT_GT(t50.brightAbove, t80.brightAbove);
    EXPECT_LT(t30.detailPercent, t50.detailPercent);
    EXPECT_LT(t50.detailPercent, t80.detailPercent);
    EXPECT_GT(t30.changedPercent, t50.changedPercent);
    EXPECT_GT(t50.changedPercent, t80.changedPercent);
    EXPECT_EQ(t50.darkBelow, 16);
    EXPECT_EQ(t50.brightAbove, 240);
    EXPECT_EQ(t50.detailPercent, 35);
    EXPECT_EQ(t50.changedPercent, 70);

    // A part of the view replaced by its negative (same light, same detail):
    // the larger the part, the less sensitive a setting that still sees it.
    auto partlyReplaced = [](int columns) {
        // The negative 240 - v swaps 40 with 200, 72 with 168 and 104 with 136, so the part keeps
        // the same set of levels and the same contrast between blocks. That leaves the changed
        // share as the thing that can fire. The column counts used are multiples of 8, so the seam
        // falls on a block edge.
        AnPicture p = AnTexture();
        for (int y = 0; y < kAnH; ++y)
            for (int x = 0; x < columns; ++x)
                p[size_t(y) * kAnW + x] = uint8_t(240 - p[size_t(y) * kAnW + x]);
        return p;
    };
    // The shares are 50, 64, 77 and 91 % of the width. At sensitivity 50 the limit is 70 %, so 112
    // columns stay quiet and 136 fire; 80 already sees 112 columns, and 30 needs 160.
    const struct {
        int columns;  // of 176
        bool at30, at50, at80;
    } cases[] = {{88, false, false, false},
                 {112, false, false, true},
                 {136, false, true, true},
                 {160, true, true, true}};
    for (const auto& c : cases) {
        const AnPicture tampered = partlyReplaced(c.columns);
        const bool expected[] = {c.at30, c.at50, c.at80};
        const int sensitivities[] = {30, 50, 80};
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(std::to_string(c.columns) + " columns at sensitivity " +
                         std::to_string(sensitivities[i]));
            AnalyticsDetectors d = AnTamper(sensitivities[i]);
            const auto fired =
                AnRun(d, 0, 20000, [&](int64_t ms) { return ms >= 10000 ? tampered : AnTexture(); });
            // The view stays replaced until the end, so no recovery is due and it is enough to ask
            // whether anything fired.
            EXPECT_EQ(!fired.empty(), expected[i]) << AnDescribe(fired);
        }
    }
}

TEST(AnalyticsThreat, AResetLearnsTheViewAndReArmsWithoutAnEvent) {
    AnalyticsDetectors d = AnTamper();
    const AnPicture normal = AnTexture(), turned = AnTexture(kAnW * 6 / 10);
    // Ends while the view is still turned: the threat fired at 13000 and remains latched, which is
    // the state the reset has to clear.
    auto fired = AnRun(d, 0, 15000, [&](int64_t ms) { return ms >= 10000 ? turned : normal; });
    ASSERT_EQ(fired.size(), 1u) << AnDescribe(fired);
    EXPECT_TRUE(d.ThreatLatched());
    d.Reset(dravik::kResetThreat, -1);
    // The turned view is the reference now: nothing, then covering it starts a new episode.
    fired = AnRun(d, 15200, 40000, [&](int64_t ms) { return ms >= 30000 ? AnFlat(4) : turned; });
    // The exact comparison also proves that the reset brings no recovery event, and that the
    // turned view, a tamper before, is now accepted for almost 15 s.
    EXPECT_EQ(fired, (std::vector<AnFired>{{33000, dravik::kModeThreat, -1}})) << AnDescribe(fired);
}

// ---------------------------------------------------------------- object loss

// A grey scene with a 32 × 32 bright square at (60, 50) of the analysis
// picture, inside the region (50, 40)-(102, 92).
AnPicture AnWithSquare(bool present, int add = 0) {
    // With `add` at 60 the background goes from 80 to 140 but the square only from 200 to 230, so
    // a light change also shrinks the contrast from 120 to 90, as near saturation, and does not
    // just shift all levels alike.
    AnPicture p = AnFlat(80 + add);
    if (present) AnSquare(p, 60, 50, 32, 200 + add / 2);
    return p;
}

AnalyticsDetectors AnObjectLoss() {
    AnalyticsDetectors d;
    AnalyticsSetup s;
    s.objectLoss = true;
    s.objectLossSensitivity = 50;
    // On the 352 × 288 source, corners given the other way round.
    s.regions.push_back({2 * kAnW, 2 * kAnH, 204, 184, 100, 80});
    // CheckedSetup puts the corners in order, giving (100, 80)-(204, 184) on the source and (50,
    // 40)-(102, 92) on the analysis picture. The null argument means that no traces are collected.
    d.Configure(dravik::CheckedSetup(s, nullptr));
    return d;
}

// Loss needs 10 s of absence and recovery 5 s of presence: gone at 15000 gives 25000, back at
// 30000 gives 35000. In the 9.8 s case the square is back in the picture of 24800, one picture
// before the event would be due. All changes start at 15 s, after the reference has been taken; an
// earlier one would become part of it.
TEST(AnalyticsObjectLoss, AnObjectGoneTenSecondsLatchesAndItsReturnForFiveEndsIt) {
    // The reference is taken at 12 s (2 s learning the scene, then 10 s still).
    const struct {
        std::string name;
        std::function<AnPicture(int64_t)> scene;
        std::vector<AnFired> expected;
    } cases[] = {
        {"taken at 15 s, back at 30 s",
         [](int64_t ms) { return AnWithSquare(ms < 15000 || ms >= 30000); },
         {{25000, dravik::kModeObjectLoss, 0}, {35000, dravik::kModeObjectLossReset, 0}}},
        {"taken for 9.8 s", [](int64_t ms) { return AnWithSquare(ms < 15000 || ms >= 24800); }, {}},
        {"a light switched on over the whole picture",
         [](int64_t ms) { return AnWithSquare(true, ms >= 15000 ? 60 : 0); },
         {}},
        {"a dark square passing over the region in 5 s",
         [](int64_t ms) {
             // The left edge moves from column 20 to 135 at about 5 pixels a picture, so the dark
             // square covers part of the region for only some three seconds.
             AnPicture p = AnWithSquare(true);
             if (ms >= 15000 && ms < 20000) AnSquare(p, 20 + int(ms - 15000) * 120 / 5000, 56, 24, 10);
             return p;
         },
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AnalyticsDetectors d = AnObjectLoss();
        const auto fired = AnRun(d, 0, 60000, c.scene);
        EXPECT_EQ(fired, c.expected) << AnDescribe(fired);
    }
}

TEST(AnalyticsObjectLoss, AResetTakesTheEmptyRegionAsItsReference) {
    AnalyticsDetectors d = AnObjectLoss();
    // The run stops a second after the loss is reported and without the square coming back, so the
    // region is still latched when it is reset.
    auto fired = AnRun(d, 0, 26000, [](int64_t ms) { return AnWithSquare(ms < 15000); });
    ASSERT_EQ(fired, (std::vector<AnFired>{{25000, dravik::kModeObjectLoss, 0}})) << AnDescribe(fired);
    EXPECT_TRUE(d.RegionLatched(0));
    d.Reset(dravik::kResetObjectLoss, 0);
    // Empty from now on: nothing, not even a recovery. A square put there
    // at 40 s is the change now.
    fired = AnRun(d, 26200, 60000, [](int64_t ms) { return AnWithSquare(ms >= 40000); });
    // The same loss mode is reported for something that appears, since the detector compares with
    // its reference and the reference is now the empty region. The region stays empty for 13.8 s
    // first, longer than the 12 s the first reference takes.
    EXPECT_EQ(fired, (std::vector<AnFired>{{50000, dravik::kModeObjectLoss, 0}})) << AnDescribe(fired);
}

// ---------------------------------------------------------------- trip-wire

AnalyticsDetectors AnTripwire(std::vector<dravik::DetectionLine> lines) {
    AnalyticsDetectors d;
    AnalyticsSetup s;
    s.tripwire = true;
    // An event's item is the index in this list, so the order in which a test passes its lines
    // matters.
    s.lines = std::move(lines);
    d.Configure(dravik::CheckedSetup(s, nullptr));
    return d;
}

// A grey scene with a 24 × 24 square centred at (x, y).
AnPicture AnSquareAt(int x, int y) {
    // The square covers columns x - 12 to x + 11, and rows likewise, so its right edge meets a
    // line at x 88 when the centre is at 76.
    AnPicture p = AnFlat(90);
    AnSquare(p, x - 12, y - 12, 24, 210);
    return p;
}

// The square's centre moving from (x0, y0) to (x1, y1) from 3 s, 6 pixels
// a picture, then staying.
std::function<AnPicture(int64_t)> AnMoving(int x0, int y0, int x1, int y1) {
    // Captures by value because the returned function outlives these parameters. The longer leg
    // sets the number of steps and must be at least 6 pixels, since `steps` is the divisor below.
    // From 30 to 150 there are 20 steps: at 4000 ms k is 5 and x is 30 + 120 * 5 / 20 = 60, and
    // the end is reached at 7000 ms. Before 3 s the clamp holds k at 0.
    return [=](int64_t ms) {
        const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0)) / 6;
        const int k = std::clamp(int((ms - 3000) / 200), 0, steps);
        return AnSquareAt(x0 + (x1 - x0) * k / steps, y0 + (y1 - y0) * k / steps);
    };
}

TEST(AnalyticsTripwire, ACrossingFiresByTheLineDirectionCode) {
    // Lines on the 352 × 288 source: vertical at x 88, horizontal at y 72 of the analysis picture.
    const dravik::DetectionLine vertical{2 * kAnW, 2 * kAnH, 176, 20, 176, 268, 0};
    const dravik::DetectionLine horizontal{2 * kAnW, 2 * kAnH, 20, 144, 332, 144, 0};
    // Codes 0 and 3 both report either direction, code 1 only movement to the right or upwards,
    // and code 2 only movement to the left or downwards.
    const struct {
        std::string name;
        dravik::DetectionLine line;
        int x0, y0, x1, y1;
        bool fires[4];  // for codes 0..3
    } ways[] = {
        // Into the right side of a vertical line, the upper side of a horizontal one: code 1.
        {"left to right over a vertical line", vertical, 30, 72, 150, 72, {true, true, false, true}},
        {"right to left over a vertical line", vertical, 150, 72, 30, 72, {true, false, true, true}},
        {"upwards over a horizontal line", horizontal, 88, 126, 88, 18, {true, true, false, true}},
        {"downwards over a horizontal line", horizontal, 88, 18, 88, 126, {true, false, true, true}},
    };
    for (const auto& w : ways)
        for (int code = 0; code < 4; ++code) {
            SCOPED_TRACE(w.name + ", code " + std::to_string(code));
            dravik::DetectionLine line = w.line;
            line.direction = code;
            AnalyticsDetectors d = AnTripwire({line});
            const auto fired = AnRun(d, 0, 12000, AnMoving(w.x0, w.y0, w.x1, w.y1));
            // The square is 24 wide and needs several pictures to pass the line, yet the crossing
            // must count once. The run goes on to 12 s, well after the square has stopped, so a
            // late duplicate would show.
            EXPECT_EQ(fired.size(), w.fires[code] ? 1u : 0u) << AnDescribe(fired);
            for (const auto& f : fired) EXPECT_EQ(f.mode, dravik::kModeTripwire);
        }
}

TEST(AnalyticsTripwire, OneEventPerLineInTwoSecondsAndNoneForATouch) {
    // On the analysis picture this line runs from (10, 20) to (30, 20), while the square stays in
    // rows 60 to 83. It comes first in the list so that a correct event has to name item 1.
    const dravik::DetectionLine other{2 * kAnW, 2 * kAnH, 20, 40, 60, 40, 0};  // away from the path
    const dravik::DetectionLine vertical{2 * kAnW, 2 * kAnH, 176, 20, 176, 268, 0};
    // The square's centre goes from x 40 over the line (x 88) to x 112 by
    // 4.2 s, 12 pixels a picture, and comes back from `backAtMs`.
    auto backAndForth = [](int64_t backAtMs) {
        return [backAtMs](int64_t ms) {
            // The way back is tested first because its times also satisfy the condition for the
            // way out. The centre is on the line at 3800 ms; with a turn at 4400 it is there again
            // at 4800, within 2 s, and with a turn at 6600 at 7000, 3.2 s after the first time.
            int x = 40;
            if (ms >= backAtMs)
                x = std::max(112 - int((ms - backAtMs) / 200) * 12, 40);
            else if (ms >= 3000)
                x = std::min(40 + int((ms - 3000) / 200) * 12, 112);
            return AnSquareAt(x, 72);
        };
    };
    const struct {
        std::string name;
        std::function<AnPicture(int64_t)> scene;
        size_t events;
    } cases[] = {
        {"over and back within 2 s", backAndForth(4400), 1},
        {"over and back 3 s later", backAndForth(6600), 2},
        // Its right edge reaches the line and it turns back.
        {"touching the line", [](int64_t ms) { return AnSquareAt(ms >= 3000 && ms < 6000 ? 76 : 42, 72); },
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AnalyticsDetectors d = AnTripwire({other, vertical});
        const auto fired = AnRun(d, 0, 12000, c.scene);
        EXPECT_EQ(fired.size(), c.events) << AnDescribe(fired);
        for (const auto& f : fired) {
            EXPECT_EQ(f.item, 1) << "the line crossed";
            // At 3600 ms the centre is at 76 and the right edge has only just reached the line, so
            // an earlier event could not come from the crossing.
            EXPECT_GE(f.ms, 3600);
        }
    }
}

// ---------------------------------------------------------------- the setup

TEST(AnalyticsSetup, BadRegionsAndLinesAreLeftOutOneTraceEach) {
    // The limits of three regions and eight lines count kept items, not list positions: the sixth
    // region is kept although three bad ones precede it. A region or line may reach the source's
    // full width and height.
    AnalyticsSetup s;
    s.objectLoss = s.tripwire = true;
    s.regions = {
        {352, 288, 10, 10, 50, 50},    // kept
        {0, 288, 10, 10, 50, 50},      // width 0
        {352, 288, 300, 10, 400, 50},  // outside
        {352, 288, 10, 10, 10, 50},    // zero size
        {352, 288, 60, 60, 20, 20},    // kept, corners swapped
        {352, 288, 0, 0, 352, 288},    // kept
        {352, 288, 1, 1, 2, 2},        // a fourth
    };
    s.lines = {
        {352, 288, 0, 0, 352, 288, 3},  // kept
        {352, 0, 0, 0, 10, 10, 0},      // height 0
        {352, 288, 5, 5, 5, 5, 1},      // zero length
        {352, 288, 5, 5, 500, 5, 1},    // outside
        {352, 288, 5, 5, 50, 5, 4},     // direction code 4
        {352, 288, 5, 5, 50, 5, -1},    // direction code -1
    };
    // Together with the line kept above, the first seven fill the eight places; the last, at x 7,
    // is dropped.
    for (int i = 0; i < 8; ++i) s.lines.push_back({352, 288, i, 0, i, 100, 1});  // the ninth is one too many
    std::vector<std::string> traces;
    const AnalyticsSetup out = dravik::CheckedSetup(s, [&](const std::string& l) { traces.push_back(l); });
    EXPECT_EQ(out.regions.size(), 3u);
    // Kept items stay in order, so index 1 is the region given as (60, 60)-(20, 20), now with its
    // corners sorted.
    EXPECT_EQ(out.regions[1].left, 20);
    EXPECT_EQ(out.regions[1].bottom, 60);
    EXPECT_EQ(out.lines.size(), 8u);
    // Four regions: no width, outside, zero size and one too many. Six lines: no height, zero
    // length, outside, two bad codes and one too many.
    EXPECT_EQ(traces.size(), 4u + 6u) << "one line per item left out";
}

// Worst case for memory, with every detector on and the lists full. The 15 s of pictures go past
// the 12 s an object-loss reference takes, so the sizes are read after it has been stored.
TEST(AnalyticsSetup, AllDetectorsOnTheLargestPictureStayWithinTheChannelBound) {
    AnalyticsSetup s;
    s.threat = s.objectLoss = s.tripwire = true;
    for (int i = 0; i < 3; ++i) s.regions.push_back({704, 576, 0, 0, 704, 576});
    for (int i = 0; i < 8; ++i) s.lines.push_back({704, 576, 10 * i, 0, 10 * i, 576, 0});
    AnalyticsDetectors d;
    d.Configure(dravik::CheckedSetup(s, nullptr));
    dravik::MotionDetector motion;
    const AnPicture pic(352 * 352, 90);
    std::vector<AnalyticsEvent> events;
    for (int64_t ms = 0; ms < 15000; ms += 200) {
        motion.Feed({pic.data(), 352, 352, 352, 704, 704}, ms, 0, true);
        d.Feed({pic.data(), 352, 352, 352, 704, 704}, ms, events);
    }
    EXPECT_TRUE(events.empty());
    // The two pictures of 352 × 352 count 247808 bytes, which leaves about 800 kB of the 1 MiB for
    // the state of both detectors.
    EXPECT_LT(d.StateBytes() + motion.StateBytes() + 2 * pic.size(), size_t(1) << 20);
}

}  // namespace
