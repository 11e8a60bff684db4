#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "client/service/ServiceLogic.h"
#include "client/startup/StartupGlobals.h"
#include "client/wall/IWallWindow.h"
#include "client/wall/WallSequence.h"
#include "common/config/Module_DB_Access_FullScreen.h"
#include "common/config/Module_DB_Access_ScreenLayout.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/PatternInfo.h"
#include "display/PellionCtrl.h"
#include "platform/rt/Clock.h"
#include "tests/client/fullscreen/FullScreenFixture.h"
#include "tests/client/grid/GridFixture.h"
#include "tests/client/wall/RecordingWall.h"
#include "tests/client/wall/WallFixture.h"

namespace wallsequencetest {

using namespace std::chrono_literals;
using wall::WallSequence;

using ShowingWall = walltest::RecordingWall;

class WallSequenceTest : public ::testing::Test {
protected:
    void SetUp() override {
        rt::SetClock(&clock);
        Walls(2);
    }
    void TearDown() override {
        rt::SetClock(nullptr);
        fullscreentest::ClearRecorders();
        g_bClosing = 0;
    }

    // `n` walls with open windows, each in split 4 of channels 10w .. 10w + 3.
    void Walls(int n) {
        StartupGlobals::SizeWindowState(int16_t(n + 1));
        g_VideoWallInfo.clear();
        windows.clear();
        for (int w = 0; w < n; ++w) {
            VideoWallInfo rec = Module_DB_Access::DefaultVideoWall(int16_t(w));
            rec.iSplit = 4;
            rec.Channel.fill(-1);
            for (int k = 0; k < 4; ++k) rec.Channel[size_t(k)] = 10 * w + k;
            g_VideoWallInfo.push_back(rec);
            g_VideoWallOpen[size_t(w)] = kFlagTrue;
            windows.push_back(std::make_unique<ShowingWall>(int16_t(w)));
            windows.back()->laysOut = true;
        }
        WallSequence::Seams s;
        s.setTimer = [this](bool on) { timer = on; };
        s.timerEnabled = [this] { return timer; };
        s.wall = [this](int w) -> wall::IWallWindow* {
            return w >= 0 && size_t(w) < windows.size() ? windows[size_t(w)].get() : nullptr;
        };
        s.isBusy = [this] { return busy; };
        s.patternShown = [this](int16_t w, const std::string& name) {
            console.push_back(std::to_string(w) + ":" + name);
        };
        s.log = [this](const std::string& src, const std::string& d) { logs.push_back(src + ": " + d); };
        seq = std::make_unique<WallSequence>(std::move(s));
    }
    // Ticks every 200 ms for `d`.
    void Run(std::chrono::milliseconds d) {
        for (auto t = 0ms; t < d; t += 200ms) {
            clock.Advance(200ms);
            seq->Tick();
        }
    }
    std::vector<std::string>& Shown(int w = 0) { return windows[size_t(w)]->shown; }
    static std::vector<int32_t> Cells(int w) {
        const auto& c = g_VideoWallInfo[size_t(w)].Channel;
        return {c.begin(), c.begin() + 10};
    }

    rt::ManualClock clock;
    bool timer = false;
    bool busy = false;
    std::vector<std::unique_ptr<ShowingWall>> windows;
    std::vector<std::string> console, logs;
    std::unique_ptr<WallSequence> seq;
};

TEST_F(WallSequenceTest, OneWallRotatesThroughItsNamesOnTheDwellStartingAtOnce) {
    g_VideoWallInfo[0].sSEQPatternList = "A,B,C";
    seq->Start(WallSequence::By::Console, 15);
    EXPECT_TRUE(timer);
    EXPECT_EQ(g_WallSEQDwell, 15);
    seq->Tick();
    EXPECT_EQ(Shown(), std::vector<std::string>{"A"});
    EXPECT_EQ(g_WallSEQPos[0], 1);
    struct Case {
        std::chrono::milliseconds after;
        std::vector<std::string> shown;
        int16_t pos;
    };
    for (const Case& c : {Case{14800ms, {"A"}, 1}, Case{200ms, {"A", "B"}, 2}, Case{15s, {"A", "B", "C"}, 0},
                          Case{15s, {"A", "B", "C", "A"}, 1}}) {
        Run(c.after);
        EXPECT_EQ(Shown(), c.shown);
        EXPECT_EQ(g_WallSEQPos[0], c.pos);
    }
    EXPECT_EQ(console, (std::vector<std::string>{"0:A", "0:B", "0:C", "0:A"}));
}

TEST_F(WallSequenceTest, AStepDueWhileBusyComesOnTheFirstFreeTickAndTheNextDwellCountsFromThere) {
    g_VideoWallInfo[0].sSEQPatternList = "A,B,C";
    seq->Start(WallSequence::By::Console, 15);
    seq->Tick();
    busy = true;
    Run(16s);
    EXPECT_EQ(Shown(), std::vector<std::string>{"A"});
    busy = false;
    Run(200ms);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"A", "B"}));
    Run(14800ms);
    EXPECT_EQ(Shown().size(), 2U);
    Run(200ms);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"A", "B", "C"}));
}

