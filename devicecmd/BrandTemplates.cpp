#include "devicecmd/BrandTemplates.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "devicecmd/TemplateTextHelpers.h"

namespace tamblet {

const BrandSlot kBrandSlots[kBrandSlotCount] = {
    {1, "Zelm"},
    {2, "AXIS"},
    {3, "PCC"},
    {4, "AVTECH"},
    {6, "SONY"},
    {7, "PSS"},
    {8, "HUNT"},
    {9, "ACTi"},
    {10, "Etrovision"},
    {11, "RapidMax"},
    {12, "NTIC"},
    {13, "Canon"},
    {14, "Gemtek"},
    {15, "Vivotek"},
    {16, "SYACIPM"},
    {17, "SYACIPH"},
    {33, "AMTK"},
    {18, "AMTK"},
    {19, "ZAVIO"},
    {20, "Mobotix"},
    {21, "VivotekV1"},
    {22, "Arecont"},
    {23, "IQinVision"},
    {24, "Alinking"},
    {25, "Ingrasys"},
    {26, "Sercomm"},
    {27, "Edimax"},
    {28, "Pixord"},
    {29, "PCC264"},
    {30, "SONY5G"},
    {31, "Zavio264"},
    {32, "Provideo"},
    {34, "HikVision"},
    {35, "NADATEL"},
    {36, "TRENDnet"},
    {37, "FOSCAM"},
    {38, "SANYO"},
    {39, "DynaColor"},
    {40, "Compro"},
    {41, "Solvitek"},
    {42, "3S"},
    {43, "Raylios"},
    {44, "FlexWATCH"},
    {45, "Panasonic_iPro"},
    {46, "CNB_T"},
    {47, "CNB"},
    {48, "Etrovision_2M"},
    {50, "GEMTEK_SINGLE"},
    {51, "QISDA"},
    {52, "Fuho"},
    {53, "Scallop"},
    {54, "Zavio_2M"},
    {56, "Surveon"},
    {57, "FitivsionV4"},
    {58, "SMAX"},
};

namespace {

// Field sizes of the texts (characters).
constexpr std::size_t kBrandNameMax = 31;
constexpr std::size_t kCgiFormMax = 127;
constexpr std::size_t kGroupMapMax = 35;
constexpr std::size_t kGroupNameMax = 31;
constexpr std::size_t kFriendlyNameMax = 31;
constexpr std::size_t kParamNameMax = 63;
constexpr std::size_t kParseFormMax = 127;
constexpr std::size_t kMatchFormMax = 63;
constexpr std::size_t kCapabilityMax = 703;
constexpr std::size_t kModelNameMax = 255;
// Count limits.
constexpr int kListMax = 128;
constexpr int kCapabilityCountMax = 40;
constexpr int kQueryIndexMax = 38;
constexpr int kGroupParamMax = 60;

struct TextError {
    std::string what;
};

// Reads a text token by token, skipping comments and labels.
class TokenReader {
public:
    TokenReader(std::string_view text, bool numberedLabelsOnly)
        : m_text(text), m_numbered(numberedLabelsOnly) {}

    std::string Text(std::size_t max, const char* field) {
        std::string t = Take(field);
        if (t.size() > max) Fail(std::string(field) + " longer than " + std::to_string(max) + " characters");
        return t;
    }
    int32_t Number(const char* field) { return ReadNumber(Take(field)); }
    // A count of entries that take `tokensEach` tokens each. Arrays are
    // sized from counts before their entries are read, so a count the rest
    // of the text cannot hold is refused first: memory stays in proportion
    // to the text, however large the numbers in it.
    int Count(int max, const char* field, std::size_t tokensEach = 1) {
        int32_t n = Number(field);
        if (n < 0 || n > max || static_cast<std::size_t>(n) * tokensEach > TokensLeft())
            Fail(std::string(field) + " count " + std::to_string(n) + " out of range");
        return n;
    }
    // Refuses the text when fewer than `tokens` tokens can follow.
    void Expect(std::size_t tokens, const char* field) {
        if (tokens > TokensLeft())
            Fail(std::string(field) + " count out of range: the text ends before them");
    }
    // At most this many tokens follow (each is a character and a blank).
    std::size_t TokensLeft() const { return (m_text.size() - m_pos + 1) / 2; }
    bool AtEnd() {
        SkipIgnored();
        return m_pos >= m_text.size();
    }

    static int32_t ReadNumber(std::string_view t) {
        std::size_t i = 0;
        bool negative = false;
        if (i < t.size() && (t[i] == '-' || t[i] == '+')) negative = t[i++] == '-';
        int64_t v = 0;
        for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i)
            v = std::min<int64_t>(v * 10 + (t[i] - '0'), INT32_MAX);
        return static_cast<int32_t>(negative ? -v : v);
    }

