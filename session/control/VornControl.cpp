// The session control: its service table and sessions, the main thread
// that serves them, and the host's tick that fires the events.
//
// Threads: the host's thread runs every member and Tick(); the main thread
// ("pcc_MainThread") reads what the recorders send, takes the control's
// module messages and runs the once-a-second connect steps; workers reach
// the host only through the control-message channel. The service-table lock
// (re-entrant) guards the slots; the send lock the send path.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "core/MCT.h"
#include "core/XMLU.h"
#include "platform/rt/Clock.h"
#include "session/VornControlCOM.h"
#include "session/camera/CAMCTRL.h"
#include "session/control/BackupJobs.h"
#include "session/control/CameraTranslator.h"
#include "session/control/ClockWait.h"
#include "session/control/CommandIds.h"
#include "session/control/ControlCore.h"
#include "session/control/ControlSeams.h"
#include "session/control/DeviceSearch.h"
#include "session/control/Incoming.h"
#include "session/control/LocalCtrlMsg.h"
#include "session/control/LocalService.h"
#include "session/control/Pictures.h"
#include "session/control/PosAndTime.h"
#include "session/control/ServiceInfo.h"
#include "session/control/ServiceLink.h"
#include "session/control/ServiceRecord.h"
#include "session/control/ViewControl.h"
#include "session/control/ViewMembers.h"
#include "session/control/XmlRead.h"
#include "session/media/BKP.h"
#include "session/media/MPR.h"
#include "session/media/PPTZC.h"

using namespace std::chrono_literals;

namespace {

// Records of the control-message channel.
constexpr uint16_t kRecResponse = 2;
// A record's layout is known only to its poster and to pcc_HandleLocalMessage, which reads it by
// word position, so both sides must change together.
constexpr uint16_t kRecServiceStatus = 13057;
constexpr uint16_t kRecChannelStatus = 13066;
constexpr uint16_t kRecEvent = 13067;
constexpr uint16_t kRecEventEnd = 13068;
constexpr uint16_t kRecMapPic = 13076;
constexpr uint16_t kRecConfigUpdate = 13086;
constexpr uint16_t kRecSearchResult = 13087;
constexpr uint16_t kRecAudioPost = 13096;
constexpr uint16_t kRecBackupDatabase = 13106;
constexpr uint16_t kRecBackupAvi = 13107;
constexpr uint16_t kRecCameraBackup = 13108;
// ViewMembers posts this kind under its own constant, kRecSimulationStatus; the two values must
// stay equal, or simulation records would fall into the default case and be dropped.
constexpr uint16_t kRecSimulation = 13119;
constexpr uint16_t kRecSnapshotFile = 13120;
constexpr uint16_t kRecCameraGroup = 13130;  // a camera opened a playback group: {service, group}

// Module messages.
constexpr uint16_t VornCC_Msg_ServiceConnected = 13058;
constexpr uint16_t VornCC_Msg_ServiceDisconnect = 13059;
constexpr uint16_t kMsgTalkbackSlotEnded = 8708;

// Header kinds and tags of service data.
constexpr uint32_t kKindRequest = 1, kKindReply = 2, kKindNotify = 3;
// A request carries a tag and its reply brings it back, so OnReply can tell from the tag who has
// to get the text.
constexpr uint32_t kTagResponse = 1;
constexpr uint32_t kTagTypeList = 320;
constexpr uint32_t kTagMapPicture = 321;
constexpr uint32_t kTagLogin = 322;
constexpr uint32_t kTagPlayback = 512;
constexpr uint32_t kTagPtz = 1024;
constexpr uint32_t kTagMapUpload = 0;
// A blocking request's tag carries its own sequence number, so only its own
// reply can answer it.
constexpr uint32_t kTagBlockingBase = 0x00020000;

// Mutex indexes of the core.
constexpr int kSendLock = 0, kServiceLock = 4;

constexpr std::size_t kMaxRequest = 384000;
constexpr std::size_t kMaxEventText = 384000;
// Size of the main thread's one read buffer. A message that does not fit is read into a temporary
// buffer of at most 4 MiB and dropped.
constexpr std::size_t kReceiveCapacity = 512000;
constexpr std::size_t kLargestDropped = 4u << 20;
constexpr auto kBlockingWait = 80s;
constexpr int kMapPicWaitSec = 10;
constexpr int kSendTries = 21;
constexpr int kHooks = 128;

int64_t NowSec() {
    return rt::GetClock().Now().sec;
}
// Monotonic, unlike NowSec, so the detection items' expiry times do not shift when the time of day
// is set. The two counts have different origins and must not be compared.
int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(rt::GetClock().Monotonic()).count();
}

// The component's trace: discarded.
template <class... Args>
void ControlTrace(const char*, const Args&...) {}

class CVornControlCOMCtrl;

// The controls by their core, for the media player's frames.
std::mutex g_controlsLock;
// The key is the core pointer that a frame brings as its context's owner. Entries are added before
// the core starts and removed after it is released.
std::map<const void*, CVornControlCOMCtrl*> g_controls;

void MediaFrameCallBack(MediaFrameTunnelContext* context, const BfcBlockHeader* header, int serverSlot,
                        uint32_t channel, int32_t viewKey, const uint8_t* data, const uint32_t* length);

// Joins the host's interface to the core, the views and the camera translator. Calls go down on
// the host's thread; answers are read on the main thread, put into the message channel by
// PostRecord and fired as events when Tick drains it. Service ids are slot indexes. A recorder's
// slot goes through the states 3 (to connect), 8 (link opening), 16 (login sent) and 9 (ready); 1
// means the link was lost, 0 closed, and a negative value a refused login.
class CVornControlCOMCtrl final : public DVornControlCOM, private IncomingPort, private CameraTranslatorHost {
public:
    // The order of construction is a rule: the views, the members, the frame lookup and the
    // translator must all exist before m_core->Start(), because the main thread and the frames use
    // them from then on. The hooks only capture this and run later.
    explicit CVornControlCOMCtrl(const VornControlSettings& settings)
        : m_brand(Cut(settings.brand, 63)), m_backupLogin{settings.backupUser, settings.backupPassword} {
        ControlTrace("[VornCtrlCOM]  Enter Constructor...");
        ControlCoreHooks hooks;
        hooks.mainThread = [this] { MainThread(); };
        // The response hooks are borrowed pointers; once the list is empty no response can reach
        // one.
        hooks.releaseDispatch = [this] {
            std::lock_guard lk(m_hookLock);
            m_hooks.clear();
        };
        hooks.frameCallback = MediaFrameCallBack;
        hooks.cancelSnapshots = [this] { m_snapshots.Cancel(0); };
        hooks.releaseSearch = [this] { m_search.Release(); };
        // The hook is handed over before m_viewMembers is made, hence the test.
        hooks.stopPreviews = [this] {
            if (m_viewMembers) m_viewMembers->StopAllPreviews();
        };
        hooks.backupEvent = [this](int job, uint16_t kind, int result) {
            m_backups.OnBackupJobEvent(job, kind, result);
        };
        hooks.releaseSlot = [this](int slot) { ReleasePlaybackTunnel(slot); };
        hooks.freeBuffers = [this] {
            m_drainBuffer = {};
            m_moduleBuffer = {};
        };
        m_core = std::make_unique<ControlCore>(ControlCoreModules::Real(), hooks);
        // The views exist before the main thread and the tunnel start.
        m_viewHost = MakeCoreViewHost(
            *m_core,
            [this](int id, const std::string& text, uint32_t tag) {
                return pcc_SendServiceXml(id, text.c_str(), static_cast<uint32_t>(text.size()), tag);
            },
            settings.talkback,
            [this](int id, int channel, DetectionRecord* record, std::array<int, kPollSlots>* poll) {
                // Channels count from 1, so 0 is refused along with values past the end. The
                // detection record and the poll states are copied out, and the caller keeps no
                // reference into the service's record.
                if (channel < 1 || channel > kInfoChannels) return false;
                const ServiceInfo& info = Info(id);
                *record = info.channels[static_cast<std::size_t>(channel)].detection;
                for (int i = 0; i < kPollSlots; ++i)
                    (*poll)[static_cast<std::size_t>(i)] = info.poll[static_cast<std::size_t>(i)].state;
                return true;
            });
        m_views = std::make_unique<ViewControl>(*m_viewHost);
        ViewMemberLinks links;
        links.registry = &m_views->Registry();
        links.link = [this](int id, uint32_t ch, int32_t group) {
            return m_viewHost->pcc_LinkMediaTunnel(id, ch, group);
        };
        links.unlink = [this](int id, uint32_t ch, int32_t group) {
            return m_viewHost->pcc_UnlinkMediaTunnel(id, ch, group);
        };
        links.localTunnel = [this](int id, int ch) { return m_views->pcc_RequestLocalTunnel(id, 0, ch); };
        links.releaseLocalTunnel = [this](int id, int ch) {
            return m_views->pcc_ReleaseLocalTunnel(id, 0, ch);
        };
        // Without a tunnel the answer is -1, and GetSnapshot then withdraws the path it had
        // stored.
        links.pcc_RequestSnapshotFrame = [this](int id, int ch, int group) {
            return m_core->Tunnel()
                       ? vcc_TunnelSnapshot(id, static_cast<uint32_t>(ch), group, m_core->Tunnel())
                       : -1;
        };
        links.editInfo = [this](int id, const std::function<void(ServiceInfo&)>& f) {
            // f runs with the service-table lock held, so it must not wait for anything the main
            // thread delivers. ViewMembers calls this without its own lock, which comes after this
            // one.
            std::lock_guard lk(m_core->Mutex(kServiceLock));
            if (!Slot(id)) return false;
            f(Info(id));
            m_core->Wake();  // the main thread times the items' expiries afresh
            return true;
        };
        m_viewMembers = std::make_unique<ViewMembers>(m_members, std::move(links));
        m_views->SetSimulationEvents([this](int id, int kind, int simulation, const DetectionRecord& r) {
            m_viewMembers->ShowSimulationEvent(id, kind, simulation, r);
        });
        m_views->SetFaceCountText(
            [this](int current, int average) { return m_viewMembers->FaceCountText(current, average); });
        ViewControl_Bind(m_core.get(), m_views.get());
        {
            std::lock_guard lk(g_controlsLock);
            g_controls[m_core.get()] = this;
        }
        // The views are the default seams; SetSeams can put others in their place.
        m_seams = m_views.get();
        m_translator = std::make_unique<CZelmCmdTranslater>(static_cast<CameraTranslatorHost*>(this));
        m_viewHost->camera.openPlayback = [this](int id) { return m_translator->OpenPlayback(id); };
        m_viewHost->camera.controlPlayback = [this](int id, int group, int code, int time) {
            return m_translator->ControlPlayback(group, code, time, id);
        };
        m_viewHost->camera.segmentData = [this](int id, int channel, long begin, long end, long count) {
            return m_translator->RequestSegmentData(channel, begin, end, static_cast<int>(count), id);
        };
        // A failed start is only noted: the control goes on existing, and Slot and ConnectService
        // refuse work because Started() is false.
        m_startFailure = m_core->Start();
        // The PTZ controller (the hosts create the control's window right
        // away); the control works on without one.
        PtzController* ptz = nullptr;
        // If this fails m_ptz stays null, and JoystickCtrl answers -2.
        if (m_core->Started() && PPTZC_Create(&ptz, m_core->Module()) == 0) {
            PPTZC_SetNotifyIds(ptz);
            PPTZC_CheckJoystick(ptz);
            m_core->SetPtzController(ptz);
            m_ptz = ptz;
        }
        ControlTrace("[VornCtrlCOM]  Leave Constructor...");
    }
    // The core is released while m_core still points at it: the main thread
    // reads it until it is joined. The views go after the tunnel stopped.
    ~CVornControlCOMCtrl() override {
        ControlTrace("[VornCtrlCOM]  Enter Destructor...");
        // No camera reply reaches this control any more; the translator
        // itself stays until the core's thread, which may still close a
        // timed-out service through it, has been joined.
        m_translator->Detach();
        m_core->Release();  // the tunnel and its frames have stopped after it
        m_translator.reset();
        ViewControl_Bind(m_core.get(), nullptr);
        {
            std::lock_guard lk(g_controlsLock);
            // Release has stopped the frames by now, so no callback can still be using the pointer
            // found under this key.
            g_controls.erase(m_core.get());
        }
        ControlTrace("[VornCtrlCOM]  Leave Destructor!");
    }