TEST_F(WallSequenceTest, AWallWithoutTwoNamesOrAnOpenWindowIsNotSteppedWhileAnotherRotates) {
    struct Case {
        const char* list;
        bool open;
    };
    for (const Case& c : {Case{"", true}, Case{"Solo", true}, Case{"  ,Solo, ", true}, Case{"A,B", false}}) {
        SCOPED_TRACE(c.list);
        Walls(2);
        g_VideoWallInfo[0].sSEQPatternList = c.list;
        g_VideoWallOpen[0] = c.open ? kFlagTrue : 0;
        g_VideoWallInfo[1].sSEQPatternList = "X,Y,Z";
        seq->Start(WallSequence::By::Console, 15);
        seq->Tick();
        Run(30s);
        EXPECT_TRUE(Shown(0).empty());
        EXPECT_EQ(g_WallSEQPos[0], 0);
        EXPECT_EQ(Shown(1), (std::vector<std::string>{"X", "Y", "Z"}));
    }
}

TEST_F(WallSequenceTest, AHeldWallKeepsItsPictureAndResumesWithThePatternOfTheMostRecentStep) {
    struct Case {
        int stepsBeforeHold;
        int stepsHeld;
        const char* resumed;
        const char* next;
    };
    // Held at position 2, resumed at 4: D, then E; resumed at 0: the last name.
    for (const Case& c : {Case{2, 2, "D", "E"}, Case{2, 3, "E", "A"}}) {
        SCOPED_TRACE(c.resumed);
        Walls(2);
        g_VideoWallInfo[0].sSEQPatternList = "A,B,C,D,E";
        g_VideoWallInfo[1].sSEQPatternList = "X,Y";
        seq->Start(WallSequence::By::Console, 15);
        for (int s = 0; s < c.stepsBeforeHold; ++s) Run(15s);
        EXPECT_EQ(g_WallSEQPos[0], 2);
        EXPECT_EQ(seq->ToggleHold(0), std::nullopt);
        EXPECT_EQ(g_WallSEQFlag[0], kFlagTrue);
        const size_t before = Shown(0).size(), otherBefore = Shown(1).size();
        for (int s = 0; s < c.stepsHeld; ++s) Run(15s);
        EXPECT_EQ(Shown(0).size(), before);
        EXPECT_EQ(Shown(1).size(), otherBefore + size_t(c.stepsHeld));
        windows[0]->tiles[3]->SetbDigiPTZ_On(true);
        EXPECT_EQ(seq->ToggleHold(0), std::optional<std::string>(c.resumed));
        EXPECT_EQ(g_WallSEQFlag[0], 0);
        EXPECT_EQ(Shown(0).back(), c.resumed);
        EXPECT_FALSE(windows[0]->tiles[3]->bDigiPTZ_On());
        Run(15s);
        EXPECT_EQ(Shown(0).back(), c.next);
    }
}

TEST_F(WallSequenceTest, AClockSetBackAnHourStillStepsOnTime) {
    g_VideoWallInfo[0].sSEQPatternList = "A,B";
    seq->Start(WallSequence::By::Console, 15);
    seq->Tick();
    clock.SetNow({clock.Now().sec - 3600, 0});
    Run(15s);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"A", "B"}));
}

TEST_F(WallSequenceTest, StopGivesEachWallTheLayoutItShowedAtTheLastStart) {
    g_VideoWallInfo[0].sSEQPatternList = "A,B";
    g_VideoWallInfo[1].sSEQPatternList = "X,Y";
    const std::vector<int32_t> first{0, 1, 2, 3, -1, -1, -1, -1, -1, -1};
    seq->Start(WallSequence::By::Console, 15);
    seq->Tick();
    EXPECT_EQ(g_VideoWallInfo[0].iSplit, 9);
    seq->Stop();
    EXPECT_FALSE(timer);
    EXPECT_EQ(g_VideoWallInfo[0].iSplit, 4);
    EXPECT_EQ(Cells(0), first);
    EXPECT_EQ(Cells(1), (std::vector<int32_t>{10, 11, 12, 13, -1, -1, -1, -1, -1, -1}));

    // The wall is laid out anew by hand; a start from the tray saves that.
    g_VideoWallInfo[0].iSplit = 1;
    g_VideoWallInfo[0].Channel.fill(-1);
    g_VideoWallInfo[0].Channel[0] = 7;
    seq->Start(WallSequence::By::Automatic);
    Run(15s);
    // A second start while it runs saves nothing new.
    seq->Start(WallSequence::By::Automatic);
    seq->Tick();
    seq->Stop();
    EXPECT_EQ(g_VideoWallInfo[0].iSplit, 1);
    EXPECT_EQ(Cells(0), (std::vector<int32_t>{7, -1, -1, -1, -1, -1, -1, -1, -1, -1}));
}

