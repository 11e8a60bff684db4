#include "client/viewer/MainMenu.h"

#include "client/grid/LiveTiles.h"
#include "client/viewer/MainViewerModel.h"
#include "common/config/Module_DB_Access_ScreenLayout.h"
#include "common/config/Module_DB_Access_Users.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/LoadGuard.h"
#include "common/runtime/Module_GetMonitorInfo.h"
#include "common/runtime/Module_Log.h"
#include "common/runtime/Module_PublicFunction_Lang.h"

#include <algorithm>
#include <stdexcept>

namespace mainviewer {

namespace {

constexpr const char* kClickSource = "Form_MainViewer - lbManu_Click";

std::string Text(int32_t n) {
    return Module_PublicFunction::GetLangText(n);
}

}  // namespace

std::string VersionText() {
    std::string text = Module_Log::kAppTitle;
    text.append("\r\n\r\n").append(kVersion).append("\r\n");
    return text;
}

void MainMenu::Inform(int32_t text) {
    m_view.ShowMessage(Text(text), Text(kTextInformation));
}

void MainMenu::lbManu_Click(int16_t Index) {
    const LoadGuard step([this](const std::string& d) { m_model.Log(kClickSource, d); });
    if (g_bClosing == -1) return;
    switch (Index) {
        case kEventMonitor:
            step([&] { m_shell.OpenWindow(MenuWindow::EventMonitor); });
            break;
        case kEMapMonitor:
            step([&] { m_shell.OpenWindow(MenuWindow::EMapMonitor); });
            break;
        case kPlayback:
            step([&] {
                // A group that is not loaded opens nothing; the guard logs it.
                if (g_LoginUserGroup < 0 || size_t(g_LoginUserGroup) >= g_UserGroup.size())
                    throw std::out_of_range("the login group " + std::to_string(g_LoginUserGroup) +
                                            " is not loaded");
                if (g_UserGroup[size_t(g_LoginUserGroup)].bPlaybackEn == -1) {
                    m_shell.OpenWindow(MenuWindow::PlayBack);
                } else {
                    Inform(kTextUnauthorised);
                }
            });
            break;
        case kVideoWallConsole:
            step([&] {
                if (g_MonitorCount < 2) {
                    Inform(kTextFewScreens);
                    return;
                }
                const bool noWall = std::all_of(g_ScreenVideoWall.begin(), g_ScreenVideoWall.end(),
                                                [](int16_t m) { return m == -1; });
                if (noWall) {
                    Inform(kTextNoVideoWall);
                    return;
                }
                m_shell.OpenWindow(MenuWindow::Console);
            });
            break;
        case kExit:
            step([&] { m_shell.SetCloseSystem(); });
            break;
        case kServiceMode:
            step([&] { m_shell.SetHideInSystem(); });
            // PTZ released and the tiles' tools reset, as at the window's
            // initialisation.
            step([&] { m_model.Tiles().Forminitial(); });
            step([&] { m_view.SetPTZChannel(-1); });
            step([&] { m_view.HideLensMode(); });
            break;
        case kOverview:
            step([&] { m_shell.OpenWindow(MenuWindow::OverView); });
            break;
        case kLanguage:
            step([&] {
                int x = 0;
                int y = 0;
                m_view.PointerPosition(x, y);
                m_shell.PopupLanguageMenu(x, y);
            });
            break;
        case kVersionEntry:
            step([&] { m_view.ShowMessage(VersionText(), Text(kTextVersion)); });
            break;
        case kLockScreen:
            step([&] { m_shell.SetLockItems(false, true); });
            step([&] { m_shell.WindowsLock(true); });
            break;
        default:
            // Entry 0 is this window; any other index names no entry.
            break;
    }
}

}  // namespace mainviewer
