// Fitting one column to its texts and spreading a grid's spare width.
#include "setup/grid/Module_PublicFunction_Grid.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/TempAppPath.h"

namespace {

using Module_PublicFunction::AdjustColumn;
using Module_PublicFunction::FixColWidth;

// One column under header, with one row per text.
GridSpec OneColumn(const std::string& header, const std::vector<std::string>& texts, int32_t twips = 500) {
    GridSpec grid;
    grid.columns = {{header, twips, GridSpec::Align::Left}};
    // Columns are set before the first AddRow because cell 0 of the new row is written at once.
    for (const std::string& text : texts) grid.AddRow().cells[0].text = text;
    return grid;
}

// Every character as wide as perChar in the cells and perHeaderChar in the header.
GridWindow CharacterWindow(GridWindow::Unit unit, double perChar, double perHeaderChar) {
    GridWindow window;
    window.unit = static_cast<int16_t>(unit);
    // Captured by value, since the function outlives this call's parameters. Width is bytes times
    // a factor, so expected values can be worked out by hand.
    window.textWidth = [=](const std::string& text, bool header) {
        return static_cast<double>(text.size()) * (header ? perHeaderChar : perChar);
    };
    return window;
}

TEST(FixColWidth, FitsTheWidestTextOfHeaderAndCellsByTheWindowsUnit) {
    using Unit = GridWindow::Unit;
    // In twips the widest text gets 90 added: header "abcd" at 300 gives 1200, beats the cell's
    // 1000 and ends at 1290. In pixels the width is multiplied by 18 instead. For the halves, 2 *
    // 500.25 + 90 = 1090.5 goes down to 1090, while 2 * 500.75 + 90 = 1091.5 goes up to 1092.
    struct Case {
        const char* what;
        Unit unit;
        double perChar;
        double perHeaderChar;
        std::string header;
        std::vector<std::string> texts;
        int32_t expected;
    } cases[] = {
        {"twips: 1000 and 6 pixels", Unit::Twips, 100, 100, "ab", {"abcdefghij", "abc"}, 1090},
        {"pixels: 50 times 18", Unit::Pixels, 10, 10, "ab", {"abcde"}, 900},
        {"the header measured in its own font", Unit::Twips, 100, 300, "abcd", {"abcdefghij"}, 1290},
        {"a cell font narrower than the header's", Unit::Twips, 100, 300, "ab", {"abcd"}, 690},
        {"halves round to even, down", Unit::Twips, 500.25, 0, "h", {"ab"}, 1090},
        {"halves round to even, up", Unit::Twips, 500.75, 0, "h", {"ab"}, 1092},
        {"no rows: the header alone", Unit::Twips, 100, 100, "abc", {}, 390},
    };
    for (const Case& c : cases) {
        // The column starts at 500 twips, which no case expects, so a call that left the width
        // alone would fail.
        GridSpec grid = OneColumn(c.header, c.texts);
        FixColWidth(CharacterWindow(c.unit, c.perChar, c.perHeaderChar), grid, 0);
        EXPECT_EQ(grid.columns[0].twips, c.expected) << c.what;
    }
}

TEST(FixColWidth, AnEmptyHeaderOrAnotherUnitKeepsTheWidth) {
    // The cell text would need far more than 777 twips, so an unchanged width shows that the empty
    // header alone stops the fitting.
    GridSpec empty = OneColumn("", {"a very long text indeed"}, 777);
    FixColWidth(CharacterWindow(GridWindow::Unit::Twips, 100, 100), empty, 0);
    EXPECT_EQ(empty.columns[0].twips, 777);

    GridSpec points = OneColumn("ab", {"abcd"}, 777);
    GridWindow window = CharacterWindow(GridWindow::Unit::Twips, 100, 100);
    window.unit = 2;  // points
    FixColWidth(window, points, 0);
    EXPECT_EQ(points.columns[0].twips, 777);
}

TEST(FixColWidth, OnlyTheGivenColumnChangesAndAMissingOneIsLogged) {
    testsupport::TempAppPath app;
    GridSpec grid;
    grid.columns = {{"a", 500}, {"b", 600}};
    // Column 0 would become 690 if it were fitted too, so its 500 shows that index 1 touches only
    // the second column.
    grid.AddRow().cells = {{"abcdef"}, {"abcdefghij"}};
    const GridWindow window = CharacterWindow(GridWindow::Unit::Twips, 100, 100);
    FixColWidth(window, grid, 1);
    EXPECT_EQ(grid.columns[0].twips, 500);
    EXPECT_EQ(grid.columns[1].twips, 1090);
    // One past the last column and one before the first: both must leave the widths as they are.
    FixColWidth(window, grid, 2);
    FixColWidth(window, grid, -1);
    EXPECT_EQ(grid.columns[0].twips, 500);
    EXPECT_NE(app.LogText().find("FixColWidth"), std::string::npos);
}

TEST(FixColWidth, TheTwipsWindowOfPixelMeasurersUsesTheHeadersFontForTheHeader) {
    // Swapped fonts would show: the header at 5 pixels a character is 20 wide and the cell at 8 is
    // 40, which gives 690 instead of 570.
    const GridWindow window = GridWindow::InTwips([](const std::string& t) { return int32_t(t.size()) * 8; },
                                                  [](const std::string& t) { return int32_t(t.size()) * 5; });
    GridSpec grid = OneColumn("abcd", {"abcde"});
    FixColWidth(window, grid, 0);
    // The header: 32 pixels, 480 twips, beats the cell's 25 pixels.
    EXPECT_EQ(grid.columns[0].twips, 480 + 90);
}

// A grid of the given outer size whose columns have the given widths and
// which has `rows` rows of 300 twips under its 300-twip header.
GridSpec Grid(int32_t width, int32_t height, const std::vector<int32_t>& widths, size_t rows) {
    GridSpec grid;
    grid.widthTwips = width;
    grid.heightTwips = height;
    for (const int32_t w : widths) grid.columns.push_back({"h", w});
    for (size_t r = 0; r < rows; ++r) grid.AddRow();
    return grid;
}

// Hidden columns are listed too, as 0, so expected lists need one entry for every column.
std::vector<int32_t> Widths(const GridSpec& grid) {
    std::vector<int32_t> widths;
    for (const GridSpec::Column& c : grid.columns) widths.push_back(c.twips);
    return widths;
}

// The spare width is the grid's width less an allowance and the column sum, shared among columns
// wider than 0. First case: 6000 - 45 - 4000 = 1955, a third rounds to 652, and whole pixels of 15
// twips make it 645. The last visible column gets 652 plus the 7 left over from each of the other
// two, 666. As the share is rounded first, the total can differ from the spare width by a twip or
// so.
TEST(AdjustColumn, SpreadsTheSpareWidthInWholePixelsWithTheRestOnTheLastVisibleColumn) {
    std::vector<int32_t> forty(40, 1000);
    std::vector<int32_t> fortyAfter(40, 1240);
    // 9955 spare over 40 columns rounds to 249, cut to 240; the last gets 249 + 39 * 9 = 600.
    fortyAfter.back() = 1600;
    struct Case {
        const char* what;
        GridSpec grid;
        std::vector<int32_t> expected;
    } cases[] = {
        {"rows fit: allowance 45, share 652, step 645, last step 666",
         Grid(6000, 3000, {1000, 1000, 0, 2000}, 5),
         {1645, 1645, 0, 2666}},
        {"rows overflow: allowance 300, share 567, step 555, last step 591",
         Grid(6000, 3000, {1000, 1000, 0, 2000}, 10),
         {1555, 1555, 0, 2591}},
        {"a share of a half rounds to even", Grid(3350, 3000, {1000, 1000}, 1), {1645, 1659}},
        {"the last visible column takes the rest, hidden ones stay 0",
         Grid(6000, 3000, {1000, 2000, 0}, 1),
         {1000 + 1470, 2000 + 1486, 0}},
        {"past 32767 twips every column stays in the sum", Grid(50000, 3000, forty, 1), fortyAfter},
        {"nothing spare when the width less the allowance equals the sum",
         Grid(4045, 3000, {1000, 1000, 0, 2000}, 1),
         {1000, 1000, 0, 2000}},
        {"columns wider than the grid", Grid(3000, 3000, {1000, 1000, 0, 2000}, 1), {1000, 1000, 0, 2000}},
    };
    // Not const, because AdjustColumn changes the case's own grid in place.
    for (Case& c : cases) {
        AdjustColumn(c.grid);
        EXPECT_EQ(Widths(c.grid), c.expected) << c.what;
    }
}

TEST(AdjustColumn, RowsCountWithTheirOwnHeightsAgainstTheOuterHeight) {
    // Header 300 and rows 300 + 600: 1200 fits a grid 1200 high, not 1199.
    for (const auto& [height, expectedFirst] : {std::pair{1200, 1000 + 465}, std::pair{1199, 1000 + 345}}) {
        GridSpec grid = Grid(3000, height, {1000, 1000}, 2);
        // With both rows at 300 the total would be 900 and fit either height, so only the row's
        // own 600 makes the two cases differ.
        grid.rows[1].twips = 600;
        AdjustColumn(grid);
        EXPECT_EQ(grid.columns[0].twips, expectedFirst) << height;
    }
}

TEST(AdjustColumn, NoVisibleColumnChangesNothingAndIsLogged) {
    testsupport::TempAppPath app;
    // Width 0 means hidden, so there is spare room here but no column to share it among.
    GridSpec grid = Grid(6000, 3000, {0, 0}, 1);
    AdjustColumn(grid);
    EXPECT_EQ(Widths(grid), (std::vector<int32_t>{0, 0}));
    EXPECT_NE(app.LogText().find("AdjustColumn"), std::string::npos);
}

}  // namespace
