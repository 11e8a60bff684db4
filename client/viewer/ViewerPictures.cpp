/*
 * Paints small pictures with QPainter into pixmaps, either singly or as numbered lists. ImageList
 * calls a drawing function once for each number while it is built and keeps the results, so a
 * later lookup paints nothing. Button pictures start from a shared face, plain or lit, and a
 * second painter then adds the mark. The menu, skin, logo and icon pictures are painted anew on
 * each call. QPixmap needs a QGuiApplication, so one must exist before any of this runs.
 */
#include "client/viewer/ViewerPictures.h"

#include "client/grid/SplitLayout.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <array>

namespace mainviewer {

namespace {

const QColor kOrange(255, 128, 0);
const QColor kSteel(54, 70, 88);
const QColor kSteelDark(28, 36, 46);

// A new QPixmap has undefined contents, so the fill must come before any painting. It also leaves
// a clear ground for rounded corners and smooth edges to blend into.
QPixmap Blank(int w, int h) {
    QPixmap p(w, h);
    p.fill(Qt::transparent);
    return p;
}

// A rounded button face, lit under the pointer.
void Face(QPainter& p, const QRectF& r, bool hover) {
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, hover ? QColor(255, 190, 120) : QColor(236, 240, 244));
    g.setColorAt(1, hover ? kOrange : QColor(176, 188, 200));
    p.setPen(QPen(hover ? QColor(160, 70, 0) : kSteelDark, 1));
    p.setBrush(g);
    // The half-pixel inset centres the outline on pixel centres: a 40 wide face is outlined from
    // 0.5 to 39.5, so the stroke covers 0 to 40 and is not cut at the edge.
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
}

// A button's face on a transparent picture of its size.
QPixmap ButtonFace(int w, int h, bool hover) {
    QPixmap pm = Blank(w, h);
    // This painter ends with the function, so a caller can open its own on the returned picture; a
    // pixmap takes one painter at a time. Render hints belong to the painter and have to be set
    // again there.
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    Face(p, QRectF(0, 0, w, h), hover);
    return pm;
}

// A split button: the panes of its layout.
QPixmap SplitPicture(int button, bool hover) {
    QPixmap pm = ButtonFace(40, 40, hover);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const auto layouts = livegrid::SplitLayouts();
    if (button < 0 || button >= int(layouts.size())) return pm;
    const livegrid::SplitRow& row = layouts[size_t(button)];
    p.setPen(QPen(QColor(230, 236, 242), 1));
    p.setBrush(hover ? QColor(90, 40, 0) : kSteelDark);
    for (int k = 0; k < int(row.panes.size()); ++k) {
        // The panes are worked out for a 30 by 30 area and moved by 5, which centres them on the
        // 40 pixel face: (40 - 30) / 2 = 5.
        const livegrid::PixelRect r = livegrid::PanePixels(row, k, 30, 30);
        p.drawRect(QRectF(5 + r.x, 5 + r.y, r.w, r.h));
    }
    return pm;
}

// The split box's page selectors: a monitor (page 0) or a grid (page 1).
QPixmap SelectorPicture(int page, bool chosen) {
    // The chosen state borrows the face that other buttons show under the pointer.
    QPixmap pm = ButtonFace(24, 44, chosen);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kSteelDark, 1.5));
    p.setBrush(Qt::NoBrush);
    if (page == 0) {
        p.drawRect(QRectF(5, 14, 14, 10));
        p.drawLine(QPointF(12, 24), QPointF(12, 29));
        p.drawLine(QPointF(8, 29), QPointF(16, 29));
    } else {
        p.drawRect(QRectF(5, 14, 14, 14));
        p.drawLine(QPointF(12, 14), QPointF(12, 28));
        p.drawLine(QPointF(5, 21), QPointF(19, 21));
    }
    return pm;
}

QPixmap MonitorButton(bool hover) {
    return ButtonFace(40, 40, hover);
}

// The PTZ buttons' marks, by button: arrows, home, zoom, focus, iris,
// speed and auto pan.
constexpr std::array<const char*, 22> kPtzMarks{"\u25B2", "\u25BC",  "\u25C0", "\u25B6",  "\u25E4", "\u25E5",
                                                "\u25E3", "\u25E2",  "\u2302", "+",       "\u2212", "AF",
                                                "F+",     "F\u2212", "IA",     "I\u2212", "I+",     "\u00BB",
                                                "\u00AB", "\u21BA",  "\u21BB", "\u25A0"};

// The button must be 0 to 21, the range of kPtzMarks. MakeImageListPTZ keeps to this with its 44
// items, two for each of the 22 marks.
QPixmap PtzPicture(int button, bool hover) {
    QPixmap pm = ButtonFace(26, 26, hover);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(11);
    f.setBold(true);
    p.setFont(f);
    p.setPen(hover ? Qt::white : kSteelDark);
    p.drawText(QRect(0, 0, 26, 26), Qt::AlignCenter, QString::fromUtf8(kPtzMarks[size_t(button)]));
    return pm;
}

