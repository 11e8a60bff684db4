// The manager's pre-record memory buffer: a ring of bytes holding frames of
// the write sessions back to back, each behind a 40-byte header, linked per
// row (row i: video of session i; row sessions + i: its audio) and in ring
// order. Entries never move: the ring wraps instead of compacting, and the
// oldest entries are evicted (handed to the owner, who writes or drops
// them) when a new frame needs their room.
//
// Only the manager's thread uses it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "player/engine/MDB.h"

struct PreRecordEntry {
    uint32_t row = 0;
    int32_t nextInRow = -1;
    uint8_t consumed = 0;
    uint8_t zero1 = 0;
    uint8_t format = 0;
    uint8_t frameType = 0;  // 16 for audio
    uint32_t zero2 = 0;
    uint32_t msec = 0;
    uint32_t sec = 0;
    uint32_t length = 0;
    int32_t nextInRing = -1;
    int32_t mark = 0;  // recording mark carried by the entry (0 none)
    uint32_t zero3 = 0;
    MDB_Time Time() const { return {msec, sec}; }
};
static_assert(sizeof(PreRecordEntry) == 40);

class PreRecordBuffer {
public:
    static constexpr uint32_t kHeader = sizeof(PreRecordEntry);

    PreRecordBuffer(uint32_t bytes, int writeSessions);

    uint32_t Size() const { return static_cast<uint32_t>(ring_.size()); }
    int Rows() const { return static_cast<int>(rows_.size()); }

    // Told to settle the unconsumed oldest entry (its offset) before its
    // room is taken; it must Consume it.
    using Evict = std::function<void(int32_t offset)>;

    // Appends a frame to a row → false when it can never fit (the ring is
    // smaller than the frame and its header).
    bool Append(int row, uint8_t format, uint8_t frameType, MDB_Time time, const MDB_BufferNode* chain,
                uint32_t length, const Evict& evict);

    bool RowEmpty(int row) const { return rows_[row].first < 0; }
    int32_t RowFirst(int row) const { return rows_[row].first; }
    PreRecordEntry Header(int32_t offset) const;
    const uint8_t* Data(int32_t offset) const { return ring_.data() + offset + kHeader; }
    // Marks the row's first entry consumed and takes it off the row.
    void Consume(int row);
    // Drops every entry of a row.
    void ConsumeAll(int row);

    // A recording mark on the row's newest entry, or held for its next one.
    void SetMark(int row, int32_t mark);
    int32_t HeldMark(int row) const { return rows_[row].mark; }

    bool Empty() const { return oldest_ < 0; }

private:
    struct Row {
        int32_t first = -1, last = -1;
        int32_t mark = 0;
    };
    void Put(int32_t offset, const PreRecordEntry& e);
    void AdvanceOldest();

    std::vector<uint8_t> ring_;
    std::vector<Row> rows_;
    int32_t oldest_ = -1, newest_ = -1;
    uint32_t write_ = 0;
    bool wrapped_ = false;  // the write position stands before the oldest entry
};
