// Event-trigger actions: table EventTrigger, nine rows keyed by SN 0..8,
// loaded once at start-up into g_EventTrigger. Rows 0..5 are the system
// groups "S1".."S6", 6 and 7 the device groups "E1" and "E2", 8 no group.
#pragma once

#include <array>
#include <cstdint>
#include <string>

// The actions of one event group; flags -1 / 0. The three switches of each
// kind name the notification profile 1, 2 or 3 (Module_DB_Access_ListenServer.h).
struct EventTriggerInfo {
    std::string ID;      // group code
    std::string sGroup;  // carried only
    int16_t EventStart = 0;
    int16_t Mail_1 = 0, Mail_2 = 0, Mail_3 = 0;
    int16_t Mail_File = 0, Mail_Pic = 0, Mail_Video = 0;
    int16_t FTP_1 = 0, FTP_2 = 0, FTP_3 = 0;
    int16_t FTP_File = 0, FTP_Pic = 0, FTP_Video = 0;
    int16_t Alert_1 = 0, Alert_2 = 0, Alert_3 = 0;
    int16_t warning = 0;   // profile (1..3) whose warning sound plays; 0: none
    int16_t bChanged = 0;  // setup program: edited
};

inline constexpr int kEventTriggerCount = 9;

// Index = SN.
extern std::array<EventTriggerInfo, kEventTriggerCount> g_EventTrigger;
// The setup program's edit copy; the loader does not touch it.
extern std::array<EventTriggerInfo, kEventTriggerCount> g_EventTriggerEdit;

namespace Module_DB_Access {

// Loads every row of EventTrigger into the entry its SN names (a later row
// with the same SN wins; a row with an SN outside 0..8 is skipped). 1 when
// the table was read, 0 when it does not open. Failures are logged under
// "Module_DB_Access - GetEventSet".
int32_t GetEventSet();
// Writes entry `sn` into its row (SN), made when missing. True when
// written; a failure is logged under "Module_DB_Access - SaveEventSet" and
// changes nothing.
bool SaveEventSet(int sn, const EventTriggerInfo& entry);
// The same inside the caller's Transaction; throws on a failure.
void SaveEventSetWithin(int sn, const EventTriggerInfo& entry);

// Writes every entry of g_EventTrigger that carries its mark into its row
// (SaveEventSet); the rows of the others are not touched, and the marks
// stay as they are. True when done (one transaction); a failure is logged
// under "Module_DB_Access - SaveEventDB" and changes nothing.
bool SaveEventDB();
// The same inside the caller's Transaction; throws on a failure.
void SaveEventDBWithin();

}  // namespace Module_DB_Access
