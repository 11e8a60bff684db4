// How the camera settings window fills the stream lists of the channel it
// shows (video id, format, resolution, frame rate, rate control, quality,
// bit rate). The window decides when and in which order each list is
// filled, and where the quality and bit-rate rows go; an engine decides what
// each list offers. The engine that reads the cameras' capability lists is
// handed in by the window's owner; until one is, StoredStreamValues offers
// each stored value alone.
//
// Every call runs on the UI thread inside one display of the window, with
// bComboFilling set, and returns at once.
#pragma once

#include <cstdint>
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

// Until the stream choices are read from the cameras' capabilities: every
// list offers the stored value alone (codes shown by their names), selected
// and stored back as its list shows it; no relative-format rule applies.
// A Vorn-family channel shows its stored video id, format, resolution and
// detail values, the detail rows that hold a value placed in order.
class StoredStreamValues final : public StreamEngine {
public:
    void CameraDetailVauleAssign(StreamContext& w, int16_t iItem, bool bOnvif) override;
    bool CheckRelativeformat(StreamContext& w, int16_t iWhich) override;
    void ShowDetectCamInfoToField(StreamContext& w, int16_t iChannel) override;

    // The one-entry fill of the families without capability lists: the
    // list of iItem gets the stored value of stream `item` alone, which is
    // then selected and stored again from the list's text ("N/A" as -1).
    static void StoredValueOnly(Combo& list, int16_t iItem, CamSettingItem& item);
};

}  // namespace CameraSetting