QPixmap PatternPicture(int button, bool hover) {
    QPixmap pm = ButtonFace(40, 40, hover);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(hover ? Qt::white : kSteelDark, 2));
    if (button == 0) {  // save
        p.drawRect(QRectF(11, 11, 18, 18));
        p.drawLine(QPointF(15, 11), QPointF(15, 17));
        p.drawLine(QPointF(25, 11), QPointF(25, 17));
    } else {  // delete
        p.drawLine(QPointF(13, 13), QPointF(27, 27));
        p.drawLine(QPointF(27, 13), QPointF(13, 27));
    }
    return pm;
}

QPixmap Shade(int w, int h, const QColor& top, const QColor& bottom) {
    QPixmap pm(w, h);
    QPainter p(&pm);
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.fillRect(pm.rect(), g);
    return pm;
}

}  // namespace

// Calls draw in rising order and does not keep it, so what it captures need only live until the
// constructor returns. The count must not be negative: as a size_t it would ask for a huge
// reservation.
ImageList::ImageList(int count, const std::function<QPixmap(int)>& draw) {
    m_pictures.reserve(size_t(count));
    // An item for which draw returns a null pixmap still takes its place, which keeps the later
    // numbers right.
    for (int n = 1; n <= count; ++n) m_pictures.push_back(draw(n));
}

QPixmap ImageList::Picture(int n) const {
    if (n < 1 || n > Count()) return {};
    // Number 1 is element 0. The returned copy is cheap, since QPixmap shares its data until one
    // side is changed.
    return m_pictures[size_t(n - 1)];
}

// Items 10, 11, 21 and 22 match none of the tests and stay null; they just hold the numbering.
ImageList MakeImageList1() {
    return ImageList(28, [](int n) -> QPixmap {
        // Both ranges map to layouts 0 to 8: item 3 is layout 2 plain, and item 14 is 14 - 12 = 2,
        // the same one lit.
        if (n >= 1 && n <= 9) return SplitPicture(n - 1, false);
        if (n >= 12 && n <= 20) return SplitPicture(n - 12, true);
        // The upper selector (23, 25) opens the split buttons: it shows a
        // grid; the lower one (24, 26) opens the monitor buttons.
        if (n >= 23 && n <= 26) return SelectorPicture((n - 23) % 2 == 0 ? 1 : 0, n >= 25);
        if (n == 27 || n == 28) return MonitorButton(n == 28);
        return {};
    });
}

// Integer division pairs the numbers: 7 gives (7 - 1) / 2 = 3 and 8 gives 7 / 2 = 3, so both draw
// button 3, the even one lit.
ImageList MakeImageListPTZ() {
    return ImageList(44, [](int n) { return PtzPicture((n - 1) / 2, n % 2 == 0); });
}

ImageList MakeImageList2() {
    return ImageList(16, [](int n) -> QPixmap {
        // Items 1 to 12 are null. From 13 on two numbers share a button: 13 and 14 give 0, 15 and
        // 16 give 1.
        if (n >= 13) return PatternPicture((n - 13) / 2, n % 2 == 0);
        return {};
    });
}

QPixmap BuiltInSkinPicture(int piece) {
    // Width and height by piece. The widths of pieces 0 to 2 add up to the layout's width, 22 +
    // 726 + 276 = 1024, and the heights of pieces 0, 3 and 6 to its height, 42 + 570 + 156 = 768,
    // so a change to one needs a change to its neighbours.
    static constexpr std::array<std::array<int, 2>, 8> kSizes{
        {{22, 42}, {726, 42}, {276, 42}, {22, 570}, {726, 570}, {276, 482}, {22, 156}, {318, 156}}};
    if (piece < 0 || piece >= int(kSizes.size())) return {};
    const auto [w, h] = kSizes[size_t(piece)];
    if (piece == 4) return Shade(w, h, QColor(12, 14, 18), QColor(12, 14, 18));
    // The top row fades to the dark steel with which pieces 3 and 5 begin, so the colour carries
    // on across the joint.
    if (piece == 0 || piece == 1 || piece == 2) return Shade(w, h, kSteel, kSteelDark);
    return Shade(w, h, kSteelDark, QColor(20, 26, 34));
}

QPixmap MenuIcon(int entry) {
    QPixmap pm = Blank(39, 37);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(kSteel);
    p.drawEllipse(QRectF(2, 1, 35, 35));
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(15);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    // Marks every font has.
    static constexpr std::array<const char*, 11> kMarks{"\u25A6", "!", "\u25B6", "M", "\u25A4", "\u00D7",
                                                        "S",      "O", "A",      "i", "L"};
    // An entry outside 0 to 10 keeps the plain disc without a mark.
    if (entry >= 0 && entry < int(kMarks.size()))
        p.drawText(QRect(2, 1, 35, 35), Qt::AlignCenter, QString::fromUtf8(kMarks[size_t(entry)]));
    return pm;
}

