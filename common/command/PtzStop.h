// Stopping the pan-tilt-zoom movements a PTZ panel started: the panels set
// g_PTZMoveFlag (0 pan and tilt, 1 zoom, 2 focus, 3 iris) while a movement
// runs; StopPTZMove stops each set one and clears them all.
//
// A plain-family recorder gets one group-6 command with a "0" for each set
// movement, whose handle goes back to the pool once it completed
// (GroupCommandSend.h); a Vorn-family recorder gets one stop command per set movement
// (each is sent: stopping only the last one would leave the others running).
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "common/command/GroupCommandSend.h"
#include "common/command/Module_XML.h"
#include "common/command/XmlCommandSend.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/Module_Log.h"

extern std::array<int16_t, 4> g_PTZMoveFlag;

namespace Module_Parameter_Main {

inline constexpr int32_t kPtzStopGroup = 6;
inline constexpr int32_t kPtzStopFirstItem = 27;

// `recorders`: the table the channel is addressed in (the setup program
// steers from its working copy).
template <class Control>
void StopPTZMove(Control& ctrl, int32_t globalChannel, const ZelmInfoArray& recorders = g_ZelmInfo) {
    if (globalChannel < 0) return;
    const int32_t r = globalChannel / 64;
    const int32_t c = globalChannel % 64;
    try {
        if (r > 15) throw std::out_of_range("recorder index");
        bool any = false;
        for (int16_t f : g_PTZMoveFlag) any = any || f;
        if (any) {
            const ZelmInfo& z = recorders[static_cast<std::size_t>(r)];
            if (z.sZelm_DeviceType != "Zelm740" && z.sZelm_DeviceType != "CaddowVorn") {
                std::vector<GroupCommandSend::Item> items;
                for (int k = 0; k < 4; ++k)
                    if (g_PTZMoveFlag[static_cast<std::size_t>(k)])
                        items.push_back({kPtzStopFirstItem + k, "0"});
                GroupCommandSend::SendNoReply(
                    ctrl, {z.sZelm_IP, z.iZelm_HttpPort, z.sZelm_UserName, z.sZelm_Password},
                    globalChannel / 64 + 1, z.iSub_ChannelID[static_cast<std::size_t>(c)], kPtzStopGroup,
                    items);
            } else {
                const XmlCommandSend::Target to{z.sZelm_IP, z.iZelm_HttpPort, z.sZelm_UserName,
                                                z.sZelm_Password};
                for (int k = 0; k < 4; ++k) {
                    if (!g_PTZMoveFlag[static_cast<std::size_t>(k)]) continue;
                    const std::string cmd =
                        Module_XML::Get_PTZ_XML_String(static_cast<int16_t>(Module_XML::PTZ_MOVE + k),
                                                       static_cast<int16_t>(c + 1), 1, 1, 2, "");
                    XmlCommandSend::Send(ctrl, to, Module_XML::TransmitBody(cmd),
                                         XmlCommandSend::SendMode::FireAndForget);
                }
            }
        }
        g_PTZMoveFlag.fill(0);
    } catch (const std::exception& e) {
        Module_Log::LogSave(Module_Log::kAppTitle, Module_Log::kLogSys, "",
                            "Module_PublicFunction - Module_Parameter_Main", e.what());
    }
}

}  // namespace Module_Parameter_Main
