/*
 * Builds the event monitor window from Qt widgets and acts as the view that its model drives.
 * Operator input, timer ticks and video status go from the widgets to m_model, which calls back
 * into the setters here to fill, place and show things. The constructor creates the widgets with
 * provisional contents, Form_Load starts the model and the timer, and Form_Unload stops them
 * again. Layout values arrive partly in pixels and partly in twips, so each placement has to use
 * the helper for its unit. Labels that act as buttons get their clicks through eventFilter.
 */
#include "client/monitor/Form_EventMonitor.h"

#include "client/monitor/EventMonitorTexts.h"
#include "client/monitor/MonitorPictures.h"
#include "common/command/Form_COM.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "common/ui/ChangeLanguage.h"
#include "common/ui/InputGate.h"
#include "common/ui/MapPicture.h"
#include "common/ui/MessageBox.h"
#include "common/ui/WidgetLook.h"
#include "display/PellionCtrl.h"
#include "streaming/DravikControl.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QDateTimeEdit>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTableWidget>

#include <cmath>

using namespace eventmonitor;
using WidgetLook::DesignFont;
using WidgetLook::IndexOf;
using WidgetLook::Paint;

namespace {

const QColor kLightGrey(224, 224, 224);
const QColor kPanelGrey(64, 64, 64);

// Rounds to the nearest pixel with halves away from zero: 2.5 becomes 3 and -2.5 becomes -3.
int Px(double value) {
    return int(std::lround(value));
}

int Tw(double twips) {
    return Px(twips / kTwipsPerPixel);
}

// Takes twips; PlacePx below is the same for pixels. A negative width or height from a layout that
// has run out of room becomes 0, while a negative position is kept.
void PlaceTw(QWidget* w, double x, double y, double width, double height) {
    w->setGeometry(Tw(x), Tw(y), std::max(Tw(width), 0), std::max(Tw(height), 0));
}

void PlacePx(QWidget* w, const eventmonitor::Rect& r) {
    w->setGeometry(Px(r.x), Px(r.y), std::max(Px(r.w), 0), std::max(Px(r.h), 0));
}

// Several widgets share one object name and are told apart by the "Index" property; an index of -1
// leaves the property unset. The tag marks a widget whose caption comes from the language texts.
// The parent owns the result.
template <class W>
W* Make(QWidget* parent, const char* name, int index = -1, const char* tag = nullptr) {
    auto* w = new W(parent);
    w->setObjectName(QString::fromLatin1(name));
    if (index >= 0) w->setProperty("Index", index);
    if (tag) w->setProperty(UiLanguage::kTagProperty, QString::fromLatin1(tag));
    return w;
}

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// The kind's picture, centred in its cell.
class PictureDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        // The base call fills the option from the model's data, so it has to come first or it
        // would overwrite the alignments set below.
        QStyledItemDelegate::initStyleOption(option, index);
        option->decorationAlignment = Qt::AlignCenter;
        option->decorationPosition = QStyleOptionViewItem::Top;
        option->displayAlignment = Qt::AlignCenter;
    }
};

}  // namespace

// m_model is handed *this while the window is still being built and its widgets do not exist yet.
// They are created in the body, after all members are initialised.
Form_EventMonitor::Form_EventMonitor(dravik::DravikControl& dravik, EventMonitorShell& shell,
                                     EventMonitorModel::Seams seams, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint),
      m_ImageList_Event(mainviewer::MakeImageListEvent()),
      m_ImageList(MakeDeviceIconList()),
      m_ImageList_Search(MakeSearchPictureList()),
      m_model(*this, shell, [&] {
          // Runs while m_model is being initialised. Because it assigns m_hostRequests, that
          // member has to be declared ahead of m_model; otherwise its own initialisation would
          // come after this assignment. A caller that supplies its own requests object keeps
          // ownership of it, and the host one is not created.
          seams.dravik = &dravik;
          if (!seams.requests) {
              m_hostRequests = std::make_unique<HostMonitorRequests>(FormCom::Host::Existing(), this);
              seams.requests = m_hostRequests.get();
          }
          return std::move(seams);
      }()) {
    setObjectName(QString::fromLatin1(EventMonitorModel::kFormName));
    // Closing deletes the window, so it has to be created with new, and a pointer to it is stale
    // after the close.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Event Monitor"));
    setFont(DesignFont("Verdana", 8.25));
    Paint(this, QColor(28, 36, 46), {});
    resize(1024, 768);
    // Centred on the screen until the load places it.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());

    // The connections further down dereference m_Video and the two lists, so the widgets have to
    // be built before them.
    BuildSkin();
    BuildBand();
    BuildSearchPanel();
    BuildLists();

    m_Time_Event.setObjectName(QStringLiteral("Time_Event"));
    // Only the interval is set here; ticks begin with Form_Load.
    m_Time_Event.setInterval(EventMonitorModel::kRefreshMs);
    connect(&m_Time_Event, &QTimer::timeout, this, [this] { Time_Event_Timer(); });
    connect(m_Video, &pellion::CPellionCtrl::OnConnectionStatus, this,
            [this](int ch, int status) { m_model.Video_OnConnectionStatus(ch, status); });
    for (int k = 0; k < 2; ++k)
        connect(m_gridEventList[size_t(k)], &QTableView::clicked, this, [this, k](const QModelIndex& index) {
            // The model counts rows as the grid does, with the header as row 0, so the view's top
            // row 0 is passed as 1.
            m_model.gridEventList_Click(int16_t(k), index.row() + 1);
        });
}

