// Time-zone rules of the recorders: UTC seconds to the local seconds of a
// time-zone index and back, with a built-in rule table. Recorders, the
// client and the player all apply this table, so a recording's times read
// the same everywhere, whatever the workstation's own zone or the system's
// tz data say about the place (several places changed their rules since;
// the table still decides).
//
// Threads: the table, and the summer-time changes it gives for every year
// (worked out when the program is built, checked to exist in every year),
// are constant; every function may be called from any thread at once.
//
// Years: the rules cover the years 1970-2099. Outside them a conversion
// that needs the summer-time rules fails (-1); a zone without summer time,
// or a conversion with the summer-time flag clear, converts any second.
#pragma once

#include <cstdint>

// When summer time begins or ends in a year. week -1: the last `weekday` of
// the month; 0: the fixed day `weekday` of the month; 1-31: the first
// `weekday` on or after that day of the month. weekday 0 Sunday .. 6
// Saturday; month 0 January .. 11 December; time "hh:mm:ss" in local
// standard time.
struct TZ_Rule {
    int8_t week;
    int8_t weekday;
    int8_t month;
    char time[9];
};

// One time-zone index.
struct TZ_Row {
    int32_t offset;  // standard time minus UTC, in seconds
    TZ_Rule start;   // summer time begins
    TZ_Rule end;     // summer time ends
    int32_t shift;   // summer time minus standard time, in seconds; 0: no summer time
};

inline constexpr int TZ_ZoneCount = 123;
// Indexes 0-51 carry names; the player's lists show 1-51 (index 0, "UTC",
// stands for no zone chosen).
inline constexpr int TZ_NamedZoneCount = 52;

extern const TZ_Row TZ_RuleTable[TZ_ZoneCount];
extern const char* const TZ_ZoneNames[TZ_NamedZoneCount];

// Local seconds of a UTC second in the zone: plus the offset, and plus the
// shift when `summer` is non-zero and the second lies in the zone's summer
// time (the rules of the local calendar year). -1 for an index outside
// 0-122, or (with `summer` set, in a zone with summer time) a local year
// outside 1970-2099.
int64_t TZ_UtcToLocal(int64_t utc, int zone, int summer);

// UTC seconds of local seconds in the zone. With `summer` set: a local time
// in the hour skipped at the start of summer time gives the start instant
// (northern zones); one in the repeated hour at its end reads as summer
// time. -1 as for TZ_UtcToLocal.
int64_t TZ_LocalToUtc(int64_t local, int zone, int summer);

// The instants (UTC seconds) summer time begins and ends in the year; a
// southern zone's end lies before its start. 0 with both 0 for a zone
// without summer time; -1 (outputs untouched) for an index outside 0-122, a
// year outside 1970-2099 or no outputs.
int TZ_GetDstRange(int zone, int year, int64_t* start, int64_t* end);

// 1 when the UTC second lies in the zone's summer time (the rules of the
// local calendar year, as TZ_UtcToLocal applies them), 0 when not or the
// zone has none, -1 as for TZ_UtcToLocal.
int TZ_InSummerTime(int64_t utc, int zone);
