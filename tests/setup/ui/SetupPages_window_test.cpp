// The setup window offscreen with its system page on a fake system and a
// fast timer, and its general overview: the system page's rows, its clock
// while the window is dragged and after the tree moved on, the tree's nodes
// each showing their frame, the page's own controls editing the working
// copy, and the overview showing the edits not saved yet.
#include "setup/ui/GeneralPage.h"
#include "setup/ui/SetupPages.h"
#include "setup/ui/SystemPage.h"

#include "common/config/Module_DB_Access_BasicDefault.h"
#include "common/config/Module_DB_Access_EventTrigger.h"
#include "common/config/Module_DB_Access_Users.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "common/ui/QtTimerControl.h"
#include "setup/shell/Form_Initial.h"
#include "setup/shell/WorkingCopies.h"
#include "setup/ui/TreeSpecView.h"
#include "tests/common/config/ConfigDbTest.h"
#include "tests/support/EventLoopWait.h"
#include "tests/support/TestClock.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

using namespace std::chrono_literals;

// A Qt timer that ticks every 10 ms whatever it is asked, so that a test
// sees a one-second clock move within its drag.
class SystemFastTimer final : public ITimerControl {
public:
    void Start(int, std::function<void()> onTick) override {
        tick_ = std::move(onTick);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (tick_) tick_();
        });
        timer_.start(10);
    }
    void Stop() override { timer_.stop(); }
    bool Enabled() const override { return timer_.isActive(); }

private:
    QTimer timer_;
    std::function<void()> tick_;
};

class SetupPagesWindowTest : public testsupport::ConfigDbTest {
protected:
    void SetUp() override {
        ConfigDbTest::SetUp();
        ::setenv("LC_ALL", "C", 1);
        InitialLogic::Seams seams;
        seams.screens = [] { return std::vector<MonitorRect>{{0, 0, 1920, 1080}, {1920, 0, 1920, 1080}}; };
        window = std::make_unique<Form_Initial>(std::move(seams));
        SystemInfoSource info;
        info.os = [] { return std::string("Debian GNU/Linux 12 (bookworm)"); };
        info.computerName = [] { return std::string("gatehouse"); };
        info.cpu = [] { return std::string("12%"); };
        info.diskGB = [] { return int32_t{1863}; };
        info.screens = [] { return int16_t{2}; };
        page = &SystemPage::Install(*window, info,
                                    [](const std::string&) { return std::make_unique<SystemFastTimer>(); });
        general = &GeneralPage::Install(*window);
        SetupPages::ConnectUserGrids(*general);
        window->Form_Load();
        ASSERT_EQ(window->logic().phase(), InitialLogic::Phase::Shown);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    void TearDown() override {
        window.reset();
        ::unsetenv("LC_ALL");
        ConfigDbTest::TearDown();
    }
    QString Row(int label) const { return page->Label2_fm0(label)->text(); }
    void ClickNode(const std::string& key) {
        QTreeWidget* tree = window->Tree_Function_List();
        QTreeWidgetItem* item = TreeSpecView::FindItem(tree, key);
        ASSERT_NE(item, nullptr) << key;
        tree->scrollToItem(item);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
    }

    std::unique_ptr<Form_Initial> window;
    SystemPage* page = nullptr;
    GeneralPage* general = nullptr;
    int64_t seconds = 1'766'142'245;
    testsupport::TestClock clock{[this] { return seconds++; }};
};

}  // namespace

