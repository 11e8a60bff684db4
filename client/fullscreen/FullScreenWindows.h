// The main client's full-screen windows, one per monitor (window number =
// index into g_ScreenFullScreen): what the main viewer's monitor buttons
// open (livegrid::IFullScreenWindows), what the start-up opens by the login
// user's default start, and what the service window's language switch,
// screen lock and exit reach by the name "Form_FullScreen".
//
// A window is loaded on its first opening and bound to its monitor on each
// (a loaded one is bound again: the same calls as a new one). Unloading it
// saves its cells and stops its panes; the window object goes on the next
// turn of the event loop, so a window may ask to be unloaded from one of
// its own handlers.
#pragma once

#include "client/grid/FullscreenGrid.h"
#include "client/grid/MonitorWindowSet.h"

#include <QPoint>

#include <functional>
#include <string>
#include <vector>

class Form_FullScreen;
class PtzCommands;
namespace dravik {
class DravikControl;
}

namespace fullscreen {

class FullScreenWindows final : public livegrid::IFullScreenWindows {
public:
    using DravikSource = std::function<dravik::DravikControl*()>;

    struct Hooks {
        // The main viewer's system log; false when it is not loaded.
        std::function<bool(const std::string& text)> mainViewerSystemLogRec;
        // A window was opened (loaded or bound again).
        std::function<void()> opened;
        // Window `index`, which covers the first monitor, is unloading: the
        // main viewer's tiles take the monitor back (the monitor buttons'
        // FullScreenClosed).
        std::function<void(int index)> closed;
        // The right button went down on pane `pane` of window `index` at
        // `at` (global pixels).
        std::function<void(int index, int pane, const QPoint& at)> paneMenu;
        // The program's PTZ command path, which the panes steer through.
        PtzCommands* ptz = nullptr;
        // The sequence items' marks set by window `index`: kind 1-3
        // checked alone, 0 none.
        std::function<void(int index, int16_t kind)> sequenceMarks;
    };

    FullScreenWindows(DravikSource dravik, Hooks hooks);
    ~FullScreenWindows() override;
    FullScreenWindows(const FullScreenWindows&) = delete;
    FullScreenWindows& operator=(const FullScreenWindows&) = delete;

    // livegrid::IFullScreenWindows
    int Count() const override;
    int MonitorOf(int index) const override;
    // Opens window `index` with no sequence.
    bool Open(int index) override { return Open(index, 0); }

    // Loads window `index` when it is not loaded, binds it to its monitor
    // and shows it, running sequence kind `mode` (0 none; a kind without
    // content shows the window's message and runs none). False (one log line) for an
    // index outside the windows or without a streaming control.
    bool Open(int index, int16_t mode);
    // Unloads window `index` when it is loaded.
    void Unload(int index);
    void UnloadAll();

    // The loaded window `index`, else null.
    Form_FullScreen* Window(int index) const;
    bool AnyLoaded() const;
    // Enables or disables window `index`, or every loaded window for -1.
    void EnableWindow(int index, bool enabled);
    void SetCaption(int index, const std::string& caption);
    // Every loaded window captioned again in the current language.
    void ChangeLanguage();

private:
    DravikSource m_dravik;
    Hooks m_hooks;
    livegrid::MonitorWindowSet<Form_FullScreen> m_windows;
};

}  // namespace fullscreen