    // ------------------------------------------------------------ host side
    void Advise(DVornControlCOMEvents* sink) override { m_sink = sink; }

    // Has to be called regularly by the host: the queued records are fired here, lost streams are
    // linked again, and snapshot answers are handed out. Without a message channel nothing is
    // done.
    void Tick() override {
        if (!pcc_ProcessLocalMessages()) return;
        if (m_core->Started()) m_views->pcc_RelinkStreams(NowSec());
        pcc_ProcessSnapshotAnswers();
    }

    // The whole channel, in order; false when there is no channel.
    bool pcc_ProcessLocalMessages() {
        LocalCtrlMsgHandle* in = m_core->ClientEnd();
        if (!in) return false;
        std::vector<uint8_t>& buf = m_drainBuffer;
        for (;;) {
            // n goes in as the buffer's size and comes back as the record's length, so it is set
            // again on every turn.
            uint32_t n = static_cast<uint32_t>(buf.size());
            const uint16_t type = LocalCtrlMsg_Receive(in, buf.data(), &n);
            if (type == 0) break;
            if (n > buf.size()) continue;  // longer than the ring: never written
            pcc_HandleLocalMessage(type, buf.data(), n);
        }
        return true;
    }

    void pcc_ProcessSnapshotAnswers() {
        for (const auto& [id, status] : m_snapshots.Collect(NowSec()))
            if (m_sink) m_sink->OnRequestSnapshot(id, status);
    }

    // ------------------------------------------------------------ services
    long ConnectService(const std::string& sURL, long lPort, const std::string& sUserName,
                        const std::string& sPassword, const std::string& sAppName) override {
        // Returns before anything is connected: a result from 0 up is the service's id, and the
        // outcome comes later as a service status. -1 is an empty address, -20 a repeated one, -2
        // a full table, -21 a control that did not start or a device check that failed, -22 a
        // media player that cannot start.
        if (sURL.empty()) return -1;
        if (!m_core->Started()) return -21;
        std::lock_guard lk(m_core->Mutex(kServiceLock));
        const int free = pcc_AllocateServiceSlot(sURL, lPort, sUserName, sPassword, sAppName);
        if (free < 0) return free;
        ServiceSlot& s = m_core->Slot(free);
        // The media player is started with the first remote service and then kept; a local service
        // does not start it.
        if (!s.local && !m_core->PlayerStarted()) {
            if (!MPR_Init(64, 256, m_core->Module())) {
                // An empty address is what marks a slot as free for pcc_AllocateServiceSlot.
                s.record.address.clear();
                ControlTrace("MPR_Init failed");
                ControlTrace("[VornCC] create MPR failed");
                return -22;
            }
            m_core->NotePlayerStarted();
        }
        s.mediaPort = s.record.port;
        // Starts the count for pcc_ConnectTimeoutStep; the pending flag falls when the login is
        // sent, the camera is ready or refused, or the service is closed.
        s.connectTime = NowSec();
        s.connectPending = true;
        // A remote device is asked first whether it is a camera; one that
        // does not answer as a camera is then tried as a recorder.
        if (!s.local && m_core->CameraServices() && CAMCTRL_HasEngine()) {
            const long t = m_timeout;
            // The camera question gets half the time-out, leaving the rest for the recorder
            // attempt: 20 s gives 10, 7 s gives 3, and no time-out (0) gives 10.
            if (m_translator->DetermineServiceType(free, t == 0 ? 10 : static_cast<int>(t / 2)) != 0) {
                // The slot is free again: a second connect to the device must
                // not find it taken until a time-out closes it.
                s.record.address.clear();
                ControlTrace("[VornCC] DetermineServiceType failed");
                return -21;
            }
            return free;
        }
        // State 3 with type 0 is what pcc_ConnectStep looks for; the main thread opens the link at
        // its next second.
        s.state = 3;
        s.type = 0;
        return free;
    }

    // Under the service-table lock: the first free slot, filled for a new
    // session; -20 when the address and port are connected already, -2 when
    // every slot is taken.
    int pcc_AllocateServiceSlot(const std::string& sURL, long lPort, const std::string& sUserName,
                                const std::string& sPassword, const std::string& sAppName) {
        const std::string address = Cut(sURL, 255);
        const uint16_t port = static_cast<uint16_t>(lPort);
        // Every slot is looked at, not only those before the first free one.
        int free = -1;
        for (int i = 0; i < kServiceSlots; ++i) {
            ServiceSlot& s = m_core->Slot(i);
            if (s.used && !s.record.address.empty()) {
                // The address is compared as text, so two names of the same device count as two
                // services.
                if (s.record.address == address && s.record.port == port) {
                    ControlTrace("[VornCC] service already connected %d", i);
                    return -20;
                }
            } else if (free < 0) {
                free = i;
            }
        }
        if (free < 0) {
            ControlTrace("[VornCC] not resource");
            return -2;
        }
        ServiceSlot& s = m_core->Slot(free);
        // The old links object is carried over so that pcc_ConnectStep can destroy it before
        // making a new one. The raised generation makes late notices of the previous session fail
        // the check in pcc_ProcessModuleMessage.
        ServiceLinkContext* keep = s.links;  // a record keeps nothing of its last session
        const uint32_t generation = s.generation + 1;
        s = ServiceSlot{};
        s.links = keep;
        s.generation = generation;
        s.used = true;
        s.record = {address, port, Cut(sUserName, 127), Cut(sPassword, 127)};
        // A fresh record, so no detection item or poll state of the previous session shows up in
        // this one.
        m_info[static_cast<std::size_t>(free)] = std::make_unique<ServiceInfo>();
        s.appName = Cut(sAppName, 127);
        s.serviceId = free;
        s.local = address == "localhost" || address == "127.0.0.1";
        return free;
    }

    long DisconnectService(long lServiceID) override { return pcc_CloseService(lServiceID, true); }

