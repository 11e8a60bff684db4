#include "setup/ui/SystemPage.h"

#include "common/runtime/clsOSInfo.h"
#include "common/ui/ChangeLanguage.h"
#include "common/ui/QtTimerControl.h"
#include "setup/shell/Form_Initial.h"
#include "setup/shell/WorkingCopies.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace {

constexpr int kSystemRowHeight = 24;
constexpr int kSystemCaptionWidth = 190;
constexpr int kSystemValueLeft = 210;
constexpr int kSystemValueWidth = 420;

template <class W>
W* SystemControl(W* w, const QString& name, const char* tag, const QRect& place) {
    w->setObjectName(name);
    if (tag != nullptr) w->setProperty(UiLanguage::kTagProperty, QString::fromLatin1(tag));
    w->setGeometry(place);
    return w;
}

QRect SystemRow(int row, int left, int width) {
    return {left, 24 + row * (kSystemRowHeight + 6), width, kSystemRowHeight};
}

// A row caption of a frame, tagged with its text.
void SystemCaption(QWidget* frame, int number, int row, int text) {
    SystemControl(new QLabel(frame), QStringLiteral("Label1_fm0(%1)").arg(number),
                  QStringLiteral("Caption:%1").arg(text).toLatin1().constData(),
                  SystemRow(row, 12, kSystemCaptionWidth));
}

// A start-up option has its row's whole width, so that every language's
// text fits it: a click anywhere on the row chooses it, not only one on
// its mark or its text.
class RowOption final : public QRadioButton {
public:
    using QRadioButton::QRadioButton;

protected:
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

// The information rows: their Label2_fm0 index, caption text and row.
struct SystemInfoRow {
    SystemPageView::Row row;
    int label;
    int caption;
};
constexpr SystemInfoRow kSystemInfoRows[] = {
    {SystemPageView::Row::OS, 2, 343},      {SystemPageView::Row::ComputerName, 5, 346},
    {SystemPageView::Row::Disk, 6, 347},    {SystemPageView::Row::Time, 8, 349},
    {SystemPageView::Row::Screens, 9, 350}, {SystemPageView::Row::CPU, 10, 351},
};

}  // namespace

SystemPage& SystemPage::Install(Form_Initial& window) {
    return Install(window, SystemInfoSource::Of(window.OSInfo()), QtTimerFactory());
}

SystemPage& SystemPage::Install(Form_Initial& window, SystemInfoSource info, TimerFactory timers) {
    auto* page = new SystemPage(window, std::move(info), std::move(timers));
    window.SetPage(kPage, page);
    window.SetOpener(kPage, [page] { page->Open(); });
    window.AddClickStop([page] { page->logic_.StopTimer(); });
    window.SetSystemPage({[page] { page->logic_.WMIGet(); },
                          // The list takes the window's pictures at every fill.
                          [] {}, [page] { page->logic_.SystemControl_Frame_Set(); },
                          [page] { page->logic_.PrintSystemInfo(); }});
    return *page;
}

