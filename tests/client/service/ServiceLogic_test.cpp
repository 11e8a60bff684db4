// The service window's start on recording stand-ins of its window side and
// of the host's components: the steps in order, the window's variables after
// it, nothing at all while closing, a failing step logged and passed, the
// time-zone requests kept in the pending tables, and the event register.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "client/events/StartTimeQuery.h"
#include "common/config/Module_DB_Access_BasicDefault.h"
#include "common/runtime/modTimeZone.h"
#include "common/startup/EventQueueTable.h"
#include "tests/client/service/ServiceTestSupport.h"

namespace {

using servicetest::Components;
using servicetest::kOffsets;

struct Seams : ServiceSeams {
    explicit Seams(std::vector<std::string>& record) : log(record) {}
    std::vector<std::string>& log;
    std::string failOn;
    ScreenArea area{30, 1080};
    void Note(const std::string& what) {
        if (!failOn.empty() && what.rfind(failOn, 0) == 0) throw std::runtime_error("refused " + failOn);
        log.push_back(what);
    }
    void AddTrayIcon() override { Note("tray"); }
    void BuildLanguageMenu() override { Note("language"); }
    void EnableTimer(ServiceTimer t) override {
        Note(std::string("timer ") + kServiceTimers[static_cast<std::size_t>(t)].name);
    }
    void SetDatabasePath(const std::string& p, const std::string& s) override {
        Note("database " + p + " " + s);
    }
    void SetTimeOutMSec(int32_t ms) override { Note("timeout " + std::to_string(ms)); }
    void SetSnapshotPathCaption(const std::string& c) override { Note("snapshot " + c); }
    ScreenArea FreeArea() override {
        Note("free area");
        return area;
    }
    int32_t PopupHeight() override { return 100; }
    void CreateSubMenu() override { Note("submenus"); }
    void CompleteFullscreenMenu() override { Note("fullscreen"); }
    void SetLockItems(bool lock, bool unlock) override {
        Note("lock " + std::to_string(lock) + std::to_string(unlock));
    }
    void Set_MD_ROI(int16_t mode, int32_t g, int32_t, int16_t, int16_t) override {
        Note("roi " + std::to_string(mode) + " " + std::to_string(g));
    }
    void SetMotionDetect(int32_t g, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) override {
        Note("motion " + std::to_string(g));
    }
    void StartMotionDetect(int32_t g) override { Note("start " + std::to_string(g)); }
    void OpenChannelStream(int32_t&, int32_t g, const std::string&, int32_t, int32_t, const std::string&,
                           const std::string&, int32_t, int32_t, int32_t, int32_t mode) override {
        Note("stream " + std::to_string(g) + " " + std::to_string(mode));
    }
    int32_t ConnectRemoteHost(const std::string& ip, int32_t, const std::string&,
                              const std::string&) override {
        Note("host " + ip);
        return 7;
    }
};

class ServiceLogicTest : public servicetest::ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        FormCom::Host::Install([this] { return std::make_unique<Components>(log); }, nullptr);
        host = &FormCom::Host::Instance();
        g_BasicDefault.bStartupToHide = 0;
    }
    void TearDown() override {
        FormCom::Host::Unload();
        ServiceTest::TearDown();
    }
    Components& Parts() { return static_cast<Components&>(host->Components()); }
    ServiceLoadInput Input() { return {host, kOffsets, wallFlags}; }
    // Queue timers that never tick (the register's tests deliver nothing).
    struct IdleTimer : ITimerControl {
        bool on = false;
        void Start(int, std::function<void()>) override { on = true; }
        void Stop() override { on = false; }
        bool Enabled() const override { return on; }
    };
    static TimerFactory NoTimers() {
        return [](const std::string&) { return std::make_unique<IdleTimer>(); };
    }

    std::vector<std::string> log;
    Seams seams{log};
    FormCom::Host* host = nullptr;
    std::array<int16_t, 2> wallFlags{5, 5};
};

TEST_F(ServiceLogicTest, WhileClosingOrWithoutAHostNothingHappens) {
    Recorder(0, "Zelm").bSub_CH_Cam_MD_Enabled[0] = -1;
    ServiceLogic logic(seams, NoTimers(), Logger());
    g_bClosing = -1;
    EXPECT_FALSE(logic.Form_Load(Input()));
    g_bClosing = 0;
    EXPECT_FALSE(logic.Form_Load({nullptr, kOffsets, wallFlags}));
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(lines.empty());
    EXPECT_FALSE(logic.Loaded());
    EXPECT_EQ(g_ZelmInfo[0].bVornSession, 0);
    EXPECT_EQ(logic.iFullScreenSelCH, 0);
}

