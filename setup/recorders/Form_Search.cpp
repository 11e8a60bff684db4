#include "setup/recorders/Form_Search.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>

#include "common/ui/ChangeLanguage.h"
#include "common/ui/RequestScope.h"
#include "setup/ui/GridSpecView.h"
#include "setup/ui/Module_Wheel_Mouse.h"
#include "setup/ui/SetupDialog.h"

namespace {

constexpr int kSearchWindowTwips = 7800;
constexpr int kSearchButtonTwips = 375;

void SearchTag(QObject* control, int32_t text) {
    control->setProperty(UiLanguage::kTagProperty, QStringLiteral("Caption:%1").arg(text));
}

}  // namespace

Form_Search::Form_Search(QWidget* owner, Hooks hooks, DeviceRequestRunner* runner)
    : QDialog(owner), hooks_(std::move(hooks)), scope_(std::make_unique<RequestScope>(this, runner)) {
    const SearchLogic::Layout l =
        SearchLogic::LayOut(kSearchWindowTwips, GridSpec::kRowTwips, kSearchButtonTwips);
    SetupDialog::Prepare(this, l.windowWidth, l.windowHeight);
    setObjectName(QStringLiteral("Form_Search"));
    SearchTag(this, 612);

    list_ = new QTableWidget(this);
    list_->setGeometry(SetupDialog::Rect(l.listLeft, l.listTop, l.listWidth, l.listHeight));
    research_ = new QPushButton(this);
    research_->setGeometry(SetupDialog::Rect(0, l.buttonTop, l.windowWidth, l.buttonHeight));
    research_->setAutoDefault(false);
    SearchTag(research_, 170);

    logic_ = std::make_unique<SearchLogic>(SearchLogic::Seams{
        scope_.get(),
        [this] { return hooks_.recorder ? hooks_.recorder() : SearchLogic::Recorder{}; },
        [this](const SearchLogic::Camera& camera) {
            if (hooks_.picked) hooks_.picked(camera);
        },
        [this] { Refresh(); },
    });
    logic_->CameraList() = GridSpecView::NewSpec(list_);

    connect(research_, &QPushButton::clicked, this, [this] { logic_->CmdResearch_Click(); });
    connect(list_, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int) { CameraList_DblClick(row); });
    ChangeLanguage();
}

Form_Search::~Form_Search() = default;

void Form_Search::Show() {
    open();
    if (loaded_) return;
    loaded_ = true;
    logic_->Form_Load();
}

void Form_Search::ChangeLanguage() {
    UiLanguage::ChangeLanguage(this);
}

void Form_Search::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    Module_Wheel_Mouse::HookMouseWheel(list_);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void Form_Search::hideEvent(QHideEvent* event) {
    Module_Wheel_Mouse::UnhookMouseWheel(list_);
    QDialog::hideEvent(event);
}

void Form_Search::Refresh() {
    if (shownRevision_ == logic_->Revision()) return;
    shownRevision_ = logic_->Revision();
    GridSpecView::DrawGrid(list_, logic_->CameraList());
}

void Form_Search::CameraList_DblClick(int row) {
    // The grid's first row is the list's row 1 (the header is the list's row 0).
    if (logic_->CameraList_DblClick(row + 1)) hide();
}
