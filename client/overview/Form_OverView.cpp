#include "client/overview/Form_OverView.h"

#include "common/runtime/Module_PublicFunction_Lang.h"

#include <QFontMetrics>
#include <QFrame>
#include <QGuiApplication>
#include <QHeaderView>
#include <QIcon>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableWidget>

#include <algorithm>

namespace {

constexpr int kTwips = 15;
// The client area and the controls' places, in twips.
constexpr int kClientWidth = 15240;
constexpr int kClientHeight = 11010;
constexpr int kDetailTop = 8520;
constexpr int kDetailHeight = 2520;
constexpr int kLineTop = 8400;
constexpr int kLabelWidth = 2000;
constexpr int kMargin = 120;

int Px(int twips) {
    return twips / kTwips;
}

QColor Q(overview::Rgb c) {
    return {c.r, c.g, c.b};
}

QTableWidget* MakeGrid(QWidget* parent, const char* name, int index) {
    auto* grid = new QTableWidget(parent);
    grid->setObjectName(QString::fromLatin1(name));
    grid->setProperty("Index", index);
    grid->setProperty("Tag", QStringLiteral("SET"));
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return grid;
}

// A chosen cell keeps the state colour it shows and is marked by a frame
// instead: the selection's own fill would hide the state.
class FramedSelection final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem plain(option);
        const bool chosen = plain.state & QStyle::State_Selected;
        plain.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
        QStyledItemDelegate::paint(painter, plain, index);
        if (!chosen) return;
        painter->save();
        painter->setPen(QPen(option.palette.color(QPalette::Highlight), 2));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(QRectF(option.rect).adjusted(1, 1, -1, -1));
        painter->restore();
    }
};

QTableWidgetItem* ItemAt(QTableWidget* grid, int row, int col) {
    QTableWidgetItem* item = grid->item(row, col);
    if (!item) {
        item = new QTableWidgetItem;
        grid->setItem(row, col, item);
    }
    return item;
}

}  // namespace

Form_OverView::Form_OverView(overview::OverViewLogic& logic, QWidget* owner)
    : QDialog(owner), m_logic(logic) {
    setObjectName(QStringLiteral("Form_OverView"));
    setWindowTitle(QStringLiteral("NVR OverView"));
    setWindowFlags(
        (windowFlags() | Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint) &
        ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowContextHelpButtonHint));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(Px(kClientWidth), Px(kClientHeight));

    m_info[0] = MakeGrid(this, "Info", 0);
    m_info[0]->setGeometry(Px(kMargin), Px(kMargin), Px(overview::kInfoWidth), Px(overview::kInfoHeight));
    m_info[0]->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_info[0]->setFont(QFont(QStringLiteral("Verdana"), 6));
    m_info[0]->setItemDelegate(new FramedSelection(m_info[0]));
    m_info[1] = MakeGrid(this, "Info", 1);
    m_info[1]->setGeometry(Px(kMargin), Px(kDetailTop), Px(overview::kInfoWidth), Px(kDetailHeight));
    m_info[1]->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_info[1]->setSelectionMode(QAbstractItemView::NoSelection);
    m_info[1]->setRowCount(overview::kDetailRows);
    // Its rows share the grid's height, whatever the style's least row height.
    m_info[1]->verticalHeader()->setMinimumSectionSize(1);
    m_info[1]->setColumnCount(overview::kDetailCols);
    m_line = new QFrame(this);
    m_line->setObjectName(QStringLiteral("Line1"));
    m_line->setFrameShape(QFrame::HLine);
    m_line->setGeometry(0, Px(kLineTop), Px(kClientWidth), 1);

    m_timer.setObjectName(QStringLiteral("Timer_GetNVRStatus"));
    m_timer.setInterval(overview::kPollMs);
    connect(&m_timer, &QTimer::timeout, this, &Form_OverView::Timer_GetNVRStatus_Timer);
    connect(m_info[0], &QTableWidget::cellClicked, this,
            [this](int row, int col) { m_logic.Info_Click(0, row, col); });
    connect(m_info[1], &QTableWidget::cellClicked, this,
            [this](int row, int col) { m_logic.Info_Click(1, row, col); });
}

Form_OverView::~Form_OverView() {
    Unload();
}

void Form_OverView::Form_Load() {
    ChangeLanguage();
    const QIcon icon = QGuiApplication::windowIcon();
    if (!icon.isNull()) setWindowIcon(icon);
    // The first cycle runs as soon as the window is up, the later ones 10 s apart.
    m_timer.start(overview::kFirstPollMs);
    m_loaded = true;
    m_logic.Attach(this);
}

