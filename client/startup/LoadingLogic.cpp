/*
 * Carries the start-up from the instance check to the opened main windows, in two phases joined by
 * one counter. Form_Load runs once and sets step_ to 1 only when nothing stopped it; after that
 * each timer tick looks up row step_ - 1 of kSteps, shows its text, runs its loaders and its own
 * work, and moves the counter. The login is the one step that can leave the tick unfinished: the
 * timer stops and LoginClosed() picks the sequence up again. Results travel between steps through
 * process-wide globals such as g_ZelmInfo, g_UserData and g_LoginUserGroup, so the order of the
 * rows matters.
 */
#include "client/startup/LoadingLogic.h"

#include "client/startup/StartupGlobals.h"
#include "common/command/SessionTable.h"
#include "common/config/Module_DB_Access_BasicDefault.h"
#include "common/config/Module_DB_Access_DefaultStart.h"
#include "common/config/Module_DB_Access_Detect.h"
#include "common/config/Module_DB_Access_EMap.h"
#include "common/config/Module_DB_Access_EventLog.h"
#include "common/config/Module_DB_Access_EventTrigger.h"
#include "common/config/Module_DB_Access_FullScreen.h"
#include "common/config/Module_DB_Access_ListenServer.h"
#include "common/config/Module_DB_Access_MDROI.h"
#include "common/config/Module_DB_Access_Pattern.h"
#include "common/config/Module_DB_Access_RecIndex.h"
#include "common/config/Module_DB_Access_ScreenLayout.h"
#include "common/config/Module_DB_Access_SnapshotStorage.h"
#include "common/config/Module_DB_Access_SystemLog.h"
#include "common/config/Module_DB_Access_Users.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/DeviceArray.h"
#include "common/runtime/Module_Log.h"
#include "common/runtime/Module_Parameter.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "common/runtime/Module_PublicFunction_Storage.h"
#include "common/runtime/ShutdownRequest.h"
#include "platform/rt/Clock.h"

#include <exception>
#include <stdexcept>

namespace {

constexpr const char* kLoadSource = "Form_Loading - Form_Load";
constexpr const char* kTimer100Source = "Form_Loading - Timer100_Timer";
constexpr const char* kStartModeSource = "Form_Loading - StartMode";

// Numbers of language texts, resolved by GetLangText when they are shown, so the wording follows
// the language set at that moment.
constexpr int32_t kSecondInstanceText = 10;
constexpr int32_t kSloganText = 31;
constexpr int32_t kLoginText = 25;
constexpr int32_t kOpenLoginText = 26;
constexpr int32_t kUnauthorisedText = 139;
constexpr int32_t kInformationCaption = 570;
constexpr int32_t kTransferText = 775;
constexpr int32_t kDamagedDatabaseText = 786;

// Step numbers count from 1 while kSteps counts from 0: step 12 is row 11 (Login) and step 19 is
// row 18 (TransferRecordingIndex). Adding or moving a row means changing these constants too, as
// well as the literal 13 set after a login and the literal 20 in Timer100_Timer.
constexpr int16_t kIdle = 0;
constexpr int16_t kLoginStep = 12;
constexpr int16_t kTransferStep = 19;

// The line carries whatever g_LoginUser holds at that moment, so entries written before the login
// step do not yet name the user who logs in.
void LogLine(const char* source, const std::string& description) {
    Module_Log::LogSave(Module_Log::kAppTitle, Module_Log::kLogSys, g_LoginUser, source, description);
}

}  // namespace

// ---------------------------------------------------------------- loaders

