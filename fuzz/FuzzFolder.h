// A folder of one fuzzing run's own (files the code under test writes: logs,
// a database, pictures, settings), in the temporary folder, named by the
// target and the process. libFuzzer ends its runs without the exit handlers,
// so a run cannot remove its folder at the end: each run removes instead
// the folders of earlier runs of the target whose process is gone.
#pragma once

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fuzz {

inline std::filesystem::path RunFolder(const std::string& target) {
    namespace fs = std::filesystem;
    const std::string prefix = "caddow-fuzz-" + target + "-";
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(fs::temp_directory_path(), ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) != 0) continue;
        const long pid = std::strtol(name.c_str() + prefix.size(), nullptr, 10);
        if (pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
            fs::remove_all(entry.path(), ec);
    }
    const auto folder = fs::temp_directory_path() / (prefix + std::to_string(::getpid()));
    fs::create_directories(folder);
    return folder;
}

// For a target whose code under test logs what it refuses into
// `folder`/log: empties that folder on every 4096th call, so that a long
// run does not fill the disk.
inline void SweepLogs(const std::filesystem::path& folder) {
    static unsigned runs = 0;
    if (++runs % 4096 != 0) return;
    std::error_code ec;
    std::filesystem::remove_all(folder / "log", ec);
}

}  // namespace fuzz
