// The Vorn-family session table g_MyVornControl: one entry per Vorn-family
// recorder, in recorder order. The recorder command layer builds the entries
// and its reply parsers fill them; the recorder loader resets the table to
// its empty state each time it opens table Zelm.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One channel of a session's recording-index synchronisation.
struct VornSyncChannel {
    int16_t iChannel = -1;  // channel number as the recorder gives it; -1 in the placeholder
    std::string sSegData;   // segment data last received for the channel
};

// One pending per-channel command of a session (the first field is the
// channel, -1 in the item a new entry starts with).
struct ChannelCmdItem {
    int16_t iChannel = -1;
};

// One event of a recorder's event query.
struct VornEventItem {
    int16_t iCH = -1;  // channel number as the recorder gives it; -1 marks an empty record
    int32_t lType = 0;
    int16_t iIndex = 0;  // the recorder's index of the event
    int32_t lTime = 0;   // seconds since 1970 as the recorder gives it
};

struct VornControlItem {
    int16_t iZelmIndex = -1;         // recorder index 0..15; -1 = entry not in use
    int16_t iServiceID = -1;         // -1 until a session is open
    int32_t lConnectTime = 0;        // seconds since 1970 when the entry was made
    int16_t iServiceStatus = 0;      // last session status the session component reported
    int16_t iQueryID = -1;           // the recorder's event query id; -1 when none
    int16_t iEventIndex = 0;         // position the recorder reported for the current page
    int16_t bQueryOpen = 0;          // an event query is open
    int16_t bEventListEnd = 0;       // the last page was the final one
    int16_t bEventSync = 0;          // the event synchronisation works on this recorder
    int16_t bEventListReceived = 0;  // -1: an event list arrived (query without id)
    int32_t lLatestEventTime = 0;    // largest event time received so far
    int16_t bQueryComplete = 0;      // -1: every event of the query arrived
    std::vector<VornEventItem> EventItems{VornEventItem{}};
    std::vector<VornSyncChannel> SyncChannelList{VornSyncChannel{}};
    std::vector<ChannelCmdItem> ChCmdList{ChannelCmdItem{}};
    int32_t lSyncTime = 0;  // local-clock seconds; set when the entry is set up or reopened
    int32_t lSyncCount = 0;
    int16_t iSyncState = 0;  // 0 channel joined, 2 refused, 3 last part arrived
};

// Bounds on what a reply may add to an entry.
inline constexpr std::size_t kMaxVornEvents = 1000;
inline constexpr std::size_t kMaxSyncChannels = 64;

extern std::vector<VornControlItem> g_MyVornControl;

namespace VornControl {

// Sets g_MyVornControl to its empty state: one entry with recorder index and
// service id -1, each inner list holding one item of channel -1.
void ResetMyVornControl();

// The entry of recorder index rec (0..15) or nullptr when the index is out of
// range or the recorder has no entry.
VornControlItem* SessionOf(int16_t rec);

}  // namespace VornControl
