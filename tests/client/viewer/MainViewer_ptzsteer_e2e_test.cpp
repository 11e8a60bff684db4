// PTZ steering of the main viewer on the real components against two
// simulated recorders on loopback (plain on 127.0.0.2, Vorn on 127.0.0.3):
// a press in a PTZ tile and its release arrive as the move and its stop
// (also when the move is slow to arrive and the release comes at once),
// the pad's zoom on the plain channel arrives as group 6 through brand 1's
// template, the pad's arrows turn a camera of either family the way they
// point, and press-release pairs by the hundred give every group handle
// back to the pool (the control reports one completion a tick).
#include <QProgressBar>
#include <QStackedWidget>
#include <QTest>
#include <QWheelEvent>

#include "client/grid/FrameVideoMain.h"
#include "client/grid/LiveTiles.h"
#include "client/viewer/PtzController.h"
#include "common/command/SessionTable.h"
#include "common/runtime/AppGlobals.h"
#include "devicecmd/CTamblet2Ctrl.h"
#include "display/PellionCtrl.h"
#include "tests/client/viewer/ViewerEndToEnd.h"
#include "tools/simrec/SimPtz.h"

using namespace std::chrono_literals;

namespace {

using namespace mainviewer;

class PtzSteerEndToEnd : public viewertest::ViewerEndToEnd {
protected:
    void SetUp() override {
        ViewerEndToEnd::SetUp();
        g_UserGroup[0].bPTZEn = -1;
        g_LoginUserGroup = 0;
        const SetupFn twoChannels = [](simrec::RecorderSetup& s) {
            s.channels = {{1, "", true, {}}, {2, "", true, {}}};
        };
        StartRecorders(twoChannels, twoChannels);
        // Two PTZ cameras each that move and zoom until stopped.
        for (ZelmInfo* z :
             {&SimSlot(0, "Zelm", *plain, 2, "Yard"), &SimSlot(1, "CaddowVorn", *vorn, 2, "Hall")})
            for (int c = 0; c < 2; ++c) {
                z->bSub_CH_PTZ[size_t(c)] = -1;
                z->iSub_ChannelID[size_t(c)] = int16_t(c + 1);
                z->iCH_PTZ_MoveContCap[size_t(c)] = 1;
                z->iCH_PTZ_ZoomContCap[size_t(c)] = 1;
            }
        LoadWindow();
        g_ZelmAlive[1] = -1;
    }

