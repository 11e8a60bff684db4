// The console's small e-map: the map picture of a channel's recorder
// stretched into the box, with the channel's icon at its stored place.
//
// The map is the last item of kind 2 (a recorder's map) in g_EMapGroup
// whose name is the recorder's, whole and case-sensitive, whose picture
// loads (a regular file of at most 10,000,000 bytes, decoded at the box's
// size); an earlier one of that name serves when a later one does not load.
// The icon's top left corner stands at the channel's stored fractions of
// the box (g_EMapIcon, read by the e-map's stored-position rule); an
// unplaced position, or one outside 0 to 1 or not a number, shows no icon.
// No such map, or none that loads, is an empty box without icon: a map of
// another recorder never stands under this channel's icon. Each failure is
// one log line.
#pragma once

#include "client/wall/ConsoleLayout.h"

#include <QImage>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace wall {

// kind 2 of g_EMapGroup: the map of a recorder, named like it.
inline constexpr int16_t kRecorderMapType = 2;
// The icon imgDevice(0): 480 x 480 twips.
inline constexpr float kMapIconTwips = 480;

struct ConsoleMapSpot {
    QImage picture;                   // null: the box shows its black background
    std::optional<ConsoleRect> icon;  // twips inside the box; none: hidden
};

// The spot of GlobalChannel `channel` (-1 clears) in a box of `boxWidth` x
// `boxHeight` pixels.
ConsoleMapSpot ComputeMapSpot(int32_t channel, float boxWidth, float boxHeight,
                              const std::function<void(const std::string&)>& log);

}  // namespace wall
