/*
 * Writes events to the EventLog table and later amends them: measurements, reset marks, picture
 * paths, times and finish marks. Each function catches its own exceptions and logs them, so
 * callers learn of a failure from a result code or, with the void functions, not at all.
 * EventLogTick groups the writes made during its lifetime into one transaction, which lasts only
 * if Commit is called. Statements bind their values by position, so parameter order must follow
 * the placeholders.
 */
#include "common/config/Module_DB_Access_EventLog.h"

#include "common/config/Module_DB_Access.h"
#include "common/config/Module_DB_Access_Zelm.h"

#include <sqlite3.h>

#include <string_view>

namespace Module_DB_Access {

namespace {

// Picks the row that a change applies to: the first of the matching rows in
// the order they were added.
std::string FirstRow(const std::string& condition) {
    // A bare condition would change all matching rows; the sub-select narrows the update to the
    // lowest rowid. With no match it yields NULL, and since rowid = NULL is not true, nothing
    // changes. Placeholders inside the condition keep their place, after those of the SET part.
    return "rowid = (SELECT rowid FROM EventLog WHERE " + condition + " ORDER BY rowid LIMIT 1)";
}

// Any nonzero value counts as set, so 1 and -1 are stored alike.
db::Value Flag(int16_t value) {
    return db::Value::Flag(value != 0);
}

}  // namespace

int32_t SetEventLog(const std::string& Event_Mode, int16_t Zelm, int16_t CH, int32_t TimeStamp,
                    int16_t Source_ID, int32_t lAlarmPeakValue, int32_t lAlarmPeakTimeInSec,
                    int32_t lAlarmCntInInterval, const std::string& sPicPath, int32_t lTriggerID,
                    int32_t lSegStime, int32_t lSegEtime, int16_t bFinish) {
    // The unique identity index is the duplicate test: the insert itself
    // refuses a second event of the same identity, so a failing look-up can
    // neither let a duplicate in nor lose the event.
    try {
        db::Connection& connection = OpenConnection();
        try {
            connection.Execute(
                "INSERT INTO EventLog (Event_Mode, Zelm, CH, TimeStamp, Source_ID, lAlarmPeakValue, "
                "lAlarmPeakTimeInSec, lAlarmCntInInterval, sPicPath, lTriggerID, lSegStime, lSegEtime, "
                "bFinish) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                {Event_Mode, Zelm, CH, TimeStamp, Source_ID, lAlarmPeakValue, lAlarmPeakTimeInSec,
                 lAlarmCntInInterval, sPicPath, lTriggerID, lSegStime, lSegEtime, Flag(bFinish)});
            return kEventAdded;
        } catch (const db::Error& e) {
            // The low byte of an extended SQLite code is the primary one: 2067 (unique constraint)
            // & 0xff is 19, SQLITE_CONSTRAINT. Other constraints, such as NOT NULL, share that
            // byte, so the message must also name UNIQUE before the event counts as a duplicate.
            const bool duplicate = (e.code() & 0xff) == SQLITE_CONSTRAINT &&
                                   std::string_view(e.what()).find("UNIQUE") != std::string_view::npos;
            // A duplicate is an ordinary answer, so it returns ahead of the logging.
            if (duplicate) return kEventExists;
            LogFailure("SetEventLog", e);
            // Tells a missing table from a refused row. If this look-up throws as well, the outer
            // handler logs it and answers kEventTableMissing.
            return connection.TableExists("EventLog") ? kEventNotStored : kEventTableMissing;
        }
    } catch (const std::exception& e) {
        LogFailure("SetEventLog", e);
        return kEventTableMissing;
    }
}

EventLogTick::EventLogTick() {
    try {
        open_ = OpenConnection().BeginWrite(kLockWait);
        // When BeginWrite returns false there is no transaction to end, and failed_ makes Commit
        // return 0.
        busy_ = failed_ = !open_;
    } catch (const std::exception& e) {
        // The events are then stored one by one as they come.
        LogFailure("EventLogTick", e);
    }
}

// Leaving the scope without a successful Commit discards the writes made in the transaction.
// Exceptions are caught here because one escaping a destructor would end the program.
EventLogTick::~EventLogTick() {
    if (!open_) return;
    try {
        SharedConnection().ExecuteScript("ROLLBACK");
    } catch (const std::exception& e) {
        LogFailure("EventLogTick", e);
    }
}

