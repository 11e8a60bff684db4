// The map tree: its keys and parents from the e-map items and the placed
// channels, and the entries without a place left out, each logged.
#include "common/emap/EMapTree.h"
#include "common/config/Module_DB_Access_EMap.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "tests/client/emap/EMapFakes.h"

using namespace emaptest;

namespace emaptest {

inline void TreeRecorder(int n, std::string ip, int channels) {
    ZelmInfo& z = g_ZelmInfo[size_t(n - 1)];
    z.iZelm_Num = int16_t(n);
    z.sZelm_Name = "NVR " + std::to_string(n);
    z.sZelm_IP = std::move(ip);
    z.iZelm_Maxchannel = int16_t(channels);
    for (int c = 0; c < channels; ++c) {
        z.iSub_Channel[size_t(c)] = int16_t(c + 1);
        z.sSub_CH_Name[size_t(c)] = "Cam " + std::to_string(n) + "." + std::to_string(c + 1);
        z.sSub_CH_IP[size_t(c)] = "10.0." + std::to_string(n) + "." + std::to_string(c + 1);
    }
}

struct TreeFill {
    EMapTree tree;
    std::vector<std::string> log;
    void Fill() {
        FillEmapTree(tree, "MainMap", [this](const std::string& d) { log.push_back(d); });
    }
    std::string ParentOf(const std::string& key) const {
        const TreeNode* n = tree.Find(key);
        return n ? n->parent : "(none)";
    }
};

}  // namespace emaptest

TEST(EMapTree, TheMainMapAloneIsTheTopNode) {
    g_EMapGroup.assign(1, Item(0, 0, "MainMap", 0, 0, ""));
    TreeFill t;
    t.Fill();
    ASSERT_EQ(t.tree.Nodes().size(), 1u);
    EXPECT_EQ(t.tree.Nodes()[0].key, "MainMap");
    EXPECT_EQ(t.tree.Nodes()[0].text, "MainMap");
    EXPECT_TRUE(t.log.empty());
}

TEST(EMapTree, MapsAndChannelsHangUnderTheMapsThatHoldThem) {
    g_EMapGroup = {Item(0, 0, "MainMap", 0, 0, ""), Item(1, 1, "Yard"), Item(2, 2, "Gate NVR", 0, 0, "Yard"),
                   Item(2, 3, "Hall NVR"), Item(3, 7, "Gate west", 0, 0, "S2")};
    TreeRecorder(2, "10.0.0.2", 3);
    g_ZelmInfo[1].iSub_Channel[0] = 5;  // slot 0 holds channel 5
    g_EMapIcon[1].sParent[0] = "Gate NVR";
    g_EMapIcon[1].sParent[1] = "Gate west";
    g_EMapIcon[1].sParent[2] = "Hall NVR";  // recorder 3's map: no node
    TreeRecorder(4, "", 2);                 // no address: no channels
    g_EMapIcon[3].sParent[0] = "Yard";
    TreeFill t;
    t.Fill();
    const std::pair<const char*, const char*> parents[] = {
        {"G1", "MainMap"}, {"S2", "G1"},    {"S3", "MainMap"},   {"T7", "S2"},
        {"C_2_5", "S2"},   {"C_2_2", "T7"}, {"C_2_3", "(none)"}, {"C_4_1", "(none)"},
    };
    for (const auto& [key, parent] : parents) EXPECT_EQ(t.ParentOf(key), parent) << key;
    EXPECT_EQ(t.tree.Find("C_2_5")->text, "Cam 2.1");
    std::vector<std::string> up;
    for (const TreeNode* n : t.tree.PathUp("C_2_2")) up.push_back(n->key);
    EXPECT_EQ(up, (std::vector<std::string>{"C_2_2", "T7", "S2", "G1", "MainMap"}));
    ASSERT_EQ(t.log.size(), 1u) << "the channel on another recorder's map";
    EXPECT_NE(t.log[0].find("C_2_3"), std::string::npos);
}

TEST(EMapTree, DuplicatesAndEntriesWithoutAPlaceAreLeftOutAndLogged) {
    g_EMapGroup = {Item(0, 0, "MainMap", 0, 0, ""),
                   Item(1, 1, "Yard"),
                   Item(1, 1, "Yard again"),                 // key G1 twice
                   Item(2, 5, "Lost NVR", 0, 0, "Nowhere"),  // parent names no map
                   Item(3, 8, "Odd", 0, 0, "s5"),            // no recorder key
                   Item(3, 9, "Orphan", 0, 0, "S6"),         // recorder map S6 not in the tree
                   Item(4, 1, "Strange")};                   // unknown kind
    TreeFill t;
    t.Fill();
    std::vector<std::string> keys;
    for (const TreeNode& n : t.tree.Nodes()) keys.push_back(n.key);
    EXPECT_EQ(keys, (std::vector<std::string>{"MainMap", "G1"}));
    EXPECT_EQ(t.tree.Find("G1")->text, "Yard") << "the first keeps the key";
    EXPECT_EQ(t.log.size(), 5u);
}

TEST(EMapTree, OnlyS1ToS16AreRecorderKeys) {
    const std::pair<const char*, int> cases[] = {{"S1", 1},   {"S12", 12}, {"S16", 16}, {"S17", 0},
                                                 {"S012", 0}, {"s12", 0},  {"S", 0},    {"S0", 0},
                                                 {"S1x", 0},  {"T3", 0}};
    for (const auto& [key, recorder] : cases) EXPECT_EQ(RecorderOfKey(key).value_or(0), recorder) << key;
}
