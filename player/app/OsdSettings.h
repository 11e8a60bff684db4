// How the player writes its on-screen text into the picture. Kept for the
// life of the process, not stored.
#pragma once

#include <cstdint>

inline constexpr uint32_t OSD_SHOW_TIME = 1;
inline constexpr uint32_t OSD_SHOW_RESOLUTION = 2;

enum OsdPosition : uint32_t {
    OSD_UPPER_LEFT = 0,
    OSD_UPPER_CENTER = 1,
    OSD_UPPER_RIGHT = 2,
    OSD_BOTTOM_LEFT = 3,
    OSD_BOTTOM_CENTER = 4,
    OSD_BOTTOM_RIGHT = 5,
};

struct OsdSettings {
    uint32_t flags = OSD_SHOW_TIME;
    uint32_t position = OSD_UPPER_LEFT;
    uint32_t textSize = 0;  // 0: picture height / 13
    uint32_t transparentBackground = 0;
    uint32_t textColour = 0xFFFFFF;  // 0xRRGGBB
    uint32_t backgroundColour = 0;
    bool operator==(const OsdSettings&) const = default;
};
