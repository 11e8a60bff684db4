// The preset page of the main viewer on the real components against two
// simulated recorders on loopback: a plain "Zelm" one answering group 8 and
// "presetseq", a "CaddowVorn" one with named presets and a patrol. The page
// shows the recorder's presets, a choice arrives as the go-to, Patrol flips
// the recorder's state and the caption and turns the camera from preset to
// preset, and a tile drag during a patrol stops it.
#include <QComboBox>
#include <QPushButton>
#include <QTest>

#include "client/grid/FrameVideoMain.h"
#include "client/grid/LiveTiles.h"
#include "common/command/SessionTable.h"
#include "common/runtime/AppGlobals.h"
#include "tests/client/viewer/ViewerEndToEnd.h"
#include "tests/support/MouseDrag.h"
#include "tools/simrec/SimPtz.h"

using namespace std::chrono_literals;

namespace {

using namespace mainviewer;

class PtzEndToEnd : public viewertest::ViewerEndToEnd {
protected:
    void SetUp() override {
        ViewerEndToEnd::SetUp();
        g_UserGroup[0].bPTZEn = -1;
        g_LoginUserGroup = 0;
        const SetupFn twoChannels = [](simrec::RecorderSetup& s) {
            s.channels = {{1, "", true, {}}, {2, "", true, {}}};
        };
        StartRecorders(twoChannels, twoChannels);
        simrec::PtzChannelSetup door, hall;
        door.presets = {{1, "Door"}, {2, ""}, {3, "Gate"}};
        door.sequence = {1, 3};
        hall.presets = {{1, "Hall"}, {2, ""}, {3, "Stairs"}};
        plain->Ptz().SetChannel(2, door);
        vorn->Ptz().SetChannel(1, hall);
        // Two PTZ cameras each, channel ids = channel numbers.
        for (ZelmInfo* z :
             {&SimSlot(0, "Zelm", *plain, 2, "Yard"), &SimSlot(1, "CaddowVorn", *vorn, 2, "Hall")})
            for (int c = 0; c < 2; ++c) {
                z->bSub_CH_PTZ[size_t(c)] = -1;
                z->iSub_ChannelID[size_t(c)] = int16_t(c + 1);
            }
        LoadWindow();
        g_ZelmAlive[1] = -1;
    }

    // Runs the host until `done` holds (bounded).
    template <class Pred>
    bool Until(Pred done) {
        const auto until = std::chrono::steady_clock::now() + 10s;
        while (!done() && std::chrono::steady_clock::now() < until) Round();
        return done();
    }
    bool Loaded() {
        return Until([&] { return !form->PtzPanel().State().busy; });
    }
    std::vector<std::string> Presets() const {
        std::vector<std::string> out;
        for (int i = 0; i < form->cmbPreset()->count(); ++i)
            out.push_back(form->cmbPreset()->itemText(i).toStdString());
        return out;
    }
};

TEST_F(PtzEndToEnd, VornPresetsGoToPatrolAndTheDragStop) {
    // The PRESET tab chooses the first recorder; the operator the second.
    form->lbTabSelect_Click(6);
    ASSERT_TRUE(Loaded());
    emit form->CmbPtz_Zelm()->activated(1);
    ASSERT_TRUE(Loaded());
    EXPECT_EQ(form->CmbPtz_CH()->currentText(), "1:Cam1");
    EXPECT_EQ(Presets(),
              (std::vector<std::string>{"1:Hall", "2:", "3:Stairs", "4:", "5:", "6:", "7:", "8:"}));
    EXPECT_TRUE(form->Cmd_Patrol()->isEnabled());
    EXPECT_EQ(form->Cmd_Patrol()->text(), "Start");
    EXPECT_TRUE(vorn->Ptz().GoTos().empty()) << "the channel choice moves nothing";

    emit form->cmbPreset()->activated(2);
    ASSERT_TRUE(Until([&] { return !vorn->Ptz().GoTos().empty(); }));
    EXPECT_EQ(vorn->Ptz().GoTos(), std::vector<std::string>{"1,3,3"});  // the speed bar starts at 3

    form->Cmd_Patrol()->click();
    ASSERT_TRUE(Loaded());
    EXPECT_EQ(form->Cmd_Patrol()->text(), "Stop");
    ASSERT_TRUE(Until([&] { return vorn->Ptz().Channel(1).patrolState == 1; }));
    // The patrol turns the camera through the named presets, 5 s each.
    EXPECT_EQ(vorn->Ptz().Position(1).preset, "1 Hall");
    const auto before = std::chrono::steady_clock::now();
    ASSERT_TRUE(Until([&] { return vorn->Ptz().Position(1).preset == "3 Stairs"; }));
    EXPECT_GE(std::chrono::steady_clock::now() - before, 4s);

    // A tile dragged with the mouse releases the panel and stops the patrol.
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    QWidget* from = form->VideoMain()->Video(3);
    QWidget* onto = form->VideoMain()->Video(2);
    ASSERT_TRUE(testsupport::DropsWithMouse(from, from->rect().center(), onto, onto->rect().center()));
    EXPECT_EQ(form->CmbPtz_Zelm()->currentIndex(), -1);
    EXPECT_EQ(form->CmbPtz_CH()->count(), 4);
    ASSERT_TRUE(Until([&] { return vorn->Ptz().Channel(1).patrolState == 0; }));
}

TEST_F(PtzEndToEnd, PlainPresetsAndSequenceSwitch) {
    emit form->CmbPtz_Zelm()->activated(0);
    emit form->CmbPtz_CH()->activated(1);
    ASSERT_TRUE(Loaded());
    EXPECT_EQ(Presets(), (std::vector<std::string>{"1:Door", "3:Gate"}));
    EXPECT_TRUE(form->Cmd_Patrol()->isEnabled());
    EXPECT_EQ(form->Cmd_Patrol()->text(), "Start");

    emit form->cmbPreset()->activated(1);
    ASSERT_TRUE(Until([&] { return !plain->Ptz().GoTos().empty(); }));
    EXPECT_EQ(plain->Ptz().GoTos(), std::vector<std::string>{"2,3,3,Gate"});

    form->Cmd_Patrol()->click();
    ASSERT_TRUE(Loaded());
    EXPECT_EQ(form->Cmd_Patrol()->text(), "Stop");
    ASSERT_TRUE(Until([&] { return plain->Ptz().Channel(2).presetSeq; }));
    EXPECT_EQ(plain->Ptz().Position(2).preset, "1 Door") << "the sequence starts at its first preset";

    // A failing recorder: no presets, Patrol disabled, "Start".
    plain->Ptz().SetFailing(true);
    emit form->CmbPtz_CH()->activated(1);
    ASSERT_TRUE(Loaded());
    EXPECT_TRUE(Presets().empty());
    EXPECT_FALSE(form->Cmd_Patrol()->isEnabled());
    EXPECT_EQ(form->Cmd_Patrol()->text(), "Start");
}

}  // namespace
