#include "player/windows/PlayerVideoArea.h"

#include <QPainter>
#include <cstring>

PlayerVideoArea::PlayerVideoArea(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(160, 120);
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
    QMetaObject::invokeMethod(this, qOverload<>(&QWidget::update), Qt::QueuedConnection);
}

void PlayerVideoArea::PictureSizeChanged(int width, int height) {
    emit PictureSizeReported(width, height);
}

QImage PlayerVideoArea::Surface() const {
    std::lock_guard lock(m_surfaceLock);
    return m_surface.copy();
}

int64_t PlayerVideoArea::SurfaceFrame() const {
    std::lock_guard lock(m_surfaceLock);
    return m_surfaceFrame;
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
    QSize size;
    {
        std::lock_guard lock(m_surfaceLock);
        size = m_surface.size();
    }
    if (size.isEmpty()) return {};
    size.scale(this->size(), Qt::KeepAspectRatio);
    return QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
}

void PlayerVideoArea::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    const QRect target = PictureRect();
    std::lock_guard lock(m_surfaceLock);
    if (!m_surface.isNull() && !target.isEmpty()) p.drawImage(target, m_surface);
}
