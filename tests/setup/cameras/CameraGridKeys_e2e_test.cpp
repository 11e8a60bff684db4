// The camera settings window's channel grid driven by the keyboard, end to
// end: the window offscreen over a stand-in for the setup window, the setup
// program's host on its real components, slot 1 holding a plain simulated
// recorder with a camera on each of its three channels. The arrow keys move
// the grid's highlight, and the camera frame, Apply and Remove go with it:
// the frame shows the highlighted camera, a name changed there and applied
// reaches that channel on the recorder, and Remove takes that channel off.
#include "setup/cameras/Form_CameraSetting.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest/QTest>

#include <memory>
#include <sstream>

#include "devicecmd/CgiEngine.h"
#include "platform/rt/Clock.h"
#include "setup/shell/SaveService.h"
#include "setup/shell/SaveWriters.h"
#include "setup/shell/WorkingCopies.h"
#include "setup/ui/SetupHost.h"
#include "tests/common/config/ConfigDbTest.h"
#include "tests/support/EventLoopWait.h"
#include "tools/simrec/SimCameras.h"
#include "tools/simrec/SimRecorder.h"

namespace {

using namespace std::chrono_literals;

class CameraGridKeys : public testsupport::ConfigDbTest {
protected:
    void SetUp() override {
        ConfigDbTest::SetUp();
        tamblet::CGI_SetDiagnostics(false);
        simrec::RecorderSetup setup;
        setup.accounts = {{"admin", "keys-Secret"}};
        std::string why;
        for (int n = 1; n <= 3; ++n) {
            std::istringstream line("camera " + std::to_string(n) + " 192.168.0." + std::to_string(20 + n) +
                                    " 80 1 Cam" + std::to_string(n) +
                                    " formats=256 resolutions=640x480 fpsrange=1,5,1;; "
                                    "qualityrange=10,50,10;; user=root password=cam");
            std::vector<std::string> words;
            for (std::string w; line >> w;) words.push_back(w);
            simrec::CameraSetup camera;
            ASSERT_TRUE(simrec::ParseCameraLine(words, camera, why)) << why;
            setup.cameras.push_back(camera);
        }
        recorder = std::make_unique<simrec::SimRecorder>(setup);
        ASSERT_EQ(recorder->Start(&why), rt::kSuccess) << why;

        ZelmInfo& z = g_ZelmInfoEdit[0];
        z.bChanged = -1;
        z.iZelm_Num = 1;
        z.sZelm_Name = "Yard";
        z.sZelm_DeviceType = "Zelm";
        z.sZelm_IP = recorder->Address();
        z.iZelm_HttpPort = recorder->HttpPort();
        z.iZelm_VideoPort = recorder->VtcPort();
        z.sZelm_UserName = "admin";
        z.sZelm_Password = "keys-Secret";
        z.iZelm_Maxchannel = 3;
        for (std::size_t c = 0; c < 3; ++c) {
            z.iSub_Channel[c] = z.iSub_ChannelID[c] = static_cast<int16_t>(c + 1);
            z.sSub_CH_Name[c] = "Cam" + std::to_string(c + 1);
            z.sSub_CH_IP[c] = "192.168.0." + std::to_string(21 + c);
            z.iSub_CH_HttpPort[c] = 80;
            z.sSub_CH_UserName[c] = "root";
            z.sSub_CH_Password[c] = "cam";
            z.iSub_CH_Brand[c] = 1;
            z.iPower[c] = 1;
            z.sSub_CH_VideoFormat[c] = "MJPEG";
            z.sSub_CH_Resolution[c] = "640x480";
        }
        WorkingCopies copies;
        DatabaseSaveWriters writers;
        SaveService save{copies, writers};
        ASSERT_TRUE(save.SaveCheck());
        g_ZelmInfo = {};
        g_VornInfo = {};
        Module_DB_Access::GetZelmEx();
        WorkingCopies::InitialSetValue();
        SetupHost::Install();
        SetupHost::Start();
        setupWindow.resize(1024, 768);
        setupWindow.show();
        rt::SetClock(&clock);
        window = Form_CameraSetting::OpenModify(&setupWindow, 1);
        ASSERT_TRUE(window);
        grid = window->Grid_Zelm_SubCh();
    }
    void TearDown() override {
        rt::SetClock(nullptr);
        if (window) delete window.data();
        Form_COM::Unload();
        recorder.reset();
        ConfigDbTest::TearDown();
    }
    bool BoxShown() const {
        for (QMessageBox* box : window->findChildren<QMessageBox*>())
            if (box->isVisible()) return true;
        return false;
    }
    // Answers every box up over the window (Yes for a question).
    void Answer() {
        for (QMessageBox* box : window->findChildren<QMessageBox*>())
            if (box->isVisible()) {
                if (QAbstractButton* yes = box->button(QMessageBox::Yes))
                    yes->click();
                else
                    box->done(QMessageBox::Ok);
            }
    }
    // Apply or Remove pressed, its questions answered, until it ended.
    void Press(QPushButton* button) {
        const std::size_t before = Sets().size();
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_TRUE(testsupport::WaitFor(
            [&] {
                Answer();
                if (Sets().size() > before) clock.Advance(1s);
                return !window->Logic().Applying() && !BoxShown();
            },
            20s));
    }
    // The sets the recorder received.
    std::vector<std::string> Sets() const {
        std::vector<std::string> out;
        for (const simrec::LoggedRequest& r : recorder->Requests())
            if (r.kind == simrec::LoggedRequest::Http && r.text.find("action=set") != std::string::npos)
                out.push_back(r.text);
        return out;
    }
    QString Cell(int row, int column) const {
        const QTableWidgetItem* item = grid->item(row, column);
        return item ? item->text() : QString();
    }

