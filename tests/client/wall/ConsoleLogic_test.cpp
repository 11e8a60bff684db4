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
    explicit CountingWall(int16_t index) : m_index(index) {
        for (int i = 0; i < wall::kPanes; ++i) {
            tiles.push_back(std::make_unique<pellion::CPellionCtrl>());
            panes.push_back(std::make_unique<gridtest::RecordingPane>(tiles.back().get()));
        }
    }
    int16_t VideoWallIndex() const override { return m_index; }
    int16_t SplitTmp() const override { return split; }
    void ChangeVideoWallSplit(int16_t iSplit, int16_t) override {
        calls.push_back(iSplit);
        split = iSplit;
    }
    void PatternVideo_Connect(const std::string&) override {}
    livegrid::ITilePane& Tile(int pane) override { return *panes.at(size_t(pane)); }

    int16_t split = 0;
    std::vector<int16_t> calls;
    std::vector<std::unique_ptr<pellion::CPellionCtrl>> tiles;
    std::vector<std::unique_ptr<gridtest::RecordingPane>> panes;

private:
    int16_t m_index;
};

class ConsoleLogicTest : public ::testing::Test {
protected:
    void SetUp() override { Station(5); }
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
        const size_t walls = size_t(std::min(std::max(monitors - 1, 1), 4));
        g_ScreenVideoWall.clear();
        for (size_t w = 0; w < walls; ++w)
            g_ScreenVideoWall.push_back(monitors > 1 ? int16_t(w + 2) : int16_t(-1));
        g_ScreenConsole = 1;
        g_VideoWallTileState.assign(walls, WallTileInfo{});
        g_VideoWallInfo.clear();
        for (size_t w = 0; w < walls; ++w) {
            g_VideoWallInfo.push_back(Module_DB_Access::DefaultVideoWall(int16_t(w)));
            g_VideoWallInfo.back().iDS_FixDisplayMode = 0;
            g_VideoWallInfo.back().iSplit = 4;
            g_VideoWallInfo.back().Channel.fill(-1);
        }
        StartupGlobals::SizeWindowState(int16_t(monitors));
        g_BasicDefault.iVideoWallStyle = 0;
        g_WallSEQDwell = 15;
        windows.clear();
        for (size_t w = 0; w < walls; ++w) windows.push_back(std::make_unique<CountingWall>(int16_t(w)));
    }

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
        return std::make_unique<ConsoleLogic>(std::move(s));
    }

    std::unique_ptr<ConsoleLogic> Loaded(float areaW = 800, float areaH = 533.33F) {
        auto logic = Make();
        wall::ConsoleLayout layout;
        layout.wallArea = {0, 0, areaW, areaH};
        logic->Form_Load(layout);
        return logic;
    }

    static inline bool german = false;
    std::vector<std::unique_ptr<CountingWall>> windows;
    std::vector<std::string> logs, registered, systemLog;
    bool sequenceRunning = false;
    int ptzClears = 0;
};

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
        EXPECT_EQ(g_bFormOpen[kFormOpenConsole], -1);
        logic->Form_Unload();
        EXPECT_EQ(g_bFormOpen[kFormOpenConsole], 0);
    }
    EXPECT_EQ(registered, (std::vector<std::string>{"+Form_Console", "-Form_Console", "+Form_Console",
                                                    "-Form_Console", "+Form_Console", "-Form_Console"}));
    EXPECT_EQ(systemLog.front(), "Open VideoWall Console");
}

TEST_F(ConsoleLogicTest, ConsoleMonitorOutsideTheStationGivesTheFirst) {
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
    g_ScreenVideoWall = {3, 2, 5, 4};
    auto logic = Loaded();
    logic->PickWall(0);
    german = true;
    logic->ChangeLanguage();
    german = false;
    EXPECT_EQ(logic->Wall(0).title, "Videowand 3");
    EXPECT_EQ(logic->Wall(1).title, "Videowand 2");
    EXPECT_EQ(logic->SeqFrameCaption(), "SEQ contents  [Videowand 3]");
    EXPECT_EQ(logic->WindowCaption(), "Video Wall Console");
}

