#include "streaming/StreamSource.h"

#include "core/MCT.h"
#include "core/MP.h"
#include "core/MPM.h"
#include "player/engine/AudioPlay.h"
#include "session/media/BFC.h"
#include "session/media/MEDR.h"
#include "session/media/MPR.h"

#include <map>
#include <mutex>
#include <tuple>

namespace dravik {
namespace {

// MPR_SetServer takes a fresh recorder entry on every call, so the entries
// are kept per (host, port, login) for the life of the pipeline.
struct Servers {
    std::mutex lock;
    std::map<std::tuple<std::string, uint16_t, std::string, std::string>, int> ids;
    int starts = 0;
};

Servers& S() {
    static Servers s;
    return s;
}

int ServerFor(const StreamKey& k) {
    Servers& s = S();
    std::lock_guard g(s.lock);
    const auto id = std::make_tuple(k.host, k.port, k.user, k.password);
    if (auto it = s.ids.find(id); it != s.ids.end()) return it->second;
    // A recorder on this machine is still reached over its video port: the
    // shared tunnel caches belong to another process's recorder service.
    const int server = MPR_SetServer(MPR_SERVER_RECORDER_NETWORK, k.host.c_str(), k.port, k.user.c_str(),
                                     k.password.c_str());
    if (server >= 0) s.ids.emplace(id, server);
    return server;
}

class TransportSource final : public StreamSource {
public:
    explicit TransportSource(StreamKey key) : m_key(std::move(key)) {}
    ~TransportSource() override { Close(); }

    bool Open() override {
        if (m_cache) return true;
        const int server = ServerFor(m_key);
        if (server < 0) return false;
        m_cache = MPR_LinkBuffer(static_cast<uint32_t>(server), m_key.channel, m_key.channel, m_key.group);
        m_server = static_cast<uint32_t>(server);
        return m_cache != nullptr;
    }

    bool PlayAudio(bool on) override {
        if (!m_cache) return false;
        if (on == m_playing) return true;
        if (on)
            m_playing = MPR_StartAudioPlay(m_key.group, m_server, m_key.channel);
        else
            m_playing = !MPR_StopAudioPlay(m_server, m_key.channel, m_key.group);
        return m_playing == on;
    }

    bool AudioLink(uint32_t* server, uint16_t* channel, uint32_t* group) const override {
        if (!m_cache) return false;
        *server = m_server;
        *channel = m_key.channel;
        *group = m_key.group;
        return true;
    }

    uint64_t AudioFramesDropped() const override {
        if (!m_playing) return 0;
        const int instance = MPR_AudioInstanceOf(m_server, m_key.channel, m_key.group);
        return instance >= 0 ? Audio_PlayFramesDropped(instance) : 0;
    }

    SourceState State() const override {
        if (!m_cache) return SourceState::Refused;
        const int stream = MPR_StreamOf(m_cache);
        if (stream < 0) return SourceState::Refused;
        switch (MEDR_GetState(stream)) {
            case MEDR_STATE_RUNNING:
                return SourceState::Running;
            case MEDR_STATE_LOGIN:
            case MEDR_STATE_SEND_CMD:
            case MEDR_STATE_CMD_SENT:
            case MEDR_STATE_LINK:
            case MEDR_STATE_LINK_SENT:
            case MEDR_STATE_TRANSFER:
            case MEDR_STATE_TRANSFER_SENT:
                return SourceState::Connecting;
            default:
                break;
        }
        // Resting between attempts, or on the way back after a loss.
        uint32_t status = 0;
        return MEDR_GetFailure(stream, &status) == MedrFailure::None ? SourceState::Connecting
                                                                     : SourceState::Refused;
    }

    uint32_t Runs() const override {
        const int stream = m_cache ? MPR_StreamOf(m_cache) : -1;
        return stream < 0 ? 0 : MEDR_GetRunCount(stream);
    }

    BfcCache* Cache() const override { return m_cache; }
    int ReceiveCacheId() const override { return m_cache ? MPR_StreamOf(m_cache) : -1; }

    void Close() override {
        if (!m_cache) return;
        PlayAudio(false);
        MPR_UnlinkBuffer(m_cache);
        m_cache = nullptr;
    }

private:
    StreamKey m_key;
    BfcCache* m_cache = nullptr;
    uint32_t m_server = 0;
    bool m_playing = false;
};

}  // namespace

std::unique_ptr<StreamSource> MakeTransportSource(const StreamKey& key) {
    return std::make_unique<TransportSource>(key);
}

bool StartPipeline(uint16_t linkSlots, int audioBlocks, int videoBlocks, int frameRecords) {
    MCT_Create();
    MP_SetTableSizes(MP_DEFAULT_CACHES, MP_DEFAULT_SESSIONS);
    MPM_SetTableSizes(MPM_DEFAULT_MEDIA_CACHES, MPM_DEFAULT_MEDIA_SESSIONS);
    if (MPM_InitMemPoolMedia(audioBlocks, videoBlocks, frameRecords) != 0) {
        MCT_Destroy();
        return false;
    }
    if (MPR_Init(0, linkSlots, 0) != 1) {
        MPM_ReleaseMemPoolMedia();
        MCT_Destroy();
        return false;
    }
    std::lock_guard g(S().lock);
    ++S().starts;
    return true;
}

void StopPipeline() {
    {
        Servers& s = S();
        std::lock_guard g(s.lock);
        if (s.starts == 0) return;
        if (--s.starts == 0) s.ids.clear();
    }
    MPR_Shutdown();
    MPM_ReleaseMemPoolMedia();
    MCT_Destroy();
}

void ForgetServers() {
    std::lock_guard g(S().lock);
    S().ids.clear();
}

}  // namespace dravik
