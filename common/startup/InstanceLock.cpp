#include "common/startup/InstanceLock.h"
#include "platform/rt/PrivateFiles.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <cerrno>

#include <system_error>
#include <utility>

InstanceLock::InstanceLock(std::string fileName) : fileName_(std::move(fileName)) {}

InstanceLock::~InstanceLock() {
    Release();
}

std::filesystem::path InstanceLock::File(const std::filesystem::path& folder) const {
    return folder / fileName_;
}

InstanceLock::State InstanceLock::Take(const std::filesystem::path& folder) {
    if (Held()) return State::kHeld;
    rt::MakeFolders(folder);
    const int fd = ::open(File(folder).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return State::kUnavailable;
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        const bool other = errno == EWOULDBLOCK;
        ::close(fd);
        return other ? State::kOtherOwner : State::kUnavailable;
    }
    fd_ = fd;
    return State::kHeld;
}

void InstanceLock::Release() {
    if (fd_ < 0) return;
    ::close(fd_);
    fd_ = -1;
}
