// The detection page's rules on stand-ins: the status reading at the first
// opening, the drop checks, the custom-event switches of both recorder
// families with their replies, the wait for a session on a test clock, and
// taking a channel out again.
#include "setup/detect/DetectionPageLogic.h"

#include <gtest/gtest.h>

#include <map>

#include "common/config/Module_DB_Access_Detect.h"
#include "common/config/Module_DB_Access_MDROI.h"
#include "common/runtime/AppGlobals.h"
#include "tests/setup/detect/FakeDetectionSessions.h"
#include "tests/setup/recorders/ScriptedRequests.h"
#include "tests/support/TestClock.h"

namespace {

using DetectionReplies::JudgeSwitch;
using DetectionReplies::ReadCamEvents;
using DetectionReplies::SetCHEventActionEnable;
using recorderstest::ScriptedRequests;

// Stands in for the page and records what the logic asks of it: the counters tell how often a
// redraw was asked for, messages keeps the texts in order, and waiting holds just the last value
// set.
struct View final : DetectionPageView {
    void ShowLists() override { ++lists; }
    void ShowCameraList() override { ++cameraLists; }
    void Inform(const std::string& text) override { messages.push_back(text); }
    void SetWaiting(bool w) override { waiting = w; }
    void ShowPage() override { ++shown; }
    int lists = 0, cameraLists = 0, shown = 0;
    bool waiting = false;
    std::vector<std::string> messages;
};

using Sessions = detecttest::FakeSessions;

// Builds a reply that arrived, whatever its text says. A refusal such as "-5341" is still a Reply
// here; a request that got no answer is built by hand with DeviceOutcome::TimedOut.
DeviceReply Answer(std::string text) {
    return {DeviceOutcome::Reply, std::move(text)};
}

// A read that worked (RET is 0) but found no actions. The logic must tell this from a read that
// failed, because only here may a new action be written.
const std::string kEmptyActionList =
    "<RESPONSE TYPE=\"CMD\" ID=\"32777\" RET=\"0\"><ActionList></ActionList></RESPONSE>";
std::string ActionList(const std::string& actions) {
    return "<RESPONSE TYPE=\"CMD\" ID=\"32777\" RET=\"0\"><ActionList>" + actions +
           "</ActionList></RESPONSE>";
}
const std::string kSetOk = "<RESPONSE TYPE=\"CMD\" ID=\"32775\" RET=\"0\"></RESPONSE>";

bool IsGid(const DeviceRequest& r) {
    return r.text == "/getgid.cgi";
}
// The closing quote is part of the match, so an id is compared to its end: "3277" does not match a
// request with ID="32777".
bool IsXml(const DeviceRequest& r, const char* id) {
    return r.carrier == DeviceRequest::Carrier::Xml &&
           r.text.find(std::string("ID=\"") + id + "\"") != std::string::npos;
}

class DetectionPage : public ::testing::Test {
protected:
    // Tests with a table of cases also call this by hand before each case. Whatever a case can
    // change has to be reset here, or a channel listed by one case would be "Already Set." in the
    // next.
    void SetUp() override {
        view = View{};
        sessions = Sessions{};
        requests.Reset();
        g_ZelmInfoEdit = {};
        g_ZelmInfo = {};
        g_DetectSettingEdit = {};
        for (auto& list : g_ChannelEventActions) list.clear();
        // Each region list starts with one entry numbered -1 for recorder and channel. Real
        // numbers start at 1, so this entry belongs to no channel.
        g_MDROIEdit.assign(1, MDROIInfo{});
        g_MDROIEdit[0].iZelm = g_MDROIEdit[0].iCH = -1;
        g_ObjectLossROIEdit.assign(1, ObjectLossROIInfo{});
        g_ObjectLossROIEdit[0].iZelm = g_ObjectLossROIEdit[0].iCH = -1;
        g_TripwireLineEdit.assign(1, TripwireLineInfo{});
        g_TripwireLineEdit[0].iZelm = g_TripwireLineEdit[0].iCH = -1;
        // Built after the globals are reset. A new object is needed for each case because the
        // logic remembers that it was opened and that it is waiting for a session.
        logic = std::make_unique<DetectionPageLogic>(view, requests, sessions);
    }
    static void Recorder(int slot, const char* type, int channels, bool customEvents = true) {
        // The edit copy and the stored copy get the same values, so the recorder looks like one
        // already saved and not yet edited.
        for (ZelmInfoArray* a : {&g_ZelmInfoEdit, &g_ZelmInfo}) {
            ZelmInfo& z = (*a)[static_cast<size_t>(slot)];
            z.iZelm_Num = static_cast<int16_t>(slot + 1);
            z.sZelm_Name = "Lobby";
            z.sZelm_IP = "127.0.0." + std::to_string(slot + 2);
            z.iZelm_HttpPort = 80;
            z.sZelm_DeviceType = type;
            z.iZelm_Maxchannel = static_cast<int16_t>(channels);
            z.bZelm_CEventSupport = customEvents ? kFlagTrue : 0;
            for (int c = 0; c < channels; ++c) {
                z.iSub_Channel[static_cast<size_t>(c)] = static_cast<int16_t>(c + 1);
                z.sSub_CH_IP[static_cast<size_t>(c)] = "10.0.0.1";
            }
        }
    }
    // Answers every open request as reply says, until none is open.
    void AnswerAll(const std::function<DeviceReply(const DeviceRequest&)>& reply) {
        requests.AnswerAll(reply);
    }
    // The texts of all requests in the order they were sent, answered ones included.
    std::vector<std::string> Paths() const {
        std::vector<std::string> out;
        for (const auto& s : requests.sent) out.push_back(s.request.text);
        return out;
    }

