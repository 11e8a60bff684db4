// The preset page's choice, live view and pad on fakes: the device requests
// answered by the test, a call-logging device command control under the
// one PTZ command path, and the working recorder table.
#include "setup/ptz/PresetPageLogic.h"

#include <gtest/gtest.h>

#include <clocale>
#include <locale>
#include <map>
#include <set>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include "common/command/PendingCommands.h"
#include "common/command/PtzStop.h"
#include "common/command/RunnerPtzRequests.h"
#include "setup/ui/PresetPicture.h"
#include "streaming/FakeDravik.h"
#include "tests/setup/recorders/ScriptedRequests.h"

namespace {

using recorderstest::ScriptedRequests;

// Every call kept as text; group handles count up from 40.
struct FakeControl final : PtzCommandControl {
    // XML commands, item values and group sends all land in this one list, so a test checks their
    // order as well as their content.
    std::vector<std::string> calls;
    int32_t nextHandle = 40;
    int32_t CGITimeout() const { return 30; }

    int32_t GetCGITransmitCommand(const std::string&, int32_t, const std::string&, const std::string&,
                                  int32_t, const std::string& body, int32_t, int32_t) override {
        const std::string mark = "xml=";
        // Only the command after "xml=" is kept, so the checks compare the XML without the rest of
        // the posted body.
        calls.push_back("xml " + body.substr(body.find(mark) + mark.size()));
        return 7;
    }
    std::string GetTransmitItemValue(int32_t) override { return {}; }
    // Each group command takes a new number. The tests name it in full, for example 40 for a zoom
    // and 41 for its stop.
    int32_t GetNewHandleID(int32_t) override { return nextHandle++; }
    int32_t SetCgiItemValue(int32_t, int32_t item, const std::string& value) override {
        // An item is noted as "number=value", such as "8=3.5" for the speed.
        calls.push_back(std::to_string(item) + "=" + value);
        return 1;
    }
    int32_t SetGroupCgi(int32_t h, const std::string&, int32_t, const std::string&, const std::string&,
                        int32_t, int32_t videoId, int32_t group, int32_t) override {
        calls.push_back("group " + std::to_string(h) + " v" + std::to_string(videoId) + " g" +
                        std::to_string(group));
        return 1;
    }
    int32_t ReleaseHandleID(int32_t, int32_t) override { return 1; }
};

// Builds the text a pad command is expected to have. In cont, 1 is a move that runs on, 0 a single
// step and 2 a stop. The Target element is present only when a lens or view is given.
std::string Xml(int id, int ch, int direction, int speed, int cont, const std::string& target = "") {
    return "xml <CMD ID=\"" + std::to_string(id) + "\"><Param><CH>" + std::to_string(ch) + "</CH>" +
           (target.empty() ? "" : "<Target>" + target + "</Target>") + "<Direction>" +
           std::to_string(direction) + "</Direction><Speed>" + std::to_string(speed) + "</Speed><Cont>" +
           std::to_string(cont) + "</Cont></Param></CMD>";
}

// A completed request with this text; even "ERROR" arrives as a reply and is judged by its
// content.
DeviceReply Answer(const std::string& text) {
    return {DeviceOutcome::Reply, text};
}

class PresetPageLogicTest : public ::testing::Test {
protected:
    // The recorder tables, move marks and synchronisation list are globals shared by all tests in
    // the process, so they are cleared before each test and again after it.
    void SetUp() override {
        g_ZelmInfoEdit = {};
        g_VornInfoEdit = {};
        g_PTZMoveFlag.fill(0);
        g_ZelmRecSyncArray.clear();
        // The command path is built first, because Seams hands its address to the page logic.
        PtzCommands::Seams p;
        p.control = &control;
        // Lens mode reads go through the same scripted requests as the page's own, so both appear
        // in requests.sent.
        p.requests = &lensReads;
        // Every recorder counts as reachable for the pad, so no command is held back on that
        // account.
        p.reachable = [](int16_t) { return true; };
        p.recorders = &g_ZelmInfoEdit;
        p.log = [this](const std::string&, const std::string&, const std::string& d) { logs.push_back(d); };
        ptz = std::make_unique<PtzCommands>(std::move(p));

        logic = std::make_unique<PresetPageLogic>(Seams());
    }
    PresetPageLogic::Seams Seams() {
        PresetPageLogic::Seams s;
        s.requests = &requests;
        s.ptz = ptz.get();
        s.detachVideo = [this] { tile.push_back("detach"); };
        // The text holds the tile's camera number, the recorder's address and the channel id,
        // enough to tell which camera was connected.
        s.connectVideo = [this](int32_t g, const ZelmInfo& z, int c) {
            tile.push_back("connect " + std::to_string(g) + " " + z.sZelm_IP + " id" +
                           std::to_string(z.iSub_ChannelID[std::size_t(c)]));
        };
        // The odd width is on purpose: half of 641 is 320.5, so any rounding of the lens position
        // would show in the items sent.
        s.pictureSize = [] { return std::pair<int, int>{641, 480}; };
        s.inform = [this](int32_t text) { informed.push_back(text); };
        s.warn = [this](int32_t text) { warned.push_back(text); };
        s.focus = [this](bool nameField) { focused.push_back(nameField); };
        s.takeSnapshot = [this](const std::string& folder, const std::string& base) {
            snapshots.push_back(folder + "/" + base);
            // The returned key is what a finished picture is later matched against, together with
            // its name.
            return snapshotKey;
        };
        // Only the three paths are recorded. Nothing is written, so a test that expects the result
        // on disk adds it to files itself.
        s.thumbnail = [this](const std::string& bitmap, const std::string& temporary,
                             const std::string& jpeg) {
            thumbnails.push_back(bitmap + " " + temporary + " " + jpeg);
            return true;
        };
        s.presetFolder = "/presets";
        // The set stands in for the disk: a picture exists if its full path was inserted.
        s.fileExists = [this](const std::string& path) { return files.count(path) > 0; };
        s.log = [this](const std::string& procedure, const std::string& d) {
            logs.push_back(procedure + ": " + d);
        };
        return s;
    }
    void TearDown() override {
        g_ZelmInfoEdit = {};
        g_VornInfoEdit = {};
        g_PTZMoveFlag.fill(0);
        g_ZelmRecSyncArray.clear();
    }
    // Slot r: a recorder of that type with PTZ cameras on channels 1..n (ids 11..).
    ZelmInfo& Recorder(int r, const std::string& type, const std::string& name, int n = 3) {
        ZelmInfo& z = g_ZelmInfoEdit[std::size_t(r)];
        z.iZelm_Num = int16_t(r + 1);
        z.sZelm_Name = name;
        z.sZelm_IP = "10.0.0." + std::to_string(r + 1);
        z.iZelm_HttpPort = 80;
        z.sZelm_DeviceType = type;
        // One channel more than there are cameras, so the last channel has no address and must not
        // be listed.
        z.iZelm_Maxchannel = int16_t(n + 1);
        for (int c = 0; c < n; ++c) {
            const auto ch = std::size_t(c);
            z.sSub_CH_IP[ch] = "192.168.1." + std::to_string(c + 10);
            z.sSub_CH_Name[ch] = "cam" + std::to_string(c + 1);
            // PTZ and preset flags use -1 for set and 0 for not set.
            z.bSub_CH_PTZ[ch] = -1;
            // The ids start at 11 while channel numbers start at 1. This tells the two apart: XML
            // commands carry the channel number, group commands the id.
            z.iSub_ChannelID[ch] = int16_t(11 + c);
            g_VornInfoEdit[std::size_t(r)].bCH_Vorn_SetPreset[ch] = -1;
        }
        return z;
    }
    // Recorder item `rec` and channel item `ch` chosen, the check answered "OK".
    void Choose(int rec, int ch, bool answer = true) {
        logic->OpenPresetConfigViewFrame();
        // The argument is a position in the filled list, not a slot: with only slot 3 in use, item
        // 0 is that recorder.
        logic->CmbZelmSel_fm4_Click(rec);
        logic->cmbCamSel_Click(ch);
        // Tests that script the replies themselves pass false and find the reachability check
        // still open.
        if (answer) requests.AnswerAll([](const DeviceRequest&) { return Answer("OK"); });
    }
    std::vector<std::string> Channels() const {
        std::vector<std::string> out;
        for (const auto& item : logic->Show().channels) out.push_back(item.text);
        return out;
    }

