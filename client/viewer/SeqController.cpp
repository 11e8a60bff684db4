/*
 * Steps the live grid through a sequence of pages, each kept for a dwell counted in timer calls. A
 * sequence runs over the channels page by page, over ticked recorder rows or over ticked pattern
 * rows, and optSEQMode selects which. The list builders and option handlers prepare the rows and
 * the enabled states, cmdSEQ_Click toggles the run and fixes the dwell, and timeSEQ_Timer counts
 * and hands over to one of the Step methods. What the widgets show is kept in m_state, and
 * Changed() reports it after a handler's work, also when an exception was caught and logged.
 */
#include "client/viewer/SeqController.h"

#include "client/grid/LiveGrid.h"
#include "common/config/Module_DB_Access.h"
#include "common/config/Module_DB_Access_DefaultStart.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/PatternInfo.h"
#include "streaming/DravikControl.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <optional>

namespace mainviewer {

namespace {

constexpr int16_t kKindAll = 0;
constexpr int16_t kKindZelm = 1;
constexpr int16_t kKindPattern = 2;
constexpr int16_t kDwellLeast = 5;
constexpr int16_t kDwellMost = 300;
constexpr int16_t kKeyBackspace = 8;
// The page sizes a row's split text may name. A row with another text is logged and not shown.
constexpr const char* kSeqRowSplits[] = {"1", "4", "6", "9", "13", "16", "25", "36", "64"};

// The leading digits of a text as a number; none reads 0.
long SeqLeadingNumber(const std::string& text) {
    long v = 0;
    // An empty or all-blank text gives npos here, so the loop is skipped and the result is 0.
    size_t i = text.find_first_not_of(' ');
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        v = v * 10 + (text[i] - '0');
        // Stops a long digit string before it can overflow: v is at most 10,000,009 when the loop
        // ends.
        if (v > 1'000'000) break;
    }
    return v;
}

// The match is exact, so " 4" or "04" gives no size, and stoi sees only texts it can read.
std::optional<int16_t> SeqRowSplit(const std::string& text) {
    for (const char* s : kSeqRowSplits)
        if (text == s) return int16_t(std::stoi(text));
    return std::nullopt;
}

// Rows count from 1 and both ends are included. The caller keeps from at 1 or more and to within
// the list; from above to, as with an empty list, finds nothing.
template <class Row>
std::optional<int32_t> FirstTicked(const std::vector<Row>& rows, int32_t from, int32_t to) {
    for (int32_t r = from; r <= to; ++r)
        if (rows[size_t(r - 1)].checked) return r;
    return std::nullopt;
}

// The next ticked row after `current` (1-based, 0 none), wrapping once.
template <class Row>
std::optional<int32_t> NextTicked(const std::vector<Row>& rows, int32_t current) {
    const auto n = int32_t(rows.size());
    // Also covers a list that became shorter than the remembered row. With rows 2 and 5 of 5
    // ticked and current 5, the search restarts at 1 and gives 2.
    if (current >= n) current = 0;
    if (auto r = FirstTicked(rows, current + 1, n)) return r;
    // The second search includes the current row, so a single ticked row follows itself.
    return FirstTicked(rows, 1, n);
}

template <class Row>
int TickedCount(const std::vector<Row>& rows) {
    return int(std::count_if(rows.begin(), rows.end(), [](const Row& r) { return r.checked; }));
}

}  // namespace

// Lets the grid ask for the channel list of a recorder row by its number. The hook captures this,
// so the controller must stay at its address, and the grid must outlive it because the destructor
// reaches into the grid again.
SeqController::SeqController(Seams seams) : m_seams(std::move(seams)) {
    if (m_seams.grid)
        m_seams.grid->GetHooks().zelmSeqRow = [this](int32_t row) -> std::optional<std::string> {
            // A row number from before a rebuild may no longer exist; it gets no list instead of
            // an access past the end.
            if (row < 1 || size_t(row) > m_state.zelmRows.size()) return std::nullopt;
            return m_state.zelmRows[size_t(row - 1)].channels;
        };
}

SeqController::~SeqController() {
    // Without this the grid would keep a callback into a destroyed object.
    if (m_seams.grid) m_seams.grid->GetHooks().zelmSeqRow = nullptr;
}

void SeqController::Log(const char* procedure, const std::string& description) const {
    if (m_seams.log) m_seams.log(std::string("Form_MainViewer - ") + procedure, description);
}