    // Answers are texts: a negative number for a failure, 1 for a request that was sent, or the
    // recorder's reply when blocking. -23 means not logged in, -4 a wrong service type, -5 not
    // sent or too long, -3 no reply within 80 s.
    std::string SendRequest(long lServiceID, bool bBlocking, const std::string& szContent) override {
        ServiceSlot* s = Slot(lServiceID);
        if (!s) return "-1";
        int type;
        {
            std::lock_guard lk(m_core->Mutex(kServiceLock));
            if (s->state != 9) return "-23";
            type = s->type;
        }
        if (szContent.size() + 1 > kMaxRequest) return "-5";
        if (type == 1) {
            // The camera's answer reaches the host as OnResponse.
            const int rc = m_translator->TranslateRequest(szContent.size(), static_cast<int>(lServiceID),
                                                          szContent.c_str());
            // The translator's 0 becomes 1 and its -3 becomes -4; every other result counts as not
            // sent. bBlocking has no effect for a camera.
            return rc == 0 ? "1" : rc == -3 ? "-4" : "-5";
        }
        if (type != 0) return "-4";
        uint32_t tag = kTagResponse;
        if (bBlocking) {
            std::lock_guard lk(m_waitLock);
            // Sequence number 1 gives tag 0x00020001. The low 16 bits count on and wrap, and the
            // upper half lets OnReply recognise the tag. The waiter is entered before the send, so
            // a reply cannot come before there is a place for it.
            tag = kTagBlockingBase | (++m_blockingSeq & 0xFFFF);
            m_waiters[tag] = Waiter{static_cast<int>(lServiceID), false, {}};
        }
        // The text goes with its terminating zero, as the recorders expect.
        const int sent = pcc_SendServiceXml(static_cast<int>(lServiceID), szContent.c_str(),
                                            static_cast<uint32_t>(szContent.size() + 1), tag);
        if (sent != 1) {
            // For a request that does not block the tag is 1, which has no waiter, so the erase
            // does nothing.
            DropWaiter(tag);
            return "-5";
        }
        if (!bBlocking) return "1";
        // The wait lock and the service-table lock are never held together
        // here: the main thread takes them the other way round.
        std::string reply;
        // Stays -3 if the deadline passes; a reply sets it to null, and a service that leaves
        // state 9 ends the wait early with -23.
        const char* result = "-3";
        const auto deadline = rt::GetClock().Monotonic() + std::chrono::microseconds(kBlockingWait);
        while (rt::GetClock().Monotonic() < deadline) {
            {
                std::unique_lock lk(m_waitLock);
                // Real time here: the state is looked at every 100 ms; the
                // 80 s bound is on the injected clock.
                if (m_waitCv.wait_for(lk, 100ms, [&] { return m_waiters[tag].arrived; })) {
                    reply = std::move(m_waiters[tag].reply);
                    result = nullptr;
                    break;
                }
            }
            std::lock_guard sl(m_core->Mutex(kServiceLock));
            if (s->state != 9) {
                result = "-23";
                break;
            }
        }
        DropWaiter(tag);
        return result ? std::string(result) : reply;
    }

    long SetProductBrand(const std::string& brand) override {
        std::lock_guard lk(m_core->Mutex(kServiceLock));
        m_brand = Cut(brand, 63);
        return 1;
    }
    void ConnectionTimeOut(long seconds) override {
        // Values from 1 to 5 and negative ones are ignored and the old setting stays; 0 switches
        // the connect time-out off.
        if (seconds == 0 || seconds > 5) m_timeout = seconds;
    }
    void ConnectionKey(const std::string& key) override {
        std::lock_guard lk(m_core->Mutex(kServiceLock));
        // Used when the next login is sent; a service already logged in is not affected.
        m_key = Cut(key, 63);
    }
    void Vendor(const std::string& vendor) override {
        std::lock_guard lk(m_core->Mutex(kServiceLock));
        m_vendor = Cut(vendor, 63);
    }
    long MaxServiceConnection() override { return kServiceSlots; }
    long ServiceStatus(long id) override {
        ServiceSlot* s = Slot(id);
        std::lock_guard lk(m_core->Mutex(kServiceLock));
        return s ? s->state : -1;
    }
    long ServicePort(long id) override {
        ServiceSlot* s = Slot(id);
        std::lock_guard lk(m_core->Mutex(kServiceLock));
        // A closed service keeps its slot, so it answers 0 here, while -1 stands for an id without
        // a slot in use.
        return s ? (s->record.address.empty() ? 0 : s->record.port) : -1;
    }
    std::string ServiceIP(long id) override {
        ServiceSlot* s = Slot(id);
        std::lock_guard lk(m_core->Mutex(kServiceLock));
        return s ? s->record.address : "-1";
    }

    long HookOnResponse(ResponseHook* hook) override {
        std::lock_guard lk(m_hookLock);
        // A null hook or a full list of 128 gives 0. The same hook may be entered twice; it is
        // then asked twice, and each unhook removes one entry.
        if (!hook || m_hooks.size() >= kHooks) return 0;
        m_hooks.insert(m_hooks.begin(), hook);  // the newest is asked first
        return 1;
    }
    long UnHookOnResponse(ResponseHook* hook) override {
        std::lock_guard lk(m_hookLock);
        auto it = std::find(m_hooks.begin(), m_hooks.end(), hook);
        if (!hook || it == m_hooks.end()) return 0;
        m_hooks.erase(it);
        return 1;
    }

    // ------------------------------------------------------------ pictures
    long RequestSnapshot(long lServiceID, DrawCOM* sink, long lCh, long lTime, long lID) override {
        if (!sink || lCh <= 0 || lTime <= 0 || lID == 0) return -1;
        {
            std::lock_guard lk(m_core->Mutex(kServiceLock));
            ServiceSlot* s = Slot(lServiceID);
            if (!s || s->record.address.empty()) return -1;
            if (s->type != 0) return -1;  // camera services are served by the camera translator
        }
        // The picture comes through the service's playback tunnel, so one has to be open already;
        // otherwise the answer is -40.
        const int tunnel = m_seams->PlaybackTunnel(static_cast<int>(lServiceID));
        if (tunnel <= 0) return -40;
        // The request is booked before the command goes out, so that a quick picture finds it, and
        // freed again if the send fails. 1 means asked; the result comes from Tick as
        // OnRequestSnapshot.
        const int entry = m_snapshots.Add(static_cast<int>(lServiceID), sink, static_cast<int>(lCh),
                                          static_cast<int>(lTime), lID, NowSec());
        if (entry < 0) return entry;
        if (RequestTunnelFrame(static_cast<int>(lServiceID), tunnel, lCh, lTime) != 1) {
            m_snapshots.Free(entry);
            return -5;
        }
        return 1;
    }
    // Asks the service's playback tunnel for the picture of a channel at a time.
    int RequestTunnelFrame(int service, int tunnel, long lCh, long lTime) {
        const std::string cmd = "<CMD ID=\"28676\"><Param><TunnelID>" + std::to_string(tunnel) +
                                "</TunnelID><CH>" + std::to_string(lCh) + "</CH><Time>" +
                                std::to_string(lTime) + "</Time></Param></CMD>";
        return Send(service, cmd, kTagPlayback);
    }
    long CancelSnapshotRequest(long lID) override { return m_snapshots.Cancel(lID); }
    // A decoded picture of a service's playback group, for the snapshot requests.
    int MatchSnapshotFrame(int service, int channel, int64_t frameTime, const unsigned char* rgb, int width,
                           int height) {
        return m_snapshots.pcc_MatchSnapshotFrame(service, channel, frameTime, rgb, width, height);
    }

    long GetMapPic(long lServiceID, bool bBlocking, long lGroupID, const std::string& sFilePath) override {
        {
            std::lock_guard lk(m_core->Mutex(kServiceLock));
            ServiceSlot* s = Slot(lServiceID);
            if (!s || s->record.address.empty()) return -1;
            if (s->state != 9) return -23;
        }
        // Begun before the send for the same reason as a snapshot: the picture may come at once. A
        // blocking call then holds the host's thread for up to 10 s and gives -3 when the time is
        // over.
        const int record =
            m_mapPics.Begin(bBlocking, static_cast<int>(lServiceID), static_cast<int>(lGroupID), sFilePath);
        if (record < 0) return record;
        const std::string cmd = "<CMD ID=\"" + std::to_string(MAP_GETPICTURE) + "\"><Param><Node>" +
                                std::to_string(lGroupID) + "</Node></Param></CMD>";
        if (Send(static_cast<int>(lServiceID), cmd, kTagMapPicture) != 1) {
            m_mapPics.Drop(record);
            return -5;
        }
        if (!bBlocking) return 1;
        return m_mapPics.WaitBlocking(kMapPicWaitSec) ? 1 : -3;
    }

    // Every part must be handed over: a partial upload is a failure.
    long SetMapPic(long lServiceID, long lGroupID, const std::string& strFilePath) override {
        std::ifstream f(strFilePath, std::ios::binary);
        if (!f) return -1;
        const std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        if (bytes.empty()) return -1;
        // Parts go out in order and the first failure ends the upload with -1; parts sent before
        // it are not called back. Success is 0 here, not 1.
        for (const std::string& part : MapPictureParts(static_cast<int>(lGroupID), bytes))
            if (Send(static_cast<int>(lServiceID), part, kTagMapUpload) != 1) return -1;
        return 0;
    }

