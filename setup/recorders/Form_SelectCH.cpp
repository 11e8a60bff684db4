#include "setup/recorders/Form_SelectCH.h"

#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>

#include "common/runtime/Module_PublicFunction_Draw.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "common/ui/ChangeLanguage.h"
#include "common/ui/FlowPrompts.h"
#include "common/ui/RequestScope.h"
#include "setup/ui/SetupDialog.h"

namespace {

using Module_PublicFunction::TwipsToPixels;

constexpr int kSelectChWidthTwips = 6720;
constexpr int kSelectChHeightTwips = 5400;
constexpr int kListWidthTwips = 6240;
constexpr int kCheckColumnTwips = 255;

QString SelectChText(int32_t number) {
    return QString::fromStdString(Module_PublicFunction::GetLangText(number));
}

void SelectChTag(QObject* control, int32_t text) {
    control->setProperty(UiLanguage::kTagProperty, QStringLiteral("Caption:%1").arg(text));
}

}  // namespace

Form_SelectCH::Form_SelectCH(QWidget* owner, DeviceRequestRunner* runner)
    : QDialog(owner), m_scope(std::make_unique<RequestScope>(this, runner)) {
    SetupDialog::Prepare(this, kSelectChWidthTwips, kSelectChHeightTwips);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xD5, 0xD5, 0xD5));
    setPalette(pal);
    QFont verdana(QStringLiteral("Verdana"));
    verdana.setPointSizeF(9.75);
    setFont(verdana);
    SelectChTag(this, 717);

    const int labelTop[] = {240, 600};
    for (std::size_t i = 0; i < m_lbZelm.size(); ++i) {
        auto* label = new QLabel(this);
        const bool value = i >= 2;
        label->setGeometry(SetupDialog::Rect(value ? 1800 : 240, labelTop[i % 2], value ? 2400 : 1500, 300));
        m_lbZelm[i] = label;
    }
    SelectChTag(m_lbZelm[0], 550);
    SelectChTag(m_lbZelm[1], 551);

    m_list = new QTreeWidget(this);
    m_list->setGeometry(SetupDialog::Rect(240, 1020, kListWidthTwips, 3600));
    m_list->setColumnCount(4);
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setAllColumnsShowFocus(true);
    m_list->header()->setSectionsClickable(true);
    m_list->header()->setSectionsMovable(false);
    m_list->header()->setStretchLastSection(false);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    for (std::size_t i = 0; i < m_submit.size(); ++i) {
        auto* button = new QPushButton(this);
        button->setGeometry(SetupDialog::Rect(i == 0 ? 3960 : 5280, 4800, 1200, 375));
        button->setAutoDefault(false);
        m_submit[i] = button;
    }
    SelectChTag(m_submit[0], 396);
    SelectChTag(m_submit[1], 475);

    m_logic = std::make_unique<SelectCHLogic>(SelectCHLogic::Seams{
        m_scope.get(),
        [this](const std::string& text) { FlowPrompts::Ask(this, text, g_MsgBoxInfoStyle, {}); },
        [this] { Refresh(); },
        [this](const SelectCHLogic::Result& r) {
            m_result = r;
            m_ended = true;
            done(r.iSelectCHResult == SelectCHLogic::kCancelled ? QDialog::Rejected : QDialog::Accepted);
        },
    });

    connect(m_list, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
        if (m_refreshing || column != 0) return;
        const bool checked = item->checkState(0) == Qt::Checked;
        m_logic->ItemCheck(item->data(0, Qt::UserRole).toUInt(), checked);
        Refresh();
    });
    connect(m_list->header(), &QHeaderView::sectionClicked, this,
            [this](int logical) { m_logic->ColumnClick(logical + 1); });
    connect(m_submit[0], &QPushButton::clicked, this, [this] { m_logic->Cmd_Submit_Click(0); });
    connect(m_submit[1], &QPushButton::clicked, this, [this] { m_logic->Cmd_Submit_Click(1); });

    ChangeLanguage();
    FitColumns();
}

Form_SelectCH::~Form_SelectCH() = default;

Form_SelectCH* Form_SelectCH::Open(QWidget* owner, const SelectCHLogic::Request& request, Closed closed,
                                   DeviceRequestRunner* runner) {
    auto* dialog = new Form_SelectCH(owner, runner);
    dialog->FillChanneltoList(request);
    FlowPrompts::OpenDialog(dialog, [dialog, closed = std::move(closed)](int) {
        if (closed) closed(dialog->Result());
    });
    return dialog;
}

SelectCHLogic::Opener Form_SelectCH::OpenerOver(QWidget* owner, DeviceRequestRunner* runner) {
    return
        [owner = QPointer<QWidget>(owner), runner](const SelectCHLogic::Request& request,
                                                   std::function<void(const SelectCHLogic::Result&)> closed) {
            Open(owner, request, std::move(closed), runner);
        };
}

void Form_SelectCH::FillChanneltoList(const SelectCHLogic::Request& request) {
    m_lbZelm[2]->setText(QString::fromStdString(request.address));
    m_lbZelm[3]->setText(QString::number(request.httpPort));
    {
        const QSignalBlocker block(m_list);
        m_list->clear();
    }
    m_logic->FillChanneltoList(request);
    Refresh();
}

void Form_SelectCH::ChangeLanguage() {
    UiLanguage::ChangeLanguage(this);
    m_list->setHeaderLabels({QString(), SelectChText(578), SelectChText(367), SelectChText(368)});
    m_list->headerItem()->setTextAlignment(1, Qt::AlignCenter);
}

void Form_SelectCH::FitColumns() {
    const int w = kListWidthTwips - kCheckColumnTwips;
    m_list->setColumnWidth(0, TwipsToPixels(kCheckColumnTwips));
    m_list->setColumnWidth(1, TwipsToPixels(w * 15 / 100));
    m_list->setColumnWidth(2, TwipsToPixels(w * 35 / 100));
    m_list->setColumnWidth(3, TwipsToPixels(w * 50 / 100));
}

void Form_SelectCH::done(int result) {
    // Closed by its frame or Escape: the reading or the import stops here and
    // nothing is written.
    if (!m_ended) {
        m_ended = true;
        m_logic->Abandon();
        m_scope->CancelReads();
    }
    QDialog::done(result);
}

void Form_SelectCH::Refresh() {
    const std::vector<SelectCHLogic::Row>& rows = m_logic->Rows();
    m_refreshing = true;
    const QSignalBlocker block(m_list);
    if (m_list->topLevelItemCount() != static_cast<int>(rows.size())) {
        m_list->clear();
        for (std::size_t i = 0; i < rows.size(); ++i) {
            auto* item = new QTreeWidgetItem(m_list);
            item->setData(0, Qt::UserRole, static_cast<uint>(i));
            item->setData(1, Qt::DisplayRole, rows[i].channel);
            item->setTextAlignment(1, Qt::AlignCenter);
            item->setText(2, QString::fromStdString(rows[i].name));
            item->setText(3, QString::fromStdString(rows[i].ip));
        }
        m_list->sortItems(1, Qt::AscendingOrder);
    }
    for (int k = 0; k < m_list->topLevelItemCount(); ++k) {
        QTreeWidgetItem* item = m_list->topLevelItem(k);
        const SelectCHLogic::Row& row = rows[item->data(0, Qt::UserRole).toUInt()];
        item->setFlags(row.greyed ? Qt::ItemIsSelectable
                                  : Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(0, row.checked ? Qt::Checked : Qt::Unchecked);
    }
    m_refreshing = false;
}
