// The live event list: what each incoming trigger string adds, what it
// starts, and how the rows keep their look as they move down.
#include "tests/client/monitor/MonitorFakes.h"

#include "common/runtime/Module_PublicFunction_Time.h"

#include <functional>

using namespace monitortest;

TEST_F(MonitorTest, EachTriggerStringIsListedShownLiveOrMarkedPendingByTheWindowsState) {
    struct Case {
        const char* what;
        std::function<void(EventMonitorModel&)> before;
        const char* trigger;
        int rows;
        bool pending;
        bool icon;
        size_t connects;
        size_t logLines;
    };
    const std::vector<Case> cases = {
        {"a free tile shows it live", {}, "0,MD,1000,0", 1, false, true, 1, 0},
        {"the panel open", [](EventMonitorModel& m) { m.lbTitle_Click(); }, "0,MD,1000,0", 1, true, false, 0,
         0},
        {"the tile busy", [](EventMonitorModel& m) { m.bTileBusy = true; }, "0,MD,1000,0", 1, true, true, 0,
         0},
        {"10 s after the last live view", [](EventMonitorModel& m) { m.lLastLiveTime = m.NowSeconds() - 10; },
         "0,MD,1000,0", 1, false, true, 0, 0},
        {"11 s after the last live view", [](EventMonitorModel& m) { m.lLastLiveTime = m.NowSeconds() - 11; },
         "0,MD,1000,0", 1, false, true, 1, 0},
        {"an end of event", {}, "130,_MD,1000,0", 1, false, true, 1, 0},
        {"a channel without an address", {}, "5,MD,1000,0", 0, false, false, 0, 0},
        {"channel 1024", {}, "1024,MD,1000,0", 0, false, false, 0, 1},
        {"a negative channel", {}, "-1,MD,1000,0", 0, false, false, 0, 1},
        {"no time", {}, "130,MD", 0, false, false, 0, 1},
        {"a time that does not read", {}, "130,MD,soon,0", 0, false, false, 0, 1},
        {"nothing", {}, "", 0, false, false, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        view.Reset();
        dravik.ClearCalls();
        log.lines.clear();
        Load();
        if (c.before) c.before(*model);
        model->EventReceive(c.trigger);
        EXPECT_EQ(Live().Count(), c.rows);
        EXPECT_EQ(model->bEventPending, c.pending);
        EXPECT_EQ(view.deviceIconShown, c.icon);
        EXPECT_EQ(Connects(), c.connects);
        EXPECT_EQ(log.Of("Form_EventMonitor - EventReceive").size(), c.logLines);
        EXPECT_EQ(log.lines.size(), c.logLines) << "nothing else is logged";
        EXPECT_EQ(model->iDeviceIconFrame, c.rows > 0 ? 1 : 0) << "the icon blinks for a listed event";
    }
}

TEST_F(MonitorTest, ANewRowCarriesTheEventsKeyTimesRecorderChannelAndKind) {
    g_ZelmTimeOffset[0] = 3600;
    model->EventReceive("130,_MD,86,7");  // recorder 3, channel 3: the end of a motion event
    model->EventReceive("78,DI,86,0");    // recorder 2, channel 15
    ASSERT_EQ(Live().Count(), 2);
    const EventRow& di = Live().At(0);
    EXPECT_EQ(di.cells[colItem], "2");
    EXPECT_EQ(di.cells[colEventID], "002015-86");
    EXPECT_EQ(di.cells[colZelmNo], "2");
    EXPECT_EQ(di.cells[colCH], "15");
    EXPECT_EQ(di.cells[colChannelName], "Gate15");
    EXPECT_EQ(di.cells[colZelmOnLine], "ON");
    EXPECT_EQ(di.cells[colProcess], "");
    EXPECT_EQ(di.cells[colSystemTime], Module_PublicFunction::GeneralDateText({86}));
    EXPECT_EQ(di.picture, 2);
    const EventRow& md = Live().At(1);
    EXPECT_EQ(md.cells[colEventID], "003003-86");
    EXPECT_EQ(md.cells[colEventModeText], "MD");
    EXPECT_EQ(md.picture, 1);
    EXPECT_EQ(md.cells[colItem], "1");
}

TEST_F(MonitorTest, OnlyNonVornRecordersMarkSummerTimeInTheRecordersTime) {
    dravik.SetResult(37, 1);  // the zone is in summer time
    g_ZelmTimeOffset[0] = 7200;
    model->EventReceive("0,MD,1000000,0");   // "CaddowVorn"
    model->EventReceive("64,MD,1000000,0");  // "Zelm"
    const std::string vorn = Cell(1, colNVRTime);
    const std::string zelm = Cell(0, colNVRTime);
    EXPECT_EQ(vorn, Module_PublicFunction::GeneralDateText({1000000 + 7200}));
    EXPECT_EQ(vorn.find("(DST)"), std::string::npos);
    ASSERT_GE(zelm.size(), 5U);
    EXPECT_EQ(zelm.substr(zelm.size() - 5), "(DST)");
    dravik.SetResult(37, 0);
    model->EventReceive("64,MD,1000000,0");
    EXPECT_EQ(Cell(0, colNVRTime).find("(DST)"), std::string::npos);
}

TEST_F(MonitorTest, The401stEventDropsTheOldestAndRowsKeepTheirLookAsTheyMove) {
    g_ZelmInfo[0].lFirstRecTime[1] = 5000;  // channel 2 records from second 5000
    model->EventReceive("1,MD,100,0");      // before the recordings: grey
    model->EventReceive("0,MD,100,0");
    Live().SetCell(0, colProcess, "Read");  // the operator opened it
    for (int i = 0; i < 399; ++i) model->EventReceive("64,DI," + std::to_string(200 + i) + ",0");
    ASSERT_EQ(Live().Count(), 400);
    EXPECT_EQ(Cell(0, colItem), "401");
    EXPECT_EQ(Cell(399, colItem), "2") << "the first event went";
    const EventRow& opened = Live().At(399);
    EXPECT_TRUE(opened.Opened()) << "the opened row stays light red";
    EXPECT_FALSE(opened.grey);
    EXPECT_FALSE(Live().At(0).Opened());
    model->EventReceive("1,MD,6000,0");  // after the first recording: black
    EXPECT_FALSE(Live().At(0).grey);
    model->EventReceive("1,MD,100,0");
    EXPECT_TRUE(Live().At(0).grey);
    for (int i = 0; i < 3; ++i) model->EventReceive("64,DI,300,0");
    EXPECT_TRUE(Live().At(3).grey) << "a grey row stays grey as it moves";
    EXPECT_FALSE(Live().At(4).grey);
    g_ZelmInfo[0].lFirstRecTime[0] = 0;  // not known yet
    model->EventReceive("0,MD,100,0");
    EXPECT_TRUE(Live().At(0).grey);
}

TEST_F(MonitorTest, MovedRowsShowTheirRecordersReachabilityNow) {
    model->EventReceive("0,MD,100,0");
    g_ZelmAlive[0] = 0;
    model->EventReceive("64,DI,101,0");
    EXPECT_EQ(Cell(0, colZelmOnLine), "ON");
    EXPECT_EQ(Cell(1, colZelmOnLine), "OFF");
    g_ZelmAlive[0] = -1;
    g_ZelmAlive[1] = 0;
    model->EventReceive("130,MD,102,0");
    EXPECT_EQ(Cell(1, colZelmOnLine), "OFF");
    EXPECT_EQ(Cell(2, colZelmOnLine), "ON");
}
