// Two text members of the control that need no recorder: the local
// calendar fields of a UTC time, and point-of-sale text filtered by a
// rules document.
#pragma once

#include <string>

// "year,month,day,hour,minute,second,dst" of the machine's local time
// (dst 1 in effect, 0 not, negative unknown); "-1" for a time below 1.
std::string LocalTimeFields(long utcSeconds);

// The Base64 point-of-sale data filtered by the rules: a "FilteredData"
// element with one "Data" child (Base64) per piece the filter cut out;
// "-2" when the rules give no filter. Data is decoded up to its first
// character outside the Base64 alphabet.
std::string FilterPosText(const std::string& base64Data, const std::string& rules);
