// End to end, offscreen on virtual screens (five, or two for the last case;
// the test runs itself again in a child process on them): the main client
// against a simulated recorder of 36 channels on 127.0.0.2, one
// solid-colour clip per channel.
// Four walls on monitors 2 to 5 each have three patterns of nine channels
// in their sequence list and start in sequence mode, so the start-up sets
// them rotating: at every step of the process clock, run ahead by the
// dwell, each wall shows exactly its pattern's channels live. From the
// console a held wall keeps its picture while the others step; Stop fills
// the walls the start-up left without a layout with the first configured
// channels; a pattern clicked in the console's list lays a wall out, and
// after the console's Start and Stop every wall has that layout back. A
// console the start-up opened before it set one wall rotating shows Stop,
// and its Stop fills that wall with the first configured channels.
#include "client/startup/ClientStart.h"
#include "client/startup/Form_Loading.h"
#include "client/startup/StartupGlobals.h"
#include "client/viewer/Form_MainViewer.h"
#include "client/viewer/MainMenu.h"
#include "client/wall/Form_Console.h"
#include "client/wall/Form_VideoWall.h"
#include "client/wall/WallWindows.h"
#include "common/config/Module_DB_Access.h"
#include "display/PellionCtrl.h"
#include "tests/client/startup/LiveViewer.h"
#include "tests/client/startup/OneRecorderStation.h"
#include "tests/client/startup/RunningClient.h"
#include "tests/client/wall/WallLive.h"
#include "tests/support/AheadClock.h"
#include "tests/support/VirtualScreens.h"
#include "tools/testclips/TestClip.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTest>

#include <string>
#include <vector>

