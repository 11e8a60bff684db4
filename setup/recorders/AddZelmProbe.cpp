#include "setup/recorders/AddZelmProbe.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <exception>
#include <filesystem>
#include <limits>

#include "common/command/ModuleCGI.h"
#include "common/command/XmlReply.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/Module_Log.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "setup/cameras/Module_PublicFunction_DeviceType.h"
#include "setup/data/SetupRecords.h"
#include "setup/devicecmd/Module_XML.h"
#include "setup/recorders/RecorderDeviceErrors.h"
#include "setup/shell/WorkingCopies.h"

namespace {

using Module_DB_Access::kMaxChannel;
using Module_DB_Access::kMaxZelm;
using Module_PublicFunction::GetLangText;

constexpr int32_t kAddZelmTimeoutSec = ModuleCGI::kDefaultTimeoutSec;
constexpr const char* kAddZelmSuccess = "RET=\"0\"";

// The items of the capability group the add reads.
enum AddZelmCapabilityItem : std::size_t {
    kCapChannels = 3,    // MaxChannelSupport
    kCapModelCode = 4,   // MaxHDSupport
    kCapManagement = 9,  // CMSSupport
    kCapDeviceType = 10,
    kCapCustomEvent = 11,
};
constexpr std::size_t kTimeSyncSummer = 3, kTimeSyncZone = 4;

// Detection defaults of a channel taken in: every kind off, sensitivities
// 50, 50 and 80.
constexpr int16_t kAddZelmAttackSensitivity = 50, kAddZelmLossSensitivity = 50, kAddZelmWireSensitivity = 80;
constexpr int16_t kAddZelmFreeIconPosition = 4;

std::string AddZelmItem(const DeviceReply& r, std::size_t item) {
    return item < r.items.size() ? r.items[item] : std::string();
}

// A number as a text's leading digits read it (blanks and a sign first); 0
// when there are none.
int64_t AddZelmLeadingNumber(std::string_view t) {
    std::size_t i = 0;
    while (i < t.size() && (t[i] == ' ' || t[i] == '\t')) ++i;
    bool negative = false;
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) negative = t[i++] == '-';
    int64_t v = 0;
    for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i)
        if (v < std::numeric_limits<int32_t>::max()) v = v * 10 + (t[i] - '0');
    return negative ? -v : v;
}

