#include "client/events/EventReset.h"
#include "common/runtime/AppGlobals.h"

#include <stdexcept>

#include "common/config/Module_DB_Access.h"
#include "common/config/Module_DB_Access_EventLog.h"
#include "common/config/Module_DB_Access_Zelm.h"

std::vector<NonResetEventItem> g_NonResetEvents{NonResetEventItem{}};

namespace {

constexpr int16_t kResetLiveSource = 1;

}  // namespace

namespace NonResetEvents {

void Clear() {
    g_NonResetEvents.assign(1, NonResetEventItem{});
}

bool Empty() {
    return g_NonResetEvents.empty() ||
           (g_NonResetEvents.size() == 1 && g_NonResetEvents[0].bReset == kFlagTrue);
}

void Append(int16_t globalChannel, int32_t timestamp, const std::string& type, int32_t triggerId) {
    const NonResetEventItem entry{0, globalChannel, timestamp, type, triggerId};
    if (Empty())
        g_NonResetEvents.assign(1, entry);
    else
        g_NonResetEvents.push_back(entry);
}

}  // namespace NonResetEvents

namespace EventReset {

int32_t ResetKind(const std::string& sType) {
    if (sType == "THREAT") return 4;
    if (sType == "OBJECT_LOSS") return 8;
    return 0;
}

void ResetEvent(ResetCalls& calls, int32_t lEventIndex, const std::string& sType, int32_t lChannel,
                int32_t lTimestamp, int32_t lTriggerID) {
    if (lEventIndex < 0 || static_cast<std::size_t>(lEventIndex) >= g_NonResetEvents.size())
        throw std::out_of_range("event " + std::to_string(lEventIndex) + " is not in the reset list");
    const int32_t rec = lChannel / Module_DB_Access::kMaxChannel;
    const int32_t ch = lChannel % Module_DB_Access::kMaxChannel;
    g_NonResetEvents[static_cast<std::size_t>(lEventIndex)].bReset = kFlagTrue;

    calls.DravikResetEvent(lChannel, ResetKind(sType), lTriggerID);
    if (rec < 0 || rec >= Module_DB_Access::kMaxZelm || ch < 0)
        throw std::out_of_range("channel " + std::to_string(lChannel) + " lies outside the recorder table");
    const ZelmInfo& z = g_ZelmInfo[static_cast<std::size_t>(rec)];
    Module_DB_Access::UpdateEventLog(1, sType, z.iZelm_Num, z.iSub_Channel[static_cast<std::size_t>(ch)],
                                     lTimestamp, kResetLiveSource, 0, 0, 0, "", lTriggerID, kFlagTrue);

    std::vector<NonResetEventItem> waiting;
    for (NonResetEventItem& e : g_NonResetEvents)
        if (e.bReset == 0) waiting.push_back(std::move(e));
    if (waiting.empty())
        NonResetEvents::Clear();
    else
        g_NonResetEvents = std::move(waiting);
    calls.RefreshResetLists();
}

}  // namespace EventReset
