#include "common/config/DeviceCredentialsSetting.h"

#include "common/config/InstallSecrets.h"
#include "common/config/Module_DB_Access.h"
#include "common/runtime/Module_Log.h"
#include "platform/secret/SecretBox.h"

namespace DeviceCredentialsSetting {

namespace {

// The stored value: the user name, a line feed, the password.
constexpr char kSeparator = '\n';

std::string Joined(const Credentials& c) {
    return c.userName + kSeparator + c.password;
}

}  // namespace

std::filesystem::path SettingFile() {
    return Module_DB_Access::DatabaseFolder() / "DeviceCredentials.setting";
}

Credentials DefaultCredentials() {
    const std::string stored =
        InstallSecrets::ReadProtectedSetting(SettingFile(), Joined({kShippedUserName, kShippedPassword}));
    const std::size_t at = stored.find(kSeparator);
    if (at == std::string::npos || at == 0)
        throw secret::Error("The stored default device account is no account");
    return {stored.substr(0, at), stored.substr(at + 1)};
}

int16_t ChangeDefaultCredentials(const Credentials& credentials) {
    const char* kSource = "DeviceCredentialsSetting - ChangeDefaultCredentials";
    if (credentials.userName.empty() || credentials.userName.find_first_of("\r\n") != std::string::npos) {
        Module_Log::LogSave(Module_Log::kAppTitle, Module_Log::kLogSys, "", kSource,
                            "The default device account needs a user name on one line");
        return 0;
    }
    try {
        InstallSecrets::WriteProtectedSetting(SettingFile(), Joined(credentials));
    } catch (const std::exception& e) {
        Module_Log::LogSave(Module_Log::kAppTitle, Module_Log::kLogSys, "", kSource, e.what());
        return 0;
    }
    return 1;
}

}  // namespace DeviceCredentialsSetting
