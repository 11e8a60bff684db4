// What the camera settings window shows, apart from any widget: the texts of
// its boxes, its lists with their state, the channel grid, and which of its
// controls take input. The window's logic (CameraSettingLogic) writes it; the
// window (Form_CameraSetting) copies it into its widgets and writes back
// what the operator typed or chose. Plain values, no Qt.
//
// Controls keep the names the window gives them, so a control and its field
// are found by the same name: TextZelm(0..4) the recorder's name, address,
// HTTP port, user and password; txtCam(0..4) the channel's camera name,
// address, HTTP port, user and password; cmbCameraDetail(0..3) the frame
// rate, rate control, quality and bit rate of the stream shown, each with
// its label (lbCam(11) .. lbCam(14), here lbCamDetail).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "setup/cameras/CameraSettingRefills.h"
#include "setup/grid/GridSpec.h"

namespace CameraSetting {

// The top of detail row r in the stream frame, and of its label, in twips.
inline constexpr int32_t DetailRowTop(int r) {
    return 360 + 380 * r;
}
inline constexpr int32_t DetailLabelTop(int r) {
    return 413 + 380 * r;
}

// A drop-down list: its items and selection (ComboChoices, which the
// refills work on), whether it takes input, whether it shows, and for the
// detail lists the top the rows gave it (0 elsewhere: the window's layout).
struct Combo : ComboChoices {
    bool enabled = true;
    bool visible = true;
    int32_t topTwips = 0;

    // The selected item's text; empty when none is selected.
    const std::string& Text() const;
    void Clear();
    // One item, selected.
    void Single(const std::string& text);
    // Selects the first item equal to text → false (selection unchanged)
    // when there is none.
    bool Select(const std::string& text);
};

// A label that a detail row moves and shows.
struct Label {
    bool visible = true;
    int32_t topTwips = 0;
};

struct TextBox {
    std::string text;
    bool enabled = true;
};

// The frame-rate choices by code (the bit-rate ones are BitrateTextList).
inline constexpr std::array<const char*, 6> FpsTextList = {"Full", "1", "5", "10", "15", "20"};

// The capabilities and current values of one stream of the selected
// channel's camera: loaded from the stored channel (plain family), or from
// a camera detection (one item per video id, index = video id - 1). Every
// current value is text; "-1" stands for "N/A". An empty sIP: the item
// holds nothing.
struct CamSettingItem {
    std::string sIP;
    int32_t lBrand = 0;  // 55: the ONVIF fields are filled
    std::string sVideoFormatList;
    std::string sVideoFormat;
    std::string sResolutionList;  // ";" between the three formats
    std::string sResolution;
    std::string sQualityRange;
    std::string sQuality;
    std::string sFPSRange;
    std::string sFPS;
    std::string sBitrateRange;
    std::string sBitrate;
    std::string sRateCtrlRange;
    std::string sRateCtrl;
    std::string sRelativeFormat;
    std::string sSpeedRange;
    std::string sMoveRange;
    int16_t iMoveContCap = 0;
    int16_t iZoomContCap = 0;
    int16_t iFocusContCap = 0;
    int16_t iIrisContCap = 0;
    std::string sOnvifQualityRange;
    std::array<std::string, 3> sOnvifFPSRange;    // 0 JPEG, 1 MPEG4, 2 H.264
    std::array<std::string, 3> sOnvifResolution;  // the same
};

// The window's state. The defaults are plain; the logic's load step
// (CameraSettingLogic::Form_Load) gives the controls their first states.
struct CameraSettingView {
    // The recorder frame.
    std::array<TextBox, 5> TextZelm;
    Combo Cmd_ZelmID;  // the slot number; never takes input
    bool Cmd_DetectEnabled = true;

    // The channel grid: the header row is the grid's row 0, grid.rows[r - 1]
    // its row r. gridRevision grows whenever the rows are built again.
    bool Frame1_1Enabled = true;
    GridSpec grid;
    int gridRevision = 0;
    int selectedRow = 0;  // the grid row last chosen; 0: none

    // The camera frame.
    bool frmCameraEnabled = true;
    bool Frame3Enabled = true;
    std::string lbCamNo;  // the number (1..64) of the channel shown
    std::array<TextBox, 5> txtCam;
    std::string CamBrandID;  // the camera's brand code, hidden
    Combo CmbPower;
    Combo Cmb_VideoID;
    Combo cmbFormat;
    Combo cmbResolution;
    std::array<Combo, 4> cmbCameraDetail;
    std::array<Label, 4> lbCamDetail;
    bool Cmd_SearchCamEnabled = true;
    bool cmdDetectCamEnabled = true;
    std::array<bool, 2> cmbeditCamEnabled{true, true};  // Apply, Remove

    // Save and Cancel.
    std::array<bool, 2> Cmd_SaveEnabled{true, true};
};

}  // namespace CameraSetting
