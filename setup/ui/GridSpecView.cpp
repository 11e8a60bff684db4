/*
 * Turns a GridSpec, with sizes in twips and colours given by kind, into the contents and look of a
 * QTableWidget. NewSpec starts a spec with the grid's present size, MeasuringWindow lets the code
 * that fills it measure texts in the grid's own fonts, and DrawGrid replaces what the grid held.
 * Where Qt's style would paint differently, SpecDelegate steps in: DrawGrid installs it once on a
 * grid, updates its two settings at each draw and passes pictures to it as item data.
 */
#include "setup/ui/GridSpecView.h"

#include "common/runtime/Module_PublicFunction_Draw.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QHash>
#include <QHeaderView>
#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableWidget>

#include <algorithm>
#include <cmath>

namespace GridSpecView {

namespace {

using Module_PublicFunction::TwipsToPixels;

// Draws the cells as the GridSpec says where the style would decide otherwise:
// the picture at the left or in the middle of its cell, cells in the
// window colour over an outside area of another colour, and no selection
// when the grid shows none.
class SpecDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QColor cellBase;  // invalid: cells show the viewport through them
    bool highlight = true;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem opt(option);
        // This changes the copied option alone: the grid still has its selected cell, it is just
        // not painted as such.
        if (!highlight) opt.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
        // A cell with a background of its own is left to the base class. The fill has to come
        // before the base paint, which draws the text over it.
        if (cellBase.isValid() && !index.data(Qt::BackgroundRole).isValid())
            painter->fillRect(opt.rect, cellBase);
        QStyledItemDelegate::paint(painter, opt, index);
        const QPixmap picture = index.data(Qt::DecorationRole).value<QPixmap>();
        if (picture.isNull()) return;
        const bool centred = index.data(kPictureCentredRole).toBool();
        const QSize size = picture.deviceIndependentSize().toSize();
        // A picture 16 wide in a cell 40 wide starts 12 pixels in when centred, otherwise at the
        // cell's left edge. It is always centred from top to bottom.
        const int x = centred ? opt.rect.left() + (opt.rect.width() - size.width()) / 2 : opt.rect.left();
        const int y = opt.rect.top() + (opt.rect.height() - size.height()) / 2;
        painter->save();
        // Without the clip a picture larger than its cell would paint over the neighbouring cells.
        painter->setClipRect(opt.rect);
        painter->drawPixmap(x, y, picture);
        painter->restore();
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        // The picture is drawn by paint above, not beside the text.
        option->features &= ~QStyleOptionViewItem::HasDecoration;
        option->icon = QIcon();
        option->decorationSize = QSize();
    }
};

Qt::Alignment ToAlignment(GridSpec::Align align) {
    switch (align) {
        case GridSpec::Align::Centre:
            return Qt::AlignHCenter | Qt::AlignVCenter;
        case GridSpec::Align::Right:
            return Qt::AlignRight | Qt::AlignVCenter;
        case GridSpec::Align::Left:
            break;
    }
    return Qt::AlignLeft | Qt::AlignVCenter;
}

// The system's colours are the application's, whatever the grid was given.
QColor ToColor(const GridSpec::Colour& colour, const QPalette& system) {
    switch (colour.kind) {
        case GridSpec::Colour::Kind::Rgb:
            return QColor(colour.r, colour.g, colour.b);
        case GridSpec::Colour::Kind::ButtonText:
            return system.color(QPalette::ButtonText);
        case GridSpec::Colour::Kind::WindowBackground:
            return system.color(QPalette::Base);
        case GridSpec::Colour::Kind::WindowText:
            return system.color(QPalette::Text);
        case GridSpec::Colour::Kind::None:
            break;
    }
    // An invalid colour stands for "not set"; the header code in DrawGrid tests for it with
    // isValid().
    return QColor();
}

// Two pictures with the same key look the same once composed: part size 240 with parts 3 and 7
// gives "240,3,7". The centred flag is left out, since it affects where the picture is placed and
// not its pixels.
QString PictureKey(const GridSpec::Picture& picture) {
    QString key = QString::number(picture.partTwips);
    for (const int16_t part : picture.parts) key += QLatin1Char(',') + QString::number(part);
    return key;
}

