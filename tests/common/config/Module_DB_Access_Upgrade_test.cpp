#include "common/config/Module_DB_Access_Upgrade.h"

#include "common/config/Module_DB_Access.h"
#include "common/config/Module_DB_Access_BasicDefault.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "common/runtime/modTimeZone.h"
#include "common/startup/StartupDatabase.h"
#include "tests/common/config/UpgradeTest.h"
#include "tests/support/TestClock.h"

#include "common/runtime/ShutdownRequest.h"
#include "common/ui/SignalQuit.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>
#include <atomic>
#include <csignal>

#include <fstream>
#include <set>
#include <stdexcept>
#include <thread>

using namespace Module_DB_Access;
using Texts = std::vector<std::string>;

namespace {

constexpr int64_t kNowUtc = 1'700'000'000;

class RecordingProgress : public UpgradeProgress {
public:
    void Show(const std::string& title) override {
        if (failShow) throw std::runtime_error("no window");
        calls.push_back("show " + title);
    }
    void ProcessEvents() override { ++events; }
    void Close() override { calls.push_back("close"); }
    bool failShow = false;
    int events = 0;
    std::vector<std::string> calls;
};

class UpdateDatabaseTest : public testsupport::UpgradeTest {
protected:
    void SetUp() override {
        UpgradeTest::SetUp();
        clock_.SetFixed(kNowUtc);
        modTimeZone::SetRuleSource([] { return std::string("XYZ-2"); });  // two hours east of UTC
    }
    void TearDown() override {
        modTimeZone::SetRuleSource({});
        UpgradeTest::TearDown();
    }
    std::set<std::string> FolderFiles() const {
        std::set<std::string> names;
        // The lock file of the upgrade stays (removing it would race with a
        // program waiting on it); it holds nothing. The open file's
        // write-ahead log and its index are part of that file.
        for (const auto& e : std::filesystem::directory_iterator(DatabaseFolder())) {
            const std::string name = e.path().filename();
            if (name == "Database_Upgrade.lock" || name.ends_with("-wal") || name.ends_with("-shm")) continue;
            names.insert(name);
        }
        return names;
    }
    std::filesystem::path Backup() const { return DatabaseFolder() / BackupFileName(kNowUtc + 7200); }
    int32_t Start(const std::string& oldVersion) {
        BuildOldDatabase(oldVersion);
        int32_t result = 99;
        StartupDatabase::OpenConfiguration(&progress_, &result);
        return result;
    }
    // `rows` events in the old file's log, each its own identity.
    static std::string ManyEvents(int rows) {
        return "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
               std::to_string(rows) +
               ") INSERT INTO EventLog SELECT 'MD', 1 + i % 16, 1 + i % 64, 1000000 + i FROM n;";
    }
    std::vector<std::string> UpgradeLog() const {
        std::vector<std::string> lines;
        for (const auto& [source, text] : log_)
            if (source == "Module_DB_Access - UpdateDatabase") lines.push_back(text);
        return lines;
    }
    size_t UpgradeLogLines() const {
        return static_cast<size_t>(std::count_if(log_.begin(), log_.end(), [](const auto& l) {
            return l.first == "Module_DB_Access - UpdateDatabase";
        }));
    }
    RecordingProgress progress_;
    testsupport::TestClock clock_;
};

}  // namespace

TEST(DatabaseVersion, VersionsAreComparedPartByPartAsNumbers) {
    struct Case {
        const char* stored;
        bool upgrade;
        bool full;
        bool newer;
    };
    for (const Case c : {Case{"1.0.0.32", false, false, false}, Case{"1.0.0.31", true, true, false},
                         Case{"", true, true, false}, Case{"1.0.0.4", true, true, false},
                         Case{"1.0.0.100", false, false, true}, Case{"1.0.0.33", false, false, true},
                         Case{"2.0", false, false, true}, Case{"1.0", true, true, false},
                         Case{"1.0.0.32.1", false, false, true}, Case{"1.0.0.31b", true, true, false},
                         Case{"1.0.0.032", false, false, false}}) {
        EXPECT_EQ(NeedsUpgrade(c.stored), c.upgrade) << c.stored;
        EXPECT_EQ(IsFullConversion(c.stored), c.full) << c.stored;
        EXPECT_EQ(IsNewerVersion(c.stored), c.newer) << c.stored;
    }
    EXPECT_EQ(CompareDatabaseVersions("1.0.0.32", "1.0.0.032"), 0);
    EXPECT_LT(CompareDatabaseVersions("1.0.0.9", "1.0.0.10"), 0);
}

