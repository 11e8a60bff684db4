// A recorder written from the session transport's byte layouts alone, as an
// outside peer would write one: plain sockets and a thread of its own, every
// packet, reply and media unit put together byte by byte here (nothing of
// the system's transport, media code or simulated recorder is used). It
// logs in both links of a session, answers keep-alives, closes and the
// stream command 0xA001 (live: type 2; playback: type 1 with a group the
// test opened), takes the channel requests of class 7 and, once a channel
// is started, sends the frames of a committed clip over the data link as
// memory-channel units paced by the process clock. `ack` is the
// acknowledgement flag it applies to both links of every session: with 1 it
// acknowledges commands (class 2) and sends the next unit only after the
// previous one was acknowledged (kind 4094).
//
// Bytes on the wire (network order unless said):
//   header: u8 class, u8 code, u16 seq
//   login (class 0 code 11): u16 L, u8 link type, u16 session, u8 ack,
//     u16 mode, u16 n, user, u16 m, Base64("user:password"), u16 0
//   login reply (class 1): u8 link type, u16 session, u8 ack, u16 keep-alive
//   command (class 0 code 41/51) and its reply (class 1): u16 length, data
//   stream command data (little-endian): u32 0xA001, u32 type, u32 group,
//     u32 user data, u16 channel
//   stream reply data (little-endian): u32 result, u32 group, u32 user data,
//     u16 MemoryID, u16 channel
//   channel request (class 7, code = operation) u16 MemoryID; answer class 6
//   unit header: u16 0x0E0F, u16 channel (the MemoryID), u16 seq, u16 kind,
//     u32 length; a video unit (kind 1, length 46) carries its record: six
//     u32 frame words as they lie in memory (little-endian: seconds,
//     milliseconds, channel, codec, width, height), u32 block count, u32
//     total bytes, two u32 words, u32 first block's word (the codec), u8
//     frame type (1 key frame, 17 other frame), u8 1; then the frame's bytes
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/rt/Clock.h"
#include "tools/testclips/TestClip.h"

namespace layoutrec {

struct Options {
    std::string address = "127.0.0.2";
    std::string user = "admin";
    std::string password = "test-pass";
    uint8_t ack = 0;
    testclips::Clip clip;
    uint16_t channels = 4;  // channels 1..channels exist
};

class LayoutRecorder {
public:
    explicit LayoutRecorder(Options o) : m_o(std::move(o)) {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        ::inet_pton(AF_INET, m_o.address.c_str(), &a.sin_addr);
        if (::bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(m_listen, 16) != 0)
            return;
        socklen_t n = sizeof a;
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &n);
        m_port = ntohs(a.sin_port);
        NonBlocking(m_listen);
        m_thread = std::thread([this] { Run(); });
    }
    ~LayoutRecorder() {
        m_running = false;
        if (m_thread.joinable()) m_thread.join();
        for (auto& c : m_conns) ::close(c->fd);
        ::close(m_listen);
    }
    uint16_t Port() const { return m_port; }

    // Stream commands go unanswered while on, as a recorder that takes them
    // and never replies.
    void SetStreamSilent(bool on) { m_silent = on; }
    void SetStreamResult(uint32_t result) { m_result = result; }
    // A playback group whose recording starts at `begin` (seconds since 1970).
    void OpenGroup(uint32_t group, int64_t begin) {
        std::lock_guard lk(m_m);
        m_groups[group] = begin;
    }

    int Logins() const { return m_logins; }                         // control links logged in
    int StreamCommands() const { return m_commands; }               // stream commands received
    int NewestSessionCommands() const { return m_newestCommands; }  // ... on the newest session
    int OpenSessions() const { return m_openSessions; }             // control links logged in and not closed
    int MostOpenSessions() const { return m_mostOpen; }

private:
    struct Stream {
        uint16_t memoryId = 0;
        uint16_t channel = 0;
        uint32_t group = 0;  // 0 live
        int64_t begin = 0;   // playback: the recording's start
        bool open = false, started = false, awaitingAck = false;
        uint16_t seq = 0;
        uint64_t index = 0;  // the next clip frame
        std::chrono::microseconds due{0};
    };
    struct Session {
        int control = -1, data = -1;  // fds
        uint8_t ack = 0;
        std::map<uint16_t, Stream> streams;
    };
    struct Conn {
        int fd = -1;
        bool loggedIn = false;
        uint8_t linkType = 0;
        uint16_t session = 0;
        std::vector<uint8_t> rx, tx;
    };

