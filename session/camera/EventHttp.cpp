#include "session/camera/EventHttp.h"

#include <arpa/inet.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "core/HttpHead.h"
#include "core/TextFormat.h"
#include "core/XmlComposer.h"
#include "platform/rt/Codec.h"

namespace {
namespace eventhttp {

constexpr std::size_t npos = std::string_view::npos;

bool Contains(std::string_view text, std::string_view what) {
    return text.find(what) != npos;
}

// The status code, read only from a whole status line: a code split over
// two reads ("HTTP/1.1 20" + "0 OK"), or one on the next line, would
// otherwise be taken for another.
bool StatusCode(std::string_view text, int& code) {
    const std::size_t lf = text.find('\n');
    if (lf == npos) return false;
    char line[64];
    const std::size_t n = std::min<std::size_t>(lf, sizeof line - 1);
    std::memcpy(line, text.data(), n);
    line[n] = '\0';
    int major = 0, minor = 0;
    return std::sscanf(line, "HTTP/%d.%d %d", &major, &minor, &code) == 3;
}

}  // namespace eventhttp
}  // namespace

// ------------------------------------------------------------------ requests

EventHttpLines EventHttp_Lines(std::string_view host, std::string_view user, std::string_view password) {
    EventHttpLines lines;
    lines.host = "Host: " + std::string(host) + "\r\n";
    std::string credentials(user);
    credentials += ':';
    credentials += password;
    lines.authorization = "Authorization: Basic " + rt::Base64Encode(credentials) + "\r\n";
    return lines;
}

int EventHttp_PutBody(std::string_view parameters, std::string& body) {
    // The XML helpers take "group=" as the root; without it the root is "root".
    std::string query(parameters);
    if (!eventhttp::Contains(parameters, "group=")) query = "group=root&" + query;
    std::string xml(kXmlBodyCapacity + 1, '\0');
    int length = 0;
    if (XmlBodyFromQuery(query.c_str(), static_cast<int>(query.size()), xml.data(), &length) != 0 ||
        length <= 0)
        return -1;
    xml.resize(static_cast<std::size_t>(length));
    body = xml + "\n";
    return 0;
}

int EventHttp_SetupRequest(std::string_view path, const EventHttpLines& lines, std::string& request) {
    const char* method = "GET";
    std::string_view target = path;
    std::string body;
    bool hasBody = false;
    if (const std::size_t dollar = path.find('$'); dollar != eventhttp::npos) {
        method = "POST";
        target = path.substr(0, dollar);
        body = path.substr(dollar + 1);
        hasBody = true;
    } else if (const std::size_t at = path.find('@'); at != eventhttp::npos) {
        method = "PUT";
        target = path.substr(0, at);
        if (EventHttp_PutBody(path.substr(at + 1), body) != 0) return -1;
        hasBody = true;
    }
    request.clear();
    AppendFormat(request, "%s %.*s HTTP/1.1\r\n", method, static_cast<int>(target.size()), target.data());
    request += lines.authorization;
    request += lines.host;
    if (hasBody) AppendFormat(request, "Content-Length:%zu\r\n", body.size());
    request += "\r\n";
    request += body;
    return 0;
}

std::string EventHttp_ProbeRequest(std::string_view path, const EventHttpLines& lines) {
    std::string request = FormatText("GET %.*s HTTP/1.1\r\n", static_cast<int>(path.size()), path.data());
    request += lines.authorization;
    request += lines.host;
    request += "\r\n";
    return request;
}

// ------------------------------------------------------------------ replies

void EventHttpReply::Reset() {
    m_head = false;
    m_code = 0;
    m_hasLength = false;
    m_length = 0;
    m_body = 0;
}

