// The console's PTZ panel on the real components against two simulated
// recorders on loopback (plain on 127.0.0.2, Vorn on 127.0.0.3), the
// console offscreen on a station of two monitors: a press on a wall cell
// makes its camera the panel's; Up pressed and released arrives at the Vorn
// recorder as the continuous move and its stop, and so does a joystick's
// push on the panel's channel; the zoom of a plain camera
// arrives as its PTZ request with the items in the template's order; a
// fisheye camera's current mode is read from its recorder and the view
// chosen reaches the streaming control; and press-release pairs by the
// hundred give every group handle back to the pool.
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include "client/startup/StartupGlobals.h"
#include "client/viewer/HostPtzRequests.h"
#include "client/wall/ConsolePtzPanel.h"
#include "client/wall/Form_Console.h"
#include "common/command/PtzCommands.h"
#include "common/command/SessionTable.h"
#include "common/config/Module_DB_Access_FullScreen.h"
#include "common/config/Module_DB_Access_ScreenLayout.h"
#include "common/host/DravikPtzJoystick.h"
#include "common/host/HostPtzCommandControl.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/Module_GetMonitorInfo.h"
#include "devicecmd/CTamblet2Ctrl.h"
#include "streaming/JoystickPtz.h"
#include "tests/client/viewer/ViewerEndToEnd.h"
#include "tools/simrec/SimPtz.h"

using namespace std::chrono_literals;

namespace consoleptze2e {
namespace {

// Wall 0 in split 4: plain channel 1, Vorn channel 1, Vorn channel 2 (a
// fisheye camera), plain channel 2 (a fisheye camera).
class ConsolePtzEndToEnd : public viewertest::ViewerEndToEnd {
protected:
    void SetUp() override {
        ViewerEndToEnd::SetUp();
        g_UserGroup[0].bPTZEn = -1;
        g_LoginUserGroup = 0;
        const SetupFn twoChannels = [](simrec::RecorderSetup& s) {
            s.channels = {{1, "", true, {}}, {2, "", true, {}}};
        };
        StartRecorders(twoChannels, twoChannels);
        for (simrec::SimRecorder* sim : {plain.get(), vorn.get()}) {
            simrec::PtzChannelSetup fish;
            fish.fishEyeMode = "quad";
            sim->Ptz().SetChannel(2, fish);
        }
        for (ZelmInfo* z :
             {&SimSlot(0, "Zelm", *plain, 2, "Yard"), &SimSlot(1, "CaddowVorn", *vorn, 2, "Hall")})
            for (size_t c = 0; c < 2; ++c) {
                z->bSub_CH_PTZ[c] = -1;
                z->iSub_ChannelID[c] = int16_t(c + 1);
                z->iCH_PTZ_MoveContCap[c] = 1;
                z->iCH_PTZ_ZoomContCap[c] = 1;
                if (c == 1) {
                    z->sSub_CH_MD_FishEyeModeList[c] = "original:1,0,0;quad:4,0,7";
                    Module_DB_Access::FishEyeModeListPaser(z->FishEyeModeList[c],
                                                           z->sSub_CH_MD_FishEyeModeList[c]);
                }
            }
        LoadWindow();
        g_ZelmAlive[1] = -1;

        Module_GetMonitorInfo::BuildMonitorTable(2, {{0, 0, 1920, 1080}, {1920, 0, 3840, 1080}});
        g_ScreenConsole = 1;
        g_ScreenVideoWall = {2};
        g_VideoWallTileState.assign(1, WallTileInfo{});
        g_VideoWallInfo = {Module_DB_Access::DefaultVideoWall(0)};
        g_VideoWallInfo[0].iDS_FixDisplayMode = 0;
        g_VideoWallInfo[0].iSplit = 4;
        g_VideoWallInfo[0].Channel.fill(-1);
        for (const auto& [cell, g] :
             std::vector<std::pair<size_t, int32_t>>{{0, 0}, {1, 64}, {2, 65}, {3, 1}})
            g_VideoWallInfo[0].Channel[cell] = g;
        StartupGlobals::SizeWindowState(2);

        dravik::DravikControl* d = &Form_COM::Instance().Real()->Dravik();
        joystick = std::make_unique<DravikPtzJoystick>([d] { return d; });
        commands = std::make_unique<PtzCommands>(
            PtzCommands::Seams{&control, &requests, joystick.get(), {}, {}, nullptr});
        wall::ConsolePtz::Seams ptz;
        ptz.commands = commands.get();
        ptz.joystick = joystick.get();
        ptz.pictureSize = [](int16_t, int) { return std::pair<int, int>(1280, 960); };
        ptz.message = [this](int32_t text) { messages.push_back(text); };
        console = std::make_unique<Form_Console>(wall::ConsoleLogic::Seams{}, std::move(ptz));
        console->setAttribute(Qt::WA_DeleteOnClose, false);
        console->Form_Load();
        console->show();
        Round();
    }
    void TearDown() override {
        console.reset();
        commands.reset();
        ViewerEndToEnd::TearDown();
    }

