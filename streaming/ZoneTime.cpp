#include "streaming/ZoneTime.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "player/engine/TZ.h"

namespace dravik {

namespace {

// Unknown zone numbers remembered for tracing; a host that sends more
// distinct ones than this gets no further lines (the log stays bounded).
constexpr std::size_t kTracedZones = 64;

}  // namespace

bool ZoneTime::Known(int zone) const {
    if (zone >= 0 && zone < TZ_ZoneCount) return true;
    std::lock_guard lock(m_tracedLock);
    if (m_traced.size() < kTracedZones &&
        std::find(m_traced.begin(), m_traced.end(), zone) == m_traced.end()) {
        m_traced.push_back(zone);
        if (m_trace)
            m_trace("time zone " + std::to_string(zone) + " is not one of 0-" +
                    std::to_string(TZ_ZoneCount - 1) + ": its times stay in UTC");
    }
    return false;
}

int ZoneTime::UtcToLocal(int utcSeconds, int zone, int summer) const {
    if (!Known(zone)) return utcSeconds;
    const int64_t local = TZ_UtcToLocal(utcSeconds, zone, summer);
    // -1 is also a real local second; only a failed rule is refused.
    if (local == -1 && summer != 0 && TZ_InSummerTime(utcSeconds, zone) < 0) return utcSeconds;
    if (local < std::numeric_limits<int>::min() || local > std::numeric_limits<int>::max()) return utcSeconds;
    return static_cast<int>(local);
}

int ZoneTime::IsSummerTime(int utcSeconds, int zone) const {
    if (!Known(zone)) return 0;
    return TZ_InSummerTime(utcSeconds, zone) == 1 ? 1 : 0;
}

}  // namespace dravik
