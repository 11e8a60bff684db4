#include "common/config/Module_DB_Access.h"
#include "tests/support/ProgramRunner.h"
#include "tests/support/TempAppPath.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <csignal>
#include <fstream>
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

// CADDOW_HOME names a folder that cannot be made: before any window the
// operator is told so in the system's language, with the log's place (the
// report goes to standard error too, where a terminal or a service manager
// keeps it), and the main client ends with a failure.
TEST(FeltmarkProgram, AnInstallationFolderThatCannotBeWrittenIsReportedAndTheClientEnds) {
    testsupport::TempDir place;
    std::ofstream(place.path() / "occupied") << "a file where a folder should be";
    const auto home = place.path() / "occupied" / "Caddow";
    const auto printed = place.path() / "stderr.txt";
    testsupport::ChildProgram child(testsupport::BuiltProgram("Feltmark"), {},
                                    {{"QT_QPA_PLATFORM", "offscreen"},
                                     {"CADDOW_HOME", home.string()},
                                     {"LC_ALL", ""},
                                     {"LC_MESSAGES", ""},
                                     {"LANG", "de_DE.UTF-8"}},
                                    printed.string());
    ASSERT_TRUE(child.started());
    const std::string report =
        "In den Installationsordner kann nicht geschrieben werden.\n\n"
        "Das Programm wird beendet. Einzelheiten stehen im Protokoll:\n" +
        (home / "log").string();
    auto output = [&printed] {
        std::ifstream in(printed);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    for (int i = 0; i < 600 && output().find(report) == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));  // waits for the child, bounded
    }
    ASSERT_NE(output().find(report), std::string::npos) << output();
    // The report waits for the operator; a request to end closes it.
    child.Signal(SIGTERM);
    const auto status = child.Wait(std::chrono::seconds(60));
    ASSERT_TRUE(status.has_value());
    ASSERT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 1) << "the main client does not start";
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(place.path()),
                            std::filesystem::directory_iterator()),
              2)
        << "nothing but the file in the way and the captured output";
}
