#include "platform/rt/IoLoop.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <asio.hpp>
#include <asio/bind_allocator.hpp>
#include <climits>

#include <array>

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

namespace {

// Every live loop, for WakeAllLoops.
struct LoopRegistry {
    std::mutex lock;
    std::vector<IoLoop*> loops;
};
LoopRegistry& Loops() {
    static LoopRegistry* registry = new LoopRegistry;  // outlives loops destroyed at exit
    return *registry;
}

}  // namespace

IoLoop::IoLoop(Clock* clock) : m_impl(std::make_unique<Impl>(clock)) {
    LoopRegistry& r = Loops();
    std::lock_guard lk(r.lock);
    r.loops.push_back(this);
}

IoLoop::~IoLoop() {
    LoopRegistry& r = Loops();
    std::lock_guard lk(r.lock);
    r.loops.erase(std::remove(r.loops.begin(), r.loops.end(), this), r.loops.end());
}

void WakeAllLoops() {
    LoopRegistry& r = Loops();
    std::lock_guard lk(r.lock);
    for (IoLoop* loop : r.loops) loop->Wake();
}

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

int IoLoop::PollOne(std::chrono::microseconds maxWait) {
    Impl& d = *m_impl;
    if (const int n = d.RunDueTimers()) return n;
    if (d.io.stopped()) d.io.restart();
    const auto wait = d.UntilNextTimer(maxWait);
    const int n =
        static_cast<int>(wait > std::chrono::microseconds::zero() ? d.io.run_one_for(wait) : d.io.poll_one());
    return n + d.RunDueTimers();
}

void IoLoop::Wake() {
    asio::post(m_impl->io, [] {});
}

void IoLoop::Post(std::function<void()> fn) {
    asio::post(m_impl->io, std::move(fn));
}

struct PostedCall::Block {
    std::function<void()> fn;
    std::atomic<bool> inUse{false};
    alignas(std::max_align_t) unsigned char bytes[256];
};

namespace {

// Hands the loop a block of memory for one operation while it is free (the
// loop frees an operation before it runs its handler, on its own thread, so
// the next operation the handler starts finds it free again); anything else,
// or a second operation pending, comes from the heap. The block is any type
// with `inUse` and `bytes`: a posted call's, or a socket's for its receive.
template <typename T, typename Block>
struct BlockAllocator {
    using value_type = T;
    std::shared_ptr<Block> block;

    explicit BlockAllocator(std::shared_ptr<Block> b) noexcept : block(std::move(b)) {}
    template <typename U>
    BlockAllocator(const BlockAllocator<U, Block>& o) noexcept : block(o.block) {}

