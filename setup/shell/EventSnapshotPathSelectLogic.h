// The snapshot storage chooser's rules, apart from its window: it offers
// the fixed drives (mount points of local disks, one for each disk however
// often it is mounted) that hold no configured storage yet, lists the folders of the chosen one (never
// crossing into another mounted file system) and, once a folder was clicked, lets the operator confirm it.
// Confirming writes the folder and its drive into the record; cancelling leaves the record exactly as it came
// in.
#pragma once

#include "common/runtime/SnapshotStorage.h"
#include "common/runtime/clsOSInfo.h"
#include "setup/shell/FolderList.h"

#include <memory>
#include <string>
#include <vector>

class EventSnapshotPathSelectLogic {
public:
    static constexpr const char* kNoDrivesFound = "No Drives were found!";
    static constexpr const char* kNoDriveToSelect = "No drive to select, click cancel button to exit!";

    enum class Loaded {
        Drives,        // at least one drive offered
        AllInUse,      // drives exist, but none can take a storage
        NoDrivesFound  // the system listed no drive at all (the window says so)
    };

    EventSnapshotPathSelectLogic(std::shared_ptr<IVolumeSource> volumes,
                                 std::shared_ptr<IFolderSource> folders);

    // The window's load: offers the fixed drives on which none of storages
    // lies, in the system's order, and opens the first of them.
    Loaded Load(const std::vector<SnapshotStorageItem>& storages);

    // The record handed in and read back.
    void SetRecord(const SnapshotStorageItem& record) { record_ = record; }
    const SnapshotStorageItem& Record() const { return record_; }

    const std::vector<std::string>& Drives() const { return drives_; }
    int DriveIndex() const { return driveIndex_; }
    const FolderList& Folders() const { return folders_; }
    bool FolderListEnabled() const { return !drives_.empty(); }
    bool ConfirmEnabled() const { return confirmEnabled_; }
    // What the text box shows: the open or clicked folder, or the hint.
    const std::string& Text() const { return text_; }

    void ChooseDrive(int index);
    void ClickFolder(int index);
    void OpenFolder(int index);
    // Writes the chosen folder into StoragePath and its drive into sDrive;
    // false, writing nothing, before a folder was clicked.
    bool Confirm();

    // Every drive the system lists: each mount point followed by a NUL, and
    // one more NUL at the end; empty when there is none.
    std::string ListDriveRoots();
    // True when a configured storage lies on drive (its sDrive is that mount
    // point); false for an empty drive.
    static bool bExistDrive(const std::string& drive, const std::vector<SnapshotStorageItem>& storages);

private:
    std::shared_ptr<IVolumeSource> volumes_;
    FolderList folders_;
    SnapshotStorageItem record_;
    std::vector<std::string> drives_;
    int driveIndex_ = -1;
    bool confirmEnabled_ = false;
    std::string text_;
};
