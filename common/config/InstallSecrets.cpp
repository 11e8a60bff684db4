#include "common/config/InstallSecrets.h"

#include "common/runtime/AppGlobals.h"
#include "platform/rt/PrivateFiles.h"
#include "platform/secret/SecretBox.h"

#include <fcntl.h>
#include <unistd.h>
#include <fstream>
#include <mutex>
#include <sstream>

namespace InstallSecrets {

namespace {

const secret::Key& InstallationKey() {
    static std::mutex mutex;
    static std::string loadedFor;
    static bool loaded = false;
    static secret::Key key{};
    std::lock_guard lock(mutex);
    // The key file lies in the installation folder: the key is read again
    // only when the folder changes (a value per saved row asks for it).
    if (!loaded || g_AppPath != loadedFor) {
        key = secret::LoadOrCreateKey(KeyFile());
        loadedFor = g_AppPath;
        loaded = true;
    }
    return key;
}

}  // namespace

std::filesystem::path KeyFile() {
    return std::filesystem::path(g_AppPath) / "secret.key";
}

std::string ProtectSecret(const std::string& plain) {
    if (plain.empty()) return {};
    return secret::Protect(plain, InstallationKey());
}

std::string RevealSecret(const std::string& stored) {
    if (!secret::IsProtected(stored)) return stored;
    // A new key would never open this value: the missing key is reported,
    // and none is made in its place.
    std::error_code ec;
    if (!std::filesystem::exists(std::filesystem::symlink_status(KeyFile(), ec)))
        throw secret::Error("The key file " + KeyFile().string() +
                            " is missing: the protected values stored under it cannot be read");
    return secret::Reveal(stored, InstallationKey());
}

std::string ReadProtectedSetting(const std::filesystem::path& file, const std::string& shipped) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return shipped;
    std::ostringstream text;
    text << in.rdbuf();
    std::string stored = text.str();
    while (!stored.empty() && (stored.back() == '\n' || stored.back() == '\r')) stored.pop_back();
    if (stored.empty()) return shipped;
    return RevealSecret(stored);
}

void WriteProtectedSetting(const std::filesystem::path& file, const std::string& plain) {
    const std::string text = ProtectSecret(plain) + "\n";
    if (!rt::MakeFolders(file.parent_path()))
        throw secret::Error("Cannot create " + file.parent_path().string());
    auto temp = file;
    temp += ".new";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) throw secret::Error("Cannot write " + temp.string());
    const bool ok =
        ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok) throw secret::Error("Cannot write " + temp.string());
    std::filesystem::rename(temp, file);
}

std::string HashUserPassword(const std::string& plain) {
    return secret::HashPassword(plain);
}

bool VerifyUserPassword(const std::string& stored, const std::string& typed) {
    return secret::VerifyPassword(stored, typed);
}

}  // namespace InstallSecrets
