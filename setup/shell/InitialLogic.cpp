#include "setup/shell/InitialLogic.h"

#include "common/config/Module_DB_Access_BasicDefault.h"
#include "common/config/Module_DB_Access_DefaultStart.h"
#include "common/config/Module_DB_Access_Detect.h"
#include "common/config/Module_DB_Access_EMap.h"
#include "common/config/Module_DB_Access_EventTrigger.h"
#include "common/config/Module_DB_Access_FullScreen.h"
#include "common/config/Module_DB_Access_ListenServer.h"
#include "common/config/Module_DB_Access_MDROI.h"
#include "common/config/Module_DB_Access_Pattern.h"
#include "common/config/Module_DB_Access_ScreenLayout.h"
#include "common/config/Module_DB_Access_SnapshotStorage.h"
#include "common/config/Module_DB_Access_SystemLog.h"
#include "common/config/Module_DB_Access_Users.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/LoadGuard.h"
#include "common/runtime/Module_GetMonitorInfo.h"
#include "common/runtime/Module_Log.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "common/runtime/ShutdownRequest.h"
#include "common/runtime/modTimeZone.h"
#include "platform/rt/Clock.h"
#include "setup/cameras/Module_OEM_Brontal.h"
#include "setup/grid/Module_GridProcess.h"
#include "setup/shell/WorkingCopies.h"

#include <algorithm>
#include <utility>

namespace {

void LogLine(const std::string& description) {
    Module_Log::LogError(InitialLogic::kSource, description);
}

}  // namespace

InitialLogic::Loaders InitialLogic::Loaders::Real() {
    namespace D = Module_DB_Access;
    Loaders l;
    l.GetEventSnapshotStorageData = [] { D::GetEventSnapshotStorageData(); };
    l.tables = {
        {"GetZelmEx", [] { D::GetZelmEx(); }},
        {"Get_NewMD_ROI", [] { D::Get_NewMD_ROI(); }},
        {"GetUser", [] { D::GetUser(); }},
        {"LoadGroup", [] { D::LoadGroup(); }},
        {"GetEventSet", [] { D::GetEventSet(); }},
        {"GetEMapGroup", [] { D::GetEMapGroup(); }},
        {"GetEMapIconEx", [] { D::GetEMapIconEx(); }},
        {"GetListenServer", [] { D::GetListenServer(); }},
        {"GetScreenLayout", [] { D::GetScreenLayout(); }},
        {"GetOBLossROI", [] { D::GetOBLossROI(); }},
        {"GetTripWireROI", [] { D::GetTripWireROI(); }},
        {"GetEventInfo", [] { D::GetEventInfo(); }},
    };
    l.GetMyPattern = [](const std::string& owner) { D::GetMyPattern(owner); };
    l.GetDefaultStart = [] { D::GetDefaultStart(); };
    l.GetVideoWall = [] { D::GetVideoWall(); };
    l.InitDeviceTypeLists = [] { Module_OEM_Brontal::InitDeviceTypeLists(); };
    l.SaveSystemLog = [](int32_t t, const std::string& user, const std::string& text) {
        return D::SaveSystemLog(t, user, text);
    };
    return l;
}

InitialLogic::InitialLogic(InitialView& view, WorkingCopies& copies, Seams seams)
    : view_(view), copies_(copies), seams_(std::move(seams)) {}

bool InitialLogic::bInitFormLoad() const {
    return copies_.bInitFormLoad;
}

void InitialLogic::Step(const char* what, const std::function<void()>& work) {
    LoadGuard([what](const std::string& description) { LogLine(std::string(what) + ": " + description); })(
        work);
}

void InitialLogic::End(int code) {
    phase_ = Phase::Ended;
    exitCode_ = code;
    view_.EndProgram(code);
}

void InitialLogic::MarkSessionRecorders(std::span<ZelmInfo> zelms) {
    for (ZelmInfo& z : zelms) {
        if (z.sZelm_IP.empty()) continue;
        const int channels =
            std::min<int>(std::max<int>(z.iZelm_Maxchannel, 0), Module_DB_Access::kMaxChannel);
        bool watched = false;
        for (int c = 0; c < channels && !watched; ++c) {
            const auto i = static_cast<std::size_t>(c);
            watched = z.bSub_CH_Cam_MD_Enabled[i] != 0 || z.bEventSet[i] != 0;
        }
        z.bCamMDSession = watched && z.sZelm_DeviceType == kSessionDeviceType ? kFlagTrue : int16_t{0};
    }
}

