// Helpers for the transport's tests: an event recorder standing in for the
// modules' queues, a bounded poll loop, and raw peers that speak the wire
// format by hand (a fake recorder and a bare client).
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/rt/Clock.h"
#include "platform/rt/IoLoop.h"
#include "session/transport/VtcMessages.h"
#include "session/transport/VtcWire.h"

namespace vtctest {

using namespace std::chrono_literals;

// Loopback, but not 127.0.0.1: callers treat "localhost" specially.
inline const char* const kHost = "127.0.0.2";
// The modules the sides post their events to: the one that opened a
// session, and the consumer of the listening side.
inline constexpr uint16_t kOpener = 7;
inline constexpr uint16_t kConsumer = 3;

struct Event {
    uint16_t dest = 0;
    uint16_t id = 0;
    std::vector<uint8_t> bytes;
    template <class T>
    T As() const {
        T t{};
        std::memcpy(&t, bytes.data(), std::min(sizeof t, bytes.size()));
        return t;
    }
};

// Records every event; `refuse` makes the next posts fail as a full queue
// would; `then` (optional) sees each recorded event, as a consumer would.
struct Recorder {
    std::vector<Event> events;
    int refuse = 0;
    std::function<void(const Event&)> then;
    vtc::PostFn Fn() {
        return [this](uint16_t dest, uint16_t id, const void* p, uint32_t n) {
            if (refuse > 0) {
                --refuse;
                return false;
            }
            const auto* b = static_cast<const uint8_t*>(p);
            events.push_back({dest, id, std::vector<uint8_t>(b, b + n)});
            if (then) then(events.back());
            return true;
        };
    }
    std::size_t Count(uint16_t id) const {
        std::size_t n = 0;
        for (const Event& e : events) n += e.id == id;
        return n;
    }
    const Event* Last(uint16_t id) const {
        for (auto it = events.rbegin(); it != events.rend(); ++it)
            if (it->id == id) return &*it;
        return nullptr;
    }
};

// Polls (real time, bounded) until `done` holds; timers move only with the clock.
// The predicate is asked once per round and never again after it held, so
// it may take what it found.
template <class Pred>
bool RunUntil(rt::IoLoop& loop, Pred done, int rounds = 3000) {
    for (int i = 0; i < rounds; ++i) {
        if (done()) return true;
        loop.Poll(1ms);
    }
    return done();
}
inline void Settle(rt::IoLoop& loop, int rounds = 30) {
    for (int i = 0; i < rounds; ++i) loop.Poll(1ms);
}

// One raw TCP connection with a receive buffer and a packet reader.
struct RawLink {
    explicit RawLink(rt::IoLoop& loop) : sock(std::make_unique<rt::TcpSocket>(loop)) {}
    std::unique_ptr<rt::TcpSocket> sock;
    std::vector<uint8_t> rx;
    uint8_t chunk[2048];
    bool ended = false;
    bool loggedIn = false;
    uint8_t role = 0;                       // 1 control, 2 data (fake recorder)
    std::vector<std::vector<uint8_t>> out;  // keeps sent bytes alive

