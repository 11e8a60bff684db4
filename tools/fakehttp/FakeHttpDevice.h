// A scriptable HTTP/1.1 device on loopback, for tests of everything that
// talks HTTP to recorders and cameras.
//
//   fakehttp::FakeHttpDevice dev;
//   dev.SetCredentials("admin", "secret");          // Basic authorisation checked
//   dev.AddRoute({"GET", "/cgi-bin/param.cgi", 200, {{"Content-Type", "text/plain"}}, "OK"});
//   dev.Start();                                      // 127.0.0.1, a free port
//   ... requests to 127.0.0.1:dev.Port() ...
//   auto seen = dev.Requests();                       // every request, in order
//
// Routes are matched in the order added by method ("" or "*" for any) and
// path prefix (the request target, query included) or exact target; a
// route with a number of uses answers that many and then passes requests to
// the routes after it, so one target can be given a sequence of replies. A
// request that matches none gets 404. Each connection runs on its own thread; the device reads one
// request (headers, then a body of Content-Length bytes), answers as the
// route says, and then closes or keeps the connection open for the next one.
//
// Streams: a Stream route answers with its head and body and then keeps the
// connection as an open stream that the test writes into (Push); a device
// set to raw streams (SetRawStreams) makes every connection such a stream at
// once, after reading a greeting of a given length instead of a request.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace fakehttp {

struct Route {
    std::string method;      // "" or "*" matches any
    std::string pathPrefix;  // matched against the start of the request target
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // How the device answers.
    enum class Mode {
        Reply,        // status line, headers (Content-Length added unless given), body
        Raw,          // `body` is sent as it stands (non-HTTP or hand-made replies)
        Silent,       // reads the request and never answers (until the peer closes)
        CloseAtOnce,  // closes without a byte
        Stream,       // status line, headers (no Content-Length), body; then an open stream
        CutShort,     // as Reply, but closes after the head and half the body
    } mode = Mode::Reply;
    std::chrono::milliseconds delay{0};  // real wait before answering
    bool keepOpen = false;               // after the answer: wait for another request
    bool addContentLength = true;
    bool requireAuth = true;  // checked only when credentials are set
    // Above 0: the answer goes out in pieces of this many bytes, with a real
    // pause between them (records split over the client's receives).
    std::size_t pieceSize = 0;
    std::chrono::milliseconds piecePause{0};
    bool exact = false;  // the whole target must be `pathPrefix`
    // Above 0: the route answers this many requests, then lets them pass to
    // the routes after it (one target answered differently on later calls).
    std::size_t uses = 0;
};

struct RecordedRequest {
    std::string method;
    std::string target;  // path with query
    std::string version;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    std::string raw;  // the bytes as received
    bool authorised = true;

    // The first header of that name (case-insensitive), or "".
    std::string Header(const std::string& name) const;
    // The query field of that name as a CGI decodes it ("+" a blank, "%XX"
    // its byte); nullopt when the query has no such field.
    std::optional<std::string> QueryValue(const std::string& name) const;
};

class FakeHttpDevice {
public:
    FakeHttpDevice();
    ~FakeHttpDevice();
    FakeHttpDevice(const FakeHttpDevice&) = delete;
    FakeHttpDevice& operator=(const FakeHttpDevice&) = delete;

    // Listens on 127.0.0.1 (port 0 picks a free one). False when it cannot.
    bool Start(uint16_t port = 0);
    // Listens on another loopback address (dotted IPv4), e.g. 127.0.0.2.
    bool Start(uint16_t port, const std::string& address);
    // Closes the listener and every connection, and waits for their threads.
    void Stop();
    // As Stop(), but the port stays taken (connects to it are refused) until
    // Start() on the same port listens again.
    bool Pause();
    uint16_t Port() const noexcept { return m_port; }

