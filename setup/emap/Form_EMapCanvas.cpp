/*
 * Turns the layout held by EMapCanvasLogic into pixels, and mouse positions back into twips for
 * it. The logic calls in through the EMapCanvasView overrides to load pictures, ask for a file or
 * request a repaint; paintEvent then reads logic_->Canvas() afresh, so no copy of the layout is
 * kept here. Press, move and release share dragging_, which names the part being moved. PartAt
 * decides what lies under the pointer, and its search order is the reverse of the drawing order in
 * paintEvent, so the two must change together.
 */
#include "setup/emap/Form_EMapCanvas.h"

#include "common/ui/EMapListPictures.h"
#include "common/ui/FlowPrompts.h"
#include "setup/shell/Form_OpenFile.h"

#include <QCursor>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace {

using emap::TwRect;

QRectF CanvasPixels(const TwRect& r) {
    const double k = emap::kTwipsPerPixel;
    return {r.left / k, r.top / k, r.width / k, r.height / k};
}

// Box picture n: a dark rounded box with its arrow towards the icon at
// place n (1 upper right ... 8 lower left, the icon seen from the box).
QPixmap CanvasBoxPicture(int n, QSize size) {
    QPixmap pm(size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = size.width();
    const double h = size.height();
    constexpr double kTip = 6;
    const QRectF body(kTip, kTip, w - 2 * kTip, h - 2 * kTip);
    // Where the icon lies, seen from the box.
    QPointF tip;
    // The tip lies on the edge of the pixmap, outside the body, which is inset by kTip. Places 4
    // and 5 point sideways at y 14, near the top of the box and not at its middle.
    switch (n) {
        case 1:
            tip = {0, h};
            break;
        case 2:
            tip = {w / 2, h};
            break;
        case 3:
            tip = {w, h};
            break;
        case 4:
            tip = {0, kTip + 8};
            break;
        case 5:
            tip = {w, kTip + 8};
            break;
        case 6:
            tip = {0, 0};
            break;
        case 7:
            tip = {w / 2, 0};
            break;
        default:
            tip = {w, 0};
            break;
    }
    QPainterPath path;
    path.addRoundedRect(body, 5, 5);
    const QPointF centre = body.center();
    const QPointF way = tip - centre;
    const double len = std::hypot(way.x(), way.y());
    // A vector at right angles to the arrow, 5 pixels long, so the arrow's foot is 10 wide. For n
    // = 2 in a 100 by 60 box the tip is (50, 60), the centre (50, 30), and the foot runs from x 45
    // to 55 at y 48, inside the body that ends at y 54.
    const QPointF across(-way.y() / len * 5, way.x() / len * 5);
    const QPointF base = tip - way / len * 12;
    QPainterPath arrow;
    arrow.addPolygon(QPolygonF({base + across, tip, base - across, base + across}));
    p.setPen(QPen(QColor(210, 210, 210), 1));
    p.setBrush(QColor(48, 52, 60, 230));
    // United into one outline, so that no border line crosses the place where the arrow leaves the
    // box.
    p.drawPath(path.united(arrow));
    return pm;
}

constexpr int kDragPicture = 6;

// The right and bottom edges are excluded, so touching rectangles never both claim a point and an
// empty one claims none.
bool CanvasHit(const TwRect& r, const QPointF& twips) {
    return twips.x() >= r.left && twips.x() < r.left + r.width && twips.y() >= r.top &&
           twips.y() < r.top + r.height;
}

}  // namespace

Form_EMapCanvas::Form_EMapCanvas(const EMapEditorLogic& editor, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ImgMapBG"));
    logic_ = std::make_unique<EMapCanvasLogic>(static_cast<EMapCanvasView&>(*this), editor);
    const QPoint size = PixelOf(kCanvasMapSize.width, kCanvasMapSize.height);
    setFixedSize(size.x(), size.y());
    // Without tracking, move events come only while a button is held, which is all a drag needs.
    setMouseTracking(false);
}

Form_EMapCanvas::~Form_EMapCanvas() = default;

