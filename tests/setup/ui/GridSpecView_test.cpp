// A GridSpec drawn into a real table widget offscreen: what the widget
// holds and shows afterwards.
#include "setup/ui/GridSpecView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QStyleOptionHeader>
#include <QStyleOptionViewItem>
#include <QTableWidget>

namespace {

using Colour = GridSpec::Colour;

// Picture 1 red, picture 2 blue, 16 x 16; any other number is not in the list.
QPixmap TestPicture(int16_t number) {
    if (number != 1 && number != 2) return QPixmap();
    QPixmap picture(16, 16);
    picture.fill(number == 1 ? Qt::red : Qt::blue);
    return picture;
}

// The spec most tests here draw. Sizes are in twips, 15 to a pixel: 750 becomes a 50 px column,
// 1500 becomes 100 px, and the 450 of the second row becomes 30 px. The middle column has width 0
// and is expected to come out hidden, so the two visible columns end at x 150.
GridSpec ThreeColumns() {
    GridSpec spec;
    spec.widthTwips = 6000;
    spec.heightTwips = 3000;
    spec.columns = {
        {"Item", 750, GridSpec::Align::Centre}, {"Hidden", 0}, {"Name", 1500, GridSpec::Align::Left}};
    spec.look.headerText = Colour::Rgb(255, 128, 128);
    // The columns are set by now, since the cells are indexed straight after AddRow. This row is
    // finished before the next AddRow, so its reference is not used once the list of rows has
    // grown.
    GridSpec::Row& first = spec.AddRow();
    first.cells[0].text = "1";
    first.cells[2] = {"Lobby", Colour::System(Colour::Kind::ButtonText), Colour::Rgb(213, 213, 213), {}};
    GridSpec::Row& second = spec.AddRow();
    second.twips = 450;
    // Picture numbers, the width of each one's square, and whether the result is centred. Number 9
    // is one TestPicture answers with a null pixmap.
    second.cells[0].picture = {{1, 2, 9}, 240, false};
    second.cells[2].picture = {{1}, 0, true};
    return spec;
}

TEST(DrawGrid, TheWidgetHoldsTheSpecsTextsWidthsColoursAndPictures) {
    QTableWidget grid;
    grid.resize(400, 200);
    // The widget is not shown in this test, so the checks cover what it holds and not what it
    // paints.
    GridSpecView::DrawGrid(&grid, ThreeColumns(), TestPicture);

    ASSERT_EQ(grid.columnCount(), 3);
    ASSERT_EQ(grid.rowCount(), 2);
    EXPECT_EQ(grid.horizontalHeaderItem(0)->text(), QStringLiteral("Item"));
    EXPECT_EQ(grid.horizontalHeaderItem(0)->foreground().color(), QColor(255, 128, 128));
    EXPECT_EQ(grid.columnWidth(0), 50);
    EXPECT_TRUE(grid.isColumnHidden(1));
    EXPECT_EQ(grid.columnWidth(2), 100);
    EXPECT_EQ(grid.rowHeight(0), 20);
    EXPECT_EQ(grid.rowHeight(1), 30);
    EXPECT_EQ(grid.horizontalHeader()->height(), 20);
    EXPECT_FALSE(grid.verticalHeader()->isVisible());

    const QTableWidgetItem* name = grid.item(0, 2);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), QStringLiteral("Lobby"));
    // A system colour is looked up in the widget's palette, while an Rgb one arrives with the same
    // numbers.
    EXPECT_EQ(name->foreground().color(), QApplication::palette(&grid).color(QPalette::ButtonText));
    EXPECT_EQ(name->background().color(), QColor(213, 213, 213));
    EXPECT_EQ(grid.item(0, 0)->textAlignment(), int(Qt::AlignHCenter | Qt::AlignVCenter));
    EXPECT_FALSE(name->flags() & Qt::ItemIsEditable);
    EXPECT_EQ(grid.item(0, 1), nullptr) << "an empty cell gets no item";

    // Three squares of 240 twips, the third not in the list and left empty.
    const QPixmap strip = grid.item(1, 0)->data(Qt::DecorationRole).value<QPixmap>();
    // 240 twips are 16 px, so three squares make 48 px. The pixels read below, x 8, 24 and 40, are
    // the middles of the squares.
    ASSERT_EQ(strip.size(), QSize(48, 16));
    const QImage image = strip.toImage();
    EXPECT_EQ(image.pixelColor(8, 8), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(24, 8), QColor(Qt::blue));
    EXPECT_EQ(image.pixelColor(40, 8).alpha(), 0);
    EXPECT_FALSE(grid.item(1, 0)->data(GridSpecView::kPictureCentredRole).toBool());
    EXPECT_TRUE(grid.item(1, 2)->data(GridSpecView::kPictureCentredRole).toBool());
}

