/*
 * Runs a small HTTP server whose answers are scripted as routes and whose traffic is recorded.
 * Start binds the port and starts the accept thread, which gives each connection its own thread;
 * that thread reads a request, picks the first matching route, records the request, lets the
 * responder alter a copy of the route and sends the result. m_m guards the routes, records and
 * descriptor lists, and m_cv wakes the waiting calls when a count grows. Stop ends the threads;
 * Pause also holds the port for the next Start. Resets and stream closes are counters the
 * connection threads watch.
 */
#include "tools/fakehttp/FakeHttpDevice.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <sstream>
#include <string_view>

#include "platform/rt/Codec.h"

namespace fakehttp {

namespace {

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string Trim(const std::string& s) {
    std::size_t b = s.find_first_not_of(" \t");
    // A lone "\r" leaves b at 0 and e at npos; e - b + 1 then wraps to 0 and the result is empty.
    std::size_t e = s.find_last_not_of(" \t\r");
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

bool SendAll(int fd, const std::string& data) {
    std::size_t sent = 0;
    while (sent < data.size()) {
        // send may take part of the data, hence the loop. MSG_NOSIGNAL turns a write to a closed
        // connection into an error return; without it SIGPIPE would by default end the process.
        ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

// The route's answer, whole or in pieces with pauses between them.
bool SendAnswer(int fd, const std::string& data, const Route& route) {
    if (route.pieceSize == 0) return SendAll(fd, data);
    // Ten bytes in pieces of 4 go out as 4, 4 and 2 with two pauses, none before the first.
    for (std::size_t at = 0; at < data.size(); at += route.pieceSize) {
        if (at > 0 && route.piecePause.count() > 0) std::this_thread::sleep_for(route.piecePause);
        if (!SendAll(fd, data.substr(at, route.pieceSize))) return false;
    }
    return true;
}

const char* Reason(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 204:
            return "No Content";
        case 302:
            return "Found";
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 500:
            return "Internal Server Error";
        default:
            return "Status";
    }
}

}  // namespace

// Header names compare without regard to case, and the first of several wins. A missing header and
// an empty one both give an empty string.
std::string RecordedRequest::Header(const std::string& name) const {
    std::string want = Lower(name);
    for (const auto& [k, v] : headers)
        if (Lower(k) == want) return v;
    return {};
}

// Finds the first field of that exact, undecoded name. A field without "=" gives an empty string,
// which tells it from a missing one, nullopt.
std::optional<std::string> RecordedRequest::QueryValue(const std::string& name) const {
    const std::size_t question = target.find('?');
    if (question == std::string::npos) return std::nullopt;
    std::string_view query = std::string_view(target).substr(question + 1);
    while (!query.empty()) {
        const std::size_t amp = query.find('&');
        const std::string_view field = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
        const std::size_t eq = field.find('=');
        if (field.substr(0, eq) != name) continue;
        std::string value;
        const std::string_view raw = eq == std::string_view::npos ? std::string_view() : field.substr(eq + 1);
        // Decodes "+" and complete escapes: "a+b%2Cc%2" becomes "a b,c%2", the cut-off escape
        // staying as it is. The digit checks come before stoi because it throws on text that isn't
        // a number.
        for (std::size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] == '+') {
                value += ' ';
            } else if (raw[i] == '%' && i + 2 < raw.size() &&
                       std::isxdigit(static_cast<unsigned char>(raw[i + 1])) &&
                       std::isxdigit(static_cast<unsigned char>(raw[i + 2]))) {
                value += static_cast<char>(std::stoi(std::string(raw.substr(i + 1, 2)), nullptr, 16));
                i += 2;
            } else {
                value += raw[i];
            }
        }
        return value;
    }
    return std::nullopt;
}

// Splits the text at the blank line; without one it is all head and the body stays empty.
// Content-Length isn't looked at, so Serve, which hands over the head alone, cuts the body itself.
// Headers are appended, so out should be fresh, and after a false result it may be partly filled.
bool ParseRequest(const std::string& text, RecordedRequest& out) {
    std::size_t end = text.find("\r\n\r\n");
    std::size_t headEnd = end == std::string::npos ? text.size() : end;
    std::istringstream in(text.substr(0, headEnd));
    std::string line;
    if (!std::getline(in, line)) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream rl(line);
    if (!(rl >> out.method >> out.target >> out.version)) return false;
    if (out.version.rfind("HTTP/", 0) != 0) return false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        out.headers.emplace_back(line.substr(0, colon), Trim(line.substr(colon + 1)));
    }
    out.body = end == std::string::npos ? std::string() : text.substr(end + 4);
    return true;
}

