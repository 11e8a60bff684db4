/*
 * Brings the player's modules up in a fixed order and takes them down in reverse. The constructor
 * walks the table that Steps() builds and counts the steps that succeeded; Shutdown() walks that
 * count back to zero. Ids obtained by the early steps are collected in m_media, which later steps
 * read and which is finally handed to the engine, so a step may depend on those above it but not
 * on those below.
 */
#include "player/app/CPlayerApp.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "core/MCT.h"
#include "core/MPM.h"
#include "player/engine/AudioPlay.h"
#include "player/engine/COD.h"
#include "player/engine/MDBM.h"
#include "player/engine/PlayTimeCtrl.h"

namespace {

// Media memory of the player: audio buffers, video buffers, video frames.
constexpr int kAudioBuffers = 2560;
constexpr int kVideoBuffers = 10240;
constexpr int kVideoFrames = 5120;
constexpr int kCacheBlocks = 16;
constexpr int kCodecSlots = 10;
// The player's two message modules have no thread of their own.
constexpr uint16_t kPlayerModuleType = 90;

class RealPlayerModules final : public PlayerModules {
public:
    void PjlibAddRef() override { ::PjlibAddRef(); }
    void PjlibRelease() override { ::PjlibRelease(); }
    void MctCreate() override { MCT_Create(); }
    void MctDestroy() override { MCT_Destroy(); }
    void InitMemPoolMedia(int audio, int video, int frames) override {
        MPM_InitMemPoolMedia(audio, video, frames);
    }
    void ReleaseMemPoolMedia() override { MPM_ReleaseMemPoolMedia(); }
    uint16_t RegisterModule() override { return MCT_RegisterModule(kPlayerModuleType, 0, 0); }
    void UnregisterModule(uint16_t module) override { MCT_UnregisterModule(module); }
    // Folds 0 and negative results into -1, the one failure value the cache steps test for.
    int MPM_CreateMediaCacheChecked(int audio, int video) override {
        const int id = MPM_Create_Media_Cache(audio, video);
        return id > 0 ? id : -1;
    }
    void DestroyMediaCache(int cache) override { mpm_DestroyCache(cache); }
    int RegisterSession(int cache, uint16_t module) override {
        // Reader priority, oldest data first, a reader.
        return MPM_RegisterSessionEx(cache, module, 1, 2, 1, 0);
    }
    void UnregisterSession(int session) override { MPM_UnregisterSession(session); }
    void PlayTimeCtrlInit(uint16_t owner) override { PlayTimeCtrl_Init(owner, 0); }
    void PlayTimeCtrlExit() override { PlayTimeCtrl_Exit(); }
    void AudioPlayInit() override { Audio_PlayInit(); }
    void AudioPlayExit() override { Audio_PlayExit(); }
    void CodecInit(int count) override { COD_Init(count); }
    void CodecShutdown() override { COD_Shutdown(); }
    // Low delay: each picture comes out with the frame that carried it, so a
    // step shows that frame and a seek its picture at once.
    int16_t OpenVideoDecoder(uint16_t type) override { return COD_OpenVideoDecoder(type, true); }
    void CloseVideoDecoder(int16_t slot) override { COD_CloseVideoDecoder(slot); }
    void PlayerRelease() override { MDB_PlayerRelease(); }
};

// Follows the /proc/self/exe link, so a program at /opt/player/bin/app gives "/opt/player/bin/"
// from whatever folder it was started. If the link cannot be read, the working directory stands
// in. Both results end with '/'.
std::string ProgramFolder() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return "./";
    return exe.parent_path().string() + "/";
}

}  // namespace

std::unique_ptr<PlayerModules> MakePlayerModules() {
    return std::make_unique<RealPlayerModules>();
}

