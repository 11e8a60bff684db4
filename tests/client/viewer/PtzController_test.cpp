// The steering of the PTZ channel on a fake device command control and the
// call-logging streaming control: every pad button's command for both
// families, the marks and their stop, lens and fisheye targets, the speed
// bar, the mouse and the wheel on the tiles, and the joystick hand-over.
#include "client/viewer/PtzController.h"

#include "client/viewer/PtzPanel.h"
#include "common/command/PendingCommands.h"
#include "common/command/PtzStop.h"
#include "common/command/SessionTable.h"
#include "common/config/Module_DB_Access_Users.h"
#include "common/config/Module_DB_Access_Vorn.h"
#include "platform/rt/Clock.h"
#include "tests/client/grid/PtzFakes.h"
#include "tests/client/grid/TilesFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <map>

namespace {

using namespace mainviewer;
using gridtest::Gc;

// Every call kept as text; handles count up from 40, or `nextHandle` < 0.
// XML commands are refused unless `nextTransmit` >= 0: then each runs on a
// handle counted up from it until Finish(handle).
struct FakeControl final : PtzCommandControl {
    std::vector<std::string> calls;
    int32_t nextHandle = 40;
    int32_t nextTransmit = -1;
    std::map<int32_t, int32_t> running;        // transmit handle → its state
    int32_t CGITimeout() const { return 30; }  // for the group table's step

    int32_t GetCGITransmitCommand(const std::string& ip, int32_t port, const std::string&, const std::string&,
                                  int32_t brand, const std::string& body, int32_t blocking,
                                  int32_t handleReturn) override {
        calls.push_back("transmit " + ip + ":" + std::to_string(port) + " b" + std::to_string(brand) + " " +
                        std::to_string(blocking) + std::to_string(handleReturn) + " " + body);
        if (nextTransmit < 0) return -1;
        running[nextTransmit] = kHandleInProgress;
        return nextTransmit++;
    }
    int32_t HandleStateOf(int32_t mode, int32_t h) override {
        const auto it = running.find(h);
        return mode == kTransmitPool && it != running.end() ? it->second : 0;
    }
    // The control ends a command sent without waiting (answered or failed
    // alike): its handle is free again.
    void Finish(int32_t h) { running[h] = 0; }
    std::string GetTransmitItemValue(int32_t) override { return {}; }
    int32_t GetNewHandleID(int32_t mode) override {
        calls.push_back("new " + std::to_string(mode));
        return nextHandle < 0 ? nextHandle : nextHandle++;
    }
    int32_t SetCgiItemValue(int32_t, int32_t item, const std::string& value) override {
        calls.push_back(std::to_string(item) + "=" + value);
        return 1;
    }
    int32_t SetGroupCgi(int32_t h, const std::string&, int32_t, const std::string&, const std::string&,
                        int32_t brand, int32_t videoId, int32_t group, int32_t mode) override {
        calls.push_back("group " + std::to_string(h) + " b" + std::to_string(brand) + " v" +
                        std::to_string(videoId) + " g" + std::to_string(group) + " m" + std::to_string(mode));
        return 1;
    }
    int32_t ReleaseHandleID(int32_t mode, int32_t h) override {
        calls.push_back("release " + std::to_string(mode) + " " + std::to_string(h));
        return 1;
    }
    // The XML commands sent, without their transport.
    std::vector<std::string> Xml() const {
        std::vector<std::string> out;
        const std::string mark = "type=action&xml=";
        for (const std::string& c : calls)
            if (c.rfind("transmit", 0) == 0) out.push_back(c.substr(c.find(mark) + mark.size()));
        return out;
    }
};

using FakeLensReads = ptztest::WaitingLensReads;

std::string Xml(int id, int ch, int direction, int speed, int cont, const std::string& target = "") {
    return "<CMD ID=\"" + std::to_string(id) + "\"><Param><CH>" + std::to_string(ch) + "</CH>" +
           (target.empty() ? "" : "<Target>" + target + "</Target>") + "<Direction>" +
           std::to_string(direction) + "</Direction><Speed>" + std::to_string(speed) + "</Speed><Cont>" +
           std::to_string(cont) + "</Cont></Param></CMD>";
}

// Recorder 0 is a plain one, recorder 1 a Vorn-family one (reachable); both
// have PTZ cameras on channels 1 to 3 (ids 11 to 13).
class PtzControllerTest : public gridtest::TilesTest {
protected:
    static constexpr int32_t kPlain = 2;      // recorder 1 channel 3
    static constexpr int32_t kVorn = 64 + 2;  // recorder 2 channel 3

