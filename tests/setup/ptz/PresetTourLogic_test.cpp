// The preset page's tour tab on fakes: the device requests answered by a
// scripted recorder, and the working recorder table. What is sent is read
// back as text: a CGI path, an XML command, or "group <g> id <video id>".
#include "setup/ptz/PresetTourLogic.h"

#include <gtest/gtest.h>

#include "common/runtime/Module_PublicFunction_Lang.h"
#include "tests/setup/recorders/ScriptedRequests.h"

namespace {

using Module_PublicFunction::GetLangText;
using recorderstest::ScriptedRequests;

// Dwell choices in seconds, indexed by the item chosen on the tab. The tests rely on both readings
// of a stored dwell: a Zelm740 recorder keeps the seconds, so 10 selects item 4, while a plain
// Zelm keeps the position, so a stored 4 also selects item 4 and means 10 seconds. Changing an
// entry shifts the numbers expected in the dwell, read and apply tests.
const std::vector<int> kDwell{1, 2, 3, 5, 10, 20, 30, 45, 60};

// RET "0" stands for success here; the failure tests pass "-3" or "-1" to get a well-formed reply
// that counts as a refusal, which is a different case from an empty or missing reply.
std::string XmlReply(int id, const std::string& children, const std::string& ret = "0") {
    return "<RESPONSE TYPE=\"CMD\" ID=\"" + std::to_string(id) + "\" RET=\"" + ret + "\">" + children +
           "</RESPONSE>";
}

// Entries are written in the order given and with any number, so a test can build a list with
// gaps, out of order or with a number beyond the eight slots. Names go in unescaped and must hold
// no XML markup characters.
std::string PresetList(const std::vector<std::pair<int, std::string>>& presets) {
    std::string list;
    for (const auto& [n, name] : presets)
        list += "<Preset ID=\"" + std::to_string(n) + "\"><Name>" + name + "</Name></Preset>";
    return XmlReply(4101, "<UserData>Caddow Feltmark</UserData><PresetList>" + list + "</PresetList>");
}

// The dwell is written on every step, as the XML form has no place for it apart from the steps.
// With no steps the reply therefore carries no dwell at all, and the argument has no effect.
std::string StoredTour(const std::vector<int>& steps, int dwell) {
    std::string list;
    for (int p : steps)
        list += "<Preset ID=\"" + std::to_string(p) + "\" DwellTime=\"" + std::to_string(dwell) + "\"/>";
    return XmlReply(32858, "<CHList><CH ID=\"1\"><SeqList><Seq ID=\"1\"><PresetList>" + list +
                               "</PresetList></Seq></SeqList></CH></CHList>");
}

// The default presets as the tab shows them, preset p at index p - 1. The apply test looks entries
// up by this text because list positions shift once a preset has moved to the tour.
const std::vector<std::string> kEight{"1:Gate", "2:Yard", "3:Door", "4:Dock",
                                      "5:Lane", "6:Roof", "7:Pump", "8:Shed"};

// A recorder as the test scripts it: each request's answer by what it asks.
struct ScriptedRecorder {
    // The fields are read when a request is answered, so a test can change one after a good read
    // and have only the later answers fail. Assigning {} brings the defaults back.
    bool reachable = true;
    std::string presets = PresetList({{1, "Gate"},
                                      {2, "Yard"},
                                      {3, "Door"},
                                      {4, "Dock"},
                                      {5, "Lane"},
                                      {6, "Roof"},
                                      {7, "Pump"},
                                      {8, "Shed"}});
    std::string tour = StoredTour({3, 1}, 10);
    // The plain recorder's preset list is the third item, one string of "number:name" entries each
    // closed by a comma; tests replace items[2] to change it. The fourth DeviceReply value, left
    // out here, is the error code that failure cases set and find again in the log line.
    DeviceReply group{
        DeviceOutcome::Reply, {}, {"", "3", "1:Gate,2:Yard,3:Door,4:Dock,5:Lane,6:Roof,7:Pump,8:Shed,"}};
    // The default tour is steps 3 and 1 and a dwell of item 4, the same tour as the XML default
    // with its 10 seconds, so one set of expectations serves both families.
    std::string plainTour = "3,1";
    std::string plainDwell = "4";
    DeviceReply xmlWrite{DeviceOutcome::Reply, XmlReply(32859, "")};
    DeviceReply listWrite{DeviceOutcome::Reply, "OK\n"};
    DeviceReply dwellWrite{DeviceOutcome::Reply, "OK\n"};

