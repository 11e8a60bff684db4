#include "client/events/EventListSyncZelm.h"

#include <algorithm>

#include "client/events/RecorderRequests.h"
#include "client/events/SyncEventArray.h"
#include "client/events/SyncText.h"
#include "common/command/ReplyRouting.h"
#include "common/command/SessionTable.h"
#include "common/config/Module_DB_Access.h"
#include "common/config/Module_DB_Access_EventQuery.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/Module_Log.h"
#include "common/runtime/Module_PublicFunction_DeviceArray.h"
#include "common/runtime/VornControl.h"

std::array<EventSyncItem, 16> g_EventSync{};

namespace {

constexpr const char* kPlainFamily = "Zelm";
// A session status that reports a working session (16 is the login sent).
bool SessionWorks(int16_t status) {
    return status > 0 && status != SessionTable::kStatusLoginSent;
}

}  // namespace

EventListSyncZelm::EventListSyncZelm(RecorderRequests& requests, std::array<int32_t, 16>& newestEventTime,
                                     LogFn log)
    : m_lNewestEventTime(newestEventTime), requests_(requests), log_(std::move(log)) {}

void EventListSyncZelm::Log(const std::string& source, const std::string& message) const {
    SyncText::WriteLog(log_, source, message);
}

void EventListSyncZelm::Form_Load() {
    SyncEventArray::Reset();
    m_bManualEventSyncDone = 0;
}

EventListSyncZelm::Form EventListSyncZelm::FormOf(int16_t i) {
    const ZelmInfo& z = g_ZelmInfo[static_cast<std::size_t>(i)];
    if (z.bZelm_CEventSupport) return Form::EventSearch;
    return z.bZelm_N_EventSupport ? Form::PerType : Form::ChannelList;
}

int EventListSyncZelm::CurrentType(int16_t i) const {
    const auto& done = m_tTypeSync[static_cast<std::size_t>(i)].bTypeDone;
    for (std::size_t t = 0; t < done.size(); ++t)
        if (!done[t]) return static_cast<int>(t);
    return -1;
}

bool EventListSyncZelm::HasRequest(int16_t i) const {
    const auto idx = static_cast<std::size_t>(i);
    switch (FormOf(i)) {
        case Form::EventSearch:
            return true;
        case Form::PerType: {
            const EventTypeSyncItem& s = m_tTypeSync[idx];
            const auto channels = Module_DB_Access::SplitText(s.sCHList, ',');
            return !s.sCHList.empty() && CurrentType(i) >= 0 && s.iCHPos >= 0 &&
                   static_cast<std::size_t>(s.iCHPos) < channels.size();
        }
        case Form::ChannelList:
            return !m_sSyncCHList[idx].empty() && !m_sSyncSearchTime[idx].empty();
    }
    return false;
}

int16_t EventListSyncZelm::GetOldestEventSyncZelm(const std::string& sDeviceType) {
    const auto candidate = [&](int16_t i) {
        const ZelmInfo& z = g_ZelmInfo[static_cast<std::size_t>(i)];
        return z.sZelm_DeviceType == sDeviceType && g_ZelmAlive[static_cast<std::size_t>(i)] != 0;
    };
    for (int16_t i = 0; i < 16; ++i) {
        if (!candidate(i) || g_EventSync[static_cast<std::size_t>(i)].bInitial) continue;
        const EventSyncState start = Module_DB_Access::InitEventSyncState(i);
        // Unread (a database failure): tried again on the next tick.
        if (!start.bValid) return -1;
        g_EventSync[static_cast<std::size_t>(i)] = {kFlagTrue, start.lLastEventTime, 0, 0};
        // Every form asks from the newest synchronised event from the start,
        // without waiting for the operator's manual preparation.
        PrepareRecorder(i);
        return i;
    }
    int64_t best = SyncText::UtcNow();
    int16_t result = -1;
    for (int16_t i = 0; i < 16; ++i) {
        if (!candidate(i) || !HasRequest(i)) continue;
        const EventSyncItem& e = g_EventSync[static_cast<std::size_t>(i)];
        // A request still out is offered once it counts as answered.
        const int64_t key = e.lReturnTime >= 0 ? e.lReturnTime : int64_t{e.lSendTime} + kAnsweredAfterSec;
        if (key < best) {
            best = key;
            result = i;
        }
    }
    return result;
}

