// End to end, offscreen on three virtual screens (the test runs itself
// again in a child process on them): the main client's start-up, windows
// and components against a simulated recorder of 16 channels on 127.0.0.2.
// The main viewer's monitor buttons open the windows of monitors 2 and 3
// (the second in the stored split 4 of the built-in user's row, the first
// in the default split 16); every pane shows live video; a channel whose
// video stops shows the loss text and comes back; after the windows close
// their cells are in the FullScreen rows, and opened again they show them.
// On the plain offscreen screen, a pane's pop-up changes the window's split
// and a pane's channel, which shows its video and stays in the window's row.
#include "client/fullscreen/Form_FullScreen.h"
#include "client/fullscreen/FullScreenWindows.h"
#include "client/service/ServiceMenus.h"
#include "client/startup/ClientStart.h"
#include "client/startup/Form_Loading.h"
#include "client/viewer/Form_MainViewer.h"
#include "common/config/Module_DB_Access.h"
#include "common/config/Module_DB_Access_FullScreen.h"
#include "common/runtime/AppGlobals.h"
#include "display/PellionCtrl.h"
#include "tests/client/startup/OneRecorderStation.h"
#include "tests/client/startup/RunningClient.h"
#include "tests/client/startup/TwoRecorderStation.h"
#include "tests/support/VirtualScreens.h"
#include "tools/simrec/SimRecorder.h"
#include "tools/testclips/TestClip.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QTableWidget>
#include <QTest>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using startuptest::WaitFor;

constexpr int kChannels = 16;

std::string List(const std::vector<int>& head, int fill) {
    std::string text;
    for (int i = 0; i < 64; ++i)
        text += (i ? "," : "") + std::to_string(size_t(i) < head.size() ? head[size_t(i)] : fill);
    return text;
}

// The recorder, and the installation's database naming its channels and
// holding the built-in user's row of window 3: split 4 of channels 5 to 8.
struct Station : startuptest::OneRecorderStation {
    ::testing::AssertionResult Start() {
        if (auto started = OneRecorderStation::Start(
                "Store", kChannels, [](int) { return testclips::kClipH264; }, "Aisle");
            !started)
            return started;
        return Execute(
            "INSERT INTO FullScreen (sLoginUser, FullscreenIndex, iSplit, Channel, OSD_Display, OSD_Size, "
            "OSD_Color) VALUES ('Anonymous_Freeuser', 2, 4, ?, '', ?, ?)",
            {db::Value(List({4, 5, 6, 7}, -1)), db::Value(List({}, 1)), db::Value(List({}, 0))});
    }

    // The built-in user's row of a window: split and channel list.
    static std::pair<std::string, std::string> Row(int16_t window) {
        db::Connection c;
        if (c.Open(DatabaseFile(), Module_DB_Access::kShippedDatabasePassword) != db::OpenStatus::kOpen)
            return {};
        db::Recordset rs;
        rs.OpenQuery(c,
                     "SELECT iSplit, Channel FROM FullScreen WHERE sLoginUser = 'Anonymous_Freeuser' AND "
                     "FullscreenIndex = ?",
                     {db::Value(window)});
        if (rs.AtEnd()) return {};
        return {rs.Field("iSplit").ToText(), rs.Field("Channel").ToText()};
    }
};

bool Live(const pellion::CPellionCtrl* tile) {
    return tile->MediaChStatus() == 1 && tile->PicturesTaken() > 0;
}

// Every pane of the split shows video within `limit`, with more pictures coming.
::testing::AssertionResult ShowVideo(Form_FullScreen& w, int split, std::chrono::milliseconds limit) {
    const auto all = [&] {
        for (int i = 0; i < split; ++i)
            if (!Live(w.Video(i))) return false;
        return true;
    };
    if (!WaitFor(all, limit)) {
        for (int i = 0; i < split; ++i)
            if (!Live(w.Video(i)))
                return ::testing::AssertionFailure()
                       << "pane " << i + 1 << ": status " << w.Video(i)->MediaChStatus() << ", "
                       << w.Video(i)->PicturesTaken() << " pictures";
    }
    for (int i = 0; i < split; ++i) {
        pellion::CPellionCtrl* tile = w.Video(i);
        const long before = tile->PicturesTaken();
        if (!WaitFor([&] { return tile->PicturesTaken() > before; }, 2s))
            return ::testing::AssertionFailure() << "pane " << i + 1 << ": no more pictures";
    }
    return ::testing::AssertionSuccess();
}

std::vector<int> Channels(Form_FullScreen& w, int count) {
    std::vector<int> out;
    for (int i = 0; i < count; ++i) out.push_back(w.Video(i)->lCurrentChannel());
    return out;
}

// A click on the monitor button of window `index` (buttons on every other column).
void ClickMonitorButton(Form_MainViewer& viewer, int index) {
    viewer.Img_Split_Click(1);
    QTableWidget* grid = viewer.GridFullscreen();
    const QRect cell = grid->visualItemRect(grid->item(0, 2 * index));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
}

