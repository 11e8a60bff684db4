// The compaction of a pattern list that both programs use after patterns
// lost their names: kept in order (never sorted), renumbered from 1, all
// marked; a list of nothing but unnamed entries, and the placeholder of a
// user without patterns.
#include "common/runtime/PatternInfo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// "id owner/name split sequence" and "*" when marked, per entry.
std::vector<std::string> RedimShown(const std::vector<PatternInfo>& list) {
    std::vector<std::string> out;
    for (const PatternInfo& p : list)
        out.push_back(std::to_string(p.iID) + " " + p.sOwner + "/" + p.sName + " " +
                      std::to_string(p.iSplit) + " [" + p.sCHSequence + "]" + (p.bChanged != 0 ? "*" : ""));
    return out;
}

struct RedimCase {
    const char* what;
    std::vector<PatternInfo> list;
    std::vector<std::string> expected;
};

}  // namespace

TEST(RedimPattern, KeepsTheNamedInOrderNumbersThemFromOneAndMarksThemAll) {
    const std::vector<RedimCase> cases = {
        {"an unnamed entry between two",
         {{"ann", 4, 9, "0,1", "Yard"}, {"ann", 5, 16, "", ""}, {"ann", 6, 4, "2", "Gate"}},
         {"1 ann/Yard 9 [0,1]*", "2 ann/Gate 4 [2]*"}},
        {"nothing to drop",
         {{"ann", 7, 4, "3", "B"}, {"ann", 3, 4, "5", "A"}},
         {"1 ann/B 4 [3]*", "2 ann/A 4 [5]*"}},
        {"no entry named", {{"ann", 2, 16, "", ""}, {"", 3, 16, "", ""}}, {"1 / 0 []*"}},
        {"the placeholder of a user without patterns", {{"", -1, 0, "", ""}}, {"-1 / 0 []*"}},
        {"a single unnamed entry keeps its fields", {{"ann", 4, 9, "1", ""}}, {"4 ann/ 9 [1]*"}},
        {"one named entry", {{"ann", 5, 4, "7", "Solo"}}, {"1 ann/Solo 4 [7]*"}},
        {"a list that was never loaded", {}, {}},
    };
    for (const RedimCase& c : cases) {
        std::vector<PatternInfo> list = c.list;
        RedimPattern(list);
        EXPECT_EQ(RedimShown(list), c.expected) << c.what;
    }
}
