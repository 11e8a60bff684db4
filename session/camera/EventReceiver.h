// The alarm-stream connection of one watched camera: connects to the
// stream port with keep-alive on (probes after 10 s of silence, every 5 s),
// sends the brand's stream request, then hands everything the camera sends
// to the brand's stream parser (EventStreams.h) through a 16 KiB receive
// buffer; the events it reports go to the event callback as they are parsed.
//
// Threads: a connection belongs to one I/O loop and is started, stopped and
// reports on its poll thread only. Its status callback may stop it (or
// start it again); the connection touches nothing of itself afterwards.
//
// Statuses reported to the owner:
//    0  connected (the request goes out next)
//   -2  no connection within 20 s (on the injected clock)
//   -3  sending or receiving failed, the parser refused the data, or one
//       message did not fit the receive buffer
//   -5  the connection could not be made, or the camera closed it
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/rt/IoLoop.h"
#include "session/camera/EventBrands.h"
#include "session/camera/EventStreams.h"

inline constexpr int kEventConnectTimeoutSec = 20;

class EventReceiver {
public:
    enum class State { Idle, Connecting, Sending, Receiving };
    using StatusFn = std::function<void(int status)>;
    using EventFn = std::function<void(const EventStreamEvent& event)>;

    explicit EventReceiver(rt::IoLoop& loop);
    ~EventReceiver();
    EventReceiver(const EventReceiver&) = delete;
    EventReceiver& operator=(const EventReceiver&) = delete;

    // → 0 when the connect is under way; -3 when the socket cannot be made
    // (the host is no dotted IPv4 address, or keep-alive cannot be set).
    // A running connection is closed first.
    int Start(const std::string& host, uint16_t port, const std::string& user, const std::string& password,
              int channel, int triggerMode, const EventBrandRow& row, StatusFn status, EventFn event);
    // Closes the connection and clears its buffers; nothing is reported.
    void Stop();

    State GetState() const noexcept { return m_state; }
    uint16_t Port() const noexcept { return m_port; }

private:
    void Connected(uint64_t gen, rt::Status st);
    void Sent(uint64_t gen, rt::Status st);
    void Receive(uint64_t gen);
    void Received(uint64_t gen, rt::Status st, std::size_t bytes);
    // Reports to the owner; false when the owner closed or restarted the
    // connection meanwhile.
    bool Report(uint64_t gen, int status);

    rt::IoLoop& m_loop;
    State m_state = State::Idle;
    uint16_t m_port = 0;
    const EventBrandRow* m_row = nullptr;
    StatusFn m_status;
    std::unique_ptr<char[]> m_buffer;
    EventStream m_stream;
    std::unique_ptr<rt::TcpSocket> m_socket;
    rt::IoLoop::TimerId m_timer = 0;
    uint64_t m_gen = 0;
};