    // The display, playback and talk-back side (nullptr: none).
    void SetSeams(ControlSeams* seams) {
        std::lock_guard lk(m_core->Mutex(kServiceLock));
        // null brings back the views, which are the normal seams; the empty m_noSeams serves only
        // while there are no views.
        m_seams = seams ? seams : m_views ? static_cast<ControlSeams*>(m_views.get()) : &m_noSeams;
    }

    // ------------------------------------------------------------ not built yet
    long RegisterDrawCOM(DrawCOM* o, long type, long ch, long id) override {
        // The last argument tells the two registrations apart: 0 here, 1 in
        // RegisterDrawCOMChildView.
        return m_views->RegisterDrawCOM(o, type, ch, id, 0);
    }
    long UnregisterDrawCOM(DrawCOM* o) override { return m_views->UnregisterDrawCOM(o); }
    long PlayAudio(DrawCOM* o, bool play) override { return m_views->PlayAudio(o, play); }
    long LinkChannel(DrawCOM* o) override { return m_views->LinkChannel(o); }
    long LinkType(DrawCOM* o) override { return m_views->LinkType(o); }
    long Playback(long a, long d, long t) override { return m_views->Playback(a, d, t); }
    long PlaybackTimeSec() override { return m_views->PlaybackTimeSec(); }
    long PlaybackTimeMSec() override { return m_views->PlaybackTimeMSec(); }
    long PlaybackAction() override { return m_views->PlaybackAction(); }
    long PlaybackDirection() override { return m_views->PlaybackDirection(); }
    long PlaybackSpeed() override { return m_views->PlaybackSpeed(); }
    long Playback_Single(DrawCOM* o, long a, long d, long t) override {
        return m_views->Playback_Single(o, a, d, t);
    }
    long Playback_RequestData(long id, long ch, long b, long e, long n) override {
        return m_views->Playback_RequestData(id, ch, b, e, n);
    }
    long Playback_RetrieveData(long id, long ch, long b, long e, long n, long* first, unsigned char* out,
                               std::size_t size) override {
        return m_views->Playback_RetrieveData(id, ch, b, e, n, first, out, size);
    }
    long SetEventDisplayMode(DrawCOM* o, long m, long p) override {
        return m_views->SetEventDisplayMode(o, m, p);
    }
    long Playback_Single_TimeSec(DrawCOM* o) override { return m_views->Playback_Single_TimeSec(o); }
    long Playback_Single_Action(DrawCOM* o) override { return m_views->Playback_Single_Action(o); }
    long Playback_Single_Direction(DrawCOM* o) override { return m_views->Playback_Single_Direction(o); }
    long Playback_Single_Speed(DrawCOM* o) override { return m_views->Playback_Single_Speed(o); }
    long ShowStatusBar(DrawCOM* o, long on, long type) override {
        return m_views->ShowStatusBar(o, on, type);
    }
    long Event_RequestData(long id, long ch, long b, long e, long n) override {
        return m_views->Event_RequestData(id, ch, b, e, n);
    }
    long Event_RetrieveData(long id, long ch, long b, long e, long n, unsigned char* out,
                            std::size_t size) override {
        return m_views->Event_RetrieveData(id, ch, b, e, n, out, size);
    }
    long SetMotionROIInfo(DrawCOM* o) override { return m_views->SetMotionROIInfo(o); }
    long ControlManualRecord(DrawCOM* o, long on) override { return m_views->ControlManualRecord(o, on); }
    long ManualRecord(DrawCOM* o) override { return m_views->ManualRecord(o); }
    std::string GetVideoResolution(DrawCOM* o) override { return m_views->GetVideoResolution(o); }
    long CheckMotionSupport(long w, long h) override { return m_views->CheckMotionSupport(w, h); }
    long StartBackupDatabase(long id, const std::string& text) override {
        return m_backups.StartBackupDatabase(id, text);
    }
    long StopBackupDatabase(long id) override { return m_backups.StopBackupDatabase(id); }
    long AudioPost(DrawCOM* o, bool on) override { return m_views->AudioPost(o, on); }
    long GetBackupDatabasePercent() override { return m_backups.GetBackupDatabasePercent(); }
    long StartBackupToAVI(long id, const std::string& text) override {
        return m_backups.StartBackupToAVI(id, text);
    }
    long StopBackupToAVI(long id, bool cancel) override { return m_backups.StopBackupToAVI(id, cancel); }
    long GetBackupToAVIPercent(long id) override { return m_backups.GetBackupToAVIPercent(id); }
    long RegisterDrawCOMChildView(DrawCOM* o, long type, long ch, long id) override {
        return m_views->RegisterDrawCOM(o, type, ch, id, 1);
    }
    long UnregisterDrawCOMChildView(DrawCOM* o) override { return m_views->UnregisterDrawCOM(o); }
    long AudioPlayStatus(DrawCOM* o) override { return m_views->AudioPlayStatus(o); }
    long AudioPostStatus(DrawCOM* o) override { return m_views->AudioPostStatus(o); }
    long ChannelStatus(long id, long ch) override { return m_views->ChannelStatus(id, ch); }
    long PreConnect(long ch, long id, long t) override { return m_views->PreConnect(ch, id, t); }
    // Gives -2 without a controller, -1 for a view that is not registered, and -5 for a service
    // without a slot or a joystick that does not start. There is one target for the whole control,
    // so enabling the joystick for another view moves it there.
    long JoystickCtrl(DrawCOM* o, bool enable) override {
        if (!m_ptz) return -2;
        int service = -1, channel = 0;
        if (!m_views->Registry().LocateDrawCOM(o, &service, &channel, nullptr, nullptr)) return -1;
        if (!Slot(service)) return -5;
        if (!enable) {
            PPTZC_StopJoystick(m_ptz);
            m_ptzService = -1;
            return 1;
        }
        // A running joystick is stopped before the target changes. The service is set before the
        // start, since pcc_ProcessModuleMessage sends the controller's commands to m_ptzService
        // from the main thread and drops them while it is negative.
        if (m_ptzService >= 0) PPTZC_StopJoystick(m_ptz);
        m_ptzService = service;
        PPTZC_SetTarget(m_ptz, channel);
        if (PPTZC_StartJoystick(m_ptz) != 0) {
            m_ptzService = -1;  // a joystick that does not start leaves PTZ unassigned
            return -5;
        }
        return 1;
    }
    long EventDisplayStatus(DrawCOM* o) override { return m_views->EventDisplayStatus(o); }
    std::string Convert2LocalTime(long utc) override { return LocalTimeFields(utc); }
    long SearchDevice(long type, long seconds) override { return m_search.SearchDevice(type, seconds); }
    long CancelPreConnect(long ch, long id) override { return m_views->CancelPreConnect(ch, id); }
    long StartITLSimulation(const std::string& text, DrawCOM* o) override {
        return m_viewMembers->StartITLSimulation(text, o);
    }
    long StopITLSimulation(long id) override { return m_viewMembers->StopITLSimulation(id); }
    long GetSnapshot(const std::string& path, DrawCOM* o) override {
        return m_viewMembers->GetSnapshot(path, o);
    }
    long SetFaceCountPrefix(const std::string& current, const std::string& average) override {
        return m_viewMembers->SetFaceCountPrefix(current, average);
    }
    long StartPreview(long id, const std::string& text, DrawCOM* o) override {
        return m_viewMembers->StartPreview(id, text, o);
    }
    long StopPreview(DrawCOM* o) override { return m_viewMembers->StopPreview(o); }
    // A snapshot picture of a view (the frame thread), for a logged-in service.
    void SnapshotFrame(int service, int channel, int group, const uint8_t* rgb, int width, int height) {
        {
            std::lock_guard lk(m_core->Mutex(kServiceLock));
            ServiceSlot* s = Slot(service);
            if (!s || s->state != 9) return;
        }
        // Called after the service-table lock is released, because the picture is written to disk
        // here and the main thread should not wait for that.
        m_viewMembers->OnSnapshotFrame(service, channel, group, rgb, width, height);
    }
    std::string FilterPOSData(const std::string& data, const std::string& rules) override {
        return FilterPosText(data, rules);
    }
    long Playback_Single_TimeMSec(DrawCOM* o) override { return m_views->Playback_Single_TimeMSec(o); }

private:
    // Entered by SendRequest, filled by OnReply, erased by DropWaiter, all under m_waitLock. The
    // service is kept so that a reply with the same tag from another recorder is not taken.
    struct Waiter {
        int service = -1;
        bool arrived = false;
        std::string reply;
    };

    // A slot with a record, by service id 0..127.
    ServiceSlot* Slot(long id) {
        // A closed service still has used set and only its address is empty, so callers that need
        // a live session test the address or the state as well.
        if (id < 0 || id >= kServiceSlots || !m_core->Started()) return nullptr;
        ServiceSlot& s = m_core->Slot(static_cast<int>(id));
        return s.used ? &s : nullptr;
    }

