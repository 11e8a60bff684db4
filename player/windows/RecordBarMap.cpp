#include "player/windows/RecordBarMap.h"

#include <algorithm>

uint32_t RecordBarSegments(RecordBarView view) {
    const uint32_t span = view.end > view.start ? view.end - view.start : 0;
    return std::clamp<uint32_t>(span, 1, RECORD_BAR_MAX_SEGMENTS);
}

std::vector<RecordBarRun> RecordBarRuns(const uint8_t* map, uint32_t segments, int width) {
    std::vector<RecordBarRun> runs;
    if (map == nullptr || segments == 0 || width <= 0) return runs;
    const int64_t w = width;
    const int64_t n = segments;
    for (uint32_t a = 0; a < segments; ++a) {
        if (map[a] == 0) continue;
        uint32_t b = a;
        while (b + 1 < segments && map[b + 1] != 0) ++b;
        const int x = static_cast<int>(w * a / n);
        const int runWidth = std::max(1, static_cast<int>(w * (b - a + 1) / n));
        runs.push_back({x, runWidth});
        a = b;
    }
    return runs;
}

int RecordBarCursorX(uint32_t time, RecordBarView view, int width) {
    if (view.end <= view.start || width <= 0) return 0;
    const double at = (static_cast<double>(time) - view.start) / (view.end - view.start) * width;
    const int x = static_cast<int>(at);
    return std::max(0, std::min(width - RECORD_BAR_CURSOR_WIDTH, x));
}

uint32_t RecordBarTimeAt(int x, RecordBarView view, int width) {
    if (width <= 0 || view.end <= view.start) return view.start;
    x = std::clamp(x, 0, width);
    return view.start + static_cast<uint32_t>(static_cast<uint64_t>(view.end - view.start) * x / width);
}

RecordBarZoom RecordBarZoomIn(int a, int b, RecordBarView view, int width, uint32_t first, uint32_t last) {
    const int x1 = std::min(a, b);
    const int x2 = std::max(a, b);
    if (x1 == x2 || width <= 0) return {};
    uint32_t t1 = RecordBarTimeAt(x1, view, width);
    uint32_t t2 = RecordBarTimeAt(x2, view, width);
    if (t2 - t1 < RECORD_BAR_MAX_SEGMENTS && view.end - view.start > RECORD_BAR_MAX_SEGMENTS)
        t2 = t1 + RECORD_BAR_MAX_SEGMENTS;
    if (t2 > last) {
        t2 = last;
        t1 = t2 >= first + RECORD_BAR_MAX_SEGMENTS ? t2 - RECORD_BAR_MAX_SEGMENTS : first;
    }
    if (t2 - t1 < RECORD_BAR_MAX_SEGMENTS) return {};
    return {true, t1, t2};
}

RecordBarZoom RecordBarZoomOut(RecordBarView view, uint32_t first, uint32_t last) {
    if (view.start <= first && view.end >= last) return {};
    const uint32_t half = (view.end - view.start) / 2;
    const uint32_t start = view.start >= first + half ? view.start - half : first;
    const uint32_t end = std::min<uint64_t>(static_cast<uint64_t>(view.end) + half, last);
    return {true, start, end};
}

RecordBarZoom RecordBarFollow(RecordBarView view, uint32_t now, uint32_t first, uint32_t last) {
    if (view.end <= view.start) return {};
    const uint64_t width = view.end - view.start;
    uint64_t start = view.start;
    if (now > view.end && view.end < last) {
        start += (static_cast<uint64_t>(now) - view.start) / width * width;
        if (start + width > last) start = last >= width ? last - width : 0;
        start = std::max<uint64_t>(start, first);
    } else if (now < view.start && view.start > first) {
        start = view.start >= first + width ? view.start - width : first;
    } else {
        return {};
    }
    return {true, static_cast<uint32_t>(start),
            static_cast<uint32_t>(std::min<uint64_t>(start + width, last))};
}
