// Patterns shown on a wall (by the console or the wall sequence), and the
// pane presses that open the wall's pop-up menu.
#include "tests/client/wall/WallFixture.h"

#include "client/viewer/ViewerGlobals.h"

#include <gmock/gmock.h>

namespace walltest {
namespace {

using ::testing::ElementsAre;

class WallPatternTest : public WallTest {
protected:
    void SetUp() override {
        WallTest::SetUp();
        AddRecorder(0, 64, Slots(0, 0, 20));
        g_ZelmInfo[0].iPower[6] = 1;  // not for the group
        g_ZelmInfo[0].sSub_CH_IP[7].clear();
        Bind();  // split 9 of channels 0-8
        Tick(9);
        dravik.ClearCalls();
    }
};

TEST_F(WallPatternTest, APatternOfSixteenShowsItsFirstNineCellsAndTheTimerConnectsThem) {
    AddPattern("Hall", 16, "10,11,-1,13,14,6,7,17,18,19,0,1,2,3,4,5");
    logic->PatternVideo_Connect("Hall");
    EXPECT_EQ(Record().iSplit, 16);
    EXPECT_EQ(logic->SplitTmp(), 16) << "what an unload in \"Keep exit layout\" stores";
    EXPECT_EQ(Shown(), First(9));
    // The record keeps the hidden channel 6; channel 7 has no camera.
    EXPECT_EQ(Nine(Record().Channel), (std::vector<int32_t>{10, 11, -1, 13, 14, 6, 7, 17, 18}));
    EXPECT_EQ(PaneChannels(), (std::vector<int32_t>{10, 11, -1, 13, 14, -1, -1, 17, 18}));
    EXPECT_EQ(Texts(), (std::vector<std::string>{"", "", "3", "", "", "", "7", "", ""}));
    EXPECT_EQ(DisconnectedPanes(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_TRUE(ConnectedPanes().empty()) << "the timer connects them";
    EXPECT_EQ(Record().OSD_Size[4], 1);
    EXPECT_EQ(Tile(4)->lOsdSize(), 12);
    Tick(7);
    EXPECT_THAT(ConnectedPanes(), ElementsAre(0, 1, 3, 4, 7, 8));
    EXPECT_TRUE(logs.empty()) << logs.front();
    // The console was closed: not told.
    EXPECT_TRUE(consoleSplits.empty());
}

TEST_F(WallPatternTest, OfTwoPatternsOfOneNameTheLaterIsShownAndTheOpenConsoleFollows) {
    AddPattern("Yard", 4, "1,2,3,4");
    AddPattern("Yard", 6, "10,11,12,13,14,15");
    g_bFormOpen[kFormOpenConsole] = -1;
    logic->PatternVideo_Connect("Yard");
    EXPECT_EQ(Nine(Record().Channel), (std::vector<int32_t>{10, 11, 12, 13, 14, 15, -1, -1, -1}));
    EXPECT_EQ(logic->SplitTmp(), 6);
    EXPECT_THAT(consoleSplits, ElementsAre(std::pair<int16_t, int16_t>{0, 6}));
}

TEST_F(WallPatternTest, WhatNoPatternCanShowLeavesTheWallAsItWas) {
    AddPattern("Odd", 7, "1,2,3,4,5,6,7");
    AddPattern("Bad", 4, "x,1024,3");
    for (const char* name : {"None", "Odd"}) {
        logs.clear();
        logic->PatternVideo_Connect(name);
        EXPECT_EQ(logic->SplitTmp(), 9) << name;
        EXPECT_EQ(Nine(Record().Channel), (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 8, 9})) << name;
        EXPECT_TRUE(DisconnectedPanes().empty()) << name;
        EXPECT_EQ(logs.size(), 1U) << name;
    }
    // Items that are no channel, or missing, leave their panes empty.
    logs.clear();
    logic->PatternVideo_Connect("Bad");
    EXPECT_EQ(Nine(Record().Channel), (std::vector<int32_t>{-1, -1, 3, -1, -1, -1, -1, -1, -1}));
    EXPECT_EQ(PaneChannels(), (std::vector<int32_t>{-1, -1, 3, -1, -1, -1, -1, -1, -1}));
    EXPECT_EQ(Texts()[0], "1");
    EXPECT_EQ(logs.size(), 3U);
}

// ---------------------------------------------------------------- the pane menu

struct PressCase {
    const char* what;
    int16_t button;
    std::function<void()> state;
    bool opens;
};

TEST_F(WallPatternTest, OnlyARightPressOutsideTheExitAndTheRotatingSequenceOpensTheMenu) {
    const PressCase cases[] = {
        {"a left press", 1, [] {}, false},
        {"a middle press", 4, [] {}, false},
        {"a right press", 2, [] {}, true},
        {"during the exit", 2, [] { g_bClosing = -1; }, false},
        {"the console open and the sequence rotating this wall", 2,
         [this] {
             g_bFormOpen[kFormOpenConsole] = -1;
             sequenceRunning = true;
         },
         false},
        {"the sequence rotating this wall with the console closed", 2, [this] { sequenceRunning = true; },
         true},
        {"the console open, the sequence running and this wall held", 2,
         [this] {
             g_bFormOpen[kFormOpenConsole] = -1;
             sequenceRunning = true;
             g_WallSEQFlag[0] = -1;
         },
         true},
    };
    for (const PressCase& c : cases) {
        g_bClosing = 0;
        g_bFormOpen[kFormOpenConsole] = 0;
        g_WallSEQFlag[0] = 0;
        sequenceRunning = false;
        menus.clear();
        c.state();
        logic->Video_MouseDown(3, c.button, 0, 40, 30);
        EXPECT_EQ(menus.size(), c.opens ? 1U : 0U) << c.what;
    }
    g_bClosing = 0;
}

// The menu reads the pane's channel and digital zoom itself (its logic's
// tests); the press names the wall, the pane and the point.
TEST_F(WallPatternTest, ARightPressHandsTheMenuItsWallPaneAndPoint) {
    logic->SetVideoWallIndex(2);  // wall 1
    logic->Video_MouseDown(4, 2, 0, 40, 30);
    logic->Video_MouseDown(5, 2, 0, 7, 8);
    ASSERT_EQ(menus.size(), 2U);
    EXPECT_EQ(std::pair(menus[0].wall, menus[0].pane), std::pair(int16_t(1), int16_t(4)));
    EXPECT_EQ(std::pair(menus[0].x, menus[0].y), std::pair(40, 30));
    EXPECT_EQ(std::pair(menus[1].wall, menus[1].pane), std::pair(int16_t(1), int16_t(5)));
    EXPECT_EQ(std::pair(menus[1].x, menus[1].y), std::pair(7, 8));
}

}  // namespace
}  // namespace walltest
