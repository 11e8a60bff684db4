/*
 * Paints the playback window's pictures with QPainter instead of reading them from files.
 * ImageList1Picture maps a picture number to a small drawing function, and MakeImageList1 hands
 * that mapping to the image list. The other public functions draw skin pieces and bar parts at
 * sizes taken from the layout's design constants. The only shared state is four constant colours.
 * QPixmap needs a QGuiApplication, so one must exist before these functions are called.
 */
#include "client/playback/PlaybackPictures.h"

#include "client/playback/PlaybackLayout.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPolygonF>

namespace playback {

namespace {

const QColor kPbSteel(54, 70, 88);
const QColor kPbSteelDark(28, 36, 46);
const QColor kPbEdge(104, 124, 146);
const QColor kPbAccent(255, 128, 0);

// A new QPixmap has undefined content until it is filled, so pictures with see-through parts start
// from this one.
QPixmap PbBlank(int w, int h) {
    QPixmap p(w, h);
    p.fill(Qt::transparent);
    return p;
}

// A transport button's face, drawn for the button's action: 0 fast
// reverse, 1 stop, 2 play, 3 pause, 4 fast forward, 5 next.
QPixmap TransportFace(int button, bool hover) {
    QPixmap pm = PbBlank(15, 14);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // Highlighting changes only the brush, so swapping a button's two faces does not shift its
    // shape.
    p.setBrush(hover ? kPbAccent : QColor(40, 52, 66));
    switch (button) {
        case 0:
            p.drawPolygon(QPolygonF({QPointF(7, 1), QPointF(7, 13), QPointF(1, 7)}));
            p.drawPolygon(QPolygonF({QPointF(14, 1), QPointF(14, 13), QPointF(8, 7)}));
            break;
        case 1:
            p.drawRect(QRectF(2, 2, 11, 10));
            break;
        case 2:
            p.drawPolygon(QPolygonF({QPointF(2, 1), QPointF(2, 13), QPointF(13, 7)}));
            break;
        case 3:
            p.drawRect(QRectF(3, 1, 3, 12));
            p.drawRect(QRectF(9, 1, 3, 12));
            break;
        case 4:
            p.drawPolygon(QPolygonF({QPointF(1, 1), QPointF(1, 13), QPointF(7, 7)}));
            p.drawPolygon(QPolygonF({QPointF(8, 1), QPointF(8, 13), QPointF(14, 7)}));
            break;
        // Button 5, and also any number without a case of its own.
        default:
            p.drawPolygon(QPolygonF({QPointF(1, 1), QPointF(1, 13), QPointF(10, 7)}));
            p.drawRect(QRectF(11, 1, 3, 12));
            break;
    }
    return pm;
}

// A day of the month grid: 1 nothing over the cell's background, 2 to 6 the
// event level as a blue bar rising from the bottom (a fifth to the whole
// height), 7 to 12 the same inside the red frame of the chosen day.
QPixmap DayPicture(int n) {
    static constexpr int kBarHeights[] = {0, 4, 8, 12, 17, 19};
    // Pictures 7 to 12 repeat the levels of 1 to 6: n = 9 gives (9 - 1) % 6 = 2, a bar 8 high, and
    // gets the frame because it is above 6. The top level's bar fills its 19 rows; level 0 is 23
    // high.
    const int level = (n - 1) % 6;
    QPixmap pm = PbBlank(33, level == 0 ? 23 : 19);
    QPainter p(&pm);
    const int bar = kBarHeights[level];
    if (bar > 0) p.fillRect(0, pm.height() - bar, pm.width(), bar, QColor(0x5A, 0x70, 0xB9));
    if (n > 6) {
        p.setPen(QColor(0xFF, 0x00, 0x00));
        p.setBrush(Qt::NoBrush);
        // A one-pixel pen draws one pixel beyond the rectangle's width and height, so without the
        // -1 the right and bottom lines would fall outside the pixmap.
        p.drawRect(pm.rect().adjusted(0, 0, -1, -1));
    }
    return pm;
}

QPixmap PageArrow(bool forward, bool hover) {
    QPixmap pm = PbBlank(25, 25);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kPbSteelDark, 1));
    p.setBrush(hover ? kPbAccent : QColor(160, 170, 182));
    p.drawEllipse(QRectF(1, 1, 23, 23));
    p.setBrush(Qt::white);
    p.setPen(Qt::NoPen);
    if (forward)
        p.drawPolygon(QPolygonF({QPointF(9, 6), QPointF(9, 19), QPointF(18, 12.5)}));
    else
        p.drawPolygon(QPolygonF({QPointF(16, 6), QPointF(16, 19), QPointF(7, 12.5)}));
    return pm;
}

QPixmap SearchFace(bool searched) {
    QPixmap pm(249, 22);
    QPainter p(&pm);
    QLinearGradient g(0, 0, 0, 22);
    g.setColorAt(0, searched ? QColor(255, 214, 170) : QColor(236, 240, 244));
    g.setColorAt(1, searched ? QColor(240, 170, 110) : QColor(196, 204, 214));
    p.fillRect(pm.rect(), g);
    p.setPen(kPbSteel);
    p.drawRect(pm.rect().adjusted(0, 0, -1, -1));
    return pm;
}

// An event whose picture cannot be shown: a grey slot with a question mark.
QPixmap MissingPicture() {
    // One picture slot of the strip in pixels: 2085 / 15 = 139 and 1485 / 15 = 99.
    QPixmap pm(139, 99);
    pm.fill(QColor(200, 200, 200));
    QPainter p(&pm);
    p.setPen(QPen(QColor(150, 150, 150), 2));
    // The two-pixel pen straddles its path, so the path is set in to keep the whole line visible.
    p.drawRect(pm.rect().adjusted(1, 1, -2, -2));
    QFont font = p.font();
    font.setPixelSize(40);
    font.setBold(true);
    p.setFont(font);
    p.setPen(kPbSteel);
    p.drawText(pm.rect(), Qt::AlignCenter, QStringLiteral("?"));
    return pm;
}

