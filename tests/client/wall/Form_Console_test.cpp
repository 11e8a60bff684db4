// The video wall console as a window: offscreen on four virtual screens
// (the test runs itself again in a child process on them), as the program
// holds it (ClientWindows) over three open walls: it covers monitor 1, its
// frames show each wall's split and channels, clicks pick and clear the
// current wall, keep ratio reaches the open walls' tiles, a wall showing a
// pattern redraws its cells, a language switch keeps the monitor numbers
// in the titles, a cell's PTZ camera goes to the program's joystick, and a
// click on a merged cell keeps it selected.
#include "client/wall/Form_Console.h"
#include "client/service/Form_Service.h"
#include "client/startup/ClientWindows.h"
#include "client/startup/StartupGlobals.h"
#include "client/viewer/ViewerGlobals.h"
#include "client/wall/ConsolePtzPanel.h"
#include "client/wall/Form_VideoWall.h"
#include "client/wall/WallWindows.h"
#include "common/config/Module_DB_Access_FullScreen.h"
#include "common/config/Module_DB_Access_ScreenLayout.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/Module_GetMonitorInfo.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "common/runtime/PatternInfo.h"
#include "common/ui/Module_GetMonitorInfo_Screens.h"
#include "display/PellionCtrl.h"
#include "streaming/FakeDravik.h"
#include "tests/client/fullscreen/FullScreenFixture.h"
#include "tests/client/grid/GridFixture.h"
#include "tests/client/wall/ConsoleDrag.h"
#include "tests/common/config/ConfigDbTest.h"
#include "tests/support/TempAppPath.h"
#include "tests/support/VirtualScreens.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>
#include <QWindow>

namespace {

using testsupport::VirtualScreen;

const std::vector<VirtualScreen> kConsoleStation{
    {"Desk", 0, 0, 1280, 1024},
    {"WallA", 1280, 0, 1920, 1080},
    {"WallB", 3200, 0, 1366, 768},
    {"WallC", 4566, 0, 1600, 900},
};

class ConsoleFormTest : public testsupport::ConfigDbTest {
protected:
    void SetUp() override {
        ConfigDbTest::SetUp();
        if (!screens.Current()) return;
        Module_GetMonitorInfo::LoadMonitorTable();
        g_ScreenVideoWall = {2, 3, 4};
        g_ScreenConsole = 1;
        g_VideoWallTileState.assign(3, WallTileInfo{});
        g_VideoWallInfo.clear();
        for (int16_t w = 0; w < 3; ++w) g_VideoWallInfo.push_back(Module_DB_Access::DefaultVideoWall(w));
        g_VideoWallInfo[1].iSplit = 4;
        g_VideoWallInfo[2].iSplit = 6;
        StartupGlobals::SizeWindowState(4);
        g_UserGroup.assign(1, UserGroupItem{});
        g_LoginUserGroup = 0;
        g_LoginUser = "alice";
        g_PatternInfo.clear();
        gridtest::AddRecorder(0, 16, gridtest::Slots(0, 0, 12));
        dravik.SetConnectStatuses({});
    }
    void TearDown() override {
        fullscreentest::ClearRecorders();
        g_PatternInfo.clear();
        g_WallKeepRatio = false;
        ConfigDbTest::TearDown();
    }

    // The three walls and the console, opened the way the program opens them.
    static Form_Console* OpenConsole(ClientWindows& windows) {
        for (int w = 0; w < 3; ++w) windows.OpenVideoWall(int16_t(w));
        windows.OpenWindow(StartupWindow::Console, 0, 0);
        return windows.console();
    }

