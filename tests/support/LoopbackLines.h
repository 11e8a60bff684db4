// Plain TCP on loopback for the tests that bind a port for a moment or talk
// to a port that takes lines of text.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>

namespace testsupport {

// Binds `address`:`port` (0: any) for a moment; the port bound, 0 when none.
inline uint16_t TryBind(const char* address, uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    ::inet_pton(AF_INET, address, &a.sin_addr);
    socklen_t size = sizeof a;
    uint16_t bound = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size) == 0)
        bound = ntohs(a.sin_port);
    ::close(fd);
    return bound;
}

// A connection to address:port that sends text and reads what comes back.
class LineConnection {
public:
    LineConnection(const std::string& address, uint16_t port) : m_fd(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        ::inet_pton(AF_INET, address.c_str(), &a.sin_addr);
        m_connected = ::connect(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    }
    ~LineConnection() { ::close(m_fd); }
    LineConnection(const LineConnection&) = delete;
    LineConnection& operator=(const LineConnection&) = delete;

    bool Connected() const { return m_connected; }
    bool Send(const std::string& text) const {
        return m_connected && ::send(m_fd, text.data(), text.size(), MSG_NOSIGNAL) == ssize_t(text.size());
    }
    // What arrives until `until` is in it, the peer closes, or `limit` passes.
    std::string Read(const std::string& until,
                     std::chrono::milliseconds limit = std::chrono::milliseconds(5000)) const {
        std::string got;
        const auto end = std::chrono::steady_clock::now() + limit;
        while (m_connected && got.find(until) == std::string::npos &&
               std::chrono::steady_clock::now() < end) {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            char buffer[512];
            const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            got.append(buffer, size_t(n));
        }
        return got;
    }

private:
    int m_fd;
    bool m_connected = false;
};

}  // namespace testsupport