    // What the smaller members need of the control.
    struct Members final : MemberPort {
        explicit Members(CVornControlCOMCtrl& control) : c(control) {}
        bool Service(int id, ServiceFacts* facts) override {
            std::lock_guard lk(c.m_core->Mutex(kServiceLock));
            ServiceSlot* s = c.Slot(id);
            // A closed service gives false. The facts are a copy made under the table lock, so
            // they may be out of date by the time the caller acts on them.
            if (!s || s->record.address.empty()) return false;
            *facts = ServiceFacts{s->state,       s->type,        s->record.address, s->mediaPort,
                                  s->record.port, s->record.user, s->record.password};
            return true;
        }
        int Send(int service, const std::string& text, uint32_t tag) override {
            // The terminating zero is counted in, unlike in the control's own Send below, which
            // passes the text's length alone.
            return c.pcc_SendServiceXml(service, text.c_str(), static_cast<uint32_t>(text.size() + 1), tag);
        }
        void Post(uint16_t type, const void* data, uint32_t length) override {
            c.PostRecord(type, data, length);
        }
        // The camera translator asks a camera service for its recorded ranges.
        int CameraBackupRange(int service, const std::string& text, bool avi) override {
            // The translator's 0 for success becomes 1, and every failure, a missing translator
            // included, becomes 0.
            return c.m_translator && c.m_translator->RequestBackupRange(service, text.c_str(), text.size(),
                                                                        avi ? 1 : 0) == 0
                       ? 1
                       : 0;
        }
        CVornControlCOMCtrl& c;
    };

    // IncomingPort.
    void Post(uint16_t type, const void* data, uint32_t length) override { PostRecord(type, data, length); }
    int Send(int service, const std::string& text, uint32_t tag) override {
        return pcc_SendServiceXml(service, text.data(), static_cast<uint32_t>(text.size()), tag);
    }

    void DropWaiter(uint32_t tag) {
        std::lock_guard lk(m_waitLock);
        m_waiters.erase(tag);
    }

    // CameraTranslatorHost.
    std::recursive_mutex& ServiceTableLock() override { return m_core->Mutex(kServiceLock); }
    ServiceSlot& CameraSlot(int slot) override { return m_core->Slot(slot); }
    // The views take a camera's group on the host's thread, like a recorder's answer.
    void OnCameraPlaybackGroup(int service, int group) override {
        const int32_t p[2] = {service, group};
        PostRecord(kRecCameraGroup, p, sizeof p);
    }
    void OnCameraSegments(int service, int channel, int64_t begin, int64_t end, int64_t first,
                          const std::string& range) override {
        m_views->OnCameraSegments(service, channel, begin, end, first, range);
    }

    // A record for the host; a full channel drops it.
    void PostRecord(uint16_t type, const void* data, uint32_t length) override {
        if (!LocalCtrlMsg_Send(m_core->ServerEnd(), type, data, length))
            ControlTrace("[VornCC] local message channel full: record dropped");
    }
    void PostStatus(int id, int status) {
        const int32_t p[2] = {id, status};
        Post(kRecServiceStatus, p, sizeof p);
    }
    void PostText(uint16_t type, int id, const char* text, std::size_t n) {
        // Four bytes of service id, then the text without a terminating zero: id 3 with abc makes
        // 7 bytes. The reader takes the id with word(0) and the text with text(4).
        std::vector<uint8_t> p(4 + n);
        const int32_t sid = id;
        std::memcpy(p.data(), &sid, 4);
        if (n) std::memcpy(p.data() + 4, text, n);
        Post(type, p.data(), static_cast<uint32_t>(p.size()));
    }

    // 1 sent, 0 not sent, -1 not yet linked.
    int pcc_SendServiceXml(int id, const char* text, uint32_t length, uint32_t tag) {
        ServiceLinkContext* link;
        {
            std::lock_guard lk(m_core->Mutex(kServiceLock));
            ServiceSlot* s = Slot(id);
            // States below 4, lost links and refused logins among them, cannot carry a text and
            // give -1.
            if (!s || s->state < 4 || !s->links) return -1;
            // Only the pointer is taken under the table lock. Unless the caller holds that lock
            // itself, the retries below therefore do not keep other threads from the service
            // table.
            link = s->links;
        }
        if (length > kMaxRequest) return 0;
        std::lock_guard lk(m_core->Mutex(kSendLock));
        // Kind first, tag second, both in the machine's byte order; pcc_HandleIncoming reads the
        // reply's header at the same offsets 0 and 4.
        const uint32_t words[3] = {kKindRequest, tag, 0};
        uint8_t header[kServiceHeaderSize];
        std::memcpy(header, words, sizeof header);
        // -2 is final, any other failure is tried again after 100 ms. With 21 attempts that is
        // about 2.1 s of pauses at most, spent with the send lock held, so no other text can get
        // in between.
        for (int attempt = 0; attempt < kSendTries; ++attempt) {
            const int r = vcc_SendServiceData(link, header, text, length);
            if (r == 0) return 1;
            if (r == -2) return 0;
            std::this_thread::sleep_for(100ms);
        }
        return 0;
    }

    // Under the service-table lock. Every text is
    // escaped, so no field can change the command's structure.
    void pcc_SendServiceLogin(ServiceSlot& s) {
        ControlTrace("[COM] do authentication usr %s", s.record.user);
        XmluComposer c;
        std::string text;
        // If composing fails the text stays empty, which is handled below like a failed send: the
        // link is restarted.
        if (XMLU_StartComposer(&c) && XMLU_StartCommand(&c, {SERVICE_LOGIN, ""})) {
            XMLU_AddElement("UserName", s.record.user.c_str(), &c);
            XMLU_AddElement("Password", s.record.password.c_str(), &c);
            XMLU_AddElement("IP", s.record.address.c_str(), &c);
            XMLU_AddElement("SourceAP", s.appName.c_str(), &c);
            XMLU_AddElement("Brand", m_brand.c_str(), &c);
            XMLU_AddElement("Vendor", m_vendor.c_str(), &c);
            XMLU_AddElement("ConnKey", m_key.c_str(), &c);
            text = XMLU_Print(&c);
        }
        XMLU_ReleaseDoc(&c.pool);
        // From here the connect time-out no longer applies and the login's own limit, counted from
        // loginTime, takes over. State 16 is set before the send because pcc_SendServiceXml
        // refuses states below 4, such as the 1 left by a lost link.
        s.connectPending = false;
        s.state = 16;
        if (!text.empty() && pcc_SendServiceXml(s.serviceId, text.c_str(), static_cast<uint32_t>(text.size()),
                                                kTagLogin) == 1) {
            PostStatus(s.serviceId, 16);
            s.loginTime = NowSec();
            return;
        }
        ControlTrace("[COM] SendCtrlMsg error!");
        RestartLink(s);
    }

    // The link's connections closed and started again; the next
    // "connected" notice logs in again.
    void RestartLink(ServiceSlot& s) {
        s.state = 8;
        // Without links there is nothing to reopen, and only the state changes.
        if (!s.links) return;
        vcc_StopServiceLinks(s.links);
        // Cleared before the half is opened again, just as pcc_ConnectStep does for new links.
        s.links->stopping = false;
        vcc_OpenServiceLink(vcc_FirstNode(s.links), s.links, kHalfReceive);
    }

    long pcc_CloseService(long id, bool fireEvent) {
        std::lock_guard lk(m_core->Mutex(kServiceLock));
        ServiceSlot* s = nullptr;
        // Looked up by serviceId, not by index: a closed slot holds -1 and is not found, so a
        // second disconnect returns -1.
        for (int i = 0; i < kServiceSlots && m_core->Started(); ++i)
            if (m_core->Slot(i).used && m_core->Slot(i).serviceId == id) s = &m_core->Slot(i);
        if (!s || id < 0) {
            ControlTrace("[VornCC] no match service found, ID %d", id);
            return -1;
        }
        if (s->state == 0) {
            ControlTrace("[VornCC] service disconnect already");
            return 1;
        }
        m_backups.OnLinkLoss(static_cast<int>(id));  // while its stop commands can still go
        // These steps send their last commands, so they run while the state and the link still
        // allow it. Setting the state to 0 first would make pcc_SendServiceXml refuse them.
        ReleasePlaybackTunnel(static_cast<int>(id));
        m_viewMembers->OnServiceClosed(static_cast<int>(id));
        s->state = 0;
        // The camera goes with its waiting commands.
        m_translator->ReleaseCamera(static_cast<int>(s - &m_core->Slot(0)));
        if (s->links) {
            vcc_StopServiceLinks(s->links);
            vcc_DestroyServiceLinks(&s->links);
        }
        // The media receiver goes with the service, whoever closes it.
        if (!s->record.address.empty()) pcc_DisconnectMediaReceiver(static_cast<int>(id), *s);
        // The address is cleared only now because removing the media receiver above needs it. used
        // stays set; the empty address alone frees the slot.
        s->serviceId = -1;
        s->record.port = 0;
        s->record.address.clear();
        s->connectPending = false;
        // The event comes from the host's tick like every other.
        if (fireEvent) PostStatus(static_cast<int>(id), 0);
        return 1;
    }

    // A recorder service's playback tunnel goes back to its recorder before
    // the service's link closes (a disconnect, the control's end); the wait
    // lets the command leave first.
    void ReleasePlaybackTunnel(int id) {
        {
            std::lock_guard lk(m_core->Mutex(kServiceLock));
            ServiceSlot* s = Slot(id);
            if (!s || s->state == 0 || s->type != 0) return;
        }
        if (m_views->ReleaseServiceTunnel(id)) std::this_thread::sleep_for(30ms);
    }