LoadingLogic::Loaders LoadingLogic::Loaders::Real() {
    namespace D = Module_DB_Access;
    // Nothing is loaded here: each lambda reaches the database or the globals only when Form_Load
    // or a step calls it.
    Loaders l;
    l.GetZelmEx = [] { D::GetZelmEx(); };
    l.SetMyVornControl = [] { SessionTable::SetMyVornControl(); };
    l.Get_NewMD_ROI = [] { D::Get_NewMD_ROI(); };
    l.GetOBLossROI = [] { D::GetOBLossROI(); };
    l.GetTripWireROI = [] { D::GetTripWireROI(); };
    l.GetEventInfo = [] { D::GetEventInfo(); };
    l.GetUser = [] { D::GetUser(); };
    l.LoadGroup = [] { D::LoadGroup(); };
    l.GetEventSet = [] { D::GetEventSet(); };
    l.GetEMapGroup = [] { D::GetEMapGroup(); };
    l.GetEMapIconEx = [] { D::GetEMapIconEx(); };
    l.GetListenServer = [] { D::GetListenServer(); };
    l.GetScreenLayout = [] { D::GetScreenLayout(); };
    l.ClearReset = [] { D::ClearReset(); };
    l.GetFullScreen = [] { D::GetFullScreen(); };
    l.GetVideoWall = [] { D::GetVideoWall(); };
    l.GetDefaultStart = [] { D::GetDefaultStart(); };
    l.GetMyPattern = [](const std::string& owner) { D::GetMyPattern(owner); };
    l.proTransferZeroSegment = [](int16_t recorder) { return D::proTransferZeroSegment(recorder); };
    l.SaveSystemLog = [](int32_t t, const std::string& user, const std::string& text) {
        return D::SaveSystemLog(t, user, text);
    };
    l.loadEventSnapshotStorage = [] { D::GetEventSnapshotStorageData(); };
    l.UpdateHDInfoToEventSnapshotStorageArray = [] {
        Module_PublicFunction::UpdateHDInfoToEventSnapshotStorageArray();
    };
    l.InitEventTypeTable = [] { Module_Parameter::InitEventTypeTable(); };
    return l;
}

// Every member gets a callable, because calling an empty std::function throws
// std::bad_function_call. A test can then replace just the loaders it watches.
LoadingLogic::Loaders LoadingLogic::Loaders::None() {
    Loaders l;
    // The loop can only take members of the type std::function<void()>; the three with parameters
    // or results are set one by one below it.
    for (auto* f : {&l.GetZelmEx,
                    &l.SetMyVornControl,
                    &l.Get_NewMD_ROI,
                    &l.GetOBLossROI,
                    &l.GetTripWireROI,
                    &l.GetEventInfo,
                    &l.GetUser,
                    &l.LoadGroup,
                    &l.GetEventSet,
                    &l.GetEMapGroup,
                    &l.GetEMapIconEx,
                    &l.GetListenServer,
                    &l.GetScreenLayout,
                    &l.ClearReset,
                    &l.GetFullScreen,
                    &l.GetVideoWall,
                    &l.GetDefaultStart,
                    &l.loadEventSnapshotStorage,
                    &l.UpdateHDInfoToEventSnapshotStorageArray,
                    &l.InitEventTypeTable})
        *f = [] {};
    l.GetMyPattern = [](const std::string&) {};
    // 0 lies within the 0 to 63 that TransferRecordingIndex takes as finished, so step 19 passes
    // in a single tick.
    l.proTransferZeroSegment = [](int16_t) -> int16_t { return 0; };
    l.SaveSystemLog = [](int32_t, const std::string&, const std::string&) -> int32_t { return 1; };
    return l;
}

// ---------------------------------------------------------------- the load sequence

LoadingLogic::LoadingLogic(LoadingView& view, StartupWindows& windows, Seams seams)
    : view_(view), windows_(windows), seams_(std::move(seams)) {}

// Keeps one failing part of the load sequence from stopping the rest: a std::exception becomes a
// log line that begins with the name in `what`, and the caller goes on with its next statement.
void LoadingLogic::Step(const char* what, const std::function<void()>& work) {
    try {
        work();
    } catch (const std::exception& e) {
        LogLine(kLoadSource, std::string(what) + ": " + e.what());
    }
}

// Shows a message box over the start-up window, with `detail` on a line of its own when there is
// one. Its event loop can deliver timer ticks and a request to end, which is why callers check
// ShutdownRequest afterwards where it matters.
void LoadingLogic::Inform(int32_t text, const std::string& detail) {
    std::string message = Module_PublicFunction::GetLangText(text);
    if (!detail.empty()) message += "\n" + detail;
    Module_PublicFunction::MsgBox(view_.Owner(), message,
                                  Module_PublicFunction::GetLangText(kInformationCaption), g_MsgBoxInfoStyle);
}

