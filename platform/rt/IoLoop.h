// The I/O loop of the component runtime: one per poll thread.
//
// A module that does network work owns an IoLoop and one thread that calls
// Poll() in a loop. Socket completions and timer callbacks run inside Poll(),
// on that thread, one at a time, with no lock of the loop held (so they may
// start new operations, schedule and cancel timers).
//
//   Poll(maxWait)   runs what is ready and the timers that are due, waiting
//                   at most maxWait (real time) for the first event
//   Wake()          any thread: makes a waiting Poll() return now
//   Post(fn)        any thread: runs fn inside the next Poll()
//   Post(call)      the same for a PostedCall, without an allocation
//   Schedule/Cancel any thread: timers on the injected clock (rt::GetClock()
//                   unless one is given), so a test steps a ManualClock and
//                   calls Poll(0) instead of sleeping
//
// Sockets (TcpSocket, TcpListener, UdpSocket) belong to one loop. Each is
// driven by one thread at a time: start operations from the poll thread
// (inside a completion) or through Post(). Every completion reports a
// Status: kSuccess, kEndOfFile when the peer closed, kCancelled when the
// socket was closed with the operation pending (callers ignore it), or a
// system error (kSystemErrorStart + errno). Destroying a socket object
// cancels its operations without calling their handlers.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/rt/Clock.h"
#include "platform/rt/Status.h"

namespace rt {

// A function posted to a loop over and over, one post of it pending at a
// time (as a pump that posts a single turn for whatever arrives sees to):
// the loop's operation for the post is made in a block the call keeps, so
// such a post costs no allocation where Post(fn) costs one on a thread that
// is not the loop's. A post while another is pending still runs; it
// allocates. The block outlives the call while a post of it is pending.
class PostedCall {
public:
    explicit PostedCall(std::function<void()> fn);
    ~PostedCall();
    PostedCall(const PostedCall&) = delete;
    PostedCall& operator=(const PostedCall&) = delete;

    struct Block;

private:
    friend class IoLoop;
    std::shared_ptr<Block> m_block;
};

class IoLoop {
public:
    using TimerId = uint64_t;  // 0 is never a valid id

    explicit IoLoop(Clock* clock = nullptr);
    ~IoLoop();
    IoLoop(const IoLoop&) = delete;
    IoLoop& operator=(const IoLoop&) = delete;

    // Returns how many completions, posted functions and timers ran.
    int Poll(std::chrono::microseconds maxWait);
    // Runs the timers that are due, then waits as Poll() does for one
    // completion or posted function and runs it. A thread that only serves
    // the loop calls it over and over: after a wake-up it does not look at
    // the sockets again before the next wait, as Poll() does.
    int PollOne(std::chrono::microseconds maxWait);
    void Wake();
    void Post(std::function<void()> fn);
    void Post(PostedCall& call);

    // Runs `callback` on the poll thread once `delay` has passed on the clock.
    TimerId Schedule(std::chrono::microseconds delay, std::function<void()> callback);
    // True when the timer was pending; its callback will not run.
    bool Cancel(TimerId id);
    std::size_t PendingTimers() const;

    struct Impl;
    Impl& impl() noexcept { return *m_impl; }

private:
    std::unique_ptr<Impl> m_impl;
};

// Wakes every loop of the process, so that a Poll() waiting for a timer
// re-computes its wait: a ManualClock calls it when stepped, so a loop
// may wait long without missing a timer that a test's step made due.
void WakeAllLoops();

// A UDP or TCP peer: dotted IPv4 text and port.
struct Endpoint {
    std::string address;
    uint16_t port = 0;
};

using IoHandler = std::function<void(Status status, std::size_t bytes)>;

class TcpSocket {
public:
    explicit TcpSocket(IoLoop& loop);
    ~TcpSocket();
    TcpSocket(const TcpSocket&) = delete;
    TcpSocket& operator=(const TcpSocket&) = delete;

