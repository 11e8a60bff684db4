// The control core of the session component: the modules every session
// control starts when it is built and releases when it goes, in a fixed
// order, and the resources it owns meanwhile (its framework module, the
// control-message channel, the media frame tunnel, the service slots).
//
// Most modules are reference counted, so the first control in a process
// really starts them and the last one really stops them; the others only
// count. A start step that fails ends the start: the steps already started
// are released again (in the release order) and Start reports the step.
// Camera control is the exception: without it the control works on,
// without camera services.
//
// The modules are called through ControlCoreModules, whose defaults are the
// real functions; tests put fakes there to watch the order. The control
// itself plugs its own steps in through ControlCoreHooks.
//
// Start and Release run on the thread that builds and destroys the control.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "platform/rt/Pool.h"
#include "platform/rt/Thread.h"
#include "session/control/LocalCtrlMsg.h"
#include "session/control/MediaFrameTunnel.h"
#include "session/control/ServiceRecord.h"

struct ServiceLinkContext;
struct CameraRecord;
struct BackupEngine;
struct PtzController;

inline constexpr int kServiceSlots = 128;
inline constexpr uint32_t kCtrlReadBufferSize = 384000;
inline constexpr uint32_t kCtrlHeaderBufferSize = 384004;

// The start steps, in their order.
enum class CoreStep {
    None = 0,
    Runtime,        // 1 pjlib reference
    Pool,           // 2 caching pool factory and pool
    Xml,            // 3 XML utilities
    Framework,      // 4 MCT_Create, own module
    MediaPools,     // 5
    Mutexes,        // 6
    Channel,        // 7 control-message channel
    Codec,          // 8 codec and three decoders
    Transport,      // 9 transport and its dispatcher
    MediaReceiver,  // 10
    TalkBack,       // 11 APC
    Tunnel,         // 12 media frame tunnel
    MainThread,     // 13
    CameraControl,  // 14 (a failure is not fatal)
    Backup,         // 15
};
const char* CoreStepName(CoreStep step);

// Every module call of the two sequences.
struct ControlCoreModules {
    std::function<int()> pjlibAddRef, pjlibRelease;
    std::function<int()> xmluInit, xmluRelease;
    std::function<int()> mctCreate, mctDestroy;
    std::function<uint16_t()> registerModule;
    std::function<void(uint16_t)> unregisterModule;
    std::function<int(int, int, int)> mpmInit;
    std::function<int()> mpmRelease;
    std::function<int()> codInit;
    std::function<int(uint32_t)> codOpenDecoder;
    std::function<void(int)> codCloseDecoder;
    std::function<void()> codShutdown;
    std::function<bool(uint16_t, uint16_t, uint16_t)> vtcdInit;
    std::function<int()> vtcdShutdown;
    std::function<int(int, int)> medrInit;
    std::function<void()> medrShutdown;
    std::function<int(rt::Pool*)> apcInit;
    std::function<int()> apcShutdown;
    std::function<int(MediaFrameTunnelContext**, const TunnelConfig&, void*)> tunnelStart;
    std::function<int(MediaFrameTunnelContext*)> tunnelStop;
    std::function<void()> mprShutdown;
    std::function<int()> camctrlInit;
    std::function<void()> camctrlShutdown;
    std::function<void(CameraRecord*)> releaseCamera;
    std::function<int(BackupEngine**, void*)> bkpInit;
    std::function<void(BackupEngine*)> bkpShutdown;
    std::function<void(PtzController*)> pptzcRelease;
    std::function<int(ServiceLinkContext*)> stopLinks;
    std::function<int(ServiceLinkContext**)> destroyLinks;
    // Attaches the main thread's wake-up to the control's module (nullptr
    // detaches it); may be empty.
    std::function<void(uint16_t, rt::Semaphore*)> setModuleEvent;

    // The real modules.
    static ControlCoreModules Real();
};

// The control's own steps of the sequences; every hook may be empty.
struct ControlCoreHooks {
    std::function<void()> releaseDispatch;      // release 1
    std::function<void()> stopPreviews;         // release 2
    std::function<void(int slot)> releaseSlot;  // release 3, per slot in use
    std::function<void()> cancelSnapshots;      // release 5
    std::function<void()> releaseSearch;        // release 7
    // A backup job's end, on the backup engine's thread.
    std::function<void(int job, uint16_t kind, int result)> backupEvent;
    std::function<void()> freeBuffers;  // release 13
    // The main thread's body; it runs until the core's Stopping() is true,
    // sleeping in WaitForWork between its passes.
    std::function<void()> mainThread;
    TunnelFrameCallback frameCallback = nullptr;
};