    T* allocate(std::size_t n) {
        if (n * sizeof(T) <= sizeof block->bytes && alignof(T) <= alignof(std::max_align_t) &&
            !block->inUse.exchange(true, std::memory_order_acquire))
            return reinterpret_cast<T*>(block->bytes);
        return static_cast<T*>(::operator new(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t) noexcept {
        if (reinterpret_cast<unsigned char*>(p) == block->bytes) {
            block->inUse.store(false, std::memory_order_release);
            return;
        }
        ::operator delete(p);
    }
    template <typename U>
    bool operator==(const BlockAllocator<U, Block>& o) const noexcept {
        return block == o.block;
    }
    template <typename U>
    bool operator!=(const BlockAllocator<U, Block>& o) const noexcept {
        return block != o.block;
    }
};

}  // namespace

PostedCall::PostedCall(std::function<void()> fn) : m_block(std::make_shared<Block>()) {
    m_block->fn = std::move(fn);
}

PostedCall::~PostedCall() = default;

void IoLoop::Post(PostedCall& call) {
    PostedCall::Block* b = call.m_block.get();
    asio::post(m_impl->io,
               asio::bind_allocator(BlockAllocator<void, PostedCall::Block>(call.m_block), [b] { b->fn(); }));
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
    // The memory of the socket's scattered receive: the operation holds its
    // 64 rooms, over a kilobyte, which the loop's own recycling never keeps
    // and the heap serves by sorting its free chunks first, every read.
    struct ReceiveBlock {
        std::atomic<bool> inUse{false};
        alignas(std::max_align_t) unsigned char bytes[2048];
    } receiveBlock;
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

namespace {

// One gathered write from piece `next` of `count` on (at most IOV_MAX
// pieces); the pieces are advanced past what the socket took. Returns what
// sendmsg returned (errno tells a failure).
ssize_t WriteSome(int fd, iovec* pieces, std::size_t count, std::size_t& next) {
    msghdr msg{};
    msg.msg_iov = pieces + next;
    msg.msg_iovlen = std::min<std::size_t>(count - next, IOV_MAX);
    const ssize_t n = ::sendmsg(fd, &msg, MSG_NOSIGNAL | MSG_DONTWAIT);
    for (std::size_t left = n > 0 ? static_cast<std::size_t>(n) : 0; left > 0;) {
        iovec& v = pieces[next];
        const std::size_t k = std::min(left, v.iov_len);
        v.iov_base = static_cast<char*>(v.iov_base) + k;
        v.iov_len -= k;
        left -= k;
        if (v.iov_len == 0) ++next;
    }
    return n;
}

// Adds a piece of memory to an I/O list, joined to the one before when it
// follows it in memory: the blocks of a frame taken from a pool one after
// another lie back to back, and the kernel walks (and, beyond a few, copies)
// every entry of the list on each call.
void AppendJoined(std::vector<iovec>& v, void* data, std::size_t length) {
    if (length == 0) return;
    if (!v.empty() && static_cast<char*>(v.back().iov_base) + v.back().iov_len == data) {
        v.back().iov_len += length;
        return;
    }
    v.push_back({data, length});
}

std::vector<iovec> ToIovecs(const std::vector<TcpSocket::Piece>& pieces) {
    std::vector<iovec> v;
    v.reserve(pieces.size());
    for (const TcpSocket::Piece& p : pieces) AppendJoined(v, const_cast<void*>(p.data), p.length);
    return v;
}

// The I/O list of one call made within it: on the stack for the few pieces
// a call usually has (a unit's header and its blocks, joined), on the heap
// beyond. A list kept per thread instead costs a lookup of the thread's
// storage on every call from a shared library.
class CallIoList {
public:
    template <class Pieces>
    explicit CallIoList(const Pieces& pieces) {
        for (const auto& p : pieces) Append(const_cast<void*>(static_cast<const void*>(p.data)), p.length);
    }
    iovec* data() { return m_heap.empty() ? m_local.data() : m_heap.data(); }
    std::size_t size() const { return m_size; }

private:
    void Append(void* at, std::size_t length) {
        if (length == 0) return;
        iovec* v = data();
        if (m_size > 0 && static_cast<char*>(v[m_size - 1].iov_base) + v[m_size - 1].iov_len == at) {
            v[m_size - 1].iov_len += length;
            return;
        }
        if (m_heap.empty() && m_size < m_local.size()) {
            m_local[m_size++] = {at, length};
            return;
        }
        if (m_heap.empty())
            m_heap.assign(m_local.begin(), m_local.begin() + static_cast<std::ptrdiff_t>(m_size));
        m_heap.push_back({at, length});
        ++m_size;
    }

    std::array<iovec, 64> m_local;
    std::vector<iovec> m_heap;
    std::size_t m_size = 0;
};

// A gathered write of any number of pieces: asio's composed write hands the
// socket at most 16 buffers per call, so a frame of 33 blocks took three
// system calls and as many turns of the loop. Here every call offers the
// kernel as many pieces as it takes (IOV_MAX), and the socket is waited on
// only when it is full.
struct GatheredWrite {
    std::shared_ptr<TcpSocket::Impl> impl;
    std::vector<iovec> pieces;
    std::size_t next = 0;  // first piece not wholly sent
    std::size_t sent = 0;
    IoHandler done;
};

void GatheredFinish(const std::shared_ptr<GatheredWrite>& w, Status st) {
    asio::post(w->impl->sock.get_executor(), [w, st] {
        if (!w->impl->detached.load()) w->done(st, w->sent);
    });
}

// Writes until everything went, the socket is full or it failed.
void GatheredStep(const std::shared_ptr<GatheredWrite>& w) {
    if (!w->impl->sock.is_open()) return GatheredFinish(w, kCancelled);
    const int fd = w->impl->sock.native_handle();
    auto& pieces = w->pieces;
    while (w->next < pieces.size()) {
        const ssize_t n = WriteSome(fd, pieces.data(), pieces.size(), w->next);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                w->impl->sock.async_wait(asio::socket_base::wait_write, [w](const asio::error_code& ec) {
                    if (ec) return GatheredFinish(w, ToStatus(ec));
                    GatheredStep(w);
                });
                return;
            }
            return GatheredFinish(w, FromErrno(errno));
        }
        w->sent += static_cast<std::size_t>(n);
    }
    GatheredFinish(w, kSuccess);
}

// A scattered read into any number of rooms. Up to 64 rooms (a frame's
// blocks and the bytes behind them) go to asio's own read, which tries the
// socket at once and, when it is empty, waits on the poll set as it stands;
// a wait of our own (async_wait) would re-arm the socket in the poll set, a
// system call on every read that finds nothing. More rooms are offered to
// one recvmsg of our own first (any number of rooms, IOV_MAX), and the wait
// for more bytes goes through asio's read of the first 64.
constexpr std::size_t kAsioRooms = 64;  // asio hands the socket at most this many buffers

struct AsioRooms {
    std::array<asio::mutable_buffer, kAsioRooms> rooms;
    std::size_t count = 0;
    const asio::mutable_buffer* begin() const { return rooms.data(); }
    const asio::mutable_buffer* end() const { return rooms.data() + count; }
};

void AsioReceive(const std::shared_ptr<TcpSocket::Impl>& impl, const iovec* rooms, std::size_t count,
                 IoHandler done) {
    AsioRooms seq;
    seq.count = std::min(count, kAsioRooms);
    for (std::size_t i = 0; i < seq.count; ++i)
        seq.rooms[i] = asio::buffer(rooms[i].iov_base, rooms[i].iov_len);
    // The block is reached through the socket's own count, as the handler
    // already keeps the socket.
    std::shared_ptr<TcpSocket::Impl::ReceiveBlock> block(impl, &impl->receiveBlock);
    impl->sock.async_receive(
        seq, asio::bind_allocator(BlockAllocator<void, TcpSocket::Impl::ReceiveBlock>(std::move(block)),
                                  Guarded(impl, std::move(done))));
}

void ScatteredFinish(const std::shared_ptr<TcpSocket::Impl>& impl, IoHandler done, Status st, std::size_t n) {
    asio::post(impl->sock.get_executor(), [impl, done = std::move(done), st, n] {
        if (!impl->detached.load()) done(st, n);
    });
}

void ScatteredRead(const std::shared_ptr<TcpSocket::Impl>& impl, iovec* rooms, std::size_t count,
                   IoHandler done) {
    if (!impl->sock.is_open()) return ScatteredFinish(impl, std::move(done), kCancelled, 0);
    if (count == 0) return ScatteredFinish(impl, std::move(done), kSuccess, 0);
    if (count <= kAsioRooms) return AsioReceive(impl, rooms, count, std::move(done));
    for (;;) {
        msghdr msg{};
        msg.msg_iov = rooms;
        msg.msg_iovlen = std::min<std::size_t>(count, IOV_MAX);
        const ssize_t n = ::recvmsg(impl->sock.native_handle(), &msg, MSG_DONTWAIT);
        if (n > 0) return ScatteredFinish(impl, std::move(done), kSuccess, static_cast<std::size_t>(n));
        if (n == 0) return ScatteredFinish(impl, std::move(done), kEndOfFile, 0);
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return AsioReceive(impl, rooms, count, std::move(done));
        return ScatteredFinish(impl, std::move(done), FromErrno(errno), 0);
    }
}

}  // namespace

void TcpSocket::SendGathered(const std::vector<Piece>& pieces, IoHandler done) {
    GatheredStep(
        std::make_shared<GatheredWrite>(GatheredWrite{m_impl, ToIovecs(pieces), 0, 0, std::move(done)}));
}

Status TcpSocket::SendGatheredNow(const std::vector<Piece>& pieces, std::size_t& sent) {
    sent = 0;
    if (!m_impl->sock.is_open()) return kInvalidOperation;
    CallIoList v(pieces);
    for (std::size_t next = 0; next < v.size();) {
        const ssize_t n = WriteSome(m_impl->sock.native_handle(), v.data(), v.size(), next);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) return kSuccess;
            return FromErrno(errno);
        }
        sent += static_cast<std::size_t>(n);
    }
    return kSuccess;
}

void TcpSocket::ReceiveScattered(const std::vector<Room>& rooms, IoHandler done) {
    CallIoList v(rooms);  // the rooms are copied into the read before it returns
    ScatteredRead(m_impl, v.data(), v.size(), std::move(done));
}

Status TcpSocket::ReceiveScatteredNow(const std::vector<Room>& rooms, std::size_t& got) {
    got = 0;
    if (!m_impl->sock.is_open()) return kInvalidOperation;
    CallIoList v(rooms);
    if (v.size() == 0) return kSuccess;
    msghdr msg{};
    msg.msg_iov = v.data();
    msg.msg_iovlen = std::min<std::size_t>(v.size(), IOV_MAX);
    ssize_t n = 0;
    do n = ::recvmsg(m_impl->sock.native_handle(), &msg, MSG_DONTWAIT);
    while (n < 0 && errno == EINTR);
    if (n > 0) got = static_cast<std::size_t>(n);
    return kSuccess;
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
    // A free port picked by the system is the socket's own: with the reuse
    // flag the system may pick a port another reusing socket holds, and the
    // two would then share its datagrams.
    if (!ec && reuse && port != 0) s.set_option(asio::socket_base::reuse_address(true), ec);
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
