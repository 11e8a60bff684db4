// The main viewer's side panel, tab strips, information panel and event box
// on their widgets: the device tree and its drags, the status grids, the
// three event lists. The rules are the model's parts (ChannelStatusPanel,
// DeviceTree, EventLists, SidePanelTabs); this file only shows their state
// and forwards the widgets' events.
#include "client/grid/FrameVideoMain.h"
#include "client/grid/LiveTiles.h"
#include "client/grid/PellionTilePane.h"
#include "client/viewer/Form_MainViewer.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "common/ui/Module_PublicFunction_DrawUi.h"
#include "display/PellionCtrl.h"

#include <QComboBox>
#include <QDrag>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTreeWidget>

#include <cmath>
#include <unordered_map>

using namespace mainviewer;

namespace {

// Twips to a pixel. The model works in twips and the widgets in pixels, so sizes are multiplied by
// this on the way to the model and divided by it on the way back.
constexpr int kTwips = 15;
constexpr int kStatusPage = 3;
constexpr int kRowPixels = kRowTwips / kTwips;
constexpr int kKeyRole = Qt::UserRole;

// palette() gives a constant reference, so a copy is changed and set back. WindowText is the role
// a QLabel draws its text in.
void Ink(QWidget* w, const QColor& colour) {
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, colour);
    w->setPalette(p);
}

QColor ToQColor(livegrid::Rgb c) {
    return {c.r, c.g, c.b};
}

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

int Pixels(double twips) {
    return int(std::lround(twips / kTwips));
}

// A list header's sections in one colour, their edges drawn by the sheet
// itself: a section left with the style's own edges is painted by the
// style through the application's picture cache, under a key of the
// palette the sheet makes afresh at every paint, so each paint of the reset
// list's blinking header left new pictures there until the cache was full.
QString HeaderSheet(livegrid::Rgb c) {
    // A factor of 150 divides the brightness by 1.5, so a grey of 150 gets an edge of 100.
    const QColor edge = QColor(c.r, c.g, c.b).darker(150);
    return QStringLiteral(
               "QHeaderView::section { background-color: rgb(%1, %2, %3); border: none; "
               "border-right: 1px solid %4; border-bottom: 1px solid %4; }")
        .arg(c.r)
        .arg(c.g)
        .arg(c.b)
        .arg(edge.name());
}

}  // namespace

void Form_MainViewer::WireSidePanel() {
    m_TreeDeviceList->setIconSize(QSize(16, 16));
    // Qt delivers the mouse and drag events of an item view to its viewport, not to the view, so
    // both the filter and the drop setting go there.
    m_TreeDeviceList->viewport()->installEventFilter(this);
    m_TreeDeviceList->viewport()->setAcceptDrops(true);
    m_TreeDeviceList->setMouseTracking(true);

    connect(m_Grid_ZelmStatus, &QTableWidget::cellClicked, this,
            [this](int row, int col) { m_model.Status().Grid_ZelmStatus_Click(row, col); });
    connect(m_Grid_CHStatus, &QTableWidget::cellClicked, this,
            [this] { m_model.Status().Grid_CHStatus_Click(); });
    connect(m_Grid_CHStatus, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int col) { m_model.Status().Grid_CHStatus_DblClick(row, col); });
    for (QTableWidget* grid : {m_Grid_ZelmStatus, m_Grid_CHStatus}) {
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        grid->setSelectionMode(QAbstractItemView::NoSelection);
    }

    // The three timers are only connected here, neither given an interval nor started.
    connect(&m_Timer_CH_Status, &QTimer::timeout, this, [this] { m_model.Status().Timer_CH_Status_Timer(); });
    connect(&m_Timer_Zelm_Status, &QTimer::timeout, this,
            [this] { m_model.Status().Timer_Zelm_Status_Timer(); });
    connect(&m_Timer_VideoStatus, &QTimer::timeout, this,
            [this] { m_model.Tabs().Timer_VideoStatus_Timer(); });

    for (QLabel* caption : m_lbTabSelect) {
        caption->setMouseTracking(true);
        caption->installEventFilter(this);
        caption->setCursor(Qt::PointingHandCursor);
    }
    for (QFrame* strip : m_Frame_TabSelect) {
        strip->setMouseTracking(true);
        strip->installEventFilter(this);
    }
    // Only the reset list, index 1, needs raw mouse events: SidePanelEvent passes its presses with
    // their height and button, which the table's own signals do not carry.
    m_Grid_EventInfo[1]->viewport()->installEventFilter(this);
    for (QTableWidget* grid : m_Grid_EventInfo) grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

