// Vorn-family channel settings: extra columns of table Zelm that GetZelmEx
// reads only on rows of Vorn-family recorders, held in g_VornInfo (parallel
// to g_ZelmInfo).
#pragma once

#include "common/config/Module_DB_Access_Zelm.h"
#include "platform/db/Value.h"

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Frame-rate or bit-rate bounds of one stream.
struct VornBoundLists {
    std::vector<int16_t> Upper;
    std::vector<int16_t> Lower;
};

template <typename T>
using PerStream = std::array<T, 3>;

// The settings of one channel's three streams (index = stream 0..2).
struct VornStreamInfo {
    PerStream<std::string> sResolutionList;
    PerStream<std::string> sFMT;
    PerStream<std::string> sResolution;
    PerStream<int16_t> bGOPCap{};
    PerStream<int16_t> iFrameRate{};
    PerStream<int16_t> iQuality{};
    PerStream<std::string> sRateControl;
    PerStream<int16_t> iBitRate{};
    PerStream<int16_t> iGOP{};
    PerStream<int16_t> iQualityUpper{};
    PerStream<int16_t> iQualityLower{};
    PerStream<int16_t> bRateControlCap{};
    PerStream<VornBoundLists> FPS;
    PerStream<VornBoundLists> BPS;
};

// The Vorn-family settings of one recorder, per channel.
struct VornInfo {
    PerChannel<int16_t> bCH_Vorn_ABS{};
    PerChannel<int16_t> bCH_Vorn_SetPreset{};
    PerChannel<int16_t> iCH_Vorn_SyncPreset{};
    PerChannel<int16_t> iCH_Vorn_AutoPanMode{};
    PerChannelMade<VornStreamInfo> Stream;
    PerChannel<std::string> sCH_Vorn_Mac;
    PerChannel<std::string> sCH_Vorn_Model;
    PerChannel<int32_t> lCH_Vorn_RTPSPort{};
    PerChannel<std::string> sCH_Vorn_AudioType;
    PerChannel<std::string> sCH_Vorn_LensModeList;
    PerChannel<std::string> sCH_Vorn_LensMode;
    PerChannel<std::string> sCH_Vorn_LeftDisplayModeList;
    PerChannel<std::string> sCH_Vorn_LeftDisplayMode;
    PerChannel<std::string> sCH_Vorn_RightDisplayModeList;
    PerChannel<std::string> sCH_Vorn_RightDisplayMode;
};

using VornInfoArray = std::array<VornInfo, Module_DB_Access::kMaxZelm>;

extern VornInfoArray g_VornInfo;
// The setup program's working copy; the main client never fills it.
extern WorkingCopy<VornInfoArray> g_VornInfoEdit;

namespace Module_DB_Access {

class ColumnReader;
class RowPut;

// GetZelmEx's step for the current row of a Vorn-family recorder: reads the
// Vorn-family columns of channel `c` into `vorn` (failures logged through
// `read`, fields left as they were).
void ReadVornChannel(const ColumnReader& read, VornInfo& vorn, int c);
// Appends the names of the columns ReadVornChannel reads, in its order.
void AddVornColumnNames(std::vector<std::string>& names);
// Puts the stored value of every column ReadVornChannel reads, for channel
// `c` of `vorn` (streams joined by ";", list items by ","), as the row's
// next values.
void PutVornChannel(RowPut& row, const VornInfo& vorn, int c);

}  // namespace Module_DB_Access