int32_t EventLogTick::Commit() {
    if (!open_) return failed_ ? 0 : 1;
    try {
        SharedConnection().ExecuteScript("COMMIT");
        // Cleared only once COMMIT has succeeded; after a failed one open_ stays true and the
        // destructor rolls back.
        open_ = false;
        return 1;
    } catch (const std::exception& e) {
        LogFailure("EventLogTick", e);
        failed_ = true;
        return 0;
    }
}

// Returns 1 when an event was found, -2 when none matched and 0 on an exception. Kind 0 stores the
// alarm values and picture path, kind 1 the reset mark.
int32_t UpdateEventLog(int16_t kind, const std::string& Event_Mode, int16_t Zelm, int16_t CH,
                       int32_t TimeStamp, int16_t Source_ID, int32_t lAlarmPeakValue,
                       int32_t lAlarmPeakTimeInSec, int32_t lAlarmCntInInterval, const std::string& sPicPath,
                       int32_t lTriggerID, int16_t bReset) {
    try {
        std::string set = "rowid = rowid";  // another kind changes nothing but still finds its row
        std::vector<db::Value> params;
        if (kind == 0) {
            set = "lAlarmPeakValue = ?, lAlarmPeakTimeInSec = ?, lAlarmCntInInterval = ?, sPicPath = ?";
            params.emplace_back(lAlarmPeakValue);
            params.emplace_back(lAlarmPeakTimeInSec);
            params.emplace_back(lAlarmCntInInterval);
            params.emplace_back(sPicPath);
        } else if (kind == 1) {
            set = "bReset = ?";
            params.push_back(Flag(bReset));
        }
        std::string condition = "Zelm = ? AND CH = ? AND Event_Mode = ? AND Source_ID = ? AND TimeStamp = ?";
        // The SET values are already in the list; the values of the condition must follow in the
        // order of its placeholders.
        params.emplace_back(Zelm);
        params.emplace_back(CH);
        params.emplace_back(Event_Mode);
        params.emplace_back(Source_ID);
        params.emplace_back(TimeStamp);
        // Only a reset also requires the trigger id. Its placeholder is appended last, and so is
        // its value.
        if (kind == 1) {
            condition += " AND lTriggerID = ?";
            params.emplace_back(lTriggerID);
        }
        const int changed =
            OpenConnection().Execute("UPDATE EventLog SET " + set + " WHERE " + FirstRow(condition), params);
        // SQLite counts a matched row as changed even if its values stay the same, so rewriting
        // equal values still gives 1.
        return changed > 0 ? 1 : -2;
    } catch (const std::exception& e) {
        LogFailure("UpdateEventLog", e);
        return 0;
    }
}

void ClearReset() {
    try {
        // Rows whose bReset is NULL do not satisfy the comparison and stay as they are.
        OpenConnection().Execute("UPDATE EventLog SET bReset = -1 WHERE bReset = 0");
    } catch (const std::exception& e) {
        LogFailure("ClearReset", e);
    }
}

void UpdateEventPath(int32_t channel, int32_t TimeStamp, const std::string& sPicPath, int16_t byNumber,
                     int16_t ZelmNum) {
    try {
        int32_t zelm = ZelmNum;
        int32_t ch = channel;
        if (byNumber == 0) {
            // Here channel is a running index from 0 with 64 channels to a recorder, and ZelmNum
            // is ignored: 70 gives recorder 70 / 64 + 1 = 2 and channel 70 % 64 + 1 = 7. With
            // byNumber nonzero both numbers are used as passed.
            zelm = channel / 64 + 1;
            ch = channel % 64 + 1;
        }
        // Fills in all events of that channel and second that lack a picture, counting NULL and
        // empty text alike; a path already stored is not overwritten.
        OpenConnection().Execute(
            "UPDATE EventLog SET sPicPath = ? WHERE Zelm = ? AND CH = ? AND TimeStamp = ? "
            "AND (sPicPath IS NULL OR sPicPath = '')",
            {sPicPath, zelm, ch, TimeStamp});
    } catch (const std::exception& e) {
        LogFailure("UpdateEventPath", e);
    }
}