    FakeControl control;
    ScriptedRequests requests;
    // Built on the requests above it and used by the PTZ path below it, so the order of these
    // members matters for building and destroying them.
    RunnerPtzRequests lensReads{requests, &g_ZelmInfoEdit};
    std::unique_ptr<PtzCommands> ptz;
    std::unique_ptr<PresetPageLogic> logic;
    std::vector<std::string> tile, logs;
    std::vector<int32_t> informed, warned;
    std::vector<bool> focused;
    std::vector<std::string> snapshots, thumbnails;
    int32_t snapshotKey = 0;
    // The preset list reads sent so far.
    std::vector<std::string> Syncs() const {
        std::vector<std::string> out;
        // Counts both forms of the read: the XML command 4101, and a group 8 command without items
        // to set. With items, group 8 goes to a preset or stores one, so those are left out.
        for (const auto& s : requests.sent)
            if (s.request.text.find("ID=\"4101\"") != std::string::npos ||
                (s.request.carrier == DeviceRequest::Carrier::Group && s.request.group == 8 &&
                 s.request.setItems.empty()))
                out.push_back(s.to.ip);
        return out;
    }
    std::set<std::string> files;
};

TEST_F(PresetPageLogicTest, RecordersAndTheirPtzChannelsAreListedByTypeAndFlags) {
    logic->OpenPresetConfigViewFrame();
    EXPECT_TRUE(logic->Show().recorders.empty());
    EXPECT_FALSE(logic->Show().channelsEnabled);
    EXPECT_EQ(tile, std::vector<std::string>{"detach"});

    // Slots 0, 2 and 5 are used. The gaps are skipped and each label carries the slot number plus
    // 1, so slot 2 reads "3:Back".
    ZelmInfo& zelm = Recorder(0, "Zelm", "Front");
    zelm.bSub_CH_PTZ[1] = 0;                       // no PTZ
    zelm.sSub_CH_IP[2].clear();                    // no camera
    g_VornInfoEdit[0].bCH_Vorn_SetPreset.fill(0);  // the flags count for other types only
    Recorder(2, "Zelm300", "Back");
    g_VornInfoEdit[2].bCH_Vorn_SetPreset.fill(0);
    Recorder(5, "Zelm740", "A:B");
    g_VornInfoEdit[5].bCH_Vorn_SetPreset[1] = 0;
    // For channel 2 the absolute-position flag alone is enough to be listed. Channel 3 has neither
    // flag and drops out.
    g_VornInfoEdit[5].bCH_Vorn_ABS[1] = -1;
    g_VornInfoEdit[5].bCH_Vorn_SetPreset[2] = 0;

    logic->OpenPresetConfigViewFrame();
    const std::vector<PresetPageLogic::Item> recorders{{0, "1:Front"}, {2, "3:Back"}, {5, "6:A:B"}};
    EXPECT_EQ(logic->Show().recorders, recorders);
    // Opening the page fills the list without choosing a recorder.
    EXPECT_EQ(logic->Show().recorderItem, -1);

    const struct {
        int item;
        int16_t slot;
        std::vector<std::string> channels;
    } cases[] = {
        {0, 0, {"1:cam1"}},
        {1, 2, {}},
        {2, 5, {"1:cam1", "2:cam2"}},  // the name holding ":" still picks slot 6
    };
    for (const auto& c : cases) {
        logic->CmbZelmSel_fm4_Click(c.item);
        // The slot must come from the chosen entry, since list position and slot differ: item 1 is
        // slot 2 and item 2 is slot 5.
        EXPECT_EQ(logic->iSelZelm(), c.slot) << c.item;
        EXPECT_EQ(Channels(), c.channels) << c.item;
        EXPECT_TRUE(logic->Show().channelsEnabled);
    }
}

TEST_F(PresetPageLogicTest, TheTourTabRefillsItsDwellChoicesEachTime) {
    logic->OpenPresetConfigViewFrame();
    // A second visit would give 18 entries if the list were added to instead of refilled.
    for (int visit = 0; visit < 2; ++visit) {
        logic->Tab_PTZ_Click(1);
        EXPECT_EQ(logic->Show().dwell, (std::vector<int>{1, 2, 3, 5, 10, 20, 30, 45, 60}));
        // The preselection is an index, so it is used to look up the value: index 3 gives 5.
        EXPECT_EQ(logic->Show().dwell[std::size_t(logic->Show().dwellItem)], 5);
        logic->Tab_PTZ_Click(0);
    }
}

TEST_F(PresetPageLogicTest, ChoosingACameraChecksTheRecorderThenConnectsTheTile) {
    ZelmInfo& z = Recorder(1, "Zelm", "Yard");
    // Preset 1 has a picture on the fake disk. Preset 2 names one that is not there, so it must
    // fall back to the placeholder like the unnamed ones.
    z.Preset[0].sPresetName[0] = "Gate";
    z.Preset[0].sPresetPicture[0] = "imgPreset_1_0_1_1.jpg";
    z.Preset[0].sPresetPicture[1] = "imgPreset_1_0_2_1.jpg";  // missing
    files.insert("/presets/imgPreset_1_0_1_1.jpg");
    logic->OpenPresetConfigViewFrame();
    logic->CmbZelmSel_fm4_Click(0);
    // Opening the page detached the tile as well; that entry is dropped so only the camera choice
    // is seen.
    tile.clear();
    logic->cmbCamSel_Click(0);

    // The pictures are there at once; the check is out, bounded at 2 s.
    const auto& v = logic->Show();
    ASSERT_EQ(v.presetPictures.size(), 8u);
    EXPECT_EQ(v.presetPictures[0], "/presets/imgPreset_1_0_1_1.jpg");
    for (std::size_t n = 1; n < 8; ++n) EXPECT_EQ(v.presetPictures[n], "/presets/NoImage.gif") << n;
    ASSERT_EQ(requests.sent.size(), 1u);
    EXPECT_EQ(requests.sent[0].request.text, "/getgid.cgi");
    EXPECT_EQ(requests.sent[0].request.timeoutSec, 2);
    EXPECT_EQ(requests.sent[0].to.ip, "10.0.0.2");
    EXPECT_TRUE(logic->Waiting());
    // The old picture goes away at the choice itself, while the new camera waits for the recorder
    // to answer.
    EXPECT_EQ(tile, std::vector<std::string>{"detach"});

    requests.AnswerAll([](const DeviceRequest&) { return Answer("OK"); });
    EXPECT_FALSE(logic->Waiting());
    // The first number is 64 for slot 1 with channel 0, and 1 for slot 0 with channel 1 in a later
    // test; both fit slot times 64 plus channel.
    EXPECT_EQ(tile, (std::vector<std::string>{"detach", "connect 64 10.0.0.2 id11"}));
    ASSERT_EQ(v.presetItems.size(), 8u);
    EXPECT_EQ(v.presetItems[0], "1:Gate");
    // An unnamed preset of a plain recorder keeps the colon after its number.
    EXPECT_EQ(v.presetItems[7], "8:");
    EXPECT_TRUE(Syncs().empty()) << "a plain recorder's list is not read on a camera choice";
    EXPECT_TRUE(informed.empty());
}

TEST_F(PresetPageLogicTest, AnUnreachableRecorderIsReportedAndNothingConnects) {
    Recorder(0, "Zelm", "Yard");
    // No answer in time and an answer other than "OK" have to end the same way.
    for (const DeviceReply& reply : {DeviceReply{DeviceOutcome::TimedOut, {}}, Answer("ERROR")}) {
        tile.clear();
        informed.clear();
        Choose(0, 0, false);
        requests.AnswerAll([&](const DeviceRequest&) { return reply; });
        EXPECT_EQ(informed, std::vector<int32_t>{222});
        // One detach comes from opening the page and one from choosing the camera; no connect
        // follows.
        EXPECT_EQ(tile, (std::vector<std::string>{"detach", "detach"}));
        // The list of presets waits for a reachable recorder, while the pictures come from the
        // working copy and are there in any case.
        EXPECT_TRUE(logic->Show().presetItems.empty());
        EXPECT_EQ(logic->Show().presetPictures.size(), 8u);
    }
}

TEST_F(PresetPageLogicTest, ANewerChoiceOutrunsTheAnswerOfAnOlderOne) {
    Recorder(0, "Zelm", "Yard");
    logic->OpenPresetConfigViewFrame();
    logic->CmbZelmSel_fm4_Click(0);
    logic->cmbCamSel_Click(0);
    // Two checks are now open, the first for a camera no longer chosen.
    logic->cmbCamSel_Click(1);
    tile.clear();
    requests.AnswerAll([](const DeviceRequest&) { return Answer("OK"); });
    // Both checks are answered "OK" but only one connect appears, with the id of the second
    // camera. A late reply must be dropped once the choice has changed.
    EXPECT_EQ(tile, std::vector<std::string>{"connect 1 10.0.0.1 id12"});
}

// The bar starts at half the upper limit: 8 gives 4 and 7 gives 3.5. A range of "1,1" hides the
// bar and sets the value to 1. An empty range means 1 to 10 without a log line; a range that
// cannot be read gives the same limits and one line.
TEST_F(PresetPageLogicTest, TheSpeedBarFollowsTheStoredRange) {
    const struct {
        std::string range;
        bool shown;
        double min, max, value;
        bool logged;
    } cases[] = {
        {"1,1", false, 1, 10, 1, false}, {"1,8", true, 1, 8, 4, false}, {"1,7", true, 1, 7, 3.5, false},
        {"", true, 1, 10, 5, false},     {"a,8", true, 1, 10, 5, true}, {"5", true, 1, 10, 5, true},
    };
    ZelmInfo& z = Recorder(0, "Zelm", "Yard");
    for (const auto& c : cases) {
        z.sCH_PTZ_Speed_Range[0] = c.range;
        // Cleared per case, so a line logged for one range is not counted for the next.
        logs.clear();
        Choose(0, 0);
        const auto& v = logic->Show();
        EXPECT_EQ(v.speedShown, c.shown) << c.range;
        EXPECT_EQ(v.speedMin, c.min) << c.range;
        EXPECT_EQ(v.speedMax, c.max) << c.range;
        EXPECT_EQ(v.speedValue, c.value) << c.range;
        EXPECT_EQ(logs.size(), c.logged ? 1u : 0u) << c.range;
    }
}

TEST_F(PresetPageLogicTest, VornRecordersSynchroniseAndOneTypeLocksTheEditFrame) {
    // The two columns vary on their own: "CaddowVorn" is read but not editable, "Zelm740" is read
    // and editable, "Zelm" is only editable.
    const struct {
        const char* type;
        bool synced;
        bool editable;
    } cases[] = {{"CaddowVorn", true, false}, {"Zelm740", true, true}, {"Zelm", false, true}};
    for (const auto& c : cases) {
        Recorder(3, c.type, "R");
        // Drops the requests of the previous type, so the reads counted belong to this choice
        // alone.
        requests.Reset();
        Choose(0, 1);
        EXPECT_EQ(Syncs(), c.synced ? std::vector<std::string>{"10.0.0.4"} : std::vector<std::string>{})
            << c.type;
        EXPECT_EQ(logic->Show().presetEditEnabled, c.editable) << c.type;
    }
}

// The mode reported by the camera counts only if it is in the channel's own list. A listed mode is
// stored, "quad" also shows the views; "warp", a timeout or an unlisted text leave the stored mode
// empty.
TEST_F(PresetPageLogicTest, AFisheyeCameraShowsItsViewsOnlyInQuadMode) {
    const struct {
        const char* type;
        DeviceReply reply;
        bool shown;
        const char* mode;
    } cases[] = {
        {"Zelm740", Answer("<RESPONSE><Mode4FishEye>quad</Mode4FishEye></RESPONSE>"), true, "quad"},
        {"Zelm740", Answer("<RESPONSE><Mode4FishEye>original</Mode4FishEye></RESPONSE>"), false, "original"},
        {"Zelm740", Answer("<RESPONSE><Mode4FishEye>warp</Mode4FishEye></RESPONSE>"), false,
         ""},  // not listed
        {"Zelm740", {DeviceOutcome::TimedOut, {}}, false, ""},
        {"Zelm", {DeviceOutcome::Reply, {}, std::vector<std::string>(26, "x")}, false, ""},
        {"Zelm",
         {DeviceOutcome::Reply,
          {},
          [] {
              // The plain recorder returns its values by position, and the fisheye mode is read
              // from item 25, which takes a reply of at least 26 items.
              std::vector<std::string> items(26);
              items[25] = "quad";
              return items;
          }()},
         true,
         "quad"},
    };
    for (const auto& c : cases) {
        ZelmInfo& z = Recorder(0, c.type, "Fish", 1);
        z.sSub_CH_MD_FishEyeModeList[0] = "original,quad";
        // Recorder fills no fisheye data, so the list is given both as text and as separate
        // entries.
        z.FishEyeModeList[0] = {FishEyeModeItem{"original"}, FishEyeModeItem{"quad"}};
        Choose(0, 0, false);
        // Only the check is ended, which leaves the requests it sets off open to be looked at.
        requests.End(requests.sent[0], Answer("OK"));
        // A Vorn recorder's preset list is asked for first (its own check).
        ASSERT_EQ(requests.sent.size(), std::string(c.type) == "Zelm" ? 2u : 3u);
        const DeviceRequest& read = requests.sent.back().request;
        EXPECT_EQ(read.timeoutSec, 3);
        if (std::string(c.type) == "Zelm") {
            // A plain recorder is asked through group 6 with the channel id, the other type
            // through an XML command.
            EXPECT_EQ(read.group, 6);
            EXPECT_EQ(read.videoId, 11);
        } else {
            EXPECT_NE(read.text.find("12302"), std::string::npos) << read.text;
        }
        requests.AnswerAll([&](const DeviceRequest&) { return c.reply; });
        EXPECT_EQ(logic->Show().viewIdShown, c.shown) << c.type << " " << c.mode;
        EXPECT_EQ(logic->Show().viewIdItem, 0);
        // The result goes into the working recorder table, not only into what the page shows.
        EXPECT_EQ(g_ZelmInfoEdit[0].sFishEyeMode[0], c.mode);
        requests.Reset();
    }
}

// ---------------------------------------------------------------- the pad

TEST_F(PresetPageLogicTest, VornPadButtonsSendTheirXmlAndTheReleaseStopsAMarkedMove) {
    ZelmInfo& z = Recorder(0, "Zelm740", "V");
    // The camera can move until stopped but can zoom only in steps, so the same press and release
    // behave differently for the two.
    z.iCH_PTZ_MoveContCap[0] = 1;
    z.iCH_PTZ_ZoomContCap[0] = 0;
    Choose(0, 0);

    const struct {
        int16_t button;
        // A running move (last value 1) is ended on release by a stop with last value 2. A single
        // step has last value 0, and its release sends nothing. The speed 5 is half of the default
        // upper limit 10.
        std::vector<std::string> press, release;
    } cases[] = {
        {0, {Xml(12289, 1, 3, 5, 1)}, {Xml(12289, 1, 1, 1, 2)}},
        {7, {Xml(12289, 1, 8, 5, 1)}, {Xml(12289, 1, 1, 1, 2)}},
        {8, {Xml(12289, 1, 0, 5, 0)}, {}},  // Home never runs on
        {9, {Xml(12290, 1, 0, 5, 0)}, {}},  // no continuous zoom
        {10, {Xml(12290, 1, 1, 5, 0)}, {}},
    };
    for (const auto& c : cases) {
        control.calls.clear();
        logic->imgPTZ_Click(c.button);
        EXPECT_EQ(control.calls, c.press) << c.button;
        control.calls.clear();
        logic->ImgPTZ_MouseUp();
        EXPECT_EQ(control.calls, c.release) << c.button;
    }

    // Both marks set (a zoom started elsewhere): both stops go out.
    z.iCH_PTZ_ZoomContCap[0] = 1;
    // Both buttons are pressed without a release in between, so the camera has a move mark and a
    // zoom mark at once.
    logic->imgPTZ_Click(0);
    logic->imgPTZ_Click(9);
    control.calls.clear();
    logic->ImgPTZ_MouseUp();
    // One release clears both marks, and the stop of the move goes before the stop of the zoom.
    EXPECT_EQ(control.calls, (std::vector<std::string>{Xml(12289, 1, 1, 1, 2), Xml(12290, 1, 1, 1, 2)}));
}

TEST_F(PresetPageLogicTest, LensAndFisheyeViewsTargetTheVornCommand) {
    ZelmInfo& z = Recorder(0, "Zelm740", "V", 2);
    // With this brand value the page offers the choice between two lenses.
    z.iSub_CH_Brand[0] = 20;
    // The camera could move until stopped, yet with a lens as target the commands below go out as
    // single steps, and so the release has nothing to stop.
    z.iCH_PTZ_MoveContCap[0] = 1;
    z.sSub_CH_MD_FishEyeModeList[1] = "quad";
    z.FishEyeModeList[1] = {FishEyeModeItem{"quad"}};
    Choose(0, 0);
    EXPECT_TRUE(logic->Show().lensShown);
    EXPECT_EQ(logic->Show().lensItem, 0);
    control.calls.clear();
    logic->imgPTZ_Click(0);
    // The lens choice itself sends nothing; it only changes the target of the next press.
    logic->Cmb_LensMode_Click(1);
    logic->imgPTZ_Click(0);
    logic->ImgPTZ_MouseUp();
    EXPECT_EQ(control.calls,
              (std::vector<std::string>{Xml(12289, 1, 3, 5, 0, "left"), Xml(12289, 1, 3, 5, 0, "right")}));

    logic->cmbCamSel_Click(1);
    requests.AnswerAll([](const DeviceRequest& r) {
        // Everything except the reachability check is answered with the quad mode, so the views
        // appear for this camera.
        return Answer(r.text == "/getgid.cgi" ? "OK"
                                              : "<RESPONSE><Mode4FishEye>quad</Mode4FishEye></RESPONSE>");
    });
    EXPECT_FALSE(logic->Show().lensShown);
    ASSERT_TRUE(logic->Show().viewIdShown);
    // View item 2 becomes target "2" in the command, as the item's number is used as it is.
    logic->cmbVideoID_Click(2);
    control.calls.clear();
    logic->imgPTZ_Click(2);
    EXPECT_EQ(control.calls, std::vector<std::string>{Xml(12289, 2, 1, 5, 0, "2")});
}

TEST_F(PresetPageLogicTest, PlainPadItemsGoInOrderAndTheStopFollowsTheMovesCompletion) {
    ZelmInfo& z = Recorder(0, "Zelm", "P");
    z.iCH_PTZ_ZoomContCap[0] = 1;
    z.sCH_PTZ_Speed_Range[0] = "1,7";  // the bar starts at 3.5
    // The default answer makes the camera chosen; only the pad commands after it are of interest.
    Choose(0, 0);
    // The plain speed item is written in the C form whatever the locale.
    const std::locale before = std::locale::global(std::locale::classic());
    // Locale names differ between systems, so several are tried and the first one present is used.
    // If none is installed, the test still runs, with the classic locale.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE"}) {
        try {
            std::locale::global(std::locale(name));
            // The C library's number format is switched too, since text may be formatted through
            // either library.
            std::setlocale(LC_NUMERIC, name);
            break;
        } catch (const std::runtime_error&) {
        }
    }
    control.calls.clear();
    logic->imgPTZ_Click(9);
    // The former locale comes back before the checks, so the comma as decimal sign does not reach
    // other tests.
    std::locale::global(before);
    std::setlocale(LC_NUMERIC, "C");
    // The run-on mark goes first, then speed and zoom direction, and the group send last, since it
    // carries the items set before it. A decimal comma would turn "8=3.5" into "8=3,5".
    EXPECT_EQ(control.calls, (std::vector<std::string>{"28=1", "8=3.5", "10=0", "group 40 v11 g6"}));

