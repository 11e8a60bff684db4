// The two tables of pending asynchronous recorder commands: group commands
// of the plain family (g_ZelmRecSyncArray) and transmit requests
// (g_VornRecSyncArray). Only the entry record and the tables themselves are
// here so far; the slot functions and the completion timer join them later.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One pending command. A free entry has a negative lHandleID and bInUse 0.
struct RecSyncItem {
    int32_t lHandleID = -1;  // request handle in the device command component; -1 = none
    int32_t lZelmNum = -1;   // recorder number (recorder index + 1) of a synchronisation request
    std::string sCHList;     // 1-based channel numbers joined by commas
    int32_t lGroupID = 0;
    int32_t lRequestTime = 0;  // UTC seconds when the request was built
    int32_t lReturnTime = 0;   // UTC seconds when the reply arrived
    int32_t lBeginTime = 0;    // stretch asked for, UTC seconds
    int32_t lEndTime = 0;
    int16_t iSegCount = 0;
    std::string sRecData;  // recording map (or reply text) of the segment
    int32_t lReturnStatus = 0;
    int16_t bDone = 0;
    int16_t bInUse = 0;
    std::string sKind;  // "RecSync" for recording-index synchronisation
    // Bookkeeping of the completion step: UTC seconds when the step first saw
    // the handle pending (0: not yet), and a release the control answered
    // "busy" that is tried again on later ticks.
    int32_t lPendingSince = 0;
    int16_t bReleaseHeld = 0;
};

extern std::vector<RecSyncItem> g_ZelmRecSyncArray;
extern std::vector<RecSyncItem> g_VornRecSyncArray;
