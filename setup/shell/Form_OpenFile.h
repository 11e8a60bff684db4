// The setup program's file chooser: a drive list, a folder list, the
// files of the open folder that match the caller's patterns and the path of
// the file clicked. The caller sets the title, calls GetFileSelect with its
// target and opens the window (open(), never exec()); the window deletes
// itself when it closes, after the target got its text (OpenFileLogic.h).
#pragma once

#include "setup/shell/OpenFileLogic.h"

#include <QDialog>

#include <array>
#include <memory>
#include <string>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

class Form_OpenFile : public QDialog {
    Q_OBJECT
public:
    explicit Form_OpenFile(QWidget* owner = nullptr, std::shared_ptr<IVolumeSource> volumes = {},
                           std::shared_ptr<IFolderSource> folders = {});

    void GetFileSelect(OpenFileLogic::Target target, const std::string& startFolder,
                       const std::string& pattern);
    // A target that writes into field, as long as the field exists.
    static OpenFileLogic::Target TargetOf(QLineEdit* field);

    const OpenFileLogic& logic() const { return logic_; }
    QComboBox* Drive1() const { return drive1_; }
    QListWidget* Dir1() const { return dir1_; }
    QListWidget* File1() const { return file1_; }
    QLabel* Label1() const { return label1_; }
    QLineEdit* Txt_Filename() const { return txtFilename_; }
    // 0 confirms, 1 cancels.
    QPushButton* Cmd_1(int index) const { return cmd1_[static_cast<size_t>(index)]; }

    // Every way of closing ends here: the target's rule runs once.
    void done(int result) override;

private:
    void FillDrives();
    void FillFolders();
    void FillFiles();

    OpenFileLogic logic_;
    QComboBox* drive1_ = nullptr;
    QListWidget* dir1_ = nullptr;
    QListWidget* file1_ = nullptr;
    QLabel* label1_ = nullptr;
    QLineEdit* txtFilename_ = nullptr;
    std::array<QPushButton*, 2> cmd1_{};
    bool unloaded_ = false;
};
