/*
 * Keeps the recording index: for each recorder one table of finished and one of unfinished rows,
 * each row holding a channel, a time span and a map text. Transfer replies are cut into pieces
 * where needed, and each piece is moved into the table that fits its state. Readers ask for the
 * newest finished row, for any video in a window, or for the hours of a window merged into
 * g_RecHourMap. The last part serves the setup program: it creates a recorder's table and deletes
 * recorders or channels, where picture files are noted first and removed in a separate step after
 * the commit.
 */
#include "common/config/Module_DB_Access_RecIndex.h"

#include "common/config/Module_DB_Access.h"
#include "common/config/Module_DB_Access_RecIndexRows.h"
#include "common/config/Module_DB_Access_UserRows.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/config/clsDBConvert.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/Module_PublicFunction_Checks.h"
#include "common/runtime/Module_PublicFunction_Time.h"
#include "common/runtime/SnapshotStorage.h"
#include "common/runtime/StateReset.h"
#include "common/runtime/modTimeZone.h"
#include "platform/rt/Clock.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <system_error>

// One merged map for each local hour, 0 to 23, filled by GetRECfromDB in mode 1; an hour no row
// falls into stays empty.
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
    // Index times are 32-bit seconds. A clock past that range stays at 2147483647 instead of
    // wrapping to a negative time, which would make every segment look as if it lay in the future.
    return static_cast<int32_t>(std::clamp<int64_t>(now, 0, std::numeric_limits<int32_t>::max()));
}

// Reopens the shared connection when it is closed and turns a failed reopen into db::Error, so the
// functions here need no check of their own before running a statement.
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
    // Nine digits at most: 999999999 still fits an int32_t, so neither std::stol nor the casts of
    // its result can overflow. Signs are refused as well, so no number is negative.
    if (text.empty() || text.size() > 9) return false;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

}  // namespace

// The result is pasted into SQL text, so each part is checked and written anew from its value:
// "01,2" becomes "1,2", while "1;2" throws. Nothing but digits and commas can come out.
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

// Halves go to the even neighbour under the default rounding mode: 2.5 gives 2 and 3.5 gives 4,
// where std::round would give 3 and 4.
int64_t RoundHalfEven(double value) {
    return static_cast<int64_t>(std::nearbyint(value));
}

IndexRow ReadRow(const db::Recordset& rs) {
    IndexRow row;
    row.CH = rs.Field("CH").ToInt16();
    row.lBeginTime = rs.Field("lBeginTime").ToInt32();
    row.lEndTime = rs.Field("lEndTime").ToInt32();
    row.REC = rs.Field("REC").ToText();
    // A row without a return time reads as 0, so callers see no difference between null and a
    // stored 0.
    row.lReturnTime = rs.Field("lReturnTime").IsNull() ? 0 : rs.Field("lReturnTime").ToInt32();
    return row;
}

void DeleteRow(int32_t recorderNumber, int16_t channel, int32_t begin, bool finished) {
    Connection().Execute(
        "DELETE FROM " + RecIndexTable(recorderNumber, finished) + " WHERE CH=? AND lBeginTime=?",
        {db::Value(channel), db::Value(begin)});
}

// Deletes the row with this channel and begin, whatever its end, and inserts the new one in the
// same transaction, so a failure between the two keeps the old row. `map` is passed both ways: it
// comes back in the form that was stored.
void ReplaceRow(bool finished, int32_t recorderNumber, int16_t channel, int32_t begin, int32_t end,
                std::string& map, int32_t returnTime, const std::string& timeUTC) {
    Transaction transaction;
    DeleteRow(recorderNumber, channel, begin, finished);
    if (begin > NowUTC()) {
        // A segment that has not begun yet: the stale row goes, nothing replaces it.
        transaction.Commit();
        return;
    }
    // A finished full hour marked by a single "0" is stored in the long form. The subtraction is
    // done in 64 bits because two int32_t times can lie further apart than an int32_t holds.
    if (finished && map == "0" && static_cast<int64_t>(end) - begin == 3600) map = ZeroHour();
    Connection().Execute(
        "INSERT INTO " + RecIndexTable(recorderNumber, finished) +
            " (CH, lBeginTime, lEndTime, REC, lReturnTime, TimeUTC) VALUES (?, ?, ?, ?, ?, ?)",
        {db::Value(channel), db::Value(begin), db::Value(end), db::Value(map), db::Value(returnTime),
         db::Value(timeUTC)});
    transaction.Commit();
}

