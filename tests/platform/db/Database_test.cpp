/*
 * Tests the database layer on real keyed files in a temporary folder: opening, locking,
 * recordsets, bound statements, row readers, rekeying and building from scripts. Most tests start
 * from the three-row table T that the fixture writes, open the file with its key and then read or
 * change it through one of the layer's classes. Where a lock or a schema change matters, a second
 * connection to the same file plays the other party. Errors are expected as db::Error, except from
 * Open, which returns a status.
 */
#include "platform/db/Database.h"
#include "tests/support/TempAppPath.h"

// Without this the SQLite header doesn't declare sqlite3_key, which the lock test calls directly.
#define SQLITE_HAS_CODEC 1
#include <sqlite3.h>

#include <fstream>

using db::OpenStatus;
using db::Value;

namespace {

// Tests count on the insertion order of T: position 0 is ('b', 2, -1), position 1 is ('a', 1, 0)
// and position 2 is all null. A row added or moved here changes the positions and counts they
// expect.
class DatabaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        file_ = dir_.path() / "test.mdb";
        // Local to SetUp, so it is gone before a test opens the file with a connection of its own.
        db::Connection c;
        c.Create(file_, "secret-1");
        c.ExecuteScript(
            "CREATE TABLE T (sName TEXT, iNum SMALLINT, bOn BOOLEAN);"
            "INSERT INTO T VALUES ('b', 2, -1); INSERT INTO T VALUES ('a', 1, 0);"
            "INSERT INTO T VALUES (NULL, NULL, NULL);");
    }
    testsupport::TempDir dir_;
    std::filesystem::path file_;
};

}  // namespace

TEST_F(DatabaseTest, OpensOnlyWithItsKeyAndTellsWhyNot) {
    db::Connection c;
    EXPECT_EQ(c.Open(file_, "secret-1"), OpenStatus::kOpen);
    std::string error;
    // The connection is still open from the call before. A failed open must leave it closed, not
    // on the earlier file.
    EXPECT_EQ(c.Open(file_, "wrong", &error), OpenStatus::kWrongKey);
    EXPECT_EQ(error.find("wrong"), std::string::npos) << "no key in the description";
    EXPECT_FALSE(c.IsOpen());
    EXPECT_EQ(c.Open(dir_.path() / "none.mdb", "secret-1"), OpenStatus::kMissing);

    const auto junk = dir_.path() / "junk.mdb";
    std::ofstream(junk) << "this is a text file, not a database";
    EXPECT_EQ(c.Open(junk, "secret-1"), OpenStatus::kNotADatabase);
    // SQLite by itself takes a file of no bytes as a new, empty database, so Open has to turn it
    // down on its own account.
    std::ofstream(dir_.path() / "empty.mdb").close();
    EXPECT_EQ(c.Open(dir_.path() / "empty.mdb", "secret-1"), OpenStatus::kNotADatabase);
}

TEST_F(DatabaseTest, ALockHeldByAnotherConnectionIsReportedAsLocked) {
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file_.c_str(), &other), SQLITE_OK);
    // The key goes in before the first statement, since that one already reads the file. 8 is the
    // length of the password.
    sqlite3_key(other, "secret-1", 8);
    // The exclusive lock keeps out readers as well, so even the first read of an open fails.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    db::Connection c;
    // Set before Open, which has to honour it; the short wait keeps the expected failure quick.
    c.SetBusyTimeout(std::chrono::milliseconds(20));
    EXPECT_EQ(c.Open(file_, "secret-1"), OpenStatus::kLocked);
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // The same connection object opens normally once the lock is gone.
    EXPECT_EQ(c.Open(file_, "secret-1"), OpenStatus::kOpen);
}