// ---------------------------------------------------------------- events

bool Form_MainViewer::SidePanelEvent(QObject* watched, QEvent* e) {
    if (m_TreeDeviceList && watched == m_TreeDeviceList->viewport()) return TreeEvent(e);
    const auto type = e->type();
    for (int i = 0; i < 10; ++i) {
        if (watched != m_lbTabSelect[size_t(i)]) continue;
        if (type == QEvent::MouseMove) {
            lbTabSelect_MouseMove(int16_t(i));
        } else if (type == QEvent::MouseButtonRelease &&
                   static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
            lbTabSelect_Click(int16_t(i));
            return true;
        }
        return false;
    }
    for (size_t k = 0; k < m_Frame_TabSelect.size(); ++k) {
        if (watched != m_Frame_TabSelect[k] || type != QEvent::MouseMove) continue;
        Frame_TabSelect_MouseMove(int16_t(k));
        return false;
    }
    QTableWidget* reset = m_Grid_EventInfo[1];
    if (reset && watched == reset->viewport()) {
        if (type == QEvent::MouseButtonPress) {
            auto* me = static_cast<QMouseEvent*>(e);
            const int y = int(me->position().y());
            // rowAt counts from 0 and gives -1 below the last row, so row 0 is passed as 1 and -1
            // stays -1. The y starts below the header, whose height is therefore added: with a
            // header of 17 pixels, y 10 becomes 27 * 15 = 405 twips.
            const int row = reset->rowAt(y);
            // Grid rows count the header as row 0.
            m_model.Lists().Grid_EventInfo_MouseDown(1, int(me->button()),
                                                     double(reset->horizontalHeader()->height() + y) * kTwips,
                                                     row < 0 ? -1 : row + 1);
        } else if (type == QEvent::MouseButtonDblClick) {
            const int row = reset->rowAt(int(static_cast<QMouseEvent*>(e)->position().y()));
            m_model.Lists().Grid_EventInfo_DblClick(1, row < 0 ? -1 : row + 1);
            return true;
        }
    }
    return false;
}

// Expects a point in the viewport's coordinates. Bare space below or beside the nodes gives an
// empty key, which the tree's rules receive like any other.
std::string Form_MainViewer::TreeKeyAt(const QPoint& at) const {
    const QTreeWidgetItem* item = m_TreeDeviceList->itemAt(at);
    return item ? item->data(0, kKeyRole).toString().toStdString() : std::string();
}