FakeHttpDevice::FakeHttpDevice() = default;

FakeHttpDevice::~FakeHttpDevice() {
    Stop();
    if (m_reserve >= 0) ::close(m_reserve);
}

bool FakeHttpDevice::Pause() {
    if (m_listen < 0) return false;
    // The address has to be read before Stop closes m_listen; it includes the port the system
    // chose if Start was given 0.
    sockaddr_in addr{};
    socklen_t len = sizeof addr;
    ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len);
    Stop();
    // A socket bound to the port but not listening: connects are refused,
    // and no other socket is given the port meanwhile.
    m_reserve = ::socket(AF_INET, SOCK_STREAM, 0);
    // Start sets the same option, which lets it bind the port again while m_reserve still holds
    // it.
    int one = 1;
    ::setsockopt(m_reserve, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (m_reserve < 0 || ::bind(m_reserve, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        if (m_reserve >= 0) ::close(m_reserve);
        m_reserve = -1;
        return false;
    }
    return true;
}

int32_t PostedCommandId(const RecordedRequest& request) {
    const std::string key = "<CMD ID=\"";
    std::size_t at = request.body.find(key);
    if (at == std::string::npos) return -1;
    // At most nine digits are read, so the value fits int32_t: "123456789012" gives 123456789. No
    // digit at all gives -1, as a missing key does.
    int64_t id = 0;
    std::size_t i = at + key.size();
    std::size_t digits = 0;
    for (; i < request.body.size() && std::isdigit(static_cast<unsigned char>(request.body[i])) && digits < 9;
         ++i, ++digits)
        id = id * 10 + (request.body[i] - '0');
    return digits == 0 ? -1 : static_cast<int32_t>(id);
}

bool FakeHttpDevice::Start(uint16_t port) {
    return Start(port, "127.0.0.1");
}

// Returns false, with no listening socket, on an address that isn't dotted IPv4 or when the socket
// can't be made, bound or listened on. Call it on a stopped device: assigning to m_acceptThread
// while it still runs would end the process.
bool FakeHttpDevice::Start(uint16_t port, const std::string& address) {
    in_addr ip{};
    if (::inet_pton(AF_INET, address.c_str(), &ip) != 1) return false;
    m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
    if (m_listen < 0) return false;
    int one = 1;
    ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr = ip;
    if (::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(m_listen, 128) != 0) {
        ::close(m_listen);
        m_listen = -1;
        return false;
    }
    socklen_t len = sizeof addr;
    ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len);
    m_port = ntohs(addr.sin_port);
    // Listening again: the port needs no holding any more.
    if (m_reserve >= 0) ::close(m_reserve);
    m_reserve = -1;
    // Has to be cleared before the thread starts, or AcceptLoop would end at once after an earlier
    // Stop.
    m_stopping = false;
    m_acceptThread = std::thread([this] { AcceptLoop(); });
    return true;
}

void FakeHttpDevice::SetResponder(std::function<void(const RecordedRequest&, Route&)> responder) {
    std::lock_guard lk(m_m);
    m_responder = std::move(responder);
}

// Joins the accept thread first so that no connection is added afterwards, then shuts the open
// sockets down to wake threads blocked on them. A route's delay still runs out before its thread
// ends. The responder must not call this, as it runs on one of the threads joined here.
void FakeHttpDevice::Stop() {
    if (m_listen < 0) return;
    m_stopping = true;
    if (m_acceptThread.joinable()) m_acceptThread.join();
    std::vector<std::thread> threads;
    {
        std::lock_guard lk(m_m);
        for (int fd : m_openFds) ::shutdown(fd, SHUT_RDWR);
        threads.swap(m_connThreads);
    }
    // Joined without m_m, because each Serve takes it once more on its way out.
    for (auto& t : threads) t.join();
    ::close(m_listen);
    m_listen = -1;
}

