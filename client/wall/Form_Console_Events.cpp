// The console's event grids and its e-map box: drawn from the logic after
// each change, their presses, drags and double clicks handed to it.
#include "client/viewer/DeviceTree.h"
#include "client/wall/Form_Console.h"

#include <QDropEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QTableWidget>

#include <cmath>

namespace {

QString EventText(const std::string& s) {
    return QString::fromStdString(s);
}

// Turns the logic's twips into whole pixels, rounding to the nearest instead of cutting off, with
// halves going away from zero: 2.5 pixels become 3.
int EventPixels(float twips) {
    return int(std::lround(twips / wall::kConsoleTwipsPerPixel));
}

// Serves a label as well as a grid: a label paints with Window and WindowText, a grid's cells with
// Base and Text. Without the auto fill a label would leave its background unpainted while it has
// no picture.
void BlackPanel(QWidget* w) {
    QPalette p = w->palette();
    p.setColor(QPalette::Window, Qt::black);
    p.setColor(QPalette::Base, Qt::black);
    p.setColor(QPalette::Text, Qt::white);
    p.setColor(QPalette::WindowText, Qt::white);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

}  // namespace

// Needs m_deviceImgList filled first, as the channel icon is taken from it here. The grids start
// without rows; DrawEventGrid gives them their rows, column widths and header height.
void Form_Console::BuildEventPanels() {
    m_map = new QLabel(this);
    m_map->setObjectName(QStringLiteral("imgMap"));
    m_map->setScaledContents(true);
    BlackPanel(m_map);
    m_mapIcon = new QLabel(m_map);
    m_mapIcon->setObjectName(QStringLiteral("imgDevice0"));
    m_mapIcon->setScaledContents(true);
    m_mapIcon->setPixmap(m_deviceImgList.Picture(mainviewer::kPictureChannel));
    m_mapIcon->setGeometry(0, 0, EventPixels(wall::kMapIconTwips), EventPixels(wall::kMapIconTwips));
    m_mapIcon->hide();
    for (size_t k = 0; k < m_eventGrid.size(); ++k) {
        auto* grid = new QTableWidget(this);
        grid->setObjectName(QStringLiteral("Grid_Event%1").arg(k));
        grid->setColumnCount(wall::kEventColumns);
        grid->verticalHeader()->hide();
        grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        // Lets DrawEventGrid make a column narrower than the style's own minimum.
        grid->horizontalHeader()->setMinimumSectionSize(0);
        grid->horizontalHeader()->setHighlightSections(false);
        grid->horizontalHeader()->setStyleSheet(
            QStringLiteral("QHeaderView::section { background: rgb(64, 64, 64); color: white; border: 0px; "
                           "padding: 0px; }"));
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        grid->setSelectionMode(QAbstractItemView::SingleSelection);
        grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        grid->setFrameShape(QFrame::NoFrame);
        grid->setIconSize(QSize(14, 14));
        BlackPanel(grid);
        // Mouse events of a scroll area arrive at its viewport, not at the grid itself, and the
        // header has a viewport of its own, so each grid needs the filter twice.
        m_eventViewport[k] = grid->viewport();
        m_eventHeaderViewport[k] = grid->horizontalHeader()->viewport();
        m_eventViewport[k]->installEventFilter(this);
        m_eventHeaderViewport[k]->installEventFilter(this);
        m_eventGrid[k] = grid;
    }
}

// Redraws one grid whole from the logic: k 0 is the live list, 1 the reset list. Nothing may
// return between the two setUpdatesEnabled calls, or the grid would stay frozen on screen.
void Form_Console::DrawEventGrid(size_t k) {
    QTableWidget* grid = m_eventGrid.at(k);
    const wall::ConsoleEventLists& lists = m_logic.EventLists();
    const std::vector<wall::ConsoleEventRow>& rows = k == 0 ? lists.Live() : lists.Reset();
    grid->setUpdatesEnabled(false);
    if (k == 1) {
        // Standing on the background's bottom edge, grown upward.
        const wall::ResetListPlace& at = lists.ResetPlace();
        // Top and height are taken as pixels, unlike the sizes below, which pass through
        // EventPixels. The x position and the width stay as they were; only the vertical extent
        // follows the list.
        grid->setGeometry(grid->x(), int(std::lround(at.top)), grid->width(), int(std::lround(at.height)));
        grid->setVerticalScrollBarPolicy(at.scrollBar ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        grid->raise();
    }
    QStringList header;
    for (int c = 0; c < wall::kEventColumns; ++c) header << EventText(m_logic.EventHeaderText(c));
    grid->setHorizontalHeaderLabels(header);
    const float headerTwips = k == 0 ? lists.LiveHeaderTwips() : wall::kEventRowTwips;
    grid->horizontalHeader()->setFixedHeight(EventPixels(headerTwips));
    // The grid's width goes in as pixels, while the column widths that come back are converted
    // from twips.
    const auto widths = wall::ConsoleEventLists::ColumnWidths(int(k), float(grid->width()));
    for (int c = 0; c < wall::kEventColumns; ++c) {
        // Columns 0 to 3 show; later ones are hidden but still get their text below.
        grid->setColumnHidden(c, c > 3);
        if (c <= 3) grid->setColumnWidth(c, EventPixels(widths[size_t(c)]));
    }
    // Lowering the count deletes the items of the surplus rows, and setItem deletes the item it
    // replaces, so repeated redraws do not pile up items.
    grid->setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r) {
        const wall::ConsoleEventRow& row = rows[size_t(r)];
        grid->setRowHeight(r, EventPixels(wall::kEventRowTwips));
        auto* picture = new QTableWidgetItem;
        // A picture number of 0 or less leaves the cell without an icon. Column 0 holds nothing
        // but this picture; row.cells[0] is not drawn.
        if (row.picture > 0) picture->setIcon(QIcon(m_imageListEvent.Picture(row.picture)));
        grid->setItem(r, 0, picture);
        for (int c = 1; c < wall::kEventColumns; ++c) {
            auto* cell = new QTableWidgetItem(EventText(row.cells[size_t(c)]));
            cell->setTextAlignment(c == 3 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
            cell->setForeground(Qt::white);
            grid->setItem(r, c, cell);
        }
    }
    grid->setUpdatesEnabled(true);
}

// A trigger that comes while the console is not loaded is dropped here. The logic takes it first,
// because DrawEventGrid reads the list back from there.
void Form_Console::EventReceive(const std::string& triggerstr) {
    if (!m_logic.Loaded()) return;
    m_logic.EventReceive(triggerstr);
    DrawEventGrid(0);
}

void Form_Console::RefreshResetList() {
    if (!m_logic.Loaded()) return;
    m_logic.RefreshResetList();
    DrawEventGrid(1);
}

void Form_Console::EmapPrecess(int32_t channel) {
    m_logic.EmapPrecess(channel);
    DrawMapSpot();
}

void Form_Console::DrawMapSpot() {
    if (!m_map || !m_mapIcon) return;  // not built yet
    const wall::ConsoleMapSpot& spot = m_logic.MapSpot();
    // The cache key spares converting an unchanged map again when only the icon moves. A null
    // image has key 0, the value m_mapShown starts with, so null is tested by itself and clears
    // the label each time.
    if (spot.picture.cacheKey() != m_mapShown || spot.picture.isNull()) {
        m_mapShown = spot.picture.cacheKey();
        if (spot.picture.isNull()) {
            m_map->clear();
        } else {
            m_map->setPixmap(QPixmap::fromImage(spot.picture));
        }
    }
    m_mapIcon->setVisible(spot.icon.has_value());
    // Counted from the map's top left, as the icon is a child of the map label.
    if (spot.icon) m_mapIcon->move(EventPixels(spot.icon->x), EventPixels(spot.icon->y));
}

// Puts mouse events into the logic's terms: twips from the grid's top left and rows counted from
// 1. Returning true swallows the event, false lets Qt handle it too.
bool Form_Console::EventGridEvent(size_t k, bool header, QEvent* e) {
    QTableWidget* grid = m_eventGrid[k];
    const float t = wall::kConsoleTwipsPerPixel;
    const auto index = int16_t(k);
    switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            auto* me = static_cast<QMouseEvent*>(e);
            const QPointF at = me->position();
            // Positions from the grid's top left, its header row included.
            const float y = float(header ? at.y() : at.y() + grid->horizontalHeader()->height()) * t;
            const int qtRow = header ? -1 : grid->rowAt(int(at.y()));
            // rowAt gives -1 below the last row, so empty space and the header both become row 0,
            // while Qt's row 0, the first event, becomes 1.
            const int row = qtRow >= 0 ? qtRow + 1 : 0;
            // Qt sends the second press of a double click as the double
            // click itself: it is a press first.
            m_logic.Grid_Event_MouseDown(index, row, float(at.x()) * t, y);
            if (e->type() == QEvent::MouseButtonDblClick && !header) m_logic.Grid_Event_DblClick(index, row);
            return false;
        }
        case QEvent::MouseMove: {
            auto* me = static_cast<QMouseEvent*>(e);
            if (header || me->buttons() != Qt::LeftButton) return false;
            const float y = float(me->position().y() + grid->horizontalHeader()->height()) * t;
            // Until the logic lets the drag start, the move is still swallowed, so Qt does not
            // pull the row selection along with the pointer.
            if (!m_logic.EventDragStarts(float(me->position().x()) * t, y)) return true;
            // The drag carries the channel as decimal text, channel 12 as "12", read from the
            // logic's m_SelCell and not from the grid's row.
            StartDrag(grid, wall::kEventRowDragFormat, std::to_string(m_logic.m_SelCell.lChannel),
                      mainviewer::kPictureChannel);
            return true;
        }
        default:
            return false;
    }
}
