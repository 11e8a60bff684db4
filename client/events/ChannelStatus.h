// The channel states of the recorder chosen in the main viewer, from the
// plain recorders' "/camstatus.cgi" answers that the main viewer's status
// poll asks for (user data "camstatus_mv,<recorder>-<channel>").
#pragma once

#include <cstdint>
#include <string>

// The number (1..16) of the recorder last chosen in the main viewer's
// recorder status grid; 0 until one is chosen. The grid's click writes it.
extern int16_t g_iSelectedZelmNo;
// The same number under the name the event intake knows it by.
inline int16_t& g_SelectedZelm = g_iSelectedZelmNo;

namespace ChannelStatus {

// Stores item n of the answer's second line (items split at ",") as the
// state of channel n (lChannelStatus, with lStatusTime the channel's
// lCH_Status and lCH_EventTime) of recorder index rec, for every
// channel of the recorder that has an item; the channel argument is not
// used. Nothing while no recorder is chosen or when the answer holds no
// "OK". A channel whose state an event set within the hold time keeps it
// unless the item is above 8. An item that is not a number is skipped (one
// log line for the answer).
void GetNVRStatus(int16_t rec, int16_t ch, const std::string& reply);

}  // namespace ChannelStatus