    void SetUp() override {
        TilesTest::SetUp();
        g_UserGroup[0].bPTZEn = -1;
        grid.SetLoginGroupIndex(0);
        g_ZelmAlive.fill(0);
        g_ZelmAlive[1] = -1;
        g_PTZMoveFlag.fill(0);
        g_ZelmRecSyncArray.clear();
        g_VornInfo = {};
        for (int r = 0; r < 2; ++r) {
            gridtest::AddRecorder(r, 4, gridtest::Slots(r, 0, 4));
            ZelmInfo& z = g_ZelmInfo[size_t(r)];
            z.sZelm_DeviceType = r == 0 ? "Zelm" : "CaddowVorn";
            z.iZelm_HttpPort = 8080;
            for (int c = 0; c < 3; ++c) {
                z.bSub_CH_PTZ[size_t(c)] = -1;
                z.iSub_ChannelID[size_t(c)] = int16_t(11 + c);
            }
        }
        Show(4, "0,2,66,65");
        PtzController::Seams s;
        s.control = &control;
        s.requests = &reads;
        s.dravik = &dravik;
        s.tileControl = [this](int tile) { return tile >= 0 ? Tile(tile) : nullptr; };
        s.tileSize = [this](int) { return size; };
        s.message = [this](int32_t text) { messages.push_back(text); };
        s.showPtzPage = [this] { ++ptzPages; };
        s.closePtz = [this] { events.push_back("close"); };
        s.startDrag = [this](int tile) { events.push_back("drag " + std::to_string(tile)); };
        s.comboTexts = [this] { return combo; };
        s.log = [this](const std::string& title, const std::string& source, const std::string& d) {
            logs.push_back(title + "|" + source + "|" + d);
        };
        s.clock = &clock;
        ptz = std::make_unique<PtzController>(grid, std::move(s));
        ptz->InitSpeedBar(5);
        dravik.ClearCalls();
    }
    void TearDown() override {
        g_ZelmRecSyncArray.clear();
        g_PTZMoveFlag.fill(0);
        TilesTest::TearDown();
    }
    ZelmInfo& Z(int32_t g) { return g_ZelmInfo[size_t(g / 64)]; }
    void Caps(int32_t g, int16_t move, int16_t zoom = 0, int16_t focus = 0, int16_t iris = 0) {
        const size_t c = size_t(g % 64);
        Z(g).iCH_PTZ_MoveContCap[c] = move;
        Z(g).iCH_PTZ_ZoomContCap[c] = zoom;
        Z(g).iCH_PTZ_FocusContCap[c] = focus;
        Z(g).iCH_PTZ_IrisContCap[c] = iris;
    }
    // The plain group command's items (between "new" and "group").
    std::vector<std::string> Items() const {
        std::vector<std::string> out;
        for (const std::string& c : control.calls)
            if (c.find('=') != std::string::npos && c.rfind("transmit", 0) != 0) out.push_back(c);
        return out;
    }
    std::vector<int> DravikIds() const {
        std::vector<int> out;
        for (const auto& call : dravik.Calls()) out.push_back(call.id);
        return out;
    }
    void Press(int16_t tile, float x, float y, int16_t button = 1) {
        ptz->Video_MouseDown(tile, button, 0, x, y);
    }

