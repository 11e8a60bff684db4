// The console's PTZ panel on a fake device command control, the
// call-logging streaming control behind the program's joystick and a fake
// fisheye mode reader: every button of both families with and without
// continuous movement, lens and fisheye targets, the messages, the speed
// bar, the selection of a cell's channel and the lens list.
#include "client/wall/ConsolePtz.h"
#include "client/grid/FishEyeModes.h"
#include "client/wall/ConsoleLogic.h"
#include "common/command/PendingCommands.h"
#include "common/command/PtzCommands.h"
#include "common/command/PtzStop.h"
#include "common/command/SessionTable.h"
#include "common/config/Module_DB_Access_FullScreen.h"
#include "common/config/Module_DB_Access_Users.h"
#include "common/config/Module_DB_Access_Vorn.h"
#include "common/host/DravikPtzJoystick.h"
#include "platform/rt/Clock.h"
#include "streaming/FakeDravik.h"
#include "tests/client/fullscreen/FullScreenFixture.h"
#include "tests/client/grid/GridFixture.h"
#include "tests/client/grid/PtzFakes.h"

#include <gtest/gtest.h>

#include <clocale>
#include <deque>

namespace consoleptztest {
namespace {

using wall::ConsolePtz;
using wall::PtzSpeedBar;

// Mode reads that wait for Reply(); `answer` says what the read gives back.
struct ConsolePtzFishEye final : livegrid::IFishEyeRecorder {
    Sent answer = Sent::Sent;
    std::vector<std::string> asked;
    std::deque<std::function<void(const std::string&)>> waiting;
    Sent GetFishMode(int16_t rec, int16_t ch, std::function<void(const std::string&)> done) override {
        asked.push_back(std::to_string(rec) + ":" + std::to_string(ch));
        if (answer == Sent::Sent) waiting.push_back(std::move(done));
        return answer;
    }
    Sent SetFishMode(int16_t, int16_t, const std::string&) override { return Sent::NotSent; }
    void Reply(const std::string& mode) {
        ASSERT_FALSE(waiting.empty());
        auto done = std::move(waiting.front());
        waiting.pop_front();
        done(mode);
    }
};

std::string Xml(int id, int ch, int direction, int speed, int cont, const std::string& target = "") {
    return "xml <CMD ID=\"" + std::to_string(id) + "\"><Param><CH>" + std::to_string(ch) + "</CH>" +
           (target.empty() ? "" : "<Target>" + target + "</Target>") + "<Direction>" +
           std::to_string(direction) + "</Direction><Speed>" + std::to_string(speed) + "</Speed><Cont>" +
           std::to_string(cont) + "</Cont></Param></CMD>";
}

// Recorder 1 is a plain one (127.0.0.2), recorder 2 a reachable Vorn-family
// one (127.0.0.3); channels 1 to 4 are PTZ cameras with ids 1 to 4. Wall 0
// is current; its cells are set by each test.
class ConsolePtzTest : public ::testing::Test {
protected:
    static constexpr int32_t kPlain = 2;      // recorder 1 channel 3
    static constexpr int32_t kVorn = 64 + 2;  // recorder 2 channel 3