namespace wallsequencee2e {

using namespace std::chrono_literals;
using startuptest::WaitFor;

constexpr int kChannels = 36;
constexpr int kWalls = 4;
constexpr int kCells = 9;

// Pattern p (0 to 2) of wall w: nine channels from 9w + 3p on, round the 36.
std::vector<int> PatternChannels(int w, int p) {
    std::vector<int> out;
    for (int i = 0; i < kCells; ++i) out.push_back((9 * w + 3 * p + i) % kChannels);
    return out;
}
std::string PatternName(int w, int p) {
    return "Wall" + std::to_string(w + 1) + std::string(1, char('A' + p));
}
std::vector<int> FirstChannels() {
    std::vector<int> out;
    for (int i = 0; i < kCells; ++i) out.push_back(i);
    return out;
}

// `walls` walls on the monitors 2 on, each with its three patterns and no
// channel in its stored cells.
::testing::AssertionResult StoreStation(startuptest::OneRecorderStation& station, int walls = kWalls) {
    const auto clip = [](int n) { return testclips::SolidClipName((n - 1) % testclips::kSolidClips); };
    if (auto started = station.Start("Hall", kChannels, clip, "Bay"); !started) return started;
    std::string monitors;
    for (int w = 0; w < walls; ++w) monitors += (w ? "," : "") + std::to_string(w + 2);
    if (auto laid = station.Execute("UPDATE ScreenLayout SET Form_VideoWall = ?", {db::Value(monitors)});
        !laid)
        return laid;
    int16_t id = 1;
    std::string empty;
    for (int i = 0; i < 64; ++i) empty += i ? ",-1" : "-1";
    for (int w = 0; w < walls; ++w) {
        std::string list;
        for (int p = 0; p < 3; ++p) {
            std::string cells;
            for (int g : PatternChannels(w, p)) cells += (cells.empty() ? "" : ",") + std::to_string(g);
            auto added = station.Execute(
                "INSERT INTO Pattern (sOwner, iID, iSplit, sCHSequence, sName) "
                "VALUES ('Anonymous_Freeuser', ?, 9, ?, ?)",
                {db::Value(id++), db::Value(cells), db::Value(PatternName(w, p))});
            if (!added) return added;
            list += (p ? "," : "") + PatternName(w, p);
        }
        auto added = station.Execute(
            "INSERT INTO VideoWall (sLoginUser, VideoWallIndex, iSplit, iLastSplit, Channel, "
            "sSEQPatternList, iDS_DisplayMode, iDS_FixDisplayMode, sDS_Pattern) "
            "VALUES ('Anonymous_Freeuser', ?, 9, 9, ?, ?, 1, 0, '')",
            {db::Value(int16_t(w)), db::Value(empty), db::Value(list)});
        if (!added) return added;
    }
    return ::testing::AssertionSuccess();
}

// The process clock, run ahead by the test, while it lives.
struct AheadProcessClock {
    testsupport::AheadClock clock;
    AheadProcessClock() { rt::SetClock(&clock); }
    ~AheadProcessClock() { rt::SetClock(nullptr); }
};

// The client's start-up, run until its window has gone and a wall is loaded.
::testing::AssertionResult StartUp(ClientWindows& windows) {
    ClientStart start(windows);
    if (start.Begin().has_value()) return ::testing::AssertionFailure() << "the start-up ended the client";
    if (!WaitFor([&] { return !start.loading().isVisible() && windows.walls().AnyLoaded(); }, 20s))
        return ::testing::AssertionFailure() << "no wall was loaded";
    return ::testing::AssertionSuccess();
}

std::string Describe(Form_VideoWall& w) {
    std::string text;
    for (int i = 0; i < kCells; ++i) text += std::to_string(w.Video(i)->lCurrentChannel()) + " ";
    return text;
}

TEST(WallSequenceEndToEnd, FourWallsRotateFromTheStartUpHoldResumeAndStopGivesTheirLayoutsBack) {
    const testsupport::VirtualScreens screens({{"Desk", 0, 0, 1920, 1080},
                                               {"WallA", 1920, 0, 1920, 1080},
                                               {"WallB", 3840, 0, 1280, 1024},
                                               {"WallC", 5120, 0, 1366, 768},
                                               {"WallD", 6486, 0, 1920, 1080}});
    if (!screens.Current()) {
        EXPECT_TRUE(screens.RunThisTestOnThem());
        return;
    }
    startuptest::OneRecorderStation station;
    ASSERT_TRUE(StoreStation(station));
    AheadProcessClock ahead;
    testsupport::AheadClock& clock = ahead.clock;

    startuptest::RunningClient client;
    ClientWindows& windows = client.windows;
    wall::WallWindows& walls = windows.walls();
    ASSERT_TRUE(StartUp(windows));
    std::vector<Form_VideoWall*> wall(kWalls);
    for (int w = 0; w < kWalls; ++w) {
        wall[size_t(w)] = walls.Window(w);
        ASSERT_NE(wall[size_t(w)], nullptr) << w;
    }
    // The walls at `steps` of their patterns (-1: the wall keeps `kept`).
    const auto allShow = [&](const std::vector<int>& steps, const std::vector<int>& kept = {}) {
        const bool there = WaitFor(
            [&] {
                for (int w = 0; w < kWalls; ++w)
                    if (!walltest::WallShows(*wall[size_t(w)], steps[size_t(w)] >= 0
                                                                   ? PatternChannels(w, steps[size_t(w)])
                                                                   : kept))
                        return false;
                return true;
            },
            10s);
        for (int w = 0; w < kWalls && !there; ++w)
            ADD_FAILURE() << "wall " << w + 1 << " shows " << Describe(*wall[size_t(w)]);
        return there;
    };

    // The start-up's sequence: A at once, then B and C a dwell apart, then A.
    ASSERT_TRUE(allShow({0, 0, 0, 0}));
    for (int step : {1, 2, 0}) {
        clock.Pass(15s);
        ASSERT_TRUE(allShow({step, step, step, step})) << "step " << step;
    }
    for (int w = 0; w < kWalls; ++w) EXPECT_EQ(wall[size_t(w)]->Logic().SplitTmp(), 9) << w;

    // From the console: wall 2 held keeps A while the others go on to B.
    ASSERT_NE(windows.mainViewer(), nullptr);
    windows.mainViewer()->lbManu_Click(mainviewer::MainMenu::kVideoWallConsole);
    Form_Console* console = windows.console();
    ASSERT_NE(console, nullptr);
    EXPECT_EQ(console->Cmd_SEQ()->text().toStdString(), "Stop");
    ASSERT_TRUE(console->Img_SEQctl(1)->isVisible());
    QTest::mouseClick(console->Img_SEQctl(1), Qt::LeftButton);
    EXPECT_EQ(g_WallSEQFlag[1], kFlagTrue);
    clock.Pass(15s);
    const std::vector<int> wall2A = PatternChannels(1, 0);
    ASSERT_TRUE(WaitFor([&] { return walltest::WallShows(*wall[0], PatternChannels(0, 1)); }, 10s));
    EXPECT_TRUE(walltest::WallShows(*wall[1], wall2A)) << Describe(*wall[1]);
    // Resumed, it rejoins at once with the others' pattern.
    QTest::mouseClick(console->Img_SEQctl(1), Qt::LeftButton);
    ASSERT_TRUE(allShow({1, 1, 1, 1}));

    // Stop: the start-up left the walls without a layout, so each gets the
    // first configured channels.
    QTest::mouseClick(console->Cmd_SEQ(), Qt::LeftButton);
    EXPECT_EQ(console->Cmd_SEQ()->text().toStdString(), "Start");
    ASSERT_TRUE(allShow({-1, -1, -1, -1}, FirstChannels()));

    // Each wall picked and its pattern C clicked in the list.
    for (int w = 0; w < kWalls; ++w) {
        QTest::mouseClick(console->Lb_Title(w), Qt::LeftButton);
        QTableWidget* list = console->Grid_PatternList4SEQ();
        ASSERT_GE(list->rowCount(), 3);
        ASSERT_EQ(list->item(2, 1)->text().toStdString(), PatternName(w, 2));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(2, 1)).center());
    }
    ASSERT_TRUE(allShow({2, 2, 2, 2}));

    // The console's Start steps every wall from its first pattern; Stop gives
    // back the four layouts the Start saved.
    QTest::mouseClick(console->Cmd_SEQ(), Qt::LeftButton);
    ASSERT_TRUE(allShow({0, 0, 0, 0}));
    clock.Pass(15s);
    ASSERT_TRUE(allShow({1, 1, 1, 1}));
    QTest::mouseClick(console->Cmd_SEQ(), Qt::LeftButton);
    ASSERT_TRUE(allShow({2, 2, 2, 2}));

    windows.UnloadConsole();
    walls.UnloadAll();
}