bool Form_MainViewer::TreeEvent(QEvent* e) {
    DeviceTree& tree = m_model.Tree();
    switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseMove: {
            auto* me = static_cast<QMouseEvent*>(e);
            const QPoint at = me->position().toPoint();
            // Only the left button held alone counts as 1. Left with right gives 3, so such a move
            // starts no drag.
            const int button = me->buttons() == Qt::LeftButton ? 1 : int(me->buttons());
            const std::string key = TreeKeyAt(at);
            if (e->type() == QEvent::MouseButtonPress) {
                tree.TreeDeviceList_MouseDown(button, key);
                // A press on bare space finds no item, and setting null as the current item clears
                // it. The move below checks first, so dragging across bare space keeps the last
                // one.
                if (button == 1) m_TreeDeviceList->setCurrentItem(m_TreeDeviceList->itemAt(at));
                return false;
            }
            // Mouse tracking is on for the tree, so moves without a button arrive as well; they go
            // on to the widget untouched.
            if (button != 1) return false;
            // The model decides whether this move begins a drag and names the key and picture for
            // it. Without a result the move stays an ordinary one.
            const std::optional<DeviceTree::Drag> drag = tree.TreeDeviceList_MouseMove(button, key);
            if (m_TreeDeviceList->itemAt(at)) m_TreeDeviceList->setCurrentItem(m_TreeDeviceList->itemAt(at));
            if (!drag) return false;
            auto* data = new QMimeData;
            data->setData(kTreeDragFormat, QByteArray::fromStdString(drag->key));
            auto* d = new QDrag(m_TreeDeviceList);
            // The QDrag takes over the mime data and has the tree as its parent, so neither is
            // deleted here.
            d->setMimeData(data);
            d->setPixmap(m_DeviceImgList.Picture(drag->picture));
            // exec returns only when the drag has been dropped or given up. The button's release
            // goes to the drag and not to the viewport, so TreeDeviceList_MouseUp is called by
            // hand; otherwise the tree's rules would still think the button held.
            d->exec(Qt::CopyAction | Qt::MoveAction);
            tree.TreeDeviceList_MouseUp();
            return true;
        }
        case QEvent::MouseButtonRelease:
            tree.TreeDeviceList_MouseUp();
            return false;
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // Enter and move events derive from QDropEvent, so one cast serves both. Only a drag
            // from a tile is welcome over the tree; a drag of the tree's own nodes is ignored
            // here.
            auto* de = static_cast<QDropEvent*>(e);
            if (de->mimeData()->hasFormat(kTileDragFormat)) {
                de->acceptProposedAction();
            } else {
                de->ignore();
            }
            return true;
        }
        case QEvent::Drop: {
            auto* de = static_cast<QDropEvent*>(e);
            const QMimeData* data = de->mimeData();
            // The tile format is tried first and the first format present settles the matter: if
            // its data cannot be read, the other is not tried and nothing is dropped, though the
            // event still counts as handled.
            for (const char* format : {kTileDragFormat, kTreeDragFormat}) {
                if (!data->hasFormat(format)) continue;
                if (const auto payload = ReadDragData(format, data->data(format).toStdString()))
                    tree.TreeDeviceList_DragDrop(*payload, *this);
                break;
            }
            de->acceptProposedAction();
            return true;
        }
        default:
            return false;
    }
}

void Form_MainViewer::lbTabSelect_MouseMove(int16_t Index) {
    // Caption 9 keeps its colour as the others go back.
    for (int k = 0; k < 9; ++k) Ink(m_lbTabSelect[size_t(k)], ToQColor(kCaptionNormal));
    Ink(m_lbTabSelect[size_t(Index)], ToQColor(kCaptionHover));
}

void Form_MainViewer::Frame_TabSelect_MouseMove(int16_t) {
    for (QLabel* caption : m_lbTabSelect) Ink(caption, Qt::black);
}

// ---------------------------------------------------------------- the device tree

void Form_MainViewer::TreeDeviceList_Draw() {
    // Deletes all items, so item pointers taken before this call are no longer valid.
    m_TreeDeviceList->clear();
    std::unordered_map<std::string, QTreeWidgetItem*> items;
    const std::vector<TreeNode> nodes = DeviceTree::TreeDeviceList_Draw();
    for (const TreeNode& node : nodes) {
        // Parents have to come before their children in the node list. The lookup of a key not
        // seen yet yields null, and the child would land at the top level.
        QTreeWidgetItem* parent = node.parent.empty() ? nullptr : items[node.parent];
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_TreeDeviceList);
        item->setText(0, Q(node.text));
        item->setData(0, kKeyRole, Q(node.key));
        item->setIcon(0, QIcon(m_DeviceImgList.Picture(node.picture)));
        items[node.key] = item;
    }
    // Done in a second pass, when each node already has its children under it.
    for (const TreeNode& node : nodes) items[node.key]->setExpanded(node.expanded);
}

// Gives null for a tile out of range and also while the video frame does not exist, so callers
// have to test the result.
livegrid::ITilePane* Form_MainViewer::Pane(int tile) {
    if (!m_video || tile < 0 || tile >= livegrid::kTiles) return nullptr;
    return &m_video->Pane(tile);
}

