/*
 * Parses a simulated recorder's event settings, raises its events and serves the control port
 * where they can be asked for. Configuration and control lines share the same word and number
 * checks, and RaiseLiveEvent logs an event, then pushes it. LiveEventSchedule just works out which
 * rules are due and leaves the raising to its caller. EventControl::Start binds a loopback socket
 * and starts a thread in Run, which cuts received bytes into lines for the handler;
 * AnswerControlLine and RecorderControlCalls supply what such a handler needs. Stop joins that
 * thread before closing the descriptors it polls.
 */
#include "tools/simrec/SimLiveEvents.h"

#include "session/media/RemoteEvent.h"
#include "tools/simrec/SimRecorder.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <sstream>

namespace simrec {

namespace {

struct KindRow {
    const char* word;
    LiveEventKind kind;
    int32_t logged;       // the recorder's own type code (event lists, Vorn notifications)
    uint32_t remoteHost;  // the code of the plain family's remote-host record
};
constexpr KindRow kKinds[] = {
    {"motion", LiveEventKind::Motion, 2001, 8193},
    {"input", LiveEventKind::Input, 1, 1},
    {"custom", LiveEventKind::Custom, 3002, 12290},
};

// A kind outside the table gets the first row, motion, so callers need no error path.
const KindRow& RowOf(LiveEventKind kind) {
    for (const KindRow& r : kKinds)
        if (r.kind == kind) return r;
    return kKinds[0];
}

// Takes one to six plain digits, so std::stoll can neither throw nor overflow, and a sign is
// refused. "086400" reads as 86400, while "0086400" has seven digits and fails. `out` may be
// written even when the range check then returns false.
bool SmallNumber(const std::string& text, long long lo, long long hi, long long& out) {
    if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    out = std::stoll(text);
    return out >= lo && out <= hi;
}

std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> w;
    for (std::string x; in >> x;) w.push_back(x);
    return w;
}

// The peer reads just "refused"; the reason travels in refusedWhy, and its being non-empty is what
// makes Run report it.
ControlAnswer Refuse(std::string why) {
    return {"refused\n", std::move(why)};
}

}  // namespace

std::optional<LiveEventKind> LiveEventKindOf(const std::string& word) {
    for (const KindRow& r : kKinds)
        if (word == r.word) return r.kind;
    return std::nullopt;
}

int32_t LoggedTypeOf(LiveEventKind kind) {
    return RowOf(kind).logged;
}

// `why` is set for a bad value but never cleared here, so the caller passes it in empty. A refused
// line leaves `out` as it was.
bool ParseLiveEventLine(const std::vector<std::string>& w, LiveEventSetup& out, std::string& why) {
    if (w.empty()) return false;
    long long n = 0, c = 0;
    if (w[0] == "event_every") {
        // A wrong word count leaves `kind` empty, and the || below then stops before w[1] and w[2]
        // are read.
        const auto kind = w.size() == 4 ? LiveEventKindOf(w[3]) : std::nullopt;
        if (!kind || !SmallNumber(w[1], 1, 86400, n) || !SmallNumber(w[2], 1, 64, c))
            why = "cannot take \"event_every\": seconds 1..86400, channel 1..64, motion|input|custom";
        else
            out.every.push_back({n, static_cast<uint16_t>(c), *kind});
        return true;
    }
    if (w[0] == "event_control") {
        if (w.size() != 2 || !SmallNumber(w[1], 0, 65535, n))
            why = "cannot take \"event_control\": a port 0..65535";
        else
            out.controlPort = static_cast<int>(n);
        return true;
    }
    return false;
}

int RaiseLiveEvent(SimRecorder& recorder, Family family, uint16_t channel, LiveEventKind kind, int64_t time) {
    const KindRow& row = RowOf(kind);
    // Logged before the push, so a client that queries the events on being notified finds this
    // one.
    recorder.LogEvent({channel, row.logged, 0, time});
    if (family == Family::Plain)
        return recorder.PushEvent({static_cast<uint32_t>(time), row.remoteHost, 0, 0, 0, channel, 0});
    return recorder.NotifyServices(4097, "<Notify><Event Channel=\"" + std::to_string(channel) +
                                             "\" Time=\"" + std::to_string(time) + "\" Type=\"" +
                                             std::to_string(row.logged) + "\" Index=\"0\"/></Notify>");
}

LiveEventSchedule::LiveEventSchedule(std::vector<EventEvery> every, int64_t start)
    : m_every(std::move(every)) {
    // m_next[i] belongs to m_every[i]. The loop reads the member because `every` has been moved
    // from.
    for (const EventEvery& e : m_every) m_next.push_back(start + e.seconds);
}

