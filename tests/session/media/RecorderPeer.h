// A small recorder for the media receiver's tests, on the system's own
// listening side: it counts and approves logins, answers the stream command
// 0xA001 by registering a media cache of its own as a channel of the
// session, and writes the frames of a committed clip into that cache when
// the test feeds them.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "core/MCT.h"
#include "core/MPM.h"
#include "session/media/MediaStream.h"
#include "session/transport/VTC.h"
#include "session/transport/VTCD.h"
#include "session/transport/VtcMessages.h"
#include "tests/session/media/ClipFrames.h"

namespace mediatest {

class RecorderPeer {
public:
    struct Stream {
        uint16_t memoryId = 0;
        int cache = -1;
        int writer = -1;
        uint16_t channel = 0;
        uint32_t group = 0;
    };

    // Starts the transport with a listening side on 127.0.0.2 (before the
    // media receiver starts it as a client only).
    explicit RecorderPeer(testclips::Clip clip) : m_clip(std::move(clip)) {
        vtc::VTC_SetListenAddress("127.0.0.2");
        vtc::VTC_SetAccountCheck(
            [this](const std::string& user, const std::string& password, const std::string&) {
                ++accountChecks;
                return accept.load() && user == "operator" && password == "secret";
            });
        EXPECT_TRUE(vtc::VTCD_Init(4, 16, 0));
        MCT_Create();
        m_module = MCT_RegisterModule(9, 0, 0);
        m_transport = vtc::VTCD_AddModule(1, m_module);
        m_thread = std::thread([this] { Serve(); });
    }
    ~RecorderPeer() {
        m_running = false;
        // Waits time out on the test's clock, which may stand still: a
        // message wakes the thread.
        MCT_SendMessage(m_module, MCT_MSG_QUIT, 0, m_module, 0, 0, nullptr, 0);
        m_thread.join();
        vtc::VTCD_RemoveModule(m_module);
        for (Stream& s : m_streams) {
            MPM_UnregisterSession(s.writer);
            mpm_DestroyCache(s.cache);
        }
        MCT_UnregisterModule(m_module);
        MCT_Destroy();
        vtc::VTCD_Shutdown();
        vtc::VTC_SetAccountCheck({});
        vtc::VTC_SetListenAddress("");
    }
    uint16_t Port() const { return vtc::VTC_ListeningPort(); }

    // Writes the next frame of the clip into every stream (time: the clock's
    // second + 1, the frame's index as milliseconds). false when none took it.
    bool Feed() {
        std::lock_guard lk(m_lock);
        bool any = false;
        const auto& f = m_clip.frames[m_next % m_clip.frames.size()];
        const uint32_t sec = static_cast<uint32_t>(rt::GetClock().Now().sec + 1);
        for (Stream& s : m_streams)
            any |= WriteClipFrame(s.writer, f, sec, static_cast<uint32_t>(m_next % m_clip.frames.size()),
                                  s.channel);
        if (any) ++m_next;
        return any;
    }
    // Ends every stream from the recorder's side, as a recorder that drops them.
    void DropStreams() {
        std::lock_guard lk(m_lock);
        for (Stream& s : m_streams) {
            vtc::ServerCloseChannelRequest r{s.memoryId, 0, 0};
            MCT_SendMessage(m_module, vtc::VTC_MSG_SERVER_CLOSE_CHANNEL, 0, m_transport, 0, 0, &r, sizeof r);
        }
    }
    std::size_t StreamCount() {
        std::lock_guard lk(m_lock);
        return m_streams.size();
    }

    std::atomic<int> accountChecks{0};  // a session's two links are checked each
    std::atomic<int> commands{0};       // stream commands: one per login that streams
    std::atomic<bool> accept{true};
    std::atomic<uint32_t> streamResult{0};

private:
    void Serve() {
        std::vector<uint8_t> buf(2048);
        while (m_running) {
            uint16_t length = static_cast<uint16_t>(buf.size()), sender = 0;
            const uint16_t id = MCT_WaitMessage(m_module, &sender, buf.data(), &length, 20);
            if (id == vtc::VTC_EVT_SERVER_COMMAND) OnCommand(buf, length);
        }
    }
    void OnCommand(const std::vector<uint8_t>& buf, uint16_t length) {
        vtc::ServerCommand cmd{};
        std::memcpy(&cmd, buf.data(), std::min<std::size_t>(length, sizeof cmd));
        MediaStreamCommand sc{};
        if (!MediaStreamParseCommand(cmd.data, cmd.length, &sc)) return;
        ++commands;
        MediaStreamReply reply{};
        reply.result = streamResult;
        reply.group = sc.group;
        reply.userData = sc.userData;
        reply.channel = sc.channel;
        if (reply.result == 0) {
            Stream s;
            s.channel = sc.channel;
            s.group = sc.group;
            s.cache = MPM_Create_Media_Cache(8, 64);
            s.writer = MPM_RegisterSessionEx(s.cache, 0, 1, 2, 2, 0);
            vtc::ServerAddChannelRequest add{static_cast<uint16_t>(s.cache), 1, 1, 0, 1};
            MCT_SendMessage(m_module, vtc::VTC_MSG_SERVER_ADD_CHANNEL, 0, m_transport, 0, 0, &add,
                            sizeof add);
            std::vector<uint8_t> b(2048);
            for (int i = 0; i < 200; ++i) {
                uint16_t len = static_cast<uint16_t>(b.size()), sender = 0;
                if (MCT_WaitMessage(m_module, &sender, b.data(), &len, 10) !=
                    vtc::VTC_EVT_SERVER_CHANNEL_ADDED)
                    continue;
                vtc::ServerChannelAdded added{};
                std::memcpy(&added, b.data(), std::min<std::size_t>(len, sizeof added));
                s.memoryId = added.memoryId;
                break;
            }
            reply.memoryId = s.memoryId;
            std::lock_guard lk(m_lock);
            m_streams.push_back(s);
        }
        vtc::ServerReplyRequest r{};
        r.replyKey = cmd.replyKey;
        r.length = MEDIA_STREAM_REPLY_LENGTH;
        MediaStreamComposeReply(reply, r.data);
        MCT_SendMessage(m_module, vtc::VTC_MSG_SERVER_REPLY, 0, m_transport, 0, 0, &r, sizeof r);
    }

    testclips::Clip m_clip;
    std::size_t m_next = 0;
    uint16_t m_module = 0, m_transport = 0;
    std::atomic<bool> m_running{true};
    std::thread m_thread;
    std::mutex m_lock;
    std::vector<Stream> m_streams;
};

}  // namespace mediatest
