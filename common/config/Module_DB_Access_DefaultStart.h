// The start-up settings of a user (table DefaultStart, one row per sOwner):
// which windows open at start, how the main viewer's live grid begins, its
// sequence, and the two tray notification switches. g_DefaultStart holds
// those of the login user.
#pragma once

#include "platform/db/Value.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Flags are -1 / 0.
struct DefaultStartInfo {
    int16_t bFixStart = 0;
    int16_t bSEQStart = 0;
    int16_t bEventNotify = 0;
    int16_t bSearchNotify = 0;
    int16_t iStartSplit = 0;
    int16_t iLastSplit = 0;
    std::string MVChannel;  // 64 GlobalChannels joined by ",", -1 an empty tile
    std::string sStartPatternName;
    int16_t iSEQMode = 0;  // 0 all channels, 1 by recorder, 2 by pattern
    int16_t iSEQTime = 0;  // seconds
    std::string sSEQZelmList;
    std::string sSEQPatternList;
    int16_t iForm_MainViewer = 0;
    int16_t iForm_EventMonitor = 0;
    int16_t iForm_EMapView = 0;
    int16_t iForm_PlayBack = 0;
    int16_t iForm_Console = 0;
    // Element i for full-screen window i: non-zero opens it at start, and the
    // sequence kind it starts (0 none, 1 by channel, 2 by recorder, 3 by
    // pattern).
    std::vector<int16_t> FullScreenOpen;
    std::vector<int16_t> FullScreenSEQ;
    int16_t iFixDisplayMode = 0;  // 0 split iStartSplit, 1 pattern, 2 last layout
    int16_t bChanged = 0;         // setup program: edited (not stored)
};

extern DefaultStartInfo g_DefaultStart;

namespace Module_DB_Access {

// "-1" 64 times, joined by ",": the main viewer's channels of a new row.
std::string DefaultMVChannel();

// The values of a new row, with one closed full-screen window per monitor.
DefaultStartInfo NewDefaultStart();

// Every stored column of a row of `owner` holding `d`.
std::vector<std::pair<const char*, db::Value>> DefaultStartRow(const std::string& owner,
                                                               const DefaultStartInfo& d);

// Loads the login user's first row into g_DefaultStart, repairs it
// (CheckDefaultStartValue) and, when the screen layout was found changed,
// opens only the main viewer (in memory). A user without a row gets the
// values of a new row and one new row. Failures are logged under
// "Module_DB_Access - GetDefaultStart" and the load goes on.
void GetDefaultStart();

// Writes g_DefaultStart into the login user's first row, adding it when
// there is none. True when written; a failure is logged under
// "Module_DB_Access - SaveDefaultStart" and changes nothing.
bool SaveDefaultStart();

// Repairs values of g_DefaultStart that would leave the start without a
// layout or without a window.
void CheckDefaultStartValue();

}  // namespace Module_DB_Access
