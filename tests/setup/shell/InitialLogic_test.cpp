// The setup program's start on fakes: no screen, no database; the loaders
// are stand-ins that fill the tables a case needs, the view records what
// the start asked of the window.
#include "setup/shell/InitialLogic.h"

#include "common/config/Module_DB_Access_BasicDefault.h"
#include "common/config/Module_DB_Access_Users.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/Module_GetMonitorInfo.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "setup/shell/WorkingCopies.h"
#include "tests/support/TestClock.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using Phase = InitialLogic::Phase;

namespace {

// What the start asked of its window, in order, and the boxes it showed.
struct InitialFakeView final : InitialView {
    // Each request adds one line, with a page number after a blank, so a case can check both the
    // order and an exact entry such as "OpenPage 15".
    std::vector<std::string> calls;
    std::vector<std::string> boxes;
    // Runs parallel to boxes: entry i tells how box i was aligned at the moment it was shown, so a
    // style set later cannot hide a wrong first box.
    std::vector<bool> boxesRightAligned;
    // The closers are held back, which lets a case look at the state between showing a box and its
    // OK.
    std::vector<std::function<void()>> boxClosed;
    std::vector<int> ends;
    bool startFlagAtLanguage = false;
    // Not owned. It is null in a fresh view, so Start() must set it before Form_Load calls back
    // into the window.
    const InitialLogic* logic = nullptr;

    QWidget* Owner() override { return nullptr; }
    void SetRoundRegion() override { calls.push_back("SetRoundRegion"); }
    void Inform(const std::string& text, std::function<void()> closed) override {
        boxes.push_back(text);
        boxesRightAligned.push_back(g_MsgBoxInfoStyle.rightAligned);
        boxClosed.push_back(std::move(closed));
    }
    // The prefix tells a failure report from a plain notice in the same list. The fixed false does
    // not measure anything; it keeps the two lists equally long.
    void ReportFailure(const std::string& report, std::function<void()> closed) override {
        boxes.push_back("report: " + report);
        boxesRightAligned.push_back(false);
        boxClosed.push_back(std::move(closed));
    }
    void WMIGet() override { calls.push_back("WMIGet"); }
    void FillLanguageList() override { calls.push_back("FillLanguageList"); }
    void SystemControl_Frame_Set() override { calls.push_back("SystemControl_Frame_Set"); }
    void PrintSystemInfo() override { calls.push_back("PrintSystemInfo"); }
    void LoadFrame(int16_t page) override { calls.push_back("LoadFrame " + std::to_string(page)); }
    void SizeServerGrids() override { calls.push_back("SizeServerGrids"); }
    void LoadSender() override { calls.push_back("LoadSender"); }
    void ChangeLanguage() override {
        calls.push_back("ChangeLanguage");
        // Samples the flag during the call, because after Form_Load it may already be down again.
        // Without a logic pointer the sample is false.
        startFlagAtLanguage = logic != nullptr && logic->bInitFormLoad();
    }
    void OpenLogin() override { calls.push_back("OpenLogin"); }
    void ShowPageTree() override { calls.push_back("ShowPageTree"); }
    void OpenPage(int16_t code) override { calls.push_back("OpenPage " + std::to_string(code)); }
    void SetUpListViews() override { calls.push_back("SetUpListViews"); }
    void ShowWindow() override { calls.push_back("ShowWindow"); }
    void EndProgram(int code) override { ends.push_back(code); }

