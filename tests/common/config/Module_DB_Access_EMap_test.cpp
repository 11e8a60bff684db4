/*
 * Checks how map items and channel icons are read from a test database into global arrays.
 * GetEMapGroup replaces the whole item list, sorts it and makes sure that a main map stands in
 * front, and g_EMapGroupWork gets as many elements. GetEMapIconEx instead writes single slots of a
 * fixed array, so slots without a row keep what they held. A table that does not open makes either
 * load return false.
 */
#include "common/config/Module_DB_Access_EMap.h"

#include "tests/common/config/ConfigDbTest.h"

using namespace Module_DB_Access;
using testsupport::ConfigDbTest;

TEST_F(ConfigDbTest, AnEmptyEMapTableGivesTheMainMapAlone) {
    // Five old elements show that the load replaces the list instead of adding to it.
    g_EMapGroup.resize(5);
    ASSERT_TRUE(GetEMapGroup());
    ASSERT_EQ(g_EMapGroup.size(), 1u);
    EXPECT_EQ(g_EMapGroup[0].iMap_Type, 0);
    EXPECT_EQ(g_EMapGroup[0].iMap_ID, 0);
    EXPECT_EQ(g_EMapGroup[0].sName, "MainMap");
    EXPECT_EQ(g_EMapGroup[0].sMap_Path, "");
    ASSERT_EQ(g_EMapGroupWork.size(), 1u);
    EXPECT_EQ(g_EMapGroupWork[0].sName, "MainMap");
    EXPECT_EQ(LogCount(), 0u);
}

TEST_F(ConfigDbTest, EMapItemsComeSortedByKindAndNumberWithTheirValues) {
    // The rows go in out of order on purpose. By type and then number they must come out as (0,0),
    // (1,0), (1,1), (2,3), which puts this first row last.
    Insert("EMapGroup", {{"iMap_Type", int16_t{2}},
                         {"iMap_ID", int16_t{3}},
                         {"sName", "NVR 3"},
                         {"sParent", "Site"},
                         {"dMapX", 0.25},
                         {"dMapY", 0.5},
                         {"dSMapX", 0.125},
                         {"dSMapY", int16_t{1}},
                         {"iInfo_Position", int16_t{4}},
                         {"sMap_Path", "/maps/nvr3.jpg"}});
    Insert("EMapGroup", {{"iMap_Type", int16_t{1}},
                         {"iMap_ID", int16_t{1}},
                         {"sName", "Site"},
                         {"sParent", nullptr},
                         {"sMap_Path", nullptr}});
    Insert("EMapGroup", {{"iMap_Type", int16_t{0}},
                         {"iMap_ID", int16_t{0}},
                         {"sName", "MainMap"},
                         {"sMap_Path", "/maps/main.jpg"}});
    Insert("EMapGroup", {{"iMap_Type", int16_t{1}},
                         {"iMap_ID", int16_t{0}},
                         {"sName", nullptr},
                         {"sMap_Path", ""},
                         {"dMapX", nullptr}});
    ASSERT_TRUE(GetEMapGroup());
    ASSERT_EQ(g_EMapGroup.size(), 4u);
    EXPECT_EQ(g_EMapGroup[0].sName, "MainMap");
    EXPECT_EQ(g_EMapGroup[0].sMap_Path, "/maps/main.jpg");
    // The null name, like the null parent of "Site" below, reads as empty text without a log line,
    // unlike the null picture path and position counted at the end.
    EXPECT_EQ(g_EMapGroup[1].sName, "");
    EXPECT_EQ(g_EMapGroup[1].dMapX, 0.0);
    EXPECT_EQ(g_EMapGroup[2].sName, "Site");
    EXPECT_EQ(g_EMapGroup[2].sParent, "");
    const auto& nvr = g_EMapGroup[3];
    EXPECT_EQ(nvr.iMap_Type, 2);
    EXPECT_EQ(nvr.iMap_ID, 3);
    EXPECT_EQ(nvr.sParent, "Site");
    EXPECT_EQ(nvr.dMapX, 0.25);
    EXPECT_EQ(nvr.dMapY, 0.5);
    EXPECT_EQ(nvr.dSMapX, 0.125);
    // The value was inserted as the integer 1 and must still be read as a floating-point number.
    EXPECT_EQ(nvr.dSMapY, 1.0);
    EXPECT_EQ(nvr.iInfo_Position, 4);
    EXPECT_EQ(nvr.sMap_Path, "/maps/nvr3.jpg");
    EXPECT_EQ(g_EMapGroupWork.size(), 4u);
    // Only the length follows the item list: this element is blank although item 3 has a name.
    EXPECT_EQ(g_EMapGroupWork[3].sName, "");
    // the null picture path of "Site" and the null position of the unnamed item
    EXPECT_EQ(LogCount("Module_DB_Access - GetEMapGroup"), 2u);
}

