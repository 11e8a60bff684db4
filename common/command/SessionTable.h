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
// Per recorder index: the user id its manual-recording requests carry; 0
// until fetched, and again once the alive check finds the recorder gone.
extern std::array<int16_t, 16> g_ZelmUserID;
// Setup program: local-clock seconds (no zone applied) at which
// Connect2Service last began to connect or to check its session for reuse;
// the intelligent-detection page measures its wait for the login from it.
extern int32_t g_ConnectTime;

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

// ---- the setup program's sessions. Its entries are indexed by service id
// too; of an entry it uses the recorder index and the status alone.

inline constexpr long kConnect2ServiceTimeOutSec = 20;

// A recorder the setup program opens a session for at its start: exactly
// "Zelm740", an address, and its session-needed flag (bCamMDSession) set.
bool QualifiesForSetup(const ZelmInfo& z);
// The setup's status event: the status stored in entry sid; an id past the
// table's end is logged and ignored.
void SetupNotifyServiceStatus(long sid, long status);
// An entry whose session was closed for a reconnect: free again (recorder
// -1, status 0), so the recorder's look-up finds its new session, never
// the closed one in front of it.
void FreeEntry(int16_t e);
// Seconds on the workstation's clock as local time shows them.
int32_t LocalSeconds();

// The setup program's start: a session for every recorder that needs one
// (g_ZelmInfo, ascending); a recorder whose session stands (status > 0) is
// left alone, any other is closed and opened again. A failing recorder is
// logged and the next one tried.
template <class Control>
void SetupSetVornToControlCOM(Control& ctrl) {
    ctrl.ConnectionTimeOut(kConnectionTimeOutSec);
    for (int16_t i = 0; i < 16; ++i) {
        try {
            const ZelmInfo& z = g_ZelmInfo[static_cast<std::size_t>(i)];
            if (!QualifiesForSetup(z)) continue;
            const int16_t e = Module_PublicFunction::GetVornConnectionHandle(g_MyVornControl, i);
            if (e >= 0) {
                if (g_MyVornControl[static_cast<std::size_t>(e)].iServiceStatus > 0) continue;
                ctrl.DisconnectService(e);
                FreeEntry(e);
            }
            const long sid = Connect(ctrl, z);
            if (!EnsureEntry(sid)) continue;
            g_MyVornControl[static_cast<std::size_t>(sid)].iZelmIndex = i;
        } catch (const std::exception& ex) {
            LogLine("Form_COM_Main - SetVornToControlCOM", ex.what());
        }
    }
}

// The session of setup recorder iZelmNo (0..15) opened, or reused when the
// caller's view of it (sourceIp, sourceRtspPort) still holds and its status
// is neither negative nor 16. → 1 the recorder's entry names it; -1 another
// recorder of g_ZelmInfoEdit has this address and video port (nothing
// touched); -2 the control refused the session or an error came (a session
// closed for the reconnect stays closed). httpPort is not used. The
// control's ConnectService returns at once: the status comes by event.
template <class Control>
long Connect2Service(Control& ctrl, int16_t iZelmNo, const std::string& ip, int32_t /*httpPort*/,
                     int32_t rtspPort, const std::string& user, const std::string& password,
                     const std::string& sourceIp, int32_t sourceRtspPort) {
    try {
        for (int16_t j = 0; j < 16; ++j) {
            const ZelmInfo& other = g_ZelmInfoEdit[static_cast<std::size_t>(j)];
            if (j == iZelmNo || other.sZelm_IP.empty()) continue;
            if (other.sZelm_IP == ip && other.iZelm_VideoPort == rtspPort) return -1;
        }
        ctrl.ConnectionTimeOut(kConnect2ServiceTimeOutSec);
        const int16_t e = Module_PublicFunction::GetVornConnectionHandle(g_MyVornControl, iZelmNo);
        g_ConnectTime = LocalSeconds();
        if (e >= 0) {
            const int16_t status = g_MyVornControl[static_cast<std::size_t>(e)].iServiceStatus;
            if (sourceIp == ip && status >= 0 && status != kStatusLoginSent && rtspPort == sourceRtspPort)
                return 1;
            ctrl.DisconnectService(e);
            FreeEntry(e);
        }
        const long sid = ctrl.ConnectService(ip, rtspPort, user, password, Module_Log::kAppTitle);
        if (!EnsureEntry(sid)) return -2;
        g_MyVornControl[static_cast<std::size_t>(sid)].iZelmIndex = iZelmNo;
        return 1;
    } catch (const std::exception& ex) {
        LogLine("Form_Initial - Connect2Service", ex.what());
        return -2;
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
