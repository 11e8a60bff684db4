// The camera settings window end to end, offscreen over the setup program's
// own window, on an installation whose database holds the simulated Vorn
// recorder on 127.0.0.3 (four channels, three of them with a camera) in
// slot 1, with the program's start run and its host started: Modify opens slot 1 as the database
// holds it; the recorder's answering HTTP port shows it alive and its
// cameras' detection open, a stopped recorder shows it not alive and the
// camera frame follows the enable table; closing without Save leaves the
// working list and the database file as they were.
#include "setup/cameras/Form_CameraSetting.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest/QTest>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/command/SessionTable.h"
#include "common/config/InstallSecrets.h"
#include "common/config/Module_DB_Access_Vorn.h"
#include "devicecmd/CgiEngine.h"
#include "setup/ui/SetupHost.h"
#include "tests/common/config/ConfigDbTest.h"
#include "tests/setup/ui/SetupWindowSupport.h"
#include "tests/support/FileBytes.h"
#include "tools/simrec/SimRecorder.h"

namespace {

constexpr const char* kVornSecret = "test-secret";

// Every stored value of every channel of a slot, the passwords opened, and
// its marks: equal fingerprints, equal slots as far as any save can tell.
std::vector<std::string> SlotFingerprint(const ZelmInfo& z, const VornInfo& vorn) {
    std::vector<std::string> out = {std::to_string(z.bChanged), std::to_string(z.bMDChanged)};
    for (int c = 0; c < Module_DB_Access::kMaxChannel; ++c)
        for (const auto& [column, value] : Module_DB_Access::ZelmRowValues(z, c, vorn)) {
            const std::string name(column);
            std::string text = value.ToText();
            if (name.find("Password") != std::string::npos) text = InstallSecrets::RevealSecret(text);
            out.push_back(name + "=" + text);
        }
    return out;
}

class CameraSettingEndToEnd : public testsupport::ConfigDbTest {
protected:
    void SetUp() override {
        ConfigDbTest::SetUp();
        tamblet::CGI_SetDiagnostics(false);
        simrec::RecorderSetup setup;
        setup.name = "vorn";
        setup.address = "127.0.0.3";
        setup.accounts = {{"admin", kVornSecret}};
        for (uint16_t c = 1; c <= 4; ++c) setup.channels.push_back({c, "", true, {}, false});
        recorder = std::make_unique<simrec::SimRecorder>(setup);
        std::string why;
        ASSERT_EQ(recorder->Start(&why), rt::kSuccess) << why;
        StoreSlotOne();
        // The program's start loads the slot again and starts the host.
        SetupHost::Install();
        setupWindow = std::make_unique<setupwindowtest::RealSetupWindow>();
        ASSERT_TRUE(setupWindow->shown());
    }
    void TearDown() override {
        if (window) delete window.data();
        setupWindow.reset();
        Form_COM::Unload();
        recorder.reset();
        ConfigDbTest::TearDown();
    }
    // Slot 1 stored as the setup program stores it and read back as its
    // start reads it into the working lists.
    void StoreSlotOne() {
        ZelmInfo& z = g_ZelmInfo[0];
        z.iZelm_Num = 1;
        z.sZelm_Name = "Vorn hall";
        z.sZelm_DeviceType = "Zelm740";
        z.sZelm_IP = recorder->Address();
        z.iZelm_HttpPort = recorder->HttpPort();
        z.iZelm_VideoPort = recorder->VtcPort();
        z.sZelm_UserName = "admin";
        z.sZelm_Password = kVornSecret;
        z.iZelm_Maxchannel = 4;
        for (std::size_t c = 0; c < 3; ++c) {
            z.iSub_Channel[c] = static_cast<int16_t>(c + 1);
            z.sSub_CH_Name[c] = "hall " + std::to_string(c + 1);
            z.sSub_CH_IP[c] = "192.168.50." + std::to_string(c + 11);
            z.iSub_CH_HttpPort[c] = 80;
            z.sSub_CH_UserName[c] = "root";
            z.sSub_CH_Password[c] = "cam-pass";
            z.iPower[c] = 3;
            z.sSub_CH_VideoFormat[c] = "h264";
            z.sSub_CH_Resolution[c] = "1920x1080";
            z.sCH_FMTList[c] = "jpeg,h264";
        }
        ASSERT_TRUE(Module_DB_Access::SaveMyZelm(0));
        g_ZelmInfo = {};
        g_VornInfo = {};
        Module_DB_Access::GetZelmEx();
        g_ZelmInfoEdit = g_ZelmInfo;
        g_VornInfoEdit = g_VornInfo;
    }
    static bool Loop(const std::function<bool()>& done, int limitMs = 10000) {
        const QDeadlineTimer deadline(limitMs);
        while (!done()) {
            if (deadline.hasExpired()) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return true;
    }
    static void ClickRow(QTableWidget* grid, int row) {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualItemRect(grid->item(row, 0)).center());
    }
    // Modify on the recorder page, for slot 1.
    Form_CameraSetting* Modify() {
        window = Form_CameraSetting::OpenModify(setupWindow->get(), 1);
        return window.data();
    }

