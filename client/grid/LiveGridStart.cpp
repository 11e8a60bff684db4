/*
 * Tries three starts in a fixed order: plain paging when iForm_MainViewer is 0, the fixed start
 * when bFixStart is -1, then the sequence start when bSEQStart is -1. When none applies, the grid
 * is left as it was. PageFromFirst pages channels, while ShowList lays out a split and connects a
 * pattern or a saved list to it. ShowList reports a refusal to its caller, and the fixed start
 * then pages split 16 instead. The caller's settings are rewritten only when every entry of the
 * saved list is "-1".
 */
#include "client/grid/LiveGridStart.h"

#include "client/grid/LiveGrid.h"

#include "common/config/Module_DB_Access_DefaultStart.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/PatternInfo.h"

#include <algorithm>
#include <exception>

namespace livegrid {

namespace {

constexpr const char* kStep = "CheckDefaultStart";
constexpr int16_t kFallbackSplit = 16;
constexpr int16_t kFirstChannels = 0;
constexpr int16_t kPattern = 1;
constexpr int16_t kSavedLayout = 2;
constexpr int32_t kGlobalChannels = Module_DB_Access::kMaxZelm * Module_DB_Access::kMaxChannel;

// Paging from the first channel in `split`, then the split buttons' wrap test.
void PageFromFirst(LiveGrid& grid, int16_t split) {
    grid.ChangeSplitMode(0, true, 0, IsSplitMode(split) ? split : kFallbackSplit);
    if (grid.lNextCH >= grid.iTotalCH) grid.lNextCH = grid.lStartCH = 0;
}

// True for "-1" or "-1,-1". An empty string is false, and so is "-1,", because the piece after the
// last comma is empty and not "-1".
bool EveryEntryEmpty(const std::string& list) {
    if (list.empty()) return false;
    size_t begin = 0;
    for (;;) {
        const size_t comma = list.find(',', begin);
        if (list.compare(begin, comma == std::string::npos ? std::string::npos : comma - begin, "-1") != 0)
            return false;
        if (comma == std::string::npos) return true;
        begin = comma + 1;
    }
}

// Lays `split` out and fills it from a list (a pattern or the saved layout);
// false when the grid refused the list.
bool ShowList(LiveGrid& grid, int16_t mode, int32_t index, int16_t split, const std::string& list) {
    if (!IsSplitMode(split)) return false;
    grid.ComponentLocation(split);
    if (!grid.Video_Connect(mode, index, split, list)) return false;
    // Recorded only once the list was accepted, so a refusal leaves both split fields as they were
    // for the fallback paging.
    grid.iSplitMode = grid.iPrevSplit = split;
    return true;
}

bool ShowPattern(LiveGrid& grid, const std::string& name) {
    if (name.empty()) return false;
    const auto found = std::find_if(g_PatternInfo.begin(), g_PatternInfo.end(), [&](const PatternInfo& p) {
        return !p.sName.empty() && p.sName == name;
    });
    if (found == g_PatternInfo.end()) {
        grid.LogError(kStep, "the start pattern \"" + name + "\" no longer exists");
        return false;
    }
    // The pattern goes by its position in g_PatternInfo, so the list stays empty. With duplicate
    // names the first one wins.
    return ShowList(grid, kPattern, int32_t(found - g_PatternInfo.begin()), found->iSplit, "");
}

}  // namespace

void BuildDefaultCHList(DefaultStartInfo& start) {
    std::string list;
    int32_t p = 0;
    for (int j = 0; j < kTiles; ++j) {
        if (j >= start.iLastSplit) {
            list += list.empty() ? "-1" : ",-1";
            continue;
        }
        // The search resumes at p, just after the last channel taken, so no channel appears twice.
        // With channels 0, 2 and 5 configured and iLastSplit 3, the list starts "0,2,5" and
        // continues with "-1" entries.
        for (int32_t g = p; g < kGlobalChannels; ++g) {
            if (!LiveGrid::IsConfigured(g)) continue;
            if (!list.empty()) list += ',';
            list += std::to_string(g);
            p = g + 1;
            break;
        }
    }
    start.MVChannel = list;
}

void CheckDefaultStart(LiveGrid& grid, DefaultStartInfo& start, const LiveGridStartHooks& hooks) {
    try {
        if (start.iForm_MainViewer == 0) {
            PageFromFirst(grid, start.iStartSplit);
            return;
        }
        if (start.bFixStart == -1) {
            grid.ResetAllTiles();
            bool shown = false;
            switch (start.iFixDisplayMode) {
                case kFirstChannels:
                    PageFromFirst(grid, start.iStartSplit);
                    return;
                case kPattern:
                    shown = ShowPattern(grid, start.sStartPatternName);
                    break;
                case kSavedLayout:
                    // A list with at least one entry other than "-1" is used as it stands.
                    if (EveryEntryEmpty(start.MVChannel)) BuildDefaultCHList(start);
                    // The 4 is the mode passed to Video_Connect. It is separate from kSavedLayout,
                    // which only selects this case.
                    shown = ShowList(grid, 4, 0, start.iLastSplit, start.MVChannel);
                    if (!shown)
                        grid.LogError(
                            kStep, "the saved split " + std::to_string(start.iLastSplit) + " is no layout");
                    break;
                default:
                    grid.LogError(kStep, "no fixed start of kind " + std::to_string(start.iFixDisplayMode));
                    break;
            }
            if (shown)
                grid.SetAllOsdSizes();
            else
                PageFromFirst(grid, kFallbackSplit);
            return;
        }
        if (start.bSEQStart == -1) {
            PageFromFirst(grid, kFallbackSplit);
            if (hooks.startSequence) hooks.startSequence(start);
        }
    } catch (const std::exception& e) {
        // A standard exception ends the start here and does not reach the caller; grid changes
        // made before it are not undone.
        grid.LogError(kStep, e.what());
    }
}

}  // namespace livegrid
