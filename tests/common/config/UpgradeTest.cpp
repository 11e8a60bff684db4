/*
 * Prepares database files for the upgrade tests and reads them back as text. SetUp builds a
 * template from the repository's schema scripts plus a few extra tables and starts collecting log
 * entries; BuildOldDatabase then writes a smaller database with an older layout, a given version
 * and known rows. The query helpers open the file they are given on a connection of their own with
 * the shipped password, so they do not depend on the state of the shared connection.
 */
#include "tests/common/config/UpgradeTest.h"

#include "tests/common/config/ConfigDbTest.h"

#include <fstream>

namespace testsupport {

namespace {

// Tables that later versions may hold but the repository's schema might not
// yet: the recording-index prototype, and two tables the tests follow (a log
// and a numbered table), added to the template only where it lacks them.
const char* kTemplateAdditions = R"(
CREATE TABLE IF NOT EXISTS RecData (CH SMALLINT DEFAULT 0, lBeginTime INTEGER DEFAULT 0,
    lEndTime INTEGER DEFAULT 0, REC TEXT, lReturnTime INTEGER DEFAULT 0, TimeUTC TEXT,
    bFinished BOOLEAN DEFAULT -1, iTimeStamp INTEGER DEFAULT 0);
CREATE INDEX IF NOT EXISTS IDX_CHBEGIN_RecData ON RecData (CH, lBeginTime);
CREATE TABLE IF NOT EXISTS EventLog (Event_Mode TEXT, Zelm SMALLINT DEFAULT 0, CH SMALLINT DEFAULT 0,
    Source_ID SMALLINT DEFAULT 0, TimeStamp INTEGER DEFAULT 0, lTriggerID INTEGER DEFAULT 0, sPicPath TEXT,
    lAlarmPeakValue INTEGER DEFAULT 0, lAlarmPeakTimeInSec INTEGER DEFAULT 0, lAlarmCntInInterval INTEGER DEFAULT 0,
    lSegStime INTEGER DEFAULT 0, lSegEtime INTEGER DEFAULT 0, lSendTime INTEGER DEFAULT 0,
    bFinish BOOLEAN DEFAULT 0, bReset BOOLEAN DEFAULT 0);
CREATE TABLE UpgradeNumbered (lID INTEGER PRIMARY KEY AUTOINCREMENT, sName TEXT NOT NULL DEFAULT 'unnamed',
    iAdded SMALLINT DEFAULT 7);
INSERT INTO UpgradeNumbered (sName) VALUES ('template one');
)";

// The old layout: the primary key starts with the end time, and there is no iTimeStamp. The
// RecData in the template additions has that column and an index on CH and lBeginTime instead of a
// key, so the two differ in columns as well as in keys.
std::string RecordingTable(const std::string& name) {
    return "CREATE TABLE " + name +
           " (CH SMALLINT DEFAULT 0, lBeginTime INTEGER DEFAULT 0, lEndTime INTEGER DEFAULT 0, REC TEXT,"
           " lReturnTime INTEGER DEFAULT 0, TimeUTC TEXT, bFinished BOOLEAN DEFAULT -1,"
           " PRIMARY KEY (lEndTime, lBeginTime, CH));\n";
}

void WriteFile(const std::filesystem::path& file, const std::string& text) {
    // The stream is a temporary and closes at the end of the statement, so the script is complete
    // on disk before BuildDatabase reads it.
    std::ofstream(file) << text;
}

}  // namespace

void UpgradeTest::SetUp() {
    std::filesystem::create_directories(Module_DB_Access::DatabaseFolder());
    auto scripts = SchemaScripts();
    const auto additions = appPath_.path() / "template-additions.sql";
    WriteFile(additions, kTemplateAdditions);
    // Goes last, because IF NOT EXISTS can only spare tables that the repository's scripts have
    // already made.
    scripts.push_back(additions);
    db::BuildDatabase(Module_DB_Access::TemplateFile(), Module_DB_Access::kShippedDatabasePassword, scripts);
    // The observer holds this fixture's address, so TearDown must take it away before the object
    // is gone.
    Module_DB_Access::SetLogObserver([this](const std::string& source, const std::string& description) {
        log_.emplace_back(source, description);
    });
}

