#include "client/monitor/MonitorPictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPolygonF>
#include <QRadialGradient>

namespace eventmonitor {

namespace {

const QColor kSteel(54, 70, 88);
const QColor kSteelDark(28, 36, 46);
const QColor kEdgeLight(104, 124, 146);
const QColor kAccent(255, 128, 0);

QPixmap Blank(int w, int h) {
    QPixmap p(w, h);
    p.fill(Qt::transparent);
    return p;
}

QPixmap DeviceIconPhase(int n) {
    QPixmap pm = Blank(32, 32);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // A camera mark in a ring that pulses: the ring grows and fades.
    const double ring = 9 + 3 * n;
    QColor glow(255, 40, 40, 255 - 50 * n);
    p.setPen(QPen(glow, 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(16, 16), ring / 2 + 4, ring / 2 + 4);
    p.setPen(QPen(kSteelDark, 1));
    p.setBrush(n % 2 ? QColor(255, 60, 60) : QColor(255, 200, 60));
    p.drawRoundedRect(QRectF(9, 12, 11, 8), 2, 2);
    p.drawPolygon(QPolygonF({QPointF(20, 14), QPointF(24, 12), QPointF(24, 20), QPointF(20, 18)}));
    return pm;
}

QPixmap SearchArrow(int n) {
    QPixmap pm = Blank(15, 12);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 0, 0));
    if (n == 1)
        p.drawPolygon(QPolygonF({QPointF(1, 10), QPointF(14, 10), QPointF(7.5, 2)}));
    else
        p.drawPolygon(QPolygonF({QPointF(1, 2), QPointF(14, 2), QPointF(7.5, 10)}));
    return pm;
}

}  // namespace

QPixmap BuiltInSkinPicture(int piece) {
    const bool top = piece <= 2;
    const bool corner = piece == 0 || piece == 2 || piece == 6 || piece == 8;
    const int w = corner || piece == 3 || piece == 5 ? 18 : 64;
    const int h = top ? 38 : (piece >= 6 ? 18 : 64);
    QPixmap pm(w, h);
    if (piece == 4) {
        pm.fill(QColor(12, 14, 18));
        return pm;
    }
    QPainter p(&pm);
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0, top ? kSteel : kSteelDark);
    g.setColorAt(1, kSteelDark);
    p.fillRect(pm.rect(), g);
    p.setPen(kEdgeLight);
    if (top) p.drawLine(0, 0, w, 0);
    if (top) p.fillRect(QRect(0, h - 3, w, 2), kAccent);
    if (piece % 3 == 0) p.drawLine(0, 0, 0, h);
    return pm;
}

QPixmap ReturnButtonPicture(bool hover) {
    QPixmap pm = Blank(48, 22);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, 22);
    g.setColorAt(0, hover ? QColor(255, 190, 120) : QColor(236, 240, 244));
    g.setColorAt(1, hover ? kAccent : QColor(176, 188, 200));
    p.setPen(QPen(hover ? QColor(160, 70, 0) : kSteelDark, 1));
    p.setBrush(g);
    p.drawRoundedRect(QRectF(0.5, 0.5, 47, 21), 4, 4);
    // A bent arrow back to the left.
    p.setPen(QPen(kSteelDark, 2));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF({QPointF(34, 6), QPointF(34, 14), QPointF(16, 14)}));
    p.setBrush(kSteelDark);
    p.drawPolygon(QPolygonF({QPointF(12, 14), QPointF(18, 9), QPointF(18, 19)}));
    return pm;
}

mainviewer::ImageList MakeDeviceIconList() {
    return mainviewer::ImageList(4, DeviceIconPhase);
}

mainviewer::ImageList MakeSearchPictureList() {
    return mainviewer::ImageList(2, SearchArrow);
}

QPixmap DefaultMapPicture() {
    QPixmap pm(352, 240);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    pm.fill(Qt::black);
    p.setPen(QPen(QColor(40, 56, 72), 1));
    for (int x = 0; x < 352; x += 22) p.drawLine(x, 0, x, 240);
    for (int y = 0; y < 240; y += 22) p.drawLine(0, y, 352, y);
    return pm;
}

}  // namespace eventmonitor