LoadingLogic::LoadOutcome LoadingLogic::Form_Load() {
    // Before the database is touched: a second start must leave the running
    // program's database exactly as it is. Its language is not known yet,
    // so the notice speaks the system's.
    if (seams_.takeInstanceLock && !seams_.takeInstanceLock()) {
        Module_PublicFunction::SetLanguage(0);
        // Wrapped in Step so that a notice that fails to show still ends this start as
        // SecondInstance.
        Step("second instance", [this] { Inform(kSecondInstanceText); });
        return LoadOutcome::SecondInstance;
    }

    g_SenderBusyCount.fill(0);
    Step("event types", [this] { seams_.loaders.InitEventTypeTable(); });
    Step("monitors", [this] {
        // Without a screens seam the table is still built, from an empty list and a count of 0.
        const std::vector<MonitorRect> rects = seams_.screens ? seams_.screens() : std::vector<MonitorRect>{};
        Module_GetMonitorInfo::BuildMonitorTable(static_cast<int16_t>(rects.size()), rects);
    });

    // Not wrapped in Step, so an exception from the opening leaves Form_Load. Without the seam,
    // database_ keeps its defaults (no failure, upgraded 1) and passes the checks below.
    if (seams_.openConfiguration) database_ = seams_.openConfiguration();
    // Asked before the failure checks: a request to end that arrives during the opening gives
    // Shutdown, even if the opening failed as well.
    if (ShutdownRequest::IsSet()) return LoadOutcome::Shutdown;
    if (database_.failure != StartupDatabase::Failure::kNone) return LoadOutcome::DatabaseFailure;
    if (database_.upgraded < 0) return LoadOutcome::UpgradeFailed;

    Step("local address", [this] {
        if (seams_.localAddress) g_BasicDefault.sSystemIP = seams_.localAddress();
    });
    // Has to precede ChangeLanguage, the damaged-database notice and the slogan, since all of them
    // take their texts from the current language.
    Step("language", [] { Module_PublicFunction::SetLanguage(g_Language); });
    Step("ChangeLanguage", [this] { view_.ChangeLanguage(); });
    if (!database_.damagedKeptAs.empty()) {
        // The damaged file was kept; the operator learns where, since the
        // configuration the program now shows is the template's.
        Step("damaged database", [this] { Inform(kDamagedDatabaseText, database_.damagedKeptAs); });
        // A request to end closes the notice; the start-up ends there.
        if (ShutdownRequest::IsSet()) return LoadOutcome::Shutdown;
    }
    // Both calls share one Step: if the load throws, the update of the array is skipped too.
    Step("event snapshot storage", [this] {
        seams_.loaders.loadEventSnapshotStorage();
        seams_.loaders.UpdateHDInfoToEventSnapshotStorageArray();
    });
    Step("slogan", [this] { view_.ShowSlogan(Module_PublicFunction::GetLangText(kSloganText)); });
    g_ZelmUserID.fill(0);
    Step("window state", [] { StartupGlobals::SizeWindowState(g_MonitorCount); });

    // Arms the step machine. Until here the counter is 0, so a tick delivered by one of the
    // message boxes above does nothing.
    step_ = 1;
    return LoadOutcome::Run;
}

// ---------------------------------------------------------------- the step machine

const LoadingLogic::StepRow LoadingLogic::kSteps[20] = {
    {17, {&Loaders::GetZelmEx, &Loaders::SetMyVornControl}, &LoadingLogic::DeviceArrayStep},
    {18,
     {&Loaders::Get_NewMD_ROI, &Loaders::GetOBLossROI, &Loaders::GetTripWireROI, &Loaders::GetEventInfo},
     nullptr},
    {19, {&Loaders::GetUser}, nullptr},
    {20, {&Loaders::LoadGroup}, nullptr},
    {21, {&Loaders::GetEventSet}, nullptr},
    {22, {&Loaders::GetEMapGroup}, nullptr},
    {0, {&Loaders::GetEMapIconEx}, nullptr},
    {0, {&Loaders::GetListenServer}, nullptr},
    {23, {&Loaders::GetScreenLayout}, nullptr},
    {0, {&Loaders::ClearReset}, nullptr},
    // The components are linked into the program: a first run has nothing
    // to register, and the step only keeps its text on the screen.
    {24, {}, nullptr},
    {0, {}, &LoadingLogic::Login},
    {28, {}, &LoadingLogic::LoadServiceWindows},
    {0, {&Loaders::GetFullScreen}, nullptr},
    {0, {}, &LoadingLogic::LoadVideoWall},
    {27, {}, &LoadingLogic::LoadPatterns},
    {0, {&Loaders::GetDefaultStart}, nullptr},
    {0, {}, &LoadingLogic::SystemStart},
    {kTransferText, {}, &LoadingLogic::TransferRecordingIndex},
    {0, {}, &LoadingLogic::OpenMainWindows},
};

