// The console's side of the wall sequence: Start and Stop, holding and
// resuming one wall, the sequencing controls of every wall, the pattern
// list of the current wall with its highlight and row click, and the
// editing of the current wall's list.
//
// Bad input: a pattern whose cells hold fewer numbers than its split, or a
// cell that is no channel number, gives those cells -1; a name no pattern
// bears shows as an empty row, and a following wall showing such a name
// keeps its own split when the console opens.
//
// SEQStatusRefresh(true) follows Start and Stop: a running sequence leaves
// the walls as they are, a stopped one brings each wall back to its record.
// SEQStatusRefresh(false) follows the load's wall frames: a running
// sequence lays each following wall out for the pattern it shows, a stopped
// one keeps the starting splits.
#include "client/grid/PaneChannels.h"
#include "client/service/ServiceLogic.h"
#include "client/startup/StartupGlobals.h"
#include "client/wall/ConsoleLogic.h"
#include "client/wall/IWallWindow.h"
#include "client/wall/WallSequence.h"
#include "common/config/Module_DB_Access_FullScreen.h"
#include "common/runtime/LoadGuard.h"
#include "common/runtime/PatternInfo.h"

namespace wall {

namespace {

constexpr int32_t kTextStart = 117;
constexpr int32_t kTextStop = 118;
constexpr int32_t kTextFewPatterns = 564;  // "Has not enough pattern can be selected!"
constexpr const char* kCancel = "cancel";

bool Held(int16_t wall) {
    return size_t(wall) < g_WallSEQFlag.size() && g_WallSEQFlag[size_t(wall)] != 0;
}

int16_t Position(int16_t wall) {
    return size_t(wall) < g_WallSEQPos.size() ? g_WallSEQPos[size_t(wall)] : int16_t(0);
}

}  // namespace

bool ConsoleLogic::SequenceRunning() const {
    return m_seams.wallSequenceRunning && m_seams.wallSequenceRunning();
}

std::string ConsoleLogic::PatternCaption(const std::string& name) const {
    return Text(kTextPatternName) + ":" + name;
}

// ---------------------------------------------------------------- the pattern list

void ConsoleLogic::Grid_PatternList_Draw() {
    const LoadGuard step([this](const std::string& d) { Log("Grid_PatternList_Draw", d); });
    step([&] { m_patternList.Layout(m_patternGrid, m_editSeqButton); });
}

void ConsoleLogic::PatternList4SEQ(int16_t iIndex) {
    Grid_PatternList_Draw();
    if (iIndex == -1 || !ValidWall(iIndex, "PatternList4SEQ")) return;
    const std::vector<std::string> names = SequenceNames(g_VideoWallInfo[size_t(iIndex)].sSEQPatternList);
    if (names.empty()) return;
    std::vector<PatternListRow> rows(names.size());
    for (size_t k = 0; k < names.size(); ++k)
        for (const PatternInfo& p : g_PatternInfo)
            if (p.sName == names[k]) rows[k] = {std::to_string(p.iSplit), p.sName, false};
    m_patternList.Fill(std::move(rows));
    if (!SequenceRunning()) return;
    const int c = LastShownIndex(Position(iIndex), names.size());
    if (c >= 0) HighLightPattern(iIndex, names[size_t(c)]);
}

void ConsoleLogic::HighLightPattern(int16_t iIndex, const std::string& sPName) {
    const bool follows = iIndex >= 0 && !Held(iIndex) && SequenceRunning();
    m_patternList.Highlight(sPName, follows);
}

void ConsoleLogic::Grid_PatternList4SEQ_Click(int row) {
    if (iScreenIndex == -1 || !FreeWall(iScreenIndex) || !ValidWall(iScreenIndex, "Grid_PatternList4SEQ"))
        return;
    if (row <= 0 || row >= m_patternList.Rows()) return;
    const std::string name = m_patternList.Row(row).name;
    if (name.empty()) return;
    VideoWallInfo& rec = g_VideoWallInfo[size_t(iScreenIndex)];
    rec.Channel.fill(-1);
    HighLightPattern(iScreenIndex, name);
    const PatternInfo* pattern = livegrid::LastPattern(name);
    if (!pattern) return;
    const int16_t s = pattern->iSplit;
    rec.iSplit = s;
    const std::vector<std::string> items = livegrid::PatternItems(pattern->sCHSequence);
    for (int j = 0; j < s && size_t(j) < rec.Channel.size(); ++j) {
        try {
            rec.Channel[size_t(j)] = livegrid::PatternItemChannel(items, j);
        } catch (const std::exception&) {
            rec.Channel[size_t(j)] = -1;
        }
    }
    ChangeSplitMode(iScreenIndex, s);
    ClearBG();
}

// ---------------------------------------------------------------- the sequence

void ConsoleLogic::Cmd_SEQ_Click(int dwellIndex) {
    if (!m_seams.sequence) return;
    if (SequenceRunning()) {
        m_seams.sequence->Stop();
    } else {
        const int16_t dwell = dwellIndex >= 0 && size_t(dwellIndex) < kDwellChoices.size()
                                  ? kDwellChoices[size_t(dwellIndex)]
                                  : g_WallSEQDwell;
        m_seams.sequence->Start(WallSequence::By::Console, dwell);
    }
    SEQStatusRefresh(true);
}

void ConsoleLogic::Img_SEQctl_Click(int16_t wall) {
    if (!m_seams.sequence || !SequenceRunning() || !ValidWall(wall, "Img_SEQctl_Click")) return;
    WallMiniature& w = m_walls[size_t(wall)];
    const bool resumes = Held(wall);
    const std::optional<std::string> shown = m_seams.sequence->ToggleHold(wall);
    w.seqPicture = resumes ? 2 : 1;
    w.patternShown = resumes;
    w.cellsEnabled = !resumes;
    if (resumes) {
        if (shown) {
            w.pattern = PatternCaption(*shown);
            if (wall == iScreenIndex) HighLightPattern(wall, *shown);
        }
        PtzClear();
    }
    ClearBG();
}

void ConsoleLogic::SequenceStepped(int16_t wall, const std::string& name) {
    if (!ValidWall(wall, "SequenceStepped")) return;
    m_walls[size_t(wall)].pattern = PatternCaption(name);
    if (wall == iScreenIndex) HighLightPattern(wall, name);
}

void ConsoleLogic::SEQStatusRefresh(bool keepWalls) {
    const bool running = SequenceRunning();
    m_dwellEnabled = !running;
    m_seqButtonText = running ? kTextStop : kTextStart;
    for (size_t k = 0; k < m_walls.size() && k < g_VideoWallInfo.size(); ++k) {
        const int16_t i = int16_t(k);
        WallMiniature& w = m_walls[k];
        VideoWallInfo& rec = g_VideoWallInfo[k];
        if (!running) {
            w.seqPicture = 1;
            w.cellsEnabled = true;
            w.patternShown = true;
            w.pattern.clear();
            w.seqShown = false;
            // After a Stop every wall goes back to its list; the load has
            // just given each wall its starting split and keeps it.
            if (w.shown && keepWalls) ChangeSplitMode(i, rec.iSplit);
            continue;
        }
        const bool held = Held(i);
        w.cellsEnabled = held;
        w.seqPicture = held ? 1 : 2;
        w.patternShown = !held;
        w.seqShown = true;
        if (held || keepWalls || !w.shown) continue;
        const std::vector<std::string> names = SequenceNames(rec.sSEQPatternList);
        int16_t split = rec.iSplit;
        const int c = LastShownIndex(Position(i), names.size());
        if (c >= 0) {
            if (const PatternInfo* p = livegrid::LastPattern(names[size_t(c)])) {
                split = p->iSplit;
                w.pattern = PatternCaption(names[size_t(c)]);
            }
        }
        ChangeSplitMode(i, split);
    }
    if (running) {
        m_editSeqEnabled = false;
    } else if (iScreenIndex != -1) {
        m_editSeqEnabled = true;
        HighLightPattern(iScreenIndex, "");
    }
    ClearBG();
}

// ---------------------------------------------------------------- editing the list

void ConsoleLogic::Cmd_EditSEQList_Click() {
    if (iScreenIndex == -1 || SequenceRunning() || !ValidWall(iScreenIndex, "Cmd_EditSEQList_Click")) return;
    int small = 0;
    for (const PatternInfo& p : g_PatternInfo) small += p.iSplit <= kPanes;
    if (small < 2) {
        if (m_seams.notice) m_seams.notice(kTextFewPatterns);
        return;
    }
    if (!m_seams.listSelect) return;
    const int16_t wall = iScreenIndex;
    m_seams.listSelect(g_VideoWallInfo[size_t(wall)].sSEQPatternList,
                       [this, wall](const std::string& result) {
                           if (result == kCancel || size_t(wall) >= g_VideoWallInfo.size()) return;
                           g_VideoWallInfo[size_t(wall)].sSEQPatternList = result;
                           if (wall == iScreenIndex) PatternList4SEQ(wall);
                       });
}

}  // namespace wall
