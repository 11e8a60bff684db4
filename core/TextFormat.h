// printf-style formatting onto a std::string of any length. The format is
// always the program's own text; outside values go in as arguments.
#pragma once

#include <string>
#include <string_view>

void AppendFormat(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The formatted text on its own.
std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Percent-encodes everything but the unreserved characters A-Z a-z 0-9 - . _ ~
std::string PercentEncode(std::string_view text);
