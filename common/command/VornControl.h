// The Vorn-family session table g_MyVornControl: one entry per Vorn-family
// recorder, in recorder order. The recorder command layer builds the entries
// and its reply parsers extend them; the recorder loader resets the table to
// its empty state each time it opens table Zelm. Only that empty state and
// the fields the look-ups read are here so far.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The recording-index state of one channel of a session.
struct ChannelSyncItem {
    int16_t iChannel = -1;  // 0-based channel; -1 in the item a new entry starts with
    std::string sSegData;
};

// One pending per-channel command of a session (the first field is the
// channel, -1 in the item a new entry starts with).
struct ChannelCmdItem {
    int16_t iChannel = -1;
};

struct VornControlItem {
    int16_t iZelmIndex = -1;   // recorder index 0..15; -1 in the empty state
    int16_t iServiceID = -1;   // -1 until a session is open
    int32_t lConnectTime = 0;  // seconds since 1970 when the entry was made
    std::vector<ChannelSyncItem> ChSyncList{ChannelSyncItem{}};
    std::vector<ChannelCmdItem> ChCmdList{ChannelCmdItem{}};
};

extern std::vector<VornControlItem> g_MyVornControl;

namespace VornControl {

// Sets g_MyVornControl to its empty state: one entry with recorder index and
// service id -1, each inner list holding one item of channel -1.
void ResetMyVornControl();

}  // namespace VornControl
