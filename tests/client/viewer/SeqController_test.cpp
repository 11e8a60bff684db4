// The SEQ page and the live sequence on the live grid model with the
// call-logging streaming control: the recorder and pattern lists, the page
// sizes the channel count allows, the dwell box's keys and bounds, the
// start-up settings, and the run stepping pages, recorders and patterns on
// ticks, waiting while the streaming control is busy.
#include "client/viewer/SeqController.h"

#include "common/config/Module_DB_Access_DefaultStart.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/PatternInfo.h"
#include "tests/client/grid/GridFixture.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;
using namespace gridtest;
using mainviewer::SeqController;
using mainviewer::SeqList;

namespace {

// Fixture on the live grid of GridTest. The controller is built on first use, so a test can fill
// g_ZelmInfo and g_PatternInfo beforehand. Calling seq.reset() gives the next step a fresh
// controller, but the grid, the recorders and the logs carry over until they are changed or
// cleared.
class SeqTest : public GridTest {
protected:
    // The pattern list starts with one blank entry instead of being empty. Tests that need
    // patterns replace the whole list and use "ann" as the owner.
    void SetUp() override {
        GridTest::SetUp();
        g_LoginUser = "ann";
        g_PatternInfo.assign(1, PatternInfo{"", -1, 0, "", ""});
    }
    // The controller goes first because it was handed pointers to grid and dravik, which belong to
    // the base fixture. The pattern list is global, so it is emptied to keep its entries out of
    // the next test.
    void TearDown() override {
        seq.reset();
        g_PatternInfo.clear();
        GridTest::TearDown();
    }
    // Returns the current controller, building it when there is none. Its log seam joins source
    // and description with ": " into logs, which the tests search by text.
    SeqController& Seq() {
        if (!seq) {
            SeqController::Seams seams;
            seams.grid = &grid;
            seams.streams = &dravik;
            seams.log = [this](const std::string& s, const std::string& d) { logs.push_back(s + ": " + d); };
            seq = std::make_unique<SeqController>(std::move(seams));
        }
        return *seq;
    }
    // The SEQ tab entered: lists built, page sizes judged, "SEQ ALL" chosen.
    void Enter() {
        // The order matters: the channels are counted before JudgeSEQopt, which picks a page size
        // by that count, and the size is settled before "SEQ ALL" is chosen. The hold flag is up
        // only around this programmatic click, so that later clicks in a test count as the user's
        // own.
        grid.bSEQEnter = -1;
        grid.CountTotalCH();
        Seq().ListZelmSEQ_Set();
        Seq().ListPatternSEQ_Set();
        Seq().JudgeSEQopt();
        Seq().bSEQViewHold = -1;
        Seq().optSEQMode_Click(0);
        Seq().bSEQViewHold = 0;
    }
    // Calls the timer handler directly, so no real time passes and a dwell is measured purely in
    // ticks.
    void Ticks(int n) {
        for (int i = 0; i < n; ++i) Seq().timeSEQ_Timer();
    }
    // Ticks until the tiles change (at most `limit`); how many it took.
    int TicksToStep(int limit = 400) {
        // Tiles and split are copied before the first tick, since a step may change either one. A
        // step that lands on an identical page goes unnoticed and ends in -1. The default limit of
        // 400 lies above the longest dwell, 300, so a running sequence has time to step.
        const auto before = grid.TileState().g_TileChannel;
        const int16_t split = grid.iSplitMode;
        for (int i = 1; i <= limit; ++i) {
            Seq().timeSEQ_Timer();
            if (grid.TileState().g_TileChannel != before || grid.iSplitMode != split) return i;
        }
        return -1;
    }
    const std::string& Dwell() { return Seq().State().txtSEQ; }

    std::unique_ptr<SeqController> seq;
};

}  // namespace

