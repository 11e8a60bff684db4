#include "setup/shell/Module_PublicFunction_StartUp.h"

#include "common/config/Module_DB_Access_BasicDefault.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/Module_Log.h"

#include <cstdlib>
#include <fstream>
#include <system_error>

namespace Module_PublicFunction {

namespace {

constexpr const char* kStartUpSource = "Module_PublicFunction - StartUp_Reg";

// One argument in double quotes: inside them '"', '`', '$' and '\' take a
// backslash, and '%' is doubled (field codes are expanded over the whole
// line).
std::string QuotedExecArgument(const std::string& argument) {
    std::string quoted = "\"";
    for (const char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        if (c == '%') quoted += '%';
        quoted += c;
    }
    return quoted + "\"";
}

// The escapes of a string value, applied over the quoting.
std::string EscapedStringValue(const std::string& value) {
    std::string escaped;
    for (const char c : value) {
        switch (c) {
            case '\\':
                escaped += "\\\\";
                break;
            case '\n':
                escaped += "\\n";
                break;
            case '\t':
                escaped += "\\t";
                break;
            case '\r':
                escaped += "\\r";
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

std::filesystem::path AbsoluteFolder(const char* variable) {
    const char* value = std::getenv(variable);
    if (value == nullptr || value[0] != '/') return {};
    return value;
}

void LogStartUp(const std::string& description) {
    Module_Log::LogError(kStartUpSource, description);
}

}  // namespace

std::filesystem::path AutostartEntryFile() {
    std::filesystem::path config = AbsoluteFolder("XDG_CONFIG_HOME");
    if (config.empty()) {
        const std::filesystem::path home = AbsoluteFolder("HOME");
        if (home.empty()) return {};
        config = home / ".config";
    }
    return config / "autostart" / (std::string(kAutostartName) + ".desktop");
}

std::string AutostartExec(const std::string& program, const std::string& home) {
    std::string exec;
    if (!home.empty())
        exec = QuotedExecArgument("/usr/bin/env") + " " +
               QuotedExecArgument(std::string(AppGlobals::kAppPathVariable) + "=" + home) + " ";
    exec += QuotedExecArgument(program);
    return EscapedStringValue(exec);
}

std::string AutostartEntry(const std::string& program, const std::string& home) {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=" +
           std::string(kAutostartName) +
           "\n"
           "Exec=" +
           AutostartExec(program, home) +
           "\n"
           "Terminal=false\n";
}

bool StartUp_Reg() {
    namespace fs = std::filesystem;
    const fs::path entry = AutostartEntryFile();
    if (entry.empty()) {
        LogStartUp("no folder for the autostart entry: neither XDG_CONFIG_HOME nor HOME is set");
        return false;
    }
    std::error_code ec;
    if (g_BasicDefault.bStartup == 0) {
        if (!fs::remove(entry, ec) && ec) {
            LogStartUp("the autostart entry " + entry.string() + " cannot be removed: " + ec.message());
            return false;
        }
        return true;
    }

    const char* fromEnvironment = std::getenv(AppGlobals::kAppPathVariable);
    const std::string home =
        fromEnvironment != nullptr && fromEnvironment[0] != '\0' ? g_AppPath : std::string();
    const std::string text = AutostartEntry(AppGlobals::InstalledProgram("Feltmark"), home);
    fs::create_directories(entry.parent_path(), ec);
    // Written aside and renamed over: a session that starts meanwhile reads
    // the old entry or the new one, never half of one.
    const fs::path written = entry.string() + ".new";
    {
        std::ofstream out(written, std::ios::binary | std::ios::trunc);
        out << text;
        out.close();
        if (!out) {
            fs::remove(written, ec);
            LogStartUp("the autostart entry " + entry.string() + " cannot be written");
            return false;
        }
    }
    fs::rename(written, entry, ec);
    if (ec) {
        LogStartUp("the autostart entry " + entry.string() + " cannot be written: " + ec.message());
        fs::remove(written, ec);
        return false;
    }
    return true;
}

}  // namespace Module_PublicFunction
