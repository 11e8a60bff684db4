// The main client as a program: a station with a recorder and no users runs
// its start-up to the main window as the built-in user, and a request to end
// takes the running marker with it.
#include "common/config/Module_DB_Access.h"
#include "tests/support/ProgramRunner.h"
#include "tests/support/TempAppPath.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <csignal>
#include <thread>

namespace fs = std::filesystem;

TEST(FeltmarkProgram, RunsItsStartupAsTheBuiltInUserAndEndsWithoutItsRunningMarker) {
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
    const auto status = child.Wait(std::chrono::seconds(60));
    ASSERT_TRUE(status.has_value());
    ASSERT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 0);
    EXPECT_FALSE(fs::exists(marker));

    db::Connection c;
    ASSERT_EQ(c.Open(file, Module_DB_Access::kShippedDatabasePassword), db::OpenStatus::kOpen);
    db::Recordset rs;
    rs.OpenQuery(c, "SELECT * FROM SystemLog");
    // The start's line, then the main viewer's opening.
    ASSERT_EQ(rs.RecordCount(), 2);
    rs.MoveFirst();
    EXPECT_EQ(rs.Field("User").ToText(), "Anonymous_Freeuser");
    EXPECT_EQ(rs.Field("Description").ToText(), "Open Caddow Feltmark");
    rs.MoveNext();
    EXPECT_EQ(rs.Field("User").ToText(), "Anonymous_Freeuser");
    EXPECT_EQ(rs.Field("Description").ToText(), "Open Live Monitor");
}
