#include "discovery/SsdpContext.h"

#include <chrono>
#include <cstdio>
#include <cstring>

#include "core/TextFormat.h"
#include "discovery/DescriptionParse.h"
#include "discovery/ProbeReader.h"
#include "discovery/SearchDiagnostics.h"
#include "discovery/SsdpText.h"
#include "platform/rt/Clock.h"

namespace veskor {

namespace {

using namespace std::chrono_literals;

constexpr int kPortTries = 64;
// The search request up to its MX header; the requests end it with or
// without a "Port:" header.
constexpr const char* kSearchHead =
    "M-SEARCH * HTTP/1.1\r\nHost:239.255.255.250:1900\r\nST:upnp:rootdevice\r\nMan:\"ssdp:discover\"";

// A UDP socket bound to 0.0.0.0 at 4096 + a random number below 4096,
// drawing again while the port is taken (at most kPortTries times).
std::unique_ptr<rt::UdpSocket> OpenRandomPort(rt::IoLoop& loop, uint16_t& port) {
    for (int i = 0; i < kPortTries; ++i) {
        auto s = std::make_unique<rt::UdpSocket>(loop);
        port = static_cast<uint16_t>(4096 + rt::RandomU32() % 4096);
        if (s->Bind("0.0.0.0", port) == rt::kSuccess) return s;
    }
    return nullptr;
}

bool SameRecord(const UpnpRecord& a, const UpnpRecord& b) {
    return std::memcmp(&a.record, &b.record, sizeof a.record) == 0 &&
           std::memcmp(&a.pairs, &b.pairs, sizeof a.pairs) == 0;
}

}  // namespace

struct SsdpContext::LocationEntry {
    std::string location;
    std::string address;  // the answer's sender: connected to, and the Host header
};

// One per location entry, in the same order.
struct SsdpContext::DescriptionFetch : LocationEntry {
    std::string host;
    uint16_t port = 0;
    std::string path;
    bool sameHost = false;
    std::unique_ptr<rt::TcpSocket> socket;
    std::string request;
    std::vector<char> response;
    std::size_t used = 0;
    rt::IoLoop::TimerId timer = 0;
    bool ended = false;
};

SsdpContext::SsdpContext(rt::IoLoop& loop, SearchLists& lists, Finished finished)
    : m_loop(loop), m_lists(lists), m_finished(std::move(finished)) {}

SsdpContext::~SsdpContext() {
    SsdpStop();
}

int SsdpContext::SsdpStart(int32_t timeoutSeconds, const SsdpRoute& route) {
    SsdpStop();
    m_route = route;
    m_timeout = timeoutSeconds;
    m_status = 0;
    OwnRecorderReplies.clear();
    m_fetches.clear();
    m_started = m_ended = m_unreachable = 0;
    m_timeoutReached = false;
    m_reported = false;

    m_reply = OpenRandomPort(m_loop, m_replyPort);
    if (!m_reply) {
        Diagnostic("Socket Error:%d\n", -1);
        m_reported = true;
        return -1;
    }
    if (const rt::Status s = m_reply->SetBroadcast(true); s != rt::kSuccess) {
        Diagnostic("setsockopt() SO_BROADCAST ERROR:%d\n", s);
        m_reply.reset();
        m_reported = true;
        return -1;
    }
    MSearchPlain = std::string(kSearchHead) + "\r\nMX:3\r\n\r\n";
    char withPort[48];
    std::snprintf(withPort, sizeof withPort, "\r\nMX:3\r\nPort: %d\r\n\r\n", m_replyPort);
    MSearchWithPort = std::string(kSearchHead) + withPort;
    uint16_t groupPort = 0;
    m_group = OpenRandomPort(m_loop, groupPort);
    if (!m_group) {
        m_reply.reset();
        m_reported = true;
        return -1;
    }
    if (m_route.joinGroup) {
        m_joined = m_group->JoinGroup(m_route.group, "0.0.0.0") == rt::kSuccess;
        if (!m_joined) Diagnostic("Join Group Fail:%d\n", -1);
    }
    m_timeoutTimer =
        m_loop.Schedule(std::chrono::seconds(std::max<int32_t>(0, m_timeout)), [this] { OnTimeout(); });
    SSDP_MSearch();
    return 0;
}

void SsdpContext::SsdpStop() {
    CloseUdp();
    m_loop.Cancel(m_timeoutTimer);
    m_timeoutTimer = 0;
    for (auto& f : m_fetches) {
        m_loop.Cancel(f->timer);
        f->socket.reset();
    }
    m_reported = true;
}

void SsdpContext::SSDP_MSearch() {
    if (!m_group) return;
    // The re-send timer keeps itself going while the part runs.
    m_resendTimer = m_loop.Schedule(std::chrono::seconds(std::max<int32_t>(1, m_timeout / 3)), [this] {
        m_resendTimer = 0;
        SSDP_MSearch();
    });
    const rt::Endpoint group{m_route.group, m_route.groupPort};
    if (m_group->SendToNow(MSearchPlain.data(), MSearchPlain.size(), group) != rt::kSuccess ||
        m_group->SendToNow(MSearchWithPort.data(), MSearchWithPort.size(), group) != rt::kSuccess) {
        Diagnostic("ERROR: SSDP_MSearch():%d\n", -1);
        Fail();
        return;
    }
    SSDP_Recv();
    m_reply->SendToNow(MSearchWithPort.data(), MSearchWithPort.size(),
                       {m_route.ownRecorders, m_route.ownRecorderPort});
    SSDP_BroadCastRecv();
}

void SsdpContext::Fail() {
    m_status = -1;
    m_timeoutReached = true;
    CloseUdp();
    m_loop.Cancel(m_timeoutTimer);
    m_timeoutTimer = 0;
    SsdpFinishCheck();
}

void SsdpContext::CloseUdp() {
    m_loop.Cancel(m_resendTimer);
    m_resendTimer = 0;
    if (m_group && m_joined && m_group->LeaveGroup(m_route.group, "0.0.0.0") != rt::kSuccess) {
        Diagnostic("Leave Group Fail:%d\n", -1);
    }
    m_joined = false;
    m_group.reset();
    m_reply.reset();
    m_groupArmed = m_replyArmed = false;
}

void SsdpContext::SSDP_Recv() {
    if (!m_group || m_groupArmed) return;
    m_groupArmed = true;
    m_group->ReceiveFrom(m_groupBuffer, sizeof m_groupBuffer,
                         [this](rt::Status s, std::size_t n, const rt::Endpoint& from) {
                             m_groupArmed = false;
                             if (s == rt::kCancelled) return;
                             if (s == rt::kSuccess && n > 0) LocationReceived(m_groupBuffer, n, from.address);
                             if (s != rt::kSuccess) Diagnostic("ERROR: SSDP_Recv():%d\n", s);
                             SSDP_Recv();
                         });
}

void SsdpContext::SSDP_BroadCastRecv() {
    if (!m_reply || m_replyArmed) return;
    m_replyArmed = true;
    m_reply->ReceiveFrom(
        m_replyBuffer, sizeof m_replyBuffer, [this](rt::Status s, std::size_t n, const rt::Endpoint& from) {
            m_replyArmed = false;
            if (s == rt::kCancelled) return;
            if (s != rt::kSuccess) Diagnostic("ERROR: SSDP_BroadCastRecv()\n");
            if (s == rt::kSuccess && n > 0) {
                std::string_view text(m_replyBuffer, n);
                auto body = text.find("\r\n\r\n");
                if (body == std::string_view::npos) {
                    Diagnostic("ERROR:Find no End of Http Header\n");
                    return;  // the next request cycle posts the receive again
                }
                OwnRecorderReplyReceived(m_replyBuffer + body + 4, n - body - 4, from.address);
            }
            SSDP_BroadCastRecv();
        });
}

void SsdpContext::LocationReceived(const char* data, std::size_t n, const std::string& from) {
    std::string location;
    if (!SsdpLocation(std::string_view(data, n), &location)) return;
    Diagnostic("Location:%s\n", location.c_str());
    QueueFetch(location, from);
}

void SsdpContext::OwnRecorderReplyReceived(const char* data, std::size_t n, const std::string& from) {
    UpnpRecord reply{};
    DescriptionParse(data, n, &reply.record, &reply.pairs, m_sessionAdditions);
    if (reply.record.address[0] == '\0' || std::strncmp(reply.record.address, "0.0.0.0", 7) == 0) {
        SetField(reply.record.address, from);
    }
    for (const auto& known : OwnRecorderReplies) {
        if (SameRecord(known, reply)) return;
    }
    if (OwnRecorderReplies.size() < kMaxResults) OwnRecorderReplies.push_back(reply);
}

void SsdpContext::QueueFetch(const std::string& location, const std::string& address) {
    for (const auto& f : m_fetches) {
        if (f->location == location && f->address == address) return;
    }
    if (m_fetches.size() >= kMaxResults) return;
    auto f = std::make_unique<DescriptionFetch>();
    f->location = location;
    f->address = address;
    if (!StartFetch(*f)) return;  // the next location takes its place
    m_fetches.push_back(std::move(f));
    ++m_started;
}

bool SsdpContext::StartFetch(DescriptionFetch& f) {
    LocationUrl url;
    if (!ParseLocationUrl(f.location, &url)) return false;
    f.host = url.host;
    f.port = url.port;
    f.path = url.path;
    f.sameHost = f.host == f.address;
    f.response.assign(kDescriptionBufferSize, '\0');
    f.socket = std::make_unique<rt::TcpSocket>(m_loop);
    DescriptionFetch* p = &f;
    f.socket->Connect({f.address, f.port}, [this, p](rt::Status s, std::size_t) {
        if (s == rt::kCancelled || p->ended) return;
        if (s != rt::kSuccess) {
            Diagnostic("ERROR: Device_Connect_Callback():%d\n", s);
            EndFetch(*p, -1);
            return;
        }
        p->request.clear();
        AppendFormat(p->request, "GET %s HTTP/1.1\r\nHost: %s\r\n\r\n", p->path.c_str(), p->address.c_str());
        p->socket->Send(p->request.data(), p->request.size(), [this, p](rt::Status s2, std::size_t) {
            if (s2 == rt::kCancelled || p->ended) return;
            if (s2 != rt::kSuccess) {
                Diagnostic("ERROR: Device_Write_Callback():%d\n", s2);
                EndFetch(*p, -1);
                return;
            }
            Device_Recv(*p);
        });
    });
    f.timer = m_loop.Schedule(std::chrono::seconds(kFetchTimeoutSeconds), [this, p] {
        p->timer = 0;
        EndFetch(*p, -10);
    });
    return true;
}

void SsdpContext::Device_Recv(DescriptionFetch& f) {
    if (f.used >= f.response.size()) {
        Diagnostic("ERROR: Device_Recv()\n");  // a description larger than the buffer
        EndFetch(f, -1);
        return;
    }
    DescriptionFetch* p = &f;
    f.socket->Receive(f.response.data() + f.used, f.response.size() - f.used,
                      [this, p](rt::Status s, std::size_t n) {
                          if (s == rt::kCancelled || p->ended) return;
                          if (s == rt::kEndOfFile) {
                              Process(*p);
                              return;
                          }
                          if (s != rt::kSuccess) {
                              Diagnostic("ERROR: Device_Recv_Callback()\n");
                              EndFetch(*p, -1);
                              return;
                          }
                          p->used += n;
                          // A response with Content-Length is complete once its body is in,
                          // whether or not the device closes the connection.
                          if (HttpAnswerComplete(std::string_view(p->response.data(), p->used))) {
                              Process(*p);
                              return;
                          }
                          Device_Recv(*p);
                      });
}

void SsdpContext::Process(DescriptionFetch& f) {
    const std::string_view response(f.response.data(), f.used);
    std::string_view body;
    if (!DescriptionBody(response, &body)) {
        if (HttpBodyStart(response) == std::string_view::npos)
            Diagnostic("ERROR:%s Find no End of Http Header\n", f.address.c_str());
        else
            Diagnostic("ERROR: HTTP STATUS is NOT OK\n");
        EndFetch(f, -1);
        return;
    }
    XMLParse(f, body);
    EndFetch(f, 0);
}

// Reads the description body into a new UPnP result.
void SsdpContext::XMLParse(const DescriptionFetch& f, std::string_view body) {
    Diagnostic("[XMLParse]%s: %s\n", f.address.c_str(), f.location.c_str());
    UpnpRecord u{};
    DescriptionParse(body.data(), body.size(), &u.record, &u.pairs, m_sessionAdditions);
    if (!f.sameHost || u.record.address[0] == '\0' || std::strncmp(u.record.address, "0.0.0.0", 7) == 0) {
        SetField(u.record.address, f.address);
    }
    if (u.record.httpPort == 0) {
        u.record.httpPort = std::strncmp(u.record.manufacturer, "HIKVISION", 9) == 0 ? f.port : 80;
    }
    AddUpnpResult(m_lists, u);
}

void SsdpContext::EndFetch(DescriptionFetch& f, int result) {
    if (f.ended) return;
    f.ended = true;
    ++m_ended;
    if (result == -10) {
        Diagnostic("Unreachable:%s:%d/%s\n", f.host.c_str(), f.port, f.path.c_str());
        ++m_unreachable;
    }
    m_loop.Cancel(f.timer);
    f.timer = 0;
    if (f.socket) f.socket->Close();
    SsdpFinishCheck();
}

void SsdpContext::OnTimeout() {
    m_timeoutTimer = 0;
    CloseUdp();
    m_timeoutReached = true;
    SsdpFinishCheck();
}

void SsdpContext::SsdpFinishCheck() {
    if (m_reported || !m_timeoutReached || m_ended != m_started) return;
    m_reported = true;
    const uint16_t present = m_lists.upnpCount;
    for (const auto& own : OwnRecorderReplies) {
        bool known = false;
        for (uint16_t i = 0; i < present && !known; ++i) known = SameRecord(m_lists.UpnpResults[i], own);
        if (!known) AddUpnpResult(m_lists, own);
    }
    if (m_finished) m_finished(m_unreachable, m_status);
}

}  // namespace veskor