    control.calls.clear();
    logic->ImgPTZ_MouseUp();
    // The tick finds the zoom still under way and must not send the stop yet, so it cannot
    // overtake the command it is meant to end.
    ptz->Tick();
    EXPECT_TRUE(control.calls.empty()) << "the stop waits for the zoom's completion";
    // Reports the command with handle 40 in group 6 as completed. The next call takes in that
    // result, and only then does the tick release the stop.
    ControlZelm::CGIGroupResponse(40, 6, 0);
    ControlZelm::GetZelmGroupReturn(control, {});
    ptz->Tick();
    EXPECT_EQ(control.calls, (std::vector<std::string>{"28=0", "group 41 v11 g6"}));

    // Home on a plain camera: a single step, nothing to stop.
    control.calls.clear();
    logic->imgPTZ_Click(8);
    // There is no item 28 here: the step does not run on, so no stop has to be prepared. The
    // handle has moved on to 42.
    EXPECT_EQ(control.calls, (std::vector<std::string>{"8=3.5", "9=0", "group 42 v11 g6"}));
}

TEST_F(PresetPageLogicTest, PlainTwoLensAndFisheyeCamerasGetTheirLensItems) {
    ZelmInfo& z = Recorder(0, "Zelm", "P", 2);
    z.iSub_CH_Brand[0] = 20;
    z.sSub_CH_MD_FishEyeModeList[1] = "quad";
    z.FishEyeModeList[1] = {FishEyeModeItem{"quad"}};
    // The lens items depend on what the camera reports, not on the page's choice alone: in mode
    // "both" the lens and the middle of the tile are added in front, in mode "left" only speed and
    // direction are sent.
    const struct {
        const char* lensMode;
        int lens;
        std::vector<std::string> items;
    } cases[] = {
        {"both", 0, {"21=left", "22=320.5", "23=240", "8=5", "9=3"}},  // the tile's 641 x 480 halved
        {"both", 1, {"21=right", "22=320.5", "23=240", "8=5", "9=3"}},
        {"left", 0, {"8=5", "9=3"}},
    };
    for (const auto& c : cases) {
        Choose(0, 0);
        logic->Cmb_LensMode_Click(c.lens);
        // Clears the requests made by choosing the camera, so the lens read is the only one left
        // to find.
        requests.Reset();
        control.calls.clear();
        logic->imgPTZ_Click(0);
        // The lens mode is read first, without waiting, on the camera's id.
        ASSERT_EQ(requests.sent.size(), 1u) << c.lensMode;
        EXPECT_EQ(requests.sent[0].request.group, 10);
        EXPECT_EQ(requests.sent[0].request.videoId, 11);
        // Nothing may go to the camera before the mode is known, since the items depend on it.
        EXPECT_TRUE(control.calls.empty());
        logic->imgPTZ_Click(1);  // ignored while the read runs
        requests.AnswerAll([&](const DeviceRequest&) {
            // The mode is the second item of the reply; the first is left empty here.
            return DeviceReply{DeviceOutcome::Reply, {}, {"", c.lensMode}};
        });
        // The last call is the group send, whose handle differs from case to case, so it is cut
        // off before comparing.
        std::vector<std::string> items(control.calls.begin(), control.calls.end() - 1);
        EXPECT_EQ(items, c.items) << c.lensMode << " " << c.lens;
        requests.Reset();
    }

    // A fisheye camera steers the view chosen.
    logic->cmbCamSel_Click(1);
    requests.AnswerAll([](const DeviceRequest& r) {
        if (r.carrier == DeviceRequest::Carrier::Cgi) return Answer("OK");
        // The same 26-item form as in the fisheye test, with the mode at item 25.
        std::vector<std::string> items(26);
        items[25] = "quad";
        return DeviceReply{DeviceOutcome::Reply, {}, items};
    });
    ASSERT_TRUE(logic->Show().viewIdShown);
    logic->cmbVideoID_Click(2);
    control.calls.clear();
    logic->imgPTZ_Click(8);
    // The view goes first as item 26. The handle is worked out from the counter, because the cases
    // above have used up an unrelated number of them.
    EXPECT_EQ(control.calls,
              (std::vector<std::string>{"26=2", "8=5", "9=0",
                                        "group " + std::to_string(control.nextHandle - 1) + " v12 g6"}));
}

