// The service window's housekeeping tick (Timer_Event, once a second).
#include "client/service/ServiceLogic.h"

#include "client/events/StartTimeQuery.h"
#include "common/command/Form_COM.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/LoadGuard.h"
#include "common/startup/EventQueueTable.h"

namespace {

constexpr int16_t kReconnectTicks = 300;
constexpr int16_t kVornFlagTicks = 120;
constexpr int16_t kStartTimeTicks = 1500;

}  // namespace

bool ServiceLogic::Timer_Event() {
    ++m_iVornReconnectTicks;
    ++m_iStartTimeTicks;
    ++iVornFlagTick;
    if (g_bClosing != 0) return false;
    const LoadGuard guard([this](const std::string& d) { Log("Form_Service - Timer_Event_Timer", d); });

    if (m_iVornReconnectTicks >= kReconnectTicks) {
        guard([&] {
            if (host_) host_->SetVornToControlCOM();
        });
        m_iVornReconnectTicks = 0;
    }
    // A recorder that is not of the plain "Zelm" type may hold a session,
    // whatever became of its mark since.
    if (iVornFlagTick >= kVornFlagTicks) {
        for (ZelmInfo& z : g_ZelmInfo)
            if (!z.sZelm_IP.empty() && z.sZelm_DeviceType != "Zelm") z.bVornSession = kFlagTrue;
        iVornFlagTick = 0;
    }
    if (m_iStartTimeTicks >= kStartTimeTicks) {
        bStartTimePending = kFlagTrue;
        for (StartTimeQueryItem& q : g_StartTimeQuery) {
            q.iNextCH = 0;
            q.bWaiting = 0;
        }
        m_iStartTimeTicks = 0;
    }
    bool searched = false;
    if (systemModeTick_) guard([&] { searched = systemModeTick_(); });
    if (searched) return true;
    // A string taken while no window is registered is dropped undelivered.
    bool running = true;
    guard([&] {
        if (eventQueue_)
            running = eventQueue_->Timer_Event_Timer(listEvent_);
        else if (!listEvent_.empty())
            listEvent_.pop_front();
    });
    return running;
}
