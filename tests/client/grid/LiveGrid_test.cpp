// Split modes and channel assignment on the call-logging streaming control:
// paging, rights, lists and patterns, the sequence refusal, bad input, and
// what reaches the tiles' panes and the control.
#include "tests/client/grid/GridFixture.h"

#include "common/runtime/Module_PublicFunction_Lang.h"
#include "common/runtime/PatternInfo.h"

#include <gmock/gmock.h>

#include <numeric>

namespace gridtest {
namespace {

using ::testing::ElementsAre;

constexpr int16_t kButton4 = 1, kButton9 = 3, kButton16 = 5;

std::vector<int> Range(int first, int last) {
    std::vector<int> out(size_t(last - first + 1));
    std::iota(out.begin(), out.end(), first);
    return out;
}

// Ten configured channels on two recorders, split 4 clicked again and
// again: four pages, the last half empty with numbered tiles, then the
// first page again.
TEST_F(GridTest, PagingTenChannelsOnSplitFour) {
    AddRecorder(0, 8, Slots(0, 0, 6));
    AddRecorder(1, 16, {{1, 0}, {1, 2}, {1, 5}, {1, 9}});
    grid.CountTotalCH();
    ASSERT_EQ(grid.iTotalCH, 10);
    grid.ChangeSplitMode(0, true, 0, 16);

    struct Page {
        std::vector<int32_t> channels;
        std::vector<std::string> osd;
    };
    const Page pages[] = {
        {{0, 1, 2, 3}, {"", "", "", ""}},
        {{4, 5, Gc(1, 0), Gc(1, 2)}, {"", "", "", ""}},
        {{Gc(1, 5), Gc(1, 9), -1, -1}, {"", "", "3", "4"}},
        {{0, 1, 2, 3}, {"", "", "", ""}},
    };
    for (const Page& page : pages) {
        dravik.ClearCalls();
        grid.ImageSplit_Click(kButton4);
        EXPECT_EQ(grid.iSplitMode, 4);
        EXPECT_EQ(Channels(4), page.channels);
        EXPECT_EQ(Osd(4), page.osd);
        // Every tile is stopped and left for the connect timer.
        EXPECT_EQ(Disconnected(), Range(0, 63));
        for (int i = 0; i < livegrid::kTiles; ++i) EXPECT_EQ(grid.TileState().g_TileConnected[size_t(i)], 0);
        for (int i = 4; i < livegrid::kTiles; ++i) EXPECT_EQ(Tile(i)->sOsdString(), "") << i;
    }
    EXPECT_EQ(grid.iPrevSplit, 4);
    EXPECT_TRUE(logs.empty());
}

// Three channels fit one page: the second click on the same split changes
// nothing until another split is chosen.
TEST_F(GridTest, ASplitThatHoldsEveryChannelIgnoresRepeatedClicks) {
    AddRecorder(0, 4, Slots(0, 0, 3));
    grid.CountTotalCH();
    grid.ImageSplit_Click(kButton4);
    EXPECT_EQ(Channels(4), (std::vector<int32_t>{0, 1, 2, -1}));
    EXPECT_EQ(Osd(4), (std::vector<std::string>{"", "", "", "4"}));

    dravik.ClearCalls();
    grid.ImageSplit_Click(kButton4);
    grid.ImageSplit_Click(kButton4);
    EXPECT_TRUE(dravik.Calls().empty());
    EXPECT_EQ(grid.iSplitRepeat, 2);
    EXPECT_EQ(Channels(4), (std::vector<int32_t>{0, 1, 2, -1}));

    grid.ImageSplit_Click(kButton9);
    EXPECT_EQ(grid.iSplitRepeat, 0);
    EXPECT_EQ(grid.iSplitMode, 9);
    EXPECT_EQ(Channels(3), (std::vector<int32_t>{0, 1, 2}));
}

// A channel the group may not view: passed over across all recorders;
// within a pinned recorder it takes its tile, empty and unnumbered.
TEST_F(GridTest, ChannelsHiddenByRightsPinnedAndNot) {
    std::vector<Slot> cells = Slots(0, 0, 6);
    cells[1].power = 1;  // below the group's level 3
    AddRecorder(0, 8, cells);
    grid.CountTotalCH();
    EXPECT_EQ(grid.iTotalCH, 5);  // paging counts what the group may view

    grid.ImageSplit_Click(kButton4);
    EXPECT_EQ(Channels(4), (std::vector<int32_t>{0, 2, 3, 4}));
    // The next page holds the last viewable channel; then paging wraps
    // rather than stopping on a page of empty tiles.
    grid.ImageSplit_Click(kButton4);
    EXPECT_EQ(Channels(4), (std::vector<int32_t>{5, -1, -1, -1}));
    grid.ImageSplit_Click(kButton4);
    EXPECT_EQ(Channels(4), (std::vector<int32_t>{0, 2, 3, 4}));

    grid.lPageZelm = 0;
    grid.lPageZelmStart = 0;
    grid.lPageZelmCH = 6;
    grid.ImageSplit_Click(kButton9);
    EXPECT_EQ(Channels(6), (std::vector<int32_t>{0, -1, 2, 3, 4, 5}));
    EXPECT_EQ(Osd(7), (std::vector<std::string>{"", "", "", "", "", "", "7"}));
    // Six configured channels, six tiles filled: the cycle starts again.
    EXPECT_EQ(grid.lNextCH, 0);
    EXPECT_EQ(grid.lStartCH, 0);
}

// A pattern shorter than its split, and a pattern of split 4 over a grid
// of split 16: tiles 4 to 15 are stopped and hidden, 16 to 63 untouched.
TEST_F(GridTest, PatternsShorterThanTheSplitAndSmallerThanTheGrid) {
    AddRecorder(0, 16, Slots(0, 0, 16));
    grid.CountTotalCH();
    g_PatternInfo = {{"me", 1, 16, "0,1", "all"}, {"me", 2, 4, "3,-1", "two"}};

    grid.ImageSplit_Click(kButton16);
    EXPECT_EQ(Channels(16), (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));

    dravik.ClearCalls();
    grid.ChangeSplitMode(1, false, 1, 4);
    EXPECT_EQ(grid.iSplitMode, 4);
    EXPECT_EQ(grid.iPrevSplit, 16);
    EXPECT_EQ(Channels(16),
              (std::vector<int32_t>{3, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1}));
    // Tile 2 has "-1" and shows its number; tiles past the list do not.
    EXPECT_EQ(Osd(5), (std::vector<std::string>{"", "2", "", "", ""}));
    EXPECT_EQ(Disconnected(), Range(0, 15));
    for (int i = 0; i < livegrid::kTiles; ++i) EXPECT_EQ(grid.Frame(i).visible, i < 4) << i;
    EXPECT_EQ(grid.bListLayout, -1);

    // After a list layout the current split button starts paging afresh.
    grid.ImageSplit_Click(kButton4);
    EXPECT_EQ(Channels(4), (std::vector<int32_t>{0, 1, 2, 3}));
}

// The saved layout comes back and ends single view and the live sequence.
TEST_F(GridTest, TheSavedLayoutComesBack) {
    AddRecorder(0, 8, Slots(0, 5, 3));
    AddRecorder(2, 4, {{2, 2}});
    grid.sSingleViewList = "5,-1,130,7";
    grid.bSingleView = grid.bSEQEnter = -1;
    grid.ChangeSplitMode(3, true, 0, 4);
    EXPECT_EQ(Channels(4), (std::vector<int32_t>{5, -1, 130, 7}));
    EXPECT_EQ(grid.bSingleView, 0);
    EXPECT_EQ(grid.bSEQEnter, 0);
    EXPECT_EQ(grid.iPrevSplit, 4);
}

// During the live sequence a split button is refused with its message,
// after the paging cycle was set back to its start.
TEST_F(GridTest, SplitButtonsAreRefusedDuringTheSequence) {
    AddRecorder(0, 16, Slots(0, 0, 16));
    grid.CountTotalCH();
    grid.ImageSplit_Click(kButton4);
    grid.ImageSplit_Click(kButton4);
    ASSERT_EQ(grid.lNextCH, 8);
    grid.bSEQEnter = -1;
    dravik.ClearCalls();

    grid.ImageSplit_Click(kButton9);
    ASSERT_EQ(infos.size(), 1u);
    EXPECT_EQ(infos[0].first, Module_PublicFunction::GetLangText(137));
    EXPECT_EQ(infos[0].second, Module_PublicFunction::GetLangText(570));
    EXPECT_EQ(grid.iSplitMode, 4);
    EXPECT_EQ(grid.lNextCH, 0);
    EXPECT_EQ(grid.lStartCH, 0);
    EXPECT_TRUE(dravik.Calls().empty());
    EXPECT_EQ(Channels(4), (std::vector<int32_t>{4, 5, 6, 7}));
}

// Each list entry: a channel, "-1", or anything else, which leaves the tile
// empty with its number and writes one log line.
TEST_F(GridTest, ListEntriesOutOfRangeOrUnconfigured) {
    AddRecorder(0, 8, {{0, 0}, {0, 1}, {0, 2, 1}, {0, 9}});  // slot 2 hidden, slot 9 past the count
    struct Case {
        std::string entry;
        int32_t channel;
        std::string osd;
        bool logged;
    };
    const Case cases[] = {
        {"1", 1, "", false},    {" 0 ", 0, "", false}, {"-1", -1, "1", false},  {"2", -1, "", false},
        {"3", -1, "1", true},   {"9", -1, "1", true},  {"1024", -1, "1", true}, {"-5", -1, "1", true},
        {"abc", -1, "1", true}, {"", -1, "", false},   {"1x", -1, "1", true},   {"4294967297", -1, "1", true},
    };
    for (const Case& c : cases) {
        logs.clear();
        int32_t start = 0;
        EXPECT_TRUE(grid.Video_Connect(4, start, 1, c.entry));
        EXPECT_EQ(Channels(1), std::vector<int32_t>{c.channel}) << "\"" << c.entry << "\"";
        EXPECT_EQ(Osd(1), std::vector<std::string>{c.osd}) << "\"" << c.entry << "\"";
        EXPECT_EQ(logs.size(), c.logged ? 1u : 0u) << "\"" << c.entry << "\"";
    }
    ASSERT_FALSE(logs.empty());
    EXPECT_THAT(logs[0], ::testing::StartsWith("Form_MainViewer - Video_Connect: "));
}

// A pattern index or sequence row that does not exist, a split that is no
// layout, split 1 before the first channel: one log line, and the tiles,
// the streams and the frames stay as they were.
TEST_F(GridTest, RequestsWithoutAListOrLayoutLeaveTheGridUnchanged) {
    AddRecorder(0, 16, Slots(0, 0, 16));
    grid.CountTotalCH();
    g_PatternInfo = {{"me", 1, 4, "0,1,2,3", "p"}};
    grid.GetHooks().zelmSeqRow = [](int32_t row) -> std::optional<std::string> {
        if (row == 1) return "4,5";
        return std::nullopt;
    };
    grid.ImageSplit_Click(kButton9);
    const std::vector<int32_t> before = Channels(9);

    struct Case {
        int16_t mode;
        int32_t start;
        int16_t split;
    };
    const Case cases[] = {{1, 1, 4}, {1, -1, 4}, {2, 2, 4}, {2, 0, 4},  {7, 0, 4},  {0, 0, 0},
                          {0, 0, 2}, {0, 0, 3},  {0, 0, 5}, {0, 0, 65}, {0, 0, -1}, {0, -1, 1}};
    for (const Case& c : cases) {
        logs.clear();
        dravik.ClearCalls();
        grid.ChangeSplitMode(c.mode, true, c.start, c.split);
        EXPECT_EQ(logs.size(), 1u) << c.mode << " " << c.start << " " << c.split;
        EXPECT_TRUE(dravik.Calls().empty());
        EXPECT_EQ(Channels(9), before);
        EXPECT_EQ(grid.iSplitMode, 9);
        for (int i = 0; i < livegrid::kTiles; ++i) EXPECT_EQ(grid.Frame(i).visible, i < 9);
    }
    int32_t start = 3;
    EXPECT_FALSE(grid.Video_Connect(1, start, 4, ""));
    EXPECT_TRUE(dravik.Calls().empty());

    // The row that exists is shown.
    grid.ChangeSplitMode(2, false, 1, 4);
    EXPECT_EQ(Channels(4), (std::vector<int32_t>{4, 5, -1, -1}));
}

// A tile is stopped before its channel is written: the control gives a
// pane back the channel it had when its binding ends.
TEST_F(GridTest, AnEmptiedTileKeepsNoChannelOfItsEndedStream) {
    AddRecorder(0, 4, Slots(0, 0, 4));
    int32_t start = 0;
    grid.Video_Connect(4, start, 4, "2,3");
    // The connect timer's call for tiles 0 and 1.
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(dravik.ConnectVideo(grid.TileState().g_TileChannel[size_t(i)], Tile(i), "127.0.0.2", 80,
                                      9877, "admin", "pass", 1, 0, 0),
                  1);
    grid.Video_Connect(4, start, 4, "-1");
    EXPECT_EQ(Channels(4), (std::vector<int32_t>{-1, -1, -1, -1}));
    EXPECT_TRUE(dravik.Tiles().empty());
}

// Stopping for a full-screen window on the first monitor keeps every
// tile's channel; the reverse makes every tile a candidate again.
TEST_F(GridTest, StoppingAndRestartingTheTiles) {
    AddRecorder(0, 4, Slots(0, 0, 4));
    grid.CountTotalCH();
    grid.ImageSplit_Click(kButton4);
    for (int i = 0; i < 4; ++i) grid.TileState().g_TileConnected[size_t(i)] = -1;
    dravik.ClearCalls();

    grid.proVideoStop(true);
    EXPECT_EQ(Disconnected(), Range(0, 63));
    EXPECT_EQ(Channels(4), (std::vector<int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(grid.TileState().g_TileConnected[0], -1);

    grid.proVideoStop(false);
    for (int i = 0; i < livegrid::kTiles; ++i) EXPECT_EQ(grid.TileState().g_TileConnected[size_t(i)], 0);
    EXPECT_EQ(Channels(4), (std::vector<int32_t>{0, 1, 2, 3}));
}

// Every tile of a new layout gets the text size of its pane's height in
// twips divided by 130; the steps of the other parts run in their order.
TEST_F(GridTest, TextSizesAndTheStepsAroundAnAssignment) {
    AddRecorder(0, 4, Slots(0, 0, 1));
    std::vector<std::string> steps;
    grid.GetHooks().initialICON = [&](int tile) {
        if (tile == 0 || tile == 63) steps.push_back("icons " + std::to_string(tile));
    };
    grid.GetHooks().refreshTiles = [&] { steps.push_back("refresh"); };
    grid.GetHooks().checkFishEye = [&] { steps.push_back("fisheye"); };

    grid.ChangeSplitMode(0, true, 0, 4);
    EXPECT_THAT(steps, ElementsAre("icons 0", "icons 63", "refresh"));
    // 551 pixels: rows of 276 and 275 pixels, panes 17 pixels lower.
    EXPECT_EQ(grid.PaneHeight(0), (276 - 17) * 15);
    EXPECT_EQ(grid.PaneHeight(2), (275 - 17) * 15);
    EXPECT_EQ(Tile(0)->lOsdSize(), 3885 / 130);
    EXPECT_EQ(Tile(2)->lOsdSize(), 3870 / 130);

    steps.clear();
    grid.ChangeSplitMode(0, false, 0, 1);
    EXPECT_THAT(steps, ElementsAre("icons 0", "icons 63", "refresh", "fisheye"));
    EXPECT_EQ(Tile(0)->lOsdSize(), (551 - 17) * 15 / 130);
    EXPECT_EQ(grid.iPrevSplit, 4);
    EXPECT_EQ(grid.GetSplitMode(), 1);
}

}  // namespace
}  // namespace gridtest
