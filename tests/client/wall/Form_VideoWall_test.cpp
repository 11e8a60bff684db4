// The video wall windows as widgets: offscreen on five virtual screens of
// different sizes (the test runs itself again in a child process on them),
// walls on monitors 2 to 5 cover exactly their screens and their tiles
// tile them in every split; a layout naming a monitor the station lacks,
// monitor 1 or an earlier wall's monitor opens no wall. As the program
// holds them (ClientWindows), the start-up and the tray open them, the
// screen lock, the language switch and the exit reach them, and a right
// press on a pane pops the service window's wall menu, whose digital-PTZ
// item reaches the pane's tile.
#include "client/wall/Form_VideoWall.h"
#include "client/fullscreen/FullScreenMenuLogic.h"
#include "client/service/Form_Service.h"
#include "client/service/ScreenLock.h"
#include "client/service/ServiceTray.h"
#include "client/service/SystemMode.h"
#include "client/service/TrayShell.h"
#include "client/startup/ClientWindows.h"
#include "client/startup/StartupGlobals.h"
#include "client/wall/WallWindows.h"
#include "common/config/Module_DB_Access_FullScreen.h"
#include "common/config/Module_DB_Access_ScreenLayout.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/Module_GetMonitorInfo.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "common/ui/Module_GetMonitorInfo_Screens.h"
#include "display/PellionCtrl.h"
#include "streaming/FakeDravik.h"
#include "tests/client/grid/GridFixture.h"
#include "tests/common/config/ConfigDbTest.h"
#include "tests/support/TempAppPath.h"
#include "tests/support/VirtualScreens.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QRegion>
#include <QScreen>
#include <QTest>
#include <QWindow>

namespace {

using testsupport::VirtualScreen;
using wall::kPanes;

const std::vector<VirtualScreen> kWallStation{
    {"Desk", 0, 0, 1920, 1080},     {"WallA", 1920, 0, 1280, 1024}, {"WallB", 3200, 0, 1366, 768},
    {"WallC", 4566, 0, 1920, 1080}, {"WallD", 6486, 0, 1600, 900},
};

void SizeWalls(size_t walls, int16_t monitors) {
    g_VideoWallTileState.assign(walls, WallTileInfo{});
    g_VideoWallInfo.clear();
    for (size_t w = 0; w < walls; ++w)
        g_VideoWallInfo.push_back(Module_DB_Access::DefaultVideoWall(int16_t(w)));
    StartupGlobals::SizeWindowState(monitors);
}

class WallFormTest : public testsupport::ConfigDbTest {
protected:
    void SetUp() override {
        ConfigDbTest::SetUp();
        if (!screens.Current()) return;
        Module_GetMonitorInfo::LoadMonitorTable();
        g_ScreenVideoWall = {2, 3, 4, 5};
        SizeWalls(4, 5);
        dravik.SetConnectStatuses({});
    }

