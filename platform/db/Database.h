// The configuration database engine: an encrypted SQLite file (SQLCipher)
// reached through one Connection, and Recordset, a result that is walked row
// by row, in the manner of the recordsets the rest of the system was written
// against.
//
// Rules every caller can rely on:
//   - A whole table (Recordset::OpenTable) comes in table order, which is the
//     order in which its rows were added.
//   - Outside text never becomes part of a statement: every query takes its
//     values as bound parameters ("... WHERE sOwner = ?", {owner}).
//   - Values come back as db::Value; its conversions (platform/db/Value.h)
//     carry the yes/no, NULL and rounding rules, so callers do not repeat them.
//   - Every failure throws db::Error (engine and usage errors) or
//     db::ConversionError (a value that does not fit); what() is a short
//     description fit for the system log. Nothing here logs or shows anything,
//     and no key ever appears in a description.
//   - Statements written for the original engine's dialect that begin with
//     "Delete * From" are accepted and run as "DELETE FROM".
//
// Typical use (one shared connection and recordset live in Module_DB_Access):
//     db::Recordset rs;
//     rs.OpenTable(conn, "UserGroup");
//     for (int32_t i = 0; i < rs.RecordCount(); ++i, rs.MoveNext())
//         name = rs.Field("sName").ToText();
//     rs.AddNew(); rs.SetField("sName", "Guests"); rs.Update();
//     conn.Execute("DELETE FROM Pattern WHERE sOwner = ?", {owner});
#pragma once

#include "platform/db/Value.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace db {

// An engine or usage error; code() is the engine's result code (0 for usage
// errors such as a missing column or no current row).
class Error : public std::runtime_error {
public:
    Error(const std::string& what, int code = 0) : std::runtime_error(what), code_(code) {}
    int code() const { return code_; }

private:
    int code_;
};

// Why Connection::Open gave what it gave.
enum class OpenStatus {
    kOpen,          // open, and the key reads the file
    kMissing,       // there is no file
    kLocked,        // another program holds the file locked beyond the busy timeout
    kWrongKey,      // the file has the shape of an encrypted database but the key does not open it
    kNotADatabase,  // empty, truncated, damaged, or not a database of this system
    kFailed,        // anything else (no permission, I/O error)
};

const char* OpenStatusText(OpenStatus status);

class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Opens an existing database file with its key and checks that the key
    // reads it. Any open connection is closed first. On failure the
    // connection stays closed and *error (when given) says why.
    OpenStatus Open(const std::filesystem::path& file, const std::string& key, std::string* error = nullptr);
    // Opens again the file and key of the last Open (after Close).
    OpenStatus Reopen(std::string* error = nullptr);
    // Creates a new, empty encrypted database; throws when the file exists.
    void Create(const std::filesystem::path& file, const std::string& key);
    void Close();
    bool IsOpen() const { return db_ != nullptr; }
    const std::filesystem::path& File() const { return file_; }

    // How long a statement waits for another program's lock before it
    // fails (default 3 s); applies to the next Open.
    void SetBusyTimeout(std::chrono::milliseconds timeout) { busyTimeout_ = timeout; }
    std::chrono::milliseconds BusyTimeout() const { return busyTimeout_; }
    // Statements (settings such as "PRAGMA cache_size = ...") run after every
    // successful Open and Reopen. One that fails is passed over: the
    // connection works without it (a journal mode another program's lock
    // keeps from changing is tried again at the next open).
    void SetOpenStatements(std::vector<std::string> statements) { openStatements_ = std::move(statements); }

    // Runs one statement that changes rows (or the schema) with its bound
    // parameters; returns the number of rows changed.
    int Execute(std::string_view sql, const std::vector<Value>& params = {});
    // Runs a script of several statements without parameters: schema files
    // and fixed default rows.
    void ExecuteScript(const std::string& sql);
    // Begins a transaction that holds the write lock from its start, as
    // every transaction that writes must: one that read first could not wait
    // for another program's write lock later (the engine refuses it at once,
    // since waiting could deadlock), and would fail at the first write that
    // met another program's. Waits up to `wait` for that lock, then gives
    // false and begins nothing; throws db::Error on any other failure.
    bool BeginWrite(std::chrono::milliseconds wait);
    // Replaces the key of the open file.
    void Rekey(const std::string& newKey);
    bool TableExists(std::string_view table);
    // True while a transaction is open (BEGIN or a save point not yet
    // released).
    bool InTransaction() const;

    sqlite3* Handle() const { return db_; }

