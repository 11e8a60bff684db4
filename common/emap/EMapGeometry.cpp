#include "common/emap/EMapGeometry.h"

#include "common/emap/EMapDrag.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>
#include <string>

namespace emap {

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
    if (!(r >= std::numeric_limits<int16_t>::min() && r <= std::numeric_limits<int16_t>::max()))
        throw std::overflow_error("the position " + std::to_string(twips) + " lies beyond 16 bits");
    return int16_t(r);
}

StoredPosition ReadStoredPosition(double dX, double dY) {
    StoredPosition p;
    if (!std::isfinite(dX) || !std::isfinite(dY)) {
        p.note = "a stored position that is not a number counts as unplaced";
        return p;
    }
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
    return {fraction.x * map.width - icon.width / 2, fraction.y * map.height - icon.height / 2};
}

TwPoint PlacementCursor::Next(double iconHeight, double mapHeight) {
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
    return kDesign.at(size_t(piece));
}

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

// ---- dragging

int16_t InfoDragPlace(const TwRect& icon, float X, float Y) {
    const auto t = float(icon.top);
    const auto l = float(icon.left);
    const float bottom = t + float(icon.height);
    const float right = l + float(icon.width);
    const bool above = Y < t;
    const bool beside = t < Y && Y < bottom;
    const bool below = Y > bottom;
    const bool toRight = X > right;
    const bool across = l < X && X < right;
    const bool toLeft = X < l;
    if (above) return toRight ? 1 : across ? 2 : toLeft ? 3 : 0;
    if (beside) return toRight ? 4 : toLeft ? 5 : 0;
    if (below) return toRight ? 6 : across ? 7 : toLeft ? 8 : 0;
    return 0;
}

TwPoint InfoDragBoxPlace(const TwRect& icon, TwSize box, int16_t place, TwPoint current) {
    const auto t = float(icon.top);
    const auto l = float(icon.left);
    const auto w = float(icon.width);
    const auto h = float(icon.height);
    const auto W = float(box.width);
    const auto H = float(box.height);
    const float above = t - H;
    const float middle = t + h / 2 - H / 2;
    const float below = t + h;
    const float right = l + w;
    const float centre = l + w / 2 - W / 2;
    const float left = l - W;
    switch (place) {
        case 1:
            return {right, above};
        case 2:
            return {centre, above};
        case 3:
            return {left, above};
        case 4:
            return {right, middle};
        case 5:
            return {left, middle};
        case 6:
            return {right, below};
        case 7:
            return {centre, below};
        case 8:
            return {left, below};
        default:
            return current;
    }
}

InfoPositionField InfoPositionRecord(int set, int16_t k, int16_t iMapMode, int16_t iMapID, int16_t iMapZelm) {
    using T = InfoPositionField::Table;
    const auto item = InfoPositionField{T::Group, 0, size_t(k) + 1};
    if (k < 0) return {};
    if (set == 1) return iMapMode == 2 ? item : InfoPositionField{};
    if (set != 0) return {};
    switch (iMapMode) {
        case 0:
        case 1:
            return item;
        case 2:
            return {T::Icon, iMapID, size_t(k)};
        case 3:
            return {T::Icon, iMapZelm, size_t(k)};
        default:
            return {};
    }
}

void ClampOverviewCorner(TwSize area, TwSize frame, float& X, float& Y) {
    const auto spanX = float(area.width - frame.width);
    const auto spanY = float(area.height - frame.height);
    if (X < 0)
        X = 0;
    else if (X > spanX)
        X = spanX;
    if (Y < 0)
        Y = 0;
    else if (Y > spanY)
        Y = spanY;
}

}  // namespace emap
