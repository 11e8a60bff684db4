// The file chooser's rules, apart from its window: a drive list, a folder
// list, the files of the open folder that match the caller's patterns, and
// the path of the file clicked. When the window closes the caller's target
// gets that path (Submit), is cleared (Cancel), or, closed any other way, is
// cleared only when no file was clicked.
#pragma once

#include "common/runtime/clsOSInfo.h"
#include "setup/shell/FolderList.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class OpenFileLogic {
public:
    // Sets the text of the caller's field.
    using Target = std::function<void(const std::string& text)>;

    OpenFileLogic(std::shared_ptr<IVolumeSource> volumes, std::shared_ptr<IFolderSource> folders);

    // Keeps target, selects the drive of the installation folder, opens
    // startFolder (or, when it is no folder, stays in the installation
    // folder, logged) and lists its files that match pattern ("*.wav",
    // "*.bmp;*.jpg").
    void GetFileSelect(Target target, const std::string& startFolder, const std::string& pattern);

    // Mount points, in the system's order.
    const std::vector<std::string>& Drives() const { return drives_; }
    // The drive of the open folder in Drives(); -1 when it is not listed.
    int DriveIndex() const;
    void ChooseDrive(int index);

    const FolderList& Folders() const { return folders_; }
    void ClickFolder(int index) { folders_.Click(index); }
    void OpenFolder(int index);

    const std::vector<std::string>& Files() const { return files_; }
    void ClickFile(int index);
    // The full path of the file clicked last; empty before any click.
    const std::string& PathField() const { return pathField_; }

    void Submit();
    void Cancel();
    // The window closes, whichever way.
    void Unload();

private:
    void ListFiles();

    std::shared_ptr<IVolumeSource> volumes_;
    std::shared_ptr<IFolderSource> source_;
    FolderList folders_;
    Target target_;
    std::vector<std::string> drives_;
    std::string pattern_;
    std::vector<std::string> files_;
    std::string pathField_;
};