void SeqController::Changed() const {
    if (m_seams.changed) m_seams.changed();
}

// The smallest page that holds n channels: 5 gives 6, 10 gives 13, 37 gives 64. No channel at all
// still gives a page of 1.
int16_t SeqController::ZelmRowSplit(int n) {
    if (n <= 1) return 1;
    for (int16_t s : {4, 6, 9, 13, 16, 25, 36})
        if (n <= s) return s;
    return 64;
}

// Returns an index into kViewSizes, not a size; -1 means fewer than two channels, so nothing to
// step through. The loop keeps the last index that fits, which relies on the sizes being in
// ascending order.
int16_t SeqController::LargestViewOption(int n) {
    if (n < 2) return -1;
    // The largest page size strictly smaller than n.
    int16_t k = 0;
    for (int16_t i = 0; i < 6; ++i)
        if (kViewSizes[i] < n) k = i;
    return k;
}

int16_t SeqController::ConfiguredChannels() const {
    int16_t n = 0;
    for (int32_t g = 0; g < Module_DB_Access::kMaxZelm * Module_DB_Access::kMaxChannel; ++g)
        n += livegrid::LiveGrid::IsConfigured(g);
    return n;
}

// ---------------------------------------------------------------- lists

void SeqController::ListZelmSEQ_Set() {
    // A rebuild drops the ticks. Recorders without an address get no row, so row position and
    // recorder number can differ: with only recorders 1 and 3 set up, row 2 has the number "3".
    try {
        m_state.zelmRows.clear();
        ++m_state.generation;
        for (int r = 0; r < Module_DB_Access::kMaxZelm; ++r) {
            const ZelmInfo& z = g_ZelmInfo[size_t(r)];
            if (z.sZelm_IP.empty()) continue;
            // Keeps the global channel number g, recorder index times kMaxChannel plus channel,
            // inside this recorder's own block.
            const int count = std::clamp<int>(z.iZelm_Maxchannel, 0, Module_DB_Access::kMaxChannel);
            std::vector<std::string> entries;
            for (int c = 0; c < count; ++c) {
                const int32_t g = r * Module_DB_Access::kMaxChannel + c;
                if (livegrid::LiveGrid::IsConfigured(g)) entries.push_back(std::to_string(g));
            }
            const int configured = int(entries.size());
            // Configured channels move to the front and "-1" fills the rest. Four channels on the
            // first recorder with 0 and 2 configured give "0,2,-1,-1", and the page size is taken
            // from the 2 configured ones, so it is 4.
            entries.resize(size_t(count), "-1");
            std::string list;
            for (size_t i = 0; i < entries.size(); ++i) list += (i > 0 ? "," : "") + entries[i];
            m_state.zelmRows.push_back(
                {false, std::to_string(r + 1), z.sZelm_Name, std::to_string(ZelmRowSplit(configured)), list});
        }
    } catch (const std::exception& e) {
        Log("ListZelmSEQ_Set", e.what());
    }
    Changed();
}

void SeqController::ListPatternSEQ_Set() {
    try {
        m_state.patternRows.clear();
        ++m_state.generation;
        for (size_t i = 0; i < g_PatternInfo.size(); ++i) {
            const PatternInfo& p = g_PatternInfo[i];
            // Offers only the named patterns of the logged-in user. The row keeps the index i in
            // g_PatternInfo, which ShowPatternRow later passes to the grid, so the list must be
            // rebuilt when that table changes order.
            if (p.sName.empty() || p.sOwner != g_LoginUser) continue;
            m_state.patternRows.push_back(
                {false, std::to_string(p.iID), std::to_string(p.iSplit), p.sName, std::to_string(i)});
        }
    } catch (const std::exception& e) {
        Log("ListPatternSEQ_Set", e.what());
    }
    Changed();
}

void SeqController::CheckListItem(SeqList list) {
    const int ticked =
        list == SeqList::Zelm ? TickedCount(m_state.zelmRows) : TickedCount(m_state.patternRows);
    // A sequence over rows needs at least two ticked ones; the start button and the dwell box
    // follow that together.
    m_state.cmdEnabled = m_state.txtEnabled = ticked >= 2;
    Changed();
}

void SeqController::ListZelmSEQ_ItemCheck(int row, bool checked) {
    if (row >= 1 && size_t(row) <= m_state.zelmRows.size())
        m_state.zelmRows[size_t(row - 1)].checked = checked;
    CheckListItem(SeqList::Zelm);
}

void SeqController::ListPatternSEQ_ItemCheck(int row, bool checked) {
    if (row >= 1 && size_t(row) <= m_state.patternRows.size())
        m_state.patternRows[size_t(row - 1)].checked = checked;
    CheckListItem(SeqList::Pattern);
}

// ---------------------------------------------------------------- options

void SeqController::optSEQMode_Click(int16_t Index) {
    try {
        switch (Index) {
            case kKindAll:
                // The mode must be set before optSEQViewCH_Click runs, because that method enables
                // the start button only in this mode.
                m_state.optSEQMode = Index;
                m_state.listShown = -1;
                if (bSEQViewHold == 0 && m_state.optSEQViewCH >= 0) optSEQViewCH_Click(m_state.optSEQViewCH);
                break;
            case kKindZelm:
                m_state.optSEQMode = Index;
                CheckListItem(SeqList::Zelm);
                m_state.listShown = 1;
                break;
            case kKindPattern:
                m_state.optSEQMode = Index;
                CheckListItem(SeqList::Pattern);
                m_state.listShown = 2;
                break;
            default:
                break;
        }
    } catch (const std::exception& e) {
        Log("optSEQMode_Click", e.what());
    }
    Changed();
}

void SeqController::optSEQViewCH_Click(int16_t Index) {
    // Keeps the index inside kViewSizes and turns away the -1 that stands for no choice.
    if (Index < 0 || Index > 5) return;
    try {
        m_state.optSEQViewCH = Index;
        // In the two row modes the number of ticks decides about the button, so a page size leaves
        // it alone there.
        if (m_state.optSEQMode == kKindAll) m_state.cmdEnabled = true;
        m_state.txtEnabled = true;
        if (m_seams.grid) {
            // A new page size starts again at the first channel; the old position belonged to
            // pages of another size.
            m_seams.grid->lNextCH = 0;
            m_seams.grid->lStartCH = 0;
            m_seams.grid->ChangeSplitMode(0, false, 0, kViewSizes[Index]);
        }
    } catch (const std::exception& e) {
        Log("optSEQViewCH_Click", e.what());
    }
    Changed();
}

void SeqController::CheckoptSEQViewCH(int16_t largest, bool enabled) {
    // Options above the largest useful one stay off whatever enabled says.
    for (int16_t i = 0; i < 6; ++i) m_state.viewEnabled[size_t(i)] = i > largest ? false : enabled;
}

void SeqController::JudgeSEQopt() {
    try {
        const int16_t n = ConfiguredChannels();
        m_state.framesEnabled = !m_state.running;
        if (n < 2) {
            m_state.cmdEnabled = m_state.txtEnabled = false;
            m_state.viewEnabled.fill(false);
        } else {
            // With n at least 2 the index is never -1, so the click below selects a valid size and
            // also shows its first page.
            const int16_t k = LargestViewOption(n);
            CheckoptSEQViewCH(k, true);
            optSEQViewCH_Click(k);
        }
    } catch (const std::exception& e) {
        Log("JudgeSEQopt", e.what());
    }
    Changed();
}

void SeqController::txtSEQ_KeyPress(int16_t& KeyAscii) {
    if (KeyAscii == kKeyBackspace || (KeyAscii >= '0' && KeyAscii <= '9')) return;
    // Zero, handed back through the reference, swallows the key.
    KeyAscii = 0;
}

// Stores the text as it is and does not call Changed(). The dwell limits are applied when
// cmdSEQ_Click starts a run.
void SeqController::SetDwellText(const std::string& text) {
    m_state.txtSEQ = text;
}

void SeqController::EnableDwell(bool on) {
    m_state.txtEnabled = on;
    Changed();
}

void SeqController::EnableSeqMode(int16_t option, bool on) {
    if (option >= 0 && option < 3) m_state.modeEnabled[size_t(option)] = on;
    Changed();
}