    FakeControl control;
    FakeLensReads reads;
    rt::ManualClock clock;
    std::pair<double, double> size{320, 240};
    std::pair<std::string, std::string> combo;
    std::vector<int32_t> messages;
    std::vector<std::string> events;
    std::vector<std::string> logs;
    std::unique_ptr<PtzController> ptz;
};

// Every button: the Vorn command (id, Direction; auto pan at the speed) and
// the plain items after the speed. 17 and 18 never reach the command.
TEST_F(PtzControllerTest, EveryButtonGivesItsCommandInBothFamilies) {
    struct Row {
        int16_t button;
        int id;
        int direction;
        std::string plain;  // "" for none
    };
    const Row table[] = {
        {0, 12289, 3, "9=3"},   {1, 12289, 4, "9=4"},    {2, 12289, 1, "9=1"},   {3, 12289, 2, "9=2"},
        {4, 12289, 5, "9=5"},   {5, 12289, 6, "9=6"},    {6, 12289, 7, "9=7"},   {7, 12289, 8, "9=8"},
        {8, 12289, 0, "9=0"},   {9, 12290, 0, "10=0"},   {10, 12290, 1, "10=1"}, {11, 12291, 2, "7=1"},
        {12, 12291, 1, "11=1"}, {13, 12291, 0, "11=0"},  {14, 12292, 2, "14=1"}, {15, 12292, 1, "12=1"},
        {16, 12292, 0, "12=0"}, {17, 0, 0, ""},          {18, 0, 0, ""},         {19, 12293, 0, "16=7"},
        {20, 12293, 1, "17=7"}, {21, 12293, 2, "18=OK"},
    };
    for (const Row& row : table) {
        control.calls.clear();
        control.nextHandle = 40;
        ptz->GetPTZ_Act(row.button, kVorn, 7);
        ptz->GetPTZ_Act(row.button, kPlain, 7);
        if (row.plain.empty()) {
            EXPECT_TRUE(control.calls.empty()) << row.button;
            continue;
        }
        EXPECT_EQ(control.Xml(), std::vector<std::string>{Xml(row.id, 3, row.direction, 7, 0)}) << row.button;
        EXPECT_EQ(Items(), (std::vector<std::string>{"8=7", row.plain})) << row.button;
        EXPECT_EQ(control.calls.back(), "group 40 b1 v13 g6 m0") << row.button;
        g_ZelmRecSyncArray.clear();
    }
    EXPECT_EQ(g_PTZMoveFlag, (std::array<int16_t, 4>{}));
    // The Vorn command goes without waiting, byte-exact, to the recorder's HTTP port.
    control.calls.clear();
    ptz->GetPTZ_Act(0, kVorn, 5);
    EXPECT_EQ(control.calls, std::vector<std::string>{
                                 "transmit 127.0.0.3:8080 b1 00 type=action&xml=<CMD ID=\"12289\"><Param>"
                                 "<CH>3</CH><Direction>3</Direction><Speed>5</Speed><Cont>0</Cont>"
                                 "</Param></CMD>"});
}

TEST_F(PtzControllerTest, AContinuousMoveIsMarkedAndAnyReleaseStopsTheMovingChannel) {
    Caps(kVorn, 1, 1, 1, 1);
    ptz->GetPTZ_Act(0, kVorn, 5);
    EXPECT_EQ(control.Xml().back(), Xml(12289, 3, 3, 5, 1));
    EXPECT_EQ(g_PTZMoveFlag, (std::array<int16_t, 4>{-1, 0, 0, 0}));
    EXPECT_EQ(ptz->MarkedChannel(), kVorn);
    // Released over tile 0, which shows another channel.
    control.calls.clear();
    ptz->Video_MouseUp(0, 1, 0, 5, 5);
    EXPECT_EQ(control.Xml(), std::vector<std::string>{Xml(12289, 3, 1, 1, 2)});
    EXPECT_EQ(g_PTZMoveFlag, (std::array<int16_t, 4>{}));
    control.calls.clear();
    ptz->ImgPTZ_MouseUp(0, 1, 0, 0, 0);
    EXPECT_TRUE(control.calls.empty()) << "nothing marked, nothing stopped";

    // Home, auto focus and iris auto never mark.
    for (int16_t button : {8, 11, 14}) {
        ptz->GetPTZ_Act(button, kVorn, 5);
        EXPECT_EQ(g_PTZMoveFlag, (std::array<int16_t, 4>{})) << button;
    }
    // Without the capability: one step, and the release sends nothing.
    Caps(kVorn, 0);
    control.calls.clear();
    ptz->GetPTZ_Act(0, kVorn, 5);
    ptz->Video_MouseUp(3, 1, 0, 5, 5);
    EXPECT_EQ(control.Xml(), std::vector<std::string>{Xml(12289, 3, 3, 5, 0)});

    // The plain family marks with item 27 and stops with it once the move
    // completed (never ahead of it); each handle goes back once its
    // command completed.
    Caps(kPlain, 1);
    control.calls.clear();
    ptz->GetPTZ_Act(0, kPlain, 5);
    EXPECT_EQ(Items(), (std::vector<std::string>{"27=1", "8=5", "9=3"}));
    ptz->ImgPTZ_MouseUp(0, 1, 0, 0, 0);
    ptz->Tick();
    EXPECT_EQ(Items(), (std::vector<std::string>{"27=1", "8=5", "9=3"}));
    const auto step = [this] {
        ControlZelm::GetZelmGroupReturn(control, [](RecSyncItem&, int16_t) { ADD_FAILURE() << "routed"; });
    };
    ControlZelm::CGIGroupResponse(40, 6, 0);
    step();
    ptz->Tick();
    EXPECT_EQ(Items(), (std::vector<std::string>{"27=1", "8=5", "9=3", "27=0"}));
    ControlZelm::CGIGroupResponse(41, 6, 0);
    step();
    EXPECT_EQ(control.calls.back(), "release 0 41");
    EXPECT_NE(std::find(control.calls.begin(), control.calls.end(), "release 0 40"), control.calls.end());
    EXPECT_EQ(g_PTZMoveFlag, (std::array<int16_t, 4>{}));
}

TEST_F(PtzControllerTest, NoFreeHandleSendsNothingAndMarksNothing) {
    Caps(kPlain, 1);
    control.nextHandle = -101;
    ptz->GetPTZ_Act(0, kPlain, 5);
    EXPECT_EQ(control.calls, std::vector<std::string>{"new 0"});
    EXPECT_EQ(g_PTZMoveFlag, (std::array<int16_t, 4>{}));
}

TEST_F(PtzControllerTest, LensAndFisheyeViewsTargetTheCommand) {
    // A two-lens camera: its lens side, one step whatever the capabilities.
    Z(kVorn).iSub_CH_Brand[2] = 20;
    Caps(kVorn, 1, 1, 1, 1);
    ptz->SetLensModes({"L", "R"});
    ptz->Cmb_LensMode_Select(1);
    ptz->GetPTZ_Act(3, kVorn, 5);
    EXPECT_EQ(control.Xml().back(), Xml(12289, 3, 2, 5, 0, "right"));
    EXPECT_EQ(g_PTZMoveFlag, (std::array<int16_t, 4>{}));

    // A fisheye camera showing view 2.
    for (int32_t g : {kVorn, kPlain}) {
        Z(g).iSub_CH_Brand[2] = 0;
        Z(g).sSub_CH_MD_FishEyeModeList[2] = "quad:4,0,0";
    }
    ptz->SetLensModes({"1", "2", "3"});
    ptz->Cmb_LensMode_Select(1);
    control.calls.clear();
    ptz->GetPTZ_Act(0, kVorn, 5);
    ptz->GetPTZ_Act(0, kPlain, 5);
    EXPECT_EQ(control.Xml(), std::vector<std::string>{Xml(12289, 3, 3, 5, 0, "1")});
    EXPECT_EQ(Items(), (std::vector<std::string>{"26=1", "8=5", "9=3"}));

    // A plain two-lens camera that shows both lenses: side and half the
    // PTZ tile's picture, read after its lens mode.
    Z(kPlain).sSub_CH_MD_FishEyeModeList[2].clear();
    Z(kPlain).iSub_CH_Brand[2] = 20;
    T().lPTZVideo = 1;
    dravik.SetResult(11, 321);
    dravik.SetResult(12, 240);
    ptz->SetLensModes({"L", "R"});
    control.calls.clear();
    ptz->GetPTZ_Act(2, kPlain, 5);
    EXPECT_TRUE(control.calls.empty()) << "the lens mode is read first";
    EXPECT_TRUE(ptz->Busy());
    EXPECT_EQ(reads.sent.back(), "0 g10 v13 i1");
    reads.Answer("both");
    EXPECT_FALSE(ptz->Busy());
    EXPECT_EQ(Items(), (std::vector<std::string>{"21=left", "22=160.5", "23=120", "8=5", "9=1"}));
    // Its lens mode unread (a failed read): no lens items.
    control.calls.clear();
    ptz->GetPTZ_Act(2, kPlain, 5);
    reads.Answer("", false);
    EXPECT_EQ(Items(), (std::vector<std::string>{"8=5", "9=1"}));
}

TEST_F(PtzControllerTest, AReleaseDuringTheLensReadStopsTheMoveOnceItWentOut) {
    Z(kPlain).iSub_CH_Brand[2] = 20;
    Caps(kPlain, 1);
    T().lPTZCh_Enable = kPlain;
    ptz->ImgPTZ_MouseDown(0, 1, 0, 0, 0);
    ptz->ImgPTZ_MouseUp(0, 1, 0, 0, 0);
    ptz->ImgPTZ_MouseDown(1, 1, 0, 0, 0);  // no new command while the read runs
    EXPECT_EQ(reads.waiting.size(), 1u);
    reads.Answer("left");
    EXPECT_EQ(Items(), (std::vector<std::string>{"27=1", "8=5", "9=3"}));
    ControlZelm::CGIGroupResponse(40, 6, 0);
    ControlZelm::GetZelmGroupReturn(control, [](RecSyncItem&, int16_t) {});
    ptz->Tick();
    EXPECT_EQ(Items(), (std::vector<std::string>{"27=1", "8=5", "9=3", "27=0"}));
    EXPECT_EQ(g_PTZMoveFlag, (std::array<int16_t, 4>{}));
}

TEST_F(PtzControllerTest, TheSpeedBarFollowsTheChannelsRange) {
    struct Row {
        std::string range;
        PtzSpeedBar bar;
    };
    const Row table[] = {
        {"", {1, 10, 5, true}},       {"5", {1, 10, 1, false}},      {"5,5", {1, 10, 1, false}},
        {"1,15", {1, 15, 7.5, true}}, {"10,12", {10, 12, 10, true}},
    };
    for (const Row& row : table) {
        Z(kVorn).sCH_PTZ_Speed_Range[2] = row.range;
        ptz->SetSpeedBar(kVorn);
        EXPECT_EQ(ptz->SpeedBar(), row.bar) << row.range;
    }
    // A range that is no range leaves the bar, and says so.
    Z(kVorn).sCH_PTZ_Speed_Range[2] = "fast,slow";
    ptz->SetSpeedBar(kVorn);
    EXPECT_EQ(ptz->SpeedBar(), (PtzSpeedBar{10, 12, 10, true}));
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0].substr(0, logs[0].rfind('|')), "Q_NVR|Form_MainViewer -SetSpeedBar");

    for (const auto& [value, speed] : {std::pair{6.5, 6}, {7.5, 8}, {7.49, 7}}) {
        ptz->InitSpeedBar(value);
        EXPECT_EQ(ptz->Speed(), speed) << value;
    }
}

