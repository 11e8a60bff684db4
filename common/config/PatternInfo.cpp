#include "common/config/PatternInfo.h"

std::vector<PatternInfo> g_PatternInfo;
