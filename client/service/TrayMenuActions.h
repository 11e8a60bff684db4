// What the tray icon, the tray menu and the Language menu of the service
// window do: the handlers of the tray menu's items, the language switch and
// system mode. The service window builds the icon and the menus and hands
// every mouse message and item choice to the actions installed here; with
// none installed they do nothing.
#pragma once

#include <cstdint>

class TrayMenuActions {
public:
    // The tray icon's mouse messages as the tray reports them: the mouse
    // message and the button (right-button press: message 516, button 2).
    static constexpr int32_t kRightButtonDown = 516;
    static constexpr int32_t kLeftButtonUp = 514;
    static constexpr int32_t kLeftButtonDoubleClick = 515;
    static constexpr int16_t kLeftButton = 1;
    static constexpr int16_t kRightButton = 2;

    virtual ~TrayMenuActions() = default;

    virtual void PicOn_MouseMove(int16_t button, int32_t message) = 0;
    // The tray menu opens: its captions in the current language.
    virtual void mnu_HideMenu_Click() = 0;
    virtual void mnu_MainViewer_Click() = 0;
    virtual void mnu_Setup_Click() = 0;
    virtual void mnu_EventNotify_Click() = 0;
    virtual void mnu_AutoSearchNotify_Click() = 0;
    virtual void mnu_ManualEventSync_Click() = 0;
    virtual void mnu_Lock_Click() = 0;
    virtual void mnu_Unlock_Click() = 0;
    virtual void mnu_About_Click() = 0;
    virtual void mnu_Exit_Click() = 0;
    // Item Index of the Language menu: language Index + 1.
    virtual void mnu_SubLang_Click(int16_t Index) = 0;
    // Enters system mode (the housekeeping timer calls it on request).
    virtual void HideinSystem() = 0;
};
