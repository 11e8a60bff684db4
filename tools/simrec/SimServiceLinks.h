// The simulated recorder's service links: the XML channel of the session
// control. A service opens two sessions of the session transport, each with
// one media channel: the receive half carries the recorder's replies and
// notifications to the workstation, the send half the workstation's
// commands to the recorder. Each half is set up with 16-byte setup commands
// (u32 0xA002, then the words command, argument, P, Q, half, 0): 17 opens
// the half's channel (the receive half's answer numbers the connection, the
// send half names it), 18 and 19 ask for the receive and the send half's
// MemoryID. A block on a channel is a 12-byte header {kind, tag, 0} and the
// text: kind 1 a request, 2 its reply (with the request's tag), 3 a
// notification (tag: its code).
//
// Runs on the transport's poll thread only: the recorder hands it the
// transport's events and calls Serve on a timer.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "session/transport/VtcMessages.h"

namespace simrec {

class SimServiceLinks {
public:
    struct Host {
        std::function<void(uint32_t replyKey, std::vector<uint8_t> data)> reply;
        std::function<void(const vtc::ServerAddChannelRequest&)> addChannel;
        std::function<void(uint16_t memoryId)> closeChannel;
        // An XML request of a session's service → the reply text ("" none).
        std::function<std::string(uint16_t session, const std::string& text)> request;
        // A media cache to destroy once its channel lets go of it.
        std::function<void(int cache)> dropCache;
    };
    explicit SimServiceLinks(Host host) : m_host(std::move(host)) {}
    ~SimServiceLinks();

    // The channel events of service links carry this bit in their user value.
    static constexpr uint32_t kUserBit = 0x80000000u;

    // A setup command of a half; false when the command is not one.
    bool OnCommand(const vtc::ServerCommand& command);
    // A channel of a half was added or closed; false when it is not a link's.
    bool OnChannelAdded(const vtc::ServerChannelAdded& added);
    bool OnChannelClosed(uint32_t userValue);
    // Every channel of the session ends.
    void OnSessionClosed(uint16_t session);
    void EndAll();

    // Answers what the services sent; → true when something came.
    bool Serve();
    // A notification (kind 3, tag `code`) to every service; → how many.
    int Notify(uint32_t code, const std::string& text);
    bool Active() const { return !m_channels.empty(); }

private:
    struct Channel {
        uint16_t connection = 0;
        int half = 0;
        uint16_t session = 0;  // the transport session that asked for it
        int cache = -1;
        int mediaSession = -1;
        uint16_t memoryId = 0;   // 0 until added
        uint32_t replyKey = 0;   // the setup command waiting for the MemoryID
        uint16_t words[6] = {};  // its words
    };
    void SetupReply(uint32_t replyKey, const uint16_t words[6], uint16_t argument);
    bool Write(const Channel& to, uint32_t kind, uint32_t tag, const std::string& text);
    Channel* ReceiveHalf(uint16_t connection);
    void End(uint32_t key);

    Host m_host;
    std::map<uint32_t, Channel> m_channels;       // by user value (kUserBit | n)
    std::map<uint16_t, uint16_t> m_connectionOf;  // transport session → connection
    uint32_t m_nextKey = 1;
    uint16_t m_nextConnection = 0x40;
};

}  // namespace simrec
