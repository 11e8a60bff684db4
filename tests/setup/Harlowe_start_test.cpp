// The setup program as a program, offscreen, on one installation folder: a
// fresh folder opens the window without a login, with its pictures, and
// writes one "Open Harlowe" row, and SIGTERM leaves through the exit; a second copy tells
// "Program has been opened !" and ends without touching the database; the
// lock of a killed copy is taken over; the main client runs beside it.
#include "common/config/Module_DB_Access.h"
#include "tests/support/ProgramRunner.h"
#include "tests/support/TempAppPath.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Polls `done` (bounded) while the children run on their own.
template <class Done>
bool HarloweWaitFor(Done done, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(50ms);  // waits for a child, bounded
    }
    return true;
}

struct HarloweHome {
    testsupport::TempDir folder;
    fs::path Database() const { return folder.path() / "Database" / "Database.mdb"; }
    std::map<std::string, std::string> Environment() const {
        return {{"QT_QPA_PLATFORM", "offscreen"}, {"CADDOW_HOME", folder.path().string()}, {"LC_ALL", "C"}};
    }
    // The system log's rows, "user description", in order (none while the
    // database is not there).
    std::vector<std::string> SystemLog() const {
        std::vector<std::string> rows;
        std::error_code ec;
        if (!fs::exists(Database(), ec)) return rows;
        db::Connection c;
        if (c.Open(Database(), Module_DB_Access::kShippedDatabasePassword) != db::OpenStatus::kOpen)
            return rows;
        try {
            db::RowReader log(c, "SELECT User || ' ' || Description FROM SystemLog ORDER BY rowid");
            while (log.Step()) rows.push_back(log.Column(0).ToText());
        } catch (const std::exception&) {
            rows.clear();  // the template is still being put in place
        }
        return rows;
    }
    size_t Count(const std::string& row) const {
        const auto rows = SystemLog();
        return static_cast<size_t>(std::count(rows.begin(), rows.end(), row));
    }
    std::unique_ptr<testsupport::ChildProgram> Start(const std::string& program,
                                                     const std::string& errors = {}) const {
        return std::make_unique<testsupport::ChildProgram>(testsupport::BuiltProgram(program),
                                                           std::vector<std::string>{}, Environment(), errors);
    }
};

std::string ReadText(const fs::path& file) {
    std::ifstream in(file);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void ExpectEndsWithZero(testsupport::ChildProgram& child) {
    const auto status = child.Wait(30s);
    ASSERT_TRUE(status.has_value()) << "it did not end";
    ASSERT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 0);
}

}  // namespace

TEST(HarloweStart, AFreshFolderOpensWithoutLoginAndSigtermLeavesThroughTheExit) {
    const HarloweHome home;
    auto harlowe = home.Start("Harlowe");
    ASSERT_TRUE(harlowe->started());
    ASSERT_TRUE(HarloweWaitFor([&] { return home.Count("Anonymous_Freeuser Open Harlowe") == 1; }, 60s));
    harlowe->Signal(SIGTERM);
    ExpectEndsWithZero(*harlowe);
    EXPECT_EQ(home.SystemLog(), (std::vector<std::string>{"Anonymous_Freeuser Open Harlowe",
                                                          "Anonymous_Freeuser Close Harlowe"}));
    // The pictures come from beside the program: the folder held none.
    const std::string log = testsupport::LogText(home.folder.path());
    EXPECT_EQ(log.find("no window picture"), std::string::npos) << log;
    EXPECT_EQ(log.find("no picture"), std::string::npos) << log;
}

TEST(HarloweStart, ASecondCopyIsToldAndEndsTheLockOfAKilledOneIsTakenOverAndTheMainClientRunsBeside) {
    const HarloweHome home;
    auto first = home.Start("Harlowe");
    ASSERT_TRUE(HarloweWaitFor([&] { return home.Count("Anonymous_Freeuser Open Harlowe") == 1; }, 60s));

    const std::string bytes = ReadText(home.Database());
    struct stat before {};
    ASSERT_EQ(::stat(home.Database().c_str(), &before), 0);
    const fs::path told = home.folder.path() / "second.txt";
    auto second = home.Start("Harlowe", told.string());
    ASSERT_TRUE(HarloweWaitFor(
        [&] { return ReadText(told).find("Program has been opened !") != std::string::npos; }, 30s))
        << ReadText(told);
    // Its notice waits for the operator; a request to end closes it.
    second->Signal(SIGTERM);
    ExpectEndsWithZero(*second);
    struct stat after {};
    ASSERT_EQ(::stat(home.Database().c_str(), &after), 0);
    EXPECT_EQ(ReadText(home.Database()), bytes);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(home.Count("Anonymous_Freeuser Open Harlowe"), 1u);

    // The main client on the same folder, while the setup program runs.
    auto feltmark = home.Start("Feltmark");
    ASSERT_TRUE(
        HarloweWaitFor([&] { return home.Count("Anonymous_Freeuser Open Caddow Feltmark") == 1; }, 60s))
        << "the main client ran its start";
    // How it ends is its own tests' matter.
    feltmark->Signal(SIGKILL);
    ASSERT_TRUE(feltmark->Wait(10s).has_value());

    // Killed: its lock goes with it, and the next copy starts.
    first->Signal(SIGKILL);
    ASSERT_TRUE(first->Wait(10s).has_value());
    auto third = home.Start("Harlowe");
    ASSERT_TRUE(HarloweWaitFor([&] { return home.Count("Anonymous_Freeuser Open Harlowe") == 2; }, 60s));
    third->Signal(SIGTERM);
    ExpectEndsWithZero(*third);
}