// The parts of a picture side by side, each scaled to its square; null when
// none of them is in the list.
QPixmap Compose(const GridSpec::Picture& picture, const PictureSource& pictures) {
    std::vector<QPixmap> parts;
    int width = 0;
    int height = 0;
    // In pixels; 0 means that the parts keep their own sizes.
    const int square = picture.partTwips > 0 ? TwipsToPixels(picture.partTwips) : 0;
    bool any = false;
    for (const int16_t number : picture.parts) {
        QPixmap part = pictures ? pictures(number) : QPixmap();
        any = any || !part.isNull();
        if (!part.isNull() && square > 0)
            part = part.scaled(square, square, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // With a fixed square a missing part still takes its place: three parts at 16 pixels make
        // a strip 48 wide, and if the second is missing, pixels 16 to 31 stay transparent. Without
        // a square a missing part has no width and the next one closes up.
        const QSize size = square > 0 ? QSize(square, square) : part.size();
        width += size.width();
        height = std::max(height, size.height());
        parts.push_back(std::move(part));
    }
    if (!any || width <= 0 || height <= 0) return QPixmap();
    QPixmap strip(width, height);
    // A new pixmap starts with undefined contents, so it must be cleared before the parts are
    // drawn.
    strip.fill(Qt::transparent);
    QPainter painter(&strip);
    int x = 0;
    for (const QPixmap& part : parts) {
        if (!part.isNull()) painter.drawPixmap(x, 0, part);
        x += square > 0 ? square : part.width();
    }
    return strip;
}

Qt::ScrollBarPolicy Policy(bool shown) {
    // A bar that is shown still appears only when the contents do not fit.
    return shown ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
}

}  // namespace

// Takes the size the grid has at this moment, so its geometry must be set before the call.
GridSpec NewSpec(const QWidget* grid) {
    GridSpec spec;
    spec.widthTwips = grid->width() * Module_PublicFunction::kTwipsPerPixel;
    spec.heightTwips = grid->height() * Module_PublicFunction::kTwipsPerPixel;
    return spec;
}

GridWindow MeasuringWindow(const QTableWidget* grid) {
    // The room fitting adds; the widget's margins take more than that.
    constexpr int kRoom = 6;
    const QHeaderView* header = grid->horizontalHeader();
    // Only the margin beyond kRoom is added to a text's width. A header margin of 4 gives 8 for
    // both sides and so 2 extra pixels; a margin of 3 or less gives none.
    const int headerMargins = 2 * grid->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    // The text's margins on each side and the grid line inside the cell.
    const int cellMargins =
        2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1) + 1;
    // A text's advance has fractions of a pixel, and the grid elides a text
    // that overruns its room by any of them: whole pixels are rounded up.
    const auto pixels = [](const QFontMetricsF& font, const std::string& text) {
        return static_cast<int>(std::ceil(font.horizontalAdvance(QString::fromStdString(text))));
    };
    // Both functions hold copies of the font metrics and not the grid, so they stay valid without
    // it but do not notice a later change of font. The first measures header texts, the second
    // cell texts.
    return GridWindow::InTwips(
        [pixels, font = QFontMetricsF(header->font()), extra = std::max(0, headerMargins - kRoom)](
            const std::string& text) { return pixels(font, text) + extra; },
        [pixels, font = QFontMetricsF(grid->font()), extra = std::max(0, cellMargins - kRoom)](
            const std::string& text) { return pixels(font, text) + extra; });
}

