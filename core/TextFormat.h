// printf-style formatting onto a std::string of any length. The format is
// always the program's own text; outside values go in as arguments.
#pragma once

#include <string>

void AppendFormat(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The formatted text on its own.
std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));
