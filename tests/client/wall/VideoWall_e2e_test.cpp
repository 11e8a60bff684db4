// End to end, offscreen on five virtual screens (the test runs itself again
// in a child process on them): the main client's start-up, windows and
// components against a simulated recorder of 36 channels on 127.0.0.2, one
// solid-colour clip per channel (channel k shows colour k mod 16). The
// screen layout gives walls to monitors 2 to 5, and each wall's row of the
// built-in user keeps its exit layout: split 9 of its own nine channels.
// The start-up opens the four walls over their screens, and within 5 s
// every pane shows live video in its channel's colour. With three walls,
// the console opened from the main menu shows each wall's channels in its
// cells, and its keep-ratio box reaches every pane of the live walls.
// With a second recorder of four channels, that recorder dropped from the
// console's tree onto wall 1 shows its channels live there; two cells
// exchanged swap the panes' streams on their sessions; a cell dragged onto
// the tree empties its pane; the wall's row keeps the new list.
#include "client/startup/ClientStart.h"
#include "client/startup/Form_Loading.h"
#include "client/viewer/Form_MainViewer.h"
#include "client/viewer/MainMenu.h"
#include "client/wall/Form_Console.h"
#include "client/wall/Form_VideoWall.h"
#include "client/wall/WallWindows.h"
#include "common/config/Module_DB_Access.h"
#include "common/runtime/AppGlobals.h"
#include "display/PellionCtrl.h"
#include "tests/client/startup/LiveViewer.h"
#include "tests/client/startup/OneRecorderStation.h"
#include "tests/client/startup/RunningClient.h"
#include "tests/client/startup/TwoRecorderStation.h"
#include "tests/client/wall/ConsoleDrag.h"
#include "tests/client/wall/WallLive.h"
#include "tests/support/VirtualScreens.h"
#include "tools/simrec/SimRecorder.h"
#include "tools/testclips/TestClip.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QGuiApplication>
#include <QScreen>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using startuptest::WaitFor;

constexpr int kWallChannels = 36;
constexpr int kWalls = 4;

// Wall w's cells: channels 9w to 9w + 8, the rest empty.
std::string WallCells(int w) {
    std::string text;
    for (int i = 0; i < 64; ++i) text += (i ? "," : "") + std::to_string(i < wall::kPanes ? 9 * w + i : -1);
    return text;
}

// The recorder, the walls' monitors and the built-in user's wall rows.
struct WallStation : startuptest::OneRecorderStation {
    explicit WallStation(int walls = kWalls) : walls(walls) {}
    ::testing::AssertionResult Start() {
        const auto clip = [](int n) { return testclips::SolidClipName((n - 1) % testclips::kSolidClips); };
        if (auto started = OneRecorderStation::Start("Hall", kWallChannels, clip, "Bay"); !started)
            return started;
        std::string monitors;
        for (int w = 0; w < walls; ++w) monitors += (w ? "," : "") + std::to_string(w + 2);
        if (auto laid = Execute("UPDATE ScreenLayout SET Form_VideoWall = '" + monitors + "'"); !laid)
            return laid;
        for (int w = 0; w < walls; ++w) {
            auto added = Execute(
                "INSERT INTO VideoWall (sLoginUser, VideoWallIndex, iSplit, iLastSplit, Channel, "
                "sSEQPatternList, iDS_DisplayMode, iDS_FixDisplayMode, sDS_Pattern) "
                "VALUES ('Anonymous_Freeuser', ?, 9, 9, ?, '', 0, 2, '')",
                {db::Value(int16_t(w)), db::Value(WallCells(w))});
            if (!added) return added;
        }
        return ::testing::AssertionSuccess();
    }
    int walls;
};

// Every pane of wall w shows its channel 9w + i live in its colour.
bool WallLive(Form_VideoWall& w, int wallIndex) {
    std::vector<int> channels;
    for (int i = 0; i < wall::kPanes; ++i) channels.push_back(9 * wallIndex + i);
    return walltest::WallShows(w, channels);
}

