#include "client/service/ServiceTray.h"

#include "client/service/ExitSequence.h"
#include "client/service/ScreenLock.h"
#include "client/service/ServiceShellSeams.h"
#include "client/service/SystemMode.h"
#include "client/startup/StartupGlobals.h"
#include "client/viewer/MainMenu.h"
#include "common/config/Module_DB_Access_ScreenLayout.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/LoadGuard.h"
#include "common/runtime/Module_PublicFunction_Lang.h"

#include <algorithm>
#include <array>

namespace {

// The windows a language switch re-captions.
constexpr std::array<const char*, 5> kRecaptioned{"Form_MainViewer", "Form_EventMonitor", "Form_EMapMonitor",
                                                  "Form_PlayBack", "Form_Console"};

std::string TrayText(int32_t n) {
    return Module_PublicFunction::GetLangText(n);
}

LoadGuard Guard(ServiceShellSeams& seams, const char* source) {
    return LoadGuard([&seams, source](const std::string& d) { seams.Log(source, d); });
}

}  // namespace

bool ServiceTray::Open() const {
    return g_bClosing == 0 && !lock_.Locked();
}

void ServiceTray::PicOn_MouseMove(int16_t button, int32_t message) {
    // Clicks, double clicks and moves do nothing: only the right-button
    // press opens the menu.
    if (button != kRightButton || message != kRightButtonDown) return;
    Guard(seams_, "Form_Service - PicOn_MouseMove")([&] { seams_.PopupTrayMenu(); });
}

void ServiceTray::mnu_HideMenu_Click() {
    Guard(seams_, "Form_Service - mnu_HideMenu_Click")([&] { seams_.CaptionTrayMenu(); });
}

void ServiceTray::mnu_MainViewer_Click() {
    mode_.mnu_MainViewer_Click();
}

void ServiceTray::mnu_Setup_Click() {
    if (!Open() || exit_.Requested()) return;
    bool yes = false;
    Guard(seams_, "Form_Service - mnu_Setup_Click")(
        [&] { yes = seams_.Ask(TrayText(kSetupQuestionText), TrayText(kInformationText)); });
    // The question may have waited while the exit began or the screen locked.
    if (!yes || !Open()) return;
    exit_.SetCloseSystem(true);
}

void ServiceTray::mnu_EventNotify_Click() {
    mode_.mnu_EventNotify_Click();
}

void ServiceTray::mnu_AutoSearchNotify_Click() {
    mode_.mnu_AutoSearchNotify_Click();
}

void ServiceTray::mnu_ManualEventSync_Click() {
    if (!Open()) return;
    Guard(seams_, "Form_Service - mnu_ManualEventSync_Click")([&] { seams_.GetEventsFromZelm(); });
}

void ServiceTray::mnu_Lock_Click() {
    if (g_bClosing != 0) return;
    lock_.mnu_Lock_Click();
}

void ServiceTray::mnu_Unlock_Click() {
    lock_.mnu_Unlock_Click();
}

void ServiceTray::mnu_About_Click() {
    Guard(seams_, "Form_Service - mnu_About_Click")(
        [&] { seams_.ShowMessage(mainviewer::VersionText(), TrayText(kVersionText)); });
}

void ServiceTray::mnu_Exit_Click() {
    if (g_bClosing == kFlagTrue || lock_.Locked()) return;
    mode_.EndForExit();
    exit_.SetCloseSystem();
}

void ServiceTray::HideinSystem() {
    mode_.HideinSystem();
}

void ServiceTray::mnu_SubLang_Click(int16_t Index) {
    if (Index < 0 || Index >= Module_PublicFunction::kLanguageCount) return;
    const LoadGuard step = Guard(seams_, "Form_Service - mnu_SubLang_Click");
    step([&] { Module_PublicFunction::SetLanguage(static_cast<int16_t>(Index + 1)); });
    std::vector<std::string> loaded;
    step([&] { loaded = seams_.LoadedWindows(); });
    std::reverse(loaded.begin(), loaded.end());
    for (const std::string& name : loaded) {
        if (std::find(kRecaptioned.begin(), kRecaptioned.end(), name) != kRecaptioned.end())
            step([&] { seams_.ChangeLanguage(name); });
    }
    for (std::size_t i = 0; i < g_FullScreenOpen.size(); ++i) {
        if (g_FullScreenOpen[i] != kFlagTrue) continue;
        step([&] {
            seams_.SetCaption("Form_FullScreen", static_cast<int16_t>(i),
                              TrayText(kFullScreenText) + " " + std::to_string(i + 1));
        });
    }
    for (std::size_t i = 0; i < g_VideoWallOpen.size() && i < g_ScreenVideoWall.size(); ++i) {
        if (g_VideoWallOpen[i] != kFlagTrue) continue;
        step([&] {
            const std::string title = TrayText(kVideoWallText) + " " + std::to_string(g_ScreenVideoWall[i]);
            seams_.SetCaption("Form_VideoWall", static_cast<int16_t>(i), title);
            // The pop-up's title shows the last wall's until the pop-up opens.
            seams_.SetVideoWallMenuTitle(title);
        });
    }
}
