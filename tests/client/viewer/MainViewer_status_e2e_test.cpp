// The main viewer's side panel on the real components against two simulated
// recorders on loopback, a plain "Zelm" one and a "CaddowVorn" one: the tree
// lists both with their channels; choosing one colours its channels from
// its answer at the next tick and follows a camera that drops; a silent
// recorder never has two requests outstanding, and it and its channels turn
// grey within its request's time-out; a tree node's drag carries what a
// tile reads.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

#include <chrono>
#include <thread>

#include "client/service/Form_Service.h"
#include "client/viewer/Form_MainViewer.h"
#include "client/viewer/ViewerGlobals.h"
#include "common/command/SessionTable.h"
#include "common/config/Module_DB_Access_Users.h"
#include "common/host/Form_COM.h"
#include "common/host/RealComponents.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "devicecmd/CgiEngine.h"
#include "streaming/Dravik.h"
#include "tests/client/service/RealComponentsTest.h"
#include "tests/client/viewer/ViewerFakes.h"
#include "tests/support/AheadClock.h"
#include "tools/simrec/SimRecorder.h"

using namespace std::chrono_literals;

namespace {

using namespace mainviewer;

class StatusEndToEnd : public servicetest::RealComponentsTest {
protected:
    void SetUp() override {
        RealComponentsTest::SetUp();
        plain = StartSim("127.0.0.2", {{1, "", true, {}}, {2, "", false, {}}, {3, "", true, {}}});
        vorn = StartSim("127.0.0.3", {{1, "", true, {}}, {2, "", false, {}}});
        const int64_t now = rt::GetClock().Now().sec;
        plain->SetRecordings(3, {{now - 60, now + 3600}});
        SimSlot(0, "Zelm", *plain, 3, "Yard");
        SimSlot(1, "CaddowVorn", *vorn, 2, "Hall");
        Form_COM::Install(RealComponents::Factory(&service), &service);
        Form_COM& com = Form_COM::Instance();
        ASSERT_TRUE(service.Form_Load({&com.Host(), &com.Real()->Dravik(), servicetest::kOffsets, {}}));
        form = std::make_unique<Form_MainViewer>(model, com.Real()->Dravik(), shell);
        form->Form_Load();
        // The test runs the status ticks itself.
        form->Timer_CH_Status().stop();
        form->Timer_Zelm_Status().stop();
    }
    void TearDown() override {
        form.reset();
        Form_COM::Unload();
        plain.reset();
        vorn.reset();
        // The components' threads are gone: none reads the clock a test set.
        rt::SetClock(nullptr);
        RealComponentsTest::TearDown();
    }

    void Round() {
        Form_COM::Instance().Timer100_Timer();
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(2ms);
    }
    // Runs the host until slot's request is answered (bounded).
    bool Answered(int16_t slot) {
        const auto until = std::chrono::steady_clock::now() + 10s;
        while (model.Status().RequestPending(slot) && std::chrono::steady_clock::now() < until) Round();
        // The reply is routed on the tick that frees its entry.
        return !model.Status().RequestPending(slot);
    }
    // Runs the host until the service window's alive check has found slot's
    // recorder taking connections (bounded): its cell is blue only then.
    bool Alive(int16_t slot) {
        const auto until = std::chrono::steady_clock::now() + 10s;
        const auto alive = [slot] {
            return g_ZelmAlive[size_t(slot)] == -1 && g_ZelmInfo[size_t(slot)].bAlive != 0;
        };
        while (!alive() && std::chrono::steady_clock::now() < until) Round();
        return alive();
    }
    QColor Cell(int channel) const {
        const int k = channel - 1;
        return form->Grid_CHStatus()->item(2 * (k / 4), 2 * (k % 4))->background().color();
    }
    // Recorder n's cell of the 4 x 4 recorder grid.
    QTableWidgetItem* RecorderItem(int n) const {
        return form->Grid_ZelmStatus()->item(2 * ((n - 1) / 4), 2 * ((n - 1) % 4));
    }
    QColor RecorderCell(int n) const { return RecorderItem(n)->background().color(); }
    // The operator's click on recorder n's cell.
    void ClickRecorder(int n) {
        QTableWidget* grid = form->Grid_ZelmStatus();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualItemRect(RecorderItem(n)).center());
    }
    static int Outstanding() {
        return int(
            std::count_if(g_VornRecSyncArray.begin(), g_VornRecSyncArray.end(),
                          [](const RecSyncItem& e) { return e.lHandleID >= 0 && e.sKind == kCamStatusTag; }));
    }
    size_t CamStatusRequests() const {
        size_t n = 0;
        for (const auto& r : plain->Requests())
            n += r.kind == simrec::LoggedRequest::Http && r.text.find("/camstatus.cgi") != std::string::npos;
        return n;
    }

    // A test may put the clock ahead; it outlives every component.
    testsupport::AheadClock clock;
    Form_Service service;
    std::unique_ptr<simrec::SimRecorder> plain;
    std::unique_ptr<simrec::SimRecorder> vorn;
    viewertest::Record rec;
    viewertest::FakeShell shell{rec};
    MainViewerModel model;
    std::unique_ptr<Form_MainViewer> form;
};

