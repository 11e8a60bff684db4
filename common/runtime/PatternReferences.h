// The settings of the login user that name a user pattern, brought in line
// when a pattern goes or gets a new name:
//   - the video walls (only with more than one monitor): the pattern a wall
//     shows (sDS_Pattern) and the wall's pattern sequence (sSEQPatternList),
//     both by name;
//   - the full-screen windows' sequences by pattern (PatternList of each
//     window's stored row), by pattern id;
//   - the main viewer's start settings: the start pattern and the start
//     sequence (sStartPatternName, sSEQPatternList), by name, and each
//     full-screen window's start kind.
// A sequence list needs two entries to be of use: one cut down below two
// is emptied, and what would start it falls back (a wall to its fixed
// split 9, the start kind "by pattern" to none).
//
// CheckPatternStatus works on the lists and settings it is handed and saves
// through the seams, so a test runs it on plain values; GlobalPatternRefs
// hands it the login user's settings in memory and the database stores.
//
// Everything runs on the UI thread.
#pragma once

#include "common/config/Module_DB_Access_FullscreenSEQ.h"
#include "common/runtime/PatternInfo.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct DefaultStartInfo;
struct VideoWallInfo;

// The pattern list as it was just before the last deletion (old ids).
extern std::vector<PatternInfo> g_PatternInfoOld;

namespace mainviewer {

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
    // One system-log line (the description; the source is the caller's).
    std::function<void(const std::string& description)> log;
};

// The login user's settings and the database's stores; log lines go out as
// "Q_NVR" with the source "Form_MainViewer -CheckPatternStatus".
PatternRefs GlobalPatternRefs();

// Pattern iPatternID (its id before the deletion) named sPatternName was
// deleted: `before` is the list as it was (g_PatternInfoOld), `after` the
// compacted list. Every reference to it goes, the full-screen lists are
// renumbered to the compacted ids, and each setting changed is saved.
void CheckPatternStatus(int16_t iPatternID, const std::string& sPatternName,
                        const std::vector<PatternInfo>& before, const std::vector<PatternInfo>& after,
                        PatternRefs& refs);

// Pattern oldName is now called newName: the references by name follow it,
// each setting saved when it changed (the ids of the full-screen lists
// stay as they are).
void RenamePatternReferences(const std::string& oldName, const std::string& newName, PatternRefs& refs);

}  // namespace mainviewer
