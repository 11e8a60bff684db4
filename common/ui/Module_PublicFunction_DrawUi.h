// The drawing and caption helpers on real widgets: the cell grid of the
// status and calendar views, and captions cut to their control's width.
#pragma once

#include <cstdint>
#include <string>

class QTableWidget;
class QWidget;

namespace Module_PublicFunction {

// Lays grid out as rows x cols equal near-black cells with white text,
// separated by thin white lines; height and width in twips. numbering -1
// writes 1, 2, 3 ... row by row into the cells. colourText is not used by
// the layout. fixedRow nonzero: fixed row heights and room for a scroll bar.
void G_Grid_Draw(QTableWidget* grid, int16_t rows, int16_t cols, int32_t heightTwips, int32_t widthTwips,
                 float cellShare, const std::string& colourText, int16_t numbering, int16_t fontSize,
                 int16_t fixedRow);

// Puts text into control (its text, or its title); when it is wider than
// the control, shortens it and marks the cut with "~" (at the end, or at
// the front with keepEnd nonzero). The tool tip always holds the full text.
void CutString(QWidget* window, QWidget* control, const std::string& text, int16_t keepEnd);

// The background of a borderless window without a picture of its own (the
// start-up window, the login dialog): a soft vertical shade and a thin
// frame over the whole of `window`, painted from its paint event.
void PaintPanelBackground(QWidget* window);

}  // namespace Module_PublicFunction
