// The recorder setting page in the setup window, offscreen, on stand-ins
// for the preview: a recorder node's Remove asks, and Yes takes the
// recorder out of the tree, its slot and the login user's patterns; its
// device hears of it only from the save.
#include "setup/recorders/Form_RecorderPages.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <memory>

#include "common/config/Module_DB_Access_Zelm.h"
#include "setup/shell/Form_Initial.h"
#include "setup/ui/TreeSpecView.h"
#include "streaming/FakeDravik.h"
#include "tests/common/config/ConfigDbTest.h"
#include "tests/setup/recorders/RecorderPagesSupport.h"
#include "tests/setup/ui/SetupWindowSupport.h"

namespace {

using namespace std::chrono_literals;

class RecorderPagesWindow : public testsupport::ConfigDbTest, public recorderstest::RecorderPagesOnly {
protected:
    void SetUp() override {
        ConfigDbTest::SetUp();
        g_ZelmInfoEdit = {};
        for (int slot : {0, 1}) {
            ZelmInfo& z = g_ZelmInfoEdit[static_cast<std::size_t>(slot)];
            z.iZelm_Num = static_cast<int16_t>(slot + 1);
            z.sZelm_Name = slot == 0 ? "Hall" : "Yard";
            z.sZelm_IP = "10.0.0." + std::to_string(slot + 1);
            z.sZelm_DeviceType = "Zelm";
            z.iZelm_Maxchannel = 2;
            for (std::size_t c = 0; c < 2; ++c) {
                z.sSub_CH_IP[c] = z.sZelm_IP;
                z.sSub_CH_Name[c] = "Gate";
                z.iSub_ChannelID[c] = static_cast<int16_t>(c + 1);
            }
        }
        ASSERT_TRUE(Open());
    }
    void TearDown() override {
        window.reset();
        ConfigDbTest::TearDown();
    }
    void Click(const std::string& key) {
        QTreeWidget* tree = pages->Tree_Zelmlist_fm2();
        QTreeWidgetItem* item = TreeSpecView::FindItem(tree, key);
        ASSERT_NE(item, nullptr) << key;
        tree->scrollToItem(item);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier,
                          tree->visualItemRect(item).center());
    }
    QMessageBox* Box() const {
        for (QMessageBox* b : window->findChildren<QMessageBox*>())
            if (b->isVisible()) return b;
        return nullptr;
    }
};

TEST_F(RecorderPagesWindow, RemoveTakesTheRecorderOutOfTheTreeItsSlotAndThePatterns) {
    PatternInfo lobby{"alice", 1, 4, "0,1,-1,-1", "Lobby", 0};
    PatternInfo yard{"alice", 2, 4, "64,-1,-1,-1", "Yard", 0};
    window->Layouts().edit.patterns = {lobby, yard};
    ASSERT_EQ(pages->Tree_Zelmlist_fm2()->topLevelItemCount(), 2);
    EXPECT_FALSE(pages->Cmd_Device_fm2(1)->isEnabled());

    Click("S001");
    ASSERT_TRUE(pages->Cmd_Device_fm2(1)->isEnabled());
    QTest::mouseClick(pages->Cmd_Device_fm2(1), Qt::LeftButton);
    ASSERT_TRUE(setupwindowtest::WaitFor([&] { return Box() != nullptr; }, 5s));
    Box()->button(QMessageBox::Yes)->click();
    ASSERT_TRUE(setupwindowtest::WaitFor([&] { return Box() == nullptr; }, 5s));

    EXPECT_EQ(pages->Tree_Zelmlist_fm2()->topLevelItemCount(), 1);
    EXPECT_EQ(TreeSpecView::FindItem(pages->Tree_Zelmlist_fm2(), "S001"), nullptr);
    EXPECT_TRUE(g_ZelmInfoEdit[0].sZelm_IP.empty());
    EXPECT_FALSE(pages->Cmd_Device_fm2(1)->isEnabled()) << "nothing is selected in the new tree";
    const auto& patterns = window->Layouts().edit.patterns;
    ASSERT_EQ(patterns.size(), 1u);
    EXPECT_EQ(patterns[0].sName, "Yard");
    EXPECT_TRUE(window->Copies().ExitCheck());

    // A channel node of the recorder left: the preview connects to it.
    dravik.ClearCalls();
    Click("C2-2");
    EXPECT_TRUE(pages->Cmd_Device_fm2(4)->isEnabled());
    EXPECT_FALSE(pages->Cmd_Device_fm2(1)->isEnabled());
    const auto connects = dravik.CallsOf(1);  // ConnectVideo: live (mode 0), the channel's stream id
    ASSERT_EQ(connects.size(), 1u);
    EXPECT_EQ(connects[0].args.value(2).toString(), "10.0.0.2");
    EXPECT_EQ(connects[0].args.value(7).toInt(), 2);
    EXPECT_EQ(connects[0].args.value(8).toInt(), 0);
}

}  // namespace
