// Mouse PTZ in a full-screen window of the main client on its real parts,
// offscreen, with the main viewer closed, against two simulated recorders:
// a plain one on 127.0.0.2 and a Vorn-family one on 127.0.0.3, each with a
// PTZ camera that moves and zooms until stopped. A press in the Vorn
// camera's pane and its release arrive as the move and its stop, and the
// joystick then steers that camera through the same path; a press and
// a release on the plain camera's pane, then a wheel step over another pane,
// arrive as group 6 through brand 1's template; wheel steps and releases by
// the hundred give every group handle back to the pool.
#include "client/fullscreen/Form_FullScreen.h"
#include "client/fullscreen/FullScreenWindows.h"
#include "client/startup/ClientWindows.h"
#include "common/command/PtzCommands.h"
#include "common/command/SessionTable.h"
#include "devicecmd/CTamblet2Ctrl.h"
#include "display/PellionCtrl.h"
#include "session/media/JCTL.h"
#include "streaming/Dravik.h"
#include "tests/client/startup/RunningClient.h"
#include "tests/client/startup/TwoRecorderStation.h"
#include "tools/simrec/SimPtz.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QWheelEvent>

#include <thread>

namespace {

using namespace std::chrono_literals;
using startuptest::WaitFor;

// Runs the host's tick, the program's PTZ tick and the event loop until
// `done` holds (bounded).
template <class Done>
bool PtzUntil(ClientWindows& windows, Done done) {
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        Form_COM::Instance().Timer100_Timer();
        windows.ptzCommands().Tick();
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

void Wheel(pellion::CPellionCtrl* tile, int delta) {
    const QPointF at(tile->width() / 2.0, tile->height() / 2.0);
    QWheelEvent wheel(at, tile->mapToGlobal(at), {}, QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(tile, &wheel);
}

TEST(FullScreenPtzEndToEnd, PressesReleasesAndTheWheelSteerBothFamiliesAndGiveEveryHandleBack) {
    startuptest::TwoRecorderStation station;
    station.deviceTypes = {"Zelm", "CaddowVorn"};
    ASSERT_TRUE(station.Start());
    ASSERT_TRUE(startuptest::TwoRecorderStation::Execute("UPDATE UserGroup SET bPTZEn = -1"));
    ASSERT_TRUE(startuptest::TwoRecorderStation::Execute(
        "UPDATE Zelm SET bSub_CH_PTZ = -1, iCH_PTZ_MoveContCap = 1, iCH_PTZ_ZoomContCap = 1"));
    startuptest::TwoRecorderStation::InstallImages();
    startuptest::RunningClient client;
    ClientWindows& windows = client.windows;
    ASSERT_TRUE(startuptest::StartAndLogIn(windows));
    // The full-screen window steers without the main viewer.
    windows.UnloadMainViewer();
    ASSERT_TRUE(windows.fullScreens().Open(0));
    Form_FullScreen* w = windows.fullScreens().Window(0);
    ASSERT_NE(w, nullptr);
    // The default layout: the plain camera in pane 1, the Vorn one in pane 2.
    pellion::CPellionCtrl* plainPane = w->Video(0);
    pellion::CPellionCtrl* vornPane = w->Video(1);
    ASSERT_TRUE(
        WaitFor([&] { return plainPane->lCurrentChannel() == 0 && vornPane->lCurrentChannel() == 64; }, 10s));
    ASSERT_TRUE(WaitFor([] { return g_ZelmAlive[1] != 0; }, 15s)) << "the Vorn recorder is not reachable";
    simrec::SimPtz& vorn = station.recorders[1]->Ptz();
    simrec::SimPtz& plain = station.recorders[0]->Ptz();

    // A press in the Vorn pane's right half, held until the move arrived.
    const QPoint right(vornPane->width() - 4, vornPane->height() / 2);
    QTest::mousePress(vornPane, Qt::LeftButton, {}, right);
    EXPECT_EQ(w->Logic().lPTZChannel, 64);
    ASSERT_TRUE(PtzUntil(windows, [&] { return !vorn.Moves().empty(); }));
    QTest::mouseRelease(vornPane, Qt::LeftButton, {}, right);
    ASSERT_TRUE(PtzUntil(windows, [&] { return vorn.Moves().size() >= 2; }));
    std::vector<std::string> moves = vorn.Moves();
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(moves[0].rfind("1 12289 Direction=2,Speed=", 0), 0u) << moves[0];
    EXPECT_NE(moves[0].find(",Cont=1"), std::string::npos) << moves[0];
    EXPECT_EQ(moves[1], "1 12289 Direction=1,Speed=1,Cont=2");
    // The joystick follows the channel, and steers it through the same
    // path: the stick to the right, then back at the centre.
    dravik::Dravik& control = Form_COM::Instance().Real()->Dravik();
    EXPECT_EQ(control.PTZChannel(), 64);
    ASSERT_NE(control.Joystick(), nullptr);
    JoystickState stick;
    stick.panSpeed = 5;
    stick.panDirection = 2;
    control.Joystick()->OnReport(stick);
    ASSERT_TRUE(PtzUntil(windows, [&] { return vorn.Moves().size() >= 3; }));
    control.Joystick()->OnReport(JoystickState{.panStop = true});
    ASSERT_TRUE(PtzUntil(windows, [&] { return vorn.Moves().size() >= 4; }));
    moves = vorn.Moves();
    EXPECT_EQ(moves[2], "1 12289 Direction=2,Speed=5,Cont=1");
    EXPECT_EQ(moves[3], "1 12289 Direction=1,Speed=1,Cont=2");

    // The plain pane: a press at its centre and the release, then a wheel
    // step over the Vorn pane zooms the plain camera out; the window's PTZ
    // tick stops it half a second later.
    const QPoint centre(plainPane->width() / 2, plainPane->height() / 2);
    QTest::mousePress(plainPane, Qt::LeftButton, {}, centre);
    ASSERT_TRUE(PtzUntil(windows, [&] { return !plain.Moves().empty(); }));
    QTest::mouseRelease(plainPane, Qt::LeftButton, {}, centre);
    ASSERT_TRUE(PtzUntil(windows, [&] { return plain.Moves().size() >= 2; }));
    Wheel(vornPane, 120);
    ASSERT_TRUE(PtzUntil(windows, [&] { return plain.Moves().size() >= 4; }));
    EXPECT_EQ(plain.Moves(),
              (std::vector<std::string>{"1 ptz speed=0&move=3&movecont=1", "1 ptz movecont=0",
                                        "1 ptz speed=10&zoom=1&zoomcont=1", "1 ptz zoomcont=0"}));
    EXPECT_EQ(vorn.Moves().size(), 4u);

    // Wheel steps and releases by the hundred, each step held until its
    // zoom arrived, each release until its stop did: the pool is whole again.
    tamblet::CTamblet2Ctrl& tamblet = Form_COM::Instance().Real()->TambletCtrl1();
    ASSERT_TRUE(PtzUntil(windows, [&] { return tamblet.GetHandleIDCount(0) == tamblet::kHandleCount; }));
    fullscreen::FullScreenLogic& logic = w->Logic();
    constexpr size_t kSteps = 300;
    const size_t before = plain.Moves().size();
    for (size_t k = 0; k < kSteps; ++k) {
        logic.Video_OnMouseWheelEvent(1, 64, 0, k % 2 ? 120 : -120, 0, 0);
        ASSERT_TRUE(PtzUntil(windows, [&] { return plain.Moves().size() == before + 2 * k + 1; })) << k;
        logic.Video_MouseUp(2, 1, 0, 0, 0);
        ASSERT_TRUE(PtzUntil(windows, [&] { return plain.Moves().size() == before + 2 * k + 2; })) << k;
    }
    ASSERT_TRUE(PtzUntil(windows, [&] { return tamblet.GetHandleIDCount(0) == tamblet::kHandleCount; }))
        << tamblet.GetHandleIDCount(0) << " of " << tamblet::kHandleCount << " free";
    EXPECT_EQ(plain.Moves().back(), "1 ptz zoomcont=0");
    windows.fullScreens().UnloadAll();
}

}  // namespace
