#include "devicecmd/TemplateText.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "core/XmlComposer.h"
#include "devicecmd/BrandTemplates.h"
#include "devicecmd/CgiEngine.h"
#include "devicecmd/HttpExchange.h"
#include "devicecmd/TemplateTextHelpers.h"

namespace tamblet {

namespace {

constexpr std::size_t kFormTextMax = 127;
constexpr std::size_t kRepeatTextMax = 255;
constexpr std::size_t kCgiTextMax = 511;
constexpr std::size_t kLabelMax = 127;
constexpr std::size_t kSeparatorMax = 15;

void PutEscape(std::string& out, unsigned char c) {
    static const char* kHex = "0123456789ABCDEF";
    out += '%';
    out += kHex[c >> 4];
    out += kHex[c & 15];
}

// Characters a value keeps as they are in a query: those a CGI's decoding
// leaves unchanged and never splits at. Cameras read ",", ":" and "/" of
// lists and times literally, and Base64 ends in "=" (a field splits at its
// first "=" only).
bool PassesInQuery(unsigned char c) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    return std::string_view("-._~!$'()*,/:=?@").find(static_cast<char>(c)) != std::string_view::npos;
}

// "<v>" in a query or form body: everything a CGI would decode or split at
// ("%", "+", "&", "#", ";", blanks, control and non-ASCII bytes, and what no
// URL may hold) is encoded, so the device decodes exactly the value; the
// "%20" the write preparation made of a blank stays.
std::string EncodeValue(std::string_view v) {
    std::string out;
    for (std::size_t i = 0; i < v.size(); ++i) {
        const auto c = static_cast<unsigned char>(v[i]);
        if (c == '%' && v.substr(i, 3) == "%20") {
            out += "%20";
            i += 2;
        } else if (PassesInQuery(c)) {
            out += static_cast<char>(c);
        } else {
            PutEscape(out, c);
        }
    }
    return out;
}

// "<v>" in a PUT's body, which becomes XML built from the query text: only
// what would split the text or end the request is encoded.
std::string EncodeBodyValue(std::string_view v) {
    std::string out;
    for (unsigned char c : v) {
        if (c < 0x20 || c == 0x7F || c == ' ' || c == '&' || c == '#')
            PutEscape(out, c);
        else
            out += static_cast<char>(c);
    }
    return out;
}

// A written item "(x)" (at most 8 characters between) is sent as it stands.
std::optional<std::string> Literal(std::string_view item) {
    std::size_t open = item.find('(');
    if (open == std::string_view::npos) return std::nullopt;
    std::size_t close = item.find(')', open + 1);
    if (close == std::string_view::npos || close - open - 1 > 8) return std::nullopt;
    return std::string(item.substr(open + 1, close - open - 1));
}

template <class T>
const T* ByCode(const std::vector<T>& list, int32_t code) {
    for (const T& m : list)
        if (m.code == code) return &m;
    return nullptr;
}

const CgiParamDef* ParamOf(const CgiGroupDef& g, int32_t index) {
    return index >= 0 && static_cast<std::size_t>(index) < g.params.size()
               ? &g.params[static_cast<std::size_t>(index)]
               : nullptr;
}

std::string GroupMapText(const BrandCgiProfile& profile, const CgiParamDef& d, int32_t channel) {
    if (d.groupCode < 0 || static_cast<std::size_t>(d.groupCode) >= profile.groupMaps.size()) return {};
    return ReplaceAll(profile.groupMaps[static_cast<std::size_t>(d.groupCode)], "#", std::to_string(channel));
}

std::string ParamNameText(const CgiParamDef& d, int32_t channel) {
    return ReplaceAll(d.paramName, "#", std::to_string(channel));
}

void Diagnose(std::string_view line, std::string_view user, std::string_view password,
              const std::vector<std::string>& secrets) {
    if (!CGI_DiagnosticsOn()) return;
    std::printf("%s\n", RedactedRequest(line, user, password, secrets).c_str());
    std::fflush(stdout);
}

void StoreValue(char* dst, std::string_view text) {
    std::size_t n = std::min(text.size(), kItemValueMax);
    std::memcpy(dst, text.data(), n);
    dst[n] = '\0';
}

}  // namespace

