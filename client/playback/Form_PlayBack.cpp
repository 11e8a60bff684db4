/*
 * Builds the frameless playback window out of Qt widgets and carries out what the playback, search
 * and strip logic ask of it. Most mouse input arrives through eventFilter, which recognises
 * widgets by pointer or object name and forwards the action to m_logic, m_searchLogic or m_strip.
 * The logic answers through the view methods, which look widgets up by control and index in
 * m_controls or in the member arrays. The constructor creates the logic first and the widgets
 * after it. Opening then needs the window size and the skin pictures before SkinInput measures
 * them, and ApplyLayout puts the resulting places on the widgets.
 */
#include "client/playback/Form_PlayBack.h"

#include "client/grid/ImageList2.h"
#include "client/grid/TileIcons.h"
#include "client/monitor/HostMonitorRequests.h"
#include "client/playback/PlaybackPictures.h"
#include "common/command/Form_COM.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "common/ui/ChangeLanguage.h"
#include "common/ui/InputGate.h"
#include "common/ui/MessageBox.h"
#include "common/ui/Module_PublicFunction_DrawUi.h"
#include "common/ui/WidgetLook.h"
#include "display/PellionCtrl.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGuiApplication>
#include <QImageReader>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QTableWidget>

#include <cmath>
#include <stdexcept>

using namespace playback;

namespace {

// One list of widgets per Ctl value, so this count holds only while imgRetBtn is the last
// enumerator. A value added behind it would make Register index past the end of m_controls.
constexpr size_t kCtlCount = size_t(Ctl::imgRetBtn) + 1;
const QColor kPbPanelBack(247, 247, 249);  // &HF9F7F7
const QColor kPbStripBack(217, 217, 217);  // &HD9D9D9
const QColor kPbTitleBack(64, 64, 64);
const QColor kPbTitleInk(192, 192, 192);
const QColor kPbHourGrey(128, 128, 128);

QString Qs(const std::string& s) {
    return QString::fromStdString(s);
}

// A rectangle in twips as pixels.
playback::Rect InPixels(const playback::Rect& twips) {
    return {twips.x / kTwipsPerPixel, twips.y / kTwipsPerPixel, twips.w / kTwipsPerPixel,
            twips.h / kTwipsPerPixel};
}

// Takes a rectangle already in pixels. Giving it one in twips would place the widget far too large
// and too far out; PlaceTwips is the counterpart for those.
void PlaceAt(QWidget* w, const playback::Rect& px) {
    const PixelRect e = Edges(px);
    w->setGeometry(e.x, e.y, e.w, e.h);
}

void PlaceTwips(QWidget* w, const playback::Rect& twips) {
    PlaceAt(w, InPixels(twips));
}

// Moves a control to a place in twips, keeping its size.
void MoveTwips(QWidget* w, float x, float y) {
    // The zero width and height only fill the rectangle; of the converted result just x and y are
    // used.
    const PixelRect e = Edges(InPixels({x, y, 0, 0}));
    w->move(e.x, e.y);
}

QFont DesignFont(double points, bool bold = false) {
    return WidgetLook::DesignFont("Verdana", points, bold);
}

// Where a cell of the channel and month grids keeps its picture.
constexpr int kCellPictureRole = Qt::UserRole + 1;

// A cell of the channel and month grids: its background, its picture
// stretched over the whole cell (a day's level bar, the chosen day's frame),
// then its text on top, so that neither hides the other.
class CellPictureDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Paints the whole cell itself without calling the base class, so Qt's own selection highlight
    // and focus frame do not appear in these grids. A role the cell does not carry is skipped or
    // replaced by the option's default.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        painter->save();
        const QVariant back = index.data(Qt::BackgroundRole);
        if (back.canConvert<QBrush>()) painter->fillRect(option.rect, back.value<QBrush>());
        // A cell without this role gives an invalid variant, which converts to a null pixmap, so
        // cells with no picture need no case of their own.
        const QPixmap picture = index.data(kCellPictureRole).value<QPixmap>();
        if (!picture.isNull()) painter->drawPixmap(option.rect, picture);
        const QString text = index.data(Qt::DisplayRole).toString();
        if (!text.isEmpty()) {
            const QVariant font = index.data(Qt::FontRole);
            painter->setFont(font.isValid() ? font.value<QFont>() : option.font);
            const QVariant ink = index.data(Qt::ForegroundRole);
            painter->setPen(ink.canConvert<QBrush>() ? ink.value<QBrush>().color()
                                                     : option.palette.color(QPalette::Text));
            const QVariant align = index.data(Qt::TextAlignmentRole);
            painter->drawText(option.rect, align.isValid() ? align.toInt() : int(Qt::AlignCenter), text);
        }
        painter->restore();
    }
};

}  // namespace

// The two lambdas in the initialiser of m_logic assign m_ownSearch, m_searchLogic, m_hostRequests
// and m_requests. Those members therefore have to be declared ahead of m_logic in the class;
// declared later, their own initialisation would run afterwards and wipe or end what was stored
// here.
Form_PlayBack::Form_PlayBack(PlaybackState& state, dravik::DravikControl& dravik, PlayBackLogic::Seams seams,
                             PlaybackSearch* search, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint),
      m_ImageList1(MakeImageList1()),
      m_logic(
          state, *this,
          [&]() -> PlaybackSearch& {
              // A search handed in by the caller is used as it is, and m_searchLogic is then not
              // set here. That is why the grid and month clicks test that pointer before they use
              // it.
              if (search) return *search;
              Form_PlayBack_SearchLogic::Seams searchSeams;
              // These callbacks refer to m_logic, which does not exist yet while this lambda runs.
              // They may be stored now but called only after construction. The same goes for the
              // view passed along below, whose widgets are not built until the constructor's body.
              searchSeams.log = [this](const std::string& procedure, const std::string& description) {
                  m_logic.Log(procedure, description);
              };
              // Leaving the recorder comes first, then the on-screen text of each pane's tile is
              // emptied.
              searchSeams.leave = [this] {
                  m_logic.LeaveRecorder();
                  for (const Pane& p : m_panes)
                      if (p.tile) p.tile->SetsOsdString(QString());
              };
              searchSeams.v = [this](bool keepSearch) { v(keepSearch); };
              searchSeams.stopVideo = [this] { m_logic.StopVideo(); };
              searchSeams.search = [this] { m_logic.Cmd_PBSearch_Click(); };
              m_ownSearch = std::make_unique<Form_PlayBack_SearchLogic>(
                  state, static_cast<PlayBackView&>(*this), static_cast<SearchCells&>(*this),
                  std::move(searchSeams));
              m_searchLogic = m_ownSearch.get();
              return *m_ownSearch;
          }(),
          [&] {
              // The dravik argument replaces whatever the caller's seams held. If they carry no
              // requests object, the window creates and owns one; either way m_requests keeps the
              // plain pointer that BuildStripLogic later uses for delayed calls, so a supplied
              // object has to outlive those calls.
              seams.dravik = &dravik;
              if (!seams.requests) {
                  m_hostRequests =
                      std::make_unique<eventmonitor::HostMonitorRequests>(FormCom::Host::Existing(), this);
                  seams.requests = m_hostRequests.get();
              }
              m_requests = seams.requests;
              return std::move(seams);
          }()),
      m_controls(kCtlCount),
      m_ImageList_Event(mainviewer::MakeImageListEvent()) {
    setObjectName(QString::fromLatin1(PlayBackLogic::kFormName));
    // Closing the window also schedules its deletion, so it has to be created with new, and nobody
    // may keep using a pointer to it after close().
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Playback"));
    setFont(DesignFont(8.25));
    WidgetLook::Paint(this, QColor(28, 36, 46));
    // The design size, centred on the screen until the opening places it.
    resize(1024, 768);
    // Half the window's size is taken off the screen's centre to get the top left corner. On a
    // 1920 by 1080 screen at the origin this is (959, 539) minus (511, 383), so the window goes to
    // (448, 156).
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());

    // Siblings created later lie above earlier ones, so the skin comes first. The panel has to be
    // built before the connections below, which take grids out of m_grids, and the strip's logic
    // comes last because it works on the widgets of slot 0.
    BuildSkin();
    BuildPanes();
    BuildPanel();
    BuildBottomBar();
    BuildStrip();
    BuildStripLogic(state, dravik);

    // The entries of this array and the next are matched to m_timers by position, and m_timers is
    // indexed by the Timer values. Both arrays must follow the order of that enumeration, or a
    // timer would run with another one's interval.
    static constexpr std::array<const char*, 3> kTimerNames{"Timer_Avi", "Timer_VideoStatus",
                                                            "Timer_GetImage"};
    static constexpr std::array<int, 3> kIntervals{PlayBackLogic::kAviMs, PlayBackLogic::kVideoStatusMs,
                                                   PlayBackLogic::kGetImageMs};
    for (size_t k = 0; k < m_timers.size(); ++k) {
        m_timers[k].setObjectName(QString::fromLatin1(kTimerNames[k]));
        m_timers[k].setInterval(kIntervals[k]);
    }
    connect(&m_timers[size_t(Timer::Timer_Avi)], &QTimer::timeout, this,
            [this] { m_logic.Timer_Avi_Timer(); });
    connect(m_grids[size_t(Grid::Grid_Zelm_SubCH)], &QTableWidget::cellClicked, this,
            [this](int row, int col) {
                if (m_searchLogic) m_searchLogic->Grid_Zelm_SubCH_Click(row, col);
            });
    connect(m_grids[size_t(Grid::Grid_DateShow)], &QTableWidget::cellClicked, this, [this](int row, int col) {
        if (m_searchLogic) m_searchLogic->Grid_DateShow_Click(row, col);
    });
    connect(&m_timers[size_t(Timer::Timer_VideoStatus)], &QTimer::timeout, this,
            [this] { m_logic.Timer_VideoStatus_Timer(); });
    connect(&m_timers[size_t(Timer::Timer_GetImage)], &QTimer::timeout, this,
            [this] { m_logic.Timer_GetImage_Timer(); });
}

