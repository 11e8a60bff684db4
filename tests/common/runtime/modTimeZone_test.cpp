#include "common/runtime/modTimeZone.h"

#include "tests/support/NotAFile.h"
#include "tests/support/TestClock.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

using modTimeZone::DateTime;
using modTimeZone::MakeDateTime;

namespace {

namespace fs = std::filesystem;

// The rules the tests carry, as the tz data wrote them when they were made:
// no test depends on the version of the host's tz data.
constexpr const char* kNewYork = "EST5EDT,M3.2.0,M11.1.0";
constexpr const char* kBerlin = "CET-1CEST,M3.5.0,M10.5.0/3";
constexpr const char* kShanghai = "CST-8";
constexpr const char* kSydney = "AEST-10AEDT,M10.1.0,M4.1.0/3";

// A TZif version 2 file without transitions, closing with `rule`: what the
// tz data writes for a zone, cut to what the reader looks at.
std::string TzifFile(const std::string& rule) {
    auto block = [](char version) {
        std::string b = "TZif";
        b += version;
        b += std::string(15, '\0');
        // isut, isstd, leap, time, type, char counts: one type, "UTC".
        for (uint32_t n : {0u, 0u, 0u, 0u, 1u, 4u}) {
            b += char(n >> 24), b += char(n >> 16), b += char(n >> 8), b += char(n);
        }
        b += std::string("\0\0\0\0\0\0", 6) + std::string("UTC\0", 4);
        return b;
    };
    return block('2') + block('2') + "\n" + rule + "\n";
}

// A folder of zone files under the temporary folder, removed at the end.
struct ZoneFiles {
    ZoneFiles() : root(fs::temp_directory_path() / ("zonefiles-" + std::to_string(::getpid()))) {
        fs::remove_all(root);
        fs::create_directories(root);
    }
    ~ZoneFiles() { fs::remove_all(root); }
    std::string Write(const std::string& name, const std::string& bytes) const {
        std::ofstream(root / name, std::ios::binary) << bytes;
        return (root / name).string();
    }
    fs::path root;
};

// Points the process at a fixed zone through TZ, as the workstation would.
class ZoneTest : public ::testing::Test {
protected:
    void UseZone(const char* tz) {
        ::setenv("TZ", tz, 1);
        ::tzset();
    }
    void TearDown() override {
        ::unsetenv("TZ");
        ::tzset();
        modTimeZone::SetRuleSource({});
    }
    static DateTime At(int y, int mo, int d, int h, int mi, int s = 0) {
        return MakeDateTime(y, mo, d, h, mi, s);
    }
    testsupport::TestClock clock_;
};

}  // namespace

TEST(modTimeZoneCalendar, FieldsAndSecondsRoundTrip) {
    EXPECT_EQ(MakeDateTime(1970, 1, 1, 0, 0, 0).Seconds, 0);
    EXPECT_EQ(MakeDateTime(2008, 1, 1, 0, 0, 0).Seconds, 1199145600);
    EXPECT_EQ(MakeDateTime(1901, 12, 13, 20, 45, 52).Seconds, -2147483648LL);
    EXPECT_EQ(MakeDateTime(2038, 1, 19, 3, 14, 7).Seconds, 2147483647LL);
    const auto f = modTimeZone::SplitDateTime(DateTime{-1});
    EXPECT_EQ((std::array{f.Year, f.Month, f.Day, f.Hour, f.Minute, f.Second, f.DayOfWeek}),
              (std::array{1969, 12, 31, 23, 59, 59, 3}));
    const auto leap = modTimeZone::SplitDateTime(MakeDateTime(2024, 2, 29, 12, 0, 0));
    EXPECT_EQ(leap.Day, 29);
    EXPECT_THROW(MakeDateTime(2023, 2, 29, 0, 0, 0), std::invalid_argument);
    EXPECT_THROW(MakeDateTime(2023, 13, 1, 0, 0, 0), std::invalid_argument);
    EXPECT_THROW(MakeDateTime(2023, 1, 1, 24, 0, 0), std::invalid_argument);
}

