/*
 * Shows the e-map window and mirrors in widgets what EMapMonitorLogic holds as plain data. Mouse
 * events pass through the event filter into the logic; Changed then compares the logic's state
 * with what was last shown and touches the widgets that differ. The widgets of an icon group are
 * made when they are first needed and go when the logic drops the group. Positions are twips in
 * the logic and pixels in the widgets, converted at this border. Form_Load must run before the
 * window is used, and Form_Unload ends the logic once, whether the window is closed or destroyed.
 */
#include "client/emap/Form_EMapMonitor.h"

#include "client/emap/EMapPictures.h"
#include "common/runtime/AppGlobals.h"
#include "common/ui/ChangeLanguage.h"
#include "common/ui/InputGate.h"
#include "display/PellionCtrl.h"
#include "streaming/DravikControl.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCursor>
#include <QFontMetricsF>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

using namespace emap;
using GC = emap::GroupControl;

namespace {

// Rounds to the nearest pixel rather than cutting off, so a value just below a whole pixel does
// not lose one.
int FormPx(double twips) {
    return int(std::lround(twips / kTwipsPerPixel));
}

// Negative sizes become 0. Position and size are rounded separately, so a right edge can differ by
// a pixel from the rounded sum.
void FormPlace(QWidget* w, const TwRect& r) {
    w->setGeometry(FormPx(r.left), FormPx(r.top), std::max(FormPx(r.width), 0),
                   std::max(FormPx(r.height), 0));
}

// Makes a named child widget. A negative index sets no "Index" property, and the tag is stored
// under the property name that UiLanguage defines, for ChangeLanguage to work with.
template <class W>
W* FormMake(QWidget* parent, const QString& name, int index = -1, const char* tag = nullptr) {
    auto* w = new W(parent);
    w->setObjectName(name);
    if (index >= 0) w->setProperty("Index", index);
    if (tag) w->setProperty(UiLanguage::kTagProperty, QString::fromLatin1(tag));
    return w;
}

// Labels don't fill their background by themselves, so the palette colour would not show without
// the auto fill.
void FormBackground(QWidget* w, const QColor& back) {
    QPalette p = w->palette();
    p.setColor(QPalette::Window, back);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

// A widget without the property gives 0, since an invalid QVariant converts to 0.
int16_t FormIndexOf(const QObject* o) {
    return int16_t(o->property("Index").toInt());
}

// The set and control of an icon group's widget; nothing for other widgets.
constexpr const char* kFormSetProperty = "IconSet";
constexpr const char* kFormControlProperty = "GroupControl";
// The control property alone marks a group's widget; MakeControl sets both properties.
std::optional<std::pair<int16_t, GC>> FormGroupOf(const QObject* o) {
    const QVariant c = o->property(kFormControlProperty);
    if (!c.isValid()) return std::nullopt;
    return std::pair{int16_t(o->property(kFormSetProperty).toInt()), GC(c.toInt())};
}

// Defines a click: the left button let go over the widget it was pressed on. The event must be a
// mouse event and the watched object a widget, as both are cast without a test.
bool FormReleaseInside(QObject* watched, QEvent* e) {
    const auto* me = static_cast<QMouseEvent*>(e);
    return me->button() == Qt::LeftButton &&
           static_cast<QWidget*>(watched)->rect().contains(me->position().toPoint());
}

// The two icon sets' controls: set 1 (on recorder maps) has a trailing "_".
const char* const kFormGroupNames[2][kGroupControls] = {
    {"ImgInfo", "Video", "lbZelm_No", "lbName", "lbCh_Num", "lbEvent", "Img_EventType", "Img_Flash",
     "ImgPoint"},
    {"ImgInfo_", "Video_", "lbZelm_No_", "lbName_", "lbCh_Num_", "lbEvent_", "Img_EventType_", "Img_Flash_",
     "ImgPoint_"}};

// The map area: the map picture, decoded at the area's size, over the
// system's window colour; without a picture the area stays empty.
class MapArea final : public QWidget {
public:
    MapArea(QWidget* parent, const MapPicture& picture) : QWidget(parent), m_picture(picture) {
        // It paints every pixel of itself: what lies beneath is never drawn.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // The opaque attribute promises Qt that every pixel gets painted, so the colour goes down
        // first, also beneath a picture with transparent parts.
        p.fillRect(rect(), palette().color(QPalette::Window));
        const QImage& image = m_picture.Image();
        if (!image.isNull()) p.drawImage(rect(), image);
    }

private:
    // A reference to the form's own picture, which LoadMapPicture and ClearMapPicture change in
    // place. The area learns of that only through their update() calls.
    const MapPicture& m_picture;
};

// A picture control of an icon group: the picture at the control's size,
// drawn straight (a label's frame and style cost more than the picture when
// the flash frames change ten times a second).
//
// An icon lies right above its flash frame, inside it. While the frame shows
// there, the frame draws the icon over its ring in its own paint and the
// icon draws nothing: a flash tick paints one widget per icon, not two, and
// what shows is the same.
class GroupPicture final : public QLabel {
public:
    using QLabel::QLabel;

    // Links an icon and its flash frame.
    static void Pair(GroupPicture* icon, GroupPicture* frame) {
        // SyncGroup calls this at the end of its pass, often with one widget not made yet or with
        // the pair already linked; both cases end here.
        if (!icon || !frame || icon->m_frame == frame) return;
        icon->m_frame = frame;
        frame->m_icon = icon;
    }

protected:
    void paintEvent(QPaintEvent*) override {
        // Both widgets run this method. For an icon it asks whether its frame draws it; for a
        // frame m_frame is null, and it goes on to paint.
        if (Carries(m_frame, this)) return;
        QPainter p(this);
        Draw(p, pixmap(), rect());
        // The two are siblings, so the icon's geometry is in the parent's coordinates. With the
        // frame at (100, 80) and the icon at (108, 88), the icon is drawn at (8, 8) in the frame.
        if (Carries(this, m_icon)) Draw(p, m_icon->pixmap(), m_icon->geometry().translated(-pos()));
    }

private:
    // Whether `frame` draws `icon` now: both shown, the icon directly above
    // the frame and inside it.
    static bool Carries(const GroupPicture* frame, const GroupPicture* icon) {
        // Hiding either widget ends the sharing, and a visible icon then paints itself again.
        if (!frame || !icon || !frame->isVisible() || !icon->isVisible()) return false;
        if (!frame->geometry().contains(icon->geometry())) return false;
        // Qt keeps sibling widgets in this list in stacking order, lowest first. If something lies
        // between frame and icon, each paints itself, or the icon would end up beneath that
        // widget.
        const QObjectList& order = frame->parentWidget()->children();
        const qsizetype at = order.indexOf(const_cast<GroupPicture*>(frame));
        return at >= 0 && at + 1 < order.size() && order[at + 1] == icon;
    }
    static void Draw(QPainter& p, const QPixmap& picture, const QRect& r) {
        if (picture.isNull()) return;
        // At equal sizes the pixels are copied as they are, which is faster and sharper than
        // smooth scaling.
        if (picture.size() == r.size()) {
            p.drawPixmap(r.topLeft(), picture);
            return;
        }
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawPixmap(r, picture);
    }

    // Guarded pointers: when one widget of the pair is deleted, the other sees null and paints
    // alone.
    QPointer<GroupPicture> m_icon;   // on a flash frame
    QPointer<GroupPicture> m_frame;  // on an icon
};

}  // namespace

Form_EMapMonitor::Form_EMapMonitor(dravik::DravikControl& dravik, eventmonitor::EventMonitorShell& shell,
                                   EMapMonitorLogic::Seams seams, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint),
      m_ImageList_EMap(MakeImageListEMap()),
      m_ImageList_Info(MakeImageListInfo()),
      m_ImageList_Flash(MakeImageListFlash()),
      m_ImageList_Event(mainviewer::MakeImageListEvent()),
      m_rowFont(QStringLiteral("Verdana"), 8),
      m_logic(*this, shell, [&] {
          // The streaming control given to the form goes into the seams before they are moved into
          // the logic. The logic also gets the form itself as its view, before BuildSkin and
          // BuildMapArea have made the widgets.
          seams.dravik = &dravik;
          return std::move(seams);
      }()) {
    setObjectName(QString::fromLatin1(EMapMonitorLogic::kFormName));
    // Closing deletes the form, so it must be created with new and its address not used after the
    // close.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("EMap Monitor"));
    setFont(QFont(QStringLiteral("Verdana"), 8));
    resize(1024, 768);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
    BuildSkin();
    BuildMapArea();
    // The timers are only set up here; Changed starts and stops them by the logic's flags.
    m_Timer_Flash.setObjectName(QStringLiteral("Timer_Flash"));
    m_Timer_Flash.setInterval(EMapMonitorLogic::kFlashMs);
    m_DurationTime.setObjectName(QStringLiteral("DurationTime"));
    m_DurationTime.setInterval(EMapMonitorLogic::kDurationMs);
    // The timers only clock the logic.
    connect(&m_Timer_Flash, &QTimer::timeout, this, [this] { m_logic.alarms.Timer_Flash_Timer(); });
    connect(&m_DurationTime, &QTimer::timeout, this, [this] { m_logic.alarms.DurationTime_Timer(); });
}

Form_EMapMonitor::~Form_EMapMonitor() {
    // Covers a form destroyed without having been closed, for example together with its parent.
    if (m_logic.Loaded()) Form_Unload();
    // The override cursor belongs to the whole application and would outlive the window.
    if (m_dragCursor) QGuiApplication::restoreOverrideCursor();
}

// ---------------------------------------------------------------- the window's definition

void Form_EMapMonitor::BuildSkin() {
    for (int k = 0; k < kSkinPieces; ++k) {
        auto* piece = FormMake<QLabel>(this, QStringLiteral("ImgSkin"), k);
        piece->setPixmap(emap::BuiltInSkinPicture(k));
        // Pieces that are not stretched are shown at their own size from the upper left corner, as
        // aligned below.
        piece->setScaledContents(IsStretchedPiece(k));
        piece->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // Without tracking, Qt reports moves only while a button is held, and the event filter
        // would get none from a pointer passing over.
        piece->setMouseTracking(true);
        piece->installEventFilter(this);
        FormPlace(piece, {0, 0, DesignPieceSize(k).width, DesignPieceSize(k).height});
        m_ImgSkin[size_t(k)] = piece;
    }
    for (int k = 0; k < 2; ++k) {
        auto* back = FormMake<QLabel>(this, QStringLiteral("ImgBack"), k);
        back->setPixmap(CloseButtonPicture(k == 1));
        back->setScaledContents(true);
        back->setMouseTracking(true);
        back->installEventFilter(this);
        back->setCursor(Qt::PointingHandCursor);
        back->resize(FormPx(405), FormPx(405));
        // The second picture is the one for the pointer over the button. It waits hidden until
        // SyncFrame shows it.
        back->setVisible(k == 0);
        m_ImgBack[size_t(k)] = back;
    }
    const QColor grey(0xD9, 0xD9, 0xD9);
    for (int k = 0; k < 2; ++k) {
        // Only the first label has a caption tag; the second gets its text from the logic alone.
        auto* label =
            FormMake<QLabel>(this, QStringLiteral("Lb_EmapInfo"), k, k == 0 ? "Caption:706" : nullptr);
        FormBackground(label, grey);
        m_Lb_EmapInfo[size_t(k)] = label;
    }
    m_Lb_EmapInfo[0]->setText(QStringLiteral("Emap Group "));
    m_Chk_AutoSwitch = FormMake<QCheckBox>(this, QStringLiteral("Chk_AutoSwitch"), -1, "Caption:711");
    m_Chk_AutoSwitch->setText(QStringLiteral("Auto Switch"));
    FormBackground(m_Chk_AutoSwitch, grey);
    // Changed also sets the box from the logic. That fires this signal with the value the logic
    // already holds, so the two don't chase each other.
    connect(m_Chk_AutoSwitch, &QCheckBox::toggled, this, [this](bool on) { m_logic.Chk_AutoSwitch = on; });
}

void Form_EMapMonitor::BuildMapArea() {
    // Not made with FormMake, because its constructor also takes the picture it paints.
    m_Pic_MainMap = new MapArea(this, m_map);
    m_Pic_MainMap->setObjectName(QStringLiteral("Pic_MainMap"));
    m_Pic_MainMap->setAcceptDrops(true);
    m_Pic_MainMap_Tmp = FormMake<QLabel>(m_Pic_MainMap, QStringLiteral("Pic_MainMap_Tmp"));
    m_Pic_MainMap_Tmp->hide();
    m_TreeView_Emap = FormMake<QTreeWidget>(m_Pic_MainMap, QStringLiteral("TreeView_Emap"));
    m_TreeView_Emap->hide();
    m_frame_imgSmallMap = FormMake<QFrame>(m_Pic_MainMap, QStringLiteral("frame_imgSmallMap"));
    // The title strip of 255 and the picture of 2895 below it add up to the frame's height of
    // 3150.
    FormPlace(m_frame_imgSmallMap, {0, 0, 4050, 3150});
    m_Lb_SmallMap = FormMake<QLabel>(m_frame_imgSmallMap, QStringLiteral("Lb_SmallMap"));
    FormPlace(m_Lb_SmallMap, {0, 0, 4020, 255});
    m_Lb_SmallMap->setAutoFillBackground(true);
    QPalette title = m_Lb_SmallMap->palette();
    title.setColor(QPalette::WindowText, Qt::white);
    m_Lb_SmallMap->setPalette(title);
    m_imgSmallMap = FormMake<QLabel>(m_frame_imgSmallMap, QStringLiteral("imgSmallMap"));
    FormPlace(m_imgSmallMap, {0, 255, 4050, 2895});
    m_imgSmallMap->setScaledContents(true);
    m_imgSmallMap->setFrameShape(QFrame::Box);
    // Presses and double clicks are taken from the overview picture; the title strip and the group
    // icon have no filter.
    m_imgSmallMap->installEventFilter(this);
    m_Img_Group = FormMake<QLabel>(m_frame_imgSmallMap, QStringLiteral("Img_Group"));
    FormPlace(m_Img_Group, {0, 255, 480, 480});
    m_frame_imgSmallMap->hide();
}

// ---------------------------------------------------------------- the life cycle

void Form_EMapMonitor::Form_Load() {
    // The receiver is there before the logic loads and goes after the logic has unloaded, so the
    // logic is covered for its whole loaded time.
    m_receiver = std::make_unique<ScopedEventReceiver>(EMapMonitorLogic::kFormName, this);
    m_logic.Form_Load();
    Changed();
}

// Both closeEvent and the destructor come here; the test makes the second call do nothing. The
// drag ends first, while the logic is still loaded.
void Form_EMapMonitor::Form_Unload() {
    if (!m_logic.Loaded()) return;
    m_logic.EndDrag();
    m_logic.Form_Unload();
    m_receiver.reset();
}

void Form_EMapMonitor::closeEvent(QCloseEvent* e) {
    Form_Unload();
    e->accept();
}

void Form_EMapMonitor::ImgBack_Click(int16_t) {
    m_logic.ImgBack_Click();
    // The window goes: unloaded now, deleted once it closed.
    close();
}

// ---------------------------------------------------------------- EMapMonitorView

void Form_EMapMonitor::PlaceWindow(const TwRect& r) {
    move(FormPx(r.left), FormPx(r.top));
    // Laid out once for this monitor; the window has no border to resize by.
    setFixedSize(FormPx(r.width), FormPx(r.height));
}

void Form_EMapMonitor::TakeLogoIcon() {
    // An application without a window icon gives a null icon; the program's own picture then takes
    // its place.
    const QIcon icon = QGuiApplication::windowIcon();
    setWindowIcon(icon.isNull() ? QIcon(mainviewer::ProgramIcon()) : icon);
}

// On failure the built-in picture stays and the caller gets nothing. Otherwise it gets the
// picture's size in twips, the unit of the skin layout.
std::optional<TwSize> Form_EMapMonitor::LoadSkinPicture(int piece, const std::string& file) {
    QPixmap picture;
    if (!picture.load(QString::fromStdString(file))) return std::nullopt;
    m_ImgSkin.at(size_t(piece))->setPixmap(picture);
    return TwSize{picture.width() * kTwipsPerPixel, picture.height() * kTwipsPerPixel};
}

void Form_EMapMonitor::ApplySkin(const SkinLayout& l) {
    for (int k = 0; k < kSkinPieces; ++k) FormPlace(m_ImgSkin[size_t(k)], l.skin[size_t(k)]);
    for (QLabel* back : m_ImgBack) FormPlace(back, l.back);
    for (int k = 0; k < 2; ++k) FormPlace(m_Lb_EmapInfo[size_t(k)], l.info[size_t(k)]);
    FormPlace(m_Chk_AutoSwitch, l.autoSwitch);
    FormPlace(m_Pic_MainMap, l.map);
    m_Pic_MainMap_Tmp->move(FormPx(l.mapTmp.x), FormPx(l.mapTmp.y));
    // Lowering one piece after the other puts the last one at the very bottom, so a piece with a
    // smaller number lies above one with a larger number.
    for (QLabel* piece : m_ImgSkin) piece->lower();
    // Both lie at the same spot. The second is raised last, so it covers the first while it is
    // visible.
    for (QLabel* back : m_ImgBack) back->raise();
}

void Form_EMapMonitor::BringMapToFront() {
    m_Pic_MainMap->raise();
    // The overview is a child of the map area, so this raises it above the icons and boxes there,
    // not above the window's other parts.
    m_frame_imgSmallMap->raise();
}

void Form_EMapMonitor::SetSmallMapDragIcon() {
    m_imgSmallMap->setProperty("DragIcon", m_ImageList_EMap.Picture(6));
}

void Form_EMapMonitor::ApplyTagCaptions() {
    // Sets the labels directly. The logic's texts are then noted as shown without being applied,
    // so that Changed finds no difference and does not overwrite the translated captions.
    UiLanguage::ChangeLanguage(this);
    // The fitted captions stay until a drawing sets another text.
    m_shownInfo[0] = m_logic.Lb_EmapInfo[0];
    m_shownAutoSwitch = m_logic.Chk_AutoSwitchCaption;
}

bool Form_EMapMonitor::LoadMapPicture(const std::string& path, TwSize area, std::string& why) {
    const bool loaded = m_map.Load(path, QSize(FormPx(area.width), FormPx(area.height)), why);
    // Asked for whatever the result, so the area shows what m_map holds after the attempt.
    m_Pic_MainMap->update();
    return loaded;
}

void Form_EMapMonitor::ClearMapPicture() {
    m_map.Clear();
    m_Pic_MainMap->update();
}

bool Form_EMapMonitor::LoadSmallMapPicture(const std::string& path, TwSize size, std::string& why) {
    const bool loaded = m_smallMap.Load(path, QSize(FormPx(size.width), FormPx(size.height)), why);
    // Unlike the map area, the label keeps a pixmap of its own, so it must be handed over again
    // after each load. A null image empties the label.
    m_imgSmallMap->setPixmap(QPixmap::fromImage(m_smallMap.Image()));
    return loaded;
}

void Form_EMapMonitor::ClearSmallMapPicture() {
    m_smallMap.Clear();
    m_imgSmallMap->clear();
}

// Measures with the font MakeControl gives the rows. If the two fonts differed, the event picture
// behind the text would overlap it or leave a gap.
double Form_EMapMonitor::EventRowWidth(const std::string& text) {
    return QFontMetricsF(m_rowFont).horizontalAdvance(QString::fromStdString(text)) * kTwipsPerPixel;
}

// Gives the logic the video control of a group. Without make, a tile that does not exist yet gives
// null; a k outside the logic's set gives null in both cases.
pellion::CPellionCtrl* Form_EMapMonitor::Tile(int set, int k, bool make) {
    auto& groups = m_groups.at(size_t(set));
    if (k < 0 || size_t(k) >= m_logic.sets.at(size_t(set)).size()) return nullptr;
    // The widget list grows in Changed and can be shorter than the logic's set when a tile is
    // asked for in between.
    if (size_t(k) >= groups.size()) {
        if (!make) return nullptr;
        groups.resize(size_t(k) + 1);
    }
    // A reference to the slot, so that the new tile is stored in the group at once.
    QWidget*& tile = groups[size_t(k)].w[size_t(GC::Video)];
    if (!tile && make) {
        tile = MakeControl(set, k, GC::Video);
        // The new tile is hidden and unplaced. Forgetting what was last shown makes the next
        // SyncGroup apply its whole state.
        groups[size_t(k)].shown[size_t(GC::Video)].reset();
    }
    // The cast holds because MakeControl puts nothing but a CPellionCtrl into the Video slot.
    return static_cast<pellion::CPellionCtrl*>(tile);
}

QWidget* Form_EMapMonitor::GroupWidget(int set, int k, GroupControl c) const {
    const auto& groups = m_groups.at(size_t(set));
    // A negative k becomes a very large size_t, fails the comparison and gives null.
    return size_t(k) < groups.size() ? groups[size_t(k)].w[size_t(c)] : nullptr;
}

std::vector<pellion::CPellionCtrl*> Form_EMapMonitor::MadeTiles() const {
    std::vector<pellion::CPellionCtrl*> tiles;
    for (const auto& groups : m_groups)
        for (const GroupWidgets& g : groups)
            if (QWidget* t = g.w[size_t(GC::Video)]) tiles.push_back(static_cast<pellion::CPellionCtrl*>(t));
    return tiles;
}

// ---------------------------------------------------------------- mirroring the logic

QWidget* Form_EMapMonitor::MakeControl(int set, int k, GroupControl c) {
    // The names matter beyond their looks: eventFilter tells the two sets apart by the trailing
    // "_" when it passes on clicks.
    const QString name = QString::fromLatin1(kFormGroupNames[set == 1 ? 1 : 0][size_t(c)]);
    QWidget* w = nullptr;
    switch (c) {
        case GC::Video: {
            auto* tile = new pellion::CPellionCtrl(m_Pic_MainMap);
            tile->setObjectName(name);
            tile->setProperty("Index", k);
            // The tile's own press and release drag its box (its moves come
            // through the event filter).
            const auto s = int16_t(set);
            const auto index = int16_t(k);
            // Set and index can be captured by value because a widget keeps its place for life:
            // Changed removes groups only from the end of the list.
            connect(tile, &pellion::CPellionCtrl::MouseDown, this, [this, s, index](short, short, int, int) {
                m_logic.InfoContent_Event(s, GC::Video, index, InfoContentEvent::MouseDown);
            });
            connect(tile, &pellion::CPellionCtrl::MouseUp, this, [this, s, index](short, short, int, int) {
                m_logic.InfoContent_Event(s, GC::Video, index, InfoContentEvent::MouseUp);
            });
            w = tile;
            break;
        }
        case GC::lbZelm_No:
        case GC::lbName:
        case GC::lbCh_Num:
        case GC::lbEvent: {
            auto* row = FormMake<QLabel>(m_Pic_MainMap, name, k);
            row->setFont(m_rowFont);
            // Lets the box picture beneath show through around the letters.
            row->setAttribute(Qt::WA_TranslucentBackground);
            row->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            w = row;
            break;
        }
        default: {
            auto* picture = FormMake<GroupPicture>(m_Pic_MainMap, name, k);
            picture->setScaledContents(true);
            w = picture;
            break;
        }
    }
    // The icons open boxes with a click and their maps with a double click;
    // a box picture's click raises its box; the box and what lies on it drag
    // the box. The flash frame has no handler.
    w->setProperty(kFormSetProperty, set);
    // FormGroupOf reads these two back. The tile carries them too, but DragFilter leaves its press
    // and release to the signals connected above.
    w->setProperty(kFormControlProperty, int(c));
    if (c != GC::Img_Flash) w->installEventFilter(this);
    w->hide();
    // A new child widget lies on top of its siblings, the overview included, until Restack puts it
    // in order.
    m_restack = true;
    return w;
}

// Brings one group's widgets to the state of its model. g.shown holds a copy of what was last
// applied, so the comparison needs no question to the widgets; an empty one forces a full update.
void Form_EMapMonitor::SyncGroup(int set, int k) {
    const IconGroup& model = m_logic.sets[size_t(set)][size_t(k)];
    GroupWidgets& g = m_groups[size_t(set)][size_t(k)];
    for (int c = 0; c < kGroupControls; ++c) {
        const EMapControl& m = model.controls[size_t(c)];
        QWidget*& w = g.w[size_t(c)];
        std::optional<EMapControl>& shown = g.shown[size_t(c)];
        if (!w) {
            // A control that has not been visible yet gets no widget, which keeps a map with many
            // closed boxes cheap.
            if (!m.visible) continue;
            w = MakeControl(set, k, GC(c));
            shown.reset();
        }
        // Most ticks change a few controls of a few groups: the others are
        // left alone, so nothing repaints for them.
        if (shown && *shown == m) continue;
        // Both must be worked out before the line that overwrites shown, or they would be true
        // each time.
        const bool placed = shown && shown->rect == m.rect;
        const bool pictured = shown && shown->picture == m.picture;
        shown = m;
        if (!placed) FormPlace(w, m.rect);
        switch (GC(c)) {
            case GC::ImgPoint:
            case GC::ImgInfo:
            case GC::Img_EventType:
            case GC::Img_Flash:
                if (!pictured) {
                    // The same picture number means another picture in each list, so the list has
                    // to go with the control.
                    const mainviewer::ImageList& list = GC(c) == GC::ImgPoint    ? m_ImageList_EMap
                                                        : GC(c) == GC::ImgInfo   ? m_ImageList_Info
                                                        : GC(c) == GC::Img_Flash ? m_ImageList_Flash
                                                                                 : m_ImageList_Event;
                    static_cast<QLabel*>(w)->setPixmap(list.Picture(m.picture));
                }

                if (GC(c) == GC::ImgPoint) {
                    const QString tip = QString::fromStdString(m.text);
                    if (w->toolTip() != tip) w->setToolTip(tip);
                    const QString tag = QString::fromStdString(m.tag);
                    if (w->property("Tag").toString() != tag) w->setProperty("Tag", tag);
                }
                break;
            case GC::Video: {
                auto* tile = static_cast<pellion::CPellionCtrl*>(w);
                if (tile->bPtzMode() != m.ptzMode) tile->SetbPtzMode(m.ptzMode);
                break;
            }
            default: {
                auto* row = static_cast<QLabel*>(w);
                const QString text = QString::fromStdString(m.text);
                if (row->text() != text) row->setText(text);
                const QColor ink = m.red ? QColor(255, 0, 0) : QColor(255, 255, 255);
                // Setting a palette makes the label repaint, so it is done only when the ink
                // really changes.
                if (row->palette().color(QPalette::WindowText) != ink) {
                    QPalette p = row->palette();
                    p.setColor(QPalette::WindowText, ink);
                    row->setPalette(p);
                }
                break;
            }
        }
        // Asks for visibility relative to the map area: isVisible() would be false for the whole
        // group while the window itself is hidden. Showing comes last, so the widget appears with
        // its place and content already right.
        if (w->isVisibleTo(m_Pic_MainMap) != m.visible) w->setVisible(m.visible);
    }
    // Done after the loop, since either widget may have been made in this pass.
    GroupPicture::Pair(static_cast<GroupPicture*>(g.w[size_t(GC::ImgPoint)]),
                       static_cast<GroupPicture*>(g.w[size_t(GC::Img_Flash)]));
}

// Puts the visible widgets into the order of the logic's z numbers. The logic's sets must be at
// least as long as m_groups, which Changed sees to before it calls this.
void Form_EMapMonitor::Restack(bool force) {
    // Only the order of what is shown matters; a hidden widget is restacked
    // when it shows.
    std::vector<std::pair<uint64_t, QWidget*>> order;
    for (int s = 0; s < 2; ++s)
        for (size_t k = 0; k < m_groups[size_t(s)].size(); ++k)
            for (int c = 0; c < kGroupControls; ++c) {
                QWidget* w = m_groups[size_t(s)][k].w[size_t(c)];
                const EMapControl& m = m_logic.sets[size_t(s)][k].controls[size_t(c)];
                if (w && m.visible) order.emplace_back(m.z, w);
            }
    // Stable, so widgets with the same z keep the order of set, group and control in which they
    // were collected.
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<QWidget*> stack;
    stack.reserve(order.size());
    for (const auto& entry : order) stack.push_back(entry.second);
    // An unchanged order needs no raising. Force skips this test, for a new widget or a removed
    // group may have disturbed the real order.
    if (!force && stack == m_stack) return;
    // Each raise puts a widget on top, so going from the lowest to the highest z leaves the right
    // order. The overview follows, to stay above the icons and boxes.
    for (QWidget* w : stack) w->raise();
    m_frame_imgSmallMap->raise();
    m_stack = std::move(stack);
}

// Brings the window to the logic's current state; calling it without a change costs only
// comparisons. The groups come first, because making a widget there asks for the restacking that
// follows.
void Form_EMapMonitor::Changed() {
    // Groups the logic unloaded go with their widgets (their tiles were
    // disconnected before).
    for (int s = 0; s < 2; ++s) {
        auto& groups = m_groups[size_t(s)];
        const size_t count = m_logic.sets[size_t(s)].size();
        // Surplus groups are taken from the end, which leaves the indexes of the others as they
        // are.
        while (groups.size() > count) {
            // Later: the widget may be the one whose double click drew the map.
            for (QWidget* w : groups.back().w)
                if (w) {
                    w->hide();
                    w->deleteLater();
                }
            groups.pop_back();
            m_restack = true;
        }
        // New groups start without widgets; SyncGroup makes those that are visible.
        groups.resize(count);
        for (size_t k = 0; k < count; ++k) SyncGroup(s, int(k));
    }
    // A stack count that differs from the one last applied means the logic has changed its order
    // since.
    if (m_restack || m_stackedZ != m_logic.StackCount()) {
        Restack(m_restack);
        m_stackedZ = m_logic.StackCount();
        m_restack = false;
    }
    for (int k = 0; k < 2; ++k)
        if (m_shownInfo[size_t(k)] != m_logic.Lb_EmapInfo[size_t(k)]) {
            m_shownInfo[size_t(k)] = m_logic.Lb_EmapInfo[size_t(k)];
            m_Lb_EmapInfo[size_t(k)]->setText(QString::fromStdString(m_shownInfo[size_t(k)]));
        }
    if (m_shownAutoSwitch != m_logic.Chk_AutoSwitchCaption) {
        m_shownAutoSwitch = m_logic.Chk_AutoSwitchCaption;
        m_Chk_AutoSwitch->setText(QString::fromStdString(m_shownAutoSwitch));
    }
    // The test avoids needless signals; the handler of toggled writes the same value back to the
    // logic.
    if (m_Chk_AutoSwitch->isChecked() != m_logic.Chk_AutoSwitch)
        m_Chk_AutoSwitch->setChecked(m_logic.Chk_AutoSwitch);
    SyncFrame();
    SyncDragCursor();
    for (auto [timer, on] : {std::pair{&m_Timer_Flash, m_logic.Timer_FlashEnabled},
                             std::pair{&m_DurationTime, m_logic.DurationTimeEnabled}}) {
        // Starting a running QTimer begins its interval anew, so frequent calls of Changed would
        // keep putting the tick off.
        if (on && !timer->isActive()) timer->start();
        if (!on && timer->isActive()) timer->stop();
    }
}

// Compares the window's remaining state as one value, then applies the fields that differ.
void Form_EMapMonitor::SyncFrame() {
    const EMapMonitorLogic& l = m_logic;
    // The values must stand in the order of ShownState's fields, because they are assigned by
    // position.
    ShownState now{l.caption,
                   l.ImgBackHover,
                   l.frame_imgSmallMapVisible,
                   l.frame_imgSmallMap,
                   l.imgSmallMap,
                   l.Img_Group,
                   l.imgSmallMapToolTip,
                   l.Img_GroupToolTip,
                   l.Lb_SmallMapCaption,
                   l.Img_GroupPicture,
                   l.Lb_SmallMapBackColor};
    // Before the first call m_shown is empty and equals nothing, so everything gets applied once.
    if (m_shown == now) return;
    // The old state is moved out before the new one replaces it, for changed() to compare the two.
    const std::optional<ShownState> was = std::move(m_shown);
    m_shown = std::move(now);
    const ShownState& s = *m_shown;
    const auto changed = [&](auto ShownState::*field) { return !was || (*was).*field != s.*field; };
    if (changed(&ShownState::caption)) setWindowTitle(QString::fromStdString(s.caption));
    m_ImgBack[1]->setVisible(s.backHover);
    m_frame_imgSmallMap->setVisible(s.smallMapVisible);
    if (changed(&ShownState::frame)) FormPlace(m_frame_imgSmallMap, s.frame);
    if (changed(&ShownState::smallMap)) FormPlace(m_imgSmallMap, s.smallMap);
    if (changed(&ShownState::smallMapTip)) m_imgSmallMap->setToolTip(QString::fromStdString(s.smallMapTip));
    if (changed(&ShownState::group)) FormPlace(m_Img_Group, s.group);
    if (changed(&ShownState::groupPicture)) {
        m_Img_Group->setPixmap(m_ImageList_EMap.Picture(s.groupPicture));
        // The icon must lie above the overview picture, its sibling in the same frame.
        m_Img_Group->raise();
    }
    if (changed(&ShownState::groupTip)) m_Img_Group->setToolTip(QString::fromStdString(s.groupTip));
    if (changed(&ShownState::smallMapCaption))
        m_Lb_SmallMap->setText(QString::fromStdString(s.smallMapCaption));
    if (changed(&ShownState::smallMapColour)) {
        // The colour holds red in its lowest byte, then green and blue: 0xFF8000 gives red 0,
        // green 128, blue 255.
        const uint32_t bgr = s.smallMapColour;
        FormBackground(m_Lb_SmallMap,
                       QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF)));
    }
}

