/*
 * Turns the grid's tile frames into Qt widgets and passes the widgets' events back to the grid's
 * logic. The constructor builds tile 0 and attaches panes, streams, text measurer and the
 * applyFrame callback to the LiveGrid; the destructor detaches them. Other tiles are created on
 * first need, either by ApplyFrame when a layout shows them or by Made. Video signals go to
 * LiveTiles through WireTile, while icon presses and drops arrive through eventFilter, which
 * identifies the tile by its "Index" property. Dragging a tile starts in TileMouseDown, passes the
 * distance test in TileMouseMove and runs in StartTileDrag.
 */
#include "client/grid/FrameVideoMain.h"

#include "client/grid/FishEyeModes.h"
#include "client/grid/ImageList2.h"
#include "client/grid/LiveTiles.h"
#include "common/ui/InputGate.h"
#include "display/PellionCtrl.h"
#include "streaming/DravikControl.h"

#include <QDrag>
#include <QDropEvent>
#include <QFontMetricsF>
#include <QFrame>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>

#include <algorithm>
#include <cstdlib>

using namespace livegrid;

namespace {

// The title bar's look: light gray text on the black frame.
constexpr QRgb kTitleText = 0xC0C0C0;
constexpr double kTitlePointSize = 8.25;
// The state mark's border.
constexpr QRgb kMarkBorder = 0x00FF00;
// How far a pressed tile moves before it is dragged.
constexpr int kDragTwips = 50;

// A layout too small for its parts can give negative sizes; they become 0 and the position is
// kept.
QRect ToQRect(const PixelRect& r) {
    return {r.x, r.y, std::max(r.w, 0), std::max(r.h, 0)};
}

// The "Index" property is what eventFilter reads to find the tile, so a control that has the
// filter installed must be named here.
void Name(QObject* control, const char* name, int index) {
    control->setObjectName(QString::fromLatin1(name));
    control->setProperty("Index", index);
}

// The palette colour alone paints nothing on a child widget; autoFillBackground makes Qt fill with
// it.
void FillBlack(QWidget* w) {
    QPalette p = w->palette();
    p.setColor(QPalette::Window, Qt::black);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

// Scaled contents make the picture follow the label's geometry, which ApplyFrame sets from the
// layout.
QLabel* MakeIcon(QWidget* parent, const char* name, int index) {
    auto* icon = new QLabel(parent);
    Name(icon, name, index);
    icon->setScaledContents(true);
    return icon;
}

}  // namespace

// Lets the grid measure text through this widget without knowing it. It holds a plain reference,
// which is sound because the widget owns its measurer.
class FrameVideoMain::Measurer final : public ITextMeasurer {
public:
    explicit Measurer(const FrameVideoMain& owner) : m_owner(owner) {}
    double TextWidth(const std::string& text) const override { return m_owner.TextWidth(text); }

private:
    const FrameVideoMain& m_owner;
};

FrameVideoMain::FrameVideoMain(LiveGrid& grid, dravik::DravikControl& control, QWidget* parent)
    : QWidget(parent),
      m_grid(grid),
      m_measurer(std::make_unique<Measurer>(*this)),
      m_titleFont(QStringLiteral("Arial")) {
    setObjectName(QStringLiteral("FrameVideoMain"));
    FillBlack(this);
    m_titleFont.setPointSizeF(kTitlePointSize);

    LiveGrid::Seams seams;
    // All panes exist before the first tile, since MakeTile binds its video control to the pane of
    // the same index. Panes of tiles not made yet are attached unbound.
    for (int i = 0; i < kTiles; ++i) {
        m_panes.push_back(std::make_unique<PellionTilePane>());
        seams.panes[size_t(i)] = m_panes.back().get();
    }
    MakeTile(0);
    for (int k = 0; k < kFishEyeIcons; ++k) {
        // The icons are children of tile 0's frame, so that tile must be made first. They all
        // carry index 0, and eventFilter tells them apart by pointer.
        m_fishEye[size_t(k)] = MakeIcon(m_tiles[0].frame, kFishEyeIconNames[k], 0);
        m_fishEye[size_t(k)]->hide();
        m_fishEye[size_t(k)]->installEventFilter(this);
    }
    m_streams = std::make_unique<DravikLiveStreams>(
        control, [this](int i) { return Video(i); }, [this](int i) { return MadeVideo(i); });
    seams.streams = m_streams.get();
    seams.measurer = m_measurer.get();
    seams.applyFrame = [this](int i, const TileFrame& frame) { ApplyFrame(i, frame); };
    // Comes after all seams are filled, because the grid may use them from here on. It receives
    // raw pointers to objects this widget owns.
    m_grid.Attach(std::move(seams));
    m_timerChkConnect.setObjectName(QStringLiteral("Timer_ChkConnect"));
    m_timerChkConnect.setInterval(LiveTiles::kConnectIntervalMs);
    connect(&m_timerChkConnect, &QTimer::timeout, this, [this] { m_grid.Tiles().Timer_ChkConnect_Timer(); });
    m_timerChkConnect.start();
}

// Returns tile i, creating it if needed. MakeTile sets t.frame before ApplyFrame runs, so
// ApplyFrame treats the tile as made and m_tileMade is called once, from here.
FrameVideoMain::Tile& FrameVideoMain::Made(int i) {
    Tile& t = m_tiles[size_t(i)];
    if (!t.frame) {
        MakeTile(i);
        if (m_grid.Attached()) ApplyFrame(i, m_grid.Frame(i));
        if (m_tileMade) m_tileMade(i);
    }
    return t;
}

// Creates the widgets of one tile, hidden and without geometry until ApplyFrame runs. It must run
// once per tile, as it overwrites the pointers unchecked, and it leaves the m_tileMade call to its
// callers.
void FrameVideoMain::MakeTile(int i) {
    Tile& t = m_tiles[size_t(i)];
    t.frame = new QWidget(this);
    Name(t.frame, "frmCH", i);
    FillBlack(t.frame);
    t.frame->hide();
    t.video = new pellion::CPellionCtrl(t.frame);
    Name(t.video, "Video", i);
    t.title = new QLabel(t.frame);
    Name(t.title, "lbVideoTitle", i);
    t.title->setFont(m_titleFont);
    QPalette p = t.title->palette();
    p.setColor(QPalette::WindowText, QColor::fromRgb(kTitleText));
    t.title->setPalette(p);
    for (int k = 0; k < kToolIcons; ++k) t.icons[size_t(k)] = MakeIcon(t.frame, kToolIconNames[k], i);
    t.mark = new QFrame(t.frame);
    Name(t.mark, "shapeICON_State", i);
    t.mark->setFrameShape(QFrame::Box);
    t.mark->setLineWidth(1);
    t.mark->setAutoFillBackground(true);
    // A plain box frame is drawn in WindowText, so that role is the border colour; Window is the
    // fill, which ApplyFrame changes with the tile's state.
    QPalette markColours = t.mark->palette();
    markColours.setColor(QPalette::Window, Qt::black);
    markColours.setColor(QPalette::WindowText, QColor::fromRgb(kMarkBorder));
    t.mark->setPalette(markColours);
    t.mark->raise();
    // Needs the video control and the icons to exist, since it connects and filters them.
    WireTile(i);
    m_panes[size_t(i)]->Bind(t.video);
}

// The lambdas hold a reference to the grid's LiveTiles and the tile number by value. With this
// widget as context, Qt drops the connections when it is destroyed.
void FrameVideoMain::WireTile(int i) {
    Tile& t = m_tiles[size_t(i)];
    pellion::CPellionCtrl* v = t.video;
    const auto tile = int16_t(i);
    LiveTiles& tiles = m_grid.Tiles();
    connect(v, &pellion::CPellionCtrl::OnConnectionStatus, this,
            [&tiles, tile](int ch, int status) { tiles.Video_OnConnectionStatus(tile, ch, status); });
    connect(v, &pellion::CPellionCtrl::OnFrameRate, this,
            [&tiles, tile](int ch, int fps) { tiles.Video_OnFrameRate(tile, ch, fps); });
    connect(v, &pellion::CPellionCtrl::OnVideoLoss, this,
            [&tiles, tile](int ch) { tiles.Video_OnVideoLoss(tile, ch); });
    connect(v, &pellion::CPellionCtrl::OnVideoReturn, this,
            [&tiles, tile](int ch) { tiles.Video_OnVideoReturn(tile, ch); });
    connect(v, &pellion::CPellionCtrl::OnIMDetectStart, this,
            [&tiles, tile](int ch, int, int) { tiles.Video_OnIMDetectStart(tile, ch); });
    connect(v, &pellion::CPellionCtrl::OnIMDetect, this,
            [&tiles, tile](int ch, int, int, int, int, int) { tiles.Video_OnIMDetect(tile, ch); });
    connect(v, &pellion::CPellionCtrl::DblClick, this,
            [&tiles, tile](short, int, int) { tiles.Video_DblClick(tile); });
    // Down and move pass through this widget because they may start a tile drag; the button's
    // release goes straight to the hook.
    connect(v, &pellion::CPellionCtrl::MouseDown, this,
            [this, i](short button, short shift, int x, int y) { TileMouseDown(i, button, shift, x, y); });
    connect(v, &pellion::CPellionCtrl::MouseMove, this,
            [this, i](short button, short shift, int x, int y) { TileMouseMove(i, button, shift, x, y); });
    connect(v, &pellion::CPellionCtrl::MouseUp, this,
            [&tiles, tile](short button, short shift, int x, int y) {
                // The hook is looked up at each event, so it may be set or replaced after the tile
                // was wired.
                if (tiles.GetHooks().videoMouseUp)
                    tiles.GetHooks().videoMouseUp(tile, button, shift, float(x), float(y));
            });
    connect(v, &pellion::CPellionCtrl::OnMouseWheelEvent, this,
            [&tiles, tile](int channel, int flags, short delta, int x, int y) {
                if (tiles.GetHooks().videoMouseWheel)
                    tiles.GetHooks().videoMouseWheel(tile, channel, flags, delta, x, y);
            });
    // Qt delivers drag and drop events only to widgets that accept drops; the filter below then
    // takes them before the control does.
    v->setAcceptDrops(true);
    v->installEventFilter(this);
    for (QLabel* icon : t.icons) icon->installEventFilter(this);
}

bool FrameVideoMain::eventFilter(QObject* watched, QEvent* event) {
    if (InputGate::Refused(watched, event)) return QWidget::eventFilter(watched, event);
    // A tile's paints and moves pass here at every picture: only the drags
    // and the icons' presses below are ours, and the tile's number is read
    // (by property name) for those alone.
    switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
        case QEvent::MouseButtonPress:
            break;
        default:
            return QWidget::eventFilter(watched, event);
    }
    const QVariant index = watched->property("Index");
    // A watched object without the property gives -1 and falls out at the range test.
    const int i = index.isValid() ? index.toInt() : -1;
    if (i < 0 || i >= kTiles) return QWidget::eventFilter(watched, event);
    Tile& t = m_tiles[size_t(i)];
    // A mouse press on the video is not a drag event, so it goes on to the control, which reports
    // it through its MouseDown signal.
    if (watched == t.video) return TileDragEvent(i, event) || QWidget::eventFilter(watched, event);
    // The type is tested first, which makes the cast valid. Other buttons on an icon pass through
    // unhandled.
    if (event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        for (int k = 0; k < kToolIcons; ++k)
            if (watched == t.icons[size_t(k)]) {
                m_grid.Tiles().ToolIconClick(int16_t(i), livegrid::ToolIcon(k));
                return true;
            }
        for (int k = 0; k < kFishEyeIcons; ++k)
            if (watched == m_fishEye[size_t(k)]) {
                m_grid.FishEye().FishEyeIconClick(k);
                return true;
            }
    }
    return QWidget::eventFilter(watched, event);
}

