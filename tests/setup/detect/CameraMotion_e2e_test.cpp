// The camera motion list in Harlowe's own window against two simulated
// recorders: a plain one with two channels on 127.0.0.2 and a Zelm740 one
// whose session the start opens on 127.0.0.3. Both plain channels and one
// Zelm740 channel are dragged from the device tree onto the list and
// submitted: the plain recorder gets one set request of both cameras, the
// Zelm740 one its motion settings, its action list, the event-setting query
// and a reload over its session, and the page ends with "Save OK". With the
// plain recorder answering "ERROR" every time, it is tried four times and
// the page tells so instead.
#include "setup/detect/Form_DetectionPage.h"
#include "tests/setup/detect/DetectionDrops.h"
#include "tests/setup/ui/SetupWindowSupport.h"

#include "common/config/Module_DB_Access_Zelm.h"
#include "common/host/Form_COM.h"
#include "common/runtime/Module_PublicFunction_DeviceArray.h"
#include "common/runtime/VornControl.h"
#include "common/ui/RequestScope.h"
#include "devicecmd/CgiEngine.h"
#include "setup/shell/Form_Initial.h"
#include "setup/ui/SetupHost.h"
#include "tests/common/config/ConfigDbTest.h"
#include "tools/simrec/SimRecorder.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>

#include <chrono>
#include <memory>

namespace cameramotione2e {
namespace {

using namespace std::chrono_literals;
using detecttest::Boxes;
using detecttest::DragNode;
using detecttest::DragRow;
using setupwindowtest::WaitFor;

constexpr const char* kSecret = "motion-Secret";

class CameraMotionEndToEnd : public testsupport::ConfigDbTest {
protected:
    void SetUp() override {
        ConfigDbTest::SetUp();
        tamblet::CGI_SetDiagnostics(false);
        simrec::RecorderSetup setup;
        setup.name = "plain";
        setup.address = "127.0.0.2";
        setup.accounts = {{"admin", kSecret}};
        plain = std::make_unique<simrec::SimRecorder>(setup);
        std::string why;
        ASSERT_EQ(plain->Start(&why), rt::kSuccess) << why;
        simrec::DetectionSetup detection;
        detection.target = "5";
        detection.cameras = {{1, "0"}, {2, "0"}};
        plain->Detection().Set(detection);
        Recorder(0, "Zelm", "Lobby", *plain);

        simrec::RecorderSetup vornSetup;
        vornSetup.name = "vorn";
        vornSetup.address = "127.0.0.3";
        vornSetup.accounts = {{"admin", kSecret}};
        for (uint16_t c = 1; c <= 2; ++c) vornSetup.channels.push_back({c, "", true, {}, false});
        vorn = std::make_unique<simrec::SimRecorder>(vornSetup);
        ASSERT_EQ(vorn->Start(&why), rt::kSuccess) << why;
        Recorder(1, "Zelm740", "Hall", *vorn);
        // Its channel 2 reports camera motion already: the start opens its session.
        g_ZelmInfo[1].bSub_CH_Cam_MD_Enabled[1] = -1;
        ASSERT_TRUE(Module_DB_Access::SaveMyZelm(1));
        SetupHost::Install();
        setupWindow = std::make_unique<setupwindowtest::RealSetupWindow>();
        ASSERT_TRUE(setupWindow->shown());
    }
    void TearDown() override {
        setupWindow.reset();
        Form_COM::Unload();
        plain.reset();
        vorn.reset();
        ConfigDbTest::TearDown();
    }
    static void Recorder(int slot, const char* type, const char* name, const simrec::SimRecorder& sim) {
        ZelmInfo& z = g_ZelmInfo[static_cast<size_t>(slot)];
        z.iZelm_Num = static_cast<int16_t>(slot + 1);
        z.sZelm_Name = name;
        z.sZelm_DeviceType = type;
        z.sZelm_IP = sim.Address();
        z.iZelm_HttpPort = sim.HttpPort();
        z.iZelm_VideoPort = sim.VtcPort();
        z.sZelm_UserName = "admin";
        z.sZelm_Password = kSecret;
        z.iZelm_Maxchannel = 2;
        for (std::size_t c = 0; c < 2; ++c) {
            z.iSub_Channel[c] = static_cast<int16_t>(c + 1);
            z.sSub_CH_Name[c] = std::string(name) + " " + std::to_string(c + 1);
            z.sSub_CH_IP[c] = "192.168.6" + std::to_string(slot) + "." + std::to_string(c + 11);
            z.iSub_CH_HttpPort[c] = 80;
            z.iPower[c] = 1;
        }
        ASSERT_TRUE(Module_DB_Access::SaveMyZelm(static_cast<int16_t>(slot)));
    }
    static QMessageBox* Box(const QString& text) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible() && box->text() == text)
                return box;
        return nullptr;
    }
    // Waits for the box with this text and closes it.
    static bool Close(const QString& text, std::chrono::seconds bound = 20s) {
        if (!WaitFor([&] { return Box(text) != nullptr; }, bound)) return false;
        Box(text)->buttons().first()->click();
        return WaitFor([&] { return Box(text) == nullptr; }, 5s);
    }
    void DropChannel(const char* node, int rec, int ch) {
        ASSERT_TRUE(DragNode(page->TreeZelmList_fm5(), node, page->Grid_Cam_MD_List()));
        ASSERT_TRUE(WaitFor(
            [&] {
                return g_ZelmInfoEdit[static_cast<size_t>(rec)].bCamMDListed[static_cast<size_t>(ch)] != 0;
            },
            20s))
            << node << "\n"
            << Boxes();
        ASSERT_TRUE(WaitFor([&] { return !page->CameraMotion().logic().Waiting(); }, 10s));
    }
    // The command ids the Zelm740 recorder received from entry `from` on.
    std::vector<int> VornCommands(std::size_t from, bool& overHttp) const {
        std::vector<int> ids;
        const auto log = vorn->Requests();
        overHttp = false;
        for (std::size_t i = from; i < log.size(); ++i) {
            if (log[i].kind == simrec::LoggedRequest::Http && log[i].text.find("xmlcmd") != std::string::npos)
                overHttp = true;
            if (log[i].kind == simrec::LoggedRequest::Command &&
                (log[i].id == 32788 || log[i].id == 32775 || log[i].id == 4113 || log[i].id == 40963))
                ids.push_back(log[i].id);
        }
        return ids;
    }

