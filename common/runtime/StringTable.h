// The string table of user-interface texts: one file per language
// (resources/strings/lang-NN.txt), compiled into both programs.
//
// File format, UTF-8: a line starting with '#' is a comment, an empty line is
// ignored, and every other line is one entry: the text number, one TAB, then
// the text in double quotes. Inside the quotes \" \\ \n \r \t stand for a
// quote, a backslash, a line feed, a carriage return and a TAB; every other
// character stands for itself. Numbers ascend. Control characters are only
// written as escapes, so blanks and line breaks at the ends of a text stay
// visible and exact.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>

namespace StringTable {

// The highest text number a table may hold: a text's identifier is the
// language number times 1000 plus the text number.
inline constexpr int32_t kMaxTextNumber = 999;

// One language's texts by number.
using Texts = std::map<int32_t, std::string>;

struct ParseResult {
    Texts texts;
    // Empty when the whole file was read; otherwise "line N: what is wrong",
    // and texts holds nothing.
    std::string error;
    bool ok() const { return error.empty(); }
};

// Reads one language file's contents.
ParseResult Parse(std::string_view fileText);

// The blanks, TABs and line breaks at the start and at the end of a text,
// which every translation keeps exactly as the English text has them.
struct TextEdges {
    std::string leading;
    std::string trailing;
    bool operator==(const TextEdges&) const = default;
};
TextEdges EdgesOf(std::string_view text);

// One language file as the build embedded it.
struct EmbeddedFile {
    int16_t language;  // NN of lang-NN.txt
    const unsigned char* data;
    std::size_t size;
};

// Every lang-NN.txt the build found, in language order (generated code).
std::span<const EmbeddedFile> EmbeddedFiles();

// The texts of one language from the embedded file, parsed at the first
// look-up of that language (any thread). Null when the build embedded no
// file for that language or its file did not parse (which is logged once).
const Texts* Language(int16_t language);

}  // namespace StringTable
