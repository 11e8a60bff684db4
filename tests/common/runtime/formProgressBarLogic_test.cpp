#include "common/runtime/formProgressBarLogic.h"

#include <gtest/gtest.h>

using Rect = formProgressBarLogic::Rect;

TEST(ProgressBar, CyclesOneToTenAndClearsTheStatusAtEachReturn) {
    formProgressBarLogic bar;
    EXPECT_FALSE(bar.loaded());
    bar.SetCount(10, "Update Database ...", 10, -1);
    EXPECT_TRUE(bar.loaded());
    EXPECT_TRUE(bar.timerRunning());
    EXPECT_EQ(bar.caption(), "Update Database ...");
    EXPECT_EQ(bar.value(), 1);
    EXPECT_EQ(bar.maximum(), 10);
    EXPECT_EQ(bar.statusText(), "1111111");
    std::vector<int32_t> seen;
    for (int i = 0; i < 11; ++i) {
        bar.Tick();
        seen.push_back(bar.value());
        if (i == 8) {
            EXPECT_EQ(bar.statusText(), "1111111");
        }
    }
    EXPECT_EQ(seen, (std::vector<int32_t>{2, 3, 4, 5, 6, 7, 8, 9, 10, 1, 2}));
    EXPECT_EQ(bar.statusText(), "");
}

TEST(ProgressBar, ExitFillsTheBarAndLaterTicksDoNothing) {
    formProgressBarLogic bar;
    bar.SetCount(10, "t", 10, -1);
    bar.Tick();
    bar.SetExit();
    EXPECT_EQ(bar.value(), 10);
    EXPECT_FALSE(bar.timerRunning());
    EXPECT_FALSE(bar.loaded());
    bar.Tick();
    EXPECT_EQ(bar.value(), 10);

    // Started again without being dropped: loads with the bar standing at 1.
    bar.SetCount(10, "again", 10, -1);
    EXPECT_TRUE(bar.loaded());
    EXPECT_EQ(bar.caption(), "again");
    for (int i = 0; i < 5; ++i) bar.Tick();
    EXPECT_EQ(bar.value(), 1);
}

TEST(ProgressBar, ExitOnANeverStartedInstanceLoadsAndUnloadsIt) {
    formProgressBarLogic bar;
    bar.SetExit();
    EXPECT_TRUE(bar.exitFlag());
    EXPECT_FALSE(bar.loaded());
    EXPECT_FALSE(bar.timerRunning());
}

TEST(ProgressBar, NonCyclingRunCountsToItsTargetAndUnloads) {
    formProgressBarLogic still;
    still.SetCount(10, "t", 10, 0);
    still.Tick();
    EXPECT_EQ(still.value(), 1);  // no target: the bar stands still

    formProgressBarLogic bar;
    bar.SetTarget(4);
    bar.SetCount(10, "t", 10, 0);
    std::vector<int32_t> seen;
    while (bar.loaded()) {
        bar.Tick();
        seen.push_back(bar.value());
    }
    EXPECT_EQ(seen, (std::vector<int32_t>{0, 25, 50, 100}));
    EXPECT_FALSE(bar.timerRunning());
}

TEST(ProgressBar, CentresOverTheOwnerOrOnTheScreen) {
    const Rect screen{0, 0, 1920, 1080};
    const Rect window{0, 0, 432, 50};
    Rect r = formProgressBarLogic::CenterPosition(window, Rect{100, 200, 632, 450}, screen);
    EXPECT_EQ(r.left, 200);
    EXPECT_EQ(r.top, 400);
    r = formProgressBarLogic::CenterPosition(window, std::nullopt, screen);
    EXPECT_EQ(r.left, 744);
    EXPECT_EQ(r.top, 515);
    // Centring over the owner lands on exactly 0: that direction goes to the screen's centre.
    r = formProgressBarLogic::CenterPosition(window, Rect{-300, 0, 632, 50}, screen);
    EXPECT_EQ(r.left, -200);
    EXPECT_EQ(r.top, 515);
    r = formProgressBarLogic::CenterPosition(window, Rect{0, 10, 432, 50}, screen);
    EXPECT_EQ(r.left, 744);
    EXPECT_EQ(r.top, 10);
}
