// The recorded-time bar's arithmetic, free of widgets: how a presence map of
// a view (a UTC time range) becomes grey runs of pixels, where the cursor
// stands, which time an x names, and which range a zoom asks for.
#pragma once

#include <cstdint>
#include <vector>

// A presence map covers at most this many segments; a zoomed view spans at
// least this many seconds.
inline constexpr uint32_t RECORD_BAR_MAX_SEGMENTS = 1024;
inline constexpr int RECORD_BAR_CURSOR_WIDTH = 4;

struct RecordBarView {
    uint32_t start = 0;  // UTC seconds
    uint32_t end = 0;
};

// One filled stretch of the bar.
struct RecordBarRun {
    int x = 0;
    int width = 0;
};

// The number of segments of a view: one per second, at most 1024 (at least 1).
uint32_t RecordBarSegments(RecordBarView view);
// The grey runs of `segments` map bytes (non-zero = recorded) on a bar
// `width` pixels wide; every run is at least one pixel wide.
std::vector<RecordBarRun> RecordBarRuns(const uint8_t* map, uint32_t segments, int width);
// Left edge of the cursor for `time`, never past width - 4.
int RecordBarCursorX(uint32_t time, RecordBarView view, int width);
// The time at pixel `x`.
uint32_t RecordBarTimeAt(int x, RecordBarView view, int width);

// A range to ask the manager for; `request` false keeps the view.
struct RecordBarZoom {
    bool request = false;
    uint32_t start = 0;
    uint32_t end = 0;
};
// A selection dragged from x `a` to x `b` over the view; the database holds
// [first, last]. An empty selection or a span that stays under 1024 s asks
// nothing.
RecordBarZoom RecordBarZoomIn(int a, int b, RecordBarView view, int width, uint32_t first, uint32_t last);
// The right button: half a view's width more on each side, within the
// database; nothing when the view already shows the whole database.
RecordBarZoom RecordBarZoomOut(RecordBarView view, uint32_t first, uint32_t last);

// The view that follows the play time `now`: beyond the view, it moves right
// by as many widths as hold `now`; before it, left by one width; placed
// against the database's first or last time with its width kept. Nothing
// when `now` lies within the view or the view already touches that end.
RecordBarZoom RecordBarFollow(RecordBarView view, uint32_t now, uint32_t first, uint32_t last);
