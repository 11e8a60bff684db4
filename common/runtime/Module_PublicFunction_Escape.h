// The scripting engine's escape and unescape of a text, with their exact
// rules: ASCII letters, digits and @ * _ + - . / stay; every other character
// becomes "%" and two upper-case hexadecimal digits, or "%u" and four above
// code 255 (a character beyond the 16-bit range as its two surrogate
// halves). Texts are UTF-8 here; characters are counted as the engine counts
// them (UTF-16 code units).
#pragma once

#include <string>

namespace Module_PublicFunction {

std::string Escape(const std::string& text);

// The reverse: "%XX" and "%uXXXX" become their characters; a "%" that starts
// neither stays as it is.
std::string Unescape(const std::string& text);

}  // namespace Module_PublicFunction
