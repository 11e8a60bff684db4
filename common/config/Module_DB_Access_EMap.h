// The e-maps as the programs read them: table EMapGroup (the map tree with
// the items placed on it) into g_EMapGroup, and table EMapIcon (where each
// channel's icon sits) into g_EMapIcon. The setup program's e-map editor
// writes both tables.
#pragma once

#include "common/config/Module_DB_Access_Zelm.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// One e-map item. Kinds (iMap_Type): 0 the main map, 1 a group map, 2 a
// recorder's map (iMap_ID the recorder number), 3 a sub-map of a recorder's
// map. Positions are fractions of the parent map's width and height.
struct EMapGroupInfo {
    int16_t iMap_Type = 0;
    int16_t iMap_ID = 0;
    std::string sName;    // "MainMap" for the main map
    std::string sParent;  // sName of the map the item lies on
    double dMapX = 0;
    double dMapY = 0;
    double dSMapX = 0;
    double dSMapY = 0;
    int16_t iInfo_Position = 0;  // side of the item's information box
    std::string sMap_Path;       // the item's own map picture
    // Run-time state of the e-map windows (no columns).
    std::string sAlarmEvent;
    int32_t lAlarmTime = 0;
    int16_t iAlarmFrame = 0;
    int16_t iAlarmRecorder = 0;
    int16_t iAlarmChannel = 0;
    int32_t lInfoOpenTime = 0;
    int16_t bChanged = 0;  // setup program: edited
};

// The channel icons of one recorder, index = channel number - 1. An icon
// that no row places keeps an empty sParent.
struct EMapIconInfo {
    PerChannel<std::string> sParent;  // sName of the map the icon sits on
    PerChannel<double> dMapX{};
    PerChannel<double> dMapY{};
    PerChannel<int16_t> iInfo_Position{};
    // Run-time state of the e-map windows (no columns).
    PerChannel<std::string> sAlarmEvent;
    PerChannel<int32_t> lAlarmTime{};
    PerChannel<int16_t> iAlarmFrame{};
    PerChannel<int32_t> lInfoOpenTime{};
    PerChannel<int16_t> bChanged{};  // setup program: edited
};

// The items in the order of iMap_Type, then iMap_ID; element 0 is the main
// map whenever the table holds it.
extern std::vector<EMapGroupInfo> g_EMapGroup;
// The setup program's edit copy: the bounds of g_EMapGroup, blank elements.
extern std::vector<EMapGroupInfo> g_EMapGroupWork;
// Index = recorder number - 1.
extern std::array<EMapIconInfo, Module_DB_Access::kMaxZelm> g_EMapIcon;

namespace Module_DB_Access {

// Loads EMapGroup into g_EMapGroup (and sizes g_EMapGroupWork); an empty
// table gives the main map alone, and a table without a main map item
// (kind 0) gets one in front, logged. False when the table does not open (the
// arrays are left as they were). Failures are logged under
// "Module_DB_Access - GetEMapGroup" and the load goes on.
bool GetEMapGroup();

// Places the icons of EMapIcon into g_EMapIcon; channels that no row names
// keep their values, and of two rows for one channel the later wins. A row
// whose recorder is outside 1 to 16 or channel outside 1 to 64 is skipped
// with a log line. False when the table does not open.
bool GetEMapIconEx();

// Replaces the rows of EMapGroup by one row per element of g_EMapGroup, in
// order. Replaces the rows of EMapIcon by one row per channel with an
// address of every recorder with an address in g_ZelmInfo (recorders, then
// channels, in order; numbered from 1), from g_EMapIcon; a channel on no
// map keeps an empty sParent. Each is one transaction: true when done; on a
// failure (logged under "Module_DB_Access - SaveEMapGroup" /
// "- SaveEMapIcon") the old rows stay.
bool SaveEMapGroup();
bool SaveEMapIcon();
// The same inside the caller's Transaction; throw on a failure.
void SaveEMapGroupWithin();
void SaveEMapIconWithin();

}  // namespace Module_DB_Access
