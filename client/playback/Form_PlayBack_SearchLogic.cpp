/*
 * Drives the recorder pick, the channel grid, the month calendar and the 24 hour bars of the
 * playback search. Choosing a recorder rebuilds the channel grid, and clicks there collect up to
 * kPanes channels in the shared PlaybackState. The calendar draws a month from the day flags and
 * event counts a search leaves in that state; a click on a recorded day then loads its hours and
 * events. Counts must be taken before the calendar is drawn, because m_lEventStep scales its
 * pictures. Most of the work runs in small LoadGuard steps that report failures to Log, and
 * drawing goes through the view and cell interfaces.
 */
#include "client/playback/Form_PlayBack_SearchLogic.h"

#include "client/events/SyncText.h"
#include "client/playback/PlayBackLogic.h"
#include "common/command/SessionTable.h"
#include "common/config/Module_DB_Access_EventQuery.h"
#include "common/config/Module_DB_Access_RecIndex.h"
#include "common/config/Module_DB_Access_Users.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/LoadGuard.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "common/runtime/Module_PublicFunction_Time.h"
#include "common/runtime/modTimeZone.h"

#include <algorithm>
#include <chrono>

namespace playback {

namespace {

constexpr int kSearchPicDays = 6;     // the chosen day's picture: its mark + 6
constexpr int32_t kEventLimit = 300;  // events loaded for a day
constexpr int32_t kColumnStep = 15;
constexpr int32_t kMinColumn = 60;
constexpr int kNoRecordingText = 224;
constexpr int kInformationCaption = 570;
constexpr int kWeekTitleFirst = 204;  // Sunday; Saturday is 210

}  // namespace

Form_PlayBack_SearchLogic::Form_PlayBack_SearchLogic(PlaybackState& state, PlayBackView& view,
                                                     SearchCells& cells, Seams seams)
    : m_state(state), m_view(view), m_cells(cells), m_seams(std::move(seams)) {}

// The log seam is optional, as are the others: without it a message is dropped, so callers need no
// check of their own.
void Form_PlayBack_SearchLogic::Log(const std::string& procedure, const std::string& description) const {
    if (m_seams.log) m_seams.log(procedure, description);
}

// Parses the number from the list's text on each call and caches nothing. Recorders count from 1
// and 0 means none, which covers both text without a number and a number beyond g_ZelmInfo.
// Callers must test for 0 before they use number - 1 as an index.
int16_t Form_PlayBack_SearchLogic::RecorderNumber() {
    const std::optional<int> n = RecorderNumberOf(m_view.RecorderText());
    return int16_t(n && *n >= 1 && *n <= int(g_ZelmInfo.size()) ? *n : 0);
}

// LocalToUTC gives an empty result for a local time that the clocks jumped over; that is the sign
// used here and in LocalUtc.
bool Form_PlayBack_SearchLogic::Skipped(int day, int hour, int minute, int second) const {
    return modTimeZone::LocalToUTC(
               modTimeZone::MakeDateTime(m_state.iCalYear, m_state.iCalMonth, day, hour, minute, second))
        .empty();
}

// Gives the UTC second of a local time in the calendar's month, iCalYear and iCalMonth, not the
// searched month.
int32_t Form_PlayBack_SearchLogic::LocalUtc(int day, int hour, int minute, int second) const {
    using modTimeZone::MakeDateTime;
    modTimeZone::DateTime local =
        MakeDateTime(m_state.iCalYear, m_state.iCalMonth, day, hour, minute, second);
    // A local time the clocks skipped has no reading: the boundary moves to
    // the first second after the gap instead of becoming 1970. Gaps begin
    // and end on whole minutes and last at most a few hours.
    for (int minutes = 0; minutes < 4 * 60 && modTimeZone::LocalToUTC(local).empty(); ++minutes) {
        // Rounds up to the next whole minute, so 2:59:59 becomes 3:00:00 in one pass. With a gap
        // from 2:00 to 3:00, 2:00:00 takes sixty passes to reach the same 3:00:00. The loop limit
        // of 240 passes matches the longest gap expected.
        const int64_t next = local.Seconds + 60 - (local.Seconds % 60);
        local = modTimeZone::DateTime{next};
    }
    return modTimeZone::LocalToUTC_L(local);
}

// Each character of sRecDays stands for one day, with day 1 at offset 0, and '1' marks a
// recording. The size check makes a short or empty string read as no recording instead of being
// indexed past its end.
bool Form_PlayBack_SearchLogic::DayFlag(int day) const {
    return day >= 1 && size_t(day) <= m_state.sRecDays.size() && m_state.sRecDays[size_t(day - 1)] == '1';
}

// Turns a scaled event count into picture 1 to 5. Picture 1 means no events; level 0 with a count
// of 3 still gives 2, so a few events stay visible; level 7 is capped at 4 and gives 5. Staying
// below kSearchPicDays matters: a picture above 6 is how the calendar recognises a highlighted
// day.
int Form_PlayBack_SearchLogic::LevelPicture(int32_t level, int32_t count) {
    if (level <= 0) return count > 0 ? 2 : 1;
    return int(std::min<int32_t>(level, 4)) + 1;
}

// m_iFirstDayCol is a grid column and counts the spacer columns too, hence the halving. In a month
// that starts on a Wednesday it is 6, so day 1 has slot 3 (week 0, column 3) and day 31 has slot
// 33 (week 4, column 5).
std::pair<int, int> Form_PlayBack_SearchLogic::CellOfDay(int day) const {
    const int slot = m_iFirstDayCol / 2 + day - 1;
    return {slot / 7, slot % 7};
}

// ---------------------------------------------------------------- recorder and channels

GridPlan Form_PlayBack_SearchLogic::ChannelGrid(int channels) {
    // Up to 16 channels, none included, get two fixed rows. Above that the rows are rounded up and
    // the grid scrolls: 20 channels give 27 / 8 = 3 rows.
    const bool scrolls = channels > 16;
    return GridPlan{int16_t(scrolls ? (channels + 7) / 8 : 2),
                    int16_t(kChannelColumns),
                    675,
                    3645,
                    0.85F,
                    "",
                    true,
                    8,
                    int16_t(scrolls ? 1 : 0)};
}

// Records the state as well as drawing it, because Grid_Zelm_SubCH_Click decides by m_channelCells
// and not by what is on the screen. Change cells only through here to keep the two in step.
void Form_PlayBack_SearchLogic::SetChannel(int index, ChannelCell state) {
    m_channelCells.at(size_t(index)) = state;
    m_cells.SetChannelCell(index, state);
}

void Form_PlayBack_SearchLogic::Combo_Zelm_Click() {
    const LoadGuard step([this](const std::string& d) { Log("Combo_Zelm_Click", d); });
    PlaybackState& s = m_state;
    step([&] { s.bAVIRecording.fill(false); });
    step([&] {
        if (m_seams.leave) m_seams.leave();
    });
    // The chosen channels belong to the recorder that was left, so they are dropped before the new
    // one is read, even if the list names no recorder.
    s.colSelCH.clear();
    const int16_t number = RecorderNumber();
    if (number == 0) {
        // No recorder (an empty list): a grid of nothing to choose.
        step([&] { Log("Combo_Zelm_Click", "the recorder list's item names no recorder"); });
        step([&] {
            m_channelPlan = ChannelGrid(0);
            m_view.DrawGrid(Grid::Grid_Zelm_SubCH, m_channelPlan);
        });
        step([&] { Grid_Zelm_SubCH_Fillpic(false); });
        return;
    }
    s.iZelmIndex = int16_t(number - 1);
    const ZelmInfo& z = g_ZelmInfo.at(size_t(s.iZelmIndex));
    step([&] {
        int channels = z.iZelm_Maxchannel;
        // The count sizes the grid, so a value out of range is logged and clamped before
        // ChannelGrid sees it.
        if (channels < 0 || channels > kMaxChannels) {
            Log("Combo_Zelm_Click", "recorder " + std::to_string(number) + " gives " +
                                        std::to_string(channels) + " channels; read as " +
                                        (channels < 0 ? "0" : "64"));
            channels = std::clamp(channels, 0, kMaxChannels);
        }
        m_channelPlan = ChannelGrid(channels);
        m_view.DrawGrid(Grid::Grid_Zelm_SubCH, m_channelPlan);
    });
    const std::string shown = std::to_string(number);
    // Here -1 is the value for a connected recorder; any other value leaves the whole grid
    // unavailable and shows the disconnected text.
    if (g_ZelmAlive.at(size_t(s.iZelmIndex)) == -1) {
        step([&] { Grid_Zelm_SubCH_Fillpic(true); });
        step([&] {
            if (s.bSearched && m_seams.v) m_seams.v(false);
        });
        step([&] { m_view.SetText(Ctl::lbPlayback_Info_res, 0, shown + " [ " + z.sZelm_Name + " ] "); });
    } else {
        step([&] { Grid_Zelm_SubCH_Fillpic(false); });
        step([&] { m_view.SetText(Ctl::lbPlayback_Info_res, 0, shown + " : Disconnected !"); });
    }
    step([&] {
        m_view.SetText(Ctl::lbPlayback_Info_res, 1, "");
        m_view.SetText(Ctl::lbPlayback_Info_res, 3, "");
    });
}

void Form_PlayBack_SearchLogic::Grid_Zelm_SubCH_Fillpic(bool bEnable) {
    const LoadGuard step([this](const std::string& d) { Log("Grid_Zelm_SubCH_Fillpic", d); });
    // A plan without rows means that no grid was drawn yet; the two-row default gives the cells a
    // size.
    if (m_channelPlan.rows == 0) m_channelPlan = ChannelGrid(0);
    const int cells = m_channelPlan.rows * kChannelColumns;
    // Everything starts as Unavailable, so a cell whose step fails below cannot be chosen. The
    // grid may also hold more cells than the recorder has channels, since its last row is filled
    // up.
    m_channelCells.assign(size_t(cells), ChannelCell::Unavailable);
    const int16_t number = RecorderNumber();
    for (int c = 0; c < cells; ++c)
        step([&] {
            ChannelCell state = ChannelCell::Unavailable;
            if (number != 0 && bEnable) {
                const ZelmInfo& z = g_ZelmInfo.at(size_t(number - 1));
                const int16_t groupPower = g_UserGroup.at(size_t(g_LoginUserGroup)).iPower;
                // A lower iPower ranks higher: the user's group needs a value no greater than the
                // channel's. A channel without an address is not offered to anyone.
                if (groupPower <= z.iPower.at(size_t(c)) && !z.sSub_CH_IP.at(size_t(c)).empty())
                    state = ChannelCell::Available;
            }
            SetChannel(c, state);
        });
}

void Form_PlayBack_SearchLogic::Grid_Zelm_SubCH_Click(int row, int col) {
    const LoadGuard step([this](const std::string& d) { Log("Grid_Zelm_SubCH_Click", d); });
    PlaybackState& s = m_state;
    step([&] {
        if (m_seams.leave) m_seams.leave();
    });
    // Cells sit on even rows and columns with spacers between them, so odd positions are ignored.
    // Row 2, column 6 is the fourth cell of the second row. The leave seam has already run by
    // then, even for a click on a spacer.
    if (row < 0 || col < 0 || row % 2 != 0 || col % 2 != 0 || col / 2 >= kChannelColumns) return;
    const int index = (row / 2) * kChannelColumns + col / 2;
    if (size_t(index) >= m_channelCells.size()) return;
    const auto ch = int16_t(index + 1);
    const auto resetAfterSearch = [&] {
        step([&] {
            if (s.bSearched && m_seams.v) m_seams.v(false);
        });
    };
    switch (m_channelCells[size_t(index)]) {
        case ChannelCell::Available:
        case ChannelCell::Released:
            // With every pane taken, a further click chooses nothing, but it still resets a
            // finished search below.
            if (s.colSelCH.size() < size_t(kPanes)) {
                s.colSelCH.push_back(ch);
                step([&] { SetChannel(index, ChannelCell::Chosen); });
            }
            resetAfterSearch();
            step([&] { m_view.SetPicture(Ctl::img_Select, 0, Pictures::ImageList1, pic1::kNotSearched); });
            break;
        // Erasing by value keeps the remaining channels in the order they were picked.
        case ChannelCell::Chosen:
            if (const auto it = std::find(s.colSelCH.begin(), s.colSelCH.end(), ch); it != s.colSelCH.end())
                s.colSelCH.erase(it);
            step([&] { SetChannel(index, ChannelCell::Released); });
            resetAfterSearch();
            break;
        case ChannelCell::Unavailable:
            break;
    }
    s.bSearchReady = !s.colSelCH.empty();
    if (s.colSelCH.empty())
        step([&] { m_view.SetPicture(Ctl::img_Select, 0, Pictures::ImageList1, pic1::kSearched); });
}

// ---------------------------------------------------------------- the month calendar

void Form_PlayBack_SearchLogic::SetDay(int week, int weekDay, const DayCell& cell) {
    // m_days is the copy that later redraws and clicks read back, so it has to change together
    // with the drawn cell.
    m_days[size_t(week)][size_t(weekDay)] = cell;
    m_cells.SetDayCell(week, weekDay, cell);
}

void Form_PlayBack_SearchLogic::WeektitleWrite() {
    const LoadGuard step([this](const std::string& d) { Log("WeektitleWrite", d); });
    for (int j = 0; j < 7; ++j)
        step([&] {
            const int32_t n = kWeekTitleFirst + j;
            m_cells.SetWeekTitle(
                j, m_seams.langText ? m_seams.langText(n) : Module_PublicFunction::GetLangText(n));
        });
}

void Form_PlayBack_SearchLogic::PutDay(int16_t flag, int16_t year, int16_t month) {
    const LoadGuard step([this](const std::string& d) { Log("PutDay", d); });
    PlaybackState& s = m_state;
    using namespace std::chrono;
    const year_month ym{std::chrono::year(year), std::chrono::month(unsigned(month))};
    if (!ym.ok()) {
        Log("PutDay", "no month " + std::to_string(year) + "-" + std::to_string(month));
        return;
    }
    s.iDaysInMonth = int16_t(unsigned((ym / last).day()));
    // Sunday encodes as 0, which matches the first weekday column; doubling skips the spacer
    // columns.
    m_iFirstDayCol = int16_t(2 * weekday(sys_days(ym / 1)).c_encoding());
    m_highlightedDay = 0;
    step([&] { WeektitleWrite(); });
    // Blanks all the weeks first, so days of a longer or differently placed month do not remain.
    // An empty text is also what makes a cell ignore clicks.
    for (int w = 0; w < kCalendarWeeks; ++w)
        for (int j = 0; j < 7; ++j) step([&] { SetDay(w, j, DayCell{"", false, j == 0 || j == 6, 1}); });
    // The day flags and event counts are indexed by day alone and carry no month. Without the
    // comparison with the searched year and month, another month would show these marks.
    const bool mark = flag == 0 && s.bSearched && year == s.iSearchYear && month == s.iSearchMonth;
    for (int d = 1; d <= s.iDaysInMonth; ++d)
        step([&] {
            const auto [w, j] = CellOfDay(d);
            DayCell cell = m_days[size_t(w)][size_t(j)];
            cell.text = std::to_string(d);
            m_iDayMark[size_t(d - 1)] = 1;
            // Equal begin and end mean that there is no recorded span, and a day that ends before
            // the span begins is left unmarked. A count of -1 keeps picture 1.
            if (mark && s.lRecBegin != s.lRecEnd && DayFlag(d) && DayEnd(d) >= s.lRecBegin) {
                cell.recorded = true;
                const int32_t count = s.lEventCount[size_t(d - 1)];
                if (count != -1 && m_lEventStep != 0)
                    cell.picture = LevelPicture(count / m_lEventStep, count);
                m_iDayMark[size_t(d - 1)] = int16_t(cell.picture);
            }
            SetDay(w, j, cell);
        });
}

void Form_PlayBack_SearchLogic::GetEventCountinDay() {
    const LoadGuard step([this](const std::string& d) { Log("GetEventCountinDay", d); });
    PlaybackState& s = m_state;
    const int16_t number = RecorderNumber();
    using namespace std::chrono;
    const year_month ym{std::chrono::year(s.iCalYear), std::chrono::month(unsigned(s.iCalMonth))};
    if (!ym.ok()) return;
    const int days = int(unsigned((ym / last).day()));
    int32_t max = 0;
    for (int d = 1; d <= days; ++d)
        step([&] {
            int32_t& count = s.lEventCount[size_t(d - 1)];
            // Cleared before the query, so if that fails the day counts as 0 instead of keeping an
            // earlier month's number.
            count = 0;
            count =
                Module_DB_Access::GetEventinTime(number, s.sSearchCHList, LocalUtc(d, 0, 0, 0), DayEnd(d));
            max = std::max(max, count);
        });
    // The step spreads the counts over the pictures. A maximum of 23 gives step 4: 3 events are
    // level 0 and 9 are level 2. A maximum of 9 would give step 1 and put everything from 4 up in
    // the top level; step 2 separates them again. A maximum of 1 to 4 gets step 1, and without
    // events the step stays 0, which the callers test before dividing.
    m_lEventStep = max / 5;
    if (m_lEventStep == 1) m_lEventStep = 2;
    if (max != 0 && m_lEventStep == 0) m_lEventStep = 1;
}

void Form_PlayBack_SearchLogic::Grid_DateShow_Init_BG() {
    const LoadGuard step([this](const std::string& d) { Log("Grid_DateShow_Init_BG", d); });
    const PlaybackState& s = m_state;
    m_highlightedDay = 0;
    for (int d = 1; d <= s.iDaysInMonth; ++d)
        step([&] {
            const auto [w, j] = CellOfDay(d);
            DayCell cell = m_days[size_t(w)][size_t(j)];
            cell.text = std::to_string(d);
            const bool inRange = DayFlag(d) && DayEnd(d) >= s.lRecBegin;
            const int32_t count = s.lEventCount[size_t(d - 1)];
            // Redraws the month without a highlight. Days in range get their picture from the
            // counts again, which drops the added 6 by itself; the last branch subtracts it for
            // the others, so a highlighted 9 goes back to 3.
            if (inRange && count > 0 && m_lEventStep != 0 && s.lRecBegin != s.lRecEnd) {
                cell.picture = LevelPicture(count / m_lEventStep, count);
            } else if (inRange) {
                cell.recorded = true;
                cell.picture = 1;
                m_iDayMark[size_t(d - 1)] = 1;
            } else if (cell.picture > kSearchPicDays) {
                cell.picture -= kSearchPicDays;
            }
            SetDay(w, j, cell);
        });
}

void Form_PlayBack_SearchLogic::ImageMonthCtl_Click(int16_t Index) {
    const LoadGuard step([this](const std::string& d) { Log("ImageMonthCtl_Click", d); });
    PlaybackState& s = m_state;
    // Index 0 steps back and any other value steps forward, carrying the year: January 2024 goes
    // back to December 2023.
    if (Index == 0) {
        if (s.iCalMonth <= 1) {
            s.iCalMonth = 12;
            --s.iCalYear;
        } else {
            --s.iCalMonth;
        }
    } else {
        if (s.iCalMonth >= 12) {
            s.iCalMonth = 1;
            ++s.iCalYear;
        } else {
            ++s.iCalMonth;
        }
    }
    step([&] {
        m_view.SetText(Ctl::Label_YearBar, 0, std::to_string(s.iCalYear) + "-" + std::to_string(s.iCalMonth));
    });
    // Runs before the searched month is updated, so a month not yet searched is drawn without
    // marks. After a search, the code below moves the search to this month and repeats it.
    step([&] { PutDay(0, s.iCalYear, s.iCalMonth); });
    if (!s.bSearched) return;
    step([&] {
        if (m_seams.v) m_seams.v(true);
    });
    s.iSearchYear = s.iCalYear;
    s.iSearchMonth = s.iCalMonth;
    step([&] {
        if (m_seams.search) m_seams.search();
    });
}

// ---------------------------------------------------------------- the day and its hours

void Form_PlayBack_SearchLogic::Grid_DateShow_Click(int row, int col) {
    const LoadGuard step([this](const std::string& d) { Log("Grid_DateShow_Click", d); });
    PlaybackState& s = m_state;
    if (row < 0 || col < 0 || row % 2 != 0 || col % 2 != 0 || row / 2 >= kCalendarWeeks || col / 2 >= 7)
        return;
    const int w = row / 2;
    const int j = col / 2;
    const DayCell& cell = m_days[size_t(w)][size_t(j)];
    if (cell.text.empty()) return;
    const auto lang = [&](int32_t n) {
        return m_seams.langText ? m_seams.langText(n) : Module_PublicFunction::GetLangText(n);
    };
    // Leaves before anything is stopped or cleared, so a click on a day without recordings keeps
    // the current playback and selection.
    if (!cell.recorded) {
        step([&] { m_view.ShowInformation(lang(kNoRecordingText), lang(kInformationCaption)); });
        return;
    }
    step([&] { m_view.SetBusy(true); });
    step([&] {
        if (m_seams.stopVideo) m_seams.stopVideo();
    });
    s.bHourLoaded = false;
    step([&] { m_view.ClearTimeBar(); });
    s.bTimeBarActive = false;
    step([&] { m_cells.RemoveHourBorders(); });
    const auto d = int16_t(std::stoi(cell.text));
    // The toggle compares dates: only the day highlighted in the month shown
    // is released, so after a month step or a new search (both redraw the
    // month) the first click chooses.
    const bool release = s.bDaySelected && m_highlightedDay == d;
    // Clears m_highlightedDay, so the release test above has to come first. It also has to precede
    // the next step, which copies the redrawn cell and adds the new highlight to it.
    step([&] { Grid_DateShow_Init_BG(); });
    step([&] {
        DayCell chosen = m_days[size_t(w)][size_t(j)];
        chosen.picture = m_iDayMark[size_t(d - 1)] + (release ? 0 : kSearchPicDays);
        SetDay(w, j, chosen);
    });
    s.bDaySelected = !release;
    m_highlightedDay = release ? 0 : d;
    m_vSelRow = row;
    m_iSelCol = int16_t(col);
    if (s.bDaySelected) {
        step([&] {
            if (m_seams.v) m_seams.v(true);
        });
        step([&] { m_cells.SetDayBar(std::to_string(s.iCalMonth) + "/" + std::to_string(d)); });
        step([&] { Date_DaySelect(d); });
    } else {
        step([&] { m_cells.SetDayBar(""); });
        step([&] {
            if (m_seams.v) m_seams.v(true);
        });
    }
    step([&] { m_view.SetBusy(false); });
}

void Form_PlayBack_SearchLogic::Date_DaySelect(int16_t day) {
    const LoadGuard step([this](const std::string& d) { Log("Date_DaySelect", d); });
    PlaybackState& s = m_state;
    // Set before the hour bars are built, because GetRecordDate takes its day from iSelDay and not
    // from a parameter.
    s.iSelDay = day;
    const int16_t number = RecorderNumber();
    int32_t begin = 0;
    int32_t end = 0;
    step([&] {
        begin = LocalUtc(day, 0, 0, 0);
        end = LocalUtc(day, 23, 59, 59);
    });
    step([&] { Module_DB_Access::GetRECfromDB(1, number, s.sSearchCHList, begin, end); });
    // -1 frames no hour: a newly chosen day has no hour selected yet.
    step([&] { GetRecordDate(-1); });
    const std::string date =
        std::to_string(s.iCalYear) + "/" + std::to_string(s.iCalMonth) + "/" + std::to_string(day);
    // The texts have no leading zeros, for example 2024/3/5 0:0:0. They hold the nominal day,
    // while lSpanStart and lSpanEnd hold the UTC seconds, which can start later if the clocks
    // skipped midnight.
    s.sSpanStart = date + " 0:0:0";
    s.sSpanEnd = date + " 23:59:59";
    step([&] { Module_DB_Access::GetEventPlaybackData(number, s.sSearchCHList, begin, end, kEventLimit); });
    s.iEventPage = 0;
    s.lSpanStart = begin;
    s.lSpanEnd = end;
    s.sPlayTime = SyncText::TimeText(begin);
    s.sPlayEndTime = SyncText::TimeText(end);
}

// Builds the 24 hour bars of iSelDay in two passes, since the column heights need the day's
// largest count first. Returns false if any step failed, though the remaining bars are still
// drawn.
bool Form_PlayBack_SearchLogic::GetRecordDate(int16_t hour) {
    PlaybackState& s = m_state;
    int16_t result = 1;
    const LoadGuard step([&](const std::string& d) {
        result = 0;
        Log("GetRecordDate", d);
    });
    step([&] { m_view.SetBusy(true); });
    const int16_t number = RecorderNumber();
    std::array<int32_t, 24> count{};
    std::array<std::array<int32_t, 2>, 24> window{};
    std::array<bool, 24> skipped{};
    for (int h = 0; h < 24; ++h)
        step([&] {
            // An hour counts as skipped only if both its ends are. LocalUtc would move both to the
            // first second after the gap, so without this flag the missing hour could show the
            // next hour's recording. An hour that is only half skipped keeps its bar.
            skipped[size_t(h)] = Skipped(s.iSelDay, h, 0, 0) && Skipped(s.iSelDay, h, 59, 59);
            window[size_t(h)] = {LocalUtc(s.iSelDay, h, 0, 0), LocalUtc(s.iSelDay, h, 59, 59)};
            count[size_t(h)] = Module_DB_Access::GetEventinTime(number, s.sSearchCHList, window[size_t(h)][0],
                                                                window[size_t(h)][1]);
        });
    // At least 1, so a day without events does not divide by zero.
    const int32_t max = std::max(1, *std::max_element(count.begin(), count.end()));
    // Stays 0 if the next step fails; no hour then starts before it, and the bars show no
    // recording.
    int32_t recEndHour = 0;
    step([&] { recEndHour = Module_PublicFunction::ReCaculateHourTime(s.lRecEnd, 1); });
    for (int h = 0; h < 24; ++h)
        step([&] {
            const auto [hStart, hEnd] = window[size_t(h)];
            // Scales against the busiest hour, in 64 bits because the product can exceed 32. A
            // nonzero height below 60 is raised to 60 so that a few events remain visible, and the
            // result is rounded down to a multiple of 15: 100 becomes 90. An hour without events
            // keeps 0.
            int32_t n = int32_t(int64_t(kHourBarTwips) * count[size_t(h)] / max);
            if (n >= 1 && n < kMinColumn) n = kMinColumn;
            HourBar bar;
            // An hour needs a '1' in its own map entry and must overlap the recorder's recorded
            // span. The same flag enables the bar, so hours without a recording cannot be clicked.
            bar.recorded = !skipped[size_t(h)] && g_HourRecMap[size_t(h)].find('1') != std::string::npos &&
                           hEnd > s.lRecBegin && hStart < recEndHour;
            bar.columnTwips = bar.recorded ? n / kColumnStep * kColumnStep : 0;
            bar.framed = hour != -1 && h == hour;
            m_hourBars[size_t(h)] = bar;
            m_cells.DrawHourBar(h, bar);
            m_view.SetEnabled(Ctl::Img_Hour, h, bar.recorded);
        });
    step([&] { m_view.SetBusy(false); });
    return result != 0;
}

}  // namespace playback
