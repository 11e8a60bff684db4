/*
 * Moves the login user's layout records between the database, the saved copies and the working
 * copies in `edit`. Load fills both copies, and the clean-up methods change `edit` and
 * `patternsBefore` only. Save sets the old saved copy of a kind aside in `kept_`, overwrites the
 * saved copy from `edit` and writes it; Committed or RolledBack then ends the save. Which members
 * of `kept_` are filled therefore tells those two which kinds the save touched.
 */
#include "setup/layout/LayoutRecords.h"

#include "common/config/Module_DB_Access_Pattern.h"
#include "common/config/Module_DB_Access_ScreenLayout.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/Module_GetMonitorInfo.h"
#include "common/runtime/Module_Log.h"
#include "setup/shell/SaveWriters.h"

#include <array>

namespace {

namespace DB = Module_DB_Access;
using LayoutCleanup::FullscreenSequence;
using LayoutCleanup::FullscreenSequences;
using LayoutCleanup::kSequenceKinds;
using Marks::AnyMarked;
using Marks::ClearMarks;

// The table of each kind of full-screen sequence.
struct LayoutSequenceTable {
    bool (*load)(const std::string& UserName, int16_t FullscreenID, FullscreenSEQInfo& Info);
    // A result of 0 means the write failed.
    int16_t (*save)(const std::string& UserName, const FullscreenSEQInfo& Info);
    const char* saver;
};
// Indexed by SequenceKind, so the rows must stay in its order: channel, recorder, pattern. Two
// rows swapped would still compile but read and write the wrong table.
const std::array<LayoutSequenceTable, kSequenceKinds> kSequenceTables{{
    {DB::GetMyFullscreenSEQByCH, DB::SaveFullscreenSEQByCH, "SaveFullscreenSEQByCH"},
    {DB::GetMyFullscreenSEQByNVR, DB::SaveFullscreenSEQByNVR, "SaveFullscreenSEQByNVR"},
    {DB::GetMyFullscreenSEQByPattern, DB::SaveFullscreenSEQByPattern, "SaveFullscreenSEQByPattern"},
}};

// A sequence the save writes: marked, and read whole.
bool WrittenBySave(const FullscreenSequence& sequence) {
    return sequence.readable && sequence.bChanged != 0;
}

// The returned function keeps the pointer, not the text, so `source` must outlive it; the callers
// pass the class's constant strings.
LayoutCleanup::Log LayoutLogTo(const char* source) {
    return [source](const std::string& description) { Module_Log::LogError(source, description); };
}

}  // namespace

void LayoutRecords::Load() {
    DB::GetMyPattern(g_LoginUser);
    edit.patterns = g_PatternInfo;
    DB::GetDefaultStart();
    edit.defaultStart = g_DefaultStart;
    if (g_MonitorCount > 1) {
        DB::GetVideoWall();
        edit.walls = g_VideoWallInfo;
    }
    // The index of an element is the window number handed to the loader below. The assign also
    // drops what an earlier load left, marks included.
    savedFullscreens_.assign(g_ScreenFullScreen.size(), FullscreenSequences{});
    for (size_t window = 0; window < savedFullscreens_.size(); ++window) {
        for (size_t kind = 0; kind < kSequenceKinds; ++kind) {
            FullscreenSequence& sequence = savedFullscreens_[window][kind];
            sequence.readable =
                kSequenceTables[kind].load(g_LoginUser, static_cast<int16_t>(window), sequence.info);
        }
    }
    edit.fullscreens = savedFullscreens_;
    patternsBefore.clear();
}

void LayoutRecords::AfterRecorderRemoved() {
    CheckPatternAfterZelmChange();
    // The pattern check must have run: mode 1 compares `patternsBefore` with the compacted
    // `edit.patterns` to renumber references.
    for (const int16_t mode : {0, 1, 2}) CheckDefaultStartAfterZelmChange(mode);
}

void LayoutRecords::AfterChannelsChanged() {
    CheckPatternAfterZelmChange();
    // Mode 2 is left out because it tests the addresses of recorders, not of channels.
    for (const int16_t mode : {0, 1}) CheckDefaultStartAfterZelmChange(mode);
}

void LayoutRecords::CheckPatternAfterZelmChange() {
    LayoutCleanup::CheckPatternAfterZelmChange(g_ZelmInfoEdit, edit.patterns, patternsBefore,
                                               LayoutLogTo(kPatternSource));
}

void LayoutRecords::CheckDefaultStartAfterZelmChange(int16_t iMode) {
    LayoutCleanup::CheckDefaultStartAfterZelmChange(iMode, g_ZelmInfoEdit, patternsBefore, edit,
                                                    g_MonitorCount, LayoutLogTo(kSequenceSource));
}