    DeviceReply operator()(const DeviceRequest& q) const {
        const auto reply = [](std::string text) {
            return DeviceReply{DeviceOutcome::Reply, std::move(text)};
        };
        const std::string& t = q.text;
        // Group requests are told apart by carrier before the text is looked at, since what they
        // ask is in their group and video id.
        if (q.carrier == DeviceRequest::Carrier::Group) return group;
        if (t == "/getgid.cgi")
            return reachable ? reply("OK") : DeviceReply{DeviceOutcome::TimedOut, {}, {}, -163};
        if (t.find("ID=\"4101\"") != std::string::npos) return reply(presets);
        if (t.find("ID=\"32858\"") != std::string::npos) return reply(tour);
        if (t.find("ID=\"32859\"") != std::string::npos) return xmlWrite;
        if (t.find("ID=\"40963\"") != std::string::npos) return reply(XmlReply(40963, ""));
        // The two plain reads are matched whole and for camera id 11 only. The same reads for
        // channel 2, id 12, match nothing below and end as Failed.
        const std::string group = "/param.cgi?action=get&group=camera_c11.ptz.";
        if (t == group + "presetseqlist") return reply("camera_c11.ptz.presetseqlist=" + plainTour + "\n");
        if (t == group + "presetseqdwell") return reply("camera_c11.ptz.presetseqdwell=" + plainDwell + "\n");
        // The trailing "=" is what separates a write from a read: a read ends in the parameter's
        // name, while a write goes on with "=" and the value.
        if (t.find("ptz.presetseqlist=") != std::string::npos) return listWrite;
        if (t.find("ptz.presetseqdwell=") != std::string::npos) return dwellWrite;
        return {DeviceOutcome::Failed, {}};
    }
};

class PresetTourLogicTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The recorder tables are globals shared by the whole test program, so they are emptied
        // before the logic is built and again afterwards; a slot left filled would also make Read
        // skip its own setup.
        g_ZelmInfoEdit = {};
        g_VornInfoEdit = {};
        PresetTourLogic::Seams s;
        s.requests = &requests;
        s.inform = [this](const std::string& text) { informed.push_back(text); };
        // Procedure and message are joined into one string, so the failed-read test can compare
        // the complete line, including which procedure reported it.
        s.log = [this](const std::string& procedure, const std::string& m) {
            logs.push_back(procedure + ": " + m);
        };
        logic = std::make_unique<PresetTourLogic>(std::move(s));
    }
    void TearDown() override {
        g_ZelmInfoEdit = {};
        g_VornInfoEdit = {};
    }
    // Slot r: a recorder of that type with PTZ cameras on channels 1..n (ids 11..).
    ZelmInfo& Recorder(int r, const std::string& type, int n = 2) {
        // Flags in these tables are 0 for off and -1 for on. Only channels 1 to n are written and
        // the slot is not cleared first, so a test that reuses a slot empties the table itself.
        // The reference returned lets the caller switch single flags off afterwards.
        ZelmInfo& z = g_ZelmInfoEdit[std::size_t(r)];
        z.iZelm_Num = int16_t(r + 1);
        z.sZelm_Name = type + " rec";
        z.sZelm_IP = "10.0.0." + std::to_string(r + 1);
        z.iZelm_HttpPort = 80;
        z.sZelm_DeviceType = type;
        z.iZelm_Maxchannel = int16_t(n);
        for (int c = 0; c < n; ++c) {
            const auto ch = std::size_t(c);
            z.sSub_CH_IP[ch] = "192.168.1." + std::to_string(c + 10);
            z.sSub_CH_Name[ch] = "dome" + std::to_string(c + 1);
            z.bSub_CH_PTZ[ch] = -1;
            z.iSub_ChannelID[ch] = int16_t(11 + c);
            g_VornInfoEdit[std::size_t(r)].bCH_Vorn_SetPreset[ch] = -1;
        }
        return z;
    }
    // The page opened on recorder slot 0 of `type`, the tab shown, the
    // recorder and camera item `camera` chosen and the read answered.
    void Read(const std::string& type, int camera = 0) {
        // A recorder already in slot 0 is kept, whatever `type` says. Loops over several types
        // must therefore empty g_ZelmInfoEdit before each pass, or the first type would be read
        // again.
        if (g_ZelmInfoEdit[0].sZelm_IP.empty()) Recorder(0, type);
        logic->Open({{0, "1:" + type + " rec"}});
        // Item 3 is the dwell before anything is read; a stored value that cannot be used leaves
        // it there, which the dwell test checks.
        logic->DwellChoices(kDwell, 3);
        logic->Cmb_SeqZelm_Click(0);
        logic->Cmb_SeqCamera_Click(camera);
        // Answers set off further requests, such as the preset list after the reachability check,
        // and this one call carries the read through to its end.
        requests.AnswerAll(device);
    }
    // What was sent since the last Reset, in order.
    std::vector<std::string> Sent() const {
        std::vector<std::string> out;
        for (const auto& s : requests.sent)
            out.push_back(s.request.carrier == DeviceRequest::Carrier::Group
                              ? "group " + std::to_string(s.request.group) + " id " +
                                    std::to_string(s.request.videoId)
                              : s.request.text);
        return out;
    }
    const PresetTourLogic::View& V() const { return logic->Show(); }
    void ChooseStep(int item) { logic->List_Seq_Click(item); }

    ScriptedRequests requests;
    ScriptedRecorder device;
    // Declared after `requests` and so destroyed before it, as the logic was given that object's
    // address in SetUp.
    std::unique_ptr<PresetTourLogic> logic;
    std::vector<std::string> informed, logs;
};

