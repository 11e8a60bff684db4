/*
 * Opens a path for reading, accepts it only if it is a regular file, and gives it out as a
 * descriptor, a stdio stream or its whole contents. The stream and whole-file calls both go
 * through OpenInputFile, so a refusal there has already filled `why`. The caller owns a returned
 * descriptor or stream; failures close it here.
 */
#include "platform/rt/InputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace rt {

namespace {

const char* KindOf(mode_t mode) {
    if (S_ISFIFO(mode)) return "a named pipe, not a file";
    if (S_ISDIR(mode)) return "a folder, not a file";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device, not a file";
    if (S_ISSOCK(mode)) return "a socket, not a file";
    return "not a regular file";
}

void Say(std::string* why, const std::string& text) {
    if (why) *why = text;
}

}  // namespace

int OpenInputFile(const std::string& path, std::string* why, uint64_t* size) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        Say(why, std::strerror(errno));
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        // The text is taken before the close, which may change errno.
        Say(why, std::strerror(errno));
        ::close(fd);
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        Say(why, KindOf(st.st_mode));
        ::close(fd);
        return -1;
    }
    // Reads of a regular file never wait anyway; the flag only served the open.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    if (size) *size = static_cast<uint64_t>(st.st_size);
    return fd;
}

std::FILE* OpenInputStream(const std::string& path, std::string* why, uint64_t* size) {
    const int fd = OpenInputFile(path, why, size);
    if (fd < 0) return nullptr;
    // On success the stream owns the descriptor, and fclose closes both.
    std::FILE* f = ::fdopen(fd, "rb");
    if (!f) {
        Say(why, std::strerror(errno));
        ::close(fd);
    }
    return f;
}

bool ReadInputFile(const std::string& path, std::string* out, uint64_t limit, std::string* why) {
    out->clear();
    uint64_t size = 0;
    const int fd = OpenInputFile(path, why, &size);
    if (fd < 0) return false;
    // Tested before the resize, so an oversized file costs no memory; a file of exactly `limit`
    // bytes passes.
    if (size > limit) {
        Say(why, "larger than " + std::to_string(limit) + " bytes");
        ::close(fd);
        return false;
    }
    out->resize(static_cast<std::size_t>(size));
    std::size_t got = 0;
    bool failed = false;
    // One read may give less than asked, so each continues at `got`. Bytes added after the open
    // are not read.
    while (got < out->size()) {
        const ssize_t n = ::read(fd, out->data() + got, out->size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            Say(why, std::strerror(errno));
            failed = true;
        }
        if (n <= 0) break;  // a file that shrank meanwhile gives what it still held
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    // Ten bytes expected but six read before the end gives six and true; an error drops even
    // those.
    out->resize(failed ? 0 : got);
    return !failed;
}

}  // namespace rt
