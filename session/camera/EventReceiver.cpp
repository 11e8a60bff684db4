#include "session/camera/EventReceiver.h"

#include <arpa/inet.h>

#include <chrono>
#include <cstdio>
#include <cstring>

EventReceiver::EventReceiver(rt::IoLoop& loop)
    : m_loop(loop), m_buffer(std::make_unique<char[]>(kEventStreamBufferSize)) {
    m_stream.data = m_buffer.get();
}

EventReceiver::~EventReceiver() {
    Stop();
}

int EventReceiver::Start(const std::string& host, uint16_t port, const std::string& user,
                         const std::string& password, int channel, int triggerMode, const EventBrandRow& row,
                         StatusFn status, EventFn event) {
    Stop();
    in_addr address{};
    auto socket = std::make_unique<rt::TcpSocket>(m_loop);
    // Binding opens the socket, so keep-alive is on before the connect.
    if (inet_pton(AF_INET, host.c_str(), &address) != 1 || socket->Bind("0.0.0.0", 0) != rt::kSuccess ||
        socket->SetKeepAlive(true, std::chrono::milliseconds(10000), std::chrono::milliseconds(5000)) !=
            rt::kSuccess) {
        std::fputs("receiver socket create error\n", stdout);
        return -3;
    }
    m_socket = std::move(socket);
    m_port = port;
    m_row = &row;
    m_status = std::move(status);
    m_stream.host = host;
    m_stream.user = user;
    m_stream.password = password;
    m_stream.channel = channel;
    m_stream.triggerMode = triggerMode;
    m_stream.request.clear();
    m_stream.Clear();
    m_stream.onEvent = std::move(event);
    m_state = State::Connecting;
    const uint64_t gen = ++m_gen;
    m_timer = m_loop.Schedule(std::chrono::seconds(kEventConnectTimeoutSec), [this, gen] {
        if (gen != m_gen) return;
        m_timer = 0;
        Report(gen, -2);
    });
    m_socket->Connect({host, port}, [this, gen](rt::Status st, std::size_t) { Connected(gen, st); });
    return 0;
}

void EventReceiver::Stop() {
    ++m_gen;
    if (m_timer) m_loop.Cancel(m_timer);
    m_timer = 0;
    // Destroying the socket cancels its operations without their handlers.
    m_socket.reset();
    m_state = State::Idle;
    m_stream.request.clear();
    m_stream.Clear();
}

bool EventReceiver::Report(uint64_t gen, int status) {
    if (status != 0) Stop();  // a failed connection is not used again
    StatusFn callback = m_status;
    if (callback) callback(status);
    return status == 0 && gen == m_gen;
}

void EventReceiver::Connected(uint64_t gen, rt::Status st) {
    if (gen != m_gen || st == rt::kCancelled) return;
    if (m_timer) m_loop.Cancel(m_timer);
    m_timer = 0;
    if (st != rt::kSuccess) {
        Report(gen, -5);
        return;
    }
    if (!Report(gen, 0)) return;
    m_stream.request.clear();
    if (m_row->buildStreamRequest) m_row->buildStreamRequest(m_stream);
    if (m_stream.request.empty()) return Receive(gen);
    m_state = State::Sending;
    m_socket->Send(m_stream.request.data(), m_stream.request.size(),
                   [this, gen](rt::Status s, std::size_t) { Sent(gen, s); });
}

void EventReceiver::Sent(uint64_t gen, rt::Status st) {
    if (gen != m_gen || st == rt::kCancelled) return;
    if (st != rt::kSuccess) {
        std::fputs("Receiver send failed\n", stdout);
        Report(gen, -3);
        return;
    }
    Receive(gen);
}

void EventReceiver::Receive(uint64_t gen) {
    m_state = State::Receiving;
    std::memset(m_stream.data, 0, kEventStreamBufferSize);
    m_stream.length = 0;
    m_socket->Receive(m_stream.data, kEventStreamBufferSize,
                      [this, gen](rt::Status s, std::size_t n) { Received(gen, s, n); });
}

void EventReceiver::Received(uint64_t gen, rt::Status st, std::size_t bytes) {
    if (gen != m_gen || st == rt::kCancelled) return;
    if (st != rt::kSuccess || bytes == 0) {
        Report(gen, -5);
        return;
    }
    m_stream.length += bytes;
    if (m_row->parseStream) {
        if (m_row->parseStream(m_stream) != 0) {
            Report(gen, -3);
            return;
        }
    } else {
        m_stream.KeepTail(m_stream.length);  // no parser: nothing to keep
    }
    if (m_stream.length >= kEventStreamBufferSize) {
        Report(gen, -3);
        return;
    }
    m_socket->Receive(m_stream.data + m_stream.length, kEventStreamBufferSize - m_stream.length,
                      [this, gen](rt::Status s, std::size_t n) { Received(gen, s, n); });
}
