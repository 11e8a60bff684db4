#include "client/fullscreen/Form_FullScreen.h"

#include "client/viewer/ViewerPictures.h"
#include "common/runtime/Module_PublicFunction_Draw.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "display/PellionCtrl.h"
#include "streaming/DravikControl.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>

using fullscreen::FullScreenLogic;
using fullscreen::kPanes;

namespace {

// The tiles' pixels as the pointer's twips.
constexpr float kPaneTwips = float(Module_PublicFunction::kTwipsPerPixel);
// " Information", the caption of the window's PTZ messages.
constexpr int32_t kFullScreenInfoCaption = 570;

// Pane 0's place in the window's design, before any split lays it out.
constexpr QRect kDesignPane{0, 0, 320, 240};

// The screen whose rectangle holds the monitor's top-left corner; the
// primary screen when none does.
QScreen* ScreenAt(const QPoint& corner) {
    for (QScreen* screen : QGuiApplication::screens())
        if (screen->geometry().contains(corner)) return screen;
    return QGuiApplication::primaryScreen();
}

}  // namespace

Form_FullScreen::Form_FullScreen(dravik::DravikControl& dravik, Hooks hooks)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), m_hooks(std::move(hooks)) {
    setObjectName(QString::fromLatin1(FullScreenLogic::kFormName));
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setAutoFillBackground(true);

    FullScreenLogic::Seams seams;
    for (int i = 0; i < kPanes; ++i) {
        auto* tile = new pellion::CPellionCtrl(this);
        tile->setObjectName(QStringLiteral("Video"));
        tile->setProperty("Index", i);
        tile->setGeometry(kDesignPane);
        tile->setVisible(i == 0);
        m_video[size_t(i)] = tile;
        m_panes[size_t(i)] = std::make_unique<livegrid::PellionTilePane>(tile);
        seams.panes[size_t(i)] = m_panes[size_t(i)].get();
        WireTile(i);
    }
    m_streams = std::make_unique<livegrid::DravikLiveStreams>(
        dravik, [this](int i) { return i >= 0 && i < kPanes ? m_video[size_t(i)] : nullptr; });
    seams.streams = m_streams.get();
    seams.mainViewerSystemLogRec = m_hooks.mainViewerSystemLogRec;
    seams.mainViewerVideoStop = m_hooks.mainViewerVideoStop;
    seams.ptz = m_hooks.ptz;
    seams.ptzMessage = [this](int32_t text) {
        Module_PublicFunction::MsgBox(this, Module_PublicFunction::GetLangText(text),
                                      Module_PublicFunction::GetLangText(kFullScreenInfoCaption),
                                      g_MsgBoxInfoStyle);
    };
    seams.paneMenu = [this](int pane) {
        if (m_hooks.paneMenu) m_hooks.paneMenu(pane, m_pressedAt);
    };
    m_logic = std::make_unique<FullScreenLogic>(*this, std::move(seams));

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

void Form_FullScreen::WireTile(int pane) {
    pellion::CPellionCtrl* tile = m_video[size_t(pane)];
    const auto index = int16_t(pane);
    connect(tile, &pellion::CPellionCtrl::OnConnectionStatus, this, [this, index](int channel, int status) {
        m_logic->Video_OnConnectionStatus(index, channel, status);
    });
    connect(tile, &pellion::CPellionCtrl::OnVideoLoss, this,
            [this, index](int channel) { m_logic->Video_OnVideoLoss(index, channel); });
    connect(tile, &pellion::CPellionCtrl::OnVideoReturn, this,
            [this, index](int channel) { m_logic->Video_OnVideoReturn(index, channel); });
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
    connect(tile, &pellion::CPellionCtrl::OnIMDetectStart, this,
            [this, index](int channel, int mode, int time) {
                m_logic->Video_OnIMDetectStart(index, channel, mode, time);
            });
    connect(tile, &pellion::CPellionCtrl::OnIMDetect, this,
            [this, index](int channel, int mode, int peak, int peakTime, int count, int start) {
                m_logic->Video_OnIMDetect(index, channel, mode, peak, peakTime, count, start);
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

// ---------------------------------------------------------------- FullScreenView

void Form_FullScreen::PlaceWindow(const MonitorInfoItem& monitor) {
    const QRect rect(monitor.lLeft, monitor.lTop, monitor.lWidth, monitor.lHeight);
    setScreen(ScreenAt(rect.topLeft()));
    setGeometry(rect);
}

std::pair<int, int> Form_FullScreen::WindowSize() const {
    return {width(), height()};
}

void Form_FullScreen::TakeProgramIcon() {
    const QIcon icon = QGuiApplication::windowIcon();
    setWindowIcon(icon.isNull() ? QIcon(mainviewer::ProgramIcon()) : icon);
}

void Form_FullScreen::SetCaption(const std::string& caption) {
    setWindowTitle(QString::fromStdString(caption));
}

void Form_FullScreen::PlacePane(int pane, const fullscreen::PanePlace& place) {
    const livegrid::PixelRect& r = place.pixels;
    m_video.at(size_t(pane))->setGeometry(r.x, r.y, std::max(r.w, 0), std::max(r.h, 0));
}

void Form_FullScreen::ShowPane(int pane, bool visible) {
    m_video.at(size_t(pane))->setVisible(visible);
}

void Form_FullScreen::SetOsdPosition(int pane, int32_t position) {
    m_video.at(size_t(pane))->SetlOsdPosition(position);
}

void Form_FullScreen::SetOsdBkTrans(int pane, bool transparent) {
    m_video.at(size_t(pane))->SetbOsdBkTrans(transparent);
}
