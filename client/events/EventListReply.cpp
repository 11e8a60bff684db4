// The reply to one event-list request of a plain-family recorder: the
// events become entries of g_SyncEventArray and the recorder's search
// position moves on, so that the next request asks for what follows.
#include <algorithm>

#include "client/events/EventListSyncZelm.h"
#include "client/events/SyncEventArray.h"
#include "client/events/SyncText.h"
#include "common/config/Module_DB_Access.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/AppGlobals.h"

namespace {

constexpr const char* kGetEventsSource = "Form_Service - GetEvents";

// The line that holds the event list: after a status line, an event search
// may carry a "continue=" and a "time=" line before it.
std::string EventListLine(const std::string& reply) {
    const std::vector<std::string> lines = SyncText::Lines(reply);
    const bool continued =
        reply.find("continue=") != std::string::npos && reply.find("time=") != std::string::npos;
    const std::size_t at = continued ? 3 : 1;
    return at < lines.size() ? lines[at] : std::string();
}

}  // namespace

void EventListSyncZelm::GetEvents(int16_t iIndex, int16_t /*iChannel*/, const std::string& sReturn) {
    if (iIndex < 0 || iIndex > 15) return;
    const auto idx = static_cast<std::size_t>(iIndex);
    EventSyncItem& sync = g_EventSync[idx];
    // Every reply ends the wait, one that is then discarded too.
    sync.lReturnTime = SyncText::UtcNow();
    if (sReturn.find("OK") == std::string::npos) return;
    const ZelmInfo& z = g_ZelmInfo[idx];
    const int channels = std::clamp<int>(z.iZelm_Maxchannel, 0, Module_DB_Access::kMaxChannel);
    const std::string number = std::to_string(z.iZelm_Num);
    const std::vector<std::string> items = Module_DB_Access::SplitText(EventListLine(sReturn), ',');
    std::size_t skipped = 0;
    std::string firstSkipped;
    const auto skip = [&](const std::string& item) {
        if (skipped++ == 0) firstSkipped = item;
    };
    const auto channelOk = [&](const std::optional<int32_t>& c) { return c && *c >= 1 && *c <= channels; };

    const Form form = FormOf(iIndex);
    if (form == Form::EventSearch) {
        for (const std::string& item : items) {
            if (item.size() <= 1) continue;
            const std::vector<std::string> f = Module_DB_Access::SplitText(item, ':');
            const std::optional<int32_t> time = f.size() >= 5 ? SyncText::Number(f[3]) : std::nullopt;
            if (!time || !channelOk(SyncText::Number(f[0])) || !SyncText::Number(f[1]) ||
                !SyncText::Number(f[2])) {
                skip(item);
                continue;
            }
            sync.lNewestEventTime = std::max(sync.lNewestEventTime, *time);
            SyncEventArray::Append(number + ":" + f[0] + ":" + f[1] + ":" + f[2] + ":" + f[3] + ":" + f[4]);
        }
    } else {
        // At most one page; the next asks from the second after its last event.
        std::optional<int32_t> pageEnd;
        int32_t pageEndChannel = 0;
        for (std::size_t p = 0; p < std::min(items.size(), kPageItems); ++p) {
            const std::string& item = items[p];
            if (item.size() <= 1) continue;
            const std::vector<std::string> f = Module_DB_Access::SplitText(item, ':');
            const std::optional<int32_t> ch = f.size() >= 8 ? SyncText::Number(f[0]) : std::nullopt;
            const std::optional<int32_t> time =
                f.size() >= 8 ? SyncText::CalendarSeconds(f, 2) : std::nullopt;
            if (!channelOk(ch) || !time || f[1].empty()) {
                skip(item);
                continue;
            }
            SyncEventArray::Append(number + ":" + f[0] + ":" + f[1] + ":" + std::to_string(*time));
            pageEnd = time;
            pageEndChannel = *ch;
        }
        // A page of 30 is full whether or not the list ends with ",".
        const bool full =
            static_cast<std::size_t>(std::count_if(
                items.begin(), items.end(), [](const std::string& i) { return !i.empty(); })) >= kPageItems;
        const int t = CurrentType(iIndex);
        EventTypeSyncItem& s = m_tTypeSync[idx];
        if (full && pageEnd) {
            const std::string next = SyncText::TimeText(int64_t{*pageEnd} + 1);
            if (form == Form::PerType && t >= 0)
                s.sSearchTime[static_cast<std::size_t>(t)][static_cast<std::size_t>(pageEndChannel - 1)] =
                    next;
            else if (form == Form::ChannelList)
                m_sSyncSearchTime[idx] = next;
        }
        // A shorter page moves the per-type scan to its next channel, and
        // after the last one to the next type.
        if (!full && form == Form::PerType && t >= 0) {
            const std::size_t last = Module_DB_Access::SplitText(s.sCHList, ',').size() - 1;
            if (s.iCHPos >= 0 && static_cast<std::size_t>(s.iCHPos) < last) {
                ++s.iCHPos;
            } else {
                s.bTypeDone[static_cast<std::size_t>(t)] = kFlagTrue;
                s.iCHPos = 0;
            }
        }
    }
    if (skipped)
        Log(kGetEventsSource, "recorder " + number + ": " + std::to_string(skipped) +
                                  " unreadable events skipped, first \"" + firstSkipped.substr(0, 80) + "\"");
}
