#include "session/media/MPR.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/LOG.h"
#include "core/MCT.h"
#include "core/MPM.h"
#include "core/MediaWords.h"
#include "player/engine/AudioPlay.h"
#include "player/engine/AudioSample.h"
#include "session/media/BFC.h"
#include "session/media/MEDR.h"
#include "session/media/VDM.h"
#include "session/media/VPM.h"

namespace {

using namespace std::chrono_literals;

constexpr int kLogDebug = 8, kLogInfo = 7, kLogError = 4;
constexpr std::size_t kReplyLength = 60;
constexpr int kReplyTries = 21;  // 50 ms apart
// A stream's audio format: its first audio buffer, looked for this long.
constexpr int kAudioFormatTries = 40;
constexpr auto kAudioFormatWait = std::chrono::milliseconds(20);
// A camera server's live link: the media cache its channel stream fills.
constexpr int kCameraAudioNodes = 16, kCameraVideoNodes = 16;
static_assert(sizeof(AudioFrameFormat) <= kReplyLength - 20, "the format goes in a reply from byte 20");

#define MPR_LOG(level, ...)                     \
    do {                                        \
        LOG_SetLevel(level);                    \
        LOG_SetSource("MediaPlayer", __LINE__); \
        LOG_Print(__VA_ARGS__);                 \
    } while (0)

struct MprLinkSlot {
    BfcCache* cache = nullptr;
    int stream = -1;  // -1 free, -2 tunnel
    uint32_t server = 0;
    uint32_t group = 0;
    uint16_t channel = 0;
    uint16_t linkCount = 0;
    int16_t audio = -1;  // the audio output instance while the slot's sound plays
    uint16_t audioUsers = 0;
    int cameraStream = -1;  // a camera server's link: its live stream manager stream
    bool permanent = false;
    bool local = false;
};

struct MprCameraServer {
    std::string host, user, password;
    uint16_t port = 0;
};

struct Player {
    std::mutex startLock;
    std::recursive_mutex lock;
    // Changed under startLock; the calls look at it without a lock (the
    // tables they then use are cleared under `lock` by the last stop).
    std::atomic<int> starts{0};
    uint16_t tunnels = 0;
    uint16_t replyModule = 0;
    uint16_t module = 0;
    std::vector<MprLinkSlot> links;
    std::vector<MprCameraServer> cameras;
    bool streamManager = false;           // the live stream manager started for camera servers
    std::vector<int> deadCaches;          // camera links' media caches the transport has not let go of yet
    std::vector<BfcCache*> tunnelCaches;  // permanent, channel c at c - 1
    bool tunnelsMade = false;
    std::unique_ptr<std::thread> thread;
};

Player& P() {
    static Player p;
    return p;
}

std::string TunnelBufferCtrl(uint32_t group, uint32_t channel) {
    char name[96];
    std::snprintf(name, sizeof name, "Global\\Brontal_Tarsel_TUNNEL_BUFFER_CTRL_G%d_C%d",
                  static_cast<int>(group), static_cast<int>(channel));
    return name;
}

void mpr_CreateSHBFC(Player& p) {
    if (p.tunnelsMade) return;
    p.tunnelCaches.assign(p.tunnels, nullptr);
    for (uint16_t c = 1; c <= p.tunnels; ++c)
        p.tunnelCaches[c - 1] = BFC_CreateCache(BFC_KIND_SHARED, TunnelBufferCtrl(0, c).c_str());
    p.tunnelsMade = true;
}

void mpr_DestroySHBFC(Player& p) {
    for (BfcCache*& c : p.tunnelCaches) {
        if (c) BFC_DestroyCache(c);
        c = nullptr;
    }
    p.tunnelCaches.clear();
    p.tunnelsMade = false;
}

bool IsLocalRecorder(uint32_t server) {
    return server < MPR_CAMERA_SERVER_BASE && MEDR_IsLocalServer(static_cast<int>(server)) == 1;
}

MprLinkSlot* FindLink(Player& p, uint32_t server, uint16_t channel, uint32_t group) {
    for (MprLinkSlot& s : p.links)
        if (s.stream != -1 && s.server == server && s.channel == channel && s.group == group) return &s;
    return nullptr;
}

void DestroyDeadCaches(Player& p) {
    std::erase_if(p.deadCaches, [](int cache) { return mpm_DestroyCache(cache) == 0; });
}

// A camera server's live link: a channel stream of the live stream manager
// into a media cache of its own → the cache, -1 when it cannot be had.
int OpenCameraStream(Player& p, uint32_t server, uint16_t channel, uint32_t group, int* cameraStream) {
    const uint32_t i = server - MPR_CAMERA_SERVER_BASE;
    if (group != 0 || channel == 0 || i >= p.cameras.size() || p.cameras[i].host.empty()) return -1;
    if (!p.streamManager) p.streamManager = VPM_Init() == 0;
    if (!p.streamManager) return -1;
    const MprCameraServer& c = p.cameras[i];
    const int cache = MPM_Create_Media_Cache(kCameraAudioNodes, kCameraVideoNodes);
    if (cache <= 0) return -1;
    const int stream = VPM_OpenChannelStream(c.host, c.port, c.user, c.password);
    if (stream < 0 || VPM_ConnectChannelStream(stream, channel, cache) != 0) {
        if (stream >= 0) VPM_CloseStream(stream);
        mpm_DestroyCache(cache);
        return -1;
    }
    *cameraStream = stream;
    return cache;
}

void FreeLink(Player& p, std::size_t index) {
    MprLinkSlot& s = p.links[index];
    if (s.linkCount) --s.linkCount;
    if (s.linkCount) return;
    // The sound reads the stream's media cache: it ends before the stream.
    if (s.audio >= 0) Audio_PlayClose(s.audio);
    s.audio = -1;
    s.audioUsers = 0;
    MPR_LOG(kLogDebug, "[MPR] FreeBufferCache, %d, %d, buffer ID %d, cache %p, %d. CH %u, G %u",
            static_cast<int>(index), s.stream, static_cast<int>(index + 1), static_cast<void*>(s.cache),
            s.permanent ? 1 : 0, s.channel, s.group);
    if (s.stream >= 0) {
        VDM_Stop(static_cast<int>(index + 1));
        BFC_ResetCache(s.cache);
        MPR_LOG(kLogDebug, "[MPR] %u reset cache %p", static_cast<unsigned>(index),
                static_cast<void*>(s.cache));
        if (s.server < MPR_CAMERA_SERVER_BASE) {
            MEDR_FreeCache(s.stream);
        } else {
            // The stream is taken down on its thread; its cache goes once
            // the transport has let go of it.
            VPM_CloseStream(s.cameraStream);
            s.cameraStream = -1;
            p.deadCaches.push_back(s.stream);
        }
        DestroyDeadCaches(p);
    } else if (s.stream == -2) {
        if (!s.permanent && s.cache) BFC_DestroyCache(s.cache);
        s.cache = nullptr;
    }
    s.stream = -1;
}

void Reply(Player& p, uint16_t id, const uint8_t* payload) {
    for (int i = 0; i < kReplyTries; ++i) {
        if (MCT_SendMessage(p.module, id, 0, p.replyModule, 0, 0, payload, kReplyLength) == MCT_OK) return;
        std::this_thread::sleep_for(50ms);
    }
}

std::string TextAt(const uint8_t* b, uint16_t length, std::size_t& at) {
    std::string s;
    while (at < length && b[at]) s += static_cast<char>(b[at++]);
    ++at;
    return s;
}

void MPR_Main_Thread() {
    Player& p = P();
    std::vector<uint8_t> buffer(2048);
    for (;;) {
        uint16_t length = static_cast<uint16_t>(buffer.size()), sender = 0;
        const uint16_t id = MCT_WaitMessage(p.module, &sender, buffer.data(), &length, 0);
        if (id == MCT_MSG_QUIT) return;
        if (id == 0) return;  // the module is gone
        if (length > buffer.size()) {
            MCT_ReceiveMessage(p.module, nullptr, nullptr, nullptr);
            continue;
        }
        std::memset(buffer.data() + length, 0, buffer.size() - length);
        const uint8_t* b = buffer.data();
        uint8_t reply[kReplyLength] = {};
        uint32_t kind = 0, context = 0;
        std::memcpy(&kind, b, 4);
        std::memcpy(&context, b + 8, 4);
        if (id == MPR_Req_SetServer || id == MPR_Req_RemoveServer) {
            uint16_t port = 0;
            std::memcpy(&port, b + 16, 2);
            std::size_t at = 24;
            const std::string host = TextAt(b, length, at);
            int32_t server = -1;
            uint8_t ok = 0;
            if (id == MPR_Req_SetServer) {
                const std::string user = TextAt(b, length, at);
                const std::string password = TextAt(b, length, at);
                server =
                    MPR_SetServer(static_cast<int>(kind), host.c_str(), port, user.c_str(), password.c_str());
                ok = server >= 0 ? 1 : 0;
            } else {
                {
                    std::lock_guard lk(p.lock);
                    if (kind == 0) {
                        server = MEDR_FindServer(host.c_str(), port);
                    } else {
                        for (std::size_t i = 0; i < p.cameras.size(); ++i)
                            if (!p.cameras[i].host.empty() && p.cameras[i].host == host &&
                                p.cameras[i].port == port)
                                server = static_cast<int32_t>(MPR_CAMERA_SERVER_BASE + i);
                    }
                }
                ok = server >= 0 ? static_cast<uint8_t>(MPR_RemoveServer(static_cast<uint32_t>(server)) == 1)
                                 : 0;
            }
            std::memcpy(reply, &server, 4);
            std::memcpy(reply + 8, &context, 4);
            reply[18] = ok;
            Reply(p, id == MPR_Req_SetServer ? MPR_Rsp_SetServer : MPR_Rsp_RemoveServer, reply);
        } else if (id == MPR_Req_GetAudioFormat) {
            uint32_t server = 0, group = 0;
            uint16_t channel = 0;
            std::memcpy(&server, b + 4, 4);
            std::memcpy(&group, b + 12, 4);
            std::memcpy(&channel, b + 20, 2);
            const int32_t result = MPR_GetAudioFormat(server, channel, group, reply + 20);
            std::memcpy(reply, &server, 4);
            std::memcpy(reply + 4, &group, 4);
            std::memcpy(reply + 8, &context, 4);
            std::memcpy(reply + 16, &channel, 2);
            reply[18] = static_cast<uint8_t>(result);
            Reply(p, MPR_Rsp_GetAudioFormat, reply);
        }
    }
}

}  // namespace