TEST_F(PresetPageLogicTest, TheSpeedBarRoundsForVornAndTakesClicksByZone) {
    // The XML command carries a whole number, while the bar may stand between two.
    ZelmInfo& z = Recorder(0, "Zelm740", "V");
    const struct {
        const char* range;
        int speed;
    } rounding[] = {{"1,7", 4}, {"1,5", 2}, {"1,9", 4}};  // 3.5, 2.5, 4.5: halves to even
    for (const auto& r : rounding) {
        z.sCH_PTZ_Speed_Range[0] = r.range;
        Choose(0, 0);
        control.calls.clear();
        logic->imgPTZ_Click(8);
        EXPECT_EQ(control.calls, std::vector<std::string>{Xml(12289, 1, 0, r.speed, 0)}) << r.range;
    }

    z.sCH_PTZ_Speed_Range[0] = "";
    Choose(0, 0);
    // Each value has an equal share of the width. Of 100, 0 to 9 gives 1 and 95 gives 10; 42 falls
    // in the fifth share and gives 5. The refused click leaves the 5 in place.
    const struct {
        double x;
        double value;
    } clicks[] = {{0, 1}, {95, 10}, {42, 5}, {100, 5}};  // at the full width: 11, refused
    for (const auto& c : clicks) {
        logic->prgSpeed_MouseDown(c.x, 100);
        EXPECT_EQ(logic->Show().speedValue, c.value) << c.x;
    }
    // One line, from the refused click; the others and the ranges above log nothing.
    EXPECT_EQ(logs.size(), 1u);
}