    // ------------------------------------------------------------ main thread
    // Between passes the thread sleeps until a message comes to the control's
    // module (among them the data notices of the recorders' receive halves,
    // armed by every read that found nothing), or until its next duty: the
    // next second (the connect steps, the pre-connect, poll and keep-alive
    // times, all counted in the clock's seconds), the next detection item's
    // expiry, or 10 ms while a poll request waits for room to be sent. A
    // stepped clock moves without waking anyone, so under one it looks
    // every 10 ms as before.
    void MainThread() {
        int64_t second = 0;
        // One buffer of 512000 bytes serves all services in turn, as only this thread reads from
        // them.
        std::vector<uint8_t> buf(kReceiveCapacity);
        while (!m_core->Stopping()) {
            int work = 0;
            for (int i = 0; i < kServiceSlots && !m_core->Stopping(); ++i) {
                // At most four messages of a service are taken in a pass, so a busy recorder
                // cannot keep the others waiting.
                for (int k = 0; k < 4 && pcc_HandleIncoming(i, buf); ++k) ++work;
            }
            work += pcc_ProcessModuleMessage();
            m_views->pcc_ManualRecordKeepAlive();
            const PassDuties duties = pcc_PollServiceInfo();
            const int64_t now = NowSec();
            // Runs when the second changes, not after a measured time: a pass that took three
            // seconds makes the steps run once, not three times.
            if (now != second) {
                second = now;
                pcc_ConnectStep();
                pcc_ConnectTimeoutStep(now);
                m_views->PreConnectTimeOut(now);
            }
            // A pass that found work is followed by the next at once, since more may be queued
            // behind what was taken.
            if (!work) m_core->WaitForWork(NextDuty(duties));
        }
    }

    struct PassDuties {
        int64_t expiryMs = 0;  // the earliest detection item's expiry, 0 none
        bool unsent = false;   // a poll request is still to be sent
    };

    static std::chrono::microseconds NextDuty(const PassDuties& d) {
        const rt::Clock& clock = rt::GetClock();
        if (clock.Stepped() || d.unsent) return 10ms;
        const rt::TimeOfDay now = clock.Now();
        std::chrono::milliseconds wait = rt::UntilPastTurnOf(now, now.sec + 1);
        // An expiry at 5000 with the clock at 4900 gives 101 ms, just past it. An expiry already
        // over gives 0 rather than a negative wait, and the earlier of this and the next second
        // wins.
        if (d.expiryMs != 0) {
            // Due once the clock has passed it.
            const int64_t toExpiry = d.expiryMs + 1 - NowMs();
            wait = std::min(wait, std::chrono::milliseconds(std::max<int64_t>(toExpiry, 0)));
        }
        return wait;
    }

    // One pass over the recorder services.
    PassDuties pcc_PollServiceInfo() {
        PassDuties d;
        std::lock_guard lk(m_core->Mutex(kServiceLock));
        const int64_t now = NowSec();
        const int64_t nowMs = NowMs();
        for (int i = 0; i < kServiceSlots; ++i) {
            ServiceSlot& s = m_core->Slot(i);
            if (!s.used || s.record.address.empty()) continue;
            // The detection items expire on every pass.
            const int64_t next = m_infoHandler.ExpireDetectionItems(i, Info(i), nowMs);
            if (next != 0 && (d.expiryMs == 0 || next < d.expiryMs)) d.expiryMs = next;
            // The |= evaluates Poll for every recorder even when an earlier one has already set
            // the flag; a short-circuit would leave later services unpolled. Camera services only
            // have their items expired.
            if (s.type == 0) d.unsent |= m_infoHandler.Poll(i, s.state, Info(i), now);
        }
        return d;
    }
    // Under the service lock. A slot's record is made with its first
    // service, so a control costs nothing for the slots no recorder uses.
    ServiceInfo& Info(int slot) {
        auto& info = m_info[static_cast<std::size_t>(slot)];
        if (!info) info = std::make_unique<ServiceInfo>();
        return *info;
    }

    // One message of one service; true when one was taken.
    bool pcc_HandleIncoming(int i, std::vector<uint8_t>& buf) {
        std::lock_guard lk(m_core->Mutex(kServiceLock));
        ServiceSlot& s = m_core->Slot(i);
        // Reading needs a link, which a recorder has from state 4 on; a camera's answers do not
        // come this way.
        if (!s.used || s.type != 0 || s.state < 4 || !s.links) return false;
        uint8_t header[kServiceHeaderSize];
        uint32_t n = static_cast<uint32_t>(buf.size());
        int r = vcc_ReadServiceData(header, s.links, buf.data(), &n);
        if (r == -3) {
            // Too long for any reply: taken off and dropped, so that the
            // service's later messages still come through.
            ControlTrace("Not enought buffer to get CI output!");
            // After -3, n holds the length the message needs. The memory taken for it is capped at
            // 4 MiB, whatever length was announced.
            std::vector<uint8_t> big(std::min<std::size_t>(n, kLargestDropped));
            uint32_t m = static_cast<uint32_t>(big.size());
            vcc_ReadServiceData(header, s.links, big.data(), &m);
            return true;
        }
        if (r != 0) return false;
        uint32_t kind, tag;
        std::memcpy(&kind, header, 4);
        std::memcpy(&tag, header + 4, 4);
        const char* text = reinterpret_cast<const char*>(buf.data());
        // Texts end at their trailing zero bytes; a body that carries bytes
        // after its text (a map picture) keeps the length the link reported.
        std::size_t len = n;
        while (len && text[len - 1] == '\0') --len;
        // OnReply gets both lengths: abc sent with its zero has n = 4 and len = 3. Messages of
        // other kinds are taken off the link and ignored.
        if (kind == kKindReply) OnReply(s, tag, text, len, n);
        if (kind == kKindNotify) OnNotify(s, tag, text, len);
        return true;
    }

    void OnReply(ServiceSlot& s, uint32_t tag, const char* text, std::size_t len, std::size_t bodyLength) {
        const int id = s.serviceId;
        if (id < 0 || id >= kServiceSlots) return;
        // The info handler has the first say; a reply it takes as its own does not reach the
        // branches below.
        if (m_infoHandler.OnReply(id, Info(id), s.shutdownAnnounced, tag, text, len, NowMs())) return;
        if (tag == kTagMapPicture) {
            std::vector<uint8_t> record;
            if (m_mapPics.ReceiveMapPic(id, text, bodyLength, record))
                PostRecord(kRecMapPic, record.data(), static_cast<uint32_t>(record.size()));
        } else if (tag == kTagPlayback) {
            m_seams->OnPlaybackReply(id, text, len);
        } else if (tag == kTagMediaLink) {
            m_seams->OnMediaLinkReply(id, text, len);
        } else if (tag == kTagPtz) {
            PPTZC_CommandAnswered(m_ptz);
        } else if (tag == kTagBackupDatabase || tag == kTagBackupAvi) {
            m_backups.OnReply(id, tag, text, len);
        } else if (tag == kTagPreview || tag == kTagSimulation) {
            m_viewMembers->OnReply(id, tag, text, len);
        } else if (tag == kTagResponse) {
            PostText(kRecResponse, s.serviceId, text, len);
        } else if ((tag & 0xFFFF0000u) == kTagBlockingBase) {
            // The table lock is held by pcc_HandleIncoming at this point, so the order is table
            // lock, then wait lock.
            std::lock_guard lk(m_waitLock);
            auto it = m_waiters.find(tag);
            // Only the request of this service with this tag; a late reply finds none.
            if (it != m_waiters.end() && it->second.service == s.serviceId && !it->second.arrived) {
                it->second.reply.assign(text, len);
                it->second.arrived = true;
                m_waitCv.notify_all();
            }
        } else if (tag == kTagLogin) {
            // An answer that cannot be read leaves -1, which counts as a refusal. 0 becomes state
            // 9, 3002 becomes -12, and a code not in the table becomes -10.
            int ret = -1;
            XmluParser p;
            if (XMLU_StartParser(&p, len, text)) XMLU_GetAttrInt("RET", &p, &ret, -1);
            XMLU_ReleaseDoc(&p.pool);
            static const struct {
                int code, state;
            } kRefusals[] = {{3001, -11}, {3002, -12}, {3003, -13}, {3004, -14}};
            int state = ret == 0 ? 9 : -10;
            for (const auto& k : kRefusals)
                if (ret == k.code) state = k.state;
            s.state = state;
            PostStatus(s.serviceId, state);
            if (state == 9) {
                const std::string types =
                    "<CMD ID=\"4108\"><Param><TypeList><Type>1</Type></TypeList></Param></CMD>";
                pcc_SendServiceXml(s.serviceId, types.c_str(), static_cast<uint32_t>(types.size()),
                                   kTagTypeList);
            }
        }
    }

