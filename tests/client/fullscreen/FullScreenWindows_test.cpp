// The full-screen windows as the program holds them (ClientWindows): the
// start-up opens one, and the service window's screen lock, language switch
// and exit reach it by the name "Form_FullScreen"; a right click on a pane
// pops the service window's menu up at the pointer.
#include "client/fullscreen/FullScreenWindows.h"
#include "client/fullscreen/Form_FullScreen.h"
#include "client/service/Form_Service.h"
#include "client/service/ScreenLock.h"
#include "client/service/ServiceTray.h"
#include "client/service/TrayShell.h"
#include "client/startup/ClientWindows.h"
#include "client/startup/StartupGlobals.h"
#include "common/config/Module_DB_Access_FullScreen.h"
#include "common/config/Module_DB_Access_ScreenLayout.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/ui/Module_GetMonitorInfo_Screens.h"
#include "display/PellionCtrl.h"
#include "streaming/FakeDravik.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QTest>

#include <algorithm>

namespace {

// Opens a full-screen window through ClientWindows and drives it from the service window or by
// mouse clicks on its panes. Each test first fills the global tables for one window, then builds
// the fake streaming object, the service window and ClientWindows in that order, because the later
// ones refer to the earlier. It ends by unloading the window by name and letting Qt carry out the
// pending deletions while those objects still exist.
bool Listed(ClientWindows& windows) {
    const auto loaded = windows.LoadedWindows();
    return std::find(loaded.begin(), loaded.end(), "Form_FullScreen") != loaded.end();
}

TEST(FullScreenWindowsInTheProgram, TheLockTheLanguageAndTheExitReachAnOpenWindow) {
    Module_GetMonitorInfo::LoadMonitorTable();
    // The tables get one element each, for window 0, the only one opened here.
    g_ScreenFullScreen = {1};
    g_FullScreenTileState.assign(1, FullScreenTileState{});
    g_FullScreenInfo.assign(1, Module_DB_Access::DefaultFullScreen());
    StartupGlobals::SizeWindowState(1);
    dravik::FakeDravik dravik;
    Form_Service service;
    ClientWindows windows(service, [&] { return &dravik; });

    windows.OpenWindow(StartupWindow::FullScreen, 0, 0);
    Form_FullScreen* w = windows.fullScreens().Window(0);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), "FullScreen 1");
    EXPECT_TRUE(Listed(windows));

    // The lock disables the window and unlocking enables it again; the same window object is kept
    // throughout.
    service.Shell().Lock().WindowsLock(true);
    EXPECT_FALSE(w->isEnabled());
    service.Shell().Lock().WindowsLock(false);
    EXPECT_TRUE(w->isEnabled());

    // The title of the open window changes at once, and its number stays.
    service.Shell().Tray().mnu_SubLang_Click(4);
    EXPECT_EQ(w->windowTitle(), "Pantalla completa 1");

    windows.UnloadWindow("Form_FullScreen");
    // From here `w` must not be used; the window is looked up again by its index instead.
    EXPECT_EQ(windows.fullScreens().Window(0), nullptr);
    EXPECT_EQ(g_FullScreenOpen[0], 0);
    EXPECT_FALSE(Listed(windows));
    // Deferred deletions wait for an event loop, which this test does not run, so they are
    // delivered by hand. The null receiver means for every object.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Looks only at the menu's own items, not inside its submenus, and needs the exact text. Returns
// null when none matches.
QAction* ItemNamed(QMenu* menu, const QString& text) {
    for (QAction* a : menu->actions())
        if (a->text() == text) return a;
    return nullptr;
}