    rt::ManualClock clock;
    std::unique_ptr<simrec::SimRecorder> recorder;
    QMainWindow setupWindow;
    QPointer<Form_CameraSetting> window;
    QTableWidget* grid = nullptr;
};

TEST_F(CameraGridKeys, TheCameraFrameApplyAndRemoveFollowTheHighlightedRow) {
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(grid->item(0, 0)).center());
    ASSERT_EQ(window->lbCamNo()->text(), "1");

    // Down twice, Up once: the frame shows the highlighted camera each time.
    struct Step {
        Qt::Key key;
        int row;
    };
    for (const Step step : {Step{Qt::Key_Down, 1}, Step{Qt::Key_Down, 2}, Step{Qt::Key_Up, 1}}) {
        QTest::keyClick(grid, step.key);
        ASSERT_EQ(grid->currentRow(), step.row);
        EXPECT_EQ(window->lbCamNo()->text().toInt(), step.row + 1);
        EXPECT_EQ(window->txtCam(0)->text().toStdString(), "Cam" + std::to_string(step.row + 1));
        EXPECT_EQ(window->txtCam(1)->text().toStdString(), "192.168.0." + std::to_string(21 + step.row));
        EXPECT_TRUE(window->cmbeditCam(0)->isEnabled());
        EXPECT_TRUE(window->cmbeditCam(1)->isEnabled());
    }

    // A name changed in the frame of the row reached by the keys and
    // applied goes to that channel.
    QTest::keyClick(grid, Qt::Key_Down);
    ASSERT_EQ(window->lbCamNo()->text(), "3");
    window->txtCam(0)->selectAll();
    QTest::keyClicks(window->txtCam(0), "Loading bay");
    Press(window->cmbeditCam(0));
    ASSERT_FALSE(Sets().empty());
    EXPECT_NE(Sets().back().find("camera_c3.channel"), std::string::npos) << Sets().back();
    EXPECT_EQ(Cell(2, 2), "Loading bay");
    EXPECT_EQ(Cell(1, 2), "Cam2");
    EXPECT_EQ(Cell(0, 2), "Cam1");

    // Remove on the row the keys reach takes that channel off, the others stay.
    grid->setFocus();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(grid->item(0, 0)).center());
    QTest::keyClick(grid, Qt::Key_Down);
    ASSERT_EQ(window->lbCamNo()->text(), "2");
    const std::size_t before = Sets().size();
    Press(window->cmbeditCam(1));
    ASSERT_GT(Sets().size(), before);
    EXPECT_NE(Sets().back().find("camera_c2.channel"), std::string::npos) << Sets().back();
    EXPECT_EQ(Cell(1, 2), "");
    EXPECT_EQ(Cell(0, 2), "Cam1");
    EXPECT_EQ(Cell(2, 2), "Loading bay");
}

}  // namespace
