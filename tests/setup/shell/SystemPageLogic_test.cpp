// The system page on fakes: its controls are records, its timer is fired by
// hand, the system information and the clock are the test's.
#include "setup/shell/SystemPageLogic.h"

#include "common/config/Module_DB_Access_BasicDefault.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "setup/shell/WorkingCopies.h"
#include "tests/support/ManualTimer.h"
#include "tests/support/TempAppPath.h"
#include "tests/support/TestClock.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <map>
#include <string>

using ::testing::HasSubstr;
using Row = SystemPageView::Row;

namespace {

struct SystemFakeView final : SystemPageView {
    std::string name, version;
    int language = -2, option = -2, snap = -2;
    int languageFills = 0, recaptions = 0, focus = 0;
    std::map<Row, std::string> rows;

    void ShowName(const std::string& n) override { name = n; }
    void ShowVersion(const std::string& v) override { version = v; }
    void ShowLanguages(int selected) override {
        language = selected;
        ++languageFills;
    }
    void ShowStartUp(int o) override { option = o; }
    void ShowSnapCounts(int selected) override { snap = selected; }
    void FocusName() override { ++focus; }
    void ShowRow(Row row, const std::string& text) override { rows[row] = text; }
    void Recaption() override { ++recaptions; }
};

class SystemPageLogicTest : public testsupport::AppPathTest {
protected:
    void SetUp() override {
        ::setenv("TZ", "UTC", 1);
        ::tzset();
        g_BasicDefault = BasicDefaultInfo{};
        g_BasicDefault.sSystemName = "Lobby";
        g_BasicDefault.iLanguage = 1;
        g_BasicDefault.iSnapCount = 2;
        g_BasicDefaultEdit = g_BasicDefault;
        Module_PublicFunction::SetLanguage(1);
        g_TimeDifference = 0;
        SystemPageLogic::Seams seams;
        seams.info.os = [this] { return os; };
        seams.info.computerName = [] { return std::string("station-7"); };
        seams.info.cpu = [this] { return cpu; };
        seams.info.diskGB = [this] { return disk; };
        seams.info.screens = [] { return int16_t{3}; };
        seams.timers = [this](const std::string&) {
            auto made = std::make_unique<testsupport::ManualTimer>();
            timer = made.get();
            return made;
        };
        seams.currentPage = [this] { return page; };
        seams.initFormLoad = [this] { return loading; };
        logic = std::make_unique<SystemPageLogic>(view, seams);
    }
    void TearDown() override {
        ::unsetenv("TZ");
        ::tzset();
        Module_PublicFunction::SetLanguage(1);
    }

    SystemFakeView view;
    testsupport::ManualTimer* timer = nullptr;
    std::unique_ptr<SystemPageLogic> logic;
    std::string os = "Debian GNU/Linux 12 (bookworm)";
    std::string cpu = "37%";
    int32_t disk = 931;
    int16_t page = 0;
    bool loading = false;
    testsupport::TestClock clock{[this] { return now; }};
    int64_t now = 1'766'142'245;  // 2025-12-19 11:04:05 UTC
};

}  // namespace

TEST(SystemPageOffset, HoursAndMinutesEachKeepTheOffsetsSign) {
    struct Case {
        int32_t seconds;
        const char* text;
    };
    const Case cases[] = {
        {5 * 3600 + 30 * 60, "05:30"},
        {0, "00:00"},
        {-(5 * 3600 + 30 * 60), "-05:-30"},
        {-3600, "-01:00"},
        {-30 * 60, "00:-30"},
        {14 * 3600, "14:00"},
        {5 * 3600 + 45 * 60 + 59, "05:45"},
    };
    for (const Case& c : cases) EXPECT_EQ(SystemPageLogic::OffsetText(c.seconds), c.text) << c.seconds;
}

