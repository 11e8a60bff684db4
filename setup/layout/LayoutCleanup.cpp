#include "setup/layout/LayoutCleanup.h"

#include "common/config/Module_DB_Access.h"
#include "common/config/PatternReferences.h"
#include "common/runtime/ListEntry.h"

#include <algorithm>
#include <optional>

namespace LayoutCleanup {

namespace {

using Module_DB_Access::kMaxChannel;
using Module_DB_Access::kMaxZelm;

constexpr int64_t kLastGlobalChannel = int64_t{kMaxZelm} * kMaxChannel - 1;
constexpr int16_t kBlankSplit = 16;
constexpr const char* kEmptyPane = "-1";
// The start kinds of a full-screen window, and the start sequence's mode,
// that a list of that kind starts.
constexpr int16_t kStartByChannel = 1;
constexpr int16_t kStartByRecorder = 2;
constexpr int16_t kSeqModeByRecorder = 1;

bool EmptyPane(const std::string& cell) {
    const std::optional<int64_t> n = ListEntryNumber(cell);
    return n && *n == -1;
}

// A number of a list entry within first..last, or none.
std::optional<int64_t> NumberIn(const std::string& text, int64_t first, int64_t last) {
    const std::optional<int64_t> n = ListEntryNumber(text);
    if (!n || *n < first || *n > last) return std::nullopt;
    return n;
}

// A pattern that names nothing: dropped by the compaction.
void Blank(PatternInfo& p) {
    p.sOwner.clear();
    p.iSplit = kBlankSplit;
    p.sCHSequence.clear();
    p.sName.clear();
    p.bChanged = -1;
}

// Empties the panes of `p` whose channel a marked slot no longer holds and
// the panes that name no channel; true when one was emptied.
bool EmptyMissingPanes(const ZelmInfoArray& recorders, PatternInfo& p, const Log& log) {
    if (p.sCHSequence.empty()) return false;
    std::vector<std::string> cells = Module_DB_Access::SplitText(p.sCHSequence, ',');
    bool emptied = false;
    for (std::string& cell : cells) {
        if (EmptyPane(cell)) continue;
        const std::optional<int64_t> channel = NumberIn(cell, 0, kLastGlobalChannel);
        if (!channel) {
            log("pattern \"" + p.sName + "\": pane \"" + cell + "\" names no channel");
        } else {
            const ZelmInfo& slot = recorders[static_cast<size_t>(*channel / kMaxChannel)];
            const auto position = static_cast<size_t>(*channel % kMaxChannel);
            const bool gone = slot.bChanged != 0 && slot.iSub_Channel[position] == int64_t(position) + 1 &&
                              slot.sSub_CH_IP[position].empty();
            if (!gone) continue;
        }
        cell = kEmptyPane;
        emptied = true;
    }
    if (emptied) p.sCHSequence = JoinListEntries(cells);
    return emptied;
}

// Entry "recorder\channel" (both from 1) of window `window`'s sequence by
// channel: whether that channel position has an address.
bool ChannelHeld(const ZelmInfoArray& recorders, const std::string& entry, int16_t window, const Log& log) {
    if (entry.empty()) return false;
    const std::vector<std::string> parts = Module_DB_Access::SplitText(entry, '\\');
    const std::optional<int64_t> recorder =
        parts.size() == 2 ? NumberIn(parts[0], 1, kMaxZelm) : std::nullopt;
    const std::optional<int64_t> channel =
        parts.size() == 2 ? NumberIn(parts[1], 1, kMaxChannel) : std::nullopt;
    if (!recorder || !channel) {
        log("full-screen window " + std::to_string(window) + ": channel entry \"" + entry +
            "\" names no channel");
        return false;
    }
    return !recorders[static_cast<size_t>(*recorder - 1)]
                .sSub_CH_IP[static_cast<size_t>(*channel - 1)]
                .empty();
}

// Recorder number `entry` (from 1) of the list `what`: whether that slot
// holds a recorder.
bool RecorderHeld(const ZelmInfoArray& recorders, const std::string& entry, const std::string& what,
                  const Log& log) {
    if (entry.empty()) return false;
    const std::optional<int64_t> recorder = NumberIn(entry, 1, kMaxZelm);
    if (!recorder) {
        log(what + ": recorder entry \"" + entry + "\" names no recorder");
        return false;
    }
    return !recorders[static_cast<size_t>(*recorder - 1)].sZelm_IP.empty();
}

// Prunes `list` by `keep` (an empty list is left as it is); true when it
// was emptied.
template <typename Keep>
bool Prune(std::string& list, Keep&& keep) {
    if (list.empty()) return false;
    patternrefs::PrunedList pruned = patternrefs::PruneSequenceList(list, keep);
    list = std::move(pruned.list);
    return !pruned.usable;
}

// Each readable window sequence of `kind` with a list: pruned by `keep`,
// marked (also when nothing went); emptied, the window's start kind
// `startKind` falls back. True when a start kind fell back.
template <typename Keep>
bool PruneWindows(LayoutEdits& edits, SequenceKind kind, std::string FullscreenSEQInfo::*list,
                  int16_t startKind, Keep&& keep) {
    bool fellBack = false;
    for (FullscreenSequences& window : edits.fullscreens) {
        FullscreenSequence& sequence = window[kind];
        if (!sequence.readable || (sequence.info.*list).empty()) continue;
        const int16_t id = sequence.info.FullscreenID;
        if (Prune(sequence.info.*list, [&](const std::string& entry) { return keep(entry, id); }))
            fellBack |= patternrefs::FallBackStartKind(edits.defaultStart.FullScreenSEQ, id, startKind);
        sequence.bChanged = -1;
    }
    return fellBack;
}

bool ChannelLists(const ZelmInfoArray& recorders, LayoutEdits& edits, const Log& log) {
    return PruneWindows(
        edits, kByChannel, &FullscreenSEQInfo::ChannelList, kStartByChannel,
        [&](const std::string& entry, int16_t window) { return ChannelHeld(recorders, entry, window, log); });
}

bool PatternReferences(const std::vector<PatternInfo>& before, LayoutEdits& edits, int16_t monitorCount,
                       const Log& log) {
    // A list without even the placeholder was never loaded: the patterns
    // its references name may well exist.
    if (edits.patterns.empty()) {
        log("the patterns were not loaded; the references to them are left as they are");
        return false;
    }
    const patternrefs::PatternFate fate = patternrefs::AfterCompaction(before, edits.patterns);
    bool startChanged = patternrefs::CleanStart(edits.defaultStart, fate).altered;
    for (FullscreenSequences& window : edits.fullscreens) {
        FullscreenSequence& sequence = window[kByPattern];
        if (!sequence.readable || sequence.info.PatternList.empty()) continue;
        startChanged |=
            patternrefs::CleanFullscreen(sequence.info, fate, &edits.defaultStart.FullScreenSEQ, log)
                .startKindReset;
        sequence.bChanged = -1;
    }
    if (monitorCount > 1) {
        for (VideoWallInfo& wall : edits.walls) {
            const bool hasSequence = !wall.sSEQPatternList.empty();
            if (patternrefs::CleanWall(wall, fate).altered || hasSequence) wall.bChanged = -1;
        }
    }
    return startChanged;
}

bool RecorderLists(const ZelmInfoArray& recorders, LayoutEdits& edits, const Log& log) {
    DefaultStartInfo& start = edits.defaultStart;
    bool startChanged = false;
    const std::string list = start.sSEQZelmList;
    if (Prune(start.sSEQZelmList, [&](const std::string& entry) {
            return RecorderHeld(recorders, entry, "start sequence", log);
        })) {
        if (start.iSEQMode == kSeqModeByRecorder) start.iSEQMode = 0;
        startChanged = true;
    }
    startChanged |= start.sSEQZelmList != list;
    startChanged |= PruneWindows(edits, kByRecorder, &FullscreenSEQInfo::NVRList, kStartByRecorder,
                                 [&](const std::string& entry, int16_t window) {
                                     return RecorderHeld(recorders, entry,
                                                         "full-screen window " + std::to_string(window), log);
                                 });
    return startChanged;
}

}  // namespace

bool CheckPatternAfterZelmChange(const ZelmInfoArray& recorders, std::vector<PatternInfo>& patterns,
                                 std::vector<PatternInfo>& before, const Log& log) {
    bool changed = false;
    // Only panes of marked slots are looked at.
    const bool marked =
        std::any_of(recorders.begin(), recorders.end(), [](const ZelmInfo& z) { return z.bChanged != 0; });
    if (marked)
        for (PatternInfo& p : patterns) changed |= EmptyMissingPanes(recorders, p, log);
    before = patterns;
    for (PatternInfo& p : patterns) {
        if (p.sCHSequence.empty()) continue;
        const std::vector<std::string> cells = Module_DB_Access::SplitText(p.sCHSequence, ',');
        if (!std::all_of(cells.begin(), cells.end(), EmptyPane)) continue;
        Blank(p);
        changed = true;
    }
    if (changed) RedimPattern(patterns);
    return changed;
}

void CheckDefaultStartAfterZelmChange(int16_t iMode, const ZelmInfoArray& recorders,
                                      const std::vector<PatternInfo>& before, LayoutEdits& edits,
                                      int16_t monitorCount, const Log& log) {
    bool startChanged = false;
    switch (iMode) {
        case 0:
            startChanged = ChannelLists(recorders, edits, log);
            break;
        case 1:
            startChanged = PatternReferences(before, edits, monitorCount, log);
            break;
        case 2:
            startChanged = RecorderLists(recorders, edits, log);
            break;
        default:
            return;
    }
    if (startChanged) edits.defaultStart.bChanged = -1;
}

}  // namespace LayoutCleanup
