// The recording index: per recorder a table of finished rows RecData<nnnn>
// (one complete hour and its map of 360 ten-second slots, "1" = video) and
// a table of unfinished rows RecDataNoFinished<nnnn> (part hours, hours
// whose detailed map is not fetched yet, stretches without video). The
// recording-index synchronisation stores its replies through the writers,
// asks the queries what to fetch next and lets the settling step turn
// stretches without video into finished hours; the playback search reads
// the calendar and the hour maps.
//
// A row's channel CH is the channel as the recorder names it, its id there
// (iSub_ChannelID; the channel's number when no id is set), never the
// channel's position in the recorder's list: the recorder answers by id and
// playback asks by id. The event log's CH is read the same way here.
//
// A row's identity within a table is (CH, lBeginTime): every write replaces
// the row of the same channel and begin. A row is finished when it is
// exactly 3600 s long and its map is 360 characters or the single "0".
//
// Recorder fields of g_ZelmInfo used here: lFirstRecTime (first recording
// time per channel; 0 or less: none known), lLastZeroTransfer (when stretches
// without video were last settled) and bRecIndexFound (-1 once the
// recorder has index data).
//
// All calls come from the user-interface thread. Failures are logged under
// "Module_DB_Access - <operation>" and end the operation with the neutral
// result listed. A channel list is 1-based channel numbers joined by commas
// ("1,3,4"); a list holding anything else fails the operation.
#pragma once

#include "common/runtime/RecSyncArray.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// The hour maps of one local day that GetRECfromDB mode 1 fills: index =
// hour of the day; empty = no finished row for that hour.
extern std::array<std::string, 24> g_RecHourMap;
// The playback search's name for the same maps.
inline std::array<std::string, 24>& g_HourRecMap = g_RecHourMap;

