// The main client's half of the detection editor's road (tests/setup/detect/
// DetectionEditor_e2e_test.cpp): the client starts on the installation
// named by CADDOW_DETECTROAD_HOME, where the setup program has just saved
// a channel's motion cells, rectangles and line, and hands the streaming
// control exactly those: the motion cells (CADDOW_DETECTROAD_CELLS, row by
// row on a CADDOW_DETECTROAD_COLUMNS wide grid) to recorder slot 0's
// channel 1, and through the analytics settings the regions and lines
// (CADDOW_DETECTROAD_REGIONS, CADDOW_DETECTROAD_LINES: "l,t,r,b,w,h;" and
// "x1,y1,x2,y2,d,w,h;"). Without the installation it is skipped.
#include "client/host/DetectionSettings.h"
#include "client/startup/ClientStart.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/host/Form_COM.h"
#include "common/host/RealComponents.h"
#include "common/runtime/AppGlobals.h"
#include "streaming/Dravik.h"
#include "tests/client/startup/RunningClient.h"
#include "tests/client/startup/TwoRecorderStation.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

namespace detectroad {

using namespace std::chrono_literals;

std::string RoadEnv(const char* name) {
    const char* v = std::getenv(name);
    return v != nullptr ? v : "";
}

TEST(DetectionFromSetupClient, HandsTheStreamingControlTheSavedCellsRegionsAndLine) {
    const std::string home = RoadEnv("CADDOW_DETECTROAD_HOME");
    if (home.empty()) GTEST_SKIP() << "run by the setup program's detection editor road";
    const std::string cells = RoadEnv("CADDOW_DETECTROAD_CELLS");
    const int columns = std::atoi(RoadEnv("CADDOW_DETECTROAD_COLUMNS").c_str());
    ASSERT_GT(columns, 0);
    const std::string own = g_AppPath;
    g_AppPath = home;
    ::setenv("CADDOW_HOME", home.c_str(), 1);
    {
        startuptest::RunningClient client;
        // No user is set up: the start runs through as the built-in one.
        ClientStart start(client.windows);
        ASSERT_FALSE(start.Begin().has_value());
        ASSERT_TRUE(startuptest::WaitFor([&] { return !start.loading().isVisible(); }, 60s));
        dravik::Dravik& d = Form_COM::Existing()->Real()->Dravik();
        int channel = 0;  // recorder slot 0, channel 1
        std::string given;
        const int rows = static_cast<int>(cells.size()) / columns;
        const auto read = [&] {
            given.clear();
            for (int r = 0; r < rows; ++r)
                for (int c = 0; c < columns; ++c) given += d.MotionCell(channel, r, c) != 0 ? '1' : '0';
            return given == cells;
        };
        EXPECT_TRUE(startuptest::WaitFor(read, 30s)) << given;

        dravik::AnalyticsSetup setup;
        ASSERT_TRUE(LoadedDetectionSettings().Analytics(g_ZelmInfo[0].lSub_CH_IntelligentID[0], setup));
        std::string regions, lines;
        for (const auto& g : setup.regions)
            regions += std::to_string(g.left) + "," + std::to_string(g.top) + "," + std::to_string(g.right) +
                       "," + std::to_string(g.bottom) + "," + std::to_string(g.width) + "," +
                       std::to_string(g.height) + ";";
        for (const auto& l : setup.lines)
            lines += std::to_string(l.x1) + "," + std::to_string(l.y1) + "," + std::to_string(l.x2) + "," +
                     std::to_string(l.y2) + "," + std::to_string(l.direction) + "," +
                     std::to_string(l.width) + "," + std::to_string(l.height) + ";";
        EXPECT_EQ(regions, RoadEnv("CADDOW_DETECTROAD_REGIONS"));
        EXPECT_EQ(lines, RoadEnv("CADDOW_DETECTROAD_LINES"));
        EXPECT_TRUE(setup.objectLoss && setup.tripwire);
    }
    g_AppPath = own;
}

}  // namespace detectroad