namespace {

// What a drop carries, as the tiles read it; "" names no source of ours.
DragSource SourceOf(const QMimeData* data) {
    DragSource source;
    if (!data) return source;
    // Checked before the tree format, so data carrying both counts as a tile.
    if (data->hasFormat(kTileDragFormat)) {
        source.name = "Video";
        bool ok = false;
        const int index = QString::fromUtf8(data->data(kTileDragFormat)).toInt(&ok);
        // The payload is the decimal text written by StartTileDrag: "7" gives index 7, while text
        // that is no number gives -1.
        source.index = ok ? int16_t(index) : int16_t(-1);
    } else if (data->hasFormat(kTreeDragFormat)) {
        source.name = "TreeDeviceList";
        source.key = QString::fromUtf8(data->data(kTreeDragFormat)).toStdString();
    } else {
        // A foreign drag is named by its formats, for example "text/plain,text/html".
        source.name = data->formats().join(',').toStdString();
    }
    return source;
}

bool Ours(const QMimeData* data) {
    return data && (data->hasFormat(kTileDragFormat) || data->hasFormat(kTreeDragFormat));
}

}  // namespace

bool FrameVideoMain::TileDragEvent(int i, QEvent* event) {
    switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // Qt's drag enter and move events both derive from QDropEvent, so one cast serves the
            // two.
            auto* e = static_cast<QDropEvent*>(event);
            if (Ours(e->mimeData()))
                e->acceptProposedAction();
            else
                e->ignore();
            // Consumed even when ignored, so the video control does not see the event and cannot
            // accept it.
            return true;
        }
        case QEvent::Drop: {
            auto* e = static_cast<QDropEvent*>(event);
            m_grid.Tiles().Video_DragDrop(int16_t(i), SourceOf(e->mimeData()));
            e->acceptProposedAction();
            return true;
        }
        default:
            return false;
    }
}

