// The clean-up of the login user's layouts after the recorder pages changed
// the working recorder table (a recorder removed, or channels of a
// recorder removed in the camera settings window): every reference to a
// channel or recorder that is gone leaves the working layout records.
//
//   CheckPatternAfterZelmChange   a pattern pane showing a channel that a
//                                 marked recorder slot no longer holds
//                                 becomes empty ("-1"); a pattern left with
//                                 empty panes only is dropped (an empty
//                                 sCHSequence never is); when a pattern
//                                 changed the list is compacted and
//                                 renumbered (RedimPattern)
//   CheckDefaultStartAfterZelmChange, by iMode:
//     0  each full-screen window's sequence by channel (ChannelList
//        "recorder\channel", kept while that channel has an address);
//        emptied: the window's start kind 1 falls back to 0
//     1  the references to patterns, by the rule both programs keep
//        (common/config/PatternReferences.h): the start pattern and start
//        sequence, each window's sequence by pattern (its ids renumbered to
//        the compacted list) and, with more than one monitor, each wall's
//        pattern and sequence
//     2  the start sequence by recorder and each window's sequence by
//        recorder (kept while the recorder has an address); emptied: the
//        start sequence 1 and the window's start kind 2 fall back to 0
//     any other value does nothing.
// A sequence list that falls below two entries is emptied. The callers run
// the pattern check first, then iMode 0, 1 and, when a recorder went, 2:
// iMode 1 reads the pattern list as it was before the check (`before`).
//
// Each change sets its record's mark in the same step: the start-up record
// when one of its fields changed; each pattern by the compaction; each
// window sequence whose list was looked at and each wall whose sequence was
// (also when nothing went), so the save writes them all in one
// transaction. Nothing is written here.
//
// An entry that names nothing (no number, a sequence entry without "\", a
// recorder outside 1 to 16, a channel outside 1 to 64, a pane outside 0 to
// 1023 other than "-1") is a reference to nothing: it goes, with one log
// line. A pattern list that was never loaded (not even its placeholder)
// leaves the references to patterns as they are.
//
// Pure functions over the values handed in; everything runs on the
// user-interface thread.
#pragma once

#include "common/config/Module_DB_Access_DefaultStart.h"
#include "common/config/Module_DB_Access_FullScreen.h"
#include "common/config/Module_DB_Access_FullscreenSEQ.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/PatternInfo.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace LayoutCleanup {

// One line of the system log: its description.
using Log = std::function<void(const std::string& description)>;

// One stored sequence of a full-screen window and its mark. A sequence
// whose row could not be read whole is not `readable`: it is never
// cleaned nor written, so the stored row stays as it is.
struct FullscreenSequence {
    FullscreenSEQInfo info;
    int16_t bChanged = 0;
    bool readable = true;
};

// The three sequences of one full-screen window, by kind.
enum SequenceKind : std::size_t { kByChannel, kByRecorder, kByPattern, kSequenceKinds };
using FullscreenSequences = std::array<FullscreenSequence, kSequenceKinds>;

// The login user's working layout records.
struct LayoutEdits {
    std::vector<PatternInfo> patterns;  // by the list's order; iID from 1
    DefaultStartInfo defaultStart;
    std::vector<VideoWallInfo> walls;              // by wall slot (none with one monitor)
    std::vector<FullscreenSequences> fullscreens;  // element p: full-screen window p
};

// The pattern check over `patterns`; `before` becomes the list as it was
// after the panes were emptied and before patterns were dropped (the old
// ids and names). True when a pattern changed.
bool CheckPatternAfterZelmChange(const ZelmInfoArray& recorders, std::vector<PatternInfo>& patterns,
                                 std::vector<PatternInfo>& before, const Log& log);

// The sequence check of `iMode` over `edits`; `before` is the pattern
// check's list. The walls are looked at only with more than one monitor.
void CheckDefaultStartAfterZelmChange(int16_t iMode, const ZelmInfoArray& recorders,
                                      const std::vector<PatternInfo>& before, LayoutEdits& edits,
                                      int16_t monitorCount, const Log& log);

}  // namespace LayoutCleanup
