// One event list of the event monitor as values: at most kCapacity rows,
// index 0 the grid's row 1 (the newest event of the live list), and the
// header row's texts. An observer (the window's table model) hears of each
// change as it happens, so an insertion is one row for the view, not a
// repaint of every cell.
#pragma once

#include "client/monitor/EventMonitorLayout.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace eventmonitor {

// The columns of both event lists.
enum EventListColumn : uint8_t {
    colItem,
    colEventID,
    colNVRTime,
    colSystemTime,
    colZelmNo,
    colCH,
    colEventMode,  // the kind's picture, no text
    colProcess,    // "Read" once the operator opened the row
    colZelmOnLine,
    colChannelName,
    colEventModeText,  // the event name, never shown
};

struct EventRow {
    std::array<std::string, kEventColumns> cells;
    int16_t picture = 0;  // of colEventMode; 0 none
    bool grey = false;    // grey text: the event lies before the channel's recordings
    // Light red once opened by the operator.
    bool Opened() const { return !cells[colProcess].empty(); }
    bool operator==(const EventRow&) const = default;
};

class EventRowsObserver {
public:
    virtual ~EventRowsObserver() = default;
    virtual void BeginInsertRows(int first, int last) = 0;
    virtual void EndInsertRows() = 0;
    virtual void BeginRemoveRows(int first, int last) = 0;
    virtual void EndRemoveRows() = 0;
    virtual void RowsChanged(int first, int last, int firstColumn, int lastColumn) = 0;
    virtual void HeaderChanged() = 0;
    virtual void BeginReset() = 0;
    virtual void EndReset() = 0;
};

class EventRows {
public:
    static constexpr int kCapacity = 400;

    void SetObserver(EventRowsObserver* observer) { m_observer = observer; }

    int Count() const { return int(m_rows.size()); }
    bool Empty() const { return m_rows.empty(); }
    // Index 0 is the grid's row 1.
    const EventRow& At(int index) const { return m_rows.at(size_t(index)); }

    // The row goes on top; at capacity the oldest (bottom) row goes first.
    void PushFront(EventRow row);
    // Sets one cell and tells the observer.
    void SetCell(int index, EventListColumn column, const std::string& text);
    void SetPicture(int index, int16_t picture);
    // Rewrites one column of rows first..last from `cell(row)`; the observer
    // hears of the span of rows whose text changed, once, or not at all.
    template <class CellFn>
    void RewriteColumn(int first, int last, EventListColumn column, CellFn cell) {
        int changedFirst = -1;
        int changedLast = -1;
        for (int i = std::max(first, 0); i <= last && i < Count(); ++i) {
            std::string text = cell(m_rows[size_t(i)]);
            std::string& target = m_rows[size_t(i)].cells[column];
            if (text == target) continue;
            target = std::move(text);
            if (changedFirst < 0) changedFirst = i;
            changedLast = i;
        }
        if (m_observer && changedFirst >= 0)
            m_observer->RowsChanged(changedFirst, changedLast, column, column);
    }
    // Every row replaced (a search result).
    void Assign(std::vector<EventRow> rows);
    void Clear() { Assign({}); }

    const std::array<std::string, kEventColumns>& Header() const { return m_header; }
    void SetHeader(const std::array<std::string, kEventColumns>& header);

private:
    std::deque<EventRow> m_rows;
    std::array<std::string, kEventColumns> m_header{};
    EventRowsObserver* m_observer = nullptr;
};

}  // namespace eventmonitor
