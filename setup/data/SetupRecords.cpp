#include "setup/data/SetupRecords.h"

#include "common/runtime/StateReset.h"

ServiceInfo g_ServiceInfo;
std::vector<SearchCamItem> g_SearchCamList;
DeviceInfo g_DeviceInfo;
std::array<std::vector<ChannelEventAction>, 16> g_ChannelEventActions;

namespace {
const StateReset::Group kStateReset([] { SetupRecords::Reset(); });
}  // namespace

namespace SetupRecords {

void Reset() {
    g_ServiceInfo = {};
    g_SearchCamList.clear();
    g_DeviceInfo = {};
    for (auto& list : g_ChannelEventActions) list.clear();
}

}  // namespace SetupRecords
