// The key of an encrypted database file, derived from its password exactly
// as the engine derives it for the files this system writes: PBKDF2 with
// HMAC-SHA1, 64,000 rounds, the 16-byte salt at the start of the file, a
// 32-byte key. The engine takes the result as a raw key ("x'<hex>'") and
// then skips its own derivation; the key, and so what guessing a password
// costs, is the same. It is computed faster than the engine computes it:
// each round hashes one block from HMAC states prepared once, and the key's
// two output blocks are derived at once, one on a second thread.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace db {

inline constexpr int kCipherKdfRounds = 64000;
inline constexpr std::size_t kCipherSaltBytes = 16;
inline constexpr std::size_t kCipherKeyBytes = 32;

using CipherSalt = std::array<uint8_t, kCipherSaltBytes>;
using CipherKey = std::array<uint8_t, kCipherKeyBytes>;

// PBKDF2-HMAC-SHA1 of `password` and `salt` over `rounds` rounds.
CipherKey DeriveCipherKey(std::string_view password, const CipherSalt& salt, int rounds = kCipherKdfRounds);

// The salt at the start of an encrypted database file; none when the file
// is shorter.
std::optional<CipherSalt> ReadCipherSalt(const std::filesystem::path& file);

// The key as the engine takes a raw key: x'<64 hex digits>'.
std::string RawKeyText(const CipherKey& key);

// Overwrite a key, or its text, before it is let go.
void WipeKey(CipherKey& key);
void WipeText(std::string& text);

}  // namespace db
