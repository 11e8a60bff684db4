// The recorder list: one entry per distinct configured recorder (address,
// HTTP port and device type), built once at start-up right after the
// recorders are loaded, and never rebuilt while the program runs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct DeviceArrayItem {
    int16_t iZelmIndex = -1;  // recorder index 0..15; -1 marks a free entry
    std::string sDeviceType;
    std::string sIP;
    int32_t lHttpPort = 0;
    int16_t iMaxChannel = 0;
    // When the recording-index synchronisation last picked this recorder,
    // and when the recorder's last recording-index command completed
    // (seconds since 1970 UTC; 0 after start-up).
    int32_t lSyncPickTime = 0;
    int32_t lReturnTime = 0;
    // 0 normally; -3 after a failed recording-index command, one up with
    // each good reply until 0. While negative the synchronisation asks for
    // the first channel of a list only.
    int32_t lSyncBackoff = 0;
    // Seconds between the last recording-index command and its reply (2 when
    // the clock went back, at most 60), and whether one is outstanding.
    int32_t lReplyDelay = 0;
    int16_t bSyncBusy = 0;
    // Tick times (UTC seconds, 0 after start-up) of the synchronisation's
    // timed actions: the refinement of stretches still open (every 61 s),
    // the refresh after the newest finished hours (every 101 s) and the look
    // for channels that have no index yet (every 3601 s).
    int32_t lUnfinishedTime = 0;
    int32_t lNewestTime = 0;
    int32_t lNewChannelTime = 0;
};

// Never empty: with no recorder configured it holds one free entry.
extern std::vector<DeviceArrayItem> g_DeviceArray;

namespace DeviceArray {

// What the builder reads of one recorder of the recorder table.
struct RecorderIdentity {
    std::string sZelm_IP;
    int32_t iZelm_HttpPort = 0;
    std::string sZelm_DeviceType;
    int16_t iZelm_Maxchannel = 0;
};

// Builds g_DeviceArray from the recorders in recorder order (position =
// recorder index): each recorder with an address whose address, HTTP port
// and device type no earlier entry has gets one entry.
void GetDeviceArrayInfo(const std::vector<RecorderIdentity>& recorders);

// The same straight from a recorder table whose records carry these fields
// under the same names (g_ZelmInfo).
template <class Recorders>
void GetDeviceArrayInfo(const Recorders& zelmInfo) {
    std::vector<RecorderIdentity> recorders;
    for (const auto& z : zelmInfo) {
        recorders.push_back({z.sZelm_IP, static_cast<int32_t>(z.iZelm_HttpPort), z.sZelm_DeviceType,
                             static_cast<int16_t>(z.iZelm_Maxchannel)});
    }
    GetDeviceArrayInfo(recorders);
}

}  // namespace DeviceArray
