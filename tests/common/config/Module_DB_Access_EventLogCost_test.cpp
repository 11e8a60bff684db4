// The event log grows to millions of rows: every statement of the event-log
// operations must reach its rows through an index and read no more than it
// returns. Each operation runs against a log of 30000 events while the
// engine counts the steps of every statement; a statement that walks the
// table (or a whole index) shows as full-scan steps or as far more steps
// than its small result needs.
#include "common/config/EventSnapshotItem.h"
#include "common/config/Module_DB_Access_EventLog.h"
#include "common/config/Module_DB_Access_EventQuery.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "tests/common/config/EventLogTest.h"

#define SQLITE_HAS_CODEC 1
#include <sqlite3.h>

#include <functional>

using namespace Module_DB_Access;
using testsupport::EventLogTest;

namespace {

struct StatementCost {
    std::string sql;
    int vmSteps = 0;
    int fullScanSteps = 0;
};

int Profile(unsigned type, void* context, void* statement, void*) {
    if (type != SQLITE_TRACE_PROFILE) return 0;
    auto* stmt = static_cast<sqlite3_stmt*>(statement);
    static_cast<std::vector<StatementCost>*>(context)->push_back(
        {sqlite3_sql(stmt), sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_VM_STEP, 0),
         sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_FULLSCAN_STEP, 0)});
    return 0;
}

}  // namespace

TEST_F(EventLogTest, EveryStatementReachesItsRowsThroughAnIndex) {
    // Most rows are what a query must pass over: live events with a picture
    // and of common kinds. Imported, unfinished, picture-less and "MANUAL"
    // events are few and old, so a query that scans for them instead of
    // seeking them reads thousands of rows.
    const char* kinds[] = {"MD", "DI", "THREAT", "OBJECT_LOSS", "TRIPLE_WIRE"};
    Exec("BEGIN");
    for (int32_t i = 0; i < 30000; ++i) {
        const bool imported = i < 15000 && i % 3 == 0;
        Add({.mode = i % 50 == 0 ? "MANUAL" : kinds[i % 5],
             .zelm = static_cast<int16_t>(1 + i % 16),
             .ch = static_cast<int16_t>(1 + (i / 16) % 64),
             .time = 1'000'000 + i,
             .source = int16_t(imported ? 0 : 1),
             .picture = i < 300 && i % 5 == 0 ? "" : "/pictures/" + std::to_string(i) + ".jpg",
             .segStart = 999'000 + i,
             .segEnd = 1'001'000 + i,
             .finish = int16_t(imported && i < 300 ? 0 : -1)});
    }
    // One busy channel: many events of one kind.
    for (int32_t i = 0; i < 3000; ++i)
        Add({.zelm = 5, .ch = 5, .time = 2'000'000 + i, .picture = "/busy.jpg"});
    Exec("COMMIT");
    ClearReset();
    g_ZelmInfo[0].iZelm_Num = 1;
    g_ZelmInfo[0].iSub_Channel[1] = 2;
    g_ZelmInfo[0].sZelm_DeviceType = "Zelm";

    std::vector<StatementCost> costs;
    sqlite3_trace_v2(SharedConnection().Handle(), SQLITE_TRACE_PROFILE, Profile, &costs);
    const std::vector<std::pair<const char*, std::function<void()>>> operations = {
        {"SetEventLog", [&] { Add({.mode = "MD", .zelm = 3, .ch = 9, .time = 1'000'002}); }},
        {"SetEventLog duplicate", [&] { Add({.mode = "DI", .zelm = 2, .ch = 1, .time = 1'000'001}); }},
        {"UpdateEventLog 0", [] { UpdateEventLog(0, "MD", 1, 1, 1'000'000, 0, 1, 2, 3, "/p.jpg", 0, 0); }},
        {"UpdateEventLog 1", [] { UpdateEventLog(1, "MD", 1, 1, 1'000'000, 0, 0, 0, 0, "", 0, -1); }},
        {"ClearReset", [] { ClearReset(); }},
        {"UpdateEventPath", [] { UpdateEventPath(1, 1'000'016, "/q.jpg", 1, 1); }},
        {"UpdateEventTime", [] { UpdateEventTime(0, 1, 0, 1'000'016, 1'000'017); }},
        {"UpdateSendTime", [] { UpdateSendTime(1'000'032, 1, 3, 5); }},
        {"SetEventFinish", [] { SetEventFinish(2, 1'029'000, 1'031'000); }},
        {"GetEventData all", [] { GetEventData(-1, "ALL", 1'010'000, 1'020'000, 100, ""); }},
        {"GetEventData kind", [] { GetEventData(-1, "MANUAL", 1'010'000, 1'020'000, 100, ""); }},
        {"GetEventData recorder", [] { GetEventData(7, "ALL", 1'010'000, 1'020'000, 100, ""); }},
        {"GetEventData recorder kind", [] { GetEventData(7, "DI", 1'010'000, 1'020'000, 100, ""); }},
        {"GetEventData list", [] { GetEventData(0, "THREAT", 1'000'000, 1'030'000, 100, "1,5,16"); }},
        {"GetEventPlaybackData", [] { GetEventPlaybackData(4, "1,2,3,64", 1'000'000, 1'030'000, 300); }},
        {"GetEventinTime", [] { GetEventinTime(4, "1,2", 1'000'000, 1'030'000); }},
        {"DiffEventWithDB", [] { DiffEventWithDB(0, "MD", 5, 5, 2'001'500); }},
        {"FindEventfromDB 0", [] { FindEventfromDB("16", 0, ""); }},
        {"FindEventfromDB 1", [] { FindEventfromDB("16", 1, "1,2,3,4"); }},
        {"FindEventfromDB 2", [] { FindEventfromDB("9", 2, ""); }},
        {"GetLatestEventWithoutSnapshot",
         [] {
             int32_t flag = -1;
             GetLatestEventWithoutSnapshot(flag, 0);
         }},
        {"GetEarliestEvent", [] { GetEarliestEvent(4); }},
        {"GetLatestEventTime", [] { GetLatestEventTime(12); }},
        {"InitEventSyncState", [] { InitEventSyncState(12); }},
    };
    // A recorder's channels are found in the recorder's index, which holds
    // the channel: a page or count of some channels passes over the index
    // entries of the others in its time range (here 1875 entries of recorder
    // 4, up to ten steps each), never over table rows or other recorders.
    const auto bound = [](std::string_view name) {
        return name == "GetEventPlaybackData" || name == "GetEventinTime" ? 20000 : 3000;
    };
    for (const auto& [name, run] : operations) {
        costs.clear();
        run();
        EXPECT_FALSE(costs.empty()) << name;
        for (const auto& c : costs) {
            EXPECT_EQ(c.fullScanSteps, 0) << name << ": " << c.sql;
            EXPECT_LT(c.vmSteps, bound(name)) << name << ": " << c.sql;
        }
    }
    sqlite3_trace_v2(SharedConnection().Handle(), 0, nullptr, nullptr);
    g_ZelmInfo[0] = ZelmInfo{};
    EXPECT_EQ(LogCount(), 0u);
}