TEST(modTimeZoneRules, PosixRulesBecomeTheZoneRecord) {
    modTimeZone::TimeZoneInfo z;
    ASSERT_TRUE(modTimeZone::ParsePosixRule("CET-1CEST,M3.5.0,M10.5.0/3", z));
    EXPECT_EQ(z.Bias, -60);
    EXPECT_EQ(z.DaylightBias, -60);
    EXPECT_EQ(z.DaylightDate.wMonth, 3);
    EXPECT_EQ(z.DaylightDate.wDay, 5);
    EXPECT_EQ(z.DaylightDate.lTimeOfDay, 7200);
    EXPECT_EQ(z.StandardDate.wMonth, 10);
    EXPECT_EQ(z.StandardDate.lTimeOfDay, 10800);

    ASSERT_TRUE(modTimeZone::ParsePosixRule("<+0530>-5:30", z));
    EXPECT_EQ(z.Bias, -330);
    EXPECT_FALSE(z.HasDaylightSaving());

    ASSERT_TRUE(modTimeZone::ParsePosixRule("<-04>4<-03>,M9.1.6/24,M4.1.6/24", z));
    EXPECT_EQ(z.Bias, 240);
    EXPECT_EQ(z.DaylightDate.lTimeOfDay, 86400);

    ASSERT_TRUE(modTimeZone::ParsePosixRule("EST5EDT,0/0,J365/25", z));
    EXPECT_TRUE(z.HasDaylightSaving());

    for (const char* bad : {"", "UT0", "CET", "CET-1CEST,M13.1.0,M10.5.0", "CET-1CEST,M3.5.0",
                            "CET-1CEST,M3.5.0,M10.5.0 ", "<+08-8"}) {
        EXPECT_FALSE(modTimeZone::ParsePosixRule(bad, z)) << bad;
    }
}

TEST(modTimeZoneRules, ZoneFilesGiveTheirClosingRule) {
    const ZoneFiles files;
    EXPECT_EQ(modTimeZone::RuleOfZoneFile(files.Write("Berlin", TzifFile(kBerlin))), kBerlin);
    EXPECT_EQ(modTimeZone::RuleOfZoneFile(files.Write("NewYork", TzifFile(kNewYork))), kNewYork);
    EXPECT_EQ(modTimeZone::RuleOfZoneFile((files.root / "nonexistent").string()), "");
    EXPECT_EQ(modTimeZone::RuleOfZoneFile(files.Write("text", "no zone file\n")), "");
    std::string cut = TzifFile(kBerlin);
    cut.pop_back();  // the rule's closing line feed
    EXPECT_EQ(modTimeZone::RuleOfZoneFile(files.Write("cut", cut)), "");
    // A real zone file's rule, padded past a mebibyte, is no zone file.
    std::string large = TzifFile(kBerlin);
    large.resize((1 << 20) + 1, '\n');
    EXPECT_EQ(modTimeZone::RuleOfZoneFile(files.Write("large", large)), "");
}

// TZ naming a pipe, /dev/zero or a folder reads as an unreadable zone file
// would (the C library's fixed offset), at once.
TEST_F(ZoneTest, AZoneThatIsNoRegularFileFallsBackAtOnce) {
    const ZoneFiles files;
    for (const testsupport::NotAFile kind : testsupport::kNotFiles) {
        SCOPED_TRACE(testsupport::NameOf(kind));
        const fs::path zone = files.root / "localtime";
        testsupport::MakeNotAFile(zone, kind);
        // The C library would wait in the pipe's open as well: it keeps the
        // fixed zone it read before.
        UseZone("UTC0");
        ::setenv("TZ", (":" + zone.string()).c_str(), 1);
        modTimeZone::TimeZoneInfo info;
        EXPECT_TRUE(testsupport::ReturnsWithin1s([&] { info = modTimeZone::GetTimeZoneInformation(); }));
        EXPECT_FALSE(info.HasDaylightSaving());
        EXPECT_EQ(info.Bias, 0);
        EXPECT_TRUE(
            testsupport::ReturnsWithin1s([&] { EXPECT_EQ(modTimeZone::RuleOfZoneFile(zone.string()), ""); }));
    }
}

