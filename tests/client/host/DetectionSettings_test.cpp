// The streaming control's analytics settings, read from what the start-up loaded.
#include "client/host/DetectionSettings.h"

#include "common/config/Module_DB_Access_Detect.h"

#include <gtest/gtest.h>

// Looks up analytics settings by intelligent id in hand-filled tables: the id leads to a recorder
// and channel index, which pick the switches and, each raised by one, the region and line rows.
// The global tables outlive the test, so they are copied first and put back at the end.
TEST(LoadedDetectionSettings, AChannelsSwitchesRegionsAndLinesByItsIntelligentId) {
    const auto savedZelm = g_ZelmInfo;
    const auto savedSettings = g_DetectSetting;
    const auto savedRegions = g_ObjectLossROI;
    const auto savedLines = g_TripwireLine;
    g_ZelmInfo = {};
    for (auto& z : g_ZelmInfo) z.lSub_CH_IntelligentID.fill(-1);
    // Same id as the channel below; a match here would find no region rows and fail the size
    // check.
    g_ZelmInfo[0].lSub_CH_IntelligentID[4] = 77;  // no address: never matched
    g_ZelmInfo[2].sZelm_IP = "127.0.0.2";
    g_ZelmInfo[2].lSub_CH_IntelligentID[5] = 77;
    g_ZelmInfo[2].lSub_CH_IntelligentID[6] = 78;
    g_DetectSetting = {};
    // Switches hold -1 for on and 0 for off.
    g_DetectSetting[2].bMaliciousAttackEnable[5] = -1;
    g_DetectSetting[2].iMaliciousAttackSensitivity[5] = 30;
    g_DetectSetting[2].bObjectLossEnable[5] = 0;
    g_DetectSetting[2].iObjectLossSensitivity[5] = 50;
    g_DetectSetting[2].bTripwireEnable[5] = -1;
    g_DetectSetting[2].iTripwireSensitivity[5] = 80;
    ObjectLossROIInfo region;
    // Rows count from one: 3 and 6 mean recorder index 2, channel index 5, the holder of id 77.
    region.iZelm = 3;
    region.iCH = 6;
    region.Width = 704;
    region.Height = 576;
    region.LeftTopX = 10;
    region.LeftTopY = 20;
    region.RightBottomX = 110;
    region.RightBottomY = 120;
    ObjectLossROIInfo otherChannel = region;
    otherChannel.iCH = 7;
    ObjectLossROIInfo unmatched = region;  // a row whose channel was not found
    unmatched.iZelm = unmatched.iCH = 0;
    g_ObjectLossROI = {otherChannel, region, unmatched};
    TripwireLineInfo line;
    // Assigning through the base copies the recorder, channel and corners, leaving only the
    // direction to set.
    static_cast<ObjectLossROIInfo&>(line) = region;
    line.Direction = 2;
    g_TripwireLine = {line};

    const LoadedDetectionSettings settings;
    dravik::AnalyticsSetup s;
    ASSERT_TRUE(settings.Analytics(77, s));
    EXPECT_TRUE(s.threat);
    EXPECT_EQ(s.threatSensitivity, 30);
    EXPECT_FALSE(s.objectLoss);
    EXPECT_TRUE(s.tripwire);
    EXPECT_EQ(s.tripwireSensitivity, 80);
    ASSERT_EQ(s.regions.size(), 1u);
    EXPECT_EQ(s.regions[0].width, 704);
    EXPECT_EQ(s.regions[0].left, 10);
    EXPECT_EQ(s.regions[0].bottom, 120);
    ASSERT_EQ(s.lines.size(), 1u);
    EXPECT_EQ(s.lines[0].x2, 110);
    EXPECT_EQ(s.lines[0].direction, 2);
    // The same struct is reused, so values left from id 77 must be overwritten or emptied.
    ASSERT_TRUE(settings.Analytics(78, s));
    EXPECT_FALSE(s.threat);
    EXPECT_EQ(s.regions.size(), 1u) << "the other channel's region";
    EXPECT_TRUE(s.lines.empty());
    // Unset channels hold -1, yet asking for -1 must find none of them.
    EXPECT_FALSE(settings.Analytics(-1, s));
    EXPECT_FALSE(settings.Analytics(79, s));

    g_ZelmInfo = savedZelm;
    g_DetectSetting = savedSettings;
    g_ObjectLossROI = savedRegions;
    g_TripwireLine = savedLines;
}