int MPR_Init(uint16_t tunnelChannels, uint16_t linkSlots, uint16_t replyModule) {
    Player& p = P();
    std::lock_guard sk(p.startLock);
    if (p.starts > 0) {
        ++p.starts;
        MPR_LOG(kLogDebug, "[MPR] MPR_Init OK, mutex %p", static_cast<void*>(&p.lock));
        return 1;
    }
    if (linkSlots == 0) return 0;
    MPR_LOG(kLogDebug, "[MPR] MPR_Init %u %u Remote %d, Severmode %d", linkSlots, tunnelChannels, 1, 0);
    PjlibAddRef();
    p.tunnels = tunnelChannels;
    p.replyModule = replyModule;
    p.links.assign(linkSlots, MprLinkSlot{});
    p.cameras.assign(linkSlots, MprCameraServer{});
    MCT_Create();
    p.module = MCT_RegisterModule(1, 0, 0);
    const bool medr = MEDR_Init(linkSlots, linkSlots) == 1;
    const bool vdm = VDM_Init(linkSlots) == 0;
    // Without an audio module the links play no sound; video goes on.
    Audio_PlayInit();
    if (p.module == MCT_NO_MODULE || !medr || !vdm) {
        Audio_PlayExit();
        if (vdm) VDM_Release();
        if (medr) MEDR_Shutdown();
        if (p.module != MCT_NO_MODULE) MCT_UnregisterModule(p.module);
        MCT_Destroy();
        PjlibRelease();
        p.links.clear();
        p.cameras.clear();
        MPR_LOG(kLogError, "[MPR] MPR_Init FAIL, %d", -1);
        return 0;
    }
    p.thread = std::make_unique<std::thread>(MPR_Main_Thread);
    p.starts = 1;
    MPR_LOG(kLogDebug, "[MPR] MPR_Init OK, mutex %p", static_cast<void*>(&p.lock));
    return 1;
}