    [[noreturn]] void Fail(const std::string& what) const {
        throw TextError{"token " + std::to_string(m_count) + " \"" + m_last + "\": " + what};
    }

private:
    static bool Blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

    std::string_view Raw() {
        while (m_pos < m_text.size() && Blank(m_text[m_pos])) ++m_pos;
        std::size_t start = m_pos;
        while (m_pos < m_text.size() && !Blank(m_text[m_pos])) ++m_pos;
        return m_text.substr(start, m_pos - start);
    }
    bool Ignored(std::string_view t) const {
        if (t.size() < 2 || t.front() != '(' || t.back() != ')') return false;
        if (!m_numbered) return true;
        char c = t[1];
        if ((c == '-' || c == '+') && t.size() > 2) c = t[2];
        return c >= '0' && c <= '9';
    }
    void SkipIgnored() {
        for (;;) {
            std::size_t save = m_pos;
            std::string_view t = Raw();
            if (t.empty()) return;
            if (t.substr(0, 2) == "//") {
                while (m_pos < m_text.size() && m_text[m_pos] != '\n') ++m_pos;
                continue;
            }
            if (Ignored(t)) continue;
            m_pos = save;
            return;
        }
    }
    std::string Take(const char* field) {
        SkipIgnored();
        std::string_view t = Raw();
        ++m_count;
        if (t.empty()) {
            m_last.clear();
            Fail(std::string("text ends early (") + field + " expected)");
        }
        m_last = std::string(t);
        return m_last;
    }

    std::string_view m_text;
    bool m_numbered;
    std::size_t m_pos = 0;
    int m_count = 0;
    std::string m_last;
};

template <class F>
bool Guarded(std::string& error, F body) {
    try {
        body();
        return true;
    } catch (const TextError& e) {
        error = e.what;
        return false;
    }
}

// The per-parameter sections walk every group's parameters in order.
template <class F>
void EachParam(BrandCgiProfile& p, F f) {
    for (CgiGroupDef& g : p.groups)
        for (CgiParamDef& d : g.params) f(d);
}

std::optional<std::string> ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

std::optional<std::string> BuiltIn(const std::string& file) {
    for (int i = 0; i < kBuiltInBrandTextCount; ++i)
        if (file == kBuiltInBrandTexts[i].file) return std::string(kBuiltInBrandTexts[i].text);
    return std::nullopt;
}

}  // namespace

