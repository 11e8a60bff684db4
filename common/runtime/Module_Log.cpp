#include "common/runtime/Module_Log.h"
#include "platform/rt/PrivateFiles.h"

#include "common/runtime/AppGlobals.h"
#include "common/runtime/Module_PublicFunction_Time.h"
#include "common/runtime/StateReset.h"
#include "common/runtime/modTimeZone.h"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <limits>
#include <map>
#include <mutex>
#include <system_error>

namespace fs = std::filesystem;

namespace Module_Log {

namespace {

struct KindRow {
    const char* name;
    bool withSource;
};

// One row per line kind, indexed by LogType.
constexpr KindRow kKinds[] = {
    {"LogUser", false},
    {"LogSys", true},
    {"LogRecord", true},
    {"LogDevice", true},
};

constexpr std::uintmax_t kRollOverBytes = 10u * 1024u * 1024u;

fs::path AppFolder() {
    return fs::path(g_AppPath);
}
fs::path LogFolder() {
    return AppFolder() / "log";
}

// Set while the logger writes a report of its own failure: a failure of
// that report is dropped instead of reported again.
thread_local bool t_reportingOwnFailure = false;

void ReportOwnFailure(const char* source, const std::string& description) {
    if (t_reportingOwnFailure) return;
    t_reportingOwnFailure = true;
    try {
        LogSave(kAppTitle, kLogSys, g_LoginUser, source, description);
    } catch (...) {
    }
    t_reportingOwnFailure = false;
}

std::string TwoDigits(int v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d", v);
    return buf;
}

std::string FourDigits(int v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%04d", v);
    return buf;
}

// One field in double quotes. A quote inside is doubled and a line break
// becomes a blank, so that a field can never end the line or the field early.
void AppendField(std::string& line, const std::string& text) {
    if (!line.empty()) line += ',';
    line += '"';
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            line += "\"\"";
        } else if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            line += ' ';
        } else {
            line += c;
        }
    }
    line += '"';
}

// Writes the whole text, with one write where the system allows, and
// closes the file. Throws on failure.
void WriteAndClose(int fd, const fs::path& file, const std::string& text) {
    std::size_t done = 0;
    int error = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = errno;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (error != 0) throw std::system_error(error, std::generic_category(), "Cannot write " + file.string());
}

// Appends the whole text with one write, so that lines of two programs
// writing the same file never interleave. Throws on failure. A new file is
// its owner's alone, like the database: lines name paths, addresses and
// error texts that other users of the machine have no business reading.
void AppendToFile(const fs::path& file, const std::string& text) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) throw std::system_error(errno, std::generic_category(), "Cannot open " + file.string());
    WriteAndClose(fd, file, text);
}

std::string UpperAscii(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

void MarkRunning(const std::string& Message) {
    const fs::path marker = AppFolder() / "Running.txt";
    try {
        if (UpperAscii(Message) == "SHUTDOWN") {
            fs::remove(marker);
        } else if (!fs::exists(marker)) {
            AppendToFile(marker, {});
        }
    } catch (const std::exception& e) {
        ReportOwnFailure("Module_Log - LogSave", e.what());
    }
}

// The running number of a name of the base name's series ("<base>_<n>..."),
// or -1 when the name is not of the series or its number is not one. Only
// a name that begins with the base name belongs to it: "xLogSys-<day>_77.txt"
// is another file, whatever it holds.
long RunningNumber(const std::string& name, const std::string& BaseName) {
    const std::string prefix = BaseName + "_";
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return -1;
    const auto end = name.find_first_of("_.", prefix.size());
    const std::string_view digits = std::string_view(name).substr(
        prefix.size(), end == std::string::npos ? std::string::npos : end - prefix.size());
    long value = 0;
    const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || ec != std::errc() || ptr != digits.data() + digits.size() || value < 0) return -1;
    return value;
}

// The running number each series last wrote to, by folder and base name.
std::mutex& SeriesMutex() {
    static std::mutex mutex;
    return mutex;
}
std::map<std::string, long>& KnownSeries() {
    static std::map<std::string, long> series;
    return series;
}
// The notification files named this run, by suffix: the second of the
// last name and its running number (1 the plain name).
std::map<std::string, std::pair<std::string, int>>& ListenNames() {
    static std::map<std::string, std::pair<std::string, int>> names;
    return names;
}

const StateReset::Group kLogReset([] {
    KnownSeries().clear();
    ListenNames().clear();
});

std::string NumberedName(const std::string& BaseName, long n) {
    return n == 0 ? BaseName + ".txt" : BaseName + "_" + std::to_string(n) + ".txt";
}

}  // namespace

void CreateFolderLevels(const std::string& Folder) {
    if (Folder.empty()) return;
    // Under the installation folder each new level is the user's alone.
    if (!rt::MakeFolders(fs::path(Folder)))
        throw fs::filesystem_error("cannot create the folder", fs::path(Folder),
                                   std::error_code(errno, std::generic_category()));
}

void FileCheck(const std::string& Path) {
    try {
        CreateFolderLevels(fs::path(Path).parent_path().string());
    } catch (const std::exception& e) {
        ReportOwnFailure("Module_Log - FileCheck", e.what());
    }
}

