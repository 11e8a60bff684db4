#include "setup/event/Form_LogExportPage.h"

#include "common/runtime/Module_PublicFunction_Draw.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "common/ui/ChangeLanguage.h"
#include "common/ui/FlowPrompts.h"
#include "setup/shell/Form_Initial.h"
#include "setup/ui/Module_PublicFunction_Folder.h"
#include "setup/ui/SetupDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimeEdit>

namespace {

using SetupDialog::Rect;

void ExportTag(QObject* control, const char* tag) {
    control->setProperty(UiLanguage::kTagProperty, QString::fromLatin1(tag));
}

QString ExportText(int n) {
    return QString::fromStdString(Module_PublicFunction::GetLangText(n));
}

QLabel* ExportLabel(QWidget* parent, const QString& name, const char* tag, QRect at) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setGeometry(at);
    ExportTag(label, tag);
    return label;
}

QPushButton* ExportPictureButton(QWidget* parent, const QString& name, QStyle::StandardPixmap picture,
                                 const char* tip, QRect at) {
    auto* button = new QPushButton(parent);
    button->setObjectName(name);
    button->setGeometry(at);
    button->setIcon(parent->style()->standardIcon(picture));
    button->setIconSize(
        QSize(Module_PublicFunction::TwipsToPixels(360), Module_PublicFunction::TwipsToPixels(360)));
    ExportTag(button, tip);
    return button;
}

// The two formats, "MDB" (option 0) and "CSV" (option 1).
void ExportFormatButtons(QWidget* parent, const QString& name, std::array<QRadioButton*, 2>& buttons, int y) {
    ExportLabel(parent, name == "Opt_Export" ? "Lb_Export(0)" : "Lb_Export(1)", "Caption:739",
                Rect(240, y, 1800, 300));
    for (int i = 0; i < 2; ++i) {
        auto* option = new QRadioButton(i == 0 ? QStringLiteral("MDB") : QStringLiteral("CSV"), parent);
        option->setObjectName(QStringLiteral("%1(%2)").arg(name).arg(i));
        option->setGeometry(Rect(2100 + i * 1200, y, 1100, 300));
        buttons[static_cast<size_t>(i)] = option;
    }
    buttons[0]->setChecked(true);
}

ExportWriter::Format ChosenFormat(const std::array<QRadioButton*, 2>& buttons) {
    return buttons[1]->isChecked() ? ExportWriter::Format::Csv : ExportWriter::Format::Mdb;
}

modTimeZone::DateTime ExportPickedTime(const QDateEdit* date, const QTimeEdit* time) {
    const QDate d = date->date();
    const QTime t = time->time();
    return modTimeZone::MakeDateTime(d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second());
}

}  // namespace

Form_LogExportPage::Form_LogExportPage(Form_Initial& window) : window_(window) {
    setObjectName(QStringLiteral("Frame_Setting(9)"));
    resize(Rect(0, 0, 9975, 9600).size());
    auto* title = ExportLabel(this, QStringLiteral("Label1(8)"), "Caption:740", Rect(120, 60, 6000, 360));
    (void)title;
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("SSTab_Export"));
    tabs_->setGeometry(Rect(120, 480, 9700, 9000));
    auto* events = new QWidget;
    auto* log = new QWidget;
    tabs_->addTab(events, QString());
    tabs_->addTab(log, QString());
    BuildEventTab(events);
    BuildLogTab(log);

    job_.setObjectName(QStringLiteral("tmrLogExport"));
    job_.setInterval(0);
    connect(&job_, &QTimer::timeout, this, [this] {
        if (tick_ && !tick_()) {
            job_.stop();
            tick_ = nullptr;
        }
    });
    logic_ = std::make_unique<LogExport::LogExportLogic>(static_cast<LogExport::LogExportView&>(*this));
    ApplyLanguage();
}

Form_LogExportPage::~Form_LogExportPage() {
    job_.stop();
}

