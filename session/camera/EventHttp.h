// The small HTTP/1.1 client of the camera event receiver: the set-up
// exchange (the requests that program a camera to publish its alarms, ending
// with the port of its alarm stream) and the probe exchange (one or two
// requests that find out whether it has inputs or motion detection).
//
// Every request goes over a fresh TCP connection with Basic authorisation;
// the brand row (EventBrands.h) chooses each path and reads each reply. A
// connection has 20 s, counted on the injected clock from its start, to
// bring a complete reply.
//
// Threads: an exchange belongs to one I/O loop; it is started, stopped and
// completes on that loop's poll thread only. Its completion is the last
// thing it does: the callee may start it again or stop it.
//
// Statuses an exchange ends with (a set-up's completion, a probe's result):
//    0  done (a set-up with the stream port, a probe with its findings)
//   -1  a reply status other than 200, 204 or 401 under the strict flag (a
//       probe also: a close without a success text under the strict flag)
//   -2  no complete reply within 20 s of connecting
//   -3  the request could not be sent; a brand check found no success text,
//       count or port; a reply longer than the 16 KiB reply buffer
//   -4  a set-up connection closed without "200 OK" under the strict flag
//   -6  the camera refused the credentials (401)
//   -7  no connection could be made
//   -8  a brand check found motion detection switched off
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/rt/IoLoop.h"
#include "session/camera/EventBrands.h"

inline constexpr int kEventHttpTimeoutSec = 20;
inline constexpr std::size_t kEventHttpReplySize = 16 * 1024;

// ---------------------------------------------------------------- requests

// The Host and Authorization lines of an exchange, each with its CR LF.
struct EventHttpLines {
    std::string host;
    std::string authorization;
};
EventHttpLines EventHttp_Lines(std::string_view host, std::string_view user, std::string_view password);

// A set-up request from a brand path: "$" makes it a POST (the body after
// the first "$"), "@" a PUT with the XML body made from the parameters after
// the first "@", anything else a GET. → 0 with the request text; -1 when the
// XML body cannot be made.
int EventHttp_SetupRequest(std::string_view path, const EventHttpLines& lines, std::string& request);
// A probe request: always a GET.
std::string EventHttp_ProbeRequest(std::string_view path, const EventHttpLines& lines);
// The XML body of a PUT from its parameters ("group=Root&a.b=1&c=2"; without
// "group=" the root is "root"), with its final line feed. → 0, or -1.
int EventHttp_PutBody(std::string_view parameters, std::string& body);

// ---------------------------------------------------------------- replies

// When a reply is complete, as the bytes of one connection arrive. Pure:
// tests and the fuzz target feed it text without a socket.
class EventHttpReply {
public:
    enum class Kind { Setup, Probe };
    enum class What { More, Handle, Fail };
    struct Verdict {
        What what = What::More;
        int status = 0;  // Fail: the status the exchange ends with
        bool operator==(const Verdict&) const = default;
    };

    EventHttpReply(Kind kind, bool strict) : m_kind(kind), m_strict(strict) {}
    // A new connection: nothing read yet.
    void Reset();
    // `text` is every byte of this connection so far, the last `added` new.
    Verdict OnData(std::string_view text, std::size_t added);
    // The camera closed the connection (or it broke) after `text`.
    Verdict OnClose(std::string_view text) const;

    bool HeadRead() const noexcept { return m_head; }
    int Code() const noexcept { return m_code; }

private:
    Kind m_kind;
    bool m_strict;
    bool m_head = false;
    int m_code = 0;
    bool m_hasLength = false;
    int m_length = 0;
    std::size_t m_body = 0;
};

// ---------------------------------------------------------------- exchanges

struct EventHttpTarget {
    std::string host;  // dotted IPv4
    uint16_t port = 0;
    std::string user;
    std::string password;
    bool strict = true;
};

class EventHttpExchange {
public:
    using SetupDone = std::function<void(int status, uint16_t port)>;
    using ProbeDone = std::function<void(int status, const EventProbeFindings& found)>;

    explicit EventHttpExchange(rt::IoLoop& loop);
    ~EventHttpExchange();
    EventHttpExchange(const EventHttpExchange&) = delete;
    EventHttpExchange& operator=(const EventHttpExchange&) = delete;

    // → 0 when the first connection is under way; -7 when the host is no
    // dotted IPv4 address; -1 when the row cannot set up (probe) or the
    // first request cannot be composed; -1 also while it runs.
    int StartSetup(const EventHttpTarget& target, const EventSetupState& start, const EventBrandRow& row,
                   SetupDone done);
    int StartProbe(const EventHttpTarget& target, int queryKind, const EventBrandRow& row, ProbeDone done);
    // Ends the exchange without its completion.
    void Stop();
    bool Running() const noexcept { return m_running; }

private:
    int Begin(const EventHttpTarget& target, const EventBrandRow& row, EventHttpReply::Kind kind);
    int Compose();
    void Connect();
    void Connected(uint64_t gen, rt::Status st);
    void Sent(uint64_t gen, rt::Status st);
    void Received(uint64_t gen, rt::Status st, std::size_t bytes);
    void Act(EventHttpReply::Verdict verdict);
    void Handle();
    void Finish(int status, uint16_t port, const EventProbeFindings& found);
    void CloseConnection();
    std::string_view Text() const { return {m_buffer.get(), m_received}; }

    rt::IoLoop& m_loop;
    bool m_running = false;
    EventHttpReply::Kind m_kind = EventHttpReply::Kind::Setup;
    EventHttpTarget m_target;
    EventHttpLines m_lines;
    const EventBrandRow* m_row = nullptr;
    EventSetupState m_setup;
    EventProbeState m_probe;
    SetupDone m_setupDone;
    ProbeDone m_probeDone;
    EventHttpReply m_reply{EventHttpReply::Kind::Setup, true};
    std::string m_request;
    std::unique_ptr<char[]> m_buffer;
    std::size_t m_received = 0;
    std::unique_ptr<rt::TcpSocket> m_socket;
    rt::IoLoop::TimerId m_timer = 0;
    uint64_t m_gen = 0;  // the connection; completions of an earlier one are ignored
};
