/*
 * Wraps an encrypted SQLite database in a connection, a statement cache and three ways to use
 * statements. A StatementLease borrows a prepared statement from the connection's cache, binds and
 * steps it, and gives it back through Release when destroyed. Recordset copies a whole result into
 * memory and writes edits back by rowid, while RowReader holds its lease and steps through rows as
 * they are asked for. Both find columns by name through ColumnNames, which remembers the order in
 * which earlier rows were read. Engine errors surface as Error, except that Open reports an
 * OpenStatus and BeginWrite returns false when the database is busy.
 */
#include "platform/db/Database.h"

#include "platform/db/CipherKey.h"

// Has to stand before the include below: the header declares sqlite3_key and sqlite3_rekey only
// when this is defined.
#define SQLITE_HAS_CODEC 1
#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

namespace db {

namespace {

constexpr const char* kNoCurrentRow =
    "No current row: the recordset is before the first or past the last row";

// Column and table names match without regard to letter case the way the
// engine matches them: ASCII letters only (and without the locale's
// look-up, which the loaders would pay for every field they read).
constexpr unsigned char FoldAscii(char ch) {
    // Bytes outside A to Z come back unchanged, so a UTF-8 name with accented letters matches only
    // when those letters are byte for byte the same.
    const auto c = static_cast<unsigned char>(ch);
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

std::string Lower(std::string_view text) {
    std::string out(text);
    for (auto& ch : out) ch = static_cast<char>(FoldAscii(ch));
    return out;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return FoldAscii(x) == FoldAscii(y); });
}

// Doubles each quote inside the name so that it cannot end the identifier early: a"b becomes
// "a""b". Names cannot be bound as parameters, so every table or column name put into SQL text
// here passes through this.
std::string QuoteIdentifier(std::string_view name) {
    std::string out = "\"";
    for (char ch : name) {
        if (ch == '"') out += '"';
        out += ch;
    }
    return out + "\"";
}

// With a handle this is the text of the latest error on that connection, so it has to be fetched
// before another call on the handle or its closing. Without one, only the general text for rc is
// available. The result is a copy and outlives the handle.
std::string EngineMessage(sqlite3* db, int rc) {
    const char* msg = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    return msg != nullptr ? msg : sqlite3_errstr(rc);
}

// "Delete * From X" (the original engine's dialect) becomes "DELETE FROM X".
std::string NormaliseDialect(std::string_view sql) {
    // Anything that does not match the whole pattern is returned unchanged. For "Delete * From X",
    // i goes to 6 after the verb, 7 at the star and 9 at "From", which gives "DELETE From X": the
    // rest keeps its spelling, and blanks before the verb stay.
    size_t i = 0;
    auto skipBlanks = [&] {
        while (i < sql.size() && std::isspace(static_cast<unsigned char>(sql[i]))) ++i;
    };
    skipBlanks();
    const size_t start = i;
    if (sql.size() - i < 6 || Lower(sql.substr(i, 6)) != "delete") return std::string(sql);
    i += 6;
    skipBlanks();
    if (i >= sql.size() || sql[i] != '*') return std::string(sql);
    ++i;
    skipBlanks();
    if (sql.size() - i < 4 || Lower(sql.substr(i, 4)) != "from") return std::string(sql);
    return std::string(sql.substr(0, start)) + "DELETE " + std::string(sql.substr(i));
}

}  // namespace

// One statement of a connection, prepared once and kept in the connection's
// cache; reset and given back when the lease ends.
class StatementLease {
public:
    // Keeps a reference to the connection, which must outlive the lease. If Acquire throws, the
    // destructor does not run and nothing is given back.
    StatementLease(Connection& connection, std::string_view sql) : connection_(connection) {
        db_ = connection.Handle();
        if (db_ == nullptr) throw Error("The connection is closed");
        stmt_ = connection.Acquire(NormaliseDialect(sql));
    }
    // May run after the connection was closed: Release then finalizes the statement instead of
    // returning it to the cache.
    ~StatementLease() { connection_.Release(stmt_); }
    StatementLease(const StatementLease&) = delete;
    StatementLease& operator=(const StatementLease&) = delete;

    // Texts are copied by the engine unless `outlived`: the caller's values
    // stay until the lease ends (its bindings are cleared then).
    void Bind(const std::vector<Value>& params, bool outlived = false) {
        // The engine treats a parameter left unbound as NULL without complaint, so a short list
        // has to be caught here.
        if (static_cast<int>(params.size()) != sqlite3_bind_parameter_count(stmt_)) {
            throw Error("The statement expects " + std::to_string(sqlite3_bind_parameter_count(stmt_)) +
                        " parameters, " + std::to_string(params.size()) + " given");
        }
        // The engine numbers parameters from 1, the vector from 0.
        for (size_t i = 0; i < params.size(); ++i) BindOne(static_cast<int>(i + 1), params[i], outlived);
    }
    void BindOne(int index, const Value& v, bool outlived) {
        int rc;
        if (v.IsNull())
            rc = sqlite3_bind_null(stmt_, index);
        else if (v.IsInteger())
            rc = sqlite3_bind_int64(stmt_, index, v.Integer());
        else if (v.IsReal())
            rc = sqlite3_bind_double(stmt_, index, v.Real());
        else
            rc = sqlite3_bind_text(stmt_, index, v.Text().data(), static_cast<int>(v.Text().size()),
                                   outlived ? SQLITE_STATIC : SQLITE_TRANSIENT);
        // An exception here can leave some parameters bound; they are cleared when the lease is
        // released.
        if (rc != SQLITE_OK) throw Error(EngineMessage(db_, rc), rc);
    }
    // True while a row is available.
    bool Step() {
        // The result code separates three outcomes: a row, the regular end, and everything else,
        // which is thrown. The statement is not reset here; whoever holds it does that.
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        throw Error(EngineMessage(db_, rc), rc);
    }
    int ColumnCount() const { return sqlite3_column_count(stmt_); }
    std::string ColumnName(int i) const {
        const char* name = sqlite3_column_name(stmt_, i);
        return name != nullptr ? name : "";
    }
    sqlite3_stmt* Handle() const { return stmt_; }
    Value Column(int i) const { return ColumnValue(stmt_, i); }