void Form_LogExportPage::BuildEventTab(QWidget* tab) {
    auto* frame = new QGroupBox(tab);
    frame->setObjectName(QStringLiteral("Frame_condition"));
    frame->setGeometry(Rect(120, 120, 9400, 6600));
    ExportTag(frame, "Caption:733");
    auto* recorders = new QGroupBox(frame);
    recorders->setObjectName(QStringLiteral("Frame_Export"));
    recorders->setGeometry(Rect(120, 300, 9160, 1900));
    ExportTag(recorders, "Caption:732");
    selectAll_ = new QCheckBox(recorders);
    selectAll_->setObjectName(QStringLiteral("Chk_SelectAll"));
    selectAll_->setGeometry(Rect(120, 300, 2400, 300));
    ExportTag(selectAll_, "Caption:406");
    zelmGrid_ = new QTableWidget(recorders);
    zelmGrid_->setObjectName(QStringLiteral("Grid_Zelmlist"));
    zelmGrid_->setGeometry(Rect(120, 700, 8900, 1050));
    zelmGrid_->setColumnCount(LogExport::kColumns);
    zelmGrid_->horizontalHeader()->hide();
    zelmGrid_->verticalHeader()->hide();
    zelmGrid_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    zelmGrid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    zelmGrid_->setSelectionMode(QAbstractItemView::NoSelection);

    const char* labels[2] = {"Caption:734", "Caption:737"};
    for (int i = 0; i < 2; ++i) {
        auto* box = new QCheckBox(frame);
        box->setObjectName(QStringLiteral("Chk_Condition(%1)").arg(i));
        box->setGeometry(Rect(240, 2400 + i * 1900, 2400, 300));
        ExportTag(box, labels[i]);
        condition_[static_cast<size_t>(i)] = box;
    }
    BuildPickers(frame, 0, QStringLiteral("DTPicker1"), 2, 2800, 450);
    eventType_ = new QComboBox(frame);
    eventType_->setObjectName(QStringLiteral("cmb_EventType"));
    eventType_->setGeometry(Rect(600, 4700, 3600, 330));
    ExportFormatButtons(frame, QStringLiteral("Opt_Export"), format_, 5700);

    export_ = ExportPictureButton(tab, QStringLiteral("Cmd_Export"), QStyle::SP_DialogSaveButton,
                                  "ToolTip:740", Rect(8900, 6900, 600, 600));
    progress_[0] = new QProgressBar(tab);
    progress_[0]->setObjectName(QStringLiteral("ProgressBar_Export(0)"));
    progress_[0]->setGeometry(Rect(120, 7000, 8600, 300));
    progress_[0]->setRange(0, 100);
    progress_[0]->setValue(0);

    connect(selectAll_, &QCheckBox::clicked, this, [this](bool ticked) {
        if (!showing_) logic_->Chk_SelectAll_Click(ticked);
    });
    connect(zelmGrid_, &QTableWidget::cellClicked, this,
            [this](int row, int column) { logic_->Grid_Zelmlist_Click(row * LogExport::kColumns + column); });
    connect(export_, &QPushButton::clicked, this, [this] {
        LogExport::EventConditions conditions;
        conditions.time = Range(0, condition_[0]->isChecked());
        conditions.kindTicked = condition_[1]->isChecked();
        conditions.kind = eventType_->currentIndex();
        conditions.format = ChosenFormat(format_);
        logic_->Cmd_Export_Click(conditions);
    });
}

void Form_LogExportPage::BuildPickers(QWidget* frame, int tab, const QString& name, int firstLabel, int top,
                                      int step) {
    for (int i = 0; i < 2; ++i) {
        const int y = top + i * step;
        ExportLabel(frame, QStringLiteral("Lb_Export(%1)").arg(firstLabel + i),
                    i == 0 ? "Caption:735" : "Caption:736", Rect(600, y, 1800, 300));
        auto* date = new QDateEdit(frame);
        date->setObjectName(QStringLiteral("%1(%2)").arg(name).arg(i * 2));
        date->setDisplayFormat(QStringLiteral("yyyy/M/d"));
        date->setGeometry(Rect(2500, y, 1800, 330));
        auto* time = new QTimeEdit(frame);
        time->setObjectName(QStringLiteral("%1(%2)").arg(name).arg(i * 2 + 1));
        time->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        time->setGeometry(Rect(4400, y, 1500, 330));
        dates_[static_cast<size_t>(tab * 2 + i)] = date;
        times_[static_cast<size_t>(tab * 2 + i)] = time;
    }
}

