/*
 * Changes the row deque and tells the observer around each change. Inserts, removals and resets
 * are bracketed by a Begin and an End call, so the view can follow the row count, while changed
 * cells and headers are reported once, after the write.
 */
#include "client/monitor/EventRows.h"

namespace eventmonitor {

void EventRows::PushFront(EventRow row) {
    // With 400 rows, row 399 leaves in its own Begin/End pair before the new one enters at 0.
    if (Count() >= kCapacity) {
        const int last = Count() - 1;
        if (m_observer) m_observer->BeginRemoveRows(last, last);
        m_rows.pop_back();
        if (m_observer) m_observer->EndRemoveRows();
    }
    if (m_observer) m_observer->BeginInsertRows(0, 0);
    m_rows.push_front(std::move(row));
    if (m_observer) m_observer->EndInsertRows();
}

void EventRows::SetCell(int index, EventListColumn column, const std::string& text) {
    // at() throws on a bad index, before the observer hears anything.
    m_rows.at(size_t(index)).cells[column] = text;
    if (m_observer) m_observer->RowsChanged(index, index, column, column);
}

void EventRows::SetPicture(int index, int16_t picture) {
    m_rows.at(size_t(index)).picture = picture;
    if (m_observer) m_observer->RowsChanged(index, index, colEventMode, colEventMode);
}

void EventRows::Assign(std::vector<EventRow> rows) {
    if (m_observer) m_observer->BeginReset();
    m_rows.assign(std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
    if (m_observer) m_observer->EndReset();
}

void EventRows::SetHeader(const std::array<std::string, kEventColumns>& header) {
    m_header = header;
    if (m_observer) m_observer->HeaderChanged();
}

}  // namespace eventmonitor
