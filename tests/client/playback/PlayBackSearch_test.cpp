// Opening playback on a recording window, hand-answered recorder requests,
// the call-logging streaming control and a real database file: the
// commands of each family in order, the panes connected in the order of
// the pick, the ids that give no playback, a refused connect, an
// unreachable recorder, and the month's recorded days.
#include "client/playback/Form_PlayBack_SearchLogic.h"
#include "client/playback/PlayBackTransport.h"
#include "common/command/SessionTable.h"
#include "common/config/Module_DB_Access_RecIndex.h"
#include "common/runtime/modTimeZone.h"
#include "tests/client/monitor/FakeMonitorRequests.h"
#include "tests/client/playback/PlaybackFakes.h"
#include "tests/common/config/ConfigDbTest.h"

#include <memory>

namespace playbacktest {

namespace {

// The answer to an open command; the 7 in it is the group number the later commands and connects
// must carry.
constexpr const char* kOpenReply = "<RESPONSE><GroupID>7</GroupID></RESPONSE>";

// Fixture with the window already loaded on two recorders. Nothing answers by itself: each request
// waits in requests until the test completes it with Answer, and timers run out when the test
// calls Fire. That lets a test look at the window between two steps of a search. The logic is
// declared last and so destroyed before the objects it refers to.
class PlayBackSearchTest : public testsupport::ConfigDbTest {
protected:
    PlaybackState state;
    FakeView view;
    FakeSearch search{state, view};
    dravik::FakeDravik dravik;
    monitortest::FakeRequests requests;
    std::vector<std::string> logged;
    std::unique_ptr<PlayBackLogic> logic;

    void SetUp() override {
        ConfigDbTest::SetUp();
        // With UTC as the local zone the timestamps written into the expectations hold on any
        // machine. The rule source outlives the fixture, so TearDown takes it back.
        modTimeZone::SetRuleSource([] { return std::string("UTC0"); });
        ResetStation();
        view.Reset();
        for (int rec : {0, 1}) {
            AddRecorder(rec, "rec" + std::to_string(rec + 1), 64);
            // Gives index c the channel id c + 1, so a channel's number and its id are the same in
            // all tests here.
            for (int c = 0; c < 64; ++c) g_ZelmInfo[size_t(rec)].iSub_ChannelID[size_t(c)] = int16_t(c + 1);
        }
        g_ZelmAlive.fill(-1);
        PlayBackLogic::Seams seams;
        seams.dravik = &dravik;
        seams.requests = &requests;
        seams.log = [this](const std::string& source, const std::string& d) {
            logged.push_back(source + ": " + d);
        };
        // The opening's log row is dropped; these tests do not look at it.
        seams.saveSystemLog = [](int32_t, const std::string&, const std::string&) {};
        seams.today = [] { return std::array<int, 2>{2024, 2}; };
        logic = std::make_unique<PlayBackLogic>(state, view, search, std::move(seams));
        logic->Form_Load();
        state.iDaysInMonth = 29;
        // Deliberately out of order: a pick of 5, 2, 3 tells the order of the pick from the order
        // of the channel numbers.
        state.colPlayCH = {5, 2, 3};
        // Loading the form left calls in the fakes; after this the records hold what the test
        // itself causes.
        dravik.ClearCalls();
        view.calls.clear();
        search.calls.clear();
    }
    void TearDown() override {
        modTimeZone::SetRuleSource({});
        ConfigDbTest::TearDown();
    }

