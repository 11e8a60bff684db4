/*
 * Rotates the video walls through their pattern lists and puts their earlier layouts back
 * afterwards. Start saves each wall's split and channels in global tables and enables the timer
 * through a seam; Stop disables it and writes the saved values into the wall records. In between,
 * Tick decides whether a step is due and Step hands one name per wall to that wall's window.
 * Positions, hold flags and saved layouts sit in parallel global tables indexed by wall, so they
 * outlive a single run, and only the time of the last step is kept in the object.
 */
#include "client/wall/WallSequence.h"

#include "client/grid/LiveGridSeams.h"
#include "client/grid/PaneChannels.h"
#include "client/service/ServiceLogic.h"
#include "client/startup/StartupGlobals.h"
#include "client/wall/IWallWindow.h"
#include "common/config/Module_DB_Access.h"
#include "common/config/Module_DB_Access_FullScreen.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/Module_Log.h"
#include "platform/rt/Clock.h"

#include <algorithm>
#include <span>
#include <stdexcept>

namespace wall {

// Only entries made up entirely of spaces are dropped; blanks around a real name are not cut here.
// "A, ,B" gives two names, which is also the count that decides whether a wall rotates at all.
std::vector<std::string> SequenceNames(const std::string& list) {
    std::vector<std::string> names;
    if (list.empty()) return names;
    for (std::string& name : Module_DB_Access::SplitText(list, ','))
        if (name.find_first_not_of(' ') != std::string::npos) names.push_back(std::move(name));
    return names;
}

// With three names, position 2 gives 1 and position 0 wraps to 2. Position 5 gives 4, which is no
// index, hence -1; an empty list gives -1 for every position.
int LastShownIndex(int16_t position, size_t names) {
    const int c = position <= 0 ? int(names) - 1 : position - 1;
    return c >= 0 && size_t(c) < names ? c : -1;
}

bool StartsInSequence(const VideoWallInfo& rec) {
    return rec.iDS_DisplayMode == 1 && SequenceNames(rec.sSEQPatternList).size() >= 2;
}

void BuildWallCHList(int16_t wall) {
    VideoWallInfo& rec = g_VideoWallInfo.at(size_t(wall));
    rec.Channel.fill(-1);
    livegrid::FillConfiguredChannels(std::span<int32_t>(rec.Channel), std::max<int>(rec.iSplit, 0));
}

WallSequence::WallSequence(Seams seams) : m_seams(std::move(seams)) {}

void WallSequence::Log(const std::string& source, const std::string& description) const {
    if (m_seams.log) {
        m_seams.log(source, description);
    } else {
        Module_Log::LogError(source, description);
    }
}

bool WallSequence::Running() const {
    return m_seams.timerEnabled && m_seams.timerEnabled();
}

// The shortest table sets the limit, so the loops over walls can index all five tables without
// checking each one.
int WallSequence::Walls() const {
    const size_t n = std::min({g_VideoWallInfo.size(), g_WallSEQPos.size(), g_WallSEQFlag.size(),
                               g_WallSavedSplit.size(), g_WallSavedChannels.size(), size_t(kSequenceWalls)});
    return int(n);
}

IWallWindow* WallSequence::OpenWindow(int16_t wall) const {
    // The cast turns a negative wall into a huge number, so this one comparison refuses both ends
    // of the range.
    if (size_t(wall) >= g_VideoWallOpen.size() || g_VideoWallOpen[size_t(wall)] == 0) return nullptr;
    return m_seams.wall ? m_seams.wall(wall) : nullptr;
}

void WallSequence::SaveLayout(int16_t wall) {
    const VideoWallInfo& rec = g_VideoWallInfo.at(size_t(wall));
    std::string& saved = g_WallSavedChannels.at(size_t(wall));
    // Cleared first because an empty text is the mark for "no layout saved", on which Stop falls
    // back to the configured channels.
    saved.clear();
    g_WallSavedSplit.at(size_t(wall)) = rec.iSplit;
    // A window that has laid out nothing yet shows no layout to give back.
    const IWallWindow* window = OpenWindow(wall);
    if (window && window->SplitTmp() == 0) {
        g_WallSavedSplit[size_t(wall)] = 0;
        return;
    }
    const int split = std::clamp<int>(rec.iSplit, 0, int(rec.Channel.size()));
    // Split 4 with channels 3, 7, none and 12 is saved as "3,7,-1,12"; empty cells are written
    // too, so each channel returns to its own pane.
    for (int j = 0; j < split; ++j) saved += (j ? "," : "") + std::to_string(rec.Channel[size_t(j)]);
}

void WallSequence::DigitalZoomOff(int16_t wall) const {
    IWallWindow* window = OpenWindow(wall);
    if (!window) return;
    for (int p = 0; p < kPanes; ++p) window->Tile(p).SetbDigiPTZ_On(false);
}

void WallSequence::Start(By by, std::optional<int16_t> dwell) {
    // Read before the timer is enabled; afterwards every start would look like one made during a
    // run, and no layout would be saved.
    const bool wasRunning = Running();
    if (dwell) g_WallSEQDwell = *dwell;
    if (m_seams.setTimer) m_seams.setTimer(true);
    m_lVWSEQBeginTime.reset();
    // The layouts to give back are those from before this run.
    if (wasRunning) return;
    for (int16_t i = 0; i < int16_t(Walls()); ++i) {
        try {
            // An automatic start skips this, so a wall that was held stays held and the others go
            // on from their old positions.
            if (by == By::Console) {
                g_WallSEQFlag[size_t(i)] = 0;
                g_WallSEQPos[size_t(i)] = 0;
            }
            SaveLayout(i);
            DigitalZoomOff(i);
        } catch (const std::exception& e) {
            Log(kSource, "Start, wall " + std::to_string(i + 1) + ": " + e.what());
        }
    }
}

void WallSequence::Stop() {
    if (m_seams.setTimer) m_seams.setTimer(false);
    for (int16_t i = 0; i < int16_t(Walls()); ++i) {
        try {
            const std::string& saved = g_WallSavedChannels[size_t(i)];
            if (saved.empty()) {
                BuildWallCHList(i);
                continue;
            }
            VideoWallInfo& rec = g_VideoWallInfo[size_t(i)];
            // Emptying all cells first keeps channels of the last pattern shown from surviving
            // beyond the restored split.
            rec.Channel.fill(-1);
            rec.iSplit = g_WallSavedSplit[size_t(i)];
            const std::vector<std::string> cells = Module_DB_Access::SplitText(saved, ',');
            for (size_t j = 0;
                 j < cells.size() && j < size_t(std::max<int>(rec.iSplit, 0)) && j < rec.Channel.size();
                 ++j) {
                // Written by Start from the record's own numbers.
                rec.Channel[j] = std::stoi(cells[j]);
            }
        } catch (const std::exception& e) {
            Log(kSource, "Stop, wall " + std::to_string(i + 1) + ": " + e.what());
        }
    }
}

void WallSequence::Tick() {
    if (g_bClosing != 0) return;
    const std::chrono::microseconds now = rt::GetClock().Monotonic();
    if (m_lVWSEQBeginTime && now - *m_lVWSEQBeginTime < std::chrono::seconds(g_WallSEQDwell)) return;
    if (m_seams.isBusy && m_seams.isBusy()) return;
    // Set only after the busy check, so a step that has to wait stays due. With a dwell of 20 s
    // and a step at 100.0 s, a control busy until 120.5 s delays the step to the tick at 120.6 s,
    // and the next is due at 140.6 s. Setting it before the loop also means a failing wall waits a
    // full dwell instead of failing again on every tick.
    m_lVWSEQBeginTime = now;
    for (int16_t i = 0; i < int16_t(Walls()); ++i) {
        try {
            Step(i);
        } catch (const std::exception& e) {
            Log(kTickSource, "wall " + std::to_string(i + 1) + ": " + e.what());
        }
    }
}

void WallSequence::Step(int16_t wall) {
    IWallWindow* window = OpenWindow(wall);
    if (!window) return;
    const std::vector<std::string> names = SequenceNames(g_VideoWallInfo[size_t(wall)].sSEQPatternList);
    const int n = int(names.size());
    if (n < 2) return;
    int16_t& pos = g_WallSEQPos[size_t(wall)];
    const int p = pos;
    if (p >= 0 && p < n) {
        // The position moves first, so a wall whose showing fails still
        // goes on to its next name.
        pos = int16_t(p + 1);
        // With three names, showing index 2 moves the position back to 0.
        if (pos > n - 1) pos = 0;
        if (g_WallSEQFlag[size_t(wall)] == 0) {
            window->PatternVideo_Connect(names[size_t(p)]);
            if (m_seams.patternShown) m_seams.patternShown(wall, names[size_t(p)]);
        }
        return;
    }
    // Reached when the position lies outside the list, for example 5 after the list shrank to
    // three names. This step shows nothing and the first name follows one dwell later.
    if (pos > n - 1) pos = 0;
}

std::optional<std::string> WallSequence::ToggleHold(int16_t wall) {
    int16_t& held = g_WallSEQFlag.at(size_t(wall));
    if (held == 0) {
        held = kFlagTrue;
        return std::nullopt;
    }
    held = 0;
    std::optional<std::string> shown;
    const std::vector<std::string> names = SequenceNames(g_VideoWallInfo.at(size_t(wall)).sSEQPatternList);
    // The position kept moving during the hold, so this is the name the rotation has reached by
    // now, not the one the wall was held on.
    const int c = LastShownIndex(g_WallSEQPos.at(size_t(wall)), names.size());
    if (c >= 0) {
        if (IWallWindow* window = OpenWindow(wall)) window->PatternVideo_Connect(names[size_t(c)]);
        shown = names[size_t(c)];
    }
    DigitalZoomOff(wall);
    return shown;
}

}  // namespace wall