private:
    friend class StatementLease;
    // Prepared statements are kept for reuse by their text: the event log
    // and the lists run the same few statements again and again.
    struct CachedStatement {
        std::string sql;
        size_t hash = 0;  // of sql: most texts are told apart without comparing them
        sqlite3_stmt* stmt = nullptr;
        bool inUse = false;
    };
    static constexpr size_t kCachedStatements = 48;
    // A prepared statement of `sql` for the caller's sole use until Release.
    sqlite3_stmt* Acquire(const std::string& sql);
    void Release(sqlite3_stmt* stmt);
    void DropCachedStatements();

    sqlite3* db_ = nullptr;
    std::filesystem::path file_;
    std::string key_;
    std::chrono::milliseconds busyTimeout_{3000};
    std::vector<std::string> openStatements_;
    std::vector<CachedStatement> cache_;  // the most recently used first
};

// The column names of a result and their look-up by name, letter case
// ignored. A loader names the same columns, from the same texts, in the same
// order for every row: the look-ups of the rows before are remembered by
// their place in the row, so a name is found by comparing it with the one
// remembered at its place, without hashing it. A name read in a row that
// others skip, or skipped where others read it, costs one hashed look-up.
// For one thread at a time (as every result is).
class ColumnNames {
public:
    void Assign(std::vector<std::string> names);
    void Clear();
    const std::vector<std::string>& Names() const { return names_; }
    bool Contains(std::string_view name) const { return index_.find(name) != index_.end(); }
    // The index of `name` in row `row` (any number that changes from one
    // row to the next); throws db::Error when there is no such column.
    int Find(std::string_view name, int64_t row) const;

private:
    struct NoCaseHash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const;
    };
    struct NoCaseEqual {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const;
    };
    // One look-up of a row, by the address of its name's text.
    struct Step {
        const char* name;
        size_t size;
        int index;
    };
    bool Matches(const Step& step, std::string_view name) const;

    std::vector<std::string> names_;
    std::unordered_map<std::string, int, NoCaseHash, NoCaseEqual> index_;
    mutable std::vector<Step> order_;  // the look-ups of a row, in order
    mutable size_t next_ = 0;          // the place of the next look-up in order_
    mutable int64_t row_ = -1;
};

// One result: a whole table or the rows of a reading query, held in memory
// and walked by a current-row position. A whole table also takes new rows
// (AddNew, SetField, Update), changes to the current row (SetField, Update)
// and deletions (Delete).
class Recordset {
public:
    Recordset();
    ~Recordset();

    // Opens every row and column of `table` in table order. Throws when the
    // table does not exist. Closes what was open first.
    void OpenTable(Connection& connection, std::string_view table);
    // Runs a reading query with bound parameters. Closes what was open first.
    void OpenQuery(Connection& connection, std::string_view sql, const std::vector<Value>& params = {});
    void Close();
    bool IsOpen() const { return open_; }

    int32_t RecordCount() const;
    // Position of the current row from 0; RecordCount() when past the last.
    int32_t Position() const { return pos_; }
    // True when there is no current row because the walk passed the end
    // (or the result is empty).
    bool AtEnd() const;
    // Moves to the first row; throws ("No current row") when there is none.
    void MoveFirst();
    // Moves one row on; throws when already past the end.
    void MoveNext();
    // Moves to row `index` (0-based); throws when it does not exist.
    void MoveTo(int32_t index);

    // The current row's value of `column` (name compared without regard to
    // letter case). Throws when there is no current row or no such column.
    const Value& Field(std::string_view column) const;
    bool HasColumn(std::string_view column) const;
    const std::vector<std::string>& Columns() const { return columns_.Names(); }