// Takes the piece out of the unfinished table and files it by its state. Finished means exactly
// 3600 seconds and a map that is either "0" or 360 characters long: 7200 to 10800 with "0" goes to
// the finished table, 7200 to 9000 goes back to the unfinished one even with 360 characters.
void MoveRow(int32_t recorderNumber, int16_t channel, int32_t begin, int32_t end, const std::string& map,
             int32_t returnTime) {
    Transaction transaction;
    // The unfinished row goes first because ReplaceRow clears only the table it writes to; without
    // this an hour that has become finished would stand in both tables. The outer transaction
    // keeps the two steps together.
    DeleteRow(recorderNumber, channel, begin, false);
    const bool finished = (map == "0" || map.size() == 360) && static_cast<int64_t>(end) - begin == 3600;
    // ReplaceRow may rewrite the text it is given, so it gets a copy and the caller's map stays as
    // it is.
    std::string stored = map;
    ReplaceRow(finished, recorderNumber, channel, begin, end, stored, returnTime,
               Module_PublicFunction::UnixToTimeString(begin));
    transaction.Commit();
}

}  // namespace recindex

using namespace recindex;

namespace {

// Shared by the two reply functions, which differ only in their table and log name. The 1 means
// that the index named an entry, not that rows were written: SaveRECSegmentSplitToDB logs its own
// failures and does not pass them on.
int16_t SaveSyncReply(std::vector<RecSyncItem>& table, const char* procedure, int16_t index, int16_t channel,
                      const std::string& map) {
    try {
        if (index < 0 || static_cast<size_t>(index) >= table.size())
            throw db::Error("Subscript out of range");
        RecSyncItem& entry = table[static_cast<size_t>(index)];
        // Stored before the test for an empty map, so an empty reply also replaces what the entry
        // held before.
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

// Recorder 7 gives "RecData0007" or "RecDataNoFinished0007". A table name cannot be a bound
// parameter and goes into the SQL text, so the number is checked here for every statement built
// from it.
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

// Stores a reply of up to one hour as a single row and cuts a longer one into one piece per map
// character. A day of 86400 seconds with 24 characters gives parts of 3600 seconds; character 1
// then covers begin + 3600 to begin + 7200.
void SaveRECSegmentSplitToDB(const RecSyncItem& entry, int16_t channel, const std::string& map) {
    try {
        // Must come before the array access below: recorder 0 would otherwise turn into index -1.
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
                    // Both bounds are counted from the segment's begin, so the end of one piece is
                    // exactly the begin of the next.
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
        // Set for an empty map too, since this line lies outside the test for one.
        recorder.bRecIndexFound = -1;
    } catch (const std::exception& e) {
        LogFailure("SaveRECSegmentSplitToDB", e.what());
    }
}

void SaveRecIndexToDB(const RecSyncItem& entry, int16_t channel, const std::string& map) {
    try {
        // A segment that lies in the future is dropped before anything is deleted, so an
        // unfinished row with the same begin stays. ReplaceRow, called directly, would delete the
        // row it finds.
        if (entry.lBeginTime > NowUTC()) return;
        MoveRow(entry.lZelmNum, channel, entry.lBeginTime, entry.lEndTime, map, entry.lReturnTime);
    } catch (const std::exception& e) {
        LogFailure("SaveRecIndexToDB", e.what());
    }
}

void UpdateRECIndexToRECMDB(bool finished, int16_t recorderNumber, int16_t channel, int32_t begin,
                            int32_t end, std::string& map, int32_t returnTime, const std::string& timeUTC) {
    try {
        // Works on a copy, so the caller's map takes the stored form only after the write has gone
        // through and is unchanged after a failure.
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
        // The row is picked by rowid in a subquery because SQLite accepts LIMIT on an UPDATE only
        // when built with a special option.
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

// Newest begin among the finished rows of one channel (mode 0) or of a channel list (mode 1). The
// result is -1 for no rows, for another mode and for a failure, which is also logged.
int32_t FindRECfromDB(int16_t mode, const std::string& recorderNumber, const std::string& channels) {
    try {
        if (mode != 0 && mode != 1) return -1;
        const std::string condition = mode == 0 ? "CH = " + std::to_string(NumberOf(channels))
                                                : "CH IN (" + ChannelNumbers(channels) + ")";
        OpenQuery("SELECT MAX(lBeginTime) AS lNewest FROM " + RecIndexTable(NumberOf(recorderNumber), true) +
                  " WHERE " + condition);
        auto& rs = SharedRecordset();
        // MAX over no rows still yields one row holding null, so it is the null test that catches
        // a channel without recordings.
        if (rs.RecordCount() == 0 || rs.Field("lNewest").IsNull()) return -1;
        return rs.Field("lNewest").ToInt32();
    } catch (const std::exception& e) {
        LogFailure("FindRECfromDB", e.what());
        return -1;
    }
}

// Mode 0 answers whether any row in the window has a "1" in its map and stops at the first. Mode 1
// merges the maps by local hour into g_RecHourMap and returns 1 when the window holds at least one
// row, with or without video.
int16_t GetRECfromDB(int16_t mode, int16_t recorderNumber, const std::string& channelList, int32_t begin,
                     int32_t end) {
    if (mode != 0 && mode != 1) return 0;
    // Emptied before the query, so that a failed read does not leave the hours of an earlier call
    // on show.
    if (mode == 1) g_RecHourMap.fill(std::string());
    // In SQLite the unary plus before lBeginTime keeps that term from choosing an index, which
    // leaves the choice to CH and lEndTime. A row that begins exactly at `end` and runs on past it
    // still counts as overlapping.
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
        // The try is inside the loop, so a row that cannot be read is logged and skipped while the
        // rows after it still count.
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
            // The second modulo handles times before 1970, where % gives a negative remainder:
            // local -3600 becomes 82800 and so hour 23, while 90000 becomes 3600 and hour 1.
            const auto hour = static_cast<size_t>(((local % 86400) + 86400) % 86400 / 3600);
            // Merged, not assigned: several channels of the list can have a row in the same hour,
            // and where the clocks go back two UTC hours share one local hour.
            g_RecHourMap[hour] =
                Module_PublicFunction::OROperation(g_RecHourMap[hour], rs.Field("REC").ToText());
        } catch (const std::exception& e) {
            LogFailure("GetRECfromDB", e.what());
        }
    }
    return mode == 1 && count > 0 ? 1 : 0;
}

// ---- The setup program's save ----

namespace {

namespace fs = std::filesystem;

constexpr const char* kCopyTable = "CopyTable";
constexpr const char* kDelZelm = "DelZelm_AllDate";
constexpr const char* kDelCH = "DelCH_AllDate";

// The recorder's picture folders on every configured storage.
std::vector<fs::path> PictureFolders(int32_t recorderNumber) {
    std::vector<fs::path> folders;
    for (const SnapshotStorageItem& storage : g_SnapshotStorage) {
        // An empty storage path would give the relative folder GetImage below the current
        // directory. The folders are normalised because InPictureFolder compares them with
        // normalised paths.
        if (!storage.StoragePath.empty())
            folders.push_back(EventPictureFolder(storage.StoragePath, recorderNumber).lexically_normal());
    }
    return folders;
}

// Whether `path` is a picture file's place in one of `folders`: directly
// inside it, reached without "..".
bool InPictureFolder(const fs::path& path, const std::vector<fs::path>& folders) {
    // Has to look at the path as stored: lexically_normal would fold "Zelm007/../Zelm008/a.jpg"
    // into "Zelm008/a.jpg" and hide the detour.
    for (const fs::path& part : path) {
        if (part == "..") return false;
    }
    const fs::path folder = path.lexically_normal().parent_path();
    return std::find(folders.begin(), folders.end(), folder) != folders.end();
}

// The folder and the GetImage folder holding it are folders, not links:
// nothing reached through them lies outside the storage.
bool IsRealFolder(const fs::path& folder) {
    // symlink_status does not follow a link, so a link to a folder is not taken for one. An error
    // gives another type as well and therefore false.
    std::error_code error;
    return fs::symlink_status(folder, error).type() == fs::file_type::directory &&
           fs::symlink_status(folder.parent_path(), error).type() == fs::file_type::directory;
}

// Removes the regular files directly in the folder; subfolders and the folder itself stay. A
// folder that does not exist is no failure and is not logged.
void EmptyPictureFolder(const fs::path& folder) {
    std::error_code error;
    if (fs::symlink_status(folder, error).type() == fs::file_type::not_found) return;
    if (!IsRealFolder(folder)) {
        LogFailure(kDelZelm,
                   "The picture folder " + folder.string() + " is reached through a link; left alone");
        return;
    }
    // The names are gathered before the first removal, because it is unspecified whether a
    // directory_iterator notices files removed while it runs.
    std::vector<fs::path> files;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::error_code entryError;
        const fs::file_type type = it->symlink_status(entryError).type();
        if (type == fs::file_type::regular) {
            files.push_back(it->path());
        } else if (type == fs::file_type::symlink) {
            LogFailure(kDelZelm, "The link " + it->path().string() + " is not a picture; left alone");
        }
    }
    if (error) LogFailure(kDelZelm, "The picture folder " + folder.string() + ": " + error.message());
    for (const fs::path& file : files) {
        std::error_code removeError;
        // remove returns false without an error when the file is already gone; only a real error
        // is logged, and the loop goes on with the next file.
        if (!fs::remove(file, removeError) && removeError)
            LogFailure(kDelZelm, "The picture " + file.string() + ": " + removeError.message());
    }
}

// The channels of a list of channel numbers 1 to 64 joined by ","; throws
// db::Error for a list holding anything else.
std::vector<db::Value> ChannelValues(const std::string& list) {
    std::vector<db::Value> channels;
    try {
        for (const std::string& part : SplitText(list, ',')) {
            const int32_t channel = NumberOf(part);
            // Checked before the narrowing cast, since a nine-digit number would become some other
            // channel as int16_t.
            if (channel < 1 || channel > kMaxChannel) throw db::Error("Invalid channel " + part);
            channels.emplace_back(static_cast<int16_t>(channel));
        }
    } catch (const db::Error&) {
        // The inner error names just one part; it is replaced by one that shows the whole list.
        throw db::Error("Invalid channel list: " + list);
    }
    return channels;
}

}  // namespace

// Recorder 7 on storage S gives S/GetImage/Zelm007. The text is only put together; nothing is
// created or looked up on disk.
fs::path EventPictureFolder(const std::string& storagePath, int32_t recorderNumber) {
    char name[16];
    std::snprintf(name, sizeof name, "Zelm%03d", static_cast<int>(recorderNumber));
    return fs::path(storagePath) / "GetImage" / name;
}

void EventPictureRemoval::Add(int32_t recorderNumber) {
    recorders_.push_back(recorderNumber);
}

// Meant to follow the commit of the database changes, as a removed file cannot be rolled back. The
// swap empties the list first, so a second call does nothing unless recorders were added in
// between.
void EventPictureRemoval::Run() {
    std::vector<int32_t> recorders;
    recorders.swap(recorders_);
    for (const int32_t number : recorders) {
        for (const fs::path& folder : PictureFolders(number)) EmptyPictureFolder(folder);
    }
}

// Uses a recordset of its own, so the shared one keeps its position. NOCASE is needed because
// SQLite matches table names without regard to case, while a plain = on text does not.
bool ExistsTableQuery(int16_t recorderNumber, bool finished) {
    db::Recordset rs;
    rs.OpenQuery(Connection(), "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE",
                 {db::Value(RecIndexTable(recorderNumber, finished))});
    return rs.RecordCount() > 0;
}

bool CopyTable(int16_t recorderNumber, bool finished) {
    try {
        const std::string table = RecIndexTable(recorderNumber, finished);
        SharedRecordset().Close();
        if (ExistsTableQuery(recorderNumber, finished)) {
            LogFailure(kCopyTable, "Table " + table + " exists already; it is kept as it is");
            return true;
        }
        // SQLite can roll back a CREATE TABLE, so a failed copy does not leave an empty table that
        // the next call would take for a finished one.
        Transaction savepoint;
        clsDBConvert::MakeRecordingTable(Connection(), table);
        // SELECT * fills the columns by position, so the table made above must have as many
        // columns as RecData, in the same order.
        Connection().Execute("INSERT INTO " + table + " SELECT * FROM RecData");
        savepoint.Commit();
        return true;
    } catch (const std::exception& e) {
        LogFailure(kCopyTable, e);
        return false;
    }
}

bool DelZelm_AllDateWithin(const std::string& recorderNumber, bool drop, EventPictureRemoval& pictures) {
    try {
        // Number and table names are settled before the transaction begins, so a bad recorder text
        // fails without touching anything.
        const int32_t number = NumberOf(recorderNumber);
        const std::string finished = RecIndexTable(number, true);
        const std::string unfinished = RecIndexTable(number, false);
        const auto recorder = static_cast<int16_t>(number);
        SharedRecordset().Close();
        Transaction savepoint;
        // Without the finished table the recorder's index is left as it is,
        // an unfinished table alone too.
        if (ExistsTableQuery(recorder, true)) {
            // The unfinished table may be missing, and a DROP or DELETE on a missing table would
            // fail and undo the whole removal.
            const bool partner = ExistsTableQuery(recorder, false);
            const std::string statement = drop ? "DROP TABLE " : "DELETE FROM ";
            Connection().Execute(statement + finished);
            if (partner) Connection().Execute(statement + unfinished);
        }
        // Every picture of the recorder lies in its folders, which are
        // emptied after the commit; a row naming a file elsewhere is told.
        const std::vector<fs::path> folders = PictureFolders(number);
        {
            // The reader lives in a block of its own, so it is gone before the DELETE below
            // changes the table it reads. The paths have to be read first, as they vanish with the
            // rows.
            db::RowReader rows(Connection(),
                               "SELECT sPicPath FROM EventLog WHERE Zelm = ? AND sPicPath <> ''",
                               {db::Value(recorder)});
            while (rows.Step()) {
                const std::string path = rows.Column(0).ToText();
                if (!InPictureFolder(path, folders))
                    LogFailure(kDelZelm, "The picture " + path + " of an event of recorder " +
                                             std::to_string(number) +
                                             " lies outside its picture folders; left alone");
            }
        }
        Connection().Execute("DELETE FROM EventLog WHERE Zelm = ?", {db::Value(recorder)});
        savepoint.Commit();
        // Noted only after the inner commit, so a removal that failed never queues its pictures.
        // The caller still has to commit its own transaction before calling Run.
        pictures.Add(number);
        return true;
    } catch (const std::exception& e) {
        LogFailure(kDelZelm, e);
        return false;
    }
}

bool DelZelm_AllDate(const std::string& recorderNumber, bool drop) {
    EventPictureRemoval pictures;
    try {
        SharedRecordset().Close();
        Transaction transaction;
        // Returning here leaves the transaction without a commit and skips Run, so rows and
        // pictures both stay.
        if (!DelZelm_AllDateWithin(recorderNumber, drop, pictures)) return false;
        transaction.Commit();
    } catch (const std::exception& e) {
        LogFailure(kDelZelm, e);
        return false;
    }
    pictures.Run();
    return true;
}

// Deletes the channels' events and index rows together or not at all. An empty list means nothing
// to do and counts as success; picture files are not touched.
bool DelCH_AllDate(int16_t recorderNumber, const std::string& channelList) {
    try {
        if (channelList.empty()) return true;
        const std::vector<db::Value> channels = ChannelValues(channelList);
        std::string marks;
        // One placeholder per channel: "1,5,9" gives "?, ?, ?". The same text serves all the
        // statements below, with the recorder number bound ahead of the channels for EventLog.
        for (size_t i = 0; i < channels.size(); ++i) marks += i == 0 ? "?" : ", ?";
        const std::string tables[] = {RecIndexTable(recorderNumber, true),
                                      RecIndexTable(recorderNumber, false)};
        SharedRecordset().Close();
        Transaction savepoint;
        std::vector<db::Value> eventParams{db::Value(recorderNumber)};
        eventParams.insert(eventParams.end(), channels.begin(), channels.end());
        Connection().Execute("DELETE FROM EventLog WHERE Zelm = ? AND CH IN (" + marks + ")", eventParams);
        for (const bool finished : {true, false}) {
            // A recorder may have only one of the two tables; a missing one is passed over so that
            // it does not undo the rest.
            if (ExistsTableQuery(recorderNumber, finished))
                Connection().Execute(
                    "DELETE FROM " + tables[finished ? 0 : 1] + " WHERE CH IN (" + marks + ")", channels);
        }
        savepoint.Commit();
        return true;
    } catch (const std::exception& e) {
        LogFailure(kDelCH, e);
        return false;
    }
}

}  // namespace Module_DB_Access
