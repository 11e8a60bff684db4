// Layout rules of the drawing and caption helpers, apart from any widget:
// the cell grid's geometry, the cutting of a caption that is too wide and
// the PTZ direction of a mouse position on a video pane.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Module_PublicFunction {

// Twips per pixel on a 96 dots-per-inch screen.
inline constexpr int32_t kTwipsPerPixel = 15;
// A length in twips as the nearest whole number of pixels.
inline int TwipsToPixels(int32_t twips) {
    return static_cast<int>(twips >= 0 ? (twips + kTwipsPerPixel / 2) / kTwipsPerPixel
                                       : -((-twips + kTwipsPerPixel / 2) / kTwipsPerPixel));
}

// Grid of R x C equal cells with thin separators: positions 0, 2, 4 ... are
// cells, the odd positions separators. Sizes in twips.
struct GridLayout {
    std::vector<int32_t> rowHeights;  // 2R - 1 entries
    std::vector<int32_t> colWidths;   // 2C - 1 entries
};

// The rows and columns of a grid of the given size (as read back from the
// control). fixedRow nonzero: cell rows 285 and separator rows 105 twips,
// and 300 twips of the width left for a scroll bar.
GridLayout ComputeGridLayout(int16_t rows, int16_t cols, int32_t heightTwips, int32_t widthTwips,
                             float cellShare, int16_t fixedRow);

// The number shown in cell (r, c), both from 0: counted row by row from 1.
inline int32_t GridCellNumber(int32_t r, int32_t c, int16_t cols) {
    return r * cols + c + 1;
}

// Width of a text in whole pixels in the control's font.
using TextMeasurer = std::function<int32_t(const std::string&)>;

// The caption for a control availablePx wide: the full text when it fits,
// else the longest head (keepEnd 0) or tail (keepEnd nonzero) that stays
// within availablePx - 20, marked with "~". Characters, not bytes, are cut.
std::string CutText(const std::string& text, int16_t keepEnd, int32_t availablePx,
                    const TextMeasurer& measure);

// PTZ direction of an offset from the pane's centre (x to the right, y
// upwards): 0 up, 1 down, 2 left, 3 right, 4 up-left, 5 up-right,
// 6 down-left, 7 down-right; the sector borders and the centre give 0.
int16_t JudgmentDirection(int32_t x, int32_t y);

}  // namespace Module_PublicFunction
