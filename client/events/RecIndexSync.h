// The recording-index synchronisation of the service window's Timer_SynRec
// (1 s): the local index of every reachable recorder (RecData<nnnn>,
// RecDataNoFinished<nnnn>) is kept in step with what the recorder holds,
// from coarse to fine.
//
// Each tick first lets the database settle stretches without video
// (proTransferZeroSegment, at most kZeroSegmentBudget of work a tick; the
// recorders not reached wait for the next tick, which starts with them);
// while it reports work, or its budget ran out, nothing is sent. Then each
// reachable recorder of the plain family ("Zelm", "Zelm300": group 12 of the
// own recorders' brand, SearchByTime) and of the Vorn family ("CaddowVorn",
// "Zelm740": DATABASE_GETCHANNELDATA 28675) is visited once:
//   - before its index exists: the first pass, from the earliest first
//     recording time to now, in months, days or hours, up to four channels
//     (plain) or every channel (Vorn; one for "CaddowVorn");
//   - afterwards at most one of: the refinement of open stretches (every
//     61 s), the segments after the newest finished hours (every 101 s),
//     channels without an index yet (every 3601 s), and the newest ended
//     stretch still unfinished (every visit).
// At most one request is outstanding per recorder (its busy flag in
// g_DeviceArray); the reply handling of the command layer stores the replies
// and keeps the books (back-off, reply delay, busy flag).
//
// Channel lists are the channels as the recorder names them (their ids,
// Module_DB_Access::RecorderChannelId), as the index keys its rows; times
// are UTC seconds.
//
// Qt-free, on the UI thread: the requests go out through RecorderRequests
// without waiting; time comes from the injected clock.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "common/runtime/RecSyncArray.h"

class RecorderRequests;
struct DeviceArrayItem;

class RecIndexSync {
public:
    static constexpr int32_t kUnfinishedEverySec = 61;
    static constexpr int32_t kNewestEverySec = 101;
    static constexpr int32_t kNewChannelEverySec = 3601;
    // Channel-segments one plain request may carry (not for "Zelm300").
    static constexpr int32_t kMaxChannelSegments = 1800;
    static constexpr int64_t kZeroSegmentBudgetUs = 20'000;

    explicit RecIndexSync(RecorderRequests& requests) : requests_(requests) {}

    // One tick: false once the program closes (the timer then stops for
    // good and neither family's step runs again).
    bool Timer_SynRec();

    // ---- the two families' steps (the tick's settling runs before them)
    void SyncZelmRecIndex();
    void SyncVornRecIndex();

    // ---- plain family
    void SendZelmRecSync(int16_t rec, int32_t tick, const std::string& channels);
    void SendZelmUnfinishedSync(int16_t rec, int32_t tick, bool mode);
    // Shared by both families: the time after the newest finished hours of
    // the channels that lag most, leaving out channels with open stretches.
    void SyncNewestSegments(int16_t rec, int32_t tick, bool mode);
    void SendZelmNewestSync(const RecSyncItem& record, int32_t tick);

    // ---- Vorn family
    void SyncVornAllChannels(int16_t rec, int16_t device, int32_t tick);
    void SendVornRecSync(int16_t rec, int32_t tick, const std::string& channels);
    void SendVornUnfinishedSync(int16_t rec, int32_t tick, bool mode);
    void SendVornNewestSync(const RecSyncItem& record, int32_t tick);
    // The smallest first recording time above 0 of the listed channels; 0
    // when none has one.
    static int32_t GetVornListStartTime(int16_t rec, const std::string& channels);

    // ---- helpers
    // The first kMaxChannelSegments / count items of the list.
    static std::string CutChannelList(const std::string& channels, int32_t count);
    // True when some item of the comma list equals the text (false for an
    // empty list).
    static bool IsInList(const std::string& list, const std::string& item);
    // True when some item of the comma list is the channel `channel` (its
    // number as the recorder names it).
    static bool IsChannelInList(const std::string& list, int32_t channel);
    // The smallest first recording time above 0 over the recorder's
    // channels; 0 when none is known.
    static int32_t GetEarliestRecStartTime(int16_t rec);
    // The busy flag of every entry of the family (0 plain, 1 Vorn) for the
    // recorder.
    static void SetDeviceBusy(int16_t family, int16_t rec, int16_t value);

private:
    // One visit of a recorder whose index exists (family 0 plain, 1 Vorn):
    // each of the four actions runs only while the recorder is idle, so at
    // most one of them sends.
    void Visit(int16_t family, int16_t rec, DeviceArrayItem& d, int32_t tick);
    // The unrecorded-segment settling of this tick: true when it did work
    // or ran out of time, so nothing is sent this tick.
    bool TransferZeroSegments();
    // Up to `limit` configured channels of the list, or of all channels
    // when it is empty (channels named as the recorder names them).
    static std::string In4CHList(int16_t rec, const std::string& channels, int16_t limit);
    // Sends a prepared plain (group 12) or Vorn (28675) request and marks
    // the recorder busy; nothing when the recorder refuses.
    void SendZelm(int16_t rec, RecSyncItem item);
    void SendVorn(int16_t rec, RecSyncItem item);
    // Their common end: a free entry of the family's pending table, the
    // request, and on a handle the entry filled and the recorder busy; the
    // entry given back when the request is refused.
    void Send(int16_t family, int16_t rec, RecSyncItem item, int32_t group,
              const std::function<int32_t()>& send);

    RecorderRequests& requests_;
    int16_t nextTransfer_ = 0;  // the recorder the next settling starts with
};
