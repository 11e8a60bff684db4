// The setup program's start, without its window: the load of the setup
// window (Form_Initial) as one pass of steps in a fixed order, from the
// event loop:
//
//    1  the window's rounded outline; the message-box styles
//    5  the start flag (WorkingCopies::bInitFormLoad) set
//    6  the workstation's UTC offset (g_TimeDifference)
//   15  one setup program per installation folder: taken before the
//       database is touched; a second start tells "Program has been
//       opened !" (10) in the locale's language and ends, the running
//       one's files untouched
//  7-11 the database opened (from the template when missing or damaged),
//       its system defaults loaded and an older one upgraded
//       (StartupDatabase::OpenConfiguration); one that cannot serve is
//       reported to the operator and the program ends
//    9  the monitors and the workstation's address into both copies of the
//       system defaults (g_MonitorCount); the system page's probe
//  10-13 the language: 0 and 99 become the locale's, kept in the saved
//       copy so a save stores it; its character set and box styles
//   14  the language pictures of the system page
//   16  the snapshot storages; 17 the notification sender, hidden
//   18  the shared tables, in the order of Loaders::tables
//   19  the working copy of the system defaults; 20 the system page
//       filled and shown; 21 the server page's grids sized
//   22  which recorders need a session (MarkSessionRecorders)
//   23  the component host started and those sessions opened, without
//       waiting for any of them
//   24  every working copy made (WorkingCopies::InitialSetValue)
//   25  the window captioned (ChangeLanguage)
//   26  the login: with users, the login dialog, opened without waiting;
//       the steps after it run once it closes (LoginClosed). Without users
//       the built-in user "Anonymous_Freeuser" (index -1, group 0). A user
//       table that cannot be read ends the program with the failure report
//       (no one could pass the login). Exit in the dialog ends it.
//   27  the page tree of the login user's group
//  28-30 the login user's patterns, start-up record and (with more than one
//       monitor) video walls; their part takes its working copies
//   31  the system page filled again from the working copies
//   32  a group without the set-up right opens the start-up layout page (15)
//   33  the device command engine started (again: its result unread)
//   34  the list views of the pattern and e-map pages
//   35  the start flag cleared, g_bClosing 0
//   36  the device-type code lists
//   37  the system-log row "Open Harlowe" for the login user, in UTC seconds
//
// and then the window shows. A step that fails is one log line under
// "Form_Initial - Form_Load" and the next runs. Nothing here waits: every
// box opens and continues in its answer, the sessions report by event.
// Everything runs on the user-interface thread.
#pragma once

#include "common/startup/StartupDatabase.h"

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/Module_GetMonitorInfo.h"

class QWidget;
class WorkingCopies;

// What the start-up asks of its window and of the pages in it.
class InitialView {
public:
    virtual ~InitialView() = default;
    // The owner of the start-up's boxes.
    virtual QWidget* Owner() = 0;
    // Step 1: the rounded outline.
    virtual void SetRoundRegion() = 0;
    // A box with `text`, caption text 570 and the information style, opened
    // without waiting; `closed` (when given) runs once it is closed.
    virtual void Inform(const std::string& text, std::function<void()> closed) = 0;
    // The report of a start that cannot go on, also written to standard
    // error; `closed` runs once it is closed.
    virtual void ReportFailure(const std::string& report, std::function<void()> closed) = 0;
    // The system page's parts of the start: its probe (its one-second
    // timer started), its language list from the window's pictures, its
    // fields from g_BasicDefaultEdit and its fixed information rows.
    virtual void WMIGet() = 0;
    virtual void FillLanguageList() = 0;
    virtual void SystemControl_Frame_Set() = 0;
    virtual void PrintSystemInfo() = 0;
    // Shows page `page` (0 to 17) alone.
    virtual void LoadFrame(int16_t page) = 0;
    // The notification server page's four list grids, 1401 twips high.
    virtual void SizeServerGrids() = 0;
    // The hidden notification sender, loaded for the life of the program.
    virtual void LoadSender() = 0;
    virtual void ChangeLanguage() = 0;
    // Shows the login dialog without waiting; LoginClosed() follows when it
    // closes, in whatever way.
    virtual void OpenLogin() = 0;
    // The page tree for the login user's group.
    virtual void ShowPageTree() = 0;
    // Opens page code `code` as a click on its node does.
    virtual void OpenPage(int16_t code) = 0;
    // The pages' list views (pattern page, e-map page) in the language.
    virtual void SetUpListViews() = 0;
    // The start is done: the window shows, centred.
    virtual void ShowWindow() = 0;
    // Ends the program with `code` (the event loop returns).
    virtual void EndProgram(int code) = 0;
};

