/*
 * Paints the small icon pictures with QPainter from a handful of shape functions and hands them
 * out by number. ImageList2 checks the number, looks in QPixmapCache and on a miss has Draw pick a
 * shape and a colour, so one shape serves several states of an icon. The shapes work in the pixel
 * coordinates of the 16 x 16 square and, apart from Arrow, set pen and brush themselves and leave
 * them changed for whatever is drawn next. TileDragPicture stands apart and paints its picture
 * anew at each call.
 */
#include "client/grid/ImageList2.h"

#include "client/grid/LiveGridSeams.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>

#include <cmath>

namespace livegrid {

namespace {

// QColor is a plain value, so unlike a pixmap it may be built before the application object
// exists.
const QColor kDark(70, 70, 70);
const QColor kGrey(170, 170, 170);
const QColor kWhite(245, 245, 245);
const QColor kRed(230, 30, 30);
const QColor kGreen(40, 200, 60);

void Headphones(QPainter& p, const QColor& c, bool mic) {
    p.setPen(QPen(c, 2));
    p.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock, so 0
    // with a span of 180 * 16 is the upper half: the band.
    p.drawArc(QRectF(3, 2, 10, 11), 0, 180 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawRoundedRect(QRectF(2, 8, 3.5, 6), 1, 1);
    p.drawRoundedRect(QRectF(10.5, 8, 3.5, 6), 1, 1);
    if (mic) {
        p.setPen(QPen(c, 1.5));
        p.setBrush(Qt::NoBrush);
        // Starts at nine o'clock and runs a quarter turn to the bottom at (8.5, 15), so the arm
        // leaves the left ear cup and ends in the microphone dot.
        p.drawArc(QRectF(4, 9, 9, 6), 180 * 16, 90 * 16);
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawEllipse(QPointF(8.5, 14.5), 1.5, 1.2);
    }
}

void Figure(QPainter& p, const QColor& c, double cx) {
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(QPointF(cx, 3.5), 2.2, 2.2);
    p.setPen(QPen(c, 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(cx, 6.5), QPointF(cx, 10.5));
    p.drawLine(QPointF(cx - 3, 8), QPointF(cx + 3, 8));
    p.drawLine(QPointF(cx, 10.5), QPointF(cx - 2.5, 14.5));
    p.drawLine(QPointF(cx, 10.5), QPointF(cx + 2.5, 14.5));
}

// Two right angles overlap so that their sides enclose the square from 4 to 12, and the ends stick
// out past its corners.
void CropFrame(QPainter& p, const QColor& c) {
    p.setPen(QPen(c, 2));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(QPolygonF({QPointF(4, 1), QPointF(4, 12), QPointF(15, 12)}));
    p.drawPolyline(QPolygonF({QPointF(1, 4), QPointF(12, 4), QPointF(12, 15)}));
}

// Draws with the pen and brush the caller has set. dir must have length 1, as it scales the head:
// tip (8, 0.5) with dir (0, -1) gives a base from (5.5, 3.5) to (10.5, 3.5), 3 long and 5 wide.
void Arrow(QPainter& p, QPointF tip, QPointF dir) {
    const QPointF side(-dir.y(), dir.x());
    p.drawPolygon(QPolygonF({tip, tip - dir * 3 + side * 2.5, tip - dir * 3 - side * 2.5}));
}

void FourWay(QPainter& p, const QColor& c) {
    p.setPen(QPen(c, 1.5));
    p.drawLine(QPointF(8, 3), QPointF(8, 13));
    p.drawLine(QPointF(3, 8), QPointF(13, 8));
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    Arrow(p, {8, 0.5}, {0, -1});
    Arrow(p, {8, 15.5}, {0, 1});
    Arrow(p, {0.5, 8}, {-1, 0});
    Arrow(p, {15.5, 8}, {1, 0});
}

void Cross(QPainter& p, const QColor& c) {
    p.setPen(QPen(c, 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(3, 3), QPointF(13, 13));
    p.drawLine(QPointF(13, 3), QPointF(3, 13));
}

void Bar(QPainter& p, const QColor& c) {
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawRect(QRectF(2, 6, 12, 4));
}

void Sun(QPainter& p, const QColor& c) {
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(QPointF(8, 8), 3.5, 3.5);
    p.setPen(QPen(c, 1.5, Qt::SolidLine, Qt::RoundCap));
    for (int k = 0; k < 8; ++k) {
        // Eight rays, 45 degrees apart, run from radius 5 to 7, which leaves a gap around the disc
        // of radius 3.5; ray 0 goes from (13, 8) to (15, 8).
        const double a = k * M_PI / 4;
        p.drawLine(QPointF(8 + 5 * std::cos(a), 8 + 5 * std::sin(a)),
                   QPointF(8 + 7 * std::cos(a), 8 + 7 * std::sin(a)));
    }
}

void FigureBetweenArrows(QPainter& p, const QColor& c) {
    Figure(p, c, 8);
    // Figure leaves its 2 pixel round pen set, which would outline the arrow heads and make them
    // thicker.
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    Arrow(p, {0.5, 8}, {-1, 0});
    Arrow(p, {15.5, 8}, {1, 0});
}

void FilmStrip(QPainter& p, const QColor& c) {
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    QPainterPath strip;
    strip.addRect(QRectF(1, 3, 14, 10));
    for (int k = 0; k < 4; ++k) {
        strip.addRect(QRectF(2 + k * 3.5, 4, 2, 1.5));
        strip.addRect(QRectF(2 + k * 3.5, 10.5, 2, 1.5));
    }
    strip.addRect(QRectF(3, 6.5, 10, 3));
    // Under the odd-even rule a point inside both the strip and an inner rectangle counts as
    // outside, which punches the holes and the picture window out. The inner rectangles must not
    // overlap one another, or the shared part would be filled again.
    strip.setFillRule(Qt::OddEvenFill);
    p.drawPath(strip);
}

void FishEyeView(QPainter& p, const QColor& c, int view) {
    p.setPen(QPen(c, 1.5));
    p.setBrush(Qt::NoBrush);
    switch (view) {
        case 0:  // original
            p.drawEllipse(QPointF(8, 8), 6.5, 6.5);
            break;
        case 1:  // panorama
            p.drawRect(QRectF(1, 5, 14, 6));
            break;
        case 2:  // quad
            p.drawRect(QRectF(1.5, 1.5, 13, 13));
            p.drawLine(QPointF(8, 1.5), QPointF(8, 14.5));
            p.drawLine(QPointF(1.5, 8), QPointF(14.5, 8));
            break;
        case 3:  // quad with the source
            p.drawRect(QRectF(1.5, 1.5, 13, 13));
            p.drawLine(QPointF(8, 1.5), QPointF(8, 14.5));
            p.drawLine(QPointF(1.5, 8), QPointF(14.5, 8));
            p.drawEllipse(QPointF(4.75, 4.75), 2.2, 2.2);
            break;
        case 4:  // double
            p.drawRect(QRectF(1.5, 2, 13, 5));
            p.drawRect(QRectF(1.5, 9, 13, 5));
            break;
        default:  // triple
            p.drawRect(QRectF(1.5, 1.5, 13, 6));
            p.drawRect(QRectF(1.5, 9, 6, 5.5));
            p.drawRect(QRectF(8.5, 9, 6, 5.5));
            break;
    }
}

QPixmap Draw(int index) {
    QPixmap pixmap(kImageListSide, kImageListSide);
    // A new pixmap has undefined content, so it is cleared before anything is painted.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    switch (index) {
        case 1: {
            // The gradient's centre lies up and left of the ball's own centre (8, 8), which puts
            // the highlight there.
            QRadialGradient ball(QPointF(6, 6), 7);
            ball.setColorAt(0, QColor(180, 255, 180));
            ball.setColorAt(1, QColor(0, 150, 30));
            p.setPen(Qt::NoPen);
            p.setBrush(ball);
            p.drawEllipse(QPointF(8, 8), 6.5, 6.5);
            break;
        }
        case 2:
            Headphones(p, kDark, false);
            break;
        case 3:
            Headphones(p, kWhite, false);
            break;
        case 4:
            Headphones(p, kRed, false);
            break;
        case 5:
            Figure(p, kDark, 8);
            break;
        case 6:
            Figure(p, kGrey, 8);
            break;
        case 7:
            Figure(p, kRed, 8);
            break;
        case 8:
            CropFrame(p, kGrey);
            break;
        case 9:
            CropFrame(p, kRed);
            break;
        case 10:
            FourWay(p, kDark);
            break;
        case 11:
            FourWay(p, kGrey);
            break;
        case 12:
            FourWay(p, kRed);
            break;
        case 13:
            Cross(p, kGrey);
            break;
        case 14:
            Cross(p, kRed);
            break;
        case 15:
            Bar(p, kGrey);
            break;
        case 16:
            Bar(p, kRed);
            break;
        case 17:
            Headphones(p, kRed, true);
            break;
        case 18:
            FourWay(p, kGreen);
            break;
        case 19:
            Sun(p, kGrey);
            break;
        case 20:
            Sun(p, kGreen);
            break;
        case 21:
            FigureBetweenArrows(p, kGrey);
            break;
        case 22:
            FigureBetweenArrows(p, kRed);
            break;
        case 23:
            FilmStrip(p, kGrey);
            break;
        case 24:
            FilmStrip(p, kRed);
            break;
        default:
            // Both colours share the six views: 25 and 31 give view 0, 30 and 36 give view 5,
            // which FishEyeView draws in its default case.
            FishEyeView(p, index <= 30 ? kGrey : kGreen, (index - 25) % 6);
            break;
    }
    return pixmap;
}

}  // namespace

QPixmap ImageList2(int index) {
    // This has to come before Draw, whose default case would paint a fisheye view for 0 or 37 as
    // well.
    if (index < 1 || index > kImageList2Count) return {};
    // Kept in the application's picture cache, which goes with the
    // application (a static picture would outlive it).
    const QString key = QStringLiteral("livegrid-ImageList2-%1").arg(index);
    QPixmap picture;
    // The cache may drop pictures when it is full, so a miss can come at any time and simply draws
    // the picture again.
    if (!QPixmapCache::find(key, &picture)) {
        picture = Draw(index);
        QPixmapCache::insert(key, picture);
    }
    return picture;
}

QPixmap TileDragPicture() {
    QPixmap pixmap(32, 24);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(QPen(kGrey, 1.5));
    // Alpha 160 of 255 lets what lies under the dragged picture show through.
    p.setBrush(QColor(0, 0, 0, 160));
    p.drawRect(QRectF(1, 1, 30, 22));
    p.setPen(Qt::NoPen);
    p.setBrush(kGreen);
    // Painted after the frame, so the green strip covers the frame's upper edge like a title bar.
    p.drawRect(QRectF(1, 1, 30, 4));
    return pixmap;
}

}  // namespace livegrid