    void OnNotify(ServiceSlot& s, uint32_t code, const char* text, std::size_t len) {
        if (s.serviceId < 0 || s.serviceId >= kServiceSlots) return;
        // Codes with no test here are ignored. 4099 and 4100 share one handler, told apart by the
        // flag that is true for 4100.
        if (code == 4097) PostText(kRecEvent, s.serviceId, text, len);
        if (code == 4098) PostText(kRecEventEnd, s.serviceId, text, len);
        if (code == 4101) m_viewMembers->OnSimulationNotification(s.serviceId, text, len);
        if (code == 4099 || code == 4100)
            m_infoHandler.OnDetection(s.serviceId, Info(s.serviceId), code == 4100, text, len, NowMs());
        if (code == 8194) {
            // The host sees 128 plus the Shutdown value, so 0 arrives as 128 and 2 as 130; a
            // missing value gives 127. The mark set here makes the later disconnect report 135
            // before its 0.
            int value = -1;
            XmluParser p;
            if (XMLU_StartParser(&p, len, text)) XMLU_GetElementInt("Shutdown", &p, &value, -1);
            XMLU_ReleaseDoc(&p.pool);
            s.shutdownAnnounced = true;
            PostStatus(s.serviceId, 128 + value);
            if (value == 0) m_infoHandler.pcc_ResetChannels(s.serviceId, Info(s.serviceId));
        }
    }

    int pcc_ProcessModuleMessage() {
        std::vector<uint8_t>& buf = m_moduleBuffer;
        // The length field has 16 bits, so the size offered is limited to 65535.
        uint16_t len = static_cast<uint16_t>(std::min<std::size_t>(buf.size(), 0xFFFF)), sender = 0;
        const uint16_t msg = MCT_ReceiveMessage(m_core->Module(), &len, &sender, buf.data());
        if (msg == 0) return 0;
        if (len > buf.size()) {
            // Too long for any message this module takes: the framework kept
            // it queued; taken off so that the queue goes on.
            MCT_ReceiveMessage(m_core->Module(), nullptr, nullptr, nullptr);
            return 1;
        }
        if (msg == kPtzMsgCommand) {
            // A PTZ command of the controller, to the service PTZ goes to.
            uint32_t n = 0;
            // The command text starts at byte 0 and its length stands at offset kPtzCommandText,
            // so a length that reaches this offset cannot be right and is dropped. Without an
            // assigned service the command is dropped too.
            if (len >= kPtzCommandText + 4) std::memcpy(&n, buf.data() + kPtzCommandText, 4);
            if (n > 0 && n < kPtzCommandText && m_ptzService >= 0)
                pcc_SendServiceXml(m_ptzService, reinterpret_cast<const char*>(buf.data()), n, kTagPtz);
            return 1;
        }
        if (msg == kMsgTalkbackSlotEnded) {
            // A word, then the slot id.
            int32_t slot = -1;
            // A message too short for both words leaves -1, which the views' OnTalkbackSlotEnded
            // ignores.
            if (len >= 8) std::memcpy(&slot, buf.data() + 4, 4);
            m_seams->OnTalkbackSlotEnded(slot);
            return 1;
        }
        if (msg == kPtzMsgJoystick) {
            int32_t value = 0;
            if (len >= 4) std::memcpy(&value, buf.data(), 4);
            if (value == 16) PPTZC_CheckJoystick(m_ptz);
            return 1;
        }
        if (msg != VornCC_Msg_ServiceConnected && msg != VornCC_Msg_ServiceDisconnect) return 1;
        uint32_t id = 0;
        if (len < sizeof id) return 1;
        std::memcpy(&id, buf.data(), sizeof id);
        // Takes apart the noticeValue built in pcc_ConnectStep: 0x305 is slot 5 in its generation
        // 3.
        const uint32_t slot = id & 0xFF, generation = id >> 8;
        if (slot >= static_cast<uint32_t>(kServiceSlots)) return 1;
        std::lock_guard lk(m_core->Mutex(kServiceLock));
        ServiceSlot& s = m_core->Slot(static_cast<int>(slot));
        // A notice of a session that was closed since is stale.
        if (!s.used || s.record.address.empty() || s.generation != generation) return 1;
        if (msg == VornCC_Msg_ServiceConnected) {
            ControlTrace("[COM] get VornCC_Msg_ServiceConnected, %d", s.serviceId);
            pcc_SendServiceLogin(s);
        }
        if (msg == VornCC_Msg_ServiceDisconnect) {
            ControlTrace("[COM] get VornCC_Msg_ServiceDisconnect %d", s.serviceId);
            if (s.shutdownAnnounced) {
                PostStatus(s.serviceId, 135);
                s.shutdownAnnounced = false;
            }
            // A service closed meanwhile keeps state 0. Otherwise state 1 says that the link was
            // lost but the session is kept, and a new connected notice leads to a new login. The
            // status 0 posted below makes the host's side drop the media receiver.
            if (s.state != 0) {
                s.state = 1;
                s.relinkNeeded = true;
                m_views->OnLinkLoss(s.serviceId);
            }
            PostStatus(s.serviceId, 0);
            m_backups.OnLinkLoss(s.serviceId);
            m_viewMembers->OnLinkLoss(s.serviceId);
        }
        return 1;
    }

    // Opens the links of the services whose connection is
    // to start.
    void pcc_ConnectStep() {
        std::lock_guard lk(m_core->Mutex(kServiceLock));
        for (int i = 0; i < kServiceSlots; ++i) {
            ServiceSlot& s = m_core->Slot(i);
            // A camera's check is finished once its type is no longer 0 and it has a camera
            // object; the login result is already in cameraRefused.
            if (s.used && s.state == 3 && s.type != 0 && s.camera) {
                // A camera needs no link: it is ready, or refused the login.
                s.state = s.cameraRefused ? -10 : 9;
                s.connectPending = false;
                PostStatus(s.serviceId, s.state);
                continue;
            }
            if (!s.used || s.state != 3 || s.type != 0) continue;
            // A slot may still carry links from before; making new ones over them would lose the
            // old object.
            if (s.links) vcc_DestroyServiceLinks(&s.links);
            if (vcc_CreateServiceLinks(&s.links, s.record.address, s.record.port, s.record.user,
                                       s.record.password, m_core->Module()) != 0) {
                // Reported, not silently forgotten: the host learns the
                // connection could not start and the slot is free again.
                ControlTrace("[VornCC] CtrI_Initial %s, %d", s.record.address, s.record.port);
                // The id is saved because the slot's own is reset before the status is posted.
                const int id = s.serviceId;
                s.record.address.clear();
                s.serviceId = -1;
                s.state = 0;
                PostStatus(id, -21);
                continue;
            }
            s.links->paramP = 4;
            s.links->paramQ = 0;
            s.links->connectedId = VornCC_Msg_ServiceConnected;
            s.links->lostId = VornCC_Msg_ServiceDisconnect;
            // Slot 5 in generation 3 gives 0x305, which both notices bring back, so a notice can
            // be matched to the exact session.
            s.links->noticeValue = (s.generation << 8) | static_cast<uint32_t>(s.serviceId);
            s.links->stopping = false;
            vcc_OpenServiceLink(vcc_FirstNode(s.links), s.links, kHalfReceive);
            // 8 means waiting for the connected notice, which sends the login.
            s.state = 8;
        }
    }

    // The connect time-out and the login's 30 s.
    void pcc_ConnectTimeoutStep(int64_t now) {
        std::lock_guard lk(m_core->Mutex(kServiceLock));
        for (int i = 0; i < kServiceSlots; ++i) {
            ServiceSlot& s = m_core->Slot(i);
            if (!s.used || s.record.address.empty()) continue;
            // Started at 100 with a limit of 10, the service is closed once the clock shows 111,
            // as the comparison is strict. connectPending ends with the login attempt, so a
            // service in use is not touched.
            if (m_timeout != 0 && s.connectPending && s.state < 9 && s.connectTime + m_timeout < now) {
                const int id = s.serviceId;
                ControlTrace("[VornCC] connect timeout service %d", id);
                // Closed without its own event, so the host hears -15 instead of a status 0
                // followed by -15.
                pcc_CloseService(id, false);
                PostStatus(id, -15);
                continue;
            }
            // A login sent at 100 and unanswered at 131 restarts the link, whose connected notice
            // then sends the login again.
            if (s.type == 0 && s.state == 16 && s.loginTime + 30 < now) RestartLink(s);
        }
    }