TEST_F(ConfigDbTest, IconsOutOfRangeAreSkippedAndTheLaterRowWins) {
    // No row below addresses channel index 5 of the first recorder, so both values must outlive
    // the load.
    g_EMapIcon[0].sParent[5] = "kept";
    g_EMapIcon[0].dMapX[5] = 0.75;
    // Rows carry numbers that start at 1, the array indexes start at 0: recorder 2, channel 64
    // lands in g_EMapIcon[1] at index 63.
    const auto icon = [&](int16_t zelm, int16_t channel, const char* parent, double x) {
        Insert("EMapIcon", {{"iZelm", zelm},
                            {"iChannel", channel},
                            {"sParent", parent},
                            {"dMapX", x},
                            {"dMapY", 0.5},
                            {"iInfo_Position", int16_t{3}}});
    };
    // Recorders run from 1 to 16 and channels from 1 to 64. The rows with 17, 65 and 0 lie just
    // outside and carry the name "Bad", so a stray write can be found.
    icon(17, 1, "Bad", 0.1);
    icon(2, 64, "Site", 0.2);
    icon(1, 65, "Bad", 0.1);
    icon(0, 1, "Bad", 0.1);
    icon(2, 64, "NVR 2", 0.3);
    // The highest valid recorder number, stored at index 15.
    icon(16, 1, "Last", 0.4);
    ASSERT_TRUE(GetEMapIconEx());
    EXPECT_EQ(g_EMapIcon[1].sParent[63], "NVR 2");
    EXPECT_EQ(g_EMapIcon[1].dMapX[63], 0.3);
    EXPECT_EQ(g_EMapIcon[1].dMapY[63], 0.5);
    EXPECT_EQ(g_EMapIcon[1].iInfo_Position[63], 3);
    EXPECT_EQ(g_EMapIcon[15].sParent[0], "Last");
    EXPECT_EQ(g_EMapIcon[0].sParent[5], "kept");
    EXPECT_EQ(g_EMapIcon[0].dMapX[5], 0.75);
    // Recorder number 0 would end up here if it were raised to 1 instead of skipped.
    EXPECT_EQ(g_EMapIcon[0].sParent[0], "");
    // Looks through all slots, since a wrongly computed index could put a skipped row anywhere.
    for (const auto& recorder : g_EMapIcon) {
        for (const auto& parent : recorder.sParent) EXPECT_NE(parent, "Bad");
    }
    EXPECT_EQ(LogCount("Module_DB_Access - GetEMapIconEx"), 3u) << "one line per skipped row";
}

TEST_F(ConfigDbTest, EMapTablesThatDoNotOpenLeaveTheArrays) {
    // Two elements with a known name: the old list may be given up only once the table has opened.
    g_EMapGroup.assign(2, EMapGroupInfo{});
    g_EMapGroup[1].sName = "Old";
    Exec("DROP TABLE EMapGroup");
    Exec("DROP TABLE EMapIcon");
    EXPECT_FALSE(GetEMapGroup());
    EXPECT_FALSE(GetEMapIconEx());
    ASSERT_EQ(g_EMapGroup.size(), 2u);
    EXPECT_EQ(g_EMapGroup[1].sName, "Old");
}

TEST_F(ConfigDbTest, ATableWithoutAMainMapItemGetsOneInFront) {
    Insert("EMapGroup", {{"iMap_Type", int16_t{1}},
                         {"iMap_ID", int16_t{4}},
                         {"sName", "Yard"},
                         {"sParent", "MainMap"},
                         {"sMap_Path", "/maps/yard.jpg"}});
    // The list grows from one row to two elements, and "Yard" moves to index 1.
    ASSERT_TRUE(GetEMapGroup());
    ASSERT_EQ(g_EMapGroup.size(), 2u);
    EXPECT_EQ(g_EMapGroup[0].iMap_Type, 0);
    EXPECT_EQ(g_EMapGroup[0].sName, "MainMap");
    EXPECT_EQ(g_EMapGroup[0].sMap_Path, "");
    EXPECT_EQ(g_EMapGroup[1].sName, "Yard");
    EXPECT_EQ(g_EMapGroupWork.size(), 2u);
    // Adding the main map to a table that has other items is logged; for an empty table it is not.
    EXPECT_EQ(LogCount("Module_DB_Access - GetEMapGroup"), 1u);
}
