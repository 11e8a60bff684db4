// Placeholder until the string table lands: every look-up gives "-".
#include "common/runtime/Module_PublicFunction_Lang.h"

int16_t g_Language = 1;

namespace Module_PublicFunction {

std::string GetLangText(int32_t) { return "-"; }

}  // namespace Module_PublicFunction
