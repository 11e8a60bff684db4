#include "common/runtime/Module_PublicFunction_Checks.h"
#include "common/runtime/modTimeZone.h"
#include "tests/support/TempAppPath.h"
#include "tests/support/TestClock.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;
using namespace Module_PublicFunction;

TEST(CheckIP, DottedAddressesOnly) {
    for (const char* good : {"192.168.1.10", "0.0.0.0", "255.255.255.255", "010.001.0.09"}) {
        EXPECT_TRUE(CheckIP(good)) << good;
    }
    for (const char* bad : {"192.168.1", "192.168.1.10.5", "192.168.1.256", "192.168.-1.1", "192.168. 1.1",
                            "192.168.1 .1", "192..1.1", "192.168.1.x", "", "1.2.3.4.", ".1.2.3",
                            "1.2.3.99999999999999999999", "1.2.3.+1", "1.2.3.1e2", "camera.example.com"}) {
        EXPECT_FALSE(CheckIP(bad)) << bad;
    }
}

class CheckDirTest : public testsupport::AppPathTest {
protected:
    void SetUp() override {
        clock_.SetFixed(1234567890);
        modTimeZone::SetRuleSource([] { return std::string("UTC0"); });
    }
    void TearDown() override { modTimeZone::SetRuleSource({}); }
    fs::path Root() const { return appPath_.path(); }
    fs::path SysLog() const { return Root() / "log" / "LogSys-20090213.txt"; }
    testsupport::TestClock clock_;
};

TEST_F(CheckDirTest, CreatesEveryMissingLevel) {
    fs::create_directories(Root() / "a");
    CheckDir((Root() / "a" / "b" / "c").string());
    EXPECT_TRUE(fs::is_directory(Root() / "a" / "b" / "c"));
    EXPECT_EQ(g_bCheckDirBusy, 0);
    CheckDir((Root() / "a" / "b" / "c").string());  // existing: nothing happens
    EXPECT_TRUE(fs::is_directory(Root() / "a" / "b" / "c"));
    EXPECT_FALSE(fs::exists(SysLog()));
}

TEST_F(CheckDirTest, FileAtThePathIsLeftAlone) {
    std::ofstream(Root() / "snap") << "x";
    CheckDir((Root() / "snap").string());
    EXPECT_TRUE(fs::is_regular_file(Root() / "snap"));
    EXPECT_FALSE(fs::exists(SysLog()));
}

TEST_F(CheckDirTest, FailureIsLoggedAndClearsTheFlag) {
    fs::create_directories(Root() / "a");
    std::ofstream(Root() / "a" / "file") << "x";
    CheckDir((Root() / "a" / "file" / "c").string());
    EXPECT_TRUE(fs::is_regular_file(Root() / "a" / "file"));
    EXPECT_EQ(g_bCheckDirBusy, 0);
    std::ifstream in(SysLog());
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    EXPECT_NE(line.find("\"Module_PublicFunction - CheckDir\""), std::string::npos);
}

TEST(OROperation, MergesMapsSlotBySlot) {
    const std::string zeros(360, '0');
    std::string a = zeros, b = zeros;
    a[0] = '1';
    a[359] = '1';
    b[0] = '1';
    b[5] = '2';
    std::string expected = zeros;
    expected[0] = '1';
    expected[5] = '2';
    expected[359] = '1';
    EXPECT_EQ(OROperation(a, b), expected);

    EXPECT_EQ(OROperation("1000000001", ""), "1000000001" + std::string(350, '0'));
    EXPECT_EQ(OROperation("", "01"), "01" + std::string(358, '0'));
    EXPECT_EQ(OROperation("1", std::string(400, '1')), "1");
    EXPECT_EQ(OROperation("", ""), "");

    const std::string day1 = "100000000000000000000001", day2 = "010000000000000000000000";
    EXPECT_EQ(OROperation(day1, day2), "110000000000000000000001" + std::string(336, '0'));

    const std::string longer(400, '0');
    EXPECT_EQ(OROperation(longer, longer).size(), 400u);
}

class OROperationLogTest : public CheckDirTest {};

TEST_F(OROperationLogTest, BadSlotsAddNothingAndAreLogged) {
    std::string a(360, '0'), b(360, '0');
    a[3] = 'x';
    EXPECT_EQ(OROperation(a, b).size(), 359u);
    EXPECT_EQ(OROperation(std::string(361, '1'), b), std::string(360, '1'));
    std::ifstream in(SysLog());
    std::string line;
    int lines = 0;
    while (std::getline(in, line)) {
        ++lines;
        EXPECT_NE(line.find("\"Module_PublicFunction - OROperation\""), std::string::npos);
    }
    EXPECT_EQ(lines, 2);
}

TEST(GetCPU_Usage, LoadBetweenReadings) {
    SystemTimes times{600, 800, 200};  // since start: 1000 busy+idle, 600 idle
    SetSystemTimesSource([&] { return times; });
    EXPECT_EQ(GetCPU_Usage(), "40%");
    times = {times.Idle + 100, times.Kernel + 150, times.User + 50};  // 200 of which 100 idle
    EXPECT_EQ(GetCPU_Usage(), "50%");
    times = {times.Idle + 1, times.Kernel + 1, times.User + 2};
    EXPECT_EQ(GetCPU_Usage(), "67%");
    EXPECT_THROW(GetCPU_Usage(), std::runtime_error);  // no time has passed
    SetSystemTimesSource({});
}

TEST(GetCPU_Usage, SystemReadingIsAPercentText) {
    const std::string first = GetCPU_Usage();
    ASSERT_GE(first.size(), 2u);
    EXPECT_EQ(first.back(), '%');
    const int value = std::stoi(first);
    EXPECT_GE(value, 0);
    EXPECT_LE(value, 100);
}
