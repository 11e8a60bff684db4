#include "core/LOG.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/rt/Clock.h"
#include "tests/support/TempAppPath.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class TraceLog : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("TZ", "UTC", 1);
        tzset();
        rt::SetClock(&clock);
        settings.enabled = 1;
        settings.pathA = (dir.path() / "trace_a.log").string();
        settings.pathB = (dir.path() / "trace_b.log").string();
    }
    void TearDown() override {
        LOG_Setup(nullptr);
        rt::SetClock(nullptr);
    }

    testsupport::TempDir dir;
    rt::ManualClock clock{{1'700'000'000, 250}};  // 2023-11-14 22:13:20 UTC
    LogSettings settings;
};

TEST_F(TraceLog, WritesNothingWithoutAnOpenFile) {
    LOG_SetLevel(LOG_LEVEL_TRACE);
    LOG_Print("[VTCD] dispatch %d", 1);  // nothing set up: returns at once
    EXPECT_EQ(LOG_Open(nullptr, "ab+"), -1);
    settings.enabled = 0;
    LOG_Setup(&settings);
    EXPECT_EQ(LOG_Open(nullptr, "ab+"), -1);
    LOG_Print("still nothing");
    EXPECT_FALSE(fs::exists(settings.pathA));
}

TEST_F(TraceLog, LinesCarryLevelTimeStampAndMilliseconds) {
    LOG_Setup(&settings);
    ASSERT_EQ(LOG_Open(nullptr, "ab+"), 0);  // both open: 2 - 2
    LOG_SetLevel(4);
    LOG_SetSource(LOG_FileName(__FILE__), __LINE__);
    LOG_Print("connect %s:%d failed", "10.1.1.2", 9877);
    clock.Advance(500ms);  // same second
    LOG_Print("level went back to %d", 0);
    clock.Advance(600ms);
    LOG_SetLevel(5);
    LOG_Print("next second");
    LOG_Close(nullptr);
    EXPECT_EQ(ReadText(settings.pathA),
              "***[Error]     2023/11/14 22:13:20.250 connect 10.1.1.2:9877 failed\n"
              " 2023/11/14 22:13:20.750 level went back to 0\n"
              "[Warning] 2023/11/14 22:13:21.350 next second\n");
    EXPECT_EQ(ReadText(settings.pathB), "");
}

TEST_F(TraceLog, MessagesAreCutAt255Characters) {
    LOG_Setup(&settings);
    ASSERT_EQ(LOG_Open(LOG_RecordA(), "ab+"), 0);
    LOG_Print("%s", std::string(400, 'x').c_str());
    LOG_Close(nullptr);
    const std::string line = ReadText(settings.pathA);
    EXPECT_EQ(line, " 2023/11/14 22:13:20.250 " + std::string(255, 'x') + "\n");
}

TEST_F(TraceLog, AFullFileSwitchesToTheOtherWhichIsEmptiedWhenFullToo) {
    {
        std::ofstream(settings.pathB) << std::string(100, 'o');  // B at its maximum already
    }
    settings.maxSizeA = 60;
    settings.maxSizeB = 100;
    LOG_Setup(&settings);
    ASSERT_EQ(LOG_Open(nullptr, "ab+"), 0);
    EXPECT_EQ(LOG_RecordB()->size, 100u);
    LOG_Print("first line of A");   // 41 bytes
    LOG_Print("second line of A");  // reaches 60: switch to B, emptied
    LOG_Print("first line of B");
    EXPECT_EQ(LOG_RecordB()->size, 41u);
    LOG_Close(nullptr);
    EXPECT_EQ(ReadText(settings.pathA),
              " 2023/11/14 22:13:20.250 first line of A\n 2023/11/14 22:13:20.250 second line of A\n");
    EXPECT_EQ(ReadText(settings.pathB), " 2023/11/14 22:13:20.250 first line of B\n");
}

TEST_F(TraceLog, OpeningAFileThatCannotBeCreatedFails) {
    settings.pathA = (dir.path() / "missing" / "a.log").string();
    LOG_Setup(&settings);
    EXPECT_EQ(LOG_Open(LOG_RecordA(), "ab+"), -2);
    EXPECT_EQ(LOG_Open(nullptr, "ab+"), -1);  // only B opened
}

TEST(TraceHelpers, FileNameAndLowerCase) {
    EXPECT_STREQ(LOG_FileName(".\\MediaReceiver"), "MediaReceiver");
    EXPECT_STREQ(LOG_FileName("core/LOG.cpp"), "LOG.cpp");
    EXPECT_STREQ(LOG_FileName("plain"), "plain");
    EXPECT_EQ(LOG_FileName(nullptr), nullptr);
    char text[] = "Recorder-01.Local";
    EXPECT_STREQ(StrToLower(text), "recorder-01.local");
    EXPECT_EQ(StrToLower(nullptr), nullptr);
}

}  // namespace