    // Compares whole entries: "OpenPage" alone does not find "OpenPage 15".
    bool Called(const std::string& call) const {
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    }
    // Closes the boxes shown so far, as the operator's OK does.
    void CloseBoxes() {
        // The closers are moved out first because one of them may show another box, which would
        // grow the list while it is being walked. Such a new box stays open until the next
        // CloseBoxes.
        auto closers = std::move(boxClosed);
        boxClosed.clear();
        // Calling an empty std::function throws, so a box shown without a closer is skipped.
        for (auto& closed : closers)
            if (closed) closed();
    }
};

// Lays the screens side by side without a gap: a count of 2 gives x ranges 0 to 1920 and 1920 to
// 3840, both 1080 high.
std::vector<MonitorRect> InitialScreens(int count) {
    std::vector<MonitorRect> rects;
    for (int i = 0; i < count; ++i) rects.push_back({1920 * i, 0, 1920 * (i + 1), 1080});
    return rects;
}

// Replaces the whole table. The position in the list becomes the row index that a login refers to,
// so in {alice, bob} bob is index 1.
void SetUsers(std::initializer_list<std::pair<const char*, int16_t>> users) {
    g_UserData.clear();
    for (const auto& [name, group] : users) {
        UserDataItem u;
        u.sUser = name;
        u.iGroup = group;
        g_UserData.push_back(u);
    }
}

class InitialLogicTest : public ::testing::Test {
protected:
    // The lambdas read the fixture's members when they run, not when they are set up. A test can
    // therefore change a member after SetUp, or between two starts, and the next Start() sees it.
    void SetUp() override {
        ::setenv("LC_ALL", "C", 1);
        seams_.takeInstanceLock = [this] { return !otherInstance_; };
        // Stands for opening the file and reading its general row: it counts the attempt, puts the
        // row into the global and hands back whatever result the case prepared.
        seams_.openConfiguration = [this] {
            ++opens_;
            g_BasicDefault.iLanguage = storedLanguage_;
            g_BasicDefault.sSystemName = "Depot";
            return database_;
        };
        seams_.screens = [this] { return InitialScreens(monitors_); };
        seams_.localAddress = [] { return std::string("192.0.2.7"); };
        seams_.timeDifference = [] { return 3600; };
        // Stores the session marks as they are at this very call, which is what proves they were
        // set before the host was started.
        seams_.startHost = [this] { hostStarts_.push_back(SessionSlots()); };
        seams_.initCGI = [this] { ++cgiStarts_; };
        seams_.userLayoutsLoaded = [this](bool walls) { layoutCopies_.push_back(walls); };
        auto& l = seams_.loaders;
        l.GetEventSnapshotStorageData = [this] { loads_.push_back("GetEventSnapshotStorageData"); };
        // Leaves just the names listed below in the table, so the recorded order is the order of
        // this list.
        l.tables.clear();
        for (const char* name : {"GetZelmEx", "Get_NewMD_ROI", "GetUser", "LoadGroup", "GetEventSet",
                                 "GetEMapGroup", "GetEMapIconEx", "GetListenServer", "GetScreenLayout",
                                 "GetOBLossROI", "GetTripWireROI", "GetEventInfo"}) {
            // The name is captured as a pointer by value. It points to a string literal, so it
            // stays valid after the loop has ended.
            l.tables.push_back({name, [this, name] {
                                    loads_.push_back(name);
                                    // These three loaders also run a hook that fills their table;
                                    // the other loaders only leave their name.
                                    if (std::string(name) == "GetUser") users_();
                                    if (std::string(name) == "LoadGroup") groups_();
                                    if (std::string(name) == "GetZelmEx") recorders_();
                                }});
        }
        l.GetMyPattern = [this](const std::string& owner) { loads_.push_back("GetMyPattern " + owner); };
        l.GetDefaultStart = [this] { loads_.push_back("GetDefaultStart"); };
        l.GetVideoWall = [this] { loads_.push_back("GetVideoWall"); };
        l.InitDeviceTypeLists = [this] { loads_.push_back("InitDeviceTypeLists"); };
        l.SaveSystemLog = [this](int32_t t, const std::string& user, const std::string& text) {
            systemLog_.push_back(std::to_string(t) + " " + user + " " + text);
            return 1;
        };
        // One row with an empty name is what a start without accounts finds. It leads past the
        // login, unlike a loader that adds no row at all.
        users_ = [] { SetUsers({{"", 0}}); };
        groups_ = [] {
            // Group 0 alone gets the set-up right here, so the built-in user of group 0 is not
            // sent to the start-up layout page.
            g_UserGroup.assign(Module_DB_Access::kGroupCount, UserGroupItem{});
            g_UserGroup[0].bSetupConfigEn = kFlagTrue;
        };
        recorders_ = [] {};
    }
    void TearDown() override { ::unsetenv("LC_ALL"); }

