// UTF-8 encoding and decoding, Base64 (RFC 4648, standard alphabet, padded) and MD5.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rt {

// Appends the code point `cp` to `out` in UTF-8 (1 to 4 bytes).
void AppendUtf8(std::string& out, uint32_t cp);

// Length of the valid UTF-8 sequence that starts at text[i] (1 to 4), 0
// when none does: no overlong form, no surrogate, nothing above U+10FFFF.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t i);

// UTF-8 as UTF-16 code units (two for a character above U+FFFF); each byte
// that starts no valid sequence becomes U+FFFD.
std::u16string Utf16FromUtf8(std::string_view text);

// Standard Base64 with '=' padding.
std::string Base64Encode(std::string_view bytes);
// Decodes padded standard Base64; whitespace is not accepted. nullopt when
// the text is not valid Base64 (bad character, bad length or padding).
std::optional<std::string> Base64Decode(std::string_view text);
// Decodes standard Base64 up to the first character outside its alphabet
// ('=' included), at most `maxBytes` bytes; a trailing part group that makes
// no whole byte is dropped.
std::string Base64DecodePrefix(std::string_view text, std::size_t maxBytes);

using Md5Digest = std::array<uint8_t, 16>;
Md5Digest Md5(std::string_view bytes);
// The digest as 32 lower-case hexadecimal digits.
std::string Md5Hex(std::string_view bytes);

}  // namespace rt
