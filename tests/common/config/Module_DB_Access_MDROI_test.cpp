#include "common/config/Module_DB_Access_MDROI.h"

#include "tests/common/config/ConfigDbTest.h"

using namespace Module_DB_Access;
using testsupport::ConfigDbTest;

TEST_F(ConfigDbTest, AnEmptyMotionTableGivesThePlaceholder) {
    Get_NewMD_ROI();
    ASSERT_EQ(g_MDROI.size(), 1u);
    EXPECT_EQ(g_MDROI[0].iZelm, -1);
    EXPECT_EQ(g_MDROI[0].iCH, -1);
    EXPECT_EQ(g_MDROI[0].iCol, 0);
    EXPECT_TRUE(g_MDROI[0].sROI.empty());
    ASSERT_EQ(g_MDROIEdit.size(), 1u);
    EXPECT_EQ(g_MDROIEdit[0].iZelm, 0);
    EXPECT_TRUE(IsPlaceholderList(g_MDROI));
}

TEST_F(ConfigDbTest, MotionGridsLoadInTableOrderAndNullsAreLogged) {
    const std::string full(768, '1');
    Insert("MDROI", {{"SN", int16_t{9}},
                     {"iZelm", int16_t{2}},
                     {"iCH", int16_t{5}},
                     {"iCol", int16_t{32}},
                     {"iRow", int16_t{24}},
                     {"iMD_Sen", int16_t{2000}},
                     {"sROI", full}});
    Insert("MDROI", {{"SN", int16_t{1}},
                     {"iZelm", int16_t{1}},
                     {"iCH", int16_t{1}},
                     {"iCol", int16_t{4}},
                     {"iRow", int16_t{2}},
                     {"iMD_Sen", nullptr},
                     {"sROI", nullptr}});
    Get_NewMD_ROI();
    ASSERT_EQ(g_MDROI.size(), 2u);
    EXPECT_EQ(g_MDROI[0].iZelm, 2);
    EXPECT_EQ(g_MDROI[0].sROI, full);
    EXPECT_EQ(g_MDROI[0].iMD_Sen, 2000);
    EXPECT_EQ(g_MDROI[1].iCol, 4);
    EXPECT_EQ(g_MDROI[1].iMD_Sen, 0);
    EXPECT_EQ(g_MDROI[1].sROI, "");
    EXPECT_EQ(g_MDROIEdit.size(), 2u);
    EXPECT_FALSE(IsPlaceholderList(g_MDROI));
    EXPECT_EQ(LogCount("Module_DB_Access - Get_NewMD_ROI"), 2u);
}