TEST_F(DatabaseTest, AWholeTableComesInInsertionOrderAndIsWalkedByPosition) {
    db::Connection c;
    ASSERT_EQ(c.Open(file_, "secret-1"), OpenStatus::kOpen);
    db::Recordset rs;
    // Table and column names are found whatever their case: "t" here, "SNAME" below.
    rs.OpenTable(c, "t");
    ASSERT_EQ(rs.RecordCount(), 3);
    rs.MoveFirst();
    EXPECT_EQ(rs.Field("SNAME").ToText(), "b");
    rs.MoveNext();
    EXPECT_EQ(rs.Field("iNum").ToInt16(), 1);
    rs.MoveTo(2);
    EXPECT_TRUE(rs.Field("sName").IsNull());
    // One move past the last row is allowed and gives the end position, where there is no field to
    // read. A further move throws.
    rs.MoveNext();
    EXPECT_TRUE(rs.AtEnd());
    EXPECT_THROW((void)rs.Field("sName"), db::Error);
    EXPECT_THROW(rs.MoveNext(), db::Error);
    rs.MoveFirst();
    EXPECT_THROW((void)rs.Field("nope"), db::Error);
    // A failed open also drops the rows held before, so the recordset can't go on showing the old
    // table.
    EXPECT_THROW(rs.OpenTable(c, "Missing"), db::Error);
    EXPECT_FALSE(rs.IsOpen());
}

TEST_F(DatabaseTest, RowsAreAddedChangedAndDeletedThroughTheTable) {
    db::Connection c;
    ASSERT_EQ(c.Open(file_, "secret-1"), OpenStatus::kOpen);
    db::Recordset rs;
    rs.OpenTable(c, "T");
    rs.AddNew();
    // Pasted into SQL text, this value would end the string and drop the table. It must come back
    // unchanged as data.
    rs.SetField("sName", "x'); DROP TABLE T; --");
    rs.SetField("bOn", Value::Flag(true));
    rs.Update();
    // After Update the new row is the current one: index 3, behind the three from the fixture.
    EXPECT_EQ(rs.Position(), 3);
    rs.MoveFirst();
    rs.SetField("iNum", int16_t{9});
    rs.MoveNext();  // a move writes the pending change, as the original recordsets did
    // Deletes the 'a' row at position 1. What remains is 'b' with iNum 9, the null row and the new
    // row, which is why the new one is looked for at position 2 below.
    rs.Delete();

    // Opened again so that the checks read what reached the file, not what the recordset held in
    // memory.
    rs.OpenTable(c, "T");
    ASSERT_EQ(rs.RecordCount(), 3);
    rs.MoveFirst();
    EXPECT_EQ(rs.Field("iNum").ToInt16(), 9);
    rs.MoveTo(2);
    EXPECT_EQ(rs.Field("sName").ToText(), "x'); DROP TABLE T; --");
    // A true flag is stored as -1, the same form as in the fixture's rows.
    EXPECT_EQ(rs.Field("bOn").ToFlag(), -1);
}

TEST_F(DatabaseTest, QueriesBindTheirValuesAndRunOneStatementOnly) {
    db::Connection c;
    ASSERT_EQ(c.Open(file_, "secret-1"), OpenStatus::kOpen);
    db::Recordset rs;
    // As a bound value this is just a name that no row has. Spliced into the text, its OR would
    // match rows.
    rs.OpenQuery(c, "SELECT * FROM T WHERE sName = ? ORDER BY iNum", {Value("a' OR '1'='1")});
    EXPECT_EQ(rs.RecordCount(), 0);
    // The null row drops out, since a comparison with null is not true; 'a' (1) then sorts before
    // 'b' (2).
    rs.OpenQuery(c, "SELECT * FROM T WHERE iNum >= ? ORDER BY iNum ASC", {Value(int16_t{1})});
    ASSERT_EQ(rs.RecordCount(), 2);
    rs.MoveFirst();
    EXPECT_EQ(rs.Field("sName").ToText(), "a");
    EXPECT_THROW(rs.AddNew(), db::Error) << "a query result is read-only";

    // Refused as a whole: the next delete still finds its row, so not even the first statement may
    // have run.
    EXPECT_THROW(c.Execute("DELETE FROM T; DROP TABLE T"), db::Error);
    // SQLite's grammar has no star after DELETE, so Execute must accept this form itself.
    EXPECT_EQ(c.Execute("Delete * From T Where iNum = ?", {Value(int16_t{2})}), 1);
    EXPECT_THROW(c.Execute("DELETE FROM T WHERE iNum = ?"), db::Error) << "missing parameter";
    EXPECT_TRUE(c.TableExists("T"));
}

