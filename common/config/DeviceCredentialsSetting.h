// The default device account: the user name and password a recorder of our
// own answers to until its owner changes them, offered wherever the operator
// has typed no account of his own (the recorder being added, the camera
// settings window before a slot is loaded). It is an installation setting
// kept with the same protection as device passwords (<installation folder>/
// Database/DeviceCredentials.setting, owner read/write only); the shipped
// account stands until an installation stores another. The password is
// never logged or shown.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace DeviceCredentialsSetting {

inline constexpr const char* kShippedUserName = "vorpa";
inline constexpr const char* kShippedPassword = "vorpa";

struct Credentials {
    std::string userName;
    std::string password;
};

std::filesystem::path SettingFile();

// The installation's default account. Throws secret::Error when the stored
// value does not open (another installation's key file) or holds no
// account; the message never carries the values.
Credentials DefaultCredentials();

// Stores a new default account → 1, or 0 when the user name is empty or
// holds a line break, or the file cannot be written (logged under
// "DeviceCredentialsSetting - ChangeDefaultCredentials", without the
// values).
int16_t ChangeDefaultCredentials(const Credentials& credentials);

}  // namespace DeviceCredentialsSetting