QPixmap MenuBackground() {
    QPixmap pm = Blank(166, 42);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, 42);
    g.setColorAt(0, QColor(250, 251, 252));
    g.setColorAt(1, QColor(214, 222, 230));
    p.setPen(QPen(QColor(176, 188, 200), 1));
    p.setBrush(g);
    p.drawRoundedRect(QRectF(0.5, 0.5, 165, 41), 6, 6);
    return pm;
}

QPixmap HoverFrame() {
    QPixmap pm = Blank(166, 40);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kOrange, 2));
    // Without a brush the inside stays clear, so an entry under the frame remains visible.
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(1, 1, 164, 38), 6, 6);
    return pm;
}

QPixmap BrandLogo() {
    QPixmap pm = Blank(160, 65);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(18);
    f.setBold(true);
    p.setFont(f);
    p.setPen(kSteel);
    p.drawText(QRect(0, 0, 160, 65), Qt::AlignCenter, QStringLiteral("CADDOW"));
    return pm;
}

QPixmap ProgramIcon() {
    QPixmap pm = Blank(32, 32);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(kSteel);
    // With no pen there is no outline to make room for, so the square can use the full 32 pixels.
    p.drawRoundedRect(QRectF(0, 0, 32, 32), 6, 6);
    p.setBrush(kOrange);
    p.drawEllipse(QRectF(9, 9, 14, 14));
    return pm;
}

}  // namespace mainviewer

