// The preset page's choice, live view and pad on fakes: the device requests
// answered by the test, a call-logging device command control under the
// one PTZ command path, and the working recorder table.
#include "setup/ptz/PresetPageLogic.h"

#include <gtest/gtest.h>

#include <clocale>
#include <locale>
#include <set>

#include "common/command/PendingCommands.h"
#include "common/command/PtzStop.h"
#include "common/command/RunnerPtzRequests.h"
#include "tests/setup/recorders/ScriptedRequests.h"

namespace {

using recorderstest::ScriptedRequests;

// Every call kept as text; group handles count up from 40.
struct FakeControl final : PtzCommandControl {
    std::vector<std::string> calls;
    int32_t nextHandle = 40;
    int32_t CGITimeout() const { return 30; }

    int32_t GetCGITransmitCommand(const std::string&, int32_t, const std::string&, const std::string&,
                                  int32_t, const std::string& body, int32_t, int32_t) override {
        const std::string mark = "xml=";
        calls.push_back("xml " + body.substr(body.find(mark) + mark.size()));
        return 7;
    }
    std::string GetTransmitItemValue(int32_t) override { return {}; }
    int32_t GetNewHandleID(int32_t) override { return nextHandle++; }
    int32_t SetCgiItemValue(int32_t, int32_t item, const std::string& value) override {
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

std::string Xml(int id, int ch, int direction, int speed, int cont, const std::string& target = "") {
    return "xml <CMD ID=\"" + std::to_string(id) + "\"><Param><CH>" + std::to_string(ch) + "</CH>" +
           (target.empty() ? "" : "<Target>" + target + "</Target>") + "<Direction>" +
           std::to_string(direction) + "</Direction><Speed>" + std::to_string(speed) + "</Speed><Cont>" +
           std::to_string(cont) + "</Cont></Param></CMD>";
}

DeviceReply Answer(const std::string& text) {
    return {DeviceOutcome::Reply, text};
}

class PresetPageLogicTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_ZelmInfoEdit = {};
        g_VornInfoEdit = {};
        g_PTZMoveFlag.fill(0);
        g_ZelmRecSyncArray.clear();
        PtzCommands::Seams p;
        p.control = &control;
        p.requests = &lensReads;
        p.reachable = [](int16_t) { return true; };
        p.recorders = &g_ZelmInfoEdit;
        p.log = [this](const std::string&, const std::string&, const std::string& d) { logs.push_back(d); };
        ptz = std::make_unique<PtzCommands>(std::move(p));

        PresetPageLogic::Seams s;
        s.requests = &requests;
        s.ptz = ptz.get();
        s.detachVideo = [this] { tile.push_back("detach"); };
        s.connectVideo = [this](int32_t g, const ZelmInfo& z, int c) {
            tile.push_back("connect " + std::to_string(g) + " " + z.sZelm_IP + " id" +
                           std::to_string(z.iSub_ChannelID[std::size_t(c)]));
        };
        s.pictureSize = [] { return std::pair<int, int>{641, 480}; };
        s.inform = [this](int32_t text) { informed.push_back(text); };
        s.syncPresets = [this](int16_t r, int16_t c) { syncs.push_back(r * 64 + c); };
        s.presetFolder = "/presets";
        s.fileExists = [this](const std::string& path) { return files.count(path) > 0; };
        s.log = [this](const std::string& procedure, const std::string& d) {
            logs.push_back(procedure + ": " + d);
        };
        logic = std::make_unique<PresetPageLogic>(std::move(s));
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
        z.iZelm_Maxchannel = int16_t(n + 1);
        for (int c = 0; c < n; ++c) {
            const auto ch = std::size_t(c);
            z.sSub_CH_IP[ch] = "192.168.1." + std::to_string(c + 10);
            z.sSub_CH_Name[ch] = "cam" + std::to_string(c + 1);
            z.bSub_CH_PTZ[ch] = -1;
            z.iSub_ChannelID[ch] = int16_t(11 + c);
            g_VornInfoEdit[std::size_t(r)].bCH_Vorn_SetPreset[ch] = -1;
        }
        return z;
    }
    // Recorder item `rec` and channel item `ch` chosen, the check answered "OK".
    void Choose(int rec, int ch, bool answer = true) {
        logic->OpenPresetConfigViewFrame();
        logic->CmbZelmSel_fm4_Click(rec);
        logic->cmbCamSel_Click(ch);
        if (answer) requests.AnswerAll([](const DeviceRequest&) { return Answer("OK"); });
    }
    std::vector<std::string> Channels() const {
        std::vector<std::string> out;
        for (const auto& item : logic->Show().channels) out.push_back(item.text);
        return out;
    }

