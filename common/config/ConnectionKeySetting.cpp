#include "common/config/ConnectionKeySetting.h"

#include "common/config/InstallSecrets.h"
#include "common/config/Module_DB_Access.h"
#include "common/runtime/Module_Log.h"
#include "platform/secret/SecretBox.h"

namespace ConnectionKeySetting {

std::filesystem::path SettingFile() {
    return Module_DB_Access::DatabaseFolder() / "ConnectionKey.setting";
}

bool IsValidKey(const std::string& key) {
    if (key.size() != kKeyLength) return false;
    for (char c : key) {
        const bool base64 = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                            c == '+' || c == '/';
        if (!base64) return false;
    }
    return true;
}

std::string ConnectionKey() {
    std::string key = InstallSecrets::ReadProtectedSetting(SettingFile(), kShippedKey);
    if (!IsValidKey(key)) throw secret::Error("The stored connection key is not a key of 52 characters");
    return key;
}

int16_t ChangeConnectionKey(const std::string& key) {
    const char* kSource = "ConnectionKeySetting - ChangeConnectionKey";
    if (!IsValidKey(key)) {
        Module_Log::LogSave(Module_Log::kAppTitle, Module_Log::kLogSys, "", kSource,
                            "The connection key must be 52 characters of the Base64 alphabet");
        return 0;
    }
    try {
        InstallSecrets::WriteProtectedSetting(SettingFile(), key);
    } catch (const std::exception& e) {
        Module_Log::LogSave(Module_Log::kAppTitle, Module_Log::kLogSys, "", kSource, e.what());
        return 0;
    }
    return 1;
}

}  // namespace ConnectionKeySetting
