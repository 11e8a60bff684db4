// The service window's tray menu, system mode, language switch, screen lock
// and exit sequence, wired to the window side: the service window's menus,
// tray icon and timers, the program's other windows (ShellWindows, handed in
// by the start-up), the password dialog, the unlock window, the progress
// window, the notification sender, the database and the setup program. The
// service window makes one and hands the tray's choices to it.
//
//   Form_Service service;             // owns its TrayShell
//   service.SetShellWindows(&windows);
//   service.SetCloseSystem();         // the exit, on Timer_Close
#pragma once

#include "client/service/ExitSequence.h"
#include "client/service/ScreenLock.h"
#include "client/service/ServiceShellSeams.h"
#include "client/service/ServiceTray.h"
#include "client/service/SystemMode.h"

#include <QPointer>

#include <functional>
#include <string>
#include <vector>

class Form_Password;
class Form_Service;
class Form_Unlock;
class QAction;

class TrayShell final : private ServiceShellSeams {
public:
    // Starts a program detached: true when it started.
    using Starter = std::function<bool(const std::string& program)>;

    static constexpr const char* kSetupProgram = "Harlowe";

    explicit TrayShell(Form_Service& service);
    ~TrayShell() override;
    TrayShell(const TrayShell&) = delete;
    TrayShell& operator=(const TrayShell&) = delete;

    // The program's other windows; null: none.
    void SetWindows(ShellWindows* windows) { windows_ = windows; }
    // How the setup program is started (tests); by default detached.
    void SetStarter(Starter starter) { starter_ = std::move(starter); }

    ServiceTray& Tray() { return tray_; }
    SystemMode& Mode() { return mode_; }
    ScreenLock& Lock() { return lock_; }
    ExitSequence& Exit() { return exit_; }
    // The housekeeping timer's system-mode duties (SystemMode::Timer_Event_Timer).
    bool Timer_Event_Timer() { return mode_.Timer_Event_Timer(); }

    // The password dialog and the unlock window while they are open.
    Form_Password* PasswordDialog() const;
    Form_Unlock* UnlockWindow() const;

private:
    QAction* Item(TrayItem item);
    // Where the setup program is: the installation folder, else beside this
    // program.
    static std::string SetupProgramPath();

    // ShellWindows
    std::vector<std::string> LoadedWindows() override;
    void UnloadWindow(const std::string& name) override;
    void EnableWindow(const std::string& name, int16_t index, bool enabled) override;
    void ChangeLanguage(const std::string& name) override;
    void SetCaption(const std::string& name, int16_t index, const std::string& caption) override;
    void OpenMainViewer() override;
    void OpenVideoWall(int16_t wall) override;
    void StartWallSequence() override;
    void RunEventAction(const std::string& group, int32_t channel, const std::string& text) override;
    // ServiceShellSeams
    bool TrayShown() override;
    void PopupTrayMenu() override;
    void CaptionTrayMenu() override;
    void SetItemEnabled(TrayItem item, bool enabled) override;
    void SetItemChecked(TrayItem item, bool checked) override;
    bool ItemChecked(TrayItem item) override;
    void ShowBalloon(const std::string& text) override;
    void RemoveTrayIcon() override;
    void SetVideoWallMenuTitle(const std::string& text) override;
    void ShowMessage(const std::string& text, const std::string& caption) override;
    bool Ask(const std::string& text, const std::string& caption) override;
    void ShowPasswordDialog() override;
    void ClosePasswordDialog() override;
    void ShowUnlockWindow(bool shown) override;
    bool CheckPassword(const std::string& user, const std::string& typed) override;
    void LoadPopups() override;
    void SaveDefaultStart() override;
    void StartSearchService() override;
    void GetEventsFromZelm() override;
    void DeleteRunningMarker() override;
    void StopSenderTimer() override;
    void EnableCloseTimer(bool enabled) override;
    bool LoginVisible() override;
    void StartProgress(const std::string& title) override;
    void EndProgress() override;
    void SaveSystemLog(int32_t timeStamp, const std::string& user, const std::string& text) override;
    void ReleaseEventQueues() override;
    void UnloadPopups() override;
    void SenderStep() override;
    bool SenderIdle() override;
    std::string SenderBacklog() override;
    std::vector<std::string> ServiceTimersRunning() override;
    void ReleaseDatabase() override;
    void StartSetup() override;
    void UnloadService() override;
    void Log(const std::string& source, const std::string& message) override;
    int32_t NowUtc() override;

    Form_Service& service_;
    ShellWindows* windows_ = nullptr;
    Starter starter_;
    SystemMode mode_;
    ScreenLock lock_;
    ExitSequence exit_;
    ServiceTray tray_;
    QPointer<Form_Password> password_;
    QPointer<Form_Unlock> unlock_;
};