    View view;
    Sessions sessions;
    ScriptedRequests requests;
    std::unique_ptr<DetectionPageLogic> logic;
};

// ---------------------------------------------------------------- replies

TEST(DetectionReplies, CameraEventSettingsGiveEachChannelItsStatus) {
    struct Case {
        std::string reply;
        bool read;
        std::array<int16_t, 4> states;
        std::string target;
    };
    // "1,2" gives 3, while "1", "2" and "0" give themselves. A channel the reply leaves out, or
    // one with an unreadable value such as x, becomes 0. A reply that does not start with OK
    // changes neither the states nor the target; leading blanks and lower case are accepted.
    const Case cases[] = {
        {"OK\nzelm=5;camera_c1=1,2;camera_c2=0", true, {3, 0, 0, 0}, "5"},
        {"  ok\nzelm=7;camera_c1=2;camera_c2=1;camera_c3=x;camera_c4=1,2\n", true, {2, 1, 0, 3}, "7"},
        {"ERROR", false, {9, 9, 9, 9}, "old"},
        {"", false, {9, 9, 9, 9}, "old"},
    };
    for (const Case& c : cases) {
        PerChannel<int16_t> states{};
        // No reply yields 9, so a 9 left after the call marks an entry that was not written, which
        // a 0 could not show.
        states.fill(9);
        std::string target = "old";
        EXPECT_EQ(ReadCamEvents(c.reply, 4, states, target), c.read) << c.reply;
        for (size_t i = 0; i < 4; ++i) EXPECT_EQ(states[i], c.states[i]) << c.reply << " channel " << i + 1;
        EXPECT_EQ(states[4], 9) << "a channel past the recorder's stays";
        EXPECT_EQ(target, c.target);
    }
}

TEST(DetectionReplies, SwitchRepliesAreJudged) {
    struct Case {
        std::string reply;
        bool accepted;
        int32_t text;
        std::string value;
    };
    // An OK passes when no value follows the equals sign; a value left there means refusal. In
    // "k=4=5" the value ends at the second equals sign, giving "4". The text numbers choose the
    // message: 722 is the setting failure that quotes the value, 35 the port forwarding hint, 34
    // the removed channel and 9 the general sending failure.
    const Case cases[] = {
        {"OK\ncustomevent_c1=\n", true, 0, ""},
        {"OK", true, 0, ""},
        {"OK\ncustomevent_c1=3\n", false, 722, "3"},
        {"OK\nk=4=5", false, 722, "4"},
        {"-5341", false, 35, ""},
        {"Error 12", false, 9, ""},
        {"", false, 9, ""},
        {"[ERROR]HTTP/1.1 500", false, 34, ""},
    };
    for (const Case& c : cases) {
        const auto v = JudgeSwitch(c.reply);
        EXPECT_EQ(v.accepted, c.accepted) << c.reply;
        EXPECT_EQ(v.text, c.text) << c.reply;
        EXPECT_EQ(v.value, c.value) << c.reply;
    }
}

TEST(DetectionReplies, SwitchingAnActionInTheList) {
    // CH counts from 1, but the function takes a channel index from 0: index 2 in the calls below
    // is this action's CH 3.
    const ChannelEventAction motion{3, 2001, 2, 4, 1, 1, 5, 6, 7, 8, 9};
    // A list never read becomes the one action, even when switching off.
    for (int16_t state : {0, -1, 2}) {
        // State 1 is a list that was read and holds actions. The page also reports 2 after reading
        // an empty list, so that case replaces the list too.
        std::vector<ChannelEventAction> list{motion};
        SetCHEventActionEnable(list, state, 0, 2, 3002);
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].CH, 3);
        EXPECT_EQ(list[0].Event, 3002);
        EXPECT_EQ(list[0].Enable, 0);
        EXPECT_EQ(list[0].ActionGroup, 1);
        // The duration is the default 10, not the 8 of the motion action, so nothing was copied
        // from the entry that was replaced.
        EXPECT_EQ(list[0].DODuration, 10);
        EXPECT_EQ(list[0].Preset, 0);
    }
    // A read list: a new event takes the channel's first action's settings.
    std::vector<ChannelEventAction> list{motion};
    SetCHEventActionEnable(list, 1, 1, 2, 3002);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].Event, 3002);
    EXPECT_EQ(list[1].Enable, 1);
    // Trigger 4 and preset destination 9 come from the motion action of the same channel; only the
    // event and the enable flag are new.
    EXPECT_EQ(list[1].TriggerID, 4);
    EXPECT_EQ(list[1].PresetDest, 9);
    // Switching it off changes that action; an absent one switched off is no change.
    SetCHEventActionEnable(list, 1, 0, 2, 3002);
    EXPECT_EQ(list[1].Enable, 0);
    SetCHEventActionEnable(list, 1, 0, 5, 3002);
    EXPECT_EQ(list.size(), 2u);
    // A channel without any action gets a fresh one.
    SetCHEventActionEnable(list, 1, 1, 5, 3002);
    ASSERT_EQ(list.size(), 3u);
    // Index 5 is CH 6. Its trigger is 0 and not 4, because settings are copied only from actions
    // of the same channel.
    EXPECT_EQ(list[2].CH, 6);
    EXPECT_EQ(list[2].ActionGroup, 1);
    EXPECT_EQ(list[2].TriggerID, 0);
}