// The lambdas refer to the object behind m_modules and to this application, so m_modules must not
// be replaced while m_steps exists. A run that returns false gets no undo and therefore has to
// leave nothing behind.
std::vector<CPlayerApp::Step> CPlayerApp::Steps() {
    PlayerModules& m = *m_modules;
    return {
        {"runtime",
         [&m] {
             m.PjlibAddRef();
             m.MctCreate();
             return true;
         },
         [&m] {
             m.MctDestroy();
             m.PjlibRelease();
         }},
        {"media memory",
         [&m] {
             m.InitMemPoolMedia(kAudioBuffers, kVideoBuffers, kVideoFrames);
             return true;
         },
         [&m] { m.ReleaseMemPoolMedia(); }},
        {"player module",
         [this, &m] {
             m_media.playerModule = m.RegisterModule();
             return m_media.playerModule != MCT_NO_MODULE;
         },
         [this, &m] { m.UnregisterModule(m_media.playerModule); }},
        {"reply module",
         [this, &m] {
             m_replyModule = m.RegisterModule();
             return m_replyModule != MCT_NO_MODULE;
         },
         [this, &m] { m.UnregisterModule(m_replyModule); }},
        {"cache A",
         [this, &m] {
             m_media.cacheA = m.MPM_CreateMediaCacheChecked(kCacheBlocks, kCacheBlocks);
             return m_media.cacheA != -1;
         },
         [this, &m] { m.DestroyMediaCache(m_media.cacheA); }},
        {"cache B",
         [this, &m] {
             m_media.cacheB = m.MPM_CreateMediaCacheChecked(kCacheBlocks, kCacheBlocks);
             return m_media.cacheB != -1;
         },
         [this, &m] { m.DestroyMediaCache(m_media.cacheB); }},
        {"session A",
         [this, &m] {
             // Needs the ids of two earlier steps. Because the undo order is reversed, the session
             // is unregistered before its cache is destroyed and its module goes away.
             m_media.sessionA = m.RegisterSession(m_media.cacheA, m_media.playerModule);
             return m_media.sessionA != -1;
         },
         [this, &m] { m.UnregisterSession(m_media.sessionA); }},
        {"playback time control",
         [this, &m] {
             m.PlayTimeCtrlInit(m_media.playerModule);
             return true;
         },
         [&m] { m.PlayTimeCtrlExit(); }},
        {"audio output",
         [this, &m] {
             m.AudioPlayInit();
             m_media.audioOutput = true;
             return true;
         },
         [&m] { m.AudioPlayExit(); }},
        {"codecs",
         [&m] {
             m.CodecInit(kCodecSlots);
             return true;
         },
         [&m] { m.CodecShutdown(); }},
        {"video decoders",
         [this, &m] {
             // A decoder that does not open does not fail the step: the undo skips a negative
             // slot. The indexes tie these members to the order of kDecoderTypes, so both must
             // change together.
             m_media.decoderMpeg4 = m.OpenVideoDecoder(kDecoderTypes[0]);
             m_media.decoderMjpeg = m.OpenVideoDecoder(kDecoderTypes[1]);
             m_media.decoderH264 = m.OpenVideoDecoder(kDecoderTypes[2]);
             return true;
         },
         [this, &m] {
             for (int16_t slot : {m_media.decoderMpeg4, m_media.decoderMjpeg, m_media.decoderH264})
                 if (slot >= 0) m.CloseVideoDecoder(slot);
         }},
        {"player state",
         [this] {
             // The ids in m_media must be complete by now, which is why this step follows the
             // decoders.
             m_engine.Attach(m_media);
             programFolder = ProgramFolder();
             lastDatabasePath = programFolder;
             channelNames.assign(std::size_t{kChannelNameRecords} * kChannelNameBytes, 0);
             // Set this late so that CanPlay() stays false when an earlier step fails.
             m_canPlay = true;
             return true;
         },
         [this] {
             // Takes the ids away from the engine before the remaining undos close the decoders,
             // session and caches behind them.
             m_engine.Attach(PlayerMedia{});
             channelNames.clear();
         }},
        {"render thread",
         [this] {
             m_engine.StartRender();
             return true;
         },
         [this] { m_engine.OnExit(); }},
    };
}

// A failure does not throw. If "cache B" fails, m_stepsDone is 5 and Shutdown() later undoes cache
// A, the two message modules, the media memory and the runtime, in that order.
CPlayerApp::CPlayerApp(std::unique_ptr<PlayerModules> modules) : m_modules(std::move(modules)) {
    m_steps = Steps();
    for (const Step& s : m_steps) {
        if (!s.run()) {
            m_startupError =
                std::string("The player could not start its ") + s.name + ": playback is not available.";
            std::fprintf(stderr, "[Ombrel] start-up step \"%s\" failed\n", s.name);
            break;
        }
        m_done.emplace_back(s.name);
        ++m_stepsDone;
    }
    // The event-image file types are registered by the installed desktop
    // entry and MIME package; nothing is written at run time.
}

// A second call finds m_stepsDone at 0 and undoes nothing more. After a full start-up OnExit()
// runs twice in one call, here and in the undo of the render thread, so it has to accept being
// repeated.
void CPlayerApp::Shutdown() {
    // Threads and playback end before any module they use goes away.
    m_engine.OnExit();
    m_engine.StopFilePlayback();
    m_engine.StopDatabasePlayback();
    // Released while the message runtime and the media memory still exist; the undos below remove
    // them.
    if (m_databaseMounted) {
        m_modules->PlayerRelease();
        m_databaseMounted = false;
    }
    while (m_stepsDone > 0) m_steps[--m_stepsDone].undo();
}

CPlayerApp::~CPlayerApp() {
    Shutdown();
}