void InitialLogic::Form_Load() {
    if (phase_ != Phase::NotStarted) return;
    using Module_PublicFunction::GetLangText;

    Step("SetRoundRegion", [this] { view_.SetRoundRegion(); });
    g_MsgBoxInfoStyle = MsgBoxStyle{};
    g_MsgBoxQuestionStyle = MsgBoxStyle{MsgBoxStyle::Icon::Question, true, false};
    copies_.bInitFormLoad = true;
    Step("GetTimeDifference", [this] {
        g_TimeDifference = seams_.timeDifference ? seams_.timeDifference() : modTimeZone::GetTimeDifference();
    });

    // Before the database is touched: a second start leaves the running
    // program's files exactly as they are. Their language is not known yet,
    // so the notice speaks the locale's.
    if (seams_.takeInstanceLock && !seams_.takeInstanceLock()) {
        Module_PublicFunction::SetLanguage(0);
        phase_ = Phase::Ended;
        view_.Inform(GetLangText(kSecondInstanceText), [this] { End(0); });
        return;
    }

    DatabaseResult database;
    if (seams_.openConfiguration) database = seams_.openConfiguration();
    if (ShutdownRequest::IsSet()) return End(0);
    if (database.failure != StartupDatabase::Failure::kNone) {
        phase_ = Phase::Ended;
        view_.ReportFailure(StartupDatabase::FailureReport(database.failure), [this] { End(1); });
        return;
    }

    Step("WMIGet", [this] {
        const std::vector<MonitorRect> rects = seams_.screens ? seams_.screens() : std::vector<MonitorRect>{};
        Module_GetMonitorInfo::BuildMonitorTable(static_cast<int16_t>(rects.size()), rects);
        const std::string address = seams_.localAddress ? seams_.localAddress() : std::string();
        g_BasicDefault.sSystemIP = address;
        g_BasicDefaultEdit.sSystemIP = address;
        view_.WMIGet();
    });
    // 0 and 99 follow the locale; the number found replaces them in the
    // saved copy too, so that the next save of the system page stores it.
    Step("language", [] {
        Module_PublicFunction::SetLanguage(g_BasicDefault.iLanguage);
        g_BasicDefault.iLanguage = g_Language;
    });
    if (!database.damagedKeptAs.empty()) {
        // The configuration shown is the template's: the operator learns
        // where the damaged file was kept.
        Step("damaged database", [this, &database] {
            view_.Inform(GetLangText(kDamagedDatabaseText) + "\n" + database.damagedKeptAs, {});
        });
    }
    Step("FillLanguageList", [this] { view_.FillLanguageList(); });
    Step("GetEventSnapshotStorageData", [this] { seams_.loaders.GetEventSnapshotStorageData(); });
    Step("Form_SendEvent", [this] { view_.LoadSender(); });
    // An unreadable user table leaves the list as it was: empty.
    g_UserData.clear();
    for (const Loaders::Table& table : seams_.loaders.tables) Step(table.name, table.load);
    Step("g_BasicDefaultEdit", [] { g_BasicDefaultEdit = g_BasicDefault; });
    Step("SystemControl_Frame_Set", [this] { view_.SystemControl_Frame_Set(); });
    Step("PrintSystemInfo", [this] { view_.PrintSystemInfo(); });
    Step("LoadFrame", [this] { view_.LoadFrame(0); });
    Step("SizeServerGrids", [this] { view_.SizeServerGrids(); });
    Step("bCamMDSession", [] { MarkSessionRecorders(g_ZelmInfo); });
    Step("SetVornToControlCOM", [this] {
        if (seams_.startHost) seams_.startHost();
    });
    Step("InitialSetValue", [] { WorkingCopies::InitialSetValue(); });
    Step("ChangeLanguage", [this] { view_.ChangeLanguage(); });

    g_bLoginOK = kFlagTrue;
    if (g_UserData.empty()) {
        // No one could pass a login against a list that was never read.
        LogLine("The user table cannot be read; the program ends");
        phase_ = Phase::Ended;
        view_.ReportFailure(StartupDatabase::FailureReport(StartupDatabase::Failure::kCannotOpen),
                            [this] { End(1); });
        return;
    }
    if (!g_UserData.front().sUser.empty()) {
        phase_ = Phase::Login;
        view_.OpenLogin();
        return;
    }
    g_LoginUserIndex = -1;
    g_LoginUser = Module_DB_Access::kAnonymousUser;
    AfterLogin();
}

void InitialLogic::LoginClosed() {
    if (phase_ != Phase::Login) return;
    if (g_bLoginOK == 0) return End(0);
    AfterLogin();
}

void InitialLogic::AfterLogin() {
    Step("g_LoginUserGroup", [] {
        g_LoginUserGroup = g_LoginUserIndex < 0
                               ? int16_t{0}
                               : g_UserData.at(static_cast<std::size_t>(g_LoginUserIndex)).iGroup;
    });
    Step("TreeList_SelectItem_Show", [this] { view_.ShowPageTree(); });
    Step("GetMyPattern", [this] { seams_.loaders.GetMyPattern(g_LoginUser); });
    Step("GetDefaultStart", [this] { seams_.loaders.GetDefaultStart(); });
    const bool walls = g_MonitorCount > 1;
    if (walls) Step("GetVideoWall", [this] { seams_.loaders.GetVideoWall(); });
    Step("layout copies", [this, walls] {
        if (seams_.userLayoutsLoaded) seams_.userLayoutsLoaded(walls);
    });
    Step("SystemControl_Frame_Set", [this] { view_.SystemControl_Frame_Set(); });
    if (!Module_GridProcess::LoginHasSetupRight())
        Step("OpenDefaultStartConfigFrame", [this] { view_.OpenPage(kDefaultStartPage); });
    Step("InitCGI", [this] {
        if (seams_.initCGI) seams_.initCGI();
    });
    Step("list views", [this] { view_.SetUpListViews(); });
    copies_.bInitFormLoad = false;
    g_bClosing = 0;
    Step("InitDeviceTypeLists", [this] { seams_.loaders.InitDeviceTypeLists(); });
    Step("SaveSystemLog", [this] {
        seams_.loaders.SaveSystemLog(static_cast<int32_t>(rt::GetClock().Now().sec), g_LoginUser, kOpenRow);
    });
    phase_ = Phase::Shown;
    Step("Show", [this] { view_.ShowWindow(); });
}
