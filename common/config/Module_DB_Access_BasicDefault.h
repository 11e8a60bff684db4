// System defaults: the first row of table BasicDefault, loaded once at
// start-up (and again after an upgrade) into g_BasicDefault.
#pragma once

#include <cstdint>
#include <string>

// One field per column of BasicDefault, in the table's order, plus the
// setup program's changed flag. The loaded language is also put into
// g_Language (common/runtime/Module_PublicFunction_Lang.h), which may then
// change while the program runs without this field changing.
struct BasicDefaultInfo {
    std::string sBrand;       // identifies the row the setup program writes back
    std::string sSystemName;  // signs notifications; empty loads as the product title
    int16_t iLangCount = 0;
    int16_t iLanguage = 0;  // 1..14; 0 or 99 follow the system locale
    std::string sDBVer;     // structure version; see Module_DB_Access::kDatabaseVersion
    int16_t iDBCount = 0;
    std::string sSystemIP;  // replaced at start-up by the workstation's own address
    int32_t iHttpPort = 0;
    int32_t iRTSPPort = 0;
    int32_t iAlertPort = 0;
    int16_t iPollingTime = 0;
    int16_t bStartup = 0;        // start the main client with the session
    int16_t bStartupToHide = 0;  // start hidden in the tray
    int32_t lReserveSpace = 0;
    int16_t bRecycle = 0;
    int16_t iResolutionSum = 0;
    int16_t iPreAlarmTime = 0;
    int16_t iPostAlarmTime = 0;
    std::string sCpu;
    int16_t iSyncTime = 0;        // event synchronisation time in minutes
    int16_t iSnapCount = 0;       // pictures per snapshot command
    int16_t iVideoWallStyle = 0;  // read only from structure versions that have it
    int16_t bChanged = 0;         // setup program: the system page changed a value
};

extern BasicDefaultInfo g_BasicDefault;

namespace Module_DB_Access {

// Loads the first row of BasicDefault. 1 when the table was opened and read
// (single failed columns are logged under "Module_DB_Access - GetBasicDefault"
// and keep their old values), 0 when the table does not open or the shared
// recordset cannot be closed at the end.
int16_t GetBasicDefault();

// Whether a database of structure version `sDBVer` has iVideoWallStyle: the
// first two characters of the fourth dot-separated part, read as a number,
// are 22 or more; a version without a readable fourth part has it too.
bool HasVideoWallStyle(const std::string& sDBVer);

// Writes g_BasicDefault into the first row whose sBrand equals its sBrand
// (a NULL sBrand counting as empty); every column but sBrand and
// iResolutionSum. True when written; false, logged under
// "Module_DB_Access - SaveMyDefault", when no row has that brand (the
// settings would be lost) or the write fails (nothing changes).
bool SaveMyDefault();
// The same inside the caller's Transaction; throws on a failure.
void SaveMyDefaultWithin();

}  // namespace Module_DB_Access
