#include "common/runtime/AppGlobals.h"

#include "common/runtime/StateReset.h"
#include "platform/rt/PrivateFiles.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>

std::string g_AppPath;
std::string g_LoginUser;
int16_t g_LoginUserIndex = -1;
int16_t g_LoginUserGroup = 0;
int16_t g_bLoginOK = 0;
int16_t g_bClosing = 0;
int32_t g_TimeDifference = 0;

namespace {
// The programs' folder a test named; empty: the running program's own.
std::string s_programFolder;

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
    s_programFolder.clear();
});
}  // namespace

namespace AppGlobals {

namespace {

std::string WithoutTrailingSeparator(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// The file `relative` under the installation folder `home`, when it is there.
std::optional<std::string> OwnCopy(const std::string& home, const std::string& relative) {
    std::error_code ec;
    const std::filesystem::path own = std::filesystem::path(home) / relative;
    if (!home.empty() && std::filesystem::exists(own, ec)) return own.string();
    return std::nullopt;
}

}  // namespace

std::string ResolveAppPath() {
    if (const char* env = std::getenv(kAppPathVariable); env != nullptr && *env != '\0') {
        return WithoutTrailingSeparator(env);
    }
    return ProgramFolder();
}

std::string ProgramFolder() {
    if (!s_programFolder.empty()) return s_programFolder;
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) return WithoutTrailingSeparator(exe.parent_path().string());
    return WithoutTrailingSeparator(std::filesystem::current_path(ec).string());
}

void SetProgramFolder(std::string folder) {
    s_programFolder = WithoutTrailingSeparator(std::move(folder));
}

std::string InstalledProgram(const std::string& name) {
    if (auto own = OwnCopy(g_AppPath, name)) return *own;
    return (std::filesystem::path(ProgramFolder()) / name).string();
}

std::string InstalledFile(const std::string& home, const std::string& relative) {
    if (auto own = OwnCopy(home, relative)) return *own;
    std::error_code ec;
    const std::filesystem::path shipped = std::filesystem::path(ProgramFolder()) / relative;
    if (std::filesystem::exists(shipped, ec)) return shipped.string();
    return (std::filesystem::path(home) / relative).string();
}

std::string InstalledFile(const std::string& relative) {
    return InstalledFile(g_AppPath, relative);
}

std::string SkinPicture(const std::string& home, const std::string& name) {
    return InstalledFile(home, (std::filesystem::path("Images") / "Skin" / name).string());
}

std::string SkinPicture(const std::string& name) {
    return SkinPicture(g_AppPath, name);
}

void InitAppPath() {
    g_AppPath = ResolveAppPath();
}

}  // namespace AppGlobals