// The zone file is read when TZ takes a value, not at each conversion; a
// new value reads again.
TEST_F(ZoneTest, TheZoneFileIsReadOncePerValueOfTz) {
    const ZoneFiles files;
    const std::string path = files.Write("zone", TzifFile(kBerlin));
    UseZone(path.c_str());
    EXPECT_EQ(modTimeZone::UTCtoLocal(At(2024, 7, 1, 12, 0)), At(2024, 7, 1, 14, 0));
    files.Write("zone", TzifFile(kNewYork));
    EXPECT_EQ(modTimeZone::UTCtoLocal(At(2024, 7, 1, 12, 0)), At(2024, 7, 1, 14, 0)) << "not read again";
    fs::remove(path);
    EXPECT_EQ(modTimeZone::UTCtoLocal(At(2024, 7, 1, 12, 0)), At(2024, 7, 1, 14, 0)) << "nor missed";
    UseZone((":" + path).c_str());
    files.Write("zone", TzifFile(kNewYork));
    EXPECT_EQ(modTimeZone::UTCtoLocal(At(2024, 7, 1, 12, 0)), At(2024, 7, 1, 8, 0)) << "another value of TZ";
}

TEST_F(ZoneTest, NewYorkSummerWinterRepeatedAndSkippedHour) {
    UseZone(kNewYork);
    auto r = modTimeZone::LocalToUTC(At(2024, 7, 15, 12, 0));
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0], At(2024, 7, 15, 16, 0));

    r = modTimeZone::LocalToUTC(At(2024, 1, 15, 12, 0));
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0], At(2024, 1, 15, 17, 0));

    // Daylight time ends on 3 November 2024: 01:30 happens twice.
    r = modTimeZone::LocalToUTC(At(2024, 11, 3, 1, 30));
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0], At(2024, 11, 3, 5, 30));
    EXPECT_EQ(r[1], At(2024, 11, 3, 6, 30));
    EXPECT_EQ(modTimeZone::LocalToUTC_L(At(2024, 11, 3, 1, 30)), At(2024, 11, 3, 5, 30).Seconds);

    // It begins on 10 March 2024: 02:30 never happens.
    EXPECT_TRUE(modTimeZone::LocalToUTC(At(2024, 3, 10, 2, 30)).empty());
    EXPECT_EQ(modTimeZone::LocalToUTC_L(At(2024, 3, 10, 2, 30)), 0);
    EXPECT_EQ(modTimeZone::LocalToUTC_L(At(2024, 3, 10, 3, 0)), At(2024, 3, 10, 7, 0).Seconds);
}

TEST_F(ZoneTest, BerlinRepeatedAndSkippedHour) {
    UseZone(kBerlin);
    EXPECT_TRUE(modTimeZone::LocalToUTC(At(2024, 3, 31, 2, 30)).empty());
    const auto r = modTimeZone::LocalToUTC(At(2024, 10, 27, 2, 30));
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0], At(2024, 10, 27, 0, 30));
    EXPECT_EQ(r[1], At(2024, 10, 27, 1, 30));
    EXPECT_EQ(modTimeZone::UTCtoLocal(At(2024, 10, 27, 0, 59, 59)), At(2024, 10, 27, 2, 59, 59));
    EXPECT_EQ(modTimeZone::UTCtoLocal(At(2024, 10, 27, 1, 0)), At(2024, 10, 27, 2, 0));
}

TEST_F(ZoneTest, ZoneWithoutDaylightSavingAddsTheBias) {
    UseZone(kShanghai);
    const auto r = modTimeZone::LocalToUTC(At(2024, 7, 15, 12, 0));
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0], At(2024, 7, 15, 4, 0));
    EXPECT_EQ(modTimeZone::GetTimeDifference(), 28800);
}

