// One running copy of a program per installation folder: an exclusive lock
// on the program's own lock file in that folder ("Feltmark.lock" for the
// main client, "Harlowe.lock" for the setup program, so the two run side by
// side), held for the life of the process. The system drops the lock when
// its owner ends in any way, so the lock file of a program that was killed
// is simply taken over by the next start.
#pragma once

#include <filesystem>
#include <string>

class InstanceLock {
public:
    enum class State {
        kHeld,         // this process is the one instance
        kOtherOwner,   // another running copy of the program holds it
        kUnavailable,  // the lock file cannot be made (the folder cannot be written)
    };

    // The lock files of the two programs.
    static constexpr const char* kMainClientFile = "Feltmark.lock";
    static constexpr const char* kSetupFile = "Harlowe.lock";

    // `fileName`: the program's lock file, in whatever folder Take is given.
    explicit InstanceLock(std::string fileName);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Takes the lock of the installation folder `folder` (made when missing)
    // without waiting.
    State Take(const std::filesystem::path& folder);
    void Release();
    bool Held() const { return fd_ >= 0; }

    // The lock file in `folder`.
    std::filesystem::path File(const std::filesystem::path& folder) const;

private:
    std::string fileName_;
    int fd_ = -1;
};
