// Translucent fills for the overlays: a colour at a fixed opacity over what
// is already drawn, optionally with a thin red frame.
//
// The tool has a small colour swatch once Init succeeds; until then fills
// are skipped (frames are still drawn). Every operation is serialised.
#pragma once

#include "display/Geometry.h"

#include <QColor>
#include <QImage>
#include <QPen>

#include <mutex>

class QPainter;

namespace pellion {

// An off-screen surface of at least 48 x 48 pixels.
class CQvMemDC {
public:
    static constexpr int kMinSize = 48;

    virtual ~CQvMemDC() = default;

    // Marks the surface as attached to a drawing context.
    void Attach() { m_bCreated = true; }
    bool IsCreated() const { return m_bCreated; }
    // Gives the surface its picture of at least 48 x 48; a second call on a
    // surface that already has one keeps it. False while not attached.
    bool CreateBitmap();
    bool HasBitmap() const { return !m_image.isNull(); }
    int Width() const { return m_nWidth; }
    int Height() const { return m_nHeight; }
    // The picture itself (for tests: it stays the same across calls).
    const QImage& Image() const { return m_image; }

private:
    QImage m_image;
    int m_nWidth = 0;
    int m_nHeight = 0;
    bool m_bCreated = false;
};

class CAlphaBlendTool {
public:
    // Opacity of every fill: 120 of 255.
    static constexpr int kAlpha = 120;

    virtual ~CAlphaBlendTool();

    // Makes the swatch. The painting context plays no part in Qt; kept so
    // that the tile calls it where it has one.
    bool Init();
    bool IsReady() const;

    // Tints (x, y, cx, cy) with cr: 120/255 of cr over 135/255 of what was
    // there. Nothing without a swatch or for an empty rectangle.
    void AlphaFill(QPainter& painter, int x, int y, int cx, int cy, const QColor& cr);
    // AlphaFill over rc, then a 1-pixel red frame on rc's outermost pixels.
    bool FillFrameRect(QPainter& painter, const Rect& rc, const QColor& cr);

private:
    mutable std::recursive_mutex m_lock;
    CQvMemDC m_swatchDC;
    const QPen m_penFrame{QColor(255, 0, 0), 1};  // FillFrameRect's frame
};

}  // namespace pellion
