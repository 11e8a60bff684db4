#include "common/runtime/DeviceArray.h"

#include "common/runtime/Module_Log.h"
#include "common/runtime/Module_PublicFunction_DeviceArray.h"
#include "common/runtime/StateReset.h"

#include <exception>

std::vector<DeviceArrayItem> g_DeviceArray(1);

namespace {
const StateReset::Group kDeviceArrayReset([] { g_DeviceArray.assign(1, DeviceArrayItem{}); });
}  // namespace

namespace DeviceArray {

void GetDeviceArrayInfo(const std::vector<RecorderIdentity>& recorders) {
    try {
        g_DeviceArray.assign(1, DeviceArrayItem{});
        for (std::size_t i = 0; i < recorders.size(); ++i) {
            const RecorderIdentity& r = recorders[i];
            if (r.sZelm_IP.empty()) continue;
            if (Module_PublicFunction::ExistNVRInNVRArray(r.sZelm_IP, r.iZelm_HttpPort, r.sZelm_DeviceType))
                continue;
            if (g_DeviceArray.back().iZelmIndex != -1) g_DeviceArray.emplace_back();
            DeviceArrayItem& entry = g_DeviceArray.back();
            entry = DeviceArrayItem{};
            entry.iZelmIndex = static_cast<int16_t>(i);
            entry.sDeviceType = r.sZelm_DeviceType;
            entry.sIP = r.sZelm_IP;
            entry.lHttpPort = r.iZelm_HttpPort;
            entry.iMaxChannel = r.iZelm_Maxchannel;
        }
    } catch (const std::exception& e) {
        Module_Log::LogError("Form_Loading - GetDeviceArrayInfo", e.what());
    }
}

}  // namespace DeviceArray