TEST(VideoWallEndToEnd, TheStartUpOpensFourLiveWallsOfNinePanesEachInItsChannelsColour) {
    const testsupport::VirtualScreens screens({{"Desk", 0, 0, 1920, 1080},
                                               {"WallA", 1920, 0, 1920, 1080},
                                               {"WallB", 3840, 0, 1280, 1024},
                                               {"WallC", 5120, 0, 1366, 768},
                                               {"WallD", 6486, 0, 1920, 1080}});
    if (!screens.Current()) {
        EXPECT_TRUE(screens.RunThisTestOnThem());
        return;
    }
    WallStation station;
    ASSERT_TRUE(station.Start());
    startuptest::RunningClient client;
    ClientWindows& windows = client.windows;
    wall::WallWindows& walls = windows.walls();
    {
        ClientStart start(windows);
        ASSERT_FALSE(start.Begin().has_value());
        ASSERT_TRUE(WaitFor([&] { return !start.loading().isVisible() && walls.AnyLoaded(); }, 20s));
    }
    std::vector<Form_VideoWall*> shown;
    for (int w = 0; w < kWalls; ++w) {
        Form_VideoWall* window = walls.Window(w);
        ASSERT_NE(window, nullptr) << w;
        EXPECT_EQ(window->geometry(), QGuiApplication::screens()[w + 1]->geometry()) << w;
        EXPECT_EQ(window->Logic().SplitTmp(), 9) << w;
        shown.push_back(window);
    }
    const bool live = WaitFor(
        [&] {
            for (int w = 0; w < kWalls; ++w)
                if (!WallLive(*shown[size_t(w)], w)) return false;
            return true;
        },
        5s);
    EXPECT_TRUE(live);
    for (int w = 0; w < kWalls && !live; ++w)
        for (int i = 0; i < wall::kPanes; ++i) {
            pellion::CPellionCtrl* tile = shown[size_t(w)]->Video(i);
            ADD_FAILURE() << "wall " << w + 1 << " pane " << i + 1 << ": channel " << tile->lCurrentChannel()
                          << ", status " << tile->MediaChStatus() << ", " << tile->PicturesTaken()
                          << " pictures, centre " << startuptest::Centre(tile).name().toStdString();
        }
    const auto logged = startuptest::TwoRecorderStation::SystemLogTexts();
    for (int m = 2; m <= 5; ++m)
        EXPECT_EQ(std::count(logged.begin(), logged.end(), "Open VideoWall " + std::to_string(m)), 1) << m;
    walls.UnloadAll();
}

TEST(VideoWallEndToEnd, TheConsoleFromTheMainMenuShowsTheLiveWallsChannelsAndKeepsTheirRatio) {
    const testsupport::VirtualScreens screens({{"Desk", 0, 0, 1280, 1024},
                                               {"WallA", 1280, 0, 1920, 1080},
                                               {"WallB", 3200, 0, 1366, 768},
                                               {"WallC", 4566, 0, 1600, 900}});
    if (!screens.Current()) {
        EXPECT_TRUE(screens.RunThisTestOnThem());
        return;
    }
    constexpr int walls = 3;
    WallStation station(walls);
    ASSERT_TRUE(station.Start());
    startuptest::RunningClient client;
    ClientWindows& windows = client.windows;
    {
        ClientStart start(windows);
        ASSERT_FALSE(start.Begin().has_value());
        ASSERT_TRUE(
            WaitFor([&] { return !start.loading().isVisible() && windows.walls().AnyLoaded(); }, 20s));
    }
    ASSERT_TRUE(WaitFor(
        [&] {
            for (int w = 0; w < walls; ++w)
                if (!windows.walls().Window(w) || !WallLive(*windows.walls().Window(w), w)) return false;
            return true;
        },
        5s));
    ASSERT_NE(windows.mainViewer(), nullptr);
    windows.mainViewer()->lbManu_Click(mainviewer::MainMenu::kVideoWallConsole);
    Form_Console* console = windows.console();
    ASSERT_NE(console, nullptr);
    EXPECT_EQ(console->geometry(), QGuiApplication::screens()[0]->geometry());
    for (int w = 0; w < walls; ++w) {
        QTableWidget* grid = console->Grid_VideoWall(w);
        ASSERT_EQ(grid->rowCount(), 3) << w;
        for (int k = 0; k < wall::kPanes; ++k)
            EXPECT_EQ(grid->item(k / 3, k % 3)->text().toStdString(),
                      "NVR :1 CH:" + std::to_string(9 * w + k + 1))
                << "wall " << w << " cell " << k;
    }
    // The walls stay live under the console: it re-split none of them.
    EXPECT_TRUE(WaitFor(
        [&] {
            for (int w = 0; w < walls; ++w)
                if (!WallLive(*windows.walls().Window(w), w)) return false;
            return true;
        },
        5s));
    for (int w = 0; w < walls; ++w) EXPECT_EQ(windows.walls().Window(w)->Logic().SplitTmp(), 9) << w;
    console->Chk_KeepRatio()->click();
    for (int w = 0; w < walls; ++w)
        for (int i = 0; i < wall::kPanes; ++i)
            EXPECT_TRUE(windows.walls().Window(w)->Video(i)->bImageKeepRatio())
                << "wall " << w << " pane " << i;
    const auto logged = startuptest::TwoRecorderStation::SystemLogTexts();
    EXPECT_EQ(std::count(logged.begin(), logged.end(), "Open VideoWall Console"), 1);
    windows.UnloadConsole();
    windows.walls().UnloadAll();
}

