// The simulated recorder's side of the session control's service links.
//
// A service of the session control reaches its recorder over two sessions
// of the session transport, each carrying one media channel: on the
// receive half the recorder writes its replies and notifications, on the
// send half it reads the control's requests. The halves are set up with
// 16-byte commands (u32 0xA002, then the u16 words command, argument, P, Q,
// half, 0), answered with the same layout and the answer in the argument
// word:
//   17  opens the half: the receive half gets a new connection number, the
//       send half gives back the one the receive half got;
//   18  (receive half) and 19 (send half): the MemoryID of the half's
//       channel, registered on the listening side for the client to link.
// Each block on a channel is a 12-byte header (u32 kind, u32 tag, u32 0:
// kind 1 request, 2 reply, 3 notification) followed by its text; a reply
// carries its request's tag, a notification its code in the tag.
//
// Threads: the On... members run on the transport's poll thread, with the
// listening side they are given; a thread of its own reads the requests,
// asks the recorder for the replies and writes them; Notify and
// Services may be called from any thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "session/transport/VtcMessages.h"

namespace vtc {
class VtcServerSide;
}

namespace simrec {

inline constexpr uint32_t kServiceSetupMagic = 0xA002;
inline constexpr uint32_t kServiceRequest = 1, kServiceReply = 2, kServiceNotify = 3;

struct ServiceHooks {
    // A request of a service logged in as `user` → the reply's text ("" for none).
    std::function<std::string(const std::string& user, uint32_t tag, const std::string& text)> request;
    // How long each reply waits (the recorder's slow fault); none when empty.
    std::function<std::chrono::milliseconds()> replyDelay;
};

class SimServices {
public:
    explicit SimServices(ServiceHooks hooks);
    ~SimServices();  // after Clear()
    SimServices(const SimServices&) = delete;
    SimServices& operator=(const SimServices&) = delete;

    // A channel value of the listening side that belongs to a service half.
    static bool IsServiceValue(uint32_t userValue) { return userValue & 0x80000000u; }

    // Poll thread. A setup command of a session logged in as `user`; false
    // when the command is not one.
    bool OnCommand(vtc::VtcServerSide& server, const vtc::ServerCommand& command, const std::string& user);
    void OnChannelAdded(vtc::VtcServerSide& server, const vtc::ServerChannelAdded& added);
    void OnChannelClosed(uint32_t userValue);
    void OnSessionClosed(uint16_t session);
    // Lets go of every half (the listening side is gone).
    void Clear();

    // Any thread. A notification (`code` in the tag) to every service whose
    // receive half is set up; how many it went to.
    int Notify(uint32_t code, const std::string& text);
    // Services whose two halves are set up.
    std::size_t Services() const;

private:
    struct Half {
        uint16_t session = 0;
        uint16_t connection = 0;
        int half = 0;  // 0 the control's receive half (written here), 1 its send half (read here)
        int cache = -1;
        int mpmSession = -1;
        uint16_t memoryId = 0;  // 0 until the listening side added the channel
        uint32_t replyKey = 0;
        uint16_t words[6] = {};
        std::string user;
    };
    struct Outgoing {
        uint16_t connection;
        uint32_t kind, tag;
        std::string text;
        std::chrono::microseconds due;
    };

    static void Reply(vtc::VtcServerSide& server, uint32_t replyKey, const uint16_t words[6],
                      uint16_t argument);
    void Release(Half& h);                                                            // under m_m
    bool Write(const Half& h, uint32_t kind, uint32_t tag, const std::string& text);  // under m_m
    void Run();

    ServiceHooks m_hooks;
    mutable std::mutex m_m;
    std::condition_variable m_cv;
    bool m_running = true;
    std::map<uint32_t, Half> m_halves;  // by channel value
    std::deque<Outgoing> m_out;
    std::vector<int> m_deadCaches;  // caches whose channel had not let go yet
    uint32_t m_nextHalf = 0;
    uint16_t m_nextConnection = 0x40;
    std::thread m_thread;  // last: starts once the rest is ready
};

}  // namespace simrec
