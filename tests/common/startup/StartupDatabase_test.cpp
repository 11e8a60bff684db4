#include "common/startup/StartupDatabase.h"

#include "common/config/Module_DB_Access.h"
#include "common/config/Module_DB_Access_BasicDefault.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/Module_PublicFunction_Lang.h"
#include "tests/common/config/ConfigDbTest.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iostream>

using namespace Module_DB_Access;

namespace {

class StartupDatabaseTest : public testsupport::AppPathTest {
protected:
    void SetUp() override {
        std::filesystem::create_directories(DatabaseFolder());
        db::BuildDatabase(TemplateFile(), kShippedDatabasePassword, testsupport::SchemaScripts());
        SetLogObserver([this](const std::string& source, const std::string&) { log_.push_back(source); });
    }
    void TearDown() override {
        SetLogObserver({});
        ReleaseDBObject();
    }
    std::vector<std::filesystem::path> DamagedCopies() const {
        std::vector<std::filesystem::path> found;
        for (const auto& entry : std::filesystem::directory_iterator(DatabaseFolder())) {
            if (entry.path().filename().string().rfind("Database.mdb.damaged-", 0) == 0)
                found.push_back(entry.path());
        }
        return found;
    }
    // Whether an upgrade ran: it always leaves a backup of the old file.
    int Backups() const {
        int found = 0;
        for (const auto& entry : std::filesystem::directory_iterator(DatabaseFolder())) {
            const auto name = entry.path().filename().string();
            if (name.size() > 13 && name.compare(name.size() - 13, 13, ".Database.mdb") == 0) ++found;
        }
        return found;
    }
    std::vector<std::string> log_;
    int32_t upgraded_ = 99;
};

// Makes a file or folder refuse every change, also to root (for whom
// permissions stop nothing), while it lives; Held() is false where the file
// system or the process's rights do not allow it.
class Immutable {
public:
    explicit Immutable(const std::filesystem::path& path) : path_(path) { held_ = Set(true); }
    ~Immutable() {
        if (held_) Set(false);
    }
    bool Held() const { return held_; }

private:
    bool Set(bool on) const {
        const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return false;
        int flags = 0;
        bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        ::close(fd);
        return done;
    }
    std::filesystem::path path_;
    bool held_ = false;
};

}  // namespace

TEST_F(StartupDatabaseTest, TheFirstStartCreatesTheDatabaseFromTheTemplate) {
    EXPECT_EQ(StartupDatabase::OpenConfiguration(nullptr, &upgraded_), 1);
    EXPECT_TRUE(std::filesystem::exists(DatabaseFile()));
    EXPECT_EQ(g_BasicDefault.sDBVer, kDatabaseVersion);
    EXPECT_EQ(upgraded_, 1);
    EXPECT_EQ(Backups(), 0);
    EXPECT_TRUE(DamagedCopies().empty());
    EXPECT_EQ(StartupDatabase::DamagedKeptAs(), "");
}

TEST_F(StartupDatabaseTest, ADamagedFileIsKeptAsideAndReplaced) {
    { std::ofstream(DatabaseFile()) << "garbage that is no database"; }
    EXPECT_EQ(StartupDatabase::OpenConfiguration(nullptr, &upgraded_), 1);
    const auto aside = DamagedCopies();
    ASSERT_EQ(aside.size(), 1u);
    std::ifstream in(aside[0]);
    std::string kept;
    std::getline(in, kept);
    EXPECT_EQ(kept, "garbage that is no database");
    EXPECT_EQ(std::count(log_.begin(), log_.end(), "StartupDatabase - OpenDatabase"), 1);
    EXPECT_EQ(OpenRecset("Zelm"), 1);
    // The name the operator is told; the next opening moves nothing.
    EXPECT_EQ(StartupDatabase::DamagedKeptAs(), aside[0].filename().string());
    ReleaseDBObject();
    EXPECT_EQ(StartupDatabase::OpenConfiguration(nullptr, &upgraded_), 1);
    EXPECT_EQ(StartupDatabase::DamagedKeptAs(), "");
}

// Zeros where the salt should be are damage, not a wrong password: kept
// aside like any damaged file, and the template takes the place.
TEST_F(StartupDatabaseTest, AFileOfZerosOrWithAZeroedFirstPageIsDamage) {
    for (const bool wholeFile : {true, false}) {
        SCOPED_TRACE(wholeFile ? "file of zeros" : "zeroed first page");
        db::BuildDatabase(DatabaseFile(), kShippedDatabasePassword, testsupport::SchemaScripts());
        const auto size = std::filesystem::file_size(DatabaseFile());
        {
            std::fstream f(DatabaseFile(), std::ios::in | std::ios::out | std::ios::binary);
            const std::string zeros(wholeFile ? size : 4096, '\0');
            f.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
        }
        EXPECT_EQ(StartupDatabase::OpenConfiguration(nullptr, &upgraded_), 1);
        EXPECT_EQ(DamagedCopies().size(), 1u);
        EXPECT_EQ(OpenRecset("Zelm"), 1);
        ReleaseDBObject();
        for (const auto& copy : DamagedCopies()) std::filesystem::remove(copy);
    }
}