int16_t AddZelmInt16(int64_t v) {
    return static_cast<int16_t>(
        std::clamp<int64_t>(v, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
}

// A yes/no item: a number other than 0, or "true" in any letter case.
bool AddZelmFlag(const std::string& text) {
    if (const std::optional<int32_t> n = XmlReply::Int32Of(text)) return *n != 0;
    std::string t = text;
    t.erase(std::remove(t.begin(), t.end(), ' '), t.end());
    std::transform(t.begin(), t.end(), t.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return t == "true";
}

bool AddZelmSucceeded(const std::string& reply) {
    return reply.find(kAddZelmSuccess) != std::string::npos;
}

void AddZelmResetPresets(ChannelPresetInfo& p) {
    for (std::size_t k = 0; k < p.iPresetNo.size(); ++k) {
        p.iPresetNo[k] = static_cast<int16_t>(k + 1);
        p.sPresetName[k].clear();
        p.sPresetPicture[k].clear();
        p.iPresetValue2[k] = 0;
    }
}

}  // namespace

struct AddZelmProbe::Run {
    uint32_t serial = 0;
    Input in;
    ModuleCGI::Target to;
    int channelTotal = 0;
    int16_t capacity = 0;
    int16_t modelCode = 0;
    bool customEvent = false;
    std::string deviceType;
    bool newerEvents = false;
    int32_t videoPort = 0;
    int16_t zone = 0;
    int16_t summer = 0;
    // The scratch slot the channel dialog fills; shared with the dialog so
    // that it outlives an abandoned run.
    std::shared_ptr<ZelmInfo> zelm;
    std::shared_ptr<VornInfo> vorn;
    std::function<void(Outcome)> done;
};

AddZelmProbe::Copies AddZelmProbe::Copies::Setup() {
    return {&g_ZelmInfoEdit, &g_VornInfoEdit, &g_DetectSettingEdit, &g_EMapGroupEdit, &g_EMapIconEdit};
}

AddZelmProbe::AddZelmProbe(Seams seams, Copies copies) : m_seams(std::move(seams)), m_copies(copies) {}

AddZelmProbe::~AddZelmProbe() {
    *m_alive = false;
}

int AddZelmProbe::ChannelTotal(const ZelmInfoArray& zelm) {
    int total = 0;
    for (const ZelmInfo& z : zelm) {
        if (z.sZelm_IP.empty()) continue;
        total += static_cast<int>(std::count_if(z.sSub_CH_IP.begin(), z.sSub_CH_IP.end(),
                                                [](const std::string& ip) { return !ip.empty(); }));
    }
    return total;
}

bool AddZelmProbe::FirmwareHasNewerEvents(const std::string& reply) {
    if (reply.find("OK") == std::string::npos) return false;
    const std::size_t eq = reply.find('=');
    if (eq == std::string::npos) return false;
    const std::size_t next = reply.find('=', eq + 1);
    const std::string version =
        reply.substr(eq + 1, next == std::string::npos ? std::string::npos : next - eq - 1);
    // The fourth part: what follows the third dot.
    std::size_t at = 0;
    for (int dots = 0; dots < 3; ++dots) {
        at = version.find('.', at);
        if (at == std::string::npos) return false;
        ++at;
    }
    const std::size_t end = version.find('.', at);
    return AddZelmLeadingNumber(version.substr(
               at, end == std::string::npos ? std::string::npos : end - at)) >= kNewerEventBuild;
}

bool AddZelmProbe::CommandsHaveNewerEvents(const std::string& cmdVersion) {
    std::size_t i = 0;
    while (i < cmdVersion.size() && (cmdVersion[i] == ' ' || cmdVersion[i] == '\t')) ++i;
    double v = 0;
    const char* first = cmdVersion.data() + i;
    const auto [end, error] =
        std::from_chars(first, cmdVersion.data() + cmdVersion.size(), v, std::chars_format::fixed);
    return error == std::errc() && end != first && v >= kNewerEventCommands;
}

EMapGroupInfo AddZelmProbe::RecorderMapGroup(int16_t slot, const std::string& name) {
    EMapGroupInfo g;
    g.iMap_Type = 2;
    g.iMap_ID = static_cast<int16_t>(slot + 1);
    g.sName = name;
    g.sParent = "MainMap";
    g.iInfo_Position = kAddZelmFreeIconPosition;
    g.sMap_Path = (std::filesystem::path(g_AppPath) / "MAP" / "map1.jpg").string();
    g.bChanged = -1;
    return g;
}

void AddZelmProbe::ReorderMapGroups(std::vector<EMapGroupInfo>& groups) {
    for (std::size_t i = 0; i + 1 < groups.size(); ++i)
        if (groups[i].iMap_Type == 2 && groups[i + 1].iMap_ID < groups[i].iMap_ID)
            std::swap(groups[i], groups[i + 1]);
}

void AddZelmProbe::Abandon() {
    m_run.reset();
}

void AddZelmProbe::Start(const Input& input, std::function<void(Outcome)> done) {
    if (m_run) return;
    m_run = std::make_unique<Run>();
    Run& run = *m_run;
    run.serial = ++m_serial;
    run.in = input;
    run.done = std::move(done);
    if (!m_copies.zelm || !m_copies.vorn || !m_copies.detect || !m_copies.emapGroups || !m_copies.emapIcons ||
        !m_seams.requests || input.slot < 0 || input.slot >= kMaxZelm) {
        Log("no working copies, requests or slot " + std::to_string(input.slot) + " to add " + input.address +
            " into");
        return Stop(Outcome::Stopped, {});
    }
    run.channelTotal = ChannelTotal(*m_copies.zelm);
    run.to = {input.address, input.httpPort, input.user, input.password, ModuleCGI::kBrandOwnRecorder};
    if (input.user.empty() && input.password.empty()) {
        try {
            const DeviceCredentialsSetting::Credentials c =
                m_seams.defaultAccount ? m_seams.defaultAccount()
                                       : DeviceCredentialsSetting::DefaultCredentials();
            run.to.user = c.userName;
            run.to.password = c.password;
        } catch (const std::exception& e) {
            Log(std::string("the default device account cannot be read: ") + e.what());
            return Stop(Outcome::LoginRefused, GetLangText(44));
        }
    }
    Send(ModuleCGI::CheckLoginRequest(), &AddZelmProbe::OnLogin);
}

void AddZelmProbe::Send(const DeviceRequest& request, void (AddZelmProbe::*next)(const DeviceReply&)) {
    const uint32_t serial = m_run->serial;
    m_seams.requests->Send(m_run->to, request, [this, alive = m_alive, serial, next](const DeviceReply& r) {
        if (!*alive || !m_run || m_run->serial != serial) return;
        // The operator gave the read up: the add ends, nothing to tell.
        if (r.outcome == DeviceOutcome::Cancelled) return Stop(Outcome::Stopped, {});
        (this->*next)(r);
    });
}

void AddZelmProbe::OnLogin(const DeviceReply& r) {
    const int16_t login = ModuleCGI::CheckLoginFromReply(r.Ok() ? r.text : std::string(),
                                                         r.outcome == DeviceOutcome::Unauthorised);
    const int32_t text = login == 401 ? 44 : login == 404 ? 221 : login == 405 ? 139 : login == 1 ? 0 : 7;
    if (text != 0) return Stop(Outcome::LoginRefused, GetLangText(text));
    Send(DeviceRequest::Group(kCapabilityGroup, 0, kCapabilityItems, kAddZelmTimeoutSec),
         &AddZelmProbe::OnCapability);
}

AddZelmProbe::Capability AddZelmProbe::ReadCapability(const DeviceReply& r, const std::string& address) {
    Capability cap;
    const std::string channels = AddZelmItem(r, kCapChannels), code = AddZelmItem(r, kCapModelCode);
    const std::optional<int16_t> capacity = XmlReply::Int16Of(channels), modelCode = XmlReply::Int16Of(code);
    if (!capacity || *capacity < 1 || *capacity > kMaxChannel) {
        cap.fault = address + " reports a channel count \"" + channels + "\", not 1 to " +
                    std::to_string(kMaxChannel);
        return cap;
    }
    if (!modelCode) {
        cap.fault = address + " reports a model code \"" + code + "\" that is no number";
        return cap;
    }
    cap.channels = *capacity;
    cap.modelCode = *modelCode;
    cap.management = AddZelmFlag(AddZelmItem(r, kCapManagement));
    const std::string custom = AddZelmItem(r, kCapCustomEvent);
    cap.customEvent = !custom.empty() && AddZelmLeadingNumber(custom) == 1;
    cap.deviceType = Module_PublicFunction::GetsDeviceType(AddZelmItem(r, kCapDeviceType), cap.modelCode);
    return cap;
}

int32_t AddZelmProbe::ReadStreamingPort(const DeviceReply& r, const std::string& address,
                                        std::string& fault) {
    const std::string port = AddZelmItem(r, 0);
    const std::optional<int32_t> value = XmlReply::Int32Of(port);
    if (!value || *value < 1 || *value > 65535) {
        fault = address + " reports a streaming port \"" + port + "\", not 1 to 65535";
        return 0;
    }
    return *value;
}

bool AddZelmProbe::ReadServiceInfo(const DeviceReply& r, int16_t& zone, int16_t& summer) {
    const std::string reply = r.Ok() ? r.text : std::string();
    // A refusal tells as little as no answer: its zone would be a guess.
    g_ServiceInfo = {};
    if (!AddZelmSucceeded(reply) || Module_XML::Load_ServiceInfo_XML(reply) != 1) return false;
    zone = AddZelmInt16(g_ServiceInfo.lTimeZone);
    summer = g_ServiceInfo.bDSTEnable != 0 ? 1 : 0;
    return true;
}

bool AddZelmProbe::ReadDeviceInfo(const DeviceReply& r, bool& newerEvents) {
    const std::string reply = r.Ok() ? r.text : std::string();
    if (reply.empty()) return false;
    newerEvents = false;
    if (AddZelmSucceeded(reply)) {
        g_DeviceInfo = {};
        Module_XML::Load_DeviceInfo_XML(reply);
        newerEvents = CommandsHaveNewerEvents(g_DeviceInfo.CMDVersion);
    }
    return true;
}

bool AddZelmProbe::ReadTimeSetting(const DeviceReply& r, int16_t& zone, int16_t& summer) {
    const std::string reply = r.Ok() ? r.text : std::string();
    if (reply.empty()) return false;
    if (AddZelmSucceeded(reply)) {
        // What the reply does not name stays as given.
        g_ServiceInfo.lTimeZone = zone;
        g_ServiceInfo.iSummerTime = summer;
        Module_XML::Load_TimeSetting_XML(reply);
        zone = AddZelmInt16(g_ServiceInfo.lTimeZone);
        summer = g_ServiceInfo.iSummerTime;
    }
    return true;
}

void AddZelmProbe::ReadTimeSync(const DeviceReply& r, int16_t& zone, int16_t& summer) {
    zone = AddZelmInt16(AddZelmLeadingNumber(AddZelmItem(r, kTimeSyncZone)));
    summer = AddZelmInt16(AddZelmLeadingNumber(AddZelmItem(r, kTimeSyncSummer)));
}

void AddZelmProbe::OnCapability(const DeviceReply& r) {
    if (!r.Ok()) return StopOnGroupError(r);
    Run& run = *m_run;
    const Capability cap = ReadCapability(r, run.in.address);
    if (!cap.fault.empty()) {
        Log(cap.fault);
        return Stop(Outcome::Stopped, GetLangText(619));
    }
    run.capacity = cap.channels;
    run.modelCode = cap.modelCode;
    run.customEvent = cap.customEvent;
    run.deviceType = cap.deviceType;
    if (run.deviceType.empty() || (Module_DB_Access::IsVornFamily(run.deviceType) && !cap.management))
        return Stop(Outcome::Stopped, GetLangText(619));
    for (const ZelmInfo& z : *m_copies.zelm)
        if (z.sZelm_IP == run.in.address && z.iZelm_HttpPort == run.in.httpPort)
            return Stop(Outcome::Stopped, GetLangText(78));
    if (run.deviceType == "Zelm") return Send(ModuleCGI::GetFWVersionRequest(), &AddZelmProbe::OnFirmware);
    CheckChannelLimit();
}

void AddZelmProbe::OnFirmware(const DeviceReply& r) {
    // No answer is a firmware without the newer events.
    m_run->newerEvents = FirmwareHasNewerEvents(r.Ok() ? r.text : std::string());
    CheckChannelLimit();
}

void AddZelmProbe::CheckChannelLimit() {
    if (m_run->channelTotal >= kChannelLimit)
        return Stop(Outcome::ChannelLimit, GetLangText(716) + "(" + std::to_string(kChannelLimit) + ")");
    Send(DeviceRequest::Group(kStreamingPortGroup, 0, 1, kAddZelmTimeoutSec), &AddZelmProbe::OnStreamingPort);
}

void AddZelmProbe::OnStreamingPort(const DeviceReply& r) {
    if (!r.Ok()) return StopOnGroupError(r);
    Run& run = *m_run;
    std::string fault;
    run.videoPort = ReadStreamingPort(r, run.in.address, fault);
    if (!fault.empty()) {
        Log(fault);
        return Stop(Outcome::Stopped, GetLangText(619));
    }
    if (!m_seams.selectChannels) {
        Log("no channel dialog to add " + run.in.address + " with");
        return Stop(Outcome::Stopped, {});
    }
    const auto slot = static_cast<std::size_t>(run.in.slot);
    run.zelm = std::make_shared<ZelmInfo>((*m_copies.zelm)[slot]);
    run.vorn = std::make_shared<VornInfo>((*m_copies.vorn)[slot]);
    SelectCHLogic::Request request;
    request.address = run.to.ip;
    request.httpPort = run.to.httpPort;
    request.streamingPort = run.videoPort;
    request.user = run.to.user;
    request.password = run.to.password;
    request.iZelm = run.in.slot;
    request.iMaxCH = run.capacity;
    request.iSumCh = static_cast<int16_t>(run.channelTotal);
    request.bMode = false;
    request.sDeviceType = run.deviceType;
    request.zelm = run.zelm.get();
    request.vorn = run.vorn.get();
    request.held = &(*m_copies.zelm)[slot];
    const uint32_t serial = run.serial;
    m_seams.selectChannels(request,
                           [this, alive = m_alive, serial,
                            keep = std::make_pair(run.zelm, run.vorn)](const SelectCHLogic::Result& result) {
                               if (!*alive || !m_run || m_run->serial != serial) return;
                               OnChannels(result);
                           });
}

void AddZelmProbe::OnChannels(const SelectCHLogic::Result& result) {
    // Closed by its frame or cancelled: nothing to tell.
    if (result.bDialogDone == 0 || result.iSelectCHResult == SelectCHLogic::kCancelled ||
        result.iSelectCHResult == SelectCHLogic::kNotWritten)
        return Stop(Outcome::Stopped, {});
    if (result.iSelectCHResult != SelectCHLogic::kChannelsWritten)
        return Stop(Outcome::Stopped, GetLangText(719));
    if (Module_DB_Access::IsVornFamily(m_run->deviceType))
        return Send(DeviceRequest::Xml(Module_XML::Get_ServiceInfo_XML(), DeviceRequest::Access::Read),
                    &AddZelmProbe::OnServiceInfo);
    Send(DeviceRequest::Group(kTimeSyncGroup, 0, kTimeSyncItems, kAddZelmTimeoutSec),
         &AddZelmProbe::OnTimeSync);
}

void AddZelmProbe::OnServiceInfo(const DeviceReply& r) {
    if (!ReadServiceInfo(r, m_run->zone, m_run->summer)) return StopWithDeviceError({}, GetLangText(7));
    Send(DeviceRequest::Xml(kDeviceInfoCommand, DeviceRequest::Access::Read), &AddZelmProbe::OnDeviceInfo);
}

void AddZelmProbe::OnDeviceInfo(const DeviceReply& r) {
    if (!ReadDeviceInfo(r, m_run->newerEvents)) return StopWithDeviceError({}, GetLangText(7));
    if (m_run->deviceType == "Zelm740")
        return Send(DeviceRequest::Xml(Module_XML::Get_TimeSetting_XML(), DeviceRequest::Access::Read),
                    &AddZelmProbe::OnTimeSetting);
    Register();
}

void AddZelmProbe::OnTimeSetting(const DeviceReply& r) {
    if (!ReadTimeSetting(r, m_run->zone, m_run->summer)) return StopWithDeviceError({}, GetLangText(7));
    Register();
}

void AddZelmProbe::OnTimeSync(const DeviceReply& r) {
    if (!r.Ok()) return StopOnGroupError(r);
    ReadTimeSync(r, m_run->zone, m_run->summer);
    Register();
}

void AddZelmProbe::Register() {
    Run& run = *m_run;
    const auto slot = static_cast<std::size_t>(run.in.slot);
    ZelmInfo& z = *run.zelm;
    z.bChanged = -1;
    z.iZelm_Num = static_cast<int16_t>(run.in.slot + 1);
    z.sZelm_Name = run.in.name;
    z.sZelm_IP = run.in.address;
    z.iZelm_HttpPort = run.in.httpPort;
    z.iZelm_VideoPort = run.videoPort;
    // The account that logged in, the default one too: every later request needs it.
    z.sZelm_UserName = run.to.user;
    z.sZelm_Password = run.to.password;
    z.iZelm_Maxchannel = run.capacity;
    z.iZelm_TimeZoneNum = run.zone;
    z.iZelm_SummerTime = run.summer;
    z.sZelm_DeviceType = run.deviceType;
    z.bZelm_N_EventSupport = run.newerEvents ? -1 : 0;
    z.bZelm_CEventSupport = run.customEvent ? -1 : 0;

    DetectSettingInfo detect = (*m_copies.detect)[slot];
    EMapIconInfo icons = (*m_copies.emapIcons)[slot];
    for (std::size_t c = 0; c < static_cast<std::size_t>(kMaxChannel); ++c) {
        detect.bMaliciousAttackEnable[c] = detect.bObjectLossEnable[c] = detect.bTripwireEnable[c] = 0;
        detect.iMaliciousAttackSensitivity[c] = kAddZelmAttackSensitivity;
        detect.iObjectLossSensitivity[c] = kAddZelmLossSensitivity;
        detect.iTripwireSensitivity[c] = kAddZelmWireSensitivity;
        detect.bChanged[c] = -1;
        if (z.sSub_CH_IP[c].empty()) {
            AddZelmResetPresets(z.Preset[c]);
            icons.sParent[c].clear();
        } else {
            icons.sParent[c] = z.sZelm_Name;
        }
        icons.dMapX[c] = icons.dMapY[c] = 0;
        icons.iInfo_Position[c] = kAddZelmFreeIconPosition;
        icons.bChanged[c] = -1;
    }

    // Everything at once: nothing of the add is in the working copies before.
    (*m_copies.zelm)[slot] = z;
    (*m_copies.vorn)[slot] = *run.vorn;
    (*m_copies.detect)[slot] = std::move(detect);
    (*m_copies.emapIcons)[slot] = std::move(icons);
    m_copies.emapGroups->push_back(RecorderMapGroup(run.in.slot, z.sZelm_Name));
    ReorderMapGroups(*m_copies.emapGroups);
    Stop(Outcome::Added, {});
}

void AddZelmProbe::StopOnGroupError(const DeviceReply& r) {
    const std::string error = Module_PublicFunction::GetDeviceErrorText(RecorderDeviceErrors::CodeOf(r));
    StopWithDeviceError(error, error);
}

void AddZelmProbe::StopWithDeviceError(const std::string& errorText, const std::string& message) {
    Log(RecorderDeviceErrors::DetectionErrorLine(errorText, m_run->in.address, m_run->in.httpPort));
    Stop(Outcome::Stopped, message);
}

void AddZelmProbe::Stop(Outcome outcome, const std::string& message) {
    std::unique_ptr<Run> run = std::move(m_run);
    if (!run) return;
    if (!message.empty() && m_seams.inform) m_seams.inform(message);
    if (run->done) run->done(outcome);
}

void AddZelmProbe::Log(const std::string& message) const {
    Module_Log::LogError(m_seams.logSource, message);
}