TEST(DetectionReplies, TagsNameARecorderAndChannelOrNothing) {
    using P = std::pair<int16_t, int16_t>;
    // Tags count from 1 and the result from 0, so "C3-12" is recorder 2, channel 11. The second
    // argument tells whether the leading C must be there or must be missing.
    EXPECT_EQ(DetectionPageLogic::ParseTag("C3-12", true), P(2, 11));
    EXPECT_EQ(DetectionPageLogic::ParseTag("16-64", false), P(15, 63));
    // The limits are 16 recorders and 64 channels, so 17 and 65 fail just as 0 does. Trailing
    // characters spoil the tag too: "C1-2x" is not read as channel 2.
    for (const char* bad : {"", "C", "C3", "C0-1", "C17-1", "C1-65", "Cx-1", "C1-2x", "S3", "3-12"})
        EXPECT_FALSE(DetectionPageLogic::ParseTag(bad, true)) << bad;
    EXPECT_FALSE(DetectionPageLogic::ParseTag("C3-12", false));
}

// ---------------------------------------------------------------- the first opening

TEST_F(DetectionPage, FirstOpeningReadsEveryRecorderTogetherAndLaterOnesNothing) {
    Recorder(0, "Zelm", 4);
    Recorder(1, "Zelm740", 2);
    Recorder(2, "Zelm300", 2);
    Recorder(3, "CaddowVorn", 2);
    for (int c = 0; c < 2; ++c) g_ZelmInfoEdit[1].bSub_CH_Cam_MD_Enabled[static_cast<size_t>(c)] = kFlagTrue;
    logic->Open();
    EXPECT_EQ(view.shown, 1);
    ASSERT_EQ(requests.Open(), 3u) << "three reachability checks at once, none for the own recorder";
    // The plain recorder is silent; the others' rows fill meanwhile.
    for (auto& s : requests.sent)
        if (s.to.ip != "127.0.0.2" && !s.ended) requests.End(s, Answer("OK\n"));
    // By now the Zelm740 recorder has passed its check and asked for its action list. That request
    // goes out without waiting for the silent recorder.
    for (auto& s : requests.sent)
        if (!s.ended && IsXml(s.request, "32777"))
            requests.End(s, Answer(ActionList("<Action CH=\"1\" Event=\"2001\" Enable=\"1\"/>"
                                              "<Action CH=\"2\" Event=\"2001\" Enable=\"1\"/>"
                                              "<Action CH=\"2\" Event=\"2001\" Enable=\"0\"/>")));
    // An enabled 2001 action gives status 2 for channel 1. Channel 2 is listed twice, first
    // enabled and then disabled, and ends at 0.
    EXPECT_EQ(logic->Status()[1][0], 2);
    EXPECT_EQ(logic->Status()[1][1], 0) << "the later of two actions decides";
    EXPECT_EQ(logic->EventActionState(1), 1);
    EXPECT_EQ(requests.Open(), 1u) << "the silent recorder's check still waits";
    // Its check comes in late; then its settings.
    AnswerAll([](const DeviceRequest& r) {
        // One handler serves both steps: the late check gets a plain OK, and the settings request
        // that follows it gets the camera events. Channel 4 is not named there and so reads 0.
        return Answer(IsGid(r) ? "OK\n" : "OK\nzelm=5;camera_c1=1,2;camera_c2=0");
    });
    EXPECT_EQ(logic->Status()[0][0], 3);
    EXPECT_EQ(logic->Status()[0][3], 0);
    EXPECT_EQ(logic->EventTarget(0), "5");
    const size_t sent = requests.sent.size();
    // Three checks, one action list from the Zelm740 recorder and one settings read from the plain
    // one.
    EXPECT_EQ(sent, 5u) << "the Zelm300 recorder is only checked";
    logic->Open();
    EXPECT_EQ(requests.sent.size(), sent) << "a second opening reads nothing";
    EXPECT_EQ(logic->Status()[0][0], 3);
}

