#include "common/config/Module_DB_Access_EventTrigger.h"

#include "tests/common/config/ConfigDbTest.h"

using namespace Module_DB_Access;
using testsupport::ConfigDbTest;

namespace {
constexpr const char* kEventSetLogSource = "Module_DB_Access - GetEventSet";
}

TEST_F(ConfigDbTest, TheTemplateRowsGiveTheGroupCodes) {
    EXPECT_EQ(GetEventSet(), 1);
    const char* codes[] = {"S1", "S2", "S3", "S4", "S5", "S6", "E1", "E2", ""};
    for (size_t i = 0; i < 9; ++i) EXPECT_EQ(g_EventTrigger[i].ID, codes[i]);
    EXPECT_EQ(LogCount(), 0u);
}

TEST_F(ConfigDbTest, RowsArePlacedByTheirSNNotTheirPosition) {
    Exec("DELETE FROM EventTrigger");
    Insert("EventTrigger", {{"SN", int16_t{8}}, {"ID", "x"}, {"sGroup", ""}, {"Mail_2", -1}});
    for (int16_t sn = 0; sn < 7; ++sn) {
        Insert("EventTrigger", {{"SN", sn}, {"ID", "S"}, {"sGroup", "g"}, {"warning", int16_t{1}}});
    }
    Insert("EventTrigger", {{"SN", int16_t{12}}, {"ID", "bad"}, {"sGroup", "g"}});
    Insert("EventTrigger", {{"SN", int16_t{0}},
                            {"ID", "again"},
                            {"sGroup", "g"},
                            {"Alert_1", -1},
                            {"FTP_Video", -1},
                            {"Mail_3", nullptr}});
    g_EventTrigger[7].ID = "kept";
    g_EventTrigger[0].bChanged = -1;
    EXPECT_EQ(GetEventSet(), 1);
    EXPECT_EQ(g_EventTrigger[8].Mail_2, -1);
    EXPECT_EQ(g_EventTrigger[3].warning, 1);
    EXPECT_EQ(g_EventTrigger[0].ID, "again") << "a later row of the same SN wins";
    EXPECT_EQ(g_EventTrigger[0].Alert_1, -1);
    EXPECT_EQ(g_EventTrigger[0].FTP_Video, -1);
    EXPECT_EQ(g_EventTrigger[0].bChanged, 0);
    EXPECT_EQ(g_EventTrigger[7].ID, "kept") << "an SN without a row keeps its entry";
    // the SN 12 row: its nineteen column reads; the null Mail_3
    EXPECT_EQ(LogCount(kEventSetLogSource), 19u + 1u);
}

TEST_F(ConfigDbTest, AnEmptyTriggerTableChangesNothingAndStillSucceeds) {
    Exec("DELETE FROM EventTrigger");
    g_EventTrigger[5].Mail_1 = -1;
    EXPECT_EQ(GetEventSet(), 1);
    EXPECT_EQ(g_EventTrigger[5].Mail_1, -1);
    EXPECT_EQ(LogCount(kEventSetLogSource), 1u);
    Exec("DROP TABLE EventTrigger");
    EXPECT_EQ(GetEventSet(), 0);
}