    FakeControl control;
    ScriptedRequests requests;
    RunnerPtzRequests lensReads{requests, &g_ZelmInfoEdit};
    std::unique_ptr<PtzCommands> ptz;
    std::unique_ptr<PresetPageLogic> logic;
    std::vector<std::string> tile, logs;
    std::vector<int32_t> informed, syncs;
    std::set<std::string> files;
};

TEST_F(PresetPageLogicTest, RecordersAndTheirPtzChannelsAreListedByTypeAndFlags) {
    logic->OpenPresetConfigViewFrame();
    EXPECT_TRUE(logic->Show().recorders.empty());
    EXPECT_FALSE(logic->Show().channelsEnabled);
    EXPECT_EQ(tile, std::vector<std::string>{"detach"});

    ZelmInfo& zelm = Recorder(0, "Zelm", "Front");
    zelm.bSub_CH_PTZ[1] = 0;                       // no PTZ
    zelm.sSub_CH_IP[2].clear();                    // no camera
    g_VornInfoEdit[0].bCH_Vorn_SetPreset.fill(0);  // the flags count for other types only
    Recorder(2, "Zelm300", "Back");
    g_VornInfoEdit[2].bCH_Vorn_SetPreset.fill(0);
    Recorder(5, "Zelm740", "A:B");
    g_VornInfoEdit[5].bCH_Vorn_SetPreset[1] = 0;
    g_VornInfoEdit[5].bCH_Vorn_ABS[1] = -1;
    g_VornInfoEdit[5].bCH_Vorn_SetPreset[2] = 0;

    logic->OpenPresetConfigViewFrame();
    const std::vector<PresetPageLogic::Item> recorders{{0, "1:Front"}, {2, "3:Back"}, {5, "6:A:B"}};
    EXPECT_EQ(logic->Show().recorders, recorders);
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
        EXPECT_EQ(logic->iSelZelm(), c.slot) << c.item;
        EXPECT_EQ(Channels(), c.channels) << c.item;
        EXPECT_TRUE(logic->Show().channelsEnabled);
    }
}

TEST_F(PresetPageLogicTest, TheTourTabRefillsItsDwellChoicesEachTime) {
    logic->OpenPresetConfigViewFrame();
    for (int visit = 0; visit < 2; ++visit) {
        logic->Tab_PTZ_Click(1);
        EXPECT_EQ(logic->Show().dwell, (std::vector<int>{1, 2, 3, 5, 10, 20, 30, 45, 60}));
        EXPECT_EQ(logic->Show().dwell[std::size_t(logic->Show().dwellItem)], 5);
        logic->Tab_PTZ_Click(0);
    }
}

TEST_F(PresetPageLogicTest, ChoosingACameraChecksTheRecorderThenConnectsTheTile) {
    ZelmInfo& z = Recorder(1, "Zelm", "Yard");
    z.Preset[0].sPresetName[0] = "Gate";
    z.Preset[0].sPresetPicture[0] = "imgPreset_1_0_1_1.jpg";
    z.Preset[0].sPresetPicture[1] = "imgPreset_1_0_2_1.jpg";  // missing
    files.insert("/presets/imgPreset_1_0_1_1.jpg");
    logic->OpenPresetConfigViewFrame();
    logic->CmbZelmSel_fm4_Click(0);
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
    EXPECT_EQ(tile, std::vector<std::string>{"detach"});

    requests.AnswerAll([](const DeviceRequest&) { return Answer("OK"); });
    EXPECT_FALSE(logic->Waiting());
    EXPECT_EQ(tile, (std::vector<std::string>{"detach", "connect 64 10.0.0.2 id11"}));
    ASSERT_EQ(v.presetItems.size(), 8u);
    EXPECT_EQ(v.presetItems[0], "1:Gate");
    EXPECT_EQ(v.presetItems[7], "8:");
    EXPECT_TRUE(syncs.empty()) << "a plain recorder has nothing to synchronise";
    EXPECT_TRUE(informed.empty());
}

TEST_F(PresetPageLogicTest, AnUnreachableRecorderIsReportedAndNothingConnects) {
    Recorder(0, "Zelm", "Yard");
    for (const DeviceReply reply : {DeviceReply{DeviceOutcome::TimedOut, {}}, Answer("ERROR")}) {
        tile.clear();
        informed.clear();
        Choose(0, 0, false);
        requests.AnswerAll([&](const DeviceRequest&) { return reply; });
        EXPECT_EQ(informed, std::vector<int32_t>{222});
        EXPECT_EQ(tile, (std::vector<std::string>{"detach", "detach"}));
        EXPECT_TRUE(logic->Show().presetItems.empty());
        EXPECT_EQ(logic->Show().presetPictures.size(), 8u);
    }
}

