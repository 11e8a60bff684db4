#include "client/events/EventListSyncVorn.h"

#include <algorithm>

#include "client/events/RecorderRequests.h"
#include "client/events/SyncEventWriter.h"
#include "client/events/SyncText.h"
#include "common/command/Module_XML.h"
#include "common/command/SessionTable.h"
#include "common/config/Module_DB_Access.h"
#include "common/config/Module_DB_Access_EventLog.h"
#include "common/config/Module_DB_Access_EventQuery.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/Module_Log.h"
#include "common/runtime/Module_Parameter.h"
#include "common/runtime/Module_PublicFunction_DeviceArray.h"
#include "common/runtime/VornControl.h"

namespace {

constexpr const char* kSyncVornSource = "Form_Service - SyncEventListForVorn";
constexpr const char* kEveryChannelTag = "<CH>0</CH>";
constexpr int32_t kCustomEvent = 3002;

bool HoldsEvents(const VornControlItem& s) {
    return !s.EventItems.empty() && s.EventItems.front().iCH >= 0;
}

int16_t SlotOf(int16_t rec) {
    return Module_PublicFunction::GetVornConnectionHandle(g_MyVornControl, rec);
}

}  // namespace

EventListSyncVorn::EventListSyncVorn(RecorderRequests& requests,
                                     const std::array<int32_t, 16>& newestEventTime, LogFn log)
    : requests_(requests), m_lNewestEventTime(newestEventTime), log_(std::move(log)) {}

void EventListSyncVorn::Log(const std::string& source, const std::string& message) const {
    SyncText::WriteLog(log_, source, message);
}

std::string EventListSyncVorn::TypeList() {
    std::string list;
    for (const EventTypeItem& t : g_EventType)
        if (t.Code != Module_Parameter::kManualEventTrigger)
            list += "<Type>" + std::to_string(t.Code) + "</Type>";
    return list;
}

void EventListSyncVorn::SyncEventListForVorn() {
    if (g_bClosing == kFlagTrue) return;
    try {
        for (int16_t rec = 0; rec < 16; ++rec) {
            const ZelmInfo& z = g_ZelmInfo[static_cast<std::size_t>(rec)];
            const int16_t slot = SlotOf(rec);
            if (z.sZelm_DeviceType == "Zelm" || slot < 0 || !z.bAlive) continue;
            VornControlItem& s = g_MyVornControl[static_cast<std::size_t>(slot)];
            if (s.bEventSync != 0) continue;
            m_lVornLastQueryTime[static_cast<std::size_t>(rec)] =
                m_lNewestEventTime[static_cast<std::size_t>(rec)];
            newestListed_[static_cast<std::size_t>(rec)] =
                SyncText::Number(Module_DB_Access::FindEventfromDB(std::to_string(z.iZelm_Num), 2, ""))
                    .value_or(0);
            s.bEventListReceived = 0;
            s.bEventSync = kFlagTrue;
            state_[static_cast<std::size_t>(rec)] = {};
        }
        const int32_t tick = SyncText::UtcNow();
        pagesThisTick_ = 0;
        for (std::size_t slot = 0; slot < g_MyVornControl.size(); ++slot) {
            const VornControlItem& s = g_MyVornControl[slot];
            if (!s.bEventSync || s.iZelmIndex < 0 || s.iZelmIndex > 15) continue;
            if (g_ZelmInfo[static_cast<std::size_t>(s.iZelmIndex)].bZelm_N_EventSupport)
                NoidStep(static_cast<int16_t>(slot), s.iZelmIndex, tick);
            else
                SessionStep(static_cast<int16_t>(slot), s.iZelmIndex, tick);
        }
    } catch (const std::exception& e) {
        Log(kSyncVornSource, e.what());
    }
}

void EventListSyncVorn::NoidStep(int16_t slot, int16_t rec, int32_t tick) {
    VornControlItem& s = g_MyVornControl[static_cast<std::size_t>(slot)];
    QueryState& st = state_[static_cast<std::size_t>(rec)];
    int32_t& last = m_lVornLastQueryTime[static_cast<std::size_t>(rec)];
    if (HoldsEvents(s)) SaveVornEventList(slot, true);
    if (st.pending != Sent::None && tick - st.sentAt > kSilentSec) st.pending = Sent::None;
    if (st.pending != Sent::None || int64_t{tick} - last <= kQueryEverySec) return;
    // From the newest event this synchronisation stored: a live event is no
    // starting point.
    const std::string number = std::to_string(g_ZelmInfo[static_cast<std::size_t>(rec)].iZelm_Num);
    int32_t begin = SyncText::Number(Module_DB_Access::FindEventfromDB(number, 2, "")).value_or(0);
    int32_t end = tick;
    s.lLatestEventTime = begin;
    st.searchBegin = begin;
    st.searchEnd = end;
    last = tick;
    if (SendVornEventQuery(rec, kSearch, begin, end) >= 0) s.bEventListReceived = 0;
}

