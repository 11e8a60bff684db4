#include "streaming/RecorderProbe.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace dravik {

RecorderProbe::~RecorderProbe() {
    Close();
}

void RecorderProbe::Close() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

bool RecorderProbe::Start(const std::string& host, uint16_t port, int64_t nowUs) {
    Close();
    m_refused = false;
    addrinfo hints{};
    hints.ai_flags = AI_NUMERICHOST | AI_NUMERICSERV;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0 || !found)
        return false;
    const int fd = ::socket(found->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        ::freeaddrinfo(found);
        return false;
    }
    const int r = ::connect(fd, found->ai_addr, found->ai_addrlen);
    ::freeaddrinfo(found);
    if (r != 0 && errno != EINPROGRESS) {
        // Refused at once: the first step answers "no".
        ::close(fd);
        m_refused = true;
        return true;
    }
    m_fd = fd;
    m_started = nowUs;
    return true;
}

RecorderProbe::Result RecorderProbe::Step(int64_t nowUs, int64_t limitUs) {
    if (m_refused) {
        m_refused = false;
        return Result::NoAnswer;
    }
    if (m_fd < 0) return Result::Idle;
    pollfd p{m_fd, POLLOUT, 0};
    if (::poll(&p, 1, 0) > 0) {
        int error = 0;
        socklen_t length = sizeof error;
        const bool connected = ::getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0 &&
                               !(p.revents & (POLLERR | POLLHUP));
        Close();
        return connected ? Result::Answered : Result::NoAnswer;
    }
    if (nowUs - m_started >= limitUs) {
        Close();
        return Result::NoAnswer;
    }
    return Result::Pending;
}

}  // namespace dravik
