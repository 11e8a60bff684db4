#include "client/events/RecIndexSync.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <vector>

#include "client/events/RecorderRequests.h"
#include "client/events/SyncText.h"
#include "common/command/Module_XML.h"
#include "common/command/PendingCommands.h"
#include "common/command/ReplyRouting.h"
#include "common/command/SessionTable.h"
#include "common/config/Module_DB_Access.h"
#include "common/config/Module_DB_Access_RecIndex.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/DeviceArray.h"
#include "common/runtime/DeviceFamily.h"
#include "common/runtime/Module_PublicFunction_DeviceArray.h"
#include "common/runtime/Module_PublicFunction_Time.h"
#include "platform/rt/Clock.h"

namespace {

constexpr const char* kSynRecSource = "Form_Service - Timer_SynRec_Timer";
constexpr const char* kRecSync = "RecSync";

using Module_PublicFunction::CalNormalizeTime;
using Module_PublicFunction::NormalizedTime;

std::vector<std::string> Items(const std::string& list) {
    std::vector<std::string> out;
    if (list.empty()) return out;
    for (const std::string& part : Module_DB_Access::SplitText(list, ','))
        if (!part.empty()) out.push_back(part);
    return out;
}

std::string Join(const std::vector<std::string>& items) {
    std::string out;
    for (const std::string& item : items) out += (out.empty() ? "" : ",") + item;
    return out;
}

bool Several(const std::string& list) {
    return list.find(',') != std::string::npos;
}

std::string FirstOnly(const std::string& list) {
    return list.substr(0, list.find(','));
}

const ZelmInfo& Recorder(int16_t rec) {
    return g_ZelmInfo.at(static_cast<std::size_t>(rec));
}

bool Reachable(int16_t rec) {
    return rec >= 0 && rec < 16 && g_ZelmAlive[static_cast<std::size_t>(rec)] == kFlagTrue;
}

// The recorder's entry of the recorder list: the one the synchronisation
// stamps and whose busy flag it reads.
DeviceArrayItem* Device(int16_t rec) {
    const int16_t at = Module_PublicFunction::GetMyDeveiceArrayIndex(rec);
    if (at < 0 || static_cast<std::size_t>(at) >= g_DeviceArray.size()) return nullptr;
    return &g_DeviceArray[static_cast<std::size_t>(at)];
}

bool Idle(const DeviceArrayItem& d) {
    return d.bSyncBusy == 0;
}

int32_t Backoff(int16_t rec) {
    const DeviceArrayItem* d = Device(rec);
    return d ? d->lSyncBackoff : 0;
}

// A stretch is asked again only once the recorder had time to answer the
// last question about it: twice its last reply delay, at least a second.
bool LongEnoughAfter(int32_t tick, int32_t returnTime, int16_t rec) {
    const DeviceArrayItem* d = Device(rec);
    const int64_t delay = d ? d->lReplyDelay : 0;
    const int64_t wait = delay < 1 ? 1 : 2 * delay;
    return static_cast<int64_t>(tick) - returnTime > wait;
}

bool PlainFamily(const std::string& type) {
    return DeviceFamilyOf(type) == DeviceFamily::Plain;
}

// The whole hours after the newest finished ones (at most a day; 360 slots
// for a single hour).
NormalizedTime NewestWindow(const RecSyncItem& record) {
    return CalNormalizeTime(record.lBeginTime, record.lEndTime - 1, 1);
}

void Fill(RecSyncItem& item, int16_t rec, const std::string& channels, int32_t tick,
          const NormalizedTime& w) {
    item.lZelmNum = rec + 1;
    item.sCHList = channels;
    item.lRequestTime = tick;
    item.lBeginTime = w.Begin;
    item.lEndTime = w.End;
    item.iSegCount = static_cast<int16_t>(std::clamp<int32_t>(w.Count, 0, INT16_MAX));
}

// What the pending table keeps of a prepared request: the completion fills
// the return time and status, so none of the row's are left in it.
void Pending(RecSyncItem& entry, RecSyncItem item, int32_t handle, int32_t group) {
    item.lHandleID = handle;
    item.lGroupID = group;
    item.sKind = kRecSync;
    item.lReturnTime = 0;
    item.lReturnStatus = 0;
    item.bDone = 0;
    item.bInUse = kFlagTrue;
    item.sRecData.clear();
    item.lPendingSince = 0;
    item.bReleaseHeld = 0;
    entry = std::move(item);
}

}  // namespace

