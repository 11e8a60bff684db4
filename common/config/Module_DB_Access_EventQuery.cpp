#include "common/config/Module_DB_Access_EventQuery.h"

#include "common/config/Module_DB_Access_RecIndexRows.h"

#include "common/config/EventSnapshotJob.h"
#include "common/config/Module_DB_Access.h"
#include "common/config/Module_DB_Access_EventLog.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/Module_PublicFunction_Checks.h"
#include "common/runtime/Module_PublicFunction_Storage.h"
#include "common/runtime/StateReset.h"
#include "common/runtime/modTimeZone.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <tuple>

std::vector<EventLogItem> g_EventSearchList;
std::vector<EventLogItem> g_EventPlaybackList;

namespace {
const StateReset::Group kStateReset([] {
    StateReset::Renew(g_EventSearchList);
    StateReset::Renew(g_EventPlaybackList);
});
}  // namespace

namespace Module_DB_Access {

namespace {

constexpr const char* kNoPicture = "(sPicPath IS NULL OR sPicPath = '')";
constexpr const char* kImported =
    "Source_ID = 0 AND lAlarmPeakValue = 0 AND lAlarmPeakTimeInSec = 0 AND lAlarmCntInInterval = 0";

std::string Source(const char* procedure) {
    return std::string("Module_DB_Access - ") + procedure;
}

void LogFailure(const char* procedure, const std::exception& e) {
    LogDbError(Source(procedure), e.what());
}

// The numbers of a list text, each once, in list order. An empty text is an
// empty list; a part that is not decimal digits alone ("1.5", "0x10", " 2")
// fails, as it does for the recording index.
std::vector<int32_t> ParseList(const std::string& list) {
    std::vector<int32_t> numbers;
    if (list.empty()) return numbers;
    for (const std::string& part : SplitText(list, ',')) {
        const int32_t n = recindex::NumberOf(part);
        if (std::find(numbers.begin(), numbers.end(), n) == numbers.end()) numbers.push_back(n);
    }
    return numbers;
}

// One row of an event list with the keys it is ordered by.
struct ListRow {
    int32_t timeStamp = 0;
    int64_t zelm = 0;
    int64_t ch = 0;
    int64_t rowid = 0;
    db::Recordset* rs = nullptr;
    int32_t index = 0;
};

// Runs `sql` (ordered by time, then the order rows were added, and ending
// in "LIMIT ?") once per parameter set with `limit`, and returns the rows of
// all runs in that order (with byChannel: time, recorder, channel, then the
// order added), cut to `limit`. Each run reads at most `limit` rows through
// its index, so the whole costs at most runs x limit rows.
std::vector<ListRow> MergedRows(const std::string& sql, const std::vector<std::vector<db::Value>>& runs,
                                int32_t limit, bool byChannel, std::vector<db::Recordset>& results) {
    results.clear();
    results.resize(runs.size());
    std::vector<ListRow> rows;
    for (size_t r = 0; r < runs.size(); ++r) {
        auto params = runs[r];
        params.emplace_back(limit);
        results[r].OpenQuery(OpenConnection(), sql, params);
        rows.reserve(rows.size() + static_cast<size_t>(results[r].RecordCount()));
        for (int32_t i = 0; i < results[r].RecordCount(); ++i) {
            results[r].MoveTo(i);
            ListRow row;
            const db::Value& ts = results[r].Field("TimeStamp");
            row.timeStamp = ts.IsNull() ? 0 : ts.ToInt32();
            row.zelm = results[r].Field("Zelm").IsInteger() ? results[r].Field("Zelm").Integer() : 0;
            row.ch = results[r].Field("CH").IsInteger() ? results[r].Field("CH").Integer() : 0;
            row.rowid = results[r].Field("rowid").Integer();
            row.rs = &results[r];
            row.index = i;
            rows.push_back(row);
        }
    }
    // One run comes in its statement's order already.
    if (runs.size() == 1 && !byChannel) return rows;
    std::sort(rows.begin(), rows.end(), [byChannel](const ListRow& a, const ListRow& b) {
        if (byChannel)
            return std::tie(a.timeStamp, a.zelm, a.ch, a.rowid) <
                   std::tie(b.timeStamp, b.zelm, b.ch, b.rowid);
        return std::tie(a.timeStamp, a.rowid) < std::tie(b.timeStamp, b.rowid);
    });
    if (rows.size() > static_cast<size_t>(limit)) rows.resize(static_cast<size_t>(limit));
    return rows;
}

// Fills one list element from the current row of `rs`; a field that cannot
// be read stays empty and the others are still filled.
void ReadItem(const ColumnReader& read, EventLogItem& item) {
    read.Text("Event_Mode", item.Event_Mode);
    read.Int16("Source_ID", item.Source_ID);
    read.Int16("CH", item.CH);
    read.Int16("Zelm", item.Zelm);
    read.Int32("TimeStamp", item.TimeStamp);
}

size_t CharacterCount(const std::string& text) {
    return static_cast<size_t>(std::count_if(
        text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// "yyyy:mm:dd:hh:mm:ss" of `seconds` after 1970-01-01 00:00:00.
std::string TimeText(int64_t seconds) {
    const auto f = modTimeZone::SplitDateTime(modTimeZone::DateTime{seconds});
    char text[40];
    std::snprintf(text, sizeof text, "%04d:%02d:%02d:%02d:%02d:%02d", f.Year, f.Month, f.Day, f.Hour,
                  f.Minute, f.Second);
    return text;
}

// The newest TimeStamp of the rows of `condition`; nothing when there is
// none. Throws on failure.
std::optional<int64_t> Newest(const std::string& condition, const std::vector<db::Value>& params) {
    db::Recordset rs;
    rs.OpenQuery(OpenConnection(),
                 "SELECT TimeStamp FROM EventLog WHERE " + condition + " ORDER BY TimeStamp DESC LIMIT 1",
                 params);
    if (rs.RecordCount() == 0 || rs.Field("TimeStamp").IsNull()) return std::nullopt;
    return rs.Field("TimeStamp").Integer();
}

// The newest imported time of recorder zelm (and of one channel and kind);
// 0 when there is none or it cannot be read (logged).
int64_t NewestImported(int32_t zelm, std::optional<int32_t> ch, const char* kind) {
    try {
        std::string condition = std::string("Zelm = ? AND ") + kImported;
        std::vector<db::Value> params{zelm};
        if (ch) {
            condition += " AND CH = ? AND Event_Mode = ?";
            params.emplace_back(*ch);
            params.emplace_back(kind);
        }
        return Newest(condition, params).value_or(0);
    } catch (const std::exception& e) {
        LogFailure("FindEventfromDB", e);
        return 0;
    }
}

}  // namespace

std::string DefaultEventPicture() {
    return (std::filesystem::path(g_AppPath) / "Images" / "EventImage.jpg").string();
}

int32_t GetEventData(int16_t selector, const std::string& mode, int32_t start, int32_t end, int32_t limit,
                     const std::string& zelmList) {
    static const char* kProcedure = "GetEventData";
    try {
        if (limit < -1 || limit == 0) return 0;
        const int32_t take = limit == -1 || limit > kMaxEventListItems ? kMaxEventListItems : limit;
        std::string condition = "TimeStamp >= ? AND TimeStamp <= ?";
        std::vector<std::vector<db::Value>> runs;
        const bool allKinds = mode == "ALL";
        if (!allKinds) condition += " AND Event_Mode = ?";
        auto addRun = [&](std::optional<int32_t> zelm) {
            std::vector<db::Value> params;
            if (zelm) params.emplace_back(*zelm);
            params.emplace_back(start);
            params.emplace_back(end);
            if (!allKinds) params.emplace_back(mode);
            runs.push_back(std::move(params));
        };
        if (selector == -1) {
            addRun(std::nullopt);
        } else {
            condition = "Zelm = ? AND " + condition;
            if (selector == 0) {
                for (int32_t zelm : ParseList(zelmList)) addRun(zelm);
            } else {
                addRun(selector);
            }
        }
        if (runs.empty()) return 0;
        // One more than the list holds tells a search without a limit that
        // it was cut.
        const int32_t read = limit == -1 ? take + 1 : take;
        std::vector<db::Recordset> results;
        auto rows = MergedRows(
            "SELECT Event_Mode, Source_ID, CH, Zelm, TimeStamp, lTriggerID, rowid FROM EventLog "
            "WHERE " +
                condition + " ORDER BY TimeStamp, rowid LIMIT ?",
            runs, read, false, results);
        if (rows.empty()) return 0;
        if (rows.size() > static_cast<size_t>(take)) {
            LogDbError(Source(kProcedure), "More than " + std::to_string(take) +
                                               " events match; the earliest " + std::to_string(take) +
                                               " are listed");
            rows.resize(static_cast<size_t>(take));
        }
        g_EventSearchList.assign(rows.size(), EventLogItem{});
        for (size_t i = 0; i < rows.size(); ++i) {
            rows[i].rs->MoveTo(rows[i].index);
            ReadItem(ColumnReader(*rows[i].rs, Source(kProcedure)), g_EventSearchList[i]);
        }
        return static_cast<int32_t>(rows.size());
    } catch (const std::exception& e) {
        LogFailure(kProcedure, e);
        return 0;
    }
}

int32_t GetEventPlaybackData(int16_t Zelm, const std::string& chList, int32_t start, int32_t end,
                             int32_t limit) {
    static const char* kProcedure = "GetEventPlaybackData";
    g_EventPlaybackList.assign(1, EventLogItem{});
    try {
        const int32_t take = std::min(limit, kMaxEventListItems);
        if (take <= 0) return 0;
        std::vector<std::vector<db::Value>> runs;
        for (int32_t ch : ParseList(chList)) runs.push_back({Zelm, ch, start, end});
        if (runs.empty()) return 0;
        std::vector<db::Recordset> results;
        const auto rows = MergedRows(
            "SELECT Event_Mode, Source_ID, CH, Zelm, TimeStamp, sPicPath, rowid FROM EventLog "
            "WHERE Zelm = ? AND CH = ? AND TimeStamp >= ? AND TimeStamp <= ? ORDER BY TimeStamp, rowid LIMIT "
            "?",
            runs, take, true, results);
        if (rows.empty()) return 0;
        g_EventPlaybackList.assign(rows.size() + 1, EventLogItem{});
        const std::string defaultPicture = DefaultEventPicture();
        for (size_t i = 0; i < rows.size(); ++i) {
            rows[i].rs->MoveTo(rows[i].index);
            const ColumnReader read(*rows[i].rs, Source(kProcedure));
            EventLogItem& item = g_EventPlaybackList[i];
            ReadItem(read, item);
            std::string path;
            read.Text("sPicPath", path);
            item.sPicPath = CharacterCount(path) > 10 ? path : defaultPicture;
        }
        return static_cast<int32_t>(rows.size());
    } catch (const std::exception& e) {
        LogFailure(kProcedure, e);
        return 0;
    }
}

int32_t GetEventinTime(int16_t Zelm, const std::string& chList, int32_t start, int32_t end) {
    try {
        const auto channels = ParseList(chList);
        if (channels.empty()) return 0;
        std::string marks;
        std::vector<db::Value> params{Zelm, start, end};
        for (int32_t ch : channels) {
            marks += marks.empty() ? "?" : ", ?";
            params.emplace_back(ch);
        }
        db::Recordset rs;
        rs.OpenQuery(
            OpenConnection(),
            "SELECT COUNT(*) AS n FROM EventLog WHERE Zelm = ? AND TimeStamp >= ? AND TimeStamp <= ? "
            "AND CH IN (" +
                marks + ")",
            params);
        return rs.Field("n").ToInt32();
    } catch (const std::exception& e) {
        LogFailure("GetEventinTime", e);
        return 0;
    }
}

int32_t DiffEventWithDB(int16_t Source_ID, const std::string& Event_Mode, int16_t Zelm, int16_t CH,
                        int32_t TimeStamp) {
    if (Source_ID != 0) return 1;
    try {
        db::Recordset rs;
        // "+Event_Mode" keeps the kind out of the index choice: the channel's
        // events of that second are few, its events of that kind are many.
        rs.OpenQuery(
            OpenConnection(),
            "SELECT 1 FROM EventLog WHERE Zelm = ? AND CH = ? AND TimeStamp = ? AND +Event_Mode = ? LIMIT 1",
            {Zelm, CH, TimeStamp, Event_Mode});
        return rs.RecordCount() > 0 ? 0 : 1;
    } catch (const std::exception& e) {
        LogFailure("DiffEventWithDB", e);
        return 1;
    }
}

std::string FindEventfromDB(const std::string& zelmNum, int32_t mode, const std::string& chList) {
    static const std::string kZeroTime = TimeText(0);
    if (mode < 0 || mode > 2) return std::string();
    int32_t zelm = 0;
    bool known = true;
    try {
        zelm = db::TextToInt32(zelmNum);
    } catch (const std::exception& e) {
        LogFailure("FindEventfromDB", e);
        known = false;
    }
    if (mode == 0) {
        std::optional<int64_t> newest;
        if (known) {
            try {
                newest = Newest(std::string("Zelm = ? AND ") + kImported, {zelm});
            } catch (const std::exception& e) {
                LogFailure("FindEventfromDB", e);
            }
        }
        return newest ? TimeText(*newest + 1) : kZeroTime;
    }
    if (mode == 2) return std::to_string(known ? NewestImported(zelm, std::nullopt, nullptr) : 0);
    std::vector<int32_t> channels;
    std::vector<bool> readable;
    if (!chList.empty()) {
        for (const std::string& part : SplitText(chList, ',')) {
            int32_t ch = 0;
            bool ok = known;
            try {
                ch = db::TextToInt32(part);
            } catch (const std::exception& e) {
                LogFailure("FindEventfromDB", e);
                ok = false;
            }
            channels.push_back(ch);
            readable.push_back(ok);
        }
    }
    auto texts = [&](const char* kind) {
        std::string joined;
        for (size_t i = 0; i < channels.size(); ++i) {
            const int64_t newest = readable[i] ? NewestImported(zelm, channels[i], kind) : 0;
            if (i > 0) joined += ",";
            joined += TimeText(newest != 0 ? newest + 1 : 0);
        }
        return joined;
    };
    return texts("MD") + "@" + texts("DI");
}

int32_t GetLatestEventWithoutSnapshot(int32_t& plainFamilyFlag, int32_t lastResult) {
    static const char* kProcedure = "GetLatestEventWithoutSnapshot";
    EventSnapshotJob& job = g_EventSnapshotJob[0];
    if (job.iState != 0 && plainFamilyFlag != -1) return 0;
    const auto now = static_cast<int32_t>(modTimeZone::LocalNow().Seconds);
    // After a Vorn-family request is started no new event is chosen for 2 s.
    if (static_cast<int64_t>(now) - job.lRequestTime < 2) return lastResult;
    int32_t zelm = 0, ch = 0, timeStamp = 0;
    try {
        db::Recordset rs;
        rs.OpenQuery(OpenConnection(),
                     std::string("SELECT Zelm, CH, TimeStamp FROM EventLog WHERE ") + kNoPicture +
                         " AND lSendTime < ? ORDER BY TimeStamp DESC LIMIT 1",
                     {now});
        if (rs.RecordCount() == 0) return 0;
        zelm = rs.Field("Zelm").ToInt16();
        ch = rs.Field("CH").ToInt16();
        timeStamp = rs.Field("TimeStamp").ToInt32();
    } catch (const std::exception& e) {
        LogFailure(kProcedure, e);
        return 0;
    }
    // Each later step logs its own failure and the others still run.
    auto step = [&](const std::function<void()>& work) {
        try {
            work();
        } catch (const std::exception& e) {
            LogFailure(kProcedure, e);
        }
    };
    step([&] {
        job.iZelmIndex = static_cast<int16_t>(zelm - 1);
        job.iCHIndex = static_cast<int16_t>(ch - 1);
        job.lTimeStamp = timeStamp;
        job.sFileName = std::to_string(zelm) + "_" + std::to_string(ch) + "_" + std::to_string(timeStamp);
        const std::string storage = Module_PublicFunction::GetStoragePath();
        if (storage.empty()) {
            // No storage has room: no folder, rather than one at the root.
            job.sFolder.clear();
            return;
        }
        char sub[16];
        std::snprintf(sub, sizeof sub, "Zelm%03d", zelm);
        job.sFolder = (std::filesystem::path(storage) / "GetImage" / sub).string();
        Module_PublicFunction::CheckDir(job.sFolder);
    });
    // Not chosen again for 60 s if its picture does not arrive.
    UpdateSendTime(timeStamp, static_cast<int16_t>(zelm), static_cast<int16_t>(ch), now + 60);
    int32_t result = 0;
    step([&] {
        if (zelm < 1 || zelm > kMaxZelm) throw db::Error("Subscript out of range");
        const std::string& type = g_ZelmInfo[static_cast<size_t>(zelm - 1)].sZelm_DeviceType;
        if (type == "Zelm" && plainFamilyFlag == -1) {
            plainFamilyFlag = -2;  // the plain-family picture procedure takes over
            result = now;
        } else if (type == "CaddowVorn" && job.iState == 0) {
            job.iState = 6;
            job.lRequestTime = now;
        }
    });
    return result;
}

std::string GetEarliestEvent(int16_t Zelm) {
    try {
        const auto newest = Newest("Zelm = ? AND bFinish = 0", {Zelm});
        if (!newest) return std::string();
        // The last group in the order recorder, channel, time, segment.
        db::Recordset rs;
        rs.OpenQuery(OpenConnection(),
                     "SELECT lSegStime, lSegEtime FROM EventLog WHERE Zelm = ? AND bFinish = 0 "
                     "ORDER BY CH DESC, TimeStamp DESC, lSegStime DESC, lSegEtime DESC LIMIT 1",
                     {Zelm});
        if (rs.RecordCount() == 0) return std::string();
        return std::to_string(rs.Field("lSegStime").ToInt32()) + "," +
               std::to_string(rs.Field("lSegEtime").ToInt32()) + "," + std::to_string(*newest);
    } catch (const std::exception& e) {
        LogFailure("GetEarliestEvent", e);
        return std::string();
    }
}

namespace {

int32_t NewestOfRecorder(int16_t zelmIndex) {
    const auto newest = Newest("Zelm = ?", {static_cast<int32_t>(zelmIndex) + 1});
    return newest ? static_cast<int32_t>(*newest) : 0;
}

}  // namespace

int32_t GetLatestEventTime(int16_t zelmIndex) {
    try {
        return NewestOfRecorder(zelmIndex);
    } catch (const std::exception& e) {
        LogFailure("GetLatestEventTime", e);
        return 0;
    }
}

EventSyncState InitEventSyncState(int16_t zelmIndex) {
    EventSyncState state;
    try {
        state.lLastEventTime = NewestOfRecorder(zelmIndex);
        state.bValid = -1;
    } catch (const std::exception& e) {
        LogFailure("InitEventSyncState", e);
        state = EventSyncState{};
    }
    return state;
}

}  // namespace Module_DB_Access
