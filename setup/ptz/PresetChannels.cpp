#include "setup/ptz/PresetChannels.h"

#include <string>

std::vector<PresetPageLogic::Item> PresetChannels(const ZelmInfo& z, const VornInfo& v) {
    std::vector<PresetPageLogic::Item> out;
    const bool everyPtz = z.sZelm_DeviceType == "Zelm";
    for (int c = 0; c < z.iZelm_Maxchannel && c < Module_DB_Access::kMaxChannel; ++c) {
        const auto ch = static_cast<std::size_t>(c);
        if (z.sSub_CH_IP[ch].empty() || z.bSub_CH_PTZ[ch] == 0) continue;
        if (!everyPtz && v.bCH_Vorn_ABS[ch] == 0 && v.bCH_Vorn_SetPreset[ch] == 0) continue;
        out.push_back({static_cast<int16_t>(c), std::to_string(c + 1) + ":" + z.sSub_CH_Name[ch]});
    }
    return out;
}