// One slot of the service table. `used`: the slot has a record (it keeps
// it once made); an empty address marks it free.
struct ServiceSlot {
    bool used = false;
    ServiceRecord record;
    ServiceLinkContext* links = nullptr;
    CameraRecord* camera = nullptr;
    int talkBack = -1;
    // The session (the control's fields).
    std::string appName;
    bool local = false;
    int serviceId = -1;
    int state = 0;
    int type = -1;               // -1 undetermined, 0 recorder over the transport, 1 camera
    bool cameraRefused = false;  // the camera refused the credentials
    uint16_t mediaPort = 0;
    int64_t connectTime = 0, loginTime = 0;
    bool connectPending = false;
    bool shutdownAnnounced = false;
    bool relinkNeeded = false;
    uint32_t generation = 0;  // one more per connect: a notice of an earlier session is stale
};

class ControlCore {
public:
    explicit ControlCore(ControlCoreModules modules = ControlCoreModules::Real(),
                         ControlCoreHooks hooks = {});
    // Releases whatever is still started.
    ~ControlCore();
    ControlCore(const ControlCore&) = delete;
    ControlCore& operator=(const ControlCore&) = delete;

    // Runs the start sequence. → CoreStep::None when every step started,
    // else the step that failed (everything before it is released again).
    CoreStep Start();
    // Runs the release sequence over the steps that started; again only
    // does nothing.
    void Release();

    bool Started() const { return m_started; }
    bool CameraServices() const { return m_camera; }
    bool Stopping() const { return m_stopping; }
    // The main thread's sleep between passes: until a message comes to the
    // control's module (the recorders' data notices among them), Wake() is
    // called, the release begins, or `limit` passes. At once while stopping.
    void WaitForWork(std::chrono::microseconds limit);
    // For a change the main thread acts on that no message brings.
    void Wake() { m_wake.Release(); }
    uint16_t Module() const { return m_module; }
    LocalCtrlMsgHandle* ServerEnd() { return m_server; }
    LocalCtrlMsgHandle* ClientEnd() { return m_client; }
    MediaFrameTunnelContext* Tunnel() { return m_tunnel; }
    BackupEngine* Backup() { return m_backup; }
    void OnBackupEvent(int job, uint16_t kind, int result) {
        if (m_hooks.backupEvent) m_hooks.backupEvent(job, kind, result);
    }
    rt::Pool* Pool() { return m_pool.get(); }
    std::recursive_mutex& Mutex(int i) { return m_mutexes[static_cast<std::size_t>(i)]; }
    ServiceSlot& Slot(int i) { return (*ServiceTable)[static_cast<std::size_t>(i)]; }
    uint8_t* ReadBuffer() { return m_readBuffer.get(); }
    void SetPtzController(PtzController* c) { m_ptz = c; }
    // The media player started by a connect: one more count to stop.
    void NotePlayerStarted() { m_playerStarted = true; }
    bool PlayerStarted() const { return m_playerStarted; }

private:
    bool Run(CoreStep step);
    bool Has(CoreStep step) const { return m_done[static_cast<int>(step)]; }

    ControlCoreModules m_modules;
    ControlCoreHooks m_hooks;
    bool m_done[16] = {};
    bool m_started = false;
    bool m_camera = false;
    std::atomic<bool> m_stopping{false};
    std::unique_ptr<rt::Pool> m_pool;
    uint16_t m_module = 0;
    std::array<std::recursive_mutex, 6> m_mutexes;
    LocalCtrlMsgHandle* m_server = nullptr;
    LocalCtrlMsgHandle* m_client = nullptr;
    std::unique_ptr<uint8_t[]> m_headerBuffer, m_readBuffer;
    int m_decoders[3] = {-1, -1, -1};
    MediaFrameTunnelContext* m_tunnel = nullptr;
    std::unique_ptr<rt::Thread> m_mainThread;
    // Counts the wake-ups since the main thread last woke (bounded: one
    // pending count is as good as many).
    rt::Semaphore m_wake{0, 64};
    BackupEngine* m_backup = nullptr;
    PtzController* m_ptz = nullptr;
    bool m_playerStarted = false;
    std::unique_ptr<std::array<ServiceSlot, kServiceSlots>> ServiceTable;
};