    // The current row's values from column `first` on, into `row` (resized
    // to them). Each value is set in place, so a row read again keeps its
    // texts' storage. The connection's lock is taken once for the row rather
    // than for each call on each value; the values are read while it is held.
    void LoadRow(int first, std::vector<Value>& row) const {
        sqlite3_mutex* const lock = sqlite3_db_mutex(db_);
        sqlite3_mutex_enter(lock);
        // Gives the lock back even when resizing the row or copying a text throws; otherwise the
        // connection would stay locked for other threads.
        struct Leave {
            sqlite3_mutex* lock;
            ~Leave() { sqlite3_mutex_leave(lock); }
        } leave{lock};
        const int n = sqlite3_column_count(stmt_);
        // The clamp matters for a statement with fewer columns than `first`: 0 - 1 would turn into
        // a huge size_t.
        row.resize(static_cast<size_t>(std::max(n - first, 0)));
        for (int i = first; i < n; ++i)
            Load(sqlite3_column_value(stmt_, i), row[static_cast<size_t>(i - first)]);
    }
    // Text and blob both end in the default branch and are taken as raw bytes with their length,
    // so zero bytes inside survive. An empty blob yields a null pointer, hence the "" in its
    // place.
    static void Load(sqlite3_value* v, Value& into) {
        switch (sqlite3_value_type(v)) {
            case SQLITE_INTEGER:
                into = Value(static_cast<int64_t>(sqlite3_value_int64(v)));
                break;
            case SQLITE_FLOAT:
                into = Value(sqlite3_value_double(v));
                break;
            case SQLITE_NULL:
                into = Value();
                break;
            default: {
                const auto* text = static_cast<const char*>(sqlite3_value_blob(v));
                into.AssignText(std::string_view(text != nullptr ? text : "",
                                                 static_cast<size_t>(sqlite3_value_bytes(v))));
            }
        }
    }

    // Follows the same type mapping as Load but returns a value of its own. It is static so that
    // RowReader::Column can use it on a bare statement handle.
    static Value ColumnValue(sqlite3_stmt* stmt_, int i) {
        switch (sqlite3_column_type(stmt_, i)) {
            case SQLITE_INTEGER:
                return Value(static_cast<int64_t>(sqlite3_column_int64(stmt_, i)));
            case SQLITE_FLOAT:
                return Value(sqlite3_column_double(stmt_, i));
            case SQLITE_NULL:
                return Value();
            default: {
                const auto* text = static_cast<const char*>(sqlite3_column_blob(stmt_, i));
                return Value(std::string(text != nullptr ? text : "",
                                         static_cast<size_t>(sqlite3_column_bytes(stmt_, i))));
            }
        }
    }

private:
    Connection& connection_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
};

namespace {

// Decides between a wrong key and a file that is no database of ours, from
// the file's shape alone: an encrypted database is a whole number of pages
// and starts with a salt, neither the plain engine's header nor zeros.
OpenStatus ClassifyUnreadable(const std::filesystem::path& file) {
    // Called by Open only after the engine has said that the file is not a database. A size of
    // 1536 passes the test below (3 x 512), while 1000 is too short and 1300 is no multiple of
    // 512.
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    if (ec) return OpenStatus::kFailed;
    if (size < 1024 || size % 512 != 0) return OpenStatus::kNotADatabase;
    std::ifstream in(file, std::ios::binary);
    char header[16] = {};
    in.read(header, sizeof header);
    // Sixteen bytes cover the fifteen characters and the closing zero byte, which is part of the
    // plain header. After a short read the comparison still sees defined bytes, because the array
    // starts zeroed.
    if (std::memcmp(header, "SQLite format 3", 16) == 0) return OpenStatus::kNotADatabase;
    // An encrypted file starts with its random salt: sixteen zero bytes are
    // a zeroed first page (or a file of zeros), not a wrong key.
    static constexpr char kZeros[16] = {};
    if (!in || std::memcmp(header, kZeros, sizeof header) == 0) return OpenStatus::kNotADatabase;
    return OpenStatus::kWrongKey;
}

// Whether this engine derives a file's key from its password as
// DeriveCipherKey does: its version 3, whose derivation is fixed. The
// library does not change while the program runs: asked once.
bool EngineDerivesAsWeDo() {
    static const bool same = [] {
        sqlite3* db = nullptr;
        std::string version;
        if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
            sqlite3_exec(
                db, "PRAGMA cipher_version",
                [](void* out, int columns, char** values, char**) {
                    // Returning 0 tells the engine to go on; any other value would abort the
                    // statement.
                    if (columns > 0 && values[0] != nullptr) *static_cast<std::string*>(out) = values[0];
                    return 0;
                },
                &version, nullptr);
        }
        // Also needed after a failed open, which can still hand out a handle; closing a null one
        // does nothing.
        sqlite3_close_v2(db);
        // With position 0, rfind tests only the start of the text, so a "3." further on does not
        // count.
        return version.rfind("3.", 0) == 0;
    }();
    return same;
}

