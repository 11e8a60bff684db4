// The users page's frame offscreen: its tree and grids are what the rules
// built, a click on an account enables the buttons by the rules, the
// question really opens and its Yes removes, and the general page's grids
// painted by the same helpers show the same rows.
#include "setup/users/Form_UserPage.h"

#include "common/runtime/Module_PublicFunction_Draw.h"
#include "setup/ui/TreeSpecView.h"
#include "setup/ui/UserGridsView.h"
#include "tests/setup/grid/PainterTestSupport.h"
#include "tests/setup/users/UserListsSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

#include <string>
#include <vector>

namespace formuserpagetest {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// Clicks through a Form_UserPage and compares what its widgets show with what its logic holds.
// Both Texts overloads flatten a grid into the same shape, the header first and then one entry per
// row, so a painted QTableWidget and a GridSpec can be compared with one EXPECT_EQ. The fixture
// fills the global account and group lists before it opens the page, because the page is built
// from them. ClickNode then sends real mouse clicks to the tree, and the effects are read from the
// buttons, the grids and g_UserDataEdit.
Rows Texts(const QTableWidget* grid) {
    Rows rows;
    std::vector<std::string>& header = rows.emplace_back();
    for (int c = 0; c < grid->columnCount(); ++c)
        header.push_back(grid->horizontalHeaderItem(c) ? grid->horizontalHeaderItem(c)->text().toStdString()
                                                       : "");
    for (int r = 0; r < grid->rowCount(); ++r) {
        std::vector<std::string>& row = rows.emplace_back();
        for (int c = 0; c < grid->columnCount(); ++c)
            row.push_back(grid->item(r, c) ? grid->item(r, c)->text().toStdString() : "");
    }
    return rows;
}

// Pads a row that has fewer cells than there are columns with empty strings. The widget overload
// does the same for a missing item, so both give rows of equal length.
Rows Texts(const GridSpec& spec) {
    Rows rows;
    std::vector<std::string>& header = rows.emplace_back();
    for (const GridSpec::Column& c : spec.columns) header.push_back(c.header);
    for (const GridSpec::Row& r : spec.rows) {
        std::vector<std::string>& row = rows.emplace_back();
        for (size_t c = 0; c < spec.columns.size(); ++c)
            row.push_back(c < r.cells.size() ? r.cells[c].text : "");
    }
    return rows;
}

class UserPageFrameTest : public paintertest::PainterTest {
protected:
    void SetUp() override {
        PainterTest::SetUp();
        userlisttest::SevenGroups("Admin");
        // Any nonzero value counts as granted. One group with a right puts a mark into the group
        // grids that are compared later.
        g_UserGroupEdit[2].bPTZEn = -1;
        // The third name holds markup and an entity. It has to appear in the tree letter for
        // letter, which shows that it is not rendered as rich text.
        const char* names[] = {"alice", "bob", "<b>x&amp;y</b>"};
        const int16_t groups[] = {0, 3, 5};
        g_UserDataEdit.assign(3, UserDataItem{});
        for (size_t i = 0; i < 3; ++i) {
            g_UserDataEdit[i].sUser = names[i];
            g_UserDataEdit[i].iGroup = groups[i];
            g_UserDataEdit[i].sCorp = "corp " + std::to_string(i);
        }
        // Copied only after the entries are complete, so the saved list and the edited list start
        // out equal.
        g_UserData = g_UserDataEdit;
        owner.resize(1019, 755);
        page = new Form_UserPage(&owner);
        owner.show();
        page->show();
        // Comes last, since tree, grids and buttons are built here from the lists filled above.
        page->logic().OpenUserConfigFrame();
    }

    // visualItemRect answers in viewport coordinates, so the click goes to the viewport and not to
    // the tree itself. A failed ASSERT leaves only this helper; the calling test goes on.
    void ClickNode(const std::string& key) {
        QTreeWidgetItem* item = TreeSpecView::FindItem(page->Tree_UserList(), key);
        ASSERT_NE(item, nullptr) << key;
        const QRect place = page->Tree_UserList()->visualItemRect(item);
        QTest::mouseClick(page->Tree_UserList()->viewport(), Qt::LeftButton, {}, place.center());
    }