TEST_F(UpdateDatabaseTest, TheCurrentVersionIsLeftUntouched) {
    std::filesystem::copy_file(TemplateFile(), DatabaseFile());
    // The first open puts the file into the write-ahead-log mode once.
    ASSERT_EQ(InitialDB(), 1);
    CloseDB();
    const auto before = std::filesystem::last_write_time(DatabaseFile());
    int32_t result = 99;
    EXPECT_EQ(StartupDatabase::OpenConfiguration(&progress_, &result), 1);
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(progress_.calls.empty());
    EXPECT_EQ(FolderFiles(), (std::set<std::string>{"Database.mdb", "Database.mdb.tmp"}));
    EXPECT_EQ(std::filesystem::last_write_time(DatabaseFile()), before);
}

TEST_F(UpdateDatabaseTest, AnOlderFileIsConvertedWithEveryRowAndKeptAsBackup) {
    EXPECT_EQ(Start("1.0.0.4"), 1);
    EXPECT_EQ(progress_.calls, (Texts{"show Update Database ...", "close"}));
    EXPECT_GT(progress_.events, 0);
    EXPECT_EQ(UpgradeLogLines(), 0u);

    // The backup is named by the local clock and is the old file itself.
    EXPECT_EQ(FolderFiles(),
              (std::set<std::string>{"Database.mdb", "Database.mdb.tmp", Backup().filename()}));
    EXPECT_EQ(One(Backup(), "SELECT sDBVer FROM BasicDefault"), "1.0.0.4");
    EXPECT_EQ(One(Backup(), "SELECT count(*) FROM Retired"), "1");

    // The shared connection is open on the new file and the defaults reloaded.
    EXPECT_EQ(g_BasicDefault.sDBVer, kDatabaseVersion);
    EXPECT_EQ(g_BasicDefault.sSystemName, "Old site");
    ASSERT_EQ(OpenRecset("UserData"), 1);
    EXPECT_EQ(SharedRecordset().RecordCount(), 2);
    const auto file = DatabaseFile();
    EXPECT_EQ(Rows(file, "SELECT sZelm_Name FROM Zelm ORDER BY rowid"), (Texts{"Hall", "Gate"}));
    EXPECT_EQ(One(file, "SELECT count(*) FROM EventLog"), "3");
    EXPECT_EQ(Rows(file, "SELECT REC FROM RecData0001 ORDER BY rowid"), (Texts{"done", "open"}));
    EXPECT_EQ(Rows(file, "SELECT REC FROM RecDataNoFinished0001"), (Texts{"part"}));
    EXPECT_EQ(Rows(file, "SELECT REC FROM RecDataNoFinished0002"), (Texts{"half"}));

    // The next start finds the current version.
    ReleaseDBObject();
    progress_.calls.clear();
    int32_t again = 99;
    StartupDatabase::OpenConfiguration(&progress_, &again);
    EXPECT_EQ(again, 1);
    EXPECT_TRUE(progress_.calls.empty());
}

// A newer program's file is never replaced by the template: the program
// says so and does not start; the file keeps every row.
TEST_F(UpdateDatabaseTest, ANewerFileIsLeftAsItIsAndTheClientDoesNotStart) {
    EXPECT_EQ(Start("1.0.0.100"), -1);
    EXPECT_TRUE(progress_.calls.empty());
    EXPECT_EQ(FolderFiles(), (std::set<std::string>{"Database.mdb", "Database.mdb.tmp"}));
    EXPECT_EQ(One(DatabaseFile(), "SELECT sDBVer FROM BasicDefault"), "1.0.0.100");
    EXPECT_EQ(One(DatabaseFile(), "SELECT count(*) FROM Zelm"), "2");
    EXPECT_EQ(std::count(log_.begin(), log_.end(),
                         std::make_pair(std::string("StartupDatabase - OpenDatabase"),
                                        std::string("The database is of version 1.0.0.100, newer than this "
                                                    "program's 1.0.0.32; it was left as it is"))),
              1);
}