// Numbers on show are one-based, so recorder 1 is row "2". Its channels become 1 * 64 + slot,
// giving 64, 65 and 67; the gap at slot 2 is closed up and -1 fills the tail. Three channels need
// a page of 4, twenty need 25 and forty need 64.
TEST_F(SeqTest, RecorderRowsListTheirChannelsAndThePageThatHoldsThem) {
    AddRecorder(1, 8, {{1, 0}, {1, 1}, {1, 3}});
    AddRecorder(2, 32, Slots(2, 0, 20));
    AddRecorder(4, 64, Slots(4, 0, 40));
    g_ZelmInfo[1].sZelm_Name = "Hall";
    Seq().ListZelmSEQ_Set();
    const auto& rows = Seq().State().zelmRows;
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].number, "2");
    EXPECT_EQ(rows[0].name, "Hall");
    EXPECT_EQ(rows[0].split, "4");
    EXPECT_EQ(rows[0].channels, "64,65,67,-1,-1,-1,-1,-1");
    EXPECT_EQ(rows[1].split, "25");
    EXPECT_EQ(rows[2].number, "5");
    EXPECT_EQ(rows[2].split, "64");
    // Checks both sides of the size limits: 16 channels still fit a page of 16, while 17 go up to
    // 25, and 36 fit 36 while 37 go up to 64. No channels at all still give a page of 1.
    for (const auto& [n, split] : std::vector<std::pair<int, int16_t>>{
             {0, 1}, {1, 1}, {2, 4}, {5, 6}, {9, 9}, {13, 13}, {16, 16}, {17, 25}, {36, 36}, {37, 64}})
        EXPECT_EQ(SeqController::ZelmRowSplit(n), split) << n << " channels";
}

// Bob's pattern and the one without a name are left out, so two of the four entries remain.
TEST_F(SeqTest, PatternRowsAreTheLoginUsersNamedPatternsInListOrder) {
    g_PatternInfo = {{"ann", 1, 9, "0", "Yard"},
                     {"bob", 2, 4, "0", "Gate"},
                     {"ann", 3, 4, "0", ""},
                     {"ann", 4, 16, "0", "Hall"}};
    Seq().ListPatternSEQ_Set();
    const auto& rows = Seq().State().patternRows;
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].name, "Yard");
    EXPECT_EQ(rows[1].id, "4");
    EXPECT_EQ(rows[1].split, "16");
    // The position is the index in g_PatternInfo, not the row: "Hall" is the second row but entry
    // 3 of the list.
    EXPECT_EQ(rows[1].position, "3");
}

// The cases sit around the limits. With no channel or one there is nothing to page through, so no
// size is chosen (-1) and Start and the dwell box are disabled. Five channels choose option 1 with
// two sizes enabled; going from 16 to 17 channels opens one more size and moves the choice up to
// it.
TEST_F(SeqTest, TheChannelCountDecidesThePageSizes) {
    struct Case {
        int channels;
        int16_t chosen;
        int enabled;
    };
    for (const Case c : {Case{0, -1, 0}, {1, -1, 0}, {5, 1, 2}, {16, 4, 5}, {17, 5, 6}}) {
        SCOPED_TRACE(c.channels);
        // The recorder table is global, so it is blanked for each case; otherwise the channels of
        // an earlier case would be counted too.
        for (ZelmInfo& z : g_ZelmInfo) z = ZelmInfo{};
        seq.reset();
        if (c.channels > 0) AddRecorder(0, 64, Slots(0, 0, c.channels));
        Enter();
        const auto& s = Seq().State();
        EXPECT_EQ(s.optSEQViewCH, c.chosen);
        EXPECT_EQ(std::count(s.viewEnabled.begin(), s.viewEnabled.end(), true), c.enabled);
        EXPECT_EQ(s.cmdEnabled, c.channels >= 2);
        EXPECT_EQ(s.txtEnabled, c.channels >= 2);
    }
    // Five channels: the first four on show.
    EXPECT_EQ(grid.iSplitMode, 16);
    for (ZelmInfo& z : g_ZelmInfo) z = ZelmInfo{};
    seq.reset();
    AddRecorder(0, 8, Slots(0, 0, 5));
    Enter();
    EXPECT_EQ(grid.iSplitMode, 4);
    EXPECT_EQ(Channels(4), (std::vector<int32_t>{0, 1, 2, 3}));
}