TEST_F(PresetPageLogicTest, ANewerChoiceOutrunsTheAnswerOfAnOlderOne) {
    Recorder(0, "Zelm", "Yard");
    logic->OpenPresetConfigViewFrame();
    logic->CmbZelmSel_fm4_Click(0);
    logic->cmbCamSel_Click(0);
    logic->cmbCamSel_Click(1);
    tile.clear();
    requests.AnswerAll([](const DeviceRequest&) { return Answer("OK"); });
    EXPECT_EQ(tile, std::vector<std::string>{"connect 1 10.0.0.1 id12"});
}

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
    const struct {
        const char* type;
        bool synced;
        bool editable;
    } cases[] = {{"CaddowVorn", true, false}, {"Zelm740", true, true}, {"Zelm", false, true}};
    for (const auto& c : cases) {
        Recorder(3, c.type, "R");
        syncs.clear();
        Choose(0, 1);
        EXPECT_EQ(syncs, c.synced ? std::vector<int32_t>{3 * 64 + 1} : std::vector<int32_t>{}) << c.type;
        EXPECT_EQ(logic->Show().presetEditEnabled, c.editable) << c.type;
    }
}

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
        z.FishEyeModeList[0] = {FishEyeModeItem{"original"}, FishEyeModeItem{"quad"}};
        Choose(0, 0, false);
        requests.End(requests.sent[0], Answer("OK"));
        ASSERT_EQ(requests.sent.size(), 2u);
        const DeviceRequest& read = requests.sent[1].request;
        EXPECT_EQ(read.timeoutSec, 3);
        if (std::string(c.type) == "Zelm") {
            EXPECT_EQ(read.group, 6);
            EXPECT_EQ(read.videoId, 11);
        } else {
            EXPECT_NE(read.text.find("12302"), std::string::npos) << read.text;
        }
        requests.AnswerAll([&](const DeviceRequest&) { return c.reply; });
        EXPECT_EQ(logic->Show().viewIdShown, c.shown) << c.type << " " << c.mode;
        EXPECT_EQ(logic->Show().viewIdItem, 0);
        EXPECT_EQ(g_ZelmInfoEdit[0].sFishEyeMode[0], c.mode);
        requests.Reset();
    }
}

// ---------------------------------------------------------------- the pad

TEST_F(PresetPageLogicTest, VornPadButtonsSendTheirXmlAndTheReleaseStopsAMarkedMove) {
    ZelmInfo& z = Recorder(0, "Zelm740", "V");
    z.iCH_PTZ_MoveContCap[0] = 1;
    z.iCH_PTZ_ZoomContCap[0] = 0;
    Choose(0, 0);

    const struct {
        int16_t button;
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
    logic->imgPTZ_Click(0);
    logic->imgPTZ_Click(9);
    control.calls.clear();
    logic->ImgPTZ_MouseUp();
    EXPECT_EQ(control.calls, (std::vector<std::string>{Xml(12289, 1, 1, 1, 2), Xml(12290, 1, 1, 1, 2)}));
}

TEST_F(PresetPageLogicTest, LensAndFisheyeViewsTargetTheVornCommand) {
    ZelmInfo& z = Recorder(0, "Zelm740", "V", 2);
    z.iSub_CH_Brand[0] = 20;
    z.iCH_PTZ_MoveContCap[0] = 1;
    z.sSub_CH_MD_FishEyeModeList[1] = "quad";
    z.FishEyeModeList[1] = {FishEyeModeItem{"quad"}};
    Choose(0, 0);
    EXPECT_TRUE(logic->Show().lensShown);
    EXPECT_EQ(logic->Show().lensItem, 0);
    control.calls.clear();
    logic->imgPTZ_Click(0);
    logic->Cmb_LensMode_Click(1);
    logic->imgPTZ_Click(0);
    logic->ImgPTZ_MouseUp();
    EXPECT_EQ(control.calls,
              (std::vector<std::string>{Xml(12289, 1, 3, 5, 0, "left"), Xml(12289, 1, 3, 5, 0, "right")}));

    logic->cmbCamSel_Click(1);
    requests.AnswerAll([](const DeviceRequest& r) {
        return Answer(r.text == "/getgid.cgi" ? "OK"
                                              : "<RESPONSE><Mode4FishEye>quad</Mode4FishEye></RESPONSE>");
    });
    EXPECT_FALSE(logic->Show().lensShown);
    ASSERT_TRUE(logic->Show().viewIdShown);
    logic->cmbVideoID_Click(2);
    control.calls.clear();
    logic->imgPTZ_Click(2);
    EXPECT_EQ(control.calls, std::vector<std::string>{Xml(12289, 2, 1, 5, 0, "2")});
}

TEST_F(PresetPageLogicTest, PlainPadItemsGoInOrderAndTheStopFollowsTheMovesCompletion) {
    ZelmInfo& z = Recorder(0, "Zelm", "P");
    z.iCH_PTZ_ZoomContCap[0] = 1;
    z.sCH_PTZ_Speed_Range[0] = "1,7";  // the bar starts at 3.5
    Choose(0, 0);
    // The plain speed item is written in the C form whatever the locale.
    const std::locale before = std::locale::global(std::locale::classic());
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE"}) {
        try {
            std::locale::global(std::locale(name));
            std::setlocale(LC_NUMERIC, name);
            break;
        } catch (const std::runtime_error&) {
        }
    }
    control.calls.clear();
    logic->imgPTZ_Click(9);
    std::locale::global(before);
    std::setlocale(LC_NUMERIC, "C");
    EXPECT_EQ(control.calls, (std::vector<std::string>{"28=1", "8=3.5", "10=0", "group 40 v11 g6"}));

    control.calls.clear();
    logic->ImgPTZ_MouseUp();
    ptz->Tick();
    EXPECT_TRUE(control.calls.empty()) << "the stop waits for the zoom's completion";
    ControlZelm::CGIGroupResponse(40, 6, 0);
    ControlZelm::GetZelmGroupReturn(control, {});
    ptz->Tick();
    EXPECT_EQ(control.calls, (std::vector<std::string>{"28=0", "group 41 v11 g6"}));

    // Home on a plain camera: a single step, nothing to stop.
    control.calls.clear();
    logic->imgPTZ_Click(8);
    EXPECT_EQ(control.calls, (std::vector<std::string>{"8=3.5", "9=0", "group 42 v11 g6"}));
}

