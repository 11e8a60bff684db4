#include "common/config/Module_DB_Access_EventQuery.h"

#include "common/config/Module_DB_Access_RecIndexRows.h"

#include "common/config/EventSnapshotItem.h"
#include "common/config/Module_DB_Access.h"
#include "common/config/Module_DB_Access_EventLog.h"
#include "common/config/Module_DB_Access_RecIndex.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/Module_PublicFunction_Checks.h"
#include "common/runtime/Module_PublicFunction_Storage.h"
#include "common/runtime/StateReset.h"
#include "common/runtime/modTimeZone.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <limits>
#include <optional>
#include <tuple>

std::vector<EventLogItem> g_EventSearchList;
std::vector<EventLogItem> g_EventPlaybackList;

namespace {
const StateReset::Group kEventQueryReset([] {
    StateReset::Renew(g_EventSearchList);
    StateReset::Renew(g_EventPlaybackList);
});
}  // namespace

namespace Module_DB_Access {

namespace {

constexpr const char* kNoPicture = "(sPicPath IS NULL OR sPicPath = '')";
constexpr const char* kImported =
    "Source_ID = 0 AND lAlarmPeakValue = 0 AND lAlarmPeakTimeInSec = 0 AND lAlarmCntInInterval = 0";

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

// Reads a number of the current row where the engine holds it; anything
// but an integer in range goes through the loaders' conversions
// (db::Value), and one that does not convert is logged under `source` and
// leaves the field as it was.
template <typename T, T (db::Value::*Convert)() const>
void ReadNumber(const db::RowReader& rows, int column, T& field, const std::string& source) {
    int64_t value = 0;
    if (rows.Integer(column, value) && value >= std::numeric_limits<T>::min() &&
        value <= std::numeric_limits<T>::max()) {
        field = static_cast<T>(value);
        return;
    }
    try {
        field = (rows.Column(column).*Convert)();
    } catch (const std::exception& e) {
        LogDbError(source, e.what());
    }
}

void ReadText(const db::RowReader& rows, int column, std::string& field, const std::string& source) {
    std::string_view text;
    if (rows.Text(column, text)) {
        field.assign(text);
        return;
    }
    try {
        field = rows.Column(column).ToText();
    } catch (const std::exception& e) {
        LogDbError(source, e.what());
    }
}

// One run of a list statement, walked in its statement's order, with the
// keys the runs are merged by.
class ListRun {
public:
    ListRun(const std::string& sql, const std::vector<db::Value>& params)
        : rows_(OpenConnection(), sql, params),
          mode_(rows_.ColumnIndex("Event_Mode")),
          source_(rows_.ColumnIndex("Source_ID")),
          ch_(rows_.ColumnIndex("CH")),
          zelm_(rows_.ColumnIndex("Zelm")),
          time_(rows_.ColumnIndex("TimeStamp")),
          rowid_(rows_.ColumnIndex("rowid")) {}

    // Moves to the next row and reads its keys; false past the last.
    bool Next() {
        if (!rows_.Step()) return false;
        const db::Value time = rows_.Column(time_);
        timeKey_ = time.IsNull() ? 0 : time.ToInt32();
        rows_.Integer(rowid_, rowidKey_);
        return true;
    }
    bool HasRow() const { return rows_.HasRow(); }
    bool Before(const ListRun& other) const {
        return std::tie(timeKey_, rowidKey_) < std::tie(other.timeKey_, other.rowidKey_);
    }

