#include "client/events/ChannelStatus.h"

#include <algorithm>

#include "client/events/SyncText.h"
#include "common/command/ChannelStateHold.h"
#include "common/config/Module_DB_Access.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/Module_Log.h"

int16_t g_iSelectedZelmNo = 0;

namespace ChannelStatus {

namespace {
// A state above this is the recorder's own alarm state: it replaces an
// event's mark at once.
constexpr int32_t kAlarmStateAbove = 8;
}  // namespace

void GetNVRStatus(int16_t rec, int16_t /*ch*/, const std::string& reply) {
    if (reply.find("OK") == std::string::npos) return;
    if (g_iSelectedZelmNo <= 0 || rec < 0 || rec >= Module_DB_Access::kMaxZelm) return;
    const std::vector<std::string> lines = SyncText::Lines(reply);
    if (lines.size() < 2) return;
    const std::vector<std::string> states = Module_DB_Access::SplitText(lines[1], ',');
    ZelmInfo& z = g_ZelmInfo[static_cast<std::size_t>(rec)];
    const std::size_t channels = std::min<std::size_t>(
        std::clamp<int>(z.iZelm_Maxchannel, 0, Module_DB_Access::kMaxChannel), states.size());
    const int32_t now = ChannelStateHold::Now();
    std::size_t unread = 0;
    for (std::size_t n = 0; n < channels; ++n) {
        if (states[n].empty()) continue;
        const std::optional<int32_t> state = SyncText::Number(states[n]);
        if (!state) {
            ++unread;
            continue;
        }
        if (*state > kAlarmStateAbove || !ChannelStateHold::Held(z, n, now)) z.lChannelStatus[n] = *state;
    }
    if (unread)
        Module_Log::LogError(
            "Form_Service - GetNVRStatus",
            std::to_string(unread) + " unreadable states of recorder " + std::to_string(rec + 1));
}

}  // namespace ChannelStatus
