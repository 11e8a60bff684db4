#include "setup/cameras/RecorderDetector.h"

#include <algorithm>
#include <exception>

#include "common/command/ModuleCGI.h"
#include "common/command/XmlReply.h"
#include "common/runtime/Module_Log.h"
#include "common/runtime/Module_PublicFunction_Checks.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "setup/cameras/CameraSettingRecords.h"
#include "setup/devicecmd/Module_XML.h"
#include "setup/recorders/AddZelmProbe.h"
#include "setup/recorders/RecorderDeviceErrors.h"
#include "setup/shell/WorkingCopies.h"

namespace {

using Module_PublicFunction::GetLangText;

constexpr int32_t kDetectTimeoutSec = ModuleCGI::kDefaultTimeoutSec;
constexpr const char* kDetectNotice = "Notice";

std::string DetectInformation() {
    return GetLangText(570);
}

int DetectChannelsOf(const ZelmInfo& z) {
    return static_cast<int>(std::count_if(z.sSub_CH_IP.begin(), z.sSub_CH_IP.end(),
                                          [](const std::string& ip) { return !ip.empty(); }));
}

}  // namespace

struct RecorderDetector::Run {
    uint32_t serial = 0;
    int16_t slot = 0;  // 0..15
    Boxes boxes;
    ModuleCGI::Target to;
    int channelTotal = 0;
    int ownChannels = 0;  // the slot's stored channels among them
    bool changedDevice = false;
    int16_t zone = 0;
    int16_t summer = 0;
    // The record being detected; shared with the channel dialog so that it
    // outlives an abandoned run.
    std::shared_ptr<ZelmInfo> zelm;
    std::shared_ptr<VornInfo> vorn;
    std::function<void(const Result&)> done;
};

RecorderDetector::Records RecorderDetector::Records::Window() {
    return {&g_ZelmInfoTmp, &g_VornInfoTmp, &g_ZelmInfoEdit};
}

RecorderDetector::RecorderDetector(Seams seams, Records records)
    : m_seams(std::move(seams)), m_records(records) {}

RecorderDetector::~RecorderDetector() {
    *m_alive = false;
}

std::string RecorderDetector::Trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

void RecorderDetector::Start(int16_t slotNumber, const Boxes& boxes,
                             std::function<void(const Result&)> done) {
    if (m_run) return;
    m_run = std::make_unique<Run>();
    Run& run = *m_run;
    run.serial = ++m_serial;
    run.boxes = boxes;
    run.done = std::move(done);
    if (!m_records.zelm || !m_records.vorn || !m_records.edited || !m_seams.requests || slotNumber < 1 ||
        slotNumber > Module_DB_Access::kMaxZelm) {
        Log("no working records, requests or slot " + std::to_string(slotNumber) + " to detect into");
        return Stop(Outcome::Stopped, false);
    }
    run.slot = static_cast<int16_t>(slotNumber - 1);
    CheckBoxes();
}

void RecorderDetector::CheckBoxes() {
    const Boxes& t = m_run->boxes;
    if (Trimmed(t[kNameBox]).empty())
        return Tell(Outcome::InputRefused, false, GetLangText(553), kDetectNotice, kNameBox);
    const std::string address = Trimmed(t[kAddressBox]);
    if (address.empty())
        return Tell(Outcome::InputRefused, false, GetLangText(593), kDetectNotice, kAddressBox);
    if (Module_PublicFunction::CheckIP(address)) return AfterAddress();
    if (!m_seams.resolve) {
        Log("no resolver for the host name " + address);
        return Tell(Outcome::InputRefused, false, GetLangText(554), kDetectNotice, kAddressBox);
    }
    const uint32_t serial = m_run->serial;
    m_seams.resolve(address, [this, alive = m_alive, serial](bool resolves) {
        if (!*alive || !m_run || m_run->serial != serial) return;
        if (!resolves)
            return Tell(Outcome::InputRefused, false, GetLangText(554), kDetectNotice, kAddressBox);
        AfterAddress();
    });
}

