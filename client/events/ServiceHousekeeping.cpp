#include "client/events/ServiceHousekeeping.h"

#include <algorithm>
#include <exception>

#include "client/events/RecorderRequests.h"
#include "client/events/SyncText.h"
#include "common/command/PendingCommands.h"
#include "common/command/ReplyRouting.h"
#include "common/command/SessionTable.h"
#include "common/config/Module_DB_Access_RecIndex.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "platform/rt/Clock.h"

namespace {

constexpr int32_t kAskAgainSec = 60;

int64_t MonotonicUs() {
    return rt::GetClock().Monotonic().count();
}

}  // namespace

// ---------------------------------------------------------------- retention

void RetentionPass::Timer_DeleteData_Timer() {
    if (g_bClosing == kFlagTrue || bStartTimeQuery == kFlagTrue || bDeleteDataDone == kFlagTrue) return;
    try {
        for (int16_t slot = std::max<int16_t>(iDeleteDataIndex, 0); slot < 16; ++slot) {
            if (g_ZelmInfo[static_cast<std::size_t>(slot)].sZelm_IP.empty()) continue;
            Module_DB_Access::DelZelm_AllDateByTime(std::to_string(slot + 1));
            break;
        }
    } catch (const std::exception& e) {
        SyncText::WriteLog({}, "Form_Service - Timer_DeleteData_Timer", e.what());
    }
    // The pass moves on whatever the slot held, so it always ends.
    if (++iDeleteDataIndex >= 16) bDeleteDataDone = kFlagTrue;
}

// ---------------------------------------------------------------- discovery notice

void DiscoveryNotice::VeskorCtrl1_ReceiveDevice(long DeviceCount) {
    if (g_bClosing == kFlagTrue) return;
    List_ZelmSearch.clear();
    found_.clear();
    for (long n = 0; n < DeviceCount; ++n) {
        try {
            found_.push_back(seams_.GetIPAdd ? seams_.GetIPAdd(static_cast<int32_t>(n)) : std::string());
        } catch (const std::exception& e) {
            SyncText::WriteLog({}, "Form_Service - VeskorCtrl1_ReceiveDevice", e.what());
        }
    }
    comparing_ = true;
    receivedAt_ = MonotonicUs();
    Tick();
}

void DiscoveryNotice::Tick() {
    if (!comparing_) return;
    // Every configured address as it is written and, for a host name, the
    // address it resolves to: a recorder configured by name is no stranger.
    std::vector<std::string> configured;
    bool resolving = false;
    for (const ZelmInfo& z : g_ZelmInfo) {
        if (z.sZelm_IP.empty()) continue;
        configured.push_back(z.sZelm_IP);
        const std::string address = names_.Address(z.sZelm_IP);
        if (!address.empty())
            configured.push_back(address);
        else if (names_.Busy(z.sZelm_IP))
            resolving = true;
    }
    if (resolving && MonotonicUs() - receivedAt_ < kResolveBoundUs) return;
    comparing_ = false;
    for (const std::string& address : found_) {
        if (address.empty()) continue;
        if (std::find(configured.begin(), configured.end(), address) == configured.end())
            List_ZelmSearch.push_back(address);
    }
    if (List_ZelmSearch.empty() || !seams_.ShowTrayBalloon) return;
    if (!(seams_.AutoSearchNotify && seams_.AutoSearchNotify()) ||
        !(seams_.SystemMode && seams_.SystemMode()))
        return;
    std::string message = Module_PublicFunction::GetLangText(66);
    for (const std::string& address : List_ZelmSearch) message += "\r\n" + address;
    seams_.ShowTrayBalloon(message, Module_PublicFunction::GetLangText(64));
}

// ---------------------------------------------------------------- user id

void RecorderUserIds::GetUserIDFromZelm(int16_t& rec) {
    if (rec < 0 || rec > 15) return;
    if (g_ZelmInfo[static_cast<std::size_t>(rec)].sZelm_DeviceType != "Zelm") return;
    int32_t& askedAt = askedAt_[static_cast<std::size_t>(rec)];
    const int32_t now = SyncText::UtcNow();
    if (askedAt != 0 && now - askedAt < kAskAgainSec) return;
    const int16_t r = rec;
    const int16_t entry = PendingCommands::SendPending(
        0, r + 1, Module_Parameter_Main::kGroupUserId, "UserID",
        [&] { return requests_.GetCGIGroupCommand(r, Module_Parameter_Main::kGroupUserId, kTimeoutSec); });
    askedAt = entry >= 0 ? std::max(now, 1) : 0;
}

void RecorderUserIds::GetUserIDReturn(int16_t rec, int32_t status, const std::string& uid) {
    if (rec < 0 || rec > 15) return;
    askedAt_[static_cast<std::size_t>(rec)] = 0;
    if (status < 0) return;
    const std::optional<int32_t> id = SyncText::Number(uid);
    if (!id || *id < INT16_MIN || *id > INT16_MAX) {
        SyncText::WriteLog({}, "Form_Service - GetUserIDFromZelm",
                           "recorder " + std::to_string(rec + 1) + " reported a user id that is no number");
        return;
    }
    g_ZelmUserID[static_cast<std::size_t>(rec)] = static_cast<int16_t>(*id);
}