    // Binds before connecting (optional). Address "" or "0.0.0.0" = any.
    Status Bind(const std::string& address, uint16_t port);
    // Connects to a dotted IPv4 address; kInvalidArgument for other text.
    void Connect(const Endpoint& peer, IoHandler done);
    // Sends the whole buffer; the buffer must stay valid until `done`.
    void Send(const void* data, std::size_t length, IoHandler done);
    // Sends the pieces one after another as one gathered write (the list
    // is copied; the bytes must stay valid until `done`).
    struct Piece {
        const void* data;
        std::size_t length;
    };
    void SendGathered(const std::vector<Piece>& pieces, IoHandler done);
    // Writes from the pieces what the socket takes now, without waiting:
    // kSuccess with `sent` the bytes taken (0 when the socket is full), or
    // the failure. Never with an operation of this socket's sends pending.
    Status SendGatheredNow(const std::vector<Piece>& pieces, std::size_t& sent);
    // Receives what has arrived into the rooms in order, up to their total
    // (the list is copied; the memory must stay valid until `done`).
    struct Room {
        void* data;
        std::size_t length;
    };
    void ReceiveScattered(const std::vector<Room>& rooms, IoHandler done);
    // Reads into the rooms what has arrived, without waiting: kSuccess with
    // `got` the bytes read (0 when none is there, when the peer closed or
    // the read failed: a later ReceiveScattered reports those). Never with a
    // receive of this socket pending.
    Status ReceiveScatteredNow(const std::vector<Room>& rooms, std::size_t& got);
    // Receives what has arrived, up to `capacity` bytes, into `buffer`.
    void Receive(void* buffer, std::size_t capacity, IoHandler done);
    // Closes; pending operations complete with kCancelled.
    void Close();

    bool IsOpen() const;
    Status SetNoDelay(bool on);
    // Keep-alive on or off; with on, probes start after `idle` of silence and
    // repeat every `interval` (whole seconds, at least 1).
    Status SetKeepAlive(bool on, std::chrono::milliseconds idle = std::chrono::milliseconds(10000),
                        std::chrono::milliseconds interval = std::chrono::milliseconds(5000));
    Endpoint Local() const;
    Endpoint Remote() const;

    struct Impl;
    std::shared_ptr<Impl> impl() const { return m_impl; }

private:
    std::shared_ptr<Impl> m_impl;
};

class TcpListener {
public:
    explicit TcpListener(IoLoop& loop);
    ~TcpListener();
    TcpListener(const TcpListener&) = delete;
    TcpListener& operator=(const TcpListener&) = delete;

    // Listens on address:port (port 0 picks a free one), address reuse on.
    Status Listen(const std::string& address, uint16_t port, int backlog = 16);
    uint16_t Port() const;
    // Accepts one connection into `socket`, which must be closed.
    void Accept(TcpSocket& socket, IoHandler done);
    void Close();

private:
    struct Impl;
    std::shared_ptr<Impl> m_impl;
};

class UdpSocket {
public:
    using ReceiveHandler = std::function<void(Status status, std::size_t bytes, const Endpoint& from)>;

    explicit UdpSocket(IoLoop& loop);
    ~UdpSocket();
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;

    // Opens and binds (port 0 picks a free one). With reuse, several
    // sockets may bind the same given port (multicast listeners); a port
    // the system picks is never shared.
    Status Bind(const std::string& address, uint16_t port, bool reuse = false);
    uint16_t LocalPort() const;
    void ReceiveFrom(void* buffer, std::size_t capacity, ReceiveHandler done);
    void SendTo(const void* data, std::size_t length, const Endpoint& to, IoHandler done);
    // Sends at once from the calling thread; a datagram either goes whole
    // or fails.
    Status SendToNow(const void* data, std::size_t length, const Endpoint& to);
    Status SetBroadcast(bool on);
    Status JoinGroup(const std::string& group, const std::string& interfaceAddress = {});
    Status LeaveGroup(const std::string& group, const std::string& interfaceAddress = {});
    Status SetMulticastTtl(int ttl);
    Status SetMulticastLoop(bool on);
    void Close();
    bool IsOpen() const;

private:
    struct Impl;
    std::shared_ptr<Impl> m_impl;
};

}  // namespace rt
