// Fixture of the recording-index tests: the real database of ConfigDbTest,
// the clock standing at kNow in a UTC zone, recorder 1 with 16 configured
// channels, and helpers to put rows in and read them back.
#pragma once

#include "common/config/Module_DB_Access_RecIndex.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/DeviceArray.h"
#include "common/runtime/modTimeZone.h"
#include "tests/common/config/ConfigDbTest.h"
#include "tests/support/TestClock.h"

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

// 2010-03-05 07:00:00 UTC.
inline constexpr int32_t kHour0 = 1267772400;
// The clock: ten days later.
inline constexpr int32_t kNow = kHour0 + 10 * 86400;

// One row of a recording table as read back by Rows. The defaulted comparison covers all six
// members, so a test can compare whole rows at once.
struct StoredRow {
    int32_t CH = 0;
    int32_t lBeginTime = 0;
    int32_t lEndTime = 0;
    std::string REC;
    int32_t lReturnTime = 0;
    std::string TimeUTC;
    bool operator==(const StoredRow&) const = default;
};

// GoogleTest finds this by argument lookup when a comparison of rows fails. A REC longer than 12
// characters is cut to its first 12 with the full length behind it, so an hour map of 360
// characters prints as "000000000000...(360)".
inline void PrintTo(const StoredRow& r, std::ostream* os) {
    *os << "{CH " << r.CH << ", " << r.lBeginTime << ".." << r.lEndTime << ", REC "
        << (r.REC.size() > 12 ? r.REC.substr(0, 12) + "...(" + std::to_string(r.REC.size()) + ")" : r.REC)
        << ", ret " << r.lReturnTime << ", " << r.TimeUTC << "}";
}

class RecIndexTest : public ConfigDbTest {
protected:
    void SetUp() override {
        ConfigDbTest::SetUp();
        // The rule source is process-wide state, so TearDown has to replace it; otherwise later
        // tests would go on running in this zone.
        modTimeZone::SetRuleSource([] { return std::string("UTC0"); });
        SetNow(kNow);
        g_TimeDifference = 0;
        // Recorder numbers count from 1 and slots from 0, so recorder 1 is slot 0.
        auto& recorder = g_ZelmInfo[0];
        recorder.sZelm_IP = "10.0.0.1";
        recorder.iZelm_Maxchannel = 16;
        for (int i = 0; i < 16; ++i) recorder.sSub_CH_IP[static_cast<size_t>(i)] = "10.0.1.1";
        // Reads the recorder array, so it has to come after the recorder and its 16 channel
        // addresses are filled in.
        DeviceArray::GetDeviceArrayInfo(g_ZelmInfo);
    }
    void TearDown() override {
        modTimeZone::SetRuleSource({});
        ConfigDbTest::TearDown();
    }

    void SetNow(int64_t seconds) { clock_.SetFixed(seconds); }

    static std::string Table(bool finished, int recorder = 1) {
        return Module_DB_Access::RecIndexTable(recorder, finished);
    }

    // TimeUTC is not given, so the row takes the table's default for it. The return time is 0
    // unless a test sets it, while Entry below uses kNow.
    void Put(bool finished, int ch, int32_t begin, int32_t end, const std::string& rec,
             int32_t returnTime = 0, int recorder = 1) {
        Insert(Table(finished, recorder), {{"CH", int16_t(ch)},
                                           {"lBeginTime", begin},
                                           {"lEndTime", end},
                                           {"REC", rec},
                                           {"lReturnTime", returnTime}});
    }

    std::vector<StoredRow> Rows(bool finished, int recorder = 1) {
        db::Recordset rs;
        // The order by channel and begin time makes the result independent of the order in which
        // rows were put in or rewritten, so tests can compare it with a fixed list.
        rs.OpenQuery(Module_DB_Access::SharedConnection(),
                     "SELECT * FROM " + Table(finished, recorder) + " ORDER BY CH, lBeginTime");
        std::vector<StoredRow> rows;
        for (int32_t i = 0; i < rs.RecordCount(); ++i) {
            rs.MoveTo(i);
            rows.push_back({rs.Field("CH").ToInt32(), rs.Field("lBeginTime").ToInt32(),
                            rs.Field("lEndTime").ToInt32(), rs.Field("REC").ToText(),
                            rs.Field("lReturnTime").ToInt32(), rs.Field("TimeUTC").ToText()});
        }
        return rows;
    }

    // An entry for recorder 1 that came back just now, by the fixed clock. Tests about late or old
    // answers pass their own returnTime.
    static RecSyncItem Entry(int32_t begin, int32_t end, int32_t returnTime = kNow, int32_t recorder = 1) {
        RecSyncItem entry;
        entry.lZelmNum = recorder;
        entry.lBeginTime = begin;
        entry.lEndTime = end;
        entry.lReturnTime = returnTime;
        return entry;
    }
    TestClock clock_;
};

// A map of one hour: "1" in the given ten-second slots.
inline std::string HourMap(std::initializer_list<int> withVideo) {
    // 360 slots of ten seconds make 3600 seconds. HourMap({0, 359}) marks the first and last ten
    // seconds of the hour. Slots must lie in 0..359, because the index is not checked.
    std::string map(360, '0');
    for (const int s : withVideo) map[static_cast<size_t>(s)] = '1';
    return map;
}

}  // namespace testsupport
