// The live event intake on the real event log: detection starts and their
// statistics, remote-host events and session notifications become rows,
// trigger strings, trigger items, actions, reset entries and pop-ups; bad
// input and repetitions change nothing; while closing nothing is taken in.
#include <gtest/gtest.h>

#include <filesystem>

#include "client/events/EventIntake.h"
#include "tests/client/events/EventsTestSupport.h"

namespace {

namespace fs = std::filesystem;

// Records what the intake asks of the rest of the client as one line of text per request, in call
// order, so a test can compare a whole tick's effects, their sequence included, with a list of
// strings. The two queries answer from plain fields that a test may change between ticks.
struct FakeIntakeCalls : IntakeCalls {
    std::vector<std::string> calls;
    std::string storage;
    bool notifyChecked = true;

    void DravikResetEvent(int32_t gc, int32_t kind, int32_t trigger) override {
        calls.push_back("reset " + std::to_string(gc) + " " + std::to_string(kind) + " " +
                        std::to_string(trigger));
    }
    void RefreshResetLists() override { calls.push_back("refresh"); }
    void RequestEventPicture(int32_t id, int32_t gc, const std::string& folder,
                             const std::string& file) override {
        // Only the last part of the folder is kept, so the expected strings need not contain the
        // test's own application path.
        calls.push_back("picture " + std::to_string(id) + " " + std::to_string(gc) + " " +
                        fs::path(folder).filename().string() + " " + file);
    }
    void RunEventAction(const std::string& group, int32_t gc, const std::string& text) override {
        calls.push_back("action " + group + " " + std::to_string(gc) + " " + text);
    }
    void PopuOpen(int32_t gc, int32_t time) override {
        calls.push_back("popup " + std::to_string(gc) + " " + std::to_string(time));
    }
    bool EventNotifyChecked() override { return notifyChecked; }
    std::string StoragePath() override { return storage; }
    // Hands over the recorded lines and leaves the list empty, so the next check sees only what
    // happened after this one.
    std::vector<std::string> Take() {
        std::vector<std::string> out;
        out.swap(calls);
        return out;
    }
};

// Drives an EventIntake by calling its arrival methods and then Timer_Process. Channels are
// numbered across recorders as 64 * recorder index + channel index, both from 0, while the log
// rows count both from 1: channel 66 is recorder index 1 and channel index 2, and its rows read
// 2/3.
class IntakeTest : public eventstest::EventsTest {
protected:
    void SetUp() override {
        EventsTest::SetUp();
        // The folder is only named here, not made, which lets a test see the intake create what it
        // needs below it.
        calls.storage = (appPath_.path() / "snap").string();
        intake.Form_Load();
    }
    // Takes what arrived in with one tick of Timer_Process.
    void Tick() { ASSERT_TRUE(intake.Timer_Process()); }
    // Gives each matching row as one "mode/recorder/channel/time/source/trigger" string. It hides
    // the base class's Rows, which returns a count, so tests here take size() when they want a
    // number.
    std::vector<std::string> Rows(const std::string& where = "1") {
        return Column(
            "Event_Mode || '/' || Zelm || '/' || CH || '/' || TimeStamp || '/' || Source_ID || '/' || "
            "lTriggerID",
            where);
    }

