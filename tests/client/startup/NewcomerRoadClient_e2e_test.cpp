// The main client's half of the newcomer's road (tests/setup/
// NewcomerRoad_e2e_test.cpp), which runs it on the installation the setup
// program has just saved, named by CADDOW_NEWCOMER_HOME, while its
// simulated recorders stay up: with no account it starts without a login,
// on the pictures beside the programs, and the first recorder's channels
// show live, each tile in its channel's colour. Without that folder there
// is nothing to show and it is skipped.
#include "client/grid/FrameVideoMain.h"
#include "client/startup/ClientStart.h"
#include "client/viewer/Form_MainViewer.h"
#include "common/runtime/AppGlobals.h"
#include "display/PellionCtrl.h"
#include "tests/client/startup/LiveViewer.h"
#include "tests/client/startup/RunningClient.h"
#include "tests/client/startup/TwoRecorderStation.h"
#include "tests/support/TempAppPath.h"
#include "tools/testclips/TestClip.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <chrono>
#include <cstdlib>
#include <string>

namespace {

using namespace std::chrono_literals;

QColor NewcomerCentre(pellion::CPellionCtrl* tile) {
    QImage image(tile->size(), QImage::Format_RGB32);
    QPainter painter(&image);
    tile->OnDraw(painter, image.rect());
    painter.end();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

bool NewcomerNear(const QColor& a, const std::array<uint8_t, 3>& b) {
    return std::abs(a.red() - b[0]) <= 24 && std::abs(a.green() - b[1]) <= 24 &&
           std::abs(a.blue() - b[2]) <= 24;
}

TEST(NewcomerRoadClient, ShowsTheFirstRecorderLiveInItsChannelsColours) {
    const char* home = std::getenv("CADDOW_NEWCOMER_HOME");
    if (home == nullptr || *home == '\0') GTEST_SKIP() << "run by the setup program's newcomer's road";
    const std::string own = g_AppPath;
    g_AppPath = home;
    ::setenv("CADDOW_HOME", home, 1);
    AppGlobals::SetProgramFolder(CADDOW_BIN_DIR);
    {
        startuptest::RunningClient client;
        ClientStart start(client.windows);
        ASSERT_FALSE(start.Begin().has_value());
        ASSERT_TRUE(startuptest::WaitFor([&] { return !start.loading().isVisible(); }, 20s));
        Form_MainViewer* viewer = client.windows.mainViewer();
        ASSERT_NE(viewer, nullptr);
        ::FrameVideoMain* video = viewer->VideoMain();
        EXPECT_TRUE(
            startuptest::PicturesArrive(*video, client.windows.mainViewerModel().Grid(), {0, 1}, 20s));
        for (int t = 0; t < 2; ++t) {
            SCOPED_TRACE(t);
            EXPECT_EQ(video->Video(t)->lCurrentChannel(), t);
            const auto colour = testclips::SolidClipColour(t);
            EXPECT_TRUE(startuptest::WaitFor(
                [&] { return NewcomerNear(NewcomerCentre(video->Video(t)), colour); }, 10s))
                << NewcomerCentre(video->Video(t)).name().toStdString();
        }
        const std::string log = testsupport::LogText(home);
        EXPECT_EQ(log.find("could not be loaded"), std::string::npos) << log;
    }
    g_AppPath = own;
}

}  // namespace
