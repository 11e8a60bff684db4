/*
 * Carries an old SQLite database into a copy of the current template with clsDBConvert and reads
 * the result back with SQL. A full conversion is four calls in a fixed order: make the recording
 * tables, copy the rows of common tables, make the partner tables, then move unfinished rows into
 * them. The calls return 1 on success and -1 when a file is missing; the row copy and the final
 * move also return 0 when something failed while the rest went on. Some tests make one call alone,
 * others run all four and then change the new file to provoke a failure.
 */
#include "common/config/clsDBConvert.h"

#include "common/config/InstallSecrets.h"
#include "platform/secret/SecretBox.h"

#include "common/config/Module_DB_Access.h"
#include "tests/common/config/UpgradeTest.h"

using namespace Module_DB_Access;
using Texts = std::vector<std::string>;

namespace {

// Each test starts with the old file at DatabaseFile() and newFile_ as an unchanged copy of the
// template, so it can alter either one before it converts. events_ counts the calls of the
// function handed to the converter.
class DBConvertTest : public testsupport::UpgradeTest {
protected:
    void SetUp() override {
        UpgradeTest::SetUp();
        BuildOldDatabase("1.0.0.31");
        std::filesystem::copy_file(TemplateFile(), newFile_);
        // Asked of the template and not of newFile_, because a conversion adds partner tables to
        // newFile_ and would hide what was there at the start.
        templateHasPartner_ = HasTable(TemplateFile(), "RecDataNoFinished0001");
    }
    // The four steps of a full conversion, as the upgrade runs them.
    void ConvertAll() {
        // The order matters: the row copy fills tables that are already in the new file, so the
        // recording tables come first, and the final move needs the partners made just before it.
        // A step that fails is reported but does not stop the later ones.
        EXPECT_EQ(convert_.CopyTable_RecData(DatabaseFile(), newFile_), 1);
        EXPECT_EQ(convert_.ConvertDB(DatabaseFile(), newFile_), 1);
        EXPECT_EQ(convert_.CheckNoFinishedNVRTable(newFile_), 1);
        EXPECT_EQ(convert_.CopyRecDataToNoFinished(newFile_), 1);
    }
    std::filesystem::path newFile_ = DatabaseFolder() / "Database_Convert.mdb";
    int events_ = 0;
    clsDBConvert convert_{[this] { ++events_; }};
    bool templateHasPartner_ = false;
};

}  // namespace

TEST_F(DBConvertTest, AMissingFileGivesMinusOneAndChangesNothing) {
    const auto missing = DatabaseFolder() / "nothing.mdb";
    EXPECT_EQ(convert_.CopyTable_RecData(missing, newFile_), -1);
    EXPECT_EQ(convert_.CopyTable_RecData(DatabaseFile(), missing), -1);
    EXPECT_EQ(convert_.ConvertDB(missing, newFile_), -1);
    EXPECT_EQ(convert_.ConvertDB(DatabaseFile(), missing), -1);
    EXPECT_EQ(convert_.CheckNoFinishedNVRTable(missing), -1);
    EXPECT_EQ(convert_.CopyRecDataToNoFinished(missing), -1);
    // SQLite creates a missing file when it is opened with the default flags, so a converter that
    // opened before checking would leave an empty database here.
    EXPECT_FALSE(std::filesystem::exists(missing));
    EXPECT_EQ(One(newFile_, "SELECT count(*) FROM EventLog"), "0");
}

TEST_F(DBConvertTest, RecordingTablesOfTheOldFileAreMadeEmptyWithTheirKey) {
    EXPECT_EQ(convert_.CopyTable_RecData(DatabaseFile(), newFile_), 1);
    for (const char* table : {"RecData0001", "RecData0002", "RecData0003"}) {
        ASSERT_TRUE(HasTable(newFile_, table)) << table;
        EXPECT_EQ(One(newFile_, std::string("SELECT count(*) FROM ") + table), "0") << table;
        // The order of the key columns counts: the end time leads. Lookups by channel and begin
        // time are served by the separate index checked next.
        EXPECT_EQ(PrimaryKey(newFile_, table), "lEndTime,lBeginTime,CH") << table;
        EXPECT_TRUE(HasIndexOn(newFile_, table, "CH,lBeginTime")) << table;
        // The new prototype's columns, not the old table's.
        EXPECT_EQ(One(newFile_, std::string("SELECT count(iTimeStamp) FROM ") + table), "0");
    }
    EXPECT_FALSE(HasTable(newFile_, "Retired"));
    EXPECT_GT(events_, 0);
    // A second run finds the tables there and leaves them alone.
    EXPECT_EQ(convert_.CopyTable_RecData(DatabaseFile(), newFile_), 1);
}

