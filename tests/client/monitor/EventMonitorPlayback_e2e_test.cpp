// The event playback in the main client on its real parts, offscreen, with
// two simulated recorders that hold recordings around a logged event: a
// click on the event's row plays the recording from the event's second in
// the monitor's tile, marks the row, stops 21 seconds later, and a second
// click closes the first playback group on its recorder (a Vorn one)
// before it opens the next. The first recorder is of either family: a plain
// one plays under the playback user id it hands out and starts from the
// event's second when told so through its playback control group.
#include "client/monitor/Form_EventMonitor.h"
#include "client/service/Form_Service.h"
#include "client/startup/ClientStart.h"
#include "client/startup/ClientWindows.h"
#include "client/viewer/Form_MainViewer.h"
#include "common/command/SessionTable.h"
#include "common/host/Form_COM.h"
#include "common/host/RealComponents.h"
#include "common/startup/EventQueueTable.h"
#include "display/PellionCtrl.h"
#include "platform/rt/Clock.h"
#include "streaming/Dravik.h"
#include "tests/client/startup/TwoRecorderStation.h"

#include <gtest/gtest.h>

#include <QBrush>
#include <QTableWidget>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>

using startuptest::WaitFor;
using namespace std::chrono_literals;

namespace {

// The first recorder's family and the playback commands it is sent in all:
// a Vorn one opens, sets and starts a group and closes it on the second
// click; a plain one is asked for its playback user id and told to play
// over HTTP.
struct PlaybackFamily {
    const char* deviceType;
    std::vector<int> firstRecorderCommands;
    bool plainRequests;
};

void PrintTo(const PlaybackFamily& family, std::ostream* out) {
    *out << family.deviceType;
}

class EventMonitorPlaybackEndToEnd : public ::testing::TestWithParam<PlaybackFamily> {};

}  // namespace

TEST_P(EventMonitorPlaybackEndToEnd, AClickedEventPlaysItsRecordingFromItsSecond) {
    const PlaybackFamily& family = GetParam();
    const int64_t now = std::time(nullptr);
    const int32_t eventTime = int32_t(now - 120);
    startuptest::TwoRecorderStation station;
    station.recordings = {{now - 3600, now + 3600}};
    station.deviceTypes[0] = family.deviceType;
    ASSERT_TRUE(station.Start());
    ASSERT_TRUE(startuptest::TwoRecorderStation::Execute("UPDATE UserGroup SET bPlaybackEn = -1"));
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
        dravik::Dravik& dravik = Form_COM::Existing()->Real()->Dravik();
        const auto detail = [&](int row) {
            return monitor->ChannelDetailGrid()->item(row, 1)->text().toStdString();
        };
        const QAbstractItemModel* live = monitor->EventListModel(0);
        for (int32_t globalChannel : {0, 64}) {
            service.Logic().List_Event().push_back(std::to_string(globalChannel) + ",MD," +
                                                   std::to_string(eventTime) + ",0");
            service.Logic().EventQueue()->Timer_Event_Timer(service.Logic().List_Event());
        }
        ASSERT_TRUE(WaitFor([&] { return live->rowCount() == 2; }, 5s));
        ASSERT_TRUE(WaitFor([&] { return g_ZelmAlive[0] == -1 && g_ZelmAlive[1] == -1; }, 10s));

        // Row 2 is recorder 1's event.
        monitor->Model().gridEventList_Click(0, 2);
        ASSERT_TRUE(WaitFor(
            [&] { return monitor->Video()->lCurrentChannel() == 2111 && monitor->Video()->HasPicture(); },
            3s))
            << detail(8);
        EXPECT_TRUE(
            WaitFor([&] { return std::abs(dravik.PlaybackTime(monitor->Video()) - eventTime) <= 2; }, 2s))
            << dravik.PlaybackTime(monitor->Video());
        EXPECT_EQ(live->data(live->index(1, eventmonitor::colProcess)).toString(), "Read");
        EXPECT_EQ(live->data(live->index(1, 0), Qt::BackgroundRole).value<QBrush>().color(),
                  QColor(255, 128, 128));

        showClock.Advance(21s);
        ASSERT_TRUE(WaitFor([&] { return detail(8) == "Play Stop"; }, 5s));

        // Recorder 2's event: recorder 1's group is closed first, there.
        monitor->Model().gridEventList_Click(0, 1);
        ASSERT_TRUE(WaitFor(
            [&] { return monitor->Video()->lCurrentChannel() == 2111 && monitor->Video()->HasPicture(); },
            3s));
        // The playback commands each recorder was sent, in order.
        const auto commands = [&](size_t rec) {
            std::vector<int> ids;
            for (const auto& r : station.recorders[rec]->Requests())
                if (r.kind == simrec::LoggedRequest::Command && r.id >= 20481 && r.id <= 20491)
                    ids.push_back(r.id);
            return ids;
        };
        EXPECT_EQ(commands(0), family.firstRecorderCommands);
        const auto asked = [&](const std::string& target) {
            const auto log = station.recorders[0]->Requests();
            return std::any_of(log.begin(), log.end(), [&](const simrec::LoggedRequest& r) {
                return r.kind == simrec::LoggedRequest::Http && r.text == target;
            });
        };
        EXPECT_EQ(asked("GET /system/getuid.cgi"), family.plainRequests);
        EXPECT_EQ(asked("GET /system/playbackctrl.cgi?uid=1&action=1&timestamp=" + std::to_string(eventTime)),
                  family.plainRequests);
        EXPECT_TRUE(WaitFor(
            [&] {
                return commands(1) == std::vector<int>{20481, 20486, 20491};
            },
            3s))
            << "the start is sent without waiting";

        windows.UnloadEventMonitor();
        windows.UnloadMainViewer();
        Form_COM::Unload();
    }
}

INSTANTIATE_TEST_SUITE_P(Families, EventMonitorPlaybackEndToEnd,
                         ::testing::Values(PlaybackFamily{"CaddowVorn", {20481, 20486, 20491, 20482}, false},
                                           PlaybackFamily{"Zelm", {}, true}),
                         [](const auto& info) { return std::string(info.param.deviceType); });
