#include "common/command/ChannelStateHold.h"

#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/modTimeZone.h"
#include "platform/rt/Clock.h"

namespace ChannelStateHold {

int32_t Now() {
    return static_cast<int32_t>(rt::GetClock().Now().sec + modTimeZone::GetTimeDifference());
}

bool Held(const ZelmInfo& z, std::size_t slot, int32_t now) {
    return slot < z.lStatusTime.size() && static_cast<int64_t>(now) - z.lStatusTime[slot] <= kHoldSec;
}

}  // namespace ChannelStateHold