TEST_F(PtzControllerTest, ThePadsSpeedButtonsRightAndChannel) {
    Z(kVorn).sCH_PTZ_Speed_Range[2] = "1,10";
    ptz->SetSpeedBar(kVorn);
    T().lPTZCh_Enable = kVorn;
    for (int k = 0; k < 6; ++k) ptz->ImgPTZ_MouseDown(17, 1, 0, 0, 0);
    EXPECT_EQ(ptz->SpeedBar().Value, 10);
    for (int k = 0; k < 10; ++k) ptz->ImgPTZ_MouseDown(18, 1, 0, 0, 0);
    EXPECT_EQ(ptz->SpeedBar().Value, 1);
    Z(kVorn).sCH_PTZ_Speed_Range[2] = "3";
    ptz->SetSpeedBar(kVorn);
    ptz->ImgPTZ_MouseDown(17, 1, 0, 0, 0);
    EXPECT_EQ(ptz->SpeedBar().Value, 1) << "a disabled bar does not move";
    ptz->ImgPTZ_MouseDown(0, 1, 0, 0, 0);
    EXPECT_EQ(control.Xml().back(), Xml(12289, 3, 3, 1, 0));
    EXPECT_TRUE(messages.empty());

    // Auto pan steers the preset page's channel, with or without a pad channel.
    T().lPTZCh_Enable = -1;
    ptz->ImgPTZ_MouseDown(3, 1, 0, 0, 0);
    EXPECT_EQ(messages, std::vector<int32_t>{140});
    control.calls.clear();
    ptz->ImgPTZ_MouseDown(20, 1, 0, 0, 0);
    EXPECT_TRUE(control.calls.empty()) << "no channel on the preset page";
    combo = {"2:Hall", "3:Gate"};
    ptz->ImgPTZ_MouseDown(20, 1, 0, 0, 0);
    EXPECT_EQ(control.Xml(), std::vector<std::string>{Xml(12293, 3, 1, 1, 0)});

    g_UserGroup[0].bPTZEn = 0;
    control.calls.clear();
    ptz->ImgPTZ_MouseDown(20, 1, 0, 0, 0);
    EXPECT_EQ(messages, (std::vector<int32_t>{140, 139}));
    EXPECT_TRUE(control.calls.empty());

    // The pointer over a button highlights it alone (never 19 to 21); over
    // the pad's background none.
    ptz->ImgPTZ_MouseMove(5, 0, 0, 1, 1);
    ptz->ImgPTZ_MouseMove(20, 0, 0, 1, 1);
    EXPECT_EQ(ptz->Hovered(), 5);
    ptz->ImgPtzBG_MouseMove(0, 0, 1, 1);
    EXPECT_EQ(ptz->Hovered(), -1);

    // An unreachable Vorn recorder: text 77, nothing sent.
    g_UserGroup[0].bPTZEn = -1;
    g_ZelmAlive[1] = 0;
    ptz->ImgPTZ_MouseDown(20, 1, 0, 0, 0);
    EXPECT_EQ(messages.back(), 77);
    EXPECT_TRUE(control.calls.empty());
}

