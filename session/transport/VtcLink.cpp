#include "session/transport/VtcLink.h"

#include <cstring>

namespace vtc {

VtcLink::VtcLink(rt::IoLoop& loop) : m_loop(loop), m_rx(kReceiveArea) {}

VtcLink::~VtcLink() {
    Reset();
}

void VtcLink::SetHandlers(DataFn onData, EndFn onEnd) {
    m_onData = std::move(onData);
    m_onEnd = std::move(onEnd);
}

rt::TcpSocket& VtcLink::NewSocket() {
    Reset();
    m_socket = std::make_unique<rt::TcpSocket>(m_loop);
    return *m_socket;
}

void VtcLink::Reset() {
    ++m_gen;
    m_socket.reset();
    m_rxLen = 0;
    m_reading = false;
    m_paused = false;
    m_tx.clear();
}

void VtcLink::StartReading() {
    if (!m_socket || m_reading || m_paused || m_rxLen >= m_rx.size()) return;
    m_reading = true;
    const uint64_t gen = m_gen;
    m_socket->Receive(m_rx.data() + m_rxLen, m_rx.size() - m_rxLen,
                      [this, gen](rt::Status st, std::size_t n) {
                          if (gen == m_gen) OnRead(st, n);
                      });
}

void VtcLink::OnRead(rt::Status st, std::size_t n) {
    m_reading = false;
    if (st == rt::kCancelled) return;
    if (st != rt::kSuccess || n == 0) {
        if (m_onEnd) m_onEnd(st == rt::kSuccess ? rt::kEndOfFile : st);
        return;
    }
    m_rxLen += n;
    const uint64_t gen = m_gen;
    if (m_onData) m_onData();
    if (gen == m_gen) StartReading();
}

void VtcLink::Consume(std::size_t n) {
    if (n >= m_rxLen) {
        m_rxLen = 0;
        return;
    }
    std::memmove(m_rx.data(), m_rx.data() + n, m_rxLen - n);
    m_rxLen -= n;
}

void VtcLink::Send(const uint8_t* bytes, std::size_t length, DoneFn done) {
    if (!m_socket) {
        // The link is gone: report the failure on the poll thread, never
        // from inside the caller.
        if (done) m_loop.Post([done = std::move(done)] { done(rt::kInvalidOperation); });
        return;
    }
    m_tx.push_back({std::vector<uint8_t>(bytes, bytes + length), std::move(done)});
    if (m_tx.size() == 1) WriteFront();
}

void VtcLink::WriteFront() {
    const uint64_t gen = m_gen;
    Out& out = m_tx.front();
    m_socket->Send(out.bytes.data(), out.bytes.size(), [this, gen](rt::Status st, std::size_t) {
        if (gen == m_gen) OnWritten(st);
    });
}

void VtcLink::OnWritten(rt::Status st) {
    if (st == rt::kCancelled) return;
    DoneFn done = std::move(m_tx.front().done);
    m_tx.pop_front();
    const uint64_t gen = m_gen;
    if (done) done(st);
    if (gen != m_gen) return;
    if (st != rt::kSuccess) return;  // the owner closes the link
    if (!m_tx.empty()) WriteFront();
}

}  // namespace vtc
