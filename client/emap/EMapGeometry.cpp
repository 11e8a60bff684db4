/*
 * Pure arithmetic for the e-map window in twips: where an info box goes beside its icon, how
 * stored fractions become icon positions, and how the nine skin pieces and the controls fill the
 * window. Nothing here draws or touches shared data; results are returned, and only
 * PlacementCursor keeps state between calls.
 */
#include "client/emap/EMapGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>
#include <string>

namespace emap {

// The box is placed against the icon's edges with no limit to the map, so coordinates may be
// negative. An icon at (1000, 2000) of 480 by 480 with a 3750 by 1710 box gives (-635, 290) for
// position 2 and (1480, 570) for the default.
TwPoint InfoBoxPlace(const TwRect& icon, TwSize box, int16_t position) {
    const double L = icon.left;
    const double T = icon.top;
    const double W = icon.width;
    const double H = icon.height;
    const double cx = L + W / 2;
    const double cy = T + H / 2;
    const double w = box.width;
    const double h = box.height;
    switch (EffectiveInfoPosition(position)) {
        case 2:
            return {cx - w / 2, T - h};
        case 3:
            return {L - w, T + H - h - 200};
        case 4:
            return {L + W, cy - h / 2};
        case 5:
            return {L - w, cy - h / 2};
        case 6:
            return {L + W, T + 300};
        case 7:
            return {cx - w / 2, T + H};
        case 8:
            return {L - w, T + 300};
        default:
            return {L + W, T + H - h - 200};
    }
}

int16_t WholeTwips(double twips) {
    const double r = std::nearbyint(twips);
    // Written as a negated "inside" test so that a NaN, for which both comparisons are false, also
    // throws. Rounding comes first: 32767.4 still fits.
    if (!(r >= std::numeric_limits<int16_t>::min() && r <= std::numeric_limits<int16_t>::max()))
        throw std::overflow_error("the position " + std::to_string(twips) + " lies beyond 16 bits");
    return int16_t(r);
}

StoredPosition ReadStoredPosition(double dX, double dY) {
    StoredPosition p;
    // Must precede the clamping, which would not turn a NaN into a usable fraction.
    if (!std::isfinite(dX) || !std::isfinite(dY)) {
        p.note = "a stored position that is not a number counts as unplaced";
        return p;
    }
    // Exactly (0, 0) means unplaced and returns without a note. The raw values are tested, so
    // (-0.1, -0.2) counts as placed although it is clamped to (0, 0).
    if (dX == 0 && dY == 0) return p;
    const double x = std::clamp(dX, 0.0, 1.0);
    const double y = std::clamp(dY, 0.0, 1.0);
    if (x != dX || y != dY) {
        char text[120];
        std::snprintf(text, sizeof text, "the stored position (%g, %g) lies off the map: taken at its edge",
                      dX, dY);
        p.note = text;
    }
    p.fraction = TwPoint{x, y};
    return p;
}

TwPoint IconCentredAt(TwPoint fraction, TwSize map, TwSize icon) {
    // The fraction marks the icon's centre: 0.5 of a 10000 wide map with a 480 wide icon gives a
    // left edge of 4760.
    return {fraction.x * map.width - icon.width / 2, fraction.y * map.height - icon.height / 2};
}

TwPoint PlacementCursor::Next(double iconHeight, double mapHeight) {
    // Fills columns downwards in steps of 500. With icons 480 high on a map 1500 high, a column
    // takes y = 200 and 700; 1200 would end at 1680, so the next icon starts a column 1700 further
    // right.
    if (m_y + iconHeight > mapHeight) {
        m_x += 1700;
        m_y = 200;
    }
    const TwPoint place{m_x, m_y};
    m_y += 500;
    return place;
}

TwSize DesignPieceSize(int piece) {
    static constexpr std::array<TwSize, kSkinPieces> kDesign{{
        {285, 585},
        {14730, 585},
        {345, 585},
        {285, 10575},
        {14730, 10575},
        {345, 10575},
        {285, 360},
        {14490, 360},
        {345, 360},
    }};
    // A piece outside the table throws instead of reading past it; a negative number becomes a
    // huge index and throws too.
    return kDesign.at(size_t(piece));
}

// Pieces 0 to 2 form the top row, 3 to 5 the middle and 6 to 8 the bottom, with 4 as the area that
// holds the map.
SkinLayout LayOutSkin(const SkinInput& in) {
    SkinLayout l;
    auto& k = l.skin;
    for (int i = 0; i < kSkinPieces; ++i)
        k[size_t(i)] = {0, 0, in.pieces[size_t(i)].width, in.pieces[size_t(i)].height};
    const double W = in.window.width;
    const double H = in.window.height;
    // Each rule reads the sizes the earlier rules left.
    const auto w = [&](int i) { return k[size_t(i)].width; };
    const auto h = [&](int i) { return k[size_t(i)].height; };
    k[0].top = 0;
    k[0].left = 0;
    k[2].top = 0;
    k[2].left = W - w(2);
    k[1].top = 0;
    k[1].left = w(0);
    k[1].width = W - w(0) - w(2);
    k[3].top = h(0);
    k[3].height = H - h(0) - h(6);
    k[5].top = h(2);
    k[5].left = W - w(5);
    k[5].height = H - h(2) - h(8);
    // Needs the height given to piece 3 just above: in a window 11520 high with the built-in
    // sizes, 585 + 10575 = 11160.
    k[6].top = k[3].top + h(3);
    k[7].top = H - h(7);
    k[7].left = w(6);
    k[7].width = W - w(6) - w(8);
    k[8].top = H - h(8);
    k[8].left = W - w(8);
    k[4].top = h(0);
    k[4].left = w(0);
    k[4].width = W - w(3) - w(5);
    k[4].height = H - h(1) - h(7);

    // The controls are placed relative to the finished centre piece, so this has to follow all the
    // rules for the skin.
    const TwRect& c = k[4];
    l.back = {W - in.back.width - 510, 150, in.back.width, in.back.height};
    l.info[0] = {c.left + 90, c.top + 60, in.infoLabelWidth, kInfoLabelSize.height};
    l.info[1] = {l.info[0].left + l.info[0].width, c.top + 60, kInfoNameSize.width, kInfoNameSize.height};
    l.autoSwitch = {c.left + c.width - in.autoSwitchWidth, c.top + 60, in.autoSwitchWidth,
                    kAutoSwitchSize.height};
    l.map = {c.left + 100, c.top + 360, c.width - 200, c.height - 460};
    l.mapTmp = {0, l.map.top + l.map.height};
    return l;
}

}  // namespace emap
