#include "common/notify/EventActions.h"

#include "common/config/Module_DB_Access.h"
#include "common/config/Module_DB_Access_EventTrigger.h"
#include "common/config/Module_DB_Access_ListenServer.h"
#include "common/config/Module_DB_Access_SystemLog.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/notify/Module_PublicFunction_SendQueue.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/LoadGuard.h"
#include "common/runtime/Module_Log.h"
#include "common/runtime/WarningSound.h"
#include "common/runtime/modTimeZone.h"

namespace {

constexpr const char* kSource = "Module_PublicFunction - RunEventAction";

const EventActions::GroupRow* FindGroup(const std::string& id) {
    for (const EventActions::GroupRow& g : EventActions::kGroups)
        if (id == g.id) return &g;
    return nullptr;
}

// The row's warning sound: profile 1..3, 0 none; another value throws.
void PlayWarning(int16_t row) {
    const int16_t profile = g_EventTrigger.at(static_cast<std::size_t>(row)).warning;
    if (profile == 0) return;
    EventSound().Play(g_ListenServer[profile].sWarningPath);
}

}  // namespace

namespace Module_PublicFunction {

void RunEventAction(const std::string& group, int32_t globalChannel, const std::string& text) {
    const LoadGuard guard([](const std::string& d) { Module_Log::LogError(kSource, d); });
    const EventActions::GroupRow* g = FindGroup(group);
    if (!g) return;
    if (g->notifyText) {
        guard([&] { PlayWarning(g->row); });
        if (g->logText)
            guard([&] {
                Module_DB_Access::SaveSystemLog(modTimeZone::LocalToUTC_L(modTimeZone::LocalNow()),
                                                g_LoginUser, g->logText);
            });
        guard([&] { SendQueueStr_Set(g->row, g->notifyText, true); });
        return;
    }
    const int32_t rec = globalChannel / Module_DB_Access::kMaxChannel;
    const int32_t ch = globalChannel % Module_DB_Access::kMaxChannel;
    if (rec < 0 || rec >= Module_DB_Access::kMaxZelm || ch < 0) {
        guard.Log("channel " + std::to_string(globalChannel) + " lies outside the recorder table");
        return;
    }
    const ZelmInfo& z = g_ZelmInfo[static_cast<std::size_t>(rec)];
    const auto c = static_cast<std::size_t>(ch);
    if (z.sSub_CH_IP[c].empty() || z.sSub_CH_Name[c].empty()) return;
    guard([&] { PlayWarning(g->row); });
    std::string notification =
        "NVR -" + std::to_string(z.iZelm_Num) + " CH-" + std::to_string(z.iSub_Channel[c]);
    notification += group == "E1" ? " " + text : std::string(" Sensor Detect");
    guard([&] { SendQueueStr_Set(g->row, notification, true); });
}

}  // namespace Module_PublicFunction
