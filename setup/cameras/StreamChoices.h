// The stream choices of the camera settings window: what each stream list
// offers for the channel shown, read from the capabilities its camera
// reported, with the current value selected. Plain values in, combo models
// out (items, selection, shown, row); no widget, nothing sent, nothing
// waited for. The window copies the models into its widgets afterwards.
//
// Two families of capability lists:
//
// Plain recorders ("Zelm"): one stream item of CamSetting per video id.
//   sVideoFormatList  format codes separated by "," (256 MJPEG, 768 MPEG4,
//                     1024 H.264)
//   sResolutionList   one group per format (";" between, MJPEG, MPEG4,
//                     H.264), each a list of resolutions separated by ","
//   sFPSRange, sRateCtrlRange, sQualityRange, sBitrateRange
//                     one range group per format the same way: "min,max,step"
//                     in the codes of the frame-rate, rate-control and
//                     bit-rate tables (quality in its own values); "min,max"
//                     counts by 1
//   the ONVIF lists   (brand 55) per format a list of resolution groups and
//                     one frame-rate range per group; quality ranges the same
//                     for all formats
//   sRelativeFormat   limits per format and resolution: "{...}{...}{...}",
//                     entries "resolution<fps codes><bit-rate codes>" with
//                     codes separated by "|" and "<>" for no limit; an entry
//                     applies when it contains the resolution shown anywhere
//                     in it (so "1640x480" applies to "640x480" as well)
//
// Vorn recorders ("Zelm740", "CaddowVorn"): the channel's record and its
// VornStreamInfo.
//   sCH_FMTList       format words separated by "," ("jpeg" and "mjpeg",
//                     "mpeg4", "h264"), shown as written
//   sResolutionList   per format: entries separated by ","; an entry with
//                     ":" is its own choice, one per key (the text between
//                     its first and second ":"); an entry with "||" shows its
//                     part before "||", once; any other entry shows whole
//   FPS, BPS bounds   per format and entry: the lowest and highest index of
//                     the frame-rate ("Full", "1", "5", "10", "15", "20") and
//                     bit-rate choices; full rate is always offered, as
//                     "Full" or, when the lowest index is above 0, as an
//                     extra "FULL" at the end
//   quality bounds, rate-control capability per format
//
// The texts come from devices. A range that is no range (a part that is no
// 16-bit number, a step of 0, more values than kMostStreamChoices) offers
// "N/A" alone; lists longer than kMostStreamChoices are read up to there;
// an empty plain resolution list offers the stored resolution alone; a
// relative-format entry without the part asked for is skipped. Each fill
// writes at most one log line for what it could not read, so every fill is
// one pass over a bounded number of entries.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "setup/cameras/CameraStreamEngine.h"

namespace CameraSetting {

// A range group of a plain camera read: kind None for a setting that
// cannot be changed (no group, an empty one, a single number, min = max),
// Faulty (with `why`) for one that is no range, else the values from min
// towards max by step (none when step points away from max).
struct StreamRange {
    enum class Kind : uint8_t { None, Faulty, Values };
    Kind kind = Kind::None;
    int16_t min = 0;
    std::vector<int16_t> values;
    std::string why;
};
StreamRange ReadStreamRange(std::string_view group);

// The resolution choices a Vorn-family resolution list offers, in order.
std::vector<std::string> VornResolutionChoices(std::string_view list);

// The format index of the names the plain lists show: "MJPEG" 0, "MPEG4" 1,
// "H.264" 2; any other text 0.
int PlainFormatIndex(const std::string& formatName);

// The window's engine.
class StreamChoices final : public StreamEngine {
public:
    void CameraDetailVauleAssign(StreamContext& w, int16_t iItem, bool bOnvif) override;
    bool CheckRelativeformat(StreamContext& w, int16_t iWhich) override;
    void ShowDetectCamInfoToField(StreamContext& w, int16_t iChannel) override;
    void ChangeResolutionToUpdateFPSBPS(StreamContext& w) override;
    void UpdateQualityCombo(StreamContext& w) override;
    void UpdateRateCtrlCombo(StreamContext& w) override;
};

}  // namespace CameraSetting