TEST(FullScreenWindowsInTheProgram,
     ARightClickPopsTheServiceWindowsMenuAtThePointerInTheLanguageOfTheMoment) {
    Module_GetMonitorInfo::LoadMonitorTable();
    g_ScreenFullScreen = {1};
    g_FullScreenTileState.assign(1, FullScreenTileState{});
    g_FullScreenInfo.assign(1, Module_DB_Access::DefaultFullScreen());
    StartupGlobals::SizeWindowState(1);
    // A reference into the global table, so the reset at the end of the test clears the real
    // entry.
    ZelmInfo& z = g_ZelmInfo[0];
    z.sZelm_IP = "127.0.0.2";
    z.sZelm_Name = "Store";
    z.iZelm_Maxchannel = 2;
    // One address and one name for each of the two channels.
    z.sSub_CH_IP = {"10.0.0.1", "10.0.0.2"};
    z.sSub_CH_Name = {"Front", "Back"};
    dravik::FakeDravik dravik;
    Form_Service service;
    service.Menus().CompleteFullscreenMenu();
    service.PanePopups().CreateSubMenu();
    ClientWindows windows(service, [&] { return &dravik; });
    ServiceMenus& menus = service.Menus();
    std::vector<std::pair<QMenu*, QPoint>> shown;
    // The observer notes which menu was popped up and where. It holds `shown` by reference, so the
    // vector is declared before it.
    service.PanePopups().SetPopupObserver(
        [&](QMenu& menu, const QPoint& at) { shown.emplace_back(&menu, at); });

    windows.OpenWindow(StartupWindow::FullScreen, 0, 0);
    Form_FullScreen* w = windows.fullScreens().Window(0);
    ASSERT_NE(w, nullptr);
    pellion::CPellionCtrl* pane = w->Video(2);
    ASSERT_TRUE(pane->isVisible());
    // The left button goes first, while `shown` is still empty, so a pop-up from it could not be
    // mistaken for the right button's.
    QTest::mouseClick(pane, Qt::LeftButton, {}, QPoint(30, 20));
    EXPECT_TRUE(shown.empty()) << "the left button does not open it";
    QTest::mouseClick(pane, Qt::RightButton, {}, QPoint(30, 20));
    ASSERT_EQ(shown.size(), 1U);
    EXPECT_EQ(shown[0].first, &menus.mnu_Fullscreen);
    // The click is given in the pane's own coordinates, the menu's position in those of the
    // screen.
    EXPECT_EQ(shown[0].second, pane->mapToGlobal(QPoint(30, 20)));
    EXPECT_TRUE(menus.mnu_Fullscreen.isVisible());
    EXPECT_EQ(menus.mnu_Fullscreen.pos(), shown[0].second);
    // The pane clicked is remembered here, counted from 0; the channel item triggered below
    // changes that pane.
    EXPECT_EQ(service.Logic().iFullScreenSelCH, 2);
    EXPECT_EQ(menus.mnu_zelmtitle->title(), "Change Channel");
    EXPECT_EQ(menus.mnu_OSD_Size[1]->text(), "Middle");

    // The items' triggers reach the window: OSD ALL turns every caption on
    // from its mark, and a channel item changes the pane's cell.
    EXPECT_FALSE(menus.mnu_OSD_All->isChecked());
    menus.mnu_OSD_All->trigger();
    EXPECT_TRUE(menus.mnu_OSD_All->isChecked());
    EXPECT_TRUE(w->Logic().bOSDOn[1023]);
    EXPECT_EQ(w->Video(0)->sOsdString(), "NVR # 1 Video : 1 [ Front ] ");
    QMenu* store = nullptr;
    // Recorders are submenus of the title menu, so an item counts only if it has a menu and the
    // right text.
    for (QAction* a : menus.mnu_zelmtitle->actions())
        if (a->menu() && a->text() == "Zelm:1 Store") store = a->menu();
    ASSERT_NE(store, nullptr);
    QAction* back = ItemNamed(store, "CH:2 Back");
    ASSERT_NE(back, nullptr);
    back->trigger();
    // The pane of the right click was 2, and the cell holds the channel counted from 0, so "CH:2"
    // is stored as 1.
    EXPECT_EQ(g_FullScreenInfo[0].Channel[2], 1);
    // Closes the pop-up, so the next right click goes to a pane with no menu open.
    menus.mnu_Fullscreen.hide();

    // The menus are not built anew by the test: the same menu and item objects must show the new
    // language at the next right click.
    service.Shell().Tray().mnu_SubLang_Click(4);
    QTest::mouseClick(w->Video(5), Qt::RightButton, {}, QPoint(10, 10));
    ASSERT_EQ(shown.size(), 2U);
    EXPECT_EQ(service.Logic().iFullScreenSelCH, 5);
    EXPECT_EQ(menus.mnu_zelmtitle->title(), "Cambiar canal");
    EXPECT_EQ(menus.mnu_OSD_Size[1]->text(), "Mediano");
    EXPECT_EQ(menus.mnu_FullScreen_Initial->text(), "Inicio en pantalla completa");
    menus.mnu_Fullscreen.hide();
    // Puts the language back to the first one, so the Spanish texts do not outlast this test.
    service.Shell().Tray().mnu_SubLang_Click(0);

    windows.UnloadWindow("Form_FullScreen");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    z = ZelmInfo{};
}

}  // namespace
