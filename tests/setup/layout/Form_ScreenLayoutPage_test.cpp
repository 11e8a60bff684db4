// The screen assignment page offscreen on 1, 3 and 6 virtual screens (each
// case runs itself again in a child process on its screens): as many
// monitor nodes and usable wall slots as the station has, windows moved by
// real mouse drags, a wall switched on by its box and moved by dragging
// its picture.
#include "setup/layout/Form_ScreenLayoutPage.h"

#include "common/runtime/Module_GetMonitorInfo.h"
#include "setup/ui/TreeSpecView.h"
#include "tests/support/MouseDrag.h"
#include "tests/support/VirtualScreens.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>
#include <string>
#include <vector>

namespace screenlayoutpagetest {
namespace {

std::string ParentOf(QTreeWidget* tree, const std::string& key) {
    const QTreeWidgetItem* item = TreeSpecView::FindItem(tree, key);
    return item != nullptr && item->parent() != nullptr ? TreeSpecView::ItemKey(item->parent())
                                                        : std::string();
}

// Node `from` dragged with the mouse onto node `to` (the page follows the
// drag by itself).
void DragNode(QTreeWidget* tree, const std::string& from, const std::string& to) {
    QWidget* viewport = tree->viewport();
    const QPoint start = tree->visualItemRect(TreeSpecView::FindItem(tree, from)).center();
    const QPoint end = tree->visualItemRect(TreeSpecView::FindItem(tree, to)).center();
    EXPECT_TRUE(testsupport::DragsByItself(viewport, start, viewport, end)) << from << " onto " << to;
}

class ScreenLayoutPageOnScreens : public ::testing::TestWithParam<int> {};

TEST_P(ScreenLayoutPageOnScreens, ShowsTheStationsMonitorsAndMovesWhatIsDragged) {
    const int monitors = GetParam();
    const testsupport::VirtualScreens screens(testsupport::ScreensInARow(monitors));
    if (!screens.Current()) {
        EXPECT_TRUE(screens.RunThisTestOnThem());
        return;
    }
    g_MonitorCount = static_cast<int16_t>(QGuiApplication::screens().size());
    ScreenLayoutInfo layout{1, 1, 1, 1, 1, std::vector<int16_t>(size_t(monitors), 1), {}, 0};
    layout.Form_VideoWall =
        monitors < 2 ? std::vector<int16_t>{0} : std::vector<int16_t>(size_t(std::min(4, monitors - 1)), -1);
    DefaultStartInfo start;
    start.FullScreenOpen.assign(size_t(monitors), 0);
    BasicDefaultInfo defaults;
    QWidget owner;
    Form_ScreenLayoutPage page(&owner, layout, start, defaults);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    page.logic().OpenScreenLayoutFrame();

    QTreeWidget* tree = page.treeScreenAssignList();
    int monitorNodes = 0;
    for (int n = 1; n <= 8; ++n)
        monitorNodes += TreeSpecView::FindItem(tree, "Screen-" + std::to_string(n)) ? 1 : 0;
    EXPECT_EQ(monitorNodes, monitors);
    int usable = 0;
    for (int p = 0; p < 4; ++p) {
        usable += page.picVideoWall(p)->isEnabled() ? 1 : 0;
        EXPECT_EQ(page.picVideoWall(p)->isEnabled(), page.picVideoWall(p + 4)->isEnabled()) << p;
    }
    EXPECT_EQ(usable, std::min(4, monitors - 1));
    EXPECT_EQ(page.Lb_Notice()->isVisible(), monitors < 2);
    EXPECT_EQ(page.frameVideowallSetting()->isEnabled(), monitors >= 2);

    const std::string last = "Screen-" + std::to_string(monitors);
    DragNode(tree, "Form_EMapView", last);
    EXPECT_EQ(layout.Form_EMapView, monitors);
    EXPECT_EQ(ParentOf(tree, "Form_EMapView"), last);
    EXPECT_EQ(layout.bChanged, monitors > 1 ? 1 : 0);
    DragNode(tree, "Form_MainViewer", last);  // stays on monitor 1
    EXPECT_EQ(layout.Form_MainViewer, 1);
    EXPECT_FALSE(page.Dragging());
    if (monitors < 2) return;

    // Slot 0 switched on by its box: monitor 2 is its wall's.
    QTest::mouseClick(page.chkVideoWalEnable(0), Qt::LeftButton);
    EXPECT_EQ(layout.Form_VideoWall[0], 2);
    EXPECT_EQ(page.lbVideoWallID(0)->text(), QStringLiteral("2"));
    EXPECT_EQ(page.lbVideoWallID(4)->text(), QStringLiteral("2"));
    EXPECT_EQ(ParentOf(tree, "VW2"), "Screen-2");
    if (monitors < 3) return;

    // Its picture dragged onto slot 1's: the wall keeps its monitor.
    QWidget* from = page.lbVideoWallID(0);
    QWidget* onto = page.picVideoWall(1);
    EXPECT_TRUE(testsupport::DragsByItself(from, from->rect().center(), onto, onto->rect().center()));
    EXPECT_EQ(layout.Form_VideoWall[0], -1);
    EXPECT_EQ(layout.Form_VideoWall[1], 2);
    EXPECT_EQ(page.lbVideoWallID(1)->text(), QStringLiteral("2"));
    EXPECT_EQ(page.lbVideoWallID(0)->text(), QStringLiteral("-"));
    EXPECT_FALSE(page.chkVideoWalEnable(0)->isChecked());
}

INSTANTIATE_TEST_SUITE_P(Monitors, ScreenLayoutPageOnScreens, ::testing::Values(1, 3, 6));

}  // namespace
}  // namespace screenlayoutpagetest
