#include "platform/rt/IoLoop.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <asio.hpp>

#include <algorithm>
#include <cerrno>

#include <atomic>
#include <map>
#include <mutex>
#include <unordered_map>

namespace rt {

namespace {

Status ToStatus(const asio::error_code& ec) {
    if (!ec) return kSuccess;
    if (ec == asio::error::operation_aborted) return kCancelled;
    if (ec == asio::error::eof) return kEndOfFile;
    if (ec.category() == asio::system_category()) return FromErrno(ec.value());
    return kUnknown;
}

bool ParseAddress(const std::string& text, asio::ip::address_v4& out) {
    if (text.empty()) {
        out = asio::ip::address_v4::any();
        return true;
    }
    asio::error_code ec;
    out = asio::ip::make_address_v4(text, ec);
    return !ec;
}

Endpoint FromAsio(const asio::ip::udp::endpoint& ep) {
    return {ep.address().is_v4() ? ep.address().to_v4().to_string() : ep.address().to_string(), ep.port()};
}
Endpoint FromAsio(const asio::ip::tcp::endpoint& ep) {
    return {ep.address().is_v4() ? ep.address().to_v4().to_string() : ep.address().to_string(), ep.port()};
}

}  // namespace

// ---------------------------------------------------------------- IoLoop

struct IoLoop::Impl {
    explicit Impl(Clock* c) : clock(c), guard(asio::make_work_guard(io)) {}

    Clock& GetLoopClock() const { return clock ? *clock : GetClock(); }

    // Runs every timer that is due now; returns how many ran.
    int RunDueTimers() {
        int ran = 0;
        for (;;) {
            std::function<void()> cb;
            {
                std::lock_guard lk(timerMutex);
                if (timers.empty()) break;
                auto it = timers.begin();
                if (it->first.first > GetLoopClock().Monotonic()) break;
                cb = std::move(it->second);
                deadlines.erase(it->first.second);
                timers.erase(it);
            }
            ++ran;
            if (cb) cb();
        }
        return ran;
    }

    std::chrono::microseconds UntilNextTimer(std::chrono::microseconds maxWait) {
        std::lock_guard lk(timerMutex);
        if (timers.empty()) return maxWait;
        auto left = timers.begin()->first.first - GetLoopClock().Monotonic();
        if (left < std::chrono::microseconds::zero()) left = std::chrono::microseconds::zero();
        return std::min(left, maxWait);
    }

    Clock* clock;
    asio::io_context io;
    asio::executor_work_guard<asio::io_context::executor_type> guard;