// The numbers in the loop are put into the SQL text, not bound, so each of the 60 updates is a
// different statement and pushes at earlier ones. The updates set iNum to itself and leave the
// data alone.
TEST_F(DatabaseTest, KeptStatementsRunAfreshAndFollowTheSchema) {
    db::Connection c;
    ASSERT_EQ(c.Open(file_, "secret-1"), OpenStatus::kOpen);
    db::Recordset rs;
    rs.OpenQuery(c, "SELECT * FROM T WHERE iNum = ?", {Value(int16_t{2})});
    ASSERT_EQ(rs.RecordCount(), 1);
    // More statements than are kept, then the first again.
    for (int i = 0; i < 60; ++i) c.Execute("UPDATE T SET iNum = iNum WHERE iNum = " + std::to_string(i));
    c.ExecuteScript("ALTER TABLE T ADD COLUMN sMore TEXT DEFAULT 'x'");
    rs.OpenQuery(c, "SELECT * FROM T WHERE iNum = ?", {Value(int16_t{2})});
    ASSERT_EQ(rs.RecordCount(), 1);
    EXPECT_EQ(rs.Field("sMore").ToText(), "x") << "a kept statement sees the new column";
    // A kept statement holds no lock after its run: another connection writes.
    db::Connection other;
    // With no waiting time, a lock still held by the first connection would make the drop fail at
    // once.
    other.SetBusyTimeout(std::chrono::milliseconds(0));
    ASSERT_EQ(other.Open(file_, "secret-1"), OpenStatus::kOpen);
    EXPECT_NO_THROW(other.ExecuteScript("DROP TABLE T"));
    // The first connection must notice a table dropped by another one.
    EXPECT_FALSE(c.TableExists("T"));
}

// Each text of 40 equal letters is longer than the buffer usual string classes keep inside the
// object, so it lives on the heap and is freed after each pass. A binding that still pointed at it
// would read freed memory.
TEST_F(DatabaseTest, ARepeatedStatementRunsOncePerRowAndKeepsNoTextOfTheCallerBound) {
    db::Connection c;
    ASSERT_EQ(c.Open(file_, "secret-1"), OpenStatus::kOpen);
    c.ExecuteScript("CREATE TABLE U (sName TEXT NOT NULL UNIQUE, iNum SMALLINT)");
    {
        db::RepeatedStatement insert(c, "INSERT INTO U (sName, iNum) VALUES (?, ?)");
        for (int i = 0; i < 3; ++i) {
            // Each row's values go away right after its run.
            const std::vector<Value> row{Value(std::string(40, static_cast<char>('a' + i))),
                                         Value(int16_t(i))};
            EXPECT_EQ(insert.Run(row), 1);
        }
        // A row the table refuses fails alone; the next one runs.
        EXPECT_THROW(insert.Run({Value(std::string(40, 'a')), Value(int16_t{9})}), db::Error);
        // Also shows that the failed run left the statement ready for use; the four rows counted
        // below are the three from the loop and this one.
        EXPECT_EQ(insert.Run({Value(std::string("last")), Value(int16_t{3})}), 1);
        // Too few values is an error, not a null in the second column.
        EXPECT_THROW(insert.Run({Value(std::string("one value"))}), db::Error);
    }
    db::Recordset rs;
    rs.OpenQuery(c, "SELECT sName, iNum FROM U ORDER BY rowid");
    ASSERT_EQ(rs.RecordCount(), 4);
    rs.MoveTo(1);
    EXPECT_EQ(rs.Field("sName").ToText(), std::string(40, 'b'));
    rs.MoveTo(3);
    EXPECT_EQ(rs.Field("sName").ToText(), "last");
    // The kept statement runs again with nothing of the earlier rows bound.
    EXPECT_THROW(c.Execute("INSERT INTO U (sName, iNum) VALUES (?, ?)", {}), db::Error);
    // A null that is passed explicitly counts as a value, and iNum allows it.
    EXPECT_EQ(c.Execute("INSERT INTO U (sName, iNum) VALUES (?, ?)", {Value(std::string("x")), Value()}), 1);
}