Form_EventMonitor::~Form_EventMonitor() {
    // Covers a window that is deleted without having been closed; after a normal close the model
    // is no longer loaded and this is skipped.
    if (m_model.Loaded()) Form_Unload();
    // The views are child widgets, deleted by QWidget's destructor after the members of this
    // class. Without this they would outlive the tables in m_tables that they display.
    for (QTableView* list : m_gridEventList) list->setModel(nullptr);
}

void Form_EventMonitor::LogError(const char* procedure, const std::string& description) const {
    m_model.Log(procedure, description);
}

// ---------------------------------------------------------------- the window's definition

void Form_EventMonitor::BuildSkin() {
    // Every piece starts with its built-in picture and that picture's size, so the layout has
    // usable numbers even if Skin_Load finds no file for it.
    for (int k = 0; k < kSkinPieces; ++k) {
        auto* piece = Make<QLabel>(this, "ImageSkin", k);
        // Without tracking Qt sends mouse moves only while a button is held, and the return
        // button's hover change depends on plain moves.
        piece->setMouseTracking(true);
        piece->installEventFilter(this);
        // Corners keep their picture's natural size; the pieces between them are stretched to the
        // length the layout gives them.
        piece->setScaledContents(!IsCornerPiece(k));
        piece->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        const QPixmap builtIn = BuiltInSkinPicture(k);
        piece->setPixmap(builtIn);
        m_pictureSizes[size_t(k)] = {float(builtIn.width()), float(builtIn.height())};
        m_ImageSkin[size_t(k)] = piece;
    }
    // Two labels for one button: 1 is the normal look, 0 the one shown under the mouse. Building 1
    // first puts 0 above it in the stacking order.
    for (int k : {1, 0}) {
        auto* button = Make<QLabel>(this, "imgRetBtn", k);
        button->setPixmap(ReturnButtonPicture(k == 0));
        // ApplyLayout only moves the buttons, so their size is settled here.
        button->resize(button->pixmap().size());
        button->setMouseTracking(true);
        button->installEventFilter(this);
        button->setCursor(Qt::PointingHandCursor);
        button->setVisible(k == 1);
        m_imgRetBtn[size_t(k)] = button;
    }
}

void Form_EventMonitor::BuildBand() {
    m_Video = new pellion::CPellionCtrl(this);
    m_Video->setObjectName(QStringLiteral("Video"));

    m_imgMap = Make<QLabel>(this, "imgMap");
    Paint(m_imgMap, Qt::black, {});
    m_imgMap->setScaledContents(true);
    // Held but not yet shown: PaintMap puts m_imgMapTmp on the label, and LoadMapPicture replaces
    // it when a map could be read.
    m_imgMapTmp = DefaultMapPicture();
    // A child of the map label, so its position counts from the map's top left corner and it
    // disappears whenever the map label is hidden.
    m_imgDevice = Make<QLabel>(m_imgMap, "imgDevice", 0);
    m_imgDevice->setScaledContents(true);
    m_imgDevice->resize(Tw(480), Tw(480));
    m_imgDevice->setPixmap(m_ImageList.Picture(1));
    m_imgDevice->installEventFilter(this);
    m_imgDevice->hide();

    m_frameDetail = Make<QGroupBox>(this, "frameDetail", -1, "Caption:184");
    m_frameDetail->setTitle(QStringLiteral("Channel Detail"));
    m_frameDetail->setFont(DesignFont("Verdana", 9.75, true));
    Paint(m_frameDetail, Qt::black, kLightGrey);
    m_ChannelDetailGrid = Make<QTableWidget>(m_frameDetail, "ChannelDetailGrid");
    m_ChannelDetailGrid->setFont(DesignFont("Verdana", 9));
    m_ChannelDetailGrid->setRowCount(kDetailRows);
    m_ChannelDetailGrid->setColumnCount(2);
    m_ChannelDetailGrid->horizontalHeader()->hide();
    m_ChannelDetailGrid->verticalHeader()->hide();
    m_ChannelDetailGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_ChannelDetailGrid->setSelectionMode(QAbstractItemView::NoSelection);
    m_ChannelDetailGrid->setFocusPolicy(Qt::NoFocus);
    // Every cell gets its item now because SetDetailLabel and SetDetailValue use item(row, column)
    // without a null check. Column 0 holds the label, column 1 the value.
    for (int r = 0; r < kDetailRows; ++r)
        for (int c = 0; c < 2; ++c) {
            auto* item = new QTableWidgetItem();
            item->setTextAlignment(c == 0 ? Qt::AlignRight | Qt::AlignVCenter
                                          : Qt::AlignLeft | Qt::AlignVCenter);
            m_ChannelDetailGrid->setItem(r, c, item);
        }
}

