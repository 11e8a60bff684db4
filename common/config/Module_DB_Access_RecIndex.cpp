#include "common/config/Module_DB_Access_RecIndex.h"

#include "common/config/Module_DB_Access.h"
#include "common/config/Module_DB_Access_RecIndexRows.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/Module_PublicFunction_Checks.h"
#include "common/runtime/Module_PublicFunction_Time.h"
#include "common/runtime/StateReset.h"
#include "common/runtime/modTimeZone.h"
#include "platform/rt/Clock.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

std::array<std::string, 24> g_RecHourMap;

namespace {
const StateReset::Group kRecIndexReset([] { StateReset::Renew(g_RecHourMap); });
}  // namespace

namespace Module_DB_Access {

namespace recindex {

int32_t NowUTC() {
    // Straight from the clock: a local time read back to UTC is ambiguous
    // in the repeated autumn hour and came out one hour behind.
    const int64_t now = rt::GetClock().Now().sec;
    return static_cast<int32_t>(std::clamp<int64_t>(now, 0, std::numeric_limits<int32_t>::max()));
}

db::Connection& Connection() {
    auto& connection = SharedConnection();
    if (!connection.IsOpen()) {
        std::string error;
        if (connection.Reopen(&error) != db::OpenStatus::kOpen) throw db::Error(error);
    }
    return connection;
}

namespace {

bool IsNumber(const std::string& text) {
    if (text.empty() || text.size() > 9) return false;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

}  // namespace

std::string ChannelNumbers(const std::string& list) {
    std::string numbers;
    for (const auto& part : SplitText(list, ',')) {
        if (!IsNumber(part)) throw db::Error("Invalid channel list: " + list);
        numbers += (numbers.empty() ? "" : ",") + std::to_string(std::stol(part));
    }
    return numbers;
}

int32_t NumberOf(const std::string& text) {
    if (!IsNumber(text)) throw db::Error("Invalid number: " + text);
    return static_cast<int32_t>(std::stol(text));
}

const std::string& ZeroHour() {
    static const std::string zero = GetZeroString(360);
    return zero;
}

int64_t RoundHalfEven(double value) {
    return static_cast<int64_t>(std::nearbyint(value));
}

IndexRow ReadRow(const db::Recordset& rs) {
    IndexRow row;
    row.CH = rs.Field("CH").ToInt16();
    row.lBeginTime = rs.Field("lBeginTime").ToInt32();
    row.lEndTime = rs.Field("lEndTime").ToInt32();
    row.REC = rs.Field("REC").ToText();
    row.lReturnTime = rs.Field("lReturnTime").IsNull() ? 0 : rs.Field("lReturnTime").ToInt32();
    return row;
}

Savepoint::Savepoint() {
    Connection().Execute("SAVEPOINT recindex");
}

Savepoint::~Savepoint() {
    if (done_) return;
    try {
        auto& connection = SharedConnection();
        connection.Execute("ROLLBACK TO recindex");
        connection.Execute("RELEASE recindex");
    } catch (const std::exception& e) {
        LogDbError("Module_DB_Access - RecIndex", e.what());
    }
}

void Savepoint::Commit() {
    SharedConnection().Execute("RELEASE recindex");
    done_ = true;
}

void DeleteRow(int32_t recorderNumber, int16_t channel, int32_t begin, bool finished) {
    Connection().Execute(
        "DELETE FROM " + RecIndexTable(recorderNumber, finished) + " WHERE CH=? AND lBeginTime=?",
        {db::Value(channel), db::Value(begin)});
}

void ReplaceRow(bool finished, int32_t recorderNumber, int16_t channel, int32_t begin, int32_t end,
                std::string& map, int32_t returnTime, const std::string& timeUTC) {
    Savepoint transaction;
    DeleteRow(recorderNumber, channel, begin, finished);
    if (begin > NowUTC()) {
        // A segment that has not begun yet: the stale row goes, nothing replaces it.
        transaction.Commit();
        return;
    }
    if (finished && map == "0" && static_cast<int64_t>(end) - begin == 3600) map = ZeroHour();
    Connection().Execute(
        "INSERT INTO " + RecIndexTable(recorderNumber, finished) +
            " (CH, lBeginTime, lEndTime, REC, lReturnTime, TimeUTC) VALUES (?, ?, ?, ?, ?, ?)",
        {db::Value(channel), db::Value(begin), db::Value(end), db::Value(map), db::Value(returnTime),
         db::Value(timeUTC)});
    transaction.Commit();
}

void MoveRow(int32_t recorderNumber, int16_t channel, int32_t begin, int32_t end, const std::string& map,
             int32_t returnTime) {
    Savepoint transaction;
    DeleteRow(recorderNumber, channel, begin, false);
    const bool finished = (map == "0" || map.size() == 360) && static_cast<int64_t>(end) - begin == 3600;
    std::string stored = map;
    ReplaceRow(finished, recorderNumber, channel, begin, end, stored, returnTime,
               Module_PublicFunction::UnixToTimeString(begin));
    transaction.Commit();
}

}  // namespace recindex

using namespace recindex;

namespace {

int16_t SaveSyncReply(std::vector<RecSyncItem>& table, const char* procedure, int16_t index, int16_t channel,
                      const std::string& map) {
    try {
        if (index < 0 || static_cast<size_t>(index) >= table.size())
            throw db::Error("Subscript out of range");
        RecSyncItem& entry = table[static_cast<size_t>(index)];
        entry.sRecData = map;
        if (entry.sRecData.empty()) return 1;
        SaveRECSegmentSplitToDB(entry, channel, entry.sRecData);
        return 1;
    } catch (const std::exception& e) {
        LogFailure(procedure, e.what());
        return 0;
    }
}

}  // namespace

std::string RecIndexTable(int32_t recorderNumber, bool finished) {
    if (recorderNumber < 1 || recorderNumber > kMaxZelm)
        throw db::Error("Invalid recorder number " + std::to_string(recorderNumber));
    char digits[8];
    std::snprintf(digits, sizeof digits, "%04d", static_cast<int>(recorderNumber));
    return std::string(finished ? "RecData" : "RecDataNoFinished") + digits;
}

int16_t SaveRECSynctoDB(int16_t index, int16_t channel, const std::string& map) {
    return SaveSyncReply(g_ZelmRecSyncArray, "SaveRECSynctoDB", index, channel, map);
}

int16_t SaveVornRECSynctoDB(int16_t index, int16_t channel, const std::string& map) {
    return SaveSyncReply(g_VornRecSyncArray, "SaveVornRECSynctoDB", index, channel, map);
}

void SaveRECSegmentSplitToDB(const RecSyncItem& entry, int16_t channel, const std::string& map) {
    try {
        if (entry.lZelmNum < 1 || entry.lZelmNum > kMaxZelm)
            throw db::Error("Invalid recorder number " + std::to_string(entry.lZelmNum));
        ZelmInfo& recorder = g_ZelmInfo[static_cast<size_t>(entry.lZelmNum - 1)];
        if (!map.empty()) {
            const int64_t span = static_cast<int64_t>(entry.lEndTime) - entry.lBeginTime;
            if (span <= 3600) {
                SaveRecIndexToDB(entry, channel, map);
            } else {
                // One map character per equal part of the segment.
                const int64_t part =
                    RoundHalfEven(static_cast<double>(span) / static_cast<double>(map.size()));
                for (size_t i = 0; i < map.size(); ++i) {
                    RecSyncItem piece = entry;
                    piece.lBeginTime =
                        static_cast<int32_t>(entry.lBeginTime + part * static_cast<int64_t>(i));
                    piece.lEndTime =
                        static_cast<int32_t>(entry.lBeginTime + part * static_cast<int64_t>(i + 1));
                    piece.sRecData = map.substr(i, 1);
                    // A part without video can be settled at once by the next transfer.
                    if (piece.sRecData == "0") recorder.lLastZeroTransfer = 0;
                    SaveRecIndexToDB(piece, channel, piece.sRecData);
                }
            }
        }
        recorder.bRecIndexFound = -1;
    } catch (const std::exception& e) {
        LogFailure("SaveRECSegmentSplitToDB", e.what());
    }
}

void SaveRecIndexToDB(const RecSyncItem& entry, int16_t channel, const std::string& map) {
    try {
        if (entry.lBeginTime > NowUTC()) return;
        MoveRow(entry.lZelmNum, channel, entry.lBeginTime, entry.lEndTime, map, entry.lReturnTime);
    } catch (const std::exception& e) {
        LogFailure("SaveRecIndexToDB", e.what());
    }
}

void UpdateRECIndexToRECMDB(bool finished, int16_t recorderNumber, int16_t channel, int32_t begin,
                            int32_t end, std::string& map, int32_t returnTime, const std::string& timeUTC) {
    try {
        std::string stored = map;
        ReplaceRow(finished, recorderNumber, channel, begin, end, stored, returnTime, timeUTC);
        map = stored;
    } catch (const std::exception& e) {
        LogFailure("UpdateRECIndexToRECMDB", e.what());
    }
}

void DeleteRecSyncData(int16_t recorderNumber, int16_t channel, int32_t begin, bool finished) {
    try {
        DeleteRow(recorderNumber, channel, begin, finished);
    } catch (const std::exception& e) {
        LogFailure("DeleteRecSyncData", e.what());
    }
}

void UpdateReturnTimeToDB(int16_t recorderNumber, const std::string& channelList, int32_t begin, int32_t end,
                          int32_t returnTime) {
    try {
        const std::string table = RecIndexTable(recorderNumber, true);
        // Only the first matching row takes the time; the others keep theirs.
        Connection().Execute("UPDATE " + table + " SET lReturnTime=? WHERE rowid=(SELECT rowid FROM " +
                                 table + " WHERE CH IN (" + ChannelNumbers(channelList) +
                                 ") AND lBeginTime=? AND lEndTime=? LIMIT 1)",
                             {db::Value(returnTime), db::Value(begin), db::Value(end)});
    } catch (const std::exception& e) {
        LogFailure("UpdateReturnTimeToDB", e.what());
    }
}

int32_t FindRECfromDB(int16_t mode, const std::string& recorderNumber, const std::string& channels) {
    try {
        if (mode != 0 && mode != 1) return -1;
        const std::string condition = mode == 0 ? "CH = " + std::to_string(NumberOf(channels))
                                                : "CH IN (" + ChannelNumbers(channels) + ")";
        OpenQuery("SELECT MAX(lBeginTime) AS lNewest FROM " + RecIndexTable(NumberOf(recorderNumber), true) +
                  " WHERE " + condition);
        auto& rs = SharedRecordset();
        if (rs.RecordCount() == 0 || rs.Field("lNewest").IsNull()) return -1;
        return rs.Field("lNewest").ToInt32();
    } catch (const std::exception& e) {
        LogFailure("FindRECfromDB", e.what());
        return -1;
    }
}

int16_t GetRECfromDB(int16_t mode, int16_t recorderNumber, const std::string& channelList, int32_t begin,
                     int32_t end) {
    if (mode != 0 && mode != 1) return 0;
    if (mode == 1) g_RecHourMap.fill(std::string());
    try {
        // Rows overlapping the window. A row that ends exactly at its begin
        // (the last hour of the previous day) lies wholly before it and
        // must not show up in this day's 23:00 hour. The leading condition
        // follows from the three (for rows that do not end before they
        // begin) and lets the read go by the (CH, lEndTime, lBeginTime)
        // index instead of the whole table.
        OpenQuery("SELECT * FROM " + RecIndexTable(recorderNumber, true) + " WHERE CH IN (" +
                      ChannelNumbers(channelList) +
                      ") AND lEndTime >= ? AND +lBeginTime <= ? AND "
                      "((lEndTime > ? AND lBeginTime < ?) OR (lBeginTime >= ? AND lEndTime <= ?) OR "
                      "(lBeginTime <= ? AND lEndTime > ?))" +
                      (mode == 0 ? " ORDER BY CH ASC, iTimeStamp ASC" : " ORDER BY CH ASC, lBeginTime ASC"),
                  {db::Value(begin), db::Value(end), db::Value(begin), db::Value(begin), db::Value(begin),
                   db::Value(end), db::Value(end), db::Value(end)});
    } catch (const std::exception& e) {
        LogFailure("GetRECfromDB", e.what());
        return 0;
    }
    auto& rs = SharedRecordset();
    const int32_t count = rs.RecordCount();
    for (int32_t i = 0; i < count; ++i) {
        try {
            rs.MoveTo(i);
            if (mode == 0) {
                if (rs.Field("REC").ToText().find('1') != std::string::npos) return 1;
                continue;
            }
            // The hour by the zone rules in force at the row's own time, so
            // that on the days the clocks change each row lands in the hour
            // the workstation showed then (not the offset of today).
            const int64_t local =
                modTimeZone::UTCtoLocal({static_cast<int64_t>(rs.Field("lBeginTime").ToInt32())}).Seconds;
            const auto hour = static_cast<size_t>(((local % 86400) + 86400) % 86400 / 3600);
            g_RecHourMap[hour] =
                Module_PublicFunction::OROperation(g_RecHourMap[hour], rs.Field("REC").ToText());
        } catch (const std::exception& e) {
            LogFailure("GetRECfromDB", e.what());
        }
    }
    return mode == 1 && count > 0 ? 1 : 0;
}

}  // namespace Module_DB_Access