    mutable std::mutex timerMutex;
    using Key = std::pair<std::chrono::microseconds, TimerId>;
    std::map<Key, std::function<void()>> timers;
    std::unordered_map<TimerId, std::chrono::microseconds> deadlines;
    TimerId nextId = 1;
};

IoLoop::IoLoop(Clock* clock) : m_impl(std::make_unique<Impl>(clock)) {}

IoLoop::~IoLoop() = default;

int IoLoop::Poll(std::chrono::microseconds maxWait) {
    Impl& d = *m_impl;
    int n = d.RunDueTimers();
    if (d.io.stopped()) d.io.restart();
    auto wait = n ? std::chrono::microseconds::zero() : d.UntilNextTimer(maxWait);
    if (wait > std::chrono::microseconds::zero()) n += static_cast<int>(d.io.run_one_for(wait));
    n += static_cast<int>(d.io.poll());
    n += d.RunDueTimers();
    return n;
}

void IoLoop::Wake() {
    asio::post(m_impl->io, [] {});
}

void IoLoop::Post(std::function<void()> fn) {
    asio::post(m_impl->io, std::move(fn));
}

IoLoop::TimerId IoLoop::Schedule(std::chrono::microseconds delay, std::function<void()> callback) {
    Impl& d = *m_impl;
    if (delay < std::chrono::microseconds::zero()) delay = std::chrono::microseconds::zero();
    TimerId id;
    {
        std::lock_guard lk(d.timerMutex);
        id = d.nextId++;
        auto deadline = d.GetLoopClock().Monotonic() + delay;
        d.timers.emplace(Impl::Key{deadline, id}, std::move(callback));
        d.deadlines.emplace(id, deadline);
    }
    Wake();  // a Poll() waiting for a later deadline re-computes its wait
    return id;
}

bool IoLoop::Cancel(TimerId id) {
    Impl& d = *m_impl;
    std::function<void()> dropped;  // destroyed outside the lock
    std::lock_guard lk(d.timerMutex);
    auto it = d.deadlines.find(id);
    if (it == d.deadlines.end()) return false;
    auto node = d.timers.find({it->second, id});
    if (node != d.timers.end()) {
        dropped = std::move(node->second);
        d.timers.erase(node);
    }
    d.deadlines.erase(it);
    return true;
}

std::size_t IoLoop::PendingTimers() const {
    std::lock_guard lk(m_impl->timerMutex);
    return m_impl->timers.size();
}

// ---------------------------------------------------------------- TCP

struct TcpSocket::Impl {
    explicit Impl(asio::io_context& io) : sock(io) {}
    asio::ip::tcp::socket sock;
    std::atomic<bool> detached{false};
};

namespace {
template <class ImplPtr, class Fn>
auto Guarded(ImplPtr impl, Fn done) {
    return [impl, done = std::move(done)](const asio::error_code& ec, std::size_t n) {
        if (impl->detached.load()) return;
        done(ToStatus(ec), n);
    };
}
}  // namespace

TcpSocket::TcpSocket(IoLoop& loop) : m_impl(std::make_shared<Impl>(loop.impl().io)) {}

TcpSocket::~TcpSocket() {
    m_impl->detached = true;
    asio::error_code ec;
    m_impl->sock.close(ec);
}

Status TcpSocket::Bind(const std::string& address, uint16_t port) {
    asio::ip::address_v4 a;
    if (!ParseAddress(address, a)) return kInvalidArgument;
    asio::error_code ec;
    if (!m_impl->sock.is_open()) m_impl->sock.open(asio::ip::tcp::v4(), ec);
    if (!ec) m_impl->sock.bind({a, port}, ec);
    return ToStatus(ec);
}

void TcpSocket::Connect(const Endpoint& peer, IoHandler done) {
    asio::ip::address_v4 a;
    if (peer.address.empty() || !ParseAddress(peer.address, a)) {
        asio::post(m_impl->sock.get_executor(), [impl = m_impl, done = std::move(done)] {
            if (!impl->detached) done(kInvalidArgument, 0);
        });
        return;
    }
    m_impl->sock.async_connect({a, peer.port},
                               [impl = m_impl, done = std::move(done)](const asio::error_code& ec) {
                                   if (impl->detached.load()) return;
                                   done(ToStatus(ec), 0);
                               });
}

void TcpSocket::Send(const void* data, std::size_t length, IoHandler done) {
    asio::async_write(m_impl->sock, asio::buffer(data, length), Guarded(m_impl, std::move(done)));
}

void TcpSocket::SendGathered(const std::vector<Piece>& pieces, IoHandler done) {
    std::vector<asio::const_buffer> buffers;
    buffers.reserve(pieces.size());
    for (const Piece& p : pieces) buffers.emplace_back(p.data, p.length);
    asio::async_write(m_impl->sock, std::move(buffers), Guarded(m_impl, std::move(done)));
}

void TcpSocket::ReceiveScattered(const std::vector<Room>& rooms, IoHandler done) {
    std::vector<asio::mutable_buffer> buffers;
    buffers.reserve(rooms.size());
    for (const Room& r : rooms) buffers.emplace_back(r.data, r.length);
    m_impl->sock.async_read_some(std::move(buffers), Guarded(m_impl, std::move(done)));
}

void TcpSocket::Receive(void* buffer, std::size_t capacity, IoHandler done) {
    m_impl->sock.async_read_some(asio::buffer(buffer, capacity), Guarded(m_impl, std::move(done)));
}

void TcpSocket::Close() {
    asio::error_code ec;
    m_impl->sock.close(ec);
}

bool TcpSocket::IsOpen() const {
    return m_impl->sock.is_open();
}

Status TcpSocket::SetNoDelay(bool on) {
    asio::error_code ec;
    m_impl->sock.set_option(asio::ip::tcp::no_delay(on), ec);
    return ToStatus(ec);
}

Status TcpSocket::SetKeepAlive(bool on, std::chrono::milliseconds idle, std::chrono::milliseconds interval) {
    asio::error_code ec;
    m_impl->sock.set_option(asio::socket_base::keep_alive(on), ec);
    if (ec || !on) return ToStatus(ec);
    const int fd = m_impl->sock.native_handle();
    const int idleSec = std::max<int>(1, static_cast<int>(idle.count() / 1000));
    const int intervalSec = std::max<int>(1, static_cast<int>(interval.count() / 1000));
    if (setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idleSec, sizeof idleSec) != 0 ||
        setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &intervalSec, sizeof intervalSec) != 0)
        return FromErrno(errno);
    return kSuccess;
}