void FrameVideoMain::TileMouseDown(int i, short button, short shift, int x, int y) {
    // Each press forgets an earlier candidate, also when a hook takes the press over.
    m_dragTile = -1;
    // A set hook replaces the tile drag entirely: no candidate is recorded.
    if (const auto& hook = m_grid.Tiles().GetHooks().videoMouseDown)
        return hook(int16_t(i), button, shift, float(x), float(y));
    if (button != 1 || !m_grid.Tiles().MayDragTile(int16_t(i))) return;
    m_dragTile = i;
    m_dragFrom = {x, y};
}

void FrameVideoMain::TileMouseMove(int i, short button, short shift, int x, int y) {
    if (const auto& hook = m_grid.Tiles().GetHooks().videoMouseMove)
        return hook(int16_t(i), button, shift, float(x), float(y));
    if (m_dragTile == -1) return;
    // Another button state, or a move reported by another tile, ends the candidate; a new press is
    // needed.
    if (button != 1 || i != m_dragTile) {
        m_dragTile = -1;
        return;
    }
    // Travel on one axis is enough. If a pixel is 15 twips, 3 pixels make 45 and do nothing, while
    // 4 make 60 and start the drag.
    if (std::abs(x - m_dragFrom.x()) * kTwipsPerPixel < kDragTwips &&
        std::abs(y - m_dragFrom.y()) * kTwipsPerPixel < kDragTwips)
        return;
    // Cleared before the drag, because QDrag::exec runs an event loop of its own and a move
    // handled there must not start a second drag.
    m_dragTile = -1;
    if (m_grid.Tiles().GetHooks().closePtz) m_grid.Tiles().GetHooks().closePtz();
    StartTileDrag(i);
}

