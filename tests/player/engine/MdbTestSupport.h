// What the engine's tests share: the module started for the test, a fresh
// folder, and short forms of the engine's calls.
#pragma once

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include "player/engine/MDB.h"

namespace mdbtest {

namespace fs = std::filesystem;

// The module started for one test, and a folder of the test's own.
class Env {
public:
    Env() {
        static std::atomic<int> n{0};
        root_ = fs::temp_directory_path() /
                ("mdb-test-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
        fs::remove_all(root_);
        fs::create_directories(root_);
        MDB_Init(0);
    }
    ~Env() {
        MDB_Release();
        fs::remove_all(root_);
    }
    Env(const Env&) = delete;
    Env& operator=(const Env&) = delete;

    fs::path Dir(const std::string& name) const { return root_ / name; }
    std::string Path(const std::string& name) const { return (root_ / name).string() + "/"; }

private:
    fs::path root_;
};

inline MDB* Player() {
    return MDB_Create(0, 0, 1, false);
}
inline MDB* Writer(int maxChannels = 4) {
    return MDB_Create(maxChannels, maxChannels, 2, true);
}

inline MDB_FrameInfo Info(MDB* e, int s) {
    MDB_FrameInfo i;
    MDB_GetFrameInfo(e, s, &i);
    return i;
}

// Milliseconds since 1970 of the session's current frame (-1 when none).
inline int64_t At(MDB* e, int s) {
    MDB_FrameInfo i;
    if (MDB_GetFrameInfo(e, s, &i) != MDB_RET_OK) return -1;
    return int64_t{i.time.sec} * 1000 + i.time.msec;
}

inline uint8_t SeekMs(MDB* e, int s, int64_t ms) {
    return MDB_SeekReadChannel(e, s, static_cast<uint32_t>(ms % 1000), static_cast<uint32_t>(ms / 1000));
}

inline uint8_t WriteMs(MDB* e, int s, int64_t ms, uint8_t type, const std::vector<uint8_t>& bytes) {
    return MDB_WriteFrame(e, s, static_cast<uint32_t>(ms % 1000), static_cast<uint32_t>(ms / 1000), type,
                          bytes.data(), static_cast<uint32_t>(bytes.size()));
}

}  // namespace mdbtest