TEST_F(WallSequenceTest, StopAfterAStartUpStartFillsTheFirstConfiguredChannels) {
    // Three configured channels: 0, 1 and 64 + 2; wall 0 in split 4.
    gridtest::AddRecorder(0, 4, gridtest::Slots(0, 0, 2));
    gridtest::AddRecorder(1, 4, gridtest::Slots(1, 2, 1));
    g_VideoWallInfo[0].sSEQPatternList = "A,B";
    // Its window, in sequence mode, has laid out nothing.
    windows[0]->split = 0;
    seq->Start(WallSequence::By::Automatic);
    seq->Tick();
    g_VideoWallInfo[0].iSplit = 4;
    seq->Stop();
    EXPECT_EQ(Cells(0), (std::vector<int32_t>{0, 1, 66, -1, -1, -1, -1, -1, -1, -1}));
}

TEST_F(WallSequenceTest, AFailingWallIsOneLogLineAndTheOthersStillStep) {
    g_VideoWallInfo[0].sSEQPatternList = "A,B";
    g_VideoWallInfo[1].sSEQPatternList = "X,Y";
    windows[0]->throws = true;
    seq->Start(WallSequence::By::Console, 15);
    seq->Tick();
    ASSERT_EQ(logs.size(), 1U);
    EXPECT_EQ(logs[0], "Form_Service - Timer_VW_SEQ: wall 1: the wall went away");
    EXPECT_EQ(Shown(1), std::vector<std::string>{"X"});
    EXPECT_EQ(g_WallSEQPos[0], 1);
}

TEST_F(WallSequenceTest, NothingStepsWhileTheClientCloses) {
    g_VideoWallInfo[0].sSEQPatternList = "A,B";
    seq->Start(WallSequence::By::Console, 15);
    g_bClosing = kFlagTrue;
    Run(30s);
    EXPECT_TRUE(Shown().empty());
}

// The real wall window on wall 0 beside a recording one on wall 1.
class WallSequenceWindowTest : public walltest::WallTest {
protected:
    void SetUp() override {
        walltest::WallTest::SetUp();
        rt::SetClock(&clock);
        gridtest::AddRecorder(0, 16, gridtest::Slots(0, 0, 16));
        Record(0).iDS_DisplayMode = 0;
        Record(0).iDS_FixDisplayMode = 0;
        Record(0).iSplit = 4;
        Bind();
        other = std::make_unique<ShowingWall>(1);
        other->laysOut = true;
        g_VideoWallOpen[1] = kFlagTrue;
        WallSequence::Seams s;
        s.setTimer = [this](bool on) { timer = on; };
        s.timerEnabled = [this] { return timer; };
        s.wall = [this](int w) -> wall::IWallWindow* {
            return w == 0 ? static_cast<wall::IWallWindow*>(logic.get()) : other.get();
        };
        seq = std::make_unique<WallSequence>(std::move(s));
    }
    void TearDown() override {
        rt::SetClock(nullptr);
        walltest::WallTest::TearDown();
    }
    rt::ManualClock clock;
    bool timer = false;
    std::unique_ptr<ShowingWall> other;
    std::unique_ptr<WallSequence> seq;
};

TEST_F(WallSequenceWindowTest, ADeletedPatternKeepsThatWallsPictureWhileTheOthersStep) {
    walltest::AddPattern("Doors", 1, "5");
    Record(0).sSEQPatternList = "Doors,Gone";
    Record(1).sSEQPatternList = "X,Y";
    seq->Start(WallSequence::By::Console, 15);
    seq->Tick();
    EXPECT_EQ(logic->SplitTmp(), 1);
    EXPECT_EQ(PaneChannels()[0], 5);
    clock.Advance(15s);
    seq->Tick();
    EXPECT_EQ(logic->SplitTmp(), 1);
    EXPECT_EQ(Record(0).Channel[0], 5);
    EXPECT_EQ(g_WallSEQPos[0], 0);
    EXPECT_EQ(other->shown, (std::vector<std::string>{"X", "Y"}));
}

}  // namespace wallsequencetest
