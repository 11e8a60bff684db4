// The system's own listening side, extended to play a recorder for the
// session control's tests: it answers the service links' setup commands
// (connection numbers, MemoryIDs, one media channel each way), hands every
// other command to a test hook, and lets a test write to and read from a
// service's channels.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/MCT.h"
#include "core/MPM.h"
#include "core/MPM_Frame.h"
#include "session/control/ServiceLink.h"
#include "session/transport/VTC.h"
#include "session/transport/VTCD.h"
#include "session/transport/VtcMessages.h"

namespace peertest {

using namespace std::chrono_literals;

inline const char* const kHost = "127.0.0.2";

// Waits (real time, bounded) until `done` holds. The bound is generous: it
// only matters when the test fails, and a loaded machine can be slow.
template <class Pred>
bool WaitFor(Pred done, std::chrono::milliseconds limit = 20000ms) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (done()) return true;
        std::this_thread::sleep_for(1ms);
    }
    return done();
}

// Starts the transport with a listening side on kHost (before anything
// else starts it, since only the first start's arguments count) and small
// media pools.
struct ListeningSide {
    ListeningSide() {
        MCT_Create();
        MPM_SetTableSizes(MPM_DEFAULT_MEDIA_CACHES, MPM_DEFAULT_MEDIA_SESSIONS);
        // The media receiver reserves 4 audio and 4 video units for each of its 256 caches.
        EXPECT_EQ(MPM_InitMemPoolMedia(2048, 8192, 8192), 0);
        vtc::VTC_SetListenAddress(kHost);
        // Any user with the password "pw"; the recorder's own login command
        // decides about the user afterwards.
        vtc::VTC_SetAccountCheck(
            [](const std::string&, const std::string& p, const std::string&) { return p == "pw"; });
        EXPECT_TRUE(vtc::VTCD_Init(8, 16, 0));
        port = vtc::VTC_ListeningPort();
    }
    ~ListeningSide() {
        vtc::VTCD_Shutdown();
        vtc::VTC_SetAccountCheck({});
        vtc::VTC_SetListenAddress("");
        MPM_ReleaseMemPoolMedia();
        MCT_Destroy();
    }
    uint16_t port = 0;
};

class RecorderPeer {
public:
    // (session id, command text) → the reply text, or nullopt-like "" for none.
    using CommandHook = std::function<std::string(uint16_t session, const std::string& text)>;

    RecorderPeer() {
        MCT_Create();
        m_module = MCT_RegisterModule(9, 0, 0);
        m_transport = vtc::VTCD_AddModule(3, m_module);
        m_thread = std::thread([this] { Run(); });
    }
    ~RecorderPeer() {
        m_stop = true;
        m_thread.join();
        vtc::VTCD_RemoveModule(m_module);
        MCT_UnregisterModule(m_module);
        for (auto& ch : m_channels) {
            MPM_UnregisterSession(ch.session);
            mpm_DestroyCache(ch.cache);
        }
        MCT_Destroy();
    }
    // Service data the control sends: (peer, connection, header kind, tag,
    // text without its terminating zero). Set before the services connect.
    using DataHook = std::function<void(RecorderPeer& peer, uint16_t conn, uint32_t kind, uint32_t tag,
                                        const std::string& text)>;
    void SetDataHook(DataHook hook) {
        std::lock_guard lk(m_m);
        m_dataHook = std::move(hook);
    }
    // Writes one block with the header {kind, tag, 0} to a connection's
    // receive half; false when it has none.
    bool WriteTo(uint16_t conn, uint32_t kind, uint32_t tag, const std::string& text) {
        std::lock_guard lk(m_m);
        for (auto it = m_channels.rbegin(); it != m_channels.rend(); ++it)
            if (it->conn == conn && it->half == kHalfReceive && !it->dropped)
                return WriteBlock(*it, kind, tag, text);
        return false;
    }
    // Drops the receive channel of a connection, as a recorder that went away.
    void Drop(uint16_t conn) {
        std::lock_guard lk(m_m);
        for (auto& ch : m_channels)
            if (ch.conn == conn && ch.half == kHalfReceive && !ch.dropped) {
                ch.dropped = true;
                vtc::ServerCloseChannelRequest r{ch.memoryId, 0, 0};
                MCT_SendMessage(m_module, vtc::VTC_MSG_SERVER_CLOSE_CHANNEL, 0, m_transport, 0, 0, &r,
                                sizeof r);
            }
    }
    void SetCommandHook(CommandHook hook) {
        std::lock_guard lk(m_m);
        m_hook = std::move(hook);
    }
    // While set, a send half's request to open its channel goes unanswered:
    // the service's handshake stops halfway, with no event to come.
    void StallSendHalves(bool stall) { m_stallSend = stall; }
    // Writes one block (12-byte header, then the text) to the receive half
    // of the newest service; false when there is none yet.
    bool Write(const std::string& text, uint32_t tag = 0) {
        std::lock_guard lk(m_m);
        const Channel* ch = Newest(kHalfReceive);
        return ch && WriteBlock(*ch, 0, tag, text, true);
    }
    // The next block the newest service sent, without its 12-byte header.
    bool Read(std::string& text) {
        std::lock_guard lk(m_m);
        const Channel* ch = Newest(kHalfSend);
        if (!ch) return false;
        VideoFrameRecord* f = nullptr;
        if (MPM_GetVideoFrame(ch->session, &f) != 0 || !f) return false;
        std::string all;
        for (VideoBlock* b = f->firstBlock; b; b = b->next)
            all.append(reinterpret_cast<const char*>(b->dataStart), b->used);
        MPM_RetVideoFrame(ch->session, f);
        text = all.size() > kServiceHeaderSize ? all.substr(kServiceHeaderSize) : std::string();
        return true;
    }
    // Closes the newest service's receive channel, as a recorder dropping it.
    void DropNewest() {
        std::lock_guard lk(m_m);
        if (Channel* ch = const_cast<Channel*>(Newest(kHalfReceive))) {
            ch->dropped = true;
            vtc::ServerCloseChannelRequest r{ch->memoryId, 0, 0};
            MCT_SendMessage(m_module, vtc::VTC_MSG_SERVER_CLOSE_CHANNEL, 0, m_transport, 0, 0, &r, sizeof r);
        }
    }
    // Sends a notification on a session.
    void Notify(uint16_t session, const std::string& text) {
        vtc::ServerNotifyRequest r{};
        r.sessionId = session;
        r.length = static_cast<uint16_t>(std::min<std::size_t>(text.size(), sizeof r.data));
        std::memcpy(r.data, text.data(), r.length);
        MCT_SendMessage(m_module, vtc::VTC_MSG_SERVER_NOTIFY, 0, m_transport, 0, 0, &r, sizeof r);
    }
    int ChannelsAdded() const { return m_added; }
    int SessionsOpened() const { return m_opened; }
    std::vector<uint16_t> OpenSessions() {
        std::lock_guard lk(m_m);
        return m_sessions;
    }

private:
    struct Channel {
        uint16_t conn = 0;  // the service's connection number
        int half = 0;
        int cache = -1;
        int session = -1;
        uint16_t memoryId = 0;
        bool dropped = false;
    };
    struct Pending {
        uint32_t replyKey;
        uint16_t words[6];
        int half;
        int cache, session;
        uint16_t conn;
    };

