// Inside the notification clients: the loop's state, the transfers it runs
// and the connection they talk over (plain TCP, or TLS from the first byte).
// Everything here runs on the loop's thread unless a comment says otherwise.
#pragma once

#include <asio.hpp>
#include <asio/ssl.hpp>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "common/notify/NotifyLoop.h"
#include "platform/rt/Clock.h"

namespace notify {

using Micros = std::chrono::microseconds;

// How a transfer ended. Notes are lines for the log; none holds a secret.
struct TransferEnd {
    bool ok = false;
    std::string error;
    std::vector<std::string> notes;
    bool plainLogin = false;  // a login went to the server unencrypted
};

class Transfer;
using EndHandler = std::function<void(TransferEnd)>;
// Starts the transfer `make` builds around its end handler. Wait mode blocks
// the calling thread until the end and runs `finish` there (→ whether the
// transfer succeeded); otherwise `finish` waits for the owner's
// RunFinished (→ true).
bool RunTransfer(NotifyLoop::Impl& loop, bool wait,
                 const std::function<std::shared_ptr<Transfer>(EndHandler)>& make,
                 std::function<void(const TransferEnd&)> finish);

class Transfer : public std::enable_shared_from_this<Transfer> {
public:
    virtual ~Transfer() = default;
    virtual void Begin() = 0;
    // Every 100 ms while the transfer runs: ends it when a bound has passed.
    virtual void CheckTime(Micros now) = 0;
    virtual void Cancel(const std::string& why) = 0;
};

struct NotifyLoop::Impl {
    explicit Impl(rt::Clock* c);
    ~Impl();

    rt::Clock& Clock() const { return clock ? *clock : rt::GetClock(); }
    Micros Now() const { return Clock().Monotonic(); }

    // Any thread: runs the transfer's Begin on the loop.
    void Start(std::shared_ptr<Transfer> transfer);
    // The transfer has ended; it is dropped once the current handler returns.
    void Ended(Transfer* transfer);
    // Any thread: an end for RunFinished.
    void QueueFinished(std::function<void()> end);
    void ArmWatchdog();

    rt::Clock* clock;
    asio::io_context io;
    asio::executor_work_guard<asio::io_context::executor_type> guard;
    asio::steady_timer watchdog;
    bool watchdogArmed = false;
    std::vector<std::shared_ptr<Transfer>> running;
    std::atomic<std::size_t> runningCount{0};
    std::mutex mutex;
    std::deque<std::function<void()>> finished;
    std::thread thread;
};

// One connection to a server.
class Channel : public std::enable_shared_from_this<Channel> {
public:
    // TLS from the first byte: the server's certificate must chain to the
    // system's trusted certificates or to those of `caFile` (when it
    // exists) and name `verifyName` (a host name or an address).
    struct Tls {
        std::string verifyName;
        std::string caFile;
    };
    // Empty on success, else what failed.
    using Done = std::function<void(const std::string& error)>;
    using ReadDone = std::function<void(const std::string& error, std::string_view bytes)>;

    explicit Channel(asio::io_context& io) : io_(io), resolver_(io), socket_(io) {}

    // Resolves `host`, connects to the first address that takes the
    // connection, then shakes hands when `tls` is given.
    void Open(const std::string& host, uint16_t port, const Tls* tls, Done done);
    // Connects to an address already known (plain TCP).
    void OpenTo(const asio::ip::address& address, uint16_t port, Done done);
    void Write(std::shared_ptr<const std::string> bytes, Done done);
    // What arrives next; error "the server closed the connection" at its end.
    void Read(ReadDone done);
    // No more bytes from this side (the end of an upload's data).
    void ShutdownSend(Done done);
    void Close();
    asio::ip::address PeerAddress() const;

private:
    asio::ip::tcp::socket& Socket() { return tls_ ? tls_->next_layer() : socket_; }
    void Connect(asio::ip::tcp::resolver::results_type addresses, const Tls* tls, Done done);
    void Handshake(const Tls& tls, Done done);

    asio::io_context& io_;
    asio::ip::tcp::resolver resolver_;
    asio::ip::tcp::socket socket_;
    std::optional<asio::ssl::context> context_;
    std::unique_ptr<asio::ssl::stream<asio::ip::tcp::socket>> tls_;
    std::array<char, 4096> buffer_{};
};

}  // namespace notify

#include "common/notify/ServerReply.h"

namespace notify {

// A transfer that holds a dialogue of commands and replies with one server:
// connecting, reading whole replies under a bound, writing, and ending
// once. The derived dialogue says what each reply and each break means.
class ControlTransfer : public Transfer {
public:
    void CheckTime(Micros now) override;
    void Cancel(const std::string& why) override;

protected:
    ControlTransfer(NotifyLoop::Impl& loop, ReplyReader::Grammar grammar, EndHandler onEnd);

    // A whole reply came.
    virtual void OnReply(const ServerReply& reply) = 0;
    // The connection failed or ended, a reply did not come in time, was
    // malformed or came out of turn, or the transfer was cancelled.
    virtual void OnBroken(const std::string& why) = 0;
    // The bound of the whole transfer passed.
    virtual void OnOverdue() { OnBroken("the transfer took too long"); }

    // Sets the bound of the whole transfer from now.
    void SetOverallBound(Micros bound) { overallDeadline_ = loop_.Now() + bound; }
    // Opens a new control connection (dropping the one before) and runs
    // `connected` once it stands.
    void Connect(const std::string& host, uint16_t port, const Channel::Tls* tls, Micros bound,
                 std::function<void()> connected);
    // Waits at most `bound` for the next whole reply.
    void AwaitReply(Micros bound);
    // Writes on the control connection, then runs `sent`; a failed write
    // goes to `failed` (OnBroken when none is given).
    void Write(std::string bytes, std::function<void()> sent,
               std::function<void(const std::string&)> failed = nullptr);
    // Ends the transfer once: closes the connections, then runs the end.
    virtual void End(TransferEnd end);

    bool Ended() const { return ended_; }
    NotifyLoop::Impl& Loop() { return loop_; }
    std::shared_ptr<Channel> ControlChannel() const { return channel_; }
    static std::string Seconds(Micros bound);

private:
    void TakeReply();

    NotifyLoop::Impl& loop_;
    ReplyReader reader_;
    EndHandler onEnd_;
    std::shared_ptr<Channel> channel_;
    bool ended_ = false;
    bool awaiting_ = false;
    std::optional<Micros> connectDeadline_;
    std::optional<Micros> replyDeadline_;
    std::optional<Micros> overallDeadline_;
    std::string connectBound_;
    std::string replyBound_;
};

}  // namespace notify