// Covers a window that is deleted without having been closed. The logic has to unload in this body
// because the panes and other child widgets still exist here; QWidget's destructor deletes them
// only afterwards.
Form_PlayBack::~Form_PlayBack() {
    if (m_logic.Loaded()) Form_Unload();
}

// Creates a widget of type W and files it in m_controls, so that Control can find it again. The
// parent owns the widget. The object name is set as well because eventFilter picks its handler by
// that name.
template <class W>
W* Form_PlayBack::Add(QWidget* parent, Ctl control, const char* name, int index) {
    auto* w = new W(parent);
    w->setObjectName(QString::fromLatin1(name));
    w->setProperty("Index", index);
    Register(control, index, w);
    return w;
}

// Stores a plain pointer and takes no ownership. The list grows to fit the index and gaps stay
// null: BuildSkin registers return button 1 first, which gives {null, button 1}, and button 0 then
// fills the gap. A second call for the same index replaces the pointer. The index must be zero or
// more.
void Form_PlayBack::Register(Ctl control, int index, QWidget* w) {
    std::vector<QWidget*>& array = m_controls[size_t(control)];
    if (array.size() <= size_t(index)) array.resize(size_t(index) + 1, nullptr);
    array[size_t(index)] = w;
}

// Throws std::out_of_range for an unknown control, a negative or too large index and a gap left by
// Register alike. Callers may therefore use the result without a null check.
QWidget* Form_PlayBack::Control(Ctl control, int index) const {
    const std::vector<QWidget*>& array = m_controls.at(size_t(control));
    if (index < 0 || size_t(index) >= array.size() || !array[size_t(index)])
        throw std::out_of_range("the window has no control " + std::to_string(int(control)) + "(" +
                                std::to_string(index) + ")");
    return array[size_t(index)];
}

// Neither index is checked. BuildPanes fills the icons from kIconPTZ upwards only; the state
// square is kept apart in Pane::state.
QLabel* Form_PlayBack::PaneIcon(int pane, playback::PaneIcon icon) const {
    return m_panes[size_t(pane)].icons[size_t(icon)];
}

// ---------------------------------------------------------------- the window's design

void Form_PlayBack::BuildSkin() {
    // Each piece starts with a built-in picture, so the window has a complete skin even when
    // Skin_Load later finds no file for it.
    for (int n = 0; n < kSkinPieces; ++n) {
        auto* piece = new QLabel(this);
        piece->setObjectName(QStringLiteral("ImageSkin"));
        piece->setProperty("Index", n);
        // Stretched pieces scale their picture to whatever rectangle the layout gives them.
        // Natural-size pieces show it unscaled, and for those Skin_Load records the size of the
        // loaded picture.
        piece->setScaledContents(!IsNaturalSizePiece(n));
        piece->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        const QPixmap builtIn = BuiltInSkinPicture(n);
        piece->setPixmap(builtIn);
        // Design sizes stand in until Skin_Load has run. SkinInput passes them to the layout, so a
        // piece whose file is missing is still laid out.
        m_skinSizes[size_t(n)] = DesignSkinSizes()[size_t(n)];
        piece->resize(builtIn.size());
        m_ImageSkin[size_t(n)] = piece;
        // Without tracking, Qt reports moves only while a button is held, and ImageSkin_MouseMove
        // would not hear of a pointer that merely passes over the skin.
        piece->setMouseTracking(true);
        piece->installEventFilter(this);
    }
    // The return button is two labels that share one place, of which one is shown at a time. Face
    // 1 is the resting look and face 0 the one under the pointer.
    for (int k : {1, 0}) {
        auto* button = new QLabel(this);
        button->setObjectName(QStringLiteral("imgRetBtn"));
        button->setProperty("Index", k);
        button->setFrameShape(QFrame::Box);
        button->setAlignment(Qt::AlignCenter);
        button->setText(QStringLiteral("X"));
        WidgetLook::Paint(button, k == 0 ? QColor(255, 128, 0) : QColor(54, 70, 88), Qt::white);
        button->resize(int(kReturnButtonW), int(kReturnButtonH));
        button->setCursor(Qt::PointingHandCursor);
        button->installEventFilter(this);
        // Face 0 shows while the pointer is over the button.
        button->setVisible(k == 1);
        m_imgRetBtn[size_t(k)] = button;
        Register(Ctl::imgRetBtn, k, button);
    }
}

void Form_PlayBack::BuildPanes() {
    static constexpr std::array<const char*, kPaneIcons> kIconNames{
        nullptr,         "ImgICON_PTZ",        "imgICON_Sanp",
        "imgICON_Audio", "imgICON_ImgEnhance", "imgICON_KeepRatio",
        "imgICON_AVI"};
    static constexpr std::array<Ctl, kPaneIcons> kIconCtl{
        Ctl::FrameVideo,         Ctl::ImgICON_PTZ,       Ctl::imgICON_Sanp, Ctl::imgICON_Audio,
        Ctl::imgICON_ImgEnhance, Ctl::imgICON_KeepRatio, Ctl::imgICON_AVI};
    // The panes form a grid of two by two. Pane 3, for example, is odd and not below 2, so it
    // starts at 5640 twips across and 4080 down, while pane 0 starts at 360 and 720.
    for (int i = 0; i < kPanes; ++i) {
        Pane& p = m_panes[size_t(i)];
        p.frame = Add<QFrame>(this, Ctl::FrameVideo, "FrameVideo", i);
        p.frame->setFrameShape(QFrame::NoFrame);
        WidgetLook::Paint(p.frame, Qt::black);
        // Design places, twips, until the pane layout moves them.
        PlaceTwips(p.frame, {i % 2 ? 5640.0F : 360.0F, i < 2 ? 720.0F : 4080.0F, 5085, 3240});
        p.title = Add<QLabel>(p.frame, Ctl::lbVideoTitle, "lbVideoTitle", i);
        p.title->setFont(DesignFont(8.25));
        WidgetLook::Paint(p.title, kPbTitleBack, kPbTitleInk);
        p.title->setText(QStringLiteral("PlayBack-%1").arg(i + 1));
        // The tile is a child of the frame and is deleted with it. It is not filed in m_controls,
        // so code reaches it through Tile or m_panes and not through Control.
        p.tile = new pellion::CPellionCtrl(p.frame);
        p.tile->setObjectName(QStringLiteral("Video"));
        p.tile->setProperty("Index", i);
        connect(p.tile, &pellion::CPellionCtrl::DblClick, this,
                [this, i](short button, int x, int y) { Video_DblClick(int16_t(i), button, x, y); });
        connect(p.tile, &pellion::CPellionCtrl::OnConnectionStatus, this, [this, i](int channel, int status) {
            m_logic.Video_OnConnectionStatus(int16_t(i), channel, status);
        });
        // Starts at kIconPTZ because the first entry of the name table is null and belongs to no
        // icon. The name, control and icon arrays share this index, so a new icon needs an entry
        // at the same position in each.
        for (int k = kIconPTZ; k < kPaneIcons; ++k) {
            QLabel* icon = Add<QLabel>(p.frame, kIconCtl[size_t(k)], kIconNames[size_t(k)], i);
            icon->setScaledContents(true);
            icon->resize(int(kIconSide), int(kIconSide));
            icon->installEventFilter(this);
            p.icons[size_t(k)] = icon;
        }
        // The AVI icon's design tag, replaced at opening; the design's
        // pictures: the display options off, the AVI icon at rest.
        p.icons[kIconAVI]->setProperty(UiLanguage::kTagProperty, QStringLiteral("0"));
        p.icons[kIconAVI]->setPixmap(m_ImageList1.Picture(pic1::kAviRest));
        p.icons[kIconPTZ]->setPixmap(livegrid::ImageList2(livegrid::pic::kPtzOff));
        p.icons[kIconImgEnhance]->setPixmap(livegrid::ImageList2(livegrid::pic::kEnhanceOff));
        p.icons[kIconKeepRatio]->setPixmap(livegrid::ImageList2(livegrid::pic::kKeepRatioOff));
        // A plain frame and no label: it shows a state only through its fill, which SetStateSquare
        // changes.
        p.state = new QFrame(p.frame);
        p.state->setObjectName(QStringLiteral("shapeICON_State"));
        p.state->setProperty("Index", i);
        p.state->setFrameShape(QFrame::Box);
        p.state->setLineWidth(1);
        WidgetLook::Paint(p.state, Qt::black, Qt::green);
        p.state->resize(int(kIconSide), int(kIconSide));
    }
}

