#include "common/runtime/Module_Log.h"
#include "common/runtime/AppGlobals.h"
#include "common/runtime/modTimeZone.h"
#include "tests/support/TempAppPath.h"
#include "tests/support/TestClock.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr std::uintmax_t kLimit = 10485760;

// A fixed moment (2009-02-13 23:31:30 UTC) in a zone without daylight time.
class LogTest : public testsupport::AppPathTest {
protected:
    void SetUp() override {
        now_ = 1234567890;
        clock_.Set([this] { return now_; });
        modTimeZone::SetRuleSource([] { return std::string("UTC0"); });
        ::setenv("LC_ALL", "C", 1);
        g_LoginUser = "alice";
    }
    void TearDown() override {
        modTimeZone::SetRuleSource({});
        ::unsetenv("LC_ALL");
    }

    fs::path LogDir() const { return appPath_.path() / "log"; }
    static std::string Read(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    void MakeFile(const std::string& name, std::uintmax_t size) {
        fs::create_directories(LogDir());
        std::ofstream(LogDir() / name).put('x');
        fs::resize_file(LogDir() / name, size);
    }
    static void Sys(const std::string& message) {
        Module_Log::LogSave(Module_Log::kAppTitle, Module_Log::kLogSys, "alice", "Obj - Proc", message);
    }

    std::int64_t now_ = 0;
    testsupport::TestClock clock_;
};

}  // namespace

TEST_F(LogTest, FirstLineOfADayCreatesFolderAndFile) {
    EXPECT_TRUE(
        Module_Log::LogSave("Caddow Feltmark", 1, "alice", "Module_DB_Access - OpenRecset", "Disk full"));
    EXPECT_EQ(Read(LogDir() / "LogSys-20090213.txt"),
              "\"02-13-2009\",\"23:31:30\",\"Caddow Feltmark\",\"alice\",\"Disk full\","
              "\"Module_DB_Access - OpenRecset\"\r\n");
    Module_Log::LogSave("Q_NVR", 0, "", "ignored", "opened");
    EXPECT_EQ(Read(LogDir() / "LogUser-20090213.txt"),
              "\"02-13-2009\",\"23:31:30\",\"Q_NVR\",\"\",\"opened\"\r\n");
    Module_Log::LogSave("T", 2, "u", "s", "m");
    Module_Log::LogSave("T", 3, "u", "s", "m");
    EXPECT_TRUE(fs::exists(LogDir() / "LogRecord-20090213.txt"));
    EXPECT_TRUE(fs::exists(LogDir() / "LogDevice-20090213.txt"));
    EXPECT_FALSE(Module_Log::LogSave("T", 7, "u", "s", "m"));
    EXPECT_EQ(std::distance(fs::directory_iterator(LogDir()), fs::directory_iterator()), 4);
    // Lines name paths and error texts: the files are their owner's alone,
    // whatever the process's file-creation mask lets through.
    const ::mode_t mask = ::umask(0);
    Module_Log::ListenTxtFile("t", "a", "s", "o", "_FTP1");
    Module_Log::LogSave("T", Module_Log::kMarker, "", "", "");
    Module_Log::LogSave("T", 0, "u", "s", "m");
    ::umask(mask);
    for (const auto& file :
         {LogDir() / "LogSys-20090213.txt", LogDir() / "LogUser-20090213.txt",
          LogDir() / "Listen" / "Message-20090213233130_FTP1.txt", appPath_.path() / "Running.txt"})
        EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write) << file;
}

TEST_F(LogTest, QuotesAndLineBreaksCannotBreakTheLine) {
    Module_Log::LogError("Obj - \"Proc\"", "line one\r\nline \"two\"\nend\r");
    EXPECT_EQ(Read(LogDir() / "LogSys-20090213.txt"),
              "\"02-13-2009\",\"23:31:30\",\"Caddow Feltmark\",\"alice\",\"line one line \"\"two\"\" end \","
              "\"Obj - \"\"Proc\"\"\"\r\n");
}