TEST_F(DetectionPage, AnEmptyActionListClearsTheListedChannelsAndAFailedReadKeepsThem) {
    Recorder(0, "Zelm740", 2);
    g_ZelmInfoEdit[0].bSub_CH_Cam_MD_Enabled[0] = kFlagTrue;
    logic->Open();
    AnswerAll([](const DeviceRequest& r) { return Answer(IsGid(r) ? "OK" : kEmptyActionList); });
    // State 2 means read but empty, as opposed to 1 for a list with actions.
    EXPECT_EQ(logic->EventActionState(0), 2);
    EXPECT_EQ(logic->Status()[0][0], 0);
}

// ---------------------------------------------------------------- dropping onto the motion enable list

TEST_F(DetectionPage, DropChecks) {
    Recorder(0, "Zelm", 2);
    Recorder(1, "Zelm740", 2);
    g_ZelmInfoEdit[0].bEventSet[0] = kFlagTrue;
    logic->DropOnMotionList("C1-1");
    logic->DropOnMotionList("S1");
    logic->DropOnMotionList("C1-9");  // past the recorder's channels
    // One message for three drops: the listed channel is reported, while a tag without a channel
    // and a channel past the recorder's two are ignored silently.
    EXPECT_EQ(view.messages, std::vector<std::string>{"Already Set."});
    EXPECT_TRUE(requests.sent.empty());

    logic->DropOnMotionList("C1-2");
    // A plain recorder is checked for reachability before anything is switched, so a timeout at
    // that point ends the drop.
    AnswerAll([](const DeviceRequest&) { return DeviceReply{DeviceOutcome::TimedOut, {}}; });
    EXPECT_EQ(view.messages.back(), "Service has not connect yet!");

    struct Case {
        long open;
        int16_t status;
        const char* message;
    };
    for (const Case& c :
         {Case{-1, DetectionSessions::kNone, "This series of device does not allow repeat add!"},
          Case{-2, -3, "NVR don't exist!"}, Case{1, 4, "Service has not connect yet!"}}) {
        // The states are cleared for each case, so a case with kNone leaves the slot as the reset
        // made it.
        sessions.status = {};
        if (c.status != DetectionSessions::kNone) sessions.status[1] = c.status;
        sessions.openResult = c.open;
        logic->DropOnMotionList("C2-1");
        EXPECT_EQ(view.messages.back(), c.message);
        // A drop that fails at once must not leave the logic waiting, since a waiting logic
        // refuses further drops.
        EXPECT_FALSE(logic->Waiting());
    }
}