// Both recorders list cameras 1 and 3, for different reasons. On the plain one camera 2 is no PTZ
// camera, and the cleared preset flags do not matter. On the Zelm740 camera 2 has neither the
// SetPreset nor the ABS flag, while camera 3 lacks SetPreset but is let in by ABS. Entries keep
// the channel number, so "3:dome3" is item 1.
TEST_F(PresetTourLogicTest, ARecorderListsThePtzCamerasItsTypeAllows) {
    ZelmInfo& plain = Recorder(0, "Zelm", 3);
    plain.bSub_CH_PTZ[1] = 0;
    g_VornInfoEdit[0].bCH_Vorn_SetPreset.fill(0);  // the flags count for other types only
    Recorder(1, "Zelm740", 3);
    g_VornInfoEdit[1].bCH_Vorn_SetPreset[1] = 0;
    g_VornInfoEdit[1].bCH_Vorn_SetPreset[2] = 0;
    g_VornInfoEdit[1].bCH_Vorn_ABS[2] = -1;
    logic->Open({{0, "1:a"}, {1, "2:b"}});
    const struct {
        int item;
        std::vector<std::string> cameras;
    } cases[] = {{0, {"1:dome1", "3:dome3"}}, {1, {"1:dome1", "3:dome3"}}};
    for (const auto& c : cases) {
        logic->Cmb_SeqZelm_Click(c.item);
        std::vector<std::string> shown;
        for (const auto& item : V().cameras) shown.push_back(item.text);
        EXPECT_EQ(shown, c.cameras) << c.item;
        EXPECT_TRUE(V().camerasEnabled);
        EXPECT_FALSE(V().submitEnabled);
    }
    EXPECT_TRUE(requests.sent.empty()) << "choosing a recorder reads nothing";
}