// A second recorder, number 2 on 127.0.0.3, of four channels; its channel
// n streams the solid clip n + 3.
constexpr int kYardChannels = 4;
std::array<uint8_t, 3> YardColour(int slot) {
    return testclips::SolidClipColour((slot + 4) % testclips::kSolidClips);
}
::testing::AssertionResult StartYard(std::unique_ptr<simrec::SimRecorder>& yard) {
    simrec::RecorderSetup setup;
    setup.name = "Yard";
    setup.address = "127.0.0.3";
    setup.sessions = uint16_t(4 * kYardChannels + 1);
    setup.accounts = {{"admin", "test-admin"}};
    for (int n = 1; n <= kYardChannels; ++n) {
        simrec::ChannelSetup channel;
        channel.number = uint16_t(n);
        channel.clip = testclips::SolidClipName((n + 3) % testclips::kSolidClips);
        setup.channels.push_back(channel);
    }
    yard = std::make_unique<simrec::SimRecorder>(setup);
    std::string why;
    if (yard->Start(&why) != rt::kSuccess) return ::testing::AssertionFailure() << why;
    for (int16_t ch = 1; ch <= kYardChannels; ++ch) {
        auto added = startuptest::OneRecorderStation::Execute(
            "INSERT INTO Zelm (iZelm_Num, sZelm_Name, sZelm_IP, iZelm_HttpPort, iZelm_VideoPort, "
            "sZelm_UserName, sZelm_Password, iZelm_Maxchannel, sZelm_DeviceType, iSub_Channel, "
            "iSub_ChannelID, sSub_CH_Name, sSub_CH_IP) "
            "VALUES (2, 'Yard', ?, ?, ?, 'admin', 'test-admin', ?, 'CaddowVorn', ?, ?, ?, '10.0.0.8')",
            {db::Value(yard->Address()), db::Value(int32_t(yard->HttpPort())),
             db::Value(int32_t(yard->VtcPort())), db::Value(int16_t(kYardChannels)), db::Value(ch),
             db::Value(ch), db::Value("Yard " + std::to_string(ch))});
        if (!added) return added;
    }
    return ::testing::AssertionSuccess();
}

// Pane i of the wall shows `channel` live in `colour`.
bool WallPaneLive(Form_VideoWall& w, int i, int channel, const std::array<uint8_t, 3>& colour) {
    pellion::CPellionCtrl* tile = w.Video(i);
    return tile->lCurrentChannel() == channel && tile->MediaChStatus() == 1 && tile->PicturesTaken() > 0 &&
           startuptest::InColour(tile, colour);
}

using walltest::ConsoleNode;
using walltest::DragCell;
using walltest::DragNode;
using walltest::WallCellCentre;

