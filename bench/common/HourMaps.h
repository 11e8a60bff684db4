// Hour maps for the recording-index benchmarks: 360 ten-second slots, mostly
// recorded, with a gap of 400 s that moves from channel to channel and hour
// to hour.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>

namespace bench {

inline std::string MapOfHour(int channel, int hour) {
    std::string map(360, '1');
    const int gap = (channel * 7 + hour * 13) % 360;
    for (int i = gap; i < std::min(360, gap + 40); ++i) map[static_cast<std::size_t>(i)] = '0';
    return map;
}

}  // namespace bench
