// Event times as the event monitor shows them, the one place both rules
// live (the live list, the detail grid, the history search and the
// playback time all call these):
//
// - recorder-local: a "CaddowVorn" recorder's offset (g_ZelmTimeOffset, in
//   seconds, settled when the service window starts) added to the UTC
//   seconds; for any other recorder the streaming control's conversion in
//   the recorder's time zone, with "(DST)" appended while summer time
//   applies there;
// - workstation-local: the session component's local fields of the UTC
//   seconds, as a date-time text.
//
// Both texts use the workstation's short date and long time.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace dravik {
class DravikControl;
}

namespace eventmonitor {

inline constexpr const char* kVornDeviceType = "CaddowVorn";
inline constexpr const char* kSummerMark = "(DST)";

// The recorder-local time text of UTC seconds `utc` for recorder slot
// `recIndex` (0 to 15). Throws std::out_of_range for a slot outside the
// table.
std::string RecorderLocalTimeText(dravik::DravikControl& dravik, int recIndex, int32_t utc);
// The same rules with the date-time written by `format` (plain calendar
// seconds to text) in place of the short date and long time.
using DateTimeFormat = std::string (*)(int64_t seconds);
std::string RecorderLocalTimeText(dravik::DravikControl& dravik, int recIndex, int32_t utc,
                                  DateTimeFormat format);

// The session component's Convert2LocalTime: "year,month,day,hour,minute,
// second,summer" of the workstation's local time, "-1" below 1.
using Convert2LocalTimeFn = std::function<std::string(int32_t utc)>;
// The workstation-local time text of UTC seconds `utc`.
std::string WorkstationTimeText(const Convert2LocalTimeFn& convert2LocalTime, int32_t utc);

}  // namespace eventmonitor
