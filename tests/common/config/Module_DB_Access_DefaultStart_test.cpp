#include "common/config/Module_DB_Access_DefaultStart.h"

#include "common/config/Module_DB_Access_ScreenLayout.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/Module_GetMonitorInfo.h"
#include "tests/common/config/ConfigDbTest.h"

using namespace Module_DB_Access;
using testsupport::ConfigDbTest;

namespace {

class DefaultStartTest : public ConfigDbTest {
protected:
    void SetUp() override {
        ConfigDbTest::SetUp();
        g_LoginUser = "O'Neil";
        g_MonitorCount = 2;
    }
    // The value of `column` in every row of the user, in table order.
    std::vector<std::string> Stored(const std::string& column, const std::string& owner = "O'Neil") {
        db::Recordset rs;
        rs.OpenQuery(SharedConnection(),
                     "SELECT " + column + " AS v FROM DefaultStart WHERE sOwner = ? ORDER BY rowid", {owner});
        std::vector<std::string> values;
        for (int32_t i = 0; i < rs.RecordCount(); ++i, rs.MoveNext())
            values.push_back(rs.Field("v").ToText());
        return values;
    }
    void AddRow(const std::vector<std::pair<std::string, db::Value>>& columns) {
        auto all = columns;
        all.emplace_back("sOwner", g_LoginUser);
        Insert("DefaultStart", all);
    }
};

}  // namespace

TEST_F(DefaultStartTest, AUserWithoutARowGetsTheNewRowValuesAndOneNewRow) {
    g_MonitorCount = 3;
    GetDefaultStart();
    const auto& d = g_DefaultStart;
    EXPECT_EQ(d.bFixStart, -1);
    EXPECT_EQ(d.bSEQStart, 0);
    EXPECT_EQ(d.bEventNotify, -1);
    EXPECT_EQ(d.bSearchNotify, -1);
    EXPECT_EQ(d.iStartSplit, 16);
    EXPECT_EQ(d.iLastSplit, 16);
    EXPECT_EQ(d.MVChannel, DefaultMVChannel());
    EXPECT_EQ(SplitText(d.MVChannel, ',').size(), 64u);
    EXPECT_EQ(d.iSEQTime, 5);
    EXPECT_EQ(d.iForm_MainViewer, 1);
    EXPECT_EQ(d.iForm_Console, 0);
    EXPECT_EQ(d.FullScreenOpen, (std::vector<int16_t>{0, 0, 0}));
    EXPECT_EQ(Stored("sForm_FullScreen"), std::vector<std::string>{"0:0,0:0,0:0"});
    EXPECT_EQ(Stored("MVChannel"), std::vector<std::string>{DefaultMVChannel()});

    g_DefaultStart = DefaultStartInfo{};
    GetDefaultStart();
    EXPECT_EQ(Stored("sOwner").size(), 1u) << "the second load reads the row back";
    EXPECT_EQ(g_DefaultStart.iStartSplit, 16);
    EXPECT_EQ(g_DefaultStart.bEventNotify, -1);
    EXPECT_EQ(g_DefaultStart.iSEQTime, 5);
    EXPECT_EQ(g_DefaultStart.FullScreenOpen.size(), 3u);
    EXPECT_EQ(LogCount(), 0u);
}

