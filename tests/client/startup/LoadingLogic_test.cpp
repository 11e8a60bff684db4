// The start-up's load sequence and step machine on fakes: no screen, no
// database; the loaders are stand-ins that fill the tables a case needs.
#include "client/startup/LoadingLogic.h"
#include "common/runtime/ShutdownRequest.h"

#include "client/startup/StartupGlobals.h"
#include "common/config/Module_DB_Access_BasicDefault.h"
#include "common/config/Module_DB_Access_DefaultStart.h"
#include "common/config/Module_DB_Access_FullScreen.h"
#include "common/config/Module_DB_Access_ScreenLayout.h"
#include "common/config/Module_DB_Access_Users.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/DeviceArray.h"
#include "common/runtime/Module_GetMonitorInfo.h"
#include "tests/client/startup/StartupFakes.h"
#include "tests/support/TestClock.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

using namespace startuptest;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using Outcome = LoadingLogic::LoadOutcome;

namespace {

// Lays the monitors side by side, each 1920 by 1080 and given as left, top, right, bottom.
// Screens(2) yields {0, 0, 1920, 1080} and {1920, 0, 3840, 1080}; a count of 0 yields an empty
// list.
std::vector<MonitorRect> Screens(int count) {
    std::vector<MonitorRect> rects;
    for (int i = 0; i < count; ++i) rects.push_back({1920 * i, 0, 1920 * (i + 1), 1080});
    return rects;
}

// The seams capture the fixture and read its fields when they are called, so a case can change
// monitors_, storedLanguage_, database_ or otherInstance_ after SetUp as long as it does so before
// Form_Load runs.
class LoadingLogicTest : public ::testing::Test {
protected:
    // Pins the locale first, so that a text or language chosen from it doesn't depend on the
    // machine running the tests.
    void SetUp() override {
        ::setenv("LC_ALL", "C", 1);
        // True means the lock was obtained, hence the negation of otherInstance_.
        seams_.takeInstanceLock = [this] {
            ++lockTakes_;
            return !otherInstance_;
        };
        // Sets g_Language as a side effect before it returns the result, so the stored language
        // reaches the logic through the global and not through database_.
        seams_.openConfiguration = [this] {
            ++opens_;
            g_Language = storedLanguage_;
            return database_;
        };
        seams_.screens = [this] { return Screens(monitors_); };
        seams_.localAddress = [] { return std::string("192.0.2.7"); };
        // Must come before the SaveSystemLog assignment, since it replaces the whole set of
        // loaders.
        seams_.loaders = LoadingLogic::Loaders::None();
        // Flattens a row to "time user text", the form the cases compare against, and returns 1
        // for one row written.
        seams_.loaders.SaveSystemLog = [this](int32_t t, const std::string& user, const std::string& text) {
            systemLog_.push_back(std::to_string(t) + " " + user + " " + text);
            return 1;
        };
        // These globals outlive a test, so each test starts from default settings and from a full
        // set of groups without rights; the login group indexes that table.
        g_DefaultStart = Module_DB_Access::NewDefaultStart();
        g_UserGroup.assign(Module_DB_Access::kGroupCount, UserGroupItem{});
    }
    void TearDown() override { ::unsetenv("LC_ALL"); }

    // Builds a new logic on the same fakes, so a case loop can call it repeatedly while counters
    // and message lists keep adding up. It uses EXPECT because the ASSERT macros need a function
    // returning void. The reference holds until the next call.
    LoadingLogic& Start() {
        logic_ = std::make_unique<LoadingLogic>(view_, windows_, seams_);
        EXPECT_EQ(logic_->Form_Load(), Outcome::Run);
        return *logic_;
    }
    // Ticks until the step machine is idle or waits for the login (bounded).
    void Tick(int limit = 100) {
        // Step 0 means idle. The limit turns a machine that never finishes into a failed
        // expectation in the caller instead of a hang.
        for (int i = 0; i < limit && logic_->step() != 0 && !logic_->loginOpen(); ++i)
            logic_->Timer100_Timer();
    }
    // Replaces the user table; a user's place in the list becomes its index, so in {"alice", 2},
    // {"bob", 5} bob has index 1 and group 5. Being static, it can be called from loader lambdas
    // that capture nothing.
    static void Users(std::initializer_list<std::pair<std::string, int16_t>> users) {
        g_UserData.clear();
        for (const auto& [name, group] : users) {
            UserDataItem u;
            u.sUser = name;
            u.iGroup = group;
            g_UserData.push_back(u);
        }
    }