std::vector<EventEvery> LiveEventSchedule::Due(int64_t now) {
    std::vector<EventEvery> due;
    for (std::size_t i = 0; i < m_every.size(); ++i) {
        if (now < m_next[i]) continue;
        due.push_back(m_every[i]);
        const int64_t step = m_every[i].seconds;
        // Skips the missed turns in one step and lands strictly after `now`. With a step of 30, a
        // next time of 1030 and now 1100: 70 / 30 + 1 = 3, so the next time is 1120. The step must
        // not be 0, which the parser's lower limit of 1 second ensures.
        m_next[i] += step * ((now - m_next[i]) / step + 1);
    }
    return due;
}

ControlAnswer AnswerControlLine(const std::string& line, const ControlCalls& calls) {
    if (line.size() > kControlLineMax) return Refuse("a line longer than " + std::to_string(kControlLineMax));
    // Where char is signed, bytes from 0x80 up are negative and fail the first test; where it is
    // unsigned, they fail the second. A tab is refused too.
    for (const char ch : line)
        if (ch < 0x20 || ch > 0x7e) return Refuse("a byte that is no printable text");
    const std::vector<std::string> w = Words(line);
    if (w.empty()) return Refuse("an empty line");
    long long c = 0;
    if (w[0] == "raise") {
        const auto kind = w.size() == 3 ? LiveEventKindOf(w[2]) : std::nullopt;
        if (!kind || !SmallNumber(w[1], 1, 64, c))
            return Refuse("\"raise\" takes a channel 1..64 and motion, input or custom");
        calls.raise(static_cast<uint16_t>(c), *kind);
        return {"ok\n", {}};
    }
    if (w[0] == "moves" && w.size() == 1) {
        std::string reply;
        for (const std::string& m : calls.moves()) reply += m + "\n";
        // The closing "end" shows the peer where the list stops, also when it is empty.
        return {reply + "end\n", {}};
    }
    if (w[0] == "talkback") {
        if (w.size() != 2 || !SmallNumber(w[1], 1, 64, c))
            return Refuse("\"talkback\" takes a channel 1..64");
        return {std::to_string(calls.talkbackUnits(static_cast<uint16_t>(c))) + "\n", {}};
    }
    return Refuse("an unknown command (raise, moves, talkback)");
}

// The calls keep a pointer to the recorder, so it must outlive them. "raise" drops the count
// RaiseLiveEvent returns: the peer gets "ok" even if the event reached nobody.
ControlCalls RecorderControlCalls(SimRecorder& recorder, Family family, std::function<int64_t()> now) {
    SimRecorder* r = &recorder;
    return {
        [r, family, now](uint16_t channel, LiveEventKind kind) {
            RaiseLiveEvent(*r, family, channel, kind, now());
        },
        [r] {
            // Grouped by sort, not by time: moves, then go-tos, then tours. Each list is copied
            // under its own lock, so a command arriving in between may show in a later list alone.
            std::vector<std::string> all = r->Ptz().Moves();
            for (const std::string& g : r->Ptz().GoTos()) all.push_back("goto " + g);
            for (const std::string& t : r->Ptz().Tours()) all.push_back("tour " + t);
            return all;
        },
        [r](uint16_t channel) { return r->TalkbackUnits(channel).size(); },
    };
}

bool IsLoopbackAddress(const std::string& address) {
    in_addr a{};
    // Needs dotted numbers; a host name such as "localhost" is false. The shift keeps the first
    // number of the address in host order, 127 for 127.1.2.3.
    return ::inet_pton(AF_INET, address.c_str(), &a) == 1 && (ntohl(a.s_addr) >> 24) == 127;
}

EventControl::~EventControl() {
    Stop();
}

