#include "client/wall/WallWindows.h"

#include "client/startup/StartupGlobals.h"
#include "client/wall/Form_VideoWall.h"
#include "common/config/Module_DB_Access_FullScreen.h"
#include "common/config/Module_DB_Access_ScreenLayout.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/Module_Log.h"

namespace wall {

namespace {

constexpr const char* kOpenSource = "Form_VideoWall - Form_Load";

}  // namespace

WallWindows::WallWindows(DravikSource dravik, Hooks hooks)
    : m_dravik(std::move(dravik)), m_hooks(std::move(hooks)) {}

WallWindows::~WallWindows() = default;

int WallWindows::Count() const {
    return g_MonitorCount > 1 ? int(g_ScreenVideoWall.size()) : 0;
}

void WallWindows::Log(const std::string& description) const {
    if (m_hooks.log)
        m_hooks.log(kOpenSource, description);
    else
        Module_Log::LogError(kOpenSource, description);
}

std::string WallWindows::Unusable(int wall) const {
    const std::string name = "video wall " + std::to_string(wall + 1);
    if (wall < 0 || wall >= Count() || size_t(wall) >= g_VideoWallInfo.size() ||
        size_t(wall) >= g_VideoWallTileState.size() || size_t(wall) >= g_VideoWallOpen.size())
        return "there is no " + name;
    const int16_t m = g_ScreenVideoWall[size_t(wall)];
    if (m == -1) return name + " has no monitor";
    if (m == 1) return name + " names monitor 1, the main viewer's";
    if (m < 1 || m > g_MonitorCount)
        return name + " names monitor " + std::to_string(m) + ", which the station does not have";
    for (int other = 0; other < wall; ++other)
        if (g_ScreenVideoWall[size_t(other)] == m)
            return name + " names monitor " + std::to_string(m) + ", which video wall " +
                   std::to_string(other + 1) + " covers";
    return {};
}

bool WallWindows::Open(int wall) {
    if (Form_VideoWall* loaded = Window(wall)) {
        loaded->show();
        loaded->raise();
        return true;
    }
    if (const std::string why = Unusable(wall); !why.empty()) {
        Log(why + ": no window opens");
        return false;
    }
    dravik::DravikControl* dravik = m_dravik ? m_dravik() : nullptr;
    if (!dravik) {
        Log("no streaming control for the video wall");
        return false;
    }
    Form_VideoWall::Hooks hooks;
    hooks.log = m_hooks.log;
    hooks.mainViewerSystemLogRec = m_hooks.mainViewerSystemLogRec;
    hooks.consoleChangeSplitMode = m_hooks.consoleChangeSplitMode;
    hooks.wallSequenceRunning = m_hooks.wallSequenceRunning;
    hooks.popupPaneMenu = m_hooks.popupPaneMenu;
    hooks.closeRequested = [this, wall] { Unload(wall); };
    auto* window = new Form_VideoWall(*dravik, std::move(hooks));
    m_windows.Keep(wall, window);
    window->Form_Load();
    window->Logic().SetVideoWallIndex(int16_t(wall + 1));
    window->show();
    window->raise();
    if (m_hooks.opened) m_hooks.opened();
    return true;
}

void WallWindows::Unload(int wall) {
    m_windows.Unload(wall);
}

void WallWindows::UnloadAll() {
    m_windows.UnloadAll();
}

Form_VideoWall* WallWindows::Window(int wall) const {
    return m_windows.Window(wall);
}

IWallWindow* WallWindows::Wall(int wall) const {
    Form_VideoWall* w = Window(wall);
    return w ? &w->Logic() : nullptr;
}

bool WallWindows::AnyLoaded() const {
    return m_windows.AnyLoaded();
}

void WallWindows::EnableWindow(int wall, bool enabled) {
    m_windows.EnableWindow(wall, enabled);
}

void WallWindows::SetCaption(int wall, const std::string& caption) {
    if (Form_VideoWall* w = Window(wall)) w->SetCaption(caption);
}

}  // namespace wall