// The raw key text of an existing file, or empty (no salt to be read, or
// an engine that derives otherwise).
std::string DerivedKeyText(const std::filesystem::path& file, const std::string& password) {
    // An empty result makes Open pass the password itself to the engine. Otherwise the caller owns
    // the key text and has to wipe it; the binary key is wiped here as soon as the text is made.
    if (!EngineDerivesAsWeDo()) return {};
    const auto salt = ReadCipherSalt(file);
    if (!salt) return {};
    CipherKey key = DeriveCipherKey(password, *salt);
    std::string text = RawKeyText(key);
    WipeKey(key);
    return text;
}

}  // namespace

// The switch has no default, so a compiler can warn when a new status is left out. kFailed and
// values outside the enumeration share the last text.
const char* OpenStatusText(OpenStatus status) {
    switch (status) {
        case OpenStatus::kOpen:
            return "open";
        case OpenStatus::kMissing:
            return "the database file does not exist";
        case OpenStatus::kLocked:
            return "the database file is locked by another program";
        case OpenStatus::kWrongKey:
            return "the database password does not open the file";
        case OpenStatus::kNotADatabase:
            return "the file is not a database or is damaged";
        case OpenStatus::kFailed:
            break;
    }
    return "the database file cannot be opened";
}

// ---------------------------------------------------------------- Connection

Connection::Connection() = default;

Connection::~Connection() {
    Close();
}

// Tries to open an existing file and reports the outcome as a status. On failure the handle is
// closed and `error`, if given, receives the status text, the engine's detail and the path.
OpenStatus Connection::Open(const std::filesystem::path& file, const std::string& key, std::string* error) {
    Close();
    // Stored before anything can fail, so that Reopen can try the same file again after an
    // unsuccessful Open, for instance one that found it locked.
    file_ = file;
    key_ = key;
    // Callers pass the engine's message as a string already copied out, because closing the handle
    // here would invalidate the engine's own text.
    auto fail = [&](OpenStatus status, const std::string& detail) {
        if (db_ != nullptr) sqlite3_close_v2(db_);
        db_ = nullptr;
        if (error != nullptr)
            *error = std::string(OpenStatusText(status)) + " (" + detail + "): " + file.string();
        return status;
    };
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return fail(OpenStatus::kMissing, "no file");
    // The engine would take an empty file for a new database; ours is never empty.
    if (std::filesystem::file_size(file, ec) == 0 && !ec)
        return fail(OpenStatus::kNotADatabase, "empty file");
    // Opens the file with `fileKey` and reads it; false when the engine
    // failed before the read (rc says why).
    int rc = SQLITE_OK;
    // Each attempt starts with a new handle, since the key has to be set before the first read of
    // the file. A true result only means that the read was tried; rc tells whether it succeeded.
    auto attempt = [&](const std::string& fileKey) {
        if (db_ != nullptr) sqlite3_close_v2(db_);
        db_ = nullptr;
        rc = sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr);
        if (rc != SQLITE_OK) return false;
        sqlite3_busy_timeout(db_, static_cast<int>(busyTimeout_.count()));
        rc = sqlite3_key(db_, fileKey.data(), static_cast<int>(fileKey.size()));
        if (rc != SQLITE_OK) return false;
        // sqlite3_key succeeds even with a wrong key. Only reading the schema makes the engine
        // decrypt the first page and find out.
        rc = sqlite3_exec(db_, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
        return true;
    };
    // The key derived here (CipherKey.h) where the engine derives keys the
    // same way; the password itself, for the engine to derive, otherwise or
    // when that key does not read the file.
    std::string derived = DerivedKeyText(file, key);
    bool read = attempt(derived.empty() ? key : derived);
    // Only "not a database" can mean that the derived key is wrong, so a locked file is not tried
    // again with the password. The mask keeps the primary code: 261, an extended busy code,
    // becomes 5, which is SQLITE_BUSY.
    if (read && !derived.empty() && (rc & 0xff) == SQLITE_NOTADB) read = attempt(key);
    // Done before the first return below, so the key text is wiped on success and on failure
    // alike.
    WipeText(derived);
    if (!read) return fail(OpenStatus::kFailed, EngineMessage(db_, rc));
    if (rc == SQLITE_OK) {
        // These run after the key has proved right and on every successful Open, so also through
        // Reopen. Their results do not affect the status returned.
        for (const std::string& statement : openStatements_)
            sqlite3_exec(db_, statement.c_str(), nullptr, nullptr, nullptr);
        return OpenStatus::kOpen;
    }
    const std::string detail = EngineMessage(db_, rc);
    switch (rc & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return fail(OpenStatus::kLocked, detail);
        case SQLITE_CORRUPT:
            return fail(OpenStatus::kNotADatabase, detail);
        case SQLITE_NOTADB:
            // The engine gives this one code both for a wrong key and for a file of another kind,
            // so the file's shape has to decide.
            return fail(ClassifyUnreadable(file), detail);
        default:
            return fail(OpenStatus::kFailed, detail);
    }
}

