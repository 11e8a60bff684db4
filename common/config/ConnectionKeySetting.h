// The client's connection key: 52 characters of the Base64 alphabet that the
// session component sends in every login, so a recorder knows which client
// family logs in. It is an installation setting kept with the same
// protection as device passwords (<installation folder>/Database/
// ConnectionKey.setting, owner read/write only); the shipped value stands
// until an installation stores another. The key is never logged or shown.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace ConnectionKeySetting {

inline constexpr std::size_t kKeyLength = 52;
inline constexpr const char* kShippedKey = "HEwQqiVC/FFa4qSL2CqT32BQ8NDtgDcFzKo+x3afiIFzaZnMnZ7d";

std::filesystem::path SettingFile();

// True for 52 characters of A-Z, a-z, 0-9, '+' and '/'.
bool IsValidKey(const std::string& key);

// The installation's key. Throws secret::Error when the stored value does not
// open (another installation's key file) or is not a valid key; the message
// never carries the value.
std::string ConnectionKey();

// Stores a new key → 1, or 0 when the key is not valid or the file cannot be
// written (logged under "ConnectionKeySetting - ChangeConnectionKey",
// without the key).
int16_t ChangeConnectionKey(const std::string& key);

}  // namespace ConnectionKeySetting