    // Starts a new row whose columns are NULL; it becomes the current row
    // once Update() has written it.
    void AddNew();
    // Sets a column of the new row (after AddNew) or of the current row.
    void SetField(std::string_view column, Value value);
    // Writes the new row or the changes of the current row.
    void Update();
    // Deletes the current row; the position stays on the row that followed.
    void Delete();

private:
    int ColumnIndex(std::string_view column) const;
    void RequireTable(const char* operation) const;
    void Reset();

    bool open_ = false;
    Connection* connection_ = nullptr;
    std::string table_;  // empty for a query result
    ColumnNames columns_;
    std::vector<std::vector<Value>> rows_;
    std::vector<int64_t> rowIds_;
    int32_t pos_ = 0;
    int64_t visit_ = 0;  // changes whenever another row becomes current
    bool adding_ = false;
    std::vector<Value> pendingRow_;
    std::vector<bool> pendingSet_;
};

class StatementLease;

// A reading query walked straight off the engine, one row at a time: no row
// is copied, and a column is read where the engine holds it (a text as a
// view that lasts until the next Step). For lists of thousands of rows,
// where a Recordset's copy of every value of every row would cost more than
// the query itself. The statement is the connection's kept one; it is given
// back when the reader goes (or its rows end), so several readers may walk
// at once.
//     db::RowReader rows(conn, "SELECT Zelm, TimeStamp FROM EventLog WHERE CH = ?", {ch});
//     const int time = rows.ColumnIndex("TimeStamp");
//     int64_t t;
//     while (rows.Step()) if (rows.Integer(time, t)) use(t);
class RowReader {
public:
    // Prepares (or takes the kept) statement and binds `params`; throws
    // db::Error.
    RowReader(Connection& connection, std::string_view sql, const std::vector<Value>& params = {});
    ~RowReader();
    RowReader(RowReader&& other) noexcept;
    RowReader& operator=(RowReader&& other) noexcept;

    // Moves to the next row: true while there is one. Throws db::Error; past
    // the last row the statement is given back and Step stays false.
    bool Step();
    bool HasRow() const { return row_; }
    int ColumnCount() const { return columnCount_; }
    // The index of a column by name (letter case ignored); throws db::Error
    // when the statement has none, or its rows have ended.
    int ColumnIndex(std::string_view name) const;

    // The current row's value of column `index`, as a Recordset holds it.
    // Throws db::Error when there is no current row.
    Value Column(int index) const;
    // In place: true, with its value, when the column holds an integer.
    bool Integer(int index, int64_t& value) const;
    // In place: true, with a view of it, when the column holds a text.
    bool Text(int index, std::string_view& value) const;
    // The current row's value of `column` by name, as Recordset::Field gives
    // it: for a loader that reads most columns of every row. The row is
    // taken from the engine at the first such call after each Step, into
    // values the reader keeps (a text reuses the storage of the row before);
    // a reference lasts until the next Step. Throws db::Error when there is
    // no current row or no such column.
    const Value& Field(std::string_view column) const;

private:
    sqlite3_stmt* Current(int index) const;

    std::unique_ptr<StatementLease> lease_;
    int columnCount_ = 0;
    bool row_ = false;
    int64_t steps_ = 0;
    mutable bool loaded_ = false;  // values_ holds the current row
    mutable std::vector<Value> values_;
    mutable ColumnNames names_;
};

// One changing statement run once for each of many rows (an insert of a
// table's rows): the statement is taken once, and each Run binds the row's
// values, runs it to its end and makes it ready for the next. For one
// thread at a time.
class RepeatedStatement {
public:
    // Throws db::Error.
    RepeatedStatement(Connection& connection, std::string_view sql);
    ~RepeatedStatement();
    RepeatedStatement(RepeatedStatement&& other) noexcept;
    RepeatedStatement& operator=(RepeatedStatement&& other) noexcept;

    // → the number of rows changed. Throws db::Error.
    int Run(const std::vector<Value>& params);

private:
    std::unique_ptr<StatementLease> lease_;
};

// Builds a new encrypted database at `file` by running each script in turn
// (the schema, then its default rows) in one transaction. An existing file
// is replaced only when the build succeeds.
// The file is readable and writable by its owner alone.
void BuildDatabase(const std::filesystem::path& file, const std::string& key,
                   const std::vector<std::filesystem::path>& scripts);

}  // namespace db