TEST_F(LogTest, RollsOverOnlyPastTenMebibytes) {
    MakeFile("LogSys-20090213.txt", kLimit);
    Sys("at the limit");
    EXPECT_GT(fs::file_size(LogDir() / "LogSys-20090213.txt"), kLimit);
    EXPECT_FALSE(fs::exists(LogDir() / "LogSys-20090213_1.txt"));
    Sys("past the limit");
    EXPECT_TRUE(fs::exists(LogDir() / "LogSys-20090213_1.txt"));
    EXPECT_EQ(Module_Log::CheckFileSize("LogSys-20090213"), "LogSys-20090213_1.txt");
}

TEST_F(LogTest, HighestRunningNumberWinsWhateverIsMissing) {
    MakeFile("LogSys-20090213.txt", kLimit + 1);
    MakeFile("LogSys-20090213_1.txt", kLimit + 1);
    MakeFile("LogSys-20090213_3.txt", 10);
    // Other days, other kinds, folders and stray names never count.
    MakeFile("LogSys-20090212_9.txt", kLimit + 1);
    MakeFile("LogUser-20090213_7.txt", 10);
    MakeFile("LogSys-20090213_copy.txt", 10);
    MakeFile("xLogSys-20090213_77.txt", 10);
    MakeFile("LogSys-20090213x_76.txt", 10);
    fs::create_directories(LogDir() / "LogSys-20090213_8");
    EXPECT_EQ(Module_Log::CheckFileSize("LogSys-20090213"), "LogSys-20090213_3.txt");
    fs::resize_file(LogDir() / "LogSys-20090213_3.txt", kLimit + 1);
    EXPECT_EQ(Module_Log::CheckFileSize("LogSys-20090213"), "LogSys-20090213_4.txt");
    EXPECT_EQ(Module_Log::CheckFileSize("LogDevice-20090213"), "LogDevice-20090213.txt");
}

// The largest running number has no successor: its file takes the lines on.
TEST_F(LogTest, TheLargestRunningNumberIsTheLastFile) {
    const std::string last = "LogSys-20090213_9223372036854775807.txt";
    MakeFile(last, kLimit + 1);
    EXPECT_EQ(Module_Log::CheckFileSize("LogSys-20090213"), last);
    Sys("still written");
    EXPECT_GT(fs::file_size(LogDir() / last), kLimit + 1);
}

// A log folder that cannot be made: the line goes to standard error.
TEST_F(LogTest, ALineThatCannotBeWrittenGoesToStandardError) {
    std::ofstream(appPath_.path() / "log") << "a file where the folder belongs";
    testing::internal::CaptureStderr();
    Sys("Disk gone");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Obj - Proc: Disk gone"), std::string::npos) << err;
}

TEST_F(LogTest, RunningMarkerCreatedKeptAndDeletedInAnyCase) {
    const fs::path marker = appPath_.path() / "Running.txt";
    EXPECT_FALSE(Module_Log::LogSave("", Module_Log::kMarker, "", "", ""));
    ASSERT_TRUE(fs::exists(marker));
    EXPECT_EQ(fs::file_size(marker), 0u);
    std::ofstream(marker) << "kept";
    Module_Log::LogSave("", Module_Log::kMarker, "", "", "anything");
    EXPECT_EQ(Read(marker), "kept");
    for (const char* shutdown : {"SHUTDOWN", "ShutDown", "shutdown"}) {
        Module_Log::LogSave("", Module_Log::kMarker, "", "", "");
        ASSERT_TRUE(fs::exists(marker));
        Module_Log::LogSave("", Module_Log::kMarker, "", "", shutdown);
        EXPECT_FALSE(fs::exists(marker)) << shutdown;
    }
    Module_Log::LogSave("", Module_Log::kMarker, "", "", "SHUTDOWN");  // nothing to delete: no error
    EXPECT_FALSE(fs::exists(LogDir()));
}

