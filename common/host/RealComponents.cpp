#include "common/host/RealComponents.h"

#include <algorithm>

#include "common/command/PendingCommands.h"
#include "common/command/SessionTable.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/Module_Log.h"
#include "devicecmd/CTamblet2Ctrl.h"
#include "devicecmd/CgiEngine.h"
#include "discovery/VeskorCtrl.h"
#include "session/VornControlCOM.h"
#include "session/camera/CAMCTRL.h"
#include "streaming/Dravik.h"

namespace {

// The host of the moment, or nullptr once it is unloaded.
FormCom::Host* Host() {
    return FormCom::Host::Existing();
}

// The streaming control starts the media pipeline, whose first start sizes
// it for the whole process: its link slots, and media pools that serve the
// session control as well. Its trace lines go to the program's log.
dravik::DravikServices StreamingServices(const dravik::IDetectionConfig* detection) {
    dravik::DravikServices s;
    s.audioBlocks = std::max(s.audioBlocks, kVornAudioBlocks);
    s.videoBlocks = std::max(s.videoBlocks, kVornVideoBlocks);
    s.frameRecords = std::max(s.frameRecords, kVornFrameRecords);
    s.trace = [](const std::string& line) { Module_Log::LogError("Dravik", line); };
    // An AVI recording's information chunk carries its recorder's zone and
    // summer-time setting (asked on the UI thread as a recording starts).
    s.recorderZone = &RealComponents::RecorderZoneOf;
    // The analytics of each analysis stream: the settings the program's
    // start-up loaded.
    s.detectionConfig = detection;
    return s;
}

}  // namespace

bool RealComponents::RecorderZoneOf(const std::string& host, uint16_t videoPort, int* zone, int* summer) {
    for (const ZelmInfo& z : g_ZelmInfo) {
        if (z.sZelm_IP.empty() || z.sZelm_IP != host || z.iZelm_VideoPort != videoPort) continue;
        *zone = z.iZelm_TimeZoneNum;
        *summer = z.iZelm_SummerTime != 0 ? 1 : 0;
        return true;
    }
    return false;
}

struct RealComponents::Sinks final : tamblet::ITamblet2Events,
                                     DVornControlCOMEvents,
                                     veskor::IVeskorCtrlEvents {
    // ---- device commands
    void GroupCommandReceive(int32_t lHandleID, int32_t lGroupID, int32_t lReturnStatus) override {
        if (auto* h = Host()) h->TambletCtrl1_GroupCommandReceive(lHandleID, lGroupID, lReturnStatus);
    }
    void TransmitCommandReceive(int32_t lHandleID, int32_t lReturnStatus) override {
        if (auto* h = Host()) h->TambletCtrl1_TransmitCommandReceive(lHandleID, lReturnStatus);
    }
    // ---- sessions
    void OnResponse(long lServiceID, const std::string& szContent) override {
        if (auto* h = Host()) h->VornControlCOM_OnResponse(lServiceID, szContent);
    }
    void OnNotifyChannelStatus(long lServiceID, long lChannel, long lStatus) override {
        if (auto* h = Host()) h->VornControlCOM_OnNotifyChannelStatus(lServiceID, lChannel, lStatus);
    }
    void OnNotifyEvent(long lServiceID, const std::string& strContent) override {
        if (auto* h = Host()) h->VornControlCOM_OnNotifyEvent(lServiceID, strContent);
    }
    void OnNotifyServiceStatus(long lServiceID, long lStatus) override {
        if (auto* h = Host()) h->VornControlCOM_OnNotifyServiceStatus(lServiceID, lStatus);
    }
    void OnRequestSnapshot(long lID, long lStatus) override {
        if (auto* h = Host()) h->VornControlCOM_OnRequestSnapshot(lID, lStatus);
    }
    // ---- discovery
    void ReceiveDevice(int32_t DeviceCount) override {
        if (auto* h = Host()) h->VeskorCtrl1_ReceiveDevice(DeviceCount);
    }
};

RealComponents::CameraEngine::CameraEngine() {
    CamCgiEngine engine;
    // One engine serves both components: it holds every brand the device
    // command component needs, whoever starts it first. Camera control keeps
    // to its own brand list by the brand it asks a new camera with.
    engine.init = [](const int*, int) { return tamblet::CGI_Init(64, nullptr, nullptr, 0); };
    engine.deinit = [] { tamblet::CGI_Deinit(); };
    engine.moduleId = [] { return tamblet::CGI_ModuleId(); };
    engine.cancel = [](uint16_t a, uint16_t b) { tamblet::CGI_CancelClient({a, b}); };
    CAMCTRL_SetCgiEngine(std::move(engine));
}

