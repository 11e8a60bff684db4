/*
 * Decides by location whether a new folder or file is for its owner alone, and creates it with
 * that mode. The root callback is shared behind one mutex and asked afresh for each query. The
 * mode goes straight into mkdir and open, so no later chmod is needed.
 */
#include "platform/rt/PrivateFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace rt {

namespace {

namespace fs = std::filesystem;

struct RootSource {
    std::mutex lock;
    std::function<fs::path()> root;
};

RootSource& Source() {
    static RootSource source;
    return source;
}

fs::path Normal(const fs::path& p) {
    std::error_code ec;
    const fs::path absolute = p.is_absolute() ? p : fs::absolute(p, ec);
    return (ec ? p : absolute).lexically_normal();
}

}  // namespace

void SetPrivateRoot(std::function<fs::path()> root) {
    RootSource& s = Source();
    std::lock_guard lock(s.lock);
    s.root = std::move(root);
}

bool IsPrivatePath(const fs::path& path) {
    fs::path root;
    {
        RootSource& s = Source();
        std::lock_guard lock(s.lock);
        // Runs with the lock held, so the callback must not call back into SetPrivateRoot or
        // IsPrivatePath: the mutex is not recursive.
        if (s.root) root = s.root();
    }
    if (root.empty()) return false;
    const fs::path r = Normal(root), p = Normal(path);
    // Compares whole names, not characters: under root /opt/app, /opt/app/log matches but
    // /opt/apple differs at the third part.
    auto ri = r.begin(), pi = p.begin();
    for (; ri != r.end(); ++ri, ++pi) {
        if (ri->empty()) continue;  // the empty name behind a trailing separator
        if (pi == p.end() || *ri != *pi) return false;
    }
    return true;
}

mode_t NewFolderMode(const fs::path& path) {
    return IsPrivatePath(path) ? 0700 : 0777;
}

mode_t NewFileMode(const fs::path& path) {
    return IsPrivatePath(path) ? 0600 : 0666;
}

bool MakeFolders(const fs::path& folder) {
    if (folder.empty()) return false;
    const fs::path target = Normal(folder);
    std::vector<fs::path> missing;
    std::error_code ec;
    for (fs::path p = target; !p.empty() && !fs::exists(p, ec); p = p.parent_path()) {
        missing.push_back(p);
        if (p == p.parent_path()) break;
    }
    // The list runs deepest first, so reverse order makes parents before children. EEXIST is
    // accepted because another thread or process may have made the folder meanwhile.
    for (auto it = missing.rbegin(); it != missing.rend(); ++it)
        if (::mkdir(it->c_str(), NewFolderMode(*it)) != 0 && errno != EEXIST) return false;
    return fs::is_directory(target, ec);
}

std::FILE* CreateFile(const fs::path& path, const char* mode) {
    const std::string m = mode ? mode : "wb";
    const bool append = m.find('a') != std::string::npos;
    const bool update = m.find('+') != std::string::npos;
    int flags = O_CREAT | O_CLOEXEC | (update ? O_RDWR : O_WRONLY);
    flags |= append ? O_APPEND : O_TRUNC;
    // The mode counts only when open creates the file; an existing one keeps its permissions.
    const int fd = ::open(path.c_str(), flags, NewFileMode(path));
    if (fd < 0) return nullptr;
    std::FILE* f = ::fdopen(fd, m.c_str());
    if (!f) {
        const int saved = errno;
        ::close(fd);
        errno = saved;
    }
    return f;
}

}  // namespace rt
