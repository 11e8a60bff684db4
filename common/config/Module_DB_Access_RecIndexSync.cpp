// The recording-index queries of the synchronisation, the settling of
// stretches without video and the retention delete.
#include "common/config/Module_DB_Access.h"
#include "common/config/Module_DB_Access_RecIndex.h"
#include "common/config/Module_DB_Access_RecIndexRows.h"
#include "common/config/Module_DB_Access_UserRows.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/DeviceArray.h"
#include "common/runtime/Module_PublicFunction_DeviceArray.h"
#include "common/runtime/Module_PublicFunction_Time.h"

#include <algorithm>

namespace Module_DB_Access {

using namespace recindex;

namespace {

int32_t CountRows(const std::string& sql) {
    db::Recordset rs;
    rs.OpenQuery(Connection(), sql);
    return rs.Field("n").ToInt32();
}

// The channels that have rows in `table`, ascending: one index seek per
// channel instead of a walk over every row.
std::vector<int16_t> ChannelsOf(const std::string& table) {
    std::vector<int16_t> channels;
    db::Recordset rs;
    int64_t after = -32769;
    for (;;) {
        rs.OpenQuery(Connection(), "SELECT MIN(CH) AS c FROM " + table + " WHERE CH > ?", {db::Value(after)});
        if (rs.Field("c").IsNull()) return channels;
        channels.push_back(rs.Field("c").ToInt16());
        after = channels.back();
    }
}

ZelmInfo& RecorderAt(int32_t recorderIndex) {
    if (recorderIndex < 0 || recorderIndex >= kMaxZelm)
        throw db::Error("Invalid recorder index " + std::to_string(recorderIndex));
    return g_ZelmInfo[static_cast<size_t>(recorderIndex)];
}

// Channels of one stretch chosen by their return time: rows not yet
// confirmed (0) give way to any other, then the least recently confirmed
// rows win and rows confirmed as long ago are listed together.
struct ReturnTimeChoice {
    std::string list;
    int32_t returnTime = 0;

