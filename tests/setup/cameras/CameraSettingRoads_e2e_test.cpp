// The camera settings window on the operator's roads, end to end: Harlowe's
// own window offscreen (its start run on the installation's database file,
// its component host on the real components), the recorder page's Modify
// opening the window, and simulated recorders on loopback.
//   - A plain recorder's camera is detected, its stream chosen through the
//     cascade of lists (each choice refreshing what depends on it), applied
//     and saved: the recorder got the codes shown and the database file's
//     channel row holds them.
//   - A "Zelm740" recorder's camera goes the CAMERA_DETECT and CONFIG_AP way:
//     the command received holds the values shown, its passwords never reach
//     the recorder's log in the clear; a camera whose detection offers no
//     usable stream is "not supported" and changes nothing.
//   - For both families a camera found by the recorder's camera search is
//     picked, detected with the boxes the pick filled, applied and saved:
//     the detection reached the picked address and the database holds it.
#include "setup/cameras/Form_CameraSetting.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>
#include <QtTest/QTest>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/config/Module_DB_Access_Vorn.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "devicecmd/CgiEngine.h"
#include "platform/db/Database.h"
#include "platform/rt/Clock.h"
#include "setup/recorders/Form_RecorderPages.h"
#include "setup/recorders/Form_Search.h"
#include "setup/ui/SetupHost.h"
#include "setup/ui/TreeSpecView.h"
#include "tests/common/config/ConfigDbTest.h"
#include "tests/setup/ui/SetupWindowSupport.h"
#include "tools/simrec/SimCameraSearch.h"
#include "tools/simrec/SimCameras.h"
#include "tools/simrec/SimRecorder.h"