Endpoint TcpSocket::Local() const {
    asio::error_code ec;
    auto ep = m_impl->sock.local_endpoint(ec);
    return ec ? Endpoint{} : FromAsio(ep);
}

Endpoint TcpSocket::Remote() const {
    asio::error_code ec;
    auto ep = m_impl->sock.remote_endpoint(ec);
    return ec ? Endpoint{} : FromAsio(ep);
}

struct TcpListener::Impl {
    explicit Impl(asio::io_context& io) : acceptor(io) {}
    asio::ip::tcp::acceptor acceptor;
    std::atomic<bool> detached{false};
};

TcpListener::TcpListener(IoLoop& loop) : m_impl(std::make_shared<Impl>(loop.impl().io)) {}

TcpListener::~TcpListener() {
    m_impl->detached = true;
    Close();
}

Status TcpListener::Listen(const std::string& address, uint16_t port, int backlog) {
    asio::ip::address_v4 a;
    if (!ParseAddress(address, a)) return kInvalidArgument;
    asio::error_code ec;
    auto& acc = m_impl->acceptor;
    acc.open(asio::ip::tcp::v4(), ec);
    if (!ec) acc.set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec) acc.bind({a, port}, ec);
    if (!ec) acc.listen(backlog, ec);
    if (ec) {
        asio::error_code ignored;
        acc.close(ignored);
    }
    return ToStatus(ec);
}

uint16_t TcpListener::Port() const {
    asio::error_code ec;
    auto ep = m_impl->acceptor.local_endpoint(ec);
    return ec ? 0 : ep.port();
}

void TcpListener::Accept(TcpSocket& socket, IoHandler done) {
    m_impl->acceptor.async_accept(socket.impl()->sock,
                                  [impl = m_impl, done = std::move(done)](const asio::error_code& ec) {
                                      if (impl->detached.load()) return;
                                      done(ToStatus(ec), 0);
                                  });
}

void TcpListener::Close() {
    asio::error_code ec;
    m_impl->acceptor.close(ec);
}

// ---------------------------------------------------------------- UDP

struct UdpSocket::Impl {
    explicit Impl(asio::io_context& io) : sock(io) {}
    asio::ip::udp::socket sock;
    asio::ip::udp::endpoint from;
    std::atomic<bool> detached{false};
};

UdpSocket::UdpSocket(IoLoop& loop) : m_impl(std::make_shared<Impl>(loop.impl().io)) {}

UdpSocket::~UdpSocket() {
    m_impl->detached = true;
    Close();
}