TEST_F(UpdateDatabaseTest, AVersionNumericallyEqualToTheCurrentOneIsCurrent) {
    EXPECT_EQ(Start("1.0.0.032"), 1);
    EXPECT_TRUE(progress_.calls.empty());
    EXPECT_EQ(FolderFiles(), (std::set<std::string>{"Database.mdb", "Database.mdb.tmp"}));
}

TEST_F(UpdateDatabaseTest, AFailingConversionLeavesTheOldFileOpenWithAllItsData) {
    // A value the new file refuses: the conversion cannot be complete.
    BuildOldDatabase("1.0.0.31", "INSERT INTO UpgradeNumbered VALUES (42, NULL);");
    const auto before = Rows(DatabaseFile(), "SELECT * FROM UpgradeNumbered");
    int32_t result = 99;
    StartupDatabase::OpenConfiguration(&progress_, &result);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(UpgradeLogLines(), 1u);
    EXPECT_EQ(progress_.calls.back(), "close");

    EXPECT_EQ(One(DatabaseFile(), "SELECT sDBVer FROM BasicDefault"), "1.0.0.31");
    EXPECT_EQ(Rows(DatabaseFile(), "SELECT * FROM UpgradeNumbered"), before);
    EXPECT_EQ(One(DatabaseFile(), "SELECT count(*) FROM RecData0001"), "3");
    EXPECT_FALSE(HasTable(DatabaseFile(), "RecDataNoFinished0001"));
    EXPECT_EQ(FolderFiles(), (std::set<std::string>{"Database.mdb", "Database.mdb.tmp"}))
        << "no backup, and no converted file with a copy of the configuration";
    EXPECT_EQ(g_BasicDefault.sSystemName, "Old site");
    EXPECT_EQ(OpenRecset("Zelm"), 1);
}

// Two identical events in the old file: the new file's identity index takes
// one; the other is dropped and counted, and the upgrade goes on.
// Each refused row is compared through the identity index: a log where
// every event came twice converts in a few seconds. A scan of the new
// table per repeated row would take minutes here, past the suite's bound.
TEST_F(UpdateDatabaseTest, ARepeatedIdenticalRowIsDroppedAndCounted) {
    constexpr int kRepeated = 20000;
    BuildOldDatabase("1.0.0.31", "INSERT INTO EventLog VALUES ('MD', 1, 2, 1000), ('MD', 1, 2, 1000);" +
                                     ManyEvents(kRepeated) + ManyEvents(kRepeated));
    int32_t result = 99;
    StartupDatabase::OpenConfiguration(&progress_, &result);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(One(DatabaseFile(), "SELECT count(*) FROM EventLog"), std::to_string(3 + kRepeated));
    EXPECT_EQ(One(DatabaseFile(), "SELECT sDBVer FROM BasicDefault"), kDatabaseVersion);
    EXPECT_EQ(std::count(
                  log_.begin(), log_.end(),
                  std::make_pair(std::string("clsDBConvert - ConvertDB"),
                                 std::to_string(kRepeated + 2) +
                                     " row(s) of table EventLog repeated an identical row and were dropped")),
              1);
}

// Another program in the middle of a write: the upgrade waits for it within
// its bound, then gives up with everything as it was, and the other
// program's commit lands in Database.mdb (not in a backup).
TEST_F(UpdateDatabaseTest, AWriterAtWorkOnTheOldFileStopsTheUpgrade) {
    BuildOldDatabase("1.0.0.31");
    db::Connection other;
    ASSERT_EQ(other.Open(DatabaseFile(), kShippedDatabasePassword), db::OpenStatus::kOpen);
    other.ExecuteScript("BEGIN IMMEDIATE; INSERT INTO EventLog VALUES ('LATE', 3, 3, 4000);");
    UpgradeLockWait() = std::chrono::milliseconds(100);
    int32_t result = 99;
    StartupDatabase::OpenConfiguration(&progress_, &result);
    EXPECT_EQ(result, -1);
    other.ExecuteScript("COMMIT");
    other.Close();
    ReleaseDBObject();
    EXPECT_EQ(FolderFiles(), (std::set<std::string>{"Database.mdb", "Database.mdb.tmp"}));
    EXPECT_EQ(One(DatabaseFile(), "SELECT sDBVer FROM BasicDefault"), "1.0.0.31");
    EXPECT_EQ(One(DatabaseFile(), "SELECT count(*) FROM EventLog WHERE Event_Mode = 'LATE'"), "1");
}