bool LayoutRecords::Marked(Kind kind) const {
    switch (kind) {
        case Kind::DefaultStart:
            return edit.defaultStart.bChanged != 0;
        case Kind::Patterns:
            return AnyMarked(edit.patterns);
        case Kind::VideoWalls:
            return AnyMarked(edit.walls);
        case Kind::FullScreenSequences:
            // A marked sequence that is not readable does not count, so the answer agrees with
            // what SaveFullscreens writes.
            for (const FullscreenSequences& window : edit.fullscreens)
                for (const FullscreenSequence& sequence : window)
                    if (WrittenBySave(sequence)) return true;
            return false;
    }
    return false;
}

void LayoutRecords::Save(Kind kind, const std::string& owner) {
    switch (kind) {
        case Kind::DefaultStart:
            SaveDefaultStart();
            return;
        case Kind::Patterns:
            SavePatterns(owner);
            return;
        case Kind::VideoWalls:
            SaveWalls();
            return;
        case Kind::FullScreenSequences:
            SaveFullscreens(owner);
            return;
    }
}

void LayoutRecords::SaveDefaultStart() {
    // Kept before the overwrite, and only once in a save: a second call would otherwise keep the
    // copy that the first had already replaced.
    if (!kept_.defaultStart) kept_.defaultStart = g_DefaultStart;
    g_DefaultStart = edit.defaultStart;
    // The throw leaves `kept_` filled, which is what RolledBack needs to restore the saved copy.
    if (!DB::SaveDefaultStart()) throw SaveWriteFailed("SaveDefaultStart");
}

void LayoutRecords::SavePatterns(const std::string& owner) {
    if (!kept_.patterns) kept_.patterns = g_PatternInfo;
    g_PatternInfo = edit.patterns;
    // The rows are the owner's, also when the save made the login user the
    // built-in one: the old owner's rows go with his account.
    for (PatternInfo& p : g_PatternInfo)
        if (!p.sName.empty()) p.sOwner = owner;
    if (!DB::SaveMyPattern(owner)) throw SaveWriteFailed("SaveMyPattern");
}

void LayoutRecords::SaveWalls() {
    if (!kept_.walls) kept_.walls = g_VideoWallInfo;
    // The saved list has the bounds of the working one; should it not, it
    // grows rather than lose a wall.
    if (g_VideoWallInfo.size() < edit.walls.size()) g_VideoWallInfo.resize(edit.walls.size());
    for (size_t w = 0; w < edit.walls.size(); ++w) {
        // Walls are copied one at a time, so an unmarked wall keeps its saved record: with only
        // wall 2 marked, only element 2 is replaced and written.
        if (edit.walls[w].bChanged == 0) continue;
        g_VideoWallInfo[w] = edit.walls[w];
        if (!DB::SaveVideoWall(static_cast<int16_t>(w), 0, -1)) throw SaveWriteFailed("SaveVideoWall");
    }
}

void LayoutRecords::SaveFullscreens(const std::string& owner) {
    if (!kept_.fullscreens) kept_.fullscreens = savedFullscreens_;
    // Makes every `window` index of the loop valid in the saved list too.
    if (savedFullscreens_.size() < edit.fullscreens.size()) savedFullscreens_.resize(edit.fullscreens.size());
    for (size_t window = 0; window < edit.fullscreens.size(); ++window) {
        for (size_t kind = 0; kind < kSequenceKinds; ++kind) {
            const FullscreenSequence& sequence = edit.fullscreens[window][kind];
            if (!WrittenBySave(sequence)) continue;
            FullscreenSequence& saved = savedFullscreens_[window][kind];
            // The mark is copied along with the sequence, so Committed has to clear it in both
            // lists.
            saved = sequence;
            saved.info.UserName = owner;
            if (kSequenceTables[kind].save(owner, saved.info) == 0)
                throw SaveWriteFailed(kSequenceTables[kind].saver);
        }
    }
}

void LayoutRecords::Committed() {
    // Only kinds that this save kept are cleared; a kind that was not saved keeps its marks for a
    // later save.
    if (kept_.defaultStart) edit.defaultStart.bChanged = g_DefaultStart.bChanged = 0;
    if (kept_.patterns) {
        ClearMarks(edit.patterns);
        ClearMarks(g_PatternInfo);
    }
    if (kept_.walls) {
        ClearMarks(edit.walls);
        ClearMarks(g_VideoWallInfo);
    }
    if (kept_.fullscreens) {
        for (auto* windows : {&edit.fullscreens, &savedFullscreens_})
            for (FullscreenSequences& window : *windows) ClearMarks(window);
    }
    kept_ = {};
}

void LayoutRecords::RolledBack() {
    // Only the saved copies go back. The working copies and their marks stay, so the same changes
    // can be saved again.
    if (kept_.defaultStart) g_DefaultStart = std::move(*kept_.defaultStart);
    if (kept_.patterns) g_PatternInfo = std::move(*kept_.patterns);
    if (kept_.walls) g_VideoWallInfo = std::move(*kept_.walls);
    if (kept_.fullscreens) savedFullscreens_ = std::move(*kept_.fullscreens);
    // Needed even after the moves: an optional that was moved from still holds a value, and the
    // next save would then skip keeping the current saved copy.
    kept_ = {};
}