TEST_F(PresetPageLogicTest, NothingIsSentWithoutACameraChosen) {
    Recorder(0, "Zelm740", "V");
    g_PTZMoveFlag[0] = -1;  // a stale mark stays
    // First round: neither recorder nor camera is chosen. In the second, a recorder is chosen but
    // no camera.
    logic->OpenPresetConfigViewFrame();
    logic->imgPTZ_Click(0);
    logic->ImgPTZ_MouseUp();
    logic->CmbZelmSel_fm4_Click(0);
    logic->imgPTZ_Click(0);
    logic->ImgPTZ_MouseUp();
    EXPECT_TRUE(control.calls.empty());
    // The release must not act on a mark when no camera is chosen, not even on the first one in
    // the list.
    EXPECT_EQ(g_PTZMoveFlag[0], -1);
}

// ---------------------------------------------------------------- the preset list, going to and storing

// What the recorder answers: the reachability check "OK", the rest from `xml`
// (by command id), group commands `group`.
struct Recorder8 {
    // A test enters only the commands it cares about; an id not entered is answered with plain
    // success.
    std::map<std::string, DeviceReply> xml;
    DeviceReply group{DeviceOutcome::Reply, {}, {}};
    DeviceReply operator()(const DeviceRequest& r) const {
        // The carrier is looked at first, so a test never has to script the reachability check.
        if (r.carrier == DeviceRequest::Carrier::Cgi) return Answer("OK");
        if (r.carrier == DeviceRequest::Carrier::Group) return group;
        // The quotes are part of the search text, so "4101" does not match inside a longer id.
        for (const auto& [id, reply] : xml)
            if (r.text.find("ID=\"" + id + "\"") != std::string::npos) return reply;
        return Answer("<RESPONSE TYPE=\"CMD\" RET=\"0\"/>");
    }
};

// A successful reply to the given command, with its elements as body.
std::string Ok(const std::string& id, const std::string& body = "") {
    return "<RESPONSE TYPE=\"CMD\" ID=\"" + id + "\" RET=\"0\">" + body + "</RESPONSE>";
}

class PresetStoreTest : public PresetPageLogicTest {
protected:
    // A camera chosen on a recorder of that type in slot 0, its list shown
    // from the working copy (a Vorn recorder's list read refused).
    ZelmInfo& Ready(const std::string& type) {
        // The recorder always lies in slot 0, so pictures are named with 0 for the recorder and 0
        // for the channel.
        ZelmInfo& z = Recorder(0, type, "R", 1);
        z.Preset[0].sPresetName[0] = "Gate";
        z.Preset[0].sPresetName[1] = "Yard";
        // Numbers run from 1 while the arrays are indexed from 0: slot 2 holds preset 3.
        for (int n = 0; n < 8; ++n) z.Preset[0].iPresetNo[std::size_t(n)] = int16_t(n + 1);
        Choose(0, 0, false);
        Recorder8 rec;  // a Vorn recorder reports the same two
        rec.xml["4101"] = Answer(Ok(
            "4101",
            R"(<PresetList><Preset ID="1"><Name>Gate</Name></Preset><Preset ID="2"><Name>Yard</Name></Preset></PresetList>)"));
        requests.AnswerAll(rec);
        // The requests and messages of the set-up are dropped, so a test sees only what it causes
        // itself.
        requests.Reset();
        informed.clear();
        return z;
    }
    // The texts of what was sent (XML commands, group sets as "g<group> v<id> item=value ...").
    std::vector<std::string> Sent() const {
        std::vector<std::string> out;
        for (const auto& s : requests.sent) {
            const DeviceRequest& r = s.request;
            if (r.carrier == DeviceRequest::Carrier::Cgi) {
                out.push_back(r.text);
            } else if (r.carrier == DeviceRequest::Carrier::Group) {
                std::string t = "g" + std::to_string(r.group) + " v" + std::to_string(r.videoId);
                // The items are appended in the order set, so a difference in order fails the
                // comparison as well.
                for (const auto& [item, value] : r.setItems) t += " " + std::to_string(item) + "=" + value;
                out.push_back(t);
            } else {
                out.push_back(r.text);
            }
        }
        return out;
    }
    // Preset item `item` chosen and `name` typed, Submit pressed, the recorder answering `rec`.
    void Store(int item, const std::string& name, const Recorder8& rec) {
        // Choosing a named preset also sends the camera there. Those requests are answered and
        // dropped before the name is typed, so Sent afterwards holds only the store.
        logic->lstPreset_ItemClick(item);
        requests.AnswerAll(rec);
        requests.Reset();
        logic->txtPresetName_Change(name);
        // Button 1 is Submit.
        logic->cmdPreset_Click(1);
        requests.AnswerAll(rec);
    }
};

TEST_F(PresetStoreTest, ChoosingAPresetFillsTheFieldsAndANamedOneIsGoneTo) {
    const std::string vornGoTo =
        R"(<CMD ID="12294" ><UserData>Caddow Feltmark</UserData><Param><CH>1</CH><Preset>1</Preset><Speed>5</Speed></Param></CMD>)";
    const struct {
        const char* type;
        int item;
        bool reachable;
        const char* number;
        const char* name;
        bool submit;
        // Plain recorders get one item holding number, speed and name, as in "2,5,Yard". The other
        // two types get the XML command.
        std::vector<std::string> sent;  // after the check
        std::vector<int32_t> informed;
    } cases[] = {
        {"Zelm740", 2, true, "3", "", false, {}, {}},  // unnamed: nothing sent at all
        {"Zelm740", 0, true, "1", "Gate", true, {vornGoTo}, {}},
        {"CaddowVorn", 0, true, "1", "Gate", true, {vornGoTo}, {}},
        {"Zelm", 1, true, "2", "Yard", true, {"g8 v11 3=2,5,Yard"}, {}},
        {"Zelm", 0, false, "1", "Gate", true, {}, {222}},
    };
    for (const auto& c : cases) {
        // Set up again for each case, so the choice and the messages of the last case have no
        // influence.
        Ready(c.type);
        logic->lstPreset_ItemClick(c.item);
        const auto& v = logic->Show();
        EXPECT_EQ(v.presetNo, c.number) << c.type << " " << c.item;
        EXPECT_EQ(v.presetName, c.name) << c.type << " " << c.item;
        EXPECT_EQ(v.presetButtonsEnabled, c.submit) << c.type << " " << c.item;
        if (std::string(c.name).empty()) {
            // Not even the check is sent for a preset without a name, as there is no position to
            // go to.
            EXPECT_TRUE(requests.sent.empty());
            continue;
        }
        requests.AnswerAll([&](const DeviceRequest& r) {
            return r.carrier == DeviceRequest::Carrier::Cgi ? Answer(c.reachable ? "OK" : "ERROR")
                                                            : Answer("");
        });
        std::vector<std::string> sent = Sent();
        ASSERT_FALSE(sent.empty());
        // The go-to follows the check, and if that fails only the check has been sent.
        EXPECT_EQ(sent.front(), "/getgid.cgi");
        sent.erase(sent.begin());
        EXPECT_EQ(sent, c.sent) << c.type << " " << c.item;
        EXPECT_EQ(informed, c.informed) << c.type;
        EXPECT_EQ(v.presetName, c.name) << "an unreachable recorder leaves the fields filled";
    }
    // The plain speed item is the bar's value as it stands.
    ZelmInfo& z = Ready("Zelm");
    // The range is changed after the camera was chosen, so the camera is chosen again to set the
    // bar to 3.5.
    z.sCH_PTZ_Speed_Range[0] = "1,7";
    logic->cmbCamSel_Click(0);
    requests.AnswerAll(Recorder8{});
    requests.Reset();
    logic->lstPreset_ItemClick(0);
    requests.AnswerAll(Recorder8{});
    // The half is kept here, whereas the XML command would carry 4.
    EXPECT_EQ(Sent().back(), "g8 v11 3=1,3.5,Gate");
}