    void Offer(int16_t channel, int32_t rowReturnTime) {
        const std::string item = std::to_string(channel) + ",";
        if (returnTime == 0 || rowReturnTime < returnTime) {
            list = item;
            returnTime = rowReturnTime;
        } else if (rowReturnTime == returnTime) {
            list += item;
        }
    }
};

void DropTrailingComma(std::string& list) {
    if (!list.empty() && list.back() == ',') list.pop_back();
}

// Moves one unfinished row without video into finished hours or day rows,
// in one transaction. True when the walk must stop after it.
//
// Only whole hours become finished rows and only whole days become day
// rows: the part of the stretch after them stays an unfinished row without
// video, so no stretch is dropped with nothing written in its place and no
// part hour is stored as a finished hour of "no video". A stretch shorter
// than an hour is left as it is.
bool SettleZeroRow(int32_t recorderNumber, const IndexRow& row, int32_t now) {
    const int64_t span = static_cast<int64_t>(row.lEndTime) - row.lBeginTime;
    if (span < 3600) return false;
    Transaction transaction;
    DeleteRow(recorderNumber, row.CH, row.lBeginTime, false);
    const auto write = [&](bool finished, int64_t begin, int64_t end, const std::string& map) {
        std::string stored = map;
        ReplaceRow(finished, recorderNumber, row.CH, static_cast<int32_t>(begin), static_cast<int32_t>(end),
                   stored, now, Module_PublicFunction::UnixToTimeString(static_cast<int32_t>(begin)));
    };
    bool stop = true;
    int64_t settledUpTo = row.lBeginTime;
    if (span == 3600) {
        write(true, row.lBeginTime, row.lEndTime, ZeroHour());
        settledUpTo = row.lEndTime;
        stop = false;
    } else if (span <= 86400) {
        for (int64_t j = 0; j < span / 3600; ++j) {
            write(true, settledUpTo, settledUpTo + 3600, ZeroHour());
            settledUpTo += 3600;
        }
    } else {
        // Whole days as unfinished day rows, which a later run cuts into hours.
        for (int64_t j = 0; j < span / 86400; ++j) {
            DeleteRow(recorderNumber, row.CH, static_cast<int32_t>(settledUpTo), false);
            write(false, settledUpTo, settledUpTo + 86400, "0");
            settledUpTo += 86400;
        }
    }
    if (settledUpTo < row.lEndTime) write(false, settledUpTo, row.lEndTime, "0");
    transaction.Commit();
    return stop;
}

}  // namespace

int32_t CheckAnyRecSyncDataCountForZelm(int16_t recorderIndex) {
    try {
        const int32_t finished =
            CountRows("SELECT count(*) AS n FROM " + RecIndexTable(recorderIndex + 1, true));
        if (finished != 0) return finished;
        return CountRows("SELECT count(*) AS n FROM " + RecIndexTable(recorderIndex + 1, false));
    } catch (const std::exception& e) {
        LogFailure("CheckAnyRecSyncDataCountForZelm", e.what());
        return 0;
    }
}

std::string CheckAnyRecSyncDataCountForZelmAllCH(int16_t recorderIndex) {
    try {
        const ZelmInfo& recorder = RecorderAt(recorderIndex);
        const std::string table = RecIndexTable(recorderIndex + 1, true);
        const int channels = std::clamp<int>(recorder.iZelm_Maxchannel, 0, kMaxChannel);
        std::string list;
        int found = 0;
        for (int n = 1; n <= channels && found < 4; ++n) {
            const auto slot = static_cast<size_t>(n - 1);
            if (recorder.sSub_CH_IP[slot].empty() || recorder.lFirstRecTime[slot] <= 0) continue;
            const std::string id = std::to_string(RecorderChannelId(recorder, n - 1));
            // Whether the channel has any finished row: one is enough to know.
            if (CountRows("SELECT count(*) AS n FROM (SELECT 1 FROM " + table + " WHERE CH=" + id +
                          " LIMIT 1)") != 0)
                continue;
            list += (list.empty() ? "" : ",") + id;
            ++found;
        }
        return list;
    } catch (const std::exception& e) {
        LogFailure("CheckAnyRecSyncDataCountForZelmAllCH", e.what());
        return {};
    }
}

int16_t proTransferZeroSegment(int16_t recorderNumber) {
    int16_t result = 0;
    try {
        ZelmInfo& recorder = RecorderAt(recorderNumber - 1);
        const int32_t now = NowUTC();
        if (static_cast<int64_t>(now) - recorder.lLastZeroTransfer < 86400) return 0;
        recorder.lLastZeroTransfer = now;

        db::Recordset rs;
        rs.OpenQuery(Connection(), "SELECT * FROM " + RecIndexTable(recorderNumber, false) +
                                       " WHERE REC='0' ORDER BY lEndTime DESC, lBeginTime DESC, CH LIMIT 64");
        const int32_t count = rs.RecordCount();
        if (count == 0) return 0;
        result = static_cast<int16_t>(count);
        for (int32_t i = 0; i < count; ++i) {
            rs.MoveTo(i);
            if (SettleZeroRow(recorderNumber, ReadRow(rs), now)) {
                result = -1;
                break;
            }
        }
        return result;
    } catch (const std::exception& e) {
        LogFailure("proTransferZeroSegment", e.what());
        return result;
    }
}

bool GetFrontTimeNoFinishItem(RecSyncItem& entry, int16_t mode) {
    try {
        const int32_t now = NowUTC();
        const std::string table = RecIndexTable(entry.lZelmNum, false);
        db::Recordset rs;
        if (mode != 0) {
            // Rows longer than an hour that reach past now.
            rs.OpenQuery(Connection(),
                         "SELECT * FROM " + table +
                             " WHERE (lEndTime>? AND ((lEndTime-lBeginTime)>3600)) ORDER BY lEndTime DESC, "
                             "lBeginTime DESC, CH",
                         {db::Value(now)});
        } else {
            // The newest row that has ended.
            rs.OpenQuery(Connection(),
                         "SELECT * FROM " + table +
                             " WHERE lEndTime<? ORDER BY lEndTime DESC, lBeginTime DESC, CH LIMIT 1",
                         {db::Value(now)});
        }
        entry.sCHList.clear();
        const int32_t count = rs.RecordCount();
        if (count == 0) return false;

        entry.lReturnTime = 0;
        bool found = false;
        ReturnTimeChoice group;
        for (int32_t i = 0; i < count; ++i) {
            rs.MoveTo(i);
            const IndexRow row = ReadRow(rs);
            if (static_cast<int64_t>(row.lEndTime) - row.lBeginTime == 3600 && row.REC == "0") {
                // An hour known to hold no video needs no question.
                RecSyncItem settled = entry;
                settled.lBeginTime = row.lBeginTime;
                settled.lEndTime = row.lEndTime;
                settled.lRequestTime = now;
                settled.lReturnTime = now;
                settled.sRecData = ZeroHour();
                SaveRecIndexToDB(settled, row.CH, settled.sRecData);
                continue;
            }
            if (!found) {
                found = true;
                entry.lBeginTime = row.lBeginTime;
                entry.lEndTime = row.lEndTime;
                entry.lRequestTime = now;
                group.list = std::to_string(row.CH) + ",";
                group.returnTime = row.lReturnTime;
            } else if (row.lBeginTime == entry.lBeginTime && row.lEndTime == entry.lEndTime) {
                group.Offer(row.CH, row.lReturnTime);
            }
        }
        if (found) {
            entry.lReturnTime = group.returnTime;
            entry.sCHList = group.list;
            DropTrailingComma(entry.sCHList);
        }
        return found;
    } catch (const std::exception& e) {
        LogFailure("GetFrontTimeNoFinishItem", e.what());
        return false;
    }
}

std::optional<std::vector<std::string>> GetMaxTimeOfCHListForMinumValue(int16_t recorderIndex) {
    try {
        // MAX(lEndTime) per channel (GROUP BY CH), channel by channel on the index.
        const std::string table = RecIndexTable(recorderIndex + 1, true);
        const auto channels = ChannelsOf(table);
        if (channels.empty()) return std::vector<std::string>{"0"};
        std::vector<std::pair<int32_t, int16_t>> groups;
        db::Recordset rs;
        for (const int16_t channel : channels) {
            rs.OpenQuery(Connection(), "SELECT MAX(lEndTime) AS lNewest FROM " + table + " WHERE CH = ?",
                         {db::Value(channel)});
            groups.emplace_back(rs.Field("lNewest").ToInt32(), channel);
        }
        const int32_t lagging = std::min_element(groups.begin(), groups.end(), [](auto& a, auto& b) {
                                    return a.first < b.first;
                                })->first;
        std::vector<std::string> result{std::to_string(lagging)};
        for (const auto& [newest, channel] : groups) {
            if (newest == lagging) result.push_back(std::to_string(channel));
        }
        return result;
    } catch (const std::exception& e) {
        LogFailure("GetMaxTimeOfCHListForMinumValue", e.what());
        return std::nullopt;
    }
}

RecSyncItem GetDBNewestSegmentInCurrentTime(int16_t recorderIndex, int32_t now, int16_t channelsOnly,
                                            int16_t finished) {
    RecSyncItem empty;
    empty.lHandleID = 0;
    empty.lZelmNum = 0;
    try {
        const std::string table = RecIndexTable(recorderIndex + 1, finished != 0);
        RecSyncItem item;
        item.lHandleID = -1;
        item.lZelmNum = recorderIndex + 1;
        bool found = false;
        if (channelsOnly != 0) {
            for (const int16_t channel : ChannelsOf(table)) {
                item.sCHList += std::to_string(channel) + ",";
                found = true;
            }
        } else {
            const auto lagging = GetMaxTimeOfCHListForMinumValue(recorderIndex);
            if (!lagging) return empty;
            int64_t newestEnd = std::stoll(lagging->front());
            // Less than an hour behind: nothing whole to ask for yet.
            if (newestEnd > static_cast<int64_t>(now) - 3600) newestEnd = 0;
            db::Recordset rs;
            rs.OpenQuery(Connection(), "SELECT * FROM " + table + " WHERE lEndTime=? ORDER BY lBeginTime, CH",
                         {db::Value(static_cast<int64_t>(newestEnd))});
            found = rs.RecordCount() > 0;
            ReturnTimeChoice choice;
            for (int32_t i = 0; i < rs.RecordCount(); ++i) {
                rs.MoveTo(i);
                const IndexRow row = ReadRow(rs);
                const std::string channel = std::to_string(row.CH);
                if (std::find(lagging->begin() + 1, lagging->end(), channel) == lagging->end()) continue;
                choice.Offer(row.CH, row.lReturnTime);
                item.lBeginTime = row.lEndTime;
                const int64_t behind = static_cast<int64_t>(now) - item.lBeginTime;
                item.lEndTime =
                    static_cast<int32_t>(item.lBeginTime + (behind > 86400 ? 86400 : behind / 3600 * 3600));
            }
            item.sCHList = choice.list;
            item.lReturnTime = choice.returnTime;
        }
        if (!found) return empty;
        DropTrailingComma(item.sCHList);
        const auto comma = item.sCHList.find(',');
        if (comma != std::string::npos) {
            const int16_t device = Module_PublicFunction::GetMyDeveiceArrayIndex(recorderIndex);
            // After a failed command the recorder is asked for one channel at a time.
            if (device >= 0 && static_cast<size_t>(device) < g_DeviceArray.size() &&
                g_DeviceArray[static_cast<size_t>(device)].lSyncBackoff < 0)
                item.sCHList.resize(comma);
        }
        return item;
    } catch (const std::exception& e) {
        LogFailure("GetDBNewestSegmentInCurrentTime", e.what());
        return empty;
    }
}

void DelZelm_AllDateByTime(const std::string& recorderNumber) {
    try {
        const int32_t number = NumberOf(recorderNumber);
        const ZelmInfo& recorder = RecorderAt(number - 1);
        const int channels = std::clamp<int>(recorder.iZelm_Maxchannel, 0, kMaxChannel);
        std::string indexConditions;
        std::string eventConditions;
        for (int n = 1; n <= channels; ++n) {
            const auto slot = static_cast<size_t>(n - 1);
            // A first recording time of 0 means the recorder holds nothing (or
            // has not said yet): that is no reason to forget what is indexed.
            if (recorder.sSub_CH_IP[slot].empty() || recorder.lFirstRecTime[slot] <= 0) continue;
            const int64_t cutOff = recorder.lFirstRecTime[slot] / 3600 * 3600;
            const std::string ch = std::to_string(RecorderChannelId(recorder, n - 1));
            const std::string before = std::to_string(cutOff);
            indexConditions += std::string(indexConditions.empty() ? "" : " OR ") + "(CH = " + ch +
                               " AND lBeginTime < " + before + " AND bFinished <> 0)";
            eventConditions += std::string(eventConditions.empty() ? "" : " OR ") +
                               "(Zelm = " + std::to_string(number) + " AND CH = " + ch + " AND TimeStamp < " +
                               before + ")";
        }
        if (indexConditions.empty()) return;
        Connection().Execute("DELETE FROM " + RecIndexTable(number, true) + " WHERE " + indexConditions);
        Connection().Execute("DELETE FROM EventLog WHERE " + eventConditions);
    } catch (const std::exception& e) {
        LogFailure("DelZelm_AllDateByTime", e.what());
    }
}

}  // namespace Module_DB_Access
