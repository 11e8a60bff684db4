// One main client per installation folder: an exclusive lock on the file
// "Feltmark.lock" in it, held for the life of the process. The system drops
// the lock when its owner ends in any way, so the lock file of a program
// that was killed is simply taken over by the next start.
#pragma once

#include <filesystem>

class InstanceLock {
public:
    enum class State {
        kHeld,         // this process is the one instance
        kOtherOwner,   // another running program holds it
        kUnavailable,  // the lock file cannot be made (the folder cannot be written)
    };

    InstanceLock() = default;
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Takes the lock of the installation folder `folder` (made when missing)
    // without waiting.
    State Take(const std::filesystem::path& folder);
    void Release();
    bool Held() const { return fd_ >= 0; }

    static std::filesystem::path File(const std::filesystem::path& folder);

private:
    int fd_ = -1;
};
