/*
 * Drives Form_List_Select as an operator would: rows are clicked in the left list (0) or the right
 * list (1), the direction buttons move them, and OK, Cancel or the close box ends the dialog. The
 * outcome is read from g_ListSelectResult, which holds either the chosen entries joined by commas
 * or "cancel". The fixture replaces the message boxes with counters and a preset answer, while the
 * last test keeps the dialog's own boxes.
 */
#include "common/ui/Form_List_Select.h"

#include "common/runtime/AppGlobals.h"
#include "common/runtime/ShutdownRequest.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// Builds a table of 16 recorders numbered from 1, so number n sits at index n - 1. Only 1 to 3 get
// an address, a name and channels, and only these are expected in the lists.
std::vector<ListSelectRecorder> Recorders() {
    std::vector<ListSelectRecorder> table(16);
    for (int16_t i = 0; i < 16; ++i) {
        table[static_cast<size_t>(i)].iZelm_Num = static_cast<int16_t>(i + 1);
    }
    for (int16_t n : {1, 2, 3}) {
        table[static_cast<size_t>(n - 1)].sZelm_IP = "10.0.0." + std::to_string(n);
        table[static_cast<size_t>(n - 1)].sZelm_Name = "NVR" + std::to_string(n);
        table[static_cast<size_t>(n - 1)].iConfiguredChannels = 8;
    }
    return table;
}

QStringList Keys(QTreeWidget* list) {
    QStringList keys;
    for (int r = 0; r < list->topLevelItemCount(); ++r) keys << list->topLevelItem(r)->text(0);
    return keys;
}

// Selecting rows from code does not emit itemClicked, so the signal is sent by hand to let the
// dialog react as to a real click. The row list must not be empty, because its first entry is
// dereferenced.
void ClickRows(QTreeWidget* list, std::initializer_list<int> rows) {
    list->clearSelection();
    for (int r : rows) list->topLevelItem(r)->setSelected(true);
    emit list->itemClicked(list->topLevelItem(*rows.begin()), 0);
}

class ListSelectDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_LoginUser = "alice";
        // A marker that the dialog never writes, so a test can tell "no result yet" from "cancel".
        g_ListSelectResult = "untouched";
        dialog_.SetMessageBoxes([this](const QString&, const QString&) { ++notices_; },
                                [this](const QString&, const QString&) {
                                    ++questions_;
                                    return answer_;
                                });
    }
    void TearDown() override { g_LoginUser.clear(); }

    Form_List_Select dialog_{Recorders};
    int notices_ = 0;
    int questions_ = 0;
    bool answer_ = true;
};

}  // namespace

TEST_F(ListSelectDialogTest, OpensModallyAndCancelHandsBackCancel) {
    // Recorder 2 starts on the right, which leaves 1 and 3 on the left. With -1 as the last
    // argument the list is sorted and the move buttons are hidden; with 0, as in the next test,
    // they are shown.
    dialog_.SetSettingLiveNVR(0, "2", -1);
    EXPECT_FALSE(dialog_.cmdOK(1)->isEnabled());
    EXPECT_TRUE(dialog_.cmdOK(0)->isEnabled());
    for (int b = 0; b < 4; ++b) EXPECT_FALSE(dialog_.cmdDirection(b)->isEnabled());
    // The checks are queued before exec(), which blocks until the dialog closes. They run inside
    // its event loop, and the click on Cancel is what ends it.
    QTimer::singleShot(0, &dialog_, [this] {
        EXPECT_TRUE(dialog_.isVisible());
        EXPECT_EQ(Keys(dialog_.lstSet(0)), (QStringList{"1", "3"}));
        EXPECT_EQ(Keys(dialog_.lstSet(1)), (QStringList{"2"}));
        EXPECT_TRUE(dialog_.cmdDirection(2)->isHidden());  // sorted: no move buttons
        dialog_.cmdOK(0)->click();
    });
    EXPECT_EQ(dialog_.exec(), QDialog::Rejected);
    EXPECT_FALSE(dialog_.isVisible());
    EXPECT_EQ(g_ListSelectResult, "cancel");
}

TEST_F(ListSelectDialogTest, AddThenOkHandsBackTheRowsInTheirShownOrder) {
    dialog_.SetSettingLiveNVR(0, "3", 0);
    dialog_.show();
    EXPECT_FALSE(dialog_.cmdDirection(2)->isHidden());
    ClickRows(dialog_.lstSet(0), {0, 1});
    EXPECT_TRUE(dialog_.cmdDirection(0)->isEnabled());
    dialog_.cmdDirection(0)->click();
    // Added rows go below those already there: 3 was chosen first, then 1 and 2 follow.
    EXPECT_EQ(Keys(dialog_.lstSet(1)), (QStringList{"3", "1", "2"}));
    EXPECT_TRUE(dialog_.lstSet(0)->selectedItems().isEmpty());
    EXPECT_TRUE(dialog_.cmdOK(1)->isEnabled());

    ClickRows(dialog_.lstSet(1), {0});
    dialog_.cmdDirection(2)->click();  // move down
    EXPECT_EQ(Keys(dialog_.lstSet(1)), (QStringList{"1", "3", "2"}));
    // The selection travels with the moved row, so a further click would move the same entry
    // again.
    ASSERT_EQ(dialog_.lstSet(1)->selectedItems().size(), 1);
    EXPECT_EQ(dialog_.lstSet(1)->selectedItems().front()->text(0), QStringLiteral("3"));

    dialog_.cmdOK(1)->click();
    EXPECT_FALSE(dialog_.isVisible());
    EXPECT_EQ(g_ListSelectResult, "1,3,2");
}