void UpgradeTest::TearDown() {
    Module_DB_Access::SetLogObserver({});
    Module_DB_Access::ReleaseDBObject();
}

void UpgradeTest::BuildOldDatabase(const std::string& version, const std::string& extraSql) {
    // The differences from the template are deliberate test material: Retired and the column
    // sRetired have no counterpart among the template additions, EventLog has four columns where
    // the additions give it fifteen, and UpgradeNumbered lacks iAdded, the default name and
    // AUTOINCREMENT.
    std::string sql = R"(
CREATE TABLE BasicDefault (sBrand TEXT, sSystemName TEXT, iLanguage SMALLINT DEFAULT 0, sDBVer TEXT,
    iHttpPort INTEGER DEFAULT 0, sRetired TEXT);
CREATE TABLE Zelm (iZelm_Num SMALLINT DEFAULT 0, sZelm_Name TEXT, sZelm_IP TEXT);
CREATE TABLE UserData (sUser TEXT, sPSWD TEXT, iGroup SMALLINT DEFAULT 0);
CREATE TABLE UserGroup (iID SMALLINT DEFAULT 0, sName TEXT);
CREATE TABLE EventTrigger (SN SMALLINT, ID TEXT, sGroup TEXT);
CREATE TABLE EventLog (Event_Mode TEXT, Zelm SMALLINT DEFAULT 0, CH SMALLINT DEFAULT 0, TimeStamp INTEGER DEFAULT 0);
CREATE TABLE Retired (x INTEGER);
CREATE TABLE UpgradeNumbered (lID INTEGER PRIMARY KEY, sName TEXT);
)";
    // RecData and RecData0003 get no rows below, so empty recording tables are covered beside
    // filled ones.
    sql += RecordingTable("RecData") + RecordingTable("RecData0001") + RecordingTable("RecData0002") +
           RecordingTable("RecData0003");
    // The version is pasted into the SQL as it is, so it must not contain a single quote.
    sql += "INSERT INTO BasicDefault VALUES ('Caddow', 'Old site', 1, '" + version + "', 8080, 'gone');\n";
    // Rows chosen to be recognised later: the numbered table starts at 40, away from the
    // template's own first row, and RecData0001 has one row each with bFinished at -1, 0 and NULL.
    sql += R"(
INSERT INTO Zelm VALUES (1, 'Hall', '10.0.0.1'), (2, 'Gate', '10.0.0.2');
INSERT INTO UserData VALUES ('alice', 'hash-a', 1), ('bob', 'hash-b', 2);
INSERT INTO UserGroup VALUES (0, 'Old admins'), (1, 'Old guards'), (2, 'Old guests');
INSERT INTO EventTrigger VALUES (10, 'a0', 'g'), (11, 'a1', 'g'), (12, 'a2', 'g'), (13, 'a3', 'g'), (14, 'a4', 'g'),
    (15, 'a5', 'g'), (16, 'a6', 'g'), (17, 'a7', 'g'), (18, 'a8', 'g');
INSERT INTO EventLog VALUES ('MD', 1, 2, 1000), ('DI', 2, 1, 2000), ('CUSTOM', 1, 5, 3000);
INSERT INTO Retired VALUES (1);
INSERT INTO UpgradeNumbered VALUES (40, 'old forty'), (41, 'old forty-one');
INSERT INTO RecData0001 VALUES (1, 0, 3600, 'done', 5, 't', -1), (1, 3600, 7200, 'part', 5, 't', 0),
    (2, 0, 3600, 'open', 5, 't', NULL);
INSERT INTO RecData0002 VALUES (1, 0, 1800, 'half', 5, 't', 0);
)";
    const auto script = appPath_.path() / "old-schema.sql";
    // The extra SQL runs after the tables and rows above exist, so a test can use it to change or
    // drop them as well as to add more.
    WriteFile(script, sql + extraSql);
    db::BuildDatabase(Module_DB_Access::DatabaseFile(), Module_DB_Access::kShippedDatabasePassword, {script});
}

