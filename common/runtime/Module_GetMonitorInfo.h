// The monitor table the main client places its windows by, filled once at
// start-up and not rebuilt while the program runs.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

// One monitor, in pixels of the virtual desktop.
struct MonitorInfoItem {
    int32_t lLeft = 0;
    int32_t lTop = 0;
    int32_t lHeight = 0;
    int32_t lWidth = 0;
};

// A monitor rectangle as the enumeration hands it over.
struct MonitorRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

// Number of monitors at start-up.
extern int16_t g_MonitorCount;
// Entries 0 .. g_MonitorCount - 1 in the system's enumeration order.
extern std::vector<MonitorInfoItem> g_MonitorInfo;
// The entry the next enumerated monitor fills.
extern int16_t g_MonitorIndex;

namespace Module_GetMonitorInfo {

// Enumeration callback for one monitor: stores its rectangle in entry
// g_MonitorIndex and advances the index. Returns 1 to go on, 0 (after one
// log line) when the entry does not exist or the sizes overflow.
int32_t MonitorEnumProc(const MonitorRect& rect);

// The start-up's sequence: count, size the table, reset the index, then
// enumerate until the callback stops.
void BuildMonitorTable(int16_t count, const std::vector<MonitorRect>& monitors);

// The entry a window configured for monitor number n (1-based) is placed
// by: entry n - 1, or entry 0 when n is beyond the table; an all-zero entry
// when the table is empty.
MonitorInfoItem MonitorForNumber(int32_t n);

// Where the current monitor count comes from (the display layer installs
// it; without one the count is unknown).
void SetScreenCounter(std::function<int()> counter);
// The current count, or -1 when no counter is installed.
int CurrentScreenCount();

}  // namespace Module_GetMonitorInfo