void EventListSyncVorn::SessionStep(int16_t slot, int16_t rec, int32_t tick) {
    VornControlItem& s = g_MyVornControl[static_cast<std::size_t>(slot)];
    QueryState& st = state_[static_cast<std::size_t>(rec)];
    int32_t& last = m_lVornLastQueryTime[static_cast<std::size_t>(rec)];
    if (st.pending != Sent::None && tick - st.sentAt > kSilentSec) {
        Log(kSyncVornSource, "recorder " + std::to_string(rec + 1) + " did not answer its event query for " +
                                 std::to_string(kSilentSec) + " s: the query is opened again");
        if (st.pending == Sent::Search || st.pending == Sent::Next) last = std::min(last, st.searchBegin);
        st.pending = Sent::None;
        CloseQuery(slot, rec);
    }
    if (HoldsEvents(s)) SaveVornEventList(slot, false);
    if (st.pending != Sent::None) return;
    if (st.nextDue && s.iQueryID != -1) {
        if (pagesThisTick_ >= kMaxPagesPerTick) return;
        int32_t begin = st.searchBegin, end = st.searchEnd;
        st.nextDue = false;
        if (SendVornEventQuery(rec, kNext, begin, end) >= 0) {
            ++pagesThisTick_;
        } else {
            last = std::min(last, st.searchBegin);
            CloseQuery(slot, rec);
        }
        return;
    }
    st.nextDue = false;
    if (s.iQueryID == -1) {
        if (st.openedAt != 0 && tick - st.openedAt < kOpenEverySec) return;
        st.openedAt = tick;
        int32_t none = 0;
        SendVornEventQuery(rec, kOpen, none, none);
        return;
    }
    int32_t begin = 0, end = 0;
    std::string group;
    if (int64_t{tick} - last > kQueryEverySec) {
        // From the newest event the recorder's list gave: what it logged
        // while the client was away from it may lie before the last search.
        begin = newestListed_[static_cast<std::size_t>(rec)];
        end = tick;
    } else if (int64_t{tick} - last > kUnfinishedAfterSec) {
        // The newest group stored but not yet searched again: "start,end,newest".
        group = Module_DB_Access::GetEarliestEvent(g_ZelmInfo[static_cast<std::size_t>(rec)].iZelm_Num);
        const std::vector<std::string> f = Module_DB_Access::SplitText(group, ',');
        const auto segStart = f.size() == 3 ? SyncText::Number(f[0]) : std::nullopt;
        const auto segEnd = f.size() == 3 ? SyncText::Number(f[1]) : std::nullopt;
        const auto newest = f.size() == 3 ? SyncText::Number(f[2]) : std::nullopt;
        if (!segStart || !segEnd || !newest || *segEnd < *segStart) return;
        begin = std::clamp(*newest, *segStart, *segEnd);
        end = *segEnd;
    } else {
        return;
    }
    const int32_t from = begin, to = end;
    if (SendVornEventQuery(rec, kSearch, begin, end) < 0) return;
    s.lLatestEventTime = from;
    s.bEventListReceived = 0;
    st.searchBegin = from;
    st.searchEnd = to;
    if (group.empty()) {
        last = tick;
    } else {
        const std::vector<std::string> f = Module_DB_Access::SplitText(group, ',');
        Module_DB_Access::SetEventFinish(g_ZelmInfo[static_cast<std::size_t>(rec)].iZelm_Num,
                                         SyncText::Number(f[0]).value_or(0), to);
    }
}

int32_t EventListSyncVorn::SendVornEventQuery(int16_t rec, int16_t step, int32_t& begin, int32_t& end) {
    if (rec < 0 || rec > 15) return -1;
    const int16_t slot = SlotOf(rec);
    if (slot < 0) return -1;
    VornControlItem& s = g_MyVornControl[static_cast<std::size_t>(slot)];
    const ZelmInfo& z = g_ZelmInfo[static_cast<std::size_t>(rec)];
    std::string xml, kind;
    Sent sent = Sent::None;
    if (z.bZelm_N_EventSupport) {
        xml = Module_XML::Get_Init_Search_XML(rec, begin, end, kEveryChannelTag, TypeList(), kPageEvents, 2);
        kind = "EVENTQUERY_NOID";
        sent = Sent::Noid;
    } else if (step == kOpen) {
        xml = Module_XML::Compose_OpenEventQueryID_XML(rec);
        kind = "EVENTQUERY_OPEN";
        sent = Sent::Open;
    } else if (step == kSearch) {
        xml = Module_XML::Compose_GetSearchEventList_XML(rec, s.iQueryID, begin, end, kEveryChannelTag,
                                                         TypeList(), kPageEvents);
        kind = "EVENTQUERY_SEARCH";
        sent = Sent::Search;
    } else if (step == kNext) {
        xml = Module_XML::Compose_GetNextEventList_XML(rec, s.iQueryID, kPageEvents);
        kind = "EVENTQUERY_NEXT";
        sent = Sent::Next;
    } else if (step == kClose) {
        xml = Module_XML::Compose_CloseEventQueryID_XML(rec, s.iQueryID);
        kind = "EVENTQUERY_CLOSE";
    }
    if (xml.empty()) return -1;
    const int32_t r = requests_.TransmitCommand(rec, Module_XML::TransmitBody(xml), kind);
    if (r >= 0 && sent != Sent::None) {
        QueryState& st = state_[static_cast<std::size_t>(rec)];
        st.pending = sent;
        st.sentAt = SyncText::UtcNow();
        // A page tells its own end: the mark of an earlier page must not
        // stand for it.
        if (sent == Sent::Search || sent == Sent::Next) s.bEventListEnd = 0;
    }
    return r;
}

