#include "common/config/Module_DB_Access.h"
#include "tests/support/ProgramRunner.h"
#include "tests/support/TempAppPath.h"

#include <gtest/gtest.h>

#include <csignal>
#include <thread>

TEST(FeltmarkProgram, TheFirstStartCreatesTheDatabaseFromTheTemplate) {
    testsupport::TempDir home;
    const auto folder = home.path() / "Database";
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(std::filesystem::path(CADDOW_BIN_DIR) / "Database" / "Database.mdb.tmp",
                               folder / "Database.mdb.tmp");
    testsupport::ChildProgram child(
        testsupport::BuiltProgram("Feltmark"), {},
        {{"QT_QPA_PLATFORM", "offscreen"}, {"CADDOW_HOME", home.path().string()}});
    ASSERT_TRUE(child.started());
    const auto file = folder / "Database.mdb";
    for (int i = 0; i < 600 && !std::filesystem::exists(file); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));  // waits for the child, bounded
    }
    child.Signal(SIGTERM);
    ASSERT_TRUE(child.Wait(std::chrono::seconds(60)).has_value());
    ASSERT_TRUE(std::filesystem::exists(file));
    db::Connection c;
    EXPECT_EQ(c.Open(file, Module_DB_Access::kShippedDatabasePassword), db::OpenStatus::kOpen);
}

TEST(FeltmarkProgram, ANewInstallationFolderStartsFromTheTemplateBesideTheProgram) {
    testsupport::TempDir home;  // empty: no template of its own
    testsupport::ChildProgram child(
        testsupport::BuiltProgram("Feltmark"), {},
        {{"QT_QPA_PLATFORM", "offscreen"}, {"CADDOW_HOME", home.path().string()}});
    ASSERT_TRUE(child.started());
    const auto file = home.path() / "Database" / "Database.mdb";
    for (int i = 0; i < 600 && !std::filesystem::exists(file); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));  // waits for the child, bounded
    }
    child.Signal(SIGTERM);
    ASSERT_TRUE(child.Wait(std::chrono::seconds(60)).has_value());
    db::Connection c;
    EXPECT_EQ(c.Open(file, Module_DB_Access::kShippedDatabasePassword), db::OpenStatus::kOpen);
    EXPECT_TRUE(c.TableExists("EventLog"));
}
