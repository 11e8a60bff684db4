// The tab strips on a fake view: the question before leaving a running
// sequence, entering and leaving the SEQ page (layout kept and restored,
// PTZ released, dwell bounded), the PRESET page's guard, the information
// panel's tick and the row counter.
#include "client/viewer/SidePanelTabs.h"

#include "client/viewer/MainViewerModel.h"
#include "common/config/Module_DB_Access_DefaultStart.h"
#include "common/config/Module_DB_Access_Users.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "tests/client/viewer/ViewerFakes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace viewertest {
namespace {

using namespace mainviewer;
using ::testing::ElementsAre;

struct FakeSideView : SidePanelView {
    // Held by reference, so the Record must be constructed before the view and outlive it.
    Record& rec;
    explicit FakeSideView(Record& r) : rec(r) {}
    bool seqRunning = false;
    bool answerYes = false;
    int page = 0;
    std::string dwell = "10";
    int zelmRows = 0, patternRows = 0;
    // Starts all enabled, so a false found later proves that the tab code disabled that option.
    std::array<bool, 3> seqMode{true, true, true};
    std::vector<std::string> recorders, channels;
    int selectedRecorder = -1, selectedChannel = -1;
    std::array<int32_t, 64> tiles{};
    std::string clock, cpu;
    int cpuValue = -1;

    bool SeqRunning() override { return seqRunning; }
    bool AskYesNo(const std::string& text, const std::string&) override {
        rec.Note("ask " + text);
        return answerYes;
    }
    void ChangeMenuPosition(int16_t i) override { rec.Note("menu position " + std::to_string(i)); }
    void ShowSidePage(int p) override {
        page = p;
        rec.Note("side page " + std::to_string(p));
    }
    void HideChannelStatus() override { rec.Note("hide channel status"); }
    int32_t TileChannel(int tile) override { return tiles[size_t(tile)]; }
    void EnableSeqDwell(bool) override {}
    std::string SeqDwell() override { return dwell; }
    void SetSeqDwell(const std::string& t) override { dwell = t; }
    void FillSeqLists() override { rec.Note("fill seq lists"); }
    int SeqZelmRows() override { return zelmRows; }
    int SeqPatternRows() override { return patternRows; }
    void EnableSeqMode(int option, bool on) override { seqMode[size_t(option)] = on; }
    void JudgeSEQopt() override { rec.Note("JudgeSEQopt"); }
    void ChooseSeqAll() override { rec.Note("seq all"); }
    void StopSeq() override { rec.Note("stop seq"); }
    void SetPTZChannel(int32_t g) override { rec.Note("PTZChannel " + std::to_string(g)); }
    void HideLensMode() override {}
    void PTZIConChange() override { rec.Note("PTZIConChange"); }
    std::vector<std::string> PresetRecorders() override { return recorders; }
    int SelectedPresetRecorder() override { return selectedRecorder; }
    void SelectPresetRecorder(int i) override { selectedRecorder = i; }
    std::vector<std::string> PresetChannels() override { return channels; }
    void SelectPresetChannel(int i) override { selectedChannel = i; }
    void ShowPtzPage(int p) override { rec.Note("ptz page " + std::to_string(p)); }
    void ShowInfoPage(int p) override { rec.Note("info page " + std::to_string(p)); }
    void SetClock(const std::string& t) override { clock = t; }
    void SetProcessorLoad(const std::string& t, int v) override {
        cpu = t;
        cpuValue = v;
    }
};

// The member order matters: rec and logs come first because model and view take them while being
// constructed.
class TabsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The language is set before anything is clicked because the tests compare the wording of
        // the question.
        Module_PublicFunction::SetLanguage(1);
        g_UserGroup.assign(1, UserGroupItem{});
        g_UserGroup[0].iPower = 3;
        tabs().Attach(&view);
    }
    SidePanelTabs& tabs() { return model.Tabs(); }

    Record rec;
    LogLines logs;
    MainViewerModel model{logs.Fn()};
    FakeSideView view{rec};
};

