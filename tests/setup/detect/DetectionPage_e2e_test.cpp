// The detection page in Harlowe's own window against two simulated
// recorders: a plain one on 127.0.0.2 and a Zelm740 one on 127.0.0.3. The
// first opening reads the cameras' motion status of both into the camera
// list. A plain channel dragged from the device tree onto the motion enable
// list switches its custom event on at the recorder and takes a row;
// dragged back onto the tree it is switched off and leaves. A Zelm740
// channel dragged in once its session is ready sends its whole
// action list with the custom-event action added, then a reload; dragged
// back, the list goes again with that action off. Page 16 shows the
// listed channel read-only.
#include "setup/detect/Form_DetectionOverviewPage.h"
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

#include <QApplication>
#include <QMessageBox>
#include <QTableWidget>
#include <QTreeWidget>

#include <chrono>
#include <memory>

namespace {

using namespace std::chrono_literals;
using detecttest::Boxes;
using detecttest::DragNode;
using detecttest::DragRow;
using setupwindowtest::WaitFor;

constexpr const char* kSecret = "detect-Secret";

class DetectionPageEndToEnd : public testsupport::ConfigDbTest {
protected:
    void SetUp() override {
        ConfigDbTest::SetUp();
        tamblet::CGI_SetDiagnostics(false);
        simrec::RecorderSetup setup;
        setup.name = "plain";
        setup.address = "127.0.0.2";
        setup.accounts = {{"admin", kSecret}};
        recorder = std::make_unique<simrec::SimRecorder>(setup);
        std::string why;
        ASSERT_EQ(recorder->Start(&why), rt::kSuccess) << why;
        simrec::DetectionSetup detection;
        detection.target = "5";
        detection.cameras = {{1, "1,2"}, {2, "0"}, {3, "2"}};
        recorder->Detection().Set(detection);

        ZelmInfo& z = g_ZelmInfo[0];
        z.iZelm_Num = 1;
        z.sZelm_Name = "Lobby";
        z.sZelm_DeviceType = "Zelm";
        z.sZelm_IP = recorder->Address();
        z.iZelm_HttpPort = recorder->HttpPort();
        z.iZelm_VideoPort = recorder->VtcPort();
        z.sZelm_UserName = "admin";
        z.sZelm_Password = kSecret;
        z.iZelm_Maxchannel = 3;
        z.bZelm_CEventSupport = -1;
        for (std::size_t c = 0; c < 3; ++c) {
            z.iSub_Channel[c] = static_cast<int16_t>(c + 1);
            z.sSub_CH_Name[c] = "door " + std::to_string(c + 1);
            z.sSub_CH_IP[c] = "192.168.60." + std::to_string(c + 11);
            z.iSub_CH_HttpPort[c] = 80;
            z.iPower[c] = 1;
        }
        z.bSub_CH_Cam_MD_Enabled[0] = z.bSub_CH_Cam_MD_Enabled[2] = -1;
        ASSERT_TRUE(Module_DB_Access::SaveMyZelm(0));

        simrec::RecorderSetup vornSetup;
        vornSetup.name = "vorn";
        vornSetup.address = "127.0.0.3";
        vornSetup.accounts = {{"admin", kSecret}};
        for (uint16_t c = 1; c <= 2; ++c) vornSetup.channels.push_back({c, "", true, {}, false});
        vorn = std::make_unique<simrec::SimRecorder>(vornSetup);
        ASSERT_EQ(vorn->Start(&why), rt::kSuccess) << why;
        simrec::DetectionSetup vornDetection;
        simrec::SimEventAction motion;
        motion.ch = 2;
        motion.event = 2001;
        motion.actionGroup = 3;
        motion.triggerId = 7;
        vornDetection.actions = {motion};
        vorn->Detection().Set(vornDetection);
        ZelmInfo& v = g_ZelmInfo[1];
        v.iZelm_Num = 2;
        v.sZelm_Name = "Hall";
        v.sZelm_DeviceType = "Zelm740";
        v.sZelm_IP = vorn->Address();
        v.iZelm_HttpPort = vorn->HttpPort();
        v.iZelm_VideoPort = vorn->VtcPort();
        v.sZelm_UserName = "admin";
        v.sZelm_Password = kSecret;
        v.iZelm_Maxchannel = 2;
        for (std::size_t c = 0; c < 2; ++c) {
            v.iSub_Channel[c] = static_cast<int16_t>(c + 1);
            v.sSub_CH_Name[c] = "hall " + std::to_string(c + 1);
            v.sSub_CH_IP[c] = "192.168.61." + std::to_string(c + 11);
            v.iSub_CH_HttpPort[c] = 80;
            v.iPower[c] = 1;
        }
        v.bSub_CH_Cam_MD_Enabled[1] = -1;
        ASSERT_TRUE(Module_DB_Access::SaveMyZelm(1));
        SetupHost::Install();
        setupWindow = std::make_unique<setupwindowtest::RealSetupWindow>();
        ASSERT_TRUE(setupWindow->shown());
    }
    void TearDown() override {
        setupWindow.reset();
        Form_COM::Unload();
        recorder.reset();
        vorn.reset();
        ConfigDbTest::TearDown();
    }
    // The row showing recorder rec's channel ch in columns first and first + 1.
    static int RowOf(QTableWidget* grid, int first, const QString& rec, const QString& ch) {
        const auto cell = [grid](int r, int c) {
            return grid->item(r, c) ? grid->item(r, c)->text().trimmed() : QString();
        };
        for (int r = 0; r < grid->rowCount(); ++r)
            if (cell(r, first) == rec && cell(r, first + 1) == ch) return r;
        return -1;
    }
    std::string CustomEvent(uint16_t ch) const {
        const auto events = recorder->Detection().CustomEvents();
        const auto it = events.find(ch);
        return it == events.end() ? std::string() : it->second;
    }