// Qt stacks override cursors, so each one set needs exactly one restore. m_dragCursor remembers
// whether one is set and keeps repeated calls from adding more.
void Form_EMapMonitor::SyncDragCursor() {
    // The drag shows image 6 of ImageList_EMap(0) wherever the pointer goes.
    const bool dragging = m_logic.Dragging().has_value();
    if (dragging == m_dragCursor) return;
    m_dragCursor = dragging;
    if (dragging)
        QGuiApplication::setOverrideCursor(QCursor(m_ImageList_EMap.Picture(6)));
    else
        QGuiApplication::restoreOverrideCursor();
}

// ---------------------------------------------------------------- the close button and the skin

bool Form_EMapMonitor::DragFilter(QObject* watched, QEvent* e) {
    // Feeds presses, moves and releases into the logic's drag. It returns false throughout, and
    // eventFilter ignores the result, so the event still reaches its widget and the click
    // handling.
    const auto type = e->type();
    if (type == QEvent::MouseMove && m_logic.Dragging()) {
        // The pointer in the map area's twips, wherever the pressed control
        // went meanwhile.
        const QPointF p = m_Pic_MainMap->mapFromGlobal(static_cast<QMouseEvent*>(e)->globalPosition());
        // Qt sends the moves to the pressed widget until the button is released, so positions
        // outside the area arrive as well. DragMove needs them to notice the leave.
        m_logic.DragMove(p.x() * kTwipsPerPixel, p.y() * kTwipsPerPixel);
        return false;
    }
    const auto group = FormGroupOf(watched);
    if (!group) {
        // The overview belongs to no icon group, so the end of its drag is caught here.
        if (type == QEvent::MouseButtonRelease && watched == m_imgSmallMap) m_logic.EndDrag();
        return false;
    }
    const auto [set, c] = *group;
    const int16_t k = FormIndexOf(watched);
    // The tile reports its own press and release.
    if (c == GC::Video || c == GC::ImgPoint) return false;
    if (type == QEvent::MouseButtonPress) {
        // The box picture starts its drag directly; InfoContentHandler has no action for it. Its
        // raise comes with the click that eventFilter reports.
        if (c == GC::ImgInfo)
            m_logic.InfoBeginDrag(set, k);
        else
            m_logic.InfoContent_Event(set, c, k, InfoContentEvent::MouseDown);
    } else if (type == QEvent::MouseButtonRelease) {
        if (c == GC::ImgInfo) {
            m_logic.EndDrag();
        } else {
            // The drag ends first, then a left release over the widget counts as a click and may
            // raise the box.
            m_logic.InfoContent_Event(set, c, k, InfoContentEvent::MouseUp);
            if (FormReleaseInside(watched, e)) m_logic.InfoContent_Event(set, c, k, InfoContentEvent::Click);
        }
    }
    return false;
}

