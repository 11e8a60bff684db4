// The console's pattern list, its row click, the editing of a wall's list
// and the sequencing controls, on the console logic with recording walls.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "client/service/ServiceLogic.h"
#include "client/startup/StartupGlobals.h"
#include "client/wall/ConsoleLogic.h"
#include "client/wall/IWallWindow.h"
#include "client/wall/WallSequence.h"
#include "common/config/Module_DB_Access_BasicDefault.h"
#include "common/config/Module_DB_Access_FullScreen.h"
#include "common/config/Module_DB_Access_ScreenLayout.h"
#include "common/runtime/Module_GetMonitorInfo.h"
#include "common/runtime/PatternInfo.h"
#include "display/PellionCtrl.h"
#include "platform/rt/Clock.h"
#include "tests/client/fullscreen/FullScreenFixture.h"
#include "tests/client/grid/GridFixture.h"
#include "tests/client/wall/RecordingWall.h"

namespace consolesequencetest {

using wall::ConsoleLogic;

using PatternWall = walltest::RecordingWall;

// Gives each test two walls on a three-monitor desk. The sequence and the console logic share the
// same recording windows and the same `running` flag, so a start made through the console is seen
// at once by the sequence, and a test can fake a running sequence by setting the flag alone.
class ConsoleSequenceTest : public ::testing::Test {
protected:
    void SetUp() override {
        rt::SetClock(&clock);
        // Each monitor is given by its edges, not by its size: the third runs from x 3840 to 5760,
        // so all three are 1920 wide.
        Module_GetMonitorInfo::BuildMonitorTable(
            3, {{0, 0, 1920, 1080}, {1920, 0, 3840, 1080}, {3840, 0, 5760, 1080}});
        g_ScreenVideoWall = {2, 3};
        g_ScreenConsole = 1;
        g_VideoWallTileState.assign(2, WallTileInfo{});
        g_VideoWallInfo.clear();
        StartupGlobals::SizeWindowState(3);
        for (int16_t w = 0; w < 2; ++w) {
            VideoWallInfo rec = Module_DB_Access::DefaultVideoWall(w);
            // Both walls start in split 4 with every channel at -1, which is empty. Later checks
            // for a split of 4 rest on this.
            rec.iDS_FixDisplayMode = 0;
            rec.iSplit = 4;
            rec.Channel.fill(-1);
            g_VideoWallInfo.push_back(rec);
            g_VideoWallOpen[size_t(w)] = kFlagTrue;
            windows.push_back(std::make_unique<PatternWall>(w));
        }
        g_BasicDefault.iVideoWallStyle = 0;
        // Differs from the 30 that the start button's index 2 sets, so a test can tell that the
        // click changed the dwell.
        g_WallSEQDwell = 15;
        g_PatternInfo.clear();
        wall::WallSequence::Seams q;
        // No real timer exists here: switching it only writes the flag that timerEnabled reads
        // back, and steps happen only when a test calls Tick.
        q.setTimer = [this](bool on) { running = on; };
        q.timerEnabled = [this] { return running; };
        q.wall = [this](int w) -> wall::IWallWindow* { return windows.at(size_t(w)).get(); };
        sequence.SetSeams(std::move(q));
    }
    void TearDown() override {
        // The clock is a member of the fixture, so the global pointer to it has to go before the
        // fixture does.
        rt::SetClock(nullptr);
        fullscreentest::ClearRecorders();
        g_PatternInfo.clear();
    }

