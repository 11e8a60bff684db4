// The full-screen windows as widgets, offscreen on three virtual screens of
// different sizes (each test runs itself again in a child process on them):
// a window covers exactly the screen of its monitor, and the tiles of every
// split cover the window without gap or overlap.
#include "client/fullscreen/Form_FullScreen.h"
#include "client/fullscreen/FullScreenWindows.h"
#include "client/startup/StartupGlobals.h"
#include "common/config/Module_DB_Access_FullScreen.h"
#include "common/config/Module_DB_Access_ScreenLayout.h"
#include "common/ui/Module_GetMonitorInfo_Screens.h"
#include "display/PellionCtrl.h"
#include "streaming/FakeDravik.h"
#include "tests/common/config/ConfigDbTest.h"
#include "tests/support/VirtualScreens.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QRegion>
#include <QScreen>
#include <QWindow>

namespace {

using testsupport::VirtualScreen;

const std::vector<VirtualScreen> kStation{
    {"Left", 0, 0, 1920, 1080},
    {"Middle", 1920, 0, 1280, 1024},
    {"Right", 3200, 0, 1366, 768},
};

TEST(VirtualScreens, GiveAProcessExactlyTheScreensOfTheirFile) {
    const testsupport::VirtualScreens screens(kStation);
    if (!screens.Current()) {
        // Plain offscreen: one screen of 800 x 800.
        ASSERT_EQ(QGuiApplication::screens().size(), 1);
        EXPECT_EQ(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 800, 800));
        EXPECT_TRUE(screens.RunThisTestOnThem());
        return;
    }
    const QList<QScreen*> shown = QGuiApplication::screens();
    ASSERT_EQ(shown.size(), 3);
    EXPECT_EQ(shown[1]->geometry(), QRect(1920, 0, 1280, 1024));
    EXPECT_EQ(shown[2]->name(), "Right");
    EXPECT_EQ(shown[2]->logicalDotsPerInchX(), 96);
    EXPECT_EQ(shown[0]->devicePixelRatio(), 1);
}

class FullScreenFormTest : public testsupport::ConfigDbTest {
protected:
    void SetUp() override {
        ConfigDbTest::SetUp();
        if (!screens.Current()) return;
        Module_GetMonitorInfo::LoadMonitorTable();
        g_ScreenFullScreen = {1, 2, 3};
        g_FullScreenTileState.assign(3, FullScreenTileState{});
        g_FullScreenInfo.assign(3, Module_DB_Access::DefaultFullScreen());
        StartupGlobals::SizeWindowState(3);
        dravik.SetConnectStatuses({});
    }

    const testsupport::VirtualScreens screens{kStation};
    dravik::FakeDravik dravik;
    std::vector<int> closed;
    fullscreen::FullScreenWindows windows{[this] { return &dravik; },
                                          {{}, {}, [this](int index) { closed.push_back(index); }}};
};

TEST_F(FullScreenFormTest, WindowsOnMonitorsTwoAndThreeCoverTheirScreensAndEverySplitTilesThem) {
    if (!screens.Current()) {
        EXPECT_TRUE(screens.RunThisTestOnThem());
        return;
    }
    ASSERT_TRUE(windows.Open(1));
    ASSERT_TRUE(windows.Open(2));
    for (int index : {1, 2}) {
        Form_FullScreen* w = windows.Window(index);
        ASSERT_NE(w, nullptr);
        QScreen* screen = QGuiApplication::screens()[index];
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(w->windowHandle()->screen(), screen) << index;
        EXPECT_EQ(w->geometry(), screen->geometry()) << index;
        EXPECT_EQ(w->windowTitle().toStdString(), "FullScreen " + std::to_string(index + 1));
        fullscreen::FullScreenLogic& logic = w->Logic();
        EXPECT_EQ(QSize(logic.iScreenWidth, logic.iScreenHeight), screen->size()) << index;
        for (const livegrid::SplitRow& row : livegrid::SplitLayouts()) {
            logic.ChangeSplitMode(row.split, 0);
            QRegion covered;
            int area = 0;
            for (int i = 0; i < fullscreen::kPanes; ++i) {
                pellion::CPellionCtrl* tile = w->Video(i);
                if (tile->isHidden()) continue;
                EXPECT_LT(i, row.split) << "split " << row.split;
                covered += tile->geometry();
                area += tile->width() * tile->height();
            }
            EXPECT_EQ(covered, QRegion(w->rect())) << "split " << row.split << " on screen " << index + 1;
            EXPECT_EQ(area, w->width() * w->height()) << "split " << row.split << " overlaps";
        }
    }
    EXPECT_EQ(g_FullScreenOpen, (std::vector<int16_t>{0, -1, -1}));
    // Closing a window by the window system unloads it.
    windows.Window(2)->close();
    EXPECT_EQ(windows.Window(2), nullptr);
    EXPECT_EQ(g_FullScreenOpen[2], 0);
    EXPECT_TRUE(closed.empty()) << "only the window of monitor 1 gives its monitor back";
    windows.UnloadAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace
