/*
 * Shows the saved live-view patterns as a sorted list and applies, creates, renames and deletes
 * them. The rows are a view of g_PatternInfo: a row for a saved pattern carries, as text, that
 * pattern's index there, so sorting does not lose the link. Adding or renaming opens a name box;
 * Commit saves its text and Abandon drops it, and both then rebuild the rows through
 * Grid_Pattern_Set. Row 0 is the header, so selected row n is rows[n - 1]. The grid, the log and
 * the callbacks come in through the seams, and Changed reports new state.
 */
#include "client/viewer/PatternList.h"

#include "client/grid/LiveGrid.h"
#include "common/config/Module_DB_Access_DefaultStart.h"
#include "common/config/Module_DB_Access_FullScreen.h"
#include "common/config/Module_DB_Access_Pattern.h"
#include "common/config/Module_DB_Access_ScreenLayout.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/Module_GetMonitorInfo.h"
#include "common/runtime/Module_Log.h"
#include "common/runtime/Module_PublicFunction_Lang.h"

#include <algorithm>
#include <charconv>
#include <exception>
#include <optional>

// The pattern list as it stood before a deletion; Delete fills it so that references can be
// compared with the new list.
std::vector<PatternInfo> g_PatternInfoOld;

namespace mainviewer {

namespace {

constexpr const char* kRefsTitle = "Q_NVR";
constexpr const char* kRefsSource = "Form_MainViewer -CheckPatternStatus";

constexpr int16_t kDeletedSplit = 16;
constexpr const char* kCreatedSuffix = " Pattern Created!";
constexpr const char* kDeletedSuffix = " Pattern Delete!";
// Splits a row may apply, kept as text because they are compared with the row's split text
// exactly.
constexpr const char* kPatternSplits[] = {"1", "4", "6", "9", "13", "16", "25", "36", "64"};

// The whole text must be a number: "12" and "1.5" count, while "12a" fails the end check and " 7"
// fails at the leading space. An empty name is no number.
std::optional<double> PatternNameNumber(const std::string& text) {
    if (text.empty()) return std::nullopt;
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

// The grid's generic order: names that read as numbers compare as numbers
// (and come first), the others as text.
bool PatternNameBefore(const PatternRow& a, const PatternRow& b) {
    // So "2" comes before "10", and both come before "Lobby". As plain text, "10" would come
    // first.
    const auto na = PatternNameNumber(a.name);
    const auto nb = PatternNameNumber(b.name);
    if (na && nb) return *na < *nb;
    if (na || nb) return bool(na);
    return a.name < b.name;
}

}  // namespace

// Walls and start are pointers to the live globals, while the monitor and full-screen counts are
// copied now. The bundle is therefore built for each use rather than kept.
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
    // Saves under the user name inside the record, whereas loading asks for the logged-in user.
    refs.saveFullscreen = [](const SEQByPatternInfo& record) {
        Module_DB_Access::SaveFullscreenSEQByPattern(record.UserName, record);
    };
    refs.saveStart = [] { Module_DB_Access::SaveDefaultStart(); };
    refs.log = [](const std::string& description) {
        Module_Log::LogSave(kRefsTitle, Module_Log::kLogSys, g_LoginUser, kRefsSource, description);
    };
    return refs;
}

PatternList::PatternList(Seams seams) : m_seams(std::move(seams)) {}

void PatternList::Log(const char* procedure, const std::string& description) const {
    if (m_seams.log) m_seams.log(std::string("Form_MainViewer - ") + procedure, description);
}

void PatternList::Changed() const {
    if (m_seams.changed) m_seams.changed();
}

// A supplied source of references takes precedence over the globals.
PatternRefs PatternList::Refs() const {
    return m_seams.refs ? m_seams.refs() : GlobalPatternRefs();
}

// Asks the seam first, then the grid's pane; with neither, the tile counts as showing no channel
// (-1).
int32_t PatternList::TileChannel(int tile) const {
    if (m_seams.tileChannel) return m_seams.tileChannel(tile);
    return m_seams.grid ? m_seams.grid->Pane(tile).lCurrentChannel() : -1;
}

// Turns the selected row into an index in g_PatternInfo and leaves position alone on failure. Row
// 3 reads rows[2]; if its position text is "7", at least 8 patterns must exist.
bool PatternList::CurrentPosition(size_t& position) const {
    if (m_state.row <= 0 || size_t(m_state.row) > m_state.rows.size()) return false;
    const auto p = livegrid::ListEntryNumber(m_state.rows[size_t(m_state.row - 1)].position);
    if (!p || *p < 0 || size_t(*p) >= g_PatternInfo.size()) return false;
    position = size_t(*p);
    return true;
}

void PatternList::Grid_Pattern_Set() {
    try {
        m_state.rows.clear();
        for (size_t i = 0; i < g_PatternInfo.size(); ++i) {
            const PatternInfo& p = g_PatternInfo[i];
            // Elements without a name get no row, but i still counts them, so the stored position
            // stays the true index.
            if (p.sName.empty()) continue;
            m_state.rows.push_back(
                {std::to_string(p.iID), std::to_string(p.iSplit), p.sName, std::to_string(i)});
        }
        // Stable, so names that compare equal, such as "1" and "1.0", keep their order from
        // g_PatternInfo.
        std::stable_sort(m_state.rows.begin(), m_state.rows.end(), PatternNameBefore);
        // Each rebuild drops the selection back to the header, so callers must read the selected
        // row before calling this.
        m_state.row = 0;
        m_state.col = 2;
        ++m_state.generation;
        // Asks about one line more than there are patterns: 5 rows ask about 6. This can only hide
        // the add button; Delete shows it again.
        if (m_seams.pageFull && m_seams.pageFull(int(m_state.rows.size()) + 1)) m_state.addVisible = false;
    } catch (const std::exception& e) {
        Log("Grid_Pattern_Set", e.what());
    }
    Changed();
}

void PatternList::SelectCell(int row, int col) {
    // Row may be the header (0) up to the last row; the column is taken as given.
    m_state.row = std::clamp(row, 0, int(m_state.rows.size()));
    m_state.col = col;
}

void PatternList::Grid_Pattern_Click() {
    try {
        // The header names no pattern: the live grid stays as it is.
        if (m_state.row <= 0 || size_t(m_state.row) > m_state.rows.size() || !m_seams.grid) return;
        const PatternRow& r = m_state.rows[size_t(m_state.row - 1)];
        livegrid::LiveGrid& grid = *m_seams.grid;
        // Lives to the end of the try block, so the reset, the connection and the new layout all
        // fall within one update.
        const livegrid::LiveGrid::Update batch(grid);
        // Comes before the layout check, so a row without a usable layout still leaves the tiles
        // reset.
        grid.ResetAllTiles();
        const bool known = std::any_of(std::begin(kPatternSplits), std::end(kPatternSplits),
                                       [&](const char* s) { return r.split == s; });
        const auto position = livegrid::ListEntryNumber(r.position);
        if (known && position) {
            // The split is read without its own check because known has already limited it to the
            // listed number texts.
            const auto split = int16_t(*livegrid::ListEntryNumber(r.split));
            int32_t start = int32_t(*position);
            grid.Video_Connect(1, start, split, "");
            grid.ComponentLocation(split, 0);
            // Both splits are set together, so the grid does not keep an earlier split to go back
            // to.
            grid.iSplitMode = grid.iPrevSplit = split;
        } else {
            Log("Grid_Pattern_Click", "row " + std::to_string(m_state.row) + " holds no layout");
        }
        grid.SetAllOsdSizes();
    } catch (const std::exception& e) {
        Log("Grid_Pattern_Click", e.what());
    }
    Changed();
}

void PatternList::Grid_Pattern_DblClick() {
    // Only the name column (2) of a real row can be edited.
    if (m_state.col != 2 || m_state.row <= 0 || size_t(m_state.row) > m_state.rows.size()) return;
    const PatternRow& r = m_state.rows[size_t(m_state.row - 1)];
    m_state.nameBoxText = r.name;
    // Remembered so that Commit accepts the unchanged name instead of finding it taken by the
    // pattern itself.
    m_sOldPatternName = r.name;
    m_state.nameBoxVisible = true;
    // The tag decides what Commit does: a position means rename, an empty tag means create.
    m_state.nameBoxTag = r.position;
    Changed();
}

void PatternList::Img_Pattern_Click(int16_t Index) {
    try {
        if (Index == 0) {
            m_sOldPatternName.clear();
            // Without a PTZ recorder no row is added, and the return also skips Changed.
            if (!m_seams.hasPtzRecorders || !m_seams.hasPtzRecorders()) return;
            const auto split = m_seams.grid ? m_seams.grid->iSplitMode : int16_t(0);
            // A provisional row only: g_PatternInfo gets the pattern when Commit runs. With 4
            // patterns stored, the row shows number 5.
            m_state.rows.push_back({std::to_string(g_PatternInfo.size() + 1), std::to_string(split), "", ""});
            m_state.row = int(m_state.rows.size());
            m_state.col = 2;
            m_state.nameBoxText.clear();
            m_state.nameBoxTag.clear();
            m_state.nameBoxVisible = true;
            // Held off while the new row is being named; Commit and Abandon enable it again.
            m_state.addEnabled = false;
            ++m_state.generation;
        } else if (Index == 1) {
            Delete();
        }
    } catch (const std::exception& e) {
        Log("Img_Pattern_Click", e.what());
    }
    Changed();
}

void PatternList::Delete() {
    m_sOldPatternName.clear();
    m_state.addVisible = true;
    // Abandon rebuilds the rows and so resets the selection to the header.
    if (m_state.nameBoxVisible) Abandon();
    size_t p = 0;
    if (!CurrentPosition(p)) return;
    // Copied before the element is changed, because CheckPatternStatus at the end needs the list
    // as it was.
    g_PatternInfoOld = g_PatternInfo;
    PatternInfo& element = g_PatternInfo[p];
    const int16_t id = element.iID;
    // A copy and not a reference: the element's name is cleared below, but the log line and the
    // reference check still need it.
    const std::string name = element.sName;
    if (name.empty()) return;
    element.iSplit = kDeletedSplit;
    element.sCHSequence.clear();
    element.sOwner.clear();
    Module_DB_Access::DelMyPattern(g_LoginUser, name);
    if (m_seams.systemLogRec) m_seams.systemLogRec(name + kDeletedSuffix);
    g_PatternInfo[p].sName.clear();
    ::RedimPattern(g_PatternInfo);
    // Saved after the name is cleared and the list resized, so the stored list matches the one the
    // rows are rebuilt from.
    Module_DB_Access::SaveMyPattern(g_LoginUser);
    Grid_Pattern_Set();
    PatternRefs refs = Refs();
    patternrefs::CheckPatternStatus(id, name, g_PatternInfoOld, g_PatternInfo, refs);
}

void PatternList::SetNameText(const std::string& text) {
    m_state.nameBoxText = text;
}

void PatternList::TxtPatternName_KeyPress(int16_t& KeyAscii) {
    // Other keys, and Enter with the box closed, do nothing.
    if (KeyAscii != kEnter || !m_state.nameBoxVisible) return;
    try {
        Commit();
    } catch (const std::exception& e) {
        Log("TxtPatternName_KeyPress", e.what());
    }
    Changed();
}

void PatternList::Commit() {
    const std::string text = m_state.nameBoxText;
    if (m_state.row > 0 && size_t(m_state.row) <= m_state.rows.size())
        m_state.rows[size_t(m_state.row - 1)].name = text;
    // An empty name saves nothing and leaves the box open.
    if (text.empty()) return;
    // The duplicate test is exact and case-sensitive, and is skipped when a rename keeps the old
    // name. On a clash the box is emptied and stays open for another try.
    if (text != m_sOldPatternName) {
        const bool taken = std::any_of(g_PatternInfo.begin(), g_PatternInfo.end(), [&](const PatternInfo& p) {
            return !p.sName.empty() && p.sName == text;
        });
        if (taken) {
            m_state.nameBoxText.clear();
            if (m_seams.showInfo)
                m_seams.showInfo(Module_PublicFunction::GetLangText(kNameRepeatText),
                                 Module_PublicFunction::GetLangText(kInformationCaption));
            return;
        }
    }
    if (!m_state.nameBoxTag.empty()) {
        const auto p = livegrid::ListEntryNumber(m_state.nameBoxTag);
        // Thrown before g_PatternInfo is touched; TxtPatternName_KeyPress catches and logs it.
        if (!p || *p < 0 || size_t(*p) >= g_PatternInfo.size())
            throw std::runtime_error("no pattern at position " + m_state.nameBoxTag);
        // The old name is copied before it is overwritten, since references elsewhere are found by
        // it.
        const std::string old = g_PatternInfo[size_t(*p)].sName;
        g_PatternInfo[size_t(*p)].sName = text;
        PatternRefs refs = Refs();
        patternrefs::RenamePatternReferences(old, text, refs);
    } else {
        const int16_t split = m_seams.grid ? m_seams.grid->iSplitMode : int16_t(0);
        std::string channels;
        // Takes the channels shown now, not those at the time the row was added. Split 4 over
        // channels 3, 0, none and 12 gives "3,0,-1,12".
        for (int i = 0; i < split && i < livegrid::kTiles; ++i) {
            if (i > 0) channels += ',';
            channels += std::to_string(TileChannel(i));
        }
        PatternInfo added;
        added.iID = int16_t(g_PatternInfo.size() + 1);
        added.sName = text;
        added.iSplit = split;
        added.sCHSequence = channels;
        added.sOwner = g_LoginUser;
        g_PatternInfo.push_back(std::move(added));
        if (m_seams.systemLogRec) m_seams.systemLogRec(text + kCreatedSuffix);
    }
    ::RedimPattern(g_PatternInfo);
    Module_DB_Access::SaveMyPattern(g_LoginUser);
    // Set before the rebuild, because Grid_Pattern_Set ends with Changed and observers should then
    // find the box closed.
    m_state.addEnabled = true;
    m_state.nameBoxVisible = false;
    Grid_Pattern_Set();
}

// Rebuilding from g_PatternInfo is what removes a provisional row, as it was never stored there.
void PatternList::Abandon() {
    m_state.nameBoxVisible = false;
    m_state.addEnabled = true;
    Grid_Pattern_Set();
}

// Losing the focus counts as giving up the edit, unless the caller has already cancelled the move.
// No Changed is needed here, as the rebuild reports it.
void PatternList::TxtPatternName_Validate(bool& Cancel) {
    if (Cancel || !m_state.nameBoxVisible) return;
    try {
        Abandon();
    } catch (const std::exception& e) {
        Log("TxtPatternName_Validate", e.what());
    }
}

}  // namespace mainviewer