void EventListSyncZelm::SyncEventListForZelm() {
    if (g_bClosing == kFlagTrue) return;
    try {
        // A per-type scan that has finished every type begins again from the
        // newest synchronised events, so later events are asked for too.
        for (int16_t r = 0; r < 16; ++r)
            if (g_EventSync[static_cast<std::size_t>(r)].bInitial && FormOf(r) == Form::PerType &&
                g_ZelmInfo[static_cast<std::size_t>(r)].sZelm_DeviceType == kPlainFamily &&
                CurrentType(r) < 0 && g_ZelmAlive[static_cast<std::size_t>(r)] != 0)
                PrepareRecorder(r);
        const int16_t i = GetOldestEventSyncZelm(kPlainFamily);
        if (i < 0) return;
        EventSyncItem& e = g_EventSync[static_cast<std::size_t>(i)];
        const int32_t now = SyncText::UtcNow();
        if (e.lReturnTime == -1) {
            if (int64_t{now} - e.lSendTime > kAnsweredAfterSec)
                e.lReturnTime = e.lSendTime + kAnsweredAfterSec;
            return;
        }
        const int64_t delay = int64_t{e.lReturnTime} - e.lSendTime;
        const int64_t wait = delay > kMinWaitSec ? delay : kMinWaitSec;
        if (int64_t{now} - e.lReturnTime <= wait || !HasRequest(i)) return;
        e.lSendTime = now;
        e.lReturnTime = -1;
        SendCGIToGetEventList(i);
    } catch (const std::exception& e) {
        Log("Form_Service - SyncEventListForZelm", e.what());
    }
}

std::string EventListSyncZelm::RequestPath(int16_t i) const {
    const auto idx = static_cast<std::size_t>(i);
    switch (FormOf(i)) {
        case Form::EventSearch:
            return "/event/searchevent.cgi?time=" + std::to_string(g_EventSync[idx].lNewestEventTime);
        case Form::PerType: {
            const EventTypeSyncItem& s = m_tTypeSync[idx];
            const int t = CurrentType(i);
            const auto channels = Module_DB_Access::SplitText(s.sCHList, ',');
            if (t < 0 || s.iCHPos < 0 || static_cast<std::size_t>(s.iCHPos) >= channels.size()) return {};
            const std::string& c = channels[static_cast<std::size_t>(s.iCHPos)];
            const std::optional<int32_t> number = SyncText::Number(c);
            const std::string from = number && *number >= 1 && *number <= 64
                                         ? s.sSearchTime[static_cast<std::size_t>(t)][*number - 1]
                                         : std::string();
            return "/system/searcheventpb.cgi?camera=" + c + "&searchtime=" + from +
                   "&numberofresults=30&eventtype=" +
                   std::to_string(kSyncEventTypes[static_cast<std::size_t>(t)]);
        }
        case Form::ChannelList:
            return "/system/searcheventpb.cgi?camera=" + m_sSyncCHList[idx] +
                   "&searchtime=" + m_sSyncSearchTime[idx] + "&numberofresults=30&ret=ok";
    }
    return {};
}

void EventListSyncZelm::SendCGIToGetEventList(int16_t iIndex) {
    const std::string path = RequestPath(iIndex);
    const std::string userData = Module_Parameter_Main::TransmitUserData("getevent", iIndex, 0);
    if (path.empty() || requests_.GeneralCGI(iIndex, path, userData, "getevent", kRequestTimeoutSec) < 0)
        Log("Form_Service - SendCGIToGetEventList",
            "request refused: recorder " + std::to_string(iIndex + 1));
}

