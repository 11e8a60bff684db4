#include "client/fullscreen/Form_FullScreen.h"

#include "common/runtime/Module_PublicFunction_Draw.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "display/PellionCtrl.h"
#include "streaming/DravikControl.h"

#include <QCloseEvent>

using fullscreen::FullScreenLogic;
using fullscreen::kPanes;

namespace {

// The tiles' pixels as the pointer's twips.
constexpr float kPaneTwips = float(Module_PublicFunction::kTwipsPerPixel);
// " Information", the caption of the window's PTZ messages.
constexpr int32_t kFullScreenInfoCaption = 570;

}  // namespace

Form_FullScreen::Form_FullScreen(dravik::DravikControl& dravik, Hooks hooks)
    : MonitorWindow(FullScreenLogic::kFormName, kPanes, dravik), m_hooks(std::move(hooks)) {
    FullScreenLogic::Seams seams;
    for (int i = 0; i < kPanes; ++i) {
        seams.panes[size_t(i)] = TilePane(i);
        WireTile(i);
    }
    seams.streams = Streams();
    seams.mainViewerSystemLogRec = m_hooks.mainViewerSystemLogRec;
    seams.mainViewerVideoStop = m_hooks.mainViewerVideoStop;
    seams.ptz = m_hooks.ptz;
    seams.ptzMessage = [this](int32_t text) {
        Module_PublicFunction::MsgBox(this, Module_PublicFunction::GetLangText(text),
                                      Module_PublicFunction::GetLangText(kFullScreenInfoCaption),
                                      g_MsgBoxInfoStyle);
    };
    seams.message = seams.ptzMessage;
    seams.isBusy = [&dravik] { return dravik.IsBusy() != 0; };
    seams.sequenceMarks = m_hooks.sequenceMarks;
    seams.paneMenu = [this](int pane) {
        if (m_hooks.paneMenu) m_hooks.paneMenu(pane, m_pressedAt);
    };
    m_logic = std::make_unique<FullScreenLogic>(*this, std::move(seams));
    WireTileEvents(m_logic->TileEvents());

    m_timerChkConnect.setObjectName(QStringLiteral("Timer_ChkConnect"));
    m_timerChkConnect.setInterval(FullScreenLogic::kConnectIntervalMs);
    connect(&m_timerChkConnect, &QTimer::timeout, this, [this] { m_logic->Timer_ChkConnect_Timer(); });
    m_timer1000.setObjectName(QStringLiteral("Timer1000"));
    m_timer1000.setInterval(FullScreenLogic::kStepIntervalMs);
    connect(&m_timer1000, &QTimer::timeout, this, [this] { m_logic->Timer1000_Timer(); });
}

Form_FullScreen::~Form_FullScreen() {
    m_timerChkConnect.stop();
    m_timer1000.stop();
}

// The window's own tile events; those it handles as the video walls do are
// the base's (WireTileEvents).
void Form_FullScreen::WireTile(int pane) {
    pellion::CPellionCtrl* tile = Video(pane);
    const auto index = int16_t(pane);
    connect(tile, &pellion::CPellionCtrl::OnConnectionStatus, this, [this, index](int channel, int status) {
        m_logic->Video_OnConnectionStatus(index, channel, status);
    });
    connect(tile, &pellion::CPellionCtrl::MouseDown, this,
            [this, index, tile](short button, short shift, int x, int y) {
                m_pressedAt = tile->mapToGlobal(QPoint(x, y));
                m_logic->Video_MouseDown(index, button, shift, float(x) * kPaneTwips, float(y) * kPaneTwips);
            });
    connect(tile, &pellion::CPellionCtrl::MouseUp, this,
            [this, index](short button, short shift, int x, int y) {
                m_logic->Video_MouseUp(index, button, shift, float(x) * kPaneTwips, float(y) * kPaneTwips);
            });
    connect(tile, &pellion::CPellionCtrl::OnMouseWheelEvent, this,
            [this, index](int channel, int flags, short delta, int x, int y) {
                m_logic->Video_OnMouseWheelEvent(index, channel, flags, delta, x, y);
            });
}

void Form_FullScreen::Form_Load() {
    m_logic->Form_Load();
    m_timerChkConnect.start();
    m_timer1000.start();
    m_loaded = true;
}

void Form_FullScreen::Form_Unload() {
    if (!m_loaded) return;
    m_loaded = false;
    m_timerChkConnect.stop();
    m_timer1000.stop();
    m_logic->Form_Unload();
}

void Form_FullScreen::closeEvent(QCloseEvent* event) {
    // The owner unloads the window and lets it go.
    event->ignore();
    if (m_hooks.closeRequested) m_hooks.closeRequested();
}
