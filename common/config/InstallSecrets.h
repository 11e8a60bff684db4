// The installation's secrets: device, camera, mail, FTP and alert passwords
// kept with reversible protection under the installation's own key file
// (<installation folder>/secret.key, owner read/write only), and user
// passwords kept as salted one-way hashes. Thin wrappers over
// platform/secret that find the key file from g_AppPath; the key is read
// once per installation folder and kept.
//
// Loaders call RevealSecret on what they read (a legacy plain value comes
// back unchanged); writers call ProtectSecret before they store. The login
// and the screen unlock call VerifyUserPassword; the setup program's user
// writer stores HashUserPassword of a newly typed password. None of these
// ever logs a secret.
#pragma once

#include <filesystem>
#include <string>

namespace InstallSecrets {

std::filesystem::path KeyFile();

// Both throw secret::Error (platform/secret/SecretBox.h) when the key file
// cannot be read or created, or when a protected value does not open.
std::string ProtectSecret(const std::string& plain);
std::string RevealSecret(const std::string& stored);

// A protected setting of the installation: one protected value in a file
// readable and writable by its owner only. Reading gives `shipped` when the
// file is missing or empty, and throws secret::Error when the value does not
// open; writing replaces the file in one step (secret::Error on failure).
std::string ReadProtectedSetting(const std::filesystem::path& file, const std::string& shipped);
void WriteProtectedSetting(const std::filesystem::path& file, const std::string& plain);

std::string HashUserPassword(const std::string& plain);
// True when `typed` matches the stored credential `stored` (a hash, or a
// legacy plain password compared exactly).
bool VerifyUserPassword(const std::string& stored, const std::string& typed);

}  // namespace InstallSecrets
