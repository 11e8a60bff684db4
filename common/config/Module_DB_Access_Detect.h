// Intelligent detection: the on/off switches and sensitivities of the three
// kinds (malicious attack, object loss, trip-wire) per channel, and the
// object-loss regions and trip-wire lines. The tables key their rows by the
// channel's lSub_CH_IntelligentID (column Channel); -1 marks a channel
// outside the intelligent-detection list. Loaded once at start-up, after the
// recorders (Module_DB_Access_Zelm.h).
#pragma once

#include "common/config/Module_DB_Access_Zelm.h"

#include <array>
#include <cstdint>
#include <vector>

// The settings of every channel slot of one recorder slot; flags -1 / 0.
struct DetectSettingInfo {
    PerChannel<int16_t> bMaliciousAttackEnable{};
    PerChannel<int16_t> iMaliciousAttackSensitivity{};
    PerChannel<int16_t> bObjectLossEnable{};
    PerChannel<int16_t> iObjectLossSensitivity{};
    PerChannel<int16_t> bTripwireEnable{};
    PerChannel<int16_t> iTripwireSensitivity{};
    PerChannel<int16_t> bChanged{};  // setup program: edited; the loader leaves it
};

// Index = recorder slot.
extern std::array<DetectSettingInfo, Module_DB_Access::kMaxZelm> g_DetectSetting;
// The setup program's working copy; the loader does not touch it.
extern std::array<DetectSettingInfo, Module_DB_Access::kMaxZelm> g_DetectSettingEdit;

// One object-loss rectangle, in pixels of a picture of Width x Height.
struct ObjectLossROIInfo {
    int16_t bChanged = 0;
    int16_t iZelm = 0;  // recorder number; -1 placeholder; 0 when no channel matched
    int16_t iCH = 0;    // channel number; -1 placeholder; 0 when no channel matched
    int16_t ID = 0;     // region number within the channel, from 1
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t LeftTopX = 0;
    int32_t LeftTopY = 0;
    int32_t RightBottomX = 0;
    int32_t RightBottomY = 0;
};

// One trip-wire line: the same fields (end points in the corner fields),
// then the crossing-direction code, 0..3, kept as the display tile gave it.
struct TripwireLineInfo : ObjectLossROIInfo {
    int32_t Direction = 0;
};

// One entry per table row in table order; for an empty table one placeholder
// entry (iZelm and iCH -1); no entry before the first load.
extern std::vector<ObjectLossROIInfo> g_ObjectLossROI;
extern std::vector<ObjectLossROIInfo> g_ObjectLossROIEdit;  // same length, blank after loading
extern std::vector<TripwireLineInfo> g_TripwireLine;
extern std::vector<TripwireLineInfo> g_TripwireLineEdit;  // same length, blank after loading

namespace Module_DB_Access {

// The first channel slot (0..63, whatever the channel count) of `zelm` whose
// intelligent-detection id is `id` (never -1), or -1.
int FindIntelligentChannel(const ZelmInfo& zelm, int32_t id);

// Resets the six settings arrays of every channel (off, 50 / 50 / 80), then
// applies the rows of the three settings tables in ascending Channel order to
// the first matching channel of each recorder that has an address. Leaves
// the shared recordset closed. True when all three tables were read.
// Failures are logged under "Module_DB_Access - GetEventInfo".
bool GetEventInfo();

// Load ObjectLossROI / TripwireLine and size the edit copies. A table that
// does not open leaves the lists as they were (false). Failures are logged
// under "Module_DB_Access - GetOBLossROI" / "- GetTripWireROI".
bool GetOBLossROI();
bool GetTripWireROI();

// Replaces the rows of the three settings tables by one row per channel
// whose bEventSet is set in g_ZelmInfoEdit (recorders, then channels, in
// order): Channel = the channel's lSub_CH_IntelligentID in g_ZelmInfo,
// enable and Sensitivity from g_DetectSetting. One transaction; on success
// the channel marks of g_DetectSetting and g_DetectSettingEdit are cleared
// and the result is true. A failure is logged under
// "Module_DB_Access - SetEventInfo" (the old rows and the marks stay).
bool SetEventInfo();
// The rows inside the caller's Transaction, marks left alone (the caller
// clears them once it has committed); throws on a failure.
void SetEventInfoWithin();

// Replace the rows of ObjectLossROI / TripwireLine by the entries of
// g_ObjectLossROI / g_TripwireLine with a channel (iCH above 0), keyed by the
// channel's lSub_CH_IntelligentID; then clear the marks of the list and its
// edit copy. One transaction each, true when done; an entry naming no
// recorder slot is skipped with a log line. Failures are logged under
// "Module_DB_Access - SetOBLossROI" / "- SetTripWireROI" (the old rows and
// the marks stay).
bool SetOBLossROI();
bool SetTripWireROI();
// The rows inside the caller's Transaction, marks left alone; throw on a
// failure.
void SetOBLossROIWithin();
void SetTripWireROIWithin();

// Delete every row of ObjectLossROI / TripwireLine (the savers above replace
// the rows themselves). True when done; failures are logged under
// "Module_DB_Access - CleanEventDB" / "- CleanTripWireROI".
bool CleanEventDB();
bool CleanTripWireROI();
// The same inside the caller's Transaction; throw on a failure.
void CleanEventDBWithin();
void CleanTripWireROIWithin();

}  // namespace Module_DB_Access