TEST_F(PresetPageLogicTest, PlainTwoLensAndFisheyeCamerasGetTheirLensItems) {
    ZelmInfo& z = Recorder(0, "Zelm", "P", 2);
    z.iSub_CH_Brand[0] = 20;
    z.sSub_CH_MD_FishEyeModeList[1] = "quad";
    z.FishEyeModeList[1] = {FishEyeModeItem{"quad"}};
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
        requests.Reset();
        control.calls.clear();
        logic->imgPTZ_Click(0);
        // The lens mode is read first, without waiting, on the camera's id.
        ASSERT_EQ(requests.sent.size(), 1u) << c.lensMode;
        EXPECT_EQ(requests.sent[0].request.group, 10);
        EXPECT_EQ(requests.sent[0].request.videoId, 11);
        EXPECT_TRUE(control.calls.empty());
        logic->imgPTZ_Click(1);  // ignored while the read runs
        requests.AnswerAll([&](const DeviceRequest&) {
            return DeviceReply{DeviceOutcome::Reply, {}, {"", c.lensMode}};
        });
        std::vector<std::string> items(control.calls.begin(), control.calls.end() - 1);
        EXPECT_EQ(items, c.items) << c.lensMode << " " << c.lens;
        requests.Reset();
    }

    // A fisheye camera steers the view chosen.
    logic->cmbCamSel_Click(1);
    requests.AnswerAll([](const DeviceRequest& r) {
        if (r.carrier == DeviceRequest::Carrier::Cgi) return Answer("OK");
        std::vector<std::string> items(26);
        items[25] = "quad";
        return DeviceReply{DeviceOutcome::Reply, {}, items};
    });
    ASSERT_TRUE(logic->Show().viewIdShown);
    logic->cmbVideoID_Click(2);
    control.calls.clear();
    logic->imgPTZ_Click(8);
    EXPECT_EQ(control.calls,
              (std::vector<std::string>{"26=2", "8=5", "9=0",
                                        "group " + std::to_string(control.nextHandle - 1) + " v12 g6"}));
}

TEST_F(PresetPageLogicTest, TheSpeedBarRoundsForVornAndTakesClicksByZone) {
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
    const struct {
        double x;
        double value;
    } clicks[] = {{0, 1}, {95, 10}, {42, 5}, {100, 5}};  // at the full width: 11, refused
    for (const auto& c : clicks) {
        logic->prgSpeed_MouseDown(c.x, 100);
        EXPECT_EQ(logic->Show().speedValue, c.value) << c.x;
    }
    EXPECT_EQ(logs.size(), 1u);
}

TEST_F(PresetPageLogicTest, NothingIsSentWithoutACameraChosen) {
    Recorder(0, "Zelm740", "V");
    g_PTZMoveFlag[0] = -1;  // a stale mark stays
    logic->OpenPresetConfigViewFrame();
    logic->imgPTZ_Click(0);
    logic->ImgPTZ_MouseUp();
    logic->CmbZelmSel_fm4_Click(0);
    logic->imgPTZ_Click(0);
    logic->ImgPTZ_MouseUp();
    EXPECT_TRUE(control.calls.empty());
    EXPECT_EQ(g_PTZMoveFlag[0], -1);
}

}  // namespace