    QWidget owner;
    Form_UserPage* page = nullptr;
};

TEST_F(UserPageFrameTest, TheTreeAndTheGridsShowWhatThePageBuilt) {
    const TreeSpec shown = TreeSpecView::ReadTree(page->Tree_UserList());
    // An ASSERT, because the loop below indexes both node lists with the same n.
    ASSERT_EQ(shown.nodes.size(), page->logic().Tree().nodes.size());
    for (size_t n = 0; n < shown.nodes.size(); ++n) {
        EXPECT_EQ(shown.nodes[n].key, page->logic().Tree().nodes[n].key);
        EXPECT_EQ(shown.nodes[n].parent, page->logic().Tree().nodes[n].parent);
        EXPECT_EQ(shown.nodes[n].text, page->logic().Tree().nodes[n].text);
    }
    EXPECT_EQ(TreeSpecView::FindItem(page->Tree_UserList(), "U2")->text(0).toStdString(), "<b>x&amp;y</b>");
    EXPECT_EQ(Texts(page->Grid_UserList()), Texts(page->logic().UserGrid()));
    EXPECT_EQ(Texts(page->MSFlex_Group()), Texts(page->logic().GroupGrid()));
    EXPECT_EQ(page->Grid_UserList()->rowCount(), 3);
    EXPECT_EQ(page->MSFlex_Group()->rowCount(), 7);
    // A hidden column and one of zero width look the same to the user, so either passes.
    EXPECT_TRUE(page->MSFlex_Group()->isColumnHidden(2) || page->MSFlex_Group()->columnWidth(2) == 0);
    for (size_t c = 0; c < page->logic().UserGrid().columns.size(); ++c)
        EXPECT_EQ(page->Grid_UserList()->columnWidth(static_cast<int>(c)),
                  Module_PublicFunction::TwipsToPixels(page->logic().UserGrid().columns[c].twips));
    // Nothing is selected yet, so the buttons that need an account, 1 for removing and 2 for
    // changing, are off. Adding (0) and the group dialog (3) need no account and stay on.
    EXPECT_FALSE(page->cmdUser(1)->isEnabled());
    EXPECT_FALSE(page->cmdUser(2)->isEnabled());
    EXPECT_TRUE(page->cmdUser(0)->isEnabled());
    EXPECT_TRUE(page->cmdUser(3)->isEnabled());

    // The general page's grids, painted by the same helpers.
    QTableWidget users(&owner), groups(&owner);
    // Given the size of the page's own grids before painting, so that both are laid out in equal
    // room.
    users.resize(page->Grid_UserList()->size());
    groups.resize(page->MSFlex_Group()->size());
    UserGridsView::PaintUserGrid(&users);
    UserGridsView::PaintGroupGrid(&groups);
    EXPECT_EQ(Texts(&users), Texts(page->Grid_UserList()));
    EXPECT_EQ(Texts(&groups), Texts(page->MSFlex_Group()));
}

TEST_F(UserPageFrameTest, AClickOnAnAccountEnablesItsButtonsAndYesRemovesIt) {
    ClickNode("U0");  // the only administrator beside others
    EXPECT_TRUE(page->cmdUser(2)->isEnabled());
    EXPECT_FALSE(page->cmdUser(1)->isEnabled());
    ClickNode("Group: G3");
    // A click on a group node selects no account and leaves the earlier choice, entry 0, in place.
    EXPECT_EQ(page->logic().User_seled(), 0);
    ClickNode("U1");
    EXPECT_TRUE(page->cmdUser(1)->isEnabled());
    EXPECT_EQ(page->Tree_UserList()->currentItem(), TreeSpecView::FindItem(page->Tree_UserList(), "U1"));

    QTest::mouseClick(page->cmdUser(1), Qt::LeftButton);
    QMessageBox* box = nullptr;
    // The click on the button returns while the question is still open, so the test can look for
    // the box among the visible top-level widgets and answer it.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible()) box = b;
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text().toStdString(), "Do you want to delete the selected User?");
    QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
    // Runs the events that are already queued, so that work the answer left for the event loop is
    // done before the checks.
    QTest::qWait(0);
    EXPECT_EQ(TreeSpecView::FindItem(page->Tree_UserList(), "U1"), nullptr);
    EXPECT_EQ(page->Grid_UserList()->rowCount(), 2);
    // Removal empties the entry and keeps its slot. The grid drops to two rows, yet the account at
    // index 2 keeps its index and its key U2.
    EXPECT_TRUE(g_UserDataEdit[1].sUser.empty());
    EXPECT_FALSE(page->cmdUser(1)->isEnabled());
}

}  // namespace
}  // namespace formuserpagetest
