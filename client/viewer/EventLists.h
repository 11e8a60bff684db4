// The three lists of the main viewer's event box without widgets: the live
// event list (Grid_EventInfo(0), newest of the latest events on top), the
// events awaiting an operator's reset (Grid_EventInfo(1)) and the system log
// list (Grid_EventInfo(2)). The lists hold their rows here; the window
// shows them (EventListsView).
//
// Event times show in the recorder's own time: the event's UTC seconds plus
// the recorder's offset (g_ZelmTimeOffset), no daylight saving, written
// "yyyy/mm/dd hh:mm:ss". Trigger strings are outside input: a string without
// a comma is dropped silently, as is an event of a channel without an
// address; a string whose channel or time does not read, or names no
// recorder, is dropped with one log line.
//
// A reset (double click on the reset list) marks its entry first: a second
// double click, or a later rebuild that still lists the entry after a reset
// that failed part way, does not reset it twice. A failing reset is logged
// and the entry stays.
//
// The system log list keeps its newest kSystemLogRows rows; its numbers
// count on across reopenings of the window (the presenter lives as long as
// the program) and do not stop at 32,767.
//
// Everything runs on the UI thread.
#pragma once

#include "client/grid/LiveGridSeams.h"

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace mainviewer {

// One event awaiting a manual reset, as the service window keeps them
// (oldest first; an empty list is one free entry).
struct ResetEventItem {
    int16_t bFree = -1;  // 0 awaiting reset, -1 free
    int16_t iGlobalCH = 0;
    int32_t lEventTime = 0;  // UTC seconds
    std::string sEventType;  // "THREAT" or "OBJECT_LOSS"
    int16_t iTriggerID = 0;
};

// The reset of one entry (the service window's ResetEvent): index, type,
// GlobalChannel, time, trigger id. Throws when a step fails.
using ResetEventFn = std::function<void(int32_t lEventIndex, const std::string& sType, int32_t lChannel,
                                        int32_t lTimestamp, int32_t lTriggerID)>;

// "yyyy/mm/dd hh:mm:ss" of plain calendar seconds.
std::string SlashDateTime(int64_t seconds);

// The event picture (1..14 of the event picture list) of an event name.
int16_t EventPicture(const std::string& eventName);

inline constexpr int kEventColumns = 9;
inline constexpr int kRowTwips = 255;
inline constexpr int kSystemLogRows = 1000;
inline constexpr livegrid::Rgb kLiveHeader{180, 180, 180};
inline constexpr livegrid::Rgb kResetHeader{130, 130, 130};
inline constexpr livegrid::Rgb kResetHeaderLit{255, 0, 0};
inline constexpr livegrid::Rgb kLogHeader{100, 100, 100};

struct EventRow {
    std::array<std::string, kEventColumns> cells;
    int16_t picture = 0;  // 0: none
    bool operator==(const EventRow&) const = default;
};

class EventListsView {
public:
    virtual ~EventListsView() = default;
    // Rows 1.. of list 0 (live) or 1 (reset) as they now are.
    virtual void ShowEventRows(int list, const std::vector<EventRow>& rows) = 0;
    virtual void SetResetHeader(livegrid::Rgb colour) = 0;
    // One row at the end of the system log list, scrolled into view.
    virtual void AppendLogRow(const std::string& number, const std::string& time,
                              const std::string& text) = 0;
    // The oldest `count` rows of the system log list gone.
    virtual void RemoveOldestLogRows(int count) = 0;
};

class EventLists {
public:
    using LogFn = std::function<void(const std::string& source, const std::string& description)>;
    // Module_DB_Access::SaveSystemLog by default.
    using SaveLogFn =
        std::function<void(int32_t timeStamp, const std::string& user, const std::string& text)>;

    explicit EventLists(LogFn log);
    EventLists(const EventLists&) = delete;
    EventLists& operator=(const EventLists&) = delete;

    void Attach(EventListsView* view) { m_view = view; }
    void Detach() { m_view = nullptr; }
    void SetSaveLog(SaveLogFn fn) { m_saveLog = std::move(fn); }
    void SetResetEvent(ResetEventFn fn) { m_resetEvent = std::move(fn); }

    // The lists' rows from their heights in twips (header included); the
    // live and system log lists empty, the reset list's header grey.
    void Grid_EventInfo_Set(double liveHeightTwips, double resetHeightTwips);

    // ---- the live event list
    void EventReceive(const std::string& triggerstr);
    // The picture of a cell of list 0 or 1 (column 0 of row iRow); while
    // rows move down an empty name keeps the picture.
    void EventPicAssign(int iGridIndex, const std::string& sEventName, int iRow, int iCol, int iShifting);

    // ---- the reset list
    void RefreshResetList(const std::vector<ResetEventItem>& entries, double heightTwips);
    // A press on list `index` at y twips below its top, on grid row `row`
    // (the row the press selects).
    void Grid_EventInfo_MouseDown(int index, int button, double yTwips, int row);
    void Grid_EventInfo_DblClick(int index, int row);
    // The one-second blink of the reset list's header: grey while no entry
    // waits, else red and grey in turn.
    void BlinkResetHeader(const std::vector<ResetEventItem>& entries);

    // ---- the system log list
    void SystemLogRec(const std::string& sEvent);

    // ---- what the lists hold (rows 1.., header excluded)
    const std::vector<EventRow>& LiveRows() const { return m_live; }
    const std::vector<EventRow>& ResetRows() const { return m_reset; }
    livegrid::Rgb ResetHeader() const { return m_resetHeader; }
    struct LogRow {
        std::string number, time, text;
    };
    const std::deque<LogRow>& LogRows() const { return m_logRows; }
    int16_t bNoReset = 0;
    int32_t iSystemLogCount = 0;

private:
    using EntryKey = std::tuple<std::string, std::string, std::string, std::string>;
    void Log(const char* procedure, const std::string& description) const;
    void Show(int list);
    std::vector<EventRow>& Rows(int list) { return list == 0 ? m_live : m_reset; }
    static EntryKey KeyOf(const EventRow& row);

    LogFn m_log;
    SaveLogFn m_saveLog;
    ResetEventFn m_resetEvent;
    EventListsView* m_view = nullptr;
    std::vector<EventRow> m_live;
    std::vector<EventRow> m_reset;
    livegrid::Rgb m_resetHeader = kResetHeader;
    std::deque<LogRow> m_logRows;
    // Entries whose reset has been asked for (type, channel, time, trigger).
    std::set<EntryKey> m_resetAsked;
};

}  // namespace mainviewer
