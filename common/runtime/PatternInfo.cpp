#include "common/runtime/PatternInfo.h"

std::vector<PatternInfo> g_PatternInfo;
