// End to end, offscreen on two virtual screens (the test runs itself again
// in a child process on them): the main client against a simulated
// recorder of four channels on 127.0.0.2, a wall on monitor 2, and the
// console opened as the main menu opens it. A motion notification of channel 3
// reaches the console's live list with the recorder's own time; an
// object-loss start of the streaming control enters the console's reset
// list (and the main viewer's); a double click on its row resets it: the
// row leaves both lists and its event-log row is marked reset in the
// database. The motion's row dragged onto the wall's first cell puts
// channel 3 there, and the e-map box shows the recorder's map with the
// channel's icon at its stored place.
#include "client/service/RecorderTimeZones.h"
#include "client/startup/ClientStart.h"
#include "client/startup/Form_Loading.h"
#include "client/viewer/EventLists.h"
#include "client/wall/Form_Console.h"
#include "client/wall/WallWindows.h"
#include "common/host/Form_COM.h"
#include "common/host/RealComponents.h"
#include "streaming/Dravik.h"
#include "tests/client/startup/LiveViewer.h"
#include "tests/client/startup/OneRecorderStation.h"
#include "tests/client/startup/RunningClient.h"
#include "tests/client/wall/ConsoleDrag.h"
#include "tests/support/VirtualScreens.h"
#include "tools/testclips/TestClip.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QTableWidget>
#include <QTest>

#include <cmath>
#include <ctime>
#include <filesystem>

namespace {

using namespace std::chrono_literals;
using startuptest::WaitFor;

// bReset of the event-log rows of `mode`, oldest first.
std::vector<std::string> EventLogResets(const std::string& mode) {
    db::Connection c;
    if (c.Open(startuptest::OneRecorderStation::DatabaseFile(), Module_DB_Access::kShippedDatabasePassword) !=
        db::OpenStatus::kOpen)
        return {};
    db::Recordset rs;
    rs.OpenQuery(c, "SELECT bReset FROM EventLog WHERE Event_Mode = ? ORDER BY TimeStamp", {db::Value(mode)});
    std::vector<std::string> out;
    for (; !rs.AtEnd(); rs.MoveNext()) out.push_back(rs.Field("bReset").ToText());
    return out;
}

std::string Cell(const QTableWidget* grid, int row, int column) {
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? item->text().toStdString() : std::string();
}

TEST(ConsoleEventsEndToEnd, ARecorderEventIsListedWithItsTimeAndAWaitingObjectLossIsResetByADoubleClick) {
    const testsupport::VirtualScreens screens({{"Desk", 0, 0, 1280, 1024}, {"WallA", 1280, 0, 1920, 1080}});
    if (!screens.Current()) {
        EXPECT_TRUE(screens.RunThisTestOnThem());
        return;
    }
    startuptest::OneRecorderStation station;
    ASSERT_TRUE(station.Start(
        "Hall", 4, [](int n) { return testclips::SolidClipName(n - 1); }, "Bay"));
    ASSERT_TRUE(station.Execute("UPDATE ScreenLayout SET Form_VideoWall = '2'"));
    ASSERT_TRUE(station.Execute("UPDATE Zelm SET bSub_CH_Cam_MD_Enabled = 1"));
    // The recorder's map, channel 3 at half its width and a quarter of its height.
    const std::string plan = (std::filesystem::path(g_AppPath) / "Hall.png").string();
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(QColor(0, 128, 0));
    ASSERT_TRUE(picture.save(QString::fromStdString(plan), "PNG"));
    ASSERT_TRUE(station.Execute(
        "INSERT INTO EMapGroup (iMap_Type, iMap_ID, sName, sParent, dMapX, dMapY, dSMapX, dSMapY, "
        "iInfo_Position, sMap_Path) VALUES (0, 0, 'MainMap', '', 0, 0, 0, 0, 0, ''), "
        "(2, 1, 'Hall', 'MainMap', 0.5, 0.5, 0, 0, 1, ?)",
        {db::Value(plan)}));
    ASSERT_TRUE(
        station.Execute("INSERT INTO EMapIcon (iZelm, iChannel, sParent, dMapX, dMapY, iInfo_Position) "
                        "VALUES (1, 3, 'Hall', 0.5, 0.25, 1)"));
    startuptest::RunningClient client;
    ClientWindows& windows = client.windows;
    {
        ClientStart start(windows);
        ASSERT_FALSE(start.Begin().has_value());
        ASSERT_TRUE(WaitFor([&] { return !start.loading().isVisible() && windows.mainViewer(); }, 20s));
    }
    windows.OpenConsole();  // what the main menu's item does
    Form_Console* console = windows.console();
    ASSERT_NE(console, nullptr);
    QTableWidget* live = console->Grid_Event(0);
    QTableWidget* waiting = console->Grid_Event(1);
    ASSERT_GT(live->rowCount(), 2);
    EXPECT_EQ(waiting->rowCount(), 0);
    EXPECT_EQ(waiting->height(), 17) << "only its header";

    // Motion on channel 3, noticed by the recorder a second ago.
    simrec::SimRecorder& recorder = *station.recorder;
    ASSERT_TRUE(WaitFor([&] { return recorder.Services() >= 1; }, 20s)) << "no service link to the recorder";
    const auto motion = int32_t(std::time(nullptr)) - 1;
    ASSERT_EQ(recorder.NotifyServices(4097, R"(<Notify><Event Channel="3" Time=")" + std::to_string(motion) +
                                                R"(" Type="2001" Index="0"/></Notify>)"),
              1);
    ASSERT_TRUE(WaitFor([&] { return !Cell(live, 0, 1).empty(); }, 10s))
        << "the event did not reach the console";
    EXPECT_EQ(Cell(live, 0, 1), "1");
    EXPECT_EQ(Cell(live, 0, 2), "3");
    EXPECT_EQ(Cell(live, 0, 3), mainviewer::SlashDateTime(int64_t(motion) + g_ZelmTimeOffset[0]));
    EXPECT_FALSE(live->item(0, 0)->icon().isNull());
    EXPECT_TRUE(Cell(live, 1, 1).empty());

