/*
 * Checks the aim point, the stream-setting text and the store of host values by device address.
 * The control, initialised by the fixture, answers the first two, and the engine's own functions
 * are called directly for the rest.
 */
#include <gtest/gtest.h>

#include <string>

#include "devicecmd/CTamblet2Ctrl.h"
#include "devicecmd/CgiEngine.h"
#include "devicecmd/GroupEngine.h"
#include "tests/devicecmd/TambletFixture.h"

namespace tamblet {
namespace {

using testing_support::TambletTest;

TEST_F(TambletTest, PanTiltPointAndStreamSpecOfTheEngine) {
    EXPECT_EQ(m_ctrl.GetMobotixXY("single", "left", "1280x960"), "640,480");
    // The middle of the right one of two pictures side by side: 1280 + 640 = 1920 across, 960 / 2
    // = 480 down.
    EXPECT_EQ(m_ctrl.GetMobotixXY("both", "right", "1280x960"), "1920,480");
    EXPECT_EQ(m_ctrl.GetMobotixXY("both", "right", "wide"), "-170");
    // The recorders' texts have no stream-setting groups; brand 9 has no texts.
    EXPECT_EQ(m_ctrl.GetStreamSpec(1, 1024, "1280x720", 0, 3, 30, 2048), "");
    EXPECT_EQ(m_ctrl.GetStreamSpec(9, 256, "1280x720", 0, 3, 30, 2048), "");
    std::string text;
    // The control returns an empty text in both cases; only the engine's result tells a missing
    // group from a missing profile.
    EXPECT_EQ(CGI_StreamSpecText(1, 1024, "1280x720", 0, 3, 30, 2048, text), kCgiNoGroup);
    EXPECT_EQ(CGI_StreamSpecText(9, 1024, "1280x720", 0, 3, 30, 2048, text), kCgiNoProfile);
}

TEST_F(TambletTest, HostValuesPerDeviceAddressRotateAfterSixteen) {
    char value[kItemValueSize];
    EXPECT_FALSE(CGI_FindHostValue("10.0.0.1", value, sizeof value));
    CGI_StoreHostValue("10.0.0.1", "first");
    CGI_StoreHostValue("10.0.0.1", "second");
    ASSERT_TRUE(CGI_FindHostValue("10.0.0.1", value, sizeof value));
    EXPECT_STREQ(value, "second");
    // The second store replaced the first value, so that address holds one entry and these sixteen
    // addresses need one too many.
    for (int i = 2; i <= 17; ++i) CGI_StoreHostValue(("10.0.0." + std::to_string(i)).c_str(), "v");
    EXPECT_FALSE(CGI_FindHostValue("10.0.0.1", value, sizeof value));  // the seventeenth took its entry
    EXPECT_TRUE(CGI_FindHostValue("10.0.0.17", value, sizeof value));
}

}  // namespace
}  // namespace tamblet
