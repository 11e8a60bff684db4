// The console's two event lists without their grids: the live list (the
// latest events that reached the console, newest on top, a row count fixed
// when the console loads; the oldest falls off the bottom) and the reset
// list (the analytics starts that wait for the operator's reset, newest on
// top, rebuilt whole from the waiting list each time it changes). Rows are
// numbered from 1 as the grids show them under their header row.
//
//   ConsoleEventLists lists(timeText, log);
//   lists.Setup(liveHeightPixels, backgroundBottomPixels);
//   lists.Receive("130,_THREAT,1700000000,4");   // one trigger string
//   lists.Rebuild(g_NonResetEvents);             // the waiting events
//
// Trigger strings are outside input: one without a comma and an event of a
// channel without an address add no row and no log line; a channel that is
// no number, lies outside 0 to 1023 or names no recorder slot adds no row,
// with one log line. A string of two or three fields still adds its row:
// what is missing stays empty, with one log line. A time that cannot be
// written (no streaming control, a recorder without a number) leaves the
// time cell empty, with one log line.
//
// Columns, as both grids keep them: 0 the picture, 1 recorder number, 2
// channel number, 3 the recorder's time, and hidden 4 event name, 5
// GlobalChannel, 6 UTC seconds, 7 trigger id, 8 (reset list) the entry's
// index in the waiting list.
#pragma once

#include "client/events/EventReset.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace wall {

inline constexpr int kEventColumns = 9;
inline constexpr float kEventRowTwips = 255;
inline constexpr float kEventRowPixels = 17;
// Texts of the header row: column 1 is fixed in every language.
inline constexpr const char* kEventRecorderHeader = "Zelm";
inline constexpr int32_t kTextEventChannel = 55;  // "CH"
inline constexpr int32_t kTextEventTime = 128;    // "Time"

struct ConsoleEventRow {
    std::array<std::string, kEventColumns> cells;
    int16_t picture = 0;  // of the event pictures, 1 to 14; 0 none
    bool operator==(const ConsoleEventRow&) const = default;
};

// The reset list's place: it stands on the background's bottom edge and
// grows upward by a row per waiting event, to half the live list's rows;
// beyond that it scrolls.
struct ResetListPlace {
    float top = 0, height = 0;  // pixels
    bool scrollBar = false;
    bool operator==(const ResetListPlace&) const = default;
};

class ConsoleEventLists {
public:
    // The recorder-local time text of an event of recorder slot `rec` at
    // `utc` seconds; throws when it cannot be had.
    using TimeTextFn = std::function<std::string(int rec, int32_t utc)>;
    using LogFn = std::function<void(const std::string& procedure, const std::string& description)>;

    ConsoleEventLists(TimeTextFn timeText, LogFn log);

    // The live list's rows from its grid's height, counted once here, and
    // the background's bottom edge the reset list stands on (pixels).
    void Setup(float liveHeightPixels, float backgroundBottomPixels);
    // Rows of the live grid, the header included, and the header's height.
    int LiveGridRows() const { return m_liveGridRows; }
    float LiveHeaderTwips() const { return m_liveHeaderTwips; }

    // One event at the top of the live list.
    void Receive(const std::string& triggerstr);
    // The reset list again from the waiting list (an empty one is a single
    // entry marked reset); entries marked reset are not listed.
    void Rebuild(const std::vector<NonResetEventItem>& entries);

    const std::vector<ConsoleEventRow>& Live() const { return m_live; }
    const std::vector<ConsoleEventRow>& Reset() const { return m_reset; }
    const ResetListPlace& ResetPlace() const { return m_resetPlace; }
    // List 0 (live) or 1 (reset): row `row` (from 1), null for the header
    // or no row.
    const ConsoleEventRow* RowAt(int list, int row) const;

    // Column widths in twips of list 0 or 1 in a grid `gridWidthPixels`
    // wide: column 3 takes what the first three leave.
    static std::array<float, kEventColumns> ColumnWidths(int list, float gridWidthPixels);

private:
    std::string TimeText(int32_t channel, int32_t utc, const char* procedure) const;

    TimeTextFn m_timeText;
    LogFn m_log;
    int m_liveGridRows = 1;
    float m_liveHeaderTwips = kEventRowTwips;
    float m_bottom = 0;
    std::vector<ConsoleEventRow> m_live;
    std::vector<ConsoleEventRow> m_reset;
    ResetListPlace m_resetPlace;
};

}  // namespace wall
