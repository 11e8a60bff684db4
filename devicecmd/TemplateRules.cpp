#include "devicecmd/TemplateRules.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "devicecmd/TemplateTextHelpers.h"

namespace tamblet {

namespace {

constexpr std::size_t kPartMax = 127;
constexpr std::size_t kOperandMax = 63;
constexpr std::size_t kParseLiteralMax = 15;
constexpr std::size_t kReplaceLiteralMax = 63;

// The number after "[" (its leading digits; none reads 0).
int BracketIndex(std::string_view ref) {
    return static_cast<int>(std::strtol(std::string(ref.substr(1)).c_str(), nullptr, 10));
}

bool HasBracketNumber(std::string_view piece) {
    return piece.size() >= 2 && piece[0] == '[' && std::isdigit(static_cast<unsigned char>(piece[1]));
}

std::string_view ValueOf(const TextArray& values, int n) {
    const char* v = values.At(n);
    return v ? std::string_view(v, strnlen(v, kItemValueSize)) : std::string_view();
}

void Store(const TextArray& values, int n, std::string_view text) {
    char* v = values.At(n);
    if (!v) return;
    std::size_t len = std::min(text.size(), kItemValueMax);
    std::memmove(v, text.data(), len);
    v[len] = '\0';
}

struct Operand {
    std::string text;
    int64_t number = 0;
};

std::optional<Operand> Resolve(std::string_view t, const TextArray& values) {
    if (t.size() > kOperandMax) return std::nullopt;
    Operand o{std::string(t), 0};
    if (!t.empty() && t[0] == '[') {
        std::string_view v = ValueOf(values, BracketIndex(t));
        if (!v.empty()) o.text = std::string(v);
    }
    if (auto n = ReadDecimal(o.text)) o.number = *n;
    if (o.text.size() > kOperandMax) return std::nullopt;
    return o;
}

// Sum or product of terms "[n]" or decimal literals, a literal possibly in
// parentheses. nullopt ends the action: an empty "[n]" or a term that is no
// number.
std::optional<int64_t> Arithmetic(std::string_view cmd, bool multiply, const TextArray& values) {
    int64_t acc = multiply ? 1 : 0;
    std::size_t i = 0;
    char op = multiply ? '*' : '+';
    while (i < cmd.size()) {
        std::size_t end;
        std::string_view term;
        if (cmd[i] == '[') {
            end = cmd.find(']', i);
            end = end == std::string_view::npos ? cmd.size() : end + 1;
            std::string_view v = ValueOf(values, BracketIndex(cmd.substr(i, end - i)));
            if (v.empty()) return std::nullopt;
            term = v;
        } else if (cmd[i] == '(') {
            end = cmd.find(')', i);
            if (end == std::string_view::npos) return std::nullopt;
            term = cmd.substr(i + 1, end - i - 1);
            ++end;
        } else {
            end = multiply ? cmd.find('*', i) : cmd.find_first_of("+-", i);
            if (end == std::string_view::npos) end = cmd.size();
            term = cmd.substr(i, end - i);
        }
        auto n = ReadDecimal(term);
        if (!n) return std::nullopt;
        if (multiply)
            acc *= *n;
        else
            acc += op == '-' ? -*n : *n;
        acc = static_cast<int32_t>(static_cast<uint32_t>(acc));  // an int, as the texts expect
        i = end;
        if (i >= cmd.size()) break;
        op = cmd[i];
        if ((multiply && op != '*') || (!multiply && op != '+' && op != '-')) return std::nullopt;
        ++i;
    }
    return acc;
}

std::vector<std::string_view> Split(std::string_view text, std::string_view sep) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    for (;;) {
        std::size_t at = text.find(sep, start);
        out.push_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos) return out;
        start = at + sep.size();
    }
}

