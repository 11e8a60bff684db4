// Page 17's frame, the event snapshot storages: the title, the storage grid
// and the five picture buttons (Add, Remove, Modify, OK, Cancel from left
// to right). Its rules are SnapshotStorageLogic's; the frame draws what the
// logic builds, forwards the clicks and opens the storage chooser. Install
// puts it into slot 17 of the setup window with its opener and language
// hook; it edits g_SnapshotStorage and the window's storage mark.
#pragma once

#include "setup/event/SnapshotStorageLogic.h"
#include "setup/shell/FolderList.h"

#include <QFrame>

#include <array>
#include <memory>

class Form_Initial;
class QLabel;
class QPushButton;
class QTableWidget;

class Form_SnapshotStoragePage : public QFrame, private SnapshotStorageView {
    Q_OBJECT
public:
    // Where the drives and folders come from; unset: the workstation's
    // (g_OSInfo's volume source at each use, the real folders).
    struct Sources {
        ThreadedSpaceAsker::VolumesOf volumes;
        std::shared_ptr<IFolderSource> folders;
    };

    Form_SnapshotStoragePage(Form_Initial& window, Sources sources = {});
    ~Form_SnapshotStoragePage() override;

    static Form_SnapshotStoragePage* Install(Form_Initial& window, Sources sources = {});
    // The page installed in window; null when there is none.
    static Form_SnapshotStoragePage* Of(Form_Initial& window);

    SnapshotStorageLogic& logic() { return *logic_; }
    QTableWidget* gridEventSnapshotStoragePath() const { return grid_; }
    // 0 Cancel, 1 OK, 2 Modify, 3 Remove, 4 Add.
    QPushButton* cmdEventSnapshot(int index) const { return buttons_[static_cast<size_t>(index)]; }

private:
    // SnapshotStorageView
    GridSpec NewGrid() override;
    void ShowGrid(const GridSpec& grid) override;
    void SetButtons(const std::array<bool, 5>& enabled) override;
    void ShowPage() override;
    void OpenChooser(const SnapshotStorageItem& record,
                     std::function<void(const SnapshotStorageItem& record)> closed) override;
    void Inform(const std::string& text) override;

    std::shared_ptr<IVolumeSource> Volumes() const;

    Form_Initial& window_;
    Sources sources_;
    QLabel* title_ = nullptr;
    QTableWidget* grid_ = nullptr;
    std::array<QPushButton*, 5> buttons_{};
    std::unique_ptr<SnapshotStorageLogic> logic_;
};
