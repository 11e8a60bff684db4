// One TCP link of the session transport: its socket, a receive buffer that
// collects bytes until whole packets can be taken from it, and a queue of
// packets to write (one write in flight at a time, in order).
//
// Runs on the transport's poll thread only. The owner parses what arrived in
// OnData and takes whole packets with Consume(); reading goes on by itself
// after OnData unless the owner paused it or reset the link. Reset()
// destroys the socket: none of its pending handlers runs afterwards.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "platform/rt/IoLoop.h"

namespace vtc {

class VtcLink {
public:
    using DataFn = std::function<void()>;
    using EndFn = std::function<void(rt::Status)>;  // the read ended (kEndOfFile) or failed
    using DoneFn = std::function<void(rt::Status)>;

    // Room for the largest packet that is ever parsed whole (a login of
    // 1030 bytes), several times over.
    static constexpr std::size_t kReceiveArea = 4096;

    explicit VtcLink(rt::IoLoop& loop);
    ~VtcLink();
    VtcLink(const VtcLink&) = delete;
    VtcLink& operator=(const VtcLink&) = delete;

    void SetHandlers(DataFn onData, EndFn onEnd);

    // A new socket (the old one, if any, is destroyed first).
    rt::TcpSocket& NewSocket();
    rt::TcpSocket* Socket() { return m_socket.get(); }
    bool IsOpen() const { return m_socket != nullptr; }

    // Destroys the socket without calling its handlers and forgets the
    // received bytes and the packets still queued (their done is not called).
    void Reset();

    // Starts a read when none is pending, the link is open and not paused.
    void StartReading();
    void Pause(bool paused) { m_paused = paused; }
    bool Paused() const { return m_paused; }

    const uint8_t* Data() const { return m_rx.data(); }
    std::size_t Size() const { return m_rxLen; }
    void Consume(std::size_t n);

    // Queues a packet; `done` (optional) runs when it was written or failed.
    void Send(const uint8_t* bytes, std::size_t length, DoneFn done = {});
    bool Writing() const { return !m_tx.empty(); }

    // Increases on every Reset(); lets callers see whether a callback they
    // made closed the link.
    uint64_t Generation() const { return m_gen; }

private:
    struct Out {
        std::vector<uint8_t> bytes;
        DoneFn done;
    };
    void WriteFront();
    void OnRead(rt::Status st, std::size_t n);
    void OnWritten(rt::Status st);

    rt::IoLoop& m_loop;
    std::unique_ptr<rt::TcpSocket> m_socket;
    std::vector<uint8_t> m_rx;
    std::size_t m_rxLen = 0;
    bool m_reading = false;
    bool m_paused = false;
    std::deque<Out> m_tx;
    uint64_t m_gen = 0;
    DataFn m_onData;
    EndFn m_onEnd;
};

}  // namespace vtc