TEST_F(ServiceLogicTest, TheStartRunsItsStepsInOrderAndLeavesTheWindowsVariables) {
    ZelmInfo& z = Recorder(0, "Zelm", 2);
    z.bSub_CH_MD_Enable[0] = -1;
    z.bSub_CH_Cam_MD_Enabled[1] = -1;
    Recorder(1, "Zelm740");
    g_MDROI = {{0, 1, 1, 2, 2, 2000, "1010"}};
    g_StartTimeQuery.fill({-1, 9});
    g_MonitorCount = 2;
    ServiceLogic logic(seams, NoTimers(), Logger());
    ASSERT_TRUE(logic.Form_Load(Input()));
    EXPECT_FALSE(logic.Form_Load(Input()));  // once per run

    const std::string app = appPath_.str();
    EXPECT_EQ(log, (std::vector<std::string>{"timer Timer_CkZelmisLive",
                                             "timer timer_NVRSync0",
                                             "timer timer_NVRSync1",
                                             "timer Timer_DeleteData",
                                             "timer Timer_ManualRec",
                                             "timer Timer_GetStartTime",
                                             "timer Timer_MDTriProc",
                                             "tray",
                                             "language",
                                             "timer Timer_Event",
                                             "InitCGI",
                                             "CGITimeout 60",
                                             "roi 0 0",
                                             "motion 0",
                                             "start 0",
                                             "database " + app + "/Database/ 1024,0,1024,1024,1024",
                                             "stream 0 1",
                                             "host 10.0.0.1",
                                             "SetVornToControlCOM",
                                             "GeneralCGI 10.0.0.1:80 u0 /getgid.cgi getgid,0-0 2",
                                             "timeout 2500",
                                             "SearchDeviceMode 2",
                                             "snapshot [" + app + "/Snapshot/",
                                             "free area",
                                             "submenus",
                                             "fullscreen",
                                             "timer Timer_CkZelmisLive",
                                             "lock 10",
                                             "timer Timer_SynRec",
                                             "timer Timer_Process"}));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("Form_Service - Form_Load : |", 0), 0u) << lines[0];

    EXPECT_EQ(std::tie(logic.iCloseState, logic.bSystemMode, logic.bSystemModeRequest, logic.iFullScreenSelCH,
                       logic.iVideoWallSelCH),
              std::make_tuple(int16_t{0}, int16_t{0}, int16_t{0}, int16_t{-1}, int16_t{-1}));
    EXPECT_EQ(std::tie(logic.iVornFlagTick, logic.m_iVornReconnectTicks, logic.m_iAutoSearchTicks,
                       logic.m_iStartTimeTicks, logic.bStartTimePending, logic.bRecIndexPending),
              std::make_tuple(int16_t{1790}, int16_t{0}, int16_t{0}, int16_t{0}, int16_t{-1}, int16_t{0}));
    EXPECT_EQ(logic.iEventSnapshotState, -1);
    EXPECT_EQ(logic.sSnapshotPath, app + "/Snapshot/");
    EXPECT_EQ(logic.m_lTaskbarTop, 1080);  // pop-ups stack up from the free area's bottom...
    EXPECT_EQ(logic.iPopupRows, 10);       // ...in as many rows as fit into it
    EXPECT_EQ(logic.bEventListReady[0], -1);
    EXPECT_EQ(logic.bEventListReady[2], 0);
    EXPECT_EQ(z.lRemoteHostID, 7);
    EXPECT_EQ(z.bVornSession, 0);
    EXPECT_EQ(g_ZelmInfo[1].bVornSession, -1);
    EXPECT_EQ(z.lFirstRecTime[1], -1);
    EXPECT_EQ(z.lLastRecTime[1], -1);
    EXPECT_EQ(z.lFirstRecTime[2], 0);
    EXPECT_EQ(g_StartTimeQuery[15].bWaiting, 0);
    EXPECT_EQ(g_StartTimeQuery[15].iNextCH, 0);
    EXPECT_EQ(g_WallSEQDwell, 15);
    EXPECT_EQ(wallFlags, (std::array<int16_t, 2>{0, 0}));
    EXPECT_EQ(g_LocalTimeDifference, modTimeZone::GetTimeDifference());

    // The identification request waits in the transmit table; its "OK"
    // sends the time-zone group, kept in the group table.
    const RecSyncItem& check = g_VornRecSyncArray.at(0);
    EXPECT_EQ(std::tie(check.lHandleID, check.lZelmNum, check.sKind),
              std::make_tuple(5, 1, std::string("getgid")));
    EXPECT_TRUE(logic.TimeZonesPending());
    logic.CheckGetGIDReturn(0, "OK");
    EXPECT_EQ(log.back(), "GetCGIGroupCommand 10.0.0.1:80 u0 1 25 1 5");
    const RecSyncItem& group = g_ZelmRecSyncArray.at(0);
    EXPECT_EQ(std::tie(group.lHandleID, group.lZelmNum, group.lGroupID), std::make_tuple(6, 1, 25));
    logic.GetTimeZoneReturn(0, 1, "20", "1");
    EXPECT_EQ(g_ZelmTimeOffset[0], 3600);
    EXPECT_EQ(g_ZelmSummerTime[0], 1);
    EXPECT_FALSE(logic.TimeZonesPending());
}

