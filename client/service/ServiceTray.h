// What the tray icon, the tray menu and the Language menu do, over the
// service window's system mode, screen lock and exit sequence: only the
// tray's right-button press opens the menu; Main Viewer leaves system mode,
// Setup asks, then exits and starts the setup program once the database is
// let go; the notification switches, manual event synchronisation, the
// lock items, About and Exit; a language item switches the language of the
// running client (not stored: the next start takes the system defaults').
//
//   ServiceTray tray(seams, mode, lock, exit);
//   service.SetTrayMenuActions(&tray);
#pragma once

#include "client/service/TrayMenuActions.h"

#include <cstdint>
#include <string>

class ExitSequence;
class ScreenLock;
class ServiceShellSeams;
class SystemMode;

class ServiceTray final : public TrayMenuActions {
public:
    static constexpr int32_t kSetupQuestionText = 63;
    static constexpr int32_t kInformationText = 570;
    static constexpr int32_t kVersionText = 125;
    static constexpr int32_t kFullScreenText = 438;
    static constexpr int32_t kVideoWallText = 752;

    ServiceTray(ServiceShellSeams& seams, SystemMode& mode, ScreenLock& lock, ExitSequence& exit)
        : seams_(seams), mode_(mode), lock_(lock), exit_(exit) {}

    void PicOn_MouseMove(int16_t button, int32_t message) override;
    void mnu_HideMenu_Click() override;
    void mnu_MainViewer_Click() override;
    void mnu_Setup_Click() override;
    void mnu_EventNotify_Click() override;
    void mnu_AutoSearchNotify_Click() override;
    void mnu_ManualEventSync_Click() override;
    void mnu_Lock_Click() override;
    void mnu_Unlock_Click() override;
    void mnu_About_Click() override;
    void mnu_Exit_Click() override;
    void mnu_SubLang_Click(int16_t Index) override;
    void HideinSystem() override;

private:
    // True while the tray's station-wide items may act: not closing, not locked.
    bool Open() const;

    ServiceShellSeams& seams_;
    SystemMode& mode_;
    ScreenLock& lock_;
    ExitSequence& exit_;
};