RealComponents::CameraEngine::~CameraEngine() {
    CAMCTRL_SetCgiEngine({});
}

RealComponents::RealComponents(Module_Parameter_Main::PlainReplyTargets* plainReplies,
                               const dravik::IDetectionConfig* detection)
    : m_plainReplies(plainReplies),
      m_sinks(std::make_unique<Sinks>()),
      m_dravik(std::make_unique<dravik::Dravik>(StreamingServices(detection))),
      m_vorn(CreateVornControl()),
      m_tamblet(std::make_unique<tamblet::CTamblet2Ctrl>()),
      m_requestControl(std::make_unique<DeviceRequestRunner::ControlOf<tamblet::CTamblet2Ctrl>>(*m_tamblet)) {
    m_vorn->Advise(m_sinks.get());
    m_tamblet->SetEventSink(m_sinks.get());
    // The streaming control's signals come queued on the UI thread; the
    // control itself is their context, so none is delivered after it is gone.
    dravik::Dravik* d = m_dravik.get();
    QObject::connect(d, &dravik::Dravik::OnIMDetect, d, [](int a, int b, int c, int e, int f, int g) {
        if (auto* h = Host()) h->Dravik_OnIMDetect(a, b, c, e, f, g);
    });
    QObject::connect(d, &dravik::Dravik::OnIMDetectStart, d, [](int a, int b, int c, int e) {
        if (auto* h = Host()) h->Dravik_OnIMDetectStart(a, b, c, e);
    });
    QObject::connect(d, &dravik::Dravik::OnGetEventPictureResult, d,
                     [](int id, const QString& path, int result, int ts) {
                         if (auto* h = Host())
                             h->Dravik_OnGetEventPictureResult(id, path.toStdString(), result, ts);
                     });
    QObject::connect(d, &dravik::Dravik::OnGetSnapshot, d, [](int id, int index, const QString& path) {
        if (auto* h = Host()) h->Dravik_OnGetSnapshot(id, index, path.toStdString());
    });
    QObject::connect(d, &dravik::Dravik::OnConvertToAVIResult, d, [](int id, int result) {
        if (auto* h = Host()) h->Dravik_OnConvertToAVIResult(id, result);
    });
    QObject::connect(
        d, &dravik::Dravik::OnRemoteHostEvent, d,
        [](int conn, int time, int event, int action, int actionCh, int trigger, int ch, int value) {
            if (auto* h = Host())
                h->Dravik_OnRemoteHostEvent(conn, time, event, action, actionCh, trigger, ch, value);
        });
}

RealComponents::~RealComponents() {
    // Nothing fires into the sinks while the controls go.
    m_tamblet->SetEventSink(nullptr);
    if (m_veskor) m_veskor->SetEventSink(nullptr);
    m_vorn->Advise(nullptr);
    // The streaming control goes first, the session control (which stops
    // its sessions as it goes) after it.
    m_dravik.reset();
}

FormCom::Host::Factory RealComponents::Factory(Module_Parameter_Main::PlainReplyTargets* plainReplies,
                                               const dravik::IDetectionConfig* detection) {
    return [plainReplies, detection] { return std::make_unique<RealComponents>(plainReplies, detection); };
}

veskor::VeskorCtrl& RealComponents::VeskorCtrl1() {
    if (!m_veskor) {
        m_veskor = std::make_unique<veskor::VeskorCtrl>();
        m_veskor->SearchDeviceMode(m_searchMode);
        m_veskor->SetEventSink(m_sinks.get());
    }
    return *m_veskor;
}

void RealComponents::TickComponents() {
    m_tamblet->Tick();
    m_vorn->Tick();
    if (m_veskor) m_veskor->Tick();
}

void RealComponents::SetConnectionKey(const std::string& key) {
    m_vorn->ConnectionKey(key);
}

void RealComponents::SetVendor(const std::string& vendor) {
    m_vorn->Vendor(vendor);
}

void RealComponents::SetVornToControlCOM() {
    SessionTable::SetVornToControlCOM(*m_vorn);
}

