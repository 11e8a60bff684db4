// The main client as a program: a station with a recorder and no users (the
// database alone in its folder) runs its start-up to the main window as the
// built-in user, on the pictures beside the program, and a request to end
// (SIGTERM) takes the exit sequence: the close is logged, the running marker
// goes, and the program ends with 0.
#include "common/config/Module_DB_Access.h"
#include "tests/support/ProgramRunner.h"
#include "tests/support/TempAppPath.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <csignal>
#include <thread>

namespace fs = std::filesystem;

namespace {

// Starts the program on a station with one recorder (and `setting`, a
// statement on its database, when not null), waits for its main windows and
// ends it with SIGTERM.
void RunAndTerminate(const char* setting) {
    testsupport::TempDir home;
    const auto file = home.path() / "Database" / "Database.mdb";
    fs::create_directories(file.parent_path());
    fs::copy_file(fs::path(CADDOW_BIN_DIR) / "Database" / "Database.mdb.tmp", file);
    {
        db::Connection c;
        ASSERT_EQ(c.Open(file, Module_DB_Access::kShippedDatabasePassword), db::OpenStatus::kOpen);
        c.Execute(
            "INSERT INTO Zelm (iZelm_Num, sZelm_Name, sZelm_IP, iZelm_Maxchannel, sZelm_DeviceType, "
            "iSub_Channel, "
            "sSub_CH_IP) VALUES (1, 'Gate', '127.0.0.2', 1, 'CaddowVorn', 1, '127.0.0.2')");
        if (setting) {
            ASSERT_EQ(c.Execute(setting), 1) << setting;
        }
    }
    testsupport::ChildProgram child(
        testsupport::BuiltProgram("Feltmark"), {},
        {{"QT_QPA_PLATFORM", "offscreen"}, {"CADDOW_HOME", home.path().string()}});
    ASSERT_TRUE(child.started());
    const auto marker = home.path() / "Running.txt";
    for (int i = 0; i < 600 && !fs::exists(marker); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));  // waits for the child, bounded
    }
    ASSERT_TRUE(fs::exists(marker)) << "the main windows opened";
    child.Signal(SIGTERM);
    const auto signalled = std::chrono::steady_clock::now();
    const auto status = child.Wait(std::chrono::seconds(60));
    EXPECT_LT(std::chrono::steady_clock::now() - signalled, std::chrono::seconds(10));
    ASSERT_TRUE(status.has_value());
    ASSERT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 0);
    EXPECT_FALSE(fs::exists(marker));

    db::Connection c;
    ASSERT_EQ(c.Open(file, Module_DB_Access::kShippedDatabasePassword), db::OpenStatus::kOpen);
    db::Recordset rs;
    rs.OpenQuery(c, "SELECT * FROM SystemLog");
    // The start's line, the main viewer's opening, the exit's line.
    ASSERT_EQ(rs.RecordCount(), 3);
    rs.MoveFirst();
    EXPECT_EQ(rs.Field("User").ToText(), "Anonymous_Freeuser");
    EXPECT_EQ(rs.Field("Description").ToText(), "Open Caddow Feltmark");
    rs.MoveNext();
    EXPECT_EQ(rs.Field("User").ToText(), "Anonymous_Freeuser");
    EXPECT_EQ(rs.Field("Description").ToText(), "Open Live Monitor");
    rs.MoveNext();
    EXPECT_EQ(rs.Field("User").ToText(), "Anonymous_Freeuser");
    EXPECT_EQ(rs.Field("Description").ToText(), "Close Caddow Feltmark");
    // The folder holds no pictures: the program found its own beside it.
    const std::string log = testsupport::LogText(home.path());
    EXPECT_EQ(log.find("could not be loaded"), std::string::npos) << log;
}

}  // namespace

TEST(FeltmarkProgram, RunsItsStartupAsTheBuiltInUserAndEndsWithoutItsRunningMarker) {
    RunAndTerminate(nullptr);
}

// Offscreen there is no system tray: the request to start in the tray is
// refused, the main viewer opens, and the program still ends the same way.
TEST(FeltmarkProgram, AskedToStartInTheTrayWithoutOneItOpensTheMainViewerAndStillEnds) {
    RunAndTerminate("UPDATE BasicDefault SET bStartupToHide = 1");
}
