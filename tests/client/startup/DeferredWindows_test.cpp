// The program's windows made when the start-up first asks for them: nothing
// is made before, they are made once, and every call reaches them.
#include "client/startup/DeferredWindows.h"

#include "tests/client/startup/StartupFakes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::ElementsAre;

TEST(DeferredWindows, MakesTheWindowsAtTheFirstCallOnceAndHandsThemEveryCall) {
    startuptest::FakeWindows real;
    int made = 0;
    DeferredWindows windows([&]() -> StartupWindows& {
        ++made;
        return real;
    });
    EXPECT_EQ(made, 0);
    EXPECT_FALSE(windows.Made());

    EXPECT_TRUE(windows.LoadSender());
    real.serviceLoads = false;
    EXPECT_FALSE(windows.LoadService());
    windows.RunEventAction("S1", -1, "");
    windows.OpenWindow(StartupWindow::FullScreen, 1, 2);
    windows.SetHideInSystem();
    windows.EnableMainViewerItem();
    windows.StartWallSequence();
    EXPECT_EQ(&windows.Windows(), &real);

    EXPECT_EQ(made, 1);
    EXPECT_TRUE(windows.Made());
    EXPECT_THAT(real.calls, ElementsAre("sender", "service", "event S1 -1 []", "open full screen 1/2",
                                        "tray only", "tray main viewer", "wall sequence"));
}