int MPR_Shutdown() {
    Player& p = P();
    std::lock_guard sk(p.startLock);
    if (p.starts == 0) return 1;
    if (--p.starts > 0) return 1;
    MPR_LOG(kLogInfo, "[MPR] Shutdown");
    // The quit message, or the module's end when the queue stays full: the
    // thread ends either way.
    bool quit = false;
    for (int i = 0; i < 50 && !quit; ++i) {
        quit = MCT_SendMessage(p.module, MCT_MSG_QUIT, 0, p.module, 0, 0, nullptr, 0) == MCT_OK;
        if (!quit) std::this_thread::sleep_for(10ms);
    }
    if (!quit) MCT_UnregisterModule(p.module);
    p.thread->join();
    p.thread.reset();
    if (quit) MCT_UnregisterModule(p.module);
    std::lock_guard lk(p.lock);
    for (std::size_t i = 0; i < p.links.size(); ++i) {
        MprLinkSlot& s = p.links[i];
        if (s.stream >= 0) VDM_Stop(static_cast<int>(i + 1));
        s.audio = -1;
        s.audioUsers = 0;
    }
    Audio_PlayExit();  // closes every instance while the caches still stand
    VDM_Release();
    for (MprLinkSlot& s : p.links)
        if (s.cameraStream >= 0) {
            VPM_CloseStream(s.cameraStream);
            s.cameraStream = -1;
            p.deadCaches.push_back(s.stream);
        }
    // The manager's last stop logs its streams out, after which the
    // transport has let go of their caches.
    if (p.streamManager) VPM_Deinit();
    p.streamManager = false;
    DestroyDeadCaches(p);
    p.deadCaches.clear();
    MEDR_Shutdown();
    MCT_Destroy();
    for (std::size_t i = 0; i < p.links.size(); ++i) {
        MprLinkSlot& s = p.links[i];
        if (s.cache && !s.permanent) {
            MPR_LOG(kLogDebug, "[MPR] BFC_DestroyCache index %u, cache %p", static_cast<unsigned>(i),
                    static_cast<void*>(s.cache));
            BFC_DestroyCache(s.cache);
        }
    }
    mpr_DestroySHBFC(p);
    p.links.clear();
    p.cameras.clear();
    p.module = 0;
    PjlibRelease();
    return 1;
}