bool EventControl::Start(const std::string& address, uint16_t port, LineHandler handler, Refusal refusal,
                         std::string& why) {
    if (!IsLoopbackAddress(address)) {
        why = "the event control listens on loopback only, not on " + address;
        return false;
    }
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    ::inet_pton(AF_INET, address.c_str(), &a.sin_addr);
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int one = 1;
    ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    socklen_t length = sizeof a;
    bool bound = m_listen >= 0 && ::bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    // A failed bind leaves the socket unbound, so it can be tried again with port 0, which lets
    // the system choose. Port 0 itself is left out, having asked for that already.
    if (!bound && m_listen >= 0 && port != 0 && errno == EADDRINUSE) {
        a.sin_port = 0;
        bound = ::bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        if (bound && refusal) refusal("port " + std::to_string(port) + " is taken; a free one instead");
    }
    if (!bound || ::listen(m_listen, 8) != 0 ||
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &length) != 0 ||
        ::pipe2(m_wake, O_CLOEXEC) != 0) {
        // The text is built before Stop, whose close calls could change errno.
        why = "the event control cannot listen on " + address + ":" + std::to_string(port) + ": " +
              std::strerror(errno);
        Stop();
        return false;
    }
    // Read back from the socket, so Port() gives the real number when the system chose it.
    m_port = ntohs(a.sin_port);
    m_handler = std::move(handler);
    m_refusal = std::move(refusal);
    // Started last: Run uses the descriptors and both callbacks without a lock, so they must be in
    // place by now.
    m_thread = std::thread([this] { Run(); });
    return true;
}

// May be called again, or after a failed Start, since joined threads and closed descriptors are
// skipped. It must not be called from the handler, where the thread would join itself.
void EventControl::Stop() {
    if (m_thread.joinable()) {
        const char b = 0;
        [[maybe_unused]] const ssize_t n = ::write(m_wake[1], &b, 1);
        m_thread.join();
    }
    for (int* fd : {&m_listen, &m_wake[0], &m_wake[1]})
        if (*fd >= 0) {
            ::close(*fd);
            *fd = -1;
        }
}

void EventControl::Run() {
    constexpr std::size_t kMaxPeers = 8;
    std::map<int, std::string> peers;  // fd → the bytes of its unfinished line
    const auto drop = [&](int fd) {
        ::close(fd);
        peers.erase(fd);
    };
    const auto send = [](int fd, const std::string& text) {
        // Never waits, so a peer that does not read cannot hold up the others, and a closed
        // connection raises no SIGPIPE.
        [[maybe_unused]] const ssize_t n = ::send(fd, text.data(), text.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    };
    for (;;) {
        // Rebuilt each round with fixed places: 0 the wake pipe, 1 the listener, peers from 2 on.
        // A peer accepted in this round is first polled in the next.
        std::vector<pollfd> fds{{m_wake[0], POLLIN, 0}, {m_listen, POLLIN, 0}};
        for (const auto& [fd, pending] : peers) fds.push_back({fd, POLLIN, 0});
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (fds[0].revents) break;
        if (fds[1].revents & POLLIN) {
            sockaddr_in peer{};
            socklen_t length = sizeof peer;
            const int fd = ::accept4(m_listen, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC);
            char text[INET_ADDRSTRLEN] = {};
            ::inet_ntop(AF_INET, &peer.sin_addr, text, sizeof text);
            if (fd >= 0 && (!IsLoopbackAddress(text) || peers.size() >= kMaxPeers)) {
                send(fd, "refused\n");
                m_refusal(peers.size() >= kMaxPeers ? "more than 8 control connections"
                                                    : std::string("a peer not on loopback: ") + text);
                ::close(fd);
            } else if (fd >= 0) {
                // Creating the empty entry is what registers the peer for polling.
                peers[fd];
            }
        }
        for (std::size_t i = 2; i < fds.size(); ++i) {
            // Hang-ups and errors are reported unasked; recv then returns 0 or -1 and the peer is
            // dropped with its unfinished line.
            if (!fds[i].revents) continue;
            const int fd = fds[i].fd;
            char buffer[256];
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) {
                drop(fd);
                continue;
            }
            std::string& pending = peers[fd];
            pending.append(buffer, static_cast<std::size_t>(n));
            std::size_t end = 0;
            // One read may hold several lines or a part of one: "moves\nrai" runs "moves" and
            // keeps "rai" for the next read.
            while ((end = pending.find('\n')) != std::string::npos) {
                std::string line = pending.substr(0, end);
                pending.erase(0, end + 1);
                if (!line.empty() && line.back() == '\r') line.pop_back();
                const ControlAnswer answer = m_handler(line);
                if (!answer.refusedWhy.empty()) m_refusal("refused " + answer.refusedWhy);
                send(fd, answer.reply);
            }
            // Limits what a peer that sends no newline can make this thread store. `pending` is a
            // reference into `peers` and is dead after drop.
            if (pending.size() > kControlLineMax) {
                send(fd, "refused\n");
                m_refusal("a line longer than " + std::to_string(kControlLineMax) +
                          " bytes; connection closed");
                drop(fd);
            }
        }
    }
    for (const auto& [fd, pending] : peers) ::close(fd);
}

}  // namespace simrec