    // Fills one list element from the current row; a field that cannot be
    // read stays empty and the others are still filled.
    void Read(EventLogItem& item, const std::string& source) const {
        ReadText(rows_, mode_, item.Event_Mode, source);
        ReadNumber<int16_t, &db::Value::ToInt16>(rows_, source_, item.Source_ID, source);
        ReadNumber<int16_t, &db::Value::ToInt16>(rows_, ch_, item.CH, source);
        ReadNumber<int16_t, &db::Value::ToInt16>(rows_, zelm_, item.Zelm, source);
        ReadNumber<int32_t, &db::Value::ToInt32>(rows_, time_, item.TimeStamp, source);
        item.RowID = rowidKey_;
    }
    void ReadPicture(std::string& path, const std::string& source) {
        if (picture_ < 0) picture_ = rows_.ColumnIndex("sPicPath");
        ReadText(rows_, picture_, path, source);
    }

private:
    db::RowReader rows_;
    int mode_, source_, ch_, zelm_, time_, rowid_;
    int picture_ = -1;
    int32_t timeKey_ = 0;
    int64_t rowidKey_ = 0;
};

// Runs `sql` (ending in "LIMIT ?") once per parameter set with `limit`, and
// hands `take` at most `limit` rows: those of one run in its statement's
// order; those of several runs, each ordered by time and then the order
// rows were added, merged into that order. The rows are read straight off
// the engine, and each run reads only the rows the merge takes (and one
// more).
template <typename Take>
void MergedRows(const std::string& sql, const std::vector<std::vector<db::Value>>& runs, int32_t limit,
                Take take) {
    std::vector<ListRun> open;
    open.reserve(runs.size());
    for (const auto& run : runs) {
        auto params = run;
        params.emplace_back(limit);
        open.emplace_back(sql, params);
        // A run without rows gives its statement back at once.
        if (!open.back().Next()) open.pop_back();
    }
    for (int32_t taken = 0; taken < limit; ++taken) {
        ListRun* first = nullptr;
        for (ListRun& run : open) {
            if (run.HasRow() && (first == nullptr || run.Before(*first))) first = &run;
        }
        if (first == nullptr) return;
        take(*first);
        first->Next();
    }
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
    db::RowReader rows(
        OpenConnection(),
        "SELECT TimeStamp FROM EventLog WHERE " + condition + " ORDER BY TimeStamp DESC LIMIT 1", params);
    if (!rows.Step()) return std::nullopt;
    const db::Value newest = rows.Column(0);
    if (newest.IsNull()) return std::nullopt;
    return newest.Integer();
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
    return AppGlobals::InstalledFile("Images/EventImage.jpg");
}

int32_t GetEventData(int16_t selector, const std::string& mode, int32_t start, int32_t end, int32_t limit,
                     const std::string& zelmList) {
    return GetEventData(selector, mode, start, std::numeric_limits<int64_t>::min(), end, limit, zelmList);
}

int32_t GetEventData(int16_t selector, const std::string& mode, int32_t start, int64_t startRow, int32_t end,
                     int32_t limit, const std::string& zelmList) {
    static const char* kProcedure = "GetEventData";
    try {
        if (limit < -1 || limit == 0) return 0;
        const int32_t take = limit == -1 || limit > kMaxEventListItems ? kMaxEventListItems : limit;
        // The time range stays the index's; the row only narrows the first
        // second.
        std::string condition = "TimeStamp >= ? AND TimeStamp <= ? AND (TimeStamp > ? OR rowid >= ?)";
        std::vector<std::vector<db::Value>> runs;
        const bool allKinds = mode == "ALL";
        if (!allKinds) condition += " AND Event_Mode = ?";
        auto addRun = [&](std::optional<int32_t> zelm) {
            std::vector<db::Value> params;
            if (zelm) params.emplace_back(*zelm);
            params.emplace_back(start);
            params.emplace_back(end);
            params.emplace_back(start);
            params.emplace_back(startRow);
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
        const std::string source = ProcedureSource(kProcedure);
        std::vector<EventLogItem> rows;
        MergedRows(
            "SELECT Event_Mode, Source_ID, CH, Zelm, TimeStamp, lTriggerID, rowid FROM EventLog "
            "WHERE " +
                condition + " ORDER BY TimeStamp, rowid LIMIT ?",
            runs, read, [&](const ListRun& run) { run.Read(rows.emplace_back(), source); });
        if (rows.empty()) return 0;
        if (rows.size() > static_cast<size_t>(take)) {
            LogDbError(source, "More than " + std::to_string(take) + " events match; the earliest " +
                                   std::to_string(take) + " are listed");
            rows.resize(static_cast<size_t>(take));
        }
        const auto count = static_cast<int32_t>(rows.size());
        g_EventSearchList = std::move(rows);
        return count;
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
        const auto channels = ParseList(chList);
        if (channels.empty()) return 0;
        std::vector<db::Value> params{Zelm, start, end};
        std::string marks;
        for (int32_t ch : channels) {
            marks += marks.empty() ? "?" : ", ?";
            params.emplace_back(ch);
        }
        const std::string source = ProcedureSource(kProcedure);
        const std::string defaultPicture = DefaultEventPicture();
        std::vector<EventLogItem> rows;
        std::string path;
        // "+CH": the channels are picked out of the recorder's channel
        // index, which holds the rows in the order asked for.
        MergedRows(
            "SELECT Event_Mode, Source_ID, CH, Zelm, TimeStamp, sPicPath, rowid FROM EventLog "
            "WHERE Zelm = ? AND TimeStamp >= ? AND TimeStamp <= ? AND +CH IN (" +
                marks + ") ORDER BY TimeStamp, CH, rowid LIMIT ?",
            {params}, take, [&](ListRun& run) {
                EventLogItem& item = rows.emplace_back();
                run.Read(item, source);
                path.clear();
                run.ReadPicture(path, source);
                item.sPicPath = CharacterCount(path) > 10 ? path : defaultPicture;
            });
        if (rows.empty()) return 0;
        const auto count = static_cast<int32_t>(rows.size());
        rows.emplace_back();  // the empty element after the last event
        g_EventPlaybackList = std::move(rows);
        return count;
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
        db::RowReader rows(
            OpenConnection(),
            "SELECT COUNT(*) AS n FROM EventLog WHERE Zelm = ? AND TimeStamp >= ? AND TimeStamp <= ? "
            "AND CH IN (" +
                marks + ")",
            params);
        if (!rows.Step()) return 0;
        return rows.Column(0).ToInt32();
    } catch (const std::exception& e) {
        LogFailure("GetEventinTime", e);
        return 0;
    }
}

int32_t DiffEventWithDB(int16_t Source_ID, const std::string& Event_Mode, int16_t Zelm, int16_t CH,
                        int32_t TimeStamp) {
    if (Source_ID != 0) return 1;
    try {
        // "+Event_Mode" keeps the kind out of the index choice: the channel's
        // events of that second are few, its events of that kind are many.
        db::RowReader rows(
            OpenConnection(),
            "SELECT 1 FROM EventLog WHERE Zelm = ? AND CH = ? AND TimeStamp = ? AND +Event_Mode = ? LIMIT 1",
            {Zelm, CH, TimeStamp, Event_Mode});
        return rows.Step() ? 0 : 1;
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
    EventSnapshotItem& job = g_EventSnapshotItem[0];
    if (job.iStatus != 0 && plainFamilyFlag != -1) return 0;
    const auto now = static_cast<int32_t>(modTimeZone::LocalNow().Seconds);
    // After a Vorn-family request is started no new event is chosen for 2 s.
    if (static_cast<int64_t>(now) - job.lRequestTime < 2) return lastResult;
    int32_t zelm = 0, ch = 0, timeStamp = 0;
    try {
        // Rows never asked (send time 0) come first, newest first; a row
        // whose picture was deferred comes after them, in the order the
        // deferrals ran out. So a newer row that keeps failing never holds
        // back an older one that was not asked yet, whatever the recorder.
        db::RowReader rows(OpenConnection(),
                           std::string("SELECT Zelm, CH, TimeStamp FROM EventLog WHERE ") + kNoPicture +
                               " AND lSendTime < ? ORDER BY lSendTime, TimeStamp DESC LIMIT 1",
                           {now});
        if (!rows.Step()) return 0;
        zelm = rows.Column(0).ToInt16();
        ch = rows.Column(1).ToInt16();
        timeStamp = rows.Column(2).ToInt32();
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
        job.iZelm = static_cast<int16_t>(zelm - 1);
        job.iCH = static_cast<int16_t>(ch - 1);
        job.lTimeStamp = timeStamp;
        job.sFileName = std::to_string(zelm) + "_" + std::to_string(ch) + "_" + std::to_string(timeStamp);
        const std::string storage = Module_PublicFunction::GetStoragePath();
        if (storage.empty()) {
            // No storage has room: no folder, rather than one at the root.
            job.sFolder.clear();
            return;
        }
        job.sFolder = EventPictureFolder(storage, zelm).string();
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
        } else if (type == "CaddowVorn" && job.iStatus == 0) {
            job.iStatus = 6;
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
        db::RowReader rows(OpenConnection(),
                           "SELECT lSegStime, lSegEtime FROM EventLog WHERE Zelm = ? AND bFinish = 0 "
                           "ORDER BY CH DESC, TimeStamp DESC, lSegStime DESC, lSegEtime DESC LIMIT 1",
                           {Zelm});
        if (!rows.Step()) return std::string();
        return std::to_string(rows.Column(0).ToInt32()) + "," + std::to_string(rows.Column(1).ToInt32()) +
               "," + std::to_string(*newest);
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
