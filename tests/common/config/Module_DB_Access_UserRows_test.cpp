// A transaction made inside another is a save point of it: the outer one
// decides what stays, an inner one left uncommitted undoes only its own
// rows.
#include "common/config/Module_DB_Access_UserRows.h"
#include "common/config/Module_DB_Access_BasicDefault.h"
#include "tests/common/config/ConfigDbTest.h"

#include <stdexcept>
#include <string>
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