void LoadingLogic::ShowText(int32_t text, const std::string& suffix) {
    view_.ShowText(Module_PublicFunction::GetLangText(text) + suffix);
}

void LoadingLogic::Timer100_Timer() {
    // Asked to end (the event loop is on its way out): no further step.
    if (ShutdownRequest::IsSet()) return;
    // running_ turns away ticks that arrive while a step is inside a nested event loop, and
    // loginOpen_ those during the login dialog. The range check keeps step_ - 1 inside the 20 rows
    // of kSteps.
    if (g_bClosing != 0 || running_ || loginOpen_ || step_ < 1 || step_ > 20) return;
    running_ = true;
    const int16_t step = step_;
    // The successor is fixed before the work starts, so a step that throws is logged and the
    // sequence still moves on. If Get_NewMD_ROI throws in step 2, that row's other three loaders
    // are skipped and step 3 follows.
    int16_t next = step == 20 ? kIdle : static_cast<int16_t>(step + 1);
    try {
        const StepRow& row = kSteps[step - 1];
        // A row with text 0 leaves the previous step's text on the screen.
        if (row.text != 0) ShowText(row.text, step == kTransferStep ? "." : "");
        // A row has four places for loaders; the unused ones are null.
        for (const Load load : row.loads) {
            if (load != nullptr) (seams_.loaders.*load)();
        }
        const int16_t chosen = row.work != nullptr ? (this->*row.work)() : kNext;
        if (chosen != kNext) next = chosen;
    } catch (const std::exception& e) {
        LogLine(kTimer100Source, e.what());
        if (step == kLoginStep) {
            // The start never goes on without a login or the built-in user.
            loginOpen_ = false;
            // The login may have failed after the timer was stopped, so the flag is cleared and
            // the program is ended here instead of waiting for a dialog.
            EndAfterLogin();
            next = kIdle;
        }
    }
    // The login's end may already have moved the counter.
    if (step_ == step) step_ = next;
    running_ = false;
}

int16_t LoadingLogic::DeviceArrayStep() {
    GetDeviceArrayInfo();
    return kNext;
}

void LoadingLogic::GetDeviceArrayInfo() {
    try {
        DeviceArray::GetDeviceArrayInfo(g_ZelmInfo);
    } catch (...) {
        // The entries made so far stay; the build says nothing.
    }
}

// Works with the counter check at the end of Timer100_Timer. With no users, CheckLogin sets step_
// to 13; a dialog refused before OpenLogin returns sets it to 0. Either way step_ is no longer 12,
// so the value chosen from this kNext is dropped and the 13 or 0 stands.
int16_t LoadingLogic::Login() {
    CheckLogin();
    // While the dialog is open the step stays; otherwise the login already
    // moved the counter (to the next step, or to idle as the program ends).
    return loginOpen_ ? kLoginStep : kNext;
}

// Only the first entry of g_UserData decides: an empty list, or a first entry without a name,
// means the built-in user, and no dialog opens.
void LoadingLogic::CheckLogin() {
    ShowText(kLoginText);
    if (!g_UserData.empty() && !g_UserData.front().sUser.empty()) {
        ShowText(kOpenLoginText);
        // Cleared before the dialog opens, so that closing it without a successful login makes
        // FinishLogin refuse.
        g_bLoginOK = 0;
        // No tick may run a step while the dialog is open; its closing comes
        // back through LoginClosed(), perhaps before OpenLogin returns.
        loginOpen_ = true;
        view_.SetTimerEnabled(false);
        view_.OpenLogin();
        return;
    }
    // Index -1 stands for the built-in user, who has no entry in g_UserData; FinishLogin gives it
    // group 0. The nonzero g_bLoginOK lets FinishLogin accept it. The timer was not stopped on
    // this path, so it need not be restarted.
    g_LoginUserIndex = -1;
    g_LoginUser = kFreeUser;
    g_bLoginOK = -1;
    if (FinishLogin()) {
        step_ = 13;
    } else {
        EndAfterLogin();
    }
}

