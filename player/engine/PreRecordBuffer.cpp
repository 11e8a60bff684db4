/*
 * Frames go into a fixed byte ring, and two sets of links, kept as byte offsets in the headers,
 * give the order within a row and across the ring. Append finds one contiguous stretch for header
 * and data, evicting from the oldest end until it fits. Consume may take entries of different rows
 * out of ring order, so it only flags them, and AdvanceOldest frees room once the flagged ones are
 * at the front.
 */
#include "player/engine/PreRecordBuffer.h"

#include <cstring>

PreRecordBuffer::PreRecordBuffer(uint32_t bytes, int writeSessions)
    : ring_(bytes), rows_(static_cast<std::size_t>(writeSessions) * 2) {}

// Copies the header out, since frame lengths vary and an offset need not be aligned. Changes to
// the copy count only after Put.
PreRecordEntry PreRecordBuffer::Header(int32_t offset) const {
    PreRecordEntry e;
    std::memcpy(&e, ring_.data() + offset, kHeader);
    return e;
}

void PreRecordBuffer::Put(int32_t offset, const PreRecordEntry& e) {
    std::memcpy(ring_.data() + offset, &e, kHeader);
}

// Stops at the first unconsumed entry, so one unread frame keeps the room of all consumed ones
// behind it.
void PreRecordBuffer::AdvanceOldest() {
    while (oldest_ >= 0) {
        const PreRecordEntry e = Header(oldest_);
        if (!e.consumed) return;
        const int32_t next = e.nextInRing;
        if (next < 0) {
            oldest_ = newest_ = -1;
            write_ = 0;
            wrapped_ = false;
            return;
        }
        if (next < oldest_) wrapped_ = false;  // the oldest passed the ring's end
        oldest_ = next;
    }
}

bool PreRecordBuffer::Append(int row, uint8_t format, uint8_t frameType, MDB_Time time,
                             const MDB_BufferNode* chain, uint32_t length, const Evict& evict) {
    // Summed in 64 bits, so a length near the 32-bit limit cannot wrap to a small need.
    const uint64_t need = uint64_t{length} + kHeader;
    if (row < 0 || row >= Rows() || need > ring_.size()) return false;
    for (;;) {
        uint64_t space, atStart = 0;
        if (oldest_ < 0) {
            write_ = 0;
            wrapped_ = false;
            space = ring_.size();
        } else if (wrapped_) {
            // Write position equal to the oldest offset means full here, not empty; emptiness
            // shows only as oldest_ < 0.
            space = static_cast<uint64_t>(oldest_) - write_;
        } else {
            space = ring_.size() - write_;
            atStart = static_cast<uint64_t>(oldest_);
        }
        if (space >= need) break;
        // With a 1000-byte ring and 300-byte frames (need 340), two entries end at 680 and leave
        // 320. Evicting the first moves the oldest to 340, so the third goes to offset 0.
        if (atStart >= need) {
            write_ = 0;
            wrapped_ = true;
            continue;
        }
        const int32_t at = oldest_;
        const PreRecordEntry oldest = Header(at);
        if (!oldest.consumed) {
            // The owner settles it (and may drop more); an entry it left
            // is dropped all the same.
            evict(at);
            if (oldest_ == at && !Header(at).consumed) Consume(static_cast<int>(oldest.row));
        }
        AdvanceOldest();
    }
    PreRecordEntry e;
    e.row = static_cast<uint32_t>(row);
    e.format = format;
    e.frameType = frameType;
    e.msec = time.msec;
    e.sec = time.sec;
    e.length = length;
    e.mark = rows_[row].mark;
    rows_[row].mark = 0;
    const auto at = static_cast<int32_t>(write_);
    Put(at, e);
    uint32_t copied = 0;
    for (const MDB_BufferNode* n = chain; n && copied < length; n = n->next) {
        const uint32_t k = std::min(n->length, length - copied);
        std::memcpy(ring_.data() + at + kHeader + copied, n->data, k);
        copied += k;
    }
    // Row links are read only after the eviction loop, which may have emptied this row.
    Row& r = rows_[row];
    if (r.last >= 0) {
        PreRecordEntry last = Header(r.last);
        last.nextInRow = at;
        Put(r.last, last);
    } else {
        r.first = at;
    }
    r.last = at;
    if (newest_ >= 0) {
        // Read after the row link was stored: this may be the same entry as r.last, and an earlier
        // copy would overwrite its nextInRow.
        PreRecordEntry prev = Header(newest_);
        prev.nextInRing = at;
        Put(newest_, prev);
    } else {
        oldest_ = at;
    }
    newest_ = at;
    write_ += static_cast<uint32_t>(need);
    return true;
}

void PreRecordBuffer::Consume(int row) {
    Row& r = rows_[row];
    if (r.first < 0) return;
    PreRecordEntry e = Header(r.first);
    e.consumed = 1;
    Put(r.first, e);
    r.first = e.nextInRow;
    if (r.first < 0) r.last = -1;
    AdvanceOldest();
}

void PreRecordBuffer::ConsumeAll(int row) {
    while (!RowEmpty(row)) Consume(row);
}

void PreRecordBuffer::SetMark(int row, int32_t mark) {
    Row& r = rows_[row];
    if (r.last < 0) {
        r.mark = mark;
        return;
    }
    PreRecordEntry e = Header(r.last);
    e.mark = mark;
    Put(r.last, e);
}
