// The tree shape: nodes keyed once, under parents already in the tree.
#include "setup/grid/TreeSpec.h"

#include <gtest/gtest.h>

namespace {

TEST(TreeSpec, AddRefusesASecondKeyAnUnknownParentAndAnEmptyKey) {
    TreeSpec tree;
    EXPECT_TRUE(tree.Add({"top", "", "Screen Layout", 1}));
    EXPECT_TRUE(tree.Add({"Screen-1", "top", "Screen-1", 3}));
    EXPECT_FALSE(tree.Add({"Screen-1", "top", "again"}));
    EXPECT_FALSE(tree.Add({"VW2", "Screen-2", "Video Wall # 2"}));
    EXPECT_FALSE(tree.Add({"", "top", "no key"}));
    ASSERT_EQ(tree.nodes.size(), 2u);
    EXPECT_EQ(tree.Find("Screen-1")->text, "Screen-1");
    EXPECT_EQ(tree.Find("VW2"), nullptr);
    EXPECT_TRUE(tree.HasChildren(0));
    EXPECT_FALSE(tree.HasChildren(1));
}

TEST(TreeSpec, MakeVisibleExpandsTheAncestorsOnly) {
    TreeSpec tree;
    tree.Add({"a", "", "A"});
    tree.Add({"b", "a", "B"});
    tree.Add({"c", "b", "C"});
    tree.Add({"d", "", "D"});
    tree.MakeVisible("c");
    tree.MakeVisible("missing");
    EXPECT_TRUE(tree.Find("a")->expanded);
    EXPECT_TRUE(tree.Find("b")->expanded);
    EXPECT_FALSE(tree.Find("c")->expanded);
    EXPECT_FALSE(tree.Find("d")->expanded);
}

}  // namespace