    // Under m_m. `tagFirst`: the tag in the first word (the service link
    // tests' own header), else {kind, tag, 0}.
    bool WriteBlock(const Channel& ch, uint32_t kind, uint32_t tag, const std::string& text,
                    bool tagFirst = false) {
        std::string all(kServiceHeaderSize, '\0');
        const uint32_t words[3] = {tagFirst ? tag : kind, tagFirst ? 0 : tag, 0};
        std::memcpy(all.data(), words, sizeof words);
        all += text;
        return MPM_WriteVideoFrame(ch.session, all.data(), static_cast<uint32_t>(all.size())) == 0;
    }
    // Hands what every connection's send half carried to the data hook.
    bool Serve() {
        struct Got {
            uint16_t conn;
            uint32_t kind, tag;
            std::string text;
        };
        std::vector<Got> got;
        DataHook hook;
        {
            std::lock_guard lk(m_m);
            if (!m_dataHook) return false;
            hook = m_dataHook;
            for (const Channel& ch : m_channels) {
                if (ch.half != kHalfSend) continue;
                VideoFrameRecord* f = nullptr;
                while (MPM_GetVideoFrame(ch.session, &f) == 0 && f) {
                    std::string all;
                    for (VideoBlock* b = f->firstBlock; b; b = b->next)
                        all.append(reinterpret_cast<const char*>(b->dataStart), b->used);
                    MPM_RetVideoFrame(ch.session, f);
                    if (all.size() < kServiceHeaderSize) continue;
                    uint32_t w[2];
                    std::memcpy(w, all.data(), sizeof w);
                    std::string text = all.substr(kServiceHeaderSize);
                    while (!text.empty() && text.back() == '\0') text.pop_back();
                    got.push_back({ch.conn, w[0], w[1], std::move(text)});
                }
            }
        }
        for (const Got& g : got) hook(*this, g.conn, g.kind, g.tag, g.text);
        return !got.empty();
    }
    const Channel* Newest(int half) const {
        const Channel* found = nullptr;
        for (auto& ch : m_channels)
            if (ch.half == half && !ch.dropped) found = &ch;
        return found;
    }
    void Reply(uint32_t key, const void* data, std::size_t n) {
        vtc::ServerReplyRequest r{};
        r.replyKey = key;
        r.length = static_cast<uint32_t>(std::min(n, sizeof r.data));
        std::memcpy(r.data, data, r.length);
        MCT_SendMessage(m_module, vtc::VTC_MSG_SERVER_REPLY, 0, m_transport, 0, 0, &r, sizeof r);
    }
    void SetupReply(uint32_t key, const uint16_t words[6], uint16_t argument) {
        uint8_t d[16];
        const uint32_t magic = kServiceSetupMagic;
        uint16_t w[6];
        std::memcpy(w, words, sizeof w);
        w[1] = argument;
        std::memcpy(d, &magic, 4);
        std::memcpy(d + 4, w, sizeof w);
        Reply(key, d, sizeof d);
    }
    void OnCommand(const vtc::ServerCommand& c) {
        uint32_t magic = 0;
        if (c.length >= 4) std::memcpy(&magic, c.data, 4);
        if (c.length == 16 && magic == kServiceSetupMagic) {
            uint16_t w[6];
            std::memcpy(w, c.data + 4, sizeof w);
            const int half = w[4];
            if (w[0] == kSetupOpenChannel) {
                if (half == kHalfSend && m_stallSend) return;
                const uint16_t conn = half == kHalfReceive ? ++m_connection : w[1];
                m_sessionConn[c.sessionId] = conn;
                SetupReply(c.replyKey, w, conn);
                return;
            }
            // 18 and 19: a channel each way, announced with its MemoryID.
            Pending p{c.replyKey, {}, half, -1, -1, m_sessionConn[c.sessionId]};
            std::memcpy(p.words, w, sizeof w);
            p.cache = MPM_Create_Media_Cache(0, 64);
            p.session = MPM_RegisterSession(p.cache, 1, half == kHalfReceive ? 2 : 1, 0, 0);
            const uint32_t key = ++m_pendingKey;
            m_pending[key] = p;
            vtc::ServerAddChannelRequest r{static_cast<uint16_t>(p.cache), 1, 1, key, 3};
            MCT_SendMessage(m_module, vtc::VTC_MSG_SERVER_ADD_CHANNEL, 0, m_transport, 0, 0, &r, sizeof r);
            return;
        }
        CommandHook hook;
        {
            std::lock_guard lk(m_m);
            hook = m_hook;
        }
        if (!hook) return;
        const std::string reply =
            hook(c.sessionId, std::string(reinterpret_cast<const char*>(c.data), c.length));
        if (!reply.empty()) Reply(c.replyKey, reply.data(), reply.size());
    }
    void OnChannelAdded(const vtc::ServerChannelAdded& a) {
        auto it = m_pending.find(a.userValue);
        if (it == m_pending.end()) return;
        const Pending p = it->second;
        m_pending.erase(it);
        {
            std::lock_guard lk(m_m);
            m_channels.push_back({p.conn, p.half, p.cache, p.session, a.memoryId, false});
        }
        ++m_added;
        SetupReply(p.replyKey, p.words, a.memoryId);
    }
    void Run() {
        std::vector<uint8_t> buf(2048);
        while (!m_stop) {
            uint16_t len = static_cast<uint16_t>(buf.size()), sender = 0;
            const uint16_t id = MCT_ReceiveMessage(m_module, &len, &sender, buf.data());
            if (!id) {
                if (!Serve()) std::this_thread::sleep_for(1ms);
                continue;
            }
            auto as = [&](auto& v) { std::memcpy(&v, buf.data(), std::min<std::size_t>(sizeof v, len)); };
            if (id == vtc::VTC_EVT_SERVER_COMMAND || id == vtc::VTC_EVT_SERVER_COMMAND_ALT) {
                vtc::ServerCommand c{};
                as(c);
                OnCommand(c);
            } else if (id == vtc::VTC_EVT_SERVER_CHANNEL_ADDED) {
                vtc::ServerChannelAdded a{};
                as(a);
                OnChannelAdded(a);
            } else if (id == vtc::VTC_EVT_SERVER_SESSION_OPENED) {
                vtc::ServerSessionOpened o{};
                as(o);
                std::lock_guard lk(m_m);
                m_sessions.push_back(o.sessionId);
                ++m_opened;
            } else if (id == vtc::VTC_EVT_SERVER_SESSION_CLOSED) {
                vtc::ServerSessionClosed o{};
                as(o);
                std::lock_guard lk(m_m);
                std::erase(m_sessions, o.sessionId);
            }
        }
    }

    uint16_t m_module = 0, m_transport = 0;
    std::thread m_thread;
    std::atomic<bool> m_stallSend{false};
    std::atomic<bool> m_stop{false};
    std::mutex m_m;
    CommandHook m_hook;
    std::vector<Channel> m_channels;             // in the order they were added
    std::map<uint32_t, Pending> m_pending;       // the peer's thread only
    std::map<uint16_t, uint16_t> m_sessionConn;  // transport session → connection number
    DataHook m_dataHook;
    uint32_t m_pendingKey = 0;
    uint16_t m_connection = 0x40;
    std::atomic<int> m_added{0}, m_opened{0};
    std::vector<uint16_t> m_sessions;
};

}  // namespace peertest
