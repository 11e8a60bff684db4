// Two duties of the service window that send to the recorders without
// waiting for them:
//
//   TriggerForwarding   Timer_MDTriProc (1 s): the oldest queued detection
//                       of List_MDtrigger ("gc,code,triggerId,time") goes to
//                       its recorder as a trigger, one a tick whatever the
//                       outcome. A plain recorder ("Zelm") gets
//                       "/event/cmstrigger.cgi" (action=custom with the event
//                       echoed back when it accepts custom events, else
//                       action=motion), a "Zelm740" EVENT_CUSTOM_SET; other
//                       types nothing. The recorder answers with its own time
//                       for the event (GetMDTriggerReturn, or the XML reply's
//                       parser), and the row moves to it unless a row of the
//                       same channel and trigger already has that time.
//   ManualRecRefresh    Timer_ManualRec (at once after a change of
//                       g_ManualRecList, then every 10 s): every recorder
//                       with channels under manual recording gets the start
//                       again, so recording the recorder would end goes on;
//                       plain recorders ("Zelm", the live tiles' rule) by
//                       "/system/manualrecord.cgi" with their user id (none
//                       while it is 0: it is asked for first), the others
//                       RECORD_MANUALSTART.
//
// The CGI requests go to the recorder's resolved address, the XML commands
// to its address as configured. A refused send is one log line and is not
// repeated (the manual-record refresh sends again at its next tick).
// Qt-free; UI thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>

class RecorderRequests;

class TriggerForwarding {
public:
    static constexpr int32_t kTimeoutSec = 10;
    using LogFn = std::function<void(const std::string& source, const std::string& message)>;

    TriggerForwarding(RecorderRequests& requests, std::deque<std::string>& listMDtrigger, LogFn log = {});

    // One tick: false once the program closes (the timer stops).
    bool Timer_MDTriProc();
    // A "cmstrigger" reply: "OK", a line "time=<recorder time>" and a line
    // "...=<rec>,<ch>,<triggerId>,<logged time>" (the echoed user data).
    void GetMDTriggerReturn(int16_t rec, int16_t ch, const std::string& reply);

private:
    void Log(const std::string& message) const;
    RecorderRequests& requests_;
    std::deque<std::string>& listMDtrigger_;
    LogFn log_;
};

class ManualRecRefresh {
public:
    static constexpr int kRefreshMs = 10000;
    static constexpr int32_t kTimeoutSec = 10;
    using LogFn = std::function<void(const std::string& source, const std::string& message)>;

    // askUserId: GetUserIDFromZelm for a recorder index.
    ManualRecRefresh(RecorderRequests& requests, std::function<void(int16_t rec)> askUserId, LogFn log = {});

    // One tick: the timer's next interval (kRefreshMs), or 0 once the program
    // closes (the timer stops).
    int Timer_ManualRec();

private:
    void Log(const std::string& message) const;
    RecorderRequests& requests_;
    std::function<void(int16_t)> askUserId_;
    LogFn log_;
};
