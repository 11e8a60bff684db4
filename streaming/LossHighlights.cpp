/*
 * Keeps two records in step: the regions now raised and the highlight areas actually placed on
 * tiles. Raising and lowering change only the first; the tiles follow at the next Sync, which
 * removes areas that no longer fit and then adds the missing ones. Clear acts on the tiles at once
 * and empties both records.
 */
#include "streaming/LossHighlights.h"

#include <algorithm>

#include "display/PellionCtrl.h"

namespace dravik {

void LossHighlights::Raise(int gc, int region, const DetectionRegion& area) {
    m_raised[{gc, region}] = area;
}

void LossHighlights::Lower(int gc, int region) {
    m_raised.erase({gc, region});
}

void LossHighlights::LowerChannel(int gc) {
    std::erase_if(m_raised, [gc](const auto& r) { return r.first.first == gc; });
}

bool LossHighlights::Raised(int gc, int region) const {
    return m_raised.count({gc, region}) != 0;
}

void LossHighlights::Sync(const std::vector<LiveTile>& live) {
    auto wanted = [&](const Shown& s) {
        if (!s.tile || s.tile->FrameSize() != s.frame || !Raised(s.globalChannel, s.region)) return false;
        return std::any_of(live.begin(), live.end(), [&](const LiveTile& t) {
            return t.tile == s.tile.data() && t.globalChannel == s.globalChannel;
        });
    };
    // Removal comes first, so a tile whose frame size changed has lost its old entry by the time
    // the loop below places the area anew.
    std::erase_if(m_shown, [&](const Shown& s) {
        if (wanted(s)) return false;
        // The pointer turns null when its tile is destroyed; such an entry is dropped without a
        // call.
        if (s.tile) s.tile->RemoveHighLightArea(kAreaType, s.index);
        return true;
    });
    for (const LiveTile& t : live) {
        if (!t.tile) continue;
        const QSize frame = t.tile->FrameSize();
        if (frame.width() < 1 || frame.height() < 1) continue;  // placed once it has a picture
        for (const auto& raised : m_raised) {
            // Named apart: clang 14 lets no lambda refer to a structured
            // binding.
            const auto& key = raised.first;
            const auto& r = raised.second;
            if (key.first != t.globalChannel) continue;
            const bool shown = std::any_of(m_shown.begin(), m_shown.end(), [&](const Shown& s) {
                return s.tile.data() == t.tile && s.globalChannel == key.first && s.region == key.second;
            });
            if (shown || r.width < 1 || r.height < 1) continue;
            pellion::Rect rc;
            // The 64-bit product cannot overflow before the division: left 480 on a 1920 wide
            // drawing becomes 160 in a 640 wide frame.
            rc.left = int(int64_t(r.left) * frame.width() / r.width);
            rc.top = int(int64_t(r.top) * frame.height() / r.height);
            rc.right = int(int64_t(r.right) * frame.width() / r.width);
            rc.bottom = int(int64_t(r.bottom) * frame.height() / r.height);
            const int index = t.tile->AddHighLightArea(kAreaType, rc);
            // A negative index is not recorded, so the next Sync tries again.
            if (index >= 0) m_shown.push_back({t.tile, key.first, key.second, index, frame});
        }
    }
}

void LossHighlights::Clear() {
    for (const Shown& s : m_shown)
        if (s.tile) s.tile->RemoveHighLightArea(kAreaType, s.index);
    m_shown.clear();
    m_raised.clear();
}

}  // namespace dravik