void DrawGrid(QTableWidget* grid, const GridSpec& spec, const PictureSource& pictures) {
    // The former state is put back at the end, so a caller that has already switched updates off
    // keeps them off.
    const bool updates = grid->updatesEnabled();
    grid->setUpdatesEnabled(false);
    // The grid's own palette will not do here: its Base is overwritten below, and the next draw
    // would take that outside colour for the system's.
    const QPalette system = QApplication::palette(grid);
    const GridSpec::Look& look = spec.look;

    // The first draw finds another delegate and gets null from the cast. The new one has the grid
    // as its parent, which deletes it, as setItemDelegate does not take ownership.
    auto* delegate = dynamic_cast<SpecDelegate*>(grid->itemDelegate());
    if (delegate == nullptr) {
        delegate = new SpecDelegate(grid);
        grid->setItemDelegate(delegate);
    }
    delegate->highlight = look.highlight;
    // The viewport is painted in the palette's Base, behind the cells and beyond them. When that
    // becomes the outside colour, the delegate must fill the cells with the system's base.
    delegate->cellBase = look.outside.IsSet() ? system.color(QPalette::Base) : QColor();
    QPalette palette = grid->palette();
    palette.setColor(QPalette::Base,
                     look.outside.IsSet() ? ToColor(look.outside, system) : system.color(QPalette::Base));
    grid->setPalette(palette);
    // The empty sheet matters too: it removes a line colour left by an earlier draw.
    grid->setStyleSheet(
        look.lines.IsSet()
            ? QStringLiteral("QTableView { gridline-color: %1; }").arg(ToColor(look.lines, system).name())
            : QString());

    grid->clear();
    // clear() keeps the rows themselves; removing them drops their old heights, so the new rows
    // start from the default height set below.
    grid->setRowCount(0);
    // With sorting on, a row could move as soon as an item is set, and the cells after it would
    // land in the wrong row.
    grid->setSortingEnabled(false);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setSelectionBehavior(look.rowSelection ? QAbstractItemView::SelectRows
                                                 : QAbstractItemView::SelectItems);
    grid->setShowGrid(true);
    grid->setGridStyle(Qt::SolidLine);
    grid->setWordWrap(false);
    using SB = GridSpec::ScrollBars;
    grid->setHorizontalScrollBarPolicy(
        Policy(look.scrollBars == SB::Horizontal || look.scrollBars == SB::Both));
    grid->setVerticalScrollBarPolicy(Policy(look.scrollBars == SB::Vertical || look.scrollBars == SB::Both));
    grid->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    grid->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);

    QHeaderView* header = grid->horizontalHeader();
    header->setVisible(true);
    header->setHighlightSections(false);
    header->setSectionsClickable(false);
    header->setStretchLastSection(false);
    // The style's own minimum would widen columns narrower than it.
    header->setMinimumSectionSize(1);
    header->setFixedHeight(TwipsToPixels(spec.headerTwips));
    QHeaderView* rowHeader = grid->verticalHeader();
    rowHeader->setVisible(false);
    rowHeader->setMinimumSectionSize(1);
    rowHeader->setSectionResizeMode(QHeaderView::Fixed);
    rowHeader->setDefaultSectionSize(TwipsToPixels(spec.rowTwips));

    const int columns = static_cast<int>(spec.columns.size());
    grid->setColumnCount(columns);
    // Fixed stops the user from dragging the borders; the widths set below apply in both modes.
    header->setSectionResizeMode(look.resizableColumns ? QHeaderView::Interactive : QHeaderView::Fixed);
    const QColor headerText = ToColor(look.headerText, system);
    const QColor headerBack = ToColor(look.headerBack, system);
    for (int c = 0; c < columns; ++c) {
        const GridSpec::Column& column = spec.columns[static_cast<size_t>(c)];
        auto* item = new QTableWidgetItem(QString::fromStdString(column.header));
        // The header follows its column's alignment unless it has one of its own.
        item->setTextAlignment(ToAlignment(column.headerAlign.value_or(column.align)));
        if (headerText.isValid()) item->setForeground(headerText);
        if (headerBack.isValid()) item->setBackground(headerBack);
        grid->setHorizontalHeaderItem(c, item);
        // Called for shown columns too: the column count is never reset to 0, so a column hidden
        // by an earlier draw would otherwise stay hidden.
        grid->setColumnHidden(c, column.Hidden());
        if (!column.Hidden()) grid->setColumnWidth(c, TwipsToPixels(column.twips));
    }

    grid->setRowCount(static_cast<int>(spec.rows.size()));
    // Pictures composed during this draw, by key, so one repeated in many rows is built once. Null
    // results are kept as well, which saves looking for missing pictures again.
    QHash<QString, QPixmap> composed;
    for (size_t r = 0; r < spec.rows.size(); ++r) {
        const GridSpec::Row& row = spec.rows[r];
        const int qr = static_cast<int>(r);
        // A row without a height of its own keeps the default section size.
        if (row.twips > 0) grid->setRowHeight(qr, TwipsToPixels(row.twips));
        // A short row leaves its last cells empty, and cells beyond the last column are dropped: 5
        // cells under 3 columns draw 3.
        const size_t cells = std::min(row.cells.size(), spec.columns.size());
        for (size_t c = 0; c < cells; ++c) {
            const GridSpec::Cell& cell = row.cells[c];
            // A cell with nothing to show gets no item, so the table's item() returns null for it,
            // and code that reads the grid must allow for that.
            if (cell.text.empty() && !cell.fore.IsSet() && !cell.back.IsSet() && !cell.picture.IsSet())
                continue;
            auto* item = new QTableWidgetItem(QString::fromStdString(cell.text));
            // Draggable as the empty cells are: whether the grid drags is its own setting.
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
            item->setTextAlignment(ToAlignment(spec.columns[c].align));
            if (cell.fore.IsSet()) item->setForeground(ToColor(cell.fore, system));
            if (cell.back.IsSet()) item->setBackground(ToColor(cell.back, system));
            if (cell.picture.IsSet()) {
                const QString key = PictureKey(cell.picture);
                auto found = composed.find(key);
                if (found == composed.end()) found = composed.insert(key, Compose(cell.picture, pictures));
                // When none of the parts was found, the cell keeps its text and colours and has no
                // picture.
                if (!found->isNull()) {
                    item->setData(Qt::DecorationRole, *found);
                    item->setData(kPictureCentredRole, cell.picture.centred);
                }
            }
            // The table owns the item from here on.
            grid->setItem(qr, static_cast<int>(c), item);
        }
    }
    grid->setUpdatesEnabled(updates);
}

}  // namespace GridSpecView
