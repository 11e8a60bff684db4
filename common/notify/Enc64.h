// Base64 in the three line layouts the system writes: the recorder alive
// check's authorisation value (lines of 72), the mail login (one line) and
// mail attachments (lines of 60). The encoding itself is rt::Base64Encode;
// these only cut its output into lines. Texts are taken as their bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace Enc64 {

// CR LF after every 72nd character, the last one included; a shorter last
// line has none.
std::string Base64Encode(std::string_view text);

// One line, no CR LF.
std::string EncodeLine(std::string_view bytes);

// Every line of 60 characters and the shorter last line each end in CR LF;
// nothing for no bytes.
std::string EncodeLines60(std::string_view bytes);

// The common rule: lines of `width` characters, each full line followed by
// CR LF; the shorter last line too when `closeLastLine`.
std::string EncodeInLines(std::string_view bytes, std::size_t width, bool closeLastLine);

}  // namespace Enc64
