// The settings of the login user that name a user pattern, and the one rule
// both programs bring them in line by when patterns go, take other ids or
// get a new name:
//   - the video walls (only with more than one monitor): the pattern a wall
//     shows (sDS_Pattern) and the wall's pattern sequence (sSEQPatternList),
//     both by name;
//   - the full-screen windows' sequences by pattern (PatternList of each
//     window's row), by pattern id;
//   - the main viewer's start settings: the start pattern and the start
//     sequence (sStartPatternName, sSEQPatternList), by name, and each
//     full-screen window's start kind.
// A sequence list needs two entries to be of use: one cut down below two
// is emptied, and what would start it falls back (a wall to its fixed
// split 9, the start sequence "by pattern" to all channels, a full-screen
// window's start kind "by pattern" to none).
//
// What became of the patterns is a PatternFate: one pattern deleted by the
// main viewer (AfterDeletion), or the patterns a clean-up of the setup
// program dropped before it compacted the list (AfterCompaction). The
// Clean... functions work on the values they are handed; CheckPatternStatus
// and RenamePatternReferences run them over a PatternRefs, whose seams load
// and save, so a test runs everything on plain values.
//
// Everything runs on the UI thread.
#pragma once

#include "common/config/Module_DB_Access_FullscreenSEQ.h"
#include "common/runtime/PatternInfo.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct DefaultStartInfo;
struct VideoWallInfo;

namespace patternrefs {

// One system-log line (the description; the source is the caller's).
using Log = std::function<void(const std::string& description)>;

// Whether a name still names a pattern, and the id that an entry of a
// full-screen list (an id of the list as it was) stands for now; none when
// its pattern is gone.
struct PatternFate {
    std::function<bool(const std::string& name)> named;
    std::function<std::optional<int64_t>(int64_t id)> renumbered;
};

// Pattern `id` named `name` was deleted from `before`, which was compacted
// into `after`: that name and that id go; every other id takes the id its
// pattern has in `after`, and an id no named pattern of `before` bears
// stays. The fate refers to both lists: they outlive it.
PatternFate AfterDeletion(int16_t id, const std::string& name, const std::vector<PatternInfo>& before,
                          const std::vector<PatternInfo>& after);

// `before` lost patterns and was compacted into `after`: a name stays when
// a pattern of `after` bears it (exactly, with case); an id stays when the
// first pattern of `before` with that id has a name that a pattern of
// `after` bears, and it becomes the id of the first such pattern. The fate
// refers to both lists: they outlive it.
PatternFate AfterCompaction(const std::vector<PatternInfo>& before, const std::vector<PatternInfo>& after);

// A sequence list ("," between entries) after its entries were tested:
// those that pass `keep`, in their order; nothing when fewer than two pass.
struct PrunedList {
    std::string list;
    bool dropped = false;  // an entry failed
    bool usable = false;   // two or more passed
};
PrunedList PruneSequenceList(const std::string& list, const std::function<bool(const std::string&)>& keep);

// What the clean-up of one setting did.
struct Cleaned {
    bool referencesChanged = false;  // a reference went, or an id became another
    bool altered = false;            // a field of the setting holds another value
    bool startKindReset = false;     // a full-screen window's start kind fell back
};

// Start kind `kind` of full-screen window `window` in `startKinds`
// (DefaultStartInfo::FullScreenSEQ) falls back to 0 (none); true when the
// window started so.
bool FallBackStartKind(std::vector<int16_t>& startKinds, int16_t window, int16_t kind);

// The references of one wall, and of the start settings.
Cleaned CleanWall(VideoWallInfo& wall, const PatternFate& fate);
Cleaned CleanStart(DefaultStartInfo& start, const PatternFate& fate);

// The PatternList of a full-screen window's sequence by pattern, when it is
// not empty. An entry that is no number goes, with one line to `log`. When
// the list is emptied and the window (record.FullscreenID) starts "by
// pattern" in `startKinds` (DefaultStartInfo::FullScreenSEQ; none: not
// looked at), its start kind becomes 0.
Cleaned CleanFullscreen(SEQByPatternInfo& record, const PatternFate& fate, std::vector<int16_t>* startKinds,
                        const Log& log);

struct PatternRefs {
    std::vector<VideoWallInfo>* walls = nullptr;
    DefaultStartInfo* start = nullptr;
    int monitorCount = 1;
    int fullScreenWindows = 0;
    // The stored sequence by pattern of full-screen window f.
    std::function<SEQByPatternInfo(int16_t f)> loadFullscreen;
    std::function<void(int16_t wall)> saveWall;
    std::function<void(const SEQByPatternInfo& record)> saveFullscreen;
    std::function<void()> saveStart;
    Log log;
};

// Pattern iPatternID (its id before the deletion) named sPatternName was
// deleted: `before` is the list as it was, `after` the compacted list.
// Every reference to it goes, the full-screen lists are renumbered to the
// compacted ids, and each setting whose references changed is saved (the
// start kinds go with the start settings' next save).
void CheckPatternStatus(int16_t iPatternID, const std::string& sPatternName,
                        const std::vector<PatternInfo>& before, const std::vector<PatternInfo>& after,
                        PatternRefs& refs);

// Pattern oldName is now called newName: the references by name follow it,
// each setting saved when it changed (the ids of the full-screen lists
// stay as they are).
void RenamePatternReferences(const std::string& oldName, const std::string& newName, PatternRefs& refs);

}  // namespace patternrefs