    void SetUp() override {
        for (int r = 0; r < 2; ++r) {
            gridtest::AddRecorder(r, 8, gridtest::Slots(r, 0, 8));
            ZelmInfo& z = g_ZelmInfo[size_t(r)];
            z.sZelm_DeviceType = r == 0 ? "Zelm" : "CaddowVorn";
            for (int c = 0; c < 4; ++c) z.bSub_CH_PTZ[size_t(c)] = -1;
        }
        g_VornInfo = {};
        g_UserGroup.assign(1, UserGroupItem{});
        g_UserGroup[0].bPTZEn = -1;
        g_LoginUserGroup = 0;
        g_ZelmAlive.fill(0);
        g_ZelmAlive[1] = -1;
        g_PTZMoveFlag.fill(0);
        g_ZelmRecSyncArray.clear();
        g_VideoWallInfo = {Module_DB_Access::DefaultVideoWall(0), Module_DB_Access::DefaultVideoWall(1)};
        for (VideoWallInfo& w : g_VideoWallInfo) w.Channel.fill(-1);
        console = std::make_unique<wall::ConsoleLogic>(wall::ConsoleLogic::Seams{});
        console->iScreenIndex = 0;
        console->m_bSingleView.assign(2, false);
        PtzCommands::Seams cs;
        cs.control = &control;
        cs.requests = &reads;
        cs.joystick = &joystick;
        cs.log = [this](const std::string&, const std::string& source, const std::string& d) {
            logs.push_back(source + ": " + d);
        };
        cs.clock = &clock;
        commands = std::make_unique<PtzCommands>(std::move(cs));
        ConsolePtz::Seams s;
        s.commands = commands.get();
        s.joystick = &joystick;
        s.fisheye = &fisheye;
        s.pictureSize = [this](int16_t w, int pane) {
            measured.push_back(std::to_string(w) + ":" + std::to_string(pane));
            if (pane < 0 || pane > 8) throw std::out_of_range("no tile");
            return size;
        };
        s.message = [this](int32_t text) { messages.push_back(text); };
        s.text = [](int32_t n) {
            return n == 153 ? std::string("Preset Point Setting") : "#" + std::to_string(n);
        };
        s.ptzRight = [this] { return right; };
        s.emapPrecess = [this](int32_t g) { emaps.push_back(g); };
        s.log = [this](const std::string& source, const std::string& d) {
            logs.push_back(source + ": " + d);
        };
        ptz = std::make_unique<ConsolePtz>(*console, std::move(s));
    }
    void TearDown() override {
        g_PTZMoveFlag.fill(0);
        g_ZelmRecSyncArray.clear();
        g_VornInfo = {};
        fullscreentest::ClearRecorders();
    }

    ZelmInfo& Z(int32_t g) { return g_ZelmInfo[size_t(g / 64)]; }
    size_t C(int32_t g) { return size_t(g % 64); }
    void Caps(int32_t g, int16_t cap) {
        Z(g).iCH_PTZ_MoveContCap[C(g)] = Z(g).iCH_PTZ_ZoomContCap[C(g)] = cap;
        Z(g).iCH_PTZ_FocusContCap[C(g)] = Z(g).iCH_PTZ_IrisContCap[C(g)] = cap;
    }
    // Cell `cell` of wall 0 holds g, and is selected.
    void Select(int32_t g, int16_t cell = 0) {
        g_VideoWallInfo[0].Channel[size_t(cell)] = g;
        ptz->PTZChannelSelect(0, cell);
    }
    void FishEye(int32_t g, const std::string& list, const std::string& mode) {
        Z(g).sSub_CH_MD_FishEyeModeList[C(g)] = list;
        Module_DB_Access::FishEyeModeListPaser(Z(g).FishEyeModeList[C(g)], list);
        Z(g).sFishEyeMode[C(g)] = mode;
    }
    void Click(int16_t button) {
        ptz->ImgPTZ_MouseDown(button);
        ptz->ImgPTZ_MouseUp(button);
    }
    void Forget() {
        control.calls.clear();
        dravik.ClearCalls();
        logs.clear();
        messages.clear();
    }
    // The streaming control's lens calls as "Name(args)".
    std::vector<std::string> Lens() const {
        std::vector<std::string> out;
        for (const auto& call : dravik.Calls()) {
            QStringList args;
            for (const QVariant& a : call.args) args << a.toString();
            out.push_back((call.name + "(" + args.join(',') + ")").toStdString());
        }
        return out;
    }

