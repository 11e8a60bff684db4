/*
 * Shows the borderless console window with its skin, device tree, split selector, event grids and
 * one miniature for each video wall, all driven by the ConsoleLogic object m_logic. Button
 * handlers and eventFilter turn clicks, moves and drags into calls on m_logic, and Refresh then
 * copies the resulting state back to the widgets. Form_Load sizes the window, loads the skin,
 * computes the layout, builds the wall widgets and then loads the logic; each step uses what the
 * one before it left. Form_Unload removes the wall widgets before it unloads the logic.
 */
#include "client/wall/Form_Console.h"

#include "client/grid/MonitorPanes.h"
#include "client/monitor/EventMonitorLayout.h"
#include "client/monitor/MonitorPictures.h"
#include "client/viewer/ViewerPictures.h"
#include "client/wall/ConsolePtzPanel.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/Module_GetMonitorInfo.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "common/runtime/PatternInfo.h"
#include "common/ui/ChangeLanguage.h"
#include "common/ui/Form_List_Select.h"
#include "common/ui/InputGate.h"
#include "common/ui/MessageBox.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDrag>
#include <QDropEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>

#include <cmath>
#include <map>
#include <optional>

namespace {

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// Whole pixels from a layout value in pixels: the edges are rounded, so
// neighbours that meet in the layout meet on the screen.
QRect Px(const wall::ConsoleRect& r) {
    // The width is the difference of two rounded edges, not a rounded width. With x 10.4 and w
    // 10.3 the edges are 10 and 21, so the width is 11, and a neighbour starting at 20.7 also
    // begins at 21.
    const int left = int(std::lround(r.x)), top = int(std::lround(r.y));
    return QRect(left, top, int(std::lround(r.x + r.w)) - left, int(std::lround(r.y + r.h)) - top);
}

// Pixels from a rectangle in twips.
QRect FromTwips(const wall::ConsoleRect& r) {
    const float t = wall::kConsoleTwipsPerPixel;
    return Px({r.x / t, r.y / t, r.w / t, r.h / t});
}

// Takes a length in twips and returns whole pixels. Each value is rounded alone, so edges that
// must meet exactly belong in FromTwips instead.
int Twips(float v) {
    return int(std::lround(v / wall::kConsoleTwipsPerPixel));
}

// Red is in the high byte: 0xFF8000 gives 255, 128, 0. Bits above the lowest 24 are ignored.
QColor Rgb(uint32_t c) {
    return QColor(int((c >> 16) & 0xFF), int((c >> 8) & 0xFF), int(c & 0xFF));
}

// Plain widgets and labels fill with the Window colour, tables and trees with Base, so both are
// set and one helper serves all. Without autoFillBackground a plain child widget would let its
// parent show through.
void Paint(QWidget* w, const QColor& back, const QColor& fore = Qt::white) {
    QPalette p = w->palette();
    p.setColor(QPalette::Window, back);
    p.setColor(QPalette::Base, back);
    p.setColor(QPalette::WindowText, fore);
    p.setColor(QPalette::Text, fore);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

QScreen* ScreenHolding(const QPoint& corner) {
    for (QScreen* screen : QGuiApplication::screens())
        if (screen->geometry().contains(corner)) return screen;
    // Reached when the corner lies on no connected screen, for example when the configured monitor
    // has been unplugged.
    return QGuiApplication::primaryScreen();
}

// The close button's picture: normal or under the pointer; files beside
// the skin, the built-in one when missing.
std::string CloseButtonFile(bool hover) {
    return AppGlobals::SkinPicture(hover ? "Caddow-View_Console_Close_02.gif"
                                         : "Caddow-View_Console_Close_01.gif");
}

// Tree items carry their node key under this role; TreeEvent reads it back to tell the logic which
// node was pressed.
constexpr int kConsoleKeyRole = Qt::UserRole + 1;

// The console's dialogs, unless the seams bring their own: the information
// box and the two-list selection of the wall patterns, both opened without
// waiting over the console.
wall::ConsoleLogic::Seams WithDialogs(wall::ConsoleLogic::Seams s, QWidget* owner) {
    // A seam the caller has set is kept, so just the empty ones get a dialog. The owner is
    // captured as a plain pointer and must outlive the seams.
    if (!s.notice)
        s.notice = [owner](int32_t n) {
            // Nothing waits for this box, hence the empty answer handler.
            UiMessageBox::Open(owner, Module_PublicFunction::GetLangText(n),
                               QGuiApplication::applicationDisplayName().toStdString(), g_MsgBoxInfoStyle,
                               [](Module_PublicFunction::MsgBoxResult) {});
        };
    if (!s.listSelect)
        s.listSelect = [owner](const std::string& listText, std::function<void(const std::string&)> answer) {
            auto* dialog = new Form_List_Select({}, owner);
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            dialog->SetSettingPattern(Form_List_Select_Logic::kModeSmallPatterns, g_PatternInfo, listText, 0);
            // The dialog leaves its choice in g_ListSelectResult, which is read when it finishes.
            // finished comes for accepting and cancelling alike, so answer is called in both cases
            // and has to tell them apart by the text.
            QObject::connect(dialog, &QDialog::finished, dialog,
                             [answer = std::move(answer)](int) { answer(g_ListSelectResult); });
            dialog->open();
        };
    return s;
}

// ImageList_SEQ: picture 1 "Start" (a triangle), picture 2 "Stop" (a square).
QPixmap SeqPicture(int picture) {
    QPixmap p(16, 16);
    // A new pixmap has undefined contents, so it is cleared before the shape is drawn.
    p.fill(Qt::transparent);
    QPainter paint(&p);
    paint.setRenderHint(QPainter::Antialiasing);
    paint.setPen(Qt::NoPen);
    // Any number other than 2 gives the green triangle.
    paint.setBrush(picture == 2 ? QColor(220, 60, 60) : QColor(60, 200, 90));
    if (picture == 2) {
        paint.drawRect(3, 3, 10, 10);
    } else {
        const QPointF tri[3] = {{4, 2}, {14, 8}, {4, 14}};
        paint.drawPolygon(tri, 3);
    }
    return p;
}

// The drag of an event's data: ours or foreign.
wall::ConsoleDrag ConsoleDragOf(const QMimeData* data) {
    // The formats are tried in a fixed order and the first one present wins. Callers decide by the
    // source of the returned drag whether they accept it.
    if (!data) return {};
    for (const char* format : {livegrid::kTreeDragFormat, wall::kCellDragFormat, wall::kMergedCellDragFormat,
                               wall::kEventRowDragFormat})
        if (data->hasFormat(QString::fromLatin1(format)))
            return wall::ReadConsoleDrag(format, data->data(QString::fromLatin1(format)).toStdString());
    return {};
}

// The split selector's buttons are the main viewer's split pictures.
const mainviewer::ImageList& ConsoleSplitPictures() {
    // Built at the first call and then shared, because pixmaps cannot be made before the GUI
    // application exists.
    static const mainviewer::ImageList pictures = mainviewer::MakeImageList1();
    return pictures;
}

}  // namespace

// The logic gets a copy of the seams with the gaps filled, while the parameter itself stays as the
// caller gave it; m_log and the PTZ panel take their functions from it further down. The
// constructor builds the fixed widgets without placing them. Geometry and wall miniatures come in
// Form_Load.
Form_Console::Form_Console(wall::ConsoleLogic::Seams seams, wall::ConsolePtz::Seams ptz)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint),
      m_logic(WithPtzPanel(WithDialogs(seams, this))),
      m_log(seams.log),
      m_deviceImgList(mainviewer::MakeDeviceImgList()),
      m_imageListEvent(mainviewer::MakeImageListEvent()) {
    setObjectName(QString::fromLatin1(wall::ConsoleLogic::kFormName));
    setAttribute(Qt::WA_DeleteOnClose);
    Paint(this, Qt::black);
    QFont font(QStringLiteral("Verdana"));
    font.setPointSizeF(8.25);
    setFont(font);
    // The nine skin pieces start with built-in pictures, which stay wherever Skin_Load finds no
    // file. They are filtered because moving over the skin is what ends the close button's hover
    // picture.
    for (int k = 0; k < 9; ++k) {
        m_skin[size_t(k)] = new QLabel(this);
        m_skin[size_t(k)]->setObjectName(QStringLiteral("ImageSkin%1").arg(k));
        m_skin[size_t(k)]->setScaledContents(true);
        m_skin[size_t(k)]->setPixmap(eventmonitor::BuiltInSkinPicture(k));
        m_skin[size_t(k)]->setMouseTracking(true);
        m_skin[size_t(k)]->installEventFilter(this);
    }
    // Label 0 shows the hover picture and label 1 the normal one. They share one place and
    // eventFilter swaps their visibility, so 0 starts hidden.
    for (int k = 0; k < 2; ++k) {
        m_close[size_t(k)] = new QLabel(this);
        m_close[size_t(k)]->setObjectName(QStringLiteral("imgRetBtn%1").arg(k));
        m_close[size_t(k)]->setScaledContents(true);
        m_close[size_t(k)]->setPixmap(eventmonitor::ReturnButtonPicture(k == 0));
        m_close[size_t(k)]->setMouseTracking(true);
        m_close[size_t(k)]->installEventFilter(this);
    }
    m_close[0]->hide();
    m_shapeBG = new QWidget(this);
    m_shapeBG->setObjectName(QStringLiteral("ShapeBG"));
    Paint(m_shapeBG, QColor(28, 36, 46));

    m_frameChAssign = new QWidget(this);
    m_frameChAssign->setObjectName(QStringLiteral("Frame_ChAssign"));
    Paint(m_frameChAssign, Qt::black);
    m_frameChAssign->installEventFilter(this);

    m_frameUtility = new QWidget(this);
    m_frameUtility->setObjectName(QStringLiteral("Frame_Utility"));
    Paint(m_frameUtility, QColor(28, 36, 46));
    for (int k = 0; k < 2; ++k) {
        m_lbUtility[size_t(k)] = new QLabel(m_frameUtility);
        m_lbUtility[size_t(k)]->setObjectName(QStringLiteral("Lb_utility%1").arg(k));
    }
    m_cmbDwell = new QComboBox(m_frameUtility);
    m_cmbDwell->setObjectName(QStringLiteral("Cmb_DwellTime"));
    for (int16_t s : wall::ConsoleLogic::kDwellChoices) m_cmbDwell->addItem(QString::number(s));
    m_cmdSeq = new QPushButton(m_frameUtility);
    m_cmdSeq->setObjectName(QStringLiteral("Cmd_SEQ"));
    connect(m_cmdSeq, &QPushButton::clicked, this, [this] {
        // The logic is given the position in the dwell list, not the number of seconds.
        m_logic.Cmd_SEQ_Click(m_cmbDwell->currentIndex());
        Refresh();
    });
    m_chkKeepRatio = new QCheckBox(m_frameUtility);
    m_chkKeepRatio->setObjectName(QStringLiteral("Chk_KeepRatio"));
    // clicked is emitted for the operator's own clicks and not for setChecked, so restoring the
    // tick in Refresh does not come back as a command.
    connect(m_chkKeepRatio, &QCheckBox::clicked, this, [this](bool on) { m_logic.Chk_KeepRatio_Click(on); });
    m_gridSplit = new QWidget(m_frameUtility);
    m_gridSplit->setObjectName(QStringLiteral("GridSplit"));
    m_gridSplit->setMouseTracking(true);
    m_gridSplit->installEventFilter(this);
    m_frameUtility->setMouseTracking(true);
    m_frameUtility->installEventFilter(this);
    m_cmdStatus = new QPushButton(QStringLiteral("?"), m_frameUtility);
    m_cmdStatus->setObjectName(QStringLiteral("Cmd_Status"));
    connect(m_cmdStatus, &QPushButton::clicked, this, [this] { m_logic.Cmd_Status_Click(); });

    m_framePtz = new QGroupBox(this);
    m_framePtz->setObjectName(QStringLiteral("Frame_PTZ"));
    // The panel logs and reads texts the way the console does unless the caller gave it its own
    // functions.
    if (!ptz.log) ptz.log = seams.log;
    if (!ptz.text) ptz.text = seams.text;
    // Releasing the panel's channel clears the console's own e-map spot.
    if (!ptz.emapPrecess) ptz.emapPrecess = [this](int32_t channel) { EmapPrecess(channel); };
    m_ptzPanel = std::make_unique<wall::ConsolePtzPanel>(m_framePtz, m_logic, std::move(ptz));
    m_frameSeq = new QGroupBox(this);
    m_frameSeq->setObjectName(QStringLiteral("Frame_SEQ"));
    m_patternList = new QTableWidget(m_frameSeq);
    m_patternList->setObjectName(QStringLiteral("Grid_PatternList4SEQ"));
    m_patternList->setColumnCount(2);
    m_patternList->verticalHeader()->hide();
    m_patternList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_patternList->setSelectionMode(QAbstractItemView::NoSelection);
    m_patternList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_patternList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Paint(m_patternList, Qt::black);
    connect(m_patternList, &QTableWidget::cellClicked, this, [this](int row, int) {
        // Row 0 of the logic's list is the heading, which the table shows as a header instead, so
        // table row 0 is list row 1.
        m_logic.Grid_PatternList4SEQ_Click(row + 1);
        Refresh();
    });
    m_cmdEditSeq = new QPushButton(m_frameSeq);
    m_cmdEditSeq->setObjectName(QStringLiteral("Cmd_EditSEQList"));
    connect(m_cmdEditSeq, &QPushButton::clicked, this, [this] {
        m_logic.Cmd_EditSEQList_Click();
        Refresh();
    });
    m_treeShape = new QWidget(this);
    m_treeShape->setObjectName(QStringLiteral("Shape_TreeDeviceList"));
    Paint(m_treeShape, QColor(40, 48, 60));
    // The tree is a sibling of its background shape, not a child: both are placed in the window's
    // coordinates, and the tree, made later, lies on top.
    m_tree = new QTreeWidget(m_treeShape->parentWidget());
    m_tree->setObjectName(QStringLiteral("TreeDeviceList"));
    m_tree->setHeaderHidden(true);
    m_tree->setAcceptDrops(true);
    m_tree->viewport()->setAcceptDrops(true);
    // In a scrolling widget the viewport receives the mouse and drop events, so the filter has to
    // sit there and not on the tree.
    m_treeViewport = m_tree->viewport();
    m_treeViewport->installEventFilter(this);
    Paint(m_tree, Qt::black);
    BuildEventPanels();
    // The close labels were made early, and later siblings would cover them.
    m_close[0]->raise();
    m_close[1]->raise();
    // Covers the widgets made so far. Those of a wall do not exist yet and are tagged by
    // BuildWall.
    Tag(this);
}