// ---------------------------------------------------------------- the tick

bool RecIndexSync::Timer_SynRec() {
    if (g_bClosing == kFlagTrue) return false;
    try {
        if (TransferZeroSegments()) return true;
        SyncZelmRecIndex();
        SyncVornRecIndex();
    } catch (const std::exception& e) {
        SyncText::WriteLog({}, kSynRecSource, e.what());
    }
    return true;
}

bool RecIndexSync::TransferZeroSegments() {
    const auto start = rt::GetClock().Monotonic();
    for (int16_t k = 0; k < 16; ++k) {
        const auto rec = static_cast<int16_t>((nextTransfer_ + k) % 16);
        if (k > 0 && (rt::GetClock().Monotonic() - start).count() >= kZeroSegmentBudgetUs) {
            nextTransfer_ = rec;
            return true;
        }
        if (Recorder(rec).sZelm_IP.empty()) continue;
        if (Module_DB_Access::proTransferZeroSegment(static_cast<int16_t>(rec + 1)) != 0) {
            nextTransfer_ = static_cast<int16_t>((rec + 1) % 16);
            return true;
        }
    }
    return false;
}

void RecIndexSync::Visit(int16_t family, int16_t rec, DeviceArrayItem& d, int32_t tick) {
    if (Idle(d) && static_cast<int64_t>(tick) - d.lUnfinishedTime > kUnfinishedEverySec) {
        d.lUnfinishedTime = tick;
        family == 0 ? SendZelmUnfinishedSync(rec, tick, true) : SendVornUnfinishedSync(rec, tick, true);
    }
    if (Idle(d) && static_cast<int64_t>(tick) - d.lNewestTime > kNewestEverySec) {
        d.lNewestTime = tick;
        SyncNewestSegments(rec, tick, false);
    }
    if (Idle(d) && static_cast<int64_t>(tick) - d.lNewChannelTime > kNewChannelEverySec) {
        d.lNewChannelTime = tick;
        std::string channels = Module_DB_Access::CheckAnyRecSyncDataCountForZelmAllCH(rec);
        if (!channels.empty()) {
            if (d.lSyncBackoff < 0) channels = FirstOnly(channels);
            family == 0 ? SendZelmRecSync(rec, tick, channels) : SendVornRecSync(rec, tick, channels);
        }
    }
    if (Idle(d))
        family == 0 ? SendZelmUnfinishedSync(rec, tick, false) : SendVornUnfinishedSync(rec, tick, false);
}

// ---------------------------------------------------------------- plain family

void RecIndexSync::SyncZelmRecIndex() {
    const int32_t tick = SyncText::UtcNow();
    const int16_t n = Module_PublicFunction::GetZelmCount(0);
    for (int16_t pass = 0; pass < n; ++pass) {
        try {
            const int16_t rec = Module_PublicFunction::GetSmallBeginTimeForZelm(tick, g_ZelmAlive);
            if (rec < 0 || rec > 15) continue;
            DeviceArrayItem* d = Device(rec);
            if (!d) continue;
            d->lSyncPickTime = tick;
            if (!Reachable(rec) || GetEarliestRecStartTime(rec) == 0) continue;
            ZelmInfo& z = g_ZelmInfo[static_cast<std::size_t>(rec)];
            if (z.bRecIndexFound == 0) {
                if (Idle(*d)) {
                    if (Module_DB_Access::CheckAnyRecSyncDataCountForZelm(rec) > 0)
                        z.bRecIndexFound = kFlagTrue;
                    else
                        SendZelmRecSync(rec, tick, "");
                }
                continue;
            }
            Visit(0, rec, *d, tick);
        } catch (const std::exception&) {
            // The pass ends; the next one goes on.
        }
    }
}

