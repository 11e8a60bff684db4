#include "common/runtime/PatternInfo.h"

#include "common/runtime/StateReset.h"

std::vector<PatternInfo> g_PatternInfo;

namespace {
const StateReset::Group kPatternInfoReset([] { StateReset::Renew(g_PatternInfo); });
}  // namespace
