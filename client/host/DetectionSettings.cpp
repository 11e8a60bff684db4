#include "client/host/DetectionSettings.h"

#include "common/config/Module_DB_Access_Detect.h"

namespace {

constexpr int16_t kDetectOn = -1;

// Whether a list entry's recorder and channel numbers name a channel with this id.
bool OfChannel(const ObjectLossROIInfo& e, int32_t id) {
    if (e.iZelm < 1 || e.iZelm > Module_DB_Access::kMaxZelm || e.iCH < 1 ||
        e.iCH > Module_DB_Access::kMaxChannel)
        return false;
    const ZelmInfo& z = g_ZelmInfo[static_cast<std::size_t>(e.iZelm - 1)];
    return z.lSub_CH_IntelligentID[static_cast<std::size_t>(e.iCH - 1)] == id;
}

}  // namespace

bool LoadedDetectionSettings::Analytics(int id, dravik::AnalyticsSetup& out) const {
    if (id == -1) return false;
    for (int r = 0; r < Module_DB_Access::kMaxZelm; ++r) {
        const ZelmInfo& z = g_ZelmInfo[static_cast<std::size_t>(r)];
        if (z.sZelm_IP.empty()) continue;
        const int c = Module_DB_Access::FindIntelligentChannel(z, id);
        if (c < 0) continue;
        const DetectSettingInfo& d = g_DetectSetting[static_cast<std::size_t>(r)];
        const auto i = static_cast<std::size_t>(c);
        out = {};
        out.threat = d.bMaliciousAttackEnable[i] == kDetectOn;
        out.threatSensitivity = d.iMaliciousAttackSensitivity[i];
        out.objectLoss = d.bObjectLossEnable[i] == kDetectOn;
        out.objectLossSensitivity = d.iObjectLossSensitivity[i];
        out.tripwire = d.bTripwireEnable[i] == kDetectOn;
        out.tripwireSensitivity = d.iTripwireSensitivity[i];
        for (const ObjectLossROIInfo& e : g_ObjectLossROI)
            if (OfChannel(e, id))
                out.regions.push_back(
                    {e.Width, e.Height, e.LeftTopX, e.LeftTopY, e.RightBottomX, e.RightBottomY});
        for (const TripwireLineInfo& e : g_TripwireLine)
            if (OfChannel(e, id))
                out.lines.push_back(
                    {e.Width, e.Height, e.LeftTopX, e.LeftTopY, e.RightBottomX, e.RightBottomY, e.Direction});
        return true;
    }
    return false;
}
