// The main client's video wall windows, one per wall (wall index = index
// into g_ScreenVideoWall, g_VideoWallInfo and g_VideoWallTileState): what
// the start-up and the tray's main-viewer item open on every wall that has
// a monitor, what the console and the wall sequence drive (IWallWindow),
// and what the service window's language switch, screen lock and exit
// reach by the name "Form_VideoWall".
//
// Wall w covers the monitor its g_ScreenVideoWall entry names. An entry
// naming no monitor of the station, monitor 1 (the main viewer's) or the
// monitor of an earlier wall opens no window, with one log line. A wall
// opened again while its window is loaded is only brought to the front.
// Unloading a wall saves its row and stops its panes; the window object
// goes on the next turn of the event loop, so a wall may ask to be
// unloaded from one of its own handlers.
#pragma once

#include "client/grid/MonitorWindowSet.h"
#include "client/wall/WallWindowLogic.h"

#include <QPoint>

#include <functional>
#include <string>

class Form_VideoWall;
namespace dravik {
class DravikControl;
}

namespace wall {

class WallWindows final {
public:
    using DravikSource = std::function<dravik::DravikControl*()>;

    struct Hooks {
        // Where the windows' log lines go: (source, description); the
        // system log when empty.
        std::function<void(const std::string& source, const std::string& description)> log;
        // The main viewer's system log; false when it is not loaded.
        std::function<bool(const std::string& text)> mainViewerSystemLogRec;
        // A wall was opened.
        std::function<void()> opened;
        // While the console is loaded: its split change of a wall.
        std::function<void(int16_t wall, int16_t split)> consoleChangeSplitMode;
        // Whether the service window's wall sequence timer runs.
        std::function<bool()> wallSequenceRunning;
        // The wall pop-up menu for a pane at the pointer (screen pixels).
        std::function<void(const WallPaneMenu& menu, QPoint globalPos)> popupPaneMenu;
    };

    WallWindows(DravikSource dravik, Hooks hooks);
    ~WallWindows();
    WallWindows(const WallWindows&) = delete;
    WallWindows& operator=(const WallWindows&) = delete;

    // The walls of this station (none with one monitor).
    int Count() const;
    // Loads wall `wall`'s window when it is not loaded, binds it to its wall
    // and monitor and shows it. False (one log line) for a wall without a
    // usable monitor or without a streaming control.
    bool Open(int wall);
    // Unloads wall `wall`'s window when it is loaded.
    void Unload(int wall);
    void UnloadAll();

    // The loaded window of wall `wall`, else null.
    Form_VideoWall* Window(int wall) const;
    // The same as the console and the sequence drive it.
    IWallWindow* Wall(int wall) const;
    bool AnyLoaded() const;
    // Enables or disables wall `wall`'s window, or every loaded one for -1.
    void EnableWindow(int wall, bool enabled);
    void SetCaption(int wall, const std::string& caption);

private:
    // Why wall `wall` cannot open; empty when it can.
    std::string Unusable(int wall) const;
    void Log(const std::string& description) const;

    DravikSource m_dravik;
    Hooks m_hooks;
    livegrid::MonitorWindowSet<Form_VideoWall> m_windows;
};

}  // namespace wall
