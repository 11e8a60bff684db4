// Re-detecting a moved recorder end to end: the camera settings window
// offscreen over a stand-in for the setup window, the setup program's host
// on its real components, the installation's database file holding slot 1
// for a plain simulated recorder on 127.0.0.2 with its two cameras, their
// e-map icons, recordings and events. The recorder comes back on 127.0.0.3;
// the operator types the new address, detects, submits the channels, saves
// the window and then the setup program: the database rows carry the new
// address, type and video port, the recordings and events of the old
// address are gone and the icons keep their map. A recorder refusing every
// login shows the notice and Save changes nothing.
#include "setup/cameras/Form_CameraSetting.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>
#include <QtTest/QTest>

#include <functional>
#include <memory>

#include "common/config/Module_DB_Access_EMap.h"
#include "common/config/Module_DB_Access_RecIndex.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "devicecmd/CgiEngine.h"
#include "setup/recorders/AddZelmProbe.h"
#include "setup/recorders/Form_SelectCH.h"
#include "setup/shell/SaveService.h"
#include "setup/shell/SaveWriters.h"
#include "setup/shell/WorkingCopies.h"
#include "setup/ui/SetupHost.h"
#include "tests/common/config/ConfigDbTest.h"
#include "tests/support/FileBytes.h"
#include "tools/simrec/SimRecorder.h"

