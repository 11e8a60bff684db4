#include "common/config/clsDBConvert.h"

#include "common/config/InstallSecrets.h"
#include "common/config/Module_DB_Access.h"
#include "platform/db/Database.h"
#include "platform/secret/SecretBox.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <exception>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

constexpr const char* kRecData = "RecData";
constexpr const char* kNoFinished = "NoFinished";
constexpr const char* kRecDataNoFinished = "RecDataNoFinished";
constexpr size_t kPrefixLength = 7;     // "RecData"
constexpr size_t kFinishedLength = 11;  // "RecData" and four digits
// The old file, attached to the connection of the new one.
constexpr const char* kOld = "old";

struct ColumnInfo {
    std::string name;
    std::string type;
    bool notNull = false;
    std::string defaultSql;  // empty: no default
    int pk = 0;
};

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

bool SameName(const std::string& a, const std::string& b) {
    return Lower(a) == Lower(b);
}

// Names come from the files themselves; quoting keeps any of them a name.
std::string Quote(const std::string& name) {
    std::string quoted = "\"";
    for (char c : name) {
        quoted += c;
        if (c == '"') quoted += '"';
    }
    return quoted + "\"";
}

// PRAGMA takes no parameters: a name goes in as a quoted text.
std::string TextLiteral(const std::string& text) {
    std::string literal = "'";
    for (char c : text) literal += c == '\'' ? std::string("''") : std::string(1, c);
    return literal + "'";
}

std::string Qualified(const std::string& schema, const std::string& table) {
    return schema + "." + Quote(table);
}

bool IsRecordingIndexName(const std::string& name) {
    return name.find(kRecData) != std::string::npos && name.size() > kPrefixLength;
}

// Opens `file` with the database password; with `attach`, the old file is
// reached as schema "old" on the same connection.
bool OpenFile(db::Connection& connection, const fs::path& file, const fs::path* attach = nullptr) {
    const std::string password = Module_DB_Access::DatabasePassword();
    if (connection.Open(file, password) != db::OpenStatus::kOpen) return false;
    if (attach == nullptr) return true;
    try {
        connection.Execute(std::string("ATTACH DATABASE ? AS ") + kOld + " KEY ?",
                           {db::Value(attach->string()), db::Value(password)});
        db::Recordset probe;  // the key must read the attached file
        probe.OpenQuery(connection, std::string("SELECT count(*) FROM ") + kOld + ".sqlite_master");
        return true;
    } catch (const std::exception&) {
        connection.Close();
        return false;
    }
}

// The tables of one schema of the connection, in the order the file made them.
std::vector<std::string> ListTables(db::Connection& connection, const std::string& schema = "main") {
    db::Recordset rs;
    rs.OpenQuery(connection,
                 "SELECT name FROM " + schema +
                     ".sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite!_%' ESCAPE '!' "
                     "ORDER BY rowid");
    std::vector<std::string> names;
    for (int32_t i = 0; i < rs.RecordCount(); ++i) {
        rs.MoveTo(i);
        names.push_back(rs.Field("name").ToText());
    }
    return names;
}

const std::string* FindName(const std::vector<std::string>& names, const std::string& name) {
    for (const auto& n : names) {
        if (SameName(n, name)) return &n;
    }
    return nullptr;
}

std::vector<ColumnInfo> ListColumns(db::Connection& connection, const std::string& schema,
                                    const std::string& table) {
    db::Recordset rs;
    rs.OpenQuery(connection, "PRAGMA " + schema + ".table_info(" + TextLiteral(table) + ")");
    std::vector<ColumnInfo> columns;
    for (int32_t i = 0; i < rs.RecordCount(); ++i) {
        rs.MoveTo(i);
        columns.push_back({rs.Field("name").ToText(), rs.Field("type").ToText(),
                           rs.Field("notnull").ToInt32() != 0, rs.Field("dflt_value").ToText(),
                           rs.Field("pk").ToInt32()});
    }
    return columns;
}

