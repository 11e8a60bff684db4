// The main client's real components in one process: the streaming control's
// start of the media pipeline holds for the session control too, and the
// streaming control's trace lines reach the program's log.
#include "common/host/RealComponents.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "devicecmd/BrandTemplates.h"
#include "devicecmd/CgiEngine.h"
#include "session/camera/CAMCTRL.h"
#include "session/media/MPR.h"
#include "streaming/Dravik.h"
#include "tests/support/TempAppPath.h"

namespace {

class RealComponentsTest : public testsupport::AppPathTest {};

// Both controls made as the main client makes them: the media player takes
// as many distinct links as the streaming control's pipeline asks for, not
// the fewer the session control's own start would have fixed.
TEST_F(RealComponentsTest, BothControlsInOneProcessOpenTwoHundredDistinctLinks) {
    RealComponents real;
    // Nothing listens there: the links wait for their recorder.
    const int server = MPR_SetServer(MPR_SERVER_RECORDER_NETWORK, "127.0.0.2", 1, "admin", "pw");
    ASSERT_GE(server, 0);
    std::vector<BfcCache*> links;
    for (uint16_t channel = 1; channel <= 200; ++channel)
        links.push_back(MPR_LinkBuffer(static_cast<uint32_t>(server), channel, channel, 0));
    int open = 0;
    for (BfcCache* link : links) {
        open += link != nullptr;
        if (link) MPR_UnlinkBuffer(link);
    }
    EXPECT_EQ(open, 200);
    MPR_RemoveServer(static_cast<uint32_t>(server));
}

// The session control's camera control is handed the device command
// component's engine, and the engine it starts first still holds every
// brand the device commands need, not only camera control's own.
TEST_F(RealComponentsTest, CameraControlRunsOnTheSharedEngineWithEveryBrand) {
    {
        RealComponents real;
        EXPECT_TRUE(CAMCTRL_HasEngine());
        EXPECT_GE(tamblet::CGI_StartCount(), 1);
        EXPECT_NE(tamblet::CGI_FindProfile(1), nullptr);
        std::vector<tamblet::BrandCgiProfile> every;
        ASSERT_TRUE(tamblet::CGI_LoadBrandProfiles("", {}, every));
        EXPECT_EQ(tamblet::CGI_ProfileCount(), static_cast<int>(every.size()));
    }
    EXPECT_FALSE(CAMCTRL_HasEngine());
    EXPECT_EQ(tamblet::CGI_StartCount(), 0);
}

TEST_F(RealComponentsTest, TheStreamingControlsTraceLinesGoToTheProgramsLog) {
    {
        RealComponents real;
        EXPECT_EQ(real.Dravik().ConnectVideo(7, nullptr, "127.0.0.2", 80, 9877, "admin", "pw", 1, 0, 0), -1);
    }
    std::string all;
    for (const auto& f : std::filesystem::recursive_directory_iterator(appPath_.path() / "log"))
        if (f.is_regular_file()) {
            std::ifstream in(f.path(), std::ios::binary);
            all.append(std::istreambuf_iterator<char>(in), {});
        }
    EXPECT_NE(all.find("[Dravik] ConnectVideo refused: no tile"), std::string::npos) << all;
}

}  // namespace