QPoint Form_EMapCanvas::PixelOf(double x, double y) {
    // Rounds to the nearest pixel: 100 twips are 6.67 pixels and become 7.
    return {int(std::lround(x / emap::kTwipsPerPixel)), int(std::lround(y / emap::kTwipsPerPixel))};
}

// The layout is in twips, so the point is scaled up before the tests. A caption is reported as
// Other, which can't be dragged but still covers what is below it. Only the label's own rectangle
// counts, not the wider backing that paintEvent may draw for a long caption.
std::optional<CanvasSource> Form_EMapCanvas::PartAt(const QPoint& at) const {
    const QPointF tw(at.x() * emap::kTwipsPerPixel, at.y() * emap::kTwipsPerPixel);
    const EMapCanvas& c = logic_->Canvas();
    // From the top down: later elements, and on one element the caption,
    // then the box, then the icon.
    for (auto e = c.elements.rbegin(); e != c.elements.rend(); ++e) {
        if (CanvasHit(e->label, tw)) return CanvasSource{CanvasPart::Other, e->set, e->index};
        if (CanvasHit(e->box, tw)) return CanvasSource{CanvasPart::Box, e->set, e->index};
        if (CanvasHit(e->icon, tw)) return CanvasSource{CanvasPart::Icon, e->set, e->index};
    }
    if (c.smallVisible && CanvasHit(c.small, tw)) return CanvasSource{CanvasPart::SmallMap};
    return std::nullopt;
}

void Form_EMapCanvas::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    if (!background_.Image().isNull()) p.drawImage(QRectF(rect()), background_.Image());
    const EMapCanvas& c = logic_->Canvas();
    if (c.smallVisible) {
        const QRectF s = CanvasPixels(c.small);
        if (!small_.Image().isNull()) p.drawImage(s, small_.Image());
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(Qt::NoBrush);
        // A one-pixel pen draws the right and bottom lines just past the rectangle, so it is
        // shrunk by one to keep the frame on the picture.
        p.drawRect(s.adjusted(0, 0, -1, -1));
    }
    // Each picture is drawn once and kept.
    for (const CanvasElement& e : c.elements) {
        const QRect icon = CanvasPixels(e.icon).toRect();
        // try_emplace reports true only for a number not seen before; later paints reuse the
        // stored pixmap.
        auto [picture, freshIcon] = icons_.try_emplace(e.picture);
        if (freshIcon) picture->second = emap::EMapListPicture(e.picture);
        p.drawPixmap(icon, picture->second);
        const QRect box = CanvasPixels(e.box).toRect();
        // The range check matters because CanvasBoxPicture draws each number it doesn't know as
        // place 8.
        if (e.boxPicture >= 1 && e.boxPicture <= 8 && !box.isEmpty()) {
            auto [frame, freshBox] = boxes_.try_emplace({e.boxPicture, box.width(), box.height()});
            if (freshBox) frame->second = CanvasBoxPicture(e.boxPicture, box.size());
            p.drawPixmap(box, frame->second);
        }
        // The caption may be wider than its label: centred on it, on a pale
        // backing so that it reads on any map.
        const QRectF label = CanvasPixels(e.label);
        const QString caption = QString::fromStdString(e.caption);
        const double width = std::max(label.width(), p.fontMetrics().horizontalAdvance(caption) + 4.0);
        const QRectF backing(label.center().x() - width / 2, label.top(), width, label.height());
        p.fillRect(backing, QColor(255, 255, 255, 190));
        p.setPen(Qt::black);
        p.drawText(backing, Qt::AlignCenter | Qt::TextDontClip, caption);
    }
}

void Form_EMapCanvas::mousePressEvent(QMouseEvent* event) {
    dragging_.reset();
    if (event->button() != Qt::LeftButton) return;
    const std::optional<CanvasSource> part = PartAt(event->position().toPoint());
    // A press on bare picture or on a caption starts no drag.
    if (!part || part->part == CanvasPart::Other) return;
    dragging_ = part;
    // The drag picture: four arrows.
    setCursor(QCursor(emap::EMapListPicture(kDragPicture)));
}

