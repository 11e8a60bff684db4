// A fake LAN of UDP devices for discovery tests: each responder binds an
// address and port (and optionally joins a multicast group), waits for a
// datagram that begins with its match bytes, and answers with its canned
// replies, to the sender or to a fixed port, after an optional delay.
//
//   fakelan::FakeLan lan;
//   auto i = lan.Add({.port = 0, .match = "80503736", .replies = {reply}});
//   lan.Start();                         // binds everything, starts the thread
//   ... probe lan.PortOf(i) ...
//   lan.Matched(i); lan.Log();           // what arrived
//
// Everything runs on one thread of its own; the getters may be called from
// any thread.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace fakelan {

struct Responder {
    std::string address = "127.0.0.1";   // address bound
    uint16_t port = 0;                   // 0 picks a free port
    std::string group;                   // multicast group joined, when not empty
    std::string match;                   // leading bytes a datagram must have (empty: any)
    std::vector<std::string> replies;    // each sent as one datagram
    uint16_t replyPort = 0;              // 0: the sender's port
    bool replyToPortHeader = false;      // answer to the port a "Port: N" line of the datagram names
    std::string replyFrom;               // source address of replies (empty: the bound socket)
    std::chrono::milliseconds delay{0};  // real time before answering
    std::chrono::microseconds gap{0};    // real time between two replies (a burst can overrun a queue)
    int answers = -1;                    // probes to answer (-1: every one)
};

class FakeLan {
public:
    FakeLan();
    ~FakeLan();
    FakeLan(const FakeLan&) = delete;
    FakeLan& operator=(const FakeLan&) = delete;

    // Before Start: adds a responder and returns its index.
    std::size_t Add(Responder responder);
    // Binds every responder and starts answering; false (with nothing
    // running) when one cannot be bound.
    bool Start();
    void Stop();

    uint16_t PortOf(std::size_t index) const;
    // Datagrams that matched responder `index`.
    int Matched(std::size_t index) const;
    // One line per datagram received: "<index> <from address>:<port> <length>".
    std::vector<std::string> Log() const;

private:
    struct Entry;
    void Run();

    std::vector<std::unique_ptr<Entry>> m_entries;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    int m_wakeFd[2] = {-1, -1};
    mutable std::mutex m_m;
    std::vector<std::string> m_log;
};

// A UDP port on 127.0.0.1 that was free a moment ago, not given before in
// this process and not given meanwhile to another process asking here.
uint16_t FreeUdpPort();

}  // namespace fakelan
