/*
 * Gives tests temporary folders that last as long as the object owning them, and reads back the
 * logs written there. TempAppPath also redirects the process-wide installation path while it
 * lives, so nested instances must end in reverse order.
 */
#include "tests/support/TempAppPath.h"

#include "common/runtime/AppGlobals.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace testsupport {

namespace {

std::filesystem::path MakeTempFolder(const char* prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / prefix).string() + "XXXXXX";
    // mkdtemp replaces the six X in place, so pattern then holds the name of the folder it
    // created.
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    return pattern;
}

}  // namespace

// The old path is saved before the body overwrites it; if making the folder throws, neither global
// setting has changed.
TempAppPath::TempAppPath() : path_(MakeTempFolder("caddow-app-")), previousAppPath_(g_AppPath) {
    ::setenv(AppGlobals::kAppPathVariable, path_.c_str(), 1);
    g_AppPath = path_.string();
}

TempAppPath::~TempAppPath() {
    g_AppPath = previousAppPath_;
    ::unsetenv(AppGlobals::kAppPathVariable);
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::string TempAppPath::LogText() const {
    return testsupport::LogText(path_);
}

std::string LogText(const std::filesystem::path& installation) {
    std::string all;
    const std::filesystem::path dir = installation / "log";
    std::error_code ec;
    if (!std::filesystem::exists(dir, ec)) return all;
    // The iteration order is unspecified, so texts of different files may be joined in any order.
    for (const auto& f : std::filesystem::recursive_directory_iterator(dir)) {
        if (!f.is_regular_file()) continue;
        std::ifstream in(f.path(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        all += text.str();
    }
    return all;
}

TempDir::TempDir() : path_(MakeTempFolder("caddow-tmp-")) {}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

}  // namespace testsupport