int MPR_SetServer(int kind, const char* host, uint16_t port, const char* user, const char* password) {
    Player& p = P();
    if (p.starts == 0) return -1;
    std::lock_guard lk(p.lock);
    MPR_LOG(kLogDebug, "[MPR] MPR_SetServer %d, %s, %d", kind, host ? host : "", port);
    int result = -1;
    if (kind == MPR_SERVER_RECORDER || kind == MPR_SERVER_RECORDER_NETWORK) {
        result = MEDR_SetServer(user, host, port, password, kind == MPR_SERVER_RECORDER_NETWORK);
    } else {
        const std::string h = host ? host : "";
        for (std::size_t i = 0; i < p.cameras.size() && result < 0; ++i)
            if (!p.cameras[i].host.empty() && p.cameras[i].host == h && p.cameras[i].port == port)
                result = static_cast<int>(MPR_CAMERA_SERVER_BASE + i);
        for (std::size_t i = 0; i < p.cameras.size() && result < 0 && !h.empty(); ++i)
            if (p.cameras[i].host.empty()) {
                p.cameras[i] = MprCameraServer{h, user ? user : "", password ? password : "", port};
                result = static_cast<int>(MPR_CAMERA_SERVER_BASE + i);
            }
    }
    const bool local = kind == MPR_SERVER_RECORDER && result >= 0 && MEDR_IsLocalServer(result) == 1;
    if (local) mpr_CreateSHBFC(p);
    MPR_LOG(kLogDebug, "[MPR] MPR_SetServer %p, %d", static_cast<void*>(p.tunnelCaches.data()),
            local ? 1 : 0);
    return result;
}

int MPR_RemoveServer(uint32_t server) {
    Player& p = P();
    if (p.starts == 0) return 0;
    std::lock_guard lk(p.lock);
    MPR_LOG(kLogDebug, "[MPR] Remove Server... %u", server);
    int result = 0;
    if (server >= MPR_CAMERA_SERVER_BASE) {
        const uint32_t i = server - MPR_CAMERA_SERVER_BASE;
        if (i >= p.cameras.size() || p.cameras[i].host.empty()) return 0xFF;
        p.cameras[i] = MprCameraServer{};
        result = 1;
    } else {
        result = MEDR_RemoveServer(static_cast<int>(server));
    }
    MPR_LOG(kLogDebug, "[MPR] Remove Server %u ###", server);
    return result;
}