void Form_EventMonitor::BuildSearchPanel() {
    m_frameEvent = Make<QFrame>(this, "frameEvent");
    Paint(m_frameEvent, kPanelGrey, kLightGrey);
    m_frameEvent->setFrameShape(QFrame::NoFrame);

    m_lbTitle = Make<QLabel>(m_frameEvent, "lbTitle");
    QFont title = DesignFont("Arial", 12, true);
    title.setUnderline(true);
    m_lbTitle->setFont(title);
    m_lbTitle->setAlignment(Qt::AlignCenter);
    m_lbTitle->setFrameShape(QFrame::Box);
    Paint(m_lbTitle, {}, Qt::red);
    m_lbTitle->setCursor(Qt::PointingHandCursor);
    m_lbTitle->installEventFilter(this);
    m_Image_Search = Make<QLabel>(m_frameEvent, "Image_Search");
    PlaceTw(m_Image_Search, 0, kSearchPictureTopTwips, 225, 185);
    m_Image_Search->setScaledContents(true);
    // The picture is stacked above the title, so where the two overlap a click has to pass through
    // it to reach lbTitle.
    m_Image_Search->setAttribute(Qt::WA_TransparentForMouseEvents);

    const QFont panel = DesignFont("Verdana", 9);
    m_cmdEventLogSearch = Make<QPushButton>(m_frameEvent, "cmdEventLogSearch", 0, "Caption:170");
    m_cmdEventLogSearch->setText(QStringLiteral("Search"));
    PlaceTw(m_cmdEventLogSearch, 600, 600, 1095, 975);
    for (int k = 0; k < 2; ++k) {
        // Option 1 has no language tag because its text is set at run time by
        // SetRecorderOptionCaption.
        auto* option =
            Make<QRadioButton>(m_frameEvent, "optEventLogSearch", k, k == 0 ? "Caption:171" : nullptr);
        option->setFont(panel);
        Paint(option, {}, kLightGrey);
        PlaceTw(option, 2400, k == 0 ? 555 : 1012, 1455, 300);
        m_optEventLogSearch[size_t(k)] = option;
    }
    m_optEventLogSearch[0]->setText(QStringLiteral("Search All"));
    m_optEventLogSearch[0]->setChecked(true);
    m_cmbZelmNo = Make<QComboBox>(m_frameEvent, "cmbZelmNo");
    PlaceTw(m_cmbZelmNo, 3960, 1080, 2295, 315);
    static constexpr std::array<const char*, 2> kCheckTags{"Caption:172", "Caption:173"};
    for (int k = 0; k < 2; ++k) {
        auto* check = Make<QCheckBox>(m_frameEvent, "chkEventLogSearch", k, kCheckTags[size_t(k)]);
        check->setFont(panel);
        Paint(check, {}, kLightGrey);
        PlaceTw(check, 6480, k == 0 ? 547 : 1012, 2775, 300);
        m_chkEventLogSearch[size_t(k)] = check;
    }
    // The date and the time are two widgets under one name, index 0 and 1, and the same numbers go
    // to DTPicker1_Click.
    m_DTPicker1Date = Make<QDateEdit>(m_frameEvent, "DTPicker1", 0);
    m_DTPicker1Date->setDisplayFormat(QStringLiteral("yyyy/M/d"));
    PlaceTw(m_DTPicker1Date, 9360, 600, 1215, 345);
    m_DTPicker1Time = Make<QTimeEdit>(m_frameEvent, "DTPicker1", 1);
    m_DTPicker1Time->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    PlaceTw(m_DTPicker1Time, 10800, 600, 1215, 345);
    m_cmb_EventType = Make<QComboBox>(m_frameEvent, "cmb_EventType");
    m_cmb_EventType->setFont(DesignFont("Verdana", 8.25));
    // Stays off until EnableSearchCriterion is called for the event kind.
    m_cmb_EventType->setEnabled(false);
    PlaceTw(m_cmb_EventType, 9360, 1080, 3735, 315);
    m_chkSearch = Make<QCheckBox>(m_frameEvent, "chkSearch");
    m_chkSearch->setText(QStringLiteral("Show Current Event"));
    m_chkSearch->setChecked(true);
    m_chkSearch->hide();
    m_frameSearchHistoryEvent = Make<QLabel>(m_frameEvent, "frameSearchHistoryEvent");
    m_frameSearchHistoryEvent->setText(QStringLiteral("Search History Event"));
    PlaceTw(m_frameSearchHistoryEvent, 12120, 600, 2400, 300);
    for (int k = 0; k < 2; ++k) {
        m_lbPlaybackTime[size_t(k)] = Make<QLabel>(m_frameEvent, "lbPlaybackTime", k);
        m_lbPlaybackTime[size_t(k)]->setText(k == 0 ? QStringLiteral("Mode :") : QString());
        PlaceTw(m_lbPlaybackTime[size_t(k)], k == 0 ? 0 : 720, 75, 720, 255);
        m_lbPlaybackTime[size_t(k)]->hide();
    }
    // The start time is read only while its box is ticked.
    m_DTPicker1Date->setEnabled(false);
    m_DTPicker1Time->setEnabled(false);
    // Connected after the initial ticks and texts are set, so building the panel does not call the
    // model's handlers.
    connect(m_cmdEventLogSearch, &QPushButton::clicked, this, [this] { m_model.cmdEventLogSearch_Click(0); });
    connect(m_cmbZelmNo, &QComboBox::currentIndexChanged, this, [this] { m_model.cmbZelmNo_Change(); });
    connect(m_cmb_EventType, &QComboBox::currentIndexChanged, this,
            [this] { m_model.cmb_EventType_Change(); });
    connect(m_DTPicker1Date, &QDateEdit::dateChanged, this, [this] { m_model.DTPicker1_Click(0); });
    connect(m_DTPicker1Time, &QTimeEdit::timeChanged, this, [this] { m_model.DTPicker1_Click(1); });
    for (int k = 0; k < 2; ++k) {
        connect(m_chkEventLogSearch[size_t(k)], &QCheckBox::toggled, this,
                [this, k](bool ticked) { m_model.chkEventLogSearch_Click(int16_t(k), ticked); });
        connect(m_optEventLogSearch[size_t(k)], &QRadioButton::toggled, this, [this, k](bool on) {
            // Picking one option makes both buttons emit toggled. Going from 0 to 1 gives false
            // from button 0 and true from button 1, and the model should hear only of the one now
            // chosen.
            if (on) m_model.optEventLogSearch_Click(int16_t(k));
        });
    }
}

