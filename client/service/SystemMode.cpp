#include "client/service/SystemMode.h"

#include "client/service/ServiceShellSeams.h"
#include "client/startup/StartupGlobals.h"
#include "common/config/Module_DB_Access_DefaultStart.h"
#include "common/config/Module_DB_Access_FullScreen.h"
#include "common/config/Module_DB_Access_ScreenLayout.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/LoadGuard.h"
#include "common/runtime/Module_GetMonitorInfo.h"
#include "common/runtime/Module_PublicFunction_Lang.h"

#include <algorithm>
#include <array>

namespace {

constexpr int32_t kInformationText = 570;
constexpr const char* kRequestSource = "Form_Service - SetHideInSystem";
constexpr const char* kTickSource = "Form_Service - Timer_Event_Timer";
// The windows that stay in system mode besides the service window.
constexpr std::array<const char*, 2> kStaying{"Form_SendEvent", "Form_COM"};
// Video walls that can run a sequence.
constexpr std::size_t kSequenceWalls = 4;

}  // namespace

bool SystemMode::SetHideInSystem(bool fromMainViewer) {
    if (!seams_.TrayShown()) {
        Refuse(fromMainViewer);
        return false;
    }
    s_.bSystemModeRequest = kFlagTrue;
    return true;
}

void SystemMode::Refuse(bool fromMainViewer) {
    const LoadGuard step([this](const std::string& d) { seams_.Log(kRequestSource, d); });
    step([&] {
        seams_.Log(kRequestSource,
                   "System mode needs the system tray, which this desktop does not show; the windows stay");
    });
    if (fromMainViewer) {
        step([&] {
            seams_.ShowMessage(Module_PublicFunction::GetLangText(kNoTrayText),
                               Module_PublicFunction::GetLangText(kInformationText));
        });
    } else {
        step([&] { seams_.OpenMainViewer(); });
    }
}

void SystemMode::HideinSystem() {
    if (!seams_.TrayShown()) {
        s_.bSystemModeRequest = 0;
        Refuse(false);
        return;
    }
    if (On()) {
        s_.bSystemModeRequest = 0;
        return;
    }
    const LoadGuard step([this](const std::string& d) { seams_.Log(kHideSource, d); });
    step([&] { seams_.SaveSystemLog(seams_.NowUtc(), g_LoginUser, kEntryText); });
    std::vector<std::string> loaded;
    step([&] { loaded = seams_.LoadedWindows(); });
    std::reverse(loaded.begin(), loaded.end());
    for (const std::string& name : loaded) {
        if (std::find(kStaying.begin(), kStaying.end(), name) != kStaying.end()) continue;
        step([&] { seams_.UnloadWindow(name); });
    }
    step([&] { seams_.LoadPopups(); });
    for (TrayItem item : {TrayItem::MainViewer, TrayItem::EventNotify, TrayItem::AutoSearchNotify})
        step([&] { seams_.SetItemEnabled(item, true); });
    step([&] { seams_.SetItemChecked(TrayItem::EventNotify, g_DefaultStart.bEventNotify != 0); });
    step([&] { seams_.SetItemChecked(TrayItem::AutoSearchNotify, g_DefaultStart.bSearchNotify != 0); });
    step([&] { seams_.SetItemEnabled(TrayItem::Lock, false); });
    step([&] { seams_.SetItemEnabled(TrayItem::Unlock, false); });
    // The housekeeping tick that entered the mode starts the first search.
    s_.m_iAutoSearchTicks = kSearchTicks;
    s_.bSystemModeRequest = 0;
    s_.bSystemMode = kFlagTrue;
}

bool SystemMode::Timer_Event_Timer() {
    if (On()) ++s_.m_iAutoSearchTicks;
    if (g_bClosing != 0) return false;
    if (s_.bSystemModeRequest != 0) HideinSystem();
    if (!On() || s_.m_iAutoSearchTicks < kSearchTicks) return false;
    const LoadGuard step([this](const std::string& d) { seams_.Log(kTickSource, d); });
    step([&] { seams_.StartSearchService(); });
    s_.m_iAutoSearchTicks = 0;
    return true;
}

void SystemMode::mnu_MainViewer_Click() {
    if (g_bClosing != 0) return;
    const LoadGuard step([this](const std::string& d) { seams_.Log(kViewerSource, d); });
    step([&] { seams_.OpenMainViewer(); });
    s_.bSystemMode = 0;
    for (TrayItem item : {TrayItem::MainViewer, TrayItem::EventNotify, TrayItem::AutoSearchNotify})
        step([&] { seams_.SetItemEnabled(item, false); });
    step([&] { seams_.SetItemEnabled(TrayItem::Lock, true); });
    step([&] { seams_.SetItemEnabled(TrayItem::Unlock, false); });
    if (g_MonitorCount <= 1) return;
    // The video walls come back as the start-up opens them; full-screen
    // windows do not.
    for (std::size_t i = 0; i < g_ScreenVideoWall.size(); ++i) {
        const bool shown = i < g_VideoWallOpen.size() && g_VideoWallOpen[i] == kFlagTrue;
        if (g_ScreenVideoWall[i] != -1 && !shown)
            step([&] { seams_.OpenVideoWall(static_cast<int16_t>(i)); });
    }
    for (std::size_t i = 0; i < kSequenceWalls && i < g_ScreenVideoWall.size(); ++i) {
        if (g_ScreenVideoWall[i] == -1) continue;
        if (i < g_VideoWallInfo.size() && g_VideoWallInfo[i].iDS_DisplayMode == 1) {
            step([&] { seams_.StartWallSequence(); });
            break;
        }
    }
}

void SystemMode::mnu_EventNotify_Click() {
    Toggle(TrayItem::EventNotify, "Form_Service - mnu_EventNotify_Click", g_DefaultStart.bEventNotify);
}

void SystemMode::mnu_AutoSearchNotify_Click() {
    Toggle(TrayItem::AutoSearchNotify, "Form_Service - mnu_AutoSearchNotify_Click",
           g_DefaultStart.bSearchNotify);
}

void SystemMode::Toggle(TrayItem item, const char* source, int16_t& setting) {
    // The switches belong to system mode; outside it their items are off.
    if (!On() || g_bClosing != 0) return;
    const LoadGuard step([this, source](const std::string& d) { seams_.Log(source, d); });
    step([&] {
        const bool was = seams_.ItemChecked(item);
        seams_.SetItemChecked(item, !was);
        setting = was ? int16_t{0} : kFlagTrue;
    });
    step([&] { seams_.SaveDefaultStart(); });
}