TEST_F(DBConvertTest, RowsOfCommonTablesAreCarriedOverIntoTheNewColumns) {
    ASSERT_EQ(convert_.CopyTable_RecData(DatabaseFile(), newFile_), 1);
    ASSERT_EQ(convert_.ConvertDB(DatabaseFile(), newFile_), 1);

    // Every old setting, with the template's version and its value of a
    // column the old row lacks.
    EXPECT_EQ(One(newFile_,
                  "SELECT sBrand, sSystemName, iLanguage, sDBVer, iHttpPort, iLangCount FROM BasicDefault"),
              "Caddow|Old site|1|1.0.0.32|8080|14");
    // The old settings are written over the template's row, not added beside it, so there is still
    // exactly one row.
    EXPECT_EQ(One(newFile_, "SELECT count(*) FROM BasicDefault"), "1");
    EXPECT_EQ(Rows(newFile_, "SELECT iZelm_Num, sZelm_Name, sZelm_IP FROM Zelm ORDER BY rowid"),
              (Texts{"1|Hall|10.0.0.1", "2|Gate|10.0.0.2"}));
    EXPECT_EQ(Rows(newFile_, "SELECT sUser, iGroup FROM UserData ORDER BY rowid"),
              (Texts{"alice|1", "bob|2"}));
    // The old file's plain passwords are kept only as the user store's hashes.
    const auto passwords = Rows(newFile_, "SELECT sPSWD FROM UserData ORDER BY rowid");
    ASSERT_EQ(passwords.size(), 2u);
    for (size_t i = 0; i < passwords.size(); ++i) {
        EXPECT_TRUE(secret::IsHashed(passwords[i])) << i;
        // The texts "hash-a" and "hash-b" are what the old rows held as plain passwords. They are
        // checked through the user store because the new column no longer contains them.
        EXPECT_TRUE(InstallSecrets::VerifyUserPassword(passwords[i], i == 0 ? "hash-a" : "hash-b")) << i;
    }
    // Fewer old rows than the template's: the template's further rows stay.
    const auto groups = Rows(newFile_, "SELECT sName FROM UserGroup ORDER BY rowid");
    // Three old groups go over the first three of the template's seven rows, which leaves rows
    // four to seven. The fourth is groups[3], the template's row at OFFSET 3. The size is asserted
    // first because the lines below index into the list.
    ASSERT_EQ(groups.size(), 7u);
    EXPECT_EQ(Texts(groups.begin(), groups.begin() + 3), (Texts{"Old admins", "Old guards", "Old guests"}));
    EXPECT_EQ(groups[3], One(TemplateFile(), "SELECT sName FROM UserGroup ORDER BY rowid LIMIT 1 OFFSET 3"));
    // The log: every row, the columns it did not have at their defaults.
    EXPECT_EQ(Rows(newFile_, "SELECT Event_Mode, Zelm, CH, TimeStamp, bReset FROM EventLog ORDER BY rowid"),
              (Texts{"MD|1|2|1000|0", "DI|2|1|2000|0", "CUSTOM|1|5|3000|0"}));
    // The recording index, finished and unfinished rows alike.
    EXPECT_EQ(One(newFile_, "SELECT count(*) FROM RecData0001"), "3");
    // The new file numbers its rows itself; old-only tables are not carried.
    EXPECT_EQ(Rows(newFile_, "SELECT lID, sName, iAdded FROM UpgradeNumbered ORDER BY rowid"),
              (Texts{"1|old forty|7", "2|old forty-one|7"}));
    // A table found only in the old file is skipped and is no failure: ConvertDB returned 1 above.
    EXPECT_FALSE(HasTable(newFile_, "Retired"));
}

TEST_F(DBConvertTest, EventTriggerRowsLandInTheOrderOfTheTemplatesNumbers) {
    // The template's rows, stored with their numbers descending.
    Exec(newFile_, "UPDATE EventTrigger SET SN = 100 - SN;");
    // Old rows are matched to the template's rows by ascending SN. The update turns 1 into 99 and
    // 2 into 98, so the row stored last now has the lowest number and receives a0, the first old
    // row. Matching by storage order would put a0 at the front.
    ASSERT_EQ(convert_.ConvertDB(DatabaseFile(), newFile_), 1);
    const auto ids = Rows(newFile_, "SELECT ID FROM EventTrigger ORDER BY rowid");
    ASSERT_EQ(ids.size(), 9u);
    EXPECT_EQ(ids.front(), "a8");
    EXPECT_EQ(ids.back(), "a0");
}

TEST_F(DBConvertTest, AValueTheNewColumnRefusesKeepsItsDefaultAndIsAFailure) {
    Exec(DatabaseFile(), "INSERT INTO UpgradeNumbered VALUES (42, NULL);");
    // The NULL name costs the value, not the row: the third row arrives with the column's default
    // "unnamed", and only the result, 0 in place of 1, tells that something was refused.
    EXPECT_EQ(convert_.ConvertDB(DatabaseFile(), newFile_), 0);
    EXPECT_EQ(Rows(newFile_, "SELECT sName, iAdded FROM UpgradeNumbered ORDER BY rowid"),
              (Texts{"old forty|7", "old forty-one|7", "unnamed|7"}));
    // The other tables are copied all the same.
    EXPECT_EQ(One(newFile_, "SELECT count(*) FROM EventLog"), "3");
}

