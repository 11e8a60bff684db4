// The screen lock on a recording window side: only open windows are
// locked, the items that could end the station go off, the built-in user
// unlocks without a dialog, the password's outcomes (blank, wrong, another
// user's, a failing check, right), and the pause after too many wrong ones
// on a stepped clock.
#include "client/service/ScreenLock.h"

#include "client/service/ExitSequence.h"
#include "client/service/ServiceTray.h"
#include "client/service/SystemMode.h"
#include "client/startup/StartupGlobals.h"
#include "client/viewer/ViewerGlobals.h"
#include "common/runtime/AppGlobals.h"
#include "platform/rt/Clock.h"
#include "tests/client/service/ShellFakes.h"

#include <gtest/gtest.h>

namespace {

using Lines = std::vector<std::string>;
using Outcome = ScreenLock::Outcome;

class ScreenLockTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_bClosing = 0;
        g_LoginUser = "alice";
        g_LoginUserIndex = 0;
        g_bFormOpen.fill(0);
        StartupGlobals::SizeWindowState(3);
        shell.passwords = {{"alice", "Gate-42"}, {"bob", "Door-7"}};
    }
    void TearDown() override {
        g_LoginUser.clear();
        g_LoginUserIndex = -1;
        g_bFormOpen.fill(0);
        StartupGlobals::SizeWindowState(1);
    }

    rt::ManualClock clock;
    shelltest::FakeShell shell;
    int16_t bSystemMode = 0, bSystemModeRequest = 0, m_iAutoSearchTicks = 0;
    SystemMode mode{shell, {bSystemMode, bSystemModeRequest, m_iAutoSearchTicks}};
    ScreenLock lock{shell, &clock};
    ExitSequence exit{shell};
    ServiceTray tray{shell, mode, lock, exit};
};

TEST_F(ScreenLockTest, LockingTouchesOnlyTheOpenWindowsAndWhatCouldEndTheStation) {
    g_bFormOpen[kFormOpenMainViewer] = -1;
    g_FullScreenOpen = {0, -1, 0};
    g_VideoWallOpen = {-1, 0};
    tray.mnu_Lock_Click();
    EXPECT_TRUE(lock.Locked());
    EXPECT_EQ(shell.calls, (Lines{
                               "SetItemEnabled Lock off",
                               "SetItemEnabled Unlock on",
                               "SetItemEnabled Setup off",
                               "SetItemEnabled ManualEventSync off",
                               "SetItemEnabled Exit off",
                               "ShowUnlockWindow off",
                               "EnableWindow Form_MainViewer off",
                               "EnableWindow Form_FullScreen(1) off",
                               "EnableWindow Form_VideoWall(0) off",
                           }));

    // Nothing that ends or changes the station acts while locked.
    shell.calls.clear();
    shell.yes = true;
    tray.mnu_Exit_Click();
    tray.mnu_Setup_Click();
    tray.mnu_ManualEventSync_Click();
    EXPECT_TRUE(shell.calls.empty());
    EXPECT_FALSE(exit.Requested());
}

TEST_F(ScreenLockTest, WithoutATrayTheUnlockWindowShowsWhileLocked) {
    shell.tray = false;
    g_LoginUserIndex = -1;  // the built-in user: no password to ask for
    lock.mnu_Lock_Click();
    EXPECT_EQ(shell.Count("ShowUnlockWindow on"), 1u);
    shell.calls.clear();
    lock.mnu_Unlock_Click();
    EXPECT_FALSE(lock.Locked());
    EXPECT_EQ(shell.Count("ShowPasswordDialog"), 0u);
    EXPECT_EQ(shell.Count("ShowUnlockWindow off"), 1u);
    EXPECT_TRUE(shell.enabled[TrayItem::Lock]);
    EXPECT_FALSE(shell.enabled[TrayItem::Unlock]);
    EXPECT_TRUE(shell.enabled[TrayItem::Exit]);
}

TEST_F(ScreenLockTest, OnlyTheLoginUsersPasswordUnlocks) {
    g_bFormOpen[kFormOpenMainViewer] = -1;
    lock.mnu_Lock_Click();
    lock.mnu_Unlock_Click();
    EXPECT_EQ(shell.calls.back(), "ShowPasswordDialog");

    struct Case {
        const char* typed;
        bool checkFails;
        Outcome outcome;
    };
    for (const Case c : {Case{"", false, Outcome::Blank}, Case{"gate-42", false, Outcome::Wrong},
                         Case{"Door-7", false, Outcome::Wrong}, Case{"Gate-42", true, Outcome::Wrong}}) {
        if (c.checkFails) shell.failing["CheckPassword"] = 1;
        EXPECT_EQ(lock.Cmd_OK_Click(c.typed), c.outcome) << c.typed;
        EXPECT_TRUE(lock.Locked()) << c.typed;
    }
    EXPECT_EQ(shell.Count("ClosePasswordDialog"), 0u);
    EXPECT_EQ(shell.logs.size(), 1u) << "the failing check, and nothing typed";
    EXPECT_EQ(shell.logs[0].find("Gate"), std::string::npos);

    shell.calls.clear();
    EXPECT_EQ(lock.Cmd_OK_Click("Gate-42"), Outcome::Unlocked);
    EXPECT_FALSE(lock.Locked());
    EXPECT_EQ(shell.calls, (Lines{
                               "CheckPassword",
                               "SetItemEnabled Lock on",
                               "SetItemEnabled Unlock off",
                               "SetItemEnabled Setup on",
                               "SetItemEnabled ManualEventSync on",
                               "SetItemEnabled Exit on",
                               "ShowUnlockWindow off",
                               "EnableWindow Form_MainViewer on",
                               "ClosePasswordDialog",
                           }));
}

TEST_F(ScreenLockTest, TooManyWrongPasswordsInARowPauseTheChecks) {
    lock.mnu_Lock_Click();
    for (int i = 1; i < ScreenLock::kMaxWrong; ++i)
        EXPECT_EQ(lock.Cmd_OK_Click("guess"), Outcome::Wrong) << i;
    EXPECT_EQ(lock.Cmd_OK_Click("guess"), Outcome::Refused);
    EXPECT_EQ(lock.RefusalLeft(), ScreenLock::kRefusal.count());

    clock.Advance(ScreenLock::kRefusal - std::chrono::seconds(1));
    const std::size_t checks = shell.Count("CheckPassword");
    EXPECT_EQ(lock.Cmd_OK_Click("Gate-42"), Outcome::Refused) << "not even the right one is tried";
    EXPECT_EQ(shell.Count("CheckPassword"), checks);
    EXPECT_TRUE(lock.Locked());

    clock.Advance(std::chrono::seconds(1));
    EXPECT_EQ(lock.RefusalLeft(), 0);
    EXPECT_EQ(lock.Cmd_OK_Click("guess"), Outcome::Wrong) << "a fresh count";
    EXPECT_EQ(lock.Cmd_OK_Click("Gate-42"), Outcome::Unlocked);
}

}  // namespace