TEST_F(DefaultStartTest, FullScreenItemsGiveTheOpenFlagAndTheSequenceKind) {
    struct Case {
        const char* stored;
        std::vector<int16_t> open, seq;
    } const cases[] = {
        {"1:2", {1, 0}, {2, 0}}, {"1", {1, 0}, {0, 0}},       {"0:1,1:3,1:1", {0, 1}, {1, 3}},
        {"", {0, 0}, {0, 0}},    {"x:2,1:y", {0, 1}, {0, 0}},
    };
    AddRow({{"sForm_FullScreen", ""}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        Exec("UPDATE DefaultStart SET sForm_FullScreen = ?", {c.stored});
        GetDefaultStart();
        EXPECT_EQ(g_DefaultStart.FullScreenOpen, c.open);
        EXPECT_EQ(g_DefaultStart.FullScreenSEQ, c.seq);
    }
    EXPECT_EQ(LogCount("Module_DB_Access - GetDefaultStart"), 2u) << "the two parts that are not numbers";
}

TEST_F(DefaultStartTest, SavingWritesEveryColumnAndOnePairPerWindow) {
    g_MonitorCount = 3;
    g_DefaultStart = NewDefaultStart();
    g_DefaultStart.FullScreenOpen = {0, 1, 0};
    g_DefaultStart.FullScreenSEQ = {0, 3, 0};
    g_DefaultStart.iFixDisplayMode = 2;
    g_DefaultStart.iLastSplit = 9;
    g_DefaultStart.MVChannel = "4,-1,0";
    g_DefaultStart.sStartPatternName = "Gate 'A'";
    g_DefaultStart.sSEQZelmList = "1,3";
    g_DefaultStart.bSearchNotify = 0;
    g_DefaultStart.iForm_PlayBack = 1;
    SaveDefaultStart();
    EXPECT_EQ(Stored("sForm_FullScreen"), std::vector<std::string>{"0:0,1:3,0:0"});

    g_DefaultStart.bSearchNotify = -1;
    SaveDefaultStart();
    EXPECT_EQ(Stored("sOwner").size(), 1u);
    g_DefaultStart = DefaultStartInfo{};
    GetDefaultStart();
    const auto& d = g_DefaultStart;
    EXPECT_EQ(d.iFixDisplayMode, 2);
    EXPECT_EQ(d.iLastSplit, 9);
    EXPECT_EQ(d.MVChannel, "4,-1,0");
    EXPECT_EQ(d.sStartPatternName, "Gate 'A'");
    EXPECT_EQ(d.sSEQZelmList, "1,3");
    EXPECT_EQ(d.bSearchNotify, -1);
    EXPECT_EQ(d.iForm_PlayBack, 1);
    EXPECT_EQ(d.FullScreenOpen, (std::vector<int16_t>{0, 1, 0}));
    EXPECT_EQ(d.FullScreenSEQ, (std::vector<int16_t>{0, 3, 0}));
    EXPECT_EQ(LogCount(), 0u);
}

TEST_F(DefaultStartTest, AStoredRowIsRepairedSoThatTheStartHasALayoutAndAWindow) {
    AddRow({{"bFixStart", 0},
            {"bSEQStart", 0},
            {"iLastSplit", 0},
            {"MVChannel", ""},
            {"sStartPatternName", "N/A"},
            {"iForm_MainViewer", 0},
            {"sForm_FullScreen", "0:0,0:0"},
            {"iStartSplit", 0}});
    GetDefaultStart();
    EXPECT_EQ(g_DefaultStart.bFixStart, -1);
    EXPECT_EQ(g_DefaultStart.bSEQStart, 0);
    EXPECT_EQ(g_DefaultStart.iLastSplit, 16);
    EXPECT_EQ(g_DefaultStart.iStartSplit, 0) << "no repair of the start split";
    EXPECT_EQ(g_DefaultStart.MVChannel, DefaultMVChannel());
    EXPECT_EQ(g_DefaultStart.sStartPatternName, "");
    EXPECT_EQ(g_DefaultStart.iForm_MainViewer, 1);

    Exec("UPDATE DefaultStart SET sForm_FullScreen = '0:0,1:0'");
    GetDefaultStart();
    EXPECT_EQ(g_DefaultStart.iForm_MainViewer, 0) << "a full-screen window opens instead";
    EXPECT_EQ(g_DefaultStart.FullScreenOpen, (std::vector<int16_t>{0, 1}));
    EXPECT_EQ(Stored("iLastSplit"), std::vector<std::string>{"0"}) << "the repair stays in memory";
}

TEST_F(DefaultStartTest, AChangedScreenLayoutOpensOnlyTheMainViewerInMemory) {
    AddRow({{"iForm_MainViewer", 0},
            {"iForm_EventMonitor", 1},
            {"iForm_Console", 1},
            {"sForm_FullScreen", "1:2,1:1"}});
    g_ScreenLayoutChanged = -1;
    GetDefaultStart();
    EXPECT_EQ(g_DefaultStart.iForm_MainViewer, 1);
    EXPECT_EQ(g_DefaultStart.iForm_EventMonitor, 0);
    EXPECT_EQ(g_DefaultStart.iForm_Console, 0);
    EXPECT_EQ(g_DefaultStart.FullScreenOpen, (std::vector<int16_t>{0, 0}));
    EXPECT_EQ(g_DefaultStart.FullScreenSEQ, (std::vector<int16_t>{0, 0}));
    EXPECT_EQ(Stored("sForm_FullScreen"), std::vector<std::string>{"1:2,1:1"});
    EXPECT_EQ(Stored("iForm_EventMonitor"), std::vector<std::string>{"1"});
}

TEST_F(DefaultStartTest, OnlyTheFirstRowOfAUserIsReadAndUpdated) {
    AddRow({{"iSEQTime", 7}});
    AddRow({{"iSEQTime", 9}});
    Insert("DefaultStart", {{"sOwner", "other"}, {"iSEQTime", 11}});
    GetDefaultStart();
    EXPECT_EQ(g_DefaultStart.iSEQTime, 7);
    g_DefaultStart.iSEQTime = 30;
    EXPECT_TRUE(SaveDefaultStart());
    EXPECT_EQ(Stored("iSEQTime"), (std::vector<std::string>{"30", "9"}));
    EXPECT_EQ(Stored("iSEQTime", "other"), std::vector<std::string>{"11"});
}

TEST_F(DefaultStartTest, NullColumnsKeepTheRecordAndAFailedQueryAddsNoRow) {
    AddRow({{"iSEQTime", nullptr}, {"bEventNotify", nullptr}});
    g_DefaultStart.iSEQTime = 42;
    g_DefaultStart.bEventNotify = -1;
    GetDefaultStart();
    EXPECT_EQ(g_DefaultStart.iSEQTime, 42);
    EXPECT_EQ(g_DefaultStart.bEventNotify, -1);
    EXPECT_EQ(LogCount("Module_DB_Access - GetDefaultStart"), 2u);

    Exec("DROP TABLE DefaultStart");
    g_DefaultStart.iForm_MainViewer = 0;
    g_DefaultStart.FullScreenOpen = {1, 1};
    GetDefaultStart();
    EXPECT_EQ(g_DefaultStart.iSEQTime, 42);
    EXPECT_EQ(g_DefaultStart.FullScreenOpen, (std::vector<int16_t>{0, 0}));
    EXPECT_EQ(g_DefaultStart.iForm_MainViewer, 1);
    EXPECT_FALSE(SaveDefaultStart());
    EXPECT_EQ(LogCount("Module_DB_Access - SaveDefaultStart"), 1u);
}
