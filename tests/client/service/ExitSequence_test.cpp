// The exit sequence on a recording window side: the eight states in order
// with the count-down, the wait for the sender and the service timers (and
// its bound), a state that fails and runs again (and one that keeps
// failing), and the exit asked for twice.
#include "client/service/ExitSequence.h"

#include "common/runtime/AppGlobals.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "tests/client/service/ShellFakes.h"

#include <gtest/gtest.h>

namespace {

using Lines = std::vector<std::string>;

// Drives the exit by hand, one call of Timer_Close_Timer standing for one tick of the close timer,
// and checks what it asks of its shell. SetCloseSystem does the opening steps and switches the
// timer on. Each tick then works on the state in iCloseState and moves on once that state
// succeeds, is given up or, for the sender wait, reaches its bound. FakeShell keeps the successful
// calls in order, and the error lines apart in logs. The closing mark g_bClosing is global, so it
// is reset around each test.
class ExitSequenceTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_bClosing = 0;
        // The name turns up in the expected SaveSystemLog row, and the English texts in the
        // balloon and progress lines.
        g_LoginUser = "alice";
        Module_PublicFunction::SetLanguage(Module_PublicFunction::kLangEnglish);
    }
    void TearDown() override {
        g_bClosing = 0;
        g_LoginUser.clear();
    }
    // Ticks until the sequence ended, at most `bound` ticks; the ticks run.
    int RunToEnd(int bound = 100) {
        // Returns the ticks used. The bound keeps a sequence that never ends from hanging the
        // test, so callers that care also check Ended() or the count.
        int ticks = 0;
        while (!exit.Ended() && ticks < bound) {
            exit.Timer_Close_Timer();
            ++ticks;
        }
        return ticks;
    }
    // Stops as soon as the state is reached, before that state's own work has run; the next tick
    // is its first attempt. Gives up silently after 50 ticks.
    void TickUntilState(int16_t state) {
        for (int i = 0; i < 50 && exit.iCloseState < state; ++i) exit.Timer_Close_Timer();
    }

    // Declared before exit, which is built on it: members are constructed in this order and
    // destroyed in reverse.
    shelltest::FakeShell shell;
    ExitSequence exit{shell};
};

TEST_F(ExitSequenceTest, WithNothingLeftItEndsInEightTicksCountingDownFromSix) {
    exit.SetCloseSystem();
    EXPECT_EQ(shell.calls, (Lines{"DeleteRunningMarker", "RunEventAction S1 -1", "StopSenderTimer",
                                  "EnableCloseTimer on"}));
    EXPECT_EQ(g_bClosing, 0) << "closing is marked by the first tick, a second later";
    shell.calls.clear();

    exit.Timer_Close_Timer();
    EXPECT_EQ(g_bClosing, -1);
    EXPECT_TRUE(shell.calls.empty());
    // Seven ticks here plus the one above make the eight. The count-down runs from 6 to 2 only,
    // because the first two ticks and the last one show no balloon.
    EXPECT_EQ(RunToEnd(), 7);
    EXPECT_EQ(shell.calls, (Lines{
                               "EnableWindow Form_COM off",
                               "EnableWindow Form_SendEvent off",
                               "EnableWindow Form_MainViewer off",
                               "StartProgress Event Notification is still ongoing.",
                               "SaveSystemLog 1700000000 alice Close Caddow Feltmark",
                               "ReleaseEventQueues",
                               "ShowBalloon Closing...6",
                               "UnloadPopups",
                               "ShowBalloon Closing...5",
                               "ShowBalloon Closing...4",
                               "SenderStep",
                               "ShowBalloon Closing...3",
                               "EndProgress",
                               "UnloadWindow Form_MainViewer",
                               "UnloadWindow Form_SendEvent",
                               "UnloadWindow Form_COM",
                               "ShowBalloon Closing...2",
                               "ReleaseDatabase",
                               "RemoveTrayIcon",
                               "EnableCloseTimer off",
                               "UnloadService",
                           }));
    EXPECT_TRUE(shell.logs.empty());

    // The timer may still deliver a tick after the end, so a late one must not unload anything
    // twice.
    const std::size_t before = shell.calls.size();
    exit.Timer_Close_Timer();
    EXPECT_EQ(shell.calls.size(), before) << "an ended sequence does nothing";
}

TEST_F(ExitSequenceTest, OverTheLoginDialogTheProgressWindowIsMadeButNotShown) {
    shell.login = true;
    exit.SetCloseSystem();
    RunToEnd();
    // The progress text is empty here, while the normal case passes the notification message; the
    // trailing blank belongs to the recorded call.
    EXPECT_EQ(shell.Only("StartProgress"), Lines{"StartProgress "});
}

TEST_F(ExitSequenceTest, NoWindowUnloadsWhileTheSenderOrAServiceTimerStillWorks) {
    // The sender is idle after three steps, but the named timer keeps running, so leaving state 4
    // needs both conditions.
    shell.stepsUntilIdle = 3;
    shell.timersRunning = {"Timer_SynRec"};
    exit.SetCloseSystem();
    TickUntilState(4);
    for (int i = 0; i < 5; ++i) exit.Timer_Close_Timer();
    EXPECT_EQ(exit.iCloseState, 4) << "the sender has drained, the timer still runs";
    EXPECT_EQ(shell.Count("UnloadWindow"), 0u);

    shell.timersRunning.clear();
    // Five ticks waited and this sixth one passes, which gives the six balloons and six sender
    // steps counted below. The sender is stepped on each waiting tick, even after it has drained.
    exit.Timer_Close_Timer();
    EXPECT_EQ(exit.iCloseState, 5);
    EXPECT_EQ(shell.Count("ShowBalloon Closing...4"), 6u) << "one '4' a second while waiting";
    EXPECT_EQ(shell.Count("SenderStep"), 6u);
    RunToEnd();
    EXPECT_TRUE(exit.Ended());
    EXPECT_TRUE(shell.logs.empty()) << "no wait reached the bound";
}

