// What the live grid model reaches outside itself, kept free of widgets so
// that every rule runs in a test without a screen: the tiles' video panes,
// the streaming control, text widths, and the place, texts, pictures and
// state of each tile frame's controls, which the grid widget copies onto
// its widgets.
#pragma once

#include "client/grid/SplitLayout.h"

#include <array>
#include <cstdint>
#include <string>

namespace livegrid {

// The video pane of a tile (a display tile) as the grid drives it.
class ITilePane {
public:
    virtual ~ITilePane() = default;
    // The tile's GlobalChannel, -1 when empty; the streaming control sets it
    // to its key while connected and gives the earlier value back at the end.
    virtual int32_t lCurrentChannel() const = 0;
    virtual void SetlCurrentChannel(int32_t channel) = 0;
    virtual void CleanVideo() = 0;
    // Text and background colour of the on-screen text (-1 gives 255).
    virtual void SetOsdColor(int32_t textR, int32_t textG, int32_t textB, int32_t backR, int32_t backG,
                             int32_t backB) = 0;
    virtual void SetsOsdString(const std::string& text) = 0;
    virtual void SetlOsdSize(int32_t points) = 0;
    // Cross-hair and drag-line drawing for mouse PTZ.
    virtual bool bPtzMode() const = 0;
    virtual void SetbPtzMode(bool on) = 0;
    virtual bool bDigiPTZ_On() const = 0;
    virtual void SetbDigiPTZ_On(bool on) = 0;
    virtual bool bImageEnhanceOn() const = 0;
    virtual void SetbImageEnhanceOn(bool on) = 0;
    virtual bool bImageKeepRatio() const = 0;
    virtual void SetbImageKeepRatio(bool on) = 0;
    // A 2-pixel frame in that colour; none when any part is -1.
    virtual void DrawVideoBorder(int32_t r, int32_t g, int32_t b) = 0;
    // "1" while the tile is under mechanical PTZ control, else empty; the
    // tiles' mouse handling reads it.
    virtual std::string Tag() const = 0;
    virtual void SetTag(const std::string& tag) = 0;
};

// What a live tile hands the streaming control to show a channel.
struct StreamTarget {
    std::string address;
    int32_t httpPort = 0;
    int32_t videoPort = 0;
    std::string user;
    std::string password;
    int32_t channelId = 0;  // the channel's id on the recorder
};

// The streaming control as the grid uses it; tiles are named by index.
class ILiveStreams {
public:
    virtual ~ILiveStreams() = default;
    // Stops the live stream of a tile, whether or not one runs.
    virtual void DisconnectVideo(int tile) = 0;
    // Streams `key`'s channel into the tile; 1 when it does, anything else
    // when it refused.
    virtual int32_t ConnectVideo(int tile, int32_t key, const StreamTarget& to) = 0;
    virtual void PlayAudio(int tile, bool on) = 0;
    // The second audio path of the tile's channel.
    virtual void PlayAudio2(int tile, bool on) = 0;
    // The key whose live audio plays.
    virtual int32_t AudioStatus() const = 0;
    // Non-zero while the tile shows its motion overlay.
    virtual int32_t MotionDisplay(int tile) const = 0;
    virtual void SetMotionDisplay(int tile, int32_t show) = 0;
    // Stores `count` pictures of the tile as <folder>/<baseName>_<k>.bmp and
    // reports each one later (format 1 is a bitmap; spacing in 10 ms).
    virtual void TakeSnapshot(int32_t key, int tile, const std::string& folder, std::string& baseName,
                              int32_t format, int32_t count, int32_t spacing) = 0;
    // The channel a joystick drives, -1 none.
    virtual void SetPTZChannel(int32_t channel) = 0;
};

// The eight tool icons of a tile, in their order from the right end of the
// title bar (the state mark is at the very end, before the PTZ icon).
enum ToolIcon : uint8_t {
    kIconPTZ,
    kIconManualRec,
    kIconSanp,
    kIconMDDisplay,
    kIconAudio,
    kIconImgEnhance,
    kIconKeepRatio,
    kIconRecCon,
};
inline constexpr int kToolIcons = 8;
inline constexpr const char* kToolIconNames[kToolIcons] = {
    "ImgICON_PTZ",   "imgICON_ManualRec",  "imgICON_Sanp",      "imgICON_MDDisplay",
    "imgICON_Audio", "imgICON_ImgEnhance", "imgICON_KeepRatio", "imgICON_RecCon",
};

// The fisheye view-mode icons, which only tile 0 has.
inline constexpr int kFishEyeIcons = 6;
inline constexpr const char* kFishEyeIconNames[kFishEyeIcons] = {
    "Img_Fish_original",    "Img_Fish_panorama", "Img_Fish_quad",
    "Img_Fish_quad_source", "Img_Fish_double",   "Img_Fish_triple",
};

// Sizes of a tile frame's controls, in twips.
inline constexpr double kTitleHeight = 255;
inline constexpr double kTitleLeft = 15;
inline constexpr double kIconSize = 240;
inline constexpr double kIconTop = 15;
inline constexpr double kIconRightMargin = 10;
// The icons' top at design, before the first layout pass.
inline constexpr double kIconTopAtDesign = 10;
// The size of a tile frame at design.
inline constexpr double kFrameWidthAtDesign = 2560;
inline constexpr double kFrameHeightAtDesign = 1800;

// The pictures of the tiles' icons: ImageList2, numbered from 1.
inline constexpr int kImageList2Count = 36;

struct Rgb {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    bool operator==(const Rgb&) const = default;
};

// The state mark's colours.
inline constexpr Rgb kMarkNoStream{0, 0, 0};
inline constexpr Rgb kMarkConnecting{128, 128, 128};
inline constexpr Rgb kMarkVideo{0, 0, 255};
inline constexpr Rgb kMarkDetection{255, 0, 0};
inline constexpr Rgb kMarkVideoLoss{255, 255, 0};

// Tile frame i (frmCH) and the controls in it, as the grid places them.
struct TileFrame {
    bool visible = false;
    // In the video area: as the split layout computed it, and on screen.
    TwipsRect frame{0, 0, kFrameWidthAtDesign, kFrameHeightAtDesign};
    PixelRect framePx{0, 0, int(kFrameWidthAtDesign) / kTwipsPerPixel,
                      int(kFrameHeightAtDesign) / kTwipsPerPixel};
    // Inside the frame, twips from its top-left corner.
    TwipsRect title{kTitleLeft, 0, kFrameWidthAtDesign, kTitleHeight};  // lbVideoTitle
    TwipsRect video{0, kTitleHeight, kFrameWidthAtDesign, kFrameHeightAtDesign - kTitleHeight};  // Video
    TwipsRect stateMark{0, kIconTop, kIconSize, kIconSize};  // shapeICON_State
    std::array<TwipsRect, kToolIcons> icons;
    std::string caption;  // lbVideoTitle's text
    std::string tooltip;
    Rgb stateColour = kMarkNoStream;
    // The tool icons' pictures (ImageList2 numbers), whether the eight show,
    // and the PTZ icon's tooltip.
    std::array<int16_t, kToolIcons> iconPicture{};
    bool iconsVisible = true;
    std::string ptzTooltip;
    // Tile 0 only: the fisheye icons, each shown or not.
    std::array<TwipsRect, kFishEyeIcons> fishEye;
    std::array<bool, kFishEyeIcons> fishEyeVisible{};

    TileFrame() {
        icons.fill({0, kIconTopAtDesign, kIconSize, kIconSize});
        fishEye.fill({0, kIconTop, kIconSize, kIconSize});
    }
};

// Twips inside a tile frame to whole pixels (rounded to the nearest).
int TwipsToPixels(double twips);
PixelRect ToPixels(const TwipsRect& twips);

}  // namespace livegrid
