// The event monitor in the main client on its real parts, offscreen, with
// two simulated recorders: after the login it opens like the main viewer's
// menu entry opens it, an event handed on by the service window's event
// queues is row 1 within two seconds and its channel plays live in the
// tile; the show stops 21 seconds later with an empty tile, and an event
// that came during a show follows it.
//
// The events enter where the service window hands them to the windows' queues
// (its central list and its event tick); the monitor's shows run on a
// manual clock that the test steps past their 21 seconds.
#include "client/monitor/Form_EventMonitor.h"
#include "client/service/Form_Service.h"
#include "client/startup/ClientWindows.h"
#include "client/viewer/Form_MainViewer.h"
#include "client/viewer/ViewerGlobals.h"
#include "common/host/Form_COM.h"
#include "common/host/RealComponents.h"
#include "common/startup/EventQueueTable.h"
#include "display/PellionCtrl.h"
#include "platform/rt/Clock.h"
#include "tests/client/startup/TwoRecorderStation.h"

#include <gtest/gtest.h>

#include <QTableWidget>

#include <chrono>
#include <ctime>
#include <filesystem>

using startuptest::WaitFor;
using namespace std::chrono_literals;

TEST(EventMonitorEndToEnd, AnEventIsRow1AndPlaysLiveUntilItsShowEndsAndAnEventDuringAShowFollows) {
    startuptest::TwoRecorderStation station;
    ASSERT_TRUE(station.Start());
    ASSERT_TRUE(startuptest::TwoRecorderStation::Execute("UPDATE Zelm SET iSub_ChannelID = 1"));
    startuptest::TwoRecorderStation::InstallImages();
    rt::ManualClock showClock;
    {
        Form_Service service;
        Form_COM::Install(RealComponents::Factory(&service), &service);
        ClientWindows windows(service);
        windows.SetEventMonitorClock(&showClock);
        ASSERT_TRUE(startuptest::StartAndLogIn(windows));
        ASSERT_NE(windows.mainViewer(), nullptr);
        windows.mainViewer()->lbManu_Click(mainviewer::MainMenu::kEventMonitor);
        Form_EventMonitor* monitor = windows.eventMonitor();
        ASSERT_NE(monitor, nullptr);
        ASSERT_TRUE(WaitFor([&] { return monitor->isVisible(); }, 5s));
        EXPECT_EQ(service.Logic().iEventQueueCount(), 2) << "the main viewer and the event monitor";
        EXPECT_EQ(g_bFormOpen[kFormOpenEventMonitor], -1);

        const QAbstractItemModel* live = monitor->EventListModel(0);
        const auto detail = [&](int row) {
            return monitor->ChannelDetailGrid()->item(row, 1)->text().toStdString();
        };
        const auto deliver = [&](int32_t globalChannel, const char* name) {
            service.Logic().List_Event().push_back(std::to_string(globalChannel) + "," + name + "," +
                                                   std::to_string(std::time(nullptr)) + ",0");
            service.Logic().EventQueue()->Timer_Event_Timer(service.Logic().List_Event());
        };

        // A motion event of recorder 1: row 1 within two seconds, live in the tile.
        deliver(0, "MD");
        ASSERT_TRUE(WaitFor([&] { return live->rowCount() == 1; }, 2s));
        EXPECT_EQ(live->data(live->index(0, eventmonitor::colZelmNo)).toString(), "1");
        EXPECT_EQ(monitor->Video()->lCurrentChannel(), 2112);
        EXPECT_EQ(detail(8), "Live Video");
        EXPECT_TRUE(WaitFor([&] { return monitor->Video()->HasPicture(); }, 10s)) << "the channel plays";

        // 21 seconds on: the show stops and the tile is empty.
        showClock.Advance(21s);
        ASSERT_TRUE(WaitFor([&] { return detail(8) == "Live Stop"; }, 5s));
        EXPECT_EQ(monitor->Video()->lCurrentChannel(), -1);
        EXPECT_FALSE(monitor->Model().bTileBusy);

        // Recorder 2's event shows live; recorder 1's, during that show,
        // waits and follows it.
        deliver(64, "MD");
        ASSERT_TRUE(WaitFor([&] { return live->rowCount() == 2 && detail(0) == "2"; }, 2s));
        EXPECT_EQ(monitor->Video()->lCurrentChannel(), 2112);
        deliver(0, "DI");
        ASSERT_TRUE(WaitFor([&] { return live->rowCount() == 3; }, 2s));
        EXPECT_TRUE(monitor->Model().bEventPending);
        EXPECT_EQ(detail(0), "2") << "the show goes on";
        showClock.Advance(21s);
        ASSERT_TRUE(WaitFor([&] { return detail(0) == "1"; }, 5s));
        EXPECT_EQ(detail(4), "Sensor Detection");
        EXPECT_EQ(detail(8), "Live Video");
        EXPECT_EQ(monitor->Video()->lCurrentChannel(), 2112);
        EXPECT_TRUE(WaitFor([&] { return monitor->Video()->HasPicture(); }, 10s));

        windows.UnloadEventMonitor();
        EXPECT_EQ(windows.eventMonitor(), nullptr);
        EXPECT_EQ(service.Logic().iEventQueueCount(), 1);
        windows.UnloadMainViewer();
        Form_COM::Unload();
    }
}