std::optional<std::string> CGI_MapValueForWrite(const BrandCgiProfile& profile, int32_t code,
                                                std::string_view item) {
    if (code >= 100 && code <= 199) {
        const ValueMap* m = ByCode(profile.valueMaps, code);
        if (!m) return std::nullopt;
        if (auto lit = Literal(item)) return lit;
        auto i = ReadDecimal(item);
        if (!i || *i < 0 || static_cast<std::size_t>(*i) >= m->values.size()) return std::nullopt;
        return m->values[static_cast<std::size_t>(*i)];
    }
    if (code >= 200 && code <= 254) {
        const ValueRange* r = ByCode(profile.valueRanges, code);
        if (!r) return std::nullopt;
        if (auto lit = Literal(item)) return lit;
        auto i = ReadDecimal(item);
        if (!i || *i < 0 || static_cast<std::size_t>(*i) >= r->entries.size()) return std::nullopt;
        return std::to_string(r->entries[static_cast<std::size_t>(*i)]);
    }
    if (code >= 300 && code <= 399) {
        const ValueStringMap* m = ByCode(profile.valueStringMaps, code);
        if (!m) return std::nullopt;
        for (std::size_t i = 0; i < m->keys.size(); ++i)
            if (m->keys[i] == item) return m->values[i];
        return std::nullopt;
    }
    return std::string(item);
}

std::optional<std::string> CGI_MapValueForRead(const BrandCgiProfile& profile, int32_t code,
                                               std::string_view device) {
    if (code >= 100 && code <= 199) {
        const ValueMap* m = ByCode(profile.valueMaps, code);
        if (!m) return std::nullopt;
        for (std::size_t i = 0; i < m->values.size(); ++i)
            if (m->values[i] == device) return std::to_string(i);
        return std::nullopt;
    }
    if (code >= 200 && code <= 254) {
        const ValueRange* r = ByCode(profile.valueRanges, code);
        return r ? CGIParse_ValueRange(*r, device) : std::nullopt;
    }
    if (code >= 300 && code <= 399) {
        const ValueStringMap* m = ByCode(profile.valueStringMaps, code);
        if (!m) return std::nullopt;
        for (std::size_t i = 0; i < m->values.size(); ++i)
            if (m->values[i] == device) return m->keys[i];
        return std::nullopt;
    }
    return std::string(device);
}

std::optional<std::string> CGIParse_ValueRange(const ValueRange& range, std::string_view device) {
    std::string head(device.substr(0, 16));
    char* end = nullptr;
    long n = std::strtol(head.c_str(), &end, 10);
    if (end == head.c_str() || range.entries.empty()) return std::nullopt;
    const auto dev = static_cast<uint32_t>(n);
    auto at = [&](std::size_t i) { return static_cast<uint32_t>(range.entries[i]); };
    if (dev == at(0)) return "0";
    if (range.entries.size() > 1 && dev <= at(1)) return "1";
    if (dev > at(range.entries.size() - 1)) return "0";
    std::optional<std::size_t> index;
    if (range.entries.size() >= 3)
        for (std::size_t i = 2; i < range.entries.size(); ++i)
            if (at(i) >= dev && at(i - 1) < dev) index = i;
    if (!index) {
        std::printf("ERROR CGIParse_ValueRange\n");
        std::fflush(stdout);
        return std::nullopt;
    }
    return std::to_string(*index);
}

