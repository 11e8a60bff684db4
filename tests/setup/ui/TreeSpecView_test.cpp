// A TreeSpec drawn into a real tree widget and read back.
#include "setup/ui/TreeSpecView.h"

#include <gtest/gtest.h>

#include <QTreeWidget>

namespace {

// Draws a small TreeSpec into a QTreeWidget, looks items up by key with FindItem and reads the
// widget back to compare it with the spec that went in. Screens builds the spec, and Picture is
// the callback that DrawTree is given for turning a node's picture number into an icon. Picture
// returns a null pixmap above 3, so node number 3 gets a green square and number 7 gets no icon.
QPixmap Picture(int16_t number) {
    if (number > 3) return QPixmap();
    QPixmap picture(16, 16);
    picture.fill(Qt::green);
    return picture;
}

// Screen 1's later child comes after screen 2's nodes, as a window moved
// off a screen that shows a wall is added.
TreeSpec Screens() {
    TreeSpec tree;
    tree.checkBoxes = true;
    tree.Add({"ScreenLayout", "", "Screen Layout", 1});
    tree.Add({"Screen-1", "ScreenLayout", "Screen-1", 3});
    tree.Add({"Screen-2", "ScreenLayout", "Screen-2", 3});
    tree.Add({"VW2", "Screen-2", "Video Wall # 2", 7, true});
    tree.Add({"Form_EventMonitor", "Screen-1", "Event Monitor", 0});
    // Asking for the child is what the first test relies on when it expects the parent, Screen-1,
    // to be expanded.
    tree.MakeVisible("Form_EventMonitor");
    tree.MakeVisible("VW2");
    return tree;
}

TEST(DrawTree, DrawsTheNodesUnderTheirParentsAndReadsBackEqual) {
    QTreeWidget widget;
    const TreeSpec spec = Screens();
    TreeSpecView::DrawTree(&widget, spec, Picture);
    ASSERT_EQ(widget.topLevelItemCount(), 1);
    QTreeWidgetItem* screen1 = TreeSpecView::FindItem(&widget, "Screen-1");
    ASSERT_NE(screen1, nullptr);
    ASSERT_EQ(screen1->childCount(), 1);
    EXPECT_EQ(TreeSpecView::ItemKey(screen1->child(0)), "Form_EventMonitor");
    EXPECT_TRUE(screen1->isExpanded());
    EXPECT_FALSE(screen1->icon(0).isNull());
    EXPECT_TRUE(TreeSpecView::FindItem(&widget, "VW2")->icon(0).isNull()) << "picture 7 is not in the list";
    EXPECT_EQ(TreeSpecView::FindItem(&widget, "VW2")->checkState(0), Qt::Checked);
    EXPECT_TRUE(widget.isHeaderHidden());
    // The spec lists VW2 before Form_EventMonitor, while a top-down walk of the widget meets
    // Form_EventMonitor first. Equality therefore needs the reading or the comparison to cope with
    // that difference.
    EXPECT_EQ(TreeSpecView::ReadTree(&widget), spec);
    EXPECT_EQ(TreeSpecView::FindItem(&widget, "missing"), nullptr);
}

TEST(DrawTree, ReadsBackTheUsersCheckMarksAndRedrawsFromNothing) {
    QTreeWidget widget;
    TreeSpecView::DrawTree(&widget, Screens());
    TreeSpecView::FindItem(&widget, "Form_EventMonitor")->setCheckState(0, Qt::Checked);
    EXPECT_TRUE(TreeSpecView::ReadTree(&widget).Find("Form_EventMonitor")->checked);

    TreeSpec plain;
    plain.Add({"S001", "", "Zelm- 1 Lobby", 2});
    // Drawn into the widget that still holds the screens, so a node left over from the first
    // drawing would break the equality below.
    TreeSpecView::DrawTree(&widget, plain);
    EXPECT_EQ(TreeSpecView::ReadTree(&widget), plain);
    // The plain spec does not ask for check boxes, so the checkable flag of the first drawing must
    // not survive either.
    EXPECT_FALSE(widget.topLevelItem(0)->flags() & Qt::ItemIsUserCheckable);
}

}  // namespace