    const testsupport::VirtualScreens screens{kWallStation};
    dravik::FakeDravik dravik;
    std::vector<std::string> logged;
    wall::WallWindows walls{[this] { return &dravik; },
                            {[this](const std::string& source, const std::string& text) {
                                 logged.push_back(source + ": " + text);
                             },
                             {},
                             {},
                             {},
                             {},
                             {}}};
};

TEST_F(WallFormTest, WallsOnMonitorsTwoToFiveCoverTheirScreensAndTheirTilesTileThemInEverySplit) {
    if (!screens.Current()) {
        EXPECT_TRUE(screens.RunThisTestOnThem());
        return;
    }
    for (int w = 0; w < 4; ++w) ASSERT_TRUE(walls.Open(w)) << w;
    for (int w = 0; w < 4; ++w) {
        Form_VideoWall* window = walls.Window(w);
        ASSERT_NE(window, nullptr);
        QScreen* screen = QGuiApplication::screens()[w + 1];
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(window->windowHandle()->screen(), screen) << w;
        EXPECT_EQ(window->geometry(), screen->geometry()) << w;
        EXPECT_EQ(window->windowTitle().toStdString(), "Video Wall " + std::to_string(w + 2));
        wall::WallWindowLogic& logic = window->Logic();
        EXPECT_EQ(QSize(logic.iWallWidth, logic.iWallHeight), screen->size()) << w;
        for (const livegrid::SplitRow& row : livegrid::SplitLayouts()) {
            logic.ChangeSplitMode(row.split, 0);
            QRegion covered;
            int area = 0;
            for (int i = 0; i < kPanes; ++i) {
                pellion::CPellionCtrl* tile = window->Video(i);
                if (tile->isHidden()) continue;
                EXPECT_LT(i, row.split) << "split " << row.split;
                const livegrid::PixelRect r = livegrid::PanePixels(row, i, window->width(), window->height());
                EXPECT_EQ(tile->geometry(), QRect(r.x, r.y, r.w, r.h))
                    << "split " << row.split << " pane " << i;
                covered += tile->geometry();
                area += tile->width() * tile->height();
            }
            // No two tiles overlap: their areas add up to what they cover.
            int coveredArea = 0;
            for (const QRect& r : covered) coveredArea += r.width() * r.height();
            EXPECT_EQ(area, coveredArea) << "split " << row.split << " on wall " << w;
            if (row.split <= kPanes) {
                EXPECT_EQ(covered, QRegion(window->rect())) << "split " << row.split << " on wall " << w;
            }
        }
    }
    EXPECT_EQ(g_VideoWallOpen, (std::vector<int16_t>{-1, -1, -1, -1}));
    EXPECT_TRUE(logged.empty()) << logged.front();

    // A wall the window system closes is unloaded.
    walls.Window(3)->close();
    EXPECT_EQ(walls.Window(3), nullptr);
    EXPECT_EQ(g_VideoWallOpen[3], 0);

    // Monitor 7 (none), monitor 1 (the main viewer's), and an earlier wall's monitor.
    walls.UnloadAll();
    g_ScreenVideoWall = {7, 1, 3, 3};
    for (int w = 0; w < 4; ++w) EXPECT_EQ(walls.Open(w), w == 2) << w;
    ASSERT_EQ(logged.size(), 3U);
    EXPECT_EQ(logged[0],
              "Form_VideoWall - Form_Load: video wall 1 names monitor 7, which the station does not "
              "have: no window opens");
    EXPECT_EQ(walls.Window(2)->geometry(), QGuiApplication::screens()[2]->geometry());
    walls.UnloadAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// ---------------------------------------------------------------- in the program

TEST(VideoWallsInTheProgram, TheStartTheTrayTheLockTheLanguageTheMenuAndTheExitReachThem) {
    const testsupport::TempAppPath app;
    Module_GetMonitorInfo::BuildMonitorTable(3,
                                             {{0, 0, 800, 800}, {800, 0, 1600, 800}, {1600, 0, 2400, 800}});
    g_ScreenVideoWall = {2, 3};
    SizeWalls(2, 3);
    g_UserGroup.assign(1, UserGroupItem{});
    g_LoginUserGroup = 0;
    gridtest::AddRecorder(0, 16, gridtest::Slots(0, 0, 9));
    dravik::FakeDravik dravik;
    dravik.SetConnectStatuses({});
    Form_Service service;
    ClientWindows windows(service, [&] { return &dravik; });
    const auto listed = [&windows] {
        const auto loaded = windows.LoadedWindows();
        return std::find(loaded.begin(), loaded.end(), "Form_VideoWall") != loaded.end();
    };

    // The start-up opens wall w as its number w + 1.
    windows.OpenWindow(StartupWindow::VideoWall, 1, 0);
    windows.OpenWindow(StartupWindow::VideoWall, 2, 0);
    Form_VideoWall* first = windows.walls().Window(0);
    ASSERT_TRUE(first && windows.walls().Window(1));
    EXPECT_EQ(first->windowTitle(), "Video Wall 2");
    EXPECT_TRUE(listed());

    // A right press on pane 3, connected to channel 2, pops the service
    // window's wall menu at the pointer, prepared for that wall and pane.
    ServiceMenus& menus = service.Menus();
    std::vector<std::pair<QMenu*, QPoint>> shown;
    service.PanePopups().SetPopupObserver(
        [&](QMenu& menu, const QPoint& at) { shown.emplace_back(&menu, at); });
    for (int tick = 0; tick < 3; ++tick) first->Logic().Timer_ChkConnect_Timer();
    pellion::CPellionCtrl* pane = first->Video(2);
    QTest::mouseClick(pane, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(shown.empty()) << "the left button does not open it";
    QTest::mousePress(pane, Qt::RightButton, {}, QPoint(5, 5));
    ASSERT_EQ(shown.size(), 1U);
    EXPECT_EQ(shown[0].first, &menus.mnu_VideoWall);
    EXPECT_EQ(shown[0].second, pane->mapToGlobal(QPoint(5, 5)));
    EXPECT_TRUE(menus.mnu_VideoWall.isVisible());
    EXPECT_EQ(menus.mnu_Channelinfo->text(), "NVR 1- CH 3");
    EXPECT_TRUE(menus.mnu_Channelinfo->isVisible());
    EXPECT_TRUE(menus.mnu_DigiPTZ->isEnabled());
    EXPECT_FALSE(menus.mnu_DigiPTZ->isChecked());
    EXPECT_EQ(menus.mnu_VideoWall_display->text(), "Video Wall 2");
    EXPECT_EQ(service.Logic().iVideoWallSelCH, 2);
    EXPECT_EQ(g_CurVideoWallIndex, 0);

    // Its digital-PTZ item reaches the tile, and turns it off again.
    menus.mnu_DigiPTZ->trigger();
    EXPECT_TRUE(pane->bDigiPTZ_On());
    EXPECT_TRUE(menus.mnu_DigiPTZ->isChecked());
    menus.mnu_DigiPTZ->trigger();
    EXPECT_FALSE(pane->bDigiPTZ_On());
    EXPECT_FALSE(menus.mnu_DigiPTZ->isChecked());
    menus.mnu_VideoWall.hide();

    // The other wall's pane of recorder 2, channel 5, with its zoom on;
    // then one without a channel.
    Form_VideoWall* second = windows.walls().Window(1);
    second->Video(4)->SetlCurrentChannel(64 + 4);
    second->Video(4)->SetbDigiPTZ_On(true);
    QTest::mousePress(second->Video(4), Qt::RightButton, {}, QPoint(9, 9));
    ASSERT_EQ(shown.size(), 2U);
    EXPECT_EQ(menus.mnu_Channelinfo->text(), "NVR 2- CH 5");
    EXPECT_TRUE(menus.mnu_DigiPTZ->isChecked());
    EXPECT_EQ(menus.mnu_VideoWall_display->text(), "Video Wall 3");
    menus.mnu_DigiPTZ->trigger();
    EXPECT_FALSE(second->Video(4)->bDigiPTZ_On());
    menus.mnu_VideoWall.hide();
    second->Video(5)->SetlCurrentChannel(-1);
    QTest::mousePress(second->Video(5), Qt::RightButton, {}, QPoint(9, 9));
    ASSERT_EQ(shown.size(), 3U);
    EXPECT_FALSE(menus.mnu_Channelinfo->isVisible());
    EXPECT_FALSE(menus.mnu_DigiPTZ->isEnabled());
    menus.mnu_VideoWall.hide();

    service.Shell().Lock().WindowsLock(true);
    EXPECT_FALSE(first->isEnabled());
    service.Shell().Lock().WindowsLock(false);
    EXPECT_TRUE(first->isEnabled());

    service.Shell().Tray().mnu_SubLang_Click(4);
    EXPECT_EQ(first->windowTitle().toStdString(), Module_PublicFunction::GetLangText(752) + " 2");
    EXPECT_NE(first->windowTitle(), "Video Wall 2");
    service.Shell().Tray().mnu_SubLang_Click(0);

    // Closed, the wall comes back with the tray's main-viewer item.
    windows.walls().Window(1)->close();
    EXPECT_EQ(windows.walls().Window(1), nullptr);
    service.Shell().Mode().mnu_MainViewer_Click();
    ASSERT_NE(windows.walls().Window(1), nullptr);
    EXPECT_EQ(windows.walls().Window(0), first) << "an open wall stays as it is";

    windows.UnloadWindow("Form_VideoWall");
    EXPECT_FALSE(windows.walls().AnyLoaded());
    EXPECT_EQ(g_VideoWallOpen, (std::vector<int16_t>{0, 0}));
    EXPECT_FALSE(listed());
    windows.UnloadMainViewer();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (ZelmInfo& z : g_ZelmInfo) z = ZelmInfo{};
}

}  // namespace
