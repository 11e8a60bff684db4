// The start of the main client without its window: the load sequence that
// prepares the process before the start-up window shows (Form_Load), and
// the step machine that its 100 ms timer drives (Timer100_Timer): the
// configuration tables, the login, the sender and service windows, the
// system-start event, the tidying of the recording index, and last the main
// windows by the login user's start-up settings.
//
// Everything runs on the user-interface thread. A step never runs inside
// another (a message box's own event loop may deliver ticks: they are
// ignored), and no tick does anything while the login dialog is open; its
// closing comes back through LoginClosed(). The window, the windows of other
// parts, the database opening, the instance lock, the monitors and every
// loader come in through the constructor, so tests drive it with fakes and
// no screen. Time comes from the process clock (rt::GetClock()).
#pragma once

#include "client/startup/StartupWindows.h"
#include "common/runtime/Module_GetMonitorInfo.h"
#include "common/startup/StartupDatabase.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QWidget;

// What the logic asks of its own window.
class LoadingView {
public:
    virtual ~LoadingView() = default;
    // The owner of the start-up's message boxes.
    virtual QWidget* Owner() = 0;
    // Applies the current language's texts and fonts to the window.
    virtual void ChangeLanguage() = 0;
    // Load_Desp: the current loading text, painted at once.
    virtual void ShowText(const std::string& text) = 0;
    // lbSlogan.
    virtual void ShowSlogan(const std::string& text) = 0;
    // Starts or stops the 100 ms timer.
    virtual void SetTimerEnabled(bool on) = 0;
    // Shows the login dialog without waiting for it; LoginClosed() follows
    // when it closes, in whatever way.
    virtual void OpenLogin() = 0;
    // The start-up window goes (its timer with it).
    virtual void Unload() = 0;
    // Ends the program normally (the event loop returns).
    virtual void EndProgram() = 0;
};

class LoadingLogic {
public:
    // The configuration loads of the steps; Real() holds the database's,
    // None() does nothing (tests set what they need).
    struct Loaders {
        std::function<void()> GetZelmEx, SetMyVornControl;
        std::function<void()> Get_NewMD_ROI, GetOBLossROI, GetTripWireROI, GetEventInfo;
        std::function<void()> GetUser, LoadGroup, GetEventSet, GetEMapGroup, GetEMapIconEx, GetListenServer;
        std::function<void()> GetScreenLayout, ClearReset;
        std::function<void()> GetFullScreen, GetVideoWall, GetDefaultStart;
        std::function<void(const std::string& owner)> GetMyPattern;
        std::function<int16_t(int16_t recorderNumber)> proTransferZeroSegment;
        std::function<int32_t(int32_t timeStamp, const std::string& user, const std::string& text)>
            SaveSystemLog;
        std::function<void()> loadEventSnapshotStorage, UpdateHDInfoToEventSnapshotStorageArray;
        std::function<void()> InitEventTypeTable;

        static Loaders Real();
        static Loaders None();
    };

    // What opening the database gave.
    struct DatabaseResult {
        StartupDatabase::Failure failure = StartupDatabase::Failure::kNone;
        int32_t upgraded = 1;       // negative: the upgrade failed or the database is of a newer version
        std::string damagedKeptAs;  // a damaged database moved aside under this name
    };

    struct Seams {
        // True when no other main client runs on this installation.
        std::function<bool()> takeInstanceLock;
        // Opens the database, loads the system defaults, upgrades an older file.
        std::function<DatabaseResult()> openConfiguration;
        // The monitors, in the system's order.
        std::function<std::vector<MonitorRect>()> screens;
        // The workstation's own address.
        std::function<std::string()> localAddress;
        Loaders loaders = Loaders::Real();
    };

    // How the load sequence ended.
    enum class LoadOutcome {
        Run,              // the window shows and the step machine runs
        SecondInstance,   // another main client runs; this one ends (0)
        Shutdown,         // asked to end meanwhile (0)
        DatabaseFailure,  // the database could not be opened (reported by the caller; 1)
        UpgradeFailed,    // the upgrade failed or the database is newer (1)
    };

    // The built-in user when no user is configured.
    static constexpr const char* kFreeUser = "Anonymous_Freeuser";
    // Passes of step 19 before the start-up goes on without waiting further.
    static constexpr int kMaxTransferPasses = 10;

    LoadingLogic(LoadingView& view, StartupWindows& windows, Seams seams);

    // The load sequence; on Run the step counter is 1.
    LoadOutcome Form_Load();
    const DatabaseResult& database() const { return database_; }

    // One tick of the 100 ms timer: runs the step named by the counter.
    void Timer100_Timer();
    // The login dialog closed; the login state says how.
    void LoginClosed();

    // Steps 12 and 20 and the device array of step 1.
    void CheckLogin();
    void StartMode();
    void GetDeviceArrayInfo();

    // 0 idle, else the step the next tick runs.
    int16_t step() const { return step_; }
    bool loginOpen() const { return loginOpen_; }

private:
    // One step: its text, the loaders it runs in order, then its own work,
    // which names the step that follows (kNext: the one after it).
    using Load = std::function<void()> Loaders::*;
    using Work = int16_t (LoadingLogic::*)();
    static constexpr int16_t kNext = -1;
    struct StepRow {
        int32_t text;
        std::array<Load, 4> loads;
        Work work;
    };
    static const StepRow kSteps[20];

    int16_t DeviceArrayStep();
    int16_t Login();
    int16_t LoadServiceWindows();
    int16_t LoadVideoWall();
    int16_t LoadPatterns();
    int16_t SystemStart();
    int16_t TransferRecordingIndex();
    int16_t OpenMainWindows();

    bool FinishLogin();
    void EndAfterLogin();
    void OpenByStartupSettings();
    void ShowText(int32_t text, const std::string& suffix = {});
    void Inform(int32_t text, const std::string& detail = {});
    void Step(const char* what, const std::function<void()>& work);

    LoadingView& view_;
    StartupWindows& windows_;
    Seams seams_;
    DatabaseResult database_;
    int16_t step_ = 0;
    bool running_ = false;
    bool loginOpen_ = false;
    int transferPasses_ = 0;
};
