// The daily log files, the running marker and the notification text files.
// LogSave is the single entry point for log lines of both programs.
#pragma once

#include <cstdint>
#include <string>

namespace Module_Log {

// The product title most callers write into their log lines.
inline constexpr const char* kAppTitle = "Caddow Feltmark";

// Log kinds (the LogType argument).
enum LogKind : int16_t {
    kLogUser = 0,    // date, time, title, user, message
    kLogSys = 1,     // ... and source: every error handler
    kLogRecord = 2,  // ... and source
    kLogDevice = 3,  // ... and source
    kMarker = 4,     // no line: creates Running.txt, or deletes it for "SHUTDOWN"
};

// Writes one line of kind LogType (0..3) into the day's file of that kind
// under log/ (UTF-8, every field quoted, one append per line), or for kind 4
// creates the running marker, or deletes it when Message is "SHUTDOWN" in any
// letter case. True when the line path ran to its end, false for kind 4 (and
// for a kind outside the table, which writes nothing). Failures are logged
// once and never thrown; a failing failure report is dropped.
bool LogSave(const std::string& AppTitle, int16_t LogType, const std::string& User, const std::string& Source,
             const std::string& Message);

// Creates every missing folder on the way to Path; the part after the last
// separator is a file name and is not created (so a path ending in a
// separator creates the folder itself). A failure is logged.
void FileCheck(const std::string& Path);

// Creates Folder with every missing level; throws std::filesystem_error when
// a level cannot be created (the levels made before it remain).
void CreateFolderLevels(const std::string& Folder);

// File name (without folder) that the next line of BaseName goes to.
std::string CheckFileSize(const std::string& BaseName);

// Writes one notification file under log/Listen and returns its full path:
// "Message-<yyyymmddhhmmss><NameSuffix>.txt" for the first file of a
// second, "Message-<yyyymmddhhmmss>-<n><NameSuffix>.txt" (n from 2) for the
// next ones. Every call makes a new file under a name not used before in
// this run (nor present in the folder), so that no two notifications share
// a file or a remote name. The path is returned when writing failed too.
std::string ListenTxtFile(const std::string& TriggerText, const std::string& ApplicationName,
                          const std::string& ServerIP, const std::string& Operator,
                          const std::string& NameSuffix);

// The error handlers' line: kind 1, the product title, the logged-in user,
// Source as "Object - Procedure" and the error's description.
void LogError(const std::string& Source, const std::string& Description);

}  // namespace Module_Log