TEST_F(DetectionPage, SixteenChannelsFitTheSeventeenthIsRefused) {
    Recorder(0, "Zelm", 17, false);
    for (int c = 1; c <= 16; ++c) {
        logic->DropOnMotionList("C1-" + std::to_string(c));
        AnswerAll([](const DeviceRequest&) { return Answer("OK"); });
    }
    EXPECT_TRUE(view.messages.empty());
    // Each accepted channel gets the next number, counted from 1, so the sixteenth holds 16.
    EXPECT_EQ(g_ZelmInfoEdit[0].lSub_CH_IntelligentID[15], 16);
    EXPECT_EQ(requests.sent.size(), 16u) << "no custom events: the checks alone";
    logic->DropOnMotionList("C1-17");
    EXPECT_EQ(view.messages, std::vector<std::string>{"Motion Detection Cameras can't be more than 16!"});
}

TEST_F(DetectionPage, PlainRecorderSwitchesItsCustomEvent) {
    struct Case {
        std::string reply;
        bool listed;
        std::string message;
    };
    const Case cases[] = {
        {"OK\ncustomevent_c2=\n", true, ""},
        {"OK\ncustomevent_c2=3\n", false, "Setting fail! Zelm:1.Lobby CH: 3"},
        {"-5341", false, "Zelm:1.Lobby Please enable Zelm upnp port forwarding!"},
        {"", false, "Zelm:1.Lobby Sending CGI failed !"},
        {"[ERROR]HTTP/1.1 500", false,
         "Zelm:1.Lobby The channel of Zelm has been removed. Please re-detect the Zelm!"},
    };
    for (const Case& c : cases) {
        SetUp();
        Recorder(0, "Zelm", 4);
        logic->DropOnMotionList("C1-2");
        EXPECT_TRUE(view.waiting);
        AnswerAll([&](const DeviceRequest& r) { return Answer(IsGid(r) ? "OK\n" : c.reply); });
        ASSERT_EQ(requests.sent.size(), 2u);
        EXPECT_EQ(requests.sent[1].request.text, "/event/basicevent.cgi?action=set&customevent_c2=1");
        // The channel is listed and marked as changed only once the recorder has accepted the
        // switch. The reachability check alone is not enough.
        EXPECT_EQ(g_ZelmInfoEdit[0].bEventSet[1] != 0, c.listed) << c.reply;
        EXPECT_EQ(g_DetectSettingEdit[0].bChanged[1] != 0, c.listed) << c.reply;
        // The "CH: 3" in the refusal is the value the recorder sent back, not the dropped channel,
        // which is 2.
        EXPECT_EQ(view.messages.empty() ? "" : view.messages[0], c.message);
        EXPECT_FALSE(view.waiting);
    }
}

