#include "common/runtime/StringTable.h"

#include "common/runtime/Module_Log.h"

#include <charconv>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace StringTable {

namespace {

// Length of the UTF-8 sequence starting at s[i], or 0 when it is not a
// valid one (overlong forms, surrogates and values past U+10FFFF included).
std::size_t Utf8SequenceLength(std::string_view s, std::size_t i) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    if (c < 0x80) return 1;
    std::size_t len = 0;
    uint32_t cp = 0;
    if ((c & 0xE0) == 0xC0) {
        len = 2;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        len = 3;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        len = 4;
        cp = c & 0x07;
    } else
        return 0;
    if (i + len > s.size()) return 0;
    for (std::size_t k = 1; k < len; ++k) {
        if ((b(i + k) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    static constexpr uint32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMinimum[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}

// Reads one entry line; on failure sets error and returns false.
bool ParseEntry(std::string_view line, int32_t& number, std::string& text, std::string& error) {
    const std::size_t tab = line.find('\t');
    if (tab == std::string_view::npos) {
        error = "no TAB between the text number and the text";
        return false;
    }
    const std::string_view digits = line.substr(0, tab);
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (digits.empty() || digits.front() == '-' || ec != std::errc() ||
        end != digits.data() + digits.size()) {
        error = "the text number \"" + std::string(digits) + "\" is not a number";
        return false;
    }
    if (number < 0 || number > kMaxTextNumber) {
        error =
            "the text number " + std::string(digits) + " lies outside 0 to " + std::to_string(kMaxTextNumber);
        return false;
    }
    const std::string_view quoted = line.substr(tab + 1);
    if (quoted.size() < 2 || quoted.front() != '"') {
        error = "the text does not start with a double quote right after the TAB";
        return false;
    }
    text.clear();
    std::size_t i = 1;
    while (i < quoted.size()) {
        const char c = quoted[i];
        if (c == '"') break;
        if (c == '\\') {
            if (i + 1 >= quoted.size()) {
                // A backslash last escapes nothing: the closing quote is missing.
                i = quoted.size();
                break;
            }
            switch (quoted[i + 1]) {
                case '"':
                    text += '"';
                    break;
                case '\\':
                    text += '\\';
                    break;
                case 'n':
                    text += '\n';
                    break;
                case 'r':
                    text += '\r';
                    break;
                case 't':
                    text += '\t';
                    break;
                default:
                    error = std::string("unknown escape \\") + quoted[i + 1];
                    return false;
            }
            i += 2;
            continue;
        }
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            error = "a control character inside the text (write it as an escape)";
            return false;
        }
        const std::size_t len = Utf8SequenceLength(quoted, i);
        if (len == 0) {
            error = "the text is not valid UTF-8";
            return false;
        }
        text.append(quoted.substr(i, len));
        i += len;
    }
    if (i >= quoted.size()) {
        error = "the closing double quote is missing";
        return false;
    }
    if (i + 1 != quoted.size()) {
        error = "characters after the closing double quote";
        return false;
    }
    return true;
}

}  // namespace

ParseResult Parse(std::string_view fileText) {
    ParseResult result;
    if (fileText.starts_with("\xEF\xBB\xBF")) fileText.remove_prefix(3);
    int32_t previous = -1;
    std::size_t lineNumber = 0;
    while (!fileText.empty()) {
        ++lineNumber;
        const std::size_t eol = fileText.find('\n');
        std::string_view line = fileText.substr(0, eol);
        fileText.remove_prefix(eol == std::string_view::npos ? fileText.size() : eol + 1);
        // A file saved with CR LF line ends reads the same.
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (line.empty() || line.front() == '#') continue;

        int32_t number = 0;
        std::string text;
        std::string error;
        if (ParseEntry(line, number, text, error)) {
            if (number == previous)
                error = "text number " + std::to_string(number) + " appears twice";
            else if (number < previous)
                error = "text number " + std::to_string(number) + " comes after " + std::to_string(previous) +
                        " (numbers must ascend)";
        }
        if (!error.empty()) {
            result.texts.clear();
            result.error = "line " + std::to_string(lineNumber) + ": " + error;
            return result;
        }
        previous = number;
        result.texts.emplace_hint(result.texts.end(), number, std::move(text));
    }
    return result;
}

TextEdges EdgesOf(std::string_view text) {
    constexpr std::string_view kBlank = " \t\r\n";
    const std::size_t first = text.find_first_not_of(kBlank);
    if (first == std::string_view::npos) return {std::string(text), std::string()};
    const std::size_t last = text.find_last_not_of(kBlank);
    return {std::string(text.substr(0, first)), std::string(text.substr(last + 1))};
}

const Texts* Language(int16_t language) {
    // Each language is parsed at its first look-up, the others not at all:
    // a program runs in one language, and all of them parsed take a
    // megabyte. The embedded data never changes; a parsed table stays.
    static std::mutex lock;
    static std::map<int16_t, std::optional<Texts>> languages;
    const std::lock_guard<std::mutex> held(lock);
    auto it = languages.find(language);
    if (it == languages.end()) {
        std::optional<Texts> texts;
        for (const EmbeddedFile& file : EmbeddedFiles()) {
            if (file.language != language) continue;
            ParseResult parsed = Parse({reinterpret_cast<const char*>(file.data), file.size});
            if (parsed.ok()) {
                texts = std::move(parsed.texts);
            } else {
                const std::string nn = (file.language < 10 ? "0" : "") + std::to_string(file.language);
                Module_Log::LogError("StringTable - Language", "lang-" + nn + ".txt " + parsed.error);
            }
            break;
        }
        it = languages.emplace(language, std::move(texts)).first;
    }
    return it->second ? &*it->second : nullptr;
}

}  // namespace StringTable