void Form_EventMonitor::BuildLists() {
    for (int k = 0; k < 2; ++k) {
        auto* list = Make<QTableView>(this, "gridEventList", k);
        // Each table reads the model's own row list for that index, so m_model has to exist before
        // this runs: 0 is the live list, 1 the search result.
        m_tables[size_t(k)] = std::make_unique<EventListTable>(m_model.gridEventList(k), m_ImageList_Event);
        list->setModel(m_tables[size_t(k)].get());
        list->setFont(DesignFont("Verdana", 8.25));
        list->verticalHeader()->hide();
        list->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        list->verticalHeader()->setDefaultSectionSize(Tw(kEventRowTwips));
        list->horizontalHeader()->setFixedHeight(Tw(kHeaderRowTwips));
        list->horizontalHeader()->setHighlightSections(false);
        list->setEditTriggers(QAbstractItemView::NoEditTriggers);
        list->setSelectionBehavior(QAbstractItemView::SelectRows);
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        list->setWordWrap(false);
        // The view does not take ownership of a delegate, so the list is made its parent and frees
        // it.
        list->setItemDelegateForColumn(colEventMode, new PictureDelegate(list));
        // Has to follow setModel, since the header has no columns to hide before that.
        list->setColumnHidden(colEventModeText, true);
        m_gridEventList[size_t(k)] = list;
    }
    // A click on a row plays that event back (the event playback).
    m_gridEventList[1]->hide();
}