// The console opened by the start-up, before the start-up sets the wall
// rotating: it shows Stop while the wall rotates, and its Stop gives the
// wall, which had no channel stored, the first configured channels.
TEST(WallSequenceEndToEnd, AConsoleOpenedByTheStartUpStopsTheStartUpsSequence) {
    const testsupport::VirtualScreens screens({{"Desk", 0, 0, 1920, 1080}, {"WallA", 1920, 0, 1920, 1080}});
    if (!screens.Current()) {
        EXPECT_TRUE(screens.RunThisTestOnThem());
        return;
    }
    startuptest::OneRecorderStation station;
    ASSERT_TRUE(StoreStation(station, 1));
    ASSERT_TRUE(
        station.Execute("INSERT INTO DefaultStart (sOwner, iForm_Console) VALUES ('Anonymous_Freeuser', 1)"));
    AheadProcessClock ahead;

    startuptest::RunningClient client;
    ClientWindows& windows = client.windows;
    ASSERT_TRUE(StartUp(windows));
    Form_VideoWall* wall = windows.walls().Window(0);
    ASSERT_NE(wall, nullptr);
    Form_Console* console = windows.console();
    ASSERT_NE(console, nullptr) << "the start-up opens the console";
    const auto shows = [&](const std::vector<int>& channels) {
        const bool there = WaitFor([&] { return walltest::WallShows(*wall, channels); }, 10s);
        if (!there) ADD_FAILURE() << "the wall shows " << Describe(*wall);
        return there;
    };

    ASSERT_TRUE(shows(PatternChannels(0, 0)));
    EXPECT_EQ(console->Cmd_SEQ()->text().toStdString(), "Stop");
    EXPECT_TRUE(console->Img_SEQctl(0)->isVisible());
    ahead.clock.Pass(15s);
    ASSERT_TRUE(shows(PatternChannels(0, 1)));

    QTest::mouseClick(console->Cmd_SEQ(), Qt::LeftButton);
    EXPECT_EQ(console->Cmd_SEQ()->text().toStdString(), "Start");
    ASSERT_TRUE(shows(FirstChannels()));
    QTableWidget* cells = console->Grid_VideoWall(0);
    ASSERT_EQ(cells->rowCount(), 3);
    for (int k = 0; k < kCells; ++k)
        EXPECT_EQ(cells->item(k / 3, k % 3)->text().toStdString(), "NVR :1 CH:" + std::to_string(k + 1)) << k;

    windows.UnloadConsole();
    windows.walls().UnloadAll();
}

}  // namespace wallsequencee2e