// Connects choosing and clearing a channel on the console with the PTZ panel. The functions are
// made before the panel is, so they look at m_ptzPanel when they are called and do nothing while
// it is empty.
wall::ConsoleLogic::Seams Form_Console::WithPtzPanel(wall::ConsoleLogic::Seams seams) {
    if (!seams.ptzChannelSelect)
        seams.ptzChannelSelect = [this](int16_t wall, int16_t cell) {
            if (m_ptzPanel) m_ptzPanel->Logic().PTZChannelSelect(wall, cell);
        };
    if (!seams.ptzChannelClear)
        seams.ptzChannelClear = [this] {
            if (m_ptzPanel) m_ptzPanel->Logic().PTZChannelClear();
        };
    return seams;
}

// Marks the descendants of the given widget with the number of their text, in the form
// "Caption:117" or "ToolTip:117". It matches by object name, so renaming a widget cuts it off from
// its text. The widget passed in is not itself searched.
void Form_Console::Tag(QWidget* under) {
    for (const wall::ConsoleText& t : wall::ConsoleTexts()) {
        const QString name = QString::fromLatin1(t.control);
        const QString tag = QStringLiteral("%1:%2").arg(t.toolTip ? "ToolTip" : "Caption").arg(t.number);
        const bool perWall = name == QLatin1String("Lb_SEQ") || name == QLatin1String("Img_SEQctl");
        for (QWidget* w : under->findChildren<QWidget*>()) {
            const QString own = w->objectName();
            // A per-wall label is the name with its wall index appended.
            bool member = perWall && own.size() > name.size() && own.startsWith(name);
            // The rest of the name must be digits alone: "Lb_SEQ12" belongs to "Lb_SEQ", while
            // "Lb_SEQFrame" would not.
            for (qsizetype i = name.size(); member && i < own.size(); ++i) member = own.at(i).isDigit();
            if (own == name || member) w->setProperty(UiLanguage::kTagProperty, tag);
        }
    }
}