// ---------------------------------------------------------------- the life cycle

void Form_EventMonitor::Form_Load() {
    // The receiver is in place before the model loads, and the timer starts last, so a tick finds
    // a loaded model.
    m_receiver = std::make_unique<ScopedEventReceiver>(EventMonitorModel::kFormName, this);
    m_model.Form_Load();
    m_Time_Event.start();
}

void Form_EventMonitor::Form_Unload() {
    // Both closeEvent and the destructor lead here; the check turns a call on an unloaded model
    // into a no-op.
    if (!m_model.Loaded()) return;
    // Undoes Form_Load in reverse order: no more ticks, then the model, then the receiver.
    m_Time_Event.stop();
    m_model.Form_Unload();
    m_receiver.reset();
}

void Form_EventMonitor::closeEvent(QCloseEvent* e) {
    // Unloading here lets the model still reach live widgets, since the deletion follows only
    // after the event is accepted.
    Form_Unload();
    e->accept();
}

// ---------------------------------------------------------------- EventMonitorView: loading

void Form_EventMonitor::SetRecorderOptionCaption(const std::string& text) {
    m_optEventLogSearch[1]->setText(Q(text));
}

void Form_EventMonitor::FillRecorderList(const std::vector<std::string>& items) {
    // clear() and the first addItem both change the current index, which would otherwise run
    // cmbZelmNo_Change in the middle of filling.
    const QSignalBlocker quiet(m_cmbZelmNo);
    m_cmbZelmNo->clear();
    for (const std::string& item : items) m_cmbZelmNo->addItem(Q(item));
    // Qt selects the first item added to an empty box; -1 undoes that, so nothing is chosen until
    // SelectFirstSearchItems or the operator picks an item.
    m_cmbZelmNo->setCurrentIndex(-1);
}

void Form_EventMonitor::PlaceWindow(int left, int top, int width, int height) {
    move(left, top);
    // Laid out once for this monitor; the window is not resizable.
    setFixedSize(width, height);
}

void Form_EventMonitor::TakeLogoIcon() {
    const QIcon icon = QGuiApplication::windowIcon();
    setWindowIcon(icon.isNull() ? QIcon(mainviewer::ProgramIcon()) : icon);
}

void Form_EventMonitor::Skin_Load() {
    // Has to run before SkinInput is read, because the layout works from the picture sizes stored
    // here. A file that fails to load changes neither the picture nor its size, so the two keep
    // matching.
    for (int k = 0; k < kSkinPieces; ++k) {
        const QString file = Q(SkinFileName(g_AppPath, k));
        QPixmap picture;
        if (!picture.load(file)) {
            // The piece keeps its built-in picture.
            LogError("Skin_Load", "skin picture " + file.toStdString() + " could not be loaded");
            continue;
        }
        m_ImageSkin[size_t(k)]->setPixmap(picture);
        m_pictureSizes[size_t(k)] = {float(picture.width()), float(picture.height())};
    }
}

LayoutInput Form_EventMonitor::SkinInput() {
    LayoutInput in;
    // Uses the window's present size, so PlaceWindow has to come first.
    in.width = float(width());
    in.height = float(height());
    in.corners = m_pictureSizes;
    return in;
}

void Form_EventMonitor::ApplyLayout(const eventmonitor::Layout& l) {
    // Most rectangles are in pixels and go through PlacePx. The detail grid and the title width
    // are in twips, measured inside their parent frames, and need PlaceTw.
    for (int k = 0; k < kSkinPieces; ++k) PlacePx(m_ImageSkin[size_t(k)], l.skin[size_t(k)]);
    PlacePx(m_Video, l.video);
    PlacePx(m_imgMap, l.imgMap);
    PlacePx(m_frameDetail, l.frameDetail);
    PlaceTw(m_ChannelDetailGrid, l.detailGrid.x, l.detailGrid.y, l.detailGrid.w, l.detailGrid.h);
    PlacePx(m_frameEvent, l.frameEvent);
    PlaceTw(m_lbTitle, 0, 0, l.titleWidthTwips, kTitleHeightTwips);
    for (QLabel* button : m_imgRetBtn) button->move(Px(l.returnButton.x), Px(l.returnButton.y));
    // Sends the skin behind all the other widgets and then brings the return button to the front,
    // whatever order they were created in.
    for (QLabel* piece : m_ImageSkin) piece->lower();
    for (QLabel* button : m_imgRetBtn) button->raise();
}

