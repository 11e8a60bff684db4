// The history search over a real event log: criteria, pages of 100 events
// and what each result row shows.
#include "tests/client/monitor/MonitorFakes.h"
#include "tests/common/config/EventLogTest.h"

#include "common/runtime/Module_PublicFunction_Time.h"

namespace monitortest {
namespace {

class SearchTest : public testsupport::EventLogTest, public MonitorRig {
protected:
    void SetUp() override {
        EventLogTest::SetUp();
        SetUpRig();
    }
    EventRows& Results() { return model->gridEventList(1); }
    std::vector<std::string> Keys() {
        std::vector<std::string> keys;
        for (int i = 0; i < Results().Count(); ++i) keys.push_back(Results().At(i).cells[colEventID]);
        return keys;
    }
    void Search() { model->cmdEventLogSearch_Click(0); }
};

TEST_F(SearchTest, UnchangedSearchesPageOnFromTheLastEventShown) {
    Exec("BEGIN");
    for (int32_t i = 0; i < 250; ++i) Add({.zelm = int16_t(1 + i % 3), .time = 1000 + i});
    // More events of one second than a page holds.
    for (int32_t i = 0; i < 130; ++i) Add({.zelm = 2, .ch = int16_t(1 + i % 16), .time = 3000, .trigger = i});
    Exec("COMMIT");

    Search();
    ASSERT_EQ(Results().Count(), 100);
    EXPECT_EQ(Results().At(0).cells[colItem], "1");
    EXPECT_EQ(Results().At(0).cells[colEventID], "001001-1000") << "oldest first from 0";
    const std::string last = Keys().back();
    Search();
    ASSERT_EQ(Results().Count(), 100);
    EXPECT_EQ(Keys().front(), last) << "the 100th event is row 1 again";
    EXPECT_EQ(Results().At(1).cells[colEventID], "002001-1100");

    // Every event is reached once, also through the crowded second: each
    // further page adds all its rows but the first.
    int events = 100;
    for (int page = 0; page < 10 && Results().Count() == 100; ++page) {
        events += Results().Count() - 1;
        Search();
    }
    events += Results().Count() - 1;
    EXPECT_EQ(events, 380);

    // A changed control starts again from the chosen start.
    model->SearchControlChanged();
    Search();
    EXPECT_EQ(Keys().front(), "001001-1000");
    EXPECT_FALSE(model->bSearchChanged);
}

TEST_F(SearchTest, CriteriaSelectRecorderStartAndKind) {
    Exec("BEGIN");
    Add({.mode = "FACE_COUNT", .zelm = 1, .time = 100});
    Add({.mode = "CUSTOM", .zelm = 1, .time = 200});
    Add({.mode = "MD", .zelm = 2, .time = 300});
    Add({.mode = "DI", .zelm = 3, .time = 86400 + 3600});
    Exec("COMMIT");
    struct Case {
        const char* name;
        SearchInput in;
        std::vector<std::string> keys;
    };
    SearchInput recorder2;
    recorder2.allRecorders = false;
    recorder2.recorderItem = "2 : rec2";
    SearchInput allWithItem = recorder2;
    allWithItem.allRecorders = true;
    SearchInput noItem;
    noItem.allRecorders = false;
    SearchInput face;
    face.kindTicked = true;
    face.kindPosition = 11;
    SearchInput noKind;
    noKind.kindTicked = true;
    SearchInput fromDay2;
    fromDay2.startTicked = true;
    fromDay2.year = 1970;
    fromDay2.month = 1;
    fromDay2.day = 2;
    fromDay2.hour = 1;
    const std::vector<std::string> all{"001001-100", "001001-200", "002001-300", "003001-90000"};
    for (const Case& c :
         {Case{"every recorder, kind and time", {}, all}, Case{"one recorder", recorder2, {"002001-300"}},
          Case{"Search All ignores the chosen item", allWithItem, all}, Case{"no recorder item", noItem, {}},
          Case{"Face Counting, not CUSTOM", face, {"001001-100"}},
          Case{"kind ticked without a choice", noKind, {}},
          Case{"start time in local time", fromDay2, {"003001-90000"}}}) {
        SCOPED_TRACE(c.name);
        view.search = c.in;
        model->SearchControlChanged();
        Search();
        EXPECT_EQ(Keys(), c.keys);
    }
}

TEST_F(SearchTest, RowsShowReachabilityNamesAndGreyOldEvents) {
    g_ZelmAlive[1] = 0;
    g_ZelmInfo[0].lFirstRecTime = {};
    g_ZelmInfo[0].lFirstRecTime[0] = -1;
    g_ZelmInfo[0].lFirstRecTime[1] = 0;
    g_ZelmInfo[0].lFirstRecTime[2] = 501;
    g_ZelmInfo[0].lFirstRecTime[3] = 500;
    Exec("BEGIN");
    for (int16_t ch = 1; ch <= 4; ++ch) Add({.mode = "THREAT", .zelm = 1, .ch = ch, .time = 500});
    Add({.zelm = 2, .ch = 3, .time = 600});
    Exec("COMMIT");
    Search();
    ASSERT_EQ(Results().Count(), 5);
    const std::vector<bool> grey{true, true, true, false};
    for (int i = 0; i < 4; ++i) {
        const EventRow& r = Results().At(i);
        EXPECT_EQ(r.grey, grey[size_t(i)]) << "channel " << i + 1;
        EXPECT_EQ(r.cells[colZelmOnLine], "ON");
        EXPECT_EQ(r.cells[colChannelName], "Gate" + std::to_string(i + 1));
        EXPECT_EQ(r.cells[colEventModeText], "THREAT");
        EXPECT_EQ(r.picture, 3);
    }
    const EventRow& off = Results().At(4);
    EXPECT_EQ(off.cells[colZelmOnLine], "OFF");
    EXPECT_EQ(off.cells[colChannelName], "");
    EXPECT_EQ(off.cells[colZelmNo], "2");
    EXPECT_EQ(off.cells[colCH], "3");
    EXPECT_EQ(off.cells[colSystemTime], Module_PublicFunction::GeneralDateText({600}));
    EXPECT_EQ(off.cells[colProcess], "");
}

}  // namespace
}  // namespace monitortest
