#include "setup/detect/DetectRegionLists.h"

#include "common/config/Module_DB_Access_Detect.h"
#include "common/config/Module_DB_Access_MDROI.h"
#include "common/runtime/AppGlobals.h"

#include <vector>

namespace DetectRegionLists {

namespace {

template <typename Info>
void PackRegionList(std::vector<Info>& list) {
    std::vector<Info> live;
    live.reserve(list.size());
    for (const Info& entry : list)
        if (entry.iZelm != -1 && entry.iCH != -1) live.push_back(entry);
    if (live.empty()) {
        live.assign(1, Info{});
        live[0].iZelm = -1;
        live[0].iCH = -1;
    }
    for (Info& entry : live) entry.bChanged = kFlagTrue;
    list = std::move(live);
}

}  // namespace

void RedimROI() {
    PackRegionList(g_MDROIEdit);
    PackRegionList(g_ObjectLossROIEdit);
    PackRegionList(g_TripwireLineEdit);
}

}  // namespace DetectRegionLists