void Form_LogExportPage::BuildLogTab(QWidget* tab) {
    auto* frame = new QGroupBox(tab);
    frame->setObjectName(QStringLiteral("Frame_Condition2"));
    frame->setGeometry(Rect(120, 120, 9400, 2900));
    ExportTag(frame, "Caption:733");
    const char* labels[2] = {"Caption:734", "Caption:738"};
    for (int i = 0; i < 2; ++i) {
        auto* box = new QCheckBox(frame);
        box->setObjectName(QStringLiteral("Chk_LogCondition(%1)").arg(i));
        box->setGeometry(Rect(240, 300 + i * 1300, 2400, 300));
        ExportTag(box, labels[i]);
        logCondition_[static_cast<size_t>(i)] = box;
        connect(box, &QCheckBox::clicked, this, [this] { preview_->setEnabled(true); });
    }
    BuildPickers(frame, 1, QStringLiteral("DTPicker_Log"), 4, 650, 420);
    userSelect_ = new QComboBox(frame);
    userSelect_->setObjectName(QStringLiteral("Cmb_UserSelect"));
    userSelect_->setGeometry(Rect(2500, 1600, 3400, 330));
    ExportFormatButtons(frame, QStringLiteral("Opt_ExportLog"), logFormat_, 2300);

    auto* preview = new QGroupBox(tab);
    preview->setObjectName(QStringLiteral("Frame_Log"));
    preview->setGeometry(Rect(120, 3100, 9400, 3800));
    ExportTag(preview, "Caption:731");
    logGrid_ = new QTableWidget(preview);
    logGrid_->setObjectName(QStringLiteral("Grid_SystemLog"));
    logGrid_->setGeometry(Rect(120, 300, 9160, 3380));
    logGrid_->setColumnCount(3);
    logGrid_->verticalHeader()->hide();
    logGrid_->horizontalHeader()->setStretchLastSection(true);
    logGrid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    logGrid_->setColumnWidth(0, Module_PublicFunction::TwipsToPixels(9160 * 3 / 10));
    logGrid_->setColumnWidth(1, Module_PublicFunction::TwipsToPixels(9160 * 3 / 10));

    preview_ = ExportPictureButton(tab, QStringLiteral("Cmd_Preview"), QStyle::SP_BrowserReload,
                                   "ToolTip:774", Rect(8200, 7000, 600, 600));
    exportLog_ = ExportPictureButton(tab, QStringLiteral("Cmd_ExportLog(0)"), QStyle::SP_DialogSaveButton,
                                     "ToolTip:740", Rect(8900, 7000, 600, 600));
    progress_[1] = new QProgressBar(tab);
    progress_[1]->setObjectName(QStringLiteral("ProgressBar_Export(1)"));
    progress_[1]->setGeometry(Rect(120, 7100, 7900, 300));
    progress_[1]->setRange(0, 100);
    progress_[1]->setValue(0);

    const auto conditions = [this] {
        LogExport::LogConditions c;
        c.time = Range(1, logCondition_[0]->isChecked());
        c.userTicked = logCondition_[1]->isChecked();
        c.user = userSelect_->currentText().toStdString();
        c.format = ChosenFormat(logFormat_);
        return c;
    };
    connect(preview_, &QPushButton::clicked, this, [this, conditions] {
        preview_->setEnabled(false);
        logic_->Cmd_Preview_Click(conditions());
        preview_->setEnabled(true);
    });
    connect(exportLog_, &QPushButton::clicked, this,
            [this, conditions] { logic_->Cmd_ExportLog_Click(conditions()); });
    connect(userSelect_, qOverload<int>(&QComboBox::activated), this, [this] {
        if (logCondition_[1]->isChecked()) preview_->setEnabled(true);
    });
    for (int i = 2; i < 4; ++i) {
        const auto enable = [this] {
            if (logCondition_[0]->isChecked()) preview_->setEnabled(true);
        };
        connect(dates_[static_cast<size_t>(i)], &QDateEdit::dateChanged, this, enable);
        connect(times_[static_cast<size_t>(i)], &QTimeEdit::timeChanged, this, enable);
    }
}

Form_LogExportPage* Form_LogExportPage::Install(Form_Initial& window) {
    auto* page = new Form_LogExportPage(window);
    window.SetPage(LogExport::kPage, page);
    window.SetOpener(LogExport::kPage, [page] { page->logic_->OpenExportFrame(); });
    window.AddLanguageHook([page] { page->ApplyLanguage(); });
    return page;
}

Form_LogExportPage* Form_LogExportPage::Of(Form_Initial& window) {
    return qobject_cast<Form_LogExportPage*>(window.Frame_Setting(LogExport::kPage));
}

void Form_LogExportPage::ApplyLanguage() {
    tabs_->setTabText(0, ExportText(729));
    tabs_->setTabText(1, ExportText(730));
    const int kind = std::max(0, eventType_->currentIndex());
    eventType_->clear();
    for (const LogExport::EventKind& k : LogExport::kEventKinds) eventType_->addItem(ExportText(k.text));
    eventType_->setCurrentIndex(kind);
    logGrid_->setHorizontalHeaderLabels({ExportText(176), ExportText(465), ExportText(129)});
}

void Form_LogExportPage::ShowRecorders(const LogExport::RecorderSelection& selection) {
    showing_ = true;
    zelmGrid_->setUpdatesEnabled(false);
    zelmGrid_->clearContents();
    zelmGrid_->setRowCount(selection.Rows());
    for (int row = 0; row < selection.Rows(); ++row) {
        zelmGrid_->setRowHeight(row, Module_PublicFunction::TwipsToPixels(250));
        for (int column = 0; column < LogExport::kColumns; ++column) {
            const int slot = row * LogExport::kColumns + column;
            auto* cell = new QTableWidgetItem;
            cell->setFlags(Qt::ItemIsEnabled);
            cell->setTextAlignment(Qt::AlignCenter);
            if (selection.InUse(slot)) {
                cell->setText(QString::number(slot + 1));
                cell->setBackground(QColor(0xFF, 0xFF, 0xFF));
                cell->setCheckState(selection.Marked(slot) ? Qt::Checked : Qt::Unchecked);
            } else {
                cell->setBackground(QColor(0xDD, 0xDD, 0xDD));
            }
            zelmGrid_->setItem(row, column, cell);
        }
    }
    zelmGrid_->setUpdatesEnabled(true);
    selectAll_->setChecked(selection.SelectAll());
    export_->setEnabled(selection.ExportEnabled());
    showing_ = false;
}