// The XML requests name the camera by its channel number, 1, and the plain ones by its stored
// channel id, 11. CaddowVorn is read exactly like the plain type, but its tour cannot be edited.
// It comes last in the table because the checks after the loop go on from its state.
TEST_F(PresetTourLogicTest, ACameraReadAsksByItsTypeAndShowsTheStoredTour) {
    const struct {
        const char* type;
        std::vector<std::string> sent;
        bool editable;
    } cases[] = {
        {"Zelm740",
         {"/getgid.cgi",
          "<CMD ID=\"4101\" ><UserData>Caddow Feltmark</UserData><Param><CH>1</CH></Param></CMD>",
          "<CMD ID=\"32858\" ><Param><CHList><CH>1</CH></CHList></Param></CMD>"},
         true},
        {"Zelm",
         {"/getgid.cgi", "group 8 id 11", "/param.cgi?action=get&group=camera_c11.ptz.presetseqlist",
          "/param.cgi?action=get&group=camera_c11.ptz.presetseqdwell"},
         true},
        {"CaddowVorn",
         {"/getgid.cgi", "group 8 id 11", "/param.cgi?action=get&group=camera_c11.ptz.presetseqlist",
          "/param.cgi?action=get&group=camera_c11.ptz.presetseqdwell"},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        g_ZelmInfoEdit = {};
        requests.Reset();
        Read(c.type);
        EXPECT_EQ(Sent(), c.sent);
        EXPECT_EQ(requests.sent[0].request.timeoutSec, 2);
        // The stored order 3, 1 is kept in the steps, and both presets leave the other list, so
        // the two lists together still hold each of the eight once.
        EXPECT_EQ(V().steps, (std::vector<std::string>{"3:Door", "1:Gate"}));
        EXPECT_EQ(V().presets,
                  (std::vector<std::string>{"2:Yard", "4:Dock", "5:Lane", "6:Roof", "7:Pump", "8:Shed"}));
        EXPECT_EQ(kDwell[std::size_t(V().dwellItem)], 10) << "10 seconds, or position 4";
        EXPECT_EQ(V().submitEnabled, c.editable);
        EXPECT_EQ(V().editEnabled, c.editable);
        EXPECT_EQ(V().upEnabled, c.editable);
        EXPECT_FALSE(logic->Waiting());
        EXPECT_TRUE(informed.empty());
    }
    // Read-only: a step can still be moved, nothing added or applied.
    ChooseStep(1);
    EXPECT_TRUE(V().upEnabled);
    // Button 0 moves the chosen step up and 1 moves it down. In the same way, 0 adds and 1 removes
    // on Cmd_SEQVorn, and 0 applies and 1 cancels on Cmd_SeqSubmit.
    logic->Cmd_SeqSort_Click(0);
    EXPECT_EQ(V().steps, (std::vector<std::string>{"1:Gate", "3:Door"}));
    logic->List_Preset_Click(0);
    logic->Cmd_SEQVorn_Click(0);
    EXPECT_EQ(V().steps.size(), 2u);
    requests.Reset();
    logic->Cmd_SeqSubmit_Click(0);
    logic->Cmd_SeqSubmit_Click(1);
    EXPECT_TRUE(requests.sent.empty());
}

TEST_F(PresetTourLogicTest, EditingKeepsEachPresetInOneListInNumberOrder) {
    // Presets 2 and 4 are the two forms of a missing name, an empty one after the colon and no
    // colon at all; each is shown as it came. Number 6 is absent and gets no entry, so 7 sits at
    // item 4 once the stored tour has taken 5.
    device.group.items[2] = "1:A,2:,3:C,4,5:E,7:G,";
    device.plainTour = "5";
    Read("Zelm");
    EXPECT_EQ(V().presets, (std::vector<std::string>{"1:A", "2:", "3:C", "4", "7:G"}));
    // A preset without a name cannot be added.
    for (int unnamed : {1, 3}) {
        logic->List_Preset_Click(unnamed);
        logic->Cmd_SEQVorn_Click(0);
        EXPECT_EQ(V().steps, std::vector<std::string>{"5:E"}) << unnamed;
    }
    // Removing step 5 puts it back at its number.
    ChooseStep(0);
    logic->Cmd_SEQVorn_Click(1);
    EXPECT_EQ(V().presets, (std::vector<std::string>{"1:A", "2:", "3:C", "4", "5:E", "7:G"}));
    EXPECT_TRUE(V().steps.empty());
    EXPECT_EQ(V().stepItem, -1);
    // Nothing chosen: nothing added or removed.
    logic->Cmd_SEQVorn_Click(1);
    logic->List_Preset_Click(-1);
    logic->Cmd_SEQVorn_Click(0);
    EXPECT_TRUE(V().steps.empty());
    for (int item : {5, 0, 3}) {  // 7, 1, 5 in the list as it shrinks
        logic->List_Preset_Click(item);
        logic->Cmd_SEQVorn_Click(0);
        EXPECT_EQ(V().stepItem, -1);
    }
    EXPECT_EQ(V().steps, (std::vector<std::string>{"7:G", "1:A", "5:E"}));
    EXPECT_EQ(V().presets, (std::vector<std::string>{"2:", "3:C", "4"}));

    // Up on the first and down on the last change nothing; the others move
    // the step and keep it chosen.
    const struct {
        int chosen;
        int16_t button;
        std::vector<std::string> steps;
        int stepItem;
    } moves[] = {
        {0, 0, {"7:G", "1:A", "5:E"}, 0},
        {2, 1, {"7:G", "1:A", "5:E"}, 2},
        {0, 1, {"1:A", "7:G", "5:E"}, 1},
        {2, 0, {"1:A", "5:E", "7:G"}, 1},
    };
    for (const auto& m : moves) {
        ChooseStep(m.chosen);
        logic->Cmd_SeqSort_Click(m.button);
        EXPECT_EQ(V().steps, m.steps) << m.chosen << " " << m.button;
        EXPECT_EQ(V().stepItem, m.stepItem) << m.chosen << " " << m.button;
    }
}

// Choosing the first step turns Up off and the last turns Down off; the focus then goes to the
// button that still works. With a step in between, or none chosen, both stay on and the focus is
// left alone.
TEST_F(PresetTourLogicTest, TheOrderButtonsFollowTheChosenStep) {
    device.plainTour = "1,2,3";
    Read("Zelm");
    using F = PresetTourLogic::Focus;
    const struct {
        int chosen;
        bool up, down;
        F focus;
    } cases[] = {{0, false, true, F::Down},
                 {1, true, true, F::Unchanged},
                 {2, true, false, F::Up},
                 {-1, true, true, F::Unchanged}};
    for (const auto& c : cases) {
        ChooseStep(c.chosen);
        EXPECT_EQ(V().upEnabled, c.up) << c.chosen;
        EXPECT_EQ(V().downEnabled, c.down) << c.chosen;
        EXPECT_EQ(V().focus, c.focus) << c.chosen;
    }
    // A preset click clears the step choice; with one step Down stays on
    // and does nothing; with none the buttons are as for the last step.
    ChooseStep(1);
    logic->List_Preset_Click(0);
    EXPECT_EQ(V().stepItem, -1);
    // Removing item 0 twice takes out steps 1 and 2 and leaves 3:Door, which is first and last at
    // once. It is treated as the first, hence Down on.
    for (int i = 0; i < 2; ++i) {
        ChooseStep(0);
        logic->Cmd_SEQVorn_Click(1);
    }
    ChooseStep(0);
    EXPECT_TRUE(V().downEnabled);
    logic->Cmd_SeqSort_Click(1);
    EXPECT_EQ(V().steps, std::vector<std::string>{"3:Door"});
    logic->Cmd_SEQVorn_Click(1);
    EXPECT_TRUE(V().upEnabled);
    EXPECT_FALSE(V().downEnabled);
}

// The same dwell choice is written differently by type: item 4 goes to a Zelm740 as 10 seconds on
// each step, item 3 to a plain recorder as the position 3. An empty tour is still written; the XML
// then carries no dwell, whereas the plain recorder gets its dwell as a separate request.
TEST_F(PresetTourLogicTest, ApplyWritesTheTourByTypeThenClearsTheTabAndMarksTheRecorder) {
    const struct {
        const char* type;
        std::vector<int> tour;  // preset numbers added in this order
        int dwellItem;
        std::vector<std::string> sent;
    } cases[] = {
        {"Zelm740",
         {2, 1, 5},
         4,
         {"<CMD ID=\"32859\"><UserData>Caddow Feltmark</UserData><Param><CHList><CH ID=\"1\"><SeqList><Seq "
          "ID=\"1\"><PresetList><Preset ID=\"2\" DwellTime=\"10\"/><Preset ID=\"1\" "
          "DwellTime=\"10\"/><Preset "
          "ID=\"5\" DwellTime=\"10\"/></PresetList></Seq></SeqList></CH></CHList></Param></CMD>",
          "<CMD ID=\"40963\"><Param><Type>7</Type></Param></CMD>"}},
        {"Zelm740",
         {},
         8,
         {"<CMD ID=\"32859\"><UserData>Caddow Feltmark</UserData><Param><CHList><CH ID=\"1\"><SeqList><Seq "
          "ID=\"1\"><PresetList></PresetList></Seq></SeqList></CH></CHList></Param></CMD>",
          "<CMD ID=\"40963\"><Param><Type>7</Type></Param></CMD>"}},
        {"Zelm",
         {2, 1, 5},
         3,
         {"/param.cgi?action=set&camera_c11.ptz.presetseqlist=2%2C1%2C5",
          "/param.cgi?action=set&camera_c11.ptz.presetseqdwell=3"}},
        {"Zelm",
         {},
         8,
         {"/param.cgi?action=set&camera_c11.ptz.presetseqlist=",
          "/param.cgi?action=set&camera_c11.ptz.presetseqdwell=8"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.tour.size()));
        g_ZelmInfoEdit = {};
        // The stored tour is emptied for both families, so all eight presets are free to add and
        // the steps come only from the row.
        device.tour = StoredTour({}, 5);
        device.plainTour = "";
        Read(c.type);
        ASSERT_TRUE(V().steps.empty());
        for (int p : c.tour) {
            const auto at = std::find(V().presets.begin(), V().presets.end(), kEight[std::size_t(p - 1)]);
            // The position is searched anew for each preset because the list shrinks. For 2, 1, 5
            // the items clicked are 1, 0 and 2.
            logic->List_Preset_Click(int(at - V().presets.begin()));
            logic->Cmd_SEQVorn_Click(0);
        }
        logic->Cmb_Dwell_Click(c.dwellItem);
        requests.Reset();
        logic->Cmd_SeqSubmit_Click(0);
        EXPECT_FALSE(V().submitEnabled) << "off while the write is out";
        // The recorder is marked as changed when the write has been answered, not when Apply is
        // clicked; a failed write must leave it unmarked.
        EXPECT_EQ(g_ZelmInfoEdit[0].bChanged, 0);
        requests.AnswerAll(device);
        EXPECT_EQ(Sent(), c.sent);
        for (const auto& s : requests.sent) EXPECT_EQ(s.request.access, DeviceRequest::Access::Write);
        EXPECT_EQ(g_ZelmInfoEdit[0].bChanged, -1);
        EXPECT_EQ(V().cameraItem, -1);
        EXPECT_EQ(logic->iSelCH(), -1);
        EXPECT_TRUE(V().presets.empty());
        EXPECT_TRUE(V().steps.empty());
        EXPECT_FALSE(V().submitEnabled);
        EXPECT_TRUE(V().upEnabled && V().downEnabled);
        EXPECT_TRUE(informed.empty());
        // No camera chosen: both buttons do nothing.
        requests.Reset();
        logic->Cmd_SeqSubmit_Click(0);
        logic->Cmd_SeqSubmit_Click(1);
        EXPECT_TRUE(requests.sent.empty());
    }
}

// A position must lie within the nine choices: 8 is taken, 9 leaves item 3 and is logged, and an
// empty value counts as 0. Seconds must match a choice exactly: 60 gives item 8, while 7 leaves
// item 3 with no log line.
TEST_F(PresetTourLogicTest, TheDwellIsReadAsSecondsOrAsThePosition) {
    const struct {
        const char* type;
        std::string stored;
        int dwellItem;  // -1: left as it was (3)
        bool logged;
    } cases[] = {
        {"Zelm", "3", 3, false},     {"Zelm", "8", 8, false},    {"Zelm", "0", 0, false},
        {"Zelm", "9", 3, true},      {"Zelm", "", 0, false},     {"Zelm740", "5", 3, false},
        {"Zelm740", "60", 8, false}, {"Zelm740", "7", 3, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.stored);
        g_ZelmInfoEdit = {};
        logs.clear();
        device.plainDwell = c.stored;
        // The empty value is tested first because std::stoi throws on an empty string. Otherwise
        // one step is stored, so that the XML has somewhere to carry the dwell.
        device.tour = c.stored.empty() ? StoredTour({}, 5) : StoredTour({2}, std::stoi(c.stored));
        Read(c.type);
        EXPECT_EQ(V().dwellItem, c.dwellItem);
        EXPECT_EQ(logs.size(), c.logged ? 1u : 0u);
        EXPECT_TRUE(V().submitEnabled);
    }
}

// The message depends on where the read breaks off. A timeout at the first check gives text 222,
// the same timeout at the group request gives 33. A missing or refused XML preset list ends the
// read without message or log. Where an answer came but was unusable, the log line shows code 0.
TEST_F(PresetTourLogicTest, AFailedReadShowsItsMessageAndNoEntriesOfAnyCamera) {
    const std::string line = "Cmb_SeqCamera_Click: " + GetLangText(608) + "ERR : ";
    const struct {
        const char* what;
        const char* type;
        std::function<void(ScriptedRecorder&)> fault;
        std::string message;  // empty: none
        std::string log;      // empty: none
    } cases[] = {
        {"unreachable", "Zelm", [](ScriptedRecorder& d) { d.reachable = false; }, GetLangText(222), ""},
        {"no preset list", "Zelm740", [](ScriptedRecorder& d) { d.presets.clear(); }, "", ""},
        {"preset list refused", "Zelm740", [](ScriptedRecorder& d) { d.presets = XmlReply(4101, "", "-3"); },
         "", ""},
        {"no stored tour", "Zelm740", [](ScriptedRecorder& d) { d.tour.clear(); }, GetLangText(7),
         line + "0  IP:10.0.0.1Port:80"},
        {"group refused", "Zelm",
         [](ScriptedRecorder& d) {
             d.group = {DeviceOutcome::Refused, {}, {}, -103};
         },
         GetLangText(8), line + "-103  IP:10.0.0.1Port:80"},
        {"group held back", "Zelm",
         [](ScriptedRecorder& d) {
             d.group = {DeviceOutcome::TimedOut, {}, {}, -163};
         },
         GetLangText(33), line + "-163  IP:10.0.0.1Port:80"},
        {"preset item ERROR", "Zelm", [](ScriptedRecorder& d) { d.group.items[2] = "ERROR"; }, GetLangText(7),
         line + "0  IP:10.0.0.1Port:80"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        g_ZelmInfoEdit = {};
        informed.clear();
        logs.clear();
        device = {};
        // Camera 1 read well first, then camera 2 failing.
        Read(c.type, 0);
        ASSERT_TRUE(V().submitEnabled);
        ASSERT_FALSE(V().presets.empty());
        // The fault is set after camera 1 has been read, so the entries that must disappear are
        // really there when camera 2 is chosen.
        c.fault(device);
        logic->Cmb_SeqCamera_Click(1);
        EXPECT_TRUE(V().presets.empty() && V().steps.empty()) << "cleared as the read starts";
        EXPECT_FALSE(V().submitEnabled);
        requests.AnswerAll(device);
        EXPECT_EQ(informed,
                  c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message});
        EXPECT_EQ(logs, c.log.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.log});
        EXPECT_TRUE(V().presets.empty());
        EXPECT_TRUE(V().steps.empty());
        EXPECT_FALSE(V().submitEnabled);
        EXPECT_FALSE(logic->Waiting());
        EXPECT_EQ(V().cameraItem, 1);
    }
}