void Form_MainViewer::HideTileIcons(int tile) {
    for (int k = 0; k < livegrid::kToolIcons; ++k) m_video->ToolIcon(tile, livegrid::ToolIcon(k))->hide();
}

void Form_MainViewer::SetTilePtzMode(int tile, bool on) {
    m_video->Pane(tile).SetbPtzMode(on);
}

void Form_MainViewer::ClearTileTitle(int tile) {
    m_video->lbVideoTitle(tile)->clear();
}

// ---------------------------------------------------------------- the status page

bool Form_MainViewer::StatusPageShown() {
    return m_TabControl->currentIndex() == kStatusPage;
}

void Form_MainViewer::LayOutChannelGrid(const ChannelGridPlan& plan) {
    Module_PublicFunction::G_Grid_Draw(m_Grid_CHStatus, plan.rows, plan.cols, plan.heightTwips,
                                       plan.widthTwips, plan.fill, "", -1, plan.fontSize, 0);
    // Kept for PaintChannelCell, which needs the column count to find a channel's cell; the grid
    // has to be laid out before the first channel is painted.
    m_chGridCols = plan.cols;
    if (plan.rowsShown < plan.rows) {
        // The rows the channels fill, each with the line below it.
        const int pair = m_Grid_CHStatus->rowHeight(0) + m_Grid_CHStatus->rowHeight(1);
        m_Grid_CHStatus->resize(m_Grid_CHStatus->width(), pair * plan.rowsShown);
    }
}

void Form_MainViewer::ShowChannelGrid(bool shown, const std::string& caption) {
    m_Label2->setText(Q(caption));
    m_Label2->setVisible(shown);
    m_Grid_CHStatus->setVisible(shown);
}

// Calls come in pairs: off before many cells are painted, on afterwards. Qt repaints the grid once
// at the switch back on, and without that the grid would stay frozen.
void Form_MainViewer::SetChannelRedraw(bool on) {
    m_Grid_CHStatus->setUpdatesEnabled(on);
}

void Form_MainViewer::PaintChannelCell(int k, livegrid::Rgb colour) {
    // Channels fill the grid row by row on the even rows and columns. With 4 columns, channel 6 is
    // in row 2 * 1 = 2 and column 2 * 2 = 4. A cell without an item is passed over.
    if (QTableWidgetItem* cell = m_Grid_CHStatus->item(2 * (k / m_chGridCols), 2 * (k % m_chGridCols)))
        cell->setBackground(ToQColor(colour));
}

void Form_MainViewer::SetZelmRedraw(bool on) {
    m_Grid_ZelmStatus->setUpdatesEnabled(on);
}

void Form_MainViewer::PaintZelmCell(int k, livegrid::Rgb colour) {
    // The minimum of 1 prevents a division by zero before the column count is known; number 3
    // would then be looked for in row 6, column 0.
    const int cols = std::max<int>(m_model.iZelmGridCols, 1);
    if (QTableWidgetItem* cell = m_Grid_ZelmStatus->item(2 * (k / cols), 2 * (k % cols)))
        cell->setBackground(ToQColor(colour));
}

// ---------------------------------------------------------------- the tab strips

bool Form_MainViewer::AskYesNo(const std::string& text, const std::string& caption) {
    return Module_PublicFunction::MsgBox(this, text, caption, g_MsgBoxQuestionStyle) ==
           Module_PublicFunction::MsgBoxResult::Yes;
}

void Form_MainViewer::ShowSidePage(int page) {
    // Leaving early also skips TabControl_Click, so the rules for a page change run only when the
    // page really changes. The new page is set before they run, so StatusPageShown already answers
    // for it.
    if (m_TabControl->currentIndex() == page) return;
    m_TabControl->setCurrentIndex(page);
    m_model.Tabs().TabControl_Click(page);
}

void Form_MainViewer::HideChannelStatus() {
    m_Label2->hide();
    m_Grid_CHStatus->hide();
}

void Form_MainViewer::PTZIConChange() {
    m_model.Tiles().PTZIConChange();
}

std::vector<std::string> Form_MainViewer::PresetRecorders() {
    return m_ptzPanel->State().recorders;
}

