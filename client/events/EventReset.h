// The threat and object-loss events that wait for the operator's reset
// (g_NonResetEvents), and their reset (ResetEvent).
//
// The event intake appends one entry per "THREAT" or "OBJECT_LOSS" start;
// the reset grids of the main viewer and the console list the entries
// awaiting reset and hand a double-clicked row's values back to ResetEvent.
// The list lives in memory only: every run starts with it empty, and the
// start-up has marked every event-log row of earlier runs reset.
//
// Like the other lists of the service window it is never without elements:
// empty, it holds one entry marked reset (bReset -1). An entry's index is
// its position; a reset compacts the list, so the grids are rebuilt after
// each one. Everything runs on the UI thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct NonResetEventItem {
    int16_t bReset = -1;     // 0 while the event awaits reset, -1 once reset
    int16_t iChannel = 0;    // the event's GlobalChannel
    int32_t lTimestamp = 0;  // the event's time, UTC seconds
    std::string sType;       // "THREAT" or "OBJECT_LOSS"
    // The streaming control's trigger id, whole: a reset must name the
    // event the control raised, so the id is never cut to 16 bits.
    int32_t iTriggerID = 0;
};

extern std::vector<NonResetEventItem> g_NonResetEvents;

// What a reset tells others: the streaming control, and the loaded windows
// that show the list.
class ResetCalls {
public:
    virtual ~ResetCalls() = default;
    // Dravik.ResetEvent(globalChannel, kind, trigger id).
    virtual void DravikResetEvent(int32_t globalChannel, int32_t kind, int32_t triggerId) = 0;
    // RefreshResetList of the main viewer and of the console, each only
    // while that window is loaded.
    virtual void RefreshResetLists() = 0;
};

namespace NonResetEvents {

// Back to the empty list (the service window's load).
void Clear();
// True when no event awaits reset.
bool Empty();
// An entry awaiting reset, written into the empty list's single entry or
// added at the end.
void Append(int16_t globalChannel, int32_t timestamp, const std::string& type, int32_t triggerId);

}  // namespace NonResetEvents

namespace EventReset {

// The control's reset kind of an event name: 4 "THREAT", 8 "OBJECT_LOSS",
// 0 any other.
int32_t ResetKind(const std::string& sType);

// Resets entry lEventIndex: marks it reset, tells the streaming control,
// marks its event-log row reset (the row whose mode, recorder, channel,
// live source, time and trigger id match; none: the log is left as it is),
// drops every entry marked reset from the list and has the grids rebuilt.
// An index outside the list throws std::out_of_range before anything
// changed; a failure after the mark throws too and leaves the entry marked,
// so the next reset drops it. The caller (a grid's double-click) logs.
void ResetEvent(ResetCalls& calls, int32_t lEventIndex, const std::string& sType, int32_t lChannel,
                int32_t lTimestamp, int32_t lTriggerID);

}  // namespace EventReset