TEST(DrawGrid, ASecondDrawStartsFromNothing) {
    QTableWidget grid;
    GridSpecView::DrawGrid(&grid, ThreeColumns(), TestPicture);
    // This spec sets no colours, no pictures and no hidden column, so anything of that kind found
    // afterwards would be left over from the first draw.
    GridSpec smaller;
    smaller.columns = {{"Only", 900}};
    smaller.AddRow().cells[0].text = "x";
    GridSpecView::DrawGrid(&grid, smaller);
    ASSERT_EQ(grid.columnCount(), 1);
    ASSERT_EQ(grid.rowCount(), 1);
    EXPECT_FALSE(grid.isColumnHidden(0));
    EXPECT_EQ(grid.horizontalHeaderItem(0)->foreground().style(), Qt::NoBrush);
    EXPECT_EQ(grid.item(0, 0)->background().style(), Qt::NoBrush);
    // A widget left with its updates off would hold the right data and stop repainting.
    EXPECT_TRUE(grid.updatesEnabled());
}

TEST(DrawGrid, ShowsCellsInTheWindowColourOverTheOutsideAndPicturesWhereTheySit) {
    QTableWidget grid;
    grid.resize(400, 200);
    GridSpec spec = ThreeColumns();
    spec.look.outside = Colour::Rgb(213, 213, 213);
    spec.look.lines = Colour::Rgb(192, 192, 192);
    spec.look.highlight = false;
    // The fixture gives this cell the same grey as the outside colour set above. Without clearing
    // it, the pixel at x 140 could not tell a cell from the area beyond the columns.
    spec.rows[0].cells[2].back = {};
    GridSpecView::DrawGrid(&grid, spec, TestPicture);
    grid.selectRow(0);
    grid.show();
    // The viewport leaves the headers out, so x 0 is the left edge of column 0 and y 0 the top of
    // row 0.
    const QImage shot = grid.viewport()->grab().toImage();
    const QColor base = QApplication::palette(&grid).color(QPalette::Base);
    // Row 0 (0-19 px), selected but shown plain: column 2 starts at x 50.
    EXPECT_EQ(shot.pixelColor(140, 10), base);
    // Beyond the last column (150 px).
    EXPECT_EQ(shot.pixelColor(300, 10), QColor(213, 213, 213));
    // Row 1 (20-49 px): the strip at the cell's left edge, the centred
    // picture in the middle of column 2 and not at its left.
    EXPECT_EQ(shot.pixelColor(2, 35), QColor(Qt::red));
    EXPECT_EQ(shot.pixelColor(20, 35), QColor(Qt::blue));
    // Column 2 spans x 50 to 149, so a centred 16 px picture covers x 100. Drawn at the left edge
    // it would cover x 55 instead.
    EXPECT_EQ(shot.pixelColor(100, 35), QColor(Qt::red));
    EXPECT_NE(shot.pixelColor(55, 35), QColor(Qt::red));
}

