#include "session/control/ControlCore.h"

#include "core/LOG.h"
#include "core/MCT.h"
#include "core/MPM.h"
#include "core/XMLU.h"
#include "player/engine/COD.h"
#include "session/VornControlCOM.h"
#include "session/camera/CAMCTRL.h"
#include "session/control/APC.h"
#include "session/control/ServiceLink.h"
#include "session/media/BKP.h"
#include "session/media/MEDR.h"
#include "session/media/MPR.h"
#include "session/media/PPTZC.h"
#include "session/transport/VTCD.h"

namespace {

constexpr uint32_t kDecoderCodecs[3] = {COD_VIDEO_MPEG4, COD_VIDEO_JPEG, COD_VIDEO_H264};

void CoreTrace(const char* label) {
    LogDiscard("%s", label);
}

void NoFrames(MediaFrameTunnelContext*, const BfcBlockHeader*, int, uint32_t, int32_t, const uint8_t*,
              const uint32_t*) {}

// The engine's job events go to the control that owns the core.
void BackupCallback(BackupEngine*, void* core, int job, uint16_t kind, int result) {
    if (core) static_cast<ControlCore*>(core)->OnBackupEvent(job, kind, result);
}

}  // namespace

const char* CoreStepName(CoreStep step) {
    static const char* const kNames[] = {
        "none",    "runtime",     "pool",           "XML utilities", "message framework", "media pools",
        "mutexes", "channel",     "codec",          "transport",     "media receiver",    "talk-back",
        "tunnel",  "main thread", "camera control", "backup engine",
    };
    const int i = static_cast<int>(step);
    return i >= 0 && i < static_cast<int>(std::size(kNames)) ? kNames[i] : "?";
}

ControlCoreModules ControlCoreModules::Real() {
    ControlCoreModules m;
    m.pjlibAddRef = [] { return static_cast<int>(PjlibAddRef()); };
    m.pjlibRelease = [] { return static_cast<int>(PjlibRelease()); };
    m.xmluInit = XMLU_Init;
    m.xmluRelease = XMLU_Release;
    m.mctCreate = [] { return static_cast<int>(MCT_Create()); };
    m.mctDestroy = [] { return static_cast<int>(MCT_Destroy()); };
    m.registerModule = [] { return MCT_RegisterModule(MCT_TYPE_WORKER, 0, 0); };
    m.unregisterModule = [](uint16_t id) { MCT_UnregisterModule(id); };
    m.mpmInit = MPM_InitMemPoolMedia;
    m.mpmRelease = MPM_ReleaseMemPoolMedia;
    m.codInit = [] { return COD_Init(0); };
    m.codOpenDecoder = [](uint32_t type) {
        return static_cast<int>(COD_OpenVideoDecoder(static_cast<uint16_t>(type)));
    };
    m.codCloseDecoder = COD_CloseVideoDecoder;
    m.codShutdown = COD_Shutdown;
    m.vtcdInit = vtc::VTCD_Init;
    m.vtcdShutdown = vtc::VTCD_Shutdown;
    // The receiver answers 1 when started; the core's steps count 0 as success.
    m.medrInit = [](int caches, int servers) {
        return MEDR_Init(static_cast<uint16_t>(caches), static_cast<uint32_t>(servers)) == 1 ? 0 : -1;
    };
    m.medrShutdown = MEDR_Shutdown;
    m.apcInit = APC_Init;
    m.apcShutdown = APC_Shutdown;
    m.tunnelStart = MediaFrameTunnel_Start;
    m.tunnelStop = MediaFrameTunnel_Stop;
    m.mprShutdown = MPR_Shutdown;
    m.camctrlInit = [] { return CAMCTRL_Init(CamCtrlConfig{}); };
    m.camctrlShutdown = CAMCTRL_Shutdown;
    m.releaseCamera = CAMCTRL_ReleaseCamera;
    m.bkpInit = [](BackupEngine** engine, void* control) {
        return BKP_Init(engine, BackupEngineParams{3, 192, 3, BackupCallback, control});
    };
    m.bkpShutdown = BKP_Shutdown;
    m.pptzcRelease = PPTZC_Release;
    m.stopLinks = vcc_StopServiceLinks;
    m.destroyLinks = vcc_DestroyServiceLinks;
    m.setModuleEvent = [](uint16_t module, rt::Semaphore* event) { MCT_SetModuleEvent(module, event); };
    return m;
}