    // Runs the host, the panel's PTZ timer step included, until `done` holds.
    template <class Pred>
    bool Until(Pred done) {
        const auto until = std::chrono::steady_clock::now() + 10s;
        while (!done() && std::chrono::steady_clock::now() < until) {
            Round();
            requests.Poll();
            commands->Tick();
        }
        return done();
    }
    wall::ConsolePtzPanel& Panel() { return console->PtzPanel(); }
    // A left press on cell `cell` (0 to 3) of wall 0's 2 x 2 grid.
    void PressCell(int cell) {
        QTableWidget* grid = console->Grid_VideoWall(0);
        const QRect box = grid->visualItemRect(grid->item(cell / 2, cell % 2));
        QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, box.center());
        QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, box.center());
    }
    void Click(int button) {
        QTest::mousePress(Panel().ImgPTZ(button), Qt::LeftButton);
        QTest::mouseRelease(Panel().ImgPTZ(button), Qt::LeftButton);
    }
    dravik::LensState& Lens() { return Form_COM::Instance().Real()->Dravik().Joystick()->Lens(); }
    tamblet::CTamblet2Ctrl& Tamblet() { return Form_COM::Instance().Real()->TambletCtrl1(); }

    HostPtzCommandControl control;
    mainviewer::HostPtzRequests requests;
    std::unique_ptr<DravikPtzJoystick> joystick;
    std::unique_ptr<PtzCommands> commands;
    std::unique_ptr<Form_Console> console;
    std::vector<int32_t> messages;
};

TEST_F(ConsolePtzEndToEnd, UpOnAVornCellsCameraMovesUntilReleased) {
    EXPECT_FALSE(Panel().Frame_PTZ()->isEnabled()) << "no PTZ channel yet";
    PressCell(1);
    EXPECT_TRUE(Panel().Frame_PTZ()->isEnabled());
    EXPECT_EQ(Panel().Frame_PTZ()->title().toStdString(), "Preset Point Setting  [NVR :2 CH:1]");
    EXPECT_EQ(Form_COM::Instance().Real()->Dravik().PTZChannel(), 64);
    QTest::mousePress(Panel().ImgPTZ(0), Qt::LeftButton);
    ASSERT_TRUE(Until([&] { return !vorn->Ptz().Moves().empty(); }));
    QTest::mouseRelease(Panel().ImgPTZ(0), Qt::LeftButton);
    ASSERT_TRUE(Until([&] { return vorn->Ptz().Moves().size() >= 2; }));
    EXPECT_EQ(vorn->Ptz().Moves(), (std::vector<std::string>{"1 12289 Direction=3,Speed=5,Cont=1",
                                                             "1 12289 Direction=1,Speed=1,Cont=2"}));
    EXPECT_TRUE(messages.empty());

    // The joystick's actions steer the panel's channel through the same path.
    joystick->SetCommands(commands.get());
    dravik::PtzAction action;
    action.kind = dravik::PtzAction::Kind::Move;
    action.globalChannel = 64;
    action.direction = 3;
    action.speed = 4;
    joystick->SendPtzAction(action, {});
    action.kind = dravik::PtzAction::Kind::Stop;
    joystick->SendPtzAction(action, {});
    ASSERT_TRUE(Until([&] { return vorn->Ptz().Moves().size() >= 4; }));
    EXPECT_EQ(vorn->Ptz().Moves()[2], "1 12289 Direction=3,Speed=4,Cont=1");
    EXPECT_EQ(vorn->Ptz().Moves()[3], "1 12289 Direction=1,Speed=1,Cont=2");

    // An empty split change releases the channel and the joystick.
    console->ChangeSplitMode(0, 4);
    EXPECT_FALSE(Panel().Frame_PTZ()->isEnabled());
    EXPECT_EQ(Form_COM::Instance().Real()->Dravik().PTZChannel(), -1);
}

TEST_F(ConsolePtzEndToEnd, APlainCamerasZoomArrivesAsItsPtzRequest) {
    PressCell(0);
    Click(9);
    ASSERT_TRUE(Until([&] { return plain->Ptz().Moves().size() >= 2; }));
    EXPECT_EQ(plain->Ptz().Moves(),
              (std::vector<std::string>{"1 ptz speed=5&zoom=0&zoomcont=1", "1 ptz zoomcont=0"}));
}

