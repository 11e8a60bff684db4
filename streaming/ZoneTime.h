// Recorder-local time for the control's members UTCToLocalTime and
// IsSummerTime: the recorders' zone rules (the player engine's table, which
// the session component carries) with the control's answers where the rules
// give none. A zone number outside 0-122, a year outside the rules' years or
// a local time beyond 32 bits gives the UTC seconds back (a host prints
// them as they are rather than a 1969 date) and no summer time; each such
// zone number is traced once, not on every call.
//
// Threads: any. Conversions take no lock; only the first sight of an
// unknown zone number does.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace dravik {

class ZoneTime {
public:
    using TraceFn = std::function<void(const std::string&)>;
    explicit ZoneTime(TraceFn trace = {}) : m_trace(std::move(trace)) {}

    // Local seconds of the UTC seconds in the recorder's zone; with `summer`
    // non-zero the zone's summer time applies.
    int UtcToLocal(int utcSeconds, int zone, int summer) const;
    // 1 when the UTC seconds lie in the zone's summer time, whether or not
    // the recorder keeps it; else 0.
    int IsSummerTime(int utcSeconds, int zone) const;

private:
    // True for a zone of the rules; traces an unknown one the first time.
    bool Known(int zone) const;

    TraceFn m_trace;
    mutable std::mutex m_tracedLock;
    mutable std::vector<int> m_traced;
};

}  // namespace dravik
