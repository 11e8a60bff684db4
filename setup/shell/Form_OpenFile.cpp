#include "setup/shell/Form_OpenFile.h"

#include "common/runtime/Module_PublicFunction_Lang.h"
#include "common/ui/ChangeLanguage.h"
#include "setup/ui/FolderListView.h"
#include "setup/ui/SetupDialog.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>

namespace {

QString LangText(int32_t number) {
    return QString::fromStdString(Module_PublicFunction::GetLangText(number));
}

}  // namespace

Form_OpenFile::Form_OpenFile(QWidget* owner, std::shared_ptr<IVolumeSource> volumes,
                             std::shared_ptr<IFolderSource> folders)
    : QDialog(owner), logic_(std::move(volumes), std::move(folders)) {
    SetupDialog::Prepare(this, 6360, 3225);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xD5, 0xD5, 0xD5));
    setPalette(pal);

    drive1_ = new QComboBox(this);
    drive1_->setGeometry(SetupDialog::Rect(120, 120, 3015, 315));
    dir1_ = new QListWidget(this);
    dir1_->setGeometry(SetupDialog::Rect(120, 480, 3015, 1665));
    file1_ = new QListWidget(this);
    file1_->setGeometry(SetupDialog::Rect(3225, 120, 3015, 2040));
    label1_ = new QLabel(this);
    label1_->setGeometry(SetupDialog::Rect(120, 2280, 1455, 285));
    txtFilename_ = new QLineEdit(this);
    txtFilename_->setGeometry(SetupDialog::Rect(120, 2640, 3615, 345));
    txtFilename_->setEnabled(false);
    for (int i = 0; i < 2; ++i) {
        auto* button = new QPushButton(this);
        button->setGeometry(SetupDialog::Rect(5145, i == 0 ? 2280 : 2730, 1095, 375));
        button->setAutoDefault(false);
        cmd1_[static_cast<size_t>(i)] = button;
    }

    // The load: the language's character set and the texts.
    for (QWidget* w :
         {static_cast<QWidget*>(this), static_cast<QWidget*>(drive1_), static_cast<QWidget*>(dir1_),
          static_cast<QWidget*>(file1_), static_cast<QWidget*>(label1_), static_cast<QWidget*>(txtFilename_),
          static_cast<QWidget*>(cmd1_[0]), static_cast<QWidget*>(cmd1_[1])}) {
        w->setProperty(UiLanguage::kCharsetProperty, g_Charset);
    }
    label1_->setText(LangText(525));
    cmd1_[0]->setText(LangText(396));
    cmd1_[1]->setText(LangText(475));

    connect(drive1_, &QComboBox::activated, this, [this](int index) {
        logic_.ChooseDrive(index);
        FillDrives();
        FillFolders();
        FillFiles();
    });
    // A selection is a click (or the keyboard's); the current row alone
    // moves with the focus too.
    connect(dir1_, &QListWidget::itemSelectionChanged, this, [this] {
        if (!dir1_->selectedItems().isEmpty()) logic_.ClickFolder(dir1_->row(dir1_->selectedItems().front()));
    });
    connect(dir1_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        logic_.OpenFolder(dir1_->row(item));
        FillDrives();
        FillFolders();
        FillFiles();
    });
    connect(file1_, &QListWidget::itemSelectionChanged, this, [this] {
        if (file1_->selectedItems().isEmpty()) return;
        logic_.ClickFile(file1_->row(file1_->selectedItems().front()));
        txtFilename_->setText(QString::fromStdString(logic_.PathField()));
    });
    connect(cmd1_[0], &QPushButton::clicked, this, [this] {
        logic_.Submit();
        close();
    });
    connect(cmd1_[1], &QPushButton::clicked, this, [this] {
        logic_.Cancel();
        close();
    });
    FillDrives();
}

void Form_OpenFile::GetFileSelect(OpenFileLogic::Target target, const std::string& startFolder,
                                  const std::string& pattern) {
    logic_.GetFileSelect(std::move(target), startFolder, pattern);
    FillDrives();
    FillFolders();
    FillFiles();
}

OpenFileLogic::Target Form_OpenFile::TargetOf(QLineEdit* field) {
    return [field = QPointer<QLineEdit>(field)](const std::string& text) {
        if (field) field->setText(QString::fromStdString(text));
    };
}

void Form_OpenFile::done(int result) {
    if (!unloaded_) {
        unloaded_ = true;
        logic_.Unload();
    }
    QDialog::done(result);
}

void Form_OpenFile::FillDrives() {
    const QSignalBlocker block(drive1_);
    if (drive1_->count() != static_cast<int>(logic_.Drives().size())) {
        drive1_->clear();
        for (const std::string& drive : logic_.Drives()) drive1_->addItem(QString::fromStdString(drive));
    }
    drive1_->setCurrentIndex(logic_.DriveIndex());
}

void Form_OpenFile::FillFolders() {
    FolderListView::Fill(dir1_, logic_.Folders());
}

void Form_OpenFile::FillFiles() {
    const QSignalBlocker block(file1_);
    file1_->clear();
    for (const std::string& name : logic_.Files()) file1_->addItem(QString::fromStdString(name));
}
