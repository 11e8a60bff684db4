// Internal helpers shared by the recording-index writers and queries.
#pragma once

#include "platform/db/Database.h"

#include <cstdint>
#include <string>

namespace Module_DB_Access::recindex {

// The current time as UTC seconds, from the local clock.
int32_t NowUTC();

// The shared connection, opened again when it was closed.
db::Connection& Connection();

// A validated channel list for "CH IN (...)": the numbers of `list` joined
// by commas. Throws db::Error when the list is empty or a part is not a
// channel number, so that outside text never reaches a statement.
std::string ChannelNumbers(const std::string& list);

// The number of a text of decimal digits (a recorder or channel number);
// throws db::Error for anything else.
int32_t NumberOf(const std::string& text);

// 360 "0": an hour without video.
const std::string& ZeroHour();

// Rounds halves to the even neighbour.
int64_t RoundHalfEven(double value);

// One row as the operations read it.
struct IndexRow {
    int16_t CH = 0;
    int32_t lBeginTime = 0;
    int32_t lEndTime = 0;
    std::string REC;
    int32_t lReturnTime = 0;
};
IndexRow ReadRow(const db::Recordset& rs);

// Removes the row (channel, begin); throws on failure.
void DeleteRow(int32_t recorderNumber, int16_t channel, int32_t begin, bool finished);

// Replaces the row (channel, begin) of the target table inside a savepoint
// (see UpdateRECIndexToRECMDB); throws on failure, leaving the table as it
// was.
void ReplaceRow(bool finished, int32_t recorderNumber, int16_t channel, int32_t begin, int32_t end,
                std::string& map, int32_t returnTime, const std::string& timeUTC);

// The row (channel, begin) moved out of the unfinished table into the table
// its shape belongs to (see SaveRecIndexToDB); throws on failure, leaving
// both tables as they were.
void MoveRow(int32_t recorderNumber, int16_t channel, int32_t begin, int32_t end, const std::string& map,
             int32_t returnTime);

}  // namespace Module_DB_Access::recindex