TEST_F(SystemPageLogicTest, FillingShowsTheWorkingCopyAsItStandsAndMarksNothing) {
    struct Case {
        int16_t language;
        bool startup, hidden;
        int16_t snaps;
        int languageShown, optionShown, snapShown;
        int16_t languageKept;
    };
    const Case cases[] = {
        {1, false, false, 1, 0, 0, 0, 1},  {14, true, false, 3, 13, 1, 2, 14},
        {0, true, true, 0, 0, 2, -1, 1},   {15, false, true, 4, -1, 2, -1, 15},
        {-3, false, false, 2, 0, 0, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        g_BasicDefaultEdit.iLanguage = c.language;
        g_BasicDefaultEdit.bStartup = c.startup ? kFlagTrue : int16_t{0};
        g_BasicDefaultEdit.bStartupToHide = c.hidden ? kFlagTrue : int16_t{0};
        g_BasicDefaultEdit.iSnapCount = c.snaps;
        g_BasicDefaultEdit.bChanged = 0;
        logic->SystemControl_Frame_Set();
        EXPECT_EQ(view.language, c.languageShown);
        EXPECT_EQ(view.option, c.optionShown);
        EXPECT_EQ(view.snap, c.snapShown);
        EXPECT_EQ(view.name, "Lobby");
        EXPECT_EQ(view.version, "1.7.15.60607");
        // What was shown is kept as stored: only a language below 1 reads as 1.
        EXPECT_EQ(g_BasicDefaultEdit.iLanguage, c.languageKept);
        EXPECT_EQ(g_BasicDefaultEdit.bStartup != 0, c.startup);
        EXPECT_EQ(g_BasicDefaultEdit.bStartupToHide != 0, c.hidden);
        EXPECT_EQ(g_BasicDefaultEdit.iSnapCount, c.snaps);
        EXPECT_EQ(g_BasicDefaultEdit.bChanged, 0);
        EXPECT_TRUE(logic->bSystemPageReady());
        EXPECT_TRUE(timer->running);
        EXPECT_EQ(timer->interval, 1000);
    }
}

TEST_F(SystemPageLogicTest, TheOperatorsChoicesGoIntoTheWorkingCopyAndMarkIt) {
    // Before the page was ever filled nothing counts.
    logic->Cmb_Snap_Click(2);
    logic->Text1_fm0_Change(0, "early");
    logic->ImageCombo1_Click(3);
    EXPECT_EQ(g_BasicDefaultEdit.bChanged, 0);
    EXPECT_EQ(g_BasicDefaultEdit.iSnapCount, 2);
    EXPECT_EQ(g_BasicDefaultEdit.sSystemName, "Lobby");

    logic->SystemControl_Frame_Set();
    logic->Cmb_Snap_Click(-1);
    EXPECT_EQ(g_BasicDefaultEdit.bChanged, 0) << "no item: nothing changes";
    logic->Cmb_Snap_Click(2);
    EXPECT_EQ(g_BasicDefaultEdit.iSnapCount, 3);
    EXPECT_NE(g_BasicDefaultEdit.bChanged, 0);

    struct Option {
        int option;
        bool startup, hidden;
    };
    for (const Option o : {Option{1, true, false}, Option{2, true, true}, Option{0, false, false}}) {
        g_BasicDefaultEdit.bChanged = 0;
        logic->optStartUp_Click(o.option);
        EXPECT_EQ(g_BasicDefaultEdit.bStartup != 0, o.startup) << o.option;
        EXPECT_EQ(g_BasicDefaultEdit.bStartupToHide != 0, o.hidden) << o.option;
        EXPECT_NE(g_BasicDefaultEdit.bChanged, 0) << o.option;
    }
    // While the window loads an option is set but marks nothing.
    loading = true;
    g_BasicDefaultEdit.bChanged = 0;
    logic->optStartUp_Click(1);
    EXPECT_NE(g_BasicDefaultEdit.bStartup, 0);
    EXPECT_EQ(g_BasicDefaultEdit.bChanged, 0);
    loading = false;

    // An emptied name is stored empty, the box keeps the focus; a name is
    // stored as typed; another box is not the name.
    logic->Text1_fm0_Change(0, "");
    EXPECT_EQ(g_BasicDefaultEdit.sSystemName, "");
    EXPECT_EQ(view.focus, 1);
    logic->Text1_fm0_Change(0, "Gate 'B'; --");
    EXPECT_EQ(g_BasicDefaultEdit.sSystemName, "Gate 'B'; --");
    logic->Text1_fm0_Change(1, "other");
    EXPECT_EQ(g_BasicDefaultEdit.sSystemName, "Gate 'B'; --");
    EXPECT_EQ(view.focus, 1);
    EXPECT_EQ(g_BasicDefault.sSystemName, "Lobby") << "the saved copy waits for the save";
}

TEST_F(SystemPageLogicTest, ALanguageTakesEffectAtOnceInBothCopiesAndRefillsWithoutMarkingTwice) {
    logic->SystemControl_Frame_Set();
    const int fills = view.languageFills;
    logic->ImageCombo1_Click(13);  // Hebrew
    EXPECT_EQ(g_BasicDefaultEdit.iLanguage, 14);
    EXPECT_EQ(g_BasicDefault.iLanguage, 14);
    EXPECT_EQ(g_Language, 14);
    EXPECT_TRUE(g_MsgBoxInfoStyle.rightAligned);
    EXPECT_TRUE(g_MsgBoxQuestionStyle.rightAligned);
    EXPECT_NE(g_BasicDefaultEdit.bChanged, 0);
    EXPECT_EQ(view.recaptions, 1);
    EXPECT_EQ(view.languageFills, fills + 1) << "the page is filled again";
    EXPECT_EQ(view.language, 13);

    logic->ImageCombo1_Click(0);
    EXPECT_EQ(g_Language, 1);
    EXPECT_FALSE(g_MsgBoxInfoStyle.rightAligned);
    EXPECT_FALSE(g_MsgBoxQuestionStyle.rightAligned);
    EXPECT_EQ(g_BasicDefault.iLanguage, 1);
    // No entry: nothing.
    logic->ImageCombo1_Click(-1);
    logic->ImageCombo1_Click(14);
    EXPECT_EQ(view.recaptions, 2);
}

TEST_F(SystemPageLogicTest, TheRowsShowTheSystemAndTheClockAndLoadMoveOnlyWhileThePageIsInFront) {
    logic->PrintSystemInfo();
    EXPECT_EQ(view.rows[Row::OS], "Debian GNU/Linux 12 (bookworm)");
    EXPECT_EQ(view.rows[Row::ComputerName], "station-7");
    EXPECT_EQ(view.rows[Row::Disk], "931 GB");
    EXPECT_EQ(view.rows[Row::Screens], "3");

    logic->WMIGet();
    ASSERT_TRUE(timer->running);
    g_TimeDifference = 5 * 3600 + 30 * 60;
    timer->tick();
    EXPECT_EQ(view.rows[Row::Time], "2025/12/19 11:04:05 , GMT + 05:30");
    EXPECT_EQ(view.rows[Row::CPU], "37%");

    // Another page in front: the rows keep their last values although the
    // timer runs.
    page = 14;
    now += 7;
    cpu = "80%";
    timer->tick();
    EXPECT_EQ(view.rows[Row::Time], "2025/12/19 11:04:05 , GMT + 05:30");
    EXPECT_EQ(view.rows[Row::CPU], "37%");
    page = 0;
    timer->tick();
    EXPECT_EQ(view.rows[Row::Time], "2025/12/19 11:04:12 , GMT + 05:30");
    EXPECT_EQ(view.rows[Row::CPU], "80%");

    logic->StopTimer();
    EXPECT_FALSE(logic->TimerRunning());
}

TEST_F(SystemPageLogicTest, WhatTheSystemDoesNotTellShowsEmptyAndIsLoggedOnce) {
    os.clear();
    disk = 0;
    cpu.clear();
    logic->PrintSystemInfo();
    EXPECT_EQ(view.rows[Row::OS], "");
    EXPECT_EQ(view.rows[Row::Disk], "0 GB");
    EXPECT_EQ(view.rows[Row::ComputerName], "station-7");
    logic->WMIGet();
    for (int i = 0; i < 3; ++i) timer->tick();
    EXPECT_EQ(view.rows[Row::CPU], "");
    const std::string log = appPath_.LogText();
    EXPECT_THAT(log, HasSubstr("the operating system gives no name"));
    EXPECT_THAT(log, HasSubstr("no size of the fixed drives"));
    EXPECT_EQ(log.find("no processor load"), log.rfind("no processor load")) << "once, not every second";
    EXPECT_NE(log.find("no processor load"), std::string::npos);
}