int CGI_ComposeSubRequestText(const BrandCgiProfile& profile, std::string_view user,
                              std::string_view password, int32_t setFlag, int32_t groupNumber,
                              const std::vector<SubRequestParam>& params, std::string& text, bool& put,
                              std::size_t* bodyAt, std::vector<std::string>* secrets) {
    text.clear();
    if (secrets) secrets->clear();
    put = false;
    if (bodyAt) *bodyAt = std::string::npos;
    const CgiGroupDef* g = CGI_FindGroupDef(profile, groupNumber);
    if (!g || params.empty()) return kComposeUnknownGroup;
    std::vector<const CgiParamDef*> defs;
    int32_t form = -1;
    for (const SubRequestParam& p : params) {
        const CgiParamDef* d = ParamOf(*g, p.index);
        if (!d) return kComposeUnknownGroup;
        int32_t f = setFlag ? d->setForm : d->getForm;
        if (form >= 0 && f != form) return kComposeMixedForms;
        form = f;
        defs.push_back(d);
    }
    if (form < 0 || static_cast<std::size_t>(form) >= profile.cgiForms.size()) return kComposeUnknownGroup;

    std::string base =
        ReplaceAll(profile.cgiForms[static_cast<std::size_t>(form)], "#", std::to_string(params[0].channel));
    if (base.size() > kFormTextMax) return kComposeTooLong;
    put = base.find('@') != std::string::npos;
    if (std::size_t open = base.find('['); open != std::string::npos) {
        std::size_t close = base.find(']', open);
        std::string repeat =
            base.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
        std::string expanded = base.substr(0, open);
        for (std::size_t i = 1; i < params.size(); ++i) expanded += repeat;
        base = std::move(expanded);
    }
    if (base.size() > kRepeatTextMax) return kComposeTooLong;
    // The form's own body mark, held as a byte no value can bring in (values
    // have their control characters encoded).
    constexpr char kBodyMark = '\x01';
    char bodyChar = 0;
    if (std::size_t at = base.find('$'); at != std::string::npos)
        bodyChar = '$', base[at] = kBodyMark;
    else if (std::size_t at2 = base.find('@'); at2 != std::string::npos)
        bodyChar = '@', base[at2] = kBodyMark;

    std::size_t gi = 0, pi = 0, vi = 0;
    std::string out;
    std::vector<std::string> hidden;
    bool inPutBody = false;
    for (std::size_t i = 0; i < base.size(); ++i) {
        if (base[i] == kBodyMark) inPutBody = bodyChar == '@';
        if (base[i] == '<' && i + 2 < base.size() && base[i + 2] == '>') {
            switch (base[i + 1]) {
                case 'g':
                    if (gi < params.size()) out += GroupMapText(profile, *defs[gi], params[gi].channel);
                    ++gi;
                    break;
                case 'p':
                    if (pi < params.size()) out += ParamNameText(*defs[pi], params[pi].channel);
                    ++pi;
                    break;
                case 'v':
                    if (vi < params.size()) {
                        auto v = CGI_MapValueForWrite(profile, defs[vi]->valueMapCode, params[vi].value);
                        if (!v) return kComposeValueRefused;
                        const std::string encoded = inPutBody ? EncodeBodyValue(*v) : EncodeValue(*v);
                        if (params[vi].secret && !encoded.empty()) hidden.push_back(encoded);
                        out += encoded;
                    }
                    ++vi;
                    break;
                case 'u':
                    out += PercentEncode(user);
                    break;
                case 'w':
                    out += PercentEncode(password);
                    break;
                default:
                    break;
            }
            i += 2;
            continue;
        }
        out += base[i];
    }
    if (out.size() > kCgiTextMax) return kComposeTooLong;
    if (std::size_t at = out.find(kBodyMark); at != std::string::npos) {
        out[at] = bodyChar;
        if (bodyAt) *bodyAt = at;
    }
    Diagnose(out, user, password, hidden);
    if (secrets) *secrets = std::move(hidden);
    text = std::move(out);
    return kComposeOk;
}