TEST_F(StatusEndToEnd, TheTreeListsBothRecordersWithTheirChannels) {
    QTreeWidget* tree = form->TreeDeviceList();
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    QTreeWidgetItem* root = tree->topLevelItem(0);
    EXPECT_EQ(root->text(0), "Caddow Feltmark");
    EXPECT_TRUE(root->isExpanded());
    ASSERT_EQ(root->childCount(), 2);
    EXPECT_EQ(root->child(0)->text(0), "NVR - 1 Yard");
    EXPECT_EQ(root->child(0)->childCount(), 3);
    EXPECT_EQ(root->child(1)->text(0), "NVR - 2 Hall");
    EXPECT_EQ(root->child(1)->child(1)->text(0), "CH:2-Cam2");
    EXPECT_EQ(root->child(1)->child(1)->data(0, Qt::UserRole).toString(), "CH0065");
    // What a drag of that node hands a tile.
    const auto payload = ReadDragData(kTreeDragFormat, "CH0065");
    ASSERT_TRUE(payload);
    EXPECT_EQ(payload->source, "TreeDeviceList");
    EXPECT_EQ(payload->key, "CH0065");
}

TEST_F(StatusEndToEnd, ChoosingARecorderColoursItsChannelsAndFollowsADroppedCamera) {
    form->lbTabSelect_Click(3);
    emit form->Grid_ZelmStatus()->cellClicked(0, 0);
    EXPECT_EQ(g_iSelectedZelmNo, 1);
    EXPECT_TRUE(form->Grid_CHStatus()->isVisibleTo(form.get()));
    ASSERT_TRUE(Answered(0));
    model.Status().Timer_CH_Status_Timer();
    EXPECT_EQ(Cell(1), QColor(0, 0, 255));
    EXPECT_EQ(Cell(2), QColor(1, 0, 0)) << "not connected";
    EXPECT_EQ(Cell(3), QColor(0, 255, 0)) << "recording";

    plain->SetChannelConnected(1, false);
    ASSERT_TRUE(Answered(0));
    model.Status().Timer_CH_Status_Timer();
    ASSERT_TRUE(Answered(0));
    model.Status().Timer_CH_Status_Timer();
    EXPECT_EQ(Cell(1), QColor(1, 0, 0));

    // The Vorn recorder answers GetCHSt.
    emit form->Grid_ZelmStatus()->cellClicked(0, 2);
    EXPECT_EQ(g_iSelectedZelmNo, 2);
    ASSERT_TRUE(Answered(1));
    model.Status().Timer_CH_Status_Timer();
    EXPECT_EQ(Cell(1), QColor(0, 0, 255));
    EXPECT_EQ(Cell(2), QColor(1, 0, 0));
    EXPECT_EQ(g_ZelmInfo[1].lChannelStatus[0], 1);
}

TEST_F(StatusEndToEnd, ASilentRecorderNeverHasTwoRequestsOutstanding) {
    plain->SetSilent(true);
    form->lbTabSelect_Click(3);
    emit form->Grid_ZelmStatus()->cellClicked(0, 0);
    const auto until = std::chrono::steady_clock::now() + 2500ms;
    int ticks = 0;
    while (std::chrono::steady_clock::now() < until) {
        for (int i = 0; i < 10; ++i) Round();
        model.Status().Timer_CH_Status_Timer();
        ++ticks;
        EXPECT_LE(Outstanding(), 1);
    }
    EXPECT_GT(ticks, 3);
    // The plain request gives up after 2 s; only then is it asked again.
    EXPECT_LE(CamStatusRequests(), 2u);
    EXPECT_EQ(g_ZelmInfo[0].lChannelStatus[0], 0);
}

// Each family's recorder goes silent while its channels show: within the
// status request's time-out (the plain family's 2 s, GetCHSt's 5 s, passed
// on the clock) its channels and its own cell turn grey, "Connecting",
// while the recorder still takes connections; the ten-second repaint keeps
// the recorder's cell grey.
TEST_F(StatusEndToEnd, ASilentRecorderAndItsChannelsTurnGreyWithinTheRequestsTimeOut) {
    rt::SetClock(&clock);
    const QColor blue(0, 0, 255), grey(128, 128, 128);
    form->show();
    form->lbTabSelect_Click(3);
    struct Case {
        const char* name;
        int recorder;
        simrec::SimRecorder* sim;
        int waitSec;
    };
    for (const Case& c : {Case{"plain", 1, plain.get(), kCamStatusTimeoutSec},
                          Case{"Vorn", 2, vorn.get(), kGetChStAnswerSec}}) {
        SCOPED_TRACE(c.name);
        const auto slot = int16_t(c.recorder - 1);
        ClickRecorder(c.recorder);
        ASSERT_EQ(g_iSelectedZelmNo, c.recorder);
        ASSERT_TRUE(Answered(slot));
        ASSERT_TRUE(Alive(slot));
        model.Status().Timer_CH_Status_Timer();
        model.Status().Timer_Zelm_Status_Timer();
        ASSERT_EQ(Cell(1), blue);
        ASSERT_EQ(RecorderCell(c.recorder), blue);
        // The tick asked again: that answer comes before the silence.
        ASSERT_TRUE(Answered(slot));

        c.sim->SetSilent(true);
        model.Status().Timer_CH_Status_Timer();  // asks the silent recorder
        ASSERT_TRUE(model.Status().RequestPending(slot));
        clock.Add(std::chrono::seconds(c.waitSec));
        Round();
        model.Status().Timer_CH_Status_Timer();
        EXPECT_EQ(Cell(1), grey) << "the channels";
        EXPECT_EQ(RecorderCell(c.recorder), grey) << "the recorder";
        model.Status().Timer_Zelm_Status_Timer();
        EXPECT_EQ(RecorderCell(c.recorder), grey) << "after the ten-second repaint";
        EXPECT_EQ(RecorderCell(3 - c.recorder), blue) << "the other recorder";
        c.sim->SetSilent(false);
    }
}

}  // namespace