    // An object-loss start on channel 2 waits for its reset.
    const auto loss = int32_t(std::time(nullptr));
    emit Form_COM::Instance().Real()->Dravik().OnIMDetectStart(1, 3, loss, 41);
    ASSERT_TRUE(WaitFor([&] { return waiting->rowCount() == 1; }, 10s)) << "nothing waits in the reset list";
    EXPECT_EQ(Cell(waiting, 0, 2), "2");
    EXPECT_EQ(Cell(waiting, 0, 4), "OBJECT_LOSS");
    EXPECT_EQ(waiting->height(), 34);
    const auto mainViewerWaits = [&] {
        const auto& rows = windows.mainViewerModel().Lists().ResetRows();
        return std::any_of(rows.begin(), rows.end(),
                           [](const mainviewer::EventRow& r) { return !r.cells[5].empty(); });
    };
    EXPECT_TRUE(mainViewerWaits());
    ASSERT_TRUE(WaitFor([] { return EventLogResets("OBJECT_LOSS").size() == 1; }, 5s));
    EXPECT_NE(EventLogResets("OBJECT_LOSS")[0], "-1") << "logged, not yet reset";

    // A double click on its row: reset, without a question.
    const QPoint row = waiting->visualItemRect(waiting->item(0, 1)).center();
    QTest::mouseDClick(waiting->viewport(), Qt::LeftButton, {}, row);
    EXPECT_TRUE(WaitFor([&] { return waiting->rowCount() == 0; }, 5s));
    EXPECT_FALSE(mainViewerWaits());
    EXPECT_EQ(EventLogResets("OBJECT_LOSS"), std::vector<std::string>{"-1"});
    // The start reaches the live list too, above the motion.
    EXPECT_TRUE(WaitFor([&] { return Cell(live, 0, 4) == "OBJECT_LOSS"; }, 10s));
    EXPECT_EQ(Cell(live, 1, 4), "MD");

    // The motion's row dragged onto the wall's first cell.
    QTableWidget* cells = console->Grid_VideoWall(0);
    ASSERT_NE(cells->item(0, 0), nullptr);
    EXPECT_TRUE(console->imgMap()->pixmap().isNull());
    const QPoint motionRow = live->visualItemRect(live->item(1, 1)).center();
    ASSERT_TRUE(testsupport::DropsWithMouse(live->viewport(), motionRow, cells->viewport(),
                                            walltest::WallCellCentre(cells, 0, 0)));
    EXPECT_EQ(cells->item(0, 0)->text().toStdString(), "NVR :1 CH:3");
    EXPECT_EQ(g_VideoWallInfo[0].Channel[0], 2);
    QLabel* map = console->imgMap();
    EXPECT_FALSE(map->pixmap().isNull());
    EXPECT_FALSE(console->imgDevice()->isHidden());
    EXPECT_LE(std::abs(console->imgDevice()->x() - map->width() / 2), 1);
    EXPECT_LE(std::abs(console->imgDevice()->y() - map->height() / 4), 1);
    windows.UnloadConsole();
    windows.walls().UnloadAll();
}

}  // namespace
