#include "common/command/AliveCheck.h"

#include "common/command/SessionTable.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/Module_Log.h"
#include "common/runtime/Module_PublicFunction_Storage.h"
#include "common/runtime/modTimeZone.h"
#include "platform/rt/Clock.h"
#include "platform/rt/Codec.h"

int16_t g_bSnapshotStorageFull = 0;
int16_t g_bSnapshotStorageChanged = 0;

namespace {

bool InRange(int16_t i) {
    return i >= 0 && i < AliveCheck::kSockets;
}

}  // namespace

AliveCheck::AliveCheck(Sockets& sockets, LogFn log) : sockets_(sockets), log_(std::move(log)) {}

void AliveCheck::Log(const std::string& source, const std::string& message) const {
    // The check's own lines carry their own title and no user.
    if (!log_ && source == "formSendEvent - CheckaLive")
        Module_Log::LogSave("Q_NVR", Module_Log::kLogSys, "", source, message);
    else if (log_)
        log_(source, message);
    else
        Module_Log::LogError(source, message);
}

void AliveCheck::CheckaLive(int16_t iIndex, const std::string& sIP, int32_t lPort, const std::string& sUser,
                            const std::string& sPass) {
    if (g_bClosing == kFlagTrue) return;
    if (!InRange(iIndex)) {
        Log("formSendEvent - CheckaLive", "no socket " + std::to_string(iIndex));
        return;
    }
    try {
        AliveCheckItem& item = items_[static_cast<std::size_t>(iIndex)];
        // The last check's socket goes first, so none of its late events
        // counts for this one.
        item.lStartTime = -1;
        sockets_.Close(iIndex);
        item.sIP = sIP;
        item.lPort = lPort;
        item.sUser = sUser;
        item.sPass = sPass;
        item.lStartTime = static_cast<int32_t>(modTimeZone::LocalNow().Seconds);
        deadline_[static_cast<std::size_t>(iIndex)] = rt::GetClock().Monotonic() + kConnectBound;
        sockets_.Connect(iIndex, sIP, lPort);
    } catch (const std::exception& e) {
        Log("formSendEvent - CheckaLive", e.what());
    }
}

void AliveCheck::CheckAll() {
    for (int16_t i = 0; i < kSockets; ++i) {
        const ZelmInfo& z = g_ZelmInfo[static_cast<std::size_t>(i)];
        if (!z.sZelm_IP.empty())
            CheckaLive(i, z.sZelm_IP, z.iZelm_HttpPort, z.sZelm_UserName, z.sZelm_Password);
    }
}

void AliveCheck::Timer_CkZelmisLive() {
    try {
        CheckAll();
        Module_PublicFunction::UpdateHDInfoToEventSnapshotStorageArray();
    } catch (const std::exception& e) {
        Log("Form_Service - Timer_CkZelmisLive_Timer", e.what());
    }
    const int16_t full = GetHDInfoStatus() ? kFlagTrue : int16_t{0};
    if (full != g_bSnapshotStorageFull) {
        g_bSnapshotStorageFull = full;
        g_bSnapshotStorageChanged = kFlagTrue;
    }
}

bool AliveCheck::GetHDInfoStatus() {
    try {
        for (const SnapshotStorageItem& s : g_SnapshotStorage)
            if (s.lFreeSpace > Module_PublicFunction::kMinStorageFreeGB) return false;
        return true;
    } catch (const std::exception& e) {
        Module_Log::LogError("Form_Service - GetHDInfoStatus", e.what());
        return true;
    }
}

void AliveCheck::Timer_ChkWinsock() {
    const std::chrono::microseconds now = rt::GetClock().Monotonic();
    for (int16_t i = 0; i < kSockets; ++i)
        if (items_[static_cast<std::size_t>(i)].lStartTime != -1 &&
            now >= deadline_[static_cast<std::size_t>(i)])
            Unreachable(i);
}

bool AliveCheck::Pending() const {
    for (const AliveCheckItem& item : items_)
        if (item.lStartTime != -1) return true;
    return false;
}

void AliveCheck::Winsock1_Connect(int16_t i) {
    if (!InRange(i) || items_[static_cast<std::size_t>(i)].lStartTime == -1) return;
    AliveCheckItem& item = items_[static_cast<std::size_t>(i)];
    item.lStartTime = -1;
    g_ZelmAlive[static_cast<std::size_t>(i)] = kFlagTrue;
    g_ZelmInfo[static_cast<std::size_t>(i)].bAlive = kFlagTrue;
    sockets_.SendAndClose(i, ProbeRequest(item));
}

void AliveCheck::Winsock1_Error(int16_t i) {
    if (!InRange(i) || items_[static_cast<std::size_t>(i)].lStartTime == -1) return;
    Unreachable(i);
}

void AliveCheck::Unreachable(int16_t i) {
    items_[static_cast<std::size_t>(i)].lStartTime = -1;
    sockets_.Close(i);
    g_ZelmInfo[static_cast<std::size_t>(i)].bAlive = 0;
    g_ZelmAlive[static_cast<std::size_t>(i)] = 0;
    g_ZelmUserID[static_cast<std::size_t>(i)] = 0;
}

std::string AliveCheck::ProbeRequest(const AliveCheckItem& item) {
    return "GET /getgid.cgi HTTP/1.1\r\n"
           "Accept: image/gif, image/jpeg, image/pjpeg, */*\r\n"
           "Accept-Language: zh-tw\r\n"
           "UA-CPU: x86\r\n"
           "Accept-Encoding: gzip, deflate\r\n"
           "User-Agent: Mozilla/4.0 (compatible)\r\n"
           "Host: " +
           item.sIP +
           "\r\n"
           "Connection: Keep-Alive\r\n"
           "Authorization: Basic " +
           rt::Base64Encode(item.sUser + ":" + item.sPass) + "\r\n\r\n";
}
