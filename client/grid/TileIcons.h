// What a live tile's tool icons show, as one pure function of the tile's
// channel, the recorder table, the login group's rights, the per-channel
// tool lists, the channel under PTZ control, the digital-PTZ flags and the
// audio that plays. The refresh steps of LiveTiles copy its answer onto the
// icons and the video pane, so the same state always gives the same icons,
// whatever the order the refreshes run in.
//
// The PTZ icon, in order of precedence: the channel under mechanical PTZ
// control (its camera has PTZ, digital PTZ off) shows 12 with PTZ mode, a
// blue border and Tag "1"; digital PTZ on shows 18 with digital zoom; a PTZ
// camera the login group may not steer shows 10; any other channel 11
// (digital PTZ may be switched on from it).
#pragma once

#include "client/grid/LiveGridSeams.h"

#include <array>
#include <cstdint>
#include <string>

struct UserGroupItem;

namespace livegrid {

// The pictures of ImageList2 the tiles use.
namespace pic {
inline constexpr int16_t kRecCon = 1;
inline constexpr int16_t kAudioNone = 2;
inline constexpr int16_t kAudioOff = 3;
inline constexpr int16_t kAudioOn = 4;
inline constexpr int16_t kMotionNone = 5;
inline constexpr int16_t kMotionOff = 6;
inline constexpr int16_t kMotionOn = 7;
inline constexpr int16_t kSnapshot = 9;
inline constexpr int16_t kPtzNone = 10;
inline constexpr int16_t kPtzOff = 11;
inline constexpr int16_t kPtzControl = 12;
inline constexpr int16_t kAudio2On = 17;
inline constexpr int16_t kPtzDigital = 18;
inline constexpr int16_t kEnhanceOff = 19;
inline constexpr int16_t kEnhanceOn = 20;
inline constexpr int16_t kKeepRatioOff = 21;
inline constexpr int16_t kKeepRatioOn = 22;
inline constexpr int16_t kManualRecOff = 23;
inline constexpr int16_t kManualRecOn = 24;
}  // namespace pic

// The pictures a tile's icons start from, in ToolIcon order.
inline constexpr std::array<int16_t, kToolIcons> kDefaultIconPictures = {
    pic::kPtzNone,   pic::kManualRecOff, pic::kSnapshot,     pic::kMotionNone,
    pic::kAudioNone, pic::kEnhanceOff,   pic::kKeepRatioOff, pic::kRecCon,
};

// 64 slots, slot t belonging to tile t, each a GlobalChannel or -1.
using ToolList = std::array<int32_t, kTiles>;

// Per recorder and channel slot: a run-time flag (-1 on).
using ChannelFlags = std::array<std::array<int16_t, 64>, 16>;

// The state the icons follow.
struct IconInputs {
    const UserGroupItem* group = nullptr;  // the login group; null: no rights
    const ToolList* motion = nullptr;      // lMDDisplayCH
    const ToolList* enhance = nullptr;     // lEnhanceCH
    const ToolList* keepRatio = nullptr;   // lKeepRatioCH
    const ChannelFlags* digitalPtz = nullptr;
    const std::array<std::string, 16>* manualRec = nullptr;  // g_ManualRecList
    int32_t ptzChannel = -1;                                 // lPTZCh_Enable
    int32_t audioPlaying = -1;                               // the streaming control's AudioStatus
    int32_t audioState = 3;                                  // lAudioState: the playing tile's picture
};

struct TileIconState {
    bool hasChannel = false;  // a GlobalChannel 0 to 1023
    bool visible = false;     // ... whose slot has a camera address
    // 0 leaves the picture as it is (an audio state that names no picture).
    std::array<int16_t, kToolIcons> picture{};
    bool audioPlays = false;     // this tile's channel is the one whose audio plays
    bool ptzDigitalTip = false;  // the PTZ icon's tooltip: "Digital PTZ", else "PTZ Control"
    bool ptzMode = false;
    bool digitalZoom = false;
    bool blueBorder = false;
    bool underControl = false;   // Tag "1"
    int32_t motionOverlay = -1;  // 1 show, 0 hide, -1 leave (motion detection off)
    bool enhance = false;
    bool keepRatio = false;
};

// The icons of a tile showing GlobalChannel `g` (-1: none).
TileIconState TileIconsOf(int32_t g, const IconInputs& in);

// Whether `g` stands in any slot of the list.
bool Listed(const ToolList& list, int32_t g);

// Channel number (slot + 1) `number` stands in a comma list of numbers.
bool ListHoldsNumber(const std::string& list, int number);

}  // namespace livegrid