OpenStatus Connection::Reopen(std::string* error) {
    if (file_.empty()) {
        if (error != nullptr) *error = "No database was opened before";
        return OpenStatus::kFailed;
    }
    // Copies, because Open assigns to file_ and key_ and its reference arguments would otherwise
    // be those same members.
    const auto file = file_;
    const auto key = key_;
    return Open(file, key, error);
}

// Makes a new file and leaves the connection open on it. file_ and key_ are set only on success,
// so a failed Create does not change what Reopen goes back to.
void Connection::Create(const std::filesystem::path& file, const std::string& key) {
    Close();
    std::error_code ec;
    if (std::filesystem::exists(file, ec)) throw Error("The file exists already: " + file.string());
    int rc = sqlite3_open_v2(file.c_str(), &db_,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_key(db_, key.data(), static_cast<int>(key.size()));
    if (rc != SQLITE_OK) {
        // Copied before Close, since the engine's text belongs to the handle.
        const std::string message = EngineMessage(db_, rc);
        Close();
        throw Error(message, rc);
    }
    sqlite3_busy_timeout(db_, static_cast<int>(busyTimeout_.count()));
    file_ = file;
    key_ = key;
}

// Cached statements go first. One still out on a lease keeps the engine's handle alive after
// sqlite3_close_v2 until Release finalizes it. file_ and key_ stay for Reopen, and closing twice
// does no harm.
void Connection::Close() {
    DropCachedStatements();
    if (db_ != nullptr) sqlite3_close_v2(db_);
    db_ = nullptr;
}

// Returns a statement marked as in use, taken from the cache or newly prepared. The cache is
// ordered by most recent use. The same SQL run inside its own loop finds its entry busy and gets a
// second statement, so the outer loop keeps its position. db_ must be open, which StatementLease
// checks.
sqlite3_stmt* Connection::Acquire(const std::string& sql) {
    const size_t hash = std::hash<std::string>{}(sql);
    for (auto it = cache_.begin(); it != cache_.end(); ++it) {
        if (it->inUse || it->hash != hash || it->sql != sql) continue;
        // Moves the hit to the front and shifts the ones before it back by one: with A, B, C
        // cached, a hit on C gives C, A, B.
        std::rotate(cache_.begin(), it, it + 1);
        cache_.front().inUse = true;
        return cache_.front().stmt;
    }
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &stmt, &tail);
    if (rc != SQLITE_OK) throw Error(EngineMessage(db_, rc), rc);
    // Text with nothing but blanks or comments prepares without an error and yields no statement.
    if (stmt == nullptr) throw Error("Empty statement");
    // One statement per call: a second one glued on is refused.
    for (; tail != nullptr && *tail != '\0'; ++tail) {
        // "SELECT 1; " passes, "SELECT 1; SELECT 2" does not, and neither does a comment after the
        // semicolon. The statement is not in the cache yet, so it is finalized by hand.
        if (!std::isspace(static_cast<unsigned char>(*tail)) && *tail != ';') {
            sqlite3_finalize(stmt);
            throw Error("Only one statement may be run at a time");
        }
    }
    if (cache_.size() >= kCachedStatements) {
        // The least recently used one that is not at work makes room.
        for (auto it = cache_.rbegin(); it != cache_.rend(); ++it) {
            if (it->inUse) continue;
            sqlite3_finalize(it->stmt);
            // A reverse iterator's base() lies one element further on, so next(it).base() is the
            // element that `it` refers to. The erase invalidates the iterators, hence the break.
            // If every entry is at work none is removed, and the cache grows past
            // kCachedStatements.
            cache_.erase(std::next(it).base());
            break;
        }
    }
    cache_.insert(cache_.begin(), CachedStatement{sql, hash, stmt, true});
    return stmt;
}

// Resetting ends the statement's hold on the database, such as a read lock after a partly read
// result. The bindings are cleared because they may point at texts owned by the caller. The result
// of sqlite3_reset only repeats the error of the last step, which Step has thrown already.
void Connection::Release(sqlite3_stmt* stmt) {
    for (auto& entry : cache_) {
        if (entry.stmt != stmt) continue;
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        // Each run of a kept statement counts its own work.
        for (const int counter : {SQLITE_STMTSTATUS_FULLSCAN_STEP, SQLITE_STMTSTATUS_SORT,
                                  SQLITE_STMTSTATUS_AUTOINDEX, SQLITE_STMTSTATUS_VM_STEP})
            sqlite3_stmt_status(stmt, counter, 1);
        entry.inUse = false;
        return;
    }
    sqlite3_finalize(stmt);  // dropped from the cache while at work
}

// Statements out on a lease are not finalized, as their lease still uses them. With their entry
// gone, Release no longer finds them and finalizes them itself.
void Connection::DropCachedStatements() {
    for (const auto& entry : cache_) {
        if (!entry.inUse) sqlite3_finalize(entry.stmt);
    }
    cache_.clear();
}

// Runs one statement and discards any rows it returns. The result counts the rows changed by the
// latest INSERT, UPDATE or DELETE on the connection, so after a statement such as CREATE TABLE it
// is still the count of an earlier one.
int Connection::Execute(std::string_view sql, const std::vector<Value>& params) {
    StatementLease st(*this, sql);
    // The statement runs to its end here, while `params` lives.
    st.Bind(params, true);
    while (st.Step()) {
    }
    return sqlite3_changes(db_);
}