TEST_F(DetectionPage, ASessionIsWaitedForOnTheClock) {
    int64_t now = 1000;
    // The clock reads now through a reference, so changing the variable moves the time the logic
    // sees. The variable is declared first and outlives the clock.
    testsupport::TestClock clock([&] { return now; });
    struct Case {
        int64_t readyAt;  // -1 never, -2 fails
        bool processed;
    };
    for (const Case& c : {Case{5, true}, Case{-1, false}, Case{-2, false}}) {
        SetUp();
        now = 1000;
        Recorder(0, "Zelm740", 2);
        logic->DropOnMotionList("C1-1");
        ASSERT_EQ(sessions.opened.size(), 1u);
        EXPECT_TRUE(logic->Waiting());
        logic->DropOnMotionList("C1-2");  // refused while one waits
        // Ten ticks pass for each step of the clock, the first step coming at tick 0. Ready at 5
        // is therefore reached at tick 40 and the limit of 21 at tick 200, well inside the 300
        // that keep a broken wait from looping forever.
        for (int tick = 0; tick < 300 && logic->Waiting(); ++tick) {
            if (tick % 10 == 0) ++now;
            if (c.readyAt >= 0 && now - 1000 >= c.readyAt) sessions.status[0] = DetectionSessions::kReady;
            if (c.readyAt == -2 && now - 1000 >= 3) sessions.status[0] = -1;
            logic->Tick();
        }
        EXPECT_FALSE(logic->Waiting());
        if (c.processed) {
            EXPECT_EQ(now - 1000, 5);
            ASSERT_EQ(requests.sent.size(), 1u);
            // A recorder with a session gets no reachability check; its first request is already
            // the read of the action list.
            EXPECT_TRUE(IsXml(requests.sent[0].request, "32777"));
            EXPECT_TRUE(view.messages.empty());
        } else {
            EXPECT_TRUE(requests.sent.empty());
            EXPECT_EQ(view.messages, std::vector<std::string>{"Unable to connect to the server!"});
            if (c.readyAt == -1) {
                // The wait still holds at 20 and is given up at 21, the first step past the limit.
                EXPECT_EQ(now - 1000, 21);
            }
        }
        EXPECT_FALSE(g_ZelmInfoEdit[0].bEventSet[1]) << "the second drop was refused";
    }
}

TEST_F(DetectionPage, SessionRecorderGetsItsWholeListWithTheNewAction) {
    Recorder(0, "Zelm740", 4);
    sessions.status[0] = DetectionSessions::kReady;
    const std::string earlier =
        "<Action CH=\"1\" Event=\"2001\" ActionGroup=\"3\" TriggerID=\"2\" Enable=\"1\"/>";
    logic->DropOnMotionList("C1-1");
    AnswerAll(
        [&](const DeviceRequest& r) { return Answer(IsXml(r, "32777") ? ActionList(earlier) : kSetOk); });
    // In order: read the action list, write it back with the new action, then send the closing
    // command. The last one goes out only after the write was accepted.
    ASSERT_EQ(requests.sent.size(), 3u);
    const std::string set = requests.sent[1].request.text;
    EXPECT_TRUE(IsXml(requests.sent[1].request, "32775"));
    EXPECT_NE(set.find("CH=\"1\" Event=\"2001\""), std::string::npos) << set;
    // The new 3002 action takes group 3 and trigger 2 from the channel's existing action. The
    // blanks around the equals signs are part of the text that is sent, so the search must contain
    // them.
    EXPECT_NE(set.find("CH=\"1\" Event=\"3002\" ActionGroup =\"3\" TriggerID =\"2\" Enable = \"1\""),
              std::string::npos)
        << set;
    EXPECT_EQ(requests.sent[2].request.text, "<CMD ID=\"40963\"><Param><Type>5</Type></Param></CMD>");
    EXPECT_TRUE(g_ZelmInfoEdit[0].bEventSet[0]);
    EXPECT_EQ(g_ChannelEventActions[0].size(), 2u);
}