// Tile 2 shows the Vorn PTZ channel; its size is 320 x 240, the bar's maximum 10.
TEST_F(PtzControllerTest, APressOnAPtzTileTakesItAndMovesTowardsThePoint) {
    struct Row {
        float x, y;
        std::string xml;
    };
    const Row table[] = {
        {160, 120, Xml(12289, 3, 3, 0, 0)},  // the centre: "Up" at speed 0
        {180, 110, Xml(12289, 3, 3, 2, 0)},  // (20, 10) lies on a border: "Up"
        {0, 0, Xml(12289, 3, 5, 10, 0)},     // the corner: upper left at the maximum
        {300, 120, Xml(12289, 3, 2, 9, 0)},  // right, beyond cy: 10 * 140 / 160
        {160, 230, Xml(12289, 3, 4, 9, 0)},  // down
    };
    Z(kVorn).sCH_PTZ_Speed_Range[2] = "1,10";
    for (const Row& row : table) {
        control.calls.clear();
        Press(2, row.x, row.y);
        EXPECT_EQ(control.Xml(), std::vector<std::string>{row.xml}) << row.x << "," << row.y;
    }
    EXPECT_EQ(T().lPTZCh_Enable, kVorn);
    EXPECT_EQ(T().lPTZVideo, 2);
    EXPECT_EQ(ptzPages, int(std::size(table)));
    EXPECT_EQ(grid.Pane(2).Tag(), "1");

    // A fixed camera, a right press, no PTZ right: nothing sent, nothing taken.
    control.calls.clear();
    Z(kPlain).bSub_CH_PTZ[2] = 0;
    Press(1, 10, 10);
    Press(2, 10, 10, 2);
    g_UserGroup[0].bPTZEn = 0;
    Press(2, 10, 10);
    EXPECT_TRUE(control.calls.empty());
    EXPECT_EQ(T().lPTZCh_Enable, kVorn);

    // A tile of no size: the channel is taken, nothing sent.
    g_UserGroup[0].bPTZEn = -1;
    size = {0, 0};
    Press(3, 10, 10);
    EXPECT_EQ(T().lPTZCh_Enable, 65);
    EXPECT_TRUE(control.calls.empty());
}

