/*
 * Lets the user pick a drive and a folder on it, with logic_ holding the state and the widgets
 * showing it. A user action is first passed to logic_; FillFolders then rebuilds the list where
 * the open folder may have changed, and Sync copies the drive index, enabled states and path text
 * back to the widgets. The constructor builds and connects the widgets, then loads the drives
 * against g_SnapshotStorage. A load that finds no drive is reported later, when the window first
 * shows.
 */
#include "setup/shell/form_EventSnapshotPathSelect.h"

#include "common/runtime/Module_PublicFunction_Lang.h"
#include "common/ui/ChangeLanguage.h"
#include "common/ui/MessageBox.h"
#include "setup/ui/FolderListView.h"
#include "setup/ui/SetupDialog.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStyle>

namespace {

using Module_PublicFunction::TwipsToPixels;

void SetDesignFont(QWidget* w) {
    QFont font = w->font();
    font.setFamily(QStringLiteral("Verdana"));
    font.setPointSizeF(9.75);
    w->setFont(font);
}

}  // namespace

form_EventSnapshotPathSelect::form_EventSnapshotPathSelect(QWidget* owner,
                                                           std::shared_ptr<IVolumeSource> volumes,
                                                           std::shared_ptr<IFolderSource> folders)
    : QDialog(owner), logic_(std::move(volumes), std::move(folders)) {
    SetupDialog::Prepare(this, 6600, 4350);

    cmbDrive_ = new QComboBox(this);
    cmbDrive_->setGeometry(SetupDialog::Rect(120, 120, 3735, 330));
    cmbDrive_->setEditable(false);
    SetDesignFont(cmbDrive_);
    dir1_ = new QListWidget(this);
    dir1_->setGeometry(SetupDialog::Rect(120, 555, 6375, 2790));
    txtath_ = new QLineEdit(this);
    txtath_->setGeometry(SetupDialog::Rect(120, 3615, 4935, 375));
    txtath_->setEnabled(false);
    SetDesignFont(txtath_);
    // The order sets the button indexes: entry 0 cancels and entry 1 confirms, which the
    // connections below and Sync rely on.
    const struct {
        QStyle::StandardPixmap picture;
        int left;
        const char* tag;
    } design[2] = {
        {QStyle::SP_DialogCancelButton, 5895, "ToolTip:475"},
        {QStyle::SP_DialogOkButton, 5175, "ToolTip:755"},
    };
    for (int i = 0; i < 2; ++i) {
        // A standard picture, which Qt greys while the button is disabled.
        auto* button = new QPushButton(style()->standardIcon(design[i].picture), QString(), this);
        button->setGeometry(SetupDialog::Rect(design[i].left, 3495, 600, 600));
        button->setIconSize(QSize(TwipsToPixels(360), TwipsToPixels(360)));
        button->setProperty(UiLanguage::kTagProperty, QString::fromLatin1(design[i].tag));
        // Buttons in a dialog are auto-default unless told otherwise, and Enter could then press
        // one of them.
        button->setAutoDefault(false);
        buttons_[static_cast<size_t>(i)] = button;
    }

    // The box is opened without waiting, so it must outlive this call: WA_DeleteOnClose takes over
    // its deletion before release() gives up the pointer.
    notice_ = [this](const QString& text) {
        std::unique_ptr<QMessageBox> box = UiMessageBox::Build(
            this, text.toStdString(), Module_PublicFunction::GetLangText(570), g_MsgBoxInfoStyle);
        box->setIcon(QMessageBox::Critical);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box.release()->open();
    };

    // activated comes from the user's choice alone, so the setCurrentIndex in Sync does not lead
    // back here.
    connect(cmbDrive_, &QComboBox::activated, this, [this](int index) {
        logic_.ChooseDrive(index);
        FillFolders();
        Sync();
    });
    // A selection is a click (or the keyboard's); the current row alone
    // moves with the focus too.
    connect(dir1_, &QListWidget::itemSelectionChanged, this, [this] {
        // Clearing the selection emits the signal too, and front() needs at least one item.
        if (dir1_->selectedItems().isEmpty()) return;
        logic_.ClickFolder(dir1_->row(dir1_->selectedItems().front()));
        Sync();
    });
    connect(dir1_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        // The row is read first, because FillFolders deletes the item that was double-clicked.
        logic_.OpenFolder(dir1_->row(item));
        FillFolders();
        Sync();
    });
    connect(buttons_[1], &QPushButton::clicked, this, [this] {
        // When Confirm returns false the window stays open.
        if (logic_.Confirm()) accept();
    });
    connect(buttons_[0], &QPushButton::clicked, this, &QDialog::reject);

    // The load.
    loaded_ = logic_.Load(g_SnapshotStorage);
    {
        const QSignalBlocker block(cmbDrive_);
        for (const std::string& drive : logic_.Drives()) cmbDrive_->addItem(QString::fromStdString(drive));
        cmbDrive_->setCurrentIndex(logic_.DriveIndex());
    }
    FillFolders();
    Sync();
    ChangeLanguage();
}

void form_EventSnapshotPathSelect::ChangeLanguage() {
    UiLanguage::ChangeLanguage(this);
    // The design font is set again after the language pass, so both fields keep it whatever that
    // pass did to their fonts.
    SetDesignFont(cmbDrive_);
    SetDesignFont(txtath_);
    setWindowTitle(QString::fromStdString(Module_PublicFunction::GetLangText(99)));
}

void form_EventSnapshotPathSelect::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A window can be shown more than once; noticeShown_ keeps the message to the first time.
    // Reporting here and not in the constructor leaves the caller time to replace notice_, and an
    // empty one means no message.
    if (loaded_ == EventSnapshotPathSelectLogic::Loaded::NoDrivesFound && !noticeShown_) {
        noticeShown_ = true;
        if (notice_) notice_(QString::fromLatin1(EventSnapshotPathSelectLogic::kNoDrivesFound));
    }
}

void form_EventSnapshotPathSelect::Sync() {
    cmbDrive_->setCurrentIndex(logic_.DriveIndex());
    dir1_->setEnabled(logic_.FolderListEnabled());
    txtath_->setText(QString::fromStdString(logic_.Text()));
    buttons_[1]->setEnabled(logic_.ConfirmEnabled());
}

void form_EventSnapshotPathSelect::FillFolders() {
    FolderListView::Fill(dir1_, logic_.Folders());
}
