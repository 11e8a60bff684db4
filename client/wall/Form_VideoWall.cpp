/*
 * Links a wall window's tiles to the logic that decides what happens on them. The constructor
 * hands the logic its panes, its streams and the owner's hooks; afterwards tile signals and a
 * connection timer call into the logic, which reaches the owner through those hooks. The timer
 * runs from Form_Load until Form_Unload or destruction. A close request does not unload the window
 * by itself: it is passed on to the owner.
 */
#include "client/wall/Form_VideoWall.h"

#include "display/PellionCtrl.h"
#include "streaming/DravikControl.h"

#include <QCloseEvent>

using wall::kPanes;
using wall::WallWindowLogic;

Form_VideoWall::Form_VideoWall(dravik::DravikControl& dravik, Hooks hooks)
    : MonitorWindow(WallWindowLogic::kFormName, kPanes, dravik), m_hooks(std::move(hooks)) {
    WallWindowLogic::Seams seams;
    for (int i = 0; i < kPanes; ++i) {
        seams.panes[size_t(i)] = TilePane(i);
        WireTile(i);
    }
    seams.streams = Streams();
    seams.log = m_hooks.log;
    seams.mainViewerSystemLogRec = m_hooks.mainViewerSystemLogRec;
    seams.consoleChangeSplitMode = m_hooks.consoleChangeSplitMode;
    seams.wallSequenceRunning = m_hooks.wallSequenceRunning;
    seams.popupPaneMenu = [this](const wall::WallPaneMenu& menu) {
        if (!m_hooks.popupPaneMenu || menu.pane < 0 || menu.pane >= kPanes) return;
        // The menu's x and y count from the top left of its own tile, so that tile does the
        // mapping to the screen.
        m_hooks.popupPaneMenu(menu, Video(menu.pane)->mapToGlobal(QPoint(menu.x, menu.y)));
    };
    // The lambdas of WireTile look m_logic up when a signal arrives, so they could be connected
    // earlier; WireTileEvents needs the logic's TileEvents and has to come after this line.
    m_logic = std::make_unique<WallWindowLogic>(*this, std::move(seams));
    WireTileEvents(m_logic->TileEvents());

    m_timerChkConnect.setObjectName(QStringLiteral("Timer_ChkConnect"));
    m_timerChkConnect.setInterval(WallWindowLogic::kConnectIntervalMs);
    connect(&m_timerChkConnect, &QTimer::timeout, this, [this] { m_logic->Timer_ChkConnect_Timer(); });
}

Form_VideoWall::~Form_VideoWall() {
    m_timerChkConnect.stop();
}

// The wall's own tile events; those it handles as the full-screen windows
// do are the base's (WireTileEvents). Moving the pointer and releasing a
// button do nothing on a wall, and the tiles' wheel, double-click and
// bit-rate events are not taken.
void Form_VideoWall::WireTile(int pane) {
    pellion::CPellionCtrl* tile = Video(pane);
    const auto index = int16_t(pane);
    connect(tile, &pellion::CPellionCtrl::OnConnectionStatus, this, [this, index](int channel, int status) {
        m_logic->Video_OnConnectionStatus(index, channel, status);
    });
    connect(tile, &pellion::CPellionCtrl::OnFrameRate, this,
            [this, index](int channel, int rate) { m_logic->Video_OnFrameRate(index, channel, rate); });
    connect(tile, &pellion::CPellionCtrl::MouseDown, this,
            [this, index](short button, short shift, int x, int y) {
                m_logic->Video_MouseDown(index, button, shift, x, y);
            });
}

void Form_VideoWall::Form_Load() {
    m_timerChkConnect.start();
    m_loaded = true;
}

// A second call does nothing. The timer stops before the logic unloads, so no connection check
// follows on an unloaded logic.
void Form_VideoWall::Form_Unload() {
    if (!m_loaded) return;
    m_loaded = false;
    m_timerChkConnect.stop();
    m_logic->Form_Unload();
}

void Form_VideoWall::closeEvent(QCloseEvent* event) {
    // The owner unloads the window and lets it go.
    event->ignore();
    if (m_hooks.closeRequested) m_hooks.closeRequested();
}
