#include "display/AlphaBlendTool.h"

#include <QPainter>

namespace pellion {

bool CQvMemDC::CreateBitmap() {
    if (!m_bCreated) return false;
    const bool grow = m_nWidth < kMinSize || m_nHeight < kMinSize;
    m_nWidth = std::max(m_nWidth, kMinSize);
    m_nHeight = std::max(m_nHeight, kMinSize);
    if (!grow && !m_image.isNull()) return true;
    // Nothing draws into a surface of the smallest size (the fills paint
    // their colour straight): every one shares one picture, where each of
    // the 64 tiles' tools held its own.
    static const QImage kSmallest(kMinSize, kMinSize, QImage::Format_RGB888);
    QImage image = m_nWidth == kMinSize && m_nHeight == kMinSize
                       ? kSmallest
                       : QImage(m_nWidth, m_nHeight, QImage::Format_RGB888);
    if (image.isNull()) return false;
    m_image = std::move(image);
    return true;
}

CAlphaBlendTool::~CAlphaBlendTool() {
    // Waits for an operation in progress on another thread.
    std::lock_guard lock(m_lock);
}

bool CAlphaBlendTool::Init() {
    std::lock_guard lock(m_lock);
    m_swatchDC.Attach();
    return m_swatchDC.CreateBitmap();
}

bool CAlphaBlendTool::IsReady() const {
    std::lock_guard lock(m_lock);
    return m_swatchDC.HasBitmap();
}

void CAlphaBlendTool::AlphaFill(QPainter& painter, int x, int y, int cx, int cy, const QColor& cr) {
    std::lock_guard lock(m_lock);
    if (!m_swatchDC.HasBitmap() || cx <= 0 || cy <= 0) return;
    // The swatch is one colour, so stretching it over the rectangle is the
    // colour itself at the tool's opacity.
    const QPainter::CompositionMode mode = painter.compositionMode();
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    const Rect area{x, y, AddSat(x, cx), AddSat(y, cy)};
    painter.fillRect(area.ToQRect(), QColor(cr.red(), cr.green(), cr.blue(), kAlpha));
    painter.setCompositionMode(mode);
}

bool CAlphaBlendTool::FillFrameRect(QPainter& painter, const Rect& rc, const QColor& cr) {
    std::lock_guard lock(m_lock);
    AlphaFill(painter, rc.left, rc.top, rc.Width(), rc.Height(), cr);
    const QRect r = rc.ToQRect().normalized();
    if (r.isEmpty()) return true;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(m_penFrame);
    painter.setBrush(Qt::NoBrush);
    // A 1-pixel pen on (x, y, w - 1, h - 1) lies on the rectangle's own
    // outermost pixels.
    painter.drawRect(r.adjusted(0, 0, -1, -1));
    painter.restore();
    return true;
}

}  // namespace pellion
