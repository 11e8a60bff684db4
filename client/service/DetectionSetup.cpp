/*
 * Turns the global region, recorder and analytics tables into calls on DetectionCalls, in three
 * passes that each walk a table and run their entries under the caller's guard. Recorder and
 * channel numbers stored in g_MDROI count from 1, while the loops and GlobalChannel count from 0.
 * A flag is taken as on only when it is exactly -1.
 */
#include "client/service/DetectionSetup.h"

#include <algorithm>

#include "common/config/Module_DB_Access_Detect.h"
#include "common/config/Module_DB_Access_MDROI.h"
#include "common/config/Module_DB_Access_Zelm.h"

namespace {

constexpr int16_t kOn = -1;

// The channels of a recorder the loops walk: its count, within the table.
int ChannelCount(const ZelmInfo& z) {
    // Keeps the loops inside the per-channel arrays: a count of -1 gives 0 and so no pass, and a
    // count above kMaxChannel is cut to kMaxChannel.
    return std::clamp<int>(z.iZelm_Maxchannel, 0, Module_DB_Access::kMaxChannel);
}

}  // namespace

namespace DetectionSetup {

int32_t DetectionMode(int16_t motion, const std::array<int16_t, 3>& analytics) {
    const bool any = std::any_of(analytics.begin(), analytics.end(), [](int16_t f) { return f == kOn; });
    // Flags other than -1 and 0 fit no case: motion -1 with analytics {1, 0, 0} makes both any and
    // none false and ends in mode 0, so no stream is opened.
    const bool none = std::all_of(analytics.begin(), analytics.end(), [](int16_t f) { return f == 0; });
    if (motion == kOn && any) return 3;
    if (motion == kOn && none) return 1;
    if (motion == 0 && any) return 2;
    return 0;
}

void SetMotionDetection(DetectionCalls& calls, const LoadGuard& guard) {
    for (std::size_t k = 0; k < g_MDROI.size(); ++k) {
        guard([&] {
            const MDROIInfo& m = g_MDROI[k];
            int16_t mode = 0;
            if (!m.sROI.empty() && m.iCol != 0 && m.iRow != 0)
                mode = 0;  // the stored region
            else if (m.iZelm != -1 && m.iCH != -1)
                mode = 1;  // no usable region: every cell off
            else
                return;  // the empty table's filler
            // A recorder or channel number outside the tables fails here.
            const ZelmInfo& z = g_ZelmInfo.at(static_cast<std::size_t>(m.iZelm - 1));
            if (z.bSub_CH_MD_Enable.at(static_cast<std::size_t>(m.iCH - 1)) != kOn) return;
            // The stored numbers are lowered by one here: recorder 2, channel 3 becomes
            // GlobalChannel(1, 2) = 66.
            const int32_t g = GlobalChannel(m.iZelm - 1, m.iCH - 1);
            // Each call on its own: a failing cell write still starts detection.
            guard([&] { calls.Set_MD_ROI(mode, g, static_cast<int32_t>(k), m.iCol, m.iRow); });
            guard([&] { calls.SetMotionDetect(g, 0, 2, 20, m.iMD_Sen, 5, 5, 10); });
            guard([&] { calls.StartMotionDetect(g); });
        });
    }
}

void OpenAnalyticsStreams(DetectionCalls& calls, const LoadGuard& guard) {
    for (int r = 0; r < Module_DB_Access::kMaxZelm; ++r) {
        ZelmInfo& z = g_ZelmInfo[static_cast<std::size_t>(r)];
        const DetectSettingInfo& d = g_DetectSetting[static_cast<std::size_t>(r)];
        for (int c = 0; c < ChannelCount(z); ++c) {
            guard([&] {
                const auto i = static_cast<std::size_t>(c);
                const int32_t mode = DetectionMode(
                    z.bSub_CH_MD_Enable[i],
                    {d.bMaliciousAttackEnable[i], d.bObjectLossEnable[i], d.bTripwireEnable[i]});
                if (mode == 0) return;
                // The intelligent id is passed by reference to the recorder table's own element,
                // so an id the call writes is kept in g_ZelmInfo.
                calls.OpenChannelStream(z.lSub_CH_IntelligentID[i], GlobalChannel(r, c), z.sZelm_IP,
                                        z.iZelm_HttpPort, z.iZelm_VideoPort, z.sZelm_UserName,
                                        z.sZelm_Password, z.iSub_ChannelID[i], 0, 0, mode);
            });
        }
    }
}

void ConnectCameraMotionHosts(DetectionCalls& calls, std::array<int16_t, 16>& bEventListReady,
                              const LoadGuard& guard) {
    for (int r = 0; r < Module_DB_Access::kMaxZelm; ++r) {
        ZelmInfo& z = g_ZelmInfo[static_cast<std::size_t>(r)];
        if (z.sZelm_IP.empty()) continue;
        guard([&] {
            z.bVornSession = 0;
            bEventListReady[static_cast<std::size_t>(r)] = kOn;
            const auto first = z.bSub_CH_Cam_MD_Enabled.begin();
            const bool camMotion = std::find(first, first + ChannelCount(z), kOn) != first + ChannelCount(z);
            if (camMotion && z.sZelm_DeviceType == "Zelm")
                z.lRemoteHostID = calls.ConnectRemoteHost(z.sZelm_IP, z.iZelm_VideoPort, z.sZelm_UserName,
                                                          z.sZelm_Password);
        });
    }
    // Must follow the loop above, whose 0 it overrides: a recorder of another type with an address
    // goes to 0 and then to -1, while a "Zelm" recorder with an address stays at 0.
    for (ZelmInfo& z : g_ZelmInfo)
        if (z.sZelm_DeviceType != "Zelm") z.bVornSession = kOn;
}

}  // namespace DetectionSetup
