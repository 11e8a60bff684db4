#include "common/notify/NotifyLoop.h"

#include "common/notify/NotifyTransfer.h"

#include <algorithm>
#include <filesystem>
#include <future>

namespace notify {

namespace {

// How often the bounds of the running transfers are looked at.
constexpr auto kWatchdogPeriod = std::chrono::milliseconds(100);

}  // namespace

NotifyLoop::Impl::Impl(rt::Clock* c) : clock(c), guard(asio::make_work_guard(io)), watchdog(io) {
    thread = std::thread([this] { io.run(); });
}

NotifyLoop::Impl::~Impl() {
    guard.reset();
    io.stop();
    if (thread.joinable()) thread.join();
    // Sockets and timers go before the context they belong to.
    running.clear();
    finished.clear();
}

void NotifyLoop::Impl::Start(std::shared_ptr<Transfer> transfer) {
    ++runningCount;
    asio::post(io, [this, transfer = std::move(transfer)] {
        running.push_back(transfer);
        ArmWatchdog();
        transfer->Begin();
    });
}

void NotifyLoop::Impl::Ended(Transfer* transfer) {
    const auto it =
        std::find_if(running.begin(), running.end(), [&](const auto& t) { return t.get() == transfer; });
    if (it == running.end()) return;
    // Dropped after the handler that ended it has returned.
    asio::post(io, [keep = std::move(*it)] {});
    running.erase(it);
    --runningCount;
}

void NotifyLoop::Impl::QueueFinished(std::function<void()> end) {
    std::lock_guard lock(mutex);
    finished.push_back(std::move(end));
}

void NotifyLoop::Impl::ArmWatchdog() {
    if (watchdogArmed || running.empty()) return;
    watchdogArmed = true;
    watchdog.expires_after(kWatchdogPeriod);
    watchdog.async_wait([this](const asio::error_code& ec) {
        watchdogArmed = false;
        if (ec) return;
        const Micros now = Now();
        for (const auto& t : std::vector<std::shared_ptr<Transfer>>(running)) t->CheckTime(now);
        ArmWatchdog();
    });
}

bool RunTransfer(NotifyLoop::Impl& loop, bool wait,
                 const std::function<std::shared_ptr<Transfer>(EndHandler)>& make,
                 std::function<void(const TransferEnd&)> finish) {
    if (wait) {
        auto promise = std::make_shared<std::promise<TransferEnd>>();
        auto result = promise->get_future();
        loop.Start(make([promise](TransferEnd end) { promise->set_value(std::move(end)); }));
        const TransferEnd end = result.get();
        finish(end);
        return end.ok;
    }
    loop.Start(make([&loop, finish = std::move(finish)](TransferEnd end) {
        loop.QueueFinished([finish, end = std::move(end)] { finish(end); });
    }));
    return true;
}

NotifyLoop::NotifyLoop(rt::Clock* clock) : impl_(std::make_unique<Impl>(clock)) {}

NotifyLoop::~NotifyLoop() = default;

int NotifyLoop::RunFinished() {
    std::deque<std::function<void()>> ends;
    {
        std::lock_guard lock(impl_->mutex);
        ends.swap(impl_->finished);
    }
    for (auto& end : ends) end();
    return static_cast<int>(ends.size());
}

void NotifyLoop::CancelAll() {
    asio::post(impl_->io, [impl = impl_.get()] {
        for (const auto& t : std::vector<std::shared_ptr<Transfer>>(impl->running)) t->Cancel("cancelled");
    });
}

std::size_t NotifyLoop::Running() const {
    return impl_->runningCount.load();
}

// ---- Channel

namespace {

std::string Describe(const asio::error_code& ec) {
    if (ec == asio::error::eof) return "the server closed the connection";
    return ec.message();
}

}  // namespace

void Channel::Open(const std::string& host, uint16_t port, const Tls* tls, Done done) {
    std::optional<Tls> setup;
    if (tls) setup = *tls;
    resolver_.async_resolve(
        host, std::to_string(port),
        [self = shared_from_this(), setup = std::move(setup), done = std::move(done)](
            const asio::error_code& ec, asio::ip::tcp::resolver::results_type results) mutable {
            if (ec) return done("cannot find the server: " + Describe(ec));
            self->Connect(std::move(results), setup ? &*setup : nullptr, std::move(done));
        });
}

void Channel::Connect(asio::ip::tcp::resolver::results_type addresses, const Tls* tls, Done done) {
    std::optional<Tls> setup;
    if (tls) {
        setup = *tls;
        try {
            context_.emplace(asio::ssl::context::tls_client);
            context_->set_default_verify_paths();
            std::error_code exists;
            if (!tls->caFile.empty() && std::filesystem::exists(tls->caFile, exists)) {
                context_->load_verify_file(tls->caFile);
            }
            context_->set_verify_mode(asio::ssl::verify_peer);
            tls_ = std::make_unique<asio::ssl::stream<asio::ip::tcp::socket>>(io_, *context_);
        } catch (const std::exception& e) {
            return done(std::string("cannot set up the secure connection: ") + e.what());
        }
    }
    asio::async_connect(Socket(), addresses,
                        [self = shared_from_this(), setup = std::move(setup), done = std::move(done)](
                            const asio::error_code& ec, const asio::ip::tcp::endpoint&) mutable {
                            if (ec) return done(Describe(ec));
                            if (!setup) return done({});
                            self->Handshake(*setup, std::move(done));
                        });
}

void Channel::Handshake(const Tls& tls, Done done) {
    asio::error_code ec;
    (void)asio::ip::make_address(tls.verifyName, ec);
    SSL* ssl = tls_->native_handle();
    X509_VERIFY_PARAM* param = SSL_get0_param(ssl);
    X509_VERIFY_PARAM_set_hostflags(param, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
    const bool named =
        ec ? X509_VERIFY_PARAM_set1_host(param, tls.verifyName.c_str(), tls.verifyName.size()) == 1
           : X509_VERIFY_PARAM_set1_ip_asc(param, tls.verifyName.c_str()) == 1;
    if (!named) return done("cannot check the server's name " + tls.verifyName);
    // The server picks its certificate by the name asked for.
    if (ec) SSL_set_tlsext_host_name(ssl, tls.verifyName.c_str());
    tls_->async_handshake(asio::ssl::stream_base::client,
                          [self = shared_from_this(), done = std::move(done)](const asio::error_code& e) {
                              if (e) return done("secure connection failed: " + Describe(e));
                              done({});
                          });
}

void Channel::OpenTo(const asio::ip::address& address, uint16_t port, Done done) {
    Socket().async_connect(asio::ip::tcp::endpoint(address, port),
                           [self = shared_from_this(), done = std::move(done)](const asio::error_code& ec) {
                               done(ec ? Describe(ec) : std::string());
                           });
}

void Channel::Write(std::shared_ptr<const std::string> bytes, Done done) {
    auto handler = [self = shared_from_this(), bytes, done = std::move(done)](
                       const asio::error_code& ec, std::size_t) { done(ec ? Describe(ec) : std::string()); };
    if (tls_)
        asio::async_write(*tls_, asio::buffer(*bytes), std::move(handler));
    else
        asio::async_write(socket_, asio::buffer(*bytes), std::move(handler));
}

void Channel::Read(ReadDone done) {
    auto handler = [self = shared_from_this(), done = std::move(done)](const asio::error_code& ec,
                                                                       std::size_t n) {
        if (ec && n == 0) return done(Describe(ec), {});
        done({}, std::string_view(self->buffer_.data(), n));
    };
    if (tls_)
        tls_->async_read_some(asio::buffer(buffer_), std::move(handler));
    else
        socket_.async_read_some(asio::buffer(buffer_), std::move(handler));
}

void Channel::ShutdownSend(Done done) {
    asio::error_code ec;
    Socket().shutdown(asio::ip::tcp::socket::shutdown_send, ec);
    done(ec ? Describe(ec) : std::string());
}

void Channel::Close() {
    asio::error_code ec;
    resolver_.cancel();
    Socket().close(ec);
}

asio::ip::address Channel::PeerAddress() const {
    asio::error_code ec;
    const auto& socket = tls_ ? tls_->next_layer() : socket_;
    const auto endpoint = socket.remote_endpoint(ec);
    return ec ? asio::ip::address() : endpoint.address();
}

}  // namespace notify
