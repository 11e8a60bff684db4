// The detection page in Harlowe's own window against a simulated plain
// recorder on 127.0.0.2: the first opening reads the cameras' motion
// status into the camera list; a channel dragged from the device tree onto
// the motion enable list switches its custom event on at the recorder and
// takes a row; dragged back onto the tree it is switched off and leaves.
#include "setup/detect/Form_DetectionPage.h"
#include "tests/setup/ui/SetupWindowSupport.h"

#include "common/config/Module_DB_Access_Zelm.h"
#include "common/host/Form_COM.h"
#include "devicecmd/CgiEngine.h"
#include "setup/shell/Form_Initial.h"
#include "setup/ui/SetupHost.h"
#include "setup/ui/TreeSpecView.h"
#include "tests/common/config/ConfigDbTest.h"
#include "tools/simrec/SimRecorder.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QTableWidget>
#include <QTreeWidget>

#include <chrono>
#include <memory>

namespace {

using namespace std::chrono_literals;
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
        SetupHost::Install();
        setupWindow = std::make_unique<setupwindowtest::RealSetupWindow>();
        ASSERT_TRUE(setupWindow->shown());
    }
    void TearDown() override {
        setupWindow.reset();
        Form_COM::Unload();
        recorder.reset();
        ConfigDbTest::TearDown();
    }
    static void Drop(QAbstractItemView* onto, QMimeData* data) {
        ASSERT_NE(data, nullptr);
        const QPoint at = onto->viewport()->rect().center();
        QDragEnterEvent enter(at, Qt::MoveAction, data, Qt::LeftButton, {});
        QApplication::sendEvent(onto->viewport(), &enter);
        EXPECT_TRUE(enter.isAccepted()) << onto->objectName().toStdString();
        QDropEvent drop(QPointF(at), Qt::MoveAction, data, Qt::LeftButton, {});
        QApplication::sendEvent(onto->viewport(), &drop);
        delete data;
    }
    static int RowOf(QTableWidget* grid, int column, const QString& text) {
        for (int r = 0; r < grid->rowCount(); ++r)
            if (grid->item(r, column) && grid->item(r, column)->text().trimmed() == text) return r;
        return -1;
    }
    std::string CustomEvent(uint16_t ch) const {
        const auto events = recorder->Detection().CustomEvents();
        const auto it = events.find(ch);
        return it == events.end() ? std::string() : it->second;
    }

    std::unique_ptr<simrec::SimRecorder> recorder;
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
    ASSERT_TRUE(WaitFor([&] { return page->logic().Status()[0][0] == 3; }, 10s));
    EXPECT_EQ(page->logic().Status()[0][2], 2);
    EXPECT_EQ(page->logic().EventTarget(0), "5");
    const int row1 = RowOf(cameras, 1, "1"), row3 = RowOf(cameras, 1, "3");
    ASSERT_GE(row1, 0);
    ASSERT_GE(row3, 0);
    EXPECT_EQ(RowOf(cameras, 1, "2"), -1) << "channel 2 is not in the camera list";
    const int status = cameras->columnCount() - 1;
    EXPECT_EQ(cameras->item(row1, status)->text().trimmed(), "O");
    EXPECT_EQ(cameras->item(row3, status)->text().trimmed(), "O");

    // Channel 2 from the tree onto the motion enable list.
    QTreeWidget* tree = page->TreeZelmList_fm5();
    QTreeWidgetItem* node = TreeSpecView::FindItem(tree, "C1-2");
    ASSERT_NE(node, nullptr);
    tree->setCurrentItem(node);
    QTableWidget* list = page->Grid_MDList();
    Drop(list, Form_DetectionPage::DragData(tree));
    ASSERT_TRUE(WaitFor([&] { return RowOf(list, 2, "2") >= 0; }, 10s));
    EXPECT_EQ(CustomEvent(2), "1");
    const auto sets = recorder->Detection().Sets();
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(sets[0], "customevent_c2=1");
    bool exact = false;
    for (const simrec::LoggedRequest& r : recorder->Requests())
        exact = exact || r.text == "POST /event/basicevent.cgi?action=set&customevent_c2=1";
    EXPECT_TRUE(exact) << "the request goes out byte for byte";
    const int row = RowOf(list, 2, "2");
    EXPECT_EQ(list->item(row, 0)->text().trimmed(), "1");
    EXPECT_EQ(list->item(row, 1)->text().trimmed(), "1");
    EXPECT_TRUE(g_ZelmInfoEdit[0].bEventSet[1]);

    // And back onto the tree.
    list->setCurrentCell(row, 1);
    Drop(tree, Form_DetectionPage::DragData(list));
    ASSERT_TRUE(WaitFor([&] { return CustomEvent(2) == "0"; }, 10s));
    ASSERT_TRUE(WaitFor([&] { return RowOf(list, 2, "2") < 0; }, 5s));
    EXPECT_FALSE(g_ZelmInfoEdit[0].bEventSet[1]);
    EXPECT_EQ(recorder->Detection().Sets().back(), "customevent_c2=0");

    // A second opening reads nothing again.
    const std::size_t requests = recorder->Requests().size();
    window.OpenPage(DetectionPageLogic::kPage);
    QTest::qWait(300);
    EXPECT_EQ(recorder->Requests().size(), requests);
}

}  // namespace