bool CGI_ParseFormTable(std::string_view text, BrandCgiProfile& p, std::string& error) {
    return Guarded(error, [&] {
        TokenReader r(text, false);
        p.brandName = r.Text(kBrandNameMax, "brand name");
        p.brandId = r.Number("BrandId");
        p.cgiForms.resize(static_cast<std::size_t>(r.Count(INT32_MAX, "cgi form")));
        for (auto& f : p.cgiForms) f = r.Text(kCgiFormMax, "cgi form");
        p.groupMaps.resize(static_cast<std::size_t>(r.Count(INT32_MAX, "group map")));
        for (auto& g : p.groupMaps) g = r.Text(kGroupMapMax, "group map text");
        p.valueMaps.resize(static_cast<std::size_t>(r.Count(100, "value map")));
        for (std::size_t k = 0; k < p.valueMaps.size(); ++k) {
            ValueMap& m = p.valueMaps[k];
            m.code = static_cast<int32_t>(100 + k);
            m.values.resize(static_cast<std::size_t>(r.Count(INT32_MAX, "value")));
            for (auto& v : m.values) v = r.Text(std::string::npos, "value");
        }
        p.valueRanges.resize(static_cast<std::size_t>(r.Count(55, "value range")));
        for (std::size_t k = 0; k < p.valueRanges.size(); ++k) {
            ValueRange& m = p.valueRanges[k];
            m.code = static_cast<int32_t>(200 + k);
            m.entries.resize(static_cast<std::size_t>(r.Count(INT32_MAX, "range entry")));
            for (auto& v : m.entries) v = r.Number("range entry");
        }
        p.valueStringMaps.resize(static_cast<std::size_t>(r.Count(100, "value string map")));
        for (std::size_t k = 0; k < p.valueStringMaps.size(); ++k) {
            ValueStringMap& m = p.valueStringMaps[k];
            m.code = static_cast<int32_t>(300 + k);
            std::size_t n = static_cast<std::size_t>(r.Count(INT32_MAX, "pair", 2));
            m.keys.resize(n);
            m.values.resize(n);
            for (std::size_t i = 0; i < n; ++i) {
                m.keys[i] = r.Text(std::string::npos, "pair key");
                m.values[i] = r.Text(std::string::npos, "pair value");
            }
        }
        p.groups.resize(static_cast<std::size_t>(r.Count(INT32_MAX, "group", 3)));
        // Each parameter takes one token in each of the ten per-parameter
        // sections after the groups.
        constexpr std::size_t kTokensPerParam = 10;
        std::size_t params = 0;
        for (CgiGroupDef& g : p.groups) {
            g.groupNumber = r.Number("group number");
            g.name = r.Text(kGroupNameMax, "group name");
            const int n = r.Count(kGroupParamMax, "parameter");
            params += static_cast<std::size_t>(n);
            r.Expect(params * kTokensPerParam, "parameter");
            g.params.resize(static_cast<std::size_t>(n));
        }
        EachParam(p, [&](CgiParamDef& d) { d.friendlyName = r.Text(kFriendlyNameMax, "friendly name"); });
        EachParam(p, [&](CgiParamDef& d) { d.getForm = r.Number("get form"); });
        EachParam(p, [&](CgiParamDef& d) { d.setForm = r.Number("set form"); });
        EachParam(p, [&](CgiParamDef& d) { d.groupCode = r.Number("group code"); });
        EachParam(p, [&](CgiParamDef& d) {
            d.paramName = ReplaceAll(r.Text(kParamNameMax, "param name"), "%", " ");
        });
        EachParam(p, [&](CgiParamDef& d) { d.valueMapCode = r.Number("value map code"); });
        EachParam(p, [&](CgiParamDef& d) { d.setDelay = r.Number("set delay time"); });
        p.parseForms.resize(static_cast<std::size_t>(r.Count(INT32_MAX, "parse form")));
        for (auto& f : p.parseForms)
            f = ReplaceAll(ReplaceAll(r.Text(kParseFormMax, "parse form"), "%", " "), "(t)", "\t");
        p.matchForms.resize(static_cast<std::size_t>(r.Count(INT32_MAX, "<m> form")));
        for (auto& f : p.matchForms) f = r.Text(kMatchFormMax, "<m> form");
        EachParam(p, [&](CgiParamDef& d) { d.getParseForm = r.Number("get parse form"); });
        EachParam(p, [&](CgiParamDef& d) { d.setParseForm = r.Number("set parse form"); });
        EachParam(p, [&](CgiParamDef& d) { d.matchForm = r.Number("<m> form index"); });
        p.cameraInitMessages.resize(static_cast<std::size_t>(r.Count(INT32_MAX, "camera init message")));
        for (auto& m : p.cameraInitMessages) m = r.Text(std::string::npos, "camera init message");
        p.defaultCapability = r.Text(kCapabilityMax, "default capability");
    });
}

bool CGI_ParseGroupTable(std::string_view text, BrandCgiProfile& p, std::string& error) {
    return Guarded(error, [&] {
        TokenReader r(text, true);
        p.scripts.resize(static_cast<std::size_t>(r.Count(INT32_MAX, "group script", 9)));
        for (GroupScript& s : p.scripts) {
            s.groupCode = r.Number("group code");
            s.actions.resize(static_cast<std::size_t>(r.Count(99, "action", 3)));
            for (std::size_t k = 0; k < s.actions.size(); ++k) {
                GroupAction& a = s.actions[k];
                a.id = static_cast<int32_t>(100 + k);
                a.type = r.Number("action type");
                a.paramIndex = r.Number("param index");
                a.command = r.Text(std::string::npos, "command text");
            }
            s.conditions.resize(static_cast<std::size_t>(r.Count(INT32_MAX, "condition", 2)));
            for (std::size_t k = 0; k < s.conditions.size(); ++k) {
                GroupCondition& c = s.conditions[k];
                c.id = static_cast<int32_t>(200 + k);
                c.text = r.Text(std::string::npos, "condition text");
                c.actionId = r.Number("action id");
            }
            s.getList.resize(static_cast<std::size_t>(r.Count(kListMax, "get list")));
            for (auto& id : s.getList) id = r.Number("get list entry");
            s.setList.resize(static_cast<std::size_t>(r.Count(kListMax, "set list")));
            for (auto& id : s.setList) id = r.Number("set list entry");
            s.queryFlag = r.Number("query flag");
            s.queryConditions.resize(static_cast<std::size_t>(r.Count(INT32_MAX, "query condition", 2)));
            for (QueryCondition& q : s.queryConditions) {
                q.text = r.Text(std::string::npos, "query condition text");
                q.indexes.resize(static_cast<std::size_t>(r.Count(kQueryIndexMax, "query index")));
                for (auto& i : q.indexes) i = r.Number("query index");
            }
            const int ju32ParamCount = r.Count(kCapabilityCountMax, "capability");
            s.capabilities.resize(static_cast<std::size_t>(ju32ParamCount));
            for (auto& c : s.capabilities) c = static_cast<uint8_t>(r.Number("capability"));
            s.ranges.resize(static_cast<std::size_t>(r.Count(INT32_MAX, "range", 4)));
            for (ParamRange& g : s.ranges) {
                g.itemIndex = r.Number("range item");
                g.start = r.Number("range start");
                g.end = r.Number("range end");
                g.step = r.Number("range step");
            }
        }
    });
}

