// Draws a GridSpec into a table widget, and gives the painters what they
// measure with: the grid's outer size and the fonts of its header and cells.
#pragma once

#include "setup/grid/GridSpec.h"
#include "setup/grid/Module_PublicFunction_Grid.h"

#include <QPixmap>

#include <cstdint>
#include <functional>

class QTableWidget;
class QWidget;

namespace GridSpecView {

// The picture of a number of the window's picture list; a null pixmap for
// a number the list does not hold (that part of a cell stays empty).
using PictureSource = std::function<QPixmap(int16_t number)>;

// Set on a cell that has a picture: true when it is centred.
inline constexpr int kPictureCentredRole = Qt::UserRole + 1;

// An empty GridSpec with the outer size of grid, as a painter starts from it.
GridSpec NewSpec(const QWidget* grid);

// The twips window that measures texts as grid draws them: the header's
// font for the header, the grid's font for the cells. Each width includes
// what the widget's own cell margins take beyond the 6 pixels of room that
// fitting a column adds, so that a fitted text shows whole.
GridWindow MeasuringWindow(const QTableWidget* grid);

// Rebuilds grid from nothing as spec says, with drawing switched off
// meanwhile. The grid is read-only; its rows cannot be resized.
void DrawGrid(QTableWidget* grid, const GridSpec& spec, const PictureSource& pictures = {});

}  // namespace GridSpecView