Status UdpSocket::Bind(const std::string& address, uint16_t port, bool reuse) {
    asio::ip::address_v4 a;
    if (!ParseAddress(address, a)) return kInvalidArgument;
    asio::error_code ec;
    auto& s = m_impl->sock;
    if (!s.is_open()) s.open(asio::ip::udp::v4(), ec);
    if (!ec && reuse) s.set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec) s.bind({a, port}, ec);
    return ToStatus(ec);
}

uint16_t UdpSocket::LocalPort() const {
    asio::error_code ec;
    auto ep = m_impl->sock.local_endpoint(ec);
    return ec ? 0 : ep.port();
}

void UdpSocket::ReceiveFrom(void* buffer, std::size_t capacity, ReceiveHandler done) {
    m_impl->sock.async_receive_from(
        asio::buffer(buffer, capacity), m_impl->from,
        [impl = m_impl, done = std::move(done)](const asio::error_code& ec, std::size_t n) {
            if (impl->detached.load()) return;
            done(ToStatus(ec), n, FromAsio(impl->from));
        });
}

void UdpSocket::SendTo(const void* data, std::size_t length, const Endpoint& to, IoHandler done) {
    asio::ip::address_v4 a;
    if (to.address.empty() || !ParseAddress(to.address, a)) {
        asio::post(m_impl->sock.get_executor(), [impl = m_impl, done = std::move(done)] {
            if (!impl->detached) done(kInvalidArgument, 0);
        });
        return;
    }
    m_impl->sock.async_send_to(asio::buffer(data, length), asio::ip::udp::endpoint(a, to.port),
                               Guarded(m_impl, std::move(done)));
}

Status UdpSocket::SendToNow(const void* data, std::size_t length, const Endpoint& to) {
    asio::ip::address_v4 a;
    if (to.address.empty() || !ParseAddress(to.address, a)) return kInvalidArgument;
    asio::error_code ec;
    auto& s = m_impl->sock;
    if (!s.is_open()) s.open(asio::ip::udp::v4(), ec);
    if (!ec) s.send_to(asio::buffer(data, length), asio::ip::udp::endpoint(a, to.port), 0, ec);
    return ToStatus(ec);
}

Status UdpSocket::SetBroadcast(bool on) {
    asio::error_code ec;
    m_impl->sock.set_option(asio::socket_base::broadcast(on), ec);
    return ToStatus(ec);
}

namespace {
template <class Option>
Status GroupOption(asio::ip::udp::socket& s, const std::string& group, const std::string& iface) {
    asio::ip::address_v4 g, i;
    if (group.empty() || !ParseAddress(group, g) || !ParseAddress(iface, i)) return kInvalidArgument;
    asio::error_code ec;
    s.set_option(Option(g, i), ec);
    return ToStatus(ec);
}
}  // namespace

Status UdpSocket::JoinGroup(const std::string& group, const std::string& interfaceAddress) {
    return GroupOption<asio::ip::multicast::join_group>(m_impl->sock, group, interfaceAddress);
}

Status UdpSocket::LeaveGroup(const std::string& group, const std::string& interfaceAddress) {
    return GroupOption<asio::ip::multicast::leave_group>(m_impl->sock, group, interfaceAddress);
}

Status UdpSocket::SetMulticastTtl(int ttl) {
    asio::error_code ec;
    m_impl->sock.set_option(asio::ip::multicast::hops(ttl), ec);
    return ToStatus(ec);
}

Status UdpSocket::SetMulticastLoop(bool on) {
    asio::error_code ec;
    m_impl->sock.set_option(asio::ip::multicast::enable_loopback(on), ec);
    return ToStatus(ec);
}

void UdpSocket::Close() {
    asio::error_code ec;
    m_impl->sock.close(ec);
}

bool UdpSocket::IsOpen() const {
    return m_impl->sock.is_open();
}

}  // namespace rt
