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
#include "tests/support/VirtualScreens.h"
#include "tools/testclips/TestClip.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGuiApplication>
#include <QScreen>
#include <QTableWidget>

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

// Every pane of the wall shows its channel live in its colour.
bool WallLive(Form_VideoWall& w, int wallIndex) {
    for (int i = 0; i < wall::kPanes; ++i) {
        pellion::CPellionCtrl* tile = w.Video(i);
        const int channel = 9 * wallIndex + i;
        if (tile->lCurrentChannel() != channel || tile->MediaChStatus() != 1 || tile->PicturesTaken() == 0 ||
            !startuptest::InColour(tile, testclips::SolidClipColour(channel % testclips::kSolidClips)))
            return false;
    }
    return true;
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

}  // namespace
