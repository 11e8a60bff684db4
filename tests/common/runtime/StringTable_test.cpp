/*
 * Checks the parser of the numbered text files and the language files themselves. Parse turns a
 * file's bytes into a map from number to text, or into an error with no texts. The language files
 * are read from the source tree, with English as the reference for numbers and for the blanks and
 * line breaks at the ends of each text. A last test compares the files built into the program with
 * those in the source tree, byte for byte.
 */
#include "common/runtime/StringTable.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Binary mode keeps line ends as they are, which the byte comparison with the embedded files
// needs. A file that cannot be opened gives an empty string.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The folder comes from a path set at build time, so the tests do not depend on the working
// directory.
std::filesystem::path StringsFolder() {
    return std::filesystem::path(CADDOW_SOURCE_DIR) / "resources" / "strings";
}

// Every lang-NN.txt in the source tree, by language number.
std::map<int, std::filesystem::path> LanguageFiles() {
    std::map<int, std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(StringsFolder())) {
        const std::string file = entry.path().filename().string();
        // Eleven characters are "lang-", two digits and ".txt". The length is tested first, so
        // that positions 5 and 6 exist when they are read. "lang-07.txt" is stored under 7.
        if (file.size() == 11 && file.starts_with("lang-") && file.ends_with(".txt") &&
            std::isdigit(file[5]) && std::isdigit(file[6])) {
            files[std::stoi(file.substr(5, 2))] = entry.path();
        }
    }
    return files;
}

// Line breaks and tabs are spelled out and the text is quoted, so that a difference in blanks can
// be seen in a failure message.
std::string Printable(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\t')
            out += "\\t";
        else
            out += c;
    }
    return "\"" + out + "\"";
}

}  // namespace

// One input mixes a UTF-8 byte order mark, both kinds of line end, comments, a blank line and a
// last line without a line end. Gaps between the numbers are allowed, and blanks inside the quotes
// belong to the text.
TEST(StringTable, ReadsEntriesEscapesCommentsAndBlankLines) {
    const auto result = StringTable::Parse(
        "\xEF\xBB\xBF# comment\r\n"
        "\n"
        "0\t\"English\"\r\n"
        "7\t\" Edge blanks \"\n"
        "86\t\"Line feed at the end\\n\"\n"
        "90\t\"q\\\" b\\\\ t\\t r\\r\"\n"
        "# another comment\n"
        "777\t\"Ünïcödé … 中文\"");
    ASSERT_TRUE(result.ok()) << result.error;
    const StringTable::Texts expected{{0, "English"},
                                      {7, " Edge blanks "},
                                      {86, "Line feed at the end\n"},
                                      {90, "q\" b\\ t\t r\r"},
                                      {777, "Ünïcödé … 中文"}};
    EXPECT_EQ(result.texts, expected);
}

TEST(StringTable, RejectsMalformedLinesNamingTheLine) {
    struct Case {
        std::string file;
        std::string error;
    };
    const Case cases[] = {
        {"1 \"space instead of TAB\"", "line 1: no TAB"},
        {"x1\t\"a\"", "line 1: the text number \"x1\" is not a number"},
        {"\t\"a\"", "is not a number"},
        {"-1\t\"a\"", "is not a number"},
        {"1000\t\"a\"", "outside 0 to 999"},
        {"1\tno quotes", "does not start with a double quote"},
        {"1\t \"blank before quote\"", "does not start with a double quote"},
        {"1\t\"unterminated", "closing double quote is missing"},
        {"1\t\"ends in backslash\\\"", "closing double quote is missing"},
        {"1\t\"a lone backslash last\\", "closing double quote is missing"},
        {"1\t\"a\" trailing", "characters after the closing double quote"},
        {"1\t\"bad \\x escape\"", "unknown escape \\x"},
        {"1\t\"raw\ttab\"", "control character"},
        {"1\t\"bad \xC3\x28 utf8\"", "not valid UTF-8"},
        {"1\t\"overlong \xC0\xAF\"", "not valid UTF-8"},
        {"# ok\n5\t\"a\"\n5\t\"b\"", "line 3: text number 5 appears twice"},
        {"6\t\"a\"\n5\t\"b\"", "line 2: text number 5 comes after 6"},
    };
    for (const Case& c : cases) {
        const auto result = StringTable::Parse(c.file);
        EXPECT_FALSE(result.ok()) << c.file;
        EXPECT_NE(result.error.find(c.error), std::string::npos) << c.file << " -> " << result.error;
        // One bad line discards the whole file, even when good entries came before it.
        EXPECT_TRUE(result.texts.empty()) << c.file;
    }
}