// The column that numbers the rows by itself: the one INTEGER PRIMARY KEY.
std::string AutoIncrementColumn(const std::vector<ColumnInfo>& columns) {
    const ColumnInfo* key = nullptr;
    for (const auto& c : columns) {
        if (c.pk == 0) continue;
        if (key != nullptr) return {};  // a key of several columns numbers nothing
        key = &c;
    }
    return key != nullptr && Lower(key->type) == "integer" ? key->name : std::string();
}

// The prototype of the recording-index tables in the new file: its columns
// and the indexes it carries besides its key.
struct Prototype {
    std::vector<ColumnInfo> columns;
    std::vector<std::pair<std::string, std::vector<std::string>>> indexes;  // name, columns
};

std::vector<std::string> PragmaColumn(db::Connection& connection, const std::string& pragma,
                                      const std::string& argument, const std::string& column) {
    db::Recordset rs;
    rs.OpenQuery(connection, "PRAGMA main." + pragma + "(" + TextLiteral(argument) + ")");
    std::vector<std::string> values;
    for (int32_t i = 0; i < rs.RecordCount(); ++i) {
        rs.MoveTo(i);
        if (pragma != "index_list" || rs.Field("origin").ToText() == "c")
            values.push_back(rs.Field(column).ToText());
    }
    return values;
}

Prototype LoadPrototype(db::Connection& connection) {
    Prototype prototype{ListColumns(connection, "main", kRecData), {}};
    for (const auto& index : PragmaColumn(connection, "index_list", kRecData, "name")) {
        prototype.indexes.emplace_back(index, PragmaColumn(connection, "index_info", index, "name"));
    }
    return prototype;
}

std::string JoinQuoted(const std::vector<std::string>& names, const std::string& prefix = {}) {
    std::string list;
    for (const auto& n : names) list += (list.empty() ? "" : ", ") + prefix + Quote(n);
    return list;
}

// Makes a recording-index table as the prototype is: its columns, the key
// of every per-recorder table and the prototype's indexes, each named after
// the new table (index names are unique within a file).
void CreateRecordingTable(db::Connection& connection, const std::string& name, const Prototype& prototype) {
    if (prototype.columns.empty()) throw db::Error("The template has no recording-index prototype");
    std::string sql = "CREATE TABLE " + Quote(name) + " (";
    for (const auto& c : prototype.columns) {
        sql += Quote(c.name) + " " + c.type;
        if (c.notNull) sql += " NOT NULL";
        if (!c.defaultSql.empty()) sql += " DEFAULT " + c.defaultSql;
        sql += ", ";
    }
    connection.Execute(sql + "PRIMARY KEY (lEndTime, lBeginTime, CH))");
    const std::string suffix = std::string("_") + kRecData;
    for (const auto& [index, columns] : prototype.indexes) {
        const bool named = index.size() > suffix.size() &&
                           index.compare(index.size() - suffix.size(), suffix.size(), suffix) == 0;
        const std::string base = named ? index.substr(0, index.size() - suffix.size()) : index;
        connection.Execute("CREATE INDEX " + Quote(base + "_" + name) + " ON " + Quote(name) + " (" +
                           JoinQuoted(columns) + ")");
    }
}

// A recording-index table of the current structure: as the prototype is,
// and an unfinished one also with its index on REC, which the settling of
// stretches without video selects by.
void MakeTable(db::Connection& connection, const std::string& name, const Prototype& prototype,
               bool unfinished) {
    CreateRecordingTable(connection, name, prototype);
    if (unfinished)
        connection.Execute("CREATE INDEX " + Quote("IDX_NOTFINISH_" + name) + " ON " + Quote(name) +
                           " (REC)");
}

std::vector<int64_t> RowIds(db::Connection& connection, const std::string& sql,
                            const std::vector<db::Value>& params = {}) {
    db::Recordset rs;
    rs.OpenQuery(connection, sql, params);
    std::vector<int64_t> ids;
    ids.reserve(static_cast<size_t>(rs.RecordCount()));
    for (int32_t i = 0; i < rs.RecordCount(); ++i) {
        rs.MoveTo(i);
        ids.push_back(rs.Field("rid").Integer());
    }
    return ids;
}

