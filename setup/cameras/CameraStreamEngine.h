// How the camera settings window fills the stream lists of the channel it
// shows (video id, format, resolution, frame rate, rate control, quality,
// bit rate). The window decides when and in which order each list is
// filled, and where the quality and bit-rate rows go; an engine decides what
// each list offers. The window's own engine is StreamChoices
// (StreamChoices.h), which reads the cameras' capability lists; a caller
// may hand in another (tests record the order of the fills with one).
//
// Every call runs on the UI thread inside one display or one choice of the
// window, and returns at once.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "setup/cameras/CameraSettingView.h"

struct ZelmInfo;
struct VornInfo;

namespace CameraSetting {

// What an engine reads and writes of the window during one call.
struct StreamContext {
    CameraSettingView& view;
    // One item per video id of the selected channel's camera.
    std::vector<CamSettingItem>& CamSetting;
    // The next free detail row of the stream frame.
    int16_t& vDetailRow;
    // The stream choices come from a fresh camera detection.
    bool bCamDetected = false;
    // The window's working copy of the recorder slot.
    ZelmInfo& zelm;
    VornInfo& vorn;
};

class StreamEngine {
public:
    virtual ~StreamEngine() = default;
    // Fills one list of a stream of CamSetting: iItem 0 format, 1
    // resolution, 2 frame rate, 3 rate control, 4 quality, 5 bit rate;
    // bOnvif asks for the ONVIF lists (items 1, 2 and 4). The frame-rate,
    // rate-control and quality lists that offer a choice take the next
    // detail row.
    virtual void CameraDetailVauleAssign(StreamContext& w, int16_t iItem, bool bOnvif) = 0;
    // True when the stream's relative-format rule filled the frame-rate
    // (iWhich 0) or bit-rate (1) list itself.
    virtual bool CheckRelativeformat(StreamContext& w, int16_t iWhich) = 0;
    // Shows the streams of a Vorn-family channel (0..63) from what its
    // recorder reported of the camera, detail rows placed.
    virtual void ShowDetectCamInfoToField(StreamContext& w, int16_t iChannel) = 0;
    // A "Zelm740" channel's frame-rate and bit-rate lists again for the
    // resolution chosen; nothing moves.
    virtual void ChangeResolutionToUpdateFPSBPS(StreamContext& w) = 0;
    // A "Zelm740" channel's quality list (rate control "VBR") and bit-rate
    // list (rate control "CBR") again from its reported limits.
    virtual void UpdateQualityCombo(StreamContext& w) = 0;
    virtual void UpdateRateCtrlCombo(StreamContext& w) = 0;
};

// The channel index (0..63) whose number lbCamNo shows; 0 (channel 1)
// when it shows no channel number.
int ShownChannel(const CameraSettingView& view);

// The list of iItem (0..5), or nullptr for another number.
Combo* StreamList(CameraSettingView& view, int16_t iItem);

// The stream of CamSetting the lists show: after a detection the video id
// chosen, minus one (0 when it is no number); otherwise Cmb_VideoID holds
// the channel's stored video id alone (0 and below shown as 1) and the
// stream is 0. The channel is ShownChannel's.
int StreamIndex(StreamContext& w);

// The part of a resolution text before its first "||".
std::string GetFirstListItem(const std::string& sText);

// Detail pair n (0 frame rate, 1 rate control, 2 quality, 3 bit rate):
// shown at the next free row, which it takes; or hidden.
void PlaceDetailRow(StreamContext& w, int n);
void HideDetailRows(CameraSettingView& view, std::initializer_list<std::size_t> pairs);

// What the list of iItem shows for a stored value: the name of a frame-rate,
// rate-control or bit-rate code by its table ("" for a code without one),
// any other value as it is.
std::string StreamValueName(int16_t iItem, std::string value);
// The current value of iItem (0..5) in a stream, and the capability list it
// is chosen from; the bit rate's for another number.
std::string& StoredStreamValue(CamSettingItem& item, int16_t iItem);
std::string& StreamListField(CamSettingItem& item, int16_t iItem);

// The one-entry fill of the families without capability lists: the list of
// iItem gets the stored value of stream `item` alone (codes shown by their
// names; a code without a name as an empty entry), which is then selected
// and stored again from the list's text ("N/A" as -1).
void StoredValueOnly(Combo& list, int16_t iItem, CamSettingItem& item);

// The value the selected entry of the list of iItem stands for, as the
// stream stores it: the text for the format, the resolution and the
// quality, the code for the frame rate, the rate control and the bit rate
// (Full 0, ...); "-1" for "N/A" and, for the codes, for an empty selection.
std::string SelectedStreamValue(const Combo& list, int16_t iItem);

}  // namespace CameraSetting