namespace {

using namespace std::chrono_literals;

constexpr const char* kRoadsRecorderSecret = "roads-admin";
constexpr const char* kRoadsCameraSecret = "roads-cam";

std::vector<std::string> RoadsItems(const QComboBox* list) {
    std::vector<std::string> items;
    for (int i = 0; i < list->count(); ++i) items.push_back(list->itemText(i).toStdString());
    return items;
}

simrec::CameraSetup RoadsCamera(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    simrec::CameraSetup camera;
    std::string why;
    EXPECT_TRUE(simrec::ParseCameraLine(words, camera, why)) << why;
    return camera;
}

// Channel `number` of one stored row of the database file.
struct RoadsStored {
    std::string format, resolution, ip, port, fps, rateCtrl, bitRate;
};
RoadsStored RoadsReadStored(int recorder, int channel) {
    db::Recordset rs;
    rs.OpenQuery(Module_DB_Access::SharedConnection(),
                 "SELECT sSub_CH_VideoFormat, sSub_CH_Resolution, sSub_CH_IP, iSub_CH_HttpPort, iCH_FPS, "
                 "iCH_RateCtrl, iCH_BitRate FROM Zelm WHERE iZelm_Num = " +
                     std::to_string(recorder) + " AND iSub_Channel = " + std::to_string(channel));
    EXPECT_EQ(rs.RecordCount(), 1);
    if (rs.RecordCount() != 1) return {};
    return {rs.Field("sSub_CH_VideoFormat").ToText(),
            rs.Field("sSub_CH_Resolution").ToText(),
            rs.Field("sSub_CH_IP").ToText(),
            rs.Field("iSub_CH_HttpPort").ToText(),
            rs.Field("iCH_FPS").ToText(),
            rs.Field("iCH_RateCtrl").ToText(),
            rs.Field("iCH_BitRate").ToText()};
}

class CameraSettingRoads : public testsupport::ConfigDbTest {
protected:
    void SetUp() override {
        ConfigDbTest::SetUp();
        tamblet::CGI_SetDiagnostics(false);
    }
    void TearDown() override {
        rt::SetClock(nullptr);
        if (window) delete window.data();
        setupWindow.reset();
        Form_COM::Unload();
        recorder.reset();
        ConfigDbTest::TearDown();
    }
    // The recorder started, slot 1 stored for it with `type` and channel 1
    // holding the camera of 192.168.50.9 (another channel as `more` says),
    // and Harlowe's window shown on that database.
    void Start(simrec::RecorderSetup setup, const std::string& type,
               const std::function<void(ZelmInfo&)>& more = {}) {
        setup.accounts = {{"admin", kRoadsRecorderSecret}};
        for (uint16_t c = 1; c <= 2; ++c) setup.channels.push_back({c, "", true, {}, false});
        recorder = std::make_unique<simrec::SimRecorder>(setup);
        std::string why;
        ASSERT_EQ(recorder->Start(&why), rt::kSuccess) << why;
        ZelmInfo& z = g_ZelmInfo[0];
        z.iZelm_Num = 1;
        z.sZelm_Name = "roads";
        z.sZelm_DeviceType = type;
        z.sZelm_IP = recorder->Address();
        z.iZelm_HttpPort = recorder->HttpPort();
        z.iZelm_VideoPort = recorder->VtcPort();
        z.sZelm_UserName = "admin";
        z.sZelm_Password = kRoadsRecorderSecret;
        z.iZelm_Maxchannel = 2;
        z.iSub_Channel[0] = z.iSub_ChannelID[0] = 1;
        z.sSub_CH_Name[0] = "Gate";
        z.sSub_CH_IP[0] = "192.168.50.9";
        z.iSub_CH_HttpPort[0] = 80;
        z.sSub_CH_UserName[0] = "root";
        z.sSub_CH_Password[0] = kRoadsCameraSecret;
        z.iSub_CH_Brand[0] = 1;
        z.iPower[0] = 1;
        if (more) more(z);
        ASSERT_TRUE(Module_DB_Access::SaveMyZelm(0));
        g_ZelmInfo = {};
        g_VornInfo = {};
        SetupHost::Install();
        setupWindow = std::make_unique<setupwindowtest::RealSetupWindow>();
        ASSERT_TRUE(setupWindow->shown());
    }
    static bool Loop(const std::function<bool()>& done) { return setupwindowtest::WaitFor(done, 20s); }
    // The recorder page, its recorder node clicked, Modify: the camera
    // settings window of slot 1, once the recorder answered its alive check.
    Form_CameraSetting* ModifyFromThePage() {
        Form_Initial* main = setupWindow->get();
        main->OpenPage(2);
        auto* pages = main->findChild<Form_RecorderPages*>();
        if (pages == nullptr) return nullptr;
        QTreeWidget* tree = pages->Tree_Zelmlist_fm2();
        QTreeWidgetItem* node = TreeSpecView::FindItem(tree, "S001");
        if (node == nullptr) return nullptr;
        tree->scrollToItem(node);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(node).center());
        if (!pages->Cmd_Device_fm2(2)->isEnabled()) return nullptr;
        QTest::mouseClick(pages->Cmd_Device_fm2(2), Qt::LeftButton);
        window = main->findChild<Form_CameraSetting*>();
        if (!window || !Loop([] { return g_ZelmAlive[0] == -1; })) return nullptr;
        return window.data();
    }
    void ClickRow(int row) {
        QTableWidget* grid = window->Grid_Zelm_SubCh();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualItemRect(grid->item(row, 0)).center());
    }
    // The operator picks entry `text` of a list with the keyboard.
    static void Choose(QComboBox* list, const char* text) {
        list->setFocus();
        const int target = list->findText(QString::fromUtf8(text));
        ASSERT_GE(target, 0) << text << " among " << testing::PrintToString(RoadsItems(list));
        while (list->currentIndex() != target)
            QTest::keyClick(list, list->currentIndex() < target ? Qt::Key_Down : Qt::Key_Up);
    }
    // Answers every box up over the camera window (Yes to a question); their texts.
    std::vector<std::string> Answer() {
        std::vector<std::string> out;
        if (!window) return out;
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
    // Detect; the boxes it showed.
    std::vector<std::string> Detect() {
        QTest::mouseClick(window->cmdDetectCam(), Qt::LeftButton);
        std::vector<std::string> told;
        EXPECT_TRUE(Loop([&] {
            const std::vector<std::string> shown = Answer();
            told.insert(told.end(), shown.begin(), shown.end());
            return !window->Logic().CameraDetecting();
        }));
        const std::vector<std::string> shown = Answer();
        told.insert(told.end(), shown.begin(), shown.end());
        return told;
    }
    // Apply answered Yes, the plain family's pause passed on the clock; the
    // boxes it showed.
    std::vector<std::string> Apply() {
        rt::SetClock(&clock);
        QTest::mouseClick(window->cmbeditCam(0), Qt::LeftButton);
        std::vector<std::string> told;
        EXPECT_TRUE(Loop([&] {
            const std::vector<std::string> shown = Answer();
            told.insert(told.end(), shown.begin(), shown.end());
            if (!Logged("action=set").empty()) clock.Advance(1s);
            return told.size() > 0 && !window->Logic().Applying();
        }));
        const std::vector<std::string> shown = Answer();
        told.insert(told.end(), shown.begin(), shown.end());
        return told;
    }
    // The window's Save, then the page tree's: the database file written.
    void SaveBoth() {
        QTest::mouseClick(window->Cmd_Save(0), Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(window.isNull()) << "the window's Save closes it";
        ASSERT_TRUE(setupWindow->get()->Save().SaveCheck());
    }
    // The texts of the logged requests holding `part` (HTTP ones and commands).
    std::vector<std::string> Logged(const std::string& part, int command = 0) const {
        std::vector<std::string> out;
        for (const simrec::LoggedRequest& r : recorder->Requests())
            if ((command == 0 || r.id == command) && r.text.find(part) != std::string::npos)
                out.push_back(r.text);
        return out;
    }
    bool SecretLogged() const {
        for (const simrec::LoggedRequest& r : recorder->Requests())
            if (r.text.find(kRoadsCameraSecret) != std::string::npos ||
                r.text.find(kRoadsRecorderSecret) != std::string::npos)
                return true;
        return false;
    }

    void PickDetectApplyStore(const char* type, const char* address, const char* detectedAt, int command);

    rt::ManualClock clock;
    std::unique_ptr<simrec::SimRecorder> recorder;
    std::unique_ptr<setupwindowtest::RealSetupWindow> setupWindow;
    QPointer<Form_CameraSetting> window;
};

TEST_F(CameraSettingRoads, AStreamChosenThroughTheListsIsAppliedAndStored) {
    simrec::RecorderSetup setup;
    setup.cameras = {RoadsCamera(std::string("camera 1 192.168.50.9 80 1 Gate formats=256,1024 "
                                             "resolutions=1280x720,640x480 fpsrange=0,5,1;;1,5,1 "
                                             "qualityrange=1,5,1;;10,50,10 ratectrlrange=;;0,1,1 "
                                             "bitraterange=;;1,8,1 user=root password=") +
                                 kRoadsCameraSecret)};
    Start(setup, "Zelm");
    ASSERT_NE(ModifyFromThePage(), nullptr);
    Form_CameraSetting* w = window.data();
    using Items = std::vector<std::string>;
    ClickRow(0);
    EXPECT_EQ(Detect(), Items{});
    ASSERT_TRUE(w->Logic().CamDetected());
    ASSERT_TRUE(w->cmbeditCam(0)->isEnabled());

    // MJPEG live: no rate control, the MJPEG qualities.
    EXPECT_EQ(RoadsItems(w->cmbFormat()), (Items{"MJPEG", "H.264"}));
    EXPECT_EQ(w->cmbFormat()->currentText(), "MJPEG");
    EXPECT_FALSE(w->cmbCameraDetail(1)->isVisibleTo(w));
    EXPECT_EQ(RoadsItems(w->cmbCameraDetail(2)), (Items{"1", "2", "3", "4", "5"}));
    // H.264: its rate controls and qualities.
    Choose(w->cmbFormat(), "H.264");
    EXPECT_TRUE(w->cmbCameraDetail(1)->isVisibleTo(w));
    EXPECT_EQ(RoadsItems(w->cmbCameraDetail(1)), (Items{"VBR", "CBR"}));
    EXPECT_EQ(RoadsItems(w->cmbCameraDetail(2)), (Items{"10", "20", "30", "40", "50"}));
    EXPECT_FALSE(w->cmbCameraDetail(3)->isVisibleTo(w)) << "VBR has no bit rate";
    // The size, then the frame rate offered for it.
    EXPECT_EQ(RoadsItems(w->cmbResolution()), (Items{"1280x720", "640x480"}));
    Choose(w->cmbResolution(), "640x480");
    EXPECT_EQ(w->cmbResolution()->currentText(), "640x480");
    Choose(w->cmbCameraDetail(0), "15");
    // CBR: the quality goes, the bit rates come.
    Choose(w->cmbCameraDetail(1), "CBR");
    EXPECT_FALSE(w->cmbCameraDetail(2)->isVisibleTo(w));
    EXPECT_TRUE(w->cmbCameraDetail(3)->isVisibleTo(w));
    EXPECT_EQ(RoadsItems(w->cmbCameraDetail(3)),
              (Items{"Full", "64K", "128K", "256K", "512K", "768K", "1024K", "1536K", "2048K"}));
    Choose(w->cmbCameraDetail(3), "512K");
    EXPECT_EQ(w->cmbCameraDetail(0)->currentText(), "15") << "a later choice leaves the earlier ones";

    EXPECT_EQ(Apply(), Items{Module_PublicFunction::GetLangText(611)});
    const std::vector<std::string> sets = Logged("action=set");
    ASSERT_EQ(sets.size(), 1u);
    for (const char* item : {"channel.liveformat=1024", "channel.resolution=640x480", "channel.fps=4",
                             "channel.ratectrl=1", "channel.bitrate=4", "channel.password=***"})
        EXPECT_NE(sets[0].find(item), std::string::npos) << item << " in " << sets[0];
    EXPECT_FALSE(SecretLogged()) << "no password in the recorder's log";

    SaveBoth();
    const RoadsStored stored = RoadsReadStored(1, 1);
    EXPECT_EQ(stored.format, "H.264");
    EXPECT_EQ(stored.resolution, "640x480");
    EXPECT_EQ(stored.fps, "4");
    EXPECT_EQ(stored.rateCtrl, "1");
    EXPECT_EQ(stored.bitRate, "4");
}

TEST_F(CameraSettingRoads, AZelm740CameraIsDetectedAndAppliedThroughItsCommands) {
    simrec::RecorderSetup setup;
    setup.address = "127.0.0.3";
    setup.cameras = {RoadsCamera(std::string("camera 1 192.168.50.9 80 1 Gate formats=256,1024 "
                                             "resolutions=1280x720,640x480 fps=0,5 bitrate=1,8 user=root "
                                             "password=") +
                                 kRoadsCameraSecret),
                     RoadsCamera("camera 2 192.168.50.10 80 1 Yard unusabledetect=1")};
    Start(setup, "Zelm740", [](ZelmInfo& z) {
        z.sSub_CH_VideoFormat[0] = "h264";
        z.sSub_CH_Resolution[0] = "1280x720";
        z.sCH_FMTList[0] = "jpeg,h264";
        z.iSub_Channel[1] = z.iSub_ChannelID[1] = 2;
        z.sSub_CH_Name[1] = "Yard";
        z.sSub_CH_IP[1] = "192.168.50.10";
        z.iSub_CH_HttpPort[1] = 80;
        z.sSub_CH_UserName[1] = "root";
        z.sSub_CH_Password[1] = kRoadsCameraSecret;
        z.iPower[1] = 1;
    });
    ASSERT_NE(ModifyFromThePage(), nullptr);
    Form_CameraSetting* w = window.data();
    using Items = std::vector<std::string>;

    // A camera without a usable stream: not supported, nothing changes.
    ClickRow(1);
    const ZelmInfo before = g_ZelmInfoTmp;
    EXPECT_EQ(Detect(), Items{Module_PublicFunction::GetLangText(73)});
    EXPECT_FALSE(w->Logic().CamDetected());
    EXPECT_EQ(g_ZelmInfoTmp.sSub_CH_IP[1], before.sSub_CH_IP[1]);
    EXPECT_EQ(g_ZelmInfoTmp.sCH_FMTList[1], before.sCH_FMTList[1]);
    EXPECT_EQ(Logged("<IP>192.168.50.10</IP>", 8193).size(), 1u);

    ClickRow(0);
    EXPECT_EQ(Detect(), Items{});
    ASSERT_TRUE(w->Logic().CamDetected());
    const std::vector<std::string> detections = Logged("<IP>192.168.50.9</IP>", 8193);
    ASSERT_EQ(detections.size(), 1u);
    EXPECT_NE(detections[0].find("<Password>***</Password>"), std::string::npos) << detections[0];
    EXPECT_EQ(RoadsItems(w->cmbFormat()), (Items{"jpeg", "h264"}));
    Choose(w->cmbFormat(), "h264");
    EXPECT_EQ(RoadsItems(w->cmbResolution()), (Items{"1280x720", "640x480"}));
    Choose(w->cmbResolution(), "640x480");
    Choose(w->cmbCameraDetail(0), "15");
    Choose(w->cmbCameraDetail(1), "CBR");
    ASSERT_TRUE(w->cmbCameraDetail(3)->isVisibleTo(w));
    Choose(w->cmbCameraDetail(3), "512k");
    const Items shown = {w->cmbFormat()->currentText().toStdString(),
                         w->cmbResolution()->currentText().toStdString(),
                         w->cmbCameraDetail(0)->currentText().toStdString(),
                         w->cmbCameraDetail(1)->currentText().toStdString(),
                         w->cmbCameraDetail(3)->currentText().toStdString()};
    EXPECT_EQ(shown, (Items{"h264", "640x480", "15", "CBR", "512k"}));

    EXPECT_EQ(Apply(), Items{Module_PublicFunction::GetLangText(611)});
    const std::vector<std::string> applied = Logged("<IP>192.168.50.9</IP>", 24581);
    ASSERT_EQ(applied.size(), 1u);
    for (const char* part :
         {"<CH>1</CH>", "<FMT>h264</FMT>", "<Size>640x480</Size>", "<FPS>4</FPS>",
          "<RateControl>1</RateControl>", "<Bitrate>4</Bitrate>", "<Password>***</Password>"})
        EXPECT_NE(applied[0].find(part), std::string::npos) << part << " in " << applied[0];
    EXPECT_EQ(Logged("", 40963).size(), 1u) << "the stored Zelm740 reloads its cameras";
    EXPECT_FALSE(SecretLogged()) << "no password in the recorder's log";

    SaveBoth();
    const RoadsStored stored = RoadsReadStored(1, 1);
    EXPECT_EQ(stored.format, "h264");
    EXPECT_EQ(stored.resolution, "640x480");
    EXPECT_EQ(stored.fps, "4");
    EXPECT_EQ(stored.rateCtrl, "1");
    EXPECT_EQ(stored.bitRate, "4");
    EXPECT_EQ(RoadsReadStored(1, 2).ip, "192.168.50.10") << "the unsupported camera's channel as it was";
}

// The recorder of `type` on `address` sees two cameras; the second one
// (192.168.20.32, port 8080) is picked, detected with the boxes the pick
// filled, applied and saved. `detectedAt` is what its detection request
// carries (`command` 0: an HTTP request).
void CameraSettingRoads::PickDetectApplyStore(const char* type, const char* address, const char* detectedAt,
                                              int command) {
    simrec::RecorderSetup setup;
    setup.address = address;
    simrec::SeenCamera first;
    first.ip = "192.168.20.31";
    simrec::SeenCamera second;
    second.ip = "192.168.20.32";
    second.httpPort = "8080";
    setup.cameraSearch.cameras = {first, second};
    Start(setup, type);
    ASSERT_NE(ModifyFromThePage(), nullptr);
    Form_CameraSetting* w = window.data();
    ClickRow(0);

    QTest::mouseClick(w->Cmd_SearchCam(), Qt::LeftButton);
    auto* search = w->findChild<Form_Search*>();
    ASSERT_NE(search, nullptr);
    ASSERT_TRUE(Loop([search] { return !search->Logic().Busy(); }));
    QTableWidget* list = search->CameraList();
    ASSERT_EQ(list->rowCount(), 2);
    const QPoint at = list->visualItemRect(list->item(1, 1)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    ASSERT_FALSE(search->isVisible());
    EXPECT_EQ(w->txtCam(1)->text(), "192.168.20.32");
    EXPECT_EQ(w->txtCam(2)->text(), "8080");

    EXPECT_EQ(Detect(), std::vector<std::string>{});
    ASSERT_TRUE(w->Logic().CamDetected());
    EXPECT_EQ(Logged(detectedAt, command).size(), 1u) << "the detection reached the picked camera";
    EXPECT_EQ(w->CamBrandID()->text(), "1");
    EXPECT_EQ(Apply(), std::vector<std::string>{Module_PublicFunction::GetLangText(611)});
    EXPECT_EQ(g_ZelmInfoTmp.sSub_CH_IP[0], "192.168.20.32");
    SaveBoth();
    const RoadsStored stored = RoadsReadStored(1, 1);
    EXPECT_EQ(stored.ip, "192.168.20.32");
    EXPECT_EQ(stored.port, "8080");
    EXPECT_FALSE(SecretLogged()) << "no password in the recorder's log";
}

TEST_F(CameraSettingRoads, APlainRecordersSearchedCameraIsDetectedAppliedAndStored) {
    PickDetectApplyStore("Zelm", "127.0.0.2", "ipaddr=192.168.20.32&httpport=8080", 0);
}

TEST_F(CameraSettingRoads, AZelm740sSearchedCameraIsDetectedAppliedAndStored) {
    PickDetectApplyStore("Zelm740", "127.0.0.3", "<IP>192.168.20.32</IP><HTTPPort>8080</HTTPPort>", 8193);
}

}  // namespace
