// The main client's start on its real parts, offscreen: the instance lock
// against a database that a second start would have upgraded, the whole
// start from typed credentials to the main window with two simulated
// recorders configured, and the start on a new installation.
#include "client/startup/ClientStart.h"
#include "tests/support/FileBytes.h"

#include "client/startup/StandInWindows.h"
#include "common/config/Module_DB_Access.h"
#include "common/config/Module_DB_Access_Users.h"
#include "common/host/Form_COM.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/DeviceArray.h"
#include "common/runtime/clsOSInfo.h"
#include "common/ui/Form_Login.h"
#include "tests/client/startup/StartupFakes.h"
#include "tests/client/startup/TwoRecorderStation.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <chrono>
#include <fstream>

namespace fs = std::filesystem;
using startuptest::WaitFor;
using namespace std::chrono_literals;
using ::testing::ElementsAre;

namespace {

fs::path DatabaseFile() {
    return fs::path(g_AppPath) / "Database" / "Database.mdb";
}

fs::path BuiltTemplate() {
    return fs::path(CADDOW_BIN_DIR) / "Database" / "Database.mdb.tmp";
}

}  // namespace

TEST(ClientStart, ASecondInstanceEndsWithItsNoticeAndLeavesTheDatabaseAsItWas) {
    // A database of an older structure: the first instance's start would
    // upgrade it; a second start must not even open it.
    fs::create_directories(DatabaseFile().parent_path());
    fs::copy_file(BuiltTemplate(), DatabaseFile().parent_path() / "Database.mdb.tmp");
    const auto script = fs::path(g_AppPath) / "old.sql";
    std::ofstream(script) << "CREATE TABLE BasicDefault (sBrand TEXT, iLanguage SMALLINT, sDBVer TEXT);\n"
                             "INSERT INTO BasicDefault VALUES ('Caddow', 1, '1.0.0.4');\n";
    db::BuildDatabase(DatabaseFile(), Module_DB_Access::kShippedDatabasePassword, {script});
    const std::string before = testsupport::FileBytes(DatabaseFile());
    const auto folderBefore =
        std::distance(fs::directory_iterator(DatabaseFile().parent_path()), fs::directory_iterator());

    InstanceLock running(InstanceLock::kMainClientFile);
    ASSERT_EQ(running.Take(g_AppPath), InstanceLock::State::kHeld);
    startuptest::MessageLog messages;
    ::setenv("LC_ALL", "C", 1);
    StandInWindows windows;
    {
        ClientStart start(windows);
        EXPECT_EQ(start.Begin(), 0);
        EXPECT_FALSE(start.loading().isVisible());
    }
    ::unsetenv("LC_ALL");
    EXPECT_THAT(messages.shown, ElementsAre("Program has been opened !"));
    EXPECT_EQ(testsupport::FileBytes(DatabaseFile()), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(DatabaseFile().parent_path()), fs::directory_iterator()),
              folderBefore)
        << "no backup, no journal, no lock beside the database";
    EXPECT_FALSE(Form_COM::Existing());
}

TEST(ClientStart, TypedCredentialsOpenTheMainWindowOfAStationWithTwoRecorders) {
    // Two recorders, and a database that names both and one user.
    startuptest::TwoRecorderStation station;
    ASSERT_TRUE(station.Start());

    StandInWindows windows;
    {
        ClientStart start(windows);
        ASSERT_FALSE(start.Begin().has_value());
        Form_Loading& loading = start.loading();
        EXPECT_TRUE(loading.isVisible());
        EXPECT_FALSE(Form_COM::Existing()) << "the component host comes after the window's first paint";
        ASSERT_TRUE(WaitFor([] { return Form_COM::Existing() != nullptr; }, 20s));

        ASSERT_TRUE(
            WaitFor([&] { return loading.loginDialog() && loading.loginDialog()->isVisible(); }, 20s));
        EXPECT_TRUE(Form_COM::Existing());
        EXPECT_FALSE(loading.Timer100().isActive()) << "no step while the dialog is open";
        EXPECT_EQ(loading.Load_Desp()->text(), "Open Login Frame ...");
        Form_Login* login = loading.loginDialog();
        QTest::keyClicks(login->txtLogin(0), "alice");
        QTest::keyClicks(login->txtLogin(1), "Gate-42");
        QTest::keyClick(login->txtLogin(1), Qt::Key_Return);

        // Bounded wait; the start-up's own pace is measured by the benchmark.
        ASSERT_TRUE(WaitFor([&] { return !loading.isVisible(); }, 10s));
        EXPECT_EQ(loading.logic().step(), 0);
        ASSERT_NE(windows.mainWindow(), nullptr);
        EXPECT_TRUE(windows.mainWindow()->isVisible());
        EXPECT_EQ(windows.mainWindow()->windowTitle(), "Caddow Feltmark");
        EXPECT_EQ(g_LoginUser, "alice");
        EXPECT_TRUE(startuptest::RunningMarker());
        EXPECT_EQ(g_DeviceArray.size(), 2u);

        db::Recordset rs;
        rs.OpenQuery(Module_DB_Access::SharedConnection(), "SELECT * FROM SystemLog");
        ASSERT_EQ(rs.RecordCount(), 1);
        rs.MoveFirst();
        EXPECT_EQ(rs.Field("User").ToText(), "alice");
        EXPECT_EQ(rs.Field("Description").ToText(), "Open Caddow Feltmark");
        // The stand-ins said what this build leaves to the windows still to come.
        EXPECT_THAT(startuptest::SystemLog(),
                    ::testing::HasSubstr("The service window is not part of this build"));
    }
    Form_COM::Unload();
}

// A new installation: a folder holding nothing, the programs' files beside
// the program. The start counts the screens for the system information, and
// the start-up window shows its picture over the whole window around its
// texts, not the copy of the desktop beneath (black where there is none).
TEST(ClientStart, OnANewInstallationTheStartupWindowShowsItsPictureAndTheScreensAreCounted) {
    AppGlobals::SetProgramFolder(CADDOW_BIN_DIR);
    const QImage picture(
        QString::fromStdString((fs::path(CADDOW_BIN_DIR) / "Images" / "Loading.gif").string()));
    StandInWindows windows;
    {
        ClientStart start(windows);
        EXPECT_EQ(clsOSInfo().GetScreenCount(), QGuiApplication::screens().size());
        ASSERT_FALSE(start.Begin().has_value());
        Form_Loading& loading = start.loading();
        ASSERT_TRUE(loading.isVisible());
        ASSERT_EQ(picture.size(), loading.size()) << "the start-up picture fills the window";
        const QImage shown = loading.grab().toImage();
        // Away from the texts: the corners, the band above them, the sides.
        const int w = loading.width();
        const int h = loading.height();
        for (const QPoint at : {QPoint(4, 4), QPoint(w - 5, 4), QPoint(w / 2, 40), QPoint(12, h / 2),
                                QPoint(w - 13, h - 5), QPoint(4, h - 5)})
            EXPECT_EQ(shown.pixelColor(at), picture.pixelColor(at)) << at.x() << "," << at.y();
        ASSERT_TRUE(WaitFor([&] { return !loading.isVisible(); }, 20s));
    }
    Form_COM::Unload();
}
