// The main client started on a database of an older structure: a request
// to end during the start-up, and a kill in the middle of the upgrade.
#include "common/config/Module_DB_Access.h"
#include "common/runtime/AppGlobals.h"
#include "common/startup/StartupDatabase.h"
#include "tests/support/ProgramRunner.h"
#include "tests/support/TempAppPath.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <csignal>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

// More rows make the upgrade's filling of the new file last longer, which gives the kill time to
// land inside it.
constexpr int kEvents = 20'000;

// An installation folder holding the built template and a Database.mdb of
// an older version with kEvents events.
fs::path OldInstallation(const testsupport::TempDir& home) {
    const auto folder = home.path() / "Database";
    fs::create_directories(folder);
    fs::copy_file(fs::path(CADDOW_BIN_DIR) / "Database" / "Database.mdb.tmp", folder / "Database.mdb.tmp");
    const auto script = home.path() / "old.sql";
    // The temporary stream is closed at the end of this statement, so the script is complete on
    // disk before BuildDatabase reads it. The recursive query counts i from 1 to kEvents; i =
    // 20000 gives Zelm 1, CH 33 and TimeStamp 20000.
    std::ofstream(script) << "CREATE TABLE BasicDefault (sBrand TEXT, sSystemName TEXT, iLanguage SMALLINT, "
                             "sDBVer TEXT);\n"
                             "INSERT INTO BasicDefault VALUES ('Caddow', 'Old site', 1, '1.0.0.4');\n"
                             "CREATE TABLE EventLog (Event_Mode TEXT, Zelm SMALLINT, CH SMALLINT, "
                             "TimeStamp INTEGER);\n"
                             "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
                          << kEvents
                          << ") INSERT INTO EventLog SELECT 'MD', 1 + i % 16, 1 + i % 64, i FROM n;\n";
    db::BuildDatabase(folder / "Database.mdb", Module_DB_Access::kShippedDatabasePassword, {script});
    return folder / "Database.mdb";
}

std::string Version(const fs::path& file) {
    db::Connection c;
    // EXPECT, since ASSERT cannot be used in a function that returns a value: a failed open is
    // recorded and the query is still tried.
    EXPECT_EQ(c.Open(file, Module_DB_Access::kShippedDatabasePassword), db::OpenStatus::kOpen);
    db::Recordset rs;
    rs.OpenQuery(c, "SELECT sDBVer FROM BasicDefault");
    return rs.Field("sDBVer").ToText();
}

int32_t Events(const fs::path& file) {
    db::Connection c;
    EXPECT_EQ(c.Open(file, Module_DB_Access::kShippedDatabasePassword), db::OpenStatus::kOpen);
    db::Recordset rs;
    rs.OpenQuery(c, "SELECT COUNT(*) AS n FROM EventLog");
    return rs.Field("n").ToInt32();
}

// A set makes the comparison independent of the order in which the directory lists its files.
std::set<std::string> Files(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename());
    return names;
}

testsupport::ChildProgram StartClient(const testsupport::TempDir& home) {
    return testsupport::ChildProgram(
        testsupport::BuiltProgram("Feltmark"), {},
        {{"QT_QPA_PLATFORM", "offscreen"}, {"CADDOW_HOME", home.path().string()}});
}

}  // namespace

TEST(FeltmarkUpgrade, ASigtermAtTheStartEndsTheProgramBeforeItUpgrades) {
    testsupport::TempDir home;
    const auto file = OldInstallation(home);
    auto child = StartClient(home);
    ASSERT_TRUE(child.started());
    child.Signal(SIGTERM);  // held until the program listens for it
    const auto status = child.Wait(std::chrono::seconds(60));
    ASSERT_TRUE(status.has_value());
    // A process ended by the signal itself would fail here; the program has to handle SIGTERM and
    // return from its own exit.
    ASSERT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 0);
    EXPECT_EQ(Version(file), "1.0.0.4") << "the upgrade waits for the next start";
    // The exact set also rules out a conversion file left behind.
    EXPECT_EQ(Files(file.parent_path()), (std::set<std::string>{"Database.mdb", "Database.mdb.tmp"}));
}

TEST(FeltmarkUpgrade, AKillDuringTheUpgradeLosesNothingAndTheNextStartCompletesIt) {
    testsupport::TempDir home;
    const auto file = OldInstallation(home);
    const auto convert = file.parent_path() / "Database_Convert.mdb";
    {
        auto child = StartClient(home);
        ASSERT_TRUE(child.started());
        // The kill comes while the new file is being filled.
        bool seen = false;
        // The assignment in the condition keeps the last look, so `seen` tells whether the file
        // appeared or the 20,000 turns of at least 1 ms each ran out.
        for (int i = 0; i < 20'000 && !(seen = fs::exists(convert)); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));  // waits for the child, bounded
        EXPECT_TRUE(seen);
        // SIGKILL cannot be caught, so the client gets no chance to finish or tidy up.
        child.Signal(SIGKILL);
        // Waiting for the end ensures that the client no longer writes when the events are
        // counted.
        ASSERT_TRUE(child.Wait(std::chrono::seconds(10)).has_value());
    }
    // Either the old file or the whole new one: every event is there.
    EXPECT_EQ(Events(file), kEvents);

    // The next start is played in this process, on the same installation folder, by calling the
    // start-up step directly. `upgraded` begins at 0, so the 1 expected below must come from this
    // call.
    g_AppPath = home.path().string();
    int32_t upgraded = 0;
    StartupDatabase::OpenConfiguration(nullptr, &upgraded);
    EXPECT_EQ(upgraded, 1);
    // Lets go of this process's own database object before the helpers open the file on their own
    // connections.
    Module_DB_Access::ReleaseDBObject();
    EXPECT_EQ(Version(file), Module_DB_Access::kDatabaseVersion);
    EXPECT_EQ(Events(file), kEvents);
    // The killed run left its half-filled file here; the completed upgrade must not leave one.
    EXPECT_FALSE(fs::exists(convert));
}