// Both choices send their reachability check before either is answered. The first camera's answer
// then arrives for a choice that no longer holds and must not lead to a group request.
TEST_F(PresetTourLogicTest, ANewerChoiceDropsWhatAnOlderReadStillBrings) {
    Recorder(0, "Zelm");
    logic->Open({{0, "1:a"}});
    logic->DwellChoices(kDwell, 3);
    logic->Cmb_SeqZelm_Click(0);
    logic->Cmb_SeqCamera_Click(0);
    logic->Cmb_SeqCamera_Click(1);
    device.group.items[2] = "1:Gate,2:Yard,";
    requests.AnswerAll(device);
    // Only the second camera's read went on past its check.
    std::size_t groups = 0;
    for (const auto& s : requests.sent) groups += s.request.carrier == DeviceRequest::Carrier::Group;
    EXPECT_EQ(groups, 1u);
    // The script knows no reads for id 12 and fails the tour list, yet the dwell request is still
    // the last one sent.
    EXPECT_EQ(requests.sent.back().request.text, "/param.cgi?action=get&group=camera_c12.ptz.presetseqdwell");
    EXPECT_EQ(V().cameraItem, 1);
    EXPECT_FALSE(logic->Waiting());

    // The page opened again while a read is out: it stays empty.
    logic->Cmb_SeqCamera_Click(0);
    logic->Open({{0, "1:a"}});
    requests.AnswerAll(device);
    EXPECT_TRUE(V().presets.empty());
    EXPECT_EQ(V().cameraItem, -1);
}

