// The main viewer's skin layout as a pure function: from the window's size
// and the sizes of the pictures it wears to the rectangle of every control
// the layout places (Skin_Scale). Nothing is scaled in proportion: the
// four corner pieces keep their pictures' sizes, the edge and background
// pieces stretch to fill what remains, and each panel sits at a fixed offset
// from the piece under it.
//
// Units follow the controls: the window, its skin pieces and the panels
// placed directly on it are in pixels; controls inside a tabbed box or a
// frame are in twips (15 to the pixel) relative to their page or frame.
// Arithmetic is single precision and values stay unrounded, fractions
// included, except the two half-width event grids; the window rounds each
// value to the nearest whole pixel when it places a widget.
//
// A rule that would give a negative width or height is not applied: the
// control keeps its size, later rules read that kept size, and the failure
// is reported (the window logs one line for each).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace mainviewer {

inline constexpr float kTwipsPerPixel = 15.0F;

// The controls the layout places, in the order of their table.
enum class Skin : uint8_t {
    ImageSkin0,
    ImageSkin1,
    ImageSkin2,
    ImageSkin3,
    ImageSkin4,
    ImageSkin5,
    ImageSkin6,
    ImageSkin7,
    ImageSkin8,
    ImageSkin9,
    ImageSkin10,
    Tab_Split,
    Frame_Split,
    GridFullscreen,
    Shape_SplitBG,
    ImageSplit0,
    ImageSplit1,
    ImageSplit2,
    ImageSplit3,
    ImageSplit4,
    ImageSplit5,
    ImageSplit6,
    ImageSplit7,
    ImageSplit8,
    FrameVideoMain,
    TabControl,
    Frame_TabSelect0,
    TabPTZ,
    Frame_TabSelect1,
    TabInfo,
    Frame_TabSelect2,
    lbTabSelect7,
    lbTabSelect8,
    Shape_Menu7,
    Shape_Menu8,
    Image5,
    Line1_0,  // a line: x, y its first end, w and h the way to its second
    Line1_8,
    Grid_EventInfo0,
    Grid_EventInfo1,
    Grid_EventInfo2,
    ListPatternSEQ,
    ListZelmSEQ,
    frameSEQ1,
    ShapeBG0,
    ShapeBG1,
    ShapeBG2,
    ShapeBG3,
    ShapeBG4,
    ShapeBG5,
    ShapeBG6,
    ShapeBG7,
    ShapeBG8,
    ShapeBG9,
    lbInfo0,
    lbInfo1,
    lbInfo2,
    lbInfo_Res0,
    lbInfo_Res1,
    lbInfo_Res2,
    Progress_CPU,
    imgLOGO,
    Img_Logo0,
    Img_Logo1,
    Count,
};
inline constexpr int kSkinControls = static_cast<int>(Skin::Count);

// What a control is measured in, and where it sits.
enum class Unit : uint8_t { Pixels, Twips };
enum class Parent : uint8_t {
    Window,
    TabControl,  // a page of the side panel (the logos: page 0 and page 5)
    TabPTZ,
    TabInfo,
    Tab_Split,
    Frame_TabSelect2,
    frameSEQ1,
    SeqPage,  // the SEQ page of the side panel
};

struct SkinRect {
    float x = 0;  // left
    float y = 0;  // top
    float w = 0;  // width
    float h = 0;  // height
    bool operator==(const SkinRect&) const = default;
};

struct SkinSize {
    float w = 0;
    float h = 0;
};

// One row of the control table: its control array's name and element, its
// unit, where it sits and its rectangle in the window's definition.
struct SkinRow {
    Skin control;
    const char* name;
    int index;  // -1: not a control array
    Unit unit;
    Parent parent;
    SkinRect design;
};
const std::array<SkinRow, kSkinControls>& SkinRows();
const SkinRow& RowOf(Skin control);
inline Skin SkinAt(Skin first, int k) {
    return static_cast<Skin>(static_cast<int>(first) + k);
}

// The skin pictures: file k + 1 goes to piece k.
inline constexpr int kSkinPieces = 11;
// The file of piece k (0 to 10) under the installation folder:
// Images/Skin/Caddow-View_MainViewer_01.gif .. _11.gif, the one beside the
// programs where the installation holds none (AppGlobals::InstalledFile).
std::string SkinFileName(const std::string& appPath, int piece);
// Pieces 0 to 7 have a built-in picture that stays when their file is
// missing; pieces 8 to 10 stay blank.
inline constexpr bool HasBuiltInPicture(int piece) {
    return piece >= 0 && piece <= 7;
}
// Pieces shown at their pictures' own size (the corners); the others stretch.
inline constexpr bool IsOwnSizePiece(int piece) {
    return piece == 0 || piece == 2 || piece == 6 || piece == 10;
}

// The brand constant of the build, which decides whether the side panel's
// two brand logos show.
inline constexpr const char* kBrandOwn = "Brontal";
inline constexpr const char* kBrandOem = "Morlune";

struct SkinInput {
    float width = 1024;  // the window, pixels
    float height = 768;
    // The picture size of each own-size piece (0, 2, 6, 10) when one is
    // loaded (its file or its built-in picture); no value keeps the
    // piece's size of the definition.
    std::array<std::optional<SkinSize>, kSkinPieces> pictures{};
    SkinSize splitButton{40, 40};                                     // ImageSplit(0)'s picture, pixels
    std::array<SkinSize, 2> logos{SkinSize{2400, 975}, {2400, 975}};  // Img_Logo(0), (1), twips
    std::string brand = kBrandOwn;
};

// One rule that was not applied.
struct SkinFailure {
    std::string step;  // "A3", "A9", ...
    Skin control;
    std::string description;
};

struct SkinLayout {
    std::array<SkinRect, kSkinControls> rects;
    bool logosVisible = false;
    std::vector<SkinFailure> failures;

    const SkinRect& operator[](Skin c) const { return rects[static_cast<size_t>(c)]; }
    SkinRect& operator[](Skin c) { return rects[static_cast<size_t>(c)]; }
};

// Every control at its rectangle of the window's definition.
SkinLayout DesignLayout();
// The layout for a window of `in.width` × `in.height` pixels (Skin_Scale).
SkinLayout SkinScale(const SkinInput& in);

// A value in the control's unit to whole pixels (twips / 15), rounded to
// the nearest.
int ToPixels(float value, Unit unit);

}  // namespace mainviewer