    template <class Pred>
    bool Until(Pred done) {
        const auto until = std::chrono::steady_clock::now() + 10s;
        while (!done() && std::chrono::steady_clock::now() < until) Round();
        return done();
    }
    int TileOf(int32_t g) const {
        for (int i = 0; i < livegrid::kTiles; ++i)
            if (form->VideoMain()->Video(i)->lCurrentChannel() == g) return i;
        return -1;
    }
    tamblet::CTamblet2Ctrl& Tamblet() { return Form_COM::Instance().Real()->TambletCtrl1(); }
};

TEST_F(PtzSteerEndToEnd, APressInAPtzTilesRightHalfMovesRightAndItsReleaseStops) {
    form->show();
    Round();
    const int tile = TileOf(64);
    ASSERT_GE(tile, 0);
    pellion::CPellionCtrl* video = form->VideoMain()->Video(tile);
    ASSERT_GT(video->width(), 8);
    const QPoint at(video->width() - 4, video->height() / 2);
    QTest::mousePress(video, Qt::LeftButton, {}, at);
    EXPECT_EQ(model.Tiles().lPTZCh_Enable, 64);
    EXPECT_EQ(form->TabPTZ()->currentIndex(), 0);
    // The operator holds the button a moment: the move arrives first.
    ASSERT_TRUE(Until([&] { return !vorn->Ptz().Moves().empty(); }));
    QTest::mouseRelease(video, Qt::LeftButton, {}, at);
    ASSERT_TRUE(Until([&] { return vorn->Ptz().Moves().size() >= 2; }));
    const std::vector<std::string> moves = vorn->Ptz().Moves();
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(moves[0].rfind("1 12289 Direction=2,Speed=", 0), 0u) << moves[0];
    EXPECT_NE(moves[0].find(",Cont=1"), std::string::npos) << moves[0];
    EXPECT_EQ(moves[1], "1 12289 Direction=1,Speed=1,Cont=2");
    // The joystick follows the channel.
    EXPECT_EQ(Form_COM::Instance().Real()->Dravik().PTZChannel(), 64);

    // The wheel zooms out continuously; the window's PTZ timer stops it
    // half a second after the step. The speed bar took the channel's
    // default range, at 5.
    QWheelEvent wheel(QPointF(at), QPointF(video->mapToGlobal(at)), {}, QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(video, &wheel);
    ASSERT_TRUE(Until([&] { return vorn->Ptz().Moves().size() >= 4; }));
    EXPECT_EQ(vorn->Ptz().Moves()[2], "1 12290 Direction=1,Speed=5,Cont=1");
    EXPECT_EQ(vorn->Ptz().Moves()[3], "1 12290 Direction=1,Speed=1,Cont=2");
}

TEST_F(PtzSteerEndToEnd, AQuickClickOnASlowVornLinkStopsAfterTheMoveArrived) {
    // The move is taken 800 ms late, as on a slow link; the release comes
    // at once. Its stop must not overtake the move.
    vorn->SetPtzMoveDelay(800ms);
    form->show();
    Round();
    const int tile = TileOf(64);
    ASSERT_GE(tile, 0);
    pellion::CPellionCtrl* video = form->VideoMain()->Video(tile);
    const QPoint at(video->width() - 4, video->height() / 2);
    QTest::mousePress(video, Qt::LeftButton, {}, at);
    QTest::mouseRelease(video, Qt::LeftButton, {}, at);
    ASSERT_TRUE(Until([&] { return vorn->Ptz().Moves().size() >= 2; }));
    const std::vector<std::string> moves = vorn->Ptz().Moves();
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(moves[0].rfind("1 12289 Direction=2,Speed=", 0), 0u) << moves[0];
    EXPECT_EQ(moves[1], "1 12289 Direction=1,Speed=1,Cont=2");
    EXPECT_EQ(form->Ptz().MarkedChannel(), -1);
}

TEST_F(PtzSteerEndToEnd, ThePadsZoomInOnThePlainChannelArrivesAsGroupSix) {
    model.Tiles().lPTZCh_Enable = 1;
    QLabel* zoomIn = form->ImgPTZ(9);
    QTest::mousePress(zoomIn, Qt::LeftButton);
    QTest::mouseRelease(zoomIn, Qt::LeftButton);
    ASSERT_TRUE(Until([&] { return plain->Ptz().Moves().size() >= 2; }));
    // The speed bar starts at 3; the stop clears the continuous zoom.
    EXPECT_EQ(plain->Ptz().Moves(),
              (std::vector<std::string>{"2 ptz speed=3&zoom=0&zoomcont=1", "2 ptz zoomcont=0"}));
}

// The pad's arrows through the client's own PTZ command, on a camera of
// each family that moves continuously (channel 1: held, then released)
// and on one that takes one step a press (channel 2): each turns the way it
// points, from where Home leaves the camera.
TEST_F(PtzSteerEndToEnd, ThePadsArrowsTurnTheCameraTheWayTheyPoint) {
    struct Arrow {
        int button;
        const char* name;
        int pan, tilt;  // the signs of the turn
    };
    const Arrow arrows[] = {{0, "Up", 0, 1},           {1, "Down", 0, -1},       {2, "Left", -1, 0},
                            {3, "Right", 1, 0},        {4, "Upper left", -1, 1}, {5, "Upper right", 1, 1},
                            {6, "Lower left", -1, -1}, {7, "Lower right", 1, -1}};
    const auto sign = [](double v) { return v > 0 ? 1 : v < 0 ? -1 : 0; };
    form->show();
    Round();
    for (simrec::SimRecorder* recorder : {plain.get(), vorn.get()}) {
        const int32_t first = recorder == plain.get() ? 0 : 64;
        g_ZelmInfo[size_t(first / 64)].iCH_PTZ_MoveContCap[1] = 0;
        for (const int32_t g : {first, first + 1}) {
            const auto channel = uint16_t(g % 64 + 1);
            model.Tiles().lPTZCh_Enable = g;
            // A press held until its command arrived, then the release and
            // the stop of a continuous move (Home is one step).
            const size_t commands = g == first ? 2 : 1;
            const auto use = [&](int button) {
                const size_t before = recorder->Ptz().Moves().size();
                QTest::mousePress(form->ImgPTZ(button), Qt::LeftButton);
                if (!Until([&] { return recorder->Ptz().Moves().size() > before; })) return false;
                QTest::qWait(20);
                QTest::mouseRelease(form->ImgPTZ(button), Qt::LeftButton);
                return Until([&] {
                    form->Ptz().Tick();
                    return recorder->Ptz().Moves().size() >= before + (button == 8 ? 1 : commands);
                });
            };
            for (const Arrow& a : arrows) {
                SCOPED_TRACE(std::string(recorder == plain.get() ? "plain" : "Vorn") + " channel " +
                             std::to_string(channel) + ", " + a.name);
                ASSERT_TRUE(use(8)) << "Home";
                ASSERT_EQ(recorder->Ptz().Position(channel), simrec::PtzPosition{});
                ASSERT_TRUE(use(a.button));
                ASSERT_TRUE(Until([&] {
                    return sign(recorder->Ptz().Position(channel).tilt) == a.tilt &&
                           sign(recorder->Ptz().Position(channel).pan) == a.pan;
                })) << recorder->Ptz().Moves().back()
                    << ": pan " << recorder->Ptz().Position(channel).pan << ", tilt "
                    << recorder->Ptz().Position(channel).tilt;
            }
        }
    }
}

TEST_F(PtzSteerEndToEnd, PressReleasePairsGiveEveryGroupHandleBack) {
    model.Tiles().lPTZCh_Enable = 0;
    const int32_t free = Tamblet().GetHandleIDCount(0);
    ASSERT_EQ(free, tamblet::kHandleCount);
    PtzController& ptz = form->Ptz();
    constexpr size_t kPairs = 300;
    // Each press held until its move arrived, each release until its stop did.
    for (size_t k = 0; k < kPairs; ++k) {
        ptz.ImgPTZ_MouseDown(3, 1, 0, 0, 0);
        ASSERT_TRUE(Until([&] { return plain->Ptz().Moves().size() == 2 * k + 1; })) << "move " << k;
        ptz.ImgPTZ_MouseUp(3, 1, 0, 0, 0);
        // The stop waits for the move's completion; the window's PTZ timer
        // step is run at each round rather than every 100 ms.
        ASSERT_TRUE(Until([&] {
            ptz.Tick();
            return plain->Ptz().Moves().size() == 2 * k + 2;
        })) << "stop "
            << k;
    }
    ASSERT_TRUE(Until([&] { return Tamblet().GetHandleIDCount(0) == free; }))
        << Tamblet().GetHandleIDCount(0) << " of " << free << " free";
    const std::vector<std::string> moves = plain->Ptz().Moves();
    ASSERT_EQ(moves.size(), 2 * kPairs);
    EXPECT_EQ(moves.front(), "1 ptz speed=3&move=2&movecont=1");
    EXPECT_EQ(moves.back(), "1 ptz movecont=0");

    // A recorder that refuses them: nothing moves, every handle comes back.
    plain->Ptz().SetFailing(true);
    for (int k = 0; k < 5; ++k) {
        ptz.ImgPTZ_MouseDown(3, 1, 0, 0, 0);
        ptz.ImgPTZ_MouseUp(3, 1, 0, 0, 0);
        ASSERT_TRUE(Until([&] {
            ptz.Tick();
            return ptz.MarkedChannel() == -1 && Tamblet().GetHandleIDCount(0) == free;
        })) << k;
    }
    EXPECT_EQ(plain->Ptz().Moves().size(), 2 * kPairs);
}

}  // namespace
