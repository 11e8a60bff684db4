// The SSDP part of a discovery search: M-SEARCH requests to the SSDP group
// (and, with a "Port:" header, broadcast to the port the system's own
// recorders listen on), a description fetch over HTTP for every LOCATION
// answer, and the own recorders' answers, which carry their description.
// Everything runs on the engine's loop thread; when the time-out has passed
// and every fetch has ended it reports (unreachable count, status) once.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "discovery/SearchLists.h"
#include "platform/rt/IoLoop.h"

namespace veskor {

// Where the part's requests go; tests move them to loopback.
struct SsdpRoute {
    std::string group = "239.255.255.250";
    uint16_t groupPort = 1900;
    bool joinGroup = true;
    std::string ownRecorders = "255.255.255.255";
    uint16_t ownRecorderPort = 8280;
    bool enabled = true;
};

inline constexpr std::size_t kDescriptionBufferSize = 16 * 1024;
inline constexpr int kFetchTimeoutSeconds = 5;
inline constexpr std::size_t kMaxLocationLength = 128;

class SsdpContext {
public:
    using Finished = std::function<void(uint16_t unreachable, int status)>;

    SsdpContext(rt::IoLoop& loop, SearchLists& lists, Finished finished);
    ~SsdpContext();
    SsdpContext(const SsdpContext&) = delete;
    SsdpContext& operator=(const SsdpContext&) = delete;

    // Starts the part for a search of `timeoutSeconds`: 0, or a non-zero
    // status when its sockets cannot be opened (it then never reports).
    int SsdpStart(int32_t timeoutSeconds, const SsdpRoute& route);
    // Closes everything (engine destruction).
    void SsdpStop();

    // The "Port:" value of the current search's requests.
    uint16_t ReplyPort() const noexcept { return m_replyPort; }
    // Whether the descriptions are read with the session component's
    // additions (DescriptionParse); set before the part starts.
    void SetSessionAdditions(bool on) noexcept { m_sessionAdditions = on; }

private:
    struct LocationEntry;
    struct DescriptionFetch;

    void SSDP_MSearch();
    void SSDP_Recv();
    void SSDP_BroadCastRecv();
    void LocationReceived(const char* data, std::size_t n, const std::string& from);
    void OwnRecorderReplyReceived(const char* data, std::size_t n, const std::string& from);
    void QueueFetch(const std::string& location, const std::string& address);
    bool StartFetch(DescriptionFetch& f);
    void Device_Recv(DescriptionFetch& f);
    void Process(DescriptionFetch& f);
    void XMLParse(const DescriptionFetch& f, std::string_view body);
    void EndFetch(DescriptionFetch& f, int result);
    void OnTimeout();
    void CloseUdp();
    void SsdpFinishCheck();
    void Fail();

    rt::IoLoop& m_loop;
    SearchLists& m_lists;
    Finished m_finished;
    SsdpRoute m_route;
    int32_t m_timeout = 0;
    int m_status = 0;
    bool m_sessionAdditions = false;
    uint16_t m_replyPort = 0;
    std::string MSearchPlain;
    std::string MSearchWithPort;
    std::unique_ptr<rt::UdpSocket> m_group;
    std::unique_ptr<rt::UdpSocket> m_reply;
    bool m_joined = false;
    bool m_groupArmed = false;
    bool m_replyArmed = false;
    char m_groupBuffer[1460];
    char m_replyBuffer[1460];
    rt::IoLoop::TimerId m_resendTimer = 0;
    rt::IoLoop::TimerId m_timeoutTimer = 0;
    std::vector<UpnpRecord> OwnRecorderReplies;
    std::vector<std::unique_ptr<DescriptionFetch>> m_fetches;  // one per location, in order
    uint16_t m_started = 0;
    uint16_t m_ended = 0;
    uint16_t m_unreachable = 0;
    bool m_timeoutReached = false;
    bool m_reported = true;
};

}  // namespace veskor
