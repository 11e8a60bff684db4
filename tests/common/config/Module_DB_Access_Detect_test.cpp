/*
 * Checks how detection settings and region rows of a test database land in the global arrays of
 * recorders and channels. The tests insert rows through the fixture, call GetEventInfo,
 * GetTripWireROI or GetOBLossROI, and read the globals back. A row names its channel by an id that
 * is looked up in g_ZelmInfo, so the expected indexes follow from the ids that SetUp hands out.
 * The settings tests read recorders and slots from 0, while the region lists hold numbers that
 * start at 1.
 */
#include "common/config/Module_DB_Access_Detect.h"

#include "tests/common/config/ConfigDbTest.h"

using namespace Module_DB_Access;

namespace {

// Id 4 stands in slots 3 and 9 of recorder 0 and slot 7 of recorder 2; id 2 stands in slot 1 of
// recorder 2 and slot 0 of recorder 5, which has no address. A change to this layout shifts the
// indexes expected in the tests.
class DetectTest : public testsupport::ConfigDbTest {
protected:
    void SetUp() override {
        ConfigDbTest::SetUp();
        // With every slot at -1 first, only the ids set below can match a row.
        for (auto& z : g_ZelmInfo) z.lSub_CH_IntelligentID.fill(-1);
        g_ZelmInfo[0].sZelm_IP = "10.0.0.1";
        g_ZelmInfo[0].lSub_CH_IntelligentID[3] = 4;
        g_ZelmInfo[0].lSub_CH_IntelligentID[9] = 4;  // the same id again: the lower slot takes the row
        g_ZelmInfo[2].sZelm_IP = "10.0.0.3";
        g_ZelmInfo[2].lSub_CH_IntelligentID[7] = 4;
        g_ZelmInfo[2].lSub_CH_IntelligentID[1] = 2;
        g_ZelmInfo[5].lSub_CH_IntelligentID[0] = 2;  // no address: never matched
    }
};

}  // namespace

TEST_F(DetectTest, EmptyTablesGiveTheResetValues) {
    // Two stale values with opposite fates: the marker must survive the load, the enable flag must
    // go back to 0.
    g_DetectSetting[1].bChanged[2] = -1;
    g_DetectSetting[0].bTripwireEnable[0] = -1;
    EXPECT_TRUE(GetEventInfo());
    for (const auto& d : g_DetectSetting) {
        for (int c = 0; c < kMaxChannel; ++c) {
            ASSERT_EQ(d.bMaliciousAttackEnable[c], 0);
            ASSERT_EQ(d.iMaliciousAttackSensitivity[c], 50);
            ASSERT_EQ(d.bObjectLossEnable[c], 0);
            ASSERT_EQ(d.iObjectLossSensitivity[c], 50);
            ASSERT_EQ(d.bTripwireEnable[c], 0);
            ASSERT_EQ(d.iTripwireSensitivity[c], 80);
        }
    }
    EXPECT_EQ(g_DetectSetting[1].bChanged[2], -1) << "the edit marker is kept";
    EXPECT_FALSE(SharedRecordset().IsOpen());
    EXPECT_EQ(LogCount(), 0u);
}

TEST_F(DetectTest, RowsApplyToTheFirstMatchingChannelOfEachRecorderWithAnAddress) {
    // One row serves two recorders: id 4 sets slot 3 of recorder 0 and slot 7 of recorder 2.
    Insert("TripwireSettings", {{"Channel", int32_t{4}}, {"enable", -1}, {"Sensitivity", int16_t{30}}});
    Insert("TripwireSettings", {{"Channel", int32_t{2}}, {"enable", -1}, {"Sensitivity", int16_t{50}}});
    Insert("TripwireSettings", {{"Channel", int32_t{-1}}, {"enable", -1}, {"Sensitivity", int16_t{30}}});
    Insert("TripwireSettings", {{"Channel", nullptr}, {"enable", -1}, {"Sensitivity", int16_t{30}}});
    Insert("ObjectLossSettings", {{"Channel", int32_t{2}}, {"enable", 0}, {"Sensitivity", int16_t{80}}});
    Insert("ObjectLossSettings", {{"Channel", int32_t{2}}, {"enable", -1}, {"Sensitivity", nullptr}});
    // A table that does not open turns the result false, but the rows of the other two tables are
    // still applied.
    Exec("DROP TABLE MaliciousAttackSettings");
    EXPECT_FALSE(GetEventInfo());
    EXPECT_EQ(g_DetectSetting[0].bTripwireEnable[3], -1);
    EXPECT_EQ(g_DetectSetting[0].iTripwireSensitivity[3], 30);
    // Slot 9 has id 4 as well, but slot 3 took the row.
    EXPECT_EQ(g_DetectSetting[0].bTripwireEnable[9], 0);
    EXPECT_EQ(g_DetectSetting[2].bTripwireEnable[7], -1);
    // The reset value would be 80, so 50 proves that the row of id 2 arrived.
    EXPECT_EQ(g_DetectSetting[2].iTripwireSensitivity[1], 50);
    EXPECT_EQ(g_DetectSetting[5].bTripwireEnable[0], 0);
    // the later of two rows of one channel wins; its null sensitivity keeps the earlier value
    EXPECT_EQ(g_DetectSetting[2].bObjectLossEnable[1], -1);
    EXPECT_EQ(g_DetectSetting[2].iObjectLossSensitivity[1], 80);
    // The settings of the dropped table stand at their reset value.
    EXPECT_EQ(g_DetectSetting[2].iMaliciousAttackSensitivity[1], 50);
    EXPECT_EQ(LogCount("Module_DB_Access - GetEventInfo"), 1u);
    EXPECT_EQ(LogCount("Module_DB_Access - OpenRecset"), 1u);
}