// The engine's primary result code of a failure (0 for anything else).
int PrimaryCode(const std::exception& e) {
    const auto* error = dynamic_cast<const db::Error*>(&e);
    return error != nullptr ? error->code() & 0xff : 0;
}

// A value or a row the new table does not take (a constraint, a value of
// the wrong kind): the rest of the work goes on without it.
bool IsRefusal(const std::exception& e) {
    const int code = PrimaryCode(e);
    return code == SQLITE_CONSTRAINT || code == SQLITE_MISMATCH;
}

constexpr const char* kStoppedText = "stopped on request";

// Thrown between statements when a stop was asked.
class StopAsked : public std::runtime_error {
public:
    StopAsked() : std::runtime_error(kStoppedText) {}
};

// A failure no later statement on these files can mend: a full disk, an
// I/O error, a file turned read-only or damaged, no memory, or a stop that
// was asked. The method ends at once with it, instead of trying row by row
// what cannot succeed.
bool IsFatal(const std::exception& e) {
    if (dynamic_cast<const StopAsked*>(&e) != nullptr) return true;
    switch (PrimaryCode(e)) {
        case SQLITE_FULL:
        case SQLITE_IOERR:
        case SQLITE_READONLY:
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
        case SQLITE_CANTOPEN:
        case SQLITE_NOMEM:
        case SQLITE_INTERRUPT:
            return true;
        default:
            return false;
    }
}

// Runs a statement; false when it failed, except for a fatal failure,
// which is thrown on.
bool TryExecute(db::Connection& connection, const std::string& sql,
                const std::vector<db::Value>& params = {}) {
    try {
        connection.Execute(sql, params);
        return true;
    } catch (const std::exception& e) {
        if (IsFatal(e)) throw;
        return false;
    }
}

// Runs a statement that may be refused: false when the new table refuses
// it; any other failure is thrown on.
bool Accepted(db::Connection& connection, const std::string& sql, const std::vector<db::Value>& params = {}) {
    try {
        connection.Execute(sql, params);
        return true;
    } catch (const std::exception& e) {
        if (IsRefusal(e)) return false;
        throw;
    }
}

// Runs `work` inside a savepoint; what it changed is undone when it fails.
// A fatal failure is thrown on: the connection's end undoes the rest.
bool Atomically(db::Connection& connection, const std::function<bool()>& work) {
    if (!TryExecute(connection, "SAVEPOINT convert_step")) return false;
    bool ok = false;
    try {
        ok = work();
    } catch (const std::exception& e) {
        if (IsFatal(e)) throw;
        ok = false;
    }
    if (!ok) TryExecute(connection, "ROLLBACK TO convert_step");
    return TryExecute(connection, "RELEASE convert_step") && ok;
}

// Copies the rows of one table from the attached old file into the new file.
class TableCopy {
public:
    // `checkStop` runs between parts of the copy and throws when the work
    // is to end; `processEvents` lets the user interface move meanwhile.
    TableCopy(db::Connection& connection, const std::string& oldName, const std::string& newName,
              std::function<void()> checkStop, std::function<void()> processEvents)
        : c_(connection),
          oldTable_(Qualified(kOld, oldName)),
          newTable_(Qualified("main", newName)),
          newName_(newName),
          checkStop_(std::move(checkStop)),
          processEvents_(std::move(processEvents)) {
        const auto newColumns = ListColumns(c_, "main", newName);
        const auto oldColumns = ListColumns(c_, kOld, oldName);
        const std::string autoColumn = AutoIncrementColumn(newColumns);
        for (const auto& o : oldColumns) {
            if (SameName(o.name, "sDBVer") || (!autoColumn.empty() && SameName(o.name, autoColumn))) continue;
            const bool inNew = std::any_of(newColumns.begin(), newColumns.end(),
                                           [&](const ColumnInfo& n) { return SameName(n.name, o.name); });
            if (inNew) columns_.push_back(o.name);
        }
    }