void LoadingLogic::LoginClosed() {
    // A closing reported twice, or without an open dialog, changes nothing.
    if (!loginOpen_) return;
    loginOpen_ = false;
    bool goOn = false;
    try {
        goOn = FinishLogin();
    } catch (const std::exception& e) {
        LogLine(kTimer100Source, e.what());
    }
    // Reached by a refused login and also when FinishLogin throws: both end the program.
    if (!goOn) {
        EndAfterLogin();
        return;
    }
    // The counter moves before the timer starts, so the next tick runs step 13 and not the login
    // again.
    step_ = 13;
    view_.SetTimerEnabled(true);
}

// Turns the login state into the user's group and returns false when no login succeeded. An index
// of 2 takes the group of g_UserData entry 2; an index outside the list makes at() throw, which
// LoginClosed and Timer100_Timer both catch and treat as a failed login.
bool LoadingLogic::FinishLogin() {
    if (g_bLoginOK == 0) return false;
    if (g_LoginUserIndex == -1) {
        g_LoginUserGroup = 0;
    } else {
        g_LoginUserGroup = g_UserData.at(static_cast<size_t>(g_LoginUserIndex)).iGroup;
    }
    return true;
}

// The single way out for a failed login. The counter and g_bClosing are set before the window
// goes, so a tick that still arrives meanwhile finds nothing to run.
void LoadingLogic::EndAfterLogin() {
    step_ = kIdle;
    g_bLoginOK = 0;
    g_bClosing = -1;
    view_.SetTimerEnabled(false);
    view_.Unload();
    view_.EndProgram();
}

// A window that does not load costs only a log line; the start-up continues without it.
int16_t LoadingLogic::LoadServiceWindows() {
    if (!windows_.LoadSender()) LogLine(kTimer100Source, "The notification sender window did not load");
    if (!windows_.LoadService()) LogLine(kTimer100Source, "The service window did not load");
    return kNext;
}

int16_t LoadingLogic::LoadVideoWall() {
    // OpenByStartupSettings opens walls only with more than one monitor, so with a single one the
    // table is not read.
    if (g_MonitorCount > 1) seams_.loaders.GetVideoWall();
    return kNext;
}

int16_t LoadingLogic::LoadPatterns() {
    // The patterns are loaded by owner, so this step has to come after the login has settled
    // g_LoginUser.
    seams_.loaders.GetMyPattern(g_LoginUser);
    return kNext;
}

int16_t LoadingLogic::SystemStart() {
    windows_.RunEventAction("S1", -1, "");
    std::string text = "Open ";
    text += Module_Log::kAppTitle;
    seams_.loaders.SaveSystemLog(static_cast<int32_t>(rt::GetClock().Now().sec), g_LoginUser, text);
    return kNext;
}

// Makes one pass over the configured recorders per tick, which lets the window's event loop run
// between passes. Slot i of g_ZelmInfo is recorder number i + 1, and slots without an address are
// skipped.
int16_t LoadingLogic::TransferRecordingIndex() {
    bool again = false;
    for (int16_t i = 0; i < Module_DB_Access::kMaxZelm; ++i) {
        if (g_ZelmInfo[static_cast<size_t>(i)].sZelm_IP.empty()) continue;
        ShowText(kTransferText, ".");
        const int16_t moved = seams_.loaders.proTransferZeroSegment(static_cast<int16_t>(i + 1));
        // A result from 0 to 63 means this recorder is finished. A result of 64 or -1, for
        // example, asks for another pass, and that pass visits all configured recorders again.
        if (moved < 0 || moved > 63) again = true;
    }
    if (!again) return kNext;
    // Counts only passes that left something to do: after nine of them the step repeats, and the
    // tenth logs the line and goes on to step 20.
    if (++transferPasses_ >= kMaxTransferPasses) {
        // The rest waits for the next start rather than holding this one.
        LogLine(kTimer100Source, "The recording index was still being settled after " +
                                     std::to_string(kMaxTransferPasses) + " passes; the start-up goes on");
        return kNext;
    }
    // Naming its own step leaves the counter at 19, so the next tick makes the next pass.
    return kTransferStep;
}

int16_t LoadingLogic::OpenMainWindows() {
    StartMode();
    return kIdle;
}

