#include "common/ui/EMapListPictures.h"

#include <QPainter>
#include <QPolygonF>

namespace emap {

namespace {

const QColor kListSteelDark(28, 36, 46);

QPixmap EMapListIcon(int n) {
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    if (n < 1 || n > 8) return pm;
    if (n == 4 || n == 7) {
        // The picture it refuses, under a red prohibition sign.
        pm = EMapListIcon(n == 4 ? 3 : 5);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(220, 30, 30), 3));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(3, 3, 26, 26));
        p.drawLine(QPointF(7.5, 7.5), QPointF(24.5, 24.5));
        return pm;
    }
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kListSteelDark, 1.5));
    switch (n) {
        case 1:  // the main map: a folded map
        case 2:  // a group: two stacked maps
            if (n == 2) {
                p.setBrush(QColor(120, 170, 230));
                p.drawRect(QRectF(9, 4, 20, 16));
            }
            p.setBrush(QColor(90, 190, 120));
            p.drawRect(QRectF(4, 10, 20, 16));
            p.drawLine(QPointF(11, 10), QPointF(11, 26));
            p.drawLine(QPointF(17, 10), QPointF(17, 26));
            break;
        case 3:  // a recorder: a box with its lamps
        case 8:  // a recorder's sub-map: the box over a map
            if (n == 8) {
                p.setBrush(QColor(90, 190, 120));
                p.drawRect(QRectF(2, 14, 24, 14));
            }
            p.setBrush(QColor(70, 90, 120));
            p.drawRoundedRect(QRectF(6, 8, 22, 12), 2, 2);
            p.setBrush(QColor(80, 230, 80));
            p.drawEllipse(QPointF(11, 14), 1.8, 1.8);
            p.drawEllipse(QPointF(16, 14), 1.8, 1.8);
            break;
        case 5:  // a camera
            p.setBrush(QColor(230, 230, 240));
            p.drawRoundedRect(QRectF(5, 10, 16, 11), 2, 2);
            p.drawPolygon(QPolygonF({QPointF(21, 13), QPointF(28, 9), QPointF(28, 22), QPointF(21, 18)}));
            break;
        default:  // the drag picture: a hand's arrow cross
            p.setPen(QPen(QColor(255, 128, 0), 3));
            p.drawLine(QPointF(16, 4), QPointF(16, 28));
            p.drawLine(QPointF(4, 16), QPointF(28, 16));
            break;
    }
    return pm;
}

}  // namespace

QPixmap EMapListPicture(int n) {
    return EMapListIcon(n);
}

}  // namespace emap