TEST_F(ZoneTest, TimeDifferenceFollowsDaylightTimeNow) {
    UseZone(kNewYork);
    clock_.SetFixed(At(2024, 7, 1, 12, 0).Seconds);
    EXPECT_EQ(modTimeZone::GetTimeDifference(), -14400);
    clock_.SetFixed(At(2024, 1, 1, 12, 0).Seconds);
    EXPECT_EQ(modTimeZone::GetTimeDifference(), -18000);
    EXPECT_EQ(modTimeZone::LocalNow(), At(2024, 1, 1, 7, 0));
}

TEST_F(ZoneTest, InjectedRulesWinOverTheSystemAndZeroDaylightBiasGivesThreeReadings) {
    UseZone(kBerlin);
    modTimeZone::SetRuleSource([] { return std::string("AAA3BBB3,M3.2.0,M11.1.0"); });
    const auto r = modTimeZone::LocalToUTC(At(2024, 7, 15, 12, 0));
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0], At(2024, 7, 15, 15, 0));
    EXPECT_EQ(r[2], At(2024, 7, 15, 15, 0));
    EXPECT_EQ(modTimeZone::LocalToUTC_L(At(2024, 7, 15, 12, 0)), At(2024, 7, 15, 15, 0).Seconds);
}

TEST_F(ZoneTest, OutsideThirtyTwoBitsGivesZero) {
    UseZone(kBerlin);
    EXPECT_EQ(modTimeZone::LocalToUTC_L(At(2040, 6, 1, 12, 0)), 0);
    EXPECT_EQ(modTimeZone::LocalToUTC_L(At(1901, 12, 13, 20, 0)), 0);
    // The last representable instant still converts.
    EXPECT_EQ(modTimeZone::LocalToUTC_L(At(2038, 1, 19, 4, 14, 7)), 2147483647);
}

TEST_F(ZoneTest, SouthernHemisphereDaylightTimeSpansTheNewYear) {
    UseZone(kSydney);
    EXPECT_EQ(modTimeZone::LocalToUTC_L(At(2024, 1, 15, 12, 0)), At(2024, 1, 15, 1, 0).Seconds);
    EXPECT_EQ(modTimeZone::LocalToUTC_L(At(2024, 7, 15, 12, 0)), At(2024, 7, 15, 2, 0).Seconds);
    EXPECT_EQ(modTimeZone::LocalToUTC(At(2024, 4, 7, 2, 30)).size(), 2u);
    EXPECT_TRUE(modTimeZone::LocalToUTC(At(2024, 10, 6, 2, 30)).empty());
}

// The rule engine must agree with the C library, which reads the same rules,
// across whole years of zones with unusual change times.
TEST_F(ZoneTest, AgreesWithTheCLibraryAcrossAYear) {
    // New York, Berlin, Sydney, Santiago, Jerusalem, Nuuk, Auckland, Kolkata, UTC.
    for (const char* tz :
         {kNewYork, kBerlin, kSydney, "<-04>4<-03>,M9.1.6/24,M4.1.6/24", "IST-2IDT,M3.4.4/26,M10.5.0",
          "<-02>2<-01>,M3.5.0/-1,M10.5.0/0", "NZST-12NZDT,M9.5.0,M4.1.0/3", "IST-5:30", "UTC0"}) {
        UseZone(tz);
        const std::int64_t start = At(2031, 1, 1, 0, 0).Seconds;
        for (std::int64_t t = start; t < start + 366 * 86400LL; t += 1800) {
            const std::time_t tt = static_cast<std::time_t>(t);
            std::tm local{};
            ASSERT_NE(::localtime_r(&tt, &local), nullptr);
            const auto expected = At(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                                     local.tm_min, local.tm_sec);
            ASSERT_EQ(modTimeZone::UTCtoLocal(DateTime{t}), expected) << tz << " at " << t;
        }
    }
}
