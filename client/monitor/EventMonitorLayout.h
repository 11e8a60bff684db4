// The event monitor's geometry as pure functions: from the window's size and
// the sizes of its corner pictures to the place of every control the layout
// moves (Skin_Scale), the two places of the event lists (search panel open
// or closed), the columns of the lists and of the detail grid, and the
// monitor the window covers.
//
// Units follow the controls: the window, its skin pieces and the controls
// placed on it directly are in pixels; controls inside a frame are in twips
// (15 to the pixel). Values stay unrounded; the window rounds each to the
// nearest whole pixel when it places a widget.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace eventmonitor {

inline constexpr float kTwipsPerPixel = 15.0F;

struct Rect {
    float x = 0;
    float y = 0;
    float w = 0;
    float h = 0;
    bool operator==(const Rect&) const = default;
};

struct Size {
    float w = 0;
    float h = 0;
};

// The nine skin pieces: 0 top-left, 1 top edge, 2 top-right, 3 left edge,
// 4 centre (the content area), 5 right edge, 6 bottom-left, 7 bottom edge,
// 8 bottom-right. The corners wear their pictures' sizes; the others
// stretch.
inline constexpr int kSkinPieces = 9;
inline constexpr bool IsCornerPiece(int piece) {
    return piece == 0 || piece == 2 || piece == 6 || piece == 8;
}
// Images/Skin/Caddow-View_General_01.gif .. _09.gif under the installation
// folder, or beside the programs where it holds none
// (AppGlobals::InstalledFile); piece k wears file k + 1.
std::string SkinFileName(const std::string& appPath, int piece);

// Sizes of the window's definition the layout keeps.
inline constexpr float kTopEdgeHeight = 38;                   // piece 1
inline constexpr float kLeftEdgeWidth = 18;                   // piece 3
inline constexpr float kContentLeft = 18;                     // piece 4
inline constexpr float kContentTop = 38;                      // piece 4
inline constexpr float kFrameEventHeight = 112;               // frameEvent, 1680 twips
inline constexpr float kTitleHeightTwips = 375;               // lbTitle
inline constexpr Rect kDetailGridPlaceTwips{120, 240, 0, 0};  // in frameDetail
inline constexpr float kReturnButtonTop = 10;                 // below the window's top
inline constexpr float kReturnButtonFromRight = 60;           // left of its right edge

struct LayoutInput {
    float width = 1024;  // the window, pixels
    float height = 768;
    // Picture sizes of the corner pieces (index 0, 2, 6, 8; the others are
    // not read).
    std::array<Size, kSkinPieces> corners{};
};

struct Layout {
    std::array<Rect, kSkinPieces> skin{};
    Rect video;                 // the tile
    Rect imgMap;                // the map picture
    Rect frameDetail;           // "Channel Detail"
    Rect detailGrid;            // ChannelDetailGrid, twips in frameDetail
    Rect frameEvent;            // the search panel
    float titleWidthTwips = 0;  // lbTitle, at 0, 0 in frameEvent
    Rect returnButton;          // both imgRetBtn pictures (width and height unused)
    // The first step that would give a negative size, and what it is; the
    // layout stops there and the later controls keep their earlier places.
    std::optional<std::string> failure;
};

// The layout for a window of in.width × in.height pixels.
Layout SkinScale(const LayoutInput& in);

// Where both event lists lie, pixels: below the title strip over the rest
// of the content area (panel closed), or below the whole panel (open).
// S is the content area's height and V the tile's, as the layout left them.
Rect ListsPlace(const Layout& layout, bool panelOpen);

// ---- columns

inline constexpr int kEventColumns = 11;
inline constexpr int kHeaderRowTwips = 360;
inline constexpr int kEventRowTwips = 360;
// Columns 0 to 8 of both event lists, twips; 9 takes the rest, 10 is hidden.
inline constexpr std::array<int32_t, 9> kFixedColumnTwips{650, 2200, 2950, 2950, 850, 600, 1300, 1500, 1500};
// The widths of the 11 columns for a list `gridWidthPx` wide: column 9 gets
// what the fixed columns leave, never below 0 (a window narrower than about
// 1010 pixels leaves it nothing).
std::array<int32_t, kEventColumns> EventListColumnTwips(int32_t gridWidthPx);

inline constexpr int kDetailRows = 9;
inline constexpr int32_t kDetailLabelTwips = 3500;
struct DetailGridPlan {
    int32_t rowTwips = 0;  // each of the 9 rows
    std::array<int32_t, 2> columnTwips{};
};
// The detail grid's rows and columns for its size in twips.
DetailGridPlan DetailGridColumns(float widthTwips, float heightTwips);

// The left edge (twips in frameEvent) of the small picture beside the title:
// half the title's width, then 80 twips per UTF-16 unit of its caption.
float SearchPictureLeftTwips(float titleWidthTwips, const std::string& captionUtf8);
inline constexpr float kSearchPictureTopTwips = 80;

// The monitor the window covers: monitor n (1 = the first) of `count`; the
// first for a number above the count or below 1.
int MonitorIndexFor(int n, int count);

}  // namespace eventmonitor
