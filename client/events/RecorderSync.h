// The service window's recorder checks and synchronisation steps in one
// place, so the window only wires its timers and reply handlers to them:
//   Timer_CkZelmisLive (20 s)   the alive check and the storage state;
//   Timer_ChkWinsock            the alive checks' bound, while one is pending;
//   Timer_GetStartTime (1 s)    first and last recording times;
//   timer_NVRSync(0) (1 s)      event lists, plain family then Vorn family;
// (the events they read are stored by the event intake's Timer_Process,
// with the live ones: EventIntake.h);
// and the replies: "searchpb", "getevent", "camstatus_mv", and the
// completions of the requests sent from here.
//
// Qt-free: the sockets and the requests come in through their seams, time
// from the injected clock. Everything runs on the UI thread.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "client/events/EventListSyncVorn.h"
#include "client/events/EventListSyncZelm.h"
#include "client/events/StartTimeQuery.h"
#include "common/command/AliveCheck.h"

class RecorderRequests;

class RecorderSync {
public:
    using LogFn = std::function<void(const std::string& source, const std::string& message)>;

    // bStartTimeQuery: the window's flag of the first-recording-time query.
    // onStartTimesDone: runs when that query completes (the retention pass).
    RecorderSync(RecorderRequests& requests, AliveCheck::Sockets& sockets, int16_t& bStartTimeQuery,
                 LogFn log = {}, std::function<void()> onStartTimesDone = {});

    // The window's load: the lists and flags of a new run, and the first
    // alive check of every configured recorder.
    void Form_Load();

    void Timer_CkZelmisLive() { alive_.Timer_CkZelmisLive(); }
    void Timer_ChkWinsock() { alive_.Timer_ChkWinsock(); }
    // false once the program closes: the timer stops.
    bool Timer_GetStartTime() { return startTimes_.Timer_GetStartTime(); }
    void timer_NVRSync0();

    void GetRecStartTime(int16_t rec, int16_t ch, const std::string& reply);
    void GetEvents(int16_t rec, int16_t ch, const std::string& reply);
    void RequestCompleted(const std::string& kind, int16_t rec, int32_t status, const std::string& reply);
    // The tray menu's manual event synchronisation.
    void GetEventsFromZelm() { zelm_.GetEventsFromZelm(); }

    AliveCheck& Alive() { return alive_; }
    StartTimeQuery& StartTimes() { return startTimes_; }
    EventListSyncZelm& Zelm() { return zelm_; }
    EventListSyncVorn& Vorn() { return vorn_; }

    // Per recorder index: the newest logged event time the manual
    // preparation read, where the Vorn-family synchronisation starts.
    std::array<int32_t, 16> m_lNewestEventTime{};

private:
    AliveCheck alive_;
    StartTimeQuery startTimes_;
    EventListSyncZelm zelm_;
    EventListSyncVorn vorn_;
};
