#include "client/viewer/SkinPaint.h"

#include <QPainter>
#include <QPixmap>

#include <algorithm>

namespace mainviewer {

namespace {

// A band's pixels once scaled: 64 kB at four bytes a pixel, so a paint
// takes and gives back a few small blocks rather than one of the piece's
// whole size.
constexpr int kBandPixels = 16 * 1024;

// Part `r` of the picture in the format its pixmap holds.
QImage Part(const SkinSource& s, const QRect& r) {
    return s.image.copy(r).convertToFormat(s.format);
}

QImage Smooth(const QImage& image, int w, int h) {
    return image.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

}  // namespace

SkinSource MakeSkinSource(QImage image) {
    SkinSource s;
    if (image.isNull()) return s;
    // A pixmap's format follows the picture's colours (with or without
    // transparent ones) and the screen's; a palette's picture decides it by
    // its palette, so one row of it tells.
    const QImage probe =
        image.format() == QImage::Format_Indexed8 ? image.copy(0, 0, image.width(), 1) : image;
    s.format = QPixmap::fromImage(probe).toImage().format();
    s.image = std::move(image);
    return s;
}

void PaintSkinPiece(QPainter& painter, const SkinSource& s, QSize size, bool stretch, const QRect& dirty,
                    qreal ratio) {
    if (s.image.isNull() || size.isEmpty()) return;
    const QSize own = s.image.size();
    if (!stretch || own == size) {
        const QRect part = dirty & QRect(QPoint(0, 0), own.boundedTo(size));
        if (part.isEmpty()) return;
        for (int y = part.top(); y <= part.bottom();) {
            const int rows = std::min(part.bottom() + 1 - y, std::max(1, kBandPixels / part.width()));
            painter.drawImage(QPoint(part.left(), y), Part(s, QRect(part.left(), y, part.width(), rows)));
            y += rows;
        }
        return;
    }
    const QRect part = dirty & QRect(QPoint(0, 0), size);
    if (part.isEmpty()) return;
    if (ratio == 1 && own.height() == size.height()) {
        const int band = std::max(1, kBandPixels / size.width());
        for (int y = part.top(); y <= part.bottom();) {
            const int rows = std::min(part.bottom() + 1 - y, band);
            const QImage scaled = Smooth(Part(s, QRect(0, y, own.width(), rows)), size.width(), rows);
            painter.drawImage(QPoint(part.left(), y), scaled, QRect(part.left(), 0, part.width(), rows));
            y += rows;
        }
        return;
    }
    if (ratio == 1 && own.width() == size.width()) {
        const int band = std::max(1, kBandPixels / size.height());
        for (int x = part.left(); x <= part.right();) {
            const int columns = std::min(part.right() + 1 - x, band);
            const QImage scaled = Smooth(Part(s, QRect(x, 0, columns, own.height())), columns, size.height());
            painter.drawImage(QPoint(x, part.top()), scaled, QRect(0, part.top(), columns, part.height()));
            x += columns;
        }
        return;
    }
    const QSize device = size * ratio;
    QImage scaled = Smooth(Part(s, s.image.rect()), device.width(), device.height());
    scaled.setDevicePixelRatio(ratio);
    painter.drawImage(QPoint(0, 0), scaled);
}

}  // namespace mainviewer
