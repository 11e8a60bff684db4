/*
 * Holds the rows of the live, reset and system log lists in memory and hands them to the attached
 * view, if there is one. Grid_EventInfo_Set sizes the live list, so it has to run before
 * EventReceive: with no rows, an event is dropped. Trigger strings enter through EventReceive and
 * push older events down, while RefreshResetList rebuilds the reset list from the entries it is
 * given. A press sets bNoReset, which decides whether the double click that follows may start a
 * reset, and m_resetAsked carries the entries already asked for from one rebuild to the next.
 */
#include "client/viewer/EventLists.h"

#include "client/service/RecorderTimeZones.h"
#include "common/config/Module_DB_Access.h"
#include "common/config/Module_DB_Access_SystemLog.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/modTimeZone.h"
#include "platform/rt/Clock.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string_view>

namespace mainviewer {

namespace {

// Rows start below the header: 17 pixels of 15 twips.
constexpr double kHeaderPixels = 17;

// The whole text must be one number: "12" reads, while "12 ", "+12", an empty text and a value too
// large for T all give nullopt. from_chars stops at the first character it cannot use, so the
// comparison with the end is what rejects trailing characters.
template <class T>
std::optional<T> Number(std::string_view text) {
    T value{};
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

// The rows that fit, header included, with a partial row cut off. A height of 2100 twips gives
// 2100 / 255 = 8, so the callers keep 7 event rows below the header.
int RowsOf(double heightTwips) {
    return int(std::lround(heightTwips)) / kRowTwips;
}

// The recorder's own time of an event of recorder index `rec`.
std::string RecorderTime(int rec, int64_t utcSeconds) {
    // Two tables with different indexes meet here: g_ZelmInfo goes by slot, g_ZelmTimeOffset by
    // recorder number less one. A slot without a valid number would index outside the offset
    // table, so it throws, and the callers log that and leave the time cell blank.
    const int number = g_ZelmInfo[size_t(rec)].iZelm_Num;
    if (number < 1 || number > Module_DB_Access::kMaxZelm)
        throw std::out_of_range("recorder slot " + std::to_string(rec + 1) + " carries no recorder number");
    return SlashDateTime(utcSeconds + g_ZelmTimeOffset[size_t(number - 1)]);
}

}  // namespace

std::string SlashDateTime(int64_t seconds) {
    const modTimeZone::DateFields f = modTimeZone::SplitDateTime(modTimeZone::DateTime{seconds});
    char text[32];
    std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d:%02d", f.Year, f.Month, f.Day, f.Hour,
                  f.Minute, f.Second);
    return text;
}

// The picture number is the name's position in the table plus one, so the order of the names must
// match the picture list: "MD" gives 1 and "CUSTOM" 13. The match is exact and case sensitive, and
// an unlisted or empty name gives 14.
int16_t EventPicture(const std::string& name) {
    static const char* const kNames[] = {
        "MD",
        "DI",
        "THREAT",
        "THREAT_RESET",
        "OBJECT_LOSS",
        "OBJECT_LOSS_RESET",
        "TRIPLE_WIRE",
        "OBJECT_COUNT",
        "UNATTENDED_OBJECT",
        "UNATTENDED_OBJECT_RESET",
        "MANUAL",
        "FACE_COUNT",
        "CUSTOM",
    };
    for (int16_t i = 0; i < int16_t(std::size(kNames)); ++i)
        if (name == kNames[i]) return int16_t(i + 1);
    return 14;
}

EventLists::EventLists(LogFn log) : m_log(std::move(log)) {}

void EventLists::Log(const char* procedure, const std::string& description) const {
    if (m_log) m_log(std::string("Form_MainViewer - ") + procedure, description);
}

// Sends the whole list, not the changed row. Rows() takes any number other than 0 for the reset
// list, so the system log list must not be shown this way.
void EventLists::Show(int list) {
    if (m_view) m_view->ShowEventRows(list, Rows(list));
}

void EventLists::Grid_EventInfo_Set(double liveHeightTwips, double resetHeightTwips) {
    // Assigning blank rows both sizes and empties a list. The number of live rows then stays fixed
    // until the next call, and the clamp to 0 covers a height below two rows. m_resetAsked is left
    // alone, so a reset asked for earlier is not forgotten when the lists are set up again.
    m_live.assign(size_t(std::max(RowsOf(liveHeightTwips) - 1, 0)), EventRow{});
    m_reset.assign(size_t(std::max(RowsOf(resetHeightTwips) - 1, 0)), EventRow{});
    m_resetHeader = kResetHeader;
    // The system log list shows this opening's lines only; its numbers go on.
    m_logRows.clear();
    Show(0);
    Show(1);
    if (m_view) m_view->SetResetHeader(m_resetHeader);
}

// ---------------------------------------------------------------- the live event list

void EventLists::EventPicAssign(int iGridIndex, const std::string& sEventName, int iRow, int, int iShifting) {
    // Rows count from 1 as in the grid, the vector from 0. The method only stores the picture; the
    // caller has to show the list afterwards.
    if (iGridIndex != 0 && iGridIndex != 1) return;
    std::vector<EventRow>& rows = Rows(iGridIndex);
    if (iRow < 1 || size_t(iRow) > rows.size()) {
        Log("EventPicAssign", "list " + std::to_string(iGridIndex) + " has no row " + std::to_string(iRow));
        return;
    }
    // Blank rows of a list not yet full stay without a picture.
    if (iShifting != 0 && sEventName.empty()) return;
    rows[size_t(iRow - 1)].picture = EventPicture(sEventName);
}

void EventLists::EventReceive(const std::string& triggerstr) {
    const char* kSource = "EventReceive";
    // The fields are global channel, event name, UTC seconds and trigger id; further ones are
    // ignored. With 64 channels to a recorder, "67,_MD,1700000000,5" splits into slot 67 / 64 = 1
    // and channel 67 % 64 = 3, shown as recorder 2, channel 4, with the name "MD".
    const std::vector<std::string> f = Module_DB_Access::SplitText(triggerstr, ',');
    if (f.size() == 1) return;
    if (f.size() < 4) {
        Log(kSource, "trigger string \"" + triggerstr + "\" has " + std::to_string(f.size()) + " fields");
        return;
    }
    const std::optional<int32_t> g = Number<int32_t>(f[0]);
    const std::optional<int64_t> time = Number<int64_t>(f[2]);
    if (!g || !time) {
        Log(kSource, "trigger string \"" + triggerstr + "\" does not read");
        return;
    }
    const int32_t rec = *g / Module_DB_Access::kMaxChannel;
    const int32_t ch = *g % Module_DB_Access::kMaxChannel;
    // This test must come before the first table access: a negative channel such as -5 divides to
    // slot 0, which looks valid, but leaves the remainder -5 as a channel index.
    if (*g < 0 || rec >= Module_DB_Access::kMaxZelm) {
        Log(kSource, "channel " + f[0] + " lies outside the recorder table");
        return;
    }
    if (g_ZelmInfo[size_t(rec)].sSub_CH_IP[size_t(ch)].empty()) return;
    std::string name = f[1];
    if (!name.empty() && name[0] == '_') name.erase(0, 1);
    if (m_live.empty()) return;

    // Each stored event fills column 1, so an empty cell in the top row means the list is still
    // blank and has nothing to move.
    if (!m_live[0].cells[1].empty()) {
        // Every event one row down; the last row's event is lost.
        for (size_t r = m_live.size(); r >= 2; --r) {
            // The rows are copied from the bottom up, so that each one is read before it is
            // overwritten. Going down instead would repeat the top event in every row.
            EventRow& to = m_live[r - 1];
            const EventRow& from = m_live[r - 2];
            for (int c = 1; c <= 7; ++c) to.cells[size_t(c)] = from.cells[size_t(c)];
            // The picture is not copied with the cells but worked out again from the name that has
            // just moved into the row.
            EventPicAssign(0, to.cells[4], int(r), 0, 1);
        }
    }
    EventRow& row = m_live[0];
    row.cells[1] = std::to_string(rec + 1);
    row.cells[2] = std::to_string(ch + 1);
    try {
        // An event whose recorder time cannot be worked out is still listed, with a blank time and
        // one log line.
        row.cells[3] = RecorderTime(rec, *time);
    } catch (const std::exception& e) {
        row.cells[3].clear();
        Log(kSource, e.what());
    }
    row.cells[4] = name;
    row.cells[5] = f[0];
    row.cells[6] = f[2];
    row.cells[7] = f[3];
    EventPicAssign(0, name, 1, 0, 0);
    Show(0);
}

// ---------------------------------------------------------------- the reset list

EventLists::EntryKey EventLists::KeyOf(const EventRow& row) {
    // Type, channel, time and trigger id identify an entry. The index in column 8 is left out
    // because it changes when older entries go, while the key has to survive a rebuild.
    return {row.cells[4], row.cells[5], row.cells[6], row.cells[7]};
}

void EventLists::RefreshResetList(const std::vector<ResetEventItem>& entries, double heightTwips) {
    const char* kSource = "RefreshResetList";
    const int rowCount = RowsOf(heightTwips);
    m_reset.assign(size_t(std::max(rowCount - 1, 0)), EventRow{});
    m_resetHeader = kResetHeader;
    std::set<EntryKey> listed;
    const bool empty = entries.empty() || (entries.size() == 1 && entries[0].bFree == -1);
    if (!empty) {
        const int last = int(entries.size()) - 1;
        // The entries come oldest first and are walked backwards to put the newest on top: with
        // three entries, index 2 goes to row 1 and index 0 to row 3. Column 8 keeps the original
        // index, which the reset needs.
        for (int i = last; i >= 0; --i) {
            const ResetEventItem& e = entries[size_t(i)];
            EventRow row;
            const int g = e.iGlobalCH;
            row.cells[1] = std::to_string(1 + g / Module_DB_Access::kMaxChannel);
            row.cells[2] = std::to_string(1 + g % Module_DB_Access::kMaxChannel);
            row.cells[4] = e.sEventType;
            row.cells[5] = std::to_string(e.iGlobalCH);
            row.cells[6] = std::to_string(e.lEventTime);
            row.cells[7] = std::to_string(e.iTriggerID);
            row.cells[8] = std::to_string(i);
            // The key is noted before the test for room, so that an entry below the visible rows
            // still counts as listed and keeps its mark in m_resetAsked.
            listed.insert(KeyOf(row));
            const int r = last - i + 1;
            if (r >= rowCount) continue;
            try {
                if (g < 0 || g / Module_DB_Access::kMaxChannel >= Module_DB_Access::kMaxZelm)
                    throw std::out_of_range("channel " + std::to_string(g) +
                                            " lies outside the recorder table");
                row.cells[3] = RecorderTime(g / Module_DB_Access::kMaxChannel, e.lEventTime);
            } catch (const std::exception& ex) {
                Log(kSource, ex.what());
            }
            row.picture = EventPicture(e.sEventType);
            m_reset[size_t(r - 1)] = std::move(row);
        }
    }
    // A reset asked for is remembered while its entry is still listed.
    std::erase_if(m_resetAsked, [&](const EntryKey& k) { return !listed.contains(k); });
    Show(1);
    if (m_view) m_view->SetResetHeader(m_resetHeader);
}

void EventLists::Grid_EventInfo_MouseDown(int index, int, double yTwips, int row) {
    if (index != 1) return;
    // The height is tested as well as the row because a press on the header can come with a valid
    // row number. Only a press lower than 17 pixels (255 twips) on a filled row allows the double
    // click that follows.
    const bool onEntry = yTwips / 15.0 > kHeaderPixels && row >= 1 && size_t(row) <= m_reset.size() &&
                         !m_reset[size_t(row - 1)].cells[5].empty();
    bNoReset = onEntry ? 0 : -1;
}

void EventLists::Grid_EventInfo_DblClick(int index, int row) {
    const char* kSource = "Grid_EventInfo_DblClick";
    if (index != 1 || row < 1 || size_t(row) > m_reset.size()) return;
    const EventRow& r = m_reset[size_t(row - 1)];
    if (r.cells[8].empty() || bNoReset == -1) return;
    const EntryKey key = KeyOf(r);
    if (m_resetAsked.contains(key)) return;
    const auto idx = Number<int32_t>(r.cells[8]);
    const auto channel = Number<int32_t>(r.cells[5]);
    const auto time = Number<int32_t>(r.cells[6]);
    const auto trigger = Number<int32_t>(r.cells[7]);
    if (!idx || !channel || !time || !trigger) {
        Log(kSource, "the row's entry does not read");
        return;
    }
    // This test stands before the entry is marked, so a double click made while no reset function
    // is set does not block a later one.
    if (!m_resetEvent) {
        Log(kSource, "no reset of events is available");
        return;
    }
    m_resetAsked.insert(key);
    // The type is copied because r refers into m_reset: if the reset leads to RefreshResetList,
    // that row is replaced while the call is still running.
    const std::string type = r.cells[4];
    try {
        m_resetEvent(*idx, type, *channel, *time, *trigger);
    } catch (const std::exception& e) {
        Log(kSource, e.what());
    }
}

void EventLists::BlinkResetHeader(const std::vector<ResetEventItem>& entries) {
    const bool empty = entries.empty() || (entries.size() == 1 && entries[0].bFree == -1);
    if (empty) {
        // With nothing waiting and the header already grey, the view is not called on each tick.
        if (m_resetHeader == kResetHeader) return;
        m_resetHeader = kResetHeader;
    } else {
        m_resetHeader = m_resetHeader == kResetHeader ? kResetHeaderLit : kResetHeader;
    }
    if (m_view) m_view->SetResetHeader(m_resetHeader);
}

// ---------------------------------------------------------------- the system log list

void EventLists::SystemLogRec(const std::string& sEvent) {
    try {
        const auto now = int32_t(rt::GetClock().Now().sec);
        // Saving comes first, but a failure is only logged: the line still appears in the list,
        // with its own number.
        if (m_saveLog) {
            m_saveLog(now, g_LoginUser, sEvent);
        } else {
            Module_DB_Access::SaveSystemLog(now, g_LoginUser, sEvent);
        }
    } catch (const std::exception& e) {
        Log("SystemLogRec", e.what());
    }
    LogRow row{std::to_string(int64_t(iSystemLogCount) + 1), SlashDateTime(modTimeZone::LocalNow().Seconds),
               sEvent};
    ++iSystemLogCount;
    m_logRows.push_back(row);
    if (m_view) m_view->AppendLogRow(row.number, row.time, row.text);
    if (m_logRows.size() > size_t(kSystemLogRows)) {
        const int extra = int(m_logRows.size()) - kSystemLogRows;
        m_logRows.erase(m_logRows.begin(), m_logRows.begin() + extra);
        if (m_view) m_view->RemoveOldestLogRows(extra);
    }
}

}  // namespace mainviewer
