/*
 * Draws the e-map window's pictures with QPainter, so they need no image files. Three functions
 * hand a drawing function and a count of eight to an image list, which supplies the pictures by
 * number. The close button is drawn directly, and the skin pieces are taken from the event
 * monitor's and brought to this window's sizes.
 */
#include "client/emap/EMapPictures.h"

#include "client/monitor/MonitorPictures.h"
#include "common/emap/EMapGeometry.h"
#include "common/ui/EMapListPictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <cmath>

namespace emap {

namespace {

const QColor kPicSteel(54, 70, 88);
const QColor kPicSteelDark(28, 36, 46);
const QColor kPicPaper(250, 246, 232);

// The fill is needed: a new QPixmap holds undefined pixels, which would show around the drawn
// shape.
QPixmap PicBlank(int w, int h) {
    QPixmap p(w, h);
    p.fill(Qt::transparent);
    return p;
}

// The box with a pointer from the side facing its icon.
QPixmap InfoBox(int place) {
    constexpr int kW = 250;
    constexpr int kH = 114;
    QPixmap pm = PicBlank(kW, kH);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The body leaves room on the side where the pointer comes out. At place 1 it spans x = 22 to
    // 246 of 250, at place 3 x = 4 to 228, and at place 2 it ends at y = 100 of 114.
    const QRectF body(place == 1 || place == 4 || place == 6 ? 22 : 4, place == 7 ? 14 : 4, kW - 26,
                      kH - (place == 2 || place == 7 ? 18 : 8));
    QPainterPath path;
    path.addRoundedRect(body, 8, 8);
    // Where the icon lies, seen from the box.
    QPointF tip;
    switch (place) {
        case 2:
            tip = {kW / 2.0, double(kH)};
            break;
        case 3:
            tip = {double(kW), kH - 14.0};
            break;
        case 5:
            tip = {double(kW), kH / 2.0};
            break;
        case 7:
            tip = {kW / 2.0, 0};
            break;
        case 8:
            tip = {double(kW), 20};
            break;
        case 4:
            tip = {0, kH / 2.0};
            break;
        case 6:
            tip = {0, 20};
            break;
        // Place 1, and a number outside 1 to 8: the icon lies at the lower left.
        default:
            tip = {0, kH - 14.0};
            break;
    }
    const QPointF centre = body.center();
    const QPointF way = tip - centre;
    const double len = std::hypot(way.x(), way.y());
    // A vector of length 10 at right angles to the line from centre to tip, which makes the
    // pointer 20 wide at its base. The length can't be 0, as the tips lie on the picture's edge
    // and the centre inside.
    const QPointF across(-way.y() / len * 10, way.x() / len * 10);
    QPainterPath pointer;
    pointer.addPolygon(QPolygonF({centre + across, tip, centre - across}));
    // United into one outline, so that the border runs around the pointer and not across the body.
    path = path.united(pointer);
    p.setPen(QPen(QColor(200, 200, 200), 2));
    p.setBrush(QColor(20, 28, 40, 225));
    p.drawPath(path);
    return pm;
}

QPixmap FlashFrame(int n) {
    QPixmap pm = PicBlank(48, 48);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The ring fades from opacity 255 at n = 1 to 80 at n = 8, while its width changes between 2,
    // 3 and 4.
    p.setPen(QPen(QColor(255, 30, 30, 255 - 25 * (n - 1)), 2 + (n % 3)));
    p.setBrush(Qt::NoBrush);
    // Runs 2, 3, 4, 5 and starts again at n = 5, so the ring shrinks twice in eight frames.
    const double inset = 2 + (n - 1) % 4;
    p.drawEllipse(QRectF(inset, inset, 48 - 2 * inset, 48 - 2 * inset));
    return pm;
}

}  // namespace

mainviewer::ImageList MakeImageListEMap() {
    return mainviewer::ImageList(8, EMapListPicture);
}

mainviewer::ImageList MakeImageListInfo() {
    return mainviewer::ImageList(8, InfoBox);
}

mainviewer::ImageList MakeImageListFlash() {
    return mainviewer::ImageList(8, FlashFrame);
}

QPixmap CloseButtonPicture(bool hover) {
    QPixmap pm = PicBlank(27, 27);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kPicSteelDark, 1));
    p.setBrush(hover ? QColor(220, 60, 50) : kPicSteel);
    p.drawRoundedRect(QRectF(1, 1, 25, 25), 4, 4);
    p.setPen(QPen(kPicPaper, 2.5));
    p.drawLine(QPointF(8, 8), QPointF(19, 19));
    p.drawLine(QPointF(19, 8), QPointF(8, 19));
    return pm;
}

QPixmap BuiltInSkinPicture(int piece) {
    const TwSize design = DesignPieceSize(piece);
    const QPixmap base = eventmonitor::BuiltInSkinPicture(piece);
    // A stretched piece keeps its drawn size, because the label showing it scales it to the space
    // it gets.
    if (IsStretchedPiece(piece)) return base;
    return base.scaled(int(std::lround(design.width / kTwipsPerPixel)),
                       int(std::lround(design.height / kTwipsPerPixel)), Qt::IgnoreAspectRatio,
                       Qt::SmoothTransformation);
}

}  // namespace emap