class InitialLogic {
public:
    static constexpr const char* kSource = "Form_Initial - Form_Load";
    static constexpr const char* kOpenRow = "Open Harlowe";
    // The one device type whose recorders hold a session in the setup program.
    static constexpr const char* kSessionDeviceType = "Zelm740";
    static constexpr int32_t kSecondInstanceText = 10;
    static constexpr int32_t kDamagedDatabaseText = 786;
    static constexpr int16_t kDefaultStartPage = 15;

    // The split modes the layout, start-up and video-wall pages offer.
    static constexpr std::array<int16_t, 9> vSplitModes{1, 4, 6, 9, 13, 16, 25, 36, 64};

    // What opening the database gave.
    struct DatabaseResult {
        StartupDatabase::Failure failure = StartupDatabase::Failure::kNone;
        std::string damagedKeptAs;  // a damaged database moved aside under this name
    };

    // The loads of the steps; Real() holds the database's.
    struct Loaders {
        struct Table {
            const char* name;
            std::function<void()> load;
        };
        std::function<void()> GetEventSnapshotStorageData;
        // Step 18, in this order.
        std::vector<Table> tables;
        std::function<void(const std::string& owner)> GetMyPattern;
        std::function<void()> GetDefaultStart, GetVideoWall;
        std::function<void()> InitDeviceTypeLists;
        std::function<int32_t(int32_t timeStamp, const std::string& user, const std::string& text)>
            SaveSystemLog;

        static Loaders Real();
    };

    struct Seams {
        // True when no other setup program runs on this installation.
        std::function<bool()> takeInstanceLock;
        std::function<DatabaseResult()> openConfiguration;
        // The monitors, in the system's order, and the workstation's own
        // address.
        std::function<std::vector<MonitorRect>()> screens;
        std::function<std::string()> localAddress;
        // Local time minus UTC in seconds, now.
        std::function<int32_t()> timeDifference;
        // Step 23: the component host made and the needed sessions started
        // (SetupHost::Start); must not wait for a recorder.
        std::function<void()> startHost;
        // Step 33: the device command engine's start.
        std::function<void()> initCGI;
        // After steps 28-30: the login user's layout records take their
        // working copies from what was loaded (walls: the video walls were).
        std::function<void(bool walls)> userLayoutsLoaded;
        Loaders loaders = Loaders::Real();
    };

    enum class Phase : uint8_t {
        NotStarted,
        Login,  // the login dialog is open
        Shown,  // the start is done and the window shows
        Ended,  // the program ends (second instance, a refusal, Exit at the login)
    };

    InitialLogic(InitialView& view, WorkingCopies& copies, Seams seams);

    // The load of the window; runs once.
    void Form_Load();
    // The login dialog closed; the login state says how.
    void LoginClosed();

    Phase phase() const { return phase_; }
    // The code the program ends with once Ended.
    int exitCode() const { return exitCode_; }
    // True while the load runs (from step 5 to step 35).
    bool bInitFormLoad() const;

    // Step 22 over `zelms`: a slot with an address needs a session exactly
    // when its device type is "Zelm740" and one of its channels in use has
    // camera motion detection or the event set-up on; a slot without an
    // address keeps its flag.
    static void MarkSessionRecorders(std::span<ZelmInfo> zelms);

private:
    void AfterLogin();
    void End(int code);
    void Step(const char* what, const std::function<void()>& work);

    InitialView& view_;
    WorkingCopies& copies_;
    Seams seams_;
    Phase phase_ = Phase::NotStarted;
    int exitCode_ = 0;
};