TEST_F(DBConvertTest, UnfinishedRowsMoveToANewPartnerTable) {
    ConvertAll();
    for (const char* table : {"RecDataNoFinished0001", "RecDataNoFinished0002", "RecDataNoFinished0003"}) {
        ASSERT_TRUE(HasTable(newFile_, table)) << table;
        EXPECT_EQ(PrimaryKey(newFile_, table), "lEndTime,lBeginTime,CH") << table;
        EXPECT_TRUE(HasIndexOn(newFile_, table, "CH,lBeginTime")) << table;
        // A partner that the converter makes itself must also have an index on REC. One that came
        // with the template keeps the template's indexes, so this is not asked of it.
        if (!templateHasPartner_) {
            EXPECT_TRUE(HasIndexOn(newFile_, table, "REC")) << table;
        }
    }
    // Only a bFinished of 0 counts as unfinished. Of the three rows copied, "part" moves out,
    // while "open" stays because its NULL is not 0.
    EXPECT_EQ(Rows(newFile_, "SELECT REC, bFinished FROM RecData0001 ORDER BY rowid"),
              (Texts{"done|-1", "open|NULL"}));
    EXPECT_EQ(Rows(newFile_,
                   "SELECT CH, lBeginTime, lEndTime, REC, lReturnTime, TimeUTC FROM RecDataNoFinished0001"),
              (Texts{"1|3600|7200|part|5|t"}));
    EXPECT_EQ(Rows(newFile_, "SELECT REC FROM RecDataNoFinished0002"), (Texts{"half"}));
    EXPECT_EQ(One(newFile_, "SELECT count(*) FROM RecData0002"), "0");
    EXPECT_EQ(One(newFile_, "SELECT count(*) FROM RecDataNoFinished0003"), "0");
    EXPECT_FALSE(HasTable(newFile_, "RecDataNoFinished")) << "the prototype has no partner";
}

TEST_F(DBConvertTest, AnExistingPartnerIsRefilledAndGetsTheUnfinishedRows) {
    BuildOldDatabase("1.0.0.31",
                     "CREATE TABLE RecDataNoFinished0001 (CH SMALLINT, lBeginTime INTEGER, "
                     "lEndTime INTEGER, REC TEXT, lReturnTime INTEGER, TimeUTC TEXT, bFinished BOOLEAN);"
                     "INSERT INTO RecDataNoFinished0001 VALUES (4, 100, 200, 'kept', 1, 'u', 0);");
    ConvertAll();
    // "kept" comes first because it is in the partner before the last step appends "part". Their
    // keys differ, so both fit.
    EXPECT_EQ(Rows(newFile_, "SELECT REC FROM RecDataNoFinished0001 ORDER BY rowid"),
              (Texts{"kept", "part"}));
    EXPECT_EQ(One(newFile_, "SELECT count(*) FROM RecData0001"), "2");
}

TEST_F(DBConvertTest, RowsWhoseMoveFailsStayInTheFinishedTable) {
    // The conversion has moved "part" out of RecData0001, so its key of channel 1, 3600 to 7200 is
    // free there again and "again" can be inserted. In the partner that key is still taken.
    ConvertAll();
    // Two unfinished rows again; the partner already holds the first one's key.
    Exec(newFile_,
         "INSERT INTO RecData0001 (CH, lBeginTime, lEndTime, REC, bFinished) VALUES (1, 3600, 7200, 'again', "
         "0),"
         " (3, 0, 600, 'fresh', 0);");
    // Rows succeed or fail one by one: "again" hits the taken key and stays where it was, "fresh"
    // still moves, and the single failure makes the result 0.
    EXPECT_EQ(convert_.CopyRecDataToNoFinished(newFile_), 0);
    EXPECT_EQ(Rows(newFile_, "SELECT REC FROM RecData0001 WHERE bFinished = 0"), (Texts{"again"}));
    EXPECT_EQ(Rows(newFile_, "SELECT REC FROM RecDataNoFinished0001 ORDER BY rowid"),
              (Texts{"part", "fresh"}));

    // Without a partner table nothing can move, and nothing is lost.
    Exec(newFile_,
         "DROP TABLE RecDataNoFinished0002; INSERT INTO RecData0002 (REC, bFinished) VALUES ('stays', 0);");
    // "again" still clashes as well, so this 0 covers both failures; the next check shows that
    // "stays" was not deleted.
    EXPECT_EQ(convert_.CopyRecDataToNoFinished(newFile_), 0);
    EXPECT_EQ(Rows(newFile_, "SELECT REC FROM RecData0002"), (Texts{"stays"}));
}

TEST_F(DBConvertTest, AnOldFileWithoutRecordingTablesNeedsNoPartners) {
    Exec(DatabaseFile(),
         "DROP TABLE RecData; DROP TABLE RecData0001; DROP TABLE RecData0002; DROP TABLE RecData0003;");
    // The template's list is the one to expect, since newFile_ began as its copy. With no
    // recording tables to work on, all four steps must still return 1 and add no table.
    const auto before =
        Rows(TemplateFile(), "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name");
    ConvertAll();
    EXPECT_EQ(Rows(newFile_, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"), before);
}
