#include "common/command/ModuleCGI.h"

#include <cctype>

namespace {

std::string Trim(const std::string& s) {
    std::size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

}  // namespace

namespace ModuleCGI {

std::string CleanReply(std::string reply, bool removeErrorMarks) {
    if (removeErrorMarks) {
        static const std::string kMark = "[ERROR]";
        for (std::size_t p; (p = reply.find(kMark)) != std::string::npos;) reply.erase(p, kMark.size());
        return reply;
    }
    return reply == "ERROR" ? std::string() : reply;
}

std::string QueryValue(const std::string& value) {
    static const char* kHex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : value) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~' || c == ':') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

bool PresetSeqFromReply(const std::string& reply) {
    std::string t = Trim(reply);
    std::size_t eq = t.find('=');
    if (eq == std::string::npos || eq + 1 >= t.size()) return false;
    char c = t[eq + 1];
    return std::isdigit(static_cast<unsigned char>(c)) && c != '0';
}

std::string PresetSeqListFromReply(const std::string& reply) {
    std::size_t eq = reply.find('=');
    if (eq == std::string::npos) return {};
    std::size_t lf = reply.find('\n', eq + 1);
    if (lf == std::string::npos) return {};
    return Trim(reply.substr(eq + 1, lf - eq - 1));
}

bool StartsWithOk(const std::string& reply) {
    return reply.size() >= 2 && std::toupper(static_cast<unsigned char>(reply[0])) == 'O' &&
           std::toupper(static_cast<unsigned char>(reply[1])) == 'K';
}

}  // namespace ModuleCGI
