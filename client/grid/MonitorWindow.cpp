#include "client/grid/MonitorWindow.h"

#include "client/viewer/ViewerPictures.h"
#include "display/PellionCtrl.h"

#include <QGuiApplication>
#include <QScreen>

namespace livegrid {

namespace {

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

MonitorWindow::MonitorWindow(const char* formName, int panes, dravik::DravikControl& dravik)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint) {
    setObjectName(QString::fromLatin1(formName));
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setAutoFillBackground(true);
    for (int i = 0; i < panes; ++i) {
        auto* tile = new pellion::CPellionCtrl(this);
        tile->setObjectName(QStringLiteral("Video"));
        tile->setProperty("Index", i);
        tile->setGeometry(kDesignPane);
        tile->setVisible(i == 0);
        m_video.push_back(tile);
        m_panes.push_back(std::make_unique<PellionTilePane>(tile));
    }
    m_streams = std::make_unique<DravikLiveStreams>(dravik, [this](int i) {
        return i >= 0 && size_t(i) < m_video.size() ? m_video[size_t(i)] : nullptr;
    });
}

MonitorWindow::~MonitorWindow() = default;

void MonitorWindow::PlaceWindow(const MonitorInfoItem& monitor) {
    const QRect rect(monitor.lLeft, monitor.lTop, monitor.lWidth, monitor.lHeight);
    setScreen(ScreenAt(rect.topLeft()));
    setGeometry(rect);
}

std::pair<int, int> MonitorWindow::WindowSize() const {
    return {width(), height()};
}

void MonitorWindow::TakeProgramIcon() {
    const QIcon icon = QGuiApplication::windowIcon();
    setWindowIcon(icon.isNull() ? QIcon(mainviewer::ProgramIcon()) : icon);
}

void MonitorWindow::SetCaption(const std::string& caption) {
    setWindowTitle(QString::fromStdString(caption));
}

void MonitorWindow::PlacePane(int pane, const PanePlace& place) {
    const PixelRect& r = place.pixels;
    m_video.at(size_t(pane))->setGeometry(r.x, r.y, std::max(r.w, 0), std::max(r.h, 0));
}

void MonitorWindow::ShowPane(int pane, bool visible) {
    m_video.at(size_t(pane))->setVisible(visible);
}

void MonitorWindow::SetOsdPosition(int pane, int32_t position) {
    m_video.at(size_t(pane))->SetlOsdPosition(position);
}

void MonitorWindow::SetOsdBkTrans(int pane, bool transparent) {
    m_video.at(size_t(pane))->SetbOsdBkTrans(transparent);
}

void MonitorWindow::WireTileEvents(const MonitorTileEvents& events) {
    for (size_t i = 0; i < m_video.size(); ++i) {
        pellion::CPellionCtrl* tile = m_video[i];
        const auto index = int16_t(i);
        connect(tile, &pellion::CPellionCtrl::OnVideoLoss, this,
                [&events, index](int) { events.Video_OnVideoLoss(index); });
        connect(tile, &pellion::CPellionCtrl::OnVideoReturn, this,
                [&events, index](int) { events.Video_OnVideoReturn(index); });
        connect(tile, &pellion::CPellionCtrl::OnIMDetectStart, this,
                [&events, index](int, int, int) { events.Video_OnIMDetectStart(index); });
        connect(tile, &pellion::CPellionCtrl::OnIMDetect, this,
                [&events, index](int, int, int, int, int, int) { events.Video_OnIMDetect(index); });
    }
}

}  // namespace livegrid