// Blanks inside a text do not count as edges. A text of nothing but blanks has them all as
// leading, so they are not counted twice.
TEST(StringTable, EdgesAreTheBlanksAndLineBreaksAtEitherEnd) {
    EXPECT_EQ(StringTable::EdgesOf(" Status"), (StringTable::TextEdges{" ", ""}));
    EXPECT_EQ(StringTable::EdgesOf("function. \n"), (StringTable::TextEdges{"", " \n"}));
    EXPECT_EQ(StringTable::EdgesOf("Group Data  is loading..."), (StringTable::TextEdges{"", ""}));
    EXPECT_EQ(StringTable::EdgesOf("  "), (StringTable::TextEdges{"  ", ""}));
}

// The texts are pinned as they stand, with their spelling, double blanks and edge blanks, so any
// edit to one of these entries has to be made here as well.
TEST(StringTable, EnglishHoldsTheTextsByteExact) {
    const auto english = StringTable::Parse(ReadFile(StringsFolder() / "lang-01.txt"));
    ASSERT_TRUE(english.ok()) << english.error;
    const auto& t = english.texts;
    // Numbers run from 0 to 821 but only 673 are used, which leaves 149 gaps; the loop at the end
    // names some of them.
    EXPECT_EQ(t.size(), 673u);
    EXPECT_EQ(t.begin()->first, 0);
    EXPECT_EQ(t.rbegin()->first, 821);
    EXPECT_EQ(t.at(4), "Spainish");
    EXPECT_EQ(t.at(20), "Group Data  is loading...");
    EXPECT_EQ(t.at(27), "Loading User's Pattern \u2026");
    EXPECT_FALSE(t.at(31).empty());
    EXPECT_EQ(t.at(44), "Incorrect User Account or Password !");
    EXPECT_EQ(t.at(86),
              "NVR SEQ not available! Please select more than one NVR when using this function. \n");
    EXPECT_EQ(t.at(107), " Status");
    EXPECT_EQ(t.at(193), "Return message : ");
    EXPECT_EQ(t.at(378), " Advance Control ");
    EXPECT_EQ(t.at(563),
              "Functions that were originally assigned on this screen will be moved to screen #1 "
              "automatically. \n");
    EXPECT_EQ(t.at(570), " Information");
    for (int absent : {157, 159, 194, 199, 232, 268, 342, 355, 528, 567, 620, 724, 771, 787}) {
        EXPECT_EQ(t.count(absent), 0u) << absent;
    }
}

// Serves the translations too: every language file present parses, holds
// exactly English's numbers, and keeps English's blanks and line feeds at
// either end of every text.
TEST(StringTable, EveryLanguageFileMatchesEnglish) {
    const auto files = LanguageFiles();
    // Stops here if English is missing, since at(1) would throw on the next line.
    ASSERT_TRUE(files.count(1)) << "lang-01.txt is missing";
    const auto english = StringTable::Parse(ReadFile(files.at(1)));
    ASSERT_TRUE(english.ok()) << "lang-01.txt " << english.error;
    for (const auto& [language, path] : files) {
        SCOPED_TRACE(path.filename().string());
        EXPECT_GE(language, 1);
        EXPECT_LE(language, 14);
        const auto parsed = StringTable::Parse(ReadFile(path));
        ASSERT_TRUE(parsed.ok()) << parsed.error;
        for (const auto& [number, text] : english.texts) {
            const auto it = parsed.texts.find(number);
            if (it == parsed.texts.end()) {
                ADD_FAILURE() << "text " << number << " is missing";
                // Goes on to the next number, so one run reports all the gaps of a file.
                continue;
            }
            const auto want = StringTable::EdgesOf(text);
            const auto got = StringTable::EdgesOf(it->second);
            EXPECT_EQ(got.leading, want.leading)
                << "text " << number << " starts with " << Printable(got.leading) << ", English with "
                << Printable(want.leading);
            EXPECT_EQ(got.trailing, want.trailing)
                << "text " << number << " ends with " << Printable(got.trailing) << ", English with "
                << Printable(want.trailing);
        }
        // The loop above finds numbers that a translation lacks; this one finds numbers that
        // English does not have.
        for (const auto& [number, text] : parsed.texts) {
            EXPECT_TRUE(english.texts.count(number)) << "text " << number << " is not an English text number";
        }
    }
}

TEST(StringTable, TheBuildEmbedsEveryLanguageFileUnchanged) {
    const auto files = LanguageFiles();
    const auto embedded = StringTable::EmbeddedFiles();
    // Equal counts catch a language file that was added to the folder but not embedded, which the
    // loop alone would not notice.
    ASSERT_EQ(embedded.size(), files.size());
    for (const auto& file : embedded) {
        ASSERT_TRUE(files.count(file.language)) << file.language;
        // The length comes from the entry, so the embedded data needs no closing zero.
        const std::string bytes(reinterpret_cast<const char*>(file.data), file.size);
        EXPECT_EQ(bytes, ReadFile(files.at(file.language))) << file.language;
        EXPECT_NE(StringTable::Language(file.language), nullptr) << file.language;
    }
    // Language numbers run from 1 to 14, and those just outside give null instead of a table.
    EXPECT_EQ(StringTable::Language(0), nullptr);
    EXPECT_EQ(StringTable::Language(15), nullptr);
}