TEST_F(ConsoleLogicTest, ReopeningKeepsKeepRatioAndDwellAndReachesOpenWallsOnly) {
    g_VideoWallOpen = {-1, 0, -1, -1};
    g_VideoWallInfo[2].iSplit = 16;
    auto logic = Loaded();
    logic->Chk_KeepRatio_Click(true);
    logic->PickWall(1);
    g_WallSEQDwell = 30;
    logic->Form_Unload();
    auto again = Loaded();
    EXPECT_TRUE(again->KeepRatioTicked());
    EXPECT_TRUE(g_WallKeepRatio);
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
    gridtest::AddRecorder(0, 16, gridtest::Slots(0, 0, 16));
    gridtest::AddRecorder(1, 16, gridtest::Slots(1, 0, 16));
    auto logic = Loaded();
    VideoWallInfo& rec = g_VideoWallInfo[0];
    for (int k = 0; k < 64; ++k) rec.Channel[size_t(k)] = k < 16 ? 64 + k : k;
    logic->ChangeSplitMode(0, 16);
    logic->ChangeSplitMode(0, 4);
    for (int k = 0; k < 64; ++k) EXPECT_EQ(rec.Channel[size_t(k)], k < 4 ? 64 + k : -1) << k;
    logic->ChangeSplitMode(0, 16);
    const auto& text = logic->Wall(0).text;
    EXPECT_EQ(text[0], "NVR :2 CH:1");
    EXPECT_EQ(text[3], "NVR :2 CH:4");
    for (int k = 4; k < 16; ++k) EXPECT_EQ(text[size_t(k)], std::to_string(k + 1)) << k;

    EXPECT_EQ(ConsoleLogic::CellCaption(70, 0, false), "NVR :2 CH:7");
    EXPECT_THROW(ConsoleLogic::CellCaption(1024, 0, false), std::out_of_range);
    EXPECT_THROW(ConsoleLogic::CellCaption(-5, 0, false), std::out_of_range);
}

TEST_F(ConsoleLogicTest, SingleCellAndMergedCellCaptions) {
    auto logic = Loaded();
    logic->ChangeSplitMode(0, 1);
    EXPECT_EQ(logic->Wall(0).text, (std::vector<std::string>{"1"}));
    logic->m_bSingleView[0] = true;
    logic->ChangeSplitMode(0, 1);
    EXPECT_EQ(logic->Wall(0).text, (std::vector<std::string>{""}));

    logic->ChangeSplitMode(1, 6);
    const auto& six = logic->Wall(1);
    EXPECT_TRUE(six.mergedVisible);
    EXPECT_EQ(six.mergedCaption, "1");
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
    panes.lChannel.fill(-1);
    rec.Channel.fill(-1);
    rec.Channel[12] = 5;  // beyond the nine panes
    logic->ChangeSplitMode(0, 4);
    logic->ChangeSplitMode(0, 4);
    EXPECT_EQ(w0.calls.size(), 1U);
    rec.Channel[2] = 7;
    logic->ChangeSplitMode(0, 4);
    EXPECT_EQ(w0.calls.size(), 2U);
    panes.lChannel[2] = 7;
    logic->ChangeSplitMode(0, 9);
    EXPECT_EQ(w0.calls, (std::vector<int16_t>{4, 4, 9}));

    const int before = ptzClears;
    logic->ChangeSplitMode(0, 1);
    logic->ChangeSplitMode(1, 16);
    EXPECT_EQ(ptzClears, before + 2);
    // A split none of the nine and a wall beyond the station: a log line each.
    logs.clear();
    logic->ChangeSplitMode(0, 7);
    logic->ChangeSplitMode(9, 4);
    EXPECT_EQ(logs.size(), 2U);
    EXPECT_EQ(rec.iSplit, 1);
}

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
    EXPECT_TRUE(logic->Wall(2).highlighted[7]);
    logs.clear();
    logic->Movefocus(2, 3, 0);
    EXPECT_EQ(logs.size(), 1U);
    logic->ClearBG();
    for (bool h : logic->Wall(2).highlighted) EXPECT_FALSE(h);
    EXPECT_EQ(logic->Wall(2).mergedCaption, "1");
}

}  // namespace