// Unlike Execute, takes any number of statements and no parameters. Those before a failing one
// stay in effect unless the caller has opened a transaction, as BuildDatabase does.
void Connection::ExecuteScript(const std::string& sql) {
    if (db_ == nullptr) throw Error("The connection is closed");
    char* message = nullptr;
    const int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        // The engine allocates the message, so it is copied first and then given back with
        // sqlite3_free before the throw.
        const std::string text = message != nullptr ? message : sqlite3_errstr(rc);
        sqlite3_free(message);
        throw Error(text, rc);
    }
}

// IMMEDIATE takes the write lock at once, so a competing writer shows up here and not at the first
// change. False means that the lock was not free within `wait` and no transaction is open; a wait
// of 0 gives up immediately. Calling it inside a transaction throws.
bool Connection::BeginWrite(std::chrono::milliseconds wait) {
    if (db_ == nullptr) throw Error("The connection is closed");
    sqlite3_busy_timeout(db_, static_cast<int>(wait.count()));
    char* message = nullptr;
    const int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, &message);
    // Restored before the result is looked at, so that no way out leaves the connection with the
    // caller's waiting time.
    sqlite3_busy_timeout(db_, static_cast<int>(busyTimeout_.count()));
    if (rc == SQLITE_OK) return true;
    const std::string text = message != nullptr ? message : sqlite3_errstr(rc);
    sqlite3_free(message);
    if ((rc & 0xff) == SQLITE_BUSY) return false;
    throw Error(text, rc);
}

void Connection::Rekey(const std::string& newKey) {
    if (db_ == nullptr) throw Error("The connection is closed");
    const int rc = sqlite3_rekey(db_, newKey.data(), static_cast<int>(newKey.size()));
    if (rc != SQLITE_OK) throw Error(EngineMessage(db_, rc), rc);
    // Changed only after the engine has succeeded, so that Reopen uses the key the file really
    // has.
    key_ = newKey;
}