    std::unique_ptr<simrec::SimRecorder> plain;
    std::unique_ptr<simrec::SimRecorder> vorn;
    std::unique_ptr<setupwindowtest::RealSetupWindow> setupWindow;
    Form_DetectionPage* page = nullptr;
};

TEST_F(CameraMotionEndToEnd, DroppedChannelsAreSubmittedToBothRecorders) {
    Form_Initial& window = *setupWindow->get();
    window.OpenPage(DetectionPageLogic::kPage);
    page = Form_DetectionPage::Of(window);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(WaitFor([&] { return page->logic().EventTarget(0) == "5" && !page->Scope().Busy(); }, 10s));
    ASSERT_TRUE(WaitFor(
        [] {
            const int16_t e = Module_PublicFunction::GetVornConnectionHandle(g_MyVornControl, 1);
            return e >= 0 && g_MyVornControl[static_cast<size_t>(e)].iServiceStatus == 9;
        },
        20s));

    QPushButton* submit = page->findChild<QPushButton*>(QStringLiteral("cmbCamMDSubmit"));
    ASSERT_NE(submit, nullptr);
    EXPECT_FALSE(submit->isEnabled());
    DropChannel("C1-1", 0, 0);
    DropChannel("C1-2", 0, 1);
    DropChannel("C2-1", 1, 0);
    ASSERT_TRUE(submit->isEnabled());

    const std::size_t vornFrom = vorn->Requests().size();
    submit->click();
    ASSERT_TRUE(WaitFor([&] { return Box(QStringLiteral("Save OK")) != nullptr; }, 60s)) << Boxes();
    // The bar stands full while the result is up, the page still disabled.
    QProgressBar* bar = page->CameraMotion().ProgressBar_Sending();
    EXPECT_EQ(bar->maximum(), 3);
    EXPECT_EQ(bar->value(), 3);
    EXPECT_FALSE(page->isEnabled());

    bool exact = false;
    for (const simrec::LoggedRequest& r : plain->Requests())
        exact =
            exact || (r.kind == simrec::LoggedRequest::Http &&
                      r.text.substr(r.text.find(' ') + 1) ==
                          "/event/basicevent.cgi?action=set&zelm=5&camera_c1=2&camera_c2=2&httpenabled=1");
    EXPECT_TRUE(exact) << "the plain request goes out byte for byte";
    bool overHttp = false;
    EXPECT_EQ(VornCommands(vornFrom, overHttp), (std::vector<int>{32788, 32775, 4113, 40963}));
    EXPECT_FALSE(overHttp) << "the Zelm740 commands go over its session";
    ASSERT_FALSE(vorn->Detection().MotionSets().empty());
    EXPECT_NE(vorn->Detection().MotionSets().back().find("CH=\"1\" Enable=\"0\" CameraEnable =\"1\""),
              std::string::npos);
    EXPECT_EQ(vorn->Detection().Reloads().back(), 5);

    ASSERT_TRUE(Close(QStringLiteral("Save OK")));
    ASSERT_TRUE(WaitFor([&] { return page->isEnabled() && !page->CameraMotion().logic().Sending(); }, 20s));
    EXPECT_FALSE(submit->isEnabled());
    EXPECT_EQ(bar->value(), 0);
    for (int c : {0, 1}) EXPECT_TRUE(g_ZelmInfoEdit[0].bSub_CH_Cam_MD_Enabled[static_cast<size_t>(c)]);
    EXPECT_TRUE(g_ZelmInfoEdit[1].bSub_CH_Cam_MD_Enabled[0]);
    // Read back: the plain cameras now report motion.
    QTableWidget* list = page->Grid_Cam_MD_List();
    int marks = 0;
    for (int r = 0; r < list->rowCount(); ++r) {
        const QTableWidgetItem* rec = list->item(r, 0);
        const QTableWidgetItem* status = list->item(r, list->columnCount() - 1);
        if (rec && status && rec->text().trimmed() == "1") marks += status->text().trimmed() == "O";
    }
    EXPECT_EQ(marks, 2);

    // The plain recorder answers "ERROR" from now on: one row taken out and
    // submitted again, it is tried four times, 5 s apart, and no "Save OK".
    simrec::DetectionSetup failing = plain->Detection().Setup();
    failing.setAnswer = simrec::SetAnswer::Error;
    plain->Detection().Set(failing);
    const std::size_t setsBefore = plain->Detection().Sets().size();
    int taken = -1;
    for (int r = 0; r < list->rowCount(); ++r)
        if (list->item(r, 0) && list->item(r, 0)->text().trimmed() == "1" && list->item(r, 1) &&
            list->item(r, 1)->text().trimmed() == "2")
            taken = r;
    ASSERT_TRUE(DragRow(list, taken, 1, page->TreeZelmList_fm5()));
    ASSERT_TRUE(submit->isEnabled());
    submit->click();
    ASSERT_TRUE(Close(QStringLiteral("Zelm:1.Lobby Sending CGI failed !"), 60s)) << Boxes();
    ASSERT_TRUE(Close(QStringLiteral("Setting fail! Zelm:1.Lobby"))) << Boxes();
    ASSERT_TRUE(WaitFor([&] { return !page->CameraMotion().logic().Sending(); }, 20s));
    EXPECT_EQ(Box(QStringLiteral("Save OK")), nullptr);
    // Each try sends its two items (and the target).
    EXPECT_EQ(plain->Detection().Sets().size() - setsBefore, 4u * 4u);
}

}  // namespace
}  // namespace cameramotione2e