// The database holds secrets: it is created readable by its owner alone,
// under a temporary name, so no partial Database.mdb is ever left.
TEST_F(StartupDatabaseTest, TheCreatedDatabaseIsTheOwnersAloneAndWhole) {
    std::filesystem::permissions(TemplateFile(), std::filesystem::perms::all);
    ASSERT_EQ(StartupDatabase::OpenDatabase(), 1);
    const auto perms = std::filesystem::status(DatabaseFile()).permissions();
    EXPECT_EQ(perms & (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
              std::filesystem::perms::none);
    EXPECT_FALSE(std::filesystem::exists(DatabaseFile().string() + ".new"));
    // A template built here is private too.
    db::BuildDatabase(TemplateFile(), kShippedDatabasePassword, testsupport::SchemaScripts());
    EXPECT_EQ(std::filesystem::status(TemplateFile()).permissions() &
                  (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
              std::filesystem::perms::none);
}

// A database this user may not write, whatever its mode bits say, is
// reported as read-only and not opened: the engine would open it read-only
// in silence and every save would fail later.
TEST_F(StartupDatabaseTest, ADatabaseThisUserMayNotWriteIsReportedNotOpened) {
    namespace fs = std::filesystem;
    ASSERT_EQ(StartupDatabase::OpenDatabase(), 1);
    ReleaseDBObject();
    struct Case {
        const char* what;
        std::function<std::unique_ptr<Immutable>()> lock;  // nullptr: the mode bits alone
    };
    const Case cases[] = {
        // Root writes whatever the mode bits say: for root the file is writable.
        {"no write bit for its owner", nullptr},
        // The owner's write bit is set, yet the system refuses (as for a
        // file of another owner with 0644).
        {"a file the system refuses to change", [] { return std::make_unique<Immutable>(DatabaseFile()); }},
        {"a folder that takes no journal", [] { return std::make_unique<Immutable>(DatabaseFolder()); }},
    };
    for (const Case& c : cases) {
        std::unique_ptr<Immutable> locked;
        if (c.lock) {
            locked = c.lock();
            if (!locked->Held()) {
                std::cout << "[ SKIPPED  ] " << c.what << ": the file system cannot lock it here\n";
                continue;
            }
        } else if (::geteuid() == 0) {
            std::cout << "[ SKIPPED  ] " << c.what << ": root is not stopped by mode bits\n";
            continue;
        } else {
            fs::permissions(DatabaseFile(), fs::perms::owner_read);
        }
        log_.clear();
        EXPECT_EQ(StartupDatabase::OpenConfiguration(nullptr, &upgraded_), 0) << c.what;
        EXPECT_EQ(std::count(log_.begin(), log_.end(), "StartupDatabase - OpenDatabase"), 1) << c.what;
        EXPECT_EQ(StartupDatabase::LastFailure(), StartupDatabase::Failure::kReadOnly) << c.what;
        locked.reset();
        fs::permissions(DatabaseFile(), fs::perms::owner_read | fs::perms::owner_write);
        ReleaseDBObject();
    }
    EXPECT_TRUE(DamagedCopies().empty());
    EXPECT_EQ(StartupDatabase::OpenConfiguration(nullptr, &upgraded_), 1) << "writable again";
}

TEST_F(StartupDatabaseTest, AWrongPasswordLeavesTheFileUntouched) {
    db::BuildDatabase(DatabaseFile(), "another password", testsupport::SchemaScripts());
    const auto before = std::filesystem::file_size(DatabaseFile());
    EXPECT_EQ(StartupDatabase::OpenConfiguration(nullptr, &upgraded_), 0);
    EXPECT_EQ(LastOpenStatus(), db::OpenStatus::kWrongKey);
    EXPECT_EQ(StartupDatabase::LastFailure(), StartupDatabase::Failure::kWrongPassword);
    EXPECT_TRUE(DamagedCopies().empty());
    EXPECT_EQ(std::filesystem::file_size(DatabaseFile()), before);
    db::Connection c;
    EXPECT_EQ(c.Open(DatabaseFile(), "another password"), db::OpenStatus::kOpen);
    EXPECT_EQ(Backups(), 0) << "no upgrade of a database that did not open";
}

TEST_F(StartupDatabaseTest, AnOlderVersionStartsTheUpgrade) {
    ASSERT_EQ(StartupDatabase::OpenDatabase(), 1);
    SharedConnection().Execute("UPDATE BasicDefault SET sDBVer = ?", {db::Value("1.0.0.31")});
    EXPECT_EQ(StartupDatabase::OpenConfiguration(nullptr, &upgraded_), 1);
    EXPECT_EQ(upgraded_, 1);
    EXPECT_EQ(Backups(), 1);
    EXPECT_EQ(g_BasicDefault.sDBVer, kDatabaseVersion);
    EXPECT_EQ(StartupDatabase::LastFailure(), StartupDatabase::Failure::kNone);
}

TEST_F(StartupDatabaseTest, TheFailureIsReportedInTheProgramsLanguageWithTheLogsPlace) {
    ASSERT_EQ(StartupDatabase::OpenDatabase(), 1);
    SharedConnection().Execute("UPDATE BasicDefault SET sDBVer = ?", {db::Value("1.0.0.40")});
    EXPECT_EQ(StartupDatabase::OpenConfiguration(nullptr, &upgraded_), 1);
    ASSERT_EQ(StartupDatabase::LastFailure(), StartupDatabase::Failure::kNewerVersion);
    const std::string log = (appPath_.path() / "log").string();
    g_Language = 7;
    EXPECT_EQ(StartupDatabase::FailureReport(StartupDatabase::LastFailure()),
              "Die Konfigurationsdatenbank gehört zu einer neueren Version des Programms.\n\n"
              "Das Programm wird beendet. Einzelheiten stehen im Protokoll:\n" +
                  log);
    // Before a database told the language, the system's language speaks.
    g_Language = 0;
    const std::string report = StartupDatabase::FailureReport(StartupDatabase::Failure::kLocked);
    EXPECT_EQ(report.rfind("-\n", 0), std::string::npos) << report;
    EXPECT_NE(report.find(log), std::string::npos);
    EXPECT_EQ(g_Language, 0);
}

// An installation folder that cannot be written is reported as such (in
// the program's language, with the log's place), nothing is made in it,
// and the log lines, which have no folder either, go to standard error.
TEST_F(StartupDatabaseTest, AnInstallationFolderThatCannotBeWrittenIsReported) {
    namespace fs = std::filesystem;
    const auto place = appPath_.path() / "place";
    fs::create_directories(place / "locked");
    std::ofstream(place / "occupied") << "a file where a folder should be";
    const Immutable locked(place / "locked");
    struct Case {
        const char* what;
        fs::path folder;
        bool possible;
    };
    const Case cases[] = {
        {"a folder whose place is a file", place / "occupied" / "Caddow", true},
        {"a new folder inside one that takes no new entry", place / "locked" / "Caddow", locked.Held()},
        {"an existing folder that takes no new entry", place / "locked", locked.Held()},
    };
    const std::string home = g_AppPath;
    // No database told the language: the system's speaks (the program's
    // default language must not).
    const char* locale = std::getenv("LC_ALL");
    const std::string previousLocale = locale != nullptr ? locale : "";
    ::setenv("LC_ALL", "de_DE.UTF-8", 1);
    for (const auto& c : cases) {
        if (!c.possible) {
            std::cout << "[ SKIPPED  ] " << c.what << ": the file system cannot lock a folder here\n";
            continue;
        }
        g_AppPath = c.folder.string();
        log_.clear();
        testing::internal::CaptureStderr();
        EXPECT_EQ(StartupDatabase::OpenConfiguration(nullptr, &upgraded_), 0) << c.what;
        const std::string printed = testing::internal::GetCapturedStderr();
        EXPECT_EQ(StartupDatabase::LastFailure(), StartupDatabase::Failure::kFolderNotWritable) << c.what;
        EXPECT_EQ(StartupDatabase::FailureReport(StartupDatabase::LastFailure()),
                  "In den Installationsordner kann nicht geschrieben werden.\n\n"
                  "Das Programm wird beendet. Einzelheiten stehen im Protokoll:\n" +
                      (c.folder / "log").string())
            << c.what;
        EXPECT_FALSE(log_.empty()) << c.what;
        EXPECT_NE(printed.find("StartupDatabase - OpenDatabase"), std::string::npos)
            << c.what << ": " << printed;
        ReleaseDBObject();
    }
    if (locale != nullptr)
        ::setenv("LC_ALL", previousLocale.c_str(), 1);
    else
        ::unsetenv("LC_ALL");
    g_AppPath = home;
    EXPECT_EQ(std::distance(fs::directory_iterator(place / "locked"), fs::directory_iterator()), 0)
        << "nothing was made in the locked folder";
}

TEST(StartupDatabase, TheBuildPutsAnOpenableTemplateIntoTheInstallationFolder) {
    const auto file = std::filesystem::path(CADDOW_BIN_DIR) / "Database" / "Database.mdb.tmp";
    ASSERT_TRUE(std::filesystem::exists(file));
    db::Connection c;
    ASSERT_EQ(c.Open(file, kShippedDatabasePassword), db::OpenStatus::kOpen);
    db::Recordset rs;
    rs.OpenTable(c, "BasicDefault");
    ASSERT_EQ(rs.RecordCount(), 1);
    rs.MoveFirst();
    EXPECT_EQ(rs.Field("sDBVer").ToText(), kDatabaseVersion);
}
