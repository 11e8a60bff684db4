#include "common/runtime/Module_PublicFunction_Lang.h"

#include "common/runtime/Module_Log.h"
#include "common/runtime/StateReset.h"
#include "common/runtime/StringTable.h"

#include <array>
#include <cctype>
#include <cstdlib>
#include <exception>

int16_t g_Language = 1;
int16_t g_Charset = 0;
MsgBoxStyle g_MsgBoxInfoStyle{MsgBoxStyle::Icon::Information, false, false};
MsgBoxStyle g_MsgBoxQuestionStyle{MsgBoxStyle::Icon::Question, true, false};

namespace {
const StateReset::Group kPublicFunctionLangReset([] {
    g_Language = 1;
    g_Charset = 0;
    g_MsgBoxInfoStyle = MsgBoxStyle{MsgBoxStyle::Icon::Information, false, false};
    g_MsgBoxQuestionStyle = MsgBoxStyle{MsgBoxStyle::Icon::Question, true, false};
});
}  // namespace

namespace Module_PublicFunction {

namespace {

// One row per language: the locales that select it ("ll_TT"; a bare "ll"
// takes every territory of that language), its font character set and
// whether its message boxes are right-aligned.
struct LanguageRow {
    int16_t number;
    std::array<const char*, 2> locales;
    int16_t charset;
    bool rightAligned;
};

// German has no locale of its own in the original table; every German
// locale selects it here, since German texts ship with the programs.
constexpr LanguageRow kLanguages[] = {
    {1, {"en_US", nullptr}, 0, false},    {2, {"zh_TW", nullptr}, 0, false},
    {3, {"zh_CN", nullptr}, 0, false},    {4, {"ja_JP", nullptr}, 128, false},
    {5, {"es_ES", nullptr}, 0, false},    {6, {"it_IT", nullptr}, 0, false},
    {7, {"de", nullptr}, 0, false},       {8, {"da_DK", nullptr}, 0, false},
    {9, {"fr_FR", nullptr}, 0, false},    {10, {"pl_PL", nullptr}, 238, false},
    {11, {"cs_CZ", nullptr}, 238, false}, {12, {"ru_RU", "ru_MD"}, 204, false},
    {13, {"tr_TR", nullptr}, 162, false}, {14, {"he_IL", "iw_IL"}, 177, true},
};

const LanguageRow* RowOf(int16_t language) {
    for (const LanguageRow& row : kLanguages) {
        if (row.number == language) return &row;
    }
    return nullptr;
}

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string Upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

MessageBoxHandler& Handler() {
    static MessageBoxHandler handler;
    return handler;
}

const StateReset::Group kHandlerReset([] { StateReset::Renew(Handler()); });

}  // namespace

std::string GetLangText(int32_t n) {
    try {
        if (g_Language == 0 || g_Language == 99) g_Language = GetOsLang();
        if (n < 0 || n > StringTable::kMaxTextNumber) return "-";
        const StringTable::Texts* texts = StringTable::Language(g_Language);
        if (texts == nullptr) return "-";
        const auto it = texts->find(n);
        return it == texts->end() ? "-" : it->second;
    } catch (...) {
        return "-";
    }
}

int16_t LanguageOfLocale(std::string_view localeName) {
    // "ll_TT.codeset@modifier": only language and territory count.
    const std::size_t cut = localeName.find_first_of(".@");
    if (cut != std::string_view::npos) localeName = localeName.substr(0, cut);
    const std::size_t sep = localeName.find_first_of("_-");
    const std::string language = Lower(localeName.substr(0, sep));
    const std::string territory = sep == std::string_view::npos ? "" : Upper(localeName.substr(sep + 1));
    if (language.empty()) return kLangEnglish;
    for (const LanguageRow& row : kLanguages) {
        for (const char* locale : row.locales) {
            if (locale == nullptr) continue;
            const std::string_view l(locale);
            const std::size_t lsep = l.find('_');
            if (l.substr(0, lsep) != language) continue;
            if (lsep == std::string_view::npos || l.substr(lsep + 1) == territory) return row.number;
        }
    }
    return kLangEnglish;
}

int16_t GetOsLang() {
    try {
        for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
            const char* value = std::getenv(variable);
            if (value != nullptr && *value != '\0') return LanguageOfLocale(value);
        }
    } catch (const std::exception& e) {
        Module_Log::LogError("Module_PublicFunction - GetOsLang", e.what());
    }
    return kLangEnglish;
}

int16_t CharsetOf(int16_t language) {
    const LanguageRow* row = RowOf(language);
    return row == nullptr ? 0 : row->charset;
}

void SetLanguage(int16_t language) {
    g_Language = (language == 0 || language == 99) ? GetOsLang() : language;
    g_Charset = CharsetOf(g_Language);
    const LanguageRow* row = RowOf(g_Language);
    const bool right = row != nullptr && row->rightAligned;
    g_MsgBoxInfoStyle.rightAligned = right;
    g_MsgBoxQuestionStyle.rightAligned = right;
}

std::string GetDeviceErrorText(int32_t code) {
    switch (code) {
        case -100:
        case -101:
            return GetLangText(5);
        case -162:
            return GetLangText(6);
        case -103:
        case -161:
            return GetLangText(8);
        case -163:
            return GetLangText(33);
        case -105:
            return "PROFILE_NOTSET";
        case -102:
        case -104:
        case -120:
        case -140:
        case -160:
        case -164:
            return "";
        default:
            return GetLangText(7);
    }
}

void SetMessageBoxHandler(MessageBoxHandler handler) {
    Handler() = std::move(handler);
}

MsgBoxResult MsgBox(QWidget* owner, const std::string& text, const std::string& caption,
                    const MsgBoxStyle& style) {
    if (!Handler()) return style.yesNo ? MsgBoxResult::No : MsgBoxResult::Ok;
    return Handler()(owner, text, caption, style);
}

void CheckAllCHEmpty(QWidget* owner, const std::vector<std::string>& recorderAddresses) {
    try {
        for (const std::string& address : recorderAddresses) {
            if (!address.empty()) return;
        }
        MsgBox(owner, GetLangText(92), GetLangText(570), g_MsgBoxInfoStyle);
    } catch (...) {
        // A failed reminder must never stop the start-up.
    }
}

}  // namespace Module_PublicFunction