void Form_LogExportPage::ShowUsers(const std::vector<std::string>& users) {
    userSelect_->clear();
    for (const std::string& user : users) userSelect_->addItem(QString::fromStdString(user));
    if (!users.empty()) userSelect_->setCurrentIndex(0);
}

void Form_LogExportPage::ShowPreview(const std::vector<SystemLogItem>* rows) {
    logGrid_->clearContents();
    if (rows == nullptr) {
        logGrid_->setRowCount(0);
        logGrid_->horizontalHeader()->hide();
        return;
    }
    logGrid_->horizontalHeader()->show();
    logGrid_->setHorizontalHeaderLabels({ExportText(176), ExportText(465), ExportText(129)});
    logGrid_->setUpdatesEnabled(false);
    logGrid_->setRowCount(static_cast<int>(rows->size()));
    for (int i = 0; i < static_cast<int>(rows->size()); ++i) {
        const SystemLogItem& row = (*rows)[static_cast<size_t>(i)];
        const QString cells[3] = {QString::fromStdString(ExportWriter::RowTimeText(row.TimeStamp)),
                                  QString::fromStdString(row.User), QString::fromStdString(row.Description)};
        for (int column = 0; column < 3; ++column) {
            auto* cell = new QTableWidgetItem(cells[column]);
            cell->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            logGrid_->setItem(i, column, cell);
        }
    }
    logGrid_->setUpdatesEnabled(true);
}

void Form_LogExportPage::SetPickers(int index, int i, modTimeZone::DateTime local) {
    const modTimeZone::DateFields f = modTimeZone::SplitDateTime(local);
    dates_[static_cast<size_t>(index * 2 + i)]->setDate(QDate(f.Year, f.Month, f.Day));
    times_[static_cast<size_t>(index * 2 + i)]->setTime(QTime(f.Hour, f.Minute, f.Second));
}

void Form_LogExportPage::SetLogRange(modTimeZone::DateTime start, modTimeZone::DateTime end) {
    SetPickers(1, 0, start);
    SetPickers(1, 1, end);
}

void Form_LogExportPage::ResetConditions(modTimeZone::DateTime yesterday, modTimeZone::DateTime now) {
    for (int tab = 0; tab < 2; ++tab) {
        SetPickers(tab, 0, yesterday);
        SetPickers(tab, 1, now);
    }
    for (QCheckBox* box : {condition_[0], condition_[1], logCondition_[0], logCondition_[1]})
        box->setChecked(false);
    eventType_->setCurrentIndex(0);
    format_[0]->setChecked(true);
    logFormat_[0]->setChecked(true);
    preview_->setEnabled(true);
    tabs_->setCurrentIndex(0);
    for (QProgressBar* bar : progress_) bar->setValue(0);
}

LogExport::TimeCondition Form_LogExportPage::Range(int tab, bool ticked) const {
    LogExport::TimeCondition time;
    time.ticked = ticked;
    time.start = ExportPickedTime(dates_[static_cast<size_t>(tab * 2)], times_[static_cast<size_t>(tab * 2)]);
    time.end =
        ExportPickedTime(dates_[static_cast<size_t>(tab * 2 + 1)], times_[static_cast<size_t>(tab * 2 + 1)]);
    return time;
}

void Form_LogExportPage::ChooseFolder(std::function<void(const std::string& folder)> chosen) {
    Module_PublicFunction::OpenDirectoryTV("Test", &window_, std::move(chosen));
}

void Form_LogExportPage::Inform(const std::string& text) {
    FlowPrompts::Ask(&window_, text, g_MsgBoxInfoStyle, [](Module_PublicFunction::MsgBoxResult) {});
}

void Form_LogExportPage::SetBusy(bool busy) {
    tabs_->setEnabled(!busy);
}

void Form_LogExportPage::SetProgress(int tab, int percent) {
    progress_[static_cast<size_t>(tab)]->setValue(percent);
}

void Form_LogExportPage::RunJob(std::function<bool()> tick) {
    tick_ = std::move(tick);
    job_.start();
}

void Form_LogExportPage::ShowPage() {
    window_.LoadFrame(LogExport::kPage);
}
