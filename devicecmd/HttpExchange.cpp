#include "devicecmd/HttpExchange.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/TextFormat.h"
#include "devicecmd/CgiTypes.h"
#include "platform/rt/Codec.h"

namespace tamblet {

void CopyField(char* field, std::size_t size, const char* text) noexcept {
    if (!field || size == 0) return;
    std::size_t n = text ? strnlen(text, size - 1) : 0;
    if (n) std::memcpy(field, text, n);
    field[n] = '\0';
}

int EffectiveTimeout(int32_t timeoutSec) noexcept {
    return timeoutSec > 0 ? timeoutSec : 20;
}

// ------------------------------------------------------------------ request text

int CGI_ComposeRequest(const char* method, const char* path, const char* user, const char* password,
                       const char* host, const char* extraHeader, const char* body, int* capacity,
                       char* buffer) {
    if (!method || !path || !capacity || !buffer || *capacity <= 0) return 1;
    std::string text;
    text.reserve(256 + (body ? std::strlen(body) : 0));
    AppendFormat(text, "%s %s HTTP/1.1\r\n", method, path);
    if (user && password) {
        std::string cred;
        AppendFormat(cred, "%s:%s", user, password);
        AppendFormat(text, "Authorization: Basic %s\r\n", rt::Base64Encode(cred).c_str());
    }
    if (host) AppendFormat(text, "Host: %s\r\n", host);
    if (extraHeader) text.append(extraHeader);
    text.append("\r\n");
    if (body) text.append(body);
    if (text.size() + 1 > static_cast<std::size_t>(*capacity)) {
        buffer[0] = '\0';
        return 1;
    }
    std::memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = '\0';
    *capacity = static_cast<int>(text.size());
    return 0;
}

std::string RedactedRequest(std::string_view request, std::string_view user, std::string_view password,
                            const std::vector<std::string>& secrets) {
    static constexpr std::string_view kMask = "****";
    std::size_t headEnd = request.find("\r\n\r\n");
    std::size_t bodyLength = 0;
    if (headEnd != std::string_view::npos) {
        headEnd += 4;
        bodyLength = request.size() - headEnd;
    }
    std::string out(request.substr(0, headEnd));
    for (std::string_view header : {"Authorization: Basic ", "Cookie: "}) {
        std::size_t at = out.find(header);
        if (at == std::string::npos) continue;
        std::size_t from = at + header.size();
        std::size_t end = out.find("\r\n", from);
        out.replace(from, (end == std::string::npos ? out.size() : end) - from, kMask);
    }
    std::vector<std::string_view> masked = {user, password};
    masked.insert(masked.end(), secrets.begin(), secrets.end());
    for (std::string_view secret : masked) {
        if (secret.empty()) continue;
        for (const std::string& form : {std::string(secret), PercentEncode(secret)}) {
            for (std::size_t pos = 0; (pos = out.find(form, pos)) != std::string::npos;) {
                out.replace(pos, form.size(), kMask);
                pos += kMask.size();
            }
        }
    }
    if (bodyLength) out += "[body: " + std::to_string(bodyLength) + " bytes]";
    return out;
}

// ------------------------------------------------------------------ placeholders

std::string ReplaceChannel(std::string_view text, int channel) {
    std::size_t at = text.find('#');
    if (at == std::string_view::npos) return std::string(text);
    std::string out(text.substr(0, std::min<std::size_t>(at, 255)));
    out += std::to_string(channel);
    out += text.substr(at + 1, 255);
    return out;
}

std::string ReplaceCredentials(std::string_view text, std::string_view user, std::string_view password,
                               bool encode) {
    std::string out(text);
    std::string u = encode ? PercentEncode(user) : std::string(user);
    std::string w = encode ? PercentEncode(password) : std::string(password);
    // Both markers are found in the original text, so a value that itself
    // holds "<w>" is never taken for the marker.
    std::size_t atU = out.find("<u>");
    std::size_t atW = out.find("<w>");
    if (atU != std::string::npos && atW != std::string::npos && atW > atU) {
        out.replace(atW, 3, w);
        out.replace(atU, 3, u);
    } else {
        if (atU != std::string::npos) out.replace(atU, 3, u);
        if (atW != std::string::npos) out.replace(atW, 3, w);
    }
    return out;
}

// ------------------------------------------------------------------ cookies

int HostCookieTable::Store(const char* cookie, int length, const char* ip) {
    if (!ip) return 0;
    std::size_t n = cookie && length > 0 ? std::min<std::size_t>(length, kCookieMax) : 0;
    auto fill = [&](Entry& e) {
        std::memset(e.cookie, 0, sizeof e.cookie);
        if (n) std::memcpy(e.cookie, cookie, n);
    };
    std::lock_guard lk(m_m);
    for (Entry& e : m_entries) {
        if (e.used && std::strcmp(e.ip, ip) == 0) {
            fill(e);
            return 0;
        }
    }
    for (Entry& e : m_entries) {
        if (!e.used) {
            e.used = 1;
            CopyField(e.ip, ip);
            fill(e);
            return 0;
        }
    }
    Entry& e = m_entries[m_next];
    std::memset(e.ip, 0, sizeof e.ip);
    CopyField(e.ip, ip);
    fill(e);
    m_next = (m_next + 1) % kEntries;
    return 0;
}

std::string HostCookieTable::Find(const char* ip) const {
    std::lock_guard lk(m_m);
    for (const Entry& e : m_entries)
        if (e.used && ip && std::strcmp(e.ip, ip) == 0) return e.cookie;
    return {};
}

void HostCookieTable::Clear(const char* ip) {
    std::lock_guard lk(m_m);
    for (Entry& e : m_entries)
        if (e.used && ip && std::strcmp(e.ip, ip) == 0) std::memset(e.cookie, 0, sizeof e.cookie);
}

void HostCookieTable::Reset() {
    std::lock_guard lk(m_m);
    for (Entry& e : m_entries) e = Entry{};
    m_next = 0;
}

HostCookieTable& CGI_CookieTable() {
    static HostCookieTable table;
    return table;
}

int CGI_StoreCookie(const char* cookie, int length, const char* ip) {
    return CGI_CookieTable().Store(cookie, length, ip);
}

// ------------------------------------------------------------------ reply reader

namespace {
constexpr int kReaderError = 12;
constexpr int kReaderBody = 11;
}  // namespace

HttpReplyReader::Result HttpReplyReader::Feed(std::string_view bytes) {
    m_text.append(bytes);
    while (m_pos < m_text.size() && m_state != kReaderBody && m_state != kReaderError) {
        char& c = m_text[m_pos];
        auto lower = [&c] { c = static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
        switch (m_state) {
            case 0:
                if (c == '\r') {
                    m_statusEnd = m_pos;
                    m_state = 1;
                }
                break;
            case 1:
                m_state = c == '\n' ? 2 : kReaderError;
                break;
            case 2:
            case 9:
                if (c == '\r') {
                    m_state = m_state == 2 ? 3 : 10;
                } else {
                    lower();
                    m_nameStart = m_pos;
                    m_state = 4;
                }
                break;
            case 3:
            case 10:
                if (c == '\n') {
                    m_bodyStart = m_pos + 1;
                    m_state = kReaderBody;
                } else {
                    m_state = kReaderError;
                }
                break;
            case 4:
                if (c == ':') {
                    m_nameEnd = m_pos;
                    m_state = 5;
                } else {
                    lower();
                }
                break;
            case 5:
                m_state = c == ' ' ? 6 : kReaderError;
                break;
            case 6:
                m_valueStart = m_pos;
                m_state = 7;
                break;
            case 7:
                if (c == '\r') {
                    std::string_view name(m_text.data() + m_nameStart, m_nameEnd - m_nameStart);
                    if (name == "content-length") {
                        std::string value = m_text.substr(m_nameEnd + 2, m_pos - m_nameEnd - 2);
                        m_contentLength = std::strtol(value.c_str(), nullptr, 10);
                        if (m_contentLength < 0) m_contentLength = 0;
                    }
                    m_state = 8;
                }
                break;
            case 8:
                m_state = c == '\n' ? 9 : kReaderError;
                break;
            default:
                m_state = kReaderError;
                break;
        }
        ++m_pos;
    }
    return Evaluate();
}

HttpReplyReader::Result HttpReplyReader::Evaluate() const {
    if (m_state == kReaderError) return Result::Error;
    if (m_state != kReaderBody) return Result::NeedMore;
    if (m_contentLength >= 0 && m_text.size() - m_bodyStart < static_cast<std::size_t>(m_contentLength))
        return Result::NeedMore;
    std::string_view status(m_text.data(), m_statusEnd);
    std::size_t sp1 = status.find(' ');
    if (sp1 == std::string_view::npos) return Result::Error;
    std::size_t sp2 = status.find(' ', sp1 + 1);
    if (sp2 == std::string_view::npos) return Result::Error;
    return Result::Complete;
}

std::string HttpReplyReader::Body() const {
    if (m_state != kReaderBody || m_contentLength < 0) return {};
    return m_text.substr(m_bodyStart, static_cast<std::size_t>(m_contentLength));
}

// ------------------------------------------------------------------ exchange

HttpExchange::~HttpExchange() {
    Close();
}

bool HttpExchange::Current(uint64_t gen) const {
    std::lock_guard lk(m_m);
    return m_open && gen == m_gen;
}

bool HttpExchange::IsOpen() const {
    std::lock_guard lk(m_m);
    return m_open;
}

rt::Status HttpExchange::Start(rt::IoLoop& loop, const char* host, uint16_t port, int timeoutSec,
                               const char* send, std::size_t sendLength, char* recv, std::size_t recvCapacity,
                               HttpCompletion callback, void* user, int index) {
    in_addr addr{};
    if (!host || inet_pton(AF_INET, host, &addr) != 1) return rt::kInvalidArgument;
    Close();
    uint64_t gen;
    {
        std::lock_guard lk(m_m);
        gen = ++m_gen;
        m_open = true;
        m_loop = &loop;
        m_send = send;
        m_sendLength = sendLength;
        m_recv = recv;
        m_recvCapacity = recvCapacity;
        m_callback = callback;
        m_user = user;
        m_index = index;
        if (timeoutSec > 0) {
            m_timer = loop.Schedule(std::chrono::seconds(timeoutSec), [this, gen] { TimedOut(gen); });
        }
    }
    loop.Post([this, gen, peer = rt::Endpoint{host, port}] { Connect(gen, peer); });
    return rt::kSuccess;
}

void HttpExchange::Connect(uint64_t gen, rt::Endpoint peer) {
    std::shared_ptr<rt::TcpSocket> sock;
    {
        std::lock_guard lk(m_m);
        if (!m_open || gen != m_gen) return;
        m_socket = std::make_shared<rt::TcpSocket>(*m_loop);
        sock = m_socket;
    }
    sock->Connect(peer, [this, gen](rt::Status st, std::size_t) { Connected(gen, st); });
}

void HttpExchange::Connected(uint64_t gen, rt::Status st) {
    if (st == rt::kCancelled || !Current(gen)) return;
    if (st != rt::kSuccess) return Fail(gen, kExchangeConnectFailed);
    std::shared_ptr<rt::TcpSocket> sock;
    {
        std::lock_guard lk(m_m);
        sock = m_socket;
    }
    sock->Send(m_send, m_sendLength, [this, gen](rt::Status s, std::size_t) { Sent(gen, s); });
}

void HttpExchange::Sent(uint64_t gen, rt::Status st) {
    if (st == rt::kCancelled || !Current(gen)) return;
    if (st != rt::kSuccess) return Fail(gen, kExchangeFailed);
    std::shared_ptr<rt::TcpSocket> sock;
    {
        std::lock_guard lk(m_m);
        sock = m_socket;
    }
    sock->Receive(m_recv, m_recvCapacity, [this, gen](rt::Status s, std::size_t n) { Received(gen, s, n); });
}

void HttpExchange::Received(uint64_t gen, rt::Status st, std::size_t bytes) {
    if (st == rt::kCancelled || !Current(gen)) return;
    HttpCompletion cb;
    void* user;
    int index;
    {
        std::lock_guard lk(m_m);
        cb = m_callback;
        user = m_user;
        index = m_index;
    }
    if (st == rt::kEndOfFile || (st == rt::kSuccess && bytes == 0)) {
        if (cb) cb(user, index, 0, nullptr, nullptr);
        return;
    }
    if (st != rt::kSuccess) return Fail(gen, kExchangeFailed);
    char* next = nullptr;
    std::size_t capacity = 0;
    if (cb) cb(user, index, static_cast<long>(bytes), &next, &capacity);
    if (!next || capacity == 0) return;
    std::shared_ptr<rt::TcpSocket> sock;
    {
        std::lock_guard lk(m_m);
        if (!m_open || gen != m_gen) return;  // closed by the callback
        m_recv = next;
        m_recvCapacity = capacity;
        sock = m_socket;
    }
    sock->Receive(next, capacity, [this, gen](rt::Status s, std::size_t n) { Received(gen, s, n); });
}

void HttpExchange::TimedOut(uint64_t gen) {
    // The timer has fired: Close() must not cancel it any more.
    {
        std::lock_guard lk(m_m);
        if (gen == m_gen) m_timer = 0;
    }
    Fail(gen, kExchangeTimedOut);
}

void HttpExchange::Fail(uint64_t gen, long code) {
    HttpCompletion cb;
    void* user;
    int index;
    {
        std::lock_guard lk(m_m);
        if (!m_open || gen != m_gen) return;
        cb = m_callback;
        user = m_user;
        index = m_index;
    }
    Close();
    if (cb) cb(user, index, code, nullptr, nullptr);
}

void HttpExchange::Close() {
    CloseWith(false);
}

void HttpExchange::CloseOnPollThread() {
    CloseWith(true);
}

void HttpExchange::CloseWith(bool inline_) {
    std::shared_ptr<rt::TcpSocket> sock;
    rt::IoLoop* loop;
    rt::IoLoop::TimerId timer;
    {
        std::lock_guard lk(m_m);
        if (!m_open) return;
        m_open = false;
        ++m_gen;
        sock = std::move(m_socket);
        loop = m_loop;
        timer = m_timer;
        m_timer = 0;
    }
    if (timer) loop->Cancel(timer);
    // The socket belongs to the poll thread: it is closed and dropped there.
    if (sock && inline_)
        sock->Close();
    else if (sock)
        loop->Post([sock] { sock->Close(); });
}

rt::Status HttpExchangeStart(rt::IoLoop& loop, const char* host, uint16_t port, int timeoutSec,
                             HttpExchange& exchange, const char* send, std::size_t sendLength, char* recv,
                             std::size_t recvCapacity, HttpCompletion callback, void* user, int index) {
    return exchange.Start(loop, host, port, timeoutSec, send, sendLength, recv, recvCapacity, callback, user,
                          index);
}

void HttpExchangeClose(HttpExchange& exchange) {
    exchange.Close();
}

}  // namespace tamblet