void RecorderDetector::AfterAddress() {
    const Boxes& t = m_run->boxes;
    const std::string address = Trimmed(t[kAddressBox]);
    // The loopback address stands for this workstation, never for a recorder.
    if (address == "127.0.0.1")
        return Tell(Outcome::InputRefused, false, GetLangText(554), DetectInformation(), kAddressBox);
    const std::string port = Trimmed(t[kPortBox]);
    if (port.empty()) return Tell(Outcome::InputRefused, false, GetLangText(594), kDetectNotice, kPortBox);
    const std::optional<int32_t> number = XmlReply::Int32Of(port);
    if (!number || *number < 1 || *number > 65535)
        return Tell(Outcome::InputRefused, false, GetLangText(556), kDetectNotice, kPortBox);
    Login();
}

void RecorderDetector::Login() {
    Run& run = *m_run;
    const ZelmInfoArray& edited = *m_records.edited;
    run.channelTotal = AddZelmProbe::ChannelTotal(edited);
    const ZelmInfo& own = edited[static_cast<std::size_t>(run.slot)];
    run.ownChannels = own.sZelm_IP.empty() ? 0 : DetectChannelsOf(own);
    run.to = {Trimmed(run.boxes[kAddressBox]), *XmlReply::Int32Of(Trimmed(run.boxes[kPortBox])),
              Trimmed(run.boxes[kUserBox]), Trimmed(run.boxes[kPasswordBox]), ModuleCGI::kBrandOwnRecorder};
    const ZelmInfo& held = *m_records.zelm;
    run.changedDevice = run.to.ip != Trimmed(held.sZelm_IP) || run.to.httpPort != held.iZelm_HttpPort;
    if (run.to.user.empty() && run.to.password.empty()) {
        try {
            const DeviceCredentialsSetting::Credentials c =
                m_seams.defaultAccount ? m_seams.defaultAccount()
                                       : DeviceCredentialsSetting::DefaultCredentials();
            run.to.user = c.userName;
            run.to.password = c.password;
        } catch (const std::exception& e) {
            Log(std::string("the default device account cannot be read: ") + e.what());
            return Tell(Outcome::LoginRefused, true, GetLangText(44), DetectInformation(), kUserBox);
        }
    }
    run.zelm = std::make_shared<ZelmInfo>(held);
    run.vorn = std::make_shared<VornInfo>(*m_records.vorn);
    Send(ModuleCGI::CheckLoginRequest(), &RecorderDetector::OnLogin);
}

void RecorderDetector::Send(const DeviceRequest& request, Step next) {
    const uint32_t serial = m_run->serial;
    m_seams.requests->Send(m_run->to, request, [this, alive = m_alive, serial, next](const DeviceReply& r) {
        if (!*alive || !m_run || m_run->serial != serial) return;
        // The operator gave the read up: nothing to tell.
        if (r.outcome == DeviceOutcome::Cancelled) return Stop(Outcome::Stopped, true);
        (this->*next)(r);
    });
}

void RecorderDetector::OnLogin(const DeviceReply& r) {
    const int16_t login = ModuleCGI::CheckLoginFromReply(r.Ok() ? r.text : std::string(),
                                                         r.outcome == DeviceOutcome::Unauthorised);
    const int32_t text = login == 401 ? 44 : login == 404 ? 221 : login == 405 ? 139 : login == 1 ? 0 : 7;
    if (text != 0) return Tell(Outcome::LoginRefused, true, GetLangText(text), DetectInformation(), kUserBox);
    Send(DeviceRequest::Group(AddZelmProbe::kCapabilityGroup, 0, AddZelmProbe::kCapabilityItems,
                              kDetectTimeoutSec),
         &RecorderDetector::OnCapability);
}