void FrameVideoMain::StartTileDrag(int i) {
    if (i < 0 || i >= kTiles) return;
    auto* drag = new QDrag(Video(i));
    auto* data = new QMimeData;
    // SourceOf reads this number back on the receiving tile. The drag takes ownership of the data,
    // and Qt disposes of the drag itself.
    data->setData(kTileDragFormat, QByteArray::number(i));
    drag->setMimeData(data);
    if (LiveTiles::Video_DragOver({"Video", int16_t(i), {}}) != 0) drag->setPixmap(TileDragPicture());
    drag->exec(Qt::MoveAction);
}

FrameVideoMain::~FrameVideoMain() {
    // Runs in the destructor's body, while the panes, streams and measurer the grid points to
    // still exist; members are destroyed only afterwards.
    m_grid.Detach();
}

double FrameVideoMain::TextWidth(const std::string& text) const {
    // Measures in pixels with the font of the top-level window, not m_titleFont, so changing the
    // title font alone does not change these widths.
    return QFontMetricsF(window()->font()).horizontalAdvance(QString::fromStdString(text));
}

void FrameVideoMain::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Only reports the new size in pixels; the tiles themselves move when ApplyFrame is called
    // with their frames.
    m_grid.SetVideoArea(width(), height());
}

void FrameVideoMain::ApplyFrame(int i, const TileFrame& f) {
    Tile& t = m_tiles[size_t(i)];
    // A tile no layout has shown yet is made when one first does.
    const bool made = t.frame != nullptr;
    if (!made) {
        // Nothing is lost by skipping a hidden tile: Made fetches the grid's current frame if the
        // tile is needed later.
        if (!f.visible) return;
        MakeTile(i);
    }
    // The frame's rectangle is already in pixels of this widget; the parts inside it are converted
    // by ToPixels and are relative to the frame.
    t.frame->setGeometry(ToQRect(f.framePx));
    t.title->setGeometry(ToQRect(ToPixels(f.title)));
    const QString caption = QString::fromStdString(f.caption);
    if (t.title->text() != caption) t.title->setText(caption);
    t.title->setToolTip(QString::fromStdString(f.tooltip));
    t.video->setGeometry(ToQRect(ToPixels(f.video)));
    for (int k = 0; k < kToolIcons; ++k)
        t.icons[size_t(k)]->setGeometry(ToQRect(ToPixels(f.icons[size_t(k)])));
    for (int k = 0; k < kToolIcons; ++k) {
        QLabel* icon = t.icons[size_t(k)];
        const int16_t picture = f.iconPicture[size_t(k)];
        // The last picture number is remembered per icon, so an unchanged icon is not given its
        // pixmap again at each frame.
        if (t.pictures[size_t(k)] != picture) {
            t.pictures[size_t(k)] = picture;
            icon->setPixmap(ImageList2(picture));
        }
        icon->setVisible(f.iconsVisible);
    }
    const QString ptzTip = QString::fromStdString(f.ptzTooltip);
    if (t.icons[kIconPTZ]->toolTip() != ptzTip) t.icons[kIconPTZ]->setToolTip(ptzTip);
    t.mark->setGeometry(ToQRect(ToPixels(f.stateMark)));
    const QColor mark(f.stateColour.r, f.stateColour.g, f.stateColour.b);
    // Compared first, so the palette is replaced only when the tile's state colour really changed.
    if (t.mark->palette().color(QPalette::Window) != mark) {
        QPalette p = t.mark->palette();
        p.setColor(QPalette::Window, mark);
        t.mark->setPalette(p);
    }
    if (i == 0) {
        for (int k = 0; k < kFishEyeIcons; ++k) {
            m_fishEye[size_t(k)]->setGeometry(ToQRect(ToPixels(f.fishEye[size_t(k)])));
            m_fishEye[size_t(k)]->setVisible(f.fishEyeVisible[size_t(k)]);
            const int16_t picture = f.fishEyePicture[size_t(k)];
            // An unset property reads as 0, so the first positive picture number is loaded; 0 or
            // less keeps the present pixmap.
            if (picture > 0 && m_fishEye[size_t(k)]->property("picture").toInt() != picture) {
                m_fishEye[size_t(k)]->setPixmap(ImageList2(picture));
                m_fishEye[size_t(k)]->setProperty("picture", int(picture));
            }
        }
    }
    // Comes after geometry and contents, so a tile being shown does not appear with its old
    // layout.
    t.frame->setVisible(f.visible);
    // Only for a tile created in this call, and after it is fully set up, so the callback finds it
    // placed.
    if (!made && m_tileMade) m_tileMade(i);
}
