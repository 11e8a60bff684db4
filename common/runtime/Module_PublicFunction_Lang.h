// Texts and languages: the look-up of a text in the current language, the
// choice of the language from the system locale, the font character set and
// message-box alignment that go with it, and two helpers that turn a device
// error code and an empty recorder list into user texts.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QWidget;

// The look of a system message box: its icon, its buttons and whether its
// text runs right-aligned (Hebrew).
struct MsgBoxStyle {
    enum class Icon : uint8_t { Information, Question };
    Icon icon = Icon::Information;
    bool yesNo = false;  // Yes and No buttons; otherwise one OK button
    bool rightAligned = false;
    bool operator==(const MsgBoxStyle&) const = default;
};

// The current language number (1..14; 0 and 99 follow the system locale and
// are resolved at start-up or by the first text look-up).
extern int16_t g_Language;
// The font character set of the current language.
extern int16_t g_Charset;
// The two shared message-box styles: information with OK, and question with
// Yes and No; both right-aligned under language 14.
extern MsgBoxStyle g_MsgBoxInfoStyle;
extern MsgBoxStyle g_MsgBoxQuestionStyle;

namespace Module_PublicFunction {

// Language numbers the table knows.
inline constexpr int16_t kLangEnglish = 1;
inline constexpr int16_t kLangGerman = 7;
inline constexpr int16_t kLangHebrew = 14;
inline constexpr int16_t kLanguageCount = 14;

// Text number n in the current language, or "-" when there is none (a number
// the table does not hold, or a language outside 1..14). Never fails.
std::string GetLangText(int32_t n);

// The language number of the system's locale: the first of LC_ALL,
// LC_MESSAGES and LANG that is set and not empty; 1 (English) for a locale
// the table does not list or when none is set.
int16_t GetOsLang();

// The language number of one POSIX locale name ("fr_FR.UTF-8",
// "de_AT@euro", "C"); 1 for any the table does not list.
int16_t LanguageOfLocale(std::string_view localeName);

// The font character set that goes with a language (0 for an unknown one).
int16_t CharsetOf(int16_t language);

// The language set-up of the start-up and of the language switch: sets
// g_Language (0 and 99 resolved through GetOsLang), g_Charset and the two
// message-box styles.
void SetLanguage(int16_t language);

// The user text for a device error code, in the current language.
std::string GetDeviceErrorText(int32_t code);

// Answer of a message box.
enum class MsgBoxResult : uint8_t { Ok, Yes, No };

// Shows a modal message box owned by `owner` and waits until it is closed.
using MessageBoxHandler = std::function<MsgBoxResult(QWidget* owner, const std::string& text,
                                                     const std::string& caption, const MsgBoxStyle& style)>;

// The windowing side installs the real message box here; until then (and in
// programs without windows) a message box shows nothing and answers Ok, or
// No for a Yes/No question.
void SetMessageBoxHandler(MessageBoxHandler handler);
MsgBoxResult MsgBox(QWidget* owner, const std::string& text, const std::string& caption,
                    const MsgBoxStyle& style);

// When no recorder has an address (recorderAddresses: each recorder's
// sZelm_IP in recorder order), shows text 92 with caption text 570 and the
// information style, owned by `owner`, and waits until it is closed.
// Its own errors are ignored.
void CheckAllCHEmpty(QWidget* owner, const std::vector<std::string>& recorderAddresses);

}  // namespace Module_PublicFunction