    std::unique_ptr<simrec::SimRecorder> recorder;
    std::unique_ptr<setupwindowtest::RealSetupWindow> setupWindow;
    QPointer<Form_CameraSetting> window;
};

TEST_F(CameraSettingEndToEnd, ModifyOpensTheSlotAsStoredAndItsCamerasFollowTheRecordersAnswer) {
    const std::string databaseBefore = testsupport::FileBytes(Module_DB_Access::DatabaseFile());
    ASSERT_FALSE(databaseBefore.empty());
    const std::vector<std::string> slotBefore = SlotFingerprint(g_ZelmInfoEdit[0], g_VornInfoEdit[0]);

    Form_CameraSetting* w = Modify();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(QApplication::activeModalWidget(), w) << "the setup window takes no input meanwhile";
    EXPECT_EQ(w->GetZelmID(), 1);
    EXPECT_EQ(w->TextZelm(0)->text(), "Vorn hall");
    EXPECT_EQ(w->TextZelm(1)->text(), "127.0.0.3");
    QTableWidget* grid = w->Grid_Zelm_SubCh();
    ASSERT_EQ(grid->rowCount(), 4);
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(grid->item(r, 2)->text().toStdString(), "hall " + std::to_string(r + 1));
        EXPECT_EQ(grid->item(r, 3)->text().toStdString(), "192.168.50." + std::to_string(r + 11));
        EXPECT_EQ(grid->item(r, 5)->text().toStdString(), std::to_string(recorder->VtcPort()));
        EXPECT_EQ(grid->item(r, 9)->text(), "H264");
    }
    EXPECT_EQ(grid->item(3, 0)->text(), "4");
    EXPECT_EQ(grid->item(3, 2), nullptr) << "a channel without a camera shows its number alone";

    // The recorder's HTTP port answers: alive, and a camera's detection,
    // search, Apply and Remove open.
    ASSERT_TRUE(Loop([] { return g_ZelmAlive[0] == -1; }));
    ClickRow(grid, 1);
    EXPECT_EQ(w->txtCam(0)->text(), "hall 2");
    for (QPushButton* b : {w->cmdDetectCam(), w->Cmd_SearchCam(), w->cmbeditCam(0), w->cmbeditCam(1)})
        EXPECT_TRUE(b->isEnabled()) << b->text().toStdString();
    EXPECT_TRUE(w->cmbFormat()->isEnabled());
    EXPECT_EQ(w->cmbFormat()->currentText(), "h264");

    QTest::mouseClick(w->Cmd_Save(1), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());

    // Stopped: the check is refused, and the camera frame holds back
    // what needs the recorder.
    recorder->Stop();
    w = Modify();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(Loop([w] { return !w->AliveCheckPending(); }));
    EXPECT_EQ(g_ZelmAlive[0], 0);
    ClickRow(w->Grid_Zelm_SubCh(), 0);
    EXPECT_TRUE(w->CmbPower()->isEnabled());
    EXPECT_TRUE(w->cmbeditCam(0)->isEnabled());
    for (QWidget* off : std::vector<QWidget*>{w->cmdDetectCam(), w->Cmd_SearchCam(), w->cmbeditCam(1),
                                              w->cmbFormat(), w->txtCam(0)})
        EXPECT_FALSE(off->isEnabled()) << off->metaObject()->className();
    ClickRow(w->Grid_Zelm_SubCh(), 3);
    for (QWidget* off :
         std::vector<QWidget*>{w->CmbPower(), w->cmdDetectCam(), w->cmbeditCam(0), w->txtCam(1)})
        EXPECT_FALSE(off->isEnabled()) << off->metaObject()->className();

    QTest::keyClicks(w->TextZelm(0), " renamed");
    QTest::mouseClick(w->Cmd_Save(1), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(SlotFingerprint(g_ZelmInfoEdit[0], g_VornInfoEdit[0]), slotBefore);
    EXPECT_EQ(testsupport::FileBytes(Module_DB_Access::DatabaseFile()), databaseBefore);
}

}  // namespace