    std::unique_ptr<simrec::SimRecorder> recorder;
    std::unique_ptr<simrec::SimRecorder> vorn;
    std::unique_ptr<setupwindowtest::RealSetupWindow> setupWindow;
};

TEST_F(DetectionPageEndToEnd, StatusIsReadAndADraggedChannelSwitchesTheRecordersCustomEvent) {
    Form_Initial& window = *setupWindow->get();
    window.OpenPage(DetectionPageLogic::kPage);
    Form_DetectionPage* page = Form_DetectionPage::Of(window);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(page->isVisible());

    // The first opening: the camera list shows what the cameras report.
    QTableWidget* cameras = page->Grid_Cam_MD_List();
    ASSERT_TRUE(WaitFor([&] { return page->logic().Status()[0][0] == 3 && !page->Scope().Busy(); }, 10s));
    // The session recorder's camera status came from its action list.
    EXPECT_EQ(page->logic().Status()[1][1], 2);
    EXPECT_EQ(page->logic().Status()[0][2], 2);
    EXPECT_EQ(page->logic().EventTarget(0), "5");
    const int row1 = RowOf(cameras, 0, "1", "1"), row3 = RowOf(cameras, 0, "1", "3");
    ASSERT_GE(row1, 0);
    ASSERT_GE(row3, 0);
    EXPECT_EQ(RowOf(cameras, 0, "1", "2"), -1) << "channel 2 is not in the camera list";
    const int status = cameras->columnCount() - 1;
    EXPECT_EQ(cameras->item(row1, status)->text().trimmed(), "O");
    EXPECT_EQ(cameras->item(row3, status)->text().trimmed(), "O");

    // Channel 2 from the tree onto the motion enable list.
    QTreeWidget* tree = page->TreeZelmList_fm5();
    QTableWidget* list = page->Grid_MDList();
    ASSERT_TRUE(DragNode(tree, "C1-2", list));
    ASSERT_TRUE(WaitFor([&] { return RowOf(list, 1, "1", "2") >= 0; }, 10s));
    EXPECT_EQ(CustomEvent(2), "1");
    const auto sets = recorder->Detection().Sets();
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0], "customevent_c2=1");
    bool exact = false;
    for (const simrec::LoggedRequest& r : recorder->Requests())
        exact = exact || r.text == "POST /event/basicevent.cgi?action=set&customevent_c2=1";
    EXPECT_TRUE(exact) << "the request goes out byte for byte";
    const int row = RowOf(list, 1, "1", "2");
    EXPECT_EQ(list->item(row, 0)->text().trimmed(), "1");
    EXPECT_EQ(list->item(row, 1)->text().trimmed(), "1");
    EXPECT_TRUE(g_ZelmInfoEdit[0].bEventSet[1]);

    // The overview shows the listed channel read-only, a sensitivity only
    // for a detection that is on.
    g_DetectSettingEdit[0].bTripwireEnable[1] = -1;
    g_DetectSettingEdit[0].iTripwireSensitivity[1] = 80;
    g_DetectSettingEdit[0].iObjectLossSensitivity[1] = 30;
    window.OpenPage(Form_DetectionOverviewPage::kPage);
    QTableWidget* overview = Form_DetectionOverviewPage::Of(window)->Grid_MDList_Info();
    ASSERT_TRUE(overview->isVisible());
    const int line = RowOf(overview, 1, "1", "2");
    ASSERT_GE(line, 0);
    const auto text = [&](int column) {
        const QTableWidgetItem* item = overview->item(line, column);
        return item ? item->text().trimmed().toStdString() : std::string();
    };
    EXPECT_EQ(text(3), "door 2");
    EXPECT_EQ(text(4), "X");
    EXPECT_EQ(text(8), "X");
    EXPECT_EQ(text(9), "") << "object loss is off";
    EXPECT_EQ(text(10), "O");
    EXPECT_EQ(text(11), "High");
    window.OpenPage(DetectionPageLogic::kPage);

    // And back onto the tree, once the page takes input again.
    ASSERT_TRUE(WaitFor([&] { return !page->Scope().Busy(); }, 10s));
    ASSERT_TRUE(DragRow(list, row, 1, tree));
    ASSERT_TRUE(WaitFor([&] { return CustomEvent(2) == "0"; }, 10s));
    ASSERT_TRUE(WaitFor([&] { return RowOf(list, 1, "1", "2") < 0; }, 5s));
    EXPECT_FALSE(g_ZelmInfoEdit[0].bEventSet[1]);
    EXPECT_EQ(recorder->Detection().Sets().back(), "customevent_c2=0");

    // Its channel 1 dragged in once its session is ready: the whole list goes
    // back with the custom-event action added, then a reload.
    // The start opened it, as the recorder has a camera in the camera list;
    // a drop while it still connects is refused (the operator tries again).
    ASSERT_TRUE(WaitFor(
        [] {
            const int16_t e = Module_PublicFunction::GetVornConnectionHandle(g_MyVornControl, 1);
            return e >= 0 && g_MyVornControl[static_cast<size_t>(e)].iServiceStatus == 9;
        },
        20s));
    ASSERT_TRUE(DragNode(tree, "C2-1", list));
    ASSERT_TRUE(WaitFor([&] { return RowOf(list, 1, "2", "1") >= 0; }, 30s)) << Boxes();
    ASSERT_EQ(vorn->Detection().ActionSets().size(), 1u);
    const std::string on = vorn->Detection().ActionSets()[0];
    EXPECT_NE(on.find("CH=\"2\" Event=\"2001\" ActionGroup =\"3\" TriggerID =\"7\" Enable = \"1\""),
              std::string::npos)
        << on;
    EXPECT_NE(on.find("CH=\"1\" Event=\"3002\" ActionGroup =\"1\" TriggerID =\"0\" Enable = \"1\""),
              std::string::npos)
        << on;
    ASSERT_TRUE(WaitFor([&] { return !vorn->Detection().Reloads().empty(); }, 10s));
    EXPECT_EQ(vorn->Detection().Reloads(), std::vector<long long>{5});
    // Dragged back: the list again, its custom-event action off.
    ASSERT_TRUE(WaitFor([&] { return !page->Scope().Busy(); }, 10s));
    ASSERT_TRUE(DragRow(list, RowOf(list, 1, "2", "1"), 1, tree));
    ASSERT_TRUE(WaitFor([&] { return vorn->Detection().ActionSets().size() == 2; }, 10s));
    const std::string off = vorn->Detection().ActionSets()[1];
    EXPECT_NE(off.find("CH=\"1\" Event=\"3002\" ActionGroup =\"1\" TriggerID =\"0\" Enable = \"0\""),
              std::string::npos)
        << off;
    EXPECT_NE(off.find("Event=\"2001\""), std::string::npos) << off;
    ASSERT_TRUE(WaitFor([&] { return RowOf(list, 1, "2", "1") < 0; }, 5s));

    // A second opening reads nothing again.
    const std::size_t requests = recorder->Requests().size();
    window.OpenPage(DetectionPageLogic::kPage);
    QTest::qWait(300);
    EXPECT_EQ(recorder->Requests().size(), requests);
}

}  // namespace
