// End to end, offscreen on two virtual screens (the test runs itself again
// in a child process on them): simulated recorders on 127.0.0.2 and
// 127.0.0.3, the database naming eight channels of the first and four of
// the second, and alice's start that opens the second screen's window with
// its sequence by recorder over every recorder. Logged in, the window steps
// through recorder 1 in split 9, recorder 2 in split 4 and recorder 1 again,
// each step's panes showing their channels' video; the process clock runs
// ahead by the dwell between the steps. Its "SEQ by NVR" item stops it.
#include "client/fullscreen/Form_FullScreen.h"
#include "client/fullscreen/FullScreenWindows.h"
#include "client/service/ServiceMenus.h"
#include "client/startup/StartupGlobals.h"
#include "common/config/Module_DB_Access.h"
#include "common/config/Module_DB_Access_DefaultStart.h"
#include "common/config/Module_DB_Access_FullscreenSEQ.h"
#include "display/PellionCtrl.h"
#include "platform/rt/Clock.h"
#include "tests/client/startup/RunningClient.h"
#include "tests/client/startup/TwoRecorderStation.h"
#include "tests/support/AheadClock.h"
#include "tests/support/VirtualScreens.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QTest>

#include <atomic>
#include <chrono>
#include <vector>

namespace {

namespace DB = Module_DB_Access;
using namespace std::chrono_literals;
using startuptest::WaitFor;

// alice's start opens window 2 with its sequence by recorder over all.
void StoreAlicesSequenceStart() {
    ASSERT_EQ(DB::InitialDB(), 1);
    g_MonitorCount = 2;
    g_LoginUser = "alice";
    g_DefaultStart = DB::NewDefaultStart();
    g_DefaultStart.FullScreenOpen = {0, 1};
    g_DefaultStart.FullScreenSEQ = {0, 2};
    ASSERT_TRUE(DB::SaveDefaultStart());
    FullscreenSEQInfo sequence = DB::DefaultFullscreenSEQ("alice", 1);
    // Longer than a step of the test takes on a loaded machine: the clock
    // put ahead by the dwell is what moves the sequence on.
    sequence.DurationTime = 30;
    sequence.DisplayAll = -1;
    ASSERT_EQ(DB::SaveFullscreenSEQByNVR("alice", sequence), 1);
    DB::ReleaseDBObject();
}

int ShownPanes(Form_FullScreen& w) {
    int n = 0;
    for (int i = 0; i < fullscreen::kPanes; ++i) n += w.Logic().Visible(i);
    return n;
}

std::vector<int> PaneChannels(Form_FullScreen& w, int count) {
    std::vector<int> out;
    for (int i = 0; i < count; ++i) out.push_back(w.Video(i)->lCurrentChannel());
    return out;
}

std::vector<int> SuccessiveChannels(int first, int count, int empty = 0) {
    std::vector<int> out;
    for (int k = 0; k < count; ++k) out.push_back(first + k);
    out.insert(out.end(), size_t(empty), -1);
    return out;
}

// Panes 0 .. count - 1 show video, with more pictures coming.
::testing::AssertionResult PanesLive(Form_FullScreen& w, int count) {
    for (int i = 0; i < count; ++i) {
        pellion::CPellionCtrl* tile = w.Video(i);
        const long before = tile->PicturesTaken();
        if (!WaitFor([&] { return tile->MediaChStatus() == 1 && tile->PicturesTaken() > before; }, 15s))
            return ::testing::AssertionFailure() << "pane " << i + 1 << ": status " << tile->MediaChStatus()
                                                 << ", " << tile->PicturesTaken() << " pictures";
    }
    return ::testing::AssertionSuccess();
}

// The window's step shows recorder `recorder` (1-based) in split `split`.
::testing::AssertionResult OnRecorder(Form_FullScreen& w, int16_t recorder, int split) {
    const bool there = WaitFor(
        [&] {
            const fullscreen::SeqStep& step = w.Logic().Sequence().StepList();
            return step.back().first == recorder && ShownPanes(w) == split && w.Logic().bConnectReady != 0;
        },
        20s);
    if (!there)
        return ::testing::AssertionFailure()
               << "step of recorder " << w.Logic().Sequence().StepList().back().first << ", " << ShownPanes(w)
               << " panes shown";
    return ::testing::AssertionSuccess();
}

}  // namespace

TEST(FullScreenSequenceEndToEnd, TheStartsSequenceByRecorderStepsThroughBothRecordersWithVideo) {
    const testsupport::VirtualScreens screens({{"Left", 0, 0, 1280, 1024}, {"Right", 1280, 0, 1280, 1024}});
    if (!screens.Current()) {
        EXPECT_TRUE(screens.RunThisTestOnThem());
        return;
    }
    startuptest::TwoRecorderStation station;
    station.channels = 8;
    ASSERT_TRUE(station.Start());
    // The second recorder is configured with four of its channels.
    ASSERT_TRUE(station.Execute("DELETE FROM Zelm WHERE iZelm_Num = 2 AND iSub_Channel > 4"));
    ASSERT_TRUE(station.Execute("UPDATE Zelm SET iZelm_Maxchannel = 4 WHERE iZelm_Num = 2"));
    StoreAlicesSequenceStart();
    if (HasFatalFailure()) return;

    testsupport::AheadClock clock;
    rt::SetClock(&clock);
    struct ClockBack {
        ~ClockBack() { rt::SetClock(nullptr); }
    } clockBack;
    {
        startuptest::RunningClient client;
        ASSERT_TRUE(startuptest::StartAndLogIn(client.windows));
        Form_FullScreen* w = client.windows.fullScreens().Window(1);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->geometry(), QRect(1280, 0, 1280, 1024));
        EXPECT_EQ(g_FullScreenSEQMode, (std::vector<int16_t>{0, 2}));

        ASSERT_TRUE(OnRecorder(*w, 1, 9));
        EXPECT_EQ(PaneChannels(*w, 9), SuccessiveChannels(0, 8, 1));
        EXPECT_TRUE(PanesLive(*w, 8));
        clock.Pass(30s);
        ASSERT_TRUE(OnRecorder(*w, 2, 4));
        EXPECT_EQ(PaneChannels(*w, 4), SuccessiveChannels(64, 4));
        EXPECT_TRUE(PanesLive(*w, 4));
        clock.Pass(30s);
        ASSERT_TRUE(OnRecorder(*w, 1, 9));
        EXPECT_EQ(PaneChannels(*w, 9), SuccessiveChannels(0, 8, 1));
        EXPECT_TRUE(PanesLive(*w, 8));
        // The window's split setting is the window's own all along.
        EXPECT_EQ(w->Logic().iSplitMode, 16);

        // The pop-up of a pane shows the running kind; its item stops it.
        QTest::mouseClick(w->Video(0), Qt::RightButton, {}, QPoint(20, 20));
        ServiceMenus& menus = client.service.Menus();
        EXPECT_TRUE(menus.mnuFullscreenSEQByNVR->isChecked());
        EXPECT_FALSE(menus.mnuFullscreenSEQByCH->isChecked());
        menus.mnu_Fullscreen.hide();
        menus.mnuFullscreenSEQByNVR->trigger();
        EXPECT_TRUE(WaitFor([] { return g_FullScreenSEQMode[1] == 0; }, 5s));
        EXPECT_FALSE(menus.mnuFullscreenSEQByNVR->isChecked());
        clock.Pass(30s);
        QTest::qWait(600);
        EXPECT_EQ(PaneChannels(*w, 9), SuccessiveChannels(0, 8, 1)) << "the last step stays";
        client.windows.fullScreens().UnloadAll();
    }
}