EventHttpReply::Verdict EventHttpReply::OnData(std::string_view text, std::size_t added) {
    const bool setup = m_kind == Kind::Setup;
    if (!m_head) {
        int code = 0, length = 0, bodyStart = 0, bodyLength = 0, hasLength = 0;
        if (!eventhttp::StatusCode(text, code)) return {};
        if (code == 200 && HTTP_ParseHead(text.data(), static_cast<int>(text.size()), nullptr, &length,
                                          &bodyStart, &bodyLength, &hasLength) != 0)
            return {};
        m_head = true;
        m_code = code;
        if (code == 200) {
            m_hasLength = hasLength != 0;
            m_length = length;
            m_body = static_cast<std::size_t>(bodyLength);
        } else if (setup) {
            if (code == 204) return {What::Handle, 0};
            if (code == 401) return {What::Fail, -6};
            if (m_strict) return {What::Fail, -1};
        } else if (code != 204) {
            // Read in the status line, which is whole by now: the body may
            // not have arrived yet.
            if (eventhttp::Contains(text.substr(0, text.find('\n')), "401 Unauthorized"))
                return {What::Fail, -6};
            if (m_strict) return {What::Fail, -1};
        }
    } else {
        m_body += added;
    }
    // A body longer than announced is complete too: what is missing is the
    // camera's close, not more of the reply.
    const bool counted = m_hasLength && (setup || m_length > 0);
    if (counted && m_length >= 0 && m_body >= static_cast<std::size_t>(m_length)) return {What::Handle, 0};
    return {};
}

EventHttpReply::Verdict EventHttpReply::OnClose(std::string_view text) const {
    if (eventhttp::Contains(text, "401 Unauthorized")) return {What::Fail, -6};
    bool success = eventhttp::Contains(text, "200 OK") || eventhttp::Contains(text, "200 Ok");
    if (m_kind == Kind::Probe) success = success || eventhttp::Contains(text, "200 ok");
    if (success || !m_strict) return {What::Handle, 0};
    return {What::Fail, m_kind == Kind::Setup ? -4 : -1};
}

// ------------------------------------------------------------------ exchanges

EventHttpExchange::EventHttpExchange(rt::IoLoop& loop)
    : m_loop(loop), m_buffer(std::make_unique<char[]>(kEventHttpReplySize)) {}

EventHttpExchange::~EventHttpExchange() {
    Stop();
}

int EventHttpExchange::Begin(const EventHttpTarget& target, const EventBrandRow& row,
                             EventHttpReply::Kind kind) {
    if (m_running) return -1;
    in_addr address{};
    if (inet_pton(AF_INET, target.host.c_str(), &address) != 1) {
        std::fputs("socket create error\n", stdout);
        return -7;
    }
    m_target = target;
    m_lines = EventHttp_Lines(target.host, target.user, target.password);
    m_row = &row;
    m_kind = kind;
    m_reply = EventHttpReply(kind, target.strict);
    return 0;
}

int EventHttpExchange::StartSetup(const EventHttpTarget& target, const EventSetupState& start,
                                  const EventBrandRow& row, SetupDone done) {
    if (!row.CanSetUp()) return -1;
    if (const int rc = Begin(target, row, EventHttpReply::Kind::Setup); rc != 0) return rc;
    m_setup = start;
    m_setup.step = m_setup.inputCount = m_setup.currentInput = 0;
    m_setup.httpPort = target.port;
    m_setup.cameraPort = 0;
    if (Compose() != 0) return -1;
    m_setupDone = std::move(done);
    m_running = true;
    Connect();
    return 0;
}

int EventHttpExchange::StartProbe(const EventHttpTarget& target, int queryKind, const EventBrandRow& row,
                                  ProbeDone done) {
    if (!row.CanProbe()) return -1;
    if (const int rc = Begin(target, row, EventHttpReply::Kind::Probe); rc != 0) return rc;
    m_probe = EventProbeState{queryKind, 0};
    if (Compose() != 0) return -1;
    m_probeDone = std::move(done);
    m_running = true;
    Connect();
    return 0;
}

int EventHttpExchange::Compose() {
    std::string path;
    if (m_kind == EventHttpReply::Kind::Probe) {
        if (m_row->buildProbePath(m_probe, path) != 0) return -1;
        m_request = EventHttp_ProbeRequest(path, m_lines);
        return 0;
    }
    if (m_row->buildSetupPath(m_setup, path) != 0) return -1;
    return EventHttp_SetupRequest(path, m_lines, m_request);
}