    void Read() {
        sock->Receive(chunk, sizeof chunk, [this](rt::Status st, std::size_t n) {
            if (st == rt::kCancelled) return;
            if (st != rt::kSuccess || n == 0) {
                ended = true;
                return;
            }
            rx.insert(rx.end(), chunk, chunk + n);
            Read();
        });
    }
    void Send(std::vector<uint8_t> bytes) {
        out.push_back(std::move(bytes));
        sock->Send(out.back().data(), out.back().size(), [](rt::Status, std::size_t) {});
    }
    // Takes one packet of the given body kind when it is all there.
    bool Take(vtc::VtcBody body, vtc::Packet& p, std::vector<uint8_t>& data) {
        const int n = vtc::VtcParsePacket(rx.data(), rx.size(), body, p);
        if (n <= 0) return false;
        data.assign(rx.begin(), rx.begin() + n);
        rx.erase(rx.begin(), rx.begin() + n);
        return true;
    }
    vtc::VtcPacketHeader Peek() const { return vtc::VtcParseHeader(rx.data()); }
    bool HasHeader() const { return rx.size() >= vtc::VTC_HEADER_SIZE; }
};

inline std::vector<uint8_t> Header(uint8_t cls, uint8_t code, uint16_t seq) {
    std::vector<uint8_t> b(4);
    vtc::VtcComposeHeader(b.data(), cls, code, seq);
    return b;
}

inline std::vector<uint8_t> Login(uint8_t type, uint16_t sid, uint16_t seq, const std::string& user,
                                  const std::string& pw, uint8_t ack = 0) {
    std::vector<uint8_t> b(vtc::VTC_MAX_LOGIN_PACKET);
    vtc::VtcComposeHeader(b.data(), vtc::VTC_CLASS_REQUEST, vtc::VTC_CODE_OPEN, seq);
    const int n = vtc::VtcComposeConnect(type, sid, ack, 0, user, pw, b.data() + 4, b.size() - 4);
    b.resize(4 + static_cast<std::size_t>(n));
    return b;
}

inline std::vector<uint8_t> DataPacket(uint8_t cls, uint8_t code, uint16_t seq, const std::string& text) {
    std::vector<uint8_t> b(vtc::VTC_MAX_DATA_PACKET);
    b.resize(vtc::VtcComposeData(b.data(), cls, code, seq, text.data(), text.size()));
    return b;
}

inline std::vector<uint8_t> ConnectReplyPacket(uint8_t status, uint16_t seq, vtc::VtcConnectReply r) {
    std::vector<uint8_t> b(10);
    vtc::VtcComposeHeader(b.data(), vtc::VTC_CLASS_REPLY, status, seq);
    vtc::VtcComposeConnectReply(b.data() + 4, r);
    return b;
}

// A recorder stand-in that logs every packet the client sends. It answers
// logins (control link: session 1, keep-alive `keepAlive`) and, when told
// to, keep-alives and closes; commands it only records.
struct FakeRecorder {
    explicit FakeRecorder(rt::IoLoop& l) : loop(l), listener(l) {
        EXPECT_EQ(listener.Listen(kHost, 0), rt::kSuccess);
        Accept();
    }
    rt::IoLoop& loop;
    rt::TcpListener listener;
    std::vector<std::unique_ptr<RawLink>> links;
    uint16_t keepAlive = 20;
    uint8_t loginStatus = 0;
    bool answerKeepAlive = true;
    bool answerClose = true;
    uint16_t seq = 0;  // the server's own counter
    struct Received {
        vtc::VtcPacketHeader h;
        std::string data;
        std::chrono::microseconds at;
    };
    std::vector<Received> received;  // on the control links, after login
    std::vector<vtc::VtcConnectRequest> logins;

    uint16_t Port() const { return listener.Port(); }
    // The newest control link.
    RawLink* Control() {
        for (auto it = links.rbegin(); it != links.rend(); ++it)
            if ((*it)->role == 1) return it->get();
        return nullptr;
    }

    void Accept() {
        links.push_back(std::make_unique<RawLink>(loop));
        RawLink* l = links.back().get();
        listener.Accept(*l->sock, [this, l](rt::Status st, std::size_t) {
            if (st != rt::kSuccess) return;
            l->Read();
            Accept();
        });
    }
    std::size_t Count(uint8_t cls, uint8_t code = 0xFF) const {
        std::size_t n = 0;
        for (const auto& r : received) n += r.h.cls == cls && (code == 0xFF || r.h.code == code);
        return n;
    }
    // Handles what arrived; call between polls.
    void Pump() {
        for (std::size_t i = 0; i + 1 < links.size(); ++i) {
            RawLink& l = *links[i];
            vtc::Packet p;
            std::vector<uint8_t> bytes;
            while (l.HasHeader()) {
                if (!l.loggedIn) {
                    if (!l.Take(vtc::VtcBody::Login, p, bytes)) break;
                    vtc::VtcConnectRequest r;
                    vtc::VtcParseConnect(p.data, p.length, r);
                    logins.push_back(r);
                    l.loggedIn = true;
                    l.role = r.linkType == vtc::VTC_LINK_CONTROL ? 1 : 2;
                    const bool control = r.linkType == vtc::VTC_LINK_CONTROL;
                    l.Send(ConnectReplyPacket(loginStatus, p.header.seq,
                                              {r.linkType, uint16_t(loginStatus ? 0 : 1), r.ack,
                                               uint16_t(control ? keepAlive : 0)}));
                    continue;
                }
                if (l.role != 1) {  // data link: nothing is read here
                    l.rx.clear();
                    break;
                }
                if (!l.Take(vtc::VtcServerBody(l.Peek()), p, bytes)) break;
                received.push_back({p.header, std::string(reinterpret_cast<const char*>(p.data), p.length),
                                    rt::GetClock().Monotonic()});
                if (p.header.cls == vtc::VTC_CLASS_REQUEST && p.header.code == vtc::VTC_CODE_KEEPALIVE &&
                    answerKeepAlive)
                    l.Send(Header(vtc::VTC_CLASS_REPLY, 0, p.header.seq));
                if (p.header.cls == vtc::VTC_CLASS_REQUEST && p.header.code == vtc::VTC_CODE_CLOSE &&
                    answerClose)
                    l.Send(Header(vtc::VTC_CLASS_REPLY, 0, p.header.seq));
            }
        }
    }
};

}  // namespace vtctest
