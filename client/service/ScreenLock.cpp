#include "client/service/ScreenLock.h"

#include "client/service/ServiceShellSeams.h"
#include "client/startup/StartupGlobals.h"
#include "client/viewer/ViewerGlobals.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/LoadGuard.h"
#include "platform/rt/Clock.h"

#include <array>
#include <utility>

namespace {

// The main windows after the main viewer, in the order the lock walks them.
constexpr std::array<std::pair<FormOpenIndex, const char*>, 4> kOtherMainWindows{{
    {kFormOpenEMapMonitor, "Form_EMapMonitor"},
    {kFormOpenEventMonitor, "Form_EventMonitor"},
    {kFormOpenPlayBack, "Form_PlayBack"},
    {kFormOpenConsole, "Form_Console"},
}};

}  // namespace

std::chrono::microseconds ScreenLock::Now() const {
    return (clock_ ? *clock_ : rt::GetClock()).Monotonic();
}

void ScreenLock::mnu_Lock_Click() {
    SetLockItems(false, true);
    WindowsLock(true);
}

void ScreenLock::mnu_Unlock_Click() {
    if (!locked_) return;
    const LoadGuard step([this](const std::string& d) { seams_.Log(kUnlockSource, d); });
    if (g_LoginUserIndex == -1) {
        // The built-in user has no password to ask for.
        Unlock();
        return;
    }
    step([&] { seams_.ShowPasswordDialog(); });
}

void ScreenLock::SetLockItems(bool lockEnabled, bool unlockEnabled) {
    const LoadGuard step([this](const std::string& d) { seams_.Log(kUnlockSource, d); });
    step([&] { seams_.SetItemEnabled(TrayItem::Lock, lockEnabled); });
    step([&] { seams_.SetItemEnabled(TrayItem::Unlock, unlockEnabled); });
}

void ScreenLock::WindowsLock(bool bMode) {
    locked_ = bMode;
    // What could end or change the station waits for the password too, and
    // where the tray cannot offer Unlock Screen a window of its own does.
    const LoadGuard step([this](const std::string& d) { seams_.Log(kUnlockSource, d); });
    for (TrayItem item : {TrayItem::Setup, TrayItem::ManualEventSync, TrayItem::Exit})
        step([&] { seams_.SetItemEnabled(item, !bMode); });
    step([&] { seams_.ShowUnlockWindow(bMode && !seams_.TrayShown()); });
    try {
        EnableWindows(!bMode);
    } catch (...) {
        // The windows after the failing one keep their state.
    }
}

void ScreenLock::EnableWindows(bool enabled) {
    if (g_bFormOpen[kFormOpenMainViewer] == kFlagTrue) seams_.EnableWindow("Form_MainViewer", -1, enabled);
    for (const auto& [flag, name] : kOtherMainWindows)
        if (g_bFormOpen[flag] != 0) seams_.EnableWindow(name, -1, enabled);
    for (std::size_t i = 0; i < g_FullScreenOpen.size(); ++i)
        if (g_FullScreenOpen[i] == kFlagTrue)
            seams_.EnableWindow("Form_FullScreen", static_cast<int16_t>(i), enabled);
    for (std::size_t i = 0; i < g_VideoWallOpen.size(); ++i)
        if (g_VideoWallOpen[i] == kFlagTrue)
            seams_.EnableWindow("Form_VideoWall", static_cast<int16_t>(i), enabled);
}

void ScreenLock::Unlock() {
    SetLockItems(true, false);
    WindowsLock(false);
    const LoadGuard step([this](const std::string& d) { seams_.Log(kSubmitSource, d); });
    step([&] { seams_.ClosePasswordDialog(); });
}

int64_t ScreenLock::RefusalLeft() const {
    if (!refusedUntil_) return 0;
    const auto left = *refusedUntil_ - Now();
    if (left <= std::chrono::microseconds::zero()) return 0;
    return std::chrono::ceil<std::chrono::seconds>(left).count();
}

ScreenLock::Outcome ScreenLock::Cmd_OK_Click(const std::string& typed) {
    if (!locked_) return Outcome::Unlocked;
    if (RefusalLeft() > 0) return Outcome::Refused;
    refusedUntil_.reset();
    if (typed.empty()) return Outcome::Blank;
    bool right = false;
    try {
        right = seams_.CheckPassword(g_LoginUser, typed);
    } catch (const std::exception& e) {
        // A check that fails never unlocks.
        seams_.Log(kSubmitSource, e.what());
    }
    if (right) {
        wrong_ = 0;
        Unlock();
        return Outcome::Unlocked;
    }
    if (++wrong_ < kMaxWrong) return Outcome::Wrong;
    wrong_ = 0;
    refusedUntil_ = Now() + kRefusal;
    std::string line = std::to_string(kMaxWrong);
    line += " wrong passwords in a row; none is tried for ";
    line += std::to_string(kRefusal.count());
    line += " s";
    seams_.Log(kSubmitSource, line);
    return Outcome::Refused;
}