// A plain recorder takes two writes, list then dwell, and a refused list keeps the dwell from
// going out. If only the dwell fails the recorder stays unmarked although its list was accepted.
// The Zelm740 failures show no message, and the second command, 40963, is not sent.
TEST_F(PresetTourLogicTest, AWriteThatFailsKeepsApplyOffAndTheRecorderUnmarked) {
    const struct {
        const char* what;
        const char* type;
        std::function<void(ScriptedRecorder&)> fault;
        std::string message;
        std::size_t sent;  // writes that went out
    } cases[] = {
        {"refused", "Zelm740", [](ScriptedRecorder& d) { d.xmlWrite.text = XmlReply(32859, "", "-1"); }, "",
         1},
        {"unanswered", "Zelm740",
         [](ScriptedRecorder& d) {
             d.xmlWrite = {DeviceOutcome::TimedOut, {}, {}, -163};
         },
         "", 1},
        {"list refused", "Zelm", [](ScriptedRecorder& d) { d.listWrite.text.clear(); }, GetLangText(7), 1},
        {"dwell held back", "Zelm",
         [](ScriptedRecorder& d) {
             d.dwellWrite = {DeviceOutcome::TimedOut, {}, {}, -163};
         },
         GetLangText(33), 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        g_ZelmInfoEdit = {};
        informed.clear();
        device = {};
        Read(c.type);
        c.fault(device);
        requests.Reset();
        logic->Cmd_SeqSubmit_Click(0);
        requests.AnswerAll(device);
        EXPECT_EQ(requests.sent.size(), c.sent);
        EXPECT_EQ(informed,
                  c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message});
        EXPECT_EQ(g_ZelmInfoEdit[0].bChanged, 0);
        EXPECT_FALSE(V().submitEnabled);
        EXPECT_EQ(V().steps, (std::vector<std::string>{"3:Door", "1:Gate"})) << "the lists stay";
        EXPECT_EQ(V().cameraItem, 0);
        EXPECT_FALSE(logic->Waiting());
        // Only a new read of the camera gives Apply back.
        logic->Cmb_SeqCamera_Click(0);
        // The fault is still in place, but it touches only the write replies, so this read
        // succeeds.
        requests.AnswerAll(device);
        EXPECT_TRUE(V().submitEnabled);
    }
}