ControlCore::ControlCore(ControlCoreModules modules, ControlCoreHooks hooks)
    : m_modules(std::move(modules)), m_hooks(std::move(hooks)) {}

ControlCore::~ControlCore() {
    Release();
}

bool ControlCore::Run(CoreStep step) {
    ControlCoreModules& m = m_modules;
    switch (step) {
        case CoreStep::Runtime:
            return m.pjlibAddRef() == 0;
        case CoreStep::Pool:
            m_pool = std::make_unique<rt::Pool>("", 8192, 8192);
            return true;
        case CoreStep::Xml:
            return m.xmluInit() > 0;
        case CoreStep::Framework:
            if (m.mctCreate() != 0) return false;
            m_module = m.registerModule();
            if (m_module == MCT_NO_MODULE || m_module == 0) {
                m.mctDestroy();
                m_module = 0;
                return false;
            }
            return true;
        case CoreStep::MediaPools:
            return m.mpmInit(kVornAudioBlocks, kVornVideoBlocks, kVornFrameRecords) == 0;
        case CoreStep::Mutexes:
            return true;  // members of the core
        case CoreStep::Channel:
            m_server = LocalCtrlMsg_Create();
            if (!m_server) return false;
            m_client = LocalCtrlMsg_ClientEnd(m_server);
            // Read buffers: every byte is written before it is read.
            m_headerBuffer = std::make_unique_for_overwrite<uint8_t[]>(kCtrlHeaderBufferSize);
            m_readBuffer = std::make_unique_for_overwrite<uint8_t[]>(kCtrlReadBufferSize);
            return m_client != nullptr;
        case CoreStep::Codec:
            if (m.codInit() != 0) return false;
            for (int i = 0; i < 3; ++i) m_decoders[i] = m.codOpenDecoder(kDecoderCodecs[i]);
            return true;
        case CoreStep::Transport:
            return m.vtcdInit(0, 448, 9877);
        case CoreStep::MediaReceiver:
            return m.medrInit(256, 128) == 0;
        case CoreStep::TalkBack:
            return m.apcInit(m_pool.get()) == 0;
        case CoreStep::Tunnel:
            return m.tunnelStart(
                       &m_tunnel,
                       {kServiceSlots, 384, m_hooks.frameCallback ? m_hooks.frameCallback : NoFrames},
                       this) == 0;
        case CoreStep::MainThread:
            ServiceTable = std::make_unique<std::array<ServiceSlot, kServiceSlots>>();
            if (m.setModuleEvent) m.setModuleEvent(m_module, &m_wake);
            if (m_hooks.mainThread)
                m_mainThread = std::make_unique<rt::Thread>("pcc_MainThread", m_hooks.mainThread,
                                                            rt::Thread::Start::Running, "pcc_Main");
            return true;
        case CoreStep::CameraControl:
            m_camera = m.camctrlInit() == 0;
            if (!m_camera)
                CoreTrace("[VornControlCOM] CAMCTRL_Init faield");  // the camera services are missing
            return m_camera;
        case CoreStep::Backup:
            return m.bkpInit(&m_backup, this) == 0;
        case CoreStep::None:
            return true;
    }
    return false;
}

void ControlCore::WaitForWork(std::chrono::microseconds limit) {
    if (m_stopping) return;
    // One wake-up serves every message and notice that came before it: the
    // pass that follows takes them all before the thread sleeps again.
    if (m_wake.AcquireFor(limit)) m_wake.Drain();
}

CoreStep ControlCore::Start() {
    if (m_started) return CoreStep::None;
    m_stopping = false;
    for (int i = static_cast<int>(CoreStep::Runtime); i <= static_cast<int>(CoreStep::Backup); ++i) {
        const CoreStep step = static_cast<CoreStep>(i);
        const bool ok = Run(step);
        if (ok) {
            m_done[i] = true;
            continue;
        }
        if (step == CoreStep::CameraControl) continue;  // camera services stay unavailable
        m_started = true;                               // so that Release undoes the steps that ran
        Release();
        return step;
    }
    m_started = true;
    return CoreStep::None;
}

