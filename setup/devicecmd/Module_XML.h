// The setup program's recorder configuration commands: composers of the
// XmlCommand texts it sends to Vorn-family recorders and readers of their
// replies, which fill the recorder and channel records and the records of
// setup/data/SetupRecords.h.
//
// Commands are one line; text contents are written with <, & and the double
// quote as "&lt;", "&amp;" and "&quot;" (the camera name is escaped by
// Module_PublicFunction::Escape first). A camera password goes only into the
// command that carries it; nothing here writes a log line.
//
// Replies are outside input: a reply whose result code is not 0 leaves every
// record as it was and reports failure; a channel number that is no number,
// outside 1..64 or missing is skipped and never written into another
// channel's slot; values that would carry one channel's data into the next
// are started afresh for each channel.
#pragma once

#include <cstdint>
#include <string>

#include "setup/data/SetupRecords.h"

struct ZelmInfo;
struct ChannelPresetInfo;
struct VornInfo;

namespace Module_XML {

// ---------------------------------------------------------------- channel configuration

// One channel's camera configuration as the camera settings page fills it.
struct ChannelConfigItem {
    int16_t iCH = 0;  // channel number on the recorder, 1-based
    std::string sName;
    std::string sIP;
    int32_t lHTTPPort = 0;
    std::string sUserName;
    std::string sPassword;
    int16_t iVideoNumber = 0;
    int16_t iBrandCode = 0;
    int32_t lStartConfig = 0;
    std::string sMACAddress;
    std::string sModel;
    int32_t lRtspPort = 0;
    std::string sAudioFMT;
    std::string sSize;
    std::string sFMT;
    int16_t iFPS = 0, iQuality = 0, iRateControl = 0, iBitrate = 0, iGOP = 0;
    std::string sLensMode, sLeftDisplayMode, sRightDisplayMode;
};

// mode 0 restores "&lt;", "&amp;", "&quot;" (in that order, also into text);
// any other mode writes <, & and the double quote as those references.
std::string XMLFilter(int16_t mode, std::string& text);

// CONFIG_AP (24581), full form: the channel's whole camera configuration.
std::string Get_Channel_ADD_XML(const ChannelConfigItem& item);
// CONFIG_AP, removal form: clears channel n.
std::string Get_Channel_Remove_XML(int16_t n);
// CONFIG_GETCHANNELDETAIL (24582): channel n (mode -1) or channels 1..n.
std::string Get_Init_ChannelDetail_XML(int16_t mode, int16_t n);

// ---------------------------------------------------------------- channel detail and detection

// Reads a CONFIG_GETCHANNELDETAIL reply into the channel slots of the two
// records. 1 read; 0 no document, refused, or a CHList without channels.
int32_t Load_ChannelDetailInfo_XML(const std::string& reply, ZelmInfo& zelm, VornInfo& vorn);

// Reads a CAMERA_DETECT reply into channel slot `slot` (0..63) of the two
// records: credentials, model, video numbers, the current stream settings,
// size lists and limits, audio, PTZ and fisheye. 1 read (also without
// children); 0 no document; for a refused reply the number in its text (0
// when none), with nothing changed.
int32_t Load_ChannelDetectInfo_XML(const std::string& reply, ZelmInfo& zelm, VornInfo& vorn, int16_t slot);

// CAMERA_DETECT (8193): the recorder probes one camera.
std::string DetecRemoteChannelXML(const std::string& ip, int32_t httpPort, const std::string& user,
                                  const std::string& password, int16_t videoNumber);
// 0 success; else the first child's number, or the result code; -1 no XML.
int32_t Load_GetRetCode_XML(const std::string& reply);
// CAMERA_SEARCH reply into g_SearchCamList. 1 read; 0 no document; -1 refused.
int32_t Load_SearchCAMList_XML(const std::string& reply);

// ---------------------------------------------------------------- service information, time, reload

std::string Get_ServiceInfo_XML();
std::string Get_TimeSetting_XML();
// SYSTEM_RELOADCONFIG: 5 event and motion settings; 7 presets, tours and cameras.
std::string Reload_Config_XML(int16_t type);
// Into g_ServiceInfo. 1 read; 0 no document; -1 refused or a value that is
// no number (fields stored before it keep their new values).
int32_t Load_ServiceInfo_XML(const std::string& reply);
int32_t Load_TimeSetting_XML(const std::string& reply);

// ---------------------------------------------------------------- presets

// CONFIG_SETPRESETSEQ (32859): sequence 1 of the channel, every preset with
// the same dwell time.
std::string Set_PresetSEQLIST_XML(int16_t ch, const std::string& presetList, int32_t dwell);
// CONFIG_SETPRESETLIST (32814) from the stored presets of g_ZelmInfo(rec),
// channel index ch: entries of that channel (iPresetPos = ch + 1) that are
// not pending (iPresetValue2 = 0).
std::string Set_PresetList_XML(int16_t rec, int16_t ch);
// The same from the slots given (a working copy's, or a store's own).
std::string Set_PresetList_XML(const ChannelPresetInfo& presets, int16_t ch);
// The position of a PTZ_GETPOSITION reply; the empty record for no XML or
// a refused reply.
PresetPosition Load_PresetABS_XML(const std::string& reply);

// ---------------------------------------------------------------- event actions, motion, device information

// CONFIG_GETEVENTACTION reply into g_ChannelEventActions(rec): 1 read; 2 the
// ActionList is empty (the list stays); 0 no document; -1 error or refused.
int16_t Load_CHEventAct_XML(const std::string& reply, int16_t rec);
// CONFIG_SETEVENTACTION (32775) from g_ChannelEventActions(rec).
std::string Compose_CHEventAct_XML(int16_t rec);
// CONFIG_SETMOTIONDETECT (32788) for every channel of recorder rec.
std::string Compose_SetInteliInfo_XML(int16_t rec);
// The channel ids whose motion result is not 0, joined by ",".
std::string LoadCameraEventSetting(const std::string& reply);
// SYSTEM_GETDEVICEINFO reply into g_DeviceInfo: 1 read; 0 no document; -1
// error or refused.
int32_t Load_DeviceInfo_XML(const std::string& reply);

inline constexpr std::size_t kMaxSearchCameras = 256;

}  // namespace Module_XML