void FakeHttpDevice::SetCredentials(std::string user, std::string password) {
    std::lock_guard lk(m_m);
    m_checkAuth = true;
    m_expectedAuth = "Basic " + rt::Base64Encode(user + ":" + password);
}

void FakeHttpDevice::ClearCredentials() {
    std::lock_guard lk(m_m);
    m_checkAuth = false;
}

void FakeHttpDevice::AddRoute(Route route) {
    std::lock_guard lk(m_m);
    m_routes.push_back(std::move(route));
    // m_used holds the use count of the route at the same index, so both vectors have to change
    // together.
    m_used.push_back(0);
}

void FakeHttpDevice::ClearRoutes() {
    std::lock_guard lk(m_m);
    m_routes.clear();
    m_used.clear();
}

std::vector<RecordedRequest> FakeHttpDevice::Requests() const {
    std::lock_guard lk(m_m);
    return m_requests;
}

std::size_t FakeHttpDevice::RequestCount() const {
    std::lock_guard lk(m_m);
    return m_requests.size();
}

bool FakeHttpDevice::WaitForRequests(std::size_t count, std::chrono::milliseconds limit) const {
    std::unique_lock lk(m_m);
    return m_cv.wait_for(lk, limit, [&] { return m_requests.size() >= count; });
}

// Counts answers sent in full, and a stream once its head and first body are out; CloseAtOnce,
// Silent and CutShort don't count.
std::size_t FakeHttpDevice::AnswersSent() const {
    std::lock_guard lk(m_m);
    return m_answers;
}

bool FakeHttpDevice::WaitForAnswers(std::size_t count, std::chrono::milliseconds limit) const {
    std::unique_lock lk(m_m);
    return m_cv.wait_for(lk, limit, [&] { return m_answers >= count; });
}

std::size_t FakeHttpDevice::Connections() const {
    std::lock_guard lk(m_m);
    return m_accepted;
}

std::size_t FakeHttpDevice::OpenConnections() const {
    std::lock_guard lk(m_m);
    return m_openFds.size();
}

std::vector<FakeHttpDevice::ConnectionRecord> FakeHttpDevice::ConnectionLog() const {
    std::lock_guard lk(m_m);
    return m_connLog;
}

// Each connection compares m_resets with the value it got when accepted, so the open ones see the
// change at their next read, and later ones start with the new value.
void FakeHttpDevice::ResetConnections() {
    std::lock_guard lk(m_m);
    ++m_resets;
}

void FakeHttpDevice::SetRawStreams(std::size_t greetingBytes) {
    std::lock_guard lk(m_m);
    m_rawStreams = true;
    m_greetingBytes = greetingBytes;
}

std::size_t FakeHttpDevice::Push(const std::string& bytes) {
    std::lock_guard lk(m_m);
    // m_m is held while sending, so no descriptor in the list can be closed meanwhile: Serve first
    // takes its own off the list under the same lock.
    std::size_t taken = 0;
    for (int fd : m_streamFds)
        if (SendAll(fd, bytes)) ++taken;
    return taken;
}

std::size_t FakeHttpDevice::OpenStreams() const {
    std::lock_guard lk(m_m);
    return m_streamFds.size();
}

// Counts the streams opened so far, so one that has closed since still counts, unlike in
// OpenStreams.
bool FakeHttpDevice::WaitForStreams(std::size_t count, std::chrono::milliseconds limit) const {
    std::unique_lock lk(m_m);
    return m_cv.wait_for(lk, limit, [&] { return m_streamsOpened >= count; });
}

void FakeHttpDevice::CloseStreams() {
    std::lock_guard lk(m_m);
    ++m_closes;
}

void FakeHttpDevice::BecomeStream(int fd, std::size_t index) {
    {
        std::lock_guard lk(m_m);
        m_streamFds.push_back(fd);
        m_connLog[index].stream = true;
        ++m_streamsOpened;
    }
    m_cv.notify_all();
}