TEST(VideoWallEndToEnd, ARecorderDroppedOnAWallFromTheConsoleShowsLiveAndTheWallKeepsTheNewList) {
    const testsupport::VirtualScreens screens(
        {{"Desk", 0, 0, 1280, 1024}, {"WallA", 1280, 0, 1920, 1080}, {"WallB", 3200, 0, 1366, 768}});
    if (!screens.Current()) {
        EXPECT_TRUE(screens.RunThisTestOnThem());
        return;
    }
    constexpr int walls = 2;
    WallStation station(walls);
    ASSERT_TRUE(station.Start());
    std::unique_ptr<simrec::SimRecorder> yard;
    ASSERT_TRUE(StartYard(yard));
    startuptest::RunningClient client;
    ClientWindows& windows = client.windows;
    {
        ClientStart start(windows);
        ASSERT_FALSE(start.Begin().has_value());
        ASSERT_TRUE(
            WaitFor([&] { return !start.loading().isVisible() && windows.walls().AnyLoaded(); }, 20s));
    }
    ASSERT_TRUE(
        WaitFor([&] { return windows.walls().Window(0) && WallLive(*windows.walls().Window(0), 0); }, 5s));
    ASSERT_NE(windows.mainViewer(), nullptr);
    windows.mainViewer()->lbManu_Click(mainviewer::MainMenu::kVideoWallConsole);
    Form_Console* console = windows.console();
    ASSERT_NE(console, nullptr);
    Form_VideoWall& first = *windows.walls().Window(0);

    // Recorder 2 from the tree onto wall 1: split 4 of its four channels, live.
    QTableWidget* grid = console->Grid_VideoWall(0);
    QTreeWidget* tree = console->TreeDeviceList();
    ASSERT_TRUE(DragNode(tree, ConsoleNode(tree, "S0001"), grid->viewport(), WallCellCentre(grid, 0, 0)));
    EXPECT_EQ(first.Logic().SplitTmp(), 4);
    ASSERT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(grid->item(1, 1)->text().toStdString(), "NVR :2 CH:4");
    const auto shows = [&](const std::vector<int>& want) {
        for (size_t i = 0; i < want.size(); ++i)
            if (want[i] >= 0 ? !WallPaneLive(first, int(i), 64 + want[i], YardColour(want[i]))
                             : first.Video(int(i))->lCurrentChannel() != -1)
                return false;
        return true;
    };
    EXPECT_TRUE(WaitFor([&] { return shows({0, 1, 2, 3}); }, 5s));

    // The video streams the recorder was asked for. Logins are no measure,
    // nor is the recorder's event stream: the client's own connections to a
    // recorder come on their own schedule, maybe after the panes went live.
    const auto streams = [&] {
        const auto requests = yard->Requests();
        return std::count_if(requests.begin(), requests.end(), [](const simrec::LoggedRequest& r) {
            return r.kind == simrec::LoggedRequest::Stream && r.id >= 1 && r.id <= kYardChannels;
        });
    };
    const auto opened = streams();
    EXPECT_GE(opened, kYardChannels);

    // Cells 1 and 2 exchanged: the panes swap their streams, on the sessions they had.
    ASSERT_TRUE(DragCell(grid, 0, 0, grid->viewport(), WallCellCentre(grid, 0, 1)));
    EXPECT_TRUE(WaitFor([&] { return shows({1, 0, 2, 3}); }, 5s));
    EXPECT_EQ(streams(), opened);

    // Cell 4 dragged onto the tree: its pane is emptied.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    ASSERT_TRUE(DragCell(grid, 1, 1, tree->viewport(), QPoint(5, 5)));
    EXPECT_EQ(grid->item(1, 1)->text().toStdString(), "4");
    EXPECT_TRUE(WaitFor([&] { return shows({1, 0, 2, -1}); }, 5s));

    // The wall keeps its exit layout: its row holds the new list.
    windows.UnloadConsole();
    windows.walls().UnloadAll();
    db::Recordset rs;
    rs.OpenQuery(
        Module_DB_Access::SharedConnection(),
        "SELECT Channel FROM VideoWall WHERE sLoginUser = 'Anonymous_Freeuser' AND VideoWallIndex = 0");
    ASSERT_FALSE(rs.AtEnd());
    const std::string saved = rs.Field("Channel").ToText();
    EXPECT_EQ(saved.rfind("65,64,66,-1,-1,", 0), 0U) << saved;
}

}  // namespace