// One monitor: the wall flags stay; a panel at the top still leaves rows.
TEST_F(ServiceLogicTest, OneMonitorAndATopPanel) {
    seams.area = {40, 600};
    ServiceLogic logic(seams, NoTimers(), Logger());
    ASSERT_TRUE(logic.Form_Load(Input()));
    EXPECT_EQ(wallFlags, (std::array<int16_t, 2>{5, 5}));
    EXPECT_EQ(logic.m_lTaskbarTop, 600);
    EXPECT_EQ(logic.iPopupRows, 5);
}

// A failing step is one line under the start's source; the next runs.
TEST_F(ServiceLogicTest, AFailingStepIsLoggedAndTheStartGoesOn) {
    seams.failOn = "tray";
    Parts().failOn = "InitCGI";
    ServiceLogic logic(seams, NoTimers(), Logger());
    ASSERT_TRUE(logic.Form_Load(Input()));
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Form_Service - Form_Load|refused tray"), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Form_Service - Form_Load|refused InitCGI"), 1);
    EXPECT_EQ(lines.size(), 3u);
    EXPECT_EQ(log.back(), "timer Timer_Process");
    EXPECT_NE(std::find(log.begin(), log.end(), "CGITimeout 60"), log.end());
}

// The register: names are kept once, a freed slot is taken again first,
// an unknown name changes nothing; the same whether or not the client
// starts in system mode.
TEST_F(ServiceLogicTest, TheRegisterOfEventWindows) {
    for (int16_t hide : {0, -1}) {
        g_BasicDefault.bStartupToHide = hide;
        ServiceLogic logic(seams, NoTimers(), Logger());
        logic.Reg_Form("Form_MainViewer");  // before the start: nothing
        EXPECT_EQ(logic.iEventQueueCount(), 0);
        ASSERT_TRUE(logic.Form_Load(Input()));
        logic.Reg_Form("A");
        ASSERT_NE(logic.EventQueue()->Queue("A"), nullptr);
        EXPECT_EQ(logic.EventQueue()->Queue("A")->Slot(), 0);
        EXPECT_EQ(logic.iEventQueueCount(), 1);
        logic.Reg_Form("B");
        logic.Reg_Form("B");
        EXPECT_EQ(logic.iEventQueueCount(), 2);
        logic.UnReg_Form("A");
        logic.Reg_Form("C");
        EXPECT_EQ(logic.EventQueue()->Queue("C")->Slot(), 0);
        EXPECT_EQ(logic.iEventQueueCount(), 2);
        logic.UnReg_Form("Form_Unknown");
        EXPECT_EQ(logic.iEventQueueCount(), 2);
        EXPECT_EQ(logic.EventQueue()->RegisteredForms(), (std::vector<std::string>{"B", "C"}));
        EXPECT_EQ(logic.GetCloseState(), 0);
        g_bClosing = -1;
        EXPECT_EQ(logic.GetCloseState(), -1);
        g_bClosing = 0;
    }
}

}  // namespace

