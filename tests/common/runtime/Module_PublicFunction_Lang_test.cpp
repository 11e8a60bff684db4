#include "common/runtime/Module_PublicFunction_Lang.h"

#include "common/runtime/StringTable.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace Module_PublicFunction;

namespace {

void SetLocale(const char* lcAll, const char* lcMessages, const char* lang) {
    const auto set = [](const char* name, const char* value) {
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    };
    set("LC_ALL", lcAll);
    set("LC_MESSAGES", lcMessages);
    set("LANG", lang);
}

}  // namespace

TEST(LangText, EveryEmbeddedLanguageGivesItsTextsAndDashForMissingNumbers) {
    for (const auto& file : StringTable::EmbeddedFiles()) {
        SCOPED_TRACE(file.language);
        const StringTable::Texts* texts = StringTable::Language(file.language);
        ASSERT_NE(texts, nullptr);
        g_Language = file.language;
        for (const auto& [number, text] : *texts) EXPECT_EQ(GetLangText(number), text) << number;
        for (int32_t missing : {-1, 157, 771, 787, 999, 1000, 1092, 2092})
            EXPECT_EQ(GetLangText(missing), "-");
    }
}

TEST(LangText, EnglishExamples) {
    g_Language = 1;
    EXPECT_EQ(GetLangText(92), "Please add a NVR first!");
    EXPECT_EQ(GetLangText(570), " Information");
    EXPECT_EQ(GetLangText(86).back(), '\n');
}

TEST(LangText, LanguageOutsideTheTableFindsNoText) {
    for (int16_t language : {-1, 15, 98, 100}) {
        g_Language = language;
        EXPECT_EQ(GetLangText(0), "-") << language;
    }
}

TEST(LangText, LanguageFollowingTheLocaleIsResolvedAtTheFirstLookUp) {
    SetLocale(nullptr, nullptr, "fr_FR.UTF-8");
    g_Language = 99;
    const std::string text = GetLangText(0);
    EXPECT_EQ(g_Language, 9);
    const StringTable::Texts* french = StringTable::Language(9);
    EXPECT_EQ(text, french ? french->at(0) : "-");

    SetLocale(nullptr, nullptr, "pt_BR.UTF-8");
    g_Language = 0;
    EXPECT_EQ(GetLangText(0), "English");
    EXPECT_EQ(g_Language, 1);
}

TEST(OsLang, LocaleNamesMapOntoTheTable) {
    const std::pair<const char*, int16_t> cases[] = {
        {"en_US.UTF-8", 1},
        {"en_GB", 1},
        {"C", 1},
        {"POSIX", 1},
        {"", 1},
        {"zh_TW.UTF-8", 2},
        {"zh_HK", 1},
        {"zh_CN.GB18030", 3},
        {"ja_JP.eucJP", 4},
        {"es_ES@euro", 5},
        {"es_MX", 1},
        {"it_IT", 6},
        {"de_DE.UTF-8", 7},
        {"de_AT@euro", 7},
        {"de_CH", 7},
        {"de", 7},
        {"da_DK", 8},
        {"fr_FR", 9},
        {"fr_CA", 1},
        {"pl_PL", 10},
        {"cs_CZ", 11},
        {"ru_RU.KOI8-R", 12},
        {"ru_MD", 12},
        {"ru_UA", 1},
        {"tr_TR", 13},
        {"he_IL.UTF-8", 14},
        {"iw_IL", 14},
        {"FR-fr", 9},
    };
    for (const auto& [locale, language] : cases) EXPECT_EQ(LanguageOfLocale(locale), language) << locale;
}

TEST(OsLang, LcAllThenLcMessagesThenLang) {
    SetLocale("it_IT.UTF-8", "fr_FR", "ja_JP");
    EXPECT_EQ(GetOsLang(), 6);
    SetLocale("", "fr_FR", "ja_JP");
    EXPECT_EQ(GetOsLang(), 9);
    SetLocale(nullptr, nullptr, "ja_JP");
    EXPECT_EQ(GetOsLang(), 4);
    SetLocale(nullptr, nullptr, nullptr);
    EXPECT_EQ(GetOsLang(), 1);
}