TEST_F(DatabaseTest, ARowReaderWalksTheRowsInPlaceAndGivesItsStatementBack) {
    db::Connection c;
    ASSERT_EQ(c.Open(file_, "secret-1"), OpenStatus::kOpen);
    const char* sql = "SELECT sName, iNum FROM T ORDER BY rowid";
    db::RowReader rows(c, sql);
    const int name = rows.ColumnIndex("SNAME");
    const int num = rows.ColumnIndex("inum");
    EXPECT_THROW((void)rows.ColumnIndex("nope"), db::Error);
    EXPECT_THROW((void)rows.Column(name), db::Error) << "no row before the first step";
    // A view doesn't own its characters, so it is compared before the next step moves the reader
    // on.
    std::string_view text;
    int64_t number = 0;
    ASSERT_TRUE(rows.Step());
    EXPECT_TRUE(rows.Text(name, text));
    EXPECT_EQ(text, "b");
    EXPECT_TRUE(rows.Integer(num, number));
    EXPECT_EQ(number, 2);
    EXPECT_FALSE(rows.Integer(name, number)) << "a text is not read as a number";
    {
        // A second walk of the same statement at the same time.
        db::RowReader again(c, sql);
        // This walk goes on to 'a' while the outer one stays on 'b'. Two more steps then bring the
        // outer one to the null row, so the two don't share a position.
        ASSERT_TRUE(again.Step());
        ASSERT_TRUE(again.Step());
        EXPECT_EQ(again.Column(name), Value("a"));
    }
    ASSERT_TRUE(rows.Step());
    ASSERT_TRUE(rows.Step());
    // Text reports a null by returning false, while Column hands it over as a null value.
    EXPECT_FALSE(rows.Text(name, text));
    EXPECT_TRUE(rows.Column(num).IsNull());
    EXPECT_FALSE(rows.Step());
    // Plain SQLite may start a finished statement over when it is stepped again; the reader must
    // stay at its end.
    EXPECT_FALSE(rows.Step());
    EXPECT_THROW((void)rows.Column(name), db::Error);
    // Past its last row the walk holds no lock: another connection writes.
    db::Connection other;
    other.SetBusyTimeout(std::chrono::milliseconds(0));
    ASSERT_EQ(other.Open(file_, "secret-1"), OpenStatus::kOpen);
    EXPECT_NO_THROW(other.ExecuteScript("DROP TABLE T"));
    EXPECT_FALSE(c.TableExists("T"));
}

TEST_F(DatabaseTest, ARowReaderGivesFieldsByNameRowAfterRow) {
    db::Connection c;
    ASSERT_EQ(c.Open(file_, "secret-1"), OpenStatus::kOpen);
    // Replaces 'b' in the first row, so a long text is followed by the short 'a' and then by null,
    // and anything left over from the row before would show.
    c.Execute("UPDATE T SET sName = ? WHERE iNum = 2", {Value("a text longer than any kept in place")});
    db::RowReader rows(c, "SELECT sName, iNum, bOn FROM T ORDER BY rowid");
    EXPECT_THROW((void)rows.Field("sName"), db::Error) << "no row before the first step";
    ASSERT_TRUE(rows.Step());
    EXPECT_EQ(rows.Field("SNAME"), Value("a text longer than any kept in place"));
    // Integers come back as 64-bit values whatever type the column was declared with.
    EXPECT_EQ(rows.Field("bOn"), Value(int64_t{-1}));
    EXPECT_THROW((void)rows.Field("nope"), db::Error);
    ASSERT_TRUE(rows.Step());
    EXPECT_EQ(rows.Field("sName"), Value("a")) << "the row before leaves nothing behind";
    EXPECT_EQ(rows.Field("iNum"), Value(int64_t{1}));
    ASSERT_TRUE(rows.Step());
    EXPECT_TRUE(rows.Field("sName").IsNull());
    EXPECT_FALSE(rows.Step());
    EXPECT_THROW((void)rows.Field("sName"), db::Error);
}

