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
    int16_t bChanged = 0;     // setup program: edited (not stored)
};

// The logged-in user's patterns, indexed from 0.
extern std::vector<PatternInfo> g_PatternInfo;

// Compacts a pattern list after entries lost their names: the named
// entries stay in their order, numbered 1 to n (iID) and marked changed, so
// that the next save rewrites all of the user's rows. Without a named entry
// the list is one blank entry numbered 1 and marked; a list that is a
// single unnamed entry (the placeholder of a user without patterns) keeps
// it as it is, iID included, and only marks it. An empty list (its load
// failed) is left as it is.
void RedimPattern(std::vector<PatternInfo>& patterns);