TEST_F(SetupPagesWindowTest, ThePageShowsTheWorkstationAndItsClockRunsDuringADragUntilTheTreeMovesOn) {
    EXPECT_EQ(window->ShownPage(), 0);
    EXPECT_EQ(Row(0), "1.7.15.60607");
    EXPECT_EQ(Row(2), "Debian GNU/Linux 12 (bookworm)");
    EXPECT_EQ(Row(5), "gatehouse");
    EXPECT_EQ(Row(6), "1863 GB");
    EXPECT_EQ(Row(9), "2");
    ASSERT_TRUE(testsupport::WaitFor([&] { return !Row(8).isEmpty(); }, 5s));
    EXPECT_TRUE(Row(8).contains(" , GMT + ")) << Row(8).toStdString();
    EXPECT_EQ(Row(10), "12%");
    // Filling the page, at the start and after the login, marked nothing.
    EXPECT_EQ(g_BasicDefaultEdit.bChanged, 0);

    // A right-button drag of the window: the clock goes on meanwhile.
    const QString before = Row(8);
    QPoint pointer = window->mapToGlobal(QPoint(20, 30));
    const auto send = [&](QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent e(type, QPointF(window->mapFromGlobal(pointer)), QPointF(pointer), button, held,
                      Qt::NoModifier);
        QApplication::sendEvent(window.get(), &e);
    };
    const QPoint start = window->pos();
    send(QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton);
    for (int i = 0; i < 5; ++i) {
        pointer += QPoint(7, 3);
        send(QEvent::MouseMove, Qt::NoButton, Qt::RightButton);
        QTest::qWait(15);
    }
    send(QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton);
    EXPECT_EQ(window->pos(), start + QPoint(35, 15));
    EXPECT_NE(Row(8), before) << "the system page's clock ticked during the drag";

    // A click on the tree stops the page's timer; the rows stand still even
    // when the system page is clicked again, until it is opened anew.
    ClickNode("System & Control");
    const QString stopped = Row(8);
    QTest::qWait(60);
    EXPECT_EQ(Row(8), stopped);
    ClickNode("General Setting");
    ClickNode("System & Control");
    ASSERT_TRUE(testsupport::WaitFor([&] { return Row(8) != stopped; }, 5s));
}

TEST_F(SetupPagesWindowTest, EachPageNodeShowsItsFrameTheSystemPageFilledTheOthersEmpty) {
    struct Node {
        const char* key;
        int frame;
        int16_t code;
    };
    const Node nodes[] = {
        {"Camera Setting", 1, 1},
        {"Manual Control", 2, 2},
        {"PTZ Config", 4, 4},
        {"Recording Setting", 16, 16},
        {"Intelligent Config", 5, 5},
        {"General Setting", 14, 14},
        {"Group/User Config", 13, 13},
        {"Event Handing Config", 11, 11},
        {"E-Map Config", 8, 8},
        {"Screen Layout Config", 3, 3},
        {"Default Start Config", 15, 15},
        {"Event Snapshot Storage", 17, 17},
        {"Event Action Config", 10, 10},
        {"Mail Config", 6, 6},
        {"FTP Config", 6, 600},
        {"Message Config", 6, 601},
        {"Warning Config", 6, 602},
        {"Export", 9, 9},
        {"System & Control", 0, 0},
    };
    for (const Node& node : nodes) {
        ClickNode(node.key);
        EXPECT_EQ(window->ShownPage(), node.frame) << node.key;
        EXPECT_EQ(window->iCurrentPage(), node.code) << node.key;
        EXPECT_EQ(window->Frame_Setting(node.frame)->isVisible(), true) << node.key;
    }
    EXPECT_EQ(window->Frame_Setting(0), page);
    EXPECT_EQ(window->Frame_Setting(14), general);
    EXPECT_EQ(window->cursor().shape(), Qt::ArrowCursor) << "the hourglass went back";
    window->LoadFrame(-1);
    EXPECT_EQ(window->ShownPage(), -1);
    EXPECT_EQ(window->iCurrentPage(), 0);

    // A press of any button marks the node under it and opens nothing; a
    // press beside every node clears the mark.
    QTreeWidget* tree = window->Tree_Function_List();
    QTreeWidgetItem* mail = TreeSpecView::FindItem(tree, "Mail Config");
    QTest::mousePress(tree->viewport(), Qt::RightButton, {}, tree->visualItemRect(mail).center());
    QTest::mouseRelease(tree->viewport(), Qt::RightButton, {}, tree->visualItemRect(mail).center());
    EXPECT_EQ(window->DropHighlight(), mail);
    EXPECT_EQ(window->iCurrentPage(), 0);
    QTest::mousePress(tree->viewport(), Qt::RightButton, {}, QPoint(5, tree->viewport()->height() - 3));
    EXPECT_EQ(window->DropHighlight(), nullptr);
}

