// The recorder overview in the main client on its real parts, offscreen,
// with two simulated recorders: a plain-family one configured by a host name
// that a name server on loopback answers, and a Vorn-family one. Opened from
// the main viewer's menu, it colours both within a second, follows a camera
// that drops within one cycle, and while a recorder is silent the UI thread
// stays on time.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

#include "client/overview/Form_OverView.h"
#include "client/overview/OverViewLogic.h"
#include "client/service/Form_Service.h"
#include "client/startup/ClientWindows.h"
#include "client/viewer/Form_MainViewer.h"
#include "client/viewer/MainMenu.h"
#include "common/config/Module_DB_Access_Users.h"
#include "common/host/Form_COM.h"
#include "common/host/RealComponents.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "devicecmd/CgiEngine.h"
#include "session/dns/DNS.h"
#include "streaming/Dravik.h"
#include "tests/client/service/RealComponentsTest.h"
#include "tests/client/startup/TwoRecorderStation.h"
#include "tests/session/dns/DnsTestServer.h"
#include "tools/simrec/SimRecorder.h"

using namespace std::chrono_literals;

namespace {

constexpr const char* kYardName = "yard.station.test";

using startuptest::WaitFor;

class OverViewEndToEnd : public servicetest::RealComponentsTest {
protected:
    void SetUp() override {
        RealComponentsTest::SetUp();
        // The workstation's name server is the test's, on loopback.
        const std::string conf = (appPath_.path() / "resolv.conf").string();
        std::ofstream(conf) << "nameserver 127.0.0.4\n";
        dns::DNS_SetSettings({conf, names.Port()});
        plain = StartSim("127.0.0.2", {{1, "", true, {}}, {2, "", false, {}}, {3, "", true, {}}});
        vorn = StartSim("127.0.0.3", {{1, "", true, {}}, {2, "", false, {}}});
        dnstest::Answer yard;
        yard.addresses = {plain->Address()};
        names.Set(kYardName, yard);
        const int64_t now = rt::GetClock().Now().sec;
        plain->SetRecordings(3, {{now - 60, now + 3600}});
        SimSlot(0, "Zelm", *plain, 3, "Yard").sZelm_IP = kYardName;
        // The Vorn recorder's session port is closed: a recorder whose
        // session is up is left to the session's own notifications, one
        // without a session is asked GetCHSt every cycle.
        SimSlot(1, "CaddowVorn", *vorn, 2, "Hall").iZelm_VideoPort = 1;
        Form_COM::Install(RealComponents::Factory(&service), &service);
        Form_COM& com = Form_COM::Instance();
        ASSERT_TRUE(service.Form_Load({&com.Host(), &com.Real()->Dravik(), servicetest::kOffsets, {}}));
        windows = std::make_unique<ClientWindows>(service);
        windows->OpenWindow(StartupWindow::MainViewer, 0, 0);
        ASSERT_NE(windows->mainViewer(), nullptr);
    }
    void TearDown() override {
        windows.reset();
        Form_COM::Unload();
        plain.reset();
        vorn.reset();
        dns::DNS_SetSettings({});
        RealComponentsTest::TearDown();
    }

    Form_OverView* Open() {
        windows->mainViewer()->lbManu_Click(mainviewer::MainMenu::kOverview);
        return windows->overView();
    }
    static QColor Cell(Form_OverView* form, int row, int col) {
        const QTableWidgetItem* item = form->Info(0)->item(row, col);
        return item ? item->background().color() : QColor();
    }

    dnstest::FakeNameServer names{"127.0.0.4"};
    Form_Service service;
    std::unique_ptr<simrec::SimRecorder> plain;
    std::unique_ptr<simrec::SimRecorder> vorn;
    std::unique_ptr<ClientWindows> windows;
};

TEST_F(OverViewEndToEnd, ColoursBothRecordersAtOnceAndFollowsADroppedCamera) {
    Form_OverView* form = Open();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->windowModality(), Qt::WindowModal) << "modal, without a loop of its own";
    EXPECT_EQ(form->parentWidget(), windows->mainViewer());
    EXPECT_EQ(form->windowTitle(), QString::fromStdString(Module_PublicFunction::GetLangText(748)));
    ASSERT_EQ(form->Info(0)->rowCount(), 2);
    ASSERT_EQ(form->Info(0)->columnCount(), 4);

