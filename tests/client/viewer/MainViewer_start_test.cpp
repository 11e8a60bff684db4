// The main client's start on its real parts with two simulated recorders:
// after the login the real service window is loaded, the main viewer covers
// the first screen with its grid of 16 tiles, each numbered or titled, and
// is registered for events; closing it ends the event loop, and its unload
// leaves the register empty.
//
// With CADDOW_SCREENSHOTS naming a folder, the test also saves the screen
// (or the window, where the platform cannot grab the screen) there as
// main-viewer-<width>x<height>.png: run it under Xvfb with
// QT_QPA_PLATFORM=xcb to see the window at the screen's size.
#include "client/grid/FrameVideoMain.h"
#include "client/host/Form_COM.h"
#include "client/host/RealComponents.h"
#include "client/service/Form_Service.h"
#include "client/startup/ClientStart.h"
#include "client/startup/ClientWindows.h"
#include "client/viewer/Form_MainViewer.h"
#include "client/viewer/ViewerGlobals.h"
#include "common/config/Module_DB_Access_Users.h"
#include "common/runtime/AppGlobals.h"
#include "common/ui/Form_Login.h"
#include "display/PellionCtrl.h"
#include "tests/client/startup/TwoRecorderStation.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;
using startuptest::WaitFor;
using namespace std::chrono_literals;

namespace {

void SaveScreenshot(QWidget& window) {
    const char* folder = std::getenv("CADDOW_SCREENSHOTS");
    if (!folder || !*folder) return;
    QScreen* screen = window.screen();
    QPixmap shot = screen->grabWindow(0);
    if (shot.isNull()) shot = window.grab();
    const QSize size = screen->geometry().size();
    const auto file = fs::path(folder) / ("main-viewer-" + std::to_string(size.width()) + "x" +
                                          std::to_string(size.height()) + ".png");
    EXPECT_TRUE(shot.save(QString::fromStdString(file.string()))) << file;
}

}  // namespace

TEST(MainViewerStart, AfterTheLoginTheMainViewerCoversTheFirstScreenWithItsGridOf16) {
    startuptest::TwoRecorderStation station;
    ASSERT_TRUE(station.Start());
    std::filesystem::copy(std::filesystem::path(CADDOW_BIN_DIR) / "Images",
                          std::filesystem::path(g_AppPath) / "Images",
                          std::filesystem::copy_options::recursive);

    {
        Form_Service service;
        Form_COM::Install(RealComponents::Factory(&service), &service);
        ClientWindows windows(service);
        {
            ClientStart start(windows);
            ASSERT_FALSE(start.Begin().has_value());
            Form_Loading& loading = start.loading();
            ASSERT_TRUE(
                WaitFor([&] { return loading.loginDialog() && loading.loginDialog()->isVisible(); }, 20s));
            QTest::keyClicks(loading.loginDialog()->txtLogin(0), "alice");
            QTest::keyClicks(loading.loginDialog()->txtLogin(1), "Gate-42");
            QTest::keyClick(loading.loginDialog()->txtLogin(1), Qt::Key_Return);
            ASSERT_TRUE(WaitFor([&] { return !loading.isVisible(); }, 10s));
        }

        EXPECT_TRUE(service.Logic().Loaded()) << "the real service window took the step";
        Form_MainViewer* viewer = windows.mainViewer();
        ASSERT_NE(viewer, nullptr);
        ASSERT_TRUE(WaitFor([&] { return viewer->isVisible(); }, 5s));
        QScreen* first = QGuiApplication::screens().front();
        EXPECT_EQ(viewer->frameGeometry(), first->geometry());
        EXPECT_EQ(service.Logic().iEventQueueCount(), 1) << "registered for events";
        EXPECT_EQ(g_bFormOpen[kFormOpenMainViewer], -1);

        // The grid of 16: the two cameras titled, the other tiles numbered.
        livegrid::LiveGrid& grid = windows.mainViewerModel().Grid();
        EXPECT_EQ(grid.iSplitMode, 16);
        FrameVideoMain* video = viewer->VideoMain();
        for (int i = 0; i < 64; ++i) {
            EXPECT_EQ(video->frmCH(i)->isVisible(), i < 16) << i;
            if (i >= 16) continue;
            if (i < 2) {
                EXPECT_EQ(video->Video(i)->lCurrentChannel(), 64 * i) << i;
                EXPECT_EQ(video->lbVideoTitle(i)->toolTip().toStdString(),
                          "Zelm" + std::to_string(i + 1) + ":CH1-Gate");
            } else {
                EXPECT_EQ(video->Video(i)->sOsdString(), QString::number(i + 1)) << i;
            }
        }
        EXPECT_EQ(viewer->lbInfo_Res(1)->text().toStdString(), g_UserGroup.at(0).sName);
        QTest::qWait(100);
        SaveScreenshot(*viewer);

        // A close request ends the event loop; the windows then go in order.
        QTimer::singleShot(0, viewer, [viewer] { viewer->close(); });
        EXPECT_EQ(QApplication::exec(), 0);
        windows.UnloadMainViewer();
        EXPECT_EQ(service.Logic().iEventQueueCount(), 0);
        EXPECT_EQ(g_bFormOpen[kFormOpenMainViewer], 0);
        Form_COM::Unload();
    }
}