TEST_F(ExitSequenceTest, ASenderThatNeverDrainsIsLeftAtTheBoundWithOneLogLine) {
    shell.stepsUntilIdle = -1;
    exit.SetCloseSystem();
    // Four ticks lead up to state 4, kDrainBound ticks are spent waiting in it, and three more
    // finish the exit. With the default limit of RunToEnd this can hold only while kDrainBound is
    // at most 93.
    EXPECT_EQ(RunToEnd(), 4 + ExitSequence::kDrainBound + 3);
    EXPECT_EQ(shell.Count("SenderStep"), static_cast<std::size_t>(ExitSequence::kDrainBound));
    ASSERT_EQ(shell.logs.size(), 1u);
    EXPECT_NE(shell.logs[0].find(ExitSequence::kTickSource), std::string::npos);
    // The single line also tells how many notifications were given up, and the exit still reaches
    // UnloadService.
    EXPECT_NE(shell.logs[0].find("2 notification line(s) queued"), std::string::npos);
    EXPECT_EQ(shell.Count("UnloadService"), 1u);
}

TEST_F(ExitSequenceTest, AFailedStateRunsAgainWithoutASecondCloseRow) {
    // The number is how many times the call fails before it works again. A failed call leaves an
    // entry in logs and none in calls.
    shell.failing["ReleaseEventQueues"] = 1;
    exit.SetCloseSystem();
    TickUntilState(2);
    exit.Timer_Close_Timer();
    EXPECT_EQ(exit.iCloseState, 2) << "the failure leaves the state where it was";
    // The balloon comes after the queues are released, so the failed attempt never got as far as
    // showing it.
    EXPECT_EQ(shell.Count("ShowBalloon"), 0u);
    exit.Timer_Close_Timer();
    EXPECT_EQ(exit.iCloseState, 3);
    // The retry must not write the close row again, although the state as a whole is repeated.
    EXPECT_EQ(shell.Count("SaveSystemLog"), 1u);
    EXPECT_EQ(shell.Count("ReleaseEventQueues"), 1u);
    EXPECT_EQ(shell.logs, Lines{std::string(ExitSequence::kTickSource) + "|ReleaseEventQueues failed"});
    RunToEnd();
    EXPECT_TRUE(exit.Ended());
}

TEST_F(ExitSequenceTest, AStateThatKeepsFailingIsGivenUpSoTheProgramStillEnds) {
    // More failures than the sequence has tries, so the state can never succeed.
    shell.failing["UnloadWindow"] = 1000;
    exit.SetCloseSystem();
    RunToEnd();
    EXPECT_TRUE(exit.Ended());
    EXPECT_EQ(shell.Count("UnloadService"), 1u);
    // In this state the balloon precedes the failing unload, so it is shown once per try and its
    // count equals the number of tries.
    EXPECT_EQ(shell.Count("ShowBalloon Closing...3"), static_cast<std::size_t>(ExitSequence::kMaxTries));
    EXPECT_EQ(shell.logs.back(), std::string(ExitSequence::kTickSource) +
                                     "|State 5 failed 5 times; the exit goes on without it");
}

TEST_F(ExitSequenceTest, TheExitStartsOnceAndAStepThatFailsLetsTheNextRun) {
    shell.failing["DeleteRunningMarker"] = 1;
    exit.SetCloseSystem();
    // The failed marker deletion is missing from the list, yet the three steps after it ran: each
    // opening step fails on its own.
    EXPECT_EQ(shell.calls, (Lines{"RunEventAction S1 -1", "StopSenderTimer", "EnableCloseTimer on"}));
    EXPECT_EQ(shell.logs, Lines{std::string(ExitSequence::kCloseSource) + "|DeleteRunningMarker failed"});

    // This tick sets g_bClosing, so both requests below arrive while the exit is under way. They
    // are dropped whole, including the wish to start the setup program.
    exit.Timer_Close_Timer();
    exit.SetCloseSystem(true);  // a second Exit, or Setup, while closing
    exit.SetCloseSystem();
    RunToEnd();
    EXPECT_EQ(shell.Count("RunEventAction"), 1u);
    EXPECT_EQ(shell.Count("EnableCloseTimer on"), 1u);
    EXPECT_EQ(shell.Count("StartSetup"), 0u);
}

TEST_F(ExitSequenceTest, TheSetupProgramStartsOnceTheDatabaseIsLetGo) {
    exit.SetCloseSystem(true);
    RunToEnd();
    const auto& c = shell.calls;
    const auto released = std::find(c.begin(), c.end(), "ReleaseDatabase");
    const auto setup = std::find(c.begin(), c.end(), "StartSetup");
    ASSERT_NE(setup, c.end());
    // Also fails if the database was never released, since released would then be the end
    // iterator, which lies behind setup.
    EXPECT_LT(released, setup);
    EXPECT_EQ(shell.Count("StartSetup"), 1u);
}

}  // namespace
