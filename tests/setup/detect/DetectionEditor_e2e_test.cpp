// The detection editor in Harlowe's own window, offscreen, against a
// simulated plain recorder on 127.0.0.2 whose channel 1 plays a 320 x 240
// clip. The channel is dragged into the motion enable list and
// double-clicked: its motion picture comes up with a 20 x 15 grid, six cells
// are drawn with the mouse, motion detection switched on and submitted; then
// two object-loss rectangles and one trip-wire line are drawn on the live
// tile and submitted. Each Submit switches the channel's custom event on at
// the recorder. After the save the database holds exactly those cells,
// rectangles and line with the picture size they were drawn on, and the
// main client started on that file (client_tests,
// DetectionFromSetupClient) hands the streaming control the same cells,
// rectangles and line.
#include "setup/detect/Form_DetectionEditor.h"
#include "setup/detect/Form_DetectionPage.h"
#include "tests/setup/detect/DetectionDrops.h"
#include "tests/setup/ui/SetupWindowSupport.h"

#include "common/config/Module_DB_Access_Detect.h"
#include "common/config/Module_DB_Access_MDROI.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/host/Form_COM.h"
#include "common/ui/RequestScope.h"
#include "devicecmd/CgiEngine.h"
#include "display/PellionCtrl.h"
#include "display/RegionText.h"
#include "setup/shell/Form_Initial.h"
#include "setup/ui/SetupHost.h"
#include "tests/common/config/ConfigDbTest.h"
#include "tools/simrec/SimRecorder.h"
#include "tools/testclips/TestClip.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>