void Form_OverView::ChangeLanguage() {
    // The grids keep their font names; the window's caption follows the language.
    setWindowTitle(QString::fromStdString(Module_PublicFunction::GetLangText(748)));
}

void Form_OverView::Timer_GetNVRStatus_Timer() {
    m_timer.setInterval(overview::kPollMs);
    if (!m_logic.Timer_GetNVRStatus_Timer()) m_timer.stop();
}

void Form_OverView::done(int result) {
    Unload();
    QDialog::done(result);
}

void Form_OverView::Unload() {
    m_timer.stop();
    if (!m_loaded) return;
    m_loaded = false;
    m_logic.Detach();
}

// ---------------------------------------------------------------- OverViewView

void Form_OverView::LayOut(const overview::OverViewLayout& layout) {
    QTableWidget* grid = m_info[0];
    grid->clear();
    grid->setRowCount(layout.rows);
    grid->setColumnCount(layout.cols);
    QFont font = grid->font();
    font.setPointSize(layout.fontSize);
    grid->setFont(font);
    grid->setColumnWidth(0, Px(layout.firstColumnWidth));
    for (int c = 1; c < layout.cols; ++c) grid->setColumnWidth(c, Px(layout.channelWidth));
    for (int r = 0; r < layout.rows; ++r) grid->setRowHeight(r, Px(layout.rowHeight));
}

void Form_OverView::SetRedraw(bool on) {
    m_info[0]->setUpdatesEnabled(on);
}

void Form_OverView::SetCell(int row, int col, const std::string& text,
                            std::optional<overview::Rgb> background) {
    QTableWidgetItem* item = ItemAt(m_info[0], row, col);
    item->setText(QString::fromStdString(text));
    item->setTextAlignment(Qt::AlignCenter);
    if (background) item->setBackground(Q(*background));
}

void Form_OverView::PaintCell(int row, int col, overview::Rgb colour) {
    QTableWidgetItem* item = ItemAt(m_info[0], row, col);
    item->setTextAlignment(Qt::AlignCenter);
    item->setBackground(Q(colour));
}

void Form_OverView::ShowDetail(const overview::DetailGrid& detail) {
    QTableWidget* grid = m_info[1];
    grid->setUpdatesEnabled(false);
    grid->clearSpans();
    const int valueWidth = (Px(overview::kInfoWidth) - 2 * Px(kLabelWidth)) / 2;
    grid->setColumnWidth(0, Px(kLabelWidth));
    grid->setColumnWidth(1, valueWidth);
    grid->setColumnWidth(2, Px(kLabelWidth));
    grid->setColumnWidth(3, valueWidth);
    // Every row inside the grid: the rows share its inner height (the first
    // ones a pixel more), and the text fits a row.
    const int inner = std::max(grid->height() - 2 * grid->frameWidth(), overview::kDetailRows);
    const int rowHeight = inner / overview::kDetailRows;
    const int taller = inner % overview::kDetailRows;
    QFont font = grid->font();
    if (QFontMetrics(font).height() > rowHeight - 2) {
        font.setPixelSize(std::max(rowHeight - 4, 6));
        grid->setFont(font);
    }
    for (int r = 0; r < overview::kDetailRows; ++r) {
        grid->setRowHeight(r, rowHeight + (r < taller ? 1 : 0));
        const bool header = r == 0 || r == 4;
        // A header shows once across its row.
        if (header) grid->setSpan(r, 0, 1, overview::kDetailCols);
        for (int c = 0; c < overview::kDetailCols; ++c) {
            QTableWidgetItem* item = ItemAt(grid, r, c);
            item->setText(QString::fromStdString(detail.cells[size_t(r)][size_t(c)]));
            const Qt::Alignment side = header       ? Qt::AlignHCenter
                                       : c % 2 == 0 ? Qt::AlignRight
                                                    : Qt::AlignLeft;
            item->setTextAlignment(side | Qt::AlignVCenter);
            if (header) item->setBackground(Q(overview::kHeaderGrey));
        }
    }
    QTableWidgetItem* state = ItemAt(grid, overview::kStateRow, overview::kStateCol);
    state->setBackground(Q(detail.stateBackground));
    state->setForeground(Q(detail.stateForeground));
    grid->setUpdatesEnabled(true);
}