void RecIndexSync::SendZelmRecSync(int16_t rec, int32_t tick, const std::string& channels) {
    try {
        const ZelmInfo& z = Recorder(rec);
        // From the earliest recording of any channel to the recorder's
        // present: the tick's UTC time, the one time base of this step.
        const NormalizedTime w = CalNormalizeTime(GetEarliestRecStartTime(rec), tick, 0);
        std::string list = channels.empty() ? In4CHList(rec, "", 4) : channels;
        if (list.empty()) return;
        if (Several(list) && Backoff(rec) < 0) list = FirstOnly(list);
        if (w.Begin <= 0) return;
        RecSyncItem item;
        Fill(item, rec, list, tick, w);
        // Too many channel-segments: the window as one segment.
        if (z.sZelm_DeviceType != "Zelm300" &&
            static_cast<int64_t>(w.Count) * z.iZelm_Maxchannel > kMaxChannelSegments)
            item.iSegCount = 1;
        SendZelm(rec, std::move(item));
    } catch (const std::exception&) {
    }
}

void RecIndexSync::SendZelmUnfinishedSync(int16_t rec, int32_t tick, bool mode) {
    try {
        if (Module_PublicFunction::CheckZelmRecSyncing(rec + 1)) return;
        RecSyncItem item;
        item.lZelmNum = rec + 1;
        if (!Module_DB_Access::GetFrontTimeNoFinishItem(item, mode ? 1 : 0)) return;
        if (!LongEnoughAfter(tick, item.lReturnTime, rec)) return;
        const NormalizedTime w = CalNormalizeTime(item.lBeginTime, item.lEndTime, 0);
        // A window that cannot be aligned is not asked for.
        if (w.Begin <= 0) return;
        std::string list = item.sCHList;
        if (list.empty()) return;
        if (Several(list) && Backoff(rec) < 0) list = FirstOnly(list);
        if (Recorder(rec).sZelm_DeviceType != "Zelm300") list = CutChannelList(list, w.Count);
        Fill(item, rec, list, tick, w);
        SendZelm(rec, std::move(item));
    } catch (const std::exception&) {
    }
}

void RecIndexSync::SyncNewestSegments(int16_t rec, int32_t tick, bool mode) {
    try {
        RecSyncItem a = Module_DB_Access::GetDBNewestSegmentInCurrentTime(rec, tick, mode ? 1 : 0, -1);
        if (a.sCHList.empty()) return;
        const RecSyncItem b = Module_DB_Access::GetDBNewestSegmentInCurrentTime(rec, tick, mode ? 1 : 0, 0);
        std::vector<std::string> keep;
        for (const std::string& channel : Items(a.sCHList))
            if (!IsInList(b.sCHList, channel)) keep.push_back(channel);
        if (keep.empty()) return;
        a.sCHList = Join(keep);
        a.lZelmNum = rec + 1;
        if (Module_DB_Access::IsVornFamily(Recorder(rec).sZelm_DeviceType))
            SendVornNewestSync(a, tick);
        else
            SendZelmNewestSync(a, tick);
    } catch (const std::exception&) {
    }
}

void RecIndexSync::SendZelmNewestSync(const RecSyncItem& record, int32_t tick) {
    try {
        const auto rec = static_cast<int16_t>(record.lZelmNum - 1);
        RecSyncItem item = record;
        const NormalizedTime w = NewestWindow(record);
        if (w.Begin <= 0) return;
        std::string list = record.sCHList;
        if (Recorder(rec).sZelm_DeviceType != "Zelm300") list = CutChannelList(list, w.Count);
        Fill(item, rec, list, tick, w);
        SendZelm(rec, std::move(item));
    } catch (const std::exception&) {
    }
}

void RecIndexSync::SendZelm(int16_t rec, RecSyncItem item) {
    const std::vector<std::string> items{
        item.sCHList, Module_PublicFunction::UnixToTimeString(item.lBeginTime),
        Module_PublicFunction::UnixToTimeString(item.lEndTime), std::to_string(item.iSegCount), "0"};
    Send(0, rec, std::move(item), Module_Parameter_Main::kGroupSearchByTime,
         [&] { return requests_.SetGroupCgi(rec, Module_Parameter_Main::kGroupSearchByTime, items); });
}

// ---------------------------------------------------------------- Vorn family

