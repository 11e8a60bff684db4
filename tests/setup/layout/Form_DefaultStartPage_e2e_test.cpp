// The start-up layout page in Harlowe's own window, offscreen on three
// virtual screens: the list shows every window against three monitors;
// mouse clicks on its cells and options switch the e-map in for the live
// monitor, a wall on, the walls to their pattern sequence and the live
// monitor's start to a split; the save writes DefaultStart, ScreenLayout
// and VideoWall, read back from the database file.
#include "setup/layout/Form_DefaultStartPage.h"
#include "tests/setup/ui/SetupWindowSupport.h"

#include "common/config/Module_DB_Access.h"
#include "common/host/Form_COM.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/Module_GetMonitorInfo.h"
#include "platform/db/Database.h"
#include "setup/shell/Form_Initial.h"
#include "tests/support/VirtualScreens.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QMessageBox>
#include <QPointer>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>

#include <chrono>
#include <string>

namespace defaultstartpagetest {
namespace {

using namespace std::chrono_literals;
using setupwindowtest::WaitFor;

QMessageBox* StartPageBox() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) return box;
    return nullptr;
}

int StartPageRow(const Form_DefaultStartPage& page, const QString& key) {
    for (int r = 0; r < page.gridStartdefaultList()->rowCount(); ++r)
        if (page.RowKey(r) == key) return r;
    ADD_FAILURE() << key.toStdString();
    return 0;
}

void ClickStartCell(Form_DefaultStartPage& page, const QString& key, int column) {
    QTableWidget* grid = page.gridStartdefaultList();
    const int row = StartPageRow(page, key);
    grid->scrollToItem(grid->item(row, 1));
    const QRect cell = grid->visualRect(grid->model()->index(row, column));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
}

void ClickOption(QAbstractButton* option) {
    ASSERT_TRUE(option->isVisible() && option->isEnabled()) << option->objectName().toStdString();
    QTest::mouseClick(option, Qt::LeftButton, {}, QPoint(8, option->height() / 2));
}

}  // namespace