void ControlCore::Release() {
    if (!m_started) return;
    ControlCoreModules& m = m_modules;
    m_stopping = true;
    m_wake.Release();  // the main thread may be asleep until its next duty
    auto hook = [](const std::function<void()>& f) {
        if (f) f();
    };

    CoreTrace("[VornCC] Release: pIDDispatch");
    hook(m_hooks.releaseDispatch);
    CoreTrace("[VornCC] Release: StopPreview");
    hook(m_hooks.stopPreviews);
    // The main thread goes first: it works on the service links that the
    // next step destroys.
    CoreTrace("[VornCC] Release: wait m_pjtMainThread");
    if (m_mainThread) {
        m_mainThread->Join();
        m_mainThread.reset();
    }
    if (Has(CoreStep::MainThread) && m.setModuleEvent) m.setModuleEvent(m_module, nullptr);
    m_wake.Drain();
    CoreTrace("[VornCC] Release: Service resource");
    if (ServiceTable) {
        for (int i = 0; i < kServiceSlots; ++i) {
            ServiceSlot& s = (*ServiceTable)[static_cast<std::size_t>(i)];
            if (!s.used) continue;
            if (m_hooks.releaseSlot) m_hooks.releaseSlot(i);
            if (s.links) {
                m.stopLinks(s.links);
                m.destroyLinks(&s.links);
            }
            if (s.camera) {
                std::lock_guard lk(MCT_WorkerLock());
                m.releaseCamera(s.camera);
                s.camera = nullptr;
            }
        }
    }
    CoreTrace("[VornCC] Release: cancel all snapshot requests");
    hook(m_hooks.cancelSnapshots);
    CoreTrace("[VornCC] Release: PPTZC_Release");
    if (m_ptz) {
        m.pptzcRelease(m_ptz);
        m_ptz = nullptr;
    }
    CoreTrace("[VornCC] Release: SEARCH_Destroy");
    hook(m_hooks.releaseSearch);
    CoreTrace("[VornCC] CAMCTRL_Shutdown");
    if (m_camera) m.camctrlShutdown();
    m_camera = false;
    CoreTrace("[VornCC] APC_Shutdown");
    if (Has(CoreStep::TalkBack)) m.apcShutdown();
    CoreTrace("[VornCC] MEDR_Shutdown");
    if (Has(CoreStep::MediaReceiver)) m.medrShutdown();
    CoreTrace("[VornCC] VPM_Deinit");
    if (Has(CoreStep::Tunnel) && m_tunnel) {
        m.tunnelStop(m_tunnel);
        m_tunnel = nullptr;
        // The tunnel's start counted the player and the receiver once each.
        m.mprShutdown();
        m.medrShutdown();
    }
    CoreTrace("[VornCC] VTCD_Shutdown");
    if (Has(CoreStep::Transport)) m.vtcdShutdown();
    hook(m_hooks.freeBuffers);
    CoreTrace("[VornCC] COD_Shutdown");
    if (Has(CoreStep::Codec)) {
        for (int& d : m_decoders) {
            if (d >= 0) m.codCloseDecoder(d);
            d = -1;
        }
        m.codShutdown();
    }
    if (Has(CoreStep::Backup) && m_backup) m.bkpShutdown(m_backup);
    m_backup = nullptr;
    LocalCtrlMsg_Release(m_client);
    LocalCtrlMsg_Release(m_server);
    m_client = m_server = nullptr;
    m_headerBuffer.reset();
    m_readBuffer.reset();
    // The player is counted: stopped here again only when a connect of this
    // control started it once more.
    CoreTrace("[VornContrlCOM] MPR_Shutdown");
    if (m_playerStarted) m.mprShutdown();
    m_playerStarted = false;
    CoreTrace("[VornContrlCOM] MPM_ReleaseMemPoolMedia");
    if (Has(CoreStep::MediaPools)) m.mpmRelease();
    CoreTrace("[VornCC] MCT_Destroy");
    if (Has(CoreStep::Framework)) {
        m.unregisterModule(m_module);
        m_module = 0;
        m.mctDestroy();
    }
    ServiceTable.reset();
    CoreTrace("[VornCC] XMLU_Release");
    if (Has(CoreStep::Xml)) m.xmluRelease();
    m_pool.reset();
    if (Has(CoreStep::Runtime)) m.pjlibRelease();
    for (bool& d : m_done) d = false;
    m_started = false;
}
