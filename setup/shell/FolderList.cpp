/*
 * Keeps the rows of a folder tree for one drive: the drive, the folders leading down to the open
 * one, and that folder's subfolders. SetPath rebuilds all rows from an IFolderSource, and Open
 * goes through it again, so row indexes hold only until the next successful SetPath or Clear.
 * Click merely marks a row, which SelectedPath then reports in place of the open folder. The name
 * matching and sorting helpers hold no state and ignore letter case.
 */
#include "setup/shell/FolderList.h"

#include "common/runtime/Module_Log.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace fs = std::filesystem;

namespace {

class SystemFolders final : public IFolderSource {
public:
    bool List(const std::string& folder, bool folders, std::vector<std::string>& names) override {
        std::error_code ec;
        fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
        if (ec) return false;
        for (const fs::directory_iterator end; it != end; it.increment(ec)) {
            if (ec) return false;
            std::error_code typeError;
            // Links count as what they point to, as the file manager shows them.
            const bool wanted = folders ? it->is_directory(typeError) : it->is_regular_file(typeError);
            if (!typeError && wanted) names.push_back(it->path().filename().string());
        }
        // A failed increment turns the iterator into the end iterator, so the loop just stops and
        // ec alone tells a broken listing from a complete one. names may then hold part of the
        // folder.
        return !ec;
    }

    bool IsFolder(const std::string& path) override {
        std::error_code ec;
        return !path.empty() && fs::is_directory(path, ec);
    }
};

char FoldCase(char c) {
    // tolower is undefined for negative values other than EOF, which a plain char above 127 can
    // be, hence the cast.
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// "*" and "?" over the whole name, letters in either case.
bool MatchesWildcard(std::string_view pattern, std::string_view name) {
    // On a mismatch the last "*" takes one more character and matching resumes behind it. For
    // "*.db" on "a.b.db", the "." at 1 matches but "b" is not "d", so the star grows until ".db"
    // matches from 3 to the end.
    size_t p = 0;
    size_t n = 0;
    size_t star = std::string_view::npos;
    size_t resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = n;
        } else if (p < pattern.size() && (pattern[p] == '?' || FoldCase(pattern[p]) == FoldCase(name[n]))) {
            ++p;
            ++n;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

std::string NormalFolder(const std::string& path) {
    // Works on the text alone, without resolving links: "/mnt/a/../b/" becomes "/mnt/b", while "/"
    // keeps its slash.
    std::string text = fs::path(path).lexically_normal().string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

// True when folder is drive or below it.
bool OnDrive(const std::string& drive, const std::string& folder) {
    if (folder == drive) return true;
    // The added slash keeps "/mnt/ab" from counting as below "/mnt/a". For "/" it would give "//",
    // which no normalized folder starts with.
    const std::string prefix = drive == "/" ? drive : drive + "/";
    return folder.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

std::shared_ptr<IFolderSource> SystemFolderSource() {
    return std::make_shared<SystemFolders>();
}

bool MatchesPatterns(const std::string& name, const std::string& list) {
    bool anyPattern = false;
    std::string_view rest(list);
    while (true) {
        const size_t end = rest.find(';');
        const std::string_view pattern = TrimBlanks(rest.substr(0, end));
        if (!pattern.empty()) {
            anyPattern = true;
            if (MatchesWildcard(pattern, name)) return true;
        }
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    // A list without a real pattern, such as "" or " ; ", lets every name through.
    return !anyPattern;
}

void SortNames(std::vector<std::string>& names) {
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        const auto less = [](char x, char y) { return FoldCase(x) < FoldCase(y); };
        if (std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), less)) return true;
        if (std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(), less)) return false;
        // Names equal but for case are ordered by their bytes, so the result does not depend on
        // the input order: "beta", "alpha", "Beta" gives "alpha", "Beta", "beta".
        return a < b;
    });
}

FolderList::FolderList(std::shared_ptr<IFolderSource> folders, std::string logSource)
    : folders_(std::move(folders)), logSource_(std::move(logSource)) {}

bool FolderList::SetPath(const std::string& drive, const std::string& folder) {
    const std::string root = NormalFolder(drive);
    const std::string target = NormalFolder(folder);
    // Everything is checked before a member changes, so a refused folder leaves the current list
    // and selection as they were.
    if (drive.empty() || folder.empty() || !OnDrive(root, target) || !folders_->IsFolder(target)) {
        Module_Log::LogError(logSource_, "no folder " + folder + " on " + drive);
        return false;
    }
    drive_ = root;
    path_ = target;
    selected_ = -1;
    entries_.clear();
    // The drive, then each folder on the way down to the open one.
    entries_.push_back(Entry{root, root, 0, true});
    fs::path walked(root);
    // For drive "/mnt/a" and folder "/mnt/a/x/y" this adds "x" at depth 1 and "y" at depth 2, and
    // the subfolders follow at depth 3. When the drive itself is open, the relative path is "."
    // and adds nothing.
    for (const fs::path& part : fs::path(target).lexically_relative(root)) {
        if (part == ".") continue;
        walked /= part;
        entries_.push_back(Entry{walked.string(), part.string(), static_cast<int>(entries_.size()), true});
    }
    std::vector<std::string> names;
    if (!folders_->List(target, true, names)) {
        Module_Log::LogError(logSource_, "the folder " + target + " cannot be read");
        // Drops names read before the failure. The folder still opens, showing only the way down
        // to it.
        names.clear();
    }
    SortNames(names);
    const int depth = static_cast<int>(entries_.size());
    for (const std::string& name : names) {
        // Hidden folders stay hidden, as in the file manager.
        if (name.empty() || name.front() == '.') continue;
        const std::string path = (fs::path(target) / name).string();
        // Compared as text with the full path, so hidden_ must hold paths in the same normalized
        // form.
        if (hidden_.count(path) != 0) continue;
        entries_.push_back(Entry{path, name, depth, false});
    }
    return true;
}

void FolderList::Clear() {
    drive_.clear();
    path_.clear();
    entries_.clear();
    selected_ = -1;
}

void FolderList::Click(int index) {
    // An index outside the rows keeps the earlier selection.
    if (index >= 0 && static_cast<size_t>(index) < entries_.size()) selected_ = index;
}

bool FolderList::Open(int index) {
    if (index < 0 || static_cast<size_t>(index) >= entries_.size()) return false;
    // Copies are needed: SetPath assigns drive_ and clears entries_ while still using its
    // arguments, so references into them would change or dangle.
    const std::string drive = drive_;
    const std::string path = entries_[static_cast<size_t>(index)].path;
    return SetPath(drive, path);
}

std::string FolderList::SelectedPath() const {
    if (selected_ >= 0 && static_cast<size_t>(selected_) < entries_.size()) {
        return entries_[static_cast<size_t>(selected_)].path;
    }
    return path_;
}
