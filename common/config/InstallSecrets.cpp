#include "common/config/InstallSecrets.h"

#include "common/runtime/AppGlobals.h"
#include "platform/secret/SecretBox.h"

#include <mutex>

namespace InstallSecrets {

namespace {

const secret::Key& InstallationKey() {
    static std::mutex mutex;
    static std::filesystem::path loadedFrom;
    static secret::Key key{};
    std::lock_guard lock(mutex);
    const auto file = KeyFile();
    if (file != loadedFrom) {
        key = secret::LoadOrCreateKey(file);
        loadedFrom = file;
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
    return secret::Reveal(stored, InstallationKey());
}

std::string HashUserPassword(const std::string& plain) {
    return secret::HashPassword(plain);
}

bool VerifyUserPassword(const std::string& stored, const std::string& typed) {
    return secret::VerifyPassword(stored, typed);
}

}  // namespace InstallSecrets
