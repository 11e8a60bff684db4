// The playback window's geometry as pure functions: from the window's size
// and its skin pictures' sizes to the place of every control the layout
// moves (SkinScale), and from the video area to the four panes (PaneFrames)
// and the contents of one pane (PaneContents).
//
// Units follow the controls: the window, its skin pictures and the controls
// placed on it directly are in pixels; the controls inside the right-hand
// panel, the calendar frame and the event-picture strip are in twips (15 to
// the pixel). Values keep their fractions; the window rounds the edges of a
// widget (not its width), so neighbouring panes share their edges.
#pragma once

#include "client/monitor/EventMonitorLayout.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace playback {

// The same units and rectangles as the event monitor's layout.
using eventmonitor::kTwipsPerPixel;
using eventmonitor::Rect;
using eventmonitor::Size;

// The eleven skin pictures, element n wearing file n + 1: 0 top-left, 1 top
// bar, 2 top-right (under the return button), 3 left border, 4 video area,
// 5 right-hand panel, 6 bottom-left, 7 bottom bar's left part, 8 the time
// bar's part, 9 event-picture strip, 10 bottom-right. Elements 0, 2, 6 and
// 10 wear their pictures' sizes; the others stretch.
inline constexpr int kSkinPieces = 11;
inline constexpr bool IsNaturalSizePiece(int n) {
    return n == 0 || n == 2 || n == 6 || n == 10;
}
// Images/Skin/Caddow-View_Playback_01.gif .. _11.gif under the installation
// folder, or beside the programs where it holds none
// (AppGlobals::InstalledFile); element n wears file n + 1.
std::string SkinFileName(const std::string& appPath, int n);

// The sizes of the skin elements before the layout: a natural-size element
// has its picture's size, a stretched one the window's design size.
std::array<Size, kSkinPieces> DesignSkinSizes();

// ---- the window's design geometry that the layout reads
inline constexpr float kReturnButtonW = 27, kReturnButtonH = 25;
inline constexpr float kPanelWidth = 249;  // Frame_Panel, pixels
inline constexpr float kEventTabW = 130, kEventTabH = 41;
inline constexpr float kEventListLeft = 32;
inline constexpr float kTimeFrameHeight = 33;  // imfg_Indi_Time
inline constexpr float kTimeFrameDesignWidth = 169;
inline constexpr float kPlayTimeDesignWidth = 161;  // lb_PlayTime_Zelm
inline constexpr float kPaintBarW = 360, kPaintBarH = 11;
inline constexpr float kIndicatorW = 14, kIndicatorH = 29;
inline constexpr float kStripHeight = 137;  // Frame_EventPICshow
// In twips, inside Frame_Panel, Frame_DateShow or Frame_EventPICshow.
inline constexpr float kDateShowTop = 2640;
inline constexpr float kSearchLeft = 0;  // cmd_PBSearch
inline constexpr Rect kDayBarTwips{0, 2640, 3735, 255};
inline constexpr float kHourBarHeight = 855;
inline constexpr float kHourLabelHeight = 180;
inline constexpr float kPlayControlBGHeight = 1305;
inline constexpr float kPlayControlW = 225, kPlayControlH = 210;
inline constexpr std::array<float, 6> kPlayControlLeft{1250, 1770, 1680, 1920, 2280, 1770};
inline constexpr float kSpeedCaptionTop = 1200;  // lnPlayInfo(4)
inline constexpr float kEventPictureW = 2085, kEventPictureH = 1485;
inline constexpr float kEventTypeSide = 240;
inline constexpr float kPageButtonSide = 375, kPageButtonTop = 1560;
// The play-time caption of a time display too narrow for a date.
inline constexpr const char* kNarrowPlayTime = "1970.1.1 0.0.0";

struct LayoutInput {
    float width = 1024;  // the window, pixels
    float height = 768;
    std::array<Size, kSkinPieces> skin = DesignSkinSizes();
    // lbH(0) to lbH(11) as the design font sizes them, twips.
    std::array<float, 12> hourLabelWidth{};
    float hourLabelHeight = kHourLabelHeight;
};

// One slot of the event-picture strip, twips in Frame_EventPICshow.
struct EventSlot {
    Rect channel;  // LbEventShowCH
    Rect type;     // Img_EventType
    Rect time;     // LbEventShowTime (left and top)
    Rect picture;  // ImgEventShow
};

struct Layout {
    std::array<Rect, kSkinPieces> skin{};
    Rect returnButton;  // both imgRetBtn pictures
    Rect panel;         // Frame_Panel
    // In twips inside Frame_DateShow.
    std::array<Rect, 24> hourBars{};
    Rect hourBackground;  // Shape_BG
    std::array<Rect, 12> hourLabels{};
    // In twips inside Frame_Panel.
    Rect dateShow;
    Rect playControlBG;
    std::array<Rect, 6> playControls{};
    float speedValueTop = kSpeedCaptionTop;  // lbPlayback_Info_res(3)
    // The bottom bar, pixels.
    Rect timeFrame;  // imfg_Indi_Time
    Rect playTime;   // lb_PlayTime_Zelm
    float eventListTop = 0;
    Rect eventTab;  // img_EventTab(0)
    std::string playTimeCaption;
    // The strip, pixels, and its contents in twips.
    Rect strip;
    std::array<Rect, 2> pageButtons{};
    int16_t iPicPerPage = 0;
    int32_t slotGap = 0;  // G
    std::vector<EventSlot> eventSlots;
    Rect paintBar;   // Img_PaintBar
    Rect indicator;  // Img_Indicator
    std::array<int32_t, 2> lIndicatorX{};
    // One line per refused step (a negative size, the division by no slot),
    // in the order they came; each leaves its control as it was.
    std::vector<std::string> refusals;
};

// The layout of a window of in.width x in.height pixels.
Layout SkinScale(const LayoutInput& in);

// ---- the panes, pixels

// Where the four frames go for mode 4 (a two-by-two grid over the video
// area) or mode 1 (`pane` over the whole area, the others where they were);
// any other mode, or mode 1 with a pane outside 0-3, leaves `current`.
std::array<Rect, 4> PaneFrames(int16_t mode, int16_t pane, const Rect& area,
                               const std::array<Rect, 4>& current);

// The title strip's height; the icons are as wide as it is high.
inline constexpr float kTitleHeight = 16;
inline constexpr float kIconSide = 16;

// The pane's tool icons from the right end of the title strip.
enum PaneIcon : uint8_t {
    kIconState,  // shapeICON_State
    kIconPTZ,    // ImgICON_PTZ
    kIconSnap,   // imgICON_Sanp
    kIconAudio,  // imgICON_Audio
    kIconImgEnhance,
    kIconKeepRatio,
    kIconAVI,
    kPaneIcons
};

struct PaneContents {
    Rect title;  // lbVideoTitle
    Rect tile;   // Video
    std::array<float, kPaneIcons> iconLeft{};
};

// The strip, tile and icon places inside a frame of that size.
PaneContents PaneContentsFor(const Size& frame);

// A widget's pixel edges from a fractional rectangle: each edge rounded on
// its own, so rectangles that share an edge share it after rounding.
struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const PixelRect&) const = default;
};
PixelRect Edges(const Rect& r);

}  // namespace playback
