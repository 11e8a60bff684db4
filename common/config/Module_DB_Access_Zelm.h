// Recorders and channels: table Zelm, one row per configured channel, held
// in g_ZelmInfo (16 recorders x 64 channels). Loaded once at start-up by
// GetZelmEx, which also parses each channel's fisheye mode list and reads the
// Vorn-family columns (Module_DB_Access_Vorn.h).
#pragma once

#include "common/config/WorkingCopy.h"
#include "platform/db/Value.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct VornInfo;

namespace Module_DB_Access {
inline constexpr int kMaxZelm = 16;     // recorder slots; index = recorder number - 1
inline constexpr int kMaxChannel = 64;  // channel slots; index = channel number - 1
}  // namespace Module_DB_Access

template <typename T>
using PerChannel = std::array<T, Module_DB_Access::kMaxChannel>;

// One display mode of a fisheye lens: "name:num1,num2,mask".
struct FishEyeModeItem {
    std::string sModeName;
    int16_t iModeNum1 = 0;
    int16_t iModeNum2 = 0;
    // Bits 0..12 of the mask, -1 when set.
    int16_t bModeBit0 = 0, bModeBit1 = 0, bModeBit2 = 0, bModeBit3 = 0, bModeBit4 = 0, bModeBit5 = 0,
            bModeBit6 = 0, bModeBit7 = 0, bModeBit8 = 0, bModeBit9 = 0, bModeBit10 = 0, bModeBit11 = 0,
            bModeBit12 = 0;
};

// The eight PTZ presets of one channel; the loader sets the first three
// fields, the others are the setup program's working values.
struct ChannelPresetInfo {
    std::array<int16_t, 8> iPresetNo{};
    std::array<std::string, 8> sPresetName;
    std::array<std::string, 8> sPresetPicture;  // file in Images/PresetImage
    std::array<int16_t, 8> iPresetState{};
    std::array<int16_t, 8> iPresetPos{};
    std::array<std::string, 8> sPresetText1, sPresetText2, sPresetText3, sPresetText4;
    std::array<int16_t, 8> iPresetValue1{};
    std::array<int16_t, 8> iPresetValue2{};
    // The absolute position a recorder reports for each preset.
    std::array<std::string, 8> sPan, sTilt, sZoom, sFocus;
    std::array<int16_t, 8> bPTZABS{};  // -1: the preset has an absolute position
};

// A record for each channel slot of a recorder, a slot's made the first time
// it is reached for writing: the sixteen recorders' 64 slots of presets and
// of stream settings would otherwise hold megabytes of empty texts from the
// program's start, where a station fills them for the cameras it has. Read
// through a const reference, a slot never made reads as a fresh T.
template <class T>
class PerChannelMade {
public:
    PerChannelMade() = default;
    PerChannelMade(const PerChannelMade& other) { *this = other; }
    PerChannelMade& operator=(const PerChannelMade& other) {
        if (this == &other) return *this;
        for (std::size_t c = 0; c < m_slots.size(); ++c)
            m_slots[c] = other.m_slots[c] ? std::make_unique<T>(*other.m_slots[c]) : nullptr;
        return *this;
    }
    PerChannelMade(PerChannelMade&&) noexcept = default;
    PerChannelMade& operator=(PerChannelMade&&) noexcept = default;

    T& operator[](std::size_t c) {
        auto& slot = m_slots[c];
        if (!slot) slot = std::make_unique<T>();
        return *slot;
    }
    const T& operator[](std::size_t c) const {
        static const T kFresh{};
        return m_slots[c] ? *m_slots[c] : kFresh;
    }
    // Whether slot `c` was made.
    bool Made(std::size_t c) const { return m_slots[c] != nullptr; }

private:
    PerChannel<std::unique_ptr<T>> m_slots;
};

