#include "setup/event/Form_SnapshotStoragePage.h"

#include "common/runtime/Module_PublicFunction_Draw.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "common/runtime/Module_PublicFunction_Storage.h"
#include "common/ui/ChangeLanguage.h"
#include "common/ui/FlowPrompts.h"
#include "common/ui/QtTimerControl.h"
#include "setup/shell/Form_Initial.h"
#include "setup/shell/form_EventSnapshotPathSelect.h"
#include "setup/ui/GridSpecView.h"
#include "setup/ui/SetupDialog.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>

namespace {

using SetupDialog::Rect;

void Tag(QObject* control, const char* tag) {
    control->setProperty(UiLanguage::kTagProperty, QString::fromLatin1(tag));
}

std::unique_ptr<DriveSpaceAsker> ProgramAsker(ThreadedSpaceAsker::VolumesOf volumes) {
    // Answers come back through the application object, which outlives
    // every page; the asker drops those of a page that is gone.
    auto post = [](std::function<void()> step) {
        QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(step), Qt::QueuedConnection);
    };
    auto timers = [] {
        return std::unique_ptr<ITimerControl>(
            std::make_unique<QtTimerControl>(QStringLiteral("tmrDriveSpace")));
    };
    return std::make_unique<ThreadedSpaceAsker>(std::move(volumes), post, timers);
}

}  // namespace

Form_SnapshotStoragePage::Form_SnapshotStoragePage(Form_Initial& window, Sources sources)
    : window_(window), sources_(std::move(sources)) {
    setObjectName(QStringLiteral("Frame_Setting(17)"));
    resize(Rect(0, 0, 9975, 9600).size());
    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("Label1(9)"));
    title_->setGeometry(Rect(120, 60, 6000, 360));
    Tag(title_, "Caption:776");

    grid_ = new QTableWidget(this);
    grid_->setObjectName(QStringLiteral("gridEventSnapshotStoragePath"));
    grid_->setGeometry(Rect(120, 480, 9700, 8300));

    // From left to right Add, Remove, Modify, OK, Cancel; index 4 is Add.
    constexpr QStyle::StandardPixmap kPictures[5] = {QStyle::SP_DialogCancelButton, QStyle::SP_DialogOkButton,
                                                     QStyle::SP_FileDialogDetailedView, QStyle::SP_TrashIcon,
                                                     QStyle::SP_FileDialogNewFolder};
    constexpr const char* kToolTips[5] = {"ToolTip:475", "ToolTip:755", "ToolTip:387", "ToolTip:386",
                                          "ToolTip:385"};
    for (int i = 0; i < 5; ++i) {
        auto* button = new QPushButton(this);
        button->setObjectName(QStringLiteral("cmdEventSnapshot(%1)").arg(i));
        button->setGeometry(Rect(120 + (4 - i) * 660, 8900, 600, 600));
        button->setIcon(style()->standardIcon(kPictures[i]));
        button->setIconSize(
            QSize(Module_PublicFunction::TwipsToPixels(360), Module_PublicFunction::TwipsToPixels(360)));
        Tag(button, kToolTips[i]);
        connect(button, &QPushButton::clicked, this,
                [this, i] { logic_->cmdEventSnapshot_Click(static_cast<int16_t>(i)); });
        buttons_[static_cast<size_t>(i)] = button;
    }
    connect(grid_, &QTableWidget::cellClicked, this,
            [this](int row, int) { logic_->gridEventSnapshotStoragePath_Click(row); });

    ThreadedSpaceAsker::VolumesOf volumes = [this] { return Volumes(); };
    logic_ = std::make_unique<SnapshotStorageLogic>(
        static_cast<SnapshotStorageView&>(*this), g_SnapshotStorage, window_.Copies().bSnapshotStorageChanged,
        ProgramAsker(std::move(volumes)));
    SetButtons(logic_->Buttons());
}

Form_SnapshotStoragePage::~Form_SnapshotStoragePage() = default;

Form_SnapshotStoragePage* Form_SnapshotStoragePage::Install(Form_Initial& window, Sources sources) {
    auto* page = new Form_SnapshotStoragePage(window, std::move(sources));
    window.SetPage(SnapshotStorageLogic::kPage, page);
    window.SetOpener(SnapshotStorageLogic::kPage,
                     [page] { page->logic_->OpenEventSnapshotStorageConfigFrame(); });
    // The titles come from the language in force.
    window.AddLanguageHook([page] { page->logic_->PrintEventSnapshotStoragePathGrifTitle(); });
    return page;
}

Form_SnapshotStoragePage* Form_SnapshotStoragePage::Of(Form_Initial& window) {
    return qobject_cast<Form_SnapshotStoragePage*>(window.Frame_Setting(SnapshotStorageLogic::kPage));
}

std::shared_ptr<IVolumeSource> Form_SnapshotStoragePage::Volumes() const {
    if (sources_.volumes) return sources_.volumes();
    if (!g_OSInfo) g_OSInfo = std::make_unique<clsOSInfo>();
    return g_OSInfo->Volumes();
}

GridSpec Form_SnapshotStoragePage::NewGrid() {
    return GridSpecView::NewSpec(grid_);
}

void Form_SnapshotStoragePage::ShowGrid(const GridSpec& grid) {
    GridSpecView::DrawGrid(grid_, grid);
}

void Form_SnapshotStoragePage::SetButtons(const std::array<bool, 5>& enabled) {
    for (size_t i = 0; i < buttons_.size(); ++i) buttons_[i]->setEnabled(enabled[i]);
}

void Form_SnapshotStoragePage::ShowPage() {
    window_.LoadFrame(SnapshotStorageLogic::kPage);
}

void Form_SnapshotStoragePage::OpenChooser(const SnapshotStorageItem& record,
                                           std::function<void(const SnapshotStorageItem& record)> closed) {
    auto* chooser = new form_EventSnapshotPathSelect(&window_, Volumes(), sources_.folders);
    chooser->SetCopyEventSnapshotStorageStruc(record);
    connect(chooser, &QDialog::finished, this,
            [chooser, closed = std::move(closed)] { closed(chooser->CopyEventSnapshotStorageStruc()); });
    chooser->open();
}

void Form_SnapshotStoragePage::Inform(const std::string& text) {
    FlowPrompts::Ask(&window_, text, g_MsgBoxInfoStyle, [](Module_PublicFunction::MsgBoxResult) {});
}
