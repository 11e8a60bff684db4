#include "common/config/Module_DB_Access.h"

#include "common/runtime/StateReset.h"

#include "common/config/InstallSecrets.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/Module_Log.h"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <fstream>
#include <memory>
#include <sstream>

namespace Module_DB_Access {

namespace {

std::unique_ptr<db::Connection> s_connection = std::make_unique<db::Connection>();
std::unique_ptr<db::Recordset> s_recordset = std::make_unique<db::Recordset>();
db::OpenStatus s_lastStatus = db::OpenStatus::kMissing;
LogObserver s_logObserver;

const StateReset::Group kDbAccessReset([] {
    s_recordset = std::make_unique<db::Recordset>();
    s_connection = std::make_unique<db::Connection>();
    s_lastStatus = db::OpenStatus::kMissing;
    StateReset::Renew(s_logObserver);
});

void EnsureConnectionOpen() {
    OpenConnection();
}

}  // namespace

std::filesystem::path DatabaseFolder() {
    return std::filesystem::path(g_AppPath) / "Database";
}
std::filesystem::path DatabaseFile() {
    return DatabaseFolder() / "Database.mdb";
}
std::filesystem::path TemplateFile() {
    return DatabaseFolder() / "Database.mdb.tmp";
}
std::filesystem::path ShippedTemplateFile() {
    return std::filesystem::path(AppGlobals::ProgramFolder()) / "Database" / "Database.mdb.tmp";
}
std::filesystem::path PasswordSettingFile() {
    return DatabaseFolder() / "Database.password";
}

std::string DatabasePassword() {
    return InstallSecrets::ReadProtectedSetting(PasswordSettingFile(), kShippedDatabasePassword);
}

int16_t ChangeDatabasePassword(const std::string& newPassword) {
    const bool wasOpen = s_connection != nullptr && s_connection->IsOpen();
    std::vector<std::filesystem::path> done;
    std::string oldPassword;
    try {
        if (newPassword.empty()) throw db::Error("The database password must not be empty");
        oldPassword = DatabasePassword();
        CloseDB();
        for (const auto& file : {TemplateFile(), DatabaseFile()}) {
            if (!std::filesystem::exists(file)) continue;
            db::Connection connection;
            std::string error;
            if (connection.Open(file, oldPassword, &error) != db::OpenStatus::kOpen) throw db::Error(error);
            connection.Rekey(newPassword);
            done.push_back(file);
        }
        InstallSecrets::WriteProtectedSetting(PasswordSettingFile(), newPassword);
    } catch (const std::exception& e) {
        LogFailure("ChangeDatabasePassword", e.what());
        for (const auto& file : done) {  // put back what was changed
            db::Connection connection;
            if (connection.Open(file, newPassword) == db::OpenStatus::kOpen) {
                try {
                    connection.Rekey(oldPassword);
                } catch (const std::exception& again) {
                    LogFailure("ChangeDatabasePassword", again.what());
                }
            }
        }
        if (wasOpen) InitialDB();
        return 0;
    }
    if (wasOpen) InitialDB();
    return 1;
}

int16_t InitialDB() {
    try {
        s_recordset.reset();
        s_connection.reset();
        s_connection = std::make_unique<db::Connection>();
        s_recordset = std::make_unique<db::Recordset>();
        s_lastStatus = db::OpenStatus::kFailed;
        s_connection->SetOpenStatements(ConnectionSettings());
        std::string error;
        s_lastStatus = s_connection->Open(DatabaseFile(), DatabasePassword(), &error);
        if (s_lastStatus != db::OpenStatus::kOpen) {
            LogFailure("InitialDB", error);
            return 0;
        }
        return 1;
    } catch (const std::exception& e) {
        LogFailure("InitialDB", e.what());
        return 0;
    }
}

std::vector<std::string> ConnectionSettings() {
    // A commit appends to the write-ahead log and is not synced on its own:
    // a committed change survives the program's end, even by kill -9, and
    // live events are stored at many thousands a second. A power failure
    // may lose the newest commits but never damages the file.
    return {"PRAGMA journal_mode = WAL", "PRAGMA synchronous = NORMAL",
            "PRAGMA cache_size = " + std::to_string(-kCacheKiB)};
}

void MoveDatabaseFile(const std::filesystem::path& from, const std::filesystem::path& to) {
    namespace fs = std::filesystem;
    fs::rename(from, to);
    // The write-ahead log goes with its file (it may hold the newest
    // commits); the shared-memory index is rebuilt from it when opened.
    for (const char* suffix : {"-wal", "-shm"}) {
        auto companion = from;
        companion += suffix;
        std::error_code ec;
        if (!fs::exists(companion, ec)) continue;
        auto target = to;
        target += suffix;
        if (std::string(suffix) == "-wal")
            fs::rename(companion, target);
        else
            fs::remove(companion, ec);
    }
}

void RemoveStaleCompanions(const std::filesystem::path& file) {
    // A log left without its file would be read into the next file placed
    // under that name.
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        auto companion = file;
        companion += suffix;
        std::error_code ignored;
        std::filesystem::remove(companion, ignored);
    }
}

db::OpenStatus LastOpenStatus() {
    return s_lastStatus;
}

int16_t OpenRecset(const std::string& TableName) {
    try {
        EnsureConnectionOpen();
        auto& rs = SharedRecordset();
        if (rs.IsOpen()) rs.Close();
        rs.OpenTable(SharedConnection(), TableName);
        return 1;
    } catch (const std::exception& e) {
        LogFailure("OpenRecset", e.what());
        return 0;
    }
}