// One managed recorder. Fields named after a column hold that column's
// value; the others are runtime state of the main client or working state of
// the setup program (the loader neither reads nor clears them). Flags are
// -1 / 0. Passwords hold their clear values in memory only.
struct ZelmInfo {
    int16_t bMDChanged = 0;  // setup program: motion-detection lists edited
    int16_t bChanged = 0;    // setup program: other settings edited
    int16_t iZelm_Num = 0;
    std::string sZelm_Name;
    std::string sZelm_IP;  // empty: the slot is free
    int32_t iZelm_HttpPort = 0;
    int32_t iZelm_VideoPort = 0;
    std::string sZelm_UserName;
    std::string sZelm_Password;
    int16_t iZelm_Maxchannel = 0;
    int16_t iZelm_SummerTime = 0;
    int16_t iZelm_TimeZoneNum = 0;
    std::string sZelm_DeviceType;
    int16_t bZelm_N_EventSupport = 0;
    int16_t iZelmId = 0;
    // Main client: the streaming control's connection id of the recorder's
    // camera-motion link (its remote-host events carry it); set by the
    // service window's start for plain-family recorders with camera motion
    // detection. Elsewhere named lZelmTimeZone, after the control member's
    // other name.
    int32_t lRemoteHostID = 0;
    // Main client: -1 when the recorder may hold a recorder session (set by
    // the service window's start for every slot not of type "Zelm").
    int16_t bVornSession = 0;
    int16_t bZelm_CEventSupport = 0;
    PerChannel<int16_t> bManualRec{};  // main client
    int16_t bCamMDSession = 0;
    int16_t bAlive = 0;  // main client: -1 once the recorder answered (alive check, session login)
    PerChannel<int16_t> iSub_Channel{};
    PerChannel<int16_t> iSub_ChannelID{};
    PerChannel<std::string> sSub_CH_Name;
    PerChannel<std::string> sSub_CH_IP;  // empty: the channel is not configured
    PerChannel<int32_t> iSub_CH_HttpPort{};
    PerChannel<std::string> sSub_CH_UserName;
    PerChannel<std::string> sSub_CH_Password;
    PerChannel<int16_t> iSub_CH_Brand{};
    PerChannel<int16_t> iSub_CH_VideoID{};
    PerChannel<int16_t> iSub_CH_VideoIDCount{};  // Vorn family only
    PerChannel<std::string> sSub_CH_VideoFormat;
    PerChannel<std::string> sSub_CH_Resolution;
    PerChannel<int16_t> iSub_CH_Audio{};
    PerChannel<int16_t> bSub_CH_PTZ{};
    PerChannel<std::string> sSub_CH_PTZCap;
    PerChannel<int16_t> bSub_CH_MD_Enable{};
    PerChannel<int32_t> lSub_CH_IntelligentID{};
    PerChannel<int16_t> bSub_CH_Cam_MD_Enabled{};
    PerChannel<int16_t> iPower{};
    PerChannelMade<ChannelPresetInfo> Preset;
    PerChannel<int16_t> bEventSet{};
    PerChannel<int16_t> bCamMDListed{};    // setup program
    PerChannel<int16_t> bPTZOn{};          // main client
    PerChannel<int16_t> bDigitalPTZ{};     // main client: -1 while digital PTZ is on for the channel
    PerChannel<int32_t> lChannelStatus{};  // main client
    PerChannel<int32_t> lStatusTime{};     // main client
    PerChannel<int32_t> lFirstRecTime{};   // main client
    PerChannel<int32_t> lLastRecTime{};    // main client
    PerChannel<std::string> sSub_CH_MD_FishEyeModeList;
    PerChannel<std::string> sFishEyeMode;  // main client
    PerChannel<std::vector<FishEyeModeItem>> FishEyeModeList;
    PerChannel<int16_t> iCH_MultiStream{};
    PerChannel<int16_t> iCH_FPS{};
    PerChannel<int16_t> iCH_Quality{};
    PerChannel<int16_t> iCH_Rotation{};
    PerChannel<int16_t> iCH_RateCtrl{};
    PerChannel<int16_t> iCH_BitRate{};
    PerChannel<std::string> sCH_ResolutionList;
    PerChannel<std::string> sCH_FMTList;
    PerChannel<int16_t> iCH_GOP{};
    PerChannel<std::string> sCH_FPS_Range;
    PerChannel<std::string> sCH_Quality_Range;
    PerChannel<std::string> sCH_RateCtrl_Range;
    PerChannel<std::string> sCH_BitRate_Range;
    PerChannel<std::string> sCH_Relativeformat;
    PerChannel<std::string> sCH_FPS_Customer;
    PerChannel<std::string> sCH_FPS_List_Customer;
    PerChannel<std::string> sCH_PTZ_Speed_Range;
    PerChannel<std::string> sCH_PTZ_PanTilt_Range;
    PerChannel<int16_t> iCH_PTZ_MoveContCap{};
    PerChannel<int16_t> iCH_PTZ_ZoomContCap{};
    PerChannel<int16_t> iCH_PTZ_FocusContCap{};
    PerChannel<int16_t> iCH_PTZ_IrisContCap{};
    PerChannel<std::string> sCH_Onvif_Quality;
    PerChannel<std::string> sCH_Onvif_JPEG_FPS;
    PerChannel<std::string> sCH_Onvif_MPEG_FPS;
    PerChannel<std::string> sCH_Onvif_H264_FPS;
    PerChannel<std::string> sCH_Onvif_JPEG_Resolution;
    PerChannel<std::string> sCH_Onvif_MPEG_Resolution;
    PerChannel<std::string> sCH_Onvif_H264_Resolution;
    int16_t bZelmReachable = 0;     // main client
    int16_t bRecTimeReady = 0;      // main client
    int32_t lLastZeroTransfer = 0;  // main client
    int16_t bRecIndexFound = 0;     // main client
};