void RealComponents::GroupStep() {
    tamblet::CTamblet2Ctrl& ctrl = *m_tamblet;
    Module_Parameter_Main::PlainReplyTargets* targets = m_plainReplies;
    ControlZelm::GetZelmGroupReturn(ctrl, [&ctrl, targets](RecSyncItem& e, int16_t i) {
        Module_Parameter_Main::GetCGIEvent(ctrl, e, i, targets);
    });
}

void RealComponents::TransmitStep() {
    tamblet::CTamblet2Ctrl& ctrl = *m_tamblet;
    Module_Parameter_Main::PlainReplyTargets* targets = m_plainReplies;
    ControlVorn::GetVornXMLReturn(ctrl, [&ctrl, targets](RecSyncItem& e, int16_t i) {
        Module_Parameter_Main::GetTransmitEvent(ctrl, e, i, targets);
    });
}

void RealComponents::StopAllVideo() {
    m_dravik->StopAllVideo();
}

void RealComponents::Shutdown() {
    m_dravik->Shutdown();
}

void RealComponents::SearchDestroy() {
    // A control that never started has no search to stop.
    if (m_veskor) m_veskor->SearchDestroy();
}

void RealComponents::DestroyCGI() {
    m_tamblet->DestroyCGI();
}

void RealComponents::InitCGI() {
    m_tamblet->InitCGI();
}

void RealComponents::SetCGITimeout(int32_t seconds) {
    m_tamblet->CGITimeout(seconds);
}

void RealComponents::SetSearchDeviceMode(int32_t mode) {
    m_searchMode = mode;
    if (m_veskor) m_veskor->SearchDeviceMode(mode);
}

int32_t RealComponents::GeneralCGI(const ModuleCGI::Target& to, const std::string& path,
                                   const std::string& userData, int32_t timeoutSec) {
    const std::string handle =
        ModuleCGI::SendGeneralCGI(*m_tamblet, to, path, "", timeoutSec, userData, 0, 0, false);
    return handle.empty() ? -1 : std::stoi(handle);
}

int32_t RealComponents::GetCGIGroupCommand(const ModuleCGI::Target& to, int32_t brand, int32_t group,
                                           int32_t videoId, int32_t timeoutSec) {
    // The request copies the time-out when it is made: the control's own
    // setting comes back at once.
    tamblet::CTamblet2Ctrl& ctrl = *m_tamblet;
    const int32_t before = ctrl.CGITimeout();
    ctrl.CGITimeout(timeoutSec);
    const int32_t h =
        ctrl.GetCGIGroupCommand(to.ip, to.httpPort, to.user, to.password, brand, group, videoId, 0, -1);
    ctrl.CGITimeout(before);
    return h;
}

int32_t RealComponents::GetCGITransmitCommand(const ModuleCGI::Target& to, const std::string& body) {
    return m_tamblet->GetCGITransmitCommand(to.ip, to.httpPort, to.user, to.password,
                                            ModuleCGI::kBrandOwnRecorder, body, 0, 1);
}

int32_t RealComponents::SetGroupCgi(const ModuleCGI::Target& to, int32_t brand, int32_t group,
                                    int32_t videoId, const std::vector<std::string>& items) {
    tamblet::CTamblet2Ctrl& ctrl = *m_tamblet;
    const int32_t h = ctrl.GetNewHandleID(0);
    if (h < 0) return h;
    for (std::size_t k = 0; k < items.size(); ++k) ctrl.SetCgiItemValue(h, static_cast<int32_t>(k), items[k]);
    const int32_t r = ctrl.SetGroupCgi(h, to.ip, to.httpPort, to.user, to.password, brand, videoId, group, 0);
    if (r == tamblet::kTbSuccess) return h;
    ctrl.ReleaseHandleID(0, h);
    return r < 0 ? r : -1;
}

std::string RealComponents::GetIPAdd(int32_t device) {
    // No search yet: no device found, and no reason to start the engine.
    return m_veskor ? m_veskor->GetIPAdd(device) : std::string();
}

DeviceRequestRunner::Control* RealComponents::DeviceControl() {
    return m_requestControl.get();
}

long RealComponents::ConnectService(const std::string& url, long port, const std::string& user,
                                    const std::string& password, const std::string& appName) {
    return m_vorn->ConnectService(url, port, user, password, appName);
}

long RealComponents::DisconnectService(long serviceId) {
    return m_vorn->DisconnectService(serviceId);
}

void RealComponents::ConnectionTimeOut(long seconds) {
    m_vorn->ConnectionTimeOut(seconds);
}