// A list sequence needs at least two ticked rows, so Start and the dwell box follow the number of
// ticks in both directions. The row argument of ItemCheck is one-based: 1 and 3 are the first and
// last of three rows.
TEST_F(SeqTest, TickingASecondRowEnablesStartAndTheKindsLeaveTheGridAlone) {
    for (int r = 0; r < 3; ++r) AddRecorder(r, 4, Slots(r, 0, 2));
    Enter();
    Seq().optSEQMode_Click(1);
    EXPECT_EQ(Seq().State().listShown, 1);
    EXPECT_FALSE(Seq().State().cmdEnabled);
    const auto page = grid.TileState().g_TileChannel;
    Seq().ListZelmSEQ_ItemCheck(1, true);
    EXPECT_FALSE(Seq().State().cmdEnabled);
    Seq().ListZelmSEQ_ItemCheck(3, true);
    EXPECT_TRUE(Seq().State().cmdEnabled);
    EXPECT_TRUE(Seq().State().txtEnabled);
    Seq().ListZelmSEQ_ItemCheck(3, false);
    EXPECT_FALSE(Seq().State().cmdEnabled);
    EXPECT_FALSE(Seq().State().txtEnabled);
    Seq().optSEQMode_Click(2);
    EXPECT_EQ(grid.TileState().g_TileChannel, page) << "choosing a list shows nothing";

    // "SEQ ALL" by hand shows the first page again.
    grid.ChangeSplitMode(0, false, 64, 4);
    // The grid was moved to channel 64 first, so that the return to the first page can be seen.
    // "SEQ ALL" runs across recorders: recorder 0 has only two channels, so the page of four is
    // filled up with 64 and 65 from recorder 1.
    Seq().optSEQMode_Click(0);
    EXPECT_EQ(Seq().State().listShown, -1);
    EXPECT_EQ(Channels(4), (std::vector<int32_t>{0, 1, 64, 65}));
    EXPECT_TRUE(Seq().State().cmdEnabled);
}

TEST_F(SeqTest, TheDwellBoxTakesDigitsAndBackspaceOnly) {
    for (const auto& [key, passes] : std::vector<std::pair<int16_t, bool>>{
             {'0', true}, {'9', true}, {8, true}, {',', false}, {'a', false}, {'-', false}, {13, false}}) {
        int16_t k = key;
        // The key goes in by reference and is set to 0 to swallow it, so it needs a variable of
        // its own. Code 8 is backspace and passes; 13, the Enter key, does not.
        SeqController::txtSEQ_KeyPress(k);
        EXPECT_EQ(k != 0, passes) << "key " << key;
    }
}

// The start-up list holds one-based recorder numbers, so "3" ticks the row of recorder 2. The kind
// is judged by the number of entries in the list, not by the rows found.
TEST_F(SeqTest, StartUpListsTickTheirRowsAndChooseAKindOnlyWhenUsable) {
    AddRecorder(2, 4, Slots(2, 0, 2));
    AddRecorder(4, 4, Slots(4, 0, 2));
    DefaultStartInfo start;
    start.iSEQMode = 1;
    start.iSEQTime = 12;
    start.sSEQZelmList = "3";
    Enter();
    Seq().FillValuetoLIST(start);
    EXPECT_THAT(Seq().State().zelmRows[0].checked, true);
    EXPECT_FALSE(Seq().State().zelmRows[1].checked);
    EXPECT_EQ(Seq().State().optSEQMode, 0) << "one entry is no sequence";
    EXPECT_EQ(Dwell(), "12");

    seq.reset();
    Enter();
    // Two entries are enough to choose the recorder kind although 9 matches no row. Start is
    // judged by the ticked rows instead, and with just one it stays disabled.
    start.sSEQZelmList = "3,9";
    Seq().FillValuetoLIST(start);
    EXPECT_TRUE(Seq().State().zelmRows[0].checked);
    EXPECT_EQ(Seq().State().optSEQMode, 1);
    EXPECT_FALSE(Seq().State().cmdEnabled) << "one row ticked";
}