    // False when some value or row stayed behind (Failure() says which);
    // throws a fatal failure.
    bool Run() {
        if (columns_.empty()) return true;
        db::Recordset count;
        count.OpenQuery(c_, "SELECT count(*) AS n FROM " + oldTable_);
        count.MoveFirst();
        const int64_t oldRows = count.Field("n").Integer();
        if (oldRows == 0) return true;

        // The template's rows are overwritten in their order; EventTrigger's
        // rows are matched by their number SN.
        const std::string order = SameName(newName_, "EventTrigger") ? "SN, rowid" : "rowid";
        const auto newIds = RowIds(
            c_, "SELECT rowid AS rid FROM " + newTable_ + " ORDER BY " + order + " LIMIT ?", {oldRows});
        const auto oldIds = RowIds(c_, "SELECT rowid AS rid FROM " + oldTable_ + " ORDER BY rowid LIMIT ?",
                                   {static_cast<int64_t>(newIds.size())});

        if (!TryExecute(c_, "BEGIN")) return Failed("the copy could not begin");
        bool ok = true;
        for (size_t i = 0; i < oldIds.size(); ++i) {
            checkStop_();
            ok = Overwrite(oldIds[i], newIds[i]) && ok;
        }
        if (oldRows > static_cast<int64_t>(oldIds.size()))
            ok = AppendRest(oldIds.empty() ? INT64_MIN : oldIds.back()) && ok;
        if (!TryExecute(c_, "COMMIT")) {
            TryExecute(c_, "ROLLBACK");
            return Failed("its rows could not be committed");
        }
        if (dropped_ > 0) {
            Module_DB_Access::LogDbError("clsDBConvert - ConvertDB",
                                         std::to_string(dropped_) + " row(s) of table " + newName_ +
                                             " repeated an identical row and were dropped");
        }
        return ok;
    }

    // What stayed behind, for the upgrade's log line.
    const std::string& Failure() const { return failure_; }

private:
    // The old rows are appended in rowid ranges of this many: a stop is
    // seen between them, and a refused row sends only its range row by row.
    static constexpr int64_t kRange = 4096;

    bool Failed(const std::string& what) {
        if (failure_.empty()) failure_ = "table " + newName_ + ": " + what;
        return false;
    }

    // Sets the copied columns of new row `newId` from old row `oldId`; when
    // the row as a whole is refused, column by column.
    bool Overwrite(int64_t oldId, int64_t newId) {
        if (Accepted(c_,
                     "UPDATE " + newTable_ + " SET (" + JoinQuoted(columns_) + ") = (SELECT " +
                         JoinQuoted(columns_) + " FROM " + oldTable_ + " WHERE rowid = ?) WHERE rowid = ?",
                     {oldId, newId})) {
            return true;
        }
        bool ok = true;
        for (const auto& column : columns_) {
            if (Accepted(c_,
                         "UPDATE " + newTable_ + " SET " + Quote(column) + " = (SELECT " + Quote(column) +
                             " FROM " + oldTable_ + " WHERE rowid = ?) WHERE rowid = ?",
                         {oldId, newId}))
                continue;
            ok = Failed("a value of column " + column + " is refused by the new column");
        }
        return ok;
    }

    // Appends every old row after `afterId`, range by range: each range in
    // one statement, or, when the new table refuses a row of it, row by row
    // so that only the refused values stay behind.
    bool AppendRest(int64_t afterId) {
        const std::string insert = "INSERT INTO " + newTable_ + " (" + JoinQuoted(columns_) + ") SELECT " +
                                   JoinQuoted(columns_) + " FROM " + oldTable_;
        bool ok = true;
        for (int64_t from = afterId;;) {
            checkStop_();
            if (processEvents_) processEvents_();
            db::Recordset range;
            range.OpenQuery(c_,
                            "SELECT max(rid) AS last FROM (SELECT rowid AS rid FROM " + oldTable_ +
                                " WHERE rowid > ? ORDER BY rowid LIMIT ?)",
                            {from, kRange});
            range.MoveFirst();
            if (range.Field("last").IsNull()) return ok;
            const int64_t to = range.Field("last").Integer();
            if (!Accepted(c_, insert + " WHERE rowid > ? AND rowid <= ? ORDER BY rowid", {from, to}))
                ok = AppendRows(insert, from, to) && ok;
            from = to;
        }
    }

