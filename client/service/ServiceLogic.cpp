#include "client/service/ServiceLogic.h"

#include <algorithm>
#include <filesystem>

#include "client/events/StartTimeQuery.h"
#include "common/command/Form_COM.h"
#include "common/command/PendingCommands.h"
#include "common/command/ReplyRouting.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/Module_GetMonitorInfo.h"
#include "common/runtime/Module_Log.h"
#include "common/runtime/Module_PublicFunction_Time.h"
#include "common/startup/EventQueueTable.h"

int16_t g_WallSEQDwell = 0;

namespace {

constexpr int16_t kFirstVornFlagTick = 1790;  // the 120-tick cycle comes due on the first tick
constexpr int16_t kWallSeqDwellSec = 15;
constexpr int32_t kBrandOwnRecorder = 1;
constexpr int32_t kTimeZoneVideoId = 1;

std::string LogTimeNow() {
    return Module_PublicFunction::GeneralDateText(modTimeZone::LocalNow());
}

ModuleCGI::Target TargetOf(const ZelmInfo& z) {
    return {z.sZelm_IP, z.iZelm_HttpPort, z.sZelm_UserName, z.sZelm_Password};
}

int32_t Seconds(std::chrono::seconds s) {
    return static_cast<int32_t>(s.count());
}

}  // namespace

ServiceLogic::ServiceLogic(ServiceSeams& seams, TimerFactory queueTimers, LogFn log,
                           EventReceiverList& receivers)
    : seams_(seams),
      queueTimers_(std::move(queueTimers)),
      log_(std::move(log)),
      receivers_(receivers),
      timeZones_(*this, [this](const std::string& message) { Log(kSource, message); }) {}

ServiceLogic::~ServiceLogic() = default;

void ServiceLogic::Log(const std::string& source, const std::string& message) const {
    if (log_)
        log_(source, message);
    else
        Module_Log::LogSave(Module_Log::kAppTitle, Module_Log::kLogSys, g_LoginUser, source, message);
}

bool ServiceLogic::Form_Load(const ServiceLoadInput& in) {
    if (g_bClosing == kFlagTrue || !in.host || loaded_) return false;
    host_ = in.host;
    const LoadGuard guard([this](const std::string& d) { Log(kSource, d); });
    FormCom::ComponentSet& components = host_->Components();

    // The timers the window's design enables run from its load on.
    for (const ServiceTimerRow& row : kServiceTimers)
        if (row.enabledByForm) guard([&] { seams_.EnableTimer(row.timer); });
    Log("Form_Service - Form_Load : ", LogTimeNow());
    iCloseState = 0;
    guard([&] { seams_.AddTrayIcon(); });
    // The register starts empty, so the first window registered takes slot
    // 0 whether or not the client starts in system mode.
    guard([&] {
        eventQueue_ = std::make_unique<EventQueueTable>(
            queueTimers_, receivers_, [this](const std::string& s, const std::string& d) { Log(s, d); });
    });
    guard([&] { seams_.BuildLanguageMenu(); });
    guard([&] { seams_.EnableTimer(ServiceTimer::Timer_Event); });
    bSystemModeRequest = 0;
    bSystemMode = 0;
    iFullScreenSelCH = -1;
    iVideoWallSelCH = -1;

    guard([&] { components.InitCGI(); });
    guard([&] { components.SetCGITimeout(kCgiTimeoutSec); });
    DetectionSetup::SetMotionDetection(seams_, guard);
    guard([&] {
        seams_.SetDatabasePath((std::filesystem::path(g_AppPath) / "Database" / "").string(), kDatabaseSizes);
    });
    DetectionSetup::OpenAnalyticsStreams(seams_, guard);
    DetectionSetup::ConnectCameraMotionHosts(seams_, bEventListReady, guard);
    guard([&] { host_->SetVornToControlCOM(); });
    guard([&] { timeZones_.Start(in.timeZoneOffsets); });
    guard([&] { seams_.SetTimeOutMSec(kStreamingTimeOutMs); });
    guard([&] { components.SetSearchDeviceMode(kSearchDeviceMode); });

    sSnapshotPath = (std::filesystem::path(g_AppPath) / "Snapshot" / "").string();
    guard([&] { seams_.SetSnapshotPathCaption("[" + sSnapshotPath); });
    // Pop-ups stack upwards from the bottom of the free area, as many rows
    // as fit in it, so a panel at the top of the screen leaves room too.
    guard([&] {
        const ScreenArea area = seams_.FreeArea();
        m_lTaskbarTop = area.bottom;
        const int32_t height = seams_.PopupHeight();
        iPopupRows = static_cast<int16_t>(height > 0 ? std::max(0, area.bottom - area.top) / height : 0);
    });
    // The first and last recording times (lRecStartTime, lRecEndTime) are
    // unknown until the recorders report them.
    for (ZelmInfo& z : g_ZelmInfo) {
        const int channels = std::clamp<int>(z.iZelm_Maxchannel, 0, Module_DB_Access::kMaxChannel);
        std::fill_n(z.lFirstRecTime.begin(), channels, -1);
        std::fill_n(z.lLastRecTime.begin(), channels, -1);
    }
    bStartTimePending = kFlagTrue;
    g_StartTimeQuery.fill({});
    guard([&] { seams_.CreateSubMenu(); });
    guard([&] { seams_.CompleteFullscreenMenu(); });
    iEventSnapshotState = -1;
    g_WallSEQDwell = kWallSeqDwellSec;
    if (g_MonitorCount > 1) std::fill(in.wallSeqFlags.begin(), in.wallSeqFlags.end(), int16_t{0});
    guard([&] { seams_.EnableTimer(ServiceTimer::Timer_CkZelmisLive); });
    iVornFlagTick = kFirstVornFlagTick;
    m_iVornReconnectTicks = 0;
    m_iAutoSearchTicks = 0;
    m_iStartTimeTicks = 0;
    bRecIndexPending = 0;
    guard([&] { seams_.SetLockItems(true, false); });
    guard([&] { seams_.EnableTimer(ServiceTimer::Timer_SynRec); });
    guard([&] { seams_.EnableTimer(ServiceTimer::Timer_Process); });
    // The channel submenus' commands reach the window through their own
    // actions: there is no window procedure to put in front.
    loaded_ = true;
    return true;
}

