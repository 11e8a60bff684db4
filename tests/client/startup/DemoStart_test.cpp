// The first start on the demo installation, offscreen: the program
// MakeDemoInstallation makes the demo in a fresh folder, the simulated
// recorders start from the configuration it wrote, and the main client's
// start-up (no login dialog: the demo has no operator account) opens the
// main viewer on a 16-split of the Vorn recorder's channels, every tile
// reporting status 1 with pictures arriving, each in its own channel's
// colour; the next page shows the plain recorder's four channels live too.
#include "client/grid/FrameVideoMain.h"
#include "client/startup/ClientStart.h"
#include "client/viewer/Form_MainViewer.h"
#include "common/runtime/AppGlobals.h"
#include "display/PellionCtrl.h"
#include "tests/client/startup/LiveViewer.h"
#include "tests/client/startup/RunningClient.h"
#include "tests/support/LoopbackLines.h"
#include "tests/support/ProgramRunner.h"
#include "tests/support/TempAppPath.h"
#include "tools/demo/DemoContent.h"
#include "tools/demo/DemoInstallation.h"
#include "tools/simrec/SimConfig.h"
#include "tools/testclips/TestClip.h"

#include <sys/wait.h>

#include <algorithm>

#include <gtest/gtest.h>

#include <QApplication>
#include <QPainter>
#include <QTimer>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using startuptest::InColour;

using testsupport::TryBind;

// A port free on both demo addresses.
uint16_t FreePort(uint16_t other = 0) {
    for (int attempt = 0; attempt < 50; ++attempt) {
        const uint16_t p = TryBind(demo::kVornAddress, 0);
        if (p != 0 && p != other && TryBind(demo::kPlainAddress, p) == p) return p;
    }
    return 0;
}

// The colour of the test clip of a recorder's channel.
std::array<uint8_t, 3> ClipColour(int recorder, int channel) {
    const std::string clip = demo::ClipOf(demo::Clips::Test, recorder, channel);
    for (int i = 0; i < testclips::kSolidClips; ++i)
        if (testclips::SolidClipName(i) == clip) return testclips::SolidClipColour(i);
    return {0, 0, 0};
}

TEST(DemoStart, TheFirstStartShowsA16SplitOfLiveChannelsFromBothFamiliesWithoutALogin) {
    testsupport::TempAppPath app;
    const uint16_t vtc = FreePort();
    const uint16_t http = FreePort(vtc);
    ASSERT_TRUE(vtc != 0 && http != 0);
    {
        testsupport::ChildProgram maker(
            testsupport::BuiltProgram("MakeDemoInstallation"),
            {"--clips", "test", "--ports", std::to_string(vtc) + "," + std::to_string(http), app.str()}, {},
            (app.path().parent_path() / (app.path().filename().string() + ".maker.txt")).string());
        const auto status = maker.Wait(60s);
        ASSERT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
    }
    fs::remove(app.path().parent_path() / (app.path().filename().string() + ".maker.txt"));

    // The simulated recorders from the demo's own configuration.
    std::string why;
    const auto config = simrec::ReadConfig((app.path() / demo::kSimConfigFile).string(), &why);
    ASSERT_TRUE(config) << why;
    std::vector<std::unique_ptr<simrec::SimRecorder>> recorders;
    for (const simrec::RecorderSetup& setup : config->recorders) {
        recorders.push_back(std::make_unique<simrec::SimRecorder>(setup));
        ASSERT_EQ(recorders.back()->Start(&why), rt::kSuccess) << why;
    }

    {
        startuptest::RunningClient client;
        ClientWindows& windows = client.windows;
        {
            ClientStart start(windows);
            ASSERT_FALSE(start.Begin().has_value());
            Form_Loading& loading = start.loading();
            bool loginShown = false;
            ASSERT_TRUE(startuptest::WaitFor(
                [&] {
                    loginShown |= loading.loginDialog() && loading.loginDialog()->isVisible();
                    return !loading.isVisible() && windows.mainViewer();
                },
                20s));
            EXPECT_FALSE(loginShown) << "no operator account: no login";
        }
        EXPECT_EQ(g_LoginUser, "Anonymous_Freeuser");
        Form_MainViewer* viewer = windows.mainViewer();
        ASSERT_NE(viewer, nullptr);
        ASSERT_TRUE(startuptest::WaitFor([&] { return viewer->isVisible(); }, 5s));
        livegrid::LiveGrid& grid = windows.mainViewerModel().Grid();
        FrameVideoMain* video = viewer->VideoMain();
        EXPECT_EQ(grid.iSplitMode, 16);
        EXPECT_EQ(grid.iTotalCH, 20);

        // The Vorn recorder's 16 channels, each live in its own colour but
        // the PTZ cameras, whose pictures show where they look.
        std::vector<int> tiles(16);
        for (int i = 0; i < 16; ++i) tiles[size_t(i)] = i;
        EXPECT_TRUE(startuptest::PicturesArrive(*video, grid, tiles, 20s));
        for (int i = 0; i < 16; ++i) {
            EXPECT_EQ(video->Video(i)->lCurrentChannel(), i) << i;
            const bool ptz = std::find(demo::kPtzChannels.begin(), demo::kPtzChannels.end(), i + 1) !=
                             demo::kPtzChannels.end();
            if (!ptz) {
                EXPECT_TRUE(InColour(video->Video(i), ClipColour(1, i + 1))) << "tile " << i + 1;
            }
        }

        // The next page: the plain recorder's four channels.
        grid.ImageSplit_Click(5);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(video->Video(i)->lCurrentChannel(), 64 + i) << i;
        EXPECT_TRUE(startuptest::PicturesArrive(*video, grid, {0, 1, 2, 3}, 20s));
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(InColour(video->Video(i), ClipColour(2, i + 1))) << "tile " << i + 1;

        QTimer::singleShot(0, viewer, [viewer] { viewer->close(); });
        EXPECT_EQ(QApplication::exec(), 0);
    }
    for (auto& r : recorders) r->Stop();
}

}  // namespace