bool Connection::TableExists(std::string_view table) {
    StatementLease st(*this, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE");
    // The vector is a temporary that is gone before Step runs, so the engine has to copy the text;
    // `outlived` must stay false here.
    st.Bind({Value(table)});
    return st.Step();
}

// Asks the engine itself, so a transaction begun through Execute or ExecuteScript counts as well
// as one from BeginWrite.
bool Connection::InTransaction() const {
    return db_ != nullptr && sqlite3_get_autocommit(db_) == 0;
}

// ----------------------------------------------------------------- Recordset

Recordset::Recordset() = default;
// Pending changes are not written on destruction; they need an Update or a move first.
Recordset::~Recordset() = default;

// visit_ keeps counting. The next recordset still starts afresh, because clearing columns_ also
// forgets the row it last saw.
void Recordset::Reset() {
    open_ = false;
    connection_ = nullptr;
    table_.clear();
    columns_.Clear();
    rows_.clear();
    rowIds_.clear();
    pos_ = 0;
    adding_ = false;
    pendingRow_.clear();
    pendingSet_.clear();
}

// Loads the whole table in rowid order. Column 0 of the result is the rowid, kept apart in
// rowIds_, so names and values start at column 1. rows_ and rowIds_ run in parallel, and Update
// and Delete rely on that. open_ is set last, so an exception leaves the recordset closed.
void Recordset::OpenTable(Connection& connection, std::string_view table) {
    Close();
    if (!connection.TableExists(table)) throw Error("The table '" + std::string(table) + "' does not exist");
    StatementLease st(connection, "SELECT rowid, * FROM " + QuoteIdentifier(table) + " ORDER BY rowid");
    std::vector<std::string> names;
    for (int i = 1; i < st.ColumnCount(); ++i) names.push_back(st.ColumnName(i));
    columns_.Assign(std::move(names));
    while (st.Step()) {
        const Value rowId = st.Column(0);
        rowIds_.push_back(rowId.IsInteger() ? rowId.Integer() : 0);
        st.LoadRow(1, rows_.emplace_back());
    }
    connection_ = &connection;
    table_ = std::string(table);
    open_ = true;
}

// table_ stays empty here, and by that RequireTable later refuses AddNew, SetField, Update and
// Delete: a row of a query has no rowid to write back to.
void Recordset::OpenQuery(Connection& connection, std::string_view sql, const std::vector<Value>& params) {
    Close();
    StatementLease st(connection, sql);
    st.Bind(params);
    std::vector<std::string> names;
    for (int i = 0; i < st.ColumnCount(); ++i) names.push_back(st.ColumnName(i));
    columns_.Assign(std::move(names));
    while (st.Step()) st.LoadRow(0, rows_.emplace_back());
    connection_ = &connection;
    open_ = true;
}

void Recordset::Close() {
    Reset();
}

// A row begun with AddNew is counted only after Update has stored it.
int32_t Recordset::RecordCount() const {
    if (!open_) throw Error("The recordset is closed");
    return static_cast<int32_t>(rows_.size());
}

// A closed recordset counts as at its end, so a loop on !AtEnd() does nothing there instead of
// throwing.
bool Recordset::AtEnd() const {
    return !open_ || pos_ >= static_cast<int32_t>(rows_.size());
}

// Throws on an empty recordset, because index 0 is then out of range; check AtEnd or RecordCount
// first.
void Recordset::MoveFirst() {
    MoveTo(0);
}

void Recordset::MoveNext() {
    if (AtEnd()) throw Error(kNoCurrentRow);
    // Leaving a row saves it. If this finishes an AddNew, Update has put pos_ on the new last row,
    // and the step below leads past the end.
    if (!pendingSet_.empty()) Update();
    ++pos_;
    ++visit_;
}

void Recordset::MoveTo(int32_t index) {
    if (!open_) throw Error("The recordset is closed");
    if (index < 0 || index >= static_cast<int32_t>(rows_.size())) throw Error(kNoCurrentRow);
    if (!pendingSet_.empty()) Update();
    pos_ = index;
    // The new number tells ColumnNames::Find that a row's reading starts over, even when the move
    // goes to the row already current.
    ++visit_;
}

// ------------------------------------------------------------- ColumnNames

size_t ColumnNames::NoCaseHash::operator()(std::string_view text) const {
    // An FNV-1a hash over the folded bytes. It has to fold exactly as NoCaseEqual does, or "Name"
    // and "NAME" would land in different buckets and not be found as equal.
    size_t hash = 14695981039346656037ull;
    for (char ch : text) {
        hash ^= FoldAscii(ch);
        hash *= 1099511628211ull;
    }
    return hash;
}

bool ColumnNames::NoCaseEqual::operator()(std::string_view a, std::string_view b) const {
    return EqualNoCase(a, b);
}

// emplace leaves an existing entry alone: for the names Id, Name, ID a search for "id" gives 0,
// and the third column is reachable only by its position.
void ColumnNames::Assign(std::vector<std::string> names) {
    Clear();
    names_ = std::move(names);
    // The first of two names that differ only in case wins, as the engine
    // resolves them.
    for (size_t i = 0; i < names_.size(); ++i) index_.emplace(names_[i], static_cast<int>(i));
}

void ColumnNames::Clear() {
    names_.clear();
    index_.clear();
    order_.clear();
    next_ = 0;
    row_ = -1;
}

// Comparing address and length first turns away most wrong steps without reading any text. The
// remembered pointer is only compared, not followed, so the text behind it may be gone by now.
bool ColumnNames::Matches(const Step& step, std::string_view name) const {
    // The address alone proves nothing: another text may stand where a
    // freed one stood. The name is compared all the same.
    if (step.name != name.data() || step.size != name.size()) return false;
    const std::string& known = names_[static_cast<size_t>(step.index)];
    return known.compare(name) == 0 || EqualNoCase(known, name);
}

// Guesses that each row is read in the order of the earlier ones. If the first row reads Id, Name,
// Age, each goes through index_ and is added to order_; on the next row next_ starts at 0 and all
// three match in turn without hashing. Although const, this changes the remembered order, so two
// threads must not search the same object at once.
int ColumnNames::Find(std::string_view name, int64_t row) const {
    if (row != row_) {
        row_ = row;
        next_ = 0;
    }
    // At its place in the rows before; or a few places on, when this row
    // skipped names that others read.
    constexpr size_t kSkipped = 8;
    // Looks at the expected step and up to eight beyond it. If a row skips Name, Age is found at
    // place 2 while next_ is 1, and next_ then becomes 3.
    for (size_t at = next_; at < order_.size() && at <= next_ + kSkipped; ++at) {
        if (!Matches(order_[at], name)) continue;
        next_ = at + 1;
        return order_[at].index;
    }
    const auto it = index_.find(name);
    // Thrown before the order is touched, so asking for an unknown name does not disturb later
    // rows.
    if (it == index_.end()) throw Error("No column named '" + std::string(name) + "'");
    // A name past the order known so far extends it; one read here only
    // (where the rows before read others) leaves it as it is. A row reads
    // each column once or twice: the order stays within that.
    if (next_ == order_.size() && order_.size() < 2 * names_.size()) {
        // Keeps the address and length of the caller's text, not a copy. With 3 columns the order
        // stops growing at 6 steps, and names beyond it go through index_ each time.
        order_.push_back({name.data(), name.size(), it->second});
        ++next_;
    }
    return it->second;
}

// ----------------------------------------------------------------- Recordset (columns)

int Recordset::ColumnIndex(std::string_view column) const {
    return columns_.Find(column, visit_);
}

bool Recordset::HasColumn(std::string_view column) const {
    return columns_.Contains(column);
}

// The reference points into the recordset's own storage, so it must not be kept across a move, an
// edit, an Update, a Delete or a Close.
const Value& Recordset::Field(std::string_view column) const {
    if (!open_) throw Error("The recordset is closed");
    const int index = ColumnIndex(column);
    // Pending values come first, so a caller reads back what it has just set. This stands before
    // the AtEnd test because a row being added can be read in an empty table too.
    if (adding_ || !pendingSet_.empty()) return pendingRow_[static_cast<size_t>(index)];
    if (AtEnd()) throw Error(kNoCurrentRow);
    return rows_[static_cast<size_t>(pos_)][static_cast<size_t>(index)];
}

void Recordset::RequireTable(const char* operation) const {
    if (!open_) throw Error("The recordset is closed");
    if (table_.empty()) throw Error(std::string(operation) + " needs a recordset opened on a whole table");
}

// An edit pending on the current row is written first, but an earlier AddNew not yet stored is
// dropped and begun again. pos_ stays where it is until Update succeeds.
void Recordset::AddNew() {
    RequireTable("AddNew");
    if (!pendingSet_.empty() && !adding_) Update();
    adding_ = true;
    ++visit_;
    pendingRow_.assign(columns_.Names().size(), Value());
    // All flags are false, yet the vector is not empty, and that is what marks a pending row: an
    // Update straight after AddNew still inserts one.
    pendingSet_.assign(columns_.Names().size(), false);
}

void Recordset::SetField(std::string_view column, Value value) {
    RequireTable("SetField");
    // Looked up before anything changes, so an unknown column throws without starting an edit.
    const int index = ColumnIndex(column);
    if (!adding_ && pendingSet_.empty()) {
        if (AtEnd()) throw Error(kNoCurrentRow);
        // The first change to a row copies all of it, so that Field can also answer for columns
        // left alone. rows_ itself changes only once Update has succeeded.
        pendingRow_ = rows_[static_cast<size_t>(pos_)];
        pendingSet_.assign(columns_.Names().size(), false);
    }
    pendingRow_[static_cast<size_t>(index)] = std::move(value);
    pendingSet_[static_cast<size_t>(index)] = true;
}

// Writes only the columns that were set. With Name and Age set in table T, an edit runs UPDATE "T"
// SET "Name" = ?, "Age" = ? WHERE rowid = ?, and an addition runs INSERT INTO "T" ("Name", "Age")
// VALUES (?, ?). With nothing pending it returns without touching the database.
void Recordset::Update() {
    RequireTable("Update");
    if (pendingSet_.empty()) return;
    std::vector<Value> params;
    std::string names;
    std::string marks;
    const auto& columns = columns_.Names();
    for (size_t i = 0; i < columns.size(); ++i) {
        if (!pendingSet_[i]) continue;
        if (!names.empty()) {
            names += ", ";
            marks += ", ";
        }
        names += QuoteIdentifier(columns[i]) + (adding_ ? "" : " = ?");
        marks += "?";
        params.push_back(pendingRow_[i]);
    }
    // Clear the pending state first: a failed write must not be retried by
    // the next move.
    auto row = std::move(pendingRow_);
    const bool adding = adding_;
    adding_ = false;
    pendingRow_.clear();
    pendingSet_.clear();
    if (adding) {
        // SQL does not allow an empty column list, so a row with nothing set needs the DEFAULT
        // VALUES form.
        const std::string sql = params.empty() ? "INSERT INTO " + QuoteIdentifier(table_) + " DEFAULT VALUES"
                                               : "INSERT INTO " + QuoteIdentifier(table_) + " (" + names +
                                                     ") VALUES (" + marks + ")";
        connection_->Execute(sql, params);
        rows_.push_back(std::move(row));
        // Has to be read right after the insert, because the next insert on this connection
        // replaces it. Later edits of the new row find it by this number.
        rowIds_.push_back(sqlite3_last_insert_rowid(connection_->Handle()));
        pos_ = static_cast<int32_t>(rows_.size()) - 1;
        ++visit_;
    } else {
        // The rowid goes in last, since its mark follows those of the SET list.
        params.push_back(Value(rowIds_[static_cast<size_t>(pos_)]));
        connection_->Execute("UPDATE " + QuoteIdentifier(table_) + " SET " + names + " WHERE rowid = ?",
                             params);
        rows_[static_cast<size_t>(pos_)] = std::move(row);
    }
}

// Drops pending changes without writing them. pos_ does not move: deleting at 1 of rows 0 to 2
// makes the former row 2 current, so a MoveNext afterwards would skip it. After deleting the last
// row the recordset is at its end.
void Recordset::Delete() {
    RequireTable("Delete");
    if (AtEnd()) throw Error(kNoCurrentRow);
    adding_ = false;
    pendingRow_.clear();
    pendingSet_.clear();
    connection_->Execute("DELETE FROM " + QuoteIdentifier(table_) + " WHERE rowid = ?",
                         {Value(rowIds_[static_cast<size_t>(pos_)])});
    // Both vectors lose the same place, and only after the database has deleted the row, so they
    // stay parallel when Execute throws.
    rows_.erase(rows_.begin() + pos_);
    rowIds_.erase(rowIds_.begin() + pos_);
    ++visit_;
}

// ----------------------------------------------------------------- RowReader

RepeatedStatement::RepeatedStatement(Connection& connection, std::string_view sql)
    : lease_(std::make_unique<StatementLease>(connection, sql)) {}

// Defined here because unique_ptr needs the complete StatementLease to destroy it; the same holds
// for the moves and for RowReader below.
RepeatedStatement::~RepeatedStatement() = default;
RepeatedStatement::RepeatedStatement(RepeatedStatement&& other) noexcept = default;
RepeatedStatement& RepeatedStatement::operator=(RepeatedStatement&& other) noexcept = default;

// Keeps one lease over many runs, so Release does not tidy up between them and `ready` does it
// instead. It is set up before Bind, so a failed binding or step also leaves the statement ready
// for the next run. An object that was moved from has no lease and must not be run.
int RepeatedStatement::Run(const std::vector<Value>& params) {
    sqlite3_stmt* stmt = lease_->Handle();
    struct Ready {
        sqlite3_stmt* stmt;
        // The texts bound are the caller's: none stays bound past the run.
        ~Ready() {
            sqlite3_reset(stmt);
            sqlite3_clear_bindings(stmt);
        }
    } ready{stmt};
    lease_->Bind(params, true);
    while (lease_->Step()) {
    }
    return sqlite3_changes(sqlite3_db_handle(stmt));
}

RowReader::RowReader(Connection& connection, std::string_view sql, const std::vector<Value>& params)
    : lease_(std::make_unique<StatementLease>(connection, sql)) {
    // The rows are stepped after this constructor has returned, when `params` may be gone, so the
    // engine copies the texts.
    lease_->Bind(params);
    columnCount_ = lease_->ColumnCount();
}

RowReader::~RowReader() = default;
RowReader::RowReader(RowReader&& other) noexcept = default;
RowReader& RowReader::operator=(RowReader&& other) noexcept = default;

bool RowReader::Step() {
    // Cleared before stepping, so that after an exception Field and Column report no current row
    // instead of old values.
    row_ = false;
    loaded_ = false;
    ++steps_;
    // After the end or an error the lease is gone and each further call returns false; stepping a
    // finished statement again could start the query over.
    if (!lease_) return false;
    try {
        row_ = lease_->Step();
    } catch (...) {
        lease_.reset();
        throw;
    }
    // The last row read: the kept statement serves the next caller at once.
    if (!row_) lease_.reset();
    return row_;
}

// Compares the names one by one, so it is best called once before the loop and its result used
// with Column, Integer or Text. It works before the first Step, but not after the last row, when
// the lease has been given back.
int RowReader::ColumnIndex(std::string_view name) const {
    if (!lease_) throw Error("The rows have ended");
    for (int i = 0; i < columnCount_; ++i) {
        const char* column = sqlite3_column_name(lease_->Handle(), i);
        if (column != nullptr && EqualNoCase(column, name)) return i;
    }
    throw Error("No column named '" + std::string(name) + "'");
}

// Reads the names at the first call and a row's values at the first call on that row, so a caller
// that uses only positions pays for neither. The values of the next row overwrite these in place,
// so a reference must not be kept beyond the row.
const Value& RowReader::Field(std::string_view column) const {
    if (!row_) throw Error(kNoCurrentRow);
    if (names_.Names().empty() && columnCount_ > 0) {
        std::vector<std::string> names;
        for (int i = 0; i < columnCount_; ++i) names.push_back(lease_->ColumnName(i));
        names_.Assign(std::move(names));
    }
    const int index = names_.Find(column, steps_);
    if (!loaded_) {
        lease_->LoadRow(0, values_);
        loaded_ = true;
    }
    return values_[static_cast<size_t>(index)];
}

// The common gate for access by position. row_ is true only while the lease is held, so the handle
// is valid, and the range is tested because the engine leaves a wrong column index undefined.
sqlite3_stmt* RowReader::Current(int index) const {
    if (!row_) throw Error(kNoCurrentRow);
    if (index < 0 || index >= ColumnCount()) throw Error("No column " + std::to_string(index));
    return lease_->Handle();
}

Value RowReader::Column(int index) const {
    return StatementLease::ColumnValue(Current(index), index);
}

// The type is tested first because the engine would convert silently: a real 3.0 or the text "3"
// gives false here and leaves `value` untouched.
bool RowReader::Integer(int index, int64_t& value) const {
    sqlite3_stmt* stmt = Current(index);
    if (sqlite3_column_type(stmt, index) != SQLITE_INTEGER) return false;
    value = sqlite3_column_int64(stmt, index);
    return true;
}

// The view points into the engine's memory and ends with the next Step or with the reader; copy it
// to keep it. A null, number or blob gives false and leaves `value` as it was.
bool RowReader::Text(int index, std::string_view& value) const {
    sqlite3_stmt* stmt = Current(index);
    if (sqlite3_column_type(stmt, index) != SQLITE_TEXT) return false;
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, index));
    value =
        std::string_view(text != nullptr ? text : "", static_cast<size_t>(sqlite3_column_bytes(stmt, index)));
    return true;
}

