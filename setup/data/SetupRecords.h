// The setup program's records that its device commands fill and its pages
// read: the service and time information, the device information and the
// camera list a recorder reports, the per-channel event actions of each
// recorder, and the position read back for a preset. Plain values, no Qt.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Service and time information last read from a recorder.
struct ServiceInfo {
    int32_t lTimeZone = 0;  // the recorder's time-zone number
    std::string sName;      // service name
    int32_t lHTTPPort = 0;
    int32_t lPort = 0;        // service port
    int16_t bDSTEnable = 0;   // -1: daylight saving in use
    int16_t iSummerTime = 0;  // the recorder's summer-time number
};

// One camera a recorder found on its network.
struct SearchCamItem {
    std::string sIP;
    int32_t lHTTPPort = 0;
    std::string sManufacturer;
    std::string sModel;
    int16_t iDeviceType = 0;
    std::string sDeviceName;
    std::string sMACAddress;
    std::string sNetMask;
};

// Device information of the recorder being added or configured.
struct DeviceInfo {
    int16_t MaxChSupport = 0;
    std::string Brand, Model, URL, CMDVersion, InternalModel, InternalVersion, DeviceType;
    std::string Reserved;  // not set by the device information reply
    int32_t InputPort = 0;
    int32_t OutputPort = 0;
};

// One event action of one recorder channel.
struct ChannelEventAction {
    int16_t CH = 0;     // 1-based channel number
    int32_t Event = 0;  // event type code (2001 motion)
    int16_t ActionGroup = 0, TriggerID = 0, Enable = 0, DigitalOut = 0, Preset = 0, DigitalOutID = 0,
            DigitalOutState = 0, DODuration = 0, PresetDest = 0;
};

// The position a recorder reports for a preset.
struct PresetPosition {
    std::string sPan, sTilt, sZoom, sFocus;
};

extern ServiceInfo g_ServiceInfo;
extern std::vector<SearchCamItem> g_SearchCamList;
extern DeviceInfo g_DeviceInfo;
// Per recorder index 0..15; empty until a recorder's actions were read.
extern std::array<std::vector<ChannelEventAction>, 16> g_ChannelEventActions;

namespace SetupRecords {

// Every record above back to its empty state.
void Reset();

}  // namespace SetupRecords
