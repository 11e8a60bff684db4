// Sizing the columns of a setup grid: one column fitted to its widest text,
// and the grid's spare width spread over its visible columns. The two are
// independent; a painter fits the columns it wants and then spreads.
#pragma once

#include "common/runtime/Module_PublicFunction_Draw.h"
#include "setup/grid/GridSpec.h"

#include <cstdint>
#include <functional>
#include <string>

// What fitting a column needs of the window that holds the grid: its scale
// unit and the width of a text in a cell's font, in that unit.
struct GridWindow {
    enum class Unit : int16_t { Twips = 1, Pixels = 3 };  // other units exist and fit nothing
    int16_t unit = static_cast<int16_t>(Unit::Twips);
    // Width of text in the header's font (header true) or the cells' font.
    std::function<double(const std::string& text, bool header)> textWidth;

    // A twips window that measures through two whole-pixel measurers, one
    // for the header's font and one for the cells'.
    static GridWindow InTwips(Module_PublicFunction::TextMeasurer header,
                              Module_PublicFunction::TextMeasurer cells);
};

namespace Module_PublicFunction {

// Sets column col's width from its widest text, header included: that width
// and 6 pixels more in a twips window, 18 times it in a pixel window,
// rounded halves to even. A column whose header is empty, or a window of
// another unit, keeps its width.
void FixColWidth(const GridWindow& window, GridSpec& grid, int16_t col);

// Widens column col to the width FixColWidth gives it when that is more: a
// column laid out at a set width still shows its widest text whole.
void WidenColToFit(const GridWindow& window, GridSpec& grid, int16_t col);

// What the grid's frame takes of its width: 45 twips, or 300 when the rows
// overflow its height and a vertical scroll bar shows.
int64_t FrameTwips(const GridSpec& grid);

// Spreads what the grid's width leaves beyond its columns (less 45 twips of
// frame, or 300 when the rows overflow its height and a scroll bar shows)
// over the visible columns: each grows by whole pixels, the last visible
// one also by the remainders. Nothing changes when nothing is left over or
// no column is visible.
void AdjustColumn(GridSpec& grid);

}  // namespace Module_PublicFunction
