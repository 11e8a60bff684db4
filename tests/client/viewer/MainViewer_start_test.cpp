// The main client's start on its real parts with two simulated recorders:
// after the login the real service window is loaded, the main viewer covers
// the first screen with its grid of 16 tiles, each numbered or titled, the
// two cameras' tiles live (status 1, pictures arriving), and is registered
// for events; closing it ends the event loop, and its unload leaves the
// register empty.
//
// With CADDOW_SCREENSHOTS naming a folder, the test also saves the screen
// (or the window, where the platform cannot grab the screen) there as
// main-viewer-<width>x<height>.png: run it under Xvfb with
// QT_QPA_PLATFORM=xcb to see the window at the screen's size.
#include "client/grid/FrameVideoMain.h"
#include "client/service/Form_Service.h"
#include "client/startup/ClientStart.h"
#include "client/startup/ClientWindows.h"
#include "client/viewer/Form_MainViewer.h"
#include "client/viewer/ViewerGlobals.h"
#include "common/config/Module_DB_Access_Users.h"
#include "common/runtime/AppGlobals.h"
#include "common/ui/Form_Login.h"
#include "display/PellionCtrl.h"
#include "tests/client/startup/LiveViewer.h"
#include "tests/client/startup/RunningClient.h"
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

TEST(MainViewerStart, AfterTheLoginTheMainViewerCoversTheFirstScreenWithItsGridOf16) {
    startuptest::TwoRecorderStation station;
    ASSERT_TRUE(station.Start());
    std::filesystem::copy(std::filesystem::path(CADDOW_BIN_DIR) / "Images",
                          std::filesystem::path(g_AppPath) / "Images",
                          std::filesystem::copy_options::recursive);

    {
        startuptest::RunningClient client;
        Form_Service& service = client.service;
        ClientWindows& windows = client.windows;
        ASSERT_TRUE(startuptest::StartAndLogIn(windows));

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
        // The tiles the grid of 16 does not show have no widgets yet.
        for (int i = 0; i < 64; ++i) EXPECT_EQ(video->TileMade(i), i < 16) << i;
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
        // The viewer's own tiles show the cameras live.
        EXPECT_TRUE(startuptest::PicturesArrive(*video, grid, {0, 1}, 15s));
        QTest::qWait(100);
        startuptest::SaveScreenshot(*viewer, "main-viewer");

        // A close request ends the event loop; the windows then go in order.
        QTimer::singleShot(0, viewer, [viewer] { viewer->close(); });
        EXPECT_EQ(QApplication::exec(), 0);
        windows.UnloadMainViewer();
        EXPECT_EQ(service.Logic().iEventQueueCount(), 0);
        EXPECT_EQ(g_bFormOpen[kFormOpenMainViewer], 0);
    }
}