    static void NonBlocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK); }
    static uint16_t Be16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
    static void Put16(std::vector<uint8_t>& b, uint16_t v) {
        b.push_back(static_cast<uint8_t>(v >> 8));
        b.push_back(static_cast<uint8_t>(v));
    }
    static void Put32(std::vector<uint8_t>& b, uint32_t v) {
        Put16(b, static_cast<uint16_t>(v >> 16));
        Put16(b, static_cast<uint16_t>(v));
    }
    static void PutLe32(std::vector<uint8_t>& b, uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    static void PutLe16(std::vector<uint8_t>& b, uint16_t v) {
        b.push_back(static_cast<uint8_t>(v));
        b.push_back(static_cast<uint8_t>(v >> 8));
    }
    static uint32_t Le32(const uint8_t* p) {
        return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
    }
    static std::vector<uint8_t> Header(uint8_t cls, uint8_t code, uint16_t seq) {
        std::vector<uint8_t> b{cls, code};
        Put16(b, seq);
        return b;
    }
    static std::string Base64(const std::string& in) {
        static const char* k = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        std::string out;
        for (std::size_t i = 0; i < in.size(); i += 3) {
            uint32_t v = uint32_t(uint8_t(in[i])) << 16;
            if (i + 1 < in.size()) v |= uint32_t(uint8_t(in[i + 1])) << 8;
            if (i + 2 < in.size()) v |= uint8_t(in[i + 2]);
            out += k[(v >> 18) & 63];
            out += k[(v >> 12) & 63];
            out += i + 1 < in.size() ? k[(v >> 6) & 63] : '=';
            out += i + 2 < in.size() ? k[v & 63] : '=';
        }
        return out;
    }

    Conn* ConnOf(int fd) {
        for (auto& c : m_conns)
            if (c->fd == fd) return c.get();
        return nullptr;
    }

    void Run() {
        while (m_running) {
            std::vector<pollfd> fds{{m_listen, POLLIN, 0}};
            for (auto& c : m_conns)
                fds.push_back({c->fd, static_cast<short>(POLLIN | (c->tx.empty() ? 0 : POLLOUT)), 0});
            ::poll(fds.data(), fds.size(), 2);
            if (fds[0].revents & POLLIN) Accept();
            for (std::size_t i = 1; i < fds.size(); ++i) {
                Conn* c = ConnOf(fds[i].fd);
                if (!c) continue;
                if (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) Read(*c);
                Write(*c);
            }
            std::erase_if(m_conns, [](const std::unique_ptr<Conn>& c) { return c->fd < 0; });
            Feed();
        }
    }

    void Accept() {
        for (;;) {
            const int fd = ::accept(m_listen, nullptr, nullptr);
            if (fd < 0) return;
            NonBlocking(fd);
            int one = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            auto c = std::make_unique<Conn>();
            c->fd = fd;
            m_conns.push_back(std::move(c));
        }
    }

    void Close(Conn& c) {
        if (c.fd < 0) return;
        ::close(c.fd);
        const int fd = c.fd;
        c.fd = -1;
        for (auto it = m_sessions.begin(); it != m_sessions.end(); ++it) {
            Session& s = it->second;
            if (s.control != fd && s.data != fd) continue;
            // A session ends with either of its links.
            const int other = s.control == fd ? s.data : s.control;
            if (s.control >= 0) --m_openSessions;
            m_sessions.erase(it);
            if (Conn* o = ConnOf(other)) {
                ::close(o->fd);
                o->fd = -1;
            }
            break;
        }
    }

    void Read(Conn& c) {
        uint8_t buf[4096];
        for (;;) {
            const ssize_t n = ::recv(c.fd, buf, sizeof buf, 0);
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) return Close(c);
            if (n < 0) break;
            c.rx.insert(c.rx.end(), buf, buf + n);
        }
        while (c.fd >= 0 && Handle(c)) {
        }
    }

    void Write(Conn& c) {
        while (c.fd >= 0 && !c.tx.empty()) {
            const ssize_t n = ::send(c.fd, c.tx.data(), c.tx.size(), MSG_NOSIGNAL);
            if (n <= 0) {
                if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) Close(c);
                return;
            }
            c.tx.erase(c.tx.begin(), c.tx.begin() + n);
        }
    }
    void Send(Conn& c, const std::vector<uint8_t>& b) { c.tx.insert(c.tx.end(), b.begin(), b.end()); }

    // One packet off the front of rx; false when more bytes are needed.
    bool Handle(Conn& c) {
        std::vector<uint8_t>& r = c.rx;
        if (!c.loggedIn) return Login(c);
        if (c.linkType == 1) return DataUnit(c);
        if (r.size() < 4) return false;
        const uint8_t cls = r[0], code = r[1];
        const uint16_t seq = Be16(&r[2]);
        Session& s = m_sessions[c.session];
        std::size_t used = 4;
        if (cls == 0 && (code == 21 || code == 31)) {  // keep-alive, close
            Send(c, Header(1, 0, seq));
        } else if (cls == 0 && (code == 41 || code == 51)) {
            if (r.size() < 6) return false;
            const uint16_t n = Be16(&r[4]);
            if (r.size() < 6u + n) return false;
            used = 6u + n;
            if (s.ack) Send(c, Header(2, 0, seq));
            Command(c, s, seq, std::vector<uint8_t>(r.begin() + 6, r.begin() + 6 + n));
        } else if (cls == 3 || cls == 5) {  // acknowledgements of replies and notifications
        } else if (cls == 7) {
            if (r.size() < 6) return false;
            used = 6;
            ChannelRequest(c, s, code, seq, Be16(&r[4]));
        } else {
            Close(c);
            return false;
        }
        r.erase(r.begin(), r.begin() + static_cast<std::ptrdiff_t>(used));
        return true;
    }

    bool Login(Conn& c) {
        std::vector<uint8_t>& r = c.rx;
        if (r.size() < 6) return false;
        const uint16_t length = Be16(&r[4]);
        if (r.size() < 6u + length) return false;
        const uint8_t* b = &r[6];
        // Each length prefix must stay inside the body (L counts from the link type).
        const uint16_t n = length >= 10 ? Be16(b + 6) : 0;
        const uint16_t m = length >= 10u + n ? Be16(b + 8 + n) : 0;
        if (length < 12u + n + m) {
            Close(c);
            return false;
        }
        const uint8_t type = b[0];
        const uint16_t session = Be16(b + 1);
        const std::string user(reinterpret_cast<const char*>(b + 8), n);
        const std::string credentials(reinterpret_cast<const char*>(b + 10 + n), m);
        const uint16_t seq = Be16(&r[2]);
        r.erase(r.begin(), r.begin() + 6 + length);
        const bool ok = user == m_o.user && credentials == Base64(m_o.user + ":" + m_o.password);
        std::vector<uint8_t> reply = Header(1, ok ? 0 : 32, seq);
        reply.push_back(type);
        uint16_t id = 0;
        if (ok && type == 0) {
            id = ++m_nextSession;
            Session& s = m_sessions[id];
            s.control = c.fd;
            s.ack = m_o.ack;
            ++m_logins;
            m_newest = id;
            m_newestCommands = 0;
            m_mostOpen = std::max(m_mostOpen.load(), ++m_openSessions);
        } else if (ok && type == 1 && m_sessions.count(session) && m_sessions[session].data < 0) {
            id = session;
            m_sessions[session].data = c.fd;
        }
        Put16(reply, id);
        reply.push_back(id ? m_o.ack : 0);
        Put16(reply, type == 0 && id ? 20 : 0);
        if (!id) reply[1] = ok ? 33 : 32;
        Send(c, reply);
        if (!id) {
            Write(c);
            Close(c);
            return false;
        }
        c.loggedIn = true;
        c.linkType = type;
        c.session = id;
        return true;
    }

    void Command(Conn& c, Session& s, uint16_t seq, const std::vector<uint8_t>& d) {
        if (d.size() < 18 || Le32(d.data()) != 0xA001) return;  // only the stream command is known here
        ++m_commands;
        if (m_sessions.count(m_newest) && &m_sessions[m_newest] == &s) ++m_newestCommands;
        if (m_silent) return;
        const uint32_t type = Le32(&d[4]), group = Le32(&d[8]), userData = Le32(&d[12]);
        const uint16_t channel = static_cast<uint16_t>(d[16] | (d[17] << 8));
        uint32_t result = m_result;
        int64_t begin = 0;
        if (channel < 1 || channel > m_o.channels || (type != 1 && type != 2)) result = 1;
        if (type == 1) {
            std::lock_guard lk(m_m);
            auto g = m_groups.find(group);
            if (g == m_groups.end())
                result = 1;
            else
                begin = g->second;
        }
        uint16_t memoryId = 0;
        if (result == 0) {
            memoryId = static_cast<uint16_t>(2001 + m_nextMemory++);
            Stream& st = s.streams[memoryId];
            st.memoryId = memoryId;
            st.channel = channel;
            st.group = type == 1 ? group : 0;
            st.begin = begin;
        }
        std::vector<uint8_t> reply = Header(1, 0, seq);
        Put16(reply, 16);
        PutLe32(reply, result);
        PutLe32(reply, group);
        PutLe32(reply, userData);
        PutLe16(reply, memoryId);
        PutLe16(reply, channel);
        Send(c, reply);
    }

    void ChannelRequest(Conn& c, Session& s, uint8_t op, uint16_t seq, uint16_t memoryId) {
        auto it = s.streams.find(memoryId);
        uint8_t status = 0;
        if (it == s.streams.end()) {
            status = 29;
        } else if (op == 0) {
            it->second.open = true;
        } else if (op == 1) {
            it->second.started = true;
            it->second.due = rt::GetClock().Monotonic();
        } else if (op == 2) {
            it->second.started = false;
        } else if (op == 3) {
            s.streams.erase(it);
        } else {
            return;
        }
        Send(c, Header(6, status, seq));
    }

    // The data link brings only acknowledgements (kind 4094) of our units.
    bool DataUnit(Conn& c) {
        std::vector<uint8_t>& r = c.rx;
        if (r.size() < 12) return false;
        const uint16_t channel = Be16(&r[2]), seq = Be16(&r[4]), kind = Be16(&r[6]);
        r.erase(r.begin(), r.begin() + 12);
        auto s = m_sessions.find(c.session);
        if (kind != 4094 || s == m_sessions.end()) return true;
        auto st = s->second.streams.find(channel);
        if (st != s->second.streams.end() && st->second.awaitingAck && st->second.seq == seq) {
            st->second.awaitingAck = false;
            ++st->second.seq;
        }
        return true;
    }

    // Sends the frames that are due on every started stream.
    void Feed() {
        const auto now = rt::GetClock().Monotonic();
        const uint32_t fps = m_o.clip.fps ? m_o.clip.fps : 25;
        const auto period = std::chrono::microseconds(1000000 / fps);
        for (auto& [id, s] : m_sessions) {
            Conn* data = ConnOf(s.data);
            if (!data) continue;
            for (auto& [memoryId, st] : s.streams) {
                if (!st.open || !st.started || st.awaitingAck || !data->tx.empty() || st.due > now) continue;
                // A clock that jumped far ahead: on from now, no burst.
                if (now - st.due > 4 * period) st.due = now;
                st.due += period;
                SendFrame(*data, s, st, period);
            }
        }
    }

    void SendFrame(Conn& c, Session& s, Stream& st, std::chrono::microseconds period) {
        const auto& frames = m_o.clip.frames;
        if (frames.empty()) return;
        const testclips::Frame& f = frames[st.index % frames.size()];
        uint32_t sec, ms;
        if (st.group) {
            const int64_t at = st.begin * 1000 + static_cast<int64_t>(st.index) * (period.count() / 1000);
            sec = static_cast<uint32_t>(at / 1000);
            ms = static_cast<uint32_t>(at % 1000);
        } else {
            const rt::TimeOfDay t = rt::GetClock().Now();
            sec = static_cast<uint32_t>(t.sec);
            ms = static_cast<uint32_t>(t.msec);
        }
        ++st.index;
        const uint32_t codec = testclips::MediaCodecOf(f.codec);
        const uint32_t total = static_cast<uint32_t>(f.data.size());
        std::vector<uint8_t> u;
        Put16(u, 0x0E0F);
        Put16(u, st.memoryId);
        Put16(u, st.seq);
        Put16(u, 1);
        Put32(u, 46);
        for (uint32_t w :
             {sec, ms, uint32_t(st.channel), codec, uint32_t(m_o.clip.width), uint32_t(m_o.clip.height)})
            PutLe32(u, w);
        Put32(u, (total + 1599) / 1600);
        Put32(u, total);
        Put32(u, 0);
        Put32(u, 0);
        Put32(u, codec);
        u.push_back(f.key ? 1 : 17);
        u.push_back(1);
        u.insert(u.end(), f.data.begin(), f.data.end());
        Send(c, u);
        if (s.ack)
            st.awaitingAck = true;
        else
            ++st.seq;
    }

    Options m_o;
    int m_listen = -1;
    uint16_t m_port = 0;
    std::thread m_thread;
    std::atomic<bool> m_running{true};
    std::atomic<bool> m_silent{false};
    std::atomic<uint32_t> m_result{0};
    std::mutex m_m;
    std::map<uint32_t, int64_t> m_groups;  // under m_m
    std::atomic<int> m_logins{0}, m_commands{0}, m_newestCommands{0}, m_openSessions{0}, m_mostOpen{0};
    // The thread's own.
    std::vector<std::unique_ptr<Conn>> m_conns;
    std::map<uint16_t, Session> m_sessions;
    uint16_t m_nextSession = 0;
    uint16_t m_newest = 0;
    uint16_t m_nextMemory = 0;
};

}  // namespace layoutrec
