// Applying a camera end to end: the camera settings window offscreen over a
// stand-in for the setup window, the setup program's host on its real
// components, the database file holding slot 1 for a plain simulated
// recorder whose channel 1 has a camera. The operator detects the camera,
// chooses H.264, 640x480, 15 fps, CBR and 512K, applies (Yes), and saves the
// window and then the setup program: the recorder received the set items,
// the read-back shows them and the database row stores them. A read-back
// whose frame rate is garbage keeps the channel's frame rate and takes the
// rest as the recorder holds it.
#include "setup/cameras/Form_CameraSetting.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest/QTest>

#include <functional>
#include <memory>

#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "devicecmd/CgiEngine.h"
#include "platform/rt/Clock.h"
#include "setup/shell/SaveService.h"
#include "setup/shell/SaveWriters.h"
#include "setup/shell/WorkingCopies.h"
#include "setup/ui/SetupHost.h"
#include "tests/common/config/ConfigDbTest.h"
#include "tools/simrec/SimCameras.h"
#include "tools/simrec/SimRecorder.h"

namespace {

using namespace std::chrono_literals;

// Start splits this line at single spaces, so no value in it may hold a blank. The ranges have
// three parts divided by semicolons, here with the middle one empty; the third part is the one for
// H.264. That part must offer 15 fps, CBR and 512K, since Choose fails on a text its list does not
// hold.
const char* const kApplyE2eCamera =
    "camera 1 192.168.0.21 80 1 Gate formats=256,1024 resolutions=1280x720,640x480 fpsrange=0,5,1;;1,5,1 "
    "qualityrange=1,5,1;;10,50,10 ratectrlrange=;;0,1,1 bitraterange=;;1,8,1 user=root password=cam";

// Each test calls Start itself instead of relying on SetUp, because the read-back to be simulated
// differs from test to test. The recorder's settings live in global arrays that the window, the
// host and Save share, so the order is Start, then DetectChooseApply, then the checks.
class CameraApplyEndToEnd : public testsupport::ConfigDbTest {
protected:
    void Start(const std::string& garbledFps = {}) {
        tamblet::CGI_SetDiagnostics(false);
        simrec::RecorderSetup setup;
        setup.accounts = {{"admin", "apply-Secret"}};
        simrec::CameraSetup camera;
        std::string why;
        std::vector<std::string> words;
        // Cuts the line into words: the first blank is at 6, so "camera" is taken and the search
        // goes on at 7, where "1" ends at 8. After the last word next is npos, which as a length
        // takes the rest. The break must come before the step, where npos + 1 would wrap to 0 and
        // start over.
        for (std::size_t at = 0, next;; at = next + 1) {
            next = std::string(kApplyE2eCamera).find(' ', at);
            words.push_back(
                std::string(kApplyE2eCamera).substr(at, next == std::string::npos ? next : next - at));
            if (next == std::string::npos) break;
        }
        ASSERT_TRUE(simrec::ParseCameraLine(words, camera, why)) << why;
        camera.garbledFps = garbledFps;
        setup.cameras = {camera};
        recorder = std::make_unique<simrec::SimRecorder>(setup);
        ASSERT_EQ(recorder->Start(&why), rt::kSuccess) << why;

        ZelmInfo& z = g_ZelmInfoEdit[0];
        z.bChanged = -1;
        z.iZelm_Num = 1;
        z.sZelm_Name = "Yard";
        z.sZelm_DeviceType = "Zelm";
        // Address and ports are asked of the running recorder, so this has to follow its Start.
        z.sZelm_IP = recorder->Address();
        z.iZelm_HttpPort = recorder->HttpPort();
        z.iZelm_VideoPort = recorder->VtcPort();
        z.sZelm_UserName = "admin";
        z.sZelm_Password = "apply-Secret";
        z.iZelm_Maxchannel = 1;
        // The database check at the end of the first test looks the row up by recorder number 1
        // and this channel number 1.
        z.iSub_Channel[0] = z.iSub_ChannelID[0] = 1;
        z.sSub_CH_Name[0] = "Gate";
        z.sSub_CH_IP[0] = "192.168.0.21";
        z.iSub_CH_HttpPort[0] = 80;
        z.sSub_CH_UserName[0] = "root";
        z.sSub_CH_Password[0] = "cam";
        z.iSub_CH_Brand[0] = 1;
        z.iPower[0] = 1;
        // The record goes through the database once before the window opens: saved, the loaded
        // arrays emptied, then read again. What those arrays hold afterwards therefore came from
        // the file and not from the assignments above.
        Save();
        g_ZelmInfo = {};
        g_VornInfo = {};
        Module_DB_Access::GetZelmEx();
        WorkingCopies::InitialSetValue();
        SetupHost::Install();
        SetupHost::Start();
        setupWindow.resize(1024, 768);
        setupWindow.show();
        // From here on the program's clock stands still until a test advances it, which lets
        // DetectChooseApply pass the apply's pause without waiting in real time.
        rt::SetClock(&clock);
    }
    void TearDown() override {
        // The clock is a member of the fixture, so the pointer to it is taken back before the
        // fixture is destroyed.
        rt::SetClock(nullptr);
        // The first test's save has already destroyed the window, which leaves the QPointer null.
        // Where it is still there, it goes before the recorder it talks to.
        if (window) delete window.data();
        Form_COM::Unload();
        recorder.reset();
        ConfigDbTest::TearDown();
    }
    // Saves through fresh objects, so what is written comes from the global arrays. Start uses it
    // to store the first record, the first test to store what the window has left there.
    static void Save() {
        WorkingCopies copies;
        DatabaseSaveWriters writers;
        SaveService save{copies, writers};
        ASSERT_TRUE(save.SaveCheck());
    }
    // Runs the event loop until done holds. The limit counts real milliseconds and does not depend
    // on the manual clock. The condition is tried before the deadline and again on every turn, so
    // a condition with side effects, such as the one in DetectChooseApply, does its work once a
    // turn.
    static bool Loop(const std::function<bool()>& done, int limitMs = 20000) {
        const QDeadlineTimer deadline(limitMs);
        while (!done()) {
            if (deadline.hasExpired()) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return true;
    }
    static void Choose(QComboBox* list, const char* text) {
        // findText gives -1 for a text that is not in the list, which stops here with the text
        // named. Its default match is the whole text with case respected, so "15" does not find
        // "150".
        const int at = list->findText(QString::fromLatin1(text));
        ASSERT_GE(at, 0) << text;
        list->setCurrentIndex(at);
    }
    // Answers the box up over the window (Yes for a question); its text.
    std::vector<std::string> Answer() {
        std::vector<std::string> out;
        // A closed box can remain a child of the window until Qt deletes it; the visibility check
        // keeps it from being counted twice. The text is read before the click, which may close
        // the box and run the code waiting for the answer.
        for (QMessageBox* box : window->findChildren<QMessageBox*>())
            if (box->isVisible()) {
                out.push_back(box->text().toStdString());
                if (QAbstractButton* yes = box->button(QMessageBox::Yes))
                    yes->click();
                else
                    box->done(QMessageBox::Ok);
            }
        return out;
    }
    std::vector<std::string> Sets() const {
        std::vector<std::string> out;
        // The log also holds the detection and read-back requests, so the set requests are picked
        // out by their action.
        for (const simrec::LoggedRequest& r : recorder->Requests())
            if (r.kind == simrec::LoggedRequest::Http && r.text.find("action=set") != std::string::npos)
                out.push_back(r.text);
        return out;
    }
    // Detect, the stream choices, Apply answered Yes; the pause on the clock.
    std::vector<std::string> DetectChooseApply() {
        window = Form_CameraSetting::OpenModify(&setupWindow, 1);
        EXPECT_TRUE(window);
        QTableWidget* grid = window->Grid_Zelm_SubCh();
        // The cells are drawn on the table's viewport and visualItemRect is in its coordinates, so
        // the click has to go there. It picks row 0, channel 1, before detection is started.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualItemRect(grid->item(0, 0)).center());
        QTest::mouseClick(window->cmdDetectCam(), Qt::LeftButton);
        // The reply arrives through the event loop, so the lists can be used only after the
        // detecting flag has dropped.
        EXPECT_TRUE(Loop([&] { return !window->Logic().CameraDetecting(); }));
        EXPECT_TRUE(window->Logic().CamDetected());
        // The format comes first because the camera's ranges differ by format. Detail box 2 is
        // left as detection set it.
        Choose(window->cmbFormat(), "H.264");
        Choose(window->cmbResolution(), "640x480");
        Choose(window->cmbCameraDetail(0), "15");
        Choose(window->cmbCameraDetail(1), "CBR");
        Choose(window->cmbCameraDetail(3), "512K");
        QTest::mouseClick(window->cmbeditCam(0), Qt::LeftButton);
        std::vector<std::string> told;
        // Each turn plays the operator: it answers what is on screen and keeps the texts. The
        // clock moves one second a turn once a set request has been logged, and stands still
        // before that.
        EXPECT_TRUE(Loop([&] {
            const std::vector<std::string> shown = Answer();
            told.insert(told.end(), shown.begin(), shown.end());
            if (!Sets().empty()) clock.Advance(1s);
            return !window->Logic().Applying();
        }));
        // Answering the last box may end the apply and bring up another box in the same turn; this
        // second look catches it.
        const std::vector<std::string> shown = Answer();
        told.insert(told.end(), shown.begin(), shown.end());
        return told;
    }

    rt::ManualClock clock;
    std::unique_ptr<simrec::SimRecorder> recorder;
    QMainWindow setupWindow;
    QPointer<Form_CameraSetting> window;
};

TEST_F(CameraApplyEndToEnd, TheChosenStreamReachesTheRecorderTheWindowAndTheDatabase) {
    Start();
    const std::vector<std::string> told = DetectChooseApply();
    // One text in all means that the question was asked and that no notice of a failure followed
    // it.
    EXPECT_EQ(told, std::vector<std::string>{Module_PublicFunction::GetLangText(611)});
    const std::vector<std::string> sets = Sets();
    ASSERT_EQ(sets.size(), 1u);
    // The chosen texts go out as numbers: H.264 as 1024, 15 fps as 4, CBR as 1 and 512K as 4. The
    // same 4, 1 and 4 are expected in the working copy and in the database row.
    for (const char* item : {"channel.liveformat=1024", "channel.resolution=640x480", "channel.fps=4",
                             "channel.ratectrl=1", "channel.bitrate=4", "channel.remove=0"})
        EXPECT_NE(sets[0].find(item), std::string::npos) << item << " in " << sets[0];
    EXPECT_EQ(g_ZelmInfoTmp.sSub_CH_VideoFormat[0], "H.264");
    EXPECT_EQ(g_ZelmInfoTmp.sSub_CH_Resolution[0], "640x480");
    EXPECT_EQ(g_ZelmInfoTmp.iCH_FPS[0], 4);
    EXPECT_EQ(g_ZelmInfoTmp.iCH_RateCtrl[0], 1);
    EXPECT_EQ(g_ZelmInfoTmp.iCH_BitRate[0], 4);
    EXPECT_FALSE(window->Cmd_Save(1)->isEnabled()) << "the recorder has changed: Cancel would not undo it";

    QTest::mouseClick(window->Cmd_Save(0), Qt::LeftButton);
    // A window closed with deleteLater is destroyed when its deferred delete event is delivered.
    // Sending that event here makes the null check below independent of a further turn of the
    // event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(window.isNull());
    Save();
    db::Recordset rs;
    rs.OpenQuery(
        Module_DB_Access::SharedConnection(),
        "SELECT sSub_CH_VideoFormat, sSub_CH_Resolution, iCH_FPS, iCH_RateCtrl, iCH_BitRate FROM Zelm "
        "WHERE iZelm_Num = 1 AND iSub_Channel = 1");
    ASSERT_EQ(rs.RecordCount(), 1);
    EXPECT_EQ(rs.Field("sSub_CH_VideoFormat").ToText(), "H.264");
    EXPECT_EQ(rs.Field("sSub_CH_Resolution").ToText(), "640x480");
    EXPECT_EQ(rs.Field("iCH_FPS").ToText(), "4");
    EXPECT_EQ(rs.Field("iCH_RateCtrl").ToText(), "1");
    EXPECT_EQ(rs.Field("iCH_BitRate").ToText(), "4");
}

TEST_F(CameraApplyEndToEnd, AGarbageFrameRateReadBackKeepsItsFieldAndTheApplyStands) {
    Start("abc");
    // A copy, not a reference, taken before the apply, so that later changes to the global record
    // cannot alter the expected frame rate.
    const ZelmInfo before = g_ZelmInfoEdit[0];
    const std::vector<std::string> told = DetectChooseApply();
    EXPECT_EQ(told, std::vector<std::string>{Module_PublicFunction::GetLangText(611)});
    // The unreadable field causes no second set request.
    EXPECT_EQ(Sets().size(), 1u);
    // The kept value is the one from before the apply, not the 4 that the operator chose, while
    // the other fields below show the new choices.
    EXPECT_EQ(g_ZelmInfoTmp.iCH_FPS[0], before.iCH_FPS[0]);
    EXPECT_EQ(g_ZelmInfoTmp.sSub_CH_VideoFormat[0], "H.264");
    EXPECT_EQ(g_ZelmInfoTmp.sSub_CH_Resolution[0], "640x480");
    EXPECT_EQ(g_ZelmInfoTmp.iCH_BitRate[0], 4);
    EXPECT_FALSE(window->Cmd_Save(1)->isEnabled()) << "the recorder has changed: Cancel would not undo it";
}

}  // namespace
