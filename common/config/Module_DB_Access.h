// The configuration database connection: the one connection and the one
// shared recordset each program holds, the database files, the database
// password setting, and the reading convention every loader follows.
//
// How the other database code uses this module:
//   - Whole tables:  if (OpenRecset("UserGroup") != 0) { auto& rs = SharedRecordset(); ... }
//     OpenRecset reopens a closed connection and closes what the shared
//     recordset held before.
//   - Reading queries: OpenQuery("SELECT * FROM Pattern WHERE sOwner = ?", {owner});
//     then walk SharedRecordset(). Outside text is always a bound parameter.
//   - Changing queries: SharedConnection().Execute("DELETE FROM Pattern WHERE sOwner = ?", {owner});
//   - Column reads in loaders: ColumnReader (below) logs a failed conversion
//     under the loader's source, leaves the field as it was, and goes on.
// All calls come from the user-interface thread. A procedure must not open
// the shared recordset again while it still walks it; code that needs a
// second result at the same time uses its own db::Recordset on
// SharedConnection().
#pragma once

#include "platform/db/Database.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Module_DB_Access {

// The database password an installation starts with (the password of the
// shipped template); an installation may change it (ChangeDatabasePassword).
inline constexpr const char* kShippedDatabasePassword = "50394162";
// The structure version that both programs expect in BasicDefault.sDBVer.
inline constexpr const char* kDatabaseVersion = "1.0.0.32";

std::filesystem::path DatabaseFolder();  // <g_AppPath>/Database
std::filesystem::path DatabaseFile();    // .../Database.mdb
std::filesystem::path TemplateFile();    // .../Database.mdb.tmp
// The template shipped beside the programs (<program folder>/Database/
// Database.mdb.tmp): an installation folder elsewhere (CADDOW_HOME) starts
// from a copy of it.
std::filesystem::path ShippedTemplateFile();
std::filesystem::path PasswordSettingFile();  // .../Database.password (protected, owner only)

// The installation's database password setting: the shipped value until it
// is changed.
std::string DatabasePassword();
// Re-keys Database.mdb and Database.mdb.tmp (those that exist) and stores the
// new setting. The shared connection is closed for the change and opened
// again when it was open. Returns 1 on success, 0 when nothing was changed
// (logged under "Module_DB_Access - ChangeDatabasePassword").
int16_t ChangeDatabasePassword(const std::string& newPassword);

// The page cache of the shared connection.
inline constexpr int kCacheKiB = 64 * 1024;
// The settings the shared connection applies at every open: write-ahead
// log with normal sync, and its page cache.
std::vector<std::string> ConnectionSettings();

// Renames a database file together with its write-ahead log (the
// shared-memory index beside it is removed). Throws
// std::filesystem::filesystem_error.
void MoveDatabaseFile(const std::filesystem::path& from, const std::filesystem::path& to);
// Removes the journal, write-ahead log and index left beside `file` when
// the file itself is gone, before a new file takes its name.
void RemoveStaleCompanions(const std::filesystem::path& file);

// Replaces the shared connection and recordset by new objects and opens the
// database with the password setting. 1 when open, 0 on failure (logged
// under "Module_DB_Access - InitialDB"; LastOpenStatus() tells why).
int16_t InitialDB();
db::OpenStatus LastOpenStatus();

// Opens the whole table `TableName` in the shared recordset (reopening a
// closed connection, closing the previous result). 1 when open, 0 on failure
// (logged under "Module_DB_Access - OpenRecset").
int16_t OpenRecset(const std::string& TableName);

// Closes the shared recordset, then the connection; each step on its own.
void CloseDB();
// Drops the shared connection and recordset (which closes them); InitialDB
// creates new ones.
void ReleaseDBObject();

// `Count` characters "0": the recording map of time without recording
// (360 for an hour). Empty for 0 or less.
std::string GetZeroString(int16_t Count);

// The shared objects. Throw db::Error after ReleaseDBObject (until the next
// InitialDB).
db::Connection& SharedConnection();
db::Recordset& SharedRecordset();

// The shared connection, opened again first when it was closed (for
// changing statements). Throws db::Error when it cannot be opened.
db::Connection& OpenConnection();

