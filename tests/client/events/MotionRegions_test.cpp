// The motion cells written from a configured region: its own cells, the
// rest of the control's 25 by 32 grid cleared unless the region spans the
// full width or height, the clear mode, and cells that are no digit.
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <tuple>

#include "client/events/MotionRegions.h"
#include "common/config/Module_DB_Access_MDROI.h"

namespace {

using MotionRegions::Set_MD_ROI;

// The control's cells as the writes left them; `calls` counts every write.
struct Grid {
    std::map<std::pair<int32_t, int32_t>, int32_t> cells;
    int calls = 0;
    int32_t channel = -1;
    MotionRegions::CellWriter Writer() {
        return [this](int32_t g, int32_t row, int32_t column, int32_t value) {
            ++calls;
            channel = g;
            cells[{row, column}] = value;
        };
    }
    int Set(int32_t value) const {
        int n = 0;
        for (const auto& [at, v] : cells) n += v == value;
        return n;
    }
};

class MotionRegionsTest : public ::testing::Test {
protected:
    void TearDown() override { g_MDROI.clear(); }
    // A region of `columns` by `rows` whose cell (y, x) counts when `on` says so.
    static int32_t Region(int16_t columns, int16_t rows, const std::function<bool(int, int)>& on) {
        MDROIInfo r;
        r.iCol = columns;
        r.iRow = rows;
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < columns; ++x) r.sROI += on(y, x) ? '1' : '0';
        g_MDROI.push_back(r);
        return static_cast<int32_t>(g_MDROI.size() - 1);
    }
};

TEST_F(MotionRegionsTest, CopiedRegionsAndWhatTheyLeaveOfTheGrid) {
    const auto diagonal = [](int y, int x) { return x == y; };
    // (columns, rows, calls, counting cells, rest of the grid cleared)
    const std::vector<std::tuple<int16_t, int16_t, int, int, bool>> cases = {
        {22, 18, 800, 18, true},   // all 800 cells written
        {32, 10, 320, 10, false},  // full width: nothing beyond the region
        {12, 24, 288, 12, false},  // full height
        {32, 24, 768, 24, false}, {1, 1, 800, 1, true},
    };
    for (const auto& [columns, rows, calls, counting, cleared] : cases) {
        SCOPED_TRACE(std::to_string(columns) + "x" + std::to_string(rows));
        Grid grid;
        const int32_t entry = Region(columns, rows, diagonal);
        Set_MD_ROI(grid.Writer(), 0, 130, entry, columns, rows);
        EXPECT_EQ(grid.calls, calls);
        EXPECT_EQ(grid.channel, 130);
        EXPECT_EQ(grid.Set(-1), counting);
        EXPECT_EQ(grid.cells.count({1, 1}), 1u);
        EXPECT_EQ(grid.cells.count({24, 31}), cleared ? 1u : 0u) << "row 24 is part of the grid";
    }
    Grid grid;
    Set_MD_ROI(grid.Writer(), 0, 0, Region(22, 18, diagonal), 22, 18);
    EXPECT_EQ(grid.cells.at({17, 17}), -1);
    EXPECT_EQ(grid.cells.at({17, 18}), 0);
    EXPECT_EQ(grid.cells.at({18, 18}), 0) << "beyond the region's rows";
    EXPECT_EQ(grid.cells.at({0, 25}), 0) << "beyond its columns";
}

TEST_F(MotionRegionsTest, ClearAndOtherModes) {
    Region(4, 4, [](int, int) { return true; });
    Grid grid;
    Set_MD_ROI(grid.Writer(), 1, 5, 0, 4, 4);
    EXPECT_EQ(grid.calls, 800);
    EXPECT_EQ(grid.Set(0), 800);
    Grid other;
    Set_MD_ROI(other.Writer(), 2, 5, 0, 4, 4);
    Set_MD_ROI(other.Writer(), -1, 5, 0, 4, 4);
    EXPECT_EQ(other.calls, 0);
}

TEST_F(MotionRegionsTest, CellsThatAreNoDigitAreLeftAndLogged) {
    MDROIInfo r;
    r.iCol = 32;
    r.iRow = 2;
    // The second row: "0", "x", "5", then 20 zeros; cut short after them.
    r.sROI = std::string(32, '1');
    r.sROI += "0x5";
    r.sROI.append(20, '0');
    g_MDROI.push_back(r);
    std::vector<std::string> lines;
    Grid grid;
    int failing = 0;
    Set_MD_ROI(
        [&](int32_t g, int32_t row, int32_t column, int32_t value) {
            if (row == 0 && column == 3 && failing++ == 0) throw std::runtime_error("control busy");
            grid.Writer()(g, row, column, value);
        },
        0, 0, 0, 32, 2,
        [&](const std::string& source, const std::string& message) {
            lines.push_back(source + "|" + message);
        });
    EXPECT_EQ(grid.cells.count({1, 1}), 0u) << "'x' leaves the cell";
    EXPECT_EQ(grid.cells.at({1, 2}), -1) << "any digit but 0 counts";
    EXPECT_EQ(grid.cells.count({1, 23}), 0u) << "past the end of the text";
    EXPECT_EQ(grid.cells.count({0, 3}), 0u) << "the failed write";
    EXPECT_EQ(grid.cells.at({0, 4}), -1) << "the next cell goes on";
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("Form_Service - Set_MD_ROI|10 cells"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("control busy"), std::string::npos);
    // An entry that is not in the table: one line, no write.
    lines.clear();
    Grid none;
    Set_MD_ROI(none.Writer(), 0, 0, 7, 4, 4,
               [&](const std::string& s, const std::string& m) { lines.push_back(s + "|" + m); });
    EXPECT_EQ(none.calls, 0);
    EXPECT_EQ(lines.size(), 1u);
}

}  // namespace
