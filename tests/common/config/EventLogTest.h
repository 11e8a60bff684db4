// Fixture for the event-log operations: the configuration database of
// ConfigDbTest, a fixed clock in UTC, and helpers that add and read events.
#pragma once

#include "common/config/Module_DB_Access_EventLog.h"
#include "tests/common/config/ConfigDbTest.h"
#include "tests/support/TestClock.h"

#include <cstdint>
#include <string>
#include <vector>

// Tests name only the fields that matter to them ({.zelm = 2, .time = 5});
// g++ 12 warns about every field left to its default there.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace testsupport {

// An event as a test writes it; the defaults are those of a live event.
struct TestEvent {
    std::string mode = "MD";
    int16_t zelm = 1;
    int16_t ch = 1;
    int32_t time = 1000;
    int16_t source = 1;
    int32_t trigger = 0;
    std::string picture;
    int32_t segStart = 0;
    int32_t segEnd = 0;
    int16_t finish = -1;
    int32_t peak = 0;
};

class EventLogTest : public ConfigDbTest {
protected:
    void SetUp() override;
    void TearDown() override;

    int32_t Add(const TestEvent& e);
    // The number of rows, and one column of every row in table order.
    int64_t Rows(const std::string& where = "1");
    std::vector<std::string> Column(const std::string& column, const std::string& where = "1");

    int64_t now_ = 1'700'000'000;  // the wall clock, UTC (the zone is UTC)
    TestClock clock_;
};

}  // namespace testsupport