namespace mainviewer {

namespace {

// A 16 × 16 event picture: a symbol inside a dark grey edge on a light grey
// ground (the manual recording's ground stays clear).
QPixmap EventPictureOf(int n) {
    QPixmap pm = Blank(16, 16);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(78, 78, 78), 1));
    // The ground goes down first and the symbol over it. Its pen and brush stay set, so a case
    // inherits what it does not set itself: the runner's head in case 7 is filled with this grey.
    p.setBrush(n == 11 ? QBrush(Qt::transparent) : QBrush(QColor(189, 189, 189)));
    p.drawRect(QRectF(0.5, 0.5, 15, 15));
    const QColor red(220, 0, 0);
    const auto tick = [&] {
        p.setPen(QPen(red, 1.5));
        p.drawLine(QPointF(8, 11), QPointF(10, 14));
        p.drawLine(QPointF(10, 14), QPointF(15, 8));
    };
    // The empty brush keeps the frame from painting over the ground. The dashed red pen stays set
    // afterwards, so the cases choose their own pen before they go on.
    const auto dashedFrame = [&] {
        p.setPen(QPen(red, 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(2.5, 2.5, 11, 11));
    };
    switch (n) {
        case 1:  // motion: a figure with arcs
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(110, 110, 110));
            p.drawEllipse(QRectF(4, 2, 4, 4));
            p.drawRect(QRectF(4.5, 6, 3, 7));
            p.setPen(QPen(red, 1));
            p.setBrush(Qt::NoBrush);
            // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three
            // o'clock: 120 degrees from -60 end at +60, a curve that bulges to the right.
            p.drawArc(QRectF(8, 4, 5, 8), -60 * 16, 120 * 16);
            p.drawArc(QRectF(9, 2, 6, 12), -60 * 16, 120 * 16);
            break;
        case 2:  // digital input: letters over an open contact
            p.setPen(QColor(110, 110, 110));
            p.setFont(QFont(QStringLiteral("Arial"), 5, QFont::Bold));
            p.drawText(QRectF(1, 1, 14, 7), Qt::AlignCenter, QStringLiteral("DI"));
            p.setPen(QPen(Qt::black, 1.2));
            p.drawLine(QPointF(2, 12), QPointF(6, 12));
            p.drawLine(QPointF(6, 12), QPointF(10, 9));
            p.drawLine(QPointF(10, 12), QPointF(14, 12));
            break;
        // Numbers 3 and 4, 5 and 6, and 9 and 10 share a drawing. The even one adds the tick,
        // which must come last to lie on top.
        case 3:
        case 4:  // a hammer
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(90, 60, 30));
            p.drawRect(QRectF(7, 5, 2, 9));
            p.setBrush(QColor(60, 60, 60));
            p.drawRect(QRectF(3, 2, 10, 4));
            if (n == 4) tick();
            break;
        case 5:
        case 6:  // a lost object
            dashedFrame();
            p.setPen(Qt::white);
            p.setFont(QFont(QStringLiteral("Arial"), 7, QFont::Bold));
            p.drawText(QRectF(2, 2, 12, 12), Qt::AlignCenter, QStringLiteral("?"));
            if (n == 6) tick();
            break;
        case 7:  // a runner over a line
            p.setPen(QPen(QColor(240, 200, 0), 2));
            p.drawLine(QPointF(2, 13), QPointF(14, 13));
            p.setPen(QPen(QColor(255, 128, 0), 1.5));
            p.drawEllipse(QRectF(8, 2, 3, 3));
            p.drawLine(QPointF(9, 5), QPointF(7, 9));
            p.drawLine(QPointF(7, 9), QPointF(4, 12));
            p.drawLine(QPointF(7, 9), QPointF(10, 12));
            break;
        case 8:  // a head with the digit 1
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(60, 60, 90));
            p.drawEllipse(QRectF(4, 2, 7, 7));
            p.drawRect(QRectF(3, 10, 9, 5));
            p.setPen(Qt::white);
            p.setFont(QFont(QStringLiteral("Arial"), 5, QFont::Bold));
            p.drawText(QRectF(3, 9, 9, 6), Qt::AlignCenter, QStringLiteral("1"));
            break;
        case 9:
        case 10:  // a parcel
            dashedFrame();
            p.setPen(QPen(QColor(120, 80, 30), 1));
            p.setBrush(QColor(200, 150, 80));
            p.drawRect(QRectF(5, 6, 6, 5));
            if (n == 10) tick();
            break;
        case 11:  // a film camera
            p.setPen(QPen(red, 1));
            p.setBrush(Qt::black);
            p.drawRect(QRectF(2.5, 6.5, 8, 6));
            p.drawEllipse(QRectF(3, 2, 4, 4));
            p.drawEllipse(QRectF(7, 2, 4, 4));
            p.drawPolygon(QPolygonF({QPointF(11, 9), QPointF(14, 7), QPointF(14, 12)}));
            break;
        case 12:  // a smiling face
            p.setPen(QPen(QColor(120, 100, 0), 1));
            p.setBrush(QColor(255, 220, 0));
            p.drawEllipse(QRectF(2.5, 2.5, 11, 11));
            // A negative span runs clockwise: from -30 by 120 degrees to -150, through the lowest
            // point at -90, which makes the smile.
            p.drawArc(QRectF(5, 5, 6, 6), -30 * 16, -120 * 16);
            break;
        case 13:  // a card with lines
            p.setPen(QPen(QColor(90, 90, 90), 1));
            p.setBrush(Qt::white);
            p.drawRect(QRectF(3.5, 3.5, 9, 9));
            p.drawLine(QPointF(5, 6.5), QPointF(11, 6.5));
            p.drawLine(QPointF(5, 9.5), QPointF(11, 9.5));
            break;
        // Number 14 has no case of its own and lands here, as would a number added to the list
        // without one.
        default:  // anything else: an exclamation mark
            p.setPen(Qt::NoPen);
            p.setBrush(red);
            p.drawRect(QRectF(7, 3, 2, 7));
            p.drawEllipse(QRectF(7, 11, 2, 2));
            break;
    }
    return pm;
}

// The device tree's pictures: 1 the top, 2 a recorder, 3 a Vorn-family
// recorder, 4 a channel, 5 a dragged tile.
QPixmap DevicePictureOf(int n) {
    QPixmap pm = Blank(16, 16);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    switch (n) {
        case 1:
            p.setPen(QPen(kSteelDark, 1));
            p.setBrush(kOrange);
            p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
            break;
        case 2:
        case 3:
            p.setPen(QPen(kSteelDark, 1));
            p.setBrush(n == 3 ? QColor(40, 110, 190) : kSteel);
            p.drawRect(QRectF(1.5, 4.5, 13, 7));
            p.setPen(QPen(QColor(120, 230, 120), 1));
            p.drawLine(QPointF(3, 8), QPointF(5, 8));
            break;
        case 4:
            p.setPen(QPen(kSteelDark, 1));
            p.setBrush(QColor(220, 224, 230));
            p.drawRect(QRectF(1.5, 4.5, 9, 7));
            p.drawPolygon(QPolygonF({QPointF(10.5, 8), QPointF(14.5, 5), QPointF(14.5, 11)}));
            break;
        default:
            p.setPen(QPen(kSteelDark, 1));
            // An alpha of 160 out of 255 lets a little over a third of what lies beneath show
            // through.
            p.setBrush(QColor(0, 0, 0, 160));
            p.drawRect(QRectF(1.5, 2.5, 13, 11));
            break;
    }
    return pm;
}

}  // namespace

ImageList MakeImageListEvent() {
    return ImageList(14, EventPictureOf);
}

ImageList MakeDeviceImgList() {
    return ImageList(5, DevicePictureOf);
}

}  // namespace mainviewer
