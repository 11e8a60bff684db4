// Binding a full-screen window to its monitor: its place, caption, opening
// log line and open flag, the default channels of an empty window, and its
// unload, which saves the cells in the login user's row.
#include "tests/client/fullscreen/FullScreenFixture.h"

#include "client/viewer/ViewerGlobals.h"
#include "common/config/Module_DB_Access.h"
#include "tests/common/config/ConfigDbTest.h"

#include <gmock/gmock.h>

namespace fullscreentest {
namespace {

using ::testing::ElementsAre;

class FullScreenBindingTest : public FullScreenTest {};

TEST_F(FullScreenBindingTest, TheSecondWindowTakesItsMonitorCaptionAndOpeningLine) {
    logic->SetFullscreenIndex(1);
    ASSERT_EQ(view.placed.size(), 1U);
    EXPECT_EQ(view.placed[0].lLeft, 1920);
    EXPECT_EQ(logic->iScreenWidth, 1920);
    EXPECT_EQ(logic->iScreenHeight, 1080);
    EXPECT_EQ(view.caption, "FullScreen 2");
    EXPECT_THAT(systemLog, ElementsAre("alice: Open Fullscreen 2"));
    EXPECT_EQ(g_FullScreenOpen, (std::vector<int16_t>{0, -1}));
    // Every empty pane shows its number in grey, on a transparent ground.
    EXPECT_EQ(view.osdPosition[63], 4);
    EXPECT_TRUE(view.bkTrans[63]);
    EXPECT_EQ(panes[63]->osdColour, (std::array<int32_t, 6>{150, 150, 150, 0, 0, 0}));
    EXPECT_EQ(Tile(63)->sOsdString().toStdString(), "64");
    EXPECT_TRUE(logs.empty()) << logs.front();
}

TEST_F(FullScreenBindingTest, WithTheMainViewerOpenTheOpeningLineGoesThroughIt) {
    std::vector<std::string> viewer;
    g_bFormOpen[kFormOpenMainViewer] = -1;
    logic = MakeLogic([&viewer](const std::string& text) {
        viewer.push_back(text);
        return true;
    });
    logic->Form_Load();
    logic->SetFullscreenIndex(0);
    EXPECT_THAT(viewer, ElementsAre("Open Fullscreen 1"));
    EXPECT_TRUE(systemLog.empty());
}

TEST_F(FullScreenBindingTest, AStoredMonitorOutsideTheStationGivesTheFirstWithOneLogLine) {
    for (int16_t monitor : {3, 0}) {
        view.placed.clear();
        logs.clear();
        g_ScreenFullScreen[1] = monitor;
        logic->SetFullscreenIndex(1);
        ASSERT_EQ(view.placed.size(), 1U) << monitor;
        EXPECT_EQ(view.placed[0].lLeft, 0) << monitor;
        EXPECT_EQ(view.placed[0].lWidth, 1920) << monitor;
        EXPECT_EQ(logs.size(), 1U) << monitor;
    }
}

struct DefaultCase {
    const char* what;
    std::function<void()> recorders;
    std::vector<int32_t> cells;  // cells 0 .. n - 1; the rest -1
    int16_t valid;
};

TEST_F(FullScreenBindingTest, AnEmptyWindowGetsSplit16OfTheConfiguredChannelsInOrder) {
    std::vector<int32_t> tenAndSix;
    for (int c = 0; c < 10; ++c) tenAndSix.push_back(c);
    for (int c = 0; c < 6; ++c) tenAndSix.push_back(128 + c);
    const DefaultCase cases[] = {
        {"recorders 0 and 2 with channels 0-9",
         [] {
             AddRecorder(0, 16, Slots(0, 0, 10));
             AddRecorder(2, 16, Slots(2, 0, 10));
         },
         tenAndSix, 20},
        {"five channels", [] { AddRecorder(1, 8, Slots(1, 3, 5)); }, {67, 68, 69, 70, 71}, 5},
        // A slot at or beyond its recorder's channel count is never taken.
        {"slots beyond the count", [] { AddRecorder(0, 2, Slots(0, 0, 6)); }, {0, 1}, 2},
        {"nothing configured", [] {}, {}, 0},
    };
    for (const DefaultCase& c : cases) {
        for (ZelmInfo& z : g_ZelmInfo) z = ZelmInfo{};
        c.recorders();
        Cells() = Module_DB_Access::DefaultFullScreen();
        Cells().iSplit = 4;
        logic->SetFullscreenIndex(0);
        std::vector<int32_t> expected = c.cells;
        expected.resize(64, -1);
        EXPECT_EQ(std::vector<int32_t>(Cells().Channel.begin(), Cells().Channel.end()), expected) << c.what;
        EXPECT_EQ(Cells().iSplit, 16) << c.what;
        EXPECT_EQ(logic->iSplitMode, 16) << c.what;
        EXPECT_EQ(logic->iValidCHCount, c.valid) << c.what;
    }
}

TEST_F(FullScreenBindingTest, AWindowWithStoredCellsKeepsThemAndItsSplit) {
    AddRecorder(0, 16, Slots(0, 0, 16));
    StoreCells(4, {-1, 5, -1, 7});
    logic->SetFullscreenIndex(0);
    EXPECT_EQ(Cells().iSplit, 4);
    EXPECT_EQ(logic->iSplitMode, 4);
    EXPECT_EQ((std::array<int32_t, 5>{Cells().Channel[0], Cells().Channel[1], Cells().Channel[2],
                                      Cells().Channel[3], Cells().Channel[4]}),
              (std::array<int32_t, 5>{-1, 5, -1, 7, -1}));
}

TEST_F(FullScreenBindingTest, AStoredSplitOutsideTheNineLaysNoPaneOut) {
    AddRecorder(0, 16, Slots(0, 0, 16));
    StoreCells(7, {1, 2, 3});
    logic->SetFullscreenIndex(0);
    EXPECT_EQ(logic->iSplitMode, 0);
    for (int i = 1; i < fullscreen::kPanes; ++i) EXPECT_FALSE(logic->Visible(i)) << i;
    for (int tick = 0; tick < 3; ++tick) logic->Timer_ChkConnect_Timer();
    EXPECT_TRUE(ConnectedPanes().empty());
    EXPECT_EQ(logs.size(), 1U);
}

// ---------------------------------------------------------------- unload

class FullScreenUnloadTest : public FullScreenTestOn<testsupport::ConfigDbTest> {
protected:
    // The login user's stored row of window `w`: split and channel list.
    static std::pair<std::string, std::string> Row(int16_t w) {
        db::Recordset rs;
        rs.OpenQuery(Module_DB_Access::SharedConnection(),
                     "SELECT iSplit, Channel FROM FullScreen WHERE sLoginUser = ? AND FullScreenIndex = ?",
                     {db::Value(std::string("alice")), db::Value(w)});
        if (rs.AtEnd()) return {};
        return {rs.Field("iSplit").ToText(), rs.Field("Channel").ToText()};
    }
};

TEST_F(FullScreenUnloadTest, TheUnloadSavesTheCellsStopsEveryPaneAndGivesMonitorOneBack) {
    AddRecorder(0, 16, Slots(0, 0, 16));
    StoreCells(4, {3, -1, 5, 6});
    logic->SetFullscreenIndex(0);
    for (int tick = 0; tick < 4; ++tick) logic->Timer_ChkConnect_Timer();
    dravik.ClearCalls();
    logic->Form_Unload();
    const auto [split, channels] = Row(0);
    EXPECT_EQ(split, "4");
    EXPECT_EQ(channels.substr(0, 12), "3,-1,5,6,-1,");
    std::vector<int> all(64);
    for (int i = 0; i < 64; ++i) all[size_t(i)] = i;
    EXPECT_EQ(DisconnectedPanes(), all);
    EXPECT_EQ(g_FullScreenOpen[0], 0);
    EXPECT_EQ(videoStops, std::vector<bool>{false});

    // The window of monitor 2 leaves the main viewer's tiles alone.
    videoStops.clear();
    logic->SetFullscreenIndex(1);
    logic->Form_Unload();
    EXPECT_TRUE(videoStops.empty());
    EXPECT_EQ(Row(1).first, "16");
}

}  // namespace
}  // namespace fullscreentest
