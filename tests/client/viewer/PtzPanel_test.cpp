// The preset page on a fake device command control: the preset texts of
// both families, what a channel choice loads and enables for each device
// type, the go-to, the patrol toggle, and the release (device type x state
// x reachable), with the requests byte-exact and answered later.
#include "client/viewer/PtzPanel.h"

#include "client/viewer/MainViewerModel.h"
#include "common/command/SessionTable.h"
#include "common/config/Module_DB_Access_Users.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/AppGlobals.h"
#include "tests/client/viewer/ViewerFakes.h"

#include <gtest/gtest.h>

#include <deque>

namespace viewertest {
namespace {

using namespace mainviewer;

// Every request kept; queries wait for Answer(), oldest first.
struct FakeRequests : PtzRequests {
    std::vector<std::string> sent;  // "query|command|read|write|cgi <rec> <text>"
    std::deque<Done> waiting;

    // The callback is stored, not run, so a test can look at the panel between a request and its
    // reply.
    void Query(int16_t rec, const std::string& xml, Done done) override {
        sent.push_back("query " + std::to_string(rec) + " " + xml);
        waiting.push_back(std::move(done));
    }
    // Commands carry no callback, so nothing is queued and the panel goes on without a reply to
    // them.
    void Command(int16_t rec, const std::string& xml) override {
        sent.push_back("command " + std::to_string(rec) + " " + xml);
    }
    void ReadGroupItem(int16_t rec, int32_t group, int32_t videoId, int32_t item, Done done) override {
        sent.push_back("read " + std::to_string(rec) + " group " + std::to_string(group) + " id " +
                       std::to_string(videoId) + " item " + std::to_string(item));
        waiting.push_back(std::move(done));
    }
    void WriteGroupItem(int16_t rec, int32_t group, int32_t videoId, int32_t item,
                        const std::string& value) override {
        sent.push_back("write " + std::to_string(rec) + " group " + std::to_string(group) + " id " +
                       std::to_string(videoId) + " item " + std::to_string(item) + " " + value);
    }
    void Cgi(int16_t rec, const std::string& path, int32_t timeoutSec, Done done) override {
        sent.push_back("cgi " + std::to_string(rec) + " " + path + " " + std::to_string(timeoutSec));
        // A request sent with an empty callback is recorded but not queued. A test must not call
        // Answer() for it, or the reply would go to some other request.
        if (done) waiting.push_back(std::move(done));
    }
    // The oldest waiting request answered: ok false stands for no handle.
    void Answer(const std::string& reply, bool ok = true) {
        // A failed ASSERT leaves only Answer(), not the calling test, which then runs on with the
        // reply undelivered.
        ASSERT_FALSE(waiting.empty()) << "nothing waits for " << reply;
        // The callback is taken off the queue before it runs, because it may send the next request
        // and push that one's callback onto the same queue.
        Done done = std::move(waiting.front());
        waiting.pop_front();
        done(ok, reply);
    }
    // With nothing sent this gives an empty string, so a comparison or find() on the result fails
    // cleanly instead of reading back() of an empty vector.
    std::string Last() const { return sent.empty() ? "" : sent.back(); }
};

// Builds a successful preset list reply with the entries in the order given, so a test can also
// deliver them out of number order. Names go in unescaped and must not hold XML markup.
std::string PresetReply(const std::vector<std::pair<int, std::string>>& presets) {
    std::string xml =
        R"(<RESPONSE TYPE="0" ID="4101" RET="0"><UserData>Caddow Feltmark</UserData><PresetList>)";
    for (const auto& [n, name] : presets)
        xml += "<Preset ID=\"" + std::to_string(n) + "\"><Name>" + name + "</Name></Preset>";
    return xml + "</PresetList></RESPONSE>";
}
std::string PatrolStatus(int state) {
    return R"(<RESPONSE TYPE="0" ID="12299" RET="0"><Status>)" + std::to_string(state) +
           "</Status></RESPONSE>";
}
// Unlike PatrolStatus(), the state sits inside a channel element. It is fixed to channel 3, the
// channel that ChooseChannel3() selects.
std::string SeqStatus(int state) {
    return R"(<RESPONSE TYPE="0" ID="12307" RET="0"><CHList><CH ID="3"><Status>)" + std::to_string(state) +
           "</Status></CH></CHList></RESPONSE>";
}
// Builds the reply that lists the presets of sequence 1 on channel 3. Each character other than a
// comma becomes one preset, so "1,3" gives presets 1 and 3, while "12" would give 1 and 2 rather
// than 12.
std::string SeqList(const std::string& ids) {
    std::string xml =
        R"(<RESPONSE TYPE="0" ID="32858" RET="0"><CHList><CH ID="3"><SeqList><Seq ID="1"><PresetList>)";
    for (char id : ids)
        if (id != ',') xml += std::string("<Preset ID=\"") + id + "\" Dwell=\"5\"/>";
    return xml + "</PresetList></Seq></SeqList></CH></CHList></RESPONSE>";
}

// The list string for a reply that yields no presets: eight numbered slots without names and no
// comma after the last.
const std::string kEmptyList = "1:,2:,3:,4:,5:,6:,7:,8:";

// An item counts only when a comma ends it, so "1:Door,2:Gate" yields just "1:Door". Items with a
// number but no name ("2:") and empty items are dropped, and at most eight are kept: "9:i" is left
// out although a comma follows it.
TEST(PtzPanelTexts, PlainPresetLists) {
    const std::pair<std::string, std::vector<std::string>> table[] = {
        {"1:Door,2:,3:Gate,", {"1:Door", "3:Gate"}},
        {"1:Door,2:Gate", {"1:Door"}},
        {"1:a,2:b,3:c,4:d,5:e,6:f,7:g,8:h,9:i,10:j",
         {"1:a", "2:b", "3:c", "4:d", "5:e", "6:f", "7:g", "8:h"}},
        {"Door,,", {"Door"}},
        {"", {}},
    };
    for (const auto& [list, items] : table) EXPECT_EQ(PtzPanel::PlainPresetItems(list), items) << list;
}

// The reply's entries come first, in reply order, and unnamed slots fill the list up to eight:
// three entries are followed by "4:" to "8:". A reply without a list, or one that is not XML,
// gives the same text as an empty list.
TEST(PtzPanelTexts, PresetListString) {
    const std::pair<std::string, std::string> table[] = {
        {PresetReply({{1, "a"}, {2, "b"}, {3, "c"}}), "1:a,2:b,3:c,4:,5:,6:,7:,8:"},
        {PresetReply({}), kEmptyList},
        {R"(<RESPONSE TYPE="0" ID="4101" RET="0"></RESPONSE>)", kEmptyList},
        {"no xml", kEmptyList},
        // Each item keeps its own element's number and name.
        {PresetReply({{3, "c"}, {1, "a"}, {2, "b"}}), "3:c,1:a,2:b,4:,5:,6:,7:,8:"},
    };
    for (const auto& [reply, text] : table) EXPECT_EQ(PtzPanel::GetPresetListString(reply), text) << reply;
}

// Joins one panel to the fake requests and to the global recorder and user tables. Those globals
// outlive a test, so SetUp() has to reset them.
class PtzPanelTest : public ::testing::Test {
protected:
    // The table tests also call this once per row, so it must restore every member and global that
    // a row can change, not rely on a freshly built fixture.
    void SetUp() override {
        for (ZelmInfo& z : g_ZelmInfo) z = ZelmInfo{};
        g_ZelmAlive.fill(0);
        g_UserGroup.assign(1, UserGroupItem{});
        // The flags here use -1 for true and 0 for false. The login user is in group 0, so this
        // entry grants the PTZ right by default.
        g_UserGroup[0].bPTZEn = -1;
        g_LoginUserGroup = 0;
        requests.sent.clear();
        requests.waiting.clear();
        messages.clear();
        releases = 0;
        ptzChannel = 130;
        speed = 5;
        // Only the seams these tests reach are set. The lens mode test builds its own panel with
        // the other three.
        PtzPanel::Seams s;
        s.requests = &requests;
        s.message = [this](int32_t text) { messages.push_back(text); };
        // Releasing sets the channel to -1 and is counted, so a test can tell a release from a
        // refusal and one release from two.
        s.releasePtz = [this] {
            ptzChannel = -1;
            ++releases;
        };
        s.speed = [this] { return speed; };
        panel = std::make_unique<PtzPanel>(std::move(s));
    }
    // Recorder slot r of `type`: PTZ cameras on channels 1 and 3 (ids 11, 13),
    // a fixed camera on channel 2.
    void Recorder(int r, const std::string& type, bool reachable = true) {
        // Camera indexes are zero-based here while the box texts count from one: index 2 becomes
        // "3:Gate". The fixed camera is left out of the channel box, so channel item 1 is channel
        // 3.
        AddRecorder(r, 4, {{0, true, "Door"}, {1, false, "Fixed"}, {2, true, "Gate"}});
        ZelmInfo& z = g_ZelmInfo[size_t(r)];
        z.sZelm_DeviceType = type;
        // The ids differ from the channel numbers on purpose of the checks: channel 3 has id 13,
        // so a request shows which of the two it used.
        for (int c = 0; c < 3; ++c) z.iSub_ChannelID[size_t(c)] = int16_t(11 + c);
        g_ZelmAlive[size_t(r)] = reachable ? -1 : 0;
        // The fill comes after the tables are set and leaves no recorder current, so a test still
        // has to choose one.
        panel->Fill(MainViewerModel::BuildPtzLists());
    }
    // Recorder item `item` chosen, then channel item 1 (channel 3).
    void ChooseChannel3(int item = 0) {
        // Choosing a recorder also starts loading its first channel. Those requests are dropped
        // below, otherwise the next Answer() would reach the first channel's callback instead of
        // that of channel 3.
        panel->CmbPtz_Zelm_Click(item);
        requests.sent.clear();
        requests.waiting.clear();
        panel->CmbPtz_CH_Click(1);
    }
    // A "CaddowVorn" channel 3 loaded with these presets and patrol state.
    void LoadVorn(const std::vector<std::pair<int, std::string>>& presets, int state) {
        // The replies must come in this order, preset list and then patrol state, because the
        // state is asked only after the list has been answered.
        ChooseChannel3();
        requests.Answer(PresetReply(presets));
        requests.Answer(PatrolStatus(state));
        requests.sent.clear();
    }
    const PtzPanelState& S() const { return panel->State(); }