BfcCache* MPR_LinkBuffer(uint32_t server, uint16_t channel, uint16_t windowChannel, uint32_t group) {
    Player& p = P();
    if (p.starts == 0) return nullptr;
    std::lock_guard lk(p.lock);
    MPR_LOG(kLogDebug, "[MPR] LinkBuffer S %u, C %u, WC %u, G %u, mutex %p", server, channel, windowChannel,
            group, static_cast<void*>(&p.lock));
    int index = -1;
    for (std::size_t i = 0; i < p.links.size(); ++i) {
        const MprLinkSlot& s = p.links[i];
        if (s.stream != -1 && s.server == server && s.channel == channel && s.group == group) {
            index = static_cast<int>(i);
            break;
        }
    }
    if (index < 0) {
        for (std::size_t i = 0; i < p.links.size(); ++i)
            if (p.links[i].stream == -1) {
                index = static_cast<int>(i);
                break;
            }
        if (index < 0) {
            MPR_LOG(kLogError, "[MPR] no available buffer cache failed");
            return nullptr;
        }
        MprLinkSlot& s = p.links[index];
        const bool local = IsLocalRecorder(server);
        bool permanent = false;
        BfcCache* cache = nullptr;
        if (!local) {
            if (!s.cache || BFC_Kind(s.cache) != BFC_KIND_LOCAL) {
                s.cache = nullptr;
                MPR_LOG(kLogDebug, "[MPR] Index %u create local mem G %u, C %u", static_cast<unsigned>(index),
                        group, channel);
                // As deep as the pictures' size allows: the decoder works
                // ahead of a reader that takes several pictures at a time.
                s.cache = BFC_CreateCache(BFC_KIND_LOCAL, nullptr, BFC_MAX_BLOCKS);
            }
            cache = s.cache;
        } else if (group == 0 && windowChannel >= 1 && windowChannel <= p.tunnels) {
            mpr_CreateSHBFC(p);
            cache = p.tunnelCaches[windowChannel - 1];
            if (!cache)
                cache = p.tunnelCaches[windowChannel - 1] =
                    BFC_CreateCache(BFC_KIND_SHARED, TunnelBufferCtrl(0, windowChannel).c_str());
            permanent = true;
        } else {
            MPR_LOG(kLogDebug, "[MPR] mpr_CreateShareMemBFC G %u, C %u", group, windowChannel);
            cache = BFC_CreateCache(BFC_KIND_SHARED, TunnelBufferCtrl(group, windowChannel).c_str());
        }
        if (!cache) {
            MPR_LOG(kLogError, "[MPR] BFC_CreateCache failed");
            MPR_LOG(kLogError, "[MPR] LinkBuffer S %u, C %u, WC %u, G %u failed", server, channel,
                    windowChannel, group);
            return nullptr;
        }
        int stream = -2;
        if (!local) {
            // Recorders through the media receiver, camera servers (live
            // only) through the live stream manager.
            stream = server < MPR_CAMERA_SERVER_BASE
                         ? MEDR_RetrieveCache(static_cast<int>(server), group ? 16 : 1, channel, group)
                         : OpenCameraStream(p, server, channel, group, &s.cameraStream);
            if (stream < 0) {
                MPR_LOG(kLogError, "[MPR] RetrieveCache failed");
                MPR_LOG(kLogError, "[MPR] LinkBuffer S %u, C %u, WC %u, G %u failed", server, channel,
                        windowChannel, group);
                return nullptr;
            }
            const bool closeAfter = group != 0 && channel == MPR_RECORDED_PICTURE_CHANNEL;
            if (VDM_Start(index + 1, stream, cache, group == 0 ? 1 : 0, closeAfter ? 1 : 0) != 0) {
                if (server < MPR_CAMERA_SERVER_BASE) {
                    MEDR_FreeCache(stream);
                } else {
                    VPM_CloseStream(s.cameraStream);
                    s.cameraStream = -1;
                    p.deadCaches.push_back(stream);
                }
                MPR_LOG(kLogError, "[MPR] LinkBuffer S %u, C %u, WC %u, G %u failed", server, channel,
                        windowChannel, group);
                return nullptr;
            }
        } else {
            s.cache = cache;
        }
        s.stream = stream;
        s.server = server;
        s.channel = channel;
        s.group = group;
        s.linkCount = 0;
        s.permanent = permanent;
        s.local = local;
    }
    MprLinkSlot& s = p.links[index];
    ++s.linkCount;
    MPR_LOG(kLogDebug, "[MPR] LinkBuffer index %u, link count %u, %p", static_cast<unsigned>(index),
            s.linkCount, static_cast<void*>(s.cache));
    return s.cache;
}

