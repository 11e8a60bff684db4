/*
 * Turns monitor rectangles into a global table of positions and sizes and looks entries up by
 * monitor number. BuildMonitorTable must size the table and reset the index first, because
 * MonitorEnumProc fills only existing entries. The screen counter stands apart: asking it leaves
 * the table as it is.
 */
#include "common/runtime/Module_GetMonitorInfo.h"

#include "common/runtime/Module_Log.h"
#include "common/runtime/StateReset.h"

#include <limits>
#include <stdexcept>
#include <utility>

int16_t g_MonitorCount = 0;
std::vector<MonitorInfoItem> g_MonitorInfo;
int16_t g_MonitorIndex = 0;

namespace Module_GetMonitorInfo {

namespace {

std::function<int()>& Counter() {
    static std::function<int()> counter;
    return counter;
}

const StateReset::Group kGetMonitorInfoReset([] {
    g_MonitorCount = 0;
    StateReset::Renew(g_MonitorInfo);
    g_MonitorIndex = 0;
    StateReset::Renew(Counter());
});

int32_t Difference(int32_t high, int32_t low) {
    // Subtracting in 64 bits lets the range check see the true result: 2147483647 minus -1 gives
    // 2147483648, which throws instead of overflowing.
    const int64_t d = static_cast<int64_t>(high) - low;
    if (d < std::numeric_limits<int32_t>::min() || d > std::numeric_limits<int32_t>::max()) {
        throw std::overflow_error("Overflow");
    }
    return static_cast<int32_t>(d);
}

}  // namespace

int32_t MonitorEnumProc(const MonitorRect& rect) {
    try {
        // Sizes and index are checked before the first write, so a failing rectangle leaves the
        // table and the index unchanged.
        const int32_t height = Difference(rect.bottom, rect.top);
        const int32_t width = Difference(rect.right, rect.left);
        if (g_MonitorIndex < 0 || static_cast<size_t>(g_MonitorIndex) >= g_MonitorInfo.size()) {
            throw std::out_of_range("Subscript out of range");
        }
        MonitorInfoItem& item = g_MonitorInfo[static_cast<size_t>(g_MonitorIndex)];
        item.lLeft = rect.left;
        item.lTop = rect.top;
        item.lHeight = height;
        item.lWidth = width;
        ++g_MonitorIndex;
        return 1;
    } catch (const std::exception& e) {
        // The start-up writes this line before the logged-in user is known.
        Module_Log::LogSave("Q_NVR", Module_Log::kLogSys, "", "Module_GetMonitorInfo - MonitorEnumProc",
                            e.what());
        return 0;
    }
}

void BuildMonitorTable(int16_t count, const std::vector<MonitorRect>& monitors) {
    g_MonitorCount = count;
    g_MonitorInfo.assign(count > 0 ? static_cast<size_t>(count) : 0, MonitorInfoItem{});
    g_MonitorIndex = 0;
    for (const MonitorRect& rect : monitors) {
        // With a count of 2 and three rectangles, the third finds no entry and ends the loop; with
        // one rectangle, the second entry stays all zero.
        if (MonitorEnumProc(rect) == 0) {
            break;
        }
    }
}

MonitorInfoItem MonitorForNumber(int32_t n) {
    if (g_MonitorInfo.empty()) {
        return MonitorInfoItem{};
    }
    // Number 2 reads entry 1; zero and negative numbers also fall through to entry 0.
    if (n >= 1 && n <= g_MonitorCount && static_cast<size_t>(n) <= g_MonitorInfo.size()) {
        return g_MonitorInfo[static_cast<size_t>(n - 1)];
    }
    return g_MonitorInfo[0];
}

void SetScreenCounter(std::function<int()> counter) {
    Counter() = std::move(counter);
}

int CurrentScreenCount() {
    const auto& counter = Counter();
    return counter ? counter() : -1;
}

}  // namespace Module_GetMonitorInfo