void Form_EventMonitor::FillEventTypes(const std::vector<std::string>& items) {
    // Keeps cmb_EventType_Change quiet while filling. Unlike the recorder list, this one is left
    // on its first item.
    const QSignalBlocker quiet(m_cmb_EventType);
    m_cmb_EventType->clear();
    for (const std::string& item : items) m_cmb_EventType->addItem(Q(item));
}

void Form_EventMonitor::PlaceSearchPicture(float leftTwips) {
    m_Image_Search->move(Tw(leftTwips), Tw(kSearchPictureTopTwips));
}

void Form_EventMonitor::SetUpEventLists(int32_t headerTwips,
                                        const std::array<int32_t, kEventColumns>& widthsTwips) {
    for (QTableView* list : m_gridEventList) {
        // Replaces the provisional header height from BuildLists. Both lists get the same widths,
        // as they take turns in the same place.
        list->horizontalHeader()->setFixedHeight(Tw(headerTwips));
        for (int c = 0; c < kEventColumns; ++c) list->setColumnWidth(c, Tw(widthsTwips[size_t(c)]));
        list->setColumnHidden(colEventModeText, true);
    }
    m_gridEventList[0]->scrollToTop();
}

int32_t Form_EventMonitor::EventListWidthPx() {
    // Both lists share one rectangle, so list 0 speaks for both. The value means something once
    // PlaceLists has run.
    return m_gridEventList[0]->width();
}

eventmonitor::Size Form_EventMonitor::DetailGridTwips() {
    // The reverse of Tw, for the model's plan in twips. Sizes already rounded to pixels come back
    // as whole multiples of kTwipsPerPixel.
    return {float(m_ChannelDetailGrid->width()) * kTwipsPerPixel,
            float(m_ChannelDetailGrid->height()) * kTwipsPerPixel};
}

void Form_EventMonitor::SetUpDetailGrid(const DetailGridPlan& plan) {
    QHeaderView* rows = m_ChannelDetailGrid->verticalHeader();
    // Qt would otherwise raise a planned row height to its style's minimum, and the rows might no
    // longer fit the grid.
    rows->setMinimumSectionSize(1);
    rows->setSectionResizeMode(QHeaderView::Fixed);
    for (int r = 0; r < kDetailRows; ++r) m_ChannelDetailGrid->setRowHeight(r, Tw(plan.rowTwips));
    for (int c = 0; c < 2; ++c) m_ChannelDetailGrid->setColumnWidth(c, Tw(plan.columnTwips[size_t(c)]));
}

void Form_EventMonitor::SetDetailLabel(int row, const std::string& text) {
    m_ChannelDetailGrid->item(row, 0)->setText(Q(text));
}

void Form_EventMonitor::SetSearchPickersToNow() {
    // Read once, so the date and the time belong to the same moment even around midnight.
    const QDateTime now = QDateTime::currentDateTime();
    // Setting the pickers from code must not look like the operator's choice, which would call
    // DTPicker1_Click.
    const QSignalBlocker quietDate(m_DTPicker1Date);
    const QSignalBlocker quietTime(m_DTPicker1Time);
    m_DTPicker1Date->setDate(now.date());
    m_DTPicker1Time->setTime(now.time());
}

// ---------------------------------------------------------------- texts

void Form_EventMonitor::ApplyTagCaptions() {
    UiLanguage::ChangeLanguage(this);
}

void Form_EventMonitor::SetGridCharsets() {
    const QVariant charset = int(g_Charset);
    for (QWidget* w : {static_cast<QWidget*>(m_gridEventList[0]), static_cast<QWidget*>(m_gridEventList[1]),
                       static_cast<QWidget*>(m_ChannelDetailGrid), static_cast<QWidget*>(this)})
        w->setProperty(UiLanguage::kCharsetProperty, charset);
}

void Form_EventMonitor::SetCaption(const std::string& text) {
    setWindowTitle(Q(text));
}

void Form_EventMonitor::FitOptionCaptions(const std::array<std::string, 3>& texts, int16_t keepEnd) {
    // The order has to match the texts: 0 "Search All", 1 the start time tick, 2 the event kind
    // tick. The recorder option is not among them.
    const std::array<QWidget*, 3> controls{m_optEventLogSearch[0], m_chkEventLogSearch[0],
                                           m_chkEventLogSearch[1]};
    for (size_t k = 0; k < controls.size(); ++k) CutStringforOption(this, controls[k], texts[k], keepEnd);
}

