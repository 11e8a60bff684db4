#include "common/config/Module_DB_Access_ListenServer.h"

#include "common/config/InstallSecrets.h"
#include "tests/common/config/ConfigDbTest.h"

#include <fstream>

using namespace Module_DB_Access;
using testsupport::ConfigDbTest;

namespace {
constexpr const char* kListenServerLogSource = "Module_DB_Access - GetListenServer";
}

TEST_F(ConfigDbTest, TheTemplateProfilesHaveNothingSetUp) {
    GetListenServer();
    for (int p = 1; p <= 3; ++p) {
        EXPECT_EQ(g_ListenServer[p].sMailFrom, "Empty");
        EXPECT_EQ(g_ListenServer[p].sFTPserverIP, "Empty");
        EXPECT_EQ(g_ListenServer[p].sAlertIP, "Empty");
        EXPECT_EQ(g_ListenServer[p].lMailPort, 25);
        EXPECT_EQ(g_ListenServer[p].sWarningPath, "") << "an empty path means no sound";
    }
    EXPECT_EQ(LogCount(), 0u);
    EXPECT_THROW((void)g_ListenServer[4], std::out_of_range);
    EXPECT_THROW((void)g_ListenServer[0], std::out_of_range);
}

TEST_F(ConfigDbTest, ProfilesLoadByPositionWithTheirWarningSounds) {
    const auto wave = appPath_.path() / "bell.wav";
    std::ofstream(wave) << "RIFF";
    Exec("DELETE FROM ListenServer");
    Insert("ListenServer", {{"aID", int16_t{2}},
                            {"sMailFrom", "cam@site"},
                            {"sWarningPath", wave.string()},
                            {"sMailPassword", InstallSecrets::ProtectSecret("mail-pw")},
                            {"sFTPPassword", "legacy-ftp"},
                            {"sMailUser", nullptr}});
    Insert("ListenServer",
           {{"aID", int16_t{1}}, {"sWarningPath", "/no/such/file.wav"}, {"lMailPort", nullptr}});
    g_ListenServer[2].lMailPort = 0;
    GetListenServer();
    EXPECT_EQ(g_ListenServer[1].sMailFrom, "cam@site");
    EXPECT_EQ(g_ListenServer[1].sWarningPath, wave.string());
    EXPECT_EQ(g_ListenServer[1].sMailPassword, "mail-pw");
    EXPECT_EQ(g_ListenServer[1].sFTPPassword, "legacy-ftp");
    EXPECT_EQ(g_ListenServer[1].sMailUser, "");
    EXPECT_EQ(g_ListenServer[2].sWarningPath, DefaultWarningSound());
    EXPECT_EQ(g_ListenServer[2].lMailPort, 0);
    EXPECT_EQ(DefaultWarningSound(), (appPath_.path() / "wav" / "alert.wav").string());
    // the null port; the third profile has no row: the move and its nineteen
    // columns are logged,
    // and its sound becomes the default
    EXPECT_EQ(g_ListenServer[3].sMailFrom, "");
    EXPECT_EQ(g_ListenServer[3].sWarningPath, DefaultWarningSound());
    EXPECT_EQ(LogCount(kListenServerLogSource), 1u + 20u);
}

TEST_F(ConfigDbTest, AnEmptyProfileTableGivesEmptyProfilesWithTheDefaultSound) {
    Exec("DELETE FROM ListenServer");
    GetListenServer();
    for (int p = 1; p <= 3; ++p) {
        EXPECT_EQ(g_ListenServer[p].sMailFrom, "");
        EXPECT_EQ(g_ListenServer[p].iFTPPort, 0);
        EXPECT_EQ(g_ListenServer[p].sWarningPath, DefaultWarningSound());
        EXPECT_EQ(g_ListenServer[p].bChanged, 0);
    }
    EXPECT_EQ(LogCount(kListenServerLogSource), 3u * 20u);
}
