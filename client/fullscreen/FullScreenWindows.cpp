/*
 * Opens, finds and unloads the full-screen windows by index, keeping the loaded ones in m_windows.
 * Open builds a window only when that index has none, and wires its events to m_hooks with the
 * index added, so the owner knows which window spoke. New and already loaded windows then share
 * one path: bind to the index, start the sequence, show, raise, report.
 */
#include "client/fullscreen/FullScreenWindows.h"

#include "client/fullscreen/Form_FullScreen.h"
#include "common/config/Module_DB_Access_ScreenLayout.h"
#include "common/runtime/Module_Log.h"

namespace fullscreen {

FullScreenWindows::FullScreenWindows(DravikSource dravik, Hooks hooks)
    : m_dravik(std::move(dravik)), m_hooks(std::move(hooks)) {}

FullScreenWindows::~FullScreenWindows() = default;

int FullScreenWindows::Count() const {
    return Module_DB_Access::FullScreenWindowCount();
}

int FullScreenWindows::MonitorOf(int index) const {
    if (index >= 0 && size_t(index) < g_ScreenFullScreen.size()) return g_ScreenFullScreen[size_t(index)];
    // With no table entry the monitor is the window's place counted from 1: window 2 goes to
    // monitor 3.
    return index + 1;
}

Form_FullScreen* FullScreenWindows::Window(int index) const {
    return m_windows.Window(index);
}

bool FullScreenWindows::AnyLoaded() const {
    return m_windows.AnyLoaded();
}

bool FullScreenWindows::Open(int index, int16_t mode) {
    if (index < 0 || index >= Count()) {
        Module_Log::LogError("Form_FullScreen - Form_Load",
                             "there is no full-screen window " + std::to_string(index + 1));
        return false;
    }
    Form_FullScreen* window = Window(index);
    if (!window) {
        dravik::DravikControl* dravik = m_dravik ? m_dravik() : nullptr;
        if (!dravik) {
            Module_Log::LogError("Form_FullScreen - Form_Load",
                                 "no streaming control for the full-screen window");
            return false;
        }
        Form_FullScreen::Hooks hooks;
        hooks.mainViewerSystemLogRec = m_hooks.mainViewerSystemLogRec;
        // Only `false` is passed on, as the closing of this window; a request to stop (true) ends
        // here.
        hooks.mainViewerVideoStop = [this, index](bool stop) {
            if (!stop && m_hooks.closed) m_hooks.closed(index);
        };
        hooks.closeRequested = [this, index] { Unload(index); };
        hooks.paneMenu = [this, index](int pane, const QPoint& at) {
            if (m_hooks.paneMenu) m_hooks.paneMenu(index, pane, at);
        };
        hooks.ptz = m_hooks.ptz;
        hooks.sequenceMarks = [this, index](int16_t kind) {
            if (m_hooks.sequenceMarks) m_hooks.sequenceMarks(index, kind);
        };
        window = new Form_FullScreen(*dravik, std::move(hooks));
        // The set takes the window before Form_Load runs, so code reached while it loads can
        // already look it up by index.
        m_windows.Keep(index, window);
        window->Form_Load();
    }
    // From here on a loaded window gets the same calls as a new one. The index goes in before the
    // sequence starts, because the sequence records are kept per window.
    window->Logic().SetFullscreenIndex(int16_t(index));
    window->Logic().StartSEQ(mode);
    window->show();
    window->raise();
    if (m_hooks.opened) m_hooks.opened();
    return true;
}

void FullScreenWindows::Unload(int index) {
    m_windows.Unload(index);
}

void FullScreenWindows::UnloadAll() {
    m_windows.UnloadAll();
}

void FullScreenWindows::EnableWindow(int index, bool enabled) {
    m_windows.EnableWindow(index, enabled);
}

void FullScreenWindows::SetCaption(int index, const std::string& caption) {
    if (Form_FullScreen* w = Window(index)) w->SetCaption(caption);
}

void FullScreenWindows::ChangeLanguage() {
    for (int i = 0; i < m_windows.Size(); ++i)
        if (Form_FullScreen* w = Window(i)) w->Logic().ChangeLanguage();
}

}  // namespace fullscreen
