// The playback window's search panel without widgets: the recorder and
// channel pick, the month calendar with its recorded days and event bars,
// and the day choice with its 24 hour bars.
//
// The panel keeps the state of every cell itself; the window paints from
// it and hands clicks back as grid positions, so a click decides by the
// cell's state, never by a colour read back from a widget.
//
//   Form_PlayBack_SearchLogic search(state, view, cells, seams);
//   search.Combo_Zelm_Click();           // the opening selects a recorder
//   search.Grid_Zelm_SubCH_Click(0, 4);  // channel 3
//   ... Search (the playback's) calls GetEventCountinDay and PutDay
//   search.Grid_DateShow_Click(2, 6);    // a marked day: its hour bars
//
// Everything runs on the UI thread; the database reads are short local
// queries under the busy pointer. Each procedure guards its own steps: a
// failing step is one system-log line under "Form_PlayBack - <procedure>"
// and the next step runs.
#pragma once

#include "client/playback/PlayBackView.h"
#include "client/playback/PlaybackState.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace playback {

// A channel cell's state; Available and Released look alike but for the
// released cell's black text.
enum class ChannelCell : uint8_t { Unavailable, Available, Chosen, Released };

// A day cell of the month grid. picture: ImageList1 number (1 plain, 2 to 5
// event levels, + 6 with the red frame of the chosen day).
struct DayCell {
    std::string text;       // "" outside the month
    bool recorded = false;  // dark background (a day that can be chosen)
    bool weekend = false;   // red number (Sunday and Saturday columns)
    int picture = 1;
    bool operator==(const DayCell&) const = default;
};

// One hour bar: dark when recorded, with an event column of `columnTwips`
// (whole multiples of 15, out of kHourBarTwips) and the red frame of the
// hour being played.
struct HourBar {
    bool recorded = false;
    int32_t columnTwips = 0;
    bool framed = false;
    bool operator==(const HourBar&) const = default;
};

inline constexpr int32_t kHourBarTwips = 855;
inline constexpr int kCalendarWeeks = 6;
inline constexpr int kChannelColumns = 8;
inline constexpr int kMaxChannels = 64;

// The search panel's cells as the window shows them.
class SearchCells {
public:
    virtual ~SearchCells() = default;
    // Cell `index` (channel index + 1 is its number) of Grid_Zelm_SubCH.
    virtual void SetChannelCell(int index, ChannelCell state) = 0;
    // The day cell of week row `week` (0 to 5) and week day `weekDay` (0
    // Sunday to 6 Saturday).
    virtual void SetDayCell(int week, int weekDay, const DayCell& cell) = 0;
    virtual void SetWeekTitle(int weekDay, const std::string& text) = 0;
    virtual void SetDayBar(const std::string& text) = 0;
    virtual void DrawHourBar(int hour, const HourBar& bar) = 0;
    // No hour bar keeps the border of a played hour.
    virtual void RemoveHourBorders() = 0;
};

class Form_PlayBack_SearchLogic final : public PlaybackSearch {
public:
    using LogFn = std::function<void(const std::string& procedure, const std::string& description)>;

    struct Seams {
        LogFn log;
        // Detaches the four panes and halts a running playback.
        std::function<void()> leave;
        // The window's reset: true keeps the search (after a day choice).
        std::function<void(bool keepSearch)> v;
        std::function<void()> stopVideo;
        // The playback's Search.
        std::function<void()> search;
        // Text n of the string table; Module_PublicFunction::GetLangText
        // when empty.
        std::function<std::string(int32_t)> langText;
    };

    Form_PlayBack_SearchLogic(PlaybackState& state, PlayBackView& view, SearchCells& cells, Seams seams);

    // ---- recorder and channel choice
    void Combo_Zelm_Click() override;
    // Grid position (row, column) of the click, separators included.
    void Grid_Zelm_SubCH_Click(int row, int col);
    void Grid_Zelm_SubCH_Fillpic(bool bEnable) override;

    // ---- the month calendar
    void PutDay(int16_t flag, int16_t year, int16_t month) override;
    void WeektitleWrite();
    void GetEventCountinDay() override;
    void Grid_DateShow_Init_BG();
    // 0 the month before, 1 the month after.
    void ImageMonthCtl_Click(int16_t Index);

    // ---- the day and its hours
    void Grid_DateShow_Click(int row, int col);
    void Date_DaySelect(int16_t day);
    // 1 when all 24 bars were drawn, 0 otherwise; hour -1 frames none.
    bool GetRecordDate(int16_t hour) override;

    // ---- what the window paints from (and tests read)
    const std::vector<ChannelCell>& ChannelCells() const { return m_channelCells; }
    const DayCell& DayAt(int week, int weekDay) const { return m_days[size_t(week)][size_t(weekDay)]; }
    const std::array<int16_t, 32>& iDayMark() const { return m_iDayMark; }
    int32_t lEventStep() const { return m_lEventStep; }
    int16_t iFirstDayCol() const { return m_iFirstDayCol; }
    const std::array<HourBar, 24>& HourBars() const { return m_hourBars; }
    const GridPlan& ChannelGridPlan() const { return m_channelPlan; }

    // The grid plan of Grid_Zelm_SubCH for a channel count (0 to 64).
    static GridPlan ChannelGrid(int channels);
    // The picture of a recorded day's event level.
    static int LevelPicture(int32_t level, int32_t count);

private:
    void Log(const std::string& procedure, const std::string& description) const;
    // The recorder number before the first ":" of the recorder list's text;
    // 0 when none.
    int16_t RecorderNumber();
    // UTC seconds of a local time of the shown month; a time in a skipped
    // hour takes the first second after the gap.
    int32_t LocalUtc(int day, int hour, int minute, int second) const;
    bool Skipped(int day, int hour, int minute, int second) const;
    int32_t DayEnd(int day) const { return LocalUtc(day, 23, 59, 59); }
    bool DayFlag(int day) const;
    void SetChannel(int index, ChannelCell state);
    void SetDay(int week, int weekDay, const DayCell& cell);
    // Day d's cell (week row, week day) in the month laid out last.
    std::pair<int, int> CellOfDay(int day) const;

    PlaybackState& m_state;
    PlayBackView& m_view;
    SearchCells& m_cells;
    Seams m_seams;

    GridPlan m_channelPlan;
    std::vector<ChannelCell> m_channelCells;
    std::array<std::array<DayCell, 7>, kCalendarWeeks> m_days{};
    std::array<int16_t, 32> m_iDayMark{};
    int32_t m_lEventStep = 0;
    int16_t m_iFirstDayCol = 0;
    // The grid position of the last clicked day cell.
    int32_t m_vSelRow = -1;
    int16_t m_iSelCol = -1;
    // The day drawn with the red frame in the month shown (0: none); a
    // redraw of the month drops it.
    int16_t m_highlightedDay = 0;
    std::array<HourBar, 24> m_hourBars{};
};

}  // namespace playback
