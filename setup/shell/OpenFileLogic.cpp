#include "setup/shell/OpenFileLogic.h"

#include "common/runtime/AppGlobals.h"
#include "common/runtime/Module_Log.h"

#include <filesystem>

namespace {

constexpr const char* kLogSource = "Form_OpenFile";

// The drive that holds an absolute path: its mount point, or the root when
// the table holds none.
std::string DriveOf(const std::string& path, IVolumeSource& volumes) {
    const std::vector<MountEntry> mounts = volumes.Mounts();
    const MountEntry* mount = FindMountOf(path, mounts);
    return mount != nullptr ? mount->mountPoint : std::string("/");
}

}  // namespace

OpenFileLogic::OpenFileLogic(std::shared_ptr<IVolumeSource> volumes, std::shared_ptr<IFolderSource> folders)
    : volumes_(volumes ? std::move(volumes) : SystemVolumeSource()),
      source_(folders ? std::move(folders) : SystemFolderSource()),
      folders_(source_, std::string(kLogSource) + " - Dir1_Change") {
    // Every mounted file system that holds files: pseudo file systems and
    // mounts over single files are no drives.
    OSInfoSources sources;
    sources.volumes = volumes_;
    clsOSInfo os(sources);
    const std::string strings = os.GetDriveStrings();
    for (size_t at = 0; at < strings.size() && strings[at] != '\0';) {
        const size_t end = strings.find('\0', at);
        const std::string drive = strings.substr(at, end - at);
        const DriveType type = os.GetDriveType(drive);
        if (type != DriveType::Unknown && type != DriveType::NoRootDir && source_->IsFolder(drive)) {
            drives_.push_back(drive);
        }
        if (end == std::string::npos) break;
        at = end + 1;
    }
}

void OpenFileLogic::GetFileSelect(Target target, const std::string& startFolder, const std::string& pattern) {
    target_ = std::move(target);
    pattern_ = pattern;
    if (!source_->IsFolder(startFolder) || !folders_.SetPath(DriveOf(startFolder, *volumes_), startFolder)) {
        Module_Log::LogError(std::string(kLogSource) + " - GetFileSelect", "no folder " + startFolder);
        folders_.SetPath(DriveOf(g_AppPath, *volumes_), g_AppPath);
    }
    ListFiles();
}

int OpenFileLogic::DriveIndex() const {
    for (size_t i = 0; i < drives_.size(); ++i) {
        if (drives_[i] == folders_.Drive()) return static_cast<int>(i);
    }
    return -1;
}

void OpenFileLogic::ChooseDrive(int index) {
    if (index < 0 || static_cast<size_t>(index) >= drives_.size()) return;
    const std::string& drive = drives_[static_cast<size_t>(index)];
    if (folders_.SetPath(drive, drive)) ListFiles();
}

void OpenFileLogic::OpenFolder(int index) {
    if (folders_.Open(index)) ListFiles();
}

void OpenFileLogic::ListFiles() {
    files_.clear();
    if (folders_.Path().empty()) return;
    std::vector<std::string> names;
    if (!source_->List(folders_.Path(), false, names)) {
        Module_Log::LogError(std::string(kLogSource) + " - File1",
                             "the folder " + folders_.Path() + " cannot be read");
        return;
    }
    for (std::string& name : names) {
        if (!name.empty() && name.front() != '.' && MatchesPatterns(name, pattern_))
            files_.push_back(std::move(name));
    }
    SortNames(files_);
}

void OpenFileLogic::ClickFile(int index) {
    if (index < 0 || static_cast<size_t>(index) >= files_.size()) return;
    // One separator between the folder and the name, also in a drive's top folder.
    pathField_ = (std::filesystem::path(folders_.Path()) / files_[static_cast<size_t>(index)]).string();
}

void OpenFileLogic::Submit() {
    if (target_) target_(pathField_);
}

void OpenFileLogic::Cancel() {
    if (target_) target_(std::string());
}

void OpenFileLogic::Unload() {
    // A file that was only clicked is not taken.
    if (pathField_.empty() && target_) target_(std::string());
}