void Parse(std::string_view cmd, std::string source, const TextArray& dst, bool copyOnMiss) {
    std::size_t pos = 0;
    int pending = -1;
    for (std::string_view piece : Split(cmd, "&")) {
        if (piece.empty()) continue;
        if (piece[0] == '[') {
            pending = HasBracketNumber(piece) ? BracketIndex(piece) : -1;
            continue;
        }
        if (piece.size() > kParseLiteralMax) return;
        std::size_t at = source.find_first_of(piece, pos);
        if (at == std::string::npos || source.compare(at, piece.size(), piece) != 0) {
            if (copyOnMiss && pending >= 0) Store(dst, pending, source);
            return;
        }
        if (pending >= 0) Store(dst, pending, std::string_view(source).substr(pos, at - pos));
        pending = -1;
        pos = at + piece.size();
    }
    if (pending >= 0) Store(dst, pending, std::string_view(source).substr(std::min(pos, source.size())));
}

std::string ReplaceLiteral(std::string_view t, bool replacement) {
    if (t == "(s)") return " ";
    if (replacement && t == "(no)") return "";
    return std::string(t);
}

}  // namespace

bool CGI_WildcardMatch(std::string_view text, std::string_view pattern) {
    std::size_t pos = 0;
    bool anchored = true;
    std::size_t i = 0;
    for (;;) {
        std::size_t stop = pattern.find_first_of("*?", i);
        std::string_view seg =
            pattern.substr(i, stop == std::string_view::npos ? std::string_view::npos : stop - i);
        if (!seg.empty()) {
            if (anchored) {
                if (text.substr(pos, seg.size()) != seg) return false;
            } else {
                std::size_t at = text.find(seg, pos);
                if (at == std::string_view::npos) return false;
                pos = at;
            }
            pos += seg.size();
        }
        if (stop == std::string_view::npos) return !anchored && seg.empty() ? true : pos == text.size();
        if (pattern[stop] == '?') {
            if (pos >= text.size()) return false;
            ++pos;
            anchored = true;
        } else {
            anchored = false;
        }
        i = stop + 1;
    }
}

bool CGI_EvalCondition(std::string_view part, const TextArray& values) {
    if (part.size() > kPartMax) return false;
    const bool ref = !part.empty() && part[0] == '[';
    if (part.find("!=EMPTY") != std::string_view::npos)
        return !ref || !ValueOf(values, BracketIndex(part)).empty();
    if (part.find("==EMPTY") != std::string_view::npos)
        return !ref || ValueOf(values, BracketIndex(part)).empty();
    if (std::size_t at = part.find("$$"); at != std::string_view::npos) {
        std::string_view needle = part.substr(at + 2);
        return !ref || ValueOf(values, BracketIndex(part)).find(needle) != std::string_view::npos;
    }
    for (std::string_view op : {"==", "<=", ">=", ">", "<", "!="}) {
        std::size_t at = part.find(op);
        if (at == std::string_view::npos) continue;
        auto left = Resolve(part.substr(0, at), values);
        auto right = Resolve(part.substr(at + op.size()), values);
        if (!left || !right) return false;
        auto l = static_cast<uint32_t>(left->number);
        auto r = static_cast<uint32_t>(right->number);
        if (op == "==") return CGI_WildcardMatch(left->text, right->text);
        if (op == "!=") return !CGI_WildcardMatch(left->text, right->text);
        if (op == "<=") return l <= r;
        if (op == ">=") return l >= r;
        if (op == ">") return l > r;
        return l < r;
    }
    return false;
}

bool CGI_EvalConditions(std::string_view text, const TextArray& values) {
    for (std::string_view part : Split(text, "&&"))
        if (!CGI_EvalCondition(part, values)) return false;
    return true;
}

const GroupCondition* CGI_FindCondition(const GroupScript& script, int32_t conditionId) {
    for (const GroupCondition& c : script.conditions)
        if (c.id == conditionId) return &c;
    return nullptr;
}

