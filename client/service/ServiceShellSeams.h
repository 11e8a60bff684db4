// What the service window's tray menu, system mode, screen lock and exit
// sequence (ServiceTray, SystemMode, ScreenLock, ExitSequence) ask of the
// window side: the program's windows, the tray menu's items, the tray, the
// dialogs, the notification sender, the database and the process. The Qt
// window side (TrayShell) implements it; tests record it.
//
// A call that fails throws; the logic decides whether its procedure goes
// on (a guarded statement) or ends there (a state of the exit that runs
// again on the next tick).
#pragma once

#include "client/service/ShellWindows.h"

#include <cstdint>
#include <string>
#include <vector>

// The tray menu's items that the logic switches.
enum class TrayItem : uint8_t {
    MainViewer,
    Setup,
    EventNotify,
    AutoSearchNotify,
    ManualEventSync,
    Lock,
    Unlock,
    Exit,
};

class ServiceShellSeams : public ShellWindows {
public:
    // ---- the tray
    // True while the tray icon is shown: without a system tray nothing comes
    // back from the tray menu.
    virtual bool TrayShown() = 0;
    // Makes the service window the foreground window and pops the tray menu
    // up at the mouse position.
    virtual void PopupTrayMenu() = 0;
    // Sets the tray menu's captions from the string table.
    virtual void CaptionTrayMenu() = 0;
    virtual void SetItemEnabled(TrayItem item, bool enabled) = 0;
    virtual void SetItemChecked(TrayItem item, bool checked) = 0;
    virtual bool ItemChecked(TrayItem item) = 0;
    // The count-down balloon on the tray icon (nothing without balloons).
    virtual void ShowBalloon(const std::string& text) = 0;
    virtual void RemoveTrayIcon() = 0;
    // The title item of the video-wall pop-up.
    virtual void SetVideoWallMenuTitle(const std::string& text) = 0;

    // ---- messages (owned by the service window)
    virtual void ShowMessage(const std::string& text, const std::string& caption) = 0;
    // A Yes/No question; true for Yes.
    virtual bool Ask(const std::string& text, const std::string& caption) = 0;

    // ---- the screen lock's windows
    // The password dialog, modal over the locked windows (not blocking).
    virtual void ShowPasswordDialog() = 0;
    virtual void ClosePasswordDialog() = 0;
    // The small window that offers "Unlock Screen" where the tray cannot;
    // never itself part of the lock.
    virtual void ShowUnlockWindow(bool shown) = 0;
    // True when `typed` is the password of a user named `user`.
    virtual bool CheckPassword(const std::string& user, const std::string& typed) = 0;

    // ---- system mode
    // The 16 event pop-up windows, loaded hidden, every slot free.
    virtual void LoadPopups() = 0;
    // Writes the login user's start-up settings (g_DefaultStart).
    virtual void SaveDefaultStart() = 0;
    // Starts a LAN search of the discovery component.
    virtual void StartSearchService() = 0;
    // Asks every recorder for its events since the newest one logged.
    virtual void GetEventsFromZelm() = 0;

    // ---- the exit
    virtual void DeleteRunningMarker() = 0;
    // Stops the notification sender's own timer: from then on only the
    // exit's state 4 runs it.
    virtual void StopSenderTimer() = 0;
    virtual void EnableCloseTimer(bool enabled) = 0;
    // True while the login dialog is shown.
    virtual bool LoginVisible() = 0;
    // The progress window: made when there is none; `title` non-empty starts
    // its cycling bar and shows it.
    virtual void StartProgress(const std::string& title) = 0;
    // Fills its bar, stops it and lets it go.
    virtual void EndProgress() = 0;
    // One SystemLog row.
    virtual void SaveSystemLog(int32_t timeStamp, const std::string& user, const std::string& text) = 0;
    // Ends the event queues of the registered windows but the one in the
    // highest slot, which its window ends when it unregisters.
    virtual void ReleaseEventQueues() = 0;
    virtual void UnloadPopups() = 0;
    // One step of the notification sender.
    virtual void SenderStep() = 0;
    // True when the sender found nothing in progress at its last step and
    // holds no queued line.
    virtual bool SenderIdle() = 0;
    // What the sender still holds, in words, for the log.
    virtual std::string SenderBacklog() = 0;
    // The service timers the exit waits for that still run (event storage,
    // recording-index synchronisation, trigger forwarding).
    virtual std::vector<std::string> ServiceTimersRunning() = 0;
    virtual void ReleaseDatabase() = 0;
    // Starts the setup program.
    virtual void StartSetup() = 0;
    // Unloads the service window, which ends the program.
    virtual void UnloadService() = 0;

    // ---- the system log and the time
    virtual void Log(const std::string& source, const std::string& message) = 0;
    // Now, in seconds since 1970-01-01 UTC.
    virtual int32_t NowUtc() = 0;
};