void RecIndexSync::SyncVornRecIndex() {
    const int32_t tick = SyncText::UtcNow();
    const int16_t n = std::min<int16_t>(Module_PublicFunction::GetZelmCount(1), 16);
    for (int16_t pass = 0; pass < n; ++pass) {
        try {
            const int16_t rec = ControlVorn::GetSmallBeginTimeForVORN(tick);
            if (rec < 0 || rec > 15) continue;
            DeviceArrayItem* d = Device(rec);
            if (!d) continue;
            d->lSyncPickTime = tick;
            if (!Reachable(rec) || GetEarliestRecStartTime(rec) == 0) continue;
            ZelmInfo& z = g_ZelmInfo[static_cast<std::size_t>(rec)];
            if (z.bRecIndexFound == 0) {
                if (Module_DB_Access::CheckAnyRecSyncDataCountForZelm(rec) == 0 && Idle(*d))
                    SyncVornAllChannels(rec, Module_PublicFunction::GetMyDeveiceArrayIndex(rec), tick);
                else
                    z.bRecIndexFound = kFlagTrue;
                continue;
            }
            Visit(1, rec, *d, tick);
        } catch (const std::exception&) {
        }
    }
}

void RecIndexSync::SyncVornAllChannels(int16_t rec, int16_t /*device*/, int32_t tick) {
    try {
        std::string list = In4CHList(rec, "", 64);
        if (list.empty()) return;
        if (Several(list) && Backoff(rec) < 0) list = FirstOnly(list);
        SendVornRecSync(rec, tick, list);
    } catch (const std::exception&) {
    }
}

void RecIndexSync::SendVornRecSync(int16_t rec, int32_t tick, const std::string& channels) {
    try {
        const NormalizedTime w = CalNormalizeTime(GetVornListStartTime(rec, channels), tick, 0);
        std::string list = channels;
        if (Several(list) && (Recorder(rec).sZelm_DeviceType == "CaddowVorn" || Backoff(rec) < 0))
            list = FirstOnly(list);
        if (w.Begin <= 0 || list.empty()) return;
        RecSyncItem item;
        Fill(item, rec, list, tick, w);
        SendVorn(rec, std::move(item));
    } catch (const std::exception&) {
    }
}

void RecIndexSync::SendVornUnfinishedSync(int16_t rec, int32_t tick, bool mode) {
    try {
        RecSyncItem item;
        item.lZelmNum = rec + 1;
        if (!Module_DB_Access::GetFrontTimeNoFinishItem(item, mode ? 1 : 0)) return;
        if (!LongEnoughAfter(tick, item.lReturnTime, rec)) return;
        const NormalizedTime w = CalNormalizeTime(item.lBeginTime, item.lEndTime, 0);
        if (w.Begin < 1) return;
        const int16_t limit = Recorder(rec).sZelm_DeviceType == "CaddowVorn" ? 1 : 4;
        std::string list = In4CHList(rec, item.sCHList, limit);
        if (list.empty()) return;
        if (Several(list) && Backoff(rec) < 0) list = FirstOnly(list);
        Fill(item, rec, list, tick, w);
        SendVorn(rec, std::move(item));
    } catch (const std::exception&) {
    }
}

void RecIndexSync::SendVornNewestSync(const RecSyncItem& record, int32_t tick) {
    try {
        const auto rec = static_cast<int16_t>(record.lZelmNum - 1);
        RecSyncItem item = record;
        const NormalizedTime w = NewestWindow(record);
        if (w.Begin <= 0) return;
        const int16_t limit = Recorder(rec).sZelm_DeviceType == "CaddowVorn" ? 1 : 4;
        const std::string list = In4CHList(rec, record.sCHList, limit);
        if (list.empty()) return;
        Fill(item, rec, list, tick, w);
        SendVorn(rec, std::move(item));
    } catch (const std::exception&) {
    }
}

void RecIndexSync::SendVorn(int16_t rec, RecSyncItem item) {
    const std::string body =
        Module_XML::Compose_GetRecSync_XML(rec, item, Recorder(rec).sZelm_DeviceType, kRecSync);
    Send(1, rec, std::move(item), 0, [&] { return requests_.GetCGITransmitCommand(rec, body); });
}

void RecIndexSync::Send(int16_t family, int16_t rec, RecSyncItem item, int32_t group,
                        const std::function<int32_t()>& send) {
    const int16_t i = Module_PublicFunction::GetEmptyRecSyncArray(family);
    if (i < 0) return;
    int32_t handle = -1;
    try {
        handle = send();
    } catch (const std::exception&) {
        handle = -1;
    }
    if (handle < 0) {
        family == 0 ? ControlZelm::FreeZelmRecSyncEntry(i) : ControlVorn::FreeVornRecSyncEntry(i);
        return;
    }
    auto& table = family == 0 ? g_ZelmRecSyncArray : g_VornRecSyncArray;
    Pending(table[static_cast<std::size_t>(i)], std::move(item), handle, group);
    SetDeviceBusy(family, rec, 1);
}