void UpdateEventTime(int16_t zelmIndex, int16_t chIndex, int32_t lTriggerID, int32_t oldTime,
                     int32_t newTime) {
    try {
        // The arguments are slots from 0, not the numbers stored in the table. The throw lands in
        // the handler below, so a bad slot is logged and nothing is changed.
        if (zelmIndex < 0 || zelmIndex >= kMaxZelm || chIndex < 0 || chIndex >= kMaxChannel) {
            throw db::Error("Subscript out of range");
        }
        const ZelmInfo& zelm = g_ZelmInfo[static_cast<size_t>(zelmIndex)];
        const int16_t zelmNum = zelm.iZelm_Num;
        const int16_t chNum = zelm.iSub_Channel[static_cast<size_t>(chIndex)];
        // A recordset of its own leaves the shared one, and whatever a caller has open in it,
        // undisturbed.
        db::Recordset rs;
        rs.OpenQuery(
            OpenConnection(),
            "SELECT 1 FROM EventLog WHERE Zelm = ? AND CH = ? AND TimeStamp = ? AND lTriggerID = ? LIMIT 1",
            {zelmNum, chNum, newTime, lTriggerID});
        if (rs.RecordCount() > 0) return;  // the event carries the recorder's time already
        // newTime belongs to the SET part and so is bound first; oldTime takes the third place of
        // the condition.
        OpenConnection().Execute("UPDATE EventLog SET TimeStamp = ? WHERE " +
                                     FirstRow("Zelm = ? AND CH = ? AND TimeStamp = ? AND lTriggerID = ?"),
                                 {newTime, zelmNum, chNum, oldTime, lTriggerID});
    } catch (const std::exception& e) {
        LogFailure("UpdateEventTime", e);
    }
}

void UpdateSendTime(int32_t TimeStamp, int16_t Zelm, int16_t CH, int32_t lSendTime) {
    // Every event of the channel at that second shares one picture file
    // (recorder_channel_time), so all of them that still lack it wait
    // together; otherwise a second event at the same second would be chosen
    // again at once.
    try {
        db::Connection& connection = OpenConnection();
        const int changed = connection.Execute(
            "UPDATE EventLog SET lSendTime = ? WHERE Zelm = ? AND CH = ? AND TimeStamp = ? "
            "AND (sPicPath IS NULL OR sPicPath = '')",
            {lSendTime, Zelm, CH, TimeStamp});
        // No event still lacks its picture, so the send time goes to the first event of that
        // channel and second, even though it has one.
        if (changed == 0) {
            connection.Execute("UPDATE EventLog SET lSendTime = ? WHERE " +
                                   FirstRow("Zelm = ? AND CH = ? AND TimeStamp = ?"),
                               {lSendTime, Zelm, CH, TimeStamp});
        }
    } catch (const std::exception& e) {
        LogFailure("UpdateSendTime", e);
    }
}

void DeferEventPictures(int16_t Zelm, int32_t lSendTime) {
    try {
        // The time only moves forward: with lSendTime 500 a row at 400 becomes 500, while one at
        // 600 stays. A NULL send time fails the comparison and is left alone.
        OpenConnection().Execute(
            "UPDATE EventLog SET lSendTime = ? WHERE Zelm = ? AND lSendTime < ? "
            "AND (sPicPath IS NULL OR sPicPath = '')",
            {lSendTime, Zelm, lSendTime});
    } catch (const std::exception& e) {
        LogFailure("DeferEventPictures", e);
    }
}

void SetEventFinish(int16_t Zelm, int32_t segStart, int32_t segEnd) {
    try {
        // Both ends are inclusive, and the event must have been logged with this very segment end.
        // For a segment from 100 to 160, an event at 160 with lSegEtime 160 is finished; one at
        // 120 with lSegEtime 150 is not.
        OpenConnection().Execute(
            "UPDATE EventLog SET bFinish = -1 WHERE Zelm = ? AND bFinish = 0 AND TimeStamp >= ? AND "
            "TimeStamp <= ? "
            "AND lSegEtime = ?",
            {Zelm, segStart, segEnd, segEnd});
    } catch (const std::exception& e) {
        LogFailure("SetEventFinish", e);
    }
}

}  // namespace Module_DB_Access
