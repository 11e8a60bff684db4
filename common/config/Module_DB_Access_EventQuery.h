// The read side of the event log (table EventLog): the event monitor's and
// the log export's search, the playback window's event pages and counts,
// the duplicate probe of the event intake, the start points of the event
// list synchronisation and the event-snapshot job's choice of the next
// event without a picture.
//
// Every query reaches its rows through an index of the table and reads no
// more rows than it returns (a count reads the rows it counts). Lists are
// texts of decimal numbers separated by "," ("1,2,3"); only the numbers
// enter a statement, text values are bound. A query that cannot be run is
// logged under "Module_DB_Access - " and the operation's name and counts as
// one without rows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One event as the event lists hold it.
struct EventLogItem {
    std::string Event_Mode;
    int16_t Zelm = 0;
    int16_t CH = 0;
    int32_t TimeStamp = 0;
    int16_t Source_ID = 0;
    std::string sPicPath;
    // The row's place in the log: with TimeStamp, the position a page of
    // GetEventData begins at.
    int64_t RowID = 0;
};

// The result of the last search that found events (GetEventData): exactly
// the events found, in ascending time.
extern std::vector<EventLogItem> g_EventSearchList;
// The playback window's events (GetEventPlaybackData): the n events read,
// then one empty element, so that its upper bound (size - 1) is n.
extern std::vector<EventLogItem> g_EventPlaybackList;

// One recorder's state in the event-list synchronisation of plain-family
// recorders.
struct EventSyncState {
    int16_t bValid = 0;
    int32_t lLastEventTime = 0;  // the newest event time known for the recorder
    int32_t lSendTime = 0;       // the synchronisation's pending request
    int32_t lReturnTime = 0;
};

namespace Module_DB_Access {

// The most events one call places in a list (the lists are counted with
// 16-bit numbers).
inline constexpr int32_t kMaxEventListItems = 32767;
// The picture an event without one shows: the installation's own
// Images/EventImage.jpg when it holds one, else the one beside the programs
// (AppGlobals::InstalledFile), so that it names a file on a new installation.
std::string DefaultEventPicture();

// The events with start <= TimeStamp <= end, the earliest first: selector
// -1 all recorders, 0 the recorders of zelmList, otherwise that recorder
// number; mode "ALL" or one Event_Mode. With limit -1 every event (at most
// 32767: a larger result keeps the earliest 32767 and is logged), otherwise
// at most limit. Fills g_EventSearchList (the trigger id and picture are
// not kept) and returns the count; 0 leaves the list as it was.
int32_t GetEventData(int16_t selector, const std::string& mode, int32_t start, int32_t end, int32_t limit,
                     const std::string& zelmList);
// The same search from a position: the events at or after (start,
// startRow) in the order (TimeStamp, RowID), so that a page can begin at
// the last event of the page before, also inside a second that holds more
// events than a page.
int32_t GetEventData(int16_t selector, const std::string& mode, int32_t start, int64_t startRow, int32_t end,
                     int32_t limit, const std::string& zelmList);

// The events of recorder Zelm on the listed channels with start <=
// TimeStamp <= end, ordered by time, recorder and channel, at most limit.
// g_EventPlaybackList gets them plus one empty element; an event whose
// picture path has 10 characters or fewer shows DefaultEventPicture().
// Returns the count.
int32_t GetEventPlaybackData(int16_t Zelm, const std::string& chList, int32_t start, int32_t end,
                             int32_t limit);

// The number of events of recorder Zelm on the listed channels with start <=
// TimeStamp <= end.
int32_t GetEventinTime(int16_t Zelm, const std::string& chList, int32_t start, int32_t end);

// 1 when the event may be logged, 0 when an event of that kind on that
// recorder channel at that second is logged already (any source). With a
// Source_ID other than 0 always 1, without a query. A probe that cannot be
// run gives 1, so the event is not lost (the log itself refuses a true
// duplicate).
int32_t DiffEventWithDB(int16_t Source_ID, const std::string& Event_Mode, int16_t Zelm, int16_t CH,
                        int32_t TimeStamp);

// The time from which to ask a recorder for its event list, from the newest
// imported event (Source_ID 0, no peak values) of recorder zelmNum:
//   mode 0: "yyyy:mm:dd:hh:mm:ss" of the second after it, or
//           "1970:01:01:00:00:00";
//   mode 1: per channel of chList, the same for its "MD" events, joined by
//           ",", then "@", then the same for its "DI" events;
//   mode 2: its time in decimal, or "0";
//   any other mode: "".
std::string FindEventfromDB(const std::string& zelmNum, int32_t mode, const std::string& chList);

// The event-snapshot job's next event without a picture (job record
// g_EventSnapshotItem[0]): the newest one never asked for, else the one
// whose deferral ran out first; plainFamilyFlag is the job's plain-family step.
// Returns 0 when no event is chosen (or a request is still running), the
// lastResult unchanged within 2 s of a Vorn-family request, or "now" (local
// seconds) when a plain-family recorder's picture is to be fetched (the
// flag then becomes -2). A chosen event is deferred for 60 s.
int32_t GetLatestEventWithoutSnapshot(int32_t& plainFamilyFlag, int32_t lastResult);

// "segStart,segEnd,newest" of recorder Zelm's imported events that wait for
// their segment: the segment of the last group (by channel, time and
// segment) and the newest time among them; "" when none waits.
std::string GetEarliestEvent(int16_t Zelm);

// The newest TimeStamp of recorder index zelmIndex (number - 1); 0 when it
// has no events.
int32_t GetLatestEventTime(int16_t zelmIndex);

// A fresh synchronisation state for recorder index zelmIndex: valid, with
// its newest event time. All zero (not valid) when it cannot be read.
EventSyncState InitEventSyncState(int16_t zelmIndex);

}  // namespace Module_DB_Access