TEST_F(PtzControllerTest, ADragStartsFiftyPixelsOffAndStopsTheMoveFirst) {
    Caps(kPlain, 1);
    Z(kPlain).bSub_CH_PTZ[2] = 0;  // tile 1: a fixed camera, dragged
    Caps(kVorn, 1);
    Press(2, 300, 120);  // tile 2 moves the Vorn camera
    Press(1, 100, 100);
    ptz->Video_MouseMove(1, 1, 0, 149, 100);
    ptz->Video_MouseMove(1, 1, 0, 100, 51);
    EXPECT_TRUE(events.empty());
    control.calls.clear();
    ptz->Video_MouseMove(1, 1, 0, 100, 150);
    EXPECT_EQ(events, (std::vector<std::string>{"close", "drag 1"}));
    EXPECT_EQ(control.Xml(), std::vector<std::string>{Xml(12289, 3, 1, 1, 2)}) << "the move stopped";

    // A move over another tile ends the drag's chance; split 1 never drags.
    events.clear();
    Press(1, 100, 100);
    ptz->Video_MouseMove(0, 1, 0, 300, 300);
    ptz->Video_MouseMove(1, 1, 0, 300, 300);
    grid.iSplitMode = 1;
    Press(1, 100, 100);
    ptz->Video_MouseMove(1, 1, 0, 300, 300);
    EXPECT_TRUE(events.empty());
}

TEST_F(PtzControllerTest, UnderTheSequenceAPressDoesNothingButAReleaseStops) {
    Caps(kVorn, 1);
    Press(2, 300, 120);
    grid.bSEQEnter = -1;
    control.calls.clear();
    Press(3, 300, 120);
    ptz->Video_MouseMove(3, 1, 0, 0, 0);
    EXPECT_TRUE(control.calls.empty());
    EXPECT_EQ(T().lPTZCh_Enable, kVorn);
    ptz->Video_MouseUp(3, 1, 0, 0, 0);
    EXPECT_EQ(control.Xml(), std::vector<std::string>{Xml(12289, 3, 1, 1, 2)});
}