namespace editore2e {

using namespace std::chrono_literals;
using detecttest::Boxes;
using setupwindowtest::WaitFor;

constexpr const char* kEditorSecret = "editor-Secret";

class DetectionEditorEndToEnd : public testsupport::ConfigDbTest {
protected:
    void SetUp() override {
        ConfigDbTest::SetUp();
        tamblet::CGI_SetDiagnostics(false);
        simrec::RecorderSetup setup;
        setup.name = "plain";
        setup.address = "127.0.0.2";
        setup.sessions = 8;
        setup.accounts = {{"admin", kEditorSecret}};
        simrec::ChannelSetup channel;
        channel.number = 1;
        channel.clip = testclips::kClipH264Large;
        setup.channels.push_back(channel);
        recorder = std::make_unique<simrec::SimRecorder>(setup);
        std::string why;
        ASSERT_EQ(recorder->Start(&why), rt::kSuccess) << why;

        ZelmInfo& z = g_ZelmInfo[0];
        z.iZelm_Num = 1;
        z.sZelm_Name = "Yard";
        z.sZelm_DeviceType = "Zelm";
        z.sZelm_IP = recorder->Address();
        z.iZelm_HttpPort = recorder->HttpPort();
        z.iZelm_VideoPort = recorder->VtcPort();
        z.sZelm_UserName = "admin";
        z.sZelm_Password = kEditorSecret;
        z.iZelm_Maxchannel = 1;
        z.bZelm_CEventSupport = -1;
        z.iSub_Channel[0] = 1;
        z.iSub_ChannelID[0] = 1;
        z.sSub_CH_Name[0] = "gate";
        z.sSub_CH_IP[0] = "192.168.60.11";
        z.iSub_CH_HttpPort[0] = 80;
        z.iPower[0] = 1;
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
    static int ListRow(QTableWidget* grid, const QString& rec, const QString& ch) {
        const auto cell = [grid](int r, int c) {
            return grid->item(r, c) ? grid->item(r, c)->text().trimmed() : QString();
        };
        for (int r = 0; r < grid->rowCount(); ++r)
            if (cell(r, 1) == rec && cell(r, 2) == ch) return r;
        return -1;
    }
    static void DragOn(QWidget* w, QPoint from, QPoint to) {
        QTest::mousePress(w, Qt::LeftButton, {}, from);
        QTest::mouseMove(w, (from + to) / 2);
        QTest::mouseMove(w, to);
        QTest::mouseRelease(w, Qt::LeftButton, {}, to);
    }
    // Switches detection on and submits; true once the recorder took the
    // custom event for the n-th time.
    bool EnableAndSubmit(Form_DetectionEditor& editor, Form_DetectionPage& page, size_t sets) {
        if (!editor.Chk_IntelligentEnable()->isChecked())
            QTest::mouseClick(editor.Chk_IntelligentEnable(), Qt::LeftButton);
        if (!editor.Cmd_SetEvent()->isEnabled()) return false;
        QTest::mouseClick(editor.Cmd_SetEvent(), Qt::LeftButton);
        return WaitFor([&] { return recorder->Detection().Sets().size() == sets && !page.Scope().Busy(); },
                       15s);
    }

    std::unique_ptr<simrec::SimRecorder> recorder;
    std::unique_ptr<setupwindowtest::RealSetupWindow> setupWindow;
};

TEST_F(DetectionEditorEndToEnd, CellsRectanglesAndALineDrawnOnTheLiveChannelReachTheDatabase) {
    Form_Initial& window = *setupWindow->get();
    window.OpenPage(DetectionPageLogic::kPage);
    Form_DetectionPage* page = Form_DetectionPage::Of(window);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(WaitFor([&] { return !page->Scope().Busy(); }, 10s));

    // The channel dragged with the mouse from the tree onto the list.
    QTableWidget* list = page->Grid_MDList();
    ASSERT_TRUE(detecttest::DragNode(page->TreeZelmList_fm5(), "C1-1", list));
    ASSERT_TRUE(WaitFor([&] { return ListRow(list, "1", "1") >= 0 && !page->Scope().Busy(); }, 10s));
    ASSERT_EQ(recorder->Detection().Sets().size(), 1u);

    // The row double-clicked: motion mode on the channel's live picture.
    const int row = ListRow(list, "1", "1");
    // As the window system delivers a double click: press, release, press,
    // double click, release.
    const QPoint at = list->visualItemRect(list->item(row, 1)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, at);
    Form_DetectionEditor& editor = page->editor();
    const DetectionEditorLogic::View& view = editor.logic().Show();
    ASSERT_EQ(editor.logic().SelectedChannel(), 0) << "the double click chose the row's channel";
    ASSERT_TRUE(WaitFor([&] { return view.cols > 0 || !view.waiting; }, 20s));
    ASSERT_EQ(view.cols, 20) << Boxes();
    ASSERT_EQ(view.rows, 15);
    EXPECT_EQ(list->item(row, 1)->background().color(), QColor(49, 106, 197));

    // Cells of 265 x 253 twips: from (300, 300) to (900, 600) twips are
    // columns 1 to 3 of rows 1 and 2.
    DragOn(editor.PictureImgEvent(), QPoint(20, 20), QPoint(60, 40));
    std::string cells(20 * 15, '0');
    for (int r = 1; r <= 2; ++r)
        for (int c = 1; c <= 3; ++c) cells[size_t(r * 20 + c)] = '1';
    ASSERT_EQ(view.cells, cells);
    ASSERT_TRUE(EnableAndSubmit(editor, *page, 2));
    EXPECT_EQ(recorder->Detection().Sets()[1], "customevent_c1=1");
    EXPECT_EQ(list->item(ListRow(list, "1", "1"), 3)->text().trimmed(), "O");

    // Two rectangles on the live tile.
    emit editor.Cmb_IntelligentMode()->activated(DetectionEditorLogic::kObjectLoss);
    pellion::CPellionCtrl* tile = editor.Video_Intelligent();
    ASSERT_TRUE(WaitFor([&] { return tile->HasPicture(); }, 15s));
    DragOn(tile, QPoint(30, 30), QPoint(120, 100));
    DragOn(tile, QPoint(180, 120), QPoint(300, 220));
    const QString rectangles = tile->GetIM_ROI_String(DetectionEditorLogic::kKindObjectLoss);
    const auto drawnRectangles = pellion::ParseRegionGroups(rectangles, 4);
    ASSERT_EQ(drawnRectangles.size(), 2u) << rectangles.toStdString();
    ASSERT_TRUE(EnableAndSubmit(editor, *page, 3));
    EXPECT_EQ(recorder->Detection().Sets()[2], "customevent_c1=1");

    // One line.
    emit editor.Cmb_IntelligentMode()->activated(DetectionEditorLogic::kTripwire);
    ASSERT_TRUE(WaitFor([&] { return tile->HasPicture(); }, 15s));
    DragOn(tile, QPoint(40, 200), QPoint(300, 60));
    const QString lines = tile->GetIM_ROI_String(DetectionEditorLogic::kKindTripwire);
    const auto drawnLines = pellion::ParseRegionGroups(lines, 5);
    ASSERT_EQ(drawnLines.size(), 1u) << lines.toStdString();
    ASSERT_TRUE(EnableAndSubmit(editor, *page, 4));
    EXPECT_EQ(recorder->Detection().Sets()[3], "customevent_c1=1");

    ASSERT_TRUE(window.Save().SaveCheck());

    // Read back from the file.
    g_ZelmInfo = {};
    g_MDROI.clear();
    g_ObjectLossROI.clear();
    g_TripwireLine.clear();
    Module_DB_Access::GetZelmEx();
    EXPECT_NE(g_ZelmInfo[0].bSub_CH_MD_Enable[0], 0);
    Module_DB_Access::Get_NewMD_ROI();
    const auto motion = std::find_if(g_MDROI.begin(), g_MDROI.end(),
                                     [](const MDROIInfo& e) { return e.iZelm == 1 && e.iCH == 1; });
    ASSERT_NE(motion, g_MDROI.end());
    EXPECT_EQ(motion->sROI, cells);
    EXPECT_EQ(motion->iCol, 20);
    EXPECT_EQ(motion->iRow, 15);
    ASSERT_TRUE(Module_DB_Access::GetOBLossROI());
    ASSERT_TRUE(Module_DB_Access::GetTripWireROI());
    std::vector<std::vector<int>> storedRectangles, storedLines;
    for (const ObjectLossROIInfo& e : g_ObjectLossROI)
        if (e.iZelm == 1 && e.iCH == 1)
            storedRectangles.push_back(
                {e.LeftTopX, e.LeftTopY, e.RightBottomX, e.RightBottomY, e.Width, e.Height});
    for (const TripwireLineInfo& e : g_TripwireLine)
        if (e.iZelm == 1 && e.iCH == 1)
            storedLines.push_back(
                {e.LeftTopX, e.LeftTopY, e.RightBottomX, e.RightBottomY, e.Direction, e.Width, e.Height});
    std::vector<std::vector<int>> wantRectangles, wantLines;
    for (const auto& g : drawnRectangles) wantRectangles.push_back({g[0], g[1], g[2], g[3], 320, 240});
    for (const auto& g : drawnLines) wantLines.push_back({g[0], g[1], g[2], g[3], g[4], 320, 240});
    EXPECT_EQ(storedRectangles, wantRectangles);
    EXPECT_EQ(storedLines, wantLines);

    // The main client on that file, while the recorder stays up.
    setupWindow.reset();
    Form_COM::Unload();
    Module_DB_Access::ReleaseDBObject();
    const auto joined = [](const std::vector<std::vector<int>>& rows) {
        std::string out;
        for (const auto& row : rows) {
            for (size_t i = 0; i < row.size(); ++i) out += (i ? "," : "") + std::to_string(row[i]);
            out += ";";
        }
        return out;
    };
    QProcess client;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("CADDOW_DETECTROAD_HOME"), QString::fromStdString(g_AppPath));
    env.insert(QStringLiteral("CADDOW_DETECTROAD_CELLS"), QString::fromStdString(cells));
    env.insert(QStringLiteral("CADDOW_DETECTROAD_COLUMNS"), QStringLiteral("20"));
    env.insert(QStringLiteral("CADDOW_DETECTROAD_REGIONS"), QString::fromStdString(joined(wantRectangles)));
    env.insert(QStringLiteral("CADDOW_DETECTROAD_LINES"), QString::fromStdString(joined(wantLines)));
    client.setProcessEnvironment(env);
    client.setProcessChannelMode(QProcess::MergedChannels);
    client.start(QString::fromStdString(
                     (std::filesystem::path(CADDOW_BIN_DIR) / ".." / "tests" / "client_tests").string()),
                 {QStringLiteral("--gtest_filter=DetectionFromSetupClient.*")});
    ASSERT_TRUE(client.waitForStarted());
    ASSERT_TRUE(client.waitForFinished(180000)) << "the client did not end";
    const std::string output = client.readAll().toStdString();
    EXPECT_EQ(client.exitCode(), 0) << output;
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}

}  // namespace editore2e
