// Event-list synchronisation of plain-family recorders (device type exactly
// "Zelm"): each recorder keeps a list of the events it detected itself, and
// the client asks for the ones it has not received (while it was not
// running or could not reach the recorder), one request a tick at most.
// The replies (GetEvents) become entries of g_SyncEventArray, which the
// writer stores in the event log.
//
// A recorder answers in one of three forms, chosen by its flags:
//   event search  (bZelm_CEventSupport): "/event/searchevent.cgi?time=<newest known>";
//   per type      (bZelm_N_EventSupport): one channel and one event type (8193, 1, 2, 3)
//                 per request, from a time kept per channel and type;
//   channel list  (neither): every configured channel in one request, from one time.
// The per-type and channel-list forms start from the times read from the
// event log when the recorder's entry is initialised (PrepareRecorder: the
// second after the newest synchronised event), which the operator's manual
// preparation (GetEventsFromZelm) reads again; a per-type scan that has
// finished every type begins again from there, so events logged later are
// asked for as well.
//
// Pace: the recorder whose last reply is the oldest is asked, at the
// earliest 10 s after its last reply (later when that reply took longer).
// A request without an answer counts as answered 30 s after it was sent,
// and one that failed as answered when the failure is known, so a silent
// recorder is asked again at that pace rather than never.
//
// Everything runs on the UI thread: SyncEventListForZelm on timer_NVRSync(0),
// GetEvents from the reply routing ("getevent"), GetEventsFromZelm on the
// tray menu's "Event Synchronization Manually Update".
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

class RecorderRequests;

// One recorder's request state; times in UTC seconds.
struct EventSyncItem {
    int16_t bInitial = 0;          // -1 once read from the event log
    int32_t lNewestEventTime = 0;  // newest event time known; only grows
    int32_t lSendTime = 0;         // the last request; 0 before the first
    int32_t lReturnTime = 0;       // the last reply; -1 while a request is out
};
extern std::array<EventSyncItem, 16> g_EventSync;

// The event types of the per-type form, in the order they are scanned.
inline constexpr std::array<int32_t, 4> kSyncEventTypes{8193, 1, 2, 3};

// The per-type scan of one recorder.
struct EventTypeSyncItem {
    // Per type (kSyncEventTypes order) and channel number - 1: the time
    // "yyyy:mm:dd:hh:mm:ss" the next request asks from.
    std::array<std::array<std::string, 64>, 4> sSearchTime;
    std::array<int16_t, 4> bTypeDone{};  // -1: the type is finished for every channel
    int16_t iCHPos = 0;                  // position in sCHList of the channel asked next
    std::string sCHList;                 // the channels of the scan ("1,2,5")
};

class EventListSyncZelm {
public:
    static constexpr int32_t kRequestTimeoutSec = 10;
    static constexpr int32_t kAnsweredAfterSec = 30;
    static constexpr int32_t kMinWaitSec = 9;
    static constexpr std::size_t kPageItems = 30;
    using LogFn = std::function<void(const std::string& source, const std::string& message)>;

    // newestEventTime: the window's m_lNewestEventTime, which the manual
    // preparation fills for the Vorn-family synchronisation.
    EventListSyncZelm(RecorderRequests& requests, std::array<int32_t, 16>& newestEventTime, LogFn log = {});

    // The window's load: no events waiting, the manual preparation available.
    void Form_Load();

    // One step of timer_NVRSync(0).
    void SyncEventListForZelm();
    // The recorder index to work on next (initialising at most one from the
    // event log), or -1.
    int16_t GetOldestEventSyncZelm(const std::string& sDeviceType);
    void SendCGIToGetEventList(int16_t iIndex);
    // The operator's manual preparation; at most once per run.
    void GetEventsFromZelm();
    // A "getevent" reply of recorder index iIndex (iChannel is not used).
    void GetEvents(int16_t iIndex, int16_t iChannel, const std::string& sReturn);
    // A "getevent" request that failed: it counts as answered now.
    void RequestFailed(int16_t iIndex);
    // The request state of reachable plain recorder index i, from the event
    // log: its channel list and the times its form asks from (the second
    // after the newest synchronised event). Run when the recorder's entry
    // is initialised, by the manual preparation, and when a per-type scan
    // has finished every type.
    void PrepareRecorder(int16_t i);

    // The request path of recorder index i as it stands.
    std::string RequestPath(int16_t i) const;

    std::array<std::string, 16> m_sSyncCHList;
    std::array<std::string, 16> m_sSyncSearchTime;
    std::array<std::string, 16> m_sSyncDBTimes;
    std::array<EventTypeSyncItem, 16> m_tTypeSync;
    std::array<int32_t, 16>& m_lNewestEventTime;
    int16_t m_bManualEventSyncDone = 0;

private:
    enum class Form : uint8_t { EventSearch, PerType, ChannelList };
    static Form FormOf(int16_t i);
    // The per-type scan's current type (index into kSyncEventTypes) or -1.
    int CurrentType(int16_t i) const;
    // False while the recorder's form has nothing to ask.
    bool HasRequest(int16_t i) const;
    void Log(const std::string& source, const std::string& message) const;

    RecorderRequests& requests_;
    LogFn log_;
};