// Two programs started together on an older file: while the other one's
// upgrade runs (it holds the lock file), this one waits, then opens the
// file the other upgraded, with no upgrade of its own.
TEST_F(UpdateDatabaseTest, ASecondProgramWaitsForTheFirstOnesUpgrade) {
    BuildOldDatabase("1.0.0.31");
    const int other = ::open(UpgradeLock::File().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_EQ(::flock(other, LOCK_EX), 0);
    std::thread first([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        std::filesystem::copy_file(TemplateFile(), DatabaseFolder() / "upgraded.mdb");
        std::filesystem::rename(DatabaseFolder() / "upgraded.mdb", DatabaseFile());
        ::close(other);
    });
    int32_t result = 99;
    StartupDatabase::OpenConfiguration(&progress_, &result);
    first.join();
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(progress_.calls.empty()) << "no second upgrade";
    EXPECT_EQ(g_BasicDefault.sDBVer, kDatabaseVersion);
    EXPECT_EQ(FolderFiles(), (std::set<std::string>{"Database.mdb", "Database.mdb.tmp"}));
}

TEST_F(UpdateDatabaseTest, AnUpgradeThatDoesNotEndInTimeStopsTheSecondProgram) {
    BuildOldDatabase("1.0.0.31");
    const int other = ::open(UpgradeLock::File().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_EQ(::flock(other, LOCK_EX), 0);
    UpgradeLockWait() = std::chrono::milliseconds(50);
    int32_t result = 99;
    StartupDatabase::OpenConfiguration(&progress_, &result);
    ::close(other);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(One(DatabaseFile(), "SELECT sDBVer FROM BasicDefault"), "1.0.0.31");
}

TEST_F(UpdateDatabaseTest, AMissingTemplateStopsBeforeAnyFileIsTouched) {
    BuildOldDatabase("1.0.0.31");
    std::filesystem::remove(TemplateFile());
    int32_t result = 99;
    StartupDatabase::OpenConfiguration(&progress_, &result);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(FolderFiles(), (std::set<std::string>{"Database.mdb"}));
    EXPECT_EQ(UpgradeLogLines(), 1u);
    EXPECT_EQ(OpenRecset("Zelm"), 1);
}

TEST_F(UpdateDatabaseTest, AProgressWindowThatCannotOpenStopsAtOnce) {
    BuildOldDatabase("1.0.0.31");
    ASSERT_EQ(InitialDB(), 1);
    progress_.failShow = true;
    EXPECT_EQ(UpdateDatabase(true, &progress_), 0);
    EXPECT_TRUE(SharedConnection().IsOpen());
    EXPECT_EQ(FolderFiles(), (std::set<std::string>{"Database.mdb", "Database.mdb.tmp"}));
    EXPECT_EQ(UpgradeLogLines(), 1u);
}

// A disk that fills up during the copy fails the upgrade at once with its
// cause: no row-by-row retry of what cannot be written, the old file
// untouched, the working file and its journal gone, and the cause on the
// report too (the log may be on the same disk). The file-size limit makes
// the new file unable to grow as a full disk does.
TEST_F(UpdateDatabaseTest, AFileThatCannotGrowFailsTheUpgradeAtOnceWithItsCause) {
    BuildOldDatabase("1.0.0.31", ManyEvents(30000));
    const auto limit = std::filesystem::file_size(TemplateFile()) + 512 * 1024;
    ASSERT_LT(limit, 4u * 1024 * 1024);
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit previous{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
    rlimit small = previous;
    small.rlim_cur = limit;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    int32_t result = 99;
    StartupDatabase::OpenConfiguration(&progress_, &result);
    ::setrlimit(RLIMIT_FSIZE, &previous);

    EXPECT_EQ(result, -1);
    const auto lines = UpgradeLog();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("Copying the tables failed: "), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("disk"), std::string::npos) << "the engine's cause: " << lines[0];
    EXPECT_EQ(StartupDatabase::LastFailure(), StartupDatabase::Failure::kUpgradeFailed);
    EXPECT_NE(StartupDatabase::FailureReport(StartupDatabase::LastFailure()).find(lines[0]),
              std::string::npos);
    EXPECT_EQ(FolderFiles(), (std::set<std::string>{"Database.mdb", "Database.mdb.tmp"}));
    EXPECT_EQ(One(DatabaseFile(), "SELECT sDBVer FROM BasicDefault"), "1.0.0.31");
    EXPECT_EQ(One(DatabaseFile(), "SELECT count(*) FROM EventLog"), "30003");
}

// A stop asked while a large table is copied (a service stop, a logout)
// ends the upgrade inside that copy: the program ends well before a kill
// would follow, the old file untouched, no working file left, and the log
// says that it was asked. The table takes seconds to copy.
TEST_F(UpdateDatabaseTest, ATermDuringTheCopyOfALargeTableEndsTheUpgradeAtOnce) {
    constexpr int kEvents = 250000;
    BuildOldDatabase("1.0.0.31", ManyEvents(kEvents));
    SignalQuit::Install();
    auto journal = ConvertFile();
    journal += "-journal";
    std::atomic<bool> done{false};
    std::chrono::steady_clock::time_point sent{};
    std::thread sender([&] {
        // The copy writes its journal from the first table on; the log's
        // rows come after the few of the small tables.
        while (!done && !std::filesystem::exists(journal))
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        if (done) return;
        sent = std::chrono::steady_clock::now();
        ::kill(::getpid(), SIGTERM);
    });
    int32_t result = 99;
    StartupDatabase::OpenConfiguration(&progress_, &result);
    const auto ended = std::chrono::steady_clock::now();
    done = true;
    sender.join();

    ASSERT_TRUE(ShutdownRequest::IsSet()) << "the upgrade ended before the stop was asked";
    EXPECT_LT(ended - sent, std::chrono::seconds(2)) << "a bound for the end, not a speed goal";
    EXPECT_EQ(result, -1);
    const auto lines = UpgradeLog();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("stopped on request"), std::string::npos) << lines[0];
    EXPECT_EQ(StartupDatabase::LastFailure(), StartupDatabase::Failure::kNone) << "a stop is no failure";
    EXPECT_EQ(FolderFiles(), (std::set<std::string>{"Database.mdb", "Database.mdb.tmp"}));
    EXPECT_EQ(One(DatabaseFile(), "SELECT sDBVer FROM BasicDefault"), "1.0.0.31");
    EXPECT_EQ(One(DatabaseFile(), "SELECT count(*) FROM EventLog"), std::to_string(kEvents + 3));
}

// What a killed upgrade left (its working file, the journal, a partial
// template copy) is removed at the next start before anything else; while
// another program's upgrade holds the lock, its file is left alone.
TEST_F(UpdateDatabaseTest, AKilledUpgradesWorkingFileIsRemovedAtTheNextStart) {
    std::filesystem::copy_file(TemplateFile(), DatabaseFile());
    const std::vector<std::string> leftovers = {"Database_Convert.mdb", "Database_Convert.mdb-journal",
                                                "Database_Convert.mdb.new"};
    for (const auto& name : leftovers)
        std::ofstream(DatabaseFolder() / name) << "a copy of the configuration";

    const int other = ::open(UpgradeLock::File().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_EQ(::flock(other, LOCK_EX), 0);
    RemoveStaleConvertFile();
    for (const auto& name : leftovers)
        EXPECT_TRUE(std::filesystem::exists(DatabaseFolder() / name)) << name << ": another upgrade's";
    ::close(other);

    int32_t result = 99;
    EXPECT_EQ(StartupDatabase::OpenConfiguration(&progress_, &result), 1);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(FolderFiles(), (std::set<std::string>{"Database.mdb", "Database.mdb.tmp"}));
    EXPECT_EQ(UpgradeLogLines(), 1u);
}
