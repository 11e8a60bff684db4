// Event-list synchronisation of recorders with a session slot in
// g_MyVornControl: what a recorder logged while the client was not
// listening is copied into the event log (Source_ID 0, not yet finished,
// with the searched range as its segment). Called once a second by
// timer_NVRSync(0), after the plain-family step.
//
// Two kinds, by bZelm_N_EventSupport:
//   - with it, one query without id (EVENTQUERY_NOID) every 60 s, from the
//     newest event this synchronisation stored (Source_ID 0; a live event
//     is no starting point, else what the recorder logged before it while
//     the client was away would be skipped);
//   - without, a query session: EVENTQUERY_OPEN (at most every 10 s until it
//     is answered), EVENTQUERY_SEARCH every 60 s for the range from the
//     newest event the recorder's list gave (what it logged while the client
//     was away from it may lie before the last search), or for the newest
//     unfinished group, EVENTQUERY_NEXT while
//     a page holds 30 events (at most kMaxPagesPerTick pages a tick over
//     all recorders), and EVENTQUERY_CLOSE once the list is stored, after
//     which the next search opens a new query.
// A search goes out only on an open query, and the range since the last
// search moves on only when a search went out; a search or page that fails
// or stays silent for 60 s closes the query and is asked again, so nothing
// of its range is lost and a recorder silent for a minute is asked again
// when it returns.
//
// The replies are parsed by the command layer into the slot's event list;
// the next tick stores it (SaveVornEventList). RequestCompleted tells which
// request has completed and whether the recorder took it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

class RecorderRequests;

class EventListSyncVorn {
public:
    static constexpr int32_t kQueryEverySec = 60;
    static constexpr int32_t kUnfinishedAfterSec = 9;
    static constexpr int32_t kOpenEverySec = 10;
    static constexpr int32_t kSilentSec = 60;
    static constexpr int16_t kPageEvents = 30;
    static constexpr int kMaxPagesPerTick = 10;
    // SendVornEventQuery's steps (a NOID recorder always gets EVENTQUERY_NOID).
    static constexpr int16_t kOpen = 0, kSearch = 1, kNext = 2, kClose = 3;
    using LogFn = std::function<void(const std::string& source, const std::string& message)>;

    // newestEventTime: the window's m_lNewestEventTime (the manual
    // preparation's starting times).
    EventListSyncVorn(RecorderRequests& requests, const std::array<int32_t, 16>& newestEventTime,
                      LogFn log = {});

    void SyncEventListForVorn();
    // Sends one query for recorder index rec with the range begin..end
    // (step as above). → the transmit entry, negative when refused.
    int32_t SendVornEventQuery(int16_t rec, int16_t step, int32_t& begin, int32_t& end);
    // Stores the event list of session slot `slot` and empties it; a session
    // recorder's query then goes on with its next page or is closed.
    void SaveVornEventList(int16_t slot, bool noid);
    // Completion of a request of this synchronisation (kinds
    // "EVENTQUERY_..."), after its reply was parsed.
    void RequestCompleted(const std::string& kind, int16_t rec, int32_t status, const std::string& reply);

    // The <Type> elements of every event type but the manual trigger (4101).
    static std::string TypeList();

    // Per recorder index: the time of its last search (or query), UTC seconds.
    std::array<int32_t, 16> m_lVornLastQueryTime{};

private:
    enum class Sent : uint8_t { None, Open, Search, Next, Noid };
    struct QueryState {
        Sent pending = Sent::None;
        int32_t sentAt = 0;
        int32_t openedAt = 0;     // last EVENTQUERY_OPEN sent; 0 none
        int32_t searchBegin = 0;  // range of the search whose pages are coming
        int32_t searchEnd = 0;
        bool nextDue = false;  // a full page was stored: the next one is asked
    };

    void NoidStep(int16_t slot, int16_t rec, int32_t tick);
    void SessionStep(int16_t slot, int16_t rec, int32_t tick);
    // Closes the recorder's query (if one is open) so the next search opens
    // a new one.
    void CloseQuery(int16_t slot, int16_t rec);
    void Log(const std::string& source, const std::string& message) const;

    RecorderRequests& requests_;
    const std::array<int32_t, 16>& m_lNewestEventTime;
    LogFn log_;
    std::array<QueryState, 16> state_{};
    // Per recorder index: the newest event time its list gave (stored or
    // already in the log), from the newest synchronised event of the log
    // when its synchronisation starts; a search asks from there.
    std::array<int32_t, 16> newestListed_{};
    int pagesThisTick_ = 0;
};