TEST_F(DetectTest, AnEmptyRegionTableGivesThePlaceholderAndAMissingOneNothing) {
    EXPECT_TRUE(GetOBLossROI());
    ASSERT_EQ(g_ObjectLossROI.size(), 1u);
    EXPECT_EQ(g_ObjectLossROI[0].iZelm, -1);
    EXPECT_EQ(g_ObjectLossROI[0].iCH, -1);
    ASSERT_EQ(g_ObjectLossROIEdit.size(), 1u);
    EXPECT_EQ(g_ObjectLossROIEdit[0].iZelm, 0);

    // Unlike an empty table, one that cannot be opened adds no placeholder element.
    Exec("DROP TABLE TripwireLine");
    EXPECT_FALSE(GetTripWireROI());
    EXPECT_TRUE(g_TripwireLine.empty());
    EXPECT_TRUE(g_TripwireLineEdit.empty());
    EXPECT_EQ(LogCount("Module_DB_Access - OpenRecset"), 1u);
    // The total equals the OpenRecset count, so neither region load added a line of its own.
    EXPECT_EQ(LogCount(), 1u);
}

TEST_F(DetectTest, RegionRowsFindTheirChannelAndTheLastMatchingRecorderWins) {
    Insert("TripwireLine", {{"Channel", int32_t{4}},
                            {"ID", int16_t{1}},
                            {"Width", int32_t{1920}},
                            {"Height", int32_t{1080}},
                            {"LeftTopX", int32_t{10}},
                            {"RightBottomY", int32_t{700}},
                            {"Direction", int32_t{3}}});
    Insert("TripwireLine", {{"Channel", int32_t{-1}}, {"ID", int16_t{2}}, {"Width", nullptr}});
    // 5000000000 does not fit 32 bits; the row stays in the list all the same, and so does the one
    // with the null ID.
    Insert("TripwireLine", {{"Channel", int32_t{99}}, {"ID", nullptr}, {"LeftTopY", int64_t{5000000000}}});
    // Id 4 moves from slot 7 to slot 12 of recorder 2, while recorder 0 keeps it in slots 3 and 9.
    g_ZelmInfo[2].lSub_CH_IntelligentID[7] = -1;
    g_ZelmInfo[2].lSub_CH_IntelligentID[12] = 4;
    EXPECT_TRUE(GetTripWireROI());
    ASSERT_EQ(g_TripwireLine.size(), 3u);
    ASSERT_EQ(g_TripwireLineEdit.size(), 3u);
    const auto& first = g_TripwireLine[0];
    // Recorder index 2 and slot 12 are stored as 3 and 13; recorder 0 matched too, but the later
    // recorder overwrote it.
    EXPECT_EQ(first.iZelm, 3);
    EXPECT_EQ(first.iCH, 13);
    EXPECT_EQ(first.Width, 1920);
    EXPECT_EQ(first.LeftTopX, 10);
    EXPECT_EQ(first.LeftTopY, 0) << "an empty coordinate is 0";
    EXPECT_EQ(first.RightBottomY, 700);
    EXPECT_EQ(first.Direction, 3);
    // Numbers start at 1, so 0 means that no channel was found; id -1 must not match the unused
    // slots.
    EXPECT_EQ(g_TripwireLine[1].iZelm, 0);
    EXPECT_EQ(g_TripwireLine[1].iCH, 0);
    EXPECT_EQ(g_TripwireLine[2].iZelm, 0);
    // The edit list has one element per row but not the row's values: the row itself has direction
    // 3.
    EXPECT_EQ(g_TripwireLineEdit[0].Direction, 0);
    // the null ID and the coordinate out of range
    EXPECT_EQ(LogCount("Module_DB_Access - GetTripWireROI"), 2u);

    // Without its address recorder 2 drops out, which leaves slots 3 and 9 of recorder 0; slot 3
    // gives channel 4.
    g_ZelmInfo[2].sZelm_IP.clear();
    Insert("ObjectLossROI", {{"Channel", int32_t{4}}, {"ID", int16_t{1}}});
    EXPECT_TRUE(GetOBLossROI());
    EXPECT_EQ(g_ObjectLossROI[0].iZelm, 1);
    EXPECT_EQ(g_ObjectLossROI[0].iCH, 4) << "the lower of two channels with the id";
}