// Runs a reading query with bound parameters in the shared recordset,
// reopening a closed connection and closing the previous result first.
// Throws db::Error; the caller logs under its own source.
void OpenQuery(const std::string& sql, const std::vector<db::Value>& params = {});

// Writes one system-log line for the database code (Module_Log::LogError)
// and tells the observer, when one is set (tests count the lines with it).
void LogDbError(const std::string& source, const std::string& description);
// The source of one of this module's procedures in the log:
// "Module_DB_Access - <procedure>".
std::string ProcedureSource(const char* procedure);
// LogDbError for one of this module's procedures.
void LogFailure(const char* procedure, const std::string& description);
inline void LogFailure(const char* procedure, const std::exception& e) {
    LogFailure(procedure, std::string(e.what()));
}
using LogObserver = std::function<void(const std::string& source, const std::string& description)>;
void SetLogObserver(LogObserver observer);

// Splits `text` at every `separator` (all parts, empty ones included; an
// empty text gives one empty part).
std::vector<std::string> SplitText(const std::string& text, char separator);
// parts[index], or throws db::Error("Subscript out of range").
const std::string& PartAt(const std::vector<std::string>& parts, size_t index);
// The same parts as views of `text`, into `parts` (cleared first): for a
// text split in every row of a table, without copying its parts.
void SplitView(std::string_view text, char separator, std::vector<std::string_view>& parts);
std::string_view PartAt(const std::vector<std::string_view>& parts, size_t index);

// Reads columns of the current row of a recordset (or of a row reader, for
// tables of many rows) into fields, following the loaders' convention: a
// read that fails (missing column, no current row, NULL in a number or
// flag, a value out of range) is logged through
// Module_Log::LogError(source, description), leaves the field as it was, and
// returns false. Texts read NULL as the empty text.
class ColumnReader {
public:
    ColumnReader(const db::Recordset& rs, std::string source) : rs_(&rs), source_(std::move(source)) {}
    ColumnReader(const db::RowReader& rows, std::string source) : rows_(&rows), source_(std::move(source)) {}

    bool Int16(std::string_view column, int16_t& field) const;
    bool Int32(std::string_view column, int32_t& field) const;
    bool Flag(std::string_view column, int16_t& field) const;
    bool Text(std::string_view column, std::string& field) const;
    // A text in which NULL is a failure.
    bool TextNotNull(std::string_view column, std::string& field) const;
    // A stored secret: a protected value is revealed, a legacy plain value
    // taken as it is. A value that does not open is logged without itself.
    bool Secret(std::string_view column, std::string& field) const;
    // The raw value (or nullptr after a logged failure).
    const db::Value* Raw(std::string_view column) const;

    // Runs one step of a loader; a thrown error is logged as above.
    template <typename Step>
    bool Try(Step&& step) const {
        try {
            if (!failAll_.empty()) throw db::Error(failAll_);
            step();
            return true;
        } catch (const std::exception& e) {
            Log(e.what());
            return false;
        }
    }
    // While set, every read fails with `description` and writes nothing:
    // for a row whose target record does not exist ("Subscript out of range").
    void FailEveryRead(std::string description) { failAll_ = std::move(description); }
    void ClearFailure() { failAll_.clear(); }

    const std::string& Source() const { return source_; }
    void Log(const std::string& description) const;

private:
    template <typename T, typename Convert>
    bool Read(std::string_view column, T& field, Convert convert) const;
    template <typename Apply>
    bool ReadWith(std::string_view column, Apply apply) const;

    const db::Value& Field(std::string_view column) const {
        return rs_ != nullptr ? rs_->Field(column) : rows_->Field(column);
    }

    const db::Recordset* rs_ = nullptr;
    const db::RowReader* rows_ = nullptr;
    std::string source_;
    std::string failAll_;
};

// Copies `from` to `to` under the temporary name "<to>.new", readable and
// writable by the owner only, and renames it into place: a full disk or a
// crash never leaves a partial `to`. Throws std::filesystem::filesystem_error.
void CopyPrivately(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace Module_DB_Access
