// A transaction made inside another is a save point of it: the outer one
// decides what stays, an inner one left uncommitted undoes only its own
// rows.
#include "common/config/Module_DB_Access_UserRows.h"
#include "common/config/Module_DB_Access_BasicDefault.h"
#include "tests/common/config/ConfigDbTest.h"

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace Module_DB_Access;
using testsupport::ConfigDbTest;

namespace {

std::vector<std::string> SystemLogTexts() {
    std::vector<std::string> texts;
    db::RowReader rows(SharedConnection(), "SELECT Description FROM SystemLog ORDER BY rowid");
    while (rows.Step()) texts.push_back(rows.Column(0).ToText());
    return texts;
}

void AddRow(const std::string& text) {
    InsertRow("SystemLog", {{"TimeStamp", int32_t{1}}, {"User", std::string("u")}, {"Description", text}});
}

}  // namespace

TEST_F(ConfigDbTest, ATransactionInsideAnotherIsASavePointOfIt) {
    struct Case {
        const char* name;
        bool innerCommits;
        bool outerCommits;
        std::vector<std::string> stored;
    };
    const Case cases[] = {
        {"both commit", true, true, {"outer", "inner"}},
        {"the inner one fails", false, true, {"outer"}},
        {"the outer one is rolled back", true, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Exec("DELETE FROM SystemLog");
        {
            Transaction outer;
            AddRow("outer");
            {
                Transaction inner;
                AddRow("inner");
                if (c.innerCommits) inner.Commit();
            }
            EXPECT_TRUE(SharedConnection().InTransaction()) << "the outer transaction stays open";
            if (c.outerCommits) outer.Commit();
        }
        EXPECT_FALSE(SharedConnection().InTransaction());
        EXPECT_EQ(SystemLogTexts(), c.stored);
    }
}

TEST_F(ConfigDbTest, AWriterWithItsOwnTransactionRunsInsideACallersSave) {
    ASSERT_EQ(GetBasicDefault(), 1);
    const std::string before = g_BasicDefault.sSystemName;
    g_BasicDefault.sSystemName = "Gatehouse";
    try {
        Transaction save;
        ASSERT_TRUE(SaveMyDefault());
        throw std::runtime_error("a later write of the save fails");
    } catch (const std::runtime_error&) {
    }
    ASSERT_EQ(GetBasicDefault(), 1);
    EXPECT_EQ(g_BasicDefault.sSystemName, before) << "the save's rollback takes the writer's row back";
}

// The other program writes its logs for moments: a transaction that reads
// before it writes waits for that write to end (it no longer fails at its
// first write), and fails only on a lock held past the connection's wait.
TEST_F(ConfigDbTest, ATransactionWaitsOutTheOtherProgramsWriteAndFailsOnlyPastTheWait) {
    using namespace std::chrono_literals;
    const std::chrono::milliseconds wait = SharedConnection().BusyTimeout();
    const struct {
        const char* name;
        std::chrono::milliseconds held;
        bool stored;
    } cases[] = {
        {"a write of a second", 1000ms, true},
        {"a lock held past the wait", 2 * wait, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::OtherProgramWriting other;
        std::thread release([&] {
            std::this_thread::sleep_for(c.held);
            other.Release();
        });
        bool stored = false;
        try {
            Transaction transaction;
            EXPECT_TRUE(SystemLogTexts().empty());  // a read first, as most writers do
            AddRow(c.name);
            transaction.Commit();
            stored = true;
        } catch (const db::Error& e) {
            EXPECT_NE(std::string(e.what()).find("locked"), std::string::npos) << e.what();
        }
        release.join();
        EXPECT_EQ(stored, c.stored);
        EXPECT_FALSE(SharedConnection().InTransaction());
        Exec("DELETE FROM SystemLog");
    }
}
