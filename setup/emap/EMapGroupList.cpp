/*
 * Rebuilds g_EMapGroupEdit in three passes over the old list, one per kind, and swaps the result
 * in only at the end.
 */
#include "setup/emap/EMapGroupList.h"

#include "common/runtime/AppGlobals.h"
#include "setup/shell/WorkingCopies.h"

#include <vector>

namespace EMapGroupList {

void ReDimEMapGroup() {
    std::vector<EMapGroupInfo>& list = g_EMapGroupEdit;
    if (list.empty()) return;
    std::vector<EMapGroupInfo> kept;
    kept.reserve(list.size());
    kept.push_back(list[0]);
    for (const int16_t type : {int16_t{1}, int16_t{2}, int16_t{3}}) {
        for (std::size_t i = 1; i < list.size(); ++i) {
            if (list[i].iMap_Type != type || list[i].sName.empty()) continue;
            kept.push_back(list[i]);
            // After the main map, two group maps and one recorder map, the first sub-map lands at
            // index 4 and gets ID 4.
            if (type != 2) kept.back().iMap_ID = static_cast<int16_t>(kept.size() - 1);
        }
    }
    for (EMapGroupInfo& item : kept) item.bChanged = kFlagTrue;
    list = std::move(kept);
}

}  // namespace EMapGroupList