// The argument is the number of the caption, not of the page: caption 9 opens page 5.
TEST_F(TabsTest, LeavingARunningSequenceAsksFirst) {
    view.seqRunning = true;
    tabs().lbTabSelect_Click(1);
    // The exact list proves that after a No nothing further was noted: no page change and no stop.
    EXPECT_THAT(rec.calls, ElementsAre("hide channel status", "ask Do you want to stop SEQ mode?"));
    EXPECT_EQ(view.page, 0) << "No keeps the page";
    view.answerYes = true;
    tabs().lbTabSelect_Click(9);
    EXPECT_EQ(view.page, 5);
    EXPECT_GE(rec.At("stop seq"), 0);
}

// Entering the page stores the tiles as text and leaving it rebuilds them, including an empty tile
// in the middle.
TEST_F(TabsTest, TheSeqPageKeepsTheLayoutAndLeavingRestoresIt) {
    AddRecorder(0, 4, {{0}, {1}, {2}, {3}});
    livegrid::LiveGrid& grid = model.Grid();
    grid.ChangeSplitMode(0, true, 0, 4);
    // The stored list is read from the view's tiles. The -1 in third place differs from the plain
    // run of channels given to the grid, so it shows where the text came from.
    view.tiles = {0, 1, -1, 3};
    view.zelmRows = 1;
    view.patternRows = 2;
    model.Tiles().lPTZCh_Enable = 2;
    tabs().lbTabSelect_Click(4);
    EXPECT_EQ(view.page, 4);
    EXPECT_EQ(grid.bSEQEnter, -1);
    EXPECT_EQ(grid.sSingleViewList, "0,1,-1,3");
    // As with ticked rows, a sequence needs two entries to move between: one recorder row disables
    // option 1, two pattern rows leave option 2 enabled.
    EXPECT_FALSE(view.seqMode[1]) << "one named recorder: no recorder sequence";
    EXPECT_TRUE(view.seqMode[2]);
    EXPECT_EQ(model.Tiles().lPTZCh_Enable, -1);
    EXPECT_GE(rec.At("PTZChannel -1"), 0);
    EXPECT_LT(grid.Frame(0).icons[livegrid::kIconSanp].top, 0) << "icons above the tile";
    // The page sizes have to be judged before "SEQ ALL" is chosen, because the page it shows
    // depends on the size.
    EXPECT_LT(rec.At("JudgeSEQopt"), rec.At("seq all"));

    // The grid is moved to 9 tiles so that the return to 4 can come only from the stored layout.
    grid.ChangeSplitMode(0, false, 0, 9);
    view.dwell = "400";
    // With this setting the dwell is kept on leaving and only forced into its bounds, so 400
    // becomes 300 and not the default 10.
    g_DefaultStart.iFixDisplayMode = 2;
    tabs().lbTabSelect_Click(0);
    EXPECT_EQ(grid.bSEQEnter, 0);
    EXPECT_EQ(grid.iSplitMode, 4);
    EXPECT_EQ(grid.TileState().g_TileChannel[2], -1);
    EXPECT_EQ(grid.TileState().g_TileChannel[3], 3);
    EXPECT_EQ(view.dwell, "300") << "kept, bounded";
    EXPECT_EQ(grid.Frame(0).icons[livegrid::kIconSanp].top, livegrid::kIconTopAtDesign);
}

// Text that is not a number counts as too short a dwell and gives "5". The processor bar stops at
// 100, and a negative reading gives 1, while "0%" and an empty text give 0.
TEST(TabsRules, DwellAndProcessorBarBounds) {
    const std::pair<const char*, const char*> dwell[] = {{"400", "300"}, {"300", "300"}, {"3", "5"},
                                                         {"abc", "5"},   {"12", "12"},   {"299", "299"}};
    for (const auto& [in, out] : dwell) EXPECT_EQ(SidePanelTabs::BoundedDwell(in), out) << in;
    const std::pair<const char*, int> cpu[] = {{"37%", 37}, {"-5%", 1}, {"140%", 100}, {"0%", 0}, {"", 0}};
    for (const auto& [in, out] : cpu) EXPECT_EQ(SidePanelTabs::ProcessorBarValue(in), out) << in;
}