// A Vorn-family stop goes out only once its movement's commands completed,
// failed or ran past the bound: the requests run side by side, and a stop
// that overtook its move would leave the camera moving. Each step names
// what the recorder got so far: M a move, Z a wheel zoom, S a stop.
TEST_F(PtzControllerTest, AVornStopWaitsForItsMovesCompletion) {
    struct Step {
        char op;  // p press, r release, w wheel, t tick, f finish handle arg, a advance arg ms
        int arg;
        std::string sent;
    };
    struct Row {
        const char* what;
        bool refused;
        std::vector<Step> steps;
    };
    const std::vector<Row> rows{
        {"a completion held back: the stop waits, then goes",
         false,
         {{'p', 0, "M"},
          {'r', 0, "M"},
          {'t', 0, "M"},
          {'a', 2000, "M"},
          {'t', 0, "M"},
          {'f', 0, "M"},
          {'t', 0, "MS"},
          {'t', 0, "MS"}}},
        {"a move the control refused: the stop goes at once", true, {{'p', 0, "M"}, {'r', 0, "MS"}}},
        {"a move that completes before the release: the stop goes at once",
         false,
         {{'p', 0, "M"}, {'f', 0, "M"}, {'r', 0, "MS"}}},
        {"a completion that never comes: the stop goes after the bound",
         false,
         {{'p', 0, "M"}, {'r', 0, "M"}, {'a', 2999, "M"}, {'t', 0, "M"}, {'a', 1, "M"}, {'t', 0, "MS"}}},
        {"a second press in between: the first release's stop gives way, the second one waits for both",
         false,
         {{'p', 0, "M"},
          {'r', 0, "M"},
          {'p', 0, "MM"},
          {'f', 0, "MM"},
          {'t', 0, "MM"},
          {'r', 0, "MM"},
          {'t', 0, "MM"},
          {'f', 1, "MM"},
          {'t', 0, "MMS"}}},
        {"the wheel zoom's stop waits for the zoom too",
         false,
         {{'w', 0, "Z"}, {'a', 500, "Z"}, {'t', 0, "Z"}, {'f', 0, "Z"}, {'t', 0, "ZS"}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        control = FakeControl{};
        control.nextTransmit = row.refused ? -1 : 0;
        g_PTZMoveFlag.fill(0);
        T().lPTZCh_Enable = kVorn;
        Caps(kVorn, 1, 1);
        for (const Step& step : row.steps) {
            switch (step.op) {
                case 'p':
                    ptz->GetPTZ_Act(0, kVorn, 5);
                    break;
                case 'r':
                    ptz->ImgPTZ_MouseUp(0, 1, 0, 0, 0);
                    break;
                case 'w':
                    ptz->Video_OnMouseWheelEvent(0, -1, 0, 120, 1, 1);
                    break;
                case 't':
                    ptz->Tick();
                    break;
                case 'f':
                    control.Finish(step.arg);
                    break;
                case 'a':
                    clock.Advance(std::chrono::milliseconds(step.arg));
                    break;
            }
            std::string sent;
            for (const std::string& xml : control.Xml())
                sent += xml.find("<Cont>2</Cont>") != std::string::npos ? 'S'
                        : xml.find("\"12290\"") != std::string::npos    ? 'Z'
                                                                        : 'M';
            EXPECT_EQ(sent, step.sent) << "after " << step.op << step.arg;
        }
        EXPECT_EQ(g_PTZMoveFlag, (std::array<int16_t, 4>{}));
        EXPECT_EQ(ptz->MarkedChannel(), -1);
    }
}

// A press on another camera while the first one's stop waits for its move
// must not take that stop over: each camera gets the stop of its own
// movement, once its own move completed.
TEST_F(PtzControllerTest, APressOnAnotherChannelKeepsTheStopThatWaitsForTheFirst) {
    constexpr int32_t kOther = 64 + 1;  // recorder 2 channel 2
    control.nextTransmit = 0;
    Caps(kVorn, 1);
    Caps(kOther, 1);
    ptz->GetPTZ_Act(0, kVorn, 5);        // move on handle 0
    ptz->ImgPTZ_MouseUp(0, 1, 0, 0, 0);  // its stop waits
    ptz->GetPTZ_Act(2, kOther, 5);       // move on handle 1
    ptz->Tick();
    EXPECT_EQ(control.Xml(), (std::vector<std::string>{Xml(12289, 3, 3, 5, 1), Xml(12289, 2, 1, 5, 1)}));
    control.Finish(0);
    ptz->Tick();
    EXPECT_EQ(control.Xml().back(), Xml(12289, 3, 1, 1, 2)) << "the first camera's stop";
    EXPECT_EQ(ptz->MarkedChannel(), kOther);
    ptz->ImgPTZ_MouseUp(0, 1, 0, 0, 0);
    control.Finish(1);
    ptz->Tick();
    EXPECT_EQ(control.Xml(), (std::vector<std::string>{Xml(12289, 3, 3, 5, 1), Xml(12289, 2, 1, 5, 1),
                                                       Xml(12289, 3, 1, 1, 2), Xml(12289, 2, 1, 1, 2)}));
    EXPECT_EQ(g_PTZMoveFlag, (std::array<int16_t, 4>{}));
    EXPECT_EQ(ptz->MarkedChannel(), -1);
}

TEST_F(PtzControllerTest, TheWheelZoomsThePtzChannelAndStopsHalfASecondAfterItsLastStep) {
    ptz->Video_OnMouseWheelEvent(0, 0, 0, 120, 1, 1);
    EXPECT_TRUE(control.calls.empty()) << "no PTZ channel";
    T().lPTZCh_Enable = kVorn;
    Caps(kVorn, 0, 1);
    ptz->Video_OnMouseWheelEvent(0, -1, 0, 120, 1, 1);  // over an empty tile
    ptz->Video_OnMouseWheelEvent(0, -1, 0, -120, 1, 1);
    EXPECT_EQ(control.Xml(), (std::vector<std::string>{Xml(12290, 3, 1, 5, 1), Xml(12290, 3, 0, 5, 1)}));
    control.calls.clear();
    clock.Advance(std::chrono::milliseconds(499));
    ptz->Tick();
    EXPECT_TRUE(control.calls.empty());
    clock.Advance(std::chrono::milliseconds(1));
    ptz->Tick();
    EXPECT_EQ(control.Xml(), std::vector<std::string>{Xml(12290, 3, 1, 1, 2)});
    clock.Advance(std::chrono::seconds(1));
    ptz->Tick();
    EXPECT_EQ(control.Xml().size(), 1u);
}

TEST_F(PtzControllerTest, TheJoystickGetsTheChannelAndItsLensSettingsInOrder) {
    Z(kVorn).sCH_PTZ_PanTilt_Range[2] = "0,360";
    Caps(kVorn, 1);
    g_VornInfo[1].sCH_Vorn_LensMode[2] = "both";
    std::string lens = "unset";
    ptz->SetJoystick(kVorn, [&](const std::string& l) { lens = l; });
    EXPECT_EQ(lens, "both");
    EXPECT_EQ(DravikIds(), (std::vector<int>{50, 51, 49, 53, 48, 41}));
    const auto& calls = dravik.Calls();
    EXPECT_EQ(calls[0].args.at(0).toInt(), 1);
    EXPECT_EQ(calls[1].args.at(0).toString(), "0,360");
    EXPECT_EQ(calls[2].args.at(0).toInt(), 1);
    EXPECT_EQ(calls[5].args.at(0).toInt(), kVorn);
    EXPECT_TRUE(reads.sent.empty());

    dravik.ClearCalls();
    ptz->SetJoystick(kPlain, [&](const std::string& l) { lens = l; });
    EXPECT_EQ(lens, "");
    EXPECT_EQ(DravikIds(), (std::vector<int>{50, 51, 49, 53, 48, 41}));
    EXPECT_EQ(dravik.Calls()[0].args.at(0).toInt(), 0);
    EXPECT_TRUE(reads.sent.empty());

    // A plain two-lens camera showing both: the layout and the lens side.
    Z(kPlain).iSub_CH_Brand[2] = 20;
    T().lPTZVideo = 1;
    dravik.SetResult(11, 1280);
    dravik.SetResult(12, 480);
    ptz->SetLensModes({"L", "R"});
    ptz->Cmb_LensMode_Select(1);
    dravik.ClearCalls();
    ptz->SetJoystick(kPlain, [&](const std::string& l) { lens = l; });
    EXPECT_TRUE(dravik.Calls().empty());
    reads.Answer("both");
    EXPECT_EQ(lens, "both");
    EXPECT_EQ(DravikIds(), (std::vector<int>{50, 51, 49, 53, 11, 12, 52, 53, 48, 41}));
    EXPECT_EQ(dravik.CallsOf(52)[0].args, (QVariantList{"1280x480", "both"}));
    EXPECT_EQ(dravik.CallsOf(53)[1].args.at(0).toInt(), 2);
    EXPECT_EQ(dravik.CallsOf(11)[0].args.at(0).value<QObject*>(), Tile(1));

    // A fisheye channel: its mode's view, or the reset alone when the mode
    // is not in its list.
    Z(kVorn).sSub_CH_MD_FishEyeModeList[2] = "quad:4,0,5";
    FishEyeModeItem original, quad;
    original.sModeName = "original";
    quad.sModeName = "quad";
    quad.bModeBit0 = quad.bModeBit2 = -1;
    Z(kVorn).FishEyeModeList[2] = {original, quad};
    ptz->SetLensModes({"1", "2", "3", "4"});
    ptz->Cmb_LensMode_Select(2);
    for (const auto& [mode, expected] :
         {std::pair<std::string, QVariantList>{"quad", {"quad", 2, 1, 0, 1}}, {"panorama", {}}}) {
        Z(kVorn).sFishEyeMode[2] = mode;
        dravik.ClearCalls();
        ptz->SetJoystick(kVorn);
        const auto views = dravik.CallsOf(48);
        ASSERT_EQ(views.size(), expected.isEmpty() ? 1u : 2u) << mode;
        EXPECT_EQ(views[0].args, (QVariantList{"", 0, 0, 0, 0}));
        if (!expected.isEmpty()) {
            EXPECT_EQ(views[1].args, expected);
        }
    }
}

}  // namespace

// The streaming control's joystick actions take the pad's command path: its
// directions and zooms are the recorder's own codes, a stop is a release.
TEST_F(PtzControllerTest, JoystickActionsGoAsThePadsCommands) {
    using dravik::PtzAction;
    int answers = 0;
    auto send = [&](PtzAction::Kind kind, int direction, int speed = 6) {
        PtzAction a;
        a.kind = kind;
        a.globalChannel = kVorn;
        a.direction = direction;
        a.speed = speed;
        ptz->SendPtzAction(a, [&answers] { ++answers; });
    };
    for (int d = 1; d <= 8; ++d) {
        control.calls.clear();
        send(PtzAction::Kind::Move, d);
        EXPECT_EQ(control.Xml(), std::vector<std::string>{Xml(12289, 3, d, 6, 0)}) << d;
    }
    for (int d = 0; d <= 1; ++d) {
        control.calls.clear();
        send(PtzAction::Kind::Zoom, d, 10);
        EXPECT_EQ(control.Xml(), std::vector<std::string>{Xml(12290, 3, d, 10, 0)}) << d;
    }
    control.calls.clear();
    send(PtzAction::Kind::Move, 9);
    send(PtzAction::Kind::Zoom, 2);
    EXPECT_TRUE(control.calls.empty());
    // A continuous move is stopped by the joystick's stop.
    Caps(kVorn, 1);
    send(PtzAction::Kind::Move, 2);
    EXPECT_EQ(ptz->MarkedChannel(), kVorn);
    control.calls.clear();
    send(PtzAction::Kind::Stop, -1, 0);
    EXPECT_EQ(control.Xml(), std::vector<std::string>{Xml(12289, 3, 1, 1, 2)});
    EXPECT_EQ(answers, 14);  // every action answered once sent
}