// Restores saved ticks and mode, so the lists must be filled before. Ticks are added to those
// already set, and entries that match no row are skipped.
void SeqController::FillValuetoLIST(const DefaultStartInfo& start) {
    bool zelmUsable = false;
    bool patternUsable = false;
    try {
        if (!start.sSEQZelmList.empty()) {
            const std::vector<std::string> entries = Module_DB_Access::SplitText(start.sSEQZelmList, ',');
            // Two saved entries are the least for a sequence; with fewer the saved mode is not
            // selected below.
            zelmUsable = entries.size() >= 2;
            for (const std::string& e : entries) {
                const auto row = std::find_if(m_state.zelmRows.begin(), m_state.zelmRows.end(),
                                              [&](const SeqZelmRow& r) { return r.number == e; });
                if (row != m_state.zelmRows.end()) row->checked = true;
            }
        }
        if (!start.sSEQPatternList.empty()) {
            const std::vector<std::string> entries = Module_DB_Access::SplitText(start.sSEQPatternList, ',');
            patternUsable = entries.size() >= 2;
            for (const std::string& e : entries) {
                // Patterns are found by name, recorders by number. If two rows share a name, the
                // first one is ticked.
                const auto row = std::find_if(m_state.patternRows.begin(), m_state.patternRows.end(),
                                              [&](const SeqPatternRow& r) { return r.name == e; });
                if (row != m_state.patternRows.end()) row->checked = true;
            }
        }
        m_state.txtSEQ = std::to_string(start.iSEQTime);
        // Comes after the ticking because optSEQMode_Click counts the ticks to set the enabled
        // states.
        if (start.iSEQMode == kKindZelm && zelmUsable)
            optSEQMode_Click(kKindZelm);
        else if (start.iSEQMode == kKindPattern && patternUsable)
            optSEQMode_Click(kKindPattern);
    } catch (const std::exception& e) {
        Log("FillValuetoLIST", e.what());
    }
    ++m_state.generation;
    Changed();
}

// ---------------------------------------------------------------- the run

void SeqController::ShowZelmRow(int32_t row) {
    // The row must exist; callers pass a result of FirstTicked or NextTicked. The grid receives
    // just the row number and can get the channels through the hook set in the constructor.
    const auto split = SeqRowSplit(m_state.zelmRows[size_t(row - 1)].split);
    if (!split) {
        Log("timeSEQ_Timer", "recorder row " + std::to_string(row) + " has no page size");
        return;
    }
    if (m_seams.grid) m_seams.grid->ChangeSplitMode(2, false, row, *split);
}

void SeqController::ShowPatternRow(int32_t row) {
    const SeqPatternRow& r = m_state.patternRows[size_t(row - 1)];
    const auto split = SeqRowSplit(r.split);
    if (!split) {
        Log("timeSEQ_Timer", "pattern row " + std::to_string(row) + " has no page size");
        return;
    }
    // Turns the stored position text back into the index in g_PatternInfo.
    if (m_seams.grid) m_seams.grid->ChangeSplitMode(1, false, int32_t(SeqLeadingNumber(r.position)), *split);
}

// One button for start and stop: m_state.running tells which. In the row modes the first ticked
// row is shown before that test, and the later steps go on from the row remembered here.
void SeqController::cmdSEQ_Click() {
    try {
        if (m_state.optSEQMode == kKindZelm) {
            lSEQZelmRow = 0;
            if (const auto r = FirstTicked(m_state.zelmRows, 1, int32_t(m_state.zelmRows.size()))) {
                lSEQZelmRow = *r;
                ShowZelmRow(*r);
            } else {
                Log("cmdSEQ_Click", "no recorder row is ticked");
            }
        } else if (m_state.optSEQMode == kKindPattern) {
            iSEQPatternRow = 0;
            if (const auto r = FirstTicked(m_state.patternRows, 1, int32_t(m_state.patternRows.size()))) {
                iSEQPatternRow = int16_t(*r);
                ShowPatternRow(*r);
            } else {
                Log("cmdSEQ_Click", "no pattern row is ticked");
            }
        }
        if (!m_state.running) {
            // The box is locked during a run because the timer uses it as the countdown display.
            m_state.txtEnabled = false;
            // An empty box reads 0 and becomes the least dwell.
            const long v = SeqLeadingNumber(m_state.txtSEQ);
            // The limits are tested on the long value, so the cast to int16_t below cannot
            // overflow. "400" becomes 300 and "3" becomes 5, in the box as well.
            if (v > kDwellMost) {
                m_state.txtSEQ = std::to_string(kDwellMost);
                iSEQTime = kDwellMost;
            } else if (v < kDwellLeast) {
                m_state.txtSEQ = std::to_string(kDwellLeast);
                iSEQTime = kDwellLeast;
            } else {
                iSEQTime = int16_t(v);
            }
            m_state.cmdText = kStopText;
            m_state.framesEnabled = false;
            m_state.running = true;
        } else {
            m_state.txtEnabled = true;
            m_state.running = false;
            m_state.cmdText = kStartText;
            m_state.framesEnabled = true;
            // The next run gets a full dwell, and the box shows the chosen dwell again instead of
            // the rest of the countdown.
            iSEQCount = 0;
            m_state.txtSEQ = std::to_string(iSEQTime);
        }
    } catch (const std::exception& e) {
        Log("cmdSEQ_Click", e.what());
    }
    Changed();
}