    // The four objects down to picStep are declared before the intake because it is constructed on
    // them and goes on using them: a test changes systemMode after construction and the next tick
    // follows it, and picStep shows what the intake wrote back.
    FakeIntakeCalls calls;
    std::deque<std::string> listEvent;
    int16_t systemMode = 0;
    int32_t picStep = 0;
    EventIntake intake{calls, listEvent, systemMode, picStep, log.Fn()};
};

// Pins the code tables. Modes outside 1 to 6 give empty names and code 0 instead of failing.
TEST(EventIntakeNames, ModesAndCodes) {
    const std::vector<std::tuple<int32_t, std::string, int32_t, std::string>> modes = {
        {1, "MD", 2001, "Motion Detection"},
        {2, "THREAT", 2002, "Threat Detection"},
        {3, "OBJECT_LOSS", 2003, "Object Loss"},
        {4, "TRIPLE_WIRE", 2004, "Tripwire Detection"},
        {5, "THREAT_RESET", 2005, "Threat detection Reset"},
        {6, "OBJECT_LOSS_RESET", 2006, "Object Loss Reset"},
        {0, "", 0, ""},
        {7, "", 0, ""},
    };
    for (const auto& [mode, name, code, action] : modes) {
        const EventIntake::DetectionKind k = EventIntake::DetectMode(mode);
        EXPECT_EQ(k.name, name) << mode;
        EXPECT_EQ(k.code, code) << mode;
        EXPECT_EQ(k.action, action) << mode;
    }
    // The two sources number the same events differently: motion is 8193 from a remote host but
    // 2001 from a session, and custom is 12290 against 3002. Each table must leave the other's
    // code unnamed; only 1 to 3 mean DI in both.
    const std::vector<std::tuple<int32_t, std::string, std::string>> codes = {
        {1, "DI", "DI"},  {2, "DI", "DI"},       {3, "DI", "DI"},      {8193, "MD", ""},
        {2001, "", "MD"}, {12290, "CUSTOM", ""}, {3002, "", "CUSTOM"}, {4, "", ""},
    };
    for (const auto& [code, remote, live] : codes) {
        EXPECT_EQ(EventIntake::RemoteHostEventName(code), remote) << code;
        EXPECT_EQ(EventIntake::LiveEventName(code), live) << code;
    }
}

TEST_F(IntakeTest, ADetectionStartIsLoggedWithItsPictureTriggersAndAction) {
    Recorder(1, "Zelm");
    systemMode = -1;
    // Arguments are channel, detection mode, start time and trigger number; the start time and
    // channel later identify the row.
    intake.Dravik_OnIMDetectStart(64 + 2, 1, 5000, 77);
    EXPECT_TRUE(calls.calls.empty()) << "the tick does the work";
    Tick();
    // The recorder's picture folder did not exist: it is made, so the row is written.
    EXPECT_TRUE(fs::is_directory(appPath_.path() / "snap" / "GetImage" / "Zelm002"));
    EXPECT_EQ(Rows(), (std::vector<std::string>{"MD/2/3/5000/1/77"}));
    // The file name is built from recorder, channel and time counted as in the row, here 2_3_5000.
    // The row stores it with the ".jpg" ending, while the picture request below passes it without.
    EXPECT_EQ(Column("sPicPath"),
              (std::vector<std::string>{
                  (appPath_.path() / "snap" / "GetImage" / "Zelm002" / "2_3_5000.jpg").string()}));
    // The picture is requested under 1024 plus the channel number, so 1090 is channel 66. The
    // order picture, action, pop-up is part of what is checked.
    EXPECT_EQ(calls.Take(), (std::vector<std::string>{"picture 1090 66 Zelm002 2_3_5000",
                                                      "action E1 66 Motion Detection", "popup 66 5000"}));
    EXPECT_EQ(listEvent, (std::deque<std::string>{"66,MD,5000,77"}));
    // The trigger item orders its fields differently from the event string: channel, code, trigger
    // number, time, with the mode's code 2001 in place of the name.
    EXPECT_EQ(intake.List_MDtrigger(), (std::deque<std::string>{"66,2001,77,5000"}));
    EXPECT_TRUE(NonResetEvents::Empty());

    // The alarm statistics of that motion fill its row.
    intake.Dravik_OnIMDetect(64 + 2, 1, 40, 5003, 9, 5000);
    intake.Dravik_OnIMDetect(64 + 2, 1, 41, 6003, 9, 6000);  // no such row: nothing
    Tick();
    // The statistics found the row through their last argument, the start time 5000; 5003 is the
    // time of the peak, not of the event.
    EXPECT_EQ(Column("lAlarmPeakValue || '/' || lAlarmPeakTimeInSec || '/' || lAlarmCntInInterval"),
              (std::vector<std::string>{"40/5003/9"}));
    EXPECT_EQ(Rows().size(), 1u);
    EXPECT_TRUE(calls.calls.empty());
}

// The trigger item depends on the recorder's type, not on its position: the CaddowVorn recorder at
// channels 64 and up gets none, while the Zelm recorder gets one even for mode 9, which has no
// name. Among these cases a reset entry comes with mode 2 on both types and with mode 3 on the
// Zelm recorder.
TEST_F(IntakeTest, DetectionModesOnTheirRecorders) {
    Recorder(0, "Zelm");
    Recorder(1, "CaddowVorn");
    calls.storage.clear();  // no storage: the rows have no picture and none is asked for
    // (channel, mode, trigger item, reset entry)
    const std::vector<std::tuple<int32_t, int32_t, bool, bool>> cases = {
        {0, 2, true, true},  {1, 3, true, true},  {2, 4, true, false},  {3, 5, true, false},
        {0, 6, true, false}, {1, 9, true, false}, {64, 2, false, true}, {65, 1, false, false},
    };
    int32_t time = 100;
    for (const auto& [gc, mode, item, reset] : cases) {
        SCOPED_TRACE(std::to_string(gc) + " mode " + std::to_string(mode));
        listEvent.clear();
        intake.List_MDtrigger().clear();
        // Emptied for each case so that entry 0 below can only be the one this case made.
        NonResetEvents::Clear();
        intake.Dravik_OnIMDetectStart(gc, mode, ++time, 5);
        Tick();
        const std::string name = EventIntake::DetectMode(mode).name;
        EXPECT_EQ(listEvent, (std::deque<std::string>{std::to_string(gc) + "," + name + "," +
                                                      std::to_string(time) + ",5"}));
        EXPECT_EQ(intake.List_MDtrigger().size(), item ? 1u : 0u);
        EXPECT_EQ(!NonResetEvents::Empty(), reset);
        if (reset) {
            EXPECT_EQ(g_NonResetEvents[0].sType, name);
            EXPECT_EQ(g_NonResetEvents[0].iChannel, gc);
            EXPECT_EQ(g_NonResetEvents[0].lTimestamp, time);
        }
        const std::vector<std::string> done = calls.Take();
        // The action is the last call because systemMode is 0 here, so no pop-up follows it.
        EXPECT_EQ(done.back(), "action E1 " + std::to_string(gc) + " " +
                                   std::string(EventIntake::DetectMode(mode).action));
        // The reset lists are refreshed once when an entry was added, and not at all otherwise.
        EXPECT_EQ(std::count(done.begin(), done.end(), "refresh"), reset ? 1 : 0);
    }
    EXPECT_EQ(Rows("COALESCE(sPicPath, '') = ''").size(), cases.size());
    EXPECT_EQ(Rows("Event_Mode = ''").size(), 1u) << "mode 9 has no name";
}

TEST_F(IntakeTest, ARepeatedEventTriggersNothing) {
    Recorder(0, "Zelm").bSub_CH_Cam_MD_Enabled[1] = -1;
    g_ZelmInfo[0].lRemoteHostID = 1;
    // This row matches the remote event sent further down: code 2 is named DI, and remote channel
    // 2 is row channel 2.
    Add({.mode = "DI", .zelm = 1, .ch = 2, .time = 900});  // logged before
    intake.Dravik_OnIMDetectStart(0, 2, 700, 3);
    Tick();
    calls.Take();
    listEvent.clear();
    NonResetEvents::Clear();
    intake.Dravik_OnIMDetectStart(0, 2, 700, 3);  // the same start again
    intake.Dravik_OnRemoteHostEvent(1, 900, 2, 0, 0, 0, 2, 0);
    Tick();
    EXPECT_TRUE(calls.calls.empty());
    EXPECT_TRUE(listEvent.empty());
    EXPECT_TRUE(NonResetEvents::Empty());
    // Two rows remain, the DI row added by hand and the first detection start; neither repetition
    // added one.
    EXPECT_EQ(Rows().size(), 2u);
    // The same second with another mode is another event.
    intake.Dravik_OnRemoteHostEvent(1, 900, 8193, 0, 0, 0, 2, 0);
    Tick();
    EXPECT_EQ(listEvent, (std::deque<std::string>{"1,MD,900,0"}));
}

// The first argument is the link's id, not a recorder number: id 2 belongs to recorder index 2, so
// rows say 3 and channel 1 becomes 128. Custom and unknown codes still get a row and a pop-up, but
// no trigger string and no action.
TEST_F(IntakeTest, RemoteHostEventsByCode) {
    Recorder(0, "Zelm");
    ZelmInfo& z = Recorder(2, "Zelm");
    z.lRemoteHostID = 2;
    z.bSub_CH_Cam_MD_Enabled[0] = -1;
    z.bSub_CH_Cam_MD_Enabled[3] = -1;
    g_ZelmInfo[0].lRemoteHostID = 1;
    // The selected recorder is counted from 1, so 3 means index 2, the one whose events arrive
    // below.
    g_SelectedZelm = 3;
    systemMode = -1;
    // (code, row's mode or none, trigger string, action)
    const std::vector<std::tuple<int32_t, const char*, const char*, const char*>> cases = {
        {8193, "MD", "128,MD,", "action E1 128 Motion Detection from Camera"},
        {1, "DI", "128,DI,", "action E2 128 "},
        {3, "DI", "128,DI,", "action E2 128 "},
        {12290, "CUSTOM", nullptr, nullptr},
        {55, "", nullptr, nullptr},
    };
    int32_t time = 2000;
    for (const auto& [code, mode, trigger, action] : cases) {
        SCOPED_TRACE(code);
        listEvent.clear();
        // Each case needs its own second: codes 1 and 3 are both DI on the same channel, so at the
        // same time the later one would count as a repetition. The 9s must not show up anywhere in
        // the results.
        intake.Dravik_OnRemoteHostEvent(2, ++time, code, 9, 9, 9, 1, 9);
        Tick();
        EXPECT_EQ(Rows("TimeStamp = " + std::to_string(time)),
                  (std::vector<std::string>{std::string(mode) + "/3/1/" + std::to_string(time) + "/1/0"}));
        EXPECT_EQ(listEvent.size(), trigger ? 1u : 0u);
        if (trigger) {
            EXPECT_EQ(listEvent.front(), trigger + std::to_string(time) + ",0");
        }
        std::vector<std::string> want;
        if (action) want.push_back(action);
        want.push_back("popup 128 " + std::to_string(time));
        EXPECT_EQ(calls.Take(), want);
        EXPECT_EQ(z.lChannelStatus[0], code) << "the chosen recorder's channel state";
    }
    // Not the chosen recorder: no channel state; channel 4 is enabled too.
    g_SelectedZelm = 1;
    intake.Dravik_OnRemoteHostEvent(2, 3000, 8193, 0, 0, 0, 4, 0);
    Tick();
    EXPECT_EQ(z.lChannelStatus[3], 0);
    EXPECT_EQ(listEvent.back(), "131,MD,3000,0");
}

// Each bad arrival must leave no row, call, trigger or channel state, and all but one leave
// exactly one log line.
TEST_F(IntakeTest, BadInputChangesNothing) {
    ZelmInfo& z = Recorder(0, "CaddowVorn");
    z.lRemoteHostID = 1;
    z.bSub_CH_Cam_MD_Enabled.fill(-1);
    // Its link id stays 0, so an event from link 0 would find this recorder if the intake compared
    // ids alone.
    Recorder(1, "Zelm").bSub_CH_Cam_MD_Enabled.fill(-1);  // no link
    g_MyVornControl[0].iZelmIndex = 0;
    // The recorder is selected and systemMode is -1 so that a channel state or a pop-up let
    // through by mistake would be seen.
    g_SelectedZelm = 1;
    systemMode = -1;
    struct Case {
        const char* what;
        std::function<void()> arrive;
        bool logged;
    };
    // Channel 1024 is 16 * 64, the first number past the sixteen recorders. Remote channel 0 is
    // the one case dropped without a log line.
    const std::vector<Case> cases = {
        {"recorder 16", [&] { intake.Dravik_OnIMDetectStart(1024, 1, 10, 1); }, true},
        {"negative channel", [&] { intake.Dravik_OnIMDetectStart(-1, 1, 10, 1); }, true},
        {"statistics of recorder 16", [&] { intake.Dravik_OnIMDetect(1024, 1, 1, 1, 1, 10); }, true},
        {"remote channel 65", [&] { intake.Dravik_OnRemoteHostEvent(1, 10, 8193, 0, 0, 0, 65, 0); }, true},
        {"remote channel 0", [&] { intake.Dravik_OnRemoteHostEvent(1, 10, 8193, 0, 0, 0, 0, 0); }, false},
        {"unknown link", [&] { intake.Dravik_OnRemoteHostEvent(7, 10, 8193, 0, 0, 0, 1, 0); }, true},
        {"the unlinked recorders' 0", [&] { intake.Dravik_OnRemoteHostEvent(0, 10, 8193, 0, 0, 0, 1, 0); },
         true},
        {"cut-off XML",
         [&] { intake.Live_ControlCOM_OnNotifyEvent(0, R"(<Notify><Event ch="1" t="10" c="2001" i="0")"); },
         true},
        {"no Event",
         [&] {
             intake.Live_ControlCOM_OnNotifyEvent(0, R"(<Notify><Other a="1" b="2" c="3" d="4"/></Notify>)");
         },
         true},
        {"unknown session",
         [&] { intake.Live_ControlCOM_OnNotifyEvent(5, R"(<Event ch="1" t="10" c="2001" i="0"/>)"); }, true},
        {"session channel 65",
         [&] { intake.Live_ControlCOM_OnNotifyEvent(0, R"(<Event ch="65" t="10" c="2001" i="0"/>)"); }, true},
        {"a time that is no number",
         [&] { intake.Live_ControlCOM_OnNotifyEvent(0, R"(<Event ch="1" t="ten" c="2001" i="0"/>)"); }, true},
        {"three attributes",
         [&] { intake.Live_ControlCOM_OnNotifyEvent(0, R"(<Event ch="1" t="10" c="2001"/>)"); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        log.lines.clear();
        c.arrive();
        // The checks come after a tick because an arrival is only queued; without it, input
        // wrongly accepted would not have acted yet.
        Tick();
        EXPECT_EQ(log.lines.size(), c.logged ? 1u : 0u);
        EXPECT_TRUE(calls.calls.empty());
        EXPECT_TRUE(listEvent.empty());
        EXPECT_TRUE(intake.List_MDtrigger().empty());
        EXPECT_EQ(z.lChannelStatus[0], 0);
    }
    EXPECT_TRUE(Rows().empty());
    // A channel without camera motion detection is no error, and no event.
    z.bSub_CH_Cam_MD_Enabled[1] = 0;
    log.lines.clear();
    intake.Dravik_OnRemoteHostEvent(1, 10, 8193, 0, 0, 0, 2, 0);
    intake.Live_ControlCOM_OnNotifyEvent(0, R"(<Event ch="2" t="10" c="2001" i="0"/>)");
    Tick();
    EXPECT_TRUE(log.lines.empty());
    EXPECT_TRUE(calls.calls.empty());
    EXPECT_TRUE(Rows().empty());
}

// Sessions are found by slot: slot 2 points to recorder index 3, so its channel 2 becomes 3 * 64 +
// 1 = 193. Unlike a remote host's unknown code, one from a session leaves no row, though its
// pop-up still opens.
TEST_F(IntakeTest, SessionNotifications) {
    ZelmInfo& z = Recorder(3, "CaddowVorn");
    z.bSub_CH_Cam_MD_Enabled.fill(-1);
    g_MyVornControl.resize(3);
    g_MyVornControl[2].iZelmIndex = 3;
    g_SelectedZelm = 4;
    systemMode = -1;
    // (document, trigger string, action); the rows are checked at the end
    const std::vector<std::tuple<std::string, const char*, const char*>> cases = {
        {R"(<Notify><Event Channel="2" Time="100" Type="2001" Index="0"/></Notify>)", "193,MD,100,0",
         "action E1 193 Motion Detection from Camera"},
        // Attributes count by position; a fraction rounds half to even.
        {R"(<Event z="2.5" y="101" x="1" w="3"/>)", "193,DI,101,0", "action E2 193 "},
        // Only the first Event counts.
        {R"(<a><b><Event c="3" t="102" k="3002" i="0"/><Event c="1" t="103" k="2001" i="0"/></b></a>)",
         nullptr, nullptr},
        // A code without a name: no row, no trigger, no action.
        {R"(<Event c="1" t="104" k="777" i="0"/>)", nullptr, nullptr},
    };
    for (const auto& [doc, trigger, action] : cases) {
        SCOPED_TRACE(doc);
        listEvent.clear();
        // Cleared for each document, so the count of 99s below covers this notification alone.
        z.lChannelStatus.fill(0);
        intake.Live_ControlCOM_OnNotifyEvent(2, doc);
        Tick();
        EXPECT_EQ(listEvent.size(), trigger ? 1u : 0u);
        if (trigger) {
            EXPECT_EQ(listEvent.front(), trigger);
        }
        const std::vector<std::string> done = calls.Take();
        // A prefix test: channels 1 to 3 of this recorder are 192 to 194, so one prefix fits every
        // case.
        EXPECT_EQ(done.back().rfind("popup 19", 0), 0u) << "a pop-up whatever the code";
        EXPECT_EQ(done.size(), action ? 2u : 1u);
        if (action) {
            EXPECT_EQ(done.front(), action);
        }
        // A session event marks its channel with 99 whatever its code, where a remote host's event
        // stores the code itself.
        EXPECT_EQ(std::count(z.lChannelStatus.begin(), z.lChannelStatus.end(), 99), 1);
    }
    // The custom event is logged although it triggered nothing, and neither the second Event of
    // that document nor code 777 has a row.
    EXPECT_EQ(Rows(), (std::vector<std::string>{"MD/4/2/100/1/0", "DI/4/2/101/1/0", "CUSTOM/4/3/102/1/0"}));
}

// A pop-up needs both systemMode -1 and the event-notify check; when either is missing, the action
// is the last call instead.
TEST_F(IntakeTest, PopUpsOnlyInTheTrayWithEventNotify) {
    Recorder(0, "Zelm");
    calls.storage.clear();
    const std::vector<std::tuple<int16_t, bool, bool>> cases = {
        {-1, true, true}, {-1, false, false}, {0, true, false}};
    int32_t time = 10;
    for (const auto& [mode, checked, popup] : cases) {
        systemMode = mode;
        calls.notifyChecked = checked;
        intake.Dravik_OnIMDetectStart(0, 1, ++time, 0);
        Tick();
        const std::vector<std::string> done = calls.Take();
        EXPECT_EQ(done.back() == "popup 0 " + std::to_string(time), popup) << mode << checked;
    }
}

// Closing is checked when an event arrives as well as in the tick: what was queued earlier is
// still logged, but its outward effects are dropped.
TEST_F(IntakeTest, WhileClosingNothingIsTakenInButPictureResultsAreKept) {
    Recorder(0, "Zelm").bSub_CH_Cam_MD_Enabled.fill(-1);
    g_ZelmInfo[0].lRemoteHostID = 1;
    g_MyVornControl[0].iZelmIndex = 0;
    intake.Dravik_OnIMDetectStart(0, 1, 10, 0);  // arrived before the exit: still written
    g_bClosing = -1;
    intake.Dravik_OnIMDetectStart(0, 2, 11, 0);
    // These statistics fit the row of the start at 10, so the peak value of 0 checked below shows
    // they were refused and not merely unmatched.
    intake.Dravik_OnIMDetect(0, 1, 1, 1, 1, 10);
    intake.Dravik_OnRemoteHostEvent(1, 12, 8193, 0, 0, 0, 1, 0);
    intake.Live_ControlCOM_OnNotifyEvent(0, R"(<Event c="1" t="13" k="2001" i="0"/>)");
    intake.Dravik_OnGetEventPictureResult(1024, "/x/1_1_10_1.bmp", 1, 10);
    // Called directly because Tick expects true; the tick returns false once the client is
    // closing.
    EXPECT_FALSE(intake.Timer_Process());
    EXPECT_EQ(Rows(), (std::vector<std::string>{"MD/1/1/10/1/0"}));
    EXPECT_EQ(Column("lAlarmPeakValue"), (std::vector<std::string>{"0"}));
    EXPECT_TRUE(calls.calls.empty()) << "no picture, action or pop-up once closing";
    EXPECT_TRUE(listEvent.empty());
    // The picture result bypasses the queue and is stored at once, with picStep moved to 2.
    EXPECT_EQ(picStep, 2);
    EXPECT_EQ(intake.lEventPicID, 1024);
    EXPECT_EQ(intake.sEventPicPath, "/x/1_1_10_1.bmp");
    EXPECT_EQ(intake.lEventPicResult, 1);
    EXPECT_EQ(intake.lEventPicTime, 10);
}

// Synchronised events wait as "recorder:channel:mode:time", and each tick stores one of them
// beside all the live arrivals.
TEST_F(IntakeTest, TheTickAlsoStoresOneSynchronisedEvent) {
    Recorder(0, "Zelm");
    SyncEventArray::Append("1:2:MD:300");
    SyncEventArray::Append("1:2:DI:301");
    intake.Dravik_OnIMDetectStart(0, 1, 299, 0);
    Tick();
    // A synchronised row has source 0 and a live one source 1, which is how the two are told apart
    // in the log.
    EXPECT_EQ(Rows(), (std::vector<std::string>{"MD/1/1/299/1/0", "MD/1/2/300/0/0"}));
    Tick();
    Tick();
    EXPECT_TRUE(SyncEventArray::Empty());
    EXPECT_EQ(Rows().size(), 3u);
}

// A tick that meets the other program's write (a save of the setup
// program) waits for it only a moment and leaves its events, nothing of
// them written or acted on, to the next tick: none is lost.
TEST_F(IntakeTest, ATickThatMeetsTheOtherProgramsWriteLeavesItsEventsToTheNext) {
    Recorder(0, "Zelm");
    calls.storage.clear();
    systemMode = -1;
    {
        // Holds the other program's write open until Release, so both ticks inside this block meet
        // it.
        testsupport::OtherProgramWriting setup;
        intake.Dravik_OnIMDetectStart(0, 1, 5000, 7);
        // Tick also checks that Timer_Process still returns true: a blocked log is not a reason to
        // stop the timer.
        Tick();
        EXPECT_TRUE(Rows().empty());
        EXPECT_TRUE(calls.calls.empty());
        EXPECT_TRUE(listEvent.empty());
        Tick();
        EXPECT_TRUE(Rows().empty());
        setup.Release();
    }
    Tick();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"MD/1/1/5000/1/7"}));
    // The action and pop-up come only now, together with the row, so an event is never acted on
    // before it is logged.
    EXPECT_EQ(calls.Take(), (std::vector<std::string>{"action E1 0 Motion Detection", "popup 0 5000"}));
    EXPECT_EQ(listEvent, (std::deque<std::string>{"0,MD,5000,7"}));
    // One more tick shows that the event left the queue once it was written.
    Tick();
    EXPECT_EQ(Rows().size(), 1u);
    EXPECT_TRUE(calls.calls.empty()) << "once";
}

}  // namespace
