#include "common/command/Form_COM.h"

#include "common/command/Module_PublicFunction_XmlResponse.h"
#include "common/command/PendingCommands.h"
#include "common/command/SessionTable.h"
#include "common/config/ConnectionKeySetting.h"
#include "common/runtime/Module_Log.h"

namespace FormCom {

EventSnapshotRequest g_EventSnapshotRequest;

namespace {

struct Installed {
    Host::Factory factory;
    ServiceTargets* targets = nullptr;
    Program program = Program::MainClient;
};
Installed& Setup() {
    static Installed s;
    return s;
}
std::unique_ptr<Host>& Single() {
    static std::unique_ptr<Host> h;
    return h;
}
using SessionTable::LogLine;

}  // namespace

void Host::Install(Factory factory, ServiceTargets* targets, Program program) {
    Setup() = {std::move(factory), targets, program};
}

Host* Host::Existing() {
    return Single().get();
}

Host& Host::Instance() {
    std::unique_ptr<Host>& h = Single();
    if (!h) {
        h.reset(new Host());
        h->m_components = Setup().factory();
        h->m_targets = Setup().targets;
        h->m_program = Setup().program;
        h->Form_Load();
    }
    return *h;
}

Host::Host()
    : m_requests([this]() -> DeviceRequestRunner::Control* {
          return m_components ? m_components->DeviceControl() : nullptr;
      }) {}

void Host::Unload() {
    if (Single()) Single()->Form_Unload();
    Single().reset();
}

void Host::Form_Load() {
    try {
        g_ZelmRecSyncArray.assign(1, RecSyncItem{});
        g_VornRecSyncArray.assign(1, RecSyncItem{});
        g_ZelmRecSyncArray[0].bInUse = 0;
        g_VornRecSyncArray[0].bInUse = 0;
        m_components->SetConnectionKey(ConnectionKeySetting::ConnectionKey());
        m_components->SetVendor(kVendor);
    } catch (const std::exception& e) {
        LogLine("Form_COM - Form_Load", e.what());
    }
}

void Host::Form_Unload() {
    if (IsSetup()) {
        // The search ends and the video stops; the sessions and the device
        // commands end with the components.
        m_components->SearchDestroy();
        m_components->StopAllVideo();
        return;
    }
    // Streaming first (its video before its shutdown), then discovery and
    // the device commands; the session control stops with its destruction.
    m_components->StopAllVideo();
    m_components->Shutdown();
    m_components->SearchDestroy();
    m_components->DestroyCGI();
}

void Host::Tick() {
    try {
        m_components->TickComponents();
        // The setup program's pending group commands are the shared PTZ
        // path's, whose answers nobody reads: the step gives them back.
        m_components->GroupStep();
        if (!IsSetup()) m_components->TransmitStep();
    } catch (...) {
    }
    try {
        m_requests.Step();
    } catch (...) {
    }
}

void Host::TambletCtrl1_GroupCommandReceive(int32_t h, int32_t group, int32_t status) {
    try {
        if (m_requests.GroupCommandReceive(h, status)) return;
        if (!IsSetup() || Module_PublicFunction::GetCanUsageZelmGroupReturn(h) >= 0) {
            ControlZelm::CGIGroupResponse(h, group, status);
            return;
        }
        // A failed request's handle is already free again.
        DeviceRequestRunner::Control* ctrl = m_components->DeviceControl();
        if (ctrl && status >= 0) ctrl->ReleaseHandleID(DeviceRequestRunner::kGroupPool, h);
    } catch (...) {
    }
}

void Host::TambletCtrl1_TransmitCommandReceive(int32_t h, int32_t status) {
    if (m_requests.TransmitCommandReceive(h, status)) return;
    if (!IsSetup()) {
        ControlVorn::CGITransmitResponse(h, status);
        return;
    }
    DeviceRequestRunner::Control* ctrl = m_components->DeviceControl();
    if (ctrl && status >= 0) ctrl->ReleaseHandleID(DeviceRequestRunner::kTransmitPool, h);
}

void Host::SetMyVornControl() {
    try {
        SessionTable::SetMyVornControl();
    } catch (...) {
    }
}

void Host::SetVornToControlCOM() {
    try {
        if (IsSetup())
            SessionTable::SetupSetVornToControlCOM(*m_components);
        else
            m_components->SetVornToControlCOM();
    } catch (const std::exception& e) {
        LogLine(IsSetup() ? "Form_COM_Main - SetVornToControlCOM" : "Form_COM - SetVornToControlCOM",
                e.what());
    }
}

long Host::Connect2Service(int16_t iZelmNo, const std::string& ZelmIP, int32_t ZelmPort, int32_t ZelmRtspPort,
                           const std::string& ZelmUserName, const std::string& ZelmPassword,
                           const std::string& SoureIP, int32_t SourceRtspPort) {
    return SessionTable::Connect2Service(*m_components, iZelmNo, ZelmIP, ZelmPort, ZelmRtspPort, ZelmUserName,
                                         ZelmPassword, SoureIP, SourceRtspPort);
}

void Host::VornControlCOM_OnResponse(long lServiceID, const std::string& szContent) {
    if (IsSetup()) return;
    try {
        Module_PublicFunction::VornControlCOM_OnResponse(static_cast<int32_t>(lServiceID), szContent);
    } catch (const std::exception& e) {
        LogLine("Form_COM - VornControlCOM_OnResponse", e.what());
    }
}

void Host::VornControlCOM_OnNotifyChannelStatus(long lServiceID, long lChannel, long lStatus) {
    if (IsSetup()) return;
    try {
        SessionTable::VornControlCOM_OnNotifyChannelStatus(lServiceID, lChannel, lStatus);
    } catch (const std::exception& e) {
        LogLine("Form_COM - VornControlCOM_OnNotifyChannelStatus", e.what());
    }
}

void Host::VornControlCOM_OnNotifyServiceStatus(long lServiceID, long lStatus) {
    try {
        if (IsSetup())
            SessionTable::SetupNotifyServiceStatus(lServiceID, lStatus);
        else
            SessionTable::VornControlCOM_OnNotifyServiceStatus(lServiceID, lStatus);
    } catch (const std::exception& e) {
        LogLine("Form_COM - VornControlCOM_OnNotifyServiceStatus", e.what());
    }
}

void Host::VornControlCOM_OnNotifyEvent(long id, const std::string& content) {
    if (IsSetup()) return;
    try {
        if (m_targets) m_targets->Live_ControlCOM_OnNotifyEvent(id, content);
    } catch (...) {
    }
}

void Host::VornControlCOM_OnRequestSnapshot(long lID, long lStatus) {
    if (IsSetup()) return;
    try {
        g_EventSnapshotRequest.iState = lStatus < 0 ? -1 : 2;
        if (m_targets) m_targets->VornControlCOM_OnRequestSnapshot(lID, lStatus);
    } catch (const std::exception& e) {
        LogLine("Form_COM - VornControlCOM_OnRequestSnapshot", e.what());
    }
}

void Host::VeskorCtrl1_ReceiveDevice(long count) {
    if (m_targets) m_targets->VeskorCtrl1_ReceiveDevice(count);
}
void Host::Dravik_OnIMDetect(long ch, long mode, long peak, long peakTime, long count, long start) {
    if (m_targets) m_targets->Dravik_OnIMDetect(ch, mode, peak, peakTime, count, start);
}
void Host::Dravik_OnIMDetectStart(long ch, long mode, long timeInSec, long triggerId) {
    if (m_targets) m_targets->Dravik_OnIMDetectStart(ch, mode, timeInSec, triggerId);
}
void Host::Dravik_OnGetEventPictureResult(long id, const std::string& path, long result, long ts) {
    if (m_targets) m_targets->Dravik_OnGetEventPictureResult(id, path, result, ts);
}
void Host::Dravik_OnGetSnapshot(long id, long index, const std::string& path) {
    if (m_targets) m_targets->Dravik_OnGetSnapshot(id, index, path);
}
void Host::Dravik_OnConvertToAVIResult(long id, long result) {
    if (m_targets) m_targets->Dravik_OnConvertToAVIResult(id, result);
}
void Host::Dravik_OnRemoteHostEvent(long conn, long time, long event, long action, long actionCh,
                                    long actionTrigger, long ch, long extra) {
    if (m_targets)
        m_targets->Dravik_OnRemoteHostEvent(conn, time, event, action, actionCh, actionTrigger, ch, extra);
}

}  // namespace FormCom