// Start shows the first ticked recorder and each step goes to the next ticked one. With 1 and 3
// ticked, row 2 is skipped; with 1 and 2 ticked, the walk wraps without visiting the unticked row
// 3.
TEST_F(SeqTest, RecorderStepsWalkTheTickedRowsAndWrap) {
    for (int r = 0; r < 3; ++r) AddRecorder(r, 4, Slots(r, 0, 2));
    struct Case {
        std::vector<int> ticked;
        std::vector<int> steps;
    };
    for (const Case& c : {Case{{1, 3}, {3, 1, 3}}, Case{{1, 2}, {2, 1, 2}}}) {
        seq.reset();
        Enter();
        Seq().optSEQMode_Click(1);
        for (int r : c.ticked) Seq().ListZelmSEQ_ItemCheck(r, true);
        Seq().SetDwellText("5");
        Seq().cmdSEQ_Click();
        ASSERT_TRUE(Seq().State().running);
        EXPECT_EQ(Seq().lSEQZelmRow, 1);
        EXPECT_EQ(Channels(2), (std::vector<int32_t>{0, 1}));
        std::vector<int> shown;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            ASSERT_GT(TicksToStep(), 0);
            // Turns the first tile's channel back into a one-based recorder number, for example
            // 128 / 64 + 1 = 3.
            shown.push_back(grid.TileState().g_TileChannel[0] / 64 + 1);
        }
        EXPECT_EQ(shown, c.steps);
        // The same button stops a running sequence. Both cases end away from recorder 1, so the
        // return to channel 0 is a real change, and the counter goes back to 0.
        Seq().cmdSEQ_Click();
        EXPECT_FALSE(Seq().State().running);
        EXPECT_EQ(grid.TileState().g_TileChannel[0], 0) << "Stop shows the first ticked recorder";
        EXPECT_EQ(Seq().iSEQCount, 0);
    }
}

TEST_F(SeqTest, PatternStepsShowTheTickedPatterns) {
    AddRecorder(0, 8, Slots(0, 0, 8));
    g_PatternInfo = {{"ann", 1, 4, "0,1,2,3", "A"}, {"ann", 2, 1, "5", "B"}, {"ann", 3, 9, "7", "C"}};
    Enter();
    Seq().optSEQMode_Click(2);
    Seq().ListPatternSEQ_ItemCheck(2, true);
    Seq().ListPatternSEQ_ItemCheck(3, true);
    // Start shows the first ticked pattern, "B", and not the first row. The step to "C" brings
    // that pattern's own split of 9, with -1 in the tiles after its single channel.
    Seq().cmdSEQ_Click();
    EXPECT_EQ(grid.iSplitMode, 1);
    EXPECT_EQ(Channels(1), (std::vector<int32_t>{5}));
    ASSERT_GT(TicksToStep(), 0);
    EXPECT_EQ(grid.iSplitMode, 9);
    EXPECT_EQ(Channels(2), (std::vector<int32_t>{7, -1}));
}

// Start forces the typed dwell into 5 to 300, and an empty box counts as too small. While the
// sequence runs, the box and the frames are locked and the button offers Stop.
TEST_F(SeqTest, TheDwellIsBoundedAndCountedInTicks) {
    AddRecorder(0, 16, Slots(0, 0, 16));
    for (const auto& [typed, shown] : std::vector<std::pair<std::string, std::string>>{
             {"3", "5"}, {"999", "300"}, {"", "5"}, {"0", "5"}, {"12", "12"}}) {
        seq.reset();
        Enter();
        Seq().SetDwellText(typed);
        Seq().cmdSEQ_Click();
        EXPECT_EQ(Dwell(), shown) << "typed \"" << typed << "\"";
        EXPECT_FALSE(Seq().State().txtEnabled);
        EXPECT_FALSE(Seq().State().framesEnabled);
        EXPECT_EQ(Seq().State().cmdText, SeqController::kStopText);
    }
    seq.reset();
    Enter();
    Seq().SetDwellText("3");
    Seq().cmdSEQ_Click();
    std::vector<std::string> countdown;
    // The box counts down to "0" and the tick after that steps, so a dwell of 5 keeps a page for 6
    // ticks. The step puts "5" back, which makes the next page last 6 ticks as well.
    for (int i = 0; i < 5; ++i) {
        Ticks(1);
        countdown.push_back(Dwell());
    }
    EXPECT_THAT(countdown, ElementsAre("4", "3", "2", "1", "0"));
    EXPECT_EQ(TicksToStep(), 1) << "the 6th tick steps";
    EXPECT_EQ(Dwell(), "5");
    EXPECT_EQ(TicksToStep(), 6);
}