void CGI_RunAction(const GroupAction& action, bool get, const TextArray& items, const TextArray& params) {
    const TextArray& refs = get ? params : items;  // what "[n]" reads
    const TextArray& dst = get ? items : params;   // what the action writes
    const int d = action.paramIndex;
    std::string_view cmd = action.command;
    switch (action.type) {
        case ADD:
        case MULTI:
            if (auto v = Arithmetic(cmd, action.type == MULTI, refs)) Store(dst, d, std::to_string(*v));
            break;
        case FIX:
            Store(dst, d, cmd);
            break;
        case COPY:
            if (cmd.size() >= 3 && cmd[0] == '[')
                Store(dst, d, std::string(ValueOf(refs, BracketIndex(cmd))));
            break;
        case COMBINE: {
            std::string out;
            for (std::string_view piece : Split(cmd, "&"))
                out += piece.size() >= 3 && piece[0] == '[' ? ValueOf(refs, BracketIndex(piece)) : piece;
            Store(dst, d, out);
            break;
        }
        case PARSE:
        case PARSECOPY:
            if (action.type == PARSECOPY && !get) break;
            Parse(cmd, std::string(ValueOf(get ? params : items, d)), get ? items : params,
                  action.type == PARSECOPY);
            break;
        case REMOVE:
            Store(dst, d, "");
            break;
        case STRCAT:
            Store(items, d, std::string(ValueOf(items, d)) + std::string(cmd));
            break;
        case REPLACE: {
            std::size_t arrow = cmd.find("->");
            if (arrow == std::string_view::npos) break;
            std::string from = ReplaceLiteral(cmd.substr(0, arrow), false);
            std::string to = ReplaceLiteral(cmd.substr(arrow + 2), true);
            if (from.empty() || from.size() > kReplaceLiteralMax || to.size() > kReplaceLiteralMax) break;
            Store(dst, d, ReplaceAll(std::string(ValueOf(dst, d)), from, to));
            break;
        }
        case HEX_TO_LONG: {
            std::string_view v = ValueOf(dst, d);
            if (v.empty()) break;
            if (v.substr(0, 2) == "0x" || v.substr(0, 2) == "0X") v.remove_prefix(2);
            uint32_t n = 0;
            for (char c : v) {
                int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                            : (c >= 'a' && c <= 'f')                    ? c - 'a' + 10
                            : (c >= 'A' && c <= 'F')                    ? c - 'A' + 10
                                                                        : 0;
                n = n * 16 + static_cast<uint32_t>(digit);
            }
            Store(dst, d, std::to_string(n));
            break;
        }
        case LONG_TO_HEX: {
            auto n = ReadDecimal(ValueOf(items, d));
            if (!n) break;
            std::vector<std::string_view> f = Split(cmd, ",");
            if (f.size() < 3) break;
            std::string prefix = f[0] == "(no)" ? "" : std::string(f[0]);
            int width =
                std::clamp(static_cast<int>(std::strtol(std::string(f[1]).c_str(), nullptr, 10)), 0, 16);
            const char* digits = f[2] == "C" ? "0123456789ABCDEF" : "0123456789abcdef";
            auto u = static_cast<uint64_t>(static_cast<uint32_t>(*n));
            std::string hex(static_cast<std::size_t>(width), '0');
            for (int i = width - 1; i >= 0; --i, u >>= 4) hex[static_cast<std::size_t>(i)] = digits[u & 15];
            Store(items, d, prefix + hex);
            break;
        }
        default:
            break;  // any other number does nothing
    }
}

namespace {
int RunScriptAction(GroupContext& context, const GroupScript& script, int32_t actionId, bool get) {
    for (const GroupAction& a : script.actions) {
        if (a.id != actionId) continue;
        if (!context.request) return 0;
        CGI_RunAction(a, get, TextArray::Items(*context.request), TextArray::Params(context.params));
        return 0;
    }
    return 1;
}
}  // namespace

int CGI_RunGetAction(GroupContext& context, const GroupScript& script, int32_t actionId) {
    return RunScriptAction(context, script, actionId, true);
}

int CGI_RunSetAction(GroupContext& context, const GroupScript& script, int32_t actionId) {
    return RunScriptAction(context, script, actionId, false);
}

}  // namespace tamblet
