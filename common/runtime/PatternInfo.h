// Saved patterns: named split layouts of a user. The database loader fills
// g_PatternInfo with the logged-in user's patterns.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PatternInfo {
    std::string sOwner;       // the owning user
    int16_t iID = 0;          // pattern ID; -1 in the placeholder of a user without patterns
    int16_t iSplit = 0;       // number of panes of the layout
    std::string sCHSequence;  // the channel shown in each pane
    std::string sName;        // the pattern's name; empty marks a free slot
};

// The logged-in user's patterns, indexed from 0.
extern std::vector<PatternInfo> g_PatternInfo;
