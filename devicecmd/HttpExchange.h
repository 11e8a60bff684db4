// One HTTP/1.1 request on its own TCP connection: the request text with
// Basic authorisation, the placeholders of camera initialisation texts, the
// exchange that connects, sends, receives and times out on the engine's I/O
// loop, the session-cookie store and the control's reply reader (the
// status-line reading of replies is core/HttpHead).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "core/TextFormat.h"
#include "platform/rt/IoLoop.h"
#include "platform/rt/Status.h"

namespace tamblet {

// Composes "M P HTTP/1.1", an Authorization line when both user and password
// are given (empty texts count), a Host line when host is given, the extra
// header line (complete with its CR LF) or nothing, the blank line, the body.
// → 0 with the length in *capacity; 1 when the text with its terminating zero
// would not fit (nothing usable is left in the buffer then).
int CGI_ComposeRequest(const char* method, const char* path, const char* user, const char* password,
                       const char* host, const char* extraHeader, const char* body, int* capacity,
                       char* buffer);

// The composed request as it may be shown in a diagnostic line: the request
// line and headers with the Authorization value and every occurrence of the
// user name, the password and each of `secrets` (as given or
// percent-encoded) masked; a body is shown by its length only (commands may
// carry other secrets).
std::string RedactedRequest(std::string_view request, std::string_view user = {},
                            std::string_view password = {}, const std::vector<std::string>& secrets = {});

// Placeholders of camera initialisation texts. The first "#" becomes the
// channel number; the first "<u>" the user name and the first "<w>" the
// password, percent-encoded when `encode` (they then stand in a URL).
std::string ReplaceChannel(std::string_view text, int channel);
std::string ReplaceCredentials(std::string_view text, std::string_view user, std::string_view password,
                               bool encode);

// The session cookies some devices hand out, 16 entries with a rotating
// replacement index. Thread-safe.
class HostCookieTable {
public:
    static constexpr int kEntries = 16;
    static constexpr std::size_t kTextSize = 256;
    static constexpr std::size_t kCookieMax = 256;  // characters kept of a cookie

    // Stores the cookie (cut to 256 characters) for the device: its own
    // entry, else the first unused one, else the one at the rotating index.
    int Store(const char* cookie, int length, const char* ip);
    // The cookie stored for the device ("" when none).
    std::string Find(const char* ip) const;
    // Clears the device's cookie (it serves one initialisation only).
    void Clear(const char* ip);
    void Reset();

private:
    struct Entry {
        int used = 0;
        char ip[kTextSize] = {};
        char cookie[kCookieMax + 1] = {};
    };
    mutable std::mutex m_m;
    Entry m_entries[kEntries];
    int m_next = 0;
};

// The engine's cookie store (brand 38 keeps its session cookie here).
int CGI_StoreCookie(const char* cookie, int length, const char* ip);
HostCookieTable& CGI_CookieTable();

// The reply reader of GetGeneralCGIReturn: walks the bytes with a state
// machine over characters and finds the body by the content-length header,
// whose name is compared in lower case.
class HttpReplyReader {
public:
    enum class Result { NeedMore, Complete, Error };

    Result Feed(std::string_view bytes);
    const std::string& Text() const noexcept { return m_text; }
    // The body: the text after the header block when a content length was
    // given (cut to that length), else empty.
    std::string Body() const;
    bool HeadersComplete() const noexcept { return m_state == 11; }
    bool HasContentLength() const noexcept { return m_contentLength >= 0; }

private:
    Result Evaluate() const;

    std::string m_text;
    std::size_t m_pos = 0;
    int m_state = 0;
    std::size_t m_statusEnd = 0;
    std::size_t m_nameStart = 0, m_nameEnd = 0, m_valueStart = 0;
    std::size_t m_bodyStart = 0;
    long m_contentLength = -1;
};

// Completion of an exchange, on the poll thread: bytes above 0 is a received
// chunk, 0 the device closed the connection, kExchangeTimedOut the time-out
// expired, kExchangeConnectFailed the connection could not be made,
// kExchangeFailed sending or receiving failed. For a
// chunk the callee may hand back the next buffer to receive into; without one
// the exchange stops receiving.
inline constexpr long kExchangeTimedOut = -5;
inline constexpr long kExchangeFailed = -8;
inline constexpr long kExchangeConnectFailed = -12;  // refused or unreachable
using HttpCompletion = void (*)(void* user, int index, long bytes, char** nextBuffer,
                                std::size_t* nextCapacity);

// One request in flight. Start from any thread; every socket operation runs
// on the I/O loop's poll thread. A closed exchange's late completions are
// ignored. The object must outlive the loop's last poll after its Close().
class HttpExchange {
public:
    HttpExchange() = default;
    ~HttpExchange();
    HttpExchange(const HttpExchange&) = delete;
    HttpExchange& operator=(const HttpExchange&) = delete;

    // Connects to host:port (dotted IPv4), sends `send`, then receives into
    // `recv`. timeoutSec above 0 arms the time-out. → 0 when under way;
    // rt::kInvalidArgument when the host is no IPv4 address.
    rt::Status Start(rt::IoLoop& loop, const char* host, uint16_t port, int timeoutSec, const char* send,
                     std::size_t sendLength, char* recv, std::size_t recvCapacity, HttpCompletion callback,
                     void* user, int index);
    // Cancels the timer and closes the connection; pending operations report
    // nothing.
    void Close();
    // As Close(), from the poll thread: the socket is closed at once, so no
    // byte lands in the receive buffer after the call.
    void CloseOnPollThread();
    bool IsOpen() const;

private:
    void Connect(uint64_t gen, rt::Endpoint peer);
    void Connected(uint64_t gen, rt::Status st);
    void Sent(uint64_t gen, rt::Status st);
    void Received(uint64_t gen, rt::Status st, std::size_t bytes);
    void TimedOut(uint64_t gen);
    void Fail(uint64_t gen, long code);
    bool Current(uint64_t gen) const;
    void CloseWith(bool inline_);

    mutable std::mutex m_m;
    uint64_t m_gen = 0;
    bool m_open = false;
    rt::IoLoop* m_loop = nullptr;
    std::shared_ptr<rt::TcpSocket> m_socket;
    rt::IoLoop::TimerId m_timer = 0;
    const char* m_send = nullptr;
    std::size_t m_sendLength = 0;
    char* m_recv = nullptr;
    std::size_t m_recvCapacity = 0;
    HttpCompletion m_callback = nullptr;
    void* m_user = nullptr;
    int m_index = 0;
};

// The exchange's start and close by the names the rest of the engine uses.
// Start: connects to host:port (dotted IPv4), sends `send`, then receives
// into `recv`; timeoutSec above 0 arms the time-out. → 0 when the connection
// is under way; rt::kInvalidArgument when the host is no IPv4 address.
rt::Status HttpExchangeStart(rt::IoLoop& loop, const char* host, uint16_t port, int timeoutSec,
                             HttpExchange& exchange, const char* send, std::size_t sendLength, char* recv,
                             std::size_t recvCapacity, HttpCompletion callback, void* user, int index);
// Cancels the timer and closes the connection; pending operations report
// nothing.
void HttpExchangeClose(HttpExchange& exchange);

}  // namespace tamblet