void Form_EventMonitor::CutStringforOption(QWidget*, QWidget* control, const std::string& text,
                                           int16_t keepEnd) {
    try {
        const QFontMetrics metrics(control->font());
        // Measures in the control's own font, so a caption judged to fit really does when drawn.
        // The font therefore has to be set before this is called.
        const auto measure = [&metrics](const std::string& s) {
            return int32_t(metrics.horizontalAdvance(Q(s)));
        };
        UiLanguage::SetCaption(control, Q(FitOptionCaption(text, keepEnd, control->width(), measure)));
    } catch (const std::exception& e) {
        LogError("CutStringforOption", e.what());
    }
    // Outside the try block, so the full text can be read here even if it was shortened or the
    // fitting failed.
    control->setToolTip(Q(text));
}

// ---------------------------------------------------------------- the lower area

void Form_EventMonitor::SetTitle(const std::string& text) {
    m_lbTitle->setText(Q(text));
}

void Form_EventMonitor::SetChkSearch(bool ticked) {
    m_chkSearch->setChecked(ticked);
}

void Form_EventMonitor::PlaceLists(const eventmonitor::Rect& place) {
    for (QTableView* list : m_gridEventList) {
        // Both lists lie on the same spot; ShowResultList decides which one is seen.
        PlacePx(list, place);
        list->raise();
    }
}

void Form_EventMonitor::SetSearchPicture(int n) {
    m_Image_Search->setPixmap(m_ImageList_Search.Picture(n));
}

void Form_EventMonitor::ShowResultList(bool shown) {
    // Exactly one list is visible afterwards: true shows the search result, false the live list.
    m_gridEventList[1]->setVisible(shown);
    m_gridEventList[0]->setVisible(!shown);
}

void Form_EventMonitor::gridEventList_Click(int16_t Index) {
    // With no current row, row() is -1 and the model gets 0, the header's number. An Index other
    // than 0 or 1 makes at() throw.
    m_model.gridEventList_Click(Index, m_gridEventList.at(size_t(Index))->currentIndex().row() + 1);
}

SearchInput Form_EventMonitor::SearchCriteria() {
    SearchInput in;
    // All fields are copied whether or not their box is ticked; startTicked and kindTicked tell
    // which ones count. With nothing selected, recorderItem is empty and kindPosition is -1.
    in.allRecorders = m_optEventLogSearch[0]->isChecked();
    in.recorderItem = m_cmbZelmNo->currentText().toStdString();
    in.startTicked = m_chkEventLogSearch[0]->isChecked();
    const QDate d = m_DTPicker1Date->date();
    const QTime t = m_DTPicker1Time->time();
    in.year = d.year();
    in.month = d.month();
    in.day = d.day();
    in.hour = t.hour();
    in.minute = t.minute();
    in.second = t.second();
    in.kindTicked = m_chkEventLogSearch[1]->isChecked();
    in.kindPosition = m_cmb_EventType->currentIndex();
    return in;
}

void Form_EventMonitor::EnableSearchCriterion(int index, bool enabled) {
    // Index 0 is the start time, which takes both pickers; any other index means the event kind.
    if (index == 0) {
        m_DTPicker1Date->setEnabled(enabled);
        m_DTPicker1Time->setEnabled(enabled);
    } else {
        m_cmb_EventType->setEnabled(enabled);
    }
}

void Form_EventMonitor::SetSearchPickers(int year, int month, int day, int hour, int minute, int second) {
    const QSignalBlocker quietDate(m_DTPicker1Date);
    const QSignalBlocker quietTime(m_DTPicker1Time);
    // Numbers that form no real date, such as 30 February, give an invalid QDate, which the picker
    // ignores, keeping its old value. The same goes for the time.
    m_DTPicker1Date->setDate(QDate(year, month, day));
    m_DTPicker1Time->setTime(QTime(hour, minute, second));
}

void Form_EventMonitor::SetBusy(bool busy) {
    // The tile and the timers go on; only the operator's input waits.
    m_frameEvent->setEnabled(!busy);
    for (QTableView* list : m_gridEventList) list->setEnabled(!busy);
    if (busy)
        setCursor(Qt::BusyCursor);
    else
        unsetCursor();
}

void Form_EventMonitor::ShowInformation(const std::string& text) {
    // release() gives up the smart pointer's ownership; the box deletes itself on close instead.
    QMessageBox* box =
        UiMessageBox::Build(this, text, Module_PublicFunction::GetLangText(570), g_MsgBoxInfoStyle).release();
    box->setAttribute(Qt::WA_DeleteOnClose);
    // open() returns at once, unlike exec(), so the caller does not wait for the operator's
    // answer.
    box->open();
}