// ------------------------------------------------------------------- helpers

void BuildDatabase(const std::filesystem::path& file, const std::string& key,
                   const std::vector<std::filesystem::path>& scripts) {
    // The database is built under a second name in the same directory, app.db.building for app.db,
    // and renamed when complete. A failure on the way leaves whatever stands at `file` as it was.
    auto building = file;
    building += ".building";
    std::error_code ec;
    // Removes what an interrupted build may have left, since Create refuses a file that exists.
    // The error code is not looked at because usually there is nothing to remove.
    std::filesystem::remove(building, ec);
    {
        // The inner block ends the connection before the permissions and the rename, so the file
        // is no longer open when it moves.
        Connection connection;
        connection.Create(building, key);
        try {
            // One transaction spans all scripts, so they must not contain a BEGIN of their own:
            // the engine refuses a nested one, and the build would fail.
            connection.ExecuteScript("BEGIN");
            for (const auto& script : scripts) {
                std::ifstream in(script, std::ios::binary);
                if (!in) throw Error("Cannot read the script " + script.string());
                std::ostringstream text;
                text << in.rdbuf();
                connection.ExecuteScript(text.str());
            }
            connection.ExecuteScript("COMMIT");
        } catch (...) {
            // Closed first, so that the transaction is rolled back and the file released before it
            // is removed.
            connection.Close();
            std::filesystem::remove(building, ec);
            throw;
        }
    }
    // Its rows may hold secrets: the owner's alone.
    std::filesystem::permissions(building,
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // Comes last, so the file has its narrow permissions before it appears under its final name. A
    // file already standing there is replaced.
    std::filesystem::rename(building, file);
}

}  // namespace db