namespace {

// The housekeeping tick: one string a second to every registered queue in
// arrival order, the sessions reopened every 300 ticks, the first recording
// times asked again every 1500, and a tick whose system-mode duties started
// a LAN search hands out nothing.
TEST_F(ServiceLogicTest, TheHousekeepingTimeline) {
    ServiceLogic logic(seams, NoTimers(), Logger());
    ASSERT_TRUE(logic.Form_Load(Input()));
    int modeTicks = 0;
    bool search = false;
    logic.OnSystemModeTick([&] {
        ++modeTicks;
        return search;
    });
    logic.Reg_Form("A");
    logic.Reg_Form("B");
    logic.Reg_Form("C");
    logic.UnReg_Form("B");  // an empty slot is skipped
    clsEventCtrl& a = *logic.EventQueue()->Queue("A");
    clsEventCtrl& c = *logic.EventQueue()->Queue("C");
    log.clear();
    logic.bStartTimePending = 0;
    g_StartTimeQuery[3] = {-1, 5};
    for (const char* e : {"1,MD,10,0", "2,DI,11,0", "3,MD,12,0"}) logic.List_Event().push_back(e);

    // Three strings reach both queues at ticks 1, 2 and 3.
    for (std::size_t tick = 1; tick <= 4; ++tick) {
        ASSERT_TRUE(logic.Timer_Event());
        EXPECT_EQ(a.PendingCount(), std::min<std::size_t>(tick, 3));
        EXPECT_EQ(c.PendingCount(), std::min<std::size_t>(tick, 3));
    }
    EXPECT_TRUE(logic.List_Event().empty());
    EXPECT_EQ(modeTicks, 4);
    // Tick 300 reopens the sessions, tick 600 again.
    for (int tick = 5; tick < 300; ++tick) ASSERT_TRUE(logic.Timer_Event());
    EXPECT_EQ(std::count(log.begin(), log.end(), "SetVornToControlCOM"), 0);
    ASSERT_TRUE(logic.Timer_Event());
    EXPECT_EQ(std::count(log.begin(), log.end(), "SetVornToControlCOM"), 1);

    // A tick that starts a search hands out nothing; the string waits a tick.
    logic.List_Event().push_back("4,MD,13,0");
    search = true;
    ASSERT_TRUE(logic.Timer_Event());  // tick 301
    EXPECT_EQ(a.PendingCount(), 3u);
    search = false;
    ASSERT_TRUE(logic.Timer_Event());  // tick 302
    EXPECT_EQ(a.PendingCount(), 4u);
    EXPECT_EQ(c.PendingCount(), 4u);
    for (int tick = 303; tick <= 600; ++tick) ASSERT_TRUE(logic.Timer_Event());
    EXPECT_EQ(std::count(log.begin(), log.end(), "SetVornToControlCOM"), 2);

    // Tick 1500 asks the first recording times again.
    for (int tick = 601; tick < 1500; ++tick) ASSERT_TRUE(logic.Timer_Event());
    EXPECT_EQ(logic.bStartTimePending, 0);
    ASSERT_TRUE(logic.Timer_Event());
    EXPECT_EQ(logic.bStartTimePending, -1);
    EXPECT_EQ(g_StartTimeQuery[3].bWaiting, 0);
    EXPECT_EQ(g_StartTimeQuery[3].iNextCH, 0);

    // While closing the tick stops and hands out nothing.
    logic.List_Event().push_back("5,MD,14,0");
    g_bClosing = -1;
    EXPECT_FALSE(logic.Timer_Event());
    EXPECT_EQ(a.PendingCount(), 4u);
    EXPECT_EQ(logic.List_Event().size(), 1u);
    EXPECT_EQ(modeTicks, 1500);
    g_bClosing = 0;
}

TEST_F(ServiceLogicTest, AStringWithoutRegisteredWindowsIsDropped) {
    ServiceLogic logic(seams, NoTimers(), Logger());
    ASSERT_TRUE(logic.Form_Load(Input()));
    logic.List_Event().push_back("1,MD,10,0");
    logic.List_Event().push_back("2,MD,11,0");
    ASSERT_TRUE(logic.Timer_Event());
    EXPECT_EQ(logic.List_Event().size(), 1u);
}

}  // namespace
