#include "setup/event/ExportWriter.h"

#include "common/runtime/Module_PublicFunction_Time.h"
#include "platform/rt/Codec.h"
#include "setup/event/JetFile.h"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>

namespace ExportWriter {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
constexpr size_t kFlushAt = 64 * 1024;

std::string TwoDigits(int value) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d", value);
    return text;
}

// Length of the valid UTF-8 sequence at text[i], 0 when there is none or
// it is a NUL.
size_t SequenceLength(std::string_view text, size_t i) {
    return text[i] == '\0' ? 0 : rt::Utf8SequenceLength(text, i);
}

// The kind's table in the database form, its columns in row order.
const char* TableName(Kind kind) {
    return kind == Kind::Event ? "EVENTLOG" : "SYSTEMLOG";
}

std::vector<JetFile::Column> TableColumns(Kind kind) {
    using JetFile::ColumnType;
    if (kind == Kind::Event)
        return {{"EventTime", ColumnType::Text, 50},
                {"Zelm", ColumnType::Long},
                {"CH", ColumnType::Long},
                {"Event_Mode", ColumnType::Text, 50},
                {"TriggerID", ColumnType::Long}};
    return {{"LogTime", ColumnType::Text, 50},
            {"LoginUser", ColumnType::Text, 50},
            {"Description", ColumnType::Text, 255}};
}

}  // namespace

std::string FileName(Kind kind, Format format, modTimeZone::DateTime local, int suffix) {
    const modTimeZone::DateFields f = modTimeZone::SplitDateTime(local);
    char year[8];
    std::snprintf(year, sizeof year, "%04d", f.Year);
    std::string name = kind == Kind::Event ? "Event" : "SystemLog";
    name += "_Export_";
    name += year + TwoDigits(f.Month) + TwoDigits(f.Day) + TwoDigits(f.Hour) + TwoDigits(f.Minute) +
            TwoDigits(f.Second);
    if (suffix > 1) name += "_" + std::to_string(suffix);
    return name + (format == Format::Mdb ? ".mdb" : ".csv");
}

std::string JoinFolder(const std::string& folder, const std::string& name) {
    if (!folder.empty() && folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

std::string_view Header(Kind kind) {
    return kind == Kind::Event ? "EventTime,Zelm,CH,Event_Mode,TriggerID" : "LogTime,User,Description";
}

std::string CsvField(std::string_view value) {
    if (value.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(value);
    std::string quoted = "\"";
    for (char c : value) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

bool MakeValidUtf8(std::string& text) {
    size_t i = 0;
    while (i < text.size() && SequenceLength(text, i) == 1) ++i;
    if (i == text.size()) return false;  // plain ASCII, the common case
    std::string mended = text.substr(0, i);
    bool replaced = false;
    while (i < text.size()) {
        const size_t length = SequenceLength(text, i);
        if (length == 0) {
            mended += kReplacement;
            replaced = true;
            ++i;
        } else {
            mended.append(text, i, length);
            i += length;
        }
    }
    if (replaced) text = std::move(mended);
    return replaced;
}

std::string RowTimeText(int32_t utcSeconds) {
    return Module_PublicFunction::GeneralDateText(modTimeZone::UTCtoLocal({utcSeconds}));
}

File::File() = default;

File::~File() {
    Abort();
}

int File::cut() const {
    return table_ ? table_->cut() : 0;
}

bool File::Create(const std::string& folder, Kind kind, Format format, modTimeZone::DateTime local) {
    Abort();
    failed_ = false;
    replaced_ = 0;
    buffer_.clear();
    format_ = format;
    table_.reset();
    if (folder.empty()) return false;
    // A name taken already, by an earlier export or anything else, is never
    // opened: the next free suffix is made instead. The file holds user
    // names and the event history: its owner's alone, as the database is.
    for (int suffix = 1; suffix <= 1000; ++suffix) {
        std::string path = JoinFolder(folder, FileName(kind, format, local, suffix));
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            fd_ = fd;
            path_ = std::move(path);
            if (format == Format::Mdb) {
                table_ =
                    std::make_unique<JetFile::Writer>(fd, TableName(kind), TableColumns(kind), local.Seconds);
            } else {
                buffer_.assign(Header(kind));
                buffer_ += "\r\n";
            }
            return true;
        }
        if (errno != EEXIST) return false;
    }
    return false;
}

bool File::WriteRow(std::vector<Field> fields) {
    if (fd_ < 0 || failed_) return false;
    for (Field& field : fields)
        if (auto* text = std::get_if<std::string>(&field); text && MakeValidUtf8(*text)) ++replaced_;
    if (table_) {
        std::vector<JetFile::Value> values;
        values.reserve(fields.size());
        for (Field& field : fields) {
            if (auto* text = std::get_if<std::string>(&field))
                values.emplace_back(std::move(*text));
            else
                values.emplace_back(std::get<int32_t>(field));
        }
        if (!table_->AddRow(values)) failed_ = true;
        return !failed_;
    }
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) buffer_ += ',';
        if (const auto* text = std::get_if<std::string>(&fields[i]))
            buffer_ += CsvField(*text);
        else
            buffer_ += std::to_string(std::get<int32_t>(fields[i]));
    }
    buffer_ += "\r\n";
    if (buffer_.size() >= kFlushAt) {
        std::string bytes;
        bytes.swap(buffer_);
        return Write(bytes);
    }
    return true;
}

bool File::Write(std::string_view bytes) {
    while (!bytes.empty() && !failed_) {
        const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            failed_ = true;
            break;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return !failed_;
}

bool File::Finish() {
    if (fd_ < 0) return false;
    if (table_) {
        if (!failed_ && !table_->Finish()) failed_ = true;
    } else {
        std::string bytes;
        bytes.swap(buffer_);
        Write(bytes);
    }
    if (::close(fd_) != 0) failed_ = true;
    fd_ = -1;
    if (failed_) {
        ::unlink(path_.c_str());
        path_.clear();
        return false;
    }
    return true;
}

void File::Abort() {
    if (fd_ < 0) return;
    ::close(fd_);
    fd_ = -1;
    ::unlink(path_.c_str());
    path_.clear();
    buffer_.clear();
    table_.reset();
}

}  // namespace ExportWriter
