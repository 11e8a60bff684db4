// Placeholder until the logger lands: accepts lines and writes nothing.
#include "common/runtime/Module_Log.h"

#include "common/startup/AppGlobals.h"

namespace Module_Log {

bool LogSave(const std::string&, int16_t LogType, const std::string&, const std::string&,
             const std::string&) {
    return LogType != kMarker;
}

void FileCheck(const std::string&) {}

std::string CheckFileSize(const std::string& BaseName) { return BaseName + ".txt"; }

std::string ListenTxtFile(const std::string&, const std::string&, const std::string&, const std::string&,
                          const std::string& NameSuffix) {
    return g_AppPath + "/log/Listen/Message-" + NameSuffix + ".txt";
}

void LogError(const std::string& Source, const std::string& Description) {
    LogSave(kAppTitle, kLogSys, g_LoginUser, Source, Description);
}

}  // namespace Module_Log
