// The player's start-up and shut-down on fake modules: the order of the
// module calls, what a failed step leaves undone, and that the shut-down
// undoes only what was made.
#include "player/app/CPlayerApp.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

struct CallLog {
    std::vector<std::string> calls;
    std::string failOn;  // a call that fails
};

class FakePlayerModules final : public PlayerModules {
public:
    explicit FakePlayerModules(CallLog& log) : m_log(log) {}
    void PjlibAddRef() override { Note("PjlibAddRef"); }
    void PjlibRelease() override { Note("PjlibRelease"); }
    void MctCreate() override { Note("MCT_Create"); }
    void MctDestroy() override { Note("MCT_Destroy"); }
    void InitMemPoolMedia(int a, int v, int f) override {
        Note("MPM_InitMemPoolMedia " + std::to_string(a) + " " + std::to_string(v) + " " + std::to_string(f));
    }
    void ReleaseMemPoolMedia() override { Note("MPM_ReleaseMemPoolMedia"); }
    uint16_t RegisterModule() override {
        const uint16_t id = ++m_modules;
        return Note("MCT_RegisterModule " + std::to_string(id)) ? id : 0xFFFF;
    }
    void UnregisterModule(uint16_t m) override { Note("MCT_UnregisterModule " + std::to_string(m)); }
    int CreateMediaCache(int a, int v) override {
        const int id = ++m_caches;
        const std::string what = "MPM_CreateMediaCache " + std::to_string(id);
        return Note(what) && a == 16 && v == 16 ? id : -1;
    }
    void DestroyMediaCache(int c) override { Note("mpm_DestroyCache " + std::to_string(c)); }
    int RegisterSession(int cache, uint16_t module) override {
        return Note("MPM_RegisterSessionEx " + std::to_string(cache) + " " + std::to_string(module)) ? 7 : -1;
    }
    void UnregisterSession(int s) override { Note("MPM_UnregisterSession " + std::to_string(s)); }
    void PlayTimeCtrlInit(uint16_t owner) override { Note("PlayTimeCtrl_Init " + std::to_string(owner)); }
    void PlayTimeCtrlExit() override { Note("PlayTimeCtrl_Exit"); }
    void AudioPlayInit() override { Note("Audio_PlayInit"); }
    void AudioPlayExit() override { Note("Audio_PlayExit"); }
    void CodecInit(int count) override { Note("COD_Init " + std::to_string(count)); }
    void CodecShutdown() override { Note("COD_Shutdown"); }
    int16_t OpenVideoDecoder(uint16_t type) override {
        Note("COD_OpenVideoDecoder " + std::to_string(type));
        return static_cast<int16_t>(type == 0x400 ? -1 : type >> 8);  // H.264 missing
    }
    void CloseVideoDecoder(int16_t slot) override { Note("COD_CloseVideoDecoder " + std::to_string(slot)); }
    void PlayerRelease() override { Note("MDB_PlayerRelease"); }

private:
    bool Note(const std::string& call) {
        m_log.calls.push_back(call);
        return call != m_log.failOn;
    }
    CallLog& m_log;
    uint16_t m_modules = 0;
    int m_caches = 0;
};

const std::vector<std::string> kStartup = {
    "PjlibAddRef",
    "MCT_Create",
    "MPM_InitMemPoolMedia 2560 10240 5120",
    "MCT_RegisterModule 1",
    "MCT_RegisterModule 2",
    "MPM_CreateMediaCache 1",
    "MPM_CreateMediaCache 2",
    "MPM_RegisterSessionEx 1 1",
    "PlayTimeCtrl_Init 1",
    "Audio_PlayInit",
    "COD_Init 10",
    "COD_OpenVideoDecoder 768",
    "COD_OpenVideoDecoder 256",
    "COD_OpenVideoDecoder 1024",
};

// The shut-down of a full start: the decoders that opened, then every
// module last first.
const std::vector<std::string> kShutdown = {
    "COD_CloseVideoDecoder 3",
    "COD_CloseVideoDecoder 1",
    "COD_Shutdown",
    "Audio_PlayExit",
    "PlayTimeCtrl_Exit",
    "MPM_UnregisterSession 7",
    "mpm_DestroyCache 2",
    "mpm_DestroyCache 1",
    "MCT_UnregisterModule 2",
    "MCT_UnregisterModule 1",
    "MPM_ReleaseMemPoolMedia",
    "MCT_Destroy",
    "PjlibRelease",
};

TEST(CPlayerApp, StartsItsModulesInOrderAndEndsThemLastFirst) {
    for (const bool mounted : {false, true}) {
        SCOPED_TRACE(mounted);
        CallLog log;
        {
            CPlayerApp app(std::make_unique<FakePlayerModules>(log));
            EXPECT_EQ(log.calls, kStartup);
            EXPECT_TRUE(app.StartupError().empty());
            EXPECT_TRUE(app.CanPlay());
            EXPECT_EQ(app.lastDatabasePath, app.programFolder);
            EXPECT_EQ(app.channelNames.size(), 16640u);
            app.SetDatabaseMounted(mounted);
            log.calls.clear();
        }
        std::vector<std::string> expected = kShutdown;
        if (mounted) expected.insert(expected.begin(), "MDB_PlayerRelease");
        EXPECT_EQ(log.calls, expected);
    }
}

TEST(CPlayerApp, AFailedStepLeavesTheLaterOnesUndoneAndIsReported) {
    const struct {
        std::string failOn;
        std::size_t madeUntil;  // start-up calls made, the failed one included
        std::vector<std::string> shutdown;
    } cases[] = {
        {"MCT_RegisterModule 1", 4, {"MPM_ReleaseMemPoolMedia", "MCT_Destroy", "PjlibRelease"}},
        {"MPM_CreateMediaCache 2",
         7,
         {"mpm_DestroyCache 1", "MCT_UnregisterModule 2", "MCT_UnregisterModule 1", "MPM_ReleaseMemPoolMedia",
          "MCT_Destroy", "PjlibRelease"}},
        {"MPM_RegisterSessionEx 1 1",
         8,
         {"mpm_DestroyCache 2", "mpm_DestroyCache 1", "MCT_UnregisterModule 2", "MCT_UnregisterModule 1",
          "MPM_ReleaseMemPoolMedia", "MCT_Destroy", "PjlibRelease"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failOn);
        CallLog log;
        log.failOn = c.failOn;
        {
            CPlayerApp app(std::make_unique<FakePlayerModules>(log));
            EXPECT_EQ(log.calls, std::vector<std::string>(kStartup.begin(), kStartup.begin() + c.madeUntil));
            EXPECT_FALSE(app.CanPlay());
            EXPECT_NE(app.StartupError().find("playback is not available"), std::string::npos);
            log.calls.clear();
        }
        EXPECT_EQ(log.calls, c.shutdown);
    }
}

}  // namespace
