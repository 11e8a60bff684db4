// The screen assignment page in Harlowe's own window on four virtual
// screens (the test runs itself again in a child process on them): wall
// slot 1 switched on before slot 0, the e-map window dragged onto monitor
// 4, saved; the database file holds the walls on monitors 2 and 3 and the
// e-map window on monitor 4.
#include "tests/setup/ui/SetupWindowSupport.h"

#include "common/config/Module_DB_Access.h"
#include "common/host/Form_COM.h"
#include "platform/db/Database.h"
#include "setup/layout/Form_ScreenLayoutPage.h"
#include "setup/ui/TreeSpecView.h"
#include "tests/support/MouseDrag.h"
#include "tests/support/VirtualScreens.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTreeWidget>

#include <chrono>

namespace screenlayoute2etest {
namespace {

using namespace std::chrono_literals;
using setupwindowtest::WaitFor;

// Closes a message box the page may have shown.
void CloseBoxes() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) box->accept();
}

TEST(ScreenLayoutEndToEnd, WallsSwitchedOutOfOrderAndAMovedWindowAreSavedByTheMonitorsTheyCover) {
    const testsupport::VirtualScreens screens(testsupport::ScreensInARow(4));
    if (!screens.Current()) {
        EXPECT_TRUE(screens.RunThisTestOnThem());
        return;
    }
    ::setenv("LC_ALL", "C", 1);
    {
        setupwindowtest::RealSetupWindow window;
        ASSERT_TRUE(window.shown());
        window.get()->OpenPage(3);
        auto* page = qobject_cast<Form_ScreenLayoutPage*>(window.get()->Frame_Setting(3));
        ASSERT_NE(page, nullptr);
        ASSERT_EQ(window.get()->ShownPage(), 3);

        QTest::mouseClick(page->chkVideoWalEnable(1), Qt::LeftButton);
        CloseBoxes();
        QTest::mouseClick(page->chkVideoWalEnable(0), Qt::LeftButton);
        CloseBoxes();
        EXPECT_EQ(page->lbVideoWallID(1)->text(), QStringLiteral("2"));
        EXPECT_EQ(page->lbVideoWallID(0)->text(), QStringLiteral("3"));

        QTreeWidget* tree = page->treeScreenAssignList();
        QWidget* viewport = tree->viewport();
        const QPoint from = tree->visualItemRect(TreeSpecView::FindItem(tree, "Form_EMapView")).center();
        const QPoint to = tree->visualItemRect(TreeSpecView::FindItem(tree, "Screen-4")).center();
        EXPECT_TRUE(testsupport::DragsByItself(viewport, from, viewport, to));
        const QTreeWidgetItem* emap = TreeSpecView::FindItem(tree, "Form_EMapView");
        ASSERT_NE(emap, nullptr);
        EXPECT_EQ(TreeSpecView::ItemKey(emap->parent()), "Screen-4");

        EXPECT_TRUE(window.get()->Save().SaveCheck());
        window.get()->Exit().Terminate();
        WaitFor([&] { return window.get()->Exit().CurrentPhase() == ExitFlow::Phase::Ended; }, 20s);
    }
    Form_COM::Unload();
    ASSERT_EQ(Module_DB_Access::InitialDB(), 1);
    {
        db::RowReader row(Module_DB_Access::SharedConnection(),
                          "SELECT Form_MainViewer, Form_EMapView, Form_VideoWall FROM ScreenLayout");
        ASSERT_TRUE(row.Step());
        EXPECT_EQ(row.Column(0).ToText(), "1");
        EXPECT_EQ(row.Column(1).ToText(), "4");
        EXPECT_EQ(row.Column(2).ToText(), "3,2,-1");
    }
    Module_DB_Access::ReleaseDBObject();
}

}  // namespace
}  // namespace screenlayoute2etest