// Has the same ground and border as MissingPicture; only the colour of the cross tells a busy slot
// from an empty one.
QPixmap EmptySlot(bool busy) {
    QPixmap pm(139, 99);
    pm.fill(QColor(200, 200, 200));
    QPainter p(&pm);
    p.setPen(QPen(QColor(150, 150, 150), 2));
    p.drawRect(pm.rect().adjusted(1, 1, -2, -2));
    p.setPen(QPen(busy ? kPbAccent : QColor(170, 170, 170), 2));
    p.drawLine(QPointF(40, 30), QPointF(99, 69));
    p.drawLine(QPointF(99, 30), QPointF(40, 69));
    return pm;
}

// The AVI icon: 36 at rest, 36 to 39 the frames of a recording (a red
// dot that grows and fades).
QPixmap AviFrame(int k) {
    QPixmap pm = PbBlank(16, 16);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(170, 170, 170), 1));
    p.setBrush(QColor(60, 60, 60));
    p.drawRoundedRect(QRectF(1, 3, 14, 10), 2, 2);
    p.setPen(Qt::NoPen);
    // For k from 0 to 3 the alpha is 255, 215, 175 and 135, and the radius 2, 2.75, 3.5 and 4.25.
    // From k = 7 the alpha would be negative, so a longer animation needs a smaller step.
    p.setBrush(QColor(230, 40, 40, 255 - 40 * k));
    const double r = 2 + k * 0.75;
    p.drawEllipse(QPointF(8, 8), r, r);
    return pm;
}

// A number outside 1 to 39 gives a null pixmap. For a transport face, n = 20 gives (20 - 15) / 2 =
// 2, play, and an odd remainder, so the highlighted face.
QPixmap ImageList1Picture(int n) {
    if (n >= 36 && n <= 39) return AviFrame(n - 36);
    if (n >= 1 && n <= 12) return DayPicture(n);
    // A channel cell shows its state by its colours alone.
    if (n == 13 || n == 14) return PbBlank(16, 16);
    // 15 + 2i the normal and 16 + 2i the highlighted face of button i; the
    // state picture after a press is the pressed button's highlighted face.
    if (n >= 15 && n <= 26) return TransportFace((n - 15) / 2, (n - 15) % 2 == 1);
    // The even numbers are the highlighted ones: 28 is back under the pointer, 29 is forward at
    // rest.
    if (n >= 27 && n <= 30) return PageArrow(n >= 29, n % 2 == 0);
    if (n == 31 || n == 32) return SearchFace(n == 31);
    if (n == 33 || n == 34) return EmptySlot(n == 33);
    if (n == 35) return MissingPicture();
    return {};
}

}  // namespace

mainviewer::ImageList MakeImageList1() {
    // 39 is the highest number ImageList1Picture draws; a picture added after it needs a branch
    // there and a higher count here.
    return mainviewer::ImageList(39, ImageList1Picture);
}

QPixmap BuiltInSkinPicture(int n) {
    // at() throws std::out_of_range for n outside 0 to 10; the cast turns a negative n into a huge
    // index, which throws too.
    const Size size = DesignSkinSizes().at(size_t(n));
    QPixmap pm(int(size.w), int(size.h));
    QPainter p(&pm);
    if (n == 4) {
        pm.fill(QColor(12, 14, 18));
        return pm;
    }
    QLinearGradient g(0, 0, 0, size.h);
    g.setColorAt(0, kPbSteel);
    g.setColorAt(1, kPbSteelDark);
    p.fillRect(pm.rect(), g);
    p.setPen(kPbEdge);
    p.drawRect(pm.rect().adjusted(0, 0, -1, -1));
    return pm;
}

QPixmap EventTabPicture() {
    // The braces matter: with parentheses this line would declare a function taking two ints.
    QPixmap pm{int(kEventTabW), int(kEventTabH)};
    QPainter p(&pm);
    QLinearGradient g(0, 0, 0, kEventTabH);
    g.setColorAt(0, QColor(84, 100, 118));
    g.setColorAt(1, kPbSteelDark);
    p.fillRect(pm.rect(), g);
    p.fillRect(QRectF(0, 0, kEventTabW, 2), kPbAccent);
    return pm;
}

QPixmap IndicatorPicture() {
    QPixmap pm = PbBlank(int(kIndicatorW), int(kIndicatorH));
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(kPbAccent);
    // The points are written for 14 x 29 and do not follow the constants. The stem below is
    // centred on x = 7, the offset SkinScale subtracts to put the indicator's middle on the time
    // bar's left end.
    p.drawPolygon(QPolygonF({QPointF(0, 0), QPointF(14, 0), QPointF(7, 9)}));
    p.fillRect(QRectF(6, 9, 2, 20), kPbAccent);
    return pm;
}

QPixmap PlayControlBackground() {
    // The width constant is already in pixels, but the height is in twips: 1305 / 15 = 87.
    QPixmap pm{int(kPanelWidth), int(kPlayControlBGHeight / kTwipsPerPixel)};
    QPainter p(&pm);
    QLinearGradient g(0, 0, 0, pm.height());
    g.setColorAt(0, QColor(236, 240, 244));
    g.setColorAt(1, QColor(200, 208, 218));
    p.fillRect(pm.rect(), g);
    return pm;
}

}  // namespace playback