int Form_MainViewer::SelectedPresetRecorder() {
    return m_ptzPanel->State().recorder;
}

// Goes straight to the handler that the box's activated signal calls, because Qt does not send
// that signal for a change made by code. The box itself follows through MirrorPtzPanel.
void Form_MainViewer::SelectPresetRecorder(int index) {
    m_ptzPanel->CmbPtz_Zelm_Click(index);
}

std::vector<std::string> Form_MainViewer::PresetChannels() {
    return m_ptzPanel->State().channels;
}

void Form_MainViewer::SelectPresetChannel(int index) {
    m_ptzPanel->CmbPtz_CH_Click(index);
}

void Form_MainViewer::ShowPtzPage(int page) {
    m_TabPTZ->setCurrentIndex(page);
    // The two PTZ pages have captions 5 and 6, and the information pages start at caption 7. The
    // image moves sideways to the caption of the page on show and keeps its height.
    m_Image4->move(m_lbTabSelect[size_t(5 + page)]->x(), m_Image4->y());
}

void Form_MainViewer::ShowInfoPage(int page) {
    m_TabInfo->setCurrentIndex(page);
    m_Image5->move(m_lbTabSelect[size_t(7 + page)]->x(), m_Image5->y());
}

void Form_MainViewer::SetClock(const std::string& text) {
    m_lbInfo_Res[0]->setText(Q(text));
}

void Form_MainViewer::SetProcessorLoad(const std::string& text, int value) {
    m_lbInfo_Res[2]->setText(Q(text));
    m_Progress_CPU->setValue(value);
}

// ---------------------------------------------------------------- the event box

void Form_MainViewer::Grid_EventInfo_Set() {
    const auto text = [](int32_t n) { return Q(Module_PublicFunction::GetLangText(n)); };
    for (int k = 0; k < 2; ++k) {
        QTableWidget* grid = m_Grid_EventInfo[size_t(k)];
        grid->setUpdatesEnabled(false);
        grid->clear();
        grid->setRowCount(0);
        // The labels below reach only columns that exist, so the count is set first. The earlier
        // clear has removed the old header texts along with the cells, which is why they are
        // written again.
        grid->setColumnCount(kEventColumns);
        grid->setHorizontalHeaderLabels({QString(), QStringLiteral("Zelm"), text(55), text(128)});
        grid->verticalHeader()->hide();
        grid->verticalHeader()->setDefaultSectionSize(kRowPixels);
        grid->horizontalHeader()->setFixedHeight(kRowPixels);
        // Qt holds sections to a minimum width that depends on the style. Without this the first
        // column could come out wider than its 17 pixels, so it has to precede the widths.
        grid->horizontalHeader()->setMinimumSectionSize(0);
        grid->setColumnWidth(0, Pixels(250));
        grid->setColumnWidth(1, Pixels(500));
        grid->setColumnWidth(2, Pixels(500));
        // The last visible column takes what the first three leave: 250 + 500 + 500 = 1250 twips.
        // A grid of 300 pixels has 4500, which leaves 3250 twips or 217 pixels; a grid too narrow
        // gets 0 instead of a negative width.
        grid->setColumnWidth(3, std::max(Pixels(grid->width() * kTwips - 1250), 0));
        // These columns carry data that ShowEventRows fills in but the operator does not see.
        for (int c = 4; c < kEventColumns; ++c) grid->setColumnHidden(c, true);
        grid->setIconSize(QSize(16, 16));
        grid->horizontalHeader()->setStyleSheet(HeaderSheet(k == 0 ? kLiveHeader : kResetHeader));
        grid->setUpdatesEnabled(true);
    }
    QTableWidget* log = m_Grid_EventInfo[2];
    log->clear();
    log->setRowCount(0);
    log->setColumnCount(3);
    log->setHorizontalHeaderLabels({QStringLiteral("No"), text(128), text(131)});
    const int width = log->width();
    // A tenth, a quarter and the rest of the width: at 400 pixels the columns get 40, 100 and 260.
    log->setColumnWidth(0, int(std::lround(width * 0.10)));
    log->setColumnWidth(1, int(std::lround(width * 0.25)));
    log->setColumnWidth(2, int(std::lround(width * 0.65)));
    log->horizontalHeader()->setStyleSheet(HeaderSheet(kLogHeader));
    log->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    log->verticalHeader()->hide();
    log->setSelectionBehavior(QAbstractItemView::SelectRows);
    log->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    log->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    log->setGridStyle(Qt::SolidLine);
    log->setStyleSheet(
        QStringLiteral("QTableWidget { gridline-color: rgb(192, 192, 192); color: rgb(16, 16, 16); }"));
    m_model.Lists().Grid_EventInfo_Set(m_Grid_EventInfo[0]->height() * kTwips,
                                       m_Grid_EventInfo[1]->height() * kTwips);
}

