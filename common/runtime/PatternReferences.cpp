#include "common/runtime/PatternReferences.h"

#include "common/config/Module_DB_Access.h"
#include "common/config/Module_DB_Access_DefaultStart.h"
#include "common/config/Module_DB_Access_FullScreen.h"
#include "common/config/Module_DB_Access_ScreenLayout.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/ListEntry.h"
#include "common/runtime/Module_GetMonitorInfo.h"
#include "common/runtime/Module_Log.h"

#include <exception>
#include <optional>

std::vector<PatternInfo> g_PatternInfoOld;

namespace mainviewer {

namespace {

constexpr int16_t kStartKindByPattern = 3;
constexpr int16_t kSeqModeByPattern = 2;
constexpr int16_t kWallSplitWithoutSequence = 9;
constexpr const char* kRefsTitle = "Q_NVR";
constexpr const char* kRefsSource = "Form_MainViewer -CheckPatternStatus";

std::string JoinRefEntries(const std::vector<std::string>& entries) {
    std::string out;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (i > 0) out += ',';
        out += entries[i];
    }
    return out;
}

// A list of names without `name`; true when an entry went.
struct Rebuilt {
    std::string list;
    bool usable = false;
    bool dropped = false;
};

Rebuilt WithoutName(const std::string& list, const std::string& name) {
    Rebuilt r;
    std::vector<std::string> kept;
    for (std::string& entry : Module_DB_Access::SplitText(list, ',')) {
        if (entry == name) {
            r.dropped = true;
            continue;
        }
        kept.push_back(std::move(entry));
    }
    r.list = JoinRefEntries(kept);
    r.usable = kept.size() >= 2;
    return r;
}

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
    if (changed) list = JoinRefEntries(entries);
    return changed;
}

void LogRef(const PatternRefs& refs, const std::string& description) {
    try {
        if (refs.log) refs.log(description);
    } catch (...) {
    }
}

template <class Step>
void Guarded(const PatternRefs& refs, Step&& step) {
    try {
        step();
    } catch (const std::exception& e) {
        LogRef(refs, e.what());
    }
}

// Entry `id` of the list before the deletion, as an id of the list after it.
std::optional<int16_t> RenumberedId(int64_t id, const std::vector<PatternInfo>& before,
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

void CleanWalls(const std::string& name, PatternRefs& refs) {
    if (refs.monitorCount <= 1 || !refs.walls) return;
    for (size_t w = 0; w < refs.walls->size(); ++w) {
        Guarded(refs, [&] {
            VideoWallInfo& wall = (*refs.walls)[w];
            bool changed = false;
            if (wall.sDS_Pattern == name) {
                wall.sDS_Pattern.clear();
                changed = true;
            }
            if (!wall.sSEQPatternList.empty()) {
                const Rebuilt r = WithoutName(wall.sSEQPatternList, name);
                changed = changed || r.dropped;
                if (r.usable) {
                    wall.sSEQPatternList = r.list;
                } else {
                    wall.sSEQPatternList.clear();
                    wall.iDS_FixDisplayMode = 0;
                    wall.iSplit = kWallSplitWithoutSequence;
                }
            }
            if (changed && refs.saveWall) refs.saveWall(int16_t(w));
        });
    }
}

void CleanFullscreens(int16_t id, const std::vector<PatternInfo>& before,
                      const std::vector<PatternInfo>& after, PatternRefs& refs) {
    for (int f = 0; f < refs.fullScreenWindows; ++f) {
        Guarded(refs, [&] {
            if (!refs.loadFullscreen) return;
            SEQByPatternInfo record = refs.loadFullscreen(int16_t(f));
            if (record.PatternList.empty()) return;
            bool changed = false;
            std::vector<std::string> kept;
            for (const std::string& entry : Module_DB_Access::SplitText(record.PatternList, ',')) {
                const std::optional<int64_t> n = ListEntryNumber(entry);
                if (!n) {
                    // Cannot name any pattern: it goes like the deleted one.
                    LogRef(refs, "full-screen window " + std::to_string(f) + ": pattern entry \"" + entry +
                                     "\" is no number");
                    changed = true;
                    continue;
                }
                if (*n == id) {
                    changed = true;
                    continue;
                }
                const std::optional<int16_t> renumbered = RenumberedId(*n, before, after);
                if (renumbered && *renumbered != *n) {
                    changed = true;
                    kept.push_back(std::to_string(*renumbered));
                } else {
                    kept.push_back(entry);
                }
            }
            if (kept.size() >= 2) {
                record.PatternList = JoinRefEntries(kept);
            } else {
                record.PatternList.clear();
                if (refs.start && size_t(f) < refs.start->FullScreenSEQ.size() &&
                    refs.start->FullScreenSEQ[size_t(f)] == kStartKindByPattern)
                    refs.start->FullScreenSEQ[size_t(f)] = 0;
            }
            if (changed && refs.saveFullscreen) refs.saveFullscreen(record);
        });
    }
}

void CleanStart(const std::string& name, PatternRefs& refs) {
    if (!refs.start) return;
    Guarded(refs, [&] {
        DefaultStartInfo& start = *refs.start;
        bool changed = false;
        if (start.sStartPatternName == name) {
            start.sStartPatternName.clear();
            changed = true;
        }
        if (!start.sSEQPatternList.empty()) {
            const Rebuilt r = WithoutName(start.sSEQPatternList, name);
            changed = changed || r.dropped;
            if (r.usable) {
                start.sSEQPatternList = r.list;
            } else {
                if (start.iSEQMode == kSeqModeByPattern) start.iSEQMode = 0;
                start.sSEQPatternList.clear();
            }
        }
        if (changed && refs.saveStart) refs.saveStart();
    });
}

}  // namespace

PatternRefs GlobalPatternRefs() {
    PatternRefs refs;
    refs.walls = &g_VideoWallInfo;
    refs.start = &g_DefaultStart;
    refs.monitorCount = g_MonitorCount;
    refs.fullScreenWindows = int(g_ScreenFullScreen.size());
    refs.loadFullscreen = [](int16_t f) {
        SEQByPatternInfo record;
        Module_DB_Access::GetMyFullscreenSEQByPattern(g_LoginUser, f, record);
        return record;
    };
    refs.saveWall = [](int16_t w) { Module_DB_Access::SaveVideoWall(w, -1, 0); };
    refs.saveFullscreen = [](const SEQByPatternInfo& record) {
        Module_DB_Access::SaveFullscreenSEQByPattern(record.UserName, record);
    };
    refs.saveStart = [] { Module_DB_Access::SaveDefaultStart(); };
    refs.log = [](const std::string& description) {
        Module_Log::LogSave(kRefsTitle, Module_Log::kLogSys, g_LoginUser, kRefsSource, description);
    };
    return refs;
}

void CheckPatternStatus(int16_t iPatternID, const std::string& sPatternName,
                        const std::vector<PatternInfo>& before, const std::vector<PatternInfo>& after,
                        PatternRefs& refs) {
    CleanWalls(sPatternName, refs);
    CleanFullscreens(iPatternID, before, after, refs);
    CleanStart(sPatternName, refs);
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

}  // namespace mainviewer