void EventHttpExchange::Connect() {
    const uint64_t gen = ++m_gen;
    m_received = 0;
    m_reply.Reset();
    m_socket = std::make_unique<rt::TcpSocket>(m_loop);
    m_timer = m_loop.Schedule(std::chrono::seconds(kEventHttpTimeoutSec), [this, gen] {
        if (gen != m_gen) return;
        m_timer = 0;
        Finish(-2, 0, {});
    });
    m_socket->Connect({m_target.host, m_target.port},
                      [this, gen](rt::Status st, std::size_t) { Connected(gen, st); });
}

void EventHttpExchange::Connected(uint64_t gen, rt::Status st) {
    if (gen != m_gen || st == rt::kCancelled) return;
    if (st != rt::kSuccess) return Finish(-7, 0, {});
    m_socket->Send(m_request.data(), m_request.size(),
                   [this, gen](rt::Status s, std::size_t) { Sent(gen, s); });
}

void EventHttpExchange::Sent(uint64_t gen, rt::Status st) {
    if (gen != m_gen || st == rt::kCancelled) return;
    if (st != rt::kSuccess) {
        std::fputs("Configure Send failed\n", stdout);
        return Finish(-3, 0, {});
    }
    m_socket->Receive(m_buffer.get(), kEventHttpReplySize,
                      [this, gen](rt::Status s, std::size_t n) { Received(gen, s, n); });
}

void EventHttpExchange::Received(uint64_t gen, rt::Status st, std::size_t bytes) {
    if (gen != m_gen || st == rt::kCancelled) return;
    if (st != rt::kSuccess || bytes == 0) return Act(m_reply.OnClose(Text()));
    m_received += bytes;
    const EventHttpReply::Verdict verdict = m_reply.OnData(Text(), bytes);
    if (verdict.what != EventHttpReply::What::More) return Act(verdict);
    // A reply that does not fit the buffer is not one a camera of these
    // brands sends.
    if (m_received >= kEventHttpReplySize) return Finish(-3, 0, {});
    m_socket->Receive(m_buffer.get() + m_received, kEventHttpReplySize - m_received,
                      [this, gen](rt::Status s, std::size_t n) { Received(gen, s, n); });
}

void EventHttpExchange::Act(EventHttpReply::Verdict verdict) {
    if (verdict.what == EventHttpReply::What::Fail) return Finish(verdict.status, 0, {});
    Handle();
}

void EventHttpExchange::Handle() {
    if (m_kind == EventHttpReply::Kind::Probe) {
        const EventProbeStep step = m_row->parseProbeReply(m_probe, Text());
        if (!step.next) return Finish(step.status, 0, step.found);
    } else {
        const EventSetupStep step = m_row->checkSetupReply(m_setup, Text());
        if (!step.next) return Finish(step.status, step.port, {});
    }
    // Every request of an exchange goes over a connection of its own.
    CloseConnection();
    if (Compose() != 0) return Finish(-3, 0, {});
    Connect();
}

void EventHttpExchange::Finish(int status, uint16_t port, const EventProbeFindings& found) {
    CloseConnection();
    m_running = false;
    if (m_kind == EventHttpReply::Kind::Probe) {
        ProbeDone done = std::move(m_probeDone);
        m_probeDone = nullptr;
        if (done) done(status, status == 0 ? found : EventProbeFindings{});
    } else {
        SetupDone done = std::move(m_setupDone);
        m_setupDone = nullptr;
        if (done) done(status, status == 0 ? port : 0);
    }
}

void EventHttpExchange::Stop() {
    CloseConnection();
    m_running = false;
    m_setupDone = nullptr;
    m_probeDone = nullptr;
}

void EventHttpExchange::CloseConnection() {
    ++m_gen;
    if (m_timer) m_loop.Cancel(m_timer);
    m_timer = 0;
    // Destroying the socket cancels its operations without their handlers.
    m_socket.reset();
    m_received = 0;
}
