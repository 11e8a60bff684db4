// The event action overview and the event handling page in the setup
// program's own window, offscreen, on the real database file: actions
// switched with clicks on the texts and boxes of the two trees, a refused
// action whose profile is not set up, the space key, the trees' opening;
// the setup's save writes the rows, the loader both programs use reads them
// back, and the main client's event action sends a detection's mail through
// the profile switched on to the test mail server.
#include "setup/event/Form_EventActionOverviewPage.h"
#include "setup/event/Form_EventHandlingPage.h"
#include "setup/event/Form_NotificationPage.h"

#include "common/config/Module_DB_Access.h"
#include "common/config/Module_DB_Access_EventTrigger.h"
#include "common/config/Module_DB_Access_ListenServer.h"
#include "common/config/Module_DB_Access_Zelm.h"
#include "common/notify/EventActions.h"
#include "common/notify/Module_PublicFunction_SendQueue.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "setup/shell/Form_Initial.h"
#include "setup/ui/TreeSpecView.h"
#include "tests/common/notify/NotifyTest.h"
#include "tests/setup/event/EventWindowTest.h"
#include "tests/support/ProgramRunner.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

#include <string>
#include <vector>

namespace eventpagese2etest {
namespace {

using eventwindowtest::CloseBoxes;
using eventwindowtest::PartOf;

std::string Cell(QTableWidget* grid, int row, int column) {
    const QTableWidgetItem* item = grid->item(row, column);
    return item != nullptr ? item->text().toStdString() : std::string();
}

class EventPagesWindowTest : public eventwindowtest::SetupWindowDbTest {
protected:
    Form_Initial& Window() const { return *window->get(); }
    QTreeWidget* Tree(const std::string& key) const {
        return Form_EventHandlingPage::Of(Window())->treeEventTrigger(key.front() == 'E' ? 1 : 0);
    }
    QTreeWidgetItem* Item(const std::string& key) const {
        QTreeWidgetItem* item = TreeSpecView::FindItem(Tree(key), key);
        EXPECT_NE(item, nullptr) << key;
        return item;
    }
    void Click(const std::string& key, QStyle::SubElement part, Qt::MouseButton button = Qt::LeftButton) {
        QTreeWidget* tree = Tree(key);
        QTreeWidgetItem* item = Item(key);
        tree->scrollToItem(item);
        QTest::mouseClick(tree->viewport(), button, {}, PartOf(tree, item, part).center());
    }
    bool Checked(const std::string& key) const { return Item(key)->checkState(0) == Qt::Checked; }
    // Every mark the trees show equals the logic's.
    void ExpectMarksAsTheLogic() const {
        Form_EventHandlingPage* page = Form_EventHandlingPage::Of(Window());
        for (int i = 0; i < 2; ++i) {
            for (const TreeSpec::Node& node : page->logic().Trees()[static_cast<size_t>(i)].nodes) {
                QTreeWidgetItem* item = TreeSpecView::FindItem(page->treeEventTrigger(i), node.key);
                ASSERT_NE(item, nullptr) << node.key;
                EXPECT_EQ(item->checkState(0) == Qt::Checked, node.checked) << node.key;
            }
        }
    }
};

constexpr auto kText = QStyle::SE_ItemViewItemText;
constexpr auto kBox = QStyle::SE_ItemViewItemCheckIndicator;

TEST_F(EventPagesWindowTest, SwitchedActionsAreSavedAndTheMainClientMailsADetectionThroughProfileTwo) {
    testsupport::TempDir out;
    testsupport::PeerServer server("smtp_server.py", {out.path().string(), "--login", "station:pw-two"});
    ASSERT_NE(server.port(), 0);
    // As the notification page leaves them: mail profile 2 and FTP profile
    // 2 set up, mail profile 1 not.
    ListenServerInfo& two = g_ListenServerEdit[2];
    two.sMailFrom = "station@site.test";
    two.sMailServer = "127.0.0.1";
    two.lMailPort = server.port();
    two.sMailUser = "station";
    two.sMailPassword = "pw-two";
    two.sMailName = "Guard";
    two.sMailReceipt = "guard@site.test";
    two.sFTPserverIP = "127.0.0.1";
    two.bChanged = 1;
    g_ListenServerEdit[1].sMailFrom.clear();
    g_ListenServerEdit[1].sMailServer = "127.0.0.1";
    g_EventTriggerEdit[0].Mail_1 = -1;  // stored on, its profile since emptied
    const EventTriggerInfo rowEight = g_EventTriggerEdit[8];

    Window().OpenPage(EventTriggerLogic::kPage);
    ASSERT_EQ(Window().ShownPage(), EventTriggerLogic::kPage);
    ASSERT_NE(Form_EventHandlingPage::Of(Window()), nullptr);
    EXPECT_TRUE(Item("S1")->isExpanded());
    EXPECT_TRUE(Item("E1")->isExpanded());
    EXPECT_TRUE(Checked("S1M1"));
    ASSERT_FALSE(Checked("E1M2"));

    // On with the text, off with the box, on again with the right button.
    Click("E1M2", kText);
    EXPECT_TRUE(Checked("E1M2"));
    EXPECT_TRUE(Checked("E1"));
    EXPECT_EQ(g_EventTriggerEdit[6].Mail_2, -1);
    Click("E1M2", kBox);
    EXPECT_FALSE(Checked("E1M2"));
    EXPECT_EQ(g_EventTriggerEdit[6].Mail_2, 0);
    Click("E1M2", kText, Qt::RightButton);
    EXPECT_EQ(g_EventTriggerEdit[6].Mail_2, -1);
    ExpectMarksAsTheLogic();

    // A trigger's box records its mark and changes none.
    Click("E1", kBox);
    EXPECT_TRUE(Checked("E1"));
    EXPECT_EQ(g_EventTriggerEdit[6].EventStart, -1);

    // Mail profile 1 has a server but no sender: refused, stored off.
    Click("S1M1", kBox);
    EXPECT_EQ(CloseBoxes(), std::vector<std::string>{Module_PublicFunction::GetLangText(515)});
    EXPECT_FALSE(Checked("S1M1"));
    EXPECT_EQ(g_EventTriggerEdit[0].Mail_1, 0);
    EXPECT_NE(g_EventTriggerEdit[0].bChanged, 0);

    // Opening "S3" closes "S1" and leaves the other tree.
    Item("S3")->setExpanded(true);
    EXPECT_FALSE(Item("S1")->isExpanded());
    EXPECT_TRUE(Item("E1")->isExpanded());
    Click("S3F2", kBox, Qt::RightButton);
    EXPECT_TRUE(Checked("S3F2"));
    EXPECT_EQ(g_EventTriggerEdit[2].FTP_2, -1);

    // The space key toggles nothing.
    QTreeWidget* system = Tree("S3");
    system->setFocus();
    system->setCurrentItem(Item("S3F2"));
    QTest::keyClick(system, Qt::Key_Space);
    EXPECT_TRUE(Checked("S3F2"));
    EXPECT_EQ(g_EventTriggerEdit[2].FTP_2, -1);
    ExpectMarksAsTheLogic();
    EXPECT_TRUE(CloseBoxes().empty());

    // Away and back: the unsaved switches show, the first triggers open.
    Window().OpenPage(Form_EventActionOverviewPage::kPage);
    Window().OpenPage(EventTriggerLogic::kPage);
    EXPECT_TRUE(Checked("E1M2"));
    EXPECT_TRUE(Checked("S3F2"));
    EXPECT_FALSE(Checked("S1M1"));
    EXPECT_TRUE(Item("S1")->isExpanded());
    EXPECT_FALSE(Item("S3")->isExpanded());
    EXPECT_TRUE(Window().Copies().ExitCheck());

    ASSERT_TRUE(Window().Save().SaveCheck());
    for (size_t r = 0; r < g_EventTriggerEdit.size(); ++r) EXPECT_EQ(g_EventTriggerEdit[r].bChanged, 0) << r;

    // The main client's side: the rows and profiles loaded anew.
    g_EventTrigger = {};
    ASSERT_EQ(Module_DB_Access::GetEventSet(), 1);
    EXPECT_EQ(g_EventTrigger[6].Mail_2, -1);
    EXPECT_EQ(g_EventTrigger[6].EventStart, -1);
    EXPECT_EQ(g_EventTrigger[0].Mail_1, 0);
    EXPECT_EQ(g_EventTrigger[2].FTP_2, -1);
    EXPECT_EQ(g_EventTrigger[8].Mail_1, rowEight.Mail_1);
    EXPECT_EQ(g_EventTrigger[8].warning, rowEight.warning);
    g_ListenServer = {};
    Module_DB_Access::GetListenServer();
    ASSERT_EQ(g_ListenServer[2].lMailPort, server.port());

    g_ZelmInfo[0].iZelm_Num = 1;
    g_ZelmInfo[0].iSub_Channel[1] = 2;
    g_ZelmInfo[0].sSub_CH_IP[1] = "127.0.0.1";
    g_ZelmInfo[0].sSub_CH_Name[1] = "Door";
    g_SendQueues.Clear();
    Module_PublicFunction::RunEventAction("E1", 1, "Motion Detection from Camera");
    ASSERT_EQ(g_SendQueues.mail.size(), 1u) << "profile 2 alone";
    notifytest::ReadMail got;
    ASSERT_TRUE(eventwindowtest::SendFirstMail(out.path(), got));
    EXPECT_EQ(got.fields["mail_from"], "station@site.test");
    EXPECT_EQ(got.fields["login"], "station");
    EXPECT_NE(got.raw.find("Motion Detection from Camera"), std::string::npos);
}

TEST_F(EventPagesWindowTest, TheOverviewShowsTheWorkingProfilesMaskedAndAgainAfterTheNotificationPage) {
    g_ListenServerEdit[1].sMailFrom = "station@site.test";
    g_ListenServerEdit[1].sMailServer = "127.0.0.1";
    g_ListenServerEdit[1].sMailPassword = "s3cret";
    g_ListenServerEdit[2].sMailFrom.clear();
    g_ListenServerEdit[2].sMailServer = "10.0.0.2";  // no sender: not set up
    g_ListenServerEdit[1].sWaringName = "Siren";
    g_ListenServerEdit[2].sWaringName = "Horn";

    Window().OpenPage(Form_EventActionOverviewPage::kPage);
    Form_EventActionOverviewPage* page = Form_EventActionOverviewPage::Of(Window());
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(Window().ShownPage(), Form_EventActionOverviewPage::kPage);
    QTableWidget* mail = page->Grid_Eventsetting(0);
    ASSERT_EQ(mail->rowCount(), 3);
    EXPECT_EQ(Cell(mail, 0, 1), "station@site.test");
    EXPECT_EQ(Cell(mail, 0, 5), "******");
    EXPECT_EQ(Cell(mail, 1, 0), "2");
    EXPECT_EQ(Cell(mail, 1, 2), "") << "a server without a sender shows the number alone";
    QTableWidget* sound = page->Grid_Eventsetting(3);
    ASSERT_EQ(sound->rowCount(), 1) << "profile 1 only";
    EXPECT_EQ(Cell(sound, 0, 1), "Siren");
    for (int k = 1; k < 4; ++k)
        EXPECT_GT(page->Grid_Eventsetting(k)->y(), page->Grid_Eventsetting(k - 1)->geometry().bottom())
            << "stacked " << k;
    const ListenServerProfiles before = g_ListenServerEdit;

    // Changed on the notification page; its Exit leads back to a redrawn
    // overview.
    Window().OpenPage(Form_NotificationPage::kPage);
    g_ListenServerEdit[1].sMailFrom = "north@site.test";
    QTest::mouseClick(qobject_cast<Form_NotificationPage*>(Window().Frame_Setting(6))->cmdEvent(3),
                      Qt::LeftButton);
    EXPECT_EQ(Window().ShownPage(), Form_EventActionOverviewPage::kPage);
    EXPECT_EQ(Window().iCurrentPage(), Form_EventActionOverviewPage::kPage);
    EXPECT_EQ(Cell(mail, 0, 1), "north@site.test");
    EXPECT_EQ(g_ListenServerEdit[1].bChanged, before[1].bChanged) << "the overview changes nothing";
}

}  // namespace
}  // namespace eventpagese2etest
