// Protection of stored secrets.
//
// Device and server passwords must be usable again (the programs log in with
// them), so they are encrypted with libsodium's secretbox under a key that
// belongs to one installation and lives in a key file readable only by its
// owner. A protected value is a text that starts with kProtectedMarker; a
// stored value without the marker is a legacy plain value and is returned as
// it is.
//
// User passwords only need to be checked, so they are kept as a salted
// one-way hash (libsodium's crypto_pwhash_str, Argon2). A stored value that
// is not such a hash is a legacy plain password and is accepted by direct
// comparison until it is replaced.
//
// No function here logs or prints a secret; error descriptions never hold one.
#pragma once

#include <array>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace secret {

class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr std::string_view kProtectedMarker = "{sbx1}";

using Key = std::array<unsigned char, 32>;

// Reads the installation key from `keyFile`; when the file does not exist it
// is created with a new random key, readable and writable by its owner only
// (missing folders are created). A key file of the wrong size is an error and
// is never replaced, since that would make every stored secret unreadable.
// A symbolic link, or a key file that others may read, is refused (Error).
Key LoadOrCreateKey(const std::filesystem::path& keyFile);

bool IsProtected(std::string_view stored);
// Encrypts `plain` with a fresh random nonce; the empty text stays empty.
std::string Protect(std::string_view plain, const Key& key);
// Decrypts a protected value; returns a legacy plain value unchanged. Throws
// when a protected value does not open with `key`.
std::string Reveal(std::string_view stored, const Key& key);

bool IsHashed(std::string_view stored);
// A new salted hash of `plain`.
std::string HashPassword(std::string_view plain);
// True when `typed` is the password that `stored` holds: through the hash,
// or by exact comparison for a legacy plain value.
bool VerifyPassword(std::string_view stored, std::string_view typed);

}  // namespace secret