void Form_EventMonitor::SelectFirstSearchItems() {
    // Signals are not blocked here, so going from -1 to 0 runs cmbZelmNo_Change. A box already at
    // 0, as the event types are after filling, emits nothing.
    if (m_cmbZelmNo->count() > 0) m_cmbZelmNo->setCurrentIndex(0);
    if (m_cmb_EventType->count() > 0) m_cmb_EventType->setCurrentIndex(0);
}

// ---------------------------------------------------------------- the video band

void Form_EventMonitor::CleanVideo() {
    m_Video->CleanVideo();
}

void Form_EventMonitor::SetDetailValue(int row, const std::string& text) {
    m_ChannelDetailGrid->item(row, 1)->setText(Q(text));
}

bool Form_EventMonitor::LoadMapPicture(const std::string& path, std::string& why) {
    // At its own size: the box stretches it over whatever size it has then.
    emap::MapPicture picture;
    // On failure m_imgMapTmp keeps the earlier picture and `why` is there for the caller to
    // report, so a PaintMap after a failed load would draw the earlier map.
    if (!picture.Load(path, {}, why)) return false;
    m_imgMapTmp = QPixmap::fromImage(picture.Image());
    return true;
}

void Form_EventMonitor::PaintMap() {
    m_imgMap->setPixmap(m_imgMapTmp);
}

void Form_EventMonitor::ClearMap() {
    // Empties the label only; m_imgMapTmp stays, so PaintMap can bring the picture back.
    m_imgMap->clear();
}

eventmonitor::Size Form_EventMonitor::MapSize() {
    return {float(m_imgMap->width()), float(m_imgMap->height())};
}

void Form_EventMonitor::ShowDeviceIcon(bool shown) {
    m_imgDevice->setVisible(shown);
}

void Form_EventMonitor::PlaceDeviceIcon(float left, float top) {
    // Pixels from the map's top left corner, the same units as MapSize.
    m_imgDevice->move(Px(left), Px(top));
}

void Form_EventMonitor::SetDeviceIconPicture(int n) {
    m_imgDevice->setPixmap(m_ImageList.Picture(n));
}

// ---------------------------------------------------------------- the return button and the skin

void Form_EventMonitor::imgRetBtn_MouseMove(int16_t Index) {
    // Label 0 is already the highlighted look, so moves over it need no change.
    if (Index != 1) return;
    m_imgRetBtn[0]->show();
    m_imgRetBtn[1]->hide();
}

void Form_EventMonitor::ImageSkin_MouseMove(int16_t) {
    // The mouse is back on the window's frame, so it has left the button and the normal look
    // returns.
    m_imgRetBtn[0]->hide();
    m_imgRetBtn[1]->show();
}

void Form_EventMonitor::imgRetBtn_Click(int16_t) {
    // The window goes: unloaded now, deleted once it closed.
    close();
}

bool Form_EventMonitor::eventFilter(QObject* watched, QEvent* e) {
    // A refused event reaches none of the handlers below and gets the default treatment.
    if (InputGate::Refused(watched, e)) return QWidget::eventFilter(watched, e);
    const QString name = watched->objectName();
    const auto type = e->type();
    // A click counts on release, with the left button and inside the widget, so pressing and then
    // dragging off cancels it: on a label 20 pixels wide, a release at x = 25 does nothing. The
    // type test comes first because the casts to QMouseEvent hold only for mouse events.
    const bool click =
        type == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton &&
        static_cast<QWidget*>(watched)->rect().contains(static_cast<QMouseEvent*>(e)->position().toPoint());
    if (name == QLatin1String("ImageSkin")) {
        if (type == QEvent::MouseMove) ImageSkin_MouseMove(IndexOf(watched));
    } else if (name == QLatin1String("imgRetBtn")) {
        if (type == QEvent::MouseMove) imgRetBtn_MouseMove(IndexOf(watched));
        if (click) {
            imgRetBtn_Click(IndexOf(watched));
            // The window is closing, so the release is consumed here and goes no further to the
            // label.
            return true;
        }
    } else if (name == QLatin1String("lbTitle")) {
        if (click) lbTitle_Click();
    } else if (name == QLatin1String("imgDevice")) {
        if (click) imgDevice_Click(0);
    }
    return QWidget::eventFilter(watched, e);
}
