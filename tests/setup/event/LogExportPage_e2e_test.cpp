// The log export page in Harlowe's own window, offscreen, on a real
// database file holding events and system-log rows: each tab exports
// through the folder chooser into a temporary folder, as a database file
// and as CSV, and each file read back holds the database's rows.
#include "setup/event/Form_LogExportPage.h"
#include "tests/setup/ui/SetupWindowSupport.h"

#include "common/config/Module_DB_Access_EventLog.h"
#include "common/config/Module_DB_Access_SystemLog.h"
#include "common/host/Form_COM.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "setup/shell/Form_Initial.h"
#include "tests/common/config/ConfigDbTest.h"
#include "tests/setup/event/MdbReadBack.h"
#include "tests/support/TempAppPath.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QHeaderView>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

namespace logexportpagetest {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using setupwindowtest::WaitFor;

// The page opens the chooser itself and hands out no pointer, so the test looks for it among the
// application's top-level widgets. Hidden dialogs are passed over; null means that none is on
// screen yet, which is what the waiting loops poll for.
QFileDialog* ShownFolderChooser() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<QFileDialog*>(w); found && found->isVisible()) return found;
    return nullptr;
}

// Same search for a message box. The visibility check matters after close(): a closed box can stay
// in the widget list until it is deleted, and must not be taken for a new message.
QMessageBox* ShownBox() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) return box;
    return nullptr;
}

// A click on the box itself, left of its caption.
void ClickBox(QCheckBox* box) {
    // The point lies 6 pixels from the left edge at half height, on the tick mark. The middle of a
    // wide box can lie beyond its caption, where a click need not toggle it.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
}

// Clicks the button, picks folder in the chooser and → the text of the
// message that closes the export.
std::string ExportThroughChooser(QPushButton* button, const fs::path& folder) {
    // The click has to return before the chooser can be driven from here, so a page that ran the
    // chooser in its own nested event loop would block on this line.
    QTest::mouseClick(button, Qt::LeftButton);
    // Failures come back as text, so the caller's comparison with the expected message fails and
    // prints the step that was not reached.
    if (!WaitFor([] { return ShownFolderChooser() != nullptr; }, 5s)) return "no chooser";
    QFileDialog* chooser = ShownFolderChooser();
    chooser->setDirectory(QString::fromStdString(folder.string()));
    // QFileDialog redeclares accept() as protected, while QDialog has it public. The call through
    // the base is virtual, so the file dialog's own accept() still runs and takes the folder.
    static_cast<QDialog*>(chooser)->accept();
    if (!WaitFor([] { return ShownBox() != nullptr; }, 60s)) return "no message";
    QMessageBox* box = ShownBox();
    // The text is copied before close(), because a box may be deleted once it is closed. Closing
    // it also keeps the next export from finding this message instead of its own.
    const std::string text = box->text().toStdString();
    box->close();
    return text;
}

// The one file of the folder named with prefix and extension.
std::string FileNamed(const fs::path& dir, const std::string& prefix, const std::string& extension) {
    // Stays empty when nothing matches. With several matches the last one visited wins, in no
    // fixed order, so a test may export only once per prefix and extension into a folder. The
    // extension includes its dot, which keeps the .mdb and .csv exports apart.
    std::string found;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().rfind(prefix, 0) == 0 && e.path().extension() == extension)
            found = e.path().string();
    return found;
}