using ZelmInfoArray = std::array<ZelmInfo, Module_DB_Access::kMaxZelm>;

extern ZelmInfoArray g_ZelmInfo;
// The setup program's working copy; the main client never fills it.
extern WorkingCopy<ZelmInfoArray> g_ZelmInfoEdit;
// iZelm_Num of the highest recorder with an address; 0 when none.
extern int16_t g_HighestZelmNum;
// The largest channel count among recorders with an address; 0 when none.
extern int16_t g_MaxZelmChannels;

namespace Module_DB_Access {

// True for the device types of the Vorn family ("CaddowVorn", "Zelm740"),
// compared exactly.
bool IsVornFamily(const std::string& deviceType);

// A recorder's channel as the recorder itself names it: its id there
// (iSub_ChannelID), or its number (slot + 1) when no id is set. The
// recording index and the event log key their rows by it.
int16_t RecorderChannelId(const ZelmInfo& z, int slot);
// The slot (0-based, below the channel count) of the recorder's channel
// with that id; -1 when none has it.
int RecorderChannelSlot(const ZelmInfo& z, int32_t id);

// Fills g_ZelmInfo (and g_VornInfo) from table Zelm, resets g_MyVornControl
// to its empty state, and sets g_HighestZelmNum and g_MaxZelmChannels.
// Expects empty records; clears nothing. Failures are logged under
// "Module_DB_Access - GetZelmEx" and leave their field as it was.
void GetZelmEx();

// The stored values of the row of channel `c` (0-based) of recorder `z`:
// every column GetZelmEx reads, passwords protected; the Vorn family's
// columns (from `vorn`) only for a recorder of that family.
std::vector<std::pair<const char*, db::Value>> ZelmRowValues(const ZelmInfo& z, int c, const VornInfo& vorn);

// Replaces the rows of recorder `slot` + 1 (slot 0 to 15) by one row per
// channel 0 to iZelm_Maxchannel - 1 with an address, from g_ZelmInfo and
// g_VornInfo (ZelmRowValues), in a transaction of its own. A recorder
// without an address or channels loses its rows; a count above 64 stores
// the 64 channels and is logged. False on a failure (logged under
// "Module_DB_Access - SaveMyZelm"): the recorder's old rows stay.
bool SaveMyZelm(int16_t slot);
// The same inside the caller's Transaction (one save of several tables);
// a failure undoes only this recorder's change and leaves the caller's
// transaction open. A caller that rolls its whole transaction back on any
// failure passes `ownSavePoint` false: the save point that keeps the other
// changes costs each page the rows touch a copy.
bool SaveMyZelmWithin(int16_t slot, bool ownSavePoint = true);

// True when no channel 0..iZelm_Maxchannel-1 of any recorder has an address.
bool CheckInitialRun();

// Parses a fisheye mode list text into `list` ("Panorama:4,0,3;Quad:2,1,0");
// a text shorter than two characters after trimming leaves it unchanged.
// Failures are logged under "Module_DB_Access - FishEyeModeListPaser".
void FishEyeModeListPaser(std::vector<FishEyeModeItem>& list, const std::string& text);

}  // namespace Module_DB_Access