    // Row by row: the rows of (from, to].
    bool AppendRows(const std::string& insert, int64_t from, int64_t to) {
        bool ok = true;
        for (int64_t oldId : RowIds(
                 c_,
                 "SELECT rowid AS rid FROM " + oldTable_ + " WHERE rowid > ? AND rowid <= ? ORDER BY rowid",
                 {from, to})) {
            checkStop_();
            if (Accepted(c_, insert + " WHERE rowid = ?", {oldId})) continue;
            // A second copy of a row the new file already holds (which its
            // unique index refuses) is dropped, not a failed upgrade.
            if (HasIdenticalRow(oldId)) {
                ++dropped_;
                continue;
            }
            ok = Failed("a row is refused by the new table");
            if (!Accepted(c_, "INSERT INTO " + newTable_ + " DEFAULT VALUES")) continue;
            db::Recordset last;
            last.OpenQuery(c_, "SELECT last_insert_rowid() AS rid");
            last.MoveFirst();
            Overwrite(oldId, last.Field("rid").Integer());
        }
        return ok;
    }

    // Whether the new table holds a row equal in every copied column to old
    // row `oldId` (NULL equal to NULL). The old row is fetched by its rowid
    // and the new one looked up with every column as an equality, which the
    // new table's unique index answers: no scan of the new table per row.
    bool HasIdenticalRow(int64_t oldId) {
        std::string match;
        for (const auto& column : columns_)
            match += (match.empty() ? "" : " AND ") + ("n." + Quote(column)) + " IS o." + Quote(column);
        db::Recordset rs;
        rs.OpenQuery(c_,
                     "SELECT EXISTS (SELECT 1 FROM " + oldTable_ + " AS o JOIN " + newTable_ + " AS n ON " +
                         match + " WHERE o.rowid = ?) AS found",
                     {oldId});
        rs.MoveFirst();
        return rs.Field("found").Integer() != 0;
    }

    db::Connection& c_;
    std::string oldTable_;
    std::string newTable_;
    std::string newName_;
    std::function<void()> checkStop_;
    std::function<void()> processEvents_;
    std::vector<std::string> columns_;
    int64_t dropped_ = 0;
    std::string failure_;
};

}  // namespace

namespace {

// Older files may hold user passwords in plain text: the new file keeps
// them only as the salted hashes the user store writes (an empty password
// stays empty: there is nothing to hide).
void HashPlainUserPasswords(db::Connection& c) {
    const auto tables = ListTables(c);
    const std::string* users = FindName(tables, "UserData");
    if (users == nullptr) return;
    db::Recordset rs;
    rs.OpenQuery(c, "SELECT rowid AS rid, sPSWD FROM " + Quote(*users));
    for (int32_t i = 0; i < rs.RecordCount(); ++i) {
        rs.MoveTo(i);
        const std::string stored = rs.Field("sPSWD").ToText();
        if (stored.empty() || secret::IsHashed(stored)) continue;
        c.Execute("UPDATE " + Quote(*users) + " SET sPSWD = ? WHERE rowid = ?",
                  {InstallSecrets::HashUserPassword(stored), rs.Field("rid")});
    }
}

}  // namespace

// While a method works on a connection, a long statement looks at the stop
// request every few thousand steps of the engine and is interrupted when
// it is set: a stop never waits for the copy of a large table to end.
class clsDBConvert::StopWatch {
public:
    StopWatch(const clsDBConvert& owner, db::Connection& connection) : handle_(connection.Handle()) {
        if (handle_ == nullptr) return;
        // Failures are told apart by their exact kind (a refused row from
        // a full disk), not by the broad one.
        sqlite3_extended_result_codes(handle_, 1);
        if (owner.stopRequested_)
            sqlite3_progress_handler(handle_, kSteps, &Interrupt, const_cast<clsDBConvert*>(&owner));
    }
    ~StopWatch() {
        if (handle_ != nullptr) sqlite3_progress_handler(handle_, 0, nullptr, nullptr);
    }
    StopWatch(const StopWatch&) = delete;
    StopWatch& operator=(const StopWatch&) = delete;

private:
    static constexpr int kSteps = 4000;
    static int Interrupt(void* owner) { return static_cast<clsDBConvert*>(owner)->stopRequested_() ? 1 : 0; }
    sqlite3* handle_;
};