TEST(DrawGrid, HeaderCellsTakeTheGridsHeaderBackgroundAndTheirOwnAlignment) {
    QTableWidget grid;
    grid.resize(400, 200);
    GridSpec spec = ThreeColumns();
    spec.look.headerBack = Colour::Rgb(51, 51, 51);
    // Column 2 aligns its cells left and its header centred. Column 0 sets no header alignment,
    // and its header is expected to follow the column's own Centre.
    spec.columns[2].headerAlign = GridSpec::Align::Centre;
    GridSpecView::DrawGrid(&grid, spec, TestPicture);
    EXPECT_EQ(grid.horizontalHeaderItem(0)->background().color(), QColor(51, 51, 51));
    EXPECT_EQ(grid.horizontalHeaderItem(0)->textAlignment(), int(Qt::AlignHCenter | Qt::AlignVCenter));
    EXPECT_EQ(grid.horizontalHeaderItem(2)->textAlignment(), int(Qt::AlignHCenter | Qt::AlignVCenter));
    EXPECT_EQ(grid.item(0, 2)->textAlignment(), int(Qt::AlignLeft | Qt::AlignVCenter))
        << "the cells keep theirs";
    grid.show();
    // The header as it paints: dark, not the style's light button face.
    const QImage header = grid.horizontalHeader()->grab().toImage();
    // The point lies near the right end of column 2, clear of its centred title. The colour 51,
    // 51, 51 has a lightness of 51, and the limit of 100 leaves room for a style that shades it.
    EXPECT_LT(QColor(header.pixel(140, 3)).lightness(), 100);
}

TEST(MeasuringWindow, AFittedColumnShowsItsTextsWholeInTheWidgetsOwnLayout) {
    QTableWidget grid;
    grid.resize(600, 200);
    GridSpec spec = GridSpecView::NewSpec(&grid);
    // The new spec takes its size from the widget: 600 px times 15 is 9000 twips, and 200 px gives
    // 3000.
    EXPECT_EQ(spec.widthTwips, 9000);
    EXPECT_EQ(spec.heightTwips, 3000);
    // 100 twips are under 7 px, too narrow for either title, so the checks pass only if
    // FixColWidth widens both columns. In column 0 the cell is the longer text, in column 1 the
    // title.
    spec.columns = {{"Account", 100}, {"Photo Path", 100}};
    spec.AddRow().cells = {{"administrator-with-a-long-name"}, {"x"}};
    const GridWindow window = GridSpecView::MeasuringWindow(&grid);
    for (int16_t c = 0; c < 2; ++c) Module_PublicFunction::FixColWidth(window, spec, c);
    GridSpecView::DrawGrid(&grid, spec);
    grid.show();

    QStyle* style = grid.style();
    for (int c = 0; c < 2; ++c) {
        QStyleOptionHeader header;
        header.initFrom(grid.horizontalHeader());
        header.rect = QRect(0, 0, grid.columnWidth(c), grid.horizontalHeader()->height());
        // The style's label rectangle is what remains for the title inside the section, so
        // comparing with the plain column width would overlook the margins.
        const QRect label = style->subElementRect(QStyle::SE_HeaderLabel, &header, grid.horizontalHeader());
        const QString title = grid.horizontalHeaderItem(c)->text();
        EXPECT_GE(label.width(), grid.horizontalHeader()->fontMetrics().horizontalAdvance(title))
            << title.toStdString();
    }
    QStyleOptionViewItem cell;
    cell.initFrom(&grid);
    cell.font = grid.font();
    cell.rect = grid.visualItemRect(grid.item(0, 0));
    // Without HasDisplay the style reserves no room for text, and the rectangle asked for below
    // would say nothing about the cell.
    cell.features = QStyleOptionViewItem::HasDisplay;
    cell.text = grid.item(0, 0)->text();
    const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &cell, &grid);
    EXPECT_GE(text.width(), grid.fontMetrics().horizontalAdvance(cell.text));
}

}  // namespace