bool MPR_UnlinkBuffer(BfcCache* cache) {
    Player& p = P();
    if (p.starts == 0 || !cache) return false;
    std::lock_guard lk(p.lock);
    MPR_LOG(kLogDebug, "[MPR] UnlinkBuffer %p", static_cast<void*>(cache));
    for (std::size_t i = 0; i < p.links.size(); ++i) {
        MprLinkSlot& s = p.links[i];
        if (s.stream == -1 || s.cache != cache) continue;
        MPR_LOG(kLogDebug, "[MPR] Get buffer-1 index %u, link count %u", static_cast<unsigned>(i),
                s.linkCount);
        FreeLink(p, i);
        return true;
    }
    return false;
}

bool MPR_StartAudioPlay(uint32_t group, uint32_t server, uint16_t channel) {
    Player& p = P();
    if (p.starts == 0) return false;
    std::lock_guard lk(p.lock);
    MprLinkSlot* s = FindLink(p, server, channel, group);
    if (!s || s->stream < 0) return false;
    if (s->audioUsers == 0) {
        // Live sound never holds the stream back; recorded sound is read
        // whole, at the pace it plays.
        const int instance = Audio_PlayOpen(s->stream, group == 0 ? 2 : 1, 0);
        if (instance < 0) {
            MPR_LOG(kLogDebug, "[MPR] StartAudioPlay S %u, C %u, G %u: no audio output", server, channel,
                    group);
            return false;
        }
        s->audio = static_cast<int16_t>(instance);
    }
    ++s->audioUsers;
    return true;
}

bool MPR_StopAudioPlay(uint32_t server, uint16_t channel, uint32_t group) {
    Player& p = P();
    if (p.starts == 0) return false;
    std::lock_guard lk(p.lock);
    MprLinkSlot* s = FindLink(p, server, channel, group);
    if (!s || s->audioUsers == 0) return false;
    if (--s->audioUsers == 0) {
        Audio_PlayClose(s->audio);
        s->audio = -1;
    }
    return true;
}

int MPR_GetAudioFormat(uint32_t server, uint16_t channel, uint32_t group, void* format) {
    Player& p = P();
    if (p.starts == 0) return 0;
    int session = -1;
    {
        // The wait below runs without the player's lock: the links' other
        // users (a window's timer among them) are never held up by it. The
        // receive cache outlives the link (the receiver keeps its caches).
        std::lock_guard lk(p.lock);
        MprLinkSlot* s = FindLink(p, server, channel, group);
        if (!s) return 0;
        if (s->stream < 0) return -1;
        // A reader of its own that never holds the stream back, from the newest audio.
        session = MPM_RegisterAudioSession(s->stream, 0, 2, 1, 1, 0);
    }
    if (session <= 0) return -1;
    int result = -1;
    for (int i = 0; i < kAudioFormatTries && result < 0; ++i) {
        AudioBlock* b = nullptr;
        if (MPM_GetAudioBuffer(session, &b) == 0 && b) {
            AudioFrameFormat f;
            const AudioBuffer buffer{b->dataStart, b->used,
                                     static_cast<int>(b->mediaWord[MPM_BLOCK_WORD_CODEC])};
            if (AudioFrameParse(buffer, f) == 0) {
                if (format) std::memcpy(format, &f, sizeof f);
                result = 1;
            }
            MPM_RetAudioBuffer(session, b);
        } else {
            std::this_thread::sleep_for(kAudioFormatWait);
        }
    }
    MPM_UnregisterAudioSession(session);
    return result;
}

int MPR_AudioInstanceOf(uint32_t server, uint16_t channel, uint32_t group) {
    Player& p = P();
    if (p.starts == 0) return -1;
    std::lock_guard lk(p.lock);
    const MprLinkSlot* s = FindLink(p, server, channel, group);
    return s ? s->audio : -1;
}

bool MPR_Running() {
    return P().starts > 0;
}

uint16_t MPR_ModuleId() {
    return P().module;
}

int MPR_StreamOf(BfcCache* cache) {
    Player& p = P();
    std::lock_guard lk(p.lock);
    for (const MprLinkSlot& s : p.links)
        if (s.stream != -1 && s.cache == cache) return s.stream;
    return -1;
}