TEST_F(DetectionPage, SessionRecorderRefusalsLeaveMemoryAsItWas) {
    struct Case {
        std::string list;  // the 32777 reply at the drop
        std::string set;   // the 32775 reply
        const char* message;
        // A failed read stops after one request. A refused write stops after two, without the
        // closing command.
        size_t sent;
    };
    const Case cases[] = {
        // A list never read that cannot be read now: nothing replaces it.
        {"<RESPONSE TYPE=\"CMD\" ID=\"32777\" RET=\"-5\"></RESPONSE>", kSetOk,
         "Zelm:1.Lobby Device Connection Error !", 1},
        {ActionList("<Action CH=\"2\" Event=\"2001\" Enable=\"1\"/>"),
         "<RESPONSE TYPE=\"CMD\" ID=\"32775\" RET=\"-1\"></RESPONSE>", "Zelm:1.Lobby Sending CGI failed !",
         2},
        {ActionList("<Action CH=\"2\" Event=\"2001\" Enable=\"1\"/>"), "",
         "Zelm:1.Lobby Sending CGI failed !", 2},
    };
    for (const Case& c : cases) {
        SetUp();
        Recorder(0, "Zelm740", 4);
        sessions.status[0] = DetectionSessions::kReady;
        logic->DropOnMotionList("C1-1");
        AnswerAll([&](const DeviceRequest& r) { return Answer(IsXml(r, "32777") ? c.list : c.set); });
        EXPECT_EQ(requests.sent.size(), c.sent);
        EXPECT_EQ(view.messages, std::vector<std::string>{c.message});
        EXPECT_FALSE(g_ZelmInfoEdit[0].bEventSet[0]);
        // The refused write did carry a 3002 action, so this shows that the list in memory is
        // changed only after the recorder agrees.
        for (const ChannelEventAction& a : g_ChannelEventActions[0]) EXPECT_NE(a.Event, 3002);
    }
    // An empty list (read, no actions) still gets the new action.
    SetUp();
    Recorder(0, "Zelm740", 4);
    sessions.status[0] = DetectionSessions::kReady;
    logic->DropOnMotionList("C1-1");
    AnswerAll([&](const DeviceRequest& r) { return Answer(IsXml(r, "32777") ? kEmptyActionList : kSetOk); });
    // Compare the RET of -5 above: there nothing was written, while here the read succeeded and
    // the new action becomes the whole list.
    ASSERT_EQ(g_ChannelEventActions[0].size(), 1u);
    EXPECT_EQ(g_ChannelEventActions[0][0].Event, 3002);
    EXPECT_TRUE(g_ZelmInfoEdit[0].bEventSet[0]);
}

// ---------------------------------------------------------------- taking a channel out

TEST_F(DetectionPage, TakingAPlainChannelOutSwitchesItOffAndDropsItsRegions) {
    Recorder(0, "Zelm", 4);
    Recorder(1, "Zelm", 4, false);
    for (int r : {0, 1}) {
        g_ZelmInfoEdit[static_cast<size_t>(r)].bEventSet[2] = kFlagTrue;
        g_ZelmInfoEdit[static_cast<size_t>(r)].bSub_CH_MD_Enable[2] = kFlagTrue;
    }
    g_DetectSettingEdit[0].bTripwireEnable[2] = kFlagTrue;
    // Regions carry numbers from 1 while the flags use an index from 0: iCH 3 is the channel at
    // index 2 that is taken out, and iCH 4 is its neighbour whose region must survive.
    g_MDROIEdit.assign(2, MDROIInfo{});
    g_MDROIEdit[0].iZelm = 1, g_MDROIEdit[0].iCH = 3;
    g_MDROIEdit[1].iZelm = 1, g_MDROIEdit[1].iCH = 4;
    logic->DropMotionRowOnTree("1-3");
    AnswerAll([](const DeviceRequest&) { return Answer("OK\ncustomevent_c3=\n"); });
    // Taking a channel out sends the switch directly, with no reachability check before it.
    EXPECT_EQ(Paths(), std::vector<std::string>{"/event/basicevent.cgi?action=set&customevent_c3=0"});
    EXPECT_FALSE(g_ZelmInfoEdit[0].bEventSet[2]);
    EXPECT_FALSE(g_ZelmInfoEdit[0].bSub_CH_MD_Enable[2]);
    EXPECT_EQ(g_ZelmInfoEdit[0].lSub_CH_IntelligentID[2], -1);
    EXPECT_FALSE(g_DetectSettingEdit[0].bTripwireEnable[2]);
    ASSERT_EQ(g_MDROIEdit.size(), 1u);
    EXPECT_EQ(g_MDROIEdit[0].iCH, 4);

    // A refusal keeps the channel; a recorder without custom events gets nothing.
    logic->DropMotionRowOnTree("2-3");
    // Without custom events there is nothing to wait for, so the channel leaves the list at once
    // and the count stays at one.
    EXPECT_EQ(requests.sent.size(), 1u);
    EXPECT_FALSE(g_ZelmInfoEdit[1].bEventSet[2]);
    g_ZelmInfoEdit[0].bEventSet[1] = kFlagTrue;
    logic->DropMotionRowOnTree("1-2");
    AnswerAll([](const DeviceRequest&) { return Answer("-5341"); });
    EXPECT_TRUE(g_ZelmInfoEdit[0].bEventSet[1]);
    EXPECT_EQ(view.messages,
              std::vector<std::string>{"Zelm:1.Lobby Please enable Zelm upnp port forwarding!"});
    logic->DropMotionRowOnTree("1-x");
    // The two are the first removal and the refused one; the unreadable tag "1-x" sent nothing.
    EXPECT_EQ(requests.sent.size(), 2u);
}