TEST_F(SetupPagesWindowTest, TheControlsEditTheWorkingCopyAndALanguageRecaptionsTheWindowAtOnce) {
    QLineEdit* name = page->Text1_fm0();
    EXPECT_EQ(name->maxLength(), 50);
    name->selectAll();
    QTest::keyClicks(name, "North Gate");
    EXPECT_EQ(g_BasicDefaultEdit.sSystemName, "North Gate");
    EXPECT_NE(g_BasicDefaultEdit.bChanged, 0);
    EXPECT_NE(g_BasicDefault.sSystemName, "North Gate");

    QTest::mouseClick(page->optStartUp(2), Qt::LeftButton);
    EXPECT_NE(g_BasicDefaultEdit.bStartup, 0);
    EXPECT_NE(g_BasicDefaultEdit.bStartupToHide, 0);

    QComboBox* snaps = page->Cmb_Snap();
    ASSERT_EQ(snaps->count(), 3);
    snaps->setCurrentIndex(2);
    emit snaps->activated(2);
    EXPECT_EQ(g_BasicDefaultEdit.iSnapCount, 3);

    // Polish, at once: the window's title, the tree and this page.
    QComboBox* languages = page->ImageCombo1();
    ASSERT_EQ(languages->count(), 14);
    EXPECT_EQ(languages->currentIndex(), g_BasicDefaultEdit.iLanguage - 1);
    languages->setCurrentIndex(9);
    emit languages->activated(9);
    EXPECT_EQ(g_BasicDefault.iLanguage, 10);
    EXPECT_EQ(window->windowTitle().toStdString(), Module_PublicFunction::GetLangText(320));
    QTreeWidgetItem* system = TreeSpecView::FindItem(window->Tree_Function_List(), "System & Control");
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->text(0).toStdString(), Module_PublicFunction::GetLangText(301));
    EXPECT_EQ(languages->currentIndex(), 9);
    EXPECT_EQ(name->text(), "North Gate") << "the page was filled again from the working copy";
    EXPECT_TRUE(page->optStartUp(2)->isChecked());
    EXPECT_EQ(snaps->currentIndex(), 2);
}

TEST_F(SetupPagesWindowTest, TheOverviewIsDrawnAnewFromTheWorkingCopiesAtEachOpening) {
    QTableWidget* events = general->Grid("Grid_Event");
    ASSERT_NE(events, nullptr);
    g_EventTriggerEdit[0].Mail_1 = kFlagTrue;  // an edit not saved yet
    ClickNode("General Setting");
    ASSERT_EQ(window->ShownPage(), 14);
    ASSERT_GE(events->rowCount(), 1);
    const auto cell = [events](int column) {
        const QTableWidgetItem* item = events->item(0, column);
        return item != nullptr ? item->text() : QString();
    };
    EXPECT_EQ(cell(0), "S1");
    EXPECT_EQ(cell(1), "O");
    EXPECT_GE(general->Grid("Grid_Screen")->rowCount(), 5);
    // The users page's painters fill the group and user grids: the seven
    // groups, and a row for each named account of the working list (this
    // installation has none yet), then one for an account added unsaved.
    EXPECT_GE(general->Grid("MSFlex_Group(1)")->rowCount(), 7);
    EXPECT_EQ(general->Grid("Grid_UserList(1)")->rowCount(), 0);
    UserDataItem carol;
    carol.sUser = "carol";
    g_UserDataEdit.push_back(carol);
    ClickNode("Mail Config");
    ClickNode("General Setting");
    EXPECT_EQ(general->Grid("Grid_UserList(1)")->rowCount(), 1);
    EXPECT_EQ(appPath_.LogText().find("the user and group grids are not part of this build"),
              std::string::npos);

    // Once the users page hands its fill over, it runs at each opening,
    // before the summaries.
    std::vector<std::string> order;
    general->SetUserGrids([&] { order.push_back("users " + std::to_string(events->rowCount())); });
    g_EventTriggerEdit[0].Mail_1 = 0;
    ClickNode("Mail Config");
    ClickNode("General Setting");
    EXPECT_EQ(cell(1), "");
    EXPECT_EQ(order.size(), 1u);
}
