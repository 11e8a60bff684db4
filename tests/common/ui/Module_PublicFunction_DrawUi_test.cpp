/*
 * Draws numbered grids on a real table widget and cuts captions to the width of a real label.
 * Sizes go in as twips and are checked in pixels, 15 twips to one.
 */
#include "common/ui/Module_PublicFunction_DrawUi.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QLabel>
#include <QTableWidget>

TEST(GridDraw, EightByEightNumberedCellsOnAQTableWidget) {
    QTableWidget grid;
    // 2895 x 2100 twips = 193 x 140 pixels: read back unchanged.
    Module_PublicFunction::G_Grid_Draw(&grid, 8, 8, 2100, 2895, 0.85f, "&H0", -1, 9, 0);
    EXPECT_EQ(grid.width(), 193);
    EXPECT_EQ(grid.height(), 140);
    // Gaps are rows and columns of their own: 8 cells and 7 gaps make 15, so cells sit at even
    // indexes and the last one, 64, at (14, 14).
    ASSERT_EQ(grid.rowCount(), 15);
    ASSERT_EQ(grid.columnCount(), 15);
    // Cells share 0.85 of the size and gaps the rest: 2100 x 0.85 / 8 is 223 twips, rounded to 15
    // pixels, and 2100 x 0.15 / 7 is 45 twips, 3 pixels.
    EXPECT_EQ(grid.rowHeight(0), 15);    // 223 twips
    EXPECT_EQ(grid.rowHeight(1), 3);     // 45 twips
    EXPECT_EQ(grid.columnWidth(0), 21);  // 308 twips
    EXPECT_EQ(grid.columnWidth(1), 4);   // 62 twips
    EXPECT_EQ(grid.item(0, 0)->text(), QStringLiteral("1"));
    EXPECT_EQ(grid.item(0, 14)->text(), QStringLiteral("8"));
    EXPECT_EQ(grid.item(14, 14)->text(), QStringLiteral("64"));
    EXPECT_EQ(grid.item(0, 0)->background().color(), QColor(1, 0, 0));
    EXPECT_EQ(grid.item(0, 0)->foreground().color(), QColor(255, 255, 255));
    EXPECT_EQ(grid.item(1, 0)->background().color(), QColor(255, 255, 255));
    EXPECT_EQ(grid.item(0, 1)->background().color(), QColor(255, 255, 255));
    EXPECT_TRUE(grid.updatesEnabled());

    // Drawn on the same grid, so the old layout and numbers must go: 7 cells and 6 gaps make 13
    // columns.
    Module_PublicFunction::G_Grid_Draw(&grid, 1, 7, 300, 2100, 0.9f, "", 0, 9, 0);
    EXPECT_EQ(grid.rowCount(), 1);
    EXPECT_EQ(grid.columnCount(), 13);
    EXPECT_TRUE(grid.item(0, 0)->text().isEmpty());
}

TEST(CutStringOnWidgets, CutsToTheLabelAndKeepsTheFullTextInTheToolTip) {
    QWidget window;
    QLabel label(&window);
    const QString full = QStringLiteral("A rather long caption for a small label");
    // Measured with the label's own font, so the test does not depend on the fonts installed.
    const int width = QFontMetrics(label.font()).horizontalAdvance(full);
    label.resize(width / 2, 20);

    Module_PublicFunction::CutString(&window, &label, full.toStdString(), 0);
    EXPECT_TRUE(label.text().endsWith(QLatin1Char('~')));
    EXPECT_TRUE(full.startsWith(label.text().chopped(1)));
    // The kept text leaves 20 pixels of the label free.
    EXPECT_LE(QFontMetrics(label.font()).horizontalAdvance(label.text().chopped(1)), width / 2 - 20);
    EXPECT_EQ(label.toolTip(), full);

    // With -1 the start is cut instead of the end, and the mark moves to the front.
    Module_PublicFunction::CutString(&window, &label, full.toStdString(), -1);
    EXPECT_TRUE(label.text().startsWith(QLatin1Char('~')));
    EXPECT_TRUE(full.endsWith(label.text().mid(1)));

    // Exactly as wide as the text: it stays whole, without the 20 pixels that a cut leaves free.
    label.resize(width, 20);
    Module_PublicFunction::CutString(&window, &label, full.toStdString(), 0);
    EXPECT_EQ(label.text(), full);
}