// Each notification gets a file of its own, under a name used once: a
// file already uploaded (and deleted) of the same second is not named
// again, nor is one left in the folder.
TEST_F(LogTest, EachNotificationFileIsNewAndItsNameUsedOnce) {
    const fs::path listen = LogDir() / "Listen";
    const auto file = [&](const char* name) { return (listen / name).string(); };
    const std::string path = Module_Log::ListenTxtFile("DI open", "Station 1", "10.0.0.5", "alice", "_FTP1");
    EXPECT_EQ(path, file("Message-20090213233130_FTP1.txt"));
    const std::string six =
        "\"This is event mail \"\r\n"
        "\"The trigger is DI open\"\r\n"
        "\"Application Name : Station 1\"\r\n"
        "\"Server IP :10.0.0.5\"\r\n"
        "\"Trigger timestamp is : 2009-02-13 23:31:30\"\r\n"
        "\"The operator is : alice\"\r\n";
    EXPECT_EQ(Read(path), six);
    fs::remove(path);  // uploaded
    EXPECT_EQ(Module_Log::ListenTxtFile("DI open", "Station 1", "10.0.0.5", "alice", "_FTP1"),
              file("Message-20090213233130-2_FTP1.txt"));
    EXPECT_EQ(Read(file("Message-20090213233130-2_FTP1.txt")), six);
    EXPECT_EQ(Module_Log::ListenTxtFile("x", "a", "s", "o", "_FTP2"), file("Message-20090213233130_FTP2.txt"))
        << "each suffix counts on its own";
    std::ofstream(listen / "Message-20090213233130-3_FTP1.txt") << "left by another run";
    EXPECT_EQ(Module_Log::ListenTxtFile("DI open", "Station 1", "10.0.0.5", "alice", "_FTP1"),
              file("Message-20090213233130-4_FTP1.txt"));
    EXPECT_EQ(Read(file("Message-20090213233130-3_FTP1.txt")), "left by another run");
    now_ += 1;
    EXPECT_EQ(Module_Log::ListenTxtFile("DI open", "Station 1", "10.0.0.5", "alice", "_FTP1"),
              file("Message-20090213233131_FTP1.txt"));
}

TEST_F(LogTest, UnwritableLogFolderNeitherRecursesNorThrows) {
    std::ofstream(LogDir()) << "a file where the folder belongs";
    EXPECT_TRUE(Module_Log::LogSave("T", 1, "u", "s", "m"));
    const std::string path = Module_Log::ListenTxtFile("t", "a", "s", "o", "_TEST");
    EXPECT_EQ(path, (LogDir() / "Listen" / "Message-20090213233130_TEST.txt").string());
    EXPECT_TRUE(fs::is_regular_file(LogDir()));
}

TEST_F(LogTest, MarkerFailureIsLogged) {
    fs::create_directories(appPath_.path() / "Running.txt" / "inner");
    Module_Log::LogSave("", Module_Log::kMarker, "", "", "SHUTDOWN");
    const std::string log = Read(LogDir() / "LogSys-20090213.txt");
    EXPECT_NE(log.find("\"Module_Log - LogSave\"\r\n"), std::string::npos);
}

TEST_F(LogTest, FileCheckCreatesTheFoldersButNotTheFile) {
    const fs::path base = appPath_.path() / "a" / "b";
    Module_Log::FileCheck((base / "c.txt").string());
    EXPECT_TRUE(fs::is_directory(base));
    EXPECT_FALSE(fs::exists(base / "c.txt"));
    Module_Log::FileCheck((base / "d" / "").string());
    EXPECT_TRUE(fs::is_directory(base / "d"));
}

// Two writers on one file (as the two programs are) never interleave lines.
TEST_F(LogTest, ConcurrentWritersKeepLinesWhole) {
    const std::string payload(3000, 'p');
    auto writer = [&](const std::string& who) {
        for (int i = 0; i < 200; ++i) Module_Log::LogSave("T", 3, who, "s", payload);
    };
    std::thread a(writer, "A"), b(writer, "B");
    a.join();
    b.join();
    std::ifstream in(LogDir() / "LogDevice-20090213.txt", std::ios::binary);
    std::string line;
    int lines = 0;
    while (std::getline(in, line)) {
        ++lines;
        EXPECT_TRUE(line == "\"02-13-2009\",\"23:31:30\",\"T\",\"A\",\"" + payload + "\",\"s\"\r" ||
                    line == "\"02-13-2009\",\"23:31:30\",\"T\",\"B\",\"" + payload + "\",\"s\"\r");
    }
    EXPECT_EQ(lines, 400);
}