clsDBConvert::clsDBConvert(std::function<void()> processEvents, std::function<bool()> stopRequested)
    : processEvents_(std::move(processEvents)), stopRequested_(std::move(stopRequested)) {}

void clsDBConvert::ProcessEvents() const {
    if (processEvents_) processEvents_();
    CheckStop();
}

void clsDBConvert::CheckStop() const {
    if (stopRequested_ && stopRequested_()) throw StopAsked();
}

void clsDBConvert::Begin() {
    lastError_.clear();
    stopped_ = false;
}

int32_t clsDBConvert::Fail(const std::string& what) {
    if (lastError_.empty()) lastError_ = what;
    return 0;
}

int32_t clsDBConvert::Abort(const std::exception& e) {
    // An interrupted statement and a stop between statements are one stop.
    stopped_ = dynamic_cast<const StopAsked*>(&e) != nullptr ||
               (PrimaryCode(e) == SQLITE_INTERRUPT && stopRequested_ && stopRequested_());
    lastError_ = stopped_ ? kStoppedText : e.what();
    return 0;
}

void clsDBConvert::MakeRecordingTable(db::Connection& connection, const std::string& name) {
    MakeTable(connection, name, LoadPrototype(connection), name.rfind(kRecDataNoFinished, 0) == 0);
}

std::string clsDBConvert::PartnerName(const std::string& finished) {
    return finished.substr(0, kPrefixLength) + kNoFinished +
           finished.substr(std::min(kPrefixLength, finished.size()));
}

bool clsDBConvert::IsNoFinishedTable(const std::vector<std::string>& unfinished,
                                     const std::string& finished) {
    return std::find(unfinished.begin(), unfinished.end(), PartnerName(finished)) != unfinished.end();
}

int32_t clsDBConvert::CopyTable_RecData(const fs::path& DB_Source, const fs::path& DB_Des) {
    Begin();
    if (!fs::exists(DB_Source) || !fs::exists(DB_Des)) return -1;
    try {
        db::Connection c;
        if (!OpenFile(c, DB_Des, &DB_Source)) return Fail("the files do not open");
        const StopWatch watch(*this, c);
        const auto newTables = ListTables(c);
        const auto prototype = LoadPrototype(c);
        bool ok = true;
        for (const auto& name : ListTables(c, kOld)) {
            ProcessEvents();
            if (!IsRecordingIndexName(name) || FindName(newTables, name) != nullptr) continue;
            if (!Atomically(c, [&] {
                    CreateRecordingTable(c, name, prototype);
                    return true;
                })) {
                ok = false;
                Fail("table " + name + " could not be made");
            }
        }
        return ok ? 1 : 0;
    } catch (const std::exception& e) {
        return Abort(e);
    }
}

int32_t clsDBConvert::ConvertDB(const fs::path& DB_Source, const fs::path& DB_Des) {
    Begin();
    if (!fs::exists(DB_Source) || !fs::exists(DB_Des)) return -1;
    try {
        db::Connection c;
        if (!OpenFile(c, DB_Des, &DB_Source)) return Fail("the files do not open");
        const StopWatch watch(*this, c);
        const auto newTables = ListTables(c);
        bool ok = true;
        for (const auto& oldName : ListTables(c, kOld)) {
            ProcessEvents();
            const std::string* newName = FindName(newTables, oldName);
            if (newName == nullptr) continue;
            try {
                TableCopy copy(
                    c, oldName, *newName, [this] { CheckStop(); }, processEvents_);
                if (!copy.Run()) {
                    ok = false;
                    Fail(copy.Failure());
                }
            } catch (const std::exception& e) {
                // The disk, the file or a stop ends the whole copy; a
                // table that cannot be read is passed over.
                if (IsFatal(e)) throw;
                ok = false;
                Fail("table " + *newName + ": " + e.what());
            }
        }
        if (ok) HashPlainUserPasswords(c);
        return ok ? 1 : 0;
    } catch (const std::exception& e) {
        return Abort(e);
    }
}

