// A UTC second as the player shows it: "%Y/%m/%d %H:%M:%S" in a zone
// (1-based, 0 = UTC) with or without summer time.
#pragma once

#include <cstdint>
#include <string>

std::string PlayerTimeText(int64_t utc, int zone, int summer);
// Local seconds of a UTC second (the UTC second itself when the zone has no rule).
int64_t PlayerLocalSeconds(int64_t utc, int zone, int summer);
