// Which of the system's device types a recorder is, from the type text and
// the model code that it reports in its device-capability group.
#pragma once

#include <cstdint>
#include <string>

namespace Module_PublicFunction {

// "Zelm" (plain family), "CaddowVorn" or "Zelm740" (Vorn family), or ""
// for a recorder the system does not support. The rules run in order, a
// later one that applies overriding an earlier result, all case-sensitive:
//   "Zelm" → "Zelm"; "CaddowVorn" → "CaddowVorn"; "Zelm740" → "Zelm740";
//   "" → "Zelm"; "CaddowVorn" with code 5 → "Zelm740";
//   containing a code of g_ZelmModelList → "Zelm";
//   containing a code of g_Zelm740ModelList → "Zelm740".
// So a type holding both a plain and a "Zelm740" code is a "Zelm740", and
// a type of blanks is not empty and gives "".
std::string GetsDeviceType(const std::string& type, int16_t code);

}  // namespace Module_PublicFunction