// Fills the side panel from top to bottom. Places are in twips and relative to the widget's own
// parent, so what sits in Frame_DateShow counts from that frame's corner. Hour bars, hour labels
// and play buttons get no final place here; ApplyLayout moves them.
void Form_PlayBack::BuildPanel() {
    m_Frame_Panel = new QFrame(this);
    m_Frame_Panel->setObjectName(QStringLiteral("Frame_Panel"));
    m_Frame_Panel->setFrameShape(QFrame::NoFrame);
    WidgetLook::Paint(m_Frame_Panel, kPbPanelBack, Qt::black);
    QWidget* panel = m_Frame_Panel;

    auto* label1 = Add<QLabel>(panel, Ctl::Label1, "Label1", 0);
    label1->setText(QStringLiteral("Zelm"));
    PlaceTwips(label1, {60, 75, 600, 255});
    m_Combo_Zelm = new QComboBox(panel);
    m_Combo_Zelm->setObjectName(QStringLiteral("Combo_Zelm"));
    PlaceTwips(m_Combo_Zelm, {720, 30, 2955, 315});
    // activated is sent only when the user picks an entry. Filling the list or selecting a
    // recorder from code does not come back as a click.
    connect(m_Combo_Zelm, &QComboBox::activated, this, [this] { m_logic.Combo_Zelm_Click(); });

    auto* infoBack = new QLabel(panel);
    infoBack->setObjectName(QStringLiteral("Img_PlaybackInfoBG"));
    infoBack->setFrameShape(QFrame::StyledPanel);
    WidgetLook::Paint(infoBack, QColor(232, 236, 240));
    PlaceTwips(infoBack, {0, 390, 3735, 1110});
    // A null entry means that the caption gets no tag property and keeps the text set here.
    static constexpr std::array<const char*, 5> kInfoTags{"Caption:200", nullptr, "Caption:202", nullptr,
                                                          "Caption:203"};
    static constexpr std::array<const char*, 5> kInfoTexts{"Playback Info",
                                                           "NVR :", "CH:", "Active :", "Speed:"};
    static constexpr std::array<float, 5> kInfoTops{420, 690, 945, 1200, kSpeedCaptionTop};
    for (int k = 0; k < 5; ++k) {
        auto* caption = Add<QLabel>(panel, Ctl::lnPlayInfo, "lnPlayInfo", k);
        caption->setText(QString::fromLatin1(kInfoTexts[size_t(k)]));
        if (kInfoTags[size_t(k)]) caption->setProperty(UiLanguage::kTagProperty, kInfoTags[size_t(k)]);
        PlaceTwips(caption, {90, kInfoTops[size_t(k)], k == 0 ? 2400.0F : 810.0F, 240});
        if (k == 0) caption->setFont(DesignFont(8.25, true));
        // Caption 3 and value 2 share the line at 1200 twips and are both hidden. Values have no
        // heading of their own, so value k always stands beside caption k + 1.
        caption->setVisible(k != 3);
    }
    static constexpr std::array<float, 4> kValueTops{690, 945, 1200, kSpeedCaptionTop};
    for (int k = 0; k < 4; ++k) {
        auto* value = Add<QLabel>(panel, Ctl::lbPlayback_Info_res, "lbPlayback_Info_res", k);
        PlaceTwips(value, {900, kValueTops[size_t(k)], 1900, 240});
        value->setVisible(k != 2);
    }
    auto* playState = Add<QLabel>(panel, Ctl::imgPlayState, "imgPlayState", 0);
    PlaceTwips(playState, {2880, 840, 480, 480});
    playState->setScaledContents(true);
    playState->setPixmap(m_ImageList1.Picture(pic1::kPlayStateIdle));

    m_grids[size_t(Grid::Grid_Zelm_SubCH)] = new QTableWidget(panel);
    // setItemDelegate does not take ownership, so the delegate is given the grid as its parent to
    // be deleted with it.
    m_grids[size_t(Grid::Grid_Zelm_SubCH)]->setItemDelegate(
        new CellPictureDelegate(m_grids[size_t(Grid::Grid_Zelm_SubCH)]));
    m_grids[size_t(Grid::Grid_Zelm_SubCH)]->setObjectName(QStringLiteral("Grid_Zelm_SubCH"));
    PlaceTwips(m_grids[size_t(Grid::Grid_Zelm_SubCH)], {45, 1560, 3645, 675});

    auto* select = Add<QLabel>(panel, Ctl::img_Select, "img_Select", 0);
    select->setScaledContents(true);
    select->setPixmap(m_ImageList1.Picture(pic1::kNotSearched));
    PlaceTwips(select, {0, 2295, 3735, 330});
    // The caption is a child of the picture label, so it lies on top of the picture and moves with
    // it. The click is taken on this caption and not on the picture.
    m_cmd_PBSearch = new QLabel(select);
    m_cmd_PBSearch->setObjectName(QStringLiteral("cmd_PBSearch"));
    m_cmd_PBSearch->setProperty(UiLanguage::kTagProperty, QStringLiteral("Caption:170"));
    m_cmd_PBSearch->setText(QStringLiteral("Search"));
    m_cmd_PBSearch->setAlignment(Qt::AlignCenter);
    m_cmd_PBSearch->setFont(DesignFont(9, true));
    m_cmd_PBSearch->setCursor(Qt::PointingHandCursor);
    m_cmd_PBSearch->installEventFilter(this);
    PlaceTwips(m_cmd_PBSearch, {kSearchLeft, 0, 3735, 330});

    m_Frame_DateShow = new QFrame(panel);
    m_Frame_DateShow->setObjectName(QStringLiteral("Frame_DateShow"));
    m_Frame_DateShow->setFrameShape(QFrame::NoFrame);
    QWidget* date = m_Frame_DateShow;
    for (int k = 0; k < 2; ++k) {
        auto* month = new QLabel(date);
        month->setObjectName(QStringLiteral("ImageMonthCtl"));
        month->setProperty("Index", k);
        // Index 0 is the arrow back and index 1 the arrow forward. ImageMonthCtl_Click receives
        // the same number.
        month->setPixmap(m_ImageList1.Picture(k == 0 ? pic1::kPageBack : pic1::kPageForward)
                             .scaled(17, 17, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        PlaceTwips(month, {k == 0 ? 60.0F : 3420.0F, 0, 255, 255});
        month->setCursor(Qt::PointingHandCursor);
        month->installEventFilter(this);
    }
    auto* yearBar = Add<QLabel>(date, Ctl::Label_YearBar, "Label_YearBar", 0);
    yearBar->setAlignment(Qt::AlignCenter);
    yearBar->setFont(DesignFont(9, true));
    PlaceTwips(yearBar, {600, 0, 2535, 255});
    // This grid keeps Qt's standard delegate, since its cells hold only text; pictures under
    // kCellPictureRole would not be drawn in it.
    m_grids[size_t(Grid::Grid_DayTitle)] = new QTableWidget(date);
    m_grids[size_t(Grid::Grid_DayTitle)]->setObjectName(QStringLiteral("Grid_DayTitle"));
    PlaceTwips(m_grids[size_t(Grid::Grid_DayTitle)], {45, 300, 3630, 255});
    m_grids[size_t(Grid::Grid_DateShow)] = new QTableWidget(date);
    m_grids[size_t(Grid::Grid_DateShow)]->setItemDelegate(
        new CellPictureDelegate(m_grids[size_t(Grid::Grid_DateShow)]));
    m_grids[size_t(Grid::Grid_DateShow)]->setObjectName(QStringLiteral("Grid_DateShow"));
    PlaceTwips(m_grids[size_t(Grid::Grid_DateShow)], {45, 600, 3630, 1815});
    auto* dayBar = new QLabel(date);
    dayBar->setObjectName(QStringLiteral("Label_DayBar"));
    dayBar->setAlignment(Qt::AlignCenter);
    WidgetLook::Paint(dayBar, QColor(220, 224, 230));
    PlaceTwips(dayBar, kDayBarTwips);
    m_Label_DayBar = dayBar;
    // Created before the hour bars so that it lies behind them as their background.
    m_Shape_BG = new QFrame(date);
    m_Shape_BG->setObjectName(QStringLiteral("Shape_BG"));
    WidgetLook::Paint(m_Shape_BG, kPbHourGrey);
    // All bars start at the same corner with only their size settled. Their index is the hour, 0
    // to 23, and reaches the click handler unchanged.
    for (int h = 0; h < 24; ++h) {
        QLabel* bar = Add<QLabel>(date, Ctl::Img_Hour, "Img_Hour", h);
        bar->setScaledContents(true);
        PlaceTwips(bar, {0, 0, 135, kHourBarHeight});
        bar->installEventFilter(this);
        m_Img_Hour[size_t(h)] = bar;
    }
    // Only every second hour is labelled: index 0 reads 0, index 5 reads 10 and index 11 reads 22.
    for (int i = 0; i < 12; ++i) {
        auto* label = new QLabel(date);
        label->setObjectName(QStringLiteral("lbH"));
        label->setProperty("Index", i);
        label->setText(QString::number(2 * i));
        label->setFont(DesignFont(8.25));
        // Shrinks the label to its text, because SkinInput reads the width from here to tell the
        // layout how wide each label is.
        label->adjustSize();
        m_lbH[size_t(i)] = label;
    }

    m_Img_PlayControlBG = new QLabel(panel);
    m_Img_PlayControlBG->setObjectName(QStringLiteral("Img_PlayControlBG"));
    m_Img_PlayControlBG->setPixmap(PlayControlBackground());
    m_Img_PlayControlBG->setScaledContents(true);
    for (int k = 0; k < 6; ++k) {
        auto* button = new QLabel(panel);
        button->setObjectName(QStringLiteral("Img_PlayControl"));
        button->setProperty("Index", k);
        // The buttons' first faces lie two apart in the picture list: button 0 uses kButtonFace,
        // button 3 uses kButtonFace + 6.
        button->setPixmap(m_ImageList1.Picture(pic1::kButtonFace + 2 * k));
        button->setScaledContents(true);
        button->installEventFilter(this);
        button->setMouseTracking(true);
        m_Img_PlayControl[size_t(k)] = button;
        Register(Ctl::Img_PlayControl, k, button);
    }
    // The pointer's moves give the buttons their faces.
    for (QWidget* w : {static_cast<QWidget*>(m_Img_PlayControlBG), static_cast<QWidget*>(m_Frame_Panel)}) {
        w->setMouseTracking(true);
        w->installEventFilter(this);
    }
}

// Creates the widgets of the lower bar as direct children of the window. Their positions are
// therefore in window coordinates, which the dragging and placing of the indicator rely on.
void Form_PlayBack::BuildBottomBar() {
    m_img_EventTab = new QLabel(this);
    m_img_EventTab->setObjectName(QStringLiteral("img_EventTab"));
    m_img_EventTab->setProperty("Index", 0);
    m_img_EventTab->setPixmap(EventTabPicture());
    m_img_EventTab->resize(int(kEventTabW), int(kEventTabH));
    m_lbEventLIst = new QLabel(this);
    m_lbEventLIst->setObjectName(QStringLiteral("lbEventLIst"));
    m_lbEventLIst->setProperty(UiLanguage::kTagProperty, QStringLiteral("Caption:211"));
    m_lbEventLIst->setText(QStringLiteral("Event List"));
    m_lbEventLIst->setFont(DesignFont(9, true));
    WidgetLook::Paint(m_lbEventLIst, {}, Qt::white);
    m_lbEventLIst->setGeometry(int(kEventListLeft), 0, 94, 17);
    m_imfg_Indi_Time = new QLabel(this);
    m_imfg_Indi_Time->setObjectName(QStringLiteral("imfg_Indi_Time"));
    m_imfg_Indi_Time->setFrameShape(QFrame::Box);
    m_imfg_Indi_Time->setLineWidth(3);
    WidgetLook::Paint(m_imfg_Indi_Time, QColor(16, 20, 26), QColor(104, 124, 146));
    m_imfg_Indi_Time->resize(int(kTimeFrameDesignWidth), int(kTimeFrameHeight));
    m_lb_PlayTime_Zelm = Add<QLabel>(this, Ctl::lb_PlayTime_Zelm, "lb_PlayTime_Zelm", 0);
    m_lb_PlayTime_Zelm->setFont(DesignFont(9, true));
    WidgetLook::Paint(m_lb_PlayTime_Zelm, {}, QColor(255, 160, 40));
    m_Img_PaintBar = new QLabel(this);
    m_Img_PaintBar->setObjectName(QStringLiteral("Img_PaintBar"));
    m_Img_PaintBar->resize(int(kPaintBarW), int(kPaintBarH));
    // The time bar is drawn into this pixmap and then handed to the label. A new QPixmap has
    // undefined contents, so ClearTimeBar or PaintTimeBar has to fill it before it is shown.
    m_Picture_BarTmp = QPixmap(int(kPaintBarW), int(kPaintBarH));
    m_Img_Indicator = new QLabel(this);
    m_Img_Indicator->setObjectName(QStringLiteral("Img_Indicator"));
    m_Img_Indicator->setPixmap(IndicatorPicture());
    m_Img_Indicator->resize(int(kIndicatorW), int(kIndicatorH));
    m_Img_Indicator->installEventFilter(this);
    m_Img_PaintBar->installEventFilter(this);
}

// Only slot 0 is created here. How many slots fit depends on the window's size, so ApplyLayout
// adds the others once the layout is known.
void Form_PlayBack::BuildStrip() {
    m_Frame_EventPICshow = new QFrame(this);
    m_Frame_EventPICshow->setObjectName(QStringLiteral("Frame_EventPICshow"));
    m_Frame_EventPICshow->setFrameShape(QFrame::NoFrame);
    WidgetLook::Paint(m_Frame_EventPICshow, kPbStripBack, Qt::black);
    m_Grid_EventPic = new QTableWidget(m_Frame_EventPICshow);
    m_Grid_EventPic->setObjectName(QStringLiteral("Grid_EventPic"));
    m_Grid_EventPic->hide();
    AddSlot(0);
    for (int k = 0; k < 2; ++k) {
        QLabel* page = Add<QLabel>(m_Frame_EventPICshow, Ctl::ImgPageControl, "ImgPageControl", k);
        page->setScaledContents(true);
        page->resize(int(kPageButtonSide / kTwipsPerPixel), int(kPageButtonSide / kTwipsPerPixel));
        page->setCursor(Qt::PointingHandCursor);
        page->installEventFilter(this);
    }
}

// Creates the four widgets of one event slot and registers each under the same index. Call it once
// per index: a second call would put new widgets into the registry while the old ones stayed in
// the strip.
void Form_PlayBack::AddSlot(int i) {
    QWidget* strip = m_Frame_EventPICshow;
    auto* channel = Add<QLabel>(strip, Ctl::LbEventShowCH, "LbEventShowCH", i);
    channel->setText(QStringLiteral("NVR : CH:"));
    channel->resize(int(kEventPictureW / kTwipsPerPixel), 16);
    WidgetLook::Paint(channel, kPbStripBack, QColor(0x40, 0x40, 0x40));
    auto* time = Add<QLabel>(strip, Ctl::LbEventShowTime, "LbEventShowTime", i);
    // The time is narrower than the picture by the width of the event icon, which leaves room for
    // both on one line.
    time->resize(int((kEventPictureW - kEventTypeSide) / kTwipsPerPixel), 16);
    WidgetLook::Paint(time, kPbStripBack, QColor(0xFF, 0x80, 0x00));
    auto* type = Add<QLabel>(strip, Ctl::Img_EventType, "Img_EventType", i);
    type->setScaledContents(true);
    type->resize(int(kEventTypeSide / kTwipsPerPixel), int(kEventTypeSide / kTwipsPerPixel));
    auto* picture = Add<QLabel>(strip, Ctl::ImgEventShow, "ImgEventShow", i);
    picture->setScaledContents(true);
    picture->setFrameShape(QFrame::Box);
    picture->resize(int(kEventPictureW / kTwipsPerPixel), int(kEventPictureH / kTwipsPerPixel));
    picture->setCursor(Qt::PointingHandCursor);
    picture->installEventFilter(this);
    // A created slot starts hidden, like its model before the layout shows it.
    if (i > 0)
        for (QWidget* w : {static_cast<QWidget*>(channel), static_cast<QWidget*>(time),
                           static_cast<QWidget*>(type), static_cast<QWidget*>(picture)})
            w->hide();
}

// ---------------------------------------------------------------- the life cycle

void Form_PlayBack::Form_Load() {
    m_logic.Form_Load();
}

// Reached from closing, from UnloadWindow and from the destructor, so it does nothing once the
// logic no longer counts as loaded. The timers stop first, so that no tick enters the logic while
// it is unloading.
void Form_PlayBack::Form_Unload() {
    if (!m_logic.Loaded()) return;
    for (QTimer& timer : m_timers) timer.stop();
    m_logic.Form_Unload();
}

// The close is accepted in every case; nothing here can hold the window open.
void Form_PlayBack::closeEvent(QCloseEvent* e) {
    Form_Unload();
    e->accept();
}

// Unloads before closing. close() then runs closeEvent, which calls Form_Unload again and relies
// on its check. As the window deletes itself on close, callers should treat it as gone afterwards.
void Form_PlayBack::UnloadWindow() {
    Form_Unload();
    close();
}

// Receives the events of the widgets that installed this window as their filter. Returning true
// consumes an event, so neither the widget nor its parent sees it; returning false lets it go on.
// The branches are tried in order, and an event that none of them takes ends at the base class.
bool Form_PlayBack::eventFilter(QObject* watched, QEvent* event) {
    // Asked before everything else, so a refused event reaches none of the handlers below. The
    // base class returns false, which still lets the widget itself have the event.
    if (InputGate::Refused(watched, event)) return QWidget::eventFilter(watched, event);
    // The indicator keeps the mouse while a button is held on it: the drag
    // needs no loop of its own.
    if (watched == m_Img_Indicator || watched == m_Img_PaintBar) {
        // The cast gives null for events that are not mouse events, such as paint or resize, and
        // those pass on to the checks further down.
        const auto* mouse = dynamic_cast<QMouseEvent*>(event);
        if (mouse && watched == m_Img_PaintBar && event->type() == QEvent::MouseButtonPress) {
            // This position is relative to the bar, with its fraction cut off, so 0 is the bar's
            // left edge.
            m_logic.Img_PaintBar_MouseDown(int32_t(mouse->position().x()));
            return true;
        }
        if (mouse && watched == m_Img_Indicator) {
            if (event->type() == QEvent::MouseButtonPress) {
                // The left button becomes 1; every other button becomes 2.
                m_logic.Img_Indicator_MouseDown(mouse->button() == Qt::LeftButton ? 1 : 2);
                return true;
            }
            if (event->type() == QEvent::MouseMove) {
                // Uses the position within the window, because the indicator itself moves during
                // the drag and a position relative to it would shift with each step. The label has
                // no mouse tracking, so moves arrive only while a button is held. The value is
                // rounded: 412.6 becomes 413.
                m_logic.Img_Indicator_MouseMove(int32_t(std::lround(mouse->scenePosition().x())));
                return true;
            }
            if (event->type() == QEvent::MouseButtonRelease) {
                m_logic.Img_Indicator_MouseUp();
                return true;
            }
        }
    }
    if (event->type() == QEvent::MouseMove) {
        // Consumed, so that the panel under a button does not undo its face.
        if (watched->objectName() == QLatin1String("Img_PlayControl")) {
            m_logic.Img_PlayControl_MouseMove(WidgetLook::IndexOf(watched));
            return true;
        }
        if (watched == m_Img_PlayControlBG) {
            m_logic.Img_PlayControlBG_MouseMove();
            return true;
        }
        // Moves over the panel and the skin are reported but not consumed; they run on through the
        // remaining checks to the base class.
        if (watched == m_Frame_Panel) m_logic.Frame_Panel_MouseMove();
        if (watched->objectName() == QLatin1String("ImageSkin")) m_logic.ImageSkin_MouseMove();
    }
    if (event->type() == QEvent::MouseButtonRelease && watched == m_cmd_PBSearch) {
        m_logic.Cmd_PBSearch_Click();
        return true;
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        const QString name = watched->objectName();
        // The number is a pane for the icons, but for Img_PlayControl it is the button's index.
        // Both kinds of handler take the same argument type, so one table serves them.
        const int16_t pane = WidgetLook::IndexOf(watched);
        using Click = void (PlayBackLogic::*)(int16_t);
        // Maps object names to click handlers. A new clickable icon needs its exact object name
        // here and this window installed as its event filter, otherwise its clicks go unnoticed.
        static const std::array<std::pair<const char*, Click>, 7> kClicks{{
            {"Img_PlayControl", &PlayBackLogic::Img_PlayControl_Click},
            {"imgICON_AVI", &PlayBackLogic::imgICON_AVI_Click},
            {"imgICON_KeepRatio", &PlayBackLogic::imgICON_KeepRatio_Click},
            {"imgICON_ImgEnhance", &PlayBackLogic::imgICON_ImgEnhance_Click},
            {"imgICON_Audio", &PlayBackLogic::imgICON_Audio_Click},
            {"imgICON_Sanp", &PlayBackLogic::imgICON_Sanp_Click},
            {"ImgICON_PTZ", &PlayBackLogic::ImgICON_PTZ_Click},
        }};
        for (const auto& [iconName, click] : kClicks)
            if (name == QLatin1String(iconName)) {
                (m_logic.*click)(pane);
                return true;
            }
    }
    if (watched->objectName() == QLatin1String("ImgEventShow") &&
        event->type() == QEvent::MouseButtonRelease) {
        // An empty slot's picture is disabled and takes no click.
        if (static_cast<QWidget*>(watched)->isEnabled())
            m_strip->ImgEventShow_Click(WidgetLook::IndexOf(watched));
        return true;
    }
    // Release turns the page and is consumed. Enter and Leave only drive the arrow's look and are
    // passed on, so the label still receives them.
    if (watched->objectName() == QLatin1String("ImgPageControl")) {
        if (event->type() == QEvent::MouseButtonRelease) {
            m_strip->ImgPageControl_Click(WidgetLook::IndexOf(watched));
            return true;
        }
        // Leaving an arrow puts the pointer over the strip's background.
        if (event->type() == QEvent::Enter) m_strip->ImgPageControl_MouseMove(WidgetLook::IndexOf(watched));
        if (event->type() == QEvent::Leave) m_strip->ImageSkin_MouseMove();
        return false;
    }
    if (event->type() == QEvent::MouseButtonRelease &&
        watched->objectName() == QLatin1String("ImageMonthCtl")) {
        // Without a search logic of its own the window ignores the month arrows, yet still
        // consumes the click.
        if (m_searchLogic) m_searchLogic->ImageMonthCtl_Click(WidgetLook::IndexOf(watched));
        return true;
    }
    if (event->type() == QEvent::MouseButtonRelease && watched->objectName() == QLatin1String("Img_Hour")) {
        // A grey (disabled) bar takes no click; an enabled one loads its hour.
        if (static_cast<QWidget*>(watched)->isEnabled()) {
            // A handler set in m_hourClick takes the click instead of m_logic; the two are not
            // both called. SetBusy disables the panel around the bars, so isEnabled also turns
            // clicks away while the window is busy.
            const int16_t hour = WidgetLook::IndexOf(watched);
            if (m_hourClick)
                m_hourClick(hour);
            else
                m_logic.Img_Hour_Click(hour);
        }
        return true;
    }
    if (event->type() == QEvent::MouseButtonRelease && watched->objectName() == QLatin1String("imgRetBtn")) {
        imgRetBtn_Click(WidgetLook::IndexOf(watched));
        return true;
    }
    if (watched->objectName() == QLatin1String("imgRetBtn") && event->type() == QEvent::Enter) {
        m_logic.imgRetBtn_MouseMove(WidgetLook::IndexOf(watched));
        return false;
    }
    // Leaving the button gives its normal face back, as the skin under it
    // would.
    if (watched->objectName() == QLatin1String("imgRetBtn") && event->type() == QEvent::Leave) {
        // The counterpart of the Enter case above: face 0 goes and the resting face 1 returns,
        // without involving the logic.
        m_imgRetBtn[0]->setVisible(false);
        m_imgRetBtn[1]->setVisible(true);
        return false;
    }
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------- PlayBackView: the frame

void Form_PlayBack::PlaceWindow(int left, int top, int width, int height) {
    move(left, top);
    // Laid out once for this monitor; the window is not resizable.
    setFixedSize(width, height);
}

// Prefers the application's icon and falls back on the built-in one when none has been set.
void Form_PlayBack::TakeProgramIcon() {
    const QIcon icon = QGuiApplication::windowIcon();
    setWindowIcon(icon.isNull() ? QIcon(mainviewer::ProgramIcon()) : icon);
}

// Tries to replace each built-in skin picture with its file under g_AppPath. A missing or
// unreadable file is no reason to stop: its message is collected, the piece keeps its built-in
// picture and design size, and the loop goes on. An empty result means that every piece was
// loaded.
std::vector<std::string> Form_PlayBack::Skin_Load() {
    std::vector<std::string> failures;
    for (int n = 0; n < kSkinPieces; ++n) {
        const QString file = Qs(SkinFileName(g_AppPath, n));
        QPixmap picture;
        if (!picture.load(file)) {
            failures.push_back("skin picture " + file.toStdString() + " could not be loaded");
            continue;
        }
        m_ImageSkin[size_t(n)]->setPixmap(picture);
        // A natural-size element takes its picture's size.
        if (IsNaturalSizePiece(n)) m_skinSizes[size_t(n)] = {float(picture.width()), float(picture.height())};
    }
    return failures;
}

// Collects the measurements the layout is computed from. It reads the window's present size and
// m_skinSizes, so PlaceWindow and Skin_Load have to run before it for their results to count.
LayoutInput Form_PlayBack::SkinInput() {
    LayoutInput in;
    in.width = float(width());
    in.height = float(height());
    in.skin = m_skinSizes;
    // Window and skin sizes are passed in pixels but label widths in twips, because the labels are
    // placed in twips. At 15 twips to the pixel, a label 14 pixels wide is reported as 210.
    for (size_t i = 0; i < m_lbH.size(); ++i)
        in.hourLabelWidth[i] = float(m_lbH[i]->width()) * kTwipsPerPixel;
    return in;
}

// Puts a computed layout on the widgets. Two units are in use: children of the window come in
// pixels and go through PlaceAt, while everything inside the panel or the strip comes in twips and
// goes through PlaceTwips or MoveTwips. A new item must use the helper that fits its unit.
void Form_PlayBack::ApplyLayout(const Layout& l) {
    for (int n = 0; n < kSkinPieces; ++n) PlaceAt(m_ImageSkin[size_t(n)], l.skin[size_t(n)]);
    // Both faces get the same rectangle, so swapping them does not move the button.
    for (QLabel* button : m_imgRetBtn) PlaceAt(button, l.returnButton);
    PlaceAt(m_Frame_Panel, l.panel);
    for (int h = 0; h < 24; ++h) PlaceTwips(m_Img_Hour[size_t(h)], l.hourBars[size_t(h)]);
    PlaceTwips(m_Shape_BG, l.hourBackground);
    for (size_t i = 0; i < m_lbH.size(); ++i) {
        QLabel* label = m_lbH[i];
        MoveTwips(label, l.hourLabels[i].x, l.hourLabels[i].y);
        label->setFont(DesignFont(7));
        label->adjustSize();
    }
    PlaceTwips(m_Frame_DateShow, l.dateShow);
    PlaceTwips(m_Img_PlayControlBG, l.playControlBG);
    for (size_t k = 0; k < m_Img_PlayControl.size(); ++k) PlaceTwips(m_Img_PlayControl[k], l.playControls[k]);
    // Index 3 is the speed value. Only its top comes from the layout; the left edge stays at 900
    // twips like the other values.
    MoveTwips(Control(Ctl::lbPlayback_Info_res, 3), 900, l.speedValueTop);
    PlaceAt(m_imfg_Indi_Time, l.timeFrame);
    PlaceAt(m_lb_PlayTime_Zelm, l.playTime);
    m_lbEventLIst->move(int(kEventListLeft), Edges(l.playTime).y + 4);
    m_img_EventTab->move(Edges(l.eventTab).x, Edges(l.eventTab).y);
    m_lb_PlayTime_Zelm->setText(Qs(l.playTimeCaption));
    PlaceAt(m_Frame_EventPICshow, l.strip);
    for (int k = 0; k < 2; ++k)
        MoveTwips(Control(Ctl::ImgPageControl, k), l.pageButtons[size_t(k)].x, kPageButtonTop);
    // Starts at 1 because slot 0 exists since BuildStrip. Slots that already exist are reused, so
    // applying a layout again does not create them twice.
    for (size_t i = 1; i < l.eventSlots.size(); ++i) {
        if (m_controls[size_t(Ctl::ImgEventShow)].size() <= i) AddSlot(int(i));
        auto* picture = static_cast<QLabel*>(Control(Ctl::ImgEventShow, int(i)));
        // An empty slot is disabled, which is what makes eventFilter ignore a click on it.
        // PaintSlot enables it once it is filled.
        picture->setEnabled(false);
        picture->setPixmap(m_ImageList1.Picture(pic1::kEmptySlot));
    }
    // The event icon is moved but not shown, since an empty slot has none; PaintSlot makes it
    // visible for a filled slot.
    for (size_t i = 0; i < l.eventSlots.size(); ++i) {
        const EventSlot& slot = l.eventSlots[i];
        MoveTwips(Control(Ctl::LbEventShowCH, int(i)), slot.channel.x, slot.channel.y);
        MoveTwips(Control(Ctl::Img_EventType, int(i)), slot.type.x, slot.type.y);
        MoveTwips(Control(Ctl::LbEventShowTime, int(i)), slot.time.x, slot.time.y);
        MoveTwips(Control(Ctl::ImgEventShow, int(i)), slot.picture.x, slot.picture.y);
        Control(Ctl::LbEventShowCH, int(i))->show();
        Control(Ctl::LbEventShowTime, int(i))->show();
        Control(Ctl::ImgEventShow, int(i))->show();
    }
    // Slot 0 is left out by the loop that resets the others, so it gets its empty picture and its
    // disabled state here.
    auto* first = static_cast<QLabel*>(Control(Ctl::ImgEventShow, 0));
    first->setEnabled(false);
    first->setPixmap(m_ImageList1.Picture(pic1::kEmptySlot));
    PlaceAt(m_Img_PaintBar, l.paintBar);
    PlaceAt(m_Img_Indicator, l.indicator);
    // The skin lies beneath every other control.
    for (QLabel* piece : m_ImageSkin) piece->lower();
    // Raised after the skin has been lowered, so that the button and then the indicator lie above
    // the other children of the window. The indicator has to stay over the time bar to be grabbed.
    for (QLabel* button : m_imgRetBtn) button->raise();
    m_Img_Indicator->raise();
}

// Passes the plan on to the shared grid drawing. The numbered flag is turned into the 16-bit
// convention of -1 for true and 0 for false. An unknown grid makes at() throw.
void Form_PlayBack::DrawGrid(playback::Grid grid, const GridPlan& plan) {
    Module_PublicFunction::G_Grid_Draw(m_grids.at(size_t(grid)), plan.rows, plan.cols, plan.heightTwips,
                                       plan.widthTwips, plan.cellShare, plan.colourText,
                                       int16_t(plan.numbered ? -1 : 0), plan.fontSize, plan.scrollMargin);
}

// ---------------------------------------------------------------- texts

void Form_PlayBack::SetTag(Ctl control, int index, const std::string& tag) {
    Control(control, index)->setProperty(UiLanguage::kTagProperty, Qs(tag));
}

void Form_PlayBack::ApplyTagCaptions() {
    UiLanguage::ChangeLanguage(this);
}

// Stores the character set as a property on the window and on the labels and the grid that show
// names. Only event slots that exist at this moment are reached; slots that AddSlot creates later
// do not get the property from this call.
void Form_PlayBack::SetCharsets() {
    const QVariant charset = int(g_Charset);
    for (const Pane& p : m_panes) p.title->setProperty(UiLanguage::kCharsetProperty, charset);
    m_grids[size_t(Grid::Grid_DayTitle)]->setProperty(UiLanguage::kCharsetProperty, charset);
    // The registry may hold null for an index that was skipped, hence the check.
    for (QWidget* label : m_controls[size_t(Ctl::LbEventShowCH)])
        if (label) label->setProperty(UiLanguage::kCharsetProperty, charset);
    setProperty(UiLanguage::kCharsetProperty, charset);
}

void Form_PlayBack::SetCaption(const std::string& text) {
    setWindowTitle(Qs(text));
}

// ---------------------------------------------------------------- controls

void Form_PlayBack::SetText(Ctl control, int index, const std::string& text) {
    auto* label = qobject_cast<QLabel*>(Control(control, index));
    // A control that exists but is no label, such as a FrameVideo frame, counts as a programming
    // error and throws. Text is milder and returns an empty string for the same case.
    if (!label) throw std::logic_error("the control holds no caption");
    label->setText(Qs(text));
}

std::string Form_PlayBack::Text(Ctl control, int index) {
    auto* label = qobject_cast<QLabel*>(Control(control, index));
    return label ? label->text().toStdString() : std::string();
}

// Shows picture n of one of the two lists and notes the number in the Picture property. The
// picture is checked before the label is touched, so an unknown number throws and leaves the old
// picture and number in place.
void Form_PlayBack::SetPicture(Ctl control, int index, Pictures list, int n) {
    auto* label = qobject_cast<QLabel*>(Control(control, index));
    if (!label) throw std::logic_error("the control holds no picture");
    const QPixmap picture = list == Pictures::ImageList1 ? m_ImageList1.Picture(n) : livegrid::ImageList2(n);
    if (picture.isNull()) throw std::out_of_range("no picture " + std::to_string(n));
    label->setPixmap(picture);
    label->setProperty("Picture", n);
}

void Form_PlayBack::SetVisible(Ctl control, int index, bool visible) {
    Control(control, index)->setVisible(visible);
}

void Form_PlayBack::SetEnabled(Ctl control, int index, bool enabled) {
    Control(control, index)->setEnabled(enabled);
}

void Form_PlayBack::SetSearchCaptionBlack() {
    WidgetLook::Paint(m_cmd_PBSearch, {}, Qt::black);
}

void Form_PlayBack::SetSearchCaptionRed() {
    WidgetLook::Paint(m_cmd_PBSearch, {}, Qt::red);
}

void Form_PlayBack::SetBusy(bool busy) {
    if (busy)
        setCursor(Qt::WaitCursor);
    else
        unsetCursor();
    // Disabling the frame disables everything inside it, including the recorder list, the grids
    // and the hour bars. The panes and the bottom bar stay enabled.
    m_Frame_Panel->setEnabled(!busy);
}

// Centres the indicator on the bar's left edge. With the bar at x = 200 and an indicator 10 pixels
// wide, it goes to 195. The height is left as it is.
void Form_PlayBack::PlaceIndicatorAtStart() {
    m_Img_Indicator->move(m_Img_PaintBar->x() - int(kIndicatorW) / 2, m_Img_Indicator->y());
}

// left is the indicator's own left edge in window coordinates, not its centre and not an offset
// into the bar.
void Form_PlayBack::PlaceIndicator(int left) {
    m_Img_Indicator->move(left, m_Img_Indicator->y());
}

void Form_PlayBack::SetStateSquare(int pane, StateColour colour) {
    // Indexed by the value of StateColour, so the order must match that enumeration. The pane is
    // checked by at(), the colour is not.
    static const std::array<QColor, 3> kFills{QColor(0, 0, 0), QColor(0, 0, 255), QColor(128, 128, 128)};
    WidgetLook::Paint(m_panes.at(size_t(pane)).state, kFills[size_t(colour)]);
}

void Form_PlayBack::ShowInformation(const std::string& text, const std::string& caption) {
    // release() gives up the owning pointer because the box deletes itself when it is closed.
    // open() returns at once, so the caller goes on running while the message is still showing and
    // cannot wait here for an answer.
    QMessageBox* box = UiMessageBox::Build(this, text, caption, g_MsgBoxInfoStyle).release();
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void Form_PlayBack::SetTimer(playback::Timer timer, bool on) {
    // The strip's fill runs once per start, on the injected clock.
    if (timer == playback::Timer::Timer_GetImage) {
        // Only switching on has an effect for this timer; a request to switch it off is dropped.
        if (on) m_strip->StartImageTimer();
        return;
    }
    // Starting a timer that is already running begins its interval anew, so the next tick comes a
    // full interval after this call.
    QTimer& t = m_timers.at(size_t(timer));
    if (on)
        t.start();
    else
        t.stop();
}

// Resets the pointer only. A panel that SetBusy has disabled stays disabled until SetBusy(false).
void Form_PlayBack::SetDefaultPointer() {
    unsetCursor();
}

void Form_PlayBack::FillRecorderList(const std::vector<std::string>& items) {
    // Keeps the list's change signals quiet while it is emptied and refilled; they come back when
    // the blocker goes out of scope.
    const QSignalBlocker quiet(m_Combo_Zelm);
    m_Combo_Zelm->clear();
    for (const std::string& item : items) m_Combo_Zelm->addItem(Qs(item));
    // QComboBox selects the first entry by itself when it is added to an empty list. Going back to
    // -1 leaves nothing chosen, and RecorderText then gives an empty string.
    m_Combo_Zelm->setCurrentIndex(-1);
}

void Form_PlayBack::SelectRecorder(int item) {
    const QSignalBlocker quiet(m_Combo_Zelm);
    m_Combo_Zelm->setCurrentIndex(item);
}

std::string Form_PlayBack::RecorderText() {
    return m_Combo_Zelm->currentText().toStdString();
}

void Form_PlayBack::ClearHourBar(int h) {
    // PicHour: a grey box with a bar of height 0 on its bottom edge.
    QPixmap picHour(int(135 / kTwipsPerPixel), int(kHourBarHeight / kTwipsPerPixel));
    picHour.fill(kPbHourGrey);
    // Also drops the box frame that OutlineHourBar may have set, so a cleared bar shows neither
    // events nor an outline. Whether the bar can be clicked is not changed here.
    QLabel* bar = m_Img_Hour.at(size_t(h));
    bar->setFrameShape(QFrame::NoFrame);
    bar->setPixmap(picHour);
}

// ---------------------------------------------------------------- SearchCells

namespace {

// The colours and picture of a channel cell. The picture is an index into m_ImageList1, and
// CellPictureDelegate stretches it over the background, so that colour shows only where the
// picture is transparent.
struct PbCellLook {
    QColor back;
    QColor text;
    int picture;
};

// Available and Released share the background and picture 13 and differ only in the ink.
// Unavailable leaves the switch and takes the grey look at the end, as would any value the switch
// does not know.
PbCellLook ChannelLook(ChannelCell state) {
    switch (state) {
        case ChannelCell::Available:
            return {QColor(0x01, 0x01, 0x01), QColor(0x33, 0x33, 0x33), 13};
        case ChannelCell::Chosen:
            return {QColor(0x00, 0x00, 0xFF), QColor(0xFF, 0x00, 0x00), 14};
        case ChannelCell::Released:
            return {QColor(0x01, 0x01, 0x01), QColor(0x00, 0x00, 0x00), 13};
        case ChannelCell::Unavailable:
            break;
    }
    return {QColor(0xD9, 0xD9, 0xD9), QColor(0xBB, 0xBB, 0xBB), 1};
}

// Finds a cell's item and creates it, centred, on first use; the grid then owns it. A row or
// column beyond the grid's present size gives null, which the callers take as nothing to do, so
// cells set before DrawGrid has sized the grid are lost.
QTableWidgetItem* PbCell(QTableWidget* grid, int row, int col) {
    if (row >= grid->rowCount() || col >= grid->columnCount()) return nullptr;
    QTableWidgetItem* item = grid->item(row, col);
    if (!item) {
        item = new QTableWidgetItem();
        item->setTextAlignment(Qt::AlignCenter);
        grid->setItem(row, col, item);
    }
    return item;
}

}  // namespace

// Channels fill the grid row by row on even rows and columns only. With 8 channel columns, index
// 10 gives row 2 * 1 = 2 and column 2 * 2 = 4, and the cell reads 11 because the index counts from
// 0.
void Form_PlayBack::SetChannelCell(int index, ChannelCell state) {
    QTableWidgetItem* item = PbCell(m_grids[size_t(Grid::Grid_Zelm_SubCH)], 2 * (index / kChannelColumns),
                                    2 * (index % kChannelColumns));
    if (!item) return;
    const PbCellLook look = ChannelLook(state);
    item->setText(QString::number(index + 1));
    item->setBackground(look.back);
    item->setForeground(look.text);
    item->setData(kCellPictureRole, m_ImageList1.Picture(look.picture));
}

// Uses the same doubled grid as the channels: week 2 and weekday 3 land in row 4, column 6.
// Recording decides the background and the weekend the ink, so the two can occur together in any
// combination.
void Form_PlayBack::SetDayCell(int week, int weekDay, const DayCell& cell) {
    QTableWidgetItem* item = PbCell(m_grids[size_t(Grid::Grid_DateShow)], 2 * week, 2 * weekDay);
    if (!item) return;
    item->setText(Qs(cell.text));
    // font() returns a copy, so the change takes effect only once it is set back on the item.
    QFont font = item->font();
    font.setBold(true);
    item->setFont(font);
    item->setBackground(cell.recorded ? QColor(0x55, 0x55, 0x55) : kPbHourGrey);
    item->setForeground(cell.weekend ? QColor(0xFF, 0x00, 0x00) : QColor(0xFF, 0xFF, 0xFF));
    item->setTextAlignment(Qt::AlignCenter);
    item->setData(kCellPictureRole, m_ImageList1.Picture(cell.picture));
}

// The titles use the same doubled columns as SetDayCell, so each stands above its days; weekday 6
// goes to column 12.
void Form_PlayBack::SetWeekTitle(int weekDay, const std::string& text) {
    QTableWidgetItem* item = PbCell(m_grids[size_t(Grid::Grid_DayTitle)], 0, 2 * weekDay);
    if (!item) return;
    item->setText(Qs(text));
    item->setForeground(QColor(0xFF, 0xFF, 0xFF));
}

void Form_PlayBack::SetDayBar(const std::string& text) {
    m_Label_DayBar->setText(Qs(text));
}

void Form_PlayBack::DrawHourBar(int hour, const HourBar& bar) {
    // PicHour in pixels: the background, the event column rising from the
    // bottom and the red frame of the hour being played.
    const int width = int(135 / kTwipsPerPixel);
    // Twips are turned into whole pixels by cutting off the fraction, here and for the column
    // below.
    const int height = int(kHourBarTwips / kTwipsPerPixel);
    QPixmap picHour(width, height);
    picHour.fill(bar.recorded ? QColor(0x37, 0x37, 0x37) : kPbHourGrey);
    QPainter painter(&picHour);
    const int column = int(bar.columnTwips / kTwipsPerPixel);
    // Pixel rows count from the top, so a column that grows from the bottom starts at height -
    // column: in a bar 50 pixels high, a column of 20 begins at row 30. A column that comes to
    // less than one pixel is not drawn.
    if (column > 0) painter.fillRect(0, height - column, width, column, QColor(0x5A, 0x6E, 0xB9));
    if (bar.framed) {
        painter.setPen(QColor(0xFF, 0x00, 0x00));
        painter.drawRect(0, 0, int(90 / kTwipsPerPixel), int(810 / kTwipsPerPixel));
    }
    // Painting has to end before the pixmap is passed on, because a pixmap must not be copied
    // while a painter is still active on it.
    painter.end();
    m_Img_Hour.at(size_t(hour))->setPixmap(picHour);
}

// Takes away the label frames set by OutlineHourBar. The red frame that DrawHourBar paints is part
// of the picture and stays until the bar is drawn again.
void Form_PlayBack::RemoveHourBorders() {
    for (QLabel* bar : m_Img_Hour) bar->setFrameShape(QFrame::NoFrame);
}

// Leaves the bar with nothing but the background colour that PaintTimeBar also starts from.
void Form_PlayBack::ClearTimeBar() {
    m_Picture_BarTmp.fill(QColor(34, 44, 56));
    m_Img_PaintBar->setPixmap(m_Picture_BarTmp);
}

void Form_PlayBack::PaintTimeBar(const std::array<playback::BarSlot, playback::kBarSlots>& bar) {
    // Recorded slots first, copied in, then the events over them: the bar
    // never shows half a picture.
    static const QColor kRecorded(85, 85, 85), kEvent(90, 110, 185);
    m_Picture_BarTmp.fill(QColor(34, 44, 56));
    // One pass per kind over the same pixmap. Slots of any other kind are painted by neither pass
    // and keep the background.
    for (const auto& [kind, colour] :
         {std::pair{BarSlot::Recorded, kRecorded}, std::pair{BarSlot::Event, kEvent}}) {
        QPainter paint(&m_Picture_BarTmp);
        // Each slot is one pixel wide and its index is its x position. With slots 10 to 12
        // recorded and slot 13 an event, columns 10 to 12 turn grey and column 13 blue. Slots
        // beyond the pixmap's width would not be seen.
        for (int k = 0; k < kBarSlots; ++k)
            if (bar[size_t(k)] == kind) paint.fillRect(k, 0, 1, m_Picture_BarTmp.height(), colour);
        paint.end();
        m_Img_PaintBar->setPixmap(m_Picture_BarTmp);
    }
}

void Form_PlayBack::OutlineHourBar(int h) {
    // Visits every bar, so the previous outline goes as the new one appears. An hour outside 0 to
    // 23, such as -1, removes the outline from all of them.
    for (int i = 0; i < 24; ++i)
        m_Img_Hour.at(size_t(i))->setFrameShape(i == h ? QFrame::Box : QFrame::NoFrame);
}

// ---------------------------------------------------------------- panes

void Form_PlayBack::PlaceFrame(int pane, const playback::Rect& frame) {
    PlaceAt(m_panes.at(size_t(pane)).frame, frame);
}

// The contents passed in are not used; they are worked out again from the frame's real size.
// PlaceFrame must therefore have run for this pane first, or the title, tile and icons would be
// fitted to its old size.
void Form_PlayBack::PlacePaneContents(int pane, const PaneContents&) {
    Pane& p = m_panes.at(size_t(pane));
    // The same rules over the frame as it was rounded to pixels, so the
    // strip and the tile fill the frame to its last pixel.
    const PaneContents c = PaneContentsFor({float(p.frame->width()), float(p.frame->height())});
    PlaceAt(p.title, c.title);
    PlaceAt(p.tile, c.tile);
    // Only the left edge comes from the layout; the state square and the icons all sit at the top
    // of the frame.
    p.state->move(Edges({c.iconLeft[kIconState], 0, kIconSide, kIconSide}).x, 0);
    for (int k = kIconPTZ; k < kPaneIcons; ++k)
        p.icons[size_t(k)]->move(Edges({c.iconLeft[size_t(k)], 0, kIconSide, kIconSide}).x, 0);
    // The title and the tile are siblings within the same frame, so the square and the icons are
    // raised to keep them from being covered.
    p.state->raise();
    for (int k = kIconPTZ; k < kPaneIcons; ++k) p.icons[size_t(k)]->raise();
}

pellion::CPellionCtrl* Form_PlayBack::Tile(int pane) {
    return m_panes.at(size_t(pane)).tile;
}

// ---------------------------------------------------------------- StripSlots

void Form_PlayBack::BuildStripLogic(PlaybackState& state, dravik::DravikControl& dravik) {
    // Connects the strip's logic to the window. Its callbacks go through m_logic and m_requests,
    // both set before the constructor's body calls this.
    Form_PlayBack_StripLogic::Seams strip;
    strip.log = [this](const std::string& procedure, const std::string& description) {
        m_logic.Log(procedure, description);
    };
    strip.after = [this](int32_t ms, std::function<void()> then) { m_requests->After(ms, std::move(then)); };
    strip.dravik = &dravik;
    strip.playBackControl4Vorn = [this](int16_t button, int16_t speed, int32_t time) {
        // A play command from the strip first cancels the pending repeat of the first play, so
        // that the repeat cannot follow and override the position just chosen. The callback for
        // the other kind of recorder does the same.
        m_logic.CancelFirstPlayRepeat();
        m_logic.PlayBackControl4Vorn(button, speed, time);
    };
    strip.playBackControl4Zelm = [this](int16_t action, const std::string& time) {
        m_logic.CancelFirstPlayRepeat();
        m_logic.PlayBackControl4Zelm(action, time);
    };
    strip.paintPlayBackBarEx = [this](int16_t unused, int16_t h, int32_t b, int32_t e) {
        m_logic.PaintPlayBackBarEx(unused, h, b, e);
    };
    strip.changeSplitMode = [this](int16_t mode, int16_t pane) { m_logic.ChangeSplitMode(mode, pane); };
    // The same window is passed twice, once for each interface the strip's logic works through.
    m_strip = std::make_unique<Form_PlayBack_StripLogic>(state, static_cast<PlayBackView&>(*this),
                                                         static_cast<StripSlots&>(*this), std::move(strip));
    // A seek while playing turns the strip to the page of its time.
    m_logic.StripHooks().ChangePage = [this](int32_t lTime) { m_strip->ChangePage(lTime); };
}

// Shows one slot as the strip's logic describes it. An empty slot hides its texts and icon and is
// disabled, which stops clicks on it, but its picture stays visible.
void Form_PlayBack::PaintSlot(int slot, const StripSlot& shown) {
    auto* channel = static_cast<QLabel*>(Control(Ctl::LbEventShowCH, slot));
    auto* time = static_cast<QLabel*>(Control(Ctl::LbEventShowTime, slot));
    auto* type = static_cast<QLabel*>(Control(Ctl::Img_EventType, slot));
    auto* picture = static_cast<QLabel*>(Control(Ctl::ImgEventShow, slot));
    channel->setVisible(shown.filled);
    time->setVisible(shown.filled);
    type->setVisible(shown.filled);
    picture->setEnabled(shown.filled);
    // A picture number of 0 means that the present picture is left alone, so one loaded by
    // LoadSlotPicture survives when only the texts change.
    if (shown.picture != 0) {
        picture->setPixmap(m_ImageList1.Picture(shown.picture));
        picture->setProperty("Picture", int(shown.picture));
    }
    // The texts of an empty slot are hidden, so they are left as they were and written afresh when
    // the slot is next filled.
    if (!shown.filled) return;
    channel->setText(Qs(shown.channelText));
    channel->adjustSize();
    QFont font = DesignFont(shown.timeFontSize);
    time->setFont(font);
    time->setText(Qs(shown.timeText));
    time->adjustSize();
    type->setPixmap(m_ImageList_Event.Picture(shown.icon));
    type->setProperty("Picture", int(shown.icon));
}

// Loads an event's picture from a file into a slot. If the file is missing or cannot be decoded it
// returns false, and the slot goes on showing what it had.
bool Form_PlayBack::LoadSlotPicture(int slot, const std::string& file) {
    auto* picture = static_cast<QLabel*>(Control(Ctl::ImgEventShow, slot));
    // Decoded straight at the slot's size: a large picture is never held
    // whole.
    QImageReader reader(Qs(file));
    // The size is the label's own, so the picture is stretched to fill the slot and its
    // proportions are not kept.
    reader.setScaledSize(picture->size());
    const QImage image = reader.read();
    if (image.isNull()) return false;
    picture->setPixmap(QPixmap::fromImage(image));
    // 0 marks a picture that came from a file and not from a picture list.
    picture->setProperty("Picture", 0);
    return true;
}
