#include "common/command/SessionTable.h"

#include "common/command/ChannelStatusStore.h"
#include "common/runtime/StateReset.h"
#include "platform/rt/Clock.h"

std::array<int16_t, 16> g_ZelmAlive{};
std::array<int16_t, 16> g_ZelmUserID{};
int32_t g_ConnectTime = 0;

namespace {
const StateReset::Group kSessionTableReset([] {
    g_ZelmAlive.fill(0);
    g_ZelmUserID.fill(0);
    g_ConnectTime = 0;
});
}  // namespace

namespace SessionTable {

void LogLine(const char* source, const std::string& message) {
    Module_Log::LogSave(Module_Log::kAppTitle, Module_Log::kLogSys, "", source, message);
}

bool Qualifies(const ZelmInfo& z) {
    return z.sZelm_DeviceType == "Zelm740" || (z.sZelm_DeviceType == "CaddowVorn" && !z.sZelm_IP.empty());
}

void SetUpEntry(VornControlItem& e, int16_t rec) {
    e.iZelmIndex = rec;
    e.bQueryOpen = 0;
    e.bEventListEnd = 0;
    e.bEventSync = 0;
    e.iEventIndex = 0;
    e.iQueryID = -1;
    e.EventItems.assign(1, VornEventItem{});
    e.SyncChannelList.assign(1, VornSyncChannel{});
    // Seconds on the local clock, as the synchronisation counts them.
    const int64_t utc = rt::GetClock().Now().sec;
    std::tm t = rt::LocalTime(utc);
    e.lSyncTime = static_cast<int32_t>(utc + t.tm_gmtoff);
}

bool EnsureEntry(long sid) {
    if (sid < 0 || sid > 0x7FFF) return false;
    // Entries made in between are free (recorder -1), never recorder 0.
    if (static_cast<std::size_t>(sid) >= g_MyVornControl.size()) g_MyVornControl.resize(sid + 1);
    return true;
}

void SetMyVornControl() {
    if (g_MyVornControl.empty()) g_MyVornControl.emplace_back();
    for (int16_t i = 0; i < 16; ++i) {
        if (!Qualifies(g_ZelmInfo[static_cast<std::size_t>(i)])) continue;
        if (g_MyVornControl.back().iZelmIndex >= 0) g_MyVornControl.emplace_back();
        SetUpEntry(g_MyVornControl.back(), i);
    }
}

void VornControlCOM_OnNotifyServiceStatus(long sid, long status) {
    if (sid < 0 || static_cast<std::size_t>(sid) >= g_MyVornControl.size()) {
        LogLine("Form_COM - VornControlCOM_OnNotifyServiceStatus", "service id out of range");
        return;
    }
    VornControlItem& e = g_MyVornControl[static_cast<std::size_t>(sid)];
    e.iServiceStatus = static_cast<int16_t>(status);
    if (status <= 0 || status == kStatusLoginSent || e.iZelmIndex < 0) return;
    if (e.iZelmIndex > 15) {
        LogLine("Form_COM - VornControlCOM_OnNotifyServiceStatus", "recorder index out of range");
        return;
    }
    g_ZelmAlive[static_cast<std::size_t>(e.iZelmIndex)] = -1;
    g_ZelmInfo[static_cast<std::size_t>(e.iZelmIndex)].bAlive = -1;
}

void VornControlCOM_OnNotifyChannelStatus(long sid, long channel, long status) {
    const char* kSource = "Form_COM - VornControlCOM_OnNotifyChannelStatus";
    if (sid < 0 || static_cast<std::size_t>(sid) >= g_MyVornControl.size()) {
        LogLine(kSource, "service id out of range");
        return;
    }
    const int16_t r = g_MyVornControl[static_cast<std::size_t>(sid)].iZelmIndex;
    if (r < 0 || r > 15 || channel < 1 || channel > 64) {
        LogLine(kSource, "recorder or channel out of range");
        return;
    }
    ChannelStatusStore::Store(ChannelStatusStore::Writer::SessionNotify, r, static_cast<int16_t>(channel - 1),
                              static_cast<int32_t>(status));
}

bool QualifiesForSetup(const ZelmInfo& z) {
    return z.sZelm_DeviceType == "Zelm740" && !z.sZelm_IP.empty() && z.bCamMDSession != 0;
}

void SetupNotifyServiceStatus(long sid, long status) {
    if (sid < 0 || static_cast<std::size_t>(sid) >= g_MyVornControl.size()) {
        LogLine("Form_COM - ControlCOM_OnNotifyServiceStatus", "service id out of range");
        return;
    }
    g_MyVornControl[static_cast<std::size_t>(sid)].iServiceStatus = static_cast<int16_t>(status);
}

void FreeEntry(int16_t e) {
    if (e < 0 || static_cast<std::size_t>(e) >= g_MyVornControl.size()) return;
    VornControlItem& entry = g_MyVornControl[static_cast<std::size_t>(e)];
    entry.iZelmIndex = -1;
    entry.iServiceStatus = 0;
}

int32_t LocalSeconds() {
    const int64_t utc = rt::GetClock().Now().sec;
    std::tm t = rt::LocalTime(utc);
    return static_cast<int32_t>(utc + t.tm_gmtoff);
}

}  // namespace SessionTable

namespace ControlVorn {

int16_t GetSmallBeginTimeForVORN(int32_t lBound) {
    for (const DeviceArrayItem& d : g_DeviceArray) {
        if (d.iZelmIndex < 0 || d.iZelmIndex > 15) continue;
        if (!g_ZelmAlive[static_cast<std::size_t>(d.iZelmIndex)]) continue;
        if (d.sDeviceType != "CaddowVorn" && d.sDeviceType != "Zelm740") continue;
        if (d.bSyncBusy || d.lSyncPickTime >= lBound) continue;
        return d.iZelmIndex;
    }
    return -1;
}

int16_t GetVornControlIndex(int16_t rec) {
    return Module_PublicFunction::GetVornConnectionHandle(g_MyVornControl, rec);
}

}  // namespace ControlVorn