TEST(FullScreenEndToEnd, MonitorButtonsOpenLiveWindowsOnTheirScreensThatKeepTheirCells) {
    const testsupport::VirtualScreens screens(
        {{"Left", 0, 0, 1920, 1080}, {"Middle", 1920, 0, 1280, 1024}, {"Right", 3200, 0, 1366, 768}});
    if (!screens.Current()) {
        EXPECT_TRUE(screens.RunThisTestOnThem());
        return;
    }
    Station station;
    ASSERT_TRUE(station.Start());
    startuptest::RunningClient client;
    ClientWindows& windows = client.windows;
    {
        ClientStart start(windows);
        ASSERT_FALSE(start.Begin().has_value());
        ASSERT_TRUE(WaitFor([&] { return !start.loading().isVisible() && windows.mainViewer(); }, 20s));
    }
    Form_MainViewer* viewer = windows.mainViewer();
    ASSERT_NE(viewer, nullptr);
    fullscreen::FullScreenWindows& fullScreens = windows.fullScreens();
    ASSERT_EQ(fullScreens.Count(), 3);

    ClickMonitorButton(*viewer, 1);
    ClickMonitorButton(*viewer, 2);
    Form_FullScreen* middle = fullScreens.Window(1);
    Form_FullScreen* right = fullScreens.Window(2);
    ASSERT_TRUE(middle && right);
    EXPECT_EQ(middle->geometry(), QRect(1920, 0, 1280, 1024));
    EXPECT_EQ(right->geometry(), QRect(3200, 0, 1366, 768));
    EXPECT_EQ(middle->Logic().iSplitMode, 16);
    EXPECT_EQ(right->Logic().iSplitMode, 4);
    EXPECT_TRUE(ShowVideo(*middle, 16, 5s));
    EXPECT_TRUE(ShowVideo(*right, 4, 5s));
    std::vector<int> sixteen;
    for (int c = 0; c < kChannels; ++c) sixteen.push_back(c);
    EXPECT_EQ(Channels(*middle, 16), sixteen);
    EXPECT_EQ(Channels(*right, 4), (std::vector<int>{4, 5, 6, 7}));
    const auto logged = startuptest::TwoRecorderStation::SystemLogTexts();
    EXPECT_EQ(std::count(logged.begin(), logged.end(), "Open Fullscreen 2"), 1);
    EXPECT_EQ(std::count(logged.begin(), logged.end(), "Open Fullscreen 3"), 1);

    // Channel 6 (pane 2 of the right window) stops sending video, then sends again.
    pellion::CPellionCtrl* pane = right->Video(1);
    station.recorder->SetVideoStopped(6, true);
    EXPECT_TRUE(WaitFor([&] { return pane->sOsdString() == "Video Loss"; }, 15s))
        << pane->sOsdString().toStdString();
    station.recorder->SetVideoStopped(6, false);
    EXPECT_TRUE(WaitFor([&] { return pane->sOsdString().isEmpty(); }, 15s))
        << pane->sOsdString().toStdString();
    const long before = pane->PicturesTaken();
    EXPECT_TRUE(WaitFor([&] { return pane->PicturesTaken() > before; }, 5s));

    // Closed, the windows leave their cells in the user's rows.
    middle->close();
    right->close();
    EXPECT_FALSE(fullScreens.AnyLoaded());
    EXPECT_EQ(Station::Row(1), (std::pair<std::string, std::string>{"16", List(sixteen, -1)}));
    EXPECT_EQ(Station::Row(2), (std::pair<std::string, std::string>{"4", List({4, 5, 6, 7}, -1)}));

    // Opened again, the same cells.
    ClickMonitorButton(*viewer, 2);
    right = fullScreens.Window(2);
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(right->Logic().iSplitMode, 4);
    EXPECT_TRUE(ShowVideo(*right, 4, 5s));
    EXPECT_EQ(Channels(*right, 4), (std::vector<int>{4, 5, 6, 7}));
    fullScreens.UnloadAll();
}

// The pop-up of a pane, opened by a right click, acts on the window.
QMenu& RightClick(startuptest::RunningClient& client, Form_FullScreen& w, int pane) {
    QTest::mouseClick(w.Video(pane), Qt::RightButton, {}, QPoint(20, 20));
    return client.service.Menus().mnu_Fullscreen;
}

QAction* ChannelItem(ServiceMenus& menus, const QString& recorder, const QString& channel) {
    for (QAction* r : menus.mnu_zelmtitle->actions())
        if (r->menu() && r->text() == recorder)
            for (QAction* c : r->menu()->actions())
                if (c->text() == channel) return c;
    return nullptr;
}

TEST(FullScreenEndToEnd, APanesMenuChangesTheSplitAndTheChannelAndTheRowKeepsThem) {
    Station station;
    ASSERT_TRUE(station.Start());
    startuptest::RunningClient client;
    ClientWindows& windows = client.windows;
    {
        ClientStart start(windows);
        ASSERT_FALSE(start.Begin().has_value());
        ASSERT_TRUE(WaitFor([&] { return !start.loading().isVisible() && windows.mainViewer(); }, 20s));
    }
    ClickMonitorButton(*windows.mainViewer(), 0);
    Form_FullScreen* w = windows.fullScreens().Window(0);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(ShowVideo(*w, 16, 5s));
    ServiceMenus& menus = client.service.Menus();

    QMenu& menu = RightClick(client, *w, 0);
    ASSERT_TRUE(menu.isVisible());
    menus.mnu_Spilt[1]->trigger();  // 4 panes
    menu.hide();
    EXPECT_EQ(w->Logic().iSplitMode, 4);

    RightClick(client, *w, 1);
    ASSERT_TRUE(menu.isVisible());
    QAction* aisle10 = ChannelItem(menus, "Zelm:1 Store", "CH:10 Aisle 10");
    ASSERT_NE(aisle10, nullptr);
    aisle10->trigger();
    menu.hide();
    EXPECT_TRUE(ShowVideo(*w, 4, 10s));
    EXPECT_EQ(Channels(*w, 4), (std::vector<int>{0, 9, 2, 3}));

    w->close();
    EXPECT_EQ(windows.fullScreens().Window(0), nullptr);
    EXPECT_EQ(Station::Row(0), (std::pair<std::string, std::string>{
                                   "4", List({0, 9, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, -1)}));
    windows.fullScreens().UnloadAll();
}

}  // namespace