int32_t RecIndexSync::GetVornListStartTime(int16_t rec, const std::string& channels) {
    const ZelmInfo& z = Recorder(rec);
    const int channelCount = std::clamp<int>(z.iZelm_Maxchannel, 0, Module_DB_Access::kMaxChannel);
    int32_t earliest = 0;
    for (int slot = 0; slot < channelCount; ++slot) {
        const int32_t first = z.lFirstRecTime[static_cast<std::size_t>(slot)];
        if (first <= 0 || !IsChannelInList(channels, Module_DB_Access::RecorderChannelId(z, slot))) continue;
        if (earliest == 0 || first < earliest) earliest = first;
    }
    return earliest;
}

// ---------------------------------------------------------------- helpers

std::string RecIndexSync::CutChannelList(const std::string& channels, int32_t count) {
    if (count <= 0) return channels;
    std::vector<std::string> items = Items(channels);
    const auto keep = static_cast<std::size_t>(std::max(1, kMaxChannelSegments / count));
    if (items.size() > keep) items.resize(keep);
    return Join(items);
}

bool RecIndexSync::IsInList(const std::string& list, const std::string& item) {
    const std::vector<std::string> items = Items(list);
    return std::find(items.begin(), items.end(), item) != items.end();
}

bool RecIndexSync::IsChannelInList(const std::string& list, int32_t channel) {
    for (const std::string& item : Items(list)) {
        const std::optional<int32_t> n = SyncText::Number(item);
        if (n && *n == channel) return true;
    }
    return false;
}

int32_t RecIndexSync::GetEarliestRecStartTime(int16_t rec) {
    const ZelmInfo& z = Recorder(rec);
    const int channelCount = std::clamp<int>(z.iZelm_Maxchannel, 0, Module_DB_Access::kMaxChannel);
    int32_t earliest = 0;
    for (int slot = 0; slot < channelCount; ++slot) {
        const int32_t first = z.lFirstRecTime[static_cast<std::size_t>(slot)];
        if (first > 0 && (earliest == 0 || first < earliest)) earliest = first;
    }
    return earliest;
}

void RecIndexSync::SetDeviceBusy(int16_t family, int16_t rec, int16_t value) {
    for (DeviceArrayItem& d : g_DeviceArray) {
        if (d.iZelmIndex != rec) continue;
        const bool ofFamily =
            family == 0 ? PlainFamily(d.sDeviceType) : Module_DB_Access::IsVornFamily(d.sDeviceType);
        if (ofFamily) d.bSyncBusy = value;
    }
}

std::string RecIndexSync::In4CHList(int16_t rec, const std::string& channels, int16_t limit) {
    const ZelmInfo& z = Recorder(rec);
    // The picker works on channel numbers (slot + 1): the ids go in as the
    // slots that have them and come back out as ids.
    std::string numbers;
    if (!channels.empty()) {
        for (const std::string& item : Items(channels)) {
            const std::optional<int32_t> id = SyncText::Number(item);
            const int slot = id ? Module_DB_Access::RecorderChannelSlot(z, *id) : -1;
            if (slot >= 0) numbers += (numbers.empty() ? "" : ",") + std::to_string(slot + 1);
        }
        if (numbers.empty()) return {};
    }
    const auto hasAddress = [&z](int16_t slot) {
        return slot >= 0 && slot < Module_DB_Access::kMaxChannel &&
               !z.sSub_CH_IP[static_cast<std::size_t>(slot)].empty();
    };
    const std::string picked =
        Module_PublicFunction::GetIn4CHList(z.iZelm_Maxchannel, hasAddress, numbers, limit);
    std::vector<std::string> ids;
    for (const std::string& item : Items(picked)) {
        const std::optional<int32_t> number = SyncText::Number(item);
        if (number) ids.push_back(std::to_string(Module_DB_Access::RecorderChannelId(z, *number - 1)));
    }
    return Join(ids);
}
