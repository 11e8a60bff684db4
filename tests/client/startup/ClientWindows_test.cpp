// The start-up's windows on a desktop without a system tray (offscreen):
// where the start-up settings leave the main viewer to the tray's Main
// Viewer item, nothing could open it later, so it opens at once; and the
// screen lock leaves every control of the main viewer without effect until
// the unlock.
#include "client/startup/ClientWindows.h"

#include "client/grid/FrameVideoMain.h"
#include "client/grid/LiveGrid.h"
#include "client/service/Form_Service.h"
#include "client/viewer/Form_MainViewer.h"
#include "client/viewer/MainMenu.h"
#include "client/viewer/ViewerGlobals.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/Module_GetMonitorInfo.h"
#include "streaming/FakeDravik.h"
#include "tests/client/viewer/ViewerFakes.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

TEST(ClientWindows, WithoutATrayTheMainViewerLeftToTheTrayOpensAtOnce) {
    g_MonitorInfo = {MonitorInfoItem{0, 0, 1080, 1920}};
    dravik::FakeDravik dravik;
    Form_Service service;
    ClientWindows windows(service, [&] { return &dravik; });
    ASSERT_FALSE(service.Tray().visible());

    windows.EnableMainViewerItem();
    EXPECT_TRUE(service.Menus().mnu_MainViewer->isEnabled());
    ASSERT_NE(windows.mainViewer(), nullptr);
    EXPECT_TRUE(windows.mainViewer()->isVisible());
}

// Clicks, double clicks, keys and drags reach the event filters of disabled
// widgets too: the lock must hold for every one of them.
TEST(ClientWindows, WhileLockedNoControlOfTheMainViewerReactsAndAfterTheUnlockTheyDo) {
    g_MonitorInfo = {MonitorInfoItem{0, 0, 1080, 1920}};
    g_MonitorCount = 1;
    g_LoginUserIndex = -1;  // the built-in user: the unlock needs no password
    viewertest::AddRecorder(0, 4, {{0}, {1}, {2}, {3}});
    dravik::FakeDravik dravik;
    Form_Service service;
    ClientWindows windows(service, [&] { return &dravik; });
    windows.EnableMainViewerItem();
    Form_MainViewer* w = windows.mainViewer();
    ASSERT_NE(w, nullptr);
    livegrid::LiveGrid& grid = windows.mainViewerModel().Grid();
    ASSERT_EQ(grid.iSplitMode, 16);
    ASSERT_EQ(w->TabControl()->currentIndex(), 0);
    const std::string manualBefore = g_ManualRecList[0];
    const auto click = [](QWidget* target) { QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(3, 3)); };

    service.Menus().mnu_Lock->trigger();
    ASSERT_FALSE(w->isEnabled());
    click(w->ImageSplit(1));                            // the 4-split button
    click(w->lbTabSelect(1));                           // the TREE tab
    click(w->lbManu(mainviewer::MainMenu::kPlayback));  // MENU > Playback
    click(w->lbManu(mainviewer::MainMenu::kOverview));  // MENU > the overview
    click(w->VideoMain()->ToolIcon(0, livegrid::kIconManualRec));
    click(w->VideoMain()->ToolIcon(0, livegrid::kIconRecCon));
    click(w->Img_Split(1));  // the monitor page
    QTest::mouseDClick(w->Grid_EventInfo(1)->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mousePress(w->ImgPTZ(0), Qt::LeftButton, {}, QPoint(3, 3));
    QTest::mousePress(w->TreeDeviceList()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseMove(w->TreeDeviceList()->viewport(), QPoint(60, 60));
    QTest::keyClick(w->txtSEQ(), Qt::Key_Backspace);
    QApplication::processEvents();

    EXPECT_EQ(grid.iSplitMode, 16) << "a split button changed the grid";
    EXPECT_EQ(w->TabControl()->currentIndex(), 0) << "a tab changed the side panel's page";
    EXPECT_EQ(w->Tab_Split()->currentIndex(), 1) << "the split panel changed its page";
    EXPECT_EQ(windows.playBack(), nullptr) << "the playback window opened over the locked viewer";
    EXPECT_EQ(windows.overView(), nullptr) << "the overview opened over the locked viewer";
    EXPECT_EQ(g_ManualRecList[0], manualBefore) << "a tile's icon started a recording";
    EXPECT_FALSE(service.Timer(ServiceTimer::Timer_ManualRec).isActive());

    // Unlocked, the same clicks work.
    service.Menus().mnu_Unlock->trigger();
    ASSERT_TRUE(w->isEnabled());
    click(w->ImageSplit(1));
    click(w->lbTabSelect(1));
    EXPECT_EQ(grid.iSplitMode, 4);
    EXPECT_EQ(w->TabControl()->currentIndex(), 1);
    windows.UnloadMainViewer();
    g_ZelmInfo[0] = ZelmInfo{};
}