int CGI_BuildReplyParsePlan(const BrandCgiProfile& profile, int32_t setFlag, int32_t groupNumber,
                            const std::vector<SubRequestParam>& params, ReplyParsePlan& plan) {
    plan = ReplyParsePlan{};
    const CgiGroupDef* g = CGI_FindGroupDef(profile, groupNumber);
    if (!g) return 1;
    int32_t form = -1, match = -1;
    std::vector<const CgiParamDef*> defs;
    for (std::size_t i = 0; i < params.size(); ++i) {
        const CgiParamDef* d = ParamOf(*g, params[i].index);
        if (!d) return 1;
        int32_t f = setFlag ? d->setParseForm : d->getParseForm;
        if (i > 0 && f != form) return 2;
        form = f;
        defs.push_back(d);
    }
    if (form < 0 || static_cast<std::size_t>(form) >= profile.parseForms.size()) return 1;
    std::string_view text = profile.parseForms[static_cast<std::size_t>(form)];
    if (text.rfind("<m>", 0) == 0) {
        plan.kind = kReplyMatch;
        for (std::size_t i = 0; i < defs.size(); ++i) {
            if (i > 0 && defs[i]->matchForm != match) return 2;
            match = defs[i]->matchForm;
        }
        if (match >= 0 && static_cast<std::size_t>(match) < profile.matchForms.size())
            plan.matchText = profile.matchForms[static_cast<std::size_t>(match)];
        return 0;
    }
    if (text.rfind("<f>", 0) == 0) return plan.kind = kReplyText, 0;
    if (text.rfind("<r>", 0) == 0) return plan.kind = kReplyBuffer, 0;
    if (text.rfind("<w>", 0) == 0) return plan.kind = kReplyFile, 0;
    if (text.rfind("<xml>", 0) == 0) {
        plan.kind = kReplyXml;
        text.remove_prefix(5);
    }
    std::size_t open = text.find('[');
    std::size_t close = open == std::string_view::npos ? std::string_view::npos : text.find(']', open);
    std::string_view bracket =
        open == std::string_view::npos
            ? std::string_view()
            : text.substr(open + 1,
                          close == std::string_view::npos ? std::string_view::npos : close - open - 1);
    if (bracket.find('*') != std::string_view::npos) {
        plan.anywhere = true;
        bracket.remove_prefix(1);
    }
    std::size_t v = bracket.find("<v>");
    if (v == std::string_view::npos) return 3;
    std::string_view before = bracket.substr(0, v);
    for (std::size_t i = 0; i < defs.size(); ++i) {
        std::string label;
        for (std::size_t k = 0; k < before.size(); ++k) {
            if (before[k] == '<' && k + 2 < before.size() && before[k + 2] == '>') {
                if (before[k + 1] == 'g') label += GroupMapText(profile, *defs[i], params[i].channel);
                if (before[k + 1] == 'p') label += ParamNameText(*defs[i], params[i].channel);
                k += 2;
                continue;
            }
            label += before[k];
        }
        plan.labels.push_back(label.substr(0, kLabelMax));
        plan.mapCodes.push_back(defs[i]->valueMapCode);
    }
    std::string_view after = bracket.substr(v + 3);
    for (std::size_t k = 0; k < after.size(); ++k) {
        if (after[k] == '(' && k + 2 < after.size() && after[k + 2] == ')') {
            char c = after[k + 1];
            if (c == 'n') plan.separator += '\n';
            if (c == 'r') plan.separator += '\r';
            if (c == 's') plan.separator += ' ';
            k += 2;
            continue;
        }
        plan.separator += after[k];
    }
    plan.separator.resize(std::min(plan.separator.size(), kSeparatorMax));
    return 0;
}

namespace {

// Where a record's label (its item name with what stands around it) begins:
// at the record's start, or anywhere when the plan says so. Devices write
// their item names in either letter case ("maxchannelsupport=",
// "MaxChannelSupport="), so the label matches in any case; the value after
// it is taken as it is.
std::size_t FindLabel(std::string_view record, std::string_view label, bool anywhere) {
    const auto same = [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    };
    if (label.empty()) return 0;
    if (!anywhere)
        return record.size() >= label.size() && std::equal(label.begin(), label.end(), record.begin(), same)
                   ? 0
                   : std::string_view::npos;
    const auto it = std::search(record.begin(), record.end(), label.begin(), label.end(), same);
    return it == record.end() ? std::string_view::npos : static_cast<std::size_t>(it - record.begin());
}

void TakeRecord(ReplyParseState& s, std::string_view record) {
    for (std::size_t i = 0; i < s.plan.labels.size() && i < s.values.size(); ++i) {
        if (s.found[i]) continue;
        const std::string& label = s.plan.labels[i];
        const std::size_t at = FindLabel(record, label, s.plan.anywhere);
        if (at == std::string_view::npos) continue;
        std::string_view value = record.substr(at + label.size());
        if (!value.empty() && value.back() == '\r') value.remove_suffix(1);
        s.found[i] = true;
        auto mapped =
            s.profile ? CGI_MapValueForRead(*s.profile, s.plan.mapCodes[i], value) : std::string(value);
        if (!mapped) {
            std::printf("ERROR, find no corresponding value map\n");
            std::fflush(stdout);
            StoreValue(s.values[i], "");
        } else {
            StoreValue(s.values[i], *mapped);
        }
        return;  // one record gives at most one value
    }
}

int AllFound(const ReplyParseState& s) {
    return std::all_of(s.found.begin(), s.found.end(), [](bool f) { return f; }) ? kExtractDone
                                                                                 : kExtractMore;
}

int Append(char* area, int32_t capacity, int32_t& used, std::string_view chunk, int full) {
    std::size_t room = capacity > used ? static_cast<std::size_t>(capacity - used) : 0;
    std::size_t n = std::min(room, chunk.size());
    std::memcpy(area + used, chunk.data(), n);
    used += static_cast<int32_t>(n);
    return n < chunk.size() ? full : kExtractMore;
}

}  // namespace