void FakeHttpDevice::AcceptLoop() {
    while (!m_stopping) {
        pollfd p{m_listen, POLLIN, 0};
        // The 20 ms limit lets the loop notice m_stopping when nobody connects.
        if (::poll(&p, 1, 20) <= 0) continue;
        int fd = ::accept(m_listen, nullptr, nullptr);
        if (fd < 0) continue;
        int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        sockaddr_in peer{};
        socklen_t peerLength = sizeof peer;
        ::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLength);
        std::lock_guard lk(m_m);
        ++m_accepted;
        m_openFds.push_back(fd);
        const std::size_t index = m_connLog.size();
        ConnectionRecord record;
        record.peerPort = ntohs(peer.sin_port);
        m_connLog.push_back(record);
        // A reset asked for once the connection is logged reaches it.
        const uint64_t resets = m_resets, closes = m_closes;
        m_connThreads.emplace_back([this, fd, index, resets, closes] { Serve(fd, index, resets, closes); });
    }
}

// Call it with m_m held. Routes are tried in the order they were added; uses of 0 means no limit,
// and with uses of 2 the third request goes on to the next match.
Route FakeHttpDevice::Match(const RecordedRequest& req) {
    for (std::size_t i = 0; i < m_routes.size(); ++i) {
        const Route& r = m_routes[i];
        bool methodOk = r.method.empty() || r.method == "*" || r.method == req.method;
        bool targetOk = r.exact ? req.target == r.pathPrefix : req.target.rfind(r.pathPrefix, 0) == 0;
        if (!methodOk || !targetOk || (r.uses > 0 && m_used[i] >= r.uses)) continue;
        // Counted before the credentials are checked, so a refused request uses the route up as
        // well.
        ++m_used[i];
        return r;
    }
    Route none;
    none.status = 404;
    none.body = "Not Found";
    // Keeps an unmatched target a 404 even when credentials are set.
    none.requireAuth = false;
    return none;
}