TEST_F(ListSelectDialogTest, OkWithOneRowIsRefusedAndTheDialogStaysOpen) {
    dialog_.SetSettingLiveNVR(0, "1,2", 0);
    dialog_.show();
    ClickRows(dialog_.lstSet(1), {1});
    dialog_.cmdDirection(1)->click();  // remove: one row left
    dialog_.cmdOK(1)->click();
    EXPECT_EQ(notices_, 1);
    EXPECT_TRUE(dialog_.isVisible());
    // The refusal also disables OK, and the result stays unwritten until the dialog really closes.
    EXPECT_FALSE(dialog_.cmdOK(1)->isEnabled());
    EXPECT_TRUE(dialog_.cmdOK(0)->isEnabled());
    EXPECT_EQ(g_ListSelectResult, "untouched");

    // The close box now acts as Cancel, without asking.
    dialog_.close();
    EXPECT_EQ(questions_, 0);
    EXPECT_FALSE(dialog_.isVisible());
    EXPECT_EQ(g_ListSelectResult, "cancel");
}

TEST_F(ListSelectDialogTest, EscapeActsAsTheCloseBox) {
    dialog_.SetSettingLiveNVR(0, "1,2", 0);
    QTimer::singleShot(0, &dialog_, [this] {
        ClickRows(dialog_.lstSet(1), {1});
        dialog_.cmdDirection(3)->click();  // a change: OK enabled
        // The replaced question reads answer_ when it is asked, so it has to be set before
        // reject(). No drops the change and gives "cancel".
        answer_ = false;
        dialog_.reject();  // what Escape does
    });
    EXPECT_EQ(dialog_.exec(), QDialog::Rejected);
    EXPECT_EQ(questions_, 1);
    EXPECT_EQ(g_ListSelectResult, "cancel");
}

TEST_F(ListSelectDialogTest, CloseBoxAfterAChangeAsksWhetherToSave) {
    // Only the entries of the logged-in user "alice" are offered, so the one of "bob" is missing.
    // "Yard" is already chosen, which leaves "Gate" with key 1 on the left.
    dialog_.SetSettingPattern(
        2, {{"alice", 1, 4, "", "Gate"}, {"alice", 2, 4, "", "Yard"}, {"bob", 3, 4, "", "X"}}, "Yard", 0);
    dialog_.show();
    EXPECT_EQ(Keys(dialog_.lstSet(0)), (QStringList{"1"}));
    ClickRows(dialog_.lstSet(0), {0});
    dialog_.cmdDirection(0)->click();
    // A click on a column header takes away the basis for any move, so all four direction buttons
    // go dark.
    emit dialog_.lstSet(0)->header()->sectionClicked(0);
    for (int b = 0; b < 4; ++b) EXPECT_FALSE(dialog_.cmdDirection(b)->isEnabled());

    answer_ = true;
    dialog_.close();
    EXPECT_EQ(questions_, 1);
    EXPECT_FALSE(dialog_.isVisible());
    // Yes saves as OK would. Patterns are handed back by name, not by the key shown in column 0.
    EXPECT_EQ(g_ListSelectResult, "Yard,Gate");
}

// The dialog's own boxes once the program is asked to end (a signal): the
// refusal's notice does not wait and the close box's question answers No,
// so the dialog closes as Cancel and nothing holds up the program's end.
TEST(ListSelectDialogBoxes, ARequestToEndAnswersTheDialogsOwnBoxesAtOnce) {
    g_LoginUser = "alice";
    // The request has to stand before any box comes up, since it is what makes the boxes answer
    // themselves.
    ShutdownRequest::Set();
    // A box left waiting for an operator is counted and closed, so the test
    // ends either way.
    int waited = 0;
    QTimer guard;
    QObject::connect(&guard, &QTimer::timeout, [&waited] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                ++waited;
                box->reject();
            }
    });
    // The test body runs no event loop of its own, so this timer can fire only inside the loop of
    // a box that waits. After two seconds it rejects that box and the test goes on.
    guard.start(2000);

    // SetMessageBoxes is not called here, so the dialog uses its built-in boxes.
    Form_List_Select refused{Recorders};
    refused.SetSettingLiveNVR(0, "1,2", 0);
    refused.show();
    ClickRows(refused.lstSet(1), {1});
    refused.cmdDirection(1)->click();  // remove: one row left
    refused.cmdOK(1)->click();
    EXPECT_TRUE(refused.isVisible()) << "OK with one row is still refused";

    g_ListSelectResult = "untouched";
    Form_List_Select changed;
    changed.SetSettingPattern(2, {{"alice", 1, 4, "", "Gate"}, {"alice", 2, 4, "", "Yard"}}, "Yard", 0);
    changed.show();
    ClickRows(changed.lstSet(0), {0});
    changed.cmdDirection(0)->click();
    changed.close();
    EXPECT_FALSE(changed.isVisible());
    // The same change answered with Yes gave "Yard,Gate" in the test above; the automatic No
    // discards it.
    EXPECT_EQ(g_ListSelectResult, "cancel");

    EXPECT_EQ(waited, 0) << "a box waited for an answer";
    g_LoginUser.clear();
}
