// The e-map windows' geometry as pure functions, in twips (15 to the pixel)
// held as doubles: where an information box stands beside its icon, where
// an icon goes from its stored position or from the automatic placement,
// and the skin frame with the controls that follow it. The window rounds
// each value to whole pixels only when it places a widget.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace emap {

inline constexpr double kTwipsPerPixel = 15;

struct TwRect {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
    bool operator==(const TwRect&) const = default;
};

struct TwPoint {
    double x = 0;
    double y = 0;
    bool operator==(const TwPoint&) const = default;
};

struct TwSize {
    double width = 0;
    double height = 0;
    bool operator==(const TwSize&) const = default;
};

// The box's left and top beside `icon` for information place 1 to 8 (1
// upper right, 2 above, 3 upper left, 4 right, 5 left, 6 lower right, 7
// below, 8 lower left); any other place stands as 1. Halves stay exact.
TwPoint InfoBoxPlace(const TwRect& icon, TwSize box, int16_t position);
// A position handed on as a 16-bit whole number of twips, halves to the
// even neighbour; throws std::overflow_error beyond 16 bits.
int16_t WholeTwips(double twips);

// A place outside 1 to 8 is laid out as 1.
inline int16_t EffectiveInfoPosition(int16_t position) {
    return position >= 1 && position <= 8 ? position : int16_t(1);
}

// A stored position as the drawing uses it: fractions of the map, both
// exactly 0 (or either not a number) meaning unplaced, values outside 0 to
// 1 taken at the map's edge. `note` says what was changed, for the log.
struct StoredPosition {
    std::optional<TwPoint> fraction;  // none: automatic placement
    std::string note;
};
StoredPosition ReadStoredPosition(double dX, double dY);

// The icon's top-left corner for its centre at (dX × map width, dY × map
// height).
TwPoint IconCentredAt(TwPoint fraction, TwSize map, TwSize icon);

// The automatic placement of unplaced icons, shared by every placing loop of
// one drawing: columns of icons 500 apart from (500, 500); an icon that would
// reach below the map starts a new column 1700 to the right, 200 from the
// top.
class PlacementCursor {
public:
    TwPoint Next(double iconHeight, double mapHeight);
    TwPoint Peek() const { return {m_x, m_y}; }

private:
    double m_x = 500;
    double m_y = 500;
};

// ---- the skin frame

// Pieces 0 top-left, 1 top edge, 2 top-right, 3 left edge, 4 centre, 5 right
// edge, 6 bottom-left, 7 bottom edge, 8 bottom-right; 1, 3, 4, 5 and 7
// stretch their pictures, the corners wear their pictures' sizes.
inline constexpr int kSkinPieces = 9;
inline constexpr bool IsStretchedPiece(int piece) {
    return piece == 1 || piece == 3 || piece == 4 || piece == 5 || piece == 7;
}
// A piece's size in the window's definition.
TwSize DesignPieceSize(int piece);

struct SkinInput {
    TwSize window;                             // the window's size
    std::array<TwSize, kSkinPieces> pieces{};  // each piece's size as loaded
    TwSize back{405, 405};                     // ImgBack(0)
    double infoLabelWidth = 1500;              // Lb_EmapInfo(0)
    double autoSwitchWidth = 1500;             // Chk_AutoSwitch
};

struct SkinLayout {
    std::array<TwRect, kSkinPieces> skin{};
    TwRect back;                   // ImgBack(0) and ImgBack(1)
    std::array<TwRect, 2> info{};  // Lb_EmapInfo(0), (1)
    TwRect autoSwitch;             // Chk_AutoSwitch
    TwRect map;                    // Pic_MainMap
    TwPoint mapTmp;                // Pic_MainMap_Tmp's corner, below the map's visible part
};

// Design sizes of the controls the layout moves but does not size.
inline constexpr TwSize kInfoLabelSize{1500, 255};
inline constexpr TwSize kInfoNameSize{6000, 255};
inline constexpr TwSize kAutoSwitchSize{1500, 255};

SkinLayout LayOutSkin(const SkinInput& in);

}  // namespace emap