void Form_MainViewer::EventReceive(const std::string& triggerstr) {
    m_model.Lists().EventReceive(triggerstr);
}

void Form_MainViewer::RefreshResetList() {
    // The height is read anew at each call, so the model works with the list's present size.
    m_model.Lists().RefreshResetList(m_model.ResetEntries(), m_Grid_EventInfo[1]->height() * kTwips);
}

void Form_MainViewer::SystemLogRec(const std::string& sEvent) {
    m_model.Lists().SystemLogRec(sEvent);
}

// Replaces the list's whole content. Lowering the row count deletes surplus rows, and each setItem
// frees the item it replaces, so the rows given are exactly what is left. Drawing is held back
// until all cells are in.
void Form_MainViewer::ShowEventRows(int list, const std::vector<EventRow>& rows) {
    QTableWidget* grid = m_Grid_EventInfo[size_t(list)];
    grid->setUpdatesEnabled(false);
    grid->setRowCount(int(rows.size()));
    const Qt::Alignment centred = Qt::AlignCenter;
    for (int r = 0; r < int(rows.size()); ++r) {
        const EventRow& row = rows[size_t(r)];
        auto* picture = new QTableWidgetItem();
        // A picture number of 0 or less means none, yet the cell still gets its empty item.
        if (row.picture > 0) picture->setIcon(QIcon(m_ImageList_Event.Picture(row.picture)));
        grid->setItem(r, 0, picture);
        // Starts at 1 because column 0 belongs to the picture, so cells[0] is not shown. Each row
        // has to bring kEventColumns cells.
        for (int c = 1; c < kEventColumns; ++c) {
            auto* cell = new QTableWidgetItem(Q(row.cells[size_t(c)]));
            cell->setTextAlignment(c == 3 ? Qt::AlignLeft | Qt::AlignVCenter : centred);
            grid->setItem(r, c, cell);
        }
    }
    grid->setUpdatesEnabled(true);
}

void Form_MainViewer::SetResetHeader(livegrid::Rgb colour) {
    m_Grid_EventInfo[1]->horizontalHeader()->setStyleSheet(HeaderSheet(colour));
}

void Form_MainViewer::AppendLogRow(const std::string& number, const std::string& time,
                                   const std::string& text) {
    QTableWidget* log = m_Grid_EventInfo[2];
    // Taken before the insertion, the row count is the index of the new last row.
    const int n = log->rowCount();
    log->insertRow(n);
    const std::array<std::string, 3> cells{number, time, text};
    for (int c = 0; c < 3; ++c) {
        auto* cell = new QTableWidgetItem(Q(cells[size_t(c)]));
        cell->setTextAlignment(c == 2 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
        log->setItem(n, c, cell);
    }
    // Scrolls the new row as far up as the list allows, so the newest entry is in view after each
    // addition.
    log->scrollToItem(log->item(n, 0), QAbstractItemView::PositionAtTop);
}

// AppendLogRow adds at the end, so the oldest entry is row 0, and removing it brings the next
// oldest there. A count larger than the list just empties it.
void Form_MainViewer::RemoveOldestLogRows(int count) {
    QTableWidget* log = m_Grid_EventInfo[2];
    for (int i = 0; i < count && log->rowCount() > 0; ++i) log->removeRow(0);
}
