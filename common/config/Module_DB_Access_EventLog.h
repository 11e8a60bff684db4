// The event log, table EventLog: one row per recorder event, received live
// (Source_ID 1) or imported from a recorder's own event list (Source_ID 0).
// This file holds the operations that add and change rows; the queries are
// in Module_DB_Access_EventQuery.h.
//
// An event's identity is Event_Mode, Zelm, CH, Source_ID, TimeStamp and
// lTriggerID; the table holds at most one row of each identity. Event_Mode
// may come from a recorder's reply and is always a bound parameter.
// Every failure is written to the system log under "Module_DB_Access - "
// and the operation's name; nothing is shown.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace Module_DB_Access {

// SetEventLog results.
inline constexpr int32_t kEventAdded = 1;
inline constexpr int32_t kEventExists = -101;
inline constexpr int32_t kEventTableMissing = -1;
inline constexpr int32_t kEventNotStored = 0;

// Adds one event; bReset and lSendTime take their defaults (not reset, a
// picture may be requested at once). 1 added; -101 an event of the same
// identity exists (nothing written); -1 the table cannot be reached; 0 the
// row could not be stored.
int32_t SetEventLog(const std::string& Event_Mode, int16_t Zelm, int16_t CH, int32_t TimeStamp,
                    int16_t Source_ID, int32_t lAlarmPeakValue, int32_t lAlarmPeakTimeInSec,
                    int32_t lAlarmCntInInterval, const std::string& sPicPath, int32_t lTriggerID,
                    int32_t lSegStime, int32_t lSegEtime, int16_t bFinish);

// The events of one tick of the event intake in one transaction: every
// event SetEventLog adds while the object lives is stored when Commit()
// returns 1, and counts as stored (may be reported so) only then. One
// commit per tick instead of one per event keeps a burst of thousands of
// events a second from queueing behind the disk. Without a successful
// Commit none of them is stored (the object going rolls them back): the
// caller keeps them and offers them again at its next tick.
//
// The transaction holds the write lock from its start. The intake's tick
// runs on the user-interface thread, whose live pictures must not stop
// while another program writes: it waits at most kLockWait for that write
// to end (a save of the setup program takes milliseconds). Busy() tells
// that the lock stayed taken: nothing is begun, the tick should write
// nothing and offer its events again at its next tick.
class EventLogTick {
public:
    static constexpr std::chrono::milliseconds kLockWait{50};

    EventLogTick();
    ~EventLogTick();
    EventLogTick(const EventLogTick&) = delete;
    EventLogTick& operator=(const EventLogTick&) = delete;
    bool Busy() const { return busy_; }
    // 1 stored; 0 not stored (logged under "Module_DB_Access - EventLogTick").
    int32_t Commit();

private:
    bool open_ = false;
    bool busy_ = false;
    bool failed_ = false;
};

// Changes the first event with the given kind of event, recorder, channel,
// source and time: kind 0 (the end of a motion interval; any trigger id)
// sets the three peak values and the picture path; kind 1 (an event reset;
// the trigger id must match too) sets bReset. 1 updated, -2 no such event,
// 0 failure (nothing stored).
int32_t UpdateEventLog(int16_t kind, const std::string& Event_Mode, int16_t Zelm, int16_t CH,
                       int32_t TimeStamp, int16_t Source_ID, int32_t lAlarmPeakValue,
                       int32_t lAlarmPeakTimeInSec, int32_t lAlarmCntInInterval, const std::string& sPicPath,
                       int32_t lTriggerID, int16_t bReset);

// Marks every event not yet reset as reset (once at start-up: no event of an
// earlier run waits for a reset).
void ClearReset();

// Stores the picture of a recorder channel's events at TimeStamp: every such
// event still without a picture gets sPicPath; one that has a picture keeps
// it. With byNumber 0 the channel argument is a GlobalChannel (recorder
// index * 64 + channel index); otherwise it is the channel number and
// ZelmNum the recorder number.
void UpdateEventPath(int32_t channel, int32_t TimeStamp, const std::string& sPicPath, int16_t byNumber,
                     int16_t ZelmNum);

// Moves a custom-trigger event logged at oldTime to the recorder's own
// time newTime, unless an event of that channel and trigger id already
// carries newTime. Recorder and channel are indexes into g_ZelmInfo.
void UpdateEventTime(int16_t zelmIndex, int16_t chIndex, int32_t lTriggerID, int32_t oldTime,
                     int32_t newTime);

// Defers the picture request of the events of a recorder channel at
// TimeStamp until lSendTime (local-clock seconds): those without a picture
// (or, when all have one, the first).
void UpdateSendTime(int32_t TimeStamp, int16_t Zelm, int16_t CH, int32_t lSendTime);

// Defers the picture requests of every event of recorder Zelm that still
// lacks a picture and is due before lSendTime until then: a recorder that
// fails to give pictures holds none of the other recorders' back.
void DeferEventPictures(int16_t Zelm, int32_t lSendTime);

// Marks finished the unfinished imported events of recorder Zelm within
// segStart..segEnd (both included) whose segment ends at segEnd.
void SetEventFinish(int16_t Zelm, int32_t segStart, int32_t segEnd);

}  // namespace Module_DB_Access