    // Builds a console on the fixture's walls and loads it. The callbacks capture the fixture, so
    // the returned logic must not outlive it. Wall state set in the globals beforehand is what
    // PickWall later reads into the list.
    std::unique_ptr<ConsoleLogic> Loaded(float listHeight = 2175) {
        ConsoleLogic::Seams s;
        s.wall = [this](int w) -> wall::IWallWindow* { return windows.at(size_t(w)).get(); };
        s.text = [](int32_t n) { return n == 106 ? std::string("Pattern Name") : "#" + std::to_string(n); };
        s.log = [this](const std::string& src, const std::string& d) { logs.push_back(src + ": " + d); };
        s.wallSequenceRunning = [this] { return running; };
        s.sequence = &sequence;
        s.notice = [this](int32_t n) { notices.push_back(n); };
        // Opens nothing: it notes the list it was offered and keeps the callback, so the test
        // itself plays the operator by calling `answer` afterwards. A later dialog replaces the
        // kept callback.
        s.listSelect = [this](const std::string& list, std::function<void(const std::string&)> answer) {
            dialogs.push_back(list);
            this->answer = std::move(answer);
        };
        auto logic = std::make_unique<ConsoleLogic>(std::move(s));
        wall::ConsoleLayout layout;
        layout.wallArea = {0, 0, 800, 533.33F};
        layout.patternList = {200, 300, 3000, listHeight};
        layout.editSeq = {0, 0, 900, 375};
        logic->Form_Load(layout);
        return logic;
    }
    // Registers n patterns of split 4 and makes them the wall's list: n = 3 gives "P1,P2,P3", and
    // n = 0 an empty list. Two walls need different prefixes, or the same names would be
    // registered twice.
    static void Names(int w, int n, const char* prefix = "P") {
        std::string list;
        for (int k = 1; k <= n; ++k) {
            const std::string name = prefix + std::to_string(k);
            fullscreentest::AddPattern(name, 4, "1,2,3,4");
            list += (k > 1 ? "," : "") + name;
        }
        g_VideoWallInfo[size_t(w)].sSEQPatternList = list;
    }
    // Starts at row 1 because row 0 is the header. An entry joins row and name, as in "10:P10", so
    // a test checks both the position and the text.
    static std::vector<std::string> LitNames(const wall::ConsolePatternList& list) {
        std::vector<std::string> lit;
        for (int r = 1; r < list.Rows(); ++r)
            if (list.Row(r).highlighted) lit.push_back(std::to_string(r) + ":" + list.Row(r).name);
        return lit;
    }

