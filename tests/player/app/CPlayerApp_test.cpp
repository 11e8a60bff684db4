// The player's start-up and shut-down on fake modules: the order of the
// module calls, what a failed step leaves undone, and that the shut-down
// undoes only what was made.
#include "player/app/CPlayerApp.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/player/app/FakePlayerModules.h"

namespace {

using playertest::CallLog;
using playertest::FakePlayerModules;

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