    FakeRequests requests;
    std::vector<int32_t> messages;
    int32_t ptzChannel = 130;
    int releases = 0;
    // A double, so that the go-to test can set half steps and check the rounding.
    double speed = 5;
    // Declared last and so destroyed first: the panel's seams point to the members above, which
    // must outlive it.
    std::unique_ptr<PtzPanel> panel;
};

TEST_F(PtzPanelTest, VornChannelChoiceLoadsPresetsAndPatrolState) {
    Recorder(0, "CaddowVorn");
    ChooseChannel3();
    EXPECT_TRUE(S().busy);
    EXPECT_TRUE(panel->bPresetLoading);
    // Unnamed presets stay in the list for this device type: number 2 is shown as "2:", and slots
    // 4 to 8 are filled in.
    requests.Answer(PresetReply({{1, "Door"}, {2, ""}, {3, "Gate"}}));
    requests.Answer(PatrolStatus(2));
    EXPECT_EQ(
        requests.sent,
        (std::vector<std::string>{
            R"(query 0 <CMD ID="4101" ><UserData>Caddow Feltmark</UserData><Param><CH>3</CH></Param></CMD>)",
            R"(query 0 <CMD ID="12299"><Param><CH>3</CH></Param></CMD>)"}));
    EXPECT_EQ(S().presets,
              (std::vector<std::string>{"1:Door", "2:", "3:Gate", "4:", "5:", "6:", "7:", "8:"}));
    EXPECT_EQ(S().preset, 0);
    EXPECT_TRUE(S().patrolEnabled);
    EXPECT_EQ(S().patrolText, PtzPanel::kTextStop);  // any state but 0 runs
    EXPECT_FALSE(S().busy);
    EXPECT_FALSE(panel->bPresetLoading);
}

// Patrol needs both the PTZ right and at least two usable presets. For "CaddowVorn" the named
// presets count, so eight unnamed ones are not enough. For "Zelm740" the presets in the sequence
// count, so a sequence of one disables Patrol even with two named presets.
TEST_F(PtzPanelTest, PatrolEnabledByDeviceTypeAndRight) {
    struct Case {
        const char* name;
        const char* type;
        // One reply per request in the order the panel asks: "CaddowVorn" takes two, the other
        // types three, with the sequence's presets between the list and the state.
        std::vector<std::string> replies;
        bool right;
        bool patrol;
    };
    const std::string unnamed =
        PresetReply({{1, ""}, {2, ""}, {3, ""}, {4, ""}, {5, ""}, {6, ""}, {7, ""}, {8, ""}});
    const std::string twoNamed = PresetReply({{1, "Door"}, {2, ""}, {3, "Gate"}});
    const Case table[] = {
        {"eight unnamed presets", "CaddowVorn", {unnamed, PatrolStatus(0)}, true, false},
        {"two named presets", "CaddowVorn", {twoNamed, PatrolStatus(0)}, true, true},
        {"no PTZ right", "CaddowVorn", {twoNamed, PatrolStatus(0)}, false, false},
        {"sequence of one preset", "Zelm740", {twoNamed, SeqList("2"), SeqStatus(0)}, true, false},
        {"sequence of two presets", "Zelm740", {twoNamed, SeqList("1,3"), SeqStatus(0)}, true, true},
        {"plain list of two", "Zelm", {"1:Door,2:Gate,", "presetseqlist=1,2\n", "presetseq=0\n"}, true, true},
        {"plain list of one", "Zelm300", {"1:Door,", "presetseqlist=1\n", "presetseq=0\n"}, true, false},
    };
    for (const Case& c : table) {
        SetUp();
        g_UserGroup[0].bPTZEn = c.right ? -1 : 0;
        Recorder(0, c.type);
        ChooseChannel3();
        // Each answer lets the panel send its next request. Nothing may wait afterwards, which
        // shows that the row lists the full chain.
        for (const std::string& reply : c.replies) requests.Answer(reply);
        EXPECT_TRUE(requests.waiting.empty()) << c.name;
        EXPECT_EQ(S().patrolEnabled, c.patrol) << c.name;
        // The preset box depends on the right alone, not on how many presets are named.
        EXPECT_EQ(S().presetEnabled, c.right) << c.name;
        EXPECT_FALSE(S().busy) << c.name;
        EXPECT_FALSE(S().presets.empty()) << c.name;
        // Choosing the channel made the first preset current without a go-to.
        EXPECT_EQ(S().preset, 0) << c.name;
        for (const std::string& s : requests.sent) EXPECT_EQ(s.find("command"), std::string::npos) << s;
    }
}

// The only recorder sits in slot 1, so recorder item 0 must lead to requests for recorder 1. The
// plain requests address the camera by its id 13, not by channel 3.
TEST_F(PtzPanelTest, PlainChannelChoiceAsksGroupEightAndPresetSeq) {
    Recorder(1, "Zelm");
    ChooseChannel3(0);
    requests.Answer("1:Door,2:,3:Gate,");
    requests.Answer("camera_c13.ptz.presetseqlist=1,3\n");
    requests.Answer("camera_c13.ptz.presetseq=1\n");
    EXPECT_EQ(requests.sent,
              (std::vector<std::string>{"read 1 group 8 id 13 item 2",
                                        "cgi 1 /param.cgi?action=get&group=camera_c13.ptz.presetseqlist 60",
                                        "cgi 1 /param.cgi?action=get&group=camera_c13.ptz.presetseq 60"}));
    EXPECT_EQ(S().presets, (std::vector<std::string>{"1:Door", "3:Gate"}));
    EXPECT_EQ(S().patrolText, PtzPanel::kTextStop);
    // Failed requests: no presets, Patrol disabled, "Start".
    panel->CmbPtz_CH_Click(1);
    // A failed request does not break the chain here: all three are still sent and answered, and
    // the values of the successful load before are replaced.
    for (int k = 0; k < 3; ++k) requests.Answer("", false);
    EXPECT_TRUE(S().presets.empty());
    EXPECT_FALSE(S().patrolEnabled);
    EXPECT_EQ(S().patrolText, PtzPanel::kTextStart);
}

// Three ways for a load to fail, each leaving a different state: the recorder is unreachable, the
// device refuses the list, or the request gets no handle.
TEST_F(PtzPanelTest, ChannelChoiceFailures) {
    // Unreachable: the message, nothing sent, presets cleared, still loading.
    Recorder(0, "CaddowVorn", false);
    ChooseChannel3();
    // The recorder's first channel, then channel 3.
    EXPECT_EQ(messages, (std::vector<int32_t>{PtzPanel::kTextNotConnected, PtzPanel::kTextNotConnected}));
    EXPECT_TRUE(requests.sent.empty());
    // The loading flag stays up although no request is pending, so it is not the same as busy.
    EXPECT_TRUE(panel->bPresetLoading);
    EXPECT_FALSE(S().busy);

    // A refused list ends the choice: no presets, Patrol and right untouched.
    g_ZelmAlive[0] = -1;
    // A full load first, so that Patrol is enabled and the next step can show that a refusal
    // leaves it as it was.
    LoadVorn({{1, "a"}, {2, "b"}}, 0);
    ASSERT_TRUE(S().patrolEnabled);
    panel->CmbPtz_CH_Click(1);
    // A RET other than 0 is a refusal. The empty queue below shows that the patrol state is not
    // asked after it.
    requests.Answer(R"(<RESPONSE TYPE="0" ID="4101" RET="-5"></RESPONSE>)");
    EXPECT_TRUE(requests.waiting.empty());
    EXPECT_TRUE(S().presets.empty());
    EXPECT_TRUE(S().patrolEnabled);
    EXPECT_FALSE(S().busy);

    // No handle for the list: no presets, the state is still asked.
    panel->CmbPtz_CH_Click(1);
    // Unlike a refusal, a missing handle lets the load go on. State 1 then sets the text to
    // "Stop", while Patrol is disabled because no presets are left.
    requests.Answer("", false);
    requests.Answer(PatrolStatus(1));
    EXPECT_TRUE(S().presets.empty());
    EXPECT_FALSE(S().patrolEnabled);
    EXPECT_EQ(S().patrolText, PtzPanel::kTextStop);
}

TEST_F(PtzPanelTest, NoRecorderOrNoPtzChannel) {
    Recorder(0, "CaddowVorn");
    // After the start's fill no recorder is current: a channel choice does nothing.
    panel->CmbPtz_CH_Click(0);
    EXPECT_TRUE(requests.sent.empty());
    EXPECT_FALSE(panel->bPresetLoading);

    // Leaves channels, presets and Patrol filled in, so the checks below show that the next
    // recorder choice clears them.
    LoadVorn({{1, "a"}, {2, "b"}}, 0);
    ASSERT_TRUE(S().patrolEnabled);
    // This recorder has only a fixed camera, so it offers no PTZ channel to load and no request
    // goes out.
    AddRecorder(2, 2, {{0, false}});
    panel->Fill(MainViewerModel::BuildPtzLists());
    panel->CmbPtz_Zelm_Click(1);
    EXPECT_TRUE(S().channels.empty());
    EXPECT_TRUE(S().presets.empty());
    EXPECT_FALSE(S().patrolEnabled);
    EXPECT_TRUE(requests.sent.empty());
}

TEST_F(PtzPanelTest, NewerChoiceOutdatesOlderAnswers) {
    Recorder(0, "CaddowVorn");
    ChooseChannel3();
    panel->ClosePTZ();  // the release outdates the pending list
    // The queue is oldest first, so this reply goes to the list request from before the release.
    // It must be ignored, or presets would appear with no channel chosen.
    requests.Answer(PresetReply({{1, "a"}}));
    EXPECT_TRUE(S().presets.empty());
    EXPECT_FALSE(S().busy);
}

// The preset number comes from the item's text, not its index: item 1 is "2:Door" and sends preset
// 2.
TEST_F(PtzPanelTest, GoToPreset) {
    Recorder(0, "CaddowVorn");
    LoadVorn({{1, "a"}, {2, "Door"}}, 0);
    panel->cmbPreset_Click(1);
    EXPECT_EQ(
        requests.Last(),
        R"(command 0 <CMD ID="12294" ><UserData>Caddow Feltmark</UserData><Param><CH>3</CH><Preset>2</Preset><Speed>5</Speed></Param></CMD>)");
    // The speed is rounded to a whole number. 7.5 becoming 8 rules out cutting off the fraction,
    // and 6.5 becoming 6 below rules out rounding halves up.
    speed = 7.5;
    panel->cmbPreset_Click(1);
    EXPECT_NE(requests.Last().find("<Speed>8</Speed>"), std::string::npos);
    speed = 6.5;  // half to even
    panel->cmbPreset_Click(1);
    EXPECT_NE(requests.Last().find("<Speed>6</Speed>"), std::string::npos);
    // Unreachable: the message, nothing sent.
    g_ZelmAlive[0] = 0;
    requests.sent.clear();
    panel->cmbPreset_Click(1);
    EXPECT_TRUE(requests.sent.empty());
    EXPECT_EQ(messages, std::vector<int32_t>{PtzPanel::kTextNotConnected});

    Recorder(1, "Zelm");
    // The plain go-to is a group write of preset number, speed and name: "2:Door" at speed 5 gives
    // "2,5,Door". The two failed answers only finish the load of the sequence and its state.
    ChooseChannel3(1);
    requests.Answer("1:a,2:Door,");
    requests.Answer("", false);
    requests.Answer("", false);
    speed = 5;
    panel->cmbPreset_Click(1);
    EXPECT_EQ(requests.Last(), "write 1 group 8 id 13 item 3 2,5,Door");
}

// The click first asks the device for its state and acts on that reply, not on the text shown.
// Each row is loaded as stopped, yet a reply of 1 or 2 sends the stop and leaves the text at
// "Start". Without a handle nothing is sent after the query.
TEST_F(PtzPanelTest, PatrolToggle) {
    struct Case {
        const char* type;
        std::vector<std::string> replies;  // nothing: no handle
        std::vector<std::string> sent;     // after the status query
        int32_t text;
    };
    // The start names only the presets that have a name: of "Door", an unnamed one and "Gate",
    // numbers 1 and 3 are sent. "Zelm740" starts its stored sequence by number instead, and "Zelm"
    // sets presetseq to 1.
    const std::string start =
        R"(command 0 <CMD ID="12295"><Param><CH>3</CH><Time>5</Time><PresetList><Preset>1</Preset><Preset>3</Preset></PresetList></Param></CMD>)";
    const std::string stop = R"(command 0 <CMD ID="12296"><Param><CH>3</CH></Param></CMD>)";
    const Case table[] = {
        {"CaddowVorn", {PatrolStatus(0)}, {start}, PtzPanel::kTextStop},
        {"CaddowVorn", {PatrolStatus(1)}, {stop}, PtzPanel::kTextStart},
        {"CaddowVorn", {PatrolStatus(2)}, {stop}, PtzPanel::kTextStart},
        {"CaddowVorn", {}, {}, PtzPanel::kTextStart},
        {"Zelm740",
         {SeqStatus(0)},
         {R"(command 0 <CMD ID="12305"><Param><CH>3</CH><Seq>1</Seq></Param></CMD>)"},
         PtzPanel::kTextStop},
        {"Zelm740",
         {SeqStatus(1)},
         {R"(command 0 <CMD ID="12306"><Param><CH>3</CH></Param></CMD>)"},
         PtzPanel::kTextStart},
        {"Zelm",
         {"presetseq=0\n"},
         {"cgi 0 /param.cgi?action=set&camera_c13.ptz.presetseq=1 60"},
         PtzPanel::kTextStop},
        {"Zelm",
         {"presetseq=1\n"},
         {"cgi 0 /param.cgi?action=set&camera_c13.ptz.presetseq=0 60"},
         PtzPanel::kTextStart},
    };
    for (const Case& c : table) {
        SetUp();
        Recorder(0, c.type);
        ChooseChannel3();
        // Loaded with presets 1 and 3 named and the state "Start".
        const std::string type = c.type;
        if (type == "Zelm") {
            for (const char* r : {"1:Door,2:,3:Gate,", "presetseqlist=1,3\n", "presetseq=0\n"})
                requests.Answer(r);
        } else {
            requests.Answer(PresetReply({{1, "Door"}, {2, ""}, {3, "Gate"}}));
            if (type == "Zelm740") requests.Answer(SeqList("1,3"));
            requests.Answer(type == "Zelm740" ? SeqStatus(0) : PatrolStatus(0));
        }
        requests.sent.clear();
        panel->Cmd_Patrol_Click();
        // Just the state query may be out at this point. The check is fatal because the first
        // entry is erased further down, which needs a non-empty vector.
        ASSERT_EQ(requests.sent.size(), 1U) << type;
        EXPECT_TRUE(S().busy);
        if (c.replies.empty())
            requests.Answer("", false);
        else
            for (const std::string& r : c.replies) requests.Answer(r);
        // Removes the state query, so that what is left is the command the reply led to.
        requests.sent.erase(requests.sent.begin());
        EXPECT_EQ(requests.sent, c.sent) << type;
        EXPECT_EQ(S().patrolText, c.text) << type;
        EXPECT_FALSE(S().busy);
    }
    // "Zelm300": nothing happens.
    SetUp();
    // This type loads with the same three requests as "Zelm", so they are answered first to leave
    // the click alone under test.
    Recorder(0, "Zelm300");
    ChooseChannel3();
    for (int k = 0; k < 3; ++k) requests.Answer("", false);
    requests.sent.clear();
    panel->Cmd_Patrol_Click();
    EXPECT_TRUE(requests.sent.empty());
}

// Only state 1 makes a release stop the patrol. State 2 sends nothing here, although the toggle
// treats it as running. An unreachable "CaddowVorn" or "Zelm740" refuses the release with a
// message, while "Zelm" is released and still sent its requests. "Zelm300" is released without
// asking anything.
TEST_F(PtzPanelTest, ReleaseByDeviceTypeStateAndReachability) {
    struct Case {
        const char* type;
        int state;
        bool reachable;
        std::vector<std::string> sent;  // after the state query
        bool released;
    };
    const std::string stopPatrol = R"(command 0 <CMD ID="12296"><Param><CH>3</CH></Param></CMD>)";
    const std::string stopSeq = R"(command 0 <CMD ID="12306"><Param><CH>3</CH></Param></CMD>)";
    const std::string seqOff = "cgi 0 /param.cgi?action=set&camera_c13.ptz.presetseq=0 60";
    const Case table[] = {
        {"CaddowVorn", 0, true, {}, true},  {"CaddowVorn", 1, true, {stopPatrol}, true},
        {"CaddowVorn", 2, true, {}, true},  {"CaddowVorn", 1, false, {}, false},
        {"Zelm740", 0, true, {}, true},     {"Zelm740", 1, true, {stopSeq}, true},
        {"Zelm740", 2, true, {}, true},     {"Zelm740", 1, false, {}, false},
        {"Zelm", 0, true, {}, true},        {"Zelm", 1, true, {seqOff}, true},
        {"Zelm", 1, false, {seqOff}, true}, {"Zelm300", 1, true, {}, true},
    };
    for (const Case& c : table) {
        SetUp();
        const std::string type = c.type;
        Recorder(0, type);
        // The load is then drained with failed answers. It takes a loop, since each answer may
        // send a further request.
        ChooseChannel3();
        while (!requests.waiting.empty()) requests.Answer("", false);
        // Changed only after the load, so that the channel choice succeeds and an unreachable
        // recorder affects the release alone.
        g_ZelmAlive[0] = c.reachable ? -1 : 0;
        requests.sent.clear();
        messages.clear();
        panel->ClosePTZ();
        const std::string what =
            type + " state " + std::to_string(c.state) + (c.reachable ? "" : " unreachable");
        EXPECT_EQ(releases, c.released ? 1 : 0) << what;
        // A refused release changes nothing: the PTZ channel is kept and the recorder stays
        // current.
        if (!c.released) {
            EXPECT_EQ(messages, std::vector<int32_t>{PtzPanel::kTextNotConnected}) << what;
            EXPECT_TRUE(requests.sent.empty()) << what;
            EXPECT_EQ(ptzChannel, 130) << what;
            EXPECT_EQ(S().recorder, 0) << what;
            continue;
        }
        // Released at once: the boxes refilled with no current item.
        EXPECT_EQ(ptzChannel, -1) << what;
        EXPECT_EQ(S().recorder, -1) << what;
        EXPECT_EQ(S().channels, (std::vector<std::string>{"1:Door", "3:Gate"})) << what;
        EXPECT_TRUE(S().presets.empty()) << what;
        if (type == "Zelm300") {
            EXPECT_TRUE(requests.sent.empty()) << what;
            continue;
        }
        // The release has already happened while its state query is still waiting, so giving up
        // the PTZ channel does not depend on the device answering.
        ASSERT_EQ(requests.sent.size(), 1U) << what;
        if (type == "Zelm") {
            EXPECT_FALSE(S().patrolEnabled) << what;
            requests.Answer(c.state ? "presetseq=1\n" : "presetseq=0\n");
        } else {
            requests.Answer(type == "Zelm740" ? SeqStatus(c.state) : PatrolStatus(c.state));
        }
        // The stop that follows the reply names recorder 0 and channel 3 although the boxes no
        // longer have a current item. The pending query must therefore keep its own target and not
        // read it from the panel's state.
        requests.sent.erase(requests.sent.begin());
        EXPECT_EQ(requests.sent, c.sent) << what;
    }
}

// With no recorder current there is no device to ask, yet each call still releases the channel, so
// two calls count two releases.
TEST_F(PtzPanelTest, ReleaseWithEmptyBoxesSendsNothing) {
    Recorder(0, "CaddowVorn");
    // Added after the fill and not filled again, so its entries show that the release rebuilds the
    // boxes from the current tables. With no recorder chosen, the channel box lists the PTZ
    // channels of both recorders.
    AddRecorder(3, 2, {{1, true, "Mast"}}, "Far");
    panel->ClosePTZ();
    panel->ClosePTZ();
    EXPECT_TRUE(requests.sent.empty());
    EXPECT_EQ(releases, 2);
    EXPECT_EQ(ptzChannel, -1);
    EXPECT_EQ(S().recorders, (std::vector<std::string>{"1:Rec", "4:Far"}));
    EXPECT_EQ(S().channels, (std::vector<std::string>{"1:Door", "3:Gate", "2:Mast"}));
    EXPECT_EQ(S().recorder, -1);
    EXPECT_EQ(S().channel, -1);
}

// Of three clicks only the first passes the channel on. The second comes while the lens mode is
// loading and the third when the PTZ channel is -1, so the joystick gets 130 exactly once.
TEST_F(PtzPanelTest, LensModeChoiceHandsThePtzChannelOn) {
    std::vector<int32_t> joystick;
    bool loading = false;
    PtzPanel::Seams s;
    s.ptzChannel = [this] { return ptzChannel; };
    // Captured by reference, so the changes to the local flag below reach the panel.
    s.lensModeLoading = [&] { return loading; };
    s.setJoystick = [&](int32_t ch) { joystick.push_back(ch); };
    PtzPanel lens(std::move(s));
    lens.Cmb_LensMode_Click();
    loading = true;
    lens.Cmb_LensMode_Click();
    loading = false;
    ptzChannel = -1;
    lens.Cmb_LensMode_Click();
    EXPECT_EQ(joystick, std::vector<int32_t>{130});
}

}  // namespace
}  // namespace viewertest