Form_Console::~Form_Console() {
    // Covers a console that is deleted without having been closed; this has to happen here, while
    // the members the unloading uses still exist.
    if (m_logic.Loaded()) Form_Unload();
}

void Form_Console::Log(const std::string& procedure, const std::string& description) const {
    livegrid::LogUnder(wall::ConsoleLogic::kFormName, m_log, procedure, description);
}

// Takes the geometry from the monitor the logic names and fills the window in an order that
// matters: Skin_Scale reads the window size and the picture sizes, and Refresh needs both the wall
// widgets and the loaded logic.
void Form_Console::Form_Load() {
    const MonitorInfoItem m = Module_GetMonitorInfo::MonitorForNumber(wall::ConsoleLogic::ConsoleMonitor());
    const QRect rect(m.lLeft, m.lTop, m.lWidth, m.lHeight);
    setScreen(ScreenHolding(rect.topLeft()));
    setGeometry(rect);
    {
        const QIcon icon = QGuiApplication::windowIcon();
        setWindowIcon(icon.isNull() ? QIcon(mainviewer::ProgramIcon()) : icon);
    }
    Skin_Load();
    // The logic is given the very layout the widgets were placed by, so that its hit tests and the
    // screen agree.
    const wall::ConsoleLayout layout = Skin_Scale();
    // A wall's number is its position in m_walls, so the walls are built in ascending order.
    for (size_t i = 0; i < size_t(wall::ConsoleLogic::WallCount()); ++i) BuildWall(i);
    m_receiver = std::make_unique<ScopedEventReceiver>(wall::ConsoleLogic::kFormName, this);
    m_logic.Form_Load(layout);
    TreeDeviceList_Draw();
    for (size_t k = 0; k < 2; ++k) DrawEventGrid(k);
    // Comes after the walls are built, so that their tagged widgets get their texts as well.
    UiLanguage::ChangeLanguage(this);
    // Choosing the stored dwell time must not look like a choice by the operator. The blocker
    // lasts until the function returns.
    const QSignalBlocker quiet(m_cmbDwell);
    m_cmbDwell->setCurrentIndex(m_logic.DwellSelection());
    Refresh();
    // Timer_4PicMerge: the cells once more when the window is up.
    QTimer::singleShot(1, this, [this] {
        // The window may have been unloaded in the meantime, with its wall widgets gone. If the
        // object itself is destroyed first, Qt drops the call, because this is the timer's
        // context.
        if (!m_logic.Loaded()) return;
        m_logic.ClearBG();
        Refresh();
    });
}