std::vector<std::string> UpgradeTest::Rows(const std::filesystem::path& file, const std::string& sql) const {
    db::Connection c;
    // ASSERT_EQ returns without a value and so cannot be used in a function that returns one. A
    // failed open is reported here and the function goes on; Exec below returns nothing and can
    // stop at once.
    EXPECT_EQ(c.Open(file, Module_DB_Access::kShippedDatabasePassword), db::OpenStatus::kOpen) << file;
    db::Recordset rs;
    rs.OpenQuery(c, sql);
    std::vector<std::string> rows;
    for (int32_t i = 0; i < rs.RecordCount(); ++i) {
        rs.MoveTo(i);
        std::string row;
        for (const auto& column : rs.Columns()) {
            const auto& v = rs.Field(column);
            row += (row.empty() ? "" : "|") + (v.IsNull() ? std::string("NULL") : v.ToText());
        }
        rows.push_back(row);
    }
    return rows;
}

std::string UpgradeTest::One(const std::filesystem::path& file, const std::string& sql) const {
    const auto rows = Rows(file, sql);
    // The marker keeps a query without rows apart from one whose first row holds an empty text.
    // Further rows are ignored.
    return rows.empty() ? std::string("<no row>") : rows.front();
}

bool UpgradeTest::HasTable(const std::filesystem::path& file, const std::string& table) const {
    db::Connection c;
    EXPECT_EQ(c.Open(file, Module_DB_Access::kShippedDatabasePassword), db::OpenStatus::kOpen) << file;
    return c.TableExists(table);
}

namespace {

// One column of the rows of a query.
std::vector<std::string> Column(const std::filesystem::path& file, const std::string& sql,
                                const std::string& column) {
    db::Connection c;
    EXPECT_EQ(c.Open(file, Module_DB_Access::kShippedDatabasePassword), db::OpenStatus::kOpen) << file;
    db::Recordset rs;
    rs.OpenQuery(c, sql);
    std::vector<std::string> values;
    for (int32_t i = 0; i < rs.RecordCount(); ++i) {
        rs.MoveTo(i);
        values.push_back(rs.Field(column).ToText());
    }
    return values;
}

std::string Join(const std::vector<std::string>& parts) {
    std::string joined;
    for (const auto& p : parts) joined += (joined.empty() ? "" : ",") + p;
    return joined;
}

}  // namespace

bool UpgradeTest::HasIndexOn(const std::filesystem::path& file, const std::string& table,
                             const std::string& columns) const {
    // The column lists must match in full and in order: an index on CH and lBeginTime is found as
    // "CH,lBeginTime", but not as "lBeginTime,CH" or "CH". SQLite also lists the index it makes
    // for a primary key such as that of RecordingTable, so this finds it too.
    for (const auto& index : Column(file, "PRAGMA index_list('" + table + "')", "name")) {
        if (Join(Column(file, "PRAGMA index_info('" + index + "')", "name")) == columns) return true;
    }
    return false;
}

std::string UpgradeTest::PrimaryKey(const std::filesystem::path& file, const std::string& table) const {
    // The key columns in key order: pk numbers them from 1.
    db::Connection c;
    EXPECT_EQ(c.Open(file, Module_DB_Access::kShippedDatabasePassword), db::OpenStatus::kOpen) << file;
    db::Recordset rs;
    rs.OpenQuery(c, "PRAGMA table_info('" + table + "')");
    // One slot for each table column, as a key cannot have more. For RecordingTable, lEndTime,
    // lBeginTime and CH have pk 1, 2 and 3 and fill slots 0 to 2; the four empty slots behind them
    // are dropped, giving "lEndTime,lBeginTime,CH". A table without a key gives an empty text.
    std::vector<std::string> key(static_cast<size_t>(rs.RecordCount()));
    for (int32_t i = 0; i < rs.RecordCount(); ++i) {
        rs.MoveTo(i);
        const int32_t pk = rs.Field("pk").ToInt32();
        if (pk > 0) key[static_cast<size_t>(pk - 1)] = rs.Field("name").ToText();
    }
    while (!key.empty() && key.back().empty()) key.pop_back();
    return Join(key);
}

void UpgradeTest::Exec(const std::filesystem::path& file, const std::string& sql) const {
    db::Connection c;
    // Stops here if the file does not open, so the script is not run on a closed connection.
    ASSERT_EQ(c.Open(file, Module_DB_Access::kShippedDatabasePassword), db::OpenStatus::kOpen) << file;
    c.ExecuteScript(sql);
}

}  // namespace testsupport
