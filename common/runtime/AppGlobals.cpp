#include "common/runtime/AppGlobals.h"

#include "common/runtime/StateReset.h"
#include "platform/rt/PrivateFiles.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

std::string g_AppPath;
std::string g_LoginUser;
int16_t g_LoginUserIndex = -1;
int16_t g_LoginUserGroup = 0;
int16_t g_bLoginOK = 0;
int16_t g_bClosing = 0;
int32_t g_TimeDifference = 0;

namespace {
// What the programs keep under the installation folder is the user's alone.
const bool kPrivateRoot = [] {
    rt::SetPrivateRoot([] { return std::filesystem::path(g_AppPath); });
    return true;
}();

const StateReset::Group kAppGlobalsReset([] {
    g_AppPath.clear();
    g_LoginUser.clear();
    g_LoginUserIndex = -1;
    g_LoginUserGroup = 0;
    g_bLoginOK = 0;
    g_bClosing = 0;
    g_TimeDifference = 0;
});
}  // namespace

namespace AppGlobals {

namespace {

std::string WithoutTrailingSeparator(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

}  // namespace

std::string ResolveAppPath() {
    if (const char* env = std::getenv(kAppPathVariable); env != nullptr && *env != '\0') {
        return WithoutTrailingSeparator(env);
    }
    return ProgramFolder();
}

std::string ProgramFolder() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) return WithoutTrailingSeparator(exe.parent_path().string());
    return WithoutTrailingSeparator(std::filesystem::current_path(ec).string());
}

std::string InstalledProgram(const std::string& name) {
    std::error_code ec;
    const std::filesystem::path installed = std::filesystem::path(g_AppPath) / name;
    if (!g_AppPath.empty() && std::filesystem::exists(installed, ec)) return installed.string();
    return (std::filesystem::path(ProgramFolder()) / name).string();
}

void InitAppPath() {
    g_AppPath = ResolveAppPath();
}

}  // namespace AppGlobals
