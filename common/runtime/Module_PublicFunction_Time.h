// Time texts and the alignment of time windows. Epoch seconds here are read
// in the plain calendar: fed with UTC seconds these work on UTC fields, fed
// with local seconds on local fields.
#pragma once

#include "common/runtime/modTimeZone.h"

#include <cstdint>
#include <string>

namespace Module_PublicFunction {

// A time window aligned to whole hours, days or months.
struct NormalizedTime {
    std::int32_t Begin = 0;
    std::int32_t End = 0;
    std::int32_t Count = 0;
};

// "year:month:day:hour:minute:second" without leading zeros (0 gives
// "1970:1:1:0:0:0").
std::string UnixToTimeString(std::int32_t seconds);

// The reverse of UnixToTimeString. Throws std::invalid_argument when the
// text has fewer than six fields or they do not form a date-time, and
// std::out_of_range when the date-time lies outside 32-bit seconds.
std::int32_t TimeStringToUnix(const std::string& text);

// The display text of a comma text "year,month,day,hour,minute,second[,...]"
// that the session component reports; "" for "". A text that does not form a
// date-time within 32-bit seconds shows 1970-01-01.
std::string ConverStringtoTimeFormat(const std::string& text);

// The workstation's general date-time text: its short date and long time
// (LC_TIME of the environment; ISO form under the C locale), the time left
// out when it is exactly midnight.
std::string GeneralDateText(modTimeZone::DateTime value);

// Aligns the window Start..End: Mode 1 to hours (at most 24), any other
// mode to ten-second slots, hours, days or months by the span. All three 0
// when a step fails.
NormalizedTime CalNormalizeTime(std::int32_t Start, std::int32_t End, std::int16_t Mode);

// The start of the hour of Seconds, or of the following hour when
// NextHour is not 0.
std::int32_t ReCaculateHourTime(std::int32_t Seconds, std::int16_t NextHour);

}  // namespace Module_PublicFunction
