// The split panel's monitor buttons on the grid fixture, with full-screen
// windows that record what the panel asked of them.
#include "client/grid/FullscreenGrid.h"

#include "common/runtime/Module_PublicFunction_Lang.h"
#include "tests/client/grid/GridFixture.h"

#include <gmock/gmock.h>

namespace gridtest {
namespace {

using livegrid::FullscreenGrid;
using Cell = FullscreenGrid::Cell;

class FakeWindows final : public livegrid::IFullScreenWindows {
public:
    int Count() const override { return count; }
    int MonitorOf(int index) const override { return monitors.at(size_t(index)); }
    bool Open(int index) override {
        opened.push_back(index);
        if (onOpen) onOpen();
        return opens;
    }
    int count = 10;
    std::vector<int> monitors{2, 1, 3, 4, 5, 6, 7, 8, 9, 10};
    bool opens = true;
    std::vector<int> opened;
    std::function<void()> onOpen;
};

class MonitorGridTest : public GridTest {
protected:
    void SetUp() override {
        GridTest::SetUp();
        AddRecorder(0, 16, Slots(0, 0, 4));
        grid.CountTotalCH();
        grid.ChangeSplitMode(0, true, 0, 4);
        for (int i = 0; i < 4; ++i) grid.TileState().g_TileConnected[size_t(i)] = -1;
        panel.cellChanged = [this](int r, int c, const Cell&) { changed.emplace_back(r, c); };
    }
    std::vector<std::string> Texts() {
        std::vector<std::string> out;
        for (int r = 0; r < FullscreenGrid::kRows; ++r)
            for (int c = 0; c < FullscreenGrid::kCols; ++c)
                if (!panel.CellAt(r, c).text.empty()) out.push_back(panel.CellAt(r, c).text);
        return out;
    }