    // Requests then need "Authorization: Basic base64(user:password)";
    // others get 401 with a WWW-Authenticate header.
    void SetCredentials(std::string user, std::string password);
    void ClearCredentials();
    void AddRoute(Route route);
    // Called on the connection's thread, without the device's lock, with
    // every authorised request and the route it matched (a 404 route when
    // none), to change the answer (status, headers, body, mode, delay).
    void SetResponder(std::function<void(const RecordedRequest&, Route&)> responder);
    void ClearRoutes();

    std::vector<RecordedRequest> Requests() const;
    std::size_t RequestCount() const;
    // Waits (real time, bounded) until at least `count` requests arrived.
    bool WaitForRequests(std::size_t count, std::chrono::milliseconds limit) const;
    // Answers written so far (Reply and Raw routes, 401s included).
    std::size_t AnswersSent() const;
    bool WaitForAnswers(std::size_t count, std::chrono::milliseconds limit) const;
    // Connections accepted so far, and those still open.
    std::size_t Connections() const;
    std::size_t OpenConnections() const;
    // Every connection accepted, in order: the client's port, the requests
    // it brought, whether it is still open, whether it became a stream (and
    // the greeting a raw stream read).
    struct ConnectionRecord {
        uint16_t peerPort = 0;
        std::size_t requests = 0;
        bool open = true;
        bool stream = false;
        std::string greeting;
    };
    std::vector<ConnectionRecord> ConnectionLog() const;
    // Ends every open connection with a reset (RST) instead of a close.
    void ResetConnections();

    // Every connection from now on is a stream without a request, once it
    // has read `greetingBytes` bytes (0: at once). Before Start().
    void SetRawStreams(std::size_t greetingBytes);
    // Writes the bytes into every open stream → how many streams took them.
    std::size_t Push(const std::string& bytes);
    // Open streams, ready for Push.
    std::size_t OpenStreams() const;
    // Waits (real time, bounded) until `count` streams have opened so far.
    bool WaitForStreams(std::size_t count, std::chrono::milliseconds limit) const;
    // Closes every open stream (an orderly close, as a camera that ends it).
    void CloseStreams();

private:
    void AcceptLoop();
    void Serve(int fd, std::size_t index, uint64_t resets, uint64_t closes);
    // Makes the connection a stream; false when it cannot be one any more.
    void BecomeStream(int fd, std::size_t index);
    // Under m_m; counts the use of the route it picks.
    Route Match(const RecordedRequest& req);

    int m_listen = -1;
    int m_reserve = -1;  // holds the port while paused
    uint16_t m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::thread m_acceptThread;

    mutable std::mutex m_m;
    mutable std::condition_variable m_cv;
    std::vector<Route> m_routes;
    std::vector<std::size_t> m_used;  // requests each route answered
    std::function<void(const RecordedRequest&, Route&)> m_responder;
    bool m_checkAuth = false;
    std::string m_expectedAuth;
    std::vector<RecordedRequest> m_requests;
    std::vector<std::thread> m_connThreads;
    std::vector<int> m_openFds;
    std::size_t m_accepted = 0;
    std::size_t m_answers = 0;
    std::vector<ConnectionRecord> m_connLog;
    std::atomic<uint64_t> m_resets{0};
    std::atomic<uint64_t> m_closes{0};
    bool m_rawStreams = false;
    std::size_t m_greetingBytes = 0;
    std::vector<int> m_streamFds;  // written by Push under m_m; removed before they close
    std::size_t m_streamsOpened = 0;
};

// The command id of an XML command posted as "type=action&xml=<CMD ID="n"...";
// -1 when the body holds none.
int32_t PostedCommandId(const RecordedRequest& request);

// Parses "METHOD target HTTP/x.y" and the headers of one request whose
// header block is complete in `text`; the body is what follows (not checked
// against Content-Length). False when the request line is malformed.
bool ParseRequest(const std::string& text, RecordedRequest& out);

}  // namespace fakehttp