// Does not look at m_state.running, so the caller must let it tick only during a run. With a dwell
// of 5 and a count of 0, five calls take the box from 5 to 0 and the sixth changes the page.
void SeqController::timeSEQ_Timer() {
    const int16_t kind = m_state.optSEQMode;
    if (kind < kKindAll || kind > kKindPattern) return;
    try {
        const int busy = m_seams.streams ? m_seams.streams->IsBusy() : 0;
        // Busy streams hold back the change even when the dwell is over; the first call that finds
        // them idle makes it.
        if (busy == 0 && iSEQCount >= iSEQTime) {
            m_state.txtSEQ = std::to_string(iSEQTime);
            // Reset before the step, so a step that fails or finds no row is tried again only
            // after another full dwell.
            iSEQCount = 0;
            if (kind == kKindAll)
                StepAll();
            else if (kind == kKindZelm)
                StepZelm();
            else
                StepPattern();
        } else {
            // Holds the count at its maximum; a wrap to a negative value during a long busy time
            // would start the wait over.
            if (iSEQCount < std::numeric_limits<int16_t>::max()) ++iSEQCount;
            const long v = SeqLeadingNumber(m_state.txtSEQ);
            if (v >= 1) m_state.txtSEQ = std::to_string(v - 1);
        }
    } catch (const std::exception& e) {
        Log("timeSEQ_Timer", e.what());
    }
    Changed();
}

void SeqController::StepAll() {
    if (!m_seams.grid) return;
    if (m_state.optSEQViewCH < 0) {
        Log("timeSEQ_Timer", "no page size is chosen");
        return;
    }
    livegrid::LiveGrid& grid = *m_seams.grid;
    // The position is kept in the grid, not here. This method only resets it at the end of the
    // channels.
    grid.ChangeSplitMode(0, false, grid.lStartCH, kViewSizes[m_state.optSEQViewCH]);
    // Past the last channel the login group may view: the first page next.
    if (grid.lNextCH >= grid.iTotalCH) grid.lNextCH = grid.lStartCH = 0;
}

void SeqController::StepZelm() {
    const auto r = NextTicked(m_state.zelmRows, lSEQZelmRow);
    if (!r) {
        Log("timeSEQ_Timer", "no recorder row is ticked; the page stays");
        return;
    }
    // Remembered before showing, so a row without a valid page size is passed over at the next
    // step instead of being tried forever.
    lSEQZelmRow = *r;
    ShowZelmRow(*r);
}

void SeqController::StepPattern() {
    const auto r = NextTicked(m_state.patternRows, iSEQPatternRow);
    if (!r) {
        Log("timeSEQ_Timer", "no pattern row is ticked; the page stays");
        return;
    }
    iSEQPatternRow = int16_t(*r);
    ShowPatternRow(*r);
}

// Ends the run without changing the page, whereas a stop through cmdSEQ_Click in a row mode shows
// the first ticked row.
void SeqController::StopOnLeave() {
    m_state.running = false;
    m_state.framesEnabled = true;
    m_state.cmdText = kStartText;
    Changed();
}

// Must be called while no run is active, because cmdSEQ_Click toggles and would stop it.
void SeqController::StartFromSettings(const DefaultStartInfo& start) {
    try {
        FillValuetoLIST(start);
        // Also the fallback when a saved row mode was not usable and the mode still covers all
        // channels: a saved recorder list "3" has one entry, so paging through the channels starts
        // instead, provided a page size is chosen.
        if (m_state.optSEQMode == kKindAll || start.iSEQMode == kKindAll) {
            m_state.optSEQMode = kKindAll;
            m_state.listShown = -1;
            if (m_state.optSEQViewCH >= 0) cmdSEQ_Click();
        } else {
            cmdSEQ_Click();
        }
    } catch (const std::exception& e) {
        Log("CheckDefaultStart", e.what());
    }
    Changed();
}

}  // namespace mainviewer