void Form_Console::Form_Unload() {
    // Closing and the destructor both lead here; without a loaded logic there is nothing to take
    // down.
    if (!m_logic.Loaded()) return;
    // Out of the filter's sight first: the frames' children pass their last
    // events through it while they go.
    std::vector<WallWidgets> walls;
    // After the swap m_walls is empty, so eventFilter finds no wall to match while the frames are
    // being deleted. Deleting a frame deletes its grid, labels and borders with it.
    walls.swap(m_walls);
    for (WallWidgets& w : walls) delete w.frame;
    m_logic.Form_Unload();
    m_receiver.reset();
}

void Form_Console::closeEvent(QCloseEvent* event) {
    Form_Unload();
    event->accept();
}

// The logic changes first because Refresh takes captions from it. Tagged widgets are then handled
// by UiLanguage, while the event grids and the PTZ panel need their own calls.
void Form_Console::ChangeLanguage() {
    m_logic.ChangeLanguage();
    UiLanguage::ChangeLanguage(this);
    for (size_t k = 0; k < 2; ++k) DrawEventGrid(k);
    m_ptzPanel->ChangeLanguage();
    Refresh();
}

// Arrives from outside the window's own mouse handling, so it has to bring the widgets up to date
// itself, as do the two methods below.
void Form_Console::SequenceStepped(int16_t wall, const std::string& name) {
    m_logic.SequenceStepped(wall, name);
    Refresh();
}

void Form_Console::SequenceStarted() {
    m_logic.SEQStatusRefresh(true);
    Refresh();
}

void Form_Console::ChangeSplitMode(int16_t wall, int16_t split) {
    m_logic.ChangeSplitMode(wall, split);
    Refresh();
}

void Form_Console::Skin_Load() {
    // Only the four corner pictures influence the layout. The entries left null mark edges and
    // middle, whose sizes are not recorded.
    std::array<wall::PictureSize*, 9> corner{};
    corner[0] = &m_pictureSizes.corner0;
    corner[2] = &m_pictureSizes.corner2;
    corner[6] = &m_pictureSizes.corner6;
    corner[8] = &m_pictureSizes.corner8;
    for (int k = 0; k < 9; ++k) {
        const std::string file = eventmonitor::SkinFileName(g_AppPath, k);
        QPixmap picture;
        if (!picture.load(Q(file))) {
            Log("Skin_Load", "skin picture " + file + " could not be loaded");
            // A missing file is logged and passed over: the label keeps its built-in picture and,
            // for a corner, the recorded size stays as it was.
            continue;
        }
        m_skin[size_t(k)]->setPixmap(picture);
        if (corner[size_t(k)]) *corner[size_t(k)] = {float(picture.width()), float(picture.height())};
    }
    for (int k = 0; k < 2; ++k) {
        // Index 0 is the hover picture, matching the order in which the constructor made the
        // labels.
        const std::string file = CloseButtonFile(k == 0);
        QPixmap picture;
        if (!picture.load(Q(file))) {
            Log("Skin_Load", "skin picture " + file + " could not be loaded");
            continue;
        }
        m_close[size_t(k)]->setPixmap(picture);
    }
}

wall::ConsoleLayout Form_Console::Skin_Scale() {
    // The list of splits must be the same as the one in Place. The layout reserves room for this
    // many buttons there, and Place gives the selector its width from the same count.
    const wall::ConsoleLayout L =
        wall::ComputeConsoleLayout(float(width()), float(height()), m_pictureSizes,
                                   wall::SplitButtonCount({1, 4, 6, 9, 13, 16, 25, 36, 64}));
    Place(L);
    return L;
}

// The layout mixes units. Rectangles that go through Px are in pixels already, while the pattern
// list, its edit button and the positions in the utility row are in twips and go through FromTwips
// or Twips. Choosing the wrong helper misplaces a widget by the whole twips factor.
void Form_Console::Place(const wall::ConsoleLayout& L) {
    for (size_t k = 0; k < 9; ++k) m_skin[k]->setGeometry(Px(L.skin[k]));
    // Both pictures of the close button take the same place, so swapping them does not move the
    // button.
    for (QLabel* b : m_close) b->setGeometry(Px(L.closeButton));
    m_shapeBG->setGeometry(Px(L.background));
    m_framePtz->setGeometry(Px(L.ptz));
    m_treeShape->setGeometry(Px(L.treeShape));
    for (size_t k = 0; k < 2; ++k) m_eventGrid[k]->setGeometry(Px(L.eventGrid[k]));
    m_tree->setGeometry(Px(L.tree));
    m_frameSeq->setGeometry(Px(L.seqFrame));
    m_patternList->setGeometry(FromTwips(L.patternList));
    m_cmdEditSeq->setGeometry(FromTwips(L.editSeq));
    m_map->setGeometry(Px(L.map));
    m_frameUtility->setGeometry(Px(L.utility));
    m_frameChAssign->setGeometry(Px(L.wallArea));
    using D = wall::ConsoleDesign;
    // These two are plain pixels, unlike the horizontal positions beside them.
    const int top = 8, h = 22;
    m_lbUtility[0]->setGeometry(Twips(L.dwellLabel), top, Twips(D::kDwellLabelWidth), h);
    m_cmbDwell->setGeometry(Twips(L.dwellCombo), top, Twips(D::kDwellComboWidth), h);
    m_lbUtility[1]->setGeometry(Twips(L.secLabel), top, Twips(D::kSecLabelWidth), h);
    m_cmdSeq->setGeometry(Twips(L.seqButton), top, 70, h);
    {
        const int buttons = wall::SplitButtonCount({1, 4, 6, 9, 13, 16, 25, 36, 64});
        // The selector is 40 pixels high and centred in the utility frame: a frame 60 pixels high
        // puts it at 10.
        m_gridSplit->setGeometry(Twips(D::kGridSplitLeft), (Px(L.utility).height() - 40) / 2,
                                 Twips(float(buttons) * D::kSplitButtonPitch), 40);
    }
    m_cmdStatus->setGeometry(Twips(L.statusButton), top, Twips(D::kStatusWidth), h);
    m_chkKeepRatio->setGeometry(Twips(L.keepRatio), top, Twips(D::kKeepRatioWidth), h);
    for (QLabel* b : m_close) b->raise();
}