// Binary mode keeps the "\r\n" line ends as they are in the file. When there is no such file the
// result is an empty string, so the comparison in the test fails instead of throwing.
std::string OnlyFile(const fs::path& dir, const std::string& prefix) {
    std::ifstream in(FileNamed(dir, prefix, ".csv"), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class LogExportPageWindowTest : public testsupport::ConfigDbTest {
protected:
    // The rows are stored before the window is made, so the page finds them when it is first
    // opened.
    void SetUp() override {
        ConfigDbTest::SetUp();
        // A zone without offset or summer time makes the expected times the same on every machine:
        // 1'767'225'600 reads as 2026-01-01 00:00:00.
        modTimeZone::SetRuleSource([] { return std::string("UTC0"); });
        // What the main client logged: events of two recorders, operator actions.
        using Module_DB_Access::SetEventLog;
        // Exactly midnight, the edge case of the time format: both exports are expected to give
        // "2026-01-01" without a time. The next event, 61 seconds later, gives "2026-01-01
        // 00:01:01".
        ASSERT_EQ(SetEventLog("MD", 1, 3, 1'767'225'600, 0, 0, 0, 0, "", 0, 0, 0, -1), 1);
        ASSERT_EQ(SetEventLog("DI", 2, 1, 1'767'225'661, 4, 0, 0, 0, "", 0, 0, 0, -1), 1);
        ASSERT_EQ(SetEventLog("TRIPLE_WIRE", 1, 64, 1'767'229'200, 9, 0, 0, 0, "", 0, 0, 0, -1), 1);
        // The apostrophe has to survive the database and the user filter; the comma and quotes of
        // the next row have to survive the CSV form.
        ASSERT_EQ(Module_DB_Access::SaveSystemLog(1'767'225'700, "Ann O'Hara", "Open Caddow Feltmark"), 1);
        ASSERT_EQ(Module_DB_Access::SaveSystemLog(1'767'225'800, "Ann O'Hara", "Log out, then \"in\""), 1);
        window = std::make_unique<setupwindowtest::RealSetupWindow>();
        ASSERT_TRUE(window->shown());
    }
    // Message boxes go first, then the window, and the base fixture's teardown comes last, so the
    // window is gone before what the base set up is taken down.
    void TearDown() override {
        while (QMessageBox* box = ShownBox()) box->close();
        window.reset();
        Form_COM::Unload();
        modTimeZone::SetRuleSource({});
        ConfigDbTest::TearDown();
    }

    std::unique_ptr<setupwindowtest::RealSetupWindow> window;
    testsupport::TempDir out;
};

TEST_F(LogExportPageWindowTest, BothTabsExportTheDatabaseRowsIntoTheChosenFolder) {
    window->get()->OpenPage(LogExport::kPage);
    Form_LogExportPage* page = Form_LogExportPage::Of(*window->get());
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(window->get()->ShownPage(), LogExport::kPage);
    EXPECT_EQ(page->SSTab_Export()->currentIndex(), 0);
    EXPECT_TRUE(page->Chk_SelectAll()->isChecked());
    EXPECT_EQ(page->Grid_Zelmlist()->rowCount(), 1);
    EXPECT_TRUE(page->Cmd_Export()->isEnabled());
    EXPECT_TRUE(page->Opt_Export(0)->isChecked()) << "the database form first";
    EXPECT_TRUE(page->Opt_ExportLog(0)->isChecked());

    EXPECT_EQ(ExportThroughChooser(page->Cmd_Export(), out.path()), Module_PublicFunction::GetLangText(746));
    EXPECT_TRUE(page->SSTab_Export()->isEnabled());
    const std::string events = FileNamed(out.path(), "Event_Export_", ".mdb");
    ASSERT_FALSE(events.empty());
    // Without the command-line reader the test still proves that the file was made, but not what
    // it holds.
    if (mdbreadback::Available()) {
        EXPECT_EQ(
            mdbreadback::Rows(events, "EVENTLOG"),
            (std::vector<std::vector<std::string>>{{"2026-01-01", "1", "3", "MD", "0"},
                                                   {"2026-01-01 00:01:01", "2", "1", "DI", "4"},
                                                   {"2026-01-01 01:00:00", "1", "64", "TRIPLE_WIRE", "9"}}));
    } else {
        std::cerr << mdbreadback::kMissing << "\n";
    }

    QTest::mouseClick(page->Opt_Export(1), Qt::LeftButton);
    ASSERT_TRUE(page->Opt_Export(1)->isChecked());
    EXPECT_EQ(ExportThroughChooser(page->Cmd_Export(), out.path()), Module_PublicFunction::GetLangText(745));
    EXPECT_TRUE(page->SSTab_Export()->isEnabled());
    EXPECT_EQ(OnlyFile(out.path(), "Event_Export_"),
              "EventTime,Zelm,CH,Event_Mode,TriggerID\r\n"
              "2026-01-01,1,3,MD,0\r\n"
              "2026-01-01 00:01:01,2,1,DI,4\r\n"
              "2026-01-01 01:00:00,1,64,TRIPLE_WIRE,9\r\n");

    page->SSTab_Export()->setCurrentIndex(1);
    QTableWidget* preview = page->Grid_SystemLog();
    // This preview has no user condition yet, so it checks a lower bound; once the user is picked,
    // the count must be exactly 2.
    ASSERT_GE(preview->rowCount(), 2) << "the newest rows of every user";
    ClickBox(page->Chk_LogCondition(1));
    const int ann = page->Cmb_UserSelect()->findText(QStringLiteral("Ann O'Hara"));
    ASSERT_GE(ann, 0);
    page->Cmb_UserSelect()->setCurrentIndex(ann);
    QTest::mouseClick(page->Cmd_Preview(), Qt::LeftButton);
    ASSERT_EQ(preview->rowCount(), 2);
    EXPECT_FALSE(preview->horizontalHeader()->isHidden());
    // Row 0 is the newest entry: 200 seconds after midnight comes before 100. The exports below
    // keep this order.
    EXPECT_EQ(preview->item(0, 2)->text().toStdString(), "Log out, then \"in\"");

    EXPECT_EQ(ExportThroughChooser(page->Cmd_ExportLog(), out.path()),
              Module_PublicFunction::GetLangText(746));
    const std::string log = FileNamed(out.path(), "SystemLog_Export_", ".mdb");
    ASSERT_FALSE(log.empty());
    if (mdbreadback::Available()) {
        EXPECT_EQ(mdbreadback::Rows(log, "SYSTEMLOG"),
                  (std::vector<std::vector<std::string>>{
                      {"2026-01-01 00:03:20", "Ann O'Hara", "Log out, then \"in\""},
                      {"2026-01-01 00:01:40", "Ann O'Hara", "Open Caddow Feltmark"}}));
    }

    QTest::mouseClick(page->Opt_ExportLog(1), Qt::LeftButton);
    EXPECT_EQ(ExportThroughChooser(page->Cmd_ExportLog(), out.path()),
              Module_PublicFunction::GetLangText(745));
    // A field with a comma or quotes is put in quotes and its inner quotes are doubled, so "in"
    // becomes ""in"" and the closing quote makes three. The apostrophe needs no quoting.
    EXPECT_EQ(OnlyFile(out.path(), "SystemLog_Export_"),
              "LogTime,User,Description\r\n"
              "2026-01-01 00:03:20,Ann O'Hara,\"Log out, then \"\"in\"\"\"\r\n"
              "2026-01-01 00:01:40,Ann O'Hara,Open Caddow Feltmark\r\n");

    // A preview that finds nothing leaves not even the titles.
    ClickBox(page->Chk_LogCondition(0));
    // Both days lie years after the 2026 rows, so the date condition shuts out each of them.
    page->DatePicker(1, 0)->setDate(QDate(2030, 1, 1));
    page->DatePicker(1, 1)->setDate(QDate(2030, 1, 2));
    QTest::mouseClick(page->Cmd_Preview(), Qt::LeftButton);
    EXPECT_EQ(preview->rowCount(), 0);
    EXPECT_TRUE(preview->horizontalHeader()->isHidden());
    // The message is waited for, as it need not be up when the click returns. It is left open here
    // and closed by TearDown.
    ASSERT_TRUE(WaitFor([] { return ShownBox() != nullptr; }, 5s));
    EXPECT_EQ(ShownBox()->text().toStdString(), Module_PublicFunction::GetLangText(744));
}

}  // namespace logexportpagetest