    // Builds a new logic on each call, while view, copies, seams and the program's globals carry
    // over. A test that starts twice must reset what it wants to count afresh.
    InitialLogic& Start() {
        logic_ = std::make_unique<InitialLogic>(view_, copies_, seams_);
        // Has to come before Form_Load, since ChangeLanguage is called from inside it and reads
        // the flag through this pointer.
        view_.logic = logic_.get();
        logic_->Form_Load();
        return *logic_;
    }
    // Gives one character per recorder slot, '1' for any non-zero mark, so slot 10 is the eleventh
    // character.
    static std::string SessionSlots() {
        std::string flags;
        for (const ZelmInfo& z : g_ZelmInfo) flags += z.bCamMDSession != 0 ? '1' : '0';
        return flags;
    }

    InitialFakeView view_;
    WorkingCopies copies_;
    InitialLogic::Seams seams_;
    InitialLogic::DatabaseResult database_;
    // Declared after the view, copies and seams it was built on, so it is destroyed before them.
    std::unique_ptr<InitialLogic> logic_;
    std::function<void()> users_, groups_, recorders_;
    std::vector<std::string> loads_, systemLog_, hostStarts_;
    std::vector<bool> layoutCopies_;
    testsupport::TestClock clock_{[] { return int64_t{1'700'000'123}; }};
    int16_t storedLanguage_ = 1;
    int monitors_ = 1;
    bool otherInstance_ = false;
    int opens_ = 0;
    int cgiStarts_ = 0;
};

}  // namespace

TEST_F(InitialLogicTest, WithoutUsersTheBuiltInUserGetsTheFullWindowAndOneOpenRowInUtc) {
    Start();
    // Shown is reached within Form_Load itself; no LoginClosed call is needed when there are no
    // accounts.
    EXPECT_EQ(logic_->phase(), Phase::Shown);
    EXPECT_FALSE(view_.Called("OpenLogin"));
    EXPECT_EQ(g_LoginUser, "Anonymous_Freeuser");
    // With -1 the user stands for no row of g_UserData, so the index must not be used to look one
    // up.
    EXPECT_EQ(g_LoginUserIndex, -1);
    EXPECT_EQ(g_LoginUserGroup, 0);
    // The time stamp is the clock's UTC second, whatever the zone.
    EXPECT_THAT(systemLog_, ElementsAre("1700000123 Anonymous_Freeuser Open Harlowe"));
    EXPECT_EQ(g_TimeDifference, 3600);
    EXPECT_EQ(g_BasicDefault.sSystemIP, "192.0.2.7");
    // The address reaches both the loaded row and its working copy, so the two agree on it.
    EXPECT_EQ(g_BasicDefaultEdit.sSystemIP, "192.0.2.7");
    EXPECT_EQ(g_BasicDefaultEdit.sSystemName, "Depot") << "the working copy made from the loaded row";
    EXPECT_FALSE(logic_->bInitFormLoad());
    EXPECT_TRUE(view_.startFlagAtLanguage) << "the window is captioned while the start runs";
    EXPECT_EQ(cgiStarts_, 1);
    // The control frame is set twice, before the texts are changed and again after the page tree
    // is there. The window is shown last, when nothing is left to fill.
    EXPECT_THAT(view_.calls, ElementsAre("SetRoundRegion", "WMIGet", "FillLanguageList", "LoadSender",
                                         "SystemControl_Frame_Set", "PrintSystemInfo", "LoadFrame 0",
                                         "SizeServerGrids", "ChangeLanguage", "ShowPageTree",
                                         "SystemControl_Frame_Set", "SetUpListViews", "ShowWindow"));
    // GetMyPattern is given the user's name and so has to follow the decision who is logged in.
    // GetVideoWall is missing because the fixture has one monitor.
    EXPECT_THAT(loads_,
                ElementsAre("GetEventSnapshotStorageData", "GetZelmEx", "Get_NewMD_ROI", "GetUser",
                            "LoadGroup", "GetEventSet", "GetEMapGroup", "GetEMapIconEx", "GetListenServer",
                            "GetScreenLayout", "GetOBLossROI", "GetTripWireROI", "GetEventInfo",
                            "GetMyPattern Anonymous_Freeuser", "GetDefaultStart", "InitDeviceTypeLists"));
}

TEST_F(InitialLogicTest, TheStoredLanguageOrTheLocalesDecidesTextsAndBoxAlignmentFromTheFirstBox) {
    struct Case {
        int16_t stored;
        const char* locale;
        int16_t language;
        bool rightAligned;
    };
    // Stored 0 and 99 give way to the locale: Polish becomes 10, Hebrew 14. Stored 14 holds under
    // the "C" locale, and stored 1 holds against a Hebrew one. Of these results only 14 aligns
    // right.
    for (const Case& c : {Case{0, "pl_PL.UTF-8", 10, false}, Case{99, "he_IL.UTF-8", 14, true},
                          Case{14, "C", 14, true}, Case{1, "he_IL.UTF-8", 1, false}}) {
        SCOPED_TRACE(std::to_string(c.stored) + " " + c.locale);
        ::setenv("LC_ALL", c.locale, 1);
        storedLanguage_ = c.stored;
        // A damaged database was replaced: the first box of the start.
        database_.damagedKeptAs = "Database.mdb.damaged-20240101-000000";
        // A fresh view for each case, or the boxes of earlier cases would add up and the count of
        // one below would fail.
        view_ = InitialFakeView{};
        Start();
        EXPECT_EQ(g_Language, c.language);
        EXPECT_EQ(g_BasicDefault.iLanguage, c.language) << "kept, so the next save stores it";
        EXPECT_EQ(g_BasicDefaultEdit.iLanguage, c.language);
        EXPECT_EQ(g_Charset, Module_PublicFunction::CharsetOf(c.language));
        // Must stop the case on failure, because the next checks index the first box.
        ASSERT_EQ(view_.boxes.size(), 1u);
        EXPECT_THAT(view_.boxes[0], HasSubstr("Database.mdb.damaged-20240101-000000"));
        EXPECT_EQ(view_.boxesRightAligned[0], c.rightAligned);
        // The question style has to follow the language together with the information style, and
        // setting its alignment must not lose its yes/no buttons.
        EXPECT_EQ(g_MsgBoxQuestionStyle.rightAligned, c.rightAligned);
        EXPECT_TRUE(g_MsgBoxQuestionStyle.yesNo);
    }
}

TEST_F(InitialLogicTest, ASecondInstanceIsToldInTheLocalesLanguageAndNeverOpensTheDatabase) {
    otherInstance_ = true;
    ::setenv("LC_ALL", "he_IL.UTF-8", 1);
    Start();
    EXPECT_EQ(logic_->phase(), Phase::Ended);
    // The stored language is therefore unknown here. The fixture would have supplied 1, which
    // aligns left, so the right-aligned box below can only come from the locale.
    EXPECT_EQ(opens_, 0);
    ASSERT_EQ(view_.boxes.size(), 1u);
    EXPECT_EQ(view_.boxes[0], Module_PublicFunction::GetLangText(10));
    EXPECT_TRUE(view_.boxesRightAligned[0]) << "Hebrew from the first box on";
    EXPECT_TRUE(view_.ends.empty()) << "the program ends once the notice is closed";
    view_.CloseBoxes();
    // Code 0: finding another instance running is an ordinary end, unlike the failures that end
    // with 1.
    EXPECT_THAT(view_.ends, ElementsAre(0));
    EXPECT_TRUE(loads_.empty());
    EXPECT_TRUE(systemLog_.empty());
    EXPECT_FALSE(view_.Called("ShowWindow"));
}

TEST_F(InitialLogicTest, ADatabaseThatCannotServeOrAnUnreadableUserTableEndsWithTheReport) {
    // The open itself still returns, with the failure in its result; the start has to check that
    // before it runs any loader.
    database_.failure = StartupDatabase::Failure::kWrongPassword;
    Start();
    ASSERT_EQ(view_.boxes.size(), 1u);
    EXPECT_EQ(view_.boxes[0],
              "report: " + StartupDatabase::FailureReport(StartupDatabase::Failure::kWrongPassword));
    EXPECT_TRUE(loads_.empty());
    view_.CloseBoxes();
    EXPECT_THAT(view_.ends, ElementsAre(1));
    EXPECT_EQ(logic_->exitCode(), 1);

    // The user table does not open: no login anyone could pass.
    database_ = {};
    view_ = InitialFakeView{};
    loads_.clear();
    // The loader runs but adds no row. The start must tell this from the single empty-named row,
    // which would let the built-in user in.
    users_ = [] {};
    Start();
    EXPECT_FALSE(view_.Called("OpenLogin"));
    ASSERT_EQ(view_.boxes.size(), 1u);
    // Only the kind of box is pinned here, not its wording.
    EXPECT_THAT(view_.boxes[0], HasSubstr("report: "));
    view_.CloseBoxes();
    EXPECT_THAT(view_.ends, ElementsAre(1));
    EXPECT_TRUE(systemLog_.empty());
    EXPECT_FALSE(view_.Called("ShowWindow"));
}

TEST_F(InitialLogicTest, TheLoginGoesOnWhenTheDialogClosesAndItsExitEndsWithoutTheOpenRow) {
    // Named accounts make the start stop at the login: Form_Load returns in phase Login, and
    // LoginClosed carries on from there.
    users_ = [] { SetUsers({{"alice", 0}, {"bob", 2}}); };
    Start();
    EXPECT_EQ(logic_->phase(), Phase::Login);
    EXPECT_TRUE(view_.Called("OpenLogin"));
    EXPECT_FALSE(view_.Called("ShowPageTree")) << "nothing of the steps after the login yet";
    EXPECT_TRUE(view_.Called("ChangeLanguage"));
    EXPECT_EQ(hostStarts_.size(), 1u) << "the sessions are on their way before the login";

    // Exit in the dialog.
    g_bLoginOK = 0;
    // These globals are how the dialog hands over its outcome; LoginClosed itself takes no
    // argument.
    g_bClosing = kFlagTrue;
    logic_->LoginClosed();
    EXPECT_EQ(logic_->phase(), Phase::Ended);
    EXPECT_THAT(view_.ends, ElementsAre(0));
    EXPECT_TRUE(systemLog_.empty());
    EXPECT_FALSE(view_.Called("ShowWindow"));

    // A second start, bob logs in (the dialog sets what a login sets).
    view_ = InitialFakeView{};
    // The flag is global and still set from the exit above, so it has to be cleared before the
    // program can start again.
    g_bClosing = 0;
    Start();
    g_LoginUserIndex = 1;
    g_LoginUser = "bob";
    logic_->LoginClosed();
    EXPECT_EQ(logic_->phase(), Phase::Shown);
    // The dialog's part sets just index and name; the group is taken from row 1 of the user table,
    // where bob has group 2.
    EXPECT_EQ(g_LoginUserGroup, 2);
    EXPECT_THAT(systemLog_, ElementsAre("1700000123 bob Open Harlowe"));
    // The phase is already Shown, so this call must not run the later steps again, which would
    // write a second opening row.
    logic_->LoginClosed();
    EXPECT_EQ(systemLog_.size(), 1u) << "a second closing changes nothing";
}

TEST_F(InitialLogicTest, AGroupWithoutTheSetUpRightOpensTheStartUpLayoutPage) {
    struct Case {
        int16_t group;
        bool right;
        bool page15;
    };
    // Group 0 has the right and stays on the first page; group 3 lacks it and gets page 15. Group
    // 9 asks for the right but is expected to get page 15 too, because a group beyond the list
    // counts as one without the right.
    for (const Case& c : {Case{0, true, false}, Case{3, false, true}, Case{9, true, true}}) {
        SCOPED_TRACE(c.group);
        users_ = [] { SetUsers({{"carol", 0}}); };
        // Captures the case by value, since the hook is a member that lives longer than this turn
        // of the loop.
        groups_ = [c] {
            g_UserGroup.assign(Module_DB_Access::kGroupCount, UserGroupItem{});
            // Keeps the write inside the list: for a group beyond its end no right is set at all.
            if (c.group < static_cast<int16_t>(g_UserGroup.size()))
                g_UserGroup[static_cast<size_t>(c.group)].bSetupConfigEn = c.right ? kFlagTrue : int16_t{0};
        };
        view_ = InitialFakeView{};
        Start();
        // Changed while the login is open, so the group that counts is the one in the row when
        // LoginClosed runs.
        g_UserData[0].iGroup = c.group;  // a group the list may not hold
        g_LoginUserIndex = 0;
        g_LoginUser = "carol";
        logic_->LoginClosed();
        EXPECT_EQ(view_.Called("OpenPage 15"), c.page15);
        EXPECT_TRUE(view_.Called("ShowWindow"));
    }
}

TEST_F(InitialLogicTest, TheVideoWallsOfTheLoginUserLoadOnlyWithMoreThanOneMonitor) {
    for (int monitors : {1, 2}) {
        SCOPED_TRACE(monitors);
        monitors_ = monitors;
        // Both starts write to the same lists, so they are emptied for each count; otherwise the
        // second turn would still hold the first one's entries.
        loads_.clear();
        layoutCopies_.clear();
        Start();
        EXPECT_EQ(g_MonitorCount, monitors);
        const bool walls = std::find(loads_.begin(), loads_.end(), "GetVideoWall") != loads_.end();
        EXPECT_EQ(walls, monitors > 1);
        // The callback comes exactly once per start, also with one monitor, and its argument says
        // whether walls were loaded.
        EXPECT_THAT(layoutCopies_, ElementsAre(monitors > 1));
    }
}

TEST_F(InitialLogicTest, OnlyAZelm740WithAWatchedChannelInUseNeedsASessionAndTheHostStartsAfterTheMarks) {
    struct Case {
        const char* type;
        bool eventSet;
        bool cameraMotion;
        int16_t channels;  // channels in use; the watched one is channel 2
        bool session;
    };
    // Either the event setting or the camera's motion is enough, as rows one and two show. The
    // rest each lack something: a watched channel, the right type, its exact case, or a channel 2
    // among the channels in use, since the last row has just 1.
    const Case cases[] = {
        {"Zelm740", true, false, 4, true},   {"Zelm740", false, true, 4, true},
        {"Zelm740", false, false, 4, false}, {"CaddowVorn", true, true, 4, false},
        {"zelm740", true, false, 4, false},  {"Zelm740", true, false, 1, false},
    };
    // Holds the cases by reference, which is fine as the hook runs inside Start() below while they
    // still exist.
    recorders_ = [&cases] {
        for (size_t i = 0; i < std::size(cases); ++i) {
            ZelmInfo& z = g_ZelmInfo[i];
            z.sZelm_IP = "10.0.0." + std::to_string(i + 1);
            z.sZelm_DeviceType = cases[i].type;
            z.iZelm_Maxchannel = cases[i].channels;
            // Index 1 is channel 2, as the arrays count from 0.
            z.bEventSet[1] = cases[i].eventSet ? kFlagTrue : int16_t{0};
            z.bSub_CH_Cam_MD_Enabled[1] = cases[i].cameraMotion ? kFlagTrue : int16_t{0};
            z.bCamMDSession = kFlagTrue;  // a stale value is replaced
        }
        // A slot without an address keeps what it holds.
        g_ZelmInfo[10].bCamMDSession = kFlagTrue;
    };
    Start();
    ASSERT_EQ(hostStarts_.size(), 1u);
    // Slots 0 and 1 earn their mark, 2 to 5 lose the stale one, and slot 10 keeps its own for want
    // of an address. Had the host started before the marks were worked out, this would read
    // 1111110000100000.
    EXPECT_EQ(hostStarts_[0], "1100000000100000") << "the sessions are started from the marks";
    // The working copy must carry the new marks as well, not the stale ones from loading.
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(g_ZelmInfoEdit[i].bCamMDSession != 0, cases[i].session) << cases[i].type;
}
