#include "common/config/PatternReferences.h"

#include "common/config/Module_DB_Access.h"
#include "common/config/Module_DB_Access_DefaultStart.h"
#include "common/config/Module_DB_Access_FullScreen.h"
#include "common/runtime/ListEntry.h"

#include <algorithm>
#include <exception>

namespace patternrefs {

namespace {

constexpr int16_t kStartKindByPattern = 3;
constexpr int16_t kSeqModeByPattern = 2;
constexpr int16_t kWallSplitWithoutSequence = 9;

// A list of names with every `from` entry written as `to`; true when one was.
bool RenameEntries(std::string& list, const std::string& from, const std::string& to) {
    if (list.empty()) return false;
    std::vector<std::string> entries = Module_DB_Access::SplitText(list, ',');
    bool changed = false;
    for (std::string& entry : entries) {
        if (entry != from) continue;
        entry = to;
        changed = true;
    }
    if (changed) list = JoinListEntries(entries);
    return changed;
}

void LogRef(const Log& log, const std::string& description) {
    try {
        if (log) log(description);
    } catch (...) {
    }
}

template <class Step>
void Guarded(const PatternRefs& refs, Step&& step) {
    try {
        step();
    } catch (const std::exception& e) {
        LogRef(refs.log, e.what());
    }
}

// Entry `id` of the list before, as an id of the list after: the first
// pattern before with that id, then the first pattern after with its name.
std::optional<int64_t> RenumberedId(int64_t id, const std::vector<PatternInfo>& before,
                                    const std::vector<PatternInfo>& after) {
    for (const PatternInfo& old : before) {
        if (old.iID != id) continue;
        if (old.sName.empty()) return std::nullopt;
        for (const PatternInfo& now : after)
            if (now.sName == old.sName) return now.iID;
        return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

PatternFate AfterDeletion(int16_t id, const std::string& name, const std::vector<PatternInfo>& before,
                          const std::vector<PatternInfo>& after) {
    PatternFate fate;
    fate.named = [name](const std::string& entry) { return entry != name; };
    fate.renumbered = [id, &before, &after](int64_t entry) -> std::optional<int64_t> {
        if (entry == id) return std::nullopt;
        return RenumberedId(entry, before, after).value_or(entry);
    };
    return fate;
}

PatternFate AfterCompaction(const std::vector<PatternInfo>& before, const std::vector<PatternInfo>& after) {
    PatternFate fate;
    fate.named = [&after](const std::string& entry) {
        return !entry.empty() && std::any_of(after.begin(), after.end(),
                                             [&](const PatternInfo& p) { return p.sName == entry; });
    };
    fate.renumbered = [&before, &after](int64_t entry) { return RenumberedId(entry, before, after); };
    return fate;
}

PrunedList PruneSequenceList(const std::string& list, const std::function<bool(const std::string&)>& keep) {
    PrunedList pruned;
    std::vector<std::string> kept;
    for (std::string& entry : Module_DB_Access::SplitText(list, ',')) {
        if (keep(entry)) {
            kept.push_back(std::move(entry));
        } else {
            pruned.dropped = true;
        }
    }
    pruned.usable = kept.size() >= 2;
    if (pruned.usable) pruned.list = JoinListEntries(kept);
    return pruned;
}

bool FallBackStartKind(std::vector<int16_t>& startKinds, int16_t window, int16_t kind) {
    if (window < 0 || static_cast<size_t>(window) >= startKinds.size()) return false;
    int16_t& start = startKinds[static_cast<size_t>(window)];
    if (start != kind) return false;
    start = 0;
    return true;
}

namespace {

// A setting's pattern by name and its pattern sequence: the pattern goes
// when it names none any more; the sequence is pruned, and one cut below
// two entries is emptied and falls back.
template <typename FallBack>
Cleaned CleanByName(std::string& shown, std::string& sequence, const PatternFate& fate, FallBack&& fallBack) {
    Cleaned cleaned;
    if (!shown.empty() && !fate.named(shown)) {
        shown.clear();
        cleaned.referencesChanged = cleaned.altered = true;
    }
    if (sequence.empty()) return cleaned;
    PrunedList pruned = PruneSequenceList(sequence, fate.named);
    cleaned.referencesChanged |= pruned.dropped;
    if (pruned.usable) {
        cleaned.altered |= pruned.list != sequence;
        sequence = std::move(pruned.list);
    } else {
        sequence.clear();
        fallBack();
        cleaned.altered = true;
    }
    return cleaned;
}

}  // namespace

Cleaned CleanWall(VideoWallInfo& wall, const PatternFate& fate) {
    return CleanByName(wall.sDS_Pattern, wall.sSEQPatternList, fate, [&] {
        wall.iDS_FixDisplayMode = 0;
        wall.iSplit = kWallSplitWithoutSequence;
    });
}

Cleaned CleanStart(DefaultStartInfo& start, const PatternFate& fate) {
    return CleanByName(start.sStartPatternName, start.sSEQPatternList, fate, [&] {
        if (start.iSEQMode == kSeqModeByPattern) start.iSEQMode = 0;
    });
}

Cleaned CleanFullscreen(SEQByPatternInfo& record, const PatternFate& fate, std::vector<int16_t>* startKinds,
                        const Log& log) {
    Cleaned cleaned;
    if (record.PatternList.empty()) return cleaned;
    std::vector<std::string> kept;
    for (const std::string& entry : Module_DB_Access::SplitText(record.PatternList, ',')) {
        const std::optional<int64_t> n = ListEntryNumber(entry);
        if (!n) {
            // Cannot name any pattern: it goes like one that went.
            LogRef(log, "full-screen window " + std::to_string(record.FullscreenID) + ": pattern entry \"" +
                            entry + "\" is no number");
            cleaned.referencesChanged = true;
            continue;
        }
        const std::optional<int64_t> now = fate.renumbered(*n);
        if (!now) {
            cleaned.referencesChanged = true;
        } else if (*now != *n) {
            cleaned.referencesChanged = true;
            kept.push_back(std::to_string(*now));
        } else {
            kept.push_back(entry);
        }
    }
    std::string list;
    if (kept.size() >= 2) {
        list = JoinListEntries(kept);
    } else if (startKinds) {
        cleaned.startKindReset = FallBackStartKind(*startKinds, record.FullscreenID, kStartKindByPattern);
    }
    cleaned.altered = list != record.PatternList;
    record.PatternList = std::move(list);
    return cleaned;
}

namespace {

void CleanWalls(const PatternFate& fate, PatternRefs& refs) {
    if (refs.monitorCount <= 1 || !refs.walls) return;
    for (size_t w = 0; w < refs.walls->size(); ++w) {
        Guarded(refs, [&] {
            if (CleanWall((*refs.walls)[w], fate).referencesChanged && refs.saveWall)
                refs.saveWall(int16_t(w));
        });
    }
}

void CleanFullscreens(const PatternFate& fate, PatternRefs& refs) {
    for (int f = 0; f < refs.fullScreenWindows; ++f) {
        Guarded(refs, [&] {
            if (!refs.loadFullscreen) return;
            SEQByPatternInfo record = refs.loadFullscreen(int16_t(f));
            std::vector<int16_t>* kinds = refs.start ? &refs.start->FullScreenSEQ : nullptr;
            if (CleanFullscreen(record, fate, kinds, refs.log).referencesChanged && refs.saveFullscreen)
                refs.saveFullscreen(record);
        });
    }
}

}  // namespace

void CheckPatternStatus(int16_t iPatternID, const std::string& sPatternName,
                        const std::vector<PatternInfo>& before, const std::vector<PatternInfo>& after,
                        PatternRefs& refs) {
    const PatternFate fate = AfterDeletion(iPatternID, sPatternName, before, after);
    CleanWalls(fate, refs);
    CleanFullscreens(fate, refs);
    if (!refs.start) return;
    Guarded(refs, [&] {
        if (CleanStart(*refs.start, fate).referencesChanged && refs.saveStart) refs.saveStart();
    });
}

void RenamePatternReferences(const std::string& oldName, const std::string& newName, PatternRefs& refs) {
    if (oldName.empty() || oldName == newName) return;
    if (refs.monitorCount > 1 && refs.walls) {
        for (size_t w = 0; w < refs.walls->size(); ++w) {
            Guarded(refs, [&] {
                VideoWallInfo& wall = (*refs.walls)[w];
                bool changed = RenameEntries(wall.sSEQPatternList, oldName, newName);
                if (wall.sDS_Pattern == oldName) {
                    wall.sDS_Pattern = newName;
                    changed = true;
                }
                if (changed && refs.saveWall) refs.saveWall(int16_t(w));
            });
        }
    }
    if (!refs.start) return;
    Guarded(refs, [&] {
        DefaultStartInfo& start = *refs.start;
        bool changed = RenameEntries(start.sSEQPatternList, oldName, newName);
        if (start.sStartPatternName == oldName) {
            start.sStartPatternName = newName;
            changed = true;
        }
        if (changed && refs.saveStart) refs.saveStart();
    });
}

}  // namespace patternrefs
