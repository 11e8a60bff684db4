#include "setup/shell/EventSnapshotPathSelectLogic.h"

#include <filesystem>
#include <set>

namespace {

std::vector<std::string> SplitDriveRoots(const std::string& roots) {
    std::vector<std::string> drives;
    for (size_t at = 0; at < roots.size() && roots[at] != '\0';) {
        const size_t end = roots.find('\0', at);
        drives.push_back(roots.substr(at, end - at));
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return drives;
}

}  // namespace

EventSnapshotPathSelectLogic::EventSnapshotPathSelectLogic(std::shared_ptr<IVolumeSource> volumes,
                                                           std::shared_ptr<IFolderSource> folders)
    : volumes_(volumes ? std::move(volumes) : SystemVolumeSource()),
      folders_(folders ? std::move(folders) : SystemFolderSource(),
               "form_EventSnapshotPathSelect - Dir1_Change") {}

std::string EventSnapshotPathSelectLogic::ListDriveRoots() {
    OSInfoSources sources;
    sources.volumes = volumes_;
    return clsOSInfo(sources).GetDriveStrings();
}

bool EventSnapshotPathSelectLogic::bExistDrive(const std::string& drive,
                                               const std::vector<SnapshotStorageItem>& storages) {
    if (drive.empty()) return false;
    // Drives are mount points: every one starts with "/", so the whole
    // point is compared.
    for (const SnapshotStorageItem& storage : storages) {
        if (storage.sDrive == drive) return true;
    }
    return false;
}

EventSnapshotPathSelectLogic::Loaded EventSnapshotPathSelectLogic::Load(
    const std::vector<SnapshotStorageItem>& storages) {
    drives_.clear();
    driveIndex_ = -1;
    const std::vector<std::string> roots = SplitDriveRoots(ListDriveRoots());
    OSInfoSources sources;
    sources.volumes = volumes_;
    clsOSInfo os(sources);
    // A disk mounted at several places (bind mounts) is one drive, as the
    // total disk space counts it: offered once, at its first place, and not
    // at all while a storage lies on any of them.
    const std::vector<MountEntry> mounts = volumes_->Mounts();
    // Only a drive that is itself a mount point names a device: a storage
    // whose drive is not mounted here lies on no disk of this workstation.
    const auto place = [](const std::string& path) {
        std::string p = std::filesystem::path(path).lexically_normal().string();
        while (p.size() > 1 && p.back() == '/') p.pop_back();
        return p;
    };
    const auto deviceOf = [&mounts, &place](const std::string& drive) {
        const MountEntry* m = FindMountOf(drive, mounts);
        return m != nullptr && place(m->mountPoint) == place(drive) ? m->device : std::string();
    };
    std::set<std::string> taken;
    for (const SnapshotStorageItem& storage : storages)
        if (!storage.sDrive.empty()) taken.insert(deviceOf(storage.sDrive));
    taken.erase(std::string());
    for (const std::string& drive : roots) {
        if (bExistDrive(drive, storages) || os.GetDriveType(drive) != DriveType::Fixed) continue;
        const std::string device = deviceOf(drive);
        if (!device.empty() && !taken.insert(device).second) continue;
        drives_.push_back(drive);
    }
    // The folder list stays on its drive's own file system: a folder on
    // which another one is mounted is another drive.
    std::set<std::string> mountPoints;
    for (const std::string& drive : roots) {
        mountPoints.insert(std::filesystem::path(drive).lexically_normal().string());
    }
    folders_.SetHidden(std::move(mountPoints));
    if (drives_.empty()) {
        folders_.Clear();
        text_ = kNoDriveToSelect;
    } else {
        ChooseDrive(0);
    }
    if (roots.empty()) return Loaded::NoDrivesFound;
    return drives_.empty() ? Loaded::AllInUse : Loaded::Drives;
}

void EventSnapshotPathSelectLogic::ChooseDrive(int index) {
    if (index < 0 || static_cast<size_t>(index) >= drives_.size()) return;
    driveIndex_ = index;
    const std::string& drive = drives_[static_cast<size_t>(index)];
    if (!folders_.SetPath(drive, drive)) folders_.Clear();
    text_ = folders_.Path();
}

void EventSnapshotPathSelectLogic::ClickFolder(int index) {
    folders_.Click(index);
    if (folders_.Selected() < 0) return;
    text_ = folders_.SelectedPath();
    confirmEnabled_ = true;
}

void EventSnapshotPathSelectLogic::OpenFolder(int index) {
    if (folders_.Open(index)) text_ = folders_.Path();
}

bool EventSnapshotPathSelectLogic::Confirm() {
    if (!confirmEnabled_ || folders_.Path().empty() || driveIndex_ < 0) return false;
    record_.StoragePath = folders_.SelectedPath();
    // The folder list never leaves its drive, so the drive holds the folder.
    record_.sDrive = drives_[static_cast<size_t>(driveIndex_)];
    return true;
}