void Form_EMapCanvas::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_ || !(event->buttons() & Qt::LeftButton)) return;
    const QPoint at = event->position().toPoint();
    // Only the bare picture takes drag reports.
    if (rect().contains(at) && PartAt(at)) return;
    // The point may lie off the canvas while the button is held: 10 pixels left of the edge is
    // reported as x -150.
    logic_->ImgMapBG_DragOver(*dragging_, float(at.x() * emap::kTwipsPerPixel),
                              float(at.y() * emap::kTwipsPerPixel));
}

// The logic is told nothing here; it has already had each position through the move reports.
void Form_EMapCanvas::mouseReleaseEvent(QMouseEvent*) {
    dragging_.reset();
    unsetCursor();
}

// Qt sends the second press of a double click here instead of to mousePressEvent, so the drag mark
// is cleared here as well.
void Form_EMapCanvas::mouseDoubleClickEvent(QMouseEvent* event) {
    dragging_.reset();
    if (event->button() == Qt::LeftButton && !PartAt(event->position().toPoint()))
        logic_->ImgMapBG_DblClick();
}

bool Form_EMapCanvas::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const std::optional<CanvasSource> part = PartAt(help->pos());
        std::string tip;
        if (part && part->part == CanvasPart::Icon)
            for (const CanvasElement& e : logic_->Canvas().elements)
                if (e.set == part->set && e.index == part->index) tip = e.tip;
        // Bare picture, a box, a caption and an icon without a tip all end here, which also takes
        // away a tip still showing from another icon.
        if (tip.empty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), QString::fromStdString(tip), this);
        return true;
    }
    return QWidget::event(event);
}

// The argument isn't needed, since paintEvent asks the logic for the canvas itself.
void Form_EMapCanvas::ShowCanvas(const EMapCanvas&) {
    update();
}

bool Form_EMapCanvas::LoadBackground(const std::string& path, std::string& why) {
    if (path.empty()) {
        background_.Clear();
        update();
        return true;
    }
    emap::MapPicture picture;
    // Loaded into a local picture first, so a failed load leaves the old background in place and
    // only fills in why.
    if (!picture.Load(path, size(), why)) return false;
    background_ = std::move(picture);
    update();
    return true;
}

bool Form_EMapCanvas::LoadSmallMap(const std::string& path, std::string& why) {
    if (path.empty()) {
        // Clearing or replacing the small map asks for no repaint; it shows with the next one,
        // such as that from ShowCanvas.
        small_.Clear();
        return true;
    }
    emap::MapPicture picture;
    const QPoint s = PixelOf(kCanvasSmallDesign.width, kCanvasSmallDesign.height);
    if (!picture.Load(path, QSize(s.x(), s.y()), why)) return false;
    small_ = std::move(picture);
    return true;
}

void Form_EMapCanvas::ChooseFile(const std::string& title, const std::string& folder,
                                 const std::string& pattern,
                                 std::function<void(const std::string& path)> chosen) {
    auto* chooser = new Form_OpenFile(window());
    chooser->setWindowTitle(QString::fromStdString(title));
    // The answer counts once the chooser has closed; a close by its frame
    // after a file was only clicked gives no answer, which is Cancel.
    auto answer = std::make_shared<std::string>();
    // open() returns while the chooser is still up, so the answer is held by a shared pointer that
    // both callbacks own. It stays empty unless a file is given, and chosen is then called with an
    // empty path.
    chooser->GetFileSelect([answer](const std::string& path) { *answer = path; }, folder, pattern);
    QPointer<Form_EMapCanvas> self(this);
    connect(chooser, &QDialog::finished, this, [self, answer, chosen = std::move(chosen)](int) {
        if (self) chosen(*answer);
    });
    chooser->open();
}

void Form_EMapCanvas::Inform(const std::string& text) {
    FlowPrompts::Ask(window(), text, g_MsgBoxInfoStyle, [](Module_PublicFunction::MsgBoxResult) {});
}