void EventListSyncZelm::RequestFailed(int16_t iIndex) {
    if (iIndex < 0 || iIndex > 15) return;
    EventSyncItem& e = g_EventSync[static_cast<std::size_t>(iIndex)];
    if (e.lReturnTime == -1) e.lReturnTime = SyncText::UtcNow();
}

void EventListSyncZelm::GetEventsFromZelm() {
    if (!SyncEventArray::Empty() || m_bManualEventSyncDone) return;
    try {
        for (int16_t i = 0; i < 16; ++i) {
            const auto idx = static_cast<std::size_t>(i);
            const ZelmInfo& z = g_ZelmInfo[idx];
            EventTypeSyncItem& s = m_tTypeSync[idx];
            const std::string number = std::to_string(z.iZelm_Num);
            if (z.sZelm_DeviceType != kPlainFamily && !z.sZelm_IP.empty()) {
                const int16_t slot = Module_PublicFunction::GetVornConnectionHandle(g_MyVornControl, i);
                if (slot >= 0 &&
                    SessionWorks(g_MyVornControl[static_cast<std::size_t>(slot)].iServiceStatus)) {
                    const std::optional<int32_t> newest =
                        SyncText::Number(Module_DB_Access::FindEventfromDB(number, 2, ""));
                    m_lNewestEventTime[idx] = newest.value_or(0);
                }
                continue;
            }
            if (z.sZelm_IP.empty() || g_ZelmAlive[idx] == 0) {
                s.bTypeDone.fill(kFlagTrue);
                m_sSyncCHList[idx].clear();
                continue;
            }
            PrepareRecorder(i);
        }
        m_bManualEventSyncDone = kFlagTrue;
    } catch (const std::exception& e) {
        Log("Form_Service - GetEventsFromZelm", e.what());
    }
}

void EventListSyncZelm::PrepareRecorder(int16_t i) {
    const auto idx = static_cast<std::size_t>(i);
    const ZelmInfo& z = g_ZelmInfo[idx];
    EventTypeSyncItem& s = m_tTypeSync[idx];
    const std::string number = std::to_string(z.iZelm_Num);
    s.bTypeDone.fill(0);
    std::string list;
    const int channels = std::clamp<int>(z.iZelm_Maxchannel, 0, Module_DB_Access::kMaxChannel);
    for (int c = 0; c < channels; ++c)
        if (!z.sSub_CH_IP[static_cast<std::size_t>(c)].empty())
            list += (list.empty() ? "" : ",") + std::to_string(c + 1);
    m_sSyncCHList[idx] = list;
    if (FormOf(i) == Form::PerType) {
        m_sSyncDBTimes[idx] = Module_DB_Access::FindEventfromDB(number, 1, list);
        const std::string& times = m_sSyncDBTimes[idx];
        const std::size_t at = times.find('@');
        const auto motion = Module_DB_Access::SplitText(times.substr(0, at), ',');
        const auto inputs =
            Module_DB_Access::SplitText(at == std::string::npos ? std::string() : times.substr(at + 1), ',');
        const auto chs = Module_DB_Access::SplitText(list, ',');
        for (std::size_t p = 0; p < chs.size() && !list.empty(); ++p) {
            const std::optional<int32_t> c = SyncText::Number(chs[p]);
            if (!c || *c < 1 || *c > 64) continue;
            const auto slot = static_cast<std::size_t>(*c - 1);
            if (p < motion.size()) s.sSearchTime[0][slot] = motion[p];
            for (std::size_t t = 1; t < 4; ++t)
                if (p < inputs.size()) s.sSearchTime[t][slot] = inputs[p];
        }
    } else if (FormOf(i) == Form::ChannelList) {
        m_sSyncSearchTime[idx] = Module_DB_Access::FindEventfromDB(number, 0, "");
    }
    if (z.bZelm_N_EventSupport) {
        s.iCHPos = 0;
        s.sCHList = list;
    }
}
