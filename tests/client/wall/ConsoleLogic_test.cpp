/*
 * Drives ConsoleLogic without any real window: the fixture fills the global station, wall and
 * pattern tables, and recording callbacks stand in for the wall windows, logs, PTZ and e-map. A
 * test sets the globals first, then loads the logic, which reads them and applies a starting split
 * to the walls, then calls the handlers and compares records, captions and recorded calls.
 * Channels are numbered 64 per recorder and -1 is an empty cell. A second fixture adds login
 * groups and open walls for drag and drop, presses, split buttons and single view.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "client/service/ServiceLogic.h"
#include "client/startup/StartupGlobals.h"
#include "client/viewer/ViewerGlobals.h"
#include "client/wall/ConsoleLogic.h"
#include "client/wall/IWallWindow.h"
#include "common/config/Module_DB_Access_BasicDefault.h"
#include "common/config/Module_DB_Access_FullScreen.h"
#include "common/config/Module_DB_Access_ScreenLayout.h"
#include "common/runtime/Module_GetMonitorInfo.h"
#include "common/runtime/PatternInfo.h"
#include "display/PellionCtrl.h"
#include "tests/client/fullscreen/FullScreenFixture.h"
#include "tests/client/grid/GridFixture.h"

namespace {

using wall::ConsoleLogic;

// A wall window that counts its split changes and has nine tiles.
class CountingWall final : public wall::IWallWindow {
public:
    // A pane keeps a plain pointer to its tile. The tiles are held by unique_ptr, so their
    // addresses stay valid while the vector grows.
    explicit CountingWall(int16_t index) : m_index(index) {
        for (int i = 0; i < wall::kPanes; ++i) {
            tiles.push_back(std::make_unique<pellion::CPellionCtrl>());
            panes.push_back(std::make_unique<gridtest::RecordingPane>(tiles.back().get()));
        }
    }
    int16_t VideoWallIndex() const override { return m_index; }
    int16_t SplitTmp() const override { return split; }
    // Storing the split matters as much as counting the call: the console compares SplitTmp with
    // the wanted split, and a stale value would make it call again.
    void ChangeVideoWallSplit(int16_t iSplit, int16_t) override {
        calls.push_back(iSplit);
        split = iSplit;
    }
    void PatternVideo_Connect(const std::string&) override {}
    // at() throws for a pane beyond the nine, so a console that reaches for the tile of cell 10
    // fails the test instead of reading past the end.
    livegrid::ITilePane& Tile(int pane) override { return *panes.at(size_t(pane)); }
    void DisconnectVideo(int pane) override { disconnected.push_back(pane); }

    int16_t split = 0;
    std::vector<int16_t> calls;
    std::vector<int> disconnected;
    // Declared before the panes and so destroyed after them, because the panes point into these
    // tiles.
    std::vector<std::unique_ptr<pellion::CPellionCtrl>> tiles;
    std::vector<std::unique_ptr<gridtest::RecordingPane>> panes;

private:
    int16_t m_index;
};

class ConsoleLogicTest : public ::testing::Test {
protected:
    void SetUp() override { Station(5); }
    // Recorders, patterns and the keep-ratio setting are globals that Station does not reset; left
    // behind, they would change the next test's captions and starting splits.
    void TearDown() override {
        fullscreentest::ClearRecorders();
        g_PatternInfo.clear();
        g_WallKeepRatio = false;
    }

    // A station of `monitors` monitors of 1920 x 1080, walls on 2, 3, ...
    void Station(int monitors) {
        std::vector<MonitorRect> rects;
        for (int m = 0; m < monitors; ++m) rects.push_back({1920 * m, 0, 1920 * (m + 1), 1080});
        Module_GetMonitorInfo::BuildMonitorTable(int16_t(monitors), rects);
        // One monitor is left for the console, with at least one wall and at most four: 2 monitors
        // give 1 wall, 5 give 4, and 6 still give 4.
        const size_t walls = size_t(std::min(std::max(monitors - 1, 1), 4));
        g_ScreenVideoWall.clear();
        for (size_t w = 0; w < walls; ++w)
            g_ScreenVideoWall.push_back(monitors > 1 ? int16_t(w + 2) : int16_t(-1));
        g_ScreenConsole = 1;
        // The per-wall tables must have one entry for each wall before the logic loads, since
        // walls are looked up in them by index.
        g_VideoWallTileState.assign(walls, WallTileInfo{});
        g_VideoWallInfo.clear();
        for (size_t w = 0; w < walls; ++w) {
            g_VideoWallInfo.push_back(Module_DB_Access::DefaultVideoWall(int16_t(w)));
            // Mode 0 makes the wall start in its own iSplit, here 4, and the emptied channel list
            // makes the first captions plain cell numbers.
            g_VideoWallInfo.back().iDS_FixDisplayMode = 0;
            g_VideoWallInfo.back().iSplit = 4;
            g_VideoWallInfo.back().Channel.fill(-1);
        }
        StartupGlobals::SizeWindowState(int16_t(monitors));
        g_BasicDefault.iVideoWallStyle = 0;
        g_WallSEQDwell = 15;
        // The old fake windows are destroyed here, so a logic loaded earlier must not use its
        // walls after Station is called again.
        windows.clear();
        for (size_t w = 0; w < walls; ++w) windows.push_back(std::make_unique<CountingWall>(int16_t(w)));
    }

    // The callbacks capture the fixture, so the logic must not outlive it. They read the fixture's
    // fields at each call, which lets a test change sequenceRunning after loading.
    std::unique_ptr<ConsoleLogic> Make() {
        ConsoleLogic::Seams s;
        s.wall = [this](int w) -> wall::IWallWindow* {
            return w >= 0 && size_t(w) < windows.size() ? windows[size_t(w)].get() : nullptr;
        };
        s.text = [](int32_t n) {
            switch (n) {
                case 119:
                    return std::string("SEQ contents");
                case 752:
                    return std::string(german ? "Videowand" : "Video Wall");
                case 749:
                    return std::string("Video Wall Console");
                default:
                    // An unlisted text number comes back as itself, so a caption built from the
                    // wrong text shows up in the failure message.
                    return "#" + std::to_string(n);
            }
        };
        s.log = [this](const std::string& src, const std::string& d) { logs.push_back(src + ": " + d); };
        s.regForm = [this](const std::string& n) { registered.push_back("+" + n); };
        s.unRegForm = [this](const std::string& n) { registered.push_back("-" + n); };
        s.saveSystemLog = [this](int32_t, const std::string&, const std::string& t) {
            systemLog.push_back(t);
        };
        s.wallSequenceRunning = [this] { return sequenceRunning; };
        s.ptzChannelClear = [this] { ++ptzClears; };
        s.ptzChannelSelect = [this](int16_t w, int16_t c) { ptzSelects.push_back({w, c}); };
        s.emapPrecess = [this](int32_t g) { emaps.push_back(g); };
        s.clearPatternHighlight = [this] { ++patternClears; };
        return std::make_unique<ConsoleLogic>(std::move(s));
    }

    // The default area is 800 x 533.33 pixels, about 12000 x 8000 twips. Just the wall area is
    // filled in. Loading already applies the starting splits, so windows of open walls may have
    // recorded calls before a test does anything.
    std::unique_ptr<ConsoleLogic> Loaded(float areaW = 800, float areaH = 533.33F) {
        auto logic = Make();
        wall::ConsoleLayout layout;
        layout.wallArea = {0, 0, areaW, areaH};
        logic->Form_Load(layout);
        return logic;
    }

    // Static because the text callback captures nothing. It outlives the fixture, so a test that
    // sets it must also set it back.
    static inline bool german = false;
    std::vector<std::unique_ptr<CountingWall>> windows;
    std::vector<std::string> logs, registered, systemLog;
    bool sequenceRunning = false;
    int ptzClears = 0;
    std::vector<std::pair<int16_t, int16_t>> ptzSelects;
    std::vector<int32_t> emaps;
    int patternClears = 0;
};

// The single-view arrays have one entry per monitor besides the console's, while the walls stop at
// four: 6 monitors give 4 walls but 5 entries.
TEST_F(ConsoleLogicTest, WallsAndSingleViewArraysByMonitorCount) {
    struct Case {
        int monitors;
        size_t walls;
        size_t singleView;
    } cases[] = {{2, 1, 1}, {3, 2, 2}, {6, 4, 5}};
    for (const Case& c : cases) {
        Station(c.monitors);
        auto logic = Loaded();
        EXPECT_EQ(logic->Walls().size(), c.walls) << c.monitors;
        EXPECT_EQ(logic->m_bSingleView.size(), c.singleView) << c.monitors;
        EXPECT_EQ(logic->m_iSingleViewSplit.size(), c.singleView) << c.monitors;
        EXPECT_EQ(logic->m_iSplitButtonCount, 4);
        EXPECT_EQ(logic->iScreenIndex, -1);
        // The open flag is -1 while the form is loaded and 0 after unloading, so compare it with
        // zero and not with 1.
        EXPECT_EQ(g_bFormOpen[kFormOpenConsole], -1);
        logic->Form_Unload();
        EXPECT_EQ(g_bFormOpen[kFormOpenConsole], 0);
    }
    EXPECT_EQ(registered, (std::vector<std::string>{"+Form_Console", "-Form_Console", "+Form_Console",
                                                    "-Form_Console", "+Form_Console", "-Form_Console"}));
    EXPECT_EQ(systemLog.front(), "Open VideoWall Console");
}

TEST_F(ConsoleLogicTest, ConsoleMonitorOutsideTheStationGivesTheFirst) {
    // With five monitors the stored values 3 and 5 are kept; 6, 0 and -2 lie outside 1 to 5 and
    // fall back to monitor 1.
    for (auto [stored, expected] : {std::pair{3, 3}, {5, 5}, {6, 1}, {0, 1}, {-2, 1}}) {
        g_ScreenConsole = int16_t(stored);
        EXPECT_EQ(ConsoleLogic::ConsoleMonitor(), expected) << stored;
    }
}

TEST_F(ConsoleLogicTest, SelectingAndClearingTheCurrentWall) {
    auto logic = Loaded();
    logic->PickWall(1);
    EXPECT_EQ(logic->iScreenIndex, 1);
    EXPECT_EQ(logic->Wall(1).headerColour, wall::kColourCurrentWall);
    EXPECT_EQ(logic->Wall(0).headerColour, wall::kColourPlainWall);
    // The number in a title is the wall's monitor, not its index: wall 1 is on monitor 3.
    EXPECT_EQ(logic->SeqFrameCaption(), "SEQ contents  [Video Wall 3]");
    EXPECT_TRUE(logic->EditSeqEnabled());
    // A shadow strip's click clears it, as the empty area's does.
    const int before = ptzClears;
    logic->PickWall(-1);
    EXPECT_EQ(logic->iScreenIndex, -1);
    EXPECT_EQ(ptzClears, before + 1);
    EXPECT_EQ(logic->SeqFrameCaption(), "SEQ contents");
    EXPECT_FALSE(logic->EditSeqEnabled());
    EXPECT_EQ(logic->Wall(1).headerColour, wall::kColourPlainWall);
    // While the sequence runs the edit button keeps its state.
    sequenceRunning = true;
    // Both directions are tested, as a button that was simply forced off or on would pass one of
    // them: disabled stays disabled here, and enabled stays enabled below.
    logic->PickWall(0);
    EXPECT_FALSE(logic->EditSeqEnabled());
    sequenceRunning = false;
    logic->PickWall(2);
    sequenceRunning = true;
    logic->PickWall(0);
    EXPECT_TRUE(logic->EditSeqEnabled());
    EXPECT_EQ(logic->SeqFrameCaption(), "SEQ contents  [Video Wall 2]");
    // A wall the station lacks is one log line, nothing selected.
    logs.clear();
    logic->SelectVideoWall(7);
    EXPECT_EQ(logic->iScreenIndex, 0);
    EXPECT_EQ(logs.size(), 1U);
}

TEST_F(ConsoleLogicTest, LanguageSwitchKeepsTheMonitorNumbers) {
    // Monitors are out of order on purpose, so a title built from the wall's index would give 2
    // for wall 0 instead of 3.
    g_ScreenVideoWall = {3, 2, 5, 4};
    auto logic = Loaded();
    logic->PickWall(0);
    german = true;
    logic->ChangeLanguage();
    // Set back before the checks, so the German titles can come only from what ChangeLanguage
    // stored.
    german = false;
    EXPECT_EQ(logic->Wall(0).title, "Videowand 3");
    EXPECT_EQ(logic->Wall(1).title, "Videowand 2");
    EXPECT_EQ(logic->SeqFrameCaption(), "SEQ contents  [Videowand 3]");
    EXPECT_EQ(logic->WindowCaption(), "Video Wall Console");
}

TEST_F(ConsoleLogicTest, ReopeningKeepsKeepRatioAndDwellAndReachesOpenWallsOnly) {
    // Any value but 0 counts as an open wall: -1 here, 1 in the drop tests. Wall 1 is the closed
    // one.
    g_VideoWallOpen = {-1, 0, -1, -1};
    g_VideoWallInfo[2].iSplit = 16;
    auto logic = Loaded();
    logic->Chk_KeepRatio_Click(true);
    logic->PickWall(1);
    g_WallSEQDwell = 30;
    logic->Form_Unload();
    // The new logic gets its tick and dwell from the globals, while the selected wall belonged to
    // the old object and starts again at -1.
    auto again = Loaded();
    EXPECT_TRUE(again->KeepRatioTicked());
    EXPECT_TRUE(g_WallKeepRatio);
    // The selection is a list index: 30 seconds is entry 2. A dwell that is not in the list, such
    // as 17 below, gives -1.
    EXPECT_EQ(again->DwellSelection(), 2);
    EXPECT_EQ(again->iScreenIndex, -1);
    // Wall 0 in split 4: tiles 0-3; wall 1 closed; wall 2 in 16: all nine.
    for (int p = 0; p < wall::kPanes; ++p) {
        EXPECT_EQ(windows[0]->Tile(p).bImageKeepRatio(), p < 4) << p;
        EXPECT_FALSE(windows[1]->Tile(p).bImageKeepRatio()) << p;
        EXPECT_TRUE(windows[2]->Tile(p).bImageKeepRatio()) << p;
    }
    g_WallSEQDwell = 17;
    EXPECT_EQ(again->DwellSelection(), -1);
}

TEST_F(ConsoleLogicTest, SplitChangesDropChannelsAndCaptionCells) {
    // Captions need a configured recorder, so both are added before loading. Channel 64 + k
    // belongs to recorder 1, slot k, and is shown one higher in both parts: 64 becomes NVR :2
    // CH:1.
    gridtest::AddRecorder(0, 16, gridtest::Slots(0, 0, 16));
    gridtest::AddRecorder(1, 16, gridtest::Slots(1, 0, 16));
    auto logic = Loaded();
    VideoWallInfo& rec = g_VideoWallInfo[0];
    for (int k = 0; k < 64; ++k) rec.Channel[size_t(k)] = k < 16 ? 64 + k : k;
    logic->ChangeSplitMode(0, 16);
    // Going down to four cells erases the channels from the fifth on in the record itself, so
    // returning to 16 cannot bring them back and those cells show their numbers.
    logic->ChangeSplitMode(0, 4);
    for (int k = 0; k < 64; ++k) EXPECT_EQ(rec.Channel[size_t(k)], k < 4 ? 64 + k : -1) << k;
    logic->ChangeSplitMode(0, 16);
    const auto& text = logic->Wall(0).text;
    EXPECT_EQ(text[0], "NVR :2 CH:1");
    EXPECT_EQ(text[3], "NVR :2 CH:4");
    for (int k = 4; k < 16; ++k) EXPECT_EQ(text[size_t(k)], std::to_string(k + 1)) << k;

    EXPECT_EQ(ConsoleLogic::CellCaption(70, 0, false), "NVR :2 CH:7");
    // Sixteen recorders of 64 end at channel 1023. A channel outside the range throws; among
    // negatives, -1 is the mark of an empty cell, but -5 is an error.
    EXPECT_THROW(ConsoleLogic::CellCaption(1024, 0, false), std::out_of_range);
    EXPECT_THROW(ConsoleLogic::CellCaption(-5, 0, false), std::out_of_range);
}

TEST_F(ConsoleLogicTest, SingleCellAndMergedCellCaptions) {
    auto logic = Loaded();
    logic->ChangeSplitMode(0, 1);
    EXPECT_EQ(logic->Wall(0).text, (std::vector<std::string>{"1"}));
    // The same split now gives an empty caption: in single view, a lone empty cell has no number,
    // as it would be misleading beside the layout the wall returns to.
    logic->m_bSingleView[0] = true;
    logic->ChangeSplitMode(0, 1);
    EXPECT_EQ(logic->Wall(0).text, (std::vector<std::string>{""}));

    logic->ChangeSplitMode(1, 6);
    const auto& six = logic->Wall(1);
    EXPECT_TRUE(six.mergedVisible);
    EXPECT_EQ(six.mergedCaption, "1");
    // Captions are stored by grid position, not by cell number. With the merged block over
    // positions 0, 1, 3 and 4, cell 2 is at position 2 and cell 3 at position 5.
    EXPECT_EQ(six.text[2], "2");
    EXPECT_EQ(six.text[5], "3");
    EXPECT_EQ((std::vector<std::string>{six.text[6], six.text[7], six.text[8]}),
              (std::vector<std::string>{"4", "5", "6"}));
    logic->ChangeSplitMode(1, 13);
    const auto& t = logic->Wall(1);
    EXPECT_EQ((std::vector<std::string>{t.text[0], t.text[3], t.text[4], t.text[7], t.text[8], t.text[11],
                                        t.text[12], t.text[15]}),
              (std::vector<std::string>{"2", "5", "6", "7", "8", "9", "10", "13"}));
    ASSERT_TRUE(t.cells && t.cells->merged);
    EXPECT_FLOAT_EQ(t.cells->merged->x, t.cells->cellWidth);
    logic->ChangeSplitMode(1, 9);
    EXPECT_FALSE(logic->Wall(1).mergedVisible);
}

TEST_F(ConsoleLogicTest, CellsAreSizedFromTheFrameNotTheLastGrid) {
    // A frame whose grid is 4335 x 1935 twips: 4470 x 2445 alone in the area.
    g_ScreenVideoWall = {2, -1, -1, -1};
    auto logic = Loaded(4470.0F / 15, 2445.0F / 15);
    ASSERT_FLOAT_EQ(logic->Wall(0).gridBase.w, 4335);
    ASSERT_FLOAT_EQ(logic->Wall(0).gridBase.h, 1935);
    struct Step {
        int16_t split;
        float w, h;
    } steps[] = {{4, 4320, 1920}, {25, 4275, 1875}, {4, 4320, 1920}};
    for (const Step& s : steps) {
        logic->ChangeSplitMode(0, s.split);
        const auto& w = logic->Wall(0);
        EXPECT_FLOAT_EQ(w.grid.w, s.w) << s.split;
        EXPECT_FLOAT_EQ(w.grid.h, s.h) << s.split;
        EXPECT_FLOAT_EQ(w.leftBorder.h, s.h) << s.split;
        EXPECT_FLOAT_EQ(w.header.w, s.w) << s.split;
        EXPECT_FLOAT_EQ(w.shadowH.w, s.w + 60) << s.split;
        EXPECT_FLOAT_EQ(w.shadowH.y, w.grid.y + s.h) << s.split;
        EXPECT_FLOAT_EQ(w.shadowV.x, w.grid.x + s.w) << s.split;
        EXPECT_FLOAT_EQ(w.shadowV.h, 375 + s.h) << s.split;
    }
}

TEST_F(ConsoleLogicTest, WallWindowCalledOnlyWhenItsSplitOrNineChannelsDiffer) {
    g_VideoWallOpen = {-1, 0, 0, 0};
    auto logic = Loaded();
    CountingWall& w0 = *windows[0];
    EXPECT_EQ(w0.calls, (std::vector<int16_t>{4}));  // the starting split
    EXPECT_TRUE(windows[1]->calls.empty());          // closed: never
    VideoWallInfo& rec = g_VideoWallInfo[0];
    WallTileInfo& panes = g_VideoWallTileState[0];
    // The fake window does not update the pane state, so the test makes both channel lists equal
    // by hand; otherwise each later call would count as a difference.
    panes.lChannel.fill(-1);
    rec.Channel.fill(-1);
    rec.Channel[12] = 5;  // beyond the nine panes
    logic->ChangeSplitMode(0, 4);
    logic->ChangeSplitMode(0, 4);
    EXPECT_EQ(w0.calls.size(), 1U);
    rec.Channel[2] = 7;
    logic->ChangeSplitMode(0, 4);
    EXPECT_EQ(w0.calls.size(), 2U);
    // The lists agree again, so the next call can be due to the new split alone.
    panes.lChannel[2] = 7;
    logic->ChangeSplitMode(0, 9);
    EXPECT_EQ(w0.calls, (std::vector<int16_t>{4, 4, 9}));

    const int before = ptzClears;
    logic->ChangeSplitMode(0, 1);
    logic->ChangeSplitMode(1, 16);
    // The PTZ channel is cleared for the closed wall 1 as well, though its window is not called.
    EXPECT_EQ(ptzClears, before + 2);
    // A split none of the nine and a wall beyond the station: a log line each.
    logs.clear();
    logic->ChangeSplitMode(0, 7);
    logic->ChangeSplitMode(9, 4);
    EXPECT_EQ(logs.size(), 2U);
    // The refused split 7 leaves the record at the 1 set before.
    EXPECT_EQ(rec.iSplit, 1);
}

// Mode 1 takes the split of the named pattern, mode 2 the last split used, and another value, such
// as 7, the wall's own iSplit.
TEST_F(ConsoleLogicTest, StartingSplitByDisplayMode) {
    fullscreentest::AddPattern("Doors", 9, "");
    fullscreentest::AddPattern("doors", 13, "");
    fullscreentest::AddPattern("Doors", 6, "");
    g_VideoWallInfo[0].iDS_FixDisplayMode = 1;
    g_VideoWallInfo[0].sDS_Pattern = "Doors";
    g_VideoWallInfo[1].iDS_FixDisplayMode = 2;
    g_VideoWallInfo[1].iLastSplit = 16;
    g_VideoWallInfo[2].iDS_FixDisplayMode = 1;
    g_VideoWallInfo[2].sDS_Pattern = "Gone";
    g_VideoWallInfo[2].iSplit = 9;
    g_VideoWallInfo[3].iDS_FixDisplayMode = 7;
    g_VideoWallInfo[3].iSplit = 25;
    auto logic = Loaded();
    EXPECT_EQ(g_VideoWallInfo[0].iSplit, 6);  // the last of the name, as the wall takes it
    EXPECT_EQ(g_VideoWallInfo[1].iSplit, 16);
    EXPECT_FALSE(logic->Wall(2).cells);  // no pattern: left as it is
    EXPECT_EQ(g_VideoWallInfo[2].iSplit, 9);
    EXPECT_EQ(g_VideoWallInfo[3].iSplit, 25);
    EXPECT_EQ(logic->Wall(3).title, "Video Wall 5");
}

TEST_F(ConsoleLogicTest, FocusAndClearingHighlights) {
    auto logic = Loaded();
    logic->ChangeSplitMode(2, 6);
    logic->Movefocus(2, 2, 1);
    EXPECT_EQ(logic->iScreenIndex, 2);
    // Highlights are stored by grid position: row 2, column 1 of the three columns is 2 * 3 + 1 =
    // 7. Row 3 does not exist in split 6 and gives the log line below.
    EXPECT_TRUE(logic->Wall(2).highlighted[7]);
    logs.clear();
    logic->Movefocus(2, 3, 0);
    EXPECT_EQ(logs.size(), 1U);
    logic->ClearBG();
    for (bool h : logic->Wall(2).highlighted) EXPECT_FALSE(h);
    EXPECT_EQ(logic->Wall(2).mergedCaption, "1");
}

// The drops, presses and split selector over open wall windows, the login
// group at level 3.
class ConsoleDropTest : public ConsoleLogicTest {
protected:
    void SetUp() override {
        // The base must run first, because the flags below are sized by the wall records it
        // creates.
        ConsoleLogicTest::SetUp();
        g_UserGroup.assign(5, UserGroupItem{});
        // Each group's power equals its index, so a test picks a power just by changing
        // g_LoginUserGroup.
        for (size_t g = 0; g < g_UserGroup.size(); ++g) g_UserGroup[g].iPower = int16_t(g);
        g_LoginUserGroup = 3;
        g_WallSEQFlag.assign(g_VideoWallInfo.size(), 0);
        g_VideoWallOpen.assign(g_VideoWallInfo.size(), 1);
    }
    void TearDown() override {
        ConsoleLogicTest::TearDown();
        g_UserGroup.clear();
        g_LoginUserGroup = 0;
    }
    // Wall w in `split` holding `channels` from cell 1 on.
    void Fill(ConsoleLogic& logic, int16_t w, int16_t split, const std::vector<int32_t>& channels) {
        // The list is written before the split change, which builds the captions from it, passes
        // the split to the window and clears the cells beyond the split.
        VideoWallInfo& rec = g_VideoWallInfo[size_t(w)];
        rec.Channel.fill(-1);
        for (size_t k = 0; k < channels.size(); ++k) rec.Channel[k] = channels[k];
        logic.ChangeSplitMode(w, split);
    }
    // A grid drop onto row r, column c as a drag gets there.
    static void DropOnGrid(ConsoleLogic& logic, int16_t w, int16_t r, int16_t c, const wall::ConsoleDrag& d) {
        // The drop call gets no row or column and takes the cell that the last drag-over stored.
        // Without this call, it would land on an earlier target.
        logic.Grid_VideoWall_DragOver(w, r, c);
        logic.Grid_VideoWall_DragDrop(w, d);
    }
    static wall::ConsoleDrag TreeKey(const std::string& key) { return {wall::ConsoleDragSource::Tree, key}; }
    static inline const wall::ConsoleDrag kCell{wall::ConsoleDragSource::Cell, {}};
};

// Cell numbers count from 1, and 0 means no cell: a position under the merged block, one outside
// the grid, or a split without an arrangement such as 2.
TEST_F(ConsoleDropTest, GridPositionsToCellNumbers) {
    auto logic = Loaded();
    struct Case {
        int16_t split, row, col, number;
    } cases[] = {{6, 2, 1, 5},   {6, 0, 2, 2},  {6, 1, 0, 3},   {13, 1, 3, 7},  {13, 2, 0, 8},
                 {13, 3, 2, 12}, {13, 1, 1, 0}, {13, 2, 2, 0},  {64, 7, 7, 64}, {4, 1, 1, 4},
                 {1, 0, 0, 1},   {2, 0, 0, 0},  {9, -1, -1, 0}, {9, 3, 0, 0}};
    for (const Case& c : cases) {
        // Only the record is changed, without ChangeSplitMode, so the number has to come from the
        // recorded split and not from the cells last drawn.
        g_VideoWallInfo[0].iSplit = c.split;
        EXPECT_EQ(logic->GetChNumInGrid(0, c.row, c.col), c.number)
            << c.split << " " << c.row << "," << c.col;
    }
}

TEST_F(ConsoleDropTest, RecorderDropSplitsAndFillsTheWall) {
    struct Case {
        int configured;
        int16_t split;
    } cases[] = {{1, 1}, {3, 4}, {8, 9}, {12, 9}};
    // The split is the smallest of 1, 4 and 9 that holds the configured channels. With 12 channels
    // it stays at 9 and the last three are left out.
    for (const Case& c : cases) {
        fullscreentest::ClearRecorders();
        gridtest::AddRecorder(2, 16, gridtest::Slots(2, 0, c.configured));
        auto logic = Loaded();
        // The earlier channels must vanish: a recorder drop replaces the whole list and does not
        // merge into it.
        Fill(*logic, 0, 16, {5, 6, 7});
        DropOnGrid(*logic, 0, 0, 0, TreeKey("S0002"));
        const VideoWallInfo& rec = g_VideoWallInfo[0];
        EXPECT_EQ(rec.iSplit, c.split) << c.configured;
        EXPECT_EQ(windows[0]->split, c.split) << c.configured;
        for (int k = 0; k < 64; ++k)
            EXPECT_EQ(rec.Channel[size_t(k)], k < std::min(c.configured, int(c.split)) ? 128 + k : -1)
                << c.configured << " cell " << k;
        // A recorder drop moves neither the PTZ channel nor the e-map spot.
        EXPECT_TRUE(emaps.empty());
    }

    // Only the first and the last of 64 slots configured.
    fullscreentest::ClearRecorders();
    // Gaps between slots are closed: channels 64 and 127 go to cells 1 and 2. Two channels no
    // longer fit split 1, so the wall gets four cells.
    gridtest::AddRecorder(1, 64, {{1, 0}, {1, 63}});
    auto logic = Loaded();
    logic->Pic_Merge_DragDrop(0, TreeKey("S0001"));
    EXPECT_EQ(g_VideoWallInfo[0].iSplit, 4);
    EXPECT_EQ(
        std::vector<int32_t>(g_VideoWallInfo[0].Channel.begin(), g_VideoWallInfo[0].Channel.begin() + 5),
        (std::vector<int32_t>{64, 127, -1, -1, -1}));
    EXPECT_EQ(logic->Wall(0).text[2], "3");
    EXPECT_EQ(logic->Wall(0).text[3], "4");
}

TEST_F(ConsoleDropTest, TopNodeTakesTheFirstNineAcrossRecorders) {
    gridtest::AddRecorder(0, 8, {{0, 1}, {0, 3}, {0, 5}, {0, 6}, {0, 7}});
    // Recorder 0 supplies five channels, so four come from recorder 3, whose slot 2 is channel 3 *
    // 64 + 2 = 194. The tenth place stays empty.
    gridtest::AddRecorder(3, 16, gridtest::Slots(3, 2, 10));
    auto logic = Loaded();
    logic->m_bSingleView[0] = true;
    DropOnGrid(*logic, 0, 1, 1, TreeKey("Root"));
    const VideoWallInfo& rec = g_VideoWallInfo[0];
    EXPECT_EQ(rec.iSplit, 9);
    EXPECT_FALSE(logic->m_bSingleView[0]);
    EXPECT_EQ(std::vector<int32_t>(rec.Channel.begin(), rec.Channel.begin() + 10),
              (std::vector<int32_t>{1, 3, 5, 6, 7, 194, 195, 196, 197, -1}));
}

TEST_F(ConsoleDropTest, ChannelDropQueuesThePaneByLevel) {
    // The slot's third number, 3, is compared with the login group's power: power 3 queues the
    // pane, power 4 does not.
    gridtest::AddRecorder(0, 16, {{0, 4, 3}});
    struct Case {
        int16_t group;
        bool queued;
    } cases[] = {{3, true}, {4, false}};
    for (const Case& c : cases) {
        g_LoginUserGroup = c.group;
        g_VideoWallTileState[0] = WallTileInfo{};
        g_VideoWallTileState[0].lChannel.fill(-1);
        // Starts at -1 so that the 0 written by queuing can be told from a state nobody touched.
        g_VideoWallTileState[0].bConnected[1] = -1;
        auto logic = Loaded();
        Fill(*logic, 0, 4, {});
        // A current channel stands for a running stream, without which the old picture would not
        // need disconnecting. It is ended in both cases, even when the new channel may not be
        // shown.
        windows[0]->panes[1]->SetlCurrentChannel(9);
        windows[0]->disconnected.clear();
        emaps.clear();
        ptzSelects.clear();
        DropOnGrid(*logic, 0, 0, 1, TreeKey("CH0004"));
        // The list and caption change whatever the power; only the queuing depends on it.
        EXPECT_EQ(g_VideoWallInfo[0].Channel[1], 4) << c.group;
        EXPECT_EQ(logic->Wall(0).text[1], "NVR :1 CH:5") << c.group;
        EXPECT_EQ(windows[0]->disconnected, std::vector<int>{1}) << c.group;
        EXPECT_EQ(g_VideoWallTileState[0].lChannel[1], c.queued ? 4 : -1) << c.group;
        EXPECT_EQ(g_VideoWallTileState[0].bConnected[1], c.queued ? 0 : -1) << c.group;
        EXPECT_EQ(emaps, std::vector<int32_t>{4}) << c.group;
        EXPECT_EQ(ptzSelects, (std::vector<std::pair<int16_t, int16_t>>{{0, 1}})) << c.group;
    }
}

// A wall window has nine panes, but a split can have up to 64 cells. Row 2, column 1 of four is
// index 9, the tenth cell, so just the record and the caption follow the drop.
TEST_F(ConsoleDropTest, BeyondTheNinthCellNoTileIsTouched) {
    gridtest::AddRecorder(0, 16, gridtest::Slots(0, 0, 8));
    auto logic = Loaded();
    Fill(*logic, 0, 16, {});
    g_VideoWallTileState[0].lChannel.fill(-1);
    DropOnGrid(*logic, 0, 2, 1, TreeKey("CH0005"));  // cell 10
    EXPECT_EQ(g_VideoWallInfo[0].Channel[9], 5);
    EXPECT_EQ(logic->Wall(0).text[9], "NVR :1 CH:6");
    EXPECT_TRUE(windows[0]->disconnected.empty());
    EXPECT_EQ(g_VideoWallTileState[0].lChannel[9], -1);
}

TEST_F(ConsoleDropTest, RefusedDropsChangeNothing) {
    gridtest::AddRecorder(0, 16, gridtest::Slots(0, 0, 4));
    auto logic = Loaded();
    Fill(*logic, 0, 4, {1, 2});
    // Copies, not references, since these are compared with the same fields after each refused
    // drop.
    const auto before = g_VideoWallInfo[0].Channel;
    const auto text = logic->Wall(0).text;
    struct Case {
        wall::ConsoleDrag drag;
        bool logged;
    } cases[] = {{{wall::ConsoleDragSource::Foreign, "CH0001"}, false},
                 {TreeKey("S0016"), true},
                 {TreeKey("CH00x1"), true},
                 {TreeKey("CH0009"), true},  // no address
                 {TreeKey("CH1024"), true},
                 {TreeKey("Q"), true}};
    for (const Case& c : cases) {
        logs.clear();
        DropOnGrid(*logic, 0, 1, 0, c.drag);
        EXPECT_EQ(g_VideoWallInfo[0].Channel, before) << c.drag.key;
        EXPECT_EQ(logic->Wall(0).text, text) << c.drag.key;
        EXPECT_EQ(logs.size(), c.logged ? 1U : 0U) << c.drag.key;
    }
    EXPECT_TRUE(windows[0]->disconnected.empty());
    // Data that is not ours reads as foreign.
    EXPECT_EQ(wall::ReadConsoleDrag("text/plain", "CH0001").source, wall::ConsoleDragSource::Foreign);
    // The right format is not enough: a key with an unknown beginning is foreign too.
    EXPECT_EQ(wall::ReadConsoleDrag(livegrid::kTreeDragFormat, "X1").source,
              wall::ConsoleDragSource::Foreign);
    EXPECT_EQ(wall::ReadConsoleDrag(livegrid::kTreeDragFormat, "CH0001").key, "CH0001");
}

TEST_F(ConsoleDropTest, ExchangingCells) {
    gridtest::AddRecorder(0, 16, gridtest::Slots(0, 0, 8));
    auto logic = Loaded();
    Fill(*logic, 0, 4, {5, -1, 7});
    Fill(*logic, 1, 9, {3});
    windows[0]->panes[0]->SetlCurrentChannel(5);

    // A channel onto an empty cell: the target is queued, the source emptied.
    logic->Grid_VideoWall_MouseDown(0, 0, 0, 100, 100);
    DropOnGrid(*logic, 0, 0, 1, kCell);
    EXPECT_EQ(g_VideoWallInfo[0].Channel[0], -1);
    EXPECT_EQ(g_VideoWallInfo[0].Channel[1], 5);
    EXPECT_EQ(logic->Wall(0).text[0], "1");
    EXPECT_EQ(logic->Wall(0).text[1], "NVR :1 CH:6");
    EXPECT_EQ(g_VideoWallTileState[0].lChannel[1], 5);
    EXPECT_EQ(windows[0]->disconnected, std::vector<int>{0});
    // The two cell records have changed places: m_SelCell is now the target with the -1 it held
    // before, m_DropCell the pressed cell with its channel 5.
    EXPECT_EQ(logic->m_SelCell, (wall::WallCellInfo{0, 1, -1, 0, 1}));
    EXPECT_EQ(logic->m_DropCell, (wall::WallCellInfo{0, 0, 5, 0, 0}));

    // A cell onto itself keeps its channel and queues it again.
    g_VideoWallTileState[0].bConnected[2] = -1;
    windows[0]->panes[2]->SetlCurrentChannel(7);
    windows[0]->disconnected.clear();
    logic->Grid_VideoWall_MouseDown(0, 1, 0, 100, 100);
    DropOnGrid(*logic, 0, 1, 0, kCell);
    EXPECT_EQ(g_VideoWallInfo[0].Channel[2], 7);
    EXPECT_EQ(g_VideoWallTileState[0].lChannel[2], 7);
    EXPECT_EQ(g_VideoWallTileState[0].bConnected[2], 0);
    EXPECT_FALSE(windows[0]->disconnected.empty());

    // Across walls both lists change; only the target wall is asked.
    sequenceRunning = true;
    // While the sequence runs, a flag of 0 means the wall takes part and -1 that it is held and
    // may be edited.
    g_WallSEQFlag[1] = -1;  // wall 2 held, wall 1 sequencing
    logic->Grid_VideoWall_MouseDown(0, 1, 0, 100, 100);
    DropOnGrid(*logic, 1, 0, 0, kCell);
    EXPECT_EQ(g_VideoWallInfo[1].Channel[0], 7);
    // Channel 3 came back in exchange, though wall 0 is sequencing: being the source, it is not
    // asked.
    EXPECT_EQ(g_VideoWallInfo[0].Channel[2], 3);
    // A sequencing target keeps the lists; captions and panes still follow.
    logic->Grid_VideoWall_MouseDown(1, 0, 0, 100, 100);
    DropOnGrid(*logic, 0, 0, 0, kCell);
    EXPECT_EQ(g_VideoWallInfo[0].Channel[0], -1);
    EXPECT_EQ(g_VideoWallInfo[1].Channel[0], 7);
    EXPECT_EQ(logic->Wall(0).text[0], "NVR :1 CH:8");
    EXPECT_EQ(emaps.size(), 4U);  // the four presses, no drop
}

TEST_F(ConsoleDropTest, NotFreeWallKeepsItsListOnTreeDrops) {
    gridtest::AddRecorder(0, 16, gridtest::Slots(0, 0, 8));
    auto logic = Loaded();
    Fill(*logic, 0, 4, {1});
    sequenceRunning = true;
    // Root and recorder drops are refused as a whole, since they would change the split. The
    // channel drop that follows is refused only for the list.
    DropOnGrid(*logic, 0, 0, 0, TreeKey("Root"));
    DropOnGrid(*logic, 0, 0, 0, TreeKey("S0000"));
    EXPECT_EQ(g_VideoWallInfo[0].iSplit, 4);
    DropOnGrid(*logic, 0, 0, 1, TreeKey("CH0006"));
    EXPECT_EQ(g_VideoWallInfo[0].Channel[1], -1);
    EXPECT_EQ(logic->Wall(0).text[1], "NVR :1 CH:7");
    EXPECT_EQ(g_VideoWallTileState[0].lChannel[1], 6);
}

TEST_F(ConsoleDropTest, CellDroppedOnTheTreeEmptiesIt) {
    gridtest::AddRecorder(0, 16, gridtest::Slots(0, 0, 16));
    auto logic = Loaded();
    Fill(*logic, 0, 6, {4, 5, -1, 7});
    // Pane 0 alone has a stream, which is what separates disconnecting from mere blanking below.
    windows[0]->panes[0]->SetlCurrentChannel(4);
    const wall::ConsoleDrag merged{wall::ConsoleDragSource::Merged, {}};

    // An empty cell changes nothing, not even its tile.
    logic->Grid_VideoWall_MouseDown(0, 1, 2, 100, 100);  // cell 3, empty
    logic->TreeDeviceList_DragDrop(kCell);
    EXPECT_EQ(windows[0]->panes[2]->cleans, 0);

    // The merged cell is pressed through its own handler, as it is not a grid position. It is cell
    // 0 of the list.
    logic->Pic_Merge_MouseDown(0, 10, 10);
    logic->TreeDeviceList_DragDrop(merged);
    EXPECT_EQ(g_VideoWallInfo[0].Channel[0], -1);
    EXPECT_EQ(logic->Wall(0).mergedCaption, "1");
    EXPECT_EQ(windows[0]->disconnected, std::vector<int>{0});
    EXPECT_EQ(windows[0]->panes[0]->cleans, 1);

    logic->Grid_VideoWall_MouseDown(0, 2, 0, 100, 100);  // cell 4, channel 7, no stream
    logic->TreeDeviceList_DragDrop(kCell);
    EXPECT_EQ(g_VideoWallInfo[0].Channel[3], -1);
    // Cell index 3 is shown at grid position 6, the start of the third row, and shows number 4
    // once it is empty.
    EXPECT_EQ(logic->Wall(0).text[6], "4");
    EXPECT_EQ(windows[0]->disconnected, std::vector<int>{0});  // a tile without a stream is only blanked
    EXPECT_EQ(windows[0]->panes[3]->cleans, 1);
    // A tree node dropped on the tree does nothing.
    logic->Grid_VideoWall_MouseDown(0, 0, 2, 100, 100);
    logic->TreeDeviceList_DragDrop(TreeKey("CH0001"));
    EXPECT_EQ(g_VideoWallInfo[0].Channel[1], 5);
}

TEST_F(ConsoleDropTest, PressesAndTheDragDistance) {
    gridtest::AddRecorder(0, 16, gridtest::Slots(0, 0, 16));
    auto logic = Loaded();
    Fill(*logic, 0, 13, {9, 8});
    // The merged block inside the grid selects nothing and arms no drag.
    logic->Grid_VideoWall_MouseDown(0, 1, 2, 300, 300);
    // A wall of -1 means no cell is pressed. A drag needs a pressed cell, so even a move of 100
    // does not start one.
    EXPECT_EQ(logic->m_SelCell.iWall, -1);
    EXPECT_FALSE(logic->CellDragStarts(400, 400));

    logic->Pic_Merge_MouseDown(0, 1000, 1000);
    // The merged cell has no place in the grid, so its row and column are -1 while its cell index
    // is 0.
    EXPECT_EQ(logic->m_SelCell, (wall::WallCellInfo{0, 0, 9, -1, -1}));
    EXPECT_TRUE(logic->Wall(0).mergedHighlighted);
    EXPECT_EQ(logic->Wall(0).mergedCaption, "NVR :1 CH:10");
    EXPECT_EQ(logic->iScreenIndex, 0);
    struct Case {
        float x, y;
        bool starts;
    } moves[] = {{1049, 1000, false}, {1000, 951, false}, {1050, 1000, true}, {1000, 950, true}};
    for (const Case& m : moves) EXPECT_EQ(logic->CellDragStarts(m.x, m.y), m.starts) << m.x << "," << m.y;

    logic->Grid_VideoWall_MouseDown(1, 0, 0, 10, 10);  // an empty cell of wall 2
    EXPECT_EQ(logic->m_SelCell, (wall::WallCellInfo{1, 0, -1, 0, 0}));
    // An empty cell still reports to the e-map, with -1, and to PTZ, with its wall and cell index.
    EXPECT_EQ(emaps.back(), -1);
    EXPECT_EQ(ptzSelects.back(), (std::pair<int16_t, int16_t>{1, 0}));
    EXPECT_EQ(logic->iScreenIndex, 1);
}

// The return value tells whether the highlight moved. Repeats over the same cell give false, which
// spares a repaint for each mouse move.
TEST_F(ConsoleDropTest, DragOverRepaintsOnlyOnANewCell) {
    auto logic = Loaded();
    Fill(*logic, 0, 6, {});
    EXPECT_TRUE(logic->Grid_VideoWall_DragOver(0, 2, 1));
    EXPECT_FALSE(logic->Grid_VideoWall_DragOver(0, 2, 1));
    EXPECT_TRUE(logic->Wall(0).highlighted[7]);
    EXPECT_TRUE(logic->Pic_Merge_DragOver(0));
    EXPECT_FALSE(logic->Pic_Merge_DragOver(0));
    EXPECT_FALSE(logic->Wall(0).highlighted[7]);
    EXPECT_TRUE(logic->Wall(0).mergedHighlighted);
    // The merged cell took the highlight, so returning to the earlier grid cell counts as new.
    EXPECT_TRUE(logic->Grid_VideoWall_DragOver(0, 2, 1));
}

TEST_F(ConsoleDropTest, SplitSelectorHitsPicturesAndClicks) {
    auto logic = Loaded();
    struct Hit {
        float x;
        int col;
    } hits[] = {{0, 0},    {599, 0},  {600, 1},  {674, 1},  {675, 2},   {1274, 2},
                {2025, 6}, {2624, 6}, {2625, 7}, {2699, 7}, {2700, -1}, {5000, -1}};
    for (const Hit& h : hits) EXPECT_EQ(logic->SplitColumnAt(h.x), h.col) << h.x;

    EXPECT_TRUE(logic->GridSplit_MouseMove(100, 100));
    // Button k shows picture k + 1 normally and 12 + k under the pointer.
    EXPECT_EQ(logic->SplitButtonPicture(0), 12);
    EXPECT_FALSE(logic->GridSplit_MouseMove(300, 200));
    // Entering a gap needs a repaint too, because the button just left must lose its highlight.
    EXPECT_TRUE(logic->GridSplit_MouseMove(620, 100));
    EXPECT_EQ(logic->SplitButtonPicture(0), 1);
    EXPECT_TRUE(logic->GridSplit_MouseMove(700, 100));
    EXPECT_EQ(logic->SplitButtonPicture(1), 13);
    logic->Frame_Utility_MouseMove();
    for (int k = 0; k < 4; ++k) EXPECT_EQ(logic->SplitButtonPicture(k), k + 1);

    // No current wall, a gap, a sequencing wall: refused.
    logic->GridSplit_Click(4);
    EXPECT_EQ(g_VideoWallInfo[0].iSplit, 4);
    logic->PickWall(0);
    logic->GridSplit_Click(3);
    EXPECT_EQ(g_VideoWallInfo[0].iSplit, 4);
    sequenceRunning = true;
    logic->GridSplit_Click(4);
    EXPECT_EQ(g_VideoWallInfo[0].iSplit, 4);
    g_WallSEQFlag[0] = -1;
    logic->m_bSingleView[0] = true;
    // Column 4 is the third button, which stands for split 6. The wall is now held, so this click
    // is accepted, and it alone ends single view and clears the pattern highlight.
    logic->GridSplit_Click(4);
    EXPECT_EQ(g_VideoWallInfo[0].iSplit, 6);
    EXPECT_EQ(windows[0]->split, 6);
    EXPECT_FALSE(logic->m_bSingleView[0]);
    EXPECT_EQ(patternClears, 1);
}

TEST_F(ConsoleDropTest, DoubleClickEntersAndLeavesSingleView) {
    gridtest::AddRecorder(1, 16, gridtest::Slots(1, 0, 16));
    auto logic = Loaded();
    Fill(*logic, 0, 9, {5, 70, 6});
    logic->Grid_VideoWall_MouseDown(0, 0, 1, 10, 10);
    // The double click gets only the wall; the cell to enlarge is the one stored by the press
    // before it.
    logic->VideoWall_DblClick(0);
    const VideoWallInfo& rec = g_VideoWallInfo[0];
    EXPECT_EQ(rec.iSplit, 1);
    EXPECT_EQ(rec.Channel[0], 70);
    EXPECT_EQ(rec.Channel[1], -1);
    EXPECT_EQ(windows[0]->split, 1);
    // Channel 70 has moved to cell 1, so the old selection no longer fits and is reset to the
    // first cell without a channel.
    EXPECT_EQ(logic->m_SelCell, (wall::WallCellInfo{0, 0, -1, 0, 0}));
    // A pattern shown meanwhile leaves the mark; the way back is the saved layout.
    logic->ChangeSplitMode(0, 4);
    EXPECT_TRUE(logic->m_bSingleView[0]);
    // The mark, not the current split, decides the direction: the wall is in split 4, yet this
    // click restores the saved nine cells and their channels.
    logic->VideoWall_DblClick(0);
    EXPECT_EQ(rec.iSplit, 9);
    EXPECT_EQ(std::vector<int32_t>(rec.Channel.begin(), rec.Channel.begin() + 4),
              (std::vector<int32_t>{5, 70, 6, -1}));
    EXPECT_FALSE(logic->m_bSingleView[0]);

    // An empty cell alone shows no number.
    logic->Grid_VideoWall_MouseDown(0, 2, 2, 10, 10);
    logic->VideoWall_DblClick(0);
    // The mark is set before the caption is built; without it this cell would show 1.
    EXPECT_EQ(logic->Wall(0).text, (std::vector<std::string>{""}));
}

TEST_F(ConsoleDropTest, TreeNodesAndItsDrag) {
    // Recorder 1 has four channels, so its slot 5 lies beyond the count and gets no node.
    gridtest::AddRecorder(1, 4, {{1, 0}, {1, 3}, {1, 5}});
    gridtest::AddRecorder(15, 64, {{15, 63}});
    g_ZelmInfo[1].sZelm_DeviceType = "Zelm740";
    g_ZelmInfo[15].sZelm_DeviceType = "Zelm300";
    std::vector<std::pair<std::string, int16_t>> got;
    for (const auto& n : wall::ConsoleTreeNodes()) got.push_back({n.key, n.picture});
    EXPECT_EQ(got,
              (std::vector<std::pair<std::string, int16_t>>{
                  {"Root", 1}, {"S0001", 3}, {"CH0064", 4}, {"CH0067", 4}, {"S0015", 2}, {"CH1023", 4}}));

    auto logic = Loaded();
    logic->tree.MouseDown(1, "");
    // The press was on no node, so moving onto one starts no drag but still updates Tag. A press
    // on the node itself makes the next move return its key.
    EXPECT_FALSE(logic->tree.MouseMove(1, "CH0067"));
    EXPECT_EQ(logic->tree.Tag, "CH0067");
    logic->tree.MouseUp();
    logic->tree.MouseDown(1, "CH0067");
    EXPECT_EQ(logic->tree.MouseMove(1, "CH0067"), std::optional<std::string>("CH0067"));
}

}  // namespace
