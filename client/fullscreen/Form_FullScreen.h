// The full-screen window over FullScreenLogic: a frameless black top-level
// window that covers one monitor, holding the 64 display tiles (Video,
// each with its pane number as the dynamic property "Index") and the two
// timers: Timer_ChkConnect (10 ms, the panes' connects) and Timer1000
// (200 ms, the sequence steps and the periodic reconnection), both running from Form_Load to
// Form_Unload. Its panes are the live grid's PellionTilePane over each
// tile, its streams the component host's streaming control.
//
// Its owner (FullScreenWindows) loads, binds, shows and unloads it; a
// request to close it from the window system unloads it through the owner,
// and a right click on a pane opens the service window's pop-up through it.
// The tiles' presses, releases and wheel turns go to the logic's mouse PTZ
// (positions in twips, 15 to the pixel).
#pragma once

#include "client/fullscreen/FullScreenLogic.h"
#include "client/grid/MonitorWindow.h"

#include <QPoint>
#include <QTimer>

#include <functional>
#include <memory>

class PtzCommands;
namespace dravik {
class DravikControl;
}
namespace pellion {
class CPellionCtrl;
}

class Form_FullScreen final : public livegrid::MonitorWindow {
public:
    struct Hooks {
        std::function<bool(const std::string& text)> mainViewerSystemLogRec;
        std::function<void(bool stop)> mainViewerVideoStop;
        // The window system asked the window to close.
        std::function<void()> closeRequested;
        // The right button went down on pane `pane` at `at` (global pixels):
        // the service window's pop-up opens there.
        std::function<void(int pane, const QPoint& at)> paneMenu;
        // The program's PTZ command path.
        PtzCommands* ptz = nullptr;
        // The sequence items' marks: kind 1-3 checked alone, 0 none.
        std::function<void(int16_t kind)> sequenceMarks;
    };

    Form_FullScreen(dravik::DravikControl& dravik, Hooks hooks);
    ~Form_FullScreen() override;

    fullscreen::FullScreenLogic& Logic() { return *m_logic; }
    // Runs the logic's load and starts both timers.
    void Form_Load();
    // Stops both timers and runs the logic's unload.
    void Form_Unload();
    bool Loaded() const { return m_loaded; }

    QTimer& Timer_ChkConnect() { return m_timerChkConnect; }
    QTimer& Timer1000() { return m_timer1000; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void WireTile(int pane);

    Hooks m_hooks;
    std::unique_ptr<fullscreen::FullScreenLogic> m_logic;
    QTimer m_timerChkConnect;
    QTimer m_timer1000;
    bool m_loaded = false;
    // Where the last press went down (global pixels): the pop-up's place.
    QPoint m_pressedAt;
};
