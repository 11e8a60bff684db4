#include "setup/recorders/RecorderRemoval.h"

#include "common/command/Form_COM.h"
#include "common/command/ModuleCGI.h"
#include "common/config/Module_DB_Access_Detect.h"
#include "common/config/Module_DB_Access_MDROI.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/LoadGuard.h"
#include "common/runtime/Module_Log.h"
#include "common/runtime/VornControl.h"
#include "setup/detect/DetectRegionLists.h"
#include "setup/emap/EMapGroupList.h"
#include "setup/shell/WorkingCopies.h"

#include <algorithm>
#include <charconv>

namespace RecorderRemoval {

namespace {

constexpr const char* kRemovalSessionType = "Zelm740";

void LogRemoval(const std::string& description) {
    Module_Log::LogError(kSource, description);
}

// One step; a failure is logged and the next step runs.
void RemovalStep(const std::function<void()>& step) {
    LoadGuard{LogRemoval}(step);
}

void ResetRecorderFields(ZelmInfo& z) {
    z.bMDChanged = 0;
    z.bChanged = kFlagTrue;
    z.iZelm_Num = 0;
    z.sZelm_Name.clear();
    z.sZelm_IP.clear();
    z.sZelm_UserName.clear();
    z.sZelm_Password.clear();
    z.sZelm_DeviceType.clear();
    z.iZelm_HttpPort = 80;
    z.iZelm_VideoPort = 554;
    z.iZelm_Maxchannel = 0;
    z.iZelm_SummerTime = 0;
    z.iZelm_TimeZoneNum = 0;
    z.bZelm_N_EventSupport = 0;
    z.bZelm_CEventSupport = 0;
}

void ResetChannelFields(ZelmInfo& z, std::size_t c) {
    z.sSub_CH_Name[c].clear();
    z.sSub_CH_IP[c].clear();
    z.sSub_CH_UserName[c].clear();
    z.sSub_CH_Password[c].clear();
    z.sSub_CH_VideoFormat[c].clear();
    z.sSub_CH_Resolution[c].clear();
    z.sSub_CH_PTZCap[c].clear();
    z.iSub_Channel[c] = static_cast<int16_t>(c + 1);
    z.iSub_ChannelID[c] = -1;
    z.iSub_CH_HttpPort[c] = 80;
    z.iSub_CH_Brand[c] = 0;
    z.iSub_CH_VideoID[c] = 0;
    z.iSub_CH_Audio[c] = 0;
    z.bSub_CH_PTZ[c] = 0;
    z.bSub_CH_MD_Enable[c] = 0;
    z.bEventSet[c] = 0;
    z.bSub_CH_Cam_MD_Enabled[c] = 0;
    z.iPower[c] = 1;
    z.lSub_CH_IntelligentID[c] = -1;
    ChannelPresetInfo& p = z.Preset[c];
    for (std::size_t k = 0; k < p.iPresetNo.size(); ++k) {
        p.iPresetNo[k] = static_cast<int16_t>(k + 1);
        p.sPresetName[k].clear();
        p.sPresetText3[k].clear();
        p.iPresetState[k] = 0;
        p.iPresetPos[k] = 0;
    }
}

// Marks the regions of channel `ch` of recorder `number`; true when any.
template <typename List>
bool MarkChannelRegions(List& list, int16_t number, int16_t ch) {
    bool any = false;
    for (auto& entry : list) {
        if (entry.iZelm != number || entry.iCH != ch) continue;
        entry.bChanged = -1;
        entry.iZelm = -1;
        entry.iCH = -1;
        any = true;
    }
    return any;
}

// The number after the first character of a sub-map's parent key ("S12"
// → 12); 0 when there is none.
int ParentRecorderNumber(const std::string& parent) {
    if (parent.size() < 2) return 0;
    int n = 0;
    const char* first = parent.data() + 1;
    const char* last = parent.data() + parent.size();
    const auto [end, ec] = std::from_chars(first, last, n);
    return ec == std::errc() && end == last ? n : 0;
}

// What the saved recorder needs told once the removal is saved.
struct DeviceFarewell {
    int16_t index = 0;
    ModuleCGI::Target to;
    int channels = 0;
    bool customEvents = false;
    bool session = false;
};

void SayFarewell(const DeviceFarewell& f, const Seams& seams) {
    RemovalStep([&] {
        if (!f.customEvents) return;
        DeviceRequests* requests = nullptr;
        if (seams.requests) {
            requests = seams.requests();
        } else if (FormCom::Host* host = FormCom::Host::Existing()) {
            requests = &host->Requests();
        }
        if (requests == nullptr) {
            LogRemoval("no device requests: the custom events of " + f.to.ip + " stay on");
            return;
        }
        // The reply is not read: an unreachable recorder does not stop anything.
        requests->Send(f.to, ModuleCGI::SetCamEventRequest(CustomEventsOff(f.channels)),
                       [](const DeviceReply&) {});
    });
    RemovalStep([&] {
        if (!f.session) return;
        for (std::size_t e = 0; e < g_MyVornControl.size(); ++e) {
            if (g_MyVornControl[e].iZelmIndex != f.index) continue;
            g_ZelmInfo[static_cast<std::size_t>(f.index)].bCamMDSession = 0;
            const long serviceId = static_cast<long>(e);
            if (seams.disconnectService) {
                seams.disconnectService(serviceId);
            } else if (FormCom::Host* host = FormCom::Host::Existing()) {
                host->Components().DisconnectService(serviceId);
            }
            g_MyVornControl[e].iZelmIndex = -1;
        }
    });
}

}  // namespace

std::string CustomEventsOff(int channels) {
    std::string items;
    for (int n = 1; n <= channels; ++n) items += "&customevent_c" + std::to_string(n) + "=0";
    return items;
}

void RemoveZelm(int16_t iZelmIndex, WorkingCopies& copies, const Seams& seams) {
    if (iZelmIndex < 0 || iZelmIndex >= Module_DB_Access::kMaxZelm) {
        LogRemoval("no recorder index " + std::to_string(iZelmIndex));
        return;
    }
    const auto slot = static_cast<std::size_t>(iZelmIndex);
    const auto number = static_cast<int16_t>(iZelmIndex + 1);
    ZelmInfo& z = g_ZelmInfoEdit[slot];

    // Steps 1 and 2 wait for the save: leaving without saving must leave the
    // device as the stored configuration expects it.
    DeviceFarewell farewell;
    farewell.index = iZelmIndex;
    farewell.to = {z.sZelm_IP, z.iZelm_HttpPort, z.sZelm_UserName, z.sZelm_Password,
                   ModuleCGI::kBrandOwnRecorder};
    farewell.channels = std::clamp<int>(z.iZelm_Maxchannel, 0, Module_DB_Access::kMaxChannel);
    farewell.customEvents = z.bZelm_CEventSupport != 0 && !z.sZelm_IP.empty();
    farewell.session = z.sZelm_DeviceType == kRemovalSessionType;
    if (farewell.customEvents || farewell.session)
        copies.DeferUntilSaved([farewell, seams] { SayFarewell(farewell, seams); });

    RemovalStep([&] { ResetRecorderFields(z); });
    bool regions = false;
    RemovalStep([&] {
        DetectSettingInfo& d = g_DetectSettingEdit[slot];
        EMapIconInfo& icon = g_EMapIconEdit[slot];
        for (std::size_t c = 0; c < static_cast<std::size_t>(Module_DB_Access::kMaxChannel); ++c) {
            ResetChannelFields(z, c);
            icon.sParent[c].clear();
            icon.dMapX[c] = 0;
            icon.dMapY[c] = 0;
            icon.iInfo_Position[c] = 4;
            icon.bChanged[c] = kFlagTrue;
            d.bMaliciousAttackEnable[c] = 0;
            d.iMaliciousAttackSensitivity[c] = 50;
            d.bObjectLossEnable[c] = 0;
            d.iObjectLossSensitivity[c] = 50;
            d.bTripwireEnable[c] = 0;
            d.iTripwireSensitivity[c] = 80;
            d.bChanged[c] = kFlagTrue;
            const auto ch = static_cast<int16_t>(c + 1);
            regions = MarkChannelRegions(g_MDROIEdit, number, ch) | regions;
            regions = MarkChannelRegions(g_ObjectLossROIEdit, number, ch) | regions;
            regions = MarkChannelRegions(g_TripwireLineEdit, number, ch) | regions;
        }
    });
    RemovalStep([&] {
        if (regions) DetectRegionLists::RedimROI();
    });
    RemovalStep([&] {
        for (EMapGroupInfo& g : g_EMapGroupEdit) {
            const bool own = g.iMap_Type == 2 && g.iMap_ID == number;
            const bool under = g.iMap_Type == 3 && ParentRecorderNumber(g.sParent) == number;
            if (!own && !under) continue;
            g.sName.clear();
            g.bChanged = -1;
        }
        EMapGroupList::ReDimEMapGroup();
    });
    RemovalStep([&] {
        if (seams.layoutsChanged) seams.layoutsChanged();
    });
}

}  // namespace RecorderRemoval