SystemPage::SystemPage(Form_Initial& window, SystemInfoSource info, TimerFactory timers)
    : window_(window),
      logic_(*this, SystemPageLogic::Seams{std::move(info), std::move(timers),
                                           [&window] { return window.iCurrentPage(); },
                                           [&window] { return window.Copies().bInitFormLoad; }}) {
    auto* title =
        SystemControl(new QLabel(this), QStringLiteral("lbTitle(0)"), "Caption:301", {12, 8, 600, 26});
    QFont big = title->font();
    big.setBold(true);
    title->setFont(big);

    // The start-up options one under another: side by side, the languages'
    // longer texts had no room.
    auto* setting =
        SystemControl(new QGroupBox(this), QStringLiteral("Frame_fm0(1)"), "Caption:330", {12, 44, 640, 240});
    SystemCaption(setting, 0, 0, 331);
    name_ = SystemControl(new QLineEdit(setting), QStringLiteral("Text1_fm0(0)"), nullptr,
                          SystemRow(0, kSystemValueLeft, 300));
    name_->setMaxLength(SystemPageLogic::kNameLength);
    SystemCaption(setting, 1, 1, 332);
    version_ = SystemControl(new QLabel(setting), QStringLiteral("Label2_fm0(0)"), nullptr,
                             SystemRow(1, kSystemValueLeft, 300));
    SystemCaption(setting, 2, 2, 333);
    languages_ = SystemControl(new QComboBox(setting), QStringLiteral("ImageCombo1"), nullptr,
                               SystemRow(2, kSystemValueLeft, 190));
    languages_->setIconSize(QSize(150, 20));
    SystemCaption(setting, 3, 3, 334);
    auto* group = new QButtonGroup(this);
    constexpr int kOptionTexts[] = {32, 352, 353};
    for (int i = 0; i < 3; ++i) {
        auto* option = SystemControl(new RowOption(setting), QStringLiteral("optStartUp(%1)").arg(i),
                                     QStringLiteral("Caption:%1").arg(kOptionTexts[i]).toLatin1().constData(),
                                     SystemRow(3 + i, kSystemValueLeft, kSystemValueWidth));
        group->addButton(option, i);
        options_[static_cast<size_t>(i)] = option;
    }
    SystemCaption(setting, 4, 6, 336);
    snaps_ = SystemControl(new QComboBox(setting), QStringLiteral("Cmb_Snap"), nullptr,
                           SystemRow(6, kSystemValueLeft, 80));

    auto* infoFrame = SystemControl(new QGroupBox(this), QStringLiteral("Frame_fm0(2)"), "Caption:341",
                                    {12, 298, 640, 210});
    for (size_t i = 0; i < std::size(kSystemInfoRows); ++i) {
        const SystemInfoRow& r = kSystemInfoRows[i];
        const int row = static_cast<int>(i);
        SystemCaption(infoFrame, 10 + row, row, r.caption);
        rows_[static_cast<size_t>(r.row)] =
            SystemControl(new QLabel(infoFrame), QStringLiteral("Label2_fm0(%1)").arg(r.label), nullptr,
                          SystemRow(row, kSystemValueLeft, kSystemValueWidth));
    }

    // Only the operator's own choices reach the handlers: filling the page
    // selects without a click.
    connect(languages_, &QComboBox::activated, this, [this](int entry) { logic_.ImageCombo1_Click(entry); });
    connect(group, &QButtonGroup::idClicked, this, [this](int option) { logic_.optStartUp_Click(option); });
    connect(snaps_, &QComboBox::activated, this, [this](int item) { logic_.Cmb_Snap_Click(item); });
    // Every change of the text, the page's own fill too: the logic passes
    // over those.
    connect(name_, &QLineEdit::textChanged, this,
            [this](const QString& text) { logic_.Text1_fm0_Change(0, text.toStdString()); });
}

QLabel* SystemPage::Label2_fm0(int n) const {
    if (n == 0) return version_;
    for (const SystemInfoRow& r : kSystemInfoRows)
        if (r.label == n) return rows_[static_cast<size_t>(r.row)];
    return nullptr;
}

void SystemPage::Open() {
    logic_.SystemControl_Frame_Set();
    logic_.PrintSystemInfo();
    window_.LoadFrame(kPage);
}

void SystemPage::ShowName(const std::string& name) {
    name_->setText(QString::fromStdString(name));
}

void SystemPage::ShowVersion(const std::string& version) {
    version_->setText(QString::fromStdString(version));
}

void SystemPage::ShowLanguages(int selected) {
    const QSignalBlocker quiet(languages_);
    languages_->clear();
    for (const QPixmap& picture : window_.ImageList_Lang()) languages_->addItem(QIcon(picture), QString());
    languages_->setCurrentIndex(selected < languages_->count() ? selected : -1);
}

void SystemPage::ShowStartUp(int option) {
    if (option >= 0 && option < static_cast<int>(options_.size()))
        options_[static_cast<size_t>(option)]->setChecked(true);
}

void SystemPage::ShowSnapCounts(int selected) {
    const QSignalBlocker quiet(snaps_);
    snaps_->clear();
    for (int i = 1; i <= SystemPageLogic::kSnapCounts; ++i) snaps_->addItem(QString::number(i));
    snaps_->setCurrentIndex(selected);
}

void SystemPage::FocusName() {
    name_->setFocus();
}

void SystemPage::ShowRow(Row row, const std::string& text) {
    rows_[static_cast<size_t>(row)]->setText(QString::fromStdString(text));
}

void SystemPage::Recaption() {
    window_.ChangeLanguage();
    window_.ShowPageTree();
}