    dravik::FakeDravik dravik;
    DravikPtzJoystick joystick{[this] { return &dravik; }};
    ptztest::RecordingPtzControl control;
    ptztest::WaitingLensReads reads;
    ConsolePtzFishEye fisheye;
    rt::ManualClock clock;
    std::unique_ptr<wall::ConsoleLogic> console;
    std::unique_ptr<PtzCommands> commands;
    std::unique_ptr<ConsolePtz> ptz;
    std::pair<int, int> size{1280, 960};
    bool right = true;
    std::vector<std::string> logs, measured;
    std::vector<int32_t> messages, emaps;
};

// Each button of the panel, a Vorn-family and a plain camera, the camera
// moving continuously or by steps: the press's command and the release's stop.
TEST_F(ConsolePtzTest, EveryButtonOfBothFamiliesWithAndWithoutContinuousMovement) {
    struct Row {
        int16_t index;
        int id, direction;  // the Vorn-family command
        std::string item;   // the plain family's button item
        int kind;           // the continuous kind, -1 none
    };
    const std::vector<Row> rows{
        {0, 12289, 3, "9=3", 0},   {1, 12289, 4, "9=4", 0},   {2, 12289, 1, "9=1", 0},
        {3, 12289, 2, "9=2", 0},   {4, 12289, 5, "9=5", 0},   {5, 12289, 6, "9=6", 0},
        {6, 12289, 7, "9=7", 0},   {7, 12289, 8, "9=8", 0},   {8, 12289, 0, "9=0", -1},
        {9, 12290, 0, "10=0", 1},  {10, 12290, 1, "10=1", 1}, {11, 12291, 2, "7=1", -1},
        {12, 12291, 1, "11=1", 2}, {13, 12291, 0, "11=0", 2}, {14, 12292, 2, "14=1", -1},
        {15, 12292, 1, "12=1", 3}, {16, 12292, 0, "12=0", 3},
    };
    for (const int16_t cap : {int16_t(0), int16_t(1)}) {
        Caps(kVorn, cap);
        Caps(kPlain, cap);
        for (const Row& row : rows) {
            SCOPED_TRACE("button " + std::to_string(row.index) + ", continuous capability " +
                         std::to_string(cap));
            const bool moves = cap == 1 && row.kind >= 0;
            Select(kVorn);
            Forget();
            ptz->ImgPTZ_MouseDown(row.index);
            EXPECT_EQ(control.calls, std::vector<std::string>{Xml(row.id, 3, row.direction, 5, moves)});
            ptz->ImgPTZ_MouseUp(row.index);
            if (moves)
                EXPECT_EQ(control.calls.back(), Xml(12289 + row.kind, 3, 1, 1, 2)) << "its stop";
            else
                EXPECT_EQ(control.calls.size(), 1u) << "a step sends no stop";

            Select(kPlain);
            Forget();
            ptz->ImgPTZ_MouseDown(row.index);
            std::vector<std::string> items;
            if (moves) items.push_back(std::to_string(27 + row.kind) + "=1");
            items.insert(items.end(), {"8=5", row.item, "group v3 g6"});
            EXPECT_EQ(control.calls, items);
            ptz->ImgPTZ_MouseUp(row.index);
            // The plain stop waits for its move's completion, here its bound.
            clock.Advance(PtzCommands::kMoveWait);
            commands->Tick();
            if (moves) items.insert(items.end(), {std::to_string(27 + row.kind) + "=0", "group v3 g6"});
            EXPECT_EQ(control.calls, items);
            EXPECT_EQ(g_PTZMoveFlag, (std::array<int16_t, 4>{}));
            g_ZelmRecSyncArray.clear();
        }
    }
    EXPECT_TRUE(messages.empty());
}

// The lens decides the target of a Vorn-family command, which then moves by
// steps; a plain two-lens camera showing both lenses gets its side and the
// picture's centre of the wall current at the press.
TEST_F(ConsolePtzTest, TwoLensAndFisheyeCamerasAreSteeredByTheirLens) {
    Caps(kVorn, 1);
    Z(kVorn).iSub_CH_Brand[C(kVorn)] = 20;
    Select(kVorn);
    Forget();
    Click(9);
    ptz->Cmb_LensMode_Click(1);  // "R"
    Click(10);
    EXPECT_EQ(control.calls,
              (std::vector<std::string>{Xml(12290, 3, 0, 5, 0, "left"), Xml(12290, 3, 1, 5, 0, "right")}));

    constexpr int32_t kFish = 64 + 1;
    Caps(kFish, 1);
    FishEye(kFish, "quad:4,0,7", "quad");
    Select(kFish);
    ptz->Cmb_LensMode_Click(2);  // view 3
    Forget();
    Click(0);
    EXPECT_EQ(control.calls, std::vector<std::string>{Xml(12289, 2, 3, 5, 0, "2")});

    // A plain two-lens camera: its lens mode read first, then the items.
    Z(kPlain).iSub_CH_Brand[C(kPlain)] = 20;
    Select(kPlain, 4);
    reads.Answer("left");
    console->iScreenIndex = 1;
    for (const std::string& lensMode : {std::string("left"), std::string("both")}) {
        SCOPED_TRACE(lensMode);
        Forget();
        measured.clear();
        ptz->ImgPTZ_MouseDown(13);
        EXPECT_TRUE(ptz->Busy());
        reads.Answer(lensMode);
        std::vector<std::string> items{"8=5", "11=0", "group v3 g6"};
        if (lensMode == "both") items.insert(items.begin(), {"21=left", "22=640", "23=480"});
        EXPECT_EQ(control.calls, items);
        EXPECT_EQ(measured.back(), "1:4") << "the tile of the wall current now";
    }
}

TEST_F(ConsolePtzTest, RefusedPressesSendNothing) {
    struct Row {
        const char* what;
        bool right;
        bool channel;
        bool reachable;
        int32_t message;
        std::vector<int16_t> buttons;
    };
    std::vector<int16_t> all;
    for (int16_t i = 0; i < 19; ++i) all.push_back(i);
    const std::vector<Row> rows{
        {"no PTZ right", false, true, true, 139, all},
        {"no PTZ channel", true, false, true, 140, all},
        {"the Vorn-family recorder is down", true, true, false, 77, {0, 8, 9, 16}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        right = row.right;
        g_ZelmAlive[1] = row.reachable ? -1 : 0;
        if (row.channel)
            Select(kVorn);
        else
            ptz->PTZChannelClear();
        Forget();
        const PtzSpeedBar bar = ptz->SpeedBar();
        for (const int16_t b : row.buttons) Click(b);
        EXPECT_TRUE(control.calls.empty());
        EXPECT_EQ(messages, std::vector<int32_t>(row.buttons.size(), row.message));
        EXPECT_EQ(ptz->SpeedBar(), bar);
        EXPECT_TRUE(Lens().empty()) << "the joystick keeps its channel";
    }
    // No free handle of the group pool: nothing goes out, one log line.
    right = true;
    Select(kPlain);
    Forget();
    control.nextHandle = -101;
    Click(0);
    EXPECT_TRUE(control.calls.empty());
    EXPECT_EQ(logs.size(), 1u);
    EXPECT_TRUE(messages.empty());
}

TEST_F(ConsolePtzTest, TheSpeedBarFollowsTheCamerasSpeedRange) {
    struct Row {
        std::string range;
        PtzSpeedBar bar;
        int vornSpeed;
        std::string plainSpeed;
        bool logged;
    };
    const std::vector<Row> rows{
        {"", {1, 10, 5, true}, 5, "5", false},
        {"3,3", {1, 10, 1, false}, 1, "1", false},
        {"1,7", {1, 7, 3.5, true}, 4, "3.5", false},
        {"5,9", {5, 9, 5, true}, 5, "5", false},  // half the maximum below the range
        {"x,7", {1, 10, 5, true}, 5, "5", true},
        {"7", {1, 10, 5, true}, 5, "5", true},
        {"9,2", {1, 10, 5, true}, 5, "5", true},
    };
    // The plain item's number is written the same under a comma locale.
    const bool german = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    for (const Row& row : rows) {
        SCOPED_TRACE("range \"" + row.range + "\"");
        Z(kVorn).sCH_PTZ_Speed_Range[C(kVorn)] = row.range;
        Z(kPlain).sCH_PTZ_Speed_Range[C(kPlain)] = row.range;
        logs.clear();
        Select(kVorn);
        EXPECT_EQ(ptz->SpeedBar(), row.bar);
        EXPECT_EQ(logs.size(), row.logged ? 1u : 0u);
        Forget();
        Click(0);
        EXPECT_EQ(control.calls, std::vector<std::string>{Xml(12289, 3, 3, row.vornSpeed, 0)});
        Select(kPlain);
        Forget();
        Click(0);
        EXPECT_EQ(control.calls, (std::vector<std::string>{"8=" + row.plainSpeed, "9=3", "group v3 g6"}));
    }
    if (german) std::setlocale(LC_ALL, "C");
}

TEST_F(ConsolePtzTest, TheMovingRateButtonsStayWithinTheBar) {
    Select(kVorn);
    for (int k = 0; k < 5; ++k) Click(17);
    EXPECT_EQ(ptz->SpeedBar().Value, 10);
    logs.clear();
    Click(17);
    EXPECT_EQ(ptz->SpeedBar().Value, 10) << "refused at the maximum";
    EXPECT_EQ(logs.size(), 1u);
    Forget();
    Click(0);
    EXPECT_EQ(control.calls, std::vector<std::string>{Xml(12289, 3, 3, 10, 0)});
    for (int k = 0; k < 12; ++k) Click(18);
    EXPECT_EQ(ptz->SpeedBar().Value, 1);
    // The moving rate changes the bar of a camera without a speed range too.
    Z(kVorn).sCH_PTZ_Speed_Range[C(kVorn)] = "3,3";
    Select(kVorn);
    Click(17);
    EXPECT_EQ(ptz->SpeedBar(), (PtzSpeedBar{1, 10, 2, false}));
}

// Taking a cell's channel: the caption, the bar and lens list afresh every
// time, the joystick's channel; cells without a PTZ camera disable the panel.
TEST_F(ConsolePtzTest, SelectingACellsChannel) {
    Z(kPlain).iSub_CH_Brand[C(kPlain)] = 20;
    Select(kPlain, 3);
    EXPECT_TRUE(ptz->FrameEnabled());
    EXPECT_EQ(ptz->FrameCaption(), "Preset Point Setting  [NVR :1 CH:3]");
    EXPECT_EQ(ptz->m_lPTZCh, kPlain);
    EXPECT_EQ(ptz->m_lPTZCell, 3);
    EXPECT_EQ(ptz->LensCombo().items, (std::vector<std::string>{"L", "R"}));
    Click(17);
    ptz->Cmb_LensMode_Click(1);
    Select(kPlain, 3);
    EXPECT_EQ(ptz->SpeedBar().Value, 5);
    EXPECT_EQ(ptz->LensCombo().Current(), "L");

    struct Row {
        const char* what;
        int32_t channel;
        std::function<void()> set;
    };
    const std::vector<Row> rows{
        {"a fixed camera", 64 + 5, [] {}},
        {"digital PTZ on in the live view", kVorn, [this] { Z(kVorn).bDigitalPTZ[C(kVorn)] = -1; }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Select(kPlain, 3);
        row.set();
        dravik.ClearCalls();
        emaps.clear();
        Select(row.channel, 5);
        EXPECT_FALSE(ptz->FrameEnabled());
        EXPECT_EQ(ptz->FrameCaption(), "Preset Point Setting");
        EXPECT_EQ(ptz->m_lPTZCh, -1);
        EXPECT_EQ(ptz->m_lPTZCell, 3) << "the cell stays";
        EXPECT_EQ(Lens(), std::vector<std::string>{"PTZChannel(-1)"});
        EXPECT_TRUE(emaps.empty());
        Forget();
        Click(0);
        EXPECT_EQ(messages, std::vector<int32_t>{140});
    }

    Select(kVorn, 2);
    dravik.ClearCalls();
    Select(-1, 6);
    EXPECT_EQ(ptz->m_lPTZCh, -1);
    EXPECT_EQ(ptz->m_lPTZCell, -1);
    EXPECT_FALSE(ptz->FrameEnabled());
    EXPECT_EQ(Lens(), std::vector<std::string>{"PTZChannel(-1)"});
    EXPECT_EQ(emaps, std::vector<int32_t>{-1});
}

// The joystick gets the channel with its lens in one order; a fisheye view
// chosen goes to the streaming control with its mode's flags.
TEST_F(ConsolePtzTest, TheJoystickGetsTheChannelAndItsLens) {
    constexpr int32_t kFish = 64 + 1;
    Z(kFish).sCH_PTZ_PanTilt_Range[C(kFish)] = "0,360";
    Z(kFish).iCH_PTZ_MoveContCap[C(kFish)] = 1;
    FishEye(kFish, "quad:4,0,7;double:2,1,0", "quad");
    Select(kFish);
    EXPECT_EQ(ptz->LensCombo().items, (std::vector<std::string>{"1", "2", "3", "4"}));
    dravik.ClearCalls();
    ptz->Cmb_LensMode_Click(2);
    EXPECT_EQ(Lens(),
              (std::vector<std::string>{"LensViewEnable(1)", "PTZPanTiltRange(0,360)", "PTZContinuousMove(1)",
                                        "LensViewMode(0)", "SetLensView(,0,0,0,0)",
                                        "SetLensView(quad,2,1,1,1)", "PTZChannel(65)"}));
    EXPECT_TRUE(fisheye.asked.empty()) << "the mode was known";

    Z(kFish).sFishEyeMode[C(kFish)] = "double";
    Select(kFish);
    EXPECT_EQ(ptz->LensCombo().items, (std::vector<std::string>{"2", "3"}));

    // A two-lens camera always ends with its lens's view mode.
    Z(kVorn).iSub_CH_Brand[C(kVorn)] = 20;
    Select(kVorn, 1);
    ptz->Cmb_LensMode_Click(1);
    std::vector<std::string> modes;
    for (const std::string& call : Lens())
        if (call.rfind("LensViewMode", 0) == 0) modes.push_back(call);
    EXPECT_EQ(modes.back(), "LensViewMode(2)");
    EXPECT_EQ(measured.back(), "0:1");

    // A plain camera of neither kind asks nothing.
    Forget();
    reads.sent.clear();
    fisheye.asked.clear();
    Select(kPlain);
    ptz->Cmb_LensMode_Click(0);
    EXPECT_TRUE(control.calls.empty());
    EXPECT_TRUE(reads.sent.empty());
    EXPECT_TRUE(fisheye.asked.empty());
    EXPECT_TRUE(ptz->LensCombo().items.empty());
    EXPECT_EQ(Lens().back(), "PTZChannel(2)");
}

// The current mode is read without waiting: the list appears with the
// reply, a reply naming no listed mode or none at all leaves it hidden.
TEST_F(ConsolePtzTest, TheLensListAppearsWithTheModeReply) {
    constexpr int32_t kFish = 1;  // recorder 1 channel 2, plain
    FishEye(kFish, "quad:4,0,7", "");
    struct Row {
        std::string reply;
        std::vector<std::string> items;
    };
    const std::vector<Row> rows{{"quad", {"1", "2", "3", "4"}}, {"panorama", {}}, {"", {}}};
    for (const Row& row : rows) {
        SCOPED_TRACE("reply \"" + row.reply + "\"");
        Z(kFish).sFishEyeMode[C(kFish)].clear();
        fisheye.asked.clear();
        Select(kFish);
        EXPECT_EQ(fisheye.asked, std::vector<std::string>{"0:1"});
        EXPECT_TRUE(ptz->LensCombo().items.empty()) << "nothing until the reply";
        dravik.ClearCalls();
        fisheye.Reply(row.reply);
        EXPECT_EQ(Z(kFish).sFishEyeMode[C(kFish)], row.reply);
        EXPECT_EQ(ptz->LensCombo().items, row.items);
        if (!row.items.empty()) {
            EXPECT_EQ(Lens().at(Lens().size() - 2), "SetLensView(quad,0,1,1,1)");
        }
    }

    // A reply for a channel no longer steered only stores its mode.
    Z(kFish).sFishEyeMode[C(kFish)].clear();
    Select(kFish);
    Select(kPlain);
    fisheye.Reply("quad");
    EXPECT_EQ(Z(kFish).sFishEyeMode[C(kFish)], "quad");
    EXPECT_TRUE(ptz->LensCombo().items.empty());

    // An unreachable Vorn-family recorder: text 77 on every selection.
    constexpr int32_t kVornFish = 64 + 1;
    FishEye(kVornFish, "quad:4,0,7", "");
    g_ZelmAlive[1] = 0;
    fisheye.answer = livegrid::IFishEyeRecorder::Sent::Unreachable;
    messages.clear();
    Select(kVornFish);
    Select(kVornFish);
    EXPECT_EQ(messages, (std::vector<int32_t>{77, 77}));
    EXPECT_EQ(Z(kVornFish).sFishEyeMode[C(kVornFish)], "");
}

}  // namespace
}  // namespace consoleptztest
