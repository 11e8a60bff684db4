// The snapshot storage chooser: a fixed drive that holds no storage yet and
// a folder on it. The storage page sets the record, opens the window
// (open(), never exec()) and reads the record back in a slot of finished();
// the window deletes itself after that. Cancelled or closed, the record
// comes back as it went in (EventSnapshotPathSelectLogic.h).
#pragma once

#include "setup/shell/EventSnapshotPathSelectLogic.h"

#include <QDialog>

#include <array>
#include <functional>
#include <memory>

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;

class form_EventSnapshotPathSelect : public QDialog {
    Q_OBJECT
public:
    // The message shown when the system lists no drive; tests put their own
    // in place before the window shows.
    using Notice = std::function<void(const QString& text)>;

    // Loads the window: the drives offered are those of the system on which
    // none of g_SnapshotStorage lies.
    explicit form_EventSnapshotPathSelect(QWidget* owner = nullptr,
                                          std::shared_ptr<IVolumeSource> volumes = {},
                                          std::shared_ptr<IFolderSource> folders = {});

    void SetCopyEventSnapshotStorageStruc(const SnapshotStorageItem& record) { logic_.SetRecord(record); }
    SnapshotStorageItem CopyEventSnapshotStorageStruc() const { return logic_.Record(); }

    void ChangeLanguage();
    void SetNotice(Notice notice) { notice_ = std::move(notice); }

    const EventSnapshotPathSelectLogic& logic() const { return logic_; }
    QComboBox* cmbDrive() const { return cmbDrive_; }
    QListWidget* Dir1() const { return dir1_; }
    QLineEdit* txtath() const { return txtath_; }
    // 1 confirms, 0 cancels.
    QPushButton* cmdEventSnapshot(int index) const { return buttons_[static_cast<size_t>(index)]; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Sync();
    void FillFolders();

    EventSnapshotPathSelectLogic logic_;
    EventSnapshotPathSelectLogic::Loaded loaded_ = EventSnapshotPathSelectLogic::Loaded::Drives;
    QComboBox* cmbDrive_ = nullptr;
    QListWidget* dir1_ = nullptr;
    QLineEdit* txtath_ = nullptr;
    std::array<QPushButton*, 2> buttons_{};
    Notice notice_;
    bool noticeShown_ = false;
};