// Sorts the mouse events of the watched widgets into drag, click, double click and move. It
// returns true only for an icon's or the overview's double click and for a click on the close
// button; other events go on to their widgets.
bool Form_EMapMonitor::eventFilter(QObject* watched, QEvent* e) {
    // Events the gate refuses must not reach the logic, so this comes before everything else.
    if (InputGate::Refused(watched, e)) return QWidget::eventFilter(watched, e);
    const auto type = e->type();
    // Only the mouse is watched (the paint events of every icon pass here).
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease &&
        type != QEvent::MouseButtonDblClick && type != QEvent::MouseMove)
        return QWidget::eventFilter(watched, e);
    // Runs before the clicks are handled, so a release has ended its drag by the time the click
    // handler is called.
    DragFilter(watched, e);
    const QString name = watched->objectName();
    if (type == QEvent::MouseButtonDblClick &&
        (name == QLatin1String("ImgPoint") || name == QLatin1String("ImgPoint_"))) {
        // The release that ends a double click is no click.
        m_releaseEndsDblClick = true;
        // Qt reports press, release, double click, release. The first release has already counted
        // as a click; the flag set above holds back the second.
        if (name == QLatin1String("ImgPoint"))
            m_logic.ImgPoint_DblClick(FormIndexOf(watched));
        else
            m_logic.ImgPoint__DblClick(FormIndexOf(watched));
        // Drawing another map may have hidden this icon and marked it for deletion, so nothing
        // more is done with it.
        return true;
    }
    if (type == QEvent::MouseButtonRelease && m_releaseEndsDblClick) {
        // The next release on a watched widget uses the flag up, and later clicks count again.
        m_releaseEndsDblClick = false;
    } else if (type == QEvent::MouseButtonRelease && FormReleaseInside(watched, e)) {
        emap::EMapAlarms& alarms = m_logic.alarms;
        const int16_t k = FormIndexOf(watched);
        if (name == QLatin1String("ImgPoint")) alarms.ImgPoint_Click(k);
        if (name == QLatin1String("ImgPoint_")) alarms.ImgPoint__Click(k);
        if (name == QLatin1String("ImgInfo")) alarms.ImgInfo_Click(k);
        if (name == QLatin1String("ImgInfo_")) alarms.ImgInfo__Click(k);
    }
    if (watched == m_imgSmallMap) {
        if (type == QEvent::MouseButtonDblClick) {
            m_logic.imgSmallMap_DblClick();
            return true;
        }
        if (type == QEvent::MouseButtonPress) {
            // The logic takes button numbers: 1 for left, its own constant for right and 4 for
            // whatever else was pressed.
            const Qt::MouseButton b = static_cast<QMouseEvent*>(e)->button();
            m_logic.imgSmallMap_MouseDown(b == Qt::RightButton ? EMapMonitorLogic::kRightButton
                                                               : int16_t(b == Qt::LeftButton ? 1 : 4));
        }
    }
    if (name == QLatin1String("ImgSkin")) {
        // These moves come without a pressed button as well, because BuildSkin turned tracking on.
        if (type == QEvent::MouseMove) ImgSkin_MouseMove(FormIndexOf(watched));
    } else if (name == QLatin1String("ImgBack")) {
        if (type == QEvent::MouseMove) ImgBack_MouseMove(FormIndexOf(watched));
        if (type == QEvent::MouseButtonRelease && FormReleaseInside(watched, e)) {
            ImgBack_Click(FormIndexOf(watched));
            // The click has closed the window, so the event ends here instead of going on to the
            // button.
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}