    const QColor blue(0, 0, 255), green(0, 255, 0), white(255, 255, 255);
    EXPECT_TRUE(WaitFor(
        [&] { return Cell(form, 0, 1) == blue && Cell(form, 0, 3) == green && Cell(form, 1, 1) == blue; },
        1s))
        << "the named plain recorder and the Vorn recorder within a second";
    EXPECT_GE(names.Queries(), 1);
    EXPECT_EQ(Cell(form, 0, 2), white) << "not connected";
    EXPECT_EQ(Cell(form, 1, 2), white);

    // One cycle after the cameras drop, both rows show it. A tick skips a
    // recorder whose answer or host name is still awaited (the window's own
    // timer may have asked just before the drop), so the cycle counted
    // starts once both are quiet.
    vorn->SetChannelConnected(1, false);
    plain->SetChannelConnected(1, false);
    overview::OverViewLogic& logic = windows->overViewLogic();
    EXPECT_TRUE(WaitFor(
        [&] { return !logic.RequestPending(0) && !logic.Resolving(0) && !logic.RequestPending(1); }, 5s));
    form->Timer_GetNVRStatus_Timer();
    EXPECT_TRUE(WaitFor([&] { return Cell(form, 1, 1) == white && Cell(form, 0, 1) == white; }, 5s))
        << "plain " << Cell(form, 0, 1).name().toStdString() << ", Vorn "
        << Cell(form, 1, 1).name().toStdString();
    EXPECT_EQ(Cell(form, 0, 3), green);

    // The detail of a clicked cell.
    emit form->Info(0)->cellClicked(0, 3);
    EXPECT_EQ(form->Info(1)->item(1, 1)->text(), "1 - Yard");
    EXPECT_EQ(form->Info(1)->item(2, 1)->text(), kYardName);
    EXPECT_EQ(form->Info(1)->item(9, 3)->text(),
              QString::fromStdString(Module_PublicFunction::GetLangText(111)));

    // Closing ends the poll; the window goes.
    QTimer* const timer = const_cast<QTimer*>(&form->Timer_GetNVRStatus());
    EXPECT_TRUE(timer->isActive());
    form->close();
    EXPECT_TRUE(WaitFor([&] { return windows->overView() == nullptr; }, 2s));
}

TEST_F(OverViewEndToEnd, ASilentRecorderNeverHoldsUpTheUiThread) {
    plain->SetSilent(true);
    vorn->SetSilent(true);
    // A 10 ms timer on the UI thread, and beside it a plain thread sleeping
    // 10 ms at a time. A busy machine makes both wake late, and the station's
    // other windows keep the UI thread busy at times, so the same timer is
    // first measured without the overview: only a UI thread that waits for
    // a recorder falls far behind both.
    QTimer probe;
    probe.setInterval(10);
    QElapsedTimer since;
    qint64 worst = 0;
    int beats = 0;
    QObject::connect(&probe, &QTimer::timeout, [&] {
        worst = std::max(worst, since.restart() - 10);
        ++beats;
    });
    std::atomic<bool> stop{false};
    std::atomic<int64_t> machineWorst{0};
    std::thread reference([&] {
        while (!stop) {
            const auto before = std::chrono::steady_clock::now();
            std::this_thread::sleep_for(10ms);
            const auto late = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  std::chrono::steady_clock::now() - before - 10ms)
                                  .count();
            machineWorst = std::max<int64_t>(machineWorst, late);
        }
    });
    since.start();
    probe.start();
    QTest::qWait(1000);
    const qint64 without = worst;
    worst = 0;
    beats = 0;

    Form_OverView* form = Open();
    ASSERT_NE(form, nullptr);
    since.restart();
    // Cycles one after another while both recorders say nothing.
    QTimer cycles;
    QObject::connect(&cycles, &QTimer::timeout, form, &Form_OverView::Timer_GetNVRStatus_Timer);
    cycles.start(200);
    QTest::qWait(2500);
    probe.stop();
    cycles.stop();
    stop = true;
    reference.join();
    EXPECT_GT(beats, 100);
    const int64_t noise = std::max<int64_t>(without, machineWorst);
    EXPECT_LE(worst, 50 + noise) << "ms late; without the overview " << without << " ms, a plain thread "
                                 << machineWorst << " ms";
    for (int16_t rec = 0; rec < 2; ++rec)
        EXPECT_LE(std::count_if(g_VornRecSyncArray.begin(), g_VornRecSyncArray.end(),
                                [&](const RecSyncItem& e) {
                                    return e.lHandleID >= 0 && e.sKind == "camstatus_overview" &&
                                           e.lZelmNum == rec + 1;
                                }),
                  1)
            << "one request outstanding per recorder";
}

}  // namespace