// Makes the widgets of one wall, hidden and without geometry; RefreshWall places and shows them.
// The wall's index ends each object name, and Tag relies on that for the sequence label and icon.
void Form_Console::BuildWall(size_t i) {
    WallWidgets w;
    w.frame = new QWidget(m_frameChAssign);
    w.frame->setObjectName(QStringLiteral("Frame_VideoWall%1").arg(i));
    Paint(w.frame, Rgb(wall::kColourPlainWall));
    w.header = new QLabel(w.frame);
    w.header->setObjectName(QStringLiteral("Img_Videowall%1").arg(i));
    w.title = new QLabel(w.frame);
    w.title->setObjectName(QStringLiteral("Lb_Title%1").arg(i));
    QFont bold = w.title->font();
    bold.setBold(true);
    w.title->setFont(bold);
    w.pattern = new QLabel(w.frame);
    w.pattern->setObjectName(QStringLiteral("Lb_Pattern%1").arg(i));
    w.seq = new QLabel(w.frame);
    w.seq->setObjectName(QStringLiteral("Lb_SEQ%1").arg(i));
    w.seq->hide();
    w.seqIcon = new QLabel(w.frame);
    w.seqIcon->setObjectName(QStringLiteral("Img_SEQctl%1").arg(i));
    w.seqIcon->hide();
    w.grid = new QTableWidget(w.frame);
    w.grid->setObjectName(QStringLiteral("Grid_VideoWall%1").arg(i));
    w.grid->horizontalHeader()->hide();
    w.grid->verticalHeader()->hide();
    // With no headers and no scroll bars, viewport positions map straight to cells, which rowAt
    // and columnAt in CellEvent depend on.
    w.grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    w.grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    w.grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    w.grid->setSelectionMode(QAbstractItemView::NoSelection);
    w.grid->setFrameShape(QFrame::NoFrame);
    w.grid->setGridStyle(Qt::SolidLine);
    Paint(w.grid, Qt::black);
    w.grid->setStyleSheet(QStringLiteral("QTableWidget { gridline-color: rgb(128,128,128); }"));
    w.leftBorder = new QWidget(w.frame);
    w.leftBorder->setObjectName(QStringLiteral("Pic_LeftBroder%1").arg(i));
    Paint(w.leftBorder, QColor(128, 128, 128));
    w.merge = new QLabel(w.frame);
    w.merge->setObjectName(QStringLiteral("Pic_Merge%1").arg(i));
    w.merge->setAlignment(Qt::AlignCenter);
    Paint(w.merge, Qt::black);
    w.merge->hide();
    w.grid->setAcceptDrops(true);
    w.grid->viewport()->setAcceptDrops(true);
    // Moves are wanted only while a button is held, since all they can do on a cell is start a
    // drag.
    w.grid->viewport()->setMouseTracking(false);
    w.gridViewport = w.grid->viewport();
    w.gridViewport->installEventFilter(this);
    // The merged cell is a label lying over the grid, so it hides the cells below from the mouse
    // and must take clicks and drops itself.
    w.merge->setAcceptDrops(true);
    w.merge->installEventFilter(this);
    w.shadowV = new QLabel(w.frame);
    w.shadowV->setObjectName(QStringLiteral("Image_ShadowV%1").arg(i));
    Paint(w.shadowV, QColor(24, 24, 24));
    w.shadowH = new QLabel(w.frame);
    w.shadowH->setObjectName(QStringLiteral("Image_ShadowH%1").arg(i));
    Paint(w.shadowH, QColor(24, 24, 24));
    // The casts give the list one element type. The parts filtered here answer a left click in
    // eventFilter.
    for (QWidget* c :
         {static_cast<QWidget*>(w.header), static_cast<QWidget*>(w.title), static_cast<QWidget*>(w.pattern),
          static_cast<QWidget*>(w.seq), static_cast<QWidget*>(w.shadowV), static_cast<QWidget*>(w.seqIcon)})
        c->installEventFilter(this);
    w.frame->hide();
    // The constructor's Tag ran before this frame existed.
    Tag(w.frame);
    // The entry holds plain pointers; the frame owns the widgets, and Form_Unload deletes the
    // frame.
    m_walls.push_back(w);
}

// Copies the logic's whole state to the widgets instead of tracking single changes, so a handler
// can call it after any command. RefreshSequence comes after the walls because it settles the
// visibility of their sequence and pattern labels.
void Form_Console::Refresh() {
    setWindowTitle(Q(m_logic.WindowCaption()));
    m_frameSeq->setTitle(Q(m_logic.SeqFrameCaption()));
    m_cmdEditSeq->setEnabled(m_logic.EditSeqEnabled());
    {
        // Keeps the box from announcing a change that came from the logic.
        const QSignalBlocker quiet(m_chkKeepRatio);
        m_chkKeepRatio->setChecked(m_logic.KeepRatioTicked());
    }
    for (size_t i = 0; i < m_walls.size(); ++i) RefreshWall(i);
    DrawMapSpot();
    RefreshSequence();
}

void Form_Console::RefreshSequence() {
    // The texts are fetched on each pass, so a change of language needs no more than a Refresh.
    const std::string go = Module_PublicFunction::GetLangText(117),
                      halt = Module_PublicFunction::GetLangText(118);
    m_cmbDwell->setEnabled(m_logic.DwellEnabled());
    // The button names the action it offers: text 118, for stopping, means that a sequence is
    // running.
    const bool running = m_logic.SeqButtonText() == 118;
    m_cmdSeq->setText(Q(running ? halt : go));
    m_cmdSeq->setToolTip(m_cmdSeq->text());
    for (size_t i = 0; i < m_walls.size(); ++i) {
        const wall::WallMiniature& m = m_logic.Wall(int(i));
        WallWidgets& w = m_walls[i];
        w.seqIcon->setGeometry(Twips(m.frame.seqIconLeft), Twips(m.frame.labelTop), 16, 16);
        w.seqIcon->setPixmap(SeqPicture(m.seqPicture));
        w.seqIcon->setToolTip(Q(m.seqPicture == 2 ? halt : go));
        // Both flags are needed, since a wall that is not shown may still have its sequence flag
        // set.
        w.seqIcon->setVisible(m.shown && m.seqShown);
        w.seq->setVisible(m.shown && m.seqShown);
        w.pattern->setVisible(m.shown && m.patternShown);
        // Disabled cells take no mouse input, so the grid and its merged label have to change
        // together.
        w.grid->setEnabled(m.cellsEnabled);
        w.merge->setEnabled(m.cellsEnabled);
        w.seqIcon->raise();
    }
    const wall::ConsolePatternList& list = m_logic.PatternList();
    // Painting is held back while the rows are filled, so the table is drawn once and does not
    // flicker.
    m_patternList->setUpdatesEnabled(false);
    m_patternList->setGeometry(FromTwips(list.Grid()));
    m_cmdEditSeq->setGeometry(FromTwips(list.EditButton()));
    m_patternList->setHorizontalHeaderLabels({Q(Module_PublicFunction::GetLangText(wall::kTextSplit)),
                                              Q(Module_PublicFunction::GetLangText(wall::kTextPatternName))});
    m_patternList->horizontalHeader()->setFixedHeight(Twips(wall::ConsolePatternList::kRowHeight));
    for (int c = 0; c < 2; ++c) m_patternList->setColumnWidth(c, Twips(list.ColumnWidth(c)));
    m_patternList->setVerticalScrollBarPolicy(list.ScrollBar() ? Qt::ScrollBarAlwaysOn
                                                               : Qt::ScrollBarAlwaysOff);
    // Rows() counts the heading: a list of 6 rows fills 5 table rows, and list row 1 goes to table
    // row 0.
    m_patternList->setRowCount(list.Rows() - 1);
    for (int r = 1; r < list.Rows(); ++r) {
        const wall::PatternListRow& row = list.Row(r);
        m_patternList->setRowHeight(r - 1, Twips(wall::ConsolePatternList::kRowHeight));
        for (int c = 0; c < 2; ++c) {
            QTableWidgetItem* item = m_patternList->item(r - 1, c);
            // Items are reused from pass to pass and made only for rows that are new; the table
            // owns them and deletes those it loses when it shrinks.
            if (!item) {
                item = new QTableWidgetItem;
                m_patternList->setItem(r - 1, c, item);
            }
            item->setText(Q(c == 0 ? row.split : row.name));
            item->setTextAlignment(Qt::AlignCenter);
            item->setForeground(Qt::white);
            item->setBackground(row.highlighted ? Rgb(wall::kColourCurrentWall) : QColor(Qt::black));
        }
    }
    m_patternList->setUpdatesEnabled(true);
    // TopRow counts the heading as well, so 1 means the top and gives 0. This comes after the rows
    // are set, because the bar limits a value to its present range.
    m_patternList->verticalScrollBar()->setValue(list.TopRow() - 1);
}