// Runs the same reading orders through a recordset and a row reader. A lookup that guesses the
// next column from the previous row would pass on the plain rows and fail on the skipped, repeated
// or reversed ones. Each cell's value tells its row and column, so a wrong column can't go unseen:
// row 2, column 5 holds 205.
TEST(DatabaseColumns, LookUpsFindTheirColumnWhateverOrderEachRowReadsThemIn) {
    testsupport::TempDir dir;
    db::Connection c;
    c.Create(dir.path() / "wide.mdb", "k");
    // Columns c0..c11; the value of row r, column k is r * 100 + k.
    std::string columns;
    for (int k = 0; k < 12; ++k) columns += (k ? ", c" : "c") + std::to_string(k) + " INTEGER";
    c.ExecuteScript("CREATE TABLE W (" + columns + ")");
    // Must match the number of patterns below, because the row number is used as the index into
    // them.
    constexpr int kRows = 8;
    for (int r = 0; r < kRows; ++r) {
        std::vector<Value> values;
        std::string marks;
        for (int k = 0; k < 12; ++k) {
            values.emplace_back(int64_t{r * 100 + k});
            marks += k ? ", ?" : "?";
        }
        c.Execute("INSERT INTO W VALUES (" + marks + ")", values);
    }
    // Names kept at fixed addresses, as a loader's column table keeps them.
    std::vector<std::string> names;
    // Upper case, while the table has lower case, so each lookup must also ignore case. The vector
    // doesn't grow after this, which keeps the addresses fixed.
    for (int k = 0; k < 12; ++k) names.push_back("C" + std::to_string(k));
    // What row r reads, in order.
    const std::vector<std::vector<int>> patterns = {
        {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11},  // the whole row
        {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11},  // the same again
        {0, 2, 3, 5, 6, 7, 8, 9, 10, 11},        // some skipped
        {0, 1, 1, 2, 3, 4, 5},                   // one read twice, the end left out
        {11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0},  // backwards
        {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11},  // in order once more
        {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11},
        {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11},
    };
    auto check = [&](auto&& field, int r) {
        // In row 6 a name's text changes where it stands: it is not taken
        // for the column found there in the rows before.
        std::string& moved = names[3];
        const char* const at = moved.data();
        if (r == 6) moved = "C9";
        // Makes sure the new text really stands in the old place; otherwise the row would not test
        // a changed name at a known address.
        ASSERT_EQ(moved.data(), at);
        for (const int k : patterns[static_cast<size_t>(r)]) {
            const std::string& name = names[static_cast<size_t>(k)];
            // The expected column comes from the name's own digits, not from k. In row 6 the
            // fourth name reads C9, so 609 is expected and 603 would be a stale match.
            EXPECT_EQ(field(name).Integer(), r * 100 + std::stoi(name.substr(1)))
                << "row " << r << " " << name;
        }
        // Put back for row 7 and for the second pass with the row reader.
        moved = "C3";
    };
    db::Recordset rs;
    rs.OpenTable(c, "W");
    for (int r = 0; r < kRows; ++r, rs.MoveNext())
        check([&](const std::string& n) { return rs.Field(n); }, r);
    db::RowReader rows(c, "SELECT * FROM W ORDER BY rowid");
    for (int r = 0; rows.Step(); ++r) check([&](const std::string& n) { return rows.Field(n); }, r);
}

TEST_F(DatabaseTest, RekeyChangesTheKeyThatOpensTheFile) {
    {
        // Kept in its own block so that the connection is gone before the keys are tried on the
        // file.
        db::Connection c;
        ASSERT_EQ(c.Open(file_, "secret-1"), OpenStatus::kOpen);
        c.Rekey("secret-2");
    }
    db::Connection c;
    EXPECT_EQ(c.Open(file_, "secret-1"), OpenStatus::kWrongKey);
    EXPECT_EQ(c.Open(file_, "secret-2"), OpenStatus::kOpen);
}

TEST_F(DatabaseTest, BuildDatabaseRunsScriptsAndKeepsTheOldFileWhenOneFails) {
    const auto schema = dir_.path() / "schema.sql";
    const auto rows = dir_.path() / "rows.sql";
    std::ofstream(schema) << "CREATE TABLE A (x TEXT);";
    std::ofstream(rows) << "INSERT INTO A VALUES ('one');";
    const auto out = dir_.path() / "built.mdb";
    // The scripts run in the order given; the insert needs the table from the first one.
    db::BuildDatabase(out, "k", {schema, rows});
    db::Connection c;
    ASSERT_EQ(c.Open(out, "k"), OpenStatus::kOpen);
    db::Recordset rs;
    rs.OpenTable(c, "A");
    EXPECT_EQ(rs.RecordCount(), 1);
    // Lets go of the built file before the next build works on the same path.
    c.Close();

    // Opening the stream empties the script first, so only the failing insert is left in it.
    std::ofstream(rows) << "INSERT INTO Nowhere VALUES (1);";
    EXPECT_THROW(db::BuildDatabase(out, "k", {schema, rows}), db::Error);
    // The old file still opens with its key after the failed build, and the check below makes sure
    // no half-built file stays beside it.
    ASSERT_EQ(c.Open(out, "k"), OpenStatus::kOpen);
    EXPECT_FALSE(std::filesystem::exists(dir_.path() / "built.mdb.building"));
}
