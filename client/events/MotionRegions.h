// The streaming control's motion cells of a channel from its configured
// motion region (g_MDROI): the service window's start writes them once per
// channel with motion detection on, before detection starts.
//
// The control's grid of a channel is 25 rows (0..24) by 32 columns
// (0..31). Copying a region writes its cells, "1" (or any other digit but
// "0") counting for motion and "0" not, then switches off the rest of the
// grid, unless the region spans all 32 columns or all 24 rows (a region of
// the full width or height leaves the cells outside it as they were).
// Clearing switches off every cell.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace MotionRegions {

inline constexpr int16_t kGridRows = 25;
inline constexpr int16_t kGridColumns = 32;
inline constexpr int16_t kModeCopy = 0;
inline constexpr int16_t kModeClear = 1;

// Dravik.MotionCell(globalChannel, row, column) = value: -1 counts, 0 not.
using CellWriter = std::function<void(int32_t globalChannel, int32_t row, int32_t column, int32_t value)>;
using LogFn = std::function<void(const std::string& source, const std::string& message)>;

// Mode 0 copies entry `entry` of g_MDROI, read as `columns` by `rows`
// cells; mode 1 clears; any other mode does nothing. A cell whose character
// is no digit, or lies past the end of the region's text, is left as it
// was; each call that skips cells, or whose entry is not in g_MDROI, writes
// one line to the log (source "Form_Service - Set_MD_ROI"). A failing
// write is logged the same way and the next cell goes on.
void Set_MD_ROI(const CellWriter& write, int16_t mode, int32_t globalChannel, int32_t entry, int16_t columns,
                int16_t rows, const LogFn& log = {});

}  // namespace MotionRegions