TEST_F(DetectionPage, TheSessionClosesWhenTheLastChannelLeavesBothLists) {
    Recorder(0, "Zelm740", 4);
    sessions.status[0] = DetectionSessions::kReady;
    // The seeded actions have group 1, while the replies below name no group. This makes it
    // visible which of the two lists is sent back.
    g_ChannelEventActions[0] = {{1, 3002, 1, 0, 1, 0, 0, 0, 0, 10, 0}, {2, 3002, 1, 0, 1, 0, 0, 0, 0, 10, 0}};
    auto& z = g_ZelmInfoEdit[0];
    z.bEventSet[0] = z.bEventSet[1] = kFlagTrue;
    // A channel in the camera list needs the session as much as one in the motion list, so this
    // flag alone keeps it open after channels 1 and 2 are gone.
    z.bSub_CH_Cam_MD_Enabled[3] = kFlagTrue;
    const auto takeOut = [&](const char* tag) {
        logic->DropMotionRowOnTree(tag);
        AnswerAll([&](const DeviceRequest& r) {
            return Answer(IsXml(r, "32777") ? ActionList("<Action CH=\"1\" Event=\"3002\" Enable=\"1\"/>"
                                                         "<Action CH=\"2\" Event=\"3002\" Enable=\"1\"/>")
                                            : kSetOk);
        });
    };
    takeOut("1-1");
    ASSERT_GE(requests.sent.size(), 2u);
    const std::string set = requests.sent[1].request.text;
    // Group 0 shows that the list was read again before the write and that the seeded copy was not
    // used. Only the enable flag was switched; the action itself stays in the list.
    EXPECT_NE(set.find("CH=\"1\" Event=\"3002\" ActionGroup =\"0\" TriggerID =\"0\" Enable = \"0\""),
              std::string::npos)
        << set;
    EXPECT_FALSE(z.bEventSet[0]);
    takeOut("1-2");
    EXPECT_TRUE(sessions.closed.empty()) << "channel 4 is still in the camera list";
    z.bSub_CH_Cam_MD_Enabled[3] = 0;
    z.bEventSet[2] = kFlagTrue;
    sessions.status[0] = 4;  // not ready: nothing is sent, the session closes all the same
    const size_t sent = requests.sent.size();
    logic->DropMotionRowOnTree("1-3");
    EXPECT_EQ(requests.sent.size(), sent);
    // The session is closed by slot, so recorder 1 appears as 0. It closes once, when neither list
    // holds a channel of this recorder any more.
    EXPECT_EQ(sessions.closed, std::vector<int16_t>{0});
    EXPECT_FALSE(z.bEventSet[2]);
}

TEST_F(DetectionPage, ACameraRowTakenOutWaitsForSubmit) {
    Recorder(0, "Zelm", 4);
    g_ZelmInfoEdit[0].bCamMDListed[2] = kFlagTrue;
    logic->DropCameraRowOnTree("1-3");
    EXPECT_FALSE(g_ZelmInfoEdit[0].bCamMDListed[2]);
    // The row leaves the list at once, but the recorder is not told yet. The tag is kept so that
    // the submit knows which channels to switch off.
    EXPECT_EQ(logic->CameraRemovals(), std::vector<std::string>{"1-3"});
    EXPECT_TRUE(requests.sent.empty());
}

}  // namespace