    rt::ManualClock clock;
    bool running = false;
    wall::WallSequence sequence;
    std::vector<std::unique_ptr<PatternWall>> windows;
    std::vector<std::string> logs, dialogs;
    std::vector<int32_t> notices;
    std::function<void(const std::string&)> answer;
};

// A height of 2175 holds eight whole rows of 255, so the grid shrinks to 2040, and the edit
// button, 375 high, sits flush with its bottom edge. The header takes one of the eight rows: seven
// names still fit, while the eighth makes nine rows and brings the scroll bar. Shorter lists are
// padded with blank rows to eight.
TEST_F(ConsoleSequenceTest, TheGridHoldsWholeRowsAndScrollsOnlyWhenTheNamesDoNotFit) {
    struct Case {
        int names;
        int rows;
        bool scrollBar;
    };
    for (const Case& c : {Case{0, 8, false}, Case{7, 8, false}, Case{8, 9, true}}) {
        SCOPED_TRACE(c.names);
        // Every pass registers P1, P2 and so on again, so the ones from the pass before have to go
        // first.
        g_PatternInfo.clear();
        Names(0, c.names);
        auto logic = Loaded(2175);
        EXPECT_EQ(logic->PatternList().RowsThatFit(), 8);
        EXPECT_FLOAT_EQ(logic->PatternList().Grid().h, 2040);
        EXPECT_FLOAT_EQ(logic->PatternList().EditButton().y, 300 + 2040 - 375);
        logic->PickWall(0);
        EXPECT_EQ(logic->PatternList().Rows(), c.rows);
        EXPECT_EQ(logic->PatternList().ScrollBar(), c.scrollBar);
        // With no names the index would be 0, which is the header and not a pattern.
        if (c.names > 0) {
            EXPECT_EQ(logic->PatternList().Row(c.names).split, "4");
        }
        EXPECT_TRUE(LitNames(logic->PatternList()).empty());
    }
}

// The position counts the names already shown, so 10 lights row 10, and 0 means the round has
// wrapped and the last name, row 12, is the one on screen. Seven names are visible below the
// header, so row 10 at the bottom puts row 4 on top, and row 12 puts row 6. A held wall is lit but
// not scrolled.
TEST_F(ConsoleSequenceTest, WhileItRunsTheLastShownNameIsLitAndAFollowingWallScrollsToIt) {
    struct Case {
        int16_t pos;
        bool held;
        std::vector<std::string> lit;
        int topRow;
    };
    Names(0, 12);
    for (const Case& c : {Case{10, false, {"10:P10"}, 4}, Case{10, true, {"10:P10"}, 1},
                          Case{0, false, {"12:P12"}, 6}, Case{3, false, {"3:P3"}, 1}}) {
        SCOPED_TRACE(c.pos);
        auto logic = Loaded();
        // Has to be set before PickWall, which fills, lights and scrolls the list from the state
        // it finds.
        running = true;
        g_WallSEQPos[0] = c.pos;
        g_WallSEQFlag[0] = c.held ? kFlagTrue : 0;
        logic->PickWall(0);
        EXPECT_EQ(LitNames(logic->PatternList()), c.lit);
        EXPECT_EQ(logic->PatternList().TopRow(), c.topRow);
        running = false;
    }
    // Stopped: nothing lit, no scrolling.
    auto logic = Loaded();
    logic->PickWall(0);
    // A direct call lights the row even when stopped, but row 10 lies below the visible seven and
    // the top row stays at 1.
    logic->HighLightPattern(0, "P10");
    EXPECT_EQ(LitNames(logic->PatternList()), std::vector<std::string>{"10:P10"});
    EXPECT_EQ(logic->PatternList().TopRow(), 1);
}

// The unknown name keeps its place as a blank row, so the rows after it still match their
// positions in the list and the second Hall is row 4.
TEST_F(ConsoleSequenceTest, TheSameNameTwiceIsLitTwiceAndAGoneNameIsAnEmptyRow) {
    fullscreentest::AddPattern("Hall", 4, "1,2,3,4");
    fullscreentest::AddPattern("Yard", 1, "9");
    g_VideoWallInfo[0].sSEQPatternList = "Hall,Gone,Yard,Hall";
    auto logic = Loaded();
    logic->PickWall(0);
    EXPECT_EQ(logic->PatternList().Row(2).name, "");
    logic->HighLightPattern(0, "Hall");
    EXPECT_EQ(LitNames(logic->PatternList()), (std::vector<std::string>{"1:Hall", "4:Hall"}));
    logic->Grid_PatternList4SEQ_Click(2);
    EXPECT_EQ(g_VideoWallInfo[0].iSplit, 4) << "a gone name does nothing";
}

TEST_F(ConsoleSequenceTest, AClickOnAFreeWallShowsTheLastPatternOfTheNameAndNothingElseDoes) {
    gridtest::AddRecorder(0, 16, gridtest::Slots(0, 0, 16));
    fullscreentest::AddPattern("Hall", 9, "1,2,3,4,5,6,7,8,9");
    // The later of two of one name counts; a missing or bad cell is empty.
    fullscreentest::AddPattern("Hall", 4, "7,x,3");
    g_VideoWallInfo[0].sSEQPatternList = "Hall,Yard";
    fullscreentest::AddPattern("Yard", 1, "9");
    for (int k = 0; k < 9; ++k) g_VideoWallInfo[0].Channel[size_t(k)] = 20 + k;
    auto logic = Loaded();
    logic->PickWall(0);
    logic->Grid_PatternList4SEQ_Click(0);
    EXPECT_EQ(g_VideoWallInfo[0].Channel[0], 20) << "the header";
    running = true;
    logic->Grid_PatternList4SEQ_Click(1);
    EXPECT_EQ(g_VideoWallInfo[0].Channel[0], 20) << "a wall that follows the sequence";
    // With the sequence still running, this flag marks the wall as held, and that alone makes the
    // same click take effect.
    g_WallSEQFlag[0] = kFlagTrue;
    logic->Grid_PatternList4SEQ_Click(1);
    EXPECT_EQ(g_VideoWallInfo[0].iSplit, 4);
    // "7,x,3" becomes 7, -1, 3, and the cells past the end are emptied too: none of the old
    // channels from 20 up survives, even beyond the four of the split.
    EXPECT_EQ(
        std::vector<int32_t>(g_VideoWallInfo[0].Channel.begin(), g_VideoWallInfo[0].Channel.begin() + 6),
        (std::vector<int32_t>{7, -1, 3, -1, -1, -1}));
    EXPECT_EQ(LitNames(logic->PatternList()), std::vector<std::string>{"1:Hall"});
    // Channels count from 0 and labels from 1, so channel 7 reads CH:8.
    EXPECT_EQ(logic->Wall(0).text[0], "NVR :1 CH:8");
}

// Split 9 counts as small and split 16 does not, so the first click finds one usable pattern and
// only raises the notice. Adding Four makes two and the dialog opens.
TEST_F(ConsoleSequenceTest, EditingNeedsTwoSmallPatternsAndTakesTheDialogsAnswer) {
    fullscreentest::AddPattern("Nine", 9, "1");
    fullscreentest::AddPattern("Sixteen", 16, "1");
    g_VideoWallInfo[0].sSEQPatternList = "Nine";
    auto logic = Loaded();
    logic->PickWall(0);
    logic->Cmd_EditSEQList_Click();
    EXPECT_EQ(notices, std::vector<int32_t>{564});
    EXPECT_TRUE(dialogs.empty());

    fullscreentest::AddPattern("Four", 4, "1");
    struct Case {
        const char* answer;
        const char* list;
        int rows;
    };
    // The cases build on each other, because one console and one list serve all three: the third
    // dialog is offered the "Four,Nine" that the second stored. The word "cancel" leaves the list
    // alone, whereas an empty answer clears it.
    for (const Case& c : {Case{"cancel", "Nine", 1}, Case{"Four,Nine", "Four,Nine", 2}, Case{"", "", 0}}) {
        SCOPED_TRACE(c.answer);
        const std::string before = g_VideoWallInfo[0].sSEQPatternList;
        logic->Cmd_EditSEQList_Click();
        ASSERT_EQ(dialogs.back(), before);
        answer(c.answer);
        EXPECT_EQ(g_VideoWallInfo[0].sSEQPatternList, c.list);
        int named = 0;
        // Counts only rows with a name, since blank padding rows are part of Rows().
        for (int r = 1; r < logic->PatternList().Rows(); ++r)
            named += !logic->PatternList().Row(r).name.empty();
        EXPECT_EQ(named, c.rows);
    }
    EXPECT_EQ(notices.size(), 1U);
}

TEST_F(ConsoleSequenceTest, StartStopHoldAndResumeSetTheControlsAndStopGivesTheWallsBack) {
    Names(0, 3);
    Names(1, 2, "Q");
    auto logic = Loaded();
    logic->PickWall(0);
    EXPECT_TRUE(logic->EditSeqEnabled());
    // The same button starts and stops; its index also picks the dwell, here 30 in place of 15.
    logic->Cmd_SEQ_Click(2);
    EXPECT_TRUE(running);
    EXPECT_EQ(g_WallSEQDwell, 30);
    EXPECT_FALSE(logic->DwellEnabled());
    EXPECT_EQ(logic->SeqButtonText(), 118);
    EXPECT_FALSE(logic->EditSeqEnabled());
    EXPECT_TRUE(logic->Wall(0).seqShown);
    EXPECT_EQ(logic->Wall(0).seqPicture, 2);
    EXPECT_FALSE(logic->Wall(0).cellsEnabled);

    sequence.Tick();
    // The sequence in this fixture has no link to the console, so the test reports each step by
    // hand after the tick.
    logic->SequenceStepped(0, "P1");
    EXPECT_EQ(logic->Wall(0).pattern, "Pattern Name:P1");
    EXPECT_EQ(LitNames(logic->PatternList()), std::vector<std::string>{"1:P1"});
    logic->SequenceStepped(1, "Q1");
    EXPECT_EQ(LitNames(logic->PatternList()), std::vector<std::string>{"1:P1"}) << "not the current wall";

    // Here the index is the wall: the first click holds wall 1 and frees its cells, the second
    // lets it follow again and shows Q1 at once, without waiting for a tick.
    logic->Img_SEQctl_Click(1);
    EXPECT_EQ(logic->Wall(1).seqPicture, 1);
    EXPECT_FALSE(logic->Wall(1).patternShown);
    EXPECT_TRUE(logic->Wall(1).cellsEnabled);
    logic->Img_SEQctl_Click(1);
    EXPECT_EQ(windows[1]->shown.back(), "Q1");
    EXPECT_EQ(logic->Wall(1).pattern, "Pattern Name:Q1");
    EXPECT_EQ(LitNames(logic->PatternList()), std::vector<std::string>{"1:P1"}) << "not the current wall";

    // The walls were in split 4 at the start; the patterns took them elsewhere.
    g_VideoWallInfo[0].iSplit = 9;
    windows[0]->split = 9;
    // Stopping must bring back the split from before the start, in the wall's record and in its
    // window alike, so both were moved to 9 first.
    logic->Cmd_SEQ_Click(2);
    EXPECT_FALSE(running);
    EXPECT_TRUE(logic->DwellEnabled());
    EXPECT_EQ(logic->SeqButtonText(), 117);
    EXPECT_FALSE(logic->Wall(0).seqShown);
    EXPECT_EQ(logic->Wall(0).pattern, "");
    EXPECT_TRUE(logic->EditSeqEnabled());
    EXPECT_EQ(g_VideoWallInfo[0].iSplit, 4);
    EXPECT_EQ(windows[0]->split, 4);
    EXPECT_TRUE(LitNames(logic->PatternList()).empty());
}

}  // namespace consolesequencetest
