// A fake name server for the resolver's tests: answers A queries on a
// loopback address from a table, on a thread of its own.
#pragma once

#include <arpa/inet.h>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/rt/IoLoop.h"
#include "platform/rt/Thread.h"

namespace dnstest {

// The reply for one name; the defaults give success with no records. rcode is merged into the low
// four bits of the flags, so it must stay within 0 to 15.
struct Answer {
    int rcode = 0;
    std::string cname;                   // answer with a CNAME to this name first
    std::vector<std::string> addresses;  // A records (of the CNAME target when there is one)
    bool otherType = false;              // the name's answer is an MX record
    bool silent = false;                 // never answer
    uint32_t ttl = 300;
};

// An address in network order as dotted text.
inline std::string Dotted(uint32_t a) {
    char t[INET_ADDRSTRLEN];
    inet_ntop(AF_INET, &a, t, sizeof t);
    return t;
}

// Writes each label behind its length byte and ends with a zero: "nvr.site" becomes 3 nvr 4 site
// 0. Label lengths are not checked, so callers keep them to 63 bytes.
inline void PutName(std::vector<uint8_t>& m, const std::string& name) {
    std::size_t start = 0;
    while (start < name.size()) {
        std::size_t dot = name.find('.', start);
        // The last label has no dot after it; taking the end of the text puts start past the size
        // and ends the loop.
        if (dot == std::string::npos) dot = name.size();
        m.push_back(static_cast<uint8_t>(dot - start));
        m.insert(m.end(), name.begin() + static_cast<std::ptrdiff_t>(start),
                 name.begin() + static_cast<std::ptrdiff_t>(dot));
        start = dot + 1;
    }
    m.push_back(0);
}

inline void PutU16(std::vector<uint8_t>& m, uint16_t v) {
    m.push_back(static_cast<uint8_t>(v >> 8));
    m.push_back(static_cast<uint8_t>(v));
}

// Lays out header, question and records in wire order. 0x8180 marks a response with recursion
// desired and available; rcode 3 makes it 0x8183.
inline std::vector<uint8_t> BuildReply(uint16_t id, const std::string& name, const Answer& a) {
    std::vector<uint8_t> m;
    PutU16(m, id);
    PutU16(m, static_cast<uint16_t>(0x8180 | a.rcode));
    PutU16(m, 1);
    // Must equal the number of record calls below: a CNAME with three addresses gives 4.
    const std::size_t count = a.addresses.size() + (a.cname.empty() ? 0 : 1) + (a.otherType ? 1 : 0);
    PutU16(m, static_cast<uint16_t>(count));
    PutU16(m, 0);
    PutU16(m, 0);
    PutName(m, name);
    PutU16(m, 1);
    PutU16(m, 1);
    auto record = [&](bool pointer, const std::string& owner, uint16_t type,
                      const std::vector<uint8_t>& data) {
        // 0xC0 12 is a compression pointer to offset 12, where the question's name starts right
        // after the header. It suits only records owned by that name; another owner is spelled
        // out.
        if (pointer) {
            m.push_back(0xC0);
            m.push_back(12);
        } else {
            PutName(m, owner);
        }
        PutU16(m, type);
        PutU16(m, 1);
        m.insert(m.end(), {uint8_t(a.ttl >> 24), uint8_t(a.ttl >> 16), uint8_t(a.ttl >> 8), uint8_t(a.ttl)});
        PutU16(m, static_cast<uint16_t>(data.size()));
        m.insert(m.end(), data.begin(), data.end());
    };
    if (a.otherType) record(true, name, 15, {0, 10, 0});
    if (!a.cname.empty()) {
        std::vector<uint8_t> target;
        PutName(target, a.cname);
        record(true, name, 5, target);
    }
    for (const std::string& addr : a.addresses) {
        in_addr ia{};
        inet_pton(AF_INET, addr.c_str(), &ia);
        // inet_pton leaves the address in network order, so its bytes go out as they lie in
        // memory.
        const auto* b = reinterpret_cast<const uint8_t*>(&ia);
        record(a.cname.empty(), a.cname, 1, {b[0], b[1], b[2], b[3]});
    }
    return m;
}

// The thread polls the loop, and the receive callback answers from the table. Tests call in from
// their own thread, so m_m guards the table, the hold flag and the held replies, while the counter
// and stop flag are atomic.
class FakeNameServer {
public:
    explicit FakeNameServer(const std::string& address = "127.0.0.2") : m_sock(m_loop) {
        // Port 0 lets the system pick a free port, which Port() then reports.
        m_sock.Bind(address, 0);
        Receive();
        m_thread = std::make_unique<rt::Thread>("fake-dns", [this] {
            while (!m_stop) m_loop.Poll(std::chrono::milliseconds(5));
        });
    }
    ~FakeNameServer() {
        // The flag must be set first, or the poll loop would not end. The thread object then goes
        // while the loop and socket it uses still exist.
        m_stop = true;
        m_thread.reset();
    }
    uint16_t Port() const { return m_sock.LocalPort(); }
    void Set(const std::string& name, const Answer& a) {
        std::lock_guard lk(m_m);
        m_answers[name] = a;
    }
    // Counts silent and held queries too, so a test can wait for the arrival of one that gets no
    // answer.
    int Queries() const { return m_queries; }
    // While held, answers are kept back; Release sends them.
    void Hold() {
        std::lock_guard lk(m_m);
        m_hold = true;
    }
    void Release() {
        std::vector<std::pair<std::vector<uint8_t>, rt::Endpoint>> held;
        {
            std::lock_guard lk(m_m);
            m_hold = false;
            held.swap(m_held);
        }
        // Sent after the lock is dropped, from the caller's thread and in order of arrival.
        for (auto& [reply, to] : held) m_sock.SendToNow(reply.data(), reply.size(), to);
    }

private:
    // Takes one datagram and arms itself again at the end; a cancelled receive returns early,
    // which ends the chain.
    void Receive() {
        m_sock.ReceiveFrom(m_rx, sizeof m_rx, [this](rt::Status st, std::size_t n, const rt::Endpoint& from) {
            if (st == rt::kCancelled) return;
            if (st == rt::kSuccess && n > 12) {
                ++m_queries;
                const uint16_t id = static_cast<uint16_t>((m_rx[0] << 8) | m_rx[1]);
                std::string name;
                // Rebuilds the dotted name from the labels, stopping at the zero length or at a
                // label that would run past the datagram.
                for (std::size_t p = 12; p < n && m_rx[p];) {
                    const std::size_t len = m_rx[p];
                    if (p + 1 + len > n) break;
                    if (!name.empty()) name += '.';
                    name.append(reinterpret_cast<const char*>(m_rx + p + 1), len);
                    p += 1 + len;
                }
                Answer a;
                {
                    std::lock_guard lk(m_m);
                    auto it = m_answers.find(name);
                    if (it != m_answers.end())
                        a = it->second;
                    else
                        a.rcode = 3;
                }
                if (!a.silent) {
                    auto reply = BuildReply(id, name, a);
                    // Checking the hold and storing the reply under one lock keeps Release from
                    // slipping in between and leaving the reply behind.
                    std::unique_lock lk(m_m);
                    if (m_hold) {
                        m_held.emplace_back(std::move(reply), from);
                    } else {
                        lk.unlock();
                        m_sock.SendToNow(reply.data(), reply.size(), from);
                    }
                }
            }
            // Comes last because the next receive fills the same m_rx that was just read.
            Receive();
        });
    }

    rt::IoLoop m_loop;
    rt::UdpSocket m_sock;
    uint8_t m_rx[1500] = {};
    std::mutex m_m;
    std::map<std::string, Answer> m_answers;
    std::atomic<int> m_queries{0};
    bool m_hold = false;  // under m_m
    std::vector<std::pair<std::vector<uint8_t>, rt::Endpoint>> m_held;
    std::atomic<bool> m_stop{false};
    std::unique_ptr<rt::Thread> m_thread;
};

}  // namespace dnstest