TEST_F(SeqTest, ABusyStreamingControlHoldsTheStepUntilItIsFree) {
    AddRecorder(0, 16, Slots(0, 0, 16));
    Enter();
    Seq().SetDwellText("10");
    Seq().cmdSEQ_Click();
    dravik.SetResult(55, 1);
    const auto page = grid.TileState().g_TileChannel;
    // A dwell of 10 makes the step due on tick 11, so 30 ticks run well past it. The box waits at
    // "0" instead of going below, and once the control is free a single tick steps, with no new
    // countdown.
    Ticks(30);
    EXPECT_EQ(grid.TileState().g_TileChannel, page);
    EXPECT_EQ(Dwell(), "0");
    dravik.SetResult(55, 0);
    EXPECT_EQ(TicksToStep(1), 1);
}

// Ten channels on pages of four leave a last page of 8, 9 and two empty tiles, after which the
// first page returns.
TEST_F(SeqTest, SeqAllPagesThroughTheViewableChannelsThenStartsAgain) {
    // Ten channels; then the same with two of them hidden from the group.
    for (const bool hidden : {false, true}) {
        SCOPED_TRACE(hidden ? "hidden" : "all viewable");
        for (ZelmInfo& z : g_ZelmInfo) z = ZelmInfo{};
        seq.reset();
        std::vector<Slot> cams = Slots(0, 0, 10);
        // If the hidden channels 10 and 11 were counted, they would fill the two empty tiles of
        // the third page.
        if (hidden) cams.push_back({0, 10, 1}), cams.push_back({0, 11, 1});
        AddRecorder(0, 16, cams);
        Enter();
        Seq().optSEQViewCH_Click(1);
        Seq().SetDwellText("5");
        Seq().cmdSEQ_Click();
        std::vector<std::vector<int32_t>> pages{Channels(4)};
        for (int i = 0; i < 3; ++i) {
            ASSERT_EQ(TicksToStep(), 6);
            pages.push_back(Channels(4));
        }
        EXPECT_THAT(pages, ElementsAre(std::vector<int32_t>{0, 1, 2, 3}, std::vector<int32_t>{4, 5, 6, 7},
                                       std::vector<int32_t>{8, 9, -1, -1}, std::vector<int32_t>{0, 1, 2, 3}));
    }
}

TEST_F(SeqTest, AStepWithNoTickedRowEndsAndKeepsThePage) {
    for (int r = 0; r < 2; ++r) AddRecorder(r, 4, Slots(r, 0, 2));
    // The start-up names recorders that are no longer there.
    DefaultStartInfo start;
    start.iSEQMode = 1;
    start.iSEQTime = 5;
    start.sSEQZelmList = "7,8";
    Enter();
    const auto page = grid.TileState().g_TileChannel;
    logs.clear();
    // The list has two entries, enough to choose the kind and start, though neither matches a row.
    Seq().StartFromSettings(start);
    EXPECT_EQ(Seq().State().optSEQMode, 1);
    EXPECT_TRUE(Seq().State().running) << "it starts all the same";
    // With a dwell of 5 the steps fall on ticks 6 and 12, so with the line at Start the log holds
    // three lines.
    Ticks(12);
    EXPECT_EQ(grid.TileState().g_TileChannel, page);
    EXPECT_EQ(
        std::count_if(logs.begin(), logs.end(),
                      [](const std::string& l) { return l.find("no recorder row is ticked") != l.npos; }),
        3)
        << "one line at Start, one per step";
}

TEST_F(SeqTest, LeavingTheTabKeepsTheCounter) {
    AddRecorder(0, 16, Slots(0, 0, 16));
    Enter();
    Seq().SetDwellText("10");
    Seq().cmdSEQ_Click();
    Ticks(4);
    // Leaving the tab stops the run without clearing iSEQCount, unlike a click on Stop.
    Seq().StopOnLeave();
    EXPECT_FALSE(Seq().State().running);
    EXPECT_TRUE(Seq().State().framesEnabled);
    EXPECT_EQ(Seq().State().cmdText, SeqController::kStartText);
    EXPECT_EQ(Seq().iSEQCount, 4);
    Seq().SetDwellText("10");  // as the tab strip leaves it
    Seq().cmdSEQ_Click();
    // A dwell of 10 steps on tick 11, and 4 ticks were already counted before leaving, so 7
    // remain.
    EXPECT_EQ(TicksToStep(), 7) << "the old count goes on";
}