TEST(LanguageSetUp, CharsetAndMessageBoxAlignmentFollowTheLanguage) {
    const std::pair<int16_t, int16_t> charsets[] = {{1, 0},    {2, 0},    {4, 128},  {7, 0},    {10, 238},
                                                    {11, 238}, {12, 204}, {13, 162}, {14, 177}, {15, 0}};
    for (const auto& [language, charset] : charsets) {
        SetLanguage(language);
        EXPECT_EQ(g_Language, language);
        EXPECT_EQ(g_Charset, charset) << language;
        EXPECT_EQ(g_MsgBoxInfoStyle.rightAligned, language == 14) << language;
        EXPECT_EQ(g_MsgBoxQuestionStyle.rightAligned, language == 14) << language;
        EXPECT_EQ(g_MsgBoxInfoStyle.icon, MsgBoxStyle::Icon::Information);
        EXPECT_FALSE(g_MsgBoxInfoStyle.yesNo);
        EXPECT_EQ(g_MsgBoxQuestionStyle.icon, MsgBoxStyle::Icon::Question);
        EXPECT_TRUE(g_MsgBoxQuestionStyle.yesNo);
    }
    SetLocale(nullptr, nullptr, "pl_PL.UTF-8");
    SetLanguage(99);
    EXPECT_EQ(g_Language, 10);
    EXPECT_EQ(g_Charset, 238);
}

TEST(DeviceErrorText, CodesGiveTheirTexts) {
    g_Language = 1;
    const std::pair<int32_t, std::string> cases[] = {
        {-100, "CGI ID is full !"},
        {-101, "CGI ID is full !"},
        {-162, "User Name or Password Error !"},
        {-103, "Device brand not supported !"},
        {-161, "Device brand not supported !"},
        {-163, "Device detect timeout !"},
        {-105, "PROFILE_NOTSET"},
        {-102, ""},
        {-104, ""},
        {-120, ""},
        {-140, ""},
        {-160, ""},
        {-164, ""},
        {0, "Device Connection Error !"},
        {-1, "Device Connection Error !"},
        {-106, "Device Connection Error !"},
    };
    for (const auto& [code, text] : cases) EXPECT_EQ(GetDeviceErrorText(code), text) << code;
    for (int16_t language = 1; language <= kLanguageCount; ++language) {
        g_Language = language;
        EXPECT_EQ(GetDeviceErrorText(-105), "PROFILE_NOTSET");
        EXPECT_EQ(GetDeviceErrorText(-102), "");
    }
}

TEST(CheckAllCHEmpty, RemindsOnlyWhenNoRecorderHasAnAddress) {
    SetLanguage(1);
    struct Shown {
        QWidget* owner;
        std::string text, caption;
        MsgBoxStyle style;
    };
    std::vector<Shown> shown;
    SetMessageBoxHandler(
        [&](QWidget* owner, const std::string& text, const std::string& caption, const MsgBoxStyle& style) {
            shown.push_back({owner, text, caption, style});
            return MsgBoxResult::Ok;
        });
    auto* owner = reinterpret_cast<QWidget*>(0x1234);

    CheckAllCHEmpty(owner, std::vector<std::string>(16));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].owner, owner);
    EXPECT_EQ(shown[0].text, "Please add a NVR first!");
    EXPECT_EQ(shown[0].caption, " Information");
    EXPECT_EQ(shown[0].style, g_MsgBoxInfoStyle);

    std::vector<std::string> addresses(16);
    addresses[15] = "192.168.1.20";
    CheckAllCHEmpty(owner, addresses);
    CheckAllCHEmpty(owner, {});
    EXPECT_EQ(shown.size(), 2u);

    // A failing message box is swallowed.
    SetMessageBoxHandler([](QWidget*, const std::string&, const std::string&,
                            const MsgBoxStyle&) -> MsgBoxResult { throw std::runtime_error("no display"); });
    EXPECT_NO_THROW(CheckAllCHEmpty(owner, {}));
    SetMessageBoxHandler({});
    EXPECT_EQ(MsgBox(nullptr, "q", "c", g_MsgBoxQuestionStyle), MsgBoxResult::No);
    EXPECT_EQ(MsgBox(nullptr, "i", "c", g_MsgBoxInfoStyle), MsgBoxResult::Ok);
}
