// Mouse PTZ on a full-screen window's panes, over the program's PTZ command
// path on a fake device command control and the call-logging streaming
// control: which presses steer, the step a press gives, the wheel, every
// action for both recorder families and the joystick hand-over, the right
// click that ends mouse PTZ, and presses the window refuses as bad input.
#include "tests/client/fullscreen/FullScreenFixture.h"
#include "tests/client/grid/PtzFakes.h"

#include "common/command/PendingCommands.h"
#include "common/command/PtzCommands.h"
#include "common/command/PtzStop.h"
#include "common/command/SessionTable.h"
#include "common/host/DravikPtzJoystick.h"
#include "platform/rt/Clock.h"

#include <gmock/gmock.h>

namespace fullscreentest {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

using ptztest::RecordingPtzControl;

std::string PtzXml(int id, int ch, int direction, int speed, int cont, const std::string& target = "") {
    return "xml <CMD ID=\"" + std::to_string(id) + "\"><Param><CH>" + std::to_string(ch) + "</CH>" +
           (target.empty() ? "" : "<Target>" + target + "</Target>") + "<Direction>" +
           std::to_string(direction) + "</Direction><Speed>" + std::to_string(speed) + "</Speed><Cont>" +
           std::to_string(cont) + "</Cont></Param></CMD>";
}

// Recorder 1 is a plain one, recorder 2 a reachable Vorn-family one; both
// have PTZ cameras on channels 1 to 3. Window 0 shows, in split 4, recorder
// 1 channel 3 (pane 0), recorder 2 channel 3 (pane 1), recorder 2 channel 4
// (pane 2, a fixed camera) and nothing (pane 3).
class FullScreenPtzTest : public FullScreenTest {
protected:
    static constexpr int32_t kPlain = 2;
    static constexpr int32_t kVorn = 64 + 2;
    static constexpr int32_t kFixed = 64 + 3;

    void SetUp() override {
        FullScreenTest::SetUp();
        for (int r = 0; r < 2; ++r) {
            AddRecorder(r, 4, Slots(r, 0, 4));
            ZelmInfo& z = g_ZelmInfo[size_t(r)];
            z.sZelm_DeviceType = r == 0 ? "Zelm" : "CaddowVorn";
            for (int c = 0; c < 3; ++c) z.bSub_CH_PTZ[size_t(c)] = -1;
        }
        g_UserGroup[0].bPTZEn = -1;
        g_ZelmAlive.fill(0);
        g_ZelmAlive[1] = -1;
        g_PTZMoveFlag.fill(0);
        g_ZelmRecSyncArray.clear();
        g_bClosing = 0;
        PtzCommands::Seams s;
        s.control = &control;
        s.joystick = &joystick;
        s.log = [this](const std::string& title, const std::string& source, const std::string& text) {
            logs.push_back(title + "|" + source + ": " + text);
        };
        s.clock = &clock;
        commands = std::make_unique<PtzCommands>(std::move(s));
        moreSeams = [this](fullscreen::FullScreenLogic::Seams& seams) {
            seams.ptz = commands.get();
            seams.ptzMessage = [this](int32_t text) { messages.push_back(text); };
            seams.paneMenu = [this](int pane) { menus.push_back(pane); };
        };
        logic = MakeLogic();
        logic->Form_Load();
        StoreCells(4, {kPlain, kVorn, kFixed, -1});
        logic->SetFullscreenIndex(0);
        for (int tick = 0; tick <= 4; ++tick) logic->Timer_ChkConnect_Timer();
        Forget();
    }
    void TearDown() override {
        g_ZelmRecSyncArray.clear();
        g_PTZMoveFlag.fill(0);
        g_FullScreenSEQMode.assign(g_FullScreenSEQMode.size(), 0);
        FullScreenTest::TearDown();
    }
    void Forget() {
        control.calls.clear();
        dravik.ClearCalls();
        logs.clear();
    }
    ZelmInfo& Z(int32_t g) { return g_ZelmInfo[size_t(g / 64)]; }
    void Caps(int32_t g, int16_t move, int16_t zoom = 0, int16_t focus = 0, int16_t iris = 0) {
        const size_t c = size_t(g % 64);
        Z(g).iCH_PTZ_MoveContCap[c] = move;
        Z(g).iCH_PTZ_ZoomContCap[c] = zoom;
        Z(g).iCH_PTZ_FocusContCap[c] = focus;
        Z(g).iCH_PTZ_IrisContCap[c] = iris;
    }
    // A press of `button` on `pane` at its pixel (x, y).
    void Press(int16_t pane, float x, float y, int16_t button = 1) {
        logic->Video_MouseDown(pane, button, 0, x * 15, y * 15);
    }
    // The panes whose frame is drawn, and those in PTZ mode.
    std::vector<int> Framed() const {
        std::vector<int> out;
        for (int i = 0; i < fullscreen::kPanes; ++i)
            if (panes[size_t(i)]->border[0] != -1) out.push_back(i);
        return out;
    }
    std::vector<int> PtzMode() const {
        std::vector<int> out;
        for (int i = 0; i < fullscreen::kPanes; ++i)
            if (panes[size_t(i)]->bPtzMode()) out.push_back(i);
        return out;
    }
    std::vector<int> DravikIds() const {
        std::vector<int> out;
        for (const auto& call : dravik.Calls()) out.push_back(call.id);
        return out;
    }

