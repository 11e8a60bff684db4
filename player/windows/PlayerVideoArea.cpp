#include "player/windows/PlayerVideoArea.h"

#include <QPainter>
#include <cstring>

#include "player/windows/ZoomViewport.h"

namespace {

QRect ToQRect(const ZoomRect& r) {
    return QRect(r.left, r.top, r.Width(), r.Height());
}

}  // namespace

PlayerVideoArea::PlayerVideoArea(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(0, 0);
}

void PlayerVideoArea::ComposePicture(const PlayerPicture& picture) {
    std::lock_guard lock(m_surfaceLock);
    if (m_surface.width() != picture.width || m_surface.height() != picture.height)
        m_surface = QImage(picture.width, picture.height, QImage::Format_BGR888);
    const int row = picture.width * 3;
    for (int y = 0; y < picture.height; ++y)
        std::memcpy(m_surface.scanLine(y), picture.bgr + static_cast<std::ptrdiff_t>(y) * row,
                    static_cast<std::size_t>(row));
    m_surfaceFrame = picture.frame;
    if (m_osdOn) ComposeOsd(m_surface, m_osd, m_osdZone, picture.seconds);
    ++m_composed;
}

void PlayerVideoArea::SetOsd(bool on, const OsdSettings& osd, OsdZone zone) {
    std::lock_guard lock(m_surfaceLock);
    m_osdOn = on;
    m_osd = osd;
    m_osdZone = zone;
}

void PlayerVideoArea::PaintPicture() {
    QMetaObject::invokeMethod(
        this,
        [this] {
            update();
            emit PicturePainted();
        },
        Qt::QueuedConnection);
}

void PlayerVideoArea::PictureSizeChanged(int width, int height) {
    emit PictureSizeReported(width, height);
}

void PlayerVideoArea::SetZoom(PlayerZoom* zoom, const PlayerState* state) {
    m_zoom = zoom;
    m_state = state;
}

void PlayerVideoArea::SetPaintedElsewhere(bool elsewhere) {
    m_elsewhere = elsewhere;
    update();
}

QImage PlayerVideoArea::Surface() const {
    std::lock_guard lock(m_surfaceLock);
    return m_surface.copy();
}

int64_t PlayerVideoArea::SurfaceFrame() const {
    std::lock_guard lock(m_surfaceLock);
    return m_surfaceFrame;
}

QSize PlayerVideoArea::SurfaceSize() const {
    std::lock_guard lock(m_surfaceLock);
    return m_surface.size();
}

void PlayerVideoArea::Clear() {
    {
        std::lock_guard lock(m_surfaceLock);
        m_surface = QImage();
        m_surfaceFrame = -1;
    }
    update();
}

QRect PlayerVideoArea::PictureRect() const {
    const QSize size = SurfaceSize();
    return ToQRect(LetterboxRect(width(), height(), size.width(), size.height()));
}

void PlayerVideoArea::PaintVideo(QPainter& p, const QRect& area) const {
    p.fillRect(area, Qt::black);
    const bool stopped = m_state && m_state->transport.load() == TransportState::Stopped &&
                         m_state->sourceKind.load() != SourceKind::EventImage;
    std::lock_guard lock(m_surfaceLock);
    if (stopped || m_surface.isNull()) return;
    const QRect target =
        ToQRect(LetterboxRect(area.width(), area.height(), m_surface.width(), m_surface.height()))
            .translated(area.topLeft());
    if (target.isEmpty()) return;
    // The surface is scaled straight onto the widget: no copy per frame.
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (m_zoom && m_zoom->zoomed) {
        p.drawImage(target, m_surface, ToQRect(m_zoom->view.Viewport()));
        DrawZoomView(p, target);
        return;
    }
    p.drawImage(target, m_surface);
    if (m_zoom && m_zoom->selecting) {
        // The rectangle being dragged, in source pixels.
        const ZoomRect& s = m_zoom->view.Selection();
        const double kx = static_cast<double>(target.width()) / m_surface.width();
        const double ky = static_cast<double>(target.height()) / m_surface.height();
        const QRect sel(target.left() + static_cast<int>(s.left * kx),
                        target.top() + static_cast<int>(s.top * ky), static_cast<int>(s.Width() * kx),
                        static_cast<int>(s.Height() * ky));
        p.setPen(QPen(Qt::white, 1));
        p.setBrush(QColor(255, 255, 255, 100));
        p.drawRect(sel);
    }
}

void PlayerVideoArea::DrawZoomView(QPainter& p, const QRect& target) const {
    // The whole picture in the overview box, framed in red, and the part
    // shown marked inside it.
    const ZoomRect box = m_zoom->OverviewBox(target.width(), target.height());
    const QRect boxRect = ToQRect(box).translated(target.topLeft());
    p.drawImage(boxRect, m_surface);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::red, 4));
    p.drawRect(boxRect);
    p.setPen(QPen(Qt::red, 2));
    p.drawRect(ToQRect(m_zoom->ViewportInBox()).translated(target.topLeft()));
}

void PlayerVideoArea::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (m_elsewhere) {
        p.fillRect(rect(), Qt::black);
        return;
    }
    PaintVideo(p, rect());
}