TEST_F(PresetStoreTest, TheNameFieldTakesLettersAndDigitsUpToFifteen) {
    // The length is that of the text before the key: at 14 one more character fits, at 15 none
    // does. Key 8, backspace, must still pass at 15, or a full field could not be shortened.
    const struct {
        int32_t key;
        std::size_t length;
        bool passes;
    } cases[] = {
        {'a', 0, true},  {'Z', 3, true},  {'7', 14, true}, {'x', 15, false}, {8, 15, true},
        {' ', 0, false}, {'_', 0, false}, {'"', 0, false}, {0xE9, 0, false}, {'<', 2, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PresetPageLogic::txtPresetName_KeyPress(c.key, c.length), c.passes)
            << c.key << " " << c.length;

    // Typing enables Submit; emptying the field does not disable it.
    Ready("Zelm");
    // Preset 5 has no name, so choosing it leaves Submit switched off.
    logic->lstPreset_ItemClick(4);
    EXPECT_FALSE(logic->Show().presetButtonsEnabled);
    logic->txtPresetName_Change("P");
    EXPECT_TRUE(logic->Show().presetButtonsEnabled);
    logic->txtPresetName_Change("");
    EXPECT_TRUE(logic->Show().presetButtonsEnabled);
}

TEST_F(PresetStoreTest, ASubmitWithoutANumberOrWithAnotherPresetsNameIsRefused) {
    Ready("Zelm");
    logic->txtPresetName_Change("Hall");
    logic->cmdPreset_Click(1);
    EXPECT_EQ(informed, std::vector<int32_t>{499});
    // The typed text is thrown away, and the focus goes elsewhere than to the name field, since
    // the number is what is needed.
    EXPECT_EQ(logic->Show().presetName, "");
    EXPECT_EQ(focused, std::vector<bool>{false});
    EXPECT_TRUE(requests.sent.empty());

    const struct {
        int item;
        const char* name;
        bool refused;
    } cases[] = {
        {2, "Yard", true},   // preset 2's
        {0, "Gate", false},  // its own name again
        {2, "gate", false},  // letter case makes another name
        {0, "", true},       // an empty name: another preset is unnamed
    };
    for (const auto& c : cases) {
        // Messages, focus and requests are cleared, so each case is judged alone.
        informed.clear();
        focused.clear();
        requests.Reset();
        logic->lstPreset_ItemClick(c.item);
        // Preset 1 is named and so is gone to; that has to finish before the submit is looked at.
        requests.AnswerAll(Recorder8{});
        requests.Reset();
        logic->txtPresetName_Change(c.name);
        logic->cmdPreset_Click(1);
        // The comparison is exact and leaves out the preset itself, so "Gate" may be stored again
        // under number 1.
        EXPECT_EQ(informed, c.refused ? std::vector<int32_t>{500} : std::vector<int32_t>{}) << c.name;
        EXPECT_EQ(focused, c.refused ? std::vector<bool>{true} : std::vector<bool>{}) << c.name;
        EXPECT_EQ(requests.sent.empty(), c.refused) << c.name;
        // Lets an accepted store run to its end, so no open request spills into the next case.
        requests.AnswerAll(Recorder8{});
    }
    logic->cmdPreset_Click(0);  // the other button stores nothing
    EXPECT_EQ(requests.Open(), 0u);
}

TEST_F(PresetStoreTest, AVornStoreSendsThePositionAndTheChannelsKnownPresets) {
    // The store with an id and a name, for channels without absolute positions.
    const std::string set =
        R"(<CMD ID="12301" ><UserData>Caddow Feltmark</UserData><Param><CH>1</CH><ID>3</ID><Name>Hall</Name></Param></CMD>)";
    // For channels with absolute positions the current position is read instead, and then goes
    // into the list command.
    const std::string get =
        R"(<CMD ID="12297" ><UserData>Caddow Feltmark</UserData><Param><CH>1</CH></Param></CMD>)";
    const std::string reload = R"(<CMD ID="40963"><Param><Type>7</Type></Param></CMD>)";
    // The command that hands the channel's presets over. It is the step the working copy waits
    // for: a refusal here leaves the preset unchanged.
    const auto list = [](const std::string& presets) {
        return R"(<CMD ID="32814"><UserData>Caddow Feltmark</UserData><Param><CH>1</CH><PresetList>)" +
               presets + "</PresetList></Param></CMD>";
    };
    const struct {
        const char* what;
        bool absolute;
        // A slot goes into the list only if it was read in this run or is being stored now. This
        // keeps the page from overwriting presets it has not seen.
        bool readBefore;  // the channel's list read in this run
        std::string position;
        std::vector<std::string> sent;
    } cases[] = {
        {"no absolute positions, nothing read",
         false,
         false,
         "",
         {"/getgid.cgi", set,
          list(R"(<Preset Name="Hall" PTZABS="0" Pan="0" Tilt="0" Zoom="0" Focus="0">3</Preset>)"), reload}},
        {"absolute positions",
         true,
         false,
         "<Pan>10</Pan><Tilt>-5</Tilt><Zoom>2</Zoom><Focus>7</Focus>",
         {"/getgid.cgi", get,
          list(R"(<Preset Name="Hall" PTZABS="1" Pan="10" Tilt="-5" Zoom="2" Focus="7">3</Preset>)"),
          reload}},
        {"an empty position reply",
         true,
         false,
         "-",
         {"/getgid.cgi", get,
          list(R"(<Preset Name="Hall" PTZABS="1" Pan="" Tilt="" Zoom="" Focus="">3</Preset>)"), reload}},
        {"the list read before: every slot goes",
         false,
         true,
         "",
         {"/getgid.cgi", set,
          list(R"(<Preset Name="Gate" PTZABS="0" Pan="" Tilt="" Zoom="" Focus="">1</Preset>)"
               R"(<Preset Name="" PTZABS="0" Pan="0" Tilt="0" Zoom="0" Focus="0">2</Preset>)"
               R"(<Preset Name="Hall" PTZABS="0" Pan="0" Tilt="0" Zoom="0" Focus="0">3</Preset>)"
               R"(<Preset Name="" PTZABS="0" Pan="0" Tilt="0" Zoom="0" Focus="0">4</Preset>)"
               R"(<Preset Name="" PTZABS="0" Pan="0" Tilt="0" Zoom="0" Focus="0">5</Preset>)"
               R"(<Preset Name="" PTZABS="0" Pan="0" Tilt="0" Zoom="0" Focus="0">6</Preset>)"
               R"(<Preset Name="" PTZABS="0" Pan="0" Tilt="0" Zoom="0" Focus="0">7</Preset>)"
               R"(<Preset Name="" PTZABS="0" Pan="0" Tilt="0" Zoom="0" Focus="0">8</Preset>)"),
          reload}},
    };
    for (const auto& c : cases) {
        ZelmInfo& z = Recorder(0, "Zelm740", "V", 1);
        // The flag decides between the two ways to store: set, the position is read with 12297;
        // not set, 12301 is sent.
        g_VornInfoEdit[0].bCH_Vorn_ABS[0] = c.absolute ? -1 : 0;
        z.Preset[0] = {};
        z.bChanged = 0;
        Choose(0, 0, false);
        Recorder8 rec;
        rec.xml["4101"] = Answer(
            Ok("4101", c.readBefore ? R"(<PresetList><Preset ID="1"><Name>Gate</Name></Preset></PresetList>)"
                                    : "<PresetList></PresetList>"));
        // A dash stands for a reply without text. The store still goes through, with empty
        // position values.
        rec.xml["12297"] = Answer(c.position == "-" ? "" : Ok("12297", c.position));
        requests.AnswerAll(rec);
        // iPresetPos is 1 for a slot whose state is known from the recorder. The list read above
        // has set it, so it is taken back here to look like a channel never read.
        if (!c.readBefore) z.Preset[0].iPresetPos.fill(0);  // as when nothing was read in this run
        requests.Reset();
        snapshots.clear();
        Store(2, "Hall", rec);
        // The whole order counts: check, position, list, and last the reload, which would be of no
        // use before the list is accepted.
        EXPECT_EQ(Sent(), c.sent) << c.what;
        const ChannelPresetInfo& p = z.Preset[0];
        EXPECT_EQ(p.sPresetName[2], "Hall") << c.what;
        EXPECT_EQ(p.iPresetNo[2], 3);
        // The name is built from the recorder slot and channel, both from 0, and the preset number
        // from 1, followed by "_1" and the extension.
        EXPECT_EQ(p.sPresetPicture[2], "imgPreset_0_0_3_1.jpg");
        EXPECT_EQ(z.bChanged, -1) << c.what;
        // The picture is asked for without the "_1" ending; the finished file comes back with it.
        EXPECT_EQ(snapshots, std::vector<std::string>{"/presets/imgPreset_0_0_3"}) << c.what;
        EXPECT_EQ(logic->Show().presetItems[2], "3:Hall") << c.what;
        EXPECT_TRUE(informed.empty() && warned.empty()) << c.what;
    }
}

TEST_F(PresetStoreTest, PlainAndTwoLensStoresGoAsGroupItems) {
    const struct {
        const char* type;
        int16_t brand;
        int lens;
        // Item 0 holds number and name. Two-lens cameras add the lens and the middle of the tile,
        // here in items 7 to 9. "CaddowVorn" stores this way too, although it goes to a preset by
        // XML.
        std::string sent;
    } cases[] = {
        {"Zelm", 0, 0, "g8 v11 0=3,Hall"},
        {"CaddowVorn", 0, 0, "g8 v11 0=3,Hall"},
        {"Zelm300", 20, 1, "g8 v11 0=3,Hall 7=right 8=320.5 9=240"},  // the tile's 641 x 480 halved
        {"Zelm", 20, 0, "g8 v11 0=3,Hall 7=left 8=320.5 9=240"},
    };
    for (const auto& c : cases) {
        ZelmInfo& z = Ready(c.type);
        // Set after the camera was chosen: the store looks at the brand when it is made.
        z.iSub_CH_Brand[0] = c.brand;
        logic->Cmb_LensMode_Click(c.lens);
        snapshots.clear();
        Store(2, "Hall", Recorder8{});
        // There is one command after the check, with no list and no reload as in the XML way.
        EXPECT_EQ(Sent(), (std::vector<std::string>{"/getgid.cgi", c.sent})) << c.type;
        EXPECT_EQ(z.Preset[0].sPresetName[2], "Hall") << c.type;
        EXPECT_EQ(z.Preset[0].sPresetPicture[2], "imgPreset_0_0_3_1.jpg") << c.type;
        EXPECT_EQ(snapshots.size(), 1u) << c.type;
        EXPECT_EQ(z.bChanged, -1);
        // The working record lives on between the cases, so the mark has to be taken back by hand.
        z.bChanged = 0;
    }
}

TEST_F(PresetStoreTest, AStoreTheRecorderRefusesLeavesThePresetAsItWas) {
    // The failure of 12301 is raised as a warning, that of the other steps as plain information,
    // with the same text number. A timeout and an empty reply count as refusals as well.
    const struct {
        const char* what;
        const char* type;
        bool absolute;
        Recorder8 rec;
        std::vector<int32_t> warned, informed;
    } cases[] = {
        {"12301 refused",
         "Zelm740",
         false,
         {{{"12301", Answer("<RESPONSE TYPE=\"CMD\" ID=\"12301\" RET=\"1\"/>")}}},
         {722},
         {}},
        {"12301 no answer", "Zelm740", false, {{{"12301", {DeviceOutcome::TimedOut, {}}}}}, {722}, {}},
        {"12297 refused",
         "Zelm740",
         true,
         {{{"12297", Answer("<RESPONSE TYPE=\"CMD\" ID=\"12297\" RET=\"3\"/>")}}},
         {},
         {722}},
        {"32814 refused",
         "Zelm740",
         false,
         {{{"32814", Answer("<RESPONSE TYPE=\"CMD\" ID=\"32814\" RET=\"2\"/>")}}},
         {},
         {722}},
        {"32814 empty", "Zelm740", false, {{{"32814", Answer("")}}}, {}, {722}},
        {"group refused", "Zelm", false, {{}, {DeviceOutcome::Failed, {}, {}, -163}}, {}, {722}},
    };
    for (const auto& c : cases) {
        ZelmInfo& z = Ready(c.type);
        g_VornInfoEdit[0].bCH_Vorn_ABS[0] = c.absolute ? -1 : 0;
        // Gives preset 2 a picture, so the check below can tell a kept name from an empty one.
        z.Preset[0].sPresetPicture[1] = "old.jpg";
        z.bChanged = 0;
        // A copy, not a reference, since the store works on the same record.
        const ChannelPresetInfo before = z.Preset[0];
        warned.clear();
        snapshots.clear();
        // Tries to rename "Yard"; had any step written too early, the new name would remain.
        Store(1, "Hall", c.rec);
        EXPECT_EQ(warned, c.warned) << c.what;
        EXPECT_EQ(informed, c.informed) << c.what;
        EXPECT_EQ(z.Preset[0].sPresetName, before.sPresetName) << c.what;
        EXPECT_EQ(z.Preset[0].sPresetPicture, before.sPresetPicture) << c.what;
        EXPECT_EQ(z.Preset[0].iPresetPos, before.iPresetPos) << c.what;
        EXPECT_EQ(z.bChanged, 0) << c.what;
        // No picture is asked for, so the old one is not overwritten with a view of another
        // position.
        EXPECT_TRUE(snapshots.empty()) << c.what;
        // The reload must not follow a store that failed.
        EXPECT_EQ(Sent().back().find("40963"), std::string::npos) << c.what;
    }
}

TEST_F(PresetStoreTest, NamesGoIntoCommandsEscaped) {
    ZelmInfo& z = Recorder(0, "Zelm740", "V", 1);
    Choose(0, 0, false);
    Recorder8 rec;
    rec.xml["4101"] =
        Answer(Ok("4101", R"(<PresetList><Preset ID="1"><Name>A&quot;&lt;B</Name></Preset></PresetList>)"));
    requests.AnswerAll(rec);
    // The reply's entities are resolved on reading, so the working copy holds the plain
    // characters. Without this the name would be escaped twice on its way back.
    ASSERT_EQ(z.Preset[0].sPresetName[0], "A\"<B");
    requests.Reset();
    // Another preset is stored, but the list command carries the first one along, because its slot
    // was read.
    Store(1, "Hall", rec);
    const std::vector<std::string> sent = Sent();
    ASSERT_GE(sent.size(), 3u);
    // The third request is the list, after the check and the store by id and name.
    EXPECT_NE(sent[2].find(R"(<Preset Name="A&quot;&lt;B" PTZABS="0")"), std::string::npos) << sent[2];
    // A name put in by other means than typing reaches the recorder escaped too.
    requests.Reset();
    logic->lstPreset_ItemClick(2);
    // The key filter is not asked here, so the character gets into the name.
    logic->txtPresetName_Change("x<y");
    logic->cmdPreset_Click(1);
    requests.AnswerAll(rec);
    EXPECT_NE(Sent()[1].find("<Name>x&lt;y</Name>"), std::string::npos) << Sent()[1];
}

// ---------------------------------------------------------------- the recorder's list

TEST_F(PresetStoreTest, AVornListReadOverwritesTheSlotsAndMarksChangedNames) {
    ZelmInfo& z = Recorder(0, "Zelm740", "V", 1);
    ChannelPresetInfo& p = z.Preset[0];
    // Each slot stands for a case: 1 stays the same, 2 gets another name, 3, 4 and 7 are no longer
    // reported, and 5 is new.
    p.sPresetName = {"Gate", "Old", "x", "y", "", "", "z", ""};
    p.sPresetPicture[3] = "imgPreset_0_0_4_1.jpg";
    // The entries are out of order, so the slot must follow from the ID. ID 9 lies beyond the
    // eight slots, and the last name has 20 letters where 15 are kept.
    const std::string reply = Ok(
        "4101",
        R"(<PresetList><Preset ID="9"><Name>Nine</Name></Preset>)"
        R"(<Preset ID="1"><Name>Gate</Name><PTZABS>1</PTZABS><Pan>4</Pan><Tilt>5</Tilt><Zoom>6</Zoom><Focus>7</Focus></Preset>)"
        R"(<Preset ID="2"><Name>Yard</Name></Preset><Preset ID="5"><Name>ABCDEFGHIJKLMNOPQRST</Name></Preset></PresetList>)");
    Recorder8 rec;
    rec.xml["4101"] = Answer(reply);
    Choose(0, 0, false);
    requests.AnswerAll(rec);
    // The mark "(*)" is given to a reported name that differs from the one held. A preset no
    // longer reported loses its name and shows its bare number, without a mark.
    const std::vector<std::string> first{"1:Gate", "2:Yard(*)", "3", "4", "5:ABCDEFGHIJKLMNO(*)",
                                         "6",      "7",         "8"};
    EXPECT_EQ(logic->Show().presetItems, first);
    EXPECT_EQ(p.sPresetName,
              (std::array<std::string, 8>{"Gate", "Yard", "", "", "ABCDEFGHIJKLMNO", "", "", ""}));
    EXPECT_EQ(p.bPTZABS[0], -1);
    EXPECT_EQ(p.sPan[0], "4");
    // A preset not reported has its position set to "0" rather than left as it was.
    EXPECT_EQ(p.sPan[2], "0");
    // The slots not reported count as read too: the recorder is known to have nothing there.
    for (int n = 0; n < 8; ++n) EXPECT_EQ(p.iPresetPos[std::size_t(n)], 1) << n;
    EXPECT_EQ(p.sPresetPicture[3], "imgPreset_0_0_4_1.jpg") << "pictures stay";
    EXPECT_EQ(z.bChanged, 0) << "a read changes nothing to save";
    EXPECT_EQ(logs.size(), 1u) << "preset 9 ignored, one line";

    // The mark stays on the next read, until the preset is stored again.
    logic->cmdSyncZelm_Click();
    requests.AnswerAll(rec);
    EXPECT_EQ(logic->Show().presetItems, first);
    requests.Reset();
    // Storing preset 2 clears its mark only; the mark on preset 5 is still there after the next
    // read.
    Store(1, "Yard", rec);
    logic->cmdSyncZelm_Click();
    requests.AnswerAll(rec);
    EXPECT_EQ(logic->Show().presetItems[1], "2:Yard");
    EXPECT_EQ(logic->Show().presetItems[4], "5:ABCDEFGHIJKLMNO(*)");
    // The name cut for showing is what goes back.
    EXPECT_NE(Sent()[2].find(R"(Name="ABCDEFGHIJKLMNO" )"), std::string::npos) << Sent()[2];

    // A refused read leaves the list empty and the slots as they were.
    const auto names = p.sPresetName;
    rec.xml["4101"] = Answer("<RESPONSE TYPE=\"CMD\" ID=\"4101\" RET=\"1\"/>");
    // The list is emptied because it could not be confirmed, while the names stay for the next
    // store.
    logic->cmdSyncZelm_Click();
    requests.AnswerAll(rec);
    EXPECT_TRUE(logic->Show().presetItems.empty());
    EXPECT_EQ(p.sPresetName, names);
}

TEST_F(PresetStoreTest, APlainListReadTakesItsEntriesInOrder) {
    ZelmInfo& z = Ready("Zelm");
    ChannelPresetInfo& p = z.Preset[0];
    // Names in all eight slots make it visible which ones a read touches.
    p.sPresetName = {"Gate", "Yard", "Hall", "d", "e", "f", "g", "h"};
    const struct {
        const char* reply;
        std::vector<std::string> items;
        std::array<std::string, 8> names;
    } cases[] = {
        {"1:Gate,2:,3", {"1:Gate", "2(*)", "3(*)"}, {"Gate", "", "", "d", "e", "f", "g", "h"}},
        {"1:Gate,x:No,12:Far,2:Yard,",
         {"1:Gate", "2:Yard(*)"},
         {"Gate", "Yard", "", "d", "e", "f", "g", "h"}},
        {"ERROR", {}, {"Gate", "Yard", "", "d", "e", "f", "g", "h"}},
    };
    for (const auto& c : cases) {
        Recorder8 rec;
        // The list comes in the third item of the group reply.
        rec.group = {DeviceOutcome::Reply, {}, {"", "", c.reply}};
        requests.Reset();
        logic->cmdSyncZelm_Click();
        requests.AnswerAll(rec);
        // Only the entries reported are shown, in their order. Those with an unreadable number or
        // one above 8 are passed over.
        EXPECT_EQ(logic->Show().presetItems, c.items) << c.reply;
        // Slots not reported keep their names, unlike with the XML list. The cases build on each
        // other, so slot 3 is still empty in the second one.
        EXPECT_EQ(p.sPresetName, c.names) << c.reply;
        ASSERT_EQ(requests.sent.size(), 2u);
        EXPECT_EQ(requests.sent[1].request.group, 8);
        EXPECT_EQ(requests.sent[1].request.videoId, 11);
    }

    // No channel chosen: nothing happens, not even the list emptied.
    logic->OpenPresetConfigViewFrame();
    logic->CmbZelmSel_fm4_Click(0);
    requests.Reset();
    logic->cmdSyncZelm_Click();
    EXPECT_TRUE(requests.sent.empty());
}

// ---------------------------------------------------------------- pictures

TEST_F(PresetStoreTest, OnlyTheAskedPictureBecomesThePresetsThumbnail) {
    ZelmInfo& z = Ready("Zelm");
    // Ready sets up one camera. A second is added here, and the recorder is chosen again to bring
    // it into the channel list.
    z.sSub_CH_IP[1] = "192.168.1.11";
    z.bSub_CH_PTZ[1] = -1;
    logic->CmbZelmSel_fm4_Click(0);
    logic->cmbCamSel_Click(0);
    requests.AnswerAll(Recorder8{});
    snapshotKey = 0;
    Store(2, "Hall", Recorder8{});
    ASSERT_EQ(snapshots, std::vector<std::string>{"/presets/imgPreset_0_0_3"});

    // Another key, and another base name under the same key: not this page's.
    logic->Dravik_OnGetSnapshot(5, 1, "/presets/imgPreset_0_0_3_1.bmp");
    logic->Dravik_OnGetSnapshot(0, 1, "/presets/imgPreset_0_0_4_1.bmp");
    EXPECT_TRUE(thumbnails.empty());

    // Another camera chosen meanwhile: the picture still goes under the stored preset's name.
    logic->cmbCamSel_Click(1);
    requests.AnswerAll(Recorder8{});
    // The fake thumbnail writes nothing, so the picture is put on the fake disk by hand before the
    // page looks for it.
    files.insert("/presets/imgPreset_0_0_3_1.jpg");
    logic->Dravik_OnGetSnapshot(0, 1, "/presets/imgPreset_0_0_3_1.bmp");
    // The bitmap delivered, the temporary bitmap in the same folder, and the final picture, named
    // after the first with another extension.
    EXPECT_EQ(thumbnails, std::vector<std::string>{"/presets/imgPreset_0_0_3_1.bmp /presets/PresetTmpPic.bmp "
                                                   "/presets/imgPreset_0_0_3_1.jpg"});
    EXPECT_EQ(logic->Show().presetPictures[2], "/presets/NoImage.gif")
        << "the list shows the camera chosen now";
    logic->Dravik_OnGetSnapshot(0, 1, "/presets/imgPreset_0_0_3_1.bmp");
    // The request is used up by the first picture, so a repeated report does not make the
    // thumbnail again.
    EXPECT_EQ(thumbnails.size(), 1u) << "one picture per request";

    // Going back to the first camera looks the pictures up again and finds the new one.
    logic->cmbCamSel_Click(0);
    requests.AnswerAll(Recorder8{});
    EXPECT_EQ(logic->Show().presetPictures[2], "/presets/imgPreset_0_0_3_1.jpg");
}

// The picture made of the streaming control's stub bitmap, in a folder
// whose name holds "bmp".
TEST_F(PresetStoreTest, TheSnapshotBecomesA135By97JpegAndItsBitmapsGo) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // With "bmp" in a folder name, replacing every "bmp" in the path would lead to a folder that
    // does not exist; only the file's extension may change.
    const std::string folder = dir.filePath("shots.bmp/PresetImage").toStdString();
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
    dravik::FakeDravik fake;
    fake.SetPictureSize({320, 240});
    // The recording fakes are replaced by real files: folder, lookup, snapshot and thumbnail.
    PresetPageLogic::Seams s = Seams();
    s.presetFolder = folder;
    s.fileExists = [](const std::string& path) { return QFileInfo::exists(QString::fromStdString(path)); };
    s.takeSnapshot = [&fake](const std::string& where, const std::string& base) {
        // The request is made under 64, the same number that is returned as the key, so the
        // picture reported is recognised as the page's own.
        fake.RequestEventPicture(64, 0, QString::fromStdString(where), QString::fromStdString(base), 1, 1, 1);
        return 64;
    };
    s.thumbnail = [](const std::string& bitmap, const std::string& temporary, const std::string& jpeg) {
        return PresetPicture::MakeThumbnail(bitmap, temporary, jpeg);
    };
    // The page logic is built anew, since the callbacks are handed over when it is made. The
    // connection below uses the member, so it reaches this new object.
    logic = std::make_unique<PresetPageLogic>(std::move(s));
    QObject::connect(&fake, &dravik::DravikControl::OnGetSnapshot,
                     [this](int id, int index, const QString& path) {
                         logic->Dravik_OnGetSnapshot(id, index, path.toStdString());
                     });
    Recorder(1, "Zelm", "P", 1);
    Choose(0, 0);
    Store(1, "Hall", Recorder8{});
    const QString jpeg = QString::fromStdString(folder + "/imgPreset_1_0_2_1.jpg");
    // The picture may come through the event loop, so events are processed in up to 100 rounds. If
    // it never comes, the check below fails and the test does not hang.
    for (int i = 0; i < 100 && !QFileInfo::exists(jpeg); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(QFileInfo::exists(jpeg));
    // The 320 x 240 source ends up at exactly 135 x 97, although that is not its shape.
    EXPECT_EQ(QImage(jpeg).size(), QSize(135, 97));
    EXPECT_EQ(QDir(QString::fromStdString(folder)).entryList(QDir::Files),
              QStringList{"imgPreset_1_0_2_1.jpg"})
        << "the reported and the temporary bitmap are gone";
    // The camera is still the chosen one, so the page shows the new picture without another
    // choice.
    EXPECT_EQ(logic->Show().presetPictures[1], jpeg.toStdString());
}

}  // namespace