void RecorderDetector::OnCapability(const DeviceReply& r) {
    if (!r.Ok()) return StopOnGroupError(r, DetectInformation());
    Run& run = *m_run;
    const AddZelmProbe::Capability cap = AddZelmProbe::ReadCapability(r, run.to.ip);
    if (!cap.fault.empty()) {
        Log(cap.fault);
        return Tell(Outcome::Stopped, true, GetLangText(619), DetectInformation());
    }
    ZelmInfo& z = *run.zelm;
    z.iZelm_Maxchannel = cap.channels;
    z.sZelm_DeviceType = cap.deviceType;
    z.bZelm_CEventSupport = cap.customEvent ? -1 : 0;
    z.bZelm_N_EventSupport = 0;
    if (cap.deviceType.empty() || (Module_DB_Access::IsVornFamily(cap.deviceType) && !cap.management))
        return Tell(Outcome::Stopped, true, GetLangText(619), DetectInformation());
    const ZelmInfoArray& edited = *m_records.edited;
    for (std::size_t i = 0; i < edited.size(); ++i)
        if (static_cast<int16_t>(i) != run.slot && Trimmed(edited[i].sZelm_IP) == run.to.ip &&
            edited[i].iZelm_HttpPort == run.to.httpPort)
            return Tell(Outcome::Stopped, true, GetLangText(78), DetectInformation());
    if (cap.deviceType == "Zelm")
        return Send(ModuleCGI::GetFWVersionRequest(), &RecorderDetector::OnFirmware);
    CheckChannelLimit();
}

void RecorderDetector::OnFirmware(const DeviceReply& r) {
    // No answer is a firmware without the newer events.
    m_run->zelm->bZelm_N_EventSupport =
        AddZelmProbe::FirmwareHasNewerEvents(r.Ok() ? r.text : std::string()) ? -1 : 0;
    CheckChannelLimit();
}

void RecorderDetector::CheckChannelLimit() {
    const Run& run = *m_run;
    if (run.changedDevice && run.channelTotal >= SelectCHLogic::kChannelLimit)
        return Tell(Outcome::Stopped, true,
                    GetLangText(716) + "(" + std::to_string(SelectCHLogic::kChannelLimit) + ")",
                    kDetectNotice);
    Send(DeviceRequest::Group(AddZelmProbe::kStreamingPortGroup, 0, 1, kDetectTimeoutSec),
         &RecorderDetector::OnStreamingPort);
}

void RecorderDetector::OnStreamingPort(const DeviceReply& r) {
    if (!r.Ok()) return StopOnGroupError(r, kDetectNotice);
    Run& run = *m_run;
    std::string fault;
    const int32_t videoPort = AddZelmProbe::ReadStreamingPort(r, run.to.ip, fault);
    if (!fault.empty()) {
        Log(fault);
        return Tell(Outcome::Stopped, true, GetLangText(619), kDetectNotice);
    }
    run.zelm->iZelm_VideoPort = videoPort;
    if (!m_seams.selectChannels) {
        Log("no channel dialog to detect " + run.to.ip + " with");
        return Stop(Outcome::Stopped, true);
    }
    SelectCHLogic::Request request;
    request.address = run.to.ip;
    request.httpPort = run.to.httpPort;
    request.streamingPort = videoPort;
    request.user = run.to.user;
    request.password = run.to.password;
    request.iZelm = run.slot;
    request.iMaxCH = run.zelm->iZelm_Maxchannel;
    request.iSumCh = static_cast<int16_t>(run.channelTotal - run.ownChannels);
    request.bMode = true;
    request.sDeviceType = run.zelm->sZelm_DeviceType;
    request.zelm = run.zelm.get();
    request.vorn = run.vorn.get();
    request.held = m_records.zelm;
    const uint32_t serial = run.serial;
    m_seams.selectChannels(request,
                           [this, alive = m_alive, serial,
                            keep = std::make_pair(run.zelm, run.vorn)](const SelectCHLogic::Result& result) {
                               if (!*alive || !m_run || m_run->serial != serial) return;
                               OnChannels(result);
                           });
}

void RecorderDetector::OnChannels(const SelectCHLogic::Result& result) {
    // Closed by its frame: the detection ends there.
    if (result.bDialogDone == 0 || result.iSelectCHResult == SelectCHLogic::kNotWritten)
        return Stop(Outcome::Stopped, true);
    if (Module_DB_Access::IsVornFamily(m_run->zelm->sZelm_DeviceType))
        return Send(DeviceRequest::Xml(Module_XML::Get_ServiceInfo_XML(), DeviceRequest::Access::Read),
                    &RecorderDetector::OnServiceInfo);
    Send(DeviceRequest::Group(AddZelmProbe::kTimeSyncGroup, 0, AddZelmProbe::kTimeSyncItems,
                              kDetectTimeoutSec),
         &RecorderDetector::OnTimeSync);
}

