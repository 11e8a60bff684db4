// Texts and languages: the look-up of a text in the current language.
#pragma once

#include <cstdint>
#include <string>

// The current language number (1..14; 0 and 99 follow the system locale).
extern int16_t g_Language;

namespace Module_PublicFunction {

// Text number n in the current language, or "-" when there is none.
std::string GetLangText(int32_t n);

}  // namespace Module_PublicFunction
