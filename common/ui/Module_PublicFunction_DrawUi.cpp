/*
 * Applies computed layouts to real widgets. G_Grid_Draw sizes the table, passes the size it got to
 * ComputeGridLayout, then sets row heights, column widths and items from the result. CutString
 * supplies CutText with the control's width and a font-based measure, and PaintPanelBackground
 * paints directly on its window.
 */
#include "common/ui/Module_PublicFunction_DrawUi.h"

#include "common/runtime/Module_Log.h"
#include "common/runtime/Module_PublicFunction_Draw.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QPainter>
#include <QTableWidget>
#include <QVariant>

#include <cmath>

namespace Module_PublicFunction {

namespace {

const QColor kWhite(255, 255, 255);
const QColor kCellBack(1, 0, 0);

}  // namespace

void G_Grid_Draw(QTableWidget* grid, int16_t rows, int16_t cols, int32_t heightTwips, int32_t widthTwips,
                 float cellShare, const std::string&, int16_t numbering, int16_t fontSize, int16_t fixedRow) {
    try {
        // The throw is caught in this function, so bad arguments end in a log entry and leave the
        // grid as it was.
        if (grid == nullptr || rows < 1 || cols < 1) {
            throw std::invalid_argument("Invalid property value");
        }
        grid->setUpdatesEnabled(false);
        grid->resize(Module_PublicFunction::TwipsToPixels(widthTwips),
                     Module_PublicFunction::TwipsToPixels(heightTwips));
        grid->horizontalHeader()->hide();
        grid->verticalHeader()->hide();
        // Separators are only a few pixels wide.
        grid->horizontalHeader()->setMinimumSectionSize(0);
        grid->verticalHeader()->setMinimumSectionSize(0);
        grid->setShowGrid(false);
        grid->setFrameShape(QFrame::NoFrame);
        // Cells sit at even indexes and separators at odd ones, with none along the outer edge: 3
        // rows give 5 table rows, where 1 and 3 are separators.
        grid->setRowCount(2 * rows - 1);
        grid->setColumnCount(2 * cols - 1);
        grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        grid->setVerticalScrollBarPolicy(fixedRow != 0 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);

        // The size read back from the control.
        const GridLayout layout = ComputeGridLayout(rows, cols, grid->height() * kTwipsPerPixel,
                                                    grid->width() * kTwipsPerPixel, cellShare, fixedRow);
        QFont font = grid->font();
        // Zero or less keeps the grid's own font size; setPointSize needs a positive value.
        if (fontSize > 0) {
            font.setPointSize(fontSize);
        }
        for (int i = 0; i < grid->rowCount(); ++i) {
            grid->setRowHeight(
                i, Module_PublicFunction::TwipsToPixels(layout.rowHeights[static_cast<size_t>(i)]));
        }
        for (int j = 0; j < grid->columnCount(); ++j) {
            grid->setColumnWidth(
                j, Module_PublicFunction::TwipsToPixels(layout.colWidths[static_cast<size_t>(j)]));
        }
        for (int i = 0; i < grid->rowCount(); ++i) {
            for (int j = 0; j < grid->columnCount(); ++j) {
                auto* item = new QTableWidgetItem();
                // Enabled alone: the operator can neither select nor edit a cell.
                item->setFlags(Qt::ItemIsEnabled);
                if (i % 2 == 0 && j % 2 == 0) {
                    item->setFont(font);
                    item->setForeground(kWhite);
                    item->setBackground(kCellBack);
                    item->setTextAlignment(Qt::AlignHCenter | Qt::AlignTop);
                    if (numbering == -1) {
                        item->setTextAlignment(Qt::AlignCenter);
                        // Halving turns table indexes into cell indexes: with 7 columns, table row
                        // 2, column 4 is cell (1, 2), numbered 10.
                        item->setText(QString::number(GridCellNumber(i / 2, j / 2, cols)));
                    }
                } else {
                    item->setBackground(kWhite);
                }
                // The table takes ownership and deletes the item it held here, so a grid can be
                // drawn again.
                grid->setItem(i, j, item);
            }
        }
    } catch (const std::exception& e) {
        Module_Log::LogError("Module_PublicFunction - G_Grid_Draw", e.what());
    }
    // Reached after success and after a caught failure alike, so an error midway does not leave
    // the grid with its repainting switched off.
    if (grid != nullptr) {
        grid->setUpdatesEnabled(true);
    }
}

void CutString(QWidget* window, QWidget* control, const std::string& text, int16_t keepEnd) {
    if (control == nullptr) {
        return;
    }
    // A group box, for one, has a title and no text. Setting an undeclared name would only add a
    // dynamic property and change nothing on screen.
    const char* property = control->metaObject()->indexOfProperty("text") >= 0 ? "text" : "title";
    const QFontMetrics metrics(control->font());
    const TextMeasurer measure = [&metrics](const std::string& s) {
        return static_cast<int32_t>(metrics.horizontalAdvance(QString::fromStdString(s)));
    };
    // The width is read at this moment, so after a resize or font change the caption must be cut
    // again from the full text.
    const std::string caption = CutText(text, keepEnd, control->width(), measure);
    control->setProperty(property, QString::fromStdString(caption));
    control->setToolTip(QString::fromStdString(text));
}

void PaintPanelBackground(QWidget* window) {
    QPainter p(window);
    QLinearGradient shade(0, 0, 0, window->height());
    shade.setColorAt(0, QColor(252, 252, 252));
    shade.setColorAt(1, QColor(210, 215, 225));
    p.fillRect(window->rect(), shade);
    p.setPen(QColor(110, 116, 130));
    // A one-pixel pen draws a rectangle one pixel past its width and height: in a 400 x 300
    // window, 399 x 299 puts the far lines on the last column and row.
    p.drawRect(window->rect().adjusted(0, 0, -1, -1));
}

}  // namespace Module_PublicFunction