int32_t clsDBConvert::CheckNoFinishedNVRTable(const fs::path& sDB) {
    Begin();
    if (!fs::exists(sDB)) return -1;
    try {
        db::Connection c;
        if (!OpenFile(c, sDB)) return Fail("the file does not open");
        const StopWatch watch(*this, c);
        const auto tables = ListTables(c);
        std::vector<std::string> unfinished;
        for (const auto& name : tables) {
            if (name.find(kRecDataNoFinished) != std::string::npos) unfinished.push_back(name);
        }
        const auto prototype = LoadPrototype(c);
        for (const auto& name : tables) {
            if (!IsRecordingIndexName(name) || name.find(kRecDataNoFinished) != std::string::npos) continue;
            ProcessEvents();
            if (IsNoFinishedTable(unfinished, name)) continue;
            const std::string partner = PartnerName(name);
            // Index names are unique within a file, so each table's index
            // carries the table's name.
            const bool made = Atomically(c, [&] {
                MakeTable(c, partner, prototype, true);
                return true;
            });
            if (!made) return Fail("table " + partner + " could not be made");
        }
        return 1;
    } catch (const std::exception& e) {
        return Abort(e);
    }
}

int32_t clsDBConvert::CopyRecDataToNoFinished(const fs::path& sDB) {
    Begin();
    if (!fs::exists(sDB)) return -1;
    try {
        db::Connection c;
        if (!OpenFile(c, sDB)) return Fail("the file does not open");
        const StopWatch watch(*this, c);
        const auto tables = ListTables(c);
        bool ok = true;
        for (const auto& name : tables) {
            if (name.rfind(kRecData, 0) != 0 || name.size() != kFinishedLength) continue;
            ProcessEvents();
            const std::string partner = PartnerName(name);
            if (FindName(tables, partner) == nullptr) {
                ok = false;  // nowhere to move them: the rows stay where they are
                Fail("table " + name + " has no partner " + partner);
                continue;
            }
            try {
                std::vector<std::string> columns;
                const auto partnerColumns = ListColumns(c, "main", partner);
                for (const auto& col : ListColumns(c, "main", name)) {
                    const bool both =
                        std::any_of(partnerColumns.begin(), partnerColumns.end(),
                                    [&](const ColumnInfo& p) { return SameName(p.name, col.name); });
                    if (both) columns.push_back(col.name);
                }
                const std::string copy = "INSERT INTO " + Quote(partner) + " (" + JoinQuoted(columns) +
                                         ") SELECT " + JoinQuoted(columns) + " FROM " + Quote(name) +
                                         " WHERE bFinished = 0";
                const std::string remove = "DELETE FROM " + Quote(name) + " WHERE bFinished = 0";
                const bool moved = Atomically(c, [&] {
                    c.Execute(copy + " ORDER BY rowid");
                    c.Execute(remove);
                    return true;
                });
                if (moved) continue;
                // Row by row: a row that cannot be copied stays.
                for (int64_t id : RowIds(c, "SELECT rowid AS rid FROM " + Quote(name) +
                                                " WHERE bFinished = 0 ORDER BY rowid")) {
                    CheckStop();
                    if (!Atomically(c, [&] {
                            c.Execute(copy + " AND rowid = ?", {id});
                            c.Execute(remove + " AND rowid = ?", {id});
                            return true;
                        })) {
                        ok = false;
                        Fail("an unfinished row of table " + name + " could not be moved");
                    }
                }
            } catch (const std::exception& e) {
                if (IsFatal(e)) throw;
                ok = false;
                Fail("table " + name + ": " + e.what());
            }
        }
        return ok ? 1 : 0;
    } catch (const std::exception& e) {
        return Abort(e);
    }
}
