#include "common/config/Module_DB_Access_BasicDefault.h"

#include "common/config/Module_DB_Access.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "tests/common/config/ConfigDbTest.h"

using namespace Module_DB_Access;
using testsupport::ConfigDbTest;

namespace {
constexpr const char* kBasicDefaultLogSource = "Module_DB_Access - GetBasicDefault";
}

TEST_F(ConfigDbTest, TheTemplateRowLoadsWithTheProductTitleAndLocaleLanguage) {
    g_Language = 1;
    EXPECT_EQ(GetBasicDefault(), 1);
    EXPECT_EQ(LogCount(), 0u);
    EXPECT_EQ(g_BasicDefault.sDBVer, kDatabaseVersion);
    EXPECT_EQ(g_BasicDefault.sSystemName, "Caddow Feltmark");
    EXPECT_EQ(g_BasicDefault.iLanguage, 99);
    EXPECT_EQ(g_Language, 99);
    EXPECT_EQ(g_BasicDefault.bRecycle, -1);
    EXPECT_EQ(g_BasicDefault.iSnapCount, 1);
    EXPECT_FALSE(SharedRecordset().IsOpen());
}

TEST_F(ConfigDbTest, NullTextsLoadEmptyAndFailedColumnsKeepTheirValue) {
    Exec(
        "UPDATE BasicDefault SET sSystemIP = NULL, sBrand = NULL, sCpu = NULL, iHttpPort = NULL, "
        "bStartup = NULL, iSyncTime = 40000, sSystemName = 'Gate House', iVideoWallStyle = 3");
    g_BasicDefault.sSystemIP = "old";
    g_BasicDefault.iHttpPort = 8080;
    g_BasicDefault.bStartup = -1;
    g_BasicDefault.iSyncTime = 7;
    g_BasicDefault.bChanged = -1;
    EXPECT_EQ(GetBasicDefault(), 1);
    EXPECT_EQ(g_BasicDefault.sSystemIP, "");
    EXPECT_EQ(g_BasicDefault.sBrand, "");
    EXPECT_EQ(g_BasicDefault.sCpu, "");
    EXPECT_EQ(g_BasicDefault.iHttpPort, 8080);
    EXPECT_EQ(g_BasicDefault.bStartup, -1);
    EXPECT_EQ(g_BasicDefault.iSyncTime, 7);
    EXPECT_EQ(g_BasicDefault.sSystemName, "Gate House");
    EXPECT_EQ(g_BasicDefault.iVideoWallStyle, 3);
    EXPECT_EQ(g_BasicDefault.bChanged, 0);
    EXPECT_EQ(LogCount(kBasicDefaultLogSource), 3u);
}

TEST_F(ConfigDbTest, OlderStructureVersionsDoNotReadTheVideoWallStyle) {
    Exec("UPDATE BasicDefault SET sDBVer = '1.0.0.21', iVideoWallStyle = 4");
    g_BasicDefault.iVideoWallStyle = 0;
    EXPECT_EQ(GetBasicDefault(), 1);
    EXPECT_EQ(g_BasicDefault.iVideoWallStyle, 0);
    Exec("UPDATE BasicDefault SET sDBVer = NULL");
    g_BasicDefault.sDBVer = "kept";
    EXPECT_EQ(GetBasicDefault(), 1);
    EXPECT_EQ(g_BasicDefault.sDBVer, "kept");
    EXPECT_EQ(g_BasicDefault.iVideoWallStyle, 4) << "no readable fourth part: read";
    EXPECT_EQ(LogCount(kBasicDefaultLogSource), 1u);
}

TEST(Module_DB_Access_BasicDefault, VersionRuleReadsTheFirstTwoDigitsOfTheFourthPart) {
    struct Case {
        const char* version;
        bool reads;
    };
    for (const auto& c :
         {Case{"1.0.0.32", true}, Case{"1.0.0.22", true}, Case{"1.0.0.21", false}, Case{"1.0.0.9", false},
          Case{"1.0.0.100", false}, Case{"1.0", true}, Case{"1.0.0.x", true}, Case{"", true}}) {
        EXPECT_EQ(HasVideoWallStyle(c.version), c.reads) << c.version;
    }
}

TEST_F(ConfigDbTest, ATableWithoutRowsLogsEachReadAndStillNamesTheSystem) {
    Exec("DELETE FROM BasicDefault");
    g_BasicDefault.iHttpPort = 81;
    EXPECT_EQ(GetBasicDefault(), 1);
    EXPECT_EQ(g_BasicDefault.iHttpPort, 81);
    EXPECT_EQ(g_BasicDefault.sSystemName, "Caddow Feltmark");
    // the move to the first row, the twenty columns, iVideoWallStyle and iSnapCount
    EXPECT_EQ(LogCount(kBasicDefaultLogSource), 23u);
}

TEST_F(ConfigDbTest, AMissingTableGivesZeroAndChangesNothing) {
    Exec("DROP TABLE BasicDefault");
    g_BasicDefault.sSystemName = "";
    EXPECT_EQ(GetBasicDefault(), 0);
    EXPECT_EQ(g_BasicDefault.sSystemName, "");
    EXPECT_EQ(LogCount("Module_DB_Access - OpenRecset"), 1u);
}