    // Members are destroyed in reverse order, so logic_ goes before the view, windows and seams it
    // was built from. Keep it declared after them.
    FakeView view_;
    FakeWindows windows_;
    MessageLog messages_;
    LoadingLogic::Seams seams_;
    LoadingLogic::DatabaseResult database_;
    std::unique_ptr<LoadingLogic> logic_;
    std::vector<std::string> systemLog_;
    // A fixed time makes the system log rows predictable: they begin with 1700000123.
    testsupport::TestClock clock_{[] { return int64_t{1'700'000'123}; }};
    int16_t storedLanguage_ = 1;
    int monitors_ = 1;
    bool otherInstance_ = false;
    int lockTakes_ = 0;
    int opens_ = 0;
};

}  // namespace

// No loader fills the user table, so the login step has nobody to ask for and takes the built-in
// user. The case also fixes the complete order of step texts and window calls for a plain start.
TEST_F(LoadingLogicTest, WithoutUsersTheBuiltInUserStartsAndTheMainWindowOpens) {
    Start();
    // Form_Load only arms the step machine; the steps themselves wait for the timer ticks.
    EXPECT_EQ(logic_->step(), 1);
    EXPECT_EQ(view_.slogan, "Every recorder, every camera, one station");
    EXPECT_EQ(g_BasicDefault.sSystemIP, "192.0.2.7");
    Tick();

    EXPECT_EQ(logic_->step(), 0);
    EXPECT_EQ(view_.loginOpens, 0);
    EXPECT_EQ(g_LoginUser, "Anonymous_Freeuser");
    // The built-in user has no row in the user table, hence -1, yet it still gets a valid group,
    // 0.
    EXPECT_EQ(g_LoginUserIndex, -1);
    EXPECT_EQ(g_LoginUserGroup, 0);
    EXPECT_EQ(g_bLoginOK, -1);
    // The first three calls come before any window. Other cases skip them with begin() + 3, so a
    // change to this prefix affects those too.
    EXPECT_THAT(windows_.calls, ElementsAre("sender", "service", "event S1 -1 []", "open main viewer"));
    EXPECT_THAT(systemLog_, ElementsAre("1700000123 Anonymous_Freeuser Open Caddow Feltmark"));
    EXPECT_TRUE(RunningMarker());
    // No recorder: the operator is reminded to add one, and the start goes on.
    EXPECT_THAT(messages_.shown, ElementsAre("Please add a NVR first!"));
    // A normal finish unloads the start-up window and stops the timer, but doesn't end the
    // program; a cancelled login does both an unload and an end.
    EXPECT_EQ(view_.unloads, 1);
    EXPECT_FALSE(view_.timer);
    EXPECT_EQ(view_.ends, 0);
    // Each step's text, in order (step 19 runs for no recorder, so it shows once).
    EXPECT_THAT(
        view_.texts,
        ElementsAre("Data is loading ...", "Motion Detection setting is loading...",
                    "User Data is loading...", "Group Data  is loading...", "Event setting is loading...",
                    "E-Map Data is loading ...", "Multi-Screen set up is loading ...",
                    "System component registering  ...", "Login Identification ...", "Start Service Mode...",
                    "Loading User's Pattern …", "Transform recording index."));
}

TEST_F(LoadingLogicTest, TheLoginDialogHoldsTheStepsUntilItClosesWithAUser) {
    seams_.loaders.GetUser = [] { Users({{"alice", 2}, {"bob", 5}}); };
    // Shows that the patterns are loaded after the login and for the user who logged in, not for
    // the first one in the table.
    std::string patternsOf;
    seams_.loaders.GetMyPattern = [&](const std::string& owner) { patternsOf = owner; };
    Start();
    Tick();
    ASSERT_TRUE(logic_->loginOpen());
    EXPECT_EQ(view_.loginOpens, 1);
    EXPECT_FALSE(view_.timer) << "the timer stops while the dialog is open";
    EXPECT_EQ(view_.texts.back(), "Open Login Frame ...");
    // Ticks that still come (a modal loop delivers them) do nothing.
    for (int i = 0; i < 5; ++i) logic_->Timer100_Timer();
    // The step number stays put while the dialog is open, so the login step is neither repeated
    // nor passed over.
    EXPECT_EQ(logic_->step(), 12);
    EXPECT_TRUE(windows_.calls.empty());

    // The dialog's successful check.
    g_LoginUser = "bob";
    // The globals have to be set before LoginClosed, which reads the outcome from them: index 1 is
    // bob, whose group 5 then becomes g_LoginUserGroup.
    g_LoginUserIndex = 1;
    g_bLoginOK = -1;
    logic_->LoginClosed();
    EXPECT_FALSE(logic_->loginOpen());
    EXPECT_TRUE(view_.timer);
    EXPECT_EQ(g_LoginUserGroup, 5);
    Tick();
    EXPECT_EQ(patternsOf, "bob");
    EXPECT_THAT(systemLog_, ElementsAre("1700000123 bob Open Caddow Feltmark"));
    EXPECT_EQ(view_.unloads, 1);
}

TEST_F(LoadingLogicTest, ACancelledLoginEndsWithoutServiceWindowMarkerOrSystemLogRow) {
    seams_.loaders.GetUser = [] { Users({{"alice", 0}}); };
    // The dialog's Cancel, before OpenLogin returns.
    view_.onOpenLogin = [this] {
        // Here LoginClosed runs inside the logic's own call to OpenLogin, so the login step must
        // cope with the answer arriving before that call returns.
        g_bLoginOK = 0;
        g_bClosing = -1;
        logic_->LoginClosed();
    };
    // The handler above reaches logic_ through the fixture when it is called, so it can be
    // installed before Start() creates the object.
    Start();
    Tick();
    EXPECT_EQ(logic_->step(), 0);
    EXPECT_EQ(view_.ends, 1);
    EXPECT_EQ(view_.unloads, 1);
    EXPECT_TRUE(windows_.calls.empty());
    EXPECT_TRUE(systemLog_.empty());
    EXPECT_FALSE(RunningMarker());
    EXPECT_EQ(g_bLoginOK, 0);
    EXPECT_EQ(g_bClosing, -1);
    // A late tick after the cancelled login must not bring the steps back to life.
    logic_->Timer100_Timer();
    EXPECT_TRUE(windows_.calls.empty());
}

TEST_F(LoadingLogicTest, AnErrorInTheLoginStepCountsAsACancelledLogin) {
    seams_.loaders.GetUser = [] { Users({{"alice", 0}}); };
    Start();
    Tick();
    ASSERT_TRUE(logic_->loginOpen());
    // The flag says the login succeeded, but index 7 has no row in a table of one user. The failed
    // lookup outweighs the flag and the program ends.
    g_bLoginOK = -1;
    g_LoginUserIndex = 7;  // no such user
    logic_->LoginClosed();
    EXPECT_EQ(view_.ends, 1);
    EXPECT_EQ(logic_->step(), 0);
    EXPECT_TRUE(windows_.calls.empty());
}

// The wall count is the monitor count less one, capped at four: 2 monitors give 1 wall, 5 give 4,
// and 6 still give 4. The per-monitor lists have no such cap here.
TEST_F(LoadingLogicTest, MonitorsGiveOneFullScreenStatePerMonitorAndUpToFourWalls) {
    const struct {
        int monitors;
        size_t walls;
    } cases[] = {{1, 0}, {2, 1}, {5, 4}, {6, 4}};
    for (const auto& c : cases) {
        monitors_ = c.monitors;
        Start();
        EXPECT_EQ(g_MonitorCount, c.monitors);
        EXPECT_EQ(g_MonitorInfo.size(), static_cast<size_t>(c.monitors));
        EXPECT_EQ(g_FullScreenOpen.size(), static_cast<size_t>(c.monitors));
        EXPECT_EQ(g_FullScreenSEQMode.size(), static_cast<size_t>(c.monitors));
        // Every per-wall list must have the same length, because one wall number indexes them all.
        for (const auto* wall : {&g_VideoWallOpen, &g_WallSEQFlag, &g_WallSEQPos, &g_WallSavedSplit})
            EXPECT_EQ(wall->size(), c.walls) << c.monitors << " monitors";
        EXPECT_EQ(g_WallSavedChannels.size(), c.walls);
    }
}

// Stored 0 and 99 both defer to the locale, so Russian gives 12. A locale without a match here,
// pt_BR, falls back to 1, and a stored 4 stands even under a Russian locale.
TEST_F(LoadingLogicTest, AStoredLanguageOfZeroOr99FollowsTheLocale) {
    const struct {
        int16_t stored;
        const char* locale;
        int16_t language;
        int16_t charset;
        bool rightAligned;
    } cases[] = {
        {0, "ru_RU.UTF-8", 12, 204, false}, {99, "ru_RU.UTF-8", 12, 204, false},
        {99, "he_IL.UTF-8", 14, 177, true}, {0, "pt_BR.UTF-8", 1, 0, false},
        {4, "ru_RU.UTF-8", 4, 128, false},
    };
    for (const auto& c : cases) {
        ::setenv("LC_ALL", c.locale, 1);
        // Must precede Start(), since openConfiguration copies it to g_Language during Form_Load.
        storedLanguage_ = c.stored;
        Start();
        EXPECT_EQ(g_Language, c.language) << c.stored << " " << c.locale;
        EXPECT_EQ(g_Charset, c.charset);
        EXPECT_EQ(g_MsgBoxInfoStyle.rightAligned, c.rightAligned);
        EXPECT_EQ(g_MsgBoxQuestionStyle.rightAligned, c.rightAligned);
    }
    // One change for each of the five cases, counted on the view they share.
    EXPECT_EQ(view_.languageChanges, 5);
}

TEST_F(LoadingLogicTest, ASecondInstanceIsToldInTheSystemLanguageAndNeverOpensTheDatabase) {
    otherInstance_ = true;
    ::setenv("LC_ALL", "de_DE.UTF-8", 1);
    // Built by hand because Start() expects the outcome Run.
    logic_ = std::make_unique<LoadingLogic>(view_, windows_, seams_);
    EXPECT_EQ(logic_->Form_Load(), Outcome::SecondInstance);
    // With the configuration unopened no stored language is available, so the German message can
    // only come from LC_ALL.
    EXPECT_EQ(opens_, 0);
    EXPECT_THAT(messages_.shown, ElementsAre("Das Programm ist bereits geöffnet !"));
    EXPECT_EQ(logic_->step(), 0);
}

// Covers two separate outcomes: a failure to open is reported as such even though upgraded is 1,
// while a database that opens but has upgraded at -1 counts as a failed upgrade.
TEST_F(LoadingLogicTest, ADatabaseThatCannotBeUsedEndsTheLoadBeforeTheSteps) {
    const struct {
        StartupDatabase::Failure failure;
        int32_t upgraded;
        Outcome outcome;
    } cases[] = {
        {StartupDatabase::Failure::kLocked, 1, Outcome::DatabaseFailure},
        {StartupDatabase::Failure::kNone, -1, Outcome::UpgradeFailed},
    };
    for (const auto& c : cases) {
        database_.failure = c.failure;
        database_.upgraded = c.upgraded;
        logic_ = std::make_unique<LoadingLogic>(view_, windows_, seams_);
        EXPECT_EQ(logic_->Form_Load(), c.outcome);
        EXPECT_EQ(logic_->step(), 0);
    }
    // Both cases stop before the language is applied to the view.
    EXPECT_EQ(view_.languageChanges, 0);
}

TEST_F(LoadingLogicTest, ADamagedDatabaseMovedAsideIsToldOnceTheLanguageIsKnown) {
    database_.damagedKeptAs = "Database.mdb.damaged-20240101-120000";
    // The locale is C, so the German word expected below proves that the notice waits for the
    // stored language.
    storedLanguage_ = 7;
    Start();
    // ASSERT, because the next lines index the first message.
    ASSERT_EQ(messages_.shown.size(), 1u);
    EXPECT_THAT(messages_.shown[0], HasSubstr("Database.mdb.damaged-20240101-120000"));
    EXPECT_THAT(messages_.shown[0], HasSubstr("Konfigurationsdatenbank"));
}

TEST_F(LoadingLogicTest, ARequestToEndWhileTheDamagedDatabaseIsToldEndsTheStart) {
    // A signal closes the notice (the box gives way to it); the start-up
    // must then end rather than go on to the windows.
    database_.damagedKeptAs = "Database.mdb.damaged-20240101-120000";
    // Raises the request from within the message box, so Form_Load has to look for it after the
    // box returns.
    messages_.whileShown = [] { ShutdownRequest::Set(); };
    logic_ = std::make_unique<LoadingLogic>(view_, windows_, seams_);
    EXPECT_EQ(logic_->Form_Load(), LoadingLogic::LoadOutcome::Shutdown);
    EXPECT_EQ(logic_->step(), 0);
}

TEST_F(LoadingLogicTest, StartupSettingsDecideWhichWindowsOpen) {
    // Two monitors, so that the full-screen lists have an entry 1 for the playback case.
    monitors_ = 2;
    // One configured recorder keeps the reminder to add one out of the message lists compared
    // below.
    seams_.loaders.GetZelmEx = [] { g_ZelmInfo[0].sZelm_IP = "127.0.0.2"; };
    const struct {
        const char* name;
        std::function<void()> set;
        std::vector<std::string> calls;
        std::vector<std::string> messages;
    } cases[] = {
        {"hidden in the tray",
         [] {
             // Hiding takes precedence: the event monitor is asked for as well, yet only the tray
             // call is expected.
             g_BasicDefault.bStartupToHide = -1;
             g_DefaultStart.iForm_EventMonitor = 1;
         },
         {"tray only"},
         {}},
        {"no main viewer", [] { g_DefaultStart.iForm_MainViewer = 0; }, {"tray main viewer"}, {}},
        {"playback without the right",
         [] {
             // Playback is refused with a message, and the windows after it still open. The
             // full-screen entry at index 1 with sequence mode 3 becomes "open full screen 1/3";
             // index 0 is off and opens none.
             g_DefaultStart.iForm_EMapView = 1;
             g_DefaultStart.iForm_EventMonitor = 1;
             g_DefaultStart.iForm_PlayBack = 1;
             g_DefaultStart.FullScreenOpen = {0, -1};
             g_DefaultStart.FullScreenSEQ = {0, 3};
         },
         {"open main viewer", "open e-map", "open event monitor", "open full screen 1/3"},
         {"Unauthorised"}},
        {"playback with the right",
         [] {
             g_DefaultStart.iForm_PlayBack = 1;
             // Group 0 is the built-in user's group, so this grants the right to the user who is
             // logged in here.
             g_UserGroup[0].bPlaybackEn = -1;
         },
         {"open main viewer", "open playback"},
         {}},
    };
    for (const auto& c : cases) {
        // The settings changed by one case would otherwise carry over to the next.
        g_BasicDefault = BasicDefaultInfo{};
        g_DefaultStart = Module_DB_Access::NewDefaultStart();
        g_UserGroup.assign(Module_DB_Access::kGroupCount, UserGroupItem{});
        // The case's settings are applied as a loader, so they take effect during the load, where
        // a stored record would be read.
        seams_.loaders.GetDefaultStart = c.set;
        windows_.calls.clear();
        messages_.shown.clear();
        // A marker left by the previous case would let the RunningMarker() check pass without this
        // start writing one.
        std::filesystem::remove(std::filesystem::path(g_AppPath) / "Running.txt");
        Start();
        Tick();
        const std::vector<std::string> opened(windows_.calls.begin() + 3, windows_.calls.end());
        EXPECT_EQ(opened, c.calls) << c.name;
        EXPECT_EQ(messages_.shown, c.messages) << c.name;
        EXPECT_TRUE(RunningMarker()) << c.name;
    }
}

TEST_F(LoadingLogicTest, WallsOpenByTheScreenLayoutAndTheWallSequenceStartsOnce) {
    monitors_ = 4;
    // Four monitors allow three walls, one entry each. The -1 opens no wall, so two walls open,
    // and the sequence starts once after all windows rather than once per wall.
    seams_.loaders.GetScreenLayout = [] { g_ScreenVideoWall = {-1, 3, 4}; };
    seams_.loaders.GetVideoWall = [] {
        g_VideoWallInfo.assign(3, VideoWallInfo{});
        for (auto& wall : g_VideoWallInfo) wall.iDS_DisplayMode = 1;
    };
    seams_.loaders.GetDefaultStart = [] { g_DefaultStart.iForm_Console = 1; };
    Start();
    Tick();
    const std::vector<std::string> opened(windows_.calls.begin() + 3, windows_.calls.end());
    EXPECT_THAT(opened, ElementsAre("open main viewer", "open wall 2/0", "open wall 3/0", "open console",
                                    "wall sequence"));
}

// Each pass asks both recorders. With two busy passes recorder 3 answers 64, 64, 0, which makes
// three passes and six questions; a recorder that is always busy is cut off at the bound.
TEST_F(LoadingLogicTest, TheRecordingIndexStepRepeatsWhileARecorderHasMoreToMoveUpToItsBound) {
    const struct {
        int busyPasses;  // passes in which recorder 3 answers 64
        int passes;
    } cases[] = {{0, 1}, {2, 3}, {1000, LoadingLogic::kMaxTransferPasses}};
    for (const auto& c : cases) {
        // Clears the slots first, so that only the two filled by the loader below count as
        // configured.
        for (auto& z : g_ZelmInfo) z = ZelmInfo{};
        std::vector<int16_t> asked;
        int pass = 0;
        seams_.loaders.GetZelmEx = [] {
            g_ZelmInfo[0].sZelm_IP = "127.0.0.2";
            g_ZelmInfo[2].sZelm_IP = "127.0.0.3";
        };
        // Recorder numbers start at 1: slots 0 and 2 are asked as 1 and 3, and the empty slot
        // between them is skipped. Recorder 1's answer of 5 doesn't cause another pass; only 64
        // does.
        seams_.loaders.proTransferZeroSegment = [&](int16_t recorder) -> int16_t {
            asked.push_back(recorder);
            if (recorder != 3) return 5;
            return pass++ < c.busyPasses ? int16_t{64} : int16_t{0};
        };
        Start();
        // Raises the tick limit to leave room for the repeated passes.
        Tick(200);
        EXPECT_EQ(asked.size(), static_cast<size_t>(2 * c.passes)) << c.busyPasses;
        EXPECT_EQ(asked.front(), 1);
        EXPECT_EQ(asked.back(), 3);
        EXPECT_EQ(logic_->step(), 0) << "the main windows open after the last pass";
        // The notice in the log is expected only when the bound cut the work short, not when the
        // recorder finished by itself.
        EXPECT_EQ(SystemLog().find("still being settled") != std::string::npos,
                  c.busyPasses >= LoadingLogic::kMaxTransferPasses);
    }
    // One entry per configured recorder, and repeated starts don't add more.
    EXPECT_EQ(g_DeviceArray.size(), 2u);
}

TEST_F(LoadingLogicTest, AFailingStepIsLoggedAndTheNextStepRuns) {
    int groups = 0;
    // The table stays empty after the throw, so the built-in user is taken and Tick() runs through
    // without a login.
    seams_.loaders.GetUser = [] { throw std::runtime_error("users table gone"); };
    seams_.loaders.LoadGroup = [&] { ++groups; };
    Start();
    Tick();
    EXPECT_EQ(groups, 1);
    EXPECT_EQ(logic_->step(), 0);
    EXPECT_THAT(SystemLog(), HasSubstr("Form_Loading - Timer100_Timer"));
    EXPECT_THAT(SystemLog(), HasSubstr("users table gone"));
}

TEST_F(LoadingLogicTest, AnErrorWhileOpeningTheWindowsIsLoggedAndTheStartupWindowStillGoes) {
    // The event monitor would open after the main viewer, so its absence from the calls shows that
    // the error ended the opening of windows.
    g_DefaultStart.iForm_EventMonitor = 1;
    windows_.onOpen = [](StartupWindow which) {
        if (which == StartupWindow::MainViewer) throw std::runtime_error("no main viewer");
    };
    Start();
    Tick();
    EXPECT_EQ(view_.unloads, 1);
    EXPECT_EQ(logic_->step(), 0);
    EXPECT_THAT(SystemLog(), HasSubstr("Form_Loading - StartMode"));
    EXPECT_EQ(windows_.calls.back(), "open main viewer") << "nothing after the failing point";
}

TEST_F(LoadingLogicTest, ATickDuringAStepsMessageBoxRunsNoStep) {
    // No recorder: step 20's reminder is a message box, whose own loop may
    // deliver timer ticks.
    int nested = 0;
    // Ticks the logic from inside its own running step. Without a guard against re-entry the
    // nested ticks would run steps while the box is up, repeating the reminder or opening the main
    // viewer twice.
    messages_.whileShown = [&] {
        ++nested;
        logic_->Timer100_Timer();
        logic_->Timer100_Timer();
    };
    Start();
    Tick();
    EXPECT_EQ(nested, 1);
    EXPECT_EQ(view_.unloads, 1);
    EXPECT_EQ(std::count(windows_.calls.begin(), windows_.calls.end(), "open main viewer"), 1);
}

TEST_F(LoadingLogicTest, TheClosingFlagStopsTheSteps) {
    Start();
    // One tick moves the machine from step 1 to 2. The flag then holds it there, so Tick(30) uses
    // up its limit and the step is still 2, not 0.
    logic_->Timer100_Timer();
    g_bClosing = -1;
    Tick(30);
    EXPECT_EQ(logic_->step(), 2);
    EXPECT_TRUE(windows_.calls.empty());
}
