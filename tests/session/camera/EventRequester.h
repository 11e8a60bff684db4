// A requester of the camera event receiver: a module of the message
// framework that sends the receiver's requests and reads what comes back,
// and the helpers the receiver's tests share.
#pragma once

#include <dirent.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/MCT.h"
#include "session/camera/EventBrands.h"
#include "session/camera/EventTCPClient.h"
#include "tools/fakehttp/CameraPersona.h"

namespace camevtest {

using namespace std::chrono_literals;

struct Message {
    uint16_t id = 0;
    uint16_t sender = 0;
    std::vector<uint8_t> payload;

    template <class T>
    T As() const {
        T out{};
        EXPECT_EQ(payload.size(), sizeof out) << "message 0x" << std::hex << id;
        std::memcpy(&out, payload.data(), std::min(sizeof out, payload.size()));
        return out;
    }
    EventTcpReply Reply() const { return As<EventTcpReply>(); }
};

class Requester {
public:
    Requester() {
        MCT_Create();
        m_module = MCT_RegisterModule(kEventTcpModuleType, 0, 0);
        EXPECT_NE(m_module, MCT_NO_MODULE);
    }
    ~Requester() {
        MCT_UnregisterModule(m_module);
        MCT_Destroy();
    }
    Requester(const Requester&) = delete;
    Requester& operator=(const Requester&) = delete;

    uint16_t Module() const { return m_module; }

    // Sends from this module, or as `from` (the module the answers go to).
    template <class T>
    void Send(uint16_t to, uint16_t id, const T& payload, uint16_t from = 0) {
        EXPECT_EQ(MCT_SendMessage(from ? from : m_module, id, 0, to, 0, 0, &payload, sizeof payload), MCT_OK);
    }

    // The next message within `limit` of real time (the runtime clock may
    // be a stepped one, so the wait polls).
    std::optional<Message> Next(std::chrono::milliseconds limit = 5s) {
        const auto until = std::chrono::steady_clock::now() + limit;
        for (;;) {
            Message m;
            m.payload.resize(1024);
            uint16_t length = static_cast<uint16_t>(m.payload.size());
            m.id = MCT_ReceiveMessage(m_module, &length, &m.sender, m.payload.data());
            if (m.id != 0) {
                m.payload.resize(length);
                return m;
            }
            if (std::chrono::steady_clock::now() > until) return std::nullopt;
            std::this_thread::sleep_for(2ms);
        }
    }
    // The next message, which must have this id.
    Message Expect(uint16_t id, std::chrono::milliseconds limit = 5s) {
        std::optional<Message> m = Next(limit);
        if (!m) {
            ADD_FAILURE() << "no message 0x" << std::hex << id;
            return {};
        }
        EXPECT_EQ(m->id, id) << std::hex << "got 0x" << m->id << " for 0x" << id;
        return *m;
    }
    // No message within `limit`.
    bool Quiet(std::chrono::milliseconds limit = 200ms) {
        std::optional<Message> m = Next(limit);
        if (m) ADD_FAILURE() << "unexpected message 0x" << std::hex << m->id;
        return !m;
    }

private:
    uint16_t m_module = MCT_NO_MODULE;
};

inline void Text(char (&field)[kEventTcpTextSize], const std::string& text) {
    std::memset(field, 0, sizeof field);
    std::memcpy(field, text.data(), std::min(text.size(), sizeof field));
}

inline EventTcpProbeRequest ProbeOf(const std::string& host, uint16_t port, int brand, int kind,
                                    uint32_t user, const std::string& name = "admin",
                                    const std::string& password = "secret") {
    EventTcpProbeRequest q{};
    Text(q.host, host);
    q.port = port;
    q.brand = brand;
    Text(q.user, name);
    Text(q.password, password);
    q.queryKind = kind;
    q.user_value = user;
    return q;
}

inline EventTcpWatchRequest WatchOf(const std::string& host, uint16_t port, int brand, int handle,
                                    uint32_t user, int mask = 3, int trigger = kTriggerNormallyClosed) {
    EventTcpWatchRequest q{};
    Text(q.host, host);
    q.httpPort = port;
    q.brand = brand;
    Text(q.user, "admin");
    Text(q.password, "secret");
    q.channel = 1;
    q.eventMask = mask;
    q.inputIndex = 0;
    q.triggerMode = trigger;
    q.handle = handle;
    q.statusUser = user;
    return q;
}

// The keep-alive settings of this process's TCP socket from local port
// `port` to peer port `peer` (the receiver's end of a stream connection):
// idle and interval in seconds, or nullopt when keep-alive is off or no such
// socket is open.
struct KeepAlive {
    int idle = 0;
    int interval = 0;
};
inline std::optional<KeepAlive> KeepAliveOf(uint16_t port, uint16_t peer) {
    DIR* dir = opendir("/proc/self/fd");
    if (!dir) return std::nullopt;
    std::optional<KeepAlive> found;
    while (dirent* e = readdir(dir)) {
        const int fd = std::atoi(e->d_name);
        if (fd <= 2) continue;
        sockaddr_in local{}, remote{};
        socklen_t length = sizeof local;
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) != 0 ||
            local.sin_family != AF_INET || ntohs(local.sin_port) != port)
            continue;
        length = sizeof remote;
        if (getpeername(fd, reinterpret_cast<sockaddr*>(&remote), &length) != 0 ||
            ntohs(remote.sin_port) != peer)
            continue;
        int on = 0, idle = 0, interval = 0;
        socklen_t n = sizeof on;
        getsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, &n);
        n = sizeof idle;
        getsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, &n);
        n = sizeof interval;
        getsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, &n);
        if (on) found = KeepAlive{idle, interval};
        break;
    }
    closedir(dir);
    return found;
}

// The receiver's end of the camera's newest stream connection is open and
// has keep-alive on, 10 s then every 5 s.
inline void ExpectStreamWithKeepAlive(const fakehttp::CameraPersona& cam) {
    ASSERT_TRUE(cam.WaitForStreamConnections(1, 5s));
    const auto c = cam.StreamConnections().back();
    EXPECT_TRUE(c.open);
    const auto keepAlive = KeepAliveOf(c.peerPort, cam.StreamPort());
    ASSERT_TRUE(keepAlive);
    EXPECT_EQ(keepAlive->idle, 10);
    EXPECT_EQ(keepAlive->interval, 5);
}

// Waits (real time, bounded) until `done` holds.
inline bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 5s) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

// Waits (real time, bounded) until the watched camera is in `state` with
// its stream connection in `stream` (-1: any).
inline bool WaitForCamera(int handle, int state, int stream = -1, std::chrono::milliseconds limit = 5s) {
    return WaitUntil(
        [&] {
            EventCameraInfo info;
            return EventTCPClient_Describe(handle, &info) == 0 && info.state == state &&
                   (stream < 0 || info.stream == stream);
        },
        limit);
}

}  // namespace camevtest
