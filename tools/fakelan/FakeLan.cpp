/*
 * Binds a UDP socket for each responder and serves them together from a single polling thread,
 * which logs what arrives, compares leading bytes and sends the canned replies. That thread walks
 * the entries without a lock, so they must be added before Start; the mutex covers just the log,
 * and the match counters are atomic. Stop sets a flag, wakes the poll through a pipe, joins the
 * thread and then closes the descriptors. Choosing a port number for other code is separate and
 * keeps its own process-wide state.
 */
#include "tools/fakelan/FakeLan.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <vector>

namespace fakelan {

// The descriptors are -1 while closed, which lets Stop run at any stage. The counter is atomic
// because the polling thread raises it while Matched reads it from others.
struct FakeLan::Entry {
    Responder r;
    int fd = -1;
    int replyFd = -1;
    uint16_t port = 0;
    std::atomic<int> matched{0};
};

namespace {

// Returns a descriptor the caller must close, or -1 with nothing left open.
int BoundSocket(const std::string& address, uint16_t port, uint16_t* boundPort) {
    int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0) return -1;
    // Only a given port is shared: one the system picks stays this socket's.
    int on = 1;
    if (port != 0) ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    if (::inet_pton(AF_INET, address.c_str(), &a.sin_addr) != 1 ||
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    // Reading the address back turns a requested port 0 into the number the system chose.
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    if (boundPort) *boundPort = ntohs(a.sin_port);
    return fd;
}

// The low end of the ports the system hands out for a bind to port 0.
uint16_t EphemeralLow() {
    unsigned low = 0, high = 0;
    if (FILE* f = std::fopen("/proc/sys/net/ipv4/ip_local_port_range", "r")) {
        if (std::fscanf(f, "%u %u", &low, &high) != 2) low = 0;
        std::fclose(f);
    }
    // 0 means no usable range was read and sends FreeUdpPort to its fallback.
    return low > 2048 && low <= 65535 ? static_cast<uint16_t>(low) : 0;
}

}  // namespace

uint16_t FreeUdpPort() {
    // Callers bind the port later, and two sockets given one port (both bind,
    // as they reuse addresses) would split its datagrams between them. Within
    // this process a port is given once. Between processes (tests run side
    // by side) a port free a moment ago can be taken before its bind: so the
    // port comes from below the system's range for port 0, which no other
    // socket is handed unasked, and this process claims its number by holding
    // a TCP socket bound to the same number (TCP's ports are apart from
    // UDP's) until it ends, so another process asking here skips it.
    static std::mutex lock;
    static std::set<uint16_t> given;
    static std::vector<int> claims;
    static const uint16_t low = EphemeralLow();
    // Starting from the process id spreads processes over the range; the value persists, so a
    // later call goes on where the last one stopped.
    static uint32_t next = static_cast<uint32_t>(::getpid()) * 7919u;
    std::lock_guard guard(lock);
    if (low != 0) {
        // With low 32768, first is 20480 and span 12288, giving ports 20480 to 32767; with low
        // 10000, first is 1024 and span 8976.
        const uint32_t first = low > 12288 ? low - 12288u : 1024u;
        const uint32_t span = low - first;
        for (uint32_t attempt = 0; attempt < span; ++attempt) {
            const auto port = static_cast<uint16_t>(first + next++ % span);
            if (given.count(port)) continue;
            int claim = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (claim < 0) break;
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_port = htons(port);
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (::bind(claim, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
                ::close(claim);
                continue;
            }
            // Nothing bound to the UDP port now.
            int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
            // No address reuse is set here, so the bind fails if another UDP socket holds the
            // port. The probe is closed at once to leave the port to the caller.
            const bool free = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
            if (fd >= 0) ::close(fd);
            if (!free) {
                ::close(claim);
                continue;
            }
            claims.push_back(claim);
            given.insert(port);
            return port;
        }
    }
    // Fallback without a claim: the system picks the port, and the set rejects numbers already
    // given in this process. 0 reports failure.
    for (int attempt = 0; attempt < 64; ++attempt) {
        uint16_t port = 0;
        int fd = BoundSocket("127.0.0.1", 0, &port);
        if (fd >= 0) ::close(fd);
        if (port == 0) return 0;
        if (given.insert(port).second) return port;
    }
    return 0;
}

FakeLan::FakeLan() = default;

FakeLan::~FakeLan() {
    Stop();
}

std::size_t FakeLan::Add(Responder responder) {
    auto e = std::make_unique<Entry>();
    e->r = std::move(responder);
    // Entries are held by pointer because the atomic member makes them immovable, while the vector
    // must be able to grow.
    m_entries.push_back(std::move(e));
    return m_entries.size() - 1;
}

// Sockets and pipe are all open before the thread starts, as it copies their descriptors once.
// Each failure goes through Stop, which closes whatever was opened so far.
bool FakeLan::Start() {
    for (auto& e : m_entries) {
        e->fd = BoundSocket(e->r.address, e->r.port, &e->port);
        if (e->fd < 0) {
            Stop();
            return false;
        }
        if (!e->r.group.empty()) {
            ip_mreq m{};
            ::inet_pton(AF_INET, e->r.group.c_str(), &m.imr_multiaddr);
            m.imr_interface.s_addr = htonl(INADDR_ANY);
            if (::setsockopt(e->fd, IPPROTO_IP, IP_ADD_MEMBERSHIP, &m, sizeof m) != 0) {
                Stop();
                return false;
            }
        }
        if (!e->r.replyFrom.empty()) {
            e->replyFd = BoundSocket(e->r.replyFrom, 0, nullptr);
            if (e->replyFd < 0) {
                Stop();
                return false;
            }
        }
    }
    if (::pipe(m_wakeFd) != 0) {
        Stop();
        return false;
    }
    // An earlier Stop leaves the flag set, and Run would then return immediately.
    m_stop = false;
    m_thread = std::thread([this] { Run(); });
    return true;
}

// May be called repeatedly or without Start. The join comes before the closes so that the thread
// never polls a closed descriptor; without the byte in the pipe it could sleep up to a second
// more.
void FakeLan::Stop() {
    m_stop = true;
    if (m_wakeFd[1] >= 0) {
        char c = 0;
        [[maybe_unused]] auto n = ::write(m_wakeFd[1], &c, 1);
    }
    if (m_thread.joinable()) m_thread.join();
    for (int& fd : m_wakeFd) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
    for (auto& e : m_entries) {
        if (e->fd >= 0) ::close(e->fd);
        if (e->replyFd >= 0) ::close(e->replyFd);
        e->fd = e->replyFd = -1;
    }
}

uint16_t FakeLan::PortOf(std::size_t index) const {
    return index < m_entries.size() ? m_entries[index]->port : 0;
}

int FakeLan::Matched(std::size_t index) const {
    return index < m_entries.size() ? m_entries[index]->matched.load() : 0;
}

std::vector<std::string> FakeLan::Log() const {
    std::lock_guard lock(m_m);
    return m_log;
}

void FakeLan::Run() {
    std::vector<pollfd> fds;
    // Position i here matches entry i; the pipe comes last and serves only to end the wait.
    for (auto& e : m_entries) fds.push_back({e->fd, POLLIN, 0});
    fds.push_back({m_wakeFd[0], POLLIN, 0});
    char buffer[2048];
    while (!m_stop) {
        if (::poll(fds.data(), fds.size(), 1000) <= 0) continue;
        for (std::size_t i = 0; i < m_entries.size(); ++i) {
            if (!(fds[i].revents & POLLIN)) continue;
            auto& e = *m_entries[i];
            sockaddr_in from{};
            socklen_t len = sizeof from;
            ssize_t n = ::recvfrom(e.fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &len);
            if (n < 0) continue;
            char text[INET_ADDRSTRLEN] = {};
            ::inet_ntop(AF_INET, &from.sin_addr, text, sizeof text);
            {
                std::lock_guard lock(m_m);
                // Logged before the match test, so datagrams that get no answer are listed too.
                m_log.push_back(std::to_string(i) + " " + text + ":" + std::to_string(ntohs(from.sin_port)) +
                                " " + std::to_string(n));
            }
            std::string_view datagram(buffer, static_cast<std::size_t>(n));
            // A datagram shorter than the match bytes yields a shorter view and fails; an empty
            // match accepts everything.
            if (datagram.substr(0, e.r.match.size()) != e.r.match) continue;
            // Counting goes on past the limit: with answers = 2, a third probe makes the count 3
            // but gets no reply.
            int count = ++e.matched;
            if (e.r.answers >= 0 && count > e.r.answers) continue;
            // Sleeping here holds up every responder; their datagrams wait in the socket queues
            // meanwhile.
            if (e.r.delay.count() > 0) std::this_thread::sleep_for(e.r.delay);
            if (e.r.replyPort != 0) from.sin_port = htons(e.r.replyPort);
            if (e.r.replyToPortHeader) {
                auto at = datagram.find("Port: ");
                if (at == std::string_view::npos) continue;
                // Skips the six characters of "Port: " and reads at most five: "5000" plus a line
                // end gives 5000. Coming later, this overrides replyPort.
                from.sin_port =
                    htons(static_cast<uint16_t>(std::atoi(std::string(datagram.substr(at + 6, 5)).c_str())));
            }
            int out = e.replyFd >= 0 ? e.replyFd : e.fd;
            for (const auto& reply : e.r.replies) {
                // Comparing addresses recognises the first reply, which goes out without a gap.
                if (e.r.gap.count() > 0 && &reply != &e.r.replies.front())
                    std::this_thread::sleep_for(e.r.gap);
                ::sendto(out, reply.data(), reply.size(), 0, reinterpret_cast<sockaddr*>(&from), sizeof from);
            }
        }
    }
}

}  // namespace fakelan