void ServiceLogic::Reg_Form(const std::string& form_name) {
    const LoadGuard guard([this](const std::string& d) { Log("Form_Service - Reg_Form", d); });
    guard([&] {
        if (eventQueue_) eventQueue_->Reg_Form(form_name);
    });
}

void ServiceLogic::UnReg_Form(const std::string& form_name) {
    const LoadGuard guard([this](const std::string& d) { Log("Form_Service - UnReg_Form", d); });
    guard([&] {
        if (eventQueue_) eventQueue_->UnReg_Form(form_name);
    });
}

int16_t ServiceLogic::iEventQueueCount() const {
    return eventQueue_ ? eventQueue_->QueueCount() : int16_t{0};
}

int16_t ServiceLogic::GetCloseState() const {
    return g_bClosing;
}

void ServiceLogic::CheckGetGIDReturn(int16_t rec, const std::string& reply) {
    timeZones_.CheckGetGIDReturn(rec, reply);
}

void ServiceLogic::GetTimeZoneReturn(int16_t rec, int32_t status, const std::string& zone,
                                     const std::string& summer) {
    timeZones_.GetTimeZoneReturn(rec, status, zone, summer);
}

void ServiceLogic::TimeZoneTick() {
    timeZones_.Tick();
}

bool ServiceLogic::TimeZonesPending() const {
    return timeZones_.Pending();
}

bool ServiceLogic::SendCheck(int16_t rec) {
    const ModuleCGI::Target to = TargetOf(g_ZelmInfo[static_cast<std::size_t>(rec)]);
    const std::string userData =
        Module_Parameter_Main::TransmitUserData(Module_Parameter_Main::kKindGetGid, rec, 0);
    FormCom::ComponentSet& components = host_->Components();
    return PendingCommands::SendPending(1, rec + 1, 0, Module_Parameter_Main::kKindGetGid, [&] {
               return components.GeneralCGI(to, "/getgid.cgi", userData,
                                            Seconds(RecorderTimeZones::kCheckBound));
           }) >= 0;
}

bool ServiceLogic::SendTimeZoneGroup(int16_t rec) {
    const ModuleCGI::Target to = TargetOf(g_ZelmInfo[static_cast<std::size_t>(rec)]);
    FormCom::ComponentSet& components = host_->Components();
    return PendingCommands::SendPending(0, rec + 1, Module_Parameter_Main::kGroupTimeZone, "TimeZone", [&] {
               return components.GetCGIGroupCommand(to, kBrandOwnRecorder,
                                                    Module_Parameter_Main::kGroupTimeZone, kTimeZoneVideoId,
                                                    Seconds(RecorderTimeZones::kGroupBound));
           }) >= 0;
}