namespace {

constexpr const char* kMovedSecret = "plain-Secret";

simrec::RecorderSetup MovedRecorder(const std::string& address, uint16_t httpPort) {
    simrec::RecorderSetup s;
    s.name = "moved";
    s.address = address;
    s.httpPort = httpPort;
    s.accounts = {{"admin", kMovedSecret}};
    s.identity.family = simrec::Family::Plain;
    for (uint16_t n = 1; n <= 2; ++n) {
        simrec::CameraSetup c;
        c.channel = n;
        c.ip = "192.168.60." + std::to_string(10 + n);
        c.name = "Cam%20" + std::to_string(n);
        s.cameras.push_back(c);
    }
    return s;
}

class RecorderDetectEndToEnd : public testsupport::ConfigDbTest {
protected:
    void SetUp() override {
        ConfigDbTest::SetUp();
        tamblet::CGI_SetDiagnostics(false);
        recorder = StartRecorder(MovedRecorder("127.0.0.2", 0));
        ASSERT_TRUE(Module_DB_Access::GetEMapGroup());
        WorkingCopies::InitialSetValue();
        StoreSlotOne();
        SetupHost::Install();
        SetupHost::Start();
        setupWindow.resize(1024, 768);
        setupWindow.show();
    }
    void TearDown() override {
        if (window) delete window.data();
        Form_COM::Unload();
        recorder.reset();
        ConfigDbTest::TearDown();
    }
    static std::unique_ptr<simrec::SimRecorder> StartRecorder(const simrec::RecorderSetup& setup) {
        auto r = std::make_unique<simrec::SimRecorder>(setup);
        std::string why;
        EXPECT_EQ(r->Start(&why), rt::kSuccess) << why;
        return r;
    }
    // Slot 1 as an add leaves it, saved, with recordings and events; then
    // loaded again as the setup program's start loads it.
    void StoreSlotOne() {
        ZelmInfo& z = g_ZelmInfoEdit[0];
        z.bChanged = -1;
        z.iZelm_Num = 1;
        z.sZelm_Name = "Hall";
        z.sZelm_DeviceType = "Zelm";
        z.sZelm_IP = recorder->Address();
        z.iZelm_HttpPort = recorder->HttpPort();
        z.iZelm_VideoPort = recorder->VtcPort();
        z.sZelm_UserName = "admin";
        z.sZelm_Password = kMovedSecret;
        z.iZelm_Maxchannel = 2;
        for (std::size_t c = 0; c < 2; ++c) {
            z.iSub_Channel[c] = z.iSub_ChannelID[c] = static_cast<int16_t>(c + 1);
            z.sSub_CH_IP[c] = "192.168.60." + std::to_string(11 + c);
            z.sSub_CH_Name[c] = "Cam " + std::to_string(c + 1);
            z.iSub_CH_HttpPort[c] = 80;
            z.iPower[c] = 1;
            g_EMapIconEdit[0].sParent[c] = "Hall";
            g_EMapIconEdit[0].bChanged[c] = -1;
        }
        g_EMapGroupEdit.push_back(AddZelmProbe::RecorderMapGroup(0, "Hall"));
        Save();
        Insert(Module_DB_Access::RecIndexTable(1, true),
               {{"CH", int16_t(1)}, {"lBeginTime", int32_t(3600)}, {"lEndTime", int32_t(7200)}});
        Insert("EventLog", {{"Event_Mode", "MD"},
                            {"Zelm", int16_t(1)},
                            {"CH", int16_t(1)},
                            {"TimeStamp", int32_t(1000)},
                            {"sPicPath", ""}});
        g_ZelmInfo = {};
        g_VornInfo = {};
        Module_DB_Access::GetZelmEx();
        ASSERT_TRUE(Module_DB_Access::GetEMapGroup());
        ASSERT_TRUE(Module_DB_Access::GetEMapIconEx());
        WorkingCopies::InitialSetValue();
    }
    static void Save() {
        WorkingCopies copies;
        DatabaseSaveWriters writers;
        SaveService save{copies, writers};
        ASSERT_TRUE(save.SaveCheck());
    }
    static bool Loop(const std::function<bool()>& done, int limitMs = 20000) {
        const QDeadlineTimer deadline(limitMs);
        while (!done()) {
            if (deadline.hasExpired()) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return true;
    }
    // The one column "v" of every row of a query.
    static std::vector<std::string> Column(const std::string& sql) {
        db::Recordset rs;
        rs.OpenQuery(Module_DB_Access::SharedConnection(), sql);
        std::vector<std::string> out;
        for (int32_t i = 0; i < rs.RecordCount(); ++i) {
            rs.MoveTo(i);
            out.push_back(rs.Field("v").IsNull() ? "NULL" : rs.Field("v").ToText());
        }
        return out;
    }
    static void Retype(QLineEdit* box, const std::string& text) {
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClicks(box, QString::fromStdString(text));
    }
    // The notices up over the window, their texts; each closed.
    std::vector<std::string> TakeNotices() {
        std::vector<std::string> out;
        for (QMessageBox* box : window->findChildren<QMessageBox*>())
            if (box->isVisible()) {
                out.push_back(box->text().toStdString());
                box->done(QMessageBox::Ok);
            }
        return out;
    }

    std::unique_ptr<simrec::SimRecorder> recorder;
    QMainWindow setupWindow;
    QPointer<Form_CameraSetting> window;
};

TEST_F(RecorderDetectEndToEnd, AMovedRecorderIsDetectedAndSavedUnderItsNewAddress) {
    const uint16_t httpPort = recorder->HttpPort();
    recorder.reset();
    recorder = StartRecorder(MovedRecorder("127.0.0.3", httpPort));

    window = Form_CameraSetting::OpenModify(&setupWindow, 1);
    ASSERT_TRUE(window);
    Retype(window->TextZelm(1), "127.0.0.3");
    QTest::mouseClick(window->Cmd_Detect(), Qt::LeftButton);

    QPointer<Form_SelectCH> channels;
    ASSERT_TRUE(Loop([&] {
        for (Form_SelectCH* d : window->findChildren<Form_SelectCH*>())
            if (d->isVisible() && !d->logic().Busy() && !d->logic().Rows().empty()) channels = d;
        return !channels.isNull();
    })) << "the channel dialog lists the recorder's channels";
    EXPECT_EQ(channels->List_Channel()->topLevelItemCount(), 2);
    QTest::mouseClick(channels->Cmd_Submit(0), Qt::LeftButton);
    ASSERT_TRUE(Loop([&] { return !window->Logic().Detecting(); }));
    EXPECT_TRUE(TakeNotices().empty());
    EXPECT_EQ(g_ZelmInfoTmp.sZelm_IP, "127.0.0.3");
    ASSERT_TRUE(window->Cmd_Save(0)->isEnabled());

    QTest::mouseClick(window->Cmd_Save(0), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull()) << "Save closes the window";
    EXPECT_EQ(g_ZelmInfoEdit[0].sZelm_IP, "127.0.0.3");
    EXPECT_EQ(g_ZelmInfoEdit[0].bChanged, -1);

    Save();
    EXPECT_EQ(Column("SELECT DISTINCT sZelm_IP AS v FROM Zelm WHERE iZelm_Num = 1"),
              std::vector<std::string>{"127.0.0.3"});
    EXPECT_EQ(Column("SELECT DISTINCT sZelm_DeviceType AS v FROM Zelm WHERE iZelm_Num = 1"),
              std::vector<std::string>{"Zelm"});
    EXPECT_EQ(Column("SELECT DISTINCT iZelm_VideoPort AS v FROM Zelm WHERE iZelm_Num = 1"),
              std::vector<std::string>{std::to_string(recorder->VtcPort())});
    EXPECT_EQ(Column("SELECT sSub_CH_IP AS v FROM Zelm WHERE iZelm_Num = 1 AND sSub_CH_IP <> '' ORDER BY "
                     "iSub_Channel"),
              (std::vector<std::string>{"192.168.60.11", "192.168.60.12"}));
    EXPECT_EQ(Column("SELECT count(*) AS v FROM " + Module_DB_Access::RecIndexTable(1, true)),
              std::vector<std::string>{"0"});
    EXPECT_EQ(Column("SELECT count(*) AS v FROM EventLog WHERE Zelm = 1"), std::vector<std::string>{"0"});
    EXPECT_EQ(Column("SELECT sParent AS v FROM EMapIcon WHERE iZelm = 1 AND iChannel <= 2 ORDER BY iChannel"),
              (std::vector<std::string>{"Hall", "Hall"}));
}

TEST_F(RecorderDetectEndToEnd, ARecorderRefusingLoginsShowsTheNoticeAndSaveChangesNothing) {
    recorder->SetRefuseLogins(true);
    const std::string databaseBefore = testsupport::FileBytes(Module_DB_Access::DatabaseFile());
    const ZelmInfo slotBefore = g_ZelmInfoEdit[0];

    window = Form_CameraSetting::OpenModify(&setupWindow, 1);
    ASSERT_TRUE(window);
    QTest::mouseClick(window->Cmd_Detect(), Qt::LeftButton);
    std::vector<std::string> notices;
    ASSERT_TRUE(Loop([&] {
        const std::vector<std::string> shown = TakeNotices();
        notices.insert(notices.end(), shown.begin(), shown.end());
        return !window->Logic().Detecting() && !notices.empty();
    }));
    EXPECT_EQ(notices, std::vector<std::string>{Module_PublicFunction::GetLangText(44)});
    EXPECT_EQ(window->TextZelm(3)->text(), "");
    EXPECT_EQ(window->TextZelm(4)->text(), "");
    EXPECT_EQ(window->Grid_Zelm_SubCh()->rowCount(), 2) << "the grid is filled again";

    QTest::mouseClick(window->Cmd_Save(0), Qt::LeftButton);
    EXPECT_FALSE(window.isNull()) << "the emptied account is not the one detected";
    EXPECT_EQ(TakeNotices(), std::vector<std::string>{Module_PublicFunction::GetLangText(703)});
    QTest::mouseClick(window->Cmd_Save(1), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(g_ZelmInfoEdit[0].sZelm_IP, slotBefore.sZelm_IP);
    EXPECT_EQ(g_ZelmInfoEdit[0].sZelm_UserName, slotBefore.sZelm_UserName);
    EXPECT_EQ(g_ZelmInfoEdit[0].bChanged, 0);
    EXPECT_EQ(testsupport::FileBytes(Module_DB_Access::DatabaseFile()), databaseBefore);
}

}  // namespace