// A dwell of 3 would become 5 if it were only bounded, so "10" shows that it was reset. The SEQ
// page is not entered first; choosing another caption is enough.
TEST_F(TabsTest, LeavingTheSeqPageResetsTheDwellUnlessTheExitLayoutIsKept) {
    view.dwell = "3";
    tabs().lbTabSelect_Click(2);
    EXPECT_EQ(view.dwell, "10");
}

// The first two clicks come while no recorder is listed, so neither changes the page.
TEST_F(TabsTest, ThePtzStripChangesPageOnlyWithARecorderChosen) {
    tabs().lbTabSelect_Click(6);
    tabs().lbTabSelect_Click(5);
    EXPECT_EQ(rec.Starting("ptz page"), std::vector<std::string>{});
    AddRecorder(1, 8, {{4, true}});
    // The channel row is found by the sub-channel number and not by the slot: slot 4 carries
    // number 5, which matches "5:B".
    g_ZelmInfo[1].iSub_Channel[4] = 5;
    view.recorders = {"1:Front", "2:Back"};
    view.channels = {"1:A", "5:B"};
    // 68 stands for recorder 1, slot 4. Opening the PRESET page selects that camera in both lists:
    // "2:Back" at index 1 and "5:B" at index 1.
    model.Tiles().lPTZCh_Enable = 64 + 4;
    tabs().lbTabSelect_Click(6);
    EXPECT_EQ(view.selectedRecorder, 1);
    EXPECT_EQ(view.selectedChannel, 1);
    tabs().lbTabSelect_Click(5);
    tabs().lbTabSelect_Click(8);
    EXPECT_EQ(rec.Starting("ptz page"), (std::vector<std::string>{"ptz page 1", "ptz page 0"}));
    EXPECT_EQ(rec.Starting("info page"), std::vector<std::string>{"info page 1"});
    // Five clicks were made in all, and the two that were refused hid the channel status too.
    EXPECT_EQ(rec.Starting("hide channel status").size(), 5u) << "every caption but STATUS";
}

TEST_F(TabsTest, TheTickShowsClockAndLoadAndTheCounterStopsAtItsLimit) {
    int calls = 0;
    // The second reading throws, to show that the tick catches the failure, logs it once and
    // leaves the last text standing.
    tabs().SetCpu([&]() -> std::string {
        if (++calls == 2) throw std::runtime_error("no processor time has passed");
        return "-3%";
    });
    tabs().Timer_VideoStatus_Timer();
    EXPECT_EQ(view.cpu, "-3%");
    // The text shows the reading as it came, while the bar takes the bounded value, here 1 for -3.
    EXPECT_EQ(view.cpuValue, 1);
    EXPECT_EQ(view.clock.size(), 19u);
    EXPECT_EQ(view.clock[4], '/');
    tabs().Timer_VideoStatus_Timer();
    EXPECT_EQ(view.cpu, "-3%") << "a failed reading keeps the text";
    EXPECT_THAT(logs.Of("Form_MainViewer - Timer_VideoStatus_Timer"), ::testing::SizeIs(1));

    model.Grid_item = 32766;
    EXPECT_EQ(tabs().GetItem(), 32767);
    // 32767 is the largest 16-bit signed value. At that limit the counter is left as it is, 0 is
    // returned and one line is logged, so it does not overflow.
    EXPECT_EQ(tabs().GetItem(), 0);
    EXPECT_EQ(model.Grid_item, 32767);
    EXPECT_THAT(logs.Of("Form_MainViewer - GetItem"), ::testing::SizeIs(1));
}

}  // namespace
}  // namespace viewertest
