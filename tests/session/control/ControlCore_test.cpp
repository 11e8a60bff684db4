// The control core's start and release sequences, watched through fakes of
// the modules, and two controls over the real modules in one process.
#include "session/control/ControlCore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/MCT.h"
#include "core/MPM.h"
#include "core/XMLU.h"
#include "player/engine/COD.h"
#include "session/camera/CAMCTRL.h"
#include "session/control/APC.h"
#include "session/media/MEDR.h"
#include "session/media/MPR.h"
#include "session/media/VPM.h"
#include "session/transport/VTC.h"

using namespace std::chrono_literals;

namespace {

using Calls = std::vector<std::string>;

// The control's main thread records itself while the test's thread goes on.
std::mutex g_callsLock;

void Record(Calls& calls, std::string name) {
    std::lock_guard lk(g_callsLock);
    calls.push_back(std::move(name));
}

Calls Snapshot(const Calls& calls) {
    std::lock_guard lk(g_callsLock);
    return calls;
}

// Every module call is recorded by name; `fail` names one that fails.
ControlCoreModules Fakes(Calls& calls, const std::string& fail = "") {
    ControlCoreModules m;
    auto rec = [&calls, fail](const std::string& name) {
        Record(calls, name);
        return name != fail;
    };
    m.pjlibAddRef = [rec] { return rec("PjlibAddRef") ? 0 : 1; };
    m.pjlibRelease = [rec] { return rec("PjlibRelease") ? 0 : 1; };
    m.xmluInit = [rec] { return rec("XMLU_Init") ? 1 : 0; };
    m.xmluRelease = [rec] { return rec("XMLU_Release") ? 0 : 1; };
    m.mctCreate = [rec] { return rec("MCT_Create") ? 0 : 255; };
    m.mctDestroy = [rec] { return rec("MCT_Destroy") ? 0 : 255; };
    m.registerModule = [rec] { return rec("MCT_RegisterModule") ? uint16_t(7) : MCT_NO_MODULE; };
    m.unregisterModule = [rec](uint16_t) { rec("MCT_UnregisterModule"); };
    m.mpmInit = [rec](int a, int b, int c) {
        return rec("MPM_InitMemPoolMedia " + std::to_string(a) + " " + std::to_string(b) + " " +
                   std::to_string(c))
                   ? 0
                   : -1;
    };
    m.mpmRelease = [rec] { return rec("MPM_ReleaseMemPoolMedia") ? 0 : -1; };
    m.codInit = [rec] { return rec("COD_Init") ? 0 : -1; };
    m.codOpenDecoder = [rec](uint32_t c) {
        return rec("COD_OpenVideoDecoder " + std::to_string(c)) ? 1 : -1;
    };
    m.codCloseDecoder = [rec](int) { rec("COD_CloseVideoDecoder"); };
    m.codShutdown = [rec] { rec("COD_Shutdown"); };
    m.vtcdInit = [rec](uint16_t s, uint16_t c, uint16_t p) {
        return rec("VTCD_Init " + std::to_string(s) + " " + std::to_string(c) + " " + std::to_string(p));
    };
    m.vtcdShutdown = [rec] { return rec("VTCD_Shutdown") ? 0 : -1; };
    m.medrInit = [rec](int a, int b) {
        return rec("MEDR_Init " + std::to_string(a) + " " + std::to_string(b)) ? 0 : -1;
    };
    m.medrShutdown = [rec] { rec("MEDR_Shutdown"); };
    m.apcInit = [rec](rt::Pool* pool) { return rec(pool ? "APC_Init" : "APC_Init without pool") ? 0 : -1; };
    m.apcShutdown = [rec] { return rec("APC_Shutdown") ? 0 : -1; };
    m.tunnelStart = [rec](MediaFrameTunnelContext** c, const TunnelConfig& cfg, void*) {
        *c = reinterpret_cast<MediaFrameTunnelContext*>(0x10);
        return rec("MediaFrameTunnel_Start " + std::to_string(cfg.serverSlots) + " " +
                   std::to_string(cfg.value))
                   ? 0
                   : -2;
    };
    m.tunnelStop = [rec](MediaFrameTunnelContext*) { return rec("MCT_DestroyModuleThread") ? 0 : -1; };
    m.mprShutdown = [rec] { rec("MPR_Shutdown"); };
    m.camctrlInit = [rec] { return rec("CAMCTRL_Init") ? 0 : -1; };
    m.camctrlShutdown = [rec] { rec("CAMCTRL_Shutdown"); };
    m.releaseCamera = [rec](CameraRecord*) { rec("CAMCTRL_ReleaseCamera"); };
    m.bkpInit = [rec](BackupEngine** e, void*) {
        *e = reinterpret_cast<BackupEngine*>(0x20);
        return rec("BKP_Init") ? 0 : -1;
    };
    m.bkpShutdown = [rec](BackupEngine*) { rec("BKP_Shutdown"); };
    m.pptzcRelease = [rec](PtzController*) { rec("PPTZC_Release"); };
    m.stopLinks = [rec](ServiceLinkContext*) { return rec("vcc_StopServiceLinks") ? 0 : -1; };
    m.destroyLinks = [rec](ServiceLinkContext** c) {
        *c = nullptr;
        return rec("vcc_DestroyServiceLinks") ? 0 : -1;
    };
    return m;
}

const Calls kStart = {
    "PjlibAddRef",
    "XMLU_Init",
    "MCT_Create",
    "MCT_RegisterModule",
    "MPM_InitMemPoolMedia 20480 20480 198656",
    "COD_Init",
    "COD_OpenVideoDecoder 768",
    "COD_OpenVideoDecoder 256",
    "COD_OpenVideoDecoder 1024",
    "VTCD_Init 0 448 9877",
    "MEDR_Init 256 128",
    "APC_Init",
    "MediaFrameTunnel_Start 128 384",
    "main thread",
    "CAMCTRL_Init",
    "BKP_Init",
};

TEST(ControlCore, StartsAndReleasesInOrder) {
    Calls calls;
    ControlCoreHooks hooks;
    ControlCore* self = nullptr;
    hooks.mainThread = [&calls] { Record(calls, "main thread"); };
    hooks.releaseDispatch = [&calls] { Record(calls, "release dispatch"); };
    hooks.stopPreviews = [&calls] { Record(calls, "stop previews"); };
    hooks.releaseSlot = [&calls](int slot) { Record(calls, "release slot " + std::to_string(slot)); };
    hooks.cancelSnapshots = [&calls] { Record(calls, "cancel snapshots"); };
    hooks.releaseSearch = [&calls] { Record(calls, "release search"); };
    hooks.freeBuffers = [&calls] { Record(calls, "free buffers"); };
    {
        ControlCore core(Fakes(calls), hooks);
        self = &core;
        ASSERT_EQ(core.Start(), CoreStep::None);
        // The main thread records itself asynchronously: wait for it.
        for (int i = 0; i < 2000 && Snapshot(calls).size() < kStart.size(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        Calls start = Snapshot(calls);
        // The main thread's entry may land anywhere after the tunnel.
        std::erase(start, "main thread");
        Calls want = kStart;
        std::erase(want, "main thread");
        EXPECT_EQ(start, want);
        EXPECT_TRUE(core.CameraServices());
        EXPECT_NE(core.ServerEnd(), nullptr);
        self->Slot(3).used = true;
        self->Slot(3).links = reinterpret_cast<ServiceLinkContext*>(0x30);
        self->Slot(3).camera = reinterpret_cast<CameraRecord*>(0x40);
        self->SetPtzController(reinterpret_cast<PtzController*>(0x50));
        calls.clear();
    }  // the destructor releases
    const Calls release = {
        "release dispatch",
        "stop previews",
        "release slot 3",
        "vcc_StopServiceLinks",
        "vcc_DestroyServiceLinks",
        "CAMCTRL_ReleaseCamera",
        "cancel snapshots",
        "PPTZC_Release",
        "release search",
        "CAMCTRL_Shutdown",
        "APC_Shutdown",
        "MEDR_Shutdown",
        "MCT_DestroyModuleThread",
        "MPR_Shutdown",
        "MEDR_Shutdown",
        "VTCD_Shutdown",
        "free buffers",
        "COD_CloseVideoDecoder",
        "COD_CloseVideoDecoder",
        "COD_CloseVideoDecoder",
        "COD_Shutdown",
        "BKP_Shutdown",
        "MPM_ReleaseMemPoolMedia",
        "MCT_UnregisterModule",
        "MCT_Destroy",
        "XMLU_Release",
        "PjlibRelease",
    };
    EXPECT_EQ(calls, release);
}

TEST(ControlCore, AFailedStepEndsTheStartAndReleasesWhatStarted) {
    struct Case {
        std::string fail;
        CoreStep step;
        Calls released;
    } cases[] = {
        {"VTCD_Init 0 448 9877",
         CoreStep::Transport,
         {"COD_CloseVideoDecoder", "COD_CloseVideoDecoder", "COD_CloseVideoDecoder", "COD_Shutdown",
          "MPM_ReleaseMemPoolMedia", "MCT_UnregisterModule", "MCT_Destroy", "XMLU_Release", "PjlibRelease"}},
        {"MCT_RegisterModule", CoreStep::Framework, {"MCT_Destroy", "XMLU_Release", "PjlibRelease"}},
        {"BKP_Init",
         CoreStep::Backup,
         {"CAMCTRL_Shutdown", "APC_Shutdown", "MEDR_Shutdown", "MCT_DestroyModuleThread", "MPR_Shutdown",
          "MEDR_Shutdown", "VTCD_Shutdown", "COD_CloseVideoDecoder", "COD_CloseVideoDecoder",
          "COD_CloseVideoDecoder", "COD_Shutdown", "MPM_ReleaseMemPoolMedia", "MCT_UnregisterModule",
          "MCT_Destroy", "XMLU_Release", "PjlibRelease"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fail);
        Calls calls;
        ControlCore core(Fakes(calls, c.fail));
        EXPECT_EQ(core.Start(), c.step);
        EXPECT_FALSE(core.Started());
        const auto failed = std::find(calls.begin(), calls.end(), c.fail);
        ASSERT_NE(failed, calls.end());
        EXPECT_EQ(Calls(failed + 1, calls.end()), c.released);
    }
}

TEST(ControlCore, WithoutCameraControlTheControlWorksOn) {
    Calls calls;
    ControlCore core(Fakes(calls, "CAMCTRL_Init"));
    EXPECT_EQ(core.Start(), CoreStep::None);
    EXPECT_FALSE(core.CameraServices());
    calls.clear();
    core.Release();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "CAMCTRL_Shutdown"), 0);
    EXPECT_EQ(calls.back(), "PjlibRelease");
    calls.clear();
    core.Release();  // again: nothing
    EXPECT_TRUE(calls.empty());
}

// The main thread sleeps between passes until it is woken: by a message to
// the control's module (its event semaphore), by Wake(), and at the release,
// which must not wait for the sleep's time-out.
TEST(ControlCore, TheSleepingMainThreadWakesForMessagesWakeAndTheRelease) {
    Calls calls;
    ControlCoreModules modules = Fakes(calls);
    std::atomic<rt::Semaphore*> event{nullptr};
    modules.setModuleEvent = [&](uint16_t module, rt::Semaphore* e) {
        EXPECT_EQ(module, 7);
        event = e;
    };
    std::atomic<int> passes{0};
    ControlCore* self = nullptr;
    ControlCoreHooks hooks;
    hooks.mainThread = [&] {
        while (!self->Stopping()) {
            ++passes;
            self->WaitForWork(5s);
        }
    };
    ControlCore core(modules, hooks);
    self = &core;
    ASSERT_EQ(core.Start(), CoreStep::None);
    ASSERT_NE(event.load(), nullptr);
    auto passesReach = [&](int n) {
        for (int i = 0; i < 400 && passes < n; ++i) std::this_thread::sleep_for(5ms);
        return passes >= n;
    };
    ASSERT_TRUE(passesReach(1));
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(passes, 1);  // asleep, not looking
    event.load()->Release();
    EXPECT_TRUE(passesReach(2));
    core.Wake();
    EXPECT_TRUE(passesReach(3));
    const auto start = std::chrono::steady_clock::now();
    core.Release();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    EXPECT_EQ(event.load(), nullptr);  // detached before the module goes
}

TEST(ControlCore, ASecondControlOnlyCountsAndTheLastOneStopsTheModules) {
    // Small pools for the test; the controls' start only counts then.
    MCT_Create();
    MPM_SetTableSizes(MPM_DEFAULT_MEDIA_CACHES, MPM_DEFAULT_MEDIA_SESSIONS);
    ASSERT_EQ(MPM_InitMemPoolMedia(2048, 4096, 4096), 0);  // the media receiver reserves 4 + 4 per cache
    {
        auto first = std::make_unique<ControlCore>();
        ControlCore second;
        ASSERT_EQ(first->Start(), CoreStep::None);
        const uint16_t transport = vtc::VTC_ModuleId();
        ASSERT_NE(transport, 0);
        ASSERT_EQ(second.Start(), CoreStep::None);
        EXPECT_EQ(vtc::VTC_ModuleId(), transport);
        EXPECT_NE(first->Module(), second.Module());
        EXPECT_EQ(APC_UserCount(), 2);
        EXPECT_EQ(VPM_UserCount(), 1);  // started once, by the first talk-back start
        // The media player holds one start of the receiver and (through its
        // decode manager and its audio output) two of the codec glue besides
        // the controls' own, and talk-back (its encoders) one more; each
        // control's backup engine holds one of the receiver, and the media
        // database layer (started once) one of the XML helpers.
        EXPECT_EQ(MEDR_UserCount(), 7);
        EXPECT_EQ(COD_UserCount(), 5);
        EXPECT_EQ(COD_OpenSlots(), 6);
        EXPECT_EQ(XMLU_UserCount(), 3);
        EXPECT_EQ(CAMCTRL_UserCount(), 2);

        first.reset();
        EXPECT_EQ(vtc::VTC_ModuleId(), transport);
        EXPECT_TRUE(MPR_Running());
        EXPECT_EQ(APC_UserCount(), 1);
        EXPECT_EQ(MEDR_UserCount(), 4);
        EXPECT_EQ(COD_OpenSlots(), 3);
        // The second control's channel and tunnel still work.
        EXPECT_TRUE(LocalCtrlMsg_Send(second.ServerEnd(), 0x3301, "x", 1));
        EXPECT_EQ(vcc_TunnelLink(0, 1, 0, second.Tunnel()), 0);
    }
    EXPECT_EQ(vtc::VTC_ModuleId(), 0);
    EXPECT_FALSE(MPR_Running());
    EXPECT_EQ(APC_UserCount(), 0);
    EXPECT_EQ(VPM_UserCount(), 0);
    EXPECT_EQ(MEDR_UserCount(), 0);
    EXPECT_EQ(COD_UserCount(), 0);
    EXPECT_EQ(XMLU_UserCount(), 0);
    EXPECT_EQ(CAMCTRL_UserCount(), 0);
    MPM_ReleaseMemPoolMedia();
    MCT_Destroy();
}

}  // namespace
