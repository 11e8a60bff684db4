#include "client/events/MotionRegions.h"

#include <algorithm>
#include <exception>

#include "client/events/SyncText.h"
#include "common/config/Module_DB_Access_MDROI.h"

namespace MotionRegions {

namespace {

constexpr const char* kSource = "Form_Service - Set_MD_ROI";
constexpr int32_t kCounts = -1;

// Writes one cell; a failure is counted, not thrown.
bool Write(const CellWriter& write, int32_t g, int32_t row, int32_t column, int32_t value,
           std::string& error) {
    try {
        write(g, row, column, value);
        return true;
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
}

}  // namespace

void Set_MD_ROI(const CellWriter& write, int16_t mode, int32_t globalChannel, int32_t entry, int16_t columns,
                int16_t rows, const LogFn& log) {
    if (mode != kModeCopy && mode != kModeClear) return;
    int skipped = 0;
    int failed = 0;
    std::string error;
    const auto cell = [&](int32_t row, int32_t column, int32_t value) {
        if (!Write(write, globalChannel, row, column, value, error)) ++failed;
    };
    // The region's own cells reach the control's grid only within its 25 by
    // 32 cells; what lies beyond is not addressable there.
    const int16_t copiedRows = mode == kModeCopy ? std::clamp<int16_t>(rows, 0, kGridRows) : 0;
    const int16_t copiedColumns = mode == kModeCopy ? std::clamp<int16_t>(columns, 0, kGridColumns) : 0;
    if (mode == kModeCopy) {
        if (entry < 0 || static_cast<std::size_t>(entry) >= g_MDROI.size()) {
            SyncText::WriteLog(log, kSource,
                               "motion region " + std::to_string(entry) + " is not in the table");
            return;
        }
        const std::string& roi = g_MDROI[static_cast<std::size_t>(entry)].sROI;
        for (int32_t y = 0; y < copiedRows; ++y) {
            for (int32_t x = 0; x < copiedColumns; ++x) {
                const std::size_t at = static_cast<std::size_t>(x + int32_t{columns} * y);
                if (at >= roi.size() || roi[at] < '0' || roi[at] > '9') {
                    ++skipped;
                    continue;
                }
                cell(y, x, roi[at] == '0' ? 0 : kCounts);
            }
        }
    }
    // A region of the full width or height leaves the rest of the grid.
    const bool fullRegion = mode == kModeCopy && (columns == kGridColumns || rows == kGridRows - 1);
    for (int32_t y = 0; y < kGridRows && !fullRegion; ++y) {
        const int32_t from = y < copiedRows ? copiedColumns : 0;
        for (int32_t x = from; x < kGridColumns; ++x) cell(y, x, 0);
    }
    if (skipped > 0)
        SyncText::WriteLog(log, kSource,
                           std::to_string(skipped) + " cells of motion region " + std::to_string(entry) +
                               " are no digit; they were left as they were");
    if (failed > 0) SyncText::WriteLog(log, kSource, std::to_string(failed) + " cells failed: " + error);
}

}  // namespace MotionRegions
