#include "setup/grid/Module_PublicFunction_Grid.h"

#include "common/runtime/Module_Log.h"

#include <algorithm>
#include <cmath>
#include <limits>

GridWindow GridWindow::InTwips(Module_PublicFunction::TextMeasurer header,
                               Module_PublicFunction::TextMeasurer cells) {
    GridWindow window;
    window.unit = static_cast<int16_t>(Unit::Twips);
    window.textWidth = [header = std::move(header), cells = std::move(cells)](const std::string& text,
                                                                              bool inHeader) {
        const auto& measure = inHeader ? header : cells;
        return measure ? static_cast<double>(measure(text)) * Module_PublicFunction::kTwipsPerPixel : 0.0;
    };
    return window;
}

namespace Module_PublicFunction {

namespace {

// Room beside the widest text: 6 pixels in a twips window; a pixel window
// multiplies by 18 pixels' worth, which gives twips with room to spare.
constexpr int32_t kRoomPixels = 6;
constexpr double kPixelWindowFactor = 18;
// The frame of the grid, and the frame with a vertical scroll bar.
constexpr int64_t kFrameTwips = 45;
constexpr int64_t kFrameWithScrollBarTwips = 300;

int32_t ToWidth(double twips) {
    const double rounded = std::nearbyint(twips);  // halves to even
    if (!(rounded >= 0)) return 0;
    if (rounded > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(rounded);
}

}  // namespace

void FixColWidth(const GridWindow& window, GridSpec& grid, int16_t col) {
    if (col < 0 || static_cast<size_t>(col) >= grid.columns.size()) {
        Module_Log::LogError("Module_PublicFunction - FixColWidth", "no column " + std::to_string(col));
        return;
    }
    if (!window.textWidth) {
        Module_Log::LogError("Module_PublicFunction - FixColWidth", "the window measures no text");
        return;
    }
    GridSpec::Column& column = grid.columns[static_cast<size_t>(col)];
    // Every cell counts only under a header with a text.
    if (column.header.empty()) return;
    double widest = window.textWidth(column.header, true);
    for (const GridSpec::Row& row : grid.rows) {
        if (static_cast<size_t>(col) >= row.cells.size()) continue;
        widest = std::max(widest, window.textWidth(row.cells[static_cast<size_t>(col)].text, false));
    }
    if (window.unit == static_cast<int16_t>(GridWindow::Unit::Twips)) {
        column.twips = ToWidth(widest + kRoomPixels * kTwipsPerPixel);
    } else if (window.unit == static_cast<int16_t>(GridWindow::Unit::Pixels)) {
        column.twips = ToWidth(widest * kPixelWindowFactor);
    }
}

void WidenColToFit(const GridWindow& window, GridSpec& grid, int16_t col) {
    if (col < 0 || static_cast<size_t>(col) >= grid.columns.size()) {
        FixColWidth(window, grid, col);  // logs the missing column
        return;
    }
    const int32_t set = grid.columns[static_cast<size_t>(col)].twips;
    FixColWidth(window, grid, col);
    int32_t& twips = grid.columns[static_cast<size_t>(col)].twips;
    twips = std::max(twips, set);
}

int64_t FrameTwips(const GridSpec& grid) {
    int64_t heights = grid.headerTwips;
    for (size_t r = 0; heights <= grid.heightTwips && r < grid.rows.size(); ++r) heights += grid.RowHeight(r);
    return heights > grid.heightTwips ? kFrameWithScrollBarTwips : kFrameTwips;
}

void AdjustColumn(GridSpec& grid) {
    // 64-bit sums: a wide grid of many columns stays in the sum.
    int64_t widths = 0;
    int64_t visible = 0;
    size_t last = 0;
    for (size_t c = 0; c < grid.columns.size(); ++c) {
        widths += grid.columns[c].twips;
        if (!grid.columns[c].Hidden()) {
            ++visible;
            last = c;
        }
    }
    const int64_t spare = grid.widthTwips - FrameTwips(grid) - widths;
    if (spare <= 0) return;
    if (visible == 0) {
        Module_Log::LogError("Module_PublicFunction - AdjustColumn", "no visible column to widen");
        return;
    }
    const auto share =
        static_cast<int64_t>(std::nearbyint(static_cast<double>(spare) / static_cast<double>(visible)));
    const int64_t step = share / kTwipsPerPixel * kTwipsPerPixel;
    const int64_t lastStep = step + share % kTwipsPerPixel * visible;
    for (size_t c = 0; c < grid.columns.size(); ++c) {
        GridSpec::Column& column = grid.columns[c];
        if (column.Hidden()) continue;
        column.twips = ToWidth(static_cast<double>(column.twips + (c == last ? lastStep : step)));
    }
}

}  // namespace Module_PublicFunction
