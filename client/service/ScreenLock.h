// The screen lock: live video, event intake and notifications go on, but
// the open monitoring windows take no mouse or keyboard input until the
// login user's password is typed. The tray's Lock Screen and the main
// viewer's lock command lock; the tray's Unlock Screen (or, without a tray,
// the small unlock window) unlocks through the password dialog, at once for
// the built-in user.
//
// While locked the tray's Exit, Setup and manual event synchronisation are
// off too, so nobody ends or reconfigures a locked station without the
// password. After kMaxWrong wrong passwords in a row no password is tried
// for kRefusal. Nothing typed is ever logged.
//
//   ScreenLock lock(seams);           // clock: the process clock
//   lock.mnu_Lock_Click();
//   lock.mnu_Unlock_Click();          // the dialog, or unlocked (built-in user)
//   lock.Cmd_OK_Click(typed);         // from the dialog
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

class ServiceShellSeams;
namespace rt {
class Clock;
}

class ScreenLock {
public:
    static constexpr int kMaxWrong = 5;
    static constexpr std::chrono::seconds kRefusal{30};
    static constexpr const char* kUnlockSource = "Form_Service - mnu_Unlock_Click";
    static constexpr const char* kSubmitSource = "Form_Password - Cmd_OK_Click";

    enum class Outcome : uint8_t {
        Blank,     // nothing typed
        Wrong,     // not the login user's password
        Refused,   // too many wrong ones in a row: none is tried for now
        Unlocked,  // the windows take input again
    };

    explicit ScreenLock(ServiceShellSeams& seams, rt::Clock* clock = nullptr)
        : seams_(seams), clock_(clock) {}

    void mnu_Lock_Click();
    void mnu_Unlock_Click();
    // The tray's two lock items (the main viewer sets them before it locks).
    void SetLockItems(bool lockEnabled, bool unlockEnabled);
    // true locks, false unlocks the open main, full-screen and video-wall
    // windows; windows that are not open are left alone. A window that
    // fails ends the walk silently.
    void WindowsLock(bool bMode);
    // The password dialog's Submit.
    Outcome Cmd_OK_Click(const std::string& typed);

    bool Locked() const { return locked_; }
    // Seconds until passwords are tried again; 0 when they are.
    int64_t RefusalLeft() const;

private:
    void Unlock();
    void EnableWindows(bool enabled);
    std::chrono::microseconds Now() const;

    ServiceShellSeams& seams_;
    rt::Clock* clock_;
    bool locked_ = false;
    int wrong_ = 0;
    std::optional<std::chrono::microseconds> refusedUntil_;
};
