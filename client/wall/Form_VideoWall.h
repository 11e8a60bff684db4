// The video wall window over WallWindowLogic: a frameless black top-level
// window that covers one wall monitor, holding the nine display tiles
// (Video, each with its pane number as the dynamic property "Index") and
// the connect timer Timer_ChkConnect (10 ms, from Form_Load to
// Form_Unload). Its panes are the live grid's PellionTilePane over each
// tile, its streams the component host's streaming control.
//
// Its owner (WallWindows) loads, binds, shows and unloads it; a request to
// close it from the window system unloads it through the owner.
#pragma once

#include "client/grid/MonitorWindow.h"
#include "client/wall/WallWindowLogic.h"

#include <QPoint>
#include <QTimer>

#include <functional>
#include <memory>

namespace dravik {
class DravikControl;
}
namespace pellion {
class CPellionCtrl;
}

class Form_VideoWall final : public livegrid::MonitorWindow {
public:
    struct Hooks {
        wall::WallWindowLogic::LogFn log;  // the system log when empty
        std::function<bool(const std::string& text)> mainViewerSystemLogRec;
        std::function<void(int16_t wall, int16_t split)> consoleChangeSplitMode;
        std::function<bool()> wallSequenceRunning;
        // The wall's pop-up menu for a pane, at the pointer (screen pixels).
        std::function<void(const wall::WallPaneMenu& menu, QPoint globalPos)> popupPaneMenu;
        // The window system asked the window to close.
        std::function<void()> closeRequested;
    };

    Form_VideoWall(dravik::DravikControl& dravik, Hooks hooks);
    ~Form_VideoWall() override;

    wall::WallWindowLogic& Logic() { return *m_logic; }
    // Starts the connect timer.
    void Form_Load();
    // Stops the timer and runs the logic's unload.
    void Form_Unload();
    bool Loaded() const { return m_loaded; }

    QTimer& Timer_ChkConnect() { return m_timerChkConnect; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void WireTile(int pane);

    Hooks m_hooks;
    std::unique_ptr<wall::WallWindowLogic> m_logic;
    QTimer m_timerChkConnect;
    bool m_loaded = false;
};
