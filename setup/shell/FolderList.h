// The folder list of the setup program's two choosers, apart from its
// widget: the open folder with the folders above it up to its drive, then
// the folders in it; a click selects an entry, a double click opens it.
// The files of a folder, filtered by wildcard patterns, come from here too.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

// Where the choosers read folders and files: the file system, or a fake
// tree in tests.
class IFolderSource {
public:
    virtual ~IFolderSource() = default;
    // The names of the folders (folders true) or of the files directly in
    // folder, in any order; false when it cannot be read.
    virtual bool List(const std::string& folder, bool folders, std::vector<std::string>& names) = 0;
    virtual bool IsFolder(const std::string& path) = 0;
};

// The workstation's file system.
std::shared_ptr<IFolderSource> SystemFolderSource();

// True when name matches one of the patterns of list: patterns separated by
// ";" ("*.bmp;*.jpg"), "*" for any run of characters and "?" for one,
// letters in either case. An empty list matches every name.
bool MatchesPatterns(const std::string& name, const std::string& list);

// Names sorted as the lists show them: letters in either case together.
void SortNames(std::vector<std::string>& names);

class FolderList {
public:
    struct Entry {
        std::string path;
        std::string name;   // the last part of path; the whole path for the drive
        int depth = 0;      // 0 for the drive
        bool open = false;  // the open folder or a folder above it
    };

    // logSource names the window in the log lines of a folder that cannot
    // be opened or read.
    FolderList(std::shared_ptr<IFolderSource> folders, std::string logSource);

    // Folders never listed, such as the mount points of other drives.
    void SetHidden(std::set<std::string> folders) { hidden_ = std::move(folders); }

    // Opens folder on drive (a mount point), listing from the drive down.
    // False, changing nothing, when folder is not a folder on that drive; a
    // folder that cannot be read opens with nothing in it (logged).
    bool SetPath(const std::string& drive, const std::string& folder);
    // Nothing open, nothing listed.
    void Clear();

    const std::string& Drive() const { return drive_; }
    const std::string& Path() const { return path_; }
    const std::vector<Entry>& Entries() const { return entries_; }
    // The entry clicked since the folder was opened; -1 for none.
    int Selected() const { return selected_; }

    void Click(int index);
    // Opens entry index; false when it cannot be opened.
    bool Open(int index);
    // The entry last clicked, or the open folder when none was clicked
    // since it was opened.
    std::string SelectedPath() const;

private:
    std::shared_ptr<IFolderSource> folders_;
    std::string logSource_;
    std::set<std::string> hidden_;
    std::string drive_;
    std::string path_;
    std::vector<Entry> entries_;
    int selected_ = -1;
};
