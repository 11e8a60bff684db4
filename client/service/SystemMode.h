// System mode: the main client runs in the tray only. Every window but the
// service window, the notification sender and the component host closes;
// the event intake, notifications, recorder checks and pop-ups go on. A
// request (the start-up's bStartupToHide, the main viewer's Service Mode)
// is carried out by the housekeeping timer's next tick; the tray's Main
// Viewer item leaves it.
//
// Without a system tray nothing could bring the windows back, so a request
// is refused with a log line: the main viewer opens (or, asked from it,
// stays open and says why).
//
//   SystemMode mode(seams, {logic.bSystemMode, logic.bSystemModeRequest, logic.m_iAutoSearchTicks});
//   mode.SetHideInSystem(false);   // the start-up
//   ... each housekeeping tick: if (mode.Timer_Event_Timer()) end the tick
//   mode.mnu_MainViewer_Click();   // back to the windows
#pragma once

#include "client/service/ServiceShellSeams.h"

#include <cstdint>

class SystemMode {
public:
    static constexpr int16_t kSearchTicks = 300;
    static constexpr int32_t kNoTrayText = 795;
    static constexpr const char* kEntryText = "Enable System Mode";
    static constexpr const char* kHideSource = "Form_Service - HideinSystem";
    static constexpr const char* kViewerSource = "Form_Service - mnu_MainViewer_Click";

    // The service window's variables the mode lives in.
    struct State {
        int16_t& bSystemMode;         // -1 in system mode
        int16_t& bSystemModeRequest;  // -1 while a switch is pending
        int16_t& m_iAutoSearchTicks;  // ticks towards the next LAN search
    };

    SystemMode(ServiceShellSeams& seams, State state) : seams_(seams), s_(state) {}

    // Asks for system mode at the housekeeping timer's next tick; a second
    // request while one is pending changes nothing. False when refused (no
    // tray): fromMainViewer tells the operator so, else the main viewer
    // opens.
    bool SetHideInSystem(bool fromMainViewer);
    // Enters system mode; nothing when already in it.
    void HideinSystem();
    // The housekeeping timer's system-mode duties: a pending request enters
    // system mode, and in system mode a LAN search starts every
    // kSearchTicks ticks, the first in the tick that entered it. True when
    // a search started: the tick distributes no event then.
    bool Timer_Event_Timer();
    // The tray's Main Viewer: the windows come back.
    void mnu_MainViewer_Click();
    // The two notification switches of system mode, saved with the login
    // user's start-up settings.
    void mnu_EventNotify_Click();
    void mnu_AutoSearchNotify_Click();

    bool On() const { return s_.bSystemMode == -1; }
    // The exit leaves system mode without bringing the windows back.
    void EndForExit() { s_.bSystemMode = 0; }

private:
    void Refuse(bool fromMainViewer);
    void Toggle(TrayItem item, const char* source, int16_t& setting);

    ServiceShellSeams& seams_;
    State s_;
};
