#include "setup/event/ExportWriter.h"

#include "common/runtime/Module_PublicFunction_Time.h"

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

// Length of the valid UTF-8 sequence at text[i], 0 when there is none.
size_t SequenceLength(std::string_view text, size_t i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    if (lead == 0) return 0;
    if (lead < 0x80) return 1;
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;   // no overlong form
        if (lead == 0xED) high = 0x9F;  // no surrogate
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;  // not above U+10FFFF
    } else {
        return 0;
    }
    if (i + length > text.size()) return 0;
    if (byte(i + 1) < low || byte(i + 1) > high) return 0;
    for (size_t k = 2; k < length; ++k)
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
    return length;
}

}  // namespace

std::string FileName(Kind kind, modTimeZone::DateTime local, int suffix) {
    const modTimeZone::DateFields f = modTimeZone::SplitDateTime(local);
    char year[8];
    std::snprintf(year, sizeof year, "%04d", f.Year);
    std::string name = kind == Kind::Event ? "Event" : "SystemLog";
    name += "_Export_";
    name += year + TwoDigits(f.Month) + TwoDigits(f.Day) + TwoDigits(f.Hour) + TwoDigits(f.Minute) +
            TwoDigits(f.Second);
    if (suffix > 1) name += "_" + std::to_string(suffix);
    return name + ".csv";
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

File::~File() {
    Abort();
}

bool File::Create(const std::string& folder, Kind kind, modTimeZone::DateTime local) {
    Abort();
    failed_ = false;
    replaced_ = 0;
    buffer_.clear();
    if (folder.empty()) return false;
    // A name taken already, by an earlier export or anything else, is never
    // opened: the next free suffix is made instead.
    for (int suffix = 1; suffix <= 1000; ++suffix) {
        std::string path = JoinFolder(folder, FileName(kind, local, suffix));
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0) {
            fd_ = fd;
            path_ = std::move(path);
            buffer_.assign(Header(kind));
            buffer_ += "\r\n";
            return true;
        }
        if (errno != EEXIST) return false;
    }
    return false;
}

bool File::WriteRow(std::vector<std::string> fields) {
    if (fd_ < 0 || failed_) return false;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (MakeValidUtf8(fields[i])) ++replaced_;
        if (i > 0) buffer_ += ',';
        buffer_ += CsvField(fields[i]);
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
    std::string bytes;
    bytes.swap(buffer_);
    Write(bytes);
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
}

}  // namespace ExportWriter
