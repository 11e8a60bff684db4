/*
 * Runs the shared connection and recordset against a database file: opening whole tables, closing,
 * releasing and starting again, binding query values and changing the password. The tests watch
 * one pair of shared objects, so what one call leaves open or closed decides what the next call
 * can do. After CloseDB, OpenRecset reconnects by itself; after ReleaseDBObject it returns 0 until
 * InitialDB has run.
 */
#include "common/config/Module_DB_Access.h"
#include "tests/common/config/ConfigDbTest.h"

#include <fstream>

using namespace Module_DB_Access;
using testsupport::ConfigDbTest;

TEST_F(ConfigDbTest, OpenRecsetOpensWholeTablesAndReportsMissingOnes) {
    EXPECT_EQ(OpenRecset("BasicDefault"), 1);
    EXPECT_EQ(SharedRecordset().RecordCount(), 1);
    EXPECT_EQ(OpenRecset("NoSuchTable"), 0);
    EXPECT_EQ(LogCount("Module_DB_Access - OpenRecset"), 1u);
    EXPECT_EQ(LogCount(), 1u);
    EXPECT_FALSE(SharedRecordset().IsOpen()) << "the previous result is closed first";
}

TEST_F(ConfigDbTest, OpenRecsetAfterCloseDBReopensTheConnection) {
    ASSERT_EQ(OpenRecset("BasicDefault"), 1);
    CloseDB();
    EXPECT_FALSE(SharedConnection().IsOpen());
    EXPECT_FALSE(SharedRecordset().IsOpen());
    EXPECT_EQ(OpenRecset("BasicDefault"), 1);
    EXPECT_TRUE(SharedConnection().IsOpen());
}

TEST_F(ConfigDbTest, AfterReleaseDBObjectNothingOpensUntilInitialDB) {
    ReleaseDBObject();
    EXPECT_EQ(OpenRecset("BasicDefault"), 0);
    EXPECT_EQ(LogCount("Module_DB_Access - OpenRecset"), 1u);
    EXPECT_EQ(InitialDB(), 1);
    EXPECT_EQ(OpenRecset("BasicDefault"), 1);
}

TEST_F(ConfigDbTest, QueriesOnTheSharedRecordsetBindOutsideText) {
    // Pasted into the SQL, this text would close the literal and match every row. Bound to the ?,
    // it is compared as a plain brand name and finds none.
    OpenQuery("SELECT * FROM BasicDefault WHERE sBrand = ?", {db::Value("x' OR 1=1 --")});
    EXPECT_EQ(SharedRecordset().RecordCount(), 0);
    OpenQuery("SELECT * FROM BasicDefault WHERE sBrand = ?", {db::Value("Caddow")});
    EXPECT_EQ(SharedRecordset().RecordCount(), 1);
}

TEST(Module_DB_Access, GetZeroStringGivesCountZerosOrNothing) {
    EXPECT_EQ(GetZeroString(360), std::string(360, '0'));
    EXPECT_EQ(GetZeroString(1), "0");
    EXPECT_EQ(GetZeroString(0), "");
    EXPECT_EQ(GetZeroString(-5), "");
}

TEST_F(ConfigDbTest, TheDatabaseOpensOnlyWithThePasswordSetting) {
    // The password change has to reach the template as well as the live database, so both files
    // must exist before it; the loop below opens the two.
    std::filesystem::copy_file(DatabaseFile(), TemplateFile());
    EXPECT_EQ(DatabasePassword(), kShippedDatabasePassword);
    ASSERT_EQ(ChangeDatabasePassword("n3w-Pass"), 1);
    EXPECT_EQ(DatabasePassword(), "n3w-Pass");
    EXPECT_TRUE(SharedConnection().IsOpen()) << "an open connection is opened again";

    std::ifstream setting(PasswordSettingFile());
    std::string stored((std::istreambuf_iterator<char>(setting)), {});
    EXPECT_EQ(stored.find("n3w-Pass"), std::string::npos) << "the setting is stored protected";

    for (const auto& file : {DatabaseFile(), TemplateFile()}) {
        db::Connection c;
        EXPECT_EQ(c.Open(file, kShippedDatabasePassword), db::OpenStatus::kWrongKey) << file;
        EXPECT_EQ(c.Open(file, "n3w-Pass"), db::OpenStatus::kOpen) << file;
    }
    EXPECT_EQ(InitialDB(), 1);
    // An empty password is refused with 0, and the setting keeps the last good one.
    EXPECT_EQ(ChangeDatabasePassword(""), 0);
    EXPECT_EQ(DatabasePassword(), "n3w-Pass");
}
