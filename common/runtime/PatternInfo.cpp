#include "common/runtime/PatternInfo.h"

#include "common/runtime/StateReset.h"

#include <utility>

std::vector<PatternInfo> g_PatternInfo;

namespace {
const StateReset::Group kPatternInfoReset([] { StateReset::Renew(g_PatternInfo); });
}  // namespace

void RedimPattern(std::vector<PatternInfo>& patterns) {
    if (patterns.empty()) return;
    if (patterns.size() == 1 && patterns[0].sName.empty()) {
        patterns[0].bChanged = -1;
        return;
    }
    std::vector<PatternInfo> named;
    named.reserve(patterns.size());
    for (PatternInfo& p : patterns)
        if (!p.sName.empty()) named.push_back(std::move(p));
    if (named.empty()) named.emplace_back();
    for (size_t i = 0; i < named.size(); ++i) {
        named[i].iID = static_cast<int16_t>(i + 1);
        named[i].bChanged = -1;
    }
    patterns = std::move(named);
}