TEST(DefaultStartPageEndToEnd, ClicksOnThePageAreSavedIntoTheDatabaseFile) {
    const testsupport::VirtualScreens screens(
        {{"Left", 0, 0, 1280, 1024}, {"Middle", 1280, 0, 1280, 1024}, {"Right", 2560, 0, 1280, 1024}});
    if (!screens.Current()) {
        EXPECT_TRUE(screens.RunThisTestOnThem());
        return;
    }
    ::setenv("LC_ALL", "C", 1);
    std::string owner;
    {
        setupwindowtest::RealSetupWindow window;
        ASSERT_TRUE(window.shown());
        ASSERT_EQ(g_MonitorCount, 3);
        owner = g_LoginUser;
        window.get()->OpenPage(Form_DefaultStartPage::kPage);
        auto* page =
            qobject_cast<Form_DefaultStartPage*>(window.get()->Frame_Setting(Form_DefaultStartPage::kPage));
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(page->isVisible());
        QTableWidget* grid = page->gridStartdefaultList();
        EXPECT_EQ(grid->columnCount(), 5);
        EXPECT_EQ(grid->rowCount(), 10);
        EXPECT_TRUE(grid->isColumnHidden(0));
        EXPECT_EQ(grid->horizontalHeaderItem(1)->text(), "Monitor");
        EXPECT_EQ(grid->horizontalHeaderItem(4)->text(), "Screen#3");
        EXPECT_EQ(grid->item(StartPageRow(*page, "FM=0"), 1)->text(), "Live Monitor");
        EXPECT_EQ(grid->item(StartPageRow(*page, "VW=2"), 1)->text(), "Video Wall( No setting !)");
        EXPECT_EQ(page->cmbVideoWallDefaultStartItem()->count(), 2);
        EXPECT_EQ(page->MarkAt(StartPageRow(*page, "FM=0"), 2), "op02");
        EXPECT_FALSE(page->Frame_DefaultStartup(0)->isVisible());
        ASSERT_EQ(g_ScreenLayoutEdit.Form_EMapView, 1);
        EXPECT_EQ(window.get()->Layouts().edit.defaultStart.bChanged, 0) << "opening the page marks nothing";

        // The e-map on monitor 1 takes over from the live monitor.
        ClickStartCell(*page, "FM=1", 2);
        EXPECT_EQ(page->MarkAt(StartPageRow(*page, "FM=1"), 2), "op02");
        EXPECT_EQ(page->MarkAt(StartPageRow(*page, "FM=0"), 2), "op01");
        EXPECT_EQ(grid->currentRow(), StartPageRow(*page, "FM=1"));

        // Wall 1 switched on in its own column: it takes number 2 and the
        // windows of monitor 2 go to monitor 1, which the box says.
        ClickStartCell(*page, "VW=1", 3);
        if (WaitFor([] { return StartPageBox() != nullptr; }, 2s)) {
            QPointer<QMessageBox> box = StartPageBox();
            EXPECT_TRUE(box->text().startsWith("Functions that were originally assigned"));
            QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
            ASSERT_TRUE(WaitFor([&] { return box.isNull() || !box->isVisible(); }, 5s));
        }
        EXPECT_EQ(grid->item(StartPageRow(*page, "VW=1"), 1)->text(), "Video Wall #2");
        EXPECT_EQ(page->MarkAt(StartPageRow(*page, "VW=1"), 3), "op02");
        ASSERT_TRUE(page->Frame_DefaultStartup(1)->isVisible());
        ClickOption(page->optVideoWallDefaultSetting(1));
        EXPECT_TRUE(page->cmdVideoWallSEQPattern()->isEnabled());
        EXPECT_FALSE(page->optVideoWallFixDisplay(0)->isEnabled());

        // The live monitor's start: a fixed display in split 9.
        ClickStartCell(*page, "FM=0", 1);
        ASSERT_TRUE(page->Frame_DefaultStartup(0)->isVisible());
        ClickOption(page->optStartupSetting(0));
        ClickOption(page->optStartup_Fixdisplay(0));
        QComboBox* splits = page->cmbStartup_Fixisplay(0);
        ASSERT_TRUE(splits->isEnabled());
        EXPECT_FALSE(page->cmbStartup_Fixisplay(1)->isEnabled());
        splits->setCurrentIndex(3);
        emit splits->activated(3);
        EXPECT_EQ(window.get()->Layouts().edit.defaultStart.iStartSplit, 9);

        EXPECT_TRUE(window.get()->Save().SaveCheck());
        window.get()->Exit().Terminate();
        WaitFor([&] { return window.get()->Exit().CurrentPhase() == ExitFlow::Phase::Ended; }, 20s);
    }
    Form_COM::Unload();
    ASSERT_EQ(Module_DB_Access::InitialDB(), 1);
    db::Connection& file = Module_DB_Access::SharedConnection();
    {
        db::RowReader row(file,
                          "SELECT iForm_MainViewer, iForm_EMapView, bFixStart, bSEQStart, iFixDisplayMode, "
                          "iStartSplit FROM DefaultStart WHERE sOwner = ?",
                          {owner});
        ASSERT_TRUE(row.Step());
        EXPECT_EQ(row.Column(0).ToInt16(), 0);
        EXPECT_EQ(row.Column(1).ToInt16(), 1);
        EXPECT_NE(row.Column(2).ToInt16(), 0);
        EXPECT_EQ(row.Column(3).ToInt16(), 0);
        EXPECT_EQ(row.Column(4).ToInt16(), 0);
        EXPECT_EQ(row.Column(5).ToInt16(), 9);
    }
    {
        db::RowReader row(file, "SELECT Form_VideoWall, Form_EMapView FROM ScreenLayout");
        ASSERT_TRUE(row.Step());
        EXPECT_EQ(row.Column(0).ToText(), "2,-1");
        EXPECT_EQ(row.Column(1).ToInt16(), 1);
    }
    {
        db::RowReader row(file,
                          "SELECT iDS_DisplayMode FROM VideoWall WHERE sLoginUser = ? AND VideoWallIndex = 0",
                          {owner});
        ASSERT_TRUE(row.Step());
        EXPECT_EQ(row.Column(0).ToInt16(), 1);
    }
    Module_DB_Access::ReleaseDBObject();
    ::unsetenv("LC_ALL");
}

}  // namespace defaultstartpagetest