// The mode is read from the recorder; the view chosen reaches the streaming
// control with the mode's flags, and then steers the camera.
TEST_F(ConsolePtzEndToEnd, AFisheyeViewChosenReachesTheStreamingControl) {
    for (const int cell : {2, 3}) {
        SCOPED_TRACE(cell == 2 ? "Vorn family" : "plain family");
        const int32_t g = g_VideoWallInfo[0].Channel[size_t(cell)];
        PressCell(cell);
        QComboBox* lens = Panel().Cmb_LensMode();
        ASSERT_TRUE(Until([&] { return lens->isVisible(); }));
        EXPECT_EQ(g_ZelmInfo[size_t(g / 64)].sFishEyeMode[1], "quad");
        ASSERT_EQ(lens->count(), 4);
        EXPECT_EQ(lens->itemText(3), "4");
        lens->setCurrentIndex(2);
        emit lens->activated(2);
        EXPECT_EQ(Lens().fisheyeMode, "quad");
        EXPECT_EQ(Lens().fisheyeView, 2);
        EXPECT_EQ(Lens().flags, 7);
        EXPECT_EQ(Form_COM::Instance().Real()->Dravik().PTZChannel(), g);
    }
    // The chosen view steers the Vorn camera: its target, one step.
    PressCell(2);
    ASSERT_TRUE(Until([&] { return Panel().Cmb_LensMode()->isVisible(); }));
    emit Panel().Cmb_LensMode()->activated(2);
    Click(2);
    ASSERT_TRUE(Until([&] { return !vorn->Ptz().Moves().empty(); }));
    EXPECT_EQ(vorn->Ptz().Moves(), std::vector<std::string>{"2 12289 Direction=1,Speed=5,Cont=0,Target=2"});
}

// A mode reply held back past the read's bound: the console's timers run
// on meanwhile, and neither the bound nor the late reply shows a list.
TEST_F(ConsolePtzEndToEnd, AModeReplyHeldBackPastItsBoundShowsNoList) {
    plain->SetReplyDelay(5s);
    int ticks = 0;
    QTimer pace;
    pace.setInterval(10);
    QObject::connect(&pace, &QTimer::timeout, [&] { ++ticks; });
    pace.start();
    PressCell(3);
    // The press came back before the recorder answered.
    EXPECT_TRUE(Panel().Frame_PTZ()->isEnabled());
    EXPECT_EQ(g_ZelmInfo[0].sFishEyeMode[1], "");
    const auto past = std::chrono::steady_clock::now() + 6s;
    Until([&] { return std::chrono::steady_clock::now() >= past; });
    // No count of ticks: a loaded machine sets it. A read that blocked the
    // window would have let none through, and the press above came back
    // before the recorder answered.
    EXPECT_GT(ticks, 0) << "a 10 ms timer of the window ticked on";
    EXPECT_FALSE(Panel().Cmb_LensMode()->isVisible());
    EXPECT_EQ(g_ZelmInfo[0].sFishEyeMode[1], "");
    plain->SetReplyDelay(0ms);
}

TEST_F(ConsolePtzEndToEnd, PressReleasePairsGiveEveryGroupHandleBack) {
    PressCell(0);
    // What the windows asked on their own schedule has completed first.
    const int32_t free = tamblet::kHandleCount;
    ASSERT_TRUE(Until([&] { return Tamblet().GetHandleIDCount(0) == free; }));
    constexpr size_t kPairs = 300;
    wall::ConsolePtz& ptz = Panel().Logic();
    for (size_t k = 0; k < kPairs; ++k) {
        ptz.ImgPTZ_MouseDown(3);
        ASSERT_TRUE(Until([&] { return plain->Ptz().Moves().size() == 2 * k + 1; })) << "move " << k;
        ptz.ImgPTZ_MouseUp(3);
        ASSERT_TRUE(Until([&] { return plain->Ptz().Moves().size() == 2 * k + 2; })) << "stop " << k;
    }
    ASSERT_TRUE(Until([&] { return Tamblet().GetHandleIDCount(0) == free; }))
        << Tamblet().GetHandleIDCount(0) << " of " << free << " free";
    EXPECT_EQ(plain->Ptz().Moves().front(), "1 ptz speed=5&move=2&movecont=1");
    EXPECT_EQ(plain->Ptz().Moves().back(), "1 ptz movecont=0");
}

}  // namespace
}  // namespace consoleptze2e
