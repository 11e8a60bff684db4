// A manual snapshot on the real client against a simulated recorder: after
// the login the first tile shows the camera; its snapshot icon opens the
// viewer, which shows picture 1 of the station's three once the burst is
// there; Save turns the three pictures into JPEG files with the channel and
// time written in green at the top left, and closing then asks nothing.
#include "client/grid/FrameVideoMain.h"
#include "client/grid/LiveTiles.h"
#include "client/service/Form_Service.h"
#include "client/snapshot/SnapshotResult.h"
#include "client/startup/ClientStart.h"
#include "client/startup/ClientWindows.h"
#include "client/viewer/Form_MainViewer.h"
#include "common/config/Module_DB_Access.h"
#include "common/host/Form_COM.h"
#include "common/host/RealComponents.h"
#include "common/ui/Form_Login.h"
#include "tests/client/startup/TwoRecorderStation.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <chrono>
#include <filesystem>

namespace fs = std::filesystem;
using startuptest::WaitFor;
using namespace std::chrono_literals;

namespace {

constexpr int kPictures = 3;

// Pixels of the top-left area that the save turned green.
int GreenedPixels(const QImage& before, const QImage& after) {
    int count = 0;
    for (int y = 0; y < std::min(60, after.height()); ++y)
        for (int x = 0; x < std::min(120, after.width()); ++x) {
            const QRgb a = after.pixel(x, y), b = before.pixel(x, y);
            if (qGreen(a) - qGreen(b) > 60 && qGreen(a) > qRed(a) + 60 && qGreen(a) > qBlue(a) + 60) ++count;
        }
    return count;
}

bool QuestionShown() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QMessageBox*>(w) && w->isVisible()) return true;
    return false;
}

}  // namespace

TEST(SnapshotEndToEnd, TheTilesSnapshotIconOpensTheViewerAndSaveWritesMarkedJpegs) {
    startuptest::TwoRecorderStation station;
    ASSERT_TRUE(station.Start());
    {
        db::Connection c;
        ASSERT_EQ(c.Open(station.DatabaseFile(), Module_DB_Access::kShippedDatabasePassword),
                  db::OpenStatus::kOpen);
        c.Execute("UPDATE BasicDefault SET iSnapCount = ?", {db::Value(int16_t(kPictures))});
        // The recorder streams its channel under id 1.
        c.Execute("UPDATE Zelm SET iSub_ChannelID = 1");
    }
    fs::copy(fs::path(CADDOW_BIN_DIR) / "Images", fs::path(g_AppPath) / "Images",
             fs::copy_options::recursive);

    Form_Service service;
    Form_COM::Install(RealComponents::Factory(&service), &service);
    {
        ClientWindows windows(service);
        ASSERT_TRUE(startuptest::StartAndLogIn(windows));
        Form_MainViewer* viewer = windows.mainViewer();
        ASSERT_NE(viewer, nullptr);
        livegrid::LiveGrid& grid = windows.mainViewerModel().Grid();
        ASSERT_TRUE(WaitFor([&] { return grid.Frame(0).stateColour == livegrid::kMarkVideo; }, 20s))
            << "the first camera shows live " << grid.TileState().g_TileChannel[0] << " "
            << grid.TileState().g_TileConnected[0] << " " << grid.TileState().g_TileConnectRet[0] << " "
            << int(grid.Frame(0).stateColour.r) << "," << int(grid.Frame(0).stateColour.g) << ","
            << int(grid.Frame(0).stateColour.b);

        // The tile's snapshot icon.
        QLabel* icon = viewer->VideoMain()->ToolIcon(0, livegrid::kIconSanp);
        if (icon->isVisible())
            QTest::mouseClick(icon, Qt::LeftButton);
        else
            grid.Tiles().ToolIconClick(0, livegrid::kIconSanp);
        Form_Snapshot* shots = service.Snapshots().Viewer();
        ASSERT_NE(shots, nullptr);
        EXPECT_TRUE(shots->isModal());
        EXPECT_EQ(grid.Tiles().GetSnapshotVar(), -1);
        ASSERT_TRUE(WaitFor([&] { return shots->Filled(); }, 15s)) << "the burst completes";
        EXPECT_EQ(shots->txtPage->text().toStdString(), "1/" + std::to_string(kPictures));
        EXPECT_TRUE(shots->Cmd_Ctrl[1]->isVisible());
        EXPECT_EQ(shots->ImageBuffer.size(), QSize(176, 144));
        EXPECT_EQ(shots->sFileName().rfind("1_1_", 0), 0u) << shots->sFileName();
        EXPECT_EQ(shots->windowTitle().toStdString(),
                  "Snapshot-NVR :1[ " + station.recorders[0]->Name() + " ] / CH:1[ Gate ]");

        // Save from the snapshot pop-up.
        const fs::path folder = livegrid::LiveTiles::SnapshotFolder();
        const QImage before(
            QString::fromStdString(snapshot::PagePath(folder, shots->sFileName(), 1).string()));
        ASSERT_FALSE(before.isNull());
        service.Menus().mnu_Snapshot_savetojpg->trigger();
        for (int n = 1; n <= kPictures; ++n) {
            const fs::path bmp = snapshot::PagePath(folder, shots->sFileName(), n);
            EXPECT_FALSE(fs::exists(bmp)) << n;
            const QImage jpeg(QString::fromStdString(snapshot::PageJpegPath(bmp.string())));
            ASSERT_EQ(jpeg.size(), QSize(176, 144)) << n;
            if (n == 1) {
                EXPECT_GT(GreenedPixels(before, jpeg), 20) << "green text at the top left";
            }
        }

        // Saved: closing asks nothing and clears the pending flag.
        service.Menus().mnu_Snapshot_Exit->trigger();
        ASSERT_TRUE(WaitFor([&] { return service.Snapshots().Viewer() == nullptr; }, 2s));
        EXPECT_FALSE(QuestionShown());
        EXPECT_EQ(grid.Tiles().GetSnapshotVar(), 0);

        QTimer::singleShot(0, viewer, [viewer] { viewer->close(); });
        EXPECT_EQ(QApplication::exec(), 0);
        windows.UnloadMainViewer();
    }
    Form_COM::Unload();
}