db::Connection& OpenConnection() {
    auto& connection = SharedConnection();
    if (connection.IsOpen()) return connection;
    std::string error;
    if (connection.Reopen(&error) != db::OpenStatus::kOpen) throw db::Error(error);
    return connection;
}

void OpenQuery(const std::string& sql, const std::vector<db::Value>& params) {
    EnsureConnectionOpen();
    auto& rs = SharedRecordset();
    if (rs.IsOpen()) rs.Close();
    rs.OpenQuery(SharedConnection(), sql, params);
}

void CloseDB() {
    try {
        if (SharedRecordset().IsOpen()) SharedRecordset().Close();
    } catch (const std::exception& e) {
        LogFailure("CloseDB", e.what());
    }
    try {
        if (SharedConnection().IsOpen()) SharedConnection().Close();
    } catch (const std::exception& e) {
        LogFailure("CloseDB", e.what());
    }
}

void ReleaseDBObject() {
    s_recordset.reset();
    s_connection.reset();
}

std::string GetZeroString(int16_t Count) {
    return Count > 0 ? std::string(static_cast<size_t>(Count), '0') : "";
}

db::Connection& SharedConnection() {
    if (s_connection == nullptr) throw db::Error("The database connection has been released");
    return *s_connection;
}

db::Recordset& SharedRecordset() {
    if (s_recordset == nullptr) throw db::Error("The shared recordset has been released");
    return *s_recordset;
}

std::string ProcedureSource(const char* procedure) {
    return std::string("Module_DB_Access - ") + procedure;
}

void LogFailure(const char* procedure, const std::string& description) {
    LogDbError(ProcedureSource(procedure), description);
}

void LogDbError(const std::string& source, const std::string& description) {
    Module_Log::LogError(source, description);
    if (s_logObserver) s_logObserver(source, description);
}

void SetLogObserver(LogObserver observer) {
    s_logObserver = std::move(observer);
}

void SplitView(std::string_view text, char separator, std::vector<std::string_view>& parts) {
    parts.clear();
    size_t start = 0;
    for (;;) {
        const size_t at = text.find(separator, start);
        parts.push_back(
            text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) return;
        start = at + 1;
    }
}

std::vector<std::string> SplitText(const std::string& text, char separator) {
    std::vector<std::string_view> views;
    SplitView(text, separator, views);
    return {views.begin(), views.end()};
}

namespace {
template <typename Parts>
const auto& PartOf(const Parts& parts, size_t index) {
    if (index >= parts.size()) throw db::Error("Subscript out of range");
    return parts[index];
}
}  // namespace

const std::string& PartAt(const std::vector<std::string>& parts, size_t index) {
    return PartOf(parts, index);
}

std::string_view PartAt(const std::vector<std::string_view>& parts, size_t index) {
    return PartOf(parts, index);
}

// -------------------------------------------------------------- ColumnReader

void ColumnReader::Log(const std::string& description) const {
    LogDbError(source_, description);
}

template <typename Apply>
bool ColumnReader::ReadWith(std::string_view column, Apply apply) const {
    // The same as Try, kept apart for the one call of every field of every
    // row of a list.
    try {
        if (!failAll_.empty()) throw db::Error(failAll_);
        apply(Field(column));
        return true;
    } catch (const std::exception& e) {
        Log(e.what());
        return false;
    }
}

template <typename T, typename Convert>
bool ColumnReader::Read(std::string_view column, T& field, Convert convert) const {
    return ReadWith(column, [&](const db::Value& v) { field = convert(v); });
}

const db::Value* ColumnReader::Raw(std::string_view column) const {
    const db::Value* value = nullptr;
    Try([&] { value = &Field(column); });
    return value;
}

bool ColumnReader::Int16(std::string_view column, int16_t& field) const {
    return Read(column, field, [](const db::Value& v) { return v.ToInt16(); });
}

bool ColumnReader::Int32(std::string_view column, int32_t& field) const {
    return Read(column, field, [](const db::Value& v) { return v.ToInt32(); });
}

bool ColumnReader::Flag(std::string_view column, int16_t& field) const {
    return Read(column, field, [](const db::Value& v) { return v.ToFlag(); });
}

bool ColumnReader::Text(std::string_view column, std::string& field) const {
    // A text goes straight into the field, which keeps its buffer.
    return ReadWith(column, [&field](const db::Value& v) {
        if (v.IsText())
            field.assign(v.Text());
        else
            field = v.ToText();
    });
}

bool ColumnReader::TextNotNull(std::string_view column, std::string& field) const {
    return Read(column, field, [](const db::Value& v) { return v.ToTextNotNull(); });
}

bool ColumnReader::Secret(std::string_view column, std::string& field) const {
    return Read(column, field, [](const db::Value& v) { return InstallSecrets::RevealSecret(v.ToText()); });
}

void CopyPrivately(const std::filesystem::path& from, const std::filesystem::path& to) {
    namespace fs = std::filesystem;
    auto temp = to;
    temp += ".new";
    std::error_code ignored;
    fs::remove(temp, ignored);
    try {
        // Created readable by the owner alone before a byte is copied.
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0)
            throw fs::filesystem_error("Cannot create", temp,
                                       std::error_code(errno, std::generic_category()));
        ::close(fd);
        fs::copy_file(from, temp, fs::copy_options::overwrite_existing);
        fs::permissions(temp, fs::perms::owner_read | fs::perms::owner_write);
        const int sync = ::open(temp.c_str(), O_RDONLY | O_CLOEXEC);
        if (sync >= 0) {
            ::fsync(sync);
            ::close(sync);
        }
        fs::rename(temp, to);
    } catch (...) {
        fs::remove(temp, ignored);
        throw;
    }
}

}  // namespace Module_DB_Access