    const testsupport::VirtualScreens screens{kConsoleStation};
    dravik::FakeDravik dravik;
};

std::vector<std::string> GridTexts(const QTableWidget* grid) {
    std::vector<std::string> out;
    for (int r = 0; r < grid->rowCount(); ++r)
        for (int c = 0; c < grid->columnCount(); ++c) {
            const QTableWidgetItem* item = grid->item(r, c);
            out.push_back(item ? item->text().toStdString() : std::string());
        }
    return out;
}

TEST_F(ConsoleFormTest, CoversMonitorOneAndShowsTheOpenWalls) {
    if (!screens.Current()) {
        EXPECT_TRUE(screens.RunThisTestOnThem());
        return;
    }
    const testsupport::TempAppPath app;
    Form_Service service;
    ClientWindows windows(service, [this] { return &dravik; });
    Form_Console* console = OpenConsole(windows);
    ASSERT_NE(console, nullptr);
    const auto loaded = windows.LoadedWindows();
    EXPECT_NE(std::find(loaded.begin(), loaded.end(), "Form_Console"), loaded.end());
    EXPECT_EQ(g_bFormOpen[kFormOpenConsole], -1);

    // Monitor 1, whole; no skin files here: the built-in pictures, one line each.
    EXPECT_EQ(console->windowHandle()->screen(), QGuiApplication::screens()[0]);
    EXPECT_EQ(console->geometry(), QGuiApplication::screens()[0]->geometry());
    EXPECT_NE(app.LogText().find("Caddow-View_General_01.gif could not be loaded"), std::string::npos);
    EXPECT_NE(app.LogText().find("Caddow-View_Console_Close_02.gif could not be loaded"), std::string::npos);

    // Each wall's frame: its split, and the channels its window shows.
    struct Wall {
        int rows;
        std::vector<std::string> first;
        bool merged;
    } walls[] = {
        {3, {"NVR :1 CH:1", "NVR :1 CH:2", "NVR :1 CH:3"}, false},
        {2, {"NVR :1 CH:1", "NVR :1 CH:2", "NVR :1 CH:3", "NVR :1 CH:4"}, false},
        {3, {"", "", "NVR :1 CH:2"}, true},
    };
    for (int w = 0; w < 3; ++w) {
        const Wall& e = walls[w];
        EXPECT_TRUE(console->Frame_VideoWall(w)->isVisible()) << w;
        EXPECT_EQ(console->Lb_Title(w)->text().toStdString(), "Video Wall " + std::to_string(w + 2));
        QTableWidget* grid = console->Grid_VideoWall(w);
        EXPECT_EQ(grid->rowCount(), e.rows) << w;
        const auto texts = GridTexts(grid);
        for (size_t k = 0; k < e.first.size(); ++k) EXPECT_EQ(texts[k], e.first[k]) << w << " cell " << k;
        EXPECT_EQ(console->Pic_Merge(w)->isVisible(), e.merged) << w;
        EXPECT_TRUE(console->Frame_ChAssign()->geometry().contains(
            console->Frame_VideoWall(w)->geometry().translated(console->Frame_ChAssign()->pos())))
            << w;
    }
    EXPECT_EQ(console->Pic_Merge(2)->text(), "NVR :1 CH:1");
    // The console's cells and the walls' panes agree: no wall was re-split.
    for (int w = 0; w < 3; ++w)
        EXPECT_EQ(windows.walls().Window(w)->Logic().SplitTmp(), g_VideoWallInfo[size_t(w)].iSplit);

    // A click on a wall's header picks it; on a shadow strip clears it.
    QTest::mouseClick(console->Img_Videowall(1), Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(console->Logic().iScreenIndex, 1);
    EXPECT_EQ(console->Frame_SEQ()->title(), "SEQ contents  [Video Wall 3]");
    EXPECT_TRUE(console->Cmd_EditSEQList()->isEnabled());
    QTest::mouseClick(console->Image_ShadowV(0), Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_EQ(console->Logic().iScreenIndex, -1);
    EXPECT_FALSE(console->Cmd_EditSEQList()->isEnabled());

    // Keep ratio reaches the tiles of the open walls' splits.
    windows.walls().Unload(0);
    QTest::mouseClick(console->Chk_KeepRatio(), Qt::LeftButton, {},
                      QPoint(4, console->Chk_KeepRatio()->height() / 2));
    EXPECT_TRUE(g_WallKeepRatio);
    Form_VideoWall* second = windows.walls().Window(1);
    for (int p = 0; p < wall::kPanes; ++p) EXPECT_EQ(second->Video(p)->bImageKeepRatio(), p < 4) << p;

    // A wall showing a pattern redraws its cells in the console.
    fullscreentest::AddPattern("Doors", 16, "5,6");
    second->Logic().PatternVideo_Connect("Doors");
    EXPECT_EQ(console->Grid_VideoWall(1)->rowCount(), 4);
    EXPECT_EQ(GridTexts(console->Grid_VideoWall(1))[1], "NVR :1 CH:7");

    // The language switch keeps every wall's monitor number; tagged
    // controls take their texts.
    windows.ChangeLanguage("Form_Console");
    EXPECT_EQ(console->Chk_KeepRatio()->text().toStdString(), Module_PublicFunction::GetLangText(685));
    EXPECT_EQ(console->findChild<QLabel*>(QStringLiteral("Lb_SEQ2"))->text().toStdString(),
              Module_PublicFunction::GetLangText(146));
    for (int w = 0; w < 3; ++w)
        EXPECT_TRUE(console->Lb_Title(w)->text().endsWith(QStringLiteral(" %1").arg(w + 2))) << w;

    // Closing it unloads it; the walls go on.
    console->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(windows.console(), nullptr);
    EXPECT_EQ(g_bFormOpen[kFormOpenConsole], 0);
    EXPECT_NE(windows.walls().Window(1), nullptr);
    windows.walls().UnloadAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(ConsoleFormTest, DropsSplitButtonsAndDoubleClicksMoveTheWalls) {
    if (!screens.Current()) {
        EXPECT_TRUE(screens.RunThisTestOnThem());
        return;
    }
    const testsupport::TempAppPath app;
    Form_Service service;
    ClientWindows windows(service, [this] { return &dravik; });
    Form_Console* console = OpenConsole(windows);
    ASSERT_NE(console, nullptr);
    const auto wallWindow = [&](int w) { return windows.walls().Window(w); };

    // The tree lists the recorder and its twelve channels.
    QTreeWidget* tree = console->TreeDeviceList();
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    ASSERT_EQ(tree->topLevelItem(0)->childCount(), 1);
    EXPECT_EQ(tree->topLevelItem(0)->child(0)->childCount(), 12);

    // A recorder onto wall 2 (split 4): split 9 of its first nine, in the window too.
    QTableWidget* second = console->Grid_VideoWall(1);
    QTreeWidgetItem* recorder = tree->topLevelItem(0)->child(0);
    ASSERT_TRUE(
        walltest::DragNode(tree, recorder, second->viewport(), walltest::WallCellCentre(second, 1, 1)));
    EXPECT_EQ(g_VideoWallInfo[1].iSplit, 9);
    EXPECT_EQ(wallWindow(1)->Logic().SplitTmp(), 9);
    ASSERT_EQ(second->rowCount(), 3);
    EXPECT_EQ(GridTexts(second)[8], "NVR :1 CH:9");

    // A channel from the tree onto wall 3's merged cell: its pane is queued.
    ASSERT_TRUE(walltest::DragNode(tree, recorder->child(10), console->Pic_Merge(2), QPoint(5, 5)));
    EXPECT_EQ(g_VideoWallInfo[2].Channel[0], 10);
    EXPECT_EQ(console->Pic_Merge(2)->text(), "NVR :1 CH:11");
    EXPECT_EQ(g_VideoWallTileState[2].lChannel[0], 10);
    // And the merged cell dragged onto the tree: it is emptied.
    QLabel* merged = console->Pic_Merge(2);
    ASSERT_TRUE(testsupport::DropsWithMouse(merged, merged->rect().center(), tree->viewport(), QPoint(5, 5)));
    EXPECT_EQ(g_VideoWallInfo[2].Channel[0], -1);
    EXPECT_EQ(merged->text(), "1");

    // Two cells of wall 1 exchanged.
    QTableWidget* first = console->Grid_VideoWall(0);
    ASSERT_TRUE(walltest::DragCell(first, 0, 0, first->viewport(), walltest::WallCellCentre(first, 0, 1)));
    EXPECT_EQ(g_VideoWallInfo[0].Channel[0], 1);
    EXPECT_EQ(g_VideoWallInfo[0].Channel[1], 0);
    EXPECT_EQ(GridTexts(first)[0], "NVR :1 CH:2");
    EXPECT_EQ(GridTexts(first)[1], "NVR :1 CH:1");
    EXPECT_EQ(g_VideoWallTileState[0].lChannel[0], 1);
    EXPECT_EQ(g_VideoWallTileState[0].lChannel[1], 0);

    // Data that is not ours changes nothing.
    walltest::DragOntoConsole(first->viewport(), walltest::WallCellCentre(first, 0, 2), "text/plain",
                              "CH0005");
    EXPECT_EQ(g_VideoWallInfo[0].Channel[2], 2);

    // A cell dragged onto the tree is emptied.
    ASSERT_TRUE(walltest::DragCell(first, 0, 2, tree->viewport(), QPoint(5, 5)));
    EXPECT_EQ(g_VideoWallInfo[0].Channel[2], -1);
    EXPECT_EQ(GridTexts(first)[2], "3");

    // A double click shows that cell's neighbour alone; split 9 from the selector keeps it.
    QTest::mouseDClick(first->viewport(), Qt::LeftButton, {}, walltest::WallCellCentre(first, 1, 0));
    EXPECT_EQ(g_VideoWallInfo[0].iSplit, 1);
    EXPECT_EQ(g_VideoWallInfo[0].Channel[0], 3);
    EXPECT_EQ(wallWindow(0)->Logic().SplitTmp(), 1);
    EXPECT_EQ(first->rowCount(), 1);
    QWidget* selector = console->GridSplit();
    const int pitch = 675 / 15;
    QTest::mouseClick(selector, Qt::LeftButton, {}, QPoint(3 * pitch + 5, selector->height() / 2));
    EXPECT_EQ(g_VideoWallInfo[0].iSplit, 9);
    EXPECT_EQ(wallWindow(0)->Logic().SplitTmp(), 9);
    EXPECT_FALSE(console->Logic().m_bSingleView[0]);

    windows.UnloadConsole();
    windows.walls().UnloadAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The console as the program holds it steers through the program's PTZ
// path and joystick: a press on a wall cell with a two-lens camera hands
// the streaming control its channel, the lens chosen then the picture size
// of that wall's tile; a split change releases it.
TEST_F(ConsoleFormTest, ACellsPtzCameraGoesToTheProgramsJoystick) {
    if (!screens.Current()) {
        EXPECT_TRUE(screens.RunThisTestOnThem());
        return;
    }
    const testsupport::TempAppPath app;
    ZelmInfo& z = g_ZelmInfo[0];
    z.sZelm_DeviceType = "CaddowVorn";
    z.bSub_CH_PTZ[0] = -1;
    z.iSub_CH_Brand[0] = 20;
    dravik.SetResult(11, 1280);
    dravik.SetResult(12, 960);
    Form_Service service;
    ClientWindows windows(service, [this] { return &dravik; });
    Form_Console* console = OpenConsole(windows);
    ASSERT_NE(console, nullptr);
    EXPECT_FALSE(console->PtzPanel().Frame_PTZ()->isEnabled());
    dravik.ClearCalls();

    QTableWidget* second = console->Grid_VideoWall(1);
    QTest::mousePress(second->viewport(), Qt::LeftButton, {}, walltest::WallCellCentre(second, 0, 0));
    QTest::mouseRelease(second->viewport(), Qt::LeftButton, {}, walltest::WallCellCentre(second, 0, 0));
    EXPECT_TRUE(console->PtzPanel().Frame_PTZ()->isEnabled());
    EXPECT_EQ(dravik.PTZChannel(), 0);
    // The press picks the wall after it took the channel: the lens chosen
    // now measures that wall's tile.
    dravik.ClearCalls();
    emit console->PtzPanel().Cmb_LensMode()->activated(1);
    const auto layouts = dravik.CallsOf(52);
    ASSERT_EQ(layouts.size(), 1u);
    EXPECT_EQ(layouts[0].args.at(0).toString().toStdString(), "1280x960");
    EXPECT_EQ(dravik.CallsOf(53).back().args.at(0).toInt(), 2) << "the right lens";
    ASSERT_EQ(dravik.CallsOf(11).size(), 1u);
    EXPECT_EQ(dravik.CallsOf(11)[0].args.at(0).value<QObject*>(), windows.walls().Window(1)->Video(0));

    console->ChangeSplitMode(1, 9);
    EXPECT_FALSE(console->PtzPanel().Frame_PTZ()->isEnabled());
    EXPECT_EQ(dravik.PTZChannel(), -1);
}

// The merged cell of a split-6 or split-13 wall clicked as the operator
// clicks it, press and release through the window: the cell stays lit, its
// wall current and its camera the PTZ panel's.
TEST_F(ConsoleFormTest, AClickOnAMergedCellKeepsItsChannelSelected) {
    if (!screens.Current()) {
        EXPECT_TRUE(screens.RunThisTestOnThem());
        return;
    }
    const testsupport::TempAppPath app;
    g_ZelmInfo[0].bSub_CH_PTZ[0] = -1;
    for (const int16_t split : {6, 13}) {
        SCOPED_TRACE(split);
        g_VideoWallInfo[2].iSplit = split;
        Form_Service service;
        ClientWindows windows(service, [this] { return &dravik; });
        Form_Console* console = OpenConsole(windows);
        ASSERT_NE(console, nullptr);
        QLabel* merged = console->Pic_Merge(2);
        ASSERT_TRUE(merged->isVisible());
        ASSERT_EQ(merged->text(), "NVR :1 CH:1");
        QWindow* window = console->windowHandle();
        ASSERT_NE(window, nullptr);
        const QPoint at = window->mapFromGlobal(merged->mapToGlobal(merged->rect().center()));
        ASSERT_EQ(console->childAt(console->mapFromGlobal(merged->mapToGlobal(merged->rect().center()))),
                  merged);

        // The load's one-shot repaint of the cells has run long before an
        // operator clicks.
        QTest::qWait(20);
        QTest::mouseClick(window, Qt::LeftButton, {}, at);
        EXPECT_EQ(console->Logic().iScreenIndex, 2);
        EXPECT_EQ(merged->palette().color(QPalette::Window), QColor(QRgb(wall::kColourCurrentWall)));
        EXPECT_TRUE(console->PtzPanel().Frame_PTZ()->isEnabled());
        EXPECT_EQ(console->PtzPanel().Logic().m_lPTZCh, 0);

        windows.UnloadConsole();
        windows.walls().UnloadAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

}  // namespace