bool CGI_ParseModelTable(std::string_view text, BrandCgiProfile& p, std::string& error) {
    return Guarded(error, [&] {
        TokenReader r(text, false);
        p.modelGroups.resize(static_cast<std::size_t>(r.Count(INT32_MAX, "model group", 3)));
        for (ModelTransferGroup& g : p.modelGroups) {
            g.groupCode = r.Number("group code");
            g.modelIndex = r.Number("model index");
            g.models.resize(static_cast<std::size_t>(r.Count(INT32_MAX, "model", 2)));
            for (ModelEntry& m : g.models) {
                m.name = r.Text(kModelNameMax, "model name");
                m.transfers.resize(static_cast<std::size_t>(r.Count(INT32_MAX, "transfer", 4)));
                for (std::size_t k = 0; k < m.transfers.size(); ++k) {
                    ModelTransfer& t = m.transfers[k];
                    t.id = static_cast<int32_t>(100 + k);
                    t.type = r.Number("transfer type");
                    t.condition = r.Text(std::string::npos, "transfer condition");
                    t.paramIndex = r.Number("transfer param index");
                    t.value = r.Text(std::string::npos, "transfer value");
                }
            }
        }
        p.capabilityModels.resize(static_cast<std::size_t>(r.Count(INT32_MAX, "capability model", 2)));
        for (CapabilityModel& c : p.capabilityModels) {
            c.name = r.Text(kModelNameMax, "capability model name");
            c.capability = r.Text(kCapabilityMax, "capability text");
        }
    });
}

bool CGI_LoadBrandProfiles(const std::string& profilePath, const std::vector<int>& brands,
                           std::vector<BrandCgiProfile>& out) {
    for (int slot = 0; slot < kBrandSlotCount; ++slot) {
        const BrandSlot& s = kBrandSlots[slot];
        if (!brands.empty() && std::find(brands.begin(), brands.end(), s.brandId) == brands.end()) continue;
        char stem[16];
        std::snprintf(stem, sizeof stem, "brand%02d", s.brandId);
        // The brand's three texts, by the names of their tables.
        enum { CgiFormTable, CgiGroupTable, ModelTransferTable, kTextCount };
        const char* kinds[kTextCount] = {".form.txt", ".group.txt", ".model.txt"};
        std::optional<std::string> texts[kTextCount];
        const bool fromFolder =
            !profilePath.empty() && std::filesystem::exists(std::filesystem::path(profilePath) /
                                                            (stem + std::string(kinds[CgiFormTable])));
        for (int k = 0; k < kTextCount; ++k) {
            std::string file = stem + std::string(kinds[k]);
            texts[k] = fromFolder ? ReadFile(std::filesystem::path(profilePath) / file) : BuiltIn(file);
        }
        if (!texts[CgiFormTable]) continue;  // no texts: no profile for this slot
        BrandCgiProfile profile;
        std::string error;
        const char* part = "form";
        bool ok = CGI_ParseFormTable(*texts[CgiFormTable], profile, error);
        if (ok) {
            part = "group";
            ok = CGI_ParseGroupTable(texts[CgiGroupTable].value_or(""), profile, error);
        }
        if (ok) {
            part = "model";
            ok = CGI_ParseModelTable(texts[ModelTransferTable].value_or(""), profile, error);
        }
        if (ok && profile.brandId != s.brandId) {
            ok = false;
            error = "BrandId " + std::to_string(profile.brandId) + " in the form text";
        }
        if (!ok) {
            std::printf("CGI: brand slot %d (BrandId %d) left out: %s text, %s\n", slot, s.brandId, part,
                        error.c_str());
            std::fflush(stdout);
            continue;
        }
        out.push_back(std::move(profile));
    }
    return true;
}

const GroupScript* CGI_FindGroupScript(const BrandCgiProfile& profile, int32_t groupCode) {
    for (const GroupScript& s : profile.scripts)
        if (s.groupCode == groupCode) return &s;
    return nullptr;
}

const ModelTransferGroup* CGI_FindModelGroup(const BrandCgiProfile& profile, int32_t groupCode) {
    for (const ModelTransferGroup& g : profile.modelGroups)
        if (g.groupCode == groupCode) return &g;
    return nullptr;
}

const CgiGroupDef* CGI_FindGroupDef(const BrandCgiProfile& profile, int32_t groupNumber) {
    for (const CgiGroupDef& g : profile.groups)
        if (g.groupNumber == groupNumber) return &g;
    return nullptr;
}

}  // namespace tamblet
