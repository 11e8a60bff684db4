// A channel state that an event wrote outranks the recorder's channel-status
// replies for a short while, so the event's mark stays visible: event intake
// stores the state with the time in lStatusTime, and every status reply
// (the XML channel status, the plain "/camstatus.cgi") asks Held() before it
// overwrites the channel.
#pragma once

#include <cstddef>
#include <cstdint>

struct ZelmInfo;

namespace ChannelStateHold {

// Seconds an event-set channel state outranks a status reply.
inline constexpr int32_t kHoldSec = 10;

// The clock lStatusTime is kept on: seconds from 1970 to the workstation's
// local date and time.
int32_t Now();

// True while the state event intake wrote into channel slot `slot` of `z` is
// at most kHoldSec old at `now`.
bool Held(const ZelmInfo& z, std::size_t slot, int32_t now);

}  // namespace ChannelStateHold