namespace Module_DB_Access {

// "RecData0003" / "RecDataNoFinished0003" for recorder number 3; throws
// db::Error for a number outside 1..16.
std::string RecIndexTable(int32_t recorderNumber, bool finished);

// ---- Writers ----

// Stores a reply line of the plain family (g_ZelmRecSyncArray) or the Vorn
// family (g_VornRecSyncArray): the map goes into the entry and, when not
// empty, is split and stored. 1, also for an empty map; 0 for an index
// outside the table or an error.
int16_t SaveRECSynctoDB(int16_t index, int16_t channel, const std::string& map);
int16_t SaveVornRECSynctoDB(int16_t index, int16_t channel, const std::string& map);

// Stores the entry's segment: up to an hour as one row, longer segments as
// one row per map character (equal parts). A part without video resets the
// recorder's lLastZeroTransfer; the recorder's bRecIndexFound is set.
void SaveRECSegmentSplitToDB(const RecSyncItem& entry, int16_t channel, const std::string& map);

// Replaces the row (channel, entry.lBeginTime): removes it from the
// unfinished table and writes it to the table its shape belongs to, in one
// transaction. A segment beginning in the future stores nothing.
void SaveRecIndexToDB(const RecSyncItem& entry, int16_t channel, const std::string& map);

// Replaces the row (channel, begin) of the finished or unfinished table in
// one transaction; a begin in the future only removes the old row. A
// finished one-hour "0" map is expanded to 360 "0" (also in `map`).
void UpdateRECIndexToRECMDB(bool finished, int16_t recorderNumber, int16_t channel, int32_t begin,
                            int32_t end, std::string& map, int32_t returnTime, const std::string& timeUTC);

// Removes the row (channel, begin) of the finished or unfinished table.
void DeleteRecSyncData(int16_t recorderNumber, int16_t channel, int32_t begin, bool finished);

// Sets lReturnTime of the first finished row of the listed channels with
// exactly this begin and end (after a failed synchronisation command).
void UpdateReturnTimeToDB(int16_t recorderNumber, const std::string& channelList, int32_t begin, int32_t end,
                          int32_t returnTime);

// ---- Playback readers (use the shared recordset) ----

// The newest lBeginTime of the finished table for one channel (mode 0) or a
// channel list (mode 1); -1 when none, for another mode and on failure.
int32_t FindRECfromDB(int16_t mode, const std::string& recorderNumber, const std::string& channels);

// Reads the finished rows of the listed channels that overlap the window
// begin..end (UTC seconds, both included; a row that ends exactly at begin
// lies before the window). Mode 0: 1 when a row's map has video. Mode 1:
// empties g_RecHourMap and merges each row's map into the local hour it
// begins in (by the zone rules at that time); 1 when a row was read. 0
// otherwise and for another mode.
int16_t GetRECfromDB(int16_t mode, int16_t recorderNumber, const std::string& channelList, int32_t begin,
                     int32_t end);

// ---- Synchronisation queries, settling and retention ----

// Rows of the recorder's finished table, or when none, of its unfinished
// table; 0 on failure.
int32_t CheckAnyRecSyncDataCountForZelm(int16_t recorderIndex);

// The ids of up to four configured channels (in channel order, joined by
// commas) that have a first recording time but no finished row; empty when
// none or on failure.
std::string CheckAnyRecSyncDataCountForZelmAllCH(int16_t recorderIndex);

// Settles up to 64 unfinished rows without video (newest first), at most
// once a day per recorder unless a part without video was stored since:
// one-hour rows become finished hours; the first longer row is cut into
// finished hours (up to a day) or day rows, and the walk stops there.
// 0 when nothing ran or was found, the number of rows when all were one-hour
// rows, -1 when a longer row was cut.
int16_t proTransferZeroSegment(int16_t recorderNumber);

// Picks the next stretch of the entry's recorder to ask about from its
// unfinished table (mode 0: the newest row that has ended; otherwise rows
// longer than an hour that reach past now), settling one-hour "0" rows on
// the way. Fills the entry's channel list, begin, end, request and return
// time; true when a stretch was found.
bool GetFrontTimeNoFinishItem(RecSyncItem& entry, int16_t mode);

// Element 0: the smallest of the per-channel newest lEndTime of the
// finished table (text); then the channels that have it. {"0"} for an empty
// table; nothing on failure.
std::optional<std::vector<std::string>> GetMaxTimeOfCHListForMinumValue(int16_t recorderIndex);

// The next stretch after the most lagging channels' newest finished hour
// (whole hours up to now, at most a day), or with channelsOnly != 0 just
// every channel of the table. An entry with every number 0 and every text
// empty when nothing was found or on failure.
RecSyncItem GetDBNewestSegmentInCurrentTime(int16_t recorderIndex, int32_t now, int16_t channelsOnly,
                                            int16_t finished);

// Removes the recorder's finished index rows and event-log rows older than
// the hour of each channel's first recording time. Channels without a known
// first recording time (0 or less) keep all their rows.
void DelZelm_AllDateByTime(const std::string& recorderNumber);

// ---- The setup program's save: tables and recorded data of a recorder ----
//
// CopyTable, DelCH_AllDate and DelZelm_AllDateWithin work inside the
// caller's transaction (the save's), if any, each in a save point of its
// own: on a failure (logged, false) what it changed is undone and the
// caller's transaction stays open. DelZelm_AllDate is a transaction of its
// own. Event pictures are files: they are deleted only after the commit
// (EventPictureRemoval).

// Whether recording-index table RecIndexTable(recorderNumber, finished)
// exists. Throws db::Error when the question fails or the number is not a
// recorder's (the caller logs).
bool ExistsTableQuery(int16_t recorderNumber, bool finished);

// Makes the recorder's finished or unfinished table as the upgrade makes
// it (clsDBConvert::MakeRecordingTable) and copies into it the rows of the
// prototype RecData. A table that exists already is left as it is (logged;
// true). False on a failure, logged under "Module_DB_Access - CopyTable".
bool CopyTable(int16_t recorderNumber, bool finished);

// The folder that receives recorder `recorderNumber`'s event pictures on a
// storage: <storagePath>/GetImage/Zelm<nnn> (three digits: Zelm003).
std::filesystem::path EventPictureFolder(const std::string& storagePath, int32_t recorderNumber);

// The event pictures of removed recorders, gathered inside a save and
// deleted after its commit, so that a save that is rolled back keeps them.
// Only regular files directly inside a removed recorder's own folder
// (EventPictureFolder) of a storage of g_SnapshotStorage are ever deleted;
// a link there is left alone and logged, and so are sub-folders and the
// folders themselves. The main client writes every picture of an event
// row into those folders: a picture path of a removed row that lies
// elsewhere, passes through "..", or names a file in a sub-folder is
// logged when the row goes, and its file stays.
class EventPictureRemoval {
public:
    // Recorder `recorderNumber`'s picture folders are to be emptied.
    void Add(int32_t recorderNumber);
    // Empties the folders of every recorder added (failures logged under
    // "Module_DB_Access - DelZelm_AllDate", the rest going on) and forgets
    // them.
    void Run();

private:
    std::vector<int32_t> recorders_;
};

// Removes the recorded data of recorder `recorderNumber` (decimal text,
// 1 to 16; anything else is logged and nothing is done): when its finished
// table exists, drops (drop) or empties both tables (an unfinished table
// alone stays); then deletes its EventLog rows, their pictures and the
// files of its picture folders. The within form leaves the files to
// `pictures`, which the caller runs after its commit. False on a failure,
// logged under "Module_DB_Access - DelZelm_AllDate" (nothing changed).
bool DelZelm_AllDate(const std::string& recorderNumber, bool drop);
bool DelZelm_AllDateWithin(const std::string& recorderNumber, bool drop, EventPictureRemoval& pictures);

// Deletes the EventLog rows of recorder `recorderNumber` on the listed
// channels (numbers 1 to 64 joined by ","; their picture files stay) and
// the listed channels' rows of both its tables (a missing table is passed
// over). An empty list deletes nothing; a list holding anything else is
// refused whole. False on a failure, logged under
// "Module_DB_Access - DelCH_AllDate" (nothing changed).
bool DelCH_AllDate(int16_t recorderNumber, const std::string& channelList);

}  // namespace Module_DB_Access
