#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

#include "tools/simrec/SimRecorder.h"

namespace simrec {

namespace {

constexpr const char* kMask = "***";

std::string Lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

bool SecretKey(std::string_view key) {
    const std::size_t dot = key.rfind('.');
    const std::string last = Lower(dot == std::string_view::npos ? key : key.substr(dot + 1));
    return last == "password" || last == "pass" || last == "pwd" || last == "passwd";
}

bool SecretElement(std::string_view name) {
    const std::string lower = Lower(name);
    return lower.size() >= 8 && lower.compare(lower.size() - 8, 8, "password") == 0;
}

// key=value pairs after "?" or "&" (a query, or a form body in the text).
void MaskQuery(std::string& text) {
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] != '?' && text[at] != '&') continue;
        const std::size_t key = at + 1;
        const std::size_t eq = text.find('=', key);
        if (eq == std::string::npos) return;
        const std::size_t stop = text.find_first_of("&?<> \r\n", key);
        if (stop != std::string::npos && stop < eq) continue;
        if (!SecretKey(std::string_view(text).substr(key, eq - key))) continue;
        std::size_t end = text.find_first_of("& \r\n", eq + 1);
        if (end == std::string::npos) end = text.size();
        text.replace(eq + 1, end - eq - 1, kMask);
        at = eq + std::char_traits<char>::length(kMask);
    }
}

// <...Password>secret</...Password>
void MaskElements(std::string& text) {
    for (std::size_t open = text.find('<'); open != std::string::npos; open = text.find('<', open + 1)) {
        const std::size_t close = text.find('>', open);
        if (close == std::string::npos) return;
        std::string_view tag = std::string_view(text).substr(open + 1, close - open - 1);
        if (tag.empty() || tag.front() == '/' || tag.back() == '/') continue;
        const std::string name(tag.substr(0, tag.find_first_of(" \t\r\n")));
        if (!SecretElement(name)) continue;
        const std::size_t end = text.find("</" + name, close + 1);
        if (end == std::string::npos) {
            text.replace(close + 1, std::string::npos, kMask);
            return;
        }
        text.replace(close + 1, end - close - 1, kMask);
        open = close;
    }
}

}  // namespace

std::string MaskSecrets(const std::string& text) {
    std::string out = text;
    MaskElements(out);
    MaskQuery(out);
    return out;
}

}  // namespace simrec
