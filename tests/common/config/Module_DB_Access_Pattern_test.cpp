#include "common/config/Module_DB_Access_Pattern.h"

#include "tests/common/config/ConfigDbTest.h"

using namespace Module_DB_Access;
using testsupport::ConfigDbTest;

namespace {

constexpr const char* kOwner = "O'Brien \"Jr\"";

std::vector<std::string> Expect(std::initializer_list<const char*> owners,
                                std::initializer_list<const char*> names) {
    std::vector<std::string> rows;
    auto name = names.begin();
    for (const char* owner : owners) rows.push_back(std::string(owner) + "/" + *name++);
    return rows;
}

class PatternTest : public ConfigDbTest {
protected:
    void AddPattern(const std::string& owner, int16_t id, const std::string& name, int16_t split = 4) {
        Insert("Pattern", {{"iID", id},
                           {"sOwner", owner},
                           {"iSplit", split},
                           {"sCHSequence", "0,1,-1,3"},
                           {"sName", name}});
    }
    // "owner/name" of every row, in table order.
    std::vector<std::string> Rows() {
        db::Recordset rs;
        rs.OpenQuery(SharedConnection(), "SELECT sOwner, sName FROM Pattern ORDER BY rowid");
        std::vector<std::string> rows;
        for (int32_t i = 0; i < rs.RecordCount(); ++i, rs.MoveNext()) {
            rows.push_back(rs.Field("sOwner").ToText() + "/" + rs.Field("sName").ToText());
        }
        return rows;
    }
};

}  // namespace

TEST_F(PatternTest, AUserWithoutPatternsGetsOnePlaceholderThatSavesNothing) {
    AddPattern("bob", 1, "Lobby");
    g_PatternInfo.assign(3, PatternInfo{"x", 7, 9, "1", "old"});
    GetMyPattern("ann");
    ASSERT_EQ(g_PatternInfo.size(), 1u);
    EXPECT_EQ(g_PatternInfo[0].iID, -1);
    EXPECT_EQ(g_PatternInfo[0].sName, "");
    EXPECT_EQ(g_PatternInfo[0].iSplit, 0);
    SaveMyPattern("ann");
    EXPECT_EQ(Rows(), Expect({"bob"}, {"Lobby"}));
    EXPECT_EQ(LogCount(), 0u);
}

TEST_F(PatternTest, LoadSaveAndDeleteKeepToTheirOwnerWhateverTheNamesHold) {
    AddPattern(kOwner, 1, "Gate 'A'");
    AddPattern("bob", 1, "Gate 'A'");
    AddPattern(kOwner, 2, "Yard \"B\"", 9);
    AddPattern(kOwner, 3, "Gate 'A'");
    GetMyPattern(kOwner);
    ASSERT_EQ(g_PatternInfo.size(), 3u);
    EXPECT_EQ(g_PatternInfo[0].sOwner, kOwner);
    EXPECT_EQ(g_PatternInfo[0].iID, 1);
    EXPECT_EQ(g_PatternInfo[0].sCHSequence, "0,1,-1,3");
    EXPECT_EQ(g_PatternInfo[1].sName, "Yard \"B\"");
    EXPECT_EQ(g_PatternInfo[1].iSplit, 9);

    // Two rows of the same owner and name go together; the other user's
    // row of that name stays.
    DelMyPattern(kOwner, "Gate 'A'");
    EXPECT_EQ(Rows(), Expect({"bob", kOwner}, {"Gate 'A'", "Yard \"B\""}));

    // The main viewer clears the deleted elements and saves the whole list.
    g_PatternInfo[0].sName.clear();
    g_PatternInfo[2].sName.clear();
    g_PatternInfo.push_back({kOwner, 4, 16, "5", "Dock"});
    EXPECT_TRUE(SaveMyPattern(kOwner));
    EXPECT_EQ(Rows(), Expect({"bob", kOwner, kOwner}, {"Gate 'A'", "Yard \"B\"", "Dock"}));
    GetMyPattern(kOwner);
    ASSERT_EQ(g_PatternInfo.size(), 2u);
    EXPECT_EQ(g_PatternInfo[1].iID, 4);
    EXPECT_EQ(g_PatternInfo[1].iSplit, 16);
    EXPECT_EQ(LogCount(), 0u);
}

TEST_F(PatternTest, ASaveThatFailsHalfWayKeepsTheOldRows) {
    AddPattern("ann", 1, "Lobby");
    Exec(
        "CREATE TRIGGER refuse BEFORE INSERT ON Pattern WHEN NEW.sName = 'bad' "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    g_PatternInfo = {{"ann", 1, 4, "", "New"}, {"ann", 2, 4, "", "bad"}};
    EXPECT_FALSE(SaveMyPattern("ann"));
    EXPECT_EQ(Rows(), Expect({"ann"}, {"Lobby"}));
    EXPECT_EQ(LogCount("Module_DB_Access - SaveMyPattern"), 1u);
}

TEST_F(PatternTest, ATableThatDoesNotOpenLeavesTheListAsItWas) {
    Exec("DROP TABLE Pattern");
    g_PatternInfo = {{"ann", 5, 4, "", "Kept"}};
    GetMyPattern("ann");
    ASSERT_EQ(g_PatternInfo.size(), 1u);
    EXPECT_EQ(g_PatternInfo[0].sName, "Kept");
    SaveMyPattern("ann");
    DelMyPattern("ann", "Kept");
    EXPECT_EQ(LogCount("Module_DB_Access - SaveMyPattern"), 1u);
    EXPECT_EQ(LogCount("Module_DB_Access - DelMyPattern"), 1u);
}

TEST_F(PatternTest, ALoadStopsAtTheFirstBadRowKeepingWhatItRead) {
    AddPattern("ann", 1, "First");
    Insert("Pattern", {{"iID", nullptr}, {"sOwner", "ann"}, {"sName", "Broken"}});
    AddPattern("ann", 3, "Third");
    GetMyPattern("ann");
    ASSERT_EQ(g_PatternInfo.size(), 3u);
    EXPECT_EQ(g_PatternInfo[0].sName, "First");
    EXPECT_EQ(g_PatternInfo[1].sName, "");
    EXPECT_EQ(g_PatternInfo[2].sName, "");
    EXPECT_EQ(LogCount("Module_DB_Access - GetMyPattern"), 1u);
    // A save of that partial list would delete the rows after the bad one.
    EXPECT_FALSE(SaveMyPattern("ann"));
    EXPECT_EQ(Rows(), (std::vector<std::string>{"ann/First", "ann/Broken", "ann/Third"}));
    EXPECT_EQ(LogCount("Module_DB_Access - SaveMyPattern"), 1u);
}