void RecorderDetector::OnServiceInfo(const DeviceReply& r) {
    Run& run = *m_run;
    // A refusal leaves the video port and zone unknown: as no answer.
    if (!AddZelmProbe::ReadServiceInfo(r, run.zone, run.summer)) {
        Log(RecorderDeviceErrors::DetectionErrorLine({}, run.to.ip, run.to.httpPort));
        return Tell(Outcome::Stopped, false, GetLangText(7), kDetectNotice);
    }
    run.zelm->iZelm_TimeZoneNum = run.zone;
    run.zelm->iZelm_SummerTime = run.summer;
    Send(DeviceRequest::Xml(AddZelmProbe::kDeviceInfoCommand, DeviceRequest::Access::Read),
         &RecorderDetector::OnDeviceInfo);
}

void RecorderDetector::OnDeviceInfo(const DeviceReply& r) {
    Run& run = *m_run;
    bool newer = false;
    if (!AddZelmProbe::ReadDeviceInfo(r, newer)) {
        Log(RecorderDeviceErrors::DetectionErrorLine({}, run.to.ip, run.to.httpPort));
        return Tell(Outcome::Stopped, false, GetLangText(7), kDetectNotice);
    }
    run.zelm->bZelm_N_EventSupport = newer ? -1 : 0;
    if (run.zelm->sZelm_DeviceType == "Zelm740")
        return Send(DeviceRequest::Xml(Module_XML::Get_TimeSetting_XML(), DeviceRequest::Access::Read),
                    &RecorderDetector::OnTimeSetting);
    Commit();
}

void RecorderDetector::OnTimeSetting(const DeviceReply& r) {
    Run& run = *m_run;
    if (!AddZelmProbe::ReadTimeSetting(r, run.zone, run.summer)) {
        Log(RecorderDeviceErrors::DetectionErrorLine({}, run.to.ip, run.to.httpPort));
        return Tell(Outcome::Stopped, false, GetLangText(7), kDetectNotice);
    }
    run.zelm->iZelm_TimeZoneNum = run.zone;
    run.zelm->iZelm_SummerTime = run.summer;
    Commit();
}

void RecorderDetector::OnTimeSync(const DeviceReply& r) {
    if (!r.Ok()) return StopOnGroupError(r, kDetectNotice);
    Run& run = *m_run;
    run.zone = run.zelm->iZelm_TimeZoneNum;
    run.summer = run.zelm->iZelm_SummerTime;
    AddZelmProbe::ReadTimeSync(r, run.zone, run.summer);
    run.zelm->iZelm_TimeZoneNum = run.zone;
    run.zelm->iZelm_SummerTime = run.summer;
    Commit();
}

void RecorderDetector::Commit() {
    Run& run = *m_run;
    ZelmInfo& z = *run.zelm;
    z.sZelm_IP = run.to.ip;
    z.iZelm_HttpPort = run.to.httpPort;
    // The account that logged in, the default one too: every later request needs it.
    z.sZelm_UserName = run.to.user;
    z.sZelm_Password = run.to.password;
    *m_records.zelm = z;
    *m_records.vorn = *run.vorn;
    Stop(Outcome::Detected, true);
}

void RecorderDetector::StopOnGroupError(const DeviceReply& r, const std::string& caption) {
    const std::string error = Module_PublicFunction::GetDeviceErrorText(RecorderDeviceErrors::CodeOf(r));
    Log(RecorderDeviceErrors::DetectionErrorLine(error, m_run->to.ip, m_run->to.httpPort));
    // Shown even when the error has no text.
    Tell(Outcome::Stopped, true, error, caption);
}

void RecorderDetector::Tell(Outcome outcome, bool refresh, const std::string& text,
                            const std::string& caption, int16_t focus) {
    if (!m_run) return;
    if (m_seams.notify) m_seams.notify(text, caption);
    Stop(outcome, refresh, focus);
}

void RecorderDetector::Stop(Outcome outcome, bool refresh, int16_t focus) {
    std::unique_ptr<Run> run = std::move(m_run);
    if (!run) return;
    if (run->done) run->done({outcome, refresh, focus});
}

void RecorderDetector::Log(const std::string& message) const {
    Module_Log::LogError(kLogSource, message);
}

void RecorderDetector::Abandon() {
    m_run.reset();
}