    FakeWindows windows;
    FullscreenGrid panel{grid, windows};
    std::vector<std::pair<int, int>> changed;
};

TEST(MonitorGridHover, ColumnsAndRowsFallOnButtonsGapsOrNone) {
    struct Case {
        double at;
        int col;
        int row;
    };
    const Case cases[] = {
        {0, 0, 0},     {599.4, 0, 0}, {599.5, 1, 1},    {674, 1, 1},    {675, 2, 2},  {1349, 3, 3},
        {1350, 4, -1}, {3374, 9, -1}, {3374.6, -1, -1}, {3375, -1, -1}, {-1, -1, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FullscreenGrid::HoverColumn(c.at), c.col) << c.at;
        EXPECT_EQ(FullscreenGrid::HoverRow(c.at), c.row) << c.at;
    }
}

TEST_F(MonitorGridTest, OneButtonPerMonitorAndWindowAtMostTen) {
    struct Case {
        int monitors;
        int windows;
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        {1, 1, {"1"}},
        {3, 2, {"1", "2"}},
        {12, 12, {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}},
    };
    for (const Case& c : cases) {
        windows.count = c.windows;
        panel.DrawFullscreenGrid(c.monitors);
        EXPECT_EQ(Texts(), c.texts) << c.monitors;
    }
    // Buttons sit on the even rows and columns in reading order (the last case).
    EXPECT_EQ(panel.CellAt(0, 8).text, "5");
    EXPECT_EQ(panel.CellAt(2, 0).text, "6");
    EXPECT_EQ(panel.CellAt(2, 0).picture, livegrid::kMonitorButtonPicture);
    EXPECT_EQ(panel.CellAt(1, 0), Cell{});
}

TEST_F(MonitorGridTest, TheButtonUnderTheMouseIsHighlightedAndLeavingRestoresAll) {
    panel.DrawFullscreenGrid(3);
    changed.clear();
    panel.GridFullscreen_MouseMove(700, 10);  // button 2
    EXPECT_EQ(panel.CellAt(0, 2).ink, Cell::Ink::Hover);
    EXPECT_EQ(panel.CellAt(0, 2).picture, livegrid::kMonitorButtonHoverPicture);
    EXPECT_EQ(panel.CellAt(0, 0).ink, Cell::Ink::Normal);
    EXPECT_EQ(panel.CellAt(0, 6).ink, Cell::Ink::Default) << "a place without a window keeps its look";
    changed.clear();
    panel.GridFullscreen_MouseMove(710, 20);
    EXPECT_TRUE(changed.empty()) << "within one cell nothing is redrawn";
    panel.GridFullscreen_MouseMove(1300, 20);  // the gap after button 2
    EXPECT_EQ(panel.CellAt(0, 2).ink, Cell::Ink::Normal);
    EXPECT_EQ(panel.CellAt(0, 2).picture, livegrid::kMonitorButtonPicture);
    panel.GridFullscreen_MouseMove(10, 10);
    panel.Tab_Split_MouseMove();
    EXPECT_EQ(panel.CellAt(0, 0).ink, Cell::Ink::Normal);
    EXPECT_EQ(panel.iMonitorHoverRow, -1);
    EXPECT_EQ(panel.iMonitorHoverCol, -1);
}

TEST_F(MonitorGridTest, AClickOnMonitorOnesButtonStopsTheTilesFirstAndTheyReconnectAfter) {
    panel.DrawFullscreenGrid(3);
    size_t stopsAtOpen = 0;
    windows.onOpen = [&] { stopsAtOpen = Disconnected().size(); };
    dravik.ClearCalls();
    panel.GridFullscreen_Click(0, 2);  // window 2 opens on monitor 1
    EXPECT_EQ(windows.opened, std::vector<int>{1});
    EXPECT_EQ(stopsAtOpen, 64u) << "every tile stopped before the window opened";
    EXPECT_EQ(grid.TileState().g_TileConnected[0], -1) << "the connect timer leaves them alone meanwhile";
    panel.FullScreenClosed(1);
    EXPECT_EQ(grid.TileState().g_TileConnected[0], 0) << "candidates of the connect timer again";

    // A window on another monitor leaves the tiles running; so does a gap.
    grid.TileState().g_TileConnected[0] = -1;
    dravik.ClearCalls();
    panel.GridFullscreen_Click(0, 0);
    panel.GridFullscreen_Click(0, 1);
    panel.GridFullscreen_Click(0, 6);
    panel.FullScreenClosed(0);
    EXPECT_EQ(windows.opened, (std::vector<int>{1, 0}));
    EXPECT_TRUE(Disconnected().empty());
    EXPECT_EQ(grid.TileState().g_TileConnected[0], -1);
}

TEST_F(MonitorGridTest, AWindowOnMonitorOneThatFailsToOpenGivesTheTilesBack) {
    panel.DrawFullscreenGrid(2);
    windows.opens = false;
    panel.GridFullscreen_Click(0, 2);
    EXPECT_EQ(grid.TileState().g_TileConnected[0], 0);
    EXPECT_EQ(logs.size(), 1u);
}

TEST_F(MonitorGridTest, AClickInTheLiveSequenceShowsText137AndOpensNothing) {
    panel.DrawFullscreenGrid(2);
    grid.bSEQEnter = -1;
    panel.GridFullscreen_Click(0, 2);
    EXPECT_TRUE(windows.opened.empty());
    ASSERT_EQ(infos.size(), 1u);
    EXPECT_EQ(infos[0].first, Module_PublicFunction::GetLangText(137));
    EXPECT_EQ(infos[0].second, Module_PublicFunction::GetLangText(570));
}

TEST(MonitorGridTabs, TheTabButtonsChooseThePageAndTheirPictures) {
    using T = FullscreenGrid::TabChoice;
    EXPECT_EQ(FullscreenGrid::Img_Split_Click(0), (T{25, 24, 1}));
    EXPECT_EQ(FullscreenGrid::Img_Split_Click(1), (T{23, 26, 0}));
    EXPECT_EQ(FullscreenGrid::Img_Split_Click(2), std::nullopt);
}

}  // namespace
}  // namespace gridtest
