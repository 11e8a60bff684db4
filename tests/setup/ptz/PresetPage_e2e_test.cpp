// The preset page end to end, offscreen in the setup program's own window
// on its real parts, against two simulated recorders with a PTZ camera
// each: a Vorn-family one on 127.0.0.3 (slot 1) and a plain one on
// 127.0.0.2 (slot 2), both in the installation's database. Choosing a
// recorder and its camera connects the page's tile, which gets pictures;
// a quick click on Up on the pad arrives at the Vorn recorder as the
// continuous move and then its stop (also when the move is slow to arrive),
// Zoom in on the plain one as group 6 and its stop.
#include "setup/ptz/Form_PresetPage.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDeadlineTimer>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTabBar>
#include <QTimer>
#include <QtTest/QTest>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/config/Module_DB_Access_Vorn.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "devicecmd/CgiEngine.h"
#include "display/PellionCtrl.h"
#include "setup/shell/Form_Initial.h"
#include "setup/ui/SetupHost.h"
#include "tests/common/config/ConfigDbTest.h"
#include "tests/setup/ui/SetupWindowSupport.h"
#include "tools/simrec/SimPtz.h"
#include "tools/simrec/SimRecorder.h"
#include "tools/testclips/TestClip.h"

namespace {

constexpr const char* kSecret = "test-admin";

class PresetPageEndToEnd : public testsupport::ConfigDbTest {
protected:
    void SetUp() override {
        ConfigDbTest::SetUp();
        tamblet::CGI_SetDiagnostics(false);
        for (const char* address : {"127.0.0.3", "127.0.0.2"}) {
            simrec::RecorderSetup setup;
            setup.name = std::string("rec-") + address;
            setup.address = address;
            setup.sessions = 8;
            setup.accounts = {{"admin", kSecret}};
            simrec::ChannelSetup channel;
            channel.number = 1;
            channel.clip = testclips::kClipH264;
            setup.channels.push_back(channel);
            recorders.push_back(std::make_unique<simrec::SimRecorder>(setup));
            std::string why;
            ASSERT_EQ(recorders.back()->Start(&why), rt::kSuccess) << address << ": " << why;
        }
        Store(0, "Zelm740", "Vorn hall", *recorders[0]);
        Store(1, "Zelm", "Plain yard", *recorders[1]);
        g_ZelmInfo = {};
        g_VornInfo = {};
        SetupHost::Install();
        setupWindow = std::make_unique<setupwindowtest::RealSetupWindow>();
        ASSERT_TRUE(setupWindow->shown());
        // The cameras' PTZ abilities as the recorder pages read them into
        // the working copy.
        for (std::size_t r = 0; r < 2; ++r) {
            ZelmInfo& z = g_ZelmInfoEdit[r];
            ASSERT_EQ(z.sZelm_IP, recorders[r]->Address());
            z.bSub_CH_PTZ[0] = -1;
            z.iCH_PTZ_MoveContCap[0] = 1;
            z.iCH_PTZ_ZoomContCap[0] = 1;
            g_VornInfoEdit[r].bCH_Vorn_SetPreset[0] = -1;
        }
    }
    void TearDown() override {
        setupWindow.reset();
        Form_COM::Unload();
        recorders.clear();
        g_ZelmInfo = {};
        g_ZelmInfoEdit = {};
        g_VornInfo = {};
        g_VornInfoEdit = {};
        ConfigDbTest::TearDown();
    }
    static void Store(int slot, const char* type, const char* name, const simrec::SimRecorder& rec) {
        ZelmInfo& z = g_ZelmInfo[std::size_t(slot)];
        z.iZelm_Num = int16_t(slot + 1);
        z.sZelm_Name = name;
        z.sZelm_DeviceType = type;
        z.sZelm_IP = rec.Address();
        z.iZelm_HttpPort = rec.HttpPort();
        z.iZelm_VideoPort = rec.VtcPort();
        z.sZelm_UserName = "admin";
        z.sZelm_Password = kSecret;
        z.iZelm_Maxchannel = 1;
        z.iSub_Channel[0] = 1;
        z.iSub_ChannelID[0] = 1;
        z.sSub_CH_Name[0] = "dome";
        z.sSub_CH_IP[0] = "192.168.60.10";
        ASSERT_TRUE(Module_DB_Access::SaveMyZelm(int16_t(slot)));
    }
    static bool Loop(const std::function<bool()>& done, int limitMs = 15000) {
        const QDeadlineTimer deadline(limitMs);
        while (!done()) {
            if (deadline.hasExpired()) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return true;
    }
    // Recorder item `rec` and its first camera chosen; true once the tile
    // shows the camera's pictures.
    bool ChooseCamera(Form_PresetPage& page, int rec) {
        emit page.CmbZelmSel_fm4()->activated(rec);
        if (page.cmbCamSel()->count() != 1) return false;
        emit page.cmbCamSel()->activated(0);
        return Loop([&] { return page.VideoPreset()->HasPicture(); });
    }
    // A quick click on button `button`: pressed and released at once; true
    // once the recorder has the command and its stop.
    bool Click(Form_PresetPage& page, int button, simrec::SimPtz& ptz) {
        QLabel* b = page.ImgPTZ(button);
        QTest::mousePress(b, Qt::LeftButton, {}, b->rect().center());
        QTest::mouseRelease(b, Qt::LeftButton, {}, b->rect().center());
        return Loop([&] { return ptz.Moves().size() >= 2; });
    }

    std::vector<std::unique_ptr<simrec::SimRecorder>> recorders;
    std::unique_ptr<setupwindowtest::RealSetupWindow> setupWindow;
};

TEST_F(PresetPageEndToEnd, AChosenCameraPlaysInTheTileAndThePadSteersItsRecorder) {
    Form_Initial* window = setupWindow->get();
    auto* page = window->findChild<Form_PresetPage*>(QStringLiteral("PresetPage"));
    ASSERT_NE(page, nullptr);
    window->OpenPage(Form_PresetPage::kPage);
    ASSERT_TRUE(page->Page()->isVisible());
    ASSERT_EQ(page->CmbZelmSel_fm4()->count(), 2);
    EXPECT_EQ(page->CmbZelmSel_fm4()->itemText(0), "1:Vorn hall");
    EXPECT_FALSE(page->cmbCamSel()->isEnabled());
    EXPECT_EQ(page->Tab_PTZ()->currentIndex(), 0);
    // Every pad button has its picture; the one under the mouse is lit
    // until the mouse moves on to the frame.
    for (int i = 0; i < 11; ++i) EXPECT_FALSE(page->ImgPTZ(i)->pixmap().isNull()) << i;
    QTest::mouseMove(page->ImgPTZ(3), page->ImgPTZ(3)->rect().center());
    QMouseEvent over(QEvent::MouseMove, QPointF(5, 5), page->ImgPTZ(3)->mapToGlobal(QPointF(5, 5)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(page->ImgPTZ(3), &over);
    for (int i = 0; i < 11; ++i) EXPECT_EQ(page->Highlighted(i), i == 3) << i;
    QWidget* frame = page->Page()->findChild<QWidget*>(QStringLiteral("frmVideo"));
    ASSERT_NE(frame, nullptr);
    QMouseEvent away(QEvent::MouseMove, QPointF(3, 3), frame->mapToGlobal(QPointF(3, 3)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(frame, &away);
    for (int i = 0; i < 11; ++i) EXPECT_FALSE(page->Highlighted(i)) << i;

    // The Vorn-family camera: live, then a quick click on Up, its move slow
    // to arrive: the stop still comes after it.
    ASSERT_TRUE(ChooseCamera(*page, 0)) << "the Vorn camera's pictures reach the tile";
    EXPECT_EQ(page->VideoPreset()->lCurrentChannel(), 0);
    EXPECT_EQ(page->lstPreset()->count(), 8);
    simrec::SimPtz& vorn = recorders[0]->Ptz();
    recorders[0]->SetPtzMoveDelay(std::chrono::milliseconds(500));
    ASSERT_TRUE(Click(*page, 0, vorn)) << vorn.Moves().size();
    EXPECT_EQ(vorn.Moves(), (std::vector<std::string>{"1 12289 Direction=3,Speed=5,Cont=1",
                                                      "1 12289 Direction=1,Speed=1,Cont=2"}));

    // The plain camera: the tile moves over to it, and Zoom in and its stop
    // go out as group 6.
    ASSERT_TRUE(ChooseCamera(*page, 1)) << "the plain camera's pictures reach the tile";
    EXPECT_EQ(page->VideoPreset()->lCurrentChannel(), 64);
    simrec::SimPtz& plain = recorders[1]->Ptz();
    ASSERT_TRUE(Click(*page, 9, plain)) << plain.Moves().size();
    EXPECT_EQ(plain.Moves(),
              (std::vector<std::string>{"1 ptz speed=5&zoom=0&zoomcont=1", "1 ptz zoomcont=0"}));
    EXPECT_EQ(vorn.Moves().size(), 2u);
}

TEST_F(PresetPageEndToEnd, ASilentRecorderHoldsThePageNotTheWindowAndIsReportedAtTheBound) {
    using namespace std::chrono_literals;
    Form_Initial* window = setupWindow->get();
    auto* page = window->findChild<Form_PresetPage*>(QStringLiteral("PresetPage"));
    ASSERT_NE(page, nullptr);
    window->OpenPage(Form_PresetPage::kPage);
    recorders[0]->SetReplyDelay(5000ms);
    int ticks = 0;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start();

    emit page->CmbZelmSel_fm4()->activated(0);
    emit page->cmbCamSel()->activated(0);
    EXPECT_TRUE(page->Logic().Waiting());
    EXPECT_FALSE(page->cmbCamSel()->isEnabled()) << "the page takes no input while the recorder is asked";
    const auto box = [window]() -> QMessageBox* {
        for (QMessageBox* b : window->findChildren<QMessageBox*>())
            if (b->isVisible()) return b;
        return nullptr;
    };
    ASSERT_TRUE(Loop([&] { return box() != nullptr; }, 8000));
    EXPECT_EQ(box()->text().toStdString(), Module_PublicFunction::GetLangText(222));
    EXPECT_GT(ticks, 50) << "the window's own timer went on meanwhile";
    EXPECT_FALSE(page->Logic().Waiting());
    EXPECT_FALSE(page->VideoPreset()->HasPicture());
    EXPECT_EQ(page->lstPreset()->count(), 0);
    EXPECT_TRUE(recorders[0]->Ptz().Moves().empty());
    box()->accept();
}

}  // namespace