// Owns fd until the close at the end; the exits go through done, which takes it off the lists.
// pending carries bytes read past one request over to the next.
void FakeHttpDevice::Serve(int fd, std::size_t index, uint64_t resets, uint64_t closes) {
    std::string pending;
    char buf[4096];
    bool open = true;
    bool reset = false;
    bool streaming = false;
    // Reads more bytes; false when the peer closed, the device stops or an
    // error occurred (a stream also when the test closes it).
    auto readMore = [&]() -> bool {
        while (!m_stopping) {
            if (m_resets != resets) {
                reset = true;
                return false;
            }
            if (streaming && m_closes != closes) return false;
            pollfd p{fd, POLLIN, 0};
            int r = ::poll(&p, 1, 20);
            if (r == 0) continue;
            if (r < 0) return false;
            ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0) return false;
            pending.append(buf, static_cast<std::size_t>(n));
            return true;
        }
        return false;
    };
    // Holds the connection as a stream until it ends; what the peer sends
    // is read and dropped.
    auto holdStream = [&] {
        streaming = true;
        BecomeStream(fd, index);
        while (readMore()) pending.clear();
    };
    bool raw = false;
    std::size_t greeting = 0;
    {
        std::lock_guard lk(m_m);
        raw = m_rawStreams;
        greeting = m_greetingBytes;
    }
    if (raw) {
        while (pending.size() < greeting)
            if (!readMore()) goto done;
        {
            std::lock_guard lk(m_m);
            m_connLog[index].greeting = pending;
        }
        pending.clear();
        holdStream();
        goto done;
    }
    while (open) {
        std::size_t end;
        while ((end = pending.find("\r\n\r\n")) == std::string::npos)
            if (!readMore()) goto done;
        {
            RecordedRequest req;
            std::string head = pending.substr(0, end + 4);
            ParseRequest(head, req);
            std::size_t bodyLength = 0;
            std::string cl = req.Header("Content-Length");
            if (!cl.empty()) bodyLength = static_cast<std::size_t>(std::stoul(cl));
            // If no more comes, the request is still recorded and goes on to be answered with the
            // body that arrived: with a 60-byte head, a Content-Length of 10 and 65 bytes read,
            // total is 65 and the body has 5.
            while (pending.size() < end + 4 + bodyLength)
                if (!readMore()) break;
            std::size_t total = std::min(pending.size(), end + 4 + bodyLength);
            req.body = pending.substr(end + 4, total - end - 4);
            req.raw = pending.substr(0, total);
            pending.erase(0, total);

            Route route;
            std::function<void(const RecordedRequest&, Route&)> responder;
            {
                std::lock_guard lk(m_m);
                route = Match(req);
                responder = m_responder;
                if (m_checkAuth && route.requireAuth)
                    req.authorised = req.Header("Authorization") == m_expectedAuth;
                // Recorded before the answer goes out, so WaitForRequests can return while the
                // answer is still pending; WaitForAnswers covers that.
                m_requests.push_back(req);
                ++m_connLog[index].requests;
            }
            m_cv.notify_all();
            // Runs without m_m so that it can call the device's own locking methods, and may run
            // for several connections at once. It changes a copy, so the stored route stays as it
            // was.
            if (req.authorised && responder) responder(req, route);
            if (!req.authorised) {
                // Replaces the whole route, so the matched one's delay and mode don't apply to a
                // refusal.
                route = Route{};
                route.status = 401;
                route.headers = {{"WWW-Authenticate", "Basic realm=\"device\""}};
                route.body = "Unauthorized";
            }
            if (route.delay.count() > 0) std::this_thread::sleep_for(route.delay);
            switch (route.mode) {
                case Route::Mode::CloseAtOnce:
                    goto done;
                case Route::Mode::Silent:
                    // Nothing is answered; the connection is held until the peer closes it, a
                    // reset is asked for or the device stops.
                    while (readMore()) {
                    }
                    goto done;
                case Route::Mode::Raw:
                    if (!SendAnswer(fd, route.body, route)) goto done;
                    break;
                case Route::Mode::Stream: {
                    std::string out =
                        "HTTP/1.1 " + std::to_string(route.status) + " " + Reason(route.status) + "\r\n";
                    for (const auto& [k, v] : route.headers) out += k + ": " + v + "\r\n";
                    out += "\r\n" + route.body;
                    if (!SendAnswer(fd, out, route)) goto done;
                    {
                        std::lock_guard lk(m_m);
                        ++m_answers;
                    }
                    m_cv.notify_all();
                    holdStream();
                    goto done;
                }
                case Route::Mode::Reply:
                case Route::Mode::CutShort: {
                    std::string out =
                        "HTTP/1.1 " + std::to_string(route.status) + " " + Reason(route.status) + "\r\n";
                    bool hasLength = false;
                    for (const auto& [k, v] : route.headers) {
                        out += k + ": " + v + "\r\n";
                        if (Lower(k) == "content-length") hasLength = true;
                    }
                    // A length given in route.headers wins, even if it differs from the body's
                    // size.
                    if (route.addContentLength && !hasLength && route.status != 204)
                        out += "Content-Length: " + std::to_string(route.body.size()) + "\r\n";
                    if (route.mode == Route::Mode::CutShort) {
                        // The head promises the whole body; half of it comes.
                        out += "\r\n" + route.body.substr(0, route.body.size() / 2);
                        // With a 9-byte body the added length says 9, and 4 bytes follow before
                        // the close.
                        SendAnswer(fd, out, route);
                        goto done;
                    }
                    out += "\r\n" + route.body;
                    if (!SendAnswer(fd, out, route)) goto done;
                    break;
                }
            }
            {
                std::lock_guard lk(m_m);
                ++m_answers;
            }
            m_cv.notify_all();
            open = route.keepOpen;
        }
    }
done : {
    // Off the lists before the close: a closed descriptor number can be given to a new connection
    // at once, and Stop or Push would then reach the wrong one.
    std::lock_guard lk(m_m);
    m_openFds.erase(std::remove(m_openFds.begin(), m_openFds.end(), fd), m_openFds.end());
    m_streamFds.erase(std::remove(m_streamFds.begin(), m_streamFds.end(), fd), m_streamFds.end());
    m_connLog[index].open = false;
}
    if (reset) {
        // No lingering: the close sends a reset.
        linger now{1, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &now, sizeof now);
    }
    ::close(fd);
}

}  // namespace fakehttp