// Cancel drops the edit by repeating the whole read, three requests on a Zelm740, instead of
// restoring a kept copy. The lists are empty and Apply is off until the answers are in.
TEST_F(PresetTourLogicTest, CancelReadsTheCameraAgain) {
    Read("Zelm740");
    ChooseStep(0);
    logic->Cmd_SEQVorn_Click(1);
    ASSERT_EQ(V().steps, std::vector<std::string>{"1:Gate"});
    requests.Reset();
    logic->Cmd_SeqSubmit_Click(1);
    EXPECT_TRUE(V().steps.empty());
    EXPECT_FALSE(V().submitEnabled);
    requests.AnswerAll(device);
    EXPECT_EQ(Sent().size(), 3u);
    EXPECT_EQ(V().steps, (std::vector<std::string>{"3:Door", "1:Gate"}));
    EXPECT_TRUE(V().submitEnabled);
}

TEST_F(PresetTourLogicTest, StoredEntriesThatFitNoSlotAreLeftOutWithALogLine) {
    // An XML list out of order with gaps: each slot keeps its own number
    // and name; one numbered outside 1-8 is left out.
    device.presets = PresetList({{3, "Door"}, {1, "Gate"}, {9, "Far"}, {6, "Roof"}});
    // Of the steps 6, 12, 3, 6 the tab keeps 6 and 3: 12 has no slot, and the second 6 would use a
    // preset that has already left the list. The XML form shows all eight slots, with an empty
    // name where the recorder sent none.
    device.tour = StoredTour({6, 12, 3, 6}, 5);
    Read("Zelm740");
    EXPECT_EQ(V().presets, (std::vector<std::string>{"1:Gate", "2:", "4:", "5:", "7:", "8:"}));
    EXPECT_EQ(V().steps, (std::vector<std::string>{"6:Roof", "3:Door"}));
    ASSERT_EQ(logs.size(), 3u);  // preset 9, step 12, the second step 6
    EXPECT_NE(logs[0].find("preset 9"), std::string::npos) << logs[0];
    EXPECT_NE(logs[1].find("\"12\""), std::string::npos) << logs[1];
    EXPECT_NE(logs[2].find("step 6"), std::string::npos) << logs[2];

    // A plain list longer than eight keeps the first eight.
    g_ZelmInfoEdit = {};
    logs.clear();
    device.group.items[2] = "1:a,2:b,3:c,4:d,5:e,6:f,7:g,8:h,9:i,";
    // The blanks round the numbers are ignored, so " 2 " is step 2. Preset 9 was cut off with the
    // ninth entry, which leaves step 9 without a slot; each of the two gets its own log line.
    device.plainTour = " 2 , 9 ";
    Read("Zelm");
    EXPECT_EQ(V().presets.size() + V().steps.size(), 8u);
    EXPECT_EQ(V().steps, std::vector<std::string>{"2:b"});
    EXPECT_EQ(logs.size(), 2u);  // the ninth preset, step 9
}

}  // namespace
