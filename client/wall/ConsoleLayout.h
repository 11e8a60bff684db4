// The wall console's geometry as pure functions: from the window's size and
// its skin pictures' sizes to every control the skin places (Skin_Scale),
// from the wall area to each wall's frame and the controls inside it
// (VideoWallPosition), and from a wall grid's size and split to its cells
// (ChangeSplitMode).
//
// Units follow the controls: the window, its skin pieces and the panels on
// it are in pixels; controls inside a frame (the sequence list, the utility
// bar, the wall frames and everything in them) are in twips, 15 to the
// pixel, relative to that frame. Values stay unrounded; the window rounds
// to whole pixels when it places a widget.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace wall {

inline constexpr float kConsoleTwipsPerPixel = 15.0F;

struct ConsoleRect {
    float x = 0, y = 0, w = 0, h = 0;
    bool operator==(const ConsoleRect&) const = default;
};

struct PictureSize {
    float w = 0, h = 0;
};

// The sizes the layout reads from the skin pictures: the four corners
// (pieces 0, 2, 6 and 8) keep their picture's size.
struct ConsoleSkinSizes {
    PictureSize corner0{18, 38};
    PictureSize corner2{18, 38};
    PictureSize corner6{18, 18};
    PictureSize corner8{18, 18};
};

// What the window's design fixes and the layout keeps.
struct ConsoleDesign {
    static constexpr float kTopEdgeHeight = 38;  // ImageSkin(1)
    static constexpr float kLeftEdgeWidth = 18;  // ImageSkin(3)
    static constexpr float kCentreLeft = 18;     // ImageSkin(4)
    static constexpr float kCentreTop = 38;
    static constexpr float kPtzWidth = 241;  // Frame_PTZ
    static constexpr float kPtzHeight = 169;
    static constexpr float kUtilityHeight = 57;    // Frame_Utility
    static constexpr float kTreeShapeWidth = 236;  // Shape_TreeDeviceList
    static constexpr float kTreeWidth = 217;       // TreeDeviceList
    static constexpr float kCloseWidth = 27;       // imgRetBtn
    static constexpr float kCloseHeight = 25;
    static constexpr float kEventRowHeight = 17;
    // Twips, inside their frames.
    static constexpr float kEditSeqWidth = 900;  // Cmd_EditSEQList
    static constexpr float kEditSeqHeight = 375;
    static constexpr float kGridSplitLeft = 120;  // GridSplit
    static constexpr float kSplitButtonPitch = 675;
    static constexpr float kDwellLabelWidth = 1100;  // Lb_utility(0)
    static constexpr float kDwellComboWidth = 800;   // Cmb_DwellTime
    static constexpr float kSecLabelWidth = 500;     // Lb_utility(1)
    static constexpr float kStatusWidth = 450;       // Cmd_Status
    static constexpr float kKeepRatioWidth = 1400;   // Chk_KeepRatio
};

// Where the skin puts the console's controls for one window size.
struct ConsoleLayout {
    bool wide = false;                       // wider than 1024 pixels
    std::array<ConsoleRect, 9> skin{};       // ImageSkin(0..8)
    ConsoleRect closeButton;                 // both imgRetBtn members
    ConsoleRect background;                  // ShapeBG
    ConsoleRect ptz;                         // Frame_PTZ
    ConsoleRect treeShape;                   // Shape_TreeDeviceList
    std::array<ConsoleRect, 2> eventGrid{};  // Grid_Event(0), Grid_Event(1)
    ConsoleRect tree;                        // TreeDeviceList
    ConsoleRect seqFrame;                    // Frame_SEQ
    ConsoleRect patternList;                 // Grid_PatternList4SEQ (twips, in Frame_SEQ)
    ConsoleRect editSeq;                     // Cmd_EditSEQList (twips, in Frame_SEQ)
    ConsoleRect map;                         // imgMap
    ConsoleRect utility;                     // Frame_Utility
    ConsoleRect wallArea;                    // Frame_ChAssign
    // The utility bar, twips in Frame_Utility: lefts (lines: their x).
    float splitLine = 0, dwellLabel = 0, dwellCombo = 0, secLabel = 0, seqButton = 0;
    float statusButton = 0, keepRatio = 0, keepRatioLine = 0;
};

// The number of split buttons: the split modes not above 9.
int SplitButtonCount(const std::vector<int16_t>& splitModes);

ConsoleLayout ComputeConsoleLayout(float windowWidth, float windowHeight, const ConsoleSkinSizes& pictures,
                                   int splitButtonCount);

// One wall's frame in the wall area and the controls inside it (twips).
struct WallFrame {
    ConsoleRect frame;       // in Frame_ChAssign
    ConsoleRect header;      // Shape_Videowall, and Img_Videowall over it
    ConsoleRect grid;        // Grid_VideoWall
    ConsoleRect leftBorder;  // Pic_LeftBroder (its height set by the cells)
    float titleLeft = 0, patternLeft = 0, seqIconLeft = 0, seqLabelLeft = 0, labelTop = 0;
    ConsoleRect shadowV;  // Image_ShadowV
    ConsoleRect shadowH;  // Image_ShadowH
};

struct WallFrameDesign {
    static constexpr float kHeaderHeight = 375;
    static constexpr float kTitleWidth = 1215;
    static constexpr float kSeqLabelWidth = 615;
    static constexpr float kSeqIconWidth = 240;
};

// Frames of the walls in an area of `areaWidth` x `areaHeight` twips: wall
// i has a frame when monitors[i] is not -1 (at most four walls). Style 0
// gives each wall its quadrant of a 2 x 2 block (two walls in one row or
// column of it are centred), any other style one row by rank.
std::vector<std::optional<WallFrame>> ComputeWallFrames(float areaWidth, float areaHeight,
                                                        const std::vector<int16_t>& monitors, int16_t style);

// A wall grid's cells for one split, from the grid's size W x H in twips.
struct CellLayout {
    int n = 1;  // rows = columns
    float cellWidth = 0, rowHeight = 0;
    float width = 0, height = 0;  // the grid's size afterwards
    // cellAt[r * n + c]: the cell index (number - 1) that grid cell shows,
    // -1 for a grid cell under the merged cell.
    std::vector<int> cellAt;
    // The merged cell 1 in splits 6 and 13, relative to the grid's top left.
    std::optional<ConsoleRect> merged;
    int captionSize = 8;
};

// One of the nine split modes, else none.
std::optional<CellLayout> ComputeCellLayout(int16_t split, float gridWidth, float gridHeight);

}  // namespace wall
