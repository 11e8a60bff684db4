// The main client's Vorn-family session table g_MyVornControl: one entry per
// session, whose index is the service id the session component returned
// for it. SetMyVornControl prepares the entries at start; SetVornToControlCOM
// opens the missing sessions and reopens lost ones (the service window's
// 300 s upkeep); the component's status events are stored here.
//
// The control is any type with ConnectService, DisconnectService and
// ConnectionTimeOut of DVornControlCOM, so the command layer does not link
// the component.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/Module_Log.h"
#include "common/runtime/Module_PublicFunction_DeviceArray.h"
#include "common/runtime/VornControl.h"

// Reachable flags by recorder index (-1 reachable). Set by a session that
// logged in; cleared only by the alive check of the service window.
extern std::array<int16_t, 16> g_ZelmAlive;

namespace SessionTable {

inline constexpr long kConnectionTimeOutSec = 40;
inline constexpr long kStatusLoginSent = 16;

// A recorder that keeps a session: "Zelm740", or "CaddowVorn" with an address.
bool Qualifies(const ZelmInfo& z);
// Fills entry e for recorder rec (session-status kept).
void SetUpEntry(VornControlItem& e, int16_t rec);
// Makes sure entry sid exists (growing the table with free entries) → false
// for a negative sid.
bool EnsureEntry(long sid);

void SetMyVornControl();
void VornControlCOM_OnNotifyServiceStatus(long lServiceID, long lStatus);
void VornControlCOM_OnNotifyChannelStatus(long lServiceID, long lChannel, long lStatus);

void LogLine(const char* source, const std::string& message);

template <class Control>
long Connect(Control& ctrl, const ZelmInfo& z) {
    // The video port, not the HTTP port: the session rides the media link.
    return ctrl.ConnectService(z.sZelm_IP, z.iZelm_VideoPort, z.sZelm_UserName, z.sZelm_Password,
                               Module_Log::kAppTitle);
}

template <class Control>
void SetVornToControlCOM(Control& ctrl) {
    ctrl.ConnectionTimeOut(kConnectionTimeOutSec);
    for (int16_t i = 0; i < 16; ++i) {
        try {
            const ZelmInfo& z = g_ZelmInfo[static_cast<std::size_t>(i)];
            if (!Qualifies(z)) continue;
            int16_t e = Module_PublicFunction::GetVornConnectionHandle(g_MyVornControl, i);
            if (e >= 0) {
                if (g_MyVornControl[static_cast<std::size_t>(e)].iServiceStatus > 0) continue;
                ctrl.DisconnectService(e);
                g_MyVornControl[static_cast<std::size_t>(e)].iServiceID = -1;
            }
            long sid = Connect(ctrl, z);
            if (!EnsureEntry(sid)) continue;
            // A reopened session under another id leaves its old entry free,
            // so the recorder's entry is the one of its session.
            if (e >= 0 && e != sid) g_MyVornControl[static_cast<std::size_t>(e)].iZelmIndex = -1;
            SetUpEntry(g_MyVornControl[static_cast<std::size_t>(sid)], i);
            g_MyVornControl[static_cast<std::size_t>(sid)].iServiceID = static_cast<int16_t>(sid);
        } catch (const std::exception& ex) {
            LogLine("Form_COM - SetVornToControlCOM", ex.what());
        }
    }
}

}  // namespace SessionTable

namespace ControlVorn {

// The next Vorn-family recorder for the recording-index synchronisation: the
// first g_DeviceArray entry (array order) that is reachable, has no request
// outstanding and was last picked before lBound; -1 when none.
int16_t GetSmallBeginTimeForVORN(int32_t lBound);
// The session entry of a recorder index; -1 when it has none.
int16_t GetVornControlIndex(int16_t rec);

}  // namespace ControlVorn