void Form_Console::RefreshWall(size_t i) {
    const wall::WallMiniature& m = m_logic.Wall(int(i));
    WallWidgets& w = m_walls[i];
    w.frame->setVisible(m.shown);
    // A hidden wall keeps its old geometry and texts; they are renewed on the first pass that
    // shows it again.
    if (!m.shown) return;
    w.frame->setGeometry(FromTwips(m.frame.frame));
    const QColor header = Rgb(m.headerColour);
    w.header->setGeometry(FromTwips(m.header));
    w.header->setStyleSheet(
        QStringLiteral("QLabel { background: %1; border: 1px solid white; }").arg(header.name()));
    // The labels take the header's colour so that they look like part of it. The pattern name
    // stands out in yellow.
    for (QLabel* l : {w.title, w.pattern, w.seq})
        Paint(l, header, l == w.pattern ? QColor(255, 255, 0) : Qt::white);
    const int labelTop = Twips(m.frame.labelTop);
    w.title->setGeometry(Twips(m.frame.titleLeft), labelTop, Twips(wall::WallFrameDesign::kTitleWidth), 16);
    w.title->setText(Q(m.title));
    w.pattern->setText(Q(m.pattern));
    // The label is fitted to the new text, so this must follow setText; the other labels have
    // fixed widths.
    w.pattern->adjustSize();
    w.pattern->move(Twips(m.frame.patternLeft), labelTop);
    w.seq->setGeometry(Twips(m.frame.seqLabelLeft), labelTop, Twips(wall::WallFrameDesign::kSeqLabelWidth),
                       16);
    w.grid->setGeometry(FromTwips(m.grid));
    w.leftBorder->setGeometry(FromTwips(m.leftBorder));
    w.shadowV->setGeometry(FromTwips(m.shadowV));
    w.shadowH->setGeometry(FromTwips(m.shadowH));
    w.grid->setUpdatesEnabled(false);
    // Without cells the table keeps its earlier contents. Otherwise it is a square of n by n.
    if (m.cells) {
        const int n = m.cells->n;
        w.grid->setRowCount(n);
        w.grid->setColumnCount(n);
        QFont f = w.grid->font();
        f.setPointSize(m.cells->captionSize);
        for (int r = 0; r < n; ++r) {
            w.grid->setRowHeight(r, Twips(m.cells->rowHeight));
            for (int c = 0; c < n; ++c) {
                w.grid->setColumnWidth(c, Twips(m.cells->cellWidth));
                QTableWidgetItem* item = w.grid->item(r, c);
                if (!item) {
                    item = new QTableWidgetItem;
                    w.grid->setItem(r, c, item);
                }
                // Cells are numbered row by row: with n = 4, row 2 and column 1 give 9. The text
                // and highlight lists may be shorter than n * n; the cells beyond them stay blank
                // and unlit.
                const size_t k = size_t(r * n + c);
                item->setText(k < m.text.size() ? Q(m.text[k]) : QString());
                item->setTextAlignment(Qt::AlignCenter);
                item->setFont(f);
                item->setForeground(Qt::white);
                const bool lit = k < m.highlighted.size() && m.highlighted[k];
                item->setBackground(lit ? Rgb(wall::kColourCurrentWall) : QColor(Qt::black));
            }
        }
        if (m.cells->merged) {
            const wall::ConsoleRect& g = m.grid;
            const wall::ConsoleRect& r = *m.cells->merged;
            // The merged rectangle is relative to the grid, but the label is a child of the frame,
            // so the grid's corner is added. Adding in twips means that the sum is rounded once.
            w.merge->setGeometry(FromTwips({g.x + r.x, g.y + r.y, r.w, r.h}));
        }
    }
    w.grid->setUpdatesEnabled(true);
    w.merge->setVisible(m.mergedVisible);
    w.merge->setText(Q(m.mergedCaption));
    Paint(w.merge, m.mergedHighlighted ? Rgb(wall::kColourCurrentWall) : QColor(Qt::black));
    // The merged cell must cover the grid, and the left border must stay visible over both, so the
    // order of these two calls counts.
    w.merge->raise();
    w.leftBorder->raise();
}

// The index -1 comes from clicks beside the walls and means that no wall is picked.
void Form_Console::Pick(int16_t wall) {
    m_logic.PickWall(wall);
    Refresh();
}

