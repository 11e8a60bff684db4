#include "client/fullscreen/FullScreenWindows.h"

#include "client/fullscreen/Form_FullScreen.h"
#include "common/config/Module_DB_Access_ScreenLayout.h"
#include "common/runtime/Module_Log.h"

namespace fullscreen {

FullScreenWindows::FullScreenWindows(DravikSource dravik, Hooks hooks)
    : m_dravik(std::move(dravik)), m_hooks(std::move(hooks)) {}

FullScreenWindows::~FullScreenWindows() {
    UnloadAll();
    // Windows whose deletion waits for the event loop go now.
    for (const QPointer<Form_FullScreen>& w : m_leaving) delete w.data();
}

int FullScreenWindows::Count() const {
    return Module_DB_Access::FullScreenWindowCount();
}

int FullScreenWindows::MonitorOf(int index) const {
    if (index >= 0 && size_t(index) < g_ScreenFullScreen.size()) return g_ScreenFullScreen[size_t(index)];
    return index + 1;
}

Form_FullScreen* FullScreenWindows::Window(int index) const {
    if (index < 0 || size_t(index) >= m_windows.size()) return nullptr;
    Form_FullScreen* w = m_windows[size_t(index)].data();
    return w && w->Loaded() ? w : nullptr;
}

bool FullScreenWindows::AnyLoaded() const {
    for (size_t i = 0; i < m_windows.size(); ++i)
        if (Window(int(i))) return true;
    return false;
}

bool FullScreenWindows::Open(int index, int16_t mode) {
    (void)mode;  // no sequence runs in a full-screen window yet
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
        hooks.mainViewerVideoStop = [this, index](bool stop) {
            if (!stop && m_hooks.closed) m_hooks.closed(index);
        };
        hooks.closeRequested = [this, index] { Unload(index); };
        hooks.paneMenu = [this, index](int pane, const QPoint& at) {
            if (m_hooks.paneMenu) m_hooks.paneMenu(index, pane, at);
        };
        hooks.ptz = m_hooks.ptz;
        if (m_windows.size() <= size_t(index)) m_windows.resize(size_t(index) + 1);
        window = new Form_FullScreen(*dravik, std::move(hooks));
        m_windows[size_t(index)] = window;
        window->Form_Load();
    }
    window->Logic().SetFullscreenIndex(int16_t(index));
    window->show();
    window->raise();
    if (m_hooks.opened) m_hooks.opened();
    return true;
}

void FullScreenWindows::Unload(int index) {
    Form_FullScreen* window = Window(index);
    if (!window) return;
    window->Form_Unload();
    window->hide();
    // The window may be unloading from one of its own handlers.
    window->deleteLater();
    std::erase_if(m_leaving, [](const QPointer<Form_FullScreen>& w) { return w.isNull(); });
    m_leaving.emplace_back(window);
    m_windows[size_t(index)] = nullptr;
}

void FullScreenWindows::UnloadAll() {
    for (size_t i = 0; i < m_windows.size(); ++i) Unload(int(i));
}

void FullScreenWindows::EnableWindow(int index, bool enabled) {
    for (size_t i = 0; i < m_windows.size(); ++i)
        if (Form_FullScreen* w = Window(int(i)); w && (index < 0 || size_t(index) == i))
            w->setEnabled(enabled);
}

void FullScreenWindows::SetCaption(int index, const std::string& caption) {
    if (Form_FullScreen* w = Window(index)) w->SetCaption(caption);
}

void FullScreenWindows::ChangeLanguage() {
    for (size_t i = 0; i < m_windows.size(); ++i)
        if (Form_FullScreen* w = Window(int(i))) w->Logic().ChangeLanguage();
}

}  // namespace fullscreen