int CGI_ExtractReplyValues(ReplyParseState& s, std::string_view chunk, bool final) {
    if (s.found.size() != s.plan.labels.size()) s.found.assign(s.plan.labels.size(), false);
    std::string text = s.leftover + std::string(chunk);
    s.leftover.clear();
    if (!s.started && !text.empty()) {
        static constexpr std::string_view kRefused = "ERROR: bad account/password";
        if (text.size() < kRefused.size() && !final && kRefused.rfind(text, 0) == 0) {
            s.leftover = text;  // not yet known
            return kExtractMore;
        }
        s.started = true;
        if (text.rfind(kRefused, 0) == 0) return kExtractRefused;
    }
    switch (s.plan.kind) {
        case kReplyLabelled: {
            std::string_view rest = text;
            if (!s.plan.separator.empty()) {
                for (std::size_t at; (at = rest.find(s.plan.separator)) != std::string_view::npos;) {
                    TakeRecord(s, rest.substr(0, at));
                    rest.remove_prefix(at + s.plan.separator.size());
                }
            }
            if (final) {
                if (!rest.empty()) TakeRecord(s, rest);
            } else if (rest.size() <= kLeftoverSize) {
                s.leftover = std::string(rest);  // a record cut by the chunk's end
            }
            return AllFound(s);
        }
        case kReplyMatch:
            if (!s.plan.matchText.empty() && text.find(s.plan.matchText) != std::string::npos)
                return kExtractDone;
            if (text.size() >= kLeftoverSize) return kExtractNoMatch;
            s.leftover = text;
            return kExtractMoreKept;
        case kReplyText:
        case kReplyXml:
            if (!s.replyText) return kExtractTextFull;
            return Append(s.replyText->text, s.replyText->capacity - 1, s.replyText->length, text,
                          kExtractTextFull);
        case kReplyBuffer: {
            if (!s.replyBuffer || !s.replyUsed) return kExtractBufferFull;
            return Append(s.replyBuffer, s.replyCapacity, *s.replyUsed, text, kExtractBufferFull);
        }
        case kReplyFile:
            if (!s.file) {
                if (s.plan.filePath.empty()) return kExtractNoFile;
                std::printf("open file\n");
                std::fflush(stdout);
                s.file.reset(std::fopen(s.plan.filePath.c_str(), "wb"));
                if (!s.file) return kExtractNoFile;
            }
            std::fwrite(text.data(), 1, text.size(), s.file.get());
            if (!final) return kExtractMore;
            s.CloseFile();
            return kExtractDone;
        default:
            return kExtractMore;
    }
}

void CGI_ExtractXmlValues(ReplyParseState& s) {
    if (!s.replyText) return;
    std::string_view reply(s.replyText->text, static_cast<std::size_t>(s.replyText->length));
    std::vector<XmlPathItem> items(s.plan.labels.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        const std::string& l = s.plan.labels[i];
        XmlPathItemParse(l.c_str(), static_cast<int>(l.size()), &items[i]);
        items[i].value[0] = '\0';
    }
    XmlPoolsAddRef();
    XMLParser(reply, static_cast<int>(items.size()), items.data());
    XmlPoolsRelease();
    for (std::size_t i = 0; i < items.size() && i < s.values.size(); ++i) {
        if (!items[i].value[0]) continue;
        auto mapped = s.profile ? CGI_MapValueForRead(*s.profile, s.plan.mapCodes[i], items[i].value)
                                : std::string(items[i].value);
        if (!mapped) {
            std::printf("ERROR, find no corresponding value map\n");
            std::fflush(stdout);
            continue;
        }
        StoreValue(s.values[i], *mapped);
    }
}

}  // namespace tamblet