    // The connects made: "<id>@<pane> group <playback id>".
    std::vector<std::string> Connects() const {
        // Reads the recorded calls with id 1, the connects. Argument 0 is the stream id, argument
        // 1 the tile and argument 9 the playback id. The tile's address is turned into its pane
        // number; -1 means that it is none of the window's tiles.
        std::vector<std::string> out;
        for (const auto& c : dravik.CallsOf(1)) {
            int pane = -1;
            for (int i = 0; i < kPanes; ++i)
                if (c.args[1].value<QObject*>() == &view.tiles[size_t(i)]) pane = i;
            out.push_back(c.args[0].toString().toStdString() + "@" + std::to_string(pane) + " group " +
                          c.args[9].toString().toStdString());
        }
        return out;
    }
    // Completes every waiting request with an empty answer: the playback
    // controls go out one after the other.
    void Flush() {
        while (!requests.pending.empty()) requests.Answer("");
    }
    bool Logged(const std::string& line) const {
        // Compares the whole line, so the text must match to the last character.
        return std::find(logged.begin(), logged.end(), "Form_PlayBack - Cmd_PBSearch_Click: " + line) !=
               logged.end();
    }
};

std::string Body(const std::string& command) {
    return "type=action&xml=" + command;
}

}  // namespace

// The opening of a playback as a chain: close the group left from the last search, open one, put
// the channels in, connect the panes. Each step is sent after the one before it was answered,
// which is why the answers are given one by one.
TEST_F(PlayBackSearchTest, AVornRecorderGetsItsGroupClosedOpenedAndFilledThenThePanesConnect) {
    struct Case {
        const char* deviceType;
        std::vector<std::string> setChannels;
    };
    // One family gets a command for each channel, the other a single command with a list. Both
    // keep the order of the pick.
    const std::vector<Case> cases{
        {"CaddowVorn",
         {R"(<CMD ID="20486" ><Param><GroupID>7</GroupID><CH>5</CH></Param></CMD>)",
          R"(<CMD ID="20486" ><Param><GroupID>7</GroupID><CH>2</CH></Param></CMD>)",
          R"(<CMD ID="20486" ><Param><GroupID>7</GroupID><CH>3</CH></Param></CMD>)"}},
        {"Zelm740",
         {R"(<CMD ID="20486" ><Param><GroupID>7</GroupID><CHList><CH>5</CH><CH>2</CH><CH>3</CH></CHList></Param></CMD>)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.deviceType);
        g_ZelmInfo[1].sZelm_DeviceType = c.deviceType;
        requests.sent.clear();
        dravik.ClearCalls();
        // A group is open on recorder 1 from the last search; this one is
        // for recorder 2.
        state.iVornGroupID = 4;
        // The old group belongs to recorder index 0 while index 1 is chosen, so the close must go
        // to the recorder that owns the group and not to the chosen one. The digit in front of
        // each expected line is that index.
        state.iVornGroupZelm = 0;
        state.iSelZelm = 1;
        logic->Cmd_PBSearch_Click();
        EXPECT_TRUE(view.busy);
        requests.Answer("");
        logic->Cmd_PBSearch_Click();  // refused while the search waits
        requests.Answer(kOpenReply);
        // As many answers as there are channel commands: three for the first family, one for the
        // second.
        for (size_t k = 0; k < c.setChannels.size(); ++k) requests.Answer("");
        std::vector<std::string> sent{
            "0 " + Body(R"(<CMD ID="20482" ><Param><GroupID>4</GroupID></Param></CMD>)"),
            "1 " + Body(R"(<CMD ID="20481" ><Param><KeepAlive>0</KeepAlive></Param></CMD>)")};
        for (const std::string& set : c.setChannels) sent.push_back("1 " + Body(set));
        EXPECT_EQ(requests.sent, sent);
        // The stream id is 2113 plus the channel: 5 gives 2118, 2 gives 2115 and 3 gives 2116. The
        // pane is the place in the pick.
        EXPECT_EQ(Connects(),
                  (std::vector<std::string>{"2118@0 group 7", "2115@1 group 7", "2116@2 group 7"}));
        EXPECT_EQ(dravik.CallsOf(2).size(), 4u) << "every pane is detached first";
        EXPECT_EQ(state.sSelCHList, "5,2,3");
        EXPECT_EQ(view.Text(Ctl::lbPlayback_Info_res, 1), "5,2,3");
        EXPECT_EQ(state.lPlaybackGroupID, 7);
        // The group's owner is remembered next to its number; the next search needs both to close
        // it.
        EXPECT_EQ(state.iVornGroupZelm, 1);
        EXPECT_TRUE(view.timers[Timer::Timer_VideoStatus]);
        EXPECT_FALSE(view.busy);
        EXPECT_FALSE(logic->Searching());
    }
}

// Here the recorder hands out the id. An answer of 0 means it has none yet, and the window asks
// again a second later.
TEST_F(PlayBackSearchTest, APlainRecorderIsAskedForItsUserIdUpToFourTimes) {
    g_ZelmInfo[0].sZelm_DeviceType = "Zelm";
    state.iSelZelm = 0;
    logic->Cmd_PBSearch_Click();
    for (int read = 1; read <= 4; ++read) {
        requests.Answer("0");
        // Three waits lie between four reads. After the fourth 0 the window gives up without
        // starting another timer, logs the error and is no longer busy.
        if (read < 4) {
            ASSERT_EQ(requests.timers.size(), 1u);
            EXPECT_EQ(requests.timers[0].first, 1000);
            EXPECT_TRUE(view.busy);
            requests.Fire();
        }
    }
    EXPECT_TRUE(requests.timers.empty());
    EXPECT_EQ(requests.sent, std::vector<std::string>(4, "0 get group 11 video 5"));
    EXPECT_TRUE(Logged("GetPlaybackID Error!"));
    EXPECT_TRUE(Connects().empty()) << "no id, no playback";
    EXPECT_FALSE(view.timers[Timer::Timer_VideoStatus]);
    EXPECT_FALSE(view.busy);

    // An id at the first read: no wait.
    requests.sent.clear();
    logged.clear();
    logic->Cmd_PBSearch_Click();
    // The blanks around the number are ignored.
    requests.Answer(" 12 ");
    EXPECT_TRUE(requests.timers.empty());
    EXPECT_EQ(requests.sent.size(), 1u);
    EXPECT_EQ(Connects(),
              (std::vector<std::string>{"2118@0 group 12", "2115@1 group 12", "2116@2 group 12"}));
    EXPECT_FALSE(Logged("GetPlaybackID Error!"));
}

TEST_F(PlayBackSearchTest, AFailedOpenOrAnUnreachableRecorderConnectsNothing) {
    g_ZelmInfo[0].sZelm_DeviceType = "CaddowVorn";
    state.iSelZelm = 0;
    logic->Cmd_PBSearch_Click();
    // An empty text with a negative result is a request that failed. The search must end without a
    // group, number 0 and owner -1, so that the next one does not try to close a group that was
    // not opened.
    requests.Answer("", -163);
    for (int k = 0; k < 3; ++k) requests.Answer("");
    EXPECT_EQ(state.iVornGroupID, 0);
    EXPECT_EQ(state.iVornGroupZelm, -1);
    EXPECT_TRUE(Logged("GetPlaybackID Error!"));
    EXPECT_TRUE(Connects().empty());

    requests.sent.clear();
    // 0 marks the recorder as not reachable. The search tells the operator so once, sends nothing
    // and is not left busy.
    g_ZelmAlive[0] = 0;
    logic->Cmd_PBSearch_Click();
    EXPECT_TRUE(requests.sent.empty());
    ASSERT_FALSE(view.calls.empty());
    EXPECT_EQ(std::count(view.calls.begin(), view.calls.end(),
                         "ShowInformation Service has not connect yet! |  Information"),
              1);
    EXPECT_FALSE(view.busy);
    EXPECT_EQ(state.sSelCHList, "5,2,3") << "the steps before the recorder's part are done";
}

// A failure halfway: the playback id is already stored, but the month's map and marks are not
// touched, so the calendar goes on showing the earlier search.
TEST_F(PlayBackSearchTest, ARefusedConnectEndsTheSearchWithWhatItLeft) {
    g_ZelmInfo[0].sZelm_DeviceType = "Zelm";
    state.iSelZelm = 0;
    state.sMonthRecMap = "earlier";
    state.iMarkedMonth = 1;
    // Makes every connect return -1. One refusal on the first pane is enough to end the search.
    dravik.SetResult(1, -1);
    logic->Cmd_PBSearch_Click();
    requests.Answer("9");
    EXPECT_EQ(Connects(), (std::vector<std::string>{"2118@0 group 9"})) << "the later panes are not tried";
    EXPECT_EQ(state.lPlaybackGroupID, 9);
    EXPECT_EQ(state.sMonthRecMap, "earlier");
    EXPECT_EQ(state.iMarkedMonth, 1);
    EXPECT_EQ(state.lRecFirstTime, 0);
    EXPECT_TRUE(search.calls.empty()) << "the calendar is not redrawn";
    EXPECT_FALSE(view.timers[Timer::Timer_VideoStatus]);
    EXPECT_FALSE(view.busy);
}

// Two sources feed the result. The marked days come from the recording index in the database, the
// first and last recording time from the recorder's own table.
TEST_F(PlayBackSearchTest, TheMonthMapMarksTheRecordedDaysOfALeapFebruary) {
    g_ZelmInfo[0].sZelm_DeviceType = "Zelm";
    state.iSelZelm = 0;
    state.bCHChanged = true;
    // Channel id 2 recorded on 29 February 2024 (UTC here), from 10:00.
    const int32_t begin = 1709200800;
    // One character for each ten seconds of an hour, 360 in all and every one recorded.
    std::string map(360, '1');
    Module_DB_Access::UpdateRECIndexToRECMDB(true, 1, 2, begin, begin + 3600, map, 0, "x");
    // Index 1 is channel 2 and index 4 is channel 5. Channel 5 gets times a day earlier but no
    // entry in the recording index.
    g_ZelmInfo[0].lFirstRecTime[1] = begin;
    g_ZelmInfo[0].lLastRecTime[1] = begin + 3600;
    g_ZelmInfo[0].lFirstRecTime[4] = begin - 86400;
    g_ZelmInfo[0].lLastRecTime[4] = begin - 80000;
    logic->Cmd_PBSearch_Click();
    requests.Answer("3");
    // Position d - 1 is day d: 28 zeros, then the 1 for 29 February. Day 28 stays 0 although
    // channel 5's times fall on it, because the map is built from the index.
    EXPECT_EQ(state.sMonthRecMap, std::string(28, '0') + "1");
    EXPECT_EQ(state.sPlayBegin, "2024:02:01:00:00:00");
    EXPECT_EQ(state.sPlayEnd, "2024:02:29:23:59:59");
    // The whole month up to its last second: 29 * 86400 - 1 = 2505599.
    EXPECT_EQ(state.lEndUTC - state.lBeginUTC, 29 * 86400 - 1);
    // The earliest start and the latest end over the picked channels: channel 5 gives the first,
    // channel 2 the last.
    EXPECT_EQ(state.lRecFirstTime, begin - 86400);
    EXPECT_EQ(state.lRecLastTime, begin + 3600);
    EXPECT_EQ(state.iMarkedYear, 2024);
    EXPECT_EQ(state.iMarkedMonth, 2);
    EXPECT_TRUE(state.bSearched);
    EXPECT_FALSE(state.bCHChanged);
    EXPECT_EQ(view.Picture(Ctl::img_Select, 0), pic1::kSearched);
    EXPECT_EQ(view.Text(Ctl::Label_YearBar, 0), "2024-2");
    // The event counts are fetched before the calendar is drawn.
    EXPECT_EQ(search.calls, (std::vector<std::string>{"GetEventCountinDay", "PutDay 0 2024-2"}));
}

// Three different values other than 0 show that each field is really cleared. The search ends
// there: no request, no streaming call, not busy.
TEST_F(PlayBackSearchTest, AnEmptyPickOnlyClearsThePlaybackRecord) {
    state.colPlayCH.clear();
    state.lHourBegin = 5;
    state.lPlayTime = 6;
    state.lRecFirstTime = 7;
    logic->Cmd_PBSearch_Click();
    EXPECT_EQ(state.lHourBegin, 0);
    EXPECT_EQ(state.lPlayTime, 0);
    EXPECT_EQ(state.lRecFirstTime, 0);
    EXPECT_TRUE(requests.sent.empty());
    EXPECT_TRUE(dravik.Calls().empty());
    EXPECT_FALSE(view.busy);
}

// Each family is stopped twice, first with no playback running and then with one. The indicator
// goes back to the start even when there is nothing to send.
TEST_F(PlayBackSearchTest, StoppingSendsTheFamilysStopOnlyWhilePlaying) {
    for (const char* type : {"Zelm740", "Zelm"}) {
        SCOPED_TRACE(type);
        g_ZelmInfo[0].sZelm_DeviceType = type;
        state.iSelZelm = 0;
        state.iVornGroupID = 7;
        state.lPlaybackGroupID = 7;
        state.sPlayBegin = "2024:02:01:00:00:00";
        requests.sent.clear();
        state.bPlaybackOn = false;
        view.calls.clear();
        logic->StopVideo();
        EXPECT_TRUE(requests.sent.empty());
        EXPECT_EQ(view.Count("PlaceIndicatorAtStart"), 1u);

        state.bPlaybackOn = true;
        state.lPlayTime = 99;
        view.timers[Timer::Timer_VideoStatus] = true;
        logic->StopVideo();
        ASSERT_EQ(requests.sent.size(), 1u);
        if (std::string(type) == "Zelm740") {
            // Index 7 is normal speed, and this family's stop carries it as speed 1 in direction
            // 1.
            EXPECT_EQ(state.iSpeedIndex, 7);
            EXPECT_EQ(
                requests.sent[0],
                "0 " +
                    Body(
                        R"(<CMD ID="20491"><Param><GroupID>7</GroupID><Action>0</Action><Direction>1</Direction><Speed>1</Speed><Time>0</Time></Param></CMD>)"));
        } else {
            // The text form names the first picked channel, the playback id, the action 0 and the
            // beginning of the range searched.
            EXPECT_EQ(requests.sent[0], "0 set group 14 video 5 7 0 2024:02:01:00:00:00 (reply)");
        }
        Flush();
        EXPECT_FALSE(state.bPlaybackOn);
        EXPECT_EQ(state.lPlayTime, 0);
        EXPECT_FALSE(view.timers[Timer::Timer_VideoStatus]);
    }
}

// Runs the real search panel in place of the fake and joins it to the window through its leave
// seam.
TEST_F(PlayBackSearchTest, ChoosingAnotherRecorderDetachesThePanesAndStopsThePlayback) {
    g_ZelmInfo[0].sZelm_DeviceType = "CaddowVorn";
    state.iSelZelm = 0;
    state.lPlaybackGroupID = 7;
    state.bPlaybackOn = true;
    FakeCells cells;
    Form_PlayBack_SearchLogic::Seams seams;
    seams.leave = [this] { logic->LeaveRecorder(); };
    Form_PlayBack_SearchLogic panel(state, view, cells, seams);
    view.recorders = {"1:rec1", "2:rec2"};
    view.selected = 1;
    panel.Combo_Zelm_Click();
    EXPECT_EQ(dravik.CallIds(), (std::vector<int>{2, 2, 2, 2}));
    // The stop goes to index 0 although the second entry is already chosen in the list. The window
    // has to leave the old recorder before iSelZelm takes the new index, or the stop would reach
    // the wrong one.
    ASSERT_EQ(requests.sent.size(), 1u) << "the playback is stopped on the recorder it ran on";
    EXPECT_EQ(requests.sent[0].rfind("0 " + Body("<CMD ID=\"20491\">"), 0), 0u);
    EXPECT_FALSE(state.bPlaybackOn);
    EXPECT_EQ(state.iSelZelm, 1);
    EXPECT_TRUE(state.colPlayCH.empty());
}

// Follows one recorder through play, fast forward and stop. A press changes the window at once;
// its command waits for the one before it to complete, and Flush lets the whole queue out.
TEST_F(PlayBackSearchTest, TransportPressesSendWithoutWaitingAndRepeatTheFirstPlayOnce) {
    constexpr int32_t kHour = 1706749200;  // 2024-02-01 01:00:00 UTC
    // Builds the control command expected on recorder index 0. Action 2 plays and 0 stops; a time
    // of 0 is sent with a speed change or a stop, the hour's start with a play.
    const auto control = [](int action, int direction, int speed, int32_t time) {
        return "0 " + Body("<CMD ID=\"20491\"><Param><GroupID>7</GroupID><Action>" + std::to_string(action) +
                           "</Action><Direction>" + std::to_string(direction) + "</Direction><Speed>" +
                           std::to_string(speed) + "</Speed><Time>" + std::to_string(time) +
                           "</Time></Param></CMD>");
    };
    g_ZelmInfo[0].sZelm_DeviceType = "CaddowVorn";
    state.iSelZelm = 0;
    state.lPlaybackGroupID = 7;
    state.lHourBegin = kHour;
    state.bHourLoaded = true;
    state.bFirstPlayRepeated = false;

    logic->Img_PlayControl_Click(kPlay);
    ASSERT_EQ(requests.timers.size(), 1u);
    // The first play of a fresh window is sent again after two seconds. bFirstPlayRepeated, false
    // here, records whether that has happened.
    EXPECT_EQ(requests.timers[0].first, 2000);
    requests.Fire();
    EXPECT_EQ(requests.sent.size(), 1u) << "the repeat waits for the first to complete";
    Flush();
    EXPECT_EQ(requests.sent, (std::vector<std::string>(2, control(2, 1, 1, kHour))));
    EXPECT_EQ(view.Text(Ctl::lbPlayback_Info_res, 3), "1");
    EXPECT_TRUE(view.timers[Timer::Timer_VideoStatus]);

    // Later plays from the hour's start go once; fast forward shows its speed.
    requests.sent.clear();
    logic->Img_PlayControl_Click(kFastForward);
    logic->Img_PlayControl_Click(kFastForward);
    // Two presses climb two steps of the speed ladder, from 1 to 2 and then to 4.
    EXPECT_EQ(view.Text(Ctl::lbPlayback_Info_res, 3), "FF x 4");
    logic->Img_PlayControl_Click(kStop);
    EXPECT_EQ(view.Text(Ctl::lb_PlayTime_Zelm, 0), "2024/02/01 01:00:00");
    EXPECT_FALSE(view.timers[Timer::Timer_VideoStatus]);
    logic->Img_PlayControl_Click(kPlay);
    // The repeat was used up above, so this play starts no timer.
    EXPECT_TRUE(requests.timers.empty());
    Flush();
    EXPECT_EQ(requests.sent, (std::vector<std::string>{control(2, 1, 2, 0), control(2, 1, 4, 0),
                                                       control(0, 1, 0, 0), control(2, 1, 1, kHour)}));

    // A stop before the repeat cancels it.
    state.bFirstPlayRepeated = false;
    logic->Img_PlayControl_Click(kStop);
    logic->Img_PlayControl_Click(kPlay);
    logic->Img_PlayControl_Click(kStop);
    Flush();
    requests.sent.clear();
    // The timer still runs out, but the stop in between has withdrawn the repeat, so nothing is
    // sent.
    requests.Fire();
    Flush();
    EXPECT_TRUE(requests.sent.empty());

    // Plain family: group 14 with the action and the time text.
    g_ZelmInfo[0].sZelm_DeviceType = "Zelm";
    state.iVornGroupID = 12;
    state.lHourBegin = 946684800;
    logic->Img_PlayControl_Click(kPlay);
    logic->Img_PlayControl_Click(kStop);
    Flush();
    // The play carries its time as plain seconds, while the stop carries the beginning of the
    // range as text.
    EXPECT_EQ(requests.sent,
              (std::vector<std::string>{"0 set group 14 video 5 12 1 946684800 (reply)",
                                        "0 set group 14 video 5 12 0 " + state.sPlayBegin + " (reply)"}));
    EXPECT_EQ(view.Text(Ctl::lb_PlayTime_Zelm, 0), "");
}

// This family answers a control with a status line and the speed on the line below. The label is
// written from that answer, not from the press.
TEST_F(PlayBackSearchTest, APlainRecorderShowsTheSpeedItReportsAfterEachControl) {
    g_ZelmInfo[0].sZelm_DeviceType = "Zelm";
    state.iSelZelm = 0;
    state.iVornGroupID = 12;
    state.lHourBegin = 1706749200;
    state.bHourLoaded = true;
    // Keeps the repeat of the first play out of the way, so each press makes one request.
    state.bFirstPlayRepeated = true;
    struct Case {
        std::string reply;
        int32_t result;
        std::string shown;  // "<kept>": the label keeps its text
        std::string logged;
    };
    // The status must be exactly "OK". A speed of 4 shows as "FF x 4", -2 as "RF x 2" and 1 as
    // plain "1". Another status leaves the label alone, while a missing speed or a failed request
    // empties it and leaves a log line.
    const std::vector<Case> cases{
        {"OK\n4\n", 0, "FF x 4", ""}, {"OK\n-2", 0, "RF x 2", ""},      {"OK\n1\n", 0, "1", ""},
        {"ok\n4\n", 0, "<kept>", ""}, {"OK\n", 0, "", "Type mismatch"}, {"", -101, "", "ERR : "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        // A text the window would not write itself, so an untouched label can be told from one
        // written anew.
        view.SetText(Ctl::lbPlayback_Info_res, 3, "<kept>");
        logged.clear();
        logic->Img_PlayControl_Click(kPlay);
        EXPECT_TRUE(state.bPlaybackOn) << "the window follows the press at once";
        EXPECT_EQ(view.Text(Ctl::lbPlayback_Info_res, 3), "<kept>") << "until the recorder answers";
        requests.Answer(c.reply, c.result);
        EXPECT_EQ(view.Text(Ctl::lbPlayback_Info_res, 3), c.shown);
        if (c.logged.empty())
            EXPECT_TRUE(logged.empty());
        else
            EXPECT_TRUE(!logged.empty() && logged.back().find(c.logged) != std::string::npos);
    }
    // An answer after the window went finds nothing to show.
    logic->Img_PlayControl_Click(kStop);
    // Destroys the window's logic while its stop is still unanswered. The late answer must then
    // not reach into the destroyed object.
    logic.reset();
    requests.Answer("OK\n4\n");
}

// The hour's detailed map is fetched with one search for all picked channels together. It runs
// through three unusable answers first, then a good one.
TEST_F(PlayBackSearchTest, APlainRecordersHourMapComesFromItsRecordingSearch) {
    constexpr int32_t kHour = 1706749200;  // 2024-02-01 01:00:00 UTC
    g_ZelmInfo[0].sZelm_DeviceType = "Zelm";
    state.iSelZelm = 0;
    state.iYear = 2024;
    state.iMonth = 2;
    state.iDay = 1;
    state.colPlayCH = {5, 2};
    state.sSelCHList = "5,2";
    state.lRecLastTime = kHour + 7200;
    state.bPaneConnected[1] = true;
    g_RecHourMap.fill("");
    // "1" alone says that the hour has recordings but its map has not been fetched. An empty entry
    // means that there is nothing to ask for.
    g_RecHourMap[1] = "1";
    // Thirteen fields, a to m, stand before the map, which is therefore field 13 when counting
    // from 0.
    const auto line = [](const std::string& map) { return "a:b:c:d:e:f:g:h:i:j:k:l:m:" + map + ":tail"; };
    for (const char* bad : {"", "ok\n", "OK \n"}) {
        SCOPED_TRACE(bad);
        requests.sent.clear();
        view.calls.clear();
        logic->Img_Hour_Click(1);
        // One request covers 01:00:00 to 01:59:59 in 360 segments of ten seconds. The comma
        // between the channels is sent as %2C.
        ASSERT_EQ(requests.sent, (std::vector<std::string>{
                                     "0 cgi /system/searchpb.cgi?camera=5%2C2&starttime=2024:02:01:01:00:00"
                                     "&endtime=2024:02:01:01:59:59&numbofseg=360 within 5"}));
        EXPECT_TRUE(view.busy);
        // The empty text is given as a failed request; the other two arrive normally but do not
        // begin with a line that is exactly "OK".
        requests.Answer(bad, *bad ? 0 : -163);
        EXPECT_FALSE(view.busy);
        EXPECT_EQ(
            view.Count("ShowInformation NVR No response! you can try again or select another device ! | "
                       " Information"),
            1u);
        // The entry stays as it was, so the next click on the hour asks again. That is what the
        // loop does.
        EXPECT_EQ(g_RecHourMap[1], "1");
        EXPECT_FALSE(state.bHourLoaded);
    }
    // Line k holds channel k's map in its field 13; a line short of fields
    // leaves the map as it is.
    logic->Img_Hour_Click(1);
    // The first map has 404 characters and is cut to 360: "1000" and 356 zeros. The second line is
    // too short and adds nothing. Were the third one read, position 2 would be a 1.
    requests.Answer("OK\n" + line("1000" + std::string(400, '0')) + "\nshort:line\n" + line("0010"));
    EXPECT_EQ(g_RecHourMap[1], "1000" + std::string(356, '0')) << "the third line is past the two channels";
    EXPECT_TRUE(state.bHourLoaded);
    EXPECT_TRUE(state.bPlaybackOn);
    ASSERT_TRUE(view.bar);
    EXPECT_EQ((*view.bar)[0], BarSlot::Recorded);
}

// A pane that comes back while the window plays has to be started again, which is done by sending
// play once more. Status 1 does this and status 3 does not.
TEST_F(PlayBackSearchTest, APaneThatConnectsWhilePlayingPressesPlayAgain) {
    g_ZelmInfo[0].sZelm_DeviceType = "CaddowVorn";
    state.iSelZelm = 0;
    state.lPlaybackGroupID = 7;
    state.bHourLoaded = true;
    state.bFirstPlayRepeated = true;
    state.lHourBegin = 1706749200;
    view.tiles[1].SetlCurrentChannel(2113 + 2);
    // The same status has no effect as long as bPlaybackOn is false.
    logic->Video_OnConnectionStatus(1, 2113 + 2, 1);
    EXPECT_TRUE(requests.sent.empty()) << "playback is not open";
    state.bPlaybackOn = true;
    state.lPlayTime = 1706749200 + 60;
    logic->Video_OnConnectionStatus(1, 2113 + 2, 3);
    EXPECT_TRUE(requests.sent.empty());
    logic->Video_OnConnectionStatus(1, 2113 + 2, 1);
    ASSERT_EQ(requests.sent.size(), 1u);
    // The play goes out for the current moment, 1706749200 + 60 = 1706749260, so the pane joins
    // where the playback stands and not at the start of the hour.
    EXPECT_NE(
        requests.sent[0].find("<Action>2</Action><Direction>1</Direction><Speed>1</Speed><Time>1706749260"),
        std::string::npos);
}

// Here each channel is asked for its own map, one request at a time, and the maps are joined: a
// segment counts as recorded if any channel has it. When the last answer is in, the bar is painted
// and playback starts.
TEST_F(PlayBackSearchTest, AnHourAsksEachChannelsMapThenPaintsTheBarAndPlays) {
    constexpr int32_t kHour = 1706749200;  // 2024-02-01 01:00:00, the workstation on UTC
    // A recorder's answer with the map of one channel, one character for each segment.
    const auto reply = [](const std::string& map) {
        return R"(<RESPONSE TYPE="CMD" ID="28675" RET="0"><CHList><CH No="1"><SegData>)" + map +
               "</SegData></CH></CHList></RESPONSE>";
    };
    g_ZelmInfo[0].sZelm_DeviceType = "CaddowVorn";
    state.iSelZelm = 0;
    state.lPlaybackGroupID = 7;
    state.iYear = 2024;
    state.iMonth = 2;
    state.iDay = 1;
    state.lRecFirstTime = 0;
    state.lRecLastTime = kHour + 7200;
    state.iPicPerPage = 6;
    g_RecHourMap.fill("");
    // Hour 1 has recordings but no map yet, hour 3 has none, and hour 2 is left empty.
    g_RecHourMap[1] = "1";
    g_RecHourMap[3] = "0";

    logic->Img_Hour_Click(1);
    EXPECT_TRUE(requests.sent.empty()) << "no pane connected: nothing asked";
    // One connected pane is enough: all three picked channels are asked below.
    state.bPaneConnected[0] = true;
    logic->Img_Hour_Click(2);
    EXPECT_TRUE(requests.sent.empty()) << "an hour without recordings";
    EXPECT_FALSE(state.bHourLoaded);

    logic->Img_Hour_Click(1);
    ASSERT_EQ(requests.sent.size(), 1u) << "the channels are asked one after the other";
    EXPECT_TRUE(view.busy);
    // The maps may be shorter than the hour. This one has 300 characters and the last has three;
    // the joined map is filled with zeros to 360.
    requests.Answer(reply("1" + std::string(299, '0')));
    requests.Answer("", -5);  // the second channel's request fails: skipped
    requests.Answer(reply("001"));
    std::vector<std::string> sent;
    for (const int id : {5, 2, 3})
        sent.push_back("0 " +
                       Body(R"(<CMD ID="28675"><UserData>DATABASE_GETCHANNELDATA,Caddow Feltmark</UserData>)"
                            "<Param><CH>" +
                            std::to_string(id) + "</CH><BeginTime>" + std::to_string(kHour) +
                            "</BeginTime><EndTime>" + std::to_string(kHour + 3599) +
                            "</EndTime><SegCount>360</SegCount></Param></CMD>"));
    // At least three, because the play that follows the last map is in the list too.
    ASSERT_GE(requests.sent.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(requests.sent.begin(), requests.sent.begin() + 3), sent);
    // The 1 at position 0 comes from channel 5 and the 1 at position 2 from channel 3; channel 2's
    // request failed and adds nothing.
    EXPECT_EQ(g_RecHourMap[1], "101" + std::string(357, '0'));
    EXPECT_FALSE(view.busy);
    EXPECT_TRUE(state.bHourLoaded);
    EXPECT_TRUE(state.bTimeBarReady);
    EXPECT_EQ(state.lHourBegin, kHour);
    EXPECT_EQ(state.lHourEnd, kHour + 3600);
    EXPECT_EQ(state.sHourBegin, "2024/2/1 1:00:00");
    EXPECT_EQ(state.sPlayEnd, "2024:02:01:01:59:59");
    EXPECT_EQ(view.outlinedHour, 1);
    ASSERT_TRUE(view.bar);
    EXPECT_EQ((*view.bar)[0], BarSlot::Recorded);
    EXPECT_EQ((*view.bar)[2], BarSlot::Recorded);
    EXPECT_EQ((*view.bar)[1], BarSlot::Empty);
    EXPECT_TRUE(state.bPlaybackOn) << "the operator's hour plays from its start";
    EXPECT_EQ(requests.sent.back().find("<Action>2</Action>") != std::string::npos, true);
    EXPECT_NE(requests.sent.back().find("<Time>" + std::to_string(kHour) + "</Time>"), std::string::npos);

    // A fetched map is kept: the hour loads again without asking.
    Flush();
    requests.sent.clear();
    // Drops the repeat that the first play has set up, so that the count below holds just this
    // click's commands.
    requests.timers.clear();
    state.lPlayTime = kHour + 2 * 3600;
    logic->Img_Hour_Click(1);
    // Loading an earlier hour keeps the moment that was left.
    EXPECT_EQ(state.lJumpTime, kHour + 2 * 3600) << "back from hour 3 to hour 1";
    Flush();
    EXPECT_EQ(requests.sent.size(), 2u);  // stop, then play

    // A reply without maps leaves the entry to be asked again.
    g_RecHourMap[4] = "1";
    logic->Img_Hour_Click(4);
    requests.Answer("<RESPONSE></RESPONSE>");
    // With no map in the answer the entry must not be overwritten, or the hour would count as
    // fetched and its recordings could not be asked for again.
    EXPECT_EQ(g_RecHourMap[4], "1");
    EXPECT_FALSE(view.busy);
    EXPECT_EQ(state.lHourBegin, kHour) << "the hour did not load";
}

// The timer reads the time the panes report and moves the label, the indicator and, past the
// hour's end, the hour itself.
TEST_F(PlayBackSearchTest, TheClockFollowsThePanesAndRollsIntoTheNextHour) {
    constexpr int32_t kHour = 1706749200;
    g_ZelmInfo[0].sZelm_DeviceType = "CaddowVorn";
    state.iSelZelm = 0;
    state.iYear = 2024;
    state.iMonth = 2;
    state.iDay = 1;
    state.colPlayCH = {5, 2};
    state.lIndicatorX = {100, 460};
    state.bHourLoaded = true;
    state.bPlaybackOn = true;
    state.iPlayDirection = 1;
    state.lHourBegin = kHour;
    state.lHourEnd = kHour + 3600;
    state.lRecLastTime = kHour + 7200;
    g_RecHourMap.fill("");
    // Hour 2 already has a full map, so rolling into it needs no request.
    g_RecHourMap[2] = std::string(360, '1');
    dravik.SetResult(13, kHour + 1800);  // PlaybackTime, every pane
    logic->Timer_VideoStatus_Timer();
    EXPECT_EQ(state.lPlayTime, kHour + 1800);
    EXPECT_EQ(view.Text(Ctl::lb_PlayTime_Zelm, 0), "2024/02/01 01:30:00");
    // 1800 seconds are 180 steps of ten seconds. The left edge sits 7 before the point it marks:
    // 100 + 180 - 7 = 273.
    EXPECT_EQ(view.indicatorLeft, 273);
    EXPECT_TRUE(view.timers[Timer::Timer_VideoStatus]);

    // One second past the end of the hour is enough to roll over.
    dravik.SetResult(13, kHour + 3601);
    requests.sent.clear();
    logic->Timer_VideoStatus_Timer();
    EXPECT_EQ(state.lHourBegin, kHour + 3600);
    EXPECT_EQ(state.lHourEnd, kHour + 7200);
    EXPECT_TRUE(state.bPlaybackOn) << "the roll goes on playing";
    EXPECT_TRUE(requests.sent.empty()) << "nor stops nor presses play";
    EXPECT_EQ(view.outlinedHour, 2);
}

// A press on the bar and the release of a dragged indicator end in the same step. If nothing
// plays, the time moves; if something does, a stop goes out and then a play from the new time.
TEST_F(PlayBackSearchTest, SeeksStopAndPlayFromTheBarOrOnlyMoveTheTimeWhenIdle) {
    constexpr int32_t kHour = 1706749200;
    // Shortens a command to "action@time". The 8 and the 6 are the lengths of "<Action>" and
    // "<Time>".
    const auto sentAction = [this](size_t i) {
        const std::string& c = requests.sent.at(i);
        return c.substr(c.find("<Action>") + 8, 1) + "@" +
               c.substr(c.find("<Time>") + 6, c.find("</Time>") - c.find("<Time>") - 6);
    };
    g_ZelmInfo[0].sZelm_DeviceType = "CaddowVorn";
    state.iSelZelm = 0;
    state.lIndicatorX = {100, 460};
    state.lHourBegin = kHour;
    // The recorder's clock runs an hour ahead. The label shows its time, so the moment 01:30 UTC
    // reads 02:30, while the commands carry the time without the offset.
    state.lZelmTZOffset = 3600;

    logic->Img_PaintBar_MouseDown(180);
    logic->Img_Indicator_MouseDown(1);
    EXPECT_TRUE(requests.sent.empty()) << "no hour on the bar";
    EXPECT_FALSE(state.bIndicatorDrag);

    state.bTimeBarReady = true;
    // A press on the bar is measured from the bar's own left end: 180 * 10 = 1800 seconds into the
    // hour.
    logic->Img_PaintBar_MouseDown(180);
    EXPECT_TRUE(requests.sent.empty()) << "idle: the time moves, nothing is sent";
    EXPECT_EQ(state.lPlayTime, kHour + 1800);
    EXPECT_EQ(view.Text(Ctl::lb_PlayTime_Zelm, 0), "2024/02/01 02:30:00");
    EXPECT_EQ(view.indicatorLeft, 273);

    // 2000 seconds into the hour lies after the point pressed, which makes this a seek back.
    state.bPlaybackOn = true;
    state.lPlayTime = kHour + 2000;
    logic->Img_PaintBar_MouseDown(180);
    // Both commands belong to one seek, yet the second is held until the first has been answered.
    EXPECT_EQ(requests.sent.size(), 1u) << "the play waits until the stop has completed";
    requests.Answer("", -163);  // failed: the play still goes
    Flush();
    ASSERT_EQ(requests.sent.size(), 2u);
    EXPECT_EQ(sentAction(0), "0@0");
    EXPECT_EQ(sentAction(1), "2@" + std::to_string(kHour + 1800));
    EXPECT_EQ(state.lJumpTime, kHour + 2000) << "a seek back keeps the time it left";
    EXPECT_EQ(view.Text(Ctl::lbPlayback_Info_res, 3), "1");
    EXPECT_TRUE(view.timers[Timer::Timer_VideoStatus]);

    // A right press on the indicator starts no drag; a left one stops all
    // until the release plays from where it was let go.
    requests.sent.clear();
    logic->Img_Indicator_MouseDown(2);
    EXPECT_FALSE(state.bIndicatorDrag);
    logic->Img_Indicator_MouseDown(1);
    EXPECT_FALSE(view.timers[Timer::Timer_VideoStatus]);
    // The drag gives the indicator's left edge: 453 + 7 - 100 = 360 steps, the very end of the
    // hour. 470 would give 377 and is ignored, so the time and the place of the last good move
    // stay.
    logic->Img_Indicator_MouseMove(453);
    EXPECT_EQ(state.lSeekTime, kHour + 3600);
    logic->Img_Indicator_MouseMove(470);  // past the end: the indicator stays
    EXPECT_EQ(state.lSeekTime, kHour + 3600);
    EXPECT_EQ(view.indicatorLeft, 453);
    logic->Img_Indicator_MouseUp();
    // A seek forward clears the moment to return to; a seek back sets it, as above.
    EXPECT_EQ(state.lJumpTime, 0) << "forward";
    EXPECT_EQ(state.lPlayTime, kHour + 3600);
    Flush();
    ASSERT_EQ(requests.sent.size(), 2u);
    EXPECT_EQ(sentAction(1), "2@" + std::to_string(kHour + 3600));
    EXPECT_FALSE(state.bIndicatorDrag);
}

// The event-picture strip turns to the seek time of a seek that plays, and
// loads its pictures while it has some to load.
TEST_F(PlayBackSearchTest, SeeksThatPlayTurnTheStripThroughItsHook) {
    constexpr int32_t kHour = 1706749200;
    // Collects the times the strip is turned to, in order.
    std::vector<int32_t> pages;
    int ticks = 0;
    logic->StripHooks().ChangePage = [&](int32_t t) { pages.push_back(t); };
    g_ZelmInfo[0].sZelm_DeviceType = "CaddowVorn";
    state.iSelZelm = 0;
    state.lIndicatorX = {100, 460};
    state.lHourBegin = kHour;
    state.bTimeBarReady = true;
    logic->Img_PaintBar_MouseDown(10);
    EXPECT_TRUE(pages.empty()) << "idle: only the time moves";
    state.bPlaybackOn = true;
    logic->Img_PaintBar_MouseDown(20);
    logic->Img_Indicator_MouseDown(1);
    // The left edge of a point 30 steps along the bar, so the seek goes 300 seconds into the hour.
    logic->Img_Indicator_MouseMove(100 + 30 - 7);
    logic->Img_Indicator_MouseUp();
    // One entry for each of the two seeks made while playing: 20 steps are 200 seconds and 30
    // steps are 300. No request has been answered by now, so the strip does not wait for the
    // recorder.
    EXPECT_EQ(pages, (std::vector<int32_t>{kHour + 200, kHour + 300}));

    view.timers[Timer::Timer_GetImage] = true;
    logic->Timer_GetImage_Timer();
    EXPECT_FALSE(view.timers[Timer::Timer_GetImage]) << "no strip: the timer stops";
    // The hook's result says whether pictures are still to be loaded. The first tick gives 1 < 2
    // and the timer runs on; the second gives 2 < 2, which is false, and the timer stops.
    logic->StripHooks().Timer_GetImage_Timer = [&] { return ++ticks < 2; };
    view.timers[Timer::Timer_GetImage] = true;
    logic->Timer_GetImage_Timer();
    EXPECT_TRUE(view.timers[Timer::Timer_GetImage]);
    logic->Timer_GetImage_Timer();
    EXPECT_FALSE(view.timers[Timer::Timer_GetImage]);
}

}  // namespace playbacktest
