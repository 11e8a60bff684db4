#include "client/wall/ConsoleMapSpot.h"

#include "common/config/Module_DB_Access.h"
#include "common/config/Module_DB_Access_EMap.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/emap/EMapGeometry.h"
#include "common/ui/MapPicture.h"

#include <cmath>

namespace wall {

ConsoleMapSpot ComputeMapSpot(int32_t channel, float boxWidth, float boxHeight,
                              const std::function<void(const std::string&)>& log) {
    ConsoleMapSpot spot;
    if (channel == -1) return spot;
    const auto say = [&](const std::string& what) {
        if (log) log(what);
    };
    if (channel < 0 || channel >= Module_DB_Access::kMaxZelm * Module_DB_Access::kMaxChannel) {
        say("channel " + std::to_string(channel) + " lies outside the recorder table");
        return spot;
    }
    const size_t r = size_t(channel / Module_DB_Access::kMaxChannel);
    const size_t c = size_t(channel % Module_DB_Access::kMaxChannel);
    const std::string& name = g_ZelmInfo[r].sZelm_Name;
    const QSize size(int(std::lround(boxWidth)), int(std::lround(boxHeight)));
    bool named = false;
    for (auto it = g_EMapGroup.rbegin(); it != g_EMapGroup.rend() && spot.picture.isNull(); ++it) {
        if (it->iMap_Type != kRecorderMapType || it->sName != name) continue;
        named = true;
        emap::MapPicture map;
        std::string why;
        if (map.Load(it->sMap_Path, size, why)) {
            spot.picture = map.Image();
        } else {
            say("the map \"" + it->sMap_Path + "\" of recorder \"" + name + "\" does not load: " + why);
        }
    }
    if (spot.picture.isNull()) {
        if (!named) say("recorder \"" + name + "\" has no map");
        return spot;
    }
    const double dX = g_EMapIcon[r].dMapX[c], dY = g_EMapIcon[r].dMapY[c];
    const emap::StoredPosition at = emap::ReadStoredPosition(dX, dY);
    if (!at.note.empty()) {
        say("channel " + std::to_string(channel) + ": " + at.note + "; no icon");
        return spot;
    }
    if (!at.fraction) return spot;
    const float t = kConsoleTwipsPerPixel;
    spot.icon = ConsoleRect{float(boxWidth * at.fraction->x * t), float(boxHeight * at.fraction->y * t),
                            kMapIconTwips, kMapIconTwips};
    return spot;
}

}  // namespace wall