// Sends each watched widget's events to its handler, the most specific first. A handler that
// returns true consumes the event; otherwise the widget handles it as usual. Clicks on the
// remaining parts, such as headers, icons and the close button, are dealt with at the end.
bool Form_Console::eventFilter(QObject* watched, QEvent* e) {
    // Must stay first: an event the gate refuses skips all of the console's handling below.
    if (InputGate::Refused(watched, e)) return QWidget::eventFilter(watched, e);
    // Filters are installed while the window is being built, so events can arrive before a later
    // widget exists; the tests for null cover that time.
    if (m_treeViewport && watched == m_treeViewport) return TreeEvent(e) || QWidget::eventFilter(watched, e);
    if (m_gridSplit && watched == m_gridSplit) return SplitEvent(e) || QWidget::eventFilter(watched, e);
    for (size_t k = 0; k < m_eventGrid.size(); ++k) {
        if (m_eventViewport[k] && watched == m_eventViewport[k])
            return EventGridEvent(k, false, e) || QWidget::eventFilter(watched, e);
        if (m_eventHeaderViewport[k] && watched == m_eventHeaderViewport[k])
            return EventGridEvent(k, true, e) || QWidget::eventFilter(watched, e);
    }
    // The pointer has left the split buttons for the frame around them, so the logic is told and
    // the selector is repainted.
    if (m_gridSplit && watched == m_frameUtility && e->type() == QEvent::MouseMove) {
        m_logic.Frame_Utility_MouseMove();
        m_gridSplit->update();
        return false;
    }
    for (size_t i = 0; i < m_walls.size(); ++i) {
        if (watched == m_walls[i].gridViewport)
            return CellEvent(i, false, e) || QWidget::eventFilter(watched, e);
        if (watched == m_walls[i].merge) return CellEvent(i, true, e) || QWidget::eventFilter(watched, e);
    }
    // A click is the release of the left button; a press alone does nothing on the parts below.
    const bool click =
        e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton;
    // Moving onto the normal close picture shows the hover one, and moving onto the skin around it
    // restores the normal one. Moves over other widgets change neither.
    if (e->type() == QEvent::MouseMove) {
        if (watched == m_close[1]) {
            m_close[0]->show();
            m_close[1]->hide();
        } else if (std::find(m_skin.begin(), m_skin.end(), watched) != m_skin.end()) {
            m_close[0]->hide();
            m_close[1]->show();
        }
    }
    if (!click) return QWidget::eventFilter(watched, e);
    if (watched == m_close[0] || watched == m_close[1]) {
        // The window deletes itself on closing, but Qt does that later from the event loop, so
        // this function can still return normally.
        close();
        return true;
    }
    if (watched == m_frameChAssign) {
        Pick(-1);
        return true;
    }
    for (size_t i = 0; i < m_walls.size(); ++i) {
        const WallWidgets& w = m_walls[i];
        // The shadow lies inside the wall's frame but counts as the area beside it, so clicking it
        // picks no wall.
        if (watched == w.shadowV) {
            Pick(-1);
            return true;
        }
        if (watched == w.seqIcon) {
            m_logic.Img_SEQctl_Click(int16_t(i));
            Refresh();
            return true;
        }
        if (watched == w.header || watched == w.title || watched == w.pattern || watched == w.seq) {
            Pick(int16_t(i));
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}

// Rebuilds the whole tree from the node list. byKey finds the parent of each node, so a parent has
// to come before its children in the list.
void Form_Console::TreeDeviceList_Draw() {
    m_tree->clear();
    std::map<std::string, QTreeWidgetItem*> byKey;
    try {
        for (const mainviewer::TreeNode& n : wall::ConsoleTreeNodes()) {
            auto* item =
                n.parent.empty() ? new QTreeWidgetItem(m_tree) : new QTreeWidgetItem(byKey.at(n.parent));
            item->setText(0, Q(n.text));
            item->setIcon(0, QIcon(m_deviceImgList.Picture(n.picture)));
            item->setData(0, kConsoleKeyRole, Q(n.key));
            item->setExpanded(n.expanded);
            byKey[n.key] = item;
        }
    } catch (const std::exception& e) {
        // A node whose parent is unknown makes at() throw. Drawing ends there, the nodes added
        // before it stay, and the reason goes to the log.
        Log("TreeDeviceList_Draw", e.what());
    }
}

void Form_Console::StartDrag(QWidget* from, const char* format, const std::string& bytes, int16_t picture) {
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(format), QByteArray::fromStdString(bytes));
    auto* d = new QDrag(from);
    d->setMimeData(data);
    d->setPixmap(m_deviceImgList.Picture(picture));
    // exec returns when the drag has ended. Until then drops on this same window pass through
    // eventFilter, so the logic may have changed and Refresh may have run by the time the caller
    // continues. Qt frees the drag object and its data.
    d->exec(Qt::CopyAction | Qt::MoveAction);
}

// Feeds the logic's tree with presses and moves and starts the drag it asks for. Returning false
// leaves the event to the tree widget, which still needs presses to select and expand nodes.
bool Form_Console::TreeEvent(QEvent* e) {
    switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseMove: {
            auto* me = static_cast<QMouseEvent*>(e);
            const QPoint at = me->position().toPoint();
            // Only the left button held alone counts as 1; left and right together give 3 and
            // start no drag.
            const int button = me->buttons() == Qt::LeftButton ? 1 : int(me->buttons());
            const QTreeWidgetItem* item = m_tree->itemAt(at);
            // Over empty space the key is an empty string.
            const std::string key =
                item ? item->data(0, kConsoleKeyRole).toString().toStdString() : std::string();
            // The node under a left press or move is the drop highlight.
            if (button == 1 && item) m_tree->setCurrentItem(m_tree->itemAt(at));
            if (e->type() == QEvent::MouseButtonPress) {
                m_logic.tree.MouseDown(button, key);
                return false;
            }
            if (button != 1) return false;
            // The logic decides when a move has become a drag; until then it returns nothing and
            // the tree goes on as usual.
            const std::optional<std::string> drag = m_logic.tree.MouseMove(button, key);
            if (!drag) return false;
            // The first letter of the dragged text picks the picture: R for the root, S for a
            // recorder and everything else for a channel.
            const int16_t picture = (*drag)[0] == 'R'   ? mainviewer::kPictureRoot
                                    : (*drag)[0] == 'S' ? mainviewer::kPictureRecorder
                                                        : mainviewer::kPictureChannel;
            StartDrag(m_tree, livegrid::kTreeDragFormat, *drag, picture);
            // The drag takes the release of the button for itself, so the tree widget does not see
            // it and the logic has to be told here.
            m_logic.tree.MouseUp();
            return true;
        }
        case QEvent::MouseButtonRelease:
            m_logic.tree.MouseUp();
            return false;
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* de = static_cast<QDropEvent*>(e);
            const wall::ConsoleDragSource source = ConsoleDragOf(de->mimeData()).source;
            // The tree takes drags that come from a wall's cells and refuses the rest, its own
            // nodes included.
            if (source == wall::ConsoleDragSource::Cell || source == wall::ConsoleDragSource::Merged) {
                de->acceptProposedAction();
            } else {
                de->ignore();
            }
            return true;
        }
        case QEvent::Drop: {
            auto* de = static_cast<QDropEvent*>(e);
            m_logic.TreeDeviceList_DragDrop(ConsoleDragOf(de->mimeData()));
            de->acceptProposedAction();
            Refresh();
            return true;
        }
        default:
            return false;
    }
}

