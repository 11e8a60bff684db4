// The stream lists end to end, offscreen, with the setup program's host
// started: the channels of the simulated plain recorder are imported through
// the channel selection dialog into slot 1, which goes through the database
// file as the setup program stores and reads it, and the camera settings
// window opened on that slot offers exactly what each camera's row of the
// recorder's configuration gives: its formats, sizes and ranges; a smaller
// size of an ONVIF camera narrows its frame rates; a range of step 0 shows
// "N/A" while the window's timers go on.
#include "setup/cameras/Form_CameraSetting.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QtTest/QTest>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/config/Module_DB_Access_Vorn.h"
#include "devicecmd/CgiEngine.h"
#include "setup/recorders/Form_SelectCH.h"
#include "setup/ui/SetupHost.h"
#include "tests/common/config/ConfigDbTest.h"
#include "tools/simrec/SimCameras.h"
#include "tools/simrec/SimRecorder.h"

namespace {

// The cameras as a recorder's configuration gives them.
const char* const kChoicesE2eCameras[] = {
    "camera 1 192.168.0.21 80 1 Gate formats=256,1024 resolutions=1280x720,640x480 fpsrange=0,5,1;;1,5,1 "
    "qualityrange=1,5,1;;10,50,10 ratectrlrange=;;0,1,1 bitraterange=;;1,8,1",
    "camera 2 192.168.0.22 80 55 Porch formats=1024 resolutions=1280x720,640x480 "
    "onvifresolution=1280x720;640x480 onviffps=0,5,1;2,3,1",
    "camera 3 192.168.0.23 80 1 Shed formats=256 resolutions=320x240 fpsrange=1,5,0",
};

std::vector<std::string> ChoicesE2eItems(const QComboBox* list) {
    std::vector<std::string> items;
    for (int i = 0; i < list->count(); ++i) items.push_back(list->itemText(i).toStdString());
    return items;
}

class StreamChoicesEndToEnd : public testsupport::ConfigDbTest {
protected:
    void SetUp() override {
        ConfigDbTest::SetUp();
        tamblet::CGI_SetDiagnostics(false);
        simrec::RecorderSetup setup;
        setup.accounts = {{"admin", "test-admin"}};
        for (const char* line : kChoicesE2eCameras) {
            std::istringstream in(line);
            std::vector<std::string> words;
            for (std::string w; in >> w;) words.push_back(w);
            simrec::CameraSetup camera;
            std::string why;
            ASSERT_TRUE(simrec::ParseCameraLine(words, camera, why)) << why;
            setup.cameras.push_back(camera);
        }
        recorder = std::make_unique<simrec::SimRecorder>(setup);
        std::string why;
        ASSERT_EQ(recorder->Start(&why), rt::kSuccess) << why;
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
    static bool Loop(const std::function<bool()>& done, int limitMs = 20000) {
        const QDeadlineTimer deadline(limitMs);
        while (!done()) {
            if (deadline.hasExpired()) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return true;
    }
    // The recorder's channels imported into slot 1 through the channel
    // selection dialog, stored and read back as the setup program does.
    void ImportSlotOne() {
        auto scratch = std::make_unique<ZelmInfo>();
        auto scratchVorn = std::make_unique<VornInfo>();
        SelectCHLogic::Request r;
        r.address = recorder->Address();
        r.httpPort = recorder->HttpPort();
        r.user = "admin";
        r.password = "test-admin";
        r.iMaxCH = 3;
        r.sDeviceType = "Zelm";
        r.zelm = scratch.get();
        r.vorn = scratchVorn.get();
        std::vector<SelectCHLogic::Result> results;
        QPointer<Form_SelectCH> d = Form_SelectCH::Open(
            &setupWindow, r, [&](const SelectCHLogic::Result& res) { results.push_back(res); });
        ASSERT_TRUE(d);
        ASSERT_TRUE(Loop([&] { return d && !d->logic().Busy(); }));
        QTest::mouseClick(d->Cmd_Submit(0), Qt::LeftButton);
        ASSERT_TRUE(Loop([&] { return !results.empty(); }));
        ASSERT_EQ(results[0].iSelectCHResult, SelectCHLogic::kChannelsWritten);

        ZelmInfo& z = *scratch;
        z.iZelm_Num = 1;
        z.sZelm_Name = "plain yard";
        z.sZelm_DeviceType = "Zelm";
        z.sZelm_IP = recorder->Address();
        z.iZelm_HttpPort = recorder->HttpPort();
        z.iZelm_VideoPort = recorder->VtcPort();
        z.sZelm_UserName = "admin";
        z.sZelm_Password = "test-admin";
        z.iZelm_Maxchannel = 3;
        g_ZelmInfo[0] = z;
        g_VornInfo[0] = *scratchVorn;
        ASSERT_TRUE(Module_DB_Access::SaveMyZelm(0));
        g_ZelmInfo = {};
        g_VornInfo = {};
        Module_DB_Access::GetZelmEx();
        g_ZelmInfoEdit = g_ZelmInfo;
        g_VornInfoEdit = g_VornInfo;
        ASSERT_EQ(g_ZelmInfoEdit[0].sSub_CH_IP[2], "192.168.0.23");
    }
    void ClickRow(int row) {
        QTableWidget* grid = window->Grid_Zelm_SubCh();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualItemRect(grid->item(row, 0)).center());
    }
    // The operator picks entry `text` of a stream list with the keyboard.
    static void Choose(QComboBox* list, const QString& text) {
        list->setFocus();
        const int target = list->findText(text);
        ASSERT_GE(target, 0) << text.toStdString();
        while (list->currentIndex() != target)
            QTest::keyClick(list, list->currentIndex() < target ? Qt::Key_Down : Qt::Key_Up);
    }

    std::unique_ptr<simrec::SimRecorder> recorder;
    QMainWindow setupWindow;
    QPointer<Form_CameraSetting> window;
};

TEST_F(StreamChoicesEndToEnd, TheListsOfferWhatEachCameraOfTheRecorderGives) {
    ImportSlotOne();
    window = Form_CameraSetting::OpenModify(&setupWindow, 1);
    ASSERT_TRUE(window);
    Form_CameraSetting* w = window.data();
    using Items = std::vector<std::string>;

    // The gate: MJPEG live, both formats offered, each with its own lists.
    ClickRow(0);
    EXPECT_EQ(ChoicesE2eItems(w->cmbFormat()), (Items{"MJPEG", "H.264"}));
    EXPECT_EQ(w->cmbFormat()->currentText(), "MJPEG");
    EXPECT_EQ(ChoicesE2eItems(w->cmbResolution()), (Items{"1280x720", "640x480"}));
    EXPECT_EQ(ChoicesE2eItems(w->cmbCameraDetail(0)), (Items{"Full", "1", "5", "10", "15", "20"}));
    EXPECT_EQ(ChoicesE2eItems(w->cmbCameraDetail(2)), (Items{"1", "2", "3", "4", "5"}));
    EXPECT_EQ(w->cmbCameraDetail(2)->currentText(), "5") << "the camera's quality";
    EXPECT_FALSE(w->cmbCameraDetail(1)->isVisibleTo(w)) << "MJPEG has no rate control";
    Choose(w->cmbFormat(), "H.264");
    EXPECT_EQ(ChoicesE2eItems(w->cmbCameraDetail(0)), (Items{"Full", "1", "5", "10", "15", "20"}));
    EXPECT_EQ(ChoicesE2eItems(w->cmbCameraDetail(1)), (Items{"VBR", "CBR"}));
    EXPECT_EQ(ChoicesE2eItems(w->cmbCameraDetail(2)), (Items{"10", "20", "30", "40", "50"}));
    EXPECT_TRUE(w->cmbCameraDetail(2)->isVisibleTo(w)) << "VBR: the quality on row 2";
    Choose(w->cmbCameraDetail(1), "CBR");
    EXPECT_TRUE(w->cmbCameraDetail(3)->isVisibleTo(w));
    EXPECT_EQ(ChoicesE2eItems(w->cmbCameraDetail(3)),
              (Items{"Full", "64K", "128K", "256K", "512K", "768K", "1024K", "1536K", "2048K"}));

    // The porch, an ONVIF camera: the smaller size has fewer frame rates.
    ClickRow(1);
    EXPECT_EQ(ChoicesE2eItems(w->cmbFormat()), Items{"H.264"});
    EXPECT_EQ(ChoicesE2eItems(w->cmbResolution()), (Items{"1280x720", "640x480"}));
    EXPECT_EQ(w->cmbCameraDetail(0)->count(), 6);
    Choose(w->cmbResolution(), "640x480");
    EXPECT_EQ(ChoicesE2eItems(w->cmbCameraDetail(0)), (Items{"Full", "5", "10"}));
    Choose(w->cmbResolution(), "1280x720");
    EXPECT_EQ(w->cmbCameraDetail(0)->count(), 6);

    // The shed's frame-rate range counts by 0: "N/A", and the window goes on.
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(5);
    ClickRow(2);
    EXPECT_EQ(ChoicesE2eItems(w->cmbCameraDetail(0)), Items{"N/A"});
    EXPECT_FALSE(w->cmbCameraDetail(0)->isVisibleTo(w));
    EXPECT_EQ(w->cmbResolution()->currentText(), "320x240");
    const int before = ticks;
    EXPECT_TRUE(Loop([&] { return ticks >= before + 3; }, 5000));
}

}  // namespace