// ---------------------------------------------------------------- opening the windows

void LoadingLogic::StartMode() {
    try {
        OpenByStartupSettings();
    } catch (const std::exception& e) {
        // The windows opened so far stay; the start-up window still goes,
        // so the operator is not left with it on the screen.
        LogLine(kStartModeSource, e.what());
    }
    // Done after a failure as well. Back in Timer100_Timer the counter no longer equals 20, so it
    // stays idle.
    step_ = kIdle;
    view_.SetTimerEnabled(false);
    view_.Unload();
}

void LoadingLogic::OpenByStartupSettings() {
    // One address per slot, empty ones included, so positions in the list match those in
    // g_ZelmInfo.
    std::vector<std::string> addresses;
    for (const auto& z : g_ZelmInfo) addresses.push_back(z.sZelm_IP);
    Module_PublicFunction::CheckAllCHEmpty(view_.Owner(), addresses);
    // A request to end that came while the reminder was open: no marker of a
    // running program and no main window on the way out.
    if (ShutdownRequest::IsSet()) return;
    Module_Log::LogSave("", Module_Log::kMarker, "", "", "");

    // A hidden start opens no window at all, whatever the start-up settings below say.
    if (g_BasicDefault.bStartupToHide != 0) {
        windows_.SetHideInSystem();
        return;
    }
    const DefaultStartInfo& start = g_DefaultStart;
    if (start.iForm_MainViewer != 0) {
        windows_.OpenWindow(StartupWindow::MainViewer, 0, 0);
    } else {
        windows_.EnableMainViewerItem();
    }
    if (start.iForm_EMapView != 0) windows_.OpenWindow(StartupWindow::EMapMonitor, 0, 0);
    if (start.iForm_EventMonitor != 0) windows_.OpenWindow(StartupWindow::EventMonitor, 0, 0);
    // One full-screen window per monitor: an entry beyond them has none.
    const size_t screens = g_MonitorCount > 0 ? static_cast<size_t>(g_MonitorCount) : 0;
    // Stops at the shorter of the stored list and the monitors: with {1, 0, 1} and two monitors
    // only index 0 opens. A monitor without a FullScreenSEQ entry gets mode 0.
    for (size_t i = 0; i < start.FullScreenOpen.size() && i < screens; ++i) {
        if (start.FullScreenOpen[i] == 0) continue;
        const int16_t mode = i < start.FullScreenSEQ.size() ? start.FullScreenSEQ[i] : int16_t{0};
        windows_.OpenWindow(StartupWindow::FullScreen, static_cast<int16_t>(i), mode);
    }
    if (start.iForm_PlayBack != 0) {
        const auto group = static_cast<size_t>(g_LoginUserGroup);
        // The sign is tested first because a negative group turns into a huge size_t; the size
        // test then guards the lookup. Without the right the operator gets a notice, and the
        // remaining windows still open.
        const bool allowed =
            g_LoginUserGroup >= 0 && group < g_UserGroup.size() && g_UserGroup[group].bPlaybackEn != 0;
        if (allowed) {
            windows_.OpenWindow(StartupWindow::PlayBack, 0, 0);
        } else {
            Inform(kUnauthorisedText);
        }
    }
    // With one monitor the work ends here: the walls, the console and the wall sequence are opened
    // only with two or more.
    if (g_MonitorCount <= 1) return;
    for (size_t i = 0; i < g_ScreenVideoWall.size(); ++i) {
        // -1 marks a wall that is not opened. Walls are numbered from 1, so slot 0 opens wall 1.
        if (g_ScreenVideoWall[i] != -1)
            windows_.OpenWindow(StartupWindow::VideoWall, static_cast<int16_t>(i + 1), 0);
    }
    if (start.iForm_Console != 0) windows_.OpenWindow(StartupWindow::Console, 0, 0);
    // Looks at the first four walls only and starts the sequence at most once, at the first opened
    // wall whose display mode is 1.
    for (size_t i = 0; i < 4 && i < g_ScreenVideoWall.size(); ++i) {
        if (g_ScreenVideoWall[i] == -1) continue;
        if (i < g_VideoWallInfo.size() && g_VideoWallInfo[i].iDS_DisplayMode == 1) {
            windows_.StartWallSequence();
            break;
        }
    }
}