    // ------------------------------------------------------------ drain
    void pcc_HandleLocalMessage(uint16_t type, const uint8_t* p, uint32_t n) {
        // Reads the record's k-th 32-bit word; word(1) needs at least 8 bytes. A record that is
        // too short gives 0 instead of bytes left from an earlier one in the shared buffer.
        auto word = [&](int k) {
            int32_t v = 0;
            if (n >= static_cast<uint32_t>(4 * (k + 1))) std::memcpy(&v, p + 4 * k, 4);
            return static_cast<long>(v);
        };
        // A text ends at its first zero byte and is cut at the longest text
        // an event carries.
        auto text = [&](uint32_t from) {
            const char* at = reinterpret_cast<const char*>(p) + from;
            // With n = 4 and from = 4 the text is empty; strnlen is bounded by the record's end,
            // so no terminating zero is needed.
            return n > from ? std::string(at, strnlen(at, std::min<std::size_t>(n - from, kMaxEventText)))
                            : std::string();
        };
        DVornControlCOMEvents* e = m_sink;
        switch (type) {
            case kRecResponse:
                // Hooks are served even when no sink is set, so this case does not test e.
                pcc_FireOnResponse(word(0), text(4));
                break;
            case kRecServiceStatus: {
                const long id = word(0), status = word(1);
                // Done first and also without a sink, because the media receiver has to follow the
                // status whether or not the host listens.
                MediaReceiver(id, status);
                ControlTrace("[VornControlCOM] service status ID %d, %d", id, status);
                if (e) e->OnNotifyServiceStatus(id, status);
                break;
            }
            case kRecChannelStatus:
                if (e) e->OnNotifyChannelStatus(word(0), word(1), word(2));
                break;
            case kRecEvent:
                if (e) e->OnNotifyEvent(word(0), text(4));
                break;
            case kRecEventEnd:
                if (e) e->OnNotifyEventEnd(word(0), text(4));
                break;
            case kRecMapPic:
                if (e) e->OnGetMapPic(word(0), word(1), word(2), text(12));
                break;
            case kRecConfigUpdate:
                if (e) e->OnNotifyConfigUpdate(word(0), 1, word(1));
                break;
            case kRecSearchResult:
                if (e) e->OnSearchDeviceResult(text(4));
                break;
            case kRecAudioPost:
                if (e) e->OnAudioPostStatus(word(0), word(1), -1);
                break;
            case kRecBackupDatabase:
                if (e) e->OnBackupDatabaseStatus(word(1));
                break;
            case kRecBackupAvi:
                if (e) e->OnBackupToAVIStatus(word(1), word(2));
                break;
            case kRecCameraBackup: {
                const std::string xml = text(4);
                CameraBackupAnswer answer;
                if (ParseCameraBackupAnswer(xml.data(), xml.size(), &answer)) {
                    m_backups.OnCameraAnswer(answer);
                    m_seams->OnCameraBackupAnswer(answer);
                }
                break;
            }
            case kRecSimulation:
                // The record's first word is not used; slot and status follow, as
                // PostSimulationStatus writes them.
                if (e) e->OnITLSimulationStatus(word(1), word(2));
                break;
            case kRecCameraGroup:
                m_views->OnCameraPlaybackGroup(static_cast<int>(word(0)), static_cast<int>(word(1)));
                break;
            case kRecSnapshotFile:
                // Status in word 0, then the zero-ended path, as OnSnapshotFrame lays it out.
                if (e) e->OnGetSnapshot(Cut(text(4), 256), word(0));
                break;
            default:
                break;  // unknown records are consumed
        }
    }

    // Status 9 connects the service's media receiver, 0 disconnects it.
    void MediaReceiver(long id, long status) {
        if (status != 9 && status != 0) return;
        std::lock_guard lk(m_core->Mutex(kServiceLock));
        ServiceSlot* s = Slot(id);
        // After pcc_CloseService the address is already empty and the receiver removed, so its
        // status 0 ends here; after a lost link the address is still there and the receiver is
        // removed now.
        if (!s || s->record.address.empty()) return;
        if (status == 9)
            pcc_ConnectMediaReceiver(static_cast<int>(id), *s);
        else
            pcc_DisconnectMediaReceiver(static_cast<int>(id), *s);
    }

    // Under the service-table lock, for a slot with an address.
    void pcc_ConnectMediaReceiver(int id, const ServiceSlot& s) {
        ControlTrace("[VornCC] connect media receiver %d, %s, %d", id, s.record.address, s.mediaPort);
        vcc_TunnelSetServer(id, s.record.address, s.mediaPort, s.record.user, s.record.password,
                            m_core->Tunnel());
    }
    void pcc_DisconnectMediaReceiver(int id, const ServiceSlot& s) {
        ControlTrace("[VornCC] disconnect media receiver %d, %s, %d", id, s.record.address, s.mediaPort);
        vcc_TunnelRemoveServer(id, s.record.address, s.mediaPort, m_core->Tunnel());
    }

    void pcc_FireOnResponse(long id, const std::string& text) {
        std::vector<ResponseHook*> hooks;
        {
            std::lock_guard lk(m_hookLock);
            // The hooks are called from a copy, without the lock, so one may hook or unhook during
            // its call without a deadlock. A hook removed meanwhile by an earlier one is still
            // called in this round.
            hooks = m_hooks;
        }
        for (ResponseHook* h : hooks) {
            bool handled = false;
            h->VornControl_ReceiveResponse(id, text, handled);
            // The first hook that reports the response as handled ends the round, and the sink
            // does not get it.
            if (handled) return;
        }
        if (m_sink) m_sink->OnResponse(id, text);
    }

    // Members are destroyed in reverse order, so the core, declared first, outlives the views, the
    // view members and the handlers that refer to it.
    std::unique_ptr<ControlCore> m_core;
    std::unique_ptr<ViewHost> m_viewHost;
    std::unique_ptr<ViewControl> m_views;
    std::unique_ptr<ViewMembers> m_viewMembers;
    CoreStep m_startFailure = CoreStep::None;
    DVornControlCOMEvents* m_sink = nullptr;
    // As long as the longest record the channel holds: a longer text is cut
    // when it is fired, never lost.
    std::vector<uint8_t> m_drainBuffer = std::vector<uint8_t>(LOCALCTRLMSG_RING_SIZE);
    std::vector<uint8_t> m_moduleBuffer = std::vector<uint8_t>(0xFFFF);  // the framework's longest payload
    std::string m_brand, m_vendor, m_key;
    // Set by the host's call without the table lock and read by the main thread, hence atomic; 0
    // means no connect time-out.
    std::atomic<long> m_timeout{0};
    std::mutex m_hookLock;
    std::vector<ResponseHook*> m_hooks;
    std::mutex m_waitLock;
    std::condition_variable_any m_waitCv;
    // An entry lives only while a blocking SendRequest waits for it; m_waitLock guards the map and
    // m_blockingSeq.
    std::map<uint32_t, Waiter> m_waiters;
    uint32_t m_blockingSeq = 0;
    // What the recorders told about their services (main thread).
    std::array<std::unique_ptr<ServiceInfo>, kServiceSlots> m_info;
    ControlSeams m_noSeams;
    ControlSeams* m_seams = &m_noSeams;
    // Has to stand after m_seams, which it is built from; members are initialised in the order of
    // their declaration.
    InfoHandler m_infoHandler{*this, m_seams};
    SnapshotTable m_snapshots;
    MapPictures m_mapPics;
    std::atomic<PtzController*> m_ptz{nullptr};  // released by the core
    // Set on the host's thread by JoystickCtrl and read on the main thread; -1 means that PTZ
    // commands go nowhere.
    std::atomic<int> m_ptzService{-1};
    std::unique_ptr<CZelmCmdTranslater> m_translator;
    Members m_members{*this};
    DeviceSearch m_search{m_members};
    BackupLogin m_backupLogin;
    // The core is asked for through a function at each use, since m_core is still null when this
    // member is built.
    BackupJobs m_backups{m_members, [this] { return m_core ? m_core->Backup() : nullptr; }, m_backupLogin};
};

// Every frame goes to the views; a picture of a service's playback tunnel
// (a recorded picture) also answers the snapshot requests.
void MediaFrameCallBack(MediaFrameTunnelContext* context, const BfcBlockHeader* header, int serverSlot,
                        uint32_t channel, int32_t viewKey, const uint8_t* data, const uint32_t* length) {
    // A snapshot answer belongs to a waiting request and is not drawn, so the views do not get it.
    if (channel != kTunnelSnapshotAnswer)
        ViewControl_FrameCallback(context, header, serverSlot, channel, viewKey, data, length);
    if ((channel != kPlaybackGroupChannel && channel != kTunnelSnapshotAnswer) || !header || !data ||
        !length || !context)
        return;
    // A picture is width by height by 3 bytes: 704 by 576 needs 1216512. A frame whose data is
    // shorter, or that has no size, is dropped before anyone reads past its end. The product is
    // taken in 64 bits.
    const uint64_t bytes = static_cast<uint64_t>(header->width) * header->height * 3;
    if (bytes == 0 || bytes > *length) return;
    CVornControlCOMCtrl* control = nullptr;
    {
        // Held only for the lookup. The control cannot vanish during the calls below, because its
        // destructor first releases the core, which stops the frames.
        std::lock_guard lk(g_controlsLock);
        auto it = g_controls.find(context->owner);
        if (it != g_controls.end()) control = it->second;
    }
    if (!control) return;
    // For a snapshot answer viewKey is passed on as the view's group; a playback picture is
    // matched by channel and frame time instead.
    if (channel == kTunnelSnapshotAnswer)
        control->SnapshotFrame(serverSlot, header->channel, viewKey, data, static_cast<int>(header->width),
                               static_cast<int>(header->height));
    else
        control->MatchSnapshotFrame(serverSlot, header->channel, header->time[0], data,
                                    static_cast<int>(header->width), static_cast<int>(header->height));
}

}  // namespace

// The caller owns the control. If its core could not start it is still returned, and
// ConnectService then answers -21.
std::unique_ptr<DVornControlCOM> CreateVornControl(const VornControlSettings& settings) {
    return std::make_unique<CVornControlCOMCtrl>(settings);
}

void VornControl_SetSeams(DVornControlCOM* control, ControlSeams* seams) {
    // The cast is unchecked, so control must come from CreateVornControl.
    if (control) static_cast<CVornControlCOMCtrl*>(control)->SetSeams(seams);
}

int VornControl_MatchSnapshotFrame(DVornControlCOM* control, int service, int channel, int64_t frameTime,
                                   const unsigned char* rgb, int width, int height) {
    return control ? static_cast<CVornControlCOMCtrl*>(control)->MatchSnapshotFrame(
                         service, channel, frameTime, rgb, width, height)
                   : 0;
}