std::string CheckFileSize(const std::string& BaseName) {
    // The folder is listed once per series (each day and kind), not for
    // every line: afterwards only the series' current file is looked at.
    const std::string key = (LogFolder() / BaseName).string();
    std::lock_guard lock(SeriesMutex());
    auto& known = KnownSeries();
    const auto found = known.find(key);
    long n = 0;
    if (found != known.end()) {
        n = found->second;
    } else {
        try {
            for (const auto& entry : fs::directory_iterator(LogFolder())) {
                if (entry.is_directory()) continue;
                // A name whose running number is not a number is not of the series.
                const long number = RunningNumber(entry.path().filename().string(), BaseName);
                if (number > n) n = number;
            }
        } catch (const std::exception&) {
            // The listing failed part-way: the highest number found so far.
        }
    }
    // Past the limit the series moves on (another program may have moved
    // it already); it ends at the largest number, whose file grows on.
    for (std::error_code ec; n < std::numeric_limits<long>::max();) {
        const auto size = fs::file_size(LogFolder() / NumberedName(BaseName, n), ec);
        if (ec || size <= kRollOverBytes) break;
        ++n;
    }
    if (known.size() > 64) known.clear();
    known[key] = n;
    return NumberedName(BaseName, n);
}

bool LogSave(const std::string& AppTitle, int16_t LogType, const std::string& User, const std::string& Source,
             const std::string& Message) {
    if (LogType == kMarker) {
        MarkRunning(Message);
        return false;
    }
    if (LogType < 0 || LogType >= static_cast<int16_t>(std::size(kKinds))) return false;
    const KindRow& kind = kKinds[LogType];
    try {
        const auto now = modTimeZone::SplitDateTime(modTimeZone::LocalNow());
        const std::string baseName =
            std::string(kind.name) + "-" + FourDigits(now.Year) + TwoDigits(now.Month) + TwoDigits(now.Day);
        FileCheck((LogFolder() / "").string());
        const fs::path file = LogFolder() / CheckFileSize(baseName);

        std::string line;
        AppendField(line, TwoDigits(now.Month) + "-" + TwoDigits(now.Day) + "-" + FourDigits(now.Year));
        AppendField(line, TwoDigits(now.Hour) + ":" + TwoDigits(now.Minute) + ":" + TwoDigits(now.Second));
        AppendField(line, AppTitle);
        AppendField(line, User);
        AppendField(line, Message);
        if (kind.withSource) AppendField(line, Source);
        line += "\r\n";
        AppendToFile(file, line);
    } catch (const std::exception& e) {
        // The line must not vanish with the folder: it goes to standard error.
        std::fprintf(stderr, "%s: %s: %s [%s] (not logged: %s)\n", AppTitle.c_str(), Source.c_str(),
                     Message.c_str(), User.c_str(), e.what());
        ReportOwnFailure("Module_Log - LogSave", e.what());
    }
    return true;
}

std::string ListenTxtFile(const std::string& TriggerText, const std::string& ApplicationName,
                          const std::string& ServerIP, const std::string& Operator,
                          const std::string& NameSuffix) {
    const fs::path folder = LogFolder() / "Listen";
    std::string path;
    try {
        const auto nowValue = modTimeZone::LocalNow();
        const auto now = modTimeZone::SplitDateTime(nowValue);
        const std::string stamp = FourDigits(now.Year) + TwoDigits(now.Month) + TwoDigits(now.Day) +
                                  TwoDigits(now.Hour) + TwoDigits(now.Minute) + TwoDigits(now.Second);
        // Every call writes a file of its own under a name never used before
        // in this run: an upload deletes its file, and a later event of the
        // same second under the same name would overwrite it on the server.
        // The first file of a second keeps the plain name; the next ones
        // carry a running number before the suffix.
        int n = 1;
        {
            std::lock_guard<std::mutex> lock(SeriesMutex());
            const auto it = ListenNames().find(NameSuffix);
            if (it != ListenNames().end() && it->second.first == stamp) n = it->second.second + 1;
        }
        const auto nameOf = [&](int k) {
            return (folder /
                    ("Message-" + stamp + (k > 1 ? "-" + std::to_string(k) : "") + NameSuffix + ".txt"))
                .string();
        };
        path = nameOf(n);
        FileCheck((folder / "").string());

        std::string text;
        for (const std::string& row :
             {std::string("This is event mail "), "The trigger is " + TriggerText,
              "Application Name : " + ApplicationName, "Server IP :" + ServerIP,
              "Trigger timestamp is : " + Module_PublicFunction::GeneralDateText(nowValue),
              "The operator is : " + Operator}) {
            std::string line;
            AppendField(line, row);
            text += line + "\r\n";
        }
        // A name taken already (a file another run left) is passed over.
        int fd = -1;
        for (int tries = 0; tries < 1000; ++tries, path = nameOf(++n)) {
            fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (fd >= 0 || errno != EEXIST) break;
        }
        if (fd < 0) throw std::system_error(errno, std::generic_category(), "Cannot create " + path);
        {
            std::lock_guard<std::mutex> lock(SeriesMutex());
            auto& last = ListenNames()[NameSuffix];
            if (last.first != stamp || last.second < n) last = {stamp, n};
        }
        WriteAndClose(fd, path, text);
    } catch (const std::exception& e) {
        ReportOwnFailure("Module_Log - ListenTxtFile", e.what());
    }
    return path;
}

void LogError(const std::string& Source, const std::string& Description) {
    LogSave(kAppTitle, kLogSys, g_LoginUser, Source, Description);
}

}  // namespace Module_Log
