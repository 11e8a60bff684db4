// Compacting the working list of e-map items.
#include "setup/emap/EMapGroupList.h"

#include <gtest/gtest.h>

#include "setup/shell/WorkingCopies.h"

namespace {

EMapGroupInfo MapItem(int16_t type, int16_t id, const char* name, const char* parent = "") {
    EMapGroupInfo g;
    g.iMap_Type = type;
    g.iMap_ID = id;
    g.sName = name;
    g.sParent = parent;
    return g;
}

TEST(EMapGroupList, KeptMapsInKindOrderGroupsAndSubMapsRenumbered) {
    g_EMapGroupEdit = {MapItem(0, 0, "MainMap"),     MapItem(1, 5, "North"), MapItem(1, 6, ""),
                       MapItem(3, 8, "Floor", "S2"), MapItem(1, 9, "South"), MapItem(2, 2, "Rec 2"),
                       MapItem(7, 1, "Other")};
    EMapGroupList::ReDimEMapGroup();
    std::vector<std::string> got;
    for (const auto& g : g_EMapGroupEdit) {
        EXPECT_EQ(g.bChanged, -1);
        got.push_back(g.sName + "=" + std::to_string(g.iMap_ID));
    }
    EXPECT_EQ(got, (std::vector<std::string>{"MainMap=0", "North=1", "South=2", "Rec 2=2", "Floor=4"}));

    // Item 0 is kept whatever it holds; alone it is only marked.
    g_EMapGroupEdit = {MapItem(4, 3, "")};
    EMapGroupList::ReDimEMapGroup();
    ASSERT_EQ(g_EMapGroupEdit.size(), 1u);
    EXPECT_EQ(g_EMapGroupEdit[0].iMap_Type, 4);
    EXPECT_EQ(g_EMapGroupEdit[0].bChanged, -1);
}

}  // namespace
