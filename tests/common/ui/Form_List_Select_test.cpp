#include "common/ui/Form_List_Select.h"

#include "common/runtime/AppGlobals.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

namespace {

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

void ClickRows(QTreeWidget* list, std::initializer_list<int> rows) {
    list->clearSelection();
    for (int r : rows) list->topLevelItem(r)->setSelected(true);
    emit list->itemClicked(list->topLevelItem(*rows.begin()), 0);
}

class ListSelectDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_LoginUser = "alice";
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
    dialog_.SetSettingLiveNVR(0, "2", -1);
    EXPECT_FALSE(dialog_.cmdOK(1)->isEnabled());
    EXPECT_TRUE(dialog_.cmdOK(0)->isEnabled());
    for (int b = 0; b < 4; ++b) EXPECT_FALSE(dialog_.cmdDirection(b)->isEnabled());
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
    EXPECT_EQ(Keys(dialog_.lstSet(1)), (QStringList{"3", "1", "2"}));
    EXPECT_TRUE(dialog_.lstSet(0)->selectedItems().isEmpty());
    EXPECT_TRUE(dialog_.cmdOK(1)->isEnabled());

    ClickRows(dialog_.lstSet(1), {0});
    dialog_.cmdDirection(2)->click();  // move down
    EXPECT_EQ(Keys(dialog_.lstSet(1)), (QStringList{"1", "3", "2"}));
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
        answer_ = false;
        dialog_.reject();  // what Escape does
    });
    EXPECT_EQ(dialog_.exec(), QDialog::Rejected);
    EXPECT_EQ(questions_, 1);
    EXPECT_EQ(g_ListSelectResult, "cancel");
}

TEST_F(ListSelectDialogTest, CloseBoxAfterAChangeAsksWhetherToSave) {
    dialog_.SetSettingPattern(
        2, {{"alice", 1, 4, "", "Gate"}, {"alice", 2, 4, "", "Yard"}, {"bob", 3, 4, "", "X"}}, "Yard", 0);
    dialog_.show();
    EXPECT_EQ(Keys(dialog_.lstSet(0)), (QStringList{"1"}));
    ClickRows(dialog_.lstSet(0), {0});
    dialog_.cmdDirection(0)->click();
    emit dialog_.lstSet(0)->header()->sectionClicked(0);
    for (int b = 0; b < 4; ++b) EXPECT_FALSE(dialog_.cmdDirection(b)->isEnabled());

    answer_ = true;
    dialog_.close();
    EXPECT_EQ(questions_, 1);
    EXPECT_FALSE(dialog_.isVisible());
    EXPECT_EQ(g_ListSelectResult, "Yard,Gate");
}