// Handles the mouse and drops of one wall, with merged telling whether they hit the merged label
// or the grid. Positions go to the logic in twips, relative to the widget that was hit.
bool Form_Console::CellEvent(size_t i, bool merged, QEvent* e) {
    const WallWidgets& w = m_walls[i];
    const int16_t wallIndex = int16_t(i);
    const auto gridPos = [&](const QPointF& at) {
        // Both functions give -1 for a point outside the cells, and the logic is passed that value
        // unchanged.
        return std::pair<int16_t, int16_t>{int16_t(w.grid->rowAt(int(at.y()))),
                                           int16_t(w.grid->columnAt(int(at.x())))};
    };
    const float t = wall::kConsoleTwipsPerPixel;
    switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            auto* me = static_cast<QMouseEvent*>(e);
            if (me->button() != Qt::LeftButton) return false;
            // Qt sends the second press of a double click as the double
            // click itself: it selects the cell as a press does first.
            const QPointF at = me->position();
            if (merged) {
                // No row or column is passed, because the merged label is a single cell.
                m_logic.Pic_Merge_MouseDown(wallIndex, float(at.x()) * t, float(at.y()) * t);
            } else {
                const auto [row, col] = gridPos(at);
                m_logic.Grid_VideoWall_MouseDown(wallIndex, row, col, float(at.x()) * t, float(at.y()) * t);
            }
            // Runs after the press call above, so the double click acts on the cell that was just
            // selected.
            if (e->type() == QEvent::MouseButtonDblClick) m_logic.VideoWall_DblClick(wallIndex);
            Refresh();
            return true;
        }
        case QEvent::MouseButtonRelease:
            // The merged cell's label takes no release of its own, and passed
            // on it would reach the wall area behind it, whose click clears
            // the selection the press has just made.
            return merged;
        case QEvent::MouseMove: {
            auto* me = static_cast<QMouseEvent*>(e);
            if (me->buttons() != Qt::LeftButton) return false;
            // Until the logic accepts the move as a drag, it is swallowed here so that the table
            // does not act on it.
            if (!m_logic.CellDragStarts(float(me->position().x()) * t, float(me->position().y()) * t))
                return true;
            // The drag carries the wall's index as text, such as "2" for the third wall, and not
            // the cell. The format tells the receiver whether it was the merged cell.
            StartDrag(merged ? static_cast<QWidget*>(w.merge) : w.grid,
                      merged ? wall::kMergedCellDragFormat : wall::kCellDragFormat, std::to_string(i),
                      mainviewer::kPictureChannel);
            return true;
        }
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* de = static_cast<QDropEvent*>(e);
            if (ConsoleDragOf(de->mimeData()).source == wall::ConsoleDragSource::Foreign) {
                de->ignore();
                return true;
            }
            de->acceptProposedAction();
            bool changed = false;
            if (merged) {
                changed = m_logic.Pic_Merge_DragOver(wallIndex);
            } else {
                const auto [row, col] = gridPos(de->position());
                changed = m_logic.Grid_VideoWall_DragOver(wallIndex, row, col);
            }
            // Move events come in a quick stream, so the widgets are redrawn only when the target
            // cell has changed.
            if (changed) Refresh();
            return true;
        }
        case QEvent::Drop: {
            auto* de = static_cast<QDropEvent*>(e);
            const wall::ConsoleDrag drag = ConsoleDragOf(de->mimeData());
            if (merged) {
                // The merged label has just one target, so no position has to be passed on before
                // the drop.
                m_logic.Pic_Merge_DragDrop(wallIndex, drag);
            } else {
                // The drop takes the cell a drag last passed over; one that
                // arrives without a move over the grid passes it now.
                const auto [row, col] = gridPos(de->position());
                m_logic.Grid_VideoWall_DragOver(wallIndex, row, col);
                m_logic.Grid_VideoWall_DragDrop(wallIndex, drag);
            }
            de->acceptProposedAction();
            Refresh();
            return true;
        }
        default:
            return false;
    }
}

bool Form_Console::SplitEvent(QEvent* e) {
    const float t = wall::kConsoleTwipsPerPixel;
    switch (e->type()) {
        case QEvent::Paint:
            // The selector is a plain widget without a paint routine, so its paint event is
            // handled here. Painting is allowed only during that event; other code calls update()
            // to request one.
            PaintSplitButtons();
            return true;
        case QEvent::MouseMove: {
            auto* me = static_cast<QMouseEvent*>(e);
            // Repaints only when the logic reports a change, not for each movement inside the same
            // button.
            if (m_logic.GridSplit_MouseMove(float(me->position().x()) * t, float(me->position().y()) * t))
                m_gridSplit->update();
            return true;
        }
        case QEvent::MouseButtonRelease: {
            auto* me = static_cast<QMouseEvent*>(e);
            if (me->button() != Qt::LeftButton) return false;
            // Only the horizontal position chooses the button, so a click above or below a picture
            // still counts for its column.
            m_logic.GridSplit_Click(m_logic.SplitColumnAt(float(me->position().x()) * t));
            Refresh();
            return true;
        }
        default:
            return false;
    }
}

void Form_Console::PaintSplitButtons() {
    QPainter p(m_gridSplit);
    const int pitch = Twips(wall::ConsoleDesign::kSplitButtonPitch);
    // Pictures are square and never higher than the selector. With a side of 32 in a height of 40,
    // the box starts at 4.
    const int side = std::min(Twips(wall::kSplitButtonWidth), m_gridSplit->height());
    for (int k = 0; k < m_logic.m_iSplitButtonCount; ++k) {
        const QPixmap picture = ConsoleSplitPictures().Picture(m_logic.SplitButtonPicture(k));
        const QRect box(k * pitch, (m_gridSplit->height() - side) / 2, side, side);
        // A missing picture leaves its place empty; the other buttons keep their positions, which
        // depend on k alone.
        if (!picture.isNull()) p.drawPixmap(box, picture);
    }
}
