// The sequences of the full-screen windows: per user and window one
// sequence of each kind, by channel (FullscreenSEQByChannel), by recorder
// (FullscreenSEQByNVR) and by pattern (FullscreenSEQPattern), at most one
// row per UserName and FullscreenID in each table.
#pragma once

#include <cstdint>
#include <string>

// One sequence; each kind uses the common fields and its own list (and the
// kind by channel DisplayMode). A negative ID marks a record that must not
// be stored.
struct FullscreenSEQInfo {
    int16_t ID = 0;
    std::string UserName;
    int16_t FullscreenID = 0;
    int16_t DurationTime = 0;  // seconds on each step
    int16_t DisplayMode = 0;   // kind by channel: index 0-7 into its splits 1, 4, 6, 9, 13, 16, 36, 64
    int16_t DisplayAll = 0;    // -1: all channels / recorders / patterns instead of the list
    std::string ChannelList;   // "recorder\channel" items, both from 1
    std::string NVRList;       // recorder numbers from 1
    std::string PatternList;   // pattern numbers (iID)
};

// The three kinds share the one shape; their own names say which table a
// record belongs to.
using SEQByCHInfo = FullscreenSEQInfo;       // FullscreenSEQByChannel
using SEQByNVRInfo = FullscreenSEQInfo;      // FullscreenSEQByNVR
using SEQByPatternInfo = FullscreenSEQInfo;  // FullscreenSEQPattern

namespace Module_DB_Access {

// The record of a user without a row for that window.
FullscreenSEQInfo DefaultFullscreenSEQ(const std::string& UserName, int16_t FullscreenID);

// Loaders: fill Info from the row of UserName and FullscreenID, or with the
// default record. When the table does not open, Info is left untouched; a
// read that fails ends the load (logged under "Module_DB_Access - " and the
// operation's name) with ID -1 unless the row's ID was already read. True
// when the row or the defaults were read whole.
bool GetMyFullscreenSEQByCH(const std::string& UserName, int16_t FullscreenID, SEQByCHInfo& Info);
bool GetMyFullscreenSEQByNVR(const std::string& UserName, int16_t FullscreenID, SEQByNVRInfo& Info);
bool GetMyFullscreenSEQByPattern(const std::string& UserName, int16_t FullscreenID, SEQByPatternInfo& Info);

// Savers: replace the row of UserName and Info.FullscreenID by Info. 1 when
// written; -1 when Info.ID is negative (the old row is removed, none added);
// 0 when the database failed, in which case the old row stays. After a load
// of the same user and window that stopped at a bad row, a save writes
// nothing (0, logged): the stored row is kept whole.
int16_t SaveFullscreenSEQByCH(const std::string& UserName, const SEQByCHInfo& Info);
int16_t SaveFullscreenSEQByNVR(const std::string& UserName, const SEQByNVRInfo& Info);
int16_t SaveFullscreenSEQByPattern(const std::string& UserName, const SEQByPatternInfo& Info);

}  // namespace Module_DB_Access
