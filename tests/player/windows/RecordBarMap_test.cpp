// The recorded-time bar's arithmetic: segments, grey runs, cursor, times
// and the ranges a zoom asks for.
#include "player/windows/RecordBarMap.h"

#include <gtest/gtest.h>

namespace {

// Pins down the pure functions behind the recorded-time bar. They turn a view, a start and end in
// seconds, into segments, pixel runs and a cursor place, and turn pixels back into times. Zooming
// and following return a RecordBarZoom whose start and end count only when request is true. None
// of them keeps state, so each check stands on its own.
TEST(RecordBarMap, SegmentsAreOnePerSecondUpTo1024) {
    EXPECT_EQ(RecordBarSegments({1000, 1600}), 600u);
    EXPECT_EQ(RecordBarSegments({0, 86400}), 1024u);
    // An empty view still yields one segment, never zero.
    EXPECT_EQ(RecordBarSegments({5, 5}), 1u);
}

TEST(RecordBarMap, RunsCoverTheRecordedSegmentsAndNeverVanish) {
    // 8 segments on 80 px: [1,2] and [5] recorded.
    const uint8_t map[8] = {0, 1, 1, 0, 0, 1, 0, 0};
    const auto runs = RecordBarRuns(map, 8, 80);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].x, 10);
    EXPECT_EQ(runs[0].width, 20);
    EXPECT_EQ(runs[1].x, 50);
    EXPECT_EQ(runs[1].width, 10);
    // One recorded segment of 1024 on a 300 px bar is still a pixel wide.
    std::vector<uint8_t> day(1024, 0);
    day[700] = 1;
    const auto narrow = RecordBarRuns(day.data(), 1024, 300);
    ASSERT_EQ(narrow.size(), 1u);
    // The segment starts at pixel 205 and the next one, 300 * 701 / 1024, does too. Plain division
    // would give a width of 0 and hide the recording.
    EXPECT_EQ(narrow[0].x, 300 * 700 / 1024);
    EXPECT_EQ(narrow[0].width, 1);
    // A run reaching the last segment ends at the bar's edge.
    const uint8_t tail[4] = {0, 0, 1, 1};
    const auto end = RecordBarRuns(tail, 4, 10);
    ASSERT_EQ(end.size(), 1u);
    EXPECT_EQ(end[0].x + end[0].width, 10);
}

TEST(RecordBarMap, CursorAndTimeMapBothWays) {
    const RecordBarView view{1000, 2000};
    EXPECT_EQ(RecordBarCursorX(1500, view, 200), 100);
    // Plain scaling would give 200, just past the bar; the last cursor place is 196.
    // RecordBarTimeAt has no such margin, so pixel 200 still gives the end time.
    EXPECT_EQ(RecordBarCursorX(2000, view, 200), 196) << "the cursor stays inside the bar";
    EXPECT_EQ(RecordBarCursorX(500, view, 200), 0);
    EXPECT_EQ(RecordBarTimeAt(100, view, 200), 1500u);
    EXPECT_EQ(RecordBarTimeAt(200, view, 200), 2000u);
    EXPECT_EQ(RecordBarTimeAt(-5, view, 200), 1000u);
}

TEST(RecordBarMap, ZoomInAsksForAtLeast1024SecondsWithinTheDatabase) {
    // On the 1000 px bar used below one pixel is 86.4 s, so pixels 100 to 300 are 8640 to 25920.
    // Pixel 998 is second 86227, and 1024 s from there would pass the end, so the range becomes
    // 86400 - 1024 = 85376 to 86400.
    const RecordBarView day{0, 86400};
    struct Case {
        const char* name;
        int a, b;
        uint32_t first, last;
        bool request;
        uint32_t start, end;
    } cases[] = {
        {"a wide selection is asked as dragged", 100, 300, 0, 86400, true, 8640, 25920},
        {"dragged right to left", 300, 100, 0, 86400, true, 8640, 25920},
        {"an empty selection changes nothing", 150, 150, 0, 86400, false, 0, 0},
        {"a narrow one is widened to 1024 s", 100, 101, 0, 86400, true, 8640, 9664},
        {"at the database's end it is moved back", 998, 999, 0, 86400, true, 85376, 86400},
        {"a database shorter than 1024 s keeps the view", 998, 999, 86000, 86400, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RecordBarZoom z = RecordBarZoomIn(c.a, c.b, day, 1000, c.first, c.last);
        EXPECT_EQ(z.request, c.request);
        if (!c.request) continue;
        EXPECT_EQ(z.start, c.start);
        EXPECT_EQ(z.end, c.end);
    }
    // Inside a view of 1024 s or less a narrower selection is not widened.
    EXPECT_FALSE(RecordBarZoomIn(10, 20, {0, 1024}, 1024, 0, 86400).request);
}

TEST(RecordBarMap, ZoomOutAddsHalfAWidthEachSideWithinTheDatabase) {
    RecordBarZoom z = RecordBarZoomOut({10000, 12000}, 0, 86400);
    EXPECT_TRUE(z.request);
    EXPECT_EQ(z.start, 9000u);
    EXPECT_EQ(z.end, 13000u);
    // Half the width is 1000, more than the 500 s before the view. The times are unsigned, so the
    // start must be limited before subtracting or it would wrap to a huge value.
    z = RecordBarZoomOut({500, 2500}, 0, 3000);
    EXPECT_EQ(z.start, 0u);
    EXPECT_EQ(z.end, 3000u);
    EXPECT_FALSE(RecordBarZoomOut({0, 3000}, 0, 3000).request) << "already the whole database";
}

TEST(RecordBarMap, TheViewFollowsThePlayTime) {
    // The view is 1000 s wide and moves in whole widths: 13500 lies three widths on, giving 13000
    // to 14000. One width back from 10000 would start at 9000, before a first time of 9500, so
    // that view begins at 9500.
    const RecordBarView view{10000, 11000};
    struct Case {
        const char* name;
        uint32_t now, first;
        bool request;
        uint32_t start, end;
    } cases[] = {
        {"inside: stays", 10500, 5000, false, 0, 0},
        {"just past: one width on", 11200, 5000, true, 11000, 12000},
        {"far past: as many widths as needed", 13500, 5000, true, 13000, 14000},
        {"past the last time: placed against it", 19900, 5000, true, 19000, 20000},
        {"before: one width back", 9200, 5000, true, 9000, 10000},
        {"before, near the first time: placed against it", 9800, 9500, true, 9500, 10500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RecordBarZoom z = RecordBarFollow(view, c.now, c.first, 20000);
        EXPECT_EQ(z.request, c.request);
        if (!c.request) continue;
        EXPECT_EQ(z.start, c.start);
        EXPECT_EQ(z.end, c.end);
    }
    // The play time is past the view, but the view already ends at the last time and has nowhere
    // to go.
    EXPECT_FALSE(RecordBarFollow({10000, 20000}, 20500, 0, 20000).request) << "already at the last time";
}

}  // namespace