    RecordingPtzControl control;
    DravikPtzJoystick joystick{[this] { return &dravik; }};
    rt::ManualClock clock;
    std::unique_ptr<PtzCommands> commands;
    std::vector<int32_t> messages;
    std::vector<int> menus;
};

// Pane 1 (the Vorn camera) takes mouse PTZ first; each refused press on
// pane 0 then leaves pane 1 the PTZ pane and sends nothing.
TEST_F(FullScreenPtzTest, OnlyAPressThatMayAndCanSteerTakesThePane) {
    Press(1, 100, 100);
    ASSERT_EQ(logic->lPTZChannel, kVorn);
    struct Row {
        const char* why;
        std::function<void()> make;
    };
    const Row refused[] = {
        {"no PTZ right", [] { g_UserGroup[0].bPTZEn = 0; }},
        {"a pane without channel", [this] { panes[0]->SetlCurrentChannel(-1); }},
        {"this window's sequence", [] { g_FullScreenSEQMode[0] = 2; }},
        {"no PTZ camera", [this] { Z(kPlain).bSub_CH_PTZ[2] = 0; }},
        {"digital PTZ on", [this] { Z(kPlain).bDigitalPTZ[2] = -1; }},
    };
    for (const Row& row : refused) {
        row.make();
        control.calls.clear();
        Press(0, 960, 270);
        EXPECT_EQ(logic->lPTZChannel, kVorn) << row.why;
        EXPECT_EQ(Framed(), std::vector<int>{1}) << row.why;
        EXPECT_EQ(PtzMode(), std::vector<int>{1}) << row.why;
        EXPECT_THAT(control.calls, IsEmpty()) << row.why;
        // Put back for the next row.
        g_UserGroup[0].bPTZEn = -1;
        panes[0]->SetlCurrentChannel(kPlain);
        g_FullScreenSEQMode[0] = 0;
        Z(kPlain).bSub_CH_PTZ[2] = -1;
        Z(kPlain).bDigitalPTZ[2] = 0;
    }
    // Another window's sequence does not hold this one.
    g_FullScreenSEQMode[1] = 1;
    Press(0, 960, 270);
    EXPECT_EQ(logic->lPTZChannel, kPlain);
    EXPECT_EQ(Framed(), std::vector<int>{0});
    EXPECT_EQ((std::array<int32_t, 3>{panes[0]->border}), (std::array<int32_t, 3>{0, 0, 255}));
    EXPECT_EQ(PtzMode(), std::vector<int>{0});
    EXPECT_THAT(control.calls, ElementsAre("8=10", "9=2", "group v3 g6"));
}

// A press's step in a 1920 x 1080 pane, in twips as the window measures
// it: the sector gives the direction, half the height (beyond it half the
// width) scales the speed to 10.
TEST_F(FullScreenPtzTest, APressMovesTowardsThePointFasterFartherOut) {
    struct Row {
        double x, y;
        PtzPointerStep step;
    };
    constexpr double W = 1920 * 15, H = 1080 * 15;
    const Row table[] = {
        {W / 2, H / 2, {0, 0}},          // the centre: up at speed 0
        {W / 2 + 2, H / 2 - 3, {0, 0}},  // on the line between up and up-right
        {W / 2 + 2, H / 2 - 1, {0, 0}},  // on the line between right and up-right
        {W, H / 2, {3, 10}},             // the middle of the right edge
        {W / 2, 0, {0, 10}},             // the middle of the top edge
        {0, 0, {4, 10}},                 // a corner, capped
        {W / 2, H / 2 + H / 4, {1, 5}},  // down, half way
        {W / 2 - W / 4, H / 2, {2, 9}},  // left: 7200 of the height's 8100
    };
    for (const Row& row : table)
        EXPECT_EQ(PtzPointer(W, H, row.x, row.y, 10), row.step) << row.x << "," << row.y;
    EXPECT_EQ(PtzPointer(0, H, 1, 1, 10), std::nullopt);

    // Through the window: split 1 of pane 1 covers the whole 1920 x 1080 window.
    logic->ChangePosition(1, 1);
    Press(1, 1920, 540);
    EXPECT_THAT(control.calls, ElementsAre(PtzXml(12289, 3, 2, 10, 0)));
    // The joystick follows the channel.
    EXPECT_EQ(dravik.CallsOf(41).back().args.at(0).toInt(), kVorn);
}

TEST_F(FullScreenPtzTest, TheWheelZoomsThePtzPanesCameraOverAnyPaneUntilARightClick) {
    logic->Video_OnMouseWheelEvent(1, kVorn, 0, 120, 0, 0);
    EXPECT_THAT(control.calls, IsEmpty()) << "no PTZ pane yet";
    Press(1, 160, 135);
    control.calls.clear();
    // Over the empty pane and the fixed camera's.
    logic->Video_OnMouseWheelEvent(3, -1, 0, 120, 0, 0);
    logic->Video_OnMouseWheelEvent(2, kFixed, 0, -120, 0, 0);
    EXPECT_THAT(control.calls, ElementsAre(PtzXml(12290, 3, 1, 10, 0), PtzXml(12290, 3, 0, 10, 0)));

    // A continuous zoom runs until a release over any pane, or half a
    // second after the last step.
    Caps(kVorn, 0, 1);
    control.calls.clear();
    logic->Video_OnMouseWheelEvent(0, kPlain, 0, 120, 0, 0);
    logic->Video_MouseUp(3, 1, 0, 0, 0);
    logic->Video_OnMouseWheelEvent(0, kPlain, 0, 120, 0, 0);
    clock.Advance(std::chrono::milliseconds(500));
    commands->Tick();
    EXPECT_THAT(control.calls, ElementsAre(PtzXml(12290, 3, 1, 10, 1), PtzXml(12290, 3, 1, 1, 2),
                                           PtzXml(12290, 3, 1, 10, 1), PtzXml(12290, 3, 1, 1, 2)));

    Press(0, 10, 10, 2);
    control.calls.clear();
    logic->Video_OnMouseWheelEvent(1, kVorn, 0, 120, 0, 0);
    EXPECT_THAT(control.calls, IsEmpty()) << "the right click ended mouse PTZ";
}

// Every action on both families: the Vorn command (id, Direction; auto pan
// at the speed) and the plain items in their order after the speed.
TEST_F(FullScreenPtzTest, EveryActionGivesItsCommandInBothFamilies) {
    struct Row {
        int16_t action;
        int id;
        int direction;
        std::string plain;
    };
    const Row table[] = {
        {0, 12289, 3, "9=3"},   {1, 12289, 4, "9=4"},   {2, 12289, 1, "9=1"},   {3, 12289, 2, "9=2"},
        {4, 12289, 5, "9=5"},   {5, 12289, 6, "9=6"},   {6, 12289, 7, "9=7"},   {7, 12289, 8, "9=8"},
        {8, 12289, 0, "9=0"},   {9, 12290, 0, "10=0"},  {10, 12290, 1, "10=1"}, {11, 12291, 2, "7=1"},
        {12, 12291, 1, "11=1"}, {13, 12291, 0, "11=0"}, {14, 12292, 2, "14=1"}, {15, 12292, 1, "12=1"},
        {16, 12292, 0, "12=0"}, {19, 12293, 0, "16=6"}, {20, 12293, 1, "17=6"}, {21, 12293, 2, "18=OK"},
    };
    for (const Row& row : table) {
        control.calls.clear();
        logic->GetPTZ_Act(row.action, kVorn, 6);
        logic->GetPTZ_Act(row.action, kPlain, 6);
        EXPECT_THAT(control.calls,
                    ElementsAre(PtzXml(row.id, 3, row.direction, 6, 0), "8=6", row.plain, "group v3 g6"))
            << row.action;
        g_ZelmRecSyncArray.clear();
    }
    // The moving rate: the speed alone to a plain recorder, nothing to a
    // Vorn-family one (one line each).
    for (int16_t action : {17, 18}) {
        control.calls.clear();
        logs.clear();
        logic->GetPTZ_Act(action, kVorn, 6);
        logic->GetPTZ_Act(action, kPlain, 6);
        EXPECT_THAT(control.calls, ElementsAre("8=6", "group v3 g6")) << action;
        EXPECT_THAT(logs, ElementsAre(HasSubstr("Caddow Feltmark|Form_FullScreen - GetPTZ_Act: action")))
            << action;
        g_ZelmRecSyncArray.clear();
    }
    control.calls.clear();
    logs.clear();
    logic->GetPTZ_Act(0, -1, 6);
    logic->GetPTZ_Act(22, kVorn, 6);
    EXPECT_THAT(control.calls, IsEmpty());
    EXPECT_THAT(logs, ElementsAre(HasSubstr("action 22 lies outside 0-21"))) << "-1 does nothing";
}

TEST_F(FullScreenPtzTest, ContinuousKindsMarkAndTwoLensAndFisheyeCamerasNever) {
    // Home, auto focus and iris auto never mark, whatever the capabilities.
    Caps(kVorn, 1, 1, 1, 1);
    Caps(kPlain, 1, 1, 1, 1);
    for (int16_t action : {8, 11, 14}) {
        logic->GetPTZ_Act(action, kVorn, 5);
        logic->GetPTZ_Act(action, kPlain, 5);
        EXPECT_EQ(g_PTZMoveFlag, (std::array<int16_t, 4>{})) << action;
    }
    // A plain zoom out on continuous zoom: its kind's item first.
    control.calls.clear();
    logic->GetPTZ_Act(10, kPlain, 5);
    EXPECT_THAT(control.calls, ElementsAre("28=1", "8=5", "10=1", "group v3 g6"));
    EXPECT_EQ(g_PTZMoveFlag, (std::array<int16_t, 4>{0, -1, 0, 0}));
    // A Vorn move while that zoom is marked goes continuous without the capability.
    Caps(kVorn, 0);
    control.calls.clear();
    logic->GetPTZ_Act(0, kVorn, 5);
    EXPECT_THAT(control.calls, ElementsAre(PtzXml(12289, 3, 3, 5, 1)));
    g_PTZMoveFlag.fill(0);

    // A two-lens camera steers its left lens, a fisheye camera its first
    // view; neither goes continuous, and auto pan carries no target.
    Caps(kVorn, 1, 1, 1, 1);
    struct Row {
        const char* what;
        int16_t brand;
        std::string fishEyeList;
        std::string target;
    };
    const Row table[] = {{"two lenses", 20, "", "left"}, {"fisheye", 0, "quad:4,0,0", "0"}};
    for (const Row& row : table) {
        for (int32_t g : {kVorn, kPlain}) {
            Z(g).iSub_CH_Brand[2] = row.brand;
            Z(g).sSub_CH_MD_FishEyeModeList[2] = row.fishEyeList;
        }
        control.calls.clear();
        logic->GetPTZ_Act(3, kVorn, 5);
        logic->GetPTZ_Act(19, kVorn, 5);
        EXPECT_THAT(control.calls,
                    ElementsAre(PtzXml(12289, 3, 2, 5, 0, row.target), PtzXml(12293, 3, 0, 5, 0)))
            << row.what;
        EXPECT_EQ(g_PTZMoveFlag, (std::array<int16_t, 4>{})) << row.what;
        // The plain family carries no lens items from this window.
        control.calls.clear();
        logic->GetPTZ_Act(3, kPlain, 5);
        EXPECT_THAT(control.calls, ElementsAre("27=1", "8=5", "9=2", "group v3 g6")) << row.what;
        g_PTZMoveFlag.fill(0);
        g_ZelmRecSyncArray.clear();
    }
}

TEST_F(FullScreenPtzTest, TheJoystickGetsTheChannelAndItsLensSettingsInOrder) {
    Z(kPlain).sCH_PTZ_PanTilt_Range[2] = "0,360";
    Caps(kPlain, 1);
    logic->GetPTZ_Act(0, kPlain, 5);
    EXPECT_EQ(DravikIds(), (std::vector<int>{50, 51, 49, 53, 48, 41}));
    const auto& calls = dravik.Calls();
    EXPECT_EQ(calls[0].args, (QVariantList{0}));
    EXPECT_EQ(calls[1].args, (QVariantList{"0,360"}));
    EXPECT_EQ(calls[2].args, (QVariantList{1}));
    EXPECT_EQ(calls[3].args, (QVariantList{0}));
    EXPECT_EQ(calls[4].args, (QVariantList{"", 0, 0, 0, 0}));
    EXPECT_EQ(calls[5].args, (QVariantList{kPlain}));

    // A two-lens camera of the Vorn family: its left lens, no layout.
    Z(kVorn).iSub_CH_Brand[2] = 20;
    dravik.ClearCalls();
    logic->GetPTZ_Act(0, kVorn, 5);
    EXPECT_EQ(DravikIds(), (std::vector<int>{50, 51, 49, 53, 53, 48, 41}));
    EXPECT_EQ(dravik.Calls()[0].args, (QVariantList{1}));
    EXPECT_EQ(dravik.CallsOf(53)[1].args, (QVariantList{1}));

    // A fisheye camera: its current mode's first view, or the reset alone
    // when its mode is not in its list.
    Z(kVorn).iSub_CH_Brand[2] = 0;
    Z(kVorn).sSub_CH_MD_FishEyeModeList[2] = "quad:4,0,5";
    FishEyeModeItem original, quad;
    original.sModeName = "original";
    quad.sModeName = "quad";
    quad.bModeBit0 = quad.bModeBit2 = -1;
    Z(kVorn).FishEyeModeList[2] = {original, quad};
    for (const auto& [mode, expected] :
         {std::pair<std::string, QVariantList>{"quad", {"quad", 0, 1, 0, 1}}, {"panorama", {}}}) {
        Z(kVorn).sFishEyeMode[2] = mode;
        dravik.ClearCalls();
        logic->GetPTZ_Act(0, kVorn, 5);
        const auto views = dravik.CallsOf(48);
        ASSERT_EQ(views.size(), expected.isEmpty() ? 1u : 2u) << mode;
        if (!expected.isEmpty()) {
            EXPECT_EQ(views[1].args, expected);
        }
    }

    // A Vorn-family recorder that is not reachable: text 77 at each action,
    // neither the joystick nor the recorder addressed.
    g_ZelmAlive[1] = 0;
    dravik.ClearCalls();
    control.calls.clear();
    logic->GetPTZ_Act(3, kVorn, 5);
    Press(1, 300, 100);
    EXPECT_EQ(messages, (std::vector<int32_t>{77, 77}));
    EXPECT_THAT(dravik.Calls(), IsEmpty());
    EXPECT_THAT(control.calls, IsEmpty());
}

// The joystick's actions take the steering of the window that handed it
// the channel, and go on once that window has gone.
TEST_F(FullScreenPtzTest, TheJoystickSteersTheChannelTheWindowHandedItAlsoAfterTheWindowWent) {
    using Kind = PtzCommands::JoystickKind;
    Z(kVorn).iSub_CH_Brand[2] = 20;
    Press(1, 100, 100);
    control.calls.clear();
    commands->JoystickAction(Kind::Move, kVorn, 2, 4);
    commands->JoystickAction(Kind::Zoom, kVorn, 1, 4);
    commands->JoystickAction(Kind::Move, kVorn, 9, 4);
    EXPECT_THAT(control.calls,
                ElementsAre(PtzXml(12289, 3, 2, 4, 0, "left"), PtzXml(12290, 3, 1, 4, 0, "left")));

    Press(0, 960, 270);
    logic.reset();
    Caps(kPlain, 1);
    control.calls.clear();
    commands->JoystickAction(Kind::Move, kPlain, 3, 4);
    commands->JoystickAction(Kind::Stop, kPlain, -1, 0);
    g_ZelmRecSyncArray.clear();
    commands->JoystickAction(Kind::Stop, kPlain, -1, 0);
    EXPECT_THAT(control.calls, ElementsAre("27=1", "8=4", "9=3", "group v3 g6", "27=0", "group v3 g6"));
}

TEST_F(FullScreenPtzTest, ARightClickEndsMousePtzAndOpensThePanesMenu) {
    Press(1, 100, 100);
    // A detection's frame on pane 2 goes too.
    panes[2]->DrawVideoBorder(255, 0, 0);
    Press(2, 10, 10, 2);
    EXPECT_EQ(logic->lPTZChannel, -1);
    EXPECT_THAT(Framed(), IsEmpty());
    EXPECT_THAT(PtzMode(), IsEmpty());
    EXPECT_EQ(menus, std::vector<int>{2});

    // While the program closes a right click does nothing; neither does a
    // middle button.
    Press(1, 100, 100);
    g_bClosing = -1;
    Press(2, 10, 10, 2);
    g_bClosing = 0;
    Press(2, 10, 10, 4);
    EXPECT_EQ(logic->lPTZChannel, kVorn);
    EXPECT_EQ(Framed(), std::vector<int>{1});
    EXPECT_EQ(menus, std::vector<int>{2});
}

TEST_F(FullScreenPtzTest, APaneOutsideTheSplitOrAChannelOutsideTheStationDoesNothing) {
    Press(4, 10, 10);
    Press(70, 10, 10);
    logic->Video_MouseUp(-1, 1, 0, 0, 0);
    logic->Video_OnMouseWheelEvent(5, -1, 0, 120, 0, 0);
    panes[0]->SetlCurrentChannel(1024);
    Press(0, 10, 10);
    EXPECT_THAT(logs, ElementsAre(HasSubstr("Video_MouseDown: pane 5 is not one of the split's"),
                                  HasSubstr("Video_MouseDown: pane 71"), HasSubstr("Video_MouseUp: pane 0"),
                                  HasSubstr("Video_OnMouseWheelEvent: pane 6"),
                                  HasSubstr("Video_MouseDown: pane 1: channel 1024 lies outside 0-1023")));
    EXPECT_EQ(logic->lPTZChannel, -1);
    EXPECT_THAT(control.calls, IsEmpty());
    EXPECT_THAT(Framed(), IsEmpty());
}

}  // namespace
}  // namespace fullscreentest
