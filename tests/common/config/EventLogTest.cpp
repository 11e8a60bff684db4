#include "tests/common/config/EventLogTest.h"

#include "common/runtime/modTimeZone.h"

namespace testsupport {

void EventLogTest::SetUp() {
    ConfigDbTest::SetUp();
    clock_.Set([this] { return now_; });
    modTimeZone::SetRuleSource([] { return std::string("UTC0"); });
}

void EventLogTest::TearDown() {
    modTimeZone::SetRuleSource({});
    ConfigDbTest::TearDown();
}

int32_t EventLogTest::Add(const TestEvent& e) {
    return Module_DB_Access::SetEventLog(e.mode, e.zelm, e.ch, e.time, e.source, e.peak, 0, 0, e.picture,
                                         e.trigger, e.segStart, e.segEnd, e.finish);
}

int64_t EventLogTest::Rows(const std::string& where) {
    db::Recordset rs;
    rs.OpenQuery(Module_DB_Access::SharedConnection(), "SELECT COUNT(*) AS n FROM EventLog WHERE " + where);
    return rs.Field("n").Integer();
}

std::vector<std::string> EventLogTest::Column(const std::string& column, const std::string& where) {
    db::Recordset rs;
    rs.OpenQuery(Module_DB_Access::SharedConnection(),
                 "SELECT " + column + " AS v FROM EventLog WHERE " + where + " ORDER BY rowid");
    std::vector<std::string> values;
    for (int32_t i = 0; i < rs.RecordCount(); ++i) {
        rs.MoveTo(i);
        values.push_back(rs.Field("v").ToText());
    }
    return values;
}

}  // namespace testsupport