void EventListSyncVorn::SaveVornEventList(int16_t slot, bool noid) {
    if (slot < 0 || static_cast<std::size_t>(slot) >= g_MyVornControl.size()) return;
    VornControlItem& s = g_MyVornControl[static_cast<std::size_t>(slot)];
    const int16_t rec = s.iZelmIndex;
    if (rec < 0 || rec > 15) return;
    const ZelmInfo& z = g_ZelmInfo[static_cast<std::size_t>(rec)];
    QueryState& st = state_[static_cast<std::size_t>(rec)];
    const int channels = std::clamp<int>(z.iZelm_Maxchannel, 0, Module_DB_Access::kMaxChannel);
    const auto events = std::count_if(s.EventItems.begin(), s.EventItems.end(),
                                      [](const VornEventItem& e) { return e.iCH >= 0; });
    const bool full = !noid && events >= kPageEvents && !s.bEventListEnd;
    std::size_t skipped = 0;
    for (const VornEventItem& e : s.EventItems) {
        if (e.iCH < 0) continue;
        if (e.iCH < 1 || e.iCH > channels) {
            ++skipped;
            continue;
        }
        int32_t& newest = newestListed_[static_cast<std::size_t>(rec)];
        newest = std::max(newest, e.lTime);
        std::string name;
        int32_t trigger = 0;
        if (e.lType >= 1 && e.lType <= 3) {
            name = SyncEventWriter::GetTriggerEventType(e.lType);
            trigger = e.iIndex;
        } else if (e.lType == kCustomEvent) {
            name = SyncEventWriter::GetTriggerEventType(e.iIndex);
        } else {
            name = SyncEventWriter::GetTriggerEventType(e.lType);
        }
        if (Module_DB_Access::DiffEventWithDB(0, name, z.iZelm_Num, e.iCH, e.lTime) == 1)
            Module_DB_Access::SetEventLog(name, z.iZelm_Num, e.iCH, e.lTime, 0, 0, 0, 0, "", trigger,
                                          s.lLatestEventTime, st.searchEnd, 0);
    }
    s.EventItems.assign(1, VornEventItem{});
    if (skipped)
        Log("Form_Service - SaveVornEventList", "recorder " + std::to_string(rec + 1) + ": " +
                                                    std::to_string(skipped) + " events of unknown channels");
    if (noid || s.iQueryID == -1) return;
    if (full)
        st.nextDue = true;
    else
        CloseQuery(slot, rec);
}

void EventListSyncVorn::CloseQuery(int16_t slot, int16_t rec) {
    VornControlItem& s = g_MyVornControl[static_cast<std::size_t>(slot)];
    state_[static_cast<std::size_t>(rec)].nextDue = false;
    if (s.iQueryID == -1) return;
    int32_t none = 0;
    SendVornEventQuery(rec, kClose, none, none);
    // A closed query is not searched again: the next search opens a new one.
    s.iQueryID = -1;
    s.bQueryOpen = 0;
}

void EventListSyncVorn::RequestCompleted(const std::string& kind, int16_t rec, int32_t status,
                                         const std::string& reply) {
    if (rec < 0 || rec > 15) return;
    QueryState& st = state_[static_cast<std::size_t>(rec)];
    Sent sent = Sent::None;
    if (kind == "EVENTQUERY_OPEN")
        sent = Sent::Open;
    else if (kind == "EVENTQUERY_SEARCH")
        sent = Sent::Search;
    else if (kind == "EVENTQUERY_NEXT")
        sent = Sent::Next;
    else if (kind == "EVENTQUERY_NOID")
        sent = Sent::Noid;
    if (sent == Sent::None || st.pending != sent) return;
    st.pending = Sent::None;
    const int16_t slot = SlotOf(rec);
    if (slot < 0) return;
    VornControlItem& s = g_MyVornControl[static_cast<std::size_t>(slot)];
    if (status >= 0 && Module_XML::CheckCMDReturn(reply) == 0) {
        s.bEventListReceived = kFlagTrue;
        // The page after the last full one was empty: the list is complete.
        if (sent == Sent::Next && !HoldsEvents(s)) CloseQuery(slot, rec);
        return;
    }
    Log(kSyncVornSource, kind + " of recorder " + std::to_string(rec + 1) + " was not answered (status " +
                             std::to_string(status) + ")");
    if (sent == Sent::Search || sent == Sent::Next) {
        int32_t& last = m_lVornLastQueryTime[static_cast<std::size_t>(rec)];
        last = std::min(last, st.searchBegin);
        CloseQuery(slot, rec);
    }
}
